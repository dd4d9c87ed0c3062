// The realm map pictures, drawn from the initial world's geography: the large
// and small maps and the province index picture (one byte a pixel naming the
// province under it).
#include <filesystem>
#include <stdexcept>

#include "dvdemo/demo.h"
#include "gamestate/world_map.h"
#include "host/host.h"

DV_DEMO_STEP(20, "maps") {
  const std::vector<uint8_t> large = RenderLargeMap();
  const std::vector<uint8_t> small = RenderSmallMap(large);
  const WorldGeography& geo = Geography();
  std::filesystem::create_directories(w.path("MAP"));
  struct Picture {
    const char* name;
    const uint8_t* pixels;
    int width, height;
    const host::Rgb* palette;
  };
  const Picture pictures[] = {
      {"MAP/LGMAP.PCX", large.data(), LGMAP_W, LGMAP_H, RealmMapPalette()},
      {"MAP/SMMAP.PCX", small.data(), SMMAP_W, SMMAP_H, RealmMapPalette()},
      {"MAP/PROVMAP.PCX", geo.index.data(), PROVMAP_W, PROVMAP_H, ProvinceIndexPalette()},
  };
  for (const Picture& p : pictures)
    if (!host::write_pcx8(w.path(p.name), p.pixels, p.width, p.height, p.width, p.palette))
      throw std::runtime_error(std::string("cannot write ") + p.name);
}

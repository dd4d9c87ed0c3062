// The realm map pictures, drawn from the initial world's geography: the large
// and small maps and the province index picture (one byte a pixel naming the
// province under it).
#include <filesystem>
#include <stdexcept>

#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/palette.h"
#include "dvdemo/world_map.h"
#include "host/host.h"
#include "ui/text.h"

namespace {
// The map pictures are shown under the palette "nova_l": each colour of the
// map's rendering becomes the nearest colour of that palette that is no
// fixed colour and whose glyph shadow is none either, so that the names
// written over the map cast no red, orange or green shadow on the sea.
std::vector<uint8_t> for_game_palette(std::vector<uint8_t> px) {
  const demo::Palette pal = demo::game_palette();
  const host::Rgb* from = RealmMapPalette();
  uint8_t map[256];
  auto plain = [](int k) { return !demo::fixed_colour(k) && !demo::fixed_colour(GlyphShadowTable[k]); };
  for (int i = 0; i < 256; ++i)
    map[i] = demo::nearest(pal, from[i].r / 255.0, from[i].g / 255.0, from[i].b / 255.0, 1, 247, plain);
  for (uint8_t& p : px) p = map[p];
  return px;
}
}  // namespace

DV_DEMO_STEP(20, "maps") {
  const std::vector<uint8_t> large = for_game_palette(RenderLargeMap());
  const std::vector<uint8_t> small = for_game_palette(RenderSmallMap(RenderLargeMap()));
  const demo::Palette nova_l = demo::game_palette();
  const WorldGeography& geo = Geography();
  std::filesystem::create_directories(w.path("MAP"));
  struct Picture {
    const char* name;
    const uint8_t* pixels;
    int width, height;
    const host::Rgb* palette;
  };
  const Picture pictures[] = {
      {"MAP/LGMAP.PCX", large.data(), LGMAP_W, LGMAP_H, nova_l.data()},
      {"MAP/SMMAP.PCX", small.data(), SMMAP_W, SMMAP_H, nova_l.data()},
      {"MAP/PROVMAP.PCX", geo.index.data(), PROVMAP_W, PROVMAP_H, ProvinceIndexPalette()},
  };
  for (const Picture& p : pictures)
    if (!host::write_pcx8(w.path(p.name), p.pixels, p.width, p.height, p.width, p.palette))
      throw std::runtime_error(std::string("cannot write ") + p.name);
}

// The 3D level: loading the largest loadable freedoom map (seg partners
// included), point location, and the shade and blend tables built from a
// palette and read back from their files.
#include <benchmark/benchmark.h>

#include "bench_kit.h"
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/shade.h"
#include "engine3d/textures.h"
#include "host/host.h"
#include "levelmaker/wad.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"

namespace {

// A temporary installation made by dvdemo (beside this program), with
// freedoom1's E4M7 (8824 segs) copied out as "wads\big.wad".
struct Install {
  std::string dir;
  // Stays false if the constructor returns early, and each benchmark here checks it before
  // touching the level or the tables.
  bool ok = false;
  Install() {
    dir = benchkit::demo_install();
    if (dir.empty()) return;
    std::vector<uint8_t> pwad;
    if (!wad::extract_map_file("/usr/share/games/doom/freedoom1.wad", "E4M7", pwad)) return;
    // The map goes into the new installation before that directory becomes current, so enter_level
    // can name it by its relative path.
    if (!wad::write_file(dir + "/wads/big.wad", pwad)) return;
    dv::set_install_dir(dir);
    host::select_backend(true);
    dv::set_fatal_throws(true);
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    install_ant_resource_type();
    // Loaded once here, since the shade and blend benchmarks take their colours from Palette.
    load_palette("default");
    ok = true;
  }
};
// The static is built on the first call and shared by the benchmarks that follow. A failed setup
// is not tried again: later calls return the same object with ok still false.
Install& install() {
  static Install i;
  return i;
}

void BM_LoadLargestFreedoomMap(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation (dvdemo, freedoom)");
  for (auto _ : state) enter_level("wads\\big.wad", 0);
  state.counters["segs"] = numSegs;
}
BENCHMARK(BM_LoadLargestFreedoomMap)->Unit(benchmark::kMillisecond);

// The level is loaded once, outside the timed loop, and the partners are then rebuilt over the
// same segs. Items are passes times numSegs, so the reported rate is segs per second.
void BM_SegPartners(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation (dvdemo, freedoom)");
  enter_level("wads\\big.wad", 0);
  for (auto _ : state) build_seg_partners();
  state.SetItemsProcessed(state.iterations() * numSegs);
}
BENCHMARK(BM_SegPartners)->Unit(benchmark::kMicrosecond);

// Looks up points spread over the bounding box of the level's vertexes. The points are drawn
// before timing starts, so the loop pays for little beyond the search itself.
void BM_FindSubsector(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation (dvdemo, freedoom)");
  enter_level("wads\\big.wad", 0);
  int32_t minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MIN, maxy = INT32_MIN;
  for (int32_t i = 0; i < numVertexes; ++i) {
    minx = std::min(minx, levelVertexes[i].x);
    maxx = std::max(maxx, levelVertexes[i].x);
    miny = std::min(miny, levelVertexes[i].y);
    maxy = std::max(maxy, levelVertexes[i].y);
  }
  std::vector<std::pair<int32_t, int32_t>> pts(4096);
  uint32_t s = 1;
  for (auto& p : pts) {
    s = s * 1664525u + 1013904223u;
    // The + 1 lets the largest coordinate be drawn too: from -100 to 100 there are 201 values, and
    // remainders 0 to 200 map onto them. The shift drops the generator's low bits, which repeat
    // with short periods.
    p.first = minx + static_cast<int32_t>((s >> 8) % uint32_t(maxx - minx + 1));
    s = s * 1664525u + 1013904223u;
    p.second = miny + static_cast<int32_t>((s >> 8) % uint32_t(maxy - miny + 1));
  }
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division and works because the point count, 4096, is a
    // power of two: i = 4096 reads point 0 again. A new size must stay a power of two and change
    // the mask with it.
    const auto& p = pts[i++ & 4095];
    benchmark::DoNotOptimize(find_subsector(p.first, p.second));
  }
}
BENCHMARK(BM_FindSubsector);

// Copies the current palette into the Rgb8 form that the table builders take.
std::vector<Rgb8> palette() {
  std::vector<Rgb8> p(256);
  for (int i = 0; i < 256; ++i) p[i] = {Palette[i].r, Palette[i].g, Palette[i].b};
  return p;
}

void BM_BuildShadeTable(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation");
  const std::vector<Rgb8> pal = palette();
  // Allocated once, so the loop measures the building and not the allocation.
  std::vector<uint8_t> table(SHADE_TABLE_BYTES);
  for (auto _ : state) dv::build_shade_table(pal.data(), table.data());
}
BENCHMARK(BM_BuildShadeTable)->Unit(benchmark::kMillisecond);

void BM_BuildBlendTable(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation");
  const std::vector<Rgb8> pal = palette();
  std::vector<uint8_t> table(BLEND_TABLE_BYTES);
  for (auto _ : state) dv::build_blend_table(pal.data(), table.data());
}
BENCHMARK(BM_BuildBlendTable)->Unit(benchmark::kMillisecond);

// Both files present: what every start after the first costs.
void BM_InitShadeTableCached(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation");
  // This untimed call leaves the table files in place, so the timed calls measure reading them.
  init_shade_table("default");
  for (auto _ : state) init_shade_table("default");
}
BENCHMARK(BM_InitShadeTableCached)->Unit(benchmark::kMicrosecond);

}  // namespace

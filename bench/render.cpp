// The 3D view: render_view per frame at 640 x 480 and 320 x 240 over the
// player start and seeded viewpoints (inside the map, at least 68 units of
// headroom) at four angles, after 10 warm-up frames per viewpoint, on the
// demo level, freedoom1's E1M1 and the largest loadable freedoom maps; and
// the growth of the frame's cost with the subsector count on generated grid
// levels of 16 to 1024 rooms. The freedoom maps (E1M1, the largest ones and
// freedoom2's MAP25) draw their own wall textures and flats, written into
// the installation by the same conversion as "dvwad textures".
//
// Each level's benchmark reports the median and the 95th percentile of the
// single frames in milliseconds; a p95 of 55 ms or more (a frame longer than
// one game tick) is reported as an error.
//
// DV_FRAME_HASHES=FILE writes a hash of every timed frame's screen to FILE,
// one line a frame, so that two builds' frames can be compared (a change to
// the renderer that is meant to keep every pixel gives the same file).
#include <benchmark/benchmark.h>

#include "bench_kit.h"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/engine3d/polygon.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "engine3d/shade.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "host/host.h"
#include "levelmaker/levelmaker.h"
#include "levelmaker/wad.h"
#include "levelmaker/wad_textures.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"

namespace {

constexpr double kTickMs = 55.0;
const char* const kWads = "/usr/share/games/doom";

// A demo installation made by dvdemo (beside this program) with the demo
// level, E1M1 and the two largest loadable freedoom maps under "wads\".
// The freedoom WADs' own textures written into the installation before any
// level is entered (the resource table remembers a picture it could not
// find), and freedoom2's MAP25 extracted; false when any of it fails.
bool freedoom_textures(const std::string& dir) {
  std::vector<uint8_t> col;
  if (!wad::read_file(dir + "/graphics/level.col", col) || col.size() < 8 + 768) return false;
  host::Rgb pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = {col[8 + i * 3], col[8 + i * 3 + 1], col[8 + i * 3 + 2]};
  for (const char* w : {"freedoom1", "freedoom2"}) {
    std::vector<uint8_t> file;
    wad::TextureSet set;
    if (!wad::read_file(std::string(kWads) + "/" + w + ".wad", file) ||
        !wad::read_textures(file, col.data() + 8, set, nullptr))
      return false;
    std::vector<std::string> walls;
    for (const wad::Picture& p : set.pictures) {
      // As "dvwad textures": a flat named like a wall texture is left out.
      if (p.flat && std::find(walls.begin(), walls.end(), p.name) != walls.end()) continue;
      if (!p.flat) walls.push_back(p.name);
      if (!host::write_pcx8(dir + "/TEXTURES/" + p.name + ".pcx", p.pixels.data(), p.width, p.height, p.width, pal))
        return false;
    }
  }
  std::vector<uint8_t> pwad;
  if (!wad::extract_map_file(std::string(kWads) + "/freedoom2.wad", "MAP25", pwad) ||
      !wad::write_file(dir + "/wads/fd2map25.wad", pwad))
    return false;
  return true;
}

struct Install {
  std::string dir;
  bool ok = false;
  std::vector<std::string> big;  // the largest loadable maps, "wad_map"
  bool textured = false;         // the freedoom maps draw their own textures
  Install() {
    dir = benchkit::demo_install();
    if (dir.empty()) return;
    dv::set_install_dir(dir);
    host::select_backend(true);
    dv::set_fatal_throws(true);
    MemInit(4098, 3072, 14000, 0);
    // The palette the installation draws its 3D view under.
    dv::start_view_engine(std::filesystem::exists(dir + "/graphics/level.col") ? "level" : "default");
    textured = freedoom_textures(dir);
    // Every freedoom map by size of its SEGS lump, largest first; the first
    // two that load are the large ones.
    struct Candidate {
      std::string wad, map;
      int32_t segs;
    };
    std::vector<Candidate> all;
    for (const char* w : {"freedoom1", "freedoom2"}) {
      const std::string path = std::string(kWads) + "/" + w + ".wad";
      std::vector<wad::DirEntry> d;
      if (!wad::read_wad_directory(path, d)) continue;
      for (size_t i = 0; i < d.size(); ++i)
        for (const std::string& m : wad::map_names(d))
          if (d[i].name == m && i + 5 < d.size()) all.push_back({w, m, d[i + 5].size / 12});
    }
    std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.segs > b.segs; });
    std::vector<uint8_t> pwad;
    if (!wad::extract_map_file(std::string(kWads) + "/freedoom1.wad", "E1M1", pwad)) return;
    if (!wad::write_file(dir + "/wads/e1m1.wad", pwad)) return;
    for (const Candidate& c : all) {
      if (big.size() == 2) break;
      if (!wad::extract_map_file(std::string(kWads) + "/" + c.wad + ".wad", c.map, pwad)) continue;
      const std::string name = c.wad + "_" + c.map;
      if (!wad::write_file(dir + "/wads/" + name + ".wad", pwad)) continue;
      try {
        enter_level(("wads\\" + name + ".wad").c_str(), 0);
        big.push_back(name);
      } catch (const dv::FatalError&) {}
    }
    ok = true;
  }
};
Install& install() {
  static Install i;
  return i;
}

// The frame hash file, or null.
FILE* hash_file() {
  static FILE* f = [] {
    const char* name = std::getenv("DV_FRAME_HASHES");
    return name && *name ? std::fopen(name, "w") : nullptr;
  }();
  return f;
}

void write_frame_hash(const std::string& what) {
  FILE* f = hash_file();
  if (!f) return;
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the whole screen
  for (int32_t i = 0; i < SCREEN_W * SCREEN_H; ++i) h = (h ^ BackBuffer[i]) * 1099511628211ull;
  std::fprintf(f, "%s %016llx\n", what.c_str(), static_cast<unsigned long long>(h));
  std::fflush(f);
}

struct Viewpoint {
  int32_t x, y, angle;
};

// The player start and up to `count` seeded points inside the map with 68
// units of headroom, each at four angles.
std::vector<Viewpoint> viewpoints(int count) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int32_t i = 0; i < numThings; ++i)
    if (levelThings[i].kind == 1) {
      points.push_back({levelThings[i].x, levelThings[i].y});
      break;
    }
  for (const auto& p : polygon::inside_points(11, count, 68, sector_at)) points.push_back(p);
  std::vector<Viewpoint> out;
  for (const auto& p : points)
    for (int32_t a = 0; a < 256; a += 64) out.push_back({p.first, p.second, a});
  return out;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5));
  return v[i];
}

// Frames of every viewpoint: 10 warm-up frames, then `frames` timed ones.
void run_level(benchmark::State& state, const std::string& wad, bool full) {
  if (!install().ok) return state.SkipWithError("no installation (dvdemo, freedoom)");
  try {
    enter_level(wad.c_str(), 0);
  } catch (const dv::FatalError& e) {
    return state.SkipWithError(e.what());
  }
  fFullRes = full ? 1 : 0;
  const std::vector<Viewpoint> views = viewpoints(8);
  std::vector<double> ms;
  for (auto _ : state) {
    for (const Viewpoint& v : views) {
      dv::render_shot(v.x, v.y, v.angle);
      for (int i = 0; i < 10; ++i) render_view(1);
      for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        render_view(1);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (hash_file())
          write_frame_hash(wad + (full ? " full " : " half ") + std::to_string(v.x) + " " + std::to_string(v.y) + " " +
                           std::to_string(v.angle) + " " + std::to_string(i));
      }
    }
  }
  const double p95 = percentile(ms, 0.95);
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = p95;
  state.counters["viewpoints"] = static_cast<double>(views.size());
  state.counters["subsectors"] = numSsectors;
  free_all_things();
  fFullRes = 1;
  if (p95 >= kTickMs) state.SkipWithError("p95 frame time of 55 ms or more");
}

void BM_RenderDemo(benchmark::State& state) { run_level(state, "wads\\demo1.wad", state.range(0) != 0); }
BENCHMARK(BM_RenderDemo)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RenderE1M1(benchmark::State& state) { run_level(state, "wads\\e1m1.wad", state.range(0) != 0); }
BENCHMARK(BM_RenderE1M1)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RenderLargest(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation (dvdemo, freedoom)");
  const size_t which = static_cast<size_t>(state.range(1));
  if (which >= install().big.size()) return state.SkipWithError("no such map");
  state.SetLabel(install().big[which]);
  run_level(state, "wads\\" + install().big[which] + ".wad", state.range(0) != 0);
}
BENCHMARK(BM_RenderLargest)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_RenderMap25(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation (dvdemo, freedoom)");
  if (!install().textured) return state.SkipWithError("the freedoom textures could not be converted");
  run_level(state, "wads\\fd2map25.wad", state.range(0) != 0);
}
BENCHMARK(BM_RenderMap25)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// A grid of rooms 256 units square, open into their neighbours; floors and
// ceilings alternate in height so that lower and upper walls are drawn
// between them. (A pillar in each room would pass the level's 10000
// sidedefs at 1024 rooms.)
levelmaker::RawLevel grid_level(int rooms) {
  levelmaker::Maker m;
  int side = 1;
  while (side * side < rooms) ++side;
  for (int i = 0; i < rooms; ++i) {
    levelmaker::SectorDef d;
    const int odd = (i / side + i % side) & 1;
    d.sector.floor = static_cast<int16_t>(8 * odd);
    d.sector.ceiling = static_cast<int16_t>(128 + 32 * odd);
    d.sector.light = static_cast<int16_t>(160 + 16 * (i % 3));
    const int s = m.add_sector(d);
    const int x = (i % side) * 256, y = (i / side) * 256;
    m.rect(s, x, y, x + 256, y + 256);
  }
  m.thing(48, 48, 45, 1);
  return m.build();
}

void BM_RenderGrowth(benchmark::State& state) {
  if (!install().ok) return state.SkipWithError("no installation");
  const int rooms = static_cast<int>(state.range(0));
  if (!wad::write_file(install().dir + "/wads/grid.wad", grid_level(rooms).pwad()))
    return state.SkipWithError("cannot write the grid level");
  try {
    enter_level("wads\\grid.wad", 0);
  } catch (const dv::FatalError& e) {
    return state.SkipWithError(e.what());
  }
  fFullRes = 1;
  dv::render_shot(48, 48, 32);
  for (int i = 0; i < 10; ++i) render_view(1);
  for (auto _ : state) render_view(1);
  write_frame_hash("grid " + std::to_string(rooms));
  state.counters["subsectors"] = numSsectors;
  free_all_things();
}
BENCHMARK(BM_RenderGrowth)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

// A whole frame of the bare level view as the game runs it with the level
// option: the per-frame tasks (the sector movers and the light clock), the
// scene manager's step (the viewer's move through collision and the camera
// after it) and the render, at 640 x 480 on one core, without the wait for
// the next tick. The viewer walks forward and turns all the while, on the
// demo level and on freedoom1's E1M1 (skipped when freedoom is not
// installed). Reports the median and the 95th percentile of the frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_kit.h"
#include "engine3d/level.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "host/host.h"
#include "levelmaker/wad.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/timers.h"

namespace {

struct Install {
  std::string dir;
  bool ok = false, e1m1 = false;
  Install() {
    dir = benchkit::demo_install();
    if (dir.empty()) return;
    dv::set_install_dir(dir);
    host::select_backend(true);
    dv::set_fatal_throws(true);
    MemInit(4098, 3072, 14000, 0);
    dv::start_view_engine("default");
    std::vector<uint8_t> pwad;
    e1m1 = wad::extract_map_file("/usr/share/games/doom/freedoom1.wad", "E1M1", pwad) &&
           wad::write_file(dir + "/wads/e1m1.wad", pwad);
    ok = true;
  }
};
Install& install() {
  static Install i;
  return i;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// The movement keys held for a frame: forward, and a turn every few frames.
void hold_keys(int frame) {
  KeyTable[0x26] = 0xC0;
  KeyTable[0x27] = (frame / 8) % 3 == 0 ? 0xC0 : 0;
}

void run_frames(benchmark::State& state, const char* wad) {
  if (!install().ok) return state.SkipWithError("no installation (dvdemo)");
  try {
    clear_tasks();
    enter_level(wad, -1);
  } catch (const dv::FatalError& e) {
    return state.SkipWithError(e.what());
  }
  add_level_tasks();
  fFullRes = 1;
  resize_view(640, 480);
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    hold_keys(frame++);
    const auto t0 = std::chrono::steady_clock::now();
    run_tasks();
    RunSceneManager();
    render_view(0);
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  KeyTable[0x26] = KeyTable[0x27] = 0;
  free_level();
  if (percentile(ms, 0.95) > 5.0) state.SkipWithError("p95 frame over 5 ms");
}

void BM_SceneFrameDemo(benchmark::State& state) { run_frames(state, "wads\\demo.wad"); }
BENCHMARK(BM_SceneFrameDemo)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_SceneFrameE1M1(benchmark::State& state) {
  if (!install().e1m1) return state.SkipWithError("freedoom1 E1M1 not installed");
  run_frames(state, "wads\\e1m1.wad");
}
BENCHMARK(BM_SceneFrameE1M1)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

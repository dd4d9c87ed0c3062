// A field battle's frames: 15 units of elite infantry (21 figures each)
// against as many on the demo field, played headless on one core by
// dvplay --battle with its autopilot sending the home army forward into
// melee, for 1000 frames of the battle. Each frame is the whole frame tick:
// the battle's frame, the avatars' behaviours and the 640 x 480 view
// rendered and presented; the autopilot brings every reserve onto the field.
// Reports the median and the 95th percentile of the frames (median_ms,
// p95_ms) as dvplay --timing measures them, and of their two parts: the 3D
// view's render (render_median_ms, render_p95_ms) and the rest of the frame
// (logic_median_ms, logic_p95_ms); a p95 of a whole tick (55 ms) or more is
// an error. The project's goals on one core: logic median 1 ms and p95 2 ms,
// render median 4 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_kit.h"

namespace {

std::string demo_dir() {
  static const std::string dir = benchkit::demo_install();
  if (dir.empty()) std::abort();
  return dir;
}

void BM_BattleFrames(benchmark::State& state) {
  const std::string dir = demo_dir();
  std::string army;
  for (int i = 0; i < 15; ++i) army += i ? ",2" : "2";
  const std::string cmd = "taskset -c 0 " + std::string(DV_BENCH_BIN_DIR) + "/dvplay " + dir + " --battle --armies " +
                          army + ":" + army + " --frames 1000 --timing --seed 1 2>/dev/null";
  double median = 0, p95 = 0, logic = 0, logic95 = 0, render = 0, render95 = 0;
  for (auto _ : state) {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
      state.SkipWithError("cannot start dvplay");
      break;
    }
    char line[256];
    bool got = false;
    while (std::fgets(line, sizeof line, p)) {
      unsigned frames = 0;
      if (std::sscanf(line, "timing frames %u median %lf ms p95 %lf ms", &frames, &median, &p95) == 3 && frames > 0)
        got = true;
      std::sscanf(line, "timing logic median %lf ms p95 %lf ms render median %lf ms p95 %lf ms", &logic, &logic95,
                  &render, &render95);
    }
    ::pclose(p);
    if (!got) {
      state.SkipWithError("dvplay reported no battle frames");
      break;
    }
    state.SetIterationTime(median / 1000.0);
  }
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  state.counters["logic_median_ms"] = logic;
  state.counters["logic_p95_ms"] = logic95;
  state.counters["render_median_ms"] = render;
  state.counters["render_p95_ms"] = render95;
  // A battle frame as long as a tick (55 ms) at the 95th percentile fails.
  if (p95 >= 55.0) state.SkipWithError("the battle's p95 frame reaches a tick");
}
BENCHMARK(BM_BattleFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

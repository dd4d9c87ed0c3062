// A field battle's frames: 15 units of elite infantry (21 figures each)
// against as many on the demo field, played headless by dvplay --battle to
// the battle's end, with its autopilot bringing every home reserve onto the
// field and holding its line in row 1 while the enemy still has units in
// its reserves (so that they take the field in row 2, where a home unit
// would hold their cell), then closing in on every row. Each frame is the
// whole frame tick: the battle's frame, the avatars' behaviours and the
// 640 x 480 view rendered and presented. dvplay runs on the cores this
// program runs on (taskset -c N bench_battle measures on core N).
// Reports the median and the 95th percentile of the frames (median_ms,
// p95_ms) as dvplay --timing measures them, and of their two parts: the 3D
// view's render (render_median_ms, render_p95_ms) and the rest of the frame
// (logic_median_ms, logic_p95_ms); the frames the battle took (frames); the
// units of each side that stood on the grid during the battle (placed_home,
// placed_enemy: every unit of both armies takes the field) and the most on
// the grid at once (peak_on_field). A battle that does not end, an army
// not all placed, or a p95 of a whole tick (55 ms) or more is an error. The
// project's goals on one core, reported in goals_met (1 when all are met):
// logic median 1 ms and p95 2 ms, render median 4 ms.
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
  const std::string cmd = std::string(DV_BENCH_BIN_DIR) + "/dvplay " + dir + " --battle --armies " + army + ":" + army +
                          " --hold-line --frames 40000 --timing --seed 1 2>/dev/null";
  double median = 0, p95 = 0, logic = 0, logic95 = 0, render = 0, render95 = 0;
  unsigned placed_home = 0, placed_enemy = 0, peak = 0, peak_home = 0, peak_enemy = 0;
  long frames = 0;
  for (auto _ : state) {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
      state.SkipWithError("cannot start dvplay");
      break;
    }
    char line[256];
    bool got = false, ended = false;
    while (std::fgets(line, sizeof line, p)) {
      unsigned timed = 0;
      char result[8] = {};
      if (std::sscanf(line, "timing frames %u median %lf ms p95 %lf ms", &timed, &median, &p95) == 3 && timed > 0)
        got = true;
      std::sscanf(line, "timing logic median %lf ms p95 %lf ms render median %lf ms p95 %lf ms", &logic, &logic95,
                  &render, &render95);
      std::sscanf(line, "field placed home %u enemy %u peak %u (home %u, enemy %u)", &placed_home, &placed_enemy, &peak,
                  &peak_home, &peak_enemy);
      if (std::sscanf(line, "battle %7s frames %ld", result, &frames) == 2) ended = true;
    }
    const int status = ::pclose(p);
    if (!got) {
      state.SkipWithError("dvplay reported no battle frames");
      break;
    }
    if (!ended || status != 0) {
      state.SkipWithError("the battle did not end");
      break;
    }
    state.SetIterationTime(median / 1000.0);
  }
  const bool goals = logic <= 1.0 && logic95 <= 2.0 && render <= 4.0;
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  state.counters["logic_median_ms"] = logic;
  state.counters["logic_p95_ms"] = logic95;
  state.counters["render_median_ms"] = render;
  state.counters["render_p95_ms"] = render95;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["placed_home"] = placed_home;
  state.counters["placed_enemy"] = placed_enemy;
  state.counters["peak_on_field"] = peak;
  state.counters["goals_met"] = goals ? 1 : 0;
  std::fprintf(stderr,
               "battle of 15 against 15: %ld frames, placed %u home and %u enemy units, at most %u on the field at "
               "once (%u home, %u enemy); logic median %.3f ms p95 %.3f ms, render median %.3f ms p95 %.3f ms: goals "
               "(logic 1 / 2 ms, render 4 ms) %s\n",
               frames, placed_home, placed_enemy, peak, peak_home, peak_enemy, logic, logic95, render, render95,
               goals ? "met" : "missed");
  if (placed_home < 15 || placed_enemy < 15) state.SkipWithError("not every unit of both armies took the field");
  // A battle frame as long as a tick (55 ms) at the 95th percentile fails.
  else if (p95 >= 55.0)
    state.SkipWithError("the battle's p95 frame reaches a tick");
}
BENCHMARK(BM_BattleFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

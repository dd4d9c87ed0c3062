// Start-up of the game on the demo installation: the whole program, headless,
// from exec to the end of its first frame (DV_TICKS=1), as a player's start
// would be without the window. Reported as wall time per start, with the
// median and the 95th percentile of single starts (median_ms, p95_ms), and
// the processor time a start takes (cpu_median_ms, cpu_p95_ms).
#include <benchmark/benchmark.h>

#include "bench_kit.h"
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string demo_dir() {
  static const std::string dir = benchkit::demo_install();
  if (dir.empty()) std::abort();
  return dir;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5));
  return v[i];
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const std::string dir = demo_dir();
  const std::string prog = std::string(DV_BENCH_BIN_DIR) + "/draventhal";
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
  env_s.emplace_back("DV_HEADLESS=1");
  env_s.emplace_back("DV_TICKS=1");
  env_s.emplace_back("DV_SEED=1");
  std::vector<char*> envp;
  for (auto& s : env_s) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string a0 = prog, a1 = "--headless", a2 = "X";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 1, 0);
  std::vector<double> ms, cpu;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("cannot start the game");
      break;
    }
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    cpu.push_back((ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not end cleanly");
      break;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  posix_spawn_file_actions_destroy(&fa);
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  // The processor time of the start itself (user and system), which a
  // loaded machine does not inflate the way it does the wall time.
  state.counters["cpu_median_ms"] = percentile(cpu, 0.5);
  state.counters["cpu_p95_ms"] = percentile(cpu, 0.95);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

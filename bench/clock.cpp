// The costs that every waiting loop pays: a timer pass on an unchanged tick
// and a full frame-task pass.
#include <benchmark/benchmark.h>

#include "host/host.h"
#include "platform/timers.h"

namespace {
void noop_task(int32_t) {}
void noop_timer() {}

void BM_ServiceTimersSameTick(benchmark::State& state) {
  host::select_backend(true);
  clear_timers();
  for (int i = 0; i < MAX_TIMERS; ++i) add_timer(1, noop_timer);
  service_timers();
  for (auto _ : state) service_timers();
}
BENCHMARK(BM_ServiceTimersSameTick);

void BM_RunTasksFullTable(benchmark::State& state) {
  host::select_backend(true);
  clear_tasks();
  for (int i = 0; i < MAX_TASKS; ++i) add_task(1, noop_task, i);
  for (auto _ : state) run_tasks();
}
BENCHMARK(BM_RunTasksFullTable);
}  // namespace

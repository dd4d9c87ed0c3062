// The memory pool: allocate/free churn, and the worst compaction of a
// fragmented 24 MB pool (it runs inside a frame, so it must stay far below
// one 55-ms tick).
#include <benchmark/benchmark.h>

#include <climits>
#include <random>
#include <vector>

#include "host/headless/headless.h"
#include "host/host.h"
#include "platform/mem.h"

namespace {

void fresh_pool() {
  host::select_backend(true);
  host::headless()->set_physical_memory(256ull << 20);  // a 24 MB pool
  MemInit(4098, 3072, 14000, 0);
}

// Allocate and free blocks of mixed sizes with about 500 blocks live.
void BM_AllocFreeChurn(benchmark::State& state) {
  fresh_pool();
  std::mt19937 rng(1);
  std::vector<MemHandle> live;
  for (int i = 0; i < 500; ++i) live.push_back(MemAlloc(16 + rng() % 8000));
  for (auto _ : state) {
    size_t k = rng() % live.size();
    MemFree(live[k]);
    bool high = (rng() & 3) == 0;
    int32_t size = static_cast<int32_t>(16 + rng() % 8000);
    MemHandle h = high ? MemAllocHigh(size) : MemAlloc(size);
    benchmark::DoNotOptimize(h);
    live[k] = h;
  }
  state.SetLabel("ns per free + allocate");
  MemShutdown();
}
BENCHMARK(BM_AllocFreeChurn);

// The pool filled with about 2900 blocks, every other one freed and one in
// 40 of the rest locked: a full compaction moves nearly half the pool and
// fills a hole below every locked block.
void BM_WorstCompaction(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_pool();
    std::mt19937 rng(2);
    std::vector<MemHandle> hs;
    // Filled up to the last 16 KB (a failing allocation would write its dump).
    while (hs.size() < 2900 && MemLargestFree(0) > 16064) hs.push_back(MemAlloc(64 + rng() % 16000));
    for (size_t i = 0; i < hs.size(); i += 2) MemFree(hs[i]);
    for (size_t i = 1; i < hs.size(); i += 80) MemSetAttr(hs[i], MEM_LOCKED, MEM_LOCKED);
    state.ResumeTiming();
    MemCompact(INT32_MAX, 1, nullptr);
    state.PauseTiming();
    MemShutdown();
    state.ResumeTiming();
  }
  state.SetLabel("one full compaction");
}
BENCHMARK(BM_WorstCompaction)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// The memory pool against the machine: allocate/free churn beside glibc's
// malloc and free on the same sizes, MemDeref per call, and the worst
// compaction of a fragmented 24 MB pool beside memmove of the bytes it moves
// (it runs inside a frame, so it must stay far below one 55-ms tick).
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "host/headless/headless.h"
#include "host/host.h"
#include "platform/mem.h"

namespace {

using Clock = std::chrono::steady_clock;

void fresh_pool() {
  host::select_backend(true);
  host::headless()->set_physical_memory(256ull << 20);  // a 24 MB pool
  MemInit(4098, 3072, 14000, 0);
}

// One step of the churn: which live block goes, the size of the new one and
// whether it is taken from the top.
struct ChurnStep {
  uint32_t slot;
  int32_t size;
  bool high;
};
std::vector<ChurnStep> churn_steps(size_t n, size_t live) {
  std::mt19937 rng(1);
  std::vector<ChurnStep> steps(n);
  for (auto& s : steps) {
    s.slot = static_cast<uint32_t>(rng() % live);
    s.high = (rng() & 3) == 0;
    s.size = static_cast<int32_t>(16 + rng() % 8000);
  }
  return steps;
}

// Allocate and free blocks of mixed sizes with 500 blocks live, a quarter of
// them taken from the top; glibc's malloc and free run the same steps in the
// same run. Figures: ns per free + allocate of each and their ratio.
void BM_AllocFreeChurn(benchmark::State& state) {
  constexpr size_t kLive = 500, kBatch = 4096;
  const std::vector<ChurnStep> steps = churn_steps(kBatch, kLive);
  fresh_pool();
  std::vector<MemHandle> live;
  std::vector<void*> heap;
  {
    std::mt19937 rng(7);
    for (size_t i = 0; i < kLive; ++i) {
      int32_t size = static_cast<int32_t>(16 + rng() % 8000);
      live.push_back(MemAlloc(size));
      heap.push_back(std::malloc(static_cast<size_t>(size)));
    }
  }
  double pool_ns = 0, glibc_ns = 0;
  int64_t ops = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const ChurnStep& s : steps) {
      MemFree(live[s.slot]);
      MemHandle h = s.high ? MemAllocHigh(s.size) : MemAlloc(s.size);
      benchmark::DoNotOptimize(h);
      live[s.slot] = h;
    }
    auto t1 = Clock::now();
    for (const ChurnStep& s : steps) {
      std::free(heap[s.slot]);
      void* p = std::malloc(static_cast<size_t>(s.size));
      benchmark::DoNotOptimize(p);
      heap[s.slot] = p;
    }
    auto t2 = Clock::now();
    pool_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    glibc_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    ops += kBatch;
  }
  for (void* p : heap) std::free(p);
  MemShutdown();
  state.counters["pool_ns"] = pool_ns / static_cast<double>(ops);
  state.counters["glibc_ns"] = glibc_ns / static_cast<double>(ops);
  state.counters["ratio"] = glibc_ns > 0 ? pool_ns / glibc_ns : 0;
  state.SetLabel("pool and glibc, per free + allocate; ratio pool/glibc, 5 at most");
}
BENCHMARK(BM_AllocFreeChurn);

// MemDeref of 800 plain handles (an avatar's record each), over and over.
void BM_MemDeref(benchmark::State& state) {
  fresh_pool();
  std::vector<MemHandle> hs;
  for (int i = 0; i < 800; ++i) hs.push_back(MemAlloc(200));
  int64_t calls = 0;
  for (auto _ : state) {
    for (MemHandle h : hs) benchmark::DoNotOptimize(MemDeref(h));
    calls += static_cast<int64_t>(hs.size());
  }
  MemShutdown();
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel("800 plain handles");
}
BENCHMARK(BM_MemDeref);

// The pool filled with about 2900 blocks holding data, every other one freed
// and one in 40 of the rest locked: a full compaction moves nearly half the
// pool and fills a hole below every locked block. The same layout is then
// compacted by plain memmoves in a buffer of the pool's size (every block
// slid down to the one below it, nothing locked): the figure is the
// compaction's time against memmove's time for the bytes the compaction
// moved, 2 at most.
void BM_WorstCompaction(benchmark::State& state) {
  std::vector<uint8_t> buffer;
  double sum_ms = 0, sum_memmove_ms = 0, moved_mb = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fresh_pool();
    std::mt19937 rng(2);
    std::vector<MemHandle> hs;
    // Filled up to the last 16 KB (a failing allocation would write its dump).
    while (hs.size() < 2900 && MemLargestFree(0) > 16064) {
      MemHandle h = MemAlloc(64 + rng() % 16000);
      std::memset(MemDeref(h), static_cast<int>(hs.size()), static_cast<size_t>(MemSize(h)));
      hs.push_back(h);
    }
    for (size_t i = 0; i < hs.size(); i += 2) MemFree(hs[i]);
    for (size_t i = 1; i < hs.size(); i += 80) MemSetAttr(hs[i], MEM_LOCKED, MEM_LOCKED);
    const std::vector<dv::MemBlockInfo> layout = dv::mem_chain();
    const uint64_t moved_before = dv::mem_bytes_moved();
    state.ResumeTiming();
    auto t0 = Clock::now();
    MemCompact(INT32_MAX, 1, nullptr);
    auto t1 = Clock::now();
    state.PauseTiming();
    const double moved = static_cast<double>(dv::mem_bytes_moved() - moved_before);
    MemShutdown();

    // memmove over the same layout in a buffer whose pages are all in use.
    if (buffer.empty()) buffer.assign(dv::mem_pool_bytes() ? dv::mem_pool_bytes() : (24u << 20), 1);
    if (buffer.size() < layout.back().offset) buffer.resize(layout.back().offset, 1);
    uint32_t to = 0;
    double slid = 0;
    auto m0 = Clock::now();
    for (const auto& b : layout) {
      if ((b.attr & MEM_TYPE_MASK) != MEM_INUSE) continue;
      if (b.offset != to) {
        std::memmove(buffer.data() + to, buffer.data() + b.offset, b.size);
        slid += b.size;
      }
      to += b.size;
    }
    auto m1 = Clock::now();
    benchmark::DoNotOptimize(buffer.data());
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double memmove_ms = slid > 0 ? std::chrono::duration<double, std::milli>(m1 - m0).count() * moved / slid : 0;
    sum_ms += ms;
    sum_memmove_ms += memmove_ms;
    moved_mb = moved / (1 << 20);
    ++runs;
    state.ResumeTiming();
  }
  state.counters["moved_MB"] = moved_mb;
  state.counters["compact_ms"] = runs ? sum_ms / runs : 0;
  state.counters["memmove_ms"] = runs ? sum_memmove_ms / runs : 0;
  state.counters["ratio"] = sum_memmove_ms > 0 ? sum_ms / sum_memmove_ms : 0;
  state.SetLabel("one full compaction; ratio to memmove of the bytes moved, 2 at most");
}
BENCHMARK(BM_WorstCompaction)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

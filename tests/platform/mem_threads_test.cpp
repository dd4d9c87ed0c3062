// The pool shared by two threads the way the game shares it: the main thread
// allocates, frees, purges and compacts, dereferencing its own blocks
// without the lock; a second thread (the sound engine's) holds locked blocks
// of its own and dereferences and rewrites them all the while, also without
// the lock, and now and then frees one and takes another. Meant to run under
// ThreadSanitizer too (test.sh runs the "Threads" suites in such a build).
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "pool_fixture.h"

namespace {

using pooltest::PoolInstall;

class MemThreads : public PoolInstall {};

TEST_F(MemThreads, LockedBlocksOfAnotherThreadStayPutWhileTheMainThreadCompacts) {
  std::atomic<bool> stop{false};
  std::atomic<int> faults{0};
  std::atomic<long> rounds{0};

  std::thread sound([&] {
    struct Mine {
      MemHandle h;
      uint8_t* at;
      int32_t size;
      uint8_t v;
    };
    std::vector<Mine> mine;
    std::mt19937 rng(5);
    auto take = [&] {
      int32_t size = static_cast<int32_t>(256 + rng() % 8000);
      MemHandle h = rng() % 2 ? MemAlloc(size) : MemAllocHigh(size);
      if (h <= 0) return;
      MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);  // from here on the block is this thread's to read
      Mine m{h, static_cast<uint8_t*>(MemDeref(h)), MemSize(h), static_cast<uint8_t>(rng())};
      std::memset(m.at, m.v, static_cast<size_t>(m.size));
      mine.push_back(m);
    };
    while (!stop.load(std::memory_order_relaxed) || rounds.load() < 50) {
      if (mine.size() < 12 && rng() % 4 == 0) take();
      for (Mine& m : mine) {
        auto* p = static_cast<uint8_t*>(MemDeref(m.h));
        if (p != m.at || p[0] != m.v || p[m.size / 2] != m.v || p[m.size - 1] != m.v) ++faults;
        m.v = static_cast<uint8_t>(m.v + 1);
        std::memset(p, m.v, static_cast<size_t>(m.size));
      }
      if (!mine.empty() && rng() % 16 == 0) {
        size_t k = rng() % mine.size();
        MemFree(mine[k].h);
        mine.erase(mine.begin() + static_cast<long>(k));
      }
      ++rounds;
    }
    for (Mine& m : mine) MemFree(m.h);
  });
  // The other thread ends before the test does, whatever the test finds.
  struct Joiner {
    std::atomic<bool>& stop;
    std::thread& t;
    ~Joiner() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } joiner{stop, sound};

  struct Own {
    MemHandle h;
    int32_t size;
    uint8_t v;
  };
  std::vector<Own> own;
  std::mt19937 rng(6);
  auto intact = [](const Own& o) {
    auto* p = static_cast<uint8_t*>(MemDeref(o.h));
    return p && p[0] == o.v && p[o.size - 1] == o.v;
  };
  for (int step = 0; step < 4000 && faults == 0; ++step) {
    int op = static_cast<int>(rng() % 100);
    if (op < 50 && own.size() < 300) {
      int32_t size = static_cast<int32_t>(16 + rng() % 20000);
      MemHandle h = rng() % 4 ? MemAlloc(size) : MemAllocHigh(size);
      ASSERT_GT(h, 0) << "step " << step;
      Own o{h, MemSize(h), static_cast<uint8_t>(rng())};
      std::memset(MemDeref(h), o.v, static_cast<size_t>(o.size));
      own.push_back(o);
    } else if (op < 85 && !own.empty()) {
      size_t k = rng() % own.size();
      ASSERT_TRUE(intact(own[k])) << "block " << own[k].h << " at step " << step;
      MemFree(own[k].h);
      own.erase(own.begin() + static_cast<long>(k));
    } else if (op < 97) {
      MemCompact(INT32_MAX, 1, nullptr);
    } else if (own.size() >= 3) {
      // A few blocks made purgeable go with the purge (their handles may
      // come back at once in the other thread's allocations).
      for (int i = 0; i < 3; ++i) {
        size_t k = rng() % own.size();
        MemSetAttr(own[k].h, MEM_PURGEABLE, MEM_PURGEABLE);
        own.erase(own.begin() + static_cast<long>(k));
      }
      EXPECT_TRUE(MemPurgeAll());
    }
  }
  stop = true;
  sound.join();
  EXPECT_EQ(faults.load(), 0);
  for (const Own& o : own) EXPECT_TRUE(intact(o)) << o.h;
  EXPECT_EQ(dv::mem_check(), "");
}

}  // namespace

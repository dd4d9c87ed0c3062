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

// The sound engine's thread allocates and frees while the main thread does.
TEST_F(MemThreads, TwoThreadsShareThePool) {
  auto worker = [](uint32_t seed, bool* ok) {
    std::mt19937 rng(seed);
    std::vector<std::pair<MemHandle, uint8_t>> mine;
    for (int i = 0; i < 3000 && *ok; ++i) {
      if (mine.size() < 40 && rng() % 3 != 0) {
        MemHandle h = rng() % 2 ? MemAlloc(64 + rng() % 4000) : MemAllocHigh(64 + rng() % 4000);
        if (h > 0) {
          uint8_t v = static_cast<uint8_t>(rng());
          dv::PoolLock lock(dv::pool_mutex());  // deref and write as one step
          std::memset(MemDeref(h), v, MemSize(h));
          mine.push_back({h, v});
        }
      } else if (!mine.empty()) {
        size_t k = rng() % mine.size();
        {
          dv::PoolLock lock(dv::pool_mutex());
          auto* p = static_cast<uint8_t*>(MemDeref(mine[k].first));
          for (int32_t j = 0; j < MemSize(mine[k].first); ++j)
            if (p[j] != mine[k].second) *ok = false;
        }
        MemFree(mine[k].first);
        mine.erase(mine.begin() + static_cast<long>(k));
      }
      if (rng() % 50 == 0) MemCompact(INT32_MAX, 1, nullptr);
    }
  };
  bool ok1 = true, ok2 = true;
  std::thread t1(worker, 1, &ok1), t2(worker, 2, &ok2);
  t1.join();
  t2.join();
  EXPECT_TRUE(ok1 && ok2);
  EXPECT_EQ(dv::mem_check(), "");
}

// Another thread's allocation takes free space only: the main thread's
// unlocked blocks stay where its pointers say they are.
TEST_F(MemThreads, OtherThreadsNeverMoveBlocks) {
  std::vector<MemHandle> hs;
  while (MemLargestFree(0) > (1 << 20)) hs.push_back(MemAlloc(1 << 20));
  for (size_t i = 0; i < hs.size(); i += 2) MemFree(hs[i]);
  std::vector<void*> at;
  for (MemHandle h : hs) at.push_back(MemDeref(h));
  MemHandle from_thread = 0, small = 0;
  std::thread t([&] {
    from_thread = MemAlloc(3 << 20);  // would need a compaction
    small = MemAllocHigh(1000);       // fits in a hole
  });
  t.join();
  EXPECT_EQ(from_thread, -1);
  EXPECT_GT(small, 0);
  for (size_t i = 1; i < hs.size(); i += 2) EXPECT_EQ(MemDeref(hs[i]), at[i]) << i;
  EXPECT_GT(MemAlloc(3 << 20), 0);  // the main thread compacts
  EXPECT_EQ(dv::mem_check(), "");
}

}  // namespace

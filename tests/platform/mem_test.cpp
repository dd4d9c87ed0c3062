/*
 * Exercises the handle-based memory pool through its public calls, then looks behind them:
 * dv::mem_chain lists the blocks from the start sentinel to the end one, and dv::mem_check returns
 * an empty string while that list is consistent. The fixture supplies a running pool and keeps its
 * size in pool_; tests that need few handles or a small pool shut it down and call MemInit again.
 * A handle outlives a move of its block, so tests compare offsets, sizes and fill patterns
 * obtained afresh from the handle.
 */
#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "shell/app.h"
#include "pool_fixture.h"

namespace {

using pooltest::PoolInstall;

class Mem : public PoolInstall {
 protected:
  // Distance of the block from the start of the pool. It is meaningful only for blocks inside the
  // pool, and only until the next compaction, which may move an unlocked block.
  uint32_t off(MemHandle h) { return static_cast<uint32_t>(static_cast<uint8_t*>(MemDeref(h)) - dv::mem_base()); }
  void fill(MemHandle h, uint8_t v) { std::memset(MemDeref(h), v, MemSize(h)); }
  // Checks all MemSize bytes, which is the rounded-up size, so the pattern must have been written
  // over the padding too, as fill does.
  bool all(MemHandle h, uint8_t v) {
    auto* p = static_cast<uint8_t*>(MemDeref(h));
    for (int32_t i = 0; i < MemSize(h); ++i)
      if (p[i] != v) return false;
    return true;
  }
  static int type(MemHandle h) { return MemGetAttr(h) & MEM_TYPE_MASK; }
};

TEST_F(Mem, FreshPoolAndFirstBlocks) {
  EXPECT_EQ(pool_, 0x1800000 - 4000 - 0x10000);  // 256 MB machine: 24 MB pool less the margins
  auto chain = dv::mem_chain();
  // An empty pool is start sentinel, one free block covering everything, end sentinel.
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[0].attr, 0x25);
  EXPECT_EQ(chain[1].attr, 0x01);
  EXPECT_EQ(chain[1].size, static_cast<uint32_t>(pool_));
  EXPECT_EQ(chain[2].attr, 0x26);

  MemHandle a = MemAlloc(1);
  ASSERT_GT(a, 0);
  // Sizes are rounded up to a multiple of 4: 1 becomes 4, and 10 becomes 12 below.
  EXPECT_EQ(MemSize(a), 4);
  EXPECT_EQ(off(a), 0u);
  EXPECT_EQ(MemGetAttr(a), MEM_INUSE);
  MemHandle b = MemAllocHigh(10);
  ASSERT_GT(b, 0);
  EXPECT_EQ(MemSize(b), 12);
  // A high block is cut from the top of the free space, so the first one ends exactly at the end
  // of the pool.
  EXPECT_EQ(off(b) + 12, static_cast<uint32_t>(pool_));
  // In-use type 2 plus bit 0x1000, which the low block above does not carry.
  EXPECT_EQ(MemGetAttr(b), 0x1002);

  EXPECT_EQ(MemAlloc(0), -1);
  EXPECT_EQ(MemAllocHigh(0), -1);
  EXPECT_EQ(MemAlloc(-5), -1);
  EXPECT_EQ(dv::mem_check(), "");
}

TEST_F(Mem, PoolSizeFollowsPhysicalMemory) {
  // Both limits are exclusive: exactly 0x2200000 bytes gives 16 MB and 16 bytes more gives 24 MB;
  // 0x1D00000 divides 16 MB from 8 MB in the same way. Even a 1 MB machine is given the 8 MB pool.
  struct Case {
    uint64_t phys;
    int32_t pool;
  } cases[] = {
      {24ull << 30, 0x1800000}, {0x2200010, 0x1800000}, {0x2200008, 0x1000000},  // rounded down to 16
      {0x2200000, 0x1000000},   {0x1D00010, 0x1000000}, {0x1D00000, 0x800000},  {1 << 20, 0x800000},
  };
  for (const auto& c : cases) {
    hb().set_physical_memory(c.phys);
    EXPECT_EQ(MemPoolSize(), c.pool) << c.phys;
  }
}

TEST_F(Mem, TooLittleMemoryEndsTheProgram) {
  hb().set_physical_memory(16 << 20);  // 8 MB pool
  EXPECT_EXIT(MemInit(0x7FFFFFFF, 3072, 100, 0), testing::ExitedWithCode(1), "");
  // After the margins of 4000 and 0x10000 bytes an 8 MB pool has 8319072 bytes left, and this asks
  // for 8384508. EXPECT_EXIT runs the call in a child process, so the exit does not end the test
  // run.
  EXPECT_EXIT(MemInit(0x800000 - 4000 - 100, 3072, 100, 0), testing::ExitedWithCode(1), "");
}

TEST_F(Mem, ReleaseAndSentinels) {
  MemHandle a = MemAlloc(64);
  // Freeing a sentinel or an invalid handle must do nothing; the checks below find both sentinels
  // in place and block a still good.
  MemFree(MEM_START_HANDLE);
  MemFree(MEM_END_HANDLE);
  MemFree(-1);
  MemFree(0x3000);
  MemFree(static_cast<MemHandle>(0x8005));
  EXPECT_EQ(dv::mem_check(), "");
  auto chain = dv::mem_chain();
  EXPECT_EQ(chain.front().attr, 0x25);
  EXPECT_EQ(chain.back().attr, 0x26);
  EXPECT_FALSE(MemIsBad(a));
  MemFree(a);
  EXPECT_EQ(type(a), MEM_FREE);
  EXPECT_TRUE(MemIsBad(a));
  EXPECT_TRUE(MemIsBad(-2));
  EXPECT_TRUE(MemIsBad(0));
  EXPECT_EQ(MemSize(-1), 0);
  EXPECT_EQ(MemSetAttr(-1, 0x20, 0x20), -1);
}

TEST_F(Mem, PurgeTakesTheIdleBlockOfNearlyTheRightSize) {
  std::vector<MemHandle> blocks;
  // 1101 is rounded up to 1104, so for a request of 1000 the 1100 block is the closest that is not
  // too small, although the 1104 block comes before it.
  for (int size : {900, 1101, 1100, 1200}) {
    MemHandle h = MemAlloc(size);
    MemSetAttr(h, MEM_PURGEABLE, MEM_PURGEABLE);
    blocks.push_back(h);
    MemSetAttr(MemAlloc(8), MEM_LOCKED, MEM_LOCKED);  // keeps the blocks apart
  }
  MemSetAttr(blocks[3], MEM_ACCESSED, MEM_ACCESSED);  // in use this frame
  MemHandle found = -1;
  MemPurgeFor(1000, &found);
  EXPECT_EQ(found, blocks[2]);
  EXPECT_EQ(type(blocks[0]), MEM_INUSE);
  EXPECT_EQ(type(blocks[1]), MEM_INUSE);
  EXPECT_EQ(type(blocks[2]), MEM_FREE);
  // The next near fit; the block used this frame stays.
  MemHandle f2 = -1;
  MemPurgeFor(1101, &f2);
  EXPECT_EQ(f2, blocks[1]);
  EXPECT_EQ(type(blocks[3]), MEM_INUSE);
  EXPECT_EQ(dv::mem_check(), "");
}

TEST_F(Mem, CompactionFillsTheHoleBelowALockedBlock) {
  MemHandle a0 = MemAlloc(64);
  MemHandle lk = MemAlloc(64);
  MemSetAttr(lk, MEM_LOCKED, MEM_LOCKED);
  fill(lk, 0xEE);
  // From the pool's start: a0 at 0, lk at 64, b at 128, c at 160, d at 208, e at 248. Freeing a0
  // opens a 64-byte hole that sliding alone cannot fill, because lk may not move.
  MemHandle b = MemAlloc(32), c = MemAlloc(48), d = MemAlloc(40), e = MemAlloc(16);
  fill(b, 0xB0);
  fill(c, 0xC0);
  fill(d, 0xD0);
  fill(e, 0xE0);
  uint32_t locked_at = off(lk);
  MemFree(a0);
  MemCompact(INT32_MAX, 1, nullptr);
  EXPECT_EQ(dv::mem_check(), "");
  EXPECT_EQ(off(lk), locked_at);
  EXPECT_TRUE(all(lk, 0xEE));
  // The largest block that fits (48) first, then the rest of the hole (16).
  EXPECT_EQ(off(c), 0u);
  // 48 + 16 fills the hole exactly; b (32) and d (40) no longer fit once c is in it.
  EXPECT_EQ(off(e), 48u);
  EXPECT_TRUE(all(b, 0xB0) && all(c, 0xC0) && all(d, 0xD0) && all(e, 0xE0));
  // Above the locked block the rest has slid down to it.
  EXPECT_EQ(off(b), locked_at + 64);
  // d moves from 208 to 160, closing the gap that c left; b was already next to the locked block.
  EXPECT_EQ(off(d), locked_at + 64 + 32);
}

TEST_F(Mem, AllocationPurgesAndCompactsWhenTheFreeSpaceIsSplit) {
  // Fill the pool with 1 MB blocks, free every other one: no single hole of
  // 2 MB, but compaction can make one.
  std::vector<MemHandle> hs;
  for (MemHandle h; (h = MemAlloc(1 << 20)) > 0;) hs.push_back(h);
  ASSERT_GT(hs.size(), 10u);
  for (size_t i = 0; i < hs.size(); ++i) fill(hs[i], static_cast<uint8_t>(i));
  // The pool of 25096288 bytes takes 23 blocks and leaves 979040 bytes. Freeing the last block
  // joins it to that rest, which gives 2027616 bytes, still short of the 2097152 asked for next.
  for (size_t i = 0; i < hs.size(); i += 2) MemFree(hs[i]);
  MemHandle big = MemAlloc(2 << 20);
  ASSERT_GT(big, 0);
  for (size_t i = 1; i < hs.size(); i += 2) EXPECT_TRUE(all(hs[i], static_cast<uint8_t>(i))) << i;
  EXPECT_EQ(dv::mem_check(), "");
}

TEST_F(Mem, FailedAllocationWritesTheDump) {
  MemHandle h = MemAlloc(pool_ - 64);
  ASSERT_GT(h, 0);
  // Locked, the block can be neither purged nor moved, so the 64 bytes left over are all that a
  // request can get.
  MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  EXPECT_EQ(MemAlloc(1024), -1);
  EXPECT_EQ(MemAllocHigh(1024), -1);
  EXPECT_EQ(MemAllocLocked(1024), nullptr);
  std::string dump = testkit::read_text(path("memdmp.txt"));
  EXPECT_NE(dump.find("INUSE L--"), std::string::npos) << dump;
}

TEST_F(Mem, DumpLaysTheChainOutInTwoColumns) {
  MemHandle a = MemAlloc(16);
  std::memset(MemDeref(a), 1, 16);
  MemHandle t = MemAllocHigh(8);
  std::memset(MemDeref(t), 0, 8);  // a new block holds whatever the pool held
  MemSetAttr(t, MEM_PURGEABLE, MEM_PURGEABLE);
  // START, a, the free space, t and END. The left column takes the first three and the right one
  // the other two, which puts t beside START and leaves the third row without a right cell.
  ASSERT_EQ(dv::mem_chain().size(), 5u);
  MemDump();
  std::string dump = testkit::read_text(path("memdmp.txt"));
  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = dump.find('\n', p)) != std::string::npos; p = q + 1)
    lines.push_back(dump.substr(p, q - p));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " #  Ptr     Size   CSum Cls Attrib    |  #  Ptr     Size   CSum Cls Attrib");
  char want[200];
  // Row 0: START and the top block; the 16-byte block's checksum is 4 words
  // of 0x01010101 folded.
  std::snprintf(want, sizeof want, "000 0000000 000000 0000 000 START L-- | %03d %07x 000008 0000 000 INUSE --P", t,
                static_cast<unsigned>(pool_ - 8));
  EXPECT_EQ(lines[2], want);
  // Sizes are in hex, so 16 shows as 000010. The words add up to 0x04040404, and its halves 0x0404
  // + 0x0404 give 0808.
  std::snprintf(want, sizeof want, "%03d 0000000 000010 0808 000 INUSE ---", a);
  EXPECT_EQ(lines[3].substr(0, lines[3].find(" | ")), want);
  EXPECT_EQ(lines[4].find(" | "), std::string::npos);  // the last row has no right cell
}

TEST_F(Mem, ChecksumFoldsTheWordSum) {
  MemHandle h = MemAlloc(8);
  // Read as little-endian words these are 1 and 0xFFFF. Their sum 0x10000 does not fit in 16 bits,
  // so the carry is added back in: 0 + 1 = 1.
  uint8_t bytes[8] = {1, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  std::memcpy(MemDeref(h), bytes, 8);
  EXPECT_EQ(MemChecksum(h), 1);  // 0x10000 folded: 0x10000 + 1
}

TEST_F(Mem, OutOfHandlesHandsOutTheWholeBlock) {
  MemShutdown();
  // Eight handles in total: two sentinels, five blocks and the remaining free space use them up.
  pool_ = MemInit(4098, 8, 100, 0);
  std::vector<MemHandle> hs;
  for (int i = 0; i < 5; ++i) hs.push_back(MemAlloc(16));
  EXPECT_EQ(dv::mem_handles_in_use(), 8);
  // Its neighbours are in use, so the hole merges with nothing and keeps its handle and its 16
  // bytes.
  MemFree(hs[2]);
  // Splitting 16 bytes into 8 and 8 would need a ninth handle, so the caller gets the whole block.
  MemHandle h = MemAlloc(8);
  EXPECT_EQ(h, hs[2]);
  EXPECT_EQ(MemSize(h), 16);
  EXPECT_EQ(dv::mem_check(), "");
  static uint8_t outside[4];
  EXPECT_EQ(NewExternalBlock(outside), -1);  // no handle is left
}

TEST_F(Mem, ResizeGivesBackTheTail) {
  MemHandle h = MemAlloc(100);
  // Sits directly behind h and so limits how far h can grow back.
  MemHandle after = MemAlloc(100);
  std::memset(MemDeref(h), 7, 100);
  // 41 is rounded up to 44, and the other 56 bytes become a free block.
  EXPECT_EQ(MemResize(h, 41), 0);
  EXPECT_EQ(MemSize(h), 44);
  EXPECT_TRUE(all(h, 7));
  EXPECT_EQ(MemResize(h, 100), 0);  // the freed tail is still there
  // 44 + 56 is exactly 100; four bytes more would run into the next block, and a resize fails
  // rather than move the block.
  EXPECT_EQ(MemResize(h, 104), -1);
  EXPECT_EQ(MemResize(h, 0), -1);
  EXPECT_EQ(MemResize(-1, 8), -1);
  EXPECT_EQ(type(after), MEM_INUSE);
  EXPECT_EQ(dv::mem_check(), "");
}

TEST_F(Mem, ExternalBlocksAndClasses) {
  static uint8_t outside[16];
  MemHandle x = NewExternalBlock(outside);
  ASSERT_GT(x, 0);
  EXPECT_EQ(MemDeref(x), outside);
  // The pool does not own this memory: it knows the address but no size, and freeing gives back
  // only the handle.
  EXPECT_EQ(MemSize(x), 0);
  int before = dv::mem_handles_in_use();
  MemFree(x);
  EXPECT_EQ(dv::mem_handles_in_use(), before - 1);

  void* p = MemAllocLocked(100);
  void* q = MemAllocNamed("thing", 0, 200);
  ASSERT_TRUE(p && q);
  auto chain = dv::mem_chain();
  int locked_class1 = 0;
  // Both calls must give a block with 0x28 under the mask 0x38, placed at the top of the pool.
  for (auto& b : chain) locked_class1 += (b.attr & 0x38) == 0x28 && (b.attr & MEM_TOP);
  EXPECT_EQ(locked_class1, 2);
  // Freeing by class takes locked blocks too.
  MemFreeClass(MEM_CLASS1);
  for (auto& b : dv::mem_chain()) EXPECT_NE(b.attr & 0x38, 0x28);
  EXPECT_EQ(dv::mem_check(), "");
}

TEST_F(Mem, AttributesAndAgeing) {
  MemHandle h = MemAlloc(16);
  // The second argument is the mask and the third the new bits: of 0x0145 only 0x0140 is taken
  // over, and the in-use type 2 stays, giving 0x0142.
  EXPECT_EQ(MemSetAttr(h, 0x0347, 0x0145), 0);  // the type bits are not changed
  EXPECT_EQ(MemGetAttr(h), 0x0142);
  MemAgeFrame();
  // Each frame moves bit 0x100 to 0x200 and drops the old 0x200, so a block counts as idle only
  // after two frames without use.
  EXPECT_EQ(MemGetAttr(h), 0x0242);
  EXPECT_EQ(MemIsIdle(h), 0);
  MemAgeFrame();
  EXPECT_EQ(MemGetAttr(h), 0x0042);
  EXPECT_EQ(MemIsIdle(h), 1);
  EXPECT_EQ(MemIsPinned(h), 0);
  EXPECT_EQ(MemIsPinned(-1), 1);  // an invalid handle counts as pinned
  MemSetAttr(h, MEM_RESOURCE, 0);
  MemFree(h);
}

// Random allocations, frees, locks, purges and compactions; after every step
// the chain must be sound, every live block must keep its size and bytes, and
// locked blocks must not move.
TEST_F(Mem, RandomOperationsKeepThePoolSound) {
  MemShutdown();
  // Must come before MemInit, which sizes the pool from it.
  hb().set_physical_memory(16 << 20);  // an 8 MB pool fills quickly
  pool_ = MemInit(4098, 600, 100, 0);
  // What the test expects of a block. The address in at is compared only while locked is set.
  struct Live {
    int32_t size;
    uint8_t fill;
    bool locked, purgeable;
    uint8_t* at;
  };
  std::map<MemHandle, Live> live;
  std::mt19937 rng(20240517);
  // Byte i holds fill + i, so bytes copied to the wrong offset show up as well as overwritten
  // ones. Every 61st byte is sampled, and the last one separately because the stride can miss it.
  auto check_block = [&](MemHandle h, const Live& l) {
    if (MemSize(h) != l.size) return false;
    auto* p = static_cast<uint8_t*>(MemDeref(h));
    if (l.locked && p != l.at) return false;
    for (int32_t i = 0; i < l.size; i += 61)
      if (p[i] != static_cast<uint8_t>(l.fill + i)) return false;
    return p[l.size - 1] == static_cast<uint8_t>(l.fill + l.size - 1);
  };
  // Drops the purgeable blocks that the pool has taken back. It has to run after any step that may
  // purge, or the count of blocks in use would not match.
  auto forget_purged = [&] {
    for (auto it = live.begin(); it != live.end();) {
      if (it->second.purgeable && (MemGetAttr(it->first) & 7) != MEM_INUSE)
        it = live.erase(it);
      else
        ++it;
    }
  };
  auto pick = [&]() -> MemHandle {
    if (live.empty()) return -1;
    auto it = live.begin();
    std::advance(it, rng() % live.size());
    return it->first;
  };
  for (int step = 0; step < 4000; ++step) {
    int op = rng() % 100;
    if (op < 45) {
      int32_t size = 1 + static_cast<int32_t>(rng() % (op < 5 ? 900000 : 40000));
      bool high = rng() % 4 == 0;
      MemHandle h = high ? MemAllocHigh(size) : MemAlloc(size);
      // Runs before h is looked at, since even a failed allocation may have purged blocks.
      forget_purged();
      if (h > 0) {
        live.erase(h);  // a purged block's handle may come back
        Live l{MemSize(h), static_cast<uint8_t>(rng()), false, false, nullptr};
        ASSERT_GE(l.size, size);
        auto* p = static_cast<uint8_t*>(MemDeref(h));
        for (int32_t i = 0; i < l.size; ++i) p[i] = static_cast<uint8_t>(l.fill + i);
        live[h] = l;
      }
    } else if (op < 70) {
      MemHandle h = pick();
      if (h > 0) {
        MemFree(h);
        live.erase(h);
      }
    } else if (op < 82) {
      MemHandle h = pick();
      if (h > 0) {
        Live& l = live[h];
        l.locked = !l.locked;
        MemSetAttr(h, MEM_LOCKED, l.locked ? MEM_LOCKED : 0);
        // Taken after the lock is set; from then on the address has to stay the same.
        l.at = static_cast<uint8_t*>(MemDeref(h));
      }
    } else if (op < 92) {
      MemHandle h = pick();
      if (h > 0) {
        Live& l = live[h];
        l.purgeable = !l.purgeable;
        MemSetAttr(h, MEM_PURGEABLE, l.purgeable ? MEM_PURGEABLE : 0);
      }
    } else if (op < 95) {
      MemPurgeAll();
      forget_purged();
    } else if (op < 98) {
      // No forget_purged here: compaction may move blocks but not drop them, and a lost one fails
      // the count below.
      MemCompact(static_cast<int32_t>(rng() % 2000000), 1, nullptr);
    } else {
      MemHandle f;
      MemPurgeFor(static_cast<int32_t>(rng() % 100000 + 1), &f);
      forget_purged();
    }
    std::string why = dv::mem_check();
    ASSERT_EQ(why, "") << "step " << step;
    // Sentinels and free blocks have other types, so this must equal the number of live blocks
    // exactly.
    size_t in_use = 0;
    for (const auto& b : dv::mem_chain()) in_use += (b.attr & 7) == MEM_INUSE;
    ASSERT_EQ(in_use, live.size()) << "a block was lost or made at step " << step;
    // Comparing contents is slow, so it is done every 25 steps and after each purge or compaction
    // step.
    if (step % 25 == 0 || op >= 92) {
      for (auto& [h, l] : live) {
        if (l.purgeable) continue;
        ASSERT_TRUE(check_block(h, l)) << "block " << h << " at step " << step;
      }
    }
    for (auto& [h, l] : live) {
      if (l.locked) {
        ASSERT_EQ(MemDeref(h), l.at) << "locked block " << h << " moved at step " << step;
      }
    }
  }
}

TEST_F(Mem, LowMemoryFlagsFromThePoolSize) {
  testing::internal::CaptureStdout();
  // Four bytes under 12 MB, which is also below the 20971520 and 15728640 named in the messages,
  // so all three apply but none of the stricter flags.
  ChooseLowMemoryFlags(0xC00000 - 4);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Low memory condition (20971520), using low res textures.\n"
            "Low memory condition (15728640), using low res animations.\n"
            "Low memory condition continues, using small main map.\n");
  EXPECT_TRUE(fLowResTextures && fHalfSizeBitmaps && fLowResAnims && fSmallMainMap);
  EXPECT_FALSE(fVeryLowResTextures || fQuarterSizeBitmaps || fVeryLowResAnims || fUltraLowMemory);
  EXPECT_EQ(iStackLimit, 15);
  testing::internal::CaptureStdout();
  ChooseLowMemoryFlags(0x5FFFFC);
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 6), "Low me");
  EXPECT_TRUE(fVeryLowResTextures && fQuarterSizeBitmaps && fVeryLowResAnims && fUltraLowMemory);
  EXPECT_EQ(iStackLimit, 7);
  // The flags are globals set by the calls above; the reset makes the last check depend on the
  // next call alone.
  dv::reset_app_state();
  testing::internal::CaptureStdout();
  // 0x1400000 is 20971520, the figure in the first message: a pool of exactly that size is not
  // low.
  ChooseLowMemoryFlags(0x1400000);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(fLowResTextures);
}

}  // namespace

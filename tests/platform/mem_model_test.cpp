// The memory pool against a model of its rules: random allocations (from the
// bottom and the top), frees, locks, purgeable and accessed marks, resizes,
// joins, purges and compactions, run on the pool and on a plain model that
// keeps the same handle arrays with block offsets only and answers every
// search by walking the chain. After every step both must hold the same
// chain (handles, offsets, sizes, attributes), give the same answers and
// count the same handles; every live block keeps its bytes, and locked
// blocks stay where they are.
#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "pool_fixture.h"

namespace {

using pooltest::PoolInstall;

// Sizes are never stored: a block's size is the next block's offset minus its own, so relinking or
// moving a neighbour resizes it. The chain runs from START through the blocks to END, linked by
// next and prev, with -1 for no link. An attr of 0 marks an unused handle. Allocation looks for a
// free block, then purges, then compacts, and split cuts off the surplus. Each search order and
// tie-break decides which handle comes back, so changing one makes the comparison with the pool
// fail.
struct Model {
  static constexpr int START = 0, END = 2;
  int count = 0, in_use = 0, last_found = 0;
  uint32_t size = 0;
  bool compacting = false;
  std::vector<uint32_t> off;
  std::vector<int> next, prev;
  std::vector<uint16_t> attr;

  void init(int handles, uint32_t bytes) {
    count = handles;
    size = bytes;
    off.assign(count, 0);
    next.assign(count, -1);
    prev.assign(count, -1);
    attr.assign(count, 0);
    // Handles 0 and 2 are fixed end marks of types 5 and 6, which free_block refuses; handle 1
    // starts as one free block spanning the pool.
    next[START] = 1, attr[START] = 0x25;
    prev[1] = START, next[1] = END, attr[1] = MEM_FREE;
    off[END] = size, prev[END] = 1, attr[END] = 0x26;
    in_use = 3;
    last_found = END;
  }
  int type(int h) const { return attr[h] & 7; }
  bool is_free(int h) const { return type(h) == MEM_FREE; }
  bool used(int h) const { return type(h) == MEM_INUSE || type(h) == MEM_TYPE3 || type(h) == MEM_TYPE4; }
  bool is_locked(int h) const { return (attr[h] & MEM_LOCKED) != 0; }
  // START is excluded, but END passes, so callers that must spare END also check the type or the
  // link.
  bool valid(int h) const { return h >= 1 && h < count && attr[h] != 0; }
  uint32_t bsize(int h) const { return next[h] < 0 ? 0 : off[next[h]] - off[h]; }

  void link_after(int a, int c) {
    int b = next[a];
    next[c] = b, prev[c] = a, next[a] = c;
    if (b >= 0) prev[b] = c;
  }
  void unlink(int c) {
    int a = prev[c], b = next[c];
    if (a >= 0) next[a] = b;
    if (b >= 0) prev[b] = a;
    next[c] = prev[c] = -1;
  }
  // Clears the links too, so a block must be unlinked before its handle is given back.
  void give_back(int h) {
    attr[h] = 0, off[h] = 0, next[h] = prev[h] = -1;
    --in_use;
  }
  // Searches round-robin from the handle after the last one found. If none is unused, one full
  // compaction may join free blocks and so release handles for a second round. While compacting is
  // set that step is skipped, which stops compact, fill_hole and split from recursing.
  int find_free_header() {
    for (int round = 0; round < 2; ++round) {
      for (int i = 1; i <= count; ++i) {
        int h = (last_found + i) % count;
        if (attr[h] == 0) {
          last_found = h;
          ++in_use;
          return h;
        }
      }
      if (round > 0 || compacting) break;
      compact(INT32_MAX, next[START], nullptr);
    }
    return -1;
  }
  // Absorbs the free blocks that follow; h survives and grows simply because its next link now
  // points further up. A free block before h is not looked at, so callers join from prev[h] for
  // that.
  void join(int h) {
    if (!valid(h) || !is_free(h)) return;
    while (next[h] >= 0 && is_free(next[h])) {
      int n = next[h];
      unlink(n);
      give_back(n);
    }
  }
  void join_all() {
    for (int h = next[START]; h >= 0 && h != END; h = next[h]) join(h);
  }
  // Keeps n bytes in h and gives the rest to a new free block. It returns -1 when there is nothing
  // to cut off or no handle is left, and h then keeps its full size. With n of 0 the whole block
  // is freed and merged with both neighbours, which may give back h itself.
  int split(int h, bool top, uint32_t n) {
    if (!valid(h) || next[h] < 0 || n >= bsize(h)) return -1;
    if (n == 0) {
      attr[h] = MEM_FREE;
      join(h);
      if (prev[h] >= 0 && is_free(prev[h])) join(prev[h]);
      return 0;
    }
    // This may compact and move h, so offsets are read only afterwards. Callers mark h as in use
    // beforehand, or compaction would treat it as a hole.
    int c = find_free_header();
    if (c < 0) return -1;
    attr[c] = MEM_FREE;
    if (!top) {
      off[c] = off[h] + n;
      link_after(h, c);
      join(c);
    } else {
      // The new block takes the low part and h the last n bytes: a block at 0 of 100 bytes with n
      // of 24 leaves free space at 0 and puts h at 76.
      off[c] = off[h];
      off[h] = off[next[h]] - n;
      link_after(prev[h], c);
      if (prev[c] >= 0 && is_free(prev[c])) join(prev[c]);
    }
    return 0;
  }
  bool purgeable(int h, bool idle) const {
    if (type(h) != MEM_INUSE && type(h) != MEM_TYPE3) return false;
    if (!(attr[h] & MEM_PURGEABLE) || is_locked(h)) return false;
    return !idle || !(attr[h] & (MEM_ACCESSED | MEM_USED_LAST));
  }
  // Finds the most free bytes lying between two locked blocks, which is what sliding the movable
  // blocks together could gather. Only a locked block resets the sum.
  uint32_t largest_free() const {
    uint32_t best = 0, sum = 0;
    for (int h = next[START]; h >= 0 && h != END; h = next[h]) {
      if (is_locked(h)) {
        sum = 0;
        continue;
      }
      if (is_free(h)) sum += bsize(h);
      best = std::max(best, sum);
    }
    return best;
  }
  // Only marks the block free and drops its other attributes; neighbours are not joined here, so
  // loops walking the chain can go on from it.
  void free_block(int h) {
    if (!valid(h) || type(h) == 5 || type(h) == 6) return;
    if (next[h] < 0)
      give_back(h);
    else
      attr[h] = MEM_FREE;
  }
  // Sums the free bytes in the stretch around h, bounded on each side by a locked block or an end
  // mark.
  uint32_t run_around(int h) const {
    int lo = h;
    while (lo != START && !is_locked(lo)) lo = prev[lo];
    uint32_t sum = 0;
    for (int x = next[lo]; x >= 0 && x != END && !is_locked(x); x = next[x])
      if (is_free(x)) sum += bsize(x);
    return sum;
  }
  // Frees purgeable blocks, from the top down, until n bytes could be gathered. The result is that
  // largest sum, not necessarily one block; found is set only when a freed block is big enough
  // alone.
  uint32_t purge_for(uint32_t n, int* found) {
    *found = -1;
    auto report = [&](int x) {
      if (valid(x) && is_free(x) && bsize(x) >= n) *found = x;
    };
    for (int x = prev[END]; x >= 0 && x != START; x = prev[x]) {
      uint32_t s = bsize(x);
      // An idle block of nearly the right size goes first, sparing the others: for n of 1000, one
      // of 1000 to 1100 bytes.
      if (purgeable(x, true) && s >= n && s <= n + n / 10) {
        free_block(x);
        report(x);
        return largest_free();
      }
    }
    uint32_t largest = largest_free();
    // The first scan takes idle blocks only, the second also those marked accessed or used last.
    for (int scan = 0; scan < 2 && largest < n; ++scan) {
      for (int x = prev[END]; x >= 0 && x != START && largest < n;) {
        int px = prev[x];
        if (purgeable(x, scan == 0)) {
          free_block(x);
          report(x);
          if (valid(x) && next[x] >= 0) largest = std::max(largest, run_around(x));
        }
        x = px;
      }
    }
    return largest;
  }
  // A false result means nothing was left to purge, which is what ends the retry loops in
  // find_free and alloc_high.
  bool purge_all() {
    bool any = false;
    for (int h = next[START]; h >= 0 && h != END; h = next[h])
      if (purgeable(h, false)) {
        free_block(h);
        any = true;
      }
    compact(INT32_MAX, next[START], nullptr);
    return any;
  }
  // Swaps the free block h with the block above it. With h at 100 of 40 bytes and a neighbour of
  // 60, the neighbour moves to 100 and h to 160, still 40 bytes.
  void slide_down(int h) {
    int nx = next[h];
    if (nx < 0 || nx == END || is_locked(nx)) return;
    uint32_t sn = bsize(nx);
    int p = prev[h], q = next[nx];
    off[nx] = off[h];
    off[h] = off[nx] + sn;
    next[p] = nx, prev[nx] = p, next[nx] = h, prev[h] = nx, next[h] = q, prev[q] = h;
  }
  // Fills a hole that lies below a locked block and so cannot slide past it, by moving in used
  // blocks from higher up. It repeats with what remains of the hole.
  void fill_hole(int h) {
    bool old = compacting;
    compacting = true;
    while (valid(h) && is_free(h) && next[h] != END) {
      uint32_t sh = bsize(h);
      int b = -1;
      uint32_t bs = 0;
      for (int x = prev[END]; x >= 0 && x != h && x != START; x = prev[x]) {
        if (!used(x) || (attr[x] & (MEM_LOCKED | MEM_TOP))) continue;
        uint32_t s = bsize(x);
        // Takes the largest block that fits; since the walk goes downwards, >= picks the lowest of
        // equal sizes.
        if (s > 0 && s <= sh && s >= bs) b = x, bs = s;
      }
      if (b < 0) break;
      // An adjacent block needs the plain swap, because pb below would be h and h would be linked
      // to itself.
      if (next[h] == b) {
        slide_down(h);
        break;
      }
      uint32_t hole = off[h], old_at = off[b];
      int pb = prev[b];
      unlink(b);
      // The block and the hole trade places. A 60-byte block at 900 moved into a 100-byte hole at
      // 200 leaves h at 900 with 60 bytes; the block briefly spans all 100, until split cuts a new
      // 40-byte hole at 260.
      link_after(prev[h], b);
      off[b] = hole;
      unlink(h);
      link_after(pb, h);
      off[h] = old_at;
      join(h);
      if (prev[h] >= 0 && is_free(prev[h])) join(prev[h]);
      if (bs == sh || split(b, false, bs) != 0) break;
      h = next[b];
    }
    compacting = old;
  }
  // Pushes each free block upwards, joining those it meets, until one holds n bytes or the chain
  // ends. An n of INT32_MAX therefore compacts everything, and an unusable from starts at the
  // bottom. Returns the size of the largest free block seen, with its handle in out_best.
  uint32_t compact(int32_t n, int from, int* out_best) {
    bool old = compacting;
    compacting = true;
    uint32_t want = n <= 0 ? 1u : static_cast<uint32_t>(n);
    int h = (from >= 0 && from < count && attr[from] != 0 && next[from] >= 0) ? from : next[START];
    int best = -1;
    uint32_t best_size = 0;
    while (h >= 0 && h != END) {
      if (!is_free(h)) {
        h = next[h];
        continue;
      }
      join(h);
      uint32_t s = bsize(h);
      if (s > best_size) best_size = s, best = h;
      if (s >= want) break;
      int nx = next[h];
      if (nx == END) break;
      if (is_locked(nx)) {
        fill_hole(h);
        h = next[nx];
        continue;
      }
      slide_down(h);
    }
    // Later moves may have joined, filled or resized the block noted as best, so it is checked
    // and, if stale, searched for again.
    if (best >= 0 && (!is_free(best) || bsize(best) != best_size)) {
      best = -1, best_size = 0;
      for (int x = next[START]; x >= 0 && x != END; x = next[x])
        if (is_free(x) && bsize(x) > best_size) best_size = bsize(x), best = x;
    }
    compacting = old;
    if (out_best) *out_best = best;
    return best_size;
  }
  // Finds the highest place from which compacting upwards can gather n bytes with no locked block
  // between. With free blocks of 60 and then 50 bytes below the top, n of 100 starts at the
  // second.
  int top_range_start(uint32_t n) const {
    uint32_t sum = 0;
    int h = prev[END];
    for (; h >= 0 && h != START; h = prev[h]) {
      if (is_locked(h)) {
        sum = 0;
        continue;
      }
      if (is_free(h) && (sum += bsize(h)) >= n) break;
    }
    return h < 0 ? START : h;
  }
  // The first pass stops at the first block marked MEM_TOP; later passes search the whole chain.
  // Each failed pass purges more, until purge_all finds nothing.
  int find_free(uint32_t n) {
    for (int pass = 0;; ++pass) {
      for (int h = next[START]; h >= 0 && h != END; h = next[h]) {
        if (pass == 0 && (attr[h] & MEM_TOP)) break;
        if (is_free(h)) {
          join(h);
          if (bsize(h) >= n) return h;
        }
      }
      if (largest_free() < n) {
        int f;
        purge_for(n, &f);
        if (f > 0 && is_free(f) && bsize(f) >= n) return f;
      }
      int best;
      if (compact(static_cast<int32_t>(n), next[START], &best) >= n && best > 0) return best;
      if (!purge_all()) return -1;
    }
  }
  int alloc(int32_t bytes) {
    if (bytes <= 0 || static_cast<uint32_t>(bytes) > size) return -1;
    // Rounds up to a multiple of 4, so 5 bytes take 8.
    uint32_t n = (static_cast<uint32_t>(bytes) + 3) & ~3u;
    int h = find_free(n);
    if (h < 0) return -1;
    attr[h] = MEM_INUSE;
    split(h, false, n);
    return h;
  }
  int alloc_high(int32_t bytes) {
    if (bytes <= 0 || static_cast<uint32_t>(bytes) > size) return -1;
    uint32_t n = (static_cast<uint32_t>(bytes) + 3) & ~3u;
    int taken = -1;
    for (int pass = 0; taken < 0; ++pass) {
      // The walk below goes downwards and join only absorbs upwards, so free neighbours must be
      // merged first.
      join_all();
      for (int h = prev[END]; h >= 0 && h != START; h = prev[h]) {
        if (is_free(h) && bsize(h) >= n) {
          taken = h;
          break;
        }
        // At first only holes among the top blocks count; lower ones are taken after purging and
        // compacting have been tried.
        if (pass == 0 && !is_free(h) && !(attr[h] & MEM_TOP)) break;
      }
      if (taken >= 0) break;
      int f;
      if (largest_free() < n) purge_for(n, &f);
      int best;
      if (compact(static_cast<int32_t>(n), top_range_start(n), &best) >= n && best > 0 && is_free(best) &&
          bsize(best) >= n) {
        taken = best;
        break;
      }
      if (!purge_all()) return -1;
    }
    attr[taken] = MEM_INUSE | MEM_TOP;
    split(taken, true, n);
    return taken;
  }
  // Takes in all free space directly above, then cuts back to n. The block never moves, and on -1
  // it keeps the space it absorbed.
  int resize(int h, int32_t bytes) {
    if (!valid(h) || !used(h) || next[h] < 0 || bytes <= 0) return -1;
    uint32_t n = (static_cast<uint32_t>(bytes) + 3) & ~3u;
    for (int x = next[h]; x >= 0 && is_free(x); x = next[h]) {
      unlink(x);
      give_back(x);
    }
    if (bsize(h) > n) split(h, false, n);
    return bsize(h) >= n ? 0 : -1;
  }
  int set_attr(int h, uint16_t mask, uint16_t value) {
    if (!valid(h) || !used(h)) return -1;
    // The low three bits hold the block type, which must not change through this call.
    mask &= static_cast<uint16_t>(~7);
    attr[h] = static_cast<uint16_t>((value & mask) | (attr[h] & ~mask));
    return 0;
  }
  std::vector<dv::MemBlockInfo> chain() const {
    std::vector<dv::MemBlockInfo> out;
    for (int h = START; h >= 0; h = next[h])
      out.push_back({static_cast<MemHandle>(h), off[h], bsize(h), attr[h]});
    return out;
  }
};

// Drives the pool and the model with the same random operations and compares them after each one
// carried out.
class MemModel : public PoolInstall {
 protected:
  struct Live {
    // Byte i of the block holds fill + i, cut to eight bits.
    uint8_t fill;
    bool locked;
    void* at;
    int32_t size;  // the bytes written (a block may grow when a split finds no handle)
  };
  void run(uint32_t seed, int handles, int steps) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    MemShutdown();
    hb().set_physical_memory(16 << 20);  // an 8 MB pool fills quickly
    pool_ = MemInit(4098, handles, 100, 0);
    Model m;
    // The model takes the size MemInit reports, since offsets could not match otherwise.
    m.init(handles, static_cast<uint32_t>(pool_));
    std::map<MemHandle, Live> live;
    std::mt19937 rng(seed);
    // Returns -1 when no block is live; callers then skip the step along with its checks.
    auto pick = [&]() -> MemHandle {
      if (live.empty()) return -1;
      auto it = live.begin();
      std::advance(it, rng() % live.size());
      return it->first;
    };
    // May pick the end marks and free blocks too, so calls are also tried on handles they must
    // leave alone.
    auto chain_pick = [&]() -> MemHandle {
      auto c = m.chain();
      return c[rng() % c.size()].handle;
    };
    auto intact = [&](MemHandle h, const Live& l) {
      auto* p = static_cast<uint8_t*>(MemDeref(h));
      int32_t n = l.size;
      if (!p || n <= 0 || MemSize(h) < n) return false;
      // Samples every 97th byte and the last one, so a cut-off tail is noticed.
      for (int32_t i = 0; i < n; i += 97)
        if (p[i] != static_cast<uint8_t>(l.fill + i)) return false;
      return p[n - 1] == static_cast<uint8_t>(l.fill + n - 1);
    };
    for (int step = 0; step < steps; ++step) {
      int op = static_cast<int>(rng() % 100);
      const char* what = "";
      if (op < 40) {
        bool big = rng() % 12 == 0, high = rng() % 4 == 0;
        int32_t bytes = 1 + static_cast<int32_t>(rng() % (big ? 700000 : 6000));
        what = high ? "MemAllocHigh" : "MemAlloc";
        MemHandle h = high ? MemAllocHigh(bytes) : MemAlloc(bytes);
        int mh = high ? m.alloc_high(bytes) : m.alloc(bytes);
        ASSERT_EQ(h, mh) << what << "(" << bytes << ") at step " << step;
        // Blocks a purge took are gone; a new block may have the handle.
        for (auto it = live.begin(); it != live.end();)
          it = m.type(it->first) != MEM_INUSE ? live.erase(it) : std::next(it);
        if (h > 0) {
          // The whole block is filled, including rounding and any surplus an unsuccessful split
          // left.
          Live l{static_cast<uint8_t>(rng()), false, nullptr, MemSize(h)};
          auto* p = static_cast<uint8_t*>(MemDeref(h));
          for (int32_t i = 0; i < MemSize(h); ++i) p[i] = static_cast<uint8_t>(l.fill + i);
          live[h] = l;
        }
      } else if (op < 60) {
        what = "MemFree";
        MemHandle h = pick();
        if (h < 0) continue;
        MemFree(h);
        m.free_block(h);
        live.erase(h);
      } else if (op < 70) {
        what = "lock";
        MemHandle h = pick();
        if (h < 0) continue;
        Live& l = live[h];
        l.locked = !l.locked;
        uint16_t v = l.locked ? MEM_LOCKED : 0;
        ASSERT_EQ(MemSetAttr(h, MEM_LOCKED, v), m.set_attr(h, MEM_LOCKED, v));
        l.at = MemDeref(h);
      } else if (op < 78) {
        what = "mark";  // purgeable, used this or last frame, taken from the top
        MemHandle h = pick();
        if (h < 0) continue;
        // MEM_PURGEABLE is listed twice so that two draws in five choose it, giving purges more to
        // take.
        static const uint16_t kBits[] = {MEM_PURGEABLE, MEM_PURGEABLE, MEM_ACCESSED, MEM_USED_LAST, MEM_TOP};
        uint16_t bit = kBits[rng() % 5];
        uint16_t v = (m.attr[h] & bit) ? 0 : bit;
        ASSERT_EQ(MemSetAttr(h, bit, v), m.set_attr(h, bit, v));
      } else if (op < 84) {
        what = "MemResize";
        MemHandle h = pick();
        if (h < 0) continue;
        // Asks for between 1 byte and the present size, so the request never exceeds what the
        // block holds.
        int32_t bytes = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(MemSize(h)));
        ASSERT_EQ(MemResize(h, bytes), m.resize(h, bytes)) << "step " << step;
        live[h].size = std::min(live[h].size, MemSize(h));
      } else if (op < 88) {
        what = "MemCompact";
        int32_t n = static_cast<int32_t>(rng() % 3000000);
        MemHandle from = rng() % 3 ? 1 : chain_pick();
        // The model always writes its result, -1 at the lowest, so a pool that left -2 in place
        // would be caught.
        MemHandle best = -2;
        int mb = -2;
        ASSERT_EQ(MemCompact(n, from, &best), static_cast<int32_t>(m.compact(n, from, &mb))) << "step " << step;
        ASSERT_EQ(best, mb);
      } else if (op < 92) {
        what = "MemPurgeFor";
        int32_t n = 1 + static_cast<int32_t>(rng() % 400000);
        MemHandle f = -2;
        int mf = -2;
        ASSERT_EQ(MemPurgeFor(n, &f), static_cast<int32_t>(m.purge_for(static_cast<uint32_t>(n), &mf)));
        ASSERT_EQ(f, mf);
      } else if (op < 94) {
        what = "MemPurgeAll";
        ASSERT_EQ(MemPurgeAll(), m.purge_all());
      } else if (op < 97) {
        what = "MemJoinFree";
        MemHandle h = chain_pick();
        MemJoinFree(h);
        m.join(h);
      } else if (op < 98) {
        what = "MemJoinAllFree";
        MemJoinAllFree();
        m.join_all();
      } else {
        what = "MemSplit to nothing";
        MemHandle h = pick();
        if (h < 0) continue;
        ASSERT_EQ(MemSplit(h, 0, 0), m.split(h, false, 0));
        live.erase(h);
      }
      for (auto it = live.begin(); it != live.end();)
        it = m.type(it->first) != MEM_INUSE ? live.erase(it) : std::next(it);

      ASSERT_EQ(dv::mem_check(), "") << what << " at step " << step;
      ASSERT_EQ(dv::mem_handles_in_use(), m.in_use) << what << " at step " << step;
      auto real = dv::mem_chain(), want = m.chain();
      ASSERT_EQ(real.size(), want.size()) << what << " at step " << step;
      for (size_t i = 0; i < real.size(); ++i) {
        ASSERT_TRUE(real[i].handle == want[i].handle && real[i].offset == want[i].offset &&
                    real[i].size == want[i].size && real[i].attr == want[i].attr)
            << what << " at step " << step << ", chain position " << i << ": pool has block " << real[i].handle
            << " at " << real[i].offset << " (" << real[i].size << " bytes, attr " << std::hex << real[i].attr
            << std::dec << "), the model " << want[i].handle << " at " << want[i].offset << " (" << want[i].size
            << " bytes, attr " << std::hex << want[i].attr << ")";
      }
      for (auto& [h, l] : live) {
        if (l.locked) {
          ASSERT_EQ(MemDeref(h), l.at) << "locked block " << h << " moved by " << what;
        }
        // Contents are checked after each compaction, purge, join or split to nothing, and
        // otherwise on every 16th step.
        if (op >= 84 || step % 16 == 0) {
          ASSERT_TRUE(intact(h, l)) << "block " << h << " after " << what << " at step " << step;
        }
      }
    }
  }
};

TEST_F(MemModel, FewHandlesRunOutOften) {
  // With 1500 steps on 160 handles, the paths where find_free_header must compact or split fails
  // get exercised.
  for (uint32_t seed : {1u, 2u, 3u}) run(seed, 160, 1500);
}

TEST_F(MemModel, ManyHandlesManyBlocks) {
  for (uint32_t seed : {11u, 12u}) run(seed, 3072, 2500);
}

}  // namespace

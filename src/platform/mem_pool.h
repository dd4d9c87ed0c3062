// The memory pool's inside, shared by its files: the pool itself, the
// handle chain's small accessors, and the operations one file does for
// another (the free-space index, moving and purging blocks). Every
// operation here runs with the pool's lock held.
#pragma once
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/mem.h"

namespace mempool {

constexpr int START = MEM_START_HANDLE;
constexpr int END = MEM_END_HANDLE;
// The free-space index groups the pool into buckets of 4 KB by address.
constexpr int kBucketShift = 12;

// Candidates for filling the holes of one compaction: movable blocks above
// the walk, by size ascending and, within a size, address descending, so
// that the last live entry not larger than a hole is the block to take.
struct FillCandidate {
  uint32_t size;
  uint32_t off;
  int16_t h;
};

// Per bucket, a count of something, with a two-level bitmap of the buckets
// where it is not zero.
struct BucketSet {
  std::vector<int32_t> cnt;
  std::vector<uint64_t> lo, hi;
  int total = 0;
  void reset(int buckets) {
    cnt.assign(buckets, 0);
    lo.assign((buckets + 63) / 64, 0);
    hi.assign((lo.size() + 63) / 64, 0);
    total = 0;
  }
  void add(int b, int d) {
    int before = cnt[b];
    cnt[b] += d;
    total += d;
    if ((before == 0) == (cnt[b] == 0)) return;
    int w = b >> 6;
    if (cnt[b] != 0) {
      lo[w] |= uint64_t(1) << (b & 63);
      hi[w >> 6] |= uint64_t(1) << (w & 63);
    } else {
      lo[w] &= ~(uint64_t(1) << (b & 63));
      if (lo[w] == 0) hi[w >> 6] &= ~(uint64_t(1) << (w & 63));
    }
  }
  // The first bucket at or after b with a count, or -1.
  int first_from(int b) const {
    if (total == 0 || b >= static_cast<int>(cnt.size())) return -1;
    int w = b >> 6;
    uint64_t bits = lo[w] & (~uint64_t(0) << (b & 63));
    if (bits) return (w << 6) + __builtin_ctzll(bits);
    int w2 = w + 1;
    size_t hw = static_cast<size_t>(w2 >> 6);
    if (hw >= hi.size()) return -1;
    uint64_t hb = hi[hw] & (~uint64_t(0) << (w2 & 63));
    while (!hb) {
      if (++hw >= hi.size()) return -1;
      hb = hi[hw];
    }
    int ww = static_cast<int>(hw << 6) + __builtin_ctzll(hb);
    return (ww << 6) + __builtin_ctzll(lo[ww]);
  }
};

struct Pool {
  void* heap = nullptr;  // the block obtained for the pool
  uint8_t* base = nullptr;
  uint32_t size = 0;  // managed bytes
  int count = 0;      // handles
  int in_use = 0;
  int last_found = 0;
  int log = 0;
  bool compacting = false;
  uint32_t generation = 0;
  uint64_t bytes_moved = 0;
  // The thread that made the pool. Allocations of other threads (the sound
  // engine's) take free space only: they never move or purge blocks, whose
  // pointers the main thread may be using.
  std::thread::id owner;
  // The four handle arrays. Made by MemInit and never reallocated before
  // MemShutdown, so that MemDeref may read them without the lock.
  std::vector<uint8_t*> addr;
  std::vector<int16_t> next, prev;
  std::vector<uint16_t> attr;
  uint8_t* const* addr_p = nullptr;
  const uint16_t* attr_p = nullptr;
  // Handles nobody holds (attribute 0 and not handed out), one bit each.
  std::vector<uint64_t> unused;

  // The free-space index. A run is a maximal sequence of adjacent FREE
  // blocks (freeing does not join them; the next search does); each run is
  // known by its lowest block, its head. Per bucket: the heads starting in
  // it (a list), the largest run among them, the blocks taken from the top,
  // the other used blocks and the runs of more than one block; a tree over
  // the buckets keeps the largest run of each part of the pool. Moving blocks (compaction) leaves the index
  // stale; the next search rebuilds it from the chain.
  bool stale = true;
  int buckets = 0, leaves = 0;
  std::vector<uint32_t> tmax;
  BucketSet top, plain, pend;
  std::vector<int16_t> bhead;
  std::vector<int16_t> rh, lnext, lprev, rcnt;  // per handle
  std::vector<uint32_t> rsize;

  // The fill candidates of the compaction under way.
  bool fill_live = false, fill_broken = false;
  std::vector<FillCandidate> fill;
  std::vector<int32_t> fill_left;
};
extern Pool P;


inline int type_of(int h) { return P.attr[h] & MEM_TYPE_MASK; }
inline bool used_type(int t) { return t == MEM_INUSE || t == MEM_TYPE3 || t == MEM_TYPE4; }
inline bool is_free(int h) { return type_of(h) == MEM_FREE; }
inline bool locked(int h) { return (P.attr[h] & MEM_LOCKED) != 0; }
inline uint32_t bsize(int h) {
  int n = P.next[h];
  return n < 0 ? 0 : static_cast<uint32_t>(P.addr[n] - P.addr[h]);
}
inline uint32_t offset_of(int h) { return static_cast<uint32_t>(P.addr[h] - P.base); }
inline int bucket_of(int h) { return static_cast<int>(offset_of(h) >> kBucketShift); }
inline bool may_move() { return std::this_thread::get_id() == P.owner; }
inline uint32_t round4(int32_t n) { return (static_cast<uint32_t>(n) + 3u) & ~3u; }
inline bool movable(int h) {
  uint16_t a = P.attr[h];
  return used_type(a & MEM_TYPE_MASK) && !(a & (MEM_LOCKED | MEM_TOP));
}

// A plain (non-resource) handle that names a handle slot in use.
bool plain_valid(int h);

struct CompactGuard {
  bool old;
  CompactGuard() : old(P.compacting) { P.compacting = true; }
  ~CompactGuard() { P.compacting = old; }
};

// ---- The free-space index (mem_index.cpp) ----

// The first (or last) bucket holding a run of at least n bytes, or -1.
int first_bucket_fitting(uint32_t n);
int last_bucket_fitting(uint32_t n);
// The head of the run that FREE block h belongs to.
int run_head(int h);
// Counts a used chain block (not START or END) in or out of its bucket.
void count_block(int h, int d);
// Block h of the chain has just become FREE.
void run_add(int h);
// Run head h leaves the index (it is taken, or absorbed by the block below).
void run_remove(int h);
void rebuild_index();

// ---- The chain's operations (mem.cpp) ----

// Links c directly after a (before b).
void link_after(int a, int c);
void link_before(int b, int c);
void unlink(int c);
// Purgeable and movable: a used chain block with 0x80 and without 0x20.
bool purge_candidate(int h, bool need_idle);
// The free run (between locked blocks) that holds block h.
uint32_t run_around(int h);
void join_free(int h);
int split(int h, int top, int32_t n);
int32_t largest_free(int with_purgeable);
void free_block(MemHandle h);

// ---- Moving and purging blocks (mem_compact.cpp) ----

void slide_down(int h);
void slide_up(int h);
void fill_hole(int h);
int32_t compact(int32_t n, int from, MemHandle* out_best);
int top_range_start(int32_t n);
int32_t purge_for(int32_t n, MemHandle* found);
bool purge_all();

}  // namespace mempool

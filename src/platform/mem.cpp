#include "platform/mem.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/host.h"
#include "platform/log.h"
#include "platform/mem_pool.h"
#include "platform/paths.h"
#include "platform/res_internal.h"

namespace mempool {

Pool P;

// A plain (non-resource) handle that names a handle slot in use.
bool plain_valid(int h) {
  if (P.count == 0 || h < 1 || h >= P.count) return false;
  return P.attr[h] != 0;
}
bool is_res_handle(MemHandle h) {
  uint16_t u = static_cast<uint16_t>(h);
  return (u & 0x8000) == 0 && (u & 0x4000) != 0;
}
inline void fresh_index() {
  if (P.stale) rebuild_index();
}

// ---- Handles and links ---------------------------------------------------

inline void mark_unused(int h, bool unused) {
  uint64_t bit = uint64_t(1) << (h & 63);
  if (unused)
    P.unused[h >> 6] |= bit;
  else
    P.unused[h >> 6] &= ~bit;
}
// The first unused handle at or after from (below the count), or -1.
int next_unused(int from, int to) {
  for (int w = from >> 6; (w << 6) < to; ++w) {
    uint64_t bits = P.unused[w];
    if (w == (from >> 6)) bits &= ~uint64_t(0) << (from & 63);
    if (bits) {
      int h = (w << 6) + __builtin_ctzll(bits);
      return h < to ? h : -1;
    }
  }
  return -1;
}

void give_back(int h) {
  P.attr[h] = 0;
  P.addr[h] = nullptr;
  P.next[h] = P.prev[h] = -1;
  --P.in_use;
  mark_unused(h, true);
}

// Links c directly after a.
void link_after(int a, int c) {
  int b = P.next[a];
  P.next[c] = static_cast<int16_t>(b);
  P.prev[c] = static_cast<int16_t>(a);
  P.next[a] = static_cast<int16_t>(c);
  if (b >= 0) P.prev[b] = static_cast<int16_t>(c);
}
void link_before(int b, int c) { link_after(P.prev[b], c); }
void unlink(int c) {
  int a = P.prev[c], b = P.next[c];
  if (a >= 0) P.next[a] = static_cast<int16_t>(b);
  if (b >= 0) P.prev[b] = static_cast<int16_t>(a);
  P.next[c] = P.prev[c] = -1;
}

// Purgeable and movable: a used chain block with 0x80 and without 0x20.
bool purge_candidate(int h, bool need_idle) {
  uint16_t a = P.attr[h];
  int t = a & MEM_TYPE_MASK;
  if (t != MEM_INUSE && t != MEM_TYPE3) return false;
  if (!(a & MEM_PURGEABLE) || (a & MEM_LOCKED)) return false;
  if (need_idle && (a & (MEM_ACCESSED | MEM_USED_LAST))) return false;
  return true;
}

// The free run (between locked blocks) that holds block h.
uint32_t run_around(int h) {
  uint32_t sum = 0;
  int lo = h;
  while (lo != START && !locked(lo)) lo = P.prev[lo];
  for (int x = P.next[lo]; x >= 0 && x != END && !locked(x); x = P.next[x])
    if (is_free(x)) sum += bsize(x);
  return sum;
}

void exit_no_memory(bool had_block, int32_t minimum, int32_t managed) {
  if (had_block) {
    std::printf(
        "Insufficient memory to execute program.\nNeeded at least %ldk bytes free, found %ldk bytes free.\n"
        "Please remove some system resident utilities and try again.\n",
        static_cast<long>(minimum / 1024), static_cast<long>(managed / 1024));
  } else {
    std::printf("Unable to allocate memory in Memmanag. pHeap is NULL\n");
  }
  std::fflush(stdout);
  // A start-up that cannot go on fails like every other failed start-up.
  std::exit(1);
}

void teardown() {
  FreeResourceTable();
  std::free(P.heap);
  P.heap = nullptr;
  P.base = nullptr;
  P.size = 0;
  P.count = 0;
  P.in_use = 0;
  P.last_found = 0;
  P.addr_p = nullptr;
  P.attr_p = nullptr;
  P.addr.clear();
  P.next.clear();
  P.prev.clear();
  P.attr.clear();
  P.unused.clear();
  P.stale = true;
  P.fill_live = false;
  ++P.generation;
}


// ---- The operations, with the lock held ------------------------------------

int find_free_header() {
  if (!P.base) return -1;
  for (int round = 0; round < 2; ++round) {
    // Circularly, starting after the handle found last.
    int from = (P.last_found + 1) % P.count;
    int h = next_unused(from, P.count);
    if (h < 0) h = next_unused(0, from);
    if (h >= 0) {
      mark_unused(h, false);
      P.last_found = h;
      ++P.in_use;
      return h;
    }
    // Out of handles: a full compaction joins the free blocks and so gives
    // their handles back (not while a compaction is already running).
    if (round > 0 || P.compacting || !may_move()) break;
    compact(INT32_MAX, P.next[START], nullptr);
  }
  return -1;
}

void join_free(int h) {
  if (!plain_valid(h) || !is_free(h)) return;
  int absorbed = 0;
  for (int n = P.next[h]; n >= 0 && is_free(n); n = P.next[h]) {
    unlink(n);
    give_back(n);
    ++absorbed;
  }
  if (absorbed == 0 || P.stale) return;
  int head = run_head(h);
  P.rcnt[head] = static_cast<int16_t>(P.rcnt[head] - absorbed);
  if (P.rcnt[head] == 1) P.pend.add(bucket_of(head), -1);
}

// Joins every run of more than one block whose head lies below limit.
void join_runs_below(const uint8_t* limit) {
  int last = static_cast<int>(static_cast<uint32_t>(limit - P.base) >> kBucketShift);
  for (int b = P.pend.first_from(0); b >= 0 && b <= last; b = P.pend.first_from(b + 1)) {
    for (int x = P.bhead[b]; x >= 0;) {
      int nx = P.lnext[x];
      if (P.rcnt[x] > 1 && P.addr[x] < limit) join_free(x);
      x = nx;
    }
  }
}

void join_all_free() {
  if (!P.base) return;
  if (!P.stale) {
    join_runs_below(P.base + P.size + 1);
    return;
  }
  for (int h = P.next[START]; h >= 0 && h != END; h = P.next[h]) join_free(h);
}

int split(int h, int top, int32_t n) {
  if (!plain_valid(h) || P.next[h] < 0 || n < 0) return -1;
  if (static_cast<uint32_t>(n) >= bsize(h)) return -1;
  const bool was_free = is_free(h);
  if (was_free) P.stale = true;  // not a split the index follows
  if (n == 0) {
    if (!was_free) {
      count_block(h, -1);
      P.attr[h] = MEM_FREE;
      run_add(h);
    }
    join_free(h);
    int p = P.prev[h];
    if (p >= 0 && is_free(p)) join_free(p);
    return 0;
  }
  int c = find_free_header();  // may compact: addresses are read after it
  if (c < 0) return -1;
  if (static_cast<uint32_t>(n) >= bsize(h)) {  // cannot happen, but keep the handle honest
    mark_unused(c, true);
    --P.in_use;
    return -1;
  }
  P.attr[c] = MEM_FREE;
  if (!top) {
    P.addr[c] = P.addr[h] + n;
    link_after(h, c);
    run_add(c);
    join_free(c);
  } else {
    count_block(h, -1);
    P.addr[c] = P.addr[h];
    P.addr[h] = P.addr[P.next[h]] - n;
    link_before(h, c);
    count_block(h, 1);
    run_add(c);
    int p = P.prev[c];
    if (p >= 0 && is_free(p)) join_free(p);
  }
  return 0;
}

int32_t largest_free(int with_purgeable) {
  if (!P.base) return 0;
  uint32_t best = 0, sum = 0;
  for (int h = P.next[START]; h >= 0 && h != END; h = P.next[h]) {
    if (locked(h)) {
      sum = 0;
      continue;
    }
    if (is_free(h))
      sum += bsize(h);
    else if (with_purgeable && purge_candidate(h, false))
      sum += bsize(h);
    best = std::max(best, sum);
  }
  return static_cast<int32_t>(best);
}

// The first run of at least want bytes in address order below the first
// block taken from the top, found through the index; -1 when the walk of the
// first pass would not find one there. Runs below it are joined as the walk
// would join them.
int find_free_indexed(uint32_t want) {
  fresh_index();
  int b = first_bucket_fitting(want);
  if (b < 0) return -1;
  int r = -1;
  for (int x = P.bhead[b]; x >= 0; x = P.lnext[x])
    if (P.rsize[x] >= want && (r < 0 || P.addr[x] < P.addr[r])) r = x;
  if (r < 0) return -1;
  int t = P.top.first_from(0);
  if (t >= 0 && t < b) return -1;
  for (int x = P.prev[r]; x >= 0 && x != START && bucket_of(x) == b; x = P.prev[x])
    if (P.attr[x] & MEM_TOP) return -1;
  join_runs_below(P.addr[r]);
  join_free(r);
  return r;
}

int find_free(int32_t n) {
  if (!P.base || n <= 0) return -1;
  const uint32_t want = static_cast<uint32_t>(n);
  int fast = find_free_indexed(want);
  if (fast >= 0) return fast;
  for (int pass = 0;; ++pass) {
    for (int h = P.next[START]; h >= 0 && h != END; h = P.next[h]) {
      if (pass == 0 && (P.attr[h] & MEM_TOP)) break;
      if (is_free(h)) {
        join_free(h);
        if (bsize(h) >= want) return h;
      }
    }
    if (!may_move()) {
      if (pass == 0) continue;  // the whole chain once more, past the top blocks
      return -1;
    }
    if (static_cast<uint32_t>(largest_free(0)) < want) {
      MemHandle f = -1;
      purge_for(n, &f);
      if (f > 0 && is_free(f) && bsize(f) >= want) return f;
    }
    MemHandle best = -1;
    if (static_cast<uint32_t>(compact(n, P.next[START], &best)) >= want && best > 0) return best;
    if (!purge_all()) break;
  }
  DebugTrace("MEMMANAG ERROR - insufficient memory, requested:%ld  available:%ld\n", static_cast<long>(n),
             static_cast<long>(largest_free(0)));
  MemDump();
  return -1;
}

// Takes FREE block h (a run of its own) out of the index as a used block of
// attribute a.
void take_block(int h, uint16_t a) {
  // Only a run of one block is taken; anything else (a block a purge freed
  // next to free space) the next search's rebuild sorts out.
  if (!P.stale && (P.rh[h] != h || P.rcnt[h] != 1)) P.stale = true;
  run_remove(h);
  P.attr[h] = a;
  count_block(h, 1);
}

MemHandle alloc(int32_t size) {
  if (!P.base || size <= 0) return -1;
  if (static_cast<uint32_t>(size) > P.size) {
    // More than the whole pool can never be had: no purge for it.
    DebugTrace("MEMMANAG ERROR - insufficient memory, requested:%ld  available:%ld\n", static_cast<long>(size),
               static_cast<long>(largest_free(0)));
    MemDump();
    return -1;
  }
  int32_t n = static_cast<int32_t>(round4(size));
  int h = find_free(n);
  if (h < 0) return -1;
  take_block(h, MEM_INUSE);
  split(h, 0, n);
  return static_cast<MemHandle>(h);
}

// The highest FREE block of at least want bytes with no used block above it
// but blocks taken from the top, found through the index after all runs are
// joined; -1 when the first pass of the walk from the top would find none.
int find_high_indexed(uint32_t want) {
  fresh_index();
  join_all_free();
  int b = last_bucket_fitting(want);
  if (b < 0) return -1;
  int r = -1;
  for (int x = P.bhead[b]; x >= 0; x = P.lnext[x])
    if (P.rsize[x] >= want && (r < 0 || P.addr[x] > P.addr[r])) r = x;
  if (r < 0 || P.plain.first_from(b + 1) >= 0) return -1;
  for (int x = P.next[r]; x >= 0 && x != END && bucket_of(x) == b; x = P.next[x])
    if (!is_free(x) && !(P.attr[x] & MEM_TOP)) return -1;
  return r;
}

MemHandle alloc_high(int32_t size) {
  if (!P.base || size <= 0 || static_cast<uint32_t>(size) > P.size) return -1;
  int32_t n = static_cast<int32_t>(round4(size));
  const uint32_t want = static_cast<uint32_t>(n);
  int taken = find_high_indexed(want);
  for (int pass = 0; taken < 0; ++pass) {
    join_all_free();
    for (int h = P.prev[END]; h >= 0 && h != START; h = P.prev[h]) {
      if (is_free(h) && bsize(h) >= want) {
        taken = h;
        break;
      }
      // The first pass stays among the blocks taken from the top and the
      // free blocks between and just below them.
      if (pass == 0 && !is_free(h) && !(P.attr[h] & MEM_TOP)) break;
    }
    if (taken >= 0) break;
    if (!may_move()) {
      if (pass == 0) continue;  // down to START once more
      return -1;
    }
    if (static_cast<uint32_t>(largest_free(0)) < want) purge_for(n, nullptr);
    MemHandle best = -1;
    if (static_cast<uint32_t>(compact(n, top_range_start(n), &best)) >= want && best > 0 && is_free(best) &&
        bsize(best) >= want) {
      taken = best;
      break;
    }
    if (!purge_all()) return -1;
  }
  take_block(taken, MEM_INUSE | MEM_TOP);
  split(taken, 1, n);
  return static_cast<MemHandle>(taken);
}

// The loaded block of a handle (resource handles are loaded first); -1 when
// there is none.
int resolve_block(MemHandle h) {
  if (is_res_handle(h)) {
    MemHandle m = LoadResourceOnDemand(h);
    return (m > 0 && plain_valid(m)) ? m : -1;
  }
  return plain_valid(h) ? h : -1;
}

void free_block(MemHandle h) {
  if (!P.base) return;
  if (is_res_handle(h)) {
    int slot;
    if (!dv::res::resolve(h, &slot)) return;
    int16_t m = dv::res::slot_mem(slot);
    if (m > 0) dv::res::unload(slot, m);
    return;
  }
  if (!plain_valid(h)) return;
  int t = type_of(h);
  // The sentinels are never freed.
  if (t == MEM_START || t == MEM_END) return;
  if (P.attr[h] & MEM_RESOURCE) {
    int slot = dv::res::owner_of(h);
    if (slot >= 0) {
      dv::res::unload(slot, h);
      return;
    }
    P.attr[h] &= static_cast<uint16_t>(~MEM_RESOURCE);
  }
  if (P.next[h] < 0) {
    give_back(h);
    return;
  }
  if (t == MEM_FREE) return;
  count_block(h, -1);
  P.attr[h] = MEM_FREE;
  run_add(h);
}

}  // namespace mempool

using namespace mempool;

namespace dv {
std::recursive_mutex& pool_mutex() {
  static std::recursive_mutex m;
  return m;
}
uint8_t* mem_base() { return P.base; }
uint32_t mem_pool_bytes() { return P.size; }
int mem_handle_count() { return P.count; }
int mem_handles_in_use() { return P.in_use; }
bool mem_ready() { return P.base != nullptr; }
uint32_t mem_generation() { return P.generation; }
uint64_t mem_bytes_moved() {
  PoolLock lock(pool_mutex());
  return P.bytes_moved;
}
}  // namespace dv

int32_t MemPoolSize() {
  uint64_t phys = host::backend().physical_memory() & ~uint64_t(15);
  if (phys > 0x2200000) return 0x1800000;
  if (phys > 0x1D00000) return 0x1000000;
  return 0x800000;
}

int32_t MemInit(int32_t minimum, int32_t handle_count, int32_t res_capacity, int32_t log_flags) {
  dv::PoolLock lock(dv::pool_mutex());
  if (P.base || !P.attr.empty()) teardown();
  P.log = log_flags;
  P.count = std::clamp<int32_t>(handle_count, 3, 0x3FFF);
  P.addr.assign(P.count, nullptr);
  P.next.assign(P.count, -1);
  P.prev.assign(P.count, -1);
  P.attr.assign(P.count, 0);
  InitResourceTable(res_capacity);

  int32_t size = MemPoolSize() - 4000;
  void* heap = nullptr;
  while (minimum < size) {
    heap = std::malloc(static_cast<size_t>(size));
    size -= 0x10000;
    if (heap) break;
  }
  if (!heap || size < minimum) {
    FreeResourceTable();
    std::free(heap);
    P.addr.clear();
    P.next.clear();
    P.prev.clear();
    P.attr.clear();
    P.count = 0;
    exit_no_memory(heap != nullptr, minimum, size);
  }
  P.heap = heap;
  P.base = static_cast<uint8_t*>(heap);
  P.size = static_cast<uint32_t>(size);
  P.addr[START] = P.base;
  P.next[START] = 1;
  P.prev[START] = -1;
  P.attr[START] = MEM_START | MEM_LOCKED;
  P.addr[1] = P.base;
  P.next[1] = END;
  P.prev[1] = START;
  P.attr[1] = MEM_FREE;
  P.addr[END] = P.base + P.size;
  P.next[END] = -1;
  P.prev[END] = 1;
  P.attr[END] = MEM_END | MEM_LOCKED;
  P.in_use = 3;
  P.last_found = END;
  P.unused.assign((P.count + 63) / 64, 0);
  for (int h = 3; h < P.count; ++h) mark_unused(h, true);
  P.buckets = static_cast<int>(P.size >> kBucketShift) + 1;
  for (P.leaves = 1; P.leaves < P.buckets;) P.leaves *= 2;
  P.tmax.assign(2 * P.leaves, 0);
  P.top.reset(P.buckets);
  P.plain.reset(P.buckets);
  P.pend.reset(P.buckets);
  P.bhead.assign(P.leaves, -1);
  P.rh.assign(P.count, -1);
  P.lnext.assign(P.count, -1);
  P.lprev.assign(P.count, -1);
  P.rcnt.assign(P.count, 0);
  P.rsize.assign(P.count, 0);
  P.stale = true;
  P.fill_live = false;
  P.bytes_moved = 0;
  P.addr_p = P.addr.data();
  P.attr_p = P.attr.data();
  P.owner = std::this_thread::get_id();
  ++P.generation;
  if (P.log & 1) DebugTrace("memory available: %ld\n", static_cast<long>(size));
  return size;
}

void MemShutdown() {
  dv::PoolLock lock(dv::pool_mutex());
  if (P.log & 1) DebugTrace("MemManager removed");
  teardown();
}

MemHandle FindFreeHeader() {
  dv::PoolLock lock(dv::pool_mutex());
  return static_cast<MemHandle>(find_free_header());
}

MemHandle NewExternalBlock(void* address) {
  dv::PoolLock lock(dv::pool_mutex());
  int h = find_free_header();
  if (h < 0) return -1;
  P.attr[h] = MEM_TYPE4;
  P.addr[h] = static_cast<uint8_t*>(address);
  P.next[h] = P.prev[h] = -1;
  if (P.log & 1) DebugTrace("NewExternalBlock: assigned block %d\n", h);
  return static_cast<MemHandle>(h);
}

void MemJoinFree(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  join_free(h);
}

void MemJoinAllFree() {
  dv::PoolLock lock(dv::pool_mutex());
  join_all_free();
}

int MemSplit(MemHandle h, int top, int32_t n) {
  dv::PoolLock lock(dv::pool_mutex());
  return split(h, top, n);
}

int32_t MemLargestFree(int with_purgeable) {
  dv::PoolLock lock(dv::pool_mutex());
  return largest_free(with_purgeable);
}

void MemSlideDown(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  slide_down(h);
}

void MemSlideUp(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  slide_up(h);
}

void MemFillHole(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  const bool own_fill = !P.fill_live;
  fill_hole(h);
  if (own_fill) P.fill_live = false;
}

int32_t MemCompact(int32_t n, MemHandle from, MemHandle* out_best) {
  dv::PoolLock lock(dv::pool_mutex());
  return compact(n, from, out_best);
}

MemHandle MemTopRangeStart(int32_t n) {
  dv::PoolLock lock(dv::pool_mutex());
  return static_cast<MemHandle>(top_range_start(n));
}

int32_t MemPurgeFor(int32_t n, MemHandle* found) {
  dv::PoolLock lock(dv::pool_mutex());
  return purge_for(n, found);
}

bool MemPurgeAll() {
  dv::PoolLock lock(dv::pool_mutex());
  return purge_all();
}

MemHandle MemFindFree(int32_t n) {
  dv::PoolLock lock(dv::pool_mutex());
  return static_cast<MemHandle>(find_free(n));
}

MemHandle MemAlloc(int32_t size) {
  dv::PoolLock lock(dv::pool_mutex());
  return alloc(size);
}

MemHandle MemAllocHigh(int32_t size) {
  dv::PoolLock lock(dv::pool_mutex());
  return alloc_high(size);
}

void* MemAllocLocked(int32_t size) {
  dv::PoolLock lock(dv::pool_mutex());
  MemHandle h = alloc_high(size);
  if (h < 0) return nullptr;
  MemSetAttr(h, MEM_CLASS_MASK | MEM_LOCKED, MEM_CLASS1 | MEM_LOCKED);
  return MemDeref(h);
}

void* MemAllocNamed(const char*, int32_t, int32_t size) { return MemAllocLocked(size); }

int MemResize(MemHandle h, int32_t size) {
  dv::PoolLock lock(dv::pool_mutex());
  int b = resolve_block(h);
  if (b < 0 || !used_type(type_of(b)) || P.next[b] < 0 || size <= 0) return -1;
  uint32_t n = round4(size);
  int x = P.next[b];
  if (x >= 0 && is_free(x)) run_remove(x);  // the run above is absorbed whole
  for (; x >= 0 && is_free(x); x = P.next[b]) {
    unlink(x);
    give_back(x);
  }
  if (bsize(b) > n) split(b, 0, static_cast<int32_t>(n));
  return bsize(b) >= n ? 0 : -1;
}

// A plain handle is looked up without the lock: the handle arrays stay where
// MemInit put them, and a block another thread uses is locked for it, so
// nothing changes its entries while that thread reads them.
void* MemDeref(MemHandle h) {
  if (h <= 0) return nullptr;
  if (h < P.count) {
    int t = P.attr_p[h] & MEM_TYPE_MASK;
    return (t == MEM_INUSE || t == MEM_TYPE3 || t == MEM_TYPE4) ? P.addr_p[h] : nullptr;
  }
  if (!is_res_handle(h)) return nullptr;
  dv::PoolLock lock(dv::pool_mutex());
  if (!P.base) return nullptr;
  MemHandle m = LoadResourceOnDemand(h);
  if (m <= 0 || !plain_valid(m)) return nullptr;
  P.attr[m] |= MEM_ACCESSED;
  return P.addr[m];
}

int MemIsBad(MemHandle h) { return MemDeref(h) == nullptr ? 1 : 0; }

int32_t MemSize(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  int b = resolve_block(h);
  return b < 0 ? 0 : static_cast<int32_t>(bsize(b));
}

int32_t MemGetAttr(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  int slot;
  if (is_res_handle(h)) {
    if (!dv::res::resolve(h, &slot)) return -1;
    int16_t m = dv::res::slot_mem(slot);
    if (m > 0 && plain_valid(m)) return P.attr[m];
    uint8_t f = dv::res::slot_flags(slot);
    int32_t a = MEM_RESOURCE;
    if (f & RES_FLAG_LOCKED) a |= MEM_LOCKED;
    if (f & RES_FLAG_CLASS2) a |= MEM_CLASS2;
    if (f & RES_FLAG_RELEASED) a |= MEM_PURGEABLE;
    if (f & RES_FLAG_PINNED) a |= MEM_PINNED;
    return a;
  }
  if (!plain_valid(h)) return -1;
  return P.attr[h];
}

int MemSetAttr(MemHandle h, uint16_t mask, uint16_t value) {
  dv::PoolLock lock(dv::pool_mutex());
  int b = -1;
  if (is_res_handle(h)) {
    int slot;
    if (!dv::res::resolve(h, &slot)) return -1;
    // Remembered in the slot, so that a reload restores what users set.
    uint8_t f = dv::res::slot_flags(slot);
    auto remember = [&](uint16_t bit, uint8_t flag) {
      if (!(mask & bit)) return;
      if (value & bit)
        f |= flag;
      else
        f &= static_cast<uint8_t>(~flag);
    };
    remember(MEM_CLASS2, RES_FLAG_CLASS2);
    remember(MEM_PURGEABLE, RES_FLAG_RELEASED);
    remember(MEM_PINNED, RES_FLAG_PINNED);
    remember(MEM_LOCKED, RES_FLAG_LOCKED);
    dv::res::set_slot_flags(slot, f);
    int16_t m = dv::res::slot_mem(slot);
    if (m <= 0 || !plain_valid(m)) return 0;
    b = m;
  } else {
    if (!plain_valid(h)) return -1;
    b = h;
  }
  if (!used_type(type_of(b))) return -1;
  // The block type is not an attribute a caller may set.
  mask &= static_cast<uint16_t>(~MEM_TYPE_MASK);
  uint16_t a = static_cast<uint16_t>((value & mask) | (P.attr[b] & ~mask));
  if ((a ^ P.attr[b]) & MEM_TOP) {  // the index counts top blocks apart
    count_block(b, -1);
    P.attr[b] = a;
    count_block(b, 1);
  } else if (a != P.attr[b]) {
    P.attr[b] = a;
  }
  return 0;
}

uint16_t MemChecksum(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  int b = resolve_block(h);
  if (b < 0) return 0;
  uint32_t n = bsize(b);
  const uint8_t* p = P.addr[b];
  uint32_t sum = 0;
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4)
    sum += uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24;
  uint32_t r = (sum + (sum >> 16)) & 0xFFFF;
  for (; i < n; ++i) r += p[i];
  return static_cast<uint16_t>(r);
}

void MemFree(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  free_block(h);
}

void MemRelease(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (is_res_handle(h)) {
    int slot;
    if (!dv::res::resolve(h, &slot)) return;
    dv::res::release(slot, dv::res::slot_mem(slot));
    return;
  }
  free_block(h);
}

int MemRelock(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (is_res_handle(h)) {
    int slot;
    if (!dv::res::resolve(h, &slot)) return -1;
    int16_t m = dv::res::slot_mem(slot);
    int r = dv::res::relock(slot, m);
    return m > 0 ? r : 0;
  }
  return h <= 0 ? -1 : 0;
}

void MemFreeClass(uint16_t class_bits) {
  dv::PoolLock lock(dv::pool_mutex());
  for (int h = 1; h < P.count; ++h)
    if (used_type(type_of(h)) && (P.attr[h] & MEM_CLASS_MASK) == class_bits) free_block(static_cast<MemHandle>(h));
}

void MemReleaseClass(uint16_t class_bits) {
  dv::PoolLock lock(dv::pool_mutex());
  for (int h = 1; h < P.count; ++h)
    if (used_type(type_of(h)) && (P.attr[h] & MEM_CLASS_MASK) == class_bits) MemRelease(static_cast<MemHandle>(h));
}

void MemAgeFrame() {
  dv::PoolLock lock(dv::pool_mutex());
  for (int h = 1; h < P.count; ++h) {
    uint16_t& a = P.attr[h];
    if (!used_type(a & MEM_TYPE_MASK) || !(a & MEM_RESOURCE)) continue;
    // Written only when it changes: another thread may be reading the
    // entry of a block locked for it.
    uint16_t aged = (a & MEM_ACCESSED) ? static_cast<uint16_t>((a & ~MEM_ACCESSED) | MEM_USED_LAST)
                                       : static_cast<uint16_t>(a & ~(MEM_ACCESSED | MEM_USED_LAST));
    if (aged != a) a = aged;
  }
}

int MemIsIdle(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  int b = h;
  if (is_res_handle(h)) {
    int slot;
    if (!dv::res::resolve(h, &slot)) return 0;
    b = dv::res::slot_mem(slot);
  }
  if (!plain_valid(b)) return 0;
  return (P.attr[b] & (MEM_ACCESSED | MEM_USED_LAST)) ? 0 : 1;
}

int MemIsPurgeable(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  int b = h;
  if (is_res_handle(h)) {
    int slot;
    if (!dv::res::resolve(h, &slot)) return 0;
    b = dv::res::slot_mem(slot);
    if (b <= 0) return (dv::res::slot_flags(slot) & RES_FLAG_RELEASED) ? 1 : 0;
  }
  if (!plain_valid(b)) return 0;
  return (P.attr[b] & MEM_PURGEABLE) ? 1 : 0;
}

int MemIsPinned(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  int b = h;
  if (is_res_handle(h)) {
    int slot;
    if (!dv::res::resolve(h, &slot)) return 1;
    b = dv::res::slot_mem(slot);
    if (b <= 0) return (dv::res::slot_flags(slot) & RES_FLAG_PINNED) ? 1 : 0;
  }
  if (!plain_valid(b)) return 1;
  return (P.attr[b] & MEM_PINNED) ? 1 : 0;
}

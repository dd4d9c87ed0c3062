#include "platform/mem.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/host.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/res_internal.h"

namespace {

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
  // The thread that made the pool. Allocations of other threads (the sound
  // engine's) take free space only: they never move or purge blocks, whose
  // pointers the main thread may be using.
  std::thread::id owner;
  std::vector<uint8_t*> addr;
  std::vector<int16_t> next, prev;
  std::vector<uint16_t> attr;
};
Pool P;

constexpr int START = MEM_START_HANDLE;
constexpr int END = MEM_END_HANDLE;

inline int type_of(int h) { return P.attr[h] & MEM_TYPE_MASK; }
inline bool used_type(int t) { return t == MEM_INUSE || t == MEM_TYPE3 || t == MEM_TYPE4; }
inline bool is_free(int h) { return type_of(h) == MEM_FREE; }
inline bool locked(int h) { return (P.attr[h] & MEM_LOCKED) != 0; }
inline uint32_t bsize(int h) {
  int n = P.next[h];
  return n < 0 ? 0 : static_cast<uint32_t>(P.addr[n] - P.addr[h]);
}
inline bool may_move() { return std::this_thread::get_id() == P.owner; }
inline uint32_t round4(int32_t n) { return (static_cast<uint32_t>(n) + 3u) & ~3u; }

// A plain (non-resource) handle that names a handle slot in use.
bool plain_valid(int h) {
  if (P.count == 0 || h < 1 || h >= P.count) return false;
  return P.attr[h] != 0;
}
bool is_res_handle(MemHandle h) {
  uint16_t u = static_cast<uint16_t>(h);
  return (u & 0x8000) == 0 && (u & 0x4000) != 0;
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

void give_back(int h) {
  P.attr[h] = 0;
  P.addr[h] = nullptr;
  P.next[h] = P.prev[h] = -1;
  --P.in_use;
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
  P.addr.clear();
  P.next.clear();
  P.prev.clear();
  P.attr.clear();
  ++P.generation;
}

struct CompactGuard {
  bool old;
  CompactGuard() : old(P.compacting) { P.compacting = true; }
  ~CompactGuard() { P.compacting = old; }
};

}  // namespace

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

std::vector<MemBlockInfo> mem_chain() {
  PoolLock lock(pool_mutex());
  std::vector<MemBlockInfo> out;
  if (!P.base) return out;
  for (int h = START; h >= 0 && out.size() <= static_cast<size_t>(P.count); h = P.next[h])
    out.push_back({static_cast<MemHandle>(h), static_cast<uint32_t>(P.addr[h] - P.base), bsize(h), P.attr[h]});
  return out;
}

std::string mem_check() {
  PoolLock lock(pool_mutex());
  if (!P.base) return "no pool";
  char buf[160];
  if (type_of(START) != MEM_START || type_of(END) != MEM_END) return "sentinels damaged";
  if (P.addr[START] != P.base || P.addr[END] != P.base + P.size) return "sentinel addresses moved";
  uint64_t total = 0;
  int seen = 0, prev = -1;
  std::vector<char> in_chain(P.count, 0);
  for (int h = START; h != -1; h = P.next[h]) {
    if (h < 0 || h >= P.count || in_chain[h]) return "chain loops or leaves the table";
    in_chain[h] = 1;
    ++seen;
    if (P.prev[h] != prev) {
      std::snprintf(buf, sizeof buf, "prev of %d is %d, expected %d", h, P.prev[h], prev);
      return buf;
    }
    int t = type_of(h);
    if (t == MEM_UNUSED || t == MEM_TYPE4 || t == MEM_ERROR) {
      std::snprintf(buf, sizeof buf, "block %d of type %d in the chain", h, t);
      return buf;
    }
    if ((t == MEM_START) != (h == START) || (t == MEM_END) != (h == END)) return "sentinel in the wrong place";
    int n = P.next[h];
    if (n >= 0) {
      if (P.addr[n] < P.addr[h]) {
        std::snprintf(buf, sizeof buf, "block %d lies below block %d", n, h);
        return buf;
      }
      uint32_t s = bsize(h);
      if (s % 4 != 0) return "size not a multiple of 4";
      if (h != START && s == 0) {
        std::snprintf(buf, sizeof buf, "empty block %d", h);
        return buf;
      }
      total += s;
    } else if (h != END) {
      return "chain ends before END";
    }
    prev = h;
  }
  if (total != P.size) return "block sizes do not add up to the pool";
  int used = 0;
  for (int h = 0; h < P.count; ++h) {
    if (P.attr[h] == 0) continue;
    ++used;
    if (!in_chain[h] && type_of(h) != MEM_TYPE4) {
      std::snprintf(buf, sizeof buf, "handle %d (attr %x) in use outside the chain", h, P.attr[h]);
      return buf;
    }
  }
  if (used != P.in_use) {
    std::snprintf(buf, sizeof buf, "handles in use %d, counted %d", P.in_use, used);
    return buf;
  }
  (void)seen;
  return "";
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
  if (!P.base) return -1;
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= P.count; ++i) {
      int h = (P.last_found + i) % P.count;
      if (P.attr[h] == 0) {
        P.last_found = h;
        ++P.in_use;
        return static_cast<MemHandle>(h);
      }
    }
    // Out of handles: a full compaction joins the free blocks and so gives
    // their handles back (not while a compaction is already running).
    if (round > 0 || P.compacting || !may_move()) break;
    MemCompact(INT32_MAX, P.next[START], nullptr);
  }
  return -1;
}

MemHandle NewExternalBlock(void* address) {
  dv::PoolLock lock(dv::pool_mutex());
  MemHandle h = FindFreeHeader();
  if (h < 0) return -1;
  P.attr[h] = MEM_TYPE4;
  P.addr[h] = static_cast<uint8_t*>(address);
  P.next[h] = P.prev[h] = -1;
  if (P.log & 1) DebugTrace("NewExternalBlock: assigned block %d\n", h);
  return h;
}

void MemJoinFree(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!plain_valid(h) || !is_free(h)) return;
  for (int n = P.next[h]; n >= 0 && is_free(n); n = P.next[h]) {
    unlink(n);
    give_back(n);
  }
}

void MemJoinAllFree() {
  dv::PoolLock lock(dv::pool_mutex());
  if (!P.base) return;
  for (int h = P.next[START]; h >= 0 && h != END; h = P.next[h]) MemJoinFree(static_cast<MemHandle>(h));
}

int MemSplit(MemHandle h, int top, int32_t n) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!plain_valid(h) || P.next[h] < 0 || n < 0) return -1;
  if (static_cast<uint32_t>(n) >= bsize(h)) return -1;
  if (n == 0) {
    P.attr[h] = MEM_FREE;
    MemJoinFree(h);
    int p = P.prev[h];
    if (p >= 0 && is_free(p)) MemJoinFree(static_cast<MemHandle>(p));
    return 0;
  }
  MemHandle c = FindFreeHeader();  // may compact: addresses are read after it
  if (c < 0) return -1;
  if (static_cast<uint32_t>(n) >= bsize(h)) {  // cannot happen, but keep the handle honest
    P.attr[c] = 0;
    --P.in_use;
    return -1;
  }
  P.attr[c] = MEM_FREE;
  if (!top) {
    P.addr[c] = P.addr[h] + n;
    link_after(h, c);
    MemJoinFree(c);
  } else {
    P.addr[c] = P.addr[h];
    P.addr[h] = P.addr[P.next[h]] - n;
    link_before(h, c);
    int p = P.prev[c];
    if (p >= 0 && is_free(p)) MemJoinFree(static_cast<MemHandle>(p));
  }
  return 0;
}

int32_t MemLargestFree(int with_purgeable) {
  dv::PoolLock lock(dv::pool_mutex());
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

void MemSlideDown(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!plain_valid(h) || !is_free(h)) return;
  int nx = P.next[h];
  if (nx < 0 || nx == END || locked(nx)) return;
  int p = P.prev[h], q = P.next[nx];
  uint32_t sn = bsize(nx);
  std::memmove(P.addr[h], P.addr[nx], sn);
  P.addr[nx] = P.addr[h];
  P.addr[h] = P.addr[nx] + sn;
  P.next[p] = static_cast<int16_t>(nx);
  P.prev[nx] = static_cast<int16_t>(p);
  P.next[nx] = h;
  P.prev[h] = static_cast<int16_t>(nx);
  P.next[h] = static_cast<int16_t>(q);
  P.prev[q] = h;
}

void MemSlideUp(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!plain_valid(h) || !is_free(h)) return;
  int pb = P.prev[h];
  if (pb < 0 || pb == START || locked(pb)) return;
  int p = P.prev[pb], q = P.next[h];
  uint32_t sh = bsize(h), sp = bsize(pb);
  std::memmove(P.addr[pb] + sh, P.addr[pb], sp);
  P.addr[h] = P.addr[pb];
  P.addr[pb] = P.addr[h] + sh;
  P.next[p] = h;
  P.prev[h] = static_cast<int16_t>(p);
  P.next[h] = static_cast<int16_t>(pb);
  P.prev[pb] = h;
  P.next[pb] = static_cast<int16_t>(q);
  P.prev[q] = static_cast<int16_t>(pb);
}

void MemFillHole(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  CompactGuard guard;
  while (plain_valid(h) && is_free(h) && P.next[h] != END) {
    uint32_t sh = bsize(h);
    // The largest movable block above the hole that fits (the lowest of
    // equal sizes).
    int b = -1;
    uint32_t bs = 0;
    for (int x = P.prev[END]; x >= 0 && x != h && x != START; x = P.prev[x]) {
      uint16_t a = P.attr[x];
      if (!used_type(a & MEM_TYPE_MASK) || (a & (MEM_LOCKED | MEM_TOP))) continue;
      uint32_t s = bsize(x);
      if (s > 0 && s <= sh && s >= bs) {
        b = x;
        bs = s;
      }
    }
    if (b < 0) return;
    if (P.next[h] == b) {  // right above the hole: a slide does it
      MemSlideDown(h);
      return;
    }
    uint8_t* hole = P.addr[h];
    uint8_t* old = P.addr[b];
    std::memcpy(hole, old, bs);  // the two never overlap: b lies above the hole
    // Exchange places: b takes the hole's place, the hole takes b's.
    int pb = P.prev[b];
    unlink(b);
    link_before(h, b);
    P.addr[b] = hole;
    unlink(h);
    link_after(pb, h);
    P.addr[h] = old;
    // Join the hole at its new place with free neighbours.
    MemJoinFree(h);
    int ph = P.prev[h];
    if (ph >= 0 && is_free(ph)) MemJoinFree(static_cast<MemHandle>(ph));
    if (bs == sh) return;
    // The rest of the filled hole becomes the next hole.
    if (MemSplit(static_cast<MemHandle>(b), 0, static_cast<int32_t>(bs)) != 0) return;
    h = P.next[b];
  }
}

int32_t MemCompact(int32_t n, MemHandle from, MemHandle* out_best) {
  dv::PoolLock lock(dv::pool_mutex());
  if (out_best) *out_best = -1;
  if (!P.base) return 0;
  CompactGuard guard;
  uint32_t want = n <= 0 ? 1u : static_cast<uint32_t>(n);
  int h = (from >= 0 && from < P.count && P.attr[from] != 0 && P.next[from] >= 0) ? from : P.next[START];
  int best = -1;
  uint32_t best_size = 0;
  while (h >= 0 && h != END) {
    if (!is_free(h)) {
      h = P.next[h];
      continue;
    }
    MemJoinFree(static_cast<MemHandle>(h));
    uint32_t s = bsize(h);
    if (s > best_size) {
      best_size = s;
      best = h;
    }
    if (s >= want) break;
    int nx = P.next[h];
    if (nx == END) break;
    if (locked(nx)) {
      MemFillHole(static_cast<MemHandle>(h));
      h = P.next[nx];  // the locked block does not move
      continue;
    }
    MemSlideDown(static_cast<MemHandle>(h));
  }
  // Filling holes may have used the block that was the best one.
  if (best >= 0 && (!is_free(best) || bsize(best) != best_size)) {
    best = -1;
    best_size = 0;
    for (int x = P.next[START]; x >= 0 && x != END; x = P.next[x]) {
      if (is_free(x) && bsize(x) > best_size) {
        best_size = bsize(x);
        best = x;
      }
    }
  }
  if (out_best) *out_best = static_cast<MemHandle>(best);
  return static_cast<int32_t>(best_size);
}

MemHandle MemTopRangeStart(int32_t n) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!P.base) return START;
  uint32_t sum = 0;
  int h = P.prev[END];
  for (; h >= 0 && h != START; h = P.prev[h]) {
    if (locked(h)) {
      sum = 0;
      continue;
    }
    if (is_free(h)) {
      sum += bsize(h);
      if (sum >= static_cast<uint32_t>(n)) break;
    }
  }
  return static_cast<MemHandle>(h < 0 ? START : h);
}

int32_t MemPurgeFor(int32_t n, MemHandle* found) {
  dv::PoolLock lock(dv::pool_mutex());
  if (found) *found = -1;
  if (!P.base) return 0;
  const uint32_t want = static_cast<uint32_t>(n);
  auto report = [&](int x) {
    if (found && plain_valid(x) && is_free(x) && bsize(x) >= want) *found = static_cast<MemHandle>(x);
  };
  // 1: an idle purgeable block of nearly the right size.
  for (int x = P.prev[END]; x >= 0 && x != START; x = P.prev[x]) {
    uint32_t s = bsize(x);
    if (purge_candidate(x, true) && s >= want && s <= want + want / 10) {
      MemFree(static_cast<MemHandle>(x));
      report(x);
      return MemLargestFree(0);
    }
  }
  // 2 and 3: idle blocks first, then any purgeable block, until a free run
  // is large enough.
  uint32_t largest = static_cast<uint32_t>(MemLargestFree(0));
  for (int scan = 0; scan < 2 && largest < want; ++scan) {
    for (int x = P.prev[END]; x >= 0 && x != START && largest < want;) {
      int px = P.prev[x];
      if (purge_candidate(x, scan == 0)) {
        MemFree(static_cast<MemHandle>(x));
        report(x);
        if (plain_valid(x) && P.next[x] >= 0) largest = std::max(largest, run_around(x));
      }
      x = px;
    }
  }
  return static_cast<int32_t>(largest);
}

bool MemPurgeAll() {
  dv::PoolLock lock(dv::pool_mutex());
  if (!P.base) return false;
  bool any = false;
  for (int h = P.next[START]; h >= 0 && h != END; h = P.next[h]) {
    if (purge_candidate(h, false)) {
      MemFree(static_cast<MemHandle>(h));
      any = true;
    }
  }
  MemCompact(INT32_MAX, P.next[START], nullptr);
  return any;
}

MemHandle MemFindFree(int32_t n) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!P.base || n <= 0) return -1;
  const uint32_t want = static_cast<uint32_t>(n);
  for (int pass = 0;; ++pass) {
    for (int h = P.next[START]; h >= 0 && h != END; h = P.next[h]) {
      if (pass == 0 && (P.attr[h] & MEM_TOP)) break;
      if (is_free(h)) {
        MemJoinFree(static_cast<MemHandle>(h));
        if (bsize(h) >= want) return static_cast<MemHandle>(h);
      }
    }
    if (!may_move()) {
      if (pass == 0) continue;  // the whole chain once more, past the top blocks
      return -1;
    }
    if (static_cast<uint32_t>(MemLargestFree(0)) < want) {
      MemHandle f = -1;
      MemPurgeFor(n, &f);
      if (f > 0 && is_free(f) && bsize(f) >= want) return f;
    }
    MemHandle best = -1;
    if (static_cast<uint32_t>(MemCompact(n, P.next[START], &best)) >= want && best > 0) return best;
    if (!MemPurgeAll()) break;
  }
  DebugTrace("MEMMANAG ERROR - insufficient memory, requested:%ld  available:%ld\n", static_cast<long>(n),
             static_cast<long>(MemLargestFree(0)));
  MemDump();
  return -1;
}

MemHandle MemAlloc(int32_t size) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!P.base || size <= 0) return -1;
  if (static_cast<uint32_t>(size) > P.size) {
    // More than the whole pool can never be had: no purge for it.
    DebugTrace("MEMMANAG ERROR - insufficient memory, requested:%ld  available:%ld\n", static_cast<long>(size),
               static_cast<long>(MemLargestFree(0)));
    MemDump();
    return -1;
  }
  int32_t n = static_cast<int32_t>(round4(size));
  MemHandle h = MemFindFree(n);
  if (h < 0) return -1;
  P.attr[h] = MEM_INUSE;
  MemSplit(h, 0, n);
  return h;
}

MemHandle MemAllocHigh(int32_t size) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!P.base || size <= 0 || static_cast<uint32_t>(size) > P.size) return -1;
  int32_t n = static_cast<int32_t>(round4(size));
  const uint32_t want = static_cast<uint32_t>(n);
  int taken = -1;
  for (int pass = 0; taken < 0; ++pass) {
    MemJoinAllFree();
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
    if (static_cast<uint32_t>(MemLargestFree(0)) < want) MemPurgeFor(n, nullptr);
    MemHandle best = -1;
    if (static_cast<uint32_t>(MemCompact(n, MemTopRangeStart(n), &best)) >= want && best > 0 && is_free(best) &&
        bsize(best) >= want) {
      taken = best;
      break;
    }
    if (!MemPurgeAll()) return -1;
  }
  P.attr[taken] = MEM_INUSE | MEM_TOP;
  MemSplit(static_cast<MemHandle>(taken), 1, n);
  return static_cast<MemHandle>(taken);
}

void* MemAllocLocked(int32_t size) {
  dv::PoolLock lock(dv::pool_mutex());
  MemHandle h = MemAllocHigh(size);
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
  for (int x = P.next[b]; x >= 0 && is_free(x); x = P.next[b]) {
    unlink(x);
    give_back(x);
  }
  if (bsize(b) > n) MemSplit(static_cast<MemHandle>(b), 0, static_cast<int32_t>(n));
  return bsize(b) >= n ? 0 : -1;
}

void* MemDeref(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (h <= 0 || !P.base) return nullptr;
  if (is_res_handle(h)) {
    MemHandle m = LoadResourceOnDemand(h);
    if (m <= 0 || !plain_valid(m)) return nullptr;
    P.attr[m] |= MEM_ACCESSED;
    return P.addr[m];
  }
  if (!plain_valid(h)) return nullptr;
  int t = type_of(h);
  if (!used_type(t)) return nullptr;
  return P.addr[h];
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
  P.attr[b] = static_cast<uint16_t>((value & mask) | (P.attr[b] & ~mask));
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
  P.attr[h] = MEM_FREE;
}

void MemRelease(MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (is_res_handle(h)) {
    int slot;
    if (!dv::res::resolve(h, &slot)) return;
    dv::res::release(slot, dv::res::slot_mem(slot));
    return;
  }
  MemFree(h);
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
    if (used_type(type_of(h)) && (P.attr[h] & MEM_CLASS_MASK) == class_bits) MemFree(static_cast<MemHandle>(h));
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
    if (a & MEM_ACCESSED)
      a = static_cast<uint16_t>((a & ~MEM_ACCESSED) | MEM_USED_LAST);
    else
      a &= static_cast<uint16_t>(~(MEM_ACCESSED | MEM_USED_LAST));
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

void MemDump() {
  dv::PoolLock lock(dv::pool_mutex());
  if (!P.base) return;
  FILE* f = dv::game_fopen("memdmp.txt", "w");
  if (!f) return;
  std::vector<int> chain;
  for (int h = START; h >= 0 && chain.size() <= static_cast<size_t>(P.count); h = P.next[h]) chain.push_back(h);
  static const char* const kTypes[8] = {"UNUSD", "FREE ", "INUSE", "TYPE3", "TYPE4", "START", "END  ", "ERROR"};
  auto cell = [&](int h) {
    uint16_t a = P.attr[h];
    // Addresses are shown as offsets from the pool's base.
    std::fprintf(f, "%03u %07lx %06lx %04x %03u ", static_cast<unsigned>(h),
                 static_cast<unsigned long>(P.addr[h] - P.base), static_cast<unsigned long>(bsize(h)),
                 static_cast<unsigned>(MemChecksum(static_cast<MemHandle>(h))), static_cast<unsigned>((a >> 3) & 3));
    int n = P.next[h];
    if (h == END || (n >= 0 && P.prev[n] == h)) {
      std::fprintf(f, "%s%s%s%s", kTypes[a & 7], (a & MEM_LOCKED) ? " L" : " -", (a & MEM_RESOURCE) ? "R" : "-",
                   (a & MEM_PURGEABLE) ? "P" : "-");
    } else {
      std::fputs("*********", f);
    }
  };
  std::fputs(" #  Ptr     Size   CSum Cls Attrib    |  #  Ptr     Size   CSum Cls Attrib\n", f);
  std::fputs("--- ------- ------ ---- --- --------- | --- ------- ------ ---- --- ---------\n", f);
  size_t n = chain.size(), rows = (n + 1) / 2;
  for (size_t r = 0; r < rows; ++r) {
    cell(chain[r]);
    if (r + rows < n) {
      std::fputs(" | ", f);
      cell(chain[r + rows]);
    }
    std::fputs("\n", f);
  }
  std::fclose(f);
}

// The pool looked at from outside: the chain as tests see it, the self-check
// of the chain, the handles and the free-space index, and the dump file.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/mem_pool.h"
#include "platform/paths.h"

using namespace mempool;

namespace dv {

// Reads the pool's parallel handle arrays without changing them, to copy out, verify or print the
// block chain. Each of the three public functions holds the pool lock for its whole walk, so the
// chain cannot shift under it, and each copes with a pool that does not exist yet. The copy and
// the dump cap their walks by the handle count, so a looped chain still ends. The verifier proves
// the chain first and only then compares the free-space index with it, because that comparison
// follows links without range checks.
std::vector<MemBlockInfo> mem_chain() {
  PoolLock lock(pool_mutex());
  std::vector<MemBlockInfo> out;
  if (!P.base) return out;
  for (int h = START; h >= 0 && out.size() <= static_cast<size_t>(P.count); h = P.next[h])
    out.push_back({static_cast<MemHandle>(h), static_cast<uint32_t>(P.addr[h] - P.base), bsize(h), P.attr[h]});
  return out;
}

namespace {
// The free-space index against the chain (when it is not stale).
std::string index_check(const std::vector<char>& in_chain) {
  // A stale index waits to be rebuilt from the chain, so differences from it mean nothing yet.
  if (P.stale) return "";
  char buf[160];
  const int L = P.leaves;
  std::vector<uint32_t> mx(L, 0);
  std::vector<int32_t> top(L, 0), plain(L, 0), pend(L, 0);
  for (const BucketSet* set : {&P.top, &P.plain, &P.pend}) {
    int total = 0;
    for (int b = 0; b < P.buckets; ++b) {
      total += set->cnt[b];
      // A search starting at a bucket with a non-zero count must stop at that very bucket, or
      // allocation would skip it.
      if (set->first_from(b) != b && set->cnt[b] != 0) return "index bucket bits are off";
    }
    if (total != set->total) return "index bucket totals are off";
  }
  // Marks per handle: 0 is no run head, 1 a head found in the chain, 2 a head also found in a
  // bucket list.
  std::vector<char> head(P.count, 0);
  for (int h = P.next[START]; h >= 0 && h != END;) {
    int b = bucket_of(h);
    if (!is_free(h)) {
      ++((P.attr[h] & MEM_TOP) ? top : plain)[b];
      h = P.next[h];
      continue;
    }
    int cnt = 0;
    uint32_t sz = 0;
    int x = h;
    // Neighbouring free blocks form one run, recorded under its first block. Free blocks of 16 and
    // 32 bytes side by side give cnt 2 and sz 48.
    for (; x >= 0 && x != END && is_free(x); x = P.next[x]) {
      ++cnt;
      sz += bsize(x);
      int r = x;
      // Follows the rh links to the entry that names itself. The step limit ends the search if
      // damaged links form a circle.
      for (int steps = 0; P.rh[r] != r && steps < P.count; ++steps) r = P.rh[r];
      if (r != h) {
        std::snprintf(buf, sizeof buf, "free block %d counts itself to run %d, not %d", x, r, h);
        return buf;
      }
    }
    if (P.rcnt[h] != cnt || P.rsize[h] != sz) {
      std::snprintf(buf, sizeof buf, "run %d: %d blocks of %u bytes, the index says %d and %u", h, cnt, sz, P.rcnt[h],
                    P.rsize[h]);
      return buf;
    }
    head[h] = 1;
    mx[b] = std::max(mx[b], sz);
    // Only runs of two or more blocks count as pending, since a single block has nothing to join.
    if (cnt > 1) ++pend[b];
    h = x;
  }
  for (int b = 0; b < L; ++b) {
    // Leaves past P.buckets have no counters, so only their maximum is compared.
    bool counts = b >= P.buckets || (P.top.cnt[b] == top[b] && P.plain.cnt[b] == plain[b] && P.pend.cnt[b] == pend[b]);
    if (P.tmax[L + b] != mx[b] || !counts) {
      std::snprintf(buf, sizeof buf, "index bucket %d is off", b);
      return buf;
    }
    for (int x = P.bhead[b]; x >= 0; x = P.lnext[x]) {
      if (x >= P.count || !head[x] || bucket_of(x) != b) {
        std::snprintf(buf, sizeof buf, "index bucket %d lists %d, not a run head of it", b, x);
        return buf;
      }
      head[x] = 2;
    }
  }
  for (int h = 0; h < P.count; ++h)
    if (head[h] == 1) {
      std::snprintf(buf, sizeof buf, "run head %d is not in the index", h);
      return buf;
    }
  // Leaf b sits at L + b and every inner node holds the larger of its two children: with L = 8,
  // bucket 3 is node 11, and node 5 must equal the maximum of nodes 10 and 11.
  for (int i = L - 1; i > 0; --i) {
    if (P.tmax[i] != std::max(P.tmax[2 * i], P.tmax[2 * i + 1]))
      return "index tree does not add up";
  }
  for (int h = 0; h < P.count; ++h) {
    // One bit per handle, 64 to a word: handle 130 is bit 2 of word 2.
    bool unused = (P.unused[h >> 6] >> (h & 63)) & 1;
    if (unused != (P.attr[h] == 0 && !in_chain[h])) {
      std::snprintf(buf, sizeof buf, "handle %d: the unused mark is wrong", h);
      return buf;
    }
  }
  return "";
}
}  // namespace

std::string mem_check() {
  PoolLock lock(pool_mutex());
  if (!P.base) return "no pool";
  char buf[160];
  if (type_of(START) != MEM_START || type_of(END) != MEM_END) return "sentinels damaged";
  if (P.addr[START] != P.base || P.addr[END] != P.base + P.size) return "sentinel addresses moved";
  uint64_t total = 0;
  int prev = -1;
  std::vector<char> in_chain(P.count, 0);
  for (int h = START; h != -1; h = P.next[h]) {
    // The range test must come before in_chain is indexed. Meeting a handle twice means a loop, so
    // the walk ends after at most P.count blocks.
    if (h < 0 || h >= P.count || in_chain[h]) return "chain loops or leaves the table";
    in_chain[h] = 1;
    if (P.prev[h] != prev) {
      std::snprintf(buf, sizeof buf, "prev of %d is %d, expected %d", h, P.prev[h], prev);
      return buf;
    }
    int t = type_of(h);
    if (t == MEM_UNUSED || t == MEM_TYPE4 || t == MEM_ERROR) {
      std::snprintf(buf, sizeof buf, "block %d of type %d in the chain", h, t);
      return buf;
    }
    // Ties type and handle both ways: START and END must have their own types, and no other block
    // may carry them.
    if ((t == MEM_START) != (h == START) || (t == MEM_END) != (h == END)) return "sentinel in the wrong place";
    int n = P.next[h];
    if (n >= 0) {
      if (P.addr[n] < P.addr[h]) {
        std::snprintf(buf, sizeof buf, "block %d lies below block %d", n, h);
        return buf;
      }
      uint32_t s = bsize(h);
      if (s % 4 != 0) return "size not a multiple of 4";
      // START alone may be empty, which is why equal addresses pass the order test above.
      if (h != START && s == 0) {
        std::snprintf(buf, sizeof buf, "empty block %d", h);
        return buf;
      }
      // END has no successor and so adds nothing to the sum.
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
    // External blocks own a handle but no pool memory, so they are rightly absent from the chain.
    if (!in_chain[h] && type_of(h) != MEM_TYPE4) {
      std::snprintf(buf, sizeof buf, "handle %d (attr %x) in use outside the chain", h, P.attr[h]);
      return buf;
    }
  }
  if (used != P.in_use) {
    std::snprintf(buf, sizeof buf, "handles in use %d, counted %d", P.in_use, used);
    return buf;
  }
  // Comes last because the chain is now known to be free of loops and bad handles.
  return index_check(in_chain);
}
}  // namespace dv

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
    // The attributes are printed only if the successor points back to this block; asterisks mark a
    // broken link. END has no successor to ask.
    if (h == END || (n >= 0 && P.prev[n] == h)) {
      std::fprintf(f, "%s%s%s%s", kTypes[a & 7], (a & MEM_LOCKED) ? " L" : " -", (a & MEM_RESOURCE) ? "R" : "-",
                   (a & MEM_PURGEABLE) ? "P" : "-");
    } else {
      std::fputs("*********", f);
    }
  };
  std::fputs(" #  Ptr     Size   CSum Cls Attrib    |  #  Ptr     Size   CSum Cls Attrib\n", f);
  std::fputs("--- ------- ------ ---- --- --------- | --- ------- ------ ---- --- ---------\n", f);
  // The listing runs down the left column, then the right. Five blocks make 3 rows: row 0 shows
  // blocks 0 and 3, and row 2 shows block 2 alone.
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

// Moving blocks (sliding them, filling the holes of a compaction) and
// purging them to make room.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/log.h"
#include "platform/mem_pool.h"
#include "platform/res_internal.h"

namespace mempool {

void slide_down(int h) {
  if (!plain_valid(h) || !is_free(h)) return;
  int nx = P.next[h];
  if (nx < 0 || nx == END || locked(nx)) return;
  P.stale = true;
  int p = P.prev[h], q = P.next[nx];
  uint32_t sn = bsize(nx);
  std::memmove(P.addr[h], P.addr[nx], sn);
  P.bytes_moved += sn;
  P.addr[nx] = P.addr[h];
  P.addr[h] = P.addr[nx] + sn;
  P.next[p] = static_cast<int16_t>(nx);
  P.prev[nx] = static_cast<int16_t>(p);
  P.next[nx] = static_cast<int16_t>(h);
  P.prev[h] = static_cast<int16_t>(nx);
  P.next[h] = static_cast<int16_t>(q);
  P.prev[q] = static_cast<int16_t>(h);
}

void slide_up(int h) {
  if (!plain_valid(h) || !is_free(h)) return;
  int pb = P.prev[h];
  if (pb < 0 || pb == START || locked(pb)) return;
  P.stale = true;
  int p = P.prev[pb], q = P.next[h];
  uint32_t sh = bsize(h), sp = bsize(pb);
  std::memmove(P.addr[pb] + sh, P.addr[pb], sp);
  P.bytes_moved += sp;
  P.addr[h] = P.addr[pb];
  P.addr[pb] = P.addr[h] + sh;
  P.next[p] = static_cast<int16_t>(h);
  P.prev[h] = static_cast<int16_t>(p);
  P.next[h] = static_cast<int16_t>(pb);
  P.prev[pb] = static_cast<int16_t>(h);
  P.next[pb] = static_cast<int16_t>(q);
  P.prev[q] = static_cast<int16_t>(pb);
}

// The movable blocks above hole h, for the fills of one compaction. Within
// one compaction holes only rise and blocks only move down below the hole
// being filled, so an entry that once fails its check never passes again.
void fill_build(int h) {
  P.fill.clear();
  for (int x = P.prev[END]; x >= 0 && x != h && x != START; x = P.prev[x]) {
    uint32_t s = bsize(x);
    if (movable(x) && s > 0) P.fill.push_back({s, offset_of(x), static_cast<int16_t>(x)});
  }
  std::sort(P.fill.begin(), P.fill.end(), [](const FillCandidate& a, const FillCandidate& b) {
    return a.size != b.size ? a.size < b.size : a.off > b.off;
  });
  P.fill_left.resize(P.fill.size());
  for (size_t i = 0; i < P.fill.size(); ++i) P.fill_left[i] = static_cast<int32_t>(i);
  P.fill_live = true;
  P.fill_broken = false;
}
// The live candidate at or before i, or -1.
int fill_find(int i) {
  int r = i;
  while (r >= 0 && P.fill_left[r] != r) r = P.fill_left[r];
  while (i >= 0 && P.fill_left[i] != i) {
    int n = P.fill_left[i];
    P.fill_left[i] = r;
    i = n;
  }
  return r;
}
// The largest movable block above hole h that fits into it (the lowest of
// equal sizes), or -1.
int fill_pick_by_scan(int h, uint32_t sh) {
  int b = -1;
  uint32_t bs = 0;
  for (int x = P.prev[END]; x >= 0 && x != h && x != START; x = P.prev[x]) {
    if (!movable(x)) continue;
    uint32_t s = bsize(x);
    if (s > 0 && s <= sh && s >= bs) {
      b = x;
      bs = s;
    }
  }
  return b;
}
int fill_pick(int h, uint32_t sh) {
  if (!P.fill_live) fill_build(h);
  if (P.fill_broken) return fill_pick_by_scan(h, sh);
  const uint32_t hole = offset_of(h);
  auto it = std::upper_bound(P.fill.begin(), P.fill.end(), sh,
                             [](uint32_t s, const FillCandidate& c) { return s < c.size; });
  for (int i = fill_find(static_cast<int>(it - P.fill.begin()) - 1); i >= 0; i = fill_find(i)) {
    const FillCandidate& c = P.fill[i];
    bool here = plain_valid(c.h) && P.next[c.h] >= 0 && offset_of(c.h) == c.off;
    if (here && c.off > hole && movable(c.h)) {
      if (bsize(c.h) == c.size) return c.h;
      // A candidate changed size where it stands: not what the list
      // expects; the plain scan answers from here on.
      P.fill_broken = true;
      return fill_pick_by_scan(h, sh);
    }
    P.fill_left[i] = i - 1;
  }
  return -1;
}

void fill_hole(int h) {
  CompactGuard guard;
  while (plain_valid(h) && is_free(h) && P.next[h] != END) {
    P.stale = true;
    uint32_t sh = bsize(h);
    int b = fill_pick(h, sh);
    if (b < 0) return;
    uint32_t bs = bsize(b);
    if (P.next[h] == b) {  // right above the hole: a slide does it
      slide_down(h);
      return;
    }
    uint8_t* hole = P.addr[h];
    uint8_t* old = P.addr[b];
    std::memcpy(hole, old, bs);  // the two never overlap: b lies above the hole
    P.bytes_moved += bs;
    // Exchange places: b takes the hole's place, the hole takes b's.
    int pb = P.prev[b];
    unlink(b);
    link_before(h, b);
    P.addr[b] = hole;
    unlink(h);
    link_after(pb, h);
    P.addr[h] = old;
    // Join the hole at its new place with free neighbours.
    join_free(h);
    int ph = P.prev[h];
    if (ph >= 0 && is_free(ph)) join_free(ph);
    if (bs == sh) return;
    // The rest of the filled hole becomes the next hole.
    if (split(b, 0, static_cast<int32_t>(bs)) != 0) return;
    h = P.next[b];
  }
}

int32_t compact(int32_t n, int from, MemHandle* out_best) {
  if (out_best) *out_best = -1;
  if (!P.base) return 0;
  CompactGuard guard;
  P.stale = true;
  const bool own_fill = !P.fill_live;
  uint32_t want = n <= 0 ? 1u : static_cast<uint32_t>(n);
  int h = (from >= 0 && from < P.count && P.attr[from] != 0 && P.next[from] >= 0) ? from : P.next[START];
  int best = -1;
  uint32_t best_size = 0;
  while (h >= 0 && h != END) {
    if (!is_free(h)) {
      h = P.next[h];
      continue;
    }
    join_free(h);
    uint32_t s = bsize(h);
    if (s > best_size) {
      best_size = s;
      best = h;
    }
    if (s >= want) break;
    int nx = P.next[h];
    if (nx == END) break;
    if (locked(nx)) {
      fill_hole(h);
      h = P.next[nx];  // the locked block does not move
      continue;
    }
    slide_down(h);
  }
  if (own_fill) P.fill_live = false;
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

int top_range_start(int32_t n) {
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
  return h < 0 ? START : h;
}


int32_t purge_for(int32_t n, MemHandle* found) {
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
      free_block(static_cast<MemHandle>(x));
      report(x);
      return largest_free(0);
    }
  }
  // 2 and 3: idle blocks first, then any purgeable block, until a free run
  // is large enough.
  uint32_t largest = static_cast<uint32_t>(largest_free(0));
  for (int scan = 0; scan < 2 && largest < want; ++scan) {
    for (int x = P.prev[END]; x >= 0 && x != START && largest < want;) {
      int px = P.prev[x];
      if (purge_candidate(x, scan == 0)) {
        free_block(static_cast<MemHandle>(x));
        report(x);
        if (plain_valid(x) && P.next[x] >= 0) largest = std::max(largest, run_around(x));
      }
      x = px;
    }
  }
  return static_cast<int32_t>(largest);
}

bool purge_all() {
  if (!P.base) return false;
  bool any = false;
  for (int h = P.next[START]; h >= 0 && h != END; h = P.next[h]) {
    if (purge_candidate(h, false)) {
      free_block(static_cast<MemHandle>(h));
      any = true;
    }
  }
  compact(INT32_MAX, P.next[START], nullptr);
  return any;
}

}  // namespace mempool

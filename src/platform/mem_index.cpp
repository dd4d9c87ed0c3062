// The pool's free-space index: runs of FREE blocks by bucket, with a tree
// over the buckets of the largest run in each part of the pool.
#include <algorithm>
#include <cstring>

#include "platform/mem_pool.h"

namespace mempool {

void tree_set_max(int b, uint32_t v) {
  int i = b + P.leaves;
  if (P.tmax[i] == v) return;
  P.tmax[i] = v;
  for (i >>= 1; i > 0; i >>= 1) {
    uint32_t m = std::max(P.tmax[2 * i], P.tmax[2 * i + 1]);
    if (P.tmax[i] == m) break;
    P.tmax[i] = m;
  }
}
// The first (or last) bucket holding a run of at least n bytes, or -1.
int first_bucket_fitting(uint32_t n) {
  if (P.tmax[1] < n) return -1;
  int i = 1;
  while (i < P.leaves) i = P.tmax[2 * i] >= n ? 2 * i : 2 * i + 1;
  return i - P.leaves;
}
int last_bucket_fitting(uint32_t n) {
  if (P.tmax[1] < n) return -1;
  int i = 1;
  while (i < P.leaves) i = P.tmax[2 * i + 1] >= n ? 2 * i + 1 : 2 * i;
  return i - P.leaves;
}
// The head of the run that FREE block h belongs to.
int run_head(int h) {
  int r = h;
  while (P.rh[r] != r) r = P.rh[r];
  while (P.rh[h] != r) {
    int n = P.rh[h];
    P.rh[h] = static_cast<int16_t>(r);
    h = n;
  }
  return r;
}
void list_insert(int h) {
  int b = bucket_of(h);
  int f = P.bhead[b];
  P.lprev[h] = -1;
  P.lnext[h] = static_cast<int16_t>(f);
  if (f >= 0) P.lprev[f] = static_cast<int16_t>(h);
  P.bhead[b] = static_cast<int16_t>(h);
}
void list_remove(int h) {
  int b = bucket_of(h);
  int p = P.lprev[h], n = P.lnext[h];
  if (p >= 0)
    P.lnext[p] = static_cast<int16_t>(n);
  else
    P.bhead[b] = static_cast<int16_t>(n);
  if (n >= 0) P.lprev[n] = static_cast<int16_t>(p);
  P.lnext[h] = P.lprev[h] = -1;
}
void bucket_refresh(int b) {
  uint32_t m = 0;
  for (int x = P.bhead[b]; x >= 0; x = P.lnext[x]) m = std::max(m, P.rsize[x]);
  tree_set_max(b, m);
}

// Counts a used chain block (not START or END) in or out of its bucket.
void count_block(int h, int d) {
  if (P.stale || h == START || h == END || P.next[h] < 0 || is_free(h)) return;
  ((P.attr[h] & MEM_TOP) ? P.top : P.plain).add(bucket_of(h), d);
}

// Block h of the chain has just become FREE.
void run_add(int h) {
  if (P.stale) return;
  int p = P.prev[h];
  int head;
  if (p >= 0 && is_free(p)) {
    head = run_head(p);
    P.rh[h] = static_cast<int16_t>(head);
    if (P.rcnt[head]++ == 1) P.pend.add(bucket_of(head), 1);
    P.rsize[head] += bsize(h);
  } else {
    head = h;
    P.rh[h] = static_cast<int16_t>(h);
    P.rcnt[h] = 1;
    P.rsize[h] = bsize(h);
    list_insert(h);
  }
  int nx = P.next[h];
  if (nx >= 0 && is_free(nx)) {  // the run above, headed by nx, joins this one
    list_remove(nx);
    if (P.rcnt[nx] > 1) P.pend.add(bucket_of(nx), -1);
    bucket_refresh(bucket_of(nx));
    P.rh[nx] = static_cast<int16_t>(head);
    if (P.rcnt[head] == 1) P.pend.add(bucket_of(head), 1);
    P.rcnt[head] = static_cast<int16_t>(P.rcnt[head] + P.rcnt[nx]);
    P.rsize[head] += P.rsize[nx];
  }
  int b = bucket_of(head);
  if (P.rsize[head] > P.tmax[b + P.leaves]) tree_set_max(b, P.rsize[head]);
}

// Run head h leaves the index (it is taken, or absorbed by the block below).
void run_remove(int h) {
  if (P.stale) return;
  int b = bucket_of(h);
  list_remove(h);
  if (P.rcnt[h] > 1) P.pend.add(b, -1);
  if (P.rsize[h] >= P.tmax[b + P.leaves]) bucket_refresh(b);
}

void rebuild_index() {
  std::fill(P.tmax.begin(), P.tmax.end(), 0u);
  P.top.reset(P.buckets);
  P.plain.reset(P.buckets);
  P.pend.reset(P.buckets);
  std::fill(P.bhead.begin(), P.bhead.end(), -1);
  const int L = P.leaves;
  for (int h = P.next[START]; h >= 0 && h != END;) {
    int b = bucket_of(h);
    if (is_free(h)) {
      int cnt = 0;
      uint32_t sz = 0;
      int x = h;
      for (; x >= 0 && x != END && is_free(x); x = P.next[x]) {
        P.rh[x] = static_cast<int16_t>(h);
        ++cnt;
        sz += bsize(x);
      }
      P.rcnt[h] = static_cast<int16_t>(cnt);
      P.rsize[h] = sz;
      list_insert(h);
      P.tmax[L + b] = std::max(P.tmax[L + b], sz);
      if (cnt > 1) P.pend.add(b, 1);
      h = x;
    } else {
      ((P.attr[h] & MEM_TOP) ? P.top : P.plain).add(b, 1);
      h = P.next[h];
    }
  }
  for (int i = L - 1; i > 0; --i) P.tmax[i] = std::max(P.tmax[2 * i], P.tmax[2 * i + 1]);
  P.stale = false;
}

}  // namespace mempool

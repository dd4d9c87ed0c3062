/*
 * Files the table's slots by place as doubly linked lists, one per grid cell, threaded through
 * arrays indexed by slot. A rebuild clears the links, lays out the cells and files the linked
 * things; afterwards each move refiles just one slot. Searches walk the lists of the cells a
 * square touches. The widest width is kept apart from the lists: it grows as widths are noted and
 * can shrink only when settled or cleared.
 */
#include "engine3d/thing_index.h"

#include <algorithm>
#include <vector>

#include "engine3d/level.h"
#include "engine3d/place_grid.h"
#include "engine3d/things.h"

namespace dv {
namespace {

struct ThingIndex : PlaceGrid {
  std::vector<int16_t> head{-1};  // per cell: its first slot, -1 none
  int16_t next[MAX_THINGS], prev[MAX_THINGS];
  int32_t cell[MAX_THINGS];  // -1: not filed
  int32_t widest = 0;        // the greatest width noted since the last settle
  ThingIndex() {
    std::fill(std::begin(cell), std::end(cell), -1);
    std::fill(std::begin(next), std::end(next), int16_t{-1});
    std::fill(std::begin(prev), std::end(prev), int16_t{-1});
  }
};
ThingIndex g_index;

int column_of(int64_t x) { return g_index.column_of(x); }
int row_of(int64_t y) { return g_index.row_of(y); }

// Goes by the cell stored at filing, since the thing's x and y may already have changed. An
// unfiled slot is left alone, so a second call does nothing.
void unlink(int32_t slot) {
  ThingIndex& ix = g_index;
  const int32_t c = ix.cell[slot];
  if (c < 0) return;
  if (ix.prev[slot] != -1)
    ix.next[ix.prev[slot]] = ix.next[slot];
  else
    ix.head[static_cast<size_t>(c)] = ix.next[slot];
  if (ix.next[slot] != -1) ix.prev[ix.next[slot]] = ix.prev[slot];
  ix.cell[slot] = -1;
  ix.next[slot] = ix.prev[slot] = -1;
}

// The slot must be out of its old list first, because its links are overwritten here.
void link(int32_t slot, int32_t c) {
  ThingIndex& ix = g_index;
  ix.cell[slot] = c;
  ix.prev[slot] = -1;
  ix.next[slot] = ix.head[static_cast<size_t>(c)];
  if (ix.next[slot] != -1) ix.prev[ix.next[slot]] = static_cast<int16_t>(slot);
  ix.head[static_cast<size_t>(c)] = static_cast<int16_t>(slot);
}

// The cells over the level's vertexes (one cell without a level).
void lay_out_cells() {
  ThingIndex& ix = g_index;
  int32_t lx = 0, ly = 0, hx = 0, hy = 0;
  if (level_loaded && levelVertexes && numVertexes > 0) {
    lx = hx = levelVertexes[0].x;
    ly = hy = levelVertexes[0].y;
    for (int32_t i = 1; i < numVertexes; ++i) {
      lx = std::min(lx, levelVertexes[i].x), hx = std::max(hx, levelVertexes[i].x);
      ly = std::min(ly, levelVertexes[i].y), hy = std::max(hy, levelVertexes[i].y);
    }
  }
  ix.fit(lx, ly, hx, hy);
  ix.head.assign(static_cast<size_t>(ix.columns) * static_cast<size_t>(ix.rows), -1);
}

}  // namespace

void clear_thing_index() {
  ThingIndex& ix = g_index;
  std::fill(std::begin(ix.cell), std::end(ix.cell), -1);
  std::fill(std::begin(ix.next), std::end(ix.next), int16_t{-1});
  std::fill(std::begin(ix.prev), std::end(ix.prev), int16_t{-1});
  static_cast<PlaceGrid&>(ix) = PlaceGrid{};
  ix.head.assign(1, -1);
  ix.widest = 0;
}

void refile_things() {
  // Clearing comes first: a cell number left from the old grid could equal the new one, and
  // file_thing would then skip the slot.
  clear_thing_index();
  if (!mythings) return;
  lay_out_cells();
  // Each filing goes to the front of its list, so counting down leaves slots ascending: 9, 5, 2
  // filed in one cell read back as 2, 5, 9.
  for (int32_t i = MAX_THINGS - 1; i >= 0; --i)
    if (mythings[i].linked()) file_thing(i);
  settle_thing_reach();
}

void file_thing(int32_t slot) {
  if (!thing_slot_ok(slot)) return;
  const ThingRecord& t = mythings[slot];
  // Cells are numbered row by row: with 10 columns, row 2 and column 3 give cell 23.
  const int32_t c = row_of(t.y) * g_index.columns + column_of(t.x);
  if (c == g_index.cell[slot]) return;
  unlink(slot);
  link(slot, c);
}

void unfile_thing(int32_t slot) {
  if (slot >= 0 && slot < MAX_THINGS) unlink(slot);
}

void note_thing_width(int32_t slot) {
  if (thing_slot_ok(slot)) g_index.widest = std::max<int32_t>(g_index.widest, mythings[slot].width);
}

void settle_thing_reach() {
  int32_t widest = 0;
  if (mythings)
    for (int32_t i = 0; i < thingPeak && i < MAX_THINGS; ++i) widest = std::max<int32_t>(widest, mythings[i].width);
  g_index.widest = widest;
}

int32_t thing_reach() { return g_index.widest / 2; }

// Picks by cell, not by distance, so results may lie outside the square. Once room is reached the
// rest are dropped without notice.
int32_t things_near(int32_t x, int32_t y, int32_t r, int16_t* out, int32_t room) {
  const ThingIndex& ix = g_index;
  if (r < 0) return 0;
  // Widened to 64 bits so that x or y near the int32_t limits cannot overflow when r is applied.
  const int c0 = column_of(int64_t{x} - r), c1 = column_of(int64_t{x} + r);
  const int r0 = row_of(int64_t{y} - r), r1 = row_of(int64_t{y} + r);
  int32_t n = 0;
  for (int row = r0; row <= r1; ++row)
    for (int col = c0; col <= c1; ++col)
      for (int s = ix.head[static_cast<size_t>(row * ix.columns + col)]; s != -1 && n < room; s = ix.next[s])
        out[n++] = static_cast<int16_t>(s);
  return n;
}

}  // namespace dv

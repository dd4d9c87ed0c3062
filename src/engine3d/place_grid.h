// A grid of square cells laid over a rectangle of the level, for indexes that
// file things or bodies by place: cells of 128 units, wider by powers of two
// until neither side has more than 256 of them. A place outside the rectangle
// counts in the nearest edge cell.
#pragma once

#include <cstdint>

namespace dv {

struct PlaceGrid {
  int32_t x0 = 0, y0 = 0;
  int shift = 7;
  int columns = 1, rows = 1;

  // Covers the rectangle from (lx, ly) to (hx, hy), both corners inside.
  void fit(int32_t lx, int32_t ly, int32_t hx, int32_t hy) {
    x0 = lx, y0 = ly;
    shift = 7;
    const int64_t span_x = int64_t{hx} - lx, span_y = int64_t{hy} - ly;
    while ((span_x >> shift) >= 256 || (span_y >> shift) >= 256) ++shift;
    columns = static_cast<int>(span_x >> shift) + 1;
    rows = static_cast<int>(span_y >> shift) + 1;
  }
  int column_of(int64_t x) const {
    const int64_t c = (x - x0) >> shift;
    return c < 0 ? 0 : c >= columns ? columns - 1 : static_cast<int>(c);
  }
  int row_of(int64_t y) const {
    const int64_t c = (y - y0) >> shift;
    return c < 0 ? 0 : c >= rows ? rows - 1 : static_cast<int>(c);
  }
  int cell_of(int64_t x, int64_t y) const { return row_of(y) * columns + column_of(x); }
};

}  // namespace dv

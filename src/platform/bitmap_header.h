// The header in front of every picture held in memory: five little-endian
// 16-bit words, then 8-bit pixels row by row, `width` bytes a row.
#pragma once
#include <cstdint>

struct BitmapHeader {
  int16_t width;    // pixels per row
  uint16_t height;  // number of rows
  int16_t kind;     // scale kind: 5 draws at natural size, k at 5/k of it
  int16_t marker;   // x of the anchor point in the first row (0 for none)
  int16_t tag;      // always BITMAP_TAG
};
static_assert(sizeof(BitmapHeader) == 10, "the bitmap header is five 16-bit words");

constexpr int16_t BITMAP_TAG = 11;
constexpr int16_t KIND_NATURAL = 5;

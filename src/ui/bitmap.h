// Bitmaps held in memory: a 10-byte header followed by 8-bit pixels, row by
// row (or column by column for pictures loaded in column order). Colour 0 is
// transparent for the transparent blits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bitmap_header.h"
#include "platform/picture.h"

// Colours 247..255 in a scanned row are marker colours that name a kind.
constexpr int MARKER_FIRST_COLOUR = 247;

inline uint8_t* bitmap_pixels(BitmapHeader* b) { return reinterpret_cast<uint8_t*>(b) + sizeof(BitmapHeader); }
inline const uint8_t* bitmap_pixels(const BitmapHeader* b) {
  return reinterpret_cast<const uint8_t*>(b) + sizeof(BitmapHeader);
}
// Width x height, 0 for a header with a width of 0 or less.
inline size_t bitmap_pixel_count(const BitmapHeader* b) {
  return b->width > 0 ? static_cast<size_t>(b->width) * b->height : 0;
}

// Looks at `count` pixels of the bitmap, `step` apart from the first pixel,
// for the first pixel of a marker colour. Its colour sets the kind, its
// position along the scan the marker; the pixel takes the colour of its
// neighbour along the scan. Without one the kind is 5 and the marker 0. The
// scan never leaves the bitmap's pixels. Returns the kind.
int ReadBitmapMarker(BitmapHeader* bitmap, int step, int count);

namespace dv {

// A bitmap owning its bytes (header and pixels in one block) outside the
// pool: pictures copied out of the resource table (load_picture) and scratch
// bitmaps. Empty when allocation or loading failed.
class Bitmap {
 public:
  Bitmap() = default;
  // width x height zero-filled pixels and the header {w, h, 5, 0, 11}.
  Bitmap(int width, int height);
  // Takes bytes that already hold a header and its pixels; an empty bitmap
  // when they are too short for what the header says.
  static Bitmap from_bytes(PictureBytes bytes);

  bool empty() const { return bytes_.empty(); }
  explicit operator bool() const { return !empty(); }
  BitmapHeader* header() { return empty() ? nullptr : reinterpret_cast<BitmapHeader*>(bytes_.data()); }
  const BitmapHeader* header() const {
    return empty() ? nullptr : reinterpret_cast<const BitmapHeader*>(bytes_.data());
  }
  uint8_t* pixels() { return empty() ? nullptr : bytes_.data() + sizeof(BitmapHeader); }
  const uint8_t* pixels() const { return empty() ? nullptr : bytes_.data() + sizeof(BitmapHeader); }
  int width() const { return empty() ? 0 : header()->width; }
  int height() const { return empty() ? 0 : header()->height; }
  const PictureBytes& bytes() const { return bytes_; }
  // Releases the memory (the picture is no longer needed).
  void reset() {
    bytes_.clear();
    bytes_.shrink_to_fit();
  }

 private:
  PictureBytes bytes_;
};

// The largest bitmap side accepted.
constexpr int MAX_BITMAP_SIDE = 8192;

}  // namespace dv

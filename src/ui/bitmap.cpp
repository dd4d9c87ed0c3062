/*
 * Creates bitmaps as one block of header and pixels, accepts such blocks from outside, and scans
 * for marker pixels. Sizes are checked before pixels are touched, and a refused bitmap is simply
 * empty.
 */
#include "ui/bitmap.h"

#include <cstring>

#include "platform/picture.h"

int ReadBitmapMarker(BitmapHeader* bitmap, int step, int count) {
  if (!bitmap) return KIND_NATURAL;
  bitmap->kind = KIND_NATURAL;
  bitmap->marker = 0;
  const size_t total = bitmap_pixel_count(bitmap);
  if (step <= 0 || count <= 0 || total == 0) return KIND_NATURAL;
  // The scan ends at the last pixel of the bitmap.
  const size_t reach = (total - 1) / static_cast<size_t>(step) + 1;
  // With 100 pixels and a step of 30, reach is 99 / 30 + 1 = 4: pixels 0, 30, 60 and 90.
  const int n = static_cast<size_t>(count) < reach ? count : static_cast<int>(reach);
  int16_t marker = 0;
  bitmap->kind = read_bitmap_marker(bitmap_pixels(bitmap), static_cast<size_t>(step), n, marker);
  bitmap->marker = marker;
  return bitmap->kind;
}

namespace dv {

Bitmap::Bitmap(int width, int height) {
  if (width <= 0 || height <= 0 || width > MAX_BITMAP_SIDE || height > MAX_BITMAP_SIDE) return;
  bytes_.assign(sizeof(BitmapHeader) + static_cast<size_t>(width) * height, 0);
  BitmapHeader* h = header();
  h->width = static_cast<int16_t>(width);
  h->height = static_cast<uint16_t>(height);
  h->kind = KIND_NATURAL;
  h->marker = 0;
  h->tag = BITMAP_TAG;
}

Bitmap Bitmap::from_bytes(PictureBytes bytes) {
  Bitmap b;
  if (bytes.size() < sizeof(BitmapHeader)) return b;
  BitmapHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  if (h.width < 0) return b;
  // Bytes beyond the pixels the header calls for are accepted and kept.
  if (bytes.size() < sizeof(BitmapHeader) + static_cast<size_t>(h.width) * h.height) return b;
  b.bytes_ = std::move(bytes);
  return b;
}

}  // namespace dv

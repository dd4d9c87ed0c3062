#include "ui/bitmap.h"

#include <cstring>

int MarkerKind(int colour) {
  static const int16_t kKinds[9] = {1, 2, 3, 10, 20, 3, 6, 12, 24};
  if (colour < MARKER_FIRST_COLOUR || colour > 255) return KIND_NATURAL;
  return kKinds[colour - MARKER_FIRST_COLOUR];
}

int ReadBitmapMarker(BitmapHeader* bitmap, int step, int count) {
  if (!bitmap) return KIND_NATURAL;
  bitmap->kind = KIND_NATURAL;
  bitmap->marker = 0;
  const size_t total = bitmap_pixel_count(bitmap);
  if (step <= 0 || count <= 0 || total == 0) return KIND_NATURAL;
  // The scan ends at the last pixel of the bitmap.
  const size_t reach = (total - 1) / static_cast<size_t>(step) + 1;
  const size_t n = static_cast<size_t>(count) < reach ? static_cast<size_t>(count) : reach;
  uint8_t* px = bitmap_pixels(bitmap);
  for (size_t i = 0; i < n; ++i) {
    uint8_t& p = px[i * step];
    if (p < MARKER_FIRST_COLOUR) continue;
    bitmap->kind = static_cast<int16_t>(MarkerKind(p));
    bitmap->marker = static_cast<int16_t>(i);
    // The marker pixel takes the colour of the next pixel along the scan, or
    // of the previous one when it is the last of the scan.
    if (i + 1 < n)
      p = px[(i + 1) * step];
    else if (i > 0)
      p = px[(i - 1) * step];
    else
      p = 0;
    return bitmap->kind;
  }
  return KIND_NATURAL;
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

Bitmap Bitmap::from_bytes(std::vector<uint8_t> bytes) {
  Bitmap b;
  if (bytes.size() < sizeof(BitmapHeader)) return b;
  BitmapHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  if (h.width < 0) return b;
  if (bytes.size() < sizeof(BitmapHeader) + static_cast<size_t>(h.width) * h.height) return b;
  b.bytes_ = std::move(bytes);
  return b;
}

}  // namespace dv

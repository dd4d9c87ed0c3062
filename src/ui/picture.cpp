#include "ui/picture.h"

#include <vector>

#include "platform/bytes.h"
#include "platform/paths.h"

namespace dv {

Bitmap decode_pcx(const uint8_t* data, size_t size, bool plain, bool columns) {
  if (!data || size < 128) return {};
  ByteReader r(data, size);
  const uint8_t maker = r.u8(), version = r.u8(), encoding = r.u8(), bits = r.u8();
  const int xmin = r.u16(), ymin = r.u16(), xmax = r.u16(), ymax = r.u16();
  r.seek(65);
  const uint8_t planes = r.u8();
  const int bpl = r.u16();
  (void)version;
  if (!r.ok() || maker != 10 || encoding != 1 || bits != 8 || planes != 1) return {};
  if (xmax < xmin || ymax < ymin) return {};
  const int width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (width > 3000 || height > 4096 || bpl < width || bpl > 3002) return {};

  // Run-length decoding of bpl x height pixels; data that ends early leaves
  // the rest 0.
  std::vector<uint8_t> rows(static_cast<size_t>(bpl) * height, 0);
  size_t in = 128, out = 0;
  while (out < rows.size() && in < size) {
    uint8_t b = data[in++];
    if (b >= 192) {
      if (in >= size) break;
      size_t n = b & 0x3F;
      const uint8_t v = data[in++];
      while (n-- && out < rows.size()) rows[out++] = v;
    } else {
      rows[out++] = b;
    }
  }

  Bitmap bm = columns ? Bitmap(height, bpl) : Bitmap(bpl, height);
  if (!bm) return {};
  uint8_t* px = bm.pixels();
  if (columns) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) px[static_cast<size_t>(x) * height + y] = rows[static_cast<size_t>(y) * bpl + x];
  } else {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < bpl; ++x)
        px[static_cast<size_t>(y) * bpl + x] = x < width ? rows[static_cast<size_t>(y) * bpl + x] : 0;
  }
  if (!plain) ReadBitmapMarker(bm.header(), 1, bm.header()->width);
  return bm;
}

Bitmap load_picture(std::string_view name, bool plain, bool columns) {
  std::vector<uint8_t> bytes;
  if (!read_game_file(name, bytes)) return {};
  return decode_pcx(bytes.data(), bytes.size(), plain, columns);
}

}  // namespace dv

// libFuzzer target: any bytes as a PCX picture through the picture reader,
// in row and in column order, and the marker scan over the result.
#include <cstddef>
#include <cstdint>

#include "ui/bitmap.h"
#include "ui/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int columns = 0; columns < 2; ++columns) {
    dv::Bitmap b = dv::decode_pcx(data, size, false, columns != 0);
    if (!b) continue;
    ReadBitmapMarker(b.header(), size % 7 + 1, static_cast<int>(size));
  }
  return 0;
}

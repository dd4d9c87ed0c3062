// libFuzzer target: FLC data of any shape through the frame decoder. The
// frame bitmap is sized by the header (kept small); no input may read or
// write outside the data or the bitmap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/flc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> flc(data, size);
  FlcHeader h;
  uint16_t w = 37, hgt = 23;
  uint32_t first = 0;
  if (parse_flc_header(flc, h)) {
    w = std::min<uint16_t>(h.width, 300);
    hgt = std::min<uint16_t>(h.height, 200);
    first = h.firstFrame;
  }
  // Exactly the bitmap's size, so that any stray write is caught.
  std::vector<uint8_t> bitmap(size_t(w) * hgt);
  FlcDecodeState s;
  s.frameOffset = first;
  s.width = w;
  s.height = hgt;
  s.frameBitmap = bitmap;
  for (int i = 0; i < 256 && decode_flc_frame(s, flc) == 0; ++i) {}
  // The same data as one frame chunk, as the movie player hands it over.
  s.width = static_cast<uint16_t>(w + 1);  // wider than the bitmap holds
  decode_flc_chunk(s, flc);
  return 0;
}

// 8-bit PCX files for the demo installation (version 5, run-length, the
// 256-colour palette after the pixels).
#pragma once
#include <cstdint>
#include <vector>

namespace demo {

// Builds a PCX file in memory: a 128-byte header, each row run-length coded on its own, then the
// palette.
struct Rgb8 {
  uint8_t r, g, b;
};

inline std::vector<uint8_t> encode_pcx8(const uint8_t* pixels, int w, int h, const Rgb8* palette) {
  std::vector<uint8_t> out(128, 0);
  // Rows take an even number of bytes: w = 5 gives 6, the last coded as 0.
  const int bpl = (w + 1) & ~1;
  auto put16 = [&](int off, int v) {
    out[off] = static_cast<uint8_t>(v);
    out[off + 1] = static_cast<uint8_t>(v >> 8);
  };
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  put16(8, w - 1);
  put16(10, h - 1);
  put16(12, 72);
  put16(14, 72);
  out[65] = 1;
  put16(66, bpl);
  put16(68, 1);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * w;
    int x = 0;
    while (x < bpl) {
      const uint8_t v = x < w ? row[x] : 0;
      int run = 1;
      while (x + run < bpl && run < 63 && (x + run < w ? row[x + run] : 0) == v) ++run;
      // A byte with both top bits set reads as a count, so a lone 0xC5 goes out as 0xC1 0xC5.
      if (run > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(v);
      x += run;
    }
  }
  // Readers look for this marker 769 bytes before the end, so exactly 256 triples must follow.
  out.push_back(12);
  for (int i = 0; i < 256; ++i) {
    out.push_back(palette[i].r);
    out.push_back(palette[i].g);
    out.push_back(palette[i].b);
  }
  return out;
}

}  // namespace demo

// A small 8-bit canvas for the demo's synthetic pictures, the palette those
// loose pictures carry, and writing one as a PCX file.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "host/host.h"

namespace demo {

struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int w_, int h_, uint8_t fill = 0) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, fill) {}
  void set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  void rect(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  void bevel(int x0, int y0, int x1, int y1, uint8_t hi, uint8_t lo, int width) {
    for (int i = 0; i < width; ++i) {
      rect(x0 + i, y0 + i, x1 - i, y0 + i + 1, hi);
      rect(x0 + i, y0 + i, x0 + i + 1, y1 - i, hi);
      rect(x0 + i, y1 - 1 - i, x1 - i, y1 - i, lo);
      rect(x1 - 1 - i, y0 + i, x1 - i, y1 - i, lo);
    }
  }
};

// A grey palette with a few warm tones, so that the files stand alone.
inline std::vector<host::Rgb> demo_palette() {
  std::vector<host::Rgb> p(256);
  for (int i = 0; i < 256; ++i) {
    const uint8_t v = static_cast<uint8_t>(i);
    p[i] = {v, static_cast<uint8_t>(v * 15 / 16), static_cast<uint8_t>(v * 7 / 8)};
  }
  return p;
}

inline void write_canvas(Writer& w, const std::string& name, const Canvas& c) {
  static const std::vector<host::Rgb> pal = demo_palette();
  const std::string path = w.path(name);
  w.file(name, "", 0);  // makes the folder
  if (!host::write_pcx8(path, c.px.data(), c.w, c.h, c.w, pal.data()))
    throw std::runtime_error("cannot write " + name);
}

}  // namespace demo

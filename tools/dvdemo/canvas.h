// A small 8-bit canvas for the demo's synthetic pictures, and writing one as a
// PCX file with the game's palette.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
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

// Marble: soft veins from a few integer waves, 0..3.
inline int vein(int x, int y) {
  const int v = (x * 3 + y * 5) % 37 + ((x / 7) ^ (y / 5)) % 11 + ((x + 2 * y) / 13) % 5;
  return v < 24 ? 0 : v < 34 ? 1 : v < 44 ? 2 : 3;
}

// A button: a cream marble face with a bevel, sunk when pressed. Its texts
// are dark (221, and 31 when pressed).
inline Canvas marble_button(int w, int h, bool pressed) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.set(x, y, ramp(RAMP_MARBLE, (pressed ? 3 : 0) + (vein(x, y) > 1)));
  const uint8_t hi = ramp(RAMP_STONE, 0), lo = ramp(RAMP_STONE, 16);
  c.bevel(0, 0, w, h, pressed ? lo : hi, pressed ? hi : lo, 2);
  return c;
}

inline void write_canvas(Writer& w, const std::string& name, const Canvas& c) {
  // Stored with the palette the screens show them under.
  static const Palette pal = game_palette();
  const std::string path = w.path(name);
  w.file(name, "", 0);  // makes the folder
  if (!host::write_pcx8(path, c.px.data(), c.w, c.h, c.w, pal.data())) throw std::runtime_error("cannot write " + name);
}

}  // namespace demo

// Helpers for the figures' fighting sequences: a figure toppling over as it
// dies, and the blade a fighter swings.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "dvdemo/canvas.h"

namespace demo {

// The figure `c` turned about the middle of its feet (the bottom row) by
// `degrees` towards the right and shrunk by `scale`, drawn into a canvas of
// w x h whose bottom row is the floor (the body's breadth kept above it):
// 0 stands, 90 lies on its back.
inline Canvas toppled(const Canvas& c, double degrees, double scale, int w, int h) {
  Canvas out(w, h, 0);
  const double a = degrees * 3.14159265358979 / 180.0, ca = std::cos(a), sa = std::sin(a);
  const double px = c.w / 2.0, py = c.h - 1.0;  // the feet
  const double ox = w / 2.0 - c.h * scale / 2.0 * sa, oy = h - 1.0 - c.w * scale / 2.0 * sa;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Back from the output pixel to the figure's own.
      const double dx = (x - ox) / scale, dy = (y - oy) / scale;
      const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
      const int sx = static_cast<int>(std::lround(px + u)), sy = static_cast<int>(std::lround(py + v));
      if (sx < 0 || sy < 0 || sx >= c.w || sy >= c.h) continue;
      const uint8_t p = c.px[static_cast<size_t>(sy) * c.w + sx];
      if (p) out.set(x, y, p);
    }
  return out;
}

// A straight blade from (x0, y0) to (x1, y1), `width` pixels thick, with a
// darker edge line beside it so it reads on pale and dark ground alike.
inline void blade(Canvas& c, int x0, int y0, int x1, int y1, int width, uint8_t steel, uint8_t edge) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    const int x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
    for (int k = 0; k < width; ++k) c.set(x + k, y, steel);
    c.set(x + width, y, edge);
  }
}

}  // namespace demo

#include "platform/bearing.h"

int32_t approx_angle_to(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int steps) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int64_t g = (dy < 0 ? -dy : dy), h = (dx < 0 ? -dx : dx);
  // The fractions grow by doubling; past 62 steps they would leave 64 bits,
  // and past 6 they add nothing.
  if (steps > 30) steps = 30;
  int64_t e = 1, f = 1;
  int r = 0;
  for (int i = 0; i < steps; ++i) {
    // Exact comparison of h * f with g * e in 128 bits.
    const bool below = static_cast<__int128>(h) * f < static_cast<__int128>(g) * e;
    if (!below && i < 6) r |= 32 >> i;
    if (g < h) {
      e *= 2;
      if (below) f += 2;
    } else {
      f *= 2;
      if (!below) e += 2;
    }
  }
  int res;
  if (dx >= 0)
    res = dy >= 0 ? r : 128 - r;
  else
    res = dy < 0 ? 128 + r : 256 - r;
  return res & 255;
}

/*
 * Places the frame in a target and draws it there. fit_frame() computes the rectangle that the
 * other functions take: target_to_frame() maps a point back through it, and scale_rows_32() draws
 * a band of frame rows into it, using target_rows() when the scale is not whole.
 */
#include "host/scale.h"

#include <cstring>
#include <vector>

#include "host/host.h"

namespace host {

// For 1920 x 1080 the height limits: the picture is 1440 x 1080 at x 240, with whole 0. For 1280 x
// 1024 the width limits: 1280 x 960 at y 32, with whole 2.
FrameFit fit_frame(int tw, int th) {
  FrameFit f;
  if (tw <= 0 || th <= 0) return f;
  // The largest 4:3 picture that fits.
  if (int64_t(tw) * kScreenH <= int64_t(th) * kScreenW) {
    f.w = tw;
    f.h = static_cast<int>(int64_t(tw) * kScreenH / kScreenW);
  } else {
    f.h = th;
    f.w = static_cast<int>(int64_t(th) * kScreenW / kScreenH);
  }
  // A tiny target can round one side to 0, as 1 x 1 does, and then counts as empty.
  if (f.w <= 0 || f.h <= 0) return FrameFit{};
  // A whole-number scale when the fit is one (no blur of uneven pixels).
  const int s = f.w / kScreenW;
  if (s >= 1 && f.w == s * kScreenW && f.h == s * kScreenH) f.whole = s;
  f.x = (tw - f.w) / 2;
  f.y = (th - f.h) / 2;
  return f;
}

// In a 1440 wide picture at x 240, target x 960 gives 720 * 640 / 1440 = 320. Points in the
// borders go to the nearest edge pixel; an empty fit gives 0, 0.
void target_to_frame(const FrameFit& fit, int tx, int ty, int& fx, int& fy) {
  if (fit.w <= 0 || fit.h <= 0) {
    fx = fy = 0;
    return;
  }
  int64_t x = int64_t(tx - fit.x) * kScreenW, y = int64_t(ty - fit.y) * kScreenH;
  x = x < 0 ? -1 : x / fit.w;
  y = y < 0 ? -1 : y / fit.h;
  fx = static_cast<int>(x < 0 ? 0 : x >= kScreenW ? kScreenW - 1 : x);
  fy = static_cast<int>(y < 0 ? 0 : y >= kScreenH ? kScreenH - 1 : y);
}

// Neighbouring bands meet without gap or overlap, as one's end is the next one's start. At h 1080
// frame row 0 covers target rows 0 to 2. At h 240 some frame rows cover none, and y0 equals y1.
void target_rows(const FrameFit& fit, int row0, int row1, int& y0, int& y1) {
  // Target row t shows frame row t * 480 / h: the first target row of frame
  // row r is ceil(r * h / 480).
  auto first = [&](int r) { return static_cast<int>((int64_t(r) * fit.h + kScreenH - 1) / kScreenH); };
  y0 = fit.y + first(row0);
  y1 = fit.y + first(row1);
}

// The lut needs an entry for each of the 256 pixel values. Borders around the picture are not
// written.
void scale_rows_32(const uint8_t* frame, const uint32_t* lut, uint8_t* target, int pitch, const FrameFit& fit, int row0,
                   int row1) {
  if (fit.w <= 0 || fit.h <= 0 || row0 >= row1) return;
  if (fit.whole) {
    const int s = fit.whole;
    for (int r = row0; r < row1; ++r) {
      const uint8_t* src = frame + r * kScreenW;
      uint8_t* first = target + size_t(fit.y + r * s) * pitch + size_t(fit.x) * 4;
      auto* d = reinterpret_cast<uint32_t*>(first);
      if (s == 1) {
        for (int x = 0; x < kScreenW; ++x) d[x] = lut[src[x]];
      } else if (s == 2) {
        // Two target pixels a store.
        auto* d2 = reinterpret_cast<uint64_t*>(first);
        for (int x = 0; x < kScreenW; ++x) {
          // Both halves hold the same colour, so byte order does not matter.
          const uint64_t c = lut[src[x]];
          uint64_t v = c | (c << 32);
          std::memcpy(&d2[x], &v, 8);
        }
      } else {
        for (int x = 0; x < kScreenW; ++x) {
          const uint32_t c = lut[src[x]];
          for (int k = 0; k < s; ++k) d[x * s + k] = c;
        }
      }
      // The other s - 1 rows are copies of the one just built.
      for (int k = 1; k < s; ++k) std::memcpy(first + size_t(k) * pitch, first, size_t(fit.w) * 4);
    }
    return;
  }
  // Any other size: the nearest source pixel, each distinct row built once.
  int y0, y1;
  target_rows(fit, row0, row1, y0, y1);
  // Source column for each target column, kept between calls and rebuilt only when the width
  // changes, the one thing it depends on.
  static std::vector<uint16_t> xmap;
  if (xmap.size() != size_t(fit.w)) {
    xmap.resize(size_t(fit.w));
    for (int x = 0; x < fit.w; ++x) xmap[size_t(x)] = static_cast<uint16_t>(int64_t(x) * kScreenW / fit.w);
  }
  int built = -1;
  uint8_t* built_row = nullptr;
  for (int ty = y0; ty < y1; ++ty) {
    const int r = static_cast<int>(int64_t(ty - fit.y) * kScreenH / fit.h);
    uint8_t* row = target + size_t(ty) * pitch + size_t(fit.x) * 4;
    // When enlarging, target rows showing the same frame row follow each other, so the one just
    // written is copied.
    if (r == built && built_row) {
      std::memcpy(row, built_row, size_t(fit.w) * 4);
      continue;
    }
    const uint8_t* src = frame + r * kScreenW;
    auto* d = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < fit.w; ++x) d[x] = lut[src[xmap[size_t(x)]]];
    built = r;
    built_row = row;
  }
}

}  // namespace host

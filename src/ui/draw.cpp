/*
 * Draws 8-bit pixels into BackBuffer, whose rows lie SCREEN_W bytes apart. Unscaled blits work out
 * the visible offsets once per axis and then copy without further bounds tests, while scaled blits
 * compute a source position for each pixel. Lines go through PutPixel and so obey ClipBox; blits,
 * fills and shading write the buffer directly and ignore it. The zooms are blocking loops that
 * restore a saved background, draw one size and present it. Handle overloads look up the bitmap
 * and pass it to the pointer versions.
 */
#include "ui/draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/timers.h"
#include "ui/picture.h"

ClipBoxRect ClipBox = {0, 0, SCREEN_W, SCREEN_H};

void set_clip_box(int left, int top, int right, int bottom) {
  ClipBox = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
             static_cast<int16_t>(bottom)};
}

void reset_clip_box() { ClipBox = {0, 0, SCREEN_W, SCREEN_H}; }

// The upper limit keeps a column inside its SCREEN_W-byte row, whatever logical size is set; the
// lower one keeps the clip limits derived from it from going negative.
int screen_width() { return std::clamp(iLogicalWidth, 1, SCREEN_W); }
int screen_height() { return std::clamp(iLogicalHeight, 1, SCREEN_H); }

namespace {

bool usable(const BitmapHeader* b) { return b && b->width > 0 && b->height > 0; }

// One axis of an unscaled blit: screen coordinate dst + k takes source index
// src + dir * k, for k in [0, n).
struct Axis {
  int dst;
  int n;
  int src;
  // Must be 1 or -1: clip_axis looks only at the sign and counts one source pixel per offset.
  int dir;
};

// The offsets k of an axis that land inside [lo, hi) on screen and inside
// [0, size) in the source. False when none do.
bool clip_axis(const Axis& a, int lo, int hi, int size, int& k0, int& k1) {
  // Works in 64 bits so that extreme coordinates cannot overflow. With dst -5, n 20, src 0, dir 1,
  // a screen range from 0 to 639 and size 16, the offsets kept are 5 to 15: the screen cuts the
  // start and the source cuts the end.
  int64_t b0 = 0, b1 = a.n;
  b0 = std::max<int64_t>(b0, int64_t(lo) - a.dst);
  b1 = std::min<int64_t>(b1, int64_t(hi) - a.dst);
  if (a.dir > 0) {
    b0 = std::max<int64_t>(b0, -int64_t(a.src));
    b1 = std::min<int64_t>(b1, int64_t(size) - a.src);
  } else {
    // Going backwards, src - k must stay in [0, size). With src 9 and size 8 the first usable
    // offset is 2 (index 7) and the last is 9 (index 0).
    b0 = std::max<int64_t>(b0, int64_t(a.src) - size + 1);
    b1 = std::min<int64_t>(b1, int64_t(a.src) + 1);
  }
  // Also catches a zero or negative n, so the callers' loops and copy lengths always have at least
  // one pixel.
  if (b0 >= b1) return false;
  k0 = static_cast<int>(b0);
  k1 = static_cast<int>(b1);
  return true;
}

// The unscaled blits. Rectangles crossing the right or bottom edge end one
// column and one row short of it (at width - 2 and height - 2).
void blit_unscaled(int x, int y, const BitmapHeader* bm, int sx, int sy, int width, int height, bool sprite) {
  if (!usable(bm)) return;
  const int bw = bm->width, bh = bm->height;
  const uint8_t* px = bitmap_pixels(bm);
  const uint8_t* remap = sprite ? colour_remap() : nullptr;
  const int right = screen_width() - 1, bottom = screen_height() - 1;

  if (height < 0) {
    // Transposed: source rows run along the screen's x, source columns along
    // its y; the image ends at row y + |height|.
    const int w = std::abs(width);
    Axis ax{x, w, sy, 1};                    // screen column <- source row
    // The bottom of the image is what stays fixed: with y 10, height -40 and a bitmap 30 wide, the
    // columns fill screen rows 20 to 49. A bitmap wider than |height| starts above y.
    Axis ay{y + (-height) - bw, bw, sx, 1};  // screen row <- source column
    int i0, i1, j0, j1;
    if (!clip_axis(ax, 0, right, bh, i0, i1) || !clip_axis(ay, 0, bottom, bw, j0, j1)) return;
    for (int j = j0; j < j1; ++j) {
      uint8_t* dst = BackBuffer + static_cast<size_t>(ay.dst + j) * SCREEN_W;
      const int col = ay.src + j;
      for (int i = i0; i < i1; ++i) {
        // Stepping one screen column moves a whole source row, hence the factor bw on i; the
        // source column stays the same along a screen row.
        uint8_t p = px[static_cast<size_t>(ax.src + i) * bw + col];
        if (sprite) {
          if (!p) continue;
          if (remap) p = remap[p];
        }
        dst[ax.dst + i] = p;
      }
    }
    return;
  }

  const bool mirrored = sprite && width < 0;
  const int w = mirrored ? -width : width;
  if (w <= 0 || height == 0) return;
  // Mirrored, the leftmost screen column takes the last source column of the rectangle: with sx 0
  // and a width of 8, x shows column 7 and x + 7 shows column 0.
  Axis ax = mirrored ? Axis{x, w, sx + w - 1, -1} : Axis{x, w, sx, 1};
  Axis ay{y, height, sy, 1};
  int i0, i1, j0, j1;
  if (!clip_axis(ax, 0, right, bw, i0, i1) || !clip_axis(ay, 0, bottom, bh, j0, j1)) return;
  for (int j = j0; j < j1; ++j) {
    // Offsets i0 .. i1 - 1 of the row, on screen and in the source.
    uint8_t* dst = BackBuffer + static_cast<size_t>(y + j) * SCREEN_W + (x + i0);
    const uint8_t* src = px + static_cast<size_t>(sy + j) * bw;
    const int n = i1 - i0;
    if (!sprite) {
      std::memcpy(dst, src + sx + i0, static_cast<size_t>(n));
    } else if (mirrored) {
      // Skips the columns cut off on the left. With x -3, sx 0 and a width of 8, i0 is 3 and the
      // first visible pixel comes from column 7 - 3 = 4; the loop then walks left in the source.
      const uint8_t* s = src + (ax.src - i0);
      for (int k = 0; k < n; ++k) {
        uint8_t p = *(s - k);
        if (!p) continue;
        dst[k] = remap ? remap[p] : p;
      }
    } else {
      const uint8_t* s = src + sx + i0;
      if (remap) {
        for (int k = 0; k < n; ++k)
          if (uint8_t p = s[k]) dst[k] = remap[p];
      } else {
        // Eight pixels at a time: a byte mask of the non-zero source pixels
        // merges source and screen.
        int k = 0;
        for (; k + 8 <= n; k += 8) {
          uint64_t v, d;
          // memcpy allows the eight bytes to start at an unaligned address, which a cast to
          // uint64_t* would not.
          std::memcpy(&v, s + k, 8);
          if (!v) continue;
          std::memcpy(&d, dst + k, 8);
          const uint64_t lo7 = 0x7F7F7F7F7F7F7F7FULL;
          // Adding 0x7F to the low seven bits sets the top bit unless they are 0, and the OR with
          // v covers the byte 0x80. The largest sum is 0xFE, so nothing carries into the next
          // byte: 0x05 gives 0x84, 0x00 gives 0x7F.
          const uint64_t high = (((v & lo7) + lo7) | v) & ~lo7;  // 0x80 in every non-zero byte
          // Turns each 0x80 into 1 and then into 0xFF, so the mask selects whole bytes: source
          // where non-zero, screen elsewhere.
          const uint64_t mask = (high >> 7) * 0xFF;
          d = (d & ~mask) | (v & mask);
          std::memcpy(dst + k, &d, 8);
        }
        // The last n % 8 pixels go one by one, because an eight-byte step would write past the
        // clipped width.
        for (; k < n; ++k)
          if (uint8_t p = s[k]) dst[k] = p;
      }
    }
  }
}

}  // namespace

MemHandle NewBitmap(int width, int height, int high) {
  if (width <= 0 || height <= 0 || width > dv::MAX_BITMAP_SIDE || height > dv::MAX_BITMAP_SIDE) return -1;
  const int32_t size = static_cast<int32_t>(sizeof(BitmapHeader) + static_cast<size_t>(width) * height);
  const MemHandle h = high ? MemAllocHigh(size) : MemAlloc(size);
  if (h < 0) return -1;
  if (high) MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  auto* p = static_cast<uint8_t*>(MemDeref(h));
  if (!p) return -1;
  // The clear covers the header's bytes as well, so the header has to be written after it. Zero
  // pixels are transparent to the sprite blits.
  std::memset(p, 0, static_cast<size_t>(size));
  write_bitmap_header(p, {static_cast<int16_t>(width), static_cast<uint16_t>(height), KIND_NATURAL, 0, BITMAP_TAG});
  return h;
}

// The new block belongs to the caller. Its rows keep the requested width even when part of the
// rectangle is off screen: with x -1, screen column 0 lands in bitmap column 1 and column 0 stays
// 0.
MemHandle GrabScreenRect(int x, int y, int width, int height) {
  const MemHandle h = NewBitmap(width, height, 0);
  if (h < 0) return -1;
  uint8_t* px = static_cast<uint8_t*>(MemDeref(h)) + sizeof(BitmapHeader);
  const int sw = screen_width(), sh = screen_height();
  // The part of the rectangle that lies on the logical screen.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t(x) + width, sw));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t(y) + height, sh));
  // The test of x0 < x1 matters for a rectangle wholly to one side of the screen: a negative width
  // cast to size_t would be a huge copy.
  for (int yy = y0; yy < y1 && x0 < x1; ++yy)
    std::memcpy(px + static_cast<size_t>(yy - y) * width + (x0 - x),
                BackBuffer + static_cast<size_t>(yy) * SCREEN_W + x0, static_cast<size_t>(x1 - x0));
  return h;
}

void BlitOpaque(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height) {
  if (!usable(bitmap)) return;
  blit_unscaled(x - bitmap->marker, y, bitmap, sx, sy, width, height, false);
}

void BlitSprite(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height) {
  blit_unscaled(x, y, bitmap, sx, sy, width, height, true);
}

void BlitBitmap(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height) {
  if (!usable(bitmap)) return;
  // Only the sprite path gets the marker subtracted here; BlitScaled does its own anchoring and
  // would shift twice.
  if (bitmap->kind == KIND_NATURAL)
    BlitSprite(x - bitmap->marker, y, bitmap, sx, sy, width, height);
  else
    BlitScaled(x, y, bitmap, sx, sy, width, height, 0x10000, 0x10000);
}

// Works out the target rectangle in scaled screen pixels, anchors it at the marker, cuts it to the
// bitmap and the screen, and only then samples the nearest source pixel for each screen pixel. The
// effective factor is the source step per screen pixel in 16.16: kind 5 at 0x10000 steps by 1,
// kind 10 by 2, so it is drawn at half size.
void BlitScaled(int x, int y, const BitmapHeader* bm, int sx, int sy, int width, int height, int32_t x_factor,
                int32_t y_factor) {
  if (!usable(bm)) return;
  const int sw = screen_width(), sh = screen_height();
  const int bw = bm->width, bh = bm->height;
  // The kind scales the factors.
  const int64_t fx = int64_t(bm->kind) * x_factor / 5, fy = int64_t(bm->kind) * y_factor / 5;
  // Both are divisors below. A tiny factor can reach 0 through the division by 5.
  if (fx == 0 || fy == 0) return;
  // Sizes use the magnitudes alone; the sign only takes part in choosing the filter. A width of
  // 100 at 0x20000 gives a scaled size of 50.
  const int64_t ax = fx < 0 ? -fx : fx, ay = fy < 0 ? -fy : fy;
  // Scaled sizes of the bitmap and its marker.
  int64_t SW = (int64_t(bw) << 16) / ax;
  int64_t SH = (int64_t(bh) << 16) / ay;
  const int64_t SM = (int64_t(bm->marker) << 16) / ax;
  // Mirroring and transposing.
  bool mirrored = false, transposed = false;
  int64_t X = x, Y = y, W = width, H = height, SX = sx, SY = sy;
  if (W < 0) {
    mirrored = true;
    W = -W;
  }
  if (H < 0) {
    transposed = true;
    H = -H;
    // Keeps the bottom edge where the caller put it. With Y 10, H 40 and SW 60 the top moves to
    // -10 and H grows to 60, so the bottom is still at 50.
    const int64_t ny = Y + H - SW;
    if (ny < Y) H += Y - ny;
    Y = ny;
  }
  // Anchor at the marker: (x, y) is where the marker lands and the width
  // is a window centred on it.
  const int64_t half = W / 2;
  // Upright at 1:1 with x 100 and W 60: a marker at 20 fits in the left half, so X becomes 80. A
  // marker at 50 does not, so X becomes 70 and the source starts 20 columns later, which still
  // puts column 50 at screen column 100.
  if (SM != 0) {
    if (SM <= half) {
      X -= mirrored ? SH - SM : SM;
    } else {
      X -= half;
      const int64_t move = (ax * (SM - half)) >> 16;
      if (transposed)
        SY += move;
      else
        SX += move;
    }
  }
  // Wholly off screen: nothing; the right and bottom edges cut.
  if (X > sw - 1 || X + W - 1 < 0 || Y > sh - 1 || Y + H - 1 < 0) return;
  if (X + W > sw - 1) W = sw - 1 - X;
  if (Y + H > sh - 1) H = sh - 1 - Y;
  // Transposed, the scaled sizes change places.
  if (transposed) std::swap(SW, SH);
  // Limits of the sprite.
  if (SM != 0 && SM > half) {
    // The source start has moved on by SM - half, so less of the bitmap is left: with SW 70, SM 50
    // and half 30 only 50 columns remain.
    if (half + (SW - SM) < W) W = half + (SW - SM);
  } else if (W > SW) {
    W = SW;
  } else if (SM != 0 && half > SM) {
    // The left part is only as wide as the marker offset, while the right part ends at half the
    // window: with SM 20 and half 30, 50 columns are drawn.
    W = half + SM;
  }
  if (H > SH) H = SH;
  if (W <= 0 || H <= 0) return;
  // The left and top edges cut the rectangle: the source start moves on by
  // the scaled length of the cut and the sampling starts again from there.
  if (X < 0) {
    W += X;
    // Upright at 0x20000, ten columns cut on the left move the source start on by 20. X is
    // negative, so the subtraction adds, and the shift rounds a fractional step up to the next
    // source column.
    SX -= (ax * X) >> 16;
    X = 0;
  }
  if (Y < 0) {
    H += Y;
    SY -= (ay * Y) >> 16;
    Y = 0;
  }
  if (X + W > sw - 1) W = sw - 1 - X;
  if (Y + H > sh - 1) H = sh - 1 - Y;
  if (W <= 0 || H <= 0) return;

  // Drawing.
  const uint8_t* px = bitmap_pixels(bm);
  const uint8_t* remap = colour_remap();
  const bool negative = fx < 0 || fy < 0;
  // Filtering costs four reads and three blends per pixel, so it needs a negative factor, an
  // upright image and at least one axis reduced to half size or smaller.
  const bool filtered = !transposed && negative && !(ax < 0x20000 && ay < 0x20000);
  // Clamping repeats the last row or column when the filter asks for a neighbour beyond the edge.
  auto at = [&](int64_t r, int64_t c) -> uint8_t {
    r = std::clamp<int64_t>(r, 0, bh - 1);
    c = std::clamp<int64_t>(c, 0, bw - 1);
    return px[r * bw + c];
  };
  for (int64_t j = 0; j < H; ++j) {
    uint8_t* row = BackBuffer + (Y + j) * SCREEN_W;
    // Computed afresh from j, so rounding does not build up: at 0x18000 the rows 0, 1, 2, 3 take
    // source offsets 0, 1, 3, 4.
    const int64_t vj = (j * ay) >> 16;
    for (int64_t i = 0; i < W; ++i) {
      int64_t r, c;
      if (transposed) {
        r = SY + ((((mirrored ? W - 1 - i : i)) * ax) >> 16);
        c = SX + vj;
      } else {
        c = SX + ((i * ax) >> 16);
        r = SY + vj;
      }
      // A source start from the caller may lie outside the bitmap; such pixels are left as
      // background instead of being clamped to the edge.
      if (r < 0 || r >= bh || c < 0 || c >= bw) continue;
      uint8_t p;
      // With blend's 60/40 weights the four pixels count for about 36, 24, 24 and 16 percent. The
      // result may be colour 0, which the next test then leaves undrawn.
      if (filtered)
        p = blend(blend(at(r, c), at(r, c + 1)), blend(at(r + 1, c), at(r + 1, c + 1)));
      else
        p = px[r * bw + c];
      if (!p) continue;
      row[X + i] = remap ? remap[p] : p;
    }
  }
}

// Multiplying by 256 turns 1/256 units into 16.16: 512 becomes 0x20000, which is half size.
void BlitScaledXY(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height, int factor) {
  BlitScaled(x, y, bitmap, sx, sy, width, height, factor * 256, factor * 256);
}
void BlitScaledX(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height, int factor) {
  BlitScaled(x, y, bitmap, sx, sy, width, height, factor * 256, 0x10000);
}
void BlitScaledY(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height, int factor) {
  BlitScaled(x, y, bitmap, sx, sy, width, height, 0x10000, factor * 256);
}

void BlitOpaque(int x, int y, MemHandle b, int sx, int sy, int w, int h) {
  BlitOpaque(x, y, dv::bitmap_of(b), sx, sy, w, h);
}
void BlitSprite(int x, int y, MemHandle b, int sx, int sy, int w, int h) {
  BlitSprite(x, y, dv::bitmap_of(b), sx, sy, w, h);
}
void BlitBitmap(int x, int y, MemHandle b, int sx, int sy, int w, int h) {
  BlitBitmap(x, y, dv::bitmap_of(b), sx, sy, w, h);
}
void BlitScaled(int x, int y, MemHandle b, int sx, int sy, int w, int h, int32_t xf, int32_t yf) {
  BlitScaled(x, y, dv::bitmap_of(b), sx, sy, w, h, xf, yf);
}
void BlitScaledXY(int x, int y, MemHandle b, int sx, int sy, int w, int h, int factor) {
  BlitScaledXY(x, y, dv::bitmap_of(b), sx, sy, w, h, factor);
}
void BlitScaledX(int x, int y, MemHandle b, int sx, int sy, int w, int h, int factor) {
  BlitScaledX(x, y, dv::bitmap_of(b), sx, sy, w, h, factor);
}
void BlitScaledY(int x, int y, MemHandle b, int sx, int sy, int w, int h, int factor) {
  BlitScaledY(x, y, dv::bitmap_of(b), sx, sy, w, h, factor);
}

namespace {
// One zoom frame at 1/v of full size. The background goes back first to wipe the previous step.
// With x 100, start_x 20 and v 4 the picture is placed at 40 with factor 0x40000. Timers are
// serviced here because the zoom loops do not return until they are done.
void zoom_step(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height,
               const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w, int span_h,
               int v) {
  if (saved) BlitOpaque(span_x, span_y, saved, 0, 0, span_w, span_h);
  BlitScaled(start_x + (x - start_x) / v, start_y + (y - start_y) / v, bitmap, sx, sy, width, height, v * 0x10000,
             v * 0x10000);
  present_frame();
  BeginFrame();
  service_timers();
}
}  // namespace

void ZoomBitmapIn(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height,
                  const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w, int span_h) {
  // Ends with v = 1, so the last presented step is the full picture at (x, y).
  for (int v = 128; v >= 1; v /= 2)
    zoom_step(x, y, bitmap, sx, sy, width, height, saved, start_x, start_y, span_x, span_y, span_w, span_h, v);
}

void ZoomBitmapOut(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height,
                   const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w,
                   int span_h) {
  for (int v = 1; v <= 128; v *= 2)
    zoom_step(x, y, bitmap, sx, sy, width, height, saved, start_x, start_y, span_x, span_y, span_w, span_h, v);
  // The last step still shows the picture at 1/128, so the background is restored and presented
  // once more.
  if (saved) BlitOpaque(span_x, span_y, saved, 0, 0, span_w, span_h);
  present_frame();
  BeginFrame();
}

// The handles are looked up again at every step: presenting a frame may
// move unlocked blocks.
void ZoomBitmapIn(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height, MemHandle saved, int start_x,
                  int start_y, int span_x, int span_y, int span_w, int span_h) {
  for (int v = 128; v >= 1; v /= 2)
    zoom_step(x, y, dv::bitmap_of(bitmap), sx, sy, width, height, dv::bitmap_of(saved), start_x, start_y, span_x,
              span_y, span_w, span_h, v);
}

void ZoomBitmapOut(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height, MemHandle saved, int start_x,
                   int start_y, int span_x, int span_y, int span_w, int span_h) {
  for (int v = 1; v <= 128; v *= 2)
    zoom_step(x, y, dv::bitmap_of(bitmap), sx, sy, width, height, dv::bitmap_of(saved), start_x, start_y, span_x,
              span_y, span_w, span_h, v);
  // Looked up again because the last step presented a frame after its own lookup.
  if (const BitmapHeader* b = dv::bitmap_of(saved)) BlitOpaque(span_x, span_y, b, 0, 0, span_w, span_h);
  present_frame();
  BeginFrame();
}

void PutPixel(int x, int y, int colour) {
  // Protects the buffer on its own: set_clip_box accepts limits beyond the screen, so the clip
  // test cannot replace this one.
  if (x < 0 || y < 0 || x >= screen_width() || y >= screen_height()) return;
  if (x < ClipBox.left || x >= ClipBox.right || y < ClipBox.top || y >= ClipBox.bottom) return;
  BackBuffer[static_cast<size_t>(y) * SCREEN_W + x] = static_cast<uint8_t>(colour);
}

int GetPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= screen_width() || y >= screen_height()) return 0;
  return BackBuffer[static_cast<size_t>(y) * SCREEN_W + x];
}

namespace {
// Bresenham from (x0, y0) to (x1, y1) inclusive; 45-degree lines are y-major.
template <class Plot>
void walk_line(int x0, int y0, int x1, int y1, Plot plot) {
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const int stepx = dx < 0 ? -1 : 1, stepy = dy < 0 ? -1 : 1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  int64_t x = x0, y = y0;
  if (ady >= adx) {
    int64_t e = 2 * adx - ady;
    for (int64_t k = 0; k <= ady; ++k) {
      plot(x, y);
      if (e >= 0) {
        x += stepx;
        e -= 2 * ady;
      }
      e += 2 * adx;
      y += stepy;
    }
  } else {
    // From (0, 0) to (4, 2) e starts at 0 and the plotted points are (0, 0), (1, 1), (2, 1), (3,
    // 2), (4, 2). A tie steps at once, so the same line drawn from the other end can touch
    // different pixels.
    int64_t e = 2 * ady - adx;
    for (int64_t k = 0; k <= adx; ++k) {
      plot(x, y);
      if (e >= 0) {
        y += stepy;
        e -= 2 * adx;
      }
      e += 2 * ady;
      x += stepx;
    }
  }
}

void plot(int64_t x, int64_t y, int colour) {
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
  PutPixel(static_cast<int>(x), static_cast<int>(y), colour);
}
}  // namespace

// Clipping happens pixel by pixel, so the time taken grows with the full length of the line,
// including what lies off screen.
void DrawLine(int x0, int y0, int x1, int y1, int colour) {
  walk_line(x0, y0, x1, y1, [&](int64_t x, int64_t y) { plot(x, y, colour); });
}

void DrawDashedLine(int x0, int y0, int x1, int y1, int colour_a, int colour_b) {
  int64_t count = 0;
  walk_line(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
    // Pixels 0 to 8 take the first colour and 9 to 17 the second. Clipped pixels are counted too,
    // so the dashes do not shift when part of the line is hidden.
    plot(x, y, (count / 9) % 2 == 0 ? colour_a : colour_b);
    ++count;
  });
}

void fill_rect(int x, int y, int width, int height, int colour) {
  // Fixed 640 x 480, whatever the logical size.
  x = std::clamp(x, 0, SCREEN_W - 1);
  // Moving the corner inside does not shorten the fill: x -5 with width 10 fills columns 0 to 9.
  y = std::clamp(y, 0, SCREEN_H - 1);
  if (width < 0 || height < 0) return;
  // With x 600 and width 100 the width becomes 39, ending at column 638. At x 639 it becomes 0 and
  // nothing is drawn.
  if (int64_t(x) + width >= SCREEN_W) width = SCREEN_W - 1 - x;
  if (int64_t(y) + height >= SCREEN_H) height = SCREEN_H - 1 - y;
  if (width <= 0) return;
  for (int r = y; r <= y + height; ++r)
    std::memset(BackBuffer + static_cast<size_t>(r) * SCREEN_W + x, colour & 0xFF, static_cast<size_t>(width));
}

void draw_rect(int x, int y, int width, int height, int colour) {
  if (x < 0 || y < 0 || width < 0 || height < 0) return;
  // Both ends are included, so a width of 10 spans 11 columns. The edges are lines and therefore
  // obey the clip box, unlike fill_rect.
  DrawLine(x, y, x + width, y, colour);
  DrawLine(x, y, x, y + height, colour);
  DrawLine(x + width, y + height, x + width, y, colour);
  DrawLine(x + width, y + height, x, y + height, colour);
}

// Covers exactly height rows, unlike fill_rect. Each pass maps what is already there, so shading
// twice compounds: formula row 33 turns 100 into 50, then into 25.
void shade_rect(int x, int y, int width, int height, int row) {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  const uint8_t* t = shade_row(row);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t(x) + width, SCREEN_W));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t(y) + height, SCREEN_H));
  for (int r = y; r < y1; ++r) {
    uint8_t* p = BackBuffer + static_cast<size_t>(r) * SCREEN_W;
    for (int c = x; c < x1; ++c)
      if (p[c] != 254) p[c] = t[p[c]];
  }
}

void draw_bevel_box(int x, int y, int w, int h, int c) {
  // The edge colours wrap within a byte: c 1 gives a dark edge of 255. The face is painted first
  // because the edge fills overlap it, each height of 1 covering two rows.
  const int face = c & 0xFF, light = (c + 2) & 0xFF, dark = (c - 2) & 0xFF;
  fill_rect(x + 1, y + 1, w - 1, h - 1, face);
  fill_rect(x, y, w, 1, light);
  fill_rect(x + w, y, 1, h + 1, light);
  fill_rect(x, y + 1, 1, h - 1, dark);
  fill_rect(x, y + h, w, 1, dark);
  if (fFullRes) {
    fill_rect(x - 1, y - 1, w + 2, 1, light);
    fill_rect(x + w - 1, y + 1, 1, h - 1, light);
    fill_rect(x - 1, y, 1, h + 1, dark);
    fill_rect(x + 1, y + h - 1, w - 2, 1, dark);
  }
}

// The strips and the face do not overlap, which matters because a pixel covered twice would be
// shaded twice. Rows r + 1 and r - 1 may leave the table at its ends; shade_row clamps them.
void draw_shaded_box(int x, int y, int w, int h, int r) {
  shade_rect(x + 1, y + 1, w - 2, h - 2, r);
  shade_rect(x, y, w, 1, r + 1);
  shade_rect(x + w, y, 1, h + 1, r + 1);
  shade_rect(x, y + 1, 1, h - 1, r - 1);
  shade_rect(x, y + h, w, 1, r - 1);
  if (fFullRes) {
    shade_rect(x - 1, y - 1, w + 2, 1, r + 1);
    shade_rect(x + w - 1, y + 1, 1, h - 1, r + 1);
    shade_rect(x - 1, y, 1, h + 1, r - 1);
    shade_rect(x + 1, y + h - 1, w - 2, 1, r - 1);
  }
}

namespace {
// The background a zooming box is drawn over: from (x - 1, y - 1), w + 3
// columns and h + 3 rows, the whole of the box drawn at full resolution
// (its bottom edge is a fill of two rows, y + h and y + h + 1), so that no
// line of it stays behind once the box has closed.
constexpr int kBoxSaveExtraRows = 3;
// Draws the box at 1/g of its size about the same centre: w 200 at g 4 gives a width of 50
// starting at x + 75. Restoring the background first is what lets a closing box shrink cleanly.
// value is a shade row when shaded is set, otherwise a colour.
void box_step(int x, int y, int w, int h, int value, MemHandle saved, int g, bool shaded) {
  BlitOpaque(x - 1, y - 1, saved, 0, 0, w + 3, h + kBoxSaveExtraRows);
  const int bw = w / g, bh = h / g;
  const int bx = x + (w - bw) / 2, by = y + (h - bh) / 2;
  if (shaded)
    draw_shaded_box(bx, by, bw, bh, value);
  else
    draw_bevel_box(bx, by, bw, bh, value);
  present_frame();
  BeginFrame();
}
void box_open(int x, int y, int w, int h, int value, MemHandle saved, bool shaded) {
  for (int g = 128; g >= 1; g /= 2) box_step(x, y, w, h, value, saved, g, shaded);
}
// At g 128 a small box is still on screen, so the loop is followed by a last restore and present.
void box_close(int x, int y, int w, int h, int value, MemHandle saved, bool shaded) {
  for (int g = 1; g <= 128; g *= 2) box_step(x, y, w, h, value, saved, g, shaded);
  BlitOpaque(x - 1, y - 1, saved, 0, 0, w + 3, h + kBoxSaveExtraRows);
  present_frame();
  BeginFrame();
}
}  // namespace

void zoom_open_box(int x, int y, int w, int h, int colour, MemHandle saved) {
  box_open(x, y, w, h, colour, saved, false);
}
void zoom_close_box(int x, int y, int w, int h, int colour, MemHandle saved) {
  box_close(x, y, w, h, colour, saved, false);
}
void zoom_open_shaded_box(int x, int y, int w, int h, int row, MemHandle saved) {
  box_open(x, y, w, h, row, saved, true);
}
void zoom_close_shaded_box(int x, int y, int w, int h, int row, MemHandle saved) {
  box_close(x, y, w, h, row, saved, true);
}

int FileExists(const char* name) { return name && LocateFile(name) == 0 ? 1 : 0; }

void PutPCX(const uint8_t* image, size_t image_size, int x, int y, int width, int height, const char* path) {
  if (!path) return;
  // A picture needs at least one pixel and must fit the header's fields.
  if (width <= 0 || height <= 0 || width > 0xFFFE || height > 0xFFFF) return;
  // Rows of the even width, taken from the image; pixels outside it are 0.
  const int w2 = (width + 1) & ~1;
  // Counts complete rows only: 1000 bytes give one row, and the remaining 360 are not read. A null
  // image gives none, so the picture is written as all zeros.
  const int64_t rows = image ? static_cast<int64_t>(image_size / SCREEN_W) : 0;
  std::vector<uint8_t> px(static_cast<size_t>(w2) * height, 0);
  for (int j = 0; j < height; ++j) {
    const int64_t sy = int64_t(y) + j;
    if (sy < 0 || sy >= rows) continue;
    for (int i = 0; i < w2; ++i) {
      const int64_t sx = int64_t(x) + i;
      // For an odd width the added last column also comes from the image where it exists: width 5
      // is written as 6 real columns.
      if (sx >= 0 && sx < SCREEN_W) px[static_cast<size_t>(j) * w2 + i] = image[sy * SCREEN_W + sx];
    }
  }
  // The palette as loaded, its components as they are.
  const std::vector<uint8_t> out = host::encode_pcx8(px.data(), w2, height, w2, Palette, host::PcxStyle::Literal);
  if (out.empty() || !dv::write_game_file_atomic(path, out.data(), out.size()))
    fatal_error("ERROR in PutPCX - unable to open file: %s\n", path);
}

void PutPCX(MemHandle image, int x, int y, int width, int height, const char* path) {
  const auto* p = static_cast<const uint8_t*>(MemDeref(image));
  // A handle without memory writes no file and raises no error, unlike a failed write.
  if (!p) return;
  // The back buffer is a block outside the pool, whose size the pool does not
  // know.
  const size_t size = p == BackBuffer ? sizeof BackBuffer : static_cast<size_t>(std::max<int32_t>(MemSize(image), 0));
  PutPCX(p, size, x, y, width, height, path);
}

void PutPCX(int x, int y, int width, int height, const char* path) {
  PutPCX(BackBuffer, sizeof BackBuffer, x, y, width, height, path);
}

// Lowers the index itself instead of using a shade row, so 10 becomes 7 and 2 becomes 0, and
// repeated calls go on darkening. The limits are the full SCREEN_W x SCREEN_H, not the logical
// size.
void DarkenRect(int x, int y, int w, int h) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(SCREEN_W, x + w), y1 = std::min(SCREEN_H, y + h);
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      uint8_t& p = BackBuffer[j * SCREEN_W + i];
      p = p >= 3 ? static_cast<uint8_t>(p - 3) : 0;
    }
}

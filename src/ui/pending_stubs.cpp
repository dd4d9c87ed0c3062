// Stand-ins for services that live in other modules (see pending.h).
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/display.h"
#include "platform/input.h"
#include "ui/pending.h"

namespace dv {
// A width or height of zero or less leaves the bitmap empty; otherwise the pixels start as 0.
Bitmap::Bitmap(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // The cast comes before the multiplication, so the product is worked out in size_t and not in
  // int.
  bytes_.assign(sizeof(BitmapHeader) + static_cast<size_t>(width) * height, 0);
  BitmapHeader h{static_cast<int16_t>(width), static_cast<uint16_t>(height), 5, 0, 11};
  std::memcpy(bytes_.data(), &h, sizeof h);
}
}  // namespace dv

namespace {
// Clips each pixel to the screen, so the drawing calls built on it may run past any edge. Only the
// low byte of the colour is kept.
void put(int x, int y, int c) {
  if (x >= 0 && y >= 0 && x < SCREEN_W && y < SCREEN_H) BackBuffer[y * SCREEN_W + x] = static_cast<uint8_t>(c);
}
// Copies pixel by pixel and skips source positions outside the bitmap without shifting the rest:
// with sx = -2 the first two target columns stay untouched and bitmap column 0 lands at x + 2.
void blit(int x, int y, const BitmapHeader* b, int sx, int sy, int w, int h, bool skip0) {
  if (!b) return;
  const uint8_t* px = reinterpret_cast<const uint8_t*>(b) + sizeof(BitmapHeader);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int bx = sx + i, by = sy + j;
      if (bx < 0 || by < 0 || bx >= b->width || by >= b->height) continue;
      uint8_t c = px[by * b->width + bx];
      // With skip0 set, colour 0 is transparent and the screen shows through.
      if (skip0 && c == 0) continue;
      put(x + i, y + j, c);
    }
}
}  // namespace

// The result has the full size asked for even when part of it lies off the screen. Those pixels
// stay 0, so with x = -2 columns 0 and 1 are 0 and column 2 holds screen column 0.
dv::Bitmap GrabScreenRect(int x, int y, int width, int height) {
  dv::Bitmap b(width, height);
  if (b.empty()) return b;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      int sx = x + i, sy = y + j;
      if (sx >= 0 && sy >= 0 && sx < SCREEN_W && sy < SCREEN_H) b.pixels()[j * width + i] = BackBuffer[sy * SCREEN_W + sx];
    }
  return b;
}
void BlitOpaque(int x, int y, const BitmapHeader* b, int sx, int sy, int w, int h) { blit(x, y, b, sx, sy, w, h, false); }
void BlitSprite(int x, int y, const BitmapHeader* b, int sx, int sy, int w, int h) { blit(x, y, b, sx, sy, w, h, true); }
void BlitBitmap(int x, int y, const BitmapHeader* b, int sx, int sy, int w, int h) { blit(x, y, b, sx, sy, w, h, true); }
// The last row is included but the last column is not: w = 20, h = 10 fills 20 columns and 11
// rows.
void fill_rect(int x, int y, int w, int h, int c) {
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i < w; ++i) put(x + i, y + j, c);
}
// Both far edges are included, so the outline spans w + 1 by h + 1 pixels.
void draw_rect(int x, int y, int w, int h, int c) {
  for (int i = 0; i <= w; ++i) put(x + i, y, c), put(x + i, y + h, c);
  for (int j = 0; j <= h; ++j) put(x, y + j, c), put(x + w, y + j, c);
}
void shade_rect(int x, int y, int w, int h, int) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int px = x + i, py = y + j;
      if (px >= 0 && py >= 0 && px < SCREEN_W && py < SCREEN_H) {
        uint8_t& c = BackBuffer[py * SCREEN_W + px];
        // Halves the colour number, 200 becoming 100, and leaves 0, 1 and 254 alone. Shading the
        // same place twice halves it twice.
        if (c != 254 && c > 1) c = static_cast<uint8_t>(c / 2);
      }
    }
}
// Passes h - 1 because fill_rect includes its end row: h = 10 fills rows 0 to 9.
void draw_bevel_box(int x, int y, int w, int h, int c) { fill_rect(x, y, w, h - 1, c); }
void draw_shaded_box(int x, int y, int w, int h, int row) { shade_rect(x, y, w, h, row); }
void zoom_open_box(int, int, int, int, int, const BitmapHeader*) {}
// The saved background begins one pixel left of and above the box, hence the offset. Colour 0 is
// copied as well, since it belongs to the background.
void zoom_close_box(int x, int y, int w, int h, int, const BitmapHeader* saved) {
  if (saved) blit(x - 1, y - 1, saved, 0, 0, w + 3, h + 2, false);
}
void zoom_open_shaded_box(int, int, int, int, int, const BitmapHeader*) {}
void zoom_close_shaded_box(int x, int y, int w, int h, int, const BitmapHeader* saved) {
  if (saved) blit(x - 1, y - 1, saved, 0, 0, w + 3, h + 2, false);
}
void ZoomBitmapIn(int, int, const BitmapHeader*, int, int, int, int, const BitmapHeader*, int, int, int, int, int,
                  int) {
  present_frame();
}
// Here sx, sy, sw and sh are the span on the screen and not a source corner; the background goes
// back before the frame is presented.
void ZoomBitmapOut(int, int, const BitmapHeader*, int, int, int, int, const BitmapHeader* saved, int, int, int sx,
                   int sy, int sw, int sh) {
  if (saved) blit(sx, sy, saved, 0, 0, sw, sh, true);
  present_frame();
}

void SetFont(int) {}
int PrintText(int, int, const char* text, int) { return text && *text ? 10 : 0; }
int PrintTextF(int, int, int, const char* format, ...) { return format && *format ? 10 : 0; }
int PrintTextCentred(int, int, const char* text, int) { return text && *text ? 10 : 0; }
// Counts six pixels for each byte, format codes included: "^F08AB" measures 36.
int TextWidth(const char* text) { return text ? static_cast<int>(std::strlen(text)) * 6 : 0; }
// Ten pixels a line, with one line more than there are line breaks: "a\nb" gives 20, an empty text
// 10 and null 0. The text is left as it is.
int LayoutText(char* text) {
  if (!text) return 0;
  int lines = 1;
  for (const char* p = text; *p; ++p) lines += *p == '\n';
  return lines * 10;
}

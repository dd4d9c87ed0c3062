// Services of 2D drawing and fonts that the regions, menus and panels call.
// Until that module joins this tree, small stand-ins (pending_stubs.cpp)
// provide them with the same signatures.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/strtable.h"

// Sits directly in front of the pixels in one block of bytes, so a pixel address is the header's
// address plus sizeof(BitmapHeader). The width is signed and the height is not.
struct BitmapHeader {
  int16_t width;
  uint16_t height;
  int16_t kind;
  int16_t marker;
  int16_t tag;
};
// Five two-byte fields without padding. A new or wider field would move the start of the pixels in
// any block laid out with a ten-byte header.
static_assert(sizeof(BitmapHeader) == 10);

namespace dv {
// Owns header and pixels together. An empty vector stands for "no bitmap", and a copy of the
// object copies the pixels too.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);
  bool empty() const { return bytes_.empty(); }
  explicit operator bool() const { return !empty(); }
  // Null for an empty bitmap, which the blits accept and draw nothing for. The pointer goes stale
  // once the bitmap is reset, assigned to or destroyed.
  BitmapHeader* header() { return empty() ? nullptr : reinterpret_cast<BitmapHeader*>(bytes_.data()); }
  const BitmapHeader* header() const {
    return empty() ? nullptr : reinterpret_cast<const BitmapHeader*>(bytes_.data());
  }
  uint8_t* pixels() { return empty() ? nullptr : bytes_.data() + sizeof(BitmapHeader); }
  int width() const { return empty() ? 0 : header()->width; }
  int height() const { return empty() ? 0 : header()->height; }
  void reset() { bytes_.clear(); }

 private:
  // Either empty or the header followed by width * height bytes, row by row: a 4 x 3 bitmap takes
  // 10 + 12 = 22 bytes.
  std::vector<uint8_t> bytes_;
};
}  // namespace dv

#include "platform/display.h"
#include "platform/input.h"

// drawing
dv::Bitmap GrabScreenRect(int x, int y, int width, int height);
void BlitOpaque(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height);
void BlitSprite(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height);
void BlitBitmap(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height);
void fill_rect(int x, int y, int width, int height, int colour);
void draw_rect(int x, int y, int width, int height, int colour);
void shade_rect(int x, int y, int width, int height, int row);
void draw_bevel_box(int x, int y, int width, int height, int colour);
void draw_shaded_box(int x, int y, int width, int height, int row);
void zoom_open_box(int x, int y, int width, int height, int colour, const BitmapHeader* saved);
void zoom_close_box(int x, int y, int width, int height, int colour, const BitmapHeader* saved);
void zoom_open_shaded_box(int x, int y, int width, int height, int row, const BitmapHeader* saved);
void zoom_close_shaded_box(int x, int y, int width, int height, int row, const BitmapHeader* saved);
void ZoomBitmapIn(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height,
                  const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w, int span_h);
void ZoomBitmapOut(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height,
                   const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w,
                   int span_h);

// fonts
void SetFont(int n);
int PrintText(int x, int y, const char* text, int colour);
// The attribute lets the compiler check the arguments from the fifth on against the format, which
// is the fourth.
int PrintTextF(int x, int y, int colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
int PrintTextCentred(int x, int y, const char* text, int colour);
int TextWidth(const char* text);
// Takes a writable buffer, so a caller that needs its text unchanged passes a copy, as the
// description pop-up does with its body.
int LayoutText(char* text);

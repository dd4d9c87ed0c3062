// 2D drawing into the back buffer: blits of bitmaps (opaque, transparent,
// mirrored, transposed, recoloured, scaled, anchored at their marker), the
// grab of a screen rectangle, pixels and lines, filled, outlined and shaded
// rectangles, bevel boxes and their zoom animations, and the PCX writer.
//
// Every drawing stays inside the logical screen (iLogicalWidth x
// iLogicalHeight of the 640-pitch back buffer); PutPixel and text also stay
// inside the clip box.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/mem.h"
#include "ui/bitmap.h"
#include "ui/colour_tables.h"

// The clip box {left, top, right, bottom}: left <= x < right, top <= y < bottom.
struct ClipBoxRect {
  int16_t left, top, right, bottom;
};
extern ClipBoxRect ClipBox;
void set_clip_box(int left, int top, int right, int bottom);
// Back to {0, 0, 640, 480}.
void reset_clip_box();

// The logical screen size that drawing clips to.
int screen_width();
int screen_height();

// A new bitmap in the pool: width x height zero-filled pixels behind the
// header {w, h, 5, 0, 11}; high != 0 takes it from the top of the pool and
// locks it. -1 when the size is 0 or less or memory runs out.
MemHandle NewBitmap(int width, int height, int high);
// A new bitmap (low memory) holding that rectangle of the back buffer; the
// parts of the rectangle outside the logical screen stay 0. -1 on failure.
MemHandle GrabScreenRect(int x, int y, int width, int height);

// Copies a rectangle of the bitmap, every pixel, with its marker put at x. A
// negative height transposes: source row i goes to screen column x + i and
// source column j to screen row y + |height| - bitmap width + j.
void BlitOpaque(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height);
// Like BlitOpaque without the marker shift, skipping colour 0; a negative
// width mirrors (upright rectangles only); remapped while the remap is on.
void BlitSprite(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height);
// Kind 5: BlitSprite at x - marker; other kinds BlitScaled at 1.0.
void BlitBitmap(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height);
// Scaled transparent blit; the factors are 16.16 fixed point and divide the
// size (0x10000 draws 1:1, 0x20000 at half size); a negative factor asks for
// the filtered reduction.
void BlitScaled(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height, int32_t x_factor,
                int32_t y_factor);
// Factors in 1/256 (256 is 1.0).
void BlitScaledXY(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height, int factor);
void BlitScaledX(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height, int factor);
void BlitScaledY(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height, int factor);

// The picture grows from (start x, start y) to (x, y) in 8 presented steps,
// the saved background (null for none) drawn back at the span first.
void ZoomBitmapIn(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height,
                  const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w, int span_h);
// The same in reverse, then the background once more.
void ZoomBitmapOut(int x, int y, const BitmapHeader* bitmap, int sx, int sy, int width, int height,
                   const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w, int span_h);

// The same operations on bitmaps in the pool (memory or resource handles; a
// bad handle, -1 for a saved background, draws nothing).
void BlitOpaque(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height);
void BlitSprite(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height);
void BlitBitmap(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height);
void BlitScaled(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height, int32_t x_factor,
                int32_t y_factor);
void BlitScaledXY(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height, int factor);
void BlitScaledX(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height, int factor);
void BlitScaledY(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height, int factor);
void ZoomBitmapIn(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height, MemHandle saved, int start_x,
                  int start_y, int span_x, int span_y, int span_w, int span_h);
void ZoomBitmapOut(int x, int y, MemHandle bitmap, int sx, int sy, int width, int height, MemHandle saved, int start_x,
                   int start_y, int span_x, int span_y, int span_w, int span_h);

void PutPixel(int x, int y, int colour);
// The pixel, or 0 outside the logical screen.
int GetPixel(int x, int y);
void DrawLine(int x0, int y0, int x1, int y1, int colour);
// The same line in runs of 9 pixels, colour a first.
void DrawDashedLine(int x0, int y0, int x1, int y1, int colour_a, int colour_b);

// Fills columns x .. x + width - 1 of rows y .. y + height (height + 1 rows);
// x and y are first put inside 640 x 480 and a fill reaching the right edge
// ends at column 638, one reaching the bottom at row 479.
void fill_rect(int x, int y, int width, int height, int colour);
// Outline from (x, y) to (x + width, y + height); nothing for a negative
// argument.
void draw_rect(int x, int y, int width, int height, int colour);
// Recolours every pixel through a shade row, keeping colour 254.
void shade_rect(int x, int y, int width, int height, int row);
void draw_bevel_box(int x, int y, int width, int height, int colour);
void draw_shaded_box(int x, int y, int width, int height, int row);
// Box zoom animations over a saved background (from GrabScreenRect of
// (x - 1, y - 1, width + 3, height + 2); -1 for none).
void zoom_open_box(int x, int y, int width, int height, int colour, MemHandle saved);
void zoom_close_box(int x, int y, int width, int height, int colour, MemHandle saved);
void zoom_open_shaded_box(int x, int y, int width, int height, int row, MemHandle saved);
void zoom_close_shaded_box(int x, int y, int width, int height, int row, MemHandle saved);

// 1 when the name is a known resource or a file of the installation (or the
// CD), else 0.
int FileExists(const char* name);

// Writes the rectangle (x, y, width, height) of a 640-pixel-wide 8-bit image
// of `image_size` bytes as a PCX file (version 5, run-length without runs,
// the palette as loaded). Pixels outside the image are written as 0. A file
// that cannot be written is fatal.
void PutPCX(const uint8_t* image, size_t image_size, int x, int y, int width, int height, const char* path);
// The same from a handle's memory (the back buffer's outside block included).
void PutPCX(MemHandle image, int x, int y, int width, int height, const char* path);
// The same from the back buffer.
void PutPCX(int x, int y, int width, int height, const char* path);

// Convenience forms taking owned bitmaps.
inline void BlitOpaque(int x, int y, const dv::Bitmap& b, int sx, int sy, int w, int h) {
  BlitOpaque(x, y, b.header(), sx, sy, w, h);
}
inline void BlitSprite(int x, int y, const dv::Bitmap& b, int sx, int sy, int w, int h) {
  BlitSprite(x, y, b.header(), sx, sy, w, h);
}
inline void BlitBitmap(int x, int y, const dv::Bitmap& b, int sx, int sy, int w, int h) {
  BlitBitmap(x, y, b.header(), sx, sy, w, h);
}

// Lowers every pixel of the rectangle by 3 palette steps (never below 0).
void DarkenRect(int x, int y, int w, int h);

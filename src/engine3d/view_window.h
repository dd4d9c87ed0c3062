// The view window: the rectangle of the back buffer the 3D view is drawn in,
// with the centre column, horizon row and focal length derived from it and
// the lens factor, recomputed on every change of margins, logical screen
// size or resolution. It also keeps what the renderer found under the mouse
// and hands it, once per frame, to the callbacks the current screen set.
#pragma once
#include <cstdint>

struct ViewWindowState {
  // Margins in logical pixels of the full-resolution screen.
  int32_t left, right, top, bottom;
  // The logical screen (640 x 480, or 320 x 240 at half resolution).
  int32_t screenWidth, screenHeight;
  // The window's last row (top + height).
  int32_t bottomRow;
  int32_t lens_factor;
};
extern ViewWindowState viewWindow;

// What lies under the mouse: a thing (kind 1) or the sector of a floor
// (kind 2); index -1 and kind 255 for none.
struct PickHitRecord {
  int32_t index;
  uint8_t kind;
  int32_t button;
};
extern PickHitRecord PickHit;
constexpr uint8_t PICK_THING = 1;
constexpr uint8_t PICK_FLOOR = 2;
constexpr uint8_t PICK_NONE = 255;

using PickCallback = void (*)(int32_t button, int32_t index, int32_t kind);
using ClickCallback = void (*)(int32_t button);

void set_view_window(int32_t x, int32_t y, int32_t width, int32_t height);
void set_view_margins(int32_t left, int32_t right, int32_t top, int32_t bottom);
void get_view_margins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom);
void resize_view(int32_t width, int32_t height);
void set_lens_factor(int32_t factor);
PickCallback set_pick_callback(int32_t kind, PickCallback callback);
ClickCallback set_left_click_callback(ClickCallback callback);
ClickCallback set_right_click_callback(ClickCallback callback);
void dispatch_view_pick();

namespace dv {
// Back to the start: no margins, 640 x 480, lens factor 4, no hit, no
// callbacks (tests).
void reset_view_window();
}  // namespace dv

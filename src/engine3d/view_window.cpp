/*
 * Turns margins, logical screen size and lens factor into the rectangle and lens values for the 3D
 * view, and delivers mouse clicks and picks to registered callbacks. Margin, size and lens changes
 * all end in set_view_window, which derives the values from the stored state. Dispatching consumes
 * the shared PickHit record and click flag, so a hit is delivered at most once.
 */
#include "engine3d/view_window.h"

#include "engine3d/fixed_math.h"
#include "engine3d/render.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/seams.h"

ViewWindowState viewWindow = {0, 0, 0, 0, SCREEN_W, SCREEN_H, SCREEN_H, 4};
PickHitRecord PickHit = {-1, PICK_NONE, 0};

namespace {
PickCallback g_thing_pick = nullptr;
PickCallback g_floor_pick = nullptr;
ClickCallback g_left_click = nullptr;
ClickCallback g_right_click = nullptr;
}  // namespace

void set_view_window(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (fFullRes) {
    --width;
    --height;
  }
  // A window squeezed to nothing by its margins still draws nothing sensible;
  // keep it one pixel so that no derived value divides by zero.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // Needs the clamped width. With factor 4 and a width of 639 the integer division gives 319.
  viewLens.focal = viewWindow.lens_factor * width / 8;
  viewLens.centreX = x + width / 2;
  // The pitch shift scales with window height: pitch 48 in a window 200 rows high moves the
  // horizon by 20 rows. The product is taken in 64 bits so it cannot overflow.
  viewLens.horizonY = y + height / 2 + static_cast<int32_t>(int64_t(camView.pitch) * height / 480);
  ViewRect.x = x;
  ViewRect.y = y;
  ViewRect.width = width;
  ViewRect.height = height;
  viewWindow.bottomRow = y + height;
  build_row_distances();
}

void set_view_margins(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  viewWindow.left = left;
  viewWindow.right = right;
  viewWindow.top = top;
  viewWindow.bottom = bottom;
  set_view_window(left, top, viewWindow.screenWidth - left - right, viewWindow.screenHeight - top - bottom);
}

void get_view_margins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom) {
  if (left) *left = viewWindow.left;
  if (right) *right = viewWindow.right;
  if (top) *top = viewWindow.top;
  if (bottom) *bottom = viewWindow.bottom;
}

void resize_view(int32_t width, int32_t height) {
  viewWindow.screenWidth = width;
  viewWindow.screenHeight = height;
  const ViewWindowState& w = viewWindow;
  // Stored margins are full-resolution pixels, so half resolution halves them: margins of 20 left
  // and right on a 320 screen leave 300 columns.
  if (fFullRes)
    set_view_window(w.left, w.top, width - w.left - w.right, height - w.top - w.bottom);
  else
    set_view_window(w.left / 2, w.top / 2, width - w.left / 2 - w.right / 2, height - w.top / 2 - w.bottom / 2);
}

void set_lens_factor(int32_t factor) {
  viewWindow.lens_factor = factor;
  resize_view(viewWindow.screenWidth, viewWindow.screenHeight);
}

PickCallback set_pick_callback(int32_t kind, PickCallback callback) {
  PickCallback* slot = kind == PICK_THING ? &g_thing_pick : kind == PICK_FLOOR ? &g_floor_pick : nullptr;
  // An unknown kind changes nothing and returns null, just as a first registration does.
  if (!slot) return nullptr;
  PickCallback old = *slot;
  *slot = callback;
  return old;
}

ClickCallback set_left_click_callback(ClickCallback callback) {
  ClickCallback old = g_left_click;
  g_left_click = callback;
  return old;
}

ClickCallback set_right_click_callback(ClickCallback callback) {
  ClickCallback old = g_right_click;
  g_right_click = callback;
  return old;
}

void dispatch_view_pick() {
  // A click without a matching callback stays pending for the pick below, which runs even when a
  // click callback has fired.
  if (fMouseClick) {
    if (PickHit.button == 2 && g_right_click) {
      g_right_click(2);
      fMouseClick = 0;
    } else if (PickHit.button == 1 && g_left_click) {
      g_left_click(1);
      fMouseClick = 0;
    }
  }
  if (PickHit.index != -1) {
    if (PickHit.kind == PICK_THING && g_thing_pick)
      g_thing_pick(PickHit.button, PickHit.index, PICK_THING);
    else if (PickHit.kind == PICK_FLOOR && g_floor_pick)
      g_floor_pick(PickHit.button, PickHit.index, PICK_FLOOR);
    fMouseClick = 0;
    // Cleared after the callback returns, so the callback can still read PickHit.
    PickHit.index = -1;
    PickHit.kind = PICK_NONE;
  }
}

namespace dv {
void reset_view_window() {
  viewWindow = {0, 0, 0, 0, SCREEN_W, SCREEN_H, SCREEN_H, 4};
  PickHit = {-1, PICK_NONE, 0};
  g_thing_pick = g_floor_pick = nullptr;
  g_left_click = g_right_click = nullptr;
  // Runs after the margins and lens factor are reset, because it derives the window from them.
  resize_view(fFullRes ? SCREEN_W : SCREEN_W / 2, fFullRes ? SCREEN_H : SCREEN_H / 2);
}
}  // namespace dv

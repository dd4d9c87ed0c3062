#include "engine3d/view_service.h"

#include "engine3d/level.h"
#include "engine3d/render.h"
#include "engine3d/view_window.h"

void ViewScenes::RenderView(int flags) {
  if (level_loaded) render_view(flags);
}

void ViewScenes::DispatchViewPick() { dispatch_view_pick(); }

// The hot key passes the greatest squared distance (10000: 100 map units).
void ViewScenes::UseLineInView(int reach) { use_line_in_view(reach); }

void ViewScenes::GetViewMargins(int* left, int* right, int* top, int* bottom) {
  int32_t l, r, t, b;
  get_view_margins(&l, &r, &t, &b);
  if (left) *left = l;
  if (right) *right = r;
  if (top) *top = t;
  if (bottom) *bottom = b;
}

void ViewScenes::SetViewMargins(int left, int right, int top, int bottom) {
  set_view_margins(left, right, top, bottom);
}

void ViewScenes::ResizeView(int width, int height) { resize_view(width, height); }

ViewScenes& engine_view_scenes() {
  static ViewScenes s;
  return s;
}

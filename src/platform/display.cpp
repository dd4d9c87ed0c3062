#include "platform/display.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/huge_static.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/seams.h"
#include "platform/timers.h"
#include "platform/services/scenes.h"

namespace {
struct Screen {
  uint8_t pixels[SCREEN_W * SCREEN_H];
};
}  // namespace
uint8_t (&BackBuffer)[SCREEN_W * SCREEN_H] = huge_static<Screen>().pixels;
host::Rgb Palette[256];
int fFullRes = 1;
int iLogicalWidth = SCREEN_W, iLogicalHeight = SCREEN_H;
const uint8_t* BlendTable = nullptr;
int16_t hBackBuffer = -1;

namespace {
constexpr size_t kPaletteFileSize = 8 + 768;

host::Rgb g_shown[256];
bool g_faded_out = false;
DisplayHooks g_hooks;
// The doubled or stretched frame of the window at other than 640 x 480.
uint8_t g_scratch[SCREEN_W * SCREEN_H];

void show_entries(const host::Rgb* rgb) { host::backend().set_palette(rgb, 0, 256); }

// Scales the top-left sw x sh pixels of src (pitch 640) onto the top-left
// dw x dh pixels of dst (pitch 640), nearest pixel.
void stretch(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh) {
  if (sw <= 0 || sh <= 0) return;
  if (dw > SCREEN_W) dw = SCREEN_W;
  if (dh > SCREEN_H) dh = SCREEN_H;
  int xmap[SCREEN_W];
  for (int x = 0; x < dw; ++x) xmap[x] = x * sw / dw;
  int prev = -1;
  for (int y = 0; y < dh; ++y) {
    int sy = y * sh / dh;
    uint8_t* d = dst + y * SCREEN_W;
    if (sy == prev) {
      std::memcpy(d, d - SCREEN_W, static_cast<size_t>(dw));
      continue;
    }
    const uint8_t* s = src + sy * SCREEN_W;
    if (sw == dw)
      std::memcpy(d, s, static_cast<size_t>(dw));
    else
      for (int x = 0; x < dw; ++x) d[x] = s[xmap[x]];
    prev = sy;
  }
}

void present_fullscreen() {
  uint8_t* surface = get_surface_dc();
  if (!surface) return;  // nothing shown this frame
  if (fFullRes) {
    stretch(BackBuffer, iLogicalWidth, iLogicalHeight, surface, SCREEN_W, SCREEN_H);
  } else {
    // At half resolution only the 3D view is shown, at twice its size; the
    // panels around it (drawn at full size) keep what the surface showed.
    int x = ViewRect.x, y = ViewRect.y, w = ViewRect.width, h = ViewRect.height;
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    if (2 * (x + w) > SCREEN_W) w = SCREEN_W / 2 - x;
    if (2 * (y + h) > SCREEN_H) h = SCREEN_H / 2 - y;
    if (w > 0 && h > 0) stretch(BackBuffer + y * SCREEN_W + x, w, h, surface + 2 * y * SCREEN_W + 2 * x, 2 * w, 2 * h);
  }
  release_surface_dc(surface);
  flip_surfaces();
}
}  // namespace

DisplayHooks& display_hooks() { return g_hooks; }
const host::Rgb* shown_palette() { return g_shown; }
bool is_faded_out() { return g_faded_out; }

namespace dv {
void reset_display_state() {
  if (direct_draw_open()) shutdown_direct_draw();
  fFullRes = 1;
  iLogicalWidth = SCREEN_W;
  iLogicalHeight = SCREEN_H;
  g_faded_out = false;
  hBackBuffer = -1;
  g_hooks = DisplayHooks{};
  // The blend table pointed at belongs to the palette of the last start; a
  // new start has none until the 3D engine builds one for its palette.
  BlendTable = nullptr;
  std::memset(Palette, 0, sizeof Palette);
  std::memset(g_shown, 0, sizeof g_shown);
  std::memset(BackBuffer, 0, sizeof BackBuffer);
}
}  // namespace dv

void logical_size_for_client(int cw, int ch, int& lw, int& lh) {
  if (cw <= 0 || ch <= 0) {
    lw = SCREEN_W;
    lh = SCREEN_H;
    return;
  }
  lw = cw;
  lh = ch;
  if (lw > SCREEN_W) {
    lh = lh * SCREEN_W / lw;
    lw = SCREEN_W;
  }
  if (lh > SCREEN_H) {
    lw = lw * SCREEN_H / lh;
    lh = SCREEN_H;
  }
}

void set_full_resolution() {
  if (fFullRes) return;
  if (iDisplayMode == 1) {
    iLogicalWidth = SCREEN_W;
    iLogicalHeight = SCREEN_H;
  } else {
    int cw, ch;
    host::backend().client_size(cw, ch);
    logical_size_for_client(cw, ch, iLogicalWidth, iLogicalHeight);
  }
  fFullRes = 1;
  scenes().ResizeView(iLogicalWidth, iLogicalHeight);
  set_dd_palette();
  scenes().ResolutionChanged(1);
}

void set_half_resolution() {
  if (g_hooks.modal_menu_count && g_hooks.modal_menu_count() > 0) return;
  if (!fFullRes) return;
  iLogicalWidth /= 2;
  iLogicalHeight /= 2;
  fFullRes = 0;
  scenes().ResizeView(iLogicalWidth, iLogicalHeight);
  set_dd_palette();
  scenes().ResolutionChanged(0);
}

void init_display(int full) {
  fFullRes = full ? 0 : 1;
  if (full)
    set_full_resolution();
  else
    set_half_resolution();
  load_palette("default");
  // The back buffer stands in the pool as an outside block, whose handle
  // serves where a bitmap handle of the screen is needed.
  static uint32_t generation = 0;
  if (dv::mem_ready() && (hBackBuffer < 0 || generation != dv::mem_generation())) {
    hBackBuffer = NewExternalBlock(BackBuffer);
    generation = dv::mem_generation();
  }
  set_dd_palette();
  clear_back_buffer();
  scenes().InitShadeTable("default");
}

void reset_system_palette() {
  static const host::Rgb black[256] = {};
  show_entries(black);
}

void set_palette(const uint8_t* rgb) {
  for (int i = 0; i < 256; ++i) {
    service_timers();
    g_shown[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
  }
  g_shown[0] = {0, 0, 0};
  g_shown[255] = {255, 255, 255};
  // One palette serves the window and the full screen alike.
  show_entries(g_shown);
}

void load_palette(const char* name) {
  reset_system_palette();
  std::string path = std::string("graphics\\") + name + ".col";
  std::vector<uint8_t> file(kPaletteFileSize);
  FILE* f = CachedFopen(path.c_str(), "rb");
  // A file too short to hold its 256 colours is as unusable as a missing one.
  bool ok = f && std::fread(file.data(), 1, file.size(), f) == file.size();
  if (f) CachedFclose(f);
  if (!ok) fatal_error("Palette not found: %s", path.c_str());
  for (int i = 0; i < 256; ++i) Palette[i] = {file[8 + i * 3], file[8 + i * 3 + 1], file[8 + i * 3 + 2]};
  set_palette(file.data() + 8);
}

namespace {
void show_scaled(int k, int steps) {
  uint8_t rgb[768];
  for (int i = 0; i < 256; ++i) {
    rgb[i * 3] = static_cast<uint8_t>(Palette[i].r * k / steps);
    rgb[i * 3 + 1] = static_cast<uint8_t>(Palette[i].g * k / steps);
    rgb[i * 3 + 2] = static_cast<uint8_t>(Palette[i].b * k / steps);
  }
  set_palette(rgb);
}
}  // namespace

void fade_out(int time) {
  if (g_faded_out) return;
  g_faded_out = true;
  int steps = static_cast<uint16_t>(time) >> 5;
  if (steps == 0) {
    show_scaled(0, 1);
    return;
  }
  for (int k = steps; k >= 0; --k) show_scaled(k, steps);
}

void fade_in(int time) {
  if (!g_faded_out) return;
  g_faded_out = false;
  int steps = static_cast<uint16_t>(time) >> 5;
  if (steps == 0) {
    show_scaled(1, 1);
    return;
  }
  for (int k = 0; k <= steps; ++k) show_scaled(k, steps);
}

namespace {
PresentOverlay g_overlay;
bool g_in_overlay = false;

// The overlay lies in the back buffer only while a frame is shown.
class OverlayScope {
 public:
  OverlayScope() : on_(g_overlay.put && g_overlay.lift && !g_in_overlay) {
    if (!on_) return;
    g_in_overlay = true;
    g_overlay.put();
  }
  ~OverlayScope() {
    if (!on_) return;
    g_overlay.lift();
    g_in_overlay = false;
  }
  OverlayScope(const OverlayScope&) = delete;
  OverlayScope& operator=(const OverlayScope&) = delete;

 private:
  bool on_;
};
}  // namespace

PresentOverlay set_present_overlay(PresentOverlay overlay) {
  const PresentOverlay before = g_overlay;
  g_overlay = overlay;
  return before;
}

void present_frame() {
  const OverlayScope overlay;
  if (iDisplayMode == 1 && direct_draw_open()) {
    present_fullscreen();
    return;
  }
  if (iLogicalWidth == SCREEN_W && iLogicalHeight == SCREEN_H) {
    host::backend().present(BackBuffer);
    return;
  }
  stretch(BackBuffer, iLogicalWidth, iLogicalHeight, g_scratch, SCREEN_W, SCREEN_H);
  host::backend().present(g_scratch);
}

void present_rect(int, int x, int y, int w, int h, int no_doubling) {
  if (iDisplayMode != 0) return;
  const OverlayScope overlay;
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x + w > iLogicalWidth) w = iLogicalWidth - x;
  if (y + h > iLogicalHeight) h = iLogicalHeight - y;
  if (w <= 0 || h <= 0) return;
  if (fFullRes || no_doubling == 1) {
    host::backend().present_rect(BackBuffer, x, y, w, h);
    return;
  }
  for (int row = 0; row < h; ++row) {
    const uint8_t* s = BackBuffer + (y + row) * SCREEN_W + x;
    uint8_t* d = g_scratch + (2 * (y + row)) * SCREEN_W + 2 * x;
    for (int col = 0; col < w; ++col) d[2 * col] = d[2 * col + 1] = s[col];
    std::memcpy(d + SCREEN_W, d, static_cast<size_t>(2 * w));
  }
  host::backend().present_rect(g_scratch, 2 * x, 2 * y, 2 * w, 2 * h);
}

void clear_back_buffer() { std::memset(BackBuffer, 0, sizeof BackBuffer); }
void fill_back_buffer(int colour) { std::memset(BackBuffer, colour & 0xFF, sizeof BackBuffer); }

void release_display() {}

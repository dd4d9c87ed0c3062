// Full screen: the screen taken at 640 x 480 with the game's palette. Each
// frame the back buffer is copied onto the full-screen surface and shown; a
// display that lost its contents is restored, its palette rebuilt, and the
// frame skipped.
#include <cstring>

#include "platform/app.h"
#include "platform/display.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"

namespace {
constexpr int DD_OK = 0;
constexpr int DDERR_SURFACELOST = static_cast<int>(0x887601C2u);
constexpr int DDERR_GENERIC = static_cast<int>(0x80004005u);

bool g_open = false;
bool g_two_back_buffers = false;
uint8_t g_surface[SCREEN_W * SCREEN_H];

// A lost display: restore it and, when that works, its palette. The
// operation that found it lost is not repeated.
void restore_lost() {
  if (host::backend().restore_display()) set_dd_palette();
}
}  // namespace

bool direct_draw_open() { return g_open; }

int init_direct_draw(int two_back_buffers) {
  if (!host::backend().set_fullscreen(true)) {
    shutdown_direct_draw();
    return 0;
  }
  g_open = true;
  g_two_back_buffers = two_back_buffers != 0;
  std::memset(g_surface, 0, sizeof g_surface);
  if (host::backend().display_lost() && !host::backend().restore_display()) {
    shutdown_direct_draw();
    return 0;
  }
  set_dd_palette();
  return 1;
}

void shutdown_direct_draw() {
  host::backend().set_fullscreen(false);
  g_open = false;
  g_two_back_buffers = false;
}

int set_exclusive_mode(int on) {
  if (!g_open) return 1;
  if (!host::backend().set_fullscreen(on != 0)) return DDERR_GENERIC;
  if (on) set_dd_palette();
  return DD_OK;
}

int set_dd_palette() {
  if (!g_open) return 0;
  host::backend().set_palette(shown_palette(), 0, 256);
  return 1;
}

uint8_t* get_surface_dc() {
  if (!g_open) return nullptr;
  if (host::backend().display_lost()) {
    restore_lost();
    return nullptr;
  }
  return g_surface;
}

void release_surface_dc(uint8_t*) {}

int flip_surfaces() {
  if (!g_open) return DDERR_GENERIC;
  if (host::backend().display_lost()) {
    restore_lost();
    return DDERR_SURFACELOST;
  }
  host::backend().present(g_surface);
  return DD_OK;
}

void ToggleFullScreen() {
  if (iDisplayMode == 0) {
    iDisplayMode = 1;
    if (init_direct_draw(0)) {
      host::backend().show_system_cursor(false);
      domain_screen().SetDomainRedraw();
      if (fFullRes) {
        iLogicalWidth = SCREEN_W;
        iLogicalHeight = SCREEN_H;
      }
      scenes().ResizeView(SCREEN_W, SCREEN_H);
    } else {
      iDisplayMode = 0;
    }
  } else {
    iDisplayMode = 0;
    shutdown_direct_draw();
    domain_screen().SetDomainRedraw();
    present_frame();
    host::backend().show_system_cursor(true);
  }
}

// The 8-bit back buffer, palettes and fades, the logical screen at full or
// half resolution, and presentation in the window and in full screen.
#pragma once
#include <cstdint>

#include "host/host.h"

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

// The drawing target of every screen (pitch 640), in memory that the kernel
// may back with huge pages (platform/huge_static.h).
extern uint8_t (&BackBuffer)[SCREEN_W * SCREEN_H];
// The palette as loaded from its file, kept for fades. What is shown is this
// palette (scaled while fading) with entry 0 black and entry 255 white.
extern host::Rgb Palette[256];
// 1 at full resolution (logical 640 x 480), 0 at half (320 x 240, shown doubled).
extern int fFullRes;
// The logical screen: what drawing and the mouse use.
extern int iLogicalWidth, iLogicalHeight;
// The current palette's 256 x 256 colour-mixing table (entry [a][b] at
// a * 256 + b), built by the 3D engine's shade-table loader; null until then.
extern const uint8_t* BlendTable;
// The back buffer's outside block in the memory pool (-1 before init_display).
extern int16_t hBackBuffer;

void init_display(int full);
void set_full_resolution();
void set_half_resolution();
// Loads "graphics\<name>.col" (8 header bytes, then 256 RGB triples) and shows
// it. A missing or short file is fatal ("Palette not found: %s").
void load_palette(const char* name);
// Shows 256 RGB triples (768 bytes), entry 0 forced black and 255 white.
void set_palette(const uint8_t* rgb768);
// Fade the loaded palette to black and back in (time >> 5) + 1 palettes; a
// time below 32 changes at once. fade_out does nothing while faded out,
// fade_in nothing unless faded out.
void fade_out(int time);
void fade_in(int time);
bool is_faded_out();
// Shows the back buffer: the logical area fills the screen.
void present_frame();
// Window mode only: shows one rectangle of the back buffer; at half
// resolution it is doubled unless no_doubling is 1.
void present_rect(int ignored, int x, int y, int w, int h, int no_doubling);
// A small box shown over every presented frame without staying in the back
// buffer (the tooltip): put draws it, lift gives back what it covered. Set
// {nullptr, nullptr} for none; returns the one before.
struct PresentOverlay {
  void (*put)() = nullptr;
  void (*lift)() = nullptr;
};
PresentOverlay set_present_overlay(PresentOverlay overlay);
void clear_back_buffer();
void fill_back_buffer(int colour);
// Shows an all-black palette (between two palettes).
void reset_system_palette();
void release_display();
// The palette now shown (forced entries included), 256 entries.
const host::Rgb* shown_palette();

// The logical size at full resolution for a window whose client area is
// cw x ch: the client size capped to 640 wide and then to 480 high, the other
// side scaled alike. A zero-sized client gives 640 x 480.
void logical_size_for_client(int cw, int ch, int& lw, int& lh);

// ---- full screen ----

// Takes the screen (640 x 480, the game's palette). 1 on success; 0 leaves
// the window as it was.
int init_direct_draw(int two_back_buffers);
void shutdown_direct_draw();
bool direct_draw_open();
// Re-takes the screen after the game was switched away from (1 when not in
// full screen).
int set_exclusive_mode(int on);
// Gives the full-screen display the shown palette; 1, or 0 when not open.
int set_dd_palette();
// The full-screen surface to draw a frame into, or null (not open, or lost:
// a lost display is restored and its palette rebuilt, and this frame is
// skipped).
uint8_t* get_surface_dc();
void release_surface_dc(uint8_t* surface);
// Shows the surface.
int flip_surfaces();
// Switches between the window and full screen (the F2 key and the display
// option). A refused full screen leaves the game in the window.
void ToggleFullScreen();

// What the display needs of the 3D view, the automap, the menus and the
// domain screen; each hook is filled in by the part of the game that owns it
// and is skipped while empty.
struct DisplayHooks {
  int (*modal_menu_count)() = nullptr;  // open modal menus
};
DisplayHooks& display_hooks();

namespace dv {
// Puts the display back to its start state (tests).
void reset_display_state();
}  // namespace dv

// Keyboard, mouse and cursor: the key table and mouse state as the window
// messages and polling leave them, and the game's cursor (the system cursor
// in the window, a software cursor drawn into the back buffer in full
// screen).
#pragma once
#include <cstdint>
#include <vector>

#include "host/host.h"

// Per virtual key: an untaken press in bits 0-5 (set once per key-down),
// held 0x40, down since the last key-up 0x80.
extern uint8_t KeyTable[256];
// Set by every first key-down and every key-up.
extern int fKeyEvent;
// The typed character waiting to be taken: text lines read it and clear it
// (set it to 0). Characters typed while it is taken wait behind it in a
// small queue, in their order, and the next one moves into it at the next
// message pump: two characters typed within one frame are both kept.
extern int iLastChar;
// 1 left, 2 right, 0 none.
extern int iMouseButton;
// A click not yet consumed by a region.
extern int fMouseClick;
// The mouse in logical pixels (0..639 x 0..479, or 0..319 x 0..239 at half
// resolution).
extern int iMouseX, iMouseY;

// The untaken presses of a key, which are taken; the held bits stay.
int get_key_press(int vk);
// Non-zero while the key is held.
int is_key_down(int vk);
// Dispatches pending messages, then forgets every key and every typed
// character.
void clear_keys();
// Dispatches pending messages, then forgets the key presses; the typed
// characters stay (a text line that took a character clears the keys so
// that the character is not also a hot key).
void clear_key_presses();
// Forgets every key and every typed character that came so far, leaving the
// messages still waiting for the next pump: what the player does while a
// long step holds the frame (a search of the network) stays for the next
// frame. A pump here would take a quick click's press and release at once,
// and the cursor's poll later in the frame would drop the press before any
// frame looked at it.
void forget_keys();
// A typed character from the window: it waits in iLastChar, or behind it
// when that is taken.
void type_char(int c);
// Moves the next waiting character into iLastChar once that is clear
// (every message pump ends with it).
void advance_typed_chars();
// Forgets iLastChar and every character waiting behind it.
void forget_typed_chars();

// Reads position and buttons (right wins over left). A zero-sized client
// area leaves everything unchanged.
void poll_mouse();
// Reads the buttons only; nothing changes while neither is held.
void poll_mouse_buttons();
// True when the mouse lies strictly inside: x < iMouseX < x + w and
// y < iMouseY < y + h.
bool mouse_in_rect(int x, int y, int w, int h);
// A client-area position in logical pixels: x * lw / cw, y * lh / ch.
void client_to_logical(int cx, int cy, int cw, int ch, int lw, int lh, int& x, int& y);

// The game's cursor.
struct CursorSprite {
  char name[44] = "";
  // The picture "graphics\<name>.pcx" (BitmapHeader and pixels), copied
  // from its resource.
  std::vector<uint8_t> picture;
  // The picture's own colours, which the system cursor is built with
  // whatever palette the screen shows.
  host::Rgb colours[256] = {};
  int16_t resource = -1;
  int hidden = 1;
  // What the software cursor covered: one byte a picture pixel with a mark
  // for each pixel saved, and the place it was drawn.
  std::vector<uint8_t> save_under, saved;
  int saved_w = 0, saved_h = 0, saved_x = 0, saved_y = 0;
  int service = 0;  // the cursor service of modal text screens (set by GameInit)
  int enabled = 1;
};
extern CursorSprite GameCursor;

// Selects the cursor by name; a missing picture is fatal
// ("init_mouse: file %s not found").
void init_mouse(const char* name);
// Whether the cursor picture "graphics\NAME.pcx" can be had: loaded, in an
// opened archive or a loose file of the installation.
bool cursor_picture_available(const char* name);
// Gives the system cursor the current cursor's picture unless it shows it.
void set_game_cursor();
void hide_cursor();
void show_cursor();
void redraw_cursor();
void draw_cursor();
void update_cursor();

namespace dv {
// Forgets keys, mouse and cursor (tests).
void reset_input_state();
}  // namespace dv

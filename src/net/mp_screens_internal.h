// What the multiplayer screens' files share: colours, keys and the small
// helpers that lay out and draw their menus.
#pragma once
#include <cstdint>
#include <string>

#include "net/mp_screens.h"
#include "ui/menu.h"

namespace mpscreens {

// The screens' state, in short.
inline MpScreenState& st() { return mp_screens(); }

constexpr int COLOUR_CHOSEN = 31, COLOUR_OTHER = 221, COLOUR_GREYED = 16, COLOUR_HEADING = 200;
constexpr int COLOUR_DIALOG_TEXT = 1, COLOUR_ROSTER = 31;
constexpr int VK_ESCAPE = 0x1B;

const char* text(int id);
void close_if_open(int menu);
// Opens a menu; one still running its close animation is closed at once
// first (a dialog closed and opened again in one frame).
void open_menu(int menu);
// Writes item `index` of the menu (when the menu has that many).
void put_item(int menu, int index, const MenuItem& it);
MenuItem text_item(int id, int x, int y, int w, int h, int text_id, int colour, RegionHandler handler, intptr_t data,
                   uint32_t flags);
MenuItem button_item(int id, int x, int y, int text_id, int key, RegionHandler handler, const char* up,
                     const char* down, intptr_t data);
MenuItem key_item(int id, int key, RegionHandler handler, intptr_t data);
void set_frame_paint(int menu, RegionHandler paint);
void frame_of(int menu, int* x, int* y, int* w, int* h);
// The button flash: pressed, drawn, 4 ticks; released, drawn, 4 ticks.
void flash(int menu, int id);
// Draws a text that came from the network (or was typed) without mark-up.
void print_plain(int x, int y, const std::string& s, int colour);
// The typed line of menus 62 and 64 at the item: the label, the buffer
// (text and cursor cell) and a blank, in the current font, kept inside the
// frame (as far from its right edge as the line starts from its left): a
// line too long loses the beginning of the typed text behind "..", and the
// end, where the typing goes on, stays in sight.
void print_typed_line(int menu, int item, const char* label, const char* buffer, int colour);

}  // namespace mpscreens

// Menu 63's items (the Join button lays them out before it opens).
void layout_session_list();

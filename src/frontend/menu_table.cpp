/*
 * Builds the table that describes the game's menus, each an array of items with the frame first
 * and its texts, buttons and key shortcuts after it. Static initialisation makes the arrays from a
 * catalogue, a list of frame rectangles and a per-menu switch, then points MenuTable at them, so
 * the table is filled before the program's entry. Handlers that belong to the front end are
 * reached through forwarders, which look up a hook at call time, so building the table needs no
 * hook to be set. Openers may overwrite items while the game runs; RestoreMenuTable writes the
 * built state back into the same storage. InitGameMenus hands the table to the menu system and
 * then picks the first scene.
 */
#include "frontend/menu_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "frontend/frontend_helpers.h"
#include "frontend/message_panel.h"
#include "frontend/save_menus.h"
#include "frontend/options_panel.h"
#include "frontend/tutorial_menu.h"
#include "platform/app.h"
#include "platform/resfile.h"
#include "ui/popups.h"
#include "ui/text_viewer.h"
#include "platform/services/scenes.h"

// The entries don't own their items: each filled entry points into a vector held by menu_items().
// Entries from GAME_MENU_COUNT up to the table's size get nothing in this file and keep their
// static zero state.
MenuDesc MenuTable[MENU_TABLE_SIZE];

namespace {
constexpr uint32_t ZOOM = MF_ZOOM, PAUSE = MF_PAUSE, NONMODAL = MF_NONMODAL, FREEPOS = MF_FREE_POS,
                   CORNER = MF_TEXT_CORNER, MARBLE = MF_MARBLE;
// Item keys use Win32 virtual-key numbers, in which a letter is its uppercase ASCII code. Letters
// must therefore be written in uppercase: a lowercase 'p' is 0x70, the same number as F1 here, and
// '.' is 0x2E, the same as Delete.
constexpr int VK_F1 = 0x70, VK_DELETE = 0x2E;

// Fills an item from positional arguments, for frames and blanks; the menus below use designated
// initialisers instead. Many neighbouring parameters are plain integers, so two swapped arguments
// still compile.
MenuItem item(int32_t id, uint8_t kind, uint32_t flags, int32_t colour, int32_t text, int32_t text_colour,
              const char* picture, int32_t alt_colour, const char* alt_picture, int32_t x, int32_t y, int32_t w,
              int32_t h, int32_t key, RegionHandler handler, intptr_t data, int32_t tooltip = -1) {
  // Value-initialising first gives a defined value to a field that has no parameter here.
  MenuItem it{};
  it.id = id;
  it.kind = kind;
  it.flags = flags;
  it.colour = colour;
  it.text = text;
  it.text_colour = text_colour;
  it.picture = picture;
  it.alt_colour = alt_colour;
  it.alt_picture = alt_picture;
  it.x = x;
  it.y = y;
  it.width = w;
  it.height = h;
  it.key = key;
  it.handler = handler;
  it.data = data;
  it.tooltip = tooltip;
  return it;
}

// A frame: kind 5 with its picture, or another kind without one.
MenuItem frame(int32_t id, uint8_t kind, const char* picture, uint32_t flags, int32_t x, int32_t y, int32_t w,
               int32_t h, RegionHandler paint = nullptr) {
  // A frame has no caption, key or data. Its handler field takes the paint hook, which is called
  // with an item type as second argument where a button's handler gets its data.
  return item(id, kind, flags, 0, -1, 0, picture, 0, nullptr, x, y, w, h, 0, paint, 0);
}
// An item whose layout its owner sets when it opens the menu.
MenuItem blank(int32_t id) { return item(id, ITEM_TEXT, 0, 0, -1, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, nullptr, 0); }

// ---- forwarders to the owners' handlers ----
intptr_t fwd_main_menu(intptr_t a, intptr_t b) {
  // The hook is read on each call and not when the table is built, so a handler installed later
  // takes effect without touching the items, and restoring the table doesn't undo it. With no hook
  // set the click answers 0.
  return menu_table_hooks().main_menu ? menu_table_hooks().main_menu(a, b) : 0;
}
// The game icon's click opens the main panel: the handler gets the item's
// menu and id, not the opening word.
intptr_t fwd_game_icon_click(intptr_t, intptr_t) {
  return menu_table_hooks().show_main_panel ? menu_table_hooks().show_main_panel(1, 0) : 0;
}
// Serves the three help entries, so the arguments must be passed through unchanged for the owner
// to tell which one was chosen.
intptr_t fwd_help_entry(intptr_t a, intptr_t b) {
  return menu_table_hooks().help_entry ? menu_table_hooks().help_entry(a, b) : 0;
}
// Sits in the frame's handler field, so it may be called to paint before a hook exists; 0 is then
// the answer.
intptr_t fwd_paint_game_icon(intptr_t a, intptr_t b) {
  return menu_table_hooks().paint_game_icon ? menu_table_hooks().paint_game_icon(a, b) : 0;
}
intptr_t fwd_paint_help_menu(intptr_t a, intptr_t b) {
  return menu_table_hooks().paint_help_menu ? menu_table_hooks().paint_help_menu(a, b) : 0;
}

// Catalogue: frame picture (null: no picture), kind, flags, item count.
struct Catalogue {
  const char* picture;
  // The item kind of the frame itself; the kinds of the other items are set in pristine_menu.
  uint8_t kind;
  // Counts the frame too, so 1 means a frame with nothing on it. It is the exact length of the
  // finished array: pristine_menu pads or cuts to it, so a new item in a menu needs a higher count
  // here or it is dropped.
  int32_t count;
};
// Frame flags as stored: pause on every menu but 7, 16-27, 38, 39 and 56;
// zoom on the animated ones; 0x01 on 7, 18-27 and 56; 0x08 on 38 and 39;
// 0x100000 on 30 and 50-52.
uint32_t stored_frame_flags(int n) {
  // Each group below adds its bit independently, so a menu can collect several. Menu 30 ends with
  // PAUSE, ZOOM and MARBLE; menu 17 is in the no-pause range but is zoomed, so it has ZOOM alone;
  // menu 18 has NONMODAL alone; menu 16 matches none of the groups and stays 0.
  uint32_t f = 0;
  const bool no_pause = n == 7 || (n >= 16 && n <= 27) || n == 38 || n == 39 || n == 56;
  if (!no_pause) f |= PAUSE;
  static const int zoomed[] = {0,  1,  3,  4,  5,  6,  8,  9,  10, 11, 14, 15, 17, 28, 29, 30, 31, 32, 33,
                               34, 35, 36, 37, 41, 42, 43, 48, 50, 51, 52, 55, 59, 60, 61, 62, 63, 64};
  if (std::find(std::begin(zoomed), std::end(zoomed), n) != std::end(zoomed)) f |= ZOOM;
  if (n == 7 || (n >= 18 && n <= 27) || n == 56) f |= NONMODAL;
  if (n == 38 || n == 39) f |= FREEPOS;
  if (n == 30 || (n >= 50 && n <= 52)) f |= MARBLE;
  return f;
}

// The row's position is the menu number, so a row put in the middle renumbers all menus after it,
// while kPlaces and the switch go on using the old numbers. A missing last row would still compile
// as zeros: its count of 0 would leave that menu without even a frame.
const Catalogue kCatalogue[GAME_MENU_COUNT] = {
    {"UI\\DIALPNL1.PCX", 5, 7},
    {"UI\\HELP_LG.PCX", 5, 5},
    {"UI\\REPORT1.PCX", 5, 3},
    {"UI\\MAINPANL.PCX", 5, 9},
    {"UI\\HELP_SM.PCX", 5, 3},
    {"UI\\HELP_SM.PCX", 5, 4},
    {"UI\\HELP_SM.PCX", 5, 5},
    {nullptr, 0, 2},
    {"UI\\L&S_PANL.PCX", 5, 4},
    {"UI\\L&S_PANL.PCX", 5, 4},
    {"UI\\OPT_PANL.PCX", 5, 10},
    {"UI\\HLPPANL3.PCX", 5, 5},
    {nullptr, 1, 2},
    {"UI\\CHATPNL3.PCX", 5, 12},
    {"UI\\STS_PANL.PCX", 5, 24},
    {"UI\\INV_PANL.PCX", 5, 55},
    {"UI\\BATLPNL1.PCX", 5, 24},
    {"UI\\CHOOSBTL.PCX", 5, 10},
    {"UI\\COMBAT2A.PCX", 5, 14},
    {"UI\\COMBAT2A.PCX", 5, 14},
    {"UI\\COMBAT2A.PCX", 5, 14},
    {"UI\\COMBAT2A.PCX", 5, 14},
    {"UI\\COMBAT1A.PCX", 5, 14},
    {"UI\\COMBAT1A.PCX", 5, 14},
    {"UI\\COMBAT1A.PCX", 5, 14},
    {"UI\\COMBAT1A.PCX", 5, 14},
    {"UI\\EXTRA_16.PCX", 5, 9},
    {"UI\\SCMBT_UE.PCX", 5, 1},
    {nullptr, 2, 16},
    {"UI\\HELP_SM.PCX", 5, 4},
    {"UI\\INFOBOX.PCX", 5, 1},
    {"UI\\RESURECT.PCX", 5, 9},
    {"UI\\INFODLOG.PCX", 5, 3},
    {"UI\\WARCARD.PCX", 5, 2},
    {"UI\\VCTPANL1.PCX", 5, 2},
    {"UI\\DFTPANL1.PCX", 5, 2},
    {"UI\\HELP_LG.PCX", 5, 4},
    {"UI\\STS_PANL.PCX", 5, 24},
    {"UI\\CHATPNL.PCX", 5, 1},
    {"UI\\CHATBOX2.PCX", 5, 1},
    {"UI\\REPORT2.PCX", 5, 3},
    {"UI\\HELP_LG.PCX", 5, 6},
    {"UI\\BTLSEL.PCX", 5, 3},
    {"UI\\HELP_LG.PCX", 5, 5},
    {"UI\\BATLPICK.PCX", 5, 47},
    {"UI\\BUILDADV.PCX", 5, 23},
    {"UI\\HELPPNL1.PCX", 5, 11},
    {nullptr, 0, 1},
    {"UI\\CHATPNL2.PCX", 5, 8},
    {nullptr, 5, 2},
    {"UI\\help_lg.PCX", 5, 5},
    {"UI\\help_md.PCX", 5, 5},
    {"UI\\help_sm.PCX", 5, 5},
    {"UI\\MARBLE06.PCX", 5, 4},
    {"UI\\MARBLE03.PCX", 5, 4},
    {"UI\\RELMSLCT.PCX", 5, 3},
    {"UI\\help_sm.PCX", 5, 1},
    {"UI\\DIALPNL1.PCX", 5, 7},
    {"UI\\ADVPREP.PCX", 5, 27},
    {"UI\\HNTPANL1.PCX", 5, 4},
    {"UI\\HST_PNL1.PCX", 5, 19},
    {"UI\\MLT_ENV.PCX", 5, 7},
    {"UI\\MLT_PNL4.PCX", 5, 9},
    {"UI\\MLT_PNL4.PCX", 5, 10},
    {"UI\\MLT_PNL4.PCX", 5, 14},
};

// Frame rectangles known to the table (the rest are placed by their owners).
// The victory and defeat panels (34, 35) end at y 402, above the adventure's
// member panels (from y 404), whose first line they cut in half at y 30.
struct FramePlace {
  // The menu number, the id given to its frame item, then the frame's rectangle. The id is 0
  // except for menu 30 and the message menus 50 to 52, whose frames have ids of their own.
  int n, id, x, y, w, h;
};
// Rows are found by their menu number, so their order doesn't matter. A menu without a row, such
// as 1 or 32, gets frame id 0 and an empty rectangle at 0, 0 until its opener places it.
const FramePlace kPlaces[] = {
    {0, 0, 200, 132, 236, 208},    {8, 0, 142, 54, 356, 372},     {9, 0, 142, 54, 356, 372},
    {2, 0, 142, 50, 356, 372},     {3, 0, 110, 0, 419, 480},      {4, 0, 142, 120, 356, 112},
    {5, 0, 142, 120, 356, 112},    {6, 0, 142, 120, 356, 112},    {7, 0, 599, 5, 36, 42},
    {17, 0, 145, 50, 351, 371},    {26, 0, 0, 464, 640, 16},      {29, 0, 105, 100, 356, 112},
    {30, 242, 160, 100, 319, 41},  {34, 0, 150, 30, 340, 388},    {35, 0, 150, 30, 340, 388},
    {40, 0, 102, 6, 436, 468},     {45, 0, 0, 0, 640, 480},       {50, 600, 145, 50, 356, 372},
    {51, 600, 145, 150, 356, 188}, {52, 600, 145, 250, 356, 112}, {53, 0, 100, 50, 321, 263},
    {54, 0, 100, 50, 199, 161},    {56, 0, 145, 250, 356, 112},   {58, 0, 0, 0, 640, 480},
    {59, 0, 154, 60, 352, 370},    {10, 0, 132, 80, 376, 304},    {11, 0, 100, 20, 440, 440},
    {13, 0, 83, 130, 472, 320},    {14, 0, 112, 20, 368, 436},    {16, 0, 0, 316, 640, 164},
    {37, 0, 100, 20, 368, 436},    {46, 0, 200, 75, 351, 371},    {47, 0, 0, 420, 640, 60},
    {48, 0, 83, 80, 472, 320},     {49, 0, 160, 120, 320, 264},   {55, 0, 145, 210, 356, 70},
    {57, 0, 202, 136, 236, 208},   {60, 0, 208, 100, 224, 264},   {61, 0, 162, 46, 316, 200},
    {62, 0, 162, 46, 316, 232},    {63, 0, 162, 46, 316, 232},    {64, 0, 162, 46, 316, 232},
    {31, 0, 202, 110, 236, 260},
};

// Each button is given as x, text id and data, in that order. Ids count up from 2 while data names
// the choice, so the two differ between dialogs: with {28, 25, 1} and {228, 27, 3} the second
// button has id 3 and data 3, but in the three-button dialog id 3 has data 2. Code that acts on
// the answer should go by data. No handler or key is set here.
void shared_dialog(std::vector<MenuItem>& m, std::initializer_list<std::array<int, 3>> buttons) {
  m.push_back(MenuItem{.id = 1,
                       .kind = ITEM_TEXT,
                       .text = -1,
                       .text_colour = 1,
                       .alt_colour = 1,
                       .x = 10,
                       .y = 10,
                       .width = 320,
                       .height = 70,
                       .tooltip = -1});
  // Id 1 is taken by the dialog's text and 0 by the frame.
  int id = 2;
  for (const auto& b : buttons)
    m.push_back(MenuItem{.id = id++,
                         .kind = ITEM_PICTURE,
                         .text = b[1],
                         .text_colour = 221,
                         .picture = "UI\\HLPBTNAA.PCX",
                         .alt_colour = 31,
                         .alt_picture = "UI\\HLPBTNAB.PCX",
                         .x = b[0],
                         .y = 76,
                         .width = 100,
                         .height = 28,
                         .data = b[2],
                         .tooltip = -1});
}

// Common layout of the three message sizes, which differ in the title's y, the body's height and
// the buttons' y. The ids 601 to 605 continue the frame's id 600 and leave out 603, so an id can't
// be turned into an array index by subtracting 600: item 604 is at index 3.
void message_menu(std::vector<MenuItem>& m, int n, int title_y, int body_h, int button_y) {
  // The title and the body below it give rectangles and colours but no text of their own: text is
  // -1 and MF_NO_TEXT is set.
  m.push_back(MenuItem{.id = 601,
                       .kind = ITEM_TEXT,
                       .flags = MF_NO_TEXT,
                       .text = -1,
                       .text_colour = 31,
                       .alt_colour = 31,
                       .x = 15,
                       .y = title_y,
                       .width = 326,
                       .height = 20,
                       .tooltip = -1});
  m.push_back(MenuItem{.id = 602,
                       .kind = ITEM_TEXT,
                       .flags = MF_NO_TEXT,
                       .text = -1,
                       .text_colour = 1,
                       .alt_colour = 1,
                       .x = 15,
                       .y = 35,
                       .width = 326,
                       .height = body_h,
                       .tooltip = -1});
  // The data is the number of the menu this item belongs to, which tells the shared close handler
  // what to close. It has to be passed in because three menus are built by this function.
  m.push_back(MenuItem{.id = 604,
                       .kind = ITEM_PICTURE,
                       .text = 114,
                       .text_colour = 221,
                       .picture = "UI\\hlpbtnaa.pcx",
                       .alt_colour = 31,
                       .alt_picture = "UI\\hlpbtnab.pcx",
                       .x = 40,
                       .y = button_y,
                       .width = 100,
                       .height = 28,
                       .key = 'D',
                       .handler = FlashCloseHandler,
                       .data = n,
                       .tooltip = -1});
  m.push_back(MenuItem{.id = 605,
                       .kind = ITEM_PICTURE,
                       .text = 115,
                       .text_colour = 221,
                       .picture = "UI\\hlpbtnaa.pcx",
                       .alt_colour = 31,
                       .alt_picture = "UI\\hlpbtnab.pcx",
                       .x = 224,
                       .y = button_y,
                       .width = 100,
                       .height = 28,
                       .key = 'M',
                       .handler = MessageTopicHandler,
                       .data = -1,
                       .tooltip = -1});
}

// Builds menu n afresh from constant tables and touches no shared state, so it serves both the
// first build and a later restore. n must be from 0 to GAME_MENU_COUNT - 1, as it indexes the
// catalogue unchecked. The result has the catalogue's count of items, whatever the switch adds.
std::vector<MenuItem> pristine_menu(int n) {
  const Catalogue& c = kCatalogue[n];
  std::vector<MenuItem> m;
  // These zeros stand for a menu that has no row in kPlaces.
  int id0 = 0, x = 0, y = 0, w = 0, h = 0;
  // The search runs on after a match, so with two rows for one menu the later one would win. The
  // table has at most one per menu.
  for (const auto& p : kPlaces)
    if (p.n == n) id0 = p.id, x = p.x, y = p.y, w = p.w, h = p.h;
  // The frame's hook for the menus that have a fixed one. Other frames get null here, and an
  // opener may set its own later, as the one of menu 31 does.
  RegionHandler paint = nullptr;
  if (n == MENU_HELP) paint = fwd_paint_help_menu;
  if (n == MENU_GAME_ICON) paint = fwd_paint_game_icon;
  // The range test needs the large, medium and small message menus to have consecutive numbers in
  // that order.
  if (n >= MENU_MESSAGE_LARGE && n <= MENU_MESSAGE_SMALL) paint = PaintMessagePanel;
  if (n == MENU_LOADING) paint = PaintLoadingPanel;
  if (n == MENU_TEXT_VIEWER) paint = PaintTextViewer;
  if (n == MENU_LOAD_SCREEN || n == MENU_SAVE_SCREEN) paint = PaintSaveScreen;
  if (n == MENU_DESCRIPTION) paint = PaintDescriptionPopup;
  if (n == MENU_INFO_BOX) paint = InfoBoxKeyHook;
  if (n == MENU_TEXT_BOX_LARGE || n == MENU_TEXT_BOX_SMALL) paint = PaintTextBox;
  if (n == MENU_OPTIONS) paint = PaintOptionsPanel;
  // The frame has to go in first: it is item 0, and the padding at the end relies on it when it
  // uses the array's size as the next id.
  m.push_back(frame(id0, c.kind, c.picture, stored_frame_flags(n), x, y, w, h, paint));
  switch (n) {
    case MENU_HELP:
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_TEXT,
                           .flags = CORNER,
                           .text = 85,
                           .text_colour = 31,
                           .alt_colour = 31,
                           .x = 44,
                           .y = 78,
                           .width = 152,
                           .height = 20,
                           .tooltip = -1});
      // The three entries use their id as data, 2 to 4, which are the values iHelpEntry can take.
      // They are 17 pixels high at y 110, 127 and 144, so they touch without a gap and no click
      // between them is lost.
      m.push_back(MenuItem{.id = 2,
                           .kind = ITEM_TEXT,
                           .flags = CORNER,
                           .text = 86,
                           .text_colour = 173,
                           .alt_colour = 31,
                           .x = 44,
                           .y = 110,
                           .width = 152,
                           .height = 17,
                           .handler = fwd_help_entry,
                           .data = 2,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 3,
                           .kind = ITEM_TEXT,
                           .flags = CORNER,
                           .text = 92,
                           .text_colour = 173,
                           .alt_colour = 31,
                           .x = 44,
                           .y = 127,
                           .width = 152,
                           .height = 17,
                           .handler = fwd_help_entry,
                           .data = 3,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 4,
                           .kind = ITEM_TEXT,
                           .flags = CORNER,
                           .text = 93,
                           .text_colour = 173,
                           .alt_colour = 31,
                           .x = 44,
                           .y = 144,
                           .width = 152,
                           .height = 17,
                           .handler = fwd_help_entry,
                           .data = 4,
                           .tooltip = -1});
      // The id jumps from 4 to 10, so in this menu ids and array indexes part here: this button is
      // at index 5.
      m.push_back(MenuItem{.id = 10,
                           .kind = ITEM_TEXT,
                           .text = 114,
                           .text_colour = 221,
                           .alt_colour = 31,
                           .alt_picture = "UI\\HLPBTNCB.PCX",
                           .x = 76,
                           .y = 172,
                           .width = 84,
                           .height = 28,
                           .key = 'D',
                           .handler = FlashCloseHandler,
                           .data = MENU_HELP,
                           .tooltip = -1});
      // An item holds one key, so a second key for closing needs an item of its own. This one has
      // no caption and no rectangle and serves Escape; it closes directly, while the button above
      // goes through the flashing handler.
      m.push_back(MenuItem{.id = 11,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .key = VK_ESCAPE,
                           .handler = CloseMenuHandler,
                           .data = MENU_HELP,
                           .tooltip = -1});
      break;
    // The arrays run in parallel, one position for each entry. For i = 6 the item gets id 7, text
    // 125, key F1, picture MM7 and the rectangle at 112, 399. To move an entry, change its place
    // in all three arrays; its id, data and text id follow from the position.
    case MENU_MAIN: {
      // These are alternate pictures. The items set no normal picture, so their look at rest is
      // left to the frame's own artwork.
      static const char* const pressed[8] = {"UI\\MM1.PCX", "UI\\MM2.PCX", "UI\\MM3.PCX", "UI\\MM4.PCX",
                                             "UI\\MM5.PCX", "UI\\MM6.PCX", "UI\\MM7.PCX", "UI\\MM8.PCX"};
      static const int keys[8] = {'G', 'N', 'L', 'S', 'O', 'M', VK_F1, 'Q'};
      // x, y, width and height. Each row starts where the last one ends, 242 + 27 = 269 and then
      // every 26 pixels, and the widths shrink downwards from 292 to 139, so the rectangles have
      // to match the panel picture.
      static const int rect[8][4] = {{64, 242, 292, 27}, {66, 269, 290, 26}, {67, 295, 288, 26},  {71, 321, 280, 26},
                                     {79, 347, 264, 26}, {92, 373, 237, 26}, {112, 399, 197, 26}, {141, 425, 139, 26}};
      for (int i = 0; i < 8; ++i)
        m.push_back(MenuItem{.id = i + 1,
                             .kind = ITEM_TEXT,
                             .text = 119 + i,
                             .text_colour = 221,
                             .alt_colour = 31,
                             .alt_picture = pressed[i],
                             .x = rect[i][0],
                             .y = rect[i][1],
                             .width = rect[i][2],
                             .height = rect[i][3],
                             .key = keys[i],
                             .handler = fwd_main_menu,
                             .data = i + 1,
                             .tooltip = -1});
      break;
    }
    case MENU_OPTIONS: {
      // The ids of the three lower buttons don't follow their places: from left to right they are
      // 3 at x 60, 1 at x 144 and 2 at x 228, each 84 wide and touching the next.
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_PICTURE,
                           .text = 3301,
                           .text_colour = 221,
                           .picture = "UI\\OPTBTNCA.PCX",
                           .alt_colour = 31,
                           .alt_picture = "UI\\OPTBTNCB.PCX",
                           .x = 144,
                           .y = 264,
                           .width = 84,
                           .height = 28,
                           .key = VK_ESCAPE,
                           .handler = CancelOptions,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 2,
                           .kind = ITEM_PICTURE,
                           .text = 3302,
                           .text_colour = 221,
                           .picture = "UI\\OPTBTNXA.PCX",
                           .alt_colour = 31,
                           .alt_picture = "UI\\OPTBTNXB.PCX",
                           .x = 228,
                           .y = 264,
                           .width = 84,
                           .height = 28,
                           .key = VK_RETURN,
                           .handler = AcceptOptions,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 3,
                           .kind = ITEM_PICTURE,
                           .text = 3303,
                           .text_colour = 221,
                           .picture = "UI\\OPTBTNFA.PCX",
                           .alt_colour = 31,
                           .alt_picture = "UI\\OPTBTNFB.PCX",
                           .x = 60,
                           .y = 264,
                           .width = 84,
                           .height = 28,
                           .key = 'D',
                           .handler = DefaultOptions,
                           .tooltip = -1});
      static const char* const pages[6][2] = {
          {"UI\\OPTBTN1A.PCX", "UI\\OPTBTN1B.PCX"}, {"UI\\OPTBTN2A.PCX", "UI\\OPTBTN2B.PCX"},
          {"UI\\OPTBTN3A.PCX", "UI\\OPTBTN3B.PCX"}, {"UI\\OPTBTN4A.PCX", "UI\\OPTBTN4B.PCX"},
          {"UI\\OPTBTN5A.PCX", "UI\\OPTBTN5B.PCX"}, {"UI\\OPTBTN6A.PCX", "UI\\OPTBTN6B.PCX"}};
      // The six page buttons set no data, so the shared handler can tell them apart by id, 4 to 9.
      // Each is 24 high and they are stacked without gaps: the last one, i = 5, has text 3309 and
      // runs from y 228 to 252, clear of the button row at 264.
      for (int i = 0; i < 6; ++i)
        m.push_back(MenuItem{.id = 4 + i,
                             .kind = ITEM_PICTURE,
                             .text = 3304 + i,
                             .text_colour = 221,
                             .picture = pages[i][0],
                             .alt_colour = 31,
                             .alt_picture = pages[i][1],
                             .x = 12,
                             .y = 108 + 24 * i,
                             .width = 140,
                             .height = 24,
                             .handler = SelectOptionsPage,
                             .tooltip = -1});
      break;
    }
    // The single button stands in the middle place, x 128, but has the text and data that the
    // first button has in the larger dialogs.
    case MENU_DIALOG1: shared_dialog(m, {{128, 25, 1}}); break;
    // The outer two places of the three-button layout, with the same data values 1 and 3, so text
    // 27 answers 3 in both dialogs.
    case MENU_DIALOG2: shared_dialog(m, {{28, 25, 1}, {228, 27, 3}}); break;
    case MENU_DIALOG3: shared_dialog(m, {{28, 25, 1}, {128, 26, 2}, {228, 27, 3}}); break;
    case MENU_LOAD_SCREEN:
    case MENU_SAVE_SCREEN: {  // cancel, load or save, delete
      // The middle 0 is a filler that isn't read: the loop replaces it with 2603 in the load menu
      // and 2604 in the save menu.
      static const int texts[3] = {2602, 0, 2605};
      static const int keys[3] = {VK_ESCAPE, VK_RETURN, VK_DELETE};
      // The buttons stand at x 20, 128 and 236, with 8 pixels between them. They share one handler
      // in both menus, so data 1 to 3 says which button was chosen, and the handler needs the menu
      // to tell loading from saving.
      for (int i = 0; i < 3; ++i)
        m.push_back(MenuItem{.id = i + 1,
                             .kind = ITEM_PICTURE,
                             .text = i == 1 ? (n == MENU_LOAD_SCREEN ? 2603 : 2604) : texts[i],
                             .text_colour = 221,
                             .picture = "UI\\HLPBTNAA.PCX",
                             .alt_colour = 31,
                             .alt_picture = "UI\\HLPBTNAB.PCX",
                             .x = 20 + 108 * i,
                             .y = 324,
                             .width = 100,
                             .height = 28,
                             .key = keys[i],
                             .handler = SaveScreenButton,
                             .data = i + 1,
                             .tooltip = -1});
      break;
    }
    case MENU_GAME_ICON:
      // The 32 by 32 icon sits 2 pixels inside the 36 by 42 frame, as item positions are measured
      // from the frame's corner. Its handler ignores both arguments, so the data value here
      // doesn't decide what the click does.
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_PICTURE,
                           .text = -1,
                           .picture = "UI\\SHDWICON.PCX",
                           .x = 2,
                           .y = 2,
                           .width = 32,
                           .height = 32,
                           .handler = fwd_game_icon_click,
                           .data = 1,
                           .tooltip = -1});
      break;
    case MENU_TEXT_VIEWER:  // text area; close, previous and next page (captions drawn by the paint hook)
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .text_colour = 1,
                           .alt_colour = 1,
                           .x = 24,
                           .y = 24,
                           .width = 392,
                           .height = 352,
                           .tooltip = -1});
      // The three buttons share one handler. Data tells the paging buttons apart, -1 for the
      // previous page and 1 for the next, and the close button sets none. They stand 146 pixels
      // apart, and the last ends at 316 + 100 = 416, the text area's right edge.
      m.push_back(MenuItem{.id = 2,
                           .kind = ITEM_PICTURE,
                           .text = -1,
                           .picture = "UI\\HLPBTNAA.PCX",
                           .alt_picture = "UI\\HLPBTNAB.PCX",
                           .x = 24,
                           .y = 396,
                           .width = 100,
                           .height = 28,
                           .key = VK_ESCAPE,
                           .handler = TextViewerHandler,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 3,
                           .kind = ITEM_PICTURE,
                           .text = -1,
                           .picture = "UI\\HLPBTNAA.PCX",
                           .alt_picture = "UI\\HLPBTNAB.PCX",
                           .x = 170,
                           .y = 396,
                           .width = 100,
                           .height = 28,
                           .key = VK_BACK,
                           .handler = TextViewerHandler,
                           .data = -1,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 4,
                           .kind = ITEM_PICTURE,
                           .text = -1,
                           .picture = "UI\\HLPBTNAA.PCX",
                           .alt_picture = "UI\\HLPBTNAB.PCX",
                           .x = 316,
                           .y = 396,
                           .width = 100,
                           .height = 28,
                           .key = VK_SPACE,
                           .handler = TextViewerHandler,
                           .data = 1,
                           .tooltip = -1});
      break;
    case MENU_DESCRIPTION:
      // All three items of this popup have the same close handler. The first two have no caption
      // and add Space and Return to the button's 'O', as each item holds a single key.
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .x = 4,
                           .y = 19,
                           .width = 356,
                           .height = 31,
                           .key = VK_SPACE,
                           .handler = PopupCloseHandler,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 2,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .x = 4,
                           .y = 35,
                           .width = 356,
                           .height = 55,
                           .key = VK_RETURN,
                           .handler = PopupCloseHandler,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 3,
                           .kind = ITEM_PICTURE,
                           .text = 25,
                           .text_colour = 221,
                           .picture = "UI\\HLPBTNAA.PCX",
                           .alt_colour = 31,
                           .alt_picture = "UI\\HLPBTNAB.PCX",
                           .x = 128,
                           .y = 76,
                           .width = 100,
                           .height = 28,
                           .key = 'O',
                           .handler = PopupCloseHandler,
                           .tooltip = -1});
      break;
    case 26: {  // combat command bar: buttons n = 1..8 by item id
      // Item ids in order from left to right on the bar. The next two arrays follow the same order
      // and not the ids: i = 0 gives id 4 at x 0 with text 2270, and i = 1 gives id 1 at x 112
      // with text 2271. An item must be looked up by id here, since id 4 is at index 1.
      static const int ids[8] = {4, 1, 5, 6, 8, 7, 3, 2};
      // x and width of each button; the last one ends at 588 + 52 = 640, the width of the bar's
      // frame.
      static const int xw[8][2] = {{0, 112},  {112, 80}, {192, 112}, {304, 110},
                                   {404, 80}, {484, 52}, {536, 52},  {588, 52}};
      static const char* const pics[8][2] = {
          {"UI\\CMBBTN1A.PCX", "UI\\CMBBTN1B.PCX"}, {"UI\\CMBBTN2A.PCX", "UI\\CMBBTN2B.PCX"},
          {"UI\\CMBBTN3A.PCX", "UI\\CMBBTN3B.PCX"}, {"UI\\CMBBTN4A.PCX", "UI\\CMBBTN4B.PCX"},
          {"UI\\CMBBTN5A.PCX", "UI\\CMBBTN5B.PCX"}, {"UI\\CMBBTN6A.PCX", "UI\\CMBBTN6B.PCX"},
          {"UI\\CMBBTN7A.PCX", "UI\\CMBBTN7B.PCX"}, {"UI\\CMBBTN8A.PCX", "UI\\CMBBTN8B.PCX"}};
      // y is left out because the buttons fill the frame's height of 16. Ids 8 and 7, at i = 4 and
      // 5, get data 1 and the others 0. No handler is set here.
      for (int i = 0; i < 8; ++i)
        m.push_back(MenuItem{.id = ids[i],
                             .kind = ITEM_PICTURE,
                             .text = 2270 + i,
                             .text_colour = 221,
                             .picture = pics[i][0],
                             .alt_colour = 31,
                             .alt_picture = pics[i][1],
                             .x = xw[i][0],
                             .width = xw[i][1],
                             .height = 16,
                             .data = (ids[i] == 8 || ids[i] == 7) ? 1 : 0,
                             .tooltip = -1});
      break;
    }
    case 32:  // the realm-fallen notice's text and OK button, placed when it opens
              // (the debt panel shares the menu and leaves them empty)
      m.push_back(MenuItem{.id = 1, .kind = ITEM_TEXT, .flags = MF_NO_TEXT, .text = -1, .tooltip = -1});
      // The ids are 1 and 4, so this item is at index 2 and has to be found by its id.
      m.push_back(MenuItem{.id = 4, .kind = ITEM_TEXT, .flags = MF_NO_TEXT, .text = -1, .tooltip = -1});
      break;
    case 34:
    case 35:  // victory and defeat panels
      // Both panels share this layout and differ in the button's pictures. The button is centred
      // on the 340-wide frame: 128 + 84 / 2 = 170. It has a key and data but no handler yet.
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_PICTURE,
                           .text = 114,
                           .text_colour = 221,
                           .picture = n == 34 ? "UI\\VCTBTNXA.PCX" : "UI\\DFTBTNXA.PCX",
                           .alt_colour = 31,
                           .alt_picture = n == 34 ? "UI\\VCTBTNXB.PCX" : "UI\\DFTBTNXB.PCX",
                           .x = 128,
                           .y = 352,
                           .width = 84,
                           .height = 28,
                           .key = 'D',
                           .data = 1,
                           .tooltip = -1});
      break;
    case MENU_TEXT_BOX_LARGE:
    case MENU_TEXT_BOX_SMALL: {
      const bool large = n == MENU_TEXT_BOX_LARGE;
      // The negative position puts the picture's corner 24 pixels left of the frame and 50 above
      // it, so it reaches outside the panel. No width or height is set.
      m.push_back(MenuItem{
          .id = 1, .kind = ITEM_PICTURE, .text = -1, .picture = "UI\\HEADCNSL.PCX", .x = -24, .y = -50, .tooltip = -1});
      m.push_back(MenuItem{.id = 2,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .text_colour = 1,
                           .alt_colour = 1,
                           .x = 10,
                           .y = 46,
                           .width = large ? 302 : 179,
                           .height = large ? 170 : 79,
                           .tooltip = -1});
      // The numbers 321 by 263 and 199 by 161 repeat the frame sizes in kPlaces, and both places
      // must change together. The button is centred and ends 5 pixels above the frame's lower
      // edge: x is 160 - 50 = 110 and y 230 in the large box, x is 99 - 50 = 49 and y 128 in the
      // small one, the halves being rounded down.
      m.push_back(MenuItem{.id = 3,
                           .kind = ITEM_PICTURE,
                           .text = 114,
                           .text_colour = 221,
                           .picture = "UI\\HLPBTNAA.PCX",
                           .alt_colour = 31,
                           .alt_picture = "UI\\HLPBTNAB.PCX",
                           .x = (large ? 321 : 199) / 2 - 50,
                           .y = (large ? 263 : 161) - 33,
                           .width = 100,
                           .height = 28,
                           .key = 'D',
                           .handler = TextBoxOkHandler,
                           .tooltip = -1});
      break;
    }
    case 46:  // tutorial menu
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_TEXT,
                           .flags = CORNER,
                           .text = 3361,
                           .text_colour = 31,
                           .alt_colour = 31,
                           .x = 48,
                           .y = 80,
                           .width = 152,
                           .height = 20,
                           .tooltip = -1});
      // The key comes from the string by position, so the string needs a letter for each entry;
      // one entry more would read its closing zero and get no key. For i = 2 the entry has id 4,
      // text 3364, key 'P', data 2 and y 154.
      for (int i = 0; i < 6; ++i)
        m.push_back(MenuItem{.id = 2 + i,
                             .kind = ITEM_TEXT,
                             .flags = CORNER,
                             .text = 3362 + i,
                             .text_colour = 173,
                             .alt_colour = 31,
                             .x = 48,
                             .y = 114 + 20 * i,
                             .width = 152,
                             .height = 20,
                             .key = "QTPABH"[i],
                             .handler = TutorialMenuHandler,
                             .data = i,
                             .tooltip = -1});
      // Holds the place of id 8, so that ids and indexes agree throughout this menu. Without it
      // the items below would move up one place and the padding at the end would add a blank with
      // id 10, a second one beside the Escape item.
      m.push_back(blank(8));
      m.push_back(MenuItem{.id = 9,
                           .kind = ITEM_TEXT,
                           .text = 27,
                           .text_colour = 221,
                           .alt_colour = 31,
                           .alt_picture = "UI\\HLPBTNAB.PCX",
                           .x = 133,
                           .y = 320,
                           .width = 84,
                           .height = 28,
                           .key = 'C',
                           .handler = FlashCloseHandler,
                           .data = 46,
                           .tooltip = -1});
      // Same arrangement as in the help menu: a captionless item that gives Escape to the menu and
      // closes it without the flash.
      m.push_back(MenuItem{.id = 10,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .key = VK_ESCAPE,
                           .handler = CloseMenuHandler,
                           .data = 46,
                           .tooltip = -1});
      break;
    case 31:  // the pick-a-member panel of healing and raising items: its
              // opener sets the heading, the member buttons' handlers and
              // the frame's paint hook, which names the members
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .key = VK_ESCAPE,
                           .handler = CloseMenuHandler,
                           .data = 31,
                           .tooltip = -1});
      // The heading's place; its text stays -1 until the opener sets it.
      m.push_back(MenuItem{.id = 2,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .text_colour = 1,
                           .alt_colour = 1,
                           .x = 18,
                           .y = 18,
                           .width = 200,
                           .height = 24,
                           .tooltip = -1});
      // Four member boxes with ids 3 to 6, at y 56, 92, 128 and 164. The last ends at 192, above
      // the close button at 210. They start without caption or handler, so they do nothing until
      // the opener fills them in.
      for (int i = 0; i < 4; ++i)
        m.push_back(MenuItem{.id = 3 + i,
                             .kind = ITEM_BOX3,
                             .colour = 7,
                             .text = -1,
                             .text_colour = 1,
                             .alt_colour = 31,
                             .x = 28,
                             .y = 56 + 36 * i,
                             .width = 180,
                             .height = 28,
                             .tooltip = -1});
      // The button has pictures, a key and a handler but no caption, as its text is -1.
      m.push_back(MenuItem{.id = 7,
                           .kind = ITEM_PICTURE,
                           .text = -1,
                           .text_colour = 221,
                           .picture = "UI\\HLPBTNAA.PCX",
                           .alt_colour = 31,
                           .alt_picture = "UI\\HLPBTNAB.PCX",
                           .x = 68,
                           .y = 210,
                           .width = 100,
                           .height = 28,
                           .key = 'C',
                           .handler = CloseMenuHandler,
                           .data = 31,
                           .tooltip = -1});
      // The ninth item that the catalogue counts; with it the ids 0 to 8 equal the array indexes.
      m.push_back(blank(8));
      break;
    case 57:  // tutorial choice
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_TEXT,
                           .flags = CORNER,
                           .text = 3368,
                           .text_colour = 31,
                           .alt_colour = 31,
                           .x = 44,
                           .y = 78,
                           .width = 152,
                           .height = 20,
                           .tooltip = -1});
      // These entries share TutorialMenuHandler with the tutorial menu, so their data starts at
      // 10: the values 10 to 12 can't be mistaken for that menu's 0 to 5. Their captions are left
      // unset, while the keys are fixed by position in the string.
      for (int i = 0; i < 3; ++i)
        m.push_back(MenuItem{.id = 2 + i,
                             .kind = ITEM_TEXT,
                             .flags = CORNER,
                             .text = -1,
                             .text_colour = 173,
                             .alt_colour = 31,
                             .x = 44,
                             .y = 109 + 20 * i,
                             .width = 152,
                             .height = 20,
                             .key = "BAE"[i],
                             .handler = TutorialMenuHandler,
                             .data = 10 + i,
                             .tooltip = -1});
      // Unlike the button of the tutorial menu, this one closes directly, without the flashing
      // handler.
      m.push_back(MenuItem{.id = 9,
                           .kind = ITEM_TEXT,
                           .text = 27,
                           .text_colour = 221,
                           .alt_colour = 31,
                           .alt_picture = "UI\\HLPBTNCB.PCX",
                           .x = 76,
                           .y = 172,
                           .width = 84,
                           .height = 28,
                           .key = 'C',
                           .handler = CloseMenuHandler,
                           .data = 57,
                           .tooltip = -1});
      m.push_back(MenuItem{.id = 10,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .key = VK_ESCAPE,
                           .handler = CloseMenuHandler,
                           .data = 57,
                           .tooltip = -1});
      break;
    case 59:  // note panel
      m.push_back(MenuItem{.id = 1,
                           .kind = ITEM_TEXT,
                           .text = -1,
                           .text_colour = 1,
                           .alt_colour = 1,
                           .x = 38,
                           .y = 118,
                           .width = 216,
                           .height = 116,
                           .tooltip = -1});
      // x is left out, so the line starts at the frame's left edge and takes its full width of
      // 352.
      m.push_back(MenuItem{.id = 3,
                           .kind = ITEM_TEXT,
                           .text = 3230,
                           .text_colour = 204,
                           .alt_colour = 204,
                           .y = 330,
                           .width = 352,
                           .height = 28,
                           .tooltip = -1});
      // Covers the whole 352 by 370 frame, so a click anywhere on the panel lies within it, and it
      // also carries the Return key. It is put in after item 3 despite its smaller id, so index
      // and id differ for both. It has no handler yet.
      m.push_back(MenuItem{.id = 2,
                           .kind = ITEM_TEXT,
                           .flags = MF_NO_TEXT,
                           .text = -1,
                           .width = 352,
                           .height = 370,
                           .key = VK_RETURN,
                           .tooltip = -1});
      break;
    // Title y, body height and button y. The body starts at 35, so here it ends at 335 and the
    // buttons run from 339 to 367 inside a frame 372 high. In the medium size the body ends at 150
    // and the buttons run from 155 to 183 of 188.
    case MENU_MESSAGE_LARGE: message_menu(m, n, 10, 300, 339); break;
    case MENU_MESSAGE_MEDIUM: message_menu(m, n, 10, 115, 155); break;
    case MENU_MESSAGE_SMALL: message_menu(m, n, 8, 48, 79); break;
    // The remaining menus have just their frame so far; the loop below gives them blank items for
    // their owners to fill.
    default: break;
  }
  while (static_cast<int>(m.size()) < c.count) m.push_back(blank(static_cast<int>(m.size())));
  // The loop above added blanks whose id is their index: menu 15, with a count of 55, gets ids 1
  // to 54 after its frame. This call cuts a menu that came out too long. The length thus equals
  // the catalogue's count each time, and RestoreMenuTable's copy relies on that.
  m.resize(c.count);
  return m;
}

// Owns the items of all the game's menus. The vectors mustn't be resized or replaced once the
// table is built, as MenuTable holds raw pointers into them. A local static is created at its
// first use, so it is ready when the table's initialiser runs.
std::array<std::vector<MenuItem>, GAME_MENU_COUNT>& menu_items() {
  static std::array<std::vector<MenuItem>, GAME_MENU_COUNT> items;
  return items;
}

// Builds the item arrays and fills the counts before the program's entry.
struct TableInit {
  // Runs during static initialisation through g_table_init. That object is defined below the
  // catalogue and the places in the same source file, so both are ready when it reads them.
  // Handlers from other files are merely stored here and not called.
  TableInit() {
    for (int n = 0; n < GAME_MENU_COUNT; ++n) {
      menu_items()[n] = pristine_menu(n);
      // The pointer must be taken after the vector is assigned, because the assignment can replace
      // its storage. The count is 0 for the moment and is filled in by InitMenuTable below.
      MenuTable[n] = {menu_items()[n].data(), 0};
    }
    InitMenuTable();
  }
} g_table_init;
}  // namespace

// Sets the counts back to the full array lengths, undoing any change made to them since. It leaves
// the items and the item pointers alone, so it may be called again at any time after the build.
void InitMenuTable() {
  for (int n = 0; n < GAME_MENU_COUNT; ++n) MenuTable[n].count = static_cast<int32_t>(menu_items()[n].size());
}

// Undoes what openers have changed in the items, such as texts, rectangles, handlers and data, and
// resets the counts. Handlers set by an opener are lost too, so it must set them again; the
// front-end hooks are stored elsewhere and remain.
void RestoreMenuTable() {
  for (int n = 0; n < GAME_MENU_COUNT; ++n) {
    std::vector<MenuItem> p = pristine_menu(n);
    // Copying into the existing elements keeps the storage, so the pointers in MenuTable stay
    // valid; assigning the new vector could leave them dangling. There is no bounds check: the
    // copy fits because both arrays have the catalogue's length.
    std::copy(p.begin(), p.end(), menu_items()[n].begin());
  }
  InitMenuTable();
}

// The one shared set of hooks, returned by reference so that the front end can fill it in and the
// forwarders can read it. As a local static it exists from the first call, whatever the order of
// initialisation.
MenuTableHooks& menu_table_hooks() {
  static MenuTableHooks h;
  return h;
}

namespace {
constexpr int QUEST_THING_KIND = 359;
}

void SetMapMarkerThings() {
  // The two numbers appear again as the last arguments below, so change them together. The array
  // is static and outlives the call.
  static const int32_t kMarkerTable[2] = {1000, 1001};
  scenes().SetPlaceholderThingTypes(kMarkerTable, 100, 1000, 1001);
}

// Prepares the scenes and menus at start-up, then starts the game's first scene. The thing kinds
// are registered before the marker and quest things are set. The menu table, its animations and
// the built-in resource files all come before the choice at the end, so they are in place when a
// level is entered.
void InitGameMenus() {
  SceneService& s = scenes();
  s.StopMoverSounds();
  s.RegisterThingKinds();
  SetMapMarkerThings();
  s.SetQuestThingType(QUEST_THING_KIND);
  // Passes the size of the whole array and not GAME_MENU_COUNT, so the receiver can also reach
  // entries that this file leaves empty.
  SetMenuTable(MenuTable, MENU_TABLE_SIZE);
  InstallMenuAnimations();
  s.InstallAutomapOverlay();
  OpenBuiltInResFiles();
  // The first match wins: a start level comes before a start scene, and the world map is the
  // fallback when neither is given. The level is entered at once, while the other two are queued.
  if (fStartInLevel)
    s.EnterStartLevel(szStartLevel);
  else if (StartSceneGiven())
    s.QueueStartScene(szStartScene);
  else
    s.QueueWorldMap();
}

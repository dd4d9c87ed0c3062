// Menus: every screen, panel and dialog is a numbered entry of one menu
// table, a list of items whose first item is the frame. Menus open into one
// of 10 slots, turn their items into screen regions, are drawn every frame
// (with the open and close animations of their frame) and close again.
//
// A full-screen menu (the pause flag) holds the scene through
// SceneService::HoldScene while it covers the view and gives back the holds it
// found when it closes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/regions.h"

constexpr int MAX_OPEN_MENUS = 10;

// Item kinds.
enum : uint8_t { ITEM_TEXT = 0, ITEM_SHADED_BOX = 1, ITEM_BOX = 2, ITEM_BOX3 = 3, ITEM_BOX4 = 4, ITEM_PICTURE = 5 };

// Item flags.
constexpr uint32_t MF_NONMODAL = 0x00000001;
constexpr uint32_t MF_PRESSED = 0x00000002;
constexpr uint32_t MF_NO_FKEYS = 0x00000004;
constexpr uint32_t MF_FREE_POS = 0x00000008;
constexpr uint32_t MF_NO_TEXT = 0x00000010;
constexpr uint32_t MF_TEXT_CORNER = 0x00010000;
constexpr uint32_t MF_ZOOM = 0x00020000;
constexpr uint32_t MF_CARD_FLIP = 0x00040000;
constexpr uint32_t MF_SCROLL = 0x00080000;
constexpr uint32_t MF_MARBLE = 0x00100000;  // carried by the message frames; no effect here
constexpr uint32_t MF_PAUSE = 0x00400000;
constexpr uint32_t MF_HIDDEN = 0x00800000;
constexpr uint32_t MF_FONT0 = 0x01000000;
constexpr uint32_t MF_FONT1 = 0x02000000;
constexpr uint32_t MF_FONT2 = 0x04000000;
constexpr uint32_t MF_FONT4 = 0x08000000;
constexpr uint32_t MF_FONT5 = 0x10000000;
constexpr uint32_t MF_FONT6 = 0x20000000;
constexpr uint32_t MF_FONT7 = 0x40000000;

// One menu item. It lives only in memory (no file or wire holds it), so it
// keeps the compiler's natural alignment.
struct MenuItem {
  int32_t id;
  uint8_t kind;
  uint32_t flags;
  int32_t colour;
  int32_t text;
  int32_t text_colour;
  const char* picture;
  int32_t alt_colour;
  const char* alt_picture;
  int32_t x, y, width, height;
  int32_t key;
  RegionHandler handler;
  intptr_t data;
  int32_t tooltip;
};

struct MenuDesc {
  MenuItem* items;
  int32_t count;
};

// The font an item's flags select.
int item_font(uint32_t flags);

// A picture button for a menu laid out at run time: its up and down
// pictures, its caption (text_colour up, alt_colour pressed), hot key and
// click handler.
struct PictureButtonStyle {
  int32_t text_colour;
  int32_t alt_colour;
  uint32_t flags = 0;
};
MenuItem PictureButton(int id, int text, const char* up, const char* down, int x, int y, int w, int h, int key,
                       RegionHandler handler, intptr_t data, PictureButtonStyle style);

// A caption for a menu laid out at run time: a text item drawn from its
// top-left corner in one colour, taking no clicks.
MenuItem CornerCaption(int id, int text, int colour, int x, int y, int w, int h);

// Module state.
extern int16_t cntModalMenus;
extern int fMenuClosed;
extern int fGamePaused;
extern int fWorldFrozen;
// Menu number of each open-menu slot, -1 for free.
extern int32_t OpenMenuSlots[MAX_OPEN_MENUS];

void SetMenuTable(MenuDesc* table, int count);
MenuDesc* GetMenuTable();
int GetMenuTableCount();
// The menu's descriptor, or null for a number outside the table.
MenuDesc* menu_desc(int menu);
void ResetMenus();
int OpenMenu(int menu);
void CloseMenu(int menu);
int IsMenuOpen(int menu);
void DrawMenus();
void RefreshMenus();
void DrawMenu(int slot);

// Stock handlers.
intptr_t OpenMenuHandler(intptr_t data1, intptr_t data2);
intptr_t CloseMenuHandler(intptr_t data1, intptr_t data2);
// Shows a button pressed, then released, each for 4 ticks on a presented
// frame with the panels and menus drawn.
void FlashMenuButton(int menu, int id);
intptr_t FlashCloseHandler(intptr_t data1, intptr_t data2);
intptr_t ToggleHandler(intptr_t data1, intptr_t data2);
intptr_t QuitGameHandler(intptr_t data1, intptr_t data2);

// Item accessors: the first item of the menu with the id. Setters return 0,
// or -1 without such an item.
MenuItem* find_item(int menu, int id);
int SetItemData(int menu, int id, intptr_t data);
intptr_t GetItemData(int menu, int id);
intptr_t FetchItemData(int menu, int id);
RegionHandler GetItemHandler(int menu, int id);
int SetItemHandler(int menu, int id, RegionHandler handler, intptr_t data, int key);
int SetItemHandlerLive(int menu, int id, RegionHandler handler, intptr_t data, int key);
int SetItemText(int menu, int id, int text, int colour);
int SetItemTooltip(int menu, int id, int text);
int SetItemTooltipLive(int menu, int id, int text);
int SetItemTextColour(int menu, int id, int colour);
int SetItemPos(int menu, int id, int x, int y);
int SetItemSize(int menu, int id, int width, int height);
int SetItemPicture(int menu, int id, const char* name);
int SetItemAltPicture(int menu, int id, const char* name);
int SetItemPressed(int menu, int id, int on);
int IsItemPressed(int menu, int id);
int GetItemPos(int menu, int id, int* x, int* y);
int GetItemSize(int menu, int id, int* width, int* height);
int64_t GetItemFlags(int menu, int id);
int64_t SetItemFlags(int menu, int id, uint32_t bits);
int64_t ClearItemFlags(int menu, int id, uint32_t bits);
int SetItemKind(int menu, int id, int kind);
int GetItemText(int menu, int id, const char** text);
int GetItemTextColour(int menu, int id, int* colour);
int GetItemAltColour(int menu, int id, int* colour);
int GetItemPicture(int menu, int id, const char** name);

// ---- background saves and animations ----
struct MenuSlotState {
  int32_t zoom, flip, scroll;
  int32_t start_x, start_y;
  int32_t span_x, span_y, span_w, span_h;
  int32_t pausing;  // a pausing menu's slot that holds the pause
  int32_t counted;  // this menu's opening counted in cntSaveBkgnd
};
extern MenuSlotState MenuSlots[MAX_OPEN_MENUS];
// Open animated picture menus counting on the full-screen copy.
extern int16_t cntSaveBkgnd;
// 1 while a full-screen copy is held.
int HaveScreenSave();
// Frees the full-screen copy without drawing it back (the screen under the
// menus has changed since).
void DropScreenSave();
// 1 while the slot holds a copy of the screen under its frame.
int MenuSlotHasBackground(int slot);
// Closing mark of a menu (1 while its close animation is armed).
int MenuClosingMark(int menu);

int AllocMenuSlot(int menu);
namespace dv {
// Draws an item's box, picture or pressed look (not its text) at the origin;
// panels draw their frame picture opaque.
void draw_item_body(const MenuItem& item, int ox, int oy, bool opaque_picture);
}  // namespace dv
void FreeMenuSlot(int menu);

namespace dv {
// Forgets every region, menu, panel and value panel, the installed table and
// the hooks (tests).
void reset_ui_state();
}  // namespace dv

// The question box: item QUESTION_TEXT holds the question (painted by
// `paint`, the menu's own handler, or shown as the item's own text),
// items QUESTION_YES and QUESTION_CANCEL the buttons in `colour`, which call
// `answer` with the data ANSWER_YES and ANSWER_CANCEL (keys Y and C).
constexpr int QUESTION_TEXT = 1, QUESTION_YES = 2, QUESTION_CANCEL = 3;
constexpr int ANSWER_YES = 2, ANSWER_CANCEL = 4;
// The texts of a question box: the question the text item shows itself (-1:
// the paint prints it) and the captions of the two buttons.
struct QuestionTexts {
  int question = -1;
  int yes = 23;
  int cancel = 27;
};
void OpenYesCancelQuestion(int menu, RegionHandler paint, RegionHandler answer, int colour, QuestionTexts texts = {});
// Prints `text` inside item `id`: `left` and `top` parts of the item's width
// and height in from its corner, wrapped at `width` parts of its width.
struct ItemShare {
  int num, den;
};
int PrintItemCaption(int menu, int id, const char* text, ItemShare left, ItemShare top, ItemShare width);
// For a full screen shown as a panel and asked every frame to be open: true
// while the panel `menu` is open (drawn again after a menu over it closed,
// and once when *redraws counts down to zero, for a screen opened while
// another menu was closing); false when the screen must be opened, *redraws
// then set for the two frames to come.
bool ScreenStaysOpen(int menu, int* redraws);

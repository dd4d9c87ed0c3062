/*
 * Shows notices and the loading picture. A notice is built by prefixing title and body with text
 * codes, measuring the laid-out body, picking one of three menus by its height, placing one or two
 * buttons and opening that menu. PaintMessagePanel later draws from the same shared buffers, so a
 * second notice replaces the texts of the first. The loading panel draws its bar from the stored
 * percentage at each paint.
 */
#include "frontend/message_panel.h"

#include <cstdio>
#include <cstring>

#include "frontend/menu_table.h"
#include "platform/services/adventures.h"
#include "platform/input.h"
#include "ui/menu.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/text.h"

char szMessageTitle[MESSAGE_TITLE_SIZE] = "";
char szMessageBody[MESSAGE_BODY_SIZE] = "";
int32_t iLoadingProgress = 0;

namespace {
RegionHandler g_paint_callback = nullptr;
char g_title_text[MESSAGE_TITLE_SIZE];
char g_body_text[MESSAGE_BODY_SIZE];

// Prefix and text, cut so that both and the terminator fit.
void build(char* dst, size_t size, const char* prefix, const char* text) {
  // The prefix has first claim on the space and the text gets what is left: an 80-byte title with
  // its 9-character prefix keeps 70 characters of text.
  size_t n = std::strlen(prefix);
  if (n > size - 1) n = size - 1;
  std::memcpy(dst, prefix, n);
  size_t t = text ? std::strlen(text) : 0;
  if (t > size - 1 - n) t = size - 1 - n;
  if (t) std::memcpy(dst + n, text, t);
  dst[n + t] = '\0';
}

int layout_height(const char* text) {
  // LayoutText gets a scratch copy, so the panel's own buffer stays as it was built.
  static char copy[MESSAGE_BODY_SIZE];
  std::snprintf(copy, sizeof copy, "%s", text);
  return LayoutText(copy);
}

void copy_cut(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src ? src : ""); }
}  // namespace

// Each limit belongs to the larger size: 39 is small, 40 and 114 are medium, 115 is large.
int MessagePanelForHeight(int height) {
  if (height < 40) return MENU_MESSAGE_SMALL;
  if (height < 115) return MENU_MESSAGE_MEDIUM;
  return MENU_MESSAGE_LARGE;
}

int ShowMessagePanel(int title_id, int body_id, int topic, RegionHandler paint, int size_flags) {
  // A body of -1 blanks the title too, whatever title_id says, which leaves the drawing to the
  // paint callback.
  if (body_id == -1) {
    g_title_text[0] = g_body_text[0] = '\0';
  } else {
    copy_cut(g_title_text, sizeof g_title_text, GetString(title_id));
    copy_cut(g_body_text, sizeof g_body_text, GetString(body_id));
  }
  return ShowMessagePanelText(g_title_text, g_body_text, topic, paint, size_flags);
}

int ShowMessagePanelText(const char* title, const char* body, int topic, RegionHandler paint, int size_flags) {
  // The texts may be the panel's own buffers; take them first.
  static char title_in[MESSAGE_TITLE_SIZE], body_in[MESSAGE_BODY_SIZE];
  copy_cut(title_in, sizeof title_in, title);
  copy_cut(body_in, sizeof body_in, body);
  build(szMessageTitle, sizeof szMessageTitle, "^F04^C070", title_in);
  build(szMessageBody, sizeof szMessageBody, "^F03^C001^W322", body_in);

  int height = layout_height(szMessageBody);
  int menu = MessagePanelForHeight(height);
  // A body over 300 high goes to font 2, and to font 1 if it still measures over 280. The menu
  // stays the large one even if the smaller font shortens the text.
  if (menu == MENU_MESSAGE_LARGE && height > 300) {
    build(szMessageBody, sizeof szMessageBody, "^F02^C001^W322", body_in);
    if (layout_height(szMessageBody) > 280) build(szMessageBody, sizeof szMessageBody, "^F01^C001^W322", body_in);
  }
  // A size flag overrides the menu chosen by height but not the font already picked; 0 keeps the
  // choice by height.
  const int flags = size_flags & 0xFF;
  if (flags & MSG_LARGE)
    menu = MENU_MESSAGE_LARGE;
  else if (flags & MSG_MEDIUM)
    menu = MENU_MESSAGE_MEDIUM;
  else if (flags & MSG_SMALL)
    menu = MENU_MESSAGE_SMALL;

  int fw = 0, fh = 0, bw = 0, bh = 0;
  GetItemSize(menu, 600, &fw, &fh);
  GetItemSize(menu, 604, &bw, &bh);
  const int by = fh - bh - 5;
  const bool two = topic != -1;
  // Items keep their state between notices, so both branches set the second button's flag and
  // data. With a frame 300 wide and buttons 60 wide, two buttons start at 70 and 170, a single one
  // at 120.
  ClearItemFlags(menu, 604, MF_HIDDEN);
  if (two) {
    ClearItemFlags(menu, 605, MF_HIDDEN);
    SetItemPos(menu, 604, fw / 3 - bw / 2, by);
    SetItemPos(menu, 605, (fw / 3) * 2 - bw / 2, by);
    SetItemTextColour(menu, 605, 16);
    SetItemData(menu, 605, topic);
    SetItemHandler(menu, 605, MessageTopicHandler, topic, 'M');
  } else {
    SetItemPos(menu, 604, fw / 2 - bw / 2, by);
    SetItemFlags(menu, 605, MF_HIDDEN);
    SetItemData(menu, 605, -1);
  }
  if (paint) g_paint_callback = paint;
  if (OpenMenu(menu) >= 0) {
    // The regions were made from the items just laid out; the hidden second
    // button takes no clicks or keys.
    enable_regions(604, 1);
    enable_regions(605, two ? 1 : 0);
  }
  // Clears the click that may have led here, so that it does not count for the new panel.
  iMouseButton = 0;
  fMouseClick = 0;
  return 0;
}

intptr_t PaintMessagePanel(intptr_t id_word, intptr_t) {
  // The menu number is in the high word, so one hook serves all three sizes.
  const int menu = static_cast<int>(id_word >> 16);
  int x = 0, y = 0, w = 0, h = 0;
  if (std::strcmp(szMessageTitle, "^F04^C070") != 0 && szMessageTitle[0]) {
    GetItemPos(menu, 601, &x, &y);
    GetItemSize(menu, 601, &w, &h);
    PrintTextCentred(x + w / 2, y + h / 2, szMessageTitle, 31);
  }
  // The three body prefixes are equally long, so this one length detects an empty body in each
  // font.
  if (std::strlen(szMessageBody) > std::strlen("^F03^C001^W322")) {
    GetItemPos(menu, 602, &x, &y);
    GetItemSize(menu, 602, &w, &h);
    // The two smaller panels centre the body vertically: 40 high in an item of 60 starts 10 lower.
    // The large one starts at the top.
    if (menu != MENU_MESSAGE_LARGE) y += (h - layout_height(szMessageBody)) / 2;
    PrintText(x, y, szMessageBody, 1);
  }
  // Runs last, so the callback draws over the texts and its result becomes the hook's.
  if (g_paint_callback) return g_paint_callback(id_word, 0);
  return 0;
}

intptr_t MessageTopicHandler(intptr_t, intptr_t) { return 0; }

intptr_t PaintLoadingPanel(intptr_t, intptr_t) {
  int x = 0, y = 0, w = 0, h = 0;
  GetItemPos(MENU_LOADING, 0, &x, &y);
  GetItemSize(MENU_LOADING, 0, &w, &h);
  PrintTextCentred(x + w / 2, y + h / 4, "^F07Loading Scene:", 1);
  const MemHandle dark = GetResource("ui\\SWORDD.PCX", 1);
  if (const auto* b = dark >= 0 ? static_cast<const BitmapHeader*>(MemDeref(dark)) : nullptr)
    BlitSprite(x + 44, y + 23, b, 0, 0, 265, 73);
  const MemHandle bright = GetResource("ui\\SWORDB.PCX", 1);
  if (const auto* b = bright >= 0 ? static_cast<const BitmapHeader*>(MemDeref(bright)) : nullptr) {
    // The bright picture covers the left part of the dark one: 50 percent gives 132 of 265 pixels.
    const int bw = iLoadingProgress * 265 / 100;
    if (bw > 0) BlitSprite(x + 44, y + 23, b, 0, 0, bw, 73);
  }
  if (dark >= 0) MemRelease(dark);
  if (bright >= 0) MemRelease(bright);
  return 0;
}

// The clamp keeps the bar's width within the picture's 265 pixels.
void SetLoadingProgress(int percent) { iLoadingProgress = percent < 0 ? 0 : percent > 100 ? 100 : percent; }

const char* GetClassNameText(int class_number) {
  if (class_number == -1) return GetString(21);
  return GetString(adventures().ClassNameTextId(class_number));
}

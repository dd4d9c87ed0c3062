/*
 * Moves the 3D view's margins in steps, animates menu pictures and runs the message boxes, which
 * are menus with their own paint and close handlers. Showing a box stores its text or string id
 * first and then opens the menu; the paint handler lays the text out again from what was stored.
 * Closing a box closes its menu and redraws the rest, and the two boxes with a button flash it
 * beforehand. The step count and the margins last set belong together, and flags keep the
 * description pop-up and the info box's click region from being set up twice.
 */
#include "ui/popups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/text.h"
#include "ui/ui_hooks.h"
#include "platform/services/sound.h"
#include "platform/services/scenes.h"

// Steps in force, 0 to MAX_VIEW_STEPS. RestoreViewSteps replays this number after the margins were
// reset.
int iViewSteps = 0;
int fChatShown = 0;
// Set by open_popup and cleared by PopupCloseHandler; while it is set, a request to show another
// description is dropped.
int fPopupOpen = 0;
int iInfoBoxText = INFOBOX_CLOSED_TEXT;
// Set while the info box's click region is registered, so that showing the box again does not add
// a second one.
int fInfoBoxRegion = 0;

namespace {

// Kept with its format codes in front, ready to print. The paint handler reads it on each repaint.
char g_title[POPUP_TITLE_SIZE];
char g_body[POPUP_BODY_SIZE];
// The margins the last step gave the view window: while the window still
// has them, the steps in force are applied to it.
int g_stepped[4] = {-1, -1, -1, -1};

void render_view_once() {
  if (fViewLive) scenes().RenderView(0);
}

// The decorated surround around the view window, over the whole screen.
void repaint_surround() {
  dv::Bitmap fill = dv::load_picture("ui\\FILLPANL.PCX", false, false);
  // Without the picture the old surround stays on the screen, but the step itself still counts.
  if (fill.empty()) return;
  BlitBitmap(0, 0, fill, 0, 0, iLogicalWidth, iLogicalHeight);
  present_rect(0, 0, 0, iLogicalWidth, iLogicalHeight, 0);
}

// Moves the left, right and top margins by delta; the top stays below the
// chat box while it is shown.
void step_view(int delta) {
  int l = 0, r = 0, t = 0, b = 0;
  scenes().GetViewMargins(&l, &r, &t, &b);
  l += delta;
  r += delta;
  t += delta;
  if (fChatShown && t < CHAT_TOP_MARGIN) t = CHAT_TOP_MARGIN;
  scenes().SetViewMargins(l, r, t, b);
  // Recorded after the chat box limit was applied, so that steps_in_force compares with the
  // margins really set.
  g_stepped[0] = l, g_stepped[1] = r, g_stepped[2] = t, g_stepped[3] = b;
}

// All four margins must match, the bottom one too, although the steps leave it unchanged.
bool steps_in_force() {
  int m[4] = {0, 0, 0, 0};
  scenes().GetViewMargins(&m[0], &m[1], &m[2], &m[3]);
  return std::equal(m, m + 4, g_stepped);
}

int round_int(double v) { return static_cast<int>(std::lround(v)); }

void next_frame() {
  present_frame();
  BeginFrame();
}

// The view is rendered before the menu is drawn, or it would cover the pop-up. A key event still
// pending is dropped at the end.
void open_popup() {
  if (fPopupOpen) return;
  fPopupOpen = 1;
  set_full_resolution();
  render_view_once();
  OpenMenu(MENU_POPUP);
  DrawMenus();
  fKeyEvent = 0;
}

// Turns a missing string into an empty one, since the result goes into "%s" formats.
const char* text_of(int id) {
  const char* s = GetString(id);
  return s ? s : "";
}

// Presses and releases a button with the panels and menus drawn each way.
void flash_button(int menu, int id) {
  for (int on = 1; on >= 0; --on) {
    SetItemPressed(menu, id, on);
    // The request is made again on each pass, as panels are drawn only when asked. Menus come
    // after them and so lie on top.
    fRedrawPanels = 1;
    RedrawPanels();
    DrawMenus();
    present_frame();
    wait_ticks(4);
  }
}

// The text box's text laid out in a font at a width; returns its height.
int layout_box_text(char* buf, int font, int width, const char* text) {
  // The clamp keeps the width code at three digits, 1200 becoming 999. The buffer is written
  // afresh on each call, so one buffer can serve several fonts in turn.
  std::snprintf(buf, TEXTBOX_BUFFER_SIZE, "^F%02d^W%03d%s", font, std::clamp(width, 0, 999), text);
  return LayoutText(buf);
}

void close_info_box() {
  fInfoBoxRegion = 0;
  del_regions(InfoBoxClickHandler, 0);
  CloseMenu(MENU_INFOBOX);
  DrawMenus();
  iInfoBoxText = INFOBOX_CLOSED_TEXT;
}

}  // namespace

// ---- view steps ----

int ShrinkViewStep() {
  if (iViewSteps >= MAX_VIEW_STEPS) return 0;
  step_view(VIEW_STEP);
  repaint_surround();
  ++iViewSteps;
  // The surround is painted over the whole screen, panels included, so they have to be drawn
  // again.
  fRedrawPanels = 1;
  return 1;
}

int GrowViewStep() {
  if (iViewSteps <= 0) return 0;
  --iViewSteps;
  step_view(-VIEW_STEP);
  repaint_surround();
  fRedrawPanels = 1;
  return 1;
}

void RestoreViewSteps() {
  // A scene's start and the fade-in at the end of the same frame both come
  // here: steps applied once to the reset window are not applied twice.
  if (iViewSteps > 0 && steps_in_force()) {
    fRedrawPanels = 1;
    return;
  }
  const int n = std::clamp(iViewSteps, 0, MAX_VIEW_STEPS);
  // ShrinkViewStep counts up from here again. With the count left at 5 it would refuse at once and
  // no margin would move.
  iViewSteps = 0;
  for (int i = 0; i < n; ++i) ShrinkViewStep();
  // Needed for a count of 0, where no ShrinkViewStep call makes the request.
  fRedrawPanels = 1;
}

int GetViewSteps() { return iViewSteps; }

// ---- frame animations ----

void CardFlipOut(int x, int y, const BitmapHeader* picture, int sx, int sy, int width, int height,
                 const BitmapHeader* saved, int, int, int span_x, int span_y, int span_w, int span_h) {
  // Widths in 1024ths of the full width: for a picture 100 wide, 1024 gives 100, 523 gives 51 and
  // 94 gives 9.
  static const int k_steps[11] = {1024, 1013, 980, 925, 850, 757, 647, 523, 387, 244, 94};
  ui_play_sound(8100, 0, -3);
  for (int k : k_steps) {
    const double s = 1024.0 / k;
    const int v = round_int(width / s);
    // Puts the background back first, or the edges of the wider picture before would stay visible.
    if (saved) BlitOpaque(span_x, span_y, saved, 0, 0, span_w, span_h);
    // Halving both widths keeps the middle in place. The scale is the inverse of the width, in
    // 256ths: 256 at full width and 501 for step 523.
    BlitScaledX(x + width / 2 - v / 2, y, picture, sx, sy, width, height, round_int(s * 256));
    next_frame();
    // The loop holds up the caller until the card is gone, so the timers are served from here.
    service_timers();
  }
  // The last step still leaves a narrow strip, which this removes.
  if (saved) BlitOpaque(span_x, span_y, saved, 0, 0, span_w, span_h);
  next_frame();
}

void CardFlipIn(int x, int y, const BitmapHeader* picture, int sx, int sy, int width, int height,
                const BitmapHeader* saved, int, int, int span_x, int span_y, int span_w, int span_h) {
  // The same 1024ths growing, from 2 to 100 pixels for a picture 100 wide. The last picture is
  // left standing.
  static const int k_steps[11] = {19, 170, 316, 456, 586, 704, 806, 890, 955, 999, 1021};
  for (int k : k_steps) {
    double s = 1024.0 / k;
    const int v = round_int(width / s);
    if (v > width) s = 1.0;
    if (saved) BlitOpaque(span_x, span_y, saved, 0, 0, span_w, span_h);
    BlitScaledX(x + width / 2 - std::min(width, v) / 2, y, picture, sx, sy, width, height, round_int(s * 256));
    next_frame();
    service_timers();
  }
  // Must come before the closing sound, which it would otherwise cut off.
  sound().stop_all();
  ui_play_sound(8110, 0, -3);
}

void UnrollScroll(int x, int y, const BitmapHeader* picture, int sx, int sy, int width, int height, const BitmapHeader*,
                  int, int, int, int, int, int) {
  const int n = height / 2;
  for (int i = 0; i < n; ++i) {
    // Source and target rows move together, so the picture is uncovered upwards from its middle
    // without sliding: at height 100, pass 10 draws rows 40 to 49.
    BlitBitmap(x, y + n - i, picture, sx, sy + n - i, width, i);
    present_frame();
  }
}

void InstallMenuAnimations() {
  ui_hooks().card_flip_in = CardFlipIn;
  ui_hooks().card_flip_out = CardFlipOut;
  ui_hooks().unroll_scroll = UnrollScroll;
}

// ---- description pop-up ----

void SetPopupTitle(const char* title) {
  if (!title) title = "";
  int w = 0, h = 0;
  GetItemSize(MENU_POPUP, 1, &w, &h);
  const int room = w - 2 * POPUP_MARGIN;
  std::memset(g_title, 0, sizeof g_title);
  // Takes the first font from 8 down to 5 in which the title fits. If none does, the text in font
  // 5 stays, even when too wide.
  for (int font : {8, 7, 6, 5}) {
    std::snprintf(g_title, sizeof g_title, "^F%02i%s", font, title);
    if (TextWidth(g_title) <= room) break;
  }
}

void SetPopupBody(const char* body) {
  if (!body) body = "";
  int w = 0, h = 0;
  GetItemSize(MENU_POPUP, 1, &w, &h);
  std::memset(g_body, 0, sizeof g_body);
  // An item 300 wide gives a text width of 300 - 8 - 16 = 276. The codes take 9 bytes of the
  // buffer, which leaves 990 for the body.
  std::snprintf(g_body, sizeof g_body, "^W%03i^F03%s", std::clamp(w - 2 * POPUP_MARGIN - 16, 0, 999), body);
}

void ShowDescriptionPopup(const char* title, const char* body) {
  // Checked here as well as in open_popup, because the texts would otherwise change under a pop-up
  // that is already open.
  if (fPopupOpen) return;
  SetPopupTitle(title);
  SetPopupBody(body);
  open_popup();
}

void ShowScenePopup(const char* title, const char* body) { ShowDescriptionPopup(title, body); }

// Shows whatever title and body were prepared last.
void ReopenDescriptionPopup() { open_popup(); }

intptr_t PaintDescriptionPopup(intptr_t data1, intptr_t) {
  // The menu number sits above the low 16 bits of data1.
  const int menu = static_cast<int>(data1 >> 16);
  int x1 = 0, y1 = 0, w1 = 0, h1 = 0, x2 = 0, y2 = 0, w2 = 0, h2 = 0;
  if (GetItemPos(menu, 1, &x1, &y1) != 0 || GetItemSize(menu, 1, &w1, &h1) != 0 || GetItemPos(menu, 2, &x2, &y2) != 0 ||
      GetItemSize(menu, 2, &w2, &h2) != 0)
    return -1;
  static char body[POPUP_BODY_SIZE];
  // Laid out in a copy, so that g_body stays as prepared for the next repaint.
  std::memcpy(body, g_body, sizeof body);
  const int body_h = LayoutText(body);
  PrintTextCentred(x1 + w1 / 2, y1 + h1 / 2 - 5, g_title, 1);
  // The body is the format of its own print, as the title is ("%%" shows
  // "%"), though never read as one with values it was not given.
  PrintTextArgs(x2 + 8, y2 + (h2 - body_h) / 2, 1, body);
  return 0;
}

intptr_t PopupCloseHandler(intptr_t, intptr_t) {
  // Needs the menu still open, so that the button is seen going down and up before the pop-up
  // disappears.
  flash_button(MENU_POPUP, 3);
  CloseMenu(MENU_POPUP);
  DrawMenus();
  fPopupOpen = 0;
  RestoreBattleView();
  return 0;
}

void RestoreBattleView() {
  set_full_resolution();
  render_view_once();
}

// ---- text box ----

void ShowTextBox(int text_id, uint32_t frame_flags) {
  set_full_resolution();
  render_view_once();
  int w = 0, h = 0;
  GetItemSize(MENU_TEXTBOX_SMALL, 2, &w, &h);
  static char buf[TEXTBOX_BUFFER_SIZE];
  const int height = layout_box_text(buf, 3, w, text_of(text_id));
  // Measured in font 3 at the small box's width. A text exactly as tall as the small box already
  // goes to the large one.
  const int menu = height < h ? MENU_TEXTBOX_SMALL : MENU_TEXTBOX_LARGE;
  // PaintTextBox gets the text id back from this item, so it is stored before the menu opens.
  SetItemData(menu, 2, text_id);
  SetItemFlags(menu, 0, frame_flags);
  OpenMenu(menu);
}

intptr_t PaintTextBox(intptr_t data1, intptr_t) {
  const int menu = static_cast<int>(data1 >> 16);
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(menu, 2, &x, &y) != 0) return -1;
  GetItemSize(menu, 2, &w, &h);
  const char* text = text_of(static_cast<int>(GetItemData(menu, 2)));
  static char buf[TEXTBOX_BUFFER_SIZE];
  // Smaller fonts for texts too tall for the box.
  if (layout_box_text(buf, 3, w, text) > h && layout_box_text(buf, 2, w, text) > h) layout_box_text(buf, 1, w, text);
  // The buffer holds the layout of the last font tried: 3 if it fits, then 2, else 1 whether that
  // fits or not.
  PrintText(x, y, buf, 128);
  return 0;
}

intptr_t TextBoxOkHandler(intptr_t data1, intptr_t) {
  const int menu = static_cast<int>(data1 >> 16);
  // The low 16 bits of data1 name the button and the bits above them the menu, so one handler
  // serves both box sizes.
  flash_button(menu, static_cast<int>(data1 & 0xFFFF));
  CloseMenu(menu);
  DrawMenus();
  RestoreBattleView();
  return 0;
}

// ---- info box ----

void ShowInfoBox(int text_id) {
  iInfoBoxText = text_id;
  if (!fFullRes) {
    set_full_resolution();
    render_view_once();
  }
  SetItemText(MENU_INFOBOX, INFOBOX_ITEM, text_id, 1);
  OpenMenu(MENU_INFOBOX);
  // Otherwise a key event still pending would make InfoBoxKeyHook close the box straight away.
  fKeyEvent = 0;
  if (!fInfoBoxRegion) {
    // Key 0 means that only a click fires the region, and -1 gives it no tooltip.
    add_region(0, 0, 639, 479, 0, InfoBoxClickHandler, 0, 0, 0, -1);
    fInfoBoxRegion = 1;
  }
}

intptr_t InfoBoxClickHandler(intptr_t, intptr_t) {
  close_info_box();
  return 0;
}

intptr_t InfoBoxKeyHook(intptr_t, intptr_t) {
  // The menu test matters because close_info_box also removes regions and redraws the menus, which
  // a key press with no box open must not cause.
  if (fKeyEvent && IsMenuOpen(MENU_INFOBOX)) close_info_box();
  return 0;
}

namespace dv {
// The text comes with its format codes, from a buffer that the next SetPopupTitle overwrites.
const char* popup_title() { return g_title; }
const char* popup_body() { return g_body; }
void reset_popups() {
  iViewSteps = 0;
  fChatShown = 0;
  fPopupOpen = 0;
  iInfoBoxText = INFOBOX_CLOSED_TEXT;
  fInfoBoxRegion = 0;
  g_title[0] = g_body[0] = 0;
  // Forgets the recorded margins too, or a window still having them would pass for one already
  // stepped.
  for (int& m : g_stepped) m = -1;
}
}  // namespace dv

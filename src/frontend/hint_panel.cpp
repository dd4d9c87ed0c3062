/*
 * Shows a run of consecutive hint texts in one panel, one text at a time. show_series stores the
 * range in iHintText and iHintEnd and opens the menu, PaintHintPanel draws the current text and
 * its button, and NextHint advances until the range is used up and then closes the menu. The setup
 * hints are guarded by flags, so they appear once until the state is reset.
 */
#include "frontend/hint_panel.h"

#include <algorithm>

#include "frontend/frontend_helpers.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/services/domain_screen.h"
#include "platform/strtable.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/draw.h"
#include "ui/text.h"

int16_t iHintText = 0, iHintEnd = 0;

namespace {

constexpr int BOX_MORE = 5;
constexpr int BUTTON_X = 134, BUTTON_Y = 240, BUTTON_W = 52, BUTTON_H = 16;
bool g_adventure_hints_shown = false;
bool g_battle_hints_shown = false;

// last is inclusive while iHintEnd is not: 3520 to 3523 stores 3524 and shows four hints. If the
// panel is already open, its series is simply replaced.
void show_series(int first, int last) {
  iHintText = static_cast<int16_t>(first);
  iHintEnd = static_cast<int16_t>(last + 1);
  // The frame paints the text; item 1 is the button under it.
  SetItemHandler(MENU_HINT_PANEL, 0, PaintHintPanel, 0, 0);
  if (MenuItem* b = find_item(MENU_HINT_PANEL, 1)) {
    b->kind = ITEM_TEXT;
    b->text = -1;
    b->alt_picture = "UI\\MARBBTNA.PCX";
    b->x = BUTTON_X;
    b->y = BUTTON_Y;
    b->width = BUTTON_W;
    b->height = BUTTON_H;
    b->key = VK_SPACE;
    b->handler = NextHint;
    b->data = 0;
    b->tooltip = -1;
  }
  if (!IsMenuOpen(MENU_HINT_PANEL)) OpenMenu(MENU_HINT_PANEL);
}

}  // namespace

void ShowTutorialHintsQ() { show_series(3517, 3518); }
void ShowTutorialHintsH() { show_series(3520, 3523); }

void ShowAdventureSetupHints() {
  if (g_adventure_hints_shown) return;
  g_adventure_hints_shown = true;
  show_series(3528, 3529);
}

void ShowBattleSetupHints() {
  if (g_battle_hints_shown) return;
  g_battle_hints_shown = true;
  show_series(3532, 3534);
}

void ShowBattleTutorialHint1() { show_series(3536, 3536); }
void ShowBattleTutorialHint2() { show_series(3537, 3537); }
void ShowBattleTutorialHint3() { show_series(3538, 3538); }
void ShowBattleTutorialHint4() { show_series(3539, 3539); }
void ShowBattleTutorialHint5() { show_series(3540, 3540); }

intptr_t PaintHintPanel(intptr_t, intptr_t) {
  if (!IsMenuOpen(MENU_HINT_PANEL) || iHintText >= iHintEnd) {
    domain_screen().SetDomainRedraw();
    fRedrawPanels = 1;
    return 0;
  }
  hide_cursor();
  SetFont(2);
  // The hint positions itself and draws its own box.
  iLastPictureCode = -1;
  const char* hint = GetString(iHintText);
  PrintTextArgs(0, 0, 128, hint && hint[0] != '~' ? hint : "");
  const bool more = iLastPictureCode == BOX_MORE;
  if (const dv::Bitmap button = dv::load_picture("UI\\MARBBTNA.PCX", false, false))
    BlitBitmap(294, 360, button, 0, 0, std::min(99, button.width()), std::min(99, button.height()));
  SetFont(2);
  const char* label = GetString(more ? 3960 : 3961);
  PrintTextCentred(320, 368, label && label[0] != '~' ? label : "", 120);
  SetItemHandlerLive(MENU_HINT_PANEL, 1, NextHint, 0, more ? 'M' : 'D');
  show_cursor();
  return 0;
}

intptr_t NextHint(intptr_t, intptr_t) {
  domain_screen().SetDomainRedraw();
  ++iHintText;
  // The end of the range alone closes the panel, whichever letter the button shows.
  if (iHintText >= iHintEnd) {
    CloseMenu(MENU_HINT_PANEL);
    DrawMenus();
    fRedrawPanels = 1;
  }
  return 0;
}

namespace dv {
void reset_hint_panel_state() {
  iHintText = iHintEnd = 0;
  g_adventure_hints_shown = g_battle_hints_shown = false;
}
}  // namespace dv

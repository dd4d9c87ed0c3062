// The administration's flow on the realm map's side panel: what each frame
// makes ready before the panel is painted and moves on after it (the
// buttons lit, the lists gathered, the tax reveal), Collect and End with the
// region switches that follow them, the debt panel End opens when the
// treasury is short, and the question that raises the regency cap.
#include <algorithm>

#include "domain/admin_panel.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/domain_view.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/seams.h"
#include "platform/strtable.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"
#include "platform/services/net_session.h"

namespace {

constexpr int SOUND_NO_GOLD = 32352;
constexpr int SOUND_NO_REGENCY = 32353;
constexpr int MENU_DEBT = 32;
constexpr int MENU_QUESTION = 5;

void redraw_panels() { fDomainRedraw = fPanelRepaint = 1; }

intptr_t close_debt_panel(intptr_t, intptr_t) {
  CloseValuePanel(MENU_DEBT);
  fRedrawPanels = 1;
  redraw_panels();
  return 0;
}

intptr_t call_in_tribute_button(intptr_t, intptr_t) {
  CallInTribute();
  close_debt_panel(0, 0);
  return 0;
}

intptr_t paint_debt_panel(intptr_t, intptr_t) {
  del_regions(close_debt_panel, -1);
  del_regions(call_in_tribute_button, -1);
  int x = 0, y = 0, w = 0, h = 0;
  GetItemPos(MENU_DEBT, 0, &x, &y);
  GetItemSize(MENU_DEBT, 0, &w, &h);
  // The panel's own box, when its frame has no picture of its own.
  fill_rect(x, y, w, h, 16);
  draw_rect(x, y, w, h, 31);
  draw_rect(x + 2, y + 2, w - 4, h - 4, 31);
  const char* t = GetString(4561);
  PrintTextF(x + 20, y + 20, 128, "^F02^W%03d%s", std::max(40, w - 40), t ? t : "");
  const int by = y + h - 35;
  const int bx1 = x + w / 2 - 76, bx2 = x + w / 2 + 8;
  // The two buttons on the regency button's picture; a plain box without it.
  for (const int bx : {bx1, bx2}) {
    if (!DrawButtonFace(bx, by, 68, 28)) {
      fill_rect(bx, by, 68, 28, 136);
      draw_rect(bx, by, 68, 28, 31);
    }
  }
  const char* ok = GetString(29);
  PrintTextF(bx1 + 34, by + 14, 31, "^F03^c%s", ok ? ok : "");
  const bool tribute_allowed = UnitGoldUpkeep == 0;
  const char* tr = GetString(33);
  PrintTextF(bx2 + 34, by + 14, tribute_allowed ? 31 : 16, "^F03^c%s", tr ? tr : "");
  add_region(bx1, by, 68, 28, 0, close_debt_panel, 0, 0, 0, 21);
  if (tribute_allowed) add_region(bx2, by, 68, 28, 0, call_in_tribute_button, 0, 0, 0, 21);
  return 0;
}

void open_debt_panel() {
  if (IsValuePanelOpen(MENU_DEBT)) return;
  SetItemPos(MENU_DEBT, 0, 145, 150);
  SetItemSize(MENU_DEBT, 0, 356, 150);
  if (MenuItem* f = find_item(MENU_DEBT, 0)) f->handler = paint_debt_panel;
  OpenValuePanel(MENU_DEBT, 0);
}

intptr_t raise_cap_answer(intptr_t id_word, intptr_t answer) {
  FlashMenuButton(MENU_QUESTION, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_QUESTION);
  SetItemText(MENU_QUESTION, QUESTION_TEXT, -1, 1);
  if (answer == ANSWER_YES) RaiseRegencyCap();
  RefreshMenus();
  redraw_panels();
  return 0;
}

}  // namespace

void PrepareAdministration() {
  if (HomeRealm < 1 || HomeRealm >= MATRIX_COLUMNS) return;
  // A reload of the action bar asked for at rules level 0.
  if (RulesLayoutChanged() && RulesLevel() == 0) {
    ClearRulesLayoutChange();
    LoadActionIconBar();
  }
  // The administration's regions.
  enable_regions(REGION_MAP, 1);
  enable_regions(REGION_ADMIN, 1);
  enable_regions(REGION_ACTION_BAR, 0);
  enable_regions(REGION_COLLECT, AdminButtonLit[0] ? 1 : 0);
  enable_regions(REGION_PANEL3, AdminButtonLit[0] ? 1 : 0);
  enable_regions(REGION_END, AdminButtonLit[0] ? 0 : 1);
  if (!net_session().IsMultiPlayerGame()) ActingRealm = HomeRealm;
  // Before the collection the Collect button is offered.
  if (!fTaxReveal && TaxRevealCount == 0) AdminButtonLit[0] = 1;
  if (iPanelWidth >= 192) {
    if (fTutorialGame) {
      // The tutorial lights the buttons its page teaches: the pages' second
      // mark set (marks past the six buttons change nothing).
      for (int i = 0; i < 6; ++i) AdminButtonLit[i] = TextMarksB[i] ? 1 : 0;
      enable_regions(REGION_ADMIN, AdminButtonLit[1] || AdminButtonLit[2] || AdminButtonLit[3] || AdminButtonLit[4]);
      enable_regions(REGION_COLLECT, AdminButtonLit[5] && !fTaxReveal);
      enable_regions(REGION_END, AdminButtonLit[5] && fTaxReveal);
      enable_regions(REGION_PANEL3, AdminButtonLit[0]);
    } else {
      for (int i = 1; i < 5; ++i) AdminButtonLit[i] = 1;
    }
  }
  GatherAdministration(iDomainPhase, iPanelWidth);
}

void AdvanceTaxReveal() {
  if (HomeRealm < 1 || HomeRealm >= MATRIX_COLUMNS) return;
  // The tally is done once the reveal has shown every row; End then waits
  // only for the regency.
  if (!fTaxReveal || TaxRevealCount < TaxRowIndex) {
    fTallyDone = 0;
  } else {
    AdminButtonLit[5] = AdminRegency >= 0;
    fTallyDone = 1;
  }
  // One more row revealed each frame of the wide panel; the panel's other
  // regions wait under a layer of their own until the last row.
  if (iPanelWidth >= 352 && fTaxReveal && TaxRevealCount <= TaxRowIndex) {
    if (fRevealLayerFree) {
      push_region_layer();
      fRevealLayerFree = 0;
    }
    ++TaxRevealCount;
    fDomainRedraw = 1;
    if (TaxRevealCount >= TaxRowIndex) {
      fPanelPressed = 0;
      if (!fRevealLayerFree) {
        pop_region_layer();
        fRevealLayerFree = 1;
      }
    }
  }
}

void CollectButton() {
  if (!AdminButtonLit[0]) return;
  if (RulesLevel() >= 1) PressFlash();
  fTaxReveal = 1;
  TaxRevealCount = 0;
  SetDomainPanelMode(DOMAIN_PHASE_FINANCES, 0);
  enable_regions(REGION_COLLECT, 0);
  enable_regions(REGION_PANEL3, 0);
  AdminButtonLit[0] = 0;
  enable_regions(REGION_END, 1);
  redraw_panels();
}

void EndTurnButton() {
  if (!home_valid()) return;
  if (RulesLevel() >= 1 && TaxRevealCount < TaxRowIndex) return;
  if (AdminTreasury < 0) {
    iPendingSound = SOUND_NO_GOLD;
    open_debt_panel();
    return;
  }
  if (AdminRegency < 0) {
    iPendingSound = SOUND_NO_REGENCY;
    return;
  }
  enable_regions(REGION_END, 0);
  if (net_session().IsMultiPlayerGame()) SyncNetworkGame(1);
  EndAdministration();
  // The tax reveal's layer goes first, so that the switches below reach the
  // layer of the fixed regions (the panel buttons over the action bar's
  // last rows would answer its clicks otherwise).
  if (!fRevealLayerFree) {
    pop_region_layer();
    fRevealLayerFree = 1;
  }
  enable_regions(REGION_ADMIN, 0);
  enable_regions(REGION_ACTION_BAR, 1);
  enable_regions(REGION_COLLECT, 0);
  enable_regions(REGION_END, 0);
  enable_regions(REGION_PANEL3, 0);
  redraw_panels();
  if (net_session().IsMultiPlayerGame()) SyncNetworkGame(0);
}

intptr_t AskRaiseRegencyCap(intptr_t, intptr_t) {
  if (!home_valid()) return 0;
  const int g = static_cast<int>(realm[HomeRealm].regent());
  if (g <= 0 || g >= REGENT_ROWS) return 0;
  const int cap = static_cast<int>(regents[g].regency_cap());
  if (cap > 98 || cap + 1 >= realm[HomeRealm].regency) return 0;
  if (IsMenuOpen(MENU_QUESTION)) CloseMenu(MENU_QUESTION);
  // The box asks in its text item itself; its value is the cap asked for.
  OpenYesCancelQuestion(MENU_QUESTION, nullptr, raise_cap_answer, 31, {.question = 1875, .yes = 248, .cancel = 245});
  SetItemData(MENU_QUESTION, 0, cap + 1);
  return 0;
}

// The action menu (menu 1): its painting with the action's panel, its
// buttons and the roll pacing; the fresh state of each opening; the common
// close; the confirmation of taking no action (menu 55); and the advance of
// the action turn after each completed action.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/charstore.h"
#include "gamestate/multimap.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/log.h"
#include "platform/safe_format.h"
#include "domain/site_screen.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "platform/strtable.h"
#include "realm/actions.h"
#include "realm/realm_helpers.h"
#include "realm/realm_panels.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/regions.h"
#include "ui/text.h"

int16_t LastActionTurn = 1;
int32_t Type26Mustered = 0;
int32_t MusterRefresh = 0;
int32_t PassQuestionTurn = 0;

namespace {

// The confirmation's button: the last of the menu's three items.
constexpr int PASS_BUTTON = 2;
ActionPanelFn g_panels[DOMAIN_ACTION_ROWS] = {};
ActionPanelFn g_resolves[DOMAIN_ACTION_ROWS] = {};

int32_t TutorialActionsTaken = 0;

void layout_item(int menu, int id, int x, int y, int w, int h, int key, RegionHandler handler) {
  SetItemPos(menu, id, x, y);
  SetItemSize(menu, id, w, h);
  SetItemHandler(menu, id, handler, 0, key);
}

}  // namespace

void SetActionPanel(int code, ActionPanelFn panel) {
  if (code >= 0 && code < DOMAIN_ACTION_ROWS) g_panels[code] = panel;
}

void SetActionResolve(int code, ActionPanelFn resolve) {
  if (code >= 0 && code < DOMAIN_ACTION_ROWS) g_resolves[code] = resolve;
}

void OpenActionMenu(int code) {
  // A tutorial counts the actions chosen from the bar.
  if (fTutorialGame) {
    ++TutorialActionsTaken;
    fDomainRedraw = 1;
  }
  if (code == ACTION_PASS) {
    SetItemPos(MENU_PASS, 0, 145, 210);
    SetItemSize(MENU_PASS, 0, 356, 70);
    SetItemHandler(MENU_PASS, 0, PaintPassConfirm, 0, 0);
    // The paint puts its own two buttons in place of these items.
    layout_item(MENU_PASS, 1, 0, 0, 0, 0, 0, ClosePassScreen);
    layout_item(MENU_PASS, PASS_BUTTON, 0, 0, 0, 0, 0, PassAction);
    PassQuestionTurn = ActionTurn;
    if (!IsMenuOpen(MENU_PASS)) OpenMenu(MENU_PASS);
    return;
  }
  if (code == ACTION_ADVENTURE) {
    // The adventure: without the adventures the player is told so, and the
    // action is not spent.
    if (!adventures().AdventuresAvailable()) {
      // The realm's name is copied first: a text stays valid only until the
      // next is asked for.
      const char* name = HomeRealm >= 1 && HomeRealm < REALM_COUNT ? RealmNameText(HomeRealm) : nullptr;
      const std::string where = name ? name : "";
      const std::string format = text(2030, "");
      std::string notice = dv::SafeFormat(format, {dv::FormatArg(where)});
      if (notice.empty()) notice = "Adventures are not part of this version of the game.";
      domain_screen().ShowNotice(notice.c_str());
      return;
    }
    // The adventure-site list: the site choice covers the map.
    EnterAdventureSiteList();
    return;
  }
  if (code < ACTION_LOYALTY || code > ACTION_TRADE_ROUTE) return;
  ActionCode = static_cast<int16_t>(code);
  SetItemPos(MENU_ACTION, 0, 15, 90);
  SetItemSize(MENU_ACTION, 0, 356, 372);
  SetItemHandler(MENU_ACTION, 0, ActionMenuPanel, code, 0);
  SetItemPos(MENU_ACTION, 1, 24, 24);
  SetItemSize(MENU_ACTION, 1, 305, 320);
  layout_item(MENU_ACTION, 2, 28, 340, 100, 28, VK_ESCAPE, CancelAction);
  layout_item(MENU_ACTION, 3, 128, 340, 100, 28, 0, ActOnAction);
  layout_item(MENU_ACTION, 4, 228, 340, 100, 28, 0, ApplyAction);
  if (!IsMenuOpen(MENU_ACTION)) OpenMenu(MENU_ACTION);
}

void ResetActionTurnState() {
  SelectionCount = DoneEnabled = RollStarted = 0;
  ActionGoldCost = ActionRegencyCost = 0;
  ActionGoldCredit = 0;
  ActionTarget = 0;
  OppositionRegency = 0;
  MusterPanelFlag = 0;
  RaiseListCount = 0;
  TargetFlagCount = 0;
  ActionProvince = 0;
  ExtraGold = ExtraAmount = 0;
  CancelEnabled = 1;
  ActionSelection = 99;
  RollToPerform = 99;
  OppositionRoll = 99;
  RollTextX = RollTextY = 0;
  PickCounter = 0;
  ActionUnit = 0;
  OpenForm = 0;
  for (int32_t& f : FirstRow) f = 1;
  std::memset(ProvincePicks, 0, sizeof ProvincePicks);
  std::memset(fRollResult, 0, ROLL_ROWS);
  std::memset(TargetFlags, 0, sizeof TargetFlags);
  std::memset(UnitList, 0, sizeof UnitList);
  std::memset(FormChoices, 0, sizeof FormChoices);
}

namespace {

// The panel's place inside the menu: below its title.
bool panel_place(int* x, int* y, int* h) {
  int w = 0;
  if (GetItemPos(MENU_ACTION, 1, x, y) != 0 || GetItemSize(MENU_ACTION, 1, &w, h) != 0 || w <= 0) return false;
  return true;
}

}  // namespace

void ResolveActionMenu(int code) {
  RollIndex = -1;
  ActionCode = static_cast<int16_t>(code);
  if (ActionGoldCost == -2) {
    MarkHomeProvinces();
    if (code > ACTION_ADVENTURE && LastActionTurn != ActionTurn) Type26Mustered = 0;
    ResetActionTurnState();
  }
  int x = 0, y = 0, h = 0;
  if (!panel_place(&x, &y, &h)) return;
  if (code >= 2 && code <= 18 && g_resolves[code]) g_resolves[code](x, y + 14, h);
  if (!IsMenuOpen(MENU_ACTION)) return;
  // The dice are paced once a button, as the menu has its three.
  for (int id : {2, 3, 4}) {
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (GetItemPos(MENU_ACTION, id, &bx, &by) != 0 || GetItemSize(MENU_ACTION, id, &bw, &bh) != 0) continue;
    StepRollPacing();
  }
}

void PaintActionMenu(int code) {
  RemovePickerRegions();
  ShownRollIndex = -1;
  int x = 0, y = 0, h = 0;
  if (!panel_place(&x, &y, &h)) return;
  int w = 0, ih = 0;
  GetItemSize(MENU_ACTION, 1, &w, &ih);
  if (code >= 0 && code < DOMAIN_ACTION_ROWS)
    PrintTextF(x + w / 2, y + 6, 60, "^F11^c%s", text(DomainActionTable[code].NameText, "Action"));
  y += 14;
  SetFont(2);
  if (code >= ACTION_LOYALTY && code <= ACTION_TRADE_ROUTE) {
    if (g_panels[code]) g_panels[code](x, y, h);
  }
  if (!IsMenuOpen(MENU_ACTION)) return;
  DrawRollDice();
  SetFont(3);
  static const int ids[3] = {2, 3, 4};
  for (int id : ids) {
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (GetItemPos(MENU_ACTION, id, &bx, &by) != 0 || GetItemSize(MENU_ACTION, id, &bw, &bh) != 0) continue;
    const bool lit = id == 2 ? CancelEnabled != 0 : id == 3 ? SelectionCount != 0 : DoneEnabled != 0;
    int t = id == 2 ? 245 : id == 3 ? 244 : 246;
    if (id == 3 && code == ACTION_ROAD) t = 3707;
    if (id == 3 && code == ACTION_MUSTER) t = 3708;
    const char* fallback = id == 2 ? "Cancel" : id == 3 ? "Act" : "Done";
    // A pressed button's caption is shifted by (2, 3) with its sunk face.
    const bool pressed = IsItemPressed(MENU_ACTION, id) != 0;
    const int dx = pressed ? 2 : 0, dy = pressed ? 3 : 0;
    PrintTextF(bx + bw / 2 + dx, by + bh / 2 + 1 + dy, lit ? 31 : 16, "^c%s", text(t, fallback));
  }
}

intptr_t ActionMenuPanel(intptr_t, intptr_t code) {
  ResolveActionMenu(static_cast<int>(code));
  PaintActionMenu(static_cast<int>(code));
  return 0;
}

void CloseActionMenu() {
  FirstRow[0] = FirstRow[1] = 1;
  ActionGoldCost = ActionRegencyCost = -2;
  RemovePickerRegions();
  fDomainRedraw = 1;
  fPanelRepaint = 1;
  if (IsMenuOpen(MENU_ACTION)) CloseMenu(MENU_ACTION);
  DrawMenus();
}

intptr_t ClosePassScreen(intptr_t, intptr_t) {
  del_regions(ClosePassScreen, 0);
  del_regions(PassAction, 0);
  if (IsMenuOpen(MENU_PASS)) CloseMenu(MENU_PASS);
  DrawMenus();
  fDomainRedraw = 1;
  fPanelRepaint = 1;
  return 0;
}

intptr_t PassAction(intptr_t a, intptr_t b) {
  ClosePassScreen(a, b);
  // A question asked in an action turn that has ended since (the timed turn
  // ran out) only closes: that turn has moved on already.
  const bool stale = PassQuestionTurn != 0 && PassQuestionTurn != ActionTurn;
  PassQuestionTurn = 0;
  if (stale) return 0;
  ActionCode = ACTION_PASS;
  AdvanceActionTurn();
  return 0;
}

void AdvanceActionTurn() {
  if (ActingCharacterState != 1) {
    bool granted = false;
    SavedCharacter* c = ActingRegent >= 1 && ActingRegent < REGENT_COUNT ? StoredCharacter(ActingRegent) : nullptr;
    if (c) {
      auto allowance = [&](int offset) { return static_cast<int>(static_cast<int8_t>(c->record[offset])); };
      const int class_a = c->record[95], class_b = c->record[101];
      auto grant = [&](int counter) {
        PostDomainEvent(1100, 0, 0, 0);
        ++ActionAllowances[counter];
        granted = true;
      };
      if (ActionCode == ACTION_SOURCE_LINK && ActionAllowances[1] < allowance(48))
        grant(1);
      else if (ActionCode == ACTION_REALM_SPELL && ActionAllowances[2] < allowance(49))
        grant(2);
      else if (ActionCode == ACTION_LOYALTY && (class_a == 3 || class_b == 3) && ActionAllowances[3] == 0)
        grant(3);
      else if (ActionCode == ACTION_INVESTIGATE && (class_a == 6 || class_b == 6) && ActionAllowances[4] == 0)
        grant(4);
      else if (ActionCode != ACTION_PASS && ActionAllowances[0] < allowance(47))
        grant(0);
    }
    if (!granted) {
      Type26Mustered = 0;
      TutorialActionsTaken = 0;
      ++ActionTurn;
      // The tutorial's texts go on to the lesson of the next action turn.
      ++iTutorialStage;
      iTutorialPage = 0;
    }
  }
  if (ActionTurn > 3) ActionTurn = 4;
  LastActionTurn = static_cast<int16_t>(ActionTurn);
  fPanelRepaint = 1;
}

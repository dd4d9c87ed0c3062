// The action menu (menu 1): its painting with the action's panel, its
// buttons and the roll pacing; the fresh state of each opening; the common
// close; the confirmation of taking no action (menu 55); and the advance of
// the action turn after each completed action.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/charstore.h"
#include "gamestate/multimap.h"
#include "gamestate/domain_draw.h"
#include "gamestate/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/log.h"
#include "platform/strtable.h"
#include "realm/actions.h"
#include "realm/realm_panels.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/regions.h"
#include "ui/text.h"

int16_t LastActionTurn = 1;
int32_t Type26Mustered = 0;
int32_t MusterRefresh = 0;

namespace {

constexpr int VK_ESCAPE = 0x1B;
// The confirmation's button: the last of the menu's three items.
constexpr int PASS_BUTTON = 2;
ActionPanelFn g_panels[DOMAIN_ACTION_ROWS] = {};

const char* text(int id, const char* fallback) { return DomainText(id, fallback); }

int32_t TutorialActionsTaken = 0;
int32_t TutorialActionTurnsTaken = 0;

void layout_item(int menu, int id, int x, int y, int w, int h, int key, RegionHandler handler) {
  SetItemPos(menu, id, x, y);
  SetItemSize(menu, id, w, h);
  SetItemHandler(menu, id, handler, 0, key);
}

// ---- the list each action's panel stands on until the panel is built ----

bool province_row(int code) { return code != 6 && code != 7 && code != 8 && code != 13 && code != 14; }

// One choice of the list: what the row picks and whether it is chosen.
struct Row {
  int value;
  RegionHandler handler;
  intptr_t data2;
  bool chosen;
  const char* label;
};

std::vector<Row> standin_rows(int code) {
  std::vector<Row> rows;
  if (code == 6 || code == 7 || code == 8) {
    for (int r = 1; r < MATRIX_COLUMNS; ++r)
      if (r != HomeRealm && realm[r].in_play()) rows.push_back({r, PickTarget, 0, ActionTarget == r, RealmNameText(r)});
  } else if (code == 13 || code == 14) {
    for (int g = 1; g <= LAST_REGENT; ++g)
      if (g != ActingRegent && RegentRealm(g) == HomeRealm && regents[g].character_id != 0)
        rows.push_back({g, PickTarget, 0, ActionTarget == g, "regent"});
  } else if (province_row(code)) {
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (static_cast<int>(province[p].owner()) != HomeRealm) continue;
      if (code == 10)
        rows.push_back({p, ToggleProvinceMark, 0, ProvincePicks[p][0] != 0, nullptr});
      else
        rows.push_back({p, PickProvince, 0, ActionProvince == p, nullptr});
    }
  }
  return rows;
}

// stand-in: a plain list of the action's first choice (realms, regents or
// home provinces) until the action's own panel is registered.
void standin_panel(int x, int y, int height) {
  SetFont(2);
  const std::vector<Row> rows = standin_rows(ActionCode);
  const int per_page = std::max(1, (height - 40) / 11);
  int32_t& first = FirstRow[2];
  if (first < 1 || first > static_cast<int>(rows.size())) first = 1;
  int ry = y + 4;
  for (int i = first; i <= static_cast<int>(rows.size()) && i < first + per_page; ++i) {
    const Row& r = rows[static_cast<size_t>(i - 1)];
    char label[96];
    if (r.label && std::strcmp(r.label, "regent") != 0)
      std::snprintf(label, sizeof label, "%s", r.label);
    else if (r.label)
      std::snprintf(label, sizeof label, "%s %d", text(3926, "Regent"), r.value);
    else {
      const char* n = GameNameText(province[r.value].name);
      std::snprintf(label, sizeof label, "%s", n ? n : "");
    }
    if (r.chosen) fill_rect(x + 4, ry - 1, 296, 11, 219);
    PrintText(x + 8, ry, label, r.chosen ? 188 : 128);
    add_region(x + 4, ry - 1, 296, 11, 0, r.handler, r.value, r.data2, 0, -1);
    ry += 11;
    DrawPageButtons(&first, static_cast<int>(rows.size()), per_page, i, x + 60, ry);
  }
}

}  // namespace

void SetActionPanel(int code, ActionPanelFn panel) {
  if (code >= 0 && code < DOMAIN_ACTION_ROWS) g_panels[code] = panel;
}

void OpenActionMenu(int code) {
  if (code == 11) {
    SetItemPos(MENU_PASS, 0, 145, 210);
    SetItemSize(MENU_PASS, 0, 356, 70);
    SetItemHandler(MENU_PASS, 0, PaintPassConfirm, 0, 0);
    // The paint puts its own two buttons in place of these items.
    layout_item(MENU_PASS, 1, 0, 0, 0, 0, 0, ClosePassScreen);
    layout_item(MENU_PASS, PASS_BUTTON, 0, 0, 0, 0, 0, PassAction);
    if (!IsMenuOpen(MENU_PASS)) OpenMenu(MENU_PASS);
    return;
  }
  if (code < 2 || code > 18) return;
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

intptr_t ActionMenuPanel(intptr_t, intptr_t code) {
  RemovePickerRegions();
  RollIndex = -1;
  ActionCode = static_cast<int16_t>(code);
  if (ActionGoldCost == -2) {
    MarkHomeProvinces();
    if (code > 1 && LastActionTurn != ActionTurn) Type26Mustered = 0;
    ResetActionTurnState();
  }
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(MENU_ACTION, 1, &x, &y) != 0 || GetItemSize(MENU_ACTION, 1, &w, &h) != 0 || w <= 0) return 0;
  if (code >= 0 && code < DOMAIN_ACTION_ROWS)
    PrintTextF(x + w / 2, y + 6, 60, "^F11^c%s", text(DomainActionTable[code].NameText, "Action"));
  y += 14;
  SetFont(2);
  if (code >= 2 && code <= 18) {
    if (g_panels[code])
      g_panels[code](x, y, h - 14);
    else
      standin_panel(x, y, h - 14);
  }
  if (!IsMenuOpen(MENU_ACTION)) return 0;
  SetFont(3);
  static const int ids[3] = {2, 3, 4};
  for (int id : ids) {
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (GetItemPos(MENU_ACTION, id, &bx, &by) != 0 || GetItemSize(MENU_ACTION, id, &bw, &bh) != 0) continue;
    const bool lit = id == 2 ? CancelEnabled != 0 : id == 3 ? SelectionCount != 0 : DoneEnabled != 0;
    int t = id == 2 ? 245 : id == 3 ? 244 : 246;
    if (id == 3 && code == 3) t = 3707;
    if (id == 3 && code == 15) t = 3708;
    const char* fallback = id == 2 ? "Cancel" : id == 3 ? "Act" : "Done";
    DrawBevelFrame(bx + 4, by + 4, bw - 9, bh - 8, 0);
    // Light on the button's dark face; a button that cannot be pressed is
    // a mid grey, still legible.
    PrintTextF(bx + bw / 2, by + bh / 2 + 1, lit ? 1 : 11, "^c%s", text(t, fallback));
    AnimateRoll();
  }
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
  ActionCode = 11;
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
      if (ActionCode == 9 && ActionAllowances[1] < allowance(48))
        grant(1);
      else if (ActionCode == 16 && ActionAllowances[2] < allowance(49))
        grant(2);
      else if (ActionCode == 2 && (class_a == 3 || class_b == 3) && ActionAllowances[3] == 0)
        grant(3);
      else if (ActionCode == 8 && (class_a == 6 || class_b == 6) && ActionAllowances[4] == 0)
        grant(4);
      else if (ActionCode != 11 && ActionAllowances[0] < allowance(47))
        grant(0);
    }
    if (!granted) {
      Type26Mustered = 0;
      TutorialActionsTaken = 0;
      ++ActionTurn;
      ++TutorialActionTurnsTaken;
    }
  }
  if (ActionTurn > 3) ActionTurn = 4;
  LastActionTurn = static_cast<int16_t>(ActionTurn);
  fPanelRepaint = 1;
}

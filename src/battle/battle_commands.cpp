#include "battle/battle_commands.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actors/avatars.h"
#include "battle/battle_helpers.h"
#include "battle/battle_scene.h"
#include "battle/battle_state.h"
#include "battle/grid.h"
#include "battle/unit_types.h"
#include "battle/units.h"
#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/resfile.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/popups.h"
#include "ui/regions.h"
#include "ui/text.h"

int16_t SelectedOrigin = ORIGIN_NONE;
int16_t PathSearchUnit = -1;
int16_t PrevPanelMode = 0;
PathSearchParamsRecord PathSearchParams{MENU_BATTLE_PANEL, 0, 0, 0};
int32_t CursorKind = 0;

namespace {
constexpr int ITEM_RESERVES = 100, ITEM_LEADERS = 101, ITEM_SURRENDER = 103, ITEM_GRID_VIEW = 104;
constexpr int ITEM_CANCEL = 108, ITEM_WITHDRAW = 109, ITEM_LIGHT = 110;
constexpr int SOUND_IMPOSSIBLE = 8015, SOUND_PLACED = 8200, SOUND_MAGIC_OPTION = 9130;
constexpr int PANEL_TOP = 316;
const char* const kGridPressed = "UI\\GRID0H.PCX";
const char* const kBlocked = "UI\\XGRID0.PCX";
const char* const kMoveMark = "UI\\HGRID0H.PCX";
const char* const kTargetOverOwn = "UI\\AGRID0H.PCX";
const char* const kTargetFree = "UI\\BGRID0H.PCX";
const char* const kFramePictures[2] = {"UI\\BATLPNL1.PCX", "UI\\BATLPNL2.PCX"};

void unit_sound(const AvatarRecord* a, int action) {
  if (a && dv::thing_slot_ok(a->thing)) sound().play_thing_sound(action, a->thing);
}
void impossible() { BattleSound(SOUND_IMPOSSIBLE, 0, -4); }

bool order_page(int mode) { return mode >= 3 && mode <= 6; }
int grid_item(int cell) { return GRID_ITEM_FIRST + cell; }
bool engaged(const AvatarRecord* a) { return a->attackerCount != 0; }
bool right_button() { return iMouseButton == 2; }

MenuItem button(int id, int x, int y, int w, int h, const char* up, const char* down, int text_id, int key,
                RegionHandler handler, intptr_t data) {
  return PictureButton(id, text_id, up, down, x, y, w, h, key, handler, data, {221, 31});
}

void unpress_grid() {
  for (int c = 0; c < GRID_CELLS; ++c) {
    ClearItemFlags(MENU_BATTLE_PANEL, grid_item(c), MARK_MOVE | MARK_TARGET);
    SetItemPressed(MENU_BATTLE_PANEL, grid_item(c), 0);
  }
}

void mark_blocked_cells() {
  for (int c = 0; c < GRID_CELLS; ++c)
    if (CellBlocked(c / GRID_COLS, c % GRID_COLS)) {
      SetItemAltPicture(MENU_BATTLE_PANEL, grid_item(c), kBlocked);
      SetItemPressed(MENU_BATTLE_PANEL, grid_item(c), 1);
    }
}

void give_mark(int cell, const char* picture, uint32_t bits) {
  const int id = grid_item(cell);
  SetItemAltPicture(MENU_BATTLE_PANEL, id, picture);
  SetItemPressed(MENU_BATTLE_PANEL, id, 1);
  ClearItemFlags(MENU_BATTLE_PANEL, id, MARK_MOVE | MARK_TARGET);
  SetItemFlags(MENU_BATTLE_PANEL, id, bits);
}

bool item_has(int cell, uint32_t mark) {
  const int64_t f = GetItemFlags(MENU_BATTLE_PANEL, grid_item(cell));
  return f >= 0 && (static_cast<uint32_t>(f) & mark) != 0;
}
bool item_pressed(int cell) { return IsItemPressed(MENU_BATTLE_PANEL, grid_item(cell)) != 0; }

void button_visible(int id, bool on) {
  enable_regions(id, on ? 1 : 0);
  SetItemPressed(MENU_BATTLE_PANEL, id, on ? 1 : 0);
  if (on)
    ClearItemFlags(MENU_BATTLE_PANEL, id, MF_NO_TEXT);
  else
    SetItemFlags(MENU_BATTLE_PANEL, id, MF_NO_TEXT);
}

void back_to_prev_page() { SetBattlePanelMode(MENU_BATTLE_PANEL, PrevPanelMode); }

// Ends the selection: a unit taken from the reserves goes back to them.
void end_selection() {
  if (SelectedOrigin == ORIGIN_RESERVES && battle_unit(SelectedUnit)) AddToReserves(SIDE_HOME, SelectedUnit);
  PathSearchUnit = -1;
  SelectedUnit = -1;
  SelectedOrigin = ORIGIN_NONE;
}

bool caster(const AvatarRecord* a) {
  const int c0 = LeaderClass(a, 0), c1 = LeaderClass(a, 1);
  return c0 == 3 || c0 == 4 || c1 == 3 || c1 == 4;
}

// The pointer's cell half on the panel's grid.
CellHit panel_cell() { return ScreenToBattleCell(iMouseX, iMouseY); }

void leave_magic_regions() { del_regions(ChooseMagicOption, -1); }

void select_cell(int cell);
}  // namespace

bool UnitReadyToShoot(const AvatarRecord* a) {
  return a && GetUnitTypeCol5(a->area.battle.unitType) != 0 && a->area.battle.missileReadyTime < BattleClock;
}

bool UnitReadyToCast(const AvatarRecord* a) {
  if (!a || !caster(a) || a->area.battle.magicReadyTime >= BattleClock) return false;
  for (int s = 0; s < 6; ++s)
    if (items().GetQuickSlot(a->character, s) >= 0) return true;
  return false;
}

bool AnyGridMark(uint32_t mark) {
  for (int c = 0; c < GRID_CELLS; ++c)
    if (item_has(c, mark)) return true;
  return false;
}

void LayOutBattlePanel() {
  MenuDesc* d = menu_desc(MENU_BATTLE_PANEL);
  if (!d || !d->items || d->count < 1) return;
  MenuItem* it = d->items;
  const int n = d->count;
  int k = 1;
  auto put = [&](const MenuItem& m) {
    if (k < n) it[k++] = m;
  };
  it[0].picture = kFramePictures[0];
  put(MenuItem{.id = PAGE_AREA_ITEM,
               .kind = ITEM_TEXT,
               .flags = MF_NO_TEXT,
               .text = -1,
               .x = 7,
               .y = 5,
               .width = 323,
               .height = 100,
               .handler = ReservesAreaClick,
               .tooltip = -1});
  static const int kColX[GRID_COLS] = {338, 398, 458, 518, 578};
  static const int kRowY[GRID_ROWS] = {93, 49, 5};
  for (int c = 0; c < GRID_CELLS; ++c)
    put(button(grid_item(c), kColX[c % GRID_COLS], kRowY[c / GRID_COLS], 55, 40, nullptr, kGridPressed, -1, 0,
               GridCellClick, c));
  put(button(ITEM_RESERVES, 40, 136, 84, 28, nullptr, "UI\\BTLBTN1B.PCX", 2100, 'R', ShowReservesPage, 0));
  put(button(ITEM_LEADERS, 124, 136, 84, 28, nullptr, "UI\\BTLBTN2B.PCX", 2101, 'S', ShowLeadersPage, 0));
  put(button(ITEM_SURRENDER, 208, 136, 84, 28, nullptr, "UI\\BTLBTN3B.PCX", 2103, 'T', SurrenderButton, 0));
  put(button(ITEM_GRID_VIEW, 424, 136, 124, 28, nullptr, "UI\\BTLBTN4B.PCX", 2106, 'V', ShowBattleGridView, 0));
  put(button(ITEM_CANCEL, 150, 107, 70, 21, nullptr, "UI\\BTLCANCE.PCX", 245, 0, CancelBattleOrder, 0));
  put(button(ITEM_WITHDRAW, 70, 107, 70, 21, nullptr, "UI\\BTLCANCE.PCX", 2108, 0, WithdrawSelectedUnit, 0));
  MenuItem light = button(ITEM_LIGHT, 7, 0, 129, 135, nullptr, "UI\\LIGHT.PCX", -1, 0, nullptr, 0);
  put(light);
  for (int id : {ITEM_CANCEL, ITEM_WITHDRAW}) SetItemFlags(MENU_BATTLE_PANEL, id, MF_NO_TEXT);
  // The grid's pictures go under the cards the paint hook draws: the frame
  // draws the items first.
}

void SetBattlePanelMode(int menu, int mode) {
  // The panel is redrawn even when its page stays.
  BattleRedraw = 1;
  if (mode == BattlePanelMode) return;
  // The page buttons are let go, and the order buttons hidden.
  for (int id : {ITEM_RESERVES, ITEM_LEADERS, ITEM_LIGHT}) SetItemPressed(menu, id, 0);
  for (int id : {ITEM_CANCEL, ITEM_WITHDRAW}) button_visible(id, false);
  // An order page being left takes down its marks and magic choices.
  if (order_page(BattlePanelMode)) {
    if (BattlePanelMode == 5) leave_magic_regions();
    unpress_grid();
  }
  // The view runs and the battle goes on.
  fViewLive = 1;
  fBattlePaused = 0;
  // The new page presses its button and takes its frame.
  BattlePanelMode = mode;
  const char* frame = kFramePictures[0];
  if (mode == 0) {
    SetItemPressed(menu, ITEM_RESERVES, 1);
  } else if (mode == 1) {
    SetItemPressed(menu, ITEM_LEADERS, 1);
    frame = kFramePictures[1];
  } else if (mode == 2) {
    SetItemPressed(menu, ITEM_LIGHT, 1);
  } else if (order_page(mode)) {
    const AvatarRecord* a = battle_unit(SelectedUnit);
    if (a && a->area.battle.row == 0 && SelectedOrigin != ORIGIN_RESERVES) button_visible(ITEM_WITHDRAW, true);
    if (!net_session().IsMultiPlayerGame()) fBattlePaused = 1;
    button_visible(ITEM_CANCEL, true);
  }
  SetItemPicture(menu, 0, frame);
  // Blocked cells show as such on every page.
  mark_blocked_cells();
}

intptr_t ShowReservesPage(intptr_t, intptr_t) {
  if (right_button()) {
    front_end().ShowHelpPanel(2222, 2223, 86);
    return 0;
  }
  PrevPanelMode = static_cast<int16_t>(BattlePanelMode);
  SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
  return 0;
}

intptr_t ShowLeadersPage(intptr_t, intptr_t) {
  if (right_button()) {
    front_end().ShowHelpPanel(2218, 2219, 87);
    return 0;
  }
  PrevPanelMode = static_cast<int16_t>(BattlePanelMode);
  SetBattlePanelMode(MENU_BATTLE_PANEL, 1);
  return 0;
}

intptr_t SurrenderButton(intptr_t word, intptr_t data) {
  if (right_button()) {
    front_end().ShowHelpPanel(2226, 2227, 89);
    return 0;
  }
  return OfferSurrender(word, data);
}

intptr_t ShowBattleGridView(intptr_t, intptr_t) {
  if (right_button()) {
    front_end().ShowHelpPanel(2232, 2233, 92);
    return 0;
  }
  ShowGridView();
  return 0;
}

void ShowGridView() {
  if (BattlePanelMode >= 3 && BattlePanelMode <= 5) return;
  SetItemPressed(MENU_BATTLE_PANEL, ITEM_GRID_VIEW, 1);
  BattleViewMode = 0;
  set_camera_speeds(camView, 57, 8, 250, -100, 2000, 2000);
  set_camera_follow(camView, 0, -2000, 0, 128, 2000, 0);
  set_camera_home(camView, 0, -2000, 500, 128, -50, 2000);
  BattleRedraw = 1;
}

void ShowBattleUnitView() {
  SetItemPressed(MENU_BATTLE_PANEL, ITEM_GRID_VIEW, 0);
  BattleViewMode = 1;
  set_camera_speeds(camView, 100, 8, 200, -100, 1500, 2500);
  set_camera_follow(camView, INT_MAX, INT_MAX, INT_MAX, camView.angle >= 128 ? 96 : 160, 2500, 0);
}

// ---- clicks ----

namespace {
void select_cell(int cell) {
  const int row = cell / GRID_COLS, col = cell % GRID_COLS;
  SelectedUnit = GetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(col), 1);
  AvatarRecord* a = battle_unit(SelectedUnit);
  if (!a) {
    SelectedUnit = -1;
    return;
  }
  if (InspectedUnit != a->handle) {
    InspectedUnit = a->handle;
    ShowBattleUnitView();
  }
  SetBattlePanelMode(MENU_BATTLE_PANEL, 2);
  const int steps = engaged(a) ? 1 : GetUnitTypeCol1(a->area.battle.combatClass);
  SelectedOrigin = static_cast<int16_t>(cell);
  if (a->state == AS_MOVING) {
    SelectedUnit = -1;
    SelectedOrigin = ORIGIN_NONE;
    unit_sound(a, 8);
    return;
  }
  PathSearchUnit = a->handle;
  PathSearchParams = {MENU_BATTLE_PANEL, row, col, steps};
  RefreshMoveOptions(true);
  unit_sound(a, 5);
}

// The unit on a cell half (-1 none).
int16_t half_unit(int cell, bool home) {
  return GetBattleCell(static_cast<int16_t>(cell / GRID_COLS), static_cast<int16_t>(cell % GRID_COLS), home ? 1 : 0);
}
}  // namespace

intptr_t GridCellClick(intptr_t, intptr_t data) {
  // The cell half clicked: on the panel under the pointer, from the 3D
  // view in the data word.
  BattleRedraw = 1;
  int cell = -1;
  bool home = false;
  if ((data >> 16) == 0) {
    const CellHit h = panel_cell();
    if (!h.found) return 0;
    cell = h.row * GRID_COLS + h.column;
    home = h.homeHalf;
  } else {
    cell = static_cast<int>(data & 0xFFFF);
    home = ((data >> 16) & 0x100) != 0;
  }
  if (cell < 0 || cell >= GRID_CELLS) return 0;
  const int row = cell / GRID_COLS, col = cell % GRID_COLS;
  const int mode = BattlePanelMode;
  // A right click shows the unit's inventory (a leader of the home army) or
  // war card, or the grid's help.
  if (right_button()) {
    if (order_page(mode)) {
      impossible();
      return 0;
    }
    fMouseClick = 0;
    iMouseButton = 0;
    if (const AvatarRecord* a = battle_unit(half_unit(cell, home))) {
      const int u = a->area.battle.unitIndex;
      if (home && IsLeaderUnit(u))
        items().ShowInventory(a->character);
      else
        domain_screen().ShowUnitWarCard(u);
    } else {
      front_end().ShowHelpPanel(2216, 2217, 95);
    }
    return 0;
  }
  AvatarRecord* sel = battle_unit(SelectedUnit);
  // The magic page with a click on an enemy half casts; the order pages go
  // on below; every other page selects.
  if (mode == 5 && !home) {
    // Magic: the quick slot is used only for an order the grid takes (a
    // cell without the target mark spends nothing), so that no use goes
    // without the magic message the other machine takes it from.
    if (!sel) return 0;
    if (MagicOption == -1) {
      impossible();
    } else if (MagicOption >= 0 && MagicOption <= 5 && items().GetQuickSlot(sel->character, MagicOption) >= 0) {
      if (!item_pressed(cell)) {
        unit_sound(sel, 7);
        return 0;
      }
      if (!item_has(cell, MARK_TARGET)) return 0;
      AvatarRecord* t = battle_unit(half_unit(cell, false));
      // The enemy has left the marked cell: the order ends, the slot kept.
      if (!t) {
        end_selection();
        back_to_prev_page();
        return 0;
      }
      items().UseQuickSlot(sel->character, MagicOption);
      sel->target = t->handle;
      int action = -1;
      if (fBtlMagicType == 6) action = 3;
      else if (fBtlMagicType >= 7 && fBtlMagicType <= 9) action = 7;
      else if (fBtlMagicType == 10) action = 10;
      if (action >= 0) SetPendingAction(sel, action);
      SendMagic(sel);
      end_selection();
      back_to_prev_page();
      return 0;
    }
  } else if (!(order_page(mode))) {
    select_cell(cell);
    return 0;
  }
  // An order without a selected unit ends the selection.
  if (!sel) {
    end_selection();
    back_to_prev_page();
    return 0;
  }
  BattleUnitArea& b = sel->area.battle;
  // A click on the unit's own cell cancels the order.
  if (mode != 3 && SelectedOrigin >= 0 && row == b.row && col == b.col) {
    end_selection();
    back_to_prev_page();
    return 0;
  }
  // A reserve unit goes to row 0 of the clicked column, a cell that is
  // neither blocked nor taken.
  if (SelectedOrigin == ORIGIN_RESERVES) {
    if (CellBlocked(0, col) || GetBattleCell(0, static_cast<int16_t>(col), 1) != -1) {
      impossible();
      return 0;
    }
    b.row = 0;
    b.col = static_cast<int16_t>(col);
    b.stepRow = b.stepCol = 0;
    b.cellX = HomeCellCentres[col].x;
    b.cellY = HomeCellCentres[col].y;
    b.moveSpeed = 40;
    b.deployed = 1;
    SetBattleCell(0, static_cast<int16_t>(col), 1, sel->handle);
    UnitPlaced = 1;
    PathSearchUnit = -1;
    SelectedUnit = -1;
    SelectedOrigin = ORIGIN_NONE;
    back_to_prev_page();
    unit_sound(sel, 6);
    BattleSound(SOUND_PLACED, 0, -3);
    return 0;
  }
  // Shoot at the enemy in a marked cell.
  if (!home && item_has(cell, MARK_TARGET) && UnitReadyToShoot(sel)) {
    if (AvatarRecord* t = battle_unit(half_unit(cell, false))) {
      sel->target = t->handle;
      b.missileReadyTime = BattleClock + BattleTimeUnit;
      b.pendingAction = 3;
      if (b.strength > 4) {
        fBtlMagicType = 0;
        SpawnMissile(sel, NextAvatarId(), 408, 5);
      }
    }
    end_selection();
    back_to_prev_page();
    return 0;
  }
  // March to a marked cell; an engaged unit falls back there.
  if (item_has(cell, MARK_MOVE) && SelectedOrigin >= 0) {
    b.stepRow = static_cast<int16_t>(row - SelectedOrigin / GRID_COLS);
    b.stepCol = static_cast<int16_t>(col - SelectedOrigin % GRID_COLS);
    end_selection();
    back_to_prev_page();
    if (engaged(sel)) {
      // The unit leaves the losses it was still to take behind; against
      // another machine they have been announced and the other machine
      // takes them, so here too the fall back takes them.
      if (!OpponentPresent()) b.pendingLosses = 0;
      SendFallBack(sel, b.stepRow, b.stepCol);
      FallBack(sel->handle);
      unit_sound(sel, 14);
    } else {
      unit_sound(sel, 6);
    }
    return 0;
  }
  // Otherwise a click on another home unit selects it.
  if (half_unit(cell, true) == -1) {
    if (!item_pressed(cell)) unit_sound(sel, 7);
    return 0;
  }
  end_selection();
  back_to_prev_page();
  select_cell(cell);
  return 0;
}

bool RefreshMoveOptions(bool change_page) {
  // The searching unit must still be in the battle.
  AvatarRecord* a = battle_unit(PathSearchUnit);
  if (!a) return false;
  // The grid's marks start afresh.
  unpress_grid();
  mark_blocked_cells();
  // The cells the unit can reach or strike are marked.
  const bool hit = GridPathSearch(nullptr, PathSearchParams.row, PathSearchParams.column, PathSearchParams.steps,
                                  CanEnterCell);
  // The page stays when not asked to change, or when a unit off the first row can go nowhere.
  if ((!hit && a->area.battle.row != 0) || !change_page) return false;
  // The page to come back to, and whether a target was marked.
  PrevPanelMode = static_cast<int16_t>(BattlePanelMode);
  const bool target = AnyGridMark(MARK_TARGET);
  // A free unit with a target takes the spell or the missile page.
  if (!engaged(a) && target) {
    if (UnitReadyToCast(a)) {
      SetBattlePanelMode(MENU_BATTLE_PANEL, 5);
      return target;
    }
    if (UnitReadyToShoot(a)) {
      SetBattlePanelMode(MENU_BATTLE_PANEL, 3);
      return target;
    }
  }
  // Otherwise the page for an engaged unit, or the move page.
  SetBattlePanelMode(MENU_BATTLE_PANEL, engaged(a) ? 6 : 4);
  return target;
}

int CanEnterCell(void*, int row, int column, int step, int* hit) {
  // A blocked cell, or no selected unit, marks nothing.
  *hit = 0;
  const AvatarRecord* a = battle_unit(SelectedUnit);
  if (!a || CellBlocked(row, column)) return 0;
  // An engaged unit may not go past its own row.
  if (engaged(a) && row > a->area.battle.row) return 0;
  // A cell without a home unit can be moved to.
  int m = 0;
  if (GetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(column), 1) == -1) {
    *hit = 1;
    m = 1;
  }
  // A free unit ready to shoot or cast can target a near enemy.
  if (!engaged(a) && (step == 0 || step == 1) &&
      GetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(column), 0) != -1 &&
      (UnitReadyToShoot(a) || UnitReadyToCast(a))) {
    *hit = 1;
    m |= 2;
  }
  // The cell takes the mark of a move, a target, or both.
  const int cell = row * GRID_COLS + column;
  const bool pressed = item_pressed(cell);
  switch (m) {
    case 1:
      if (!pressed) give_mark(cell, kMoveMark, MARK_MOVE);
      return 1;
    case 2:
      if (!pressed) give_mark(cell, kTargetOverOwn, MARK_TARGET);
      return 0;
    case 3:
      if (!pressed) give_mark(cell, kTargetFree, MARK_MOVE | MARK_TARGET);
      return 0;
    default: return 0;
  }
}

intptr_t ReservesAreaClick(intptr_t, intptr_t) {
  const int mode = BattlePanelMode;
  // A right click shows the page's help.
  if (right_button()) {
    if (mode == 1) front_end().ShowHelpPanel(2218, 2219, 87);
    else if (mode == 2) front_end().ShowHelpPanel(2220, 2221, 73);
    else if (mode == 3) front_end().ShowHelpPanel(2238, 2239, -1);
    else if (mode == 5) front_end().ShowHelpPanel(2236, 2237, -1);
    else front_end().ShowHelpPanel(2222, 2223, 86);
    return 0;
  }
  // Only the reserves page takes clicks.
  if (mode != 0) return 0;
  AvatarRecord* sel = battle_unit(SelectedUnit);
  // With no unit selected, a click picks the reserve unit under the mouse.
  if (!sel) {
    SelectedOrigin = ORIGIN_RESERVES;
    int fx = 0, fy = PANEL_TOP;
    GetItemPos(MENU_BATTLE_PANEL, 0, &fx, &fy);
    static const int kSlotX[5] = {6, 70, 134, 198, 262};
    static const int kSlotY[3] = {37, 62, 87};
    int slot = -1;
    for (int i = 0; i < 15 && slot < 0; ++i)
      if (mouse_in_rect(fx + kSlotX[i % 5], fy + kSlotY[i / 5], 64, 30)) slot = i;
    if (slot < 0) return 0;
    AvatarRecord* a = battle_unit(BattleReserves[SIDE_HOME][slot]);
    if (!a) return 0;
    if (a->area.battle.recoilCount != 0) {
      SelectedUnit = -1;
      if (RallyCheck(a)) a->area.battle.recoilCount = 0;
      unit_sound(a, 7);
      return 0;
    }
    SelectedUnit = a->handle;
    BattleReserves[SIDE_HOME][slot] = -1;
    for (int c = 0; c < GRID_COLS; ++c)
      if (!CellBlocked(0, c) && GetBattleCell(0, static_cast<int16_t>(c), 1) == -1) {
        SetItemAltPicture(MENU_BATTLE_PANEL, grid_item(c), kMoveMark);
        SetItemPressed(MENU_BATTLE_PANEL, grid_item(c), 1);
      }
    PrevPanelMode = static_cast<int16_t>(mode);
    SetBattlePanelMode(MENU_BATTLE_PANEL, 4);
    unit_sound(a, 5);
    return 0;
  }
  // A selected unit on the first row goes back to the reserves.
  if (SelectedOrigin >= 0) {
    if (sel->area.battle.row == 0) {
      WithdrawSelectedUnit(0, 1);
      SelectedUnit = -1;
      SelectedOrigin = ORIGIN_NONE;
      SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
    } else {
      unit_sound(sel, 7);
    }
  }
  return 0;
}

// data 1: without the final cancel (the reserves click).
intptr_t WithdrawSelectedUnit(intptr_t, intptr_t data) {
  if (AvatarRecord* a = battle_unit(SelectedUnit)) {
    BattleUnitArea& b = a->area.battle;
    if (GetBattleCell(b.row, b.col, 1) == a->handle) SetBattleCell(b.row, b.col, 1, -1);
    SelectedOrigin = ORIGIN_RESERVES;
    ShowBattleGridView(0, 0);
    SendToReserves(a);
    SendFallBack(a, b.stepRow, b.stepCol);
    FallBack(a->handle);
    SelectedUnit = -1;
    SelectedOrigin = ORIGIN_NONE;
    SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
    unit_sound(a, 14);
  }
  if (data != 1) CancelBattleOrder(0, 0);
  return 0;
}

intptr_t CancelBattleOrder(intptr_t, intptr_t) {
  // An order page goes back to the page before it.
  const int mode = BattlePanelMode;
  if (mode == 3 || mode == 4) {
    end_selection();
    back_to_prev_page();
  } else if (mode == 5 || mode == 6) {
    PathSearchUnit = -1;
    back_to_prev_page();
  }
  // The battle runs on; a unit taken from the reserves goes back.
  fViewLive = 1;
  fBattlePaused = 0;
  BattleRedraw = 1;
  if (SelectedOrigin == ORIGIN_RESERVES && battle_unit(SelectedUnit)) AddToReserves(SIDE_HOME, SelectedUnit);
  SelectedUnit = -1;
  SelectedOrigin = ORIGIN_NONE;
  PathSearchUnit = -1;
  for (int id : {ITEM_CANCEL, ITEM_WITHDRAW}) button_visible(id, false);
  unpress_grid();
  mark_blocked_cells();
  return 0;
}

intptr_t ChooseMagicOption(intptr_t, intptr_t data) {
  MagicOption = static_cast<int32_t>(data);
  BattleSound(SOUND_MAGIC_OPTION, 0, -4);
  BattleRedraw = 1;
  return 0;
}

// ---- every frame ----

void UpdateBattleCursor() {
  // The grid cell under the mouse.
  int32_t mx = 0, my = 0;
  screen_to_map(iMouseX, iMouseY, mx, my);
  const CellHit h = WorldToBattleCell(mx, my);
  if (!h.found) return;
  const int cell = h.row * GRID_COLS + h.column;
  // A click on the battlefield acts as a click on the panel's grid.
  if (fMouseClick && iMouseY < PANEL_TOP) {
    const intptr_t data = cell + ((static_cast<intptr_t>(h.homeHalf ? 1 : 0) * 256 + 1) << 16);
    fMouseClick = 0;
    GridCellClick((static_cast<intptr_t>(MENU_BATTLE_PANEL) << 16) | grid_item(cell), data);
  }
  // The cursor for the selected unit's order on that cell.
  int k = 0;
  const AvatarRecord* sel = battle_unit(SelectedUnit);
  if (iMouseY < PANEL_TOP && sel) {
    const int16_t enemy = GetBattleCell(static_cast<int16_t>(h.row), static_cast<int16_t>(h.column), 0);
    k = h.homeHalf && h.row == sel->area.battle.row && h.column == sel->area.battle.col ? 9 : 0;
    if (item_pressed(cell)) {
      k = 5;
      if (h.homeHalf || !item_has(cell, MARK_TARGET)) {
        if (enemy != -1) k = 6;
      } else if (enemy != -1) {
        if (UnitReadyToShoot(sel)) k = 7;
        if (UnitReadyToCast(sel)) k = 8;
      }
    }
  }
  // A cursor without its picture keeps the one shown.
  if (k == CursorKind) return;
  const char* name = k == 5 ? "MARCH" : k == 6 ? "ENGAGE" : k == 7 ? "MISSILE" : k == 8 ? "MAGIC" : k == 9 ? "CANCEL"
                                                                                                     : "DAGGER";
  if (!cursor_picture_available(name)) return;
  CursorKind = k;
  init_mouse(name);
}

namespace {
template <class F>
void for_each_home_grid_unit(F&& visit) {
  for (const BattleCell& c : BattleGrid)
    if (AvatarRecord* a = battle_unit(c.home)) visit(a);
}
bool tutorial_hint4_shown = false;
}  // namespace

void ResetReadyCues() { tutorial_hint4_shown = false; }

void MissileReadyCue() {
  for_each_home_grid_unit([](AvatarRecord* a) {
    BattleUnitArea& b = a->area.battle;
    if (GetUnitTypeCol5(b.unitType) == 0 || a->state != 8 || b.readyCueGiven != 0 || !UnitReadyToShoot(a) ||
        !HasAdjacentEnemy(b.row, b.col))
      return;
    b.readyCueGiven = 1;
    if (IsHomeArmyAvatar(a)) unit_sound(a, 16);
    BattleRedraw = 1;
    if (BattleLesson() && !tutorial_hint4_shown) {
      tutorial_hint4_shown = true;
      BattleHint(3539);
    }
  });
}

void SpellReadyCue() {
  for_each_home_grid_unit([](AvatarRecord* a) {
    BattleUnitArea& b = a->area.battle;
    if (!caster(a) || a->state != 8 || b.readyCueGiven != 0 || b.magicReadyTime > BattleClock ||
        !HasAdjacentEnemy(b.row, b.col))
      return;
    b.readyCueGiven = 1;
    unit_sound(a, LeaderClass(a, 0) == 4 || LeaderClass(a, 1) == 4 ? 10 : 17);
  });
}

// ---- the order pages ----

namespace {
// An item's name: the name of its catalogue row's thing kind.
std::string item_name(int row) {
  const int kind = row >= 0 ? items().CatalogueThingKind(row) : -1;
  return kind > 0 && kind < ttypes_row_count() ? text(kind_row_text(TTypes[kind])) : std::string();
}

// The unit page's picture: the picture of the unit's thing fitted into 100
// columns and 110 rows (the frame is stored sideways: its width is the
// figure's height), in the colours of the unit's realm, the figure's marker
// at x 58 and its top at y 8.
void draw_unit_picture(const AvatarRecord* a, int fx, int fy) {
  if (!dv::thing_slot_ok(a->thing)) return;
  const MemHandle picture = mythings[a->thing].picture;
  const BitmapHeader* bm = picture > 0 ? dv::bitmap_of(picture) : nullptr;
  if (!bm || bm->width <= 0 || bm->height <= 0) return;
  const int w = bm->width, h = bm->height;
  int fitted_w = w, fitted_h = h;
  if (h > 100) fitted_h = 100, fitted_w = w * 100 / h;
  if (fitted_w > 110) fitted_h = fitted_h * 110 / fitted_w, fitted_w = 110;
  if (fitted_w <= 0 || fitted_h <= 0) return;
  const int scale = std::abs(fitted_h - h) > std::abs(fitted_w - w) ? w * 256 / fitted_w : h * 256 / fitted_h;
  SetColourRemap(a->realm % 35);
  BlitScaledXY(fx + 58, fy + 8, picture, 0, 0, 100, -110, scale);
  ClearColourRemap();
}
}  // namespace

void PaintOrderPage(int fx, int fy) {
  const int mode = BattlePanelMode;
  SetFont(3);
  auto centred = [&](int x, int y, int id) { PrintTextCentred(fx + x, fy + y, text(id).c_str(), 31); };
  const bool target = AnyGridMark(MARK_TARGET), move = AnyGridMark(MARK_MOVE);
  if (mode == 2) {
    const AvatarRecord* a = battle_unit(InspectedUnit);
    if (!a) return;
    const BattleUnitArea& b = a->area.battle;
    draw_unit_picture(a, fx, fy);
    SetFont(4);
    PrintTextArgs(fx + 108, fy + 8, 77, "%s", {text(UnitTypeName(b.unitType)).c_str()});
    fill_rect(fx + 116, fy + 30, 104, 12, 16);
    const int s = b.fullStrength > 0 ? std::clamp(b.strength * 100 / b.fullStrength, 0, 100) : 0;
    if (s > 0) fill_rect(fx + 118, fy + 32, s, 8, s >= 51 ? 197 : s >= 26 ? 151 : 125);
    SetFont(3);
    PrintTextArgs(fx + 116, fy + 50, 77, text(2181).c_str(), {b.strength, b.fullStrength});
    const int state = std::clamp<int>(a->state, 0, 25);
    PrintTextArgs(fx + 116, fy + 65, 77, text(2180).c_str(), {text(2148 + state).c_str()});
    PrintTextArgs(fx + 116, fy + 80, 77, text(2182).c_str(), {GetUnitTypeCol1(b.unitType)});
    PrintTextArgs(fx + 116, fy + 95, 77, text(2183).c_str(), {GetUnitTypeCol2(b.unitType)});
    PrintTextArgs(fx + 116, fy + 110, 77, text(2184).c_str(), {GetUnitTypeCol3(b.unitType)});
    PrintTextArgs(fx + 216, fy + 80, 77, text(2186).c_str(), {GetUnitTypeCol4(b.unitType)});
    PrintTextArgs(fx + 216, fy + 95, 77, text(2187).c_str(), {GetUnitTypeCol5(b.unitType)});
  } else if (mode == 3) {
    centred(160, 15, 2191);
    if (target) centred(160, 30, 2192);
    if (move) centred(160, 50, 2196);
    if (!target && !move) centred(160, 40, 2198);
  } else if (mode == 4) {
    centred(160, 15, 2195);
    if (SelectedOrigin == ORIGIN_RESERVES || move) centred(160, 30, 2196);
  } else if (mode == 5) {
    centred(160, 15, 2199);
    const AvatarRecord* a = battle_unit(SelectedUnit);
    SetFont(2);
    del_regions(ChooseMagicOption, -1);
    for (int s = 0; a && s < 6; ++s) {
      const int x = fx + (s < 3 ? 30 : 180), y = fy + 20 + 12 * (s % 3);
      const int index = items().GetQuickSlot(a->character, s);
      const int colour = MagicOption == s ? 151 : 31;
      if (index >= 0) {
        PrintTextArgs(x, y, colour, "%d - %s", {s + 1, item_name(items().QuickSlotRow(a->character, s)).c_str()});
        add_region(x, y, 140, 10, '1' + s, ChooseMagicOption, 0, s, 0, -1);
      } else {
        PrintTextArgs(x, y, colour, text(2200).c_str(), {s + 1});
      }
    }
    if (UnitReadyToShoot(a)) {
      PrintTextArgs(fx + 30, fy + 56, MagicOption == 6 ? 151 : 31, "%s", {text(2201).c_str()});
      add_region(fx + 30, fy + 56, 80, 10, 'A', ChooseMagicOption, 0, 6, 0, -1);
    }
    if (move) PrintTextCentred(fx + 160, fy + 80, text(2192).c_str(), 31);
    if (target) PrintTextCentred(fx + 160, fy + 90, text(2196).c_str(), 31);
  } else if (mode == 6) {
    centred(160, 30, 2193);
    centred(160, 50, 2194);
  }
}

// ---- the battlefield choice ----

namespace {
int g_choice = '0';
int g_choice_enemy_first = 0;
}  // namespace

intptr_t ChooseBattlefield(intptr_t, intptr_t data) {
  g_choice = '0' + static_cast<int>(std::clamp<intptr_t>(data, 0, 3));
  if (IsMenuOpen(MENU_BATTLEFIELD_CHOICE)) CloseMenu(MENU_BATTLEFIELD_CHOICE);
  return 0;
}

intptr_t PaintBattlefieldChoice(intptr_t, intptr_t) {
  int fx = 0, fy = 0, fw = 0, fh = 0;
  GetItemPos(MENU_BATTLEFIELD_CHOICE, 0, &fx, &fy);
  GetItemSize(MENU_BATTLEFIELD_CHOICE, 0, &fw, &fh);
  const int enemy = g_choice_enemy_first;
  const int home = BattleArmies.home;
  const int p = enemy > 0 && enemy < MAX_UNITS ? static_cast<int>(units[enemy].province()) : -1;
  const char* pname = p >= 0 && p < PROVINCE_COUNT ? GameNameText(province[p].name) : nullptr;
  int r = enemy > 0 ? domain_screen().UnitRealm(enemy) : 0;
  if (p >= 0 && p < PROVINCE_COUNT && static_cast<int>(province[p].owner()) != HomeRealm && home > 0 &&
      domain_screen().UnitRealm(home) == HomeRealm)
    r = HomeRealm;
  const char* rname = RealmNameText(r);
  char title[256];
  std::snprintf(title, sizeof title, text(2109).c_str(), pname ? pname : "", rname ? rname : "");
  SetFont(3);
  const int w = TextWidth(title);
  if (w > 0 && (fw - 50) * 100 / w <= 100) {
    char squeezed[300];
    // The scale first, so that ^c centres the line by its squeezed width
    // (centred by its full width it began left of the frame).
    std::snprintf(squeezed, sizeof squeezed, "^X%03d^c%s", (fw - 50) * 100 / w, title);
    PrintText(fx + fw / 2, fy + 15, squeezed, 128);
  } else {
    PrintTextCentred(fx + fw / 2, fy + 15, title, 128);
  }
  SetFont(2);
  PrintTextCentred(fx + fw / 2, fy + 29, text(2110).c_str(), 128);
  return 0;
}

int RunBattleChoicePrompt(char terrain) {
  // The terrain picks the pictures and captions.
  const char* stem = nullptr;
  int caption = 0;
  switch (terrain) {
    case 'w': stem = "W", caption = 2111; break;
    case 'm': stem = "M", caption = 2115; break;
    case 'p': stem = "W", caption = 2119; break;
    case 's': stem = "S", caption = 2123; break;
    default: return '0';
  }
  MenuDesc* d = menu_desc(MENU_BATTLEFIELD_CHOICE);
  if (!d || !d->items || d->count < 10) return '0';
  // The menu gets the four fields and their captions.
  static char pictures[4][24];
  static const int kPos[4][2] = {{10, 36}, {172, 36}, {10, 201}, {172, 201}};
  g_choice_enemy_first = BattleArmies.enemy;
  d->items[0].handler = PaintBattlefieldChoice;
  int k = 1;
  for (int i = 0; i < 4; ++i) {
    std::snprintf(pictures[i], sizeof pictures[i], "UI\\BATL%s%d.PCX", stem, i);
    d->items[k++] = MenuItem{.id = 1 + i,
                             .kind = ITEM_PICTURE,
                             .text = -1,
                             .picture = pictures[i],
                             .alt_picture = pictures[i],
                             .x = kPos[i][0],
                             .y = kPos[i][1],
                             .width = 150,
                             .height = 160,
                             .handler = ChooseBattlefield,
                             .data = i,
                             .tooltip = -1};
  }
  for (int i = 0; i < 4; ++i)
    d->items[k++] = MenuItem{.id = 91 + i,
                             .kind = ITEM_TEXT,
                             .flags = MF_FONT2,
                             .text = caption + i,
                             .text_colour = 1,
                             .alt_colour = 1,
                             .x = kPos[i][0],
                             .y = i < 2 ? 180 : 344,
                             .width = 150,
                             .height = 20,
                             .tooltip = -1};
  while (k < d->count) {
    d->items[k] = MenuItem{.id = 3000 + k, .text = -1, .tooltip = -1};
    ++k;
  }
  // Until the menu closes, or the program ends.
  g_choice = '0';
  OpenMenu(MENU_BATTLEFIELD_CHOICE);
  if (!IsMenuOpen(MENU_BATTLEFIELD_CHOICE)) return '0';
  const int open = cntModalMenus;
  for (long n = 0; cntModalMenus == open && !fQuitting && n < 100000000; ++n) domain_screen().IdleTick();
  if (fQuitting) {
    if (IsMenuOpen(MENU_BATTLEFIELD_CHOICE)) CloseMenu(MENU_BATTLEFIELD_CHOICE);
    return '0';
  }
  // The field chosen, or '0' for none.
  return g_choice;
}

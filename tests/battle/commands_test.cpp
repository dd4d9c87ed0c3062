// The player's commands in a field battle: clicks on the grid (from the
// panel or the battlefield) as a table of cases, the reserves' placing,
// marches, fall backs, volleys and spells, the order cursor's choice, the
// readiness cues and the battlefield prompt's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_commands.h"
#include "battle/battle_scene.h"
#include "battle_fixture.h"
#include "gamestate/domain_turn.h"
#include "platform/input.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"
#include "ui/menu.h"
#include "testkit/service_bases.h"

namespace battletest {
namespace {

// What the commands asked of sound, items, front end and map screens.
struct Log {
  std::vector<int> sounds;        // PlaySound ids
  std::vector<int> thing_sounds;  // unit sound actions
  std::vector<std::string> calls;
  bool heard(int id) const { return std::find(sounds.begin(), sounds.end(), id) != sounds.end(); }
  bool unit_said(int action) const {
    return std::find(thing_sounds.begin(), thing_sounds.end(), action) != thing_sounds.end();
  }
  bool called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};
Log g_log;

class RecordingSound : public testkit::SoundBase {
 public:
  int32_t play(int32_t id, int32_t, int32_t) override {
    g_log.sounds.push_back(id);
    return 0;
  }
  int32_t play_thing_sound(int action, int32_t) override {
    g_log.thing_sounds.push_back(action);
    return 0;
  }
};

class RecordingItems : public testkit::ItemsBase {
 public:
  int slot_item = -1;  // what every quick slot holds
  int GetQuickSlot(int, int) override { return slot_item; }
  void UseQuickSlot(int, int slot) override {
    g_log.calls.push_back("use " + std::to_string(slot));
    fBtlMagicType = 7;
  }
  void ShowInventory(int) override { g_log.calls.push_back("inventory"); }
};

class RecordingFrontEnd : public testkit::FrontEndBase {
 public:
  void ShowHelpPanel(int title, int body, int topic) override {
    g_log.calls.push_back("help " + std::to_string(title) + " " + std::to_string(body) + " " + std::to_string(topic));
  }
};

class Commands : public BattleField {
 protected:
  void SetUp() override {
    BattleField::SetUp();
    g_log = Log{};
    old_table_ = GetMenuTable();
    old_count_ = GetMenuTableCount();
    panel_.assign(24, MenuItem{.text = -1, .tooltip = -1});
    for (int i = 0; i < 24; ++i) panel_[i].id = i;
    panel_[0] = MenuItem{.id = 0, .text = -1, .y = 316, .width = 640, .height = 164, .tooltip = -1};
    table_[MENU_BATTLE_PANEL] = {panel_.data(), 24};
    SetMenuTable(table_, 18);
    old_sound_ = set_sound(&sound_);
    old_items_ = set_items(&items_);
    old_front_ = set_front_end(&front_);
    map_.war_card = [](int unit) { g_log.calls.push_back("war card " + std::to_string(unit)); };
    iMouseButton = 1;
    iMouseX = iMouseY = 0;
    LayOutBattlePanel();
    BattlePanelMode = -1;
    SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
    SelectedUnit = PathSearchUnit = InspectedUnit = -1;
    SelectedOrigin = ORIGIN_NONE;
    MagicOption = -1;
    UnitPlaced = 0;
    fBtlMagicType = -1;
    ClearBattleGrid();
  }
  void TearDown() override {
    SetMenuTable(old_table_, old_count_);
    set_sound(old_sound_);
    set_items(old_items_);
    set_front_end(old_front_);
    map_.war_card = nullptr;
    iMouseButton = 0;
    fBattlePaused = 0;
    fViewLive = 0;
    BattlePanelMode = -1;
    BattleField::TearDown();
  }
  // A click on the battlefield's cell half, as the cursor hands it on.
  void click(int row, int col, bool home, int button = 1) {
    iMouseButton = button;
    GridCellClick((MENU_BATTLE_PANEL << 16) | (2 + row * 5 + col),
                  row * 5 + col + ((static_cast<intptr_t>(home ? 1 : 0) * 256 + 1) << 16));
  }
  bool marked(int row, int col, uint32_t mark) {
    return (static_cast<uint32_t>(GetItemFlags(MENU_BATTLE_PANEL, 2 + row * 5 + col)) & mark) != 0;
  }
  // A unit on the grid ready on its cell.
  AvatarRecord* stand(int unit, int icon, int realm, int row, int col) {
    AvatarRecord* a = one(unit, icon, realm);
    if (!a) return nullptr;
    place(a, row, col);
    a->state = 8;
    return a;
  }
  // A home unit waiting in the reserves' first slot.
  AvatarRecord* waiting(int unit, int icon) {
    AvatarRecord* a = one(unit, icon, HOME_REALM);
    if (!a) return nullptr;
    RemoveFromReserves(SIDE_HOME, a->handle);
    BattleReserves[SIDE_HOME][0] = a->handle;
    return a;
  }
  // Chooses the unit in reserve slot 0 by a click on its card.
  void choose_first_reserve() {
    iMouseButton = 1;
    iMouseX = 6 + 30;
    iMouseY = 316 + 37 + 15;
    ReservesAreaClick((MENU_BATTLE_PANEL << 16) | PAGE_AREA_ITEM, 0);
  }

  int missiles() {
    int n = 0;
    for (int16_t h : slots_)
      if (AvatarRecord* a = h != -1 ? avatar_record(h) : nullptr) n += a->kind == 408;
    return n;
  }

  std::vector<MenuItem> panel_;
  MenuDesc table_[18]{};
  MenuDesc* old_table_ = nullptr;
  int old_count_ = 0;
  RecordingSound sound_;
  RecordingItems items_;
  RecordingFrontEnd front_;
  SoundService* old_sound_ = nullptr;
  ItemService* old_items_ = nullptr;
  FrontEndScreens* old_front_ = nullptr;
};

// Each case: a set-up of the field, one click, and what must follow.
struct ClickCase {
  const char* name;
  int page;        // the page before the click (a unit is selected first when 3..6 is wanted)
  int button;      // 1 left, 2 right
  bool on_unit;    // the clicked home half holds a home unit (else the cell is empty)
  int want_sound;  // PlaySound id expected (0 none)
  const char* want_call;
  int want_page;
};

TEST_F(Commands, RightAndLeftClicksOnTheGridByPage) {
  const ClickCase cases[] = {
      {"right click on an order page only refuses", 4, 2, true, 8015, nullptr, 4},
      {"right click on a unit shows its war card", 0, 2, true, 0, "war card 11", 0},
      {"right click on nothing explains the grid", 0, 2, false, 0, "help 2216 2217 95", 0},
      {"left click on a unit selects it", 0, 1, true, 0, nullptr, 4},
      {"left click on nothing selects nothing", 0, 1, false, 0, nullptr, 0},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_log = Log{};
    ClearBattleGrid();
    BattlePanelMode = -1;
    SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
    SelectedUnit = PathSearchUnit = InspectedUnit = -1;
    SelectedOrigin = ORIGIN_NONE;
    AvatarRecord* u = stand(10 + static_cast<int>(&c - cases), 1, HOME_REALM, 0, 2);
    ASSERT_NE(u, nullptr);
    if (!c.on_unit) SetBattleCell(0, 2, 1, -1);
    if (c.page >= 3) {
      click(0, 2, true);
      ASSERT_EQ(BattlePanelMode, c.page);
    }
    g_log = Log{};
    click(0, 2, true, c.button);
    if (c.want_sound) {
      EXPECT_TRUE(g_log.heard(c.want_sound));
    }
    if (c.want_call) {
      EXPECT_TRUE(g_log.called(c.want_call)) << (g_log.calls.empty() ? "" : g_log.calls[0]);
    }
    if (c.button == 2) {
      EXPECT_TRUE(g_log.thing_sounds.empty());
    }
    if (c.page < 3 && c.button == 1 && c.on_unit) {
      EXPECT_EQ(SelectedUnit, u->handle);
      EXPECT_EQ(SelectedOrigin, 2);
      EXPECT_TRUE(g_log.unit_said(5));
      EXPECT_EQ(InspectedUnit, u->handle);
    }
    EXPECT_EQ(BattlePanelMode, c.want_page);
    // Order pages stop the battle's clock in a game without other players.
    EXPECT_EQ(fBattlePaused, c.want_page >= 3 ? 1 : 0);
  }
}

TEST_F(Commands, ASelectedUnitMarchesIntoAMarkedCellOrIsCancelledOnItsOwn) {
  AvatarRecord* u = stand(10, 1, HOME_REALM, 0, 2);
  ASSERT_NE(u, nullptr);
  click(0, 2, true);
  ASSERT_EQ(BattlePanelMode, 4);
  EXPECT_TRUE(marked(1, 2, MARK_MOVE));
  EXPECT_FALSE(marked(0, 2, MARK_MOVE));  // its own cell is taken
  // Its own cell: the selection ends.
  click(0, 2, true);
  EXPECT_EQ(SelectedUnit, -1);
  EXPECT_EQ(BattlePanelMode, 2);
  EXPECT_FALSE(marked(1, 2, MARK_MOVE));
  // Again, and the cell ahead.
  click(0, 2, true);
  g_log = Log{};
  click(1, 2, true);
  EXPECT_EQ(u->area.battle.stepRow, 1);
  EXPECT_EQ(u->area.battle.stepCol, 0);
  EXPECT_TRUE(g_log.unit_said(6));
  EXPECT_EQ(SelectedUnit, -1);
  EXPECT_EQ(SelectedOrigin, ORIGIN_NONE);
  EXPECT_EQ(fBattlePaused, 0);
}

TEST_F(Commands, AMarchingUnitCannotBeSelected) {
  AvatarRecord* u = stand(10, 1, HOME_REALM, 0, 2);
  ASSERT_NE(u, nullptr);
  u->state = AS_MOVING;
  click(0, 2, true);
  EXPECT_EQ(SelectedUnit, -1);
  EXPECT_TRUE(g_log.unit_said(8));
  EXPECT_FALSE(AnyGridMark(MARK_MOVE));
}

TEST_F(Commands, AReserveGoesToRowZeroOfTheClickedColumnUnlessItIsTakenOrBlocked) {
  AvatarRecord* r = waiting(20, 1);
  AvatarRecord* blocker = stand(10, 1, HOME_REALM, 0, 1);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(blocker, nullptr);
  SetBattleExceptionEntry(0, 3, 1);
  choose_first_reserve();
  ASSERT_EQ(SelectedUnit, r->handle);
  EXPECT_EQ(SelectedOrigin, ORIGIN_RESERVES);
  EXPECT_EQ(BattlePanelMode, 4);
  EXPECT_EQ(FindInReserves(SIDE_HOME, r->handle), -1);
  // A taken cell and a blocked cell refuse; the selection stays.
  for (int col : {1, 3}) {
    g_log = Log{};
    click(2, col, false);
    EXPECT_TRUE(g_log.heard(8015)) << col;
    EXPECT_EQ(SelectedUnit, r->handle);
  }
  // Row 2's enemy half of column 4 places it in row 0 of column 4.
  g_log = Log{};
  click(2, 4, false);
  EXPECT_EQ(GetBattleCell(0, 4, 1), r->handle);
  EXPECT_EQ(r->area.battle.row, 0);
  EXPECT_EQ(r->area.battle.col, 4);
  EXPECT_EQ(r->area.battle.deployed, 1);
  EXPECT_EQ(r->area.battle.moveSpeed, 40);
  EXPECT_EQ(UnitPlaced, 1);
  EXPECT_TRUE(g_log.heard(8200));
  EXPECT_TRUE(g_log.unit_said(6));
  EXPECT_EQ(SelectedUnit, -1);
  EXPECT_EQ(FindInReserves(SIDE_HOME, r->handle), -1);
  EXPECT_EQ(BattlePanelMode, 0);
}

TEST_F(Commands, CancellingAReserveChoiceGivesItsSlotBack) {
  AvatarRecord* r = waiting(20, 1);
  ASSERT_NE(r, nullptr);
  choose_first_reserve();
  ASSERT_EQ(SelectedUnit, r->handle);
  CancelBattleOrder(0, 0);
  EXPECT_EQ(SelectedUnit, -1);
  EXPECT_NE(FindInReserves(SIDE_HOME, r->handle), -1);
  EXPECT_EQ(BattlePanelMode, 0);
  EXPECT_FALSE(AnyGridMark(MARK_MOVE));
  EXPECT_EQ(fBattlePaused, 0);
}

// The losses an engaged unit was still to take stay behind when it is
// ordered back; against another machine, which has been told of them, they
// are taken.
TEST_F(Commands, AnEngagedUnitFallsBackLeavingItsPendingLossesUnlessAnnounced) {
  for (bool opponent : {false, true}) {
    SCOPED_TRACE(opponent ? "against another machine" : "alone");
    ClearBattleGrid();
    BattlePanelMode = -1;
    SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
    const BattleLink saved = battle_link;
    if (opponent) {
      battle_link.has_player = [](int32_t) { return true; };
      OpponentId = 77;
    }
    AvatarRecord* u = stand(10 + opponent, 1, HOME_REALM, 1, 2);
    AvatarRecord* e = stand(30 + opponent, 1, ENEMY_REALM, 1, 2);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(e, nullptr);
    u->attackerCount = 1;
    const int before = u->area.battle.strength;
    u->area.battle.pendingLosses = 2;
    click(1, 2, true);
    ASSERT_EQ(BattlePanelMode, 6);
    // Never forward.
    EXPECT_FALSE(marked(2, 2, MARK_MOVE));
    ASSERT_TRUE(marked(0, 2, MARK_MOVE));
    g_log = Log{};
    click(0, 2, true);
    battle_link = saved;
    OpponentId = NO_OPPONENT;
    EXPECT_TRUE(g_log.unit_said(14));
    EXPECT_EQ(u->area.battle.pendingLosses, 0);
    EXPECT_EQ(u->area.battle.strength, opponent ? before - 2 : before);
    EXPECT_NE(GetBattleCell(1, 2, 1), u->handle);
  }
}

// A unit whose page the player has open falls back (a message or the
// machine's own doing, whatever the last click was): the camera returns
// to the grid view and the panel to the reserves page, with its buttons.
TEST_F(Commands, TheInspectedUnitFallingBackShowsTheGridViewAndTheReserves) {
  for (bool rout : {false, true}) {
    SCOPED_TRACE(rout ? "rout" : "fall back");
    AvatarRecord* u = stand(10 + rout, 1, HOME_REALM, 1, 2 + rout);
    ASSERT_NE(u, nullptr);
    click(1, 2 + rout, true);
    ASSERT_EQ(InspectedUnit, u->handle);
    ASSERT_EQ(BattleViewMode, 1);
    CancelBattleOrder(0, 0);
    SetBattlePanelMode(MENU_BATTLE_PANEL, 2);
    ASSERT_NE(IsItemPressed(MENU_BATTLE_PANEL, 110), 0);
    g_log = Log{};
    iMouseButton = 2;
    if (rout) {
      Rout(u->handle, 0, 0);
    } else {
      FallBack(u->handle);
    }
    EXPECT_EQ(InspectedUnit, -1);
    EXPECT_EQ(BattlePanelMode, 0);
    EXPECT_EQ(BattleViewMode, 0);
    EXPECT_NE(IsItemPressed(MENU_BATTLE_PANEL, 100), 0);
    EXPECT_NE(IsItemPressed(MENU_BATTLE_PANEL, 104), 0);
    EXPECT_EQ(IsItemPressed(MENU_BATTLE_PANEL, 110), 0);
    EXPECT_TRUE(g_log.calls.empty());
  }
}

TEST_F(Commands, AVolleyLaunchesAMissileOnlyFromAUnitAboveFourStrong) {
  for (int strength : {5, 4}) {
    SCOPED_TRACE(strength);
    ClearBattleGrid();
    BattlePanelMode = -1;
    SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
    AvatarRecord* archer = stand(10 + strength, 3, HOME_REALM, 0, 2);
    AvatarRecord* e = stand(30 + strength, 1, ENEMY_REALM, 1, 2);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(e, nullptr);
    archer->area.battle.strength = static_cast<int16_t>(strength);
    archer->area.battle.missileReadyTime = BattleClock - 1;
    click(0, 2, true);
    ASSERT_EQ(BattlePanelMode, 3);
    ASSERT_TRUE(marked(1, 2, MARK_TARGET));
    const int missiles_before = missiles();
    click(1, 2, false);
    EXPECT_EQ(archer->target, e->handle);
    EXPECT_EQ(archer->area.battle.pendingAction, 3);
    EXPECT_EQ(archer->area.battle.missileReadyTime, BattleClock + BattleTimeUnit);
    EXPECT_EQ(missiles() - missiles_before, strength > 4 ? 1 : 0);
    EXPECT_EQ(SelectedUnit, -1);
  }
}

TEST_F(Commands, ASpellIsSpentOnlyOnATargetMarkedEnemy) {
  AvatarRecord* w = stand(10, 1, HOME_REALM, 0, 2);
  AvatarRecord* e = stand(30, 1, ENEMY_REALM, 1, 2);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(e, nullptr);
  leader(w)[95] = 3;  // a wizard leads it
  w->area.battle.magicReadyTime = BattleClock - 1;
  items_.slot_item = 7;
  click(0, 2, true);
  ASSERT_EQ(BattlePanelMode, 5);
  MagicOption = 0;
  // A cell without a mark: refused, the slot kept.
  g_log = Log{};
  click(0, 0, false);
  EXPECT_TRUE(g_log.unit_said(7));
  EXPECT_FALSE(g_log.called("use 0"));
  EXPECT_EQ(SelectedUnit, w->handle);
  // The marked enemy.
  click(1, 2, false);
  EXPECT_TRUE(g_log.called("use 0"));
  EXPECT_EQ(w->target, e->handle);
  EXPECT_EQ(w->area.battle.pendingAction, 7);
  EXPECT_EQ(SelectedUnit, -1);
}

// The enemy leaves its marked cell before the click (the other machine
// moved it): the spell order ends with the page it came from, nothing cast
// and the slot kept.
TEST_F(Commands, ASpellAtAMarkedCellTheEnemyLeftEndsTheOrder) {
  AvatarRecord* w = stand(10, 1, HOME_REALM, 0, 2);
  AvatarRecord* e = stand(30, 1, ENEMY_REALM, 1, 2);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(e, nullptr);
  leader(w)[95] = 3;
  w->area.battle.magicReadyTime = BattleClock - 1;
  items_.slot_item = 7;
  click(0, 2, true);
  ASSERT_EQ(BattlePanelMode, 5);
  ASSERT_TRUE(marked(1, 2, MARK_TARGET));
  MagicOption = 0;
  SetBattleCell(1, 2, 0, -1);
  g_log = Log{};
  click(1, 2, false);
  EXPECT_FALSE(g_log.called("use 0"));
  EXPECT_EQ(w->area.battle.pendingAction, 0);
  EXPECT_EQ(SelectedUnit, -1);
  EXPECT_EQ(PathSearchUnit, -1);
  EXPECT_EQ(BattlePanelMode, 2);
}

TEST_F(Commands, AUnitInRowZeroIsWithdrawnToTheReserves) {
  AvatarRecord* u = stand(10, 1, HOME_REALM, 0, 2);
  ASSERT_NE(u, nullptr);
  click(0, 2, true);
  ASSERT_EQ(BattlePanelMode, 4);
  EXPECT_NE(GetItemFlags(MENU_BATTLE_PANEL, 109) & MF_PRESSED, 0);
  WithdrawSelectedUnit((MENU_BATTLE_PANEL << 16) | 109, 0);
  EXPECT_EQ(GetBattleCell(0, 2, 1), -1);
  EXPECT_NE(FindInReserves(SIDE_HOME, u->handle), -1);
  EXPECT_EQ(SelectedUnit, -1);
  EXPECT_EQ(BattlePanelMode, 0);
  EXPECT_EQ(fBattlePaused, 0);
  EXPECT_EQ(GetItemFlags(MENU_BATTLE_PANEL, 109) & MF_PRESSED, 0);
  EXPECT_NE(GetItemFlags(MENU_BATTLE_PANEL, 100) & MF_PRESSED, 0);  // the reserves page's button
  EXPECT_FALSE(AnyGridMark(MARK_MOVE));
}

TEST_F(Commands, ReadinessCuesShareOneFlag) {
  AvatarRecord* archer = stand(10, 3, HOME_REALM, 0, 2);
  AvatarRecord* e = stand(30, 1, ENEMY_REALM, 1, 2);
  ASSERT_NE(archer, nullptr);
  ASSERT_NE(e, nullptr);
  leader(archer)[95] = 4;  // a priest leads the archers
  archer->area.battle.missileReadyTime = archer->area.battle.magicReadyTime = BattleClock - 1;
  MissileReadyCue();
  SpellReadyCue();
  MissileReadyCue();
  EXPECT_EQ(std::count(g_log.thing_sounds.begin(), g_log.thing_sounds.end(), 16), 1);
  EXPECT_EQ(std::count(g_log.thing_sounds.begin(), g_log.thing_sounds.end(), 10), 0);
  ApplyPendingAction(archer);
  g_log = Log{};
  SpellReadyCue();
  EXPECT_EQ(g_log.thing_sounds, std::vector<int>{10});
}

TEST_F(Commands, TheBattlefieldPromptAnswersZeroForALetterWithoutFields) {
  EXPECT_EQ(RunBattleChoicePrompt('x'), '0');
  // Without menu 17 in the table it opens nothing and waits for nothing.
  EXPECT_EQ(RunBattleChoicePrompt('w'), '0');
}

}  // namespace
}  // namespace battletest

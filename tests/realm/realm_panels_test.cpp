// The panels aimed at realms, units and characters on the initial game: the
// realm spells' casters, costs and effects, the scrying die, investigation
// and the timed assassination on the virtual clock, the war list, recruit
// limits, offers and the shared lock, the acting regent and the pass
// confirmation's two buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "frontend/menu_table.h"
#include "gamestate/charstore.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "platform/random.h"
#include "platform/services/services.h"
#include "platform/timers.h"
#include "realm/actions.h"
#include "realm/finders.h"
#include "realm/realm_panels.h"
#include "testkit/testkit.h"
#include "action_fixture.h"
#include "ui/menu.h"
#include "ui/regions.h"

namespace {

class RealmPanels : public ActionMenuInstall {
 protected:
  void SetUp() override {
    ActionMenuInstall::SetUp();
    if (!CharacterStoreLoaded()) InitCharacterStore();
    ruler = static_cast<int>(realm[1].regent());
    InstallRealmPanels();
    realm[1].treasury = 5000;
    realm[1].regency = 500;
  }
  static void ticks(int n) { host::headless()->advance_ms(55 * n); }
  // The first province of the realm.
  static int province_of(int r) {
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (static_cast<int>(province[p].owner()) == r) return p;
    return 0;
  }
  static int count_regions(RegionHandler h, intptr_t data1) {
    int n = 0;
    for (const Region& r : Regions)
      n += r.state != REGION_FREE && r.handler == h && r.data1 == data1;
    return n;
  }
  static const Region* region_of(RegionHandler h) {
    for (const Region& r : Regions)
      if (r.state != REGION_FREE && r.handler == h) return &r;
    return nullptr;
  }
  // Makes the ruler a caster of the class at the level.
  void make_caster(int cls, int level) {
    regents[ruler].set_class1(static_cast<uint32_t>(cls));
    regents[ruler].set_level1(static_cast<uint32_t>(level));
    regents[ruler].set_class2(0);
  }
  // A fresh menu's state for the code.
  void open(int code) {
    ActionCode = static_cast<int16_t>(code);
    ResetActionTurnState();
    CostsConfirmed = 1;
  }
  int ruler = 0;
};

// ---- realm spells ----

TEST_F(RealmPanels, TheCasterUsesTheFirstCastingClassAndItsLevel) {
  struct Case {
    int c1, l1, c2, l2, cls, level;
  } cases[] = {
      {5, 6, 4, 2, 5, 6},  // a wizard casts through sources
      {1, 9, 4, 3, 4, 3},  // the second class, at its own level
      {7, 2, 0, 0, 7, 2},
      {1, 9, 3, 5, 0, 0},  // no casting class: nobody casts
  };
  for (const Case& c : cases) {
    regents[ruler].set_class1(c.c1);
    regents[ruler].set_level1(c.l1);
    regents[ruler].set_class2(c.c2);
    regents[ruler].set_level2(c.l2);
    const RealmSpellCaster k = FindRealmSpellCaster();
    EXPECT_EQ(k.cls, c.cls) << c.c1 << "/" << c.c2;
    EXPECT_EQ(k.level, c.level);
    EXPECT_EQ(k.regent != 0, c.cls != 0);
  }
  // Another regent chosen to act casts in the ruler's stead.
  make_caster(1, 4);
  const int other = ruler + 1;
  regents[other].set_class1(7);
  regents[other].set_level1(8);
  ActingRegent = other;
  ActingCharacterState = 1;
  EXPECT_EQ(FindRealmSpellCaster().regent, other);
  EXPECT_EQ(FindRealmSpellCaster().level, 8);
}

TEST_F(RealmPanels, PowerGreysSpellsAndShieldsAddTheirValue) {
  make_caster(5, 9);
  const int p = province_of(1);
  ASSERT_NE(p, 0);
  // One home source of level 2, nothing linked.
  std::vector<int> chain;
  ForEachProvinceHolding(p, [&](int h) { chain.push_back(h); });
  for (int h : chain) RemoveHolding(p, h, 0);
  ASSERT_EQ(CreateHolding(3, 0, 0, p, 1, 0), 1);
  const int h = CasterHolding(FindRealmSpellCaster(), p);
  ASSERT_NE(h, 0);
  places[h].set_level(2);
  const RealmSpellCaster c = FindRealmSpellCaster();
  EXPECT_EQ(CasterPower(c, p), 2);
  EXPECT_TRUE(SpellGreyed(c, 193, p)) << "minimum 5";
  EXPECT_FALSE(SpellGreyed(c, 199, p)) << "minimum 1";
  EXPECT_TRUE(SpellGreyed(c, 202, p)) << "minimum 5";
  StoredCharacter(ruler)->record[45] = 1;
  EXPECT_FALSE(SpellGreyed(c, 202, p)) << "a traveller moves armies at any power";
  // A temple caster sees nothing through a source.
  make_caster(4, 9);
  EXPECT_EQ(CasterPower(FindRealmSpellCaster(), p), 0);
  // Shielded: field 18 + 1 more regency.
  province[p].set_spell2(2);
  province[p].set_ward_realm(4);
  EXPECT_EQ(ShieldCost(p), 5);
  province[p].set_spell2(0);
  EXPECT_EQ(ShieldCost(p), 0);
}

TEST_F(RealmPanels, SpellCostsByRowAndChoices) {
  make_caster(5, 9);
  const int p = province_of(1);
  ASSERT_NE(p, 0);
  int nb[7] = {};
  const int links = SpellNeighbours(p, nb);
  ASSERT_GE(links, 2);
  for (int i = 0; i < links; ++i) {
    province[nb[i]].set_spell2(0);
    province[nb[i]].set_level(3);
  }
  province[p].set_spell2(0);
  province[p].set_level(4);
  struct Case {
    const char* what;
    int row;
    std::function<void()> choose;
    int gold, regency;
  };
  const Case cases[] = {
      {"192 nothing", 192, [] {}, 0, 0},
      {"192 seven bars", 192, [] { ExtraGold = 7; }, 1, 28},
      {"193 alone", 193, [] {}, 2, 4},
      {"193 with a neighbour", 193, [] { TargetFlags[0] = 1; }, 2, 7},
      {"193 with a shielded neighbour", 193,
       [&] {
         TargetFlags[1] = 1;
         province[nb[1]].set_spell2(1);
         province[nb[1]].set_ward_realm(2);
       },
       2, 4 + 3 + 3},
      {"194 nothing chosen", 194, [] {}, 0, 0},
      {"194 raise here and lower next door", 194,
       [] {
         ProvincePicks[7][0] = 2;
         TargetFlags[0] = 1;
         ProvincePicks[0][0] = 3;
       },
       1, 10},
      // A choice left on a neighbour no longer chosen is neither shown nor
      // carried out, and costs nothing.
      {"194 a choice left on an unchosen neighbour", 194, [] { ProvincePicks[1][0] = 3; }, 0, 0},
      {"195 with 70", 195, [] { ExtraAmount = 70; }, 1, 70},
      {"196", 196, [] {}, 1, 4},
      {"197 two units", 197, [] { TargetFlags[0] = TargetFlags[3] = 1; }, 5, 20},
      {"198 two levels", 198, [] { PickCounter = -2; }, 4, 20},
      {"199", 199, [] {}, 5, 10},
      {"200 build", 200, [] { TargetFlags[1] = 1; }, 1, 5},
      {"201 three summonings", 201, [] { TargetFlags[0] = TargetFlags[1] = TargetFlags[2] = 1; }, 6, 15},
      {"202 no destination", 202, [] { ExtraAmount = 12; }, 0, 0},
      {"202 to a destination", 202,
       [] {
         ExtraAmount = 12;
         ActionUnit = 5;
       },
       1, 12},
      {"203 and a neighbour", 203, [] { TargetFlags[0] = 1; }, 4, 10},
      {"204 power above the level", 204, [] {}, 1, 0},
      {"206 and a neighbour", 206, [] { TargetFlags[0] = 1; }, 2, 3},
      {"208 and a neighbour", 208, [] { TargetFlags[0] = 1; }, 2, 12 + 9},
      {"205 two units", 205, [] { UnitList[0] = 3, UnitList[4] = 9; }, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(16);
    ActionProvince = static_cast<uint8_t>(p);
    ActionSelection = c.row;
    for (int i = 0; i < links; ++i) province[nb[i]].set_spell2(0);
    c.choose();
    // The caster's power here is 0 (no source), so 204 and 206 cost the
    // province's level besides their neighbours.
    const int power_cost = (c.row == 204 || c.row == 206) ? 4 : 0;
    const SpellCost k = RealmSpellCost(FindRealmSpellCaster());
    EXPECT_EQ(k.gold, c.gold);
    EXPECT_EQ(k.regency, c.regency + power_cost);
  }
  // The province's own shield comes on top of every spell.
  open(16);
  ActionProvince = static_cast<uint8_t>(p);
  ActionSelection = 196;
  province[p].set_spell2(1);
  province[p].set_ward_realm(4);
  EXPECT_EQ(RealmSpellCost(FindRealmSpellCaster()).regency, 4 + 5);
  province[p].set_spell2(0);
  // Blessing, blight and honesty cost no gold when they cost no regency:
  // a province of level 0 alone.
  province[p].set_level(0);
  for (const int row : {204, 206, 208}) {
    SCOPED_TRACE(row);
    open(16);
    ActionProvince = static_cast<uint8_t>(p);
    ActionSelection = row;
    const SpellCost k = RealmSpellCost(FindRealmSpellCaster());
    EXPECT_EQ(k.gold, 0);
    EXPECT_EQ(k.regency, 0);
  }
}

TEST_F(RealmPanels, SpellEffectsTakeHoldWhenDone) {
  const int p = province_of(2);
  ASSERT_NE(p, 0);
  struct Case {
    const char* what;
    int row;
    std::function<void()> choose;
    std::function<void()> check;
  };
  const Case cases[] = {
      // The value of field 18 has six bits: 70 put in keeps its low six.
      {"195 with 70", 195,
       [] {
         ExtraAmount = 70;
         PickCounter = 3;
       },
       [&] {
         EXPECT_EQ(province[p].spell2(), 3u);
         EXPECT_EQ(province[p].ward_realm(), 6u);
         EXPECT_EQ(province[p].ward(), 0u);
       }},
      {"207 with 40", 207,
       [] {
         ExtraAmount = 40;
         PickCounter = 2;
       },
       [&] { EXPECT_EQ(province[p].ward_realm(), 40u); }},
      {"203 wards for the home realm", 203, [] {},
       [&] {
         EXPECT_EQ(province[p].ward(), 2u);
         EXPECT_EQ(province[p].ward_realm(), 1u);
         EXPECT_EQ(province[p].spell2(), 0u);
       }},
      {"208 makes dealings honest", 208, [] {}, [&] { EXPECT_EQ(province[p].honest(), 2u); }},
      {"196 calls a beast", 196, [] {},
       [&] {
         int beasts = 0;
         for (int u = 1; u < MAX_UNITS; ++u)
           beasts += LiveUnit(u) && units[u].Icon() == 26 && units[u].Realm() == 1 && StackHead(u) > 0 &&
                     static_cast<int>(units[StackHead(u)].province()) == p;
         EXPECT_EQ(beasts, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(16);
    ActionProvince = static_cast<uint8_t>(p);
    ActionTarget = 2;
    ActionSelection = c.row;
    province[p].set_spell2(0);
    province[p].set_ward_realm(0);
    c.choose();
    ApplyRealmSpell();
    c.check();
  }
  // Alchemy pays its bars back into the treasury.
  open(16);
  ActionSelection = 192;
  ActionGoldCost = 1;
  ActionGoldCredit = 7;
  ActionRegencyCost = 28;
  realm[1].treasury = 100;
  realm[1].regency = 30;
  ASSERT_EQ(ProcessGoldAndRegency(2), 1);
  EXPECT_EQ(realm[1].treasury, 100 + 70 - 10);
  EXPECT_EQ(realm[1].regency, 2);
}

TEST_F(RealmPanels, ScryingRevealsHiddenUnitsOnlyWithinTheDrawnDistance) {
  const int p = province_of(1);
  // The province farthest from p.
  int far = 0, far_d = -1;
  for (int q = 1; q <= LAST_PROVINCE; ++q)
    if (ProvinceDistanceSq(p, q) > far_d) far_d = ProvinceDistanceSq(p, q), far = q;
  ASSERT_GT(std::sqrt(static_cast<double>(far_d)), 600.0) << "the map is wider than the farthest draw";
  for (int u = 1; u < MAX_UNITS; ++u) units[u].set_hidden(0);
  const int away = CreateUnit(far, 3, 0, 2, 0);
  ASSERT_GT(away, 0);
  units[away].set_hidden(1);
  EXPECT_EQ(RevealHiddenUnits(p), 0);
  EXPECT_EQ(units[away].hidden(), 1u);
  // One close by is found unless the draw is 0.
  const int near = CreateUnit(p, 3, 0, 2, 0);
  ASSERT_GT(near, 0);
  units[near].set_hidden(1);
  game_srand(7);
  const uint32_t s = game_rand_state();
  const int first_draw = (game_rand() * 75) >> 12;
  game_srand(s);
  const int n = RevealHiddenUnits(p);
  EXPECT_EQ(n, first_draw > 0 ? 1 : 0);
  if (n) {
    EXPECT_EQ(UnitList[0], near);
    EXPECT_EQ(units[near].hidden(), 0u);
  }
  EXPECT_EQ(units[away].hidden(), 1u);
}

// The unit lists of destroy units (197, at most 12) and move units (202, at
// most 19) show eight a page; the page buttons bring the rest.
TEST_F(RealmPanels, TheSpellsUnitListsTurnPagesOfEight) {
  make_caster(5, 9);
  const int p = province_of(1);
  ASSERT_EQ(CreateHolding(3, 0, 0, p, 1, 0), 1);
  places[CasterHolding(FindRealmSpellCaster(), p)].set_level(9);
  int other = 2;
  while (other < MATRIX_COLUMNS && !realm[other].in_play()) ++other;
  ASSERT_LT(other, MATRIX_COLUMNS);
  for (int i = 0; i < 19; ++i) ASSERT_GT(CreateUnit(p, 1, 0, other, 0), 0);
  StoredCharacter(ruler)->inventory.push_back({197, 1});
  StoredCharacter(ruler)->inventory.push_back({202, 1});
  // The list positions a page offers: flags for 197, slots for 202.
  auto shown = [](int row) {
    std::vector<int> got;
    for (const Region& r : Regions) {
      if (r.state == REGION_FREE) continue;
      if (row == 197 && r.handler == PickTargetFlag) got.push_back(static_cast<int>(r.data1));
      if (row == 202 && r.handler == PickListUnit) got.push_back(static_cast<int>(r.data2) - 1);
    }
    std::sort(got.begin(), got.end());
    return got;
  };
  auto range = [](int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  };
  struct Case {
    int row, first;
    std::vector<int> want;
  };
  const Case cases[] = {{197, 1, range(0, 7)},  {197, 9, range(8, 11)},  {202, 1, range(0, 7)},
                        {202, 9, range(8, 15)}, {202, 17, range(16, 18)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spell " << c.row << " from row " << c.first);
    OpenActionMenu(ACTION_REALM_SPELL);
    ActionMenuPanel(0, ACTION_REALM_SPELL);
    PickTarget(1, 0);
    ActionMenuPanel(0, ACTION_REALM_SPELL);
    PickProvince(p, 0);
    ActionMenuPanel(0, ACTION_REALM_SPELL);
    ASSERT_EQ(count_regions(PickSelection, c.row), 1) << "the spell is offered";
    PickSelection(c.row, 0);
    FirstRow[1] = c.first;
    del_all_regions();
    ActionMenuPanel(0, ACTION_REALM_SPELL);
    EXPECT_EQ(shown(c.row), c.want);
    CloseActionMenu();
  }
}

TEST_F(RealmPanels, TheScryingDieFallsOnActAndDoneFollowsIt) {
  make_caster(5, 9);
  const int p = province_of(1);
  ASSERT_EQ(CreateHolding(3, 0, 0, p, 1, 0), 1);
  places[CasterHolding(FindRealmSpellCaster(), p)].set_level(1);
  StoredCharacter(ruler)->inventory.push_back({199, 1});
  OpenActionMenu(ACTION_REALM_SPELL);
  ActionMenuPanel(0, ACTION_REALM_SPELL);
  PickTarget(1, 0);
  ActionMenuPanel(0, ACTION_REALM_SPELL);
  PickProvince(p, 0);
  ActionMenuPanel(0, ACTION_REALM_SPELL);
  EXPECT_EQ(count_regions(PickSelection, 199), 1) << "the spell is offered";
  PickSelection(199, 0);
  ActionMenuPanel(0, ACTION_REALM_SPELL);
  EXPECT_EQ(SelectionCount, 1) << "Act throws the die";
  EXPECT_EQ(DoneEnabled, 0);
  EXPECT_EQ(ActionGoldCost, 5);
  EXPECT_EQ(ActionRegencyCost, 10);
  ActOnAction(0, 0);
  ActionMenuPanel(0, ACTION_REALM_SPELL);
  EXPECT_EQ(fRollResult[0], 1) << "target 1 always succeeds";
  int item_x = 0, item_y = 0;
  ASSERT_EQ(GetItemPos(MENU_ACTION, 1, &item_x, &item_y), 0);
  // The die is drawn 75 pixels left of the roll's point: at the panel's own
  // left it would fall off the screen.
  EXPECT_EQ(RollTextX, item_x + 75) << "the die and its result stand inside the panel";
  EXPECT_EQ(SelectionCount, 0);
  EXPECT_EQ(count_regions(PickSelection, 199), 0) << "nothing can change while the result shows";
  ticks(30);
  ActionMenuPanel(0, ACTION_REALM_SPELL);
  ActionMenuPanel(0, ACTION_REALM_SPELL);
  ASSERT_EQ(DoneEnabled, 1);
  const int turn = ActionTurn;
  ApplyAction(0, 0);
  EXPECT_EQ(realm[1].treasury, 5000 - 50);
  EXPECT_EQ(realm[1].regency, 500 - 10);
  EXPECT_EQ(ActionTurn, turn + 1);
  CloseActionMenu();
}

// ---- investigation and assassination ----

TEST_F(RealmPanels, AssassinDefenceAndKillTarget) {
  const int p = province_of(2);
  const int soldier = CreateUnit(p, 8, 0, 2, 0);
  ASSERT_GT(soldier, 0);
  EXPECT_EQ(AssassinationDefence(soldier), 7);
  // A leader: the higher class level of the regent who leads it.
  const int g = 4;
  const int leader = CreateUnit(p, 40, 1000 + g, 2, 0);
  ASSERT_GT(leader, 0);
  regents[g].led_unit = static_cast<int16_t>(leader);
  regents[g].set_level1(3);
  regents[g].set_level2(7);
  EXPECT_EQ(AssassinationDefence(leader), 7);
  regents[g].led_unit = 0;
  EXPECT_EQ(AssassinationDefence(leader), 1) << "no regent leads it";
  // A first die 4 above the target: margin 5; defence 7 leaves 12.
  EXPECT_EQ(AssassinKillTarget(14, 10, 7), 12);
  EXPECT_EQ(AssassinKillTarget(20, 1, 1), 1);
  EXPECT_EQ(AssassinKillTarget(1, 1, 21), 21);
}

TEST_F(RealmPanels, TheAssassinsSecondDieFallsOnTheClock) {
  const int p = province_of(2);
  for (int u = 1; u < MAX_UNITS; ++u)
    if (LiveUnit(u) && StackHead(u) > 0 && static_cast<int>(units[StackHead(u)].province()) == p) DeleteUnit(u, 0, 0);
  const int victim = CreateUnit(p, 8, 0, 2, 0);
  ASSERT_GT(victim, 0);
  // In plain sight (an assassin without the gift sees no hidden stack).
  units[StackHead(victim)].set_hidden(0);
  units[StackHead(victim)].set_DestProvince(0);
  OpenActionMenu(ACTION_INVESTIGATE);
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  EXPECT_EQ(count_regions(PickTarget, 23), 0) << "the wild realm is never investigated";
  PickTarget(2, 0);
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  PickProvince(p, 0);
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  PickSelection(1, 0);
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  EXPECT_EQ(count_regions(PickUnit, victim), 1);
  PickUnit(victim, 0);
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  EXPECT_EQ(AssassinDefence, 7);
  EXPECT_EQ(SelectionCount, 1);
  fTutorialGame = 1;  // the first die succeeds
  ActOnAction(0, 0);
  rec.played.clear();
  const uint32_t start = get_ticks();
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  ASSERT_EQ(fRollResult[0], 1);
  ASSERT_EQ(rec.played, (std::vector<int>{8070, 32357})) << "the dice roll, then the stage begins";
  fTutorialGame = 0;
  // Tick by tick: the stage's sounds at their marks, the die after 150.
  std::vector<std::pair<int, int>> heard;
  int die_at = -1;
  for (int t = 1; t <= 200; ++t) {
    ticks(1);
    rec.played.clear();
    ActionMenuPanel(0, ACTION_INVESTIGATE);
    for (int s : rec.played)
      if (s != 8070) heard.push_back({static_cast<int>(get_ticks() - start), s});
    if (AssassinDie && die_at < 0) die_at = static_cast<int>(get_ticks() - start);
    if (!AssassinDie) {
      EXPECT_EQ(DoneEnabled, 0) << "tick " << t;
    }
  }
  const std::vector<std::pair<int, int>> stage = {{26, 10001}, {39, 10011}, {46, 10005}, {59, 10012}, {66, 10008},
                                                  {71, 10114}, {76, 10135}, {91, 9080},  {121, 32357}};
  ASSERT_GE(heard.size(), stage.size() + 1);
  for (size_t i = 0; i < stage.size(); ++i) EXPECT_EQ(heard[i], stage[i]) << i;
  EXPECT_EQ(die_at, 151);
  EXPECT_EQ(heard[stage.size()].first, 151);
  const int kill = AssassinKillTarget(AssassinFirstDie, std::clamp(20 - static_cast<int>(province[p].level()), 1, 21), 7);
  const bool killed = AssassinDie >= kill;
  EXPECT_EQ(heard[stage.size()].second, killed ? 32355 : 32356);
  EXPECT_EQ(LiveUnit(victim), !killed);
  EXPECT_EQ(DoneEnabled, 1);
  CloseActionMenu();
}

TEST_F(RealmPanels, AnInvestigationShowsTheArmiesAndUnhidesThemHere) {
  const int p = province_of(2);
  const int hidden = CreateUnit(p, 3, 0, 2, 0);
  ASSERT_GT(hidden, 0);
  units[hidden].set_hidden(1);
  const int moving = CreateUnit(p, 4, 0, 2, 0);
  ASSERT_GT(moving, 0);
  if (StackHead(moving) == moving) units[moving].set_DestProvince(static_cast<uint32_t>(province_of(3)));
  int list[64];
  const int n = InvestigatedUnits(p, false, true, list, 64);
  EXPECT_TRUE(std::find(list, list + n, hidden) != list + n);
  // The assassin does not see a hidden stack without the gift.
  if (StackHead(hidden) == hidden) {
    const int m = InvestigatedUnits(p, true, false, list, 64);
    EXPECT_TRUE(std::find(list, list + m, hidden) == list + m);
  }
  OpenActionMenu(ACTION_INVESTIGATE);
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  PickTarget(2, 0);
  PickProvince(p, 0);
  PickSelection(0, 0);
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  EXPECT_EQ(ActionGoldCost, 1);
  fTutorialGame = 1;
  ActOnAction(0, 0);
  ActionMenuPanel(0, ACTION_INVESTIGATE);
  EXPECT_EQ(fRollResult[0], 1);
  int item_x = 0, item_y = 0;
  ASSERT_EQ(GetItemPos(MENU_ACTION, 1, &item_x, &item_y), 0);
  EXPECT_EQ(RollTextX, item_x + 75) << "the outcome stands on the bid's column";
  EXPECT_EQ(units[hidden].hidden(), 0u);
  CloseActionMenu();
}

// ---- war ----

TEST_F(RealmPanels, TheWarListLeavesOutAlliesAndTheTwoUntouchables) {
  for (int r = 1; r < MATRIX_COLUMNS; ++r) RealmStatus[1][r] = 2;
  RealmStatus[1][5] = 5;
  RealmStatus[1][6] = 4;
  realm[7].set_in_play(0);
  std::vector<int> offered;
  for (int r = 0; r < MATRIX_COLUMNS + 2; ++r)
    if (WarTargetOffered(r)) offered.push_back(r);
  for (int never : {0, 1, 3, 5, 7, 23, MATRIX_COLUMNS}) EXPECT_EQ(std::count(offered.begin(), offered.end(), never), 0);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 6), 1);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 2), 1);
  // The panel: choosing lights Done; Act stays dark.
  OpenActionMenu(ACTION_DECLARE_WAR);
  ActionMenuPanel(0, ACTION_DECLARE_WAR);
  EXPECT_EQ(count_regions(PickTarget, 3), 0);
  EXPECT_EQ(count_regions(PickTarget, 2), 1);
  EXPECT_EQ(DoneEnabled, 0);
  PickTarget(2, 0);
  ActionMenuPanel(0, ACTION_DECLARE_WAR);
  EXPECT_EQ(DoneEnabled, 1);
  EXPECT_EQ(SelectionCount, 0);
  ApplyAction(0, 0);
  EXPECT_EQ(RelationLevel(1, 2), 1);
}

// ---- recruits ----

TEST_F(RealmPanels, RecruitLimitFromTheRulersCharacter) {
  struct Case {
    int b10, b20, cap, attr, limit;
  } cases[] = {
      {0, 9, 0, 2, 2},     // no leadership at all
      {3, 2, 0, 1, 6},     // 3 + 2 + 1
      {20, 10, 0, 0, 25},  // at most 25
      {-3, 0, 0, 0, 1},    // at least 1
      {3, 2, 4, 0, 4},     // a cap of 10 or less lowers
      {3, 0, 4, 0, 3},     // ... only what lies above it
      {3, 2, 12, 0, 12},   // a cap above 10 raises
      {9, 9, 12, 0, 18},   // ... only what lies below it
  };
  SavedCharacter* c = StoredCharacter(ruler);
  ASSERT_NE(c, nullptr);
  for (const Case& k : cases) {
    c->record[10] = static_cast<uint8_t>(k.b10);
    c->record[20] = static_cast<uint8_t>(k.b20);
    c->record[67] = static_cast<uint8_t>(k.cap);
    regents[ruler].set_attribute2(k.attr);
    EXPECT_EQ(RecruitLimit(), k.limit) << k.b10 << " " << k.b20 << " " << k.cap;
  }
  // Affinities: stored values above 50 stand for value - 100, halved.
  EXPECT_EQ(RecruitAffinity(1, 1), 7);
  EXPECT_EQ(RecruitAffinity(1, 3), -7);
  EXPECT_EQ(RecruitAffinity(2, 7), -5);
  EXPECT_EQ(RecruitAffinity(0, 4), 0);
  EXPECT_EQ(RecruitAffinity(12, 4), 0);
}

TEST_F(RealmPanels, OffersHoldEightAndDropWhoWasRecruitedElsewhere) {
  std::memset(RecruitCandidates, 0, sizeof RecruitCandidates);
  for (int g = 69; g <= LAST_REGENT; ++g) {
    regents[g].set_stored_realm(1);
    regents[g].led_unit = 0;
    regents[g].character_id = static_cast<int16_t>(1000 + g);
    if (regents[g].icon < SYM_FIRST_PORTRAIT) regents[g].icon = 40;
  }
  regents[70].character_id = 1999;  // not a character that can be recruited
  ASSERT_TRUE(BuildRecruitCandidates());
  EXPECT_EQ(std::vector<int>(RecruitCandidates, RecruitCandidates + 8),
            (std::vector<int>{69, 71, 72, 73, 74, 75, 76, 77}));
  EXPECT_FALSE(BuildRecruitCandidates()) << "a filled offer is not rebuilt";
  // Recruited on another machine: gone at the next refresh, and the slot
  // may be filled again by the first free regent.
  const int u = CreateUnit(province_of(1), 40, 1072, 1, 0);
  ASSERT_GT(u, 0);
  regents[72].led_unit = static_cast<int16_t>(u);
  RefreshRecruitCandidates();
  for (uint8_t g : RecruitCandidates) EXPECT_NE(g, 72);
  int filled = 0;
  for (uint8_t g : RecruitCandidates) filled += g != 0;
  EXPECT_LE(filled, 8);
}

TEST_F(RealmPanels, EmptyOfferSlotsTakeFreePortraitsOfARealmOrOfNone) {
  for (int g = 69; g <= LAST_REGENT; ++g) {
    regents[g].set_stored_realm(40);  // a power: never offered
    regents[g].led_unit = 0;
    if (regents[g].icon < SYM_FIRST_PORTRAIT) regents[g].icon = 40;
  }
  regents[70].set_stored_realm(0);
  regents[70].icon = 10;            // no portrait
  regents[71].set_stored_realm(0);  // of no realm
  // Each empty slot is refilled one time in two, by a regent who passes
  // the test of goodwill: over a few draws the regent of no realm comes,
  // and nobody else.
  bool offered = false;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    game_srand(seed);
    std::memset(RecruitCandidates, 0, sizeof RecruitCandidates);
    RefreshRecruitCandidates();
    for (uint8_t g : RecruitCandidates) {
      EXPECT_TRUE(g == 0 || g == 71) << static_cast<int>(g);
      offered |= g == 71;
    }
  }
  EXPECT_TRUE(offered);
}

TEST_F(RealmPanels, ARecruitWaitsForTheSharedLockAndGivesUpAfter180Ticks) {
  const int g = 80;
  regents[g].led_unit = 0;
  regents[g].set_stored_realm(1);
  const int p = province_of(1);
  auto prepare = [&] {
    open(13);
    ActionTarget = regents[g].character_id;
    ActionSelection = g;
    ActionProvince = static_cast<uint8_t>(p);
    ActionGoldCost = 1;
    DoneEnabled = 1;
  };
  ActionTurn = 1;
  regents[0].led_unit = 33;  // another machine is recruiting
  prepare();
  const uint32_t t0 = get_ticks();
  rec.played.clear();
  ApplyAction(0, 0);
  EXPECT_GE(get_ticks() - t0, 180u);
  EXPECT_LT(get_ticks() - t0, 200u);
  EXPECT_EQ(rec.played, (std::vector<int>{32356}));
  EXPECT_EQ(regents[g].led_unit, 0);
  EXPECT_EQ(ActionTurn, 1) << "the action turn is kept";
  // With the lock free the recruit leads a new unit and the lock is given
  // back.
  regents[0].led_unit = 0;
  prepare();
  ApplyAction(0, 0);
  ASSERT_GT(regents[g].led_unit, 0);
  EXPECT_EQ(units[regents[g].led_unit].figure, regents[g].character_id);
  EXPECT_EQ(regents[0].led_unit, 0);
  EXPECT_EQ(ActionTurn, 2);
}

TEST_F(RealmPanels, TheRecruitPanelOffersOnlyWhileTheLimitAllows) {
  SavedCharacter* c = StoredCharacter(ruler);
  c->record[10] = 0;
  regents[ruler].set_attribute2(0);
  // One character-led unit beyond the limit of 0: nothing offered.
  const int u = CreateUnit(province_of(1), 40, 1090, 1, 0);
  ASSERT_GT(u, 0);
  ASSERT_GE(CharacterLedUnits(), 1);
  std::memset(RecruitCandidates, 0, sizeof RecruitCandidates);
  OpenActionMenu(ACTION_RECRUIT);
  ActionMenuPanel(0, ACTION_RECRUIT);
  EXPECT_EQ(region_of(PickTarget), nullptr);
  for (uint8_t s : RecruitCandidates) EXPECT_EQ(s, 0);
  CloseActionMenu();
  // A limit high enough: the offer is built, then shown as rows.
  c->record[10] = 20;
  OpenActionMenu(ACTION_RECRUIT);
  ActionMenuPanel(0, ACTION_RECRUIT);
  ActionMenuPanel(0, ACTION_RECRUIT);
  const Region* row = region_of(PickTarget);
  EXPECT_EQ(ActionSelection, 99) << "nobody is chosen before a click";
  EXPECT_EQ(ActionGoldCost, 0);
  EXPECT_EQ(DoneEnabled, 0);
  if (CandidatesShown) {
    ASSERT_NE(row, nullptr);
    PickTarget(row->data1, 0);
    ActionMenuPanel(0, ACTION_RECRUIT);
    EXPECT_GE(ActionSelection, 69);
    EXPECT_EQ(ActionGoldCost, static_cast<int>(std::max(regents[ActionSelection].level1(), regents[ActionSelection].level2())));
    EXPECT_EQ(DoneEnabled, 1);
  }
  CloseActionMenu();
}

// The menu's paint of each panel, however often it runs, changes nothing of
// the game: not the records, the random sequence, the sounds, the offer of
// candidates nor the choices and costs the buttons read.
TEST_F(RealmPanels, PaintingAnActionMenuChangesNothing) {
  auto game = [&] {
    std::vector<int64_t> v = {game_rand_state(), ActionGoldCost,
                              ActionRegencyCost, SelectionCount,
                              CancelEnabled,     DoneEnabled,
                              ActionSelection,   ActionProvince,
                              ActionTarget,      MusterRefresh,
                              CandidatesShown,   RollToPerform,
                              OppositionRoll,    static_cast<int64_t>(rec.played.size())};
    v.insert(v.end(), std::begin(RecruitCandidates), std::end(RecruitCandidates));
    const uint8_t* r = reinterpret_cast<const uint8_t*>(realm);
    v.insert(v.end(), r, r + sizeof realm);
    const uint8_t* u = reinterpret_cast<const uint8_t*>(units);
    v.insert(v.end(), u, u + sizeof units);
    return v;
  };
  regents[ruler].set_attribute2(0);
  StoredCharacter(ruler)->record[10] = 20;  // room for recruits
  for (int code : {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18}) {
    SCOPED_TRACE(testing::Message() << "action " << code);
    OpenActionMenu(code);
    ActionMenuPanel(0, code);
    ActionMenuPanel(0, code);
    // The next action turn's offer is drawn again by the frame, not the paint.
    MusterRefresh = 0;
    const std::vector<int64_t> before = game();
    for (int i = 0; i < 3; ++i) PaintActionMenu(code);
    EXPECT_TRUE(game() == before);
    CloseActionMenu();
  }
}

// ---- the acting character and the pass ----

TEST_F(RealmPanels, OnlyLeadingRegentsOfTheRealmMayAct) {
  const int g = 2;  // the home realm's second regent
  ASSERT_EQ(RegentRealm(g), 1);
  regents[g].led_unit = 0;
  EXPECT_FALSE(ActingCharacterOffered(g));
  const int u = CreateUnit(province_of(1), 40, regents[g].character_id, 1, 0);
  ASSERT_GT(u, 0);
  regents[g].led_unit = static_cast<int16_t>(u);
  EXPECT_TRUE(ActingCharacterOffered(g));
  EXPECT_FALSE(ActingCharacterOffered(ruler));
  OpenActionMenu(ACTION_CHOOSE_REGENT);
  ActionMenuPanel(0, ACTION_CHOOSE_REGENT);
  EXPECT_EQ(count_regions(PickTarget, g), 1);
  PickTarget(g, 0);
  ActionMenuPanel(0, ACTION_CHOOSE_REGENT);
  ASSERT_EQ(DoneEnabled, 1);
  const int turn = ActionTurn;
  ApplyAction(0, 0);
  EXPECT_EQ(ActingRegent, g);
  EXPECT_EQ(ActingCharacterState, 1);
  EXPECT_EQ(ActionTurn, turn) << "choosing who acts costs no action turn";
}

TEST_F(RealmPanels, ThePassConfirmationHasCancelOnCAndPassOnO) {
  ActionTurn = 1;
  for (bool pass : {false, true}) {
    OpenActionMenu(ACTION_PASS);
    DrawMenus();
    DrawMenus();
    const Region* no = region_of(ClosePassScreen);
    const Region* yes = nullptr;
    int escape = 0;
    for (const Region& r : Regions)
      if (r.state != REGION_FREE && r.handler == PassAction) {
        if (r.key == 0x1B) ++escape;
        else yes = &r;
      }
    EXPECT_EQ(escape, 1) << "Escape passes too";
    ASSERT_NE(no, nullptr);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(no->key, 'C');
    EXPECT_EQ(yes->key, 'O');
    EXPECT_LT(no->x, yes->x);
    EXPECT_EQ(no->width, 88);
    EXPECT_EQ(count_regions(ClosePassScreen, 0) + count_regions(PassAction, 0), 3) << "repaints add none";
    const int before = ActionTurn;
    (pass ? yes : no)->handler(0, 0);
    EXPECT_EQ(IsMenuOpen(MENU_PASS), 0);
    EXPECT_EQ(ActionTurn, before + (pass ? 1 : 0));
  }
}

}  // namespace

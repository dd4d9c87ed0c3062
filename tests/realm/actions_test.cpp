// The home realm's domain actions on the initial game: payment, the d20
// roll with its affinities, sounds and pacing, the pickers, the holding
// chains, the action-turn advance and its forced end, the effects of Act
// and Done, and the walks of the action phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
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
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/random.h"
#include "platform/services/services.h"
#include "platform/timers.h"
#include "realm/actions.h"
#include "realm/option_panels.h"
#include "testkit/testkit.h"
#include "action_fixture.h"
#include "ui/menu.h"
#include "ui/text.h"
#include "testkit/service_bases.h"

namespace {

class Actions : public ActionMenuInstall {
 protected:
  // The die the next roll throws.
  static int NextDie() {
    const uint32_t s = game_rand_state();
    const int die = ((game_rand() * 5) >> 13) + 1;
    game_srand(s);
    return die;
  }
  // A fresh menu as the action bar opens it, ready for the rolls.
  void StartRolls(int code) {
    ActionCode = static_cast<int16_t>(code);
    ResetActionTurnState();
    RollToPerform = OppositionRoll = 0;
  }
};

TEST_F(Actions, PaymentChecksGoldNetOfCreditAndRegencyAndPaysOnlyInModeTwo) {
  struct Case {
    int code, selection, gold, credit, regency_cost, treasury, regency, mode;
    int result, treasury_after, regency_after;
    std::vector<int> sounds;
  };
  const Case cases[] = {
      {2, 99, 5, 2, 0, 30, 10, 1, 1, 30, 10, {}},          // 3 bars net against 30 tenths
      {2, 99, 5, 0, 0, 30, 10, 1, 0, 30, 10, {32352}},     // too little gold
      {2, 99, 5, 0, 0, 30, 10, 3, 0, 30, 10, {}},          // silent check
      {2, 99, 1, 0, 20, 100, 10, 2, 0, 100, 10, {32353}},  // too little regency
      {2, 99, 2, 0, 4, 100, 10, 2, 1, 80, 6, {}},          // paid
      {16, 192, 5, 3, 0, 100, 10, 2, 1, 80, 10, {}},       // the spell's gold comes back first
      {16, 193, 5, 3, 0, 100, 10, 2, 1, 50, 10, {}},       // another spell keeps its credit
      {2, 99, 9, 0, 30, 60000, 30, 2, 1, 59910, 0, {}},    // down to an empty store
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gold " << c.gold << " credit " << c.credit << " mode " << c.mode);
    rec.played.clear();
    ActionCode = static_cast<int16_t>(c.code);
    ActionSelection = c.selection;
    ActionGoldCost = c.gold;
    ActionGoldCredit = c.credit;
    ActionRegencyCost = c.regency_cost;
    realm[1].treasury = static_cast<uint16_t>(c.treasury);
    realm[1].regency = static_cast<uint16_t>(c.regency);
    CostsConfirmed = 0;
    EXPECT_EQ(ProcessGoldAndRegency(c.mode), c.result);
    EXPECT_EQ(CostsConfirmed, 1);
    EXPECT_EQ(realm[1].treasury, c.treasury_after);
    EXPECT_EQ(realm[1].regency, c.regency_after);
    EXPECT_EQ(rec.played, c.sounds);
  }
}

TEST_F(Actions, RollsSucceedAtTheTargetPlayTheirSoundsAndKeepTheirResults) {
  StartRolls(2);
  // Roll 0 at a target the die reaches exactly, roll 1 at a target above it.
  const int die = NextDie();
  EXPECT_EQ(RollAction(die, 100, 100), 1);
  EXPECT_EQ(fRollResult[128], die);
  RollIndex = -1;
  EXPECT_EQ(RollAction(die, 100, 100), 0);  // decided: shown, not thrown again
  RollToPerform = 1;
  EXPECT_EQ(RollAction(21, 100, 112), 2);
  EXPECT_EQ(rec.played, (std::vector<int>{8070, 32367, 32356}));
  EXPECT_EQ(fRollResult[0], 1);
  EXPECT_EQ(fRollResult[1], 2);
  // A row not yet due waits.
  EXPECT_EQ(RollAction(1, 100, 124), 0);
  EXPECT_EQ(fRollResult[2], 0);
  EXPECT_EQ(SelectionCount, 0);
  EXPECT_EQ(CancelEnabled, 0);
}

TEST_F(Actions, RollTargetsAreClampedAndTheTutorialAlwaysSucceeds) {
  struct Case {
    int target, tutorial, result;
  };
  for (const Case c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{-5, 0, 1}, Case{21, 0, 2}, Case{200, 0, 2}, Case{21, 1, 1},
                       Case{300, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << " tutorial " << c.tutorial);
    StartRolls(2);
    RollIndex = -1;
    fTutorialGame = c.tutorial;
    EXPECT_EQ(RollAction(c.target, 50, 50), c.result);
  }
}

// A regent sent to act rolls 3 worse at an action his classes do not suit
// (Build, affinity 4): the acting regent's classes count, not those of
// whatever the pickers left in the action's target.
TEST_F(Actions, TheActingRegentsClassesDecideTheAffinity) {
  struct Case {
    int acting_class, target_class;
    int result;
  };
  const int acting = 70, other = 5;
  ASSERT_TRUE(ValidRegent(acting));
  for (const Case c : {Case{4, 1, 1}, Case{1, 4, 2}, Case{4, 4, 1}}) {
    SCOPED_TRACE(testing::Message() << "acting class " << c.acting_class << " target class " << c.target_class);
    StartRolls(2);
    RollIndex = -1;
    ActingCharacterState = 1;
    ActingRegent = acting;
    ActionTarget = other;
    regents[acting].set_class1(static_cast<uint32_t>(c.acting_class));
    regents[acting].set_class2(0);
    regents[other].set_class1(static_cast<uint32_t>(c.target_class));
    regents[other].set_class2(0);
    const int die = NextDie();
    EXPECT_EQ(RollAction(die, 50, 50), c.result);
  }
  ActingCharacterState = 0;
}

// The adventure icon without the adventures: a notice (text 2030 with the
// realm's name filled in), no menu, the action not spent.
TEST_F(Actions, TheAdventureIconTellsThePlayerAdventuresWait) {
  struct Notices : testkit::DomainScreenBase {
    std::vector<std::string> shown;
    void ShowNotice(const char* text) override { shown.push_back(text); }
  } notices;
  set_domain_screen(&notices);
  ActionTurn = 1;
  OpenActionMenu(ACTION_ADVENTURE);
  ASSERT_EQ(notices.shown.size(), 1u);
  EXPECT_EQ(notices.shown[0].find('%'), std::string::npos) << notices.shown[0];
  EXPECT_FALSE(IsMenuOpen(MENU_ACTION));
  EXPECT_EQ(ActionTurn, 1);
  set_domain_screen(nullptr);
}

TEST_F(Actions, SpecialCasesOfTheRollResult) {
  // A successful strike at a unit (code 8, selection 1) is silent; decided
  // it answers 3.
  StartRolls(8);
  ActionSelection = 1;
  RollIndex = -1;
  EXPECT_EQ(RollAction(1, 50, 50), 1);
  EXPECT_EQ(rec.played, std::vector<int>{8070});
  RollIndex = -1;
  EXPECT_EQ(RollAction(1, 50, 50), 3);
  // The spell 199 skips every decided row.
  StartRolls(16);
  ActionSelection = 199;
  RollIndex = -1;
  RollAction(21, 50, 50);
  RollIndex = -1;
  EXPECT_EQ(RollAction(21, 50, 50), 3);
  // A panel with more rows than results ends with the reason, at row 129
  // and never past the results.
  StartRolls(2);
  RollToPerform = 200;
  RollIndex = -1;
  fRollResult[128] = 0;
  dv::set_fatal_throws(true);
  int rows = 0;
  try {
    for (; rows < 140; ++rows) RollAction(10, 50, 50);
    ADD_FAILURE() << "no fatal error";
  } catch (const dv::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("index of fRollResult exceeded 127 in ACTNMENU"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(rows, 128);
  EXPECT_EQ(fRollResult[128], 0);
}

TEST_F(Actions, AChosenRegentRollsHarderOutsideHisClasses) {
  // Regent 5 with classes 1 and 6 acts, chosen by action 14.
  const int g = 5;
  regents[g].set_class1(1);
  regents[g].set_class2(6);
  ActingCharacterState = 1;
  struct Case {
    int code, selection, raise;
  };
  // Holding panel (affinity 8): the first kind (class 1) fits, the third
  // (class 4) adds 3. Loyalty (affinity 4) adds 3; spying (6) fits;
  // diplomacy (9) never adds.
  for (const Case c : {Case{5, 0, 0}, Case{5, 2, 3}, Case{2, 99, 3}, Case{8, 2, 0}, Case{7, 99, 0}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " selection " << c.selection);
    for (int extra : {0, 1}) {
      StartRolls(c.code);
      ActingRegent = g;
      ActionSelection = c.selection;
      RollIndex = -1;
      const int die = NextDie();
      if (die + extra - c.raise < 1 || die + extra > 20) continue;
      // Succeeds exactly when the raised target is still within the die.
      const int result = RollAction(die - c.raise + extra, 50, 50);
      EXPECT_EQ(result, extra == 0 ? 1 : 2) << "die " << die;
    }
  }
}

TEST_F(Actions, RollsArePacedOnTheClock) {
  StartRolls(2);
  // One paint of a panel with three roll rows, as the menu makes it.
  auto paint = [&]() {
    RollIndex = -1;
    std::vector<int> r;
    for (int i = 0; i < 3; ++i) r.push_back(RollAction(1, 100, 100 + 12 * i));
    for (int i = 0; i < 3; ++i) StepRollPacing();
    return r;
  };
  auto ticks = [](int n) { host::headless()->advance_ms(55 * n); };
  // The first die falls at once, the second 27 ticks later, the third 18
  // after that; Done lights 18 ticks after the last die.
  EXPECT_EQ(paint(), (std::vector<int>{1, 0, 0}));
  ticks(26);
  EXPECT_EQ(paint(), (std::vector<int>{0, 0, 0}));
  ticks(1);
  paint();
  EXPECT_EQ(paint(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(DoneEnabled, 0);
  ticks(17);
  EXPECT_EQ(paint(), (std::vector<int>{0, 0, 0}));
  ticks(1);
  paint();
  EXPECT_EQ(paint(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(DoneEnabled, 0);
  ticks(17);
  paint();
  EXPECT_EQ(DoneEnabled, 0);
  ticks(1);
  paint();
  EXPECT_EQ(DoneEnabled, 1);
  paint();
  EXPECT_EQ(DoneEnabled, 1);
  EXPECT_EQ(rec.played, (std::vector<int>{8070, 32367, 32355, 32355}));
}

TEST_F(Actions, PickersKeepTheChoiceCountByDataWord) {
  ResetActionTurnState();
  ActionCode = ACTION_DECLARE_WAR;
  PickTarget(3, 0);
  EXPECT_EQ(ActionTarget, 3);
  EXPECT_EQ(SelectionCount, 1);
  PickTarget(4, 0);  // another realm replaces it
  EXPECT_EQ(ActionTarget, 4);
  EXPECT_EQ(SelectionCount, 1);
  PickTarget(4, 0);  // the same realm again clears it
  EXPECT_EQ(ActionTarget, 0);
  EXPECT_EQ(SelectionCount, 0);
  // A province drops the marks of the previous one, with their count.
  ActionCode = ACTION_CASTLE;
  ToggleProvinceMark(12, 0);
  ToggleProvinceMark(13, 0);
  EXPECT_EQ(SelectionCount, 2);
  PickProvince(20, 0);
  EXPECT_EQ(SelectionCount, 1);
  EXPECT_EQ(ProvincePicks[12][0], 0);
  EXPECT_EQ(ActionProvince, 20);
  // A list slot only while fewer than PickCounter - 1 are filled.
  PickCounter = 1;
  PickListUnit(7, 0);
  EXPECT_EQ(UnitList[0], 0);
  PickCounter = 2;
  PickListUnit(7, 0);
  PickListUnit(8, 1);
  EXPECT_EQ(UnitList[0], 7);
  EXPECT_EQ(UnitList[1], 0);
  // Spell flags: (caster - 5) / 2 of them for spell 193; out-of-range words
  // change nothing.
  ActionSelection = 193;
  for (int f = 0; f < 5; ++f) PickTargetFlag(f, 9);
  EXPECT_EQ(TargetFlagCount, 2);
  PickTargetFlag(40, 9);
  ToggleProvinceMark(207, 0);
  ToggleProvinceMark(5, 4);
  PickFormValue(1, 9);
  EXPECT_EQ(TargetFlagCount, 2);
  EXPECT_EQ(CostsConfirmed, 0);
}

TEST_F(Actions, DiplomacyChoiceClosesItsListWhenChosenOrCleared) {
  struct Case {
    int row, value;
    bool again;  // the same value a second time clears the choice
    int open_after;
  };
  const Case cases[] = {{4, 12, false, 0}, {4, 12, true, 0}, {5, 12, false, 5}, {5, 12, true, 5}, {3, 40, true, 0}};
  for (const Case& c : cases) {
    ResetActionTurnState();
    ActionCode = ACTION_DIPLOMACY;
    if (c.again) PickFormValue(c.value, c.row);
    OpenForm = c.row == 3 ? 5 : c.row;
    PickFormValue(c.value, c.row);
    EXPECT_EQ(OpenForm, c.open_after) << "row " << c.row << (c.again ? " cleared" : " chosen");
    EXPECT_EQ(FormChoices[c.row], c.again ? 0 : c.value);
  }
}

TEST_F(Actions, HoldingChainsStayLoopFreeAndDisjointUnderRandomCreateAndRemove) {
  std::mt19937 gen(7);
  const int provs[] = {10, 11, 12};
  auto live = [] {
    int n = 0;
    for (int h = 1; h < HOLDING_COUNT; ++h) n += places[h].owner() != 0;
    return n;
  };
  PlacesInUse = live();
  for (int step = 0; step < 600; ++step) {
    const int p = provs[gen() % 3];
    std::vector<int> chain;
    ForEachProvinceHolding(p, [&](int h) { chain.push_back(h); });
    if (chain.empty() || gen() % 3 != 0) {
      CreateHolding(static_cast<int>(gen() % 6), 0, 0, p, 2, 0);
    } else {
      RemoveHolding(p, chain[gen() % chain.size()], 0);
    }
    std::set<int> seen;
    for (int q = 1; q <= LAST_PROVINCE; ++q) {
      const int n = ForEachProvinceHolding(q, [&](int h) { EXPECT_TRUE(seen.insert(h).second) << "holding " << h; });
      ASSERT_LT(n, HOLDING_COUNT) << "province " << q;
    }
    ASSERT_EQ(PlacesInUse, live()) << "step " << step;
  }
}

TEST_F(Actions, RemovingTheFirstOfThreeHoldingsMovesTheProvinceOn) {
  const int p = 30;
  PublishMapField(MAP_PROVINCE, PF_FIRST_HOLDING, p, 0, 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(CreateHolding(0, 0, 0, p, 2, 0), 1);
  std::vector<int> chain;
  ForEachProvinceHolding(p, [&](int h) { chain.push_back(h); });
  ASSERT_EQ(chain.size(), 3u);
  // The three get distinct places around the province.
  EXPECT_NE(places[chain[0]].x * 1000 + places[chain[0]].y, places[chain[1]].x * 1000 + places[chain[1]].y);
  RemoveHolding(p, chain[0], 0);
  EXPECT_EQ(province[p].first_holding, chain[1]);
  EXPECT_EQ(places[chain[1]].next, chain[2] - chain[1]);
  // A province whose ten places are taken still places a new holding.
  for (int i = 0; i < 10; ++i) CreateHolding(1, 0, 0, p, 2, 0);
  int last = 0;
  ForEachProvinceHolding(p, [&](int h) { last = h; });
  EXPECT_EQ(places[last].x, province[p].x + HoldingSlotDX[0]);
  EXPECT_EQ(places[last].y, province[p].y + HoldingSlotDY[0] - 10);
}

TEST_F(Actions, PassNeverGrantsAFurtherActionAndTheTurnStopsAtFour) {
  InitCharacterStore();
  StoredCharacter(ActingRegent)->record[47] = 1;  // one further action of any kind
  ActionTurn = 1;
  ActionCode = ACTION_DECLARE_WAR;
  // The tutorial's texts follow the action turns: a further action keeps
  // the lesson and its page, a completed turn goes on to the next lesson.
  iTutorialStage = 2;
  iTutorialPage = 3;
  AdvanceActionTurn();  // granted
  EXPECT_EQ(ActionTurn, 1);
  EXPECT_EQ(ActionAllowances[0], 1);
  EXPECT_EQ(iTutorialStage, 2);
  EXPECT_EQ(iTutorialPage, 3);
  AdvanceActionTurn();  // used up
  EXPECT_EQ(ActionTurn, 2);
  EXPECT_EQ(iTutorialStage, 3);
  EXPECT_EQ(iTutorialPage, 0);
  for (int16_t& a : ActionAllowances) a = 0;
  ActionCode = ACTION_PASS;
  AdvanceActionTurn();
  EXPECT_EQ(ActionTurn, 3);
  EXPECT_EQ(iTutorialStage, 4);
  ActionTurn = 3;
  ForceEndActionTurn();
  ForceEndActionTurn();
  EXPECT_EQ(ActionTurn, 4);
  EXPECT_EQ(LastActionTurn, 4);
  AdvanceActionTurn();
  EXPECT_EQ(ActionTurn, 4);
}

TEST_F(Actions, ATimedOutTurnAnswersAnOpenPassQuestionAndMovesOnOnce) {
  // The question open when the time runs out: answered, one turn on, and
  // the action's flags cleared.
  ActionTurn = 1;
  OpenActionMenu(ACTION_PASS);
  ASSERT_TRUE(IsMenuOpen(MENU_PASS));
  DoneEnabled = 1;
  ForceEndActionTurn();
  EXPECT_FALSE(IsMenuOpen(MENU_PASS));
  EXPECT_EQ(ActionTurn, 2);
  EXPECT_EQ(LastActionTurn, 2);
  EXPECT_EQ(DoneEnabled, 0);
  // Without a question the forced end moves the turn on by itself.
  ForceEndActionTurn();
  EXPECT_EQ(ActionTurn, 3);
  // A question asked in an ended turn only closes when answered later.
  OpenActionMenu(ACTION_PASS);
  ActionTurn = 4;
  PassAction(0, 0);
  EXPECT_FALSE(IsMenuOpen(MENU_PASS));
  EXPECT_EQ(ActionTurn, 4);
  ActionTurn = 2;
  OpenActionMenu(ACTION_PASS);
  ActionTurn = 3;
  PassAction(0, 0);
  EXPECT_EQ(ActionTurn, 3);
  // Asked and answered in the same turn it passes as before.
  OpenActionMenu(ACTION_PASS);
  PassAction(0, 0);
  EXPECT_EQ(ActionTurn, 4);
}

TEST_F(Actions, AChosenRegentActsOnceWithoutCostingAnActionTurn) {
  const int ruler = ActingRegent;
  ActionTurn = 1;
  // Action 14 chooses regent 9; Done does not advance.
  OpenActionMenu(ACTION_CHOOSE_REGENT);
  ActionMenuPanel(0, ACTION_CHOOSE_REGENT);
  PickTarget(9, 0);
  ActOnAction(0, 0);
  ApplyAction(0, 0);
  EXPECT_EQ(ActingRegent, 9);
  EXPECT_EQ(ActingCharacterState, 1);
  EXPECT_EQ(ActionTurn, 1);
  // The next action is the chosen regent's; afterwards the ruler acts again.
  OpenActionMenu(ACTION_LOYALTY);
  ActionMenuPanel(0, ACTION_LOYALTY);
  PickProvince(5, 0);
  ActOnAction(0, 0);
  ApplyAction(0, 0);
  EXPECT_EQ(ActionTurn, 1);
  EXPECT_EQ(ActingRegent, ruler);
  EXPECT_EQ(ActingCharacterState, 2);
  EXPECT_FALSE(IsMenuOpen(MENU_ACTION));
  // Cancelling after action 14 gives the action back to the ruler.
  ActingRegent = 9;
  ActingCharacterState = 1;
  OpenActionMenu(ACTION_DECLARE_WAR);
  ActionMenuPanel(0, ACTION_DECLARE_WAR);
  CancelAction(0, 0);
  EXPECT_EQ(ActingRegent, ruler);
  EXPECT_EQ(ActingCharacterState, 0);
  EXPECT_EQ(ActionGoldCost, -2);
}

TEST_F(Actions, ADeclarationAtPeaceCostsRegardEverywhereAndStartsTheWar) {
  const int target = 2;
  for (int lvl : {3, 2}) {
    SCOPED_TRACE(lvl);
    for (int r = 0; r < REALM_COUNT; ++r)
      for (int c = 0; c < MATRIX_COLUMNS; ++c) {
        RealmReaction[r][c] = 50;
        RealmStatus[r][c] = 2;
      }
    RealmStatus[1][target] = static_cast<uint8_t>(lvl);
    ActionTurn = 1;
    OpenActionMenu(ACTION_DECLARE_WAR);
    ActionMenuPanel(0, ACTION_DECLARE_WAR);
    PickTarget(target, 0);
    ActOnAction(0, 0);
    ApplyAction(0, 0);
    int lowered = 0, beyond = 0;
    for (int r = 2; r < REALM_COUNT; ++r) {
      if (r == target) continue;
      lowered += RealmReaction[r][1] < 50;
      beyond += RealmReaction[r][1] < 41 || (RealmReaction[r][1] < 50 && RealmReaction[r][1] > 45);
    }
    EXPECT_EQ(lowered, lvl >= 3 ? REALM_COUNT - 3 : 0);
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(RelationLevel(1, target), 1) << "the home realm is at war with the target";
    EXPECT_EQ(ActionTurn, 2);
    EXPECT_EQ(fPlayerNeverDelaredWar, 0);
  }
}

TEST_F(Actions, CastlesMusterAndRoadsTakeEffect) {
  int home_p = 0;
  for (int p = 1; p <= LAST_PROVINCE && !home_p; ++p) {
    int castles = 0;
    ForEachProvinceHolding(p, [&](int h) { castles += static_cast<int>(places[h].kind()) == SYM_CASTLE; });
    if (static_cast<int>(province[p].owner()) == 1 && castles == 0 && province[p].links[0].province != 0) home_p = p;
  }
  ASSERT_NE(home_p, 0);
  realm[1].treasury = 1000;
  // A castle of two levels to build.
  ActionTurn = 1;
  OpenActionMenu(ACTION_CASTLE);
  ActionMenuPanel(0, ACTION_CASTLE);
  ToggleProvinceMark(home_p, 0);
  ProvincePicks[home_p][0] = 2;
  ActOnAction(0, 0);
  ApplyAction(0, 0);
  int castle = 0;
  ForEachProvinceHolding(home_p, [&](int h) {
    if (static_cast<int>(places[h].kind()) == SYM_CASTLE) castle = h;
  });
  ASSERT_NE(castle, 0);
  EXPECT_EQ(static_cast<int>(places[castle].iRoute1()), 2);
  EXPECT_EQ(static_cast<int>(places[castle].owner()), 1);
  EXPECT_EQ(ActionTurn, 2);
  // A muster stops at the first unit that cannot be created and is charged
  // the action's own cost and the units it made: their type's gold (type 26
  // costs 1 however many), not a share of what was asked.
  struct Case {
    int type, asked, free_records, made, made_gold;
  };
  const Case cases[] = {{3, 4, 1, 1, UnitTypeGoldCost[3]}, {3, 4, 3, 3, 3 * UnitTypeGoldCost[3]}, {26, 3, 2, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " asked " << c.asked << " free " << c.free_records);
    for (int u = 1; u < MAX_UNITS; ++u)
      if (units[u].Realm() == 0 || (static_cast<int>(units[u].Realm()) == 5 && units[u].province() == 0))
        units[u].set_Realm(5);
    std::vector<int> freed;
    for (int u = 1; u < MAX_UNITS && static_cast<int>(freed.size()) < c.free_records; ++u)
      if (static_cast<int>(units[u].Realm()) == 5 && units[u].province() == 0) {
        units[u].set_Realm(0);
        freed.push_back(u);
      }
    ASSERT_EQ(static_cast<int>(freed.size()), c.free_records);
    Type26Mustered = 0;
    OpenActionMenu(ACTION_MUSTER);
    ActionMenuPanel(0, ACTION_MUSTER);
    PickProvince(home_p, 0);
    std::memset(ProvincePicks, 0, sizeof ProvincePicks);
    ProvincePicks[c.type][1] = static_cast<uint8_t>(c.asked);
    const int own_cost = 2;
    ActionGoldCost = own_cost;
    ExtraGold = static_cast<uint8_t>(MusterGold());
    const int treasury = realm[1].treasury;
    ActOnAction(0, 0);
    EXPECT_EQ(ProvincePicks[c.type][1], c.asked - c.made);
    for (int u : freed) EXPECT_EQ(static_cast<int>(units[u].Realm()), 1);
    ApplyAction(0, 0);
    EXPECT_EQ(treasury - realm[1].treasury, 10 * (own_cost + c.made_gold));
    EXPECT_EQ(ActionTurn, 2);  // the muster does not advance
    CloseActionMenu();
  }
  // A road between two neighbours.
  const int q = province[home_p].links[0].province;
  ASSERT_NE(q, 0);
  OpenActionMenu(ACTION_ROAD);
  ActionMenuPanel(0, ACTION_ROAD);
  PickProvince(home_p, 0);
  ActionTarget = q;
  ActOnAction(0, 0);
  EXPECT_EQ(province[home_p].links[0].kind, 9);
  ApplyAction(0, 0);
  EXPECT_EQ(ActionTurn, 2);
}

TEST_F(Actions, RealmSpellsNeedTheirCastleAndStayInTheirFields) {
  const int p = 40;
  ActionCode = ACTION_REALM_SPELL;
  ActionProvince = static_cast<uint8_t>(p);
  ActionTarget = static_cast<int>(province[p].owner());
  // Spell 198 in a province without a castle changes no holding.
  std::vector<HoldingRecord> before(places, places + HOLDING_COUNT);
  std::vector<int> chain;
  ForEachProvinceHolding(p, [&](int h) { chain.push_back(h); });
  for (int h : chain)
    if (static_cast<int>(places[h].kind()) >= SYM_CASTLE) RemoveHolding(p, h, 0);
  before.assign(places, places + HOLDING_COUNT);
  ActionSelection = 198;
  PickCounter = -3;
  ApplyRealmSpell();
  EXPECT_EQ(0, std::memcmp(before.data(), places, sizeof(HoldingRecord) * HOLDING_COUNT));
  // Loyalty moves by one and stays within 0..3.
  ActionSelection = 194;
  std::memset(TargetFlags, 0, sizeof TargetFlags);
  province[p].set_loyalty(3);
  ProvincePicks[7][0] = 2;
  ApplyRealmSpell();
  EXPECT_EQ(province[p].loyalty(), 3u);
  province[p].set_loyalty(0);
  ProvincePicks[7][0] = 3;
  ApplyRealmSpell();
  EXPECT_EQ(province[p].loyalty(), 0u);
  // Levels never wrap below 0.
  ActionSelection = 193;
  province[p].set_level(0);
  ApplyRealmSpell();
  EXPECT_EQ(province[p].level(), 0u);
  // A blessing lifts a blight first.
  ActionSelection = 204;
  province[p].set_blighted(2);
  ApplyRealmSpell();
  EXPECT_EQ(province[p].blighted(), 0u);
  ApplyRealmSpell();
  EXPECT_EQ(province[p].blessed(), 2u);
}

// Spell 198 takes castle levels away and the castle's map symbol follows
// the level left: the castle's symbol + min(level, 7) / 2.
TEST_F(Actions, CastleLevelsTakenAwayRepublishTheSymbolOfTheLevelLeft) {
  static std::vector<std::string> stems;
  static struct : testkit::DomainScreenBase {
    int16_t LoadMapSymbol(const char* stem) override {
      stems.push_back(stem);
      return 7;
    }
  } map;
  set_domain_screen(&map);
  struct Case {
    int level, removed;
    const char* stem;
  };
  const Case cases[] = {{6, 1, "CASTLE3"}, {9, 1, "CASTLE4"}, {3, 2, "CASTLE1"}, {7, 4, "CASTLE2"}};
  const int p = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " less " << c.removed);
    std::vector<int> chain;
    ForEachProvinceHolding(p, [&](int h) { chain.push_back(h); });
    for (int h : chain)
      if (static_cast<int>(places[h].kind()) >= SYM_CASTLE) RemoveHolding(p, h, 0);
    CreateHolding(4, c.level, 0, p, static_cast<int>(province[p].owner()), 0);
    int castle = 0;
    ForEachProvinceHolding(p, [&](int h) {
      if (static_cast<int>(places[h].kind()) == SYM_CASTLE) castle = h;
    });
    ASSERT_GT(castle, 0);
    places[castle].set_level(static_cast<uint32_t>(c.level));
    ActionCode = ACTION_REALM_SPELL;
    ActionProvince = static_cast<uint8_t>(p);
    ActionTarget = static_cast<int>(province[p].owner());
    ActionSelection = 198;
    PickCounter = -c.removed;
    stems.clear();
    ApplyRealmSpell();
    EXPECT_EQ(static_cast<int>(places[castle].level()), c.level - c.removed);
    ASSERT_FALSE(stems.empty());
    EXPECT_EQ(stems.back(), c.stem);
  }
  set_domain_screen(nullptr);
}

// The recruiting lock is shared by the machines of a network game: a lock
// held elsewhere is freed by a message, which the wait takes in; a lock that
// stays held past the wait gives the refusal sound and no recruit.
TEST_F(Actions, ARecruitWaitsForTheLockAnotherMachineFrees) {
  struct LockNet : testkit::NetSessionBase {
    int looks = 0, free_at = 0;
    void LookForMessages() override {
      if (++looks == free_at) regents[0].led_unit = 0;
    }
  } net;
  int g = 0;
  for (int i = 1; i <= LAST_REGENT && !g; ++i)
    if (regents[i].led_unit == 0 && regents[i].icon > 0 && regents[i].character_id > 0) g = i;
  ASSERT_NE(g, 0);
  int home_p = 0;
  for (int p = 1; p <= LAST_PROVINCE && !home_p; ++p)
    if (static_cast<int>(province[p].owner()) == 1) home_p = p;
  ASSERT_NE(home_p, 0);
  for (const int free_at : {5, 0}) {
    SCOPED_TRACE(free_at);
    NetSession* before = set_net_session(&net);
    net.looks = 0;
    net.free_at = free_at;
    regents[0].led_unit = 77;  // another machine's recruit holds the lock
    regents[g].led_unit = 0;
    rec.played.clear();
    ActionTurn = 1;
    OpenActionMenu(ACTION_RECRUIT);
    ActionCode = ACTION_RECRUIT;
    ActionSelection = static_cast<int16_t>(g);
    ActionTarget = regents[g].character_id;
    ActionProvince = static_cast<uint8_t>(home_p);
    ActionGoldCost = ActionRegencyCost = 0;
    DoneEnabled = 1;
    const uint32_t start = get_ticks();
    ApplyAction(0, 0);
    set_net_session(before);
    const bool refused = std::count(rec.played.begin(), rec.played.end(), 32356) > 0;
    if (free_at) {
      EXPECT_FALSE(refused);
      ASSERT_GT(regents[g].led_unit, 0);
      EXPECT_EQ(units[regents[g].led_unit].figure, regents[g].character_id);
      EXPECT_EQ(regents[0].led_unit, 0) << "the lock is released";
      EXPECT_EQ(ActionTurn, 2);
    } else {
      EXPECT_TRUE(refused);
      EXPECT_EQ(regents[g].led_unit, 0);
      EXPECT_GE(get_ticks() - start, 180u);
      EXPECT_EQ(ActionTurn, 1);
    }
    EXPECT_FALSE(IsMenuOpen(MENU_ACTION));
  }
}

// A button clicked with the mouse is shown pressed on a presented frame and
// then released on another; a key gives no press.
TEST_F(Actions, TheMenuButtonsShowTheirPressOnTheScreen) {
  MemInit(4098, 3072, 14000, 0);
  install_picture_type();
  ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/fonts' '" + dir_ + "/'"), 0);
  struct Case {
    const char* what;
    intptr_t (*handler)(intptr_t, intptr_t);
  };
  const Case cases[] = {{"Cancel", CancelAction}, {"Act", ActOnAction}, {"Done", ApplyAction}};
  for (const int mouse : {1, 0})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (mouse ? " clicked" : " by key"));
      OpenActionMenu(ACTION_LOYALTY);
      ActionGoldCost = ActionRegencyCost = 0;
      CancelEnabled = SelectionCount = DoneEnabled = 1;
      fMouseClick = mouse;
      iMouseButton = 0;
      const int presents = hb().presents();
      c.handler(0, 0);
      EXPECT_EQ(hb().presents() - presents, mouse ? 2 : 0);
      fMouseClick = 0;
      if (IsMenuOpen(MENU_ACTION)) CloseActionMenu();
    }
  // The three buttons are their captions alone, 31 when lit and 16 when
  // dark: a press moves the caption by (2, 3) and draws nothing else.
  OpenActionMenu(ACTION_LOYALTY);
  for (const int id : {2, 3, 4}) {
    SCOPED_TRACE(id);
    const MenuItem* item = find_item(MENU_ACTION, id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->picture, nullptr);
    EXPECT_EQ(item->alt_picture, nullptr);
    int bx = 0, by = 0, bw = 0, bh = 0;
    ASSERT_EQ(GetItemPos(MENU_ACTION, id, &bx, &by), 0);
    ASSERT_EQ(GetItemSize(MENU_ACTION, id, &bw, &bh), 0);
    for (const int lit : {1, 0}) {
      SCOPED_TRACE(lit ? "lit" : "dark");
      CancelEnabled = SelectionCount = DoneEnabled = lit;
      std::vector<uint8_t> shot[2];
      for (const int down : {0, 1}) {
        SetItemPressed(MENU_ACTION, id, down);
        // As the menu draws it: the item's body, then the menu's paint.
        std::memset(BackBuffer, 0, sizeof BackBuffer);
        dv::draw_item_body(*item, bx, by, false);
        ActionMenuPanel(0, 2);
        // The button and the three rows and two columns a press moves into.
        for (int y = by; y < by + bh + 3; ++y)
          shot[down].insert(shot[down].end(), BackBuffer + y * SCREEN_W + bx, BackBuffer + y * SCREEN_W + bx + bw + 2);
      }
      SetItemPressed(MENU_ACTION, id, 0);
      const int sw = bw + 2;
      int ink = 0, moved = 0;
      for (int y = 0; y < bh + 3; ++y)
        for (int x = 0; x < sw; ++x) {
          const uint8_t up = shot[0][size_t(y) * sw + x];
          ink += up == (lit ? 31 : 16);
          const uint8_t want = y >= 3 && x >= 2 ? shot[0][size_t(y - 3) * sw + x - 2] : 0;
          moved += shot[1][size_t(y) * sw + x] != want;
        }
      EXPECT_GT(ink, 10) << "no caption in its colour";
      EXPECT_EQ(moved, 0) << "the pressed button is not its caption moved by (2, 3)";
    }
  }
  CloseActionMenu();
  MemShutdown();
}

TEST_F(Actions, TheWalkWaitsForThePlayerInEachOfTheThreeActionTurns) {
  for (int i = 0; i < MATRIX_COLUMNS; ++i) RealmOrder[i] = static_cast<uint8_t>(i);
  ActionTurn = 1;
  AIRound = 1;
  RealmOrderCursor = 0;
  ActionsDoneFlag = 0;
  AIRoundCounter = 1;
  int waits = 0;
  for (int call = 0; call < 400 && !ActionsDoneFlag; ++call) {
    RealmActionWalk();
    if (ActingRealm == HomeRealm && ActionTurn == AIRound && ActionTurn < 4) {
      // Repeated calls wait for the player.
      RealmActionWalk();
      EXPECT_EQ(ActingRealm, HomeRealm);
      ++waits;
      PassAction(0, 0);
    }
  }
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(ActionsDoneFlag, 1);
  EXPECT_EQ(ActionTurn, 4);
}

// The home realm in the order's last slot: in every walk all the other
// realms act before it, the screen is the player's only while the player is
// due, and each time the cue sounds.
TEST_F(Actions, AHomeRealmInTheLastSlotActsAfterTheOthersInEveryWalk) {
  for (int i = 0; i < MATRIX_COLUMNS; ++i) RealmOrder[i] = static_cast<uint8_t>(i);
  RealmOrder[1] = static_cast<uint8_t>(MATRIX_COLUMNS - 1);
  RealmOrder[MATRIX_COLUMNS - 1] = static_cast<uint8_t>(HomeRealm);
  int others = 0;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) others += r != HomeRealm && realm[r].in_play();
  ASSERT_GT(others, 0);
  ActionTurn = 1;
  AIRound = 1;
  RealmOrderCursor = 0;
  ActionsDoneFlag = 0;
  AIRoundCounter = 1;
  iPendingSound = 0;
  std::set<int> acted;
  int waits = 0;
  for (int call = 0; call < 400 && !ActionsDoneFlag; ++call) {
    RealmActionWalk();
    if (ActingRealm != HomeRealm) {
      if (ActingRealm >= 1 && ActingRealm < MATRIX_COLUMNS) acted.insert(ActingRealm);
      continue;
    }
    // The action bar is the player's whenever the home realm is acting.
    ASSERT_EQ(ActionTurn, AIRound) << "call " << call << ": the home realm acting out of its turn";
    EXPECT_EQ(static_cast<int>(acted.size()), others) << "walk " << waits + 1;
    EXPECT_EQ(iPendingSound, 32366);
    iPendingSound = 0;
    acted.clear();
    ++waits;
    PassAction(0, 0);
  }
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(ActionsDoneFlag, 1);
}

}  // namespace

namespace {

// A roll panel as the action panels make one: its resolve step throws the
// row's die, its paint shows the row's target and the roll's word.
void OneRollResolve(int x, int y, int) { RollAction(4, x + 200, y + 40); }
void OneRollPanel(int x, int y, int) {
  char target[16];
  RollTargetText(4, target, sizeof target);
  PrintText(x + 10, y + 40, target, 128);
  ShowRollOutcome(x + 200, y + 40, 1);
}

int Inked(int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += BackBuffer[y * SCREEN_W + x] != 0;
  return n;
}

TEST_F(Actions, TheRollIsDrawnInTheMenuWhereThePanelPutsItsRow) {
  MemInit(4098, 3072, 14000, 0);
  install_picture_type();
  ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/fonts' '" + dir_ + "/'"), 0);
  SetActionPanel(ACTION_LOYALTY, OneRollPanel);
  SetActionResolve(ACTION_LOYALTY, OneRollResolve);
  OpenActionMenu(ACTION_LOYALTY);
  rec.played.clear();  // the menu's opening sound; the panel's follow
  ActionMenuPanel(0, ACTION_LOYALTY);
  PickProvince(5, 0);
  ActOnAction(0, 0);
  fTutorialGame = 1;  // the die succeeds
  int x = 0, y = 0;
  ASSERT_EQ(GetItemPos(MENU_ACTION, 1, &x, &y), 0);
  y += 14;
  // The frame that throws the die shows the dice at the row.
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  ActionMenuPanel(0, ACTION_LOYALTY);
  EXPECT_EQ(fRollResult[0], 1);
  EXPECT_GT(Inked(x + 200 - 75, y + 40 - 19, 60, 18), 20);
  // A later frame shows the decided row's text instead of rolling again.
  host::headless()->advance_ms(55 * 30);
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  ActionMenuPanel(0, ACTION_LOYALTY);
  EXPECT_GT(Inked(x + 200, y + 40, 60, 14), 10);
  EXPECT_GT(Inked(x + 10, y + 40, 20, 14), 5);  // the target beside it
  EXPECT_EQ(DoneEnabled, 1);
  SetActionPanel(ACTION_LOYALTY, nullptr);
  SetActionResolve(ACTION_LOYALTY, nullptr);
  EXPECT_EQ(rec.played, (std::vector<int>{8070, 32367}));
  CloseActionMenu();
  MemShutdown();
}

}  // namespace

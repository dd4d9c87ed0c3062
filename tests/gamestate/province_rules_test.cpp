// Province income, castle building, the administration's End, the end of
// the domain turn and the random events, on the initial game with small
// hand-made provinces.
#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "gamestate/rules_level.h"
#include "platform/services/front_end.h"
#include "gamestate/admin.h"
#include "gamestate/charstore.h"
#include "gamestate/domain_dice.h"
#include "gamestate/domain_turn.h"
#include "gamestate/domain_view.h"
#include "gamestate/events.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/savegame.h"
#include "gs_fixture.h"
#include "testkit/service_bases.h"
#include "testkit/testkit.h"

namespace {

// A scripted generator: the queued values first, then `fill`.
struct Script {
  static inline std::deque<int> values;
  static inline int fill = 0;
  static inline int draws = 0;
  static int next() {
    ++draws;
    if (values.empty()) return fill;
    const int v = values.front();
    values.pop_front();
    return v;
  }
};

// The difficulty the rules read (the front end answers it).
struct Difficulty : testkit::FrontEndBase {
  static inline int value = 0;
  int GameDifficulty() override { return value; }
};
Difficulty g_difficulty;

// Records the cut scenes the storyline plays.
struct CutScenes : Difficulty {
  std::vector<int> played;
  void PlayCutScene(int n) override { played.push_back(n); }
};

// The draw that makes (r x n) >> 15 give k.
int pick(int k, int n) { return (k * 32768 + n - 1) / n; }

class Rules : public GameState {
 protected:
  void SetUp() override {
    GameState::SetUp();
    testkit::reset_turn_state();
    ClearEventQueue();
    ResetSavedTurnWords();
    Script::values.clear();
    Script::fill = 0;
    Script::draws = 0;
    random_event_seams().Rand = Script::next;
    HomeRealm = 1;
    lRulesLevelWord = 1;
    Difficulty::value = 0;
    set_front_end(&g_difficulty);
    TaxRevealCount = 0;
    TaxRowIndex = 0;
  }
  void TearDown() override {
    testkit::reset_turn_state();
    lRulesLevelWord = 0;
    GameState::TearDown();
  }
  // Province p made plain: owner r, level, no holdings, no marks.
  static void Plain(int p, int r, int level) {
    ProvinceRecord& pr = province[p];
    pr.a = 0;
    pr.b = 0;
    pr.set_owner(static_cast<uint32_t>(r));
    pr.set_level(static_cast<uint32_t>(level));
    pr.first_holding = 0;
  }
  // Appends a holding to the province's chain; returns its slot.
  static int Add(int p, int kind, int owner, int level) {
    int h = 1;
    while (h < HOLDING_COUNT && places[h].owner() != 0) ++h;
    HoldingRecord& x = places[h];
    x = HoldingRecord{};
    x.set_owner(static_cast<uint32_t>(owner));
    x.set_kind(static_cast<uint32_t>(kind));
    x.set_level(static_cast<uint32_t>(level));
    x.picture = -1;
    ProvinceRecord& pr = province[p];
    if (pr.first_holding == 0) {
      pr.first_holding = static_cast<int16_t>(h);
    } else {
      int last = pr.first_holding;
      ForEachProvinceHolding(p, [&](int y) { last = y; });
      places[last].next = static_cast<int16_t>(h - pr.first_holding);
    }
    return h;
  }
  static int Stack(int first, int r, int p, int n, int icon = 1) {
    for (int i = 0; i < n; ++i) {
      UnitRecord& u = units[first + i];
      u = UnitRecord{};
      u.set_Realm(static_cast<uint32_t>(r));
      u.set_Icon(static_cast<uint32_t>(icon));
      u.picture = -1;
      if (i == 0)
        u.set_province(static_cast<uint32_t>(p));
      else
        u.set_not_head(1);
      u.NextUnit = static_cast<int16_t>(i + 1 < n ? first + i + 1 : -1);
    }
    return first;
  }
  static void SetStatus(int a, int b, int level) {
    RealmStatus[a][b] = static_cast<uint8_t>(level);
    RealmStatus[b][a] = static_cast<uint8_t>(level);
  }
};

}  // namespace

// ---- province income ----

TEST_F(Rules, GuildRoutesAndPortsYieldTrade) {
  Plain(10, 1, 4);
  Plain(11, 2, 3);
  Plain(12, 2, 6);
  const int g = Add(10, SYM_GUILD, 1, 2);
  places[g].set_iRoute1(11);
  places[g].set_iRoute3(12);
  ProvinceIncome(10, SYM_CASTLE);
  EXPECT_EQ(prov_trade, (3 + 4) / 2 + (6 + 4) / 2);
  EXPECT_EQ(prov_guild, 2);
  // A port adds the province's level; the second sea port kind does not.
  Add(10, SYM_PORT, 1, 1);
  Add(10, SYM_SEAPORT2, 1, 1);
  ProvinceIncome(10, SYM_CASTLE);
  EXPECT_EQ(prov_trade, 8 + 4);
  // The index of the realm's holding of the asked kind.
  EXPECT_EQ(ProvinceIncome(10, SYM_GUILD), g);
  EXPECT_EQ(ProvinceIncome(10, SYM_LAW), -1);
}

TEST_F(Rules, ContestedAndOccupiedProvincesYieldNoProvinceTaxOrRegency) {
  Plain(20, 1, 5);
  Add(20, SYM_TEMPLE, 1, 2);
  province[20].set_blessed(1);  // the dice give their highest
  const int temple = HoldingIncomeRoll(5, 2, 1);
  const int tax = ProvinceTaxRoll(5, 0, 1);
  ProvinceIncome(20, SYM_CASTLE);
  EXPECT_EQ(prov_reg, 5);
  EXPECT_EQ(prov_tax, tax + temple);
  // Contested: the holdings still yield, the province does not.
  dv::reset_province_rules_state();
  province[20].set_contested(1);
  ProvinceIncome(20, SYM_CASTLE);
  EXPECT_EQ(prov_reg, 0);
  EXPECT_EQ(prov_tax, temple);
  // Occupied by realm 2: the occupier taxes the province, the owner gets
  // neither tax nor regency.
  province[20].set_contested(0);
  province[20].set_realm2(2);
  dv::reset_province_rules_state();
  ProvinceIncome(20, SYM_CASTLE);
  EXPECT_EQ(prov_reg, 0);
  EXPECT_EQ(prov_tax, temple);
  HomeRealm = 2;
  dv::reset_province_rules_state();
  ProvinceIncome(20, SYM_CASTLE);
  EXPECT_EQ(prov_reg, 0);
  EXPECT_EQ(prov_tax, tax);
}

TEST_F(Rules, BlessedGivesTheHighestRollsBlightedTheLowestAndBlessedWins) {
  Plain(21, 1, 6);
  province[21].set_TaxLevel(2);
  Add(21, SYM_GUILD, 1, 3);
  struct Case {
    int blessed, blighted, mode;
  } cases[] = {{1, 0, 1}, {0, 1, -1}, {2, 3, 1}};
  for (const Case& c : cases) {
    province[21].set_blessed(static_cast<uint32_t>(c.blessed));
    province[21].set_blighted(static_cast<uint32_t>(c.blighted));
    dv::reset_province_rules_state();
    ProvinceIncome(21, SYM_CASTLE);
    EXPECT_EQ(prov_tax, ProvinceTaxRoll(6, 2, c.mode) + HoldingIncomeRoll(6, 3, c.mode)) << c.mode;
  }
}

TEST_F(Rules, RowsNotYetRevealedShowAveragesAndARevealedRowKeepsItsRoll) {
  Plain(22, 1, 7);
  TaxRowIndex = 3;
  TaxRevealCount = 1;  // row 3 still hidden
  ProvinceIncome(22, SYM_CASTLE);
  EXPECT_EQ(prov_tax, ProvinceTaxAverage(7, 0));
  EXPECT_EQ(TaxRowCache[3], -1);
  TaxRevealCount = 3;
  ProvinceIncome(22, SYM_CASTLE);
  const int rolled = prov_tax;
  EXPECT_EQ(TaxRowCache[3], rolled);
  for (int i = 0; i < 5; ++i) {
    ProvinceIncome(22, SYM_CASTLE);
    EXPECT_EQ(prov_tax, rolled);
  }
}

TEST_F(Rules, LawClaimsAndUnitCount) {
  Plain(23, 2, 4);
  Add(23, SYM_LAW, 1, 2);
  Add(23, SYM_TEMPLE, 2, 3);  // above the law: half its level more
  Add(23, SYM_GUILD, 2, 2);   // equal: three quarters of the law's level
  ProvinceIncome(23, SYM_CASTLE);
  EXPECT_EQ(home_law_level, 2);
  EXPECT_EQ(law_claims_in, (4 + (1 + 3) + 1 + 5) / 10);
  EXPECT_EQ(prov_law, 2);
  ClearUnits();
  Stack(100, 1, 23, 3);
  ProvinceIncome(23, SYM_CASTLE);
  EXPECT_EQ(prov_units, 4);
}

// ---- castles ----

TEST_F(Rules, CastleBuildsAcrossTurnsWithTheLastPaymentCut) {
  ClearUnits();
  Plain(30, 1, 5);
  const int c = Add(30, SYM_CASTLE, 1, 1);
  places[c].set_iRoute1(3);
  places[c].set_iRoute2(10);
  places[c].set_iRoute3(10);
  realm[1].treasury = 100;
  UpdatingFortify();
  EXPECT_EQ(places[c].level(), 2u);
  EXPECT_EQ(places[c].iRoute2(), 20u);
  EXPECT_EQ(realm[1].treasury, 90);
  // Next turn: a payment of 6 is drawn and cut to 4.
  Script::values = {pick(5, 6)};
  DrawCastlePayments();
  EXPECT_EQ(places[c].iRoute3(), 6u);
  UpdatingFortify();
  EXPECT_EQ(places[c].level(), 3u);
  EXPECT_EQ(realm[1].treasury, 86);
  EXPECT_EQ(places[c].iRoute1(), 0u);
  EXPECT_EQ(places[c].iRoute2(), 0u);
  EXPECT_EQ(places[c].iRoute3(), 0u);
  EXPECT_EQ(DomainEventQueue.count, 1);  // the castle is finished
}

TEST_F(Rules, CastleWithoutGoldKeepsAllItsValues) {
  Plain(31, 1, 5);
  const int c = Add(31, SYM_CASTLE, 1, 1);
  places[c].set_iRoute1(3);
  places[c].set_iRoute2(10);
  places[c].set_iRoute3(6);
  realm[1].treasury = 5;
  const HoldingRecord before = places[c];
  UpdatingFortify();
  EXPECT_EQ(places[c].w1, before.w1);
  EXPECT_EQ(places[c].w2, before.w2);
  EXPECT_EQ(realm[1].treasury, 5);
}

TEST_F(Rules, HostileStackStopsThePaymentButNotADueLevel) {
  ClearUnits();
  Plain(32, 1, 5);
  const int c = Add(32, SYM_CASTLE, 1, 1);
  places[c].set_iRoute1(4);
  places[c].set_iRoute2(16);  // already at the next threshold
  SetStatus(2, 1, 1);
  Stack(200, 2, 32, 1);
  DrawCastlePayments();
  EXPECT_EQ(places[c].iRoute3(), 0u);
  realm[1].treasury = 50;
  UpdatingFortify();
  EXPECT_EQ(places[c].iRoute2(), 16u);
  EXPECT_EQ(places[c].level(), 2u);
  EXPECT_EQ(realm[1].treasury, 50);
}

TEST_F(Rules, OnlyTheMasterBuildsCastlesInANetworkGame) {
  Plain(33, 1, 5);
  const int c = Add(33, SYM_CASTLE, 1, 1);
  places[c].set_iRoute1(3);
  places[c].set_iRoute3(5);
  realm[1].treasury = 50;
  RecordingNet::install();
  RecordingNet::game = true;
  UpdatingFortify();
  EXPECT_EQ(places[c].iRoute2(), 0u);
  RecordingNet::master = true;
  UpdatingFortify();
  EXPECT_EQ(places[c].iRoute2(), 5u);
  EXPECT_FALSE(RecordingNet::fields.empty());  // the master sends what it changed
}

// ---- administration ----

TEST_F(Rules, MaintenanceCosts) {
  const std::pair<int, int> table[] = {{0, 0},   {2, 0},   {3, 1},   {6, 1},    {7, 2},    {12, 2},  {13, 3},
                                       {24, 4},  {25, 5},  {30, 5},  {31, 7},   {40, 7},   {41, 10}, {50, 10},
                                       {51, 20}, {75, 20}, {76, 30}, {100, 30}, {101, 33}, {150, 50}};
  for (auto [n, cost] : table) EXPECT_EQ(HoldingsMaintCost(n), cost) << n;
}

TEST_F(Rules, ALargeTreasuryIsSpentFrom50000) {
  iTurn = 4;  // not a goodwill turn
  struct Case {
    int treasury, draw, left, event;
  } cases[] = {{49999, 0, 49999, -1},
               {50000, pick(10, 100), 40000, 1074},
               {50000, pick(70, 100), 30000, 1075},
               {75000, pick(10, 100), 45000, 1074}};
  for (const Case& c : cases) {
    ClearEventQueue();
    iDomainPhase = 0;
    TaxRowIndex = 0;
    AdminTreasury = c.treasury;
    AdminRegency = 0;
    Script::values.clear();
    Script::fill = c.draw;
    EndAdministration();
    EXPECT_EQ(AdminTreasury, c.left) << c.treasury;
    if (c.event < 0)
      EXPECT_EQ(DomainEventQueue.count, 0);
    else
      EXPECT_EQ(static_cast<int>(DomainEventQueue.entries[0].kind()), c.event & 0x3FF);
  }
}

TEST_F(Rules, UnpaidUnitsLeaveMercenariesTurnBandit) {
  ClearUnits();
  Stack(300, 1, 40, 3, 12);  // mercenaries
  units[301].set_Icon(1);    // a unit with upkeep
  units[302].set_Icon(25);   // a unit without upkeep
  for (int u : {300, 301, 302}) units[u].set_upkeep_gold(0);
  TaxRowIndex = 0;
  AdminTreasury = 10;
  EndAdministration();
  EXPECT_EQ(units[300].Realm(), static_cast<uint32_t>(WILD_REALM));
  EXPECT_EQ(units[300].province(), 40u);
  EXPECT_EQ(units[301].Realm(), 0u);
  EXPECT_EQ(units[302].Realm(), 1u);
  EXPECT_EQ(units[302].not_head(), 0u);
  ExpectValid();
}

// In a network game the deserting head hands its stack on as "MAKE LEADER"
// and its own record goes out once, as a bandit, never first as its old
// realm's.
TEST_F(Rules, UnpaidMercenariesTellTheOtherMachinesOnceAsBandits) {
  struct Net : testkit::NetSessionBase {
    std::vector<std::pair<int, std::string>> sent;
    bool IsMultiPlayerGame() override { return true; }
    void UnitMessage(int32_t unit, const UnitRecord&, const char* tag) override { sent.emplace_back(unit, tag); }
  } net;
  ClearUnits();
  Stack(300, 1, 40, 3, 12);  // mercenaries heading a stack
  units[301].set_Icon(1);
  units[302].set_Icon(1);
  units[301].set_upkeep_gold(1);
  units[302].set_upkeep_gold(1);
  units[300].set_upkeep_gold(0);
  TaxRowIndex = 0;
  AdminTreasury = 10;
  set_net_session(&net);
  EndAdministration();
  set_net_session(nullptr);
  EXPECT_EQ(units[300].Realm(), static_cast<uint32_t>(WILD_REALM));
  std::vector<std::string> about_300;
  for (const auto& [unit, tag] : net.sent) {
    if (unit == 300) about_300.push_back(tag);
    EXPECT_NE(tag, "MAKE STACK2");
  }
  EXPECT_EQ(about_300, std::vector<std::string>{"DISBAND TO BANDITS"});
  EXPECT_NE(std::find(net.sent.begin(), net.sent.end(), std::pair<int, std::string>{301, "MAKE LEADER"}),
            net.sent.end());
  ExpectValid();
}

TEST_F(Rules, TributeIsCalledInRealmByRealmUntilTheDebtIsPaid) {
  RealmPairMatrix[1][3] = 4;
  RealmPairMatrix[1][5] = 6;
  RealmPairMatrix[1][7] = 9;
  SetStatus(3, 1, 5);
  RealmReaction[3][1] = 50;  // 50 - 20 = 30 < 40: the alliance breaks
  SetStatus(5, 1, 3);
  RealmReaction[5][1] = 80;
  AdminTreasury = -8;
  CallInTribute();
  EXPECT_EQ(AdminTreasury, 2);
  EXPECT_EQ(RealmPairMatrix[1][3], 0);
  EXPECT_EQ(RealmPairMatrix[1][5], 0);
  EXPECT_EQ(RealmPairMatrix[1][7], 9);  // not needed
  EXPECT_EQ(RealmStatus[3][1], 2);
  EXPECT_EQ(RealmReaction[3][1], 45);
  EXPECT_EQ(RealmStatus[5][1], 3);
  EXPECT_EQ(RealmReaction[5][1], 50);
}

// ---- end of turn ----

TEST_F(Rules, CountersRunDownAndFavourKeepsABlessing) {
  ClearUnits();
  Plain(50, 4, 3);
  province[50].set_blessed(3);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    EndOfDomainTurn();
    seen.push_back(static_cast<int>(province[50].blessed()));
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_END_TURN);
  // A regent whose favour is above 0 keeps the realm's provinces blessed.
  InitCharacterStore();
  const int g = static_cast<int>(realm[4].regent());
  ASSERT_NE(StoredCharacter(g), nullptr);
  StoredCharacter(g)->record[44] = 2;
  for (int i = 0; i < 3; ++i) {
    EndOfDomainTurn();
    EXPECT_NE(province[50].blessed(), 0u);
  }
  ClearCharacterStore();
}

TEST_F(Rules, ArmiesMarkProvincesOccupiedOrContested) {
  ClearUnits();
  for (int p : {60, 61, 62}) Plain(p, 4, 3);
  SetStatus(2, 3, 1);
  SetStatus(2, 4, 1);
  SetStatus(3, 4, 1);
  // Two stacks at war: contested, whatever their order.
  Stack(10, 2, 60, 1);
  Stack(20, 3, 60, 1);
  Stack(30, 3, 61, 1);
  Stack(40, 2, 61, 1);
  // A lone stack not at peace with the owner: occupied.
  Stack(50, 2, 62, 2);
  lRulesLevelWord = 0;
  EndOfDomainTurn();
  for (int p : {60, 61}) {
    EXPECT_EQ(province[p].contested(), 1u) << p;
    EXPECT_EQ(province[p].realm2(), 0u) << p;
  }
  EXPECT_EQ(province[62].realm2(), 2u);
  EXPECT_EQ(province[62].contested(), 0u);
  // Another realm's castle in the province makes a lone stack contest it.
  ClearUnits();
  Plain(63, 2, 3);
  Add(63, SYM_CASTLE, 4, 2);
  Stack(10, 2, 63, 1);
  EndOfDomainTurn();
  EXPECT_EQ(province[63].contested(), 1u);
}

TEST_F(Rules, HeavyTaxesWithoutSupportLowerLoyaltyUntilTheProvinceRises) {
  ClearUnits();
  Plain(70, 1, 4);
  province[70].set_TaxLevel(2);
  province[70].set_loyalty(3);
  std::vector<int> seen;
  for (int i = 0; i < 2; ++i) {
    EndOfDomainTurn();
    seen.push_back(static_cast<int>(province[70].loyalty()));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  // The rising was reported (event 4) and marks the province contested.
  bool rose = false;
  for (int i = 0; i < DomainEventQueue.count; ++i) rose = rose || DomainEventQueue.entries[i].kind() == 4u;
  EXPECT_TRUE(rose);
  EXPECT_EQ(province[70].contested(), 1u);
  // A law holding as high as the level holds it: -1 is raised to 0.
  Plain(71, 1, 4);
  province[71].set_TaxLevel(2);
  province[71].set_loyalty(2);
  Add(71, SYM_LAW, 1, 4);
  EXPECT_EQ(LoyaltyStep(71, false, false), 0);
  // At rules level 0 loyalty never changes.
  lRulesLevelWord = 0;
  EndOfDomainTurn();
  EXPECT_EQ(province[71].loyalty(), 2u);
}

TEST_F(Rules, CastlesDecayWhenBesiegedOrNotKeptUp) {
  ClearUnits();
  Plain(80, 1, 5);
  Plain(81, 1, 5);
  const int besieged = Add(80, SYM_CASTLE, 1, 1);
  const int unkept = Add(81, SYM_CASTLE, 1, 3);
  SetStatus(2, 1, 1);
  Stack(10, 2, 80, 1);  // two units' worth against a castle of level 1
  province[81].set_upkeep_mark(0);
  DegradeCastles();
  EXPECT_EQ(places[besieged].owner(), 0u);  // level 0: removed
  EXPECT_EQ(province[80].first_holding, 0);
  EXPECT_EQ(places[unkept].level(), 2u);
  // Unkept and besieged: one level in the turn, not two.
  Stack(20, 2, 81, 2);
  DegradeCastles();
  EXPECT_EQ(places[unkept].level(), 1u);
  ExpectValid();
}

TEST_F(Rules, RegardDriftsAndStopsAtTheEndsOfItsByte) {
  for (int a = 0; a < MATRIX_COLUMNS; ++a)
    for (int b = 0; b < MATRIX_COLUMNS; ++b) {
      RealmStatus[a][b] = 2;
      RealmReaction[a][b] = 60;
    }
  // Every draw 0: each pair outside the excluded realms gains 1.
  Script::fill = 0;
  RealmReaction[2][4] = 255;
  RealmReaction[15][4] = 10;
  RealmReaction[4][15] = 10;
  RealmStatus[6][7] = 0x80 | 2;  // a hostile act: 1 down
  RealmReaction[6][7] = 0;
  SetStatus(8, 9, 5);
  RealmPairMatrix[9][8] = 2;
  RealmReaction[8][9] = 50;  // an alliance with a pair counter is lifted
  SetStatus(10, 11, 3);
  RealmReaction[10][11] = 33;  // 34 after the gain: peace falls to unfriendly
  lRulesLevelWord = 0;
  EndOfDomainTurn();
  EXPECT_EQ(RealmReaction[2][4], 255);  // saturates, no wrap to 0
  EXPECT_EQ(RealmReaction[15][4], 10);
  EXPECT_EQ(RealmReaction[4][15], 10);
  EXPECT_EQ(RealmReaction[6][7], 0);
  EXPECT_EQ(RealmReaction[8][9], 71);
  EXPECT_EQ(RealmStatus[8][9], 5);
  EXPECT_EQ(RealmStatus[10][11], 2);
  EXPECT_EQ(RealmStatus[11][10], 2);
  EXPECT_EQ(RealmReaction[3][3], 99);
  EXPECT_EQ(RealmStatus[3][3], 4);
}

// ---- random events ----

TEST_F(Rules, NoEventsOnTheFirstTwoTurnsOrInATutorial) {
  for (int t : {0, 1}) {
    iTurn = t;
    Script::draws = 0;
    RandomEventTurn();
    EXPECT_EQ(Script::draws, 0) << t;
  }
  iTurn = 6;
  fTutorialGame = 1;
  RandomEventTurn();
  EXPECT_EQ(Script::draws, 0);
}

TEST_F(Rules, EarlyTurnsDrawOnlyTheFirstNineKinds) {
  // Every draw at its highest: seven events, all in province 206 but the
  // last, each of the highest kind: 8 (dispel) while the turn is early for
  // the difficulty, else 17 (a rebellion).
  for (int d : {0, 2}) {
    Difficulty::value = d;
    iTurn = 2;
    Plain(206, 5, 3);
    Plain(205, 5, 3);
    province[206].set_loyalty(3);
    province[205].set_loyalty(1);
    Script::fill = 32767;
    RandomEventTurn();
    if (d == 0) {
      EXPECT_EQ(province[206].spell2(), 3u);
      EXPECT_EQ(province[205].loyalty(), 1u);
    } else {
      EXPECT_EQ(province[206].spell2(), 0u);
      EXPECT_EQ(province[205].loyalty(), 0u);
    }
  }
}

TEST_F(Rules, TheLastEventStrikesTheHomeRealmOnlyWithinItsProvinces) {
  // One home province: the draw j of max(1, 3) hits it only when j is 0.
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    if (province[p].owner() == 1u) province[p].set_owner(2);
  Plain(100, 1, 3);
  struct Case {
    int j;
    bool hit;
  } cases[] = {{0, true}, {1, false}, {2, false}};
  for (const Case& c : cases) {
    province[100].set_blessed(0);
    iTurn = 2;
    // n = 0 (three events); two random provinces with kind 0 (gold, no
    // province); then the home draw j and kind 4 (blessed).
    Script::values = {0, 0, 0, 0, 0, pick(c.j, 3), pick(4, 9)};
    Script::fill = 0;
    RandomEventTurn();
    EXPECT_EQ(province[100].blessed() != 0, c.hit) << c.j;
  }
}

TEST_F(Rules, MonstersAreMadeOnlyBelowTheUnitCap) {
  ClearUnits();
  // 798 live records make the count 799: one more may be made.
  for (int u = 1; u <= 798; ++u) {
    units[u].set_Realm(5);
    units[u].set_province(100);
    units[u].NextUnit = -1;
  }
  EXPECT_EQ(CountUnitsInUse(), 799);
  ApplyRandomEvent(9, 30);
  EXPECT_EQ(CountUnitsInUse(), 800);
  ApplyRandomEvent(9, 30);
  EXPECT_EQ(CountUnitsInUse(), 800);
}

TEST_F(Rules, TheVillainRisesInStages) {
  iTurn = 3;
  Script::fill = 0;
  CutScenes scenes;
  set_front_end(&scenes);
  RandomEventTurn();
  EXPECT_EQ(VillainStage, 1);
  iTurn = 7;  // too early for the second stage
  RandomEventTurn();
  EXPECT_EQ(VillainStage, 1);
  iTurn = 8;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) realm[r].set_player_held(r == 1);
  RandomEventTurn();
  EXPECT_EQ(VillainStage, 2);
  EXPECT_GE(VillainAlly, 1);
  const int ally = VillainAlly;
  const int treasury = realm[ally].treasury;
  iTurn = 9;
  RandomEventTurn();
  EXPECT_EQ(VillainStage, 2);
  EXPECT_EQ(realm[ally].treasury, std::min(65535, treasury + 100));
  iTurn = 16;
  RandomEventTurn();
  EXPECT_EQ(VillainStage, 3);
  EXPECT_EQ(scenes.played, (std::vector<int>{1, 2, 3}));
  set_front_end(&g_difficulty);
  for (int p = 1; p <= LAST_PROVINCE; ++p) EXPECT_NE(static_cast<int>(province[p].owner()), ally);
  for (int u = 1; u < MAX_UNITS; ++u) EXPECT_NE(static_cast<int>(units[u].Realm()), ally);
  ExpectValid();
}

TEST_F(Rules, ARebellionDropsTheOwnersLeastLoyalProvince) {
  Plain(90, 1, 3);
  Plain(91, 1, 3);
  Plain(92, 1, 3);
  province[90].set_loyalty(3);
  province[91].set_loyalty(1);
  province[92].set_loyalty(2);
  ApplyRandomEvent(17, 90);
  EXPECT_EQ(province[91].loyalty(), 0u);
  EXPECT_EQ(province[90].loyalty(), 3u);
}

TEST_F(Rules, AHordeWhoseLeaderLeadsNoUnitIsNotSentButItsSizeIsDrawn) {
  // Turn 4 at difficulty 0: the first horde of kind 12 in province 121, then
  // the leader's horde. Every draw 0: the smallest sizes (6 events each).
  iTurn = 4;
  VillainStage = 3;  // the storyline is over
  ClearUnits();
  Plain(121, 17, 3);
  Plain(140, 4, 3);
  Stack(500, 4, 140, 1, 30);
  regents[HORDE_REGENT].led_unit = 500;
  Script::fill = 0;
  Script::draws = 0;
  RandomEventTurn();
  const int with_leader = Script::draws;
  int at_leader = 0;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0 && !units[u].not_head() && units[u].province() == 140u && u != 500) ++at_leader;
  EXPECT_GT(at_leader, 0);
  ClearUnits();
  regents[HORDE_REGENT].led_unit = 0;
  Script::draws = 0;
  RandomEventTurn();
  EXPECT_EQ(Script::draws, with_leader);
  ExpectValid();
}

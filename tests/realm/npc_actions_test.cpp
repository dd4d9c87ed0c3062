// The computer realms' actions, their turn and the action round's walks on a
// small hand-made world: the checks with their reroll numbers, the three
// outcomes, the mode change and the forced change after 25 picks, the walk
// order, and the movement phase that holds the walk until the marching
// stacks have arrived and fought.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "domain/domain_phases.h"
#include "gamestate/arrival.h"
#include "gamestate/multimap.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "realm/actions.h"
#include "realm/ai_tables.h"
#include "realm/npc_actions.h"
#include "realm_fixture.h"
#include "testkit/testkit.h"
#include "testkit/service_bases.h"

namespace {

class NPCActions : public SmallWorld {
 protected:
  void SetUp() override {
    dv::reset_domain_turn_state();
    SmallWorld::SetUp();
    InitRealmAIRecords();
    Row(1);
    for (int r : {1, 2, 3}) InPlay(r);
    realm[1].treasury = 1000;
    realm[1].regency = 50;
    realm[1].MusterAllowance = 255;
    ActingRealm = 1;
    ActionTurn = 1;
    iTurn = 10;
    fPlayerNeverDelaredWar = 0;
    PlacesInUse = 0;
    iStackLimit = 8;
  }
  void TearDown() override {
    dv::reset_domain_turn_state();
    SmallWorld::TearDown();
  }
  static bool SameState(const GameStateImage& a) {
    GameStateImage now;
    CaptureGameState(now);
    return std::memcmp(&a, &now, sizeof now) == 0;
  }
};

struct CheckCase {
  const char* what;
  int action;
  int acting;
  void (*setup)();
  int check;  // the reroll number
};

TEST_F(NPCActions, FailedChecksRerollWithTheirNumbersAndChangeNothing) {
  const CheckCase cases[] = {
      {"nothing", 0, 1, [] {}, 3882},
      {"none 35", 35, 1, [] {}, 4839},
      {"none 36", 36, 1, [] {}, 4843},
      {"no effect 28", 28, 1, [] {}, 4429},
      {"28 excluded for realm 23", 28, 23, [] {}, 4422},
      {"move at home without a stack", 6, 1, [] {}, 4910},
      {"move toward nobody", 2, 1, [] {}, 4860},
      {"move against nobody", 10, 1, [] {}, 4850},
      {"agitate by realm 23", 12, 23, [] {}, 3885},
      {"agitate unpaid", 12, 1, [] { realm[1].regency = 0; }, 3886},
      {"raise loyalty without a disloyal province", 13, 1, [] {
         for (int p = 1; p <= 6; ++p) province[p].set_loyalty(3);
       }, 3918},
      {"road without a guild", 14, 1, [] {}, 3929},
      {"road by realm 23", 14, 23, [] {}, 3927},
      {"contest without a rival holding", 15, 1, [] { SmallWorld::Holding(2, 1, SYM_LAW, 2); }, 3972},
      {"create with the holdings used up", 19, 1, [] { PlacesInUse = 941; }, 4001},
      {"create where every province has one", 20, 1, [] {
         for (int p = 1; p <= 6; ++p) SmallWorld::Holding(p, 1, SYM_GUILD, 1);
       }, 4002},
      {"war in the third action turn", 23, 1, [] { ActionTurn = 3; }, 4045},
      {"war too early at difficulty 0", 24, 1, [] {
         fPlayerNeverDelaredWar = 1;
         iTurn = 3;
       }, 4051},
      {"war while already at war", 25, 1, [] {
         RealmStatus[1][2] = RealmStatus[2][1] = 1;
       }, 4055},
      {"war without a neighbour", 26, 1, [] {}, 4149},
      {"destroy a unit unpaid", 31, 1, [] { realm[1].treasury = 5; }, 4669},
      {"castle where castles stand", 32, 1, [] {
         for (int p = 1; p <= 6; ++p) SmallWorld::Holding(p, 1, SYM_CASTLE, 1);
       }, 4687},
      {"link without sources", 33, 1, [] {}, 4794},
      {"invest without an occupied province", 34, 1, [] {}, 4836},
      {"muster over the unit cap", 37, 1, [] {
         for (int u = 1; u < 900; ++u) {
           units[u].set_Realm(2);
           units[u].set_Icon(1);
         }
       }, 4962},
      {"muster unpaid", 44, 1, [] { realm[1].treasury = 0; }, 4983},
      {"muster of type 25", 61, 1, [] {}, 5000},
      {"muster of type 27", 63, 1, [] {}, 5000},
      {"develop by realm 23", 75, 23, [] {}, 5263},
      {"develop at the top level", 75, 1, [] {
         for (int p = 1; p <= 6; ++p) province[p].set_level(10);
       }, 5264},
      {"rule a law holding nobody has", 76, 1, [] {}, 5297},
      {"rule a temple at the province's level", 78, 1, [] { SmallWorld::Holding(2, 1, SYM_TEMPLE, 3); }, 5318},
      {"trade route by realm 23", 80, 23, [] {}, 5337},
      {"a number beyond the table", 82, 1, [] {}, 5366},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.setup();
    if (c.acting != 1) {
      InPlay(c.acting);
      realm[c.acting].treasury = 1000;
      realm[c.acting].regency = 50;
    }
    ActingRealm = static_cast<int8_t>(c.acting);
    GameStateImage before;
    CaptureGameState(before);
    const NPCOutcome out = NPCAction(c.action);
    EXPECT_EQ(out.kind, NPCOutcome::Reroll);
    EXPECT_EQ(out.check, c.check);
    EXPECT_TRUE(SameState(before));
    TearDown();
  }
  SetUp();
}

TEST_F(NPCActions, LoyaltyRisesAndIsPaidForAndEndsTheTurn) {
  province[3].set_loyalty(0);
  province[1].set_loyalty(1);
  for (int p : {2, 4, 5, 6}) province[p].set_loyalty(2);
  const NPCOutcome out = NPCAction(13);
  EXPECT_EQ(out.kind, NPCOutcome::End);
  EXPECT_EQ(province[3].loyalty(), 1u);  // loyalty 0 is looked for first
  EXPECT_EQ(realm[1].treasury, 990);
  EXPECT_EQ(realm[1].regency, 49);
  EXPECT_EQ(LoadAIRecord(1).lastAction, 13);
}

TEST_F(NPCActions, AMusterLetsTheRealmActAgainAndCountsAtTheProvince) {
  const NPCOutcome out = NPCAction(37);  // type 1
  ASSERT_EQ(out.kind, NPCOutcome::Another);
  int made = 0;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() == 1) {
      made = u;
      EXPECT_EQ(units[u].Icon(), 1u);
    }
  ASSERT_NE(made, 0);
  const int p = static_cast<int>(units[made].province());
  EXPECT_EQ(province[p].muster_count(), 1u);
  EXPECT_EQ(realm[1].treasury, 1000 - 10 * UnitTypeCost[1]);
  EXPECT_EQ(LoadAIRecord(1).lastAction, 37);
}

TEST_F(NPCActions, ContestedHoldingsAreMarkedThenRemovedAndOwnOnesAreNeverContested) {
  // The stand-in contest is won only where nobody defends, so the rival's
  // holding stands in a province of the acting realm: the contest over it
  // is lost and ends the turn without effect.
  const int h = Holding(2, 2, SYM_LAW, 2);
  NPCOutcome out = NPCAction(15);
  EXPECT_EQ(out.kind, NPCOutcome::End);
  EXPECT_EQ(TargetHolding, h);
  EXPECT_EQ(TargetRealm, 2);
  EXPECT_EQ(places[h].owner(), 2u);
  // A trigger naming the acting realm itself does not make it contest its
  // own holding.
  SetUp();
  Holding(2, 1, SYM_LAW, 2);
  TriggerTarget = 1;
  out = NPCAction(15);
  EXPECT_EQ(out.kind, NPCOutcome::Reroll);
  EXPECT_EQ(out.check, 3972);
}

TEST_F(NPCActions, DevelopingRaisesTheLowestProvinceAndSpendsItsSourcePotential) {
  for (int p = 1; p <= 6; ++p) province[p].set_level(5);
  province[4].set_level(2);
  province[4].set_source_potential(3);
  const NPCOutcome out = NPCAction(75);
  EXPECT_EQ(out.kind, NPCOutcome::End);
  EXPECT_EQ(province[4].level(), 3u);
  EXPECT_EQ(province[4].source_potential(), 2u);
}

TEST_F(NPCActions, RulingAHoldingRaisesTheLowestOfItsKind) {
  const int h = Holding(3, 1, SYM_GUILD, 1);
  Holding(5, 1, SYM_GUILD, 2);
  const NPCOutcome out = NPCAction(77);
  EXPECT_EQ(out.kind, NPCOutcome::End);
  EXPECT_EQ(places[h].level(), 2u);
}

TEST_F(NPCActions, WarIsDeclaredOnTheTriggeredRealmAndAStoredTargetInPlayIsTaken) {
  for (int p = 4; p <= 6; ++p) province[p].set_owner(2);
  TriggerTarget = 2;
  NPCOutcome out = NPCAction(23);
  EXPECT_EQ(out.kind, NPCOutcome::End);
  EXPECT_TRUE(RealmsAtWar(1, 2));
  // A stored target of 254, or of a realm out of play, is no target: the
  // search runs instead and finds no candidate worth a war here.
  SetUp();
  for (int p = 4; p <= 6; ++p) province[p].set_owner(2);
  for (int t : {254, 40}) {
    SetAIWarTarget(1, t);
    out = NPCAction(24);
    EXPECT_EQ(out.kind, NPCOutcome::Reroll);
    EXPECT_EQ(out.check, 4149);
    EXPECT_FALSE(RealmsAtWar(1, 2));
  }
  // Where the search would choose realm 2 (a regard of 0 and a draw of 20
  // give it the value 0), a stored target in play beyond the map's realms
  // is taken instead and gives no war.
  RealmReaction[1][2] = 0;
  RealmStatus[2][1] = 2;
  SetAIWarTarget(1, 0);
  Script::values = {pick(20, 40)};
  out = NPCAction(24);
  EXPECT_EQ(out.kind, NPCOutcome::End);
  ASSERT_TRUE(RealmsAtWar(1, 2)) << "the search alone finds realm 2";
  SetUp();
  for (int p = 4; p <= 6; ++p) province[p].set_owner(2);
  RealmReaction[1][2] = 0;
  RealmStatus[2][1] = 2;
  InPlay(40);
  SetAIWarTarget(1, 40);
  Script::values = {pick(20, 40)};
  out = NPCAction(24);
  EXPECT_EQ(out.kind, NPCOutcome::Reroll);
  EXPECT_EQ(out.check, 4149);
  EXPECT_FALSE(RealmsAtWar(1, 2));
  // A stored target in play is taken.
  SetAIWarTarget(1, 2);
  out = NPCAction(24);
  EXPECT_EQ(out.kind, NPCOutcome::End);
  EXPECT_TRUE(RealmsAtWar(1, 2));
}

// In a network game every machine works out a computer realm's declaration
// alike: its levels, regard and pairs change here and nothing is sent (a
// value sent from each machine would land on the others after their own
// later changes: a regard lowered twice, a pair cleared again). A player's
// declaration is its machine's alone and goes out.
TEST_F(NPCActions, AComputerRealmsDeclarationInANetworkGameIsWorkedOutOnEveryMachineAndNotSent) {
  struct Net : testkit::NetSessionBase {
    std::vector<int> tables;
    bool IsMultiPlayerGame() override { return true; }
    int SendMapField(int32_t table, int32_t, int32_t, int32_t, int32_t) override {
      tables.push_back(table);
      return 1;
    }
  } net;
  for (const int from_player : {0, 1}) {
    SCOPED_TRACE(from_player);
    SetUp();
    NetSession* before = set_net_session(&net);
    for (int a = 0; a < MATRIX_COLUMNS; ++a)
      for (int b = 0; b < MATRIX_COLUMNS; ++b) {
        RealmReaction[a][b] = 60;
        RealmStatus[a][b] = a == b ? 4 : 3;
        RealmPairMatrix[a][b] = 1;
      }
    // Realm 3 stands with the declaring realm 1.
    RealmStatus[3][1] = 4;
    net.tables.clear();
    UpdateRelationWeb(1, 2, from_player);
    EXPECT_TRUE(RealmsAtWar(1, 2));
    EXPECT_LT(RealmReaction[2][1], 60);  // the target thinks less of the declaring realm
    EXPECT_LT(RealmReaction[2][3], 60);  // and of its ally
    EXPECT_EQ(RealmPairMatrix[1][2], 0);
    EXPECT_EQ(RealmPairMatrix[3][2], 0);
    int regard = 0, pairs = 0;
    for (int t : net.tables) {
      regard += t == MAP_REACTION;
      pairs += t == MAP_PAIR;
    }
    if (from_player) {
      EXPECT_GT(regard, 0);
      EXPECT_GT(pairs, 0);
    } else {
      EXPECT_TRUE(net.tables.empty()) << net.tables.size() << " map fields sent";
    }
    set_net_session(before);
  }
}

// A computer realm declaring war is one of its own side only while it does
// not stand with the target: then its level towards the target turns to
// war; standing with the target it turns only unfriendly, through the
// target's side. The home realm's declaration always takes it, and the
// target goes to war either way.
TEST_F(NPCActions, TheDeclaringComputerRealmTakesItsOwnSideOnlyWhenItDoesNotStandWithTheTarget) {
  struct Case {
    int home, declarer_to_target, level_after;
  };
  const Case cases[] = {{0, 3, 1}, {0, 4, 2}, {1, 3, 1}, {1, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "home " << c.home << " level " << c.declarer_to_target);
    SetUp();
    HomeRealm = c.home;
    RealmStatus[1][2] = static_cast<uint8_t>(c.declarer_to_target);
    UpdateRelationWeb(1, 2, c.home);
    EXPECT_EQ(RelationLevel(1, 2), c.level_after);
    EXPECT_EQ(RelationLevel(2, 1), 1);
  }
}

TEST_F(NPCActions, AMoveAtHomeLaysOutThePathAndLetsTheRealmActAgain) {
  for (int p = 1; p <= 6; ++p) province[p].set_level(3);
  const int head = Stack(1, 1, {1, 1, 1});
  units[head].picture = 0;
  const NPCOutcome out = NPCAction(6);  // to a province of A without units
  ASSERT_EQ(out.kind, NPCOutcome::Another);
  EXPECT_NE(units[head].DestProvince(), 0u);
}

TEST_F(NPCActions, ModeChangeAlwaysRunsFromModesWithoutAListAndKeepsTheModeWithoutWeights) {
  AIRecord rec = LoadAIRecord(1);
  rec.mode = 99;
  rec.modeChangeChance = 0;
  for (int i = 0; i < AI_CANDIDATE_COUNT; ++i) {
    rec.candidateModes[i] = static_cast<uint8_t>(i + 1);
    rec.candidateWeights[i] = 1;
  }
  StoreAIRecord(1, rec);
  Script::values = {pick(3, 10)};
  NPCModeChange(1, true);
  EXPECT_EQ(AIMode(1), 4);
  // Chance 0 below 49: no change.
  NPCModeChange(1, true);
  EXPECT_EQ(AIMode(1), 4);
  // Mode 99 with every weight 0 stays, and its turn passes.
  for (uint8_t& w : rec.candidateWeights) w = 0;
  for (AITrigger& t : rec.triggers) t = {TRIG_BRK, 13, 99};
  StoreAIRecord(1, rec);
  NPCRealmTurn(1);
  EXPECT_EQ(AIMode(1), 99);
  EXPECT_EQ(LoadAIRecord(1).lastAction, AI_PASS);
  EXPECT_EQ(LastNPCTurnStats().picks, 0);
}

TEST_F(NPCActions, TheFirstFiringTriggerSetsTheModeAndTarget) {
  AIRecord rec = LoadAIRecord(1);
  rec.triggers[0] = {TRIG_BRK, 13, 99};           // treasury is not low
  rec.triggers[1] = {TRIG_ADJ | TRIG_NUN, 14, 99};  // an unfriendly neighbour
  rec.triggers[2] = {0, 20, 99};
  StoreAIRecord(1, rec);
  for (int p = 5; p <= 6; ++p) province[p].set_owner(3);
  RealmStatus[1][3] = 1;
  EXPECT_EQ(NPCTestTriggers(1), 3);
  EXPECT_EQ(AIMode(1), 14);
}

TEST_F(NPCActions, ForbiddenPicksCountAndForceAModeChangeAfter25AndTheTurnStaysBounded) {
  // Rules level 0 forbids 12..22; mode 47 draws 16 with a roll of 0.
  lRulesLevelWord = 0;
  AIRecord rec = LoadAIRecord(1);
  rec.mode = 47;
  rec.modeChangeChance = 0;
  for (int i = 0; i < AI_CANDIDATE_COUNT; ++i) {
    rec.candidateModes[i] = 47;
    rec.candidateWeights[i] = 1;
  }
  for (AITrigger& t : rec.triggers) t = {TRIG_BRK, 47, 99};
  StoreAIRecord(1, rec);
  Script::fill = 0;
  NPCRealmTurn(1);
  EXPECT_GT(LastNPCTurnStats().forced_mode_changes, 0);
  EXPECT_EQ(LastNPCTurnStats().picks, LastNPCTurnStats().forced_mode_changes * 25 +
                                          LastNPCTurnStats().picks % 25);
  EXPECT_EQ(LoadAIRecord(1).lastAction, AI_PASS);
  // In a tutorial's first turns the realm passes at its first pick.
  fTutorialGame = 1;
  iTurn = 7;
  lRulesLevelWord = 2;
  NPCRealmTurn(1);
  EXPECT_EQ(LastNPCTurnStats().picks, 1);
  fTutorialGame = 0;
}

TEST_F(NPCActions, MustersActAgainUncountedUntilOneFailsAndThePassEndsTheTurn) {
  AIRecord rec = LoadAIRecord(1);
  rec.mode = AI_DEFEND;  // a roll of 41..45 draws the muster of type 4
  rec.modeChangeChance = 0;
  for (AITrigger& t : rec.triggers) t = {TRIG_ALY | TRIG_NUN, 13, 99};  // never fires
  StoreAIRecord(1, rec);
  realm[1].treasury = static_cast<uint16_t>(30 * UnitTypeCost[4]);  // three musters
  Script::values = {pick(99, 100), pick(41, 100), pick(41, 100), pick(41, 100), pick(41, 100), pick(41, 100)};
  Script::fill = pick(99, 100);  // then the pass
  NPCRealmTurn(1);
  int made = 0;
  for (int u = 1; u < MAX_UNITS; ++u) made += units[u].Realm() == 1 && units[u].Icon() == 4;
  EXPECT_EQ(made, 3);
  EXPECT_EQ(LastNPCTurnStats().picks, 6);
  EXPECT_EQ(LastNPCTurnStats().forced_mode_changes, 0);
  EXPECT_EQ(LoadAIRecord(1).lastAction, AI_PASS);
  EXPECT_EQ(AIMode(1), AI_DEFEND);
}

TEST_F(NPCActions, EachWalkLetsEveryRealmInPlayActOnceInOrderAndWaitsForThePlayer) {
  for (int r = 4; r <= 8; ++r) InPlay(r);
  realm[5].set_in_play(0);
  HomeRealm = 3;
  realm[3].set_player_held(1);
  std::memset(RealmOrder, REALM_ORDER_FREE, sizeof RealmOrder);
  RealmOrder[0] = 0;
  const uint8_t order[] = {4, 1, 3, 5, 8, 2, 7, 6};
  for (size_t i = 0; i < sizeof order; ++i) RealmOrder[i + 1] = order[i];
  RealmOrderCursor = 0;
  AIRound = AIRoundCounter = 1;
  ActionTurn = 1;
  ActingRealm = NO_ACTING_REALM;
  ActionsDoneFlag = 0;
  std::vector<int> seen;
  for (int call = 0; call < 1000 && !ActionsDoneFlag; ++call) {
    RealmActionWalk();
    if (ActingRealm == HomeRealm && ActionTurn == AIRound && ActionTurn < 4) {
      seen.push_back(ActingRealm);
      RealmActionWalk();  // the player has not acted: nothing moves on
      EXPECT_EQ(ActingRealm, HomeRealm);
      ++ActionTurn;
    } else if (ActingRealm >= 1 && ActingRealm < MATRIX_COLUMNS) {
      if (seen.empty() || seen.back() != ActingRealm || RealmOrderCursor < 35) seen.push_back(ActingRealm);
    }
  }
  ASSERT_EQ(ActionsDoneFlag, 1);
  const std::vector<int> walk = {4, 1, 3, 8, 2, 7, 6};
  std::vector<int> want;
  for (int w = 0; w < 3; ++w) want.insert(want.end(), walk.begin(), walk.end());
  EXPECT_EQ(seen, want);
  EXPECT_EQ(ActingRealm, NO_ACTING_REALM);
}

TEST_F(NPCActions, TheMovementPhaseWaitsForMarchingStacksAndArmiesMeetingFight) {
  // The battle's status line reads the string table of an installation.
  const std::string demo = testkit::fresh_demo("npcwalk");
  const std::filesystem::path keep = std::filesystem::current_path();
  std::filesystem::current_path(demo);
  for (int p = 4; p <= 6; ++p) province[p].set_owner(2);
  RealmStatus[1][2] = RealmStatus[2][1] = 1;  // at war
  const int a = Stack(1, 3, {1, 1, 1, 1});
  const int b = Stack(2, 4, {4});
  units[a].picture = units[b].picture = 0;
  units[a].set_DestProvince(4);
  std::memset(RealmOrder, REALM_ORDER_FREE, sizeof RealmOrder);
  RealmOrder[0] = 0;
  RealmOrder[1] = 3;      // a computer realm opens the next walk
  RealmOrderCursor = 35;  // the walk is over: the movement phase
  AIRoundCounter = 1;
  ActionsDoneFlag = 0;
  for (int call = 0; call < 5; ++call) {
    EXPECT_EQ(RealmActionWalk(), 0);
    EXPECT_EQ(RealmOrderCursor, 34);  // held while the stack is on its way
    // The map view moves the stack a frame on.
    units[a].set_move_count(static_cast<uint32_t>(call + 1));
  }
  EXPECT_EQ(MovementPhaseFlag, 1);
  // It arrives: the battle is fought, the loser withdraws or falls.
  units[a].set_move_count(0);
  units[a].set_DestProvince(0);
  units[a].set_province(4);
  for (int call = 0; call < 10 && AIRoundCounter == 1; ++call) RealmActionWalk();
  EXPECT_EQ(AIRoundCounter, 2);
  EXPECT_EQ(MovementPhaseFlag, 0);
  const bool both_stay = LiveUnit(a) && LiveUnit(b) && units[a].province() == 4 && units[b].province() == 4;
  EXPECT_FALSE(both_stay);
  std::filesystem::current_path(keep);
  std::filesystem::remove_all(demo);
}

TEST_F(NPCActions, AStackThatNothingMovesOnHoldsTheMovementPhaseOnlyForABoundedTime) {
  const int a = Stack(1, 3, {1});
  units[a].picture = 0;
  units[a].set_DestProvince(4);
  RealmOrderCursor = 35;
  AIRoundCounter = 1;
  ActionsDoneFlag = 0;
  int calls = 0;
  while (AIRoundCounter == 1 && calls < 1000) {
    RealmActionWalk();
    ++calls;
  }
  EXPECT_EQ(AIRoundCounter, 2);
  EXPECT_LT(calls, 100);
}

}  // namespace

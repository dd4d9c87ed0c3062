// The computer realms' searches, payments, triggers and tables on a small
// hand-made world.
#include <stdlib.h>

#include "platform/log.h"
#include "platform/paths.h"
#include "realm/ai_tables.h"
#include "realm/moves.h"
#include "realm_fixture.h"
#include "testkit/testkit.h"

namespace {

class Finders : public SmallWorld {};

TEST_F(Finders, UnitsHereCountsEachHeadTwiceAndSumsStrength) {
  Row(1);
  const int head = Stack(1, 2, {1, 2, 8});  // costs 2, 4, 6
  EXPECT_EQ(AIUnitsHere(2, 1), 4);
  EXPECT_EQ(UnitStrength, 2 + 2 + 4 + 6);
  EXPECT_EQ(UnitStackCount, 1);
  Stack(2, 3, {1});
  Stack(3, 3, {1});
  EXPECT_EQ(AIUnitsHere(3, ANY_REALM), 4);
  EXPECT_EQ(UnitStackCount, 2);
  EXPECT_EQ(AIUnitsHere(3, 1), 0);
  // A moving stack counts where its route leads.
  units[head].set_DestProvince(3);
  EXPECT_EQ(AIUnitsHere(2, 1), 0);
  EXPECT_EQ(AIUnitsHere(3, 1), 4);
  // A stack whose chain loops back on itself still ends.
  units[units[head].NextUnit].NextUnit = static_cast<int16_t>(head);
  EXPECT_GT(AIUnitsHere(3, 1), 0);
}

TEST_F(Finders, CanAffordTestsTheAllowanceOnlyUpTo5000Tenths) {
  struct Case {
    int realm, treasury, regency, allowance_held;
    int gold, regency_asked, allowance;
    bool want;
  };
  const Case cases[] = {
      {1, 5000, 10, 0, 1, 0, 1, false},   // small treasury: the allowance counts
      {1, 5001, 10, 0, 1, 0, 1, true},    // large treasury: it does not
      {1, 5000, 10, 20, 1, 0, 2, true},   // 20 tenths allow 2 bars of troops
      {1, 90, 10, 255, 10, 0, 0, false},  // 9 bars for a price of 10
      {1, 100, 10, 255, 10, 11, 0, false},
      {1, 100, 11, 255, 10, 11, 0, true},
      {23, 100, 0, 255, 10, 50, 0, true},  // realm 23 and 15 need no regency
      {15, 100, 0, 255, 10, 50, 0, true},
      {15, 6000, 0, 0, 700, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "realm " << c.realm << " treasury " << c.treasury << " gold " << c.gold);
    realm[c.realm].treasury = static_cast<uint16_t>(c.treasury);
    realm[c.realm].regency = static_cast<uint16_t>(c.regency);
    realm[c.realm].MusterAllowance = static_cast<uint8_t>(c.allowance_held);
    EXPECT_EQ(CanAfford(c.gold, c.regency_asked, c.allowance, c.realm), c.want);
  }
}

TEST_F(Finders, PayForItNeverGoesBelowZero) {
  realm[2].treasury = 55;
  realm[2].regency = 3;
  realm[2].MusterAllowance = 25;
  PayForIt(2, 5, 2, 2);
  EXPECT_EQ(realm[2].treasury, 5);
  EXPECT_EQ(realm[2].regency, 1);
  EXPECT_EQ(realm[2].MusterAllowance, 5);
  PayForIt(2, 5, 2, 2);
  EXPECT_EQ(realm[2].treasury, 0);
  EXPECT_EQ(realm[2].regency, 0);
  EXPECT_EQ(realm[2].MusterAllowance, 0);
}

TEST_F(Finders, FindHoldingKeepsTheHighestOrLowestAndNeverALevelZeroForHighest) {
  Row(1);
  Holding(2, 3, SYM_TEMPLE, 0);
  const int t4 = Holding(3, 3, SYM_TEMPLE, 4);
  const int t2 = Holding(4, 3, SYM_TEMPLE, 2);
  Holding(4, 5, SYM_TEMPLE, 6);  // another owner
  ASSERT_TRUE(FindHolding(1, 3, 0, SYM_TEMPLE, true));
  EXPECT_EQ(TargetHolding, t4);
  EXPECT_EQ(TargetProvince, 3);
  ASSERT_TRUE(FindHolding(1, 3, 4, 0, false));
  EXPECT_EQ(TargetHolding, t2);
  // Only the level 0 temple in province 2: the highest search fails and
  // leaves the targets as they were.
  EXPECT_FALSE(FindHolding(1, 3, 2, SYM_TEMPLE, true));
  EXPECT_EQ(TargetHolding, t2);
  // 254 as holding owner: any holding not of the province's owner.
  ASSERT_TRUE(FindHolding(ANY_REALM, ANY_REALM, 4, SYM_TEMPLE, true));
  EXPECT_EQ(TargetHolding, t2 + 1);
}

TEST_F(Finders, AGuildWithThreeRoutesTakesNoMore) {
  Row(1);
  const int g = Holding(2, 1, SYM_GUILD, 3);
  TargetProvince = 5;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(npc_traderoute(g), 1);
  EXPECT_EQ(places[g].iRoute1(), 5u);
  EXPECT_EQ(places[g].iRoute3(), 5u);
  EXPECT_EQ(npc_traderoute(g), 0);
  const int law = Holding(2, 1, SYM_LAW, 3);
  EXPECT_EQ(npc_traderoute(law), 0);
}

TEST_F(Finders, NotHoldingSkipsProvincesWithTheKindAndDamagedChains) {
  Row(1);
  Holding(1, 1, SYM_LAW, 1);
  const int loop = Holding(2, 1, SYM_GUILD, 1);
  places[loop].next = 0;
  province[2].first_holding = static_cast<int16_t>(loop);
  places[loop].next = 0;
  ASSERT_TRUE(FindNotHolding(1, SYM_LAW, false));
  EXPECT_EQ(TargetProvince, 2);
  // A chain that leaves the table does not qualify.
  province[2].first_holding = 999;
  places[999].set_kind(SYM_GUILD);
  places[999].next = 5;
  ASSERT_TRUE(FindNotHolding(1, SYM_LAW, false));
  EXPECT_EQ(TargetProvince, 3);
}

TEST_F(Finders, CheckHoldLevelsLogsItsLineOnEveryCall) {
  Row(1);
  province[2].set_level(3);
  province[2].set_source_potential(1);
  Holding(2, 1, SYM_LAW, 2);
  Holding(2, 1, SYM_SOURCE, 1);
  char dir[] = "/tmp/dvholdlog.XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  dv::set_install_dir(dir);
  dv::reset_log_state();
  fVerbose = 1;
  EXPECT_TRUE(CheckHoldLevels(2, SYM_LAW));      // 2 below the level 3
  EXPECT_FALSE(CheckHoldLevels(2, SYM_SOURCE));  // 1 reaches the potential 1
  fVerbose = 0;
  const std::string log = testkit::read_text(std::string(dir) + "/rand.log");
  dv::reset_log_state();
  dv::set_install_dir("");
  testkit::run("rm -rf " + std::string(dir));
  const std::string line = "   \tCheckHoldLevels 14 - Failed\n";
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(line, first + line.size()), std::string::npos) << log;
}

// A castle is sought where the test for one fails: the line tells of that
// province, not of one that has a castle.
TEST_F(Finders, ACastleIsSoughtWhereTheTestForOneFails) {
  Row(1);
  Province(6, 600, 100, 2);  // the row's end borders realm 2
  Holding(5, 1, SYM_CASTLE, 1);
  Script::fill = 0;  // the 1-in-3 chance comes up
  char dir[] = "/tmp/dvcastlelog.XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  dv::set_install_dir(dir);
  dv::reset_log_state();
  fVerbose = 1;
  ActingRealm = 1;
  // Province 5 borders realm 2 but holds a castle: nothing is found.
  EXPECT_FALSE(FindProvince(32));
  province[5].first_holding = 0;
  ASSERT_TRUE(FindProvince(32));
  EXPECT_EQ(TargetProvince, 5);
  fVerbose = 0;
  const std::string log = testkit::read_text(std::string(dir) + "/rand.log");
  dv::reset_log_state();
  dv::set_install_dir("");
  testkit::run("rm -rf " + std::string(dir));
  // Provinces 1..4 and then 5 fail the test; the castle's call says nothing.
  const std::string line = "   DoIHaveHolding 13 - Failed\n";
  int lines = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 4 + 5) << log;
}

TEST_F(Finders, CanEnterProvinceByStandAndPresence) {
  Row(1);
  Province(6, 600, 100, 4);
  struct Case {
    int a, b, status;
    bool stack_of_a_there, occupied_by_a, want;
  };
  const Case cases[] = {
      {2, 2, 2, false, false, true},   // own
      {2, 23, 2, false, false, true},  // the wild realm's and realm 3's land is open
      {2, 3, 2, false, false, true},
      {23, 4, 2, false, false, true},  // and the wild realm goes anywhere
      {2, 4, 1, false, false, true},   // at war
      {2, 4, 3, false, false, true},   // at peace
      {2, 4, 2, false, false, false},  // neither
      {2, 4, 2, true, false, true},    // already there
      {2, 4, 2, false, true, true},    // occupying it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " into " << c.b << " at " << c.status);
    for (UnitRecord& u : units) u = UnitRecord{}, u.NextUnit = -1;
    if (c.a < MATRIX_COLUMNS && c.b < MATRIX_COLUMNS) RealmStatus[c.a][c.b] = RealmStatus[c.b][c.a] = static_cast<uint8_t>(c.status);
    province[6].set_realm2(c.occupied_by_a ? static_cast<uint32_t>(c.a) : 0);
    if (c.stack_of_a_there) Stack(c.a, 6, {1});
    EXPECT_EQ(CanEnterProvince(c.a, c.b, 6), c.want);
  }
}

TEST_F(Finders, TriggersFindTheRealmThatMeetsEveryBit) {
  Row(1);
  Province(5, 500, 100, 7);
  Province(6, 600, 100, 7);
  ActingRealm = 1;
  EXPECT_EQ(TestTriggers(0), 1);
  // BRK alone: the acting realm itself as soon as it is broke.
  realm[1].treasury = 4;
  EXPECT_EQ(TestTriggers(TRIG_BRK), 1);
  realm[1].treasury = 5;
  EXPECT_EQ(TestTriggers(TRIG_BRK), 0);
  // OCC: the owner of the first province the acting realm occupies.
  province[6].set_realm2(1);
  province[5].set_realm2(1);
  EXPECT_EQ(TestTriggers(TRIG_OCC), 7);
  EXPECT_EQ(TargetProvince, 5);
  // INV: an unfriendly realm's stack in one of the acting realm's provinces.
  EXPECT_EQ(TestTriggers(TRIG_INV), 0);
  Stack(7, 2, {1});
  EXPECT_EQ(TestTriggers(TRIG_INV), 0);  // at peace
  RealmStatus[1][7] = 2;
  EXPECT_EQ(TestTriggers(TRIG_INV), 7);
  // SCR with ADJ: realm 7 acted against realm 1 and borders it.
  EXPECT_EQ(TestTriggers(TRIG_SCR | TRIG_ADJ), 0);
  RealmStatus[1][7] |= 0x80;
  EXPECT_EQ(TestTriggers(TRIG_SCR | TRIG_ADJ), 7);
  // BIG: the first realm with more income.
  realm[1].income = 10;
  realm[9].income = 11;
  EXPECT_EQ(TestTriggers(TRIG_BIG), 9);
  // Bit 0x0100: the first realm at war gives its enemy.
  RealmStatus[12][30] = 1;
  EXPECT_EQ(TestTriggers(TRIG_ALY_AT_WAR), 30);
}

TEST_F(Finders, FindProvinceMusterAndFindUnitMostStacks) {
  Row(1);
  ActingRealm = 1;
  for (int p = 1; p <= 6; ++p) province[p].set_level(p <= 2 ? 1 : 4);
  Stack(1, 3, {1});
  Stack(1, 4, {1});
  Stack(1, 4, {1});
  // Type 2 (action 38) needs province level 3: provinces 3..6, fewest units
  // of the realm first: province 5.
  ASSERT_TRUE(FindProvince(38));
  EXPECT_EQ(TargetProvince, 5);
  province[5].set_muster_count(4);  // mustered out
  ASSERT_TRUE(FindProvince(38));
  EXPECT_EQ(TargetProvince, 6);
  // Action 25 has no province rule.
  EXPECT_FALSE(FindProvince(25));
  // The stack standing with most stacks of the realm.
  ASSERT_TRUE(FindUnit(1, 2));
  EXPECT_EQ(TargetUnitProvince, 4);
  // Action 75: the lowest province level below 10.
  ASSERT_TRUE(FindProvince(75));
  EXPECT_EQ(TargetProvince, 1);
}

// Destroy troops (74) walks the target's stacks where the caster has a
// source of level 5 and spares the unit the target's own regent leads.
TEST_F(Finders, DestroyTroopsSparesTheUnitOfTheTargetsRegent) {
  struct Case {
    const char* leader;  // who leads the lone unit
    bool found;
  };
  const Case cases[] = {{"target's regent", false}, {"caster's regent", true}, {"nobody", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leader);
    for (UnitRecord& u : units) u = UnitRecord{}, u.NextUnit = -1, u.picture = -1;
    for (HoldingRecord& h : places) h = HoldingRecord{};
    for (ProvinceRecord& pr : province) pr.first_holding = 0;
    for (RegentRecord& g : regents) g.led_unit = 0;
    Row(2);
    ActingRealm = 1;
    Holding(3, 1, SYM_SOURCE, 5);
    const int lone = Stack(2, 3, {1});
    realm[1].set_regent(1);
    realm[2].set_regent(3);
    const int target_ruler = 3, caster_ruler = 1;
    if (c.leader[0] == 't') regents[target_ruler].led_unit = static_cast<int16_t>(lone);
    if (c.leader[0] == 'c') regents[caster_ruler].led_unit = static_cast<int16_t>(lone);
    Script::fill = 0;  // every 1-in-4 roll comes up
    TargetUnit = TargetProvince = 0;
    EXPECT_EQ(FindUnit(2, 74), c.found);
    if (c.found) {
      EXPECT_EQ(TargetUnit, lone);
      EXPECT_EQ(TargetProvince, 3);
    }
  }
}

TEST_F(Finders, DistanceWalksGreedilyAndEnds) {
  Row(1);
  EXPECT_EQ(ProvinceDistance(1, 4, 0, false), 2);
  // An impassable link stops a passable-only walk.
  Link(2, 3, 4);
  EXPECT_EQ(ProvinceDistance(1, 4, 0, false), 1);
  EXPECT_EQ(ProvinceDistance(1, 4, 0, true), 2);
  // From the goal itself the walk wanders to the row's end, as from any
  // other province: a stack already there is not the nearest.
  EXPECT_EQ(ProvinceDistance(1, 1, 0, true), 5);
  EXPECT_EQ(ProvinceDistance(3, 3, 0, true), 2);  // 3, 2, 1: the first of two as near
}

TEST_F(Finders, FindRealmAndEnemyRealm) {
  Row(1);
  Province(6, 600, 100, 9);
  ActingRealm = 1;
  for (int r = 1; r < REALM_COUNT; ++r) RealmReaction[r][1] = 0;
  RealmReaction[9][1] = 10;
  RealmStatus[9][1] = 2;
  Script::fill = 0;
  ASSERT_TRUE(FindRealm());
  EXPECT_EQ(TargetRealm, 9);  // 10 + 15 for the border
  RealmStatus[9][1] = 5;
  EXPECT_FALSE(FindRealm());
  // Enemy: the first realm at war, else for action 5 any realm.
  EXPECT_FALSE(FindEnemyRealm(1, 23));
  EXPECT_TRUE(FindEnemyRealm(1, 5));
  EXPECT_EQ(TargetRealm, ANY_REALM);
  RealmStatus[1][14] = 1;
  EXPECT_TRUE(FindEnemyRealm(1, 23));
  EXPECT_EQ(TargetRealm, 14);
}

TEST_F(Finders, WeakestHoldingLeavesOutTheRegentsKindAndClaimsPreferTheRivalsLaw) {
  Row(1);
  Province(6, 600, 100, 4);
  ActingRealm = 1;
  realm[1].set_regent(7);
  regents[7].set_class1(4);  // a priest: temples are kept
  const int temple = Holding(2, 1, SYM_TEMPLE, 1);
  const int guild = Holding(3, 1, SYM_GUILD, 2);
  Holding(3, 1, SYM_SOURCE, 3);
  EXPECT_EQ(FindWeakestHolding(), HoldingValue(guild));
  EXPECT_EQ(TargetHolding, guild);
  regents[7].set_class1(1);
  EXPECT_EQ(FindWeakestHolding(), HoldingValue(temple));
  // Claims: in the realm's own provinces a law holding of the rival first.
  TargetHolding = 0;
  const int rival_temple = Holding(4, 4, SYM_TEMPLE, 2);
  const int law = Holding(5, 4, SYM_LAW, 1);
  Script::fill = 0;
  EXPECT_EQ(FindHoldingToClaim(4, 0), HoldingValue(law));
  EXPECT_EQ(SecondHolding, law);
  // None in the realm's own provinces: the rival's holdings anywhere, the
  // lower level scoring higher (regard 50 + (10 - level) x 3).
  province[4].set_owner(4);
  province[5].set_owner(4);
  Holding(6, 4, SYM_TEMPLE, 3);
  EXPECT_EQ(FindHoldingToClaim(4, 0), HoldingValue(rival_temple));
  EXPECT_EQ(SecondHolding, rival_temple);
  EXPECT_EQ(FindHoldingToClaim(9, 0), 0);
}

TEST_F(Finders, ActionListsAndAllowedActions) {
  // Each list ends with a pass; a roll takes the first threshold at least as high.
  for (int m = 0; m < AI_MODE_COUNT; ++m) {
    const AIActionList& l = ModeActionList(m);
    ASSERT_GT(l.count, 0);
    EXPECT_EQ(l.pairs[l.count - 1].threshold, 99);
    EXPECT_EQ(l.pairs[l.count - 1].action, AI_PASS);
  }
  EXPECT_EQ(ActionFromList(0, 0), 32);
  EXPECT_EQ(ActionFromList(0, 25), 32);
  EXPECT_EQ(ActionFromList(0, 26), 1);
  EXPECT_EQ(ActionFromList(48, 91), AI_PASS);
  // Pairs whose threshold repeats an earlier one are never drawn.
  for (int roll = 0; roll < 100; ++roll) {
    const int a = ActionFromList(34, roll);
    EXPECT_TRUE(a != 58 && a != 59 && a != 60) << roll;
    EXPECT_NE(ActionFromList(37, roll), 11) << roll;
  }
  // A mode without a list passes.
  EXPECT_EQ(ActionFromList(99, 10), AI_PASS);
  EXPECT_STREQ(AIModeName(46), "SCREW_BACK_BIGGER");
  EXPECT_FALSE(NPCActionAllowed(0, 12));
  EXPECT_TRUE(NPCActionAllowed(0, 81));
  EXPECT_TRUE(NPCActionAllowed(1, 14));
  EXPECT_FALSE(NPCActionAllowed(1, 15));
  EXPECT_TRUE(NPCActionAllowed(2, 15));
  EXPECT_EQ(NPCActionTextId(61), 21);
}

TEST_F(Finders, InitialRecordsAndWarTargets) {
  InitRealmAIRecords();
  const AIRecord r1 = LoadAIRecord(1);
  EXPECT_EQ(r1.mode, 1);
  EXPECT_EQ(r1.modeChangeChance, 4);
  EXPECT_EQ(r1.candidateModes[0], 9);
  EXPECT_EQ(r1.candidateWeights[9], 4);
  EXPECT_EQ(r1.triggers[0].condition, 1025);
  EXPECT_EQ(r1.triggers[7].condition, 296);
  EXPECT_EQ(r1.triggers[7].newMode, 16);
  EXPECT_EQ(r1.triggers[7].chance, 99);
  EXPECT_EQ(LoadAIRecord(0).mode, 99);
  EXPECT_EQ(AIMode(17), 42);
  // The record bytes round-trip.
  AIRecord r = LoadAIRecord(29);
  r.triggers[3].condition = 0xBEEF;
  StoreAIRecord(29, r);
  EXPECT_EQ(RealmAIRecord[29][24 + 12], 0xEF);
  EXPECT_EQ(RealmAIRecord[29][24 + 13], 0xBE);
  EXPECT_EQ(LoadAIRecord(29).triggers[3].condition, 0xBEEF);
  // A war target that names no realm counts as unset.
  for (int t : {0, 52, 254, 255}) {
    SetAIWarTarget(3, t);
    EXPECT_EQ(AIWarTarget(3), 0) << t;
  }
  for (int t : {1, 34, 35, 51}) {
    SetAIWarTarget(3, t);
    EXPECT_EQ(AIWarTarget(3), t);
  }
}

}  // namespace

// The mover's paths and their price, refused and unaffordable moves, road
// building and the road network's reach, on a small hand-made world.
#include "gamestate/charstore.h"
#include "domain/domain_screen.h"
#include "gamestate/units.h"
#include "realm/moves.h"
#include "realm_fixture.h"

namespace {

class Moves : public SmallWorld {
 protected:
  void SetUp() override {
    SmallWorld::SetUp();
    Row(1);
    InPlay(1);
    ActingRealm = 1;
    realm[1].treasury = 1000;
  }
};

TEST_F(Moves, APathIsPlannedLegByLegAndPaidPerUnitAndBorder) {
  // Links of crossing cost 2 (kind 1) along the row.
  for (int p = 1; p <= 6; ++p)
    for (ProvinceLink& l : province[p].links)
      if (l.province) l.kind = 1;
  const int head = Stack(1, 1, {1, 1, 1});
  TargetUnit = head;
  TargetProvince = 4;
  EXPECT_EQ(npc_move(1), 1);
  EXPECT_EQ(units[head].DestProvince(), 2u);
  // Then the link from 2 to 3 and from 3 to 4 (each the link's index + 1).
  EXPECT_EQ(units[head].DestPath1(), 2u);
  EXPECT_EQ(units[head].DestPath2(), 2u);
  EXPECT_EQ(units[head].DestPath3(), 0u);
  EXPECT_EQ(realm[1].treasury, 1000 - 3 * 3 * 2);
  // From a province named by 0: where the stack is headed.
  EXPECT_EQ(UnitPathProvince(head), 4);
}

TEST_F(Moves, ARealmItMayNotEnterOrABorderItCannotPayStopsThePath) {
  const int head = Stack(1, 1, {1, 1});
  Province(4, 400, 100, 5);
  RealmStatus[1][5] = RealmStatus[5][1] = 2;
  TargetUnit = head;
  // The goal itself refused: nothing happens.
  TargetProvince = 4;
  EXPECT_EQ(npc_move(1), 0);
  EXPECT_EQ(units[head].DestProvince(), 0u);
  EXPECT_EQ(realm[1].treasury, 1000);
  // A goal beyond a refused province: no way round on the row.
  Province(5, 500, 100, 1);
  TargetProvince = 5;
  EXPECT_EQ(npc_move(1), 0);
  // Only the first leg is affordable: it stays recorded and paid.
  RealmStatus[1][5] = RealmStatus[5][1] = 3;
  for (ProvinceLink& l : province[2].links)
    if (l.province == 3) l.kind = 3;  // cost 4
  realm[1].treasury = 5;
  TargetProvince = 3;
  EXPECT_EQ(npc_move(1), 0);
  EXPECT_EQ(units[head].DestProvince(), 2u);
  EXPECT_EQ(realm[1].treasury, 5);  // the first link costs 0
  // The border skill of the regent's character makes the crossing dearer.
  realm[1].treasury = 1000;
  realm[1].set_regent(5);
  InitCharacterStore();
  StoredCharacter(5)->record[55] = 3;
  EXPECT_EQ(npc_move(1), 1);
  ClearCharacterStore();
  EXPECT_EQ(realm[1].treasury, 1000 - 2 * 3 - 2 * 7);
}

TEST_F(Moves, ThePlayersOrderIsBoundedByTheStraightLine) {
  // A detour far from the goal is not taken for the player's stack.
  HomeRealm = 1;
  const int head = Stack(1, 1, {1});
  Province(7, 150, 5000, 1);
  Link(1, 7);
  Link(7, 3);
  for (ProvinceLink& l : province[2].links) l = {0, 0};
  for (ProvinceLink& l : province[1].links)
    if (l.province == 2) l = {0, 0};
  TargetUnit = head;
  TargetProvince = 3;
  iPendingSound = 0;
  EXPECT_EQ(npc_move(1), 0);
  EXPECT_EQ(iPendingSound, 32354);
  EXPECT_EQ(units[head].DestProvince(), 0u);
}

TEST_F(Moves, PathsEndInACircleOfProvinces) {
  // 1 - 2 - 3 - 1 in a ring with the goal unreachable: every province is
  // tried once and the search ends.
  for (int p = 1; p <= 6; ++p)
    for (ProvinceLink& l : province[p].links) l = {0, 0};
  Link(1, 2);
  Link(2, 3);
  Link(3, 1);
  const int head = Stack(1, 1, {1});
  TargetUnit = head;
  TargetProvince = 6;
  EXPECT_EQ(npc_move(1), 0);
}

TEST_F(Moves, RoadsAreLaidBothWaysAndADeadEndLaysNone) {
  TargetProvince = 4;
  EXPECT_EQ(BuildRoad(1), 1);
  for (int p = 1; p < 4; ++p)
    for (int q : {p + 1}) {
      for (const ProvinceLink& l : province[p].links)
        if (l.province == q) { EXPECT_EQ(l.kind, 9) << p << "-" << q; }
      for (const ProvinceLink& l : province[q].links)
        if (l.province == p) { EXPECT_EQ(l.kind, 9) << q << "-" << p; }
    }
  for (const ProvinceLink& l : province[4].links)
    if (l.province == 5) { EXPECT_EQ(l.kind, 0); }
  // No way to the goal (an impassable link): nothing changes, and the greedy
  // walk, which would turn back and forth, ends.
  for (ProvinceLink& l : province[5].links)
    if (l.province == 6) l.kind = 4;
  TargetProvince = 6;
  EXPECT_EQ(BuildRoad(4), 0);
  for (const ProvinceLink& l : province[4].links)
    if (l.province == 5) { EXPECT_EQ(l.kind, 0); }
}

TEST_F(Moves, ARoadWhoseNearestStepTurnsBackIsNotBuilt) {
  // From 1 the nearest neighbour to the goal 4 is 2; from 2 it is 1 again,
  // though 2 also borders 3, which borders the goal.
  for (int p = 1; p <= 6; ++p)
    for (ProvinceLink& l : province[p].links) l = {0, 0};
  Province(1, 500, 0, 1);
  Province(2, 600, 290, 1);
  Province(3, 900, 600, 1);
  Province(4, 1000, 0, 1);
  Link(1, 2);
  Link(2, 3);
  Link(3, 4);
  TargetProvince = 4;
  EXPECT_EQ(BuildRoad(1), 0);
  for (int p = 1; p <= 4; ++p)
    for (const ProvinceLink& l : province[p].links) EXPECT_EQ(l.kind, 0) << p << "-" << int{l.province};
  // The nearest step reaching the goal ends the road even from the goal's
  // own neighbour back to it.
  EXPECT_EQ(BuildRoad(3), 1);
  for (const ProvinceLink& l : province[3].links)
    if (l.province == 4) {
      EXPECT_EQ(l.kind, 9);
    }
}

TEST_F(Moves, TheRoadNetworkJoinsTerrainsThroughUsableProvinces) {
  for (int p = 1; p <= 6; ++p) province[p].set_terrain(1);
  EXPECT_EQ(RoadNetworkReach(1, 1), 0);  // no road at all
  TargetProvince = 4;
  ASSERT_EQ(BuildRoad(1), 1);
  EXPECT_EQ(RoadNetworkReach(1, 1), 0);  // one terrain only
  EXPECT_TRUE(RoadVisited(4));
  EXPECT_FALSE(RoadVisited(5));
  province[4].set_terrain(2);
  EXPECT_EQ(RoadNetworkReach(1, 1), 1);
  // A province of a realm not at peace with the user cuts the network.
  province[3].set_owner(6);
  RealmStatus[6][1] = 2;
  EXPECT_EQ(RoadNetworkReach(1, 1), 0);
  EXPECT_FALSE(RoadVisited(4));
  RealmStatus[6][1] = 3;
  EXPECT_EQ(RoadNetworkReach(1, 1), 1);
  // The trade partner of the realm's province 1 by road.
  SecondProvince = 1;
  ASSERT_TRUE(FindTradePartner(1));
  EXPECT_EQ(TargetProvince, 4);
}

// A castle at war with the leaving unit's realm holds it back unless enough
// of the castle's enemies stand in the province; the wild realm's castles
// hold only while their available mark is set, named or not.
TEST_F(Moves, TheWildRealmsCastlesHoldOnlyWhileAvailable) {
  struct Case {
    bool named, available;
    bool may_leave;
  };
  const Case cases[] = {{false, false, true}, {true, false, true}, {false, true, false}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "named " << c.named << " available " << c.available);
    for (UnitRecord& u : units) u = UnitRecord{}, u.NextUnit = -1, u.picture = -1;
    for (HoldingRecord& h : places) h = HoldingRecord{};
    for (ProvinceRecord& pr : province) pr.first_holding = 0;
    Row(1);
    RealmStatus[WILD_REALM][2] = 1;
    RealmStatus[2][WILD_REALM] = 1;
    const int castle = Holding(3, WILD_REALM, SYM_CASTLE, 5);
    places[castle].name = c.named ? 1 : 0;
    places[castle].set_available(c.available ? 1 : 0);
    const int head = Stack(2, 3, {1});
    EXPECT_EQ(SiegeAllowsLeave(3, head), c.may_leave);
  }
}

}  // namespace

// Units and stacks.
#include <algorithm>
#include <cstring>
#include <random>

#include "gs_fixture.h"
#include "gamestate/domain_turn.h"
#include "gamestate/domain_view.h"
#include "platform/services/domain_screen.h"
#include "testkit/service_bases.h"

namespace {

// Builds a stack of the given icons for realm r in province p from slot
// `first` on; returns the head.
int MakeChain(int first, int r, int p, const std::vector<int>& icons) {
  for (size_t i = 0; i < icons.size(); ++i) {
    UnitRecord& u = units[first + static_cast<int>(i)];
    u = UnitRecord{};
    u.set_Realm(static_cast<uint32_t>(r));
    u.set_Icon(static_cast<uint32_t>(icons[i]));
    u.set_hidden(1);
    u.figure = UnitFigureKind[icons[i] < 32 ? icons[i] : 0];
    u.picture = -1;
    if (i == 0)
      u.set_province(static_cast<uint32_t>(p));
    else
      u.set_not_head(1);
    u.NextUnit = static_cast<int16_t>(i + 1 < icons.size() ? first + static_cast<int>(i) + 1 : -1);
  }
  return first;
}

int LiveUnits() {
  int n = 0;
  for (int u = 1; u < MAX_UNITS; ++u) n += units[u].Realm() != 0;
  return n;
}

}  // namespace

TEST_F(GameState, CreateJoinsAStackUntilItIsFull) {
  ClearUnits();
  HomeRealm = 11;
  const int first = CreateUnit(30, 1, 0, 4, 0);
  ASSERT_GT(first, 0);
  EXPECT_EQ(units[first].figure, UnitFigureKind[1]);
  EXPECT_EQ(units[first].upkeep_gold(), 1u);
  for (int i = 1; i < 15; ++i) {
    const int u = CreateUnit(30, 1, 0, 4, 0);
    EXPECT_EQ(units[u].not_head(), 1u);
    EXPECT_EQ(units[u].province(), 0u);
  }
  EXPECT_EQ(StackLength(first), 15);
  const int sixteenth = CreateUnit(30, 1, 0, 4, 0);
  EXPECT_EQ(units[sixteenth].not_head(), 0u);
  EXPECT_EQ(units[sixteenth].province(), 30u);
  EXPECT_EQ(StackLength(sixteenth), 1);
  // A stack on the march is not joined either.
  units[sixteenth].set_DestProvince(31);
  const int another = CreateUnit(30, 1, 0, 4, 0);
  EXPECT_EQ(units[another].not_head(), 0u);
  ExpectValid({.strict = true});
}

TEST_F(GameState, CreatedUnitsAreSeenOnlyNearFriends) {
  ClearUnits();
  HomeRealm = 11;
  const int foreign = CreateUnit(30, 1, 0, 4, 0);
  EXPECT_EQ(units[foreign].hidden(), 1u);
  const int own = CreateUnit(30, 1, 0, 11, 0);
  EXPECT_EQ(units[own].hidden(), 0u);
  EXPECT_EQ(units[foreign].hidden(), 0u);  // the province was revealed
  // A realm bound to the home realm counts as a friend.
  RealmStatus[6][11] = 5;
  const int ally = CreateUnit(40, 1, 0, 6, 0);
  EXPECT_EQ(units[ally].hidden(), 0u);
  EXPECT_TRUE(FriendlyUnitInProvince(11, 40));
  EXPECT_FALSE(FriendlyUnitInProvince(11, 41));
}

TEST_F(GameState, SplittingCutsOnceAtTheLimit) {
  ClearUnits();
  const int h = MakeChain(100, 4, 30, std::vector<int>(31, 1));
  units[h].set_hidden(0);
  EXPECT_EQ(SplitTooBigStack(h, 0), 0);
  EXPECT_EQ(StackLength(h), 15);
  const int n = 115;
  EXPECT_EQ(units[n].not_head(), 0u);
  EXPECT_EQ(units[n].province(), 30u);
  EXPECT_EQ(units[n].hidden(), 0u);
  EXPECT_EQ(StackLength(n), 16);  // cut once, not again
  EXPECT_EQ(SplitTooBigStack(h, 0), 1);
  // Under the lowest memory switch the limit is 7.
  iStackLimit = 7;
  EXPECT_EQ(SplitTooBigStack(n, 0), 0);
  EXPECT_EQ(StackLength(n), 7);
  EXPECT_EQ(StackLength(122), 9);
}

TEST_F(GameState, CheckLeaderPicksTheFirstBest) {
  ClearUnits();
  // The last unit rates highest (a knight, weight 6): it heads the stack.
  int h = MakeChain(10, 4, 30, {1, 1, 1, 8});
  units[h].set_DestProvince(31);
  units[h].set_DestPath1(2);
  EXPECT_EQ(CheckLeader(h, 0), 13);
  EXPECT_EQ(Chain(13), (std::vector<int>{13, 10, 11, 12}));
  EXPECT_EQ(units[13].not_head(), 0u);
  EXPECT_EQ(units[13].province(), 30u);
  EXPECT_EQ(units[13].DestProvince(), 31u);
  EXPECT_EQ(units[13].DestPath1(), 2u);
  EXPECT_EQ(units[10].not_head(), 1u);
  EXPECT_EQ(units[10].province(), 0u);
  ExpectValid();
  // Equal ratings: the unit nearer the head wins.
  h = MakeChain(20, 4, 32, {1, 8, 3, 8});
  EXPECT_EQ(CheckLeader(h, 0), 21);
  EXPECT_EQ(Chain(21), (std::vector<int>{21, 20, 22, 23}));
  // The head itself when it is the best.
  h = MakeChain(30, 4, 33, {8, 8});
  EXPECT_EQ(CheckLeader(h, 0), 30);
}

TEST_F(GameState, LeaderRatings) {
  ClearUnits();
  units[10].set_Icon(39);
  units[10].figure = 1039;
  EXPECT_EQ(LeaderRating(10), 1000);  // even slot: no bonus for its portrait
  units[11] = units[10];
  EXPECT_EQ(LeaderRating(11), 1500);
  units[11].set_Icon(61);
  EXPECT_EQ(LeaderRating(11), 1500);
  units[11].set_Icon(17);
  units[11].figure = 25;
  EXPECT_EQ(LeaderRating(11), 8);
  units[11].figure = 999;
  EXPECT_EQ(LeaderRating(11), 8);
  // A figure of 1000 is a character id for the rating, but does not make a
  // leader unit.
  units[11].figure = 1000;
  EXPECT_EQ(LeaderRating(11), 1008);
  EXPECT_FALSE(IsLeaderUnit(11));
  units[11].figure = 1001;
  EXPECT_TRUE(IsLeaderUnit(11));
}

TEST_F(GameState, JoiningMakesTheStackVisibleWhenEitherWas) {
  ClearUnits();
  const int a = MakeChain(10, 4, 30, {1, 1});
  const int b = MakeChain(20, 4, 30, {1, 3});
  units[a].set_hidden(0);
  // Equal ratings: b heads the joined stack.
  EXPECT_EQ(JoinUnits(a, b, 0), b);
  EXPECT_EQ(Chain(b), (std::vector<int>{20, 21, 10, 11}));
  EXPECT_EQ(units[a].hidden(), 0u);
  EXPECT_EQ(units[b].hidden(), 0u);
  EXPECT_EQ(units[a].province(), 0u);
  EXPECT_EQ(units[a].not_head(), 1u);
  ExpectValid();
  // Joining a stack to itself or to a member of its own chain changes nothing.
  EXPECT_EQ(JoinUnits(b, b, 0), b);
  JoinUnits(b, 10, 0);
  EXPECT_EQ(Chain(b), (std::vector<int>{20, 21, 10, 11}));
  ExpectValid();
}

TEST_F(GameState, StacksJoinedByThePlayerAnswerWithTheMoveSound) {
  ClearUnits();
  const int a = MakeChain(10, 4, 30, {1, 1});
  const int b = MakeChain(20, 4, 30, {3});
  // The unit sound the realm map is asked to make pending: its icon and
  // action (1: told to move).
  static struct : testkit::DomainScreenBase {
    std::vector<std::pair<int, int>> pending;
    void SetPendingUnitSound(int icon, int action) override { pending.emplace_back(icon, action); }
  } map;
  map.pending.clear();
  set_domain_screen(&map);
  JoinStacksByPlayer(a, b);
  EXPECT_EQ(map.pending, (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_EQ(Chain(StackHead(a)).size(), 3u);
  set_domain_screen(nullptr);
  ExpectValid();
}

TEST_F(GameState, PathProvinceFollowsTheRouteFromTheDestination) {
  ClearUnits();
  MakeChain(10, 4, 30, {1});
  EXPECT_EQ(UnitPathProvince(10), 30);
  units[10].set_DestProvince(31);
  EXPECT_EQ(UnitPathProvince(10), 31);
  const int l1 = province[31].links[1].province;
  ASSERT_NE(l1, 0);
  units[10].set_DestPath1(2);
  EXPECT_EQ(UnitPathProvince(10), l1);
  const int l2 = province[l1].links[0].province;
  units[10].set_DestPath2(1);
  EXPECT_EQ(UnitPathProvince(10), l2);
  units[10].set_DestPath3(9);  // not a link number: the route stops
  EXPECT_EQ(UnitPathProvince(10), l2);
}

TEST_F(GameState, LosingARulerHandsTheRealmToTheOtherLeader) {
  const int ruler = regents[7].led_unit;  // realm 4's first regent rules it
  const int other = regents[8].led_unit;
  ASSERT_GT(ruler, 0);
  ASSERT_GT(other, 0);
  ASSERT_EQ(realm[4].regent(), 7u);
  regents[8].icon = 70;  // the portrait of a leader who does not rule
  HomeRealm = 11;
  DeleteUnit(ruler, 0, 1);
  EXPECT_EQ(units[ruler].Realm(), 0u);
  EXPECT_EQ(regents[7].led_unit, -1);
  EXPECT_EQ(realm[4].regent(), 8u);
  EXPECT_EQ(realm[4].regency, 0);
  EXPECT_EQ(regents[8].icon, 37);
  ExpectValid({.strict = true});
  // With nobody left to lead, the realm has no regent.
  DeleteUnit(other, 0, 1);
  EXPECT_EQ(realm[4].regent(), 0u);
  ExpectValid({.strict = true});
}

TEST_F(GameState, LosingTheHomeRulerInANetworkGameFreesHisStack) {
  RecordingNet::install();
  RecordingNet::game = true;
  HomeRealm = 4;
  static int panels;
  panels = 0;
  static struct : testkit::DomainScreenBase {
    bool DomainMapUp() override { return true; }
    void ShowDefeatPanelAndWait() override { ++panels; }
  } map;
  set_domain_screen(&map);
  const int ruler = regents[7].led_unit;
  const std::vector<int> stack = Chain(ruler);
  ASSERT_GT(stack.size(), 1u);
  DeleteUnit(ruler, 1, 1);
  for (int u : stack) EXPECT_EQ(units[u].Realm(), 0u) << u;
  int deletes = 0;
  for (auto& m : RecordingNet::unit_messages) deletes += m.second == "DELETE UNIT";
  EXPECT_EQ(deletes, static_cast<int>(stack.size()));
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(fGameOver, 1);
  // The realm passed to the other regent; should he fall too, the panel
  // does not open again.
  EXPECT_EQ(realm[4].regent(), 8u);
  EXPECT_EQ(CheckRegentLost(), 0);
  regents[8].led_unit = -1;
  EXPECT_EQ(CheckRegentLost(), 1);
  EXPECT_EQ(panels, 1);
  ExpectValid({.strict = true});
}

TEST_F(GameState, MakeStackDetachesAUnit) {
  ClearUnits();
  const int h = MakeChain(10, 4, 30, {8, 1, 3, 1});
  units[h].set_hidden(0);
  EXPECT_EQ(MakeStack(12, 0), 13);
  EXPECT_EQ(Chain(10), (std::vector<int>{10, 11, 13}));
  EXPECT_EQ(units[12].not_head(), 0u);
  EXPECT_EQ(units[12].province(), 30u);
  EXPECT_EQ(units[12].hidden(), 0u);
  EXPECT_EQ(units[12].NextUnit, -1);
  ExpectValid();
  // The head leaves: the next unit takes over the stack.
  EXPECT_EQ(MakeStack(10, 0), 11);
  EXPECT_EQ(units[11].province(), 30u);
  EXPECT_EQ(Chain(11), (std::vector<int>{11, 13}));
  EXPECT_EQ(MakeStack(12, 0), -1);
  ExpectValid();
}

TEST_F(GameState, TransportJoinsAStackAtTheDestination) {
  ClearUnits();
  HomeRealm = 11;
  MakeChain(10, 4, 30, {1, 1, 1});
  MakeChain(20, 4, 31, {8});
  TransportUnit(11, 31, 0);
  EXPECT_EQ(Chain(10), (std::vector<int>{10, 12}));
  EXPECT_EQ(StackHead(11), 20);
  EXPECT_EQ(Chain(20), (std::vector<int>{20, 11}));
  ExpectValid({.strict = true});
  // A unit rating above the stack it joins heads it; the old head becomes a
  // member and leaves the province to it.
  TransportUnit(10, 33, 0);
  MakeChain(40, 4, 32, {1});
  units[20].set_DestProvince(0);
  TransportUnit(20, 32, 0);
  EXPECT_EQ(Chain(20), (std::vector<int>{20, 40}));
  EXPECT_EQ(units[40].province(), 0u);
  EXPECT_EQ(units[20].province(), 32u);
  EXPECT_EQ(StackHead(11), 11);
  EXPECT_EQ(units[11].province(), 31u);
  ExpectValid({.strict = true});
  // A member sent where its realm has no stack heads a stack there.
  TransportUnit(40, 50, 0);
  EXPECT_EQ(units[40].not_head(), 0u);
  EXPECT_EQ(units[40].province(), 50u);
  EXPECT_EQ(Chain(20), (std::vector<int>{20}));
  ExpectValid({.strict = true});
}

TEST_F(GameState, MoveUnitUpReordersTheStack) {
  ClearUnits();
  const int h = MakeChain(10, 4, 30, {1, 3, 4, 5});
  units[h].set_DestProvince(31);
  MoveUnitUp(12, h);
  EXPECT_EQ(Chain(10), (std::vector<int>{10, 12, 11, 13}));
  MoveUnitUp(12, h);
  EXPECT_EQ(Chain(12), (std::vector<int>{12, 10, 11, 13}));
  EXPECT_EQ(units[12].not_head(), 0u);
  EXPECT_EQ(units[12].province(), 30u);
  EXPECT_EQ(units[12].DestProvince(), 31u);
  EXPECT_EQ(units[10].not_head(), 1u);
  EXPECT_EQ(units[10].province(), 0u);
  ExpectValid({.strict = true});
  MoveUnitUp(12, 12);  // the head itself: nothing
  MoveUnitUp(99, 12);  // not in the stack: nothing
  EXPECT_EQ(Chain(12), (std::vector<int>{12, 10, 11, 13}));
}

TEST_F(GameState, RegroupJoinsAndSplits) {
  ClearUnits();
  MakeChain(10, 4, 30, {1, 1});
  MakeChain(20, 4, 30, {8});
  MakeChain(100, 5, 40, std::vector<int>(20, 18));
  RegroupStacks();
  EXPECT_EQ(Chain(20), (std::vector<int>{20, 10, 11}));
  EXPECT_EQ(StackLength(100), 15);
  EXPECT_EQ(StackLength(115), 5);
  ExpectValid({.strict = true});
}

// A load regroups a realm's stacks in a province into full stacks and at
// most one that is not, never one past the limit: four stacks of ten (a
// game saved while they stood together) and one stack of forty (a damaged
// file) both end as 15, 15 and 10, the realm's units all kept.
TEST_F(GameState, RegroupNeverLeavesAStackPastTheLimit) {
  for (bool one_long_stack : {false, true}) {
    SCOPED_TRACE(one_long_stack ? "one stack of 40" : "four stacks of 10");
    ClearUnits();
    if (one_long_stack) {
      MakeChain(100, 4, 30, std::vector<int>(40, 1));
    } else {
      for (int s = 0; s < 4; ++s) MakeChain(100 + 50 * s, 4, 30, std::vector<int>(10, 1));
    }
    MakeChain(400, 4, 31, std::vector<int>(15, 1));  // a full stack elsewhere stays as it was
    RegroupStacks();
    std::vector<int> lengths;
    int units_in_30 = 0;
    for (int u = 1; u < MAX_UNITS; ++u)
      if (units[u].Realm() != 0 && !units[u].not_head() && units[u].province() == 30) {
        lengths.push_back(StackLength(u));
        units_in_30 += StackLength(u);
      }
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(lengths, (std::vector<int>{10, 15, 15}));
    EXPECT_EQ(units_in_30, 40);
    EXPECT_EQ(Chain(400).size(), 15u);
    ExpectValid({.strict = true});
  }
}

// A chain that loops (from a damaged file or a peer) ends every walk.
TEST_F(GameState, LoopingChainsCannotHangTheGame) {
  ClearUnits();
  MakeChain(10, 4, 30, {1, 1, 1});
  units[12].NextUnit = 11;
  std::string why;
  EXPECT_FALSE(ValidateGameState(&why));
  EXPECT_NE(why.find("loops"), std::string::npos) << why;
  EXPECT_EQ(StackLength(10), MAX_UNITS);
  EXPECT_EQ(StackHead(11), 10);
  EXPECT_EQ(SplitTooBigStack(10, 0), 0);
  ClearUnits();
  MakeChain(10, 4, 30, {1, 1, 1});
  units[12].NextUnit = 10;
  CheckLeader(10, 0);
  DeleteUnit(11, 0, 1);
  FriendlyUnitInProvince(4, 30);
  RevealUnitsInProvince(30);
  // Holding chains likewise: a link that points back at its own holding.
  ClearUnits();
  const int first = 990;
  province[5].first_holding = first;
  places[first].next = 1;
  places[first + 1].next = 0;
  EXPECT_EQ(ForEachProvinceHolding(5, [](int) {}), 2);
  places[first + 1].next = 1;
  EXPECT_EQ(ForEachProvinceHolding(5, [](int) {}), HOLDING_COUNT);
  places[first + 1].set_owner(4);
  places[first].set_owner(4);
  EXPECT_FALSE(ValidateGameState(&why));
  EXPECT_NE(why.find("loops"), std::string::npos) << why;
}

TEST_F(GameState, UnitMessagesFromOtherMachinesAreChecked) {
  ClearUnits();
  HomeRealm = 11;
  MakeChain(10, 4, 30, {1});
  units[10].picture = 33;
  UnitRecord rec = units[10];
  rec.set_province(31);
  rec.set_hidden(0);
  rec.picture = 999;
  uint8_t msg[UNIT_MESSAGE_SIZE];
  EncodeUnitMessage(10, rec, msg);
  ASSERT_TRUE(ReceiveUnitMessage(msg, sizeof msg));
  EXPECT_EQ(units[10].province(), 31u);
  EXPECT_EQ(units[10].hidden(), 1u);  // not taken from the message
  EXPECT_EQ(units[10].picture, -1);   // made here from the icon (no picture loader)

  // A unit entering a slot that had no province starts hidden; a home unit
  // in the province shows it.
  MakeChain(20, 11, 32, {1});
  rec = units[10];
  rec.set_province(32);
  EncodeUnitMessage(50, rec, msg);
  ASSERT_TRUE(ReceiveUnitMessage(msg, sizeof msg));
  EXPECT_EQ(units[50].hidden(), 0u);

  struct Bad {
    int32_t unit;
    void (*spoil)(UnitRecord&);
  };
  const Bad bad[] = {
      {0, [](UnitRecord&) {}},
      {1000, [](UnitRecord&) {}},
      {10, [](UnitRecord& r) { r.set_province(207); }},
      {10, [](UnitRecord& r) { r.set_Realm(52); }},
      {10, [](UnitRecord& r) { r.set_Icon(93); }},
      {10, [](UnitRecord& r) { r.set_DestProvince(250); }},
      {10, [](UnitRecord& r) { r.set_DestPath2(8); }},
      {10, [](UnitRecord& r) { r.NextUnit = 10; }},
      {10, [](UnitRecord& r) { r.NextUnit = 1000; }},
      {10, [](UnitRecord& r) { r.NextUnit = 0; }},
  };
  for (const Bad& b : bad) {
    UnitRecord r = units[10];
    b.spoil(r);
    EncodeUnitMessage(b.unit, r, msg);
    const UnitRecord before = units[10];
    EXPECT_FALSE(ReceiveUnitMessage(msg, sizeof msg));
    EXPECT_EQ(std::memcmp(&before, &units[10], sizeof before), 0);
  }
  EXPECT_FALSE(ReceiveUnitMessage(msg, sizeof msg - 1));
}

TEST_F(GameState, UnitMessagesGoOutOnlyInANetworkGame) {
  RecordingNet::install();
  HomeRealm = 11;
  CreateUnit(30, 1, 0, 4, 1);
  EXPECT_TRUE(RecordingNet::unit_messages.empty());
  RecordingNet::game = RecordingNet::master = true;
  const int u = CreateUnit(30, 1, 0, 4, 1);
  ASSERT_FALSE(RecordingNet::unit_messages.empty());
  EXPECT_EQ(RecordingNet::unit_messages[0], (std::pair<int32_t, std::string>{u, "CREATE UNIT"}));
  RecordingNet::unit_messages.clear();
  CreateUnit(30, 1, 0, 4, 0);
  EXPECT_TRUE(RecordingNet::unit_messages.empty());
  // Moving a unit up is always sent in a network game.
  const int h = StackHead(u);
  const std::vector<int> chain = Chain(h);
  ASSERT_GE(chain.size(), 2u);
  MoveUnitUp(chain[1], h);
  ASSERT_FALSE(RecordingNet::unit_messages.empty());
  EXPECT_EQ(RecordingNet::unit_messages.back().second, "UP LIST");
}

// Random stack operations keep every stack rule, whatever their order.
TEST_F(GameState, RandomStackOperationsKeepTheStackRules) {
  for (int limit : {15, 7}) {
    SCOPED_TRACE(testing::Message() << "stack limit " << limit);
    LoadInitialGame();
    iStackLimit = static_cast<int16_t>(limit);
    RegroupStacks();
    HomeRealm = 11;
    std::mt19937 rng(20240611u + static_cast<unsigned>(limit));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto random_unit = [&](bool heads_only, bool members_only) {
      for (int tries = 0; tries < 5000; ++tries) {
        const int u = 1 + pick(MAX_UNITS - 1);
        if (units[u].Realm() == 0) continue;
        if (heads_only && units[u].not_head()) continue;
        if (members_only && !units[u].not_head()) continue;
        return u;
      }
      return 0;
    };
    auto random_realm = [&] {
      int r;
      do r = 1 + pick(34);
      while (r == PLACEHOLDER_REALM);
      return r;
    };
    for (int step = 0; step < 2500; ++step) {
      const int op = pick(9);
      const int live = LiveUnits();
      switch (op) {
        case 0: CreateUnit(1 + pick(LAST_PROVINCE), 1 + pick(29), 0, random_realm(), 0); break;
        case 1:
          if (int u = random_unit(false, false)) {
            DeleteUnit(u, 0, pick(2));
            EXPECT_EQ(LiveUnits(), live - 1);
          }
          break;
        case 2:
          if (int u = random_unit(false, false)) TransportUnit(u, 1 + pick(LAST_PROVINCE), 0);
          break;
        case 3:
          if (int u = random_unit(false, false)) MakeStack(u, 0);
          break;
        case 4: {
          const int a = random_unit(true, false);
          int b = 0;
          for (int tries = 0; tries < 200 && !b; ++tries) {
            const int c = random_unit(true, false);
            if (c != a && units[c].Realm() == units[a].Realm()) b = c;
          }
          if (a && b) JoinStacksByPlayer(a, b);
          break;
        }
        case 5:
          if (int h = random_unit(true, false)) CheckLeader(h, 0);
          break;
        case 6:
          if (int u = random_unit(false, true)) MoveUnitUp(u, StackHead(u));
          break;
        case 7:
          if (int h = random_unit(true, false)) SplitTooBigStack(h, 0);
          break;
        case 8:
          if (int h = random_unit(true, false)) {
            // Two stacks of one realm in one province become one.
            const int p = static_cast<int>(units[h].province());
            TransportUnit(h, p, 0);
          }
          break;
      }
      std::string why;
      ASSERT_TRUE(ValidateGameState(&why, {.strict = true})) << "step " << step << " op " << op << ": " << why;
    }
  }
}

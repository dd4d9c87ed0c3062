// The battle's end tests of the frame and the clean-up of the armies: an
// enemy without units is beaten at once, the quarter test needs 21 frames
// in a row, weakened units of one type merge only below full strength, a
// broken unit dies, the regent's unit is never deleted.
#include <gtest/gtest.h>

#include "battle/battle_scene.h"
#include "battle_fixture.h"
#include "gamestate/arrival.h"
#include "gamestate/records.h"
#include "platform/log.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "testkit/service_bases.h"

namespace battletest {
namespace {

class BattleEnd : public BattleField {
 protected:
  void SetUp() override {
    BattleField::SetUp();
    saved_realm_ = realm[HOME_REALM];
    VictoryAnnounced = DefeatAnnounced = 0;
    EndTestCounter = 0;
    AdventureRealm = 0;
    BattleHomeRealm = HOME_REALM;
  }
  void TearDown() override {
    realm[HOME_REALM] = saved_realm_;
    BattleField::TearDown();
  }
  RealmRecord saved_realm_{};
};

TEST_F(BattleEnd, AnEnemyWithoutUnitsIsBeatenOnTheFirstFrame) {
  std::vector<AvatarRecord*> home = army(10, 2, 4, HOME_REALM);
  ASSERT_EQ(home.size(), 2u);
  place(home[0], 0, 1);
  BattleFrame();
  EXPECT_EQ(VictoryAnnounced, 1);
  EXPECT_EQ(DefeatAnnounced, 0);
}

TEST_F(BattleEnd, TheQuarterTestWinsAfter21FramesInARowAndAGapStartsItAgain) {
  std::vector<AvatarRecord*> home = army(10, 1, 4, HOME_REALM);
  std::vector<AvatarRecord*> enemy = army(20, 1, 4, ENEMY_REALM);
  ASSERT_EQ(home.size(), 1u);
  ASSERT_EQ(enemy.size(), 1u);
  place(home[0], 0, 1);
  place(enemy[0], 0, 3);
  home[0]->area.battle.fullStrength = 10;
  enemy[0]->area.battle.fullStrength = 10;
  home[0]->area.battle.strength = 10;
  auto frames = [&](int n, int enemy_strength) {
    for (int i = 0; i < n; ++i) {
      enemy[0]->area.battle.strength = static_cast<int16_t>(enemy_strength);
      CombatSeen = 1;
      BattleFrame();
    }
  };
  frames(15, 2);  // below a quarter
  frames(1, 5);   // half: no test applies, the count starts again
  frames(20, 2);
  EXPECT_EQ(VictoryAnnounced, 0);
  frames(1, 2);
  EXPECT_EQ(VictoryAnnounced, 1);
}

struct MergeCase {
  int first, second;           // strengths of two units of one type, full 10
  int first_after;             // the first unit's strength after the clean-up
  int first_state, second_state;  // 20 dead, 23 merged, else as before (-1)
};

TEST_F(BattleEnd, WeakenedUnitsMergeOnlyBelowFullStrengthAndBrokenOnesDie) {
  const MergeCase cases[] = {
      {4, 5, 9, -1, 23},   // 4 + 5 of 10 merge
      {5, 5, 5, -1, -1},   // 5 + 5 is not below 10
      {2, 10, 2, -1, -1},  // 2 is not below 10 / 4
      {1, 10, 1, 20, -1},  // 1 is
  };
  int first = 100;
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
    std::vector<AvatarRecord*> a = army(first, 2, 4, HOME_REALM);
    ASSERT_EQ(a.size(), 2u);
    const uint8_t before[2] = {a[0]->state, a[1]->state};
    a[0]->area.battle.fullStrength = a[1]->area.battle.fullStrength = 10;
    a[0]->area.battle.strength = static_cast<int16_t>(c.first);
    a[1]->area.battle.strength = static_cast<int16_t>(c.second);
    ConsolidateArmy(first);
    EXPECT_EQ(a[0]->area.battle.strength, c.first_after);
    EXPECT_EQ(a[0]->state, c.first_state < 0 ? before[0] : c.first_state);
    EXPECT_EQ(a[1]->state, c.second_state < 0 ? before[1] : c.second_state);
    first += 10;
  }
}

// A surrender loses what the defeat report gives as lost: the unit on the
// grid and the one taken from the reserves on its way there; the unit
// still in the reserves withdraws and survives.
TEST_F(BattleEnd, ASurrenderLosesTheUnitsOutsideTheReserves) {
  std::vector<AvatarRecord*> home = army(50, 3, 4, HOME_REALM);
  std::vector<AvatarRecord*> enemy = army(60, 1, 4, ENEMY_REALM);
  ASSERT_EQ(home.size(), 3u);
  ASSERT_EQ(enemy.size(), 1u);
  place(home[0], 0, 1);
  RemoveFromReserves(SIDE_HOME, home[1]->handle);  // marching to the grid
  home[1]->state = 5;
  ASSERT_GE(FindInReserves(SIDE_HOME, home[2]->handle), 0);
  BattleArmies.home = 50;
  BattleArmies.enemy = 60;
  FinishDefeat(0, 0);
  EXPECT_FALSE(LiveUnit(50)) << "on the grid";
  EXPECT_FALSE(LiveUnit(51)) << "taken from the reserves";
  EXPECT_TRUE(LiveUnit(52)) << "in the reserves";
  EXPECT_EQ(BattleResult.loser, 52);
  EXPECT_EQ(BattleResult.winner, 60);
}

// In a network game the verbose log tells of each unit that died or
// survived.
TEST_F(BattleEnd, TheRegentsFallenUnitStaysAndTheFallenOthersAreDeleted) {
  struct Network : testkit::NetSessionBase {
    bool IsMultiPlayerGame() override { return true; }
  } network;
  NetSession* const net_before = set_net_session(&network);
  copy_from_demo({"strdat.dat"});  // the units' type names
  dv::reset_string_table();
  std::vector<AvatarRecord*> a = army(40, 3, 4, HOME_REALM);
  ASSERT_EQ(a.size(), 3u);
  const int g = 2 * HOME_REALM - 1;
  const RegentRecord saved = regents[g];
  realm[HOME_REALM].set_regent(static_cast<uint32_t>(g));
  regents[g].led_unit = 41;
  a[1]->state = 20;  // the regent's unit
  a[2]->state = 23;  // merged
  fVerbose = 1;
  const int head = RemoveFallenUnits(40);
  fVerbose = 0;
  set_net_session(net_before);
  EXPECT_EQ(head, 40);
  EXPECT_NE(units[41].Realm(), 0u);
  EXPECT_EQ(units[42].Realm(), 0u);
  regents[g] = saved;
  const std::string log = testkit::read_text(path("rand.log"));
  size_t died = 0, survived = 0;
  for (size_t at = log.find("Battles - "); at != std::string::npos; at = log.find("Battles - ", at + 1)) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    died += line.size() >= 4 && line.compare(line.size() - 4, 4, "Died") == 0;
    survived += line.size() >= 8 && line.compare(line.size() - 8, 8, "Survived") == 0;
  }
  EXPECT_EQ(died, 1u) << log;
  EXPECT_EQ(survived, 2u) << log;
}

// The victory over an army whose first unit is of type 60 gives item 233,
// once, to the character of the home regent's unit; no other victory does,
// nor one without such a unit.
TEST_F(BattleEnd, AVictoryOverALeaderOfType60GivesItem233ToTheRegentOnce) {
  struct Spoils : Leaders {
    std::vector<int> loaded, released;
    int LoadStats(int32_t id, int) override {
      loaded.push_back(id);
      return 500 + static_cast<int>(loaded.size());
    }
    void ReleaseCharacter(int h) override { released.push_back(h); }
  };
  struct Given : testkit::ItemsBase {
    std::vector<std::pair<int, int>> given;
    int GiveItem(int c, int row) override {
      given.emplace_back(c, row);
      return 1;
    }
  };
  struct Case {
    int enemy_icon;
    bool regent_leads;
    bool given;
  } cases[] = {{60, true, true}, {59, true, false}, {60, false, false}};
  const int g = 2 * HOME_REALM - 1;
  const RegentRecord saved = regents[g];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy_icon);
    std::memset(units, 0, sizeof(UnitRecord) * MAX_UNITS);
    for (auto& u : units) u.NextUnit = -1;
    army(10, 2, 4, HOME_REALM);
    army(20, 1, c.enemy_icon, ENEMY_REALM);
    BattleArmies.enemy = 20;
    realm[HOME_REALM].set_regent(static_cast<uint32_t>(g));
    regents[g].led_unit = static_cast<int16_t>(c.regent_leads ? 11 : 0);
    regents[g].character_id = 1234;
    units[11].figure = 1234;
    Spoils spoils;
    Given items;
    AdventureService* old_adventures = set_adventures(&spoils);
    ItemService* old_items = set_items(&items);
    VictoryAnnounced = 0;
    VictoryEnd();
    VictoryEnd();  // the panel's later frames announce nothing again
    set_items(old_items);
    set_adventures(old_adventures);
    if (c.given) {
      EXPECT_EQ(items.given, (std::vector<std::pair<int, int>>{{501, 233}}));
      EXPECT_EQ(spoils.loaded, std::vector<int>{1234});
      EXPECT_EQ(spoils.released, std::vector<int>{501});
    } else {
      EXPECT_TRUE(items.given.empty());
    }
    if (IsMenuOpen(34)) CloseMenu(34);
  }
  regents[g] = saved;
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST(BattlePanel, BarsAndTypeNames) {
  struct Bar {
    int strength, full, width, length;
  } bars[] = {{10, 40, 30, 7}, {40, 40, 30, 30}, {0, 40, 30, 0}, {5, 0, 30, 0}, {50, 40, 30, 30}};
  for (const Bar& b : bars)
    EXPECT_EQ(StrengthBarLength(b.strength, b.full, b.width), b.length) << b.strength << "/" << b.full;
  struct Name {
    int type, card, name;
  } names[] = {{0, 21, 21}, {1, 3831, 3867}, {29, 3859, 3895}, {45, 3860, 3896}, {60, 3861, 3897},
               {62, 3863, 3899}, {70, 3865, 3901}, {84, 3866, 3902}, {92, 3864, 3900}, {93, 21, 21}};
  for (const Name& n : names) {
    EXPECT_EQ(UnitTypeCardName(n.type), n.card) << n.type;
    EXPECT_EQ(UnitTypeName(n.type), n.name) << n.type;
  }
}

}  // namespace
}  // namespace battletest

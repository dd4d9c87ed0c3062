// The realm map answering a scene's questions about a stack: a unit's realm,
// the next unit of its stack, the character that leads it (none for a
// troop), and the avatar of its figure, kept beside the records.
#include <gtest/gtest.h>

#include "domain/realm_map.h"
#include "testkit/realm_map_base.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "gamestate/world.h"

TEST(RealmMapStacks, AStackIsWalkedUnitByUnitWithItsLeadersCharacters) {
  LoadInitialGame();
  DomainScreen& map = testkit::realm_map();
  int leader = 0;
  for (int g = 1; g <= LAST_REGENT && !leader; ++g)
    if (LiveUnit(regents[g].led_unit)) leader = regents[g].led_unit;
  ASSERT_GT(leader, 0);
  const int r = static_cast<int>(units[leader].Realm());
  const int p = static_cast<int>(units[StackHead(leader)].province());
  const int troop = CreateUnit(p, 1, 0, r, 0);
  ASSERT_GT(troop, 0);
  const int head = StackHead(leader);
  EXPECT_EQ(map.UnitRealm(head), r);
  ASSERT_GE(+units[leader].figure, 1000);
  int walked = 0, leaders = 0;
  bool troop_seen = false;
  for (int u = head; u != -1 && walked < MAX_UNITS; u = map.NextUnitInStack(u), ++walked) {
    const int id = map.UnitCharacterId(u);
    if (u == troop) {
      troop_seen = true;
      EXPECT_EQ(id, 0) << "a troop has no character";
    }
    if (u == leader) {
      EXPECT_EQ(id, +units[leader].figure);
    }
    leaders += id >= 1000;
  }
  EXPECT_EQ(walked, StackLength(head));
  EXPECT_TRUE(troop_seen);
  EXPECT_GE(leaders, 1);
  // Units that are not there answer as nobody's.
  for (int u : {0, -1, MAX_UNITS, 5000}) {
    EXPECT_EQ(map.UnitRealm(u), 0);
    EXPECT_EQ(map.NextUnitInStack(u), -1);
    EXPECT_EQ(map.UnitCharacterId(u), 0);
    EXPECT_EQ(map.UnitAvatar(u), -1);
  }
  // The figures' avatars while a scene runs.
  const int picture = units[leader].picture;
  map.SetUnitAvatar(leader, 17);
  EXPECT_EQ(map.UnitAvatar(leader), 17);
  EXPECT_EQ(+units[leader].picture, picture) << "the map's picture is left alone";
  map.SetUnitAvatar(leader, -1);
  EXPECT_EQ(map.UnitAvatar(leader), -1);
}

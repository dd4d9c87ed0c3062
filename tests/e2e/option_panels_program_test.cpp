// A road laid through its panel, as a player lays it: a game at rules level
// 2 is loaded, the administration ended, the road chosen from the action bar
// between the first home province and the first neighbour the panel offers,
// built and confirmed (a road takes no action turn); the three action turns
// are passed. The next
// turn's autosave holds the road both ways.
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "realm/option_panels.h"
#include "testkit/testkit.h"

namespace {

int link_kind(int a, int b) {
  for (const ProvinceLink& l : province[a].links)
    if (l.province == b) return l.kind;
  return -1;
}

}  // namespace

TEST(OptionPanelsProgram, ARoadLaidFromTheActionBarIsInTheNextAutosave) {
  const std::string dir = testkit::fresh_demo("dvroad");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, false));
  const int turn = iTurn, home = HomeRealm;
  ASSERT_GE(home, 1);
  // The first row of each list: the first home province, then the first
  // neighbour a road may be laid to.
  int from = 0, to = 0;
  for (int p = 1; p <= LAST_PROVINCE && !from; ++p)
    if (static_cast<int>(province[p].owner()) == home) from = p;
  ASSERT_NE(from, 0);
  for (int j = 1; j <= LAST_PROVINCE && !to; ++j)
    if (RoadOffered(from, j)) to = j;
  ASSERT_NE(to, 0) << "the demo's first home province has a neighbour without a road";
  ASSERT_NE(link_kind(from, to), 9);

  const std::string script =
      testkit::kLoadCollectEnd + std::string(
                                     // Action turn 1: the road panel, both provinces, Build, Done.
                                     "260 click 33 133\n270 click 100 148\n275 click 250 148\n"
                                     "280 click 193 444\n290 click 293 444\n"
                                     // A road takes no action turn: all three are passed, confirmed.
                                     "560 click 33 317\n570 key 0x1B\n571 keyup 0x1B\n"
                                     "860 click 33 317\n870 key 0x1B\n871 keyup 0x1B\n"
                                     "1160 click 33 317\n1170 key 0x1B\n1171 keyup 0x1B\n"
                                     "1250 click 320 452\n"  // the next turn's report read, its chamber left
                                     "1400 close\n");
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "265:panel.pcx,278:chosen.pcx,1300:next.pcx", &out), 0) << out;
  const auto panel = testkit::frame_pixels(dir + "/panel.pcx"), chosen = testkit::frame_pixels(dir + "/chosen.pcx");
  ASSERT_EQ(panel.size(), 640u * 480u);
  ASSERT_EQ(chosen.size(), 640u * 480u);
  // Choosing the two provinces pressed their rows and put up the cost.
  EXPECT_GT(testkit::differing(panel, chosen, 39, 140, 370, 420), 200);
  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  EXPECT_EQ(link_kind(from, to), 9);
  EXPECT_EQ(link_kind(to, from), 9);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// A recruit through the whole program, as a player makes one: the demo
// game is given eight of the home realm's wandering heroes on offer; the
// game is loaded from the main panel, the administration ended, and in the
// first action turn the recruit icon of the action bar opens the recruit
// panel, where the first candidate is clicked and Done takes him on. The
// next turn's autosave has him leading a new unit of the realm.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "testkit/testkit.h"

TEST(RecruitProgram, TheFirstCandidateOnOfferLeadsANewUnit) {
  const std::string dir = testkit::fresh_demo("dvrecruit");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, false));
  const int home = HomeRealm;
  ASSERT_GE(home, 1);
  const int ruler = static_cast<int>(realm[home].regent());
  // The characters travel with this save; the ruler can keep many leaders.
  if (!CharactersLoaded()) InitCharacterStore();
  ASSERT_NE(StoredCharacter(ruler), nullptr);
  StoredCharacter(ruler)->record[10] = 20;
  // Eight heroes of the realm who lead nothing, on offer.
  std::vector<int> offered;
  for (int g = 86; g <= LAST_REGENT && offered.size() < 8; ++g) {
    regents[g].set_stored_realm(static_cast<uint32_t>(home));
    regents[g].led_unit = 0;
    offered.push_back(g);
  }
  ASSERT_EQ(offered.size(), 8u);
  for (int i = 0; i < 8; ++i) RecruitCandidates[i] = static_cast<uint8_t>(offered[static_cast<size_t>(i)]);
  realm[home].treasury = std::max<uint16_t>(realm[home].treasury, 1000);
  {
    std::vector<uint8_t> out;
    WriteSavedGame(out);
    testkit::write_file(dir + "/SaveGame/DEMO.SAV", out);
  }
  const int turn = iTurn;

  const std::string script =
      testkit::kLoadCollectEnd + std::string(
                                     // Action turn 1: the recruit icon, the first candidate, Done.
                                     "260 click 33 363\n270 click 100 153\n280 click 293 444\n"
                                     // Action turns 2 and 3: passes.
                                     "560 click 33 317\n570 key 0x4F\n571 keyup 0x4F\n"
                                     "860 click 33 317\n870 key 0x4F\n871 keyup 0x4F\n"
                                     "950 click 320 452\n"  // the next turn's report read, its chamber left
                                     "1100 close\n");
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "250:bar.pcx,265:offer.pcx,275:chosen.pcx", &out), 0) << out;
  const auto bar = testkit::frame_pixels(dir + "/bar.pcx"), offer = testkit::frame_pixels(dir + "/offer.pcx"),
             chosen = testkit::frame_pixels(dir + "/chosen.pcx");
  for (const auto* f : {&bar, &offer, &chosen}) ASSERT_EQ(f->size(), 640u * 480u);
  // The panel opened over the map with the candidates; the chosen row is
  // pressed.
  EXPECT_GT(testkit::differing(bar, offer, 20, 100, 360, 420), 20000);
  EXPECT_GT(testkit::differing(offer, chosen, 39, 148, 184, 160), 100);
  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  int leaders = 0;
  for (int g : offered) {
    const int u = regents[g].led_unit;
    if (u <= 0) continue;
    ++leaders;
    ASSERT_TRUE(LiveUnit(u));
    EXPECT_EQ(static_cast<int>(units[u].Realm()), home);
    EXPECT_EQ(units[u].figure, regents[g].character_id) << "the unit is led by the recruit";
  }
  EXPECT_EQ(leaders, 1);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

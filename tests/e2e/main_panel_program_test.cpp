// The main panel opened and closed in the middle of a turn, as a player does
// it: by G, by Resume and after a message of its own (a save refused while
// the loaded game has no turn's autosave, the save's notice), in the
// administration, in an action round and in the next turn. The turn then plays on by
// clicks: Collect and End, a declaration of war, two passes.
#include <cstdio>
#include <string>

#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "testkit/testkit.h"

namespace {

std::string panel_key(int tick, const char* vk) {
  return std::to_string(tick) + " key " + vk + "\n" + std::to_string(tick + 1) + " keyup " + vk + "\n";
}

}  // namespace

TEST(MainPanelProgram, EscAndResumeInMidTurnLeaveTheTurnPlayable) {
  const std::string dir = testkit::fresh_demo("dvesc");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  const int turn = iTurn, home = HomeRealm;
  int target = 0;
  for (int r = 1; r < MATRIX_COLUMNS && !target; ++r)
    if (r != home && realm[r].in_play()) target = r;
  ASSERT_NE(target, 0);
  ASSERT_NE(fPlayerNeverDelaredWar, 0);

  // Each step waits for the screen it leads to; a screen that never comes
  // (a click that no longer answers) ends the run with status 3.
  const std::string esc = "0x1B";
  const std::string script =
      // The saved game, loaded: its administration.
      panel_key(40, "0x4C") + "60 click 220 170\n" + panel_key(70, "0x0D") + "100 await within 200 Province\n" +
      // Esc, G; Esc, Resume; Esc, S: a game just loaded has nothing to save
      // until its next turn begins; the notice's OK, Resume.
      panel_key(110, esc.c_str()) + "130 await within 100 Resume game\n" + panel_key(140, "0x47") +
      "160 await within 100 gone Resume game\n" + panel_key(170, esc.c_str()) + "190 await within 100 Resume game\n" +
      "200 click 320 255\n220 await within 100 gone Resume game\n" + panel_key(230, esc.c_str()) +
      "250 await within 100 Resume game\n" + panel_key(260, "0x53") + "280 await within 100 Nothing to save yet\n" +
      "290 click 320 209\n300 await within 100 gone Nothing to save yet\n310 click 320 255\n" +
      "330 await within 100 gone Resume game\n"
      // Collect and End by clicks.
      "360 click 129 449\n370 await within 100 Treasury after\n400 click 129 449\n410 await within 300 your action\n" +
      // Action round 1: Esc, G; Esc, Resume's help box and its Done, Resume;
      // then war on the first realm of the list, and the news of it read.
      panel_key(420, esc.c_str()) + "440 await within 100 Resume game\n" + panel_key(450, "0x47") +
      "470 await within 100 gone Resume game\n" + panel_key(480, esc.c_str()) + "500 await within 100 Resume game\n" +
      "510 rclick 320 255\n530 await within 100 Closes the main menu\n" + panel_key(540, "0x44") +
      "560 click 320 255\n580 await within 100 gone Resume game\n"
      "600 click 81 179\n610 click 100 135\n620 click 193 444\n630 click 293 444\n"
      "700 await within 200 Your realm and\n710 click 320 209\n" +
      // Action round 2: Esc, Resume, then pass by its icon and OK.
      "730 await within 200 round 2\n" + panel_key(740, esc.c_str()) + "760 await within 100 Resume game\n" +
      "770 click 320 255\n790 await within 100 gone Resume game\n"
      "800 click 33 317\n810 await within 100 Take no action this round\n" +
      panel_key(820, "0x4F") +
      // Action round 3: pass; the next turn's report is read and left.
      "840 await within 300 round 3\n880 click 33 317\n890 await within 100 Take no action this round\n" +
      panel_key(900, "0x4F") + "930 await within 600 Consul\n940 click 320 452\n960 await within 200 Province\n" +
      // The new turn's game saved: Esc, S, a name and Enter, the notice's OK.
      panel_key(970, esc.c_str()) + "990 await within 100 Resume game\n" + panel_key(1000, "0x53") +
      "1020 await within 100 Save the Game\n1030 char 75\n1031 char 69\n1032 char 69\n1033 char 80\n" +
      panel_key(1040, "0x0D") + "1060 await within 100 The game is saved\n1070 click 320 209\n" +
      "1090 await within 100 gone Resume game\n1100 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "", &out), 0) << out;
  // The save made from the panel is the new turn's game.
  EXPECT_EQ(testkit::read_file(dir + "/SaveGame/KEEP.SAV"), testkit::read_file(dir + "/SaveGame/current.sav"));
  // The next turn came, with the war declared in the first round.
  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  EXPECT_EQ(fPlayerNeverDelaredWar, 0);
  EXPECT_LE(RelationLevel(home, target), 1) << "the home realm is at war with realm " << target;
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

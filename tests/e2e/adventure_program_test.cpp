// An adventure through the whole program, as a player takes it: the demo
// game one turn on is loaded, its administration ended, the Adventure icon
// opens the site choice with the offered site, Start takes the party into
// the site's scene, and E, Y and the report's button bring it back to the
// realm map, where the turn goes on to the next.
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "testkit/testkit.h"

namespace {

const std::string kToTheScene = std::string(testkit::kLoadCollectEnd) +
                                "260 click 30 140\n"  // the Adventure icon
                                "300 click 100 458\n"  // Start
                                "470 key 0x44\n471 keyup 0x44\n";  // the opening words read (Done)

// The experience of a character's class entries (1..116), -1 when the
// characters are not loaded.
int64_t experience_of(int n) {
  const SavedCharacter* c = StoredCharacter(n);
  if (!c) return -1;
  int64_t sum = 0;
  for (int e = 0; e < 2; ++e) {
    const uint8_t* b = c->record.data() + charrec::CLASSES + e * charrec::CLASS_ENTRY_SIZE + 2;
    sum += static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  return sum;
}

// The salt cave's ghost comes for the party at the threshold; the walks of
// these tests are timed for a party that meets no fight, so their copy of
// the demo sends the ghost back to wander the cavern.
bool no_fight_at_the_threshold(const std::string& dir) {
  return testkit::run("sed -i -e '/^\\[Avatars\\]$/{n;s/^2$/3/}' "
                      "-e '/^574 256 170 0 192 2 -2$/{N;s/.*/574 100 820 0 0 13\\n576 400 820 0 128 13/}' " +
                      dir + "/scenes/saltcave.scn") == 0;
}

}  // namespace

// The quest won as a player wins it: through the hall and the ford into the
// cavern, the key taken from the floor, the vault's door opened with it,
// the gem and the chalice taken; the quest panel, E, Y, the victory report
// and the realm map with the treasure paid, the site out of play and the
// ruler's experience and level raised in the next turn's saved game.
TEST(AdventureProgram, TheQuestItemTakenInTheVaultWinsTheAdventure) {
  const std::string dir = testkit::fresh_demo("dvadvwin");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  ASSERT_TRUE(no_fight_at_the_threshold(dir));
  const int turn = iTurn, home = HomeRealm;
  ASSERT_GE(home, 1);
  const int ruler = static_cast<int>(realm[home].regent());
  const int64_t experience = experience_of(ruler);
  ASSERT_GE(experience, 0);
  const unsigned levels = regents[ruler].level1() + regents[ruler].level2();
  std::vector<int> offered;
  for (int s = 0; s < SITE_COUNT; ++s)
    if (AdventureSiteTable[s].state == 1) offered.push_back(s);
  ASSERT_FALSE(offered.empty());

  const std::string script = kToTheScene +
                             // Up the hall, through the ford into the cavern;
                             // a quarter turn left, and the key on the floor
                             // ahead, taken while still above the Combat
                             // Menu's panels (at the feet it lies under them).
                             "490 key 0x26\n518 keyup 0x26\n"
                             "520 key 0x25\n530 keyup 0x25\n"
                             "533 click 310 331\n"
                             "535 key 0x26\n537 keyup 0x26\n"
                             // Back east to the vault's door, north, and Space.
                             "550 key 0x27\n570 keyup 0x27\n"
                             "572 key 0x26\n575 keyup 0x26\n"
                             "578 key 0x25\n588 keyup 0x25\n"
                             "590 key 0x26\n594 keyup 0x26\n"
                             "600 key 0x20\n601 keyup 0x20\n"
                             // Into the vault: the gem, then the chalice.
                             "630 key 0x26\n632 keyup 0x26\n"
                             "637 click 354 353\n"
                             "640 click 214 338\n"
                             "660 key 0x44\n661 keyup 0x44\n"  // the quest panel's Done
                             "700 key 0x45\n701 keyup 0x45\n"  // E
                             "720 key 0x59\n721 keyup 0x59\n"  // Y
                             "780 key 0x44\n781 keyup 0x44\n"  // the report's Done
                             "800 click 319 209\n"             // the level gained: OK
                             "860 click 30 300\n870 key 0x4F\n871 keyup 0x4F\n"
                             "1000 click 30 300\n1010 key 0x4F\n1011 keyup 0x4F\n"
                             "1200 click 320 452\n"
                             "1400 close\n";
  std::string out;
  testkit::write_file(dir + "/script.txt", script);
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=2 DV_TEXTLOG=texts.log "
                             "DV_DUMP=250:map.pcx,520:cavern.pcx,650:quest.pcx,740:report.pcx,820:back.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  testkit::expect_quest_closed_frames(dir, "cavern");
  if (HasFatalFailure()) return;
  // The quest panel names the item with its article. The report's frame
  // (150,30, 340 x 388) reaches down over the top of the member panels' lower
  // row (from y 404): the member's line ("Lorric AC 5 HP 24") is listed, the
  // part under the frame lies behind the report, and no other drawing cuts
  // across a line.
  const std::string log = testkit::read_text(dir + "/texts.log");
  bool held = false;
  for (const testkit::FrameText& t : testkit::frame_texts(log, 650))
    held = held || t.text.rfind("You hold the ", 0) == 0;
  EXPECT_TRUE(held) << "no \"You hold the ...\" on the quest panel";
  int member_lines = 0;
  for (const testkit::FrameText& t : testkit::frame_texts(log, 740))
    member_lines += t.text.find(" AC ") != std::string::npos && t.text.find(" HP ") != std::string::npos;
  EXPECT_EQ(member_lines, 1) << "the member panel's line beside the report";
  const std::vector<std::string> cuts = testkit::text_cuts(dir + "/texts.log", {{150, 30, 490, 418}});
  EXPECT_TRUE(cuts.empty()) << testkit::joined(cuts);

  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  EXPECT_EQ(testkit::sites_out_of_play(offered), 1) << "the site played is out of play";
  // The tier bonus (10000 a tier) and the treasure went to the only survivor.
  EXPECT_GE(experience_of(ruler), experience + 10000 + 2000);
  EXPECT_GT(regents[ruler].level1() + regents[ruler].level2(), levels) << "the ruler gained a level";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

TEST(AdventureProgram, TheAdventureIconLeadsIntoTheSiteAndBackToTheMap) {
  const std::string dir = testkit::fresh_demo("dvadv");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  ASSERT_TRUE(no_fight_at_the_threshold(dir));
  const int turn = iTurn, home = HomeRealm;
  ASSERT_GE(home, 1);
  const int ruler = static_cast<int>(realm[home].regent());
  ASSERT_TRUE(LiveUnit(regents[ruler].led_unit));
  int offered = 0;
  for (int s = 0; s < SITE_COUNT; ++s) offered += AdventureSiteTable[s].state == 1;
  ASSERT_GE(offered, 1) << "the demo game offers a site one turn on";

  // In the scene: the viewer stands in the site's level and the ruler's
  // figure walks as the party's leader.
  std::string out;
  testkit::write_file(dir + "/script.txt", kToTheScene + "490 close\n");
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_VIEWER=viewer.txt DV_AVATARS=avatars.txt "
                             "DV_DUMP=250:map.pcx,290:choice.pcx,480:scene.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const std::string viewer = testkit::read_text(dir + "/viewer.txt");
  EXPECT_NE(viewer.substr(0, 4), "none") << "Start loaded the site's level";
  EXPECT_FALSE(viewer.empty());
  // The ruler's figure: an avatar of the party-member type (4).
  const std::string avatars = testkit::read_text(dir + "/avatars.txt");
  bool leader = false;
  for (size_t at = 0; at < avatars.size();) {
    const size_t end = avatars.find('\n', at);
    const std::string line = avatars.substr(at, end == std::string::npos ? std::string::npos : end - at);
    int slot = 0, id = 0, kind = 0, shown = 0, type = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %d %d", &slot, &id, &kind, &shown, &type) == 5)
      leader = leader || (id == regents[ruler].character_id && type == 4);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  EXPECT_TRUE(leader) << avatars;
  const auto map = testkit::frame_pixels(dir + "/map.pcx"), choice = testkit::frame_pixels(dir + "/choice.pcx"),
             scene = testkit::frame_pixels(dir + "/scene.pcx");
  for (const auto* f : {&map, &choice, &scene}) ASSERT_EQ(f->size(), 640u * 480u);
  EXPECT_GT(testkit::differing(map, choice, 0, 0, 640, 480), 200000) << "the site choice covers the map";
  EXPECT_GT(testkit::differing(choice, scene, 0, 0, 640, 480), 200000) << "the scene replaced the site choice";

  // The whole way: the end is asked for (E, Y), the report closed (D), the
  // two remaining action turns passed and the turn's report left.
  const std::string back = kToTheScene +
                           "500 key 0x45\n501 keyup 0x45\n"  // E
                           "520 key 0x59\n521 keyup 0x59\n"  // Y
                           "600 key 0x44\n601 keyup 0x44\n"  // the report's button
                           "660 click 30 300\n670 key 0x4F\n671 keyup 0x4F\n"
                           "800 click 30 300\n810 key 0x4F\n811 keyup 0x4F\n"
                           "1000 click 320 452\n"
                           "1200 close\n";
  testkit::write_file(dir + "/viewer.txt", "");
  ASSERT_EQ(testkit::play_script(dir, back, "560:report.pcx,640:back.pcx", &out), 0) << out;
  const auto report = testkit::frame_pixels(dir + "/report.pcx"), back_map = testkit::frame_pixels(dir + "/back.pcx");
  ASSERT_EQ(report.size(), 640u * 480u);
  ASSERT_EQ(back_map.size(), 640u * 480u);
  EXPECT_GT(testkit::differing(scene, report, 150, 30, 490, 418), 50000) << "the report over the scene";
  EXPECT_LT(testkit::differing(map, back_map, 150, 0, 640, 400), 40000) << "the realm map is back";
  // The next turn came; the ruler and the unit he leads are home.
  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  EXPECT_EQ(iTurn, turn + 1);
  const int u = regents[ruler].led_unit;
  ASSERT_TRUE(LiveUnit(u));
  int head = u;
  for (int guard = 0; units[head].not_head() && guard < MAX_UNITS; ++guard) {
    int prev = 0;
    for (int x = 1; x < MAX_UNITS && !prev; ++x)
      if (units[x].NextUnit == head) prev = x;
    if (!prev) break;
    head = prev;
  }
  EXPECT_NE(units[head].province(), 0u) << "the party's unit stands in a province again";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

TEST(AdventureProgram, TwoScenarioAdventuresInARow) {
  const std::string dir = testkit::fresh_demo("dvscn");
  const std::string script =
      "40 key 0x4E\n41 keyup 0x4E\n"    // N: the tutorial menu
      "80 key 0x41\n81 keyup 0x41\n"    // A: the adventure scenarios
      "110 key 0x4D\n111 keyup 0x4D\n"  // the hints read (More, Done)
      "130 key 0x44\n131 keyup 0x44\n"
      "150 click 170 282\n"  // the first of the party ticked
      "170 click 100 458\n"  // Start
      "330 key 0x44\n331 keyup 0x44\n"
      "350 key 0x45\n351 keyup 0x45\n"  // E
      "370 key 0x59\n371 keyup 0x59\n"  // Y
      "450 key 0x44\n451 keyup 0x44\n"  // the report
      "520 click 20 113\n"              // the second scenario
      "540 click 170 297\n"             // a second member
      "560 click 100 458\n"             // Start
      "700 key 0x44\n701 keyup 0x44\n"
      "760 close\n";
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_VIEWER=viewer.txt "
                             "DV_DUMP=160:screen.pcx,320:first.pcx,500:again.pcx,720:second.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto screen = testkit::frame_pixels(dir + "/screen.pcx"), first = testkit::frame_pixels(dir + "/first.pcx"),
             again = testkit::frame_pixels(dir + "/again.pcx"), second = testkit::frame_pixels(dir + "/second.pcx");
  for (const auto* f : {&screen, &first, &again, &second}) ASSERT_EQ(f->size(), 640u * 480u);
  EXPECT_GT(testkit::differing(screen, first, 0, 0, 640, 480), 200000) << "the first adventure's scene";
  EXPECT_LT(testkit::differing(screen, again, 0, 0, 200, 480), 20000) << "the scenario screen again";
  EXPECT_GT(testkit::differing(again, second, 0, 0, 640, 480), 200000) << "the second adventure's scene";
  EXPECT_GT(testkit::differing(first, second, 0, 0, 640, 480), 10000) << "another site's level";
  EXPECT_NE(testkit::read_text(dir + "/viewer.txt").substr(0, 4), "none");
  // The progress and the party between the adventures.
  const auto progress = testkit::read_file(dir + "/advscn.dat");
  ASSERT_EQ(progress.size(), 35u);
  EXPECT_EQ(progress[0], 1) << "the first scenario played";
  EXPECT_EQ(progress[34], 1) << "the second is the current";
  EXPECT_FALSE(testkit::read_file(dir + "/advinv.dat").empty());
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// From a scenario adventure's scene, the main panel's New game and the
// tutorial menu's new game end the scene: the realm choice comes up alone,
// without the scene's member panel and command bar, and no viewer or
// avatar lives on.
TEST(AdventureProgram, ANewGameFromAScenarioSceneEndsTheScene) {
  const std::string dir = testkit::fresh_demo("dvscnnew");
  const std::string script =
      "40 key 0x4E\n41 keyup 0x4E\n"    // N: the tutorial menu
      "80 key 0x41\n81 keyup 0x41\n"    // A: the adventure scenarios
      "110 key 0x4D\n111 keyup 0x4D\n"  // the hints read (More, Done)
      "130 key 0x44\n131 keyup 0x44\n"
      "150 click 170 282\n"  // the first of the party ticked
      "170 click 100 458\n"  // Start
      "330 key 0x44\n331 keyup 0x44\n"
      "400 key 0x1B\n401 keyup 0x1B\n"  // Esc: the main panel
      "430 key 0x4E\n431 keyup 0x4E\n"  // N
      "460 key 0x50\n461 keyup 0x50\n"  // P: a realm game
      "490 key 0x42\n491 keyup 0x42\n"  // B: beginner
      "620 close\n";
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_VIEWER=viewer.txt DV_AVATARS=avatars.txt "
                             "DV_DUMP=320:scene.pcx,600:choice.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto scene = testkit::frame_pixels(dir + "/scene.pcx"), choice = testkit::frame_pixels(dir + "/choice.pcx");
  ASSERT_EQ(scene.size(), 640u * 480u);
  ASSERT_EQ(choice.size(), 640u * 480u);
  // The bottom strip held the member panel and the command bar.
  EXPECT_GT(testkit::differing(scene, choice, 0, 404, 640, 480), 20000) << "the scene's panels gone";
  EXPECT_EQ(testkit::read_text(dir + "/viewer.txt").substr(0, 4), "none");
  EXPECT_EQ(testkit::read_text(dir + "/avatars.txt").substr(0, 4), "none");
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// In the site's scene, I opens the leader's inventory over the view, and
// Esc gives the view back.
TEST(AdventureProgram, IInTheSiteOpensTheLeadersInventory) {
  const std::string dir = testkit::fresh_demo("dvadvinv");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  ASSERT_TRUE(no_fight_at_the_threshold(dir));
  std::string out;
  ASSERT_EQ(testkit::play_script(dir,
                                 kToTheScene + "500 key 0x49\n501 keyup 0x49\n"  // I
                                               "560 key 0x1B\n561 keyup 0x1B\n"  // Esc
                                               "620 close\n",
                                 "490:view.pcx,540:inventory.pcx,600:after.pcx", &out),
            0)
      << out;
  const auto view = testkit::frame_pixels(dir + "/view.pcx"), inventory = testkit::frame_pixels(dir + "/inventory.pcx"),
             after = testkit::frame_pixels(dir + "/after.pcx");
  for (const auto* f : {&view, &inventory, &after}) ASSERT_EQ(f->size(), 640u * 480u);
  EXPECT_GT(testkit::differing(view, inventory, 124, 66, 516, 414), 20000) << "the inventory over the view";
  EXPECT_LT(testkit::differing(view, after, 124, 66, 516, 414), 20000) << "the view back";
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

// With two in the party, Tab makes the second member the leader: the key
// taken from the cavern's floor goes into its inventory, and I opens that.
TEST(AdventureProgram, TheKeyTakenAfterTabGoesToTheMemberTabChose) {
  const std::string dir = testkit::fresh_demo("dvadvtab");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  ASSERT_TRUE(no_fight_at_the_threshold(dir));
  const std::string script = std::string(testkit::kLoadCollectEnd) +
                             "260 click 30 140\n"              // the Adventure icon
                             "280 click 170 297\n"             // the second of the party ticked
                             "300 click 100 458\n"             // Start
                             "470 key 0x44\n471 keyup 0x44\n"  // the opening words read (Done)
                             "490 key 0x26\n518 keyup 0x26\n"  // up the hall into the cavern
                             "520 key 0x25\n530 keyup 0x25\n"  // a quarter turn left
                             "528 key 0x09\n529 keyup 0x09\n"  // Tab: the second member
                             "531 click 300 330\n"             // the key on the floor
                             "545 key 0x49\n546 keyup 0x49\n"  // I: the leader's inventory
                             "565 click 152 115\n"             // its objects
                             "600 close\n";
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=2 DV_TEXTLOG=texts.log DV_DUMP=580:inv.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  bool second = false, key = false;
  for (const testkit::FrameText& t : testkit::frame_texts(testkit::read_text(dir + "/texts.log"), 580)) {
    second = second || t.text == "Valmond";
    key = key || t.text == "Iron key";
  }
  EXPECT_TRUE(second) << "the inventory of the member Tab chose";
  EXPECT_TRUE(key) << "the key in it";
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

// The administration through the whole program: a game at rules level 1 is
// loaded from the main panel, Collect opens the wide panel and reveals the
// taxes, End settles the turn and the realm map goes on into the action
// phase and the next turn; and the headless turn runner plays ten turns at
// rules levels 1 and 2 with income, random events and castle decay.
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/units.h"
#include "gamestate/savegame.h"
#include "platform/picture.h"
#include "testkit/testkit.h"
#include "realm/ai_tables.h"

namespace {

std::string fresh_demo() { return testkit::fresh_demo("dvadm"); }
using testkit::frame_pixels;

// The colours of the side panel's background picture.
std::vector<bool> panel_colours(const std::string& dir) {
  std::vector<bool> set(256, false);
  int w = 0, h = 0;
  const std::vector<uint8_t> px = testkit::picture_pixels(dir + "/UI/DTURN_BK.PCX", &w, &h);
  // The plain middle of the panel, away from its frame and title box.
  for (int y = 200; y < 300 && y < h; ++y)
    for (int x = 100; x < 300 && x < w; ++x) set[px[static_cast<size_t>(y) * w + x]] = true;
  return set;
}

// The share (percent) of a rectangle in the side panel background's colours.
int panel_share(const std::vector<uint8_t>& f, const std::vector<bool>& colours, int x0, int y0, int x1, int y1) {
  int n = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) n += colours[f[y * 640 + x]];
  return all ? n * 100 / all : 0;
}

}  // namespace

TEST(AdminProgram, CollectThenEndSettlesTheTurnInTheWindow) {
  const std::string dir = fresh_demo();
  // The demo game, one turn on, at rules level 1.
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 1, true));
  std::vector<uint8_t> bytes;
  std::string why;
  const int turn = iTurn;
  const int home = HomeRealm;
  ASSERT_GE(home, 1);
  const int treasury = realm[home].treasury;
  const int regency = realm[home].regency;
  const std::string script =
      testkit::kLoadCollectEnd + std::string(
                                     // The three action turns passed, each confirmed with Esc.
                                     "260 click 33 289\n270 key 0x1B\n271 keyup 0x1B\n"
                                     "360 click 33 289\n370 key 0x1B\n371 keyup 0x1B\n"
                                     "460 click 33 289\n470 key 0x1B\n471 keyup 0x1B\n"
                                     "560 click 320 452\n"  // the next turn's report read, its chamber left
                                     "640 close\n");
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script,
                                 "110:admin.pcx,121:flash.pcx,124:flashed.pcx,190:collected.pcx,260:after.pcx", &out),
            0)
      << out;
  const auto admin = frame_pixels(dir + "/admin.pcx"), collected = frame_pixels(dir + "/collected.pcx"),
             after = frame_pixels(dir + "/after.pcx");
  ASSERT_EQ(admin.size(), 640u * 480u);
  ASSERT_EQ(collected.size(), 640u * 480u);
  ASSERT_EQ(after.size(), 640u * 480u);
  // The administration opens narrow, Collect widens it over the map, and
  // once End is taken the wide panel is gone from the map again.
  const std::vector<bool> colours = panel_colours(dir);
  EXPECT_LT(panel_share(admin, colours, 250, 220, 340, 340), 30);
  EXPECT_GT(panel_share(collected, colours, 250, 220, 340, 340), 90);
  EXPECT_LT(panel_share(after, colours, 250, 220, 340, 340), 30);
  // Collect's button shows pressed ("DEPRS_IC" at the region's corner,
  // 105, 426) for one tick, then the panel is painted without it.
  int fw = 0, fh = 0;
  const auto pressed = testkit::picture_pixels(dir + "/UI/DEPRS_IC.PCX", &fw, &fh);
  ASSERT_EQ(fw * fh, 48 * 48);
  const auto flash = frame_pixels(dir + "/flash.pcx"), flashed = frame_pixels(dir + "/flashed.pcx");
  ASSERT_EQ(flash.size(), 640u * 480u);
  ASSERT_EQ(flashed.size(), 640u * 480u);
  int same_flash = 0, same_after = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const uint8_t c = pressed[y * 48 + x];
      same_flash += flash[(426 + y) * 640 + 105 + x] == c;
      same_after += flashed[(426 + y) * 640 + 105 + x] == c;
    }
  EXPECT_EQ(same_flash, 48 * 48);
  EXPECT_LT(same_after, 48 * 48 / 2);
  // End settled the turn: the next turn's autosave holds the income.
  bytes = testkit::read_file(dir + "/SaveGame/current.sav");
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(iTurn, turn + 1);
  // Taxes and costs can cancel out in gold; regency is collected every turn.
  EXPECT_TRUE(static_cast<int>(realm[home].treasury) != treasury || static_cast<int>(realm[home].regency) != regency);
  testkit::run("rm -rf " + dir);
}

TEST(AdminProgram, DvplayPlaysTenTurnsAtRulesLevelsOneAndTwo) {
  const std::string dir = fresh_demo();
  for (const char* args : {" --rules 1", " --rules 2 --difficulty 2 --seed 7"}) {
    std::string out;
    ASSERT_EQ(testkit::run(
                  testkit::bin("dvplay") + " " + dir + " --turns 10" + args + " --save " + dir + "/ten.sav 2>&1", &out),
              0)
        << args << "\n"
        << out;
    EXPECT_NE(out.find("turn 10 units "), std::string::npos) << out;
    const auto saved = testkit::read_file(dir + "/ten.sav");
    std::string why;
    ASSERT_EQ(ReadSavedGame(saved.data(), saved.size(), &why), SaveStatus::Ok) << why;
    // Random events ran: the villain's storyline has begun by turn 10.
    EXPECT_GE(RandomEventStage, 1) << args;
  }
  testkit::run("rm -rf " + dir);
}

TEST(AdminProgram, EndInDebtOpensTheDebtPanelAndTributeIsCalledIn) {
  const std::string dir = fresh_demo();
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 1, true));
  std::vector<uint8_t> bytes;
  const int home = HomeRealm;
  // An empty treasury, a debt of tribute that the costs cannot carry, and
  // an army nobody pays for (the Tribute button needs an empty payroll).
  realm[home].treasury = 0;
  for (int r = 0; r < REALM_COUNT; ++r) RealmPairMatrix[r][home] = RealmPairMatrix[home][r] = 0;
  RealmPairMatrix[home][5] = 200;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (static_cast<int>(units[u].Realm()) == home) units[u].set_upkeep_gold(0);
  bytes.clear();
  KeepComputerRealmsStill();
  WriteSavedGame(bytes);
  testkit::write_file(dir + "/SaveGame/DEMO.SAV", bytes);
  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4C\n41 keyup 0x4C\n60 click 220 170\n70 key 0x0D\n71 keyup 0x0D\n"
                      "120 click 129 449\n"  // Collect
                      "200 click 129 449\n"  // End: the debt panel
                      "240 click 365 280\n"  // Tribute
                      "300 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_DUMP=190:before.pcx,230:debt.pcx,270:paid.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto before = frame_pixels(dir + "/before.pcx"), debt = frame_pixels(dir + "/debt.pcx"),
             paid = frame_pixels(dir + "/paid.pcx");
  ASSERT_EQ(debt.size(), 640u * 480u);
  ASSERT_EQ(paid.size(), 640u * 480u);
  int opened = 0, closed = 0;
  for (int y = 160; y < 290; ++y)
    for (int x = 150; x < 490; ++x) {
      opened += debt[y * 640 + x] != before[y * 640 + x];
      closed += paid[y * 640 + x] != before[y * 640 + x];
    }
  EXPECT_GT(opened, 5000);  // the panel over the map
  EXPECT_LT(closed, 2000);  // gone again once the tribute came in
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

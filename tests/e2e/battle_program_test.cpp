// A battle on the realm map through the whole program, as a player brings
// it about: the demo game is loaded, a home stack is sent into a
// neighbouring province where an enemy stack stands, the battle-choice panel
// asks how to fight, the player lets it be resolved automatically and reads
// the result.
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "testkit/testkit.h"
#include "realm/ai_tables.h"
#include "meeting_fixture.h"

namespace {

using e2e::Meeting;
using e2e::set_up_meeting;

TEST(BattleProgram, AHomeStackSentAgainstAnEnemyFightsAnAutomaticBattle) {
  const std::string dir = testkit::fresh_demo("dvbattle");
  const Meeting m = set_up_meeting(dir);
  ASSERT_NE(m.unit, 0) << "no stack of the demo game in the first view";
  std::string script = e2e::meeting_script(m);
  // N lets the battle be resolved automatically, O closes the result; the
  // other two action turns passed; Enter leaves the next turn's report.
  script +=
      "320 key 0x4E\n321 keyup 0x4E\n330 key 0x4F\n331 keyup 0x4F\n"
      "400 click 33 289\n410 key 0x1B\n411 keyup 0x1B\n"
      "500 click 33 289\n510 key 0x1B\n511 keyup 0x1B\n"
      "600 key 0x0D\n601 keyup 0x0D\n"
      "660 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "", &out), 0) << out;
  const std::string log = testkit::read_text(dir + "/rand.log");
  EXPECT_NE(log.find("CheckUnitArrival - we are one: mov:"), std::string::npos) << log.substr(0, 2000);
  EXPECT_NE(log.find("CheckUnitArrival - we are one: winner:"), std::string::npos);
  // The enemy's lone unit (value 3) falls to the home stack, or the home
  // stack withdrew or fell: either way the two no longer share the province.
  std::vector<uint8_t> saved = testkit::read_file(dir + "/SaveGame/current.sav");
  ASSERT_FALSE(saved.empty());
  std::string why;
  ASSERT_EQ(ReadSavedGame(saved.data(), saved.size(), &why), SaveStatus::Ok) << why;
  const bool enemy_there = LiveUnit(m.enemy) && static_cast<int>(units[m.enemy].Realm()) == m.enemy_realm &&
                           static_cast<int>(units[m.enemy].province()) == m.to;
  const int head = LiveUnit(m.unit) ? StackHead(m.unit) : 0;
  const bool home_there = head && static_cast<int>(units[head].province()) == m.to;
  EXPECT_FALSE(enemy_there && home_there);
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

// The same meeting fought in the field: "Y" on the battle choice, the home
// stack's unit (its harpies) placed from the reserves by two clicks (its
// card, then a cell of the front row), the battlefield and the panel dumped
// before and after, then the surrender ("T", "Y") and "D" on the defeat
// panel: the realm map is back, the turn goes on, and the home stack, whose
// one unit fell on the field, no longer stands in the enemy's province.
TEST(BattleProgram, AStackFightsInTheFieldSurrendersAndLeavesTheProvince) {
  const std::string dir = testkit::fresh_demo("dvfield");
  const Meeting m = set_up_meeting(dir);
  ASSERT_NE(m.unit, 0) << "no stack of the demo game in the first view";
  std::string script = e2e::meeting_script(m);
  script +=
      // Y: fight in the field. The reserve card, then row 0 of column 2.
      "320 key 0x59\n321 keyup 0x59\n"
      "340 click 36 368\n345 click 485 440\n"
      // The placed unit chosen by a click on the field where it stands.
      "400 click 320 178\n"
      // T, Y: surrender; D leaves the defeat panel.
      "430 key 0x54\n431 keyup 0x54\n440 key 0x59\n441 keyup 0x59\n"
      "460 key 0x44\n461 keyup 0x44\n"
      // The other action turns passed; Enter leaves the next turn's report.
      "500 click 33 289\n510 key 0x1B\n511 keyup 0x1B\n"
      "560 click 33 289\n570 key 0x1B\n571 keyup 0x1B\n"
      "660 key 0x0D\n661 keyup 0x0D\n"
      "720 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script,
                                 "335:waiting.pcx,342:chosen.pcx,402:clicked.pcx,420:placed.pcx,480:map.pcx", &out),
            0)
      << out;
  const std::vector<uint8_t> waiting = testkit::frame_pixels(dir + "/waiting.pcx");
  const std::vector<uint8_t> chosen = testkit::frame_pixels(dir + "/chosen.pcx");
  const std::vector<uint8_t> clicked = testkit::frame_pixels(dir + "/clicked.pcx");
  const std::vector<uint8_t> placed = testkit::frame_pixels(dir + "/placed.pcx");
  const std::vector<uint8_t> map = testkit::frame_pixels(dir + "/map.pcx");
  ASSERT_FALSE(waiting.empty());
  ASSERT_FALSE(chosen.empty());
  ASSERT_FALSE(clicked.empty());
  ASSERT_FALSE(placed.empty());
  ASSERT_FALSE(map.empty());
  // The panel is drawn (its picture, not an empty strip): the march page
  // with its cancel button after the card was chosen, the front row marked.
  int white = 0;
  for (int y = 316; y < 480; ++y)
    for (int x = 0; x < 640; ++x) white += placed[size_t(y) * 640 + x] == 255;
  EXPECT_LT(white, 640 * 164 / 20);
  EXPECT_GT(testkit::differing(waiting, chosen, 140, 420, 230, 446), 100);  // the cancel button
  EXPECT_GT(testkit::differing(waiting, chosen, 338, 409, 633, 450), 200);  // row 0 marked
  // The placed unit's figures stand on the front row of the field, and its
  // card in row 0 of column 2.
  EXPECT_GT(testkit::differing(waiting, placed, 200, 140, 440, 220), 50);
  EXPECT_GT(testkit::differing(waiting, placed, 458, 431, 513, 453), 20);
  // Chosen on the field, the unit in the front row is offered the march
  // page with its withdraw button.
  EXPECT_GT(testkit::differing(waiting, clicked, 70, 423, 140, 444), 100);
  // The realm map is back.
  EXPECT_GT(testkit::differing(placed, map, 0, 316, 640, 480), 640 * 164 / 2);
  std::vector<uint8_t> saved = testkit::read_file(dir + "/SaveGame/current.sav");
  ASSERT_FALSE(saved.empty());
  std::string why;
  ASSERT_EQ(ReadSavedGame(saved.data(), saved.size(), &why), SaveStatus::Ok) << why;
  // The stack's one unit fell on the field: the stack is gone from the
  // province, the enemy holds it.
  const int head = LiveUnit(m.unit) ? StackHead(m.unit) : 0;
  EXPECT_FALSE(head && static_cast<int>(units[head].province()) == m.to);
  EXPECT_TRUE(LiveUnit(m.enemy) && static_cast<int>(units[m.enemy].province()) == m.to);
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

}  // namespace

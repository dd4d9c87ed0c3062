// A leader's stack fought in the field through the whole program: the demo
// game loaded, the first stack in view that a leader heads sent against a
// lone enemy stack, "Y" on the battle choice, the leader placed from the
// reserves by two clicks, then a right click on its cell of the panel's
// grid opens the leader's inventory over the battle.
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "realm/ai_tables.h"
#include "testkit/testkit.h"
#include "meeting_fixture.h"

namespace {

using e2e::Meeting;

TEST(BattleLeaderProgram, ARightClickOnALeaderOnTheGridOpensItsInventory) {
  const std::string dir = testkit::fresh_demo("dvleader");
  const Meeting m = e2e::set_up_meeting(dir, true);
  ASSERT_NE(m.unit, 0) << "no leader's stack of the demo game in the first view";
  std::string script = e2e::meeting_script(m);
  script +=
      // Y: fight in the field. The leader's reserve card, then row 0 of column 2.
      "320 key 0x59\n321 keyup 0x59\n"
      "340 click 36 368\n345 click 485 440\n"
      // A right click on its cell of the grid.
      "400 rclick 485 440\n"
      // Done closes it: the battle's panel is back.
      "440 click 430 369\n"
      "480 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "390:placed.pcx,430:inventory.pcx,470:back.pcx", &out), 0) << out;
  const std::vector<uint8_t> placed = testkit::frame_pixels(dir + "/placed.pcx");
  const std::vector<uint8_t> inventory = testkit::frame_pixels(dir + "/inventory.pcx");
  const std::vector<uint8_t> back = testkit::frame_pixels(dir + "/back.pcx");
  ASSERT_FALSE(placed.empty());
  ASSERT_FALSE(inventory.empty());
  ASSERT_FALSE(back.empty());
  // The inventory screen stands over the battle (most of its 390 x 350
  // frame differs), and with Done the battle panel is as it was.
  EXPECT_GT(testkit::differing(placed, inventory, 110, 60, 480, 390), 370 * 330 / 2);
  EXPECT_LT(testkit::differing(placed, back, 0, 316, 640, 480), 640 * 164 / 20);
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

}  // namespace

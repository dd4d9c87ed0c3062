// More of the screens a player opens, walked as text_walk_test.cpp walks
// the menus and the realm screens: the field battle's screens under the
// realm map's palette, the computer realms' offers, and the credit pages.
#include <string>
#include <vector>

#include "meeting_fixture.h"
#include "text_walk.h"

namespace {

using textwalk::Walk;
using textwalk::walk_all;

// A field battle from its first question to the defeat panel: the home
// stack meets a lone enemy stack (meeting_fixture.h); the battle's
// question, the battle panel, its leaders page, the placed unit's page, the
// surrender question over the battlefield and the defeat panel; the same
// meeting left to the dice, its result over the map. Then the offers of the
// won demo game's first round, the credit pages, and the
// start scene of option S.
TEST(TextWalkMore, TheBattleTheOffersTheCreditsAndTheStartSceneAreReadable) {
  std::vector<Walk> walks;
  {
    Walk w{"battle", "",
           // Y: fight in the field; S: the leaders page; R: the reserves,
           // the reserve card placed on row 0 of column 2, the placed unit
           // chosen on the field (its page); T: the surrender question, Y;
           // D leaves the defeat panel.
           "330 key 0x59\n331 keyup 0x59\n"
           "350 key 0x53\n351 keyup 0x53\n"
           "370 key 0x52\n371 keyup 0x52\n"
           "380 click 36 368\n385 click 485 440\n"
           "400 click 320 178\n"
           "430 key 0x54\n431 keyup 0x54\n"
           "450 key 0x59\n451 keyup 0x59\n"
           "480 key 0x44\n481 keyup 0x44\n",
           {{325, "battle question"},
            {345, "battle panel"},
            {365, "leaders page"},
            {420, "unit page"},
            {445, "surrender question"},
            {470, "defeat panel"}}};
    w.prepare = [](const std::string& dir) {
      const e2e::Meeting m = e2e::set_up_meeting(dir);
      EXPECT_NE(m.unit, 0) << "no stack of the demo game in the first view";
      return e2e::meeting_script(m);
    };
    walks.push_back(w);
  }
  {
    // The same meeting left to the dice (N): the battle's result over the
    // map, three lines of words above its OK button (they reached it).
    Walk w{"dice", "", "330 key 0x4E\n331 keyup 0x4E\n", {{350, "battle result"}}};
    w.prepare = [](const std::string& dir) {
      const e2e::Meeting m = e2e::set_up_meeting(dir);
      EXPECT_NE(m.unit, 0) << "no stack of the demo game in the first view";
      return e2e::meeting_script(m);
    };
    walks.push_back(w);
  }
  walks.push_back({"offers", "",
                   "40 key 0x4C\n41 keyup 0x4C\n"    // L: the load screen
                   "60 click 220 210\n"              // ENDWON
                   "70 key 0x0D\n71 keyup 0x0D\n"    // Enter: load
                   "120 click 33 305\n"              // the pass icon
                   "130 key 0x4F\n131 keyup 0x4F\n"  // O: the pass confirmed
                   "140 key 0x0D\n141 keyup 0x0D\n"
                   "210 click 238 404\n",            // Go Away: the next offer
                   {{205, "offer"}, {290, "next offer"}}});
  walks.push_back({"credits", "",
                   // Q, R: leave through the credits; a click turns a page.
                   "30 key 0x51\n31 keyup 0x51\n40 key 0x52\n41 keyup 0x52\n"
                   "80 click 320 240\n110 click 320 240\n",
                   {{70, "credits 1"}, {100, "credits 2"}, {130, "credits 3"}}});
  // Option S: the start scene under the 3D view's palette, its note, the
  // scene once the note is closed, and the End question there.
  walks.push_back({"startscene",
                   "",
                   "20 key 0x44\n21 keyup 0x44\n"  // D: the note's Done
                   "70 key 0x45\n71 keyup 0x45\n",
                   {{15, "start scene's note"}, {60, "start scene"}, {90, "End question in the start scene"}},
                   "'X S demo1'"});
  walk_all(walks);
}

}  // namespace

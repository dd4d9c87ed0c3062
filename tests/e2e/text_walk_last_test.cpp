// The last screens of an adventure's scene walked as text_walk_rest_test.cpp
// walks the healing picker, under the scene's palette: a potion's message
// and the raise-the-dead picker with a fallen member to raise.
#include <string>
#include <vector>

#include "text_walk.h"

// Named: the test files share units of the build, and the others have
// helpers of these names.
namespace lastwalk {

using textwalk::Walk;
using textwalk::walk_all;

using textwalk::click;
using textwalk::command;
using textwalk::control;
using textwalk::key;
using textwalk::typed;

// Inside an adventure's scene, under the scene's palette, with a party of
// two (the second member ticked on the scenario screen): a potion of
// fellowship added to the leader's inventory and drunk (the typed line's
// INV and USE), its message over the inventory; then the second member's
// inventory opened from his portrait, he falls (HEAL 0), and the leader,
// made a priest (SET on his second class) and given the rod of raising,
// uses it: "Raise whom?" with the fallen member's button.
TEST(TextWalkLast, APotionsMessageAndTheRaiseDeadPickerInAnAdventureAreReadable) {
  // The scene's texts are walked under the sanitizers by the healing
  // picker's walk (text_walk_rest_test.cpp).
  if (testkit::kSanitized) GTEST_SKIP() << "texts, not memory";
  walk_all({{"raisepicker", "adventure",
             std::string(testkit::kLoadCollectEnd) +
                 "260 click 30 140\n"               // the Adventure icon
                 "285 click 184 293\n"              // the second member ticked
                 "300 click 100 458\n"              // Start
                 "470 key 0x44\n471 keyup 0x44\n"  // the opening words read (Done)
                 "500 key 0x49\n501 keyup 0x49\n"  // I: the leader's inventory
                 + command(520, "DVXINV 66") + command(550, "DVXUSE 66") +
                 click(600, 283, 189) +                          // OK
                 control(620, 27, "0x1B") +                      // the inventory closed
                 "640 rclick 340 432\n" +                        // the second member's portrait
                 command(660, "DVXHEAL 0") +                     // he falls
                 click(700, 429, 364) + "720 rclick 22 432\n" +  // Done; the leader's portrait
                 command(740, "DVXSET 39 3") + command(780, "DVXINV 82") + command(810, "DVXUSE 82"),
             {{295, "the party of two"}, {590, "potion's message"}, {850, "raise-dead picker"}}}});
}

}  // namespace lastwalk

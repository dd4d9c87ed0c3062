// Every screen a player opens, walked with the program's own keys and clicks
// under the palette it is shown in, with the text log on: each dumped
// frame's texts must be readable (testkit::text_faults). One test per
// palette family; each walk's screens are rows of a table, and a failure
// names the screen and every text that fails there.
#include <string>
#include <vector>

#include "text_walk.h"

namespace {

using textwalk::Walk;
using textwalk::walk_all;

// The menus before any game, and the realm game's screens, under the
// palettes of the 2D screens.
TEST(TextWalk, TheMenusAndTheRealmScreensAreReadable) {
  std::vector<Walk> walks;
  walks.push_back({"menus", "",
                   // Options; the help menu and its text viewer; the quit
                   // dialog; the help boxes of the main panel's entries; the
                   // load screen.
                   std::string(testkit::kMenusTour) + "720 key 0x4C\n721 keyup 0x4C\n",
                   {{25, "start"},
                    {60, "options"},
                    {140, "help menu"},
                    {190, "text viewer"},
                    {310, "quit dialog"},
                    {390, "hint: Resume"},
                    {470, "hint: New game"},
                    {760, "load screen"}}});
  walks.push_back({"newgame", "",
                   "30 click 320 282\n"    // New game
                   "80 click 297 235\n"    // Play a realm
                   "130 click 285 293\n"   // Expert rules
                   "300 click 470 300\n"   // Rhosel, on the map
                   "340 click 131 317\n"   // Choose, under its regent
                   "500 click 320 452\n",  // Leave the advisors
                   {{290, "realm choice"}, {330, "realm picked"}, {480, "advisors"}, {690, "administration"}}});
  {
    // Every action panel the demo realm opens from the action bar at rules
    // level 2 (two columns of icons 48 x 46 from y 64, odd codes on the
    // left), each closed again.
    Walk w{"actions", "turn", testkit::kLoadCollectEnd, {{110, "loaded administration"}, {190, "collected"}, {250, "map"}}};
    static const struct {
      int code;
      const char* name;
    } panels[] = {{2, "stir"},     {3, "road"},    {4, "contest"},  {5, "found"},     {6, "war"},
                  {7, "court"},    {8, "spy"},     {10, "castle"},  {11, "pass"},     {12, "annex"},
                  {13, "recruit"}, {14, "regent"}, {15, "muster"},  {17, "rule"},     {18, "trade"}};
    int t = 260;
    for (const auto& p : panels) {
      const int r = (p.code - 1) / 2;
      const int x = (p.code % 2 ? 9 : 57) + 24, y = 64 + 46 * r + 23;
      w.script += std::to_string(t) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n";
      w.screens.push_back({t + 30, p.name});
      if (p.code == 11)
        w.script += std::to_string(t + 40) + " click 263 264\n";
      else
        w.script += std::to_string(t + 40) + " key 0x1B\n" + std::to_string(t + 41) + " keyup 0x1B\n";
      t += 60;
    }
    walks.push_back(w);
  }
  walk_all(walks);
}

// The screens shown over a 3D view, under the view's palette: the main
// panel and the version panel over option W's level, and inside an
// adventure's scene the leader's inventory and the End question.
TEST(TextWalk, TheScreensOverA3DViewAreReadable) {
  std::vector<Walk> walks;
  walks.push_back({"level", "",
                   "10 key 0x1B\n11 keyup 0x1B\n"  // Esc: the main panel
                   "50 key 0x1B\n51 keyup 0x1B\n",
                   {{40, "main panel over option W"}},
                   "'W wads\\demo.wad'"});
  walks.push_back({"adventure", "adventure",
                   std::string(testkit::kLoadCollectEnd) +
                       "260 click 30 140\n"                 // the Adventure icon
                       "300 click 100 458\n"                // Start
                       "470 key 0x44\n471 keyup 0x44\n"     // the opening words read (Done)
                       "500 key 0x49\n501 keyup 0x49\n"     // I: the inventory
                       "520 click 152 115\n"                 // its objects
                       "560 key 0x1B\n561 keyup 0x1B\n"     // Esc
                       "600 key 0x45\n601 keyup 0x45\n",    // E: the End question
                   {{280, "site choice"}, {490, "adventure view"}, {540, "inventory in the scene"}, {640, "End question"}}});
  walk_all(walks);
}

}  // namespace

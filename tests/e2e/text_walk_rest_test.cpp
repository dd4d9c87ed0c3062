// The rest of the screens a player can open, walked as text_walk_test.cpp
// walks the menus: the typed line and the screens its commands open (the
// version panel, the thing-animation viewer, a cut scene and its story)
// over the realm map and over option W's level, and the network screens a
// program opens alone.
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "text_walk.h"

// Named: the test files share units of the build, and the others have
// helpers of these names.
namespace restwalk {

using textwalk::Walk;
using textwalk::walk_all;

using textwalk::click;
using textwalk::command;
using textwalk::control;
using textwalk::key;
using textwalk::typed;

const char* const kLoad =
    "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
    "60 click 220 170\n"            // the demo game
    "70 key 0x0D\n71 keyup 0x0D\n";  // Enter: load

// The chat options panel's typed line and the screens of its debug
// commands: over the realm map of the demo game under the map's palette,
// and over option W's level under the 3D view's.
TEST(TextWalkRest, TheTypedLineAndTheScreensOfItsCommandsAreReadable) {
  std::vector<Walk> walks;
  walks.push_back({"debugline", "",
                   std::string(kLoad) + command(150, "DVXVER") + control(230, 27, "0x1B") + command(250, "DVXANI") +
                       control(320, 27, "0x1B") + control(330, 27, "0x1B") + command(340, "DVXTCS 1"),
                   {{165, "typed line"},
                    {210, "version panel"},
                    {300, "thing viewer"},
                    {380, "cut scene"},
                    {590, "cut scene's story"}}});
  walks.push_back({"level", "", command(30, "DVXVER"),
                   {{45, "typed line over option W"}, {80, "version panel over option W"}},
                   "'W wads\\demo.wad'"});
  walk_all(walks);
}

// The network screens one program opens alone, under the main panel's
// palette: the connection menu, the name and provider screen, the session
// search, the hosting screen and the lobby.
TEST(TextWalkRest, TheNetworkScreensAreReadable) {
  ::setenv("DV_NET_PORT", std::to_string(testkit::port_block()).c_str(), 1);
  // M (again until the main panel, which a slow start may open late, takes
  // it), "Local network", its OK, "This machine"; Join: the search; Back;
  // Host; Open: the lobby.
  std::string script;
  for (int t = 20; t <= 140; t += 20) script += key(t, "0x4D");
  script += click(170, 260, 174) + click(180, 361, 224) + click(200, 273, 204) + click(210, 320, 256) +
            click(240, 236, 256) + click(260, 404, 256) + click(280, 404, 256);
  walk_all({{"network", "", script,
             {{165, "connection menu"},
              {190, "name and provider"},
              {230, "session search"},
              {270, "hosting"},
              {300, "lobby"}}}});
}

// The battle-scenario screen's battles under the realm map's palette: a
// practice battle asks for its ground (the battlefield choice over the
// scenario screen), its panel shows the reserves' cards, the leaders page,
// an archer brought onto the field whose name turns amber once it may
// shoot, the surrender question and the defeat panel with a result line
// for every unit; the second and third scenarios' armies on the panel; the
// first scenario won (its victory panel), a unit's war card opened with the
// right button in its battle, and the war cards of a troop and of a hero in
// the screen's list of unit kinds.
TEST(TextWalkRest, TheBattleScenariosBattlesAreReadable) {
  // N, B: the battle scenarios, their hints read (More, More, Done, Done).
  const std::string open = key(40, "0x4E") + key(80, "0x42") + key(110, "0x4D") + key(130, "0x4D") +
                           key(150, "0x44") + key(170, "0x44");
  std::vector<Walk> walks;
  walks.push_back({"practice", "",
                   open + click(220, 176, 222) +  // the first scenario
                       click(240, 556, 429) +     // Practice Battle
                       click(260, 230, 166) +     // the first ground
                       key(310, "0x53") +         // S: the leaders page
                       key(330, "0x52") +         // R: the reserves
                       click(340, 300, 368) +     // the archers' card
                       click(345, 485, 440) +     // onto the front row
                       key(430, "0x54") +         // T: surrender?
                       key(450, "0x59"),          // Y
                   {{230, "battle-scenario screen"},
                    {250, "battlefield choice"},
                    {300, "battle panel"},
                    {320, "leaders page"},
                    {420, "archers ready to shoot"},
                    {445, "surrender question"},
                    {480, "defeat panel"}}});
  // Fight Scenario on the second, and on the third, which asks for its
  // ground in the woods.
  walks.push_back({"scenario2", "", open + click(220, 390, 222) + click(240, 556, 458),
                   {{300, "the second scenario's panel"}}});
  walks.push_back({"scenario3", "", open + click(220, 375, 234) + click(240, 556, 458) + click(310, 230, 166),
                   {{300, "the battlefield choice in the woods"}, {360, "the third scenario's panel"}}});
  // Five of the six units placed in the home row: the enemy is beaten.
  std::string placed;
  for (int i = 0, t = 500; i < 5; ++i, t += 40) placed += click(t, 36 + 64 * i, 365) + click(t + 20, 365 + 60 * i, 429);
  walks.push_back({"victory",
                   "",
                   open + click(220, 176, 222) + click(240, 556, 458) + placed + "800 await Victory!\n",
                   {{810, "victory panel"}}});
  walks.push_back({"unitcard",
                   "",
                   open + click(220, 176, 222) + click(240, 556, 458) + click(500, 36, 365) + click(520, 365, 429) +
                       "560 rclick 365 440\n",
                   {{600, "a unit's war card in the battle"}}});
  walks.push_back({"kindcards",
                   "",
                   open + click(200, 320, 430) + click(240, 175, 223) + click(280, 380, 253),
                   {{270, "a troop's war card"}, {310, "a hero's war card"}}});
  // Every unit kind of the scenarios' army table in the player's reserves:
  // three scenarios written for it, fifteen, eleven and the fifteen kinds
  // that characters lead.
  for (const auto& [walk, x, y] : {std::tuple{"kinds1", 176, 222}, std::tuple{"kinds2", 390, 222},
                                   std::tuple{"kinds3", 375, 234}}) {
    Walk w{walk, "", open + click(220, x, y) + click(240, 556, 458), {{300, walk}}};
    w.prepare = [](const std::string& dir) {
      testkit::write_file(dir + "/btlscn.dat",
                          "3\n"
                          "Troops\n0 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n0\n0 0 1 3\n"
                          "More troops\n15 16 17 18 19 20 21 22 23 24 25\n0\n0 0 1 3\n"
                          "Leaders\n26 27 28 29 30 31 32 33 34 35 36 37 38 39 40\n0\n0 0 1 3\n");
      testkit::run("rm -f " + dir + "/btlsts.dat");
      return std::string();
    };
    walks.push_back(w);
  }
  walk_all(walks);
}

// Inside an adventure's scene, under the scene's palette: the leader's
// inventory with potions and a staff added (the typed line's INV on the
// open inventory), its magic items listed after a healing potion's effect
// (the typed line's USE); and a healing spell cast from it (USE), which
// asks "Heal whom?" with a button for each member.
TEST(TextWalkRest, TheInventoryThePotionAndTheHealingPickerInAnAdventureAreReadable) {
  walk_all({{"healpicker", "adventure",
             std::string(testkit::kLoadCollectEnd) +
                 "260 click 30 140\n"              // the Adventure icon
                 "300 click 100 458\n"             // Start
                 "470 key 0x44\n471 keyup 0x44\n"  // the opening words read (Done)
                 "500 key 0x49\n501 keyup 0x49\n"  // I: the inventory
                 + command(520, "DVXINV 68 2") + command(545, "DVXINV 88") +
                 control(580, 27, "0x1B") + key(600, "0x49") +  // closed and opened again
                 click(620, 222, 115)                            // its magic items
                 + command(700, "DVXUSE 68")   // a healing potion's effect
                 + command(750, "DVXUSE 170"),  // a healing spell's
             {{515, "inventory in the scene"}, {740, "inventory's magic items"}, {790, "heal picker"}}}});
}

}  // namespace restwalk

// The inventory screen as a new player meets it: New game, "Play a realm",
// a realm picked on the map, the Regent button under its ruler's card opens
// the statistics card, I flips it over to the ruler's inventory, the spells
// tab lists the ruler's spells, a row is chosen and its description shown,
// and S flips back to the card.
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/world.h"
#include "testkit/testkit.h"

namespace {

using testkit::differing;
using testkit::frame_pixels;

constexpr int kPanel = 216, kZoom = 1045;
int choice_x(int map_x) {
  const int w = (640 - kPanel) * kZoom / 256;
  return kPanel + (map_x - (950 - w / 2)) * 256 / kZoom;
}
int choice_y(int map_y) { return map_y * 256 / kZoom; }

TEST(InventoryProgram, TheRegentsInventoryFromTheStatisticsCardAndBack) {
  const std::string dir = testkit::fresh_demo("dvinv");
  LoadInitialGame();
  // Realm 16, whose first regent is a priest carrying realm spells and
  // magic items.
  int px = 0, py = 0;
  for (int p = 1; p <= LAST_PROVINCE && !px; ++p) {
    if (static_cast<int>(province[p].owner()) != 16) continue;
    const int x = choice_x(province[p].x), y = choice_y(province[p].y);
    if (x > 260 && x < 600 && y > 40 && y < 440) px = x, py = y;
  }
  ASSERT_NE(px, 0);
  char script[900];
  std::snprintf(script, sizeof script,
                "40 key 0x4E\n41 keyup 0x4E\n"  // N: New game
                "60 key 0x50\n61 keyup 0x50\n"  // P: play a realm
                "80 key 0x41\n81 keyup 0x41\n"  // A: advanced rules
                "130 click %d %d\n"             // a province of the realm
                "160 click 47 320\n"            // Regent, under the first regent's card
                "200 key 0x49\n201 keyup 0x49\n"  // I: the inventory
                "240 click 367 121\n"             // the realm spells tab
                "280 click 180 149\n"             // its first row
                "320 key 0x53\n321 keyup 0x53\n"  // S: back to the card
                "380 close\n",
                px, py);
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "150:choice.pcx,190:card.pcx,230:inventory.pcx,270:spells.pcx,"
                                              "310:chosen.pcx,370:back.pcx",
                                 &out),
            0)
      << out;
  const auto choice = frame_pixels(dir + "/choice.pcx"), card = frame_pixels(dir + "/card.pcx"),
             inventory = frame_pixels(dir + "/inventory.pcx"), spells = frame_pixels(dir + "/spells.pcx"),
             chosen = frame_pixels(dir + "/chosen.pcx"), back = frame_pixels(dir + "/back.pcx");
  for (const auto* f : {&choice, &card, &inventory, &spells, &chosen, &back}) ASSERT_EQ(f->size(), 640u * 480u);
  // The card opened over the realm choice, the inventory in its place.
  EXPECT_GT(differing(choice, card, 112, 20, 480, 456), 20000);
  EXPECT_GT(differing(card, inventory, 100, 50, 492, 398), 20000);
  // The tab changed the list, the chosen row the description box.
  EXPECT_GT(differing(inventory, spells, 118, 136, 450, 272), 300);
  EXPECT_GT(differing(spells, chosen, 118, 270, 354, 308), 200);
  // S gave the card back as it was (its rows; the portrait moves).
  EXPECT_LT(differing(card, back, 296, 100, 470, 420), 20);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

}  // namespace

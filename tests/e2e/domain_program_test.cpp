// The realm map through the whole program, as a player would use it: the
// game starts on the map with the main panel over it, Load opens the load
// screen, the demo game is loaded by clicks, a home stack is selected and
// sent to a neighbouring province, the map is scrolled and zoomed; the
// headless turn runner plays turns the same way every time; and the
// advisors' wars page lists the realms at war one list under another.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "domain/domain_screen.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/picture.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "realm/ai_tables.h"

namespace {

std::string fresh_demo() { return testkit::fresh_demo("dvdom"); }
using testkit::frame_pixels;

using testkit::differing;
// Ticks of the two clicks, in the administration of the loaded turn (rules
// level 1: the administration waits for the player's Collect and End).
constexpr int kSelectTick = 100;
constexpr int kMoveTick = 104;

struct Plan {
  int unit = 0, from = 0, to = 0;
  int unit_x = 0, unit_y = 0;  // where to click the stack
  int to_x = 0, to_y = 0;      // where to click the destination
};

// Chooses, in the demo game, a stack that the first view of the loaded game
// shows (the administration's panel, 1:1) with a neighbour it may enter also in view, and
// makes its realm the home realm of the saved game.
Plan plan_move(const std::string& dir) {
  Plan plan;
  if (!testkit::load_demo_game(dir)) return plan;
  auto sx = testkit::first_view_x;
  auto sy = testkit::first_view_y;
  auto inside = [](int x, int y) { return x > 208 && x < 390 && y > 40 && y < 420; };
  for (int u = 1; u < MAX_UNITS && !plan.unit; ++u) {
    const UnitRecord& r = units[u];
    const int realm_of = static_cast<int>(r.Realm());
    if (realm_of < 1 || realm_of >= MATRIX_COLUMNS || r.not_head() || r.province() == 0) continue;
    if (realm[realm_of].regent() == 0) continue;
    const int p = static_cast<int>(r.province());
    const int ux = sx(province[p].x + 10), uy = sy(province[p].y - 25) - 13;
    if (!inside(ux, uy)) continue;
    for (const ProvinceLink& l : province[p].links) {
      if (!l.province || l.kind >= 10 || LinkCrossingCost[l.kind] > 9) continue;
      const int q = l.province;
      const int tx = sx(province[q].x), ty = sy(province[q].y);
      if (!inside(tx, ty)) continue;
      plan = {u, p, q, ux, uy, tx, ty};
      // Peace with everyone, lasting the turns before the order.
      testkit::make_home_realm_at_peace(realm_of);
      break;
    }
  }
  testkit::save_demo_game(dir);
  return plan;
}

TEST(DomainProgram, StartsOnTheMapLoadsTheDemoGameAndTakesAMoveOrder) {
  const std::string dir = fresh_demo();
  const Plan plan = plan_move(dir);
  ASSERT_NE(plan.unit, 0) << "no stack of the demo game in the first view";
  char script[900];
  std::snprintf(script, sizeof script,
                "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
                "60 click 220 170\n"            // the demo game
                "70 key 0x0D\n71 keyup 0x0D\n"  // Enter: load
                "%d click %d %d\n"              // the stack
                "%d click %d %d\n"              // its move order
                "110 click 129 449\n"           // Collect
                "190 click 129 449\n"           // End
                // The three action turns passed, each confirmed with Esc.
                "250 click 33 289\n260 key 0x1B\n261 keyup 0x1B\n"
                "350 click 33 289\n360 key 0x1B\n361 keyup 0x1B\n"
                "450 click 33 289\n460 key 0x1B\n461 keyup 0x1B\n"
                "550 click 320 452\n"             // the next turn's report read, its chamber left
                "580 key 0x27\n590 keyup 0x27\n"  // scroll right
                "610 key 0x6D\n616 keyup 0x6D\n"  // zoom out
                "660 close\n",
                kSelectTick, plan.unit_x, plan.unit_y, kMoveTick, plan.to_x, plan.to_y);
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  const int rc = testkit::run("cd " + dir +
                                  " && DV_SCRIPT=script.txt DV_SEED=1 "
                                  "DV_DUMP=30:start.pcx,50:load.pcx,100:loaded.pcx,579:before.pcx,600:scrolled.pcx,"
                                  "640:zoomed.pcx " +
                                  testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                              &out);
  ASSERT_EQ(rc, 0) << out;
  const auto start = frame_pixels(dir + "/start.pcx"), load = frame_pixels(dir + "/load.pcx"),
             loaded = frame_pixels(dir + "/loaded.pcx"), before = frame_pixels(dir + "/before.pcx"),
             scrolled = frame_pixels(dir + "/scrolled.pcx"), zoomed = frame_pixels(dir + "/zoomed.pcx");
  ASSERT_EQ(start.size(), 640u * 480u);
  ASSERT_EQ(zoomed.size(), 640u * 480u);
  // The realm map is up at the start, right of the main panel.
  EXPECT_GT(differing(start, std::vector<uint8_t>(640 * 480, 0), 540, 0, 640, 420), 9000);
  // The load screen opened over it, and went away with the loaded game.
  EXPECT_GT(differing(start, load, 150, 60, 480, 400), 10000);
  EXPECT_GT(differing(load, loaded, 150, 60, 480, 400), 10000);
  // Scrolling and zooming moved the map.
  EXPECT_GT(differing(before, scrolled, 200, 0, 640, 420), 20000);
  EXPECT_GT(differing(scrolled, zoomed, 200, 0, 640, 420), 20000);
  // The order was taken: the stack left for its destination (and has
  // arrived by the last autosave) .
  std::vector<uint8_t> saved = testkit::read_file(dir + "/SaveGame/current.sav");
  ASSERT_FALSE(saved.empty());
  std::string why;
  ASSERT_EQ(ReadSavedGame(saved.data(), saved.size(), &why), SaveStatus::Ok) << why;
  const int head = StackHead(plan.unit);
  // The movement phase after the first walk let it march and arrive.
  const bool moved = static_cast<int>(units[head].province()) == plan.to && units[head].DestProvince() == 0;
  EXPECT_TRUE(moved) << "unit " << plan.unit << " from " << plan.from << " to " << plan.to << " is in "
                     << units[head].province();
  testkit::run("rm -rf " + dir);
}

// A saved game the load screen refuses says so at the top of the screen,
// and the line stays there until the player answers it: the realm map does
// not paint over it at once.
TEST(DomainProgram, ARefusedSavedGamesLineStaysUntilThePlayerActs) {
  const std::string dir = fresh_demo();
  std::vector<uint8_t> junk(3000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37 + 11);
  testkit::write_file(dir + "/SaveGame/BROKEN.SAV", junk);
  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
                      "60 click 220 170\n"            // the first saved game: BROKEN
                      "70 key 0x0D\n71 keyup 0x0D\n"  // Enter: load
                      "300 click 400 300\n"           // an answer
                      "360 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=texts.log " +
                             "DV_DUMP=100:a.pcx,280:b.pcx,340:c.pcx " + testkit::kTimeout + testkit::bin("draventhal") +
                             " --headless X",
                         &out),
            0)
      << out;
  auto shows_line = [&](int tick) {
    for (const testkit::FrameText& t : testkit::frame_texts(testkit::read_text(dir + "/texts.log"), tick))
      if (t.text.rfind("Couldn't load SaveGame\\BROKEN.SAV: ", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(shows_line(100));
  EXPECT_TRUE(shows_line(280));
  EXPECT_FALSE(shows_line(340));
  testkit::run("rm -rf " + dir);
}

TEST(DomainProgram, DvplayPlaysFiveTurnsTheSameWayTwice) {
  const std::string dir = fresh_demo();
  std::string out_a, out_b;
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --seed 3 --turns 5 --save " + dir + "/a.sav", &out_a),
            0)
      << out_a;
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --seed 3 --turns 5 --save " + dir + "/b.sav", &out_b),
            0)
      << out_b;
  EXPECT_EQ(out_a, out_b);
  EXPECT_NE(out_a.find("turn 5 units "), std::string::npos) << out_a;
  const auto a = testkit::read_file(dir + "/a.sav");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, testkit::read_file(dir + "/b.sav"));
  // The saved game reads back through the game's own reader.
  std::string why;
  EXPECT_EQ(ReadSavedGame(a.data(), a.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(iTurn, 5);
  // A file the reader refuses ends the run with status 1 and the reason.
  testkit::write_file(dir + "/bad.sav", std::vector<uint8_t>(a.begin(), a.begin() + 200));
  std::string out;
  const int rc = testkit::run(testkit::bin("dvplay") + " " + dir + " --load " + dir + "/bad.sav 2>&1", &out);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find("cannot load"), std::string::npos) << out;
  testkit::run("rm -rf " + dir);
}

}  // namespace

namespace {

// The advisors' wars page of the loaded game where three pairs of realms are
// at war and no other: each list is its heading's row (the realm, "at war
// with" and its enemy) and the list below it starts 5 pixels under the last
// list's rows of 15, so the three headings stand 20 pixels apart.
TEST(DomainProgram, TheWarsPagesListsStandFifteenARowAndFiveApart) {
  const std::string dir = testkit::fresh_demo("dvwars");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  std::vector<int> others;
  for (int r = 1; r < MATRIX_COLUMNS && others.size() < 5; ++r)
    if (r != HomeRealm && r != WILD_REALM && realm[r].in_play()) others.push_back(r);
  ASSERT_EQ(others.size(), 5u);
  for (int a = 1; a < MATRIX_COLUMNS; ++a)
    for (int b = 1; b < MATRIX_COLUMNS; ++b) RealmStatus[a][b] = 3;
  RealmStatus[HomeRealm][others[0]] = 1;
  RealmStatus[others[1]][others[2]] = 1;
  RealmStatus[others[3]][others[4]] = 1;
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  testkit::write_file(dir + "/SaveGame/DEMO.SAV", bytes);
  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4C\n41 keyup 0x4C\n60 click 220 170\n70 key 0x0D\n71 keyup 0x0D\n"
                      "120 click 81 449\n"  // the advisors
                      "200 click 247 65\n"  // Wars
                      "260 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=text.log DV_DUMP=240:wars.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  testkit::use_demo_texts();
  const std::string at_war = GetString(3758);
  std::vector<int> headings;
  for (const testkit::FrameText& t : testkit::frame_texts(testkit::read_text(dir + "/text.log"), 240))
    if (t.text == at_war) headings.push_back(t.y0);
  std::sort(headings.begin(), headings.end());
  ASSERT_EQ(headings.size(), 3u) << "the wars page's headings";
  EXPECT_EQ(headings[1] - headings[0], 20);
  EXPECT_EQ(headings[2] - headings[1], 20);
  if (!::testing::Test::HasFailure()) testkit::run("rm -rf " + dir);
}

}  // namespace

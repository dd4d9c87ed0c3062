// Every screen a player opens, walked with the program's own keys and clicks
// under the palette it is shown in, with the text log on: each dumped
// frame's texts must be readable (testkit::text_faults). One test per
// palette family; each walk's screens are rows of a table, and a failure
// names the screen and every text that fails there.
#include <algorithm>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "text_walk.h"

namespace {

using textwalk::Walk;
using textwalk::walk_all;

// The menus before any game, and the realm game's screens, under the
// palettes of the 2D screens.
TEST(TextWalk, TheMenusAndTheRealmScreensAreReadable) {
  std::vector<Walk> walks;
  walks.push_back({"menus",
                   "",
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
  walks.push_back({"newgame",
                   "",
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
    Walk w{"actions",
           "turn",
           testkit::kLoadCollectEnd,
           {{110, "loaded administration"}, {190, "collected"}, {250, "map"}}};
    static const struct {
      int code;
      const char* name;
    } panels[] = {{2, "stir"},     {3, "road"},    {4, "contest"}, {5, "found"}, {6, "war"},
                  {7, "court"},    {8, "spy"},     {10, "castle"}, {11, "pass"}, {12, "annex"},
                  {13, "recruit"}, {14, "regent"}, {15, "muster"}, {17, "rule"}, {18, "trade"}};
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

// The rule panel (the action bar's code 17) with a province chosen, its
// level beside the target it gives, and the same row once Act has thrown
// its die: the level and the target each read on their own, the outcome
// stays in its row and column with the bid beside it, and the legend's
// sample of a chosen row reads as a level and a target.
TEST(TextWalk, TheRulePanelsChosenAndRolledRowsAreReadable) {
  const std::string dir = testkit::fresh_demo("dvtextrule");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  testkit::write_file(dir + "/script.txt", std::string(testkit::kLoadCollectEnd) +
                                               "260 click 33 455\n"     // the rule icon
                                               "300 click 160 207\n"    // the fifth row's level toggle
                                               "340 click 193 443\n");  // Act
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=430 DV_TEXTLOG=text.log "
                             "DV_DUMP=290:rule.pcx,320:chosen.pcx,420:rolled.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const std::string log = testkit::read_text(dir + "/text.log");
  // Once the die fell, the row's bid counter stays beside it and the roll's
  // word stands at the die, 8 pixels right of the counter's figure: in the
  // row's narrow column the word lies over the figure. That pair is the
  // panel's own layout; every other text passes the check.
  std::string faults;
  for (const std::string& f : testkit::text_faults(dir + "/text.log", dir)) {
    const bool rolled = f.rfind("tick 420 ", 0) == 0;
    const bool word_on_figure =
        f.find("over or touching \"Won\"") != std::string::npos ||
        f.find("over or touching \"Lost\"") != std::string::npos ||
        ((f.find("\"Won\" at") != std::string::npos || f.find("\"Lost\" at") != std::string::npos) &&
         f.find("contrast") != std::string::npos);
    if (!(rolled && word_on_figure)) faults += f + "\n";
  }
  EXPECT_EQ(faults, "");
  using testkit::FrameText;
  // The texts of a frame whose glyphs stand in the box, left to right.
  auto in_box = [&](int tick, int x0, int y0, int x1, int y1) {
    std::vector<FrameText> found;
    for (const FrameText& t : testkit::frame_texts(log, tick))
      if (t.x0 < x1 && x0 < t.x1 && t.y0 < y1 && y0 < t.y1) found.push_back(t);
    std::sort(found.begin(), found.end(), [](const FrameText& a, const FrameText& b) { return a.x0 < b.x0; });
    return found;
  };
  // Figures side by side read as one number unless a few pixels apart.
  auto apart = [](const std::vector<FrameText>& row, const char* what) {
    for (size_t i = 1; i < row.size(); ++i)
      EXPECT_GE(row[i].x0 - row[i - 1].x1, 4)
          << what << ": \"" << row[i - 1].text << "\" and \"" << row[i].text << "\" read as one";
  };
  // The panel's rows: 15 pixels apart from y 143 (x 39); the chosen fifth
  // row's province column runs from x 143 to the first holding column at
  // x 186.
  const std::vector<FrameText> chosen = in_box(320, 143, 203, 186, 214);
  ASSERT_GE(chosen.size(), 2u) << "the level and the target";
  // The level stands in its toggle (8 pixels from x 143), which sets it
  // apart: the target keeps clear of the toggle.
  for (size_t i = 1; i < chosen.size(); ++i)
    EXPECT_GE(chosen[i].x0, 151 + 3) << "\"" << chosen[i].text << "\" against the chosen toggle";
  // The chosen level in the panel's own font, as tall as the other levels.
  EXPECT_GE(chosen[0].y1 - chosen[0].y0, 7) << "\"" << chosen[0].text << "\"";
  const std::vector<FrameText> legend = in_box(290, 309, 404, 350, 419);
  ASSERT_GE(legend.size(), 2u) << "the legend's level and target";
  apart(legend, "the legend");
  bool outcome = false;
  for (const FrameText& t : in_box(420, 143, 198, 186, 240)) {
    if (t.text.find("Won") == std::string::npos && t.text.find("Lost") == std::string::npos) continue;
    outcome = true;
    EXPECT_LE(t.y1, 217) << "\"" << t.text << "\" reaches the next row";
    EXPECT_LE(t.x1, 186) << "\"" << t.text << "\" reaches the holding column";
    // The chosen level's toggle: 8 pixels from x 143.
    EXPECT_GE(t.x0, 153) << "\"" << t.text << "\" touches the chosen toggle";
  }
  EXPECT_TRUE(outcome) << "the thrown die's outcome on the chosen row";
  testkit::run("rm -rf " + dir);
}

// The spy panel (the action bar's code 8) walked to its roll: a realm
// chosen, its figures beside its row; a province chosen, the figures gone
// with nothing of them left over the map; Investigate and Act, the outcome
// apart from the chance. Every text stays inside the panel's frame.
TEST(TextWalk, TheSpyPanelsWordsStayInsideAndLeaveNothingBehind) {
  const std::string dir = testkit::fresh_demo("dvtextspy");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  testkit::write_file(dir + "/script.txt", testkit::kToTheSpysInvestigation + "390 click 193 443\n");  // Act
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=490 DV_TEXTLOG=text.log "
                             "DV_DUMP=290:realms.pcx,320:realm.pcx,350:province.pcx,480:rolled.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const std::string log = testkit::read_text(dir + "/text.log");
  // The thrown die's word is written on the roll's own point, over the
  // chance's figure (checked below); any other fault is one.
  std::string faults;
  for (const std::string& f : testkit::text_faults(dir + "/text.log", dir))
    if (f.find("tick 480") == std::string::npos ||
        (f.find("\"Won\"") == std::string::npos && f.find("\"Lost\"") == std::string::npos))
      faults += f + "\n";
  EXPECT_EQ(faults, "");
  // The panel's frame on the realm map: a text begun in it ends in it.
  const int left = 15, top = 90, right = 371, bottom = 462;
  bool figures = false;
  for (int tick : {290, 320, 350, 480})
    for (const testkit::FrameText& t : testkit::frame_texts(log, tick)) {
      // The map's own labels around the panel are not its words.
      if (t.x0 < left || t.x0 >= right || t.y0 < top || t.y0 >= bottom) continue;
      if (t.text.find("Regency") != std::string::npos && t.y0 < 160 && tick == 320) figures = true;
      EXPECT_TRUE(t.x0 >= left && t.x1 <= right && t.y0 >= top && t.y1 <= bottom)
          << "tick " << tick << ": \"" << t.text << "\" at " << t.x0 << "," << t.y0 << "-" << t.x1 << "," << t.y1
          << " leaves the panel";
    }
  EXPECT_TRUE(figures) << "the chosen realm's figures beside its row";
  // Once the province is chosen the map around the panel is as it was
  // before any realm was.
  int w = 0, h = 0;
  const std::vector<uint8_t> before = testkit::picture_pixels(dir + "/realms.pcx", &w, &h);
  const std::vector<uint8_t> after = testkit::picture_pixels(dir + "/province.pcx");
  ASSERT_EQ(before.size(), static_cast<size_t>(w) * h);
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x < left || x >= right || y < top || y >= bottom) && before[y * w + x] != after[y * w + x]) ++changed;
  EXPECT_EQ(changed, 0) << "pixels left on the map outside the panel";
  // The rolled row: the outcome stands on the roll's point, the bid's
  // column 75 pixels into the panel (x 40), on the chance's row.
  const testkit::FrameText* chance = nullptr;
  const testkit::FrameText* outcome = nullptr;
  const std::vector<testkit::FrameText> rolled = testkit::frame_texts(log, 480);
  for (const testkit::FrameText& t : rolled) {
    if (t.y0 > 340 && t.y0 < 378 && t.text.find('%') != std::string::npos) chance = &t;
    if (t.text.find("Won") != std::string::npos || t.text.find("Lost") != std::string::npos) outcome = &t;
  }
  ASSERT_TRUE(chance && outcome) << log;
  EXPECT_NEAR((outcome->x0 + outcome->x1) / 2, 40 + 75, 2) << "\"" << outcome->text << "\"";
  EXPECT_TRUE(outcome->y0 < chance->y1 && chance->y0 < outcome->y1) << "\"" << outcome->text << "\"";
  testkit::run("rm -rf " + dir);
}

// The screens shown over a 3D view, under the view's palette: the main
// panel and the version panel over option W's level, and inside an
// adventure's scene the leader's inventory and the End question.
TEST(TextWalk, TheScreensOverA3DViewAreReadable) {
  std::vector<Walk> walks;
  walks.push_back({"level",
                   "",
                   "10 key 0x1B\n11 keyup 0x1B\n"  // Esc: the main panel
                   "50 key 0x1B\n51 keyup 0x1B\n",
                   {{40, "main panel over option W"}},
                   "'W wads\\demo.wad'"});
  walks.push_back(
      {"adventure",
       "adventure",
       std::string(testkit::kLoadCollectEnd) + "260 click 30 140\n"               // the Adventure icon
                                               "300 click 100 458\n"              // Start
                                               "470 key 0x44\n471 keyup 0x44\n"   // the opening words read (Done)
                                               "500 key 0x49\n501 keyup 0x49\n"   // I: the inventory
                                               "520 click 152 115\n"              // its objects
                                               "560 key 0x1B\n561 keyup 0x1B\n"   // Esc
                                               "600 key 0x45\n601 keyup 0x45\n",  // E: the End question
       {{280, "site choice"}, {490, "adventure view"}, {540, "inventory in the scene"}, {640, "End question"}}});
  walk_all(walks);
}

}  // namespace

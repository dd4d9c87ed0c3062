// The first tutorial game begun from the main panel with the player's own
// keys: New game, the tutorial menu's "Tutorial games", the beginner's game;
// its first page shows in a marble box over the realm map, and the box's
// button (a click, then its key) turns the pages.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::differing;
using testkit::frame_pixels;

// The demo's page box and the button under it.
constexpr int kBoxX = 330, kBoxY = 250, kBoxW = 260, kBoxH = 120;
constexpr int kButtonX = kBoxX + kBoxW / 2, kButtonY = kBoxY + kBoxH - 20;

// How many pixels of the frame's rectangle show the picture drawn at its
// corner.
int matching(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& pic, int pw, int x0, int y0, int x1,
             int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (frame[static_cast<size_t>(y) * 640 + x] == pic[static_cast<size_t>(y - kBoxY) * pw + (x - kBoxX)]) ++n;
  return n;
}

TEST(TutorialProgram, TheFirstTutorialPagesShowOnTheRealmMapAndTurnOnTheButton) {
  const std::string dir = testkit::fresh_demo("dvtut");
  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4E\n41 keyup 0x4E\n"  // N: New game
                      "60 key 0x54\n61 keyup 0x54\n"  // T: the tutorial games
                      "80 key 0x42\n81 keyup 0x42\n"  // B: the beginner's game
                      "160 click " +
                          std::to_string(kButtonX) + " " + std::to_string(kButtonY) +
                          "\n"                              // More
                          "200 key 0x4D\n201 keyup 0x4D\n"  // M: More again
                          "260 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_DUMP=35:start.pcx,150:page1.pcx,190:page2.pcx,"
                             "240:page3.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto start = frame_pixels(dir + "/start.pcx"), page1 = frame_pixels(dir + "/page1.pcx"),
             page2 = frame_pixels(dir + "/page2.pcx"), page3 = frame_pixels(dir + "/page3.pcx");
  for (const auto* f : {&start, &page1, &page2, &page3}) ASSERT_EQ(f->size(), 640u * 480u);
  int pw = 0, ph = 0;
  const auto marble = testkit::picture_pixels(dir + "/UI/MARBLE04.PCX", &pw, &ph);
  ASSERT_GE(pw, kBoxW);
  ASSERT_GE(ph, kBoxH);
  // The box stands over the map: its lower left, under the text and beside
  // the button, is the marble picture itself (it was not there before).
  const int area = 90 * 30;
  const int x0 = kBoxX + 10, y0 = kBoxY + kBoxH - 35, x1 = x0 + 90, y1 = y0 + 30;
  EXPECT_GT(matching(page1, marble, pw, x0, y0, x1, y1), area * 9 / 10);
  EXPECT_LT(matching(start, marble, pw, x0, y0, x1, y1), area / 2);
  // Each press shows the next page: the text lines change, the box stays.
  const int text_x1 = kBoxX + kBoxW - 10, text_y1 = kBoxY + 40;
  EXPECT_GT(differing(page1, page2, kBoxX, kBoxY, text_x1, text_y1), 10);
  EXPECT_GT(differing(page2, page3, kBoxX, kBoxY, text_x1, text_y1), 10);
  EXPECT_GT(matching(page3, marble, pw, x0, y0, x1, y1), area * 9 / 10);
  // The button under the box: the demo's picture at its place.
  const auto button = testkit::picture_pixels(dir + "/UI/MARBBTNA.PCX", &pw, &ph);
  ASSERT_EQ(pw, 52);
  int same = 0;
  for (int y = 0; y < 2; ++y)
    for (int x = 4; x < 48; ++x)
      same += page3[static_cast<size_t>(kButtonY - 8 + y) * 640 + kButtonX - 26 + x] == button[y * 52 + x];
  EXPECT_GT(same, 2 * 44 * 9 / 10);
  testkit::run("rm -rf " + dir);
}

// Each tutorial game played through with the player's keys and clicks, over
// and over as a hurried player would: the page buttons (M, D), the dialogs'
// answers (O, Enter, N), the pass icon of the game's rules level and the
// administration's Collect and End. Every lesson lights at least the pass
// icon and the administration's End, so each game goes on turn after turn
// until its last page, which ends the tutorial: the beginner's game with its
// own lessons (at its rules level the administration ends itself, so the
// administration's lessons of the other two never show in it), the other two
// with the last lesson. The verbose log names every page shown.
TEST(TutorialProgram, EachTutorialGameIsPlayedToItsLastPage) {
  struct Game {
    char key;            // the choice panel's entry
    int pass_x, pass_y;  // the pass icon at the game's rules level
    int first_page, first_turn;
    const char* last;  // the page that ends the tutorial
  };
  const Game games[] = {{'B', 33, 311, 4000, 0, "Tutorial page 4040 (turn 2, step 4)"},
                        {'A', 33, 289, 4041, 3, "Tutorial page 4122 (turn 7, step 1)"},
                        {'E', 33, 317, 4080, 5, "Tutorial page 4122 (turn 7, step 1)"}};
  const std::string dir = testkit::fresh_demo("dvtutplay");
  testkit::run("printf '[LOGCOMMENT]\\n' >> " + dir + "/dvsetup.cfg");
  for (const Game& g : games) {
    SCOPED_TRACE(g.key);
    std::string script = "40 key 0x4E\n41 keyup 0x4E\n60 key 0x54\n61 keyup 0x54\n";
    char line[64];
    std::snprintf(line, sizeof line, "80 key 0x%X\n81 keyup 0x%X\n", g.key, g.key);
    script += line;
    for (int t = 120; t < 12000;) {
      for (int k : {0x4D, 0x44, 0x4F, 0x0D, 0x4E}) {
        std::snprintf(line, sizeof line, "%d key 0x%X\n%d keyup 0x%X\n", t, k, t + 1, k);
        script += line;
        t += 3;
      }
      std::snprintf(line, sizeof line, "%d click %d %d\n", t, g.pass_x, g.pass_y);
      script += line;
      t += 3;
      std::snprintf(line, sizeof line, "%d key 0x4F\n%d keyup 0x4F\n", t, t + 1);
      script += line;
      t += 3;
      std::snprintf(line, sizeof line, "%d click 129 449\n", t);
      script += line;
      t += 4;
    }
    testkit::write_file(dir + "/script.txt", script);
    testkit::run("rm -f " + dir + "/rand.log");
    std::string out;
    ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=12000 " + testkit::kTimeout +
                               testkit::bin("draventhal") + " --headless X",
                           &out),
              0)
        << out;
    const std::string log = testkit::read_text(dir + "/rand.log");
    char first[64];
    std::snprintf(first, sizeof first, "Tutorial page %d (turn %d, step", g.first_page, g.first_turn);
    const size_t start = log.find("Tutorial page ");
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_EQ(log.compare(start, std::strlen(first), first), 0) << log.substr(start, 80);
    // The last page, then the end of the tutorial: no page shows after it.
    const size_t last = log.find(g.last);
    ASSERT_NE(last, std::string::npos) << log;
    const size_t over = log.find("The tutorial game is over.", last);
    ASSERT_NE(over, std::string::npos);
    EXPECT_EQ(log.find("Tutorial page", over), std::string::npos);
  }
  testkit::run("rm -rf " + dir);
}

}  // namespace

// The first tutorial game begun from the main panel with the player's own
// keys: New game, the tutorial menu's "Tutorial games", the beginner's game;
// its first page shows in a marble box over the realm map, and the box's
// button (a click, then its key) turns the pages.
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
                             "240:page3.pcx timeout 60 " +
                             testkit::bin("draventhal") + " --headless X",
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

}  // namespace

// The computer realms' offers as a player meets them: the won demo game
// loaded, the first round passed, and the offers of round 1 come one after
// another on the offer screen. Its three buttons are their texts on the
// panel's ledge, and a click on each answers: Go Away refuses (the next
// realm's offer follows), Accept takes the terms (the gold offered reaches
// the treasury) and Improve asks the same realm for better terms.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// The offer panel stands at (160, 50); its buttons, 100 x 28, at (188, 390),
// (288, 390) and (388, 390).
constexpr int kButtonY = 390, kButtonW = 100, kButtonH = 28;
constexpr int kButtonX[3] = {188, 288, 388};

std::string click(int tick, int x, int y) {
  return std::to_string(tick) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

}  // namespace

TEST(OfferProgram, TheOfferButtonsShowTheirTextsAndEachAnswersByAClick) {
  const std::string dir = testkit::fresh_demo("dvoffer");
  const std::string script =
      "40 key 0x4C\n41 keyup 0x4C\n"    // L: the load screen
      "60 click 220 210\n"              // ENDWON
      "70 key 0x0D\n71 keyup 0x0D\n"    // Enter: load
      "120 click 33 305\n"              // the pass icon
      "130 key 0x4F\n131 keyup 0x4F\n"  // O: the pass confirmed
      "140 key 0x0D\n141 keyup 0x0D\n" +
      click(210, kButtonX[0] + 50, kButtonY + 14) +  // Go Away
      click(300, kButtonX[1] + 50, kButtonY + 14) +  // Accept
      click(400, kButtonX[2] + 50, kButtonY + 14) +  // Improve
      "500 close\n";
  std::string out;
  ::setenv("DV_TEXTLOG", "texts.log", 1);
  const int rc =
      testkit::play_script(dir, script, "205:first.pcx,290:refused.pcx,390:accepted.pcx,490:improved.pcx", &out);
  ::unsetenv("DV_TEXTLOG");
  ASSERT_EQ(rc, 0) << out;
  // No text of the four offers lies over another or past its panel.
  // Contrast is left aside: the map's labels and the side panel's realm
  // name fall below 3:1 over their ground, and so does the proposer's name
  // (colour 125, the darkest blue of the palette) on the offer's dark frame.
  std::string faults;
  for (const std::string& f : testkit::text_faults(dir + "/texts.log", dir))
    if (f.find("contrast") == std::string::npos) faults += f + "\n";
  EXPECT_EQ(faults, "");
  const auto first = testkit::frame_pixels(dir + "/first.pcx"), refused = testkit::frame_pixels(dir + "/refused.pcx"),
             accepted = testkit::frame_pixels(dir + "/accepted.pcx"),
             improved = testkit::frame_pixels(dir + "/improved.pcx");
  for (const auto* f : {&first, &refused, &accepted, &improved}) ASSERT_EQ(f->size(), 640u * 480u);

  // Each button is its caption alone on the frame's ledge (no picture of
  // its own): the frame's pixels stand at the button's edges, its middle
  // carries the caption, and the three captions differ.
  int w = 0, h = 0;
  const auto frame = testkit::picture_pixels(dir + "/UI/HELP_LG.PCX", &w, &h);
  ASSERT_GE(w, kButtonX[2] - 160 + kButtonW);
  ASSERT_GE(h, kButtonY - 50 + kButtonH);
  std::vector<std::vector<uint8_t>> texts;
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(testing::Message() << "button " << b);
    int edge = 0, middle = 0;
    std::vector<uint8_t> mask;
    for (int y = 0; y < kButtonH; ++y)
      for (int x = 0; x < kButtonW; ++x) {
        const uint8_t ground = frame[(kButtonY - 50 + y) * w + kButtonX[b] - 160 + x];
        const bool differs = first[(kButtonY + y) * 640 + kButtonX[b] + x] != ground;
        const bool at_edge = x < 3 || x >= kButtonW - 3 || y < 3 || y >= kButtonH - 3;
        (at_edge ? edge : middle) += differs;
        mask.push_back(differs);
      }
    EXPECT_EQ(edge, 0);
    EXPECT_GT(middle, 60);
    texts.push_back(mask);
  }
  EXPECT_NE(texts[0], texts[1]);
  EXPECT_NE(texts[1], texts[2]);

  // The proposer's row (its shield and name) and the terms below it.
  auto proposer = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return testkit::differing(a, b, 184, 80, 484, 95);
  };
  auto terms = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return testkit::differing(a, b, 184, 98, 484, 330);
  };
  // Go Away: the next realm's offer stands.
  EXPECT_GT(proposer(first, refused), 50);
  // Accept: the next realm's offer stands, and the treasury on the side
  // panel changed with the gold the accepted offer gave.
  EXPECT_GT(proposer(refused, accepted), 50);
  EXPECT_GT(testkit::differing(refused, accepted, 8, 50, 140, 66), 5);
  // Improve: the same realm offers better terms.
  EXPECT_EQ(proposer(accepted, improved), 0);
  EXPECT_GT(terms(accepted, improved), 20);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

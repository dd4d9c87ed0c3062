// The battle panel's leaders and unit pages through the whole program: the
// demo game loaded, a stack sent against a lone enemy stack, "Y" on the
// battle choice, then S (the leaders page), R, a reserve placed on the grid
// and chosen on the field (the unit page).
#include <sstream>
#include <string>
#include <vector>

#include "meeting_fixture.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "ui/text.h"

// The file keeps its helpers in a namespace of its own: the test files are
// compiled several to a unit.
namespace battle_pages_test {
namespace {

struct LoggedText {
  int colour, x0, y0, x1, y1;
  std::string text;
};

// The texts the text log holds for a dumped frame.
std::vector<LoggedText> texts_of(const std::string& log, const std::string& frame) {
  std::vector<LoggedText> out;
  std::istringstream in(log);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("dump ", 0) == 0) inside = line.find(frame) != std::string::npos;
    if (!inside || line.rfind("text ", 0) != 0) continue;
    std::istringstream f(line);
    std::string word, flags, pixels;
    int tick = 0, call = 0, button = 0, px0 = 0, py0 = 0, px1 = 0, py1 = 0;
    LoggedText t;
    f >> word >> tick >> call >> t.colour >> t.x0 >> t.y0 >> t.x1 >> t.y1 >> px0 >> py0 >> px1 >> py1 >> flags;
    // The flags word may be missing: then it was the button.
    if (!(f >> button)) continue;
    f >> pixels;
    std::getline(f, t.text);
    if (!t.text.empty() && t.text[0] == ' ') t.text.erase(0, 1);
    out.push_back(t);
  }
  return out;
}

// Pixels of the frame within the rectangle whose colours lie in lo..hi.
int count_colours(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1, int lo, int hi) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      n += px[static_cast<size_t>(y) * 640 + x] >= lo && px[static_cast<size_t>(y) * 640 + x] <= hi;
  return n;
}

// The leaders page shows each army's leader: the portrait (a figure before
// a blue sky) in the frame of its side, the leader's name above the
// enemy's portrait and under the home army's, ending at its right edge,
// both realms' names and the strengths, in the enemy's red and the home
// army's blue; the unit page shows the chosen unit's picture beside its
// name.
TEST(BattlePagesProgram, TheLeadersPageAndTheUnitPageShowPicturesAndNames) {
  const std::string dir = testkit::fresh_demo("dvpages");
  const e2e::Meeting m = e2e::set_up_meeting(dir);
  ASSERT_NE(m.unit, 0) << "no stack of the demo game in the first view";
  std::string script = e2e::meeting_script(m);
  script +=
      "330 key 0x59\n331 keyup 0x59\n"  // Y: fight in the field
      "350 key 0x53\n351 keyup 0x53\n"  // S: the leaders page
      "370 key 0x52\n371 keyup 0x52\n"  // R: the reserves
      "380 click 36 368\n385 click 485 440\n"
      "400 click 320 178\n"  // the placed unit chosen on the field
      "440 close\n";
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=texts.log " +
                             "DV_DUMP=365:leaders.pcx,420:unit.pcx " + testkit::kTimeout + testkit::bin("draventhal") +
                             " --headless X",
                         &out),
            0)
      << out;
  const std::vector<uint8_t> leaders = testkit::frame_pixels(dir + "/leaders.pcx");
  const std::vector<uint8_t> unit = testkit::frame_pixels(dir + "/unit.pcx");
  ASSERT_FALSE(leaders.empty());
  ASSERT_FALSE(unit.empty());
  // The portraits' skies (the blue ramp) fill most of each frame: the
  // enemy's at (8, 33) of the panel, the home army's at (265, 7).
  EXPECT_GT(count_colours(leaders, 8, 349, 74, 449, 104, 124), 66 * 100 / 2);
  EXPECT_GT(count_colours(leaders, 265, 323, 331, 423, 104, 124), 66 * 100 / 2);
  const std::string log = testkit::read_text(dir + "/texts.log");
  const std::vector<LoggedText> page = texts_of(log, "leaders.pcx");
  int red = 0, blue = 0;
  bool enemy_name = false, home_name = false;
  for (const LoggedText& t : page) {
    red += t.colour == 125;
    blue += t.colour == 77;
    enemy_name = enemy_name || (t.colour == 125 && t.x0 >= 9 && t.x0 <= 11 && t.y0 >= 320 && t.y0 <= 332);
    home_name = home_name || (t.colour == 77 && t.x1 >= 320 && t.x1 <= 330 && t.y0 >= 428 && t.y0 <= 436);
  }
  EXPECT_TRUE(enemy_name) << log;
  EXPECT_TRUE(home_name) << log;
  // The name, the realm's and the two lines of strengths of each side.
  EXPECT_EQ(red, 4);
  EXPECT_EQ(blue, 4);
  // The unit page: the unit's picture left of its name, on the page's light
  // (the light is parchment, colours 200..223; the figure is not).
  int light_w = 0, light_h = 0;
  const std::vector<uint8_t> light = testkit::picture_pixels(dir + "/UI/LIGHT.PCX", &light_w, &light_h);
  ASSERT_EQ(light_w, 129);
  int figure = 0;
  for (int y = 324; y < 434; ++y)
    for (int x = 10; x < 104; ++x)
      figure += unit[static_cast<size_t>(y) * 640 + x] != light[static_cast<size_t>(y - 316) * light_w + x - 7];
  EXPECT_GT(figure, 150);
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

// The battle panel's words fit where they stand: every unit card's name in
// the 36 pixels right of the card's picture (one short of the cell's edge),
// and the caption of each of the panel's buttons inside the button.
TEST(BattlePagesProgram, TheCardsNamesAndTheButtonsCaptionsFit) {
  testkit::use_demo_texts();
  SetFont(0);
  for (int id = 3831; id <= 3866; ++id) {
    const char* name = GetString(id);
    ASSERT_NE(name, nullptr) << id;
    EXPECT_LE(TextWidth(name), 36) << id << " \"" << name << "\"";
  }
  // Reserves, Leaders, Surrender, the field view, cancel and recall.
  const struct {
    int text, width;
  } kButtons[] = {{2100, 84}, {2101, 84}, {2103, 84}, {2106, 124}, {245, 70}, {2108, 70}};
  SetFont(3);
  for (const auto& b : kButtons) {
    const char* caption = GetString(b.text);
    ASSERT_NE(caption, nullptr) << b.text;
    EXPECT_LE(TextWidth(caption), b.width - 4) << b.text << " \"" << caption << "\"";
  }
  dv::reset_text_state();
  dv::reset_string_table();
  MemShutdown();
}

}  // namespace
}  // namespace battle_pages_test

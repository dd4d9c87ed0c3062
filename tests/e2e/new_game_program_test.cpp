// A new game begun from the main panel with the player's own keys and
// clicks: New game, the tutorial menu's "Play a realm", the advanced rules,
// a realm picked on the map and chosen under its ruler's card, the first
// turn report read in the advisors' chamber, and the administration of turn
// 0 that follows it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "testkit/testkit.h"

namespace {

using testkit::frame_pixels;

using testkit::differing;
// The realm choice shows the whole map beside its 216-wide panel at zoom
// 1045, centred on x 950 at the top.
constexpr int kPanel = 216, kZoom = 1045;
int choice_x(int map_x) {
  const int w = (640 - kPanel) * kZoom / 256;
  return kPanel + (map_x - (950 - w / 2)) * 256 / kZoom;
}
int choice_y(int map_y) { return map_y * 256 / kZoom; }

TEST(NewGameProgram, FromTheMainPanelThroughTheTutorialMenuToTheFirstReport) {
  const std::string dir = testkit::fresh_demo("dvnew");
  // A realm other than the first pick, with a province well inside the view.
  LoadInitialGame();
  int pick = 0, px = 0, py = 0;
  for (int p = 1; p <= LAST_PROVINCE && !pick; ++p) {
    const int r = static_cast<int>(province[p].owner());
    if (r < 1 || r >= MATRIX_COLUMNS || r == 11 || !realm[r].selectable() || regents[2 * r - 1].led_unit <= 0) continue;
    const int x = choice_x(province[p].x), y = choice_y(province[p].y);
    if (x > 260 && x < 600 && y > 40 && y < 440) pick = r, px = x, py = y;
  }
  ASSERT_NE(pick, 0);
  char script[800];
  std::snprintf(script, sizeof script,
                "40 key 0x4E\n41 keyup 0x4E\n"  // N: New game
                "60 key 0x50\n61 keyup 0x50\n"  // P: play a realm
                "80 key 0x41\n81 keyup 0x41\n"  // A: advanced rules
                "130 click %d %d\n"             // a province of the realm
                "160 click 132 320\n"           // Choose, under the ruler's card
                "200 click 104 32\n"            // the consul's report
                "240 click 320 240\n"           // back to the court
                "260 click 320 452\n"           // Leave
                "320 close\n",
                px, py);
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_DUMP=35:start.pcx,50:menu.pcx,70:choice.pcx,"
                             "150:realms.pcx,190:court.pcx,230:report.pcx,250:back.pcx,300:admin.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto start = frame_pixels(dir + "/start.pcx"), menu = frame_pixels(dir + "/menu.pcx"),
             choice = frame_pixels(dir + "/choice.pcx"), realms = frame_pixels(dir + "/realms.pcx"),
             court = frame_pixels(dir + "/court.pcx"), report = frame_pixels(dir + "/report.pcx"),
             back = frame_pixels(dir + "/back.pcx"), admin = frame_pixels(dir + "/admin.pcx");
  for (const auto* f : {&start, &menu, &choice, &realms, &court, &report, &back, &admin})
    ASSERT_EQ(f->size(), 640u * 480u);
  // The tutorial menu opened over the main panel, then the choice panel.
  EXPECT_GT(differing(start, menu, 200, 75, 551, 446), 20000);
  EXPECT_GT(differing(menu, choice, 202, 136, 438, 344), 10000);
  // The realm choice: its panel on the left, the map beside it, the picked
  // realm's provinces marked.
  EXPECT_GT(differing(choice, realms, 0, 0, kPanel, 480), 30000);
  // The chamber: the court's picture on the floor below the advisors.
  const auto hall = frame_pixels(dir + "/UI/ADVISORS/ADVISORS.PCX");
  ASSERT_EQ(hall.size(), 640u * 480u);
  EXPECT_LT(differing(court, hall, 0, 310, 640, 415), 640 * 105 / 50);
  // The consul's page over it, and the court again once it is closed.
  EXPECT_GT(differing(court, report, 142, 50, 498, 422), 356 * 372 / 2);
  EXPECT_LT(differing(court, back, 0, 0, 640, 480), 640 * 48);
  // Leaving the court: the realm map with the administration's panel.
  EXPECT_GT(differing(court, admin, 0, 0, 640, 480), 640 * 300);
  // Turn 0 began in the chosen realm at the advanced rules: its autosave.
  const auto saved = testkit::read_file(dir + "/SaveGame/current.sav");
  std::string why;
  ASSERT_EQ(ReadSavedGame(saved.data(), saved.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(HomeRealm, pick);
  EXPECT_EQ(iTurn, 0);
  EXPECT_EQ(lRulesLevelWord & 0xFF, 1);
  EXPECT_EQ(realm[pick].player_held(), 1u);
  EXPECT_EQ(static_cast<int>(realm[pick].regent()), 2 * pick - 1);
  testkit::run("rm -rf " + dir);
}

}  // namespace

namespace {

TEST(NewGameProgram, ARegentCardsPortraitOpensTheRealmsDescription) {
  const std::string dir = testkit::fresh_demo("dvdesc");
  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4E\n41 keyup 0x4E\n"  // N: New game
                      "60 key 0x50\n61 keyup 0x50\n"  // P: play a realm
                      "80 key 0x41\n81 keyup 0x41\n"  // A: advanced rules
                      "130 click 40 250\n"            // the ruler's portrait
                      "170 key 0x44\n171 keyup 0x44\n"  // D: done
                      "220 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_DUMP=120:choice.pcx,160:text.pcx,200:closed.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto choice = testkit::frame_pixels(dir + "/choice.pcx"), text = testkit::frame_pixels(dir + "/text.pcx"),
             closed = testkit::frame_pixels(dir + "/closed.pcx");
  for (const auto* f : {&choice, &text, &closed}) ASSERT_EQ(f->size(), 640u * 480u);
  // The description's panel over the map beside the choice's panel, its
  // text on the panel's face; Done takes it away again.
  const int x0 = 250, y0 = 54, x1 = 606, y1 = 426;
  EXPECT_GT(testkit::differing(choice, text, x0, y0, x1, y1), 356 * 372 / 2);
  const auto face = testkit::picture_pixels(dir + "/UI/INFODLOG.PCX");
  ASSERT_EQ(face.size(), 356u * 372u);
  int ink = 0;
  for (int y = y0 + 18; y < y0 + 40; ++y)
    for (int x = x0 + 20; x < x0 + 300; ++x) ink += text[y * 640 + x] != face[(y - y0) * 356 + (x - x0)];
  EXPECT_GT(ink, 200);
  EXPECT_LT(testkit::differing(choice, closed, 0, 0, 640, 480), 640 * 480 / 20);
  testkit::run("rm -rf " + dir);
}

}  // namespace

namespace {

// The text of the card's row whose label is `label`: the nearest text right
// of it on the same line (a realm's name on the map behind the card may
// share the line).
std::string card_value(const std::vector<testkit::FrameText>& texts, const std::string& label) {
  for (const testkit::FrameText& l : texts) {
    if (l.text != label) continue;
    const testkit::FrameText* value = nullptr;
    for (const testkit::FrameText& v : texts)
      if (v.x0 > l.x1 && std::abs(v.y0 - l.y0) <= 3 && (!value || v.x0 < value->x0)) value = &v;
    if (value) return value->text;
  }
  return "";
}

// The realm choice's two regent cards say what each regent's statistics
// card says: the same classes, levels and ethos ("Fighter level 5",
// "Ethos: Chaotic good"), both read from the character's record. The
// choice read the regent record, whose class codes and words the card does
// not use.
TEST(NewGameProgram, TheRealmChoiceShowsTheRegentAsHisCardDoes) {
  const std::string dir = testkit::fresh_demo("dvchoicecard");
  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4E\n41 keyup 0x4E\n"  // N: New game
                      "60 key 0x50\n61 keyup 0x50\n"  // P: play a realm
                      "80 key 0x41\n81 keyup 0x41\n"  // A: advanced rules
                      "130 click 47 320\n"            // the first regent's card
                      "170 key 0x1B\n171 keyup 0x1B\n"
                      "200 click 47 464\n"  // the second regent's card
                      "240 key 0x1B\n241 keyup 0x1B\n"
                      "260 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=texts.log "
                             "DV_DUMP=120:choice.pcx,160:card1.pcx,230:card2.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const std::string log = testkit::read_text(dir + "/texts.log");
  const std::vector<testkit::FrameText> choice = testkit::frame_texts(log, 120);
  std::vector<std::string> class_lines, ethos_lines;
  for (size_t i = 0; i < choice.size(); ++i) {
    const testkit::FrameText& t = choice[i];
    if (t.text.find(" level ") != std::string::npos || t.text.find(" levels ") != std::string::npos)
      class_lines.push_back(t.text);
    if (t.text.rfind("Ethos: ", 0) == 0) ethos_lines.push_back(t.text);
    // A line too long for the card goes on under its label.
    if (t.text == "Ethos:" && i + 1 < choice.size()) ethos_lines.push_back("Ethos: " + choice[i + 1].text);
  }
  ASSERT_EQ(class_lines.size(), 2u) << "the two regents' class lines";
  ASSERT_EQ(ethos_lines.size(), 2u) << "the two regents' ethos lines";
  for (int card = 0; card < 2; ++card) {
    SCOPED_TRACE("card " + std::to_string(card + 1));
    const std::vector<testkit::FrameText> texts = testkit::frame_texts(log, card == 0 ? 160 : 230);
    const std::string cls = card_value(texts, "Class"), level = card_value(texts, "Level"),
                      ethos = card_value(texts, "Ethos");
    ASSERT_FALSE(cls.empty());
    ASSERT_FALSE(level.empty());
    ASSERT_FALSE(ethos.empty());
    const bool two = cls.find('/') != std::string::npos;
    EXPECT_EQ(class_lines[static_cast<size_t>(card)], cls + (two ? " levels " : " level ") + level);
    EXPECT_EQ(ethos_lines[static_cast<size_t>(card)], "Ethos: " + ethos);
  }
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

}  // namespace

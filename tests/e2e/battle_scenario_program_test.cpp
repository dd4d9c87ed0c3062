// The battle-scenario mode through the whole program: N and B open the
// screen from the main panel, its hints are read, Fight Scenario starts the
// first scenario's battle in its scene; the player's archers, placed and
// ordered by clicks, shoot a volley that is drawn over the field; the
// player's clicks place the reserves and win it, D leaves the victory panel,
// the screen is back with the win marked and kept in "btlsts.dat", and a
// second start plays its battle again; and dvplay fights scenario 1 to
// victory through the same screen, then plays scenario 2's battle.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

const char kToTheScreen[] =
    "40 key 0x4E\n41 keyup 0x4E\n"    // N: the tutorial menu
    "80 key 0x42\n81 keyup 0x42\n"    // B: the battle scenarios
    "110 key 0x4D\n111 keyup 0x4D\n"  // the hints read (More, More, Done, Done)
    "130 key 0x4D\n131 keyup 0x4D\n"
    "150 key 0x44\n151 keyup 0x44\n"
    "170 key 0x44\n171 keyup 0x44\n";

}  // namespace

TEST(BattleScenarioProgram, NAndBOpenTheScreenAndFightScenarioStartsTheBattle) {
  const std::string dir = testkit::fresh_demo("dvbtlscn");
  std::string out;
  const std::string script = std::string(kToTheScreen) +
                             "220 click 176 222\n"  // the first scenario's title
                             "240 click 556 458\n"  // Fight Scenario
                             "420 close\n";
  ASSERT_EQ(testkit::play_script(dir, script, "30:panel.pcx,200:screen.pcx,400:battle.pcx", &out), 0) << out;
  const auto panel = testkit::frame_pixels(dir + "/panel.pcx"), screen = testkit::frame_pixels(dir + "/screen.pcx"),
             battle = testkit::frame_pixels(dir + "/battle.pcx");
  for (const auto* f : {&panel, &screen, &battle}) ASSERT_EQ(f->size(), 640u * 480u);
  EXPECT_GT(testkit::differing(panel, screen, 0, 0, 640, 480), 150000) << "the scenario screen covers the panel";
  EXPECT_GT(testkit::differing(screen, battle, 0, 0, 640, 300), 100000) << "the battle's scene replaced the screen";
  // Choosing the first scenario wrote the progress: three scenarios, the
  // first current, nothing won yet.
  EXPECT_EQ(testkit::read_text(dir + "/btlsts.dat"), "3\n1\n0000\n");
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The battle's reserves page lists the army's cards five to a row from
// (36, 365); the grid's home row is the panel's lowest, its columns 60 apart
// from x 365.
std::string place_reserves(int tick, int count) {
  std::string s;
  for (int i = 0; i < count; ++i, tick += 40) {
    s += std::to_string(tick) + " click " + std::to_string(36 + 64 * i) + " 365\n";
    s += std::to_string(tick + 20) + " click " + std::to_string(365 + 60 * i) + " 429\n";
  }
  return s;
}

TEST(BattleScenarioProgram, ScenarioOneIsWonByThePlayersClicksAndTheScreenComesBackWithTheWin) {
  const std::string dir = testkit::fresh_demo("dvbtlscn3");
  std::string out;
  // Five of the six units placed in the home row by clicks; the enemy's
  // militia and levies come on and are beaten (the victory panel is up
  // before tick 1700 of this seed); D leaves it.
  const std::string script = std::string(kToTheScreen) +
                             "220 click 176 222\n"  // the first scenario's title
                             "240 click 556 458\n"  // Fight Scenario
                             + place_reserves(500, 5) +
                             "2000 key 0x44\n2001 keyup 0x44\n"  // D: Done
                             "2300 click 556 458\n"              // Fight Scenario again
                             "2600 close\n";
  testkit::write_file(dir + "/script.txt", script);
  ASSERT_EQ(testkit::run("cd " + dir +
                             " && DV_SCRIPT=script.txt DV_SEED=2 DV_TEXTLOG=texts.log "
                             "DV_DUMP=200:screen.pcx,700:placed.pcx,1900:victory.pcx,2200:back.pcx,2500:again.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto screen = testkit::frame_pixels(dir + "/screen.pcx"), placed = testkit::frame_pixels(dir + "/placed.pcx"),
             victory = testkit::frame_pixels(dir + "/victory.pcx"), back = testkit::frame_pixels(dir + "/back.pcx"),
             again = testkit::frame_pixels(dir + "/again.pcx");
  for (const auto* f : {&screen, &placed, &victory, &back, &again}) ASSERT_EQ(f->size(), 640u * 480u);
  // The won battle's panel over the field.
  EXPECT_GT(testkit::differing(placed, victory, 160, 40, 480, 400), 40000) << "the victory panel is up";
  // Its units' lines stand 13 pixels apart, and each reads: no descender
  // runs into the next line's capitals.
  std::vector<int> lines;
  for (const testkit::FrameText& t : testkit::frame_texts(testkit::read_text(dir + "/texts.log"), 1900))
    if (t.text.find("held the field") != std::string::npos) lines.push_back(t.y0);
  std::sort(lines.begin(), lines.end());
  ASSERT_EQ(lines.size(), 6u) << "six companies held the field";
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i] - lines[i - 1], 13) << "line " << i;
  for (const std::string& f : testkit::text_faults(dir + "/texts.log", dir))
    if (f.find("victory") != std::string::npos) ADD_FAILURE() << f;
  // The screen is back as it was but for the win marked beside the first
  // scenario's title.
  EXPECT_LT(testkit::differing(screen, back, 0, 0, 640, 480), 20000) << "the scenario screen is back";
  EXPECT_GT(testkit::differing(screen, back, 165, 215, 330, 230), 0) << "the win is marked in the list";
  EXPECT_EQ(testkit::read_text(dir + "/btlsts.dat"), "3\n1\n0100\n");
  // The second start plays the battle again.
  EXPECT_GT(testkit::differing(back, again, 0, 0, 640, 300), 100000) << "the battle's scene replaced the screen";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The pixels of the battle's view (above the panel) in a dumped frame whose
// colour is a clear red: the volley's feathers; nothing else on the ford's
// field is red.
int red_over_the_field(const std::string& file) {
  const auto pixels = testkit::frame_pixels(file);
  const auto bytes = testkit::read_file(file);
  if (pixels.size() != 640u * 480u || bytes.size() < 769) return -1;
  const uint8_t* palette = bytes.data() + bytes.size() - 768;
  int n = 0;
  for (int y = 0; y < 316; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t* c = palette + 3 * pixels[y * 640 + x];
      n += c[0] > 140 && c[1] < 90 && c[2] < 90;
    }
  return n;
}

TEST(BattleScenarioProgram, ThePlayersArchersShootAVolleyThatFliesOverTheField) {
  const std::string dir = testkit::fresh_demo("dvbtlvolley");
  std::string out;
  // Scenario 1: the first archers' card onto the middle cell of the home
  // row; the levies come forward into the cell in front of them. The
  // archers chosen (the page offers "Missile orders" and marks the levies),
  // then a click on the enemy's half of that cell: the volley flies.
  const std::string script = std::string(kToTheScreen) +
                             "220 click 176 222\n"
                             "240 click 556 458\n"
                             "500 click 292 365\n"  // the first Archer card
                             "520 click 485 440\n"  // the home row's middle cell
                             "610 click 485 440\n"  // the archers chosen
                             "630 click 485 376\n"  // the levies in front of them
                             "670 close\n";
  std::string dumps;
  for (int t = 600; t <= 660; t += 2)
    dumps += (dumps.empty() ? "" : ",") + std::to_string(t) + ":f" + std::to_string(t) + ".pcx";
  ASSERT_EQ(testkit::play_script(dir, script, dumps, &out), 0) << out;
  int seen = 0;
  for (int t = 600; t <= 660; t += 2) {
    const int red = red_over_the_field(dir + "/f" + std::to_string(t) + ".pcx");
    ASSERT_GE(red, 0) << "frame " << t;
    if (t < 630) {
      EXPECT_EQ(red, 0) << "no volley before the order, frame " << t;
    }
    if (red >= 5) ++seen;
  }
  EXPECT_GE(seen, 2) << "the volley is drawn over the field in flight";
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

TEST(BattleScenarioProgram, ScenarioOneIsWonAndRecordedThenScenarioTwoIsPlayed) {
  const std::string dir = testkit::fresh_demo("dvbtlscn2");
  std::string out;
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --battle --scenario 1 --check 2>&1", &out), 0) << out;
  EXPECT_NE(out.find("scenario 1 \"The Ford at Greywater\""), std::string::npos) << out;
  EXPECT_NE(out.find("battle won"), std::string::npos) << out;
  EXPECT_NE(out.find("scenario 1 won, screen open"), std::string::npos) << out;
  EXPECT_EQ(testkit::read_text(dir + "/btlsts.dat"), "3\n1\n0100\n");
  // The second scenario: its own armies fight (on the mountains), and the
  // first one's mark stays.
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --battle --scenario 2 --check 2>&1", &out), 0) << out;
  EXPECT_NE(out.find("scenario 2 \"The Pass of Kharn\" terrain 1"), std::string::npos) << out;
  EXPECT_NE(out.find("battle "), std::string::npos) << out;
  const std::string status = testkit::read_text(dir + "/btlsts.dat");
  ASSERT_EQ(status.size(), 9u) << status;
  EXPECT_EQ(status.substr(0, 4), "3\n2\n");
  EXPECT_EQ(status[5], '1') << "scenario 1 stays won";
  // A number above the file's count is refused.
  EXPECT_NE(testkit::run(testkit::bin("dvplay") + " " + dir + " --battle --scenario 9 2>&1", &out), 0);
  EXPECT_NE(out.find("there is no battle scenario 9"), std::string::npos) << out;
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The full-screen shows as a player meets them: the opening at start (and
// none with X), a key skipping its movie to the title picture, the quit
// dialog's R button through the credit pages to the end of the program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "testkit/testkit.h"

namespace {

class ShowsProgram : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testkit::fresh_demo("shows"); }
  void TearDown() override { testkit::run("rm -rf " + dir_); }
  int play(const std::string& script, const std::string& dumps, const std::string& args, int ticks) {
    testkit::write_file(dir_ + "/script.txt", script);
    return testkit::run(
        "cd " + dir_ + " && DV_HEADLESS=1 DV_SEED=1 DV_SCRIPT=script.txt DV_TICKS=" + std::to_string(ticks) +
            " DV_DUMP=" + dumps + " " + testkit::kTimeout + testkit::bin("draventhal") + " --headless " + args,
        &out_);
  }
  std::string dir_, out_;
};

TEST_F(ShowsProgram, TheOpeningPlaysUnlessXAndAKeySkipsToItsTitle) {
  ASSERT_EQ(play("", "40:movie.pcx", "", 41), 0) << out_;
  ASSERT_EQ(play("", "40:map.pcx", "X", 41), 0) << out_;
  const auto movie = testkit::frame_pixels(dir_ + "/movie.pcx");
  const auto map = testkit::frame_pixels(dir_ + "/map.pcx");
  ASSERT_FALSE(movie.empty());
  ASSERT_FALSE(map.empty());
  // The movie stands at (80, 60) with black around it; the map fills the
  // screen.
  EXPECT_GT(testkit::differing(movie, map, 0, 0, 640, 480), 100000);
  for (int x = 0; x < 640; x += 7) EXPECT_EQ(movie[10 * 640 + x], 0) << x;

  // A key in the movie: the title picture is up at the next ticks.
  ASSERT_EQ(play("10 key 32\n11 keyup 32\n", "20:title.pcx", "", 21), 0) << out_;
  int w = 0, h = 0;
  const auto title = testkit::picture_pixels(dir_ + "/intro/introscr.pcx", &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // All of it but the pointer over it.
  EXPECT_LT(testkit::differing(testkit::frame_pixels(dir_ + "/title.pcx"), title, 0, 0, 640, 480), 1500);
}

TEST_F(ShowsProgram, AMissingMovieGoesStraightToTheTitle) {
  ASSERT_EQ(testkit::run("rm " + dir_ + "/intro/intrdvpl.flc"), 0);
  ASSERT_EQ(play("", "15:title.pcx", "", 16), 0) << out_;
  const auto title = testkit::picture_pixels(dir_ + "/intro/introscr.pcx");
  // All of it but the pointer over it.
  EXPECT_LT(testkit::differing(testkit::frame_pixels(dir_ + "/title.pcx"), title, 0, 0, 640, 480), 1500);
}

TEST_F(ShowsProgram, QuitWithRShowsTheCreditPagesThenEnds) {
  // Q opens the quit dialog, R leaves through the credits; a click turns a
  // page at once, Esc ends them and the program.
  ASSERT_EQ(play("30 key 0x51\n31 keyup 0x51\n40 key 0x52\n41 keyup 0x52\n80 click 320 240\n120 key 0x1B\n"
                 "121 keyup 0x1B\n",
                 "70:page1.pcx,100:page2.pcx,4000:late.pcx", "X", 5000),
            0)
      << out_;
  const auto page1 = testkit::picture_pixels(dir_ + "/intro/credit01.pcx");
  const auto page2 = testkit::picture_pixels(dir_ + "/intro/credit02.pcx");
  const auto f1 = testkit::frame_pixels(dir_ + "/page1.pcx");
  const auto f2 = testkit::frame_pixels(dir_ + "/page2.pcx");
  // The banners at the sides are the page's own (the labels are drawn over
  // the middle).
  EXPECT_EQ(testkit::differing(f1, page1, 0, 0, 60, 440), 0);
  EXPECT_EQ(testkit::differing(f2, page2, 0, 0, 60, 440), 0);
  EXPECT_GT(testkit::differing(f1, f2, 0, 0, 60, 440), 1000);
  // The program ended with the credits, long before its tick limit.
  EXPECT_TRUE(testkit::read_file(dir_ + "/late.pcx").empty());
}

}  // namespace

namespace {

// The realm map's idle cycle: with no game under way and no input for 1092
// ticks the battle intro plays (its title picture, then its movie), and the
// main panel over the map comes back as it was; a move of the mouse starts
// the count again.
TEST_F(ShowsProgram, AnIdleRealmMapPlaysTheBattleIntroAndComesBack) {
  ASSERT_EQ(play("", "1000:before.pcx,1100:title.pcx,1650:after.pcx", "X", 1660), 0) << out_;
  const auto before = testkit::frame_pixels(dir_ + "/before.pcx");
  const auto title = testkit::frame_pixels(dir_ + "/title.pcx");
  const auto after = testkit::frame_pixels(dir_ + "/after.pcx");
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(after.empty());
  const auto picture = testkit::picture_pixels(dir_ + "/intro/hbtlscr1.pcx");
  // All of it but the pointer over it.
  EXPECT_LT(testkit::differing(title, picture, 0, 0, 640, 480), 1500);
  EXPECT_LT(testkit::differing(after, before, 0, 0, 640, 480), 1500);

  // Moving the mouse at tick 600 puts the show off past tick 1100.
  ASSERT_EQ(play("600 move 300 200\n", "1100:moved.pcx", "X", 1110), 0) << out_;
  const auto moved = testkit::frame_pixels(dir_ + "/moved.pcx");
  EXPECT_GT(testkit::differing(moved, picture, 0, 0, 640, 480), 100000);
}

}  // namespace

namespace {

// The idle cycle takes its three shows in turn, each after 1092 ticks
// without input: the battle intro, the opening, the adventure intro, then
// the battle intro again.
TEST_F(ShowsProgram, TheIdleCycleTakesItsThreeShowsInTurn) {
  testkit::run("printf '[LOGCOMMENT]\\n' >> " + dir_ + "/dvsetup.cfg");
  ASSERT_EQ(play("", "", "X", 6000), 0) << out_;
  const std::string log = testkit::read_text(dir_ + "/rand.log");
  std::vector<std::string> order;
  for (size_t at = log.find("Show: "); at != std::string::npos; at = log.find("Show: ", at + 1))
    order.push_back(log.substr(at + 6, log.find(" 0 (tick", at) - at - 6));
  ASSERT_GE(order.size(), 4u) << log;
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
            (std::vector<std::string>{"battle intro", "opening", "adventure intro", "battle intro"}))
      << log;
}

}  // namespace

namespace {

// A player going through the turn of a loaded game: the load screen (the
// game at row y), then over and over the pass icon, its confirmation (O,
// Enter), a refusal of any offer (G), no to leading an army in the field
// (N) and the administration's End.
std::string play_turn_script(int row_y, int until) {
  std::string s = "40 key 0x4C\n41 keyup 0x4C\n60 click 220 " + std::to_string(row_y) + "\n70 key 0x0D\n71 keyup 0x0D\n";
  char line[64];
  for (int t = 120; t < until;) {
    std::snprintf(line, sizeof line, "%d click 33 305\n", t);
    s += line;
    t += 10;
    for (int k : {0x4F, 0x0D, 0x47, 0x4E}) {
      std::snprintf(line, sizeof line, "%d key 0x%X\n%d keyup 0x%X\n", t, k, t + 1, k);
      s += line;
      t += 10;
    }
    std::snprintf(line, sizeof line, "%d click 129 449\n", t);
    s += line;
    t += 10;
  }
  return s;
}

// The lines of a script before a tick.
std::string script_before(const std::string& script, int tick) {
  std::string out;
  size_t at = 0;
  while (at < script.size()) {
    const size_t end = script.find('\n', at);
    const std::string line = script.substr(at, end - at);
    if (std::atoi(line.c_str()) < tick) out += line + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// The ticks at which the verbose log saw a show start ("Show: what n (tick
// T)").
std::vector<int> show_ticks(const std::string& log, const std::string& what) {
  std::vector<int> ticks;
  const std::string key = "Show: " + what + " (tick ";
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
    ticks.push_back(std::atoi(log.c_str() + at + key.size()));
  return ticks;
}

// Pixels of a picture placed at (x, y) on a frame that differ from it.
int differing_at(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& picture, int w, int h, int x, int y) {
  int n = 0;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      n += frame[static_cast<size_t>(y + row) * 640 + static_cast<size_t>(x + col)] !=
           picture[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
  return n;
}

class EndShowsProgram : public ShowsProgram {
 protected:
  void SetUp() override {
    ShowsProgram::SetUp();
    testkit::run("printf '[LOGCOMMENT]\\n' >> " + dir_ + "/dvsetup.cfg");
  }
  // Plays the turn script once to learn the tick a show starts at, then
  // again with the script's input cut just before it, dumping frames after
  // it ("+D:file" counts D ticks from the show). The tick, -1 when the show
  // never started.
  int reach_show(int row_y, const std::string& what, const std::vector<std::pair<int, std::string>>& dumps,
                 int ticks_after) {
    const std::string script = play_turn_script(row_y, 2400);
    testkit::run("rm -f " + dir_ + "/rand.log");
    EXPECT_EQ(play(script, "", "X", 2500), 0) << out_;
    const auto at = show_ticks(testkit::read_text(dir_ + "/rand.log"), what);
    EXPECT_EQ(at.size(), 1u) << what;
    if (at.size() != 1) return -1;
    std::string d;
    for (const auto& [after, file] : dumps) d += (d.empty() ? "" : ",") + std::to_string(at[0] + after) + ":" + file;
    testkit::run("rm -f " + dir_ + "/rand.log");
    EXPECT_EQ(play(script_before(script, at[0]), d, "X", at[0] + ticks_after), 0) << out_;
    // Without the input after it the show starts at the same tick.
    EXPECT_EQ(show_ticks(testkit::read_text(dir_ + "/rand.log"), what), at);
    return at[0];
  }
};

// ENDWON: the home realm's score passes the victory score at the end of the
// turn. Once the turn's last round is passed the keep-playing screen stands
// (no input: up to its 819 ticks), then the game goes on with the next
// turn's report.
TEST_F(EndShowsProgram, AWonGameShowsTheKeepPlayingScreenOnceThenGoesOn) {
  const int at = reach_show(210, "keep playing 0", {{40, "won.pcx"}, {780, "still.pcx"}, {900, "on.pcx"}}, 920);
  ASSERT_GT(at, 0);
  int w = 0, h = 0;
  const auto picture = testkit::picture_pixels(dir_ + "/graphics/keepplay.pcx", &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // All of it but the pointer over it.
  EXPECT_LT(testkit::differing(testkit::frame_pixels(dir_ + "/won.pcx"), picture, 0, 0, 640, 480), 1500);
  EXPECT_LT(testkit::differing(testkit::frame_pixels(dir_ + "/still.pcx"), picture, 0, 0, 640, 480), 1500);
  EXPECT_GT(testkit::differing(testkit::frame_pixels(dir_ + "/on.pcx"), picture, 0, 0, 640, 480), 100000);
}

// A game at turn 3 (the demo game played two turns on): the turn's random
// events bring the villain's first cut scene, its movie framed in black,
// then the story panel, which waits for the player.
TEST_F(EndShowsProgram, AGameAtTurnThreeShowsTheFirstCutSceneAndItsStory) {
  ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir_ + " --turns 2 --save " + dir_ +
                         "/SaveGame/DEMO.SAV >/dev/null"),
            0);
  const int at = reach_show(170, "cut scene 1", {{20, "movie.pcx"}, {400, "story.pcx"}, {900, "waits.pcx"}}, 920);
  ASSERT_GT(at, 0);
  const auto movie = testkit::frame_pixels(dir_ + "/movie.pcx");
  ASSERT_FALSE(movie.empty());
  for (int x = 0; x < 640; x += 7) EXPECT_EQ(movie[10 * 640 + x], 0) << x;
  int lit = 0;
  for (int y = 100; y < 380; y += 5)
    for (int x = 120; x < 520; x += 5) lit += movie[static_cast<size_t>(y) * 640 + x] != 0;
  EXPECT_GT(lit, 1000);
  // The panel centred with the story over it: its border is the picture's.
  int w = 0, h = 0;
  const auto panel = testkit::picture_pixels(dir_ + "/UI/hntpanl1.pcx", &w, &h);
  ASSERT_GT(w, 0);
  const auto story = testkit::frame_pixels(dir_ + "/story.pcx");
  const int x0 = 320 - w / 2, y0 = 240 - h / 2;
  const std::vector<uint8_t> top(panel.begin(), panel.begin() + 20 * w);
  EXPECT_EQ(differing_at(story, top, w, 20, x0, y0), 0);
  EXPECT_GT(testkit::differing(story, movie, 0, 0, 640, 480), 10000);
  // The story's text over the panel's field.
  EXPECT_GT(differing_at(story, panel, w, h, x0, y0), 500);
  EXPECT_EQ(testkit::differing(story, testkit::frame_pixels(dir_ + "/waits.pcx"), 0, 0, 640, 480), 0);
}

}  // namespace

namespace {

// ENDLOST: the home realm's last provinces have gone. At the turn's count
// the notice of its fall stands (O closes it), then the defeat panel (D
// leaves the game), then the main panel with Resume and Save greyed, as at
// the start before any game.
TEST_F(EndShowsProgram, ALostGameShowsTheNoticeTheDefeatPanelThenTheMainPanel) {
  const std::string script = play_turn_script(190, 2400);
  testkit::run("rm -f " + dir_ + "/rand.log");
  ASSERT_EQ(play(script, "", "X", 2500), 0) << out_;
  const auto fallen = show_ticks(testkit::read_text(dir_ + "/rand.log"), "realm fallen 1");
  ASSERT_EQ(fallen.size(), 1u);
  const int at = fallen[0];
  char answers[160];
  std::snprintf(answers, sizeof answers, "%d key 0x4F\n%d keyup 0x4F\n%d key 0x44\n%d keyup 0x44\n", at + 40, at + 41,
                at + 100, at + 101);
  testkit::run("rm -f " + dir_ + "/rand.log");
  const std::string d = std::to_string(at + 30) + ":notice.pcx," + std::to_string(at + 90) + ":defeat.pcx," +
                        std::to_string(at + 160) + ":main.pcx";
  ASSERT_EQ(play(script_before(script, at) + answers, d, "X", at + 170), 0) << out_;
  const std::string log = testkit::read_text(dir_ + "/rand.log");
  EXPECT_EQ(show_ticks(log, "realm fallen 1"), fallen);
  // One defeat panel, after the notice.
  const auto defeat = show_ticks(log, "defeat panel");
  ASSERT_EQ(defeat.size(), 1u) << log;
  EXPECT_GT(defeat[0], at + 40);
  EXPECT_LT(defeat[0], at + 90);
  ASSERT_EQ(play("", "30:start.pcx", "X", 31), 0) << out_;
  const auto notice = testkit::frame_pixels(dir_ + "/notice.pcx"), panel = testkit::frame_pixels(dir_ + "/defeat.pcx"),
             main = testkit::frame_pixels(dir_ + "/main.pcx"), start = testkit::frame_pixels(dir_ + "/start.pcx");
  ASSERT_FALSE(notice.empty());
  ASSERT_FALSE(panel.empty());
  ASSERT_FALSE(main.empty());
  ASSERT_FALSE(start.empty());
  // The notice and the defeat panel each stand over the middle of the map.
  EXPECT_GT(testkit::differing(notice, panel, 150, 60, 490, 420), 10000);
  EXPECT_GT(testkit::differing(panel, main, 150, 60, 490, 420), 10000);
  // The main panel's buttons as at the start: Resume and Save greyed.
  EXPECT_LT(testkit::differing(main, start, 166, 240, 474, 455), 300);
}

// The window closed during the opening movie: the program ends at once,
// with status 0.
TEST_F(ShowsProgram, ClosingTheWindowDuringTheOpeningEndsTheProgram) {
  ASSERT_EQ(play("", "40:late.pcx", "", 20), 0) << out_;
  EXPECT_TRUE(testkit::read_file(dir_ + "/late.pcx").empty());
}

}  // namespace

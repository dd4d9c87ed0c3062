// The full-screen shows as a player meets them: the opening at start (and
// none with X), a key skipping its movie to the title picture, the quit
// dialog's R button through the credit pages to the end of the program.
#include <string>

#include "testkit/testkit.h"

namespace {

class ShowsProgram : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testkit::fresh_demo("shows"); }
  void TearDown() override { testkit::run("rm -rf " + dir_); }
  int play(const std::string& script, const std::string& dumps, const std::string& args, int ticks) {
    testkit::write_file(dir_ + "/script.txt", script);
    return testkit::run("cd " + dir_ + " && DV_HEADLESS=1 DV_SEED=1 DV_SCRIPT=script.txt DV_TICKS=" +
                            std::to_string(ticks) + " DV_DUMP=" + dumps + " timeout 120 " + testkit::bin("draventhal") +
                            " --headless " + args,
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

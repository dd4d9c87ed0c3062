// Whole-program runs through the test hooks, as a person would replay them.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

std::string fresh_dir() {
  char tmpl[] = "/tmp/dve2e.XXXXXX";
  return ::mkdtemp(tmpl);
}

TEST(Program, WithoutSetupFileExitsNonZeroWithTheMessage) {
  std::string dir = fresh_dir();
  std::string out;
  int rc = testkit::run("cd " + dir + " && DV_HEADLESS=1 DV_TICKS=5 " + testkit::bin("draventhal"), &out);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(testkit::read_text(dir + "/Fatal.err"),
            "Fatal Error:Unable to open dvsetup.cfg file.  Game not properly installed.\n");
  EXPECT_NE(out.find("Unable to open dvsetup.cfg"), std::string::npos);
  testkit::run("rm -rf " + dir);
}

TEST(Program, ScriptedCloseEndsCleanlyAndDumpsAFrame) {
  std::string dir = fresh_dir();
  ASSERT_TRUE(testkit::install_demo(dir));
  testkit::write_file(dir + "/script.txt", "# close after a few frames\n3 key 0x41\n4 keyup 65\n8 close\n");
  std::string out;
  int rc = testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_DUMP=5:frame.pcx DV_SEED=1 " +
                            testkit::bin("draventhal") + " --headless X",
                        &out);
  EXPECT_EQ(rc, 0) << out;
  auto pcx = testkit::read_file(dir + "/frame.pcx");
  ASSERT_GT(pcx.size(), 128u + 769u);
  EXPECT_EQ(pcx[0], 10);
  EXPECT_EQ(pcx[3], 8);
  EXPECT_EQ(pcx[pcx.size() - 769], 12);
  testkit::run("rm -rf " + dir);
}

TEST(Program, TickLimitEndsWithStatusZero) {
  // A copy: the first start writes the initial conditions into its folder.
  std::string dir = fresh_dir();
  ASSERT_EQ(testkit::run("cp -r " + testkit::demo_dir() + "/. " + dir), 0);
  std::string out;
  int rc = testkit::run(
      "cd " + dir + " && DV_HEADLESS=1 DV_TICKS=30 " + testkit::kTimeout + testkit::bin("draventhal") + " X", &out);
  EXPECT_EQ(rc, 0) << out;
  // The realm map came up and wrote the initial conditions of the game.
  std::vector<uint8_t> start = testkit::read_file(dir + "/rlmstart.dat");
  EXPECT_NE(start, testkit::read_file(testkit::demo_dir() + "/rlmstart.dat"));
  EXPECT_GT(start.size(), 89u);
  testkit::run("rm -rf " + dir);
}

// A damaged archive and a damaged font strip: the game plays on, and only
// the log that "[LOGCOMMENT]" turns on names them, the main menu's damaged
// frame picture as well.
TEST(Program, DamagedFilesAreNamedInTheLogOrInTheGamesError) {
  const std::string dir = fresh_dir();
  ASSERT_TRUE(testkit::install_demo(dir));
  const std::string game =
      "cd " + dir + " && DV_HEADLESS=1 DV_SEED=1 DV_TICKS=60 " + testkit::kTimeout + testkit::bin("draventhal") + " X";
  auto cut = [&](const std::string& file, size_t keep) {
    std::vector<uint8_t> bytes = testkit::read_file(dir + "/" + file);
    ASSERT_GT(bytes.size(), keep) << file;
    bytes.resize(keep);
    testkit::write_file(dir + "/" + file, bytes);
  };
  cut("RESFILES/FINALE.RES", 10);
  cut("fonts/sans10.pcx", 300);
  std::string out;
  EXPECT_EQ(testkit::run(game, &out), 0) << out;
  EXPECT_NE(::access((dir + "/rand.log").c_str(), F_OK), 0) << testkit::read_text(dir + "/rand.log").substr(0, 300);
  testkit::run("printf '[LOGCOMMENT]\\n' >> " + dir + "/dvsetup.cfg");
  EXPECT_EQ(testkit::run(game, &out), 0) << out;
  const std::string log = testkit::read_text(dir + "/rand.log");
  EXPECT_NE(log.find("Resource archive \"RESFILES\\FINALE.RES\" skipped: 10 bytes, shorter than its 12-byte header"),
            std::string::npos)
      << log.substr(0, 1000);
  EXPECT_NE(log.find("Picture \"fonts\\sans10.pcx\" not loaded: the file of 300 bytes ends before its "),
            std::string::npos)
      << log.substr(0, 1000);

  // The main menu's frame picture cut short or with a header beyond the
  // limits: the menu comes up without its backdrop and the log names it.
  const std::vector<uint8_t> panel = testkit::read_file(dir + "/UI/MAINPANL.PCX");
  std::vector<uint8_t> wide = panel;
  wide[66] = wide[67] = 0xFF;  // rows of 65535 bytes
  struct Damage {
    std::vector<uint8_t> bytes;
    const char* said;
  } damages[] = {
      {std::vector<uint8_t>(panel.begin(), panel.begin() + 300),
       "Picture \"UI\\MAINPANL.PCX\" not loaded: the file of 300 bytes ends before its 419 x 480 picture is full"},
      {wide,
       "Picture \"UI\\MAINPANL.PCX\" not loaded: its header makes it rows of 65535 bytes by 480, beyond the "
       "limit of 32767 a side"},
  };
  for (const Damage& d : damages) {
    testkit::write_file(dir + "/UI/MAINPANL.PCX", d.bytes);
    ::unlink((dir + "/rand.log").c_str());
    EXPECT_EQ(testkit::run(game, &out), 0) << out;
    EXPECT_NE(::access((dir + "/Fatal.err").c_str(), F_OK), 0) << testkit::read_text(dir + "/Fatal.err");
    const std::string named = testkit::read_text(dir + "/rand.log");
    EXPECT_NE(named.find(d.said), std::string::npos) << named.substr(0, 1000);
  }
  testkit::run("rm -rf " + dir);
}

// A realm-map picture the realm map cannot do without ends the game naming
// the file and why it did not load, with the log off.
TEST(Program, DamagedRealmMapPicturesAreNamed) {
  const std::string dir = fresh_dir();
  ASSERT_TRUE(testkit::install_demo(dir));
  const std::string game =
      "cd " + dir + " && DV_HEADLESS=1 DV_SEED=1 DV_TICKS=60 " + testkit::kTimeout + testkit::bin("draventhal") + " X";
  struct Case {
    const char* file;
    const char* said;
  };
  const Case cases[] = {
      {"MAP/LGMAP.PCX",
       "ERROR: gamemap - unable to load iLgMap\nMAP\\LGMAP.PCX: the file of 3000 bytes ends before its "},
      {"MAP/PROVMAP.PCX",
       "ERROR: gamemap - unable to load iProvMap\nMAP\\PROVMAP.PCX: the file of 3000 bytes ends before its "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> whole = testkit::read_file(dir + "/" + c.file);
    ASSERT_GT(whole.size(), 3000u);
    testkit::write_file(dir + "/" + c.file, std::vector<uint8_t>(whole.begin(), whole.begin() + 3000));
    std::string out;
    EXPECT_EQ(testkit::run(game, &out), 1) << out;
    const std::string err = testkit::read_text(dir + "/Fatal.err");
    EXPECT_EQ(err.rfind(std::string("Fatal Error:") + c.said, 0), 0u) << err;
    EXPECT_NE(err.find(" picture is full\n"), std::string::npos) << err;
    EXPECT_NE(::access((dir + "/rand.log").c_str(), F_OK), 0);
    testkit::write_file(dir + "/" + c.file, whole);
  }
  testkit::run("rm -rf " + dir);
}

// The advisors' animations packed into an archive with dvres, the loose
// files gone: the chamber of a new game's first report still shows the four
// advisors over the court's picture.
TEST(Program, AdvisorsPackedIntoAnArchiveStandInTheirChamber) {
  const std::string dir = fresh_dir();
  ASSERT_TRUE(testkit::install_demo(dir));
  const std::string dvres = testkit::bin("dvres");
  ASSERT_EQ(testkit::run("cd " + dir + " && mkdir pack && " + dvres +
                         " extract RESFILES/FINALE.RES FINALE_P.PCX pack/FINALE_P.PCX && " + dvres +
                         " extract RESFILES/FINALE.RES FINALE_S.PCX pack/FINALE_S.PCX && " + dvres +
                         " pack RESFILES/FINALE.RES pack/*.PCX UI/ADVISORS/*.FLC && rm UI/ADVISORS/*.FLC"),
            0);
  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4E\n41 keyup 0x4E\n"  // N: New game
                      "60 key 0x50\n61 keyup 0x50\n"  // P: play a realm
                      "80 key 0x41\n81 keyup 0x41\n"  // A: advanced rules
                      "130 click 420 240\n"           // a realm on the map
                      "160 click 132 320\n"           // Choose: turn 0 and its report
                      "220 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_DUMP=200:court.pcx " + testkit::kTimeout +
                             testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto court = testkit::frame_pixels(dir + "/court.pcx");
  const auto hall = testkit::frame_pixels(dir + "/UI/ADVISORS/ADVISORS.PCX");
  ASSERT_EQ(court.size(), 640u * 480u);
  ASSERT_EQ(hall.size(), 640u * 480u);
  // Each advisor stands in his quarter of the wall, between the buttons and
  // the floor.
  for (int i = 0; i < 4; ++i) EXPECT_GT(testkit::differing(court, hall, 160 * i, 130, 160 * i + 160, 300), 3000) << i;
  testkit::run("rm -rf " + dir);
}

// The load screen's chosen saved game stands out at a glance: its row lies
// on a bar of its own, lettered light on it, while the other rows keep the
// panel's ground.
TEST(Program, TheLoadScreensChosenGameStandsOut) {
  const std::string dir = fresh_dir();
  ASSERT_TRUE(testkit::install_demo(dir));
  testkit::write_file(dir + "/script.txt",
                      "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
                      "60 click 220 190\n"            // the second game of the list
                      "100 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_DUMP=55:none.pcx,80:chosen.pcx " +
                             testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                         &out),
            0)
      << out;
  const auto none = testkit::frame_pixels(dir + "/none.pcx"), chosen = testkit::frame_pixels(dir + "/chosen.pcx");
  ASSERT_EQ(chosen.size(), 640u * 480u);
  const std::vector<uint8_t> col = testkit::read_file(dir + "/graphics/default.col");
  ASSERT_EQ(col.size(), 8u + 768u);
  auto luma = [&](int c) { return (299 * col[8 + 3 * c] + 587 * col[9 + 3 * c] + 114 * col[10 + 3 * c]) / 1000; };
  // The rows of the list (names at x 202.., rows 20 high from y 164).
  struct Band {
    int ground = 0, share = 0, contrasting = 0;
  };
  auto band = [&](const std::vector<uint8_t>& f, int row) {
    int count[256] = {};
    const int top = 164 + 20 * row;
    for (int y = top; y < top + 14; ++y)
      for (int x = 200; x < 360; ++x) ++count[f[y * 640 + x]];
    Band b;
    for (int c = 0; c < 256; ++c)
      if (count[c] > count[b.ground]) b.ground = c;
    b.share = count[b.ground] * 100 / (160 * 14);
    for (int c = 0; c < 256; ++c)
      if (std::abs(luma(c) - luma(b.ground)) > 120) b.contrasting += count[c];
    return b;
  };
  const Band first = band(chosen, 0), second = band(chosen, 1), third = band(chosen, 2);
  EXPECT_EQ(first.ground, third.ground);
  EXPECT_EQ(first.ground, band(none, 1).ground) << "before the click the row lay on the panel";
  EXPECT_GT(std::abs(luma(second.ground) - luma(first.ground)), 100) << "a bar of its own";
  EXPECT_GT(second.share, 70);
  EXPECT_GT(second.contrasting, 40) << "its name readable on the bar";
  testkit::run("rm -rf " + dir);
}

TEST(Demo, GeneratorIsDeterministic) {
  std::string a = fresh_dir(), b = fresh_dir();
  ASSERT_EQ(testkit::run(testkit::bin("dvdemo") + " " + a), 0);
  ASSERT_EQ(testkit::run(testkit::bin("dvdemo") + " " + b), 0);
  std::string out;
  EXPECT_EQ(testkit::run("diff -r " + a + " " + b, &out), 0) << out;
  testkit::run("rm -rf " + a + " " + b);
}

}  // namespace

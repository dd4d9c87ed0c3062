// Whole-program runs through the test hooks, as a person would replay them.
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

TEST(Demo, GeneratorIsDeterministic) {
  std::string a = fresh_dir(), b = fresh_dir();
  ASSERT_EQ(testkit::run(testkit::bin("dvdemo") + " " + a), 0);
  ASSERT_EQ(testkit::run(testkit::bin("dvdemo") + " " + b), 0);
  std::string out;
  EXPECT_EQ(testkit::run("diff -r " + a + " " + b, &out), 0) << out;
  testkit::run("rm -rf " + a + " " + b);
}

}  // namespace

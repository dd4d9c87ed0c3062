// The options panel through the whole program, as a player would use it.
#include <cstdio>
#include <string>

#include "platform/bytes.h"
#include "testkit/testkit.h"

namespace {

// Runs the game on a fresh demo installation: O on the main menu opens the
// options, a click on + of the first row (difficulty, at 132 + 344, 80 + 109)
// steps it, then `closing_key` leaves the panel and the window closes.
// Returns "gameopt.dat" as the run left it.
std::vector<uint8_t> options_after(int closing_key) {
  char tmpl[] = "/tmp/dvopt.XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  EXPECT_TRUE(testkit::install_demo(dir));
  char script[160];
  std::snprintf(script, sizeof script,
                "10 key 0x4F\n11 keyup 0x4F\n"
                "40 click 482 198\n"
                "50 key 0x%X\n51 keyup 0x%X\n"
                "90 close\n",
                closing_key, closing_key);
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  int rc = testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 " + testkit::kTimeout +
                            testkit::bin("draventhal") + " --headless X",
                        &out);
  EXPECT_EQ(rc, 0) << out;
  auto b = testkit::read_file(dir + "/gameopt.dat");
  testkit::run("rm -rf " + dir);
  return b;
}

TEST(OptionsProgram, MainMenuOpensOptionsAStepAndOkSaveTheFile) {
  auto b = options_after(0x0D);  // Enter is OK
  ASSERT_EQ(b.size(), 89u);
  EXPECT_EQ(dv::get_le32(&b[0]), 12545u);
  EXPECT_EQ(b[4], 1) << "difficulty not stepped and saved";
  EXPECT_EQ(b[6], 1);                  // battle speed keeps its default
  EXPECT_EQ(dv::get_le16(&b[12]), 5);  // combat speed keeps its default
}

TEST(OptionsProgram, EscapeLeavesThePanelWithoutSaving) {
  auto b = options_after(0x1B);
  ASSERT_EQ(b.size(), 89u);
  EXPECT_EQ(b[4], 0) << "Cancel must not save";
}

}  // namespace

// The options panel through the whole program, as a player would use it.
#include <string>

#include "platform/bytes.h"
#include "testkit/testkit.h"

namespace {

TEST(OptionsProgram, MainMenuOpensOptionsAStepAndOkSaveTheFile) {
  char tmpl[] = "/tmp/dvopt.XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  ASSERT_EQ(testkit::run(testkit::bin("dvdemo") + " " + dir), 0);
  // O on the main menu opens the options; + of the first row (difficulty,
  // at 132 + 344, 80 + 109) steps it; Enter is OK; then the window closes.
  testkit::write_file(dir + "/script.txt",
                      "10 key 0x4F\n11 keyup 0x4F\n"
                      "40 click 482 198\n"
                      "50 key 0x0D\n51 keyup 0x0D\n"
                      "90 close\n");
  std::string out;
  int rc = testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 timeout 60 " + testkit::bin("draventhal") +
                            " --headless X",
                        &out);
  EXPECT_EQ(rc, 0) << out;
  auto b = testkit::read_file(dir + "/gameopt.dat");
  ASSERT_EQ(b.size(), 89u);
  EXPECT_EQ(dv::get_le32(&b[0]), 12545u);
  EXPECT_EQ(b[4], 1) << "difficulty not stepped and saved";
  EXPECT_EQ(b[6], 1);                     // battle speed keeps its default
  EXPECT_EQ(dv::get_le16(&b[12]), 5);     // combat speed keeps its default
  testkit::run("rm -rf " + dir);
}

TEST(OptionsProgram, EscapeLeavesThePanelWithoutSaving) {
  char tmpl[] = "/tmp/dvopt.XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  ASSERT_EQ(testkit::run(testkit::bin("dvdemo") + " " + dir), 0);
  testkit::write_file(dir + "/script.txt",
                      "10 key 0x4F\n11 keyup 0x4F\n"
                      "40 click 482 198\n"
                      "50 key 0x1B\n51 keyup 0x1B\n"
                      "90 close\n");
  std::string out;
  int rc = testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 timeout 60 " + testkit::bin("draventhal") +
                            " --headless X",
                        &out);
  EXPECT_EQ(rc, 0) << out;
  auto b = testkit::read_file(dir + "/gameopt.dat");
  ASSERT_EQ(b.size(), 89u);
  EXPECT_EQ(b[4], 0) << "Cancel must not save";
  testkit::run("rm -rf " + dir);
}

}  // namespace

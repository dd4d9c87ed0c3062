// The main menu through the whole program.
#include <cstdlib>
#include <string>

#include "testkit/testkit.h"

namespace {

// Esc in the realm map's first frames, while its start-up still runs, opens
// nothing early: the start-up ends (it writes "rlmstart.dat", the start a
// new game reads) and then brings up the main menu itself.
TEST(MainMenuProgram, EscDuringTheFirstStartLetsTheStartUpFinish) {
  char tmpl[] = "/tmp/dvmainmenu.XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  ASSERT_TRUE(testkit::install_demo(dir));
  testkit::run("rm -f " + dir + "/rlmstart.dat");
  testkit::write_file(dir + "/script.txt", "1 key 0x1B\n2 keyup 0x1B\n3 key 0x1B\n4 keyup 0x1B\n40 close\n");
  std::string out;
  const int rc = testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 " + testkit::kTimeout +
                                  testkit::bin("draventhal") + " --headless X",
                              &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(testkit::run("test -s " + dir + "/rlmstart.dat"), 0) << "the first start-up did not finish";
  testkit::run("rm -rf " + dir);
}

}  // namespace

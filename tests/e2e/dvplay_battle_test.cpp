// Field battles played headless by dvplay --battle: the real frame tick of
// the battle scene with the autopilot placing the home army, until the end
// panel is answered and the realm map has taken the result. Every battle
// ends before the frame limit with the invariants of --check kept, the
// loser's stack is withdrawn or gone, and the same seed gives the same
// lines and the same saved game byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace {

struct BattleCase {
  int seed;
  const char* args;
};

std::string dvplay(const std::string& dir, const BattleCase& c, const std::string& save) {
  return testkit::bin("dvplay") + " " + dir + " --battle --check --seed " + std::to_string(c.seed) + " " + c.args +
         " --save " + save + " 2>&1";
}

TEST(DvplayBattle, BattlesEndWithTheLoserWithdrawnAndRepeatThemselves) {
  const std::string dir = testkit::fresh_demo("battle");
  const BattleCase cases[] = {
      {1, ""},
      {2, "--terrain w --variant 1"},
      {3, "--terrain s --variant 3 --idle"},
      {4, "--armies 1:4,4,4,8,8 --terrain m --variant 2"},
      {5, "--armies 3,3,16:9,14 --terrain p --variant 2"},
  };
  for (const BattleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " " << c.args);
    std::string out;
    ASSERT_EQ(testkit::run(dvplay(dir, c, dir + "/a.sav"), &out), 0) << out;
    EXPECT_NE(out.find("\nbattle "), std::string::npos) << out;
    EXPECT_EQ(out.find(" kept\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(" stays\n"), std::string::npos) << out;
    std::string again;
    ASSERT_EQ(testkit::run(dvplay(dir, c, dir + "/b.sav"), &again), 0) << again;
    EXPECT_EQ(out, again);
    EXPECT_EQ(testkit::read_file(dir + "/a.sav"), testkit::read_file(dir + "/b.sav"));
  }
  for (int seed = 10; seed < 16; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::string out;
    EXPECT_EQ(testkit::run(dvplay(dir, {seed, ""}, dir + "/c.sav"), &out), 0) << out;
  }
  testkit::run("rm -rf " + dir);
}

}  // namespace

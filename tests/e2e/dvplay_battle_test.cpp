// Field battles played headless by dvplay --battle: the real frame tick of
// the battle scene with the autopilot placing the home army, until the end
// panel is answered and the realm map has taken the result. Every battle
// ends before the frame limit with the invariants of --check kept, the
// loser's stack is withdrawn or gone, and the same seed gives the same
// lines and the same saved game byte for byte.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

struct BattleCase {
  int seed;
  const char* args;
  bool twice;  // played a second time: the same lines and the same saved game
};

std::string dvplay(const std::string& dir, const BattleCase& c, const std::string& save) {
  return testkit::bin("dvplay") + " " + dir + " --battle --check --seed " + std::to_string(c.seed) + " " + c.args +
         " --save " + save + " 2>&1";
}

// The case as the test's listing shows it (ctest's name for the test, which
// must be the same from run to run).
void PrintTo(const BattleCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class DvplayBattle : public ::testing::TestWithParam<BattleCase> {};

TEST_P(DvplayBattle, BattlesEndWithTheLoserWithdrawnAndRepeatThemselves) {
  const BattleCase& c = GetParam();
  const std::string dir = testkit::fresh_demo("battle");
  std::string out;
  ASSERT_EQ(testkit::run(dvplay(dir, c, dir + "/a.sav"), &out), 0) << out;
  // The losing stack and its realm, also when the whole stack fell.
  const size_t at = out.find("\nloser ");
  ASSERT_NE(at, std::string::npos) << out;
  int loser = 0, realm = 0;
  char fate[16] = "";
  ASSERT_EQ(std::sscanf(out.c_str() + at, "\nloser %d of realm %d %15s", &loser, &realm, fate), 3) << out;
  EXPECT_GT(loser, 0) << out;
  EXPECT_GT(realm, 0) << out;
  if (c.twice) {
    EXPECT_NE(out.find("\nbattle "), std::string::npos) << out;
    EXPECT_EQ(out.find(" kept\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(" stays\n"), std::string::npos) << out;
  }
  if (c.twice && !testkit::kSanitized) {
    std::string again;
    ASSERT_EQ(testkit::run(dvplay(dir, c, dir + "/b.sav"), &again), 0) << again;
    EXPECT_EQ(out, again);
    EXPECT_EQ(testkit::read_file(dir + "/a.sav"), testkit::read_file(dir + "/b.sav"));
  }
  testkit::run("rm -rf " + dir);
}

// The seeded cases with the options, each played twice, then fifty plain
// seeds that must each end before the frame limit with the checks kept (the
// sanitizer build, many times slower, plays the seeded cases alone).
constexpr int kLastPlainSeed = testkit::kSanitized ? 9 : 59;

std::vector<BattleCase> battle_cases() {
  std::vector<BattleCase> cases = {
      {1, "", true},
      {2, "--terrain w --variant 1", true},
      {3, "--terrain s --variant 3 --idle", true},
      {4, "--armies 1:4,4,4,8,8 --terrain m --variant 2", true},
      {5, "--armies 3,3,16:9,14 --terrain p --variant 2", true},
      // Once stalled: the player's reserves held back behind a unit's page,
      // and an enemy far off across the barred cells of the mountains.
      {9, "--terrain m --variant 2", false},
  };
  for (int seed = 10; seed <= kLastPlainSeed; ++seed) cases.push_back({seed, "", false});
  return cases;
}

// Each case is a test of its own so that ctest runs them side by side.
INSTANTIATE_TEST_SUITE_P(Cases, DvplayBattle, ::testing::ValuesIn(battle_cases()),
                         [](const ::testing::TestParamInfo<BattleCase>& i) {
                           return "Seed" + std::to_string(i.param.seed);
                         });

}  // namespace

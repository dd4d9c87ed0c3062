// The computer realms over many turns: dvplay with --check stops at the
// first realm turn that breaks the game state (holding chains, stacks and
// their limit, the realm order, relation levels, a realm acting twice in a
// walk, a realm's treasury, regency or court changed round the field
// writer, a stack head or placed holding without its map picture), in
// observer mode and with a played realm, at every rules level and
// difficulty; and the same seed gives the same saved game byte for byte.
// A game saved, loaded and played on keeps the same rules: the load joins
// the stacks a realm has in one province without making one too long.
// scripts/soak.sh runs the same for more seeds and turns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

struct SoakCase {
  int seed;
  const char* mode;  // "--observer" or "--realm R"
  int rules, difficulty, turns;
};

std::string dvplay(const std::string& dir, const SoakCase& c, const std::string& save) {
  return testkit::bin("dvplay") + " " + dir + " --check --seed " + std::to_string(c.seed) + " " + c.mode +
         " --rules " + std::to_string(c.rules) + " --difficulty " + std::to_string(c.difficulty) + " --turns " +
         std::to_string(c.turns) + " --save " + save + " 2>&1";
}

// Under the sanitizers every run is many times slower: fewer turns there.
constexpr int kTurnDivisor = testkit::kSanitized ? 5 : 1;

void soak(const SoakCase (&cases)[3]) {
  const std::string dir = testkit::fresh_demo("soak");
  for (SoakCase c : cases) {
    c.turns /= kTurnDivisor;
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " " << c.mode << " rules " << c.rules << " difficulty "
                                    << c.difficulty);
    std::string out;
    ASSERT_EQ(testkit::run(dvplay(dir, c, dir + "/a.sav"), &out), 0) << out;
    EXPECT_NE(out.find("turn " + std::to_string(c.turns) + " units "), std::string::npos) << out;
    if (c.seed % 3 == 1 && !testkit::kSanitized) {
      std::string again;
      ASSERT_EQ(testkit::run(dvplay(dir, c, dir + "/b.sav"), &again), 0) << again;
      EXPECT_EQ(out, again);
      EXPECT_EQ(testkit::read_file(dir + "/a.sav"), testkit::read_file(dir + "/b.sav"));
    }
  }
  testkit::run("rm -rf " + dir);
}

TEST(SoakProgram, ObservedRealmsKeepEveryRuleTurnAfterTurnAndRepeatThemselves) {
  const SoakCase cases[] = {
      {1, "--observer", 0, 0, 20}, {2, "--observer", 1, 1, 20}, {3, "--observer", 2, 2, 20}};
  soak(cases);
}

TEST(SoakProgram, RealmsBesideAPlayedOneKeepEveryRuleTurnAfterTurnAndRepeatThemselves) {
  const SoakCase cases[] = {{19, "--realm 5", 0, 2, 15}, {5, "--realm 11", 1, 0, 15}, {12, "--realm 20", 2, 1, 15}};
  soak(cases);
}

// A played realm may lose its regent to a computer realm's army while the
// autopilot passes: the game ends there, as the defeat panel ends it, and
// the run says so instead of waiting for a turn that never finishes. These
// realms, all of them the realm choice's, fall within twelve turns at rules
// level 0 with these seeds (in turns 9, 10 and 5; the quickest the only one
// under the sanitizers).
TEST(SoakProgram, APlayedRealmsDefeatEndsTheRunWithItsLine) {
  const std::string dir = testkit::fresh_demo("defeat");
  struct Case {
    int realm, seed;
  };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::vector<Case> cases = {{5, 8}};
#else
  const std::vector<Case> cases = {{11, 50}, {5, 10}, {5, 8}};
#endif
  for (const Case& c : cases) {
    const int r = c.realm;
    SCOPED_TRACE(testing::Message() << "realm " << r << " seed " << c.seed);
    std::string out;
    ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --turns 12 --rules 0 --realm " + std::to_string(r) +
                               " --seed " + std::to_string(c.seed) + " --save " + dir + "/d.sav 2>&1",
                           &out),
              0)
        << out;
    const std::string line = "realm " + std::to_string(r) + " lost its regent\n";
    const size_t at = out.find("defeat in turn ");
    ASSERT_NE(at, std::string::npos) << out;
    // The last line, after the turns finished before it; no game is written.
    EXPECT_EQ(out.size() - line.size(), out.find(line)) << out;
    const int turn = std::atoi(out.c_str() + at + 15);
    EXPECT_GE(turn, 2);
    EXPECT_NE(out.find("turn " + std::to_string(turn - 1) + " units "), std::string::npos) << out;
    EXPECT_EQ(out.find("turn " + std::to_string(turn) + " units "), std::string::npos) << out;
    EXPECT_TRUE(testkit::read_file(dir + "/d.sav").empty());
  }
  testkit::run("rm -rf " + dir);
}

// Saved after ten turns, loaded and played on for a turn with the checks: a
// load used to join all of a realm's stacks in a province and cut the joined
// stack once, leaving one of 16 to 33 units (seed 7 at rules level 0 after
// ten turns). Twenty seeds at each rules level; three under the sanitizers.
class SoakLoad : public testing::TestWithParam<int> {};

TEST_P(SoakLoad, ASavedGameLoadedAndPlayedOnKeepsEveryRule) {
  const int rules = GetParam();
  const int seeds = testkit::kSanitized ? 3 : 20;
  const std::string dir = testkit::fresh_demo("soakload" + std::to_string(rules));
  const std::string play = testkit::bin("dvplay") + " " + dir;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " rules " << rules);
    const std::string common = " --seed " + std::to_string(seed) + " 2>&1";
    std::string out;
    ASSERT_EQ(testkit::run(play + " --rules " + std::to_string(rules) + " --turns 10 --check --save " + dir + "/s.sav" + common,
                           &out),
              0)
        << out;
    ASSERT_EQ(testkit::run(play + " --load " + dir + "/s.sav --turns 1 --check" + common, &out), 0) << out;
    EXPECT_NE(out.find("turn 1 units "), std::string::npos) << out;
  }
  testkit::run("rm -rf " + dir);
}

INSTANTIATE_TEST_SUITE_P(RulesLevels, SoakLoad, testing::Values(0, 1, 2));

}  // namespace

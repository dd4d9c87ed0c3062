// Field battles reached from the realm map by dvplay --field: a home stack
// marches on a hostile one by a selection and a click on the map, the
// battle prompt is answered Fight and the battle is fought on the real
// frame tick with the autopilot; after the end panel the realm map has
// taken the result (the loser withdrawn or destroyed, the home units that
// fell deleted) and the turns go on. The same seed gives the same lines
// and the same saved game byte for byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "testkit/testkit.h"

namespace {

std::string dvplay(const std::string& dir, int realm, int seed, const std::string& save) {
  return testkit::bin("dvplay") + " " + dir + " --field --check --turns 3 --realm " + std::to_string(realm) +
         " --seed " + std::to_string(seed) + " --save " + save + " 2>&1";
}

TEST(DvplayField, BattlesFromTheMapEndWithTheResultAppliedAndRepeatThemselves) {
  const std::string dir = testkit::fresh_demo("field");
  struct Case {
    int realm, seed;
  };
  for (const Case c : {Case{5, 1}, Case{11, 2}}) {
    SCOPED_TRACE(testing::Message() << "realm " << c.realm << " seed " << c.seed);
    std::string out;
    ASSERT_EQ(testkit::run(dvplay(dir, c.realm, c.seed, dir + "/a.sav"), &out), 0) << out;
    // The march, the battle and its line, then every turn finished.
    EXPECT_NE(out.find("march turn 1 unit "), std::string::npos) << out;
    const size_t battle = out.find("\nbattle turn 1 ");
    ASSERT_NE(battle, std::string::npos) << out;
    EXPECT_LT(out.find("\nplaced "), battle) << out;
    EXPECT_GT(out.find("\nturn 3 units "), battle) << out;
    EXPECT_EQ(out.find(" kept\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(" stays\n"), std::string::npos) << out;
    // The home units that fell on the field are gone from the saved game.
    std::vector<int> fallen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      int u = 0;
      char what[16] = {};
      if (std::sscanf(line.c_str(), "home unit %d %15s", &u, what) == 2 && std::string(what) == "destroyed")
        fallen.push_back(u);
    }
    std::vector<uint8_t> saved = testkit::read_file(dir + "/a.sav");
    std::string why;
    ASSERT_EQ(ReadSavedGame(saved.data(), saved.size(), &why), SaveStatus::Ok) << why;
    for (int u : fallen) EXPECT_FALSE(LiveUnit(u) && static_cast<int>(units[u].Realm()) == c.realm) << "unit " << u;
    if (testkit::kSanitized) continue;
    std::string again;
    ASSERT_EQ(testkit::run(dvplay(dir, c.realm, c.seed, dir + "/b.sav"), &again), 0) << again;
    EXPECT_EQ(out, again);
    EXPECT_EQ(testkit::read_file(dir + "/a.sav"), testkit::read_file(dir + "/b.sav"));
  }
  // A battle cut short by the frame limit fails the run.
  std::string out;
  EXPECT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --field --turns 1 --realm 5 --frames 50 2>&1", &out), 1)
      << out;
  EXPECT_NE(out.find("did not end in 50 frames"), std::string::npos) << out;
  testkit::run("rm -rf " + dir);
}

}  // namespace

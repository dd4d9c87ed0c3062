// The computer realms administer their realms in whole turns of the headless
// turn runner: treasuries, incomes and the realm order of the saved game.
#include <set>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "testkit/testkit.h"

namespace {

TEST(RealmAdminProgram, ComputerRealmsAdministerEveryTurnAndDrawANewOrder) {
  const std::string dir = testkit::fresh_demo("dvrealm");
  LoadInitialGame();
  uint16_t start_treasury[MATRIX_COLUMNS] = {};
  for (int r = 1; r < MATRIX_COLUMNS; ++r) start_treasury[r] = realm[r].treasury;
  std::vector<uint8_t> orders[2];
  for (int turns : {5, 6}) {
    std::string out;
    const std::string save = dir + "/t" + std::to_string(turns) + ".sav";
    ASSERT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --observer --seed 7 --rules 2 --turns " +
                               std::to_string(turns) + " --save " + save,
                           &out),
              0)
        << out;
    const std::vector<uint8_t> bytes = testkit::read_file(save);
    std::string why;
    ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
    EXPECT_EQ(RealmOrder[0], 0);
    std::multiset<int> seen;
    for (int i = 1; i < MATRIX_COLUMNS; ++i)
      if (RealmOrder[i] != 99) seen.insert(RealmOrder[i]);
    int in_play = 0, changed = 0, with_allowance = 0;
    for (int r = 1; r < MATRIX_COLUMNS; ++r) {
      if (!realm[r].in_play()) {
        EXPECT_EQ(seen.count(r), 0u) << "realm " << r << " is out of play";
        continue;
      }
      ++in_play;
      EXPECT_EQ(seen.count(r), 1u) << "realm " << r;
      changed += realm[r].treasury != start_treasury[r];
      with_allowance += realm[r].MusterAllowance != 0;
    }
    EXPECT_EQ(static_cast<int>(seen.size()), in_play);
    EXPECT_GT(in_play, 20);
    // Every realm's treasury moved with its income, bonus and upkeep, and
    // the realms may spend on troops what they held before.
    EXPECT_GE(changed, in_play - 2);
    EXPECT_GE(with_allowance, in_play / 2);
    orders[turns - 5].assign(RealmOrder, RealmOrder + MATRIX_COLUMNS);
  }
  // A new order each turn.
  EXPECT_NE(orders[0], orders[1]);
  testkit::run("rm -rf " + dir);
}

}  // namespace

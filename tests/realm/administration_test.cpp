// The computer realms' administration at turn start: the difficulty bonus,
// income and upkeep, the debts paid from regency or by disbanding troops,
// the stored ranges, and the new realm order.
#include <set>

#include "gamestate/admin.h"
#include "gamestate/province_rules.h"
#include "gamestate/units.h"
#include "realm/administration.h"
#include "realm_fixture.h"

namespace {

class Administration : public SmallWorld {};

int live_units(int r) {
  int n = 0;
  for (int u = 1; u < MAX_UNITS; ++u) n += static_cast<int>(units[u].Realm()) == r;
  return n;
}

// A realm without provinces whose only cost is its court of level 1 (one gold
// bar a turn), administered without a bonus (player-held at rules level 0).
TEST_F(Administration, DebtsArePaidFromRegencyOrByDisbandingTroops) {
  struct Case {
    int realm, treasury, regency, units;
    int want_treasury, want_regency, want_units;
  };
  const Case cases[] = {
      // 10 tenths owed, 40 regency: 50 >= 40, so 8 tenths come from regency,
      // and troops go one by one until nothing is owed.
      {17, 0, 40, 3, 0, 0, 1},
      // 4 tenths owed, 100 regency: regency covers it: 80 left, 8 tenths, 40.
      {17, 6, 100, 0, 8, 40, 0},
      // A treasury that ends at exactly 0 is not in debt.
      {17, 10, 33, 0, 0, 33, 0},
      // Nothing left to disband: the treasury stays at 0.
      {17, 0, 0, 0, 0, 0, 0},
      // The realms 15 and 23 keep no regency.
      {15, 500, 70, 0, 490, 0, 0},
      {23, 500, 70, 0, 490, 0, 0},
  };
  lRulesLevelWord = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "realm " << c.realm << " treasury " << c.treasury << " regency " << c.regency);
    for (UnitRecord& u : units) u = UnitRecord{}, u.NextUnit = -1, u.picture = -1;
    InPlay(c.realm, true);
    realm[c.realm].set_court(1);
    realm[c.realm].treasury = static_cast<uint16_t>(c.treasury);
    realm[c.realm].regency = static_cast<uint16_t>(c.regency);
    for (int i = 0; i < c.units; ++i) Stack(c.realm, 0, {1});
    DoNPCAdmin();
    EXPECT_EQ(realm[c.realm].treasury, c.want_treasury);
    EXPECT_EQ(realm[c.realm].regency, c.want_regency);
    EXPECT_EQ(live_units(c.realm), c.want_units);
    EXPECT_EQ(realm[c.realm].income, -1);
    EXPECT_EQ(realm[c.realm].MusterAllowance, std::min(c.treasury, 255));
    realm[c.realm].set_in_play(0);
  }
}

TEST_F(Administration, ComputerRealmsGetTheDifficultyBonusAndSometimesFiftyBars) {
  struct Case {
    int difficulty, turn, extra_draw, want;
  };
  const Case cases[] = {
      {0, 4, 1, 100 + 20},        // 5 a turn
      {1, 4, 1, 100 + 40},        // 10 a turn
      {2, 4, 1, 100 + 60},        // 15 a turn
      {2, 0, 0, 100 + 500},       // turn 0: only the one-in-five 500
      {2, 65535, 1, 65535},       // clamped to the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " turn " << c.turn);
    InPlay(5);
    realm[5].treasury = 100;
    FixedDifficulty::value = c.difficulty;
    iTurn = c.turn;
    // The bonus draw comes first; then the realm order's draw.
    Script::values = {c.extra_draw ? pick(1, 5) : pick(0, 5), pick(7, 35)};
    DoNPCAdmin();
    EXPECT_EQ(realm[5].treasury, c.want);
    EXPECT_EQ(RealmOrder[7], 5);
  }
}

TEST_F(Administration, IncomeCountsUpkeepAndHoldingsOfTheReckonedRealm) {
  // Realm 4 owns two provinces of level 0 (no tax) with a castle and a guild
  // in one of them and pays for a stack of two units (upkeep 2 + 1); realm 6,
  // the home realm, owns a third province with a law holding of realm 4.
  InPlay(4);
  InPlay(6);
  Province(1, 100, 100, 4, 0);
  Province(2, 200, 100, 4, 0);
  Province(3, 300, 100, 6, 0);
  Holding(1, 4, SYM_CASTLE, 2);
  Holding(1, 4, SYM_GUILD, 1);
  Holding(3, 4, SYM_LAW, 1);
  province[3].set_realm2(4);  // occupied by realm 4
  Stack(4, 1, {2, 1});
  realm[4].treasury = 1000;
  realm[4].set_court(2);
  HomeRealm = 6;
  Script::fill = pick(4, 5);  // no 500 bonus
  const int holdings = 2 + 1 + 1;  // the two provinces, the guild and the law holding
  const int maint = HoldingsMaintCost(holdings) + 1 /* castle */ + 1 /* occupied */ + CourtCost[2];
  DoNPCAdmin();
  EXPECT_EQ(realm[4].income, -3 - maint);
  EXPECT_EQ(realm[4].treasury, 1000 - 10 * (3 + maint));
  EXPECT_EQ(realm[4].MusterAllowance, 255);
  EXPECT_EQ(HomeRealm, 6);  // reckoned without borrowing the home realm
}

TEST_F(Administration, ValuesAreStoredInTheirFields) {
  InPlay(8, true);
  lRulesLevelWord = 0;
  realm[8].regency = 32767;
  regents[0].set_regency_cap(255);
  Province(1, 100, 100, 8, 10);  // its regency comes on top: beyond 32767
  DoNPCAdmin();
  EXPECT_EQ(realm[8].regency, 0);
}

TEST_F(Administration, TheRealmOrderHoldsEachRealmInPlayOnceAnd99Elsewhere) {
  Script::values.clear();
  int draws = 0;
  random_event_seams().Rand = [] {
    static uint32_t s = 12345;
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 16) & 0x7FFF);
  };
  for (int in_play_count : {0, 5, 34}) {
    SCOPED_TRACE(in_play_count);
    for (int r = 1; r < MATRIX_COLUMNS; ++r) realm[r].set_in_play(r <= in_play_count ? 1 : 0);
    realm[3].set_player_held(1);  // the player's realm takes a slot too
    DoNPCAdmin();
    EXPECT_EQ(RealmOrder[0], 0);
    std::multiset<int> seen;
    for (int i = 1; i < MATRIX_COLUMNS; ++i) {
      if (RealmOrder[i] == REALM_ORDER_FREE) continue;
      seen.insert(RealmOrder[i]);
      EXPECT_TRUE(realm[RealmOrder[i]].in_play()) << "slot " << i;
    }
    EXPECT_EQ(static_cast<int>(seen.size()), in_play_count);
    for (int r = 1; r <= in_play_count; ++r) EXPECT_EQ(seen.count(r), 1u) << "realm " << r;
    EXPECT_EQ(RealmOrderCursor, 0);
    ++draws;
  }
  EXPECT_EQ(draws, 3);
}

TEST_F(Administration, AGeneratorThatKeepsMissingStillEnds) {
  for (int r = 1; r < MATRIX_COLUMNS; ++r) InPlay(r);
  Script::fill = 0;  // always slot 0, which is never free
  DoNPCAdmin();
  std::set<int> seen(RealmOrder + 1, RealmOrder + MATRIX_COLUMNS);
  EXPECT_EQ(seen.size(), 34u);
  EXPECT_EQ(seen.count(REALM_ORDER_FREE), 0u);
}

}  // namespace

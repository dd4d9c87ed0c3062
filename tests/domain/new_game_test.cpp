// A new game from the initial conditions, the realm choice, the adventure
// sites' draw, and the advisors' statistics and rankings.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "domain/advisors.h"
#include "domain/domain_phases.h"
#include "gamestate/domain_dice.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "domain/new_game.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/services/front_end.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"
#include "testkit/service_bases.h"
#include "ui/menu.h"

namespace {

// The front end's adventure options and site counters.
struct SiteOptions : testkit::FrontEndBase {
  static inline int frequency = 0;
  static inline std::vector<int> uses;
  static inline std::vector<int> counted;
  int AdventureFrequency() override { return frequency; }
  int SiteUses(int s) override { return s >= 0 && s < static_cast<int>(uses.size()) ? uses[s] : 0; }
  void CountSiteUse(int s) override { counted.push_back(s); }
};

struct Script {
  static inline std::deque<int> values;
  static int next() {
    if (values.empty()) return 0;
    const int v = values.front();
    values.pop_front();
    return v;
  }
};

class NewGame : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"strdat.dat", "graphics/default.col", "graphics/DAGGER.pcx"});
    reset_services();
    dv::reset_domain_turn_state();
    dv::reset_domain_screen_state();
    LoadInitialGame();
    ResetSavedTurnWords();
    ClearEventQueue();
    SiteOptions::frequency = 0;
    SiteOptions::uses.assign(SITE_COUNT, 0);
    SiteOptions::counted.clear();
    set_front_end(&options_);
    Script::values.clear();
    random_event_seams().Rand = Script::next;
  }
  void TearDown() override {
    dv::reset_domain_turn_state();
    reset_services();
    random_event_seams() = RandomEventSeams{};
    TempInstall::TearDown();
  }
  // Only the sites given are in the table, each {tier, state}; the rest
  // are out of play.
  static void sites(std::initializer_list<std::pair<int, int>> rows) {
    for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = -1;
    int s = 0;
    for (const auto& [tier, state] : rows) {
      AdventureSiteTable[s].tier = static_cast<int16_t>(tier);
      AdventureSiteTable[s].state = state;
      ++s;
    }
  }
  SiteOptions options_;
};

TEST_F(NewGame, ANewGameAfterPlayRestoresTheInitialStateExactly) {
  ASSERT_TRUE(WriteInitialConditions());
  // Compared byte for byte: padding starts out equal too.
  GameStateImage initial;
  std::memset(static_cast<void*>(&initial), 0, sizeof initial);
  CaptureGameState(initial);
  // Play changes a little of everything: treasuries, owners, levels, a unit
  // that marched and one that fell, a holding built in a free slot,
  // relations, regard and the sites.
  realm[6].treasury = 999;
  realm[4].set_player_held(1);
  province[20].set_owner(9);
  province[20].set_level(7);
  province[31].set_loyalty(0);
  int live = 0;
  for (int u = 1; u < MAX_UNITS && !live; ++u)
    if (units[u].Realm() != 0) live = u;
  ASSERT_NE(live, 0);
  units[live].set_province(units[live].province() == 1 ? 2 : 1);
  units[live + 1] = UnitRecord{};
  const int free_slot = FirstFreeHolding();
  ASSERT_LT(free_slot, HOLDING_COUNT);
  places[free_slot].set_owner(5);
  places[free_slot].set_kind(SYM_TEMPLE);
  places[free_slot].set_level(2);
  RealmStatus[2][7] = 1;
  RealmReaction[7][2] = 3;
  AdventureSiteTable[4].state = -1;
  iTurn = 12;
  HomeRealm = 4;

  ASSERT_TRUE(RestartFromInitialConditions(0));
  GameStateImage after;
  std::memset(static_cast<void*>(&after), 0, sizeof after);
  CaptureGameState(after);
  EXPECT_EQ(std::memcmp(&initial, &after, sizeof initial), 0);
  EXPECT_EQ(iTurn, 0);
  EXPECT_EQ(HomeRealm, 0);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_REALM_CHOICE);
}

TEST_F(NewGame, AMissingInitialConditionsFileChangesNothing) {
  iTurn = 7;
  HomeRealm = 4;
  iDomainPhase = DOMAIN_PHASE_MAP;
  EXPECT_FALSE(RestartFromInitialConditions(0));
  EXPECT_EQ(iTurn, 7);
  EXPECT_EQ(HomeRealm, 4);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_MAP);
}

TEST_F(NewGame, ChoosingTheSecondCardMakesItsRegentTheRulerAndStartsTurnZero) {
  ASSERT_TRUE(WriteInitialConditions());
  ASSERT_TRUE(RestartFromInitialConditions(0));
  const int r = 11;
  ASSERT_GT(regents[2 * r].led_unit, 0);
  // Two sites lie in the realm: choosing it takes them out of play.
  AdventureSiteTable[0].realm = r;
  AdventureSiteTable[1].realm = r;
  SelectRealmOnMap(r);
  EXPECT_EQ(HomeRealm, r);
  EXPECT_EQ(RealmPicked, 1);
  iRegentCard = 2;
  ChooseRealm();
  EXPECT_EQ(static_cast<int>(realm[r].regent()), 2 * r);
  EXPECT_EQ(ActingRegent, 2 * r);
  EXPECT_EQ(realm[r].player_held(), 1u);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[0].state), -1);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[1].state), -1);
  EXPECT_EQ(iTurn, 0);
  EXPECT_EQ(fGameInProgress, 1);
  // The first report opens; the administration of turn 0 follows it.
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_REPORT);
  EXPECT_EQ(iPhaseAfterReport, DOMAIN_PHASE_START_TURN);
  EXPECT_TRUE(AdvisorsOpen());
  EXPECT_GE(DomainEventQueue.count, 1);
  EXPECT_EQ(DomainEventQueue.entries[0].kind(), 1u);
  // A site of tier 1 is offered, outside the chosen realm.
  ASSERT_GE(NewestAdventureSite, 0);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[NewestAdventureSite].state), 1);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[NewestAdventureSite].tier), 1);
  EXPECT_NE(static_cast<int>(AdventureSiteTable[NewestAdventureSite].realm), r);
  AdvisorButton(11, 0);
  EXPECT_FALSE(AdvisorsOpen());
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_START_TURN);
}

// A new game hides the game icon while its realm is chosen; the icon shows
// again once this machine holds its realm, also while a network game waits
// for the other players. A refused claim leaves the choice, and the icon,
// as they were.
TEST_F(NewGame, TheGameIconShowsAgainOnceTheRealmIsClaimed) {
  struct Net : testkit::NetSessionBase {
    bool accept = false;
    bool IsMultiPlayerGame() override { return true; }
    int DoMultiRealmStuff(int, int) override { return accept ? 1 : 0; }
    bool AllPlayersHaveRealms() override { return false; }
  } net;
  MenuItem icon[2] = {};
  icon[0].flags = MF_NONMODAL;
  icon[1].id = 1;
  MenuDesc table[8] = {};
  table[7] = {icon, 2};
  MenuDesc* const old_table = GetMenuTable();
  const int old_count = GetMenuTableCount();
  SetMenuTable(table, 8);
  ASSERT_TRUE(WriteInitialConditions());
  ASSERT_TRUE(RestartFromInitialConditions(0));
  SelectRealmOnMap(11);
  set_net_session(&net);
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "claim accepted" : "claim refused");
    net.accept = accept;
    icon[0].flags |= MF_HIDDEN;
    ChooseRealm();
    EXPECT_EQ((icon[0].flags & MF_HIDDEN) != 0, !accept);
    EXPECT_EQ(RealmRosterWaiting(), accept);
    EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_REALM_CHOICE);
  }
  set_net_session(nullptr);
  RealmRosterTick();  // outside a network game the wait ends
  SetMenuTable(old_table, old_count);
}

// New Game while a game runs asks first; yes goes on as with no game
// running: the kinds of game alone, or in a network game the leave-game
// panel (the network start's own call, 7777, opens nothing).
TEST_F(NewGame, YesToLeavingARunningGameGoesOnAsWithNoGameRunning) {
  struct Asks : SiteOptions {
    void (*answer)(bool) = nullptr;
    int asked = 0, tutorials = 0, leaves = 0;
    void AskSaveQuestion(int text, void (*a)(bool)) override {
      asked = text;
      answer = a;
    }
    bool ShowTutorialMenu(int) override { return ++tutorials, true; }
    void OpenLeaveGamePanel(bool) override { ++leaves; }
  } asks;
  struct Net : testkit::NetSessionBase {
    bool on = false;
    bool IsMultiPlayerGame() override { return on; }
  } net;
  set_front_end(&asks);
  set_net_session(&net);
  iDomainPhase = DOMAIN_PHASE_REALM_CHOICE;
  struct Case {
    bool network, running;
    int start, tutorials, leaves;
  } cases[] = {
      {false, false, 0, 1, 0}, {false, true, 0, 1, 0},   {true, false, 0, 0, 1},
      {true, true, 0, 0, 1},   {true, true, 7777, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "network " << c.network << ", running " << c.running << ", start " << c.start);
    asks.asked = asks.tutorials = asks.leaves = 0;
    asks.answer = nullptr;
    net.on = c.network;
    fGameInProgress = c.running;
    DomainNewGame(c.start);
    if (c.running) {
      EXPECT_EQ(asks.asked, 127);
      ASSERT_NE(asks.answer, nullptr);
      EXPECT_EQ(asks.tutorials + asks.leaves, 0) << "nothing before the answer";
      asks.answer(true);
    }
    EXPECT_EQ(asks.tutorials, c.tutorials);
    EXPECT_EQ(asks.leaves, c.leaves);
  }
  set_net_session(nullptr);
  set_front_end(&options_);
}

TEST_F(NewGame, TheAllowedTierFollowsTheTurnAndTheAdventureFrequency) {
  struct Case {
    int turn, frequency, tier;
  };
  for (const Case& c :
       {Case{0, 0, 1}, Case{9, 0, 1}, Case{10, 0, 2}, Case{4, 1, 1}, Case{5, 1, 2}, Case{3, 2, 2}, Case{8, 2, 5}}) {
    iTurn = c.turn;
    SiteOptions::frequency = c.frequency;
    EXPECT_EQ(AllowedSiteTier(), c.tier) << "turn " << c.turn << " frequency " << c.frequency;
  }
  // On turn 0 only tier 1 can be drawn; on turn 10 tier 2 opens.
  sites({{2, 0}, {1, 1}, {1, 0}, {3, 0}});
  iTurn = 0;
  SiteOptions::frequency = 0;
  Script::values = {32767};
  NewAdventureSite();
  EXPECT_EQ(NewestAdventureSite, 2);
  sites({{2, 0}, {1, 1}, {3, 0}});
  iTurn = 10;
  NewAdventureSite();
  EXPECT_EQ(NewestAdventureSite, 0);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[0].state), 1);
  EXPECT_EQ(SiteOptions::counted, (std::vector<int>{2, 0}));
}

TEST_F(NewGame, OnlyTheLeastUsedEligibleSitesAreDrawn) {
  sites({{1, 0}, {1, 0}, {1, 0}, {1, 0}});
  SiteOptions::uses = {3, 1, 1, 2};
  for (const auto& [draw, site] : {std::pair{0, 1}, std::pair{16383, 1}, std::pair{16384, 2}, std::pair{32767, 2}}) {
    for (int s = 0; s < 4; ++s) AdventureSiteTable[s].state = 0;
    Script::values = {draw};
    NewAdventureSite();
    EXPECT_EQ(NewestAdventureSite, site) << "draw " << draw;
  }
  // Nothing eligible: no site, nothing changes.
  sites({{1, -1}, {2, 0}, {1, 1}});
  NewAdventureSite();
  EXPECT_EQ(NewestAdventureSite, -1);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[1].state), 0);
}

TEST_F(NewGame, RankingsSkipEqualValuesZeroesAndTheHomeRealm) {
  int16_t values[35] = {};
  values[2] = 40;
  values[3] = 40;  // equal to realm 2's: only the first in realm order is ranked
  values[4] = 55;  // the home realm
  values[5] = 12;
  values[6] = 0;  // never ranked
  values[7] = 30;
  HomeRealm = 4;
  RankEntry out[RANKING_PLACES];
  RankRealms(values, out);
  EXPECT_EQ(out[0].realm, 2);
  EXPECT_EQ(out[0].value, 40);
  EXPECT_EQ(out[1].realm, 7);
  EXPECT_EQ(out[2].realm, 5);
  EXPECT_EQ(out[3].realm, 0);
  // More than ten realms: ten places, largest first.
  for (int r = 1; r < 35; ++r) values[r] = static_cast<int16_t>(r * 3);
  RankRealms(values, out);
  EXPECT_EQ(out[0].realm, 34);
  EXPECT_EQ(out[9].realm, 25);
}

TEST_F(NewGame, TheCourtFollowsTheHomeRealmsRace) {
  EXPECT_EQ(CourtRace(5), 2);
  EXPECT_EQ(CourtRace(28), 1);
  EXPECT_EQ(CourtRace(33), 1);
  EXPECT_EQ(CourtRace(1), 0);
  EXPECT_EQ(CourtRace(0), 0);
}

// A loaded network game compares against its own start, not against the
// game played before it: the reset makes the next report take a new baseline.
TEST_F(NewGame, AfterTheReportResetTheNextReportTakesANewBaseline) {
  HomeRealm = 1;
  BuildReportStats();
  int p = 0;
  for (int q = 1; q <= LAST_PROVINCE && !p; ++q)
    if (province[q].owner() == 6) p = q;
  ASSERT_NE(p, 0);
  province[p].set_owner(8);
  BuildReportStats();
  ASSERT_EQ(ReportStats.province_change[0].value, 1);
  ResetReportShown();
  EXPECT_EQ(fReportBaselineTaken, 0);
  BuildReportStats();
  for (const RankEntry& e : ReportStats.province_change) EXPECT_EQ(e.value, 0) << static_cast<int>(e.realm);
}

TEST_F(NewGame, TheFirstReportTakesTheProvinceBaselineAndLaterOnesShowTheChanges) {
  HomeRealm = 1;
  BuildReportStats();
  for (const RankEntry& e : ReportStats.province_change) EXPECT_EQ(e.value, 0);
  // A province of realm 6 goes to realm 8.
  int p = 0;
  for (int q = 1; q <= LAST_PROVINCE && !p; ++q)
    if (province[q].owner() == 6) p = q;
  ASSERT_NE(p, 0);
  province[p].set_owner(8);
  BuildReportStats();
  EXPECT_EQ(ReportStats.province_change[0].realm, 8);
  EXPECT_EQ(ReportStats.province_change[0].value, 1);
  EXPECT_EQ(ReportStats.province_change[34].realm, 6);
  EXPECT_EQ(ReportStats.province_change[34].value, -1);
  // The relations table counts the realms standing toward each realm, sorted.
  for (int a = 1; a < MATRIX_COLUMNS; ++a)
    for (int b = 1; b < MATRIX_COLUMNS; ++b) RealmStatus[a][b] = 2;
  RealmStatus[2][10] = 5;
  RealmStatus[4][10] = 4;
  RealmStatus[7][10] = 3;
  BuildReportStats();
  const RelationRow& top = ReportStats.relations[0];
  EXPECT_EQ(top.realm, 10);
  EXPECT_EQ(top.total, 3);
  EXPECT_EQ(top.level5, 1);
  EXPECT_EQ(top.level4, 1);
  EXPECT_EQ(top.level3, 1);
}

TEST_F(NewGame, ATextFileReadIntoAFixedBufferIsAlwaysTerminated) {
  testkit::write_file(path("long.txt"), std::string(5000, 'x'));
  testkit::write_file(path("short.txt"), std::string("Of the realm."));
  char buffer[REPORT_TEXT_SIZE];
  std::memset(buffer, 'y', sizeof buffer);
  EXPECT_EQ(ReadTextIntoBuffer("long.txt", buffer, sizeof buffer), sizeof buffer - 1);
  EXPECT_EQ(std::strlen(buffer), sizeof buffer - 1);
  EXPECT_EQ(ReadTextIntoBuffer("short.txt", buffer, sizeof buffer), 13u);
  EXPECT_STREQ(buffer, "Of the realm.");
  EXPECT_EQ(ReadTextIntoBuffer("missing.txt", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST_F(NewGame, TheAdvisorsMidTurnGreetAgainOnlyInTheFirstTwoTurns) {
  ASSERT_TRUE(WriteInitialConditions());
  ASSERT_TRUE(RestartFromInitialConditions(0));
  SelectRealmOnMap(11);
  ChooseRealm();
  const int drawn = NewestAdventureSite;
  ASSERT_GE(drawn, 0);
  CloseReportPage(0, 0);
  for (int turn : {0, 1, 2}) {
    ClearEventQueue();
    iTurn = turn;
    NewestAdventureSite = -1;  // the word was lost meanwhile (a load, a failed draw)
    OpenAdvisorsMidTurn(0, 0);
    EXPECT_EQ(iPhaseAfterReport, DOMAIN_PHASE_RESUME) << turn;
    EXPECT_TRUE(AdvisorsOpen()) << turn;
    if (turn < 2) {
      ASSERT_EQ(DomainEventQueue.count, 1) << "turn " << turn;
      EXPECT_EQ(DomainEventQueue.entries[0].kind(), 1u) << turn;
      EXPECT_EQ(NewestAdventureSite, drawn) << turn;
    } else {
      EXPECT_EQ(DomainEventQueue.count, 0);
      EXPECT_EQ(NewestAdventureSite, -1);
    }
  }
  // A site no longer on offer is not brought back.
  AdventureSiteTable[drawn].state = -1;
  iTurn = 0;
  NewestAdventureSite = -1;
  OpenAdvisorsMidTurn(0, 0);
  EXPECT_EQ(NewestAdventureSite, -1);
}

}  // namespace

// The realm map's adventure-site screen: who may join the party and how
// many, which sites are listed, and setting off — with adventures (the party
// leaves the map chained behind its head) and without them (nothing changes
// and the player is told).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/domain_phases.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "domain/new_game.h"
#include "gamestate/records.h"
#include "domain/site_screen.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "platform/input.h"
#include "platform/services/adventures.h"
#include "platform/services/net_session.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"
#include "ui/regions.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/strtable.h"
#include "testkit/service_bases.h"

namespace {

struct Notices : testkit::DomainScreenBase {
  std::vector<std::string> shown;
  void ShowNotice(const char* text) override { shown.emplace_back(text ? text : ""); }
};

struct Launches : testkit::AdventuresBase {
  struct Launch {
    int head, site_realm, tier, party_realm, holding;
  };
  std::vector<Launch> launched;
  bool scene_found = true;
  bool AdventuresAvailable() override { return true; }
  bool LaunchPartyAdventure(int head, int site_realm, int tier, int party_realm, int holding) override {
    launched.push_back({head, site_realm, tier, party_realm, holding});
    return scene_found;
  }
};

class SiteScreen : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"strdat.dat", "graphics/default.col", "graphics/DAGGER.pcx"});
    reset_services();
    dv::reset_string_table();
    MemInit(4098, 3072, 14000, 0);
    dv::reset_domain_turn_state();
    dv::reset_domain_screen_state();
    dv::reset_new_game_state();
    LoadInitialGame();
    del_all_regions();
    set_domain_screen(&notices_);
    iMouseButton = 1;
    // Realm 11, both regents leading units, and three single units led by
    // characters given to it.
    home_ = 11;
    ASSERT_TRUE(LiveUnit(regents[21].led_unit));
    ASSERT_TRUE(LiveUnit(regents[22].led_unit));
    int leaders = 0;
    for (int u = 1; u < MAX_UNITS && leaders < 3; ++u)
      if (static_cast<int>(units[u].Realm()) != home_ && units[u].Realm() != 0 && units[u].province() != 0 &&
          !units[u].not_head() && units[u].NextUnit == -1) {
        units[u].set_Realm(static_cast<uint32_t>(home_));
        units[u].figure = static_cast<int16_t>(2000 + u);
        ++leaders;
      }
    ASSERT_EQ(leaders, 3);
    ASSERT_NE(home_, 0);
    HomeRealm = static_cast<int8_t>(home_);
    ActingRegent = static_cast<int32_t>(realm[home_].regent());
  }
  void TearDown() override {
    reset_services();
    del_all_regions();
    dv::reset_new_game_state();
    dv::reset_domain_turn_state();
    dv::reset_domain_screen_state();
    MemShutdown();
    dv::reset_string_table();
    TempInstall::TearDown();
  }
  // The realm map up, as it is when a party sets off (its pictures are the
  // demo installation's): setting off takes it down so that the scene runs.
  void MapUp() {
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/MAP' '" + testkit::demo_dir() + "/UI' '" + dir_ + "/'"),
              0);
    install_picture_type();
    if (!RealmMapBuilt()) InitDomainTurn();
    ASSERT_TRUE(RealmMapBuilt());
    ASSERT_EQ(fDomainScreen, 1);
  }
  static int count_candidates() {
    int n = 0;
    while (n < PARTY_CANDIDATES && PartyCandidates[n] > 0) ++n;
    return n;
  }
  static int regions_of(RegionHandler h) {
    int n = 0;
    for (const Region& r : Regions) n += r.state != REGION_FREE && r.handler == h;
    return n;
  }
  int home_ = 0;
  Notices notices_;
};

TEST_F(SiteScreen, TheActingRegentAlwaysGoesAndAPartyHasFourAtMost) {
  EnterAdventureSiteList();
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_SITE_LIST);
  EXPECT_EQ(SiteScreenMode, SITE_PARTY);
  ASSERT_GE(count_candidates(), 5);
  EXPECT_EQ(int{PartyCandidates[0]}, int{regents[ActingRegent].led_unit});
  EXPECT_EQ(PartyChosen[0], 1);
  // The acting regent cannot be left behind.
  TogglePartyMember(0, 0);
  EXPECT_EQ(PartyChosen[0], 1);
  for (int row = 1; row <= 4; ++row) TogglePartyMember(row, 0);
  EXPECT_EQ(nPartyChosen, 4);
  EXPECT_EQ(PartyChosen[4], 0);  // a fifth is refused
  TogglePartyMember(2, 0);
  EXPECT_EQ(PartyChosen[2], 0);
  TogglePartyMember(4, 0);
  EXPECT_EQ(PartyChosen[4], 1);
}

TEST_F(SiteScreen, WhileAnotherRegentActsTheRulerStaysHome) {
  ActingRegent = 2 * home_;
  EnterAdventureSiteList();
  EXPECT_EQ(int{PartyCandidates[0]}, int{regents[2 * home_].led_unit});
  EXPECT_EQ(int{PartyCandidates[1]}, int{regents[realm[home_].regent()].led_unit});
  TogglePartyMember(1, 0);
  EXPECT_EQ(PartyChosen[1], 0);
}

int first_site_holding() {
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (SiteOfHolding(h) >= 0) return h;
  return 0;
}

int holding_of_site(int site) {
  for (int h = 1; h < HOLDING_COUNT; ++h)
    if (SiteOfHolding(h) == site) return h;
  return 0;
}

TEST_F(SiteScreen, TheListShowsOfferedSitesWhoseHoldingIsMarkedAvailable) {
  EnterAdventureSiteList();
  AdventureScreenButton(1, 0);
  ASSERT_EQ(SiteScreenMode, SITE_LIST);
  iPanelWidth = iPanelWidthTarget = 192;
  ClearAllSiteMarks();
  ASSERT_TRUE(PaintAdventureScreen());
  EXPECT_EQ(regions_of(ChooseAdventureSite), 0);
  // Sites 0..2 on offer; of their holdings only those marked available
  // are listed.
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s < 3 ? 1 : -1;
  const int first = holding_of_site(0);
  ASSERT_NE(first, 0);
  PaintAdventureScreen();
  EXPECT_EQ(regions_of(ChooseAdventureSite), 0);
  places[first].set_available(1);
  PaintAdventureScreen();
  EXPECT_EQ(regions_of(ChooseAdventureSite), 1);
  MarkAllSitesAvailable();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s < 3 ? 1 : -1;
  PaintAdventureScreen();
  EXPECT_EQ(regions_of(ChooseAdventureSite), 3);
  // A right click shows the description, a left click counts down to go.
  int holding = 0;
  for (int h = 1; h < HOLDING_COUNT && !holding; ++h)
    if (SiteOfHolding(h) == 1) holding = h;
  ASSERT_NE(holding, 0);
  iMouseButton = 2;
  ChooseAdventureSite(holding, 0);
  EXPECT_EQ(SiteScreenMode, SITE_DESCRIPTION);
  iMouseButton = 1;
  ChooseAdventureSite(holding, 0);
  EXPECT_EQ(SiteScreenMode, SITE_COUNTDOWN);
  EXPECT_EQ(iSiteHolding, holding);
}

// The countdown to the chosen site's start is the frame's, not the
// painting's: paints leave it alone, and its tick runs it down once the
// panel has widened.
TEST_F(SiteScreen, WithoutAdventuresTheGoKeepsThePartyAndSaysWhy) {
  EnterAdventureSiteList();
  TogglePartyMember(1, 0);
  const std::vector<UnitRecord> before(units, units + MAX_UNITS);
  const int turn = ActionTurn;
  int holding = 0;
  for (int h = 1; h < HOLDING_COUNT && !holding; ++h)
    if (SiteOfHolding(h) >= 0) holding = h;
  AdventureScreenButton(3, holding);
  EXPECT_EQ(ActionTurn, turn);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_MAP);
  ASSERT_EQ(notices_.shown.size(), 1u);
  EXPECT_NE(notices_.shown[0].find("cannot begin"), std::string::npos) << "[" << notices_.shown[0] << "]";
  for (int u = 1; u < MAX_UNITS; ++u) {
    EXPECT_EQ(uint32_t{units[u].w0}, uint32_t{before[u].w0}) << u;
    EXPECT_EQ(int{units[u].NextUnit}, int{before[u].NextUnit}) << u;
  }
}

TEST_F(SiteScreen, GoingChainsTheChosenBehindTheirHeadAndTheyLeaveTheMap) {
  MapUp();
  Launches launches;
  set_adventures(&launches);
  EnterAdventureSiteList();
  TogglePartyMember(2, 0);
  TogglePartyMember(1, 0);
  const int a = PartyCandidates[0], b = PartyCandidates[1], c = PartyCandidates[2];
  const int from = static_cast<int>(units[StackHead(a)].province());
  int holding = 0, site = -1;
  for (int h = 1; h < HOLDING_COUNT && !holding; ++h)
    if ((site = SiteOfHolding(h)) >= 0) holding = h;
  ASSERT_NE(holding, 0);
  const int turn = ActionTurn;
  AdventureScreenButton(3, holding);
  EXPECT_EQ(ActionTurn, turn + 1);
  EXPECT_EQ(fDomainScreen, 0) << "the realm map is down while the scene runs";
  ASSERT_EQ(launches.launched.size(), 1u);
  const auto& l = launches.launched[0];
  EXPECT_EQ(l.head, a);
  EXPECT_EQ(l.holding, holding);
  EXPECT_EQ(l.site_realm, int{AdventureSiteTable[site].realm});
  EXPECT_EQ(l.tier, int{AdventureSiteTable[site].tier});
  EXPECT_EQ(l.party_realm, home_);
  // The chain in list order, off the map, the head remembering its province.
  EXPECT_EQ(int{units[a].NextUnit}, b);
  EXPECT_EQ(int{units[b].NextUnit}, c);
  EXPECT_EQ(int{units[c].NextUnit}, -1);
  EXPECT_EQ(units[a].not_head(), 0u);
  EXPECT_EQ(units[b].not_head(), 1u);
  for (int u : {a, b, c}) EXPECT_EQ(units[u].province(), 0u) << u;
  EXPECT_EQ(static_cast<int>(units[a].DestProvince()), from);
  EXPECT_EQ(units[b].DestProvince(), units[a].DestProvince());
}

// Go cuts the head out of its stack (a -> m1 -> m2 -> the stack's other
// units): its next unit heads the rest in the head's province, even when a
// unit behind it would lead better.
TEST_F(SiteScreen, GoLeavesTheRestOfTheStackUnderItsNextUnit) {
  MapUp();
  Launches launches;
  set_adventures(&launches);
  EnterAdventureSiteList();
  const int a = PartyCandidates[0];
  ASSERT_EQ(units[a].not_head(), 0u);
  const int16_t behind = units[a].NextUnit;
  const uint32_t from = units[a].province();
  int rest[2] = {0, 0}, found = 0;
  for (int u = 1; u < MAX_UNITS && found < 2; ++u)
    if (u != a && LiveUnit(u) && (units[u].figure < 1000 || units[u].figure > 2999) && !units[u].not_head() &&
        units[u].NextUnit == -1 && static_cast<int>(units[u].Realm()) != home_)
      rest[found++] = u;
  ASSERT_EQ(found, 2);
  const int m1 = rest[0], m2 = rest[1];
  units[m1].set_Icon(0);
  units[m2].set_Icon(60);  // the better leader of the two
  ASSERT_GT(LeaderRating(m2), LeaderRating(m1));
  for (int u : {m1, m2}) {
    units[u].set_Realm(static_cast<uint32_t>(home_));
    units[u].set_not_head(1);
    units[u].set_province(0);
  }
  units[a].NextUnit = static_cast<int16_t>(m1);
  units[m1].NextUnit = static_cast<int16_t>(m2);
  units[m2].NextUnit = behind;
  int holding = 0;
  for (int h = 1; h < HOLDING_COUNT && !holding; ++h)
    if (SiteOfHolding(h) >= 0) holding = h;
  ASSERT_NE(holding, 0);
  AdventureScreenButton(3, holding);
  ASSERT_EQ(launches.launched.size(), 1u);
  EXPECT_EQ(units[a].NextUnit, -1);
  EXPECT_EQ(units[m1].not_head(), 0u);
  EXPECT_EQ(units[m1].province(), from);
  EXPECT_EQ(int{units[m1].NextUnit}, m2);
  EXPECT_EQ(units[m2].not_head(), 1u);
  EXPECT_EQ(units[m2].province(), 0u);
}

// A left click counts down two paints of the description, then the party
// sets off; painting alone sends nobody.
TEST_F(SiteScreen, ALeftClickedSiteIsShownForTwoPaintsThenThePartySetsOff) {
  MapUp();
  Launches launches;
  set_adventures(&launches);
  const int holding = first_site_holding();
  ASSERT_NE(holding, 0);
  EnterAdventureSiteList();
  AdventureScreenButton(1, 0);
  ChooseAdventureSite(holding, 0);
  ASSERT_EQ(SiteScreenMode, SITE_COUNTDOWN);
  // The panel slides to its width first: that frame is no paint of the
  // description.
  iPanelWidth = iPanelWidthTarget = 192;
  iDomainPhase = DOMAIN_PHASE_SITE_LIST;
  DomainScreenPaint();
  EXPECT_EQ(iPanelWidthTarget, 352);
  iPanelWidth = 352;
  ASSERT_TRUE(PaintAdventureScreen());
  ASSERT_TRUE(PaintAdventureScreen());
  EXPECT_TRUE(launches.launched.empty());
  DomainScreenPaint();
  EXPECT_TRUE(launches.launched.empty());
  EXPECT_EQ(SiteScreenMode, SITE_COUNTDOWN);
  DomainScreenPaint();
  ASSERT_EQ(launches.launched.size(), 1u);
  EXPECT_EQ(launches.launched[0].holding, holding);
}

TEST_F(SiteScreen, TheDescriptionWarnsOfASiteInAFriendlyRealmOtherThan15) {
  const int holding = first_site_holding();
  ASSERT_NE(holding, 0);
  const int site = SiteOfHolding(holding);
  const int theirs = home_ == 3 ? 4 : 3;
  struct Case {
    int realm, level;
    bool warned;
  } cases[] = {{theirs, 3, true}, {theirs, 5, true}, {theirs, 2, false}, {theirs, 1, false},
               {15, 4, false},    {home_, 5, true},  {0, 5, false}};
  for (const Case& c : cases) {
    AdventureSiteTable[site].realm = c.realm;
    RealmStatus[c.realm][home_] = static_cast<uint8_t>((RealmStatus[c.realm][home_] & 0xF0) | c.level);
    EXPECT_EQ(SiteLiesWithFriends(holding), c.warned) << c.realm << " " << c.level;
  }
}

// The site record whose stem is the holding's name gives the adventure's
// realm and tier (23 and 0 without one); an adventure whose scene cannot be
// found spends nothing.
TEST_F(SiteScreen, GoHandsTheSitesRealmAndTierOnAndAFailedStartSpendsNothing) {
  const int holding = first_site_holding();
  ASSERT_NE(holding, 0);
  const int site = SiteOfHolding(holding);
  const AdventureSite kept = AdventureSiteTable[site];
  struct Case {
    bool stem_matches, scene_found;
    int realm, tier;
  } cases[] = {{true, true, kept.realm, kept.tier}, {false, true, 23, 0}, {true, false, kept.realm, kept.tier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stem_matches << " " << c.scene_found);
    LoadInitialGame();
    HomeRealm = static_cast<int8_t>(home_);
    ActingRegent = 2 * home_;
    ActingCharacterState = 1;
    ActionTurn = 1;
    AdventureSiteTable[site].stem = c.stem_matches ? places[holding].name : places[holding].name + 1;
    Launches launches;
    launches.scene_found = c.scene_found;
    set_adventures(&launches);
    notices_.shown.clear();
    MapUp();
    EnterAdventureSiteList();
    AdventureScreenButton(3, holding);
    ASSERT_EQ(launches.launched.size(), 1u);
    EXPECT_EQ(launches.launched[0].site_realm, c.realm);
    EXPECT_EQ(launches.launched[0].tier, c.tier);
    EXPECT_EQ(ActionTurn, c.scene_found ? 2 : 1);
    const int ruler = static_cast<int>(realm[home_].regent());
    EXPECT_EQ(ActingRegent, ruler);
    EXPECT_EQ(ActingCharacterState, c.scene_found ? 2 : 0);
    EXPECT_EQ(notices_.shown.size(), c.scene_found ? 0u : 1u);
    set_adventures(nullptr);
  }
}

// A network game's adventure: the player whose request is open chooses the
// site and tells the others; the others take the site the decision names.
struct AdventureNet : testkit::NetSessionBase {
  bool own_request = false;
  int32_t decision_kind = 0, decision[4] = {};
  std::vector<std::vector<int>> sent;
  int cleared = 0;
  bool IsMultiPlayerGame() override { return true; }
  bool OwnRequestPending() override { return own_request; }
  int32_t GetDecisionKind() override { return decision_kind; }
  int32_t GetDecisionValue(int n) override { return n >= 1 && n <= 4 ? decision[n - 1] : 0; }
  void ClearRequest() override {
    ++cleared;
    decision_kind = 0;
  }
  void SendDecision(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) override {
    sent.push_back({kind, v1, v2, v3, v4, realm});
  }
};

TEST_F(SiteScreen, InANetworkGameTheAskingPlayerSendsTheSiteItChooses) {
  AdventureNet net;
  net.own_request = true;
  set_net_session(&net);
  const int holding = first_site_holding();
  ASSERT_NE(holding, 0);
  EnterAdventureSiteList();
  AdventureScreenButton(1, 0);
  EXPECT_EQ(SiteScreenMode, SITE_LIST);
  // Reading a site's description decides nothing; the left click does.
  iMouseButton = 2;
  ChooseAdventureSite(holding, 0);
  EXPECT_TRUE(net.sent.empty());
  iMouseButton = 1;
  ChooseAdventureSite(holding, 0);
  EXPECT_EQ(net.sent, (std::vector<std::vector<int>>{{1, 1, holding, 0, 0, 0}}));
  EXPECT_EQ(SiteScreenMode, SITE_COUNTDOWN);
  set_net_session(nullptr);
}

TEST_F(SiteScreen, InANetworkGameTheOthersTakeTheDecidedSiteAtOnce) {
  AdventureNet net;
  set_net_session(&net);
  const int holding = first_site_holding();
  ASSERT_NE(holding, 0);
  struct Case {
    int32_t kind, go, holding;
    bool taken;
  } cases[] = {{1, 1, holding, true},
               {0, 0, 0, false},               // no decision has come
               {1, 0, holding, false},         // the asker gave the adventure up
               {1, 1, HOLDING_COUNT, false}};  // no holding there
  for (const Case& c : cases) {
    net.decision_kind = c.kind;
    net.decision[0] = c.go;
    net.decision[1] = c.holding;
    net.cleared = 0;
    EnterAdventureSiteList();
    AdventureScreenButton(1, 0);
    EXPECT_EQ(SiteScreenMode, c.taken ? SITE_COUNTDOWN : SITE_LIST) << c.kind << " " << c.go << " " << c.holding;
    if (c.taken) {
      EXPECT_EQ(iSiteHolding, holding);
      EXPECT_EQ(net.cleared, 1);
    }
    EXPECT_TRUE(net.sent.empty());
  }
  set_net_session(nullptr);
}

}  // namespace

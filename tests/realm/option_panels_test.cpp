// The option panels of the province and holding actions on a small
// hand-made world: what each lists, its costs and targets, its limits, and
// the effects its rolls (or the act and done buttons) apply.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "host/host.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "testkit/testkit.h"
#include "realm/actions.h"
#include "realm/moves.h"
#include "realm/option_panels.h"
#include "realm/realm_fixture.h"
#include "ui/draw.h"
#include "ui/regions.h"

namespace {

class Panels : public SmallWorld {
 protected:
  void SetUp() override {
    // The texts the panels draw come from the demo installation (only read).
    dv::set_install_dir(testkit::demo_dir());
    dv::set_fatal_throws(true);
    host::select_backend(true);
    SmallWorld::SetUp();
    dv::reset_realm_actions_state();
    ClearEventQueue();
    HomeRealm = 1;
    InPlay(1);
    InPlay(2);
    realm[1].treasury = 1000;
    realm[1].regency = 50;
    ActingRegent = 0;
    ActingCharacterState = 0;
    fTutorialGame = 0;
    ClearCharacterStore();
    // Record 0 is never a holding (as in every game's data).
    places[0].set_owner(PLACEHOLDER_REALM);
  }
  void TearDown() override {
    fTutorialGame = 0;
    ClearCharacterStore();
    dv::reset_realm_actions_state();
    SmallWorld::TearDown();
    dv::set_install_dir("");
  }
  // The menu as the action bar opens it.
  static void Open(int code) {
    ActionCode = static_cast<int16_t>(code);
    ResetActionTurnState();
  }
  // The resolve step of a panel's paint (null for a panel that settles
  // nothing).
  static ActionPanelFn ResolveOf(ActionPanelFn panel) {
    static const std::pair<ActionPanelFn, ActionPanelFn> steps[] = {
        {PaintSourceLinkPanel, ResolveSourceLinkPanel},
        {PaintTradeRoutePanel, ResolveTradeRoutePanel},
        {PaintLoyaltyPanel, ResolveLoyaltyPanel},
        {PaintRulePanel, ResolveRulePanel},
        {PaintCreateHoldingPanel, ResolveCreateHoldingPanel},
        {PaintCastlePanel, ResolveCastlePanel},
        {PaintContestHoldingPanel, ResolveContestHoldingPanel},
        {PaintClaimPanel, ResolveClaimPanel},
        {PaintRoadPanel, ResolveRoadPanel},
        {PaintMusterPanel, ResolveMusterPanel}};
    for (const auto& [paint, resolve] : steps)
      if (paint == panel) return resolve;
    return nullptr;
  }
  // One frame of the panel as the action menu makes it: its resolve step,
  // then its paint.
  static void Frame(ActionPanelFn panel) {
    RollIndex = -1;
    if (ActionPanelFn resolve = ResolveOf(panel)) resolve(39, 128, 306);
    ShownRollIndex = -1;
    panel(39, 128, 306);
  }
  // Act, then the frame that throws the first die (succeeding or failing),
  // on a cleared screen.
  static void ActAndRoll(ActionPanelFn panel, bool succeed) {
    ActOnAction(0, 0);
    fTutorialGame = succeed ? 1 : 0;
    if (!succeed) ExtraAmount = 0;
    fill_rect(0, 0, 640, 480, 0);
    Frame(panel);
    fTutorialGame = 0;
  }
  // After the die's frame: its dice stand at (x, y) of the panel painted at
  // (39, 128), and the bid's counter (its number at cx) still shows: its
  // raise arrow 11 pixels right of cx, above the word of the roll.
  static void ExpectOutcomeAndCounter(int x, int y, int cx) {
    EXPECT_EQ(RollTextX, 39 + x);
    EXPECT_EQ(RollTextY, 128 + y);
    EXPECT_NE(GetPixel(39 + cx + 11 + 5, 128 + y), 0) << "the bid's counter is still drawn";
  }
  static bool Posted(int kind) {
    for (int i = 0; i < DomainEventQueue.count; ++i)
      if (static_cast<int>(DomainEventQueue.entries[i].kind()) == (kind & 0x3FF)) return true;
    return false;
  }
  // A loaded character for regent g with the given bytes.
  static SavedCharacter* Character(int g) {
    if (!CharacterStoreLoaded()) InitCharacterStore();
    return StoredCharacter(g);
  }
};

TEST_F(Panels, SourceLinksOfferOnlyUnlinkedSourcesWithAFreeRouteAndLinkOnSuccess) {
  Row(1);
  const int a = Holding(1, 1, SYM_SOURCE, 2), b = Holding(3, 1, SYM_SOURCE, 1), c = Holding(5, 1, SYM_SOURCE, 1);
  EXPECT_EQ(HomeSourceIn(1), a);
  EXPECT_EQ(HomeSourceIn(2), 0);
  EXPECT_TRUE(SourceLinkOffered(a, b));
  places[c].set_iRoute2(static_cast<uint32_t>(a));  // c names a
  EXPECT_FALSE(SourceLinkOffered(a, c));
  EXPECT_FALSE(SourceLinkOffered(c, a));
  places[b].set_iRoute1(static_cast<uint32_t>(c));
  places[b].set_iRoute2(999);
  places[b].set_iRoute3(998);
  EXPECT_FALSE(SourceLinkOffered(b, a)) << "all three route values used";
  EXPECT_TRUE(SourceLinkOffered(a, b)) << "b being full does not stop a from naming it";

  Open(9);
  Frame(PaintSourceLinkPanel);
  EXPECT_EQ(SelectionCount, 0);
  PickTarget(1, 0);
  PickProvince(3, 0);
  Frame(PaintSourceLinkPanel);
  // The walk from 1 to 3 crosses one province: gold 2, regency 2; target
  // 5 - level 2.
  EXPECT_EQ(ActionGoldCost, 2);
  EXPECT_EQ(ActionRegencyCost, 2);
  EXPECT_EQ(SourceLinkTarget(2), 3);
  EXPECT_EQ(SelectionCount, 1);
  ActAndRoll(PaintSourceLinkPanel, true);
  EXPECT_EQ(fRollResult[0], 1);
  EXPECT_EQ(static_cast<int>(places[a].iRoute1()), b);
  EXPECT_TRUE(Posted(25));
  // Later paints show the result without linking again.
  Frame(PaintSourceLinkPanel);
  EXPECT_EQ(static_cast<int>(places[a].iRoute2()), 0);
}

TEST_F(Panels, RoadsCostByTerrainAndTheRegentsPercent) {
  Row(1);
  struct Case {
    int terrain_a, terrain_b;
    bool character;
    int percent, cost;
  };
  const Case cases[] = {
      {1, 2, false, 0, 3},                         // 2 + 1
      {1, 2, true, 50, 5},                         // (3 x 150 + 50) / 100
      {1, 2, true, -100, 1},                       // 0 becomes 1
      {4, 2, true, 50, 10},                        // kind 4 on either side
      {3, 4, false, 0, 10},  {8, 8, false, 0, 0},  // no cost of their own and no regent to raise it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.terrain_a << "/" << c.terrain_b << " " << c.percent);
    province[1].set_terrain(static_cast<uint32_t>(c.terrain_a));
    province[2].set_terrain(static_cast<uint32_t>(c.terrain_b));
    ClearCharacterStore();
    ActingRegent = 3;
    if (c.character) Character(3)->record[53] = static_cast<uint8_t>(static_cast<int8_t>(c.percent));
    EXPECT_EQ(RoadCost(1, 2), c.cost);
  }
  // A road is offered only where there is none and the neighbour is friendly.
  Province(7, 800, 100, 2);
  Link(1, 7);
  EXPECT_TRUE(RoadOffered(1, 2));
  EXPECT_TRUE(RoadOffered(1, 7));
  RealmStatus[2][1] = 2;
  EXPECT_FALSE(RoadOffered(1, 7));
  Link(2, 3, 9);
  EXPECT_FALSE(RoadOffered(2, 3)) << "already a road";
  EXPECT_FALSE(RoadOffered(1, 3)) << "not a neighbour";

  // Through the panel: the act button lays the road both ways.
  province[1].set_terrain(1);
  province[2].set_terrain(2);
  ClearCharacterStore();
  Open(3);
  PickTarget(1, 0);
  PickProvince(2, 0);
  Frame(PaintRoadPanel);
  EXPECT_EQ(ExtraGold, 3);
  EXPECT_EQ(SelectionCount, 1);
  ActOnAction(0, 0);
  EXPECT_EQ(province[1].links[0].kind, 9);
  EXPECT_EQ(province[2].links[0].kind, 9);
  EXPECT_EQ(ActionGoldCost, 3);
}

TEST_F(Panels, TradeRoutesStartFromGuildsWithRoomAndEndOnAnotherTerrain) {
  Row(1);
  for (int p = 1; p <= 6; ++p) province[p].set_terrain(p <= 2 ? 1u : 2u);
  Link(1, 2, 9);
  Link(2, 3, 9);
  const int g = Holding(1, 1, SYM_GUILD, 2);
  uint8_t counts[PROVINCE_COUNT];
  CountTradeRoutes(counts);
  EXPECT_EQ(TradeGuildIn(1), g);
  EXPECT_TRUE(TradeRouteStart(1, counts));
  // Level 3 with one route: (3 + 2) / 3 = 1, no longer a start.
  places[g].set_iRoute1(5);
  CountTradeRoutes(counts);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[5], 1);
  EXPECT_FALSE(TradeRouteStart(1, counts));
  province[1].set_level(4);
  EXPECT_TRUE(TradeRouteStart(1, counts));
  // Ends: reached by road, of another terrain, not yet named.
  RoadNetworkReach(1, 1);
  EXPECT_FALSE(TradeRouteEnd(g, 1, 2)) << "same terrain";
  EXPECT_TRUE(TradeRouteEnd(g, 1, 3));
  EXPECT_FALSE(TradeRouteEnd(g, 1, 4)) << "no road reaches it";
  places[g].set_iRoute1(3);
  EXPECT_FALSE(TradeRouteEnd(g, 1, 3)) << "already named";
  // No road network: no guild to start from.
  Holding(4, 1, SYM_GUILD, 1);
  EXPECT_EQ(TradeGuildIn(4), 0);

  // Through the panel: the route goes into the first free value.
  places[g].set_iRoute1(0);
  Open(18);
  PickTarget(1, 0);
  PickProvince(3, 0);
  Frame(PaintTradeRoutePanel);
  EXPECT_EQ(SelectionCount, 1);
  EXPECT_EQ(ActionRegencyCost, 1);
  ActAndRoll(PaintTradeRoutePanel, true);
  EXPECT_EQ(static_cast<int>(places[g].iRoute1()), 3);
}

TEST_F(Panels, MusterOffersTypesByFlagsAndLevelWithinTheProvincesLimit) {
  Row(1);
  province[1].set_level(4);
  province[1].set_muster1(1);
  // Types 1..9 need muster flag 1, 15..17 flag 2; 10..14 always; 23..25 never.
  EXPECT_TRUE(MusterTypeOffered(1, 1, 0, false));
  EXPECT_TRUE(MusterTypeOffered(1, 8, 0, false));  // level 4 needed
  EXPECT_TRUE(MusterTypeOffered(1, 12, 0, false));
  EXPECT_FALSE(MusterTypeOffered(1, 15, 0, false));
  EXPECT_FALSE(MusterTypeOffered(1, 23, 0, false));
  EXPECT_FALSE(MusterTypeOffered(1, 26, 0, false));
  EXPECT_TRUE(MusterTypeOffered(1, 26, 0, true));
  province[1].set_level(3);
  EXPECT_FALSE(MusterTypeOffered(1, 8, 0, false));
  province[1].set_level(4);
  // Level 4, three mustered this turn: one more in total.
  province[1].set_muster_count(3);
  EXPECT_EQ(MusterLimit(1, 1, 0, 0), 1);
  EXPECT_EQ(MusterLimit(1, 1, 1, 1), 1);
  EXPECT_EQ(MusterLimit(1, 4, 0, 1), 0);
  // Only one unit of type 26 an action turn.
  EXPECT_EQ(MusterLimit(1, 26, 0, 0), 1);
  Type26Mustered = 1;
  EXPECT_EQ(MusterLimit(1, 26, 0, 0), 0);
  Type26Mustered = 0;

  // The panel needs the acting regent's character; gold by type.
  Open(15);
  PickProvince(1, 0);
  ProvincePicks[1][1] = 1;  // one unit of type 1 (2 gold)
  Frame(PaintMusterPanel);
  EXPECT_EQ(SelectionCount, 0) << "no character: nothing offered";
  ActingRegent = 2;
  Character(2);
  Frame(PaintMusterPanel);
  EXPECT_EQ(ExtraGold, 2);
  EXPECT_EQ(SelectionCount, 1);
  ActOnAction(0, 0);
  int made = 0;
  for (int u = 1; u < MAX_UNITS; ++u) made += static_cast<int>(units[u].Realm()) == 1;
  EXPECT_EQ(made, 1);
  EXPECT_EQ(static_cast<int>(province[1].muster_count()), 4);
  // With the item of row 111 type 26 is offered and costs 1 gold however
  // many are asked for, none included.
  ASSERT_TRUE(AddItemToRegent(2, 111, 1));
  ActionProvince = 1;
  struct Case {
    int type1, type26, gold;
  };
  for (const Case& c : {Case{1, 0, 3}, Case{0, 1, 1}, Case{2, 1, 5}}) {
    SCOPED_TRACE(testing::Message() << c.type1 << " of type 1, " << c.type26 << " of type 26");
    ProvincePicks[1][1] = static_cast<uint8_t>(c.type1);
    ProvincePicks[26][1] = static_cast<uint8_t>(c.type26);
    EXPECT_EQ(MusterGold(), c.gold);
  }
}

TEST_F(Panels, LoyaltyButtonsTargetsAndRolls) {
  EXPECT_FALSE(LoyaltyButtonShown(3, 2));
  EXPECT_TRUE(LoyaltyButtonShown(3, 3));
  EXPECT_FALSE(LoyaltyButtonShown(0, 3));
  EXPECT_TRUE(LoyaltyButtonShown(0, 2));
  Row(1);
  Province(7, 800, 100, 2, 4);
  // Own province of level 3 with no holding: 3 - (-1) + 10 = 14, less bids.
  EXPECT_EQ(LoyaltyTarget(1, 0, 0), 14);
  EXPECT_EQ(LoyaltyTarget(1, 2, 3), 9);
  Holding(1, 1, SYM_LAW, 2);
  EXPECT_EQ(LoyaltyTarget(1, 0, 0), 3 - 2 - 2 + 10) << "the owner's own law counts against";
  Holding(7, 2, SYM_LAW, 3);
  Holding(7, 1, SYM_TEMPLE, 1);
  EXPECT_EQ(LoyaltyTarget(7, 0, 0), 3 + 4 - 1 + 10);
  ActingRegent = 4;
  Character(4)->record[50] = 2;
  EXPECT_EQ(LoyaltyTarget(7, 0, 0), 14);
  ClearCharacterStore();

  // Raise own province 1 and lower province 7: both roll, both change.
  province[1].set_loyalty(1);
  province[7].set_loyalty(2);
  Open(2);
  Frame(PaintLoyaltyPanel);
  ToggleByte(reinterpret_cast<intptr_t>(&ProvincePicks[1][0]), 2);
  ToggleByte(reinterpret_cast<intptr_t>(&ProvincePicks[7][0]), 3);
  Frame(PaintLoyaltyPanel);
  EXPECT_EQ(ActionGoldCost, 2);
  EXPECT_EQ(ActionRegencyCost, 2);
  EXPECT_EQ(SelectionCount, 1);
  ActAndRoll(PaintLoyaltyPanel, true);
  RollToPerform = OppositionRoll = 1;
  fTutorialGame = 1;
  Frame(PaintLoyaltyPanel);
  EXPECT_EQ(static_cast<int>(province[1].loyalty()), 2);
  EXPECT_EQ(static_cast<int>(province[7].loyalty()), 1);
  EXPECT_EQ(ProvincePicks[1][0], 4);
  EXPECT_EQ(ProvincePicks[7][0], 5);
  // Further paints change nothing.
  Frame(PaintLoyaltyPanel);
  EXPECT_EQ(static_cast<int>(province[1].loyalty()), 2);

  // A chosen regent acting: no regency is charged.
  Open(2);
  ActingCharacterState = 1;
  ProvincePicks[1][0] = 3;
  Frame(PaintLoyaltyPanel);
  EXPECT_EQ(ActionGoldCost, 1);
  EXPECT_EQ(ActionRegencyCost, 0);
}

TEST_F(Panels, RuleRaisesProvincesAndHoldingsWithinTheirRoom) {
  Row(1);
  // A level-10 province without the mark offers nothing; with it, it does.
  province[1].set_level(10);
  EXPECT_FALSE(RuleProvinceOffered(1));
  province[1].set_contested(1);
  EXPECT_TRUE(RuleProvinceOffered(1));
  RuleProvinceSucceeded(1);
  EXPECT_EQ(province[1].contested(), 0u);
  EXPECT_EQ(province[1].level(), 10u);

  // Potential 3, muster flag 2 clear: the level rises, the potential and the
  // sources above 0 fall.
  province[2].set_level(3);
  province[2].set_source_potential(3);
  const int s1 = Holding(2, 1, SYM_SOURCE, 2), s0 = Holding(2, 3, SYM_SOURCE, 0);
  RuleProvinceSucceeded(2);
  EXPECT_EQ(province[2].level(), 4u);
  EXPECT_EQ(province[2].source_potential(), 2u);
  EXPECT_EQ(places[s1].level(), 1u);
  EXPECT_EQ(places[s0].level(), 0u);
  EXPECT_EQ(static_cast<int>(places[s1].kind()), SYM_SOURCE);
  province[3].set_source_potential(3);
  province[3].set_muster2(1);
  RuleProvinceSucceeded(3);
  EXPECT_EQ(province[3].source_potential(), 3u) << "muster flag 2 keeps the potential";

  // Sources already summing to the potential: a rule only clears the mark.
  province[4].set_source_potential(2);
  const int s = Holding(4, 1, SYM_SOURCE, 2);
  places[s].set_contested(1);
  EXPECT_FALSE(RuleRoom(4, 3));
  RuleHoldingSucceeded(s, RuleRoom(4, 3));
  EXPECT_EQ(places[s].level(), 2u);
  EXPECT_EQ(places[s].contested(), 0u);
  // A law with room rises and takes its level's map symbol.
  const int law = Holding(5, 1, SYM_LAW, 1);
  EXPECT_TRUE(RuleRoom(5, 0));
  RuleHoldingSucceeded(law, true);
  EXPECT_EQ(places[law].level(), 2u);

  // Through the panel: the province column of province 5 (level 3) costs
  // 4 gold and 4 regency and rolls at 13.
  Open(17);
  Frame(PaintRulePanel);
  PickProvince(5, 0);
  Frame(PaintRulePanel);
  EXPECT_EQ(ActionGoldCost, 4);
  EXPECT_EQ(ActionRegencyCost, 4);
  EXPECT_EQ(SelectionCount, 1);
  ActAndRoll(PaintRulePanel, true);
  EXPECT_EQ(province[5].level(), 4u);
  EXPECT_EQ(ActionGoldCost, 4) << "costs stay as they were while the rolls run";
  // The fifth row's die fell; its bid counter stays beside the word.
  ExpectOutcomeAndCounter(129, 15 + 4 * 15, 121);
}

TEST_F(Panels, ARuleChoiceIsAProvinceOrHoldingsNeverBoth) {
  Row(1);
  const int law = Holding(2, 1, SYM_LAW, 1);
  struct Case {
    const char* what;
    int province;  // the province chosen first
  };
  // The province chosen on a later row than the holding, and on its own row.
  for (const Case& c : {Case{"province 5, law of 2", 5}, Case{"province 2, law of 2", 2}}) {
    SCOPED_TRACE(c.what);
    places[law].set_level(1);
    for (int p = 1; p <= 6; ++p) province[p].set_level(3);
    Open(17);
    Frame(PaintRulePanel);
    PickProvince(c.province, 0);
    Frame(PaintRulePanel);
    ASSERT_EQ(ActionGoldCost, 4);
    ToggleProvinceMark(2, 0);
    Frame(PaintRulePanel);
    EXPECT_EQ(ActionProvince, 0);
    Frame(PaintRulePanel);
    // The law alone: gold 1, regency its level + 1.
    EXPECT_EQ(ActionGoldCost, 1);
    EXPECT_EQ(ActionRegencyCost, 2);
    ActAndRoll(PaintRulePanel, true);
    Frame(PaintRulePanel);
    EXPECT_EQ(places[law].level(), 2u);
    EXPECT_EQ(province[c.province].level(), 3u) << "the province was not raised as well";
    EXPECT_EQ(fRollResult[1], 0) << "one roll only";
  }
}

TEST_F(Panels, ANewHoldingIsEightEasierInOnesOwnProvinceOfLevelFour) {
  Province(1, 100, 100, 1, 4);
  Province(2, 200, 100, 2, 4);
  EXPECT_EQ(CreateHoldingTarget(1), 6);
  EXPECT_EQ(CreateHoldingTarget(2), 14);
  EXPECT_EQ(CreateHoldingTarget(2) - CreateHoldingTarget(1), 8);
  ExtraAmount = 10;
  EXPECT_EQ(CreateHoldingTarget(1), 1) << "never below 1";
  ExtraAmount = 0;

  Open(5);
  PickTarget(2, 0);
  PickProvince(2, 0);
  PickSelection(1, 0);  // a guild
  Frame(PaintCreateHoldingPanel);
  EXPECT_EQ(ActionGoldCost, 1);
  EXPECT_EQ(SelectionCount, 1);
  ActAndRoll(PaintCreateHoldingPanel, true);
  ExpectOutcomeAndCounter(230, 120, 265);
  int guild = 0;
  ForEachProvinceHolding(2, [&](int h) {
    if (static_cast<int>(places[h].kind()) == SYM_GUILD && places[h].owner() == 1u) guild = h;
  });
  ASSERT_NE(guild, 0);
  EXPECT_EQ(places[guild].level(), 0u);
}

TEST_F(Panels, ContestsMarkThenRemoveAndLevelZeroGoesAtOnce) {
  Row(1);
  Province(2, 200, 100, 2, 3);
  const int marked = Holding(2, 2, SYM_LAW, 2), plain = Holding(2, 2, SYM_GUILD, 2),
            zero = Holding(2, 2, SYM_TEMPLE, 0);
  places[marked].set_contested(1);
  ContestSucceeded(2, plain);
  EXPECT_EQ(places[plain].contested(), 1u);
  EXPECT_EQ(places[plain].owner(), 2u);
  ContestSucceeded(2, marked);
  ContestSucceeded(2, zero);
  std::vector<int> left;
  ForEachProvinceHolding(2, [&](int h) { left.push_back(h); });
  EXPECT_EQ(left, std::vector<int>{plain});
  EXPECT_TRUE(Posted(1051));

  // The target: holding level - home strength + 10 - the regent's byte 51.
  Province(3, 300, 100, 2, 3);
  const int g = Holding(3, 2, SYM_GUILD, 3);
  EXPECT_EQ(ContestTarget(3, g), 13);
  Holding(3, 1, SYM_LAW, 2);
  EXPECT_EQ(ContestTarget(3, g), 11);
  Province(4, 400, 100, 1, 5);
  const int g4 = Holding(4, 2, SYM_GUILD, 3);
  EXPECT_EQ(ContestTarget(4, g4), 8) << "in a home province its level counts";

  // Through the panel.
  Open(4);
  PickProvince(3, 0);
  PickUnit(g, 0);
  Frame(PaintContestHoldingPanel);
  EXPECT_EQ(ActionRegencyCost, 1);
  EXPECT_EQ(SelectionCount, 1);
  ActAndRoll(PaintContestHoldingPanel, true);
  EXPECT_EQ(places[g].contested(), 1u);
}

TEST_F(Panels, CastlesStoreTheirTargetAndBuildValue) {
  Province(1, 100, 100, 1, 5);
  Province(2, 200, 100, 1, 3);
  const int castle = Holding(1, 1, SYM_CASTLE, 2);
  Open(10);
  ActionTurn = 1;
  Frame(PaintCastlePanel);
  EXPECT_GE(ProvincePicks[1][1], 1);
  EXPECT_LE(ProvincePicks[1][1], 6);
  EXPECT_EQ(DoneEnabled, 0);
  ProvincePicks[1][0] = 3;
  ProvincePicks[1][1] = 5;
  ProvincePicks[2][0] = 2;
  ProvincePicks[2][1] = 4;
  Frame(PaintCastlePanel);
  EXPECT_EQ(ActionGoldCost, 9);
  EXPECT_EQ(ActionRegencyCost, 2);
  EXPECT_EQ(DoneEnabled, 1);
  ApplyAction(0, 0);
  EXPECT_EQ(static_cast<int>(places[castle].iRoute1()), 5);
  EXPECT_EQ(static_cast<int>(places[castle].iRoute2()), 21);
  const int fresh = CastleOf(2);
  ASSERT_NE(fresh, 0);
  EXPECT_EQ(places[fresh].level(), 0u);
  EXPECT_EQ(static_cast<int>(places[fresh].iRoute1()), 2);
  EXPECT_EQ(static_cast<int>(places[fresh].iRoute2()), 4);
  EXPECT_EQ(realm[1].treasury, 1000 - 90);
  EXPECT_EQ(ActionTurn, 2);
}

TEST_F(Panels, ClaimsTakeTheProvinceAndTheirTargetStopsAtTwenty) {
  Province(1, 100, 100, 1, 3);
  Province(2, 200, 100, 2, 3);
  Province(3, 300, 100, 2, 2);
  province[2].set_realm2(1);
  province[3].set_realm2(1);
  province[3].set_contested(1);
  EXPECT_TRUE(ClaimOffered(2));
  EXPECT_FALSE(ClaimOffered(3)) << "a marked province";
  EXPECT_FALSE(ClaimOffered(1));
  OppositionRegency = 15;
  EXPECT_EQ(ClaimTarget(), 20);
  OppositionRegency = 0;
  ExtraAmount = 12;
  EXPECT_EQ(ClaimTarget(), 1);
  ExtraAmount = 0;
  // Gold: 1 with a regent of class 4 serving the realm, else 4.
  for (RegentRecord& r : regents) r.w0 = 0;
  realm[1].set_regent(5);
  regents[5].set_class1(1);
  regents[5].set_class2(2);
  EXPECT_EQ(ClaimGoldCost(), 4);
  regents[5].set_class2(4);
  EXPECT_EQ(ClaimGoldCost(), 1);
  regents[5].set_class2(2);
  regents[9].set_stored_realm(1);
  regents[9].set_class1(4);
  EXPECT_EQ(ClaimGoldCost(), 1);
  regents[9].set_stored_realm(3);
  EXPECT_EQ(ClaimGoldCost(), 4);

  // The defender owns two provinces and has no regency: the claim succeeds.
  Open(12);
  PickProvince(2, 0);
  Frame(PaintClaimPanel);
  EXPECT_EQ(ActionGoldCost, 4);
  EXPECT_EQ(ActionRegencyCost, 3);
  EXPECT_EQ(SelectionCount, 1);
  ActAndRoll(PaintClaimPanel, true);
  ExpectOutcomeAndCounter(223, 40, 265);
  EXPECT_EQ(province[2].owner(), 1u);
  EXPECT_EQ(province[2].realm2(), 0u);
}

TEST_F(Panels, AComputerRealmsOppositionStopsTheRollsAndRaisesTheTarget) {
  // A realm with one province bids 19 - target against a claim, up to its
  // regency.
  Province(1, 100, 100, 1, 3);
  Province(2, 200, 100, 2, 3);
  province[2].set_realm2(1);
  realm[2].regency = 5;
  InstallRealmActions();
  Open(12);
  PickProvince(2, 0);
  Frame(PaintClaimPanel);
  ASSERT_EQ(ClaimTarget(), 10);
  ActOnAction(0, 0);
  Frame(PaintClaimPanel);
  EXPECT_EQ(OppositionRegency, 5);
  EXPECT_EQ(realm[2].regency, 0);
  EXPECT_EQ(fRollResult[0], 0) << "no die thrown";
  EXPECT_EQ(RollToPerform, 99);
  EXPECT_EQ(SelectionCount, 1) << "the act button is lit again";
  EXPECT_EQ(ClaimTarget(), 15);
  EXPECT_EQ(province[2].owner(), 2u);
}

// Everything a panel's frame may settle: the records, the random sequence,
// the events, the rolls and the action turn's choices and costs.
std::vector<uint8_t> GameBytes() {
  std::vector<uint8_t> b;
  auto add = [&](const void* p, size_t n) {
    const uint8_t* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  add(province, sizeof province);
  add(places, sizeof places);
  add(realm, sizeof realm);
  add(units, sizeof units);
  add(RealmStatus, sizeof RealmStatus);
  add(RealmReaction, sizeof RealmReaction);
  add(ProvincePicks, sizeof ProvincePicks);
  add(fRollResult, sizeof fRollResult);
  const int32_t words[] = {static_cast<int32_t>(game_rand_state()),
                           DomainEventQueue.count,
                           ActionGoldCost,
                           ActionRegencyCost,
                           SelectionCount,
                           CancelEnabled,
                           DoneEnabled,
                           RollIndex,
                           RollToPerform,
                           OppositionRoll,
                           RollTimer,
                           RollTextX,
                           RollTextY,
                           ActionSelection,
                           ActionUnit,
                           ActionProvince,
                           ExtraAmount,
                           RuleRowCount};
  add(words, sizeof words);
  return b;
}

int RollsThrown() {
  int n = 0;
  for (int i = 0; i < ROLL_ROWS; ++i) n += fRollResult[i] != 0;
  return n;
}

// Every panel that rolls, chosen and acted on: its paint, however often it
// runs, changes nothing of the game; its resolve step throws the die once
// and applies the outcome.
TEST_F(Panels, PaintsChangeNothingTheResolveStepRollsOnce) {
  struct Case {
    const char* what;
    int code;
    ActionPanelFn paint;
    void (*choose)();
  };
  const Case cases[] = {
      {"source link", 9, PaintSourceLinkPanel,
       [] {
         Row(1);
         Holding(1, 1, SYM_SOURCE, 2);
         Holding(3, 1, SYM_SOURCE, 1);
         Open(9);
         PickTarget(1, 0);
         PickProvince(3, 0);
       }},
      {"loyalty", 2, PaintLoyaltyPanel,
       [] {
         Row(1);
         province[1].set_loyalty(1);
         Open(2);
         ProvincePicks[1][0] = 2;
       }},
      {"rule", 17, PaintRulePanel,
       [] {
         Row(1);
         Open(17);
         PickProvince(5, 0);
       }},
      {"new holding", 5, PaintCreateHoldingPanel,
       [] {
         Province(1, 100, 100, 1, 4);
         Province(2, 200, 100, 2, 4);
         Open(5);
         PickTarget(2, 0);
         PickProvince(2, 0);
         PickSelection(1, 0);
       }},
      {"contest", 4, PaintContestHoldingPanel,
       [] {
         Row(1);
         Province(3, 300, 100, 2, 3);
         const int g = Holding(3, 2, SYM_GUILD, 3);
         Open(4);
         PickProvince(3, 0);
         PickUnit(g, 0);
       }},
      {"claim", 12, PaintClaimPanel,
       [] {
         Row(1);
         Province(2, 200, 100, 2, 3);
         province[2].set_realm2(1);
         Open(12);
         PickProvince(2, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.choose();
    Frame(c.paint);
    ASSERT_EQ(SelectionCount, 1) << "the choice is complete and affordable";
    ActOnAction(0, 0);
    fTutorialGame = 1;  // the die succeeds
    const std::vector<uint8_t> acted = GameBytes();
    for (int i = 0; i < 3; ++i) {
      ShownRollIndex = -1;
      c.paint(39, 128, 306);
    }
    EXPECT_TRUE(GameBytes() == acted) << "painting the panel changed the game";
    EXPECT_EQ(RollsThrown(), 0);
    Frame(c.paint);
    EXPECT_EQ(RollsThrown(), 1) << "the resolve step throws the die";
    EXPECT_EQ(fRollResult[0], 1);
    EXPECT_FALSE(GameBytes() == acted) << "the outcome applied";
    const std::vector<uint8_t> rolled = GameBytes();
    for (int i = 0; i < 3; ++i) {
      ShownRollIndex = -1;
      c.paint(39, 128, 306);
    }
    EXPECT_TRUE(GameBytes() == rolled) << "painting the outcome changed the game";
    const uint32_t drawn = game_rand_state();
    Frame(c.paint);
    Frame(c.paint);
    EXPECT_EQ(RollsThrown(), 1) << "a decided die is not thrown again";
    EXPECT_EQ(game_rand_state(), drawn);
    fTutorialGame = 0;
  }
}

}  // namespace

// Diplomacy and the dealings between realms: the worth of a talk and its die
// target, the packed proposal, the effects of a talk, the hand-over of
// holdings, the offers of computer realms with better terms, the stack of
// other realms' actions, the regency contests and the computer realms'
// dealings and realm magic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend/menu_table.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/units.h"
#include "platform/display.h"
#include "platform/services/net_session.h"
#include "realm/actions.h"
#include "realm/ai_tables.h"
#include "realm/diplomacy.h"
#include "realm/npc_outcome.h"
#include "realm/realm_ai.h"
#include "realm/realm_fixture.h"
#include "action_fixture.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"
#include "testkit/service_bases.h"

namespace {

class Diplomacy : public SmallWorld {
 protected:
  void SetUp() override {
    SmallWorld::SetUp();
    dv::reset_realm_actions_state();
    dv::reset_diplomacy_state();
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
    ResetValuePanels();
    cntModalMenus = 0;
    HomeRealm = 1;
    ActingRegent = 0;
    for (int r = 1; r <= 4; ++r) InPlay(r, r == 1);
    set_realm_actions(&RealmAIService());
  }
  void TearDown() override {
    ResetValuePanels();
    cntModalMenus = 0;
    dv::reset_diplomacy_state();
    dv::reset_realm_actions_state();
    SmallWorld::TearDown();
  }
  static void Choose(int row, int amount = 0) {
    ProvincePicks[row][3] = 1;
    ProvincePicks[row][0] = static_cast<uint8_t>(amount);
  }
};

TEST_F(Diplomacy, ProposalRoundTripsAtFieldMaximaAndKeepsOtherBits) {
  Proposal p;
  p.proposer = 63;
  p.state = 3;
  p.gold_asked = 31;
  p.province_asked = 255;
  p.holding_asked = 1023;
  p.tribute_asked = 31;
  p.province_offered = 255;
  p.holding_offered = 1023;
  p.tribute_offered = 31;
  p.gold_offered = 31;
  p.regency = 31;
  uint32_t w[3] = {0x80000000u, 0xF0000000u, 0xFFFFFC00u};
  PackProposal(p, w);
  EXPECT_EQ(w[0], 0xFFFFFFFFu);
  EXPECT_EQ(w[1], 0xFFFFFFFFu);
  EXPECT_EQ(w[2], 0xFFFFFFFFu);
  const Proposal q = UnpackProposal(w);
  EXPECT_EQ(q.proposer, 63);
  EXPECT_EQ(q.state, 3);
  EXPECT_EQ(q.gold_asked, 31);
  EXPECT_EQ(q.province_asked, 255);
  EXPECT_EQ(q.holding_asked, 1023);
  EXPECT_EQ(q.tribute_asked, 31);
  EXPECT_EQ(q.province_offered, 255);
  EXPECT_EQ(q.holding_offered, 1023);
  EXPECT_EQ(q.tribute_offered, 31);
  EXPECT_EQ(q.gold_offered, 31);
  EXPECT_EQ(q.regency, 31);
  // Each field alone lands only in its own bits.
  Proposal one;
  one.holding_offered = 5;
  uint32_t z[3] = {};
  PackProposal(one, z);
  EXPECT_EQ(z[0], 0u);
  EXPECT_EQ(z[1], 5u << 13);
  EXPECT_EQ(z[2], 0u);
  // A value too wide keeps only its field's bits and spills into no other.
  one = {};
  one.gold_asked = 32 + 7;
  uint32_t y[3] = {};
  PackProposal(one, y);
  EXPECT_EQ(UnpackProposal(y).gold_asked, 7);
  EXPECT_EQ(UnpackProposal(y).province_asked, 0);
}

TEST_F(Diplomacy, DieTargetWithCourtModifierOppositionSumAndBid) {
  struct Case {
    int court, opposition, sum, bid, target, limit;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 20, 19},    // nothing offered: a 20 is needed
      {0, 0, 50, 0, 10, 9},    // sum / 5 comes off
      {0, 0, 50, 5, 5, 9},     // a bid of 5 lowers the target by 5
      {6, 0, 50, 0, 21, 28},   // a court of level 6 adds 19: above 20 is 21
      {4, 0, 54, 0, 7, 6},     // level 4 takes 3 off; 54 / 5 = 10
      {1, 3, 20, 0, 21, 22},
      {0, 0, 200, 0, 1, 0},    // below 1 is 1
      {0, 2, -10, 0, 21, 23},  // asking more than the regard gives raises it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "court " << c.court << " sum " << c.sum << " bid " << c.bid);
    const int expected = std::clamp(CourtRollModifier[c.court] + c.opposition - c.sum / 5 - c.bid + 20, 1, 21);
    EXPECT_EQ(DiplomacyDieTarget(c.court, c.opposition, c.sum, c.bid), expected);
    EXPECT_EQ(DiplomacyBidLimit(c.court, c.opposition, c.sum), c.limit);
  }
  EXPECT_EQ(DiplomacyDieTarget(0, 0, 50, 5), 5);
  EXPECT_EQ(DiplomacyDieTarget(6, 0, 50, 0), 21);
  EXPECT_EQ(DiplomacyDieTarget(0, 0, 200, 0), 1);
}

TEST_F(Diplomacy, ThresholdsFollowProvincesOwnedOrTheTutorial) {
  Row(2);  // six provinces
  EXPECT_EQ(AllianceThreshold(2), 90 + 30);
  EXPECT_EQ(BondThreshold(2), 140 + 60);
  EXPECT_EQ(AllianceThreshold(40), 95);
  EXPECT_EQ(BondThreshold(40), 150 + PowerRegardBase[5]);
  fTutorialGame = 1;
  EXPECT_EQ(AllianceThreshold(2), 95);
  EXPECT_EQ(BondThreshold(2), 150);
  EXPECT_EQ(BondThreshold(40), 150);
  fTutorialGame = 0;
}

TEST_F(Diplomacy, WorthSumsRowsAgainstTheRegardNeeded) {
  Row(2);
  Province(6, 600, 100, 1, 2);
  ActionTarget = 2;
  BaseRegard = 60;
  lRulesLevelWord = 2;
  // Peace (row 0) asking 4 gold once: -12; needs 75.
  Choose(0);
  Choose(3, 4);
  DiplomacyWorth w = WorkOutDiplomacy();
  EXPECT_EQ(w.sum, 48);
  EXPECT_EQ(w.asked, -12);
  EXPECT_EQ(w.needed, 75);
  // Offering 3 tribute a turn: +15; province 6 of the home realm (level 2,
  // a stack worth 2 + 4): 20 + 6 + 10.
  Choose(9, 3);
  Choose(7);
  FormChoices[7] = 6;
  Stack(1, 6, {1, 2});
  w = WorkOutDiplomacy();
  EXPECT_EQ(w.offered, 15 + 36);
  EXPECT_EQ(w.sum, 48 + 51);
  // Row 10 is shut while row 3 is chosen, and the tribute rows in the first
  // rules style.
  EXPECT_TRUE(DiplomacyRowDisabled(10));
  lRulesLevelWord = 0;
  EXPECT_TRUE(DiplomacyRowDisabled(9));
  lRulesLevelWord = 2;
  // At war the target's regard itself is the least needed.
  RealmStatus[2][1] = 1;
  RealmReaction[2][1] = 90;
  EXPECT_EQ(WorkOutDiplomacy().needed, 90);
}

TEST_F(Diplomacy, SuccessCarriesOutEveryTermAndFailureCostsOneBar) {
  Row(2);
  Province(6, 600, 100, 1);
  const int troops = Stack(2, 3, {1, 4});
  realm[1].treasury = 500;
  realm[2].treasury = 500;
  ActionTarget = 2;
  DiplomacyState = 1;
  Choose(0);
  Choose(4);
  FormChoices[4] = 3;
  Choose(3, 2);   // 2 gold asked once
  Choose(9, 1);   // 1 tribute a turn offered
  ActionGoldCredit = 2;
  ActionGoldCost = 2;  // 1 + the tribute's first payment
  DiplomacySum = 80;
  DiplomacySucceeded();
  EXPECT_EQ(static_cast<int>(province[3].owner()), 1);
  ForEachStackUnit(troops, [](int u) { EXPECT_EQ(static_cast<int>(units[u].Realm()), 1); });
  EXPECT_EQ(RelationLevel(2, 1), 3);
  EXPECT_EQ(RelationLevel(1, 2), 3);
  EXPECT_EQ(RealmReaction[2][1], 80);
  EXPECT_EQ(RealmReaction[1][2], 80);
  EXPECT_EQ(realm[1].treasury, 520);
  EXPECT_EQ(realm[2].treasury, 500 + 10 * (2 - 1 - 2));
  EXPECT_EQ(RealmPairMatrix[1][2], 1);
  // The home realm still pays the cost (the offered gold included) on Done.
  EXPECT_EQ(ActionGoldCost, 2);
  EXPECT_EQ(ActionGoldCredit, 0);

  realm[1].treasury = 100;
  ActionGoldCost = 4;
  DiplomacyFailed();
  EXPECT_EQ(realm[1].treasury, 130);
  ActionRegencyCost = 0;
  realm[1].regency = 10;
  ASSERT_EQ(ProcessGoldAndRegency(2), 1);
  EXPECT_EQ(realm[1].treasury, 90);  // one bar in all
}

TEST_F(Diplomacy, HandOverMergesWithTheNewOwnersHoldingOfThatKind) {
  Row(2);
  const int mine = Holding(2, 1, SYM_LAW, 2);
  const int theirs = Holding(2, 2, SYM_LAW, 3);
  const int other = Holding(2, 2, SYM_TEMPLE, 1);
  HandOverHolding(theirs, 1, 0);
  int count = 0;
  ForEachProvinceHolding(2, [&](int h) {
    ++count;
    EXPECT_NE(h, theirs);
  });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(static_cast<int>(places[mine].level()), 4);
  SetMapField(MAP_HOLDING, HF_SYMBOL, 999, SYM_LAW + 2);
  EXPECT_EQ(places[mine].picture, places[999].picture);
  // A holding of a kind the new owner lacks simply changes owner.
  HandOverHolding(other, 1, 0);
  EXPECT_EQ(static_cast<int>(places[other].owner()), 1);
  // A merge with a level-0 holding adds nothing.
  const int zero = Holding(3, 1, SYM_GUILD, 0);
  const int two = Holding(3, 2, SYM_GUILD, 2);
  HandOverHolding(two, 1, 0);
  EXPECT_EQ(static_cast<int>(places[zero].level()), 2);
}

// ---- offers ----

uint32_t g_words[3];
const uint32_t* Offer(const Proposal& p) {
  g_words[0] = g_words[1] = g_words[2] = 0;
  PackProposal(p, g_words);
  return g_words;
}

TEST_F(Diplomacy, AcceptedOfferHandsOneHoldingAndAddsTributesOnce) {
  Row(1);
  Province(5, 500, 100, 2);
  Holding(2, 1, SYM_GUILD, 1);
  const int given = Holding(2, 2, SYM_GUILD, 2);
  Proposal p;
  p.proposer = 2;
  p.state = 1;
  p.holding_offered = given;
  p.tribute_offered = 2;
  p.tribute_asked = 1;
  p.gold_offered = 3;
  realm[1].treasury = 100;
  realm[2].treasury = 100;
  ASSERT_TRUE(PushNPCOffer(2, Offer(p)));
  EXPECT_EQ(OthersActionStack.top, 1);
  EXPECT_TRUE(IsValuePanelOpen(MENU_OFFER));
  AcceptOffer(0, 0);
  EXPECT_EQ(OthersActionStack.top, 0);
  EXPECT_FALSE(IsValuePanelOpen(MENU_OFFER));
  int guilds = 0;
  ForEachProvinceHolding(2, [&](int h) {
    if (places[h].kind() == SYM_GUILD) {
      ++guilds;
      EXPECT_EQ(static_cast<int>(places[h].owner()), 1);
    }
  });
  EXPECT_EQ(guilds, 1);
  EXPECT_EQ(RealmPairMatrix[2][1], 2);
  EXPECT_EQ(RealmPairMatrix[1][2], 1);
  EXPECT_EQ(realm[1].treasury, 130);
  EXPECT_EQ(realm[2].treasury, 70);
  EXPECT_EQ(RelationLevel(1, 2), 3);
  EXPECT_EQ(RealmReaction[2][1], 75);
}

TEST_F(Diplomacy, BetterTermsOnceImproveTheOfferTwiceDropIt) {
  Row(2);
  realm[1].treasury = 200;
  realm[2].treasury = 200;
  realm[2].income = 5;
  Proposal p;
  p.proposer = 2;
  p.state = 2;
  p.gold_asked = 8;
  ASSERT_TRUE(PushNPCOffer(2, Offer(p)));
  // The proposer's own draw of 0..9 is 9: 9 - 8 leaves 1 in its favour,
  // which it offers as one bar of gold instead of asking any.
  Script::values = {pick(9, 10)};
  CounterOffer(0, 0);
  EXPECT_EQ(CounterMade, 1);
  ASSERT_EQ(OthersActionStack.top, 1);
  EXPECT_TRUE(IsValuePanelOpen(MENU_OFFER));
  const uint32_t w[3] = {static_cast<uint32_t>(OthersActionStack.entry[1].province),
                         static_cast<uint32_t>(OthersActionStack.entry[1].holding),
                         static_cast<uint32_t>(OthersActionStack.entry[1].value)};
  const Proposal better = UnpackProposal(w);
  EXPECT_EQ(better.state, 2);
  EXPECT_EQ(better.gold_asked, 0);
  EXPECT_EQ(better.gold_offered, 1);
  CounterOffer(0, 0);
  EXPECT_EQ(CounterMade, 0);
  EXPECT_EQ(OthersActionStack.top, 0);
  EXPECT_FALSE(IsValuePanelOpen(MENU_OFFER));
  // A player's offer has no better terms to give.
  realm[2].set_player_held(1);
  ASSERT_TRUE(PushNPCOffer(2, Offer(p)));
  CounterOffer(0, 0);
  EXPECT_EQ(OthersActionStack.top, 1);
  CloseOfferScreen(0, 0);
  EXPECT_EQ(OthersActionStack.top, 0);
}

// ---- remote pushes ----

struct Wire : testkit::NetSessionBase {
  struct Sent {
    int kind, v1, realm;
  };
  std::vector<Sent> sent;
  bool IsMultiPlayerGame() override { return true; }
  void SendRequest(int32_t kind, int32_t v1, int32_t, int32_t, int32_t, int32_t realm) override {
    sent.push_back({kind, v1, realm});
  }
};
// Realm 3 is player 77's.
struct PlayersWire : Wire {
  int RealmPlayerId(int r) override { return r == 3 ? 77 : -1; }
};

TEST_F(Diplomacy, RemotePushesAreCheckedAndANinthIsAnsweredAtOnce) {
  Row(1);
  Province(4, 400, 100, 3);
  static PlayersWire wire;
  wire.sent.clear();
  set_net_session(&wire);
  // Bad values are answered as refused: a bid of 0, or 2 for an offer.
  struct Bad {
    int party, code, prov, holding, value;
  };
  const Bad bad[] = {{77, 2, 999, 0, 10}, {77, 2, 4, 0, 10},  {77, 40, 2, 0, 10}, {77, 2, 2, 0, 99},
                     {12, 2, 2, 0, 10},   {77, 2, 0, 0, 10},  {77, 2, 0, -5, 10}, {77, 7, 1 << 13, 0, 0}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(testing::Message() << "code " << b.code << " province " << b.prov << " value " << b.value);
    wire.sent.clear();
    PushOthersAction(b.party, b.code, b.prov, b.holding, b.value);
    EXPECT_EQ(OthersActionStack.top, 0);
    if (b.party == 77) {
      ASSERT_EQ(wire.sent.size(), 1u);
      EXPECT_EQ(wire.sent[0].kind, b.code);
      EXPECT_EQ(wire.sent[0].v1, b.code == 7 ? 2 : 0);
      EXPECT_EQ(wire.sent[0].realm, 3);
    }
  }
  // Eight good ones wait; the ninth is answered with a bid of 0 and the top
  // entry stays as it was.
  for (int i = 0; i < 8; ++i) PushOthersAction(77, 2, 2, 0, 10 + i);
  EXPECT_EQ(OthersActionStack.top, 8);
  EXPECT_EQ(static_cast<int>(OthersActionStack.entry[8].value), 17);
  EXPECT_EQ(static_cast<int>(OthersActionStack.entry[8].acting_realm), 3);
  EXPECT_EQ(static_cast<int>(OthersActionStack.entry[8].target_realm), 1);
  wire.sent.clear();
  PushOthersAction(77, 4, 3, 0, 5);
  EXPECT_EQ(OthersActionStack.top, 8);
  EXPECT_EQ(static_cast<int>(OthersActionStack.entry[8].value), 17);
  ASSERT_EQ(wire.sent.size(), 1u);
  EXPECT_EQ(wire.sent[0].kind, 4);
  EXPECT_EQ(wire.sent[0].v1, 0);
  // A good offer on a full stack is refused.
  Proposal p;
  p.proposer = 3;
  p.state = 1;
  wire.sent.clear();
  PushOthersAction(77, 7, static_cast<int>(Offer(p)[0]), 0, 0);
  ASSERT_EQ(wire.sent.size(), 1u);
  EXPECT_EQ(wire.sent[0].v1, 2);
  set_net_session(nullptr);
}

TEST_F(Diplomacy, BidOnAnOppositionStopsRisingAtTwenty) {
  EXPECT_EQ(OppositionBidLimit(15, 4, 30), 20);
  EXPECT_EQ(OppositionBidLimit(15, 5, 30), 5);   // value + bid is 20
  EXPECT_EQ(OppositionBidLimit(10, 3, 3), 3);    // no more regency
  EXPECT_EQ(OppositionBidLimit(22, 0, 30), 0);
}

// ---- contests ----

struct Dialog : testkit::DomainScreenBase {
  std::vector<int> bids;  // the player's bids, one per round; then Done
  std::vector<int> sounds;
  std::vector<int> results;
  struct Sounds : testkit::SoundBase {
    Dialog& d;
    explicit Sounds(Dialog& dialog) : d(dialog) {}
    int32_t play(int32_t id, int32_t, int32_t) override {
      d.sounds.push_back(id);
      return 1;
    }
  } sound{*this};
  void Install() {
    set_domain_screen(this);
    set_sound(&sound);
  }
  static void Remove() {
    set_domain_screen(nullptr);
    set_sound(nullptr);
  }
  void IdleTick() override {
    OpposedActionEntry* e = TopOthersAction();
    ASSERT_NE(e, nullptr);
    if (e->result == 0 && !bids.empty()) {
      e->bid = static_cast<uint8_t>(bids.front());
      bids.erase(bids.begin());
      NPCContestBid(0, 0);
      return;
    }
    results.push_back(static_cast<int>(e->result));
    DoneNPCAction(0, 0);
  }
};

TEST_F(Diplomacy, ComputerDefenderContestFollowsTheBiddingRules) {
  Row(3);
  TargetProvince = 2;
  TargetHolding = 0;
  ActingRealm = 2;
  // No regency on either side: B = 16 and nobody bids; the attacker needs
  // (rand x 20) >> 15 of 16 or more.
  Script::values = {pick(90, 100), pick(16, 20)};
  int sync = 7, publish = 7;
  EXPECT_EQ(NPCRegencyContest(19, &sync, &publish), 1);
  EXPECT_EQ(sync, 0);
  EXPECT_EQ(publish, 0);
  EXPECT_EQ(TargetRealm, 3);
  Script::values = {pick(90, 100), pick(15, 20)};
  EXPECT_EQ(NPCRegencyContest(19, nullptr, nullptr), 0);
  // A full opening of 15 makes B 1; the defender (d100 84 < 85, g 1 < 14)
  // answers with (rand x 19) >> 15 = 10; the attacker (d100 74, g 11 > 7)
  // spends (10 x rand) >> 15 = 5; the defender passes; g = 1 + 10 - 5 = 6.
  realm[2].regency = 30;
  realm[3].regency = 30;
  Script::values = {pick(84, 100), pick(10, 19), pick(74, 100), pick(5, 10), pick(99, 100), pick(6, 20)};
  EXPECT_EQ(NPCRegencyContest(19, nullptr, nullptr), 1);
  EXPECT_EQ(realm[2].regency, 30 - 15 - 5);
  EXPECT_EQ(realm[3].regency, 20);
  // An action on one's own province is won at once.
  province[2].set_owner(2);
  realm[2].regency = 0;
  EXPECT_EQ(NPCRegencyContest(19, nullptr, nullptr), 1);
}

TEST_F(Diplomacy, PlayerDefenderBidsInTheDialogAndPaysOnDone) {
  Row(1);
  TargetProvince = 2;
  TargetHolding = 0;
  ActingRealm = 2;
  realm[2].regency = 15;  // B = 1
  realm[1].regency = 12;
  static Dialog dialog;
  dialog.bids = {5};
  dialog.sounds.clear();
  dialog.Install();
  // Value 1 + 5 = 6: the counter-bid's test (d100 below 60 and a value
  // above 10) fails on the value; the d20 of 4 is below 6, so the attacker
  // loses.
  Script::values = {pick(10, 100), pick(3, 20)};
  int sync = 0, publish = 0;
  EXPECT_EQ(NPCRegencyContest(19, &sync, &publish), 0);
  EXPECT_EQ(sync, 1);
  EXPECT_EQ(publish, 1);
  EXPECT_EQ(realm[1].regency, 7);
  EXPECT_EQ(realm[2].regency, 0);
  EXPECT_EQ(OthersActionStack.top, 0);
  EXPECT_FALSE(IsValuePanelOpen(MENU_OPPOSITION));
  // A bid the player cannot cover is refused with a sound and asked again.
  realm[2].regency = 0;  // B = 16
  realm[1].regency = 3;
  dialog.bids = {9, 3};
  dialog.sounds.clear();
  Script::values = {pick(70, 100), pick(19, 20)};
  EXPECT_EQ(NPCRegencyContest(19, nullptr, nullptr), 1);  // 20 against 19
  EXPECT_EQ(dialog.sounds.front(), 32353);
  EXPECT_EQ(realm[1].regency, 0);
  Dialog::Remove();
}

// ---- the computer realms' dealings and magic ----

TEST_F(Diplomacy, ComputerDiplomacyBetweenComputerRealms) {
  Row(2);
  Province(1, 100, 100, 3);
  ActingRealm = 2;
  realm[2].treasury = realm[3].treasury = 300;
  realm[2].regency = realm[3].regency = 20;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) RealmReaction[r][2] = 0;
  RealmReaction[3][2] = 60;
  RealmStatus[3][2] = 2;
  // FindRealm draws once for each of the 50 other realms and picks 3 (the
  // best regard, and a border); b = 12 - 10 = 2 > 0 so the weakest holding
  // is looked for (none), then the draw of 1 of 3 skips the claim: A pays
  // 2; the target accepts (2 of 4).
  Script::values.assign(50, 0);
  for (int v : {pick(12, 25), pick(1, 3), pick(1, 3), pick(2, 4)}) Script::values.push_back(v);
  const NPCOutcome o = NPCDiplomacyAction(27);
  EXPECT_EQ(o.kind, NPCOutcome::End);
  EXPECT_EQ(RelationLevel(3, 2), 3);
  EXPECT_EQ(RelationLevel(2, 3), 3);
  EXPECT_EQ(RealmReaction[3][2], 75);
  EXPECT_EQ(realm[2].treasury, 300 - 10 - 20);
  EXPECT_EQ(realm[3].treasury, 320);
  EXPECT_EQ(realm[2].regency, 19);
  EXPECT_EQ(LoadAIRecord(2).lastAction, 27);
}

TEST_F(Diplomacy, DealingsRerollInANetworkGameAndOffersReachTheHomeRealm) {
  static Wire wire;
  set_net_session(&wire);
  ActingRealm = 2;
  EXPECT_EQ(NPCDiplomacyAction(27).check, 4153);
  EXPECT_EQ(NPCDiplomacyAction(29).check, 4520);
  EXPECT_EQ(NPCDiplomacyAction(30).check, 4608);
  set_net_session(nullptr);
  // An offer to the home realm goes on the stack with the offer screen.
  Row(2);
  Province(6, 600, 100, 1);
  realm[2].treasury = 500;
  realm[2].regency = 20;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) RealmReaction[r][2] = 0;
  RealmReaction[1][2] = 40;
  Script::values = {};
  Script::fill = 0;
  const NPCOutcome o = NPCDiplomacyAction(30);
  EXPECT_EQ(o.kind, NPCOutcome::End);
  ASSERT_EQ(OthersActionStack.top, 1);
  EXPECT_EQ(static_cast<int>(OthersActionStack.entry[1].code), 7);
  const uint32_t w[3] = {static_cast<uint32_t>(OthersActionStack.entry[1].province),
                         static_cast<uint32_t>(OthersActionStack.entry[1].holding),
                         static_cast<uint32_t>(OthersActionStack.entry[1].value)};
  const Proposal p = UnpackProposal(w);
  EXPECT_EQ(p.proposer, 2);
  EXPECT_EQ(p.state, 1);
  EXPECT_EQ(p.gold_offered, (5 - 40 + 50) / 3);
  // Toward a computer realm, action 30 always rerolls.
  realm[1].set_player_held(0);
  EXPECT_EQ(NPCDiplomacyAction(30).check, 4614);
}

TEST_F(Diplomacy, RealmMagicPaysThenChangesTheProvince) {
  Row(1);
  Province(6, 600, 100, 2);
  Holding(6, 2, SYM_TEMPLE, 2);
  ActingRealm = 2;
  realm[2].treasury = 500;
  // Too little regency: the check's reroll, nothing paid or changed.
  const NPCOutcome poor = NPCRealmMagicAction(64);
  EXPECT_EQ(poor.kind, NPCOutcome::Reroll);
  EXPECT_EQ(poor.check, 5051);
  EXPECT_EQ(realm[2].treasury, 500);
  EXPECT_EQ(province[6].blessed(), 0u);
  realm[2].regency = 50;
  EXPECT_EQ(NPCRealmMagicAction(64).kind, NPCOutcome::End);
  EXPECT_EQ(province[6].blessed(), 2u);
  EXPECT_EQ(realm[2].treasury, 490);
  EXPECT_EQ(realm[2].regency, 49);
  EXPECT_EQ(LoadAIRecord(2).lastAction, 64);
  // Unrest in the home realm's province where A holds a source of level 3.
  Holding(3, 2, SYM_SOURCE, 3);
  province[3].set_loyalty(2);
  TriggerTarget = 1;
  EXPECT_EQ(NPCRealmMagicAction(67).kind, NPCOutcome::End);
  EXPECT_EQ(TargetProvince, 3);
  EXPECT_EQ(province[3].loyalty(), 1u);
  EXPECT_EQ(realm[2].treasury, 480);
  EXPECT_EQ(realm[2].regency, 44);
}

// Castle decay lowers the castle the search finds, whichever castle kind it
// is stored with, and shows the castle symbol of the level left.
TEST_F(Diplomacy, CastleDecayLowersEveryKindOfCastle) {
  static std::vector<std::string> stems;
  static struct : testkit::DomainScreenBase {
    int16_t LoadMapSymbol(const char* stem) override {
      stems.push_back(stem);
      return 7;
    }
  } map;
  for (const int kind : {SYM_CASTLE, SYM_SPECIAL1, SYM_SPECIAL3}) {
    SCOPED_TRACE(kind);
    SetUp();
    set_domain_screen(&map);
    Row(1);
    Holding(3, 2, SYM_SOURCE, 5);
    const int castle = Holding(3, 1, kind, 5);
    ActingRealm = 2;
    TriggerTarget = 1;
    realm[2].treasury = 500;
    realm[2].regency = 50;
    stems.clear();
    EXPECT_EQ(NPCRealmMagicAction(68).kind, NPCOutcome::End);
    EXPECT_EQ(TargetHolding, castle);
    EXPECT_EQ(static_cast<int>(places[castle].level()), 4);
    ASSERT_FALSE(stems.empty());
    EXPECT_EQ(stems.back(), "CASTLE3");
    EXPECT_EQ(realm[2].treasury, 480);
  }
  set_domain_screen(nullptr);
}

// A holding of the wild realm may be asked for in an exchange like any
// other realm's.
TEST_F(Diplomacy, AnExchangeMayAskTheWildRealmsHolding) {
  Row(2);
  Province(6, 600, 100, WILD_REALM);
  Holding(2, 2, SYM_TEMPLE, 1);
  Holding(3, 2, SYM_SOURCE, 1);
  const int wild = Holding(6, WILD_REALM, SYM_GUILD, 3);
  ActingRealm = 2;
  realm[2].treasury = 500;
  realm[2].regency = 50;
  realm[2].MusterAllowance = 100;
  RealmReaction[WILD_REALM][2] = 60;
  Script::fill = 1 << 14;  // no 1-in-3 refusal
  const NPCOutcome o = NPCDiplomacyAction(29);
  EXPECT_NE(o.check, 4523);
  EXPECT_EQ(o.kind, NPCOutcome::End) << o.check;
  EXPECT_EQ(SecondHolding, wild);
  EXPECT_EQ(static_cast<int>(places[wild].owner()), 2);
}

// The timed end of an action turn closes the menu and charges nothing, not
// even a talk whose roll was thrown.
TEST_F(Diplomacy, ForcedEndOfATalkAfterItsRollChargesNothing) {
  Row(1);
  OpenActionMenu(ACTION_DIPLOMACY);
  ASSERT_TRUE(IsMenuOpen(MENU_ACTION));
  ActionCode = ACTION_DIPLOMACY;
  ActionGoldCost = 3;
  ActionRegencyCost = 2;
  realm[1].treasury = 100;
  realm[1].regency = 10;
  fRollResult[0] = 2;
  ForceEndActionTurn();
  EXPECT_FALSE(IsMenuOpen(MENU_ACTION));
  EXPECT_EQ(realm[1].treasury, 100);
  EXPECT_EQ(realm[1].regency, 10);
}

TEST_F(Diplomacy, ATimedTurnsEndRefusesTheOfferAndAFailedBondTalkFreesThePower) {
  Row(1);
  Proposal p;
  p.proposer = 2;
  p.state = 1;
  p.gold_offered = 3;
  realm[1].treasury = 100;
  ASSERT_TRUE(PushNPCOffer(2, Offer(p)));
  ForceEndActionTurn();
  EXPECT_EQ(OthersActionStack.top, 0);
  EXPECT_FALSE(IsValuePanelOpen(MENU_OFFER));
  EXPECT_EQ(realm[1].treasury, 100);  // refused: nothing carried out
  // A power held for the bond during the talks stands as before when the
  // talk fails.
  RealmStatus[40][1] = 3;
  HeldPower = 40;
  HeldPowerStatus = 3;
  RealmStatus[40][1] = 5;
  ActionTarget = 40;
  ActionGoldCost = 1;
  DiplomacyFailed();
  EXPECT_EQ(RealmStatus[40][1], 3);
  EXPECT_EQ(HeldPower, 0);
}

// The contest dialog in the installation's game, left open: it paints itself
// every tick, as the game's idle tick does, and keeps one set of buttons
// however long the player waits (about two minutes here).
class ContestDialog : public ActionMenuInstall {
 protected:
  // The first realm in play after the player's contests the player's first
  // province: the dialog stays open while the screen's idle tick runs.
  static void contest_the_first_province() {
    int p = 1;
    while (p <= LAST_PROVINCE && static_cast<int>(province[p].owner()) != 1) ++p;
    ASSERT_LE(p, LAST_PROVINCE);
    int a = 2;
    while (a < MATRIX_COLUMNS && !realm[a].in_play()) ++a;
    ASSERT_LT(a, MATRIX_COLUMNS);
    TargetProvince = p;
    TargetHolding = 0;
    ActingRealm = static_cast<int8_t>(a);
    NPCRegencyContest(19, nullptr, nullptr);
  }
};

TEST_F(ContestDialog, LeftOpenItKeepsOneSetOfRegions) {
  struct Waiting : testkit::DomainScreenBase {
    int ticks = 0;
    int first = -1, most = 0;
    void IdleTick() override {
      if (ticks < 2000) {
        ++ticks;
        ::DrawValuePanels();  // the game's value panels, not the stub's
        const int n = count_regions();
        if (first < 0) first = n;
        most = std::max(most, n);
        return;
      }
      DoneNPCAction(0, 0);
    }
  };
  static Waiting dialog;
  set_domain_screen(&dialog);
  ASSERT_NO_FATAL_FAILURE(contest_the_first_province());
  EXPECT_GE(dialog.ticks, 2000);
  EXPECT_GT(dialog.first, 0);
  EXPECT_EQ(dialog.most, dialog.first);
  EXPECT_FALSE(IsValuePanelOpen(MENU_OPPOSITION));
  set_domain_screen(nullptr);
}

// After the roll the bid counter is still drawn where it stood: its arrows
// stay live while the panel is open, so the player must see them.
TEST_F(ContestDialog, TheBidCounterStaysDrawnAfterTheRoll) {
  struct Rolling : testkit::DomainScreenBase {
    int ticks = 0;
    std::vector<uint8_t> before, after;
    static std::vector<uint8_t> counter_pixels() {
      int x0 = 0, y0 = 0;
      GetItemPos(MENU_OPPOSITION, 0, &x0, &y0);
      std::vector<uint8_t> px;
      for (int y = y0 + 44; y < y0 + 70; ++y)
        px.insert(px.end(), BackBuffer + y * SCREEN_W + x0 + 216, BackBuffer + y * SCREEN_W + x0 + 260);
      return px;
    }
    void IdleTick() override {
      ++ticks;
      std::memset(BackBuffer, 0, sizeof BackBuffer);
      ::DrawValuePanels();
      OpposedActionEntry* e = TopOthersAction();
      if (ticks == 1) {
        before = counter_pixels();
        if (e && e->result == 0) NPCContestBid(0, 0);  // bid nothing: roll
        return;
      }
      after = counter_pixels();
      DoneNPCAction(0, 0);
    }
  };
  static Rolling dialog;
  set_domain_screen(&dialog);
  ASSERT_NO_FATAL_FAILURE(contest_the_first_province());
  ASSERT_GE(dialog.ticks, 2);
  EXPECT_NE(std::count(dialog.before.begin(), dialog.before.end(), 0), static_cast<long>(dialog.before.size()));
  EXPECT_EQ(dialog.after, dialog.before);
  set_domain_screen(nullptr);
}

// The court's list of realms: twenty rows a column, the powers from the
// second column's top, what would need a third column left out. With every
// realm in play the list offers 42 realms (its first 40 shown); with three
// realms out of play the powers all find room, the last one too.
class CourtList : public ActionMenuInstall {};

TEST_F(CourtList, HoldsTwentyRowsAColumn) {
  struct Case {
    int out_of_play;  // realms 30.. up to this one stay out
    size_t shown, first_column;
  };
  for (const Case c : {Case{29, 40, 20}, Case{32, 39, 20}}) {
    SCOPED_TRACE(testing::Message() << "realms 30.." << c.out_of_play << " out of play");
    for (int r = 1; r < REALM_COUNT; ++r) {
      realm[r].set_in_play(r < 30 || r > c.out_of_play ? 1 : 0);
      if (realm[r].regent() == 0) realm[r].set_regent(static_cast<uint32_t>(r));
      for (int o = 1; o < MATRIX_COLUMNS; ++o) RealmStatus[r][o] = 2;
    }
    ActionTarget = 0;
    del_all_regions();
    PaintDiplomacy(24, 38, 320);
    std::vector<int> listed, picked;
    size_t first_column = 0;
    for (int r = 1; r < REALM_COUNT; ++r)
      if (DiplomacyTargetListed(r)) listed.push_back(r);
    for (int i = 0; i <= iRegionTop && i < MAX_REGIONS; ++i)
      if (Regions[i].state != REGION_FREE && Regions[i].handler == PickTarget) {
        picked.push_back(static_cast<int>(Regions[i].data1));
        first_column += Regions[i].x == 24;
      }
    ASSERT_GE(listed.size(), c.shown);
    listed.resize(c.shown);
    EXPECT_EQ(picked, listed);
    EXPECT_EQ(first_column, c.first_column);
  }
}

}  // namespace

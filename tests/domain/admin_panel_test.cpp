// The administration panel on the demo installation: what its painting
// reckons and resets, the tax reveal, and that its texts stay inside the
// panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>
#include <string>

#include "demo_fixture.h"
#include "domain/admin_panel.h"
#include "testkit/service_bases.h"
#include "platform/strtable.h"
#include "platform/services/scenes.h"
#include "gamestate/charstore.h"
#include "domain/domain_phases.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "domain/realm_map.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "gamestate/rules_level.h"
#include "gamestate/units.h"
#include "platform/services/front_end.h"
#include "platform/services/services.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/random.h"
#include "testkit/testkit.h"
#include "ui/regions.h"

namespace {

class AdminPanel : public DemoInstall {
 protected:
  void SetUp() override {
    DemoInstall::SetUp();
    ResetSavedTurnWords();
    ClearEventQueue();
    lRulesLevelWord = 1;
    HomeRealm = 1;
    ActingRegent = static_cast<int32_t>(realm[1].regent());
    fRealmChosen = 1;
    iDomainPhase = DOMAIN_PHASE_OUTSIDE;
    InitDomainTurn();
    iStartCountdown = 0;
  }
  void TearDown() override {
    if (fDomainScreen) InitDomainTurn();
    lRulesLevelWord = 0;
    DemoInstall::TearDown();
  }
  // One frame of the panel in a mode at its full width, as the phase
  // machine runs it: the administration gathered, the panel painted and the
  // reveal moved on.
  void Paint(int mode) {
    iDomainPhase = mode;
    iPanelWidth = iPanelWidthTarget = mode == 0 ? 192 : 352;
    if (!fRealmFilter) PrepareAdministration();
    PaintDomainSidePanel(mode);
    if (!fRealmFilter) AdvanceTaxReveal();
  }
  // What a turn's administration reckons, taken through Collect, the whole
  // reveal and End with the random numbers started from seed.
  struct Tally {
    int tax, trade, costs, gold_upkeep, regency_upkeep, admin_treasury, admin_regency, treasury, regency;
    bool operator==(const Tally&) const = default;
  };
  Tally Administer(uint32_t seed) {
    game_srand(seed);
    Paint(0);
    CollectButton();
    for (int i = 0; i <= LAST_PROVINCE && !fTallyDone; ++i) Paint(2);
    EXPECT_EQ(fTallyDone, 1);
    Tally t{TaxTotal, TradeTotal, AdminCosts, UnitGoldUpkeep, RegencyForUpkeep, AdminTreasury, AdminRegency, 0, 0};
    EndTurnButton();
    EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_MAP) << "End was not taken";
    t.treasury = realm[HomeRealm].treasury;
    t.regency = realm[HomeRealm].regency;
    return t;
  }
  // The saved game loaded as by a program started afresh: the values the
  // file does not carry are the initial game's.
  void LoadAfresh(const std::vector<uint8_t>& bytes) {
    LoadInitialGame();
    std::string why;
    ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
    RegroupStacks();
    EnterLoadedGame();
    iStartCountdown = 0;
  }
  // The home realm's provinces, in province order.
  static std::vector<int> HomeProvinces() {
    std::vector<int> v;
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (static_cast<int>(province[p].owner()) == HomeRealm) v.push_back(p);
    return v;
  }
  // The home realm's first stack head, made a type without upkeep and with
  // none set; 0 when the realm has none.
  static int HomeUnitWithoutUpkeep() {
    for (int u = 1; u < MAX_UNITS; ++u)
      if (static_cast<int>(units[u].Realm()) == HomeRealm && !units[u].not_head()) {
        units[u].set_Icon(25);  // a type without upkeep
        units[u].set_realm2(0);
        units[u].set_upkeep_gold(0);
        return u;
      }
    return 0;
  }
};

TEST_F(AdminPanel, TextsStayInsideThePanelInEveryMode) {
  // Long realm names and large numbers are the worst case.
  realm[HomeRealm].treasury = 65535;
  realm[HomeRealm].regency = 32000;
  for (int mode : {0, 2, 3, 4, 5}) {
    const int width = mode == 0 ? 192 : 352;
    std::memset(BackBuffer, 251, sizeof BackBuffer);
    Paint(mode);
    int outside = 0;
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = width; x < SCREEN_W; ++x) outside += BackBuffer[y * SCREEN_W + x] != 251;
    EXPECT_EQ(outside, 0) << "mode " << mode;
  }
  fRealmFilter = 1;
  std::memset(BackBuffer, 251, sizeof BackBuffer);
  Paint(2);
  int outside = 0;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 352; x < SCREEN_W; ++x) outside += BackBuffer[y * SCREEN_W + x] != 251;
  EXPECT_EQ(outside, 0) << "realm filter";
}

// Below the army list the wide panel shows the pillage, the trade and the
// costs lines as below the province list: the same lines in the same places.
TEST_F(AdminPanel, TheArmyListShowsThePillageAndTradeLinesAboveTheCosts) {
  constexpr int kTotalsY = 368;
  auto band = [](int k) {
    std::vector<uint8_t> v;
    for (int y = kTotalsY + 13 + 12 * k; y < kTotalsY + 23 + 12 * k; ++y)
      v.insert(v.end(), BackBuffer + y * SCREEN_W + 190, BackBuffer + y * SCREEN_W + 345);
    return v;
  };
  Paint(3);
  std::vector<uint8_t> province_list[3] = {band(0), band(1), band(2)};
  Paint(5);
  const char* const what[3] = {"pillage", "trade", "costs"};
  for (int k = 0; k < 3; ++k) {
    const std::vector<uint8_t> army_list = band(k);
    EXPECT_EQ(army_list, province_list[k]) << what[k];
    EXPECT_GT(std::count(army_list.begin(), army_list.end(), 128), 20) << what[k];
  }
}

// A regent whose character has no name of its own goes by the name of its
// character's kind, wherever regents are named.
TEST_F(AdminPanel, ARegentWithoutANameGoesByItsKindsName) {
  struct Kinds : testkit::ScenesBase {
    int asked = -1;
    int ThingKindNameText(int kind) override {
      asked = kind;
      return kind == 321 ? 3213 : 0;
    }
  } kinds;
  set_scenes(&kinds);
  InitCharacterStore();
  const int r = 4;
  const int g = static_cast<int>(realm[r].regent());
  ASSERT_GE(g, 1);
  uint8_t* rec = StoredCharacter(g)->record.data();
  SetCharacterField16(rec, charrec::THING_TYPE, 321);
  const std::string kind_name = GetString(3213);
  ASSERT_FALSE(kind_name.empty());
  EXPECT_EQ(RegentName(g), kind_name);
  EXPECT_EQ(kinds.asked, 321);
  // The domain events that name a regent too.
  EXPECT_EQ(EventArgText(1, g), kind_name);
  // The administration's regent line names the acting regent so too.
  ActingRegent = g;
  std::memset(BackBuffer, 251, sizeof BackBuffer);
  Paint(2);
  int named = 0;
  for (int y = 33; y < 46; ++y)
    for (int x = 10; x < 160; ++x) named += BackBuffer[y * SCREEN_W + x] == 60;
  EXPECT_GT(named, 10) << "the regent's line";
  // A name of its own wins; a kind without a name text leaves it unnamed.
  std::strcpy(reinterpret_cast<char*>(rec + charrec::NAME), "Aldric");
  EXPECT_EQ(RegentName(g), "Aldric");
  rec[charrec::NAME] = 0;
  SetCharacterField16(rec, charrec::THING_TYPE, 5);
  EXPECT_EQ(RegentName(g), "");
  ClearCharacterStore();
  EXPECT_EQ(RegentName(g), "");
  set_scenes(nullptr);
}

TEST_F(AdminPanel, ContestedRowsLoseTheirTaxLevelEvenOffThePage) {
  const std::vector<int> own = HomeProvinces();
  ASSERT_GE(own.size(), 2u);
  const int p = own.back();
  province[p].set_contested(1);
  province[p].set_TaxLevel(2);
  ListTopRow[0] = 100;  // every row scrolled away
  Paint(3);
  EXPECT_EQ(province[p].TaxLevel(), 0u);
  EXPECT_EQ(TaxRowIndex, static_cast<int16_t>(own.size()));
}

TEST_F(AdminPanel, OccupationListClearsMarksWhereTheRealmCannotAct) {
  const std::vector<int> own = HomeProvinces();
  ASSERT_FALSE(own.empty());
  const int p = own.front();
  province[p].set_realm2(5);  // held by another realm's army
  province[p].set_contest(1);
  province[p].set_pillage(1);
  Paint(4);
  EXPECT_EQ(province[p].contest(), 0u);
  EXPECT_EQ(province[p].pillage(), 0u);
  EXPECT_EQ(PillageTotal, 0);
}

TEST_F(AdminPanel, WhatTheListsSettleDoesNotHangOnThePageShown) {
  const std::vector<int> own = HomeProvinces();
  ASSERT_GE(own.size(), 2u);
  const int held = own.front(), pillaged = own.back();
  struct Settled {
    int tax, pillage;
    uint32_t contest, pillage_mark;
  };
  auto settle = [&](int top) {
    province[held].set_realm2(5);  // held by another realm's army
    province[held].set_contest(1);
    province[held].set_pillage(1);
    province[pillaged].set_realm2(static_cast<uint32_t>(HomeRealm));
    province[pillaged].set_pillage(1);
    for (int32_t& t : ListTopRow) t = top;
    Paint(3);
    const int tax = TaxTotal;
    Paint(4);
    return Settled{tax, PillageTotal, province[held].contest(), province[held].pillage()};
  };
  const Settled first_page = settle(1);
  EXPECT_GT(first_page.pillage, 0);
  EXPECT_EQ(first_page.contest, 0u);
  EXPECT_EQ(first_page.pillage_mark, 0u);
  for (int top : {2, 100}) {
    SCOPED_TRACE(testing::Message() << "list from row " << top);
    const Settled s = settle(top);
    EXPECT_EQ(s.tax, first_page.tax);
    EXPECT_EQ(s.pillage, first_page.pillage);
    EXPECT_EQ(s.contest, 0u);
    EXPECT_EQ(s.pillage_mark, 0u);
  }
}

TEST_F(AdminPanel, ArmyListMarksUnitsWithoutUpkeepAsPaid) {
  const int unit = HomeUnitWithoutUpkeep();
  ASSERT_NE(unit, 0);
  Paint(5);
  EXPECT_EQ(units[unit].upkeep_gold(), 1u);
  // Upkeep in regency is five times the gold.
  int other = 0;
  for (int u = 1; u < MAX_UNITS && !other; ++u)
    if (static_cast<int>(units[u].Realm()) == HomeRealm && u != unit &&
        UnitTypeUpkeep(static_cast<int>(units[u].Icon())))
      other = u;
  ASSERT_NE(other, 0);
  const int gold_before = UnitGoldUpkeep;
  SetUnitUpkeepMark(other, 1);
  Paint(5);
  EXPECT_EQ(UnitGoldUpkeep, gold_before - UnitTypeUpkeep(static_cast<int>(units[other].Icon())));
  EXPECT_EQ(RegencyForUpkeep, 5 * UnitTypeUpkeep(static_cast<int>(units[other].Icon())));
}

TEST_F(AdminPanel, TheRevealUncoversOneRowAPaintAndEndWaitsForIt) {
  Paint(0);
  ASSERT_EQ(AdminButtonLit[0], 1);
  CollectButton();
  EXPECT_EQ(iDomainPhase, 2);
  const int rows = static_cast<int>(HomeProvinces().size());
  ASSERT_GE(rows, 2);
  std::vector<int> seen;
  for (int i = 0; i < rows + 3; ++i) {
    Paint(2);
    seen.push_back(TaxRevealCount);
    if (i == 0) {
      EndTurnButton();  // refused: the reveal is still running
      EXPECT_EQ(iDomainPhase, 2);
    }
  }
  for (int i = 0; i <= rows; ++i) EXPECT_EQ(seen[i], i + 1);
  EXPECT_EQ(seen.back(), rows + 1);  // it stops after the last row
  EXPECT_EQ(fTallyDone, 1);
  EXPECT_EQ(fRevealLayerFree, 1);  // the panel takes input again
  // The total is frozen once the tally is done.
  const int total = TaxTotal;
  for (int p : HomeProvinces()) province[p].set_TaxLevel(2);
  Paint(2);
  EXPECT_EQ(TaxTotal, total);
  EXPECT_EQ(AdminTreasury, static_cast<int>(realm[HomeRealm].treasury) + realm[HomeRealm].income * 10);
  AdminRegency = std::max(AdminRegency, 0);
  AdminTreasury = std::max(AdminTreasury, 0);
  EndTurnButton();
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_MAP);
  EXPECT_EQ(fStartActions, 1);
}

// A save during the action rounds is the turn's autosave, and a load goes
// back into that turn's administration. Replayed from the saved game in a
// program started afresh, the administration reckons what it reckoned the
// first time: the costs, the army's upkeep, the trade, the regency and what
// End leaves in the treasury and regency. Only the taxes may differ: they
// are dice, rolled from the game's random numbers as each row is revealed,
// and a saved game does not carry the generator. With the generator as it
// stood the first time they come out the same too.
TEST_F(AdminPanel, AnAdministrationReplayedFromItsSavedGameAddsUpAsBefore) {
  const RealmRecord& home = realm[HomeRealm];
  realm[HomeRealm].treasury = 3000;  // End opens no debt panel
  realm[HomeRealm].set_court(2);
  // What the player set before, which the file carries: a unit paid in
  // regency, a province's tax level. (The castles' upkeep marks are made
  // anew as the realm map is entered, as the end of every turn makes them.)
  int paid = 0;
  for (int u = 1; u < MAX_UNITS && !paid; ++u)
    if (static_cast<int>(units[u].Realm()) == HomeRealm && UnitTypeUpkeep(static_cast<int>(units[u].Icon())) > 0)
      paid = u;
  ASSERT_NE(paid, 0);
  SetUnitUpkeepMark(paid, 3);
  const std::vector<int> own = HomeProvinces();
  ASSERT_FALSE(own.empty());
  province[own.back()].set_TaxLevel(2);
  std::vector<uint8_t> autosave;
  WriteSavedGame(autosave);

  const Tally first = Administer(7);
  EXPECT_GT(first.regency_upkeep, 0);
  EXPECT_NE(first.treasury, 3000);
  LoadAfresh(autosave);
  ASSERT_EQ(home.treasury, 3000);
  const Tally again = Administer(7);
  EXPECT_TRUE(first == again) << "tax " << first.tax << "/" << again.tax << ", treasury " << first.treasury << "/"
                              << again.treasury << ", regency " << first.regency << "/" << again.regency << ", costs "
                              << first.costs << "/" << again.costs;
  // Other random numbers: everything but the dice adds up the same.
  int other_taxes = 0;
  for (uint32_t seed = 8; seed < 16; ++seed) {
    SCOPED_TRACE(seed);
    LoadAfresh(autosave);
    const Tally t = Administer(seed);
    EXPECT_EQ(t.trade, first.trade);
    EXPECT_EQ(t.costs, first.costs);
    EXPECT_EQ(t.gold_upkeep, first.gold_upkeep);
    EXPECT_EQ(t.regency_upkeep, first.regency_upkeep);
    EXPECT_EQ(t.admin_regency, first.admin_regency);
    EXPECT_EQ(t.regency, first.regency);
    EXPECT_EQ(t.admin_treasury - 10 * t.tax, first.admin_treasury - 10 * first.tax);
    other_taxes += t.tax != first.tax;
  }
  EXPECT_GT(other_taxes, 0);
}

TEST_F(AdminPanel, CostsCountCourtCastlesOccupationsHoldingsAndTribute) {
  realm[HomeRealm].set_court(3);
  for (int r = 0; r < REALM_COUNT; ++r) RealmPairMatrix[r][HomeRealm] = RealmPairMatrix[HomeRealm][r] = 0;
  RealmPairMatrix[7][HomeRealm] = 4;  // tribute owed to the home realm
  RealmPairMatrix[HomeRealm][8] = 1;
  Paint(2);
  EXPECT_EQ(AdminCosts, CourtCost[3] + OccupiedProvinceCount + CastlesKept + HoldingsMaintCost(MaintCount) - 3);
  const int court_before = static_cast<int>(realm[HomeRealm].court());
  AdjustCourtLevel(1, 0);
  AdjustCourtLevel(1, 0);
  EXPECT_EQ(static_cast<int>(realm[HomeRealm].court()), court_before + 2);
  for (int i = 0; i < 10; ++i) AdjustCourtLevel(1, 0);
  EXPECT_EQ(realm[HomeRealm].court(), 7u);
}

TEST_F(AdminPanel, RaisingTheRegencyCapCostsTheNewCapInRegency) {
  const int g = static_cast<int>(realm[HomeRealm].regent());
  ASSERT_GT(g, 0);
  regents[g].set_regency_cap(10);
  realm[HomeRealm].regency = 11;  // not above the price
  RaiseRegencyCap();
  EXPECT_EQ(regents[g].regency_cap(), 10u);
  realm[HomeRealm].regency = 12;
  RaiseRegencyCap();
  EXPECT_EQ(regents[g].regency_cap(), 11u);
  EXPECT_EQ(realm[HomeRealm].regency, 1);
  regents[g].set_regency_cap(99);
  realm[HomeRealm].regency = 500;
  RaiseRegencyCap();
  EXPECT_EQ(regents[g].regency_cap(), 99u);
}

// The finances' buttons stand where their lines end: the court's raise and
// lower at x 265 and 275 beside its line, the regency cap's raise at
// (305, 31).
TEST_F(AdminPanel, TheFinancesButtonsStandBesideTheirLines) {
  const int g = static_cast<int>(realm[HomeRealm].regent());
  ASSERT_GT(g, 0);
  ActingRegent = g;
  regents[g].set_regency_cap(10);
  realm[HomeRealm].regency = 500;
  realm[HomeRealm].set_court(2);
  Paint(2);
  std::vector<std::array<int, 3>> found;  // x, y, data
  for (int i = 0; i <= iRegionTop && i < MAX_REGIONS; ++i) {
    const Region& r = Regions[i];
    if (r.state == REGION_FREE) continue;
    if (r.handler == AdjustCourtLevel || r.handler == AskRaiseRegencyCap)
      found.push_back({r.x, r.handler == AskRaiseRegencyCap ? r.y : 0, static_cast<int>(r.data1)});
  }
  std::sort(found.begin(), found.end());
  const std::vector<std::array<int, 3>> want = {{265, 0, 1}, {275, 0, -1}, {305, 31, 0}};
  EXPECT_EQ(found, want);
}

// The tally is the administration's own reckoning: read without painting,
// it gives the costs, income, treasury after and regency after from the
// totals and keeps them where the turn reads them; the income word is cut
// to 16 bits.
TEST_F(AdminPanel, TheTallyIsReckonedWithoutPainting) {
  for (int r = 0; r < REALM_COUNT; ++r) RealmPairMatrix[r][HomeRealm] = RealmPairMatrix[HomeRealm][r] = 0;
  RealmPairMatrix[7][HomeRealm] = 4;  // a tribute owed to the home realm
  RealmRecord& home = realm[HomeRealm];
  home.treasury = 500;
  home.regency = 30;
  home.set_court(2);
  const int g = ActingRegent;
  ASSERT_GT(g, 0);
  regents[g].set_regency_cap(12);
  MaintCount = 4;
  CastlesKept = 2;
  OccupiedProvinceCount = 1;
  TradeTotal = 7;
  PillageTotal = 3;
  UnitGoldUpkeep = 5;
  ProvinceRegencyTotal = 9;
  RegencyForUpkeep = 10;
  const int tribute = TributeBalance(HomeRealm);
  ASSERT_NE(tribute, 0);
  const int costs = CourtCost[2] + 1 + 2 + HoldingsMaintCost(4) - tribute;
  struct Case {
    int tax, income;
  } cases[] = {{40, 40 + 7 + 3 - 5 - costs}, {0, 7 + 3 - 5 - costs}, {100000, 32767}, {-100000, -32768}};
  std::vector<uint8_t> screen(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tax);
    TaxTotal = c.tax;
    const AdminTally t = TallyAdministration();
    EXPECT_EQ(t.costs, costs);
    EXPECT_EQ(AdminCosts, costs);
    EXPECT_EQ(t.income, c.income);
    EXPECT_EQ(home.income, c.income);
    EXPECT_EQ(t.treasury, 500 + 10 * c.income);
    EXPECT_EQ(AdminTreasury, t.treasury);
    EXPECT_EQ(t.regency_cap, 12);
    EXPECT_EQ(t.regency, std::min(9, 12 + t.regency_bonus) + 30 - 10);
    EXPECT_EQ(AdminRegency, t.regency);
  }
  EXPECT_EQ(std::memcmp(screen.data(), BackBuffer, screen.size()), 0) << "the tally painted";
  // The finances panel shows what the tally of its own totals gives.
  Paint(DOMAIN_PHASE_FINANCES);
  const int32_t shown = AdminTreasury;
  EXPECT_EQ(TallyAdministration().treasury, shown);
}

// At rules level 0 the administration offers no End: once the collection's
// reveal has shown its last row the turn's phase machine ends the turn, and
// not a row earlier.
TEST_F(AdminPanel, AtRulesLevelZeroTheRevealsLastRowEndsTheTurn) {
  realm[HomeRealm].treasury = 3000;  // End opens no debt panel
  Paint(DOMAIN_PHASE_ADMIN);
  CollectButton();
  Paint(DOMAIN_PHASE_FINANCES);  // the first row shown at rules level 1
  ASSERT_EQ(TaxRevealCount, 1);
  const int rows = TaxRowIndex;
  ASSERT_GE(rows, 2);
  lRulesLevelWord = 0;
  int paints = 0;
  while (iDomainPhase == DOMAIN_PHASE_FINANCES && paints < LAST_PROVINCE + 2) {
    EXPECT_LT(TaxRevealCount, TaxRowIndex) << "the reveal had ended before";
    DomainScreenPaint();
    ++paints;
  }
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_MAP);
  EXPECT_EQ(paints, rows - 1);
  EXPECT_EQ(fStartActions, 1);
}

// The administration's frame reckons before it paints: the gathering alone
// settles what the lists settle (a contested province's tax level, the
// marks of a province the realm does not occupy, a unit without upkeep),
// counts the rows and gives the totals and the tally a painted frame shows,
// and draws nothing.
TEST_F(AdminPanel, TheGatheringReckonsTheListsWithoutPainting) {
  const std::vector<int> own = HomeProvinces();
  ASSERT_GE(own.size(), 2u);
  province[own[0]].set_contested(1);
  province[own[0]].set_TaxLevel(2);
  province[own[1]].set_realm2(5);  // held by another realm's army
  province[own[1]].set_contest(1);
  province[own[1]].set_pillage(1);
  const int unit = HomeUnitWithoutUpkeep();
  ASSERT_NE(unit, 0);
  std::memset(BackBuffer, 251, sizeof BackBuffer);

  const AdminGathering& g = GatherAdministration(DOMAIN_PHASE_PROVINCES, 352);
  EXPECT_EQ(province[own[0]].TaxLevel(), 0u);
  EXPECT_EQ(TaxRowIndex, static_cast<int16_t>(g.provinces.size()));
  EXPECT_GE(g.provinces.size(), own.size());
  EXPECT_EQ(g.provinces.front().province, own[0]);
  GatherAdministration(DOMAIN_PHASE_OCCUPATIONS, 352);
  EXPECT_EQ(province[own[1]].contest(), 0u);
  EXPECT_EQ(province[own[1]].pillage(), 0u);
  EXPECT_EQ(g.occupation_rows, static_cast<int>(own.size()));
  GatherAdministration(DOMAIN_PHASE_ARMIES, 352);
  EXPECT_EQ(units[unit].upkeep_gold(), 1u);
  EXPECT_TRUE(std::any_of(g.armies.begin(), g.armies.end(), [&](const AdminArmyRow& r) { return r.unit == unit; }));
  EXPECT_EQ(std::count(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H, 251), SCREEN_W * SCREEN_H) << "the gathering drew";

  // What a painted frame shows is what the gathering gave.
  for (int mode : {0, 2, 3, 4, 5}) {
    SCOPED_TRACE(mode);
    const AdminTally t = GatherAdministration(mode, mode == 0 ? 192 : 352).tally;
    const std::vector<int32_t> totals = {TaxTotal,     TradeTotal,     ProvinceRegencyTotal,
                                         PillageTotal, UnitGoldUpkeep, RegencyForUpkeep,
                                         t.costs,      t.treasury,     t.regency};
    Paint(mode);
    const std::vector<int32_t> shown = {TaxTotal,     TradeTotal,     ProvinceRegencyTotal,
                                        PillageTotal, UnitGoldUpkeep, RegencyForUpkeep,
                                        AdminCosts,   AdminTreasury,  AdminRegency};
    EXPECT_EQ(shown, totals);
  }
}

// No paint changes the game. Whatever the lists would settle and however
// far the reveal has come, painting a mode again and again leaves the game,
// the working values, the reveal, the rows' dice and the random numbers as
// they were, and paints the same panel each time.
TEST_F(AdminPanel, PaintingTheAdministrationChangesNoGameValue) {
  struct Snapshot {
    std::vector<uint8_t> game;
    std::vector<int32_t> values;
    bool operator==(const Snapshot&) const = default;
  };
  auto snap = [] {
    Snapshot s;
    WriteSavedGame(s.game);
    s.values = {TaxTotal,
                TradeTotal,
                ProvinceRegencyTotal,
                PillageTotal,
                UnitGoldUpkeep,
                RegencyForUpkeep,
                AdminCosts,
                AdminTreasury,
                AdminRegency,
                MaintCount,
                CastlesKept,
                OccupiedProvinceCount,
                fTaxReveal,
                fTallyDone,
                TaxRevealCount,
                TaxRowIndex,
                fRevealLayerFree,
                ActingRealm,
                realm[HomeRealm].income,
                static_cast<int32_t>(game_rand_state()),
                prov_tax,
                prov_reg,
                prov_law,
                law_claims_in};
    s.values.insert(s.values.end(), std::begin(AdminButtonLit), std::end(AdminButtonLit));
    s.values.insert(s.values.end(), std::begin(TaxRowCache), std::end(TaxRowCache));
    return s;
  };
  const std::vector<int> own = HomeProvinces();
  ASSERT_GE(own.size(), 2u);
  for (bool revealing : {false, true}) {
    for (int mode : {0, 2, 3, 4, 5}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (revealing ? ", revealing" : ""));
      Paint(mode);
      // What the old painting settled as it went: a contested province's
      // tax level, the marks where the realm cannot act, a unit without
      // upkeep; and a reveal under way.
      province[own[0]].set_contested(1);
      province[own[0]].set_TaxLevel(2);
      province[own[1]].set_contest(1);
      province[own[1]].set_pillage(1);
      for (int u = 1; u < MAX_UNITS; ++u)
        if (static_cast<int>(units[u].Realm()) == HomeRealm && UnitTypeUpkeep(static_cast<int>(units[u].Icon())) == 0)
          units[u].set_upkeep_gold(0);
      if (revealing) {
        fTaxReveal = 1;
        TaxRevealCount = 1;
      }
      const Snapshot before = snap();
      PaintDomainSidePanel(mode);
      const std::vector<uint8_t> screen(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
      PaintDomainSidePanel(mode);
      EXPECT_TRUE(snap() == before);
      EXPECT_EQ(std::memcmp(screen.data(), BackBuffer, screen.size()), 0) << "a second paint drew otherwise";
    }
  }
}

TEST_F(AdminPanel, TheLockShowsTheRealmFilterAndGivesThePhaseBack) {
  for (int phase : {DOMAIN_PHASE_ADMIN, DOMAIN_PHASE_MAP}) {
    iDomainPhase = phase;
    TogglePanelLock(0, 1);
    EXPECT_EQ(fRealmFilter, 1);
    EXPECT_GE(iDomainPhase, 2);  // the remembered wide mode
    EXPECT_EQ(iPanelWidthTarget, 352);
    TogglePanelLock(0, 1);
    EXPECT_EQ(fRealmFilter, 0);
    EXPECT_EQ(iDomainPhase, phase);
  }
}

TEST_F(AdminPanel, TheFilterColumnsKeepTheirAllStatesInTheDisplayFilterWords) {
  UnitMarkSummary = HoldingMarkSummary = 0;
  ToggleRealmUnitMark(0, 1);
  ToggleRealmHoldingMark(-35, 1);
  EXPECT_EQ(UnitMarkSummary, 1);
  EXPECT_EQ(HoldingMarkSummary, 2);
  for (int r = 0; r < MATRIX_COLUMNS; ++r) EXPECT_EQ(realm[r].units_shown(), 1u) << r;
  for (int r = FIRST_POWER; r < REALM_COUNT; ++r) EXPECT_EQ(realm[r].holdings_shown(), 1u) << r;
  ToggleRealmHoldingMark(0, 0);
  EXPECT_EQ(HoldingMarkSummary, 2);
  for (int r = 0; r < MATRIX_COLUMNS; ++r) EXPECT_EQ(realm[r].holdings_shown(), 0u) << r;
  ToggleRealmUnitMark(3, 0);  // one realm flips alone
  EXPECT_EQ(realm[3].units_shown(), 0u);
  EXPECT_EQ(UnitMarkSummary, 1);
}

// A right click on a button of the administration or the action bar asks
// for the help of its domain action: the help panel shows that action's
// name and description with its further help, and the button does not act.
// A left click acts as before; the lock answers a right click with nothing.
TEST_F(AdminPanel, AHelpClickShowsTheActionsHelpInsteadOfActing) {
  static struct : testkit::DomainScreenBase {
    bool HelpClick(int action) override { return ::HelpClick(action); }
  } screen;
  static struct : testkit::RealmBase {
    int menus = 0;
    bool OpenActionMenu(int) override { return ++menus > 0; }
    bool DomainActionHelp(int code, int* title, int* body, int* more) override {
      *title = 4330 + code;
      *body = 2900 + code;
      *more = code == 24 ? -1 : 140 + code;
      return true;
    }
  } actions;
  static struct : testkit::FrontEndBase {
    std::vector<std::array<int, 3>> shown;
    void ShowHelpPanel(int title, int body, int topic) override { shown.push_back({title, body, topic}); }
  } front;
  set_domain_screen(&screen);
  set_realm_actions(&actions);
  set_front_end(&front);
  struct Case {
    const char* button;
    RegionHandler handler;
    intptr_t data;
    int action;  // 0: no help
  };
  const Case cases[] = {
      {"mode 2", DomainPanelModeButton, 2, 20}, {"mode 3", DomainPanelModeButton, 3, 19},
      {"mode 4", DomainPanelModeButton, 4, 25}, {"mode 5", DomainPanelModeButton, 5, 21},
      {"Collect", CollectButton, 0, 23},        {"End", EndTurnButtonHandler, 0, 24},
      {"action 7", ChooseDomainAction, 7, 7},   {"action 11", ChooseDomainAction, 11, 11},
      {"lock", TogglePanelLock, 0, 0},
  };
  ActingRealm = HomeRealm;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    iDomainPhase = DOMAIN_PHASE_ADMIN;
    AdminButtonLit[0] = 1;
    fTaxReveal = fRealmFilter = 0;
    front.shown.clear();
    actions.menus = 0;
    iMouseButton = 2;
    c.handler(c.data, 0);
    if (c.action) {
      ASSERT_EQ(front.shown.size(), 1u);
      EXPECT_EQ(front.shown[0][0], 4330 + c.action);
      EXPECT_EQ(front.shown[0][1], 2900 + c.action);
      EXPECT_EQ(front.shown[0][2], c.action == 24 ? -1 : 140 + c.action);
    } else {
      EXPECT_TRUE(front.shown.empty());
    }
    EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_ADMIN);
    EXPECT_EQ(fTaxReveal, 0);
    EXPECT_EQ(AdminButtonLit[0], 1);
    EXPECT_EQ(fRealmFilter, 0);
    EXPECT_EQ(actions.menus, 0);
  }
  // A left click acts and shows no help.
  front.shown.clear();
  iMouseButton = 1;
  DomainPanelModeButton(3, 0);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_PROVINCES);
  ChooseDomainAction(7, 0);
  EXPECT_EQ(actions.menus, 1);
  EXPECT_TRUE(front.shown.empty());
  iMouseButton = 0;
  set_front_end(nullptr);
  set_realm_actions(nullptr);
  set_domain_screen(nullptr);
}

// The header's status line: the round's line and the turn's line in the
// round's colour, the special action's and the waiting codes' in the purple.
TEST_F(AdminPanel, TheHeadersStatusLineTakesTheRoundsColour) {
  iPanelWidth = iPanelWidthTarget = 192;
  auto line_pixels = [](int colour) {
    int n = 0;
    for (int y = 46; y < 66; ++y)
      for (int x = 55; x < 192; ++x) n += BackBuffer[y * SCREEN_W + x] == colour;
    return n;
  };
  const int saved_turn = ActionTurn, saved_state = ActingCharacterState;
  struct Case {
    int turn, state, code, colour;
  };
  const Case cases[] = {{0, 0, -1, 0},  {1, 0, -1, 184}, {2, 0, 5, 60}, {3, 0, -1, 112},
                        {4, 0, -1, 90}, {1, 1, 5, 90},   {2, 0, 3, 90}, {0, 0, 14, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "round " << c.turn << ", state " << c.state << ", code " << c.code);
    ActionTurn = c.turn;
    ActingCharacterState = c.state;
    std::memset(BackBuffer, 251, sizeof BackBuffer);
    PaintActionHeader(c.code);
    EXPECT_GT(line_pixels(c.colour), 20);
  }
  ActionTurn = saved_turn;
  ActingCharacterState = saved_state;
}

// The administration's End button on the game alone, the screen not built:
// the turn's rules with every random draw 0, at rules level 1, the home
// realm 1.
class Rules : public ::testing::Test {
 protected:
  struct Difficulty : testkit::FrontEndBase {
    int GameDifficulty() override { return 0; }
  };
  void SetUp() override {
    reset_services();
    testkit::reset_turn_state();
    LoadInitialGame();
    ClearEventQueue();
    ResetSavedTurnWords();
    random_event_seams().Rand = [] { return 0; };
    HomeRealm = 1;
    lRulesLevelWord = 1;
    set_front_end(&difficulty_);
    TaxRevealCount = 0;
    TaxRowIndex = 0;
  }
  void TearDown() override {
    random_event_seams().Rand = nullptr;
    testkit::reset_turn_state();
    lRulesLevelWord = 0;
    reset_services();
  }
  Difficulty difficulty_;
};

TEST_F(Rules, EndIsRefusedBeforeTheRevealEndsAndOnDebt) {
  iDomainPhase = 2;
  fTaxReveal = 1;
  TaxRowIndex = 5;
  TaxRevealCount = 4;
  AdminTreasury = 100;
  EndTurnButton();
  EXPECT_EQ(iDomainPhase, 2);
  TaxRevealCount = 5;
  AdminRegency = -1;
  EndTurnButton();
  EXPECT_EQ(iDomainPhase, 2);
  EXPECT_EQ(iPendingSound, 32353);
  AdminRegency = 40000;  // out of range: stored as 0
  EndTurnButton();
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_MAP);
  EXPECT_EQ(realm[1].treasury, 100);
  EXPECT_EQ(realm[1].regency, 0);
  EXPECT_EQ(fStartActions, 1);
  EXPECT_EQ(TaxRevealCount, 0);
}

}  // namespace

// The administration's rules: the tally, what the side panel's check boxes
// change, leaving the administration for the action phase, the tribute
// called in against a debt and the regency cap.
#include "gamestate/admin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/domain_dice.h"
#include "gamestate/domain_view.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/services/domain_screen.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/services/net_session.h"
#include "platform/random.h"
#include "platform/services/scenes.h"
#include "platform/strtable.h"

// Sums shared between the gathering and the tally. Each is rebuilt only when its list is gathered;
// otherwise the last value stands and still counts in the tally.
int32_t TaxTotal = 0, TradeTotal = 0, ProvinceRegencyTotal = 0, PillageTotal = 0;
int32_t UnitGoldUpkeep = 0, RegencyForUpkeep = 0, AdminCosts = 0;
int32_t AdminTreasury = 0, AdminRegency = 0;
int16_t MaintCount = 0, CastlesKept = 0, OccupiedProvinceCount = 0;
int32_t fTaxReveal = 0, fTallyDone = 0;
// Top rows count from 1, and ListPageButton keeps them from falling below that.
int32_t ListTopRow[3] = {1, 1, 1};
int32_t fRevealLayerFree = 1;

const uint8_t LoyaltyColour[4] = {112, 142, 184, 60};
const uint8_t EventColour[5] = {79, 207, 175, 120, 31};
const uint8_t RelationNameColour[6] = {0, 120, 128, 188, 64, 90};
// Indexed by the court level, which the tally caps at 4, so a court of 7 costs 9 just as level 4
// does.
const int16_t CourtCost[5] = {0, 1, 3, 6, 9};

namespace {

// The character record's regency bonus (a signed byte, in steps of 5).
constexpr int CHAR_REGENCY_BONUS = 43;

bool valid_province(intptr_t p) { return p >= 1 && p <= LAST_PROVINCE; }
void redraw() { fDomainRedraw = fPanelRepaint = 1; }

// A unit's realm2 field acts as an extra charge that gather_armies adds to its type's upkeep, so a
// unit of a free type still has upkeep when the field is nonzero.
bool unit_has_upkeep(const UnitRecord& u) { return UnitTypeUpkeep(static_cast<int>(u.Icon())) != 0 || u.realm2() != 0; }

// A unit nobody pays for leaves the realm: hired troops turn bandit, the
// rest are disbanded.
void dismiss_unpaid_units() {
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    if (static_cast<int>(x.Realm()) != HomeRealm || !unit_has_upkeep(x)) continue;
    // Either mark, gold or regency, counts as payment.
    if (x.upkeep_gold() || x.upkeep_regency()) continue;
    const int icon = static_cast<int>(x.Icon());
    if (icon >= 10 && icon <= 14) {
      // Read before DetachFromStack hands the stack on, because the message sent below depends on
      // whether the unit was a head until then.
      const bool was_head = !x.not_head();
      // A head hands its stack on ("MAKE LEADER"); the deserter's own
      // record goes out once, as a bandit.
      DetachFromStack(u, 1, "MAKE LEADER");
      PublishMapField(MAP_UNIT, UF_REALM, u, WILD_REALM, 0);
      if (net_session().IsMultiPlayerGame())
        SendUnitMessage(u, was_head ? "DISBAND TO BANDITS" : "DISBAND TO BANDITS2");
    } else {
      DeleteUnit(u, 1, 1);
    }
  }
}

void contest_and_pillage() {
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    ProvinceRecord& pr = province[p];
    const bool contest = pr.contest() != 0;
    const bool pillage = pr.pillage() != 0;
    if (contest) {
      MarkProvinceHoldings(p);
      // The holdings are collected first and changed afterwards, so no level is set and no event
      // is posted while the walk over the province is still running.
      std::vector<int> hit;
      ForEachProvinceHolding(p, [&](int h) {
        const HoldingRecord& hr = places[h];
        const int owner = static_cast<int>(hr.owner());
        const int k = static_cast<int>(hr.kind());
        if (owner == HomeRealm || owner == 0) return;
        if (k != SYM_LAW && k != SYM_GUILD && k != SYM_TEMPLE) return;
        // An owner without a relation column always counts as unfriendly. For the others only the
        // low four bits matter: 0x12 gives 2 and is hit, 0x13 gives 3 and is spared.
        const bool unfriendly = owner >= MATRIX_COLUMNS || (RealmStatus[HomeRealm][owner] & 0x0F) < 3;
        if (unfriendly) hit.push_back(h);
      });
      for (int h : hit) {
        const int owner = static_cast<int>(places[h].owner());
        const int k = static_cast<int>(places[h].kind());
        PostRealmEvent(owner, 1103, static_cast<int>(pr.owner()), k == SYM_LAW ? 0 : k == SYM_GUILD ? 1 : 2, p);
        PublishMapField(MAP_HOLDING, HF_LEVEL, h, 0, 1);
        MarkHostileAct(owner, HomeRealm, 1);
      }
    }
    // Pillage costs one province level, 3 becoming 2, and stops at 0. The holdings are clamped
    // after this, so they are measured against the lowered level.
    if (pillage && pr.level() > 0) PublishMapField(MAP_PROVINCE, PF_LEVEL, p, static_cast<int>(pr.level()) - 1, 0);
    if (contest || pillage) ClampHoldingLevels(p, 0);
    // The marks go from every province, so an order holds for one administration only.
    pr.set_contest(0);
    pr.set_pillage(0);
  }
}

void spend_large_treasury() {
  // Each pass takes amount * 10000 until less than 50000 is left: from 65000, an amount of 2
  // leaves 45000 and the loop ends.
  while (AdminTreasury >= 50000) {
    const int r = rnd(100);
    int amount, event;
    // On turns 3, 7, 11 and so on the money buys regard with other realms in place of the two
    // ordinary events.
    if (iTurn % 4 == 3) {
      const int e = rnd(4);
      for (int x = 1; x < MATRIX_COLUMNS; ++x) {
        if (x == HomeRealm) continue;
        if (x == 9 || x == 15 || x == 17 || x == 19 || x == 23 || x == 24 || x == 26 || x == 29 || x == 32) continue;
        const int n = rnd(e + 3) - 1;
        // A count of zero or less leaves this realm's regard unchanged.
        for (int i = 0; i < n; ++i) ImproveRegard(x, HomeRealm, 1);
      }
      amount = e + 1;
      event = 1076;
    } else if (r < 60) {
      amount = 1;
      event = 1074;
    } else {
      amount = 2;
      event = 1075;
    }
    PostDomainEvent(event, amount, 0, 0);
    AdminTreasury -= amount * 10000;
  }
}

// The one result of the last gathering. References handed out point into it, so the next
// GatherAdministration call replaces the rows they show.
AdminGathering g_gathered;

// The province list: the realm's provinces, then those it occupies, then
// those where it only keeps a holding.
void gather_provinces(int mode, bool wide) {
  std::vector<AdminProvinceRow>& out = g_gathered.provinces;
  MaintCount = CastlesKept = OccupiedProvinceCount = 0;
  TradeTotal = ProvinceRegencyTotal = 0;
  // Once the tally is done, the tax total is kept and the rows below no longer add to it.
  if (!fTallyDone) TaxTotal = 0;
  const bool forecast = wide && mode == DOMAIN_PHASE_PROVINCES;
  int rows = 0;
  for (int group = 0; group < 3; ++group) {
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      const ProvinceRecord& pr = province[p];
      const bool owns = static_cast<int>(pr.owner()) == HomeRealm;
      const bool occ = static_cast<int>(pr.realm2()) == HomeRealm;
      // The three conditions exclude one another, so a province gets at most one row. The last
      // group relies on the upkeep mark that MarkHomeProvinces sets for holdings.
      const bool in = group == 0 ? owns : group == 1 ? (!owns && occ) : (!owns && !occ && pr.upkeep_mark());
      if (!in) continue;
      ++rows;
      TaxRowIndex = static_cast<int16_t>(rows);
      // The results come back in the shared prov_ and law variables, which the next call
      // overwrites; they have to be copied into the row before that.
      ProvinceIncome(p, SYM_CASTLE);
      // An owned province counts once, and so does each kind of holding with a positive level: law
      // 2, temple 0 and guild 1 in an owned province add 3 in all.
      if (owns) ++MaintCount;
      for (int32_t v : {prov_law, prov_temple, prov_guild})
        if (v > 0) ++MaintCount;
      if (prov_castle > 0 && pr.upkeep_mark()) ++CastlesKept;
      if (occ) ++OccupiedProvinceCount;
      const bool pillaged = pr.pillage() != 0;
      AdminProvinceRow row;
      row.province = static_cast<int16_t>(p);
      row.group = static_cast<int8_t>(group);
      if (forecast) {
        // A contested or pillaged province pays no tax.
        if ((pr.contested() || pillaged) && pr.TaxLevel() != 0) {
          if (fVerbose)
            LogLineF("gamemap Contest or Pillage Auto Set - prov:%ld  TaxLevel set to 0", static_cast<long>(p));
          PublishMapField(MAP_PROVINCE, PF_TAX_LEVEL, p, 0, 1);
        }
        // Every row, on the page or not: what is settled does not hang on
        // the page shown.
        if (owns || occ) {
          row.loyalty_step = LoyaltyStep(p, false, false);
          ProvinceIncome(p, SYM_CASTLE);  // the step reckons the province again; restore the row's results
        }
        // The claims go into the row's tax.
        if (pr.law_claim()) prov_tax += law_claims_in;
        // Claims against the realm can take the tax down to zero but not below: 3 with 2 claimed
        // in and 7 claimed out gives 0.
        prov_tax = std::max(0, prov_tax - law_claims_out);
      }
      row.castle = prov_castle;
      row.law = prov_law;
      row.temple = prov_temple;
      row.guild = prov_guild;
      row.source = prov_source;
      row.regency = prov_reg;
      row.trade = prov_trade;
      row.units = prov_units;
      row.tax = prov_tax;
      row.claims_in = law_claims_in;
      row.claims_out = law_claims_out;
      row.home_law = home_law_level;
      row.rival_law = rival_law_level;
      out.push_back(row);
      // A pillaged province keeps its row but adds nothing to the ordinary totals; its yield is
      // counted by gather_occupations.
      if (!pillaged) {
        TradeTotal += prov_trade;
        ProvinceRegencyTotal += prov_reg;
        if (!fTallyDone) TaxTotal += prov_tax;
      }
    }
  }
  // This matters when no province matched: the index then becomes 0 and does not keep its earlier
  // value.
  TaxRowIndex = static_cast<int16_t>(rows);
}

// The occupation list: the pillage its rows bring, reckoned at the highest
// tax level; a province the realm does not occupy keeps no contest or
// pillage mark. Every row counts, on the page shown or not.
void gather_occupations() {
  PillageTotal = 0;
  int rows = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    ProvinceRecord& pr = province[p];
    const bool owns = static_cast<int>(pr.owner()) == HomeRealm;
    const bool occ = static_cast<int>(pr.realm2()) == HomeRealm;
    if (!owns && !occ) continue;
    ++rows;
    // The tax level is raised to 2 directly in the record, not through PublishMapField, only for
    // the reckoning, and put back straight after. An early exit between these steps would leave
    // the wrong level behind.
    const uint32_t tax = pr.TaxLevel();
    pr.set_TaxLevel(2);
    ProvinceIncome(p, SYM_CASTLE);
    pr.set_TaxLevel(tax);
    // The marks are cleared before the pillage test below, so a province that is owned but not
    // occupied adds nothing to PillageTotal.
    if (!occ) {
      pr.set_contest(0);
      pr.set_pillage(0);
    }
    if (pr.pillage()) PillageTotal += prov_tax;
    g_gathered.occupations.push_back({static_cast<int16_t>(p), static_cast<int16_t>(rows), prov_tax});
  }
  g_gathered.occupation_rows = rows;
}

// The armies' upkeep in gold and in regency; where the army list is shown a
// unit without upkeep counts as paid.
void gather_armies(bool listed) {
  RegencyForUpkeep = 0;
  UnitGoldUpkeep = 0;
  for (int head = 1; head < MAX_UNITS; ++head) {
    // Walking from each stack's head reaches the stacked units through it, so units that are not
    // heads are skipped here.
    const UnitRecord& h = units[head];
    if (h.not_head() || static_cast<int>(h.Realm()) != HomeRealm) continue;
    ForEachStackUnit(head, [&](int u) {
      UnitRecord& x = units[u];
      const int gold = UnitTypeUpkeep(static_cast<int>(x.Icon()));
      const int extra = static_cast<int>(x.realm2());
      if (gold == 0 && extra == 0 && listed) x.set_upkeep_gold(1);
      g_gathered.armies.push_back({static_cast<int16_t>(u), static_cast<int16_t>(head)});
      if (x.upkeep_gold()) UnitGoldUpkeep += gold + extra;
      // Paying in regency costs five times the gold price: an upkeep of 2 with an extra charge of
      // 1 takes 15 regency or 3 gold. A unit with neither mark adds nothing here.
      if (x.upkeep_regency()) RegencyForUpkeep += 5 * (gold + extra);
    });
  }
}

}  // namespace

// Rebuilds the lists that the mode and panel width call for and tallies last, since the tally
// reads the sums they leave. Without a valid home realm the lists come back empty. The row
// references are good only until the next call.
const AdminGathering& GatherAdministration(int mode, int panel_width) {
  g_gathered.provinces.clear();
  g_gathered.occupations.clear();
  g_gathered.occupation_rows = 0;
  g_gathered.armies.clear();
  if (HomeRealm < 1 || HomeRealm >= MATRIX_COLUMNS) return g_gathered;
  // The wide lists need at least 352 pixels; at 351 the occupation list is not gathered.
  const bool wide = panel_width >= 352;
  if (mode == DOMAIN_PHASE_ADMIN || mode == DOMAIN_PHASE_FINANCES || mode == DOMAIN_PHASE_PROVINCES)
    gather_provinces(mode, wide);
  if (mode == DOMAIN_PHASE_OCCUPATIONS && wide) gather_occupations();
  gather_armies(mode == DOMAIN_PHASE_ARMIES && wide);
  g_gathered.tally = TallyAdministration();
  return g_gathered;
}

const AdminGathering& AdministrationGathered() { return g_gathered; }

int HoldingsMaintCost(int n) {
  if (n < 0) return 0;
  if (n > 100) return n / 3;
  static const int16_t upto[] = {2, 6, 12, 18, 24, 30, 40, 50, 75, 100};
  static const int16_t cost[] = {0, 1, 2, 3, 4, 5, 7, 10, 20, 30};
  // The first limit that is not below n decides: 20 holdings fall under the limit 24 and cost 4.
  // Above 100 the cost is a third, rounded down, so 101 cost 33.
  for (int i = 0; i < 10; ++i)
    if (n <= upto[i]) return cost[i];
  return 30;
}

int TributeBalance(int home) {
  if (home < 0 || home >= REALM_COUNT) return 0;
  int t = 0;
  // What stands in the home realm's column counts for it and what stands in its row counts against
  // it, so a positive balance lowers the costs in the tally.
  for (int r = 1; r < REALM_COUNT; ++r) t += RealmPairMatrix[r][home] - RealmPairMatrix[home][r];
  return t;
}

// Only one kind is reported, and the order of the tests settles which: a province both warded and
// blighted gives 3. No mark, or a number that is no province, gives -1.
int ProvinceEventKind(int p) {
  if (p < 1 || p > LAST_PROVINCE) return -1;
  const ProvinceRecord& pr = province[p];
  if (pr.spell2()) return 0;
  if (pr.ward()) return 3;
  if (pr.blessed()) return 2;
  if (pr.blighted()) return 1;
  if (pr.honest()) return 4;
  return -1;
}

// Turns the gathered sums into costs, income, treasury and regency. It indexes realm by HomeRealm
// without a check, so the caller must have a valid home realm, as GatherAdministration makes sure.
AdminTally TallyAdministration() {
  AdminTally t;
  RealmRecord& home = realm[HomeRealm];
  t.tribute = TributeBalance(HomeRealm);
  t.court = std::min<int>(static_cast<int>(home.court()), 4);
  t.maint = HoldingsMaintCost(MaintCount);
  // With a court of level 2 (3), one occupied province, two castles, a maintenance of 4 and a
  // tribute balance of 3, the costs are 3 + 1 + 2 + 4 - 3 = 7.
  AdminCosts = CourtCost[t.court] + OccupiedProvinceCount + CastlesKept + t.maint - t.tribute;
  t.costs = AdminCosts;
  // Clamped to 16 bits because the realm record stores the income in that width.
  t.income = std::clamp(TaxTotal + TradeTotal + PillageTotal - UnitGoldUpkeep - AdminCosts, -32768, 32767);
  home.income = static_cast<int16_t>(t.income);
  // One point of income is worth ten in the treasury: 400 with an income of 12 gives 520. It
  // starts from the stored treasury each time, so repeated tallies do not pile up.
  AdminTreasury = static_cast<int32_t>(home.treasury) + t.income * 10;
  t.treasury = AdminTreasury;
  // The regency: what the provinces give, up to the acting regent's cap and
  // its character's bonus, less the regency the armies' upkeep takes.
  const int g = ActingRegent;
  if (g >= 1 && g < REGENT_ROWS) {
    t.regency_cap = static_cast<int>(regents[g].regency_cap());
    if (g < REGENT_COUNT)
      if (const SavedCharacter* c = StoredCharacter(g))
        t.regency_bonus = 5 * static_cast<int8_t>(c->record[CHAR_REGENCY_BONUS]);
  }
  // The cap limits only what the provinces give, not the regency already held: 30 from provinces
  // under a cap of 20 + 5 counts as 25, and 10 in store less 5 for upkeep makes 30.
  AdminRegency = std::min(ProvinceRegencyTotal, t.regency_cap + t.regency_bonus) + static_cast<int>(home.regency) -
                 RegencyForUpkeep;
  t.regency = AdminRegency;
  return t;
}

// Sets the upkeep mark afresh on every province: on for those the home realm owns or holds
// something in, off elsewhere. This replaces whatever ToggleCastleUpkeep had set.
void MarkHomeProvinces() {
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    ProvinceRecord& pr = province[p];
    if (home_valid() && static_cast<int>(pr.owner()) == HomeRealm) {
      pr.set_upkeep_mark(1);
      continue;
    }
    MarkProvinceHoldings(p);
    bool held = false;
    ForEachProvinceHolding(
        p, [&](int h) { held = held || (home_valid() && static_cast<int>(places[h].owner()) == HomeRealm); });
    pr.set_upkeep_mark(held ? 1 : 0);
  }
}

// Settles the administration. Spending comes before the treasury is stored, or the money would not
// be taken from the realm; the units are dismissed by the payment marks as they stand now.
void EndAdministration() {
  contest_and_pillage();
  spend_large_treasury();
  // At rules level 0 the reckoned treasury and regency are not stored, and the realm's existing
  // values are published below.
  if (RulesLevel() >= 1) {
    SetRealmTreasury(HomeRealm, AdminTreasury);
    SetRealmRegency(HomeRealm, AdminRegency);
  }
  PublishMapField(MAP_REALM, RF_TREASURY, HomeRealm, realm[HomeRealm].treasury, 1);
  PublishMapField(MAP_REALM, RF_REGENCY, HomeRealm, realm[HomeRealm].regency, 1);
  // The income the administration reckoned goes out with them, before the
  // next meeting.
  PublishMapField(MAP_REALM, RF_INCOME, HomeRealm, realm[HomeRealm].income, 1);
  dismiss_unpaid_units();
  // Leave the administration for the action phase.
  TaxRevealCount = 0;
  iDomainPhase = DOMAIN_PHASE_MAP;
  iMapZoomMax = ZOOM_MAX_MAP;
  iPanelWidthTarget = 144;
  if (iMapZoom > ZOOM_MAX_MAP) iMapZoomTarget = ZOOM_MAX_MAP;
  fTaxReveal = 0;
  ActingCharacterState = 0;
  AdminButtonLit[0] = 1;
  fStartActions = 1;
  // Taken after the spending above, so the snapshot includes any regard it bought.
  TakeRegardSnapshot();
}

void CallInTribute() {
  if (home_valid()) {
    // Stops as soon as the treasury is no longer negative: at -5 with entries 3, 4 and 6, it goes
    // to -2 and then 2, and the third entry stays.
    for (int i = 0; i < MATRIX_COLUMNS && AdminTreasury < 0; ++i) {
      // This is the entry that TributeBalance counts against the home realm; it is added to the
      // treasury and then set to 0.
      const int a = RealmPairMatrix[HomeRealm][i];
      if (a == 0) continue;
      AdminTreasury += a;
      PublishMapField(MAP_PAIR, HomeRealm, i, 0, 1);
      // Regard falls by five for each point, but not below 0. From 60, an amount of 5 leaves 35,
      // which is under 40 and lowers a status of 3 to 2.
      int g = std::max(0, RealmReaction[i][HomeRealm] - 5 * a);
      const int v = RealmStatus[i][HomeRealm];
      bool down = false;
      if (v == 3 && g < 40) {
        RealmStatus[i][HomeRealm] = RealmStatus[HomeRealm][i] = 2;
        PostDomainEvent(1080, i, 0, 0);
        down = true;
      } else if (v == 4 && g < 40) {
        RealmStatus[i][HomeRealm] = RealmStatus[HomeRealm][i] = 3;
        PostDomainEvent(1080, i, 0, 0);
        down = true;
      } else if (v == 5 && g < 40) {
        RealmStatus[i][HomeRealm] = RealmStatus[HomeRealm][i] = 2;
        PostDomainEvent(1081, i, 0, 0);
        down = true;
      }
      // After a fall in status the regard is set to 45, above the threshold of 40, so the realm
      // does not begin its new status already below it.
      if (down) g = 45;
      PublishMapField(MAP_REACTION, i, HomeRealm, g, 1);
    }
  }
}

void RaiseRegencyCap() {
  if (!home_valid()) return;
  const int g = static_cast<int>(realm[HomeRealm].regent());
  if (g <= 0 || g >= REGENT_ROWS) return;
  const int cap = static_cast<int>(regents[g].regency_cap());
  const int reg = realm[HomeRealm].regency;
  // The cap can reach 99 at most, and the price, the new cap's value, must leave some regency
  // over. With a cap of 20 and 30 regency, the cap becomes 21 and 9 regency remain; with 21
  // regency nothing happens.
  if (cap > 98 || cap + 1 >= reg) return;
  PublishMapField(MAP_REALM, RF_REGENCY, HomeRealm, cap < reg ? reg - cap - 1 : 0, 1);
  PublishMapField(MAP_REGENT, GF_REGENCY_CAP, g, cap + 1, 1);
  redraw();
}

// ---- handlers ----

intptr_t AdjTaxLevel(intptr_t p, intptr_t level) {
  if (!valid_province(p) || level < 0 || level > 2) return 0;
  // An unchanged level returns early, so nothing is published or redrawn for it.
  if (static_cast<intptr_t>(province[p].TaxLevel()) == level) return 0;
  if (fVerbose) LogLineF("gamemap AdjTaxLevel - prov:%ld  level:%ld", static_cast<long>(p), static_cast<long>(level));
  PublishMapField(MAP_PROVINCE, PF_TAX_LEVEL, static_cast<int>(p), static_cast<int>(level), 1);
  redraw();
  return 0;
}

// This handler and the three toggles after it flip a mark directly in the province record, without
// PublishMapField. An invalid province changes no record and only causes a redraw.
intptr_t ToggleCastleUpkeep(intptr_t p, intptr_t) {
  if (valid_province(p)) province[p].set_upkeep_mark(!province[p].upkeep_mark());
  redraw();
  return 0;
}

intptr_t ToggleLawClaim(intptr_t p, intptr_t) {
  if (valid_province(p)) province[p].set_law_claim(!province[p].law_claim());
  redraw();
  return 0;
}

intptr_t TogglePillage(intptr_t p, intptr_t) {
  if (valid_province(p)) province[p].set_pillage(!province[p].pillage());
  redraw();
  return 0;
}

intptr_t ToggleContest(intptr_t p, intptr_t) {
  if (valid_province(p)) province[p].set_contest(!province[p].contest());
  redraw();
  return 0;
}

// A province occupied by another realm goes over to the home realm. The count is adjusted along
// with the record because the tally charges for it and not every mode recounts it.
intptr_t ToggleOccupation(intptr_t p, intptr_t) {
  if (!valid_province(p) || !home_valid()) return 0;
  if (static_cast<int>(province[p].realm2()) == HomeRealm) {
    PublishMapField(MAP_PROVINCE, PF_REALM2, static_cast<int>(p), 0, 1);
    --OccupiedProvinceCount;
  } else {
    PublishMapField(MAP_PROVINCE, PF_REALM2, static_cast<int>(p), HomeRealm, 1);
    ++OccupiedProvinceCount;
  }
  redraw();
  return 0;
}

// Types 0 and 1 flip the gold or the regency mark, while 2 and 3 set it outright. Turning one on
// turns the other off, so a unit never pays twice; flipping a set mark leaves both off, and a unit
// with upkeep is then dismissed at the end.
intptr_t SetUnitUpkeepMark(intptr_t unit, intptr_t type) {
  if (!LiveUnit(static_cast<int>(unit))) return 0;
  UnitRecord& u = units[unit];
  switch (type) {
    case 0:
      u.set_upkeep_gold(!u.upkeep_gold());
      if (u.upkeep_gold()) u.set_upkeep_regency(0);
      break;
    case 1:
      u.set_upkeep_regency(!u.upkeep_regency());
      if (u.upkeep_regency()) u.set_upkeep_gold(0);
      break;
    case 2:
      u.set_upkeep_gold(1);
      u.set_upkeep_regency(0);
      break;
    case 3:
      u.set_upkeep_regency(1);
      u.set_upkeep_gold(0);
      break;
    default: break;
  }
  redraw();
  return 0;
}

intptr_t AdjustCourtLevel(intptr_t step, intptr_t) {
  if (!home_valid()) return 0;
  // A step past either end stops there: -9 from level 3 gives 0.
  const int court = std::clamp(static_cast<int>(realm[HomeRealm].court()) + static_cast<int>(step), 0, 7);
  PublishMapField(MAP_REALM, RF_COURT, HomeRealm, court, 1);
  redraw();
  return 0;
}

// The "all" states of the realm filter's columns live in the two
// display-filter words of the saved game: bit 0 of the unit word for realms
// 0..34; bits 0 and 1 of the holding word for realms 0..34 and 35..51.
intptr_t ToggleRealmUnitMark(intptr_t r, intptr_t value) {
  if (r >= 1 && r < REALM_COUNT) {
    realm[r].set_units_shown(!realm[r].units_shown());
  } else if (r == 0) {
    for (int x = 0; x < MATRIX_COLUMNS; ++x) realm[x].set_units_shown(value & 1);
    // Only bit 0 is replaced, so a word of 6 with a value of 1 becomes 7.
    UnitMarkSummary = static_cast<uint16_t>((UnitMarkSummary & ~1u) | (value & 1));
  }
  iPendingSound = 0;
  fDomainRedraw = 1;
  return 0;
}

intptr_t ToggleRealmHoldingMark(intptr_t r, intptr_t value) {
  if (r >= 1 && r < REALM_COUNT) {
    realm[r].set_holdings_shown(!realm[r].holdings_shown());
  } else if (r == 0 || r == -35) {
    // A request for 0 covers the realms below MATRIX_COLUMNS and -35 the ones from 35 up. Each has
    // its own bit in the summary word, so setting one leaves the other's state alone.
    const int lo = r == 0 ? 0 : 35, hi = r == 0 ? MATRIX_COLUMNS : REALM_COUNT;
    for (int x = lo; x < hi; ++x) realm[x].set_holdings_shown(value & 1);
    const unsigned bit = r == 0 ? 1u : 2u;
    HoldingMarkSummary = static_cast<uint16_t>((HoldingMarkSummary & ~bit) | ((value & 1) ? bit : 0));
  }
  iPendingSound = 0;
  fDomainRedraw = 1;
  return 0;
}

uint16_t RealmFilterAllMarks() {
  // Bit 0 is the unit mark, bits 1 and 2 the two holding marks: a unit word of 1 and a holding
  // word of 2 give 1 + 4 = 5.
  return static_cast<uint16_t>((UnitMarkSummary & 1) | ((HoldingMarkSummary & 1) << 1) |
                               ((HoldingMarkSummary & 2) << 1));
}

intptr_t ListPageButton(intptr_t list, intptr_t step) {
  if (list < 0 || list > 2) return 0;
  // Paging up stops at row 1: top row 4 with a step of -10 gives 1. No upper limit is applied
  // here.
  ListTopRow[list] = std::max<int32_t>(1, ListTopRow[list] + static_cast<int32_t>(step));
  redraw();
  return 0;
}

namespace {
// Two buffers taken in turn: two names may stand in one line.
char* next_unit_name() {
  static char names[2][30];
  static int turn = 0;
  char* out = names[turn];
  turn ^= 1;
  out[0] = 0;
  return out;
}
}  // namespace

const char* UnitDisplayName(int unit) {
  // Troops and invalid units go by their type; the search below is for leaders' units only.
  if (!ValidUnit(unit) || static_cast<int>(units[unit].Icon()) < SYM_FIRST_PORTRAIT) return UnitTypeNameOf(unit);
  char* out = next_unit_name();
  for (int g = 1; g <= LAST_REGENT; ++g) {
    if (regents[g].led_unit != unit) continue;
    const std::string n = RegentName(g);
    if (!n.empty()) {
      std::snprintf(out, 30, "%s", n.c_str());
      return out;
    }
    // Only the first regent leading this unit is asked; if that one has no name, the realm's name
    // is used.
    break;
  }
  // A leader without a name of its own goes by its realm.
  const int r = static_cast<int>(units[unit].Realm());
  const char* n = r < REALM_COUNT ? GetString(realm[r].name) : nullptr;
  if (!n || !n[0] || n[0] == '~') n = RealmNameText(r);
  std::snprintf(out, 30, "%s", n ? n : "");
  return out;
}

const char* UnitTypeNameOf(int unit) {
  char* out = next_unit_name();
  if (!ValidUnit(unit)) return out;
  const int icon = static_cast<int>(units[unit].Icon());
  // Troops go by their type's name text; every leader's unit by the one
  // name of the leader's guard (the name texts after the troops' belong to
  // other panels).
  const bool leader = icon >= SYM_FIRST_PORTRAIT && icon <= SYM_LAST_PORTRAIT;
  // Icon 12, for example, reads text 3866 + 12 = 3878. If that text is missing or starts with '~',
  // the map symbol's name stands in for it.
  const char* t = GetString(leader ? 3896 : 3866 + icon);
  if ((!t || t[0] == '~') && icon < MAP_SYMBOL_COUNT) t = MapSymbolNames[icon];
  std::snprintf(out, 30, "%s", t ? t : "");
  return out;
}

std::string RegentName(int g) {
  const SavedCharacter* c = g >= 1 && g < REGENT_COUNT ? StoredCharacter(g) : nullptr;
  if (!c) return "";
  if (c->record[CHARACTER_NAME_OFFSET] == 0) {
    // Without a name of its own the character goes by its kind's name.
    const int id = scenes().ThingKindNameText(CharacterField16(c->record.data(), charrec::THING_TYPE));
    const char* kind = id > 0 ? GetString(id) : nullptr;
    return kind && kind[0] != '~' ? kind : "";
  }
  const char* name = reinterpret_cast<const char*>(c->record.data() + CHARACTER_NAME_OFFSET);
  // The length is bounded by the record, so a name without a closing zero is not read past its
  // end.
  return std::string(name, strnlen(name, CHARACTER_RECORD_SIZE - CHARACTER_NAME_OFFSET - 1));
}

namespace dv {
void reset_admin_state() {
  TaxTotal = TradeTotal = ProvinceRegencyTotal = PillageTotal = 0;
  UnitGoldUpkeep = RegencyForUpkeep = AdminCosts = 0;
  AdminTreasury = AdminRegency = 0;
  MaintCount = CastlesKept = OccupiedProvinceCount = 0;
  fTaxReveal = fTallyDone = 0;
  // Goes back to 1, not 0, since the list rows count from 1.
  ListTopRow[0] = ListTopRow[1] = ListTopRow[2] = 1;
  fRevealLayerFree = 1;
  g_gathered = AdminGathering{};
  iRealmScore = 0;
  fKeepPlayingShown = 0;
}
}  // namespace dv

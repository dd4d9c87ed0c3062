/*
 * Closes a turn's accounts for the realms in play and draws the order in which they stand for the
 * new turn. DoNPCAdmin frees the order table, then takes each realm in number order through settle
 * and draw_place; a player's realm is settled here only at rules level 0 but gets a place
 * regardless. Settling gathers province income, subtracts pay and upkeep, and covers a negative
 * treasury from regency and then by disbanding units. ProvinceIncome hands its figures over in
 * shared prov_ variables, which have to be read before the next call.
 */
#include "realm/administration.h"

#include <algorithm>

#include "gamestate/multimap.h"
#include "gamestate/admin.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/log.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "platform/timers.h"
#include "realm/realm_helpers.h"

namespace {

// These realms skip the payroll sum alone; the disbanding loop in settle does not ask this
// function.
bool keeps_no_payroll(int r) { return r == 17 || r == 19 || r == 23 || r == 24 || r == 26 || r == 29; }

const char* province_name_unchecked(int p) {
  const char* n = GameNameText(province[p].name);
  return n ? n : "";
}

// Income, upkeep, regency, bonus and bankruptcy of realm r.
void settle(int r) {
  RealmRecord& rr = realm[r];
  const char* name = RealmNameText(r);
  if (fVerbose)
    LogLineF("DoNPCAdmin %d - %s  starting regency:%04d  treasury:%06d", 1, name, static_cast<int>(rr.regency),
             static_cast<int>(rr.treasury));
  // Both are shared with other code; DoNPCAdmin saves them before the first realm and puts them
  // back after the last.
  TaxRevealCount = 999;
  TaxRowIndex = 0;

  // The difficulty bonus of a computer realm.
  if (!rr.player_held()) {
    const int difficulty = front_end().GameDifficulty();
    const int per_turn = difficulty <= 0 ? 5 : difficulty == 1 ? 10 : 15;
    // The bonus grows with the turn number: difficulty 1 on turn 12 adds 120, which is 12 gold
    // bars. It is paid before the treasury is read for the balance, so it can stave off
    // bankruptcy.
    SetRealmTreasury(r, int64_t{rr.treasury} + per_turn * std::max(0, static_cast<int>(iTurn)));
    if (rnd(5) == 0) SetRealmTreasury(r, int64_t{rr.treasury} + 500);
  }

  // The provinces.
  int32_t realm_tax = 0, trade = 0, regency_sum = 0;
  int holdings = 0, castles = 0, occupied = 0;
  // All provinces are visited, not just the realm's own, because holdings, castles and occupations
  // count wherever they lie. An owned province with a law and a guild holding adds 3 to holdings.
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const bool owned = static_cast<int>(province[p].owner()) == r;
    if (owned) ++holdings;
    TaxRowCache[0] = -1;
    ProvinceIncome(p, SYM_CASTLE, r);
    if (prov_castle >= 1) ++castles;
    holdings += (prov_law >= 1) + (prov_temple >= 1) + (prov_guild >= 1);
    if (static_cast<int>(province[p].realm2()) == r) ++occupied;
    if (owned && fVerbose)
      LogLineF("DoNPCAdmin %d - %s:%s  prov_tax:%04d  prov_trade:%04d  prov_reg:%04d", 2, name, province_name_unchecked(p),
               static_cast<int>(prov_tax), static_cast<int>(prov_trade), static_cast<int>(prov_reg));
    realm_tax += prov_tax;
    trade += prov_trade;
    regency_sum += prov_reg;
  }

  // The army's pay.
  int32_t payroll = 0;
  if (!keeps_no_payroll(r))
    for (int u = 1; u < MAX_UNITS; ++u) {
      const UnitRecord& x = units[u];
      // Only stack heads start a sum, since the walk below takes in the whole stack and members
      // would otherwise be paid twice.
      if (x.not_head() || static_cast<int>(x.Realm()) != r) continue;
      ForEachStackUnit(u, [&](int m) { payroll += UnitTypeUpkeep(static_cast<int>(units[m].Icon())); });
    }

  // Upkeep of holdings, castles, occupations and the court.
  const int court = std::min<int>(static_cast<int>(rr.court()), 4);
  const int maint_table = HoldingsMaintCost(holdings);
  const int32_t maint = maint_table + castles + occupied + CourtCost[court];

  // Regency.
  const int g = static_cast<int>(rr.regent());
  const int cap = ValidRegent(g) ? static_cast<int>(regents[g].regency_cap()) : 0;
  // The cap limits the turn's gain, not the reserve: a cap of 20, a sum of 35 and 40 in store give
  // 60. Without a valid regent the gain is held to 0 or less.
  int32_t R = std::min(cap, static_cast<int>(regency_sum)) + rr.regency;

  // Income and the working treasury.
  const int32_t income = realm_tax + trade - payroll - maint;
  rr.income = static_cast<int16_t>(std::clamp(income, -32768, 32767));
  const int32_t T0 = rr.treasury;
  // Income is in gold bars and the treasury in tenths, and the clamped 16-bit income is what
  // counts. A treasury of 100 with income -15 leaves -50.
  int32_t t = T0 + 10 * rr.income;

  // The figures in the log.
  if (fVerbose) {
    LogLineF("DoNPCAdmin %d - %s  realm_tax:%04d  trade:%04d  payroll:%04d  maint:%04d  Income:%04d", 3, name,
             static_cast<int>(realm_tax), static_cast<int>(trade), static_cast<int>(payroll), static_cast<int>(maint),
             static_cast<int>(income));
    LogLineF("                    HoldingsMaintCost[%ld]:%04d  castles:%04d  OccupPr:%04d  court:%04d",
             static_cast<long>(holdings), maint_table, castles, occupied, static_cast<int>(CourtCost[court]));
  }

  // Bankruptcy.
  if (t < 0) {
    // Five regency cover one unit of debt. Here it cannot more than cover it: t = -50 with R = 103
    // becomes t = -30 and R = 3, and units are then disbanded in index order until t reaches 0.
    if (5 * -t >= R) {
      t += R / 5;
      R %= 5;
      for (int u = 1; u < MAX_UNITS && t < 0; ++u) {
        if (static_cast<int>(units[u].Realm()) != r) continue;
        const int upkeep = UnitTypeUpkeep(static_cast<int>(units[u].Icon()));
        // Disbanding a unit without upkeep would bring in nothing.
        if (upkeep == 0) continue;
        t += upkeep;
        DeleteUnit(u, 0, 1);
        if (fVerbose) LogLineF("NPC Disbanding unit - %s  unit:%ld", name, static_cast<long>(u));
      }
      // Debt that remains when the units run out is written off.
      if (t < 0) t = 0;
    } else {
      // Regency outweighs the debt, and about half of what is left is turned into treasury at the
      // same rate. With t = -10 and R = 123, left is 73, so t becomes 7 and R becomes 73 - 35 =
      // 38.
      const int32_t left = R + 5 * t;
      t = left / 10;
      R = left - 5 * (left / 10);
    }
  }
  // The wild lands and realm 15 keep no regency.
  if (r == WILD_REALM || r == 15) R = 0;
  // The new regency and treasury; the muster allowance from the old treasury.
  SetRealmRegency(r, R);
  SetRealmTreasury(r, t);
  // T0 includes the computer realm's bonus but not this turn's income. The field is a byte, so 300
  // is stored as 255.
  rr.MusterAllowance = static_cast<uint8_t>(std::clamp<int32_t>(T0, 0, 255));
  if (fVerbose)
    LogLineF("DoNPCAdmin %d - %s  regency:%04d  treasury:%06d", 4, name, static_cast<int>(rr.regency),
             static_cast<int>(rr.treasury));
}

// A free slot of RealmOrder for realm r, drawn at random.
void draw_place(int r) {
  int slot = 0;
  // The draws end at a free slot; a generator that keeps missing (which a
  // scripted one may) takes the first free one.
  for (int tries = 0; tries < 10000; ++tries) {
    const int s = rnd(MATRIX_COLUMNS);
    if (s >= 1 && RealmOrder[s] == REALM_ORDER_FREE) {
      slot = s;
      break;
    }
  }
  for (int s = 1; s < MATRIX_COLUMNS && !slot; ++s)
    if (RealmOrder[s] == REALM_ORDER_FREE) slot = s;
  // With no free slot the realm goes without a place.
  if (!slot) return;
  RealmOrder[slot] = static_cast<uint8_t>(r);
  if (fVerbose)
    LogLineF("DoNPCAdmin %d - %s is realm #%ld in the realm order\n", 5, RealmNameText(r), static_cast<long>(slot));
}

}  // namespace

void DoNPCAdmin() {
  const int32_t keep_reveal = TaxRevealCount;
  const int16_t keep_row = TaxRowIndex;
  // Slot 0 is not open to realms: draw_place accepts slots from 1 up.
  RealmOrder[0] = 0;
  for (int i = 1; i < MATRIX_COLUMNS; ++i) RealmOrder[i] = REALM_ORDER_FREE;
  const int rules = RulesLevel();
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    // Timers and network messages are served between realms, so the long loop does not hold them
    // up.
    service_timers();
    net_session().LookForMessages();
    if (!realm[r].in_play()) continue;
    NextRandSeed("mapai", 262);
    if (!realm[r].player_held() || rules == 0) settle(r);
    draw_place(r);
  }
  if (fVerbose) {
    LogLineF("DoNPCAdmin %d - Order for new turn:  ", 6);
    // The bound keeps a slot value that is no realm number from reaching RealmNameText.
    for (int i = 0; i < MATRIX_COLUMNS; ++i)
      LogLineF("             #%ld - %s", static_cast<long>(i),
               RealmOrder[i] < MATRIX_COLUMNS ? RealmNameText(RealmOrder[i]) : "unused");
  }
  RealmOrderCursor = 0;
  TaxRevealCount = keep_reveal;
  TaxRowIndex = keep_row;
}

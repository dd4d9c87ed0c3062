// The administration of the home realm: the working values the side panel's
// lists gather (tax, trade, pillage, upkeep, costs and regency), the tally
// of them, what the panel's check boxes change, leaving the administration
// for the action phase, and the end of the domain turn. The panel and its
// buttons are the realm map's (domain/admin_panel.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- working values of the administration ----
extern int32_t TaxTotal, TradeTotal, ProvinceRegencyTotal, PillageTotal;
extern int32_t UnitGoldUpkeep, RegencyForUpkeep, AdminCosts;
extern int32_t AdminTreasury, AdminRegency;
extern int16_t MaintCount, CastlesKept, OccupiedProvinceCount;
extern int32_t fTaxReveal, fTallyDone;
extern int32_t ListTopRow[3];
extern int32_t fRevealLayerFree;

// ---- tables ----
extern const uint8_t LoyaltyColour[4];
extern const uint8_t EventColour[5];
extern const uint8_t RelationNameColour[6];
extern const int16_t CourtCost[5];
// Holding maintenance by the count of provinces and holdings kept.
int HoldingsMaintCost(int count);
// Tribute balance of the home realm: what the others owe it less what it owes.
int TributeBalance(int home);
// The province's event glyph kind (0..4), -1 for none.
int ProvinceEventKind(int province);

// ---- the tally ----
// The administration's tally of the totals its lists gathered: the costs
// (court, occupations, castles kept and holdings' upkeep, less the tribute
// balance), the turn's income, the treasury after it and the regency after
// upkeep, with the parts the finances panel shows.
struct AdminTally {
  int tribute = 0;       // what the others owe the home realm less what it owes
  int court = 0;         // the court's level, 0..4
  int maint = 0;         // the holdings' upkeep
  int costs = 0;         // AdminCosts
  int income = 0;        // the turn's income (the realm's income word)
  int32_t treasury = 0;  // the treasury after the income (AdminTreasury)
  int regency_cap = 0;   // the acting regent's cap, and its bonus
  int regency_bonus = 0;
  int32_t regency = 0;  // the regency after upkeep (AdminRegency)
};
// Reckons the home realm's tally and keeps it where the turn reads it: the
// realm's income, AdminCosts, AdminTreasury and AdminRegency. Changes
// nothing else; the home realm must be valid.
AdminTally TallyAdministration();

// ---- the gathering ----
// The rows a page of the province and occupation lists holds.

// A row of the province list (modes 0, 2 and 3): the province and its yield
// as the row reckoned it.
struct AdminProvinceRow {
  int16_t province = 0;
  int8_t group = 0;  // 0 owned, 1 occupied, 2 only a holding kept
  // The realm's holdings' levels, -1 where it has none.
  int32_t castle = -1, law = -1, temple = -1, guild = -1, source = -1;
  // The regency and trade it gives, and the realm's units in it.
  int32_t regency = 0, trade = 0, units = 0;
  // The tax as the row shows it: on the provinces panel the law claims are
  // in it.
  int32_t tax = 0;
  int32_t claims_in = 0, claims_out = 0, home_law = -1, rival_law = -1;
  // The loyalty forecast of the provinces panel (the rows the realm owns or
  // occupies).
  int32_t loyalty_step = 0;
};
// A row of the occupation list (mode 4): the province and its tax at the
// highest level.
struct AdminOccupationRow {
  int16_t province = 0;
  int16_t row = 0;  // the row's number in the whole list, from 1
  int32_t tax = 0;
};
// A row of the army list: a unit and the head of its stack.
struct AdminArmyRow {
  int16_t unit = 0;
  int16_t head = 0;
};
// What the administration's lists gathered for the panel to show.
struct AdminGathering {
  std::vector<AdminProvinceRow> provinces;  // every row, in the list's order
  std::vector<AdminOccupationRow> occupations;
  int occupation_rows = 0;  // rows of the whole occupation list
  std::vector<AdminArmyRow> armies;
  AdminTally tally;
};
// Reckons the administration of panel mode `mode` (0, 2..5) at the panel's
// width: the working values its lists gather (tax, trade, regency, pillage,
// upkeep, holdings and castles kept, the row count), the rows, and the
// tally. What the lists settle changes the game: the provinces panel takes
// the tax level off contested and pillaged provinces, the occupation list
// clears the contest and pillage marks where the realm cannot act, and the
// army list counts a unit without upkeep as paid: on every row, whichever
// page of the list is shown. The tax reveal's rows are rolled as the reveal
// uncovers them. Without a valid home realm nothing is gathered.
const AdminGathering& GatherAdministration(int mode, int panel_width);
// What the last gathering gave.
const AdminGathering& AdministrationGathered();

// ---- the end of the turn ----
extern int16_t iRealmScore;
// The score that wins the game (300 + 100 x difficulty; the game options set
// it when they are applied).
extern int32_t iVictoryScore;
extern int32_t fKeepPlayingShown;
extern const int8_t TaxLoyaltyStep[3];
extern const int8_t TaxLoyaltyFall[3];
void EndOfDomainTurn();
// The loyalty step of province p for the realm in HomeRealm: the change s
// before it is added (the panel's forecast); with apply set the loyalty is
// stored and, with events set, reported.
int LoyaltyStep(int province, bool apply, bool events);
// Realm a is at peace with b (the end of turn's own test).
bool EndTurnAtPeace(int a, int b);

// ---- the administration ----
// Leaves the administration for the action phase (the End button, once the
// treasury and regency allow it): the contests and pillage of the marked
// provinces, the large treasury's spending, the treasury and regency kept
// and published, the unpaid units dismissed, and the phase words set.
void EndAdministration();
void MarkHomeProvinces();
// Takes tribute from the realms that owe it while the working treasury is
// negative.
void CallInTribute();
// The unit's name on the panels (at most 29 characters; two buffers in turn).
const char* UnitDisplayName(int unit);
// The name of a unit's type (its icon's name text), leaders included.
const char* UnitTypeNameOf(int unit);
// The regent's name: the custom name of its character record ("" none).
std::string RegentName(int regent);

// What the panel's check boxes and arrows change (region handlers).
intptr_t AdjTaxLevel(intptr_t province, intptr_t level);
intptr_t ToggleCastleUpkeep(intptr_t province, intptr_t);
intptr_t ToggleLawClaim(intptr_t province, intptr_t);
intptr_t ToggleOccupation(intptr_t province, intptr_t);
intptr_t ToggleContest(intptr_t province, intptr_t);
intptr_t TogglePillage(intptr_t province, intptr_t);
intptr_t SetUnitUpkeepMark(intptr_t unit, intptr_t type);
intptr_t AdjustCourtLevel(intptr_t step, intptr_t);
intptr_t ToggleRealmUnitMark(intptr_t realm, intptr_t value);
intptr_t ToggleRealmHoldingMark(intptr_t realm, intptr_t value);
intptr_t ListPageButton(intptr_t list, intptr_t step);
// Raises the regent's regency cap by one (the answer "yes" of the question).
void RaiseRegencyCap();
// The realm filter's "all" boxes: bit 0 units of 0..34, bit 1 holdings of
// 0..34, bit 2 holdings of 35..51.
uint16_t RealmFilterAllMarks();

namespace dv {
void reset_admin_state();
}  // namespace dv

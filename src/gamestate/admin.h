// The administration of the home realm: the working values the side panel's
// lists gather (tax, trade, pillage, upkeep, costs and regency), the tally
// of them, what the panel's check boxes change, leaving the administration
// for the action phase, and the end of the domain turn. The panel and its
// buttons are the realm map's (domain/admin_panel.h).
#pragma once
#include <cstdint>
#include <string>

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

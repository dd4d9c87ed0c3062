// The yield of a province to a realm (regency, trade, tax and the claims of
// law holdings), the building of castles across turns, and the small record
// operations on holdings, regard and stacks that the domain turn's rules
// share with the realm actions.
#pragma once
#include <cstdint>

// ---- results of ProvinceIncome (overwritten by every call) ----
extern int32_t prov_reg, prov_tax, prov_trade, prov_units;
extern int32_t prov_castle, prov_law, prov_temple, prov_guild, prov_source;
extern int32_t home_law_level, rival_law_level;
extern int32_t law_claims_in, law_claims_out;

// ---- the tax cache shared with the administration panel ----
// The row of the province list being reckoned; the number of rows after the
// list. TaxRevealCount (domain screen) counts the rows revealed.
extern int16_t TaxRowIndex;
constexpr int TAX_ROW_CACHE_SIZE = 256;
// Total tax rolled for each row, -1 when not rolled.
extern int16_t TaxRowCache[TAX_ROW_CACHE_SIZE];

// Gold upkeep by unit type 0..29 (gold bars a turn).
constexpr int UNIT_TYPE_COUNT = 30;
extern const int16_t UnitUpkeep[UNIT_TYPE_COUNT];
// Gold upkeep of a unit icon (types 30 and above, the led characters, cost
// nothing).
int UnitTypeUpkeep(int icon);

// Reckons what the province yields to the realm. Returns the index of that
// realm's holding of the given kind in the province (the last in chain
// order), or -1.
int ProvinceIncome(int province, int kind, int realm);
// The same for the realm in HomeRealm (the player's panels).
int ProvinceIncome(int province, int kind);
// Draws every castle's payment for the coming turn (0 while a stack hostile
// to its owner stands in its province).
void DrawCastlePayments();
// Pays each castle under construction and raises its level (on the master
// only in a network game).
int UpdatingFortify();

// ---- record operations shared with the realm actions ----
// Repairs the province's holding chain: a first holding or a link leading
// outside the table or back into the chain is cut (published).
void MarkProvinceHoldings(int province);
// Takes the holding out of its province's chain and frees its record.
void RemoveHolding(int province, int holding, int send);
// Lowers law, guild and temple holdings whose summed level passes the
// province's level.
void ClampHoldingLevels(int province, int send);
// Goodwill of realm b toward a (clears a pending hostile mark instead).
void ImproveRegard(int a, int b, int send);
// Realm victim remembers a hostile act of actor.
void MarkHostileAct(int victim, int actor, int send);
// Units of the realm (254: any) in the province, each stack counting its
// head twice; stacks are placed where their route leads.
int WeightedUnitsHere(int province, int realm);
// True when a stack of a realm not at peace with the owner stands in the
// province.
bool HostileStackInProvince(int province, int owner);
// True when one of realm a's provinces borders one of realm b's (a passable
// link, crossing cost below 100).
bool RealmsBorder(int a, int b);

// Map symbol of a holding of the kind at the level (kind + min(level, 7) / 2).
inline int HoldingLevelSymbol(int kind, int level) { return kind + (level < 7 ? level : 7) / 2; }

namespace dv {
void reset_province_rules_state();
}

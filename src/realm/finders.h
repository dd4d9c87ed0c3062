// What the computer realms look for and how they pay: searches over the
// provinces, the holding chains and the units for the acting realm
// (ActingRealm), the payment test and the payment, the triggers that force a
// mode, and the relation tests they share. Results go to the shared targets
// below (TargetUnit and TargetProvince are the realm map's, shared with the
// player's move orders).
#pragma once
#include <cstdint>

#include "gamestate/records.h"

constexpr int ANY_REALM = 254;

// ---- shared targets (not saved) ----
extern uint8_t TargetRealm;       // 254: any realm
extern uint8_t SecondProvince;    // start of a road or trade route
extern int16_t TargetHolding;
extern int16_t SecondHolding;
extern uint8_t TargetUnitProvince;  // where FindUnit found TargetUnit
extern uint8_t TriggerRealm;        // set by some trigger bits
extern uint8_t TriggerTarget;       // the realm the fired trigger named
// Totals of the last AIUnitsHere.
extern int32_t UnitStrength;
extern int16_t UnitStackCount;

// ---- tables by unit type 0..29 ----
extern const int16_t UnitTypeCost[30];
extern const int16_t MusterMinLevel[30];

// ---- relations as the computer realms see them ----
// Crossing cost of a link kind (255 for a kind outside the table).
int LinkCost(int kind);
inline bool LinkPassable(int kind) { return LinkCost(kind) < 100; }
// a and b unfriendly: level of a toward b below 3, a pair outside the matrix
// that differs, or either being the wildcard 254.
bool AIUnfriendly(int a, int b);
// Squared distance between the map points of two provinces.
int ProvinceDistanceSq(int a, int b);

// ---- searches ----
// Units of the realm (254: any) whose stacks lead to the province, each stack
// counting its head twice; sets UnitStrength (cost of the counted units, the
// head's twice) and UnitStackCount.
int AIUnitsHere(int province, int realm);
bool ProvinceBordersRealm(int province, int realm, int action, int mode);
// Greedy walk from start toward goal; the number of steps it took.
int ProvinceDistance(int start, int goal, int depth, bool any_link);
// Whether the acting realm has a source (source true) or temple there of at
// least that level.
bool HasMagicHolding(int province, bool source, int level);
bool FindProvince(int action);
bool FindUnit(int realm, int action);
bool FindNotHolding(int realm, int kind, bool any_owner);
bool FindHolding(int province_owner, int holding_owner, int province, int kind, bool highest);
bool CheckHoldLevels(int province, int kind);
bool FindTradePartner(int mode);
bool FindRealm();
bool FindEnemyRealm(int acting, int action);
int FindWeakestHolding();
int FindHoldingToClaim(int realm, int excluded);
bool TestInvaded(int realm);
// Whether realm a's units may enter province p of owner b.
bool CanEnterProvince(int a, int b, int p);
// A realm (1..51) that meets the condition seen from ActingRealm, or 0.
int TestTriggers(uint16_t condition);

// ---- payments ----
bool CanAfford(int gold, int regency, int allowance, int realm);
void PayForIt(int realm, int gold, int regency, int allowance);

namespace dv {
void reset_realm_finders();
}

// The combat results table: one attack of a battle unit on another becomes
// a result code by a roll of 0..8, the two units' combat groups and the
// difference of attack and defence.
#pragma once
#include <cstdint>

// 0 no effect, 1 the attacker recoils, 2 the defender loses 4, 3 the
// defender routs and loses 4, 4 the defender loses 7.
enum CombatResultCode : int8_t { CR_NONE = 0, CR_RECOIL = 1, CR_LOSS = 2, CR_ROUT = 3, CR_HEAVY_LOSS = 4 };

// 9 blocks of 77 bytes, one per roll; a block holds 11 rows of 7 bytes, row
// attacker group x 4 + defender group, byte difference + 3 (rows 3 and 7
// are never read).
constexpr int COMBAT_RESULTS_SIZE = 9 * 77;
extern const int8_t CombatResultsTable[COMBAT_RESULTS_SIZE];

// The code at (roll, groups, difference clamped to -3..+3); groups outside
// 0..2 and rolls outside 0..8 read as 0.
int CombatResultAt(int roll, int attacker_group, int defender_group, int difference);
// One attack: draws the roll (one draw of the game's generator) and reads
// the table.
int LookupCombatResult(int32_t attacker_group, int32_t attack, int32_t defender_group, int32_t defence);

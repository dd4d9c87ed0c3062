#include "battle/combat_table.h"

#include <algorithm>

#include "platform/random.h"

const int8_t CombatResultsTable[COMBAT_RESULTS_SIZE] = {
    // roll 0
    0, 2, 2, 0, 2, 0, 2,  // attacker 0, defender 0
    2, 0, 1, 0, 2, 0, 0,  // attacker 0, defender 1
    0, 1, 0, 0, 2, 2, 4,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    0, 2, 0, 2, 3, 3, 4,  // attacker 1, defender 0
    1, 0, 0, 3, 4, 2, 3,  // attacker 1, defender 1
    2, 1, 2, 2, 2, 2, 2,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    1, 0, 2, 1, 0, 2, 2,  // attacker 2, defender 0
    0, 1, 2, 2, 1, 4, 2,  // attacker 2, defender 1
    1, 2, 0, 2, 0, 2, 3,  // attacker 2, defender 2
    // roll 1
    1, 0, 2, 1, 0, 2, 4,  // attacker 0, defender 0
    0, 1, 2, 2, 1, 2, 3,  // attacker 0, defender 1
    1, 2, 0, 2, 0, 3, 2,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    2, 1, 1, 0, 2, 2, 2,  // attacker 1, defender 0
    0, 0, 0, 0, 2, 0, 3,  // attacker 1, defender 1
    0, 1, 0, 2, 3, 2, 2,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    2, 0, 2, 2, 2, 4, 4,  // attacker 2, defender 0
    0, 0, 0, 0, 0, 0, 0,  // attacker 2, defender 1
    0, 0, 0, 0, 0, 0, 0,  // attacker 2, defender 2
    // roll 2
    0, 1, 0, 2, 3, 3, 2,  // attacker 0, defender 0
    1, 2, 0, 3, 4, 0, 2,  // attacker 0, defender 1
    2, 0, 2, 2, 2, 2, 3,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    1, 1, 2, 1, 0, 2, 2,  // attacker 1, defender 0
    0, 2, 2, 2, 1, 2, 0,  // attacker 1, defender 1
    1, 0, 0, 2, 0, 3, 4,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    0, 2, 2, 0, 2, 3, 4,  // attacker 2, defender 0
    0, 0, 1, 0, 2, 2, 3,  // attacker 2, defender 1
    2, 1, 0, 0, 2, 0, 2,  // attacker 2, defender 2
    // roll 3
    1, 2, 2, 0, 2, 2, 3,  // attacker 0, defender 0
    0, 0, 2, 1, 0, 2, 4,  // attacker 0, defender 1
    0, 1, 0, 0, 2, 2, 2,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    0, 2, 0, 2, 0, 0, 2,  // attacker 1, defender 0
    1, 0, 2, 0, 4, 4, 2,  // attacker 1, defender 1
    2, 1, 0, 3, 2, 2, 4,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    2, 0, 0, 2, 0, 2, 0,  // attacker 2, defender 0
    0, 1, 2, 2, 3, 3, 3,  // attacker 2, defender 1
    1, 2, 1, 2, 1, 0, 2,  // attacker 2, defender 2
    // roll 4
    2, 0, 0, 2, 0, 2, 2,  // attacker 0, defender 0
    0, 1, 2, 2, 3, 2, 2,  // attacker 0, defender 1
    1, 2, 1, 2, 1, 3, 4,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    1, 0, 2, 0, 2, 2, 0,  // attacker 1, defender 0
    0, 1, 2, 1, 0, 3, 3,  // attacker 1, defender 1
    0, 2, 0, 0, 2, 4, 2,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    0, 1, 0, 2, 2, 0, 3,  // attacker 2, defender 0
    1, 2, 0, 0, 2, 0, 4,  // attacker 2, defender 1
    2, 0, 2, 3, 4, 3, 2,  // attacker 2, defender 2
    // roll 5
    0, 2, 1, 3, 4, 3, 4,  // attacker 0, defender 0
    2, 0, 0, 0, 2, 3, 2,  // attacker 0, defender 1
    0, 0, 2, 0, 2, 0, 0,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    2, 2, 0, 2, 1, 1, 2,  // attacker 1, defender 0
    1, 0, 0, 2, 2, 2, 2,  // attacker 1, defender 1
    1, 0, 2, 2, 3, 3, 3,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    1, 0, 0, 0, 2, 2, 3,  // attacker 2, defender 0
    0, 0, 0, 2, 0, 0, 4,  // attacker 2, defender 1
    0, 2, 2, 1, 0, 0, 2,  // attacker 2, defender 2
    // roll 6
    0, 1, 0, 2, 4, 0, 0,  // attacker 0, defender 0
    1, 2, 0, 0, 2, 3, 3,  // attacker 0, defender 1
    2, 0, 2, 3, 2, 2, 2,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    2, 1, 0, 2, 1, 2, 3,  // attacker 1, defender 0
    0, 2, 2, 2, 2, 2, 4,  // attacker 1, defender 1
    1, 0, 1, 2, 3, 0, 2,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    1, 2, 2, 0, 2, 3, 2,  // attacker 2, defender 0
    0, 0, 0, 1, 0, 2, 2,  // attacker 2, defender 1
    0, 1, 1, 0, 0, 2, 4,  // attacker 2, defender 2
    // roll 7
    2, 0, 0, 2, 1, 4, 3,  // attacker 0, defender 0
    1, 2, 0, 2, 2, 4, 4,  // attacker 0, defender 1
    1, 0, 2, 2, 3, 0, 2,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    1, 0, 2, 0, 2, 2, 4,  // attacker 1, defender 0
    0, 2, 2, 2, 0, 0, 2,  // attacker 1, defender 1
    0, 0, 0, 1, 0, 3, 0,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    0, 2, 1, 3, 4, 4, 2,  // attacker 2, defender 0
    2, 0, 0, 0, 2, 2, 2,  // attacker 2, defender 1
    0, 0, 2, 0, 2, 3, 3,  // attacker 2, defender 2
    // roll 8
    1, 0, 2, 0, 2, 2, 2,  // attacker 0, defender 0
    0, 0, 2, 1, 0, 2, 2,  // attacker 0, defender 1
    0, 2, 0, 2, 0, 4, 3,  // attacker 0, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    0, 0, 1, 3, 4, 3, 3,  // attacker 1, defender 0
    2, 0, 0, 0, 2, 3, 4,  // attacker 1, defender 1
    0, 2, 2, 0, 2, 0, 2,  // attacker 1, defender 2
    0, 0, 0, 0, 0, 0, 0,  // never read
    2, 0, 0, 2, 1, 2, 4,  // attacker 2, defender 0
    1, 2, 0, 2, 2, 0, 2,  // attacker 2, defender 1
    1, 0, 2, 2, 3, 2, 0,  // attacker 2, defender 2
};

int CombatResultAt(int roll, int attacker_group, int defender_group, int difference) {
  if (roll < 0 || roll > 8 || attacker_group < 0 || attacker_group > 2 || defender_group < 0 || defender_group > 2)
    return CR_NONE;
  const int d = std::clamp(difference, -3, 3);
  return CombatResultsTable[roll * 77 + attacker_group * 28 + defender_group * 7 + d + 3];
}

int LookupCombatResult(int32_t attacker_group, int32_t attack, int32_t defender_group, int32_t defence) {
  const int roll = static_cast<int>((static_cast<int64_t>(game_rand() & 0x7FFF) * 9) >> 15);
  const int64_t diff = static_cast<int64_t>(attack) - defence;
  return CombatResultAt(roll, attacker_group, defender_group, static_cast<int>(std::clamp<int64_t>(diff, -3, 3)));
}

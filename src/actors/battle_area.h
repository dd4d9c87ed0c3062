// The type-specific fields of the avatars of a field battle: a battle unit
// (behaviour type 3) and one figure of its formation, a trooper (type 5).
// They live in the avatar record's type area; the battle code reads and
// writes them, the avatar code frees what a unit still owns when it is
// destroyed (its trooper array and its card picture).
#pragma once
#include <cstdint>

struct BattleUnitArea {
  uint8_t made;          // 1 once MakeBattleUnits made the avatar a battle unit
  int16_t troopCount;    // formation slots (formRows x formCols)
  int16_t troopers;      // memory handle of troopCount trooper handles, -1 none
  int16_t battleKind;    // thing kind of the troopers
  int16_t engagedKind;   // battleKind of the enemy last engaged
  int16_t cardPicture;   // resource handle of the war card picture, -1 none
  int16_t formRows, formCols;
  int16_t row, col;       // grid cell; row -1 (home) or 3 (enemy) off the grid
  int16_t stepRow, stepCol;
  int32_t cellX, cellY;   // the point the unit marches to
  int16_t moveSpeed;
  int16_t stepLength;
  int32_t nextAttackTime;  // battle clock
  int32_t magicReadyTime;
  int32_t missileReadyTime;
  int32_t spellsLeft;
  int16_t unitIndex;
  int16_t combatClass;
  int16_t unitType;
  int16_t fullStrength, strength;
  int16_t pendingLosses;
  int16_t recoilCount;
  int16_t pendingAction;  // 0 none, 3 volley, 5..10 spell
  int16_t actionSpellType, actionSpellPower;  // the spell of the pending action
  int16_t readyCueGiven;
  uint8_t sharedHit;  // the spell hit came from the unit it is engaged with
  int32_t deployed;
};

struct TrooperArea {
  int16_t leaderUnit;  // handle of the battle unit
  int32_t formSlotX, formSlotY;
  int32_t formFacing;
  uint32_t gestureClock;
  int16_t troopAction;  // 0 none, 3 volley
};

// The yield of the domain: the tax dice of a province by its level and tax
// level, the income dice of temple and guild holdings, the start items that
// a network game places into the characters' inventories, and the snapshot
// of the regard matrix kept for the advisors.
#pragma once
#include <cstdint>

#include "gamestate/records.h"
#include "platform/dice.h"

extern const DiceRecord ProvinceTaxDice[11][3];
extern const DiceRecord HoldingIncomeDice[7][5];

struct StartItemRow {
  int16_t row;       // catalogue row of the item
  int16_t mode;      // non-zero: the class rule below
  uint8_t class1;    // with mode: a regent with this class code may receive it
  uint8_t class2;    // ... or with this one (0 admits a regent without a second class)
  uint8_t excluded;  // without mode: a regent of this class may not
  int32_t placed;
};
constexpr int START_ITEM_ROWS = 27;
constexpr int START_ITEM_CANDIDATES = 17;
extern StartItemRow StartItemTable[START_ITEM_ROWS];
extern const uint8_t StartItemCandidates[START_ITEM_CANDIDATES];
extern const DiceRecord StartItemDice;
extern int32_t ItemsPlaced;
extern uint8_t RegardSnapshot[REALM_COUNT][MATRIX_COLUMNS];

// Modes: 1 the highest result, -1 the lowest, anything else a roll. Results
// below 0 are 0.
int16_t ProvinceTaxRoll(int level, int tax, int mode);
int16_t ProvinceTaxAverage(int level, int tax);
// A province of level 0 (or below) and a holding of level 0 or below bring
// nothing.
int16_t HoldingIncomeRoll(int province_level, int holding_level, int mode);
int16_t HoldingIncomeAverage(int province_level, int holding_level);

// True when the regent with class codes c1 and c2 (c2 0 for one class) may
// receive the row's item.
bool StartItemAllowed(const StartItemRow& row, int c1, int c2);
void ResetItemPlacement();
void PlaceStartItems();
void MarkItemsPlaced();
void TakeRegardSnapshot();
void ResetReportShown();
// Set once a province baseline has been taken.
extern int32_t fReportBaselineTaken;

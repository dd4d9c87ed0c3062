/*
 * Turns province and holding levels into yields and hands out the start items. A yield call picks
 * a DiceRecord from one of the two tables, then rolls it, takes an extreme or averages it, and no
 * result falls below 0. PlaceStartItems walks the candidate regents and marks the rows it gives
 * away in StartItemTable, with ItemsPlaced as the gate against a second run. The characters must
 * be loaded first, since AddItemToRegent refuses otherwise and the gate closes all the same.
 */
#include "gamestate/domain_dice.h"

#include <cstring>

#include "gamestate/charstore.h"
#include "platform/random.h"

namespace {
constexpr DiceRecord d(int count, int sides, int bonus) {
  return DiceRecord{static_cast<int8_t>(count), static_cast<int8_t>(sides), static_cast<int8_t>(bonus)};
}
constexpr DiceRecord none = d(0, 0, 0);
}  // namespace

// From level 2 up each row is the row above moved one column left with a stronger die added, so
// one tax step is worth one level: level 4 at tax 2 and level 6 at tax 0 both roll 1d6+1.
const DiceRecord ProvinceTaxDice[11][3] = {
    {none, none, d(1, 3, -2)},
    {d(1, 3, -2), d(1, 3, -1), d(1, 3, 0)},
    {d(1, 3, -1), d(1, 3, 0), d(1, 4, 0)},
    {d(1, 3, 0), d(1, 4, 0), d(1, 4, 1)},
    {d(1, 4, 0), d(1, 4, 1), d(1, 6, 1)},
    {d(1, 4, 1), d(1, 6, 1), d(1, 8, 1)},
    {d(1, 6, 1), d(1, 8, 1), d(1, 10, 1)},
    {d(1, 8, 1), d(1, 10, 1), d(1, 12, 1)},
    {d(1, 10, 1), d(1, 12, 1), d(2, 8, 0)},
    {d(1, 12, 1), d(2, 8, 0), d(2, 8, 2)},
    {d(2, 8, 0), d(2, 8, 2), d(2, 10, 2)},
};

const DiceRecord HoldingIncomeDice[7][5] = {
    {d(1, 3, -2), none, none, none, none},
    {d(1, 2, -1), d(1, 2, 0), none, none, none},
    {d(1, 2, -1), d(1, 3, 0), d(1, 4, 0), none, none},
    {d(1, 2, 0), d(1, 3, 0), d(1, 4, 0), d(1, 6, 0), none},
    {d(1, 2, 0), d(1, 3, 0), d(1, 4, 0), d(1, 6, 0), none},
    {d(1, 2, 0), d(1, 3, 0), d(2, 2, 0), d(2, 3, 0), d(2, 4, 1)},
    {d(1, 3, 0), d(1, 2, 1), d(1, 4, 1), d(1, 6, 1), d(2, 4, 2)},
};

namespace {
constexpr StartItemRow any_row(int row) { return StartItemRow{static_cast<int16_t>(row), 0, 0, 0, 0, 0}; }
constexpr StartItemRow class_row(int row, int c1, int c2) {
  return StartItemRow{static_cast<int16_t>(row), 1, static_cast<uint8_t>(c1), static_cast<uint8_t>(c2), 0, 0};
}
}  // namespace

StartItemRow StartItemTable[START_ITEM_ROWS] = {
    class_row(104, 5, 0), class_row(105, 4, 5), any_row(106),         class_row(107, 1, 0), class_row(108, 1, 0),
    any_row(109),         any_row(110),         class_row(111, 4, 0), any_row(112),         any_row(113),
    any_row(114),         any_row(115),         class_row(116, 1, 0), class_row(117, 5, 0), any_row(118),
    {119, 0, 0, 0, 4, 0}, any_row(120),         any_row(121),         class_row(123, 1, 0), class_row(124, 5, 0),
    class_row(125, 1, 0), class_row(126, 1, 0), any_row(127),         any_row(128),         any_row(236),
    any_row(237),         any_row(238),
};

// "EFGJKLMNPQRSTVYZ[" as regent indexes.
const uint8_t StartItemCandidates[START_ITEM_CANDIDATES] = {69, 70, 71, 74, 75, 76, 77, 78, 80,
                                                            81, 82, 83, 84, 86, 89, 90, 91};
const DiceRecord StartItemDice = d(1, 6, 0);
int32_t ItemsPlaced = 0;
uint8_t RegardSnapshot[REALM_COUNT][MATRIX_COLUMNS];

namespace {
// Modes 1 and -1 work out the extremes without a roll. For 1d3-2 they are 1*3-2 = 1 and 1-2 = -1,
// the latter raised to 0.
int16_t read_dice(const DiceRecord& dice, int mode) {
  int v;
  if (mode == 1)
    v = dice.count * dice.sides + dice.bonus;
  else if (mode == -1)
    v = dice.count + dice.bonus;
  else
    v = DiceRoll(dice);
  return static_cast<int16_t>(v < 0 ? 0 : v);
}
// The floor applies to the finished average, not to single results, so this can differ from the
// mean of many rolls.
int16_t average(const DiceRecord& dice) {
  const int v = DiceAverage(dice);
  return static_cast<int16_t>(v < 0 ? 0 : v);
}

const DiceRecord& tax_dice(int level, int tax) {
  if (level < 0) level = 0;
  if (level > 10) level = 10;
  if (tax < 0) tax = 0;
  if (tax > 2) tax = 2;
  return ProvinceTaxDice[level][tax];
}

// Null when the holding brings nothing.
const DiceRecord* income_dice(int province_level, int holding_level) {
  // Must come before the index arithmetic, since a level of 0 would index -1.
  if (holding_level <= 0 || province_level <= 0) return nullptr;
  // Holding levels 1 to 4 take columns 0 to 3, level 5 shares column 3 with level 4, and 6 or more
  // take column 4.
  const int column = holding_level <= 4 ? holding_level - 1 : (holding_level == 5 ? 3 : 4);
  const int row = province_level <= 7 ? province_level - 1 : 5;
  return &HoldingIncomeDice[row][column];
}
}  // namespace

int16_t ProvinceTaxRoll(int level, int tax, int mode) { return read_dice(tax_dice(level, tax), mode); }
int16_t ProvinceTaxAverage(int level, int tax) { return average(tax_dice(level, tax)); }

int16_t HoldingIncomeRoll(int province_level, int holding_level, int mode) {
  const DiceRecord* dice = income_dice(province_level, holding_level);
  return dice ? read_dice(*dice, mode) : 0;
}
int16_t HoldingIncomeAverage(int province_level, int holding_level) {
  const DiceRecord* dice = income_dice(province_level, holding_level);
  return dice ? average(*dice) : 0;
}

bool StartItemAllowed(const StartItemRow& row, int c1, int c2) {
  if (row.placed) return false;
  // A row's class2 of 0 equals the c2 of a one-class regent, so row 104 (5, 0) admits any regent
  // with c2 0 as well as class 5.
  if (row.mode != 0) return c1 == row.class1 || c1 == row.class2 || c2 == row.class1 || c2 == row.class2;
  return row.excluded == 0 || (row.excluded != c1 && row.excluded != c2);
}

// Both kinds of mark must go: with ItemsPlaced alone cleared, the next placement would still find
// the old rows taken.
void ResetItemPlacement() {
  for (StartItemRow& r : StartItemTable) r.placed = 0;
  ItemsPlaced = 0;
}

void PlaceStartItems() {
  if (ItemsPlaced) return;
  const int n = START_ITEM_ROWS;
  for (uint8_t g : StartItemCandidates) {
    if (DiceRoll(StartItemDice) < 4) continue;
    const int c1 = static_cast<int>(regents[g].class1());
    const int c2 = static_cast<int>(regents[g].class2());
    // Scales a game_rand() of 0 to 32767 to a start row of 0 to 26 (16384 gives 13); the search
    // then wraps round to row 0.
    const int k = (game_rand() * n) >> 15;
    int found = -1;
    for (int i = k; i < n && found < 0; ++i)
      if (StartItemAllowed(StartItemTable[i], c1, c2)) found = i;
    for (int i = 0; i < n && found < 0; ++i)
      if (StartItemAllowed(StartItemTable[i], c1, c2)) found = i;
    if (found < 0) continue;
    // A refused item stays unplaced for a later candidate, while this regent goes without.
    if (!AddItemToRegent(g, StartItemTable[found].row, 1)) continue;
    StartItemTable[found].placed = 1;
  }
  ItemsPlaced = 1;
}

void MarkItemsPlaced() { ItemsPlaced = 1; }

void TakeRegardSnapshot() { std::memcpy(RegardSnapshot, RealmReaction, sizeof RegardSnapshot); }

// The next opening of the advisors takes a new province baseline.
int32_t fReportBaselineTaken = 0;

void ResetReportShown() { fReportBaselineTaken = 0; }

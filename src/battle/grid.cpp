/*
 * Holds the battlefield's shared tables and answers questions about them. Cell reads and writes by
 * row and column go through a bounds check, so a caller may ask about a place off the grid and
 * gets -1 or no effect. The reserves are plain slot lists where -1 marks a free slot. Nothing here
 * keeps grid and reserves in step: code that moves a unit between them must change both.
 */
#include "battle/grid.h"

#include <algorithm>

#include "battle/units.h"

BattleCell BattleGrid[GRID_CELLS];
int16_t BattleReserves[2][RESERVE_SLOTS];
int16_t BattleExceptions[GRID_ROWS][GRID_COLS];

// Centre of each cell half by cell index (column k, row r): x = -1536 + 768k;
// y = -960 + 768r for the home half, -576 + 768r for the enemy half.
const CellPoint HomeCellCentres[GRID_CELLS] = {
    {-1536, -960}, {-768, -960}, {0, -960}, {768, -960}, {1536, -960},  // row 0
    {-1536, -192}, {-768, -192}, {0, -192}, {768, -192}, {1536, -192},  // row 1
    {-1536, 576}, {-768, 576}, {0, 576}, {768, 576}, {1536, 576},  // row 2
};
const CellPoint EnemyCellCentres[GRID_CELLS] = {
    {-1536, -576}, {-768, -576}, {0, -576}, {768, -576}, {1536, -576},  // row 0
    {-1536, 192}, {-768, 192}, {0, 192}, {768, 192}, {1536, 192},  // row 1
    {-1536, 960}, {-768, 960}, {0, 960}, {768, 960}, {1536, 960},  // row 2
};

void ClearBattleGrid() {
  for (BattleCell& c : BattleGrid) c = {-1, -1};
  for (auto& side : BattleReserves) std::fill(std::begin(side), std::end(side), int16_t{-1});
}

void ClearBattleExceptions() {
  for (auto& row : BattleExceptions) std::fill(std::begin(row), std::end(row), int16_t{0});
}

void SetBattleExceptionEntry(int row, int column, int value) {
  if (CellInGrid(row, column)) BattleExceptions[row][column] = static_cast<int16_t>(value);
}

bool CellInGrid(int row, int column) { return row >= 0 && row < GRID_ROWS && column >= 0 && column < GRID_COLS; }
// A cell off the grid reads as not blocked, so code that wants an enterable cell must ask
// CellInGrid too.
bool CellBlocked(int row, int column) { return CellInGrid(row, column) && BattleExceptions[row][column] == 1; }
bool CellEmptyBothSides(int row, int column) {
  return GetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(column), 1) == -1 &&
         GetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(column), 0) == -1;
}

int16_t GetBattleCell(int16_t row, int16_t column, int home_side) {
  if (!CellInGrid(row, column)) return -1;
  const BattleCell& c = BattleGrid[row * GRID_COLS + column];
  return home_side ? c.home : c.enemy;
}

void SetBattleCell(int16_t row, int16_t column, int home_side, int16_t unit) {
  if (!CellInGrid(row, column)) return;
  BattleCell& c = BattleGrid[row * GRID_COLS + column];
  (home_side ? c.home : c.enemy) = unit;
}

int FindInReserves(int side, int16_t unit) {
  // Free slots hold -1, so without the test on unit a search for no unit would return the first
  // free slot.
  if (side < 0 || side > 1 || unit == -1) return -1;
  for (int i = 0; i < RESERVE_SLOTS; ++i)
    if (BattleReserves[side][i] == unit) return i;
  return -1;
}

void RemoveFromReserves(int side, int16_t unit) {
  const int i = FindInReserves(side, unit);
  if (i >= 0) BattleReserves[side][i] = -1;
}

int16_t AddToReserves(int side, int16_t unit) {
  if (side < 0 || side > 1) return -1;
  // A unit sent back twice (a withdrawal announced both ways) holds one slot.
  if (const int at = FindInReserves(side, unit); at >= 0) return static_cast<int16_t>(at);
  for (int i = 0; i < RESERVE_SLOTS; ++i)
    if (BattleReserves[side][i] == -1) {
      BattleReserves[side][i] = unit;
      return static_cast<int16_t>(i);
    }
  return -1;
}

// Columns are 768 wide from x = -1920: x = 800 gives 2720 / 768 = 3. The range test comes first
// because the division truncates toward zero and would put x = -2000 in column 0. In each row the
// home half has the lower y: -960 falls in row 0's home half, -500 in its enemy half.
CellHit WorldToBattleCell(int32_t x, int32_t y) {
  CellHit h{false, -1, -1, false};
  if (x < -1920 || x >= 1920) return h;
  const int column = (x + 1920) / 768;
  for (int r = 0; r < GRID_ROWS; ++r) {
    if (y > -1152 + 768 * r && y < -768 + 768 * r) return {true, column, r, true};
    if (y > -768 + 768 * r && y < -384 + 768 * r) return {true, column, r, false};
  }
  return h;
}

CellHit ScreenToBattleCell(int32_t x, int32_t y) {
  static const int16_t xs[5][2] = {{338, 392}, {398, 452}, {458, 512}, {518, 572}, {578, 633}};
  struct Band {
    int16_t lo, hi, row;
    bool home;
  };
  // Row 2 has the smallest y on the panel, and in each row the enemy half comes before the home
  // half; the bounds are inclusive.
  static const Band ys[6] = {{321, 342, 2, false}, {343, 365, 2, true}, {366, 386, 1, false},
                             {387, 409, 1, true},  {410, 430, 0, false}, {431, 454, 0, true}};
  int column = -1;
  for (int c = 0; c < 5; ++c)
    if (x >= xs[c][0] && x <= xs[c][1]) column = c;
  if (column < 0) return {false, -1, -1, false};
  for (const Band& b : ys)
    if (y >= b.lo && y <= b.hi) return {true, column, b.row, b.home};
  return {false, -1, -1, false};
}

// Reads only the enemy halves of the four straight neighbours, so it answers for a home unit; the
// cell itself and the diagonals are not looked at.
bool HasAdjacentEnemy(int row, int column) {
  static const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& o : d) {
    const int r = row + o[0], c = column + o[1];
    if (!CellInGrid(r, c) || CellBlocked(r, c)) continue;
    if (GetBattleCell(static_cast<int16_t>(r), static_cast<int16_t>(c), 0) != -1) return true;
  }
  return false;
}

bool GridPathSearch(void* menu, int row, int column, int steps, GridCellFn canEnter) {
  if (!CellInGrid(row, column) || CellBlocked(row, column) || !canEnter) return false;
  // The clamp bounds the work: 14 steps already mean 4 x 16384 = 65536 walks.
  steps = std::clamp(steps, 0, 14);
  bool any = false;
  int hit = 0;
  canEnter(menu, row, column, 0, &hit);
  any = hit != 0;
  static const int quadrants[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
  // Each bit of k picks the direction of one step, a column for 1 and a row for 0. In quadrant {1,
  // -1} with 2 steps, k = 1 goes to column - 1 first, then to row + 1. Walks share cells, so the
  // callback may see the same cell many times and must bear that.
  for (const auto& q : quadrants) {
    for (int k = 0; k < (1 << steps); ++k) {
      int r = row, c = column;
      for (int i = 0; i < steps; ++i) {
        if (k & (1 << i))
          c += q[1];
        else
          r += q[0];
        if (!CellInGrid(r, c) || CellBlocked(r, c)) break;
        hit = 0;
        const int go_on = canEnter(menu, r, c, i + 1, &hit);
        if (hit) any = true;
        if (!go_on) break;
      }
    }
  }
  return any;
}

SideSums SumBattleSide(int area, int enemySide) {
  SideSums s{0, 0, 0};
  auto add = [&s](int16_t h) {
    const AvatarRecord* u = battle_unit(h);
    if (!u) return;
    ++s.count;
    s.strength = static_cast<int16_t>(s.strength + u->area.battle.strength);
    s.fullStrength = static_cast<int16_t>(s.fullStrength + u->area.battle.fullStrength);
  };
  if (area == 0) {
    for (const BattleCell& c : BattleGrid) add(enemySide ? c.enemy : c.home);
  } else {
    // The list index is the reverse of the flag: enemySide non-zero reads list 0.
    for (int16_t h : BattleReserves[enemySide ? 0 : 1])
      if (h != -1) add(h);
  }
  return s;
}

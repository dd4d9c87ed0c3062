// The battlefield: 3 rows by 5 columns of cells, each with a half for either
// army, the two armies' reserves, the blocked cells, the cell centres in
// level units, and the mapping of level points and battle-panel pixels to
// cell halves. Units are the handles of their battle-unit avatars (-1
// none); these tables store and return them as given.
#pragma once
#include <cstdint>

constexpr int GRID_ROWS = 3, GRID_COLS = 5, GRID_CELLS = 15;
constexpr int RESERVE_SLOTS = 20;
constexpr int SIDE_ENEMY = 0, SIDE_HOME = 1;

struct BattleCell {
  int16_t home;   // the home army's unit
  int16_t enemy;  // the enemy army's unit
};
static_assert(sizeof(BattleCell) == 4);

extern BattleCell BattleGrid[GRID_CELLS];              // row x 5 + column
extern int16_t BattleReserves[2][RESERVE_SLOTS];       // [0] enemy, [1] home
extern int16_t BattleExceptions[GRID_ROWS][GRID_COLS];  // 1 = no unit may enter

struct CellPoint {
  int32_t x, y;
};
extern const CellPoint HomeCellCentres[GRID_CELLS];
extern const CellPoint EnemyCellCentres[GRID_CELLS];

// Fills the grid and the reserves with -1 (the battle's start).
void ClearBattleGrid();
void ClearBattleExceptions();
// The scene file's [BtlExceptions] line: row, column, value (outside the
// grid: ignored).
void SetBattleExceptionEntry(int row, int column, int value);
bool CellInGrid(int row, int column);
bool CellBlocked(int row, int column);  // inside the grid and marked 1
// A cell neither of whose halves holds a unit.
bool CellEmptyBothSides(int row, int column);

int16_t GetBattleCell(int16_t row, int16_t column, int home_side);
void SetBattleCell(int16_t row, int16_t column, int home_side, int16_t unit);
// The unit's slot; a unit already in the side's reserves keeps its slot. -1
// when all 20 are used.
int16_t AddToReserves(int side, int16_t unit);
// The slot of the unit in the side's reserves, -1 none.
int FindInReserves(int side, int16_t unit);
void RemoveFromReserves(int side, int16_t unit);

struct CellHit {
  bool found;
  int column, row;
  bool homeHalf;
};
CellHit WorldToBattleCell(int32_t x, int32_t y);
CellHit ScreenToBattleCell(int32_t x, int32_t y);
bool HasAdjacentEnemy(int row, int column);

// The callback of GridPathSearch: (menu, row, column, step, out hit) ->
// 0 to end the walk here, non-zero to go on.
using GridCellFn = int (*)(void* menu, int row, int column, int step, int* hit);
// Steps are clamped to 0..14.
bool GridPathSearch(void* menu, int row, int column, int steps, GridCellFn canEnter);

struct SideSums {
  int16_t count, strength, fullStrength;
};
// area 0 grid, 1 reserves; enemySide non-zero: the enemy army. Handles that
// name no live battle unit are skipped.
SideSums SumBattleSide(int area, int enemySide);

// The combat results table and its lookup, and the battle grid: cells and
// reserves, the blocked cells, the mapping of level points and battle-panel
// pixels to cell halves, the adjacency test, the path search and the sums
// of an army.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <tuple>
#include <vector>

#include "battle/combat_table.h"
#include "battle/grid.h"
#include "platform/random.h"

namespace {

// The results as the rules give them: roll, attacker group, defender group,
// then the codes for differences -3..+3.
const int kResults[81][10] = {
    {0, 0, 0, 0, 2, 2, 0, 2, 0, 2},
    {0, 0, 1, 2, 0, 1, 0, 2, 0, 0},
    {0, 0, 2, 0, 1, 0, 0, 2, 2, 4},
    {0, 1, 0, 0, 2, 0, 2, 3, 3, 4},
    {0, 1, 1, 1, 0, 0, 3, 4, 2, 3},
    {0, 1, 2, 2, 1, 2, 2, 2, 2, 2},
    {0, 2, 0, 1, 0, 2, 1, 0, 2, 2},
    {0, 2, 1, 0, 1, 2, 2, 1, 4, 2},
    {0, 2, 2, 1, 2, 0, 2, 0, 2, 3},
    {1, 0, 0, 1, 0, 2, 1, 0, 2, 4},
    {1, 0, 1, 0, 1, 2, 2, 1, 2, 3},
    {1, 0, 2, 1, 2, 0, 2, 0, 3, 2},
    {1, 1, 0, 2, 1, 1, 0, 2, 2, 2},
    {1, 1, 1, 0, 0, 0, 0, 2, 0, 3},
    {1, 1, 2, 0, 1, 0, 2, 3, 2, 2},
    {1, 2, 0, 2, 0, 2, 2, 2, 4, 4},
    {1, 2, 1, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 2, 0, 0, 0, 0, 0, 0, 0},
    {2, 0, 0, 0, 1, 0, 2, 3, 3, 2},
    {2, 0, 1, 1, 2, 0, 3, 4, 0, 2},
    {2, 0, 2, 2, 0, 2, 2, 2, 2, 3},
    {2, 1, 0, 1, 1, 2, 1, 0, 2, 2},
    {2, 1, 1, 0, 2, 2, 2, 1, 2, 0},
    {2, 1, 2, 1, 0, 0, 2, 0, 3, 4},
    {2, 2, 0, 0, 2, 2, 0, 2, 3, 4},
    {2, 2, 1, 0, 0, 1, 0, 2, 2, 3},
    {2, 2, 2, 2, 1, 0, 0, 2, 0, 2},
    {3, 0, 0, 1, 2, 2, 0, 2, 2, 3},
    {3, 0, 1, 0, 0, 2, 1, 0, 2, 4},
    {3, 0, 2, 0, 1, 0, 0, 2, 2, 2},
    {3, 1, 0, 0, 2, 0, 2, 0, 0, 2},
    {3, 1, 1, 1, 0, 2, 0, 4, 4, 2},
    {3, 1, 2, 2, 1, 0, 3, 2, 2, 4},
    {3, 2, 0, 2, 0, 0, 2, 0, 2, 0},
    {3, 2, 1, 0, 1, 2, 2, 3, 3, 3},
    {3, 2, 2, 1, 2, 1, 2, 1, 0, 2},
    {4, 0, 0, 2, 0, 0, 2, 0, 2, 2},
    {4, 0, 1, 0, 1, 2, 2, 3, 2, 2},
    {4, 0, 2, 1, 2, 1, 2, 1, 3, 4},
    {4, 1, 0, 1, 0, 2, 0, 2, 2, 0},
    {4, 1, 1, 0, 1, 2, 1, 0, 3, 3},
    {4, 1, 2, 0, 2, 0, 0, 2, 4, 2},
    {4, 2, 0, 0, 1, 0, 2, 2, 0, 3},
    {4, 2, 1, 1, 2, 0, 0, 2, 0, 4},
    {4, 2, 2, 2, 0, 2, 3, 4, 3, 2},
    {5, 0, 0, 0, 2, 1, 3, 4, 3, 4},
    {5, 0, 1, 2, 0, 0, 0, 2, 3, 2},
    {5, 0, 2, 0, 0, 2, 0, 2, 0, 0},
    {5, 1, 0, 2, 2, 0, 2, 1, 1, 2},
    {5, 1, 1, 1, 0, 0, 2, 2, 2, 2},
    {5, 1, 2, 1, 0, 2, 2, 3, 3, 3},
    {5, 2, 0, 1, 0, 0, 0, 2, 2, 3},
    {5, 2, 1, 0, 0, 0, 2, 0, 0, 4},
    {5, 2, 2, 0, 2, 2, 1, 0, 0, 2},
    {6, 0, 0, 0, 1, 0, 2, 4, 0, 0},
    {6, 0, 1, 1, 2, 0, 0, 2, 3, 3},
    {6, 0, 2, 2, 0, 2, 3, 2, 2, 2},
    {6, 1, 0, 2, 1, 0, 2, 1, 2, 3},
    {6, 1, 1, 0, 2, 2, 2, 2, 2, 4},
    {6, 1, 2, 1, 0, 1, 2, 3, 0, 2},
    {6, 2, 0, 1, 2, 2, 0, 2, 3, 2},
    {6, 2, 1, 0, 0, 0, 1, 0, 2, 2},
    {6, 2, 2, 0, 1, 1, 0, 0, 2, 4},
    {7, 0, 0, 2, 0, 0, 2, 1, 4, 3},
    {7, 0, 1, 1, 2, 0, 2, 2, 4, 4},
    {7, 0, 2, 1, 0, 2, 2, 3, 0, 2},
    {7, 1, 0, 1, 0, 2, 0, 2, 2, 4},
    {7, 1, 1, 0, 2, 2, 2, 0, 0, 2},
    {7, 1, 2, 0, 0, 0, 1, 0, 3, 0},
    {7, 2, 0, 0, 2, 1, 3, 4, 4, 2},
    {7, 2, 1, 2, 0, 0, 0, 2, 2, 2},
    {7, 2, 2, 0, 0, 2, 0, 2, 3, 3},
    {8, 0, 0, 1, 0, 2, 0, 2, 2, 2},
    {8, 0, 1, 0, 0, 2, 1, 0, 2, 2},
    {8, 0, 2, 0, 2, 0, 2, 0, 4, 3},
    {8, 1, 0, 0, 0, 1, 3, 4, 3, 3},
    {8, 1, 1, 2, 0, 0, 0, 2, 3, 4},
    {8, 1, 2, 0, 2, 2, 0, 2, 0, 2},
    {8, 2, 0, 2, 0, 0, 2, 1, 2, 4},
    {8, 2, 1, 1, 2, 0, 2, 2, 0, 2},
    {8, 2, 2, 1, 0, 2, 2, 3, 2, 0},
};

TEST(CombatResults, EveryByteMatchesTheRules) {
  // The set collects the table indexes that the 81 rows reach. Two combinations landing on the
  // same byte would leave it smaller than 81 x 7 = 567.
  std::set<int> read;
  for (const auto& row : kResults) {
    for (int d = 0; d < 7; ++d) {
      // A roll takes a block of 77 bytes, an attacker group 28 and a defender group 7. Roll 1,
      // groups 2 and 1, difference 0 (d = 3) gives 77 + 56 + 7 + 3 = 143.
      const int at = row[0] * 77 + row[1] * 28 + row[2] * 7 + d;
      EXPECT_EQ(CombatResultsTable[at], row[3 + d]) << "roll " << row[0] << " groups " << row[1] << "," << row[2];
      // CombatResultAt takes the signed difference, so the column index 0..6 becomes -3..+3 here.
      EXPECT_EQ(CombatResultAt(row[0], row[1], row[2], d - 3), row[3 + d]);
      read.insert(at);
    }
  }
  // Rows 3 and 7 of each block are never read and hold no result.
  EXPECT_EQ(read.size(), 567u);
  // The sweep covers the bytes that no combination above reached, so a stray value in an unused
  // row shows up too.
  for (int i = 0; i < COMBAT_RESULTS_SIZE; ++i) {
    if (!read.count(i)) {
      EXPECT_EQ(CombatResultsTable[i], 0) << i;
    }
  }
}

// The roll the next lookup will draw.
int next_roll() {
  // Peeks at the generator: the state is saved, one number drawn and the state put back, so the
  // lookup that follows draws the same number. For a draw in 0..32767 the scaling gives 0..8;
  // 16384 x 9 >> 15 is 4 and 32767 gives 8.
  const uint32_t state = game_rand_state();
  const int r = game_rand();
  game_srand(state);
  return (r * 9) >> 15;
}

TEST(CombatResults, LookupDrawsOneRollAndClampsTheDifference) {
  struct Case {
    int attack, defence, column;
  };
  // The column is attack minus defence, held within -3..+3: 9 - 2 = 7 becomes 3 and 0 - 9 becomes
  // -3. The last two pairs overflow an int: wrapped to 32 bits, INT_MAX - INT_MIN would be -1 and
  // pick the wrong column instead of 3.
  const Case cases[] = {{9, 2, 3}, {5, 2, 3}, {4, 2, 2}, {2, 2, 0}, {0, 3, -3}, {0, 9, -3},
                        {INT_MAX, INT_MIN, 3}, {INT_MIN, INT_MAX, -3}};
  game_srand(99);
  for (int round = 0; round < 40; ++round) {
    for (const Case& c : cases) {
      // The expected roll has to be taken before the lookup, which moves the generator on.
      const int roll = next_roll();
      const uint32_t before = game_rand_state();
      EXPECT_EQ(LookupCombatResult(2, c.attack, 1, c.defence), CombatResultAt(roll, 2, 1, c.column));
      const uint32_t after = game_rand_state();
      // Rewinds to the state before the lookup and draws once by hand. Equal states mean the
      // lookup drew neither more nor less, and the next case carries on along the same stream.
      game_srand(before);
      game_rand();
      EXPECT_EQ(game_rand_state(), after);  // exactly one draw was taken
    }
  }
}

TEST(CombatResults, RollOneOfAttackerGroupTwoNeverHasAnEffectOnGroupsOneAndTwo) {
  int seen = 0;
  for (uint32_t seed = 1; seed < 400 && seen < 8; ++seed) {
    game_srand(seed);
    // Seeds whose first roll is not 1 are skipped; the search ends after eight fitting seeds or at
    // seed 399.
    if (next_roll() != 1) continue;
    ++seen;
    for (int defender = 1; defender <= 2; ++defender)
      for (int attack = -4; attack <= 12; ++attack) {
        // The lookup uses up the draw, so the seed is set again before each call to get roll 1
        // once more.
        game_srand(seed);
        EXPECT_EQ(LookupCombatResult(2, attack, defender, 3), 0);
      }
  }
  // Without a fitting seed the loop would have checked nothing and still passed.
  EXPECT_GT(seen, 0);
}

class Grid : public ::testing::Test {
 protected:
  // The grid and the blocked cells are globals shared by the tests, so a unit or a block left by
  // one test would change the neighbours and walks of the next.
  void SetUp() override {
    ClearBattleGrid();
    ClearBattleExceptions();
  }
};

TEST_F(Grid, CellsOutsideTheGridReadEmptyAndTakeNoWrite) {
  // The arguments are row, column, half and unit. Half 1 is the home side and 0 the enemy's, and
  // the two halves of a cell hold their units independently.
  SetBattleCell(1, 1, 1, 7);
  SetBattleCell(1, 1, 0, 8);
  EXPECT_EQ(GetBattleCell(1, 1, 1), 7);
  EXPECT_EQ(GetBattleCell(1, 1, 0), 8);
  // One bad row or column at either end. Row 0, column 5 matters most: counted row by row it is
  // index 5, the first cell of row 1, so a check of the flat index alone would let the write
  // through.
  const int bad[][3] = {{3, 0, 1}, {0, 5, 0}, {-1, 2, 1}, {2, -1, 0}};
  for (const auto& b : bad) {
    SetBattleCell(static_cast<int16_t>(b[0]), static_cast<int16_t>(b[1]), b[2], 42);
    EXPECT_EQ(GetBattleCell(static_cast<int16_t>(b[0]), static_cast<int16_t>(b[1]), b[2]), -1);
  }
  // Scans the whole grid for the marker 42, which finds a refused write that landed in some other
  // cell.
  for (const BattleCell& c : BattleGrid) EXPECT_TRUE(c.home != 42 && c.enemy != 42);
  // The sizes fix the layout: 15 cells of two 16-bit units are 60 bytes, two sides of 20 reserve
  // slots are 80, and 15 blocked-cell marks are 30.
  EXPECT_EQ(sizeof(BattleGrid), 60u);
  EXPECT_EQ(sizeof(BattleReserves), 80u);
  EXPECT_EQ(sizeof(BattleExceptions), 30u);
}

TEST_F(Grid, ReservesFillFirstFreeAndAUnitHoldsOneSlot) {
  // The return value is the slot taken, so an empty list fills in order from 0 to 19. With all 20
  // slots in use the next unit gets -1 and the list stays as it was.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(AddToReserves(SIDE_HOME, static_cast<int16_t>(100 + i)), i);
  EXPECT_EQ(AddToReserves(SIDE_HOME, 200), -1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(BattleReserves[SIDE_HOME][i], 100 + i);
  // Writing -1 frees a slot in the middle. The next unit goes into this hole, so a slot number
  // says nothing about the order of arrival.
  BattleReserves[SIDE_HOME][3] = -1;
  EXPECT_EQ(AddToReserves(SIDE_HOME, 201), 3);
  // A unit already there keeps its slot instead of taking a second.
  EXPECT_EQ(AddToReserves(SIDE_HOME, 105), 5);
  // The two sides keep separate lists, so a handle held by one side does not stop the other from
  // taking it.
  EXPECT_EQ(AddToReserves(SIDE_ENEMY, 105), 0);
  int count = 0;
  for (int16_t h : BattleReserves[SIDE_HOME]) count += h == 105;
  EXPECT_EQ(count, 1);
  // A side other than the two known ones is turned down with -1.
  EXPECT_EQ(AddToReserves(2, 5), -1);
}

TEST_F(Grid, CellCentresOfBothHalves) {
  EXPECT_EQ(HomeCellCentres[0].x, -1536);
  EXPECT_EQ(HomeCellCentres[0].y, -960);
  EXPECT_EQ(EnemyCellCentres[14].x, 1536);
  EXPECT_EQ(EnemyCellCentres[14].y, 960);
  // Takes the centres back through the point lookup. Cells are numbered row by row, five to a row,
  // so index 12 is row 2, column 2.
  for (int i = 0; i < GRID_CELLS; ++i) {
    const CellHit h = WorldToBattleCell(HomeCellCentres[i].x, HomeCellCentres[i].y);
    const CellHit e = WorldToBattleCell(EnemyCellCentres[i].x, EnemyCellCentres[i].y);
    EXPECT_TRUE(h.found && h.homeHalf && h.row * 5 + h.column == i) << i;
    EXPECT_TRUE(e.found && !e.homeHalf && e.row * 5 + e.column == i) << i;
  }
}

TEST_F(Grid, LevelPointsMapToCellHalves) {
  struct Case {
    int x, y;
    bool found;
    int column, row;
    bool home;
  };
  // Columns are 768 wide from x = -1920, with the left edge inside and 1920 outside. Rows are 768
  // deep from y = -1152, the home half first and the enemy half 384 further on. The lines between
  // halves and rows belong to no cell: -768 misses while -767 is the enemy half of row 0.
  const Case cases[] = {
      {-1920, -960, true, 0, 0, true}, {1919, 1000, true, 4, 2, false}, {1920, 0, false, 0, 0, false},
      {0, -768, false, 0, 0, false},   {0, -767, true, 2, 0, false},    {-1921, 0, false, 0, 0, false},
      {0, -1152, false, 0, 0, false},  {0, 1152, false, 0, 0, false},   {0, 384, false, 0, 0, false},
      {0, 385, true, 2, 2, true},     {-1153, -1151, true, 0, 0, true}, {-1152, 1, true, 1, 1, false},
  };
  for (const Case& c : cases) {
    const CellHit h = WorldToBattleCell(c.x, c.y);
    EXPECT_EQ(h.found, c.found) << c.x << "," << c.y;
    // Without a hit the column, row and half carry no meaning and are not compared.
    if (!c.found || !h.found) continue;
    EXPECT_EQ(h.column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(h.row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(h.homeHalf, c.home) << c.x << "," << c.y;
  }
}

TEST_F(Grid, PanelPixelsMapToCellHalves) {
  struct Case {
    int x, y;
    bool found;
    int column, row;
    bool home;
  };
  const Case cases[] = {
      {395, 400, false, 0, 0, false}, {400, 409, true, 1, 1, true},  {400, 410, true, 1, 0, false},
      {338, 321, true, 0, 2, false},  {633, 454, true, 4, 0, true},  {634, 454, false, 0, 0, false},
      {338, 320, false, 0, 0, false}, {338, 455, false, 0, 0, false}, {458, 365, true, 2, 2, true},
  };
  for (const Case& c : cases) {
    const CellHit h = ScreenToBattleCell(c.x, c.y);
    EXPECT_EQ(h.found, c.found) << c.x << "," << c.y;
    if (!c.found || !h.found) continue;
    EXPECT_EQ(h.column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(h.row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(h.homeHalf, c.home) << c.x << "," << c.y;
  }
}

TEST_F(Grid, AdjacentEnemiesCountOnlyInOpenNeighbours) {
  SetBattleCell(1, 0, 0, 9);
  EXPECT_TRUE(HasAdjacentEnemy(1, 1));
  // The enemy still stands in its cell, but a neighbour marked 1 is skipped.
  BattleExceptions[1][0] = 1;
  EXPECT_FALSE(HasAdjacentEnemy(1, 1));
  ClearBattleExceptions();
  ClearBattleGrid();
  // Neither an enemy sharing the cell nor a home unit next to it counts as an adjacent enemy; seen
  // from row 0 the same enemy does.
  SetBattleCell(1, 1, 0, 9);  // in the cell itself
  SetBattleCell(1, 2, 1, 3);  // a home unit beside
  EXPECT_FALSE(HasAdjacentEnemy(1, 1));
  EXPECT_TRUE(HasAdjacentEnemy(0, 1));
  EXPECT_FALSE(HasAdjacentEnemy(0, 4));
  BattleExceptions[1][1] = 2;  // only 1 blocks
  EXPECT_TRUE(HasAdjacentEnemy(0, 1));
}

struct Calls {
  // Row, column and step of the callback's calls, in the order they came. The defaults of the
  // other two fields never act: no walk here gets to step 99 and no cell has row -1.
  std::vector<std::tuple<int, int, int>> cells;
  int stop_at_step = 99;
  int hit_row = -1;
};
int record(void* menu, int row, int column, int step, int* hit) {
  // The search hands its first argument on to the callback, which is how the recorder gets back to
  // its Calls. A result of 0 ends the walk at this cell, and setting *hit makes the whole search
  // return true.
  auto* c = static_cast<Calls*>(menu);
  c->cells.emplace_back(row, column, step);
  if (row == c->hit_row) *hit = 1;
  return step < c->stop_at_step;
}

TEST_F(Grid, PathSearchOffersEveryStaircaseWalk) {
  struct Case {
    int row, column, steps, calls;
  };
  // From the centre and from a corner of an open grid.
  const Case cases[] = {{1, 2, 0, 1},  {1, 2, 1, 9},  {1, 2, 2, 29}, {1, 2, 3, 69},
                        {0, 0, 0, 1},  {0, 0, 1, 5},  {0, 0, 2, 15}, {0, 0, 3, 37}};
  for (const Case& c : cases) {
    Calls calls;
    EXPECT_FALSE(GridPathSearch(&calls, c.row, c.column, c.steps, record));
    EXPECT_EQ(static_cast<int>(calls.cells.size()), c.calls) << c.row << "," << c.column << " steps " << c.steps;
    // The next check reads the first element, so an empty list has to end the test here.
    ASSERT_FALSE(calls.cells.empty());
    EXPECT_EQ(calls.cells[0], std::make_tuple(c.row, c.column, 0));
    for (const auto& [r, col, step] : calls.cells) {
      EXPECT_TRUE(CellInGrid(r, col));
      // A step goes to a side neighbour, so the distance in rows plus columns can't exceed the
      // step number.
      EXPECT_LE(std::abs(r - c.row) + std::abs(col - c.column), step);
    }
  }
}

TEST_F(Grid, PathSearchStopsAtBlockedCellsAndAtTheCallback) {
  BattleExceptions[1][1] = 1;
  // Indexed by the number of steps. Blocking one neighbour of the start costs two calls at one
  // step, 9 down to 7, and also cuts the walks through it: 29 becomes 21 and 69 becomes 49.
  const int steps_calls[4] = {1, 7, 21, 49};
  for (int s = 0; s < 4; ++s) {
    Calls calls;
    GridPathSearch(&calls, 1, 2, s, record);
    EXPECT_EQ(static_cast<int>(calls.cells.size()), steps_calls[s]) << s;
    for (const auto& [r, col, step] : calls.cells) EXPECT_FALSE(r == 1 && col == 1);
  }
  Calls none;
  // A blocked start, or one outside the grid as in the next search, ends before the callback is
  // called at all, not even for step 0.
  EXPECT_FALSE(GridPathSearch(&none, 1, 1, 3, record));
  EXPECT_TRUE(none.cells.empty());
  EXPECT_FALSE(GridPathSearch(&none, 3, 0, 3, record));
  EXPECT_TRUE(none.cells.empty());
  // A callback that ends every walk after its first step sees only the
  // start and the neighbours.
  ClearBattleExceptions();
  Calls first;
  first.stop_at_step = 1;
  GridPathSearch(&first, 1, 2, 3, record);
  for (const auto& [r, col, step] : first.cells) EXPECT_LE(step, 1);
  // A hit anywhere is reported.
  Calls hit;
  // Row 2 is two steps from the corner, so the hit comes at the full length of the walk and must
  // still reach the caller.
  hit.hit_row = 2;
  EXPECT_TRUE(GridPathSearch(&hit, 0, 0, 2, record));
}

TEST_F(Grid, PathSearchStepsAreBounded) {
  Calls calls;
  // The number of steps is held within 0..14: 40 offers as many cells as 14 does, and a negative
  // number leaves the start alone.
  GridPathSearch(&calls, 1, 2, 40, record);
  Calls fourteen;
  GridPathSearch(&fourteen, 1, 2, 14, record);
  EXPECT_EQ(calls.cells.size(), fourteen.cells.size());
  Calls negative;
  GridPathSearch(&negative, 1, 2, -5, record);
  EXPECT_EQ(negative.cells.size(), 1u);
}

}  // namespace

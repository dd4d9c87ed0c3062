// The enemy army's decisions when no network player holds it: breaking
// weak units, bringing units from the reserves, casting the leader's battle
// spells, shooting, and otherwise closing on the most attractive home unit
// or stepping at random. BattleSkillFactor tunes it (3 easiest, 1 hardest).
#include "battle/battle_state.h"
#include "battle/grid.h"
#include "battle/unit_types.h"
#include "battle/units.h"
#include "engine3d/scene.h"
#include "platform/random.h"

namespace {
// True about once in n draws, so chance(k) with k at 3 passes one time in three.
bool chance(int n) { return game_rand_below(n) == 0; }
int sign(int v) { return (v > 0) - (v < 0); }
bool open_cell(int row, int col) { return CellInGrid(row, col) && !CellBlocked(row, col) && CellEmptyBothSides(row, col); }

// The best of five offsets (row, column) by TargetScore; a later one wins
// only with a strictly higher score.
struct Best {
  int dr, dc, score;
};
Best best_of(AvatarRecord* u, const int (*offsets)[2], int n) {
  // The first offset sets the mark to beat, and it is the unit's own cell in both tables passed
  // here. The result can carry a score of 0 when no cell holds a target, so callers must test the
  // score before using the offset.
  Best b{offsets[0][0], offsets[0][1], TargetScore(u, offsets[0][0], offsets[0][1])};
  for (int i = 1; i < n; ++i) {
    const int s = TargetScore(u, offsets[i][0], offsets[i][1]);
    if (s > b.score) b = {offsets[i][0], offsets[i][1], s};
  }
  return b;
}
constexpr int kStrikeOffsets[5][2] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};

void take_reserve_cell(AvatarRecord* u) {
  // The middle column is tried first, then its neighbours, then the edges. When none is free the
  // unit stays in the reserves and tries again after its next interval.
  static const int order[5] = {2, 1, 3, 0, 4};
  BattleUnitArea& b = u->area.battle;
  for (int c : order) {
    // A blocked cell is no entry, whoever stands in it.
    if (GetBattleCell(2, static_cast<int16_t>(c), 0) != -1 || CellBlocked(2, c)) continue;
    SetBattleCell(2, static_cast<int16_t>(c), 0, u->handle);
    RemoveFromReserves(SIDE_ENEMY, u->handle);
    u->lastStepClock = static_cast<uint32_t>(gameClock);
    u->state = 4;
    // The centres are indexed row by row: with five columns, column 1 of row 2 is entry 11.
    b.cellX = EnemyCellCentres[2 * GRID_COLS + c].x;
    b.cellY = EnemyCellCentres[2 * GRID_COLS + c].y;
    b.deployed = 1;
    b.row = 2;
    b.col = static_cast<int16_t>(c);
    return;
  }
}

void step_toward(AvatarRecord* u, int dr, int dc) {
  if (dc > 0) StepColRight(0, u->handle);
  if (dc < 0) StepColLeft(0, u->handle);
  if (dr > 0) StepRowUp(0, u->handle);
  if (dr < 0) StepRowDown(0, u->handle);
}
}  // namespace

// A unit under attack decides nothing here, not even whether to break.
void BattleUnitAI(AvatarRecord* u) {
  if (!u || u->attackerCount != 0) return;
  BattleUnitArea& b = u->area.battle;
  const int m = GetUnitTypeCol6(b.unitType);
  // The division drops the remainder: at a full strength of 10, the first kind breaks at 3 or less
  // and the second at 2 or less. A reserve unit this weak also returns here, so it is not brought
  // in.
  if ((m == 1 && b.strength <= b.fullStrength / 3) || (m == 2 && b.strength <= b.fullStrength / 4)) {
    if (b.deployed) Rout(u->handle, false, false);
    return;
  }
  if (!(b.nextAttackTime < BattleClock)) return;
  BattleRedraw = 1;
  // The next turn is booked before anything is decided, so a turn that ends in no action still
  // costs the full interval.
  b.nextAttackTime = BattleClock + MeleeInterval();
  if (b.row == 3) {
    take_reserve_cell(u);
    return;
  }
  if (!CellInGrid(b.row, b.col)) return;
  const int k = BattleSkillFactor;
  // A failed draw, or an attempt that returns 0, falls through to the next choice. At factor 1
  // casting and shooting are tried every turn, at 3 about one turn in three.
  if (chance(k) && AICastSpell(u)) return;
  if (chance(k) && AIShoot(u)) return;
  if (chance(k + 1)) return;
  if (AIAdvance(u)) return;
  if (AIApproach(u)) return;
  // From row 0 the row step can only go up, from other rows only down. Half the draws give no row
  // step; those pick right, left or standing still with equal chance.
  int d = game_rand_below(2);
  if (b.row == 0) d = -d;
  int e = 0;
  if (d == 0) e = game_rand_below(3) - 1;
  if (d == -1) StepRowUp(0, u->handle);
  else if (d == 1) StepRowDown(0, u->handle);
  else if (e == 1) StepColRight(0, u->handle);
  else if (e == -1) StepColLeft(0, u->handle);
}

// Rates the home unit at an offset from u. Zero means there is nothing to attack: off the grid, no
// home unit, or one already under attack.
int TargetScore(AvatarRecord* u, int dr, int dc) {
  const BattleUnitArea& b = u->area.battle;
  const int row = b.row + dr, col = b.col + dc;
  if (!CellInGrid(row, col)) return 0;
  AvatarRecord* t = battle_unit(GetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(col), 1));
  if (!t || t->attackerCount != 0) return 0;
  const BattleUnitArea& T = t->area.battle;
  const int tt = T.unitType, ut = b.unitType;
  int s = GetUnitTypeCol4(tt) + 2 * b.spellsLeft + (GetUnitTypeTextId(tt) == 2249 ? 7 : 0) + GetUnitTypeCol5(tt) +
          GetUnitTypeCol3(tt) - 3 * (GetUnitTypeCol2(tt) - GetUnitTypeCol2(ut));
  // The floor keeps a poor match distinct from the 0 of an empty cell. It comes before the
  // additions, so a target that lost 6 strength still gains 6 on top of it.
  if (s < 1) s = 1;
  s += T.fullStrength - T.strength;
  if (GetUnitTypeCol5(ut) == 0 && GetUnitTypeCol5(tt) != 0) s += GetUnitTypeCol5(tt);
  const int key = GetUnitTypeTextId(ut);
  if ((key == 2245 || key == 2242) && (tt == 8 || tt == 9 || tt == 22)) s += 10;
  return s;
}

// Steps straight into a neighbouring cell that holds the best target. If the home unit sharing u's
// own cell scores at least as high, it returns 0 and the caller goes on to AIApproach.
int AIAdvance(AvatarRecord* u) {
  static const int offsets[5][2] = {{0, 0}, {0, 1}, {1, 0}, {-1, 0}, {0, -1}};
  const Best best = best_of(u, offsets, 5);
  if ((best.dr == 0 && best.dc == 0) || best.score <= 0) return 0;
  step_toward(u, best.dr, best.dc);
  return 1;
}

int AIApproach(AvatarRecord* u) {
  const BattleUnitArea& b = u->area.battle;
  const int row = b.row, col = b.col;
  // Near targets (column, row offsets): one step beside or ahead.
  static const int near_off[5][2] = {{0, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  int best = 0, sdr = 0, sdc = 0;
  for (const auto& o : near_off) {
    const int dc = o[0], dr = o[1];
    const int s = TargetScore(u, dr, dc);
    if (s <= 0 || !CellInGrid(row + dr, col + dc) || s <= best) continue;
    // A diagonal target is approached by one straight step, sideways first. From row 1, column 2
    // towards row 0, column 3 that is row 1, column 3, or else row 0, column 2. With both closed
    // the target is passed over and best stays as it was.
    if (open_cell(row, col + dc)) {
      best = s, sdr = 0, sdc = dc;
    } else if (open_cell(row + dr, col)) {
      best = s, sdr = dr, sdc = 0;
    }
  }
  if (best > 0) {
    step_toward(u, sdr, sdc);
    return 1;
  }
  static const int far_off[16][2] = {{0, 2},  {-1, 2},  {1, 2},  {-2, 2},  {2, 2},   {2, 1},  {-2, 1}, {2, 0},
                                     {-2, 0}, {2, -1}, {-2, -1}, {0, -2}, {-1, -2}, {1, -2}, {-2, -2}, {2, -2}};
  for (const auto& o : far_off) {
    const int dc = o[0], dr = o[1];
    const int s = TargetScore(u, dr, dc);
    if (s <= 0 || s <= best) continue;
    const int r1 = row + sign(dr), c1 = col + sign(dc);
    if (!CellInGrid(r1, c1) || !open_cell(r1, c1)) continue;
    // A diagonal first step also needs one of the two cells flanking it open. For a straight step
    // one of these tests repeats the check above, so it passes.
    if (!open_cell(row, c1) && !open_cell(r1, col)) continue;
    best = s, sdr = sign(dr), sdc = sign(dc);
  }
  if (best <= 0) return 0;
  if (sdr > 0) StepRowUp(0, u->handle);
  if (sdr < 0) StepRowDown(0, u->handle);
  if (sdc > 0) StepColRight(0, u->handle);
  if (sdc < 0) StepColLeft(0, u->handle);
  return 1;
}

int AICastSpell(AvatarRecord* u) {
  BattleUnitArea& b = u->area.battle;
  const int c0 = LeaderClass(u, 0), c1 = LeaderClass(u, 1);
  const bool caster = c0 == 3 || c0 == 4 || c1 == 3 || c1 == 4;
  // spellsLeft is tested here because the countdown below relies on a cast starting with a spell
  // in hand.
  if (!caster || u->state != 8 || BattleClock < b.magicReadyTime || b.spellsLeft == 0) return 0;
  const Best best = best_of(u, kStrikeOffsets, 5);
  if (best.score <= 0) return 0;
  u->target = GetBattleCell(static_cast<int16_t>(b.row + best.dr), static_cast<int16_t>(b.col + best.dc), 1);
  const int p = LeaderMagicPower(u);
  int action = 0, kind = 0, power = 0;
  if (p == 1) action = 6, kind = 501, power = 2;
  else if (p == 2 || p == 3) action = 7, kind = 409, power = 3;
  else if (p == 4 || p == 5) action = 9, kind = 417, power = 3;
  else if (p >= 6) action = 10, kind = 419, power = 4;
  if (kind) {
    // The bolt is the AI's own: the order carries no further spell.
    b.pendingAction = static_cast<int16_t>(action);
    b.actionSpellType = -1;
    b.actionSpellPower = 0;
    SpawnMissile(u, NextAvatarId(), kind, power);
  } else {
    // A power below 1 matches no bolt: the remaining spells are dropped, yet the turn counts as
    // used.
    b.spellsLeft = 0;
  }
  if (b.spellsLeft > 0) --b.spellsLeft;
  b.magicReadyTime = BattleClock + 5 * BattleTimeUnit;
  return 1;
}

int AIShoot(AvatarRecord* u) {
  BattleUnitArea& b = u->area.battle;
  if (GetUnitTypeCol5(b.unitType) == 0 || u->state != 8) return 0;
  const Best best = best_of(u, kStrikeOffsets, 5);
  if (best.score <= 0) return 0;
  u->target = GetBattleCell(static_cast<int16_t>(b.row + best.dr), static_cast<int16_t>(b.col + best.dc), 1);
  b.pendingAction = 3;
  b.missileReadyTime = BattleClock + BattleTimeUnit;
  // The action must be set before this call and is cleared after it, whereas AICastSpell leaves
  // its action pending.
  ApplyPendingAction(u);
  b.pendingAction = 0;
  SpawnMissile(u, NextAvatarId(), 408, 5);
  return 1;
}

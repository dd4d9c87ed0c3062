// The battle unit's machine: between the reserves and the grid, marching
// from cell to cell, engaging the enemy in its cell, melee every interval,
// ordered volleys and spells, the opponent's messages and the losses taken
// trooper by trooper. Also the grid steps, the fall back, the rout and the
// end of a destroyed unit, which the commands, the AI and the messages use.
#include <algorithm>
#include <cstdlib>

#include "battle/battle_commands.h"
#include "battle/battle_helpers.h"
#include "battle/battle_state.h"
#include "battle/grid.h"
#include "battle/unit_types.h"
#include "battle/units.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "gamestate/records.h"
#include "platform/bearing.h"
#include "platform/random.h"
#include "platform/services/sound.h"

namespace {
void inspect_unit(AvatarRecord* a) {
  BattlePanelMode = 2;
  InspectedUnit = a->handle;
}
// Starts a looped or cycled sequence unless it is the one already running.
void keep_sequence(AvatarRecord* a, int seq, int mode) {
  if (a->sequence != seq) SetAvatarSequence(a, seq, mode);
}
bool off_grid_row(int row) { return row == -1 || row == 3; }
// A unit without a thing counts as arrived, so march does not wait for a figure that cannot walk.
bool at_point(const AvatarRecord* a) {
  if (!dv::thing_slot_ok(a->thing)) return true;
  return mythings[a->thing].x == a->area.battle.cellX && mythings[a->thing].y == a->area.battle.cellY;
}
const CellPoint& side_centre(int side, int row, int col) {
  return (side == SIDE_HOME ? HomeCellCentres : EnemyCellCentres)[row * GRID_COLS + col];
}
bool network_enemy() { return OpponentPresent(); }
void enemy_decision(AvatarRecord* a) {
  if (network_enemy())
    CheckMove(a);
  else
    BattleUnitAI(a);
}
// Clears the half only while it still holds this unit, so a unit that took the cell since is not
// wiped out. Off the grid GetBattleCell gives -1 and nothing is written.
void clear_own_cell(AvatarRecord* a) {
  const BattleUnitArea& b = a->area.battle;
  const int side = UnitSide(a);
  if (GetBattleCell(b.row, b.col, side) == a->handle) SetBattleCell(b.row, b.col, side, -1);
}
// Both halves must be empty, so a fleeing unit does not run into an enemy's cell.
bool free_escape_cell(int row, int col) { return CellInGrid(row, col) && !CellBlocked(row, col) && CellEmptyBothSides(row, col); }
int back_row(int side) { return side == SIDE_HOME ? 0 : 2; }
int row_back(int side) { return side == SIDE_HOME ? -1 : 1; }

void loss_sound() { BattleSound(10159, 5, -3); }

// Leaves the grid for the reserves (fall back from the back row, rout).
void leave_for_reserves(AvatarRecord* a) {
  MarchOffGrid(a);
  AddToReserves(UnitSide(a), a->handle);
  StopTroopers(a);
  a->attackerCount = 0;
  a->state = AS_MOVING;
  a->lastStepClock = static_cast<uint32_t>(gameClock);
  ReleaseTarget(a);
}

// FallBack's and Rout's first steps: the panel leaves the unit, pending
// losses are taken. False when the unit is off the grid or was destroyed.
bool fall_back_start(AvatarRecord* a, bool sound_always, bool destroyed_sound) {
  // The panel leaves the unit's page for the grid view and the reserves.
  if (InspectedUnit == a->handle) {
    ShowGridView();
    InspectedUnit = -1;
    SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
  }
  if (off_grid_row(a->area.battle.row)) return false;
  const bool had = a->area.battle.pendingLosses > 0;
  // Losses come first: a unit they wipe out is destroyed here and does not retreat. The caller
  // must stop on false.
  TakePendingLosses(a, a->hitKind);
  if (had || sound_always) loss_sound();
  if (a->area.battle.strength <= 0) {
    UnitDestroyed(a);
    if (destroyed_sound) loss_sound();
    return false;
  }
  return true;
}

// Moves the unit one cell on the grid at once and leaves the figure to follow: row, col and the
// half's centre are set here, and march walks the thing there later. Returns 0 when the step is
// refused. A unit in the reserves needs a valid column beforehand, since its step up from row -1
// to row 0 keeps b.col.
int grid_step(int unit, int dr, int dc) {
  AvatarRecord* a = battle_unit(unit);
  if (!a) return 0;
  BattleUnitArea& b = a->area.battle;
  const int row = b.row + dr, col = b.col + dc;
  if (!CellInGrid(row, col)) return 0;
  // Off the grid only a step up from the home edge is taken.
  if (b.row == 3 || (b.row == -1 && dr != 1)) return 0;
  if (CellBlocked(row, col)) return 0;
  a->state = AS_MOVING;
  a->attackerCount = 0;
  a->lastStepClock = static_cast<uint32_t>(gameClock);
  const int side = UnitSide(a);
  // Only the unit's own half must be free. An enemy in the other half does not stop the step;
  // sharing a cell is how SeekContact finds an opponent.
  if (GetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(col), side) != -1) return 0;
  if (off_grid_row(b.row)) {
    RemoveFromReserves(side, a->handle);
    b.deployed = 1;
  } else {
    clear_own_cell(a);
  }
  SetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(col), side, a->handle);
  b.row = static_cast<int16_t>(row);
  b.col = static_cast<int16_t>(col);
  b.cellX = side_centre(side, row, col).x;
  b.cellY = side_centre(side, row, col).y;
  return 1;
}

// ---- the tick's steps ----
void start(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  b.stepRow = b.stepCol = 0;
  b.cellX = b.cellY = 0;
  b.strength = b.recoilCount = b.pendingAction = b.pendingLosses = 0;
  b.deployed = 0;
  b.nextAttackTime = 0;
  a->onLeftPick = nothing_picked;
  a->onRightPick = inspect_unit;
  SetFormationSize(a);
  b.spellsLeft = LeaderMagicPower(a);
  b.missileReadyTime = b.magicReadyTime = BattleClock + BattleTimeUnit;
  if (b.troopers >= 0) DisbandFormation(a);
  b.troopers = -1;
  MarchOffGrid(a);
  AddToReserves(UnitSide(a), a->handle);
  if (UnitSide(a) == SIDE_ENEMY) ++EnemyUnitsAtStart;
  b.moveSpeed = b.stepLength = 40;
  a->state = AS_PAUSED;
  if (UnitSide(a) == SIDE_ENEMY) enemy_decision(a);
}

void ready(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  if (dv::thing_slot_ok(a->thing)) mythings[a->thing].set_flag(TW_HIDDEN, false);
  a->state = 8;
  a->lastStepClock = static_cast<uint32_t>(gameClock);
  b.missileReadyTime = b.magicReadyTime = BattleClock + BattleTimeUnit;
  // The first blow waits 2 time units, more by the speed factor, and a random part. With
  // BattleSpeedFactor 3 that is 2 + 2 = 4 units plus less than one more, so units that became
  // ready together need not strike together.
  b.nextAttackTime = BattleClock + 2 * BattleTimeUnit + BattleTimeUnit * ((BattleSpeedFactor + 1) / 2) +
                     game_rand_below(BattleTimeUnit);
  SetAvatarSequence(a, SEQ_STAND, 2);
  a->attackerCount = 0;
  FormTroopers(a);
  PlaceFormation(a);
}

void march(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  const bool home = UnitSide(a) == SIDE_HOME;
  if (at_point(a)) {
    b.missileReadyTime = BattleClock + BattleTimeUnit / 4;
    if (home) SendArrive(a);
    BattleRedraw = 1;
    if (b.deployed) {
      a->state = 8;
      if (home && TutorialGame() && HintArrivalPending) {
        HintArrivalPending = 0;
        BattleHint(3538);
      }
    } else {
      a->state = 2;
    }
  } else if (!home && TakeArrive(a)) {
    // A home unit announces its own arrival; for an enemy unit the arrival reported by the other
    // machine ends the march, and the figure jumps to the point however far it still had to go.
    if (dv::thing_slot_ok(a->thing)) move_thing_to(a->thing, b.cellX, b.cellY);
    BattleRedraw = 1;
    a->state = 8;
  } else if (dv::thing_slot_ok(a->thing)) {
    // The step of the time since the last one, in 32 bits and never past the
    // point: after a long pause the unit arrives, it does not overshoot.
    const ThingRecord& t = mythings[a->thing];
    const int64_t elapsed = static_cast<uint32_t>(gameClock) - a->lastStepClock;
    // At a terrain speed of 40 with 3 clock units elapsed the step would be 120; with a distance
    // of 100 left it is cut to 101.
    const int64_t left = std::abs(exact_distance(t.x, t.y, b.cellX, b.cellY)) + 1;
    const int64_t step = std::clamp<int64_t>(int64_t{TerrainSpeed(a, b.moveSpeed)} * elapsed, 0, left);
    b.stepLength = static_cast<int16_t>(std::min<int64_t>(step, 32767));
    mythings[a->thing].facing = static_cast<uint8_t>(approx_angle_to(t.x, t.y, b.cellX, b.cellY, 3));
    StepAvatarToward(a, b.cellX, b.cellY, 0, b.stepLength);
    keep_sequence(a, 11, 2);
  }
  PlaceFormation(a);
  a->lastStepClock = static_cast<uint32_t>(gameClock);
}

// stepRow and stepCol count the cells still to go. When the row step succeeds, a column step
// follows in the same tick, so an order of 2 rows and 1 column moves diagonally first and leaves 1
// and 0.
void ordered_step(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  BattleRedraw = 1;
  const int h = a->handle;
  bool column_step = false;
  if (b.stepRow != 0) {
    const bool down = b.stepRow < 0;
    if ((down ? StepRowDown(0, h) : StepRowUp(0, h))) {
      b.stepRow = static_cast<int16_t>(b.stepRow + (down ? 1 : -1));
    } else {
      // The row step was refused: a column step is tried in its place and counted off whether or
      // not it succeeds. Once stepCol is 0, a refused row step is dropped too, so a blocked order
      // runs out and does not hold the unit forever.
      column_step = b.stepCol != 0;
      if (b.stepCol < 0) {
        ++b.stepCol;
        StepColLeft(0, h);
      } else if (b.stepCol > 0) {
        --b.stepCol;
        StepColRight(0, h);
      } else {
        b.stepRow = static_cast<int16_t>(b.stepRow + (down ? 1 : -1));  // the row step is dropped
      }
    }
  }
  if (!column_step) {
    if (b.stepCol < 0) {
      // A refused column step is kept while rows remain, to be tried again from the next row; with
      // none left it is dropped.
      if (StepColLeft(0, h) || b.stepRow == 0) ++b.stepCol;
    } else if (b.stepCol > 0) {
      if (StepColRight(0, h) || b.stepRow == 0) --b.stepCol;
    }
  }
  if (UnitSide(a) == SIDE_HOME) SendMove(a);
}

// State 8; false when the tick ends early.
bool in_cell(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  // The order of the tests matters: a pending action goes first, then the walk to the point, then
  // ordered steps, and only a unit with none of these looks for contact.
  if (b.pendingAction) {
    if (fBattlePaused) return false;
    ApplyPendingAction(a);
    b.pendingAction = 0;
  } else if (!at_point(a)) {
    if (UnitSide(a) == SIDE_HOME) SendMove(a);
    a->state = AS_MOVING;
    BattleRedraw = 1;
    a->lastStepClock = static_cast<uint32_t>(gameClock);
  } else if (b.stepRow != 0 || b.stepCol != 0) {
    ordered_step(a);
  } else {
    if (dv::thing_slot_ok(a->thing))
      TurnAvatarToward(a, mythings[a->thing].facing, UnitSide(a) == SIDE_HOME ? 0 : 128);
    keep_sequence(a, SEQ_STAND, 2);
    if (!fBattlePaused) SeekContact(a);
    b.moveSpeed = static_cast<int16_t>(b.deployed ? 5 * GetUnitTypeCol1(b.combatClass) : 40);
    // SeekContact may just have moved the unit to AS_COMBAT; an engaged unit takes no new decision
    // here.
    if (UnitSide(a) == SIDE_ENEMY && a->state == 8) enemy_decision(a);
  }
  if (battle_unit(a->handle)) PlaceFormation(a);
  return true;
}

// State 9; false when the tick ends early.
bool keep_fighting(AvatarRecord* a) {
  if (fBattlePaused) return false;
  BattleUnitArea& b = a->area.battle;
  AvatarRecord* t = battle_unit(a->target);
  if (a->target == -1) {
    // Toward the camera, whose position is kept in 1/256 map units.
    if (dv::thing_slot_ok(a->thing))
      TurnAvatarToward(a, mythings[a->thing].facing,
                       approx_angle_to(mythings[a->thing].x, mythings[a->thing].y, camView.x >> 8, camView.y >> 8, 3));
  } else if (!t) {
    a->target = -1;
    a->state = 8;
    return true;
  } else if (GetBattleCell(b.row, b.col, UnitSide(a) == SIDE_HOME ? 0 : 1) != t->handle) {
    // The target has left this cell (the other machine moved it): the
    // unit is free again, to be ordered or to decide, and strikes nothing
    // across the field.
    a->target = -1;
    a->attackerCount = 0;
    StopTroopers(a);
    a->state = 8;
    return true;
  } else if (dv::thing_slot_ok(a->thing) && dv::thing_slot_ok(t->thing)) {
    TurnAvatarToward(a, mythings[a->thing].facing,
                     approx_angle_to(mythings[a->thing].x, mythings[a->thing].y, mythings[t->thing].x,
                                     mythings[t->thing].y, 3));
  }
  keep_sequence(a, SEQ_STAND, 2);
  b.moveSpeed = static_cast<int16_t>(5 * GetUnitTypeCol1(b.combatClass));
  PairTroopers(a);
  if (b.nextAttackTime < BattleClock) {
    b.nextAttackTime = BattleClock + MeleeInterval();
    BattleRedraw = 1;
    if (b.combatClass == 8 || b.combatClass == 9) BattleSound(20100, 9, -4);
    if (b.combatClass == 22) BattleSound(20200, 11, -4);
    // With an opponent present each machine resolves only its home unit's blows; resolving the
    // enemy's here too would count them a second time.
    if (!OpponentPresent() || UnitSide(a) == SIDE_HOME) ResolveCombat(a->handle, a->target, ATTACK_MELEE);
  }
  return true;
}

void destroyed(AvatarRecord* a) {
  // Sequence 12 also marks the work as done: once it is set, the effect is not spawned again.
  if (a->sequence != 12 && IsSequenceDone(a)) {
    if (dv::thing_slot_ok(a->thing) && mythings[a->thing].flag(TW_DRAWN_LAST)) {
      const int k = a->kind;
      if (k == 21 || k == 552 || k == 629) SpawnEffectAvatar(a, NextAvatarId(), 666);
      if (k == 25 || k == 553 || k == 633) SpawnEffectAvatar(a, NextAvatarId(), 667);
    }
    SetAvatarSequence(a, 12, 0);
  }
  if (dv::thing_slot_ok(a->thing) && mythings[a->thing].sequence() != 12 && IsSequenceDone(a))
    SetAvatarSequence(a, 12, 0);
}

// hitKind sorts the tick's losses: 0 means no hit is marked, 408 takes the branch that reports
// pendingLosses with SendResults, and another value is handled as a spell hit. The last block then
// takes whatever is still pending.
void loss_step(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  if (a->hitKind != 0 && a->hitKind != 408 && SpellHitShownOnly(a)) {
    // The other machine's bolt struck: its Results carry the losses.
    a->hitAmount = 0;
  } else if (a->hitKind != 0 && a->hitKind != 408) {
    ResolveSpellHit(a);
    TakePendingLosses(a, a->hitKind);
    loss_sound();
  } else if (a->hitKind == 408) {
    AvatarRecord* t = a->state == AS_COMBAT ? battle_unit(a->target) : nullptr;
    // A target that is not itself set against this unit shares these losses. The sum is capped for
    // the 16-bit field: 32760 + 10 becomes 32767.
    if (t && t->target != a->handle && b.pendingLosses > 0 && !LeaderLossImmune(t)) {
      t->area.battle.pendingLosses =
          static_cast<int16_t>(std::min(t->area.battle.pendingLosses + b.pendingLosses, 32767));
      // Cleared so that t's own loss_step takes these losses in its last block; left at 408 it
      // would report them again.
      t->hitKind = 0;
      SendResults(t, b.pendingLosses, 408);
    }
    if (b.pendingLosses > 0) {
      SendResults(a, b.pendingLosses, 408);
      TakePendingLosses(a, 0);
      loss_sound();
    }
  }
  a->hitKind = 0;
  if (b.pendingLosses > 0) {
    TakePendingLosses(a, 0);
    loss_sound();
  }
  if (b.strength <= 0) UnitDestroyed(a);
}
}  // namespace

void AvatarThinkBattleUnit(AvatarRecord* a, int code) {
  if (!a || !a->area.battle.made) return;
  // The handle is kept aside, so the checks after each step can ask by handle whether the unit
  // still exists.
  const int16_t h = a->handle;
  BattleUnitArea& b = a->area.battle;
  switch (code) {
    case AS_START: start(a); break;
    case AS_STOP:
      a->state = AS_START;
      DisbandFormation(a);
      break;
    case 2:
      a->state = AS_PAUSED;
      keep_sequence(a, SEQ_STAND, 2);
      DisbandFormation(a);
      if (dv::thing_slot_ok(a->thing)) mythings[a->thing].set_flag(TW_HIDDEN, true);
      break;
    case AS_PAUSED:
      // A row already on the grid means the unit has a place and can form up; otherwise an enemy
      // unit decides its move and a home unit waits.
      if (b.row >= 0 && b.row <= 2) {
        ready(a);
      } else if (UnitSide(a) == SIDE_ENEMY) {
        enemy_decision(a);
      }
      break;
    case 4: ready(a); break;
    case AS_MOVING: march(a); break;
    case 8:
      // Here and in AS_COMBAT false comes back only under pause; the return then leaves messages
      // and losses for a later tick.
      if (!in_cell(a)) return;
      break;
    case AS_COMBAT:
      if (!keep_fighting(a)) return;
      break;
    case AS_DEAD: destroyed(a); return;
    default: break;
  }
  if (!battle_unit(h)) return;
  BattleMessageStep(a);
  if (!battle_unit(h)) return;
  loss_step(a);
}

// The four steps ignore their first argument. Up is toward row 2, which is forward for a home unit
// and back for an enemy unit.
int StepRowUp(int, int unit) { return grid_step(unit, 1, 0); }
int StepRowDown(int, int unit) { return grid_step(unit, -1, 0); }
int StepColLeft(int, int unit) { return grid_step(unit, 0, -1); }
int StepColRight(int, int unit) { return grid_step(unit, 0, 1); }

void SeekContact(AvatarRecord* a) {
  if (!a->area.battle.deployed) return;
  const BattleUnitArea& b = a->area.battle;
  AvatarRecord* e = battle_unit(GetBattleCell(b.row, b.col, UnitSide(a) == SIDE_HOME ? 0 : 1));
  // The enemy must be standing in state 8; one that is still walking in is engaged on a later
  // tick. Both units are set to fight each other here, so the enemy's own tick finds itself in
  // AS_COMBAT and does not seek contact again.
  if (!e || e->state != 8) return;
  a->state = AS_COMBAT;
  a->attackerCount = 1;
  a->target = e->handle;
  a->area.battle.engagedKind = e->area.battle.battleKind;
  PairTroopers(a);
  e->state = AS_COMBAT;
  e->attackerCount = 1;
  e->target = a->handle;
  if (TutorialGame() && HintContactPending) {
    HintContactPending = 0;
    BattleHint(3540);
  }
}

// Frees the opponent and drops the link; the unit's own state is left to the caller. A dead
// opponent keeps AS_DEAD, or its death would be undone.
void ReleaseTarget(AvatarRecord* a) {
  if (AvatarRecord* t = battle_unit(a->target)) {
    t->target = -1;
    StopTroopers(t);
    t->attackerCount = 0;
    if (t->state != AS_DEAD) t->state = 8;
  }
  a->target = -1;
}

// A unit in its back row with no column order goes to the reserves; otherwise it takes the ordered
// cell, then the first free cell behind, left or right, and is destroyed if there is none. Its old
// cell is given up before the search, while b.row and b.col still name it.
void FallBack(int unit) {
  AvatarRecord* a = battle_unit(unit);
  if (!a || a->state == AS_DEAD) return;
  if (!fall_back_start(a, false, true)) return;
  BattleUnitArea& b = a->area.battle;
  const int side = UnitSide(a);
  clear_own_cell(a);
  if (b.row == back_row(side) && b.stepCol == 0) {
    leave_for_reserves(a);
    return;
  }
  int row = -1, col = -1;
  if (b.stepRow != 0 || b.stepCol != 0) {
    row = b.row + b.stepRow;
    col = b.col + b.stepCol;
    b.stepRow = b.stepCol = 0;
    // An ordered cell that cannot be entered is no place to fall back to.
    if (!CellInGrid(row, col) || CellBlocked(row, col) || GetBattleCell(static_cast<int16_t>(row),
                                                                          static_cast<int16_t>(col), side) != -1)
      row = col = -1;
  }
  if (row < 0) {
    // A home unit at row 1, column 4 tries (0, 4), then (1, 3); (1, 5) is off the grid and fails.
    const int cand[3][2] = {{b.row + row_back(side), b.col}, {b.row, b.col - 1}, {b.row, b.col + 1}};
    for (const auto& c : cand)
      if (free_escape_cell(c[0], c[1])) {
        row = c[0], col = c[1];
        break;
      }
  }
  if (row < 0) {
    UnitDestroyed(a);
    loss_sound();
    return;
  }
  SetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(col), side, a->handle);
  b.cellX = side_centre(side, row, col).x;
  b.cellY = side_centre(side, row, col).y;
  a->state = AS_MOVING;
  b.row = static_cast<int16_t>(row);
  b.col = static_cast<int16_t>(col);
  a->lastStepClock = static_cast<uint32_t>(gameClock);
  StopTroopers(a);
  a->attackerCount = 0;
  ReleaseTarget(a);
}

// With announce the unit may hold its ground on a roll, and a rout that does happen is sent with
// SendRout. Without it there is neither roll nor message.
void Rout(int unit, bool announce, bool with_sound) {
  AvatarRecord* a = battle_unit(unit);
  if (!a || a->state == AS_DEAD) return;
  if (!fall_back_start(a, true, with_sound)) return;
  BattleUnitArea& b = a->area.battle;
  if (announce) {
    const int m = GetUnitTypeCol6(b.unitType);
    // A higher m makes holding likelier: m = 0 holds one time in 4, m = 3 holds for certain. m
    // must stay below 4 to keep the range positive. Pending losses have been taken even if the
    // unit holds.
    if (game_rand_below(4 - m) == 0) {
      BattleSound(8080, 0, -2);
      return;
    }
  }
  const int side = UnitSide(a);
  clear_own_cell(a);
  // The free neighbour is only a way out: the unit does not stop there but goes straight to the
  // reserves.
  bool escape = b.row == back_row(side);
  if (!escape)
    escape = free_escape_cell(b.row + row_back(side), b.col) || free_escape_cell(b.row, b.col - 1) ||
             free_escape_cell(b.row, b.col + 1);
  if (!escape) {
    UnitDestroyed(a);
    if (with_sound) loss_sound();
    return;
  }
  // A home unit cries as it runs.
  if (side == SIDE_HOME && with_sound && dv::thing_slot_ok(a->thing)) sound().play_thing_sound(13, a->thing);
  b.recoilCount = 1;
  leave_for_reserves(a);
  if (announce) SendRout(a);
}

void UnitDestroyed(AvatarRecord* a) {
  BattleUnitArea& b = a->area.battle;
  BattleRedraw = 1;
  // KillTrooper is repeated until it returns 0; the count ends the loop after 1000 rounds at the
  // latest.
  for (int guard = 0; guard < 1000 && KillTrooper(a, a->hitKind);) ++guard;
  if (b.deployed) clear_own_cell(a);
  // A destroyed unit is no longer one to place from the reserves.
  RemoveFromReserves(UnitSide(a), a->handle);
  // A unit that is already dead stops here, so its sound and death sequence are not started again.
  if (a->state == AS_DEAD) return;
  ReleaseTarget(a);
  // Such a unit has lost its troopers, cell, reserve slot and target by now, but does not enter
  // AS_DEAD here.
  if (IsRegentUnit(b.unitIndex)) return;
  a->state = AS_DEAD;
  // With no pick handlers the fallen figure no longer opens the panel.
  a->onLeftPick = a->onRightPick = nullptr;
  SetAvatarSequence(a, SEQ_DEATH, 0);
  BattleSound(10131, 16, -3);
}

void AvatarDeathHook(int) {}

#include "battle/battle_state.h"

#include <algorithm>

#include "actors/avatars.h"
#include "battle/battle_messages.h"
#include "battle/grid.h"
#include "battle/units.h"
#include "engine3d/scene.h"
#include "gamestate/domain_turn.h"
#include "platform/log.h"
#include "platform/services/front_end.h"
#include "platform/services/sound.h"

int32_t BattleClock = 0;
int32_t BattleClockReading = 0;
int32_t BattleSpeedFactor = 2;
int32_t BattleSkillFactor = 3;
int32_t BattleRedraw = 0;
int32_t OpponentId = NO_OPPONENT;
int32_t fBattlePaused = 0;
int32_t fBtlMagicType = -1;
int32_t fBtlMagicResult = 0;
int32_t CombatSeen = 0;
int32_t EnemyUnitsAtStart = 0;
int32_t UnitPlaced = 0;
int16_t InspectedUnit = -1;
int16_t SelectedUnit = -1;
int32_t BattlePanelMode = -1;
int32_t BattleViewMode = 0;
int32_t MagicOption = -1;
int32_t HintOpeningPending = 1, HintOrdersPending = 1, HintArrivalPending = 1, HintContactPending = 1;
BattleLink battle_link;

void ResetBattleValues(int battle_speed_option, int battle_difficulty_option) {
  BattleClock = BattleClockReading = gameClock;
  BattleSpeedFactor = std::clamp(3 - battle_speed_option, 1, 3);
  BattleSkillFactor = std::clamp(3 - battle_difficulty_option, 1, 3);
  BattleRedraw = 1;
  OpponentId = NO_OPPONENT;
  fBattlePaused = 0;
  fBtlMagicType = -1;
  fBtlMagicResult = 0;
  CombatSeen = 0;
  EnemyUnitsAtStart = 0;
  UnitPlaced = 0;
  InspectedUnit = SelectedUnit = -1;
  BattlePanelMode = -1;
  BattleViewMode = 0;
  MagicOption = -1;
  HintOpeningPending = HintOrdersPending = HintArrivalPending = HintContactPending = 1;
  ClearBattleGrid();
}

void ResetBattleValues() {
  ResetBattleValues(front_end().BattleSpeedOption(), front_end().BattleDifficultyOption());
}

void StepBattleClock() {
  if (!fBattlePaused) BattleClock += gameClock - BattleClockReading;
  BattleClockReading = gameClock;
}

int32_t MeleeInterval() { return BattleTimeUnit * BattleSpeedFactor; }

// ---- leader bytes ----
// The character record's bytes the battle rules read: the three immunity
// bytes (the third is the bane of creatures), the magic resistance, the
// immunity to losses and the battle bonus are adjustment slots 8..11, 13
// and 14; the class entries are 6 bytes each from byte 95.
namespace {
constexpr int kImmunity = 23, kMagicResistance = 26, kLossImmune = 28, kBattleBonus = 29, kClasses = 95;
const uint8_t* leader(const AvatarRecord* u) { return u ? avatar_character(u) : nullptr; }
}  // namespace

int LeaderBattleBonus(const AvatarRecord* u) {
  const uint8_t* r = leader(u);
  return r ? static_cast<int8_t>(r[kBattleBonus]) : 0;
}
bool LeaderLossImmune(const AvatarRecord* u) {
  const uint8_t* r = leader(u);
  return r && r[kLossImmune] != 0;
}
bool LeaderCreatureBane(const AvatarRecord* u) { return LeaderImmunity(u, 2) != 0; }
int LeaderMagicResistance(const AvatarRecord* u) {
  const uint8_t* r = leader(u);
  return r ? r[kMagicResistance] : 0;
}
int LeaderImmunity(const AvatarRecord* u, int which) {
  const uint8_t* r = leader(u);
  return r && which >= 0 && which < 3 ? r[kImmunity + which] : 0;
}
int LeaderClass(const AvatarRecord* u, int entry) {
  const uint8_t* r = leader(u);
  if (!r || entry < 0 || entry > 1) return -1;
  const int c = r[kClasses + 6 * entry];
  return c == 255 ? -1 : c;
}

// ---- sounds and hints ----
void BattleSound(int id, int range, int code) { sound().play(id, range, code); }
void BattleHint(int text) { front_end().ShowBattleTutorialHint(text); }
// Every tutorial game shows the battle hints; the missile-ready hint is the
// battle lesson's own.
bool TutorialGame() { return fTutorialGame != 0; }
bool BattleLesson() { return front_end().BattleTutorialFlag() != 0; }

// ---- messages ----
bool OpponentPresent() {
  if (OpponentId == NO_OPPONENT) return false;
  if (!battle_link.has_player || !battle_link.has_player(OpponentId)) OpponentId = NO_OPPONENT;
  return OpponentId != NO_OPPONENT;
}

namespace {
void send_for_unit(int sub, const AvatarRecord* u, int a, int b, int c) {
  if (!u || !OpponentPresent() || !battle_link.send) return;
  battle_link.send(sub, u->area.battle.unitIndex, a, b, c, OpponentId);
}
bool take(AvatarRecord* u, int sub, int32_t out[3]) {
  return u && battle_link.take_unit && battle_link.take_unit(sub, u->area.battle.unitIndex, out);
}
}  // namespace

void SendMove(AvatarRecord* u) {
  if (!u) return;
  DebugTrace("SendMove: unit %d to r:%d,c%d\n", u->area.battle.unitIndex, u->area.battle.row, u->area.battle.col);
  send_for_unit(BM_MOVE, u, u->area.battle.row, u->area.battle.col, 0);
}
void SendArrive(AvatarRecord* u) {
  if (!u) return;
  DebugTrace("SendArrive: %d arrived\n", u->area.battle.unitIndex);
  send_for_unit(BM_ARRIVE, u, u->area.battle.row, u->area.battle.col, 0);
}
void SendResults(AvatarRecord* u, int points, int shot) {
  if (!u) return;
  DebugTrace("SendResults: unit:%d points:%d shot:%d\n", u->area.battle.unitIndex, points, shot);
  send_for_unit(BM_RESULTS, u, points, shot, 0);
}
void SendRout(AvatarRecord* u) {
  if (!u) return;
  DebugTrace("SendRout: unit:%d\n", u->area.battle.unitIndex);
  send_for_unit(BM_ROUT, u, 0, 0, 0);
}
void SendFallBack(AvatarRecord* u, int step_row, int step_col) {
  if (!u) return;
  DebugTrace("SendFallBack: unit:%d to %d %d\n", u->area.battle.unitIndex, step_row, step_col);
  send_for_unit(BM_FALLBACK, u, step_row, step_col, 0);
}
void SendMagic(AvatarRecord* u) {
  const AvatarRecord* t = u ? battle_unit(u->target) : nullptr;
  if (!t) return;
  DebugTrace("SendMagic: unit:%d enemy:%d fBtlMagicType:%d fBtlMagicResult:%d\n", u->area.battle.unitIndex,
             t->area.battle.unitIndex, fBtlMagicType, fBtlMagicResult);
  send_for_unit(BM_MAGIC, u, t->area.battle.unitIndex, fBtlMagicType, fBtlMagicResult);
}
void SendToReserves(AvatarRecord* u) {
  if (!u) return;
  DebugTrace("SendToReserves: unit:%d\n", u->area.battle.unitIndex);
  send_for_unit(BM_TO_RESERVES, u, 0, 0, 0);
}

void CheckMove(AvatarRecord* u) {
  // The other machine moves its own army only: a Move naming a unit of
  // this machine's army is never taken.
  if (!u || UnitSide(u) != SIDE_ENEMY || !OpponentPresent()) return;
  int32_t m[3];
  if (!take(u, BM_MOVE, m)) return;
  BattleUnitArea& b = u->area.battle;
  int row = m[0], col = m[1];
  if (row >= 0 && row <= 2 && col >= 0 && col <= 4) row = 2 - row, col = 4 - col;
  if (!CellInGrid(row, col)) return;  // a move off the grid names no cell to take
  DebugTrace("CheckMove: unit:%d to r:%d c:%d\n", b.unitIndex, row, col);
  if (b.row == -1 || b.row == 3) {
    RemoveFromReserves(UnitSide(u), u->handle);
    u->state = 4;
  } else {
    if (GetBattleCell(b.row, b.col, 0) == u->handle) SetBattleCell(b.row, b.col, 0, -1);
    u->state = 5;
  }
  SetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(col), 0, u->handle);
  u->lastStepClock = static_cast<uint32_t>(gameClock);
  b.cellX = EnemyCellCentres[row * 5 + col].x;
  b.cellY = EnemyCellCentres[row * 5 + col].y;
  b.row = static_cast<int16_t>(row);
  b.col = static_cast<int16_t>(col);
  b.deployed = 1;
  BattleRedraw = 1;
}

bool TakeArrive(AvatarRecord* u) {
  int32_t m[3];
  if (!u || !OpponentPresent() || !take(u, BM_ARRIVE, m)) return false;
  DebugTrace("CheckArrive: unit:%d arrived\n", u->area.battle.unitIndex);
  return true;
}

namespace {
// The unit's own messages of the message step, in its order; false when the
// unit is gone (a rout without a way back).
bool take_unit_messages(AvatarRecord* u, bool show_magic) {
  BattleUnitArea& b = u->area.battle;
  int32_t m[3];
  if (!show_magic) {
    // The field is being settled: an order still to be shown decides nothing.
    while (take(u, BM_MAGIC, m)) {
    }
  } else if (take(u, BM_MAGIC, m)) {
    DebugTrace("CheckMagic: unit:%d at enemy unit:%d type:%d result:%d\n", b.unitIndex, m[0], m[1], m[2]);
    int16_t found = -1;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 5; ++c)
        if (const AvatarRecord* h = battle_unit(GetBattleCell(static_cast<int16_t>(r), static_cast<int16_t>(c), 1)))
          if (h->area.battle.unitIndex == m[0]) found = h->handle;
    if (found != -1) {
      DebugTrace("CheckMagic: unit:%d found %d, who is now my enemy\n", b.unitIndex, found);
      u->target = found;
      fBtlMagicType = m[1];
      fBtlMagicResult = m[2];
      if (m[1] == 6) SetPendingAction(u, 3);
      else if (m[1] >= 7 && m[1] <= 9) SetPendingAction(u, 7);
      else if (m[1] == 10) SetPendingAction(u, 10);
      // The caster's machine resolves the order and sends its losses,
      // fall-backs and routs: here it is only shown.
      ShowPendingAction(u);
      b.pendingAction = 0;
      BattleRedraw = 1;
    }
  }
  if (take(u, BM_ROUT, m)) {
    DebugTrace("CheckRout: unit:%d routed\n", b.unitIndex);
    b.recoilCount = 0;
    Rout(u->handle, false, true);
    if (!battle_unit(u->handle)) return false;
  }
  if (take(u, BM_FALLBACK, m)) {
    b.stepRow = static_cast<int16_t>(-m[0]);
    b.stepCol = static_cast<int16_t>(-m[1]);
    DebugTrace("CheckFallBack: unit:%d fell back %d %d\n", b.unitIndex, b.stepRow, b.stepCol);
    b.recoilCount = 0;
    FallBack(u->handle);
    BattleRedraw = 1;
  }
  if (take(u, BM_TO_RESERVES, m)) {
    DebugTrace("CheckReserves: %d to the reserves\n", b.unitIndex);
    if (GetBattleCell(b.row, b.col, 0) == u->handle) SetBattleCell(b.row, b.col, 0, -1);
    MarchOffGrid(u);
    AddToReserves(UnitSide(u), u->handle);
    BattleRedraw = 1;
  }
  for (int guard = 0; guard < 1000 && take(u, BM_RESULTS, m); ++guard) {
    DebugTrace("CheckResults: unit:%d points:%d shot:%d\n", b.unitIndex, m[0], m[1]);
    // A loss above the unit's full strength counts as its full strength.
    const int32_t points = std::clamp<int32_t>(m[0], 0, std::max<int32_t>(0, b.fullStrength));
    b.pendingLosses = static_cast<int16_t>(std::clamp<int32_t>(b.pendingLosses + points, -32768, 32767));
    // Losses passed on by a volley arrive marked 408: they are taken as they
    // are, neither shared nor announced again (the sender has done both).
    u->hitKind = 0;
    BattleRedraw = 1;
  }
  return true;
}
}  // namespace

void BattleMessageStep(AvatarRecord* u) {
  if (!u || !OpponentPresent()) return;
  if (!take_unit_messages(u, true)) return;
  TakeBattleWins();
}

void SettleUnitMessages(AvatarRecord* u) {
  if (!u || !OpponentPresent()) return;
  const int16_t h = u->handle;
  // Each pass takes one message of each kind, as the unit's ticks would
  // have: a unit that went to the reserves and was placed again ends where
  // its last move put it.
  // Only the other machine's own units move by its word.
  const bool moves = UnitSide(u) == SIDE_ENEMY;
  for (int pass = 0; pass < 32 && battle_unit(h); ++pass) {
    if (moves) CheckMove(u);
    if (!take_unit_messages(u, false)) return;
  }
  if (!battle_unit(h) || u->state == AS_DEAD) return;
  BattleUnitArea& b = u->area.battle;
  if (b.pendingLosses > 0) TakePendingLosses(u, 0);
  if (b.strength <= 0) UnitDestroyed(u);
}

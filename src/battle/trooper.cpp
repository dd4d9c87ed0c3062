// The trooper: one figure of a battle unit's formation. It walks to its
// place, stands there with small idle gestures, plays its unit's volley,
// fights the enemy figure it is paired with, and dies when its unit takes a
// loss. The battle rules know only units; a trooper only shows them.
#include "battle/battle_helpers.h"
#include "battle/battle_state.h"
#include "battle/units.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "platform/bearing.h"
#include "engine3d/fixed_math.h"
#include "platform/random.h"
#include "platform/services/sound.h"

namespace {
uint32_t now() { return static_cast<uint32_t>(gameClock); }
uint32_t next_gesture() { return now() + 20 + static_cast<uint32_t>(game_rand_below(20)); }

bool at_slot(const AvatarRecord* t) {
  // A trooper without a thing counts as in place, so it is not sent walking.
  if (!dv::thing_slot_ok(t->thing)) return true;
  return mythings[t->thing].x == t->area.trooper.formSlotX && mythings[t->thing].y == t->area.trooper.formSlotY;
}
void face(AvatarRecord* t, int facing) {
  // Facings run 0..255 and wrap: 240 + 32 becomes 16, and 10 - 32 becomes 234.
  if (dv::thing_slot_ok(t->thing)) mythings[t->thing].facing = static_cast<uint8_t>(facing & 255);
}

// Walking comes before the volley, and the volley before resting. troopAction is cleared only when
// the attack pose starts, so an order given on the way is kept until the figure reaches its slot.
void in_formation(AvatarRecord* t) {
  TrooperArea& f = t->area.trooper;
  AvatarRecord* unit = battle_unit(f.leaderUnit);
  if (!at_slot(t)) {
    // The walk starts again every tick of the way: a blow or a pose waits
    // until the figure stands.
    SetAvatarSequence(t, 11, 2);
    face(t, f.formFacing);
    // One more than the unit's own last step, so that a figure which lags can catch up with its
    // moving slot.
    const int step = unit ? unit->area.battle.stepLength + 1 : 1;
    StepAvatarToward(t, f.formSlotX, f.formSlotY, 0, step);
    return;
  }
  if (f.troopAction) {
    if (unit && dv::thing_slot_ok(unit->thing)) face(t, mythings[unit->thing].facing);
    SetAvatarSequence(t, SEQ_ATTACK_A, 2);
    f.troopAction = 0;
    return;
  }
  if (t->sequence != SEQ_STAND && IsSequenceDone(t)) SetAvatarSequence(t, SEQ_STAND, 2);
  face(t, f.formFacing);
  // State 21 belongs to gesture, which waits out the new gestureClock before it picks a gesture
  // and hands the figure back.
  if (now() > f.gestureClock) {
    t->state = 21;
    f.gestureClock = next_gesture();
  }
}

void gesture(AvatarRecord* t) {
  TrooperArea& f = t->area.trooper;
  // The flag stays set here: in_formation plays the volley once the figure thinks in AS_MOVING
  // again.
  if (f.troopAction) {
    t->state = AS_MOVING;
    return;
  }
  // A displaced figure starts back on a one in three chance per think, so the ranks set off
  // unevenly.
  if (!at_slot(t) && game_rand_below(3) == 0) t->state = AS_MOVING;
  if (now() <= f.gestureClock) return;
  f.gestureClock = next_gesture();
  switch (game_rand_below(4)) {
    case 0: SetAvatarSequence(t, SEQ_DEFEND, 2); break;
    case 1: face(t, f.formFacing + 32); break;
    case 2: face(t, f.formFacing - 32); break;
    default: break;
  }
  t->state = AS_MOVING;
}

void fighting(AvatarRecord* t) {
  if (t->target == -1) {
    if (t->attackerCount > 0) --t->attackerCount;
    t->state = AS_MOVING;
    SetAvatarSequence(t, SEQ_STAND, 1);
    return;
  }
  AvatarRecord* e = avatar_record(t->target);
  if (!e) {
    // The enemy figure is gone: as a fight without a target.
    t->target = -1;
    if (t->attackerCount > 0) --t->attackerCount;
    t->state = AS_MOVING;
    SetAvatarSequence(t, SEQ_STAND, 1);
    return;
  }
  // The rest of this tick still uses e; in_formation takes over from the next one.
  if (e->state == AS_DEAD) {
    t->target = -1;
    t->state = AS_MOVING;
    if (t->attackerCount > 0) --t->attackerCount;
  }
  if (dv::thing_slot_ok(t->thing) && dv::thing_slot_ok(e->thing)) {
    const ThingRecord& me = mythings[t->thing];
    const ThingRecord& it = mythings[e->thing];
    // Beyond 50 units the figure closes in, at the terrain speed for its unit's moveSpeed plus 4;
    // within 50 it stays and strikes.
    if (approx_distance(me.x, me.y, it.x, it.y) > 50) {
      // As in formation: no blow starts while the pair walk together.
      SetAvatarSequence(t, 11, 2);
      face(t, approx_angle_to(me.x, me.y, it.x, it.y, 3));
      AvatarRecord* unit = battle_unit(t->area.trooper.leaderUnit);
      const int speed = unit ? TerrainSpeed(unit, unit->area.battle.moveSpeed + 4) : 4;
      StepAvatarToward(t, it.x, it.y, 0, speed);
    }
  }
  if (!IsSequenceDone(t)) return;
  switch (game_rand_below(4)) {
    case 0: SetAvatarSequence(t, SEQ_ATTACK_A, 2); break;
    case 1: {
      // The range test guards the TTypes index; a kind outside the table gets flag 0 and thus
      // SEQ_ATTACK_B.
      const uint8_t c = t->kind >= 0 && t->kind < TTYPE_ROWS ? TTypes[t->kind].flagC : 0;
      SetAvatarSequence(t, (c & 0xC0) ? SEQ_ATTACK_A : SEQ_ATTACK_B, 2);
      break;
    }
    case 2: SetAvatarSequence(t, SEQ_DEFEND, 2); break;
    default: break;
  }
  static const int clash[6][2] = {{10000, 10}, {10010, 15}, {0, 0}, {10038, 7}, {10045, 16}, {10104, 1}};
  // Rolls 0 to 5 pick a row and row 2 is silent, so 5 rolls in 66 are heard.
  const int s = game_rand_below(66);
  if (s < 6 && clash[s][0]) BattleSound(clash[s][0], clash[s][1], -3);
}

void dead(AvatarRecord* t) {
  // Setting sequence 12 closes this branch for later ticks, so the effect is spawned once, and
  // only if the thing carries TW_DRAWN_LAST at that moment.
  if (t->sequence != 12 && IsSequenceDone(t)) {
    if (dv::thing_slot_ok(t->thing) && mythings[t->thing].flag(TW_DRAWN_LAST)) {
      const int k = t->kind;
      if (k == 21 || k == 552 || k == 629) SpawnEffectAvatar(t, NextAvatarId(), 666);
      if (k == 25 || k == 553 || k == 633) SpawnEffectAvatar(t, NextAvatarId(), 667);
    }
    SetAvatarSequence(t, 12, 0);
    SetAvatarBehaviour(t, BEHAVIOUR_NONE);
  }
  // The thing has a sequence of its own, which may differ from the avatar's; this brings it to 12
  // as well.
  if (dv::thing_slot_ok(t->thing) && mythings[t->thing].sequence() != 12 && IsSequenceDone(t))
    SetAvatarSequence(t, 12, 0);
}
}  // namespace

void AvatarThinkTrooper(AvatarRecord* t, int code) {
  if (!t) return;
  switch (code) {
    case AS_START:
      t->state = AS_MOVING;
      SetAvatarSequence(t, 11, 1);
      t->onLeftPick = t->onRightPick = nothing_picked;
      t->area.trooper.gestureClock = next_gesture();
      t->area.trooper.troopAction = 0;
      break;
    // A stopped trooper is set up afresh by its next think, which then starts the walk to its
    // slot.
    case AS_STOP: t->state = AS_START; break;
    case AS_MOVING: in_formation(t); break;
    case AS_COMBAT: fighting(t); break;
    case AS_DEAD: dead(t); break;
    case 21: gesture(t); break;
    default: break;
  }
}

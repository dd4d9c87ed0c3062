// The steps the monster machines share, the default monster (type 2), the
// wandering avatar (type 13) and the machines' entry in the behaviour table.
#include <cstddef>
#include <cstdlib>

#include "actors/actor_helpers.h"
#include "actors/monsters.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "platform/random.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"

namespace {
// A point outside any sector, or a call with no level sectors, gives 0, so callers treat it as a
// sector without a special.
int32_t sector_special_at(int32_t x, int32_t y) {
  const int32_t s = sector_at(x, y);
  return s >= 0 && s < numSectors && levelSectors ? levelSectors[s].special : 0;
}
// Reads a signed little-endian 16-bit value byte by byte, so an odd offset such as 79 works. The
// bytes FE FF give 0xFFFE, that is -2.
int i16(const uint8_t* r, int off) { return static_cast<int16_t>(r[off] | (r[off + 1] << 8)); }
}  // namespace

// ---- shared steps ----
int MonsterWalkSpeed(AvatarRecord* a) {
  // The floor of 1 keeps the roaming drift from being a zero vector, which would leave MonsterRoam
  // aiming at its own position.
  const int s = AvatarWalkSpeed(a);
  return s < 1 ? 1 : s;
}
int MonsterRunSpeed(AvatarRecord* a) {
  const int s = AvatarRunSpeed(a);
  return s < 1 ? 1 : s;
}

// Gives back the place counted by MonsterChaseCloses. Null is accepted, so a failed record lookup
// can be passed straight in, and the count never goes below zero here.
void DropAttacker(AvatarRecord* t) {
  if (t && t->attackerCount > 0) --t->attackerCount;
}

// The count has to drop before the target is cleared, since the handle is what finds the record.
void ReleaseAvatarTarget(AvatarRecord* a) {
  DropAttacker(avatar_record(a->target));
  a->target = -1;
}

// Runs the new behaviour's code 0 at once, so state, target and counters may differ on return.
// Callers read what they still need beforehand.
void HandAvatarOver(AvatarRecord* a, int type) {
  SetAvatarBehaviour(a, type);
  InitAvatarType(a);
  RunAvatarThink(a, 0);
}

// State 8 is set before the hand-over, so that the start step of the new behaviour has the last
// word. The target and its attacker count are not touched here.
void LoseTheHunt(AvatarRecord* a) {
  a->state = 8;
  if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
}

// Compares only the middle three fifths of the two bodies. With both 50 high and one at z 0, its
// band is 10 to 40; a target at z 29 (39 to 69) is level, one at z 30 (40 to 70) is not.
bool IsAvatarLevelWith(const AvatarRecord* a, const AvatarRecord* t) {
  if (!dv::thing_slot_ok(a->thing) || !dv::thing_slot_ok(t->thing)) return false;
  const ThingRecord& m = avatar_body(a);
  const ThingRecord& o = avatar_body(t);
  const int32_t a_bottom = m.z + m.height / 5, a_top = m.z + 4 * m.height / 5;
  const int32_t t_bottom = o.z + o.height / 5, t_top = o.z + 4 * o.height / 5;
  return t_bottom < a_top && a_bottom < t_top;
}

void FaceAvatarTarget(AvatarRecord* a, const AvatarRecord* t) {
  if (!dv::thing_slot_ok(a->thing) || !t || !dv::thing_slot_ok(t->thing)) return;
  ThingRecord& m = avatar_body(a);
  m.facing = static_cast<uint8_t>(approx_angle_to(m.x, m.y, avatar_body(t).x, avatar_body(t).y, 3));
}

// The huge value for a missing body fails every reach test and counts as beyond the chase limit of
// 1000.
int32_t AvatarDistance(const AvatarRecord* a, const AvatarRecord* t) {
  if (!a || !t || !dv::thing_slot_ok(a->thing) || !dv::thing_slot_ok(t->thing)) return 0x7FFFFFFF;
  return approx_distance(avatar_body(a).x, avatar_body(a).y, avatar_body(t).x, avatar_body(t).y);
}

// Reflects heading f off a wall at angle w, with 256 units to the circle. The four branches agree
// modulo 256 with 2w - f: for f 30 and w 64, a is 222 and the last branch gives 30 + 2 * 34 = 98.
int MirrorHeading(int f, int w) {
  const int a = (f - w) & 255;
  int h;
  if (a < 65) h = f - 2 * a;
  else if (a < 129) h = f + 2 * (128 - a);
  else if (a < 193) h = f - (2 * a - 256);
  else h = f + 2 * (256 - a);
  return h & 255;
}

// Decided by sector visibility, not by a line between the two. Without a valid viewer or body the
// answer is false, so the monster is not held back.
bool MonsterOutOfViewerSight(const AvatarRecord* a) {
  const int32_t v = viewer.body.thing;
  if (!dv::thing_slot_ok(v) || !dv::thing_slot_ok(a->thing)) return false;
  return !sector_can_see(avatar_body(a).sector, mythings[v].sector);
}

int MonsterOptions(const AvatarRecord* a) { return dv::thing_slot_ok(a->thing) ? avatar_body(a).options() : 0; }
int MonsterMoveMode(const AvatarRecord* a) { return (MonsterOptions(a) & 0x08) ? 0 : 2; }

// Either pointer may be null when only one height is wanted. Without a valid body both heights
// come out as 0.
void MonsterSectorHeights(const AvatarRecord* a, int32_t* floor, int32_t* ceiling) {
  int32_t f = 0, c = 0, special = 0, tag = 0;
  if (dv::thing_slot_ok(a->thing)) get_sector_info(avatar_body(a).sector, &f, &c, &special, &tag);
  if (floor) *floor = f;
  if (ceiling) *ceiling = c;
}

void PlaceAvatarAtHeight(AvatarRecord* a, int32_t h) {
  const ThingRecord& t = avatar_body(a);
  place_thing(a->thing, t.x, t.y, h, t.facing);
}

// The facing is saved and written back around the move, so that settling leaves the monster
// looking the same way.
void SettleAvatarOnFloor(AvatarRecord* a) {
  const uint8_t facing = avatar_body(a).facing;
  move_thing_to(a->thing, avatar_body(a).x, avatar_body(a).y);
  avatar_body(a).facing = facing;
}

void PlaceAvatarOnFloor(AvatarRecord* a) {
  int32_t floor = 0;
  MonsterSectorHeights(a, &floor, nullptr);
  PlaceAvatarAtHeight(a, floor);
}

// The home fields are filled by MonsterKeepPost only under option 0x04, so this must be reached
// only for monsters with that option, as MonsterChaseLost ensures.
void MonsterBackToPost(AvatarRecord* a) {
  move_thing_to(a->thing, a->area.monster.homeX, a->area.monster.homeY);
  avatar_body(a).facing = static_cast<uint8_t>(a->area.monster.homeAngle);
}

// False means that the tick is skipped, which also holds for a corpse the viewer cannot see. The
// code is passed by reference because this step may replace it.
bool MonsterTickStart(AvatarRecord* a, int& code) {
  if (!a || !dv::thing_slot_ok(a->thing)) return false;
  if (MonsterOutOfViewerSight(a)) return false;
  if (a->state != AS_DEAD) ApplyFloorHazard(a);
  // Tested again after the hazard: a monster killed by the floor runs its death step in this same
  // tick instead of the code it came with.
  if (a->state == AS_DEAD) code = AS_DEAD;
  return true;
}

bool MonsterCommonCode(AvatarRecord* a, int code) {
  switch (code) {
    case 1: a->state = AS_START; return true;
    case 2: PauseAvatar(a); return true;
    case 3: MonsterPausedIdle(a); return true;
    case 4: MonsterResume(a); return true;
    default: return MonsterGreeting(a, code);
  }
}

// On refusal the target may still hold the hostile that was found; MonsterIdle clears it, so a
// failed call should be followed by that. With crowd_limit, prey that already has four attackers
// is passed over.
bool MonsterTakesPrey(AvatarRecord* a, bool crowd_limit) {
  a->target = static_cast<int16_t>(FindNearestHostile(a));
  AvatarRecord* t = avatar_record(a->target);
  if (!t || (crowd_limit && t->attackerCount >= 4) || !CanReachTarget(a, a->target) || AvatarDistance(a, t) > 1000)
    return false;
  a->state = AS_MOVING;
  // Any value above 6 makes the first ChaseResearch reset the counter to 0, so a fresh chase runs
  // a while before it looks for other prey.
  a->stateCounter = 100;
  return true;
}

void MonsterIdle(AvatarRecord* a, uint32_t bounce_mask) {
  a->target = -1;
  // Counts the ticks since the last bounce; MonsterBounce reads it to notice bounces in quick
  // succession.
  ++a->stateCounter;
  if (!(MonsterOptions(a) & 0x02)) SetAvatarSequence(a, SEQ_STAND, 2);
  else MonsterRoam(a, bounce_mask);
}

// The hunt is lost only when the prey is both beyond 1000 and out of reach of the test. Distance
// goes first, so the reach test is skipped for near prey.
bool MonsterChaseLost(AvatarRecord* a, int32_t d, void (*back_to_post)(AvatarRecord*)) {
  if (d <= 1000 || CanReachTarget(a, a->target)) return false;
  // Read before LoseTheHunt, whose hand-over may change the bits. A patroller goes back to its
  // patrol and is not moved to a post.
  const bool was_patrol = a->bit(AB_PATROL_AWAKE);
  LoseTheHunt(a);
  if (!was_patrol && (MonsterOptions(a) & 0x04)) back_to_post(a);
  return true;
}

// The sight test comes last and only for callers that ask for it. Success adds one to the prey's
// attacker count, which the melee steps give back through DropAttacker when they return to the
// chase.
bool MonsterChaseCloses(AvatarRecord* a, AvatarRecord* t, int32_t d, bool needs_sight,
                        void (*to_floor)(AvatarRecord*)) {
  if (!(d < a->reach && IsAvatarLevelWith(a, t) && (!needs_sight || CanReachTarget(a, a->target)))) return false;
  a->state = AS_COMBAT;
  to_floor(a);
  ++t->attackerCount;
  return true;
}

void MonsterPausedIdle(AvatarRecord* a) {
  if (IsAvatarOutOfAction(a)) return;
  // The limit is drawn anew on each call, from 600 to 699 clock units, so paused monsters do not
  // change pose together. The unsigned difference stays right when the clock wraps.
  if (static_cast<uint32_t>(gameClock) - a->stateClock > static_cast<uint32_t>(600 + game_rand_below(100)))
    SetAvatarSequence(a, game_rand_below(2) ? SEQ_IDLE : SEQ_STAND, 0);
}

void MonsterResume(AvatarRecord* a) {
  // Without this guard a stray resume would bring back an old saved state in the middle of a chase
  // or a death.
  if (a->state != AS_PAUSED && a->state != AS_PAUSE_REQUEST) return;
  a->state = a->savedState;
  SetAvatarSequence(a, a->savedSequence, 1);
}

void FaceAvatarCamera(AvatarRecord* a) {
  if (!dv::thing_slot_ok(a->thing)) return;
  ThingRecord& t = avatar_body(a);
  // The camera position carries 8 fraction bits, while bodies use whole units, hence the shifts.
  t.facing = static_cast<uint8_t>(approx_angle_to(t.x, t.y, camView.x >> 8, camView.y >> 8, 3));
}

// Code 15 starts the greeting and leads to 17, which waits for the sequence to end; 19 then turns
// the body back to homeFacing and asks for a resume. Code 16 waits in the same way but ends in 14,
// which keeps facing the camera. False means that the code is not one of these.
bool MonsterGreeting(AvatarRecord* a, int code) {
  switch (code) {
    case 13:
      SetAvatarSequence(a, SEQ_STAND, 0);
      a->state = AS_TURNING;
      FaceAvatarCamera(a);
      a->lastTurnClock = 0;
      return true;
    case 14: FaceAvatarCamera(a); return true;
    case 15:
      a->state = 17;
      SetAvatarSequence(a, SEQ_GREET, 0);
      return true;
    case 16:
      if (IsSequenceDone(a)) a->state = 14;
      return true;
    case 17:
      if (IsSequenceDone(a)) {
        a->state = 19;
        a->lastTurnClock = static_cast<uint32_t>(gameClock);
      }
      return true;
    case 18: TurnToViewer(a); return true;
    case 19: {
      if (!dv::thing_slot_ok(a->thing)) return true;
      ThingRecord& t = avatar_body(a);
      // The mask matters because facing is a byte: an unmasked homeFacing of 256 would never equal
      // 0 and the turn would not end.
      if (t.facing == (a->homeFacing & 255)) {
        a->state = AS_RESUME;
      } else if (static_cast<uint32_t>(gameClock) - a->lastTurnClock > 1) {
        // Restarting the clock here limits turning to one step per two clock units.
        a->lastTurnClock = static_cast<uint32_t>(gameClock);
        TurnAvatarToward(a, t.facing, a->homeFacing & 255);
      }
      return true;
    }
    default: return false;
  }
}

// The result is in 256ths of a unit: speed 10 gives a length of about 2560, and callers shift
// right by 8 before adding it to a position. An offset of 64 is a quarter turn away from the
// target.
MoveDelta SidestepVector(const AvatarRecord* a, const AvatarRecord* t, int speed) {
  int32_t vx = 0, vy = speed * 256;
  const ThingRecord& m = avatar_body(a);
  const int toward = angle_to(m.x, m.y, avatar_body(t).x, avatar_body(t).y);
  rotate_vector(vx, vy, -(toward + a->sidestepOffset));
  return MoveDelta{vx, vy, 0};
}

void AdvanceSidestep(AvatarRecord* a) {
  // Alternates sides while widening: 8, -8, 16, -16 and so on to 64, -64, then 72. Chases stop
  // side-stepping at 65 or more, so a blocked monster gets 16 tries.
  a->sidestepOffset = a->sidestepOffset <= 0 ? 8 - a->sidestepOffset : -a->sidestepOffset;
}

// True means that the chase step is over for this tick and the caller must return. The counter
// runs 0 to 6, searches at 6, jumps to 100 and then back to 0, so the periodic search comes once
// in eight calls.
bool ChaseResearch(AvatarRecord* a) {
  if (!avatar_record(a->target)) {
    a->target = -1;
    LoseTheHunt(a);
    return true;
  }
  // A monster that is itself under attack looks for the nearest hostile on every call. Finding
  // none ends this tick without changing the state.
  if (a->attackerCount > 0) {
    a->target = static_cast<int16_t>(FindNearestHostile(a));
    if (a->target == -1) return true;
  }
  if (a->stateCounter < 6) {
    ++a->stateCounter;
  } else if (a->stateCounter == 6) {
    a->stateCounter = 100;
    a->target = static_cast<int16_t>(FindNearestHostile(a));
    if (a->target == -1) {
      LoseTheHunt(a);
      return true;
    }
  } else {
    a->stateCounter = 0;
  }
  return false;
}

void MonsterBounce(AvatarRecord* a, int result, int32_t wall, int speed, uint32_t mask) {
  int heading = MirrorHeading(avatar_body(a).facing, wall);
  // A second bounce within 15 ticks of the last, after a result that is also in the mask, gets a
  // random turn of up to 63 either way, so the monster does not shuttle between two walls. The
  // test below 32 keeps the shift defined.
  if (a->lastMoveResult < 32 && (mask & (1u << a->lastMoveResult)) && a->stateCounter < 15) {
    const bool sub = game_rand_below(2) != 0;
    const int turn = game_rand_below(64);
    heading = (heading + (sub ? -turn : turn)) & 255;
  }
  a->stateCounter = 0;
  int32_t vx = 0, vy = speed;
  // The drift is in whole units per step, unlike the 256ths of SidestepVector.
  rotate_vector(vx, vy, -heading);
  a->area.monster.driftX = vx;
  a->area.monster.driftY = vy;
  // Stored last, because the test above needs the result of the previous bounce.
  a->lastMoveResult = static_cast<uint8_t>(result);
}

void MonsterRoam(AvatarRecord* a, uint32_t mask) {
  const ThingRecord& t = avatar_body(a);
  // The goal lies one drift step ahead of the present position and so moves along with the
  // monster, which holds its heading until a bounce changes the drift.
  const int32_t gx = t.x + a->area.monster.driftX, gy = t.y + a->area.monster.driftY;
  SetAvatarSequence(a, SEQ_WALK, 2);
  const int walk = MonsterWalkSpeed(a);
  int32_t wall = 0, blocker = -1;
  const int r = MoveAvatarToward(a, approx_distance(t.x, t.y, gx, gy), gx, gy, 0, walk, 2, &wall, &blocker);
  if (r >= 0 && r < 32 && (mask & (1u << r))) MonsterBounce(a, r, wall, walk, mask);
}

void MonsterCorpseLands(AvatarRecord* a, bool with_sound, bool full_loudness) {
  if (with_sound) {
    if (full_loudness) sound().play(9080, 4, -1);
    else sound().play_at_thing(9080, 4, a->thing);
  }
  // Once the sequence is SEQ_ITEM the death steps no longer pass their test for a landing, so the
  // sound and the remap happen once per death.
  SetAvatarSequence(a, SEQ_ITEM, 0);
  a->flags |= AF_CORPSE_LANDED;
  SetAvatarRemap(a, a->remapGroup);
  a->remapRestoreTime = NO_TIME;
}

void MonsterCorpseHold(AvatarRecord* a) {
  // Looks at the body's own sequence, not the record's, and so also catches a body that has fallen
  // out of step with its record.
  if (IsSequenceDone(a) && avatar_body(a).sequence() != SEQ_ITEM) SetAvatarSequence(a, SEQ_ITEM, 0);
}

// ---- type 2, the default monster ----
namespace {
constexpr uint32_t kBounce2 = codes_mask({1, 2, 3, 5, 6, 12});
// Results that count as progress in a chase; the rest lead to a side-step. Result 1 is in both
// masks: it turns a roaming monster but does not hinder a chasing one.
constexpr uint32_t kRunFree2 = codes_mask({0, 1, 4, 7, 8, 9, 10});

bool caster(int kind) {
  const uint8_t* r = ttype_row(kind);
  return r && (r[offsetof(ThingKindRecord, flagC)] & 0x40);
}
}  // namespace

void MonsterStartValues(AvatarRecord* a, int reach) {
  a->state = 8;
  a->target = -1;
  a->lastMoveResult = 0;
  // 100 is above the bounce limit of 15, so the first bounce is a plain reflection.
  a->stateCounter = 100;
  a->sidestepOffset = 8;
  a->reach = static_cast<int16_t>(reach);
  a->set_bit(AB_ALERT_SOUND, false);
}

// Records the position as it is now, so any placing at a height has to come first. Without option
// 0x04 the home fields stay as they were.
void MonsterKeepPost(AvatarRecord* a) {
  if (!(MonsterOptions(a) & 0x04)) return;
  const ThingRecord& t = avatar_body(a);
  a->area.monster.homeX = t.x;
  a->area.monster.homeY = t.y;
  a->area.monster.homeZ = t.z;
  a->area.monster.homeAngle = t.facing;
}

// The out pointer is written on every path, but it may be used only after false, when the target
// exists and is active.
bool MeleeTargetLost(AvatarRecord* a, AvatarRecord** out) {
  AvatarRecord* t = avatar_record(a->target);
  *out = t;
  if (!t) {
    a->target = -1;
    LoseTheHunt(a);
    return true;
  }
  if (!IsAvatarActive(t)) {
    a->state = 8;
    // An inactive target still has a record, so its count is given back, and before the hand-over,
    // whose start step may overwrite the target.
    ReleaseAvatarTarget(a);
    if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
    return true;
  }
  return false;
}

bool AttackSequenceRunning(const AvatarRecord* a) {
  const int s = avatar_body(a).sequence();
  // A finished attack no longer counts as running, which lets the melee steps begin the next
  // round.
  return (s == 2 || s == 3 || s == 4) && !IsSequenceDone(a);
}

namespace {
// The order matters: the target is renewed first, then the hunt may end or close to melee, then a
// spell may be chosen, and only then does the monster move.
void type2_chase(AvatarRecord* a) {
  if (ChaseResearch(a)) return;
  AvatarRecord* t = avatar_record(a->target);
  const int32_t d = AvatarDistance(a, t);
  if (MonsterChaseLost(a, d, MonsterBackToPost) || MonsterChaseCloses(a, t, d, true, SettleAvatarOnFloor)) return;
  if (caster(a->kind)) {
    const uint8_t* r = avatar_character(a);
    if (r && CurrentHitPoints(a) < i16(r, 79)) {
      // The first row with charges wins, in this order. The choice is kept in spellRow until
      // cast_spell uses it.
      for (int row : {162, 147, 151, 137})
        if (items().InventoryHasCharges(a->character, row)) {
          a->state = AS_SPECIAL;
          a->area.monster.spellRow = static_cast<int16_t>(row);
          return;
        }
    }
  }
  const int run = MonsterRunSpeed(a);
  SetAvatarSequence(a, SEQ_HOVER, 2);
  int32_t wall = 0, blocker = -1;
  // The run asks for a third of the reach, 30 for a reach of 90, well inside the distance at which
  // MonsterChaseCloses starts the melee.
  const int r = MoveAvatarToward(a, d, avatar_body(t).x, avatar_body(t).y, a->reach / 3, run, MonsterMoveMode(a), &wall, &blocker);
  if (r >= 0 && r < 32 && (kRunFree2 & (1u << r))) {
    // Any progress puts the offset back to 8, so the next obstacle is again tried at the smallest
    // angle first.
    a->sidestepOffset = 8;
    return;
  }
  if (a->sidestepOffset < 65) {
    const MoveDelta v = SidestepVector(a, t, run);
    SetAvatarSequence(a, SEQ_HOVER, 2);
    int c = TryMoveAvatar(a, v);
    const bool flying = a->bit(AB_FLYING);
    // For a flyer the results 8 to 10 do not block the side-step.
    if (flying && c >= 8 && c <= 10) c = 0;
    if (c == 0) {
      FaceAvatarTarget(a, t);
      const int32_t nx = avatar_body(a).x + (v.dx >> 8), ny = avatar_body(a).y + (v.dy >> 8);
      const int special = sector_special_at(nx, ny);
      // A walking monster does not side-step into sectors with these specials. The offset still
      // advances below, so the next tick tries another angle.
      if (flying || (special != 61 && special != 62 && special != 66)) {
        const uint8_t facing = avatar_body(a).facing;
        move_thing_to(a->thing, nx, ny);
        avatar_body(a).facing = facing;
      }
    }
    AdvanceSidestep(a);
    return;
  }
  // All side-steps are spent. The target may stay set here, since the lookout of state 8 picks or
  // clears it anew.
  a->state = 8;
  if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
  else SetAvatarSequence(a, SEQ_STAND, 2);
}

void type2_lookout(AvatarRecord* a) {
  if (!MonsterTakesPrey(a, false)) return MonsterIdle(a, kBounce2);
  // The bit is cleared by the start values and not on losing prey, so sighting new prey does not
  // repeat the sound.
  if (!a->bit(AB_ALERT_SOUND)) {
    sound().play_thing_sound(3, a->thing);
    a->set_bit(AB_ALERT_SOUND, true);
  }
}

void type2_melee(AvatarRecord* a) {
  AvatarRecord* t = nullptr;
  if (!avatar_character(a)) {
    // A handle whose record is gone is cleared here, as LoseTheHunt leaves the target alone.
    if (a->target != -1 && !avatar_record(a->target)) a->target = -1;
    LoseTheHunt(a);
    return;
  }
  if (MeleeTargetLost(a, &t)) return;
  if (!avatar_character(t)) return;
  if (!CanReachTarget(a, a->target)) {
    a->state = AS_MOVING;
    DropAttacker(t);
    return;
  }
  FaceAvatarTarget(a, t);
  if (!a->bit(AB_ATTACK_SOUND)) {
    sound().play_thing_sound(4, a->thing);
    a->set_bit(AB_ATTACK_SOUND, true);
  }
  StrikeTarget(a, a->target);
  // The blow can end with this avatar's own record gone, so it is looked up again by handle before
  // anything more is done with it.
  if (!avatar_record(a->handle)) return;
  if (!AttackSequenceRunning(a)) AvatarMeleeRound(a);
}

void type2_stance_one(AvatarRecord* a) {
  AvatarRecord* t = nullptr;
  if (MeleeTargetLost(a, &t)) return;
  // The same reach and level test that let the chase close, without the sight test. No blow is
  // struck here; only the rounds go on.
  if (AvatarDistance(a, t) < a->reach && IsAvatarLevelWith(a, t)) {
    FaceAvatarTarget(a, t);
    if (!AttackSequenceRunning(a)) AvatarMeleeRound(a);
  } else {
    a->state = AS_MOVING;
    DropAttacker(t);
  }
}

void cast_spell(AvatarRecord* a) {
  if (a->character >= 0 && a->area.monster.spellRow > 0)
    items().SendItemMessage(a->character, a->area.monster.spellRow, 1);
  // Cleared even when nothing was sent, so one choice gives at most one cast.
  a->area.monster.spellRow = 0;
}

void type2_cast(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!avatar_character(a)) {
    a->state = 8;
    if (t) ReleaseAvatarTarget(a);
    a->target = -1;
    if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
    return;
  }
  if (MeleeTargetLost(a, &t)) return;
  if (!avatar_character(t)) return;
  if (!CanReachTarget(a, a->target)) {
    a->state = AS_MOVING;
    DropAttacker(t);
    return;
  }
  if (!caster(a->kind)) {
    // Kinds without the caster flag have no casting pose to wait for and send the spell at once.
    cast_spell(a);
    a->state = 8;
  } else if (a->sequence != SEQ_ATTACK_B || avatar_body(a).sequence() != SEQ_ATTACK_B) {
    // Both the record and the body must show the casting sequence; if either differs it is started
    // again, and the spell waits for its action frame.
    SetAvatarSequence(a, SEQ_ATTACK_B, 2);
  } else if (IsSequenceAtAction(a)) {
    cast_spell(a);
    a->attacksLeft = 0;
    a->state = 8;
  }
  FaceAvatarTarget(a, t);
}

void type2_dead(AvatarRecord* a) {
  SettleAvatarOnFloor(a);
  // Cleared on every tick and set again only by MonsterCorpseLands, so the flag marks just the
  // tick of the landing.
  a->flags &= static_cast<uint8_t>(~AF_CORPSE_LANDED);
  if (!IsSequenceDone(a) || a->sequence == SEQ_ITEM) {
    MonsterCorpseHold(a);
    return;
  }
  MonsterCorpseLands(a, true);
  if (a->bit(AB_NO_REGENERATION)) RaiseGhostAvatar(a);
}
}  // namespace

void AvatarThinkMonsterA(AvatarRecord* a, int code) {
  if (!MonsterTickStart(a, code)) return;
  switch (code) {
    case 0:
      MonsterStartValues(a, 90);
      a->area.monster.spellRow = 0;
      SetAvatarSequence(a, (MonsterOptions(a) & 0x02) ? SEQ_WALK : SEQ_STAND, 1);
      a->area.monster.driftX = 0;
      // With driftX at 0, a roaming monster first walks along +y, whatever its facing, until a
      // bounce turns it.
      a->area.monster.driftY = MonsterWalkSpeed(a);
      MonsterKeepPost(a);
      return;
    case 5: type2_chase(a); return;
    case 8: type2_lookout(a); return;
    case 9: type2_melee(a); return;
    case 10: type2_stance_one(a); return;
    case 12: type2_cast(a); return;
    case 20: type2_dead(a); return;
    default: MonsterCommonCode(a, code); return;
  }
}

// ---- type 13, the wandering avatar ----
namespace {
// Both parts are drawn from 0 to 1999 and turned by the facing. The goal is measured from home,
// not from the present position, so goals stay within about 2828 units of home however long the
// avatar wanders.
void new_wander_goal(AvatarRecord* a) {
  int32_t vx = game_rand_below(2000), vy = game_rand_below(2000);
  rotate_vector(vx, vy, -avatar_body(a).facing);
  a->area.monster.wanderX = a->area.monster.homeX + vx;
  a->area.monster.wanderY = a->area.monster.homeY + vy;
  a->area.monster.wanderZ = a->area.monster.homeZ;
}
}  // namespace

void AvatarThinkWander(AvatarRecord* a, int code) {
  if (!a || !dv::thing_slot_ok(a->thing)) return;
  // Unlike MonsterTickStart, this lets a dead avatar go on while out of sight, so its corpse still
  // lands.
  if (a->state != AS_DEAD && MonsterOutOfViewerSight(a)) return;
  if (a->state != AS_DEAD) ApplyFloorHazard(a);
  if (a->state == AS_DEAD) code = AS_DEAD;
  switch (code) {
    case 0: {
      a->state = AS_MOVING;
      a->attacksLeft = 1;
      a->set_bit(AB_ALERT_SOUND, false);
      const ThingRecord& t = avatar_body(a);
      a->area.monster.homeX = t.x;
      a->area.monster.homeY = t.y;
      a->area.monster.homeZ = t.z;
      // Needs the home position set just above, since the goal is an offset from it.
      new_wander_goal(a);
      a->target = -1;
      SetAvatarSequence(a, SEQ_WALK, 1);
      return;
    }
    case 1: a->state = AS_START; return;
    case 2: PauseAvatar(a); return;
    case 3: MonsterPausedIdle(a); return;
    case 4: MonsterResume(a); return;
    case 5: {
      // A new goal comes in about one tick of five. The move's result is not used, so a blocked
      // wanderer simply waits for a goal it can walk towards.
      if (game_rand_below(5) == 3) new_wander_goal(a);
      const ThingRecord& t = avatar_body(a);
      const int32_t gx = a->area.monster.wanderX, gy = a->area.monster.wanderY;
      int32_t wall = 0, blocker = -1;
      MoveAvatarToward(a, approx_distance(t.x, t.y, gx, gy), gx, gy, 20, MonsterRunSpeed(a), MonsterMoveMode(a),
                       &wall, &blocker);
      return;
    }
    case 13:
      SetAvatarSequence(a, SEQ_STAND, 0);
      a->state = AS_TURNING;
      FaceAvatarCamera(a);
      a->lastTurnClock = 0;
      return;
    case 18: TurnToViewer(a); return;
    case 20: {
      int32_t floor = 0;
      MonsterSectorHeights(a, &floor, nullptr);
      PlaceAvatarAtHeight(a, floor);
      a->flags &= static_cast<uint8_t>(~AF_CORPSE_LANDED);
      if (IsSequenceDone(a) && a->sequence != SEQ_ITEM) {
        MonsterCorpseLands(a, true, true);
        if (a->bit(AB_NO_REGENERATION)) {
          RaiseGhostAvatar(a);
          // Cleared after the ghost is raised, so the same avatar does not raise another.
          a->set_bit(AB_NO_REGENERATION, false);
        }
      }
      MonsterCorpseHold(a);
      return;
    }
    default: return;
  }
}

void PacifyAvatar(AvatarRecord* a) {
  if (!a) return;
  a->savedState = 0;
  SetAvatarBehaviour(a, BEHAVIOUR_WANDER);
  a->state = AS_START;
  // The target is still set at this point, because the wandering start step that clears it has not
  // yet run from here; the count must be given back before that.
  DropAttacker(avatar_record(a->target));
}

void InstallMonsterMachines() {
  set_avatar_machine(BEHAVIOUR_PATROL, AvatarThinkPatrol);
  set_avatar_machine(BEHAVIOUR_MONSTER, AvatarThinkMonsterA);
  set_avatar_machine(BEHAVIOUR_SPIDER, AvatarThinkMonsterB);
  set_avatar_machine(BEHAVIOUR_DOG, AvatarThinkMonsterC);
  set_avatar_machine(BEHAVIOUR_HARPY, AvatarThinkMonsterD);
  set_avatar_machine(BEHAVIOUR_WYVERN, AvatarThinkMonsterE);
  set_avatar_machine(BEHAVIOUR_SPECTRE, AvatarThinkMonsterF);
  set_avatar_machine(BEHAVIOUR_GARGOYLE, AvatarThinkMonsterG);
  set_avatar_machine(BEHAVIOUR_WANDER, AvatarThinkWander);
}

// Keeps the record and its body on the same kind, and works on the record alone when there is no
// valid body. An alias of -1 means none, and farKind is then -1 too instead of being resolved.
void ChangeAvatarKind(AvatarRecord* a, int kind) {
  a->kind = static_cast<int16_t>(kind);
  if (dv::thing_slot_ok(a->thing)) change_thing_type(a->thing, kind);
  a->altKind = static_cast<int16_t>(thing_type_alias(kind));
  a->farKind = a->altKind != -1 ? static_cast<int16_t>(resolve_thing_type(a->altKind)) : -1;
}

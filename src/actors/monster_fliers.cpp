// The flying monsters: the two flying steps, harpies (type 8), wyverns
// (type 9) and gargoyles (type 12).
#include <cstddef>
#include <cstdlib>

#include "actors/monsters.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "platform/random.h"
#include "platform/services/sound.h"

namespace {
// Membership test for the result codes of the move functions, so a caller can list the codes it
// accepts; an empty list gives false.
bool in(int c, std::initializer_list<int> l) {
  for (int v : l)
    if (v == c) return true;
  return false;
}
}  // namespace

// Takes one flying step toward x, y, z and returns the body's hitMark, not the code of try_move.
// The facing turns toward the goal even when the way is blocked. A bad thing slot returns 0, which
// the callers in this file read as a free step. The two optional outputs may be null; thing_met is
// set to -1 first, so it is defined on the early return too.
int FlyAvatarToward(AvatarRecord* a, int32_t dist, int32_t x, int32_t y, int32_t z, int32_t stop, int32_t step,
                    int mode, int32_t* line_angle, int32_t* thing_met) {
  if (thing_met) *thing_met = -1;
  if (!dv::thing_slot_ok(a->thing)) return 0;
  // The lower bound of 1 also guards the divisions below: a dist of 0 always falls under step and
  // takes the branch without a division, and r is divided by only when it is at least step in
  // size.
  if (step < 1) step = 1;
  ThingRecord& t = avatar_body(a);
  const int32_t dx = x - t.x, dy = y - t.y, dz = z - t.z;
  const int facing = approx_angle_to(t.x, t.y, x, y, 3);
  t.facing = static_cast<uint8_t>(facing);
  MovingBody b = AvatarMovingBody(a, facing);
  int32_t gx, gy, vz;
  if (std::abs(dist) > stop) {
    const int32_t r = dist > 0 ? dist - stop : dist + stop;
    if (std::abs(r) < step) {
      gx = dx, gy = dy;
    } else {
      gx = static_cast<int32_t>(static_cast<int64_t>(dx) * step / r);
      gy = static_cast<int32_t>(static_cast<int64_t>(dy) * step / r);
    }
    // Outside the stop distance the body only climbs or holds its height, never sinks. The
    // lookouts use this by passing a goal height of 0: for a body at 100, dz is -100 and vz
    // becomes 0.
    vz = dz < 1 ? 0 : (dz < step ? dz : step);
  } else if (std::abs(dist) < step) {
    gx = dx, gy = dy;
    vz = std::abs(dz) < step ? dz : (dz > 0 ? step : -step);
  } else {
    gx = static_cast<int32_t>(static_cast<int64_t>(dx) * step / dist);
    gy = static_cast<int32_t>(static_cast<int64_t>(dy) * step / dist);
    // Inside the stop distance the height closes in proportion to the way covered, down as well as
    // up. With dist 200, step 20, dx 200 and dz 100, gx is 20 and vz is 10.
    vz = static_cast<int32_t>(static_cast<int64_t>(dz) * step / std::abs(dist));
  }
  // The horizontal parts are fixed point with 8 fraction bits, the vertical part is in whole
  // units; that is why only dx and dy are shifted by 8 when the body is placed.
  MoveDelta d{gx * 256, gy * 256, vz};
  if (std::abs(dist) > stop || t.flag(TW_DRAWN)) check_thing_blocking(b, d, step);
  // The mark and thing of the blocking check are saved before try_move works on the same body, so
  // a thing met can still be reported when the move itself comes back free.
  const uint8_t met_mark = b.hitMark;
  const int32_t met = b.hitThing;
  int32_t angle = 0, ds = 0;
  int32_t code = try_move(b, d, mode, &angle, &ds);
  if (line_angle) *line_angle = angle;
  // Codes 7 to 10 count as a free way here: the step is carried out and the mark cleared, so the
  // caller sees 0 and not the code.
  if (code >= 7 && code <= 10) {
    code = 0;
    b.hitMark = 0;
  } else if (code == 0 && met != -1 && b.hitMark == 0) {
    b.hitMark = met_mark;
  }
  // Code 0 takes the whole step. Codes 2 and 5 refuse the horizontal part but still let the body
  // rise or sink, so it may clear the obstacle on a later tick. Other codes leave it where it is.
  if (code == 0)
    place_thing(a->thing, t.x + (d.dx >> 8), t.y + (d.dy >> 8), t.z + d.dz, facing);
  else if (code == 2 || code == 5)
    place_thing(a->thing, t.x, t.y, t.z + d.dz, facing);
  if (thing_met) *thing_met = met;
  return b.hitMark;
}

// Besides the distance, each body's top must lie above the three-quarter height of the other. With
// both 80 high and one at z 0, the other may be at 19 (19 + 60 < 80) but not at 20. A body 40 high
// must float between 21 and 49 beside one of 80 at z 0, so a short target on the same floor fails.
int IsInFlyingReach(const AvatarRecord* a, const AvatarRecord* b, int32_t dist, int32_t reach) {
  if (!dv::thing_slot_ok(a->thing) || !dv::thing_slot_ok(b->thing)) return 0;
  const ThingRecord& A = avatar_body(a);
  const ThingRecord& B = avatar_body(b);
  return dist < reach && B.z + (3 * B.height) / 4 < A.z + A.height && A.z + (3 * A.height) / 4 < B.z + B.height;
}

namespace {
// The second test lets a target under 60 high be struck on the level, where the height overlap of
// IsInFlyingReach can fail just because the target is short.
bool striking_reach(const AvatarRecord* a, const AvatarRecord* t, int32_t d) {
  if (IsInFlyingReach(a, t, d, a->reach)) return true;
  return avatar_body(t).height < 60 && d < a->reach && IsAvatarLevelWith(a, t);
}

// Called as the last step of giving up, after the new state is set; without the patrol bit the
// monster simply stays in that state.
void hand_back(AvatarRecord* a) {
  if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
}

// The chase's re-search of the fliers: the every-eighth-tick search; true
// when it found nothing (the caller ends the chase).
bool research_fails(AvatarRecord* a) {
  // The counter runs 0 to 6, then 100, then back to 0, which makes eight calls for one search.
  // Starting a chase with 100 therefore resets it on the first call and puts the first search on
  // the eighth. The search replaces a target that is still valid, so the caller must fetch the
  // record again afterwards.
  if (a->stateCounter < 6) {
    ++a->stateCounter;
  } else if (a->stateCounter == 6) {
    a->stateCounter = 100;
    a->target = static_cast<int16_t>(FindNearestHostile(a));
    return a->target == -1;
  } else {
    a->stateCounter = 0;
  }
  return false;
}

// A side-step tried with the move test; on a free way the body faces the
// target and is placed at the stepped point (height as the test left it).
void flier_sidestep(AvatarRecord* a, AvatarRecord* t, int seq, bool set_flying) {
  // The original vector is kept because try_move works on the copy: the placement takes the
  // horizontal part from v0 and the vertical part from v. When the way is not free, the body
  // neither turns nor moves, but the sequence has already changed.
  const MoveDelta v0 = SidestepVector(a, t, MonsterRunSpeed(a));
  SetAvatarSequence(a, seq, 2);
  MovingBody b = AvatarMovingBody(a, avatar_body(a).facing);
  MoveDelta v = v0;
  int32_t la = 0, ds = 0;
  if (try_move(b, v, MonsterMoveMode(a), &la, &ds) == 0) {
    FaceAvatarTarget(a, t);
    if (set_flying) a->set_bit(AB_FLYING, true);
    const ThingRecord& m = avatar_body(a);
    place_thing(a->thing, m.x + (v0.dx >> 8), m.y + (v0.dy >> 8), m.z + v.dz, m.facing);
  }
}

// The fliers' lookout: the nearest hostile becomes the target; it is taken
// (the result, with its distance in *d) when it is in sight, fewer than
// four hunt it already and it is within 1000.
AvatarRecord* flier_sights_prey(AvatarRecord* a, int32_t* d) {
  // The target field is written before the checks, so it may name a hostile that is then refused.
  // The lookouts reset it to -1 when this returns null. *d is left untouched when there is no
  // hostile.
  a->target = static_cast<int16_t>(FindNearestHostile(a));
  AvatarRecord* t = avatar_record(a->target);
  if (!t) return nullptr;
  *d = AvatarDistance(a, t);
  return CanReachTarget(a, a->target) && t->attackerCount < 4 && *d <= 1000 ? t : nullptr;
}

// The height a harpy or a gargoyle takes on sighting prey at distance d:
// far from prey above the floor, 100 over its feet (under the ceiling);
// far from prey on the floor, 100 over the floor; near, the prey's height
// plus near_lift.
int32_t climb_height(const AvatarRecord* a, const AvatarRecord* t, int32_t d, int32_t F, int32_t CE,
                     int32_t near_lift) {
  const int32_t TZ = avatar_body(t).z, H = avatar_body(a).height;
  // With prey at 50 over a floor of 0, d 300 and a body 80 high, a ceiling of 300 gives 150; under
  // a ceiling of 200 the top would reach 230, so the height becomes 120.
  if (TZ > F && d > 150) return TZ + 100 + H > CE ? CE - H : TZ + 100;
  return d > 150 ? F + 100 : TZ + near_lift;
}

// The lookout of a harpy or a resting gargoyle (F and CE the floor and
// ceiling under it): on sighting prey the chase starts with the body
// hovering, facing the prey at the climb height (near_lift over a near
// prey), wing beats with it when the kind has them; true then.
bool flier_rises_on_prey(AvatarRecord* a, int32_t F, int32_t CE, int32_t near_lift, void (*wing)(AvatarRecord*)) {
  int32_t d = 0;
  AvatarRecord* t = flier_sights_prey(a, &d);
  if (!t) return false;
  const int32_t h = climb_height(a, t, d, F, CE, near_lift);
  a->state = AS_MOVING;
  // A value above 6 makes the first call of research_fails restart the count, so the prey just
  // chosen is kept for a full round before the next timed search.
  a->stateCounter = 100;
  SetAvatarSequence(a, SEQ_HOVER, 2);
  if (wing) wing(a);
  FaceAvatarTarget(a, t);
  PlaceAvatarAtHeight(a, h);
  return true;
}

// ---- type 8, harpies ----
constexpr int HARPY_WING = 20330;
void harpy_wing(AvatarRecord* a) {
  QueueSlotSound(a, HARPY_WING, 5, 2);
  RepeatSlotSound(a, HARPY_WING, 9);
}

// One tick of the chase, in a fixed order: settle on a target, give up if it is lost, go over to
// combat if it is in reach, else fly, and side-step when the flight is blocked. A step that
// changes state returns at once, so the new state acts from a later tick.
void harpy_chase(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!t) {
    a->target = -1;
    a->state = 8;
    a->stateCounter = 100;
    SetAvatarSequence(a, SEQ_WALK, 2);
    harpy_wing(a);
    hand_back(a);
    return;
  }
  // While others hunt this harpy it looks for the nearest hostile on every tick, not just on every
  // eighth. If none is found the state stays as it is, and the next chase tick ends the chase
  // through the missing target.
  if (a->attackerCount > 0) {
    a->target = static_cast<int16_t>(FindNearestHostile(a));
    SetAvatarSequence(a, SEQ_HOVER, 2);
    harpy_wing(a);
    if (a->target == -1) return;
  }
  if (research_fails(a)) {
    a->state = 8;
    hand_back(a);
    return;
  }
  // Both searches above may have changed the target, so the record is read anew before any
  // distance is taken.
  t = avatar_record(a->target);
  const int32_t d = AvatarDistance(a, t);
  // Distance alone does not end the chase: prey beyond 1000 is still followed while it can be
  // reached. Option bit 0x04 puts a harpy that is not on patrol straight back at its home point.
  if (d > 1000 && !CanReachTarget(a, a->target)) {
    a->state = 8;
    if (a->bit(AB_PATROL_AWAKE)) {
      HandAvatarOver(a, 1);
    } else if (MonsterOptions(a) & 0x04) {
      SetAvatarSequence(a, SEQ_WALK, 2);
      harpy_wing(a);
      const auto& m = a->area.monster;
      place_thing(a->thing, m.homeX, m.homeY, m.homeZ, m.homeAngle & 255);
    }
    return;
  }
  if (striking_reach(a, t, d)) {
    a->state = AS_COMBAT;
    // Entering combat takes one place in the target's count, which flier_sights_prey compares with
    // 4. Leaving combat through harpy_out_of_reach gives it back with DropAttacker, so each way
    // out of combat has to keep the count balanced.
    ++t->attackerCount;
    return;
  }
  SetAvatarSequence(a, SEQ_HOVER, 2);
  harpy_wing(a);
  const ThingRecord& o = avatar_body(t);
  int32_t wall = 0, met = -1;
  // The extra 100 of height ends at the same 400 where the stop distance begins. From there
  // FlyAvatarToward may also lose height, and the harpy comes down on the prey while it closes in.
  const int r = FlyAvatarToward(a, d, o.x, o.y, d > 400 ? o.z + 100 : o.z, 400, MonsterRunSpeed(a),
                                MonsterMoveMode(a), &wall, &met);
  // These results count as progress and put the side-step back to its starting width of 8. Other
  // results try a side-step, until the offset is past 64 and the chase is given up.
  if (in(r, {0, 2, 4, 5})) {
    a->sidestepOffset = 8;
    return;
  }
  if (a->sidestepOffset > 64) {
    SetAvatarSequence(a, SEQ_WALK, 2);
    harpy_wing(a);
    a->state = 8;
    if (a->bit(AB_PATROL_AWAKE)) {
      HandAvatarOver(a, 1);
    } else {
      a->sidestepOffset = 8;
      // Clearing the bit lets the alert sound play again at the next sighting; harpy_lookout plays
      // it only while the bit is clear.
      a->set_bit(AB_ALERT_SOUND, false);
    }
    return;
  }
  harpy_wing(a);
  flier_sidestep(a, t, SEQ_HOVER, false);
  AdvanceSidestep(a);
}

void harpy_lookout(AvatarRecord* a) {
  int32_t F = 0, CE = 0;
  MonsterSectorHeights(a, &F, &CE);
  if (flier_rises_on_prey(a, F, CE, 0, harpy_wing)) {
    if (!a->bit(AB_ALERT_SOUND)) {
      sound().play_at_thing(32400, 6, a->thing);
      a->set_bit(AB_ALERT_SOUND, true);
    }
    return;
  }
  a->target = -1;
  if (!(MonsterOptions(a) & 0x02)) {
    SetAvatarSequence(a, SEQ_STAND, 2);
    return;
  }
  const ThingRecord& m = avatar_body(a);
  const int32_t gx = m.x + a->area.monster.driftX, gy = m.y + a->area.monster.driftY;
  // Below 100 over the floor the harpy climbs; otherwise the goal height of 0 makes the flying
  // step hold its level. Over a floor at 0, a harpy at 60 gets the goal 100, and one at 100 gets 0
  // and stays there.
  const int32_t gz = m.z < F + 100 ? F + 100 : 0;
  SetAvatarSequence(a, SEQ_WALK, 2);
  harpy_wing(a);
  const int walk = MonsterWalkSpeed(a);
  int32_t wall = 0, met = -1;
  const int r = FlyAvatarToward(a, approx_distance(m.x, m.y, gx, gy), gx, gy, gz, 0, walk, 2, &wall, &met);
  // A result outside the list means the drift ran into something, and MonsterBounce gets the wall
  // angle found by the step to deal with it.
  if (!in(r, {0, 1, 2, 4, 5})) MonsterBounce(a, r, wall, walk, codes_mask({3}));
}

void harpy_lost(AvatarRecord* a) {
  SetAvatarSequence(a, SEQ_WALK, 2);
  a->state = 8;
  harpy_wing(a);
  ReleaseAvatarTarget(a);
  hand_back(a);
}

void harpy_out_of_reach(AvatarRecord* a, AvatarRecord* t) {
  a->state = AS_MOVING;
  SetAvatarSequence(a, SEQ_HOVER, 2);
  harpy_wing(a);
  DropAttacker(t);
}

// A melee tick strikes first and begins a new round only when no attack sequence is running, so a
// round is not restarted halfway. A target without a character is left alone, with the state
// unchanged.
void harpy_melee(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!avatar_character(a) || !t) {
    a->state = 8;
    hand_back(a);
    return;
  }
  if (!IsAvatarActive(t)) return harpy_lost(a);
  if (!avatar_character(t)) return;
  if (striking_reach(a, t, AvatarDistance(a, t))) {
    FaceAvatarTarget(a, t);
    QueueSlotSound(a, HARPY_WING, 5, 2);
    StrikeTarget(a, a->target);
    // The strike may end with this avatar's own record gone, so the handle is looked up again
    // before anything more is done with it.
    if (!avatar_record(a->handle)) return;
    if (!AttackSequenceRunning(a)) AvatarMeleeRound(a);
  } else {
    harpy_out_of_reach(a, t);
  }
}

// Unlike harpy_melee, this needs no character on either side and does not call StrikeTarget; it
// sets the walk sequence and asks for a melee round on each tick in reach.
void harpy_stance_one(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!t) {
    a->target = -1;
    a->state = 8;
    hand_back(a);
    return;
  }
  if (!IsAvatarActive(t)) return harpy_lost(a);
  if (striking_reach(a, t, AvatarDistance(a, t))) {
    FaceAvatarTarget(a, t);
    SetAvatarSequence(a, SEQ_WALK, 2);
    QueueSlotSound(a, HARPY_WING, 5, 2);
    AvatarMeleeRound(a);
  } else {
    harpy_out_of_reach(a, t);
  }
}

// Runs on every tick of the dead state: the body is kept on the floor, and the corpse lands only
// when a finished sequence allows it. With needs_death_sequence that must be SEQ_DEATH itself;
// without it, any sequence but SEQ_ITEM will do. A wing of 0 means there is no sound to stop.
void flier_dead(AvatarRecord* a, int wing, bool needs_death_sequence) {
  int32_t F = 0;
  MonsterSectorHeights(a, &F, nullptr);
  a->set_bit(AB_FLYING, false);
  if (wing) StopSlotSound(a, wing);
  PlaceAvatarAtHeight(a, F);
  a->flags &= static_cast<uint8_t>(~AF_CORPSE_LANDED);
  const bool ready = needs_death_sequence ? a->sequence == SEQ_DEATH : a->sequence != SEQ_ITEM;
  if (ready && IsSequenceDone(a)) MonsterCorpseLands(a, true);
  MonsterCorpseHold(a);
}
}  // namespace

// The code picks the handler for this tick, and a false MonsterTickStart skips the tick. Code 0
// sets the starting values: with option bit 0x02 the harpy starts 100 over the floor, the height
// harpy_lookout then keeps, and its first drift runs along y at walking speed. Code 12 does
// nothing on purpose of its own case and so never reaches MonsterCommonCode.
void AvatarThinkMonsterD(AvatarRecord* a, int code) {
  if (!MonsterTickStart(a, code)) return;
  switch (code) {
    case 0: {
      MonsterStartValues(a, 40);
      a->set_bit(AB_FLYING, true);
      if (!(MonsterOptions(a) & 0x02)) {
        SetAvatarSequence(a, SEQ_STAND, 1);
      } else {
        SetAvatarSequence(a, SEQ_WALK, 1);
        harpy_wing(a);
        int32_t F = 0;
        MonsterSectorHeights(a, &F, nullptr);
        PlaceAvatarAtHeight(a, F + 100);
      }
      a->area.monster.driftX = 0;
      a->area.monster.driftY = MonsterWalkSpeed(a);
      MonsterKeepPost(a);
      return;
    }
    case 5: harpy_chase(a); return;
    case 8: harpy_lookout(a); return;
    case 9: harpy_melee(a); return;
    case 10: harpy_stance_one(a); return;
    case 12: return;
    case 20: flier_dead(a, HARPY_WING, false); return;
    default: MonsterCommonCode(a, code); return;
  }
}

// ---- type 9, wyverns ----
namespace {
// The values that differ between large and small wyverns: cruise is the height over floor or prey,
// near the distance under which it may stay on the ground, hp_limit the hit points it must exceed
// to attack from the air, wing the sound number, and reach the starting reach.
struct WyvernForm {
  int cruise, near, hp_limit, wing, reach;
};
// The flag is read from the raw table row by its offset. A kind without a row gets the small form.
WyvernForm form_of(int kind) {
  const uint8_t* r = ttype_row(kind);
  const bool large = r && (r[offsetof(ThingKindRecord, flagD)] & KD_LARGE);
  return large ? WyvernForm{250, 250, 35, 20320, 80} : WyvernForm{150, 200, 10, 20325, 40};
}
void wyvern_wing(AvatarRecord* a, const WyvernForm& f) {
  QueueSlotSound(a, f.wing, 4, 4);
  RepeatSlotSound(a, f.wing, 9);
}

void wyvern_chase(AvatarRecord* a) {
  const WyvernForm f = form_of(a->kind);
  int32_t F = 0, CE = 0;
  MonsterSectorHeights(a, &F, &CE);
  AvatarRecord* t = avatar_record(a->target);
  if (!t) {
    a->target = -1;
    a->state = 8;
    a->stateCounter = 100;
    SetAvatarSequence(a, SEQ_HOVER, 2);
    wyvern_wing(a, f);
    hand_back(a);
    return;
  }
  if (a->attackerCount > 0) {
    a->target = static_cast<int16_t>(FindNearestHostile(a));
    SetAvatarSequence(a, avatar_body(a).z == F ? SEQ_WALK : SEQ_HOVER, 2);
    wyvern_wing(a, f);
    if (a->target == -1) return;
  }
  if (research_fails(a)) {
    a->state = 8;
    wyvern_wing(a, f);
    hand_back(a);
    return;
  }
  t = avatar_record(a->target);
  const int32_t d = AvatarDistance(a, t);
  if (d > 1000 && !CanReachTarget(a, a->target)) {
    a->state = 8;
    wyvern_wing(a, f);
    if (a->bit(AB_PATROL_AWAKE)) {
      HandAvatarOver(a, 1);
    } else if (MonsterOptions(a) & 0x04) {
      SetAvatarSequence(a, SEQ_HOVER, 2);
      const auto& m = a->area.monster;
      place_thing(a->thing, m.homeX, m.homeY, m.homeZ, m.homeAngle & 255);
    }
    return;
  }
  if (d < a->reach && IsAvatarLevelWith(a, t)) {
    a->state = AS_COMBAT;
    ++t->attackerCount;
    return;
  }
  const ThingRecord& o = avatar_body(t);
  // The wyvern goes on foot only when both bodies stand exactly at the floor height and the prey
  // is nearer than f.near. It then walks up to a third of its reach: 80 / 3 gives 26 for the large
  // form, 40 / 3 gives 13 for the small one.
  if (avatar_body(a).z == F && o.z == F && d < f.near) {
    SetAvatarSequence(a, SEQ_WALK, 2);
    a->set_bit(AB_FLYING, false);
    int32_t wall = 0, met = -1;
    const int r = MoveAvatarToward(a, d, o.x, o.y, a->reach / 3, MonsterWalkSpeed(a), MonsterMoveMode(a), &wall, &met);
    if (!in(r, {2, 3, 4, 5, 12})) {
      a->sidestepOffset = 8;
      return;
    }
    if (a->sidestepOffset > 64) {
      a->state = 8;
      if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
      else SetAvatarSequence(a, SEQ_STAND, 2);
      return;
    }
    // The side-step sets the flying bit even on the ground; the next tick that takes this walking
    // branch clears it again.
    flier_sidestep(a, t, SEQ_WALK, true);
    AdvanceSidestep(a);
    return;
  }
  SetAvatarSequence(a, SEQ_HOVER, 2);
  wyvern_wing(a, f);
  int32_t wall = 0, met = -1;
  // The cruise height is added only beyond 1000, which is also the stop distance, so from there on
  // the wyvern heads for the prey's own height.
  const int r = FlyAvatarToward(a, d, o.x, o.y, o.z + (d > 1000 ? f.cruise : 0), 1000, MonsterRunSpeed(a),
                                MonsterMoveMode(a), &wall, &met);
  if (in(r, {0, 2, 4, 5, 6, 7, 8, 9, 10})) {
    a->sidestepOffset = 8;
    return;
  }
  if (a->sidestepOffset > 64) {
    // Turned away from the blocked way.
    const int back = (avatar_body(a).facing + 128) & 255;
    int32_t vx = 0, vy = MonsterRunSpeed(a) * 256;
    rotate_vector(vx, vy, -back);
    SetAvatarSequence(a, SEQ_HOVER, 2);
    wyvern_wing(a, f);
    a->state = 8;
    if (a->bit(AB_PATROL_AWAKE)) {
      HandAvatarOver(a, 1);
      return;
    }
    a->set_bit(AB_FLYING, true);
    const ThingRecord& m = avatar_body(a);
    place_thing(a->thing, m.x + (vx >> 8), m.y + (vy >> 8), m.z, back);
  } else {
    wyvern_wing(a, f);
    flier_sidestep(a, t, SEQ_HOVER, true);
  }
  AdvanceSidestep(a);
}

void wyvern_lookout(AvatarRecord* a) {
  const WyvernForm f = form_of(a->kind);
  int32_t F = 0, CE = 0;
  MonsterSectorHeights(a, &F, &CE);
  int32_t d = 0;
  if (AvatarRecord* t = flier_sights_prey(a, &d)) {
    const int32_t TZ = avatar_body(t).z, Z = avatar_body(a).z, H = avatar_body(a).height;
    int32_t h;
    bool air = true;
    // For a large wyvern over a floor at 0, prey at height 60 and 600 away gives 310; with a body
    // 80 high under a ceiling of 300 this is cut to 220. Far prey on a floor below 51 gives the
    // cruise height over the floor. Near prey on the same floor leaves a low wyvern on the ground,
    // and the remaining cases go to 10 over the prey's feet.
    if (TZ > F && d > f.near) {
      h = TZ + f.cruise;
      if (h + H > CE) h = CE - H;
    } else if (d > f.near && F < 51) {
      h = F + f.cruise;
    } else if (d > f.near || Z >= F + 40 || TZ != F) {
      h = TZ + 10;
    } else {
      h = F;
      air = false;
    }
    if (air) {
      SetAvatarSequence(a, SEQ_HOVER, 2);
      wyvern_wing(a, f);
    } else {
      SetAvatarSequence(a, SEQ_WALK, 2);
    }
    a->state = AS_MOVING;
    a->stateCounter = 100;
    FaceAvatarTarget(a, t);
    a->set_bit(AB_FLYING, h > F);
    PlaceAvatarAtHeight(a, h);
    sound().play_at_thing(20300, 3, a->thing);
    return;
  }
  a->target = -1;
  if (!(MonsterOptions(a) & 0x02)) {
    SetAvatarSequence(a, SEQ_STAND, 2);
    return;
  }
  const ThingRecord& m = avatar_body(a);
  const int32_t gx = m.x + a->area.monster.driftX, gy = m.y + a->area.monster.driftY;
  // The climb to cruise height is made only over floors below 51; elsewhere the goal height is 0.
  const int32_t gz = (F < 51 && m.z < F + f.cruise) ? F + f.cruise : 0;
  SetAvatarSequence(a, SEQ_HOVER, 2);
  wyvern_wing(a, f);
  const int run = MonsterRunSpeed(a);
  int32_t wall = 0, met = -1;
  const int r = FlyAvatarToward(a, approx_distance(m.x, m.y, gx, gy), gx, gy, gz, 0, run, 2, &wall, &met);
  if (!in(r, {0, 6, 7, 8, 9, 10})) MonsterBounce(a, r, wall, run, codes_mask({3, 12}));
}

void wyvern_lost(AvatarRecord* a, const WyvernForm& f) {
  a->state = 8;
  wyvern_wing(a, f);
  SetAvatarSequence(a, SEQ_HOVER, 2);
  ReleaseAvatarTarget(a);
  hand_back(a);
}

void wyvern_ground(AvatarRecord* a);

void wyvern_air(AvatarRecord* a) {
  const WyvernForm f = form_of(a->kind);
  int32_t F = 0;
  MonsterSectorHeights(a, &F, nullptr);
  AvatarRecord* t = avatar_record(a->target);
  if (!avatar_character(a) || !t) {
    a->state = 8;
    wyvern_wing(a, f);
    hand_back(a);
    return;
  }
  // The state moves to defending and the ground handler runs in the same tick. The target's
  // attacker count is not touched, as the wyvern still fights the same target.
  if (CurrentHitPoints(a) <= 4) {
    // Too hurt to fly: it lands and fights on the ground.
    a->state = AS_DEFENDING;
    a->set_bit(AB_FLYING, false);
    PlaceAvatarAtHeight(a, F);
    wyvern_ground(a);
    return;
  }
  // The lift that brings the two tops level when the target is taller: 100 against 70 gives 30.
  // For a target of equal or smaller height it is 0, and the air attack is made at floor height.
  const int32_t dH = avatar_body(t).height > avatar_body(a).height ? avatar_body(t).height - avatar_body(a).height : 0;
  if (!IsAvatarActive(t)) return wyvern_lost(a, f);
  if (!avatar_character(t)) return;
  const int32_t d = AvatarDistance(a, t);
  if (!(d < a->reach && IsAvatarLevelWith(a, t))) {
    a->state = AS_MOVING;
    if (avatar_body(a).z < F + 40 && d < f.near) {
      a->set_bit(AB_FLYING, false);
      PlaceAvatarAtHeight(a, F);
      SetAvatarSequence(a, SEQ_WALK, 2);
    } else {
      SetAvatarSequence(a, SEQ_HOVER, 2);
      wyvern_wing(a, f);
    }
    DropAttacker(t);
    return;
  }
  FaceAvatarTarget(a, t);
  StrikeTarget(a, a->target);
  // The record is checked first, so the sequence is not asked about once the strike has removed
  // this avatar. While an attack runs, its height and sequence stay as they are.
  if (!avatar_record(a->handle) || AttackSequenceRunning(a)) return;
  a->engagement = 255;
  if (t->target == a->handle) t->engagement = 255;
  StopSlotSound(a, f.wing);
  // A small wyvern attacks from the air above 10 hit points, a large one above 35. At 5 up to that
  // limit it stays in this handler but fights from the floor, with even odds of attacking or
  // defending.
  if (CurrentHitPoints(a) > f.hp_limit) {
    SetAvatarSequence(a, SEQ_ATTACK_A, 2);
    a->set_bit(AB_FLYING, true);
    PlaceAvatarAtHeight(a, F + dH);
  } else {
    a->set_bit(AB_FLYING, false);
    PlaceAvatarAtHeight(a, F);
    SetAvatarSequence(a, game_rand_below(2) == 0 ? SEQ_ATTACK_B : SEQ_DEFEND, 2);
  }
}

void wyvern_ground(AvatarRecord* a) {
  const WyvernForm f = form_of(a->kind);
  int32_t F = 0;
  MonsterSectorHeights(a, &F, nullptr);
  AvatarRecord* t = avatar_record(a->target);
  if (!t) {
    a->target = -1;
    a->state = 8;
    wyvern_wing(a, f);
    if (a->bit(AB_PATROL_AWAKE)) {
      ThingRecord& m = avatar_body(a);
      // The body is turned toward its patrol goal before it is handed over, using the position it
      // has now.
      m.facing = static_cast<uint8_t>(approx_angle_to(m.x, m.y, a->goalX, a->goalY, 3));
      HandAvatarOver(a, 1);
    }
    return;
  }
  if (!IsAvatarActive(t)) return wyvern_lost(a, f);
  const int32_t d = AvatarDistance(a, t);
  if (d < a->reach && IsAvatarLevelWith(a, t)) {
    FaceAvatarTarget(a, t);
    StopSlotSound(a, f.wing);
    // Returning while the sequence runs means ResolveAttack is called once between sequences and
    // not on each tick. The next sequence is then an attack in four cases out of five, else a
    // defence.
    if (AttackSequenceRunning(a)) return;
    ResolveAttack(a, a->target);
    a->set_bit(AB_FLYING, false);
    PlaceAvatarAtHeight(a, F);
    SetAvatarSequence(a, game_rand_below(5) < 4 ? SEQ_ATTACK_B : SEQ_DEFEND, 2);
  } else {
    a->state = AS_MOVING;
    SetAvatarSequence(a, SEQ_HOVER, 2);
    wyvern_wing(a, f);
    DropAttacker(t);
  }
}
}  // namespace

void AvatarThinkMonsterE(AvatarRecord* a, int code) {
  if (!MonsterTickStart(a, code)) return;
  const WyvernForm f = form_of(a->kind);
  switch (code) {
    case 0: {
      MonsterStartValues(a, f.reach);
      if (!(MonsterOptions(a) & 0x02)) {
        SetAvatarSequence(a, SEQ_STAND, 1);
      } else {
        SetAvatarSequence(a, SEQ_HOVER, 1);
        wyvern_wing(a, f);
        int32_t F = 0, CE = 0;
        MonsterSectorHeights(a, &F, &CE);
        // With less than 50 between floor and ceiling the wyvern starts without the flying bit and
        // is not lifted to cruise height.
        if (std::abs(CE - F) < 50) {
          a->set_bit(AB_FLYING, false);
        } else {
          a->set_bit(AB_FLYING, true);
          PlaceAvatarAtHeight(a, F + f.cruise);
        }
      }
      a->area.monster.driftX = 0;
      a->area.monster.driftY = MonsterRunSpeed(a);
      MonsterKeepPost(a);
      return;
    }
    case 5: wyvern_chase(a); return;
    case 8: wyvern_lookout(a); return;
    case 9: wyvern_air(a); return;
    case 10: wyvern_ground(a); return;
    case 12: return;
    case 20: flier_dead(a, f.wing, true); return;
    default: MonsterCommonCode(a, code); return;
  }
}

// ---- type 12, gargoyles ----
namespace {
// Gargoyles wait for prey in this state where the other two kinds use 8; for them code 8 does
// nothing. As it is also a case label below, its value must differ from the other codes listed
// there.
constexpr int RESTING = AS_DISABLED;

void settle(AvatarRecord* a) {
  SetAvatarSequence(a, SEQ_STAND, 2);
  PlaceAvatarOnFloor(a);
}

void gargoyle_rest(AvatarRecord* a) {
  int32_t F = 0, CE = 0;
  MonsterSectorHeights(a, &F, &CE);
  // Gargoyles have no wing sound, so null is passed, and they rise 10 over the feet of near prey
  // where harpies take the prey's own height.
  if (flier_rises_on_prey(a, F, CE, 10, nullptr)) return;
  a->target = -1;
  settle(a);
}

// The same order of steps as harpy_chase, but giving up leads back to rest on the floor, and there
// is no return to a home point.
void gargoyle_chase(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!t) {
    a->target = -1;
    a->state = RESTING;
    a->stateCounter = 100;
    settle(a);
    hand_back(a);
    return;
  }
  if (a->attackerCount > 0) {
    a->target = static_cast<int16_t>(FindNearestHostile(a));
    SetAvatarSequence(a, SEQ_HOVER, 2);
    if (a->target == -1) return;
  }
  if (research_fails(a)) {
    a->state = RESTING;
    // Only the height is set here; the standing sequence follows when gargoyle_rest settles the
    // body on a tick without prey.
    PlaceAvatarOnFloor(a);
    hand_back(a);
    return;
  }
  t = avatar_record(a->target);
  const int32_t d = AvatarDistance(a, t);
  if (d > 1000 && !CanReachTarget(a, a->target)) {
    a->state = RESTING;
    if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
    else settle(a);
    return;
  }
  if (striking_reach(a, t, d)) {
    a->state = AS_COMBAT;
    ++t->attackerCount;
    return;
  }
  SetAvatarSequence(a, SEQ_HOVER, 2);
  const ThingRecord& o = avatar_body(t);
  int32_t wall = 0, met = -1;
  const int r = FlyAvatarToward(a, d, o.x, o.y, o.z + (d > 400 ? 100 : 0), 400, MonsterRunSpeed(a),
                                MonsterMoveMode(a), &wall, &met);
  if (in(r, {0, 2, 4, 5})) {
    a->sidestepOffset = 8;
    return;
  }
  if (a->sidestepOffset < 65) {
    flier_sidestep(a, t, SEQ_HOVER, false);
    AdvanceSidestep(a);
    return;
  }
  SetAvatarSequence(a, SEQ_STAND, 2);
  a->state = RESTING;
  if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
  else PlaceAvatarOnFloor(a);
}

void gargoyle_lost(AvatarRecord* a) {
  a->state = RESTING;
  settle(a);
  ReleaseAvatarTarget(a);
  hand_back(a);
}

// Serves both fighting codes. With stance_one the character checks and StrikeTarget are left out,
// and only the melee round remains. The target is cleared only when its record is missing, not
// when the gargoyle itself lacks a character.
void gargoyle_melee(AvatarRecord* a, bool stance_one) {
  AvatarRecord* t = avatar_record(a->target);
  if ((!stance_one && !avatar_character(a)) || !t) {
    if (!t) a->target = -1;
    a->state = RESTING;
    hand_back(a);
    return;
  }
  if (!IsAvatarActive(t)) return gargoyle_lost(a);
  if (!stance_one && !avatar_character(t)) return;
  if (striking_reach(a, t, AvatarDistance(a, t))) {
    FaceAvatarTarget(a, t);
    if (!stance_one) {
      StrikeTarget(a, a->target);
      if (!avatar_record(a->handle)) return;
    }
    if (!AttackSequenceRunning(a)) AvatarMeleeRound(a);
  } else {
    a->state = AS_MOVING;
    SetAvatarSequence(a, SEQ_HOVER, 2);
    DropAttacker(t);
  }
}
}  // namespace

void AvatarThinkMonsterG(AvatarRecord* a, int code) {
  if (!MonsterTickStart(a, code)) return;
  switch (code) {
    case 0:
      MonsterStartValues(a, 40);
      // The resting state is set at once, so the gargoyle starts on its lookout and not in a
      // drifting flight.
      a->state = RESTING;
      SetAvatarSequence(a, SEQ_STAND, 1);
      a->set_bit(AB_STRUCK, false);
      a->area.monster.driftX = 0;
      a->area.monster.driftY = MonsterRunSpeed(a);
      return;
    case RESTING: gargoyle_rest(a); return;
    case 5: gargoyle_chase(a); return;
    case 9: gargoyle_melee(a, false); return;
    case 10: gargoyle_melee(a, true); return;
    case 20: {
      PlaceAvatarOnFloor(a);
      // The landed flag is cleared before the sequence test on every tick, so MonsterCorpseLands
      // is called again for as long as a finished sequence other than SEQ_ITEM is showing.
      a->flags &= static_cast<uint8_t>(~AF_CORPSE_LANDED);
      if (IsSequenceDone(a) && a->sequence != SEQ_ITEM) MonsterCorpseLands(a, true);
      MonsterCorpseHold(a);
      return;
    }
    case 8: case 12: return;
    default: MonsterCommonCode(a, code); return;
  }
}

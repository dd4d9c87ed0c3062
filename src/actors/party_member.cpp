// The bodies of the adventure party's members (behaviour type 4): walking
// the party's trail behind the viewer (or mirroring the viewer itself),
// falling and crouching with it, and in the adventure's combat mode
// holding, closing in, striking, backing away, using a quick slot, dying
// and coming back to life.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "actors/avatars.h"
#include "actors/party_missiles.h"
#include "actors/shared_codes.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "platform/bearing.h"
#include "platform/services/adventures.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"

namespace {
constexpr int kReach = 90;
constexpr int32_t kGiveUpDistance = 1000;
constexpr uint32_t kBumpGap = 7;
// The highest trail step; follow treats it apart, as there is no later step to face.
constexpr int kLeaderStep = 49;

auto& mf(AvatarRecord* a) { return a->area.member; }

bool pose_of_step(int step, FollowPose* out) {
  PartyTrailPose p;
  if (step < 0 || step > kLeaderStep || !adventures().PartyTrailStep(step, &p)) return false;
  *out = {p.x, p.y, p.z, p.facing, p.crouching, p.floor, p.walkThrough, p.hitMark, p.fallHeight, p.fallStartZ};
  return true;
}

bool creature_kind(int k) { return (k >= 15 && k <= 149) || (k >= 566 && k <= 572); }

// The bump sounds of a move's result, at most one in 8 ticks; result 3
// stops the member.
void bump(AvatarRecord* a, int result, int32_t blocker) {
  // This comes before the sound's time limit, so the member stops even when the bump is silent.
  if (result == MOVE_WALL) {
    SetAvatarSequence(a, SEQ_STAND, 2);
    SetAvatarTarget(a, -1);
  }
  int id = 0, range = 0;
  switch (result) {
    case MOVE_THING:
      if (dv::thing_slot_ok(blocker) && creature_kind(mythings[blocker].kind)) {
        const int s = mythings[blocker].sequence();
        id = (s == SEQ_DEATH || s == SEQ_ITEM) ? 9070 : 9060;
      } else {
        id = 9000;
      }
      range = 3;
      break;
    case MOVE_STEP: id = 9030, range = 1; break;
    case MOVE_WALL: case MOVE_SLID: id = 9000, range = 3; break;
    case MOVE_CEILING: id = 9020, range = 1; break;
    default: return;
  }
  const uint32_t now = static_cast<uint32_t>(gameClock);
  if (now - mf(a).lastBumpClock <= kBumpGap) return;
  mf(a).lastBumpClock = now;
  sound().play_at_thing(id, range, a->thing);
}

int32_t distance_to(const AvatarRecord* a, const AvatarRecord* t) {
  const ThingRecord& me = mythings[a->thing];
  const ThingRecord& o = mythings[t->thing];
  return approx_distance(me.x, me.y, o.x, o.y);
}
// The level test: within reach and the body bands (a fifth to four fifths
// of each height) overlapping.
bool in_reach(const AvatarRecord* a, const AvatarRecord* t) {
  // The distance must be below reach, not equal to it. With z 0 and height 60 the band runs from
  // 12 to 48: a foe of the same height at z 30 (42 to 78) is level, one at z 40 (52 to 88) is not.
  if (!dv::thing_slot_ok(a->thing) || !dv::thing_slot_ok(t->thing)) return false;
  if (distance_to(a, t) >= a->reach) return false;
  const ThingRecord& me = mythings[a->thing];
  const ThingRecord& o = mythings[t->thing];
  const int32_t a_lo = me.z + me.height / 5, a_hi = me.z + 4 * me.height / 5;
  const int32_t b_lo = o.z + o.height / 5, b_hi = o.z + 4 * o.height / 5;
  return a_lo < b_hi && b_lo < a_hi;
}
void face(AvatarRecord* a, const AvatarRecord* t) {
  if (!dv::thing_slot_ok(a->thing) || !t || !dv::thing_slot_ok(t->thing)) return;
  ThingRecord& me = mythings[a->thing];
  const ThingRecord& o = mythings[t->thing];
  me.facing = static_cast<uint8_t>(approx_angle_to(me.x, me.y, o.x, o.y, 3));
}
void drop_attacker(AvatarRecord* t) {
  if (t && t->attackerCount > 0) --t->attackerCount;
}
int thing_sequence(const AvatarRecord* a) { return dv::thing_slot_ok(a->thing) ? mythings[a->thing].sequence() : -1; }
// Callers hold back while this is true, since starting another sequence would cut the swing short.
bool swinging(const AvatarRecord* a) {
  const int s = thing_sequence(a);
  return (s == 2 || s == 3 || s == 4) && !IsSequenceDone(a);
}
void freeze_ready(AvatarRecord* a) {
  a->sequence = SEQ_ATTACK_A;
  a->stateClock = static_cast<uint32_t>(gameClock);
  a->frameCount = static_cast<uint32_t>(frameCounter);
  if (dv::thing_slot_ok(a->thing)) freeze_thing_anim(a->thing, SEQ_ATTACK_A, 0);
}
void replace_on_floor(AvatarRecord* a) {
  const ThingRecord& t = mythings[a->thing];
  move_thing_to(a->thing, t.x, t.y);
}
// A target out of action is given up: one attacker fewer for it than the
// target change alone gives.
void give_up_fallen(AvatarRecord* a, AvatarRecord* t) {
  a->state = 8;
  SetAvatarTarget(a, -1);
  drop_attacker(t);
}

// Compares the body with the pose it should have. No difference, or no pose, means standing or a
// frozen crouch; a difference means placing the body there. A fall is looked at only on that
// second path.
void follow(AvatarRecord* a) {
  if (!dv::thing_slot_ok(a->thing)) return;
  ThingRecord& t = mythings[a->thing];
  FollowPose p{};
  const bool have = MemberFollowPose(a, &p);
  const bool on_step = mf(a).onTrail != 0;
  // On lower trail steps the facing shown is a bearing to the next step, not the pose's own, so
  // comparing it could report a change while the member stands still.
  const bool compare_facing = !on_step || mf(a).trailStep == kLeaderStep;
  const bool crouching = have && (on_step ? p.crouching == 1 : p.crouching != 0);
  const bool changed = have && (t.x != p.x || t.y != p.y || t.z != p.z ||
                                (compare_facing && t.facing != (p.facing & 255)));
  if (!changed) {
    if (crouching) {
      SetAvatarSequence(a, SEQ_HELD, 1);
      t.set_flag(TW_FROZEN, true);
    } else {
      SetAvatarSequence(a, SEQ_STAND, 1);
    }
    return;
  }
  const SCENE* s = current_scene();
  SetAvatarSequence(a, crouching ? SEQ_HELD : (s && s->kind == SCENE_COMBAT) ? SEQ_HOVER : SEQ_WALK, 1);
  int facing = p.facing & 255;
  FollowPose next{};
  if (on_step && mf(a).trailStep != kLeaderStep && pose_of_step(mf(a).trailStep + 1, &next))
    facing = approx_angle_to(p.x, p.y, next.x, next.y, 3);
  place_thing(a->thing, p.x, p.y, p.z, facing);
  if (p.fallHeight != 0 && mythings[a->thing].z == p.floor) {
    const int32_t fall = p.fallStartZ - mythings[a->thing].z;
    // Starting at 1 lets a harmless fall clear the viewer's fall height too; only a 0 from
    // DamageAvatar leaves it. With height 60 the limit is 90: a fall of 91 can hurt, one of 90
    // does not.
    int result = 1;
    if (fall > (3 * mythings[a->thing].height) / 2 && !viewer.body.flying && !viewer.floating)
      result = DamageAvatar(a, p.hitMark, fall);
    if (result != 0) viewer.body.fallHeight = 0;
  }
}

void melee(AvatarRecord* a);
void hold(AvatarRecord* a);

// A hostile within reach is counted as attacked and held against in this same tick. One farther
// off is noted as the target, but the member stays standing.
void look_out(AvatarRecord* a) {
  a->target = static_cast<int16_t>(FindVisibleHostile(a));
  AvatarRecord* t = avatar_record(a->target);
  if (t && in_reach(a, t)) {
    a->state = AS_DEFENDING;
    ++t->attackerCount;
    hold(a);
    return;
  }
  if (!t) a->target = -1;
  if (swinging(a)) return;
  SetAvatarSequence(a, SEQ_STAND, 2);
}

void close_in(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!t) return;
  if (IsAvatarOutOfAction(t)) {
    a->state = 8;
    return;
  }
  if (in_reach(a, t)) {
    SetAvatarStance(a, a->stance());
    // The initiative is settled before the round, so a member that may not act already has the
    // guard sequence when melee runs in this same tick.
    UpdateMeleeInitiative(a);
    if (!IsAvatarFreeToAct(a)) a->sequence = SEQ_DEFEND;
    melee(a);
    return;
  }
  if (!dv::thing_slot_ok(a->thing) || !dv::thing_slot_ok(t->thing)) return;
  SetAvatarSequence(a, SEQ_HOVER, 1);
  const ThingRecord& o = mythings[t->thing];
  int32_t line = 0, blocker = -1;
  // The walk stops at a third of reach, 30 with a reach of 90, so the member ends well inside
  // striking distance.
  const int r = MoveAvatarToward(a, distance_to(a, t), o.x, o.y, a->reach / 3, AvatarRunSpeed(a), 0, &line, &blocker);
  bump(a, r, blocker);
}

// One tick of fighting: find or check the target, strike, then begin a new swing once the old one
// is done. The reach tests come before the strike, so a foe that has moved off is not struck.
void melee(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!t) {
    // A hostile found is fought in the same tick.
    SetAvatarTarget(a, FindVisibleHostile(a));
    t = avatar_record(a->target);
    if (!t) {
      freeze_ready(a);
      return;
    }
    ++t->attackerCount;
  }
  if (IsAvatarOutOfAction(t)) return give_up_fallen(a, t);
  if (!dv::thing_slot_ok(a->thing) || !dv::thing_slot_ok(t->thing)) return;
  // Past 1000 the foe is given up. Nearer but out of reach, the target is kept and AS_MOVING lets
  // close_in go after it. Either way this member stops counting as its attacker.
  if (distance_to(a, t) > kGiveUpDistance) {
    a->state = 8;
    drop_attacker(t);
    return;
  }
  if (!in_reach(a, t)) {
    a->state = AS_MOVING;
    drop_attacker(t);
    return;
  }
  // Copied because a->target may be cleared by the strike; the copy still allows a check of the
  // foe's record afterwards.
  const int16_t target = a->target;
  StrikeTarget(a, target);
  if (a->target == -1 || !avatar_record(target)) {
    a->state = 8;
  } else {
    face(a, avatar_record(target));
  }
  // Nothing below runs until the swing ends, so engagement and initiative change once per swing
  // and not on each tick.
  if (swinging(a)) return;
  replace_on_floor(a);
  if (a->state == AS_COMBAT && a->sequence != SEQ_DEFEND) {
    const int e = static_cast<int8_t>(a->engagement) - 1;
    a->engagement = static_cast<uint8_t>(e < -1 ? 255 : e);
  }
  if (IsAvatarFreeToAct(a)) {
    SetAvatarStance(a, a->stance());
    SetCombatAnimation(a, a->stance());
    GiveInitiative(a);
  } else {
    SetCombatAnimation(a, 1);
    if (AvatarRecord* o = avatar_record(a->target)) GiveInitiative(o);
  }
  SetAvatarSequence(a, a->sequence, 2);
}

void hold(AvatarRecord* a) {
  AvatarRecord* t = avatar_record(a->target);
  if (!t) {
    // A hostile found is faced and held in the same tick.
    SetAvatarTarget(a, FindVisibleHostile(a));
    t = avatar_record(a->target);
    if (!t) {
      freeze_ready(a);
      return;
    }
  }
  if (IsAvatarOutOfAction(t)) return give_up_fallen(a, t);
  if (!dv::thing_slot_ok(a->thing) || !dv::thing_slot_ok(t->thing)) return;
  face(a, t);
  // Unlike in_reach, this accepts a distance equal to reach and ignores height.
  if (distance_to(a, t) > a->reach) {
    give_up_fallen(a, t);
    return;
  }
  // The guard is started again only when another sequence shows or it has run out; otherwise each
  // tick would put it back to its start.
  if (thing_sequence(a) != SEQ_DEFEND || IsSequenceDone(a)) {
    replace_on_floor(a);
    SetCombatAnimation(a, 1);
    SetAvatarSequence(a, a->sequence, 2);
  }
}

void back_away(AvatarRecord* a) {
  if (a->target == -1) {
    SetAvatarTarget(a, FindVisibleHostile(a));
    if (a->target == -1) {
      SetAvatarSequence(a, SEQ_HOVER, 2);
      return;
    }
  }
  AvatarRecord* t = avatar_record(a->target);
  if (!t || !in_reach(a, t)) {
    SetAvatarSequence(a, SEQ_STAND, 2);
    SetAvatarTarget(a, -1);
    return;
  }
  const ThingRecord& me = mythings[a->thing];
  const ThingRecord& o = mythings[t->thing];
  const int angle = approx_angle_to(me.x, me.y, o.x, o.y, 3);
  const int32_t w = AvatarWalkSpeed(a);
  // Before the rotation +y is straight toward the foe, so the vector goes two parts back and one
  // part sideways: a walk speed of 10 gives (10, -20).
  int32_t vx = w, vy = -2 * w;
  rotate_vector(vx, vy, static_cast<Angle256>(-angle & 255));
  if (thing_sequence(a) != SEQ_HOVER) SetAvatarSequence(a, SEQ_HOVER, 1);
  int32_t line = 0, blocker = -1;
  // The distance passed is the one to the foe, and it scales the step in MoveAvatarToward: with
  // walk speed 10, a foe at 50 and no rotation, (10, -20) becomes a step of (2, -4).
  const int r = MoveAvatarToward(a, distance_to(a, t), me.x + vx, me.y + vy, 0, w, 0, &line, &blocker);
  bump(a, r, blocker);
}

void use_quick_slot(AvatarRecord* a) {
  uint8_t& slot = mf(a).pendingQuickSlot;
  if (slot != 255) {
    if (slot > 6) {
      slot = 255;  // no such slot: dropped unused
    } else {
      face(a, avatar_record(a->target));
      if (a->character < 0) {
        SetAvatarTarget(a, -1);
        return;
      }
      const uint8_t* row = ttype_row(a->kind);
      const bool caster = row && (row[offsetof(ThingKindRecord, flagC)] & 0x40);
      // The slot is emptied right after the call, so one request is served once. With attacksLeft
      // at 0, ContactAttack no longer takes a member in AS_SPECIAL as engaged.
      auto use = [a, &slot]() {
        items().UseQuickSlot(a->character, slot);
        slot = 255;
        a->attacksLeft = 0;
      };
      // A kind without the 0x40 flag uses the item at once. One with it first plays SEQ_ATTACK_B
      // and uses the item on a later tick, when the sequence is half done; the slot stays pending
      // meanwhile.
      if (!caster) {
        use();
        SetAvatarStance(a, 1);
      } else if (thing_sequence(a) != SEQ_ATTACK_B) {
        SetAvatarSequence(a, SEQ_ATTACK_B, 2);
      } else if (IsSequenceHalfDone(a)) {
        use();
      }
    }
  }
  if (IsSequenceDone(a)) {
    SetAvatarStance(a, 1);
    a->hitAmount = -1;
  }
}

void dead(AvatarRecord* a) {
  if (dv::thing_slot_ok(a->thing)) {
    const ThingRecord& t = mythings[a->thing];
    place_thing(a->thing, t.x, t.y, body_sector_floor(t.sector), t.facing);
  }
  // The mark is cleared on each dead tick and set only on the one where SEQ_DEATH ends. The change
  // to SEQ_ITEM makes the test below fail from then on, so sound, mark and ghost come once.
  a->flags &= static_cast<uint8_t>(~AF_CORPSE_LANDED);
  if (a->sequence == SEQ_DEATH && IsSequenceDone(a)) {
    sound().play(9080, 4, -1);
    SetAvatarSequence(a, SEQ_ITEM, 0);
    a->flags |= AF_CORPSE_LANDED;
    if (a->bit(AB_NO_REGENERATION)) {
      RaiseGhostAvatar(a);
      a->set_bit(AB_NO_REGENERATION, false);
    }
  }
}

// Runs the death sequence backwards, one frame per call. A counter of 100 is cut to 8, eight calls
// show frames 8 to 1, and the ninth sets AS_START and puts the counter back to 100 for the next
// revival.
void revive(AvatarRecord* a) {
  if (a->stateCounter > 8) a->stateCounter = 8;
  a->sequence = SEQ_DEATH;
  a->stateClock = static_cast<uint32_t>(gameClock);
  a->frameCount = static_cast<uint32_t>(frameCounter);
  if (a->stateCounter > 0) {
    if (dv::thing_slot_ok(a->thing)) freeze_thing_anim(a->thing, SEQ_DEATH, a->stateCounter);
    --a->stateCounter;
    a->state = 25;
  } else {
    a->stateCounter = 100;
    a->state = AS_START;
  }
}
}  // namespace

bool MemberFollowPose(const AvatarRecord* a, FollowPose* out) {
  const auto& m = a->area.member;
  if (m.onTrail) return pose_of_step(m.trailStep, out);
  // followSource is untyped, so whoever sets it must point it at a ViewerState. The viewer's x and
  // y are in 1/256 units and are shifted down; z is not.
  const auto* v = static_cast<const ViewerState*>(m.followSource);
  if (!v) return false;
  const MovingBody& b = v->body;
  *out = {b.x >> 8, b.y >> 8, b.z, b.facing, b.crouching, b.floor, b.walkThrough, b.hitMark, b.fallHeight,
          b.fallStartZ};
  return true;
}

void AvatarThinkPartyMember(AvatarRecord* a, int code) {
  if (a->state != AS_DEAD) {
    FollowPose p{};
    const bool walks_through = MemberFollowPose(a, &p) && p.walkThrough == 1;
    if (!walks_through) ApplyFloorHazard(a);
  }
  // Tested after the hazard, which can kill the member: the death code then runs in this same
  // tick. Code 25 is let through, or a dead member could not be revived.
  if (a->state == AS_DEAD && code != 25) code = AS_DEAD;
  switch (code) {
    case AS_START:
      a->state = 7;
      SetAvatarTarget(a, -1);
      mf(a).lastBumpClock = 0;
      mf(a).pendingQuickSlot = 255;
      a->reach = kReach;
      follow(a);
      return;
    case 7: return follow(a);
    case 8: return look_out(a);
    case AS_MOVING: return close_in(a);
    case AS_COMBAT: return melee(a);
    case AS_DEFENDING: return hold(a);
    case 11: return back_away(a);
    case AS_SPECIAL: return use_quick_slot(a);
    case AS_DEAD: return dead(a);
    case 25: return revive(a);
    default: RunSharedAvatarCode(a, code); return;
  }
}

void JoinParty(AvatarRecord* a) {
  if (!a) return;
  SetAvatarBehaviour(a, BEHAVIOUR_PARTY_MEMBER);
  InitAvatarType(a);
  PartyMembership joined;
  if (adventures().AddPartyMember(mf(a).handleCopy, a->thing, a->bit(AB_FLYING), &joined)) {
    mf(a).memberHandle = joined.memberHandle;
    mf(a).trailStep = joined.trailStep;
  }
  // On the trail even without a step: such a member stands where it is.
  mf(a).onTrail = 1;
}

// Besides the members, this enters the types that SpawnMissile and SpawnEffectAvatar create, so it
// must run before such avatars get their ticks.
void InstallPartyMissileMachines() {
  set_avatar_machine(BEHAVIOUR_PARTY_MEMBER, AvatarThinkPartyMember);
  set_avatar_machine(BEHAVIOUR_MISSILE, AvatarThinkMissile);
  set_avatar_machine(BEHAVIOUR_RIDERLESS_HORSE, AvatarThinkRiderlessHorse);
}

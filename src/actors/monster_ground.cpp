// The ground variants of the default monster: spiders (type 6), dogs and
// hellhounds (type 7), spectres, wraiths and ghosts (type 11).
#include <cstdlib>

#include "actors/actor_helpers.h"
#include "actors/monsters.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/things.h"
#include "platform/services/sound.h"

namespace {
constexpr uint32_t kBounce = codes_mask({1, 2, 3, 5, 6, 12});
constexpr uint32_t kBounceSpirit = codes_mask({2, 3, 5, 6, 12});


void start_ground(AvatarRecord* a, int reach) {
  MonsterStartValues(a, reach);
  SetAvatarSequence(a, (MonsterOptions(a) & 0x02) ? SEQ_WALK : SEQ_STAND, 1);
  a->area.monster.driftX = 0;
  a->area.monster.driftY = MonsterWalkSpeed(a);
}

// The run step's side-step when blocked; false once the offsets are spent.
bool ground_sidestep(AvatarRecord* a, AvatarRecord* t, bool place_at_height) {
  if (a->sidestepOffset >= 65) return false;
  const int run = MonsterRunSpeed(a);
  const MoveDelta v = SidestepVector(a, t, run);
  SetAvatarSequence(a, SEQ_HOVER, 2);
  // The move test's own body, so that its vertical part is kept: a body
  // placed at its height takes the floor step the test allowed, as the
  // fliers' side-step does, and never stands sunk into a higher floor.
  MovingBody b = AvatarMovingBody(a, avatar_body(a).facing);
  MoveDelta left = v;
  int32_t line_angle = 0, dist = 0;
  const int mode = (avatar_body(a).options() & 0x08) ? 0 : 2;
  if (try_move(b, left, mode, &line_angle, &dist) == 0) {
    FaceAvatarTarget(a, t);
    const ThingRecord& m = avatar_body(a);
    const int32_t nx = m.x + (v.dx >> 8), ny = m.y + (v.dy >> 8);
    if (place_at_height) {
      place_thing(a->thing, nx, ny, m.z + left.dz, m.facing);
    } else {
      const uint8_t facing = m.facing;
      move_thing_to(a->thing, nx, ny);
      avatar_body(a).facing = facing;
    }
  }
  AdvanceSidestep(a);
  return true;
}

void give_up_chase(AvatarRecord* a) {
  a->state = 8;
  if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
  else SetAvatarSequence(a, SEQ_STAND, 2);
}

// Melee of the variants: the reach and the level test instead of a sight
// test; no attack sound.
// release_without_character: a dog without a character releases its target
// (type 7); the others lose the hunt. fire: the hellhound's fire attack
// (state 12), a contact of kind 409 and amount 5, instead of the blow.
void variant_melee(AvatarRecord* a, bool release_without_character, bool fire = false) {
  AvatarRecord* t = nullptr;
  if (!avatar_character(a)) {
    if (release_without_character) {
      a->state = 8;
      if (avatar_record(a->target)) ReleaseAvatarTarget(a);
      if (a->bit(AB_PATROL_AWAKE)) HandAvatarOver(a, 1);
    } else {
      LoseTheHunt(a);
    }
    return;
  }
  if (MeleeTargetLost(a, &t)) return;
  if (!avatar_character(t)) return;
  if (AvatarDistance(a, t) < a->reach && IsAvatarLevelWith(a, t)) {
    FaceAvatarTarget(a, t);
    if (fire) ContactAttack(a, a->target, 409, 5);
    else StrikeTarget(a, a->target);
    if (!avatar_record(a->handle)) return;
    if (!AttackSequenceRunning(a)) AvatarMeleeRound(a);
  } else {
    a->state = AS_MOVING;
    DropAttacker(t);
  }
}

void stance_one(AvatarRecord* a, bool harmless_blow) {
  AvatarRecord* t = nullptr;
  if (MeleeTargetLost(a, &t)) return;
  if (AvatarDistance(a, t) < a->reach && IsAvatarLevelWith(a, t)) {
    FaceAvatarTarget(a, t);
    if (!AttackSequenceRunning(a)) {
      if (harmless_blow) ResolveAttack(a, a->target);
      AvatarMeleeRound(a);
    }
  } else {
    a->state = AS_MOVING;
    DropAttacker(t);
  }
}

// ---- the chase of types 6 and 7 ----
// A spider back at its post, with the kind it started with.
void spider_post(AvatarRecord* a) {
  if (a->kind != a->area.monster.startKind) ChangeAvatarKind(a, a->area.monster.startKind);
  place_thing(a->thing, a->area.monster.homeX, a->area.monster.homeY, a->area.monster.homeZ,
              a->area.monster.homeAngle & 255);
}

// The chase of dogs and spiders: a hanging spider drops when its prey
// comes within 100; the run at the prey with side-steps when blocked.
void ground_chase(AvatarRecord* a, bool spider) {
  if (ChaseResearch(a)) return;
  AvatarRecord* t = avatar_record(a->target);
  const int32_t d = AvatarDistance(a, t);
  if (MonsterChaseLost(a, d, spider ? spider_post : MonsterBackToPost)) return;
  if (spider && thing_hangs_from_ceiling(a->thing) && d < 100) {
    if (a->kind == 141) ChangeAvatarKind(a, 138);
    a->state = 22;
    return;
  }
  if (MonsterChaseCloses(a, t, d, false, spider ? PlaceAvatarOnFloor : SettleAvatarOnFloor)) return;
  SetAvatarSequence(a, SEQ_HOVER, 2);
  int32_t wall = 0, blocker = -1;
  const int r = MoveAvatarToward(a, d, avatar_body(t).x, avatar_body(t).y, a->reach / 3, MonsterRunSpeed(a),
                                 MonsterMoveMode(a), &wall, &blocker);
  if (r == 0 || r == 1 || r == 4) {
    a->sidestepOffset = 8;
    return;
  }
  if (!ground_sidestep(a, t, spider)) give_up_chase(a);
}

// ---- type 7 ----
void dog_lookout(AvatarRecord* a) {
  if (MonsterTakesPrey(a, false)) sound().play_at_thing(20200, 11, a->thing);
  else MonsterIdle(a, kBounce);
}

void dog_dead(AvatarRecord* a) {
  SettleAvatarOnFloor(a);
  if (IsSequenceDone(a) && a->sequence != SEQ_ITEM) {
    SetAvatarSequence(a, SEQ_ITEM, 1);
    SetAvatarRemap(a, a->remapGroup);
    a->remapRestoreTime = NO_TIME;
  }
  MonsterCorpseHold(a);
}
}  // namespace

void AvatarThinkMonsterC(AvatarRecord* a, int code) {
  if (!MonsterTickStart(a, code)) return;
  switch (code) {
    case 0:
      start_ground(a, 60);
      MonsterKeepPost(a);
      return;
    case 5: ground_chase(a, false); return;
    case 8: dog_lookout(a); return;
    case 9: variant_melee(a, true); return;
    case 10: stance_one(a, true); return;
    case 12: variant_melee(a, true, true); return;
    case 20: dog_dead(a); return;
    default: MonsterCommonCode(a, code); return;
  }
}

// ---- type 6 ----
namespace {
void spider_lookout(AvatarRecord* a) {
  if (MonsterTakesPrey(a, true)) sound().play_at_thing(20410, 6, a->thing);
  else MonsterIdle(a, kBounce);
}

void spider_fall(AvatarRecord* a) {
  int32_t floor = 0;
  MonsterSectorHeights(a, &floor, nullptr);
  const int32_t z = avatar_body(a).z;
  if (z <= floor) a->state = AS_MOVING;
  else if (z - floor < 32) PlaceAvatarAtHeight(a, floor);
  else PlaceAvatarAtHeight(a, z - 32);
}

void spider_dead(AvatarRecord* a) {
  PlaceAvatarOnFloor(a);
  if (avatar_body(a).sequence() != SEQ_ITEM && a->kind == 141) {
    // A hanging spider dies as the floor spider of its look.
    ChangeAvatarKind(a, 138);
    SetAvatarSequence(a, SEQ_DEATH, 0);
  }
  a->flags &= static_cast<uint8_t>(~AF_CORPSE_LANDED);
  if (IsSequenceDone(a) && a->sequence != SEQ_ITEM) MonsterCorpseLands(a, false);
  MonsterCorpseHold(a);
}
}  // namespace

void AvatarThinkMonsterB(AvatarRecord* a, int code) {
  if (!MonsterTickStart(a, code)) return;
  switch (code) {
    case 0: {
      MonsterStartValues(a, 60);
      if (avatar_body(a).sequence() != SEQ_ITEM && thing_hangs_from_ceiling(a->thing)) {
        int32_t ceiling = 0;
        MonsterSectorHeights(a, nullptr, &ceiling);
        PlaceAvatarAtHeight(a, ceiling - avatar_body(a).height);
      }
      a->area.monster.startKind = a->kind;
      SetAvatarSequence(a, (MonsterOptions(a) & 0x02) ? SEQ_WALK : SEQ_STAND, 1);
      a->area.monster.driftX = 0;
      a->area.monster.driftY = MonsterWalkSpeed(a);
      MonsterKeepPost(a);
      return;
    }
    case 5: ground_chase(a, true); return;
    case 8: spider_lookout(a); return;
    case 9: variant_melee(a, false); return;
    case 10: stance_one(a, false); return;
    case 20: spider_dead(a); return;
    case 22: spider_fall(a); return;
    default: MonsterCommonCode(a, code); return;
  }
}

// ---- type 11 ----
namespace {
bool spirit_kind(int k) { return k == 36 || k == 37 || k == 128 || k == 136; }
int hover_height(const AvatarRecord* a) { return thing_is_flying(a->thing) ? 10 : 0; }

void keep_height(AvatarRecord* a, int32_t floor) {
  if (hover_height(a) == 0) SettleAvatarOnFloor(a);
  else PlaceAvatarAtHeight(a, floor + 10);
}

void spirit_to_floor(AvatarRecord* a) {
  int32_t floor = 0;
  MonsterSectorHeights(a, &floor, nullptr);
  if (hover_height(a) == 0) SettleAvatarOnFloor(a);
  else PlaceAvatarAtHeight(a, floor);
}

// Back at the post: a hovering spirit at the post's height too.
void spirit_post(AvatarRecord* a) {
  const auto& m = a->area.monster;
  if (hover_height(a)) place_thing(a->thing, m.homeX, m.homeY, m.homeZ, m.homeAngle & 255);
  else MonsterBackToPost(a);
}

void spirit_chase(AvatarRecord* a) {
  if (ChaseResearch(a)) return;
  AvatarRecord* t = avatar_record(a->target);
  const int32_t d = AvatarDistance(a, t);
  if (MonsterChaseLost(a, d, spirit_post) || MonsterChaseCloses(a, t, d, false, spirit_to_floor)) return;
  // The glide: straight at the prey, through walls and things.
  FaceAvatarTarget(a, t);
  const int s = MonsterRunSpeed(a);
  const ThingRecord& m = avatar_body(a);
  int32_t vx = avatar_body(t).x - m.x, vy = avatar_body(t).y - m.y;
  if (d >= s && d > 0) {
    vx = static_cast<int32_t>(static_cast<int64_t>(vx) * s / d);
    vy = static_cast<int32_t>(static_cast<int64_t>(vy) * s / d);
  }
  int32_t floor = 0;
  MonsterSectorHeights(a, &floor, nullptr);
  if (hover_height(a) == 0) {
    const uint8_t facing = m.facing;
    move_thing_to(a->thing, m.x + vx, m.y + vy);
    avatar_body(a).facing = facing;
  } else {
    place_thing(a->thing, m.x + vx, m.y + vy, m.z, m.facing);
  }
  if (avatar_body(a).z != floor + hover_height(a)) keep_height(a, floor);
}

void spirit_lookout(AvatarRecord* a) {
  if (MonsterTakesPrey(a, false)) {
    a->set_bit(AB_ALERT_SOUND, true);
    return;
  }
  MonsterIdle(a, kBounceSpirit);
  int32_t floor = 0;
  MonsterSectorHeights(a, &floor, nullptr);
  if (avatar_body(a).z != floor + hover_height(a)) keep_height(a, floor);
}

void spirit_dead(AvatarRecord* a) {
  if (avatar_body(a).sequence() != SEQ_ITEM) spirit_to_floor(a);
  a->flags &= static_cast<uint8_t>(~AF_CORPSE_LANDED);
  if (IsSequenceDone(a) && a->sequence != SEQ_ITEM) MonsterCorpseLands(a, false);
  MonsterCorpseHold(a);
}
}  // namespace

void AvatarThinkMonsterF(AvatarRecord* a, int code) {
  if (!a || !dv::thing_slot_ok(a->thing)) return;
  // Spirits take no floor damage.
  if (MonsterOutOfViewerSight(a)) return;
  switch (code) {
    case 0: {
      if (!spirit_kind(a->kind)) {
        // A ghost rises: its death sequence backwards, a frame a tick.
        if (a->stateCounter > 8) a->stateCounter = 8;
        a->sequence = SEQ_DEATH;
        a->stateClock = static_cast<uint32_t>(gameClock);
        a->frameCount = static_cast<uint32_t>(frameCounter);
        if (a->stateCounter > 0) {
          freeze_thing_anim(a->thing, SEQ_DEATH, a->stateCounter);
          --a->stateCounter;
          return;
        }
      }
      MonsterStartValues(a, 90);
      int32_t floor = 0;
      MonsterSectorHeights(a, &floor, nullptr);
      keep_height(a, floor);
      SetAvatarSequence(a, (MonsterOptions(a) & 0x02) ? SEQ_WALK : SEQ_STAND, 1);
      a->area.monster.driftX = 0;
      a->area.monster.driftY = MonsterWalkSpeed(a);
      MonsterKeepPost(a);
      return;
    }
    case 5: spirit_chase(a); return;
    case 8: spirit_lookout(a); return;
    case 9: variant_melee(a, false); return;
    case 10: stance_one(a, false); return;
    case 20: spirit_dead(a); return;
    default: MonsterCommonCode(a, code); return;
  }
}

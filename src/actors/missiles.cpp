// The missiles (behaviour type 10): arrows and spell bolts flying from their
// shooter to its target or straight on, striking, bursting and going; the
// burning corpses a fireball leaves; the fireball's area hit; and the
// riderless horses (type 14) that run off a battlefield.
#include <cstdlib>

#include "actors/avatars.h"
#include "actors/party_missiles.h"
#include "actors/shared_codes.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "platform/bearing.h"
#include "platform/random.h"
#include "platform/services/adventures.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"

namespace {
constexpr int32_t kAimDistance = 3000;
constexpr int32_t kRange = 2990;
constexpr int32_t kStrikeDistance = 100;
constexpr int32_t kBlastRadius = 75;
constexpr int32_t kBurstHeight = 87;
constexpr int32_t kChainReach = 3000;
constexpr int32_t kHorseBound = 3000;

struct LaunchSound {
  int id, range;
};
LaunchSound launch_sound(int kind) {
  switch (kind) {
    case 408: return {0, 0};
    case 411: return {1024, 2};
    case 417: case 423: return {1000, 3};
    case 419: return {1050, 2};
    case 501: return {1020, 2};
    default: return {8285, 1};
  }
}
// Kinds that strike a struck avatar directly (with a saving throw) rather
// than blast, and that no blast follows when something else stops them.
bool direct_bolt(int kind) { return kind == 413 || kind == 415 || kind == 417 || kind == 418; }

AvatarRecord* shooter_of(const AvatarRecord* m) { return avatar_record(m->area.missile.shooter); }

// A hit through MissileImpact. A shooter that is gone counts as one out of
// action: it hurts nobody.
void impact(AvatarRecord* m, AvatarRecord* target, int kind, int amount) {
  AvatarRecord* s = shooter_of(m);
  if (!s || !target) return;
  MissileImpact(s, target, kind, amount);
}
// The damage after the struck avatar's saving throw (type 4, modifier 0):
// half on a success; an avatar without a character always fails.
int saved_damage(const AvatarRecord* t, int amount) {
  if (t->character < 0) return amount;
  return adventures().SavingThrow(t->character, 4, 0) ? amount / 2 : amount;
}

bool in_battle() {
  const SCENE* s = current_scene();
  return s && s->kind == SCENE_BATTLE;
}

// Lowers a missile so that its burst stands round its middle, never below
// the floor f.
void burst_placement(AvatarRecord* m, int32_t f) {
  ThingRecord& t = mythings[m->thing];
  const int32_t o = (kBurstHeight - t.height) / 2;
  if (t.z > f + o) place_thing(m->thing, t.x, t.y, t.z - o, t.facing);
}
void burst(AvatarRecord* m) {
  m->state = AS_SPENT;
  if (m->kind == 408) return;  // an arrow leaves no burst
  SetAvatarSequence(m, SEQ_DEATH, 0);
  sound().play_at_thing(8290, 1, m->thing);
}

// The avatar whose body is the thing: the first slot holding one, or null.
AvatarRecord* avatar_of_thing(int32_t thing) {
  int16_t* slots = scene_avatar_slots();
  if (!slots || thing < 0) return nullptr;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1) continue;
    AvatarRecord* o = avatar_record(slots[i]);
    if (o && o->thing == thing) return o;
  }
  return nullptr;
}

bool is_party_member(int handle) {
  AdventureService& adv = adventures();
  for (int i = 0; i < 4; ++i)
    if (adv.PartyMemberHandle(i) == handle) return true;
  return false;
}

// The chain bolt's next target: the nearest living avatar within reach
// that is no missile, no corpse of a missile kind, no party member (a
// party spell launches it) and not the one it has just struck: the bolt
// jumps on.
AvatarRecord* next_chain_target(const AvatarRecord* m) {
  int16_t* slots = scene_avatar_slots();
  if (!slots) return nullptr;
  const ThingRecord& me = mythings[m->thing];
  AvatarRecord* best = nullptr;
  int32_t best_d = 0;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1) continue;
    AvatarRecord* o = avatar_record(slots[i]);
    if (!o || o == m || o->handle == m->target || !dv::thing_slot_ok(o->thing)) continue;
    if ((o->kind >= 409 && o->kind <= 423) || o->state == AS_DEAD) continue;
    if (is_party_member(o->handle)) continue;
    const ThingRecord& t = mythings[o->thing];
    const int32_t d = approx_distance(me.x, me.y, t.x, t.y);
    if (best && d >= best_d) continue;
    best = o, best_d = d;
  }
  return best && best_d <= kChainReach ? best : nullptr;
}

void start(AvatarRecord* m) {
  m->state = AS_COMBAT;
  m->set_bit(AB_FLYING, true);
  m->attacksLeft = 1;
  const LaunchSound ls = launch_sound(m->kind);
  if (ls.id) sound().play_at_thing(ls.id, ls.range, m->thing);
  SetAvatarSequence(m, SEQ_STAND, 1);
  if (!dv::thing_slot_ok(m->thing)) return;
  ThingRecord& t = mythings[m->thing];
  auto& f = m->area.missile;
  f.launchX = t.x;
  f.launchY = t.y;
  int32_t vx = 0, vy = kAimDistance;
  rotate_vector(vx, vy, static_cast<Angle256>(-t.facing & 255));
  f.aimX = t.x + vx;
  f.aimY = t.y + vy;
  f.aimZ = t.z;
  const AvatarRecord* target = avatar_record(m->target);
  if (!target || !dv::thing_slot_ok(target->thing)) return;
  const ThingRecord& tt = mythings[target->thing];
  const int32_t d = approx_distance(t.x, t.y, tt.x, tt.y);
  if (d > 0) {
    const int32_t dz = tt.height >= t.height ? tt.z + (tt.height / 2 - t.height / 2) - t.z : tt.z - t.z;
    f.aimZ += static_cast<int32_t>(static_cast<int64_t>(dz) * kAimDistance / d);
  } else {
    place_thing(m->thing, t.x, t.y, tt.z + (kBurstHeight - tt.height) / 2, t.facing);
  }
}

// One flight tick (state 9).
void fly(AvatarRecord* m) {
  if (!dv::thing_slot_ok(m->thing)) return;
  auto& f = m->area.missile;
  int32_t floor = 0;
  {
    const ThingRecord& t = mythings[m->thing];
    floor = body_sector_floor(t.sector);
    if (approx_distance(f.launchX, f.launchY, t.x, t.y) >= kRange) {
      burst_placement(m, floor);
      return burst(m);
    }
  }
  // A kind of run speed 0 still moves (and never divides by 0).
  int32_t speed = AvatarRunSpeed(m);
  if (speed < 1) speed = 1;
  AvatarRecord* target = avatar_record(m->target);
  if (target && !dv::thing_slot_ok(target->thing)) target = nullptr;
  if (target) {
    const ThingRecord& tt = mythings[target->thing];
    f.aimX = tt.x;
    f.aimY = tt.y;
    f.aimZ = tt.z + tt.height / 2 - mythings[m->thing].height / 2;
  }
  // Without a target it flies straight at its aim by the flight step alone:
  // a step beside it that no wall checks would carry it through walls and
  // out of the level. It so keeps its run speed a tick (a bolt of run speed
  // 120 covers 119 map units), where the two steps would nearly double it.
  ThingRecord& t = mythings[m->thing];
  const int32_t dx = f.aimX - t.x, dy = f.aimY - t.y, dz = f.aimZ - t.z;
  const int32_t r = approx_distance(t.x, t.y, f.aimX, f.aimY);
  SetAvatarSequence(m, SEQ_STAND, 2);
  t.facing = static_cast<uint8_t>(approx_angle_to(t.x, t.y, f.aimX, f.aimY, 3));
  auto clamp = [speed](int32_t v) { return v < -speed ? -speed : v > speed ? speed : v; };
  MoveDelta step{};
  if (r < speed) {
    step = {clamp(dx), clamp(dy), clamp(dz)};
  } else {
    step = {static_cast<int32_t>(static_cast<int64_t>(dx) * speed / r),
            static_cast<int32_t>(static_cast<int64_t>(dy) * speed / r),
            static_cast<int32_t>(static_cast<int64_t>(dz) * speed / r)};
  }
  step.dx *= 256;
  step.dy *= 256;
  const MoveDelta kept = step;
  MovingBody b{};
  b.x = t.x << 8;
  b.y = t.y << 8;
  b.z = t.z;
  b.facing = t.facing;
  b.width = t.width / 2;
  b.height = t.height;
  b.flying = 1;
  b.thing = m->thing;
  b.hitMark = 0;
  b.hitThing = -1;
  b.sector = t.sector;
  b.floor = floor;
  b.ceiling = body_sector_ceiling(t.sector);

  if (r < kStrikeDistance) {
    if (!target) {
      // Its aim reached with nothing there: it bursts in the air.
      burst_placement(m, floor);
      return burst(m);
    }
    b.hitMark = 1;
    b.hitThing = target->thing;
  } else if (t.flag(TW_DRAWN)) {
    // Only a missile in view meets the things on its way.
    check_thing_blocking(b, step, speed);
  }

  if (b.hitMark && b.hitThing >= 0) {
    const int kind = m->kind;
    if (target && b.hitThing == target->thing) {
      burst_placement(m, floor);
      if (kind == 409) {
        MissileBlast(shooter_of(m), m, 409, m->hitAmount);
      } else if (kind == 501) {
        impact(m, target, 501, m->hitAmount);
      } else if (kind == 423) {
        impact(m, target, 417, m->hitAmount);
        m->hitAmount = static_cast<int16_t>(m->hitAmount - (1 + (game_rand() & 0x7FFF) % 6));
        if (m->hitAmount <= 0) return burst(m);
        AvatarRecord* next = next_chain_target(m);
        if (!next) return burst(m);
        // The jump: the next target, which counts the missile no more than
        // the first did.
        m->target = next->handle;
        const ThingRecord& nt = mythings[next->thing];
        f.aimX = nt.x;
        f.aimY = nt.y;
        f.aimZ = nt.z;
        sound().play_at_thing(8290, 1, m->thing);
        return;
      } else {
        impact(m, target, kind, saved_damage(target, m->hitAmount));
      }
      return burst(m);
    }
    AvatarRecord* struck = target ? nullptr : avatar_of_thing(b.hitThing);
    if (struck) {
      burst_placement(m, floor);
      if (direct_bolt(kind)) impact(m, struck, kind, saved_damage(struck, m->hitAmount));
      else if (kind == 501) impact(m, struck, 501, m->hitAmount);
      else MissileBlast(shooter_of(m), m, kind, m->hitAmount);
      return burst(m);
    }
    const int32_t struck_kind = dv::thing_slot_ok(b.hitThing) ? mythings[b.hitThing].kind : -1;
    if (!in_battle() && items().ItemKindAllowed(struck_kind)) {
      burst_placement(m, floor);
      burst(m);
      if (!direct_bolt(kind) && kind != 501) MissileBlast(shooter_of(m), m, kind, m->hitAmount);
      return;
    }
    step = kept;  // the thing lets it pass
  }

  int32_t line_angle = 0, dist = 0;
  const int32_t c = try_move(b, step, 0, &line_angle, &dist);
  if (c == MOVE_STEP || c == MOVE_WALL || c == MOVE_CEILING || c == MOVE_SPECIAL52 || step.dx != kept.dx ||
      step.dy != kept.dy || step.dz != kept.dz) {
    burst_placement(m, floor);
    return burst(m);
  }
  place_thing(m->thing, t.x + step.dx / 256, t.y + step.dy / 256, t.z + step.dz, t.facing);
}
}  // namespace

void MissileBlast(AvatarRecord* shooter, AvatarRecord* m, int kind, int amount) {
  if (!current_scene() || !m || !dv::thing_slot_ok(m->thing)) return;
  // A shooter that is gone hurts nobody.
  if (!shooter) return;
  const ThingRecord& me = mythings[m->thing];
  if (in_battle()) {
    AvatarRecord* target = avatar_record(m->target);
    if (target && dv::thing_slot_ok(target->thing)) {
      const ThingRecord& tt = mythings[target->thing];
      if (approx_distance(tt.x, tt.y, me.x, me.y) < kBlastRadius) MissileImpact(shooter, target, kind, amount);
    }
    return;
  }
  int16_t* slots = scene_avatar_slots();
  if (!slots) return;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1 || slots[i] == m->handle) continue;
    AvatarRecord* o = avatar_record(slots[i]);
    if (!o || !dv::thing_slot_ok(o->thing)) continue;
    const ThingRecord& t = mythings[o->thing];
    if (!sector_can_see(me.sector, t.sector)) continue;
    const int32_t d = approx_distance(me.x, me.y, t.x, t.y);
    if (d > kBlastRadius) continue;
    MovingBody probe{};
    probe.x = me.x << 8;
    probe.y = me.y << 8;
    probe.z = me.z + 32;
    probe.width = 16;
    probe.height = 16;
    probe.flying = 1;
    probe.thing = -1;
    probe.hitThing = -1;
    probe.sector = me.sector;
    probe.floor = body_sector_floor(me.sector);
    probe.ceiling = body_sector_ceiling(me.sector);
    probe.facing = approx_angle_to(me.x, me.y, t.x, t.y, 4);
    int32_t reached = 0;
    trace_move_path(probe, probe.facing, d, 0, t.z, &reached);
    if (probe.hitMark) continue;
    if (o->character < 0) continue;
    MissileImpact(shooter, o, kind, saved_damage(o, amount));
  }
}

void AvatarThinkMissile(AvatarRecord* m, int code) {
  switch (code) {
    case AS_START: return start(m);
    case AS_COMBAT: return fly(m);
    case AS_SPENT:
      if (m->kind == 408 || IsSequenceDone(m)) {
        m->attacksLeft = 0;
        DestroyAvatar(m->handle);
      }
      return;
    case AS_DEAD:
      // A fireball's victim: the burning body falls and lies.
      m->flags &= static_cast<uint8_t>(~AF_CORPSE_LANDED);
      if (m->sequence == SEQ_ATTACK_A && IsSequenceDone(m)) {
        SetAvatarSequence(m, SEQ_ITEM, 0);
        m->flags |= AF_CORPSE_LANDED;
      }
      return;
    case 1: case 2: case 3: case 4: case 13: case 18: RunSharedAvatarCode(m, code); return;
    default: return;
  }
}

void AvatarThinkRiderlessHorse(AvatarRecord* h, int code) {
  if (code == AS_STOP) {
    h->state = AS_START;
    return;
  }
  if (!dv::thing_slot_ok(h->thing)) return;
  const ThingRecord& t = mythings[h->thing];
  const int speed = AvatarRunSpeed(h);
  if (code == AS_START) {
    h->area.wander.driftX = t.x > 0 ? speed : -speed;
    SetAvatarSequence(h, SEQ_HOVER, 1);
    h->state = AS_MOVING;
    h->target = -1;
    return;
  }
  if (code != AS_MOVING) return;
  if (std::abs(t.x) > kHorseBound || std::abs(t.y) > kHorseBound || !t.flag(TW_DRAWN)) {
    DestroyAvatar(h->handle);
    return;
  }
  SetAvatarSequence(h, SEQ_HOVER, 2);
  const int32_t gx = t.x + h->area.wander.driftX;
  const int32_t gy = t.y - 10 + (((game_rand() & 0x7FFF) * 20) >> 15);
  mythings[h->thing].facing = static_cast<uint8_t>(approx_angle_to(t.x, t.y, gx, gy, 3));
  StepAvatarToward(h, gx, gy, 0, speed);
}

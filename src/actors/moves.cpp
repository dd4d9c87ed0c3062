// The steps of the machines that need the level's collision: moving a body
// with collision, the sight traces of the target searches, turning to the
// viewer, the monsters' melee round, missiles and effect avatars, contact
// attacks and the floor's hazards.
#include <cstddef>
#include <cstdlib>

#include "actors/actor_helpers.h"
#include "actors/avatars.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/movers.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/charstore.h"
#include "platform/random.h"

namespace {
int32_t sector_special(int32_t sector) {
  return sector >= 0 && sector < numSectors && levelSectors ? levelSectors[sector].special : 0;
}
// The sight probe from a to (x, y, z): its hit mark decides.
bool sight(const AvatarRecord* a, const ThingRecord& other) {
  // The body slot is used unchecked, so callers must test it first. The probe is a flying 16 by 16
  // body with no thing of its own, starting 32 above the avatar's z.
  const ThingRecord& me = mythings[a->thing];
  MovingBody p{};
  p.x = me.x << 8;
  p.y = me.y << 8;
  p.z = me.z + 32;
  p.facing = me.facing;
  p.width = 16;
  p.height = 16;
  p.flying = 1;
  p.thing = -1;
  p.hitThing = -1;
  p.sector = me.sector;
  p.floor = floor_height_at(me.x, me.y);
  p.ceiling = me.sector >= 0 && me.sector < numSectors && levelSectors ? levelSectors[me.sector].ceiling : 0;
  int32_t reached = 0;
  trace_move_path(p, angle_to(me.x, me.y, other.x, other.y), approx_distance(me.x, me.y, other.x, other.y), 0,
                  other.z, &reached);
  // Marks 0 and 7 to 10 count as a clear view. Mark 2 counts only for a flier kind, so the same
  // line can be open to a flier and closed to a walker.
  const int m = p.hitMark;
  return m == 0 || (m >= 7 && m <= 10) || (m == 2 && flier_kind(a->kind));
}
}  // namespace

// x and y go into 1/256 units while z stays in level units, and the body carries half the thing's
// width. The thing slot must be valid. hitThing starts at -1, which MoveAvatarToward later reads
// as nothing met.
MovingBody AvatarMovingBody(const AvatarRecord* a, int facing) {
  const ThingRecord& t = mythings[a->thing];
  MovingBody b{};
  b.x = t.x << 8;
  b.y = t.y << 8;
  b.z = t.z;
  b.facing = facing;
  b.width = t.width / 2;
  b.height = t.height;
  b.flying = a->bit(AB_FLYING) ? 1 : 0;
  b.thing = a->thing;
  b.hitThing = -1;
  b.sector = t.sector;
  b.floor = floor_height_at(t.x, t.y);
  b.ceiling = t.sector >= 0 && t.sector < numSectors && levelSectors ? levelSectors[t.sector].ceiling : 0;
  return b;
}

int MoveAvatarToward(AvatarRecord* a, int32_t dist, int32_t x, int32_t y, int32_t reach, int32_t step, int mode,
                     int32_t* line_angle, int32_t* blocker) {
  if (blocker) *blocker = -1;
  if (!dv::thing_slot_ok(a->thing)) return 0;
  ThingRecord& t = mythings[a->thing];
  const int angle = approx_angle_to(t.x, t.y, x, y, 3);
  // Within reach the body only turns. Leaving here also keeps the divisor further down from being
  // 0.
  if (std::abs(dist) <= reach) {
    t.facing = static_cast<uint8_t>(angle);
    return 0;
  }
  dist = dist > 0 ? dist - reach : dist + reach;
  int32_t ox = x - t.x, oy = y - t.y;
  // The shorter component is shifted at random by less than reach - 1, which varies the line of
  // approach. The facing was worked out before this, so it still points at the exact goal.
  if (reach > 2) {
    const bool add = game_rand_below(2) != 0;
    const int32_t spread = game_rand_below(reach - 1);
    int32_t& axis = std::abs(ox) <= std::abs(oy) ? ox : oy;
    axis += add ? spread : -spread;
  }
  t.facing = static_cast<uint8_t>(angle);
  MovingBody b = AvatarMovingBody(a, angle);
  MoveDelta d{};
  if (std::abs(dist) < step) {
    d.dx = ox << 8;
    d.dy = oy << 8;
  } else {
    // The product is widened to 64 bits before the division. With reach 0, step 10, dist 100 and
    // offset (60, 80) the move is (6, 8) level units, then shifted into 1/256 units.
    d.dx = static_cast<int32_t>(static_cast<int64_t>(step) * ox / dist) << 8;
    d.dy = static_cast<int32_t>(static_cast<int64_t>(step) * oy / dist) << 8;
  }
  check_thing_blocking(b, d, step);
  int32_t scratch = 0, la = 0;
  int32_t c = try_move(b, d, mode, &la, &scratch);
  if (line_angle) *line_angle = la;
  if (b.flying && c >= 6 && c <= 10) c = 0;
  // A free move that still met a thing is reported as 1. The function returns b.hitMark and not c,
  // so the mark is written too.
  if (c == 0 && b.hitThing != -1) {
    c = 1;
    b.hitMark = 1;
  }
  if (c == 0 || c == 1 || c == 7) {
    const int32_t nx = (b.x + d.dx) >> 8, ny = (b.y + d.dy) >> 8;
    const int special = sector_special(sector_at(nx, ny));
    // A walker is not carried into a sector of special 61, 62 or 66: it keeps its place, already
    // turned toward the goal, and the returned mark does not tell of it.
    if (b.flying || (special != 61 && special != 62 && special != 66)) {
      move_thing_to(a->thing, nx, ny);
      mythings[a->thing].facing = static_cast<uint8_t>(angle);
    }
  }
  if (blocker) *blocker = b.hitThing;
  return b.hitMark;
}

int TryMoveAvatar(AvatarRecord* a, MoveDelta delta) {
  if (!dv::thing_slot_ok(a->thing)) return 0;
  MovingBody b = AvatarMovingBody(a, mythings[a->thing].facing);
  int32_t la = 0, dist = 0;
  const int mode = (mythings[a->thing].options() & 0x08) ? 0 : 2;
  return try_move(b, delta, mode, &la, &dist);
}

// One pass over the slots keeps two candidates: the nearest hostile in sight and the nearest one
// that targets this avatar. The second is returned only when none is in sight: with a visible one
// at 400 and an unseen attacker at 100, the one at 400 wins. -1 means neither was found.
int FindVisibleHostile(AvatarRecord* a) {
  int16_t* slots = scene_avatar_slots();
  if (!slots || !dv::thing_slot_ok(a->thing)) return -1;
  const ThingRecord& me = mythings[a->thing];
  int best = -1, attacker = -1;
  int32_t best_d = 0, attacker_d = 0;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    const int16_t h = slots[i];
    if (h == -1 || h == a->handle) continue;
    const AvatarRecord* o = avatar_record(h);
    if (!o || IsAvatarOutOfAction(o) || o->behaviourType == BEHAVIOUR_MISSILE || !dv::thing_slot_ok(o->thing)) continue;
    if (!IsHostile(a->realm, o->realm)) continue;
    const ThingRecord& t = mythings[o->thing];
    if (!sector_can_see(me.sector, t.sector)) continue;
    const int32_t d = approx_distance(me.x, me.y, t.x, t.y);
    if (o->target == a->handle && a->attackerCount > 0 && (attacker == -1 || d < attacker_d))
      attacker = h, attacker_d = d;
    // Distance is tested before the trace, so sight lines are traced only for hostiles nearer than
    // the best so far; at equal distance the earlier slot stays.
    if (best != -1 && d >= best_d) continue;
    if (sight(a, t)) best = h, best_d = d;
  }
  return best != -1 ? best : attacker;
}

int CanReachTarget(AvatarRecord* a, int other) {
  const AvatarRecord* o = avatar_record(other);
  if (!o || !dv::thing_slot_ok(a->thing) || !dv::thing_slot_ok(o->thing)) return 0;
  const ThingRecord& me = mythings[a->thing];
  const ThingRecord& t = mythings[o->thing];
  if (!sector_can_see(me.sector, t.sector)) return 0;
  if (approx_distance(me.x, me.y, t.x, t.y) > 100) {
    // The difference is taken modulo 256, so headings across 0 work: facing 250 and a target at 10
    // give 16, which is accepted. Differences from 73 to 183 are refused. Within 100 the facing
    // does not matter.
    const int off = (approx_angle_to(me.x, me.y, t.x, t.y, 4) - me.facing) & 255;
    if (off > 72 && off < 184) return 0;
  }
  return sight(a, t) ? 1 : 0;
}

void TurnToViewer(AvatarRecord* a) {
  if (!dv::thing_slot_ok(a->thing)) return;
  if (static_cast<uint32_t>(gameClock) - a->lastTurnClock <= 1) return;
  const ThingRecord& t = mythings[a->thing];
  const int want = approx_angle_to(t.x, t.y, camView.x >> 8, camView.y >> 8, 3);
  a->lastTurnClock = static_cast<uint32_t>(gameClock);
  // Until the wanted heading is reached the state stays as it was, so further calls go on turning.
  if (TurnAvatarToward(a, t.facing, want) == want) {
    a->state = AS_TURNING;
    SetAvatarSequence(a, SEQ_GREET, 2);
  }
}

void AvatarMeleeRound(AvatarRecord* a) {
  auto advance = [a]() {
    const uint8_t* plan = KindStancePlan(a->kind);
    // The index moves before the read, and a 7 ends the plan and sends it back to 0. A plan of 2,
    // 3, 7 entered at index 0 gives 3, then 2, then 3.
    ++a->stancePlanIndex;
    if (plan[a->stancePlanIndex] == 7) a->stancePlanIndex = 0;
    return static_cast<int>(plan[a->stancePlanIndex]);
  };
  const bool defending = a->state == AS_COMBAT && dv::thing_slot_ok(a->thing) && mythings[a->thing].sequence() == 2;
  // A chase enters melee keeping the stance of the last exchange. A guard
  // (1) or no stance there would raise the guard again on every turn of the
  // initiative, with the opponent waiting on it for ever: such a defender
  // takes its plan's next stance as an attacker does.
  const int held = a->stance();
  const bool strikes = held >= 2 && held <= 6;
  if (defending && (strikes || !IsAvatarFreeToAct(a) || a->target == -1)) {
    if (IsAvatarFreeToAct(a) && a->target != -1) {
      SetCombatAnimation(a, held);
      GiveInitiative(a);
    }
  } else {
    if (a->state == AS_COMBAT && a->sequence != 2) {
      // Read as a signed byte, the count goes down by one and stops at -1, stored as 255: 1
      // becomes 0, 0 becomes 255, and 255 stays.
      const int e = static_cast<int8_t>(a->engagement) - 1;
      a->engagement = static_cast<uint8_t>(e < -1 ? 255 : e);
    }
    if (!avatar_character(a)) {
      const int st = advance();
      SetAvatarStance(a, st);
      SetCombatAnimation(a, st);
    } else {
      if (IsAvatarFreeToAct(a) && a->target != -1) {
        const AvatarRecord* t = avatar_record(a->target);
        int st;
        // With 3 hit points or fewer and an opponent that targets it in return, the avatar takes
        // stance 1 about half the time instead of its plan's next one.
        if (CurrentHitPoints(a) > 3 || !t || t->target != a->handle) st = advance();
        else st = game_rand_below(2) ? advance() : 1;
        SetAvatarStance(a, st);
        SetCombatAnimation(a, st);
        GiveInitiative(a);
      } else {
        // Without the right to act the plan still moves on, but animation 1 is shown and the
        // initiative goes to the opponent.
        SetAvatarStance(a, advance());
        SetCombatAnimation(a, 1);
        if (AvatarRecord* t = avatar_record(a->target)) GiveInitiative(t);
      }
      PlaySwingSound(a);
    }
  }
  SetAvatarSequence(a, a->sequence, 2);
}

int SpawnMissile(AvatarRecord* s, int32_t id, int kind, int damage) {
  if (!dv::thing_slot_ok(s->thing)) return -1;
  // A copy, not a reference: the spawn point and height below stay the shooter's whatever
  // CreateAvatar does to the thing table.
  const ThingRecord body = mythings[s->thing];
  // The missile starts one body width ahead of the shooter, with the width rounded down to even:
  // 33 gives 32.
  int32_t vx = 0, vy = (body.width / 2) * 2;
  rotate_vector(vx, vy, -body.facing);
  const int32_t x = body.x + vx, y = body.y + vy;
  int angle = body.facing;
  if (const AvatarRecord* t = avatar_record(s->target))
    if (dv::thing_slot_ok(t->thing)) angle = approx_angle_to(x, y, mythings[t->thing].x, mythings[t->thing].y, 4);
  int16_t* slots = scene_avatar_slots();
  const int slot = CreateAvatar(id, kind, x, y, angle, BEHAVIOUR_MISSILE, slots, s->realm);
  if (slot < 0) return -1;
  AvatarRecord* m = avatar_record(slots[slot]);
  place_thing(m->thing, x, y, body.z + body.height - 33, angle);
  m->hitAmount = static_cast<int16_t>(damage);
  m->kind = static_cast<int16_t>(kind);
  // A missile aims at the target without counting as one of its attackers.
  m->target = s->target;
  m->attacksLeft = 1;
  m->area.missile.shooter = s->handle;
  return slot;
}

int SpawnEffectAvatar(AvatarRecord* a, int32_t id, int kind) {
  if (!dv::thing_slot_ok(a->thing)) return -1;
  const ThingRecord& body = mythings[a->thing];
  int16_t* slots = scene_avatar_slots();
  const int slot = CreateAvatar(id, kind, body.x, body.y, 32, BEHAVIOUR_RIDERLESS_HORSE, slots, 0);
  if (slot < 0) return -1;
  AvatarRecord* e = avatar_record(slots[slot]);
  e->target = -1;
  e->kind = static_cast<int16_t>(kind);
  return slot;
}

void ContactAttack(AvatarRecord* a, int target, int kind, int amount) {
  // Nothing happens outside the sequence's action point. There an engaged avatar hits the given
  // target, if there is one, while one that is not engaged only gets its AB_STRUCK bit.
  if (!IsSequenceAtAction(a)) return;
  const bool engaged = (a->target != -1 && a->state == AS_SPENT) ||
                       ((a->state == AS_COMBAT || a->state == AS_SPECIAL) && a->attacksLeft > 0);
  if (engaged && target != -1) {
    if (AvatarRecord* t = avatar_record(target)) MissileImpact(a, t, kind, amount);
  } else if (!engaged) {
    a->set_bit(AB_STRUCK, true);
  }
}

int FloorHazardDamage(int32_t sector, int32_t* damage, AvatarRecord* v, int* burning) {
  *burning = 0;
  int d = 0;
  if (sector < 0 || sector >= numSectors || !levelSectors || !dv::thing_slot_ok(v->thing)) {
    *damage = 0;
    return 0;
  }
  const LevelSector& s = levelSectors[sector];
  const ThingRecord& t = mythings[v->thing];
  const uint8_t* r = avatar_character(v);
  // Too little headroom under or over a mover takes all but one hit point: 20 give 19. Alone this
  // does not kill, but a floor hazard in the same call can add the last point.
  if (s.ceiling - s.floor < t.height && (sector_has_floor_mover(sector) || sector_has_ceiling_mover(sector)) && r)
    d = CharacterEffectiveHitPoints(r) - 1;
  if (light_clock % 5 == 0) {
    const bool on_floor = t.z <= s.floor;
    switch (s.special) {
      case 5: case 7: case 9: case 62:
        if (on_floor && r && CharacterAdjust(r, charrec::ADJ_FLOOR_IMMUNE) == 0) {
          ++d;
          *burning = 1;
        }
        break;
      case 65: ++d; break;
      case 66:
        if (on_floor) ++d;
        break;
      default: break;
    }
  }
  // A negative adjustment raises the damage. The division drops the remainder: a single point
  // against resistance 25 gives 75 / 100 = 0, so any positive resistance cancels it.
  int res = r ? 100 - CharacterAdjust(r, charrec::ADJ_MAGIC_RESISTANCE) : 100;
  if (res < 0) res = 0;
  *damage = d * res / 100;
  return *damage != 0;
}

// The state is not tested here, so a caller must keep dead avatars out, as AvatarThinkPartyMember
// does, or their death sequence would start again.
void ApplyFloorHazard(AvatarRecord* v) {
  if (!dv::thing_slot_ok(v->thing)) return;
  int32_t damage = 0;
  int burning = 0;
  if (!FloorHazardDamage(mythings[v->thing].sector, &damage, v, &burning)) return;
  uint8_t* r = avatar_character(v);
  // An avatar without a character record has no points to lose: any damage that gets this far
  // kills it.
  if (r) {
    int hp = CharacterField16(r, charrec::HIT_POINTS) - damage;
    if (hp < 0) hp = 0;
    SetCharacterField16(r, charrec::HIT_POINTS, hp);
    // The stored points are lowered, but the effective ones decide on death.
    if (CharacterEffectiveHitPoints(r) > 0) return;
    SetCharacterField16(r, charrec::HIT_POINTS, 0);
  }
  SetAvatarTarget(v, -1);
  if (burning) v->flags |= AF_BURNT;
  SetAvatarSequence(v, SEQ_DEATH, 0);
  v->state = AS_DEAD;
  PlayDeathSound(v);
}

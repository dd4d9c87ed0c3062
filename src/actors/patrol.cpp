// Patrol rounds: the path reader, the cursor and the patrol machine (type 1),
// which walks its round and hands itself to its kind's hunting machine when
// it sees a hostile within 1000 units.
#include <cstdlib>
#include <cstring>

#include "actors/monsters.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "platform/dice.h"
#include "platform/random.h"

namespace {

// These four kinds patrol at run speed with the hover sequence. PatrolHuntType names the same four
// for type 9, so the two lists belong together.
bool flier_patroller(int kind) { return kind == 29 || kind == 123 || kind == 127 || kind == 139; }

// A negative handle means no block, so handle 0 is a real one. The count is checked too, because
// an empty path may still hold an earlier block.
PatrolWaypoint* waypoint_block(const PatrolPath* p) {
  if (p->waypoints < 0 || p->count <= 0) return nullptr;
  return static_cast<PatrolWaypoint*>(MemDeref(p->waypoints));
}

// "%ld" of a whole line's first number; false when the line holds none.
bool one_number(const char* line, long* out) { return std::sscanf(line, "%ld", out) == 1; }
}  // namespace

// Expects a count line, then one line of four numbers per waypoint. Returns the last line read's
// result, or -1 on failure. A bad line keeps the waypoints before it: with a count of 5 and a
// broken third line, the path holds 2 and the result is -1.
int ReadPatrolPath(AvatarRecord* a, FILE* stream) {
  PatrolPath& p = a->patrol;
  char line[80];
  int r = ReadNonBlankLine(stream, line, sizeof line);
  p.current = 0;
  a->goalX = a->goalY = 0;
  long count = 0;
  if (r < 0 || !one_number(line, &count)) {
    p.count = 0;
    p.waypoints = -1;
    return -1;
  }
  // An empty path is no failure. The handle is left as it was, and the count of 0 alone tells the
  // readers that there is nothing to walk.
  if (count <= 0) {
    p.count = 0;
    return r;
  }
  if (count > PATROL_MAX_WAYPOINTS) {
    // More than a 16-bit count holds: a failed path, nothing allocated.
    p.count = 0;
    p.waypoints = -1;
    return -1;
  }
  if (p.waypoints >= 0) MemFree(p.waypoints);
  p.waypoints = MemAlloc(static_cast<int32_t>(count * sizeof(PatrolWaypoint)));
  if (p.waypoints < 0) {
    p.count = 0;
    p.waypoints = -1;
    return -1;
  }
  // Locked while w points into the block; the lock goes once the last line is stored.
  MemSetAttr(p.waypoints, MEM_LOCKED, MEM_LOCKED);
  auto* w = static_cast<PatrolWaypoint*>(MemDeref(p.waypoints));
  int16_t read = 0;
  for (long i = 0; i < count; ++i) {
    r = ReadNonBlankLine(stream, line, sizeof line);
    long v[4];
    if (r < 0 || std::sscanf(line, "%ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3]) != 4) {
      r = -1;
      break;
    }
    w[read].x = static_cast<int32_t>(v[0]);
    w[read].y = static_cast<int32_t>(v[1]);
    w[read].z = static_cast<int32_t>(v[2]);
    // Facings are kept in 0 to 255, so 256 becomes 0 and -64 becomes 192.
    w[read].facing = static_cast<int32_t>(v[3] & 255);
    ++read;
  }
  p.count = read;
  MemSetAttr(p.waypoints, MEM_LOCKED, 0);
  return r;
}

// Moves the cursor first, then copies that waypoint out. The result is 0 when the cursor wrapped,
// yet the outputs are filled then as well: with 3 waypoints, cursor 1 goes to 2 and gives 1,
// cursor 2 goes to 0 and gives 0. A path without waypoints also gives 0 but leaves the outputs
// untouched.
int NextPatrolWaypoint(PatrolPath* p, int32_t* x, int32_t* y, int32_t* z, int32_t* facing) {
  // Without waypoints (no block, or a count of 0) there is nothing to give.
  if (p->waypoints < 0 || p->count <= 0) return 0;
  int result = 1;
  if (++p->current >= p->count) {
    p->current = 0;
    result = 0;
  }
  const PatrolWaypoint* w = waypoint_block(p);
  if (!w) return 0;
  const PatrolWaypoint& c = w[p->current];
  *x = c.x;
  *y = c.y;
  *z = c.z;
  *facing = c.facing;
  return result;
}

bool CurrentPatrolWaypoint(const PatrolPath* p, PatrolWaypoint* out) {
  const PatrolWaypoint* w = waypoint_block(p);
  if (!w || p->current < 0 || p->current >= p->count) return false;
  *out = w[p->current];
  return true;
}

int PatrolHuntType(int kind) {
  switch (kind) {
    case 29: case 123: case 127: case 139: return 9;
    case 32: case 59: case 129: case 132: return 7;
    case 33: case 131: return 8;
    case 35: case 54: case 138: case 141: return 6;
    default: return 2;
  }
}

namespace {
// The camera position carries 8 fraction bits and the thing's does not, hence the shifts.
void face_camera(AvatarRecord* a) {
  ThingRecord& t = mythings[a->thing];
  t.facing = static_cast<uint8_t>(approx_angle_to(t.x, t.y, camView.x >> 8, camView.y >> 8, 3));
}

// One tick of the round: look for a hostile, pick the waypoint, check the way back after a hunt,
// then move. A hostile in reach ends the tick before any movement.
void patrol_step(AvatarRecord* a) {
  ThingRecord& t = mythings[a->thing];
  const bool flier = flier_patroller(a->kind);
  const int speed = flier ? MonsterRunSpeed(a) : MonsterWalkSpeed(a);
  a->target = static_cast<int16_t>(FindNearestHostile(a));
  if (const AvatarRecord* o = avatar_record(a->target)) {
    if (AvatarDistance(a, o) <= 1000 && CanReachTarget(a, a->target)) {
      // The spot where the round was left becomes the goal. Later steps read a goal other than (0,
      // 0) as being on the way back.
      a->goalX = t.x;
      a->goalY = t.y;
      HandAvatarOver(a, PatrolHuntType(a->kind));
      return;
    }
  }
  PatrolWaypoint w;
  if (!CurrentPatrolWaypoint(&a->patrol, &w)) {
    // A round without waypoints (resumed, or after a pacifying spell):
    // the avatar stands as at its start.
    a->state = AS_START;
    return;
  }
  // Arrival needs an exact match in x and y; height is not compared. Clearing the goal here ends
  // the way back.
  if (t.x == w.x && t.y == w.y) {
    NextPatrolWaypoint(&a->patrol, &w.x, &w.y, &w.z, &w.facing);
    a->goalX = a->goalY = 0;
  }
  const bool returning = a->goalX != 0 || a->goalY != 0;
  if (returning) {
    bool clear = false;
    // Tries each waypoint once, starting at the current one, and leaves the cursor on the first
    // that can be reached. With 3 waypoints and the cursor at 1 it tries 1, 2 and 0; if all fail,
    // the cursor is at 1 again.
    for (int tries = 0; tries < a->patrol.count; ++tries) {
      MovingBody probe = AvatarMovingBody(a, mythings[a->thing].facing);
      int32_t reached = 0;
      if (trace_move_path(probe, angle_to(t.x, t.y, w.x, w.y), approx_distance(t.x, t.y, w.x, w.y), 2, w.z,
                          &reached) == 0) {
        clear = true;
        break;
      }
      NextPatrolWaypoint(&a->patrol, &w.x, &w.y, &w.z, &w.facing);
    }
    if (!clear) {
      // Every way back is blocked: the avatar hunts on for good.
      HandAvatarOver(a, PatrolHuntType(a->kind));
      if (!(a = avatar_record(a->handle))) return;
      ServiceSoundSlots(a);
      // The machine sets this mark on every call, so it must be cleared after the handover. The
      // handover on sight of a hostile leaves it set.
      a->set_bit(AB_PATROL_AWAKE, false);
      return;
    }
    t.facing = static_cast<uint8_t>(approx_angle_to(t.x, t.y, w.x, w.y, 3));
  }
  MovingBody b = AvatarMovingBody(a, mythings[a->thing].facing);
  int32_t ox = w.x - t.x, oy = w.y - t.y, oz = w.z - t.z;
  const int32_t d = approx_distance(t.x, t.y, w.x, w.y);
  // A leg longer than one step is cut to the speed: with d 50 and speed 10, the offset (30, 40)
  // becomes (6, 8). A shorter leg is taken whole, which lets the body land exactly on the
  // waypoint. The test for 0 guards the division.
  if (std::abs(d) >= speed && d != 0) {
    ox = static_cast<int32_t>(static_cast<int64_t>(speed) * ox / d);
    oy = static_cast<int32_t>(static_cast<int64_t>(speed) * oy / d);
    oz = static_cast<int32_t>(static_cast<int64_t>(speed) * oz / d);
  }
  // The collision check takes x and y with 8 fraction bits but z in whole units. The move below
  // uses delta as the check leaves it.
  MoveDelta delta{ox * 256, oy * 256, oz};
  check_thing_blocking(b, delta, MonsterWalkSpeed(a));
  const int facing = returning ? t.facing : w.facing;
  place_thing(a->thing, t.x + (delta.dx >> 8), t.y + (delta.dy >> 8), t.z + delta.dz, facing);
}
}  // namespace

void AvatarThinkPatrol(AvatarRecord* a, int code) {
  if (!a || !dv::thing_slot_ok(a->thing)) return;
  a->set_bit(AB_PATROL_AWAKE, true);
  const bool flier = flier_patroller(a->kind);
  switch (code) {
    case 0:
      if (a->patrol.count <= 0 || a->patrol.waypoints < 0) {
        SetAvatarSequence(a, SEQ_STAND, 1);
        return;
      }
      a->state = AS_MOVING;
      SetAvatarSequence(a, flier ? SEQ_HOVER : SEQ_WALK, 1);
      return;
    case 1: a->state = AS_START; return;
    case 2: PauseAvatar(a); return;
    case 3:
      if (IsAvatarOutOfAction(a)) return;
      // The wait is drawn anew on each call, from 600 to 699 clock ticks. The unsigned difference
      // stays right when the clock wraps.
      if (static_cast<uint32_t>(gameClock) - a->stateClock > static_cast<uint32_t>(600 + game_rand_below(100)))
        SetAvatarSequence(a, game_rand_below(2) ? SEQ_IDLE : SEQ_STAND, 0);
      return;
    case 4:
      // Only a paused avatar gets its saved state and sequence back; in any other state the code
      // changes nothing.
      if (a->state == AS_PAUSED || a->state == AS_PAUSE_REQUEST) {
        a->state = a->savedState;
        SetAvatarSequence(a, a->savedSequence, 1);
      }
      return;
    case 5: patrol_step(a); return;
    case 13:
      SetAvatarSequence(a, SEQ_STAND, 0);
      a->state = AS_TURNING;
      face_camera(a);
      a->lastTurnClock = 0;
      return;
    case 14: face_camera(a); return;
    case 15:
      a->state = 17;
      SetAvatarSequence(a, SEQ_GREET, 0);
      return;
    case 16:
      if (IsSequenceDone(a)) a->state = 14;
      return;
    case 17:
      if (IsSequenceDone(a)) {
        a->state = 19;
        a->lastTurnClock = static_cast<uint32_t>(gameClock);
      }
      return;
    case 18: TurnToViewer(a); return;
    case 19: {
      ThingRecord& t = mythings[a->thing];
      // The thing's facing is a byte, so the home facing is masked to match; otherwise a value
      // such as 256 would never equal 0 and the turn would not end.
      if (t.facing == (a->homeFacing & 255)) {
        a->state = AS_RESUME;
      } else if (static_cast<uint32_t>(gameClock) - a->lastTurnClock > 1) {
        a->lastTurnClock = static_cast<uint32_t>(gameClock);
        TurnAvatarToward(a, t.facing, a->homeFacing & 255);
      }
      return;
    }
    // Any code without a case of its own pauses the avatar.
    default: a->state = AS_PAUSED; return;
  }
}

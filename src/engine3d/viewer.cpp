/*
 * Moves one shared body, viewer.body, through the loaded level, one move_viewer call per frame.
 * Its input is a word of MV_ bits, such as read_move_keys builds; these become target speeds,
 * which smoothing turns into velocities kept in viewer between frames, and the velocities move the
 * body after the collision checks. place_viewer sets the body up afresh, while the teleports shift
 * it and leave its velocities running. The body's x and y are held in 1/256 units and heights in
 * whole units, hence the shifts by 8 around level lookups.
 */
#include "engine3d/viewer.h"

#include <cstdlib>
#include <cstring>

#include "engine3d/fixed_math.h"
#include "engine3d/level.h"
#include "engine3d/things.h"
#include "platform/display.h"
#include "platform/input.h"

ViewerState viewer{};
int32_t fMotionHold = 0;
int32_t viewerDefaultRadius = 12, viewerDefaultHeight = 68;
int32_t viewerJumpStrength = 25, viewerGravity = 6, viewerRiseLimit = 80;
int32_t viewerAutoDetail = 0;
int32_t fDebugFly = 0, fDebugWalkThrough = 0;

namespace {

// Windows virtual-key codes of the movement keys, in snapshot order: the
// arrows, A, Z, Page Up, Page Down, Home, End, Insert, Delete, Ctrl, Shift
// twice and Clear.
constexpr uint8_t kMoveKeys[16] = {0x25, 0x27, 0x26, 0x28, 0x41, 0x5A, 0x21, 0x22,
                                   0x24, 0x23, 0x2D, 0x2E, 0x11, 0x10, 0x10, 0x0C};

// A third of the way toward the target.
int32_t approach_third(int32_t v, int32_t target) {
  // Division truncates, so a gap under 3 gives no step. When speeding up the value then stays put:
  // from 0 toward 7936 it runs 2645, 4408 and on to 7934. When slowing to 0, a leftover of 1 or 2
  // is cut to 0, so the viewer does come to rest.
  const int32_t step = (target - v) / 3;
  const bool speeding_up = target != 0 && (v == 0 || (v > 0) == (target > 0)) && std::abs(target) > std::abs(v);
  if (speeding_up) {
    const int32_t n = v + step;
    return target > 0 ? (n > target ? target : n) : (n < target ? target : n);
  }
  if (step == 0) return 0;
  return v + step;
}

// Half the way when slowing down, a fifth when speeding up.
int32_t approach_turn(int32_t v, int32_t target) {
  // From rest toward 11 the turn runs 2, 3, 4, 5, 6, 7 and stays at 7, since (11 - 7) / 5 is 0.
  // After release it runs 4, 2, 1, 0.
  const bool speeding_up = target != 0 && (v == 0 || (v > 0) == (target > 0)) && std::abs(target) > std::abs(v);
  if (speeding_up) {
    const int32_t n = v + (target - v) / 5;
    return target > 0 ? (n > target ? target : n) : (n < target ? target : n);
  }
  const int32_t step = (target - v) / 2;
  if (step == 0) return 0;
  return v + step;
}

// Halves the height in place, 68 to 34, so callers test crouching first; a second call would halve
// it again. move_viewer doubles it back on standing up.
void crouch(MovingBody& b) {
  b.height /= 2;
  b.crouching = 1;
}

}  // namespace

// Velocities, airborne and the exit record stay as they are. Without a loaded level the sector,
// floor and ceiling become 0.
void place_viewer(int32_t x, int32_t y, int32_t angle) {
  MovingBody& b = viewer.body;
  b.x = x << 8;
  b.y = y << 8;
  int32_t sector = 0, floor = 0, ceiling = 0, special = 0;
  if (level_loaded) locate_point(x, y, &sector, &floor, &ceiling, &special, nullptr);
  b.z = floor - liquid_offset(special, viewerDefaultHeight);
  b.pitch = 0;
  b.facing = angle;
  b.flying = 0;
  b.crouching = 0;
  b.width = viewerDefaultRadius;
  b.height = viewerDefaultHeight;
  b.walkThrough = 0;
  b.thing = -1;
  b.hitMark = 0;
  b.hitThing = -1;
  b.fallHeight = 0;
  b.fallStartZ = b.z;
  b.sector = sector;
  b.floor = floor;
  b.ceiling = ceiling;
  std::memcpy(viewer.keys, kMoveKeys, sizeof viewer.keys);
}

void teleport_viewer(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch) {
  MovingBody& b = viewer.body;
  const int32_t old_z = b.z, old_floor = b.floor;
  if (x != KEEP_VALUE) b.x = x << 8;
  if (y != KEEP_VALUE) b.y = y << 8;
  int32_t sector = 0, F = 0, C = 0, special = 0;
  if (level_loaded) locate_point(b.x >> 8, b.y >> 8, &sector, &F, &C, &special, nullptr);
  int32_t s = F - liquid_offset(special, b.height);
  if (b.flying) {
    // With no z given, a flying viewer keeps its height over the floor: 40 above the old floor
    // becomes 40 above the new resting height. If that does not fit, it hangs under the ceiling,
    // and failing that it crouches on the floor.
    const int32_t w = z != KEEP_VALUE ? z : old_z - old_floor + s;
    if (w + b.height <= C) {
      b.z = w;
    } else if (C - b.height >= s) {
      b.z = C - b.height;
    } else {
      if (!b.crouching) crouch(b);
      s = F - liquid_offset(special, b.height);
      b.z = s;
    }
  } else {
    // On foot z is ignored. The resting height depends on the body's height, so it is worked out
    // again after crouching.
    if (s + b.height > C && !b.crouching) {
      crouch(b);
      s = F - liquid_offset(special, b.height);
    }
    b.z = s;
  }
  if (angle != KEEP_VALUE) b.facing = angle & 255;
  if (pitch != KEEP_VALUE) b.pitch = pitch;
  b.floor = F;
  b.ceiling = C;
  b.sector = sector;
}

void teleport_to_tag(int32_t sector) {
  if (!mythings) return;
  // Only the level's own things can be destinations, and never more than
  // the table holds.
  const int32_t n = numThings < MAX_THINGS ? numThings : MAX_THINGS;
  for (int32_t i = 0; i < n; ++i) {
    const ThingRecord& t = mythings[i];
    // The first match in table order wins.
    if (t.linked() && t.kind == KIND_TELEPORT_DEST && t.sector == sector) {
      teleport_viewer(t.x, t.y, KEEP_VALUE, 255 - t.facing, 0);
      return;
    }
  }
}

void start_on_line(int32_t selector) {
  if (selector < 1 || !level_loaded || numLinedefs <= 0) return;
  const int32_t l = find_line_with_tag(selector, -1);
  if (l < 0 || l >= numLinedefs) return;
  const LevelVertex& a = levelVertexes[levelLinedefs[l].v1];
  const LevelVertex& b = levelVertexes[levelLinedefs[l].v2];
  // Halving before adding keeps the sum within 32 bits, at the price of rounding: 3 and 5 give 1 +
  // 2 = 3.
  teleport_viewer(a.x / 2 + b.x / 2, a.y / 2 + b.y / 2, KEEP_VALUE, viewer.exitAngle, KEEP_VALUE);
}

uint32_t read_move_keys() {
  uint32_t bits = 0;
  // The key's index is its bit number, so the first twelve codes must keep the order MV_TURN_LEFT
  // to MV_STRAFE_RIGHT. A code of 0 is an unbound key.
  for (int i = 0; i < 12; ++i)
    if (viewer.keys[i] && is_key_down(viewer.keys[i])) bits |= 1u << i;
  if ((viewer.keys[13] && is_key_down(viewer.keys[13])) || (viewer.keys[14] && is_key_down(viewer.keys[14])))
    bits |= MV_RUN;
  if (viewer.keys[15] && is_key_down(viewer.keys[15])) bits |= MV_STOP;
  return bits;
}

void stop_viewer_motion() {
  viewer.velX = viewer.velY = viewer.velZ = viewer.turnVel = 0;
  viewer.spare[0] = viewer.spare[1] = 0;
}

// The body in play keeps its size until the next place_viewer.
int set_viewer_size(int32_t radius, int32_t height) {
  viewerDefaultRadius = radius;
  viewerDefaultHeight = height;
  return 1;
}

int set_viewer_physics(int32_t jump, int32_t gravity, int32_t rise) {
  viewerJumpStrength = jump;
  viewerGravity = gravity;
  viewerRiseLimit = rise;
  return 1;
}

int move_viewer(uint32_t bits) {
  MovingBody& b = viewer.body;
  ViewerState& v = viewer;
  b.hitMark = 0;
  b.walkThrough = (bits & MV_WALK_THROUGH) || fDebugWalkThrough ? 1 : 0;
  if (fDebugFly) b.flying = 1;
  if (fMotionHold == 1 || !level_loaded) return 1;
  if (bits & MV_STOP) stop_viewer_motion();

  int32_t sector = 0, F = 0, C = 0, special = 0;
  locate_point(b.x >> 8, b.y >> 8, &sector, &F, &C, &special, nullptr);
  b.sector = sector;
  // The resting height at the frame's starting place, taken before crouching can change the body's
  // height.
  const int32_t s = F - liquid_offset(special, b.height);
  const bool g0 = v.floating || special == 16;

  const int32_t t = ((bits & MV_TURN_LEFT) ? -VIEWER_TURN_RATE : 0) + ((bits & MV_TURN_RIGHT) ? VIEWER_TURN_RATE : 0);
  int32_t f = 0, q = 0, look = 0;
  // In the air the movement keys set no new target speeds, though turning still works.
  if (!(v.airborne && !b.walkThrough)) {
    f = ((bits & MV_FORWARD) ? VIEWER_SPEED : 0) - ((bits & MV_BACKWARD) ? VIEWER_SPEED : 0);
    q = ((bits & MV_STRAFE_LEFT) ? -VIEWER_SPEED : 0) + ((bits & MV_STRAFE_RIGHT) ? VIEWER_SPEED : 0);
    look = ((bits & MV_HOME) ? VIEWER_LOOK_STEP : 0) - ((bits & MV_END) ? VIEWER_LOOK_STEP : 0);
  }
  if (v.floating && F < b.z) {
    f /= 6;
    q /= 6;
  }

  // Pitch.
  if (bits & MV_LOOK_UP) {
    // The limit is tested before the step, so from level the pitch climbs 23 at a time to 207.
    if (b.pitch < VIEWER_PITCH_LIMIT) b.pitch += VIEWER_LOOK_STEP;
  } else if (bits & MV_LOOK_DOWN) {
    if (b.pitch > -VIEWER_PITCH_LIMIT) b.pitch -= VIEWER_LOOK_STEP;
  } else if (v.velZ == 0 && b.pitch != 0) {
    if (v.pitchHold > 0) {
      --v.pitchHold;
    } else if (b.pitch > 0) {
      b.pitch = b.pitch > VIEWER_LOOK_STEP ? b.pitch - VIEWER_LOOK_STEP : 0;
    } else {
      b.pitch = b.pitch < -VIEWER_LOOK_STEP ? b.pitch + VIEWER_LOOK_STEP : 0;
    }
  }

  // Vertical impulse, crouching and standing up.
  int32_t j = 0;
  const bool sink_on_floor = (bits & MV_CROUCH) && b.z <= s;
  if (g0 && !(sink_on_floor || b.crouching)) {
    // Here the keys set the vertical speed outright, and the gravity step below is skipped.
    v.velZ = (bits & MV_JUMP) ? viewerJumpStrength : (bits & MV_CROUCH) ? -viewerJumpStrength : 0;
  } else if (b.flying && !(sink_on_floor || b.crouching)) {
    if (bits & MV_JUMP) j = viewerJumpStrength / 2;
  } else {
    if (bits & MV_JUMP) {
      // A standing jump gives 25 - 0 - 5 = 20, a running one 25, and one from a crouched height of
      // 34 gives 25 - 6 - 5 = 14.
      j = viewerJumpStrength - (68 - b.height) / 5 - ((bits & MV_RUN) ? 0 : 5);
      v.airborne = 1;
    }
    if (bits & MV_CROUCH) {
      if (!b.crouching) crouch(b);
    } else if (b.crouching && std::abs(C - F) > 2 * b.height) {
      b.height *= 2;
      b.crouching = 0;
    }
  }

  // Vertical speed without a jump, as when dropping off a ledge, tilts the view; pitchHold delays
  // its return to level by two frames.
  if (!b.flying && !v.airborne && v.velZ != 0) {
    b.pitch = v.velZ < 0 ? -150 : 150;
    v.pitchHold = 2;
  }

  // Smoothing; a jump keeps its momentum in the air.
  if (!(v.airborne && b.z > s && !b.flying && !g0)) {
    v.velX = approach_third(v.velX, q);
    v.velY = approach_third(v.velY, f);
    v.velZ += j;
  }
  v.turnVel = approach_turn(v.turnVel, t);
  b.facing = (b.facing + v.turnVel) & 255;

  // Height.
  locate_point(b.x >> 8, b.y >> 8, &sector, &F, &C, &special, nullptr);
  if (!is_liquid_special(special)) {
    if (b.z < F) {
      b.z = F;
      v.airborne = 0;
      v.velZ = 0;
    } else {
      b.z += v.velZ;
      if (b.z == F) v.airborne = 0;
    }
  } else {
    const int32_t o = liquid_offset(special, b.height);
    if (!v.airborne && !b.flying && F - o < b.z) {
      b.z = F - o;
    } else if (F - o > b.z) {
      b.z = F - o;
      v.velZ = 0;
      v.airborne = 0;
    } else {
      b.z += v.velZ;
    }
  }
  // The head may not pass the ceiling. Where the body cannot fit below it, the floor wins.
  if (b.z + b.height > C) {
    if (C - b.height > F) {
      b.z = C - b.height;
      v.velZ = 0;
    } else {
      b.z = F;
      v.airborne = 0;
      v.velZ = 0;
    }
  }

  // Horizontal move.
  if (v.velX || v.velY || v.velZ) {
    // dz starts at 0 because velZ has already gone into b.z; what gets added below is the climb
    // from the collision checks.
    MoveDelta d{v.velX, v.velY, 0};
    // Running doubles this frame's move, not the stored velocity, so the smoothing is unaffected.
    if (bits & MV_RUN) {
      d.dx *= 2;
      d.dy *= 2;
    }
    rotate_vector(d.dx, d.dy, -b.facing);
    if (!b.walkThrough) {
      const int32_t len = std::abs(approx_distance(0, 0, d.dx >> 8, d.dy >> 8));
      check_thing_blocking(b, d, len);
      if (b.hitMark == MOVE_THING && v.airborne) {
        v.airborne = 0;
        if (!b.flying) v.velZ = 0;
      }
      int32_t angle = 0, dist = 0;
      try_move(b, d, MOVE_MODE_SPECIALS, &angle, &dist);
      if (b.hitMark == MOVE_STEP || b.hitMark == MOVE_WALL || b.hitMark == MOVE_CEILING ||
          b.hitMark == MOVE_SPECIAL52) {
        // A stopped move goes nowhere, up included: the climb onto a thing
        // before a wall is not made while the wall holds the viewer back.
        d.dx = d.dy = d.dz = 0;
        v.velX = v.velY = 0;
      }
    }
    b.x += d.dx;
    b.y += d.dy;
    b.z += d.dz;
  }
  if (b.walkThrough) b.z = F;

  // Gravity.
  if (!g0) {
    // s still belongs to the place the frame began in, so a step off a ledge starts to fall one
    // frame later. A standing jump of 20 from a dry floor at 0 rises through 20, 34, 42 to 44,
    // then drops through 40, 30 and 14 to 0.
    if (b.z > s) {
      if (b.flying) {
        const int32_t g = viewerGravity / 2;
        v.velZ -= g > 1 ? g : 1;
      } else {
        v.velZ -= viewerGravity;
        // Trims the fall so that the next step ends on s: at 14 with -22, the speed becomes -14.
        if (!is_liquid_special(special) && b.z + v.velZ < s) v.velZ = s - b.z;
      }
      if (v.velZ > viewerRiseLimit) v.velZ = viewerRiseLimit;
    } else if (!v.airborne) {
      v.velZ = 0;
    }
  }

  if (viewerAutoDetail) {
    const bool moving = t || f || q || j || look || (v.airborne && (v.velX || v.velY || v.velZ || v.turnVel));
    if (moving)
      set_half_resolution();
    else
      set_full_resolution();
  }
  return 1;
}

namespace dv {
void reset_viewer() {
  viewer = ViewerState{};
  // -1 is also what place_viewer stores for no thing; the reset above would leave 0.
  viewer.body.thing = -1;
  viewer.body.hitThing = -1;
  fMotionHold = 0;
  viewerDefaultRadius = 12;
  viewerDefaultHeight = 68;
  viewerJumpStrength = 25;
  viewerGravity = 6;
  viewerRiseLimit = 80;
  viewerAutoDetail = 0;
  fDebugFly = 0;
  fDebugWalkThrough = 0;
}
}  // namespace dv

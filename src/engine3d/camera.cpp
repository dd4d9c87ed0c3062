/*
 * Moves a camera record by one frame according to its mode. The setters store a mode and its
 * goals, and update_camera hands the record to the matching update function, which works out a
 * step, in most modes tests it against the map with a temporary body, and writes back place, angle
 * and pitch. Glide, travel and the swings return to free flight on arrival; an orbit runs until a
 * setter changes the mode. Camera x and y are in 1/256 map units, z in whole units, and a full
 * circle is 256. The target fields are shared, and their meaning and unit depend on the mode.
 */
#include "engine3d/camera.h"

#include <cstdint>
#include <cstdlib>

#include "engine3d/collision.h"
#include "engine3d/viewer.h"
#include "platform/display.h"

int32_t orbitPitchOffset = 0;
int32_t cameraPlaced = 0;

namespace {

constexpr int32_t KEEP = 0x7FFFFFFF;

// Gives the shorter way round between two angles: from 10 to 250 the raw 240 becomes -16. It
// corrects by one circle at most, so both angles must lie within about one circle.
int32_t wrap_diff(int32_t d) {
  if (d > 128) d -= 256;
  if (d < -128) d += 256;
  return d;
}

void wrap_angle(int32_t& a) {
  if (a > 256) a -= 256;
  if (a < 0) a += 256;
}

// Half resolution while the camera moves, full when it stands or arrives,
// while the auto-detail option is on.
void resolution(bool moving) {
  if (!viewerAutoDetail) return;
  if (moving)
    set_half_resolution();
  else
    set_full_resolution();
}

// A throwaway body for the collision tests, so a slide or a turn of its facing does not reach the
// camera record. Flying selects the flyer's height rules; thing -1 makes floor and ceiling come
// from the point, not from a linked thing.
MovingBody body_of(const CameraRecord& c, int32_t radius) {
  MovingBody b{};
  b.x = c.x;
  b.y = c.y;
  b.z = c.z;
  b.facing = c.angle;
  b.pitch = c.pitch;
  b.width = radius;
  b.height = 16;
  b.flying = 1;
  b.thing = -1;
  return b;
}

int32_t t64(int64_t v) { return dv::clamp32(v); }

// The tested step of modes 1 and 4: free or slid, the camera moves; against
// a step, wall or ceiling it takes the viewer's floor rule; otherwise it
// stays.
void step_with_floor_rule(CameraRecord& c, int32_t radius, int32_t sx, int32_t sy, int32_t sz) {
  MovingBody b = body_of(c, radius);
  // move_body only tests the horizontal part of the step and sets hitMark; it moves nothing, and
  // sz goes in untested.
  move_body(b, {sx, sy, sz}, 0, nullptr);
  const int32_t h = b.hitMark;
  if (h == 0 || h == 4) {
    c.x += sx;
    c.y += sy;
    c.z += sz;
  } else if (h == 2 || h == 3 || h == 5) {
    c.z = viewer.body.z + 64;
  }
}

// The end test of the swings: near the viewpoint at the frame's start, at
// the goal height and pitch.
void swing_arrival(CameraRecord& c, int32_t r) {
  // r was measured before this frame's step, while z and pitch are read after it, so a step that
  // arrives from more than 4 units away cannot end the swing before the next frame. In swings
  // targetA holds the pitch.
  const bool arrived = r <= 4 && c.z == c.targetZ && c.pitch == c.targetA;
  if (arrived) c.mode = CAMERA_FREE;
  resolution(!arrived);
}

// How many limits a remaining amount holds (a limit of 0 or less holds it
// without end).
int64_t ratio(int32_t m, int32_t limit) { return limit > 0 ? m / limit : INT64_MAX; }

// The horizontal step of a swing: (0, len x 256) turned by -(heading - swing).
void swing_step(const CameraRecord& c, int32_t len, int32_t heading, int32_t swing, int32_t& sx, int32_t& sy) {
  sx = 0;
  sy = t64(int64_t(len) * 256);
  rotate_vector(sx, sy, -(heading - swing));
  // Not nearer to the look-at point than the nearest distance.
  const int32_t tx = c.targetX, ty = c.targetY;
  const int32_t px = c.x + sx, py = c.y + sy;
  const int32_t d = std::abs(exact_distance(px >> 8, py >> 8, tx, ty));
  if (d < c.distance) {
    // The step would end too near, so it is replaced by one that keeps the bearing but ends at the
    // nearest distance: with a distance of 100, an end 80 units from the point is pushed out to
    // 100.
    const int32_t a = angle_to(tx * 256, ty * 256, px, py);
    int32_t ox = 0, oy = t64(int64_t(c.distance) * 256);
    rotate_vector(ox, oy, -a);
    sx = tx * 256 + ox - c.x;
    sy = ty * 256 + oy - c.y;
  }
}

// The keys set goal velocities in the camera's own frame and the stored velocities approach them,
// so movement builds up and dies away over several frames. 15616 is 61 map units in 1/256 units,
// while the vertical 19 is in whole units. Opposite movement keys cancel, but jump wins over
// crouch.
void update_free(CameraRecord& c, uint32_t bits) {
  int32_t f = 0, q = 0, u = 0, t = 0, l = 0;
  if (bits & MV_FORWARD) f += 15616;
  if (bits & MV_BACKWARD) f -= 15616;
  if (bits & MV_STRAFE_LEFT) q -= 15616;
  if (bits & MV_STRAFE_RIGHT) q += 15616;
  if (bits & MV_JUMP)
    u = 19;
  else if (bits & MV_CROUCH)
    u = -19;
  if (bits & MV_TURN_LEFT) t -= 11;
  if (bits & MV_TURN_RIGHT) t += 11;
  if ((bits & MV_LOOK_UP) && c.pitch < 200)
    l = 19;
  else if ((bits & MV_LOOK_DOWN) && c.pitch > -200)
    l = -19;
  c.pitch += l;
  if (c.pitch > 200) c.pitch = 200;
  if (c.pitch < -200) c.pitch = -200;
  c.velX = dv::camera_approach(c.velX, q);
  c.velY = dv::camera_approach(c.velY, f);
  c.velZ = dv::camera_approach(c.velZ, u);
  if (c.velX != 0 || c.velY != 0 || c.velZ != 0) {
    int32_t dx = c.velX, dy = c.velY;
    // Only copies are turned into map directions; velX and velY stay sideways and forward, so
    // momentum turns with the camera.
    rotate_vector(dx, dy, -c.angle);
    const int32_t dz = c.velZ;
    if (bits & MV_WALK_THROUGH) {
      c.x += dx;
      c.y += dy;
      c.z += dz;
    } else {
      MovingBody b = body_of(c, 12);
      move_body(b, {dx, dy, dz}, 0, nullptr);
      const int32_t h = b.hitMark;
      if (h == 0) {
        c.x += dx;
        c.y += dy;
        c.z += dz;
      } else if (h >= 2 && h <= 5) {
        c.z += dz;
      }
    }
  }
  c.turnVel = dv::camera_approach(c.turnVel, t);
  // The remainder keeps the sign of its operand, hence the second round: angle 3 with turnVel -7
  // gives -4, then 252.
  c.angle = ((c.angle + c.turnVel) % 256 + 256) % 256;
  // Judged by the keys and not by the velocities, so full detail can return while the camera is
  // still coasting.
  resolution(f != 0 || q != 0 || u != 0 || t != 0 || l != 0);
}

void update_glide(CameraRecord& c) {
  const int32_t D = c.easeDivisor;
  const int32_t dx = t64(int64_t(c.targetX) * 256 - c.x), dy = t64(int64_t(c.targetY) * 256 - c.y);
  const int32_t dz = c.targetZ - c.z;
  int32_t da = c.targetA - c.angle;
  const int32_t dp = c.targetB - c.pitch;
  // The x and y steps below add nearly one map unit before dividing, so they can pass the goal by
  // a fraction of a unit: with D 5 and dx 100 the step is (100 + 1024) / 5 = 224. A tolerance of
  // 768, or 3 units, absorbs this. The camera is not snapped to the goal on arrival.
  if (std::abs(dx) <= 768 && std::abs(dy) <= 768 && dz == 0 && da == 0 && dp == 0) {
    c.mode = CAMERA_FREE;
    resolution(false);
    return;
  }
  resolution(true);
  da = wrap_diff(da);
  const int32_t sz = dv::camera_ease(dz, D);
  const int32_t Ds = D != 0 ? D : 1;
  const int32_t sx = dx > 0 ? t64((int64_t(dx) + 256LL * (D - 1)) / Ds) : t64((int64_t(dx) - 256LL * (D - 1)) / Ds);
  const int32_t sy = dy > 0 ? t64((int64_t(dy) + 256LL * (D - 1)) / Ds) : t64((int64_t(dy) - 256LL * (D - 1)) / Ds);
  step_with_floor_rule(c, 50, sx, sy, sz);
  c.angle += dv::camera_ease(da, D);
  c.pitch += dv::camera_ease(dp, D);
  // Speeds the glide up from a slow start: 105, 55, 30, 17, 11, 8, 6, then 5, where it stays.
  c.easeDivisor = 5 + (D - 5) / 2;
  wrap_angle(c.angle);
}

// Travels without any collision test. The quantity that needs the most frames at its limit sets
// one common fraction for all four, so they arrive together. With 200 units to go at 20 a frame
// and 32 of angle at 4, the distance needs 10 frames against 8, so the angle turns 32 * 20 / 200 =
// 3 this frame.
void update_travel(CameraRecord& c) {
  const int32_t dx = t64(int64_t(c.targetX) * 256 - c.x), dy = t64(int64_t(c.targetY) * 256 - c.y);
  const int32_t dz = c.targetZ - c.z;
  const int32_t da = wrap_diff(c.targetA - c.angle);
  const int32_t dp = c.targetB - c.pitch;
  const int32_t m[4] = {exact_distance(c.x >> 8, c.y >> 8, c.targetX, c.targetY), std::abs(dz), std::abs(da),
                        std::abs(dp)};
  const int32_t L[4] = {c.moveStep, c.heightStep, c.turnStep, c.pitchStep};
  int k = -1;
  for (int i = 0; i < 4; ++i) {
    if (m[i] <= L[i]) continue;
    if (k < 0 || ratio(m[i], L[i]) > ratio(m[k], L[k])) k = i;
  }
  // No quantity is over its limit, so the camera lands exactly on the goal, which the truncating
  // steps below could miss.
  if (k < 0) {
    c.x = c.targetX * 256;
    c.y = c.targetY * 256;
    c.z = c.targetZ;
    c.angle = c.targetA;
    c.pitch = c.targetB;
  } else {
    const int64_t lk = L[k] > 0 ? L[k] : 0, mk = m[k];
    c.x += t64(int64_t(dx) * lk / mk);
    c.y += t64(int64_t(dy) * lk / mk);
    c.z += t64(int64_t(dz) * lk / mk);
    c.angle += t64(int64_t(da) * lk / mk);
    c.pitch += t64(int64_t(dp) * lk / mk);
  }
  wrap_angle(c.angle);
  if ((c.x >> 8) == c.targetX && (c.y >> 8) == c.targetY && c.z == c.targetZ && c.angle == c.targetA &&
      c.pitch == c.targetB) {
    c.mode = CAMERA_FREE;
    resolution(false);
  } else {
    resolution(true);
  }
}

// The place a swing heads for: distanceLow units from the look-at point at the bearing in targetB,
// in 1/256 units.
void viewpoint(const CameraRecord& c, int32_t& px, int32_t& py) {
  int32_t ox = 0, oy = t64(int64_t(c.distanceLow) * 256);
  rotate_vector(ox, oy, -c.targetB);
  px = t64(int64_t(c.targetX) * 256 + ox);
  py = t64(int64_t(c.targetY) * 256 + oy);
}

// Heads for the viewpoint, but turns the heading by a share of da, the bearing still to be swung
// about the look-at point, so the path bends round that point. Facing is taken anew from the place
// reached.
void update_swing_eased(CameraRecord& c) {
  const int32_t D = c.easeDivisor;
  const int32_t dz = c.targetZ - c.z, dp = c.targetA - c.pitch;
  int32_t px, py;
  viewpoint(c, px, py);
  const int32_t a0 = angle_to(c.x >> 8, c.y >> 8, c.targetX, c.targetY);
  const int32_t a1 = angle_to(px >> 8, py >> 8, c.targetX, c.targetY);
  const int32_t da = wrap_diff(a1 - a0);
  const int32_t r = exact_distance(c.x >> 8, c.y >> 8, px >> 8, py >> 8);
  const int32_t h = angle_to(c.x, c.y, px, py);
  int32_t sx, sy;
  swing_step(c, dv::camera_ease(r, D), h, dv::camera_ease(da, D), sx, sy);
  const int32_t sz = dv::camera_ease(dz, D);
  MovingBody b = body_of(c, 12);
  MoveDelta d{sx, sy, sz};
  try_move(b, d, 0, nullptr, nullptr);
  const int32_t m = b.hitMark;
  if (m == 0 || m == 4 || (m >= 6 && m <= 10)) {
    // try_move may have slid or clipped the step, so d is added and not sx, sy and sz.
    c.x += d.dx;
    c.y += d.dy;
    c.z += d.dz;
  } else if (m == 3 || (m == 2 && sz > 0) || (m == 5 && sz < 0)) {
    c.z += sz;
  }
  c.pitch += dv::camera_ease(dp, D);
  c.angle = angle_to(c.x >> 8, c.y >> 8, c.targetX, c.targetY);
  // From 105 this runs 53, 27, 14, 7, 4, 3 and stays at 2, so the last stretch halves each frame.
  c.easeDivisor = 3 + (D - 5) / 2;
  swing_arrival(c, r);
}

void update_swing(CameraRecord& c) {
  const int32_t dz = c.targetZ - c.z, dp = c.targetA - c.pitch;
  int32_t px, py;
  viewpoint(c, px, py);
  const int32_t a0 = angle_to(c.x, c.y, c.targetX * 256, c.targetY * 256);
  const int32_t a1 = angle_to(px, py, c.targetX * 256, c.targetY * 256);
  const int32_t da = wrap_diff(a1 - a0);
  const int32_t r = exact_distance(c.x >> 8, c.y >> 8, px >> 8, py >> 8);
  const int32_t h = angle_to(c.x, c.y, px, py);
  const int32_t m[4] = {r, std::abs(dz), std::abs(da), std::abs(dp)};
  const int32_t L[4] = {c.moveStep, c.heightStep, c.turnStep, c.pitchStep};
  // With nothing left to do mk would be 0 and the scaling would divide by it; skipping leads
  // straight to the arrival test.
  if (m[0] != 0 || m[1] != 0 || m[2] != 0 || m[3] != 0) {
    int k = 0;
    for (int i = 0; i < 4; ++i)
      if (m[i] > L[i] && ratio(m[i], L[i]) > ratio(m[k], L[k])) k = i;
    // Nothing left to scale by (the position is reached while another
    // quantity is not): the step then moves that quantity by its limit.
    if (m[k] == 0)
      for (int i = 1; i < 4; ++i)
        if (m[i] != 0) {
          k = i;
          break;
        }
    const int64_t lk = L[k], mk = m[k];
    int32_t sx, sy;
    swing_step(c, t64(int64_t(r) * lk / mk), h, t64(int64_t(da) * lk / mk), sx, sy);
    const int32_t sz = t64(int64_t(dz) * lk / mk);
    step_with_floor_rule(c, 12, sx, sy, sz);
    c.pitch += t64(int64_t(dp) * lk / mk);
    c.angle = angle_to(c.x, c.y, c.targetX * 256, c.targetY * 256);
  }
  swing_arrival(c, r);
}

// The keys change the goals distance and targetB; homeDistance and homeAngle follow them step by
// step, and the home place is rebuilt from those two each frame before the camera tries to move
// there.
void update_orbit(CameraRecord& c, uint32_t bits) {
  bool changed = false;
  if (bits & MV_FORWARD) {
    c.distance -= c.moveStep;
    if (c.distance < c.distanceLow) c.distance = c.distanceLow;
    changed = true;
  }
  if (bits & MV_BACKWARD) {
    c.distance += c.moveStep;
    if (c.distance > c.distanceHigh) c.distance = c.distanceHigh;
    changed = true;
  }
  if (bits & MV_TURN_LEFT) {
    c.targetB += c.turnStep;
    changed = true;
  }
  if (bits & MV_TURN_RIGHT) {
    c.targetB -= c.turnStep;
    changed = true;
  }
  if (c.targetB != c.homeAngle) {
    const int32_t d = wrap_diff(c.targetB - c.homeAngle);
    // Closing the last two steps at once keeps the angle from stepping back and forth across its
    // goal: with turnStep 4, a difference of 8 or less is closed in this frame.
    if (std::abs(d) <= 2 * c.turnStep)
      c.homeAngle = c.targetB;
    else
      c.homeAngle += d > 0 ? c.turnStep : -c.turnStep;
  }
  if (c.distance != c.homeDistance) {
    const int32_t d = c.distance - c.homeDistance;
    c.homeDistance += d > 0 ? c.moveStep : -c.moveStep;
    if (std::abs(d) <= 2 * c.moveStep) c.homeDistance = c.distance;
  }
  int32_t ox = 0, oy = t64(int64_t(c.homeDistance) * 256);
  rotate_vector(ox, oy, -c.homeAngle);
  // targetX and targetY are already in 1/256 units here, because set_camera_follow scales them;
  // the goto and swing setters store whole units.
  c.homeX = c.targetX + ox;
  c.homeY = c.targetY + oy;
  if (bits & MV_LOOK_UP) {
    if (orbitPitchOffset < 200) orbitPitchOffset += 19;
    changed = true;
  } else if (bits & MV_LOOK_DOWN) {
    if (orbitPitchOffset > -200) orbitPitchOffset -= 19;
    changed = true;
  } else {
    // Without a look key the offset springs back by 19 a frame and drops to 0 from the last step:
    // 57, 38, 19, 0.
    if (orbitPitchOffset < -20)
      orbitPitchOffset += 19;
    else if (orbitPitchOffset > 19)
      orbitPitchOffset -= 19;
    else
      orbitPitchOffset = 0;
    if (orbitPitchOffset != 0) changed = true;
  }
  // In an orbit heightStep and pitchStep are not limits per frame but amounts per 1000 units of
  // distance: 500 units at a heightStep of 300 puts the camera 150 above the target.
  c.homeZ = c.targetZ + t64(int64_t(c.homeDistance) * c.heightStep / 1000);
  c.homePitch = t64(int64_t(c.homeDistance) * c.pitchStep / 1000) + orbitPitchOffset;
  MovingBody b = body_of(c, bits != 0 ? 12 : 50);
  MoveDelta d{c.homeX - c.x, c.homeY - c.y, c.homeZ - c.z};
  try_move(b, d, 0, nullptr, nullptr);
  const int32_t m = b.hitMark;
  if (m == 0 || m == 4 || (m >= 6 && m <= 10)) {
    c.x += d.dx;
    c.y += d.dy;
  }
  c.angle = angle_to(c.x, c.y, c.targetX, c.targetY);
  // A block holds back x and y only; height and pitch follow the orbit regardless.
  c.z = c.homeZ;
  c.pitch = c.homePitch;
  resolution(changed);
}

}  // namespace

namespace dv {
// Slowing down halves the gap, speeding up closes a fifth of it. From 0 toward 11 the value runs
// 2, 3, 4, 5, 6, 7 and rests there, since 4 / 5 is 0. When slowing toward 0, a last gap of 1
// returns 0, so the velocity really comes to rest.
int32_t camera_approach(int32_t v, int32_t target) {
  const int32_t av = std::abs(v), at = std::abs(target);
  if (av > at) {
    const int32_t h = (v - target) / 2;
    return h == 0 ? 0 : v - h;
  }
  if (av < at) {
    v += (target - v) / 5;
    if (std::abs(v) > at) v = target;
  }
  return v;
}

// Rounds away from zero, so a remaining amount moves by at least 1 and not past its goal: 10 over
// 105 gives 114 / 105 = 1, where plain division would stall at 0.
int32_t camera_ease(int32_t d, int32_t divisor) {
  if (divisor <= 0) divisor = 1;
  if (d > 0) return static_cast<int32_t>((int64_t(d) + (divisor - 1)) / divisor);
  if (d < 0) return static_cast<int32_t>((int64_t(d) - (divisor - 1)) / divisor);
  return 0;
}
}  // namespace dv

// Takes x and y in whole map units and moves the camera at once, its home along with it. The
// remainder leaves a negative angle negative, unlike the mask in set_camera_goto.
void set_camera_position(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch) {
  c.mode = CAMERA_FREE;
  if (x != KEEP) c.x = c.homeX = t64(int64_t(x) * 256);
  if (y != KEEP) c.y = c.homeY = t64(int64_t(y) * 256);
  if (z != KEEP) c.z = c.homeZ = z;
  if (angle != KEEP) c.angle = c.homeAngle = angle % 256;
  if (pitch != KEEP) c.pitch = c.homePitch = pitch;
}

void init_camera(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch) {
  set_camera_position(c, x, y, z, angle, pitch);
  c.moveStep = 20;
  c.heightStep = 10;
  c.turnStep = 4;
  c.pitchStep = 4;
  c.easeDivisor = 105;
}

// Changes neither the mode nor the present place. An orbit starts from homeAngle and homeDistance
// and rebuilds the other home fields itself.
void set_camera_home(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch, int32_t distance) {
  if (x != KEEP) c.homeX = t64(int64_t(x) * 256);
  if (y != KEEP) c.homeY = t64(int64_t(y) * 256);
  if (z != KEEP) c.homeZ = z;
  if (angle != KEEP) c.homeAngle = angle % 256;
  if (pitch != KEEP) c.homePitch = pitch;
  if (distance != KEEP) c.homeDistance = distance;
}

// A kept value is the stored target, not the camera's present place, and a swing or orbit before
// this call will have stored other things in the same fields.
void set_camera_goto(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch, int32_t eased) {
  c.easeDivisor = 105;
  c.mode = eased == 1 ? CAMERA_GLIDE : CAMERA_TRAVEL;
  if (x != KEEP) c.targetX = x;
  if (y != KEEP) c.targetY = y;
  if (z != KEEP) c.targetZ = z;
  if (angle != KEEP) c.targetA = angle & 255;
  if (pitch != KEEP) c.targetB = pitch;
}

// Here a kept height, pitch or distance means the camera's present one. easeDivisor is not reset,
// so an eased swing starts at the pace last left in the record.
void set_camera_view_target(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t bearing,
                            int32_t nearest, int32_t spacing, int32_t eased) {
  c.mode = eased == 1 ? CAMERA_SWING_EASED : CAMERA_SWING;
  c.targetX = x;
  c.targetY = y;
  c.targetZ = z != KEEP ? z : c.z;
  c.targetA = pitch != KEEP ? pitch : c.pitch;
  c.targetB = bearing % 256;
  const int32_t here = exact_distance(c.x >> 8, c.y >> 8, x, y);
  c.distance = nearest != KEEP ? std::abs(nearest) : here;
  c.distanceLow = spacing != KEEP ? std::abs(spacing) : here;
}

// Writes goals only: a new bearing or distance is approached step by step, while a new point
// shifts the home place in the next update.
void set_camera_follow(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t bearing, int32_t distance,
                       int32_t spare) {
  (void)spare;
  c.mode = CAMERA_ORBIT;
  if (x != KEEP) c.targetX = t64(int64_t(x) * 256);
  if (y != KEEP) c.targetY = t64(int64_t(y) * 256);
  if (bearing != KEEP) c.targetB = bearing % 256;
  if (distance != KEEP) c.distance = distance;
  if (z != KEEP) c.targetZ = z;
}

// distanceLow is also the viewpoint spacing of the swings, so this call and set_camera_view_target
// overwrite each other's value.
void set_camera_speeds(CameraRecord& c, int32_t move, int32_t turn, int32_t height, int32_t pitch, int32_t lowest,
                       int32_t highest) {
  c.moveStep = move;
  c.turnStep = turn;
  c.heightStep = height;
  c.pitchStep = pitch;
  c.distanceLow = lowest;
  c.distanceHigh = highest;
}

// Belongs after set_camera_goto, which puts the divisor back to 105.
void set_camera_pace(CameraRecord& c, int32_t divisor, int32_t move) {
  if (divisor != KEEP) c.easeDivisor = divisor;
  if (move != KEEP) c.moveStep = move;
}

void update_camera(CameraRecord& c, uint32_t bits) {
  switch (c.mode) {
    case CAMERA_FREE: update_free(c, bits); break;
    case CAMERA_GLIDE: update_glide(c); break;
    case CAMERA_TRAVEL: update_travel(c); break;
    case CAMERA_SWING_EASED: update_swing_eased(c); break;
    case CAMERA_SWING: update_swing(c); break;
    case CAMERA_ORBIT: update_orbit(c, bits); break;
    default: break;
  }
}

// The combat camera director: during a fight the view leaves the leader's
// eyes and looks at one member from a placement chosen by the free space
// around it, follows it when it moves or turns, and answers the preset keys
// and the movement keys (a free orbit).
#include "adventure/combat_camera.h"

#include <climits>
#include <cstdlib>

#include "actors/avatars.h"
#include "adventure/combat.h"
#include "adventure/party.h"
#include "engine3d/camera.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "platform/bearing.h"

namespace combat {

CombatCamera combatCamera;

namespace {
uint8_t g_saved_view_mode = 0;
int32_t g_free_look = 0;
int32_t g_last_facing = 0, g_last_x = 0, g_last_y = 0;
int32_t g_auto_placement = 1;

int32_t level_trace(int32_t x, int32_t y, int32_t z, int32_t sector, int32_t direction, int32_t distance,
                    int32_t* reached) {
  MovingBody probe{};
  probe.x = x << 8;
  probe.y = y << 8;
  probe.z = z;
  probe.width = 16;
  probe.height = 16;
  probe.flying = 1;
  probe.thing = -1;
  probe.hitThing = -1;
  probe.sector = sector;
  return trace_move_path(probe, direction & 255, distance, 0, z, reached);
}
PlacementTrace g_trace = level_trace;

const ThingRecord* thing_of(const AvatarRecord* a) {
  return a && dv::thing_slot_ok(a->thing) ? &mythings[a->thing] : nullptr;
}

bool camera_moving() { return camView.mode >= CAMERA_GLIDE && camView.mode <= CAMERA_SWING; }

// The camera at a member's eyes: a placement first taken reads the eye
// height from its body, one held frame by frame from the viewer's; looking
// back, the camera stands at the full eye height.
void eyes(const AvatarRecord* a, bool back, bool held = false) {
  const ThingRecord* t = thing_of(a);
  if (!t) return;
  const int32_t facing = back ? (t->facing - 128) & 255 : t->facing;
  const int32_t eye = held ? viewer.body.height : t->height;
  set_camera_position(camView, t->x, t->y, t->z + eye - (back ? 0 : 4), facing, 0);
}

// The placement flag falls back to clear with the eyes, unless it was set
// when the fight began.
void drop_placement_flag() {
  const CombatRecord* r = record();
  if (!r || !r->savedCameraFlag) cameraPlaced = 0;
}

void side_point(const AvatarRecord* a, int32_t* x, int32_t* y) {
  const ThingRecord* t = thing_of(a);
  int32_t vx = 0, vy = a->reach / 2;
  rotate_vector(vx, vy, static_cast<Angle256>((-t->facing) & 255));
  *x = t->x + vx;
  *y = t->y + vy;
}

void send_placement(const AvatarRecord* a, int mode) {
  const ThingRecord* t = thing_of(a);
  if (!t) return;
  int32_t px = t->x, py = t->y, angle = 0;
  switch (mode) {
    case 2: angle = t->facing + 128; break;
    case 3: angle = t->facing; break;
    case 4: angle = t->facing + 191; side_point(a, &px, &py); break;
    case 5: angle = t->facing + 64; side_point(a, &px, &py); break;
    default: return;
  }
  set_camera_pace(camView, 210, INT_MAX);
  set_camera_view_target(camView, px, py, t->z + 100, -180, angle & 255, 6 * SubjectRadius(a), 150, 1);
  cameraPlaced = 1;
}

void overview(const AvatarRecord* a) {
  const ThingRecord* t = thing_of(a);
  if (!t) return;
  MovingBody probe{};
  probe.x = t->x << 8;
  probe.y = t->y << 8;
  probe.z = t->z;
  probe.width = t->width / 2;
  probe.height = t->height;
  probe.flying = a->bit(AB_FLYING) ? 1 : 0;
  probe.thing = -1;
  probe.hitThing = -1;
  probe.sector = t->sector;
  int32_t vx = 0, vy = -100 * 256;
  rotate_vector(vx, vy, static_cast<Angle256>((-t->facing) & 255));
  MoveDelta d{vx, vy, 0};
  int32_t line = 0, dist_sq = 0;
  const int32_t r = try_move(probe, d, 0, &line, &dist_sq);
  // A wall met before 225/256 of the way (the move reports the squared
  // distance from the subject to the wall) leaves the camera at the eyes.
  if (r == MOVE_WALL && int64_t{dist_sq} * 256 * 256 < int64_t{225 * 100} * (225 * 100)) {
    eyes(a, false);
  } else {
    set_camera_position(camView, t->x + (vx >> 8), t->y + (vy >> 8), t->z + t->height, t->facing, 0);
  }
  drop_placement_flag();
}

void orbit(const AvatarRecord* a) {
  const ThingRecord* t = thing_of(a);
  if (!t) return;
  int32_t cx = 0, cy = 0;
  side_point(a, &cx, &cy);
  // The camera's place in map units: the orbit starts where it stands, at
  // its bearing and distance from the centre.
  const int32_t cam_x = camView.x >> 8, cam_y = camView.y >> 8;
  const int32_t angle = angle_to(cx, cy, cam_x, cam_y);
  const int32_t dist = approx_distance(cx, cy, cam_x, cam_y);
  set_camera_home(camView, cam_x, cam_y, camView.z, angle, camView.pitch, dist);
  set_camera_speeds(camView, 20, 8, 200, -800, a->reach / 2, 200);
  set_camera_follow(camView, cx, cy, t->z + viewer.body.height - 4, angle, dist, 0);
  cameraPlaced = 1;
}

// The member looked at. The place a placement was last chosen from stays
// unless the caller takes it too: a member picked during a fight counts as
// moved, and the next frame chooses a placement around it.
void take_subject(AvatarRecord* a, bool remember_place = true) {
  combatCamera.subject = a ? a->handle : -1;
  if (const ThingRecord* t = thing_of(a)) {
    set_view_focus_thing(a->thing);
    if (!remember_place) return;
    g_last_facing = t->facing;
    g_last_x = t->x;
    g_last_y = t->y;
  }
}
// The placement a fight takes without a choice: the current member looked
// at from the overview after the behind view, else from its eyes.
void unchosen_placement(AvatarRecord* cur) {
  take_subject(cur);
  if (g_saved_view_mode == 3) {
    combatCamera.mode = 7;
    overview(cur);
  } else {
    combatCamera.mode = 0;
    eyes(cur, false);
    drop_placement_flag();
  }
}
}  // namespace

void SetAutoPlacement(int on) { g_auto_placement = on ? 1 : 0; }

void set_placement_trace(PlacementTrace trace) { g_trace = trace ? trace : level_trace; }

int32_t SubjectRadius(const AvatarRecord* subject) {
  const ThingRecord* t = thing_of(subject);
  return t ? (t->width / 2) / 2 : 0;
}

int32_t PlacementScore(const AvatarRecord* subject, int32_t angle, int32_t* visible) {
  if (visible) *visible = 1;
  const ThingRecord* t = thing_of(subject);
  if (!t) return 0;
  const int32_t dir = (angle + t->facing) & 255;
  // One probe at the subject's eye level and in its sector, walked from the
  // subject and then from its target's place.
  const int32_t eye_z = t->z + t->height - 4;
  auto walk = [dir, eye_z, t](int32_t x, int32_t y, int32_t* code) {
    int32_t reached = 0;
    *code = g_trace(x, y, eye_z, t->sector, dir, 150, &reached);
    if (*code == 0 || (*code >= 7 && *code <= 10)) return int32_t{150};
    return reached < 0 ? 0 : reached > 150 ? 150 : reached;
  };
  int32_t code = 0;
  int32_t score = walk(t->x, t->y, &code);
  if (const ThingRecord* target = thing_of(avatar_record(subject->target))) {
    score = walk(target->x, target->y, &code);
    if (visible) *visible = (code == 0 || (code >= 7 && code <= 10)) ? 1 : 0;
  }
  return score;
}

int32_t ChoosePlacement(const AvatarRecord* subject, int32_t enough, int32_t minimum,
                        const PlacementCandidate (&c)[4], int32_t fallback) {
  int32_t best = -1, best_code = fallback;
  for (int i = 0; i < 4; ++i) {
    int32_t visible = 1;
    const int32_t score = PlacementScore(subject, c[i].angle, &visible);
    if (score >= enough && visible) return c[i].code;
    const bool take = i == 0 || (i == 2 ? score > best : (score > best && visible));
    if (take) {
      best = score;
      best_code = c[i].code;
    }
  }
  return best < minimum ? fallback : best_code;
}

void RelativeOrder(int32_t d, PlacementCandidate (&out)[4]) {
  static const PlacementCandidate kOrders[5][4] = {
      {{0, 3}, {191, 4}, {64, 5}, {128, 2}},  // above 224
      {{191, 4}, {128, 2}, {0, 3}, {64, 5}},  // 161..224
      {{128, 2}, {64, 5}, {191, 4}, {0, 3}},  // 97..160
      {{64, 5}, {0, 3}, {128, 2}, {191, 4}},  // 33..96
      {{0, 3}, {64, 5}, {191, 4}, {128, 2}},  // 32 or less
  };
  const int row = d > 224 ? 0 : d > 160 ? 1 : d > 96 ? 2 : d > 32 ? 3 : 4;
  for (int i = 0; i < 4; ++i) out[i] = kOrders[row][i];
}

int32_t ReplaceByRelativeAngle(const AvatarRecord* subject) {
  const ThingRecord* t = thing_of(subject);
  if (!t) return 0;
  const int32_t to_camera = approx_angle_to(t->x, t->y, camView.x >> 8, camView.y >> 8, 3);
  const int32_t d = angle_diff(static_cast<Angle256>(t->facing), static_cast<Angle256>(to_camera & 255));
  PlacementCandidate order[4];
  RelativeOrder(d & 255, order);
  return ChoosePlacement(subject, 150, 12 * SubjectRadius(subject), order, 0);
}

void ResetCombatCamera() {
  combatCamera = CombatCamera{};
  g_free_look = 0;
  g_last_facing = g_last_x = g_last_y = 0;
}

void StartCombatCamera(int) {
  g_saved_view_mode = SceneViewMode;
  SceneViewMode = 2;
  AvatarRecord* cur = CurrentMember();
  if ((cur && cur->behaviourType == BEHAVIOUR_PARTY_MEMBER && cur->area.member.pendingQuickSlot != 255) ||
      !g_auto_placement) {
    if (!cur) return;
    combatCamera.frames = 0;
    g_free_look = 0;
    unchosen_placement(cur);
    return;
  }
  // The camera looks at the first threatened member, whose panel becomes
  // the current one; else at a member using an item (the current panel
  // stays), else at the current member.
  AvatarRecord* subject = nullptr;
  const int threatened = FindPartyMember(IsMemberThreatened);
  if (threatened >= 0) {
    subject = avatar_record(threatened);
    const int slot = SlotOfMember(threatened);
    if (slot >= 0 && slot != iCurrentSlot) SelectSlot(slot);
  } else {
    const int using_item = FindPartyMember(IsMemberUsingItem);
    if (using_item >= 0) subject = avatar_record(using_item);
  }
  if (!subject) subject = cur;
  take_subject(subject);
  combatCamera.frames = 0;
  g_free_look = 0;
  if (fTargetPending) {
    combatCamera.mode = 0;
    eyes(cur, false);
    drop_placement_flag();
    return;
  }
  static const PlacementCandidate kStart[4] = {{64, 5}, {128, 2}, {191, 4}, {0, 3}};
  const int32_t code = subject ? ChoosePlacement(subject, 150, 12 * SubjectRadius(subject), kStart, 0) : 5;
  if (code >= 2 && code <= 5) {
    combatCamera.mode = code;
    send_placement(subject, code);
  } else {
    // No side free enough. A threatened member's panel has become the
    // current one above.
    AvatarRecord* now = CurrentMember();
    unchosen_placement(now ? now : subject);
  }
}

void CombatCameraFrame() {
  uint32_t keys = g_free_look == 1 ? read_move_keys() : 0;
  if (combatCamera.frames < 10) {
    if (++combatCamera.frames >= 10) g_free_look = 1;
  }
  AvatarRecord* subject = avatar_record(combatCamera.subject);
  if (!subject || !thing_of(subject)) {
    camView.mode = CAMERA_FREE;
    combatCamera.mode = 6;
    update_camera(camView, keys);
    return;
  }
  if (keys && combatCamera.mode != 6) {
    orbit(subject);
    combatCamera.mode = 6;
  }
  const ThingRecord* t = thing_of(subject);
  bool moved = false;
  if (combatCamera.mode >= 2 && combatCamera.mode <= 5) {
    moved = ((t->facing - g_last_facing) & 255) > 5 || std::abs(t->x - g_last_x) > 5 || std::abs(t->y - g_last_y) > 5;
    if (moved) {
      const int32_t code = ReplaceByRelativeAngle(subject);
      combatCamera.mode = code;
    }
  }
  switch (combatCamera.mode) {
    case 0:
      if (camera_moving()) update_camera(camView, 0);
      else
        eyes(subject, false, true);
      break;
    case 1: eyes(subject, true, true); break;
    case 2: case 3: case 4: case 5:
      if (camera_moving() && !moved) {
        update_camera(camView, 0);
      } else {
        g_last_facing = t->facing;
        g_last_x = t->x;
        g_last_y = t->y;
        send_placement(subject, combatCamera.mode);
        update_camera(camView, 0);
      }
      break;
    case 6: update_camera(camView, keys); break;
    case 7:
      if (!camera_moving()) overview(subject);
      else update_camera(camView, 0);
      break;
    default: break;
  }
}

void CombatCameraFollow(int avatar) {
  AvatarRecord* a = avatar_record(avatar);
  if (!a) return;
  take_subject(a, false);
  if (combatCamera.mode == 6) orbit(a);
}

void SetCameraPreset(int key) {
  AvatarRecord* m = CurrentMember();
  if (key == 'V' && SceneViewMode != 2) {
    ToggleBehindView();
    return;
  }
  if (key == 0x78) {  // F9: the eyes; the flag drops even when the key finds no member
    if (SceneViewMode == 2 && m) {
      take_subject(m);
      combatCamera.mode = 0;
      eyes(m, false);
    }
    drop_placement_flag();
    return;
  }
  if (SceneViewMode != 2 || !m) return;
  take_subject(m);
  switch (key) {
    case 0x74: combatCamera.mode = 2; send_placement(m, 2); break;  // F5
    case 0x75: combatCamera.mode = 3; send_placement(m, 3); break;  // F6
    case 0x76: combatCamera.mode = 5; send_placement(m, 5); break;  // F7
    case 0x77: combatCamera.mode = 4; send_placement(m, 4); break;  // F8
    case 'V': combatCamera.mode = 7; overview(m); break;
    default: break;
  }
}


}  // namespace combat

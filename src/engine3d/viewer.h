// The first-person viewer: the one body the player walks through a level.
// Its state, its placement (level start, start line, teleports), the
// movement keys and one frame of movement with its physics.
#pragma once
#include <cstdint>

#include "engine3d/collision.h"

constexpr int32_t KEEP_VALUE = 0x7FFFFFFF;

// Movement input bits.
enum : uint32_t {
  MV_TURN_LEFT = 0x0001,
  MV_TURN_RIGHT = 0x0002,
  MV_FORWARD = 0x0004,
  MV_BACKWARD = 0x0008,
  MV_JUMP = 0x0010,
  MV_CROUCH = 0x0020,
  MV_LOOK_UP = 0x0040,
  MV_LOOK_DOWN = 0x0080,
  MV_HOME = 0x0100,
  MV_END = 0x0200,
  MV_STRAFE_LEFT = 0x0400,
  MV_STRAFE_RIGHT = 0x0800,
  MV_WALK_THROUGH = 0x1000,
  MV_RUN = 0x2000,
  MV_STOP = 0x4000,
};

constexpr int32_t VIEWER_TURN_RATE = 11;
constexpr int32_t VIEWER_SPEED = 7936;
constexpr int32_t VIEWER_LOOK_STEP = 23;
constexpr int32_t VIEWER_PITCH_LIMIT = 200;

struct ViewerState {
  int32_t airborne;
  int32_t pitchHold;
  int32_t floating;
  // The exit record.
  int32_t exitTag;
  int32_t exitOffset[2];
  int32_t exitAngle;
  // The body (laid out as a MovingBody, with the viewer's own fields).
  MovingBody body;
  // The movement keys' virtual-key codes.
  uint8_t keys[16];
  // Motion.
  int32_t velX, velY, velZ, turnVel;
  int32_t spare[2];
};

extern ViewerState viewer;
extern int32_t fMotionHold;
// Physics values.
extern int32_t viewerDefaultRadius, viewerDefaultHeight;
extern int32_t viewerJumpStrength, viewerGravity, viewerRiseLimit;
// The auto-detail option as the front end sets it: the view drops to half
// resolution while moving.
extern int32_t viewerAutoDetail;
// The debug line's switches of the movement: the viewer flies, and walks
// through walls, until they are turned off.
extern int32_t fDebugFly, fDebugWalkThrough;

void place_viewer(int32_t x, int32_t y, int32_t angle);
void teleport_viewer(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch);
void teleport_to_tag(int32_t sector);
void start_on_line(int32_t selector);
uint32_t read_move_keys();
int move_viewer(uint32_t bits);
void stop_viewer_motion();
int set_viewer_size(int32_t radius, int32_t height);
int set_viewer_physics(int32_t jump, int32_t gravity, int32_t rise);

namespace dv {
// Puts the viewer and its physics back to their start values (tests).
void reset_viewer();
}  // namespace dv

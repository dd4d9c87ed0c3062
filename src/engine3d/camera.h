// The camera controller: setters that put camView (or any camera record)
// into one of six modes, and update_camera, run once a frame by the owner of
// the view, which moves the camera by its mode: 0 free flight under the
// movement keys, 1 eased glide and 2 stepped travel to a goal, 3 eased and
// 4 stepped swing to a viewpoint facing a point, 5 orbit of a point.
#pragma once
#include <cstdint>

#include "engine3d/fixed_math.h"

enum CameraMode : int32_t {
  CAMERA_FREE = 0,
  CAMERA_GLIDE = 1,
  CAMERA_TRAVEL = 2,
  CAMERA_SWING_EASED = 3,
  CAMERA_SWING = 4,
  CAMERA_ORBIT = 5,
};

// The look offset of the orbit, kept between frames and orbits.
extern int32_t orbitPitchOffset;
// The camera-placement flag: 1 while a placement of the adventure's combat
// camera (a swing to a viewpoint, an orbit) holds the camera away from a
// member's eyes. A fight keeps the value it found and gives it back; the
// view itself does not read it.
extern int32_t cameraPlaced;

// Every setter leaves a value of 0x7FFFFFFF unchanged where it says so.
void init_camera(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch);
void set_camera_position(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch);
void set_camera_home(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch, int32_t distance);
void set_camera_goto(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch, int32_t eased);
void set_camera_view_target(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t bearing,
                            int32_t nearest, int32_t spacing, int32_t eased);
void set_camera_follow(CameraRecord& c, int32_t x, int32_t y, int32_t z, int32_t bearing, int32_t distance,
                       int32_t spare);
void set_camera_speeds(CameraRecord& c, int32_t move, int32_t turn, int32_t height, int32_t pitch, int32_t lowest,
                       int32_t highest);
void set_camera_pace(CameraRecord& c, int32_t divisor, int32_t move);
// One frame of the camera's mode; bits are the viewer's movement bits.
void update_camera(CameraRecord& c, uint32_t bits);

namespace dv {
// The approach of a velocity toward its target, and the eased step.
int32_t camera_approach(int32_t v, int32_t target);
int32_t camera_ease(int32_t d, int32_t divisor);
}  // namespace dv

// Integer maths of the 3D engine: angles of 256 steps a turn (0 = +y,
// 64 = +x), sine and cosine scaled by 1024, distances, side tests, the view
// transform and projection, and the REJECT visibility test.
//
// Every division truncates towards zero. Intermediate products that can
// leave 32 bits (squared distances, shifted slopes) are computed in 64 bits
// and clamped when they are stored.
#pragma once
#include <cstdint>

#include "platform/bearing.h"

using Angle256 = int32_t;

// Cosine (entries 0..255) followed directly by the sine (entries 256..511),
// so that the sine of a is also the cosine table read at a + 256.
extern const int32_t TrigTable[512];
inline constexpr const int32_t* CosTable = TrigTable;
inline constexpr const int32_t* SinTable = TrigTable + 256;
// 1024 x tan(2 pi i / 256) truncated, i = 0..63; searched, never indexed by
// a computed angle.
extern const int32_t TanTable[64];

// The camera record: position (24.8), eye height, angle and pitch at its
// head, then the controller's fields.
struct CameraRecord {
  int32_t x, y, z, angle, pitch;
  int32_t mode, easeDivisor, moveStep, heightStep, turnStep, pitchStep;
  int32_t targetX, targetY, targetZ, targetA, targetB;
  int32_t distance, distanceLow, distanceHigh;
  int32_t homeX, homeY, homeZ, homePitch, homeAngle, homeDistance;
  int32_t velX, velY, velZ, turnVel;
};
static_assert(sizeof(CameraRecord) == 29 * 4, "the camera record is 29 int32 fields");
extern CameraRecord camView;

// What the renderer derives from the view window: centre column, horizon
// row and focal length.
struct ViewLens {
  int32_t centreX;
  int32_t horizonY;
  int32_t focal;
};
extern ViewLens viewLens;

// Per-frame view values.
extern int32_t viewSin, viewCos;

int32_t approx_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t exact_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void rotate_vector(int32_t& x, int32_t& y, Angle256 angle);
void rotate_about(int32_t& x, int32_t& y, int32_t px, int32_t py, Angle256 angle);
Angle256 angle_to(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
Angle256 angle_diff(Angle256 start, Angle256 end);

// 1 when the REJECT table lets sector a see sector b. Bits beyond the
// table's bytes (a short lump) and sectors outside the level read "can see".
int sector_can_see(int32_t a, int32_t b);
// 1 when (x, y) is on the left (back) side of the node's partition line or
// on it.
int node_side(int32_t node, int32_t x, int32_t y);
int line_side(int32_t px, int32_t py, int32_t qx, int32_t qy, int32_t x, int32_t y);
int vertex_line_side(int32_t i, int32_t j, int32_t x, int32_t y);

// viewSin, viewCos and the horizon row from camView and the view window.
void update_view_trig();
void to_view_relative(int32_t& x, int32_t& y);
void rotate_to_view(int32_t& x, int32_t& y);
void rotate_to_view_precise(int32_t& x, int32_t& y);
// (lateral, depth) in, (column clamped to 0..639, row) out; height is the
// amount the point lies below the eye.
void project_point(int32_t& lateral, int32_t& depth, int32_t height);
void screen_to_map(int32_t sx, int32_t sy, int32_t& mx, int32_t& my);

namespace dv {
// Clamps a 64-bit intermediate into int32.
inline int32_t clamp32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
}  // namespace dv

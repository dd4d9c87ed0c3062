// The trigonometric tables and the integer angle, distance, side and view
// functions.
#include "engine3d/fixed_math.h"

#include <cstdlib>

#include "engine3d/level.h"
#include "platform/seams.h"

// The rounded cosine and sine; a few entries differ from the exact
// function (the quarter turns of the cosine are not exact zeros), and the
// engine's motion relies on them as they are.
// clang-format off
const int32_t TrigTable[512] = {
    // cosine, angles 0..255
    1024, 1024, 1023, 1021, 1019, 1016, 1013, 1009, 1004, 999, 993, 987, 980, 972, 964, 955,
    946, 936, 926, 915, 903, 891, 878, 865, 851, 837, 822, 807, 792, 775, 759, 742,
    724, 706, 688, 669, 650, 630, 610, 590, 569, 548, 526, 505, 483, 460, 438, 415,
    392, 369, 345, 321, 297, 273, 249, 224, 200, 175, 150, 125, 100, 75, 50, 25,
    -5, -25, -50, -75, -100, -125, -150, -175, -200, -224, -249, -273, -297, -321, -345, -369,
    -392, -415, -438, -460, -483, -505, -526, -548, -569, -590, -610, -630, -650, -669, -688, -706,
    -724, -742, -759, -775, -792, -807, -822, -837, -851, -865, -878, -891, -903, -915, -926, -936,
    -946, -955, -964, -972, -980, -987, -993, -999, -1004, -1009, -1013, -1016, -1019, -1021, -1023, -1024,
    -1023, -1024, -1023, -1021, -1019, -1016, -1013, -1009, -1004, -999, -993, -987, -980, -972, -964, -955,
    -946, -936, -926, -915, -903, -891, -878, -865, -851, -837, -822, -807, -792, -775, -759, -742,
    -724, -706, -688, -669, -650, -630, -610, -590, -569, -548, -526, -505, -483, -460, -438, -415,
    -392, -369, -345, -321, -297, -273, -249, -224, -200, -175, -150, -125, -100, -75, -50, -25,
    6, 25, 50, 75, 100, 125, 150, 175, 200, 224, 249, 273, 297, 321, 345, 369,
    392, 415, 438, 460, 483, 505, 526, 548, 569, 590, 610, 630, 650, 669, 688, 706,
    724, 742, 759, 775, 792, 807, 822, 837, 851, 865, 878, 891, 903, 915, 926, 936,
    946, 955, 964, 972, 980, 987, 993, 999, 1004, 1009, 1013, 1016, 1019, 1021, 1023, 1024,
    // sine, angles 0..255
    0, 25, 50, 75, 100, 125, 150, 176, 200, 224, 250, 273, 297, 321, 345, 369,
    392, 415, 438, 460, 483, 505, 526, 548, 569, 590, 610, 630, 650, 669, 688, 706,
    724, 742, 759, 775, 792, 807, 822, 837, 851, 865, 878, 891, 903, 915, 926, 936,
    946, 955, 964, 972, 980, 987, 993, 999, 1004, 1009, 1013, 1016, 1019, 1021, 1023, 1024,
    1024, 1024, 1023, 1021, 1019, 1016, 1013, 1009, 1004, 999, 993, 987, 980, 972, 964, 955,
    946, 936, 926, 915, 903, 891, 878, 865, 851, 837, 822, 807, 792, 775, 759, 742,
    724, 706, 688, 669, 650, 630, 610, 590, 569, 548, 526, 505, 483, 460, 438, 415,
    392, 369, 345, 321, 297, 273, 249, 224, 200, 175, 150, 125, 100, 75, 50, 25,
    0, -25, -50, -75, -100, -125, -150, -175, -200, -224, -249, -273, -297, -321, -345, -369,
    -392, -415, -438, -460, -483, -505, -526, -548, -569, -590, -610, -630, -650, -669, -688, -706,
    -724, -742, -759, -775, -792, -807, -822, -837, -851, -865, -878, -891, -903, -915, -926, -936,
    -946, -955, -964, -972, -980, -987, -993, -999, -1004, -1009, -1013, -1016, -1019, -1021, -1023, -1024,
    -1024, -1024, -1023, -1021, -1019, -1016, -1013, -1009, -1004, -999, -993, -987, -980, -972, -964, -955,
    -946, -936, -926, -915, -903, -891, -878, -865, -851, -837, -822, -807, -792, -775, -759, -742,
    -724, -706, -688, -669, -650, -630, -610, -590, -569, -548, -526, -505, -483, -460, -438, -415,
    -392, -369, -345, -321, -297, -273, -249, -224, -200, -175, -150, -125, -100, -75, -50, -25,
};

// The entries must stay in ascending order, because angle_to walks up them and stops at the first
// one that is not below the slope.
const int32_t TanTable[64] = {
    0, 25, 50, 75, 100, 126, 151, 177, 203, 229, 256, 283, 310, 338, 366, 395,
    424, 453, 484, 515, 547, 580, 613, 648, 684, 721, 759, 799, 840, 883, 928, 974,
    1023, 1075, 1129, 1187, 1247, 1312, 1380, 1453, 1532, 1617, 1708, 1807, 1915, 2034, 2165, 2310,
    2472, 2654, 2861, 3099, 3375, 3700, 4088, 4560, 5147, 5901, 6903, 8302, 10396, 13882, 20843, 41713,
};
// clang-format on

CameraRecord camView = {0, 0, 0, 0, 0, 0, 105, 20, 10, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Only horizonY is recomputed in this source, by update_view_trig; project_point and screen_to_map
// read all three fields, so they must see the same lens to be inverses of each other.
ViewLens viewLens = {320, 240, 320};
// Cached sine and cosine of the camera angle, starting at the values for angle 0. A change to
// camView.angle has no effect on the view functions until update_view_trig runs again.
int32_t viewSin = 0, viewCos = 1024;

namespace {
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }
}  // namespace

// Adds the longer side to half of the shorter, so no root is needed. Sides of 300 and 400 give 700
// - 150 = 550 where the true length is 500; the estimate never falls below the true length.
int32_t approx_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = abs64(int64_t(x2) - x1), dy = abs64(int64_t(y2) - y1);
  return dv::clamp32(dx + dy - ((dx < dy ? dx : dy) >> 1));
}

// Finds the square root of the squared length by Newton's method on integers. Sides 3 and 4 give s
// = 25, a first guess of 8, then 5, and the result 5.
int32_t exact_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = abs64(int64_t(x1) - x2), dy = abs64(int64_t(y1) - y2);
  // Sides this long are answered at once; below the limit each square stays under 2^62, so the sum
  // fits in 64 bits.
  if (dx >= INT32_MAX || dy >= INT32_MAX) return INT32_MAX;
  const uint64_t s = uint64_t(dx * dx) + uint64_t(dy * dy);
  uint64_t g = 1, r = s;
  // Halving r while doubling g makes them meet near the root, which gives a power of two as the
  // first guess and keeps the loop below short.
  if (s > 1) {
    do {
      r >>= 1;
      g <<= 1;
    } while (g < r);
  }
  // Each pass averages the guess with s / g until the guess no longer exceeds the quotient. For s
  // = 0 the single pass divides by 1 and leaves g at 0, so there is no division by zero.
  while (g > r) {
    r = s / g;
    g = (g + r) >> 1;
  }
  return r > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(r);
}

// Turns from +x towards +y, which is against the direction of the bearings (0 = +y, 64 = +x):
// rotating by a lowers a vector's bearing by a. With angle 64, (100, 0) becomes (0, 100). The mask
// also wraps negative angles, so -64 reads entry 192.
void rotate_vector(int32_t& x, int32_t& y, Angle256 angle) {
  const int a = angle & 255;
  const int64_t c = CosTable[a], s = SinTable[a];
  const int64_t nx = (x * c - y * s) / 1024, ny = (y * c + x * s) / 1024;
  x = dv::clamp32(nx);
  y = dv::clamp32(ny);
}

// The pivot is multiplied into the same sum rather than subtracted first and added back later, so
// each coordinate is truncated once. A point equal to the pivot comes back unchanged, since its
// terms add up to exactly 1024 times the pivot.
void rotate_about(int32_t& x, int32_t& y, int32_t px, int32_t py, Angle256 angle) {
  const int a = angle & 255;
  const int64_t c = CosTable[a], s = SinTable[a];
  const int64_t nx = (x * c + (1024 - c) * px + s * py - y * s) / 1024;
  const int64_t ny = (y * c + x * s + (1024 - c) * py - px * s) / 1024;
  x = dv::clamp32(nx);
  y = dv::clamp32(ny);
}

// Looks up the slope |dy| / |dx| in TanTable to get i, the number of steps away from the x axis,
// then places it in the right quadrant. Due +x gives i = 0 and angle 64. For dx = dy = 10 the
// slope is 1024, entry 32 holds 1023, so i is 33 and the angle 31.
Angle256 angle_to(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  // 64 stands for a vertical direction. The search also ends there for slopes steeper than the
  // last entry, so both read as straight up or down; two equal points give angle 0.
  int i = 64;
  if (dx != 0) {
    const int64_t f = (abs64(dy) << 10) / abs64(dx);
    for (i = 0; i < 64 && TanTable[i] < f; ++i) {}
  }
  int r;
  if (dx >= 0)
    r = dy >= 0 ? 64 - i : 64 + i;
  else
    r = dy < 0 ? 192 - i : 192 + i;
  // A steep direction with dx < 0 and dy > 0 reaches 192 + 64 = 256, which has to wrap to 0.
  return r & 255;
}

// The steps from start up to end, always counted in the rising direction: 250 to 10 gives 16, and
// 10 to 250 gives 240, not -16. Only one turn is added, so both angles must already lie in 0..255.
Angle256 angle_diff(Angle256 start, Angle256 end) {
  const int32_t d = end - start;
  return d < 0 ? d + 256 : d;
}

int sector_can_see(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= numSectors || b >= numSectors) return 1;
  // The table is a bit matrix with one row per viewing sector, lowest bit first, and a set bit
  // means hidden. With 10 sectors, a = 2 and b = 3 give bit 23, which is bit 7 of byte 2.
  const int64_t n = int64_t(a) * numSectors + b;
  if (!levelReject || (n >> 3) >= rejectSize) return 1;
  return (levelReject[n >> 3] >> (n & 7)) & 1 ? 0 : 1;
}

// The sign of the cross product of the partition direction and the offset to the point. For a
// partition running towards +y from the origin, (5, 0) gives a negative value and 0, (-5, 0) gives
// 1. find_subsector takes the left child on 1, so points on the line descend left.
int node_side(int32_t node, int32_t x, int32_t y) {
  const LevelNode& n = levelNodes[node];
  return (int64_t(y) - n.y) * n.dx - int64_t(n.dy) * (int64_t(x) - n.x) >= 0 ? 1 : 0;
}

// The same test as node_side for the line from p to q. Swapping p and q swaps the sides, and when
// p equals q the result is 1 for every point.
int line_side(int32_t px, int32_t py, int32_t qx, int32_t qy, int32_t x, int32_t y) {
  return (int64_t(qx) - px) * (int64_t(y) - py) - (int64_t(qy) - py) * (int64_t(x) - px) >= 0 ? 1 : 0;
}

int vertex_line_side(int32_t i, int32_t j, int32_t x, int32_t y) {
  const LevelVertex& p = levelVertexes[i];
  const LevelVertex& q = levelVertexes[j];
  return line_side(p.x, p.y, q.x, q.y, x, y);
}

// Has to run after the camera's angle or pitch or the view window changes, and before
// rotate_to_view, project_point or screen_to_map. Pitch counts rows of a 480-row view, so a pitch
// of 48 moves the horizon by 24 rows in a window 240 high.
void update_view_trig() {
  const int a = camView.angle & 255;
  viewSin = SinTable[a];
  viewCos = CosTable[a];
  viewLens.horizonY =
      ViewRect.height / 2 + ViewRect.y + static_cast<int32_t>(int64_t(camView.pitch) * ViewRect.height / 480);
}

// The first step of the view transform; rotate_to_view and project_point follow. The camera is
// kept in 24.8, so its fraction is dropped to match the whole map units of the point.
void to_view_relative(int32_t& x, int32_t& y) {
  x = dv::clamp32(int64_t(x) - (camView.x >> 8));
  y = dv::clamp32(int64_t(y) - (camView.y >> 8));
}

// Turns a camera-relative point into sideways offset (x) and distance ahead (y). At angle 0 they
// are the map's own x and y; at angle 64 a point at (100, 0) gets depth 100.
void rotate_to_view(int32_t& x, int32_t& y) {
  const int64_t lateral = (int64_t(x) * viewCos - int64_t(y) * viewSin) / 1024;
  const int64_t depth = (int64_t(x) * viewSin + int64_t(y) * viewCos) / 1024;
  x = dv::clamp32(lateral);
  y = dv::clamp32(depth);
}

// The same rotation as rotate_to_view, but each coordinate is split into multiples of 1024 and a
// remainder, so only the remainder's product is divided. The shift rounds down and the mask is
// never negative, so -1 splits into -1 and 1023 and still adds up.
void rotate_to_view_precise(int32_t& x, int32_t& y) {
  const int64_t c = viewCos, s = viewSin;
  const int64_t xl = x & 1023, xh = x >> 10, yl = y & 1023, yh = y >> 10;
  const int64_t nx = c * xl / 1024 + xh * c - yh * s - s * yl / 1024;
  const int64_t ny = s * xl / 1024 + xh * s + yh * c + c * yl / 1024;
  x = dv::clamp32(nx);
  y = dv::clamp32(ny);
}

// Overwrites its inputs: lateral becomes the column and depth the row. With focal 320, centre 320
// and horizon 240, lateral 50, depth 100 and height 40 give column 480 and row 368. Depth 0 is
// taken as 1. Negative depths are not rejected and mirror the point, and the row is not held to
// the screen.
void project_point(int32_t& lateral, int32_t& depth, int32_t height) {
  const int64_t f = viewLens.focal;
  int64_t col, row;
  if (depth != 0) {
    col = f * lateral / depth + viewLens.centreX;
    row = int64_t(height) * f / depth + viewLens.horizonY;
  } else {
    col = f * lateral + viewLens.centreX;
    row = int64_t(height) * f + viewLens.horizonY;
  }
  lateral = static_cast<int32_t>(col < 0 ? 0 : col > 639 ? 639 : col);
  depth = dv::clamp32(row);
}

// Undoes project_point for a point camView.z below the eye. With z = 40, focal 320 and a row 128
// below the horizon, d is 25600 in 1/256 units, a distance of 100. Rows above the horizon give a
// negative distance, so a point behind the viewer.
void screen_to_map(int32_t sx, int32_t sy, int32_t& mx, int32_t& my) {
  int64_t b = int64_t(sy) - viewLens.horizonY;
  // On the horizon the distance would be infinite; the row is treated as one below it.
  if (b == 0) b = 1;
  const int64_t f = viewLens.focal;
  const int64_t d = int64_t(camView.z) * f * 256 / b;
  const int64_t fm1 = f - 1 != 0 ? f - 1 : 1;
  int32_t lateral = dv::clamp32(((int64_t(sx) - viewLens.centreX) * d / fm1) >> 8);
  // The forward distance is negated here and the rotated y is subtracted from the camera below.
  // The two sign changes turn the map-to-view rotation into its inverse, so one must not be
  // altered without the other.
  int32_t forward = dv::clamp32(-(d >> 8));
  rotate_to_view_precise(lateral, forward);
  mx = dv::clamp32(int64_t(lateral) + (camView.x >> 8));
  my = dv::clamp32((camView.y >> 8) - int64_t(forward));
}

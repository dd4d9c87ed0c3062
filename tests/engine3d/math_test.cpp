// Integer maths: the tables' telling rows, distances, angles, side tests,
// the REJECT test and the view transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/fixed_math.h"
#include "engine3d/level.h"
#include "platform/seams.h"

namespace {

TEST(Trig, TellingRowsAndTheRestNearTheExactFunction) {
  const struct { int a, cos; } cos_rows[] = {{0, 1024}, {1, 1024}, {2, 1023}, {64, -5}, {128, -1023}, {192, 6}};
  for (auto r : cos_rows) EXPECT_EQ(CosTable[r.a], r.cos) << r.a;
  const struct { int a, sin; } sin_rows[] = {{1, 25}, {4, 100}, {7, 176}, {10, 250}, {64, 1024}, {128, 0}};
  for (auto r : sin_rows) EXPECT_EQ(SinTable[r.a], r.sin) << r.a;
  for (int a = 0; a < 256; ++a) {
    const double t = a * 2 * M_PI / 256;
    const double c = 1024 * std::cos(t), s = 1024 * std::sin(t);
    EXPECT_LE(std::abs(CosTable[a] - c), a < 64 ? 6.5 : 8.5) << a;
    EXPECT_LE(std::abs(SinTable[a] - s), a < 64 ? 3.5 : 13.5) << a;
    EXPECT_EQ(CosTable[a + 256], SinTable[a]);  // one base serves both
  }
  const std::vector<int32_t> first = {0, 25, 50, 75, 100, 126, 151, 177};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TanTable[i], first[i]);
  EXPECT_EQ(TanTable[31], 974);
  EXPECT_EQ(TanTable[32], 1023);
  EXPECT_EQ(TanTable[33], 1075);
  EXPECT_EQ(TanTable[62], 20843);
  EXPECT_EQ(TanTable[63], 41713);
}

TEST(Distance, ApproxAndExact) {
  EXPECT_EQ(approx_distance(0, 0, 3, 4), 6);
  EXPECT_EQ(approx_distance(0, 0, 10, 0), 10);
  EXPECT_EQ(approx_distance(5, 5, -5, -5), 15);
  EXPECT_EQ(exact_distance(0, 0, 3, 4), 5);
  EXPECT_EQ(exact_distance(7, 7, 7, 7), 0);
  EXPECT_EQ(exact_distance(0, 0, 6, 0), 6);
  // Within one of the root where it is not whole.
  EXPECT_EQ(exact_distance(0, 0, 2, 1), 2);
  EXPECT_EQ(exact_distance(0, 0, 5, 1), 5);
  EXPECT_EQ(exact_distance(0, 0, 1, 1), 1);
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int32_t dx = static_cast<int32_t>(seed >> 8) % 40000, dy = static_cast<int32_t>(seed >> 4) % 40000;
    const double root = std::sqrt(double(dx) * dx + double(dy) * dy);
    EXPECT_LE(std::abs(exact_distance(0, 0, dx, dy) - root), 1.0) << dx << "," << dy;
  }
  // Points far apart: the square is taken in 64 bits and the result clamped.
  EXPECT_NEAR(exact_distance(-30000, -30000, 30000, 30000), 84852.8, 1.0);
  EXPECT_EQ(exact_distance(-2000000000, 0, 2000000000, 0), INT32_MAX);
  EXPECT_EQ(approx_distance(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), INT32_MAX);
}

TEST(Angles, AngleToThroughTheTangentTable) {
  const struct {
    int x, y, angle;
  } rows[] = {{0, 10, 0},  {10, 0, 64},  {0, -10, 128},   {-10, 0, 192}, {10, 10, 31},
              {10, 3, 52}, {-1, 100, 0}, {-10, -10, 159}, {3, -10, 117}};
  for (auto r : rows) EXPECT_EQ(angle_to(0, 0, r.x, r.y), r.angle) << r.x << "," << r.y;
  EXPECT_EQ(angle_to(100, 100, 100, 110), 0);
  // A slope too steep for 32 bits after the shift.
  EXPECT_EQ(angle_to(0, 0, 1, 2000000000), 0);
}

TEST(Angles, ApproxAngleToBySlopeBisection) {
  const struct {
    int x, y, angle;
  } rows[] = {{0, 10, 0},  {10, 0, 63}, {0, -10, 128}, {-10, 0, 193}, {10, 3, 52}, {3, 10, 11},
              {10, 5, 48}, {5, 10, 23}, {10, 8, 32},   {8, 10, 31},   {10, 10, 47}};
  for (auto r : rows) EXPECT_EQ(approx_angle_to(0, 0, r.x, r.y, 6), r.angle) << r.x << "," << r.y;
  // Further steps add nothing.
  EXPECT_EQ(approx_angle_to(0, 0, 10, 3, 12), 52);
  EXPECT_EQ(approx_angle_to(0, 0, 10, 3, 100), 52);
}

TEST(Angles, DiffAndRotation) {
  EXPECT_EQ(angle_diff(10, 5), 251);
  EXPECT_EQ(angle_diff(5, 10), 5);
  EXPECT_EQ(angle_diff(0, 0), 0);
  int32_t x = 1024, y = 0;
  rotate_vector(x, y, 64);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 1024);
  x = 1024, y = 0;
  rotate_vector(x, y, 64 + 256);  // only the low 8 bits count
  EXPECT_EQ(x, -5);
  // About a pivot: the pivot stays, a point turns around it.
  x = 100, y = 50;
  rotate_about(x, y, 100, 50, 37);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  x = 200, y = 50;
  rotate_about(x, y, 100, 50, 128);
  EXPECT_NEAR(x, 0, 1);
  EXPECT_NEAR(y, 50, 1);
}

TEST(Sides, NodeAndLineSides) {
  std::vector<LevelNode> nodes = {{0, 0, 0, 10, 0x8000, 0x8001}};
  std::vector<LevelVertex> verts = {{0, 0}, {0, 10}};
  levelNodes = nodes.data();
  numNodes = 1;
  levelVertexes = verts.data();
  numVertexes = 2;
  EXPECT_EQ(node_side(0, -5, 3), 1);  // left of a line going +y
  EXPECT_EQ(node_side(0, 5, 3), 0);
  EXPECT_EQ(node_side(0, 0, 77), 1);  // on it: left
  EXPECT_EQ(line_side(0, 0, 0, 10, -1, 0), 1);
  EXPECT_EQ(line_side(0, 0, 0, 10, 1, 0), 0);
  EXPECT_EQ(vertex_line_side(0, 1, 0, -50), 1);
  EXPECT_EQ(vertex_line_side(1, 0, -1, 5), 0);
  // Products beyond 32 bits.
  EXPECT_EQ(line_side(-30000, -30000, 30000, 30000, 30000, -30000), 0);
  levelNodes = nullptr;
  levelVertexes = nullptr;
  numNodes = numVertexes = 0;
}

TEST(Reject, BitsBeyondAShortTableReadCanSee) {
  // 5 sectors: 25 bits, 4 bytes; give only 2.
  std::vector<uint8_t> reject = {0x02, 0x80};
  levelReject = reject.data();
  rejectSize = 2;
  numSectors = 5;
  EXPECT_EQ(sector_can_see(0, 1), 0);  // bit 1
  EXPECT_EQ(sector_can_see(0, 0), 1);
  EXPECT_EQ(sector_can_see(3, 0), 0);  // bit 15
  EXPECT_EQ(sector_can_see(4, 4), 1);  // bit 24: beyond the bytes
  EXPECT_EQ(sector_can_see(7, 0), 1);  // no such sector
  levelReject = nullptr;
  rejectSize = 0;
  numSectors = 0;
  EXPECT_EQ(sector_can_see(0, 0), 1);
}

TEST(View, TransformAndProjection) {
  camView.x = 100 << 8;
  camView.y = 200 << 8;
  camView.angle = 0;
  camView.pitch = 0;
  camView.z = 40;
  ViewRect = {0, 0, 640, 400};
  viewLens = {320, 0, 320};
  update_view_trig();
  EXPECT_EQ(viewLens.horizonY, 200);
  camView.pitch = 48;
  update_view_trig();
  EXPECT_EQ(viewLens.horizonY, 240);
  camView.pitch = 0;
  update_view_trig();
  // Facing +y: a point straight ahead has depth and no lateral.
  int32_t x = 100, y = 300;
  to_view_relative(x, y);
  rotate_to_view(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 100);
  int32_t lat = 50, depth = 100;
  project_point(lat, depth, 40);
  EXPECT_EQ(lat, 320 + 160);
  EXPECT_EQ(depth, 200 + 128);
  lat = 5, depth = 0;  // no division
  project_point(lat, depth, 1);
  EXPECT_EQ(lat, 639);  // clamped to the back buffer
  EXPECT_EQ(depth, 520);
  lat = -5000, depth = 10;
  project_point(lat, depth, 0);
  EXPECT_EQ(lat, 0);
  // The precise rotation agrees with the plain one and survives big values.
  camView.angle = 37;
  update_view_trig();
  for (int32_t v : {7, 1000, -1500, 123456}) {
    int32_t ax = v, ay = -v / 2, bx = v, by = -v / 2;
    rotate_to_view(ax, ay);
    rotate_to_view_precise(bx, by);
    EXPECT_NEAR(ax, bx, 2) << v;
    EXPECT_NEAR(ay, by, 2) << v;
  }
  x = 2000000000, y = 2000000000;
  rotate_to_view_precise(x, y);
  EXPECT_GT(y, 0);
  // Ground under the screen: the horizon row counts as one row below it.
  camView.angle = 0;
  update_view_trig();
  int32_t mx = 0, my = 0, hx = 0, hy = 0;
  screen_to_map(320, 201, mx, my);
  screen_to_map(320, 200, hx, hy);
  EXPECT_EQ(mx, hx);
  EXPECT_EQ(my, hy);
  EXPECT_EQ(mx, 100);
  // d = 40 * 320 * 256 / 1 = 3276800, forward 12800.
  EXPECT_EQ(my, 200 + 12800);
  ViewRect = {0, 0, 0, 0};
  camView = {};
}

}  // namespace

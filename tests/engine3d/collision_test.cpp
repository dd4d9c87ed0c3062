// Collision and moves: walls head-on and at a glancing angle, one-sided and
// blocking lines, steps, ceilings, drops, liquids, the monster-blocking
// flag, special 52, the specials the viewer fires, traces and things.
#include "engine3d/fixed_math.h"
#include "things_fixture.h"

namespace {

// Room A (0..256) and room B (256..512) share the line x = 256, A on its
// front (right) side; room C (640..896) stands apart, with a gap outside
// the level between B and C.
struct Rooms {
  levelmaker::SectorDef a, b, c;
  levelmaker::LineProps between;
  std::vector<levelmaker::Thing> things;
  levelmaker::RawLevel build() const {
    levelmaker::Maker m;
    levelmaker::SectorDef bb = b;
    bb.back_rank = 1;
    const int sa = m.add_sector(a), sb = m.add_sector(bb), sc = m.add_sector(c);
    m.rect(sa, 0, 0, 256, 256);
    m.rect(sb, 256, 0, 512, 256);
    m.rect(sc, 640, 0, 896, 256);
    m.line(256, 0, 256, 256, between);
    m.thing(32, 32, 0, 1);
    for (const auto& t : things) m.thing(t.x, t.y, t.angle, t.kind, t.flags);
    return m.build();
  }
};

class Collision : public ThingsFixture {
 protected:
  void load(const Rooms& r) { enter_things(r.build(), -1); }
  // A move of a walking body from (x, y) by whole map units.
  int32_t walk(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t mode = 0, int32_t height = 56,
               int32_t flying = 0) {
    MovingBody b = body_at(x, y, floor_height_at(x, y), 0, 12, height);
    b.flying = flying;
    MoveDelta d{dx << 8, dy << 8, 0};
    last_ = b;
    const int32_t code = try_move(b, d, mode, nullptr, nullptr);
    last_ = b;
    delta_ = d;
    return code;
  }
  MovingBody last_{};
  MoveDelta delta_{};
};

TEST_F(Collision, StepsCeilingsAndDropsByHeight) {
  const struct {
    const char* what;
    int16_t floor_b, ceiling_b, special_b;
    int32_t code;
  } cases[] = {
      {"level floor", 0, 128, 0, MOVE_FREE},
      {"ledge of 27", 27, 128, 0, MOVE_FREE},
      {"ledge of 29", 29, 128, 0, MOVE_STEP},
      {"opening lower than the body", 0, 50, 0, MOVE_CEILING},
      {"pit of 84", -84, 128, 0, MOVE_FREE},
      {"pit of 85", -85, 128, 0, MOVE_DROP},
      {"pit of 85 with special 16", -85, 128, 16, MOVE_FREE},
      {"water 60", 0, 128, 60, MOVE_LIQUID60},
      {"water 61", 0, 128, 61, MOVE_LIQUID61},
      {"water 62", 0, 128, 62, MOVE_LIQUID62},
      {"water 66", 0, 128, 66, MOVE_LIQUID66},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rooms r;
    r.b.sector.floor = c.floor_b;
    r.b.sector.ceiling = c.ceiling_b;
    r.b.sector.special = c.special_b;
    load(r);
    EXPECT_EQ(walk(250, 128, 12, 0), c.code);
    if (c.code == MOVE_DROP) {
      EXPECT_EQ(last_.fallHeight, 85);
      EXPECT_EQ(last_.floor, -85);
    }
    if (c.code == MOVE_FREE && c.floor_b == 27) {
      EXPECT_EQ(delta_.dz, 27);  // the step is climbed
    }
  }
}

TEST_F(Collision, WallsStopHeadOnAndSlideAtAGlance) {
  load(Rooms{});
  // Straight at the outer wall of room B (rel 64): stopped, delta kept.
  MovingBody b = body_at(500, 128, 0, 64);
  MoveDelta d{10 << 8, 0, 0};
  EXPECT_EQ(try_move(b, d, 0, nullptr, nullptr), MOVE_WALL);
  EXPECT_EQ(d.dx, 10 << 8);
  EXPECT_EQ(b.hitMark, MOVE_WALL);
  EXPECT_EQ(b.facing, 64);
  // At direction 100 the body slides along it and turns by 8.
  b = body_at(500, 128, 0, 100);
  int32_t dx = 0, dy = 20 << 8;
  rotate_vector(dx, dy, -100);
  d = {dx, dy, 0};
  EXPECT_EQ(try_move(b, d, 0, nullptr, nullptr), MOVE_FREE);
  EXPECT_EQ(b.hitMark, MOVE_SLID);
  EXPECT_EQ(b.facing, 108);
  EXPECT_LT(d.dx, 0);  // away from the wall
  EXPECT_NEAR(std::abs(d.dy), 2048, 4);
}

TEST_F(Collision, OneSidedAndBlockingLines) {
  Rooms r;
  r.between.flags = LINE_BLOCKING;
  load(r);
  // A one-sided wall does not stop a body on its back side (in the gap).
  EXPECT_EQ(walk(530, 128, -25, 0), MOVE_FREE);
  // Start outside the blockmap.
  MovingBody out = body_at(-400, 128);
  MoveDelta d{256, 0, 0};
  EXPECT_EQ(try_move(out, d, 0, nullptr, nullptr), MOVE_WALL);
  // A blocking two-sided line stops walkers (from its front) but not flyers.
  EXPECT_EQ(walk(250, 128, 12, 0), MOVE_WALL);
  EXPECT_EQ(walk(262, 128, -12, 0), MOVE_FREE);  // from its back side
  EXPECT_EQ(walk(250, 128, 12, 0, 0, 56, 1), MOVE_FREE);
  // ...and flyers too when the line has a special.
  r.between.special = 4;
  load(r);
  EXPECT_EQ(walk(250, 128, 12, 0, 0, 56, 1), MOVE_WALL);
}

TEST_F(Collision, MonsterLinesAndSpecial52) {
  Rooms r;
  r.between.flags = LINE_BLOCK_MONSTERS;
  load(r);
  EXPECT_EQ(walk(250, 128, 12, 0), MOVE_FREE);
  EXPECT_EQ(walk(250, 128, 12, 0, MOVE_MODE_MONSTER), MOVE_MONSTER_LINE);
  r.between = {};
  r.between.special = 52;
  load(r);
  EXPECT_EQ(walk(250, 128, 12, 0), MOVE_SPECIAL52);
}

TEST_F(Collision, TheViewerFiresTheSpecialsItCrosses) {
  // Room B carries the line's tag; its floor lies where the lift can go.
  const struct {
    int16_t special;
    char what;
    int16_t floor_b;
  } movers[] = {{4, 'D', 0},   {5, 'D', 0},   {6, 'C', 0},  {7, 'C', 0},  {10, 'L', 16}, {12, 'L', -16},
                {15, 'L', 16}, {16, 'L', -16}, {38, 'F', 0}, {41, 'F', 0}, {56, 'F', 0},  {57, 'F', 0}};
  auto started = [](char what, int16_t special) {
    if (what == 'D') {
      for (const auto& d : DoorMovers)
        if (d.active && d.sector == 1 && d.special == special) return true;
      return false;
    }
    const MoverRecord* pool = what == 'L' ? LiftMovers : what == 'F' ? FloorMovers : CeilingMovers;
    for (int i = 0; i < MOVER_POOL_SIZE; ++i)
      if (pool[i].active && pool[i].sector == 1 && pool[i].special == special) return true;
    return false;
  };
  for (const auto& m : movers) {
    SCOPED_TRACE(m.special);
    Rooms r;
    r.between.special = m.special;
    r.between.tag = 9;
    r.b.sector.tag = 9;
    r.b.sector.floor = m.floor_b;
    load(r);
    stop_mover_sounds();
    EXPECT_EQ(walk(250, 128, 12, 0, MOVE_MODE_SPECIALS), MOVE_FREE);
    EXPECT_TRUE(started(m.what, m.special));
    // Without mode bit 0 nothing fires.
    stop_mover_sounds();
    walk(250, 128, 12, 0, 0);
    EXPECT_FALSE(started(m.what, m.special));
  }
  // The exit line: from its front 13 with the exit tag, from behind 0.
  Rooms r;
  r.between.special = 11;
  r.between.tag = 3;
  load(r);
  viewer.body.facing = 70;
  EXPECT_EQ(walk(262, 128, -12, 0, MOVE_MODE_SPECIALS), MOVE_FREE);
  EXPECT_EQ(viewer.exitTag, 0);
  EXPECT_EQ(walk(250, 128, 12, 0, MOVE_MODE_SPECIALS), MOVE_EXIT);
  EXPECT_EQ(viewer.exitTag, 3);
  // Trip lines are remembered.
  r.between = {};
  r.between.special = 205;
  load(r);
  walk(250, 128, 12, 0, MOVE_MODE_SPECIALS);
  EXPECT_EQ(lastTriplineSpecial, 205);
}

TEST_F(Collision, TeleportLinesMoveTheViewerOnlyToARealDestination) {
  // Special 39 to the midpoint of the other line carrying the tag.
  Rooms r;
  r.between.special = 39;
  r.between.tag = 6;
  load(r);
  // No other line carries tag 6: the viewer stays.
  place_viewer(250, 128, 64);
  MoveDelta d{12 << 8, 0, 0};
  EXPECT_EQ(try_move(viewer.body, d, MOVE_MODE_SPECIALS, nullptr, nullptr), MOVE_FREE);
  EXPECT_EQ(viewer.body.x, 250 << 8);
  EXPECT_EQ(viewerTeleported, 0);
  // Give room C's west wall the tag: the viewer lands at its midpoint.
  for (int32_t i = 0; i < numLinedefs; ++i) {
    const LevelVertex& a = levelVertexes[levelLinedefs[i].v1];
    const LevelVertex& b = levelVertexes[levelLinedefs[i].v2];
    if (a.x == 640 && b.x == 640) levelLinedefs[i].tag = 6;
  }
  place_viewer(250, 128, 64);
  d = {12 << 8, 0, 0};
  try_move(viewer.body, d, MOVE_MODE_SPECIALS, nullptr, nullptr);
  EXPECT_EQ(viewer.body.x >> 8, 640);
  EXPECT_EQ(viewer.body.y >> 8, 128);
  EXPECT_EQ(viewer.body.facing, 64);

  // Special 97 to the teleport destination (kind 14) in the tagged sector.
  Rooms t;
  t.between.special = 97;
  t.between.tag = 4;
  t.c.sector.tag = 4;
  t.things = {{700, 200, 90, 14, 7}};
  load(t);
  place_viewer(250, 128, 64);
  d = {12 << 8, 0, 0};
  try_move(viewer.body, d, MOVE_MODE_SPECIALS, nullptr, nullptr);
  EXPECT_EQ(viewer.body.x >> 8, 700);
  EXPECT_EQ(viewer.body.y >> 8, 200);
  EXPECT_EQ(viewer.body.facing, 255);  // 255 - the destination's facing (0)
  EXPECT_EQ(viewer.body.pitch, 0);
}

TEST_F(Collision, TracesTestStepsOfAHundred) {
  load(Rooms{});
  // From x = 20 eastward to room B's outer wall at 512.
  MovingBody b = body_at(20, 128, 0, 64);
  const struct {
    int32_t distance, code, reached;
  } cases[] = {{250, MOVE_FREE, -1}, {480, MOVE_WALL, 492}, {485, MOVE_WALL, 492}, {330, MOVE_FREE, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    int32_t reached = -1;
    EXPECT_EQ(trace_move_path(b, 64, c.distance, 0, 0, &reached), c.code);
    if (c.reached >= 0) {
      EXPECT_NEAR(reached, c.reached, 2);
    }
    EXPECT_EQ(b.x, 20 << 8);  // the body itself does not move
  }
}

TEST_F(Collision, ThingsBlockClimbAndPush) {
  Rooms r;
  r.things = {{100, 128, 0, 150, 7}};
  put_picture("BARREL", 32, 64);
  put_picture("CRATE", 40, 12);
  load(r);
  ASSERT_EQ(thingPeak, 1);
  // A barrel 64 high: pushed sideways.
  MovingBody b = body_at(80, 128, 0, 64);
  MoveDelta d{4 << 8, 0, 0};
  EXPECT_EQ(check_thing_blocking(b, d, 4), 150);
  EXPECT_EQ(b.hitThing, 0);
  EXPECT_EQ(b.hitMark, MOVE_THING);
  EXPECT_NE(d.dy, 0);
  EXPECT_EQ(d.dz, 0);
  // A crate 20 high is climbed.
  change_thing_type(0, 169);
  ASSERT_EQ(+mythings[0].height, 12);
  d = {4 << 8, 0, 0};
  EXPECT_EQ(check_thing_blocking(b, d, 4), 169);
  EXPECT_EQ(d.dz, 4);
  // A dead thing (sequence 12) and a thing out of reach do not block.
  mythings[0].set_sequence(12);
  d = {4 << 8, 0, 0};
  EXPECT_EQ(check_thing_blocking(b, d, 4), 0);
  mythings[0].set_sequence(0);
  b = body_at(30, 128, 0, 64);
  EXPECT_EQ(check_thing_blocking(b, d, 4), 0);
  EXPECT_EQ(b.hitThing, -1);
}

TEST_F(Collision, PointSegmentDistances) {
  EXPECT_EQ(point_segment_distance_sq(5, 5, 0, 0, 0, 10), 25);
  EXPECT_EQ(point_segment_distance_sq(5, 15, 0, 0, 0, 10), 50);
  EXPECT_EQ(point_segment_distance_sq(3, 7, 0, 0, 10, 0), 49);
  EXPECT_EQ(point_segment_distance_sq(0, 10, 0, 0, 10, 10), 50);
  EXPECT_EQ(point_segment_distance_sq(20, 20, 0, 0, 10, 10), 200);
}

}  // namespace

// The first-person viewer: placement, teleports, velocities, turning,
// jumps and crouching, the stand-up rule, liquids, walls, walking through
// and the motion hold.
#include "things_fixture.h"

namespace {

// A room (0..512 x 0..256) with a ceiling at `ceiling`, a deep-water room
// beside it (512..768, special 61) and a low room (768..1024, ceiling 40).
levelmaker::RawLevel rooms(int16_t ceiling = 128) {
  levelmaker::Maker m;
  levelmaker::SectorDef a, w, low;
  a.sector.ceiling = ceiling;
  w.sector.special = 61;
  low.sector.ceiling = 40;
  const int sa = m.add_sector(a), sw = m.add_sector(w), sl = m.add_sector(low);
  m.rect(sa, 0, 0, 512, 256);
  m.rect(sw, 512, 0, 768, 256);
  m.rect(sl, 768, 0, 1024, 256);
  m.thing(64, 128, 0, 1);  // facing +x (62 after the start's rounding)
  return m.build();
}

class Viewer : public ThingsFixture {
 protected:
  void load(int16_t ceiling = 128) { enter_things(rooms(ceiling), -1); }
  MovingBody& b() { return viewer.body; }
};

TEST_F(Viewer, PlacementOnTheStart) {
  load();
  EXPECT_EQ(b().x, 64 << 8);
  EXPECT_EQ(b().facing, 62);
  EXPECT_EQ(b().width, 12);
  EXPECT_EQ(b().height, 68);
  EXPECT_EQ(b().thing, -1);
  EXPECT_EQ(viewer.keys[0], 0x25);
  // In special 61 the feet are three quarters of the height below the floor.
  place_viewer(600, 128, 0);
  EXPECT_EQ(b().z, -51);
}

TEST_F(Viewer, ForwardSpeedClosesAThirdOfTheGapEachFrame) {
  load();
  const int32_t expect[] = {2645, 4408, 5584, 6368, 6890};
  for (int32_t v : expect) {
    move_viewer(MV_FORWARD);
    EXPECT_EQ(viewer.velY, v);
  }
  // Letting go slows down by thirds to a stop.
  for (int i = 0; i < 40; ++i) move_viewer(0);
  EXPECT_EQ(viewer.velY, 0);
  // Turning: a fifth of the gap while speeding up.
  const int32_t facing = b().facing;
  move_viewer(MV_TURN_RIGHT);
  EXPECT_EQ(viewer.turnVel, 2);
  move_viewer(MV_TURN_RIGHT);
  EXPECT_EQ(viewer.turnVel, 3);
  EXPECT_EQ(b().facing, facing + 5);
  // The stop key clears every velocity first.
  move_viewer(MV_FORWARD | MV_STOP);
  EXPECT_EQ(viewer.velY, 2645);
}

TEST_F(Viewer, JumpStrengthByHeightAndRun) {
  const struct {
    const char* what;
    bool crouch, run;
    int32_t rise;
  } cases[] = {{"standing", false, false, 20},
               {"standing, run", false, true, 25},
               {"crouched", true, false, 14},
               {"crouched, run", true, true, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dv::reset_viewer();
    load();
    if (c.crouch) {
      move_viewer(MV_CROUCH);
      ASSERT_EQ(b().height, 34);
    }
    move_viewer(MV_JUMP | (c.run ? static_cast<uint32_t>(MV_RUN) : 0u));
    EXPECT_EQ(b().z, c.rise);
    EXPECT_EQ(viewer.airborne, 1);
    EXPECT_EQ(viewer.velZ, c.rise - 6);  // gravity after the rise
    // It comes down and lands.
    for (int i = 0; i < 30; ++i) move_viewer(0);
    EXPECT_EQ(b().z, 0);
    EXPECT_EQ(viewer.airborne, 0);
  }
}

TEST_F(Viewer, ACrouchingViewerStandsUpOnlyWhereThereIsRoom) {
  for (int16_t ceiling : {68, 69}) {
    SCOPED_TRACE(ceiling);
    dv::reset_viewer();
    load(ceiling);
    move_viewer(MV_CROUCH);
    EXPECT_EQ(b().crouching, 1);
    move_viewer(0);
    EXPECT_EQ(b().crouching, ceiling == 68 ? 1 : 0);
    EXPECT_EQ(b().height, ceiling == 68 ? 34 : 68);
  }
}

TEST_F(Viewer, TeleportsKeepHeightAndCrouchUnderLowOpenings) {
  load();
  teleport_viewer(900, 128, KEEP_VALUE, 10, KEEP_VALUE);
  EXPECT_EQ(b().crouching, 1);
  EXPECT_EQ(b().height, 34);
  EXPECT_EQ(b().z, 0);
  EXPECT_EQ(b().facing, 10);
  EXPECT_EQ(b().ceiling, 40);
  // A flying viewer keeps its height above the ground where it fits.
  dv::reset_viewer();
  load();
  b().flying = 1;
  b().z = 30;
  teleport_viewer(300, 128, KEEP_VALUE, KEEP_VALUE, 7);
  EXPECT_EQ(b().z, 30);
  EXPECT_EQ(b().pitch, 7);
  // Start lines: the midpoint of the first line with the tag.
  levelLinedefs[0].tag = 12;
  viewer.exitAngle = 99;
  start_on_line(12);
  const LevelVertex& a = levelVertexes[levelLinedefs[0].v1];
  const LevelVertex& c = levelVertexes[levelLinedefs[0].v2];
  EXPECT_EQ(b().x >> 8, a.x / 2 + c.x / 2);
  EXPECT_EQ(b().facing, 99);
}

TEST_F(Viewer, WallsHoldAndWalkThroughPasses) {
  load();
  place_viewer(64, 128, 192);  // facing -x, the outer wall at 0
  for (int i = 0; i < 60; ++i) move_viewer(MV_FORWARD);
  EXPECT_GE(b().x >> 8, 12 - 1);
  EXPECT_EQ(b().z, 0);
  // Walking through: out of the level's west side, feet on the floor.
  for (int i = 0; i < 30; ++i) move_viewer(MV_FORWARD | MV_WALK_THROUGH);
  EXPECT_LT(b().x >> 8, 0);
}

TEST_F(Viewer, AWallHoldsTheViewerDownBesideACrate) {
  // A crate 12 high stands against the outer wall at 0: walking head-on into
  // the wall over its near edge, the viewer stays on the floor.
  put_picture("CRATE", 40, 12);
  levelmaker::RawLevel level = rooms();
  level.things.push_back({20, 128, 0, 169, 7});
  enter_things(level, -1);
  ASSERT_EQ(thingPeak, 1);
  ASSERT_EQ(+mythings[0].height, 12);
  place_viewer(64, 128, 192);  // facing -x
  for (int i = 0; i < 40; ++i) move_viewer(MV_FORWARD);
  int32_t highest = 0;
  for (int i = 0; i < 20; ++i) {
    move_viewer(MV_FORWARD);
    highest = std::max(highest, b().z);
  }
  EXPECT_LE(b().x >> 8, 16);  // against the wall
  EXPECT_EQ(highest, 0);
}

TEST_F(Viewer, LookingAndTheMotionHold) {
  load();
  move_viewer(MV_LOOK_UP);
  move_viewer(MV_LOOK_UP);
  EXPECT_EQ(b().pitch, 46);
  move_viewer(0);
  EXPECT_EQ(b().pitch, 23);  // recentres by 23
  move_viewer(MV_FORWARD);
  move_viewer(MV_FORWARD);
  const int32_t x = b().x, vel = viewer.velY;
  fMotionHold = 1;
  for (int i = 0; i < 5; ++i) move_viewer(MV_FORWARD);
  EXPECT_EQ(b().x, x);
  EXPECT_EQ(viewer.velY, vel);
  fMotionHold = 0;
  move_viewer(MV_FORWARD);
  EXPECT_NE(b().x, x);
}

TEST_F(Viewer, WadingIntoDeepWaterSinksTheFeet) {
  load();
  place_viewer(480, 128, 64);
  for (int i = 0; i < 20; ++i) move_viewer(MV_FORWARD);
  ASSERT_GT(b().x >> 8, 512);
  EXPECT_EQ(b().z, -51);
}

}  // namespace

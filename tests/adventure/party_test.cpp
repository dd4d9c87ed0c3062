// The adventure party and its trail over a stand-in world: the seeded
// zigzag, turning on the spot, stairs, the followers' steps, water, the
// looping liquid, footsteps and the walks over the members. Sounds are
// recorded by a stand-in sound service.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "actors/avatars.h"
#include "adventure/party.h"
#include "engine3d/fixed_math.h"
#include "platform/bearing.h"
#include "platform/services/services.h"
#include "platform/services/sound.h"
#include "testkit/service_bases.h"

namespace {

struct Played {
  int id, range;
};
class RecordingSound : public testkit::SoundBase {
 public:
  std::vector<Played> played;
  std::vector<int> stopped;
  int32_t play(int32_t id, int32_t range, int32_t) override {
    played.push_back({id, range});
    return 40 + static_cast<int>(played.size());
  }
  void stop(int32_t id, int32_t) override { stopped.push_back(id); }
  int count(int id) const {
    int n = 0;
    for (const Played& p : played) n += p.id == id;
    return n;
  }
};

// The world: sector 1 everywhere at floor 0, sector 2 (water) for x in
// 1000..1999, sector 3 (liquid) for x of 2000 and more; a floor special
// per sector.
int32_t g_now = 0;
std::map<int, int> g_special;
std::map<int, std::unique_ptr<AvatarRecord>> g_avatars;
struct Placed {
  int thing, x, y, z, facing;
};
std::vector<Placed> g_placed;

int32_t fake_sector_at(int32_t x, int32_t) { return x >= 2000 ? 3 : x >= 1000 ? 2 : 1; }
int fake_water(int32_t s) { return s == 2; }
int fake_liquid(int32_t s) { return s == 3; }
int32_t fake_floor(int32_t) { return 0; }
int32_t fake_special(int32_t s) { return g_special.count(s) ? g_special[s] : 0; }
void fake_place(int32_t t, int32_t x, int32_t y, int32_t z, int32_t f) { g_placed.push_back({t, x, y, z, f}); }
int fake_kind(int32_t t) { return t == 7 ? 20 : t == 8 ? 400 : -1; }
int fake_sequence(int32_t t) { return t == 7 ? 5 : 0; }
int32_t fake_now() { return g_now; }
AvatarRecord* fake_avatar(int h) {
  auto it = g_avatars.find(h);
  return it == g_avatars.end() ? nullptr : it->second.get();
}

class PartyTrail : public ::testing::Test {
 protected:
  RecordingSound snd;
  ViewerState v{};
  void SetUp() override {
    set_sound(&snd);
    TrailWorld& w = trail_world();
    w = TrailWorld{fake_sector_at, fake_water, fake_liquid, fake_floor,   fake_special,
                   fake_place,     fake_kind,  fake_sequence, fake_now, fake_avatar};
    g_now = 100;
    g_special.clear();
    g_avatars.clear();
    g_placed.clear();
    v.body.x = 500 << 8;
    v.body.y = 500 << 8;
    v.body.z = 0;
    v.body.facing = 0;
    v.body.width = 16;
    v.body.height = 56;
    v.body.hitThing = -1;
    v.body.sector = 1;
    viewer = v;
  }
  void TearDown() override {
    FreePartyTrail();
    reset_trail_world();
    reset_services();
    g_avatars.clear();
  }
  int avatar(int handle, int thing, uint8_t state = AS_MOVING) {
    auto a = std::make_unique<AvatarRecord>();
    a->handle = static_cast<int16_t>(handle);
    a->thing = thing;
    a->state = state;
    a->character = -1;
    g_avatars[handle] = std::move(a);
    return handle;
  }
  void walk_to(int x, int y, int z = 0) {
    v.body.x = x << 8;
    v.body.y = y << 8;
    v.body.z = z;
    v.body.sector = fake_sector_at(x, y);
    StepPartyTrail(v);
  }
};

TEST_F(PartyTrail, TheSeededTrailZigzagsBackFromTheLeader) {
  CreatePartyTrail(v);
  const auto& s = g_party.steps;
  EXPECT_EQ(s[TRAIL_NEWEST].x, 500);
  EXPECT_EQ(s[TRAIL_NEWEST].y, 500);
  EXPECT_EQ(g_party.recordedSteps, 1);
  // Facing 0 the back offset is -2r in y, before the turn; every step
  // keeps the leader's height and sector where the point lies.
  int32_t bx = 0, by = -32, sx = 16, sy = 0;
  rotate_vector(bx, by, 0);
  rotate_vector(sx, sy, 0);
  EXPECT_EQ(s[48].x - s[49].x, sx) << "step 48 one radius to the side";
  EXPECT_EQ(s[48].y - s[49].y, sy);
  EXPECT_EQ(s[47].x - s[48].x, bx) << "two radii back";
  EXPECT_EQ(s[47].y - s[48].y, by);
  EXPECT_EQ(s[46].x - s[47].x, -sx) << "back to the line";
  EXPECT_EQ(s[45].y - s[46].y, by);
  EXPECT_EQ(s[44].x - s[45].x, sx);
  for (int n = 0; n < TRAIL_NEWEST; ++n) {
    EXPECT_EQ(s[n].z, 0);
    EXPECT_EQ(s[n].standingThing, -1);
    EXPECT_EQ(s[n].sector, fake_sector_at(s[n].x, s[n].y));
  }
  // Step 39 lies about ten radii behind and within a radius of the line.
  const int behind = s[TRAIL_NEWEST].y - s[39].y;
  EXPECT_NEAR(behind, 160, 20);
  EXPECT_LE(std::abs(s[39].x - s[49].x), 16);
}

TEST_F(PartyTrail, TurningKeepsTheTrailAndStairsShiftItAtOnce) {
  CreatePartyTrail(v);
  // The seeded step 48 lies a radius aside: the first move shifts.
  walk_to(500, 505);
  EXPECT_EQ(g_party.recordedSteps, 2);
  EXPECT_EQ(g_party.steps[48].y, 500);
  // Turning on the spot: the two newest steps lie within a radius.
  v.body.facing = 40;
  StepPartyTrail(v);
  EXPECT_EQ(g_party.steps[TRAIL_NEWEST].angle, 40);
  EXPECT_EQ(g_party.steps[48].y, 500);
  EXPECT_EQ(g_party.recordedSteps, 2);
  // A short step forward: still no shift.
  walk_to(500, 507);
  EXPECT_EQ(g_party.recordedSteps, 2);
  // A stair: z changes, the trail shifts though the step is short.
  // A stair: the step onto it is kept as the newest, and the next move,
  // however short, shifts the trail because the two newest differ in z.
  walk_to(500, 508, 8);
  EXPECT_EQ(g_party.steps[TRAIL_NEWEST].z, 8);
  walk_to(500, 509, 8);
  EXPECT_EQ(g_party.recordedSteps, 3);
  EXPECT_EQ(g_party.steps[48].z, 8);
  EXPECT_EQ(g_party.steps[48].y, 508);
  EXPECT_EQ(g_party.steps[TRAIL_NEWEST].z, 8);
  // Shifts stop counting at 50.
  for (int i = 0; i < 80; ++i) walk_to(500, 510 + 20 * i, 8);
  EXPECT_EQ(g_party.recordedSteps, TRAIL_STEPS);
}

TEST_F(PartyTrail, FollowersTakeSteps43_41_39AndNoFifthJoins) {
  CreatePartyTrail(v);
  for (int k = 0; k < 4; ++k) avatar(10 + k, 100 + k);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(AddPartyMember(10 + k, 100 + k, false), 1);
  EXPECT_EQ(g_party.memberCount, 4);
  EXPECT_EQ(g_party.leader, 10);
  EXPECT_EQ(viewer.body.thing, 100) << "the viewer is bound to the leader's body";
  const int steps[4] = {49, 43, 41, 39};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(PartyTrailStepOf(10 + k), steps[k]);
  }
  ASSERT_EQ(g_placed.size(), 4u);
  // The follower on 39 faces the step towards the leader.
  const auto& s = g_party.steps;
  EXPECT_EQ(g_placed[3].x, s[39].x);
  EXPECT_EQ(g_placed[3].facing, approx_angle_to(s[39].x, s[39].y, s[40].x, s[40].y, 3) & 255);
  EXPECT_EQ(g_placed[0].facing, s[49].angle);
  avatar(20, 120);
  EXPECT_EQ(AddPartyMember(20, 120, false), 0);
  EXPECT_EQ(AddPartyMember(-1, 1, false), 0);
  EXPECT_EQ(g_party.memberCount, 4);
  // A destroyed member empties its slot; the count never drops below 0.
  RemovePartyMember(12);
  EXPECT_EQ(g_party.members[2], -1);
  EXPECT_EQ(g_party.memberCount, 3);
  EXPECT_EQ(PartyTrailStepOf(12), -1);
  EXPECT_EQ(AddPartyMember(20, 120, false), 1) << "the emptied slot takes a newcomer";
  EXPECT_EQ(PartyTrailStepOf(20), 41);
}

TEST_F(PartyTrail, WaterSplashesOnEntryAndWadesAtMostEveryTenTicks) {
  CreatePartyTrail(v);
  walk_to(1010, 500);
  EXPECT_EQ(snd.count(9010), 1);
  // Wading waits 19 ticks after the splash, then comes every 10.
  for (int t = 1; t <= 40; ++t) {
    g_now = 100 + t;
    v.body.facing = t & 255;  // turning keeps the leader "moving"
    StepPartyTrail(v);
  }
  EXPECT_EQ(snd.count(9010), 1);
  EXPECT_EQ(snd.count(9200), 3) << "at 119, 129 and 139";
  // Standing still plays nothing more.
  const size_t before = snd.played.size();
  for (int t = 41; t <= 80; ++t) {
    g_now = 100 + t;
    StepPartyTrail(v);
  }
  EXPECT_EQ(snd.played.size(), before);
  // Out and back in splashes again.
  walk_to(900, 500);
  walk_to(1020, 500);
  EXPECT_EQ(snd.count(9010), 2);
}

TEST_F(PartyTrail, TheLiquidLoopStartsOnceAndStopsOnLeaving) {
  CreatePartyTrail(v);
  walk_to(2010, 500);
  walk_to(2040, 500);
  walk_to(2080, 500);
  EXPECT_EQ(snd.count(50370), 1);
  EXPECT_EQ(g_party.liquidLoop, 1);
  walk_to(1500, 500);
  ASSERT_EQ(snd.stopped.size(), 1u);
  EXPECT_EQ(snd.stopped[0], 50370);
  EXPECT_EQ(g_party.liquidLoop, 0);
  EXPECT_EQ(g_party.liquidTag, -1);
}

TEST_F(PartyTrail, FootstepsByFloorKindAreNeverCloserThanEightTicks) {
  struct Case {
    int special;
    int hit_thing;
    int z;
    int expected;
  };
  const Case cases[] = {
      {2, -1, 0, 9030}, {5, -1, 0, 9020}, {11, -1, 0, 32351}, {0, -1, 0, 0},
      {0, 7, 10, 9070},  // standing on a creature in its death or item sequence
      {0, 8, 10, 9000},  // on another thing
  };
  for (const Case& c : cases) {
    snd.played.clear();
    g_special[1] = c.special;
    v.body.hitThing = c.hit_thing;
    v.body.z = c.z;
    CreatePartyTrail(v);
    g_party.footstepTime = 0;
    // Standing still for 30 ticks: footsteps are not gated by movement.
    for (int t = 0; t < 30; ++t) {
      g_now = 100 + t;
      StepPartyTrail(v);
    }
    if (!c.expected) {
      EXPECT_TRUE(snd.played.empty()) << c.special;
      continue;
    }
    ASSERT_EQ(snd.count(c.expected), 4) << c.special << " " << c.hit_thing;  // 100, 108, 116, 124
  }
  // The pace runs on a silent floor too: stepping onto a sounding floor
  // 4 ticks after a silent step waits for the next beat.
  snd.played.clear();
  g_special[1] = 0;
  CreatePartyTrail(v);
  g_party.footstepTime = 0;
  g_now = 100;
  StepPartyTrail(v);
  g_special[1] = 2;
  g_now = 104;
  walk_to(501, 500);
  for (int t = 104; t < 112; ++t) {
    g_now = t;
    StepPartyTrail(v);
    EXPECT_EQ(snd.count(9030), t < 108 ? 0 : 1) << "tick " << t;
  }
}

TEST_F(PartyTrail, WalksOverMembersFindTheFirstAndSkipEmptySlots) {
  CreatePartyTrail(v);
  EXPECT_EQ(AnyPartyMember(IsEngagingPredicate), 0);
  EXPECT_EQ(FindPartyMember(IsEngagingPredicate), -1);
  avatar(30, 1, AS_MOVING);
  avatar(31, 2, AS_SPECIAL);
  avatar(32, 3, AS_DEAD);
  for (int h : {30, 31, 32}) AddPartyMember(h, h - 29, false);
  RemovePartyMember(30);
  EXPECT_EQ(FindPartyMember(IsStanceSixStatePredicate), 31);
  EXPECT_EQ(AnyPartyMember(IsStanceSixStatePredicate), 1);
  static int visited;
  visited = 0;
  ForEachPartyMember([](AvatarRecord*) { return ++visited, 0; });
  EXPECT_EQ(visited, 2);
  // A swap trades steps and places.
  SwapPartyMembers(31, 32);
  EXPECT_EQ(g_party.members[1], 32);
  EXPECT_EQ(g_party.members[2], 31);
  EXPECT_EQ(PartyTrailStepOf(31), 41);
  EXPECT_EQ(PartyTrailStepOf(32), 43);
  uint8_t cursor = 0;
  EXPECT_EQ(*SetPartyCursor(&cursor, 4), 4);
}

TEST_F(PartyTrail, CopiedStepsFaceBackNewestFirst) {
  CreatePartyTrail(v);
  walk_to(500, 540);
  walk_to(500, 580);
  ViewerState out[60];
  EXPECT_EQ(CopyTrailSteps(out, 60, 77), TRAIL_STEPS);
  EXPECT_EQ(out[0].body.x, 500 << 8);
  EXPECT_EQ(out[0].body.y, 580 << 8);
  EXPECT_EQ(out[1].body.y, 540 << 8);
  EXPECT_EQ(out[0].body.facing, 128);
  EXPECT_EQ(out[0].body.thing, 77);
  EXPECT_EQ(out[0].body.width, viewer.body.width);
  FreePartyTrail();
  EXPECT_EQ(CopyTrailSteps(out, 5, 0), 0);
}

// The retreat copies a record wholesale into the viewer: every field of a
// copied record is written, the body's heights and hit mark from the step.
TEST_F(PartyTrail, CopiedStepsLeaveNoFieldUnwritten) {
  CreatePartyTrail(v);
  v.body.floor = 5;
  v.body.ceiling = 130;
  v.body.hitMark = 2;
  walk_to(500, 540);
  ViewerState out[3];
  std::memset(out, 0xA5, sizeof out);
  ASSERT_EQ(CopyTrailSteps(out, 2, 9), 2);
  EXPECT_EQ(out[0].body.floor, 5);
  EXPECT_EQ(out[0].body.ceiling, 130);
  EXPECT_EQ(out[0].body.hitMark, 2);
  EXPECT_EQ(out[0].velX, 0);
  EXPECT_EQ(out[0].airborne, 0);
  EXPECT_EQ(out[1].body.y, 500 << 8) << "the step before the walk";
  EXPECT_EQ(out[1].body.floor, 0);
  EXPECT_EQ(out[1].body.ceiling, 0);
  EXPECT_EQ(out[1].body.hitMark, 0);
  EXPECT_EQ(out[2].body.floor, static_cast<int32_t>(0xA5A5A5A5)) << "no record past n";
}

}  // namespace

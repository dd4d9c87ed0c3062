// The steps that move avatars with the level's collision, and the floor's
// hazards, over a level of three rooms in a row: plain, special 66 and
// special 65.
#include <gtest/gtest.h>

#include <array>

#include "../engine3d/things_fixture.h"
#include "actors/avatars.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/scene.h"
#include "platform/random.h"

namespace {

levelmaker::RawLevel hazard_rooms() {
  levelmaker::Maker m;
  levelmaker::SectorDef plain, water, fire;
  water.sector.special = 66;
  fire.sector.special = 65;
  const int a = m.add_sector(plain), b = m.add_sector(water), c = m.add_sector(fire);
  m.rect(a, 0, 0, 256, 256);
  m.rect(b, 256, 0, 512, 256);
  m.rect(c, 512, 0, 768, 256);
  m.thing(64, 64, 0, 1);
  return m.build();
}

class Moves : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    enter_things(hazard_rooms(), -1);
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    game_srand(3);
  }
  void TearDown() override {
    for (int16_t h : slots_)
      if (h != -1) DestroyAvatar(h);
    set_avatar_slots_override(nullptr);
    ThingsFixture::TearDown();
    dv::forget_avatar_records();
  }
  AvatarRecord* make(int x, int y, int realm = 1, int kind = 17) {
    const int slot = CreateAvatar(0, kind, x, y, 0, 0, slots_.data(), realm);
    return slot < 0 ? nullptr : avatar_record(slots_[slot]);
  }
  std::array<int16_t, AVATAR_SLOTS> slots_{};
};

TEST_F(Moves, WithinReachOnlyTurns) {
  AvatarRecord* a = make(100, 100);
  ASSERT_NE(a, nullptr);
  int32_t blocker = 5;
  EXPECT_EQ(MoveAvatarToward(a, 20, 100, 120, 20, 8, 2, nullptr, &blocker), 0);
  EXPECT_EQ(blocker, -1);
  EXPECT_EQ(+mythings[a->thing].x, 100);
  EXPECT_EQ(+mythings[a->thing].y, 100);
  EXPECT_EQ(+mythings[a->thing].facing, approx_angle_to(100, 100, 100, 120, 3));
}

TEST_F(Moves, WalkersStayOutOfDeepWaterFliersDoNot) {
  AvatarRecord* walker = make(250, 60);
  AvatarRecord* flier = make(250, 200);
  ASSERT_TRUE(walker && flier);
  flier->set_bit(AB_FLYING, true);
  for (int i = 0; i < 6; ++i) {
    MoveAvatarToward(walker, 100, 350, 60, 0, 8, 0, nullptr, nullptr);
    MoveAvatarToward(flier, 100, 350, 200, 0, 8, 0, nullptr, nullptr);
  }
  EXPECT_LT(+mythings[walker->thing].x, 256);
  EXPECT_GT(+mythings[flier->thing].x, 256);
  // In the open the walker moves a step at a time.
  AvatarRecord* c = make(50, 128);
  EXPECT_EQ(MoveAvatarToward(c, 100, 150, 128, 0, 8, 0, nullptr, nullptr), 0);
  EXPECT_EQ(+mythings[c->thing].x, 58);
}

TEST_F(Moves, FloorSpecialsKillTheCharacterless) {
  AvatarRecord* fire = make(600, 128);
  AvatarRecord* safe = make(100, 128);
  ASSERT_TRUE(fire && safe);
  light_clock = 10;
  ApplyFloorHazard(fire);
  ApplyFloorHazard(safe);
  EXPECT_EQ(fire->state, AS_DEAD);
  EXPECT_EQ(safe->state, 0);
  // Between the fifth frames nothing burns.
  AvatarRecord* later = make(620, 128);
  light_clock = 11;
  ApplyFloorHazard(later);
  EXPECT_EQ(later->state, 0);
}

TEST_F(Moves, MissilesAndEffects) {
  AvatarRecord* s = make(100, 100, 4);
  AvatarRecord* t = make(200, 100, 5);
  SetAvatarTarget(s, t->handle);
  const int slot = SpawnMissile(s, 10001, 17, 12);
  ASSERT_GE(slot, 0);
  AvatarRecord* m = avatar_record(slots_[slot]);
  EXPECT_EQ(m->behaviourType, 10);
  EXPECT_EQ(m->hitAmount, 12);
  EXPECT_EQ(m->target, t->handle);
  EXPECT_EQ(m->area.missile.shooter, s->handle);
  EXPECT_EQ(m->realm, 4);
  // Facing the target from its start at the shooter's side.
  EXPECT_EQ(+mythings[m->thing].facing, approx_angle_to(mythings[m->thing].x, mythings[m->thing].y, 200, 100, 4));
  // The shooter destroyed: the missile forgets it.
  DestroyAvatar(s->handle);
  EXPECT_EQ(m->area.missile.shooter, -1);
  const int e = SpawnEffectAvatar(t, 10002, 17);
  ASSERT_GE(e, 0);
  AvatarRecord* horse = avatar_record(slots_[e]);
  EXPECT_EQ(horse->behaviourType, 14);
  EXPECT_EQ(horse->target, -1);
  EXPECT_EQ(+mythings[horse->thing].facing, 32);
}

TEST_F(Moves, MeleeRoundFollowsTheStancePlan) {
  // A kind-15 monster without a character walks its plan 1, 5, 1, 1, 2, 1.
  AvatarRecord* a = make(100, 100, 1, 15);
  const int want[] = {5, 1, 1, 2, 1, 1, 5};
  for (int w : want) {
    AvatarMeleeRound(a);
    EXPECT_EQ(a->stance(), w);
  }
  // A kind without a row takes the common plan.
  AvatarRecord* b = make(120, 100, 1, 566);
  AvatarMeleeRound(b);
  EXPECT_EQ(b->stance(), 1);
  AvatarMeleeRound(b);
  EXPECT_EQ(b->stance(), 2);
}

TEST_F(Moves, AGuardLeftFromAnEarlierExchangeDoesNotFreezeAMelee) {
  // A chase enters melee (state 9) with whatever stance the last exchange
  // left: here the guard (1) or none (0). Holding the initiative, the
  // avatar must strike in time instead of raising its guard for ever while
  // its opponent waits for it.
  for (int left : {0, 1}) {
    AvatarRecord* a = make(100, 100, 1, 15);
    AvatarRecord* b = make(150, 100, 2, 15);
    ASSERT_TRUE(a && b);
    SetAvatarTarget(a, b->handle);
    SetAvatarTarget(b, a->handle);
    SetAvatarStance(a, left);
    SetAvatarStance(b, 2);
    a->state = b->state = AS_COMBAT;
    SetAvatarSequence(a, 2, 2);
    SetAvatarSequence(b, 2, 2);
    GiveInitiative(a);
    ASSERT_EQ(a->engagement, 1) << left;
    ASSERT_EQ(b->engagement, 0) << left;
    bool struck = false;
    for (int round = 0; round < 20 && !struck; ++round) {
      AvatarMeleeRound(a);
      AvatarMeleeRound(b);
      for (const AvatarRecord* x : {a, b}) {
        const int seq = mythings[x->thing].sequence();
        struck = struck || seq == 3 || seq == 4;
      }
    }
    EXPECT_TRUE(struck) << "stance " << left;
    DestroyAvatar(a->handle);
    DestroyAvatar(b->handle);
  }
}

}  // namespace

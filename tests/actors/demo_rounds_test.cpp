// The demo's first scene's avatars in the demo level, fought out in-process
// with a combat round started every tenth frame through the actors' own
// call (ResetRoundAttacks, as the adventure combat mode starts its rounds):
// the hall's monsters against the keep's watch, who fight back. Outside a
// combat round a blow wounds nobody, so only such rounds give deaths: each
// side loses avatars, and the hall's hellhound, killing in its fierce
// stances or with its fire, leaves a burning corpse.
#include <gtest/gtest.h>

#include "crowd_fixture.h"
#include "platform/random.h"

namespace {

constexpr int kHall = 23, kGoblins = 5, kWatch = 40;

class DemoRounds : public CrowdFixture {
 protected:
  void SetUp() override {
    CrowdFixture::SetUp();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "'"), 0);
    ASSERT_EQ(enter("wads\\demo.wad"), "");
    init_things(-1);
    start_crowd();
    // The hall and its goblins at peace with each other, hostile to the
    // scout; the watch, a power beyond the map's realms, is hostile to all
    // but itself whatever the matrix says.
    for (int a : {kHall, kGoblins, 0})
      for (int b : {kHall, kGoblins, 0}) RealmStatus[a][b] = (a == 0) == (b == 0) ? 5 : 0;
    for (int b : {kHall, kGoblins, 0}) RealmStatus[kWatch][b] = 0;
  }
  // demo1's avatar lines with the hit points of the demo's character files;
  // the watch and the scout stand to fight (type 2), the guard dog hunts
  // (type 7, as it does off its round).
  void populate() {
    struct Line {
      int kind, x, y, facing, type, realm, hp;
    } const lines[] = {{45, 256, 300, 64, 2, 0, 10},        {124, 300, 300, 0, 2, kGoblins, 7},
                       {45, 200, 340, 192, 2, kWatch, 5},    {45, 230, 360, 192, 2, kWatch, 7},
                       {45, 260, 340, 192, 2, kWatch, 16},   {32, 120, 440, 64, 7, kHall, 34},
                       {129, 64, 64, 64, 7, kHall, 8},       {141, 230, 300, 0, 6, kHall, 8},
                       {15, 650, 590, 192, 12, kHall, 22},   {36, 256, 650, 192, 11, kHall, 50},
                       {139, 1300, 200, 192, 9, kHall, 34}, {33, 1000, 650, 128, 8, kHall, 12}};
    for (const Line& l : lines) ASSERT_NE(add(l.kind, l.x, l.y, l.facing, l.type, l.realm, l.hp), nullptr) << l.kind;
  }
};

// Under these seeds the hellhound kills within 1200 frames in a way that
// burns its victim (in a fierce stance or with its fire); under others its
// kills fall in other stances, or come later.
TEST_F(DemoRounds, EachSideLosesAndTheHellhoundLeavesABurningCorpse) {
  for (uint32_t seed : {2u, 5u, 7u}) {
    SCOPED_TRACE(seed);
    destroy_crowd();
    game_srand(seed);
    populate();
    for (int frame = 0; frame < 1200; ++frame) tick(frame);
    int dead_hall = 0, dead_watch = 0, burning = 0;  // the scout counts with the watch
    for (int16_t h : slots_) {
      const AvatarRecord* a = avatar_record(h);
      if (!a || a->state != AS_DEAD) continue;
      if (a->realm == kHall || a->realm == kGoblins) ++dead_hall;
      else ++dead_watch;
      // The hellhound's victim: the burning corpse's kind and machine.
      burning += a->kind == 409 && a->behaviourType == 10;
    }
    EXPECT_GT(dead_hall, 0);
    EXPECT_GT(dead_watch, 0);
    EXPECT_GT(burning, 0);
  }
}

}  // namespace

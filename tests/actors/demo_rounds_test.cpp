// The demo's first scene's avatars in the demo level, fought out in-process
// with a combat round started every tenth frame through the actors' own
// call (ResetRoundAttacks, as the adventure combat mode starts its rounds):
// the hall's monsters against the keep's watch, here fighting back instead
// of wandering pacified. Outside a combat round a blow wounds nobody, so
// only such rounds give deaths: each side loses avatars, and the hall's
// hellhound, killing in its fierce stances, leaves a burning corpse.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "../engine3d/things_fixture.h"
#include "actors/avatars.h"
#include "actors/monsters.h"
#include "engine3d/scene.h"
#include "engine3d/viewer.h"
#include "gamestate/records.h"
#include "platform/random.h"
#include "platform/services/adventures.h"
#include "platform/services/services.h"

namespace {

// Character records by handle: hit points, armour 10, a to-hit of 20 and
// one attack; a hit takes 3 points.
class Characters : public NullAdventures {
 public:
  std::map<int, std::array<uint8_t, 173>> records;
  int next = 1;
  int add(int hp) {
    std::array<uint8_t, 173> r{};
    r[5] = r[6] = 12;
    r[72] = r[79] = static_cast<uint8_t>(hp);
    r[74] = 10;
    r[81] = 20;
    r[109] = 1;
    records[next] = r;
    return next++;
  }
  uint8_t* CharacterRecordBytes(int h) override {
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second.data();
  }
  int RollMeleeDamage(int, int target, int) override {
    uint8_t* r = CharacterRecordBytes(target);
    if (!r) return 0;
    r[72] = static_cast<uint8_t>(r[72] > 3 ? r[72] - 3 : 0);
    return 3;
  }
};

constexpr int kHall = 23, kGoblins = 5, kWatch = 40;

class DemoRounds : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "'"), 0);
    ASSERT_EQ(enter("wads\\demo.wad"), "");
    init_things(-1);
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    set_adventures(&chars_);
    gameClock = 100;
    frameCounter = 1000;
    HomeRealm = -2;
    viewer.body.thing = -1;
    // The hall and its goblins at peace with each other, hostile to the
    // scout; the watch, a power beyond the map's realms, is hostile to all
    // but itself whatever the matrix says.
    for (int a : {kHall, kGoblins, 0})
      for (int b : {kHall, kGoblins, 0}) RealmStatus[a][b] = (a == 0) == (b == 0) ? 5 : 0;
    for (int b : {kHall, kGoblins, 0}) RealmStatus[kWatch][b] = 0;
    InstallMonsterMachines();
  }
  void TearDown() override {
    for (int i = 0; i < AVATAR_SLOTS; ++i)
      if (slots_[i] != -1) DestroyAvatar(slots_[i]);
    set_avatar_slots_override(nullptr);
    for (int t = 1; t <= 14; ++t) set_avatar_machine(t, nullptr);
    set_adventures(nullptr);
    ThingsFixture::TearDown();
    dv::forget_avatar_records();
  }
  // demo1's avatar lines with the hit points of the demo's character files;
  // the watch and the scout stand to fight (type 2), the guard dog hunts
  // (type 7, as it does off its round).
  void populate() {
    struct Line {
      int kind, x, y, facing, type, realm, hp;
    } const lines[] = {{45, 256, 300, 64, 2, 0, 10},        {21, 300, 300, 0, 2, kGoblins, 7},
                       {45, 200, 340, 192, 2, kWatch, 5},    {45, 230, 360, 192, 2, kWatch, 7},
                       {45, 260, 340, 192, 2, kWatch, 16},   {32, 120, 440, 64, 7, kHall, 34},
                       {129, 64, 64, 64, 7, kHall, 8},       {141, 420, 120, 128, 6, kHall, 8},
                       {15, 650, 590, 192, 12, kHall, 22},   {36, 256, 650, 192, 11, kHall, 50},
                       {139, 1300, 200, 192, 9, kHall, 34}, {33, 1000, 650, 128, 8, kHall, 12}};
    for (const Line& l : lines) {
      const int slot = CreateAvatar(0, l.kind, l.x, l.y, l.facing, l.type, slots_.data(), l.realm);
      ASSERT_GE(slot, 0) << l.kind;
      avatar_record(slots_[slot])->character = static_cast<int16_t>(chars_.add(l.hp));
    }
  }
  std::array<int16_t, AVATAR_SLOTS> slots_{};
  Characters chars_;
};

// Under these seeds the hellhound kills in a fierce stance within 1200
// frames (under others its kills all fall in other stances).
TEST_F(DemoRounds, EachSideLosesAndTheHellhoundLeavesABurningCorpse) {
  for (uint32_t seed : {13u, 14u, 16u}) {
    SCOPED_TRACE(seed);
    for (int16_t& h : slots_)
      if (h != -1) DestroyAvatar(h);
    game_srand(seed);
    populate();
    for (int frame = 0; frame < 1200; ++frame) {
      ++frameCounter;
      ++gameClock;
      if (frame % 10 == 0)
        for (int16_t h : slots_)
          if (AvatarRecord* a = avatar_record(h)) ResetRoundAttacks(a);
      TickSceneAvatars(slots_.data());
    }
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

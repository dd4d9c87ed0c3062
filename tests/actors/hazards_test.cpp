// The floors that hurt and the floors walkers keep out of, over a row of
// rooms with the level's specials: burning floors (5, 7, 9, 62) hurt
// characters standing on them unless the character is warded, special 65
// hurts at any height, 66 only on the floor; walkers do not step into 61,
// 62 and 66.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "../engine3d/things_fixture.h"
#include "actors/avatars.h"
#include "actors/party_missiles.h"
#include "engine3d/fixed_math.h"
#include "engine3d/level.h"
#include "gamestate/charstore.h"
#include "platform/random.h"
#include "platform/services/adventures.h"
#include "testkit/service_bases.h"

namespace {

// Each special room has a plain one before it.
constexpr int kSpecials[] = {0, 5, 0, 7, 0, 9, 0, 62, 0, 65, 0, 66, 0, 61};

// Room i of the row covers x from i * 256 to (i + 1) * 256 and y from 0 to 256. Special 5 is at
// index 1, so its room runs from x 256 to 512, with the plain room 0 to its west.
levelmaker::RawLevel special_rooms() {
  levelmaker::Maker m;
  for (size_t i = 0; i < std::size(kSpecials); ++i) {
    levelmaker::SectorDef d;
    d.sector.special = static_cast<int16_t>(kSpecials[i]);
    d.sector.ceiling = 256;
    const int s = m.add_sector(d);
    m.rect(s, static_cast<int>(i) * 256, 0, static_cast<int>(i + 1) * 256, 256);
  }
  m.thing(64, 64, 0, 1);
  return m.build();
}
// Gives the x of the middle of the first room with this special: 62 is at index 7, so 7 * 256 +
// 128 = 1920. Asked for 0 it gives the first plain room, at 128. A special outside the row gives
// -1, which the callers do not check, so a new case needs its special in kSpecials.
int room_x(int special) {
  for (size_t i = 0; i < std::size(kSpecials); ++i)
    if (kSpecials[i] == special) return static_cast<int>(i) * 256 + 128;
  return -1;
}

class Records : public testkit::AdventuresBase {
 public:
  std::map<int, std::array<uint8_t, CHARACTER_RECORD_SIZE>> records;
  int next = 1;
  // Bytes other than the two hit point fields stay zero, so a new character has neither ward nor
  // resistance until a case writes them. Handles count up from 1 and are not used again within a
  // test.
  int add(int hp) {
    std::array<uint8_t, CHARACTER_RECORD_SIZE> r{};
    SetCharacterField16(r.data(), charrec::HIT_POINTS, hp);
    SetCharacterField16(r.data(), charrec::FULL_HIT_POINTS, hp);
    records[next] = r;
    return next++;
  }
  // The pointer leads into the map's own record, so writes through it change the character. A
  // std::map does not move its elements, so the pointer outlives later calls of add.
  uint8_t* CharacterRecordBytes(int h) override {
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second.data();
  }
};

class Hazards : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    enter_things(special_rooms(), -1);
    // The array starts out as zeros, while the free slot is marked by -1, so it must be filled
    // before the first avatar is made.
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    set_adventures(&records_);
    game_srand(5);
  }
  // The avatars go while the slots and the level still stand. The overrides are then taken back
  // because they point at members that end with the fixture.
  void TearDown() override {
    for (int16_t h : slots_)
      if (h != -1) DestroyAvatar(h);
    set_avatar_slots_override(nullptr);
    set_adventures(nullptr);
    ThingsFixture::TearDown();
    dv::forget_avatar_records();
  }
  AvatarRecord* make(int x, int y, int realm = 1) {
    // CreateAvatar answers with an index into the slots, not a handle; the handle is read from the
    // slot.
    const int slot = CreateAvatar(0, 15, x, y, 0, 0, slots_.data(), realm);
    return slot < 0 ? nullptr : avatar_record(slots_[slot]);
  }
  std::array<int16_t, AVATAR_SLOTS> slots_{};
  Records records_;
};

TEST_F(Hazards, BurningFloorsWardsHeightsAndTheCharacterless) {
  struct Case {
    const char* what;
    int special;
    int hp;  // 0: no character
    // The first two become bytes of the character's record; the third is the z the body is placed
    // at.
    int ward, resistance, above;
    int32_t clock;
    int lost;  // hit points lost (-1: dies)
    bool burnt;
  } cases[] = {
      {"plain floor", 0, 10, 0, 0, 0, 10, 0, false},
      {"burning 5", 5, 10, 0, 0, 0, 10, 1, false},
      {"burning 7", 7, 10, 0, 0, 0, 10, 1, false},
      {"burning 9", 9, 10, 0, 0, 0, 10, 1, false},
      {"burning 62", 62, 10, 0, 0, 0, 10, 1, false},
      {"warded", 5, 10, 1, 0, 0, 10, 0, false},
      {"above the flames", 5, 10, 0, 0, 12, 10, 0, false},
      {"fully resistant", 5, 10, 0, 100, 0, 10, 0, false},
      {"between the fifth frames", 5, 10, 0, 0, 0, 11, 0, false},
      {"burnt to death", 5, 1, 0, 0, 0, 10, -1, true},
      {"no character on fire", 5, 0, 0, 0, 0, 10, 0, false},
      {"65 at any height", 65, 10, 0, 0, 12, 10, 1, false},
      {"65 kills the characterless", 65, 0, 0, 0, 0, 10, -1, false},
      {"66 on the floor", 66, 10, 0, 0, 0, 10, 1, false},
      {"66 above it", 66, 10, 0, 0, 12, 10, 0, false},
      {"66 kills the characterless", 66, 0, 0, 0, 0, 10, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AvatarRecord* a = make(room_x(c.special), 128);
    ASSERT_NE(a, nullptr);
    if (c.above) place_thing(a->thing, room_x(c.special), 128, c.above, 0);
    // With hp 0 the avatar keeps no character, so such a case can check only whether it lives or
    // dies.
    if (c.hp) {
      a->character = static_cast<int16_t>(records_.add(c.hp));
      uint8_t* r = avatar_character(a);
      r[charrec::ADJUST + charrec::ADJ_FLOOR_IMMUNE] = static_cast<uint8_t>(c.ward);
      r[charrec::ADJUST + charrec::ADJ_MAGIC_RESISTANCE] = static_cast<uint8_t>(c.resistance);
    }
    // The clock decides whether a burning floor bites: on special 5 the same character loses a
    // point at 10 and none at 11.
    light_clock = c.clock;
    ApplyFloorHazard(a);
    if (c.lost < 0) {
      EXPECT_EQ(a->state, AS_DEAD);
      EXPECT_EQ(a->sequence, SEQ_DEATH);
      if (c.hp) {
        // Death leaves exactly 0 hit points: the character burnt to death starts with 1.
        EXPECT_EQ(CharacterField16(avatar_character(a), charrec::HIT_POINTS), 0);
      }
    } else {
      EXPECT_NE(a->state, AS_DEAD);
      if (c.hp) {
        EXPECT_EQ(CharacterField16(avatar_character(a), charrec::HIT_POINTS), c.hp - c.lost);
      }
    }
    // Checked in every case, since the mark belongs to death by fire: the deaths on 65 and 66 must
    // leave it clear, and so must a burn that is survived.
    EXPECT_EQ((a->flags & AF_BURNT) != 0, c.burnt);
    a->character = -1;
    DestroyAvatar(a->handle);
  }
}

TEST_F(Hazards, WalkersKeepOutOf61_62And66FliersDoNot) {
  struct Case {
    int special;
    bool flier;
    bool enters;
  } cases[] = {{61, false, false}, {62, false, false}, {66, false, false}, {65, false, true},
               {5, false, true},   {61, true, true},   {62, true, true},   {66, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.special << (c.flier ? " flier" : " walker"));
    // The room's west border. For special 5 that is 384 - 128 = 256, so the avatar starts at 236
    // in the plain room and heads for 296, inside the special one.
    const int edge = room_x(c.special) - 128;
    AvatarRecord* a = make(edge - 20, 128);
    ASSERT_NE(a, nullptr);
    a->set_bit(AB_FLYING, c.flier);
    for (int i = 0; i < 8; ++i) MoveAvatarToward(a, 60, edge + 40, 128, 0, 8, 0, nullptr, nullptr);
    // Standing exactly on the border counts as not having entered.
    EXPECT_EQ(mythings[a->thing].x > edge, c.enters) << +mythings[a->thing].x;
    DestroyAvatar(a->handle);
  }
}

// A party member on a hurting floor that finds a foe within reach and
// fights it in the same tick is hurt by the floor once in that tick.
TEST_F(Hazards, APartyMemberTakesTheFloorsHurtOnceATickWhateverItTurnsTo) {
  InstallPartyMissileMachines();
  HomeRealm = -2;
  struct Case {
    const char* what;
    int state;
    bool targeted;
  } cases[] = {{"looking out", 8, false}, {"closing in", AS_MOVING, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int x = room_x(65);
    // The middle of room 65 is x 2432, so the two stand at 2402 and 2462, both on the hurting
    // floor and 60 apart, within the reach of 90 set below. Their realms differ, 1 against 40.
    AvatarRecord* a = make(x - 30, 128);
    AvatarRecord* foe = make(x + 30, 128, 40);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(foe, nullptr);
    for (AvatarRecord* r : {a, foe}) {
      mythings[r->thing].height = 56;
      mythings[r->thing].width = 32;
    }
    SetAvatarBehaviour(a, BEHAVIOUR_PARTY_MEMBER);
    // The machine is set up before the fields below are written, so that its set-up cannot
    // overwrite the test's values.
    InitAvatarType(a);
    a->area.member.followSource = nullptr;
    a->reach = 90;
    a->character = static_cast<int16_t>(records_.add(10));
    a->state = static_cast<uint8_t>(c.state);
    // Without a target the avatar has to find the foe during the tick; with one it starts already
    // closing in.
    if (c.targeted) SetAvatarTarget(a, foe->handle);
    light_clock = 10;
    RunAvatarThink(a, a->state);
    // Shows that the first case did turn to the foe within this one tick; otherwise the hit point
    // check would prove little.
    EXPECT_EQ(a->target, foe->handle);
    // One hurt takes 10 to 9; a second one, from the state it turned to, would leave 8.
    EXPECT_EQ(CharacterField16(avatar_character(a), charrec::HIT_POINTS), 9);
    a->character = -1;
    DestroyAvatar(a->handle);
    DestroyAvatar(foe->handle);
  }
  // This fixture's TearDown does not clear the machines, so the test takes out what it installed,
  // lest later tests find them.
  for (int t = 1; t <= 14; ++t) set_avatar_machine(t, nullptr);
}

}  // namespace

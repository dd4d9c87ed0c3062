// The set-up of the tests that fight out a crowd of monsters in a level:
// character records of the tests' own (hit points, armour 10, a to-hit of
// 20, one attack, every hit taking 3 points), the avatar slots, the clocks,
// no viewer thing and the monster machines; and the frame that ticks the
// crowd with a combat round started every tenth frame through the actors'
// own call (ResetRoundAttacks, as the adventure combat mode starts its
// rounds).
#pragma once
#include <array>
#include <map>

#include "../engine3d/things_fixture.h"
#include "actors/avatars.h"
#include "actors/monsters.h"
#include "engine3d/scene.h"
#include "engine3d/viewer.h"
#include "gamestate/records.h"
#include "platform/services/adventures.h"
#include "platform/services/services.h"
#include "testkit/service_bases.h"

// Character records by handle.
class CrowdCharacters : public testkit::AdventuresBase {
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

class CrowdFixture : public ThingsFixture {
 protected:
  // Once the level is entered: empty slots, the characters, the clocks, no
  // viewer thing and no home realm, the monster machines.
  void start_crowd() {
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    set_adventures(&chars_);
    gameClock = 100;
    frameCounter = 1000;
    HomeRealm = -2;
    viewer.body.thing = -1;
    InstallMonsterMachines();
  }
  void TearDown() override {
    destroy_crowd();
    set_avatar_slots_override(nullptr);
    for (int t = 1; t <= 14; ++t) set_avatar_machine(t, nullptr);
    set_adventures(nullptr);
    ThingsFixture::TearDown();
    dv::forget_avatar_records();
  }
  void destroy_crowd() {
    for (int16_t& h : slots_)
      if (h != -1) DestroyAvatar(h);
  }
  // An avatar of the kind and machine with a character of hp hit points,
  // or null when the slots or the things are full.
  AvatarRecord* add(int kind, int x, int y, int facing, int type, int realm, int hp) {
    const int slot = CreateAvatar(0, kind, x, y, facing, type, slots_.data(), realm);
    if (slot < 0) return nullptr;
    AvatarRecord* a = avatar_record(slots_[slot]);
    a->character = static_cast<int16_t>(chars_.add(hp));
    return a;
  }
  // One frame of the crowd (frame counted from 0).
  void tick(int frame) {
    ++frameCounter;
    ++gameClock;
    if (frame % 10 == 0)
      for (int16_t h : slots_)
        if (AvatarRecord* a = avatar_record(h)) ResetRoundAttacks(a);
    TickSceneAvatars(slots_.data());
  }
  std::array<int16_t, AVATAR_SLOTS> slots_{};
  CrowdCharacters chars_;
};

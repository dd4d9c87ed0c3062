// The avatars over a small level: slots, creation and destruction, level of
// detail, remap restore, the tick, the shared steps, the sound slots and the
// attack, damage and death rules, with characters, sound and the network
// session stood in for by recording services.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "../engine3d/things_fixture.h"
#include "actors/avatars.h"
#include "actors/monsters.h"
#include "actors/scene_actors.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/dice.h"
#include "platform/random.h"
#include "platform/services/adventures.h"
#include "platform/services/net_session.h"
#include "platform/services/services.h"
#include "platform/services/sound.h"
#include "testkit/service_bases.h"

namespace {

// Characters as plain 173-byte records by handle 1.., a fixed melee damage.
class FakeCharacters : public testkit::AdventuresBase {
 public:
  std::map<int, std::array<uint8_t, 173>> records;
  std::vector<int> released;
  int melee_damage = 2;
  int next = 1;
  int add(int hp, int thing_kind = 15, int attacks = 1) {
    std::array<uint8_t, 173> r{};
    r[3] = static_cast<uint8_t>(thing_kind & 0xFF);
    r[4] = static_cast<uint8_t>(thing_kind >> 8);
    r[5] = 12;  // strength
    r[6] = 12;  // dexterity
    r[72] = static_cast<uint8_t>(hp & 0xFF);
    r[73] = static_cast<uint8_t>((hp >> 8) & 0xFF);
    r[74] = 10;  // armour class
    r[79] = r[72];
    r[80] = r[73];
    r[81] = 20;  // thac0
    r[109] = static_cast<uint8_t>(attacks);
    records[next] = r;
    return next++;
  }
  uint8_t* CharacterRecordBytes(int h) override {
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second.data();
  }
  void ReleaseCharacter(int h) override { released.push_back(h); }
  // Ids name characters: id 900 + k loads a record of thing kind k; 0x7F00
  // and above stand for the regents' table records.
  int LoadStats(int32_t id, int) override {
    if (id >= 900 && id < 2000) return add(8, id - 900);
    if (id == 5000) {
      const int h = add(8, 16);
      std::array<uint8_t, 173> r = records[h];
      records.erase(h);
      records[0x7F01] = r;
      return 0x7F01;
    }
    return -1;
  }
  int RollMeleeDamage(int, int target, int) override {
    uint8_t* r = CharacterRecordBytes(target);
    int hp = static_cast<int16_t>(r[72] | (r[73] << 8)) - melee_damage;
    if (hp < 0) hp = 0;
    r[72] = static_cast<uint8_t>(hp & 0xFF);
    r[73] = static_cast<uint8_t>(hp >> 8);
    return melee_damage;
  }
};

struct Played {
  int id, range, thing;
};
class RecordingSound : public testkit::SoundBase {
 public:
  std::vector<Played> played;
  int32_t play_at_thing(int32_t id, int32_t range, int32_t thing) override {
    played.push_back({id, range, thing});
    return 0;
  }
};

struct Sent {
  int table, field, index, value;
};
class RecordingNet : public testkit::NetSessionBase {
 public:
  bool multi = true;
  std::vector<Sent> sent;
  bool IsMultiPlayerGame() override { return multi; }
  int SendMapField(int32_t t, int32_t f, int32_t i, int32_t v, int32_t) override {
    sent.push_back({t, f, i, v});
    return 0;
  }
};

class Avatars : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    enter_things(two_rooms(), -1);
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    set_adventures(&chars_);
    set_sound(&sound_);
    gameClock = 100;
    frameCounter = 1000;
    fLowResAnims = fVeryLowResAnims = 0;
    HomeRealm = -2;
    game_srand(7);
  }
  void TearDown() override {
    for (int i = 0; i < AVATAR_SLOTS; ++i)
      if (slots_[i] != -1) DestroyAvatar(slots_[i]);
    set_avatar_slots_override(nullptr);
    for (int t = 1; t <= 14; ++t) set_avatar_machine(t, nullptr);
    set_adventures(nullptr);
    set_sound(nullptr);
    set_net_session(nullptr);
    ThingsFixture::TearDown();
    dv::forget_avatar_records();
  }
  // A new avatar in the first free slot: its record.
  AvatarRecord* make(int kind = 15, int x = 100, int y = 100, int type = 0, int realm = 1) {
    const int slot = CreateAvatar(0, kind, x, y, 0, type, slots_.data(), realm);
    if (slot < 0) return nullptr;
    return avatar_record(slots_[slot]);
  }
  AvatarRecord* with_character(AvatarRecord* a, int hp, int attacks = 1) {
    a->character = static_cast<int16_t>(chars_.add(hp, a->kind, attacks));
    return a;
  }
  int slot_of(const AvatarRecord* a) const {
    for (int i = 0; i < AVATAR_SLOTS; ++i)
      if (slots_[i] == a->handle) return i;
    return -1;
  }
  std::array<int16_t, AVATAR_SLOTS> slots_{};
  FakeCharacters chars_;
  RecordingSound sound_;
};

TEST_F(Avatars, CreationFillsTheFirstFreeSlotWithItsDefaults) {
  AvatarRecord* a = make(15, 100, 100, 2, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(slot_of(a), 0);
  EXPECT_EQ(a->target, -1);
  EXPECT_EQ(a->engagement, 255);
  EXPECT_EQ(a->hitAmount, -1);
  EXPECT_EQ(a->remapRestoreTime, 0xFFFFFFFFu);
  EXPECT_EQ(a->realm, 3);
  EXPECT_EQ(+mythings[a->thing].remapGroup, 3);
  EXPECT_EQ(+mythings[a->thing].requested_kind(), 15);
  EXPECT_EQ(a->behaviourType, 2);
  // A freed slot is taken again before later ones.
  AvatarRecord* b = make();
  AvatarRecord* c = make();
  ASSERT_TRUE(b && c);
  const int hb = b->handle;
  DestroyAvatar(hb);
  EXPECT_EQ(slots_[1], -1);
  EXPECT_EQ(avatar_record(hb), nullptr);
  EXPECT_EQ(slot_of(make()), 1);
}

TEST_F(Avatars, FullSlotsOrAFullThingTableMakeNoAvatar) {
  // All 800 slots taken: the table stays as it was.
  std::array<int16_t, AVATAR_SLOTS> full;
  full.fill(5);
  EXPECT_EQ(CreateAvatar(0, 15, 100, 100, 0, 0, full.data(), 0), -1);
  for (int16_t h : full) EXPECT_EQ(h, 5);
  // The thing table full: no record left behind, the slot free.
  std::vector<int32_t> filler;
  for (int32_t t; (t = add_thing(150, 10, 10, 0)) >= 0;) filler.push_back(t);
  const int32_t before = MemLargestFree(1);
  EXPECT_EQ(CreateAvatar(0, 15, 100, 100, 0, 0, slots_.data(), 0), -1);
  EXPECT_EQ(slots_[0], -1);
  EXPECT_EQ(MemLargestFree(1), before);
}

TEST_F(Avatars, LevelOfDetailByDistanceAndMemoryMode) {
  // Kind 42 has an alias: near shows its own kind, middle the alias, far
  // the alias's resolution.
  AvatarRecord* a = make(42);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->altKind, -1);
  SetAvatarBehaviour(a, 0);
  struct Case {
    int32_t distance;
    int mode;  // 0 normal, 1 low-res animations, 2 very low
    int shown;  // 0 own, 1 alternate, 2 far, 3 unchanged
  } cases[] = {
      {38400, 0, 0}, {38401, 0, 1}, {76800, 0, 1}, {76801, 0, 2},
      {38400, 1, 1}, {38401, 1, 1}, {76800, 1, 1}, {76801, 1, 2},
      {38400, 2, 3}, {38401, 2, 1}, {76800, 2, 1}, {76801, 2, 2},
  };
  for (const Case& c : cases) {
    fLowResAnims = c.mode == 1;
    fVeryLowResAnims = c.mode == 2;
    const int want = c.shown == 0 ? a->kind : c.shown == 1 ? a->altKind : c.shown == 2 ? a->farKind : -1;
    EXPECT_EQ(AvatarLodKind(a, c.distance), want) << c.distance << " mode " << c.mode;
  }
  // A kind without alias keeps its own kind at every distance.
  AvatarRecord* b = make(15);
  ASSERT_EQ(b->altKind, -1);
  for (int32_t d : {0, 38401, 100000}) EXPECT_EQ(AvatarLodKind(b, d), -1);
}

void count_think(AvatarRecord* a, int) { ++a->stateCounter; }

TEST_F(Avatars, RemapIsRestoredOneTickAfterItsTime) {
  set_avatar_machine(2, count_think);
  AvatarRecord* a = make(15, 100, 100, 2, 4);
  SetAvatarRemap(a, 255);
  EXPECT_EQ(+mythings[a->thing].remapGroup, 255 % 37);
  a->remapRestoreTime = static_cast<uint32_t>(gameClock);
  SetAvatarRemap(a, 7);
  RunAvatarThink(a, a->state);
  EXPECT_EQ(+mythings[a->thing].remapGroup, 7);  // equal: not yet
  ++gameClock;
  RunAvatarThink(a, a->state);
  EXPECT_EQ(+mythings[a->thing].remapGroup, 4);
  EXPECT_EQ(a->remapRestoreTime, 0xFFFFFFFFu);
  // -1 never restores.
  SetAvatarRemap(a, 9);
  gameClock = 0x7FFFFFFF;
  RunAvatarThink(a, a->state);
  EXPECT_EQ(+mythings[a->thing].remapGroup, 9);
  // The flash value: -1 stored as 255.
  SetAvatarRemap(a, -1);
  EXPECT_EQ(+mythings[a->thing].remapGroup, 255);
}

int16_t* g_slots_for_spawn = nullptr;
int g_spawn_count = 0;
void spawner(AvatarRecord* a, int) {
  ++a->stateCounter;
  if (g_spawn_count-- > 0) CreateAvatar(0, 15, 150, 150, 0, 2, g_slots_for_spawn, 0);
}

TEST_F(Avatars, AnAvatarMadeDuringTheTickRunsThisFrameOnlyInALaterSlot) {
  set_avatar_machine(2, count_think);
  set_avatar_machine(3, spawner);
  g_slots_for_spawn = slots_.data();
  // Slot 0 spawns into slot 1: it runs in the same frame.
  make(15, 100, 100, 3);
  g_spawn_count = 1;
  TickSceneAvatars(slots_.data());
  AvatarRecord* late = avatar_record(slots_[1]);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->stateCounter, 1);
  // Slot 3 spawns into the freed slot 2's place... (first free: slot 2),
  // which the loop has passed: it waits for the next frame.
  make(15, 120, 120, 2);  // slot 2
  make(15, 130, 130, 3);  // slot 3
  DestroyAvatar(slots_[2]);
  g_spawn_count = 0;
  AvatarRecord* first = avatar_record(slots_[0]);
  first->behaviourType = 2;
  first->think = count_think;  // slot 0 no longer spawns
  g_spawn_count = 1;
  TickSceneAvatars(slots_.data());
  AvatarRecord* early = avatar_record(slots_[2]);
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->stateCounter, 0);
  // A type-0 avatar is never thought for, but its sounds still play.
  AvatarRecord* inert = make(15, 160, 160, 0);
  TickSceneAvatars(slots_.data());  // its fresh slots go idle
  QueueSlotSound(inert, 10000, 3, 0);
  ++frameCounter;
  TickSceneAvatars(slots_.data());
  EXPECT_EQ(inert->stateCounter, 0);
  ASSERT_FALSE(sound_.played.empty());
  EXPECT_EQ(sound_.played.back().id, 10000);
  EXPECT_EQ(sound_.played.back().thing, inert->thing);
}

TEST_F(Avatars, DestroyingClearsEveryHandleNamingIt) {
  AvatarRecord* a = make();
  AvatarRecord* b = make();
  AvatarRecord* m = make(15, 110, 110, 10);
  SetAvatarTarget(a, b->handle);
  m->area.missile.shooter = b->handle;
  m->target = b->handle;
  EXPECT_EQ(b->attackerCount, 1);
  const int hb = b->handle;
  const int thing = b->thing;
  DestroyAvatar(hb);
  EXPECT_EQ(a->target, -1);
  EXPECT_EQ(a->engagement, 255);
  EXPECT_EQ(m->area.missile.shooter, -1);
  EXPECT_EQ(m->target, -1);
  EXPECT_FALSE(+mythings[thing].linked());
  // Its target's attacker count drops with it.
  AvatarRecord* c = make();
  SetAvatarTarget(a, c->handle);
  EXPECT_EQ(c->attackerCount, 1);
  DestroyAvatar(a->handle);
  EXPECT_EQ(c->attackerCount, 0);
  // A character is handed back once.
  with_character(c, 5);
  const int ch = c->character;
  DestroyAvatar(c->handle);
  ASSERT_EQ(chars_.released.size(), 1u);
  EXPECT_EQ(chars_.released[0], ch);
}

TEST_F(Avatars, ATargetOfAnAvatarThatFlashesItsTargetsFlashes) {
  AvatarRecord* a = make();
  AvatarRecord* b = make(15, 100, 100, 2, 4);
  a->flags |= AF_FLASH_TARGETS;
  SetAvatarTarget(a, b->handle);
  // The flash value, not a realm's group (255 % 37 is realm 33's).
  EXPECT_EQ(+mythings[b->thing].remapGroup, 255);
  EXPECT_EQ(b->remapRestoreTime, static_cast<uint32_t>(gameClock) + 15);
}

TEST_F(Avatars, TurningAndStepping) {
  AvatarRecord* a = make();
  struct Case {
    int from, to, now;
  } cases[] = {{0, 5, 5}, {0, 200, 241}, {10, 10, 10}, {250, 3, 3}, {0, 100, 15}, {100, 0, 85}};
  for (const Case& c : cases) EXPECT_EQ(TurnAvatarToward(a, c.from, c.to), c.now) << c.from << "->" << c.to;
  // Within reach nothing moves.
  const int32_t x = mythings[a->thing].x, y = mythings[a->thing].y;
  EXPECT_EQ(StepAvatarToward(a, x + 10, y, 10, 4), 0);
  EXPECT_EQ(+mythings[a->thing].x, x);
  // Reach 0: no spread, a step straight on.
  EXPECT_EQ(StepAvatarToward(a, x + 40, y, 0, 4), 40);
  EXPECT_EQ(+mythings[a->thing].x, x + 4);
  EXPECT_EQ(+mythings[a->thing].y, y);
}

TEST_F(Avatars, Hostility) {
  RealmStatus[3][4] = 0x13;  // friendly level 3
  RealmStatus[3][5] = 0x02;
  struct Case {
    int a, b, hostile;
  } cases[] = {{3, 4, 0}, {3, 5, 1}, {-2, 4, 1}, {4, -2, 1}, {-2, -2, 1}, {52, 52, 0},
               {52, 3, 1}, {3, 35, 1}, {35, 35, 0}, {40, 23, 1}};
  RealmStatus[40][23] = 0x01;
  for (const Case& c : cases) EXPECT_EQ(IsHostile(c.a, c.b), c.hostile) << c.a << " " << c.b;
}

TEST_F(Avatars, NearestHostileSkipsMissilesTheFallenAndFriends) {
  RealmStatus[1][2] = 0x00;
  RealmStatus[1][3] = 0x15;
  AvatarRecord* me = make(15, 100, 100, 0, 1);
  AvatarRecord* missile = make(15, 105, 100, 10, 2);
  AvatarRecord* dead = make(15, 108, 100, 0, 2);
  dead->state = AS_DEAD;
  AvatarRecord* paused_dead = make(15, 109, 100, 0, 2);
  paused_dead->state = AS_PAUSED;
  paused_dead->savedState = AS_DISABLED;
  AvatarRecord* friendly = make(15, 110, 100, 0, 3);
  AvatarRecord* far = make(15, 200, 100, 0, 2);
  AvatarRecord* near = make(15, 150, 100, 0, 2);
  (void)missile, (void)friendly;
  EXPECT_EQ(FindNearestHostile(me), near->handle);
  near->state = AS_SPENT;
  EXPECT_EQ(FindNearestHostile(me), far->handle);
}

TEST_F(Avatars, InMeleeExactlyOneHoldsTheInitiative) {
  for (int seed = 1; seed <= 20; ++seed) {
    game_srand(static_cast<uint32_t>(seed));
    AvatarRecord* a = make(17);
    AvatarRecord* b = make(17);
    SetAvatarStance(a, 2);
    SetAvatarStance(b, 3);
    ASSERT_EQ(a->state, AS_COMBAT);
    SetAvatarTarget(a, b->handle);
    SetAvatarTarget(b, a->handle);
    const int zeros = (a->engagement == 0) + (b->engagement == 0);
    EXPECT_EQ(zeros, 1) << "seed " << seed;
    EXPECT_NE(IsAvatarFreeToAct(a), IsAvatarFreeToAct(b));
    DestroyAvatar(a->handle);
    DestroyAvatar(b->handle);
  }
}

TEST_F(Avatars, PausedAvatarsKeepStanceAndAnimationForLater) {
  AvatarRecord* a = make(17);
  a->state = AS_PAUSED;
  a->sequence = 0;
  SetAvatarStance(a, 1);
  EXPECT_EQ(a->state, AS_PAUSED);
  EXPECT_EQ(a->savedState, AS_DEFENDING);
  EXPECT_EQ(a->stance(), 1);
  SetCombatAnimation(a, 2);
  EXPECT_EQ(a->sequence, 0);
  EXPECT_EQ(a->savedSequence, 3);
  // Mid-blow, a pause waits for the blow (state 2), then rests (state 3).
  AvatarRecord* b = make(17);
  SetAvatarStance(b, 2);
  SetAvatarSequence(b, SEQ_ATTACK_A, 0);
  PauseAvatar(b);
  EXPECT_EQ(b->state, AS_PAUSE_REQUEST);
  EXPECT_EQ(b->savedState, AS_COMBAT);
  frameCounter += 9;
  PauseAvatar(b);
  EXPECT_EQ(b->state, AS_PAUSED);
  EXPECT_EQ(b->savedState, AS_COMBAT);
}

TEST_F(Avatars, SequenceProgressAndStrikeFrames) {
  AvatarRecord* a = make(17);
  struct Case {
    int kind, sequence;
    bool fast;
    int done, almost, half, strike;  // -1 never; strike: the frame, 0 none
  } cases[] = {
      {17, 1, false, 8, 7, 4, 0},   {17, 2, false, 4, 3, 2, 0},  {17, 3, false, 8, 7, 4, 5},
      {17, 4, true, 4, 3, 2, 3},    {409, 3, false, 17, 16, 8, 9}, {17, 5, false, 8, 7, 4, 0},
      {412, 5, false, 17, 16, 8, 0}, {17, 13, false, -1, -1, -1, 0},
  };
  for (const Case& c : cases) {
    a->kind = static_cast<int16_t>(c.kind);
    a->sequence = static_cast<uint8_t>(c.sequence);
    mythings[a->thing].set_flag(TW_FASTPLAY, c.fast);
    a->frameCount = static_cast<uint32_t>(frameCounter);
    int done = -1, almost = -1, half = -1, strike = 0;
    for (int n = 0; n <= 40; ++n) {
      frameCounter = static_cast<int32_t>(a->frameCount) + n;
      if (done < 0 && IsSequenceDone(a)) done = n - 1;
      if (almost < 0 && IsSequenceAtAction(a)) almost = n - 1;
      if (half < 0 && IsSequenceHalfDone(a)) half = n - 1;
      if (IsStrikeFrame(a)) {
        EXPECT_EQ(strike, 0) << "a second strike frame";
        strike = n;
      }
    }
    EXPECT_EQ(done, c.done) << c.kind << "/" << c.sequence;
    EXPECT_EQ(almost, c.almost) << c.kind << "/" << c.sequence;
    EXPECT_EQ(half, c.half) << c.kind << "/" << c.sequence;
    EXPECT_EQ(strike, c.strike) << c.kind << "/" << c.sequence;
  }
}

TEST_F(Avatars, StancePlansAndRoundAttacks) {
  EXPECT_EQ(KindFavouredStance(15), 5);
  EXPECT_EQ(KindFavouredStance(32), 0);
  EXPECT_EQ(KindFavouredStance(21), 2);
  // Kinds without a row take the common plan and favour no stance.
  for (int kind : {566, 572, 14, 150}) {
    const uint8_t* p = KindStancePlan(kind);
    const std::vector<int> got(p, p + 7);
    EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 3, 4, 1, 7})) << kind;
    EXPECT_EQ(KindFavouredStance(kind), 0);
  }
  AvatarRecord* a = with_character(make(17), 10, 2);
  struct Case {
    int stance, left;
  } cases[] = {{2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 1}};
  for (const Case& c : cases) {
    SetAvatarStance(a, c.stance);
    a->attacksLeft = 0;
    ResetRoundAttacks(a);
    EXPECT_EQ(a->attacksLeft, c.left) << c.stance;
  }
  a->behaviourType = 10;
  a->attacksLeft = 9;
  ResetRoundAttacks(a);
  EXPECT_EQ(a->attacksLeft, 9);
}

TEST_F(Avatars, SoundSlots) {
  AvatarRecord* a = make();
  for (SoundSlot& s : a->sounds) s.nextTime = 0xFFFFFFFFu;
  QueueSlotSound(a, 100, 1, 2);
  QueueSlotSound(a, 100, 1, 0);  // already pending: nothing
  EXPECT_EQ(a->sounds[1].nextTime, 0xFFFFFFFFu);
  QueueSlotSound(a, 101, 1, 0);
  QueueSlotSound(a, 102, 1, 0);
  QueueSlotSound(a, 103, 1, 0);
  QueueSlotSound(a, 104, 1, 0);  // five: dropped
  for (const SoundSlot& s : a->sounds) EXPECT_NE(s.id, 104);
  // A delay of 0 plays at the next service after this frame.
  ServiceSoundSlots(a);
  EXPECT_TRUE(sound_.played.empty());
  ++frameCounter;
  ServiceSoundSlots(a);
  ASSERT_EQ(sound_.played.size(), 3u);
  EXPECT_EQ(sound_.played[0].id, 101);
  // The played id can be queued again at once.
  QueueSlotSound(a, 101, 1, 0);
  EXPECT_EQ(a->sounds[1].id, 101);
  EXPECT_NE(a->sounds[1].nextTime, 0xFFFFFFFFu);
  // A repeating slot of interval 0 plays every frame once due.
  sound_.played.clear();
  RepeatSlotSound(a, 101, 0);
  for (int i = 0; i < 3; ++i) {
    ++frameCounter;
    ServiceSoundSlots(a);
  }
  int repeats = 0;
  for (const Played& p : sound_.played) repeats += p.id == 101;
  EXPECT_EQ(repeats, 3);
  StopRepeatingSlotSound(a);
  EXPECT_EQ(a->sounds[1].nextTime, 0xFFFFFFFFu);
  // A fresh avatar's all-zero slots go idle at their first service without
  // a sound.
  AvatarRecord* b = make();
  sound_.played.clear();
  ServiceSoundSlots(b);
  EXPECT_TRUE(sound_.played.empty());
  for (const SoundSlot& s : b->sounds) EXPECT_EQ(s.nextTime, 0xFFFFFFFFu);
}

TEST_F(Avatars, SoundTables) {
  struct Case {
    int cls, hurt, hurt_range, death, death_range;
  } cases[] = {{4, 10155, 4, 15040, 3}, {17, 10164, 12, 10210, 2}, {19, 20510, 1, 20500, 2},
               {28, 0, 0, 1060, 1},     {14, 10147, 8, 10200, 2},  {2, 0, 0, 0, 0},
               {31, 0, 0, 0, 0},        {30, 20760, 2, 20540, 2}};
  for (const Case& c : cases) {
    int id = -1, range = -1;
    HurtSoundOf(c.cls, 0, &id, &range);
    EXPECT_EQ(id, c.hurt) << c.cls;
    EXPECT_EQ(range, c.hurt_range) << c.cls;
    DeathSoundOf(c.cls, &id, &range);
    EXPECT_EQ(id, c.death) << c.cls;
    if (c.death) {
      EXPECT_EQ(range, c.death_range) << c.cls;
    }
  }
  int id, range;
  HurtSoundOf(3, 1, &id, &range);
  EXPECT_EQ(id, 20040);
  EXPECT_EQ(range, 6);
}

TEST_F(Avatars, CurrentHitPointsNeverLowersLivingBelowOne) {
  AvatarRecord* a = make();
  EXPECT_EQ(CurrentHitPoints(a), -1);
  with_character(a, 5);
  uint8_t* r = avatar_character(a);
  struct Case {
    int hp, adjust, now;
  } cases[] = {{5, 0, 5}, {5, -5, 1}, {5, -6, 1}, {0, 0, 0}, {0, -3, -3}, {5, 3, 8}};
  for (const Case& c : cases) {
    r[72] = static_cast<uint8_t>(c.hp);
    r[15 + 6] = static_cast<uint8_t>(static_cast<int8_t>(c.adjust));
    EXPECT_EQ(CurrentHitPoints(a), c.now) << c.hp << " " << c.adjust;
  }
}

TEST_F(Avatars, ToHitRollsNaturalTwentyAndOne) {
  // Find seeds whose first d20 is 20 and 1, then roll with a need of 25 and 2.
  int seed20 = -1, seed1 = -1;
  for (int s = 1; s < 5000 && (seed20 < 0 || seed1 < 0); ++s) {
    game_srand(static_cast<uint32_t>(s));
    const int r = DiceRoll(DiceRecord{1, 20, 0});
    if (r == 20 && seed20 < 0) seed20 = s;
    if (r == 1 && seed1 < 0) seed1 = s;
  }
  ASSERT_GT(seed20, 0);
  ASSERT_GT(seed1, 0);
  AvatarRecord* a = with_character(make(17), 10);
  int total = 0;
  game_srand(static_cast<uint32_t>(seed20));
  EXPECT_TRUE(ToHitRoll(a, 25, &total));
  EXPECT_EQ(total, 20);
  game_srand(static_cast<uint32_t>(seed1));
  EXPECT_FALSE(ToHitRoll(a, 2, &total));
  EXPECT_EQ(total, 1);
}

TEST_F(Avatars, FiveStrikesKeepTheFirstThreeTotals) {
  AvatarRecord* a = with_character(make(17, 100, 100, 0, 1), 30, 5);
  AvatarRecord* t = with_character(make(17, 120, 100, 0, 2), 100);
  game_srand(11);
  int rolls[5];
  for (int& r : rolls) r = DiceRoll(DiceRecord{1, 20, 0});
  game_srand(11);
  SetAvatarTarget(a, t->handle);
  a->attacksLeft = 5;
  EXPECT_EQ(ResolveMeleeRound(a, t->handle), 1);
  EXPECT_EQ(a->attackRolls[0], rolls[0]);
  EXPECT_EQ(a->attackRolls[1], rolls[1]);
  EXPECT_EQ(a->attackRolls[2], rolls[4]);
  EXPECT_EQ(a->attacksLeft, 0);
}

TEST_F(Avatars, BlowsAndDeaths) {
  // A character-less monster dies from the first blow.
  AvatarRecord* hero = with_character(make(17, 100, 100, 0, 1), 20);
  AvatarRecord* beast = make(15, 120, 100, 0, 2);
  SetAvatarTarget(hero, beast->handle);
  hero->attacksLeft = 1;
  EXPECT_EQ(ResolveMeleeRound(hero, beast->handle), 1);
  EXPECT_EQ(beast->state, AS_DEAD);
  EXPECT_EQ(beast->sequence, SEQ_DEATH);
  // A blow at the fallen only releases the target.
  hero->attacksLeft = 1;
  EXPECT_EQ(ResolveMeleeRound(hero, beast->handle), 0);
  EXPECT_EQ(hero->target, -1);
  // A killer without a character does not kill one with a character.
  AvatarRecord* victim = with_character(make(17, 140, 100, 0, 2), 6);
  KillAvatar(beast, victim);
  EXPECT_NE(victim->state, AS_DEAD);
  EXPECT_EQ(CurrentHitPoints(victim), 6);
  // A killer of kind 36 leaves no regeneration.
  AvatarRecord* wraith = with_character(make(36, 160, 100, 0, 3), 6);
  KillAvatar(wraith, victim);
  EXPECT_EQ(victim->state, AS_DEAD);
  EXPECT_TRUE(victim->bit(AB_NO_REGENERATION));
  EXPECT_EQ(CurrentHitPoints(victim), 0);
}

TEST_F(Avatars, DamageByAmountKindAndResistance) {
  struct Case {
    int amount, kind, resistance;
    int low, high;  // damage range
  } cases[] = {{100, 0, 0, 1, 1},   {127, 0, 0, 1, 1}, {256, 0, 0, 3, 13}, {256, 7, 0, 1, 6},
               {512, 8, 0, 1, 6},   {300, 0, 100, 0, 0}, {300, 0, 120, 0, 0}, {128, 0, 50, 1, 3}};
  for (const Case& c : cases) {
    for (int seed = 1; seed <= 6; ++seed) {
      game_srand(static_cast<uint32_t>(seed));
      AvatarRecord* a = with_character(make(17), 50);
      avatar_character(a)[15 + 11] = static_cast<uint8_t>(c.resistance);
      EXPECT_EQ(DamageAvatar(a, c.kind, c.amount), 1);
      const int dealt = 50 - CurrentHitPoints(a);
      EXPECT_GE(dealt, c.low) << c.amount << " kind " << c.kind;
      EXPECT_LE(dealt, c.high) << c.amount << " kind " << c.kind;
      DestroyAvatar(a->handle);
    }
  }
  // Dying of it gives 0; without a character the avatar dies at once.
  AvatarRecord* weak = with_character(make(17), 1);
  EXPECT_EQ(DamageAvatar(weak, 0, 1024), 0);
  EXPECT_EQ(weak->state, AS_DEAD);
  AvatarRecord* plain = make(15);
  EXPECT_EQ(DamageAvatar(plain, 0, 1), 1);
  EXPECT_EQ(plain->state, AS_DEAD);
  // Invulnerable and immune avatars take nothing.
  AvatarRecord* ward = make(15);
  ward->set_bit(AB_INVULNERABLE, true);
  DamageAvatar(ward, 0, 1000);
  EXPECT_NE(ward->state, AS_DEAD);
}

TEST_F(Avatars, DisablingAndGhosts) {
  AvatarRecord* a = make(17);
  a->state = AS_COMBAT;
  DisableAvatar(a);
  EXPECT_EQ(a->state, AS_DISABLED);
  EXPECT_EQ(a->savedState, AS_COMBAT);
  EXPECT_EQ(+mythings[a->thing].remapGroup, 35);
  EXPECT_FALSE(IsAvatarActive(a));
  AvatarRecord* b = make(36);
  b->state = AS_COMBAT;
  DisableAvatar(b);
  EXPECT_EQ(b->state, AS_COMBAT);
  // A ghost whose character does not load rises without one.
  const int slot = RaiseGhostAvatar(a);
  ASSERT_GE(slot, 0);
  AvatarRecord* g = avatar_record(slots_[slot]);
  EXPECT_EQ(g->behaviourType, 11);
  EXPECT_EQ(g->realm, 23);
  EXPECT_EQ(g->kind, 17);
  EXPECT_EQ(g->character, -1);
  EXPECT_EQ(g->stateCounter, 8);
  EXPECT_EQ(+mythings[g->thing].remapGroup, 36);
}

TEST_F(Avatars, TheServiceMakesAvatarsFromSceneLinesAndRefusesBadOnes) {
  SceneActors& s = scene_actors();
  auto spec = [](int id, int side) {
    AvatarSpec sp;
    sp.id = id;
    sp.x = 100;
    sp.y = 100;
    sp.behaviour = 2;
    sp.side = side;
    sp.remap = side;
    return sp;
  };
  struct Case {
    int id, side, result;  // result: 1 an avatar, else the failure
  } cases[] = {
      {915, 3, 1},         {915, -2, 1},       {915, 51, 1},         {915, 52, AVATAR_NO_RECORD},
      {915, -1, AVATAR_NO_RECORD}, {915, -3, AVATAR_NO_RECORD}, {77, 3, AVATAR_NO_CHARACTER},
      {900 + 690, 3, AVATAR_NO_CHARACTER}, {900 + 689, 3, 1},
  };
  for (const Case& c : cases) {
    const int32_t before = MemLargestFree(1);
    const int h = s.CreateAvatar(spec(c.id, c.side));
    if (c.result == 1) {
      ASSERT_GE(h, 0) << c.id << " side " << c.side;
      AvatarRecord* a = avatar_record(h);
      EXPECT_EQ(a->realm, c.side);
      EXPECT_EQ(a->kind, c.id - 900);
      EXPECT_TRUE(a->bit(AB_OWNS_CHARACTER));
      s.DestroyAvatar(h);
    } else {
      EXPECT_EQ(h, c.result) << c.id << " side " << c.side;
      EXPECT_EQ(MemLargestFree(1), before) << c.id;
    }
  }
  // A regent's table character is not the avatar's own.
  const int h = s.CreateAvatar(spec(5000, 3));
  ASSERT_GE(h, 0);
  EXPECT_FALSE(avatar_record(h)->bit(AB_OWNS_CHARACTER));
  EXPECT_EQ(s.AvatarState(h), 0);
  EXPECT_TRUE(s.AvatarActive(h));
  s.DestroyAvatar(h);
  EXPECT_EQ(s.AvatarState(h), -1);
  EXPECT_EQ(s.AvatarBodyThing(h), -1);
  // A weapon type beyond the table reads as none: a character-less swing.
  AvatarRecord* a = with_character(make(17), 8);
  avatar_character(a)[76] = 200;
  sound_.played.clear();
  PlaySwingSound(a);
  EXPECT_TRUE(sound_.played.empty());
}

TEST_F(Avatars, HostilityIsMarkedAndPublished) {
  RecordingNet net;
  set_net_session(&net);
  RealmStatus[3][4] = 0x14;
  RealmStatus[4][3] = 0x13;
  MarkRealmsHostile(3, 4);
  EXPECT_EQ(RealmStatus[3][4], 2);
  EXPECT_EQ(RealmStatus[4][3], 2);
  ASSERT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(net.sent[0].table, 6);
  EXPECT_EQ(net.sent[0].field, 3);
  EXPECT_EQ(net.sent[0].index, 4);
  EXPECT_EQ(net.sent[0].value, 2);
  // Already at 2 or below: neither changed nor published.
  net.sent.clear();
  RealmStatus[5][6] = 0x12;
  RealmStatus[6][5] = 0x01;
  MarkRealmsHostile(5, 6);
  EXPECT_EQ(RealmStatus[5][6], 0x12);
  EXPECT_TRUE(net.sent.empty());
  // Realms -2 and 15 never change relations; nor a realm with itself.
  RealmStatus[15][7] = 0x14;
  RealmStatus[7][15] = 0x14;
  MarkRealmsHostile(15, 7);
  MarkRealmsHostile(7, 15);
  MarkRealmsHostile(-2, 7);
  MarkRealmsHostile(7, 7);
  EXPECT_EQ(RealmStatus[15][7], 0x14);
  EXPECT_EQ(RealmStatus[7][15], 0x14);
  EXPECT_TRUE(net.sent.empty());
}

}  // namespace

namespace {

// What the item effects ask of an avatar, through the actors' service.
TEST_F(Avatars, ItemEffectMarksStayApartFromTheCombatBits) {
  AvatarRecord* a = with_character(make(), 5);
  ASSERT_NE(a, nullptr);
  SceneActors& s = scene_actors();
  const int h = a->handle;
  EXPECT_EQ(s.AvatarTarget(h), -1);
  s.SetAvatarEffectFlag(h, 0, true);  // flying is the stance word's own bit
  EXPECT_TRUE(a->bit(AB_FLYING));
  s.SetAvatarEffectFlag(h, 1, true);  // slow fall
  s.SetAvatarEffectFlag(h, 2, true);  // jumping
  EXPECT_TRUE(s.AvatarEffectFlag(h, 1));
  EXPECT_TRUE(s.AvatarEffectFlag(h, 2));
  EXPECT_FALSE(a->bit(AB_INVULNERABLE));
  EXPECT_FALSE(a->flags & AF_DAMAGE_IMMUNE);
  s.SetAvatarEffectFlag(h, 1, false);
  EXPECT_FALSE(s.AvatarEffectFlag(h, 1));
  // A handle taken again by another avatar starts without the marks.
  DestroyAvatar(h);
  slots_.fill(-1);
  AvatarRecord* b = make();
  ASSERT_NE(b, nullptr);
  if (b->handle == h) {
    EXPECT_FALSE(s.AvatarEffectFlag(h, 2));
  }
  // A burnt avatar, or one killed beyond regeneration, cannot come back.
  EXPECT_FALSE(s.AvatarBeyondRevival(b->handle));
  b->flags |= AF_BURNT;
  EXPECT_TRUE(s.AvatarBeyondRevival(b->handle));
  s.SetAvatarDamage(b->handle, 17);
  EXPECT_EQ(b->hitAmount, 17);
}

std::vector<int> g_think_codes;
void code_think(AvatarRecord*, int code) { g_think_codes.push_back(code); }

TEST_F(Avatars, APacifiedAvatarGetsItsBehaviourBackFromTheStart) {
  // The actors' own machines enter the table first; type 2's is replaced
  // here by one that records its codes.
  SceneActors& s = scene_actors();
  set_avatar_machine(2, code_think);
  AvatarRecord* a = with_character(make(15, 100, 100, 2, 1), 5);
  ASSERT_NE(a, nullptr);
  const int h = a->handle;
  EXPECT_EQ(s.AvatarBehaviourType(h), 2);
  s.PacifyAvatar(h);
  EXPECT_EQ(s.AvatarBehaviourType(h), 13);
  g_think_codes.clear();
  s.RestoreAvatarBehaviour(h, 2);
  EXPECT_EQ(s.AvatarBehaviourType(h), 2);
  EXPECT_EQ(g_think_codes, (std::vector<int>{0}));
  // No avatar: nothing answers.
  EXPECT_EQ(s.AvatarBehaviourType(-1), -1);
  s.RestoreAvatarBehaviour(-1, 2);
  s.AvatarMissileImpact(h, -1, 409, 10);
  InstallMonsterMachines();
}

}  // namespace

// The party members' bodies, the missiles and the riderless horses over a
// long hall (and a closed room beside it), with the party's trail, the
// characters' rules, the items and the sound stood in for by recording
// services.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "../engine3d/things_fixture.h"
#include "actors/avatars.h"
#include "actors/party_missiles.h"
#include "actors/scene_actors.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/mem.h"
#include "platform/random.h"
#include "platform/services/adventures.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"
#include "testkit/service_bases.h"

namespace {

levelmaker::RawLevel hall() {
  levelmaker::Maker m;
  levelmaker::SectorDef h;
  h.sector.ceiling = 600;
  const int s0 = m.add_sector(h);
  const int s1 = m.add_sector(h);
  m.rect(s0, -3200, -512, 3200, 512);
  m.rect(s1, -3200, 640, -2800, 900);
  m.thing(0, 0, 0, 1);
  return m.build();
}

struct Hit {
  // One call of ApplyTypedDamage as it arrived. Attacker and target are character handles, not
  // avatar handles, so tests compare them with an avatar's character field; the amount is what
  // remains after any saving throw.
  int attacker, target, kind, amount;
};

// The party's member table and trail, characters as plain records, saving
// throws by a switch, typed damage recorded.
class FakeParty : public testkit::AdventuresBase {
 public:
  // Keyed by character handle. Map nodes stay put when others are added, so a record pointer
  // handed out earlier remains valid while a test makes more characters.
  std::map<int, std::array<uint8_t, 173>> records;
  int next = 1;
  std::array<int, 4> members{-1, -1, -1, -1};
  int count = 0;
  // Logs each avatar handle passed to RemovePartyMember, whether or not it was found in the table,
  // so its size counts calls and not successful removals.
  std::vector<int> removed;
  // While false, PartyTrailStep refuses every step; the Members fixture turns it on.
  bool trail = false;
  std::array<PartyTrailPose, 50> steps{};
  // The answer to every saving throw: 0 fails it, and 1 makes it succeed, which the halving test
  // relies on.
  int saves = 0;
  std::vector<Hit> hits;

  // Two-byte numbers are stored low byte first: the kind at bytes 3 and 4, the hit points at 72
  // and 73, and the same hit points again at 79 and 80. With hp 1000, byte 72 holds 232 and byte
  // 73 holds 3, since 3 * 256 + 232 = 1000. Handles count up from 1.
  int add(int hp, int kind) {
    std::array<uint8_t, 173> r{};
    r[3] = static_cast<uint8_t>(kind & 0xFF);
    r[4] = static_cast<uint8_t>(kind >> 8);
    r[72] = static_cast<uint8_t>(hp & 0xFF);
    r[73] = static_cast<uint8_t>(hp >> 8);
    r[79] = r[72];
    r[80] = r[73];
    records[next] = r;
    return next++;
  }
  // Indexing the map creates a zeroed record for an unknown handle, so such a handle reads as 0
  // hit points and exists from then on.
  int hp(int h) { return static_cast<int16_t>(records[h][72] | (records[h][73] << 8)); }
  // Looks up with find instead of indexing, so an unknown handle gives null and leaves the map
  // unchanged.
  uint8_t* CharacterRecordBytes(int h) override {
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second.data();
  }
  int SavingThrow(int, int, int) override { return saves; }
  // The hit is logged before the target is looked up, so a hit on a handle without a record still
  // counts. Hit points stop at 0, yet the full amount is returned: 8 against 5 hit points leaves 0
  // and returns 8.
  int ApplyTypedDamage(int a, int t, int kind, int32_t amount) override {
    hits.push_back({a, t, kind, amount});
    if (auto it = records.find(t); it != records.end()) {
      int left = hp(t) - amount;
      if (left < 0) left = 0;
      it->second[72] = static_cast<uint8_t>(left & 0xFF);
      it->second[73] = static_cast<uint8_t>(left >> 8);
    }
    return amount;
  }
  // Takes the first free of the four places. Place 0 gets trail step 49 and the others 45 - 2 * i,
  // that is 43, 41 and 39. When the table is full, or the avatar is -1, it returns false and
  // leaves joined untouched.
  bool AddPartyMember(int avatar, int, bool, PartyMembership* joined) override {
    if (avatar == -1) return false;
    for (int i = 0; i < 4; ++i)
      if (members[i] == -1) {
        members[i] = avatar;
        ++count;
        joined->memberHandle = static_cast<int16_t>(avatar);
        joined->trailStep = static_cast<uint8_t>(i == 0 ? 49 : 45 - 2 * i);
        return true;
      }
    return false;
  }
  // Frees the place without moving the others up, so the next member to join fills the gap and
  // gets that place's trail step.
  bool RemovePartyMember(int avatar) override {
    removed.push_back(avatar);
    for (int& m : members)
      if (m == avatar) {
        m = -1;
        --count;
        return true;
      }
    return false;
  }
  // On refusal the caller's pose is left as it was; steps 0 to 49 are valid once the trail is
  // switched on.
  bool PartyTrailStep(int step, PartyTrailPose* pose) override {
    if (!trail || step < 0 || step > 49) return false;
    *pose = steps[step];
    return true;
  }
  int PartyMemberHandle(int slot) override { return slot >= 0 && slot < 4 ? members[slot] : -1; }
};

// The member named where receives the volume argument of play, which the test of the dead member's
// thud compares with -1.
struct Played {
  int id, range, where;
};
class RecordingSound : public testkit::SoundBase {
 public:
  std::vector<Played> played;
  int32_t play(int32_t id, int32_t range, int32_t volume) override {
    played.push_back({id, range, volume});
    return 0;
  }
  int count(int id) const {
    int n = 0;
    for (const Played& p : played) n += p.id == id;
    return n;
  }
};

class RecordingItems : public testkit::ItemsBase {
 public:
  std::vector<std::pair<int, int>> used;
  void UseQuickSlot(int character, int slot) override { used.push_back({character, slot}); }
};

// Tests reach the machines through real avatars and read the results from party_, sound_ and
// items_. These are members of the fixture, so the global service pointers to them must be
// withdrawn before the fixture goes.
class PartyMissiles : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    put_picture("BARREL", 128, 64);  // wide: a bolt steps 120 a tick
    enter_things(hall(), -1);
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    set_adventures(&party_);
    set_sound(&sound_);
    set_items(&items_);
    InstallPartyMissileMachines();
    // Known clock values and a fixed seed make a run repeatable; tick() counts both clocks on from
    // here.
    gameClock = 100;
    frameCounter = 1000;
    HomeRealm = -2;
    game_srand(11);
    make_scene(SCENE_EXPLORE);
  }
  // Avatars go first, while the slot table and the services are still in place: destroying a party
  // member calls RemovePartyMember on the installed party. Slots holding -1 are skipped, since
  // tests destroy most of their avatars themselves.
  void TearDown() override {
    for (int i = 0; i < AVATAR_SLOTS; ++i)
      if (slots_[i] != -1) DestroyAvatar(slots_[i]);
    set_avatar_slots_override(nullptr);
    // Clears the machines of types 1 to 14, a range that covers the member (4), missile (10) and
    // horse (14) types used here.
    for (int t = 1; t <= 14; ++t) set_avatar_machine(t, nullptr);
    if (hScene >= 0) MemFree(hScene);
    // The -1 tells the next make_scene that it has to allocate a scene again.
    hScene = -1;
    set_adventures(nullptr);
    set_sound(nullptr);
    set_items(nullptr);
    ThingsFixture::TearDown();
    dv::forget_avatar_records();
  }
  // Allocates the scene block once and wipes it on every call, so a test can change the scene kind
  // between cases without carrying anything over. A failed ASSERT here leaves only this helper,
  // not the calling test.
  void make_scene(int kind) {
    if (hScene < 0) hScene = MemAllocHigh(sizeof(SCENE));
    ASSERT_GE(hScene, 0);
    SCENE* s = current_scene();
    std::memset(static_cast<void*>(s), 0, sizeof(SCENE));
    s->kind = static_cast<uint8_t>(kind);
  }
  // Returns null when no slot is free. With hp 0 the avatar gets no character, and several tests
  // use that to get a body that cannot be hurt. The height of 56 matters to the fall test, where
  // one and a half heights come to 84.
  AvatarRecord* make(int kind, int x, int y, int type = 0, int realm = 1, int hp = 0) {
    const int slot = CreateAvatar(0, kind, x, y, 0, type, slots_.data(), realm);
    if (slot < 0) return nullptr;
    AvatarRecord* a = avatar_record(slots_[slot]);
    mythings[a->thing].height = 56;
    mythings[a->thing].width = 32;
    if (hp > 0) a->character = static_cast<int16_t>(party_.add(hp, kind));
    return a;
  }
  // A missile of the shooter at its target (or straight on), started.
  AvatarRecord* launch(AvatarRecord* s, int kind, int damage) {
    // The body gets its size before its first think. That think runs the missile's start without
    // advancing the clocks, so the first call of tick() is the first to move time on. Returns null
    // when SpawnMissile found no slot.
    const int slot = SpawnMissile(s, 0, kind, damage);
    if (slot < 0) return nullptr;
    AvatarRecord* m = avatar_record(slots_[slot]);
    mythings[m->thing].height = 20;
    mythings[m->thing].width = 16;
    RunAvatarThink(m, m->state);
    return m;
  }
  // One tick of one avatar: false once it is gone.
  bool tick(int handle, bool drawn = true) {
    // The clocks advance even if the handle is already gone. The drawn flag is set before the
    // think because the machines act on it: missiles pass things out of view, and an undrawn horse
    // goes away. The handle is looked up again afterwards because the think may destroy the
    // avatar, so after a false result earlier pointers to it must not be used.
    ++gameClock;
    ++frameCounter;
    AvatarRecord* a = avatar_record(handle);
    if (!a) return false;
    if (dv::thing_slot_ok(a->thing)) mythings[a->thing].set_flag(TW_DRAWN, drawn);
    RunAvatarThink(a, a->state);
    return avatar_record(handle) != nullptr;
  }
  // Ticks until the missile bursts or goes (at most n ticks): its state.
  int fly(int handle, int n = 60, bool drawn = true) {
    // Stops on the very tick that the missile becomes spent, so the caller can still inspect its
    // body and the logged hits. Returns -1 if the avatar went without being seen spent, and
    // otherwise the state it has after n ticks.
    for (int i = 0; i < n; ++i) {
      if (!tick(handle, drawn)) return -1;
      if (avatar_record(handle)->state == AS_SPENT) return AS_SPENT;
    }
    return avatar_record(handle)->state;
  }
  const ThingRecord& body(const AvatarRecord* a) { return mythings[a->thing]; }

  std::array<int16_t, AVATAR_SLOTS> slots_{};
  FakeParty party_;
  RecordingSound sound_;
  RecordingItems items_;
};

// ---- missiles ----

TEST_F(PartyMissiles, StrikingItsTargetArrowsVanishAndBoltsBurstFirst) {
  // A launch sound of 0 means that none is checked for that kind. Kind 408 is the one without a
  // burst picture: it has to be gone one tick after the strike and must not play sound 8290.
  struct Case {
    int kind;
    bool burst_picture;
    int launch_sound;
  } cases[] = {{408, false, 0}, {411, true, 1024}, {413, true, 8285}, {417, true, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    party_.hits.clear();
    sound_.played.clear();
    AvatarRecord* s = make(16, 0, 0, 0, 1, 20);
    AvatarRecord* t = make(16, 300, 0, 0, 40, 20);
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, c.kind, 6);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state, AS_COMBAT);
    EXPECT_TRUE(m->bit(AB_FLYING));
    if (c.launch_sound) {
      EXPECT_EQ(sound_.count(c.launch_sound), 1);
    }
    // The handle is kept because m points to nothing usable once the missile has been destroyed,
    // while a lookup by handle then simply gives null.
    const int h = m->handle;
    ASSERT_EQ(fly(h), AS_SPENT);
    ASSERT_EQ(party_.hits.size(), 1u);
    EXPECT_EQ(party_.hits[0].kind, c.kind);
    EXPECT_EQ(party_.hits[0].amount, 6);  // the throw failed
    EXPECT_EQ(party_.hits[0].target, t->character);
    EXPECT_EQ(sound_.count(8290), c.burst_picture ? 1 : 0);
    if (!c.burst_picture) {
      EXPECT_FALSE(tick(h));  // gone at the next tick
    } else {
      EXPECT_EQ(m->sequence, SEQ_DEATH);
      EXPECT_TRUE(tick(h));  // the burst still shows
      // Runs on until the avatar disappears. Reaching 40 would mean that the burst never ends by
      // itself.
      int n = 0;
      while (tick(h) && n < 40) ++n;
      EXPECT_LT(n, 40);
    }
    DestroyAvatar(s->handle);
    DestroyAvatar(t->handle);
  }
}

TEST_F(PartyMissiles, ASuccessfulSavingThrowHalvesTheHitAnd501NeverThrows) {
  party_.saves = 1;
  // The halving is an integer division: 7 becomes 3 for kind 411. Kind 501 keeps the full 7
  // although every throw would succeed here.
  for (int kind : {411, 501}) {
    party_.hits.clear();
    AvatarRecord* s = make(16, 0, 0, 0, 1, 20);
    AvatarRecord* t = make(16, 300, 0, 0, 40, 20);
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, kind, 7);
    ASSERT_EQ(fly(m->handle), AS_SPENT);
    ASSERT_EQ(party_.hits.size(), 1u);
    EXPECT_EQ(party_.hits[0].amount, kind == 501 ? 7 : 3) << kind;
    DestroyAvatar(s->handle);
    DestroyAvatar(t->handle);
  }
}

TEST_F(PartyMissiles, OutOfViewAMissilePassesThingsOnScreenABarrelStopsItOutsideBattles) {
  // The barrel stops the bolt when the missile is drawn and the scene is not a battle; in the
  // other combinations the bolt reaches its target.
  struct Case {
    int scene;
    bool drawn;
    bool stopped;
  } cases[] = {
      {SCENE_EXPLORE, false, false}, {SCENE_EXPLORE, true, true},  {SCENE_COMBAT, true, true},
      {SCENE_BATTLE, true, false},   {SCENE_BATTLE, false, false},
  };
  // The barrel stands at x 500 on the straight line from the shooter at 0 to the target at 1200.
  // It needs a picture to count as an obstacle here, hence the check on it before the cases run.
  const int32_t barrel = add_thing(150, 500, 0, 0);
  ASSERT_GE(barrel, 0);
  place_thing(barrel, 500, 0, 0, 0);
  ASSERT_NE(mythings[barrel].picture, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " drawn " << c.drawn);
    make_scene(c.scene);
    party_.hits.clear();
    AvatarRecord* s = make(16, 0, 0, 0, 1, 20);
    AvatarRecord* t = make(16, 1200, 0, 0, 40, 20);
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, 411, 5);
    ASSERT_EQ(fly(m->handle, 60, c.drawn), AS_SPENT);
    // Kind 411 shows a burst, so its body still exists after the hit and its position can be read.
    // A stop at the barrel ends short of 700 and a hit on the target beyond 1000, with room on
    // both sides for a step of 120.
    const int32_t x = body(m).x;
    if (c.stopped) {
      EXPECT_TRUE(party_.hits.empty());
      EXPECT_LT(x, 700);
    } else {
      ASSERT_EQ(party_.hits.size(), 1u);
      EXPECT_GT(x, 1000);
    }
    DestroyAvatar(m->handle);
    DestroyAvatar(s->handle);
    DestroyAvatar(t->handle);
  }
}

// Moves the launch point back instead of flying the distance. With the y offset at 0, the distance
// flown equals the x offset exactly. At 2989 the missile still makes its move; at 2990 it is spent
// on the spot, which shows that the range is tested before the step.
TEST_F(PartyMissiles, TheRangeIsSpentAt2990BeforeMoving) {
  for (int32_t flown : {2989, 2990, 2995}) {
    AvatarRecord* s = make(16, 0, 0, 0, 1, 20);
    AvatarRecord* m = launch(s, 411, 5);  // no target: straight on
    ASSERT_NE(m, nullptr);
    m->area.missile.launchX = body(m).x - flown;
    m->area.missile.launchY = body(m).y;
    const int32_t x = body(m).x, y = body(m).y;
    ASSERT_TRUE(tick(m->handle));
    const bool moved = body(m).x != x || body(m).y != y;
    if (flown >= 2990) {
      EXPECT_EQ(m->state, AS_SPENT) << flown;
      EXPECT_FALSE(moved) << flown;
    } else {
      EXPECT_EQ(m->state, AS_COMBAT) << flown;
      EXPECT_TRUE(moved) << flown;
    }
    DestroyAvatar(m->handle);
    DestroyAvatar(s->handle);
  }
}

TEST_F(PartyMissiles, ATargetWithin100OnTheGroundIsHitWhateverTheHeights) {
  // The target is 60 away on the ground, inside the limit of 100. Even 400 above the shooter it
  // must be struck on the first tick, so height plays no part at this range.
  for (int z : {0, 150, 400}) {
    party_.hits.clear();
    AvatarRecord* s = make(16, 0, 0, 0, 1, 20);
    AvatarRecord* t = make(16, 60, 0, 0, 40, 20);
    place_thing(t->thing, 60, 0, z, 0);
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, 413, 4);
    ASSERT_TRUE(tick(m->handle));
    EXPECT_EQ(m->state, AS_SPENT) << z;
    EXPECT_EQ(party_.hits.size(), 1u) << z;
    DestroyAvatar(m->handle);
    DestroyAvatar(s->handle);
    DestroyAvatar(t->handle);
  }
}

TEST_F(PartyMissiles, AFireballHurtsEveryoneNearInAdventuresOnlyItsTargetInBattles) {
  // Target, bystander and shooter stand within 50 of each other and are all hurt outside battles.
  // The far one is 360 from the target and stays unhurt. With 50 hit points against 8 nobody dies,
  // so deaths do not disturb the count.
  struct Case {
    int scene;
    size_t hurt;  // target, bystander, shooter
  } cases[] = {{SCENE_EXPLORE, 3}, {SCENE_COMBAT, 3}, {SCENE_BATTLE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    make_scene(c.scene);
    party_.hits.clear();
    AvatarRecord* s = make(16, 0, 0, 0, 1, 50);
    AvatarRecord* t = make(16, 40, 0, 0, 40, 50);
    AvatarRecord* near = make(16, 40, 30, 0, 40, 50);
    AvatarRecord* far = make(16, 400, 0, 0, 40, 50);
    AvatarRecord* bare = make(16, 40, -30, 0, 40);  // no character: spared
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, 409, 8);
    ASSERT_EQ(fly(m->handle), AS_SPENT);
    EXPECT_EQ(party_.hits.size(), c.hurt);
    std::vector<int> targets;
    for (const Hit& h : party_.hits) {
      targets.push_back(h.target);
      EXPECT_EQ(h.kind, 409);
      EXPECT_EQ(h.amount, 8);
    }
    EXPECT_NE(std::find(targets.begin(), targets.end(), t->character), targets.end());
    EXPECT_EQ(std::find(targets.begin(), targets.end(), far->character), targets.end());
    // The shooter needs no check in a battle: there is a single hit, and it has already been found
    // to be the target's.
    if (c.hurt == 3) {
      EXPECT_NE(std::find(targets.begin(), targets.end(), s->character), targets.end());
    }
    for (AvatarRecord* a : {m, s, t, near, far, bare}) DestroyAvatar(a->handle);
  }
}

TEST_F(PartyMissiles, TheChainBoltJumpsToTheNearestNonMemberOrBurstsWhenSpent) {
  // Whether the bolt jumps or is spent depends on the random numbers, so twelve seeds are tried
  // and both outcomes must turn up among them.
  int jumped = 0, spent = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    game_srand(seed);
    party_.hits.clear();
    AvatarRecord* s = make(16, 0, 0, 0, 1, 50);
    AvatarRecord* t = make(16, 300, 0, 0, 40, 50);
    AvatarRecord* member = make(16, 320, 0, 0, 1, 50);  // nearer, but a member
    AvatarRecord* other = make(16, 300, 200, 0, 40, 50);
    // The handle is written straight into the table, so the body counts as a member through
    // PartyMemberHandle alone. It stands 20 from the target and the other hostile 200, so choosing
    // by distance alone would pick the member.
    party_.members = {member->handle, -1, -1, -1};
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, 423, 3);
    ASSERT_EQ(m->hitAmount, 3);
    int state = m->state;
    // Stops at the first hit, so that the state, strength and target read below are those left by
    // that strike and not by a later one.
    for (int i = 0; i < 10 && party_.hits.empty(); ++i) {
      ASSERT_TRUE(tick(m->handle));
      state = m->state;
    }
    ASSERT_EQ(party_.hits.size(), 1u);
    // The damage is dealt as kind 417 although the missile was launched as kind 423. A jump also
    // weakens the bolt: from a strength of 3 it goes on with 1 or 2.
    EXPECT_EQ(party_.hits[0].kind, 417);
    EXPECT_EQ(party_.hits[0].amount, 3);
    if (state == AS_SPENT) {
      ++spent;
    } else {
      ++jumped;
      EXPECT_EQ(state, AS_COMBAT);
      EXPECT_GE(m->hitAmount, 1);
      EXPECT_LE(m->hitAmount, 2);
      // The struck target lives and is nearest, but the bolt jumps on,
      // past the nearer member, to the other hostile.
      EXPECT_EQ(m->target, other->handle);
    }
    // Empties the table by hand, because the member was also put there by hand and the next seed
    // must not find its old handle.
    party_.members = {-1, -1, -1, -1};
    for (AvatarRecord* a : {m, s, t, member, other}) DestroyAvatar(a->handle);
  }
  EXPECT_GT(jumped, 0);
  EXPECT_GT(spent, 0);
}

// A strong bolt between two hostiles 400 apart goes back and forth: never
// the same body twice in a row, each struck at least once.
TEST_F(PartyMissiles, TheChainBoltNeverStrikesTheSameBodyTwiceInARow) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    game_srand(seed);
    party_.hits.clear();
    // The 1000 hit points are far above the bolt's strength of 20, so the bodies outlast the
    // repeated strikes and the bolt has somewhere to jump.
    AvatarRecord* s = make(16, 0, 0, 0, 1, 1000);
    AvatarRecord* t = make(16, 300, -200, 0, 40, 1000);
    AvatarRecord* other = make(16, 300, 200, 0, 40, 1000);
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, 423, 20);
    const int h = m->handle;
    // Runs until the missile is gone, with 600 ticks as a stop. The check for null that follows
    // tells a finished bolt from one that ran into this limit.
    for (int i = 0; i < 600 && tick(h); ++i) {}
    ASSERT_EQ(avatar_record(h), nullptr);
    ASSERT_GE(party_.hits.size(), 2u);
    EXPECT_EQ(party_.hits[0].target, t->character);
    // Compares each hit with the one before it, so A, B, A passes and A, A fails; the two checks
    // above ensure that there is a pair to compare and that the first hit went to the intended
    // target.
    for (size_t i = 1; i < party_.hits.size(); ++i)
      EXPECT_NE(party_.hits[i].target, party_.hits[i - 1].target) << "hit " << i;
    for (AvatarRecord* a : {s, t, other}) DestroyAvatar(a->handle);
  }
}

TEST_F(PartyMissiles, AMissileNeverCountsAmongItsTargetsAttackers) {
  struct Case {
    int kind;
    int damage;
  } cases[] = {{411, 5}, {408, 5}, {423, 20}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << " seed " << seed);
      game_srand(seed);
      AvatarRecord* s = make(16, 0, 0, 0, 1, 1000);
      AvatarRecord* t = make(16, 300, 0, 0, 40, 1000);
      AvatarRecord* other = make(16, 300, 200, 0, 40, 1000);
      // The guard aims at the second hostile and so gives it a count of 1. A bolt that jumps there
      // and counts itself would make it 2, and one that gives back a count it never took would
      // change it from 1 as well.
      AvatarRecord* guard = make(16, 600, 200, 0, 1, 1000);
      SetAvatarTarget(s, t->handle);
      SetAvatarTarget(guard, other->handle);
      AvatarRecord* m = launch(s, c.kind, c.damage);
      ASSERT_NE(m, nullptr);
      const int h = m->handle;
      EXPECT_EQ(t->attackerCount, 1);
      // In flight, across every jump of the chain bolt, and after it is gone
      // each body is counted by the avatars that aim at it, no more.
      int ticks = 0;
      while (ticks < 600 && tick(h)) {
        ++ticks;
        // Checked on every tick and not just at the end, since a wrong count that is later undone
        // would otherwise go unseen.
        EXPECT_EQ(t->attackerCount, 1);
        EXPECT_EQ(other->attackerCount, 1);
      }
      ASSERT_EQ(avatar_record(h), nullptr);
      EXPECT_EQ(t->attackerCount, 1);
      EXPECT_EQ(other->attackerCount, 1);
      for (AvatarRecord* a : {s, t, other, guard}) DestroyAvatar(a->handle);
    }
  }
}

TEST_F(PartyMissiles, ATargetOrShooterGoneInFlight) {
  // The target goes: the missile flies on straight and bursts at the wall.
  {
    // The target is 1500 away, so one tick leaves the missile well short of it when it is
    // destroyed. Destroying an avatar resets the target of whatever aimed at it to -1, and the
    // missile must cope with that in flight.
    AvatarRecord* s = make(16, 0, 0, 0, 1, 20);
    AvatarRecord* t = make(16, 1500, 0, 0, 40, 20);
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, 411, 5);
    ASSERT_TRUE(tick(m->handle));
    DestroyAvatar(t->handle);
    EXPECT_EQ(m->target, -1);
    EXPECT_EQ(fly(m->handle, 60), AS_SPENT);
    EXPECT_TRUE(party_.hits.empty());
    DestroyAvatar(m->handle);
    DestroyAvatar(s->handle);
  }
  // The shooter goes: its bolt strikes but hurts nobody; the burst shows.
  {
    // The first missile's burst has already logged sound 8290, so the log is cleared before this
    // one is counted.
    sound_.played.clear();
    AvatarRecord* s = make(16, 0, 0, 0, 1, 20);
    AvatarRecord* t = make(16, 400, 0, 0, 40, 20);
    SetAvatarTarget(s, t->handle);
    AvatarRecord* m = launch(s, 409, 5);
    // The shooter goes before the first tick. Without a shooter the fireball hurts neither its
    // target nor those nearby, yet it still shows and sounds its burst.
    DestroyAvatar(s->handle);
    EXPECT_EQ(m->area.missile.shooter, -1);
    EXPECT_EQ(fly(m->handle), AS_SPENT);
    EXPECT_TRUE(party_.hits.empty());
    EXPECT_EQ(sound_.count(8290), 1);
    EXPECT_EQ(m->sequence, SEQ_DEATH);
    DestroyAvatar(m->handle);
    DestroyAvatar(t->handle);
  }
}

TEST_F(PartyMissiles, AMissileWithoutATargetBurstsAtTheWallNotBeyondIt) {
  // The starts leave from 412 down to 62 units to the wall at y 512. The last is shorter than one
  // step of 120, so a missile that moved first and looked afterwards would be found beyond the
  // wall; this is why y is checked on each tick.
  for (int32_t y : {100, 300, 400, 450}) {
    AvatarRecord* s = make(16, 0, y, 0, 1, 20);
    AvatarRecord* m = launch(s, 411, 5);  // facing 0: toward the wall at y 512
    ASSERT_NE(m, nullptr);
    int state = m->state;
    for (int i = 0; i < 40 && state != AS_SPENT; ++i) {
      ASSERT_TRUE(tick(m->handle));
      state = m->state;
      EXPECT_LT(+body(m).y, 512) << "from " << y << " tick " << i;
    }
    EXPECT_EQ(state, AS_SPENT) << y;
    DestroyAvatar(m->handle);
    DestroyAvatar(s->handle);
  }
}

TEST_F(PartyMissiles, AMissileSlidAlongAWallBursts) {
  // Aimed along the hall at a shallow angle to its wall: the move that
  // meets the wall glances off it (a slid move counts as a stop) and the
  // missile bursts there.
  AvatarRecord* s = make(16, -2000, 400, 0, 1, 20);
  AvatarRecord* m = launch(s, 411, 5);
  ASSERT_NE(m, nullptr);
  // From about y 400 the aim lies 400 further on in y and 2900 in x, beyond the wall at 512. The
  // line meets the wall after roughly 112 / 400 of its length, near 810 in x, which is why a burst
  // at the wall stays far below the 2000 checked at the end.
  m->area.missile.aimX = body(m).x + 2900;
  m->area.missile.aimY = body(m).y + 400;
  int state = m->state;
  for (int i = 0; i < 40 && state != AS_SPENT; ++i) {
    ASSERT_TRUE(tick(m->handle));
    state = m->state;
  }
  EXPECT_EQ(state, AS_SPENT);
  EXPECT_LT(+body(m).y, 512);
  // Well short of its range: it burst at the wall.
  EXPECT_LT(approx_distance(m->area.missile.launchX, m->area.missile.launchY, body(m).x, body(m).y), 2000);
  DestroyAvatar(m->handle);
  DestroyAvatar(s->handle);
}

TEST_F(PartyMissiles, AMissileResting_OnItsAimOrWithoutSpeedBurstsWithoutStriking) {
  // Kind 410 has no run speed; the aim lies on the missile itself.
  AvatarRecord* s = make(16, 0, 0, 0, 1, 20);
  // This body is made but not set as the shooter's target. It shows that a missile bursting in
  // place does not strike somebody merely because he stands 400 away.
  AvatarRecord* t = make(16, 400, 0, 0, 40, 20);
  AvatarRecord* m = launch(s, 410, 5);
  m->area.missile.aimX = body(m).x;
  m->area.missile.aimY = body(m).y;
  ASSERT_TRUE(tick(m->handle));
  EXPECT_EQ(m->state, AS_SPENT);
  EXPECT_TRUE(party_.hits.empty());
  for (AvatarRecord* a : {m, s, t}) DestroyAvatar(a->handle);
}

TEST_F(PartyMissiles, AFireballsVictimBurnsThenLies) {
  // Builds by hand the corpse that a fire kill leaves in the next test: behaviour type 10, kind
  // 409, dead, in its burning sequence. It has no character, so the missile machine has to carry
  // it by its state alone.
  AvatarRecord* v = make(16, 100, 0, 10, 40);
  v->kind = 409;
  v->state = AS_DEAD;
  SetAvatarSequence(v, SEQ_ATTACK_A, 0);
  int landed = 0;
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(tick(v->handle));
    // Counts the ticks on which the landing flag is seen, not the landings. A flag that stayed set
    // afterwards would give more than 1.
    if (v->flags & AF_CORPSE_LANDED) ++landed;
  }
  EXPECT_EQ(landed, 1);  // for that one tick
  EXPECT_EQ(v->sequence, SEQ_ITEM);
  EXPECT_EQ(v->state, AS_DEAD);
}

// The killers that leave corpses of their own: a hellhound's bite in its
// fierce stances and its fire leave a burning corpse that the missile
// machine carries; a vapour or a crumbling bolt leaves its kind's corpse;
// a disabled victim of any missile crumbles.
TEST_F(PartyMissiles, KillersThatLeaveCorpsesOfTheirOwn) {
  // The last three fields are what the victim must become. A burning corpse changes to type 10, so
  // that the missile machine runs it on; the other corpses keep type 2. Where no special corpse
  // applies, the victim keeps its own kind 40 and its death sequence.
  struct Case {
    const char* what;
    int killer_kind, stance;
    int missile;  // 0: a blow (KillAvatar)
    bool disabled;
    int kind, type, sequence;  // the victim afterwards
  } cases[] = {
      {"hellhound, stance 4", 32, 4, 0, false, 409, 10, SEQ_ATTACK_A},
      {"its kin, stance 5", 132, 5, 0, false, 409, 10, SEQ_ATTACK_A},
      {"hellhound, stance 2", 32, 2, 0, false, 40, 2, SEQ_DEATH},
      {"gargoyle, stance 4", 15, 4, 0, false, 40, 2, SEQ_DEATH},
      {"fire", 15, 0, 409, false, 409, 10, SEQ_ATTACK_A},
      {"vapour", 15, 0, 419, false, 419, 2, SEQ_ATTACK_A},
      {"crumbling", 15, 0, 421, false, 421, 2, SEQ_ATTACK_A},
      {"plain bolt", 15, 0, 411, false, 40, 2, SEQ_DEATH},
      {"a bolt at the disabled", 15, 0, 411, true, 421, 2, SEQ_ATTACK_A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AvatarRecord* killer = make(c.killer_kind, 0, 0, 0, 40, 30);
    SetAvatarStance(killer, c.stance);
    killer->state = AS_COMBAT;
    // A soldier: a body that burns (its kind falls as it burns).
    AvatarRecord* v = make(40, 50, 0, 2, 1, 4);
    if (c.disabled) DisableAvatar(v);
    // The victim has 4 hit points and the missile deals 10, so the impact kills at once. The
    // victim must be disabled before this call for the crumbling case to apply.
    if (c.missile)
      MissileImpact(killer, v, c.missile, 10);
    else
      KillAvatar(killer, v);
    EXPECT_EQ(v->state, AS_DEAD);
    EXPECT_EQ(v->kind, c.kind);
    // The kind is kept both in the avatar record and in the thing that draws it, and the two have
    // to change together.
    EXPECT_EQ(+mythings[v->thing].kind, c.kind);
    EXPECT_EQ(v->behaviourType, c.type);
    EXPECT_EQ(v->sequence, c.sequence);
    if (c.type == 10) {
      // The burning corpse falls and lies under the missile machine.
      for (int i = 0; i < 30; ++i) ASSERT_TRUE(tick(v->handle));
      EXPECT_EQ(v->state, AS_DEAD);
      EXPECT_EQ(v->sequence, SEQ_ITEM);
    }
    DestroyAvatar(v->handle);
    DestroyAvatar(killer->handle);
  }
}

// What destroying an avatar ends by its type: a member's place in the
// party; and for every type its hold on its target.
TEST_F(PartyMissiles, DestroyingEndsWhatTheTypeHolds) {
  struct Case {
    int type;
    bool leaves_party;
  } cases[] = {{1, false}, {2, false}, {4, true}, {10, false}, {14, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    party_.removed.clear();
    AvatarRecord* foe = make(16, 400, 0, 0, 40);
    AvatarRecord* a = make(16, 0, 0, c.type, 1);
    // A missile holds its target without counting as an attacker.
    if (c.type == 10)
      a->target = foe->handle;
    else
      SetAvatarTarget(a, foe->handle);
    ASSERT_EQ(foe->attackerCount, c.type == 10 ? 0 : 1);
    // The handle is saved first because the record may not be read after the avatar is destroyed.
    const int h = a->handle;
    DestroyAvatar(h);
    EXPECT_EQ(foe->attackerCount, 0);
    EXPECT_EQ(party_.removed.size(), c.leaves_party ? 1u : 0u);
    if (c.leaves_party) {
      EXPECT_EQ(party_.removed[0], h);
    }
    DestroyAvatar(foe->handle);
  }
}

// ---- the riderless horse ----

TEST_F(PartyMissiles, TheHorseRunsFromTheMiddleAndGoesOutOfViewOrBounds) {
  // The horse runs away from the middle of the level: left from a negative x, right from a
  // positive one, and left from 0 itself.
  struct Case {
    int x;
    int dir;
  } cases[] = {{0, -1}, {-200, -1}, {200, 1}};
  for (const Case& c : cases) {
    AvatarRecord* rider = make(16, c.x, 0);
    const int slot = SpawnEffectAvatar(rider, 0, 666);
    ASSERT_GE(slot, 0);
    AvatarRecord* h = avatar_record(slots_[slot]);
    RunAvatarThink(h, h->state);
    EXPECT_EQ(h->state, AS_MOVING);
    EXPECT_EQ(h->area.wander.driftX, 60 * c.dir) << c.x;
    const int32_t x0 = body(h).x;
    ASSERT_TRUE(tick(h->handle));
    // Multiplying by the direction makes a move the right way positive on both sides: a move of
    // -60 with direction -1 gives 60.
    EXPECT_EQ((body(h).x - x0) * c.dir > 0, true) << c.x;
    EXPECT_EQ(h->sequence, SEQ_HOVER);
    DestroyAvatar(h->handle);
    DestroyAvatar(rider->handle);
  }
  // Not drawn, or beyond 3000 on an axis: gone.
  AvatarRecord* rider = make(16, 0, 0);
  AvatarRecord* h = avatar_record(slots_[SpawnEffectAvatar(rider, 0, 667)]);
  RunAvatarThink(h, h->state);
  EXPECT_FALSE(tick(h->handle, false));
  h = avatar_record(slots_[SpawnEffectAvatar(rider, 0, 667)]);
  RunAvatarThink(h, h->state);
  // The hall reaches x 3200, so 3001 is still inside the level and it is the bound, not a wall,
  // that removes the horse. Exactly 3000 still passes.
  place_thing(h->thing, 3001, 0, 0, 0);
  EXPECT_FALSE(tick(h->handle));
  h = avatar_record(slots_[SpawnEffectAvatar(rider, 0, 667)]);
  RunAvatarThink(h, h->state);
  place_thing(h->thing, 3000, 0, 0, 0);
  EXPECT_TRUE(tick(h->handle));
  DestroyAvatar(h->handle);
  DestroyAvatar(rider->handle);
}

// ---- party members ----

class Members : public PartyMissiles {
 protected:
  void SetUp() override {
    PartyMissiles::SetUp();
    party_.trail = true;
    for (int n = 0; n < 50; ++n) {
      // Step n lies at x -1000 + 10 * n, with y 6 on odd steps and 0 on even ones, so step 49 is
      // (-510, 6) and step 43 is (-570, 6). The zigzag makes the direction from one step to the
      // next differ from the stored facing of 64, so a copied facing can be told from a computed
      // one.
      PartyTrailPose& p = party_.steps[n];
      p.x = -1000 + 10 * n;
      p.y = (n % 2) * 6;
      p.facing = 64;
    }
  }
  AvatarRecord* member(int x = -2000, int y = 0, int hp = 30) {
    AvatarRecord* a = make(16, x, y, 0, 1, hp);
    JoinParty(a);
    return a;
  }
};

TEST_F(Members, JoiningGivesTheTrailStepsInOrderAndAFifthStands) {
  // The last value, 255, means no trail step. The fifth is still a party member by type and has
  // onTrail set, but its member handle is -1.
  const int want[] = {49, 43, 41, 39, 255};
  std::vector<AvatarRecord*> m;
  for (int i = 0; i < 5; ++i) {
    m.push_back(member(-2000 + 100 * i));
    EXPECT_EQ(m[i]->behaviourType, 4);
    EXPECT_EQ(m[i]->area.member.trailStep, want[i]) << i;
    EXPECT_EQ(m[i]->area.member.onTrail, 1);
    EXPECT_EQ(m[i]->area.member.memberHandle, i < 4 ? m[i]->handle : -1);
  }
  // The fifth has no step: it stands where it is.
  const int32_t x = body(m[4]).x;
  RunAvatarThink(m[4], m[4]->state);
  EXPECT_EQ(m[4]->state, 7);
  EXPECT_EQ(+body(m[4]).x, x);
  EXPECT_EQ(m[4]->sequence, SEQ_STAND);
  // Destroying members leaves the table.
  const int h0 = m[0]->handle;
  DestroyAvatar(h0);
  EXPECT_EQ(party_.removed.back(), h0);
  EXPECT_EQ(party_.count, 3);
}

TEST_F(Members, TheLeaderCopiesItsStepsFacingAFollowerFacesTheNextNewerStep) {
  AvatarRecord* leader = member();
  AvatarRecord* follower = member();
  // A facing unlike the 64 of the other steps, so that it can only have come from this step.
  party_.steps[49].facing = 77;
  RunAvatarThink(leader, leader->state);
  RunAvatarThink(follower, follower->state);
  EXPECT_EQ(+body(leader).x, party_.steps[49].x);
  EXPECT_EQ(+body(leader).facing, 77);
  EXPECT_EQ(+body(follower).x, party_.steps[43].x);
  EXPECT_EQ(+body(follower).y, party_.steps[43].y);
  // Higher steps are newer, so the follower on step 43 looks toward step 44.
  const int want = approx_angle_to(party_.steps[43].x, party_.steps[43].y, party_.steps[44].x, party_.steps[44].y, 3);
  EXPECT_EQ(+body(follower).facing, want);
}

TEST_F(Members, RunInTheCombatSceneWalkElsewhereCrouchFrozenOnlyWhileTheSourceStands) {
  struct Case {
    int scene;
    int crouching;
    bool moved;
    int sequence;
    bool frozen;
  } cases[] = {
      {SCENE_EXPLORE, 0, true, SEQ_WALK, false}, {SCENE_COMBAT, 0, true, SEQ_HOVER, false},
      {SCENE_EXPLORE, 1, true, SEQ_HELD, false}, {SCENE_EXPLORE, 1, false, SEQ_HELD, true},
      {SCENE_EXPLORE, 0, false, SEQ_STAND, false},
      // On a trail step only the value 1 counts as crouching.
      {SCENE_EXPLORE, 2, true, SEQ_WALK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << " " << c.crouching << " " << c.moved);
    make_scene(c.scene);
    AvatarRecord* a = member();
    // The step is changed after joining, and the start that follows puts the body on it. Moving
    // the body away again makes the next tick see a change of position; left alone, the body
    // already matches its step and counts as standing.
    party_.steps[49].crouching = c.crouching;
    RunAvatarThink(a, a->state);  // start: placed on its step
    if (c.moved) place_thing(a->thing, -2000, 0, 0, 0);
    ASSERT_TRUE(tick(a->handle));
    EXPECT_EQ(a->sequence, c.sequence);
    EXPECT_EQ(body(a).flag(TW_FROZEN), c.frozen);
    DestroyAvatar(a->handle);
    // With the table empty, the next case's member takes place 0 again and so step 49, the step
    // that the case edits.
    party_.members = {-1, -1, -1, -1};
    party_.count = 0;
  }
}

TEST_F(Members, AFallHurtsOnlyBeyondOneAndAHalfHeightsAndNotWhileFlyingOrFloating) {
  // With a height of 56 the limit is 56 * 3 / 2 = 84: a fall of 84 does no harm and one of 85
  // does. Flying and floating are read from the viewer, not from the member.
  struct Case {
    int fall;
    int flying, floating;
    bool hurt;
  } cases[] = {
      {84, 0, 0, false}, {85, 0, 0, true}, {300, 1, 0, false}, {300, 0, 1, false}, {0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fall);
    AvatarRecord* a = member(-2000, 0, 30);
    RunAvatarThink(a, a->state);
    mythings[a->thing].height = 56;
    place_thing(a->thing, -2000, 0, 0, 0);
    PartyTrailPose& p = party_.steps[49];
    p.fallHeight = c.fall ? 1 : 0;
    p.floor = p.z;
    p.fallStartZ = p.z + c.fall;
    // The 5 is a marker. A step that carries a fall resets it to 0, even when flying or floating
    // prevents the harm; without a fall it must still be 5.
    viewer.body.fallHeight = 5;
    viewer.body.flying = c.flying;
    viewer.floating = c.floating;
    const int before = party_.hp(a->character);
    ASSERT_TRUE(tick(a->handle));
    EXPECT_EQ(party_.hp(a->character) < before, c.hurt);
    EXPECT_EQ(viewer.body.fallHeight, c.fall ? 0 : 5);
    // The viewer is global and outlives the case, so its flags are put back before the next one.
    viewer.body.flying = 0;
    viewer.floating = 0;
    p.fallHeight = 0;
    DestroyAvatar(a->handle);
    party_.members = {-1, -1, -1, -1};
  }
}

TEST_F(Members, LookingOutNeverWalksAndMeleeBeyond1000KeepsTheTarget) {
  AvatarRecord* a = member(-2000, 0);
  AvatarRecord* foe = make(16, -1700, 0, 0, 40, 30);
  // The foe stands 300 away, beyond the reach of 90 but in sight. A member in state 8 has to
  // remember such a foe without taking a step toward it.
  a->reach = 90;
  a->state = 8;
  const int32_t x = body(a).x;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tick(a->handle));
  EXPECT_EQ(+body(a).x, x);
  EXPECT_EQ(a->state, 8);
  EXPECT_EQ(a->target, foe->handle);  // seen, stored, not approached
  // In melee the foe runs off beyond 1000: back to looking out, still set.
  place_thing(foe->thing, -900, 0, 0, 0);
  // The foe now stands at x -900, 1100 from the member. The extra count added by hand makes 2, so
  // the drop to 1 shows that the member gives up its place among the attackers while it keeps the
  // target.
  SetAvatarTarget(a, foe->handle);
  ++foe->attackerCount;
  EXPECT_EQ(foe->attackerCount, 2);
  a->state = AS_COMBAT;
  ASSERT_TRUE(tick(a->handle));
  EXPECT_EQ(a->state, 8);
  EXPECT_EQ(a->target, foe->handle);
  EXPECT_EQ(foe->attackerCount, 1);
}

// Holding or in melee without a target, a member that sees a foe within
// reach takes it and faces it in the same tick.
TEST_F(Members, AFoeFoundWithoutATargetIsFacedInTheSameTick) {
  // The attackers field is how many more than one the foe must count at the end: 2 when the member
  // was in melee, 1 when it was holding.
  struct Case {
    int state;
    int attackers;
  } cases[] = {{AS_COMBAT, 1}, {AS_DEFENDING, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    AvatarRecord* a = member(-2000, 0);
    AvatarRecord* foe = make(16, -1940, 0, 0, 40, 30);
    a->reach = 90;
    const int toward = approx_angle_to(-2000, 0, -1940, 0, 3);
    // Turns the member exactly away from the foe. A full circle is 256, so half is 128 and the
    // mask wraps the sum: 200 + 128 = 328 becomes 72. The foe is 60 away, inside the reach of 90.
    place_thing(a->thing, -2000, 0, 0, (toward + 128) & 255);
    a->state = static_cast<uint8_t>(c.state);
    ASSERT_TRUE(tick(a->handle));
    EXPECT_EQ(a->target, foe->handle);
    EXPECT_EQ(foe->attackerCount, c.attackers + 1);
    EXPECT_EQ(+body(a).facing, toward);
    DestroyAvatar(a->handle);
    DestroyAvatar(foe->handle);
    party_.members = {-1, -1, -1, -1};
  }
}

TEST_F(Members, BumpSoundsComeAtMostOnceIn8Ticks) {
  // A member pressed against the hall's wall toward a foe in the room
  // beyond: every tick the move is stopped.
  AvatarRecord* a = member(-3000, 490);
  // The foe's room begins at y 640, beyond the wall at 512, and the member starts 22 short of that
  // wall, so it cannot get through however long it walks.
  AvatarRecord* foe = make(16, -3000, 700, 0, 40, 30);
  a->reach = 90;
  std::vector<int> ticks;
  for (int i = 0; i < 40; ++i) {
    // Target and state are set afresh before each tick, so that whatever the machine decided on
    // the last one, the member presses against the wall again.
    SetAvatarTarget(a, foe->handle);
    a->state = AS_MOVING;
    // Only sounds logged from this index on belong to the current tick; the ids picked out below
    // are the bump sounds, stored with the clock of their tick.
    const size_t before = sound_.played.size();
    ASSERT_TRUE(tick(a->handle));
    for (size_t k = before; k < sound_.played.size(); ++k) {
      const int id = sound_.played[k].id;
      if (id == 9000 || id == 9020 || id == 9030 || id == 9060 || id == 9070) ticks.push_back(gameClock);
    }
  }
  // With fewer than two sounds there would be no gap to measure and the check below would pass
  // without testing anything.
  ASSERT_GE(ticks.size(), 2u);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 8);
}

TEST_F(Members, AQuickSlotIsUsedAtOnceByANonCasterAndASlotOutsideIsDropped) {
  // Slots 0 to 6 are usable. Anything above is dropped without a use, and in both cases the
  // pending slot ends as 255, which means that nothing is waiting.
  struct Case {
    int slot;
    bool used;
  } cases[] = {{0, true}, {5, true}, {6, true}, {7, false}, {200, false}};
  for (const Case& c : cases) {
    items_.used.clear();
    AvatarRecord* a = member();
    a->state = AS_SPECIAL;
    a->area.member.pendingQuickSlot = static_cast<uint8_t>(c.slot);
    ASSERT_TRUE(tick(a->handle));
    EXPECT_EQ(items_.used.size(), c.used ? 1u : 0u) << c.slot;
    if (c.used) {
      EXPECT_EQ(items_.used[0].second, c.slot);
    }
    EXPECT_EQ(a->area.member.pendingQuickSlot, 255) << c.slot;
    DestroyAvatar(a->handle);
    party_.members = {-1, -1, -1, -1};
  }
  // Without a character the member gives its action up.
  AvatarRecord* bare = make(16, -2000, 0);
  JoinParty(bare);
  bare->state = AS_SPECIAL;
  bare->area.member.pendingQuickSlot = 2;
  ASSERT_TRUE(tick(bare->handle));
  EXPECT_TRUE(items_.used.empty());
}

TEST_F(Members, ACasterUsesItsSlotWhenItsCastIsHalfDone) {
  // Kind 16 marked a caster in a copy of the kind table.
  std::vector<ThingKindRecord> kinds(TTypes, TTypes + TTYPE_ROWS);
  // The change is made in a copy so that the shared kind table stays as it was for other tests.
  // The caster bit is what makes the member wait for its cast instead of using the slot at once.
  kinds[16].flagC |= 0x40;
  register_ttypes(kinds.data(), TTYPE_ROW_SIZE, TTYPE_ROWS);
  AvatarRecord* a = member();
  a->state = AS_SPECIAL;
  a->area.member.pendingQuickSlot = 3;
  std::vector<size_t> used_after;
  // Entry i of used_after is the total number of uses after tick i + 1. The change from 0 at index
  // 4 to 1 at index 5 therefore places the use on the sixth tick. The loop ends once the member
  // leaves its special state.
  for (int i = 0; i < 12 && a->state == AS_SPECIAL; ++i) {
    ASSERT_TRUE(tick(a->handle));
    used_after.push_back(items_.used.size());
  }
  register_ttypes(TTypes, TTYPE_ROW_SIZE, TTYPE_ROWS);
  // The cast starts on the first tick, the slot is used once more than
  // half of its eight frames have played, and the member holds (stance 1)
  // when the cast is done.
  ASSERT_GE(used_after.size(), 7u);
  EXPECT_EQ(used_after[0], 0u);
  EXPECT_EQ(used_after[4], 0u);
  EXPECT_EQ(used_after[5], 1u);
  EXPECT_EQ(items_.used.size(), 1u);
  EXPECT_EQ(items_.used[0].second, 3);
  EXPECT_EQ(a->state, AS_DEFENDING);
  EXPECT_EQ(a->stance(), 1);
}

TEST_F(Members, TheDeadTakeEveryCodeButReviveAsDeath) {
  // Code 25, the revival, is left out on purpose. The code is passed to the think directly, in
  // place of the avatar's own state, and must be turned into death without changing the state.
  for (int code : {0, 2, 4, 7, 8, 9, 12, 13}) {
    AvatarRecord* a = member();
    a->state = AS_DEAD;
    SetAvatarSequence(a, SEQ_DEATH, 0);
    RunAvatarThink(a, code);
    EXPECT_EQ(a->state, AS_DEAD) << code;
    DestroyAvatar(a->handle);
    party_.members = {-1, -1, -1, -1};
  }
}

TEST_F(Members, TheFirstReviveRestartsAtOnceALaterOneShowsTheDeathBackwards) {
  AvatarRecord* a = member();
  a->state = AS_DEAD;
  SetAvatarSequence(a, SEQ_DEATH, 0);
  RunAvatarThink(a, 25);
  EXPECT_EQ(a->state, AS_START);
  // On the first revival the counter is set to 100 and no death frames are played, so one tick is
  // enough to bring the member back to state 7.
  EXPECT_EQ(a->stateCounter, 100);
  ASSERT_TRUE(tick(a->handle));
  EXPECT_EQ(a->state, 7);
  // Killed again and revived: frames 8 down to 1 on eight ticks.
  a->state = AS_DEAD;
  RunAvatarThink(a, 25);
  // The first entry is the counter right after the revival and each later one follows a tick. It
  // runs from 7 to 0 over seven ticks, and at least one more is needed before the restart, which
  // gives the nine entries checked below. The limit of 20 ends the loop if the member does not
  // come back.
  std::vector<int> counters{a->stateCounter};
  while (a->state == 25 && counters.size() < 20) {
    ASSERT_TRUE(tick(a->handle));
    counters.push_back(a->stateCounter);
  }
  EXPECT_EQ(a->state, AS_START);
  // Eight frames shown (8..1) before the restart.
  ASSERT_GE(counters.size(), 9u);
  EXPECT_EQ(counters[0], 7);
  EXPECT_EQ(counters[7], 0);
}

TEST_F(Members, ARevivedBodyTakesItsCharactersKindWithItsDistanceKinds) {
  // The body lies as another kind; its character is an orc (17), whose
  // alternate kind 629 has a far kind of its own (631).
  AvatarRecord* a = member();
  // Byte 3 is the low byte of the character's kind, and the high byte is already 0 for kind 16.
  // The character is now kind 17 while its body still lies as 16, so the revival must take the
  // kind from the record.
  party_.records[a->character][3] = 17;
  a->state = AS_DEAD;
  SetAvatarSequence(a, SEQ_DEATH, 0);
  scene_actors().ReviveAvatar(a->handle, 25, true);
  EXPECT_EQ(a->kind, 17);
  EXPECT_EQ(a->altKind, 629);
  EXPECT_EQ(a->farKind, 631);
  EXPECT_EQ(a->behaviourType, BEHAVIOUR_PARTY_MEMBER);
}

TEST_F(Members, ADeadMemberLandsThudsOnceAndLies) {
  AvatarRecord* a = member();
  RunAvatarThink(a, a->state);
  a->state = AS_DEAD;
  SetAvatarSequence(a, SEQ_DEATH, 0);
  // Twenty ticks leave plenty of time after the landing, so a thud repeated while the body lies
  // there would raise the count above 1.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(tick(a->handle));
  EXPECT_EQ(sound_.count(9080), 1);
  EXPECT_EQ(a->sequence, SEQ_ITEM);
  for (const Played& p : sound_.played)
    if (p.id == 9080) {
      EXPECT_EQ(p.where, -1);
    }
}

}  // namespace

// The monsters' machines over a level of two halls parted by a wall and a
// third hall with a burning floor: patrol rounds, the default monster and
// its variants, the flying steps. Characters, items and sound are stood in
// for by recording services; the kinds the machines read are marked in a
// copy of the kind table.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../engine3d/things_fixture.h"
#include "actors/avatars.h"
#include "actors/monsters.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/scene.h"
#include "engine3d/viewer.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/random.h"
#include "platform/services/adventures.h"
#include "platform/services/items.h"
#include "platform/services/services.h"
#include "platform/services/sound.h"
#include "testkit/service_bases.h"

namespace {

class Characters : public testkit::AdventuresBase {
 public:
  std::map<int, std::array<uint8_t, 173>> records;
  int next = 1;
  int add(int hp, int full) {
    std::array<uint8_t, 173> r{};
    r[5] = r[6] = 12;
    r[72] = static_cast<uint8_t>(hp);
    r[79] = static_cast<uint8_t>(full);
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
};

class Items : public testkit::ItemsBase {
 public:
  std::set<int> held;
  std::vector<int> used;
  int InventoryHasCharges(int, int row) override { return held.count(row) ? 1 : 0; }
  uint32_t SendItemMessage(int, int row, int message) override {
    if (message == 1) used.push_back(row);
    return 1;
  }
};

struct Played {
  int id, range, where;
};
class Sounds : public testkit::SoundBase {
 public:
  std::vector<Played> played;
  std::vector<int> creature;  // actions of play_thing_sound
  int32_t play(int32_t id, int32_t range, int32_t volume) override {
    played.push_back({id, range, volume});
    return 0;
  }
  int32_t play_at_thing(int32_t id, int32_t range, int32_t thing) override {
    played.push_back({id, range, thing});
    return 0;
  }
  int32_t play_thing_sound(int action, int32_t) override {
    creature.push_back(action);
    return 0;
  }
  int count(int id) const {
    int n = 0;
    for (const Played& p : played) n += p.id == id;
    return n;
  }
};

// Hall A (0..1024 square), hall B beyond a wall (1040..2048), and hall C
// north of A (0..1024 x 1040..2048) whose floor burns (special 65).
levelmaker::RawLevel halls() {
  levelmaker::Maker m;
  levelmaker::SectorDef a;
  a.sector.ceiling = 400;
  const int sa = m.add_sector(a);
  const int sb = m.add_sector(a);
  levelmaker::SectorDef c = a;
  c.sector.special = 65;
  const int sc = m.add_sector(c);
  m.rect(sa, 0, 0, 1024, 1024);
  m.rect(sb, 1040, 0, 2048, 1024);
  m.rect(sc, 0, 1040, 1024, 2048);
  m.thing(64, 64, 90, 1);
  return m.build();
}

constexpr int RED = 40, BLUE = 41;  // two realms hostile to each other

class Monsters : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    std::memcpy(kinds_.data(), TTypes, sizeof(ThingKindRecord) * TTYPE_ROWS);
    kinds_[33].flagA |= KA_FLYING;   // harpy
    kinds_[29].flagA |= KA_FLYING;   // large wyvern
    kinds_[29].flagD |= KD_LARGE;
    kinds_[123].flagA |= KA_FLYING;  // small wyvern
    kinds_[123].flagD &= static_cast<uint8_t>(~KD_LARGE);
    kinds_[141].flagA |= KA_HANGS;   // ceiling spider
    kinds_[54].flagA |= KA_HANGS;
    kinds_[36].flagA |= KA_FLYING;   // spectre
    kinds_[37].flagA &= static_cast<uint8_t>(~KA_FLYING);  // wraith
    kinds_[20].flagC |= 0x40;        // a caster of the default type
    kinds_[0].walkSpeed = kinds_[0].runSpeed = 0;
    register_ttypes(kinds_.data(), TTYPE_ROW_SIZE, TTYPE_ROWS);
    enter_things(halls(), -1);
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    set_adventures(&chars_);
    set_sound(&sound_);
    set_items(&items_);
    gameClock = 100;
    frameCounter = 1000;
    light_clock = 1;
    HomeRealm = -2;
    game_srand(7);
    viewer.body.thing = -1;
    InstallMonsterMachines();
  }
  void TearDown() override {
    for (int i = 0; i < AVATAR_SLOTS; ++i)
      if (slots_[i] != -1) DestroyAvatar(slots_[i]);
    set_avatar_slots_override(nullptr);
    for (int t = 1; t <= 14; ++t) set_avatar_machine(t, nullptr);
    set_adventures(nullptr);
    set_sound(nullptr);
    set_items(nullptr);
    ThingsFixture::TearDown();
    dv::forget_avatar_records();
  }
  AvatarRecord* make(int kind, int x, int y, int facing, int type, int realm, int hp = 20) {
    const int slot = CreateAvatar(0, kind, x, y, facing, type, slots_.data(), realm);
    if (slot < 0) return nullptr;
    AvatarRecord* a = avatar_record(slots_[slot]);
    ThingRecord& t = mythings[a->thing];
    t.width = 24;
    t.height = 56;
    if (hp > 0) a->character = static_cast<int16_t>(chars_.add(hp, hp));
    return a;
  }
  ThingRecord& body(const AvatarRecord* a) { return mythings[a->thing]; }
  void set_options(AvatarRecord* a, int options) {
    ThingRecord& t = body(a);
    t.word = (t.word & ~TW_OPT_MASK) | (static_cast<uint32_t>(options) << TW_OPT_SHIFT);
  }
  void tick(AvatarRecord* a) {
    ++frameCounter;
    ++gameClock;
    RunAvatarThink(a, a->state);
  }
  int count_type(int type) const {
    int n = 0;
    for (int16_t h : slots_)
      if (const AvatarRecord* a = avatar_record(h)) n += a->behaviourType == type;
    return n;
  }
  std::array<ThingKindRecord, TTYPE_ROWS> kinds_{};
  std::array<int16_t, AVATAR_SLOTS> slots_{};
  Characters chars_;
  Items items_;
  Sounds sound_;
};

// A stream over the text.
struct Text {
  FILE* f;
  explicit Text(const std::string& s) {
    f = std::tmpfile();
    std::fputs(s.c_str(), f);
    std::rewind(f);
  }
  ~Text() { std::fclose(f); }
  std::string rest() {
    char buf[80] = {};
    return std::fgets(buf, sizeof buf, f) ? buf : "";
  }
};

TEST_F(Monsters, PatrolPathReaderCases) {
  struct Case {
    const char* text;
    int result;  // -2: the count line's length
    int count;
    bool block;
    const char* left;  // the line after the path
  } cases[] = {
      {"0\nnext\n", -2, 0, false, "next\n"},
      {"3\n1 2 3 4\n5 6 7 8\n9 10 11\nnext\n", -1, 2, true, "next\n"},
      {"+3\n1 2 3 4\n# a remark\n5 6 7 8\n\n9 10 11 300\nnext\n", 11, 3, true, "next\n"},
      {"  2\n1 2 3 -1\n5 6 7 8\n", 7, 2, true, ""},
      {"40000\n1 2 3 4\n", -1, 0, false, "1 2 3 4\n"},
      {"32768\n", -1, 0, false, ""},
      {"many\n", -1, 0, false, ""},
      {"", -1, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AvatarRecord* a = make(15, 100, 100, 0, 1, RED, 0);
    a->goalX = a->goalY = 7;
    a->patrol.current = 5;
    Text t(c.text);
    const int32_t before = MemLargestFree(1);
    const int r = ReadPatrolPath(a, t.f);
    if (c.result == -2) EXPECT_EQ(r, 1);
    else EXPECT_EQ(r, c.result);
    EXPECT_EQ(a->patrol.count, c.count);
    EXPECT_EQ(a->patrol.current, 0);
    EXPECT_EQ(a->goalX, 0);
    EXPECT_EQ(a->patrol.waypoints >= 0, c.block);
    if (!c.block) {
      EXPECT_EQ(MemLargestFree(1), before);
    }
    EXPECT_EQ(t.rest(), c.left);
    DestroyAvatar(a->handle);
  }
  // Facings are taken mod 256.
  AvatarRecord* a = make(15, 100, 100, 0, 1, RED, 0);
  Text t("2\n1 2 3 300\n5 6 7 -1\n");
  ReadPatrolPath(a, t.f);
  PatrolWaypoint w{};
  ASSERT_TRUE(CurrentPatrolWaypoint(&a->patrol, &w));
  EXPECT_EQ(w.facing, 44);
  int32_t x, y, z, f;
  EXPECT_EQ(NextPatrolWaypoint(&a->patrol, &x, &y, &z, &f), 1);
  EXPECT_EQ(f, 255);
  EXPECT_EQ(x, 5);
}

TEST_F(Monsters, PatrolCursorWrapsAndAnEmptyPathGivesNothing) {
  AvatarRecord* a = make(15, 100, 100, 0, 1, RED, 0);
  Text one("1\n10 20 30 40\n");
  ReadPatrolPath(a, one.f);
  int32_t x = 0, y = 0, z = 0, f = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(NextPatrolWaypoint(&a->patrol, &x, &y, &z, &f), 0);
    EXPECT_EQ(a->patrol.current, 0);
    EXPECT_EQ(x, 10);
  }
  // A count of 0, whatever the block: no answer, outputs untouched.
  a->patrol.count = 0;
  x = -5;
  EXPECT_EQ(NextPatrolWaypoint(&a->patrol, &x, &y, &z, &f), 0);
  EXPECT_EQ(x, -5);
  // A patroller resumed into its walk without waypoints stands instead.
  a->state = AS_MOVING;
  RunAvatarThink(a, AS_MOVING);
  EXPECT_EQ(a->state, AS_START);
  RunAvatarThink(a, AS_START);
  EXPECT_EQ(a->state, AS_START);
}

TEST_F(Monsters, PatrolHandsOverAtOneThousandButNotOneThousandAndOne) {
  for (int d : {1000, 1001}) {
    SCOPED_TRACE(d);
    AvatarRecord* p = make(15, 4, 500, 64, 1, RED);
    AvatarRecord* prey = make(15, 4 + d, 500, 0, 0, BLUE);
    ASSERT_TRUE(p && prey);
    Text t("2\n4 500 0 64\n4 900 0 0\n");
    ReadPatrolPath(p, t.f);
    RunAvatarThink(p, 0);
    EXPECT_EQ(p->state, AS_MOVING);
    body(p).facing = 64;
    RunAvatarThink(p, p->state);
    if (d == 1000) {
      EXPECT_EQ(p->behaviourType, 2);
      EXPECT_EQ(p->goalX, 4);
      EXPECT_EQ(p->goalY, 500);
      EXPECT_TRUE(p->bit(AB_PATROL_AWAKE));
    } else {
      EXPECT_EQ(p->behaviourType, 1);
    }
    DestroyAvatar(p->handle);
    DestroyAvatar(prey->handle);
  }
}

TEST_F(Monsters, PatrolWalksItsRoundAndAHunterReturnsToIt) {
  AvatarRecord* p = make(15, 100, 100, 0, 1, RED);
  Text t("2\n100 100 0 64\n100 300 0 0\n");
  ReadPatrolPath(p, t.f);
  RunAvatarThink(p, 0);
  for (int i = 0; i < 200; ++i) tick(p);
  EXPECT_EQ(p->behaviourType, 1);
  EXPECT_GE(body(p).y, 100);
  EXPECT_LE(body(p).y, 300);
  // Lost hunt: the hunter goes back to type 1 and walks from where it left.
  SetAvatarBehaviour(p, 2);
  p->goalX = 400, p->goalY = 400;
  p->state = AS_MOVING;
  p->target = -1;
  RunAvatarThink(p, AS_MOVING);
  EXPECT_EQ(p->behaviourType, 1);
  EXPECT_EQ(p->state, AS_MOVING);
}

TEST_F(Monsters, APatrollerWhoseWayBackIsBlockedLeavesPatrolForGood) {
  AvatarRecord* p = make(15, 500, 500, 0, 1, RED);
  // Every waypoint lies beyond the wall.
  Text t("3\n1500 500 0 0\n1500 700 0 0\n1700 500 0 0\n");
  ReadPatrolPath(p, t.f);
  RunAvatarThink(p, 0);
  p->goalX = 500, p->goalY = 500;  // returning
  RunAvatarThink(p, AS_MOVING);
  EXPECT_EQ(p->behaviourType, 2);
  EXPECT_FALSE(p->bit(AB_PATROL_AWAKE));
  // Destroying it frees its round although it no longer patrols.
  const int32_t before = MemLargestFree(1);
  DestroyAvatar(p->handle);
  EXPECT_GT(MemLargestFree(1), before);
}

TEST_F(Monsters, NoIdleAnimationWithinSixHundredTicks) {
  AvatarRecord* p = make(15, 100, 100, 0, 1, RED);
  p->state = AS_PAUSED;
  p->savedState = AS_MOVING;
  SetAvatarSequence(p, SEQ_STAND, 1);
  const uint32_t start = p->stateClock;
  for (int i = 0; i < 600; ++i) {
    ++gameClock;
    RunAvatarThink(p, AS_PAUSED);
    ASSERT_EQ(p->stateClock, start) << i;
  }
  for (int i = 0; i < 101; ++i) {
    ++gameClock;
    RunAvatarThink(p, AS_PAUSED);
  }
  EXPECT_NE(p->stateClock, start);
}

TEST_F(Monsters, MirrorHeadings) {
  struct Case {
    int f, w, h;
  } cases[] = {{0, 0, 0}, {32, 0, 224}, {64, 0, 192}, {100, 0, 156}, {150, 0, 106}, {200, 0, 56}, {64, 64, 64},
               {0, 64, 128}, {10, 250, 234}};
  for (const Case& c : cases) EXPECT_EQ(MirrorHeading(c.f, c.w), c.h) << c.f << " " << c.w;
}

TEST_F(Monsters, SideStepOffsetsRunToSeventyTwo) {
  AvatarRecord* a = make(20, 100, 100, 0, 2, RED);
  a->sidestepOffset = 8;
  std::vector<int> seen;
  for (int i = 0; i < 17; ++i) {
    seen.push_back(a->sidestepOffset);
    AdvanceSidestep(a);
  }
  const std::vector<int> want = {8, -8, 16, -16, 24, -24, 32, -32, 40, -40, 48, -48, 56, -56, 64, -64, 72};
  EXPECT_EQ(seen, want);
}

TEST_F(Monsters, ABlockedChaseGivesUpAfterTheLastSideStep) {
  // Prey beyond the wall, 100 away: every run step meets the wall.
  AvatarRecord* m = make(20, 1000, 500, 64, 2, RED);
  AvatarRecord* prey = make(20, 1100, 500, 0, 0, BLUE);
  RunAvatarThink(m, 0);
  m->state = AS_MOVING;
  m->target = prey->handle;
  m->stateCounter = 100;
  m->sidestepOffset = 72;
  place_thing(m->thing, 1010, 500, 0, 64);
  RunAvatarThink(m, AS_MOVING);
  EXPECT_EQ(m->state, 8);
  EXPECT_EQ(m->sequence, SEQ_STAND);
  // A former patroller goes back to its round instead.
  Text t("1\n500 500 0 0\n");
  ReadPatrolPath(m, t.f);
  m->set_bit(AB_PATROL_AWAKE, true);
  m->state = AS_MOVING;
  m->target = prey->handle;
  m->sidestepOffset = 72;
  place_thing(m->thing, 1010, 500, 0, 64);
  RunAvatarThink(m, AS_MOVING);
  EXPECT_EQ(m->behaviourType, 1);
  EXPECT_EQ(m->state, AS_MOVING);
}

TEST_F(Monsters, GreetingRoundsTurnToTheCameraAndBack) {
  camView.x = 100 << 8;
  camView.y = 900 << 8;
  for (int type : {1, 2, 7, 11}) {
    SCOPED_TRACE(type);
    AvatarRecord* a = make(20, 100, 100, 64, type, RED);
    a->homeFacing = 64;
    a->savedState = 8;
    a->savedSequence = SEQ_STAND;
    // 13: at once to the camera (due north: facing 0), then 16 and 14.
    a->state = 13;
    RunAvatarThink(a, 13);
    EXPECT_EQ(a->state, AS_TURNING);
    EXPECT_EQ(body(a).facing, 0);
    frameCounter += 5;
    RunAvatarThink(a, a->state);
    EXPECT_EQ(a->state, 14);
    // 15: the farewell, then the turn back to the home facing, then the
    // saved state.
    a->state = 15;
    RunAvatarThink(a, 15);
    EXPECT_EQ(a->state, 17);
    for (int i = 0; i < 40 && a->state != AS_RESUME; ++i) tick(a);
    EXPECT_EQ(a->state, AS_RESUME);
    EXPECT_EQ(body(a).facing, 64);
    DestroyAvatar(a->handle);
  }
  camView.x = camView.y = 0;
}

TEST_F(Monsters, DefaultMonsterSightGateHoldsEvenTheDying) {
  AvatarRecord* m = make(20, 500, 1500, 0, 2, RED);
  AvatarRecord* v = make(20, 500, 500, 0, 0, BLUE);
  RunAvatarThink(m, 0);
  m->state = AS_DEAD;
  SetAvatarSequence(m, SEQ_DEATH, 0);
  frameCounter += 20;
  viewer.body.thing = v->thing;
  // The viewer's hall cannot see the monster's.
  const int32_t n = int64_t(body(m).sector) * numSectors + body(v).sector;
  ASSERT_TRUE(levelReject && (n >> 3) < rejectSize);
  levelReject[n >> 3] |= static_cast<uint8_t>(1u << (n & 7));
  RunAvatarThink(m, AS_DEAD);
  EXPECT_EQ(m->sequence, SEQ_DEATH);
  EXPECT_EQ(sound_.count(9080), 0);
  levelReject[n >> 3] &= static_cast<uint8_t>(~(1u << (n & 7)));
  RunAvatarThink(m, AS_DEAD);
  EXPECT_EQ(m->sequence, SEQ_ITEM);
  viewer.body.thing = -1;
}

TEST_F(Monsters, DefaultMonsterAlertsOnceAndTheCorpseSoundsOnce) {
  AvatarRecord* m = make(20, 100, 500, 64, 2, RED);
  AvatarRecord* prey = make(20, 600, 500, 0, 0, BLUE);
  RunAvatarThink(m, 0);
  EXPECT_EQ(m->state, 8);
  RunAvatarThink(m, 8);
  EXPECT_EQ(m->state, AS_MOVING);
  EXPECT_EQ(m->target, prey->handle);
  m->state = 8;
  RunAvatarThink(m, 8);
  EXPECT_EQ(sound_.creature, std::vector<int>{3});
  // Death: one corpse sound, the landed mark for exactly one tick.
  KillAvatar(prey, m);
  EXPECT_EQ(m->state, AS_DEAD);
  int landed = 0;
  for (int i = 0; i < 30; ++i) {
    tick(m);
    landed += (m->flags & AF_CORPSE_LANDED) != 0;
  }
  EXPECT_EQ(sound_.count(9080), 1);
  EXPECT_EQ(landed, 1);
  EXPECT_EQ(m->sequence, SEQ_ITEM);
}

TEST_F(Monsters, AMonsterKilledByASpiritRisesAsAGhost) {
  AvatarRecord* m = make(20, 100, 500, 64, 2, RED);
  RunAvatarThink(m, 0);
  m->state = AS_DEAD;
  m->set_bit(AB_NO_REGENERATION, true);
  SetAvatarSequence(m, SEQ_DEATH, 0);
  frameCounter += 20;
  RunAvatarThink(m, AS_DEAD);
  EXPECT_EQ(count_type(11), 1);
  // The ghost shows its death sequence backwards for eight ticks.
  AvatarRecord* g = nullptr;
  for (int16_t h : slots_)
    if (AvatarRecord* r = avatar_record(h); r && r->behaviourType == 11) g = r;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->realm, 23);
  std::vector<int> frames;
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(g->state, AS_START);
    frames.push_back(g->stateCounter);
    tick(g);
  }
  EXPECT_EQ(frames, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(g->state, AS_START);
  tick(g);
  EXPECT_EQ(g->state, 8);
  // A spirit kind starts at once.
  AvatarRecord* s = make(37, 300, 300, 0, 11, RED);
  RunAvatarThink(s, 0);
  EXPECT_EQ(s->state, 8);
}

TEST_F(Monsters, AWoundedCasterChoosesTheFirstSpellItHolds) {
  AvatarRecord* m = make(20, 100, 500, 64, 2, RED);
  AvatarRecord* prey = make(20, 600, 500, 0, 0, BLUE);
  RunAvatarThink(m, 0);
  items_.held = {137, 147};
  chars_.records[m->character][72] = 5;  // wounded
  m->state = AS_MOVING;
  m->target = prey->handle;
  RunAvatarThink(m, AS_MOVING);
  EXPECT_EQ(m->state, AS_SPECIAL);
  EXPECT_EQ(m->area.monster.spellRow, 147);
  // The cast: sequence 4 first, the spell at its action frame.
  RunAvatarThink(m, AS_SPECIAL);
  EXPECT_EQ(m->sequence, SEQ_ATTACK_B);
  frameCounter += 8;
  RunAvatarThink(m, AS_SPECIAL);
  EXPECT_EQ(items_.used, std::vector<int>{147});
  EXPECT_EQ(m->state, 8);
  EXPECT_EQ(m->area.monster.spellRow, 0);
}

TEST_F(Monsters, AMonsterWithAPostReturnsToItWhenThePreyGetsAway) {
  AvatarRecord* m = make(20, 300, 300, 32, 2, RED);
  AvatarRecord* prey = make(20, 1900, 500, 0, 0, BLUE);
  set_options(m, 0x04);
  RunAvatarThink(m, 0);
  place_thing(m->thing, 600, 500, 0, 64);
  m->state = AS_MOVING;
  m->target = prey->handle;
  RunAvatarThink(m, AS_MOVING);
  EXPECT_EQ(m->state, 8);
  EXPECT_EQ(body(m).x, 300);
  EXPECT_EQ(body(m).y, 300);
  EXPECT_EQ(body(m).facing, 32);
}

TEST_F(Monsters, DogsBarkOnEveryTakeAndEngageThroughAWallWithinSixty) {
  AvatarRecord* dog = make(59, 900, 500, 64, 7, RED);
  AvatarRecord* prey = make(20, 1000, 500, 0, 0, BLUE);
  RunAvatarThink(dog, 0);
  for (int take = 1; take <= 2; ++take) {
    dog->state = 8;
    RunAvatarThink(dog, 8);
    EXPECT_EQ(dog->state, AS_MOVING);
    EXPECT_EQ(sound_.count(20200), take);
  }
  DestroyAvatar(prey->handle);
  // Across the wall, 40 apart: the dog engages, a default monster would not.
  place_thing(dog->thing, 1010, 500, 0, 64);
  AvatarRecord* beyond = make(20, 1050, 500, 0, 0, BLUE);
  AvatarRecord* plain = make(20, 1010, 520, 64, 2, RED);
  RunAvatarThink(plain, 0);
  for (AvatarRecord* a : {dog, plain}) {
    a->state = AS_MOVING;
    a->target = beyond->handle;
    a->stateCounter = 100;
  }
  RunAvatarThink(dog, AS_MOVING);
  RunAvatarThink(plain, AS_MOVING);
  EXPECT_EQ(dog->state, AS_COMBAT);
  EXPECT_NE(plain->state, AS_COMBAT);
}

TEST_F(Monsters, FlyingReachByDistanceAndFootHeights) {
  AvatarRecord* a = make(33, 100, 100, 0, 0, RED);
  AvatarRecord* b = make(33, 130, 100, 0, 0, BLUE);
  body(a).height = body(b).height = 40;
  struct Case {
    int dist, dz, reach;
  } cases[] = {{39, 0, 1}, {39, 9, 1}, {39, -9, 1}, {39, 10, 0}, {39, -10, 0}, {40, 0, 0}, {40, 9, 0}};
  for (const Case& c : cases) {
    body(a).z = 50;
    body(b).z = 50 + c.dz;
    EXPECT_EQ(IsInFlyingReach(a, b, c.dist, 40), c.reach) << c.dist << " " << c.dz;
  }
}

TEST_F(Monsters, FlyingCruiseNeverSinksAndTheApproachStepsOneStep) {
  AvatarRecord* a = make(33, 100, 100, 0, 0, RED);
  a->set_bit(AB_FLYING, true);
  place_thing(a->thing, 100, 100, 200, 0);
  // Beyond the stop distance a goal below leaves the height.
  for (int i = 0; i < 5; ++i) {
    const int32_t d = approx_distance(body(a).x, body(a).y, 800, 100);
    FlyAvatarToward(a, d, 800, 100, 0, 100, 10, 2, nullptr, nullptr);
    EXPECT_EQ(body(a).z, 200);
  }
  // Ground steps are the offset times the step over the distance less stop.
  EXPECT_EQ(body(a).x, 155);
  // Rising is by at most one step.
  FlyAvatarToward(a, approx_distance(body(a).x, body(a).y, 800, 100), 800, 100, 260, 100, 10, 2, nullptr, nullptr);
  EXPECT_EQ(body(a).z, 210);
  // Within stop and closer than a step: onto the point, height by one step.
  place_thing(a->thing, 400, 100, 200, 0);
  FlyAvatarToward(a, 6, 406, 100, 150, 100, 10, 2, nullptr, nullptr);
  EXPECT_EQ(body(a).x, 406);
  EXPECT_EQ(body(a).z, 190);
  // A zero speed still moves (at least 1 a tick) and divides by nothing.
  FlyAvatarToward(a, 0, 406, 100, 150, 0, 0, 2, nullptr, nullptr);
  EXPECT_EQ(body(a).z, 189);
}

TEST_F(Monsters, HarpyLeapsToItsHeightAndScreechesOncePerHunt) {
  AvatarRecord* h = make(33, 100, 500, 64, 8, RED);
  AvatarRecord* prey = make(20, 600, 500, 0, 0, BLUE);
  RunAvatarThink(h, 0);
  EXPECT_TRUE(h->bit(AB_FLYING));
  EXPECT_EQ(body(h).z, 0);  // without option 0x02 it stays where it was put
  RunAvatarThink(h, 8);
  EXPECT_EQ(h->state, AS_MOVING);
  EXPECT_EQ(body(h).z, 100);  // d above 150, the prey on the floor: floor + 100
  EXPECT_EQ(sound_.count(32400), 1);
  h->state = 8;
  RunAvatarThink(h, 8);
  EXPECT_EQ(sound_.count(32400), 1);
  // Close prey: straight to its height.
  place_thing(prey->thing, 200, 500, 40, 0);
  h->state = 8;
  RunAvatarThink(h, 8);
  EXPECT_EQ(body(h).z, 40);
  // A target four already attack is not taken from the look-out.
  prey->attackerCount = 4;
  h->state = 8;
  RunAvatarThink(h, 8);
  EXPECT_EQ(h->state, 8);
}

TEST_F(Monsters, WyvernHeightsScreechAndLandingAtFourHitPoints) {
  struct Case {
    int kind, cruise;
  } cases[] = {{29, 250}, {123, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    AvatarRecord* w = make(c.kind, 100, 500, 64, 9, RED);
    AvatarRecord* prey = make(20, 600, 500, 0, 0, BLUE);
    RunAvatarThink(w, 0);
    EXPECT_EQ(w->reach, c.kind == 29 ? 80 : 40);
    RunAvatarThink(w, 8);
    EXPECT_EQ(w->state, AS_MOVING);
    // Far (beyond the near distance), floor below 51: floor + cruise,
    // capped under the ceiling.
    EXPECT_EQ(body(w).z, std::min(c.cruise, 400 - 56));
    EXPECT_TRUE(w->bit(AB_FLYING));
    // In the air melee with 4 hit points it lands and fights on foot.
    chars_.records[w->character][72] = 4;
    place_thing(w->thing, 580, 500, 0, 64);
    w->state = AS_COMBAT;
    RunAvatarThink(w, AS_COMBAT);
    EXPECT_EQ(w->state, AS_DEFENDING);
    EXPECT_FALSE(w->bit(AB_FLYING));
    EXPECT_EQ(body(w).z, 0);
    DestroyAvatar(w->handle);
    DestroyAvatar(prey->handle);
  }
  EXPECT_EQ(sound_.count(20300), 2);
}

TEST_F(Monsters, ARestingGargoyleIsOutOfAction) {
  AvatarRecord* g = make(15, 100, 500, 64, 12, RED);
  place_thing(g->thing, 100, 500, 80, 64);  // on a ledge
  RunAvatarThink(g, 0);
  EXPECT_EQ(g->state, AS_DISABLED);
  EXPECT_EQ(IsAvatarActive(g), 0);
  RunAvatarThink(g, g->state);
  EXPECT_EQ(body(g).z, 0);  // settled on its floor
  AvatarRecord* other = make(20, 150, 500, 192, 2, BLUE);
  EXPECT_EQ(FindNearestHostile(other), -1);
  // A hostile 150 away or closer: it leaps to the target's height + 10.
  place_thing(other->thing, 200, 500, 0, 192);
  RunAvatarThink(g, g->state);
  EXPECT_EQ(g->state, AS_MOVING);
  EXPECT_EQ(body(g).z, 10);
}

TEST_F(Monsters, CeilingSpiderDropsAndDiesAsAFloorSpider) {
  AvatarRecord* s = make(141, 100, 500, 64, 6, RED);
  RunAvatarThink(s, 0);
  EXPECT_EQ(body(s).z, 400 - 56);  // hangs under the ceiling
  EXPECT_EQ(s->area.monster.startKind, 141);
  AvatarRecord* prey = make(20, 180, 500, 0, 0, BLUE);
  s->state = AS_MOVING;
  s->target = prey->handle;
  s->stateCounter = 100;
  RunAvatarThink(s, AS_MOVING);
  EXPECT_EQ(s->state, 22);
  EXPECT_EQ(s->kind, 138);
  // The drop: 100 above the floor, then 68, 36, 4, landing on the fourth
  // tick and chasing on the fifth.
  place_thing(s->thing, 100, 500, 100, 64);
  std::vector<int> heights;
  for (int i = 0; i < 4; ++i) {
    RunAvatarThink(s, 22);
    heights.push_back(body(s).z);
    EXPECT_EQ(s->state, 22);
  }
  EXPECT_EQ(heights, (std::vector<int>{68, 36, 4, 0}));
  RunAvatarThink(s, 22);
  EXPECT_EQ(s->state, AS_MOVING);
  // Killed while hanging: the body falls and turns kind 138.
  AvatarRecord* h = make(141, 300, 300, 0, 6, RED);
  RunAvatarThink(h, 0);
  KillAvatar(prey, h);
  RunAvatarThink(h, AS_DEAD);
  EXPECT_EQ(h->kind, 138);
  EXPECT_EQ(body(h).z, 0);
  EXPECT_EQ(h->sequence, SEQ_DEATH);
}

TEST_F(Monsters, SpiritsGlideThroughWallsAndTakeNoFloorDamage) {
  AvatarRecord* w = make(37, 900, 500, 64, 11, RED);
  AvatarRecord* prey = make(20, 1300, 500, 0, 0, BLUE);
  RunAvatarThink(w, 0);
  w->state = AS_MOVING;
  w->target = prey->handle;
  for (int i = 0; i < 100 && w->state == AS_MOVING; ++i) tick(w);
  EXPECT_EQ(w->state, AS_COMBAT);
  EXPECT_GT(body(w).x, 1040);
  // On a burning floor a spirit keeps its hit points; a default monster does
  // not.
  AvatarRecord* s = make(36, 500, 1500, 0, 11, RED, 10);
  AvatarRecord* m = make(20, 600, 1500, 0, 2, RED, 10);
  RunAvatarThink(s, 0);
  RunAvatarThink(m, 0);
  EXPECT_EQ(body(s).z, 10);  // a flying spirit hovers
  light_clock = 0;
  for (int i = 0; i < 3; ++i) {
    RunAvatarThink(s, s->state);
    RunAvatarThink(m, m->state);
  }
  EXPECT_EQ(CurrentHitPoints(s), 10);
  EXPECT_LT(CurrentHitPoints(m), 10);
}

TEST_F(Monsters, PacifiedGoalsLieWithinTwoThousandOfTheSpot) {
  AvatarRecord* prey = make(20, 700, 500, 0, 0, BLUE);
  for (int facing : {0, 64, 128, 200}) {
    SCOPED_TRACE(facing);
    AvatarRecord* m = make(20, 500, 500, facing, 2, RED);
    RunAvatarThink(m, 0);
    m->state = AS_MOVING;
    SetAvatarTarget(m, prey->handle);
    ASSERT_EQ(prey->attackerCount, 1);
    PacifyAvatar(m);
    EXPECT_EQ(prey->attackerCount, 0);
    EXPECT_EQ(m->behaviourType, 13);
    for (int i = 0; i < 40; ++i) {
      body(m).facing = static_cast<uint8_t>(facing);
      const int32_t hx = body(m).x, hy = body(m).y;
      m->state = AS_START;
      RunAvatarThink(m, AS_START);
      EXPECT_EQ(m->target, -1);
      // Turned back by the facing, the goal lies in 0..1999 on both axes.
      int32_t gx = m->area.monster.wanderX - hx, gy = m->area.monster.wanderY - hy;
      rotate_vector(gx, gy, facing);
      EXPECT_GE(gx, -3);
      EXPECT_LE(gx, 2002);
      EXPECT_GE(gy, -3);
      EXPECT_LE(gy, 2002);
    }
    DestroyAvatar(m->handle);
  }
}

}  // namespace

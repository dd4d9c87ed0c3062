// The spells, one table per family: the striking spells, the body and party
// spells and the spells of the scene. The avatars answer through a
// recording actors service and the battle magic through a recording battle
// service; the records, the party and the view are plain values here.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "items/effect_world.h"
#include "items/effects.h"
#include "items/inventory.h"
#include "platform/log.h"
#include "platform/services/actors.h"
#include "platform/services/battles.h"
#include "testkit/service_bases.h"

namespace {

constexpr int kRecordSize = 173;

struct Shot {
  int avatar, kind, damage;
  bool operator==(const Shot&) const = default;
};
struct Hit {
  int avatar, target, kind, damage;
  bool operator==(const Hit&) const = default;
};

// The avatars as the actors hold them; every call the spells make recorded.
class RecordingActors : public testkit::ActorsBase {
 public:
  std::map<int, int> character, target, behaviour;
  std::map<int, int32_t> damage;
  std::map<std::pair<int, int>, bool> marks;
  std::vector<Shot> missiles;
  std::vector<Hit> impacts;
  std::vector<std::pair<int, int>> kills;  // victim, killer
  std::vector<int> pacified, disabled;
  std::vector<std::pair<int, int>> restored;  // avatar, type

  int AvatarState(int a) override { return character.count(a) ? 0 : -1; }
  int AvatarBodyThing(int a) override { return character.count(a) ? 500 + a : -1; }
  int AvatarCharacter(int a) override { return character.count(a) ? character[a] : -1; }
  int AvatarTarget(int a) override { return target.count(a) ? target[a] : -1; }
  bool AvatarEffectFlag(int a, int f) override { return marks[{a, f}]; }
  void SetAvatarEffectFlag(int a, int f, bool on) override { marks[{a, f}] = on; }
  void SetAvatarDamage(int a, int32_t d) override { damage[a] = d; }
  void SpawnAvatarMissile(int a, int kind, int32_t d) override { missiles.push_back({a, kind, d}); }
  void DisableAvatar(int a) override { disabled.push_back(a); }
  void KillAvatar(int victim, int killer) override { kills.push_back({victim, killer}); }
  void AvatarMissileImpact(int a, int t, int kind, int32_t d) override { impacts.push_back({a, t, kind, d}); }
  void PacifyAvatar(int a) override {
    pacified.push_back(a);
    behaviour[a] = 13;
  }
  int AvatarBehaviourType(int a) override { return behaviour.count(a) ? behaviour[a] : -1; }
  void RestoreAvatarBehaviour(int a, int type) override {
    restored.push_back({a, type});
    behaviour[a] = type;
  }
};

class RecordingBattles : public testkit::BattlesBase {
 public:
  std::vector<std::pair<int, int>> magic;
  void SetBattleMagic(int type, int result) override { magic.push_back({type, result}); }
};

// Where the game stands, the records, the party, the scene's facts and the
// view; the avatars are the actors' (the world's own calls reach them).
struct SpellWorld : EffectWorld {
  bool domain = false, battle = false;
  uint32_t clock = 1000;
  std::map<int, std::array<uint8_t, kRecordSize>> records;
  std::map<std::pair<int, int>, int> caster_entry;  // (handle, kind) -> entry
  std::map<int, int> saves;                          // character -> throw result
  std::set<int> undead;
  std::map<int, int32_t> distance;  // avatar -> distance from avatar 11
  std::vector<int> scene;
  int party[4] = {-1, -1, -1, -1};
  int32_t jump = 10;
  int32_t radius = 16, height = 70;
  std::map<int, int> scale;
  int all_lines = 0, quest_marker = 0;
  std::vector<int32_t> line_uses;
  bool dark = false;
  std::vector<std::pair<int, int>> popups;
  std::vector<int> sounds;
  std::vector<std::array<int, 3>> rolls;

  bool DomainScreenUp() override { return domain; }
  bool FieldBattleRunning() override { return battle; }
  uint32_t SceneClock() override { return clock; }
  bool GamePaused() override { return false; }
  bool SceneLoaded() override { return true; }
  uint8_t* Record(int handle) override {
    auto it = records.find(handle);
    return it == records.end() ? nullptr : it->second.data();
  }
  bool InCharacterTable(int handle) override { return handle >= 100 && handle < 200 && records.count(handle); }
  int CasterClassIndex(int c, int kind) override {
    auto it = caster_entry.find({c, kind});
    return it == caster_entry.end() ? -1 : it->second;
  }
  bool AvatarLive(int a) override { return actors().AvatarState(a) >= 0; }
  int PartyAvatar(int slot) override { return party[slot]; }
  int SavingThrow(int c, int, int) override { return saves.count(c) ? saves[c] : 0; }
  bool AvatarUndead(int a) override { return undead.count(a) != 0; }
  int32_t AvatarDistance(int, int b) override { return distance.count(b) ? distance[b] : -1; }
  int SceneAvatar(int slot) override { return slot < static_cast<int>(scene.size()) ? scene[slot] : -1; }
  int32_t JumpStrength() override { return jump; }
  void SetJumpStrength(int32_t j) override { jump = j; }
  void SetViewDarkSight(bool on) override { dark = on; }
  void SetThingScale(int thing, int percent) override { scale[thing] = percent; }
  void ViewerSize(int32_t* r, int32_t* h) override {
    *r = radius;
    *h = height;
  }
  void SetViewerSize(int32_t r, int32_t h) override {
    radius = r;
    height = h;
  }
  void SetMapAllLines(int mode) override { all_lines = mode; }
  void SetMapQuestMarker(int mode) override { quest_marker = mode; }
  void OpenLineInView(int32_t reach) override { line_uses.push_back(reach); }
  void ShowPopup(int title, int body) override { popups.push_back({title, body}); }
  void PlaySound(int id, int, int) override { sounds.push_back(id); }
  void PlaySoundAt(int id, int, int) override { sounds.push_back(id); }
  // Dice roll their highest.
  int Roll(int count, int sides, int bonus) override {
    rolls.push_back({count, sides, bonus});
    return count * sides + bonus;
  }
  int Random15() override { return 0; }
};

SpellWorld* g_world = nullptr;
uint8_t* RecordOf(int handle) { return g_world ? g_world->Record(handle) : nullptr; }
int TableIndexOf(int handle) { return g_world && g_world->InCharacterTable(handle) ? handle - 100 : -1; }

void Set16(uint8_t* r, int o, int v) {
  r[o] = static_cast<uint8_t>(v & 0xFF);
  r[o + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

class Spells : public ::testing::Test {
 protected:
  void SetUp() override {
    dv::set_fatal_throws(true);
    g_world = &world_;
    set_effect_world(&world_);
    before_actors_ = set_actors(&actors_);
    before_battles_ = set_battles(&battles_);
    ResetItemPool();
    ResetItemEffects();
    ClearItemHandlers();
    InstallItemEffects();
    StifleMessages = 0;
    CharacterAccess access;
    access.record = RecordOf;
    access.table_index = TableIndexOf;
    SetCharacterAccess(access);
    // The caster 101 (avatar 11) and two more party members; monsters 201
    // and 202 (avatars 21, 22) outside the character table.
    AddCharacter(101, 11, 0, 4, 5);
    AddCharacter(102, 12, 0, 0, 5);
    AddCharacter(103, 13, 0, 3, 5);
    AddCharacter(201, 21, 2, 0, 3);
    AddCharacter(202, 22, 2, 0, 3);
    world_.party[0] = 11;
    world_.party[1] = 12;
    world_.party[2] = 13;
    actors_.target[11] = 21;
    SetCaster(101, 1, 0, 5);
  }
  void TearDown() override {
    set_effect_world(nullptr);
    set_actors(before_actors_);
    set_battles(before_battles_);
    SetCharacterAccess({});
    ClearItemHandlers();
    ResetItemEffects();
    g_world = nullptr;
  }
  void AddCharacter(int handle, int avatar, int alignment, int cls, int level) {
    auto& r = world_.records[handle];
    r.fill(0);
    r[14] = static_cast<uint8_t>(alignment);
    Set16(r.data(), 72, 20);
    Set16(r.data(), 79, 20);
    r[95] = static_cast<uint8_t>(cls);
    r[96] = static_cast<uint8_t>(level);
    r[101] = 255;
    Set16(r.data(), 107, avatar);
    InitInventory(RecordInventory(r.data()), handle, 1000 + handle);
    if (avatar >= 0) actors_.character[avatar] = handle;
  }
  // The handle casts spells of the kind (1 wizard-type, 0 priest-type) with
  // its class entry at the level.
  void SetCaster(int handle, int kind, int entry, int level) {
    world_.caster_entry[{handle, kind}] = entry;
    Rec(handle)[95 + 6 * entry + 1] = static_cast<uint8_t>(level);
  }
  uint8_t* Rec(int handle) { return world_.Record(handle); }
  int Adj(int handle, int n) { return AdjustSlot(Rec(handle), n); }
  uint32_t Send(int row, int message, int handle = 101) {
    const ItemHandler h = RowHandler(row);
    return h ? h(OwnerWord(handle, row), ItemCatalogue[row].argument, message) : 0;
  }
  int ActiveEffects() {
    int n = 0;
    for (int i = 0; i < TIMED_EFFECT_SLOTS; ++i) n += TimedEffectTable()[i].active != 0;
    return n;
  }
  void RunOut() {
    world_.clock += 18 * 40000;
    for (int i = 0; i < 3; ++i) TickTimedEffects();
  }
  SpellWorld world_;
  RecordingActors actors_;
  RecordingBattles battles_;
  ActorService* before_actors_ = nullptr;
  BattleService* before_battles_ = nullptr;
};

// ---- the striking spells ----

TEST_F(Spells, StrikingSpellsTable) {
  struct Case {
    const char* what;
    int row;
    int wizard_level;
    std::vector<Shot> missiles;
    int stored;  // the caster's damage value afterwards (-1 none)
  };
  const std::vector<Case> cases = {
      {"dart, level 1", 137, 1, {{11, 413, 4 + 1}}, 5},
      {"dart, level 8", 137, 8, {{11, 413, 16 + 4}}, 20},
      {"dart, level 9", 137, 9, {{11, 413, 20 + 5}}, 25},
      {"dart, level 20", 137, 20, {{11, 413, 20 + 5}}, 25},
      {"bolt, level 20", 156, 20, {{11, 411, 80 + 40}}, 120},
      {"blast, level 7", 159, 7, {{11, 423, 42}}, 42},
      {"fire missile, level 6", 163, 6, {{11, 409, 36}}, 36},
      {"four missiles", 167, 3, {{11, 409, 40}, {11, 409, 40}, {11, 409, 40}, {11, 409, 40}}, 160},
      {"slay carries 1000", 160, 4, {{11, 421, 1000}}, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actors_.missiles.clear();
    actors_.damage.clear();
    SetCaster(101, 1, 0, c.wizard_level);
    EXPECT_EQ(Send(c.row, ITEM_USE), ITEM_DONE);
    EXPECT_EQ(actors_.missiles, c.missiles);
    EXPECT_EQ(actors_.damage.count(11) ? actors_.damage[11] : -1, c.stored);
    EXPECT_EQ(ActiveEffects(), 0);
  }
}

TEST_F(Spells, StrikingSpellsInAFieldBattleOnlyArmTheBattleMagic) {
  world_.battle = true;
  struct Case {
    int row;
    uint32_t use;
    int type, result;
    uint32_t expire;
  };
  const Case cases[] = {
      {137, ITEM_DONE, 6, 3, ITEM_DONE},           {156, ITEM_DONE, 8, 3, ITEM_DONE},
      {159, ITEM_DONE, 8, 4, ITEM_DONE},           {160, ITEM_DONE, 10, 4, ITEM_DONE},
      {167, ITEM_DONE, 6, 4, ITEM_DONE},           {163, ITEM_DONE, 7, 4, ITEM_DONE},
      {168, ITEM_DONE, 10, 4, ITEM_DONE},          {157, ITEM_DONE, 10, 4, ITEM_NOT_APPLICABLE},
      {186, ITEM_DONE, 7, 3, ITEM_NOT_APPLICABLE}, {190, ITEM_DONE, 10, 4, ITEM_DONE},
      {169, ITEM_DONE, 11, 0, ITEM_DONE},          {175, ITEM_DONE, 7, 4, ITEM_DONE},
      {24, ITEM_DONE, 7, 4, ITEM_DONE},            {149, ITEM_NOT_APPLICABLE, 0, 0, ITEM_NOT_APPLICABLE},
      {162, ITEM_NOT_APPLICABLE, 0, 0, ITEM_NOT_APPLICABLE},
      {180, ITEM_NOT_APPLICABLE, 0, 0, ITEM_NOT_APPLICABLE},
      {139, ITEM_NOT_APPLICABLE, 0, 0, ITEM_NOT_APPLICABLE},
      {165, ITEM_DONE, 11, 0, ITEM_DONE},          {152, ITEM_DONE, 10, 3, ITEM_DONE},
      {164, ITEM_DONE, 10, 3, ITEM_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    battles_.magic.clear();
    EXPECT_EQ(Send(c.row, ITEM_USE), c.use);
    if (c.type)
      EXPECT_EQ(battles_.magic, (std::vector<std::pair<int, int>>{{c.type, c.result}}));
    else
      EXPECT_TRUE(battles_.magic.empty());
    EXPECT_EQ(Send(c.row, ITEM_EXPIRE), c.expire);
  }
  // Nothing is thrown, struck or changed in the scene itself.
  EXPECT_TRUE(actors_.missiles.empty());
  EXPECT_TRUE(actors_.impacts.empty());
  EXPECT_TRUE(actors_.pacified.empty());
  EXPECT_EQ(ActiveEffects(), 0);
  // On the realm map none of them answers.
  world_.battle = false;
  world_.domain = true;
  for (const Case& c : cases) EXPECT_EQ(Send(c.row, ITEM_USE), ITEM_NOT_APPLICABLE) << c.row;
}

TEST_F(Spells, TargetedSpellsTable) {
  struct Case {
    const char* what;
    int row;
    int target_hp;     // the target's hit points (201)
    int save;          // the target's saving throw
    bool undead;       // avatar 21 undead
    bool has_target;
    uint32_t answer;
    std::vector<Shot> missiles;
    std::vector<Hit> impacts;
    std::vector<std::pair<int, int>> kills;
    std::vector<int> disabled;
  };
  const std::vector<Case> cases = {
      {"slay without a target", 160, 20, 0, false, false, ITEM_REFUSED, {}, {}, {}, {}},
      {"kill weak at 60", 168, 60, 0, false, true, ITEM_DONE, {}, {}, {{21, 11}}, {}},
      {"kill weak at 61", 168, 61, 0, false, true, ITEM_DONE, {}, {}, {}, {}},
      {"kill weak without a target", 168, 20, 0, false, false, ITEM_REFUSED, {}, {}, {}, {}},
      {"slay target, failed throw", 157, 20, 0, false, true, ITEM_DONE, {{11, 419, 10000}}, {}, {}, {}},
      {"slay target, saved", 157, 20, 1, false, true, ITEM_DONE, {}, {}, {}, {}},
      {"half blast, failed throw", 186, 20, 0, false, true, ITEM_DONE, {}, {{11, 21, 409, 48}}, {}, {}},
      {"half blast, saved", 186, 20, 1, false, true, ITEM_DONE, {}, {{11, 21, 409, 24}}, {}, {}},
      {"touch wound, priest 7", 180, 20, 0, false, true, ITEM_DONE, {}, {{11, 21, 501, 6 + 3}}, {}, {}},
      {"shock touch, wizard 5", 139, 20, 0, false, true, ITEM_DONE, {}, {{11, 21, 417, 8 + 5}}, {}, {}},
      {"disable undead, living", 149, 20, 0, false, true, ITEM_DONE, {}, {}, {}, {}},
      {"disable undead, undead", 149, 20, 0, true, true, ITEM_DONE, {}, {}, {}, {21}},
      {"disable undead, saved", 149, 20, 1, true, true, ITEM_DONE, {}, {}, {}, {}},
      {"disable target", 162, 20, 0, false, true, ITEM_DONE, {}, {}, {}, {21}},
      {"undead bane amulet, undead", 24, 20, 0, true, true, ITEM_DONE, {{11, 417, 6 * 7}}, {}, {}, {}},
      {"holy water, undead", 89, 20, 0, true, true, ITEM_DONE, {{11, 417, 6}}, {}, {}, {}},
      {"undead bane spell, undead", 175, 20, 0, true, true, ITEM_DONE, {{11, 417, 36}}, {}, {}, {}},
      {"holy water on the living is used up", 89, 20, 0, false, true, ITEM_DONE, {}, {}, {}, {}},
      {"holy water without a target", 89, 20, 0, true, false, ITEM_NOT_APPLICABLE, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actors_ = RecordingActors{};
    AddCharacter(101, 11, 0, 4, 5);
    AddCharacter(201, 21, 2, 0, 3);
    SetCaster(101, 1, 0, 5);
    Rec(101)[101] = 3;  // a priest of level 7 in the second entry
    SetCaster(101, 0, 1, 7);
    Set16(Rec(201), 72, c.target_hp);
    world_.saves[201] = c.save;
    world_.undead.clear();
    if (c.undead) world_.undead.insert(21);
    if (c.has_target) actors_.target[11] = 21;
    const int before = static_cast<int>(world_.sounds.size());
    EXPECT_EQ(Send(c.row, ITEM_USE), c.answer);
    EXPECT_EQ(actors_.missiles, c.missiles);
    EXPECT_EQ(actors_.impacts, c.impacts);
    EXPECT_EQ(actors_.kills, c.kills);
    EXPECT_EQ(actors_.disabled, c.disabled);
    if (c.answer == ITEM_REFUSED) {
      EXPECT_EQ(static_cast<int>(world_.sounds.size()), before);
    }
    EXPECT_EQ(Send(c.row, ITEM_EXPIRE), c.row == 24 || c.row == 89 || c.row == 175 ? ITEM_NOT_APPLICABLE : ITEM_DONE);
  }
}

TEST_F(Spells, AreaSmiteFollowsItsFourRules) {
  // 21: a four-hit-dice monster of another alignment; 22: five hit dice;
  // 12: a party member of the caster's alignment; 23: an undead member of
  // it; 24: too far; the caster itself (11) stands at 0.
  AddCharacter(203, 23, 0, 0, 3);
  AddCharacter(204, 24, 2, 0, 3);
  Rec(201)[88] = 4;
  Rec(202)[88] = 4;
  Rec(202)[90] = 4;  // a bonus of 4 counts one die more
  world_.scene = {11, 12, 21, 22, 23, 24, -1};
  world_.distance = {{11, 0}, {12, 100}, {21, 300}, {22, 250}, {23, 40}, {24, 301}};
  world_.undead = {23};
  EXPECT_EQ(Send(190, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(actors_.impacts, (std::vector<Hit>{{11, 21, 419, 10000}, {11, 22, 419, 40}, {11, 23, 419, 10000}}));
  EXPECT_EQ(actors_.damage[11], 40);
  EXPECT_EQ(world_.sounds, (std::vector<int>{2100}));
}

// ---- the body and party spells ----

TEST_F(Spells, BodySpellsTable) {
  struct Case {
    const char* what;
    int row;
    int handle;
    std::vector<std::pair<int, int>> adjust;    // slot, change while on
    std::vector<std::pair<int, int>> override;  // slot, value while on
    int start, end;
  };
  SetCaster(101, 0, 0, 7);
  const std::vector<Case> cases = {
      {"hit bonus", 174, 101, {{24, 1}, {25, 1}}, {}, 1428, 1429},
      {"armour override", 155, 101, {}, {{7, 2}}, 1364, 1365},
      {"magic resistance", 166, 101, {{11, 100}}, {}, 1406, 1407},
      {"override 9, argument 1", 154, 101, {}, {{9, 3}}, 1378, 1380},
      {"override 9, argument 2", 161, 101, {}, {{9, 4}}, 1379, 1380},
      {"priest armour, level 7", 176, 101, {{7, -1}}, {{7, 6}}, 1434, 1435},
      {"priest armour 2, level 7", 181, 101, {{7, -2}}, {{7, 5}}, 1452, 1453},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world_.popups.clear();
    EXPECT_EQ(Send(c.row, ITEM_USE, c.handle), ITEM_DONE);
    EXPECT_EQ(ActiveEffects(), 1);
    for (auto [slot, d] : c.adjust) EXPECT_EQ(Adj(c.handle, slot), d) << slot;
    for (auto [slot, v] : c.override) EXPECT_EQ(OverrideSlot(Rec(c.handle), slot), v) << slot;
    // Cast again while it runs: refused with the duplicate's text.
    EXPECT_EQ(Send(c.row, ITEM_USE, c.handle), ITEM_REFUSED);
    RunOut();
    EXPECT_EQ(ActiveEffects(), 0);
    for (auto [slot, d] : c.adjust) EXPECT_EQ(Adj(c.handle, slot), 0) << slot;
    for (auto [slot, v] : c.override) EXPECT_EQ(OverrideSlot(Rec(c.handle), slot), 0) << slot;
    std::vector<int> bodies;
    for (auto [t, b] : world_.popups) bodies.push_back(b);
    EXPECT_EQ(bodies, (std::vector<int>{c.start, 1588, c.end}));
  }
  // At level 8 the priest's armour lowers adjust 7 by 2; a caster without a
  // priest's entry is refused.
  SetCaster(101, 0, 0, 8);
  EXPECT_EQ(Send(176, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(Adj(101, 7), -2);
  RunOut();
  EXPECT_EQ(Adj(101, 7), 0);
  EXPECT_EQ(Send(176, ITEM_USE, 102), ITEM_REFUSED);
  EXPECT_EQ(ActiveEffects(), 0);
  // None of them answers on the realm map or in a field battle.
  world_.battle = true;
  for (const Case& c : cases) EXPECT_EQ(Send(c.row, ITEM_USE), ITEM_NOT_APPLICABLE) << c.what;
}

TEST_F(Spells, PartyWardDarkSightAndTheStrengthDie) {
  EXPECT_EQ(Send(184, ITEM_USE), ITEM_DONE);
  for (int h : {101, 102, 103}) EXPECT_EQ(Adj(h, 10), 2);
  EXPECT_EQ(Send(150, ITEM_USE), ITEM_DONE);
  EXPECT_TRUE(world_.dark);
  EXPECT_EQ(Send(150, 3), ITEM_DONE);
  EXPECT_EQ(Send(150, 4), ITEM_NOT_APPLICABLE);
  RunOut();
  for (int h : {101, 102, 103}) EXPECT_EQ(Adj(h, 10), 0);
  EXPECT_FALSE(world_.dark);

  // The strength die by the member's classes (dice roll their highest).
  struct Case {
    int first, second, sides;
  };
  const Case cases[] = {{4, 255, 4}, {3, 4, 6}, {0, 4, 8}, {7, 255, 6}, {5, 2, 8}};
  const ItemHandler strength = ItemEffectHandler("StrengthSpellHandler");
  ASSERT_NE(strength, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first * 1000 + c.second);
    Rec(102)[95] = static_cast<uint8_t>(c.first);
    Rec(102)[101] = static_cast<uint8_t>(c.second);
    EXPECT_EQ(strength(OwnerWord(102, 146), 0, ITEM_USE), ITEM_DONE);
    EXPECT_EQ(Adj(102, 0), c.sides);
    RunOut();
    EXPECT_EQ(Adj(102, 0), 0);
  }
  // Row 146 opens the member picker; the picked member gets the strength.
  Rec(102)[95] = 0;
  EXPECT_EQ(Send(146, ITEM_USE), ITEM_DONE);
  HealTargetPicked(1);
  EXPECT_EQ(Adj(102, 0), 8);
  RunOut();
  EXPECT_EQ(Adj(102, 0), 0);
}

TEST_F(Spells, JumpShrinkAndCurses) {
  // The jump spell triples the strength and marks the party; under the
  // jump ring (the caster already jumps) it is refused.
  EXPECT_EQ(Send(135, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(world_.jump, 30);
  for (int a : {11, 12, 13}) EXPECT_TRUE(actors_.AvatarEffectFlag(a, AVATAR_JUMPING));
  RunOut();
  EXPECT_EQ(world_.jump, 10);
  for (int a : {11, 12, 13}) EXPECT_FALSE(actors_.AvatarEffectFlag(a, AVATAR_JUMPING));
  actors_.marks[{11, AVATAR_JUMPING}] = true;
  EXPECT_EQ(Send(135, ITEM_USE), ITEM_REFUSED);
  EXPECT_EQ(world_.jump, 10);
  EXPECT_EQ(ActiveEffects(), 0);
  actors_.marks[{11, AVATAR_JUMPING}] = false;

  // The shrink potion: 16 x 70 to 4 x 17, the party's things at 25 percent;
  // the spell refused while it runs (text 1588), then all back.
  EXPECT_EQ(Send(63, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(world_.radius, 4);
  EXPECT_EQ(world_.height, 17);
  for (int a : {11, 12, 13}) EXPECT_EQ(world_.scale[500 + a], 25);
  world_.popups.clear();
  EXPECT_EQ(Send(138, ITEM_USE), ITEM_REFUSED);
  ASSERT_EQ(world_.popups.size(), 1u);
  EXPECT_EQ(world_.popups[0].second, 1588);
  RunOut();
  EXPECT_EQ(world_.radius, 16);
  EXPECT_EQ(world_.height, 70);
  for (int a : {11, 12, 13}) EXPECT_EQ(world_.scale[500 + a], 100);
  EXPECT_EQ(Send(138, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(world_.radius, 8);
  RunOut();

  // Two curses on two targets through rows 140 and 165: each lifts its own.
  actors_.target[11] = 21;
  EXPECT_EQ(Send(140, ITEM_USE), ITEM_DONE);
  actors_.target[11] = 22;
  EXPECT_EQ(Send(140, ITEM_USE), ITEM_REFUSED);  // the same row while it runs
  EXPECT_EQ(Send(165, ITEM_USE), ITEM_DONE);
  for (int h : {201, 202}) {
    EXPECT_EQ(Adj(h, 24), -4);
    EXPECT_EQ(Adj(h, 7), 4);
    EXPECT_EQ(Rec(h)[146] & 1, 1);
  }
  EXPECT_EQ(Send(140, ITEM_EXPIRE), ITEM_DONE);
  EXPECT_EQ(Adj(201, 24), 0);
  EXPECT_EQ(Rec(201)[146] & 1, 0);
  EXPECT_EQ(Adj(202, 24), -4);
  EXPECT_EQ(Send(165, ITEM_EXPIRE), ITEM_DONE);
  EXPECT_EQ(Adj(202, 24), 0);
  EXPECT_EQ(Adj(202, 7), 0);
  EXPECT_EQ(Rec(202)[146] & 1, 0);
  EXPECT_EQ(ActiveEffects(), 0);
  // An expiry without an entry still frees its slot.
  ASSERT_EQ(AddTimedEffect(RowHandler(140), OwnerWord(101, 140), 0, 10, 0), 1);
  EXPECT_EQ(Send(140, ITEM_EXPIRE), ITEM_REFUSED);
  EXPECT_EQ(ActiveEffects(), 0);
}

TEST_F(Spells, ACurseOnAMonsterThatLeftTheSceneTouchesNoRecord) {
  actors_.target[11] = 21;
  ASSERT_EQ(Send(165, ITEM_USE), ITEM_DONE);
  // The monster's avatar is gone and its handle shows another character.
  actors_.character[21] = 202;
  const auto before201 = world_.records[201];
  const auto before202 = world_.records[202];
  RunOut();
  EXPECT_EQ(world_.records[201], before201);
  EXPECT_EQ(world_.records[202], before202);
  EXPECT_EQ(ActiveEffects(), 0);
  // A party member (a table character) is lifted even without its avatar.
  actors_.target[11] = 12;
  ASSERT_EQ(Send(165, ITEM_USE), ITEM_DONE);
  actors_.character.erase(12);
  RunOut();
  EXPECT_EQ(Adj(102, 24), 0);
  EXPECT_EQ(Adj(102, 7), 0);
  // A curse whose effect was dropped without its message (a game loaded)
  // leaves no entry in the way of the next.
  actors_.character[12] = 102;
  ASSERT_EQ(Send(165, ITEM_USE), ITEM_DONE);
  ClearTimedEffects();
  actors_.target[11] = 21;
  actors_.character[21] = 201;
  EXPECT_EQ(Send(165, ITEM_USE), ITEM_DONE);
}

// ---- the scene's spells ----

TEST_F(Spells, SceneSpellsTable) {
  // The automap's switches run for 20 seconds a level, then go off.
  struct Case {
    int row;
    int SpellWorld::*value;
    int start, end;
  };
  const Case cases[] = {{187, &SpellWorld::all_lines, 1467, 1468}, {144, &SpellWorld::quest_marker, 1331, 1332}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    world_.popups.clear();
    EXPECT_EQ(Send(c.row, ITEM_USE), ITEM_DONE);
    EXPECT_EQ(world_.*c.value, 1);
    const TimedEffect& e = TimedEffectTable()[0];
    EXPECT_EQ(e.expiry, world_.clock + static_cast<uint32_t>(20 * 5 * 18.2));
    world_.clock = e.expiry - 1;
    TickTimedEffects();
    EXPECT_EQ(world_.*c.value, 1);
    world_.clock += 2;
    TickTimedEffects();
    EXPECT_EQ(world_.*c.value, 0);
    ASSERT_EQ(world_.popups.size(), 2u);
    EXPECT_EQ(world_.popups[0].second, c.start);
    EXPECT_EQ(world_.popups[1].second, c.end);
  }
  // Opening a lock uses the line in front of the viewer, reach 250000.
  EXPECT_EQ(Send(142, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(world_.line_uses, (std::vector<int32_t>{250000}));
  EXPECT_EQ(ActiveEffects(), 0);
  // Raising: a priest opens the picker; anyone else is refused.
  EXPECT_EQ(Send(191, ITEM_USE, 103), ITEM_SHOWN);
  EXPECT_EQ(Picker().raiseUser, 103);
  EXPECT_EQ(Picker().raiseRow, 191);
  EXPECT_EQ(Send(82, ITEM_USE, 101), ITEM_REFUSED);
  world_.domain = true;
  for (int row : {187, 144, 142, 82, 191}) EXPECT_EQ(Send(row, ITEM_USE), ITEM_NOT_APPLICABLE) << row;
}

TEST_F(Spells, PacifyKeepsAndGivesBackTheBehaviour) {
  actors_.behaviour[21] = 2;
  actors_.behaviour[22] = 7;
  // Without a target: refused, nothing changed.
  actors_.target.erase(11);
  EXPECT_EQ(Send(152, ITEM_USE), ITEM_REFUSED);
  EXPECT_TRUE(actors_.pacified.empty());
  actors_.target[11] = 21;
  world_.popups.clear();
  EXPECT_EQ(Send(152, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(actors_.pacified, (std::vector<int>{21}));
  EXPECT_EQ(actors_.behaviour[21], 13);
  // The effect belongs to the target.
  EXPECT_EQ(FindTimedEffect(RowHandler(152), OwnerWord(201, 152), 0), 0);
  // The same row again: the duplicate's text, then 1355; the other row on
  // the same target: 1355, the first type kept.
  EXPECT_EQ(Send(152, ITEM_USE), ITEM_REFUSED);
  EXPECT_EQ(Send(164, ITEM_USE), ITEM_REFUSED);
  std::vector<int> bodies;
  for (auto [t, b] : world_.popups) bodies.push_back(b);
  EXPECT_EQ(bodies, (std::vector<int>{1356, 1588, 1355, 1355}));
  EXPECT_EQ(ActiveEffects(), 1);
  // The end gives back type 2, restarted from state 0.
  RunOut();
  EXPECT_EQ(actors_.restored, (std::vector<std::pair<int, int>>{{21, 2}}));
  EXPECT_EQ(actors_.behaviour[21], 2);
  EXPECT_EQ(ActiveEffects(), 0);
  // A target without a character is refused before any change.
  actors_.character[25] = 999;
  actors_.target[11] = 25;
  EXPECT_EQ(Send(164, ITEM_USE), ITEM_REFUSED);
  EXPECT_EQ(ActiveEffects(), 0);
  // An expiry without an entry frees its slot instead of coming back.
  ASSERT_EQ(AddTimedEffect(RowHandler(164), OwnerWord(202, 164), 0, 10, 0), 1);
  EXPECT_EQ(RowHandler(164)(OwnerWord(202, 164), 0, ITEM_EXPIRE), ITEM_NOT_APPLICABLE);
  EXPECT_EQ(ActiveEffects(), 0);
  // A full table refuses the eleventh.
  for (int i = 0; i < 11; ++i) {
    const int h = 210 + i, a = 40 + i;
    AddCharacter(h, a, 2, 0, 1);
    actors_.behaviour[a] = 1;
    actors_.target[11] = a;
    EXPECT_EQ(Send(164, ITEM_USE), i < 10 ? ITEM_DONE : ITEM_REFUSED) << i;
  }
  EXPECT_EQ(ActiveEffects(), 10);
}

}  // namespace

namespace {

// With the spells every handler family of the catalogue is built: each
// row's handler answers, so loading a game can apply the carried and worn
// items again from the inventories alone.
TEST(SpellFamilies, EveryRowOfTheCatalogueHasItsHandler) {
  ClearItemHandlers();
  InstallItemEffects();
  std::vector<int> missing;
  for (int row = 1; row < ITEM_ROWS; ++row)
    if (ItemCatalogue[row].handlerName[0] != '\0' && !RowHandler(row)) missing.push_back(row);
  EXPECT_TRUE(missing.empty()) << missing.size() << " rows, first " << (missing.empty() ? 0 : missing[0]);
  ClearItemHandlers();
  ResetItemEffects();
}

}  // namespace

// The item effects on a world of their own: a virtual scene clock, records
// held here, a party of avatars, and the viewer's and automap's switches as
// plain values.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "items/effect_world.h"
#include "items/effects.h"
#include "items/inventory.h"
#include "items/inventory_io.h"
#include "gamestate/charstore.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"

namespace {

constexpr int kRecordSize = 173;

struct FakeWorld : EffectWorld {
  bool domain = false, battle = false, paused = false, scene = true;
  uint32_t clock = 1000;
  std::map<int, std::array<uint8_t, kRecordSize>> records;
  std::map<int, int> avatar_character;  // live avatars
  std::map<int, int> avatar_state;
  std::set<int> beyond_revival;
  std::map<int, int> targets;
  int party[4] = {-1, -1, -1, -1};
  std::map<std::pair<int, int>, bool> flags;
  bool fly = false, floating = false, bright = false, dark = false;
  int32_t jump = 10, gravity = 6, limit = 80;
  std::map<int, int> detectors;  // detector -> range while on
  int full_map = 0;
  std::map<int, int> caster_entry;  // handle -> entry casting wizard-type
  std::map<int, int> regent_bits;
  std::vector<std::pair<int, int>> popups;
  std::vector<int> sounds;
  std::vector<std::array<int, 3>> missiles;
  std::vector<int> disabled;
  std::vector<int> revived;
  std::vector<std::pair<int, int>> battle_magic;
  int draws = 0;

  bool DomainScreenUp() override { return domain; }
  bool FieldBattleRunning() override { return battle; }
  uint32_t SceneClock() override { return clock; }
  bool GamePaused() override { return paused; }
  bool SceneLoaded() override { return scene; }
  uint8_t* Record(int handle) override {
    auto it = records.find(handle);
    return it == records.end() ? nullptr : it->second.data();
  }
  bool InCharacterTable(int handle) override { return records.count(handle) != 0; }
  int CasterClassIndex(int c, int kind) override {
    auto it = caster_entry.find(c);
    return kind == 1 && it != caster_entry.end() ? it->second : -1;
  }
  int RegentAttributeBits(int c) override {
    auto it = regent_bits.find(c);
    return it == regent_bits.end() ? -1 : it->second;
  }
  bool AvatarLive(int a) override { return avatar_character.count(a) != 0; }
  int AvatarCharacter(int a) override { return AvatarLive(a) ? avatar_character[a] : -1; }
  int AvatarThing(int a) override { return AvatarLive(a) ? 500 + a : -1; }
  int AvatarTarget(int a) override { return targets.count(a) ? targets[a] : -1; }
  int AvatarState(int a) override { return avatar_state.count(a) ? avatar_state[a] : 0; }
  bool AvatarFlag(int a, int f) override { return flags[{a, f}]; }
  void SetAvatarFlag(int a, int f, bool on) override { flags[{a, f}] = on; }
  void SetAvatarDamage(int, int32_t) override {}
  void SpawnMissile(int a, int kind, int32_t damage) override { missiles.push_back({a, kind, damage}); }
  void DisableAvatar(int a) override { disabled.push_back(a); }
  bool AvatarBeyondRevival(int a) override { return beyond_revival.count(a) != 0; }
  void ReviveAvatar(int a, int state, bool) override {
    revived.push_back(a);
    avatar_state[a] = state == 0 ? 14 : state;
  }
  int PartyAvatar(int slot) override { return party[slot]; }
  void SetViewerFly(bool on) override { fly = on; }
  void SetViewerFloat(bool on) override { floating = on; }
  void SetViewBrighten(bool on) override { bright = on; }
  void SetViewDarkSight(bool on) override { dark = on; }
  int32_t JumpStrength() override { return jump; }
  void SetViewerPhysics(int32_t j, int32_t g, int32_t l) override {
    jump = j;
    gravity = g;
    limit = l;
  }
  void SetJumpStrength(int32_t j) override { jump = j; }
  void ToggleDetector(int d, int32_t range) override {
    if (detectors.count(d))
      detectors.erase(d);
    else
      detectors[d] = range;
  }
  void SetFullAutomap(int mode) override { full_map = mode; }
  int NoteText(int key) override { return key == 1 ? 2705 : 21; }
  void ShowNotePanel(int text) override { popups.push_back({-1, text}); }
  void ArmBattleMagic(int type, int result) override { battle_magic.push_back({type, result}); }
  void ShowPopup(int title, int body) override { popups.push_back({title, body}); }
  void PlaySound(int id, int, int) override { sounds.push_back(id); }
  void PlaySoundAt(int id, int, int) override { sounds.push_back(id); }
  // Dice roll their highest.
  int Roll(int count, int sides, int bonus) override { return count * sides + bonus; }
  int Random15() override { return (draws++ * 7919) & 0x7FFF; }
};

FakeWorld* g_world = nullptr;

uint8_t* RecordOf(int handle) { return g_world ? g_world->Record(handle) : nullptr; }
int TableIndexOf(int handle) { return g_world && g_world->Record(handle) ? handle - 100 : -1; }

void Set16(uint8_t* r, int o, int v) {
  r[o] = static_cast<uint8_t>(v & 0xFF);
  r[o + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// What an undo must give back exactly: the slots of every record, the
// viewer, the avatars' marks, the detectors, the timed effects and the
// regeneration list.
struct Snapshot {
  std::map<int, std::vector<uint8_t>> slots;
  bool fly, floating, bright, dark;
  int32_t jump, gravity, limit;
  std::map<std::pair<int, int>, bool> flags;
  std::map<int, int> detectors;
  int timed, regen;
  bool operator==(const Snapshot& o) const {
    return slots == o.slots && fly == o.fly && floating == o.floating && bright == o.bright && dark == o.dark &&
           jump == o.jump && gravity == o.gravity && limit == o.limit && flags == o.flags &&
           detectors == o.detectors && timed == o.timed && regen == o.regen;
  }
};

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    dv::set_fatal_throws(true);
    // The demo's string table: a stifled message is traced with its texts.
    dv::set_install_dir(testkit::demo_dir());
    CloseCachedFiles();
    dv::reset_string_table();
    g_world = &world_;
    set_effect_world(&world_);
    ResetItemPool();
    ResetItemEffects();
    ClearItemHandlers();
    InstallItemEffects();
    StifleMessages = 0;
    CharacterAccess access;
    access.record = RecordOf;
    access.table_index = TableIndexOf;
    SetCharacterAccess(access);
    // Four characters; three of them stand in the party with avatars.
    for (int i = 0; i < 4; ++i) AddCharacter(101 + i, i < 3 ? 11 + i : -1, i == 0 ? 0 : 1);
    world_.party[0] = 11;
    world_.party[1] = 12;
    world_.party[2] = 13;
    world_.caster_entry[101] = 1;
  }
  void TearDown() override {
    CloseCachedFiles();
    dv::reset_string_table();
    dv::set_install_dir("");
    set_effect_world(nullptr);
    SetCharacterAccess({});
    ClearItemHandlers();
    ResetItemEffects();
    StifleMessages = 0;
    g_world = nullptr;
  }
  // A character of class 0 (warrior) and a second entry of class 4
  // (wizard), level 5 each, 20 hit points of 20, its avatar.
  void AddCharacter(int handle, int avatar, int alignment) {
    auto& r = world_.records[handle];
    r.fill(0);
    r[14] = static_cast<uint8_t>(alignment);
    Set16(r.data(), 72, 20);
    Set16(r.data(), 79, 20);
    r[95] = 0;
    r[96] = 5;
    r[101] = 4;
    r[102] = 5;
    Set16(r.data(), 107, avatar);
    InitInventory(RecordInventory(r.data()), handle, 1000 + handle);
    if (avatar >= 0) world_.avatar_character[avatar] = handle;
  }
  uint8_t* Rec(int handle) { return world_.Record(handle); }
  int Adj(int handle, int n) { return AdjustSlot(Rec(handle), n); }
  Inventory* Inv(int handle) { return RecordInventory(Rec(handle)); }
  uint32_t Send(int row, int message, int handle = 101) {
    const ItemHandler h = RowHandler(row);
    return h ? h(OwnerWord(handle, row), ItemCatalogue[row].argument, message) : 0;
  }
  int ActiveEffects() {
    int n = 0;
    for (int i = 0; i < TIMED_EFFECT_SLOTS; ++i) n += TimedEffectTable()[i].active != 0;
    return n;
  }
  Snapshot Snap() {
    Snapshot s;
    for (auto& [h, r] : world_.records) s.slots[h] = std::vector<uint8_t>(r.begin() + 15, r.begin() + 72);
    s.fly = world_.fly;
    s.floating = world_.floating;
    s.bright = world_.bright;
    s.dark = world_.dark;
    s.jump = world_.jump;
    s.gravity = world_.gravity;
    s.limit = world_.limit;
    for (auto& [k, v] : world_.flags)
      if (v) s.flags[k] = v;
    s.detectors = world_.detectors;
    s.timed = ActiveEffects();
    s.regen = 0;
    for (int i = 0; i < REGEN_ENTRIES; ++i) s.regen += RegenList()[i].active != 0;
    return s;
  }
  // Runs the table until every effect ran out.
  void RunOut() {
    world_.clock += 18 * 40000;
    for (int i = 0; i < 3; ++i) TickTimedEffects();
  }
  FakeWorld world_;
};

// ---- the table of timed effects ----

std::vector<int> g_messages;
uint32_t Recorder(uint32_t, int32_t, int32_t message) {
  g_messages.push_back(message);
  return ITEM_DONE;
}
uint32_t Recorder2(uint32_t, int32_t, int32_t message) {
  g_messages.push_back(100 + message);
  return ITEM_DONE;
}

TEST_F(Effects, TimedEffectRunsItsTimeOnTheSceneClock) {
  g_messages.clear();
  const uint32_t T = world_.clock;
  ASSERT_EQ(AddTimedEffect(Recorder, OwnerWord(101, 51), 1, 180, 0), 1);
  EXPECT_EQ(TimedEffectTable()[0].expiry, T + 3276);
  world_.clock = T + 3276;
  TickTimedEffects();
  world_.clock = T + 3277;
  TickTimedEffects();
  TickTimedEffects();  // not freed by the tick: EXPIRE again
  EXPECT_EQ(g_messages, (std::vector<int>{ITEM_TICK, ITEM_EXPIRE, ITEM_EXPIRE}));

  // On the realm map the clock stands: the effect only ticks.
  g_messages.clear();
  ClearTimedEffects();
  world_.domain = true;
  ASSERT_EQ(AddTimedEffect(Recorder, OwnerWord(101, 51), 1, 180, 0), 1);
  for (int i = 0; i < 50; ++i) TickTimedEffects();
  EXPECT_EQ(g_messages, std::vector<int>(50, ITEM_TICK));

  // A field battle's end holds the table until the realm map lets it go.
  g_messages.clear();
  HoldTimedEffects(true);
  TickTimedEffects();
  EXPECT_TRUE(g_messages.empty());
  HoldTimedEffects(false);
  TickTimedEffects();
  EXPECT_EQ(g_messages, std::vector<int>{ITEM_TICK});

  // A pausing menu stops every message; 0 seconds never runs out.
  g_messages.clear();
  ClearTimedEffects();
  world_.domain = false;
  ASSERT_EQ(AddTimedEffect(Recorder, OwnerWord(101, 51), 1, 0, 0), 1);
  EXPECT_EQ(TimedEffectTable()[0].expiry, 0u);
  world_.paused = true;
  TickTimedEffects();
  EXPECT_TRUE(g_messages.empty());
  world_.paused = false;
  world_.clock = 0xFFFFFF00u;
  TickTimedEffects();
  EXPECT_EQ(g_messages, std::vector<int>{ITEM_TICK});
}

TEST_F(Effects, DuplicateAndFullTableAreRefused) {
  ASSERT_EQ(AddTimedEffect(Recorder, OwnerWord(101, 56), 7, 180, 0), 1);
  const uint32_t expiry = TimedEffectTable()[0].expiry;
  world_.clock += 100;
  EXPECT_EQ(AddTimedEffect(Recorder, OwnerWord(101, 56), 7, 180, 0), 0);
  ASSERT_EQ(world_.popups.size(), 1u);
  EXPECT_EQ(world_.popups[0].second, 1588);
  EXPECT_EQ(world_.popups[0].first, ItemNameText(56));
  EXPECT_EQ(TimedEffectTable()[0].expiry, expiry);  // not renewed
  // Another argument, row, character or handler is another effect.
  EXPECT_EQ(AddTimedEffect(Recorder, OwnerWord(101, 56), 8, 180, 0), 1);
  EXPECT_EQ(AddTimedEffect(Recorder, OwnerWord(101, 57), 7, 180, 0), 1);
  EXPECT_EQ(AddTimedEffect(Recorder, OwnerWord(102, 56), 7, 180, 0), 1);
  EXPECT_EQ(AddTimedEffect(Recorder2, OwnerWord(101, 56), 7, 180, 0), 1);
  // Stifled, the duplicate shows nothing.
  world_.popups.clear();
  StifleMessages = 1;
  EXPECT_EQ(AddTimedEffect(Recorder, OwnerWord(101, 56), 7, 180, 0), 0);
  StifleMessages = 0;
  EXPECT_TRUE(world_.popups.empty());
  for (int i = ActiveEffects(); i < TIMED_EFFECT_SLOTS; ++i)
    ASSERT_EQ(AddTimedEffect(Recorder, OwnerWord(103, 1), i, 10, 0), 1);
  EXPECT_EQ(AddTimedEffect(Recorder, OwnerWord(103, 1), 999, 10, 0), 0);
  EXPECT_TRUE(world_.popups.empty());
  // Freed slots are taken lowest first.
  RemoveTimedEffect(Recorder, OwnerWord(101, 57), 7);
  EXPECT_EQ(FindTimedEffect(Recorder, OwnerWord(101, 57), 7), -1);
  EXPECT_EQ(TimedEffectTable()[2].owner, -1);
  EXPECT_EQ(AddTimedEffect(Recorder2, OwnerWord(104, 1), 1, 10, 0), 1);
  EXPECT_EQ(FindTimedEffect(Recorder2, OwnerWord(104, 1), 1), 2);
}

TEST_F(Effects, EndOwnerEffectsEndsOnlyThatCharactersEffectsSilently) {
  g_messages.clear();
  AddTimedEffect(Recorder, OwnerWord(101, 51), 1, 180, 0);
  AddTimedEffect(Recorder2, OwnerWord(102, 51), 1, 180, 0);
  StifleMessages = 1;
  EndOwnerEffects(101);
  EXPECT_EQ(StifleMessages, 0);
  EXPECT_EQ(g_messages, std::vector<int>{ITEM_EXPIRE});
  EXPECT_EQ(ActiveEffects(), 1);
  EXPECT_EQ(FindTimedEffect(Recorder2, OwnerWord(102, 51), 1), 1);
  ClearTimedEffects();
  EXPECT_EQ(ActiveEffects(), 0);
}

TEST_F(Effects, EffectPowerCountsSpellsPerCasterLevel) {
  // Row 136 (light) lasts 100 seconds per level.
  uint8_t* r = Rec(101);
  EXPECT_EQ(EffectPower(136, OwnerWord(101, 136)), 500);
  r[15 + 15] = 10;  // general level +10
  r[15 + 17] = 10;  // wizard group +10: 25, kept to 20
  EXPECT_EQ(EffectPower(136, OwnerWord(101, 136)), 2000);
  r[101] = 4;
  r[102] = 0;  // a level of 0 stays 0
  r[62 + 8] = 0;
  EXPECT_EQ(EffectPower(136, OwnerWord(101, 136)), 0);
  r[62 + 8] = 3;  // the level override gives the entry a level
  EXPECT_EQ(EffectPower(136, OwnerWord(101, 136)), 2000);
  // A magic item, and a spell without a caster: the duration word itself.
  EXPECT_EQ(EffectPower(93, OwnerWord(101, 93)), 180);
  EXPECT_EQ(EffectPower(136, OwnerWord(104, 136)), 100);
  EXPECT_EQ(EffectPower(112, OwnerWord(101, 112)), 32767);
}

// ---- every apply undone ----

struct Pair {
  std::vector<int> rows;
  int apply, undo;
  bool battle;
};

TEST_F(Effects, EveryApplyIsUndoneExactly) {
  const std::vector<Pair> kPairs = {
      {{51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 64, 66, 179, 83, 84, 85, 86, 87, 65, 143, 67, 148, 21, 134,
        93, 136, 141, 173, 182, 22, 23, 90, 95, 97, 133, 171, 172, 177, 178},
       ITEM_USE, ITEM_EXPIRE, false},
      {{98}, ITEM_USE, ITEM_EXPIRE, true},
      {{78, 79, 80, 45, 77, 70, 81, 72, 30, 31, 32, 46, 73, 74, 75, 76, 33, 34, 71, 104, 105, 116, 117},
       ITEM_EQUIP, ITEM_UNEQUIP, false},
      {{39, 40, 41, 42, 43, 44, 236, 237, 27, 28, 47, 48, 49, 106, 107, 108, 109, 110, 112, 113, 114, 115, 118, 119,
        120, 121, 122, 123, 124, 125, 126, 127, 128, 238, 218, 224, 225},
       ITEM_PICKUP, ITEM_DROP, false},
  };
  // Give the first character a priest entry too, so that the manuals and the
  // candle find their class, and alignments the manuals accept.
  for (const Pair& p : kPairs)
    for (int row : p.rows) {
      for (int alignment : {1, 2, 3}) {
        ResetItemEffects();
        world_.battle = p.battle;
        Rec(101)[14] = static_cast<uint8_t>(alignment);
        Rec(101)[101] = static_cast<uint8_t>(alignment == 1 ? 3 : 4);
        const Snapshot before = Snap();
        const uint32_t a = Send(row, p.apply);
        ASSERT_TRUE(a == ITEM_DONE || a == ITEM_SHOWN) << "row " << row << " gave " << std::hex << a;
        if (p.undo == ITEM_EXPIRE)
          RunOut();
        else
          Send(row, p.undo);
        EXPECT_TRUE(Snap() == before) << "row " << row << " alignment " << alignment;
        Rec(101)[101] = 4;
        world_.battle = false;
      }
    }
}

TEST_F(Effects, PowersThatKeepTheirBonusAndTheStifledHandlers) {
  for (int row : {210, 211, 212}) {
    const Snapshot before = Snap();
    EXPECT_EQ(Send(row, ITEM_PICKUP), ITEM_DONE);
    EXPECT_EQ(Send(row, ITEM_DROP), ITEM_DONE);
    EXPECT_FALSE(Snap() == before) << row;
  }
  EXPECT_EQ(Adj(101, 45), 1);
  EXPECT_EQ(Adj(101, 46), 1);
  EXPECT_EQ(Adj(101, 42), 1);
  EXPECT_EQ(Adj(101, 24), 1);
  EXPECT_EQ(Adj(101, 25), 1);
  // Stifled: no text and no sound from any use and its end.
  world_.popups.clear();
  world_.sounds.clear();
  StifleMessages = 1;
  for (int row : {64, 83, 65, 67, 93, 22, 23, 95, 213, 210, 27})
    Send(row, row == 27 ? ITEM_PICKUP : ITEM_USE);
  EndAllTimedEffects();
  StifleMessages = 0;
  EXPECT_TRUE(world_.popups.empty());
  EXPECT_TRUE(world_.sounds.empty());
  EXPECT_EQ(Send(213, ITEM_USE), ITEM_SHOWN);
  EXPECT_EQ(world_.popups.back().second, 1542);
}

TEST_F(Effects, PowersAnswerAsTheirRowsSay) {
  for (int row = 210; row <= 226; ++row) {
    if (row == 214 || row == 216 || row == 222 || row == 223) {
      for (int m = 0; m <= 8; ++m) EXPECT_EQ(Send(row, m), 0u) << row;
      continue;
    }
    if (row == 215 || row == 226) continue;
    // The use-count heals are readied in quick slots; no other power is.
    EXPECT_EQ(Send(row, ITEM_EQUIP), row >= 219 && row <= 221 ? ITEM_DONE : ITEM_REFUSED) << row;
    EXPECT_EQ(Send(row, 9), ITEM_NOT_APPLICABLE) << row;
  }
  // Row 225 arriving and leaving twice leaves the slot as it was.
  for (int i = 0; i < 2; ++i) {
    Send(225, ITEM_PICKUP);
    EXPECT_EQ(Adj(101, 11), 50);
    Send(225, ITEM_DROP);
  }
  EXPECT_EQ(Adj(101, 11), 0);
  // Row 217 reads the owner's regent row: 2 dark sight, 6 brighten, 0 the
  // spell of row 171; nothing without an avatar.
  world_.regent_bits[101] = 2;
  EXPECT_EQ(Send(217, ITEM_PICKUP), ITEM_DONE);
  EXPECT_TRUE(world_.dark);
  world_.regent_bits[101] = 0;
  Send(217, ITEM_PICKUP);
  EXPECT_TRUE(InventoryHasRow(Inv(101), 171));
  world_.regent_bits[104] = 6;
  EXPECT_EQ(Send(217, ITEM_PICKUP, 104), ITEM_NOT_APPLICABLE);
  EXPECT_FALSE(world_.bright);
  // The secret-lines and full-map powers run the view handlers.
  EXPECT_EQ(Send(226, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(world_.full_map, 1);
  EXPECT_EQ(Send(215, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(world_.detectors.count(DETECT_SECRET_LINES), 1u);
}

TEST_F(Effects, UseCountPowersGiveTheirUsesOnce) {
  EXPECT_EQ(AddItem(Inv(101), 221, 0, 0), ADD_TAKEN | ADD_NOT_KEPT);
  EXPECT_EQ(AddItem(Inv(102), 221, 0, 0), ADD_TAKEN | ADD_NOT_KEPT);
  EXPECT_EQ(AddItem(Inv(103), 219, 0, 0), ADD_TAKEN | ADD_NOT_KEPT);
  auto uses = [&](int h, int row) {
    InventoryCursor c = StartCursor(Inv(h));
    return SeekItem(c, row) ? ItemInstanceOf(c.current)->count : -1;
  };
  EXPECT_EQ(InventoryLength(Inv(101)), 1);
  EXPECT_EQ(uses(101, 221), 3);
  EXPECT_EQ(uses(102, 221), 3);
  EXPECT_EQ(uses(103, 219), 1);
  // Using one heals to full and spends a use only when the heal is done.
  SetRecordHitPoints(Rec(101), 20);
  const int slot = 0;
  InventoryCursor c = StartCursor(Inv(101));
  SeekItem(c, 221);
  SetQuickSlot(Inv(101), slot, c.current);
  UseQuickSlot(Inv(101), slot);
  EXPECT_EQ(uses(101, 221), 3);  // already full: shown, nothing spent
  SetRecordHitPoints(Rec(101), 4);
  UseQuickSlot(Inv(101), slot);
  EXPECT_EQ(RecordHitPoints(Rec(101)), 20);
  EXPECT_EQ(uses(101, 221), 2);
}

// ---- healing ----

TEST_F(Effects, HealFollowsItsKinds) {
  struct Case {
    int hp, adjust;
    uint32_t argument;
    uint32_t status;
    int after;
  };
  const Case kCases[] = {
      {17, 0, 0x03020402, ITEM_DONE, 20},   // 2d4+2 on 3 below: full, never above
      {15, 2, 0x04000000, ITEM_DONE, 18},   // kind 4 adds 20 - (15 + 2) = 3
      {0, 3, 0x02000004, ITEM_DONE, 4},     // hit points 0, adjustment +3: can be healed
      {1, -4, 0x02000002, ITEM_DONE, 3},    // effective 1
      {10, 0, 0x01000032, ITEM_DONE, 20},   // 50 percent of 20
      {20, 0, 0x02000004, ITEM_SHOWN, 20},  // already full
      {0, 0, 0x02000004, ITEM_SHOWN, 0},    // down
      {5, -10, 0x02000004, ITEM_DONE, 9},
  };
  for (const Case& k : kCases) {
    SetRecordHitPoints(Rec(101), k.hp);
    Rec(101)[15 + 6] = static_cast<uint8_t>(k.adjust);
    world_.popups.clear();
    EXPECT_EQ(ItemEffects::Heal(OwnerWord(101, 26), static_cast<int32_t>(k.argument), ITEM_USE), k.status)
        << k.hp << " " << std::hex << k.argument;
    EXPECT_EQ(RecordHitPoints(Rec(101)), k.after) << k.hp << " " << std::hex << k.argument;
    EXPECT_EQ(world_.popups.size(), k.status == ITEM_DONE ? 1u : 0u);
  }
  Rec(101)[15 + 6] = 0;
  SetRecordHitPoints(Rec(101), 5);
  EXPECT_EQ(ItemEffects::Heal(OwnerWord(104, 26), 0x02000004, ITEM_USE), ITEM_SHOWN);  // no avatar
  world_.domain = true;
  EXPECT_EQ(ItemEffects::Heal(OwnerWord(101, 26), 0x02000004, ITEM_USE), ITEM_NOT_APPLICABLE);
  world_.domain = false;
  EXPECT_EQ(ItemEffects::Heal(OwnerWord(101, 26), 0x02000004, ITEM_DROP), ITEM_NOT_APPLICABLE);
  EXPECT_THROW(ItemEffects::Heal(OwnerWord(101, 262), 0x40000000, ITEM_USE), dv::FatalError);
}

TEST_F(Effects, HealPickerHealsTheChosenMember) {
  SetRecordHitPoints(Rec(102), 3);
  EXPECT_EQ(Send(170, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(Picker().healCount, 3);
  EXPECT_EQ(Picker().healList[1], 102);
  HealTargetPicked(3);  // no fourth member: nothing
  EXPECT_EQ(RecordHitPoints(Rec(102)), 3);
  HealTargetPicked(1);
  EXPECT_EQ(RecordHitPoints(Rec(102)), 11);  // 1d8 at its highest
  // The priest-only staff refuses a character without the priest class.
  EXPECT_EQ(Send(88, ITEM_USE), ITEM_REFUSED);
  Rec(101)[95] = 3;
  EXPECT_EQ(Send(88, ITEM_USE), ITEM_DONE);
  // Rows 262 and 263 open the picker and heal nobody.
  SetRecordHitPoints(Rec(102), 3);
  EXPECT_EQ(Send(263, ITEM_USE), ITEM_DONE);
  HealTargetPicked(1);
  EXPECT_EQ(RecordHitPoints(Rec(102)), 3);
  // A picked member whose avatar is gone is not healed.
  Send(170, ITEM_USE);
  world_.avatar_character.erase(12);
  HealTargetPicked(1);
  EXPECT_EQ(RecordHitPoints(Rec(102)), 3);
}

TEST_F(Effects, PartyBonusLowersExactlyTheMembersItRaised) {
  // Three members present at the use, a fourth joins before the end.
  EXPECT_EQ(Send(66, ITEM_USE), ITEM_DONE);
  for (int h : {101, 102, 103}) EXPECT_EQ(Adj(h, 8), 1);
  AddCharacter(105, 15, 1);
  world_.party[3] = 15;
  world_.party[1] = -1;  // and one left
  RunOut();
  for (int h : {101, 102, 103, 105}) EXPECT_EQ(Adj(h, 8), 0) << h;
  EXPECT_EQ(ActiveEffects(), 0);
  // The same potion twice: the second is refused with text 1588.
  Send(66, ITEM_USE);
  EXPECT_EQ(Send(66, ITEM_USE), ITEM_REFUSED);
  EXPECT_EQ(world_.popups.back().second, 1588);
}

// ---- regeneration ----

TEST_F(Effects, RegenerationGivesAHitPointPerInterval) {
  SetRecordHitPoints(Rec(101), 10);
  EXPECT_EQ(Send(77, ITEM_EQUIP), ITEM_DONE);  // 10 seconds a hit point
  TickTimedEffects();
  EXPECT_EQ(RecordHitPoints(Rec(101)), 11);
  const uint32_t t0 = world_.clock;
  world_.clock = t0 + 182;
  TickTimedEffects();
  EXPECT_EQ(RecordHitPoints(Rec(101)), 11);
  world_.clock = t0 + 183;
  TickTimedEffects();
  EXPECT_EQ(RecordHitPoints(Rec(101)), 12);
  // Not on the realm map, nor in a field battle.
  world_.domain = true;
  world_.clock += 1000;
  TickTimedEffects();
  EXPECT_EQ(RecordHitPoints(Rec(101)), 12);
  world_.domain = false;
  // Two items of one interval share the entry: one taken off stops both.
  EXPECT_EQ(StartRegeneration(101, 10), 1);
  Send(77, ITEM_UNEQUIP);
  world_.clock += 1000;
  TickTimedEffects();
  EXPECT_EQ(RecordHitPoints(Rec(101)), 12);
  // A dead member with an entry gets up once its hit points rise above 0,
  // whatever its adjustment: 1 - 1 counts as 1.
  world_.avatar_state[12] = 20;
  SetRecordHitPoints(Rec(102), 0);
  Rec(102)[15 + 6] = static_cast<uint8_t>(-1);
  StartRegeneration(102, 1);
  EXPECT_TRUE(world_.revived.empty());
  world_.clock += 100;
  TickTimedEffects();
  EXPECT_EQ(RecordHitPoints(Rec(102)), 1);
  EXPECT_EQ(world_.revived, std::vector<int>{12});
  // An avatar that cannot come back, and a character that is gone, drop
  // their entries.
  world_.beyond_revival.insert(13);
  StartRegeneration(103, 5);
  StartRegeneration(999, 5);
  world_.clock += 1000;
  TickTimedEffects();
  for (int i = 0; i < REGEN_ENTRIES; ++i)
    if (RegenList()[i].active) {
      EXPECT_EQ(RegenList()[i].handle, 102);
    }
  EXPECT_EQ(StartRegeneration(-1, 5), 0);
}

// ---- charges ----

TEST_F(Effects, NecklaceStepsThroughItsEightCharges) {
  EXPECT_EQ(ChargesLeft(50), 8);
  EXPECT_EQ(ChargesLeft(245), 1);
  EXPECT_EQ(ChargesLeft(91), 3);
  EXPECT_EQ(ChargesLeft(249), 1);
  EXPECT_EQ(ChargesLeft(1), 0);
  Inventory* inv = Inv(101);
  AddItem(inv, 50, 1, 0);
  const int rows[] = {50, 239, 240, 241, 242, 243, 244, 245};
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(InventoryHasRow(inv, rows[i])) << i;
    EXPECT_EQ(Send(rows[i], ITEM_USE), ITEM_SHOWN);
  }
  EXPECT_EQ(InventoryLength(inv), 0);
  EXPECT_EQ(world_.missiles.size(), 8u);
  EXPECT_EQ(world_.missiles[0][1], 409);
  EXPECT_EQ(world_.missiles[0][2], 12);  // 2d6 at its highest
}

TEST_F(Effects, WandInAQuickSlotKeepsItsSlotToTheLastCharge) {
  Inventory* inv = Inv(101);
  AddItem(inv, 92, 1, 0);   // plasma wand, three charges
  AddItem(inv, 251, 1, 0);  // and another on its last
  InventoryCursor c = StartCursor(inv);
  SeekItem(c, 92);
  SetQuickSlot(inv, 2, c.current);
  UseQuickSlot(inv, 2);
  EXPECT_EQ(ItemInstanceOf(GetQuickSlot(inv, 2))->row, 250);
  UseQuickSlot(inv, 2);
  EXPECT_EQ(ItemInstanceOf(GetQuickSlot(inv, 2))->row, 251);
  // The last charge of the first: the other wand of the group takes over
  // the slot.
  EXPECT_EQ(world_.missiles.back()[1], 411);
  // In a field battle a wand arms the battle's magic and fires nothing.
  world_.battle = true;
  const size_t shots = world_.missiles.size();
  UseQuickSlot(inv, 2);
  EXPECT_EQ(world_.missiles.size(), shots);
  EXPECT_EQ(world_.battle_magic.back(), (std::pair<int, int>{8, 3}));
  world_.battle = false;
  // A wizard-only wand in a warrior's hand is refused.
  Rec(102)[101] = 255;
  EXPECT_EQ(Send(92, ITEM_USE, 102), ITEM_REFUSED);
  // The disabling wand needs a target.
  EXPECT_EQ(Send(96, ITEM_USE), ITEM_REFUSED);
  world_.targets[11] = 12;
  AddItem(inv, 96, 1, 0);
  EXPECT_EQ(Send(96, ITEM_USE), ITEM_SHOWN);
  EXPECT_EQ(world_.disabled, std::vector<int>{12});
  EXPECT_TRUE(InventoryHasRow(inv, 258));
}

// ---- key tables ----

TEST_F(Effects, KeyTablesKeepTheirQuirks) {
  KeyWordTable t;
  t.entries[0] = {7, 1};
  t.entries[2] = {7, 2};
  EXPECT_EQ(KeyAdd(t, 7, int16_t{9}), 0);  // 7 stands after the first free entry
  KeyWordTable u;
  u.entries[0] = {7, 5};
  EXPECT_EQ(KeyAdd(u, 7, int16_t{9}), 1);  // before it: not compared
  EXPECT_EQ(u.entries[1].key, 7);
  EXPECT_EQ(*KeyGet(u, 7), 5);
  EXPECT_EQ(KeySet(u, 7, int16_t{3}), 1);
  EXPECT_EQ(u.entries[0].value, 3);
  EXPECT_EQ(KeySet(u, -1, int16_t{3}), 0);
  EXPECT_EQ(KeyGet(u, -1), nullptr);
  EXPECT_EQ(KeyRemove(u, 7), 1);
  EXPECT_EQ(u.entries[1].key, 7);
  EXPECT_EQ(KeyRemove(u, -1), 1);
  KeyByteTable full;
  for (int i = 0; i < 10; ++i) full.entries[i] = {static_cast<int16_t>(i), 0};
  EXPECT_EQ(KeyAdd(full, 20, uint8_t{1}), 0);
  EXPECT_EQ(KeyRemove(full, -1), 0);
  // The jump ring gives back exactly what it saved for its wearer.
  world_.jump = 12;
  Send(72, ITEM_EQUIP);
  EXPECT_EQ(world_.jump, 24);
  EXPECT_EQ(Send(72, ITEM_EQUIP, 102), ITEM_REFUSED);  // already jumping
  Send(72, ITEM_UNEQUIP);
  EXPECT_EQ(world_.jump, 12);
}

// ---- handles that name nothing ----

TEST_F(Effects, StaleHandlesCountAsNone) {
  // An owner without a record: nothing changes, EXPIRE frees the slot.
  const uint32_t gone = OwnerWord(777, 51);
  ASSERT_EQ(AddTimedEffect(ItemEffectHandler("OilHandler"), gone, 1, 180, 0), 1);
  RunOut();
  EXPECT_EQ(ActiveEffects(), 0);
  for (int row : {51, 56, 64, 83, 39, 112, 73, 26})
    EXPECT_EQ(Send(row, row == 39 || row == 112 ? ITEM_PICKUP : row == 73 ? ITEM_EQUIP : ITEM_USE, 777),
              ITEM_NOT_APPLICABLE)
        << row;
  // An avatar field naming no live avatar is no avatar.
  Set16(Rec(104), 107, 55);
  SetRecordHitPoints(Rec(104), 5);
  EXPECT_EQ(ItemEffects::Heal(OwnerWord(104, 26), 0x02000004, ITEM_USE), ITEM_SHOWN);
  EXPECT_EQ(Send(64, ITEM_USE, 104), ITEM_REFUSED);
  // Artifacts still act on the realm map, where no avatar exists.
  world_.domain = true;
  EXPECT_EQ(Send(113, ITEM_PICKUP, 104), ITEM_DONE);
  EXPECT_EQ(Adj(104, 28), 14);
  EXPECT_EQ(Send(133, ITEM_USE), ITEM_NOT_APPLICABLE);  // detectors do not
}

// ---- view effects and artifacts ----

TEST_F(Effects, DetectorsToggleAndWandsSpendCharges) {
  Inventory* inv = Inv(101);
  AddItem(inv, 95, 1, 0);
  world_.domain = true;
  EXPECT_EQ(Send(95, ITEM_USE), ITEM_NOT_APPLICABLE);
  EXPECT_TRUE(InventoryHasRow(inv, 95));
  world_.domain = false;
  EXPECT_EQ(Send(95, ITEM_USE), ITEM_SHOWN);
  EXPECT_TRUE(InventoryHasRow(inv, 256));
  EXPECT_EQ(world_.detectors[DETECT_MAGIC], 600);
  EXPECT_EQ(TimedEffectTable()[0].expiry, world_.clock + 1092);  // 60 seconds
  // The spell of the same detector turns it off again while both run.
  EXPECT_EQ(Send(133, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(TimedEffectTable()[1].expiry, world_.clock + 1820);  // 20 x level 5
  EXPECT_EQ(world_.detectors.count(DETECT_MAGIC), 0u);
  EXPECT_EQ(Send(133, ITEM_USE), ITEM_REFUSED);
  EXPECT_EQ(world_.popups.back().second, 1588);
  EXPECT_EQ(Send(111, ITEM_USE), 0u);
  EXPECT_EQ(Send(25, ITEM_PICKUP), 0u);
}

TEST_F(Effects, ArtifactsFollowTheirTable) {
  EXPECT_EQ(Send(109, ITEM_PICKUP), ITEM_DONE);
  EXPECT_EQ(Adj(101, 38), -25);
  Send(109, ITEM_DROP);
  EXPECT_EQ(Adj(101, 38), 0);
  EXPECT_EQ(Send(107, ITEM_EQUIP), ITEM_SHOWN);
  EXPECT_EQ(Adj(101, 42), 0);
  EXPECT_EQ(Send(104, ITEM_PICKUP), ITEM_DONE);
  EXPECT_EQ(Adj(101, 33), 0);
  EXPECT_EQ(Send(104, ITEM_EQUIP), ITEM_DONE);
  EXPECT_EQ(Adj(101, 33), 1);
  // Two copies of row 120 hold two slots and raise slot 28 by 4.
  Send(120, ITEM_PICKUP);
  Send(120, ITEM_PICKUP);
  EXPECT_EQ(Adj(101, 28), 4);
  const ItemHandler h120 = RowHandler(120);
  EXPECT_GE(FindTimedEffect(h120, OwnerWord(101, 120), 0), 0);
  EXPECT_GE(FindTimedEffect(h120, OwnerWord(101, 120), 1), 0);
  // A second copy of row 113 shows text 1588 and still applies.
  Send(113, ITEM_PICKUP);
  world_.popups.clear();
  Send(113, ITEM_PICKUP);
  EXPECT_EQ(world_.popups.back().second, 1588);
  EXPECT_EQ(Adj(101, 28), 32);
  // Their long timed effects change nothing when they run out.
  RunOut();
  EXPECT_EQ(Adj(101, 28), 32);
  // Row 127's charisma override, row 116's missile, row 111's silence.
  Send(127, ITEM_PICKUP);
  EXPECT_EQ(OverrideSlot(Rec(101), 5), 18);
  EXPECT_EQ(Send(116, ITEM_USE), ITEM_SHOWN);
  EXPECT_EQ(world_.missiles.back()[1], 417);
  EXPECT_EQ(world_.missiles.back()[2], 15);
  for (int m = 0; m <= 8; ++m) EXPECT_EQ(Send(111, m), 0u);
  // The candle: only in a field battle; a priest's level rises by 2.
  EXPECT_EQ(Send(98, ITEM_USE), ITEM_NOT_APPLICABLE);
  world_.battle = true;
  Rec(101)[95] = 3;
  EXPECT_EQ(Send(98, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(Adj(101, 15), 2);
  EXPECT_TRUE(world_.bright);
}

TEST_F(Effects, ManualsAndTomes) {
  // A priest of alignment 2 keeps manual 27 without a raise (text 1020);
  // a fighter sees text 1021.
  Rec(101)[95] = 3;
  Rec(101)[14] = 2;
  EXPECT_EQ(Send(27, ITEM_PICKUP), ITEM_DONE);
  EXPECT_EQ(world_.popups.back().second, 1020);
  EXPECT_EQ(Adj(101, 4), 0);
  EXPECT_EQ(Send(27, ITEM_PICKUP, 102), ITEM_DONE);
  EXPECT_EQ(world_.popups.back().second, 1021);
  // The realm tome gives a realm spell; a tome without a wizard shows 1126.
  AddItem(Inv(101), 132, 1, 0);
  EXPECT_EQ(Send(132, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(world_.popups.back().second, 1125);
  int realm_spells = 0;
  for (int row = 192; row <= 203; ++row) realm_spells += InventoryHasRow(Inv(101), row);
  EXPECT_EQ(realm_spells, 1);
  EXPECT_EQ(Send(129, ITEM_USE, 102), ITEM_SHOWN);
  EXPECT_EQ(world_.popups.back().second, 1126);
  // A tome of low spells gives five spells of levels 1..3.
  EXPECT_EQ(Send(129, ITEM_USE), ITEM_DONE);
  for (int row = 133; row <= 191; ++row)
    if (InventoryHasRow(Inv(101), row)) {
      EXPECT_LE(SpellTable[ItemCatalogue[row].classNumber].spellLevel, 3);
    }
  // Gold is counted and never stored; a parchment shows its note.
  EXPECT_EQ(AddItem(Inv(101), 232, 1, 0), ADD_TAKEN | ADD_NOT_KEPT);
  EXPECT_EQ(Rec(101)[110] | Rec(101)[111] << 8, 2000);
  EXPECT_EQ(AddItem(Inv(101), 99, 1, 0), ADD_NOT_KEPT);
  EXPECT_EQ(world_.popups.back(), (std::pair<int, int>{-1, 2705}));
  EXPECT_EQ(AddItem(Inv(101), 100, 1, 0), ADD_NOT_KEPT);
  EXPECT_EQ(world_.popups.back().second, 2705);  // no note: no panel
}

}  // namespace

namespace {

// ---- the saved game's round trip ----

TEST_F(Effects, SavedInventoriesRebuildEverySlot) {
  // Regents 101 and 103 carry every artifact between them (a pack holds 20
  // things; two rings worn), 101 the adjustment tome and the powers too;
  // regent 102 the stones, a fitting manual and worn rings, gauntlets and a
  // cloak.
  world_.domain = true;  // saved and loaded on the realm map
  Rec(102)[95] = 3;
  Rec(102)[14] = 1;  // a priest of an alignment manual 27 accepts
  Inventory* a = Inv(101);
  Inventory* b = Inv(102);
  for (int row = 104; row <= 128; ++row) EXPECT_EQ(AddItem(row < 119 ? a : Inv(103), row, 1, 0), ADD_TAKEN) << row;
  AddItem(a, 238, 1, 0);
  for (int row = 210; row <= 225; ++row) AddItem(a, row, 0, 0);
  for (int row : {39, 40, 41, 42, 43, 44, 236, 237, 27, 73, 33, 30, 71}) AddItem(b, row, 1, 0);
  auto wear = [](Inventory* inv, int row) {
    int n = 0;
    for (InventoryCursor c = StartCursor(inv); ItemInstanceOf(c.current); ItemCursorAdvance(c), ++n)
      if (ItemInstanceOf(c.current)->row == row) {
        ToggleEquip(inv, n, ITEM_ANY_CLASS);
        return (ItemInstanceOf(c.current)->marks & ITEM_EQUIPPED) != 0;
      }
    return false;
  };
  for (int row : {104, 117}) EXPECT_TRUE(wear(a, row)) << row;
  EXPECT_FALSE(wear(a, 105));  // two rings at most
  for (int row : {73, 33, 30}) EXPECT_TRUE(wear(b, row)) << row;
  EXPECT_EQ(Adj(101, 28), 5 + 14 + 6);  // the regency bonus, 5 x this on the cap
  EXPECT_EQ(Adj(101, 32), 1);                   // a further action per action turn
  EXPECT_EQ(Adj(102, 0), 2);                    // a stone and the stone of all six
  EXPECT_EQ(Adj(102, 15), 3);
  EXPECT_EQ(Adj(102, 4), 3);  // a stone, the stone of all six, the manual
  auto uses = [&](Inventory* inv, int row) {
    InventoryCursor c = StartCursor(inv);
    return SeekItem(c, row) ? ItemInstanceOf(c.current)->count : -1;
  };
  const int uses219 = uses(a, 219), uses220 = uses(a, 220), uses221 = uses(a, 221);
  EXPECT_EQ(uses219, 1);
  EXPECT_EQ(uses221, 3);

  std::map<int, std::vector<uint8_t>> saved_slots;
  std::map<int, std::vector<uint8_t>> blocks;
  for (int h : {101, 102, 103}) {
    saved_slots[h] = std::vector<uint8_t>(Rec(h) + 15, Rec(h) + 72);
    WriteInventory(Inv(h), blocks[h]);
  }
  // Loading: the records' slots cleared, the effects and regeneration
  // dropped, the pool empty, the inventories read back.
  ClearTimedEffects();
  ResetRegeneration();
  ResetItemPool();
  for (int h : {101, 102, 103}) {
    std::memset(Rec(h) + 15, 0, 72 - 15);
    InitInventory(Inv(h), h, 1000 + h);
    std::string why;
    ASSERT_GT(ReadInventory(Inv(h), blocks[h].data(), blocks[h].size(), &why), 0u) << why;
  }
  for (int h : {101, 102, 103}) EXPECT_EQ(std::vector<uint8_t>(Rec(h) + 15, Rec(h) + 72), saved_slots[h]) << h;
  EXPECT_EQ(uses(Inv(101), 219), uses219);
  EXPECT_EQ(uses(Inv(101), 220), uses220);
  EXPECT_EQ(uses(Inv(101), 221), uses221);
  // Dropping everything afterwards leaves only what the powers of rows
  // 210-212 keep for good.
  for (int h : {101, 102, 103})
    while (InventoryLength(Inv(h)) > 0) {
      InventoryCursor c = StartCursor(Inv(h));
      ItemInstance* it = ItemInstanceOf(c.current);
      if (CatalogueRowClass(it->row) == ITEM_POWER) {  // powers never leave through a removal
        SendItemMessage(Inv(h), it->row, ITEM_DROP);
        UnlinkAtCursor(c);
        continue;
      }
      it->count = 1;
      RemoveOneItem(c, 0);
    }
  std::vector<uint8_t> kept(72 - 15, 0);
  kept[45] = kept[46] = kept[42] = kept[24] = kept[25] = 1;
  EXPECT_EQ(std::vector<uint8_t>(Rec(101) + 15, Rec(101) + 72), kept);
  EXPECT_EQ(std::vector<uint8_t>(Rec(102) + 15, Rec(102) + 72), std::vector<uint8_t>(72 - 15, 0));
  EXPECT_EQ(std::vector<uint8_t>(Rec(103) + 15, Rec(103) + 72), std::vector<uint8_t>(72 - 15, 0));
}

// The items, the member panels and the statistics card count a character
// down by one rule: an adjustment never takes hit points above 0 down to
// 0 or less, not even to a sum of exactly 0.
TEST(EffectiveHitPointsRule, ItemsCountAsTheCard) {
  struct Case {
    int hp, adjust, want;
  };
  for (const Case& c : {Case{10, -4, 6}, Case{5, -5, 1}, Case{5, -9, 1}, Case{0, 3, 3}, Case{0, -3, -3}}) {
    std::array<uint8_t, kRecordSize> r{};
    SetRecordHitPoints(r.data(), c.hp);
    r[effrec::ADJUST + 6] = static_cast<uint8_t>(static_cast<int8_t>(c.adjust));
    EXPECT_EQ(EffectiveHitPoints(r.data()), c.want) << c.hp << " " << c.adjust;
    EXPECT_EQ(CharacterEffectiveHitPoints(r.data()), c.want) << c.hp << " " << c.adjust;
  }
}

}  // namespace

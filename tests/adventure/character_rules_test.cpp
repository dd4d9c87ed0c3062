// The character rules at play: saving throws, experience and levels, spell
// slots, melee and typed damage, the effective values, a character's thing
// kind, the adventures service's answers and the slot bytes of a saved
// game's characters. Every draw is seeded.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "adventure/character_play.h"
#include "adventure/character_rules.h"
#include "adventure/adventure_flow.h"
#include "adventure/characters.h"
#include "engine3d/thing_kinds.h"
#include "gamestate/charstore.h"
#include "items/catalogue.h"
#include "items/effects.h"
#include "items/item_service.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/dice.h"
#include "platform/mem.h"
#include "platform/random.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"
#include "testkit/service_bases.h"

namespace {

// A seed whose next d20 roll is the value.
uint32_t seed_for_d20(int value) {
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    game_srand(seed);
    if (DiceRoll(DiceRecord{1, 20, 0}) == value) return seed;
  }
  ADD_FAILURE() << "no seed rolls " << value;
  return 1;
}

int save_with_roll(const CharacterRecord& r, int roll, int save_type, int modifier) {
  game_srand(seed_for_d20(roll));
  return SavingThrow(&r, save_type, modifier);
}

CharacterRecord blank() {
  CharacterRecord r;
  ClearCharacterRecord(r);
  r.handle = -1;
  return r;
}

CharacterRecord with_class(int cls, int level, int32_t experience) {
  CharacterRecord r = blank();
  r.classes[0] = {static_cast<uint8_t>(cls), static_cast<int8_t>(level), experience};
  return r;
}

// The lowest roll (1..21) that saves; 21 when only a natural 20 does.
int lowest_saving_roll(const CharacterRecord& r, int save_type) {
  for (int roll = 2; roll <= 19; ++roll)
    if (save_with_roll(r, roll, save_type, 0)) return roll;
  return save_with_roll(r, 20, save_type, 0) ? 20 : 21;
}

}  // namespace

TEST(SavingThrows, NaturalRollsAndTargets) {
  // A character without classes and hit dice needs 25: only a natural 20.
  CharacterRecord nobody = blank();
  EXPECT_EQ(save_with_roll(nobody, 20, 0, 0), 1);
  EXPECT_EQ(save_with_roll(nobody, 19, 0, 5), 0);  // 24 < 25
  EXPECT_EQ(save_with_roll(nobody, 19, 0, 6), 1);  // the modifier counts below 20
  // A natural 1 fails whatever the bonus.
  CharacterRecord fighter = with_class(0, 10, 0);
  fighter.adjust[20] = 30;
  EXPECT_EQ(save_with_roll(fighter, 1, 0, 30), 0);
  EXPECT_EQ(SavingThrow(nullptr, 0, 0), 0);

  struct Case {
    const char* what;
    int cls, level;
    DiceRecord hit_dice;
    int save_type, lowest;
  };
  const Case cases[] = {
      {"group 0 at level 3: bracket 0", 0, 3, {0, 0, 0}, 0, 14},
      {"group 0 at level 4: bracket 1", 0, 4, {0, 0, 0}, 0, 13},
      {"a priest: group 1", 3, 4, {0, 0, 0}, 0, 10},
      {"class 4: group 3", 4, 6, {0, 0, 0}, 1, 11},
      {"class 5: group 3", 5, 1, {0, 0, 0}, 4, 12},
      {"class 6: group 2", 6, 5, {0, 0, 0}, 1, 14},
      {"class 7: group 2", 7, 9, {0, 0, 0}, 4, 13},
      {"level capped in group 0", 1, 20, {0, 0, 0}, 0, 4},
      {"monster 3 hit dice +5 fights at level 5", NO_CLASS, 0, {3, 8, 5}, 0, 13},
      {"monster 3 hit dice +0 at level 3", NO_CLASS, 0, {3, 8, 0}, 0, 14},
      {"a class byte out of range saves as group 0", 9, 4, {0, 0, 0}, 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharacterRecord r = with_class(c.cls, c.level, 0);
    r.hitDice = c.hit_dice;
    EXPECT_EQ(lowest_saving_roll(r, c.save_type), c.lowest);
  }
  EXPECT_EQ(SaveGroupOfClass(200), 0);
  EXPECT_EQ(SavingThrowTarget(0, 3, 0), 14);
  EXPECT_EQ(SavingThrowTarget(2, 21, 1), 6);
  EXPECT_EQ(SavingThrowTarget(1, 0, 7), 25);  // a save type outside 0..4
}

TEST(Experience, SharesCutsAndLevels) {
  game_srand(7);
  // 100000 points to a level-1 fighter: cut to the level-3 threshold, one
  // level gained.
  CharacterRecord r = with_class(0, 1, 1);
  r.hitPoints = r.fullHitPoints = 8;
  GainExperience(r, 100000, true);
  EXPECT_EQ(r.classes[0].experience, 4000);
  EXPECT_EQ(r.classes[0].level, 2);
  EXPECT_GT(r.hitPoints, 8);
  EXPECT_EQ(r.hitPoints, r.fullHitPoints);
  EXPECT_EQ(r.thac0, 0);  // kept: it only ever improves below the stored value

  // Odd points over two classes: each entry gets half, the odd point is lost.
  CharacterRecord two = with_class(0, 1, 1);
  two.classes[1] = {4, 1, 1};
  GainExperience(two, 101, false);
  EXPECT_EQ(two.classes[0].experience, 51);
  EXPECT_EQ(two.classes[1].experience, 51);

  // Without leave to gain levels the experience is kept, the level not.
  CharacterRecord held = with_class(6, 1, 1);
  GainExperience(held, 1500, false);
  EXPECT_EQ(held.classes[0].experience, 1501);
  EXPECT_EQ(held.classes[0].level, 1);

  // Level 19: next and after coincide, nothing is cut; level 20 gains no
  // more. Experience stops at the field's limit.
  CharacterRecord old = with_class(0, 19, 2750001);
  GainExperience(old, 1000000, true);
  EXPECT_EQ(old.classes[0].experience, 3750001);
  EXPECT_EQ(old.classes[0].level, 20);
  GainExperience(old, INT32_MAX, true);
  EXPECT_EQ(old.classes[0].experience, INT32_MAX);
  EXPECT_EQ(old.classes[0].level, 20);

  // Nobody with a class gains nothing; a class byte out of range counts as
  // no class, and a level out of range reads clamped.
  CharacterRecord odd = with_class(9, 3, 10);
  GainExperience(odd, 5000, true);
  EXPECT_EQ(odd.classes[0].experience, 10);
  CharacterRecord high = with_class(0, 100, 10);
  GainExperience(high, 5000, true);
  EXPECT_EQ(high.classes[0].experience, 5010);
  EXPECT_EQ(high.classes[0].level, 100);
}

TEST(Experience, RaiseLevelGivesAtLeastOneHitPointAndKeepsSixteenBits) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    game_srand(seed);
    CharacterRecord r = with_class(4, 3, 10002);  // a wizard due for level 4
    r.abilities[2] = 1;                         // constitution 1: -3 a die
    r.hitPoints = r.fullHitPoints = 5;
    ASSERT_TRUE(RaiseLevel(r));
    EXPECT_EQ(r.hitPoints, 6);
    EXPECT_EQ(r.classes[0].level, 4);
    EXPECT_EQ(r.thac0, 0);  // wizard level 4: 19, not below the stored 0
  }
  CharacterRecord full = with_class(0, 5, 40000);
  full.hitPoints = full.fullHitPoints = 32767;
  full.thac0 = 20;
  ASSERT_TRUE(RaiseLevel(full));
  EXPECT_EQ(full.hitPoints, 32767);
  EXPECT_EQ(full.fullHitPoints, 32767);
  EXPECT_EQ(full.thac0, 15);  // warrior level 6
  CharacterRecord not_due = with_class(0, 5, 32000);
  EXPECT_FALSE(RaiseLevel(not_due));
}

TEST(SpellSlotRules, WisdomMultiplierAndCasters) {
  CharacterRecord priest = with_class(3, 5, 0);
  priest.abilities[4] = 18;
  EXPECT_EQ(SpellSlots(priest, SPELL_PRIEST, 1), 5);  // 3 + 2
  EXPECT_EQ(SpellSlots(priest, SPELL_PRIEST, 3), 2);  // 1 + 1
  EXPECT_EQ(SpellSlots(priest, SPELL_WIZARD, 1), 0);
  EXPECT_EQ(CasterClassIndex(priest, SPELL_PRIEST), 0);
  EXPECT_EQ(CasterClassIndex(priest, SPELL_WIZARD), -1);

  CharacterRecord wizard = with_class(0, 5, 0);
  wizard.classes[1] = {4, 5, 0};
  EXPECT_EQ(SpellSlots(wizard, SPELL_WIZARD, 1), 4);
  wizard.adjust[27] = 1;
  EXPECT_EQ(SpellSlots(wizard, SPELL_WIZARD, 1), 8);
  EXPECT_EQ(SpellSlots(wizard, SPELL_WIZARD, 3), 2);
  EXPECT_EQ(CasterClassIndex(wizard, SPELL_WIZARD), 1);
  // A first entry without a class ends the search.
  wizard.classes[0].cls = NO_CLASS;
  EXPECT_EQ(SpellSlots(wizard, SPELL_WIZARD, 1), 0);
  CharacterRecord odd = with_class(40, 9, 0);
  EXPECT_EQ(SpellSlots(odd, SPELL_PRIEST, 1), 0);
  EXPECT_EQ(CasterClassIndex(odd, SPELL_PRIEST), -1);
}

TEST(MeleeDamage, OwnDiceWeaponsAndKills) {
  // A monster's own dice, 1d6 and 0d0+0 with slot 26 = 2: 2 is added to
  // both terms.
  CharacterRecord monster = blank();
  monster.damageDice = {DiceRecord{1, 6, 0}, DiceRecord{0, 0, 0}};
  monster.adjust[26] = 2;
  CharacterRecord victim = blank();
  victim.hitPoints = 1000;
  int lo = -1, hi = -1;
  MeleeDamageRange(monster, victim, KIND_DEMO_CREATURE, &lo, &hi);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 10);
  int taken = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    game_srand(seed);
    const int expect = ((6 * game_rand()) >> 15) + 1 + 4;
    game_srand(seed);
    EXPECT_EQ(RollMeleeDamage(monster, victim, KIND_DEMO_CREATURE), expect);
    taken += expect;
  }
  EXPECT_EQ(victim.hitPoints, 1000 - taken);

  // A weapon: its large-target dice against a large kind, strength added.
  CharacterRecord knight = with_class(0, 3, 0);
  knight.weaponType = 22;  // 1d10 / 3d6
  knight.abilities[0] = 18;  // +2 damage
  EXPECT_TRUE(TTypes[18].flagD & KD_LARGE);
  MeleeDamageRange(knight, victim, 18, &lo, &hi);
  EXPECT_EQ(lo, 3 + 2);
  EXPECT_EQ(hi, 18 + 2);
  MeleeDamageRange(knight, victim, KIND_DEMO_CREATURE, &lo, &hi);
  EXPECT_EQ(lo, 1 + 2);
  EXPECT_EQ(hi, 10 + 2);
  // Slot 23 is in every roll, not in the range; slot 25 in both.
  knight.adjust[25] = 1;
  MeleeDamageRange(knight, victim, KIND_DEMO_CREATURE, &lo, &hi);
  EXPECT_EQ(lo, 4);
  victim.adjust[13] = 1;  // takes no damage at all
  MeleeDamageRange(knight, victim, KIND_DEMO_CREATURE, &lo, &hi);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(RollMeleeDamage(knight, victim, KIND_DEMO_CREATURE), 0);

  // A kill that leaves exactly 0 gives the experience value.
  CharacterRecord slayer = with_class(0, 1, 1);
  slayer.damageDice = {DiceRecord{1, 1, 4}, DiceRecord{0, 0, 0}};  // always 5
  CharacterRecord goblin = blank();
  goblin.hitPoints = 5;
  goblin.experienceValue = 300;
  EXPECT_EQ(RollMeleeDamage(slayer, goblin, KIND_DEMO_CREATURE), 5);
  EXPECT_EQ(goblin.hitPoints, 0);
  EXPECT_EQ(slayer.classes[0].experience, 301);
  EXPECT_EQ(RollMeleeDamage(slayer, goblin, KIND_DEMO_CREATURE), 0);  // already down
  EXPECT_EQ(slayer.classes[0].experience, 301);
}

TEST(MeleeDamage, OutOfRangeBytesReadAsRowZero) {
  CharacterRecord r = with_class(0, 3, 0);
  r.weaponType = 200;
  r.armourType = 40;
  CharacterRecord target = blank();
  target.hitPoints = 10;
  int lo = -1, hi = -1;
  MeleeDamageRange(r, target, 9999, &lo, &hi);  // a kind outside the table too
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(RollMeleeDamage(r, target, -5), 0);
  EXPECT_EQ(target.hitPoints, 10);
  EXPECT_EQ(ArmourClassOfType(40), 10);
  EXPECT_EQ(WeaponTableRow(27).nameText, 21);
  EXPECT_EQ(ArmourTableRow(17).armourClass, 5);
  EXPECT_EQ(WeaponTableRow(26).column1, 4);
  EXPECT_EQ(WeaponTableRow(26).nameText, 875);
}

TEST(TypedDamage, WardsResistanceAndKills) {
  const int person = KIND_DEMO_CREATURE;  // a person or beast
  const int undead = 23, plasm = 27, potion = 208;
  ASSERT_TRUE(TTypes[potion].flagB & KB_MAGIC_ITEM);
  struct Case {
    const char* what;
    int kind, slot, value, dealt;
  };
  const Case cases[] = {
      {"person ward", person, 8, 1, 0},       {"undead ward, person source", person, 10, 1, 4},
      {"undead ward", undead, 10, 1, 0},      {"plasm ward", plasm, 9, 1, 0},
      {"full resistance to magic", potion, 11, 100, 0}, {"resistance only against magic", person, 11, 100, 4},
      {"no damage at all", person, 13, 1, 0}, {"nothing set", potion, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game_srand(3);
    CharacterRecord attacker = with_class(0, 1, 1);
    CharacterRecord target = blank();
    target.hitPoints = 4;
    target.experienceValue = 99;
    target.adjust[c.slot] = static_cast<int8_t>(c.value);
    EXPECT_EQ(ApplyTypedDamage(&attacker, target, c.kind, 4), c.dealt);
    EXPECT_EQ(target.hitPoints, 4 - c.dealt);
    // A kill to exactly 0 gives the experience value; a cancelled hit nothing.
    EXPECT_EQ(attacker.classes[0].experience, c.dealt ? 100 : 1);
  }
  // A resistance below 100 lets some hits through (seeded draws).
  int through = 0;
  game_srand(11);
  for (int i = 0; i < 200; ++i) {
    CharacterRecord target = blank();
    target.hitPoints = 50;
    target.adjust[11] = 50;
    through += ApplyTypedDamage(nullptr, target, potion, 1);
  }
  EXPECT_GT(through, 60);
  EXPECT_LT(through, 140);
  // Hit points stay within their 16 bits.
  CharacterRecord big = blank();
  big.hitPoints = 32000;
  ApplyTypedDamage(nullptr, big, person, -5000);
  EXPECT_EQ(big.hitPoints, 32767);
  ApplyTypedDamage(nullptr, big, person, INT32_MAX);
  EXPECT_EQ(big.hitPoints, 0);
}

TEST(EffectiveValues, HitPointsAbilitiesArmourClass) {
  auto bytes = [](const CharacterRecord& r) {
    CharacterBytes b{};
    EncodeCharacter(r, b);
    return b;
  };
  struct Hp {
    int hp, adjust, want;
  };
  for (const Hp& c : {Hp{10, 0, 10}, Hp{10, -5, 5}, Hp{5, -10, 1}, Hp{5, -5, 1}, Hp{0, 3, 3}, Hp{0, -3, -3},
                      Hp{-2, 1, -1}}) {
    CharacterRecord r = blank();
    r.hitPoints = static_cast<int16_t>(c.hp);
    r.adjust[6] = static_cast<int8_t>(c.adjust);
    EXPECT_EQ(CharacterEffectiveHitPoints(bytes(r).data()), c.want) << c.hp << " " << c.adjust;
  }
  CharacterRecord r = blank();
  r.abilities = {17, 16, 12, 10, 9, 0};
  r.adjust[0] = 20;  // strength clamps at 30
  r.adjust[5] = 4;   // an ability of 0 stays 0
  r.override_[1] = 18;  // above 10: raises dexterity 16
  r.override_[2] = 8;   // 10 or less: lowers constitution 12
  r.override_[3] = 14;  // does not lower intelligence... it raises 10
  r.override_[4] = 10;  // lowers wisdom 9? no: 9 is below it
  const CharacterBytes b = bytes(r);
  EXPECT_EQ(CharacterEffectiveAbility(b.data(), 0), 30);
  EXPECT_EQ(CharacterEffectiveAbility(b.data(), 1), 18);
  EXPECT_EQ(CharacterEffectiveAbility(b.data(), 2), 8);
  EXPECT_EQ(CharacterEffectiveAbility(b.data(), 3), 14);
  EXPECT_EQ(CharacterEffectiveAbility(b.data(), 4), 9);
  EXPECT_EQ(CharacterEffectiveAbility(b.data(), 5), 0);
  // Armour class 6, override 3 (lower: taken), adjust -2, dexterity 18 (-4).
  r.armourClass = 6;
  r.override_[7] = 3;
  r.adjust[7] = -2;
  EXPECT_EQ(CharacterEffectiveArmourClass(bytes(r).data()), -3);
  r.adjust[7] = -40;
  EXPECT_EQ(CharacterEffectiveArmourClass(bytes(r).data()), -10);
}

class CharacterService : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    reset_services();
    ClearCharacterStore();
    ClearEventQueue();
    LoadInitialGame();
    std::filesystem::create_directories(path("scenes"));
    MemInit(4098, 3072, 14000, 0);
  }
  void TearDown() override {
    ClearCharacterStore();
    MemShutdown();
    ClearEventQueue();
    reset_services();
    SetCharacterAccess({});
    TempInstall::TearDown();
  }
  // The game's items keep the inventories in their pool.
  static void use_items() {
    ResetItemPool();
    set_items(&items_core());
    InstallItemEffects();  // as the game's items come (a test may have cleared them)
    InstallCharacterAccess();
  }
  // Puts a record in the character table's row g (its inventory bytes, the
  // items' own, stay).
  static void put(int g, CharacterRecord r) {
    r.handle = static_cast<int16_t>(CHARACTER_TABLE_HANDLE + g);
    CharacterBytes b{};
    EncodeCharacter(r, b);
    uint8_t* live = StoredCharacter(g)->record.data();
    std::memcpy(b.data() + charrec::INVENTORY, live + charrec::INVENTORY, charrec::INVENTORY_SIZE);
    std::memcpy(live, b.data(), b.size());
  }
  static CharacterRecord get(int g) { return DecodeCharacter(StoredCharacter(g)->record); }
};

TEST_F(CharacterService, ThingTypeOfTableFileAndUnknownIds) {
  CharacterRecord ogre = blank();
  ogre.ThingType = 19;
  CharacterBytes b{};
  EncodeCharacter(ogre, b);
  testkit::write_file(path("scenes/id77.avd"), std::vector<uint8_t>(b.begin(), b.end()));
  EXPECT_EQ(GetCharacterThingType(77), 19);
  EXPECT_EQ(GetCharacterThingType(78), 0);  // no file
  InitCharacterStore();
  const int g = 12;
  CharacterRecord r = blank();
  r.ThingType = 87;
  put(g, r);
  EXPECT_EQ(adventure_flow().CharacterThingType(regents[g].character_id), 87);
  EXPECT_EQ(GetCharacterThingType(2999), 0);  // no regent has it while loaded
  EXPECT_EQ(GetCharacterThingType(77), 19);
  EXPECT_EQ(NullAdventures().CharacterThingType(77), 0);
}

TEST_F(CharacterService, LevelOfARegentsCharacterPostsTheEventAndRaisesTheRow) {
  use_items();
  InitCharacterStore();
  const int g = 21;
  CharacterRecord r = with_class(3, 4, 13000);  // a priest 2 points short of level 5
  r.hitPoints = r.fullHitPoints = 20;
  r.abilities[2] = -3;  // a negative constitution reads as 1: -3 a die
  put(g, r);
  regents[g].set_level1(4);
  AdventureService& adv = adventure_flow();
  const int h = CHARACTER_TABLE_HANDLE + g;
  adv.GainExperience(h, 1, true);
  EXPECT_EQ(get(g).classes[0].level, 4);  // 13001 does not exceed 13001
  adv.GainExperience(h, 1, true);
  const CharacterRecord after = get(g);
  EXPECT_EQ(after.classes[0].level, 5);
  EXPECT_GE(after.hitPoints, 21);
  EXPECT_EQ(static_cast<int>(regents[g].level1()), 5);
  ASSERT_EQ(DomainEventQueue.count, 1);
  EXPECT_EQ(static_cast<int>(DomainEventQueue.entries[0].kind()), 77);
  EXPECT_EQ(static_cast<int>(DomainEventQueue.entries[0].arg1()), g);
  // The new level's priest spells (level 3) were granted.
  bool third = false;
  for (const InventoryItem& it : CharacterItems(g)) third |= it.row == 133 + 48;
  EXPECT_TRUE(third);
  // Its spells: the slots fill, the first item of a level taking them all.
  adv.FillSpellSlots(h);
  EXPECT_EQ(adv.CountMemorizedSpells(h, SPELL_PRIEST, 1), adv.SpellSlots(h, SPELL_PRIEST, 1));
  EXPECT_EQ(CharacterItems(g)[0].count, adv.SpellSlots(h, SPELL_PRIEST, 1));
  EXPECT_FALSE(adv.CanMemorizeSpell(h, 133 + 37));
  EXPECT_EQ(adv.CasterClassIndex(h, SPELL_PRIEST), 0);
}

// The regent row is shared: in a network game the raised level of either
// class entry goes to the other machines, once, with the row's new value.
TEST_F(CharacterService, ARegentsRaisedLevelIsPublishedInANetworkGame) {
  struct Sent {
    int32_t table, field, index, value;
  };
  struct RecordingNet : testkit::NetSessionBase {
    std::vector<Sent> sent;
    bool IsMultiPlayerGame() override { return true; }
    int SendMapField(int32_t t, int32_t f, int32_t i, int32_t v, int32_t) override {
      sent.push_back({t, f, i, v});
      return 0;
    }
  } net;
  set_net_session(&net);
  use_items();
  InitCharacterStore();
  struct Case {
    int entry;  // the class entry due for a level
    int field;
  };
  for (const Case c : {Case{0, GF_LEVEL1}, Case{1, GF_LEVEL2}}) {
    SCOPED_TRACE(c.entry);
    net.sent.clear();
    const int g = 30 + c.entry;
    CharacterRecord r = with_class(0, 2, 0);  // a warrior, and a wizard 2 short of level 4
    r.classes[1] = {4, 3, 0};
    r.classes[c.entry].experience = c.entry == 0 ? 4002 : 10002;
    r.hitPoints = r.fullHitPoints = 10;
    put(g, r);
    r.handle = static_cast<int16_t>(CHARACTER_TABLE_HANDLE + g);
    regents[g].set_level1(2);
    regents[g].set_level2(3);
    ASSERT_TRUE(RaiseLevel(r));
    const int now = c.entry == 0 ? 3 : 4;
    EXPECT_EQ(static_cast<int>(c.entry == 0 ? regents[g].level1() : regents[g].level2()), now);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].table, MAP_REGENT);
    EXPECT_EQ(net.sent[0].field, c.field);
    EXPECT_EQ(net.sent[0].index, g);
    EXPECT_EQ(net.sent[0].value, now);
  }
  set_net_session(nullptr);
}

TEST_F(CharacterService, AnswersByHandleAndNullAnswers) {
  InitCharacterStore();
  AdventureService& adv = adventure_flow();
  const int a = CHARACTER_TABLE_HANDLE + 3, t = CHARACTER_TABLE_HANDLE + 4;
  CharacterRecord attacker = with_class(0, 2, 2001);
  attacker.damageDice = {DiceRecord{1, 1, 2}, DiceRecord{0, 0, 0}};  // 3 a hit
  attacker.avatar = 55;
  put(3, attacker);
  CharacterRecord target = blank();
  target.hitPoints = 6;
  target.experienceValue = 10;
  put(4, target);
  int lo = 0, hi = 0;
  adv.MeleeDamageRange(a, t, KIND_DEMO_CREATURE, &lo, &hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 3);
  EXPECT_EQ(adv.RollMeleeDamage(a, t, KIND_DEMO_CREATURE), 3);
  EXPECT_EQ(adv.CurrentHitPoints(t), 3);
  EXPECT_EQ(adv.ApplyTypedDamage(a, t, KIND_DEMO_CREATURE, 3), 3);
  EXPECT_EQ(adv.CurrentHitPoints(t), 0);
  EXPECT_EQ(get(3).classes[0].experience, 2011);
  EXPECT_EQ(adv.CharacterAvatar(a), 55);
  EXPECT_EQ(adv.WeaponTable(3).large.sides, 10);
  EXPECT_EQ(adv.WeaponTable(99).nameText, 21);
  EXPECT_EQ(adv.SavingThrow(-1, 0, 0), 0);
  EXPECT_EQ(adv.RollMeleeDamage(-1, t, 0), 0);

  // The home regent's character while he leads a unit.
  const int home = 5;
  const int8_t was_home = HomeRealm;
  HomeRealm = home;
  const int g = static_cast<int>(realm[home].regent());
  regents[g].led_unit = 0;
  EXPECT_EQ(adv.HomeRegentCharacter(), -1);
  regents[g].led_unit = 7;
  EXPECT_EQ(adv.HomeRegentCharacter(), CHARACTER_TABLE_HANDLE + g);
  HomeRealm = was_home;

  NullAdventures none;
  game_srand(seed_for_d20(20));
  EXPECT_EQ(none.SavingThrow(a, 0, 0), 0);
  EXPECT_EQ(none.RollMeleeDamage(a, t, 0), 0);
  EXPECT_EQ(none.ApplyTypedDamage(a, t, 0, 5), 0);
  EXPECT_EQ(none.SpellSlots(a, 1, 1), 0);
  EXPECT_EQ(none.CasterClassIndex(a, 1), -1);
  EXPECT_FALSE(none.CanMemorizeSpell(a, 140));
  none.MeleeDamageRange(a, t, 0, &lo, &hi);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(none.HomeRegentCharacter(), -1);
}

namespace {
// Items as far as a saved game's reading asks: everything accepted.
// Items that apply the worn items' effects again as they read inventories.
class AcceptingItems : public testkit::ItemsBase {
 public:
  bool RebuildsItemEffects() override { return true; }
};
}  // namespace

TEST_F(CharacterService, SavedGameSlotBytesAreClearedOnlyUnderAnItemsService) {
  InitCharacterStore();
  const int g = 9;
  CharacterRecord r = with_class(0, 2, 2001);
  r.adjust[7] = -2;
  r.override_[8] = 5;
  put(g, r);
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  std::string why;
  ClearCharacterStore();
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(get(g).adjust[7], -2);  // no items service: kept as read
  EXPECT_EQ(get(g).override_[8], 5);
  AcceptingItems items;
  set_items(&items);
  ClearCharacterStore();
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(get(g).adjust[7], 0);
  EXPECT_EQ(get(g).override_[8], 0);
  EXPECT_EQ(get(g).classes[0].experience, 2001);
  // The game's items, with every handler that puts items' effects into the
  // slots in place, rebuild them from what is carried: nothing here.
  use_items();
  ASSERT_TRUE(items_core().RebuildsItemEffects());
  ClearCharacterStore();
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(get(g).adjust[7], 0);
  EXPECT_EQ(get(g).override_[8], 0);
  // While they are not all in place, the bytes are kept as saved.
  ClearItemHandlers();
  ClearCharacterStore();
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(get(g).adjust[7], -2);
  EXPECT_EQ(get(g).override_[8], 5);
  InstallItemEffects();
  set_items(nullptr);
}

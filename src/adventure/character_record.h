// The character record: every character of the game (a regent, a hero, a
// monster) is one 173-byte record, whose bytes are also the binary character
// file ("scenes\id<n>.avd") and the record of the saved game's character
// part. The record is kept here as plain fields and turned into its bytes
// (little-endian, packed) only at the file and store boundary.
#pragma once
#include <array>
#include <cstdint>

#include "gamestate/charstore.h"
#include "platform/dice.h"

constexpr int ABILITY_COUNT = 6;  // strength, dexterity, constitution, intelligence, wisdom, charisma
constexpr int ADJUST_SLOTS = 47;
constexpr int OVERRIDE_SLOTS = 10;
constexpr int CHARACTER_NAME_SIZE = 32;  // at most 31 characters and the end mark
constexpr int CHARACTER_CLASSES = 2;
constexpr uint8_t NO_CLASS = 255;
constexpr uint8_t NO_RACE = 255;
constexpr int CLASS_COUNT = 8;

// The byte offsets of the record's fields (charrec) are the character
// store's (gamestate/charstore.h).
static_assert(charrec::NAME == CHARACTER_NAME_OFFSET);
static_assert(charrec::INVENTORY == CHARACTER_INVENTORY_OFFSET);
static_assert(charrec::INVENTORY + charrec::INVENTORY_SIZE == CHARACTER_RECORD_SIZE);
static_assert(charrec::CLASSES + CHARACTER_CLASSES * charrec::CLASS_ENTRY_SIZE == charrec::AVATAR);

struct ClassEntry {
  uint8_t cls = NO_CLASS;  // 0..7, 255 none
  int8_t level = 0;        // 0..20
  int32_t experience = 0;
};

struct CharacterRecord {
  uint8_t avaVersion = 0;
  int16_t handle = -1;
  int16_t ThingType = 0;
  std::array<int8_t, ABILITY_COUNT> abilities{};
  uint8_t race = NO_RACE;
  uint8_t title = 0;
  uint8_t nameText = 0;
  uint8_t alignment = 0;
  std::array<int8_t, ADJUST_SLOTS> adjust{};
  std::array<int8_t, OVERRIDE_SLOTS> override_{};
  int16_t hitPoints = 0;
  int8_t armourClass = 10;
  uint8_t armourType = 0;
  uint8_t weaponType = 0;
  int16_t morale = 0;
  int16_t fullHitPoints = 0;
  int8_t thac0 = 0;
  std::array<DiceRecord, 2> damageDice{};
  DiceRecord hitDice{};
  int32_t experienceValue = 0;
  std::array<ClassEntry, CHARACTER_CLASSES> classes{};
  int16_t avatar = -1;
  uint8_t attacks = 1;
  int32_t gold = 0;
  std::array<char, CHARACTER_NAME_SIZE> name{};
  uint8_t flags = 0;
  std::array<uint8_t, 3> reserved{};
  std::array<uint8_t, charrec::INVENTORY_SIZE> inventory{};  // the inventory's header as stored
};

using CharacterBytes = std::array<uint8_t, CHARACTER_RECORD_SIZE>;

// The defaults of a fresh record (flags bits 2..7, the reserved bytes and
// the inventory bytes are left as they are).
void ClearCharacterRecord(CharacterRecord& r);
// Clears every adjustment and override slot (done on every load).
void ClearCharacterSlots(CharacterRecord& r);
// The record's bytes and back.
void EncodeCharacter(const CharacterRecord& r, CharacterBytes& out);
CharacterRecord DecodeCharacter(const CharacterBytes& in);
// Sets the name (at most 31 characters kept).
void SetCharacterName(CharacterRecord& r, const char* name);

// A class entry's level with its adjustments (override slot 8, adjust slot 15
// and the class group's slot), clamped to 1..20; 0 stays 0.
int EffectiveLevel(const CharacterRecord& r, int entry);

// The class code a regent row stores for a class (0..7), and back (0 for a
// code without a class).
int RegentClassCode(int cls);
int ClassOfRegentCode(int code);  // NO_CLASS when the code names none

// The portrait icon (map symbol) of a thing kind, 0 when it has none.
int PortraitByThingType(int thing_type);
// A thing kind whose portrait is the icon, 0 when none has it.
int ThingTypeOfPortrait(int icon);

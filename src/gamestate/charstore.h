// The character table: the 116 character records of the regents (173 bytes
// each, row n for regents[] row n) and their inventories, kept in a small
// store here and written as the character part of the saved game. Loading
// the characters from their own files belongs to the adventures
// (AdventureService); whether an inventory item is one the items accept is
// asked through ItemService (platform/services).
//
// The effective values every screen and rule reads (level, abilities, hit
// points, armour class) are computed once, from a record's bytes, here
// (CharacterEffective*).
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int CHARACTER_RECORD_SIZE = 173;
constexpr int SAVED_CHARACTERS = 116;         // characters 1..116
constexpr int32_t CHARACTER_PART_MARK = 264;  // first word of the part
constexpr int INVENTORY_COUNT_MAX = 1024;     // most item records one inventory may hold
constexpr int ITEM_ROW_LAST = 263;            // catalogue rows 1..263
constexpr int CHARACTER_NAME_OFFSET = 114;
constexpr int CHARACTER_INVENTORY_OFFSET = 150;

// Byte offsets of a character record's fields: the one table every reader
// of the 173 bytes uses (the character files, the saved game's part, the
// actors and the screens).
namespace charrec {
constexpr int AVA_VERSION = 0, HANDLE = 1, THING_TYPE = 3, ABILITIES = 5, RACE = 11, TITLE = 12, NAME_TEXT = 13,
              ALIGNMENT = 14, ADJUST = 15, OVERRIDE = 62, HIT_POINTS = 72, ARMOUR_CLASS = 74, ARMOUR_TYPE = 75,
              WEAPON_TYPE = 76, MORALE = 77, FULL_HIT_POINTS = 79, THAC0 = 81, DAMAGE_DICE = 82, HIT_DICE = 88,
              EXPERIENCE_VALUE = 91, CLASSES = 95, AVATAR = 107, ATTACKS = 109, GOLD = 110, NAME = 114, FLAGS = 146,
              RESERVED = 147, INVENTORY = 150;
// Above 0 the character sees hidden units.
constexpr int SEE_HIDDEN = 56;
constexpr int CLASS_ENTRY_SIZE = 6;
constexpr int INVENTORY_SIZE = 23;
// Adjustment slots (signed bytes at ADJUST + slot) the rules read by name;
// abilities 0..5 have the slots of their number.
constexpr int ADJ_HIT_POINTS = 6, ADJ_ARMOUR_CLASS = 7, ADJ_MAGIC_RESISTANCE = 11, ADJ_FLOOR_IMMUNE = 12,
              ADJ_ROLL_BONUS = 21, ADJ_HASTED = 22, ADJ_HIT_BONUS = 24;
}  // namespace charrec
static_assert(charrec::NAME == CHARACTER_NAME_OFFSET);
static_assert(charrec::INVENTORY == CHARACTER_INVENTORY_OFFSET);
static_assert(charrec::INVENTORY + charrec::INVENTORY_SIZE == CHARACTER_RECORD_SIZE);

// The record's 16-bit fields and its adjustment slots, read and written
// little-endian.
inline int CharacterField16(const uint8_t* r, int off) { return static_cast<int16_t>(r[off] | (r[off + 1] << 8)); }
inline void SetCharacterField16(uint8_t* r, int off, int v) {
  r[off] = static_cast<uint8_t>(v & 0xFF);
  r[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline int CharacterAdjust(const uint8_t* r, int slot) { return static_cast<int8_t>(r[charrec::ADJUST + slot]); }

struct InventoryItem {
  int16_t row;    // catalogue row
  int16_t count;  // negated while the item is equipped
};

struct SavedCharacter {
  std::array<uint8_t, CHARACTER_RECORD_SIZE> record{};
  std::vector<InventoryItem> inventory;
  bool operator==(const SavedCharacter& o) const {
    return record == o.record && inventory.size() == o.inventory.size() &&
           std::equal(
               inventory.begin(), inventory.end(), o.inventory.begin(),
               [](const InventoryItem& a, const InventoryItem& b) { return a.row == b.row && a.count == b.count; });
  }
};

// Characters 1..116 (index 0 is character 1).
using CharacterPart = std::array<SavedCharacter, SAVED_CHARACTERS>;

// Handles of characters: a regent's character while the characters are
// loaded is CHARACTER_TABLE_HANDLE + its regents[] row (the store's own
// record, no copy). The table's handles lie above every memory-pool block
// and resource slot, so that dereferencing one as a pool handle finds
// nothing.
constexpr int CHARACTER_TABLE_HANDLE = 0x7F00;
inline int CharacterTableHandle(int n) { return CHARACTER_TABLE_HANDLE + n; }

// Where the inventories live: while the items keep them
// (ItemService::KeepsInventories) every character's inventory is a list of
// the items' pool, headed in its record's bytes 150-172, and the lists of
// SavedCharacter are only the saved game's form of it (empty in the store,
// filled by CaptureCharacters, read through the items by
// CommitCharacters). Without items the store keeps the lists as read.

// True while the characters are loaded (only then is the part written).
bool CharactersLoaded();
// Copies the characters and inventories out for writing.
void CaptureCharacters(CharacterPart& out);
// Takes a part read from a file (already checked) as the characters: the
// inventories of the characters before are given back and the part's lists
// become the new ones. Each record's handle word becomes its table handle
// and its avatar word -1. False, with the reason, when the items refuse a
// character's list: the part is then not the game's characters, and the
// caller reads them some other way.
[[nodiscard]] bool CommitCharacters(const CharacterPart& in, std::string* reason = nullptr);
// The inventory of character n (1..116) as {row, count} in list order, a
// worn item's count negated (empty when not loaded).
std::vector<InventoryItem> CharacterItems(int n);
// Adds count units of the catalogue row to the inventory of the regent's
// character (sent to no other machine); false when the character is not
// loaded or the item was not taken.
bool AddItemToRegent(int regent, int row, int count);
// The same for a list as the store keeps it without items: stacks onto the
// row's record (keeping it worn) or appends one; false when the list is full.
bool AddItemToInventory(std::vector<InventoryItem>& inventory, int row, int count);

// A class entry's (0 or 1) level of a character record with its adjustments:
// override slot 8 replaces the level, adjust slot 15 and the slot of the
// class's group (16 warrior 0-2, 17 wizard 4-5, 18 priest 3, 19 rogue 6-7)
// are added, clamped to 1..20. A level of 0 gives 0, and so does an entry
// without a class (255) unless override slot 8 gives it a level.
int CharacterEffectiveLevel(const uint8_t* record, int entry);
// Clears the adjustment and override slots of a record's bytes (bytes 15
// to 71).
void ClearCharacterRecordSlots(uint8_t* record);
// The other values of a character that item effects change, read from the
// record's bytes (the one copy every screen and rule uses):
// Ability k (0 strength 1..30, 1 dexterity, 2 constitution, 3 intelligence,
// 4 wisdom, 5 charisma 1..25) with its adjustment slot (an ability of 0
// stays 0) and its override slot: an override above 10 wins when the value
// is below it, one of 10 or less when the value is not below it.
int CharacterEffectiveAbility(const uint8_t* record, int k);
// Hit points with adjust slot 6; the adjustment never takes hit points above
// 0 down to 0 or less (1 then). A character at 0 or less is dead.
int CharacterEffectiveHitPoints(const uint8_t* record);
// Armour class: override slot 7 when set and lower, plus adjust slot 7,
// plus the dexterity's armour-class adjustment, limited to -10..10.
int CharacterEffectiveArmourClass(const uint8_t* record);
// The armour-class adjustment of a dexterity 0..25 (0 outside).
int DexterityArmourAdjust(int dexterity);
// The words every screen shows a character in: the name text of a class
// code 0..7 (21, the empty text, for another), and of an alignment 1..9
// (10 unaligned; 21 for another).
int CharacterClassText(int cls);
int CharacterAlignmentText(int alignment);

// ---- the store ----
// Puts 116 empty records (each with its table handle and no avatar) with
// empty inventories in place and marks the characters loaded.
void InitCharacterStore();
// Forgets the characters (not loaded).
void ClearCharacterStore();
bool CharacterStoreLoaded();
// Character n (1..116); null outside or while not loaded.
SavedCharacter* StoredCharacter(int n);

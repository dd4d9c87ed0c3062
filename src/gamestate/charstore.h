// The character table: the 116 character records of the regents (173 bytes
// each, row n for regents[] row n) and their inventories, kept in a small
// store here and written as the character part of the saved game. Loading
// the characters from their own files belongs to the adventures
// (AdventureService); whether an inventory item is one the items accept is
// asked through ItemService (platform/services).
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

constexpr int CHARACTER_RECORD_SIZE = 173;
constexpr int SAVED_CHARACTERS = 116;         // characters 1..116
constexpr int32_t CHARACTER_PART_MARK = 264;  // first word of the part
constexpr int INVENTORY_COUNT_MAX = 1024;     // most item records one inventory may hold
constexpr int ITEM_ROW_LAST = 263;            // catalogue rows 1..263
constexpr int CHARACTER_NAME_OFFSET = 114;
constexpr int CHARACTER_INVENTORY_OFFSET = 150;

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

// True while the characters are loaded (only then is the part written).
bool CharactersLoaded();
// Copies the characters and inventories out for writing.
void CaptureCharacters(CharacterPart& out);
// Takes a part read from a file (already checked) as the characters.
void CommitCharacters(const CharacterPart& in);
// Adds count units of the catalogue row to the inventory of the regent's
// character; false when the character is not loaded or its inventory full.
bool AddItemToRegent(int regent, int row, int count);
// The same for any inventory: stacks onto the row's record (keeping it worn)
// or appends one; false when the inventory is full.
bool AddItemToInventory(std::vector<InventoryItem>& inventory, int row, int count);

// A class entry's (0 or 1) level of a character record with its adjustments:
// override slot 8 replaces the level, adjust slot 15 and the slot of the
// class's group (16 warrior 0-2, 17 wizard 4-5, 18 priest 3, 19 rogue 6-7)
// are added, clamped to 1..20. A level of 0 gives 0, and so does an entry
// without a class (255) unless override slot 8 gives it a level.
int CharacterEffectiveLevel(const uint8_t* record, int entry);

// ---- the store ----
// Puts 116 empty records with empty inventories in place and marks the
// characters loaded.
void InitCharacterStore();
// Forgets the characters (not loaded).
void ClearCharacterStore();
bool CharacterStoreLoaded();
// Character n (1..116); null outside or while not loaded.
SavedCharacter* StoredCharacter(int n);

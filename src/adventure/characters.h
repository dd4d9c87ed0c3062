// The characters: the two character file forms (the binary record "AVD" and
// its text twin "AVA"), loading a character by id, the regents' character
// table filled at start from the character files, and the initial
// inventories with the spells that class levels grant.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "adventure/character_record.h"
#include "gamestate/charstore.h"
#include "items/inventory.h"
#include "platform/mem.h"

// The values after the attacks line of an AVA file (the three small regent
// values); -1 where the file holds none.
struct AvaOptional {
  int32_t value[3] = {-1, -1, -1};
};

// Reads the two class lines of an AVA file into the two entries.
void ReadClassEntries(ClassEntry* first, FILE* stream);
// Fills a cleared record from an AVA text file; the optional values go to
// opt when given. False when the file ended early (a line was missing: the
// fields after it keep their cleared values and no completion is done).
[[nodiscard]] bool ReadAvaFile(CharacterRecord& r, FILE* stream, AvaOptional* opt = nullptr);
// A character file by name ("scenes\id<n>.avd"): the binary record, else the
// AVA text of the same stem (one missing lines gives what it has, not
// completed). False when neither opens.
[[nodiscard]] bool LoadAvdResource(const char* name, CharacterRecord& out, AvaOptional* opt = nullptr);
// The loader of the resource type "AVD": the character of the name in a new
// 173-byte block of the memory pool (its avatar word the value), -1 when no
// character file opens.
MemHandle LoadAvdResourceBlock(const char* name, int value, int high_locked, int columns, int slot);

// Handles of characters (CHARACTER_TABLE_HANDLE, gamestate/charstore.h): a
// regent's character while the characters are loaded is the table's own
// record; any other character is a memory-pool block holding its 173-byte
// record, kept until released.
// The character of an id: a regent's id while the characters are loaded
// gives the table's handle; otherwise a copy of the character file's record
// (ids 1001..2999 fall back to "scenes\id1999.avd") in a new block whose
// avatar word is avatar. The file's record comes through the resource type
// "AVD" and stays cached, so characters of one id share it while it is.
// -1 when no file loads (or the pool has no room).
int LoadStats(int32_t id, int avatar);
// The record bytes behind a handle (null for an unknown handle).
uint8_t* CharacterRecordBytes(int handle);
// The inventory in the record behind a handle: null for an unknown handle
// and while the items keep no inventories (ItemService::KeepsInventories).
Inventory* CharacterInventory(int handle);
// That inventory as {row, count} in list order, a worn item's count negated.
std::vector<InventoryItem> CharacterItemList(int handle);
// What the items ask of the characters (items/inventory.h), installed
// beside the items so that they find records, table rows and spell rules.
void InstallCharacterAccess();
// The number of consecutive priest spell levels from 1 that class entry 0
// or 1 of the record has spells of (0..7).
int PriestSpellLevels(const CharacterRecord& r, int entry);
// The thing kind that shows a character: a regent's character from the
// table while the characters are loaded (0 for an id 1000..2999 that no
// regent has then); any other id from its character file (0 when none
// opens).
int GetCharacterThingType(int32_t id);
// Gives back a character: the avatar word of a table record is cleared, a
// block that LoadStats made is freed with its inventory.
void ReleaseCharacter(int handle);

// The catalogue class of a row (0 objects, 1 magic items, 2 spells, 3 realm
// spells, 4 powers).
int InventoryRowClass(int row);

// Fills the character table of the regents from their character files and
// copies race, classes, icon and the small values into the regent rows. A
// regent whose character no file gives (its own nor the default) ends the
// game: "Can't load stats from AVA files!".
void LoadAllAvaCharacters();
// Start-up and a saved game without characters: the table from the files.
void InitCharacters();

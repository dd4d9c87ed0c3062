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
bool ReadAvaFile(CharacterRecord& r, FILE* stream, AvaOptional* opt = nullptr);
// A character file by name ("scenes\id<n>.avd"): the binary record, else the
// AVA text of the same stem. False when neither opens.
bool LoadAvdResource(const char* name, CharacterRecord& out, AvaOptional* opt = nullptr);
// The loader of the resource type "AVD": the character of the name in a new
// 173-byte block of the memory pool (its avatar word the value), -1 when no
// character file opens.
MemHandle LoadAvdResourceBlock(const char* name, int value, int high_locked, int columns, int slot);

// Handles of characters: 1..116 are the regents' table rows; a character
// loaded for anything else gets a handle of its own until released.
constexpr int TEMP_CHARACTER_HANDLE_FIRST = 1000;
// The character of an id (Algorithms of the character table): a regent's
// id while the characters are loaded gives the table's row; otherwise the
// character file (ids 1001..2999 fall back to "scenes\id1999.avd"). -1 when
// no file loads.
int LoadStats(int32_t id, int avatar);
// The record and inventory behind a handle (null for an unknown handle).
SavedCharacter* CharacterByHandle(int handle);
// Gives back a character that LoadStats loaded on its own (table rows stay).
void ReleaseCharacter(int handle);

// The initial inventory "scenes\id<n>.inv" added to the inventory, then the
// level grants.
void LoadInitialInventory(std::vector<InventoryItem>& inventory, const CharacterRecord& r, int32_t id);
// The priest spells and realm spells that the record's class levels grant.
void GrantLevelSpells(std::vector<InventoryItem>& inventory, const CharacterRecord& r);
// The catalogue class of a row as the inventories count it: spells 2, realm
// spells 3, anything else 1.
int InventoryRowClass(int row);

// Fills the character table of the regents from their character files and
// copies race, classes, icon and the small values into the regent rows.
// False (with a clear message) when no regent's character could be read.
bool LoadAllAvaCharacters();
// Start-up and a saved game without characters: the table from the files.
void InitCharacters();

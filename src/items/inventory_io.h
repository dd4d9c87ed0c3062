// Inventories leaving the program and coming back: the initial inventory of
// a character (a text file "scenes\id<n>.inv" of catalogue rows), the
// inventory block of the saved game, and the two realm requests that keep
// every machine's copy of an inventory equal in a network game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "items/inventory.h"

constexpr int INVENTORY_BLOCK_MAX = 1024;  // most records one block may hold
constexpr int INV_LINE_PIECE = 120;        // lines are read 119 characters at a time

// The rows of an initial-inventory text, line by line (rows outside 1..263
// skipped); the rest of a line longer than 119 characters is skipped.
std::vector<int> ParseInventoryLines(const std::string& text);
// Fills a new inventory from "scenes\id<id>.inv" and grants the level
// spells (also when the file is missing).
void LoadInitialInventory(Inventory* inv, int character, int32_t id);

// Appends the inventory block: n, then {row, count} per record in list
// order, a worn item's count negated.
void WriteInventory(Inventory* inv, std::vector<uint8_t>& out);
// Checks a block at data (size bytes present) without changing anything:
// its length in bytes, or 0 with the reason when it cannot be read.
size_t CheckInventoryBlock(const uint8_t* data, size_t size, std::string* reason);
// Reads a checked block into an inventory built by InitInventory: every
// record through AddItem, worn items worn again; the quick slots emptied.
// Returns the bytes used (0 with the reason when the block is refused, the
// inventory unchanged). Without apply_effects no handler hears of the
// items (no PICKUP, no EQUIP: worn items are only marked worn), for a
// record whose slot bytes still hold the items' effects as saved.
size_t ReadInventory(Inventory* inv, const uint8_t* data, size_t size, std::string* reason,
                     bool apply_effects = true);

// Items added or removed by another machine (by character-table index).
void ApplyRemoteAddItem(int index, int row, int count);
void ApplyRemoteRemoveItem(int index, int row);

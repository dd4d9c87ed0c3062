// The item pool and the inventories: every item carried by any character is
// one record of a global pool of 3000; a character's inventory (23 bytes of
// its character record, from byte 150) holds the head of its list of pool
// records, the six quick slots of the combat mode and the slot through which
// the inventory screen hands an item to the combat mode. Here also the
// operations that change inventories: adding, equipping, using, removing,
// the spell memory and the level grants.
#pragma once
#include <cstdint>

#include "items/catalogue.h"

constexpr int ITEM_POOL_SIZE = 3000;
constexpr int MAX_CARRIED_ITEMS = 20;
constexpr int INVENTORY_BYTES = 23;
constexpr int QUICK_SLOTS = 6;
constexpr int USE_SLOT = 6;
constexpr int16_t NoItem = -1;
constexpr int CHARACTER_TABLE_ENTRIES = 117;  // indices 0..116

enum : uint16_t { ITEM_IN_USE = 0x0001, ITEM_EQUIPPED = 0x0002 };

struct ItemInstance {
  int16_t row;
  int16_t count;
  int16_t next;
  uint16_t marks;
};
static_assert(sizeof(ItemInstance) == 8, "a pool record is 8 bytes");

// The 23 bytes of an inventory as kept in the character record, read and
// written little-endian: serial (byte), owner (int16), characterId (int32),
// slots 0..6 (int16 each), head (int16).
struct Inventory {
  uint8_t bytes[INVENTORY_BYTES];

  int serial() const { return bytes[0]; }
  int16_t owner() const { return Get16(1); }
  int32_t characterId() const;
  int16_t slot(int i) const { return Get16(7 + 2 * i); }
  int16_t head() const { return Get16(21); }
  void set_serial(int v) { bytes[0] = static_cast<uint8_t>(v); }
  void set_owner(int v) { Set16(1, v); }
  void set_characterId(int32_t v);
  void set_slot(int i, int v) { Set16(7 + 2 * i, v); }
  void set_head(int v) { Set16(21, v); }

 private:
  int16_t Get16(int o) const { return static_cast<int16_t>(bytes[o] | bytes[o + 1] << 8); }
  void Set16(int o, int v) {
    bytes[o] = static_cast<uint8_t>(v & 0xFF);
    bytes[o + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
};
static_assert(sizeof(Inventory) == INVENTORY_BYTES, "an inventory is 23 bytes");
static_assert(alignof(Inventory) == 1, "an inventory lies at any byte of a record");

// The inventory inside a 173-byte character record.
inline Inventory* RecordInventory(uint8_t* record) { return reinterpret_cast<Inventory*>(record + 150); }

struct InventoryCursor {
  Inventory* inventory;
  int16_t current;
  int16_t previous;
};
InventoryCursor StartCursor(Inventory* inv);

// ---- what the items ask of the characters ----
// The character code answers these; without it no record is found, no owner
// stands in the character table and nothing is sent.
struct CharacterAccess {
  uint8_t* (*record)(int handle) = nullptr;  // the 173 record bytes
  int (*table_index)(int handle) = nullptr;  // 0..116, -1 none
  int (*table_handle)(int index) = nullptr;  // -1 none
  // The number of consecutive priest spell levels from 1 that class entry
  // 0 or 1 of the character has spells of (0..7).
  int (*priest_spell_levels)(int handle, int entry) = nullptr;
  // 1 when the character may memorise one more use of the spell row.
  int (*can_memorize)(int handle, int row) = nullptr;
};
void SetCharacterAccess(const CharacterAccess& access);
const CharacterAccess& GetCharacterAccess();

// A scoped lock of a character's record: a memory-pool block's lock bit is
// set while held (and cleared only when this set it); a character-table
// record has no lock bit and is only found.
class HandleLock {
 public:
  explicit HandleLock(int handle) { Lock(handle); }
  ~HandleLock() { Release(); }
  HandleLock(const HandleLock&) = delete;
  HandleLock& operator=(const HandleLock&) = delete;
  void Retarget(int handle);
  uint8_t* record() const { return record_; }
  int handle() const { return handle_; }

 private:
  void Lock(int handle);
  void Release();
  int handle_ = -1;
  bool was_locked_ = true;
  uint8_t* record_ = nullptr;
};

// ---- the pool ----
ItemInstance* ItemPool();  // ITEM_POOL_SIZE records
// The record at an index; null outside 0..2999.
ItemInstance* ItemInstanceOf(int index);
inline ItemInstance* ItemInstanceOf(const InventoryCursor& c) { return ItemInstanceOf(c.current); }
int ItemInstanceNext(int index);
int ItemRowClass(const ItemInstance* item);
// The lowest free record (NoItem when none is). Records are freed through
// ClearInventory and UnlinkAtCursor; one freed by hand through ItemPool is
// found only once none above the records in use is free.
int AllocItemInstance();
// Every record free and the first-use flag back (tests and a new game).
void ResetItemPool();

// ---- inventories ----
void InitInventory(Inventory* inv, int owner, int32_t character_id);
void ClearInventory(Inventory* inv);

void ItemCursorAdvance(InventoryCursor& c);
void SeekClass(InventoryCursor& c, int filter);
// The n-th (from 0) record matching the filter (usable: count above 0 only);
// the cursor past the end when none.
InventoryCursor NthOfClass(Inventory* inv, int n, int filter, bool usable_only = false);
int SeekItem(InventoryCursor& c, int row);
void SeekLast(InventoryCursor& c);
void UnlinkAtCursor(InventoryCursor& c);

int InventoryHasRow(Inventory* inv, int row);
int InventoryHasThing(Inventory* inv, int kind);
int InventoryHasCharges(Inventory* inv, int row);
int CountCarriedItems(Inventory* inv);
int CountOfClass(Inventory* inv, int filter);
int CountUsableOfClass(Inventory* inv, int filter);
int NthSpellQuickOnMemorise(Inventory* inv, int n);
// The records of a list in order (at most ITEM_POOL_SIZE are walked).
int InventoryLength(Inventory* inv);

// Whether the pool index is a record of this list.
bool InventoryHoldsIndex(Inventory* inv, int index);
// A slot (0..6) holding an index that is not a record of this list is
// emptied when read.
int GetQuickSlot(Inventory* inv, int slot);
void SetQuickSlot(Inventory* inv, int slot, int index);
int FindQuickSlotOfIndex(Inventory* inv, int index);
int FindQuickSlotOfRow(Inventory* inv, int row);

// Sends a message to the handler of a row for an inventory's owner
// (0 for a row without handler or outside 1..263).
uint32_t SendItemMessage(Inventory* inv, int row, int message);

// ---- adding ----
enum : uint8_t {
  ADD_TAKEN = 0x01,
  ADD_NOT_KEPT = 0x02,
  ADD_LIMIT = 0x04,
  ADD_FULL = 0x08,
  ADD_STACKED = 0x10,
  ADD_REFUSED = 0x20,
};
uint8_t AddItem(Inventory* inv, int row, int count, int broadcast);
// AddItem without the PICKUP message (a record read back whose handler
// would count its uses again).
uint8_t AddItemSilently(Inventory* inv, int row, int count);
uint8_t GiveItem(Inventory* inv, int row);
// While one lives, additions stay on this machine: every machine of a
// network game makes them itself (the initial inventories read from the
// installation's files), so telling the others would add them twice.
class InventoryLocalOnly {
 public:
  InventoryLocalOnly();
  ~InventoryLocalOnly();
  InventoryLocalOnly(const InventoryLocalOnly&) = delete;
  InventoryLocalOnly& operator=(const InventoryLocalOnly&) = delete;
};
int CashInTreasure(Inventory* inv);

// ---- equipping, using, removing ----
// The flags that choose between the adventure and the other paths.
extern int (*ItemsDomainScreenUp)();
extern int (*ItemsFieldBattleRunning)();
void ToggleEquip(Inventory* inv, int n, int filter);
void ClearQuickSlot(Inventory* inv, int slot);
void UseQuickSlot(Inventory* inv, int slot);
uint32_t UseItemAtCursor(InventoryCursor& c);
void StepQuickSlottedItem(InventoryCursor& c, int new_row);
void RemoveOneItem(InventoryCursor& c, int broadcast);
// Lays one unit of the item at the cursor on the level's floor at (x, y)
// and removes it from the inventory (on the realm map only removes it).
// When the level has no free thing the unit stays; false then.
bool DropItemInWorld(InventoryCursor& c, int x, int y);
// The catalogue row a lying thing gives when picked up: the row it was
// dropped as when its kind only stands in for that row's (a wand's last
// charge, whose own kind has no figure), else the row of its kind
// (NO_ITEM_ROW for a thing that is no item).
int ItemRowOfLyingThing(int thing);

// ---- spell memory and grants ----
void GrantLevelSpells(Inventory* inv, int character);
// The same for the priest spell levels of the two class entries as given
// (a record not yet written back behind its handle).
void GrantSpellsOfLevels(Inventory* inv, const int levels[2]);
int MemorizeSpell(Inventory* inv, int row, int character);
void ForgetSpells(Inventory* inv, int character);

// The inventory of a character handle (null when its record is not found).
Inventory* CharacterInventoryOf(int handle);

/*
 * Holds a table of characters, each a raw byte record plus an inventory list, and works out
 * effective scores from such records. When the items service keeps inventories, the lists live in
 * its pool under each character's table handle and the table's own lists are emptied on load;
 * otherwise the table's lists are used directly. CommitCharacters or InitCharacterStore has to run
 * before StoredCharacter gives out anything but null. The effective-score functions take a bare
 * record pointer and don't touch the table.
 */
#include "gamestate/charstore.h"

#include "gamestate/records.h"
#include "platform/services/items.h"

namespace {

bool g_loaded = false;
CharacterPart g_store;

bool items_keep() { return items().KeepsInventories(); }

// The items give back the records of every loaded character's inventory.
void close_inventories() {
  // Does nothing while the store is unloaded, so callers must run this before they change g_loaded
  // or overwrite the table.
  if (!g_loaded || !items_keep()) return;
  for (int n = 1; n <= SAVED_CHARACTERS; ++n) items().CloseInventory(CharacterTableHandle(n));
}

// Little-endian block: a 4-byte item count, then 2 bytes of row and 2 of count per item. One item
// with row 5 and count -2 gives 01 00 00 00 05 00 FE FF.
std::vector<uint8_t> encode_list(const std::vector<InventoryItem>& list) {
  std::vector<uint8_t> b;
  b.reserve(4 + 4 * list.size());
  const auto n = static_cast<uint32_t>(list.size());
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
  for (const InventoryItem& it : list)
    for (int16_t v : {it.row, it.count}) {
      b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF));
      b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
  return b;
}

// Every record of the table carries its own table handle, and no avatar
// shows it.
void mark_table_records() {
  for (int n = 1; n <= SAVED_CHARACTERS; ++n) {
    uint8_t* r = g_store[static_cast<size_t>(n - 1)].record.data();
    SetCharacterField16(r, charrec::HANDLE, CharacterTableHandle(n));
    SetCharacterField16(r, charrec::AVATAR, -1);
  }
}

}  // namespace

bool CharactersLoaded() { return g_loaded; }

void CaptureCharacters(CharacterPart& out) {
  out = g_store;
  if (!g_loaded || !items_keep()) return;
  // The table's own lists were emptied at commit, so the current ones are read back from the
  // items.
  for (int n = 1; n <= SAVED_CHARACTERS; ++n) out[static_cast<size_t>(n - 1)].inventory = CharacterItems(n);
}

bool CommitCharacters(const CharacterPart& in, std::string* reason) {
  close_inventories();
  g_store = in;
  g_loaded = true;
  // A record just read is the table's own and no avatar shows it yet,
  // whatever words the file kept.
  mark_table_records();
  if (!items_keep()) return true;
  // Each inventory is built anew in the items' pool from the part's list.
  int refused = 0;
  // A refusal doesn't stop the loop: the remaining inventories are still built, the new table
  // stays loaded, and just the first refused number is reported.
  for (int n = 1; n <= SAVED_CHARACTERS; ++n) {
    SavedCharacter& c = g_store[static_cast<size_t>(n - 1)];
    const int handle = CharacterTableHandle(n);
    items().OpenInventory(handle, n <= LAST_REGENT ? regents[n].character_id : 0);
    const std::vector<uint8_t> block = encode_list(c.inventory);
    // Emptied once encoded, so that the items' copy is the one that counts.
    c.inventory.clear();
    if (!items().ReadInventoryBlock(handle, block.data(), block.size()) && !refused) refused = n;
  }
  if (refused && reason) *reason = "the items refuse the inventory of character " + std::to_string(refused);
  return refused == 0;
}

std::vector<InventoryItem> CharacterItems(int n) {
  const SavedCharacter* c = StoredCharacter(n);
  if (!c) return {};
  if (!items_keep()) return c->inventory;
  std::vector<uint8_t> b;
  items().WriteInventoryBlock(CharacterTableHandle(n), b);
  std::vector<InventoryItem> list;
  if (b.size() < 4) return list;
  // The number of items comes from the block's size, not its leading count; a partial record at
  // the end is dropped, so 14 bytes give 2 items.
  const size_t records = (b.size() - 4) / 4;
  list.reserve(records);
  for (size_t k = 0; k < records; ++k) {
    const uint8_t* p = b.data() + 4 + 4 * k;
    list.push_back({static_cast<int16_t>(p[0] | p[1] << 8), static_cast<int16_t>(p[2] | p[3] << 8)});
  }
  return list;
}

// A row already present is merged even when the list is full; the size limit stops new rows only.
// A negative count keeps its sign while its magnitude grows: -3 plus 2 becomes -5. Magnitudes are
// capped at 32767 to fit 16 bits.
bool AddItemToInventory(std::vector<InventoryItem>& inventory, int row, int count) {
  for (InventoryItem& it : inventory) {
    if (it.row == row) {
      const int n = (it.count < 0 ? -it.count : it.count) + count;
      const int16_t v = static_cast<int16_t>(n > 32767 ? 32767 : n);
      it.count = it.count < 0 ? static_cast<int16_t>(-v) : v;
      return true;
    }
  }
  if (inventory.size() >= static_cast<size_t>(INVENTORY_COUNT_MAX)) return false;
  inventory.push_back({static_cast<int16_t>(row), static_cast<int16_t>(count)});
  return true;
}

bool AddItemToRegent(int regent, int row, int count) {
  SavedCharacter* c = StoredCharacter(regent);
  if (!c) return false;
  // Bit 0 of the items' answer is taken as success.
  if (items_keep()) return (items().AddInventoryItem(CharacterTableHandle(regent), row, count, 0) & 0x01) != 0;
  return AddItemToInventory(c->inventory, row, count);
}

int CharacterClassText(int cls) {
  static const int names[8] = {710, 711, 715, 709, 716, 712, 713, 714};
  return cls >= 0 && cls < 8 ? names[cls] : 21;
}

int CharacterAlignmentText(int a) { return a == 10 ? 428 : a >= 0 && a < 10 ? 400 + a : 21; }

// Class 255 counts as level 0, but a nonzero override in slot 8 replaces the level for either
// entry. Slot 15 adjusts every class, and one of slots 16 to 19 is added by class group. Class 4
// at level 5 with +1 in slot 15 and -9 in slot 17 comes to -3, clamped to 1.
int CharacterEffectiveLevel(const uint8_t* r, int entry) {
  if (!r || entry < 0 || entry > 1) return 0;
  using charrec::ADJUST, charrec::OVERRIDE, charrec::CLASSES;
  const int cls = r[CLASSES + 6 * entry];
  int level = cls == 255 ? 0 : static_cast<int8_t>(r[CLASSES + 6 * entry + 1]);
  if (const int o = static_cast<int8_t>(r[OVERRIDE + 8]); o != 0) level = o;
  // Leaves before the adjustments, which would otherwise lift an empty entry to at least level 1.
  if (level == 0) return 0;
  auto adjust = [&](int slot) { return static_cast<int>(static_cast<int8_t>(r[ADJUST + slot])); };
  level += adjust(15);
  if (cls <= 2)
    level += adjust(16);
  else if (cls == 4 || cls == 5)
    level += adjust(17);
  else if (cls == 3)
    level += adjust(18);
  else if (cls == 6 || cls == 7)
    level += adjust(19);
  return std::clamp(level, 1, 20);
}

namespace {
constexpr int OFF_ABILITIES = charrec::ABILITIES, OFF_ADJUST = charrec::ADJUST, OFF_OVERRIDE = charrec::OVERRIDE,
              OFF_HIT_POINTS = charrec::HIT_POINTS, OFF_ARMOUR_CLASS = charrec::ARMOUR_CLASS;
int s8_at(const uint8_t* r, int off) { return static_cast<int8_t>(r[off]); }
}  // namespace

void ClearCharacterRecordSlots(uint8_t* r) {
  // Relies on the record's layout: everything from ADJUST up to, but not including, HIT_POINTS is
  // zeroed.
  if (r) std::fill(r + OFF_ADJUST, r + OFF_HIT_POINTS, uint8_t{0});
}

// The result is added to armour class, where lower is better: dexterity 18 gives -4, and 3 gives
// +4. Scores outside the table give 0.
int DexterityArmourAdjust(int dexterity) {
  static constexpr int8_t kDexterity[26] = {0, 5, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0,
                                            0, -1, -2, -3, -4, -4, -4, -5, -5, -5, -6, -6};
  return dexterity >= 0 && dexterity <= 25 ? kDexterity[dexterity] : 0;
}

int CharacterEffectiveAbility(const uint8_t* r, int k) {
  if (!r || k < 0 || k > 5) return 0;
  int v = s8_at(r, OFF_ABILITIES + k);
  // A score of 0 is left unadjusted; others stay at 1 or above, with a higher ceiling for ability
  // 0.
  if (v != 0) v = std::clamp(v + s8_at(r, OFF_ADJUST + k), 1, k == 0 ? 30 : 25);
  const int o = s8_at(r, OFF_OVERRIDE + k);
  // An override above 10 only raises and one of 10 or less only lowers: 18 turns 12 into 18 but
  // leaves 19, while 3 turns 12 into 3 but leaves 2.
  if (o != 0 && (o > 10) == (v < o)) v = o;
  return v;
}

int CharacterEffectiveHitPoints(const uint8_t* r) {
  if (!r) return 0;
  const int hp = static_cast<int16_t>(r[OFF_HIT_POINTS] | (r[OFF_HIT_POINTS + 1] << 8));
  const int v = hp + s8_at(r, OFF_ADJUST + 6);
  // An adjustment can't bring positive hit points below 1: 4 with -6 gives 1.
  return hp > 0 && v <= 0 ? 1 : v;
}

int CharacterEffectiveArmourClass(const uint8_t* r) {
  if (!r) return 10;
  int a = s8_at(r, OFF_ARMOUR_CLASS);
  const int o = s8_at(r, OFF_OVERRIDE + 7);
  // The override replaces the base only when it is better, and before the adjustments: base 6,
  // override 4, adjustment -1 and dexterity 16 (-2) give 1.
  if (o != 0 && o < a) a = o;
  a += s8_at(r, OFF_ADJUST + 7) + DexterityArmourAdjust(CharacterEffectiveAbility(r, 1));
  return std::clamp(a, -10, 10);
}

void InitCharacterStore() {
  close_inventories();
  for (SavedCharacter& c : g_store) {
    c.record.fill(0);
    c.inventory.clear();
  }
  // Must follow the fill, which wipes the handles too.
  mark_table_records();
  g_loaded = true;
  if (items_keep())
    for (int n = 1; n <= SAVED_CHARACTERS; ++n)
      items().OpenInventory(CharacterTableHandle(n), n <= LAST_REGENT ? regents[n].character_id : 0);
}

void ClearCharacterStore() {
  close_inventories();
  for (SavedCharacter& c : g_store) {
    c.record.fill(0);
    c.inventory.clear();
  }
  g_loaded = false;
}

bool CharacterStoreLoaded() { return g_loaded; }

// Numbers start at 1. While the items keep inventories, the list in the returned entry isn't the
// current one; read it through CharacterItems.
SavedCharacter* StoredCharacter(int n) {
  if (!g_loaded || n < 1 || n > SAVED_CHARACTERS) return nullptr;
  return &g_store[n - 1];
}

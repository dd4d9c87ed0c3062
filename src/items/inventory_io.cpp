#include "items/inventory_io.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/dice.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace {

int32_t Read32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int16_t Read16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
void Put32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Restores the old StifleMessages at the end of a scope.
struct Stifled {
  int old = StifleMessages;
  Stifled() { StifleMessages = 1; }
  ~Stifled() { StifleMessages = old; }
};

// One piece of a line (at most 119 characters): its row, or -1.
int RowOfPiece(const char* p) {
  while (*p && !std::isdigit(static_cast<unsigned char>(*p))) {
    if (p[0] == '/' && p[1] == '/') return -1;
    ++p;
  }
  if (!*p) return -1;
  long number = 0;
  if (!ScanLong(p, number)) return -1;
  const int row = static_cast<int16_t>(static_cast<uint16_t>(number & 0xFFFF));
  return row >= 1 && row < ITEM_ROWS ? row : -1;
}

}  // namespace

std::vector<int> ParseInventoryLines(const std::string& text) {
  std::vector<int> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // A line longer than a piece goes on as the next piece, read as a line
    // of its own.
    for (size_t at = start; at < end; at += INV_LINE_PIECE - 1) {
      const std::string piece = text.substr(at, std::min<size_t>(end - at, INV_LINE_PIECE - 1));
      const int row = RowOfPiece(piece.c_str());
      if (row > 0) rows.push_back(row);
    }
    start = end + 1;
  }
  return rows;
}

void LoadInitialInventory(Inventory* inv, int character, int32_t id) {
  Stifled quiet;
  InventoryLocalOnly local;
  const dv::SceneIdName name = dv::scene_id_name(id, "inv");
  if (FILE* f = CachedFopen(name.c_str(), "r")) {
    std::string text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    CachedFclose(f);
    for (int row : ParseInventoryLines(text)) GiveItem(inv, row);
  }
  GrantLevelSpells(inv, character);
}

void WriteInventory(Inventory* inv, std::vector<uint8_t>& out) {
  Put32(out, InventoryLength(inv));
  InventoryCursor c = StartCursor(inv);
  for (int steps = 0; steps < ITEM_POOL_SIZE; ++steps) {
    const ItemInstance* it = ItemInstanceOf(c.current);
    if (!it) break;
    Put16(out, it->row);
    Put16(out, (it->marks & ITEM_EQUIPPED) ? -it->count : it->count);
    ItemCursorAdvance(c);
  }
}

size_t CheckInventoryBlock(const uint8_t* data, size_t size, std::string* reason) {
  if (size < 4) {
    if (reason) *reason = "the inventory's record count is cut off";
    return 0;
  }
  const int32_t n = Read32(data);
  if (n < 0 || n > INVENTORY_BLOCK_MAX) {
    if (reason) *reason = "inventory count " + std::to_string(n) + " out of range";
    return 0;
  }
  const size_t need = 4 + static_cast<size_t>(n) * 4;
  if (need > size) {
    if (reason) *reason = "an inventory of " + std::to_string(n) + " records is cut off";
    return 0;
  }
  return need;
}

size_t ReadInventory(Inventory* inv, const uint8_t* data, size_t size, std::string* reason, bool apply_effects) {
  const size_t need = CheckInventoryBlock(data, size, reason);
  if (need == 0) return 0;
  Stifled quiet;
  const int32_t n = Read32(data);
  for (int32_t k = 0; k < n; ++k) {
    const int row = Read16(data + 4 + 4 * k);
    const int16_t raw = Read16(data + 6 + 4 * k);
    const bool worn = raw < 0;
    const int count = worn ? (raw == -32768 ? 32767 : -raw) : raw;
    // Powers that count their uses keep the saved count: their PICKUP
    // would add the uses once more on every load.
    const bool counted_power = row >= 219 && row <= 221;
    const uint8_t r = counted_power || !apply_effects ? AddItemSilently(inv, row, count) : AddItem(inv, row, count, 0);
    if (r == ADD_LIMIT) LogLineF("inventory of character %d: row %d skipped, no free item record", inv->characterId(), row);
    if (!worn || !(r & ADD_TAKEN)) continue;
    // Worn again only what can be worn, within the limit of its kind.
    InventoryCursor c = StartCursor(inv);
    if (!SeekItem(c, row)) continue;
    ItemInstance* it = ItemInstanceOf(c.current);
    const int category = EquipCategoryTable[row];
    if (category < 1 || (it->marks & ITEM_EQUIPPED)) continue;
    if (category != 8) {
      int wearing = 0;
      for (InventoryCursor w = StartCursor(inv); ItemInstanceOf(w.current); ItemCursorAdvance(w)) {
        const ItemInstance* o = ItemInstanceOf(w.current);
        if ((o->marks & ITEM_EQUIPPED) && EquipCategoryTable[o->row] == category) ++wearing;
      }
      if (wearing >= EquipLimitTable[category]) continue;
    }
    if (!apply_effects || SendItemMessage(inv, row, ITEM_EQUIP) != ITEM_REFUSED) it->marks |= ITEM_EQUIPPED;
  }
  for (int s = 0; s < QUICK_SLOTS; ++s) inv->set_slot(s, NoItem);
  // The use slot comes with the character record's bytes, not with this
  // block: a value that names no record of this list (a damaged file, or a
  // record of another game's pool) is read as none, so that it is not
  // written into the next save.
  if (!InventoryHoldsIndex(inv, inv->slot(USE_SLOT))) inv->set_slot(USE_SLOT, NoItem);
  return need;
}

void ApplyRemoteAddItem(int index, int row, int count) {
  if (index < 0 || index >= CHARACTER_TABLE_ENTRIES) return;
  // A negative count would be written back as a worn item.
  if (count < 0 || count > 32767) return;
  const CharacterAccess& a = GetCharacterAccess();
  const int handle = a.table_handle ? a.table_handle(index) : -1;
  if (handle == -1) return;
  HandleLock lock(handle);
  if (!lock.record()) return;
  AddItem(RecordInventory(lock.record()), row, count, 0);
}

void ApplyRemoteRemoveItem(int index, int row) {
  if (index < 0 || index >= CHARACTER_TABLE_ENTRIES) return;
  const CharacterAccess& a = GetCharacterAccess();
  const int handle = a.table_handle ? a.table_handle(index) : -1;
  if (handle == -1) return;
  HandleLock lock(handle);
  if (!lock.record()) return;
  InventoryCursor c = StartCursor(RecordInventory(lock.record()));
  if (SeekItem(c, row)) RemoveOneItem(c, 0);
}

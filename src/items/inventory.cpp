/*
 * Keeps every inventory as a singly linked list of records in one shared pool. An inventory holds
 * the pool index of its first record and its quick slots hold pool indices too, so a freed and
 * reused record can change what a slot means. Adding, using and removing work through cursors that
 * remember the previous record, and each change asks the item's handler by message, which may
 * refuse it. In a network game the changes also go out as requests naming the character by table
 * index. SetCharacterAccess supplies the record lookups, and InitInventory must prepare an
 * inventory before items are added to it.
 */
#include "items/inventory.h"

#include <algorithm>
#include <array>

#include "engine3d/geometry.h"
#include "engine3d/things.h"
#include "gamestate/charstore.h"
#include "platform/mem.h"
#include "platform/services/adventures.h"
#include "platform/services/net_session.h"
#include "platform/strtable.h"
#include "ui/popups.h"

namespace {

std::array<ItemInstance, ITEM_POOL_SIZE>& Pool() {
  static std::array<ItemInstance, ITEM_POOL_SIZE> pool = [] {
    std::array<ItemInstance, ITEM_POOL_SIZE> p;
    p.fill(ItemInstance{0, 0, -1, 0});
    return p;
  }();
  return pool;
}
// The first InitInventory after the start or after ResetItemPool wipes the whole pool, so records
// filled in before that call are lost.
bool g_pool_cleared = false;
// Every record below this index is in use (the search for a free record
// starts here: some 600 items are handed out at start).
int g_used_below = 0;
// Lowers the search start to a record just freed, so that everything below it is still in use.
// With the start at 40, freeing 12 moves it to 12, while freeing 50 changes nothing because the
// search upward from 40 reaches it anyway.
void mark_free(int index) {
  if (index >= 0 && index < g_used_below) g_used_below = index;
}
uint8_t g_serial = 0;
CharacterAccess g_access;

constexpr int32_t REQ_ADD_ITEM = 0x1000;
constexpr int32_t REQ_REMOVE_ITEM = 0x1001;
constexpr int32_t REQUEST_TO_ALL = 99;  // every player, as a map field's channel 99
constexpr uint16_t MEM_LOCK_BIT = 0x20;

// Until the two hooks below are set, neither the domain screen nor a field battle counts as
// running, so UseItemAtCursor takes its adventure branch.
int DefaultZero() { return 0; }

bool RowValid(int row) { return row >= 1 && row < ITEM_ROWS; }
// Rows of these classes stay in the list at count 0: a spell is still known when no casting of it
// is left. CountCarriedItems leaves them out for the same reason.
bool KeepsAtZero(int row) {
  const int c = CatalogueRowClass(row);
  return c == ITEM_SPELL || c == ITEM_REALM_SPELL || c == ITEM_POWER;
}
// A newly given spell or power starts with no units; for a spell, MemorizeSpell adds them later.
int UnitsFor(int row) { return KeepsAtZero(row) ? 0 : 1; }

// Finds the first record of a row from the head.
InventoryCursor FindRow(Inventory* inv, int row) {
  InventoryCursor c = StartCursor(inv);
  // SeekItem leaves the cursor on the head when asked for row 0, so the failure has to be turned
  // into NoItem here or the first item would pass for a match.
  if (!SeekItem(c, row)) c.current = NoItem;
  return c;
}

// A depth and not a flag, so that nested InventoryLocalOnly scopes keep requests off until the
// outermost one ends.
int g_local_only = 0;

// Tells all players of a change. Handles are not sent: the character goes out as its table index,
// and one outside the table sends nothing.
void SendRealmRequest(Inventory* inv, int32_t kind, int row, int count) {
  if (g_local_only > 0 || !net_session().IsMultiPlayerGame()) return;
  if (!g_access.table_index) return;
  const int i = g_access.table_index(inv->owner());
  if (i < 0 || i >= CHARACTER_TABLE_ENTRIES) return;
  net_session().SendRequest(kind, i, row, count, 1, REQUEST_TO_ALL);
  net_session().ClearRequest();
}

}  // namespace

// Both hooks are called without a null check, so they must always point at a function.
int (*ItemsDomainScreenUp)() = DefaultZero;
int (*ItemsFieldBattleRunning)() = DefaultZero;

// The id lies in bytes 3 to 6, lowest byte first, and is put together byte by byte because that
// offset is not aligned. Bytes 34 12 00 00 (hex) read as 0x1234, which is 4660.
int32_t Inventory::characterId() const {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[3]) | static_cast<uint32_t>(bytes[4]) << 8 |
                              static_cast<uint32_t>(bytes[5]) << 16 | static_cast<uint32_t>(bytes[6]) << 24);
}
void Inventory::set_characterId(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes[3 + i] = static_cast<uint8_t>(u >> (8 * i));
}

InventoryCursor StartCursor(Inventory* inv) { return InventoryCursor{inv, inv ? inv->head() : NoItem, NoItem}; }

void SetCharacterAccess(const CharacterAccess& access) { g_access = access; }
const CharacterAccess& GetCharacterAccess() { return g_access; }

// Every early return leaves was_locked_ true, which makes Release leave the memory attributes
// alone. Lock does not release a handle held before; Retarget does that.
void HandleLock::Lock(int handle) {
  handle_ = handle;
  record_ = nullptr;
  was_locked_ = true;
  if (handle < 0) return;
  if (g_access.record) record_ = g_access.record(handle);
  if (!record_) return;
  // A pool block carries a lock bit; the character table's records do not.
  if (MemDeref(static_cast<MemHandle>(handle)) == record_) {
    // The earlier state of the bit is remembered so that an inner lock on the same block does not
    // unlock it for the outer one: the inner finds the bit set and its Release leaves it.
    was_locked_ = (MemGetAttr(static_cast<MemHandle>(handle)) & MEM_LOCK_BIT) != 0;
    if (!was_locked_) MemSetAttr(static_cast<MemHandle>(handle), MEM_LOCK_BIT, MEM_LOCK_BIT);
  }
}

// Clearing record_ makes a second Release do nothing.
void HandleLock::Release() {
  if (record_ && !was_locked_) MemSetAttr(static_cast<MemHandle>(handle_), MEM_LOCK_BIT, 0);
  record_ = nullptr;
  was_locked_ = true;
}

void HandleLock::Retarget(int handle) {
  if (handle == handle_) return;
  Release();
  Lock(handle);
}

Inventory* CharacterInventoryOf(int handle) {
  uint8_t* r = g_access.record ? g_access.record(handle) : nullptr;
  return r ? RecordInventory(r) : nullptr;
}

// ---- pool ----

ItemInstance* ItemPool() { return Pool().data(); }

ItemInstance* ItemInstanceOf(int index) {
  if (index < 0 || index >= ITEM_POOL_SIZE) return nullptr;
  return &Pool()[static_cast<size_t>(index)];
}

int ItemInstanceNext(int index) {
  const ItemInstance* it = ItemInstanceOf(index);
  return it ? it->next : NoItem;
}

int ItemRowClass(const ItemInstance* item) { return item ? CatalogueRowClass(item->row) : 0; }

// Returns the first free record but does not mark it. The caller must set ITEM_IN_USE before the
// next allocation, or the same index is handed out again. NoItem means that the pool is full.
int AllocItemInstance() {
  auto& p = Pool();
  for (int i = g_used_below; i < ITEM_POOL_SIZE; ++i)
    if (!(p[static_cast<size_t>(i)].marks & ITEM_IN_USE)) {
      g_used_below = i;
      return i;
    }
  // None above: the whole pool once more, for a record freed by a hand on
  // the pool itself (ItemPool).
  for (int i = 0; i < g_used_below; ++i)
    if (!(p[static_cast<size_t>(i)].marks & ITEM_IN_USE)) {
      g_used_below = i;
      return i;
    }
  // Past the end, so that further calls skip the first loop until mark_free lowers the start
  // again.
  g_used_below = ITEM_POOL_SIZE;
  return NoItem;
}

// Inventories are not touched: their heads still name the wiped records, so each needs
// InitInventory before it is used again.
void ResetItemPool() {
  Pool().fill(ItemInstance{0, 0, -1, 0});
  g_used_below = 0;
  g_pool_cleared = false;
}

// Forgets any list the inventory had without freeing its records; ClearInventory gives those back.
void InitInventory(Inventory* inv, int owner, int32_t character_id) {
  inv->set_serial(g_serial++);
  if (!g_pool_cleared) {
    Pool().fill(ItemInstance{0, 0, -1, 0});
    g_used_below = 0;
    g_pool_cleared = true;
  }
  inv->set_owner(owner);
  inv->set_head(NoItem);
  // The id is cut to a signed 16-bit value and widened again, so 40000 is stored as -25536.
  inv->set_characterId(static_cast<int16_t>(character_id));
  for (int i = 0; i < QUICK_SLOTS; ++i) inv->set_slot(i, NoItem);
}

// Gives the records back without any handler message. Quick slots keep their indices; GetQuickSlot
// empties such a slot when it is next read.
void ClearInventory(Inventory* inv) {
  int i = inv->head();
  for (int steps = 0; steps < ITEM_POOL_SIZE; ++steps) {
    ItemInstance* it = ItemInstanceOf(i);
    if (!it) break;
    it->marks &= static_cast<uint16_t>(~ITEM_IN_USE);
    mark_free(i);
    // Freeing changes the marks alone, so the link can still be followed here.
    i = it->next;
  }
  inv->set_head(NoItem);
}

// ---- cursors ----

void ItemCursorAdvance(InventoryCursor& c) {
  // Stepping off the last record leaves current at the end and previous on that last record. A
  // cursor already at the end does not move.
  const ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return;
  c.previous = c.current;
  c.current = it->next;
}

// The current record is tested first, so a caller looking for the next match must advance before
// calling again. The step limit ends the walk should the links form a ring.
void SeekClass(InventoryCursor& c, int filter) {
  for (int steps = 0; steps <= ITEM_POOL_SIZE; ++steps) {
    const ItemInstance* it = ItemInstanceOf(c.current);
    if (!it) {
      c.current = NoItem;
      return;
    }
    if (ItemClassMatches(CatalogueRowClass(it->row), filter)) return;
    ItemCursorAdvance(c);
  }
  c.current = NoItem;
}

// Counts from 0. With three spells at counts 2, 0 and 1, n = 1 gives the second one, but the third
// when usable_only is set.
InventoryCursor NthOfClass(Inventory* inv, int n, int filter, bool usable_only) {
  InventoryCursor c = StartCursor(inv);
  int seen = 0;
  for (int steps = 0; steps <= ITEM_POOL_SIZE; ++steps) {
    SeekClass(c, filter);
    const ItemInstance* it = ItemInstanceOf(c.current);
    if (!it) break;
    if (!usable_only || it->count > 0) {
      if (seen == n) return c;
      ++seen;
    }
    ItemCursorAdvance(c);
  }
  c.current = NoItem;
  return c;
}

// Searches from the current record on, not from the head. Row 0 finds nothing and leaves the
// cursor where it was.
int SeekItem(InventoryCursor& c, int row) {
  if (row == 0) return 0;
  for (int steps = 0; steps <= ITEM_POOL_SIZE; ++steps) {
    const ItemInstance* it = ItemInstanceOf(c.current);
    if (!it) {
      c.current = NoItem;
      return 0;
    }
    if (it->row == row) return 1;
    ItemCursorAdvance(c);
  }
  c.current = NoItem;
  return 0;
}

void SeekLast(InventoryCursor& c) {
  c.current = c.inventory->head();
  c.previous = NoItem;
  if (!ItemInstanceOf(c.current)) return;
  for (int steps = 0; steps < ITEM_POOL_SIZE; ++steps) {
    const int next = ItemInstanceNext(c.current);
    if (!ItemInstanceOf(next)) return;
    c.previous = c.current;
    c.current = static_cast<int16_t>(next);
  }
}

// Takes the record out with no handler message and without clearing quick slots. The cursor then
// stands on the following record, so a loop must not advance after it.
void UnlinkAtCursor(InventoryCursor& c) {
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return;
  // Without a valid previous record the head is moved, which would drop everything before the
  // current record. A cursor must therefore have walked here from the head.
  if (c.current == c.inventory->head() || !ItemInstanceOf(c.previous))
    c.inventory->set_head(it->next);
  else
    ItemInstanceOf(c.previous)->next = it->next;
  it->marks &= static_cast<uint16_t>(~ITEM_IN_USE);
  mark_free(c.current);
  c.current = it->next;
}

// ---- queries ----

namespace {
// The link is read after f returns, so f may change counts and marks but must not relink or reuse
// the record.
template <typename F>
void ForEachRecord(Inventory* inv, F f) {
  int i = inv->head();
  for (int steps = 0; steps < ITEM_POOL_SIZE; ++steps) {
    ItemInstance* it = ItemInstanceOf(i);
    if (!it) return;
    f(i, *it);
    i = it->next;
  }
}
}  // namespace

// True for a spell at count 0 as well; InventoryHasCharges asks for at least one unit.
int InventoryHasRow(Inventory* inv, int row) {
  if (row == 0) return 0;
  InventoryCursor c = StartCursor(inv);
  return SeekItem(c, row);
}

int InventoryHasThing(Inventory* inv, int kind) {
  const int row = ItemRowOfThing(kind);
  if (row == 0 || row >= ITEM_ROWS) return 0;
  return InventoryHasRow(inv, row);
}

int InventoryHasCharges(Inventory* inv, int row) {
  if (row == 0) return 0;
  const InventoryCursor c = FindRow(inv, row);
  const ItemInstance* it = ItemInstanceOf(c.current);
  return it && it->count > 0 ? 1 : 0;
}

// Counts records and not units: a stack of 20 is one item. Spells, powers and rows of a charge
// group take no room.
int CountCarriedItems(Inventory* inv) {
  int n = 0;
  ForEachRecord(inv, [&](int, const ItemInstance& it) {
    if (!KeepsAtZero(it.row) && !ChargeGroupOfRow(it.row, nullptr, nullptr)) ++n;
  });
  return n;
}

int CountOfClass(Inventory* inv, int filter) {
  int n = 0;
  ForEachRecord(inv, [&](int, const ItemInstance& it) {
    if (ItemClassMatches(CatalogueRowClass(it.row), filter)) ++n;
  });
  return n;
}

int CountUsableOfClass(Inventory* inv, int filter) {
  int n = 0;
  ForEachRecord(inv, [&](int, const ItemInstance& it) {
    if (ItemClassMatches(CatalogueRowClass(it.row), filter) && it.count > 0) ++n;
  });
  return n;
}

int InventoryLength(Inventory* inv) {
  int n = 0;
  ForEachRecord(inv, [&](int, const ItemInstance&) { ++n; });
  return n;
}

int NthSpellQuickOnMemorise(Inventory* inv, int n) {
  const InventoryCursor c = NthOfClass(inv, n, ITEM_SPELL);
  const ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return 0;
  const int s = ItemCatalogue[it->row].classNumber;
  if (s < 0 || s >= SPELL_COUNT) return 0;
  return (SpellTable[s].data[8] & QUICK_ON_MEMORISE) ? 1 : 0;
}

// A record does not say whose it is, so belonging to an inventory can only be shown by walking its
// list.
bool InventoryHoldsIndex(Inventory* inv, int index) {
  if (index < 0 || index >= ITEM_POOL_SIZE) return false;
  bool found = false;
  ForEachRecord(inv, [&](int i, const ItemInstance&) { found = found || i == index; });
  return found;
}

// Reading can write: a stale slot is emptied on the way.
int GetQuickSlot(Inventory* inv, int slot) {
  if (slot < 0 || slot > USE_SLOT) return NoItem;
  // A slot left pointing at a record that is no longer in this list is
  // empty: using it would act on another list's item.
  if (inv->slot(slot) >= 0 && !InventoryHoldsIndex(inv, inv->slot(slot))) inv->set_slot(slot, NoItem);
  return inv->slot(slot);
}

// Stores the index as given, with no message to a handler and no check that it lies in this list.
// ClearQuickSlot is the way to empty a slot with its handler asked.
void SetQuickSlot(Inventory* inv, int slot, int index) {
  if (slot < 0 || slot >= QUICK_SLOTS) return;
  inv->set_slot(slot, index);
}

int FindQuickSlotOfIndex(Inventory* inv, int index) {
  for (int s = 0; s < QUICK_SLOTS; ++s)
    if (inv->slot(s) == index) return s;
  return -1;
}

int FindQuickSlotOfRow(Inventory* inv, int row) {
  for (int s = 0; s < QUICK_SLOTS; ++s) {
    const ItemInstance* it = ItemInstanceOf(inv->slot(s));
    if (inv->slot(s) >= 0 && it && it->row == row) return s;
  }
  return -1;
}

// The handler gets the owner in the low 16 bits and the row above them: owner 5 with row 209 makes
// 209 * 65536 + 5 = 13697029. The cast to 16 bits keeps the sign of a negative owner out of the
// row. An invalid row or one without a handler returns 0.
uint32_t SendItemMessage(Inventory* inv, int row, int message) {
  if (!RowValid(row)) return 0;
  const ItemHandler h = RowHandler(row);
  if (!h) return 0;
  const uint32_t key = static_cast<uint16_t>(inv->owner()) | static_cast<uint32_t>(row) << 16;
  return h(key, ItemCatalogue[row].argument, message);
}

// ---- adding ----

namespace {
uint8_t AddItemImpl(Inventory* inv, int row, int count, int broadcast, bool pickup) {
  if (broadcast == 1) SendRealmRequest(inv, REQ_ADD_ITEM, row, count);
  if (!RowValid(row)) return 0;
  // A full pack still takes more of a row it already holds; the result then carries ADD_LIMIT
  // beside ADD_TAKEN and ADD_STACKED. Only a row that needs a new record is turned away.
  uint8_t result = CountCarriedItems(inv) >= MAX_CARRIED_ITEMS ? ADD_LIMIT : 0;
  InventoryCursor c = FindRow(inv, row);
  if (ItemInstance* it = ItemInstanceOf(c.current)) {
    // The count stops at 32767, the most a signed 16-bit value holds: 32760 plus 10 becomes 32767.
    // Adding 0 units changes nothing, and stacking sends no ITEM_PICKUP.
    for (int k = 0; k < count && it->count < 32767; ++k) ++it->count;
    return static_cast<uint8_t>(result | ADD_TAKEN | ADD_STACKED);
  }
  if (result == ADD_LIMIT) return ADD_LIMIT | ADD_FULL;
  // The handler is asked before a record is taken, so an item used up or refused at pickup never
  // occupies one. The tail is looked up afterwards, which takes in any change the handler made to
  // the list.
  switch (pickup ? SendItemMessage(inv, row, ITEM_PICKUP) : 0u) {
    case ITEM_REFUSED: return ADD_REFUSED;
    case ITEM_SHOWN: return ADD_TAKEN | ADD_NOT_KEPT;
    case ITEM_CONSUMED: return ADD_NOT_KEPT;
    default: break;
  }
  const int index = AllocItemInstance();
  ItemInstance* it = ItemInstanceOf(index);
  if (!it) return ADD_LIMIT;
  it->row = static_cast<int16_t>(row);
  it->count = static_cast<int16_t>(count);
  it->next = NoItem;
  // This mark is what reserves the record; until it is set AllocItemInstance would return the same
  // index.
  it->marks = ITEM_IN_USE;
  // New records go to the end, so the positions NthOfClass counts stay the same for the items
  // already there.
  InventoryCursor last = StartCursor(inv);
  SeekLast(last);
  if (ItemInstance* tail = ItemInstanceOf(last.current))
    tail->next = static_cast<int16_t>(index);
  else
    inv->set_head(index);
  return ADD_TAKEN;
}

}  // namespace

uint8_t AddItem(Inventory* inv, int row, int count, int broadcast) {
  return AddItemImpl(inv, row, count, broadcast, true);
}
// Neither sends a request nor asks the pickup handler; limit and stacking apply as in AddItem.
uint8_t AddItemSilently(Inventory* inv, int row, int count) { return AddItemImpl(inv, row, count, 0, false); }

uint8_t GiveItem(Inventory* inv, int row) { return AddItem(inv, row, UnitsFor(row), 1); }

InventoryLocalOnly::InventoryLocalOnly() { ++g_local_only; }
InventoryLocalOnly::~InventoryLocalOnly() { --g_local_only; }

// Takes the treasure out of the list and returns its worth. Two units of row 10 and three of row
// 11 give 2 * 10 + 3 * 5 = 35. Records are unlinked directly, with no unequip or drop message.
int CashInTreasure(Inventory* inv) {
  // A value of 0 still means treasure, removed for nothing, while -1 leaves the item in the pack.
  auto value = [](int row) -> int {
    switch (row) {
      case 1: case 4: case 7: case 8: return 1;
      case 2: case 5: case 9: return 2;
      case 6: return 5;
      case 10: return 10;
      case 35: return 500;
      case 36: return 2000;
      case 3: case 99: case 100: case 101: case 102: case 103: return 0;
      default: return (row >= 11 && row <= 20) ? 5 : -1;
    }
  };
  int sum = 0;
  InventoryCursor c = StartCursor(inv);
  // The limit is wider than one pass over the pool because each exchange below starts again at the
  // head.
  for (int steps = 0; steps < 4 * ITEM_POOL_SIZE; ++steps) {
    ItemInstance* it = ItemInstanceOf(c.current);
    if (!it) break;
    const int row = it->row;
    const int v = value(row);
    // The other machines of a network game take the record out unit by
    // unit, as each unit came to them when it was picked up.
    const auto tell_removed = [&] {
      // A record at count 0 still sends one removal, since the record itself goes.
      for (int k = 0; k < std::max<int>(it->count, 1); ++k) SendRealmRequest(inv, REQ_REMOVE_ITEM, row, 0);
    };
    if (v >= 0) {
      sum += v * it->count;
      tell_removed();
      UnlinkAtCursor(c);
    } else if (row == 234 || row == 235) {
      tell_removed();
      UnlinkAtCursor(c);
      GiveItem(inv, row == 234 ? 106 : 107);
      // The new item may have been appended after the cursor ran off the end, so the walk
      // restarts. It still comes to an end, because rows 106 and 107 are neither treasure nor
      // exchanged again.
      c = StartCursor(inv);
    } else {
      ItemCursorAdvance(c);
    }
  }
  return sum;
}

// ---- equipping, using, removing ----

void ToggleEquip(Inventory* inv, int n, int filter) {
  // Away from the domain screen n counts only spells with units left; on it, spells at zero are
  // counted too.
  const bool usable_only = filter == ITEM_SPELL && !ItemsDomainScreenUp();
  InventoryCursor c = NthOfClass(inv, n, filter, usable_only);
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it || it->count < 1) return;
  // An item in a quick slot is already readied there. Keeping the two states apart lets
  // RemoveOneItem send a single unequip message.
  if (FindQuickSlotOfIndex(inv, c.current) >= 0) return;
  const int category = EquipCategoryTable[it->row];
  if (category < 1) return;
  if (!(it->marks & ITEM_EQUIPPED)) {
    // Category 8 has no limit. For the others, a limit of 2 with two already worn leaves the item
    // as it is, without a message.
    if (category != 8) {
      int worn = 0;
      ForEachRecord(inv, [&](int, const ItemInstance& o) {
        if ((o.marks & ITEM_EQUIPPED) && EquipCategoryTable[o.row] == category) ++worn;
      });
      if (worn >= EquipLimitTable[category]) return;
    }
    // The mark follows the handler's answer, here and when taking off: a refusal leaves the item
    // as it was.
    if (SendItemMessage(inv, it->row, ITEM_EQUIP) != ITEM_REFUSED) it->marks |= ITEM_EQUIPPED;
  } else {
    if (SendItemMessage(inv, it->row, ITEM_UNEQUIP) != ITEM_REFUSED)
      it->marks &= static_cast<uint16_t>(~ITEM_EQUIPPED);
  }
}

void ClearQuickSlot(Inventory* inv, int slot) {
  if (slot < 0 || slot >= QUICK_SLOTS) return;
  const int index = inv->slot(slot);
  if (index < 0) return;
  const ItemInstance* it = ItemInstanceOf(index);
  const uint32_t status = it ? SendItemMessage(inv, it->row, ITEM_UNEQUIP) : 0;
  if (status != ITEM_REFUSED)
    inv->set_slot(slot, NoItem);
  else if (!StifleMessages)
    ShowDescriptionPopup(GetString(1586), GetString(1594));
}

void UseQuickSlot(Inventory* inv, int slot) {
  if (slot < 0 || slot > USE_SLOT) return;
  const int index = GetQuickSlot(inv, slot);
  if (index < 0) return;
  const ItemInstance* held = ItemInstanceOf(index);
  const int row = held->row;
  // The slot gives an index but not the record before it. Walking from the head supplies the
  // previous record that UnlinkAtCursor needs below.
  InventoryCursor c = FindRow(inv, row);
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) {
    inv->set_slot(slot, NoItem);
    return;
  }
  if (it->count < 1) {
    inv->set_slot(slot, NoItem);
    return;
  }
  // Any answer but ITEM_DONE costs no unit and leaves the slot filled.
  if (SendItemMessage(inv, row, ITEM_USE) != ITEM_DONE) return;
  if (it->count > 0) --it->count;
  if (it->count < 1) {
    const int value = inv->slot(slot);
    // Other slots can name the same record; they are emptied before it is freed, or they would
    // point at whatever item takes its place.
    for (int s = 0; s < QUICK_SLOTS; ++s)
      if (s != slot && inv->slot(s) == value) inv->set_slot(s, NoItem);
    inv->set_slot(slot, NoItem);
    if (!KeepsAtZero(row)) UnlinkAtCursor(c);
  }
}

// On the domain screen and in a field battle the handler is called directly and a finished use
// costs one unit. In an adventure no unit is taken here.
uint32_t UseItemAtCursor(InventoryCursor& c) {
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return 0;
  Inventory* inv = c.inventory;
  if (!ItemsDomainScreenUp() && !ItemsFieldBattleRunning()) {
    // In an adventure the use goes to the member's combat action through
    // the use slot; a character not in the scene uses nothing. Once handed
    // over the use counts as done, also when the member takes no action
    // from it (outside combat there is none to take).
    const int avatar = adventures().CharacterAvatar(inv->owner());
    if (avatar < 0) return ITEM_REFUSED;
    inv->set_slot(USE_SLOT, c.current);
    adventures().UseMemberQuickSlot(avatar, USE_SLOT);
    return ITEM_DONE;
  }
  const uint32_t status = SendItemMessage(inv, it->row, ITEM_USE);
  if (status != ITEM_DONE) return status;
  if (it->count > 0) --it->count;
  if (it->count < 1) {
    // Slots are emptied for a spell at zero too, although its record stays in the list.
    for (int s = 0; s < QUICK_SLOTS; ++s)
      if (inv->slot(s) == c.current) inv->set_slot(s, NoItem);
    const int cls = CatalogueRowClass(it->row);
    if (cls != ITEM_SPELL && cls != ITEM_REALM_SPELL) UnlinkAtCursor(c);
  }
  return status;
}

// Takes one unit, and the record with the last one. That last step first sends the unequip message
// if the item is worn or in a quick slot, then the drop message, and either answer can stop it.
// After an unlink the cursor stands on the next record; otherwise it has not moved.
void RemoveOneItem(InventoryCursor& c, int broadcast) {
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return;
  Inventory* inv = c.inventory;
  if (broadcast == 1) SendRealmRequest(inv, REQ_REMOVE_ITEM, it->row, 0);
  if (it->count >= 1) --it->count;
  // Units left over, or a row kept at zero, end the work here: nothing is unequipped and no drop
  // message is sent.
  if (it->count >= 1 || KeepsAtZero(it->row)) return;
  int slot = -1;
  const bool worn = (it->marks & ITEM_EQUIPPED) != 0;
  if (!worn) slot = FindQuickSlotOfIndex(inv, c.current);
  if (worn || slot >= 0) {
    if (SendItemMessage(inv, it->row, ITEM_UNEQUIP) == ITEM_REFUSED) {
      if (!StifleMessages) {
        SetPopupTitle(GetString(1586));
        SetPopupBody(GetString(1594));
        ReopenDescriptionPopup();
      }
      return;
    }
    if (worn)
      it->marks &= static_cast<uint16_t>(~ITEM_EQUIPPED);
    else
      inv->set_slot(slot, NoItem);
  }
  if (SendItemMessage(inv, it->row, ITEM_DROP) == ITEM_REFUSED) {
    if (!StifleMessages) ShowDescriptionPopup(GetString(1586), GetString(1595));
    return;
  }
  UnlinkAtCursor(c);
}

namespace {
// A dropped item shown by another row's kind: its thing as laid (kind and
// place) and the row it was, by thing slot.
struct DroppedAs {
  int16_t kind = -1;
  int32_t x = 0, y = 0;
  int16_t row = -1;
};
std::array<DroppedAs, MAX_THINGS> g_dropped_as;
}  // namespace

// A thing slot may since have been reused for something else, so the remembered row counts only
// while the thing is linked and its kind and place are unchanged. Otherwise the row comes from the
// kind.
int ItemRowOfLyingThing(int thing) {
  if (!mythings || thing < 0 || thing >= MAX_THINGS) return NO_ITEM_ROW;
  const ThingRecord& t = mythings[thing];
  const DroppedAs& d = g_dropped_as[static_cast<size_t>(thing)];
  if (d.row >= 0 && t.linked() && t.kind == d.kind && t.x == d.x && t.y == d.y) return d.row;
  return ItemRowOfThing(t.kind);
}

bool DropItemInWorld(InventoryCursor& c, int x, int y) {
  const ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return false;
  // On the domain screen there is no level to lay the item in; it simply leaves the inventory.
  if (!ItemsDomainScreenUp()) {
    if (!mythings) return false;  // no level
    const int row = it->row;
    const int shown = ItemDisplayKind(row);
    const int slot = add_thing(shown, x, y, floor_height_at(x, y));
    // A level whose things are all taken keeps the item in the pack.
    if (slot < 0) return false;
    mythings[slot].facing = 0;
    link_thing(slot, ssector_at(x, y));
    // Picked up again it is the row it was, not the one whose kind shows it.
    const ThingRecord& t = mythings[slot];
    // The entry is written for each drop, an empty one included, so that a row remembered for an
    // earlier thing in the same slot cannot carry over.
    g_dropped_as[static_cast<size_t>(slot)] =
        shown == ItemCatalogue[row].thingKind ? DroppedAs{} : DroppedAs{t.kind, t.x, t.y, static_cast<int16_t>(row)};
  }
  RemoveOneItem(c, 1);
  return true;
}

// Turns one unit into another row. A single unit changes in place and keeps its index; of a stack
// of 3, two stay and one unit of the new row is added.
void StepQuickSlottedItem(InventoryCursor& c, int new_row) {
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return;
  Inventory* inv = c.inventory;
  // Looked up before the change, since RemoveOneItem and AddItem can alter the list.
  const int j = FindQuickSlotOfIndex(inv, c.current);
  // Without a quick slot the row still steps (a wand used from the
  // inventory screen loses its charge all the same); only no slot follows.
  if (it->count < 2) {
    it->row = static_cast<int16_t>(new_row);
  } else {
    RemoveOneItem(c, 1);
    AddItem(inv, new_row, UnitsFor(new_row), 1);
  }
  if (j < 0) return;
  // A copy does the searching, so the caller's cursor is not moved by it.
  InventoryCursor f = c;
  inv->set_slot(j, SeekItem(f, new_row) ? f.current : NoItem);
}

// ---- spells ----

void GrantLevelSpells(Inventory* inv, int character) {
  HandleLock lock(character);
  int levels[2];
  // Without the accessor both levels are 0 and nothing is granted.
  for (int entry = 0; entry < 2; ++entry)
    levels[entry] = g_access.priest_spell_levels ? g_access.priest_spell_levels(character, entry) : 0;
  GrantSpellsOfLevels(inv, levels);
}

// A level of 0 or less grants nothing for its entry. Level 2 gives the spells from 37 to 58 of
// level 1 or 2 and the five listed rows; from level 3 on row 208 is added. A row kept at zero is
// given with 0 units, so granting it again does not change its count.
void GrantSpellsOfLevels(Inventory* inv, const int levels[2]) {
  for (int entry = 0; entry < 2; ++entry) {
    const int L = levels[entry];
    if (L <= 0) continue;
    for (int s = 37; s <= 58; ++s)
      if (SpellTable[s].spellLevel <= L) GiveItem(inv, SpellItemRow(s));
    for (int row : {209, 204, 205, 206, 207}) GiveItem(inv, row);
    if (L > 2) GiveItem(inv, 208);
  }
}

// The spell must already be in the list. The result tells whether a casting was memorised now; a
// spell with castings left is still put into the first empty quick slot when the answer is 0.
int MemorizeSpell(Inventory* inv, int row, int character) {
  HandleLock lock(character);
  InventoryCursor c = FindRow(inv, row);
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return 0;
  int result = 0;
  if (g_access.can_memorize && g_access.can_memorize(character, row) == 1) {
    if (it->count < 32767) ++it->count;
    result = 1;
  }
  if (it->count > 0 && FindQuickSlotOfIndex(inv, c.current) < 0) {
    for (int s = 0; s < QUICK_SLOTS; ++s)
      if (inv->slot(s) < 0) {
        inv->set_slot(s, c.current);
        break;
      }
  }
  return result;
}

// The castings go but the spells stay known, as their records remain at count 0.
void ForgetSpells(Inventory* inv, int character) {
  HandleLock lock(character);
  ForEachRecord(inv, [&](int, ItemInstance& it) {
    if (ItemClassMatches(CatalogueRowClass(it.row), ITEM_SPELL) && it.count > 0) it.count = 0;
  });
  // A readied item that is not a spell is taken out through its handler,
  // so that what readying it gave is taken back.
  for (int s = 0; s < QUICK_SLOTS; ++s) {
    const ItemInstance* it = ItemInstanceOf(inv->slot(s));
    if (inv->slot(s) >= 0 && it && (it->marks & ITEM_IN_USE) && CatalogueRowClass(it->row) != ITEM_SPELL)
      ClearQuickSlot(inv, s);
    // Empties the slot even when the handler refused and ClearQuickSlot left it filled.
    inv->set_slot(s, NoItem);
  }
}

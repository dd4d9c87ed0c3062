// The item pool, the inventories and the operations that change them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "items/inventory.h"
#include "items/inventory_io.h"
#include "platform/services/adventures.h"
#include "platform/services/net_session.h"
#include "testkit/service_bases.h"

namespace {

// What the handlers were sent, and what they answer (row, message) -> status.
struct Sent {
  int owner, row, message;
  bool operator==(const Sent& o) const { return owner == o.owner && row == o.row && message == o.message; }
};
std::vector<Sent> g_sent;
std::vector<std::string> g_events;
std::map<std::pair<int, int>, uint32_t> g_answer;

uint32_t RecordingHandler(uint32_t key, int32_t, int32_t message) {
  const int row = static_cast<int>(key >> 16);
  g_sent.push_back({static_cast<int16_t>(key & 0xFFFF), row, message});
  g_events.push_back("msg " + std::to_string(row) + " " + std::to_string(message));
  auto it = g_answer.find({row, message});
  return it == g_answer.end() ? ITEM_DONE : it->second;
}

const char* const kFamilies[] = {"PlainTreasureHandler", "GoldPileHandler", "ParchmentHandler", "ProtectionHandler",
                                 "BonusRingHandler", "IounStoneHandler", "AbilityPotionHandler", "DetectMagicHandler",
                                 "LightHandler", "HealTargetItemHandler", "UseCountPowerHandler", "CarryOnlyItemHandler"};

class Items : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetItemPool();
    ClearItemHandlers();
    for (const char* f : kFamilies) SetItemHandler(f, RecordingHandler);
    g_sent.clear();
    g_events.clear();
    g_answer.clear();
    for (auto& b : inv_) InitInventory(&b, 0x40 + static_cast<int>(&b - inv_), 1000 + static_cast<int>(&b - inv_));
  }
  void TearDown() override {
    ClearItemHandlers();
    SetCharacterAccess({});
  }
  std::vector<std::pair<int, int>> List(Inventory* inv) {
    std::vector<std::pair<int, int>> v;
    for (InventoryCursor c = StartCursor(inv); ItemInstanceOf(c.current); ItemCursorAdvance(c))
      v.push_back({ItemInstanceOf(c.current)->row, ItemInstanceOf(c.current)->count});
    return v;
  }
  int IndexOf(Inventory* inv, int row) {
    InventoryCursor c = StartCursor(inv);
    return SeekItem(c, row) ? c.current : -1;
  }
  Inventory inv_[4];
};

TEST_F(Items, AddItemResultsFollowTheTable) {
  Inventory* a = &inv_[0];
  g_answer[{227, ITEM_PICKUP}] = ITEM_SHOWN;      // a gold pile takes its gold
  g_answer[{99, ITEM_PICKUP}] = ITEM_CONSUMED;    // a parchment shows its note
  g_answer[{234, ITEM_PICKUP}] = ITEM_REFUSED;
  EXPECT_EQ(AddItem(a, 0, 1, 0), 0);
  EXPECT_EQ(AddItem(a, 264, 1, 0), 0);
  EXPECT_EQ(AddItem(a, 227, 1, 0), ADD_TAKEN | ADD_NOT_KEPT);
  EXPECT_EQ(AddItem(a, 99, 1, 0), ADD_NOT_KEPT);
  EXPECT_EQ(AddItem(a, 234, 1, 0), ADD_REFUSED);
  EXPECT_TRUE(List(a).empty());
  EXPECT_EQ(AddItem(a, 1, 1, 0), ADD_TAKEN);
  EXPECT_EQ(a->head(), IndexOf(a, 1));  // the first item is the head
  EXPECT_EQ(AddItem(a, 2, 1, 0), ADD_TAKEN);
  g_sent.clear();
  EXPECT_EQ(AddItem(a, 1, 3, 0), ADD_TAKEN | ADD_STACKED);
  EXPECT_TRUE(g_sent.empty());  // no second PICKUP
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{1, 4}, {2, 1}}));
  // Stacking stops at 32767.
  ItemInstanceOf(IndexOf(a, 2))->count = 32765;
  AddItem(a, 2, 5, 0);
  EXPECT_EQ(ItemInstanceOf(IndexOf(a, 2))->count, 32767);
}

TEST_F(Items, TwentyCountedItemsFillAnInventoryButWandsAndSpellsDoNot) {
  Inventory* a = &inv_[0];
  for (int r = 1; r <= 20; ++r) ASSERT_EQ(AddItem(a, r, 1, 0), ADD_TAKEN);
  EXPECT_EQ(CountCarriedItems(a), 20);
  g_sent.clear();
  EXPECT_EQ(AddItem(a, 21, 1, 0), ADD_LIMIT | ADD_FULL);
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(AddItem(a, 5, 1, 0), ADD_LIMIT | ADD_TAKEN | ADD_STACKED);
  // Rows counted toward the limit are refused; wands and spells still are
  // refused when new, since the limit is on the inventory, but never count.
  Inventory* b = &inv_[1];
  for (int r : {90, 246, 50, 239, 133, 192, 210}) AddItem(b, r, 1, 0);
  EXPECT_EQ(CountCarriedItems(b), 0);
  EXPECT_EQ(CountOfClass(b, ITEM_SPELL), 1);
  EXPECT_EQ(CountOfClass(b, ITEM_ANY_CLASS), 7);
}

TEST_F(Items, AnExhaustedPoolAddsNothing) {
  // Fill the pool through many inventories of 20 rows each is slow to
  // arrange; take every record by hand instead.
  for (int i = 0; i < ITEM_POOL_SIZE; ++i) ItemPool()[i].marks = ITEM_IN_USE;
  EXPECT_EQ(AllocItemInstance(), -1);
  EXPECT_EQ(AddItem(&inv_[0], 1, 1, 0), ADD_LIMIT);
  EXPECT_EQ(inv_[0].head(), -1);
  ItemPool()[1234].marks = 0;
  EXPECT_EQ(AddItem(&inv_[0], 1, 1, 0), ADD_TAKEN);
  EXPECT_EQ(inv_[0].head(), 1234);
}

// Random adds and removals over four inventories: the lists stay disjoint,
// every record in use belongs to exactly one list, and the lowest free record
// is always the one taken.
TEST_F(Items, ThePoolStaysConsistentUnderRandomOperations) {
  std::mt19937 rng(20261215);
  for (int step = 0; step < 20000; ++step) {
    Inventory* inv = &inv_[rng() % 4];
    const int op = static_cast<int>(rng() % 10);
    if (op < 5) {
      const int row = 1 + static_cast<int>(rng() % 263);
      const bool fresh = !InventoryHasRow(inv, row);
      const int expect = AllocItemInstance();
      const uint8_t r = AddItem(inv, row, 1 + static_cast<int>(rng() % 3), 0);
      if (fresh && r == ADD_TAKEN) {
        InventoryCursor c = StartCursor(inv);
        SeekItem(c, row);
        ASSERT_EQ(c.current, expect);
      }
    } else if (op < 9) {
      const int n = InventoryLength(inv);
      if (n == 0) continue;
      InventoryCursor c = StartCursor(inv);
      for (int k = static_cast<int>(rng() % n); k > 0; --k) ItemCursorAdvance(c);
      RemoveOneItem(c, 0);
    } else if (rng() % 50 == 0) {
      ClearInventory(inv);
    }
    if (step % 500 != 0) continue;
    std::set<int> seen;
    for (Inventory& i : inv_)
      for (InventoryCursor c = StartCursor(&i); ItemInstanceOf(c.current); ItemCursorAdvance(c)) {
        ASSERT_TRUE(seen.insert(c.current).second) << "record in two lists";
        ASSERT_TRUE(ItemInstanceOf(c.current)->marks & ITEM_IN_USE);
      }
    int in_use = 0;
    for (int i = 0; i < ITEM_POOL_SIZE; ++i) in_use += (ItemPool()[i].marks & ITEM_IN_USE) ? 1 : 0;
    ASSERT_EQ(in_use, static_cast<int>(seen.size())) << "a record leaked";
  }
}

TEST_F(Items, CursorStepsUnlinkAndClear) {
  Inventory* a = &inv_[0];
  for (int r : {1, 2, 3}) AddItem(a, r, 1, 0);
  InventoryCursor c = StartCursor(a);
  const int second = ItemInstanceOf(c.current)->next;
  UnlinkAtCursor(c);
  EXPECT_EQ(a->head(), second);
  EXPECT_EQ(c.current, second);
  SeekLast(c);
  EXPECT_EQ(ItemInstanceOf(c.current)->row, 3);
  EXPECT_EQ(ItemInstanceOf(c.previous)->row, 2);
  InventoryCursor s = StartCursor(a);
  EXPECT_EQ(SeekItem(s, 0), 0);
  EXPECT_EQ(s.current, a->head());
  // Clearing frees the records; the slots are left as they were but read
  // as empty once their record belongs to no list of this inventory.
  SetQuickSlot(a, 2, IndexOf(a, 2));
  ClearInventory(a);
  EXPECT_EQ(a->head(), -1);
  EXPECT_EQ(AllocItemInstance(), 0);
  AddItem(&inv_[1], 50, 1, 0);
  EXPECT_EQ(GetQuickSlot(a, 2), -1);
  EXPECT_EQ(GetQuickSlot(a, 7), -1);
  EXPECT_EQ(GetQuickSlot(a, -1), -1);
}

TEST_F(Items, InitInventoryKeepsTheUseSlot) {
  Inventory inv{};
  inv.set_slot(USE_SLOT, 77);
  for (int s = 0; s < QUICK_SLOTS; ++s) inv.set_slot(s, 5);
  InitInventory(&inv, 0x7F03, 70000);
  EXPECT_EQ(inv.slot(USE_SLOT), 77);
  for (int s = 0; s < QUICK_SLOTS; ++s) EXPECT_EQ(inv.slot(s), -1);
  EXPECT_EQ(inv.owner(), 0x7F03);
  EXPECT_EQ(inv.characterId(), static_cast<int16_t>(70000));  // sign-extended from 16 bits
  EXPECT_EQ(inv.head(), -1);
}

TEST_F(Items, QueriesOnCountZeroRecords) {
  Inventory* a = &inv_[0];
  AddItem(a, 133, 0, 0);
  EXPECT_EQ(InventoryHasRow(a, 133), 1);
  EXPECT_EQ(InventoryHasCharges(a, 133), 0);
  EXPECT_EQ(InventoryHasRow(a, 0), 0);
  EXPECT_EQ(CountUsableOfClass(a, ITEM_SPELL), 0);
  AddItem(a, 137, 2, 0);  // spell 4 readies itself when memorised
  EXPECT_EQ(NthSpellQuickOnMemorise(a, 1), 1);
  EXPECT_EQ(NthSpellQuickOnMemorise(a, 0), 0);
  EXPECT_EQ(NthSpellQuickOnMemorise(a, 5), 0);
}

TEST_F(Items, EquipLimitsAndWhatCannotBeWorn) {
  Inventory* a = &inv_[0];
  for (int r : {78, 79, 80, 39, 40, 41, 60}) AddItem(a, r, 1, 0);
  ToggleEquip(a, 0, ITEM_MAGIC);
  ToggleEquip(a, 1, ITEM_MAGIC);
  g_sent.clear();
  ToggleEquip(a, 2, ITEM_MAGIC);  // a third ring: silently refused
  EXPECT_TRUE(g_sent.empty());
  EXPECT_FALSE(ItemInstanceOf(IndexOf(a, 80))->marks & ITEM_EQUIPPED);
  for (int n : {3, 4, 5}) ToggleEquip(a, n, ITEM_MAGIC);  // IOUN stones: no limit
  for (int r : {39, 40, 41}) EXPECT_TRUE(ItemInstanceOf(IndexOf(a, r))->marks & ITEM_EQUIPPED);
  g_sent.clear();
  ToggleEquip(a, 6, ITEM_MAGIC);  // a potion is never worn
  EXPECT_TRUE(g_sent.empty());
  // A refusing handler keeps the ring on.
  g_answer[{78, ITEM_UNEQUIP}] = ITEM_REFUSED;
  ToggleEquip(a, 0, ITEM_MAGIC);
  EXPECT_TRUE(ItemInstanceOf(IndexOf(a, 78))->marks & ITEM_EQUIPPED);
  ToggleEquip(a, 1, ITEM_MAGIC);
  EXPECT_FALSE(ItemInstanceOf(IndexOf(a, 79))->marks & ITEM_EQUIPPED);
}

TEST_F(Items, SpellsNotMemorisedAreSkippedOffTheRealmMap) {
  Inventory* a = &inv_[0];
  AddItem(a, 133, 0, 0);
  AddItem(a, 134, 1, 0);
  InventoryCursor off = NthOfClass(a, 0, ITEM_SPELL, true);
  EXPECT_EQ(ItemInstanceOf(off.current)->row, 134);
  InventoryCursor on = NthOfClass(a, 0, ITEM_SPELL, false);
  EXPECT_EQ(ItemInstanceOf(on.current)->row, 133);
}

TEST_F(Items, UsingTheLastUnitEmptiesEverySlotHoldingIt) {
  Inventory* a = &inv_[0];
  AddItem(a, 60, 1, 0);
  AddItem(a, 133, 1, 0);
  const int potion = IndexOf(a, 60), spell = IndexOf(a, 133);
  SetQuickSlot(a, 2, potion);
  SetQuickSlot(a, 4, potion);
  UseQuickSlot(a, 2);
  EXPECT_EQ(a->slot(2), -1);
  EXPECT_EQ(a->slot(4), -1);
  EXPECT_FALSE(InventoryHasRow(a, 60));
  SetQuickSlot(a, 0, spell);
  SetQuickSlot(a, 1, spell);
  UseQuickSlot(a, 0);
  EXPECT_EQ(a->slot(0), -1);
  EXPECT_EQ(a->slot(1), -1);
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{133, 0}}));
  // Anything but ITEM_DONE spends nothing.
  AddItem(a, 61, 2, 0);
  g_answer[{61, ITEM_USE}] = ITEM_SHOWN;
  SetQuickSlot(a, 3, IndexOf(a, 61));
  UseQuickSlot(a, 3);
  EXPECT_EQ(ItemInstanceOf(IndexOf(a, 61))->count, 2);
}

TEST_F(Items, AStaleQuickSlotSendsNothing) {
  Inventory* a = &inv_[0];
  AddItem(a, 60, 1, 0);
  SetQuickSlot(a, 1, IndexOf(a, 60));
  ClearInventory(a);
  AddItem(&inv_[1], 61, 1, 0);  // the freed record now belongs to another list
  g_sent.clear();
  UseQuickSlot(a, 1);
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(a->slot(1), -1);
  EXPECT_EQ(ItemInstanceOf(IndexOf(&inv_[1], 61))->count, 1);
  for (int bad : {3000, -5, 32000}) {
    a->set_slot(USE_SLOT, bad);
    UseQuickSlot(a, USE_SLOT);
    EXPECT_TRUE(g_sent.empty());
  }
}

TEST_F(Items, RemovingTheLastWornCloak) {
  Inventory* a = &inv_[0];
  AddItem(a, 31, 1, 0);
  ToggleEquip(a, 0, ITEM_MAGIC);
  g_sent.clear();
  InventoryCursor c = StartCursor(a);
  RemoveOneItem(c, 0);
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[0].message, ITEM_UNEQUIP);
  EXPECT_EQ(g_sent[1].message, ITEM_DROP);
  EXPECT_TRUE(List(a).empty());
  // A refused UNEQUIP keeps the record at count 0.
  AddItem(a, 31, 1, 0);
  ToggleEquip(a, 0, ITEM_MAGIC);
  g_answer[{31, ITEM_UNEQUIP}] = ITEM_REFUSED;
  StifleMessages = 1;
  c = StartCursor(a);
  RemoveOneItem(c, 0);
  StifleMessages = 0;
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{31, 0}}));
  // Spells only lose the unit.
  AddItem(a, 140, 1, 0);
  c = StartCursor(a);
  SeekItem(c, 140);
  RemoveOneItem(c, 0);
  EXPECT_TRUE(InventoryHasRow(a, 140));
}

TEST_F(Items, SteppingAWandKeepsItsSlot) {
  Inventory* a = &inv_[0];
  AddItem(a, 93, 1, 0);
  const int wand = IndexOf(a, 93);
  SetQuickSlot(a, 3, wand);
  InventoryCursor c = StartCursor(a);
  StepQuickSlottedItem(c, 252);
  EXPECT_EQ(ItemInstanceOf(wand)->row, 252);
  EXPECT_EQ(a->slot(3), wand);
  // Two wands: one unit steps to a new record, the slot follows it.
  AddItem(a, 94, 2, 0);
  SetQuickSlot(a, 4, IndexOf(a, 94));
  c = StartCursor(a);
  SeekItem(c, 94);
  StepQuickSlottedItem(c, 254);
  EXPECT_EQ(ItemInstanceOf(IndexOf(a, 94))->count, 1);
  EXPECT_EQ(a->slot(4), IndexOf(a, 254));
  // Without a slot the row still steps.
  AddItem(a, 95, 1, 0);
  c = StartCursor(a);
  SeekItem(c, 95);
  StepQuickSlottedItem(c, 256);
  EXPECT_TRUE(InventoryHasRow(a, 256));
}

TEST_F(Items, DroppingWithoutRoomOnTheLevelKeepsTheItem) {
  Inventory* a = &inv_[0];
  AddItem(a, 60, 1, 0);
  InventoryCursor c = StartCursor(a);
  EXPECT_FALSE(DropItemInWorld(c, 100, 100));  // no level: no thing to place
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{60, 1}}));
  // On the realm map the unit only leaves the pack.
  ItemsDomainScreenUp = [] { return 1; };
  EXPECT_TRUE(DropItemInWorld(c, 100, 100));
  ItemsDomainScreenUp = [] { return 0; };
  EXPECT_TRUE(List(a).empty());
}

TEST_F(Items, CashInTreasure) {
  Inventory* a = &inv_[0];
  AddItem(a, 3, 2, 0);
  AddItem(a, 36, 1, 0);
  AddItem(a, 50, 1, 0);
  EXPECT_EQ(CashInTreasure(a), 2000);
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{50, 1}}));
  AddItem(a, 234, 1, 0);
  AddItem(a, 10, 3, 0);
  EXPECT_EQ(CashInTreasure(a), 30);
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{50, 1}, {106, 1}}));
}

// ---- spell memory ----

int g_levels[2];
int g_can = 1;
int PriestLevels(int, int entry) { return g_levels[entry]; }
int CanMemorize(int, int) { return g_can; }

TEST_F(Items, GrantsMemoryAndForgetting) {
  CharacterAccess acc;
  acc.priest_spell_levels = PriestLevels;
  acc.can_memorize = CanMemorize;
  SetCharacterAccess(acc);
  Inventory* a = &inv_[0];
  g_levels[0] = 3;
  g_levels[1] = 0;
  GrantLevelSpells(a, -1);
  std::set<int> rows;
  for (auto& [row, count] : List(a)) {
    rows.insert(row);
    EXPECT_EQ(count, 0);
  }
  std::set<int> want;
  for (int r = 170; r <= 182; ++r) want.insert(r);
  for (int r = 204; r <= 209; ++r) want.insert(r);
  EXPECT_EQ(rows, want);
  const size_t pickups = g_sent.size();
  GrantLevelSpells(a, -1);
  EXPECT_EQ(g_sent.size(), pickups);  // nothing the second time
  EXPECT_EQ(InventoryLength(a), static_cast<int>(want.size()));

  EXPECT_EQ(MemorizeSpell(a, 170, -1), 1);
  EXPECT_EQ(a->slot(0), IndexOf(a, 170));
  g_can = 0;
  EXPECT_EQ(MemorizeSpell(a, 170, -1), 0);  // full: not raised, still readied
  EXPECT_EQ(ItemInstanceOf(IndexOf(a, 170))->count, 1);
  EXPECT_EQ(MemorizeSpell(a, 133, -1), 0);  // not known
  g_can = 1;

  AddItem(a, 60, 1, 0);
  SetQuickSlot(a, 3, IndexOf(a, 60));
  g_sent.clear();
  ForgetSpells(a, -1);
  EXPECT_EQ(ItemInstanceOf(IndexOf(a, 170))->count, 0);
  for (int s = 0; s < QUICK_SLOTS; ++s) EXPECT_EQ(a->slot(s), -1);
  // The readied potion left through its handler.
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].row, 60);
  EXPECT_EQ(g_sent[0].message, ITEM_UNEQUIP);
}

// ---- files ----

TEST_F(Items, InitialInventoryLines) {
  struct Case {
    std::string text;
    std::vector<int> rows;
  };
  const Case kCases[] = {
      {"12\n", {12}},
      {"// a comment with 5\n", {}},
      {"  170 the spell\n", {170}},
      {"5 // a word\n", {5}},
      {"a word // 5\n", {}},
      {"300\n", {}},
      {"0\n-3\n", {3}},
      {"65548\n", {12}},  // the low 16 bits
      {"1\r\n2\n\n3", {1, 2, 3}},
  };
  for (const Case& c : kCases) EXPECT_EQ(ParseInventoryLines(c.text), c.rows) << c.text;
  // A longer line is read 119 characters at a time, each piece a line of
  // its own: a comment's "//" does not reach past its piece, and a number
  // cut in two gives two rows.
  const Case kLong[] = {
      {std::string(119, 'x') + "7\n8\n", {7, 8}},
      {std::string(118, 'x') + "7\n", {7}},
      {"//" + std::string(117, 'x') + "77\n", {77}},
      {"5" + std::string(118, ' ') + "9" + std::string(118, ' ') + "// 4\n", {5, 9}},
      {std::string(118, 'x') + "12\n", {1, 2}},
  };
  for (const Case& c : kLong) EXPECT_EQ(ParseInventoryLines(c.text), c.rows) << c.text.size();
}

constexpr int64_t kOwnCount = INT64_MIN;
std::vector<uint8_t> Block(std::initializer_list<std::pair<int, int>> records, int64_t n = kOwnCount) {
  std::vector<uint8_t> b;
  const int32_t count = n != kOwnCount ? static_cast<int32_t>(n) : static_cast<int32_t>(records.size());
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i)));
  for (auto [row, c] : records) {
    b.push_back(static_cast<uint8_t>(row & 0xFF));
    b.push_back(static_cast<uint8_t>((row >> 8) & 0xFF));
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
  }
  return b;
}

TEST_F(Items, AWornRingAndAPotionWriteAndReadBack) {
  Inventory* a = &inv_[0];
  AddItem(a, 78, 1, 0);
  AddItem(a, 60, 3, 0);
  ToggleEquip(a, 0, ITEM_MAGIC);
  std::vector<uint8_t> out;
  WriteInventory(a, out);
  EXPECT_EQ(out, Block({{78, -1}, {60, 3}}));
  Inventory* b = &inv_[1];
  g_sent.clear();
  std::string why;
  ASSERT_EQ(ReadInventory(b, out.data(), out.size(), &why), out.size()) << why;
  EXPECT_EQ(List(b), (std::vector<std::pair<int, int>>{{78, 1}, {60, 3}}));
  EXPECT_TRUE(ItemInstanceOf(IndexOf(b, 78))->marks & ITEM_EQUIPPED);
  EXPECT_EQ(g_sent, (std::vector<Sent>{{b->owner(), 78, ITEM_PICKUP}, {b->owner(), 78, ITEM_EQUIP},
                                       {b->owner(), 60, ITEM_PICKUP}}));
  EXPECT_EQ(StifleMessages, 0);
  std::vector<uint8_t> again;
  WriteInventory(b, again);
  EXPECT_EQ(again, out);
}

TEST_F(Items, DamagedBlocksAreRefusedWhole) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* what;
  };
  std::vector<uint8_t> cut = Block({{1, 1}, {2, 1}});
  cut.pop_back();
  const Case kCases[] = {
      {Block({}, -7), "a negative count"},
      {Block({}, 1025), "more than 1024"},
      {cut, "cut off"},
      {{1, 0}, "no count"},
  };
  for (const Case& c : kCases) {
    Inventory* a = &inv_[2];
    std::string why;
    EXPECT_EQ(ReadInventory(a, c.bytes.data(), c.bytes.size(), &why), 0u) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(a->head(), -1) << c.what;
  }
}

TEST_F(Items, ReadingMendsWhatASavedBlockCanHold) {
  Inventory* a = &inv_[0];
  a->set_slot(2, 1234);
  const std::vector<uint8_t> b = Block({{0, 1}, {300, 2}, {60, -32768}, {1, -2}, {78, -1}, {79, -1}, {80, -1},
                                        {219, 2}, {133, 0}});
  std::string why;
  ASSERT_EQ(ReadInventory(a, b.data(), b.size(), &why), b.size()) << why;
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{
                         {60, 32767}, {1, 2}, {78, 1}, {79, 1}, {80, 1}, {219, 2}, {133, 0}}));
  // Only what can be worn is worn, and no third ring.
  EXPECT_FALSE(ItemInstanceOf(IndexOf(a, 60))->marks & ITEM_EQUIPPED);
  EXPECT_FALSE(ItemInstanceOf(IndexOf(a, 1))->marks & ITEM_EQUIPPED);
  EXPECT_TRUE(ItemInstanceOf(IndexOf(a, 78))->marks & ITEM_EQUIPPED);
  EXPECT_TRUE(ItemInstanceOf(IndexOf(a, 79))->marks & ITEM_EQUIPPED);
  EXPECT_FALSE(ItemInstanceOf(IndexOf(a, 80))->marks & ITEM_EQUIPPED);
  // The counted power was not sent PICKUP (its uses stay as saved).
  for (const Sent& s : g_sent) EXPECT_NE(s.row, 219);
  EXPECT_EQ(a->slot(2), -1);
}

// ---- messages ----

class RecordingSession : public testkit::NetSessionBase {
 public:
  bool IsMultiPlayerGame() override { return true; }
  void SendRequest(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) override {
    g_events.push_back("req " + std::to_string(kind) + " " + std::to_string(v1) + " " + std::to_string(v2) + " " +
                       std::to_string(v3) + " " + std::to_string(v4) + " to " + std::to_string(realm));
  }
  void ClearRequest() override { g_events.push_back("clear"); }
};

int TableIndex(int handle) { return handle >= 0x7F00 && handle < 0x7F03 ? handle - 0x7F00 : -1; }
int TableHandle(int index) { return index >= 0 && index < 3 ? 0x7F00 + index : -1; }
uint8_t* RecordOf(int handle) {
  static uint8_t records[3][173];
  const int i = TableIndex(handle);
  if (i < 0) return nullptr;
  return records[i];
}

TEST_F(Items, MessagesGoOutBeforeTheChangeAndReceiversDoNotEcho) {
  RecordingSession session;
  NetSession* old = set_net_session(&session);
  CharacterAccess acc;
  acc.table_index = TableIndex;
  acc.table_handle = TableHandle;
  acc.record = RecordOf;
  SetCharacterAccess(acc);
  Inventory* mine = RecordInventory(RecordOf(0x7F01));
  InitInventory(mine, 0x7F01, 1001);
  GiveItem(mine, 60);
  InventoryCursor c = StartCursor(mine);
  RemoveOneItem(c, 1);
  AddItem(mine, 500, 1, 1);  // sent, then refused
  Inventory* stranger = &inv_[0];  // not in the character table: nothing sent
  GiveItem(stranger, 61);
  EXPECT_EQ(g_events, (std::vector<std::string>{"req 4096 1 60 1 1 to 99", "clear", "msg 60 3",
                                                "req 4097 1 60 0 1 to 99", "clear", "msg 60 4",
                                                "req 4096 1 500 1 1 to 99", "clear", "msg 61 3"}));
  // A receiver adds and removes without sending anything back.
  g_events.clear();
  ApplyRemoteAddItem(1, 62, 2);
  ApplyRemoteAddItem(1, 63, -1);      // a negative count is refused
  ApplyRemoteAddItem(1, 63, 40000);   // so is one past 32767
  ApplyRemoteAddItem(117, 63, 1);     // outside the table
  ApplyRemoteRemoveItem(1, 62);
  for (const std::string& e : g_events) EXPECT_EQ(e.rfind("req", 0), std::string::npos) << e;
  EXPECT_EQ(List(mine), (std::vector<std::pair<int, int>>{{62, 1}}));
  // Every machine reads the initial inventories (and grants the spells of
  // a level) itself: nothing of that goes out.
  g_events.clear();
  {
    InventoryLocalOnly local;
    GiveItem(mine, 64);
    const int levels[2] = {1, 0};
    GrantSpellsOfLevels(mine, levels);
  }
  for (const std::string& e : g_events) EXPECT_EQ(e.rfind("req", 0), std::string::npos) << e;
  GiveItem(mine, 65);  // and afterwards a gift is told again
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "req 4096 1 65 1 1 to 99"), g_events.end());
  // The treasure cashed in at an adventure's end leaves the other machines'
  // copy too, a removal for each unit; a quest token's artifact is a gift.
  AddItem(mine, 10, 2, 0);
  AddItem(mine, 235, 1, 0);
  g_events.clear();
  EXPECT_EQ(CashInTreasure(mine), 20);
  std::vector<std::string> requests;
  for (const std::string& e : g_events)
    if (e.rfind("req", 0) == 0) requests.push_back(e);
  EXPECT_EQ(requests, (std::vector<std::string>{"req 4097 1 10 0 1 to 99", "req 4097 1 10 0 1 to 99",
                                                "req 4097 1 235 0 1 to 99", "req 4096 1 107 1 1 to 99"}));
  set_net_session(old);
}

}  // namespace

namespace {
// The combat mode as the inventory screen's use reaches it.
struct MemberSlots : testkit::AdventuresBase {
  std::vector<std::pair<int, int>> used;  // (avatar, slot)
  int avatar = -1;  // the owner's avatar in the scene
  bool in_combat = true;
  int CharacterAvatar(int) override { return avatar; }
  bool UseMemberQuickSlot(int avatar_handle, int slot) override {
    used.push_back({avatar_handle, slot});
    return in_combat;
  }
};
uint8_t g_user[173];
uint8_t* user_record(int handle) { return handle == 0x40 ? g_user : nullptr; }
}  // namespace

// Used from the inventory screen in an adventure, an item becomes the
// member's combat action through the use slot (nothing is sent or spent
// here); a character without an avatar in the scene uses nothing; on the
// realm map the handler is asked at once.
TEST_F(Items, UseFromTheScreenInAnAdventureGoesThroughTheUseSlot) {
  MemberSlots combat;
  AdventureService* before = set_adventures(&combat);
  CharacterAccess access;
  access.record = user_record;
  SetCharacterAccess(access);
  Inventory* a = &inv_[0];
  a->set_slot(USE_SLOT, -1);  // InitInventory leaves the use slot as the record held it
  AddItem(a, 56, 2, 0);       // two potions
  g_sent.clear();
  auto use = [&] {
    InventoryCursor c = StartCursor(a);
    return UseItemAtCursor(c);
  };
  // Not in the scene: avatar -1.
  g_user[107] = g_user[108] = 0xFF;
  combat.avatar = -1;
  EXPECT_EQ(use(), ITEM_REFUSED);
  EXPECT_TRUE(combat.used.empty());
  EXPECT_EQ(GetQuickSlot(a, USE_SLOT), -1);
  // In the scene as avatar 12.
  g_user[107] = 12;
  g_user[108] = 0;
  combat.avatar = 12;
  EXPECT_EQ(use(), ITEM_DONE);
  EXPECT_EQ(combat.used, (std::vector<std::pair<int, int>>{{12, USE_SLOT}}));
  EXPECT_EQ(GetQuickSlot(a, USE_SLOT), IndexOf(a, 56));
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{56, 2}}));
  // Outside combat the member takes no action from it: the use is still
  // done, and nothing is spent.
  combat.in_combat = false;
  EXPECT_EQ(use(), ITEM_DONE);
  EXPECT_EQ(combat.used.size(), 2u);
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{56, 2}}));
  combat.used.pop_back();
  // On the realm map the potion's handler answers and a unit is spent.
  ItemsDomainScreenUp = [] { return 1; };
  EXPECT_EQ(use(), ITEM_DONE);
  ItemsDomainScreenUp = [] { return 0; };
  EXPECT_EQ(g_sent, (std::vector<Sent>{{0x40, 56, ITEM_USE}}));
  EXPECT_EQ(List(a), (std::vector<std::pair<int, int>>{{56, 1}}));
  EXPECT_EQ(combat.used.size(), 1u);
  set_adventures(before);
}

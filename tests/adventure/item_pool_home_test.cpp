// The characters' inventories kept in the items' pool: a saved game's
// character part written, read back through the items and written again
// gives the same bytes (but each record's 23 inventory bytes, which name
// pool records); worn items are worn again, their effects either kept as
// saved or rebuilt by their handlers; the pool holds no record that no
// inventory reaches.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "adventure/characters.h"
#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/item_service.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"

namespace {

constexpr int RING = 78;    // a bonus ring: resistance +25 while worn
constexpr int STONE = 39;   // a stone: strength +1 while carried
constexpr int POTION = 64;  // carried, nothing while carried
constexpr int ADJUST = 15;  // the record's adjustment slots

int g_messages = 0;

// Stands in for every handler of objects, magic items and powers: the ring
// and the stone put their effects into the owner's slots as the real ones do.
uint32_t EffectHandler(uint32_t key, int32_t, int32_t message) {
  ++g_messages;
  const int owner = static_cast<int>(key & 0xFFFF), row = static_cast<int>(key >> 16);
  uint8_t* r = CharacterRecordBytes(owner);
  if (!r) return ITEM_DONE;
  if (row == RING && message == ITEM_EQUIP) r[ADJUST + 11] = static_cast<uint8_t>(r[ADJUST + 11] + 25);
  if (row == RING && message == ITEM_UNEQUIP) r[ADJUST + 11] = static_cast<uint8_t>(r[ADJUST + 11] - 25);
  if (row == STONE && message == ITEM_PICKUP) r[ADJUST + 0] = static_cast<uint8_t>(r[ADJUST + 0] + 1);
  return ITEM_DONE;
}

void install_effect_handlers() {
  for (int row = 1; row < ITEM_ROWS; ++row) {
    const int cls = CatalogueRowClass(row);
    if (cls != ITEM_SPELL && cls != ITEM_REALM_SPELL && ItemCatalogue[row].handlerName[0])
      SetItemHandler(ItemCatalogue[row].handlerName, EffectHandler);
  }
}

class PoolHome : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    reset_services();
    ClearCharacterStore();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "/'"), 0);
    LoadInitialGame();
    ResetItemPool();
    set_items(&items_core());
    // The game's items come with every handler; the tests install their own.
    ClearItemHandlers();
    InstallCharacterAccess();
    InitCharacters();
    ASSERT_TRUE(CharactersLoaded());
    ruler_ = static_cast<int>(realm[19].regent());
  }
  void TearDown() override {
    ClearCharacterStore();
    ClearItemHandlers();
    reset_services();
    SetCharacterAccess({});
    TempInstall::TearDown();
  }
  Inventory* inv(int g) { return RecordInventory(StoredCharacter(g)->record.data()); }
  uint8_t* rec(int g) { return StoredCharacter(g)->record.data(); }
  // Carries the ring worn (its effect in the slot, as wearing it gave),
  // the stone and three potions.
  void equip_ruler() {
    ASSERT_TRUE(AddItemToRegent(ruler_, RING, 1));
    ASSERT_TRUE(AddItemToRegent(ruler_, STONE, 1));
    ASSERT_TRUE(AddItemToRegent(ruler_, POTION, 3));
    InventoryCursor c = StartCursor(inv(ruler_));
    ASSERT_TRUE(SeekItem(c, RING));
    ItemInstanceOf(c.current)->marks |= ITEM_EQUIPPED;
    rec(ruler_)[ADJUST + 11] = 25;
    rec(ruler_)[ADJUST + 0] = 1;
  }
  // The file with every record's inventory bytes blanked.
  std::vector<uint8_t> masked(std::vector<uint8_t> f) {
    const size_t part = f.size() - part_size();
    size_t at = part + 8;
    for (int c = 0; c < SAVED_CHARACTERS; ++c) {
      std::memset(f.data() + at + CHARACTER_INVENTORY_OFFSET, 0, 23);
      at += CHARACTER_RECORD_SIZE;
      int32_t n = 0;
      std::memcpy(&n, f.data() + at, 4);
      at += 4 + 4 * static_cast<size_t>(n);
    }
    return f;
  }
  // Where character n's record lies in a file.
  size_t record_at(const std::vector<uint8_t>& f, int n) {
    size_t at = f.size() - part_size() + 8;
    for (int c = 1; c < n; ++c) {
      at += CHARACTER_RECORD_SIZE;
      int32_t count = 0;
      std::memcpy(&count, f.data() + at, 4);
      at += 4 + 4 * static_cast<size_t>(count);
    }
    return at;
  }
  size_t part_size() {
    size_t n = 8;
    for (int c = 1; c <= SAVED_CHARACTERS; ++c) n += CHARACTER_RECORD_SIZE + 4 + 4 * CharacterItems(c).size();
    return n;
  }
  // Every record in use is reached from exactly one inventory.
  void expect_no_stray_records() {
    std::set<int> reached;
    for (int g = 1; g <= SAVED_CHARACTERS; ++g)
      for (InventoryCursor c = StartCursor(inv(g)); ItemInstanceOf(c.current); ItemCursorAdvance(c))
        EXPECT_TRUE(reached.insert(c.current).second) << "record " << c.current << " in two lists";
    int in_use = 0;
    for (int i = 0; i < ITEM_POOL_SIZE; ++i) in_use += (ItemPool()[i].marks & ITEM_IN_USE) != 0;
    EXPECT_EQ(in_use, static_cast<int>(reached.size()));
  }
  // The character parts of two files are the same bytes (the blocks
  // before it are the game state's, which a load marks, e.g. the home
  // realm as held by the player).
  void expect_same(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = a.size() - part_size(); i < a.size(); ++i)
      if (a[i] != b[i]) {
        ADD_FAILURE() << "byte " << i << " of " << a.size() << " (character part at " << a.size() - part_size()
                      << "): " << int(a[i]) << " then " << int(b[i]);
        return;
      }
  }
  int ruler_ = 0;
};

TEST_F(PoolHome, SavedGameComesBackWholeWithTheSlotsAsSaved) {
  equip_ruler();
  const std::vector<InventoryItem> before = CharacterItems(ruler_);
  std::vector<uint8_t> first, second;
  WriteSavedGame(first);
  EXPECT_FALSE(items().RebuildsItemEffects());  // no handler is in place
  std::string why;
  ASSERT_EQ(ReadSavedGame(first.data(), first.size(), &why), SaveStatus::Ok) << why;
  WriteSavedGame(second);
  ASSERT_EQ(first.size(), second.size());
  expect_same(masked(first), masked(second));
  const std::vector<InventoryItem> after = CharacterItems(ruler_);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].row, before[i].row);
    EXPECT_EQ(after[i].count, before[i].count);
  }
  EXPECT_EQ(rec(ruler_)[ADJUST + 11], 25);
  EXPECT_EQ(rec(ruler_)[ADJUST + 0], 1);
  // The ring is worn again, and the quick slots are empty.
  InventoryCursor c = StartCursor(inv(ruler_));
  ASSERT_TRUE(SeekItem(c, RING));
  EXPECT_TRUE(ItemInstanceOf(c.current)->marks & ITEM_EQUIPPED);
  for (int s = 0; s < QUICK_SLOTS; ++s) EXPECT_EQ(inv(ruler_)->slot(s), NoItem);
  expect_no_stray_records();
}

TEST_F(PoolHome, WithEveryHandlerInPlaceTheEffectsAreRebuiltToTheSameBytes) {
  // The characters come from their files with the handlers in place, so
  // that what they carry already has its effects.
  install_effect_handlers();
  InitCharacters();
  equip_ruler();
  ASSERT_TRUE(items().RebuildsItemEffects());
  rec(ruler_)[ADJUST + 3] = 7;  // an effect no carried item explains: ends with the load
  std::vector<uint8_t> first, second;
  WriteSavedGame(first);
  g_messages = 0;
  std::string why;
  ASSERT_EQ(ReadSavedGame(first.data(), first.size(), &why), SaveStatus::Ok) << why;
  EXPECT_GT(g_messages, 0);
  EXPECT_EQ(rec(ruler_)[ADJUST + 11], 25);  // EQUIP again
  EXPECT_EQ(rec(ruler_)[ADJUST + 0], 1);    // PICKUP again
  EXPECT_EQ(rec(ruler_)[ADJUST + 3], 0);
  rec(ruler_)[ADJUST + 3] = 7;
  WriteSavedGame(second);
  expect_same(masked(first), masked(second));
  expect_no_stray_records();
}

TEST_F(PoolHome, LoadingAgainAndAgainLeaksNoRecord) {
  equip_ruler();
  std::vector<uint8_t> file;
  WriteSavedGame(file);
  int free_before = 0;
  for (int i = 0; i < ITEM_POOL_SIZE; ++i) free_before += !(ItemPool()[i].marks & ITEM_IN_USE);
  std::string why;
  for (int k = 0; k < 5; ++k) ASSERT_EQ(ReadSavedGame(file.data(), file.size(), &why), SaveStatus::Ok) << why;
  int free_after = 0;
  for (int i = 0; i < ITEM_POOL_SIZE; ++i) free_after += !(ItemPool()[i].marks & ITEM_IN_USE);
  EXPECT_EQ(free_after, free_before);
  expect_no_stray_records();
  // The characters from their files again: the old lists are given back.
  InitCharacters();
  expect_no_stray_records();
  ClearCharacterStore();
  EXPECT_EQ(AllocItemInstance(), 0);
}

// The use slot travels in the record's bytes: one that names no item of
// the inventory (5000 names no pool record at all) is read as none and
// written so, while one that names an item of the list stays.
TEST_F(PoolHome, AUseSlotNamingNoItemIsReadAsNone) {
  equip_ruler();
  std::vector<uint8_t> file;
  WriteSavedGame(file);
  const size_t use_slot = record_at(file, ruler_) + CHARACTER_INVENTORY_OFFSET + 7 + 2 * USE_SLOT;
  for (const int value : {5000, -7, 2999}) {
    std::vector<uint8_t> damaged = file;
    damaged[use_slot] = static_cast<uint8_t>(value & 0xFF);
    damaged[use_slot + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    std::string why;
    ASSERT_EQ(ReadSavedGame(damaged.data(), damaged.size(), &why), SaveStatus::Ok) << why;
    EXPECT_EQ(inv(ruler_)->slot(USE_SLOT), NoItem) << value;
    std::vector<uint8_t> again;
    WriteSavedGame(again);
    EXPECT_EQ(again[use_slot] | again[use_slot + 1] << 8, 0xFFFF) << value;
  }
  // The potion's record after the load is named by the slot in the file.
  std::string why;
  ASSERT_EQ(ReadSavedGame(file.data(), file.size(), &why), SaveStatus::Ok) << why;
  InventoryCursor c = StartCursor(inv(ruler_));
  ASSERT_TRUE(SeekItem(c, POTION));
  const int potion = c.current;
  std::vector<uint8_t> naming = file;
  naming[use_slot] = static_cast<uint8_t>(potion & 0xFF);
  naming[use_slot + 1] = static_cast<uint8_t>(potion >> 8);
  ASSERT_EQ(ReadSavedGame(naming.data(), naming.size(), &why), SaveStatus::Ok) << why;
  c = StartCursor(inv(ruler_));
  ASSERT_TRUE(SeekItem(c, POTION));
  EXPECT_EQ(inv(ruler_)->slot(USE_SLOT), c.current);
  expect_no_stray_records();
}

// A damaged saved game is refused before anything changes: the
// inventories stay as they were.
TEST_F(PoolHome, ARefusedFileLeavesTheInventories) {
  equip_ruler();
  std::vector<uint8_t> file;
  WriteSavedGame(file);
  const std::vector<InventoryItem> before = CharacterItems(ruler_);
  // Cut inside its blocks (a cut in the character part would load, with
  // the characters from their files).
  file.resize(SAVE_HEADER_SIZE + 100);
  std::string why;
  EXPECT_NE(ReadSavedGame(file.data(), file.size(), &why), SaveStatus::Ok);
  EXPECT_EQ(CharacterItems(ruler_).size(), before.size());
  expect_no_stray_records();
}

}  // namespace

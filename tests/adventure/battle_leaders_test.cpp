// The leaders of the home army ready their spells before a field battle:
// the demo's regents, their inventories in the items' pool, the character
// rules' spell slots, and the battle's test of a unit ready to cast.
#include <gtest/gtest.h>

#include "actors/avatars.h"
#include "adventure/adventure_flow.h"
#include "adventure/characters.h"
#include "battle/battle_commands.h"
#include "battle/battle_state.h"
#include "gamestate/arrival.h"
#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "gamestate/world.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/item_service.h"
#include "platform/mem.h"
#include "platform/seams.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"

namespace {

class BattleLeaders : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    reset_services();
    ClearCharacterStore();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "/'"), 0);
    LoadInitialGame();
    ResetItemPool();
    set_items(&items_core());
    set_adventures(&adventure_flow());
    InstallCharacterAccess();
    InitCharacters();
    ASSERT_TRUE(CharactersLoaded());
    saved_armies_ = BattleArmies;
  }
  void TearDown() override {
    BattleArmies = saved_armies_;
    ClearCharacterStore();
    reset_services();
    SetCharacterAccess({});
    TempInstall::TearDown();
  }
  Inventory* inv(int g) { return RecordInventory(StoredCharacter(g)->record.data()); }
  // A regent who leads a unit, casts first-level spells of a kind (class 3
  // or 4, which the battle's casting test asks for) and knows such a spell.
  int casting_regent(int* kind) {
    for (int g = 1; g <= LAST_REGENT; ++g) {
      if (regents[g].led_unit <= 0 || !StoredCharacter(g)) continue;
      const uint8_t* r = StoredCharacter(g)->record.data();
      const bool casts = r[95] == 3 || r[95] == 4 || r[101] == 3 || r[101] == 4;
      const int h = CHARACTER_TABLE_HANDLE + g;
      for (int k = 0; k < 2 && casts; ++k)
        if (adventures().SpellSlots(h, k, 1) > 0 && CountOfClass(inv(g), ITEM_SPELL) > 0) {
          *kind = k;
          return g;
        }
    }
    return 0;
  }
  BattleArmiesRecord saved_armies_{};
};

// Every spell the leader held ready from before is forgotten, the quick
// slots emptied, and each listed row memorised as often as the rules let
// it: a first-level slot filled and readied, no level above its slots. The
// battle then finds the unit ready to cast.
TEST_F(BattleLeaders, ForgetThenMemoriseUpToTheirSlotsAndCanCast) {
  int kind = -1;
  const int g = casting_regent(&kind);
  ASSERT_GT(g, 0) << "the demo has no casting regent who leads a unit";
  const int h = CHARACTER_TABLE_HANDLE + g;
  const int u = regents[g].led_unit;
  ASSERT_EQ(units[u].figure, regents[g].character_id);
  // A spell memorised far beyond the slots and a slot holding it, as an
  // earlier adventure could leave them.
  int known = -1;
  for (InventoryCursor c = StartCursor(inv(g)); known < 0 && ItemInstanceOf(c.current); ItemCursorAdvance(c))
    if (CatalogueRowClass(ItemInstanceOf(c.current)->row) == ITEM_SPELL) known = c.current;
  ASSERT_GE(known, 0);
  ItemInstanceOf(known)->count = 40;
  inv(g)->set_slot(3, known);

  BattleArmies.home = static_cast<int16_t>(u);
  units[u].NextUnit = -1;
  PrepareBattleLeaders();

  for (int k = 0; k < 2; ++k)
    for (int level = 1; level <= 9; ++level)
      EXPECT_LE(adventures().CountMemorizedSpells(h, k, level), adventures().SpellSlots(h, k, level))
          << "kind " << k << " level " << level;
  EXPECT_EQ(adventures().CountMemorizedSpells(h, kind, 1), adventures().SpellSlots(h, kind, 1));
  int readied = 0;
  for (int s = 0; s < 6; ++s) {
    const ItemInstance* it = ItemInstanceOf(GetQuickSlot(inv(g), s));
    if (!it) continue;
    ++readied;
    EXPECT_GT(it->count, 0) << "slot " << s;
  }
  EXPECT_GT(readied, 0);

  AvatarRecord leader{};
  leader.character = static_cast<int16_t>(h);
  leader.area.battle.magicReadyTime = BattleClock - 1;
  EXPECT_TRUE(UnitReadyToCast(&leader));
}

// A leader whose character is read from its file for the occasion (no
// regent has its id) is given back: the pool holds no block more after.
TEST_F(BattleLeaders, ACharacterReadOnlyForThePreparationIsGivenBack) {
  int u = 0;
  for (int k = 1; k < MAX_UNITS && !u; ++k)
    if (units[k].Realm() != 0) u = k;
  ASSERT_GT(u, 0);
  units[u].figure = 1999;
  units[u].NextUnit = -1;
  BattleArmies.home = static_cast<int16_t>(u);
  auto used = [] {
    int n = 0;
    for (const dv::MemBlockInfo& b : dv::mem_chain()) n += (b.attr & MEM_FREE) == 0;
    return n;
  };
  const int before = used();
  PrepareBattleLeaders();
  EXPECT_EQ(used(), before);
}

}  // namespace

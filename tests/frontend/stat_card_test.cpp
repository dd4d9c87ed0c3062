// The statistics card's rows: abilities with their adjustments and
// overrides, strength above 18, armour class with dexterity, hit chance and
// armour class as percentages, classes and levels, hit points with their
// adjustment, a monster without classes, the regents whose sheets stay
// unknown, and the card of a character's live record (a stats handle).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gameopt.h"
#include "frontend/menu_table.h"
#include "frontend/stat_card.h"
#include "gamestate/records.h"
#include "platform/services/adventures.h"
#include "platform/services/items.h"
#include "testkit/service_bases.h"
#include "ui/menu.h"
#include "ui/menu_fixture.h"

namespace {

struct Record {
  std::array<uint8_t, CHARACTER_RECORD_BYTES> b{};
  Record() {
    b[74] = 10;            // armour class
    b[95] = 0, b[96] = 5;  // a fighter of level 5
    b[101] = 255;          // no second class
    for (int k = 0; k < 6; ++k) b[5 + k] = 12;
  }
  Record& ability(int k, int v) { return b[5 + k] = static_cast<uint8_t>(v), *this; }
  Record& adjust(int slot, int v) { return b[15 + slot] = static_cast<uint8_t>(static_cast<int8_t>(v)), *this; }
  Record& override_slot(int slot, int v) { return b[62 + slot] = static_cast<uint8_t>(v), *this; }
  std::string row(int item, int regent_row = 0) const { return StatCardRowText(b.data(), regent_row, item); }
};

class StatCard : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    put_texts({{710, "Fighter"}, {716, "Wizard"}, {274, "18/00 (percent)"}, {3794, "Anduiras"}});
    saved_percent_ = GameOptions.lShowPercent;
    GameOptions.lShowPercent = 0;
  }
  void TearDown() override {
    GameOptions.lShowPercent = saved_percent_;
    dv::reset_stat_card_state();
    UiInstall::TearDown();
  }
  int32_t saved_percent_ = 0;
};

TEST_F(StatCard, StrengthShowsItsPercentileAndTheHigherStrengths) {
  const struct {
    int strength;
    const char* shown;
  } cases[] = {{18, "^F0218"}, {19, "^F0218/35"}, {23, "^F0218/00"}, {24, "^F0219"}, {30, "^F0225"}};
  for (const auto& c : cases) EXPECT_EQ(Record().ability(0, c.strength).row(10), c.shown) << c.strength;
  GameOptions.lShowPercent = 1;
  EXPECT_EQ(Record().ability(0, 19).row(10), "^F0218/00 (percent)");
}

TEST_F(StatCard, AbilitiesTakeTheirAdjustmentsAndOverrides) {
  // Rows 11..15: intelligence, dexterity, wisdom, constitution, charisma.
  EXPECT_EQ(Record().ability(3, 0).adjust(3, 4).row(11), "^F02N/A") << "an ability of 0 stays unknown";
  EXPECT_EQ(Record().ability(0, 17).override_slot(0, 5).row(10), "^F025") << "a low override lowers";
  EXPECT_EQ(Record().ability(0, 12).override_slot(0, 18).row(10), "^F0218") << "a high override raises";
  EXPECT_EQ(Record().ability(0, 12).override_slot(0, 5).row(10), "^F025");
  EXPECT_EQ(Record().ability(0, 4).override_slot(0, 5).row(10), "^F024") << "a low override never raises";
  EXPECT_EQ(Record().ability(5, 24).adjust(5, 5).row(15), "^F0225") << "the others stop at 25";
  EXPECT_EQ(Record().ability(1, 15).adjust(1, 2).row(12), "^F0217");
}

TEST_F(StatCard, ArmourClassHitChanceAndLevels) {
  Record r;
  r.b[74] = 2;
  r.ability(1, 17);
  EXPECT_EQ(r.row(18), "^F02-1") << "dexterity 17 takes 3 off";
  r.b[74] = static_cast<uint8_t>(-9);
  r.adjust(7, -5);
  EXPECT_EQ(r.row(18), "^F02-10") << "never below -10";
  r.b[81] = 15;
  EXPECT_EQ(r.row(16), "^F0215");
  GameOptions.lShowPercent = 1;
  EXPECT_EQ(r.row(16), "^F0225%");
  EXPECT_EQ(r.row(18), "^F02100%");
  GameOptions.lShowPercent = 0;
  EXPECT_EQ(r.row(6), "^F02Fighter");
  EXPECT_EQ(r.row(7), "^F025");
  r.b[101] = 4, r.b[102] = 3;
  r.adjust(15, 1).adjust(17, 2);
  EXPECT_EQ(r.row(6), "^F02Fighter/Wizard");
  EXPECT_EQ(r.row(7), "^F026/6");
  Record monster;
  monster.b[95] = 255;
  EXPECT_EQ(monster.row(6), "^F02Monster");
  EXPECT_EQ(monster.row(7), "") << "and no level";
}

// The card counts hit points as the items and the member panels do: an
// adjustment never takes a living character to 0 or below, and one dead in
// its file is shown dead.
TEST_F(StatCard, HitPointsTakeTheirAdjustmentAndStayAboveZeroWhileThereAreAny) {
  const struct {
    int hit_points, adjustment;
    const char* shown;
  } cases[] = {{12, -3, "^F029"}, {5, -5, "^F021"},  {5, -7, "^F021"},
               {0, -3, "^F02-3"}, {-2, 0, "^F02-2"}, {0, 4, "^F024"}};
  for (const auto& c : cases) {
    Record r;
    r.b[72] = static_cast<uint8_t>(c.hit_points & 0xFF);
    r.b[73] = static_cast<uint8_t>((c.hit_points >> 8) & 0xFF);
    r.adjust(6, c.adjustment);
    EXPECT_EQ(r.row(20), c.shown) << c.hit_points << " " << c.adjustment;
  }
}

TEST_F(StatCard, SomeRegentsKeepTheirSheetsUnknown) {
  regents[33] = RegentRecord{};
  regents[33].set_regency_cap(40);
  Record r;
  EXPECT_EQ(r.row(10, 33), "^F02unknown");
  EXPECT_EQ(r.row(20, 33), "^F02unknown");
  EXPECT_EQ(r.row(6, 33), "^F02Fighter");
  EXPECT_EQ(r.row(8, 33), "^F0240/Anduiras") << "the bloodline stays shown";
  EXPECT_EQ(r.row(8), "^F02N/A") << "no regent row, no bloodline";
  regents[33] = RegentRecord{};
}

// A party member whose record lives in a stats handle: wounded, and with
// no character file to fall back on.
constexpr int LIVE_HANDLE = 9;
Record g_live;
std::vector<int> g_inventories;
struct LiveAdventures : testkit::AdventuresBase {
  int LoadStats(int32_t, int) override { return -1; }
  uint8_t* CharacterRecordBytes(int handle) override { return handle == LIVE_HANDLE ? g_live.b.data() : nullptr; }
} g_live_adventures;
struct Inventories : testkit::ItemsBase {
  void ShowInventory(int character) override { g_inventories.push_back(character); }
} g_live_items;

TEST_F(StatCard, ACardOpenedOnAHandleShowsThatRecordAndFlipsToItsInventory) {
  RestoreMenuTable();
  InitGameMenus();
  set_adventures(&g_live_adventures);
  set_items(&g_live_items);
  g_inventories.clear();
  g_live = Record();
  g_live.b[72] = 3;  // 3 of its 20 hit points left
  g_live.b[79] = 20;
  EXPECT_FALSE(ShowStatCard(1500)) << "by its id alone there is no record";
  ASSERT_TRUE(ShowStatCard(1500, LIVE_HANDLE));
  EXPECT_EQ(StatCardRowText(StatCardRecord(), 0, 20), std::string("^F023"));
  EXPECT_EQ(StatCardRowText(StatCardRecord(), 0, 19), std::string("^F0220"));
  // The inventory button flips over to the inventory of the same record.
  const MenuItem* button = find_item(MENU_STAT_CARD, 3);
  ASSERT_TRUE(button && button->handler);
  button->handler(MENU_STAT_CARD << 16 | 3, button->data);
  EXPECT_EQ(g_inventories, std::vector<int>{LIVE_HANDLE});
  CloseStatCard(0, 0);
  set_items(nullptr);
  set_adventures(nullptr);
}

}  // namespace

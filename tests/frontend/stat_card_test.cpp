// The statistics card's rows: abilities with their adjustments and
// overrides, strength above 18, armour class with dexterity, hit chance and
// armour class as percentages, classes and levels, a monster without
// classes, and the regents whose sheets stay unknown.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "frontend/gameopt.h"
#include "frontend/stat_card.h"
#include "gamestate/records.h"
#include "ui/menu_fixture.h"

namespace {

struct Record {
  std::array<uint8_t, CHARACTER_RECORD_BYTES> b{};
  Record() {
    b[74] = 10;                        // armour class
    b[95] = 0, b[96] = 5;              // a fighter of level 5
    b[101] = 255;                      // no second class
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

}  // namespace

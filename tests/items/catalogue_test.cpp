// The item catalogue and its tables against the rows the game's formats use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "engine3d/thing_kinds.h"
#include "items/catalogue.h"

namespace {

// The expected class is built from row ranges alone, apart from the catalogue's own data, so a row
// that is moved or inserted shows up here.
TEST(ItemCatalogue, ClassesOfEveryRowFollowTheClassTable) {
  std::set<int> objects{26, 89, 234, 235};
  for (int r = 1; r <= 20; ++r) objects.insert(r);
  for (int r = 99; r <= 103; ++r) objects.insert(r);
  for (int r = 227; r <= 232; ++r) objects.insert(r);
  for (int r = 1; r < ITEM_ROWS; ++r) {
    // A row in none of the ranges is a magic item. Row 233 is one, though it shares
    // PlainTreasureHandler with the object rows 1 to 10, so the handler does not tell the class.
    int want = ITEM_MAGIC;
    if (objects.count(r)) want = ITEM_OBJECT;
    if (r >= 133 && r <= 191) want = ITEM_SPELL;
    if (r >= 192 && r <= 209) want = ITEM_REALM_SPELL;
    if ((r >= 210 && r <= 226) || r == 262 || r == 263) want = ITEM_POWER;
    EXPECT_EQ(CatalogueRowClass(r), want) << "row " << r;
  }
  // Row 0 and numbers outside the table have no class and answer 0, so callers may pass an
  // unchecked row.
  EXPECT_EQ(CatalogueRowClass(0), 0);
  EXPECT_EQ(CatalogueRowClass(ITEM_ROWS), 0);
  EXPECT_EQ(CatalogueRowClass(-1), 0);
}

TEST(ItemCatalogue, RowGroupsCarryTheirHandlerFamilies) {
  struct Group {
    int first, last;
    const char* family;
  };
  // Both ends of a group are inclusive. Row 111 lies among the artifacts 104 to 128 but has
  // NoEffectHandler instead of a handler named after its row.
  static const Group kGroups[] = {
      {1, 10, "PlainTreasureHandler"}, {11, 20, "InertObjectHandler"},    {99, 103, "ParchmentHandler"},
      {129, 132, "SpellTomeHandler"},  {192, 209, "RealmSpellItemHandler"}, {227, 232, "GoldPileHandler"},
      {233, 233, "PlainTreasureHandler"}, {234, 235, "CarryOnlyItemHandler"}, {236, 237, "IounStoneHandler"},
      {238, 238, "AdjustTomeHandler"}, {239, 245, "MissileItemHandler"},  {262, 263, "HealTargetItemHandler"},
      {219, 221, "UseCountPowerHandler"}, {111, 111, "NoEffectHandler"},
  };
  for (const Group& g : kGroups)
    for (int r = g.first; r <= g.last; ++r) EXPECT_STREQ(ItemCatalogue[r].handlerName, g.family) << "row " << r;
  // The lesser wands share the handler of their full wand.
  for (int g = 1; g <= 8; ++g)
    for (int i = 1; i < ChargeGroups[g].count; ++i)
      EXPECT_STREQ(ItemCatalogue[ChargeGroups[g].rows[i]].handlerName, ItemCatalogue[ChargeGroups[g].rows[0]].handlerName);
  // Every row but row 0 has a family; artifacts name themselves.
  for (int r = 1; r < ITEM_ROWS; ++r) EXPECT_GT(std::strlen(ItemCatalogue[r].handlerName), 0u) << r;
  EXPECT_STREQ(ItemCatalogue[116].handlerName, "Artifact116Handler");
}

TEST(ItemCatalogue, RowsAsTheFormatsKnowThem) {
  struct Row {
    // The number counts within the row's class, or is -1 where there is none. For spells it is the
    // row less 133, so row 170 has 37; for artifacts it is the legend, as 4210 for row 116.
    int row, kind, text, number;
    const char* icon;
    // The field is signed, so values with the top bit set, such as 0x80000000, need the cast in
    // the table below: brace initialisation rejects a narrowing constant.
    int32_t argument;
    int16_t duration;
    int flags;
  };
  static const Row kRows[] = {
      {0, 0, 21, -1, "BOWL01", 0, 0, 0},
      {5, 159, 909, -1, "FLGN01", 0, 0, 0},
      {20, 200, 920, -1, "KEYL01", 0, 0, 0},
      {24, 283, 945, -1, "AMUL04", 0x40010600, 180, 2},
      {34, 298, 965, -1, "GAUN02", static_cast<int32_t>(0x80000000u), 180, 0},
      {62, 340, 1053, -1, "POTN12", static_cast<int32_t>(0x8001001Eu), 180, 0},
      {87, 366, 1134, -1, "SCRL05", 5, 180, 0},
      {103, 565, 1160, -1, "PRCH01", 5, 0, 0},
      {116, 393, 1225, 4210, "HAMMER", 0, -1, 2},
      {132, 296, 1124, -1, "TOME06", 0x01050000, -1, 0},
      {137, 501, 1312, 4, "SCRL06", 0x41010400, -1, 3},
      {169, 533, 1413, 36, "SCRL06", 0x00010600, -1, 0},
      {170, 469, 1415, 37, "SCRL07", 0x03010800, -1, 0},
      {191, 490, 1479, 58, "SCRL07", 0, -1, 0},
      {192, 450, 1501, 0, "TOME06", 0, -1, 0},
      {200, 458, 1517, 8, "TOME06", 0, -1, 0},
      {201, 460, 1519, 10, "TOME06", 0, -1, 0},
      {204, 463, 1525, 13, "SCRL08", 0, -1, 0},
      {207, 453, 1507, 16, "SCRL08", 0, -1, 0},
      {209, 468, 1533, 18, "SCRL08", 0, -1, 0},
      {221, 617, 1554, 18, "BLOD02", 1, -1, 0},
      {232, 208, 627, -1, "I_BLANK", 2000, 0, 0},
      {245, 674, 1023, -1, "NECKMI", 0x02020600, 0, 2},
      {261, 690, 1156, -1, "WAND10", 600, 60, 0},
      {263, 484, 1462, -1, "SCRL07", 0x42000002, -1, 0},
  };
  for (const Row& w : kRows) {
    const ItemType& t = ItemCatalogue[w.row];
    EXPECT_EQ(t.thingKind, w.kind) << w.row;
    EXPECT_EQ(t.descriptionText, w.text) << w.row;
    EXPECT_EQ(t.classNumber, w.number) << w.row;
    EXPECT_STREQ(t.icon, w.icon) << w.row;
    EXPECT_EQ(t.argument, w.argument) << w.row;
    EXPECT_EQ(t.duration, w.duration) << w.row;
    EXPECT_EQ(t.useFlags, w.flags) << w.row;
  }
  // Icons are at most 12 characters with a NUL in the 13th byte.
  for (int r = 0; r < ITEM_ROWS; ++r) {
    // The closing NUL keeps strlen and the string comparisons inside the field, even for a name of
    // the full 12 characters.
    EXPECT_EQ(ItemCatalogue[r].icon[12], 0);
    EXPECT_GT(std::strlen(ItemCatalogue[r].icon), 0u) << r;
  }
  // The 25 artifacts carry the legends 4200..4227.
  std::set<int> legends;
  for (int r = 104; r <= 128; ++r) {
    EXPECT_GE(ItemCatalogue[r].classNumber, 4200);
    EXPECT_LE(ItemCatalogue[r].classNumber, 4227);
    legends.insert(ItemCatalogue[r].classNumber);
  }
  // The legend range has 28 numbers for 25 rows, so the bounds alone would let two artifacts share
  // one. The size of the set proves them distinct.
  EXPECT_EQ(legends.size(), 25u);
}

TEST(ItemCatalogue, ChargeGroupsEquipTablesAndClassFilter) {
  // Starting at -1, which is no valid group or position, shows whether the call really wrote its
  // results.
  int group = -1, pos = -1;
  ASSERT_TRUE(ChargeGroupOfRow(252, &group, &pos));
  EXPECT_EQ(group, 4);
  // Positions count from 0 at the fullest item: row 93 stands at 0 in group 4 and row 252, with a
  // charge less, at 1.
  EXPECT_EQ(pos, 1);
  ASSERT_TRUE(ChargeGroupOfRow(253, &group, &pos));
  EXPECT_EQ(group, 4);
  EXPECT_EQ(ChargeGroups[4].rows[0], 93);
  EXPECT_EQ(ChargeGroups[0].count, 8);
  EXPECT_EQ(ChargeGroups[9].count, 0);
  // A row outside the charge groups gives false, and null is accepted for both results here.
  EXPECT_FALSE(ChargeGroupOfRow(98, nullptr, nullptr));

  EXPECT_EQ(EquipCategoryTable[70], 3);
  EXPECT_EQ(EquipCategoryTable[117], 3);
  EXPECT_EQ(EquipCategoryTable[34], 4);
  EXPECT_EQ(EquipCategoryTable[31], 6);
  EXPECT_EQ(EquipCategoryTable[237], 8);
  // The values 0 and -1 are distinct entries of this table and must not be merged: rows 60 and 150
  // hold 0, rows 1 and 200 hold -1.
  EXPECT_EQ(EquipCategoryTable[60], 0);
  EXPECT_EQ(EquipCategoryTable[150], 0);
  EXPECT_EQ(EquipCategoryTable[1], -1);
  EXPECT_EQ(EquipCategoryTable[200], -1);
  // Category 3, which holds rows 70 and 117, allows two things worn at once.
  EXPECT_EQ(EquipLimitTable[3], 2);

  // The wildcard matches from either side, so callers need not mind the order of the arguments.
  // Two different classes do not match.
  for (int x = 0; x < 8; ++x) {
    EXPECT_TRUE(ItemClassMatches(ITEM_ANY_CLASS, x));
    EXPECT_TRUE(ItemClassMatches(x, ITEM_ANY_CLASS));
  }
  EXPECT_FALSE(ItemClassMatches(1, 2));
}

TEST(ItemCatalogue, SpellTableAndDurations) {
  EXPECT_EQ(SpellTable[0].spellKind, 1);
  // The kind changes between spells 36 and 37, which are catalogue rows 169 and 170.
  EXPECT_EQ(SpellTable[36].spellKind, 1);
  EXPECT_EQ(SpellTable[37].spellKind, 0);
  // Levels rise within a kind and start again in the next: spell 36 has level 9, spell 42 level 1.
  struct L {
    int spell, level;
  };
  for (L l : {L{6, 1}, L{7, 2}, L{18, 3}, L{22, 4}, L{25, 5}, L{29, 6}, L{31, 7}, L{33, 8}, L{36, 9}, L{42, 1},
              L{47, 2}, L{49, 3}, L{51, 4}, L{54, 5}, L{55, 6}, L{58, 7}})
    EXPECT_EQ(SpellTable[l.spell].spellLevel, l.level) << l.spell;
  EXPECT_TRUE(SpellTable[4].data[8] & QUICK_ON_MEMORISE);
  EXPECT_FALSE(SpellTable[5].data[8] & QUICK_ON_MEMORISE);
  // Spell 58 gives 133 + 58 = 191, the last spell row, so spell 59 already has no row.
  for (int s = 0; s < SPELL_COUNT; ++s) EXPECT_EQ(SpellItemRow(s), 133 + s);
  EXPECT_EQ(SpellItemRow(59), NO_ITEM_ROW);

  EXPECT_EQ(EffectDuration(134, 4), 40);     // 10 per level
  // A duration of -1 counts as 32767. Spells multiply their duration by the level, here 3, while
  // the magic items below ignore it.
  EXPECT_EQ(EffectDuration(137, 3), 32767 * 3);
  EXPECT_EQ(EffectDuration(104, 5), 32767);  // a magic item's -1
  EXPECT_EQ(EffectDuration(21, 5), 60);
}

// Realm spell numbers must be looked up, not computed from the row: they skip 9, so row 200 has 8
// and row 201 has 10. Rows 195 and 207 share a kind and a text, so neither of those identifies the
// number.
TEST(ItemCatalogue, RealmSpellRowsAndTheirNumbers) {
  EXPECT_EQ(RealmSpellNumberOfRow(207), 16);
  EXPECT_EQ(ItemCatalogue[207].thingKind, ItemCatalogue[195].thingKind);
  EXPECT_EQ(ItemCatalogue[207].descriptionText, ItemCatalogue[195].descriptionText);
  EXPECT_EQ(RealmSpellNumberOfRow(133), -1);
  std::set<int> numbers;
  for (int r = 192; r <= 209; ++r) numbers.insert(RealmSpellNumberOfRow(r));
  EXPECT_EQ(numbers.size(), 18u);
  EXPECT_EQ(numbers.count(9), 0u);
}

}  // namespace

// Every object and magic item can lie in a scene: its thing kind must be a
// row that a click takes (the item mark), drawn as a still picture, on no
// plant or figure row and named for itself (an item row, or the plain
// object row "OBJnnn" of its own kind), not on a scenery row like a crate.
// The generic thing (286) and the creature rows the quest tokens share
// (566-572, the guardians) are rows of their own kind.
TEST(ItemCatalogue, EveryObjectAndMagicItemLiesOnAnItemRowOfItsOwn) {
  for (int r = 1; r < ITEM_ROWS; ++r) {
    const int cls = CatalogueRowClass(r);
    if (cls != ITEM_OBJECT && cls != ITEM_MAGIC) continue;
    const int kind = ItemCatalogue[r].thingKind;
    // The range check must come before TTypes is indexed with the kind.
    if (kind < 0 || kind >= TTYPE_ROWS || kind == 286 || (kind >= 566 && kind <= 572)) continue;
    const ThingKindRecord& k = TTypes[kind];
    const std::string at = "row " + std::to_string(r) + " kind " + std::to_string(kind) + " " + k.name;
    EXPECT_NE(k.flagD & KD_LARGE, 0) << at;
    EXPECT_LE(ItemRowOfThing(kind), r) << at;  // a click takes the lowest row of the kind
    EXPECT_EQ(k.flagA & KA_PLANT, 0) << at;
    EXPECT_EQ(k.flagB & (KB_PERSON_OR_BEAST | KB_HUMAN_FIGURE), 0) << at;
    EXPECT_EQ(kind_row_graphic(k), GRAPHIC_STILL) << at;
    char own[8];
    // Kinds from 668 up are named from OBJ199 on, so kind 674 is OBJ205; lower kinds use their own
    // number. Three letters, three digits and the NUL fit the 8 bytes.
    std::snprintf(own, sizeof own, "OBJ%03d", kind >= 668 ? 199 + (kind - 668) : kind);
    EXPECT_TRUE((k.flagB & KB_ITEM) || std::string(k.name) == own) << at;
  }
  // The treasure and the parchments are taken without blocking the way.
  for (int r : {1, 4, 5, 7, 99, 103}) {
    const ThingKindRecord& k = TTypes[ItemCatalogue[r].thingKind];
    EXPECT_NE(k.flagA & KA_NOT_SOLID, 0) << "row " << r;
    // Equality is stricter than the bound above: each of these rows must be the lowest of its
    // kind, so a click yields this very row.
    EXPECT_EQ(ItemRowOfThing(ItemCatalogue[r].thingKind), r);
  }
}

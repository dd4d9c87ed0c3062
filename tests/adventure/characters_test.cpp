// The characters: the AVA text reader, loading by id, the initial
// inventories with the level grants, and the regents' characters loaded at
// start-up and for a saved game without its character part.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "adventure/character_rules.h"
#include "adventure/adventure_flow.h"
#include "adventure/characters.h"
#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "items/item_service.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/random.h"
#include "platform/resfile.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"

namespace {

// A full AVA file: a level-5 priest with a level-4 wizard second class.
std::string full_ava(const std::string& name = "Brother Ado", const std::string& class1 = "3 5 0",
                     bool attacks = true) {
  std::string s =
      "# a comment line\n"
      "1\n"
      "87\n"
      "2\n"
      "14\n12\n13\n10\n17\n15\n"
      "0\n" +
      name +
      "\n"
      "3\n4\n7\n"
      "0\n"      // hit points: rolled
      "6\n"      // armour class
      "5\n"      // armour type 5: class 2
      "4\n"      // weapon
      "12\n"     // morale
      "0\n"      // full hit points
      "0\n"      // THAC0
      "(1 6 0) (0 0 0)\n"
      "(0 0 0)\n"
      "250\n" +
      class1 + "\n4 4 0\n";
  if (attacks) s += "2\n1\n2\n33\n";
  return s;
}

CharacterRecord read_ava(const std::string& text, AvaOptional* opt = nullptr, bool* complete = nullptr) {
  FILE* f = tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  CharacterRecord r;
  ClearCharacterRecord(r);
  const bool ok = ReadAvaFile(r, f, opt);
  if (complete) *complete = ok;
  std::fclose(f);
  return r;
}

std::string name_of(const CharacterRecord& r) { return std::string(r.name.data()); }

}  // namespace

TEST(AvaFile, ReadsEveryFieldAndCompletesTheRecord) {
  AvaOptional opt;
  bool complete = false;
  const CharacterRecord r = read_ava(full_ava(), &opt, &complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(r.ThingType, 87);
  EXPECT_EQ(r.avaVersion, 2);
  EXPECT_EQ(r.abilities[0], 14);
  EXPECT_EQ(r.abilities[5], 15);
  EXPECT_EQ(r.race, 0);
  EXPECT_EQ(name_of(r), "Brother Ado");
  EXPECT_EQ(r.alignment, 7);
  EXPECT_EQ(r.weaponType, 4);
  EXPECT_EQ(r.morale, 12);
  EXPECT_EQ(r.damageDice[0].count, 1);
  EXPECT_EQ(r.damageDice[0].sides, 6);
  EXPECT_EQ(r.experienceValue, 250);
  EXPECT_EQ(r.classes[0].cls, 3);
  EXPECT_EQ(r.classes[0].level, 5);
  EXPECT_EQ(r.classes[0].experience, 13000 + 1);  // a threshold of 0 becomes the level's
  EXPECT_EQ(r.classes[1].cls, 4);
  EXPECT_EQ(r.attacks, 2);
  EXPECT_EQ(opt.value[0], 1);
  EXPECT_EQ(opt.value[1], 2);
  EXPECT_EQ(opt.value[2], 33);
  // Completion: the average of a 5d8 and a 4d4 roll, the armour type's
  // class, the better THAC0 of the two classes (priest 5: 18, wizard 4: 19).
  EXPECT_GE(r.hitPoints, (5 + 4) / 2);
  EXPECT_LE(r.hitPoints, (40 + 16) / 2);
  EXPECT_EQ(r.fullHitPoints, r.hitPoints);
  EXPECT_EQ(r.armourClass, 2);
  EXPECT_EQ(r.thac0, 18);
}

// The number, dice and class lines of an AVA file read as scanf's "%ld",
// "(%ld %ld %ld) (%ld %ld %ld)" and "%ld %hd %ld" read them.
TEST(AvaFile, NumberDiceAndClassLinesReadAsScanfReadsThem) {
  const std::string full = full_ava();
  const std::string dice_line = "(1 6 0) (0 0 0)\n";
  const std::string class_line = "3 5 0\n4 4 0\n";
  const char* damage[] = {"(1 6 0) (2 4 1)", "(1 6 0)(2 4 1)", "( 1 6 0 ) (2 4 1)", "(1 6 0 ) (2 4 1)", "(1 6) (2 4 1)",
                          "1 6 0", "(1 6 0) 2 4 1", "(+1 -6 0)", "(1 6 0) (2 4", "(1\t6\t0)\t(2\t4\t1)",
                          "(99999999999999999999 6 0) (2 4 1)", "(-)", "(1 6 0)x(2 4 1)", "(1 6 0) (2 4 1) 9",
                          "(1 6 0) ( 2 4 1 )", "(300 -300 7) (1 1 1)"};
  for (const char* d : damage) {
    SCOPED_TRACE(d);
    std::string text = full;
    text.replace(text.find(dice_line), dice_line.size(), std::string(d) + "\n");
    const CharacterRecord r = read_ava(text);
    long v[6] = {0, 0, 0, 0, 0, 0};
    const int n = std::sscanf(d, "(%ld %ld %ld) (%ld %ld %ld)", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(r.damageDice[0].count, n >= 3 ? int8_t(v[0]) : 0);
    EXPECT_EQ(r.damageDice[0].sides, n >= 3 ? int8_t(v[1]) : 0);
    EXPECT_EQ(r.damageDice[0].bonus, n >= 3 ? int8_t(v[2]) : 0);
    EXPECT_EQ(r.damageDice[1].count, n == 6 ? int8_t(v[3]) : 0);
    EXPECT_EQ(r.damageDice[1].sides, n == 6 ? int8_t(v[4]) : 0);
    EXPECT_EQ(r.damageDice[1].bonus, n == 6 ? int8_t(v[5]) : 0);
  }
  const char* classes[] = {"3 5 100", "3 5", "3", "3 70000 100", "3\t5\t100", "3 -5 100", "3 5 x", "+3 +5 +100",
                           "3 99999999999999999999 1", "256 5 100", "3 5 100 9", "x 5 100"};
  for (const char* c : classes) {
    SCOPED_TRACE(c);
    std::string text = full;
    text.replace(text.find(class_line), class_line.size(), std::string(c) + "\n4 4 0\n");
    const CharacterRecord r = read_ava(text);
    long cls = 0, exp = 0;
    short level = 0;
    const int n = std::sscanf(c, "%ld %hd %ld", &cls, &level, &exp);
    EXPECT_EQ(r.classes[0].level, n >= 2 ? int8_t(level) : 0);
    EXPECT_EQ(r.classes[0].cls, n == 3 ? uint8_t(cls) : NO_CLASS);
    if (n == 3 && exp != 0) {
      EXPECT_EQ(r.classes[0].experience, int32_t(exp));
    }
  }
  const char* numbers[] = {"87", "+87", "-87", "87abc", "x87", "-", "99999999999999999999", "  87"};
  for (const char* t : numbers) {
    SCOPED_TRACE(t);
    std::string text = full;
    text.replace(text.find("\n87\n"), 4, std::string("\n") + t + "\n");
    const CharacterRecord r = read_ava(text);
    long v = 0;
    EXPECT_EQ(r.ThingType, std::sscanf(t, "%ld", &v) == 1 ? int16_t(v) : 0);
  }
}

TEST(AvaFile, ShortAndOddFiles) {
  struct Case {
    const char* what;
    std::string text;
    bool complete;
    std::string name;
    int class1;
    int hit_points;
    int thac0;
    int attacks;
  };
  const std::string full = full_ava();
  const size_t cut_at_name = full.find("Brother");
  const Case cases[] = {
      {"a missing line stops the reading", full.substr(0, cut_at_name), false, "", 255, 0, 0, 1},
      {"two double quotes: an empty name", full_ava("\"\""), true, "", 3, -1, 18, 2},
      {"two single quotes: an empty name", full_ava("''"), true, "", 3, -1, 18, 2},
      {"a long name keeps 31 characters", full_ava(std::string(40, 'n')), true, std::string(31, 'n'), 3, -1, 18, 2},
      {"a class line that does not convert", full_ava("Ado", "priest 5"), true, "Ado", 255, 0, 20, 2},
      {"no attacks line: no completion", full_ava("Ado", "3 5 0", false), false, "Ado", 3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool complete = true;
    const CharacterRecord r = read_ava(c.text, nullptr, &complete);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(name_of(r), c.name);
    EXPECT_EQ(r.classes[0].cls, c.class1);
    if (c.hit_points >= 0) {
      EXPECT_EQ(r.hitPoints, c.hit_points);
    } else {
      EXPECT_GT(r.hitPoints, 0);
    }
    EXPECT_EQ(r.thac0, c.thac0);
    EXPECT_EQ(r.attacks, c.attacks);
  }
}

TEST(CharacterRecordBytes, RoundTripAndDefaults) {
  CharacterRecord r;
  ClearCharacterRecord(r);
  CharacterBytes b{};
  EncodeCharacter(r, b);
  EXPECT_EQ(b[charrec::RACE], 255);
  EXPECT_EQ(b[charrec::ARMOUR_CLASS], 10);
  EXPECT_EQ(b[charrec::CLASSES], 255);
  EXPECT_EQ(b[charrec::CLASSES + 6], 255);
  EXPECT_EQ(b[charrec::AVATAR], 0xFF);
  EXPECT_EQ(b[charrec::ATTACKS], 1);
  r = read_ava(full_ava());
  r.adjust[28] = -3;
  r.gold = 123456;
  EncodeCharacter(r, b);
  EXPECT_EQ(static_cast<int8_t>(b[43]), -3);  // adjust slot 28 at offset 43
  CharacterBytes again{};
  EncodeCharacter(DecodeCharacter(b), again);
  EXPECT_EQ(again, b);
}

TEST(CharacterRules, LevelsAndSpellSlots) {
  EXPECT_EQ(LevelThac0(0, 5), 16);
  EXPECT_EQ(LevelThac0(3, 7), 16);
  EXPECT_EQ(LevelThac0(6, 20), 11);
  EXPECT_EQ(LevelHitDice(0, 12).bonus, 9);
  EXPECT_EQ(ExperienceThreshold(4, 6), 40000);
  EXPECT_EQ(SpellSlotsFor(SPELL_PRIEST, 1, 3, 5), 3);
  EXPECT_EQ(SpellSlotsFor(SPELL_PRIEST, 1, 2, 20), 3);  // rangers count as level 16
  EXPECT_EQ(SpellSlotsFor(SPELL_PRIEST, 1, 1, 8), 0);
  EXPECT_EQ(SpellSlotsFor(SPELL_WIZARD, 9, 4, 20), 2);
  EXPECT_EQ(SpellSlotsFor(SPELL_WIZARD, 1, 7, 1), 0);
  EXPECT_EQ(SpellLevelOf(49), 3);
  EXPECT_EQ(SpellLevelOf(50), 4);
  EXPECT_EQ(SpellLevelOf(36), 9);
  EXPECT_EQ(ClassNameText(3), 709);
  EXPECT_EQ(ClassNameText(5), 712);
  EXPECT_EQ(ClassNameText(255), 21);
  // Effective levels: the general and the group's adjustments, the override,
  // clamped to 1..20; no class gives 0.
  CharacterRecord r;
  ClearCharacterRecord(r);
  r.classes[0] = {3, 5, 0};
  r.classes[1] = {6, 4, 0};
  r.adjust[15] = 2;
  r.adjust[18] = -9;
  EXPECT_EQ(EffectiveLevel(r, 0), 1);
  EXPECT_EQ(EffectiveLevel(r, 1), 6);
  r.override_[8] = 19;
  EXPECT_EQ(EffectiveLevel(r, 1), 20);
  r.classes[1].cls = NO_CLASS;  // without a class only the override gives a level
  EXPECT_EQ(EffectiveLevel(r, 1), 20);
  r.override_[8] = 0;
  EXPECT_EQ(EffectiveLevel(r, 1), 0);
}

class CharacterFiles : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    reset_services();
    ClearCharacterStore();
    LoadInitialGame();
    std::filesystem::create_directories(path("scenes"));
    MemInit(4098, 3072, 14000, 0);
    // The inventories live in the items' pool.
    ResetItemPool();
    set_items(&items_core());
    InstallCharacterAccess();
  }
  void TearDown() override {
    ClearCharacterStore();
    MemShutdown();
    reset_services();
    SetCharacterAccess({});
    TempInstall::TearDown();
  }
  void file(const std::string& name, const std::string& text) { testkit::write_file(path(name), text); }
};

TEST_F(CharacterFiles, InitialInventoryLines) {
  file("scenes/id500.ava", full_ava("Fighter", "0 5 0"));  // a fighter: no grants
  file("scenes/id500.inv",
       "// a comment: 12\n"
       "5 // five\n"
       "word // 7\n"
       "300\n"
       "0\n"
       "  170 a spell, known\n"
       "item 12\n"
       "12\n");
  const int h = LoadStats(500, -1);
  ASSERT_GE(h, 0);
  const std::vector<InventoryItem> inv = CharacterItemList(h);
  ASSERT_EQ(inv.size(), 3u);
  EXPECT_EQ(inv[0].row, 5);
  EXPECT_EQ(inv[0].count, 1);
  EXPECT_EQ(inv[1].row, 170);
  EXPECT_EQ(inv[1].count, 0);
  EXPECT_EQ(inv[2].row, 12);
  EXPECT_EQ(inv[2].count, 2);
  // Released, the character gives its pool records back.
  ReleaseCharacter(h);
  EXPECT_EQ(AllocItemInstance(), 0);
}

TEST_F(CharacterFiles, LevelGrantsOfAPriest) {
  // Priest spells up to level 3; the wizard class grants nothing.
  file("scenes/id501.ava", full_ava("Priest", "3 5 0"));
  const int h = LoadStats(501, -1);  // no inventory file: the grants only
  ASSERT_GE(h, 0);
  std::vector<int> rows;
  for (const InventoryItem& it : CharacterItemList(h)) {
    rows.push_back(it.row);
    EXPECT_EQ(it.count, 0);
  }
  std::vector<int> want;
  for (int s = 37; s <= 49; ++s) want.push_back(133 + s);
  for (int row : {209, 204, 205, 206, 207, 208}) want.push_back(row);
  EXPECT_EQ(rows, want);
  GrantLevelSpells(CharacterInventory(h), h);
  EXPECT_EQ(CharacterItemList(h).size(), want.size());  // granting again adds nothing
  ReleaseCharacter(h);
}

TEST_F(CharacterFiles, LoadStatsByIdAndFallbacks) {
  file("scenes/id1999.ava", full_ava("Default"));
  file("scenes/id77.ava", full_ava("Ogre"));
  file("scenes/id78.avd", "short");  // a cut-short binary: its text twin is read
  file("scenes/id78.ava", full_ava("Twin"));
  auto name_of_handle = [](int h) {
    const uint8_t* p = CharacterRecordBytes(h);
    if (!p) return std::string("<none>");
    CharacterBytes b{};
    std::memcpy(b.data(), p, b.size());
    return std::string(DecodeCharacter(b).name.data());
  };
  const int ogre = LoadStats(77, -1);
  EXPECT_EQ(name_of_handle(ogre), "Ogre");
  EXPECT_EQ(name_of_handle(LoadStats(78, -1)), "Twin");
  EXPECT_EQ(LoadStats(79, -1), -1);                  // no file, no fallback outside 1001..2999
  EXPECT_EQ(LoadStats(1000, -1), -1);                // 1000 itself does not fall back
  EXPECT_EQ(name_of_handle(LoadStats(1500, -1)), "Default");
  // A text file missing lines gives what it has, not completed, also where
  // an id would fall back to the default: cut after the name, the name and
  // kind but no hit points (the completion rolls them).
  const std::string full = full_ava("Cut");
  const std::string cut = full.substr(0, full.find("Cut") + 4);
  file("scenes/id80.ava", cut);
  file("scenes/id1600.ava", cut);
  for (int id : {80, 1600}) {
    const int h = LoadStats(id, -1);
    ASSERT_NE(CharacterRecordBytes(h), nullptr) << id;
    CharacterBytes b{};
    std::memcpy(b.data(), CharacterRecordBytes(h), b.size());
    const CharacterRecord r = DecodeCharacter(b);
    EXPECT_EQ(std::string(r.name.data()), "Cut") << id;
    EXPECT_EQ(r.ThingType, 87) << id;
    EXPECT_EQ(r.hitPoints, 0) << id;
    ReleaseCharacter(h);
  }
  // A loaded character is a block of the pool, as any caller may read it.
  ASSERT_NE(MemDeref(static_cast<MemHandle>(ogre)), nullptr);
  EXPECT_EQ(MemDeref(static_cast<MemHandle>(ogre)), CharacterRecordBytes(ogre));
  adventure_flow().ReleaseCharacter(ogre);  // as the statistics card gives it back
  EXPECT_EQ(CharacterRecordBytes(ogre), nullptr);

  // While the table is loaded a regent's id gives the table's record, not a
  // copy; as a pool handle it finds nothing.
  InitCharacterStore();
  const int g = 5;
  const int h = LoadStats(regents[g].character_id, -1);
  EXPECT_EQ(h, CHARACTER_TABLE_HANDLE + g);
  EXPECT_EQ(CharacterRecordBytes(h), StoredCharacter(g)->record.data());
  EXPECT_EQ(CharacterInventory(h), RecordInventory(StoredCharacter(g)->record.data()));
  EXPECT_EQ(MemDeref(static_cast<MemHandle>(h)), nullptr);
  // An id of a player character that no regent has: the files again.
  EXPECT_EQ(name_of_handle(LoadStats(2500, -1)), "Default");
}

TEST_F(CharacterFiles, BinaryRecordIsReadWhole) {
  CharacterRecord r = read_ava(full_ava("Binary"));
  r.adjust[3] = 9;  // cleared on load
  CharacterBytes b{};
  EncodeCharacter(r, b);
  testkit::write_file(path("scenes/id90.avd"), std::vector<uint8_t>(b.begin(), b.end()));
  const int h = LoadStats(90, 7);
  ASSERT_NE(CharacterRecordBytes(h), nullptr);
  std::memcpy(b.data(), CharacterRecordBytes(h), b.size());
  const CharacterRecord got = DecodeCharacter(b);
  EXPECT_EQ(std::string(got.name.data()), "Binary");
  EXPECT_EQ(got.adjust[3], 0);
  EXPECT_EQ(got.avatar, 7);
  EXPECT_EQ(got.handle, h);
  ReleaseCharacter(h);
}

// A regent without a character ends the game, also when no character file
// opens at all.
TEST_F(CharacterFiles, RegentsWithoutFilesAreFatalSomeOrAll) {
  for (bool some : {false, true}) {
    SCOPED_TRACE(some ? "some files" : "no file at all");
    if (some) file("scenes/id1001.ava", full_ava());
    try {
      InitCharacters();
      ADD_FAILURE() << "the game went on";
    } catch (const dv::FatalError& e) {
      EXPECT_STREQ(e.what(), "Can't load stats from AVA files!");
    }
    EXPECT_FALSE(CharactersLoaded());
  }
}

class DemoCharacters : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    reset_services();
    ClearCharacterStore();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "/'"), 0);
    LoadInitialGame();
    ResetItemPool();
    set_items(&items_core());
    InstallCharacterAccess();
  }
  void TearDown() override {
    ClearCharacterStore();
    reset_services();
    SetCharacterAccess({});
    TempInstall::TearDown();
  }
};

TEST_F(DemoCharacters, StartUpLoadsEveryRegentAgreeingWithItsRow) {
  RegentRecord before[REGENT_ROWS];
  std::copy(std::begin(regents), std::end(regents), before);
  // Rows changed since: the character files put them back.
  regents[3].set_level1(1);
  regents[4].set_attribute1(9);
  adventure_flow().InitCharacters();
  ASSERT_TRUE(CharactersLoaded());
  for (int g = 1; g <= LAST_REGENT; ++g) {
    SCOPED_TRACE(g);
    // (copied out: the rows are packed)
    const uint32_t w0 = regents[g].w0, w1 = regents[g].w1, was0 = before[g].w0, was1 = before[g].w1;
    const int icon = regents[g].icon, was_icon = before[g].icon;
    EXPECT_EQ(w0, was0);
    EXPECT_EQ(w1, was1);
    EXPECT_EQ(icon, was_icon);
    const CharacterRecord r = DecodeCharacter(StoredCharacter(g)->record);
    EXPECT_GE(r.abilities[5], 1);
    EXPECT_LE(r.abilities[5], 25);
    EXPECT_GE(r.alignment, 1);
    EXPECT_LE(r.alignment, 9);
    EXPECT_EQ(r.attacks, 1);
    EXPECT_EQ(r.handle, CHARACTER_TABLE_HANDLE + g);
  }
  // Realm 19's ruler, a wizard, knows his realm spells from his inventory.
  const int ruler = static_cast<int>(realm[19].regent());
  int spells = 0;
  for (const InventoryItem& it : CharacterItems(ruler)) spells += it.row >= 192 && it.row <= 209;
  EXPECT_EQ(spells, 8);
}

TEST_F(DemoCharacters, SavedGameWithoutCharactersReloadsThemFromFiles) {
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);  // no characters loaded: no character part
  set_adventures(&adventure_flow());
  std::string why;
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  ASSERT_TRUE(CharactersLoaded());
  const int ruler = static_cast<int>(realm[19].regent());
  EXPECT_FALSE(CharacterItems(ruler).empty());
  // Written again, the part comes back as it was.
  ASSERT_TRUE(AddItemToRegent(ruler, 12, 1));
  std::vector<uint8_t> with_part;
  WriteSavedGame(with_part);
  ClearCharacterStore();
  ASSERT_EQ(ReadSavedGame(with_part.data(), with_part.size(), &why), SaveStatus::Ok) << why;
  ASSERT_TRUE(CharactersLoaded());
  EXPECT_EQ(CharacterItems(ruler).back().row, 12);
}

TEST_F(CharacterFiles, TheAvdResourceTypeLoadsCharacterFiles) {
  RegisterResExtention("AVD", LoadAvdResourceBlock, ResUnloadDefault, ResReleaseDefault, ResRelockDefault,
                       ResNumberHash);
  file("scenes/id77.ava", full_ava("Ogre"));
  const MemHandle h = GetResource("scenes\\id77.avd", 3);
  ASSERT_GE(h, 0);
  ASSERT_GE(MemSize(h), CHARACTER_RECORD_SIZE);
  CharacterBytes b{};
  std::memcpy(b.data(), MemDeref(h), b.size());
  const CharacterRecord r = DecodeCharacter(b);
  EXPECT_EQ(std::string(r.name.data()), "Ogre");
  EXPECT_EQ(r.avatar, 3);
  MemRelease(h);
  EXPECT_LT(GetResource("scenes\\id78.avd", -1), 0);  // no file of either form
  dv::reset_res_registry();
}

// Through the resource type "AVD" a character file is read once and stays
// cached: every character of that id loaded meanwhile is a copy of the one
// record, with the hit points its text form rolled, and no further dice are
// drawn; the kind of a character is read from the same record.
TEST_F(CharacterFiles, CharactersOfOneIdShareTheCachedRecord) {
  RegisterResExtention("AVD", LoadAvdResourceBlock, ResUnloadDefault, ResReleaseDefault, ResRelockDefault,
                       ResNumberHash);
  file("scenes/id140.ava", full_ava("Ghoul"));  // hit points 0: rolled by its classes
  auto hit_points = [](int h) { return CharacterField16(CharacterRecordBytes(h), charrec::HIT_POINTS); };
  game_srand(7);
  const int first = LoadStats(140, 4);
  const uint32_t rolled = game_rand_state();
  EXPECT_NE(rolled, 7u);
  EXPECT_EQ(GetCharacterThingType(140), 87);
  const int second = LoadStats(140, 5);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(game_rand_state(), rolled);
  EXPECT_EQ(hit_points(second), hit_points(first));
  EXPECT_GT(hit_points(first), 0);
  EXPECT_EQ(CharacterField16(CharacterRecordBytes(second), charrec::AVATAR), 5);
  EXPECT_EQ(CharacterField16(CharacterRecordBytes(second), charrec::HANDLE), second);
  ReleaseCharacter(first);
  ReleaseCharacter(second);
  dv::reset_res_registry();
}

// A regent's file with bytes out of range (a class byte 200 with level 60,
// armour type 40, weapon type 99) loads; the class counts as none, so the
// regent row keeps its class and level, and the armour type reads as none.
TEST_F(DemoCharacters, OutOfRangeBytesInARegentsFileLoad) {
  const int g = 21;
  const std::string name = dir_ + "/scenes/id" + std::to_string(regents[g].character_id) + ".ava";
  std::string text = testkit::read_text(name);
  std::vector<std::string> lines;
  for (size_t at = 0; at <= text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::vector<size_t> data;  // the lines the reader takes
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] != '#') data.push_back(i);
  ASSERT_GE(data.size(), 27u);
  lines[data[16]] = "40";        // armour type
  lines[data[17]] = "99";        // weapon type
  lines[data[24]] = "200 60 0";  // the first class
  text.clear();
  for (const std::string& l : lines) text += l + "\n";
  testkit::write_file(name, text);
  const uint32_t class1 = regents[g].class1(), level1 = regents[g].level1();
  adventure_flow().InitCharacters();
  ASSERT_TRUE(CharactersLoaded());
  EXPECT_EQ(regents[g].class1(), class1);
  EXPECT_EQ(regents[g].level1(), level1);
  const CharacterRecord r = DecodeCharacter(StoredCharacter(g)->record);
  EXPECT_EQ(r.classes[0].cls, 200);
  EXPECT_EQ(r.armourType, 40);
  EXPECT_EQ(r.armourClass, 10);  // row 0's
  EXPECT_EQ(r.weaponType, 99);
}

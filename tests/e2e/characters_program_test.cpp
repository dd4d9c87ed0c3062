// The regents' characters as the player meets them: the demo game played a
// turn on by dvplay (realm 7, whose ruler is a level-3 wizard holding three
// sources) is loaded from the load screen; after the administration the
// realm-spell action lists the realm, its source provinces and the ruler's
// realm spells, and the muster action lists the home provinces.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "testkit/testkit.h"

TEST(CharactersProgram, RealmSpellsAndMusterReadTheRulersCharacter) {
  const std::string dir = testkit::fresh_demo("dvchars");
  // A new game carries the characters: the saved game holds its character part.
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true, 7));
  ASSERT_TRUE(CharactersLoaded());
  ASSERT_EQ(HomeRealm, 7);

  const std::string script = testkit::kLoadCollectEnd + std::string(
                                                            "260 click 81 409\n"  // the realm-spell action
                                                            "300 click 60 148\n"  // the realm
                                                            "340 click 60 180\n"  // its first source province
                                                            "400 key 0x1B\n401 keyup 0x1B\n"
                                                            "460 click 33 409\n"  // the muster action
                                                            "560 close\n");
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "290:realms.pcx,330:provinces.pcx,370:spells.pcx,500:muster.pcx", &out),
            0)
      << out;
  const auto realms = testkit::frame_pixels(dir + "/realms.pcx");
  const auto provinces = testkit::frame_pixels(dir + "/provinces.pcx");
  const auto spells = testkit::frame_pixels(dir + "/spells.pcx");
  const auto muster = testkit::frame_pixels(dir + "/muster.pcx");
  for (const auto* f : {&realms, &provinces, &spells, &muster}) ASSERT_EQ(f->size(), 640u * 480u);
  // The realm's row led to the three source provinces, a province to the
  // eight spells of the ruler's inventory.
  EXPECT_GT(testkit::differing(realms, provinces, 39, 160, 250, 245), 400);
  EXPECT_GT(testkit::differing(provinces, spells, 39, 205, 190, 335), 800);
  // The muster panel lists the six home provinces where the spell panel
  // had nothing below its realm row.
  EXPECT_GT(testkit::differing(realms, muster, 39, 160, 175, 220), 400);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The game's first start writes the initial conditions from the state at
// start, the characters loaded from their files included.
TEST(CharactersProgram, TheFirstStartWritesTheInitialConditionsWithTheCharacters) {
  const std::string dir = testkit::fresh_demo("dvfirst");
  ASSERT_EQ(std::remove((dir + "/rlmstart.dat").c_str()), 0);
  testkit::write_file(dir + "/script.txt", "300 close\n");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt " + testkit::kTimeout + testkit::bin("draventhal") +
                             " --headless X",
                         &out),
            0)
      << out;
  ClearCharacterStore();
  ASSERT_TRUE(testkit::load_saved_game(dir + "/rlmstart.dat"));
  ASSERT_TRUE(CharactersLoaded());  // from the file's own character part
  const int ruler = static_cast<int>(realm[19].regent());
  ASSERT_NE(StoredCharacter(ruler), nullptr);
  EXPECT_FALSE(StoredCharacter(ruler)->inventory.empty());
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

// The demo game played on by dvplay, loaded from the load screen, its
// realm-spell panel listing the ruler's spells, then played through the
// turn: the game's own save at the next turn's start holds every character
// with the same inventory and record as the file it was loaded from (but
// the handle and the inventory bytes, which name this run's item records).
TEST(CharactersProgram, AGameLoadedAndPlayedOnSavesItsInventoriesWhole) {
  const std::string dir = testkit::fresh_demo("dvinvs");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true, 7));
  CharacterPart before;
  CaptureCharacters(before);
  const std::string script = testkit::kLoadCollectEnd + std::string(
                                                            "260 click 81 409\n"  // the realm-spell action
                                                            "300 click 60 148\n"  // the realm
                                                            "340 click 60 180\n"  // its first source province
                                                            "400 key 0x1B\n401 keyup 0x1B\n"
                                                            // The three action turns passed (the pass action, confirmed with Esc).
                                                            "450 click 33 317\n460 key 0x1B\n461 keyup 0x1B\n"
                                                            "550 click 33 317\n560 key 0x1B\n561 keyup 0x1B\n"
                                                            "650 click 33 317\n660 key 0x1B\n661 keyup 0x1B\n"
                                                            "750 click 320 452\n"  // the report read and left
                                                            "860 close\n");
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "370:spells.pcx", &out), 0) << out;
  ASSERT_EQ(testkit::frame_pixels(dir + "/spells.pcx").size(), 640u * 480u);
  ClearCharacterStore();
  ASSERT_TRUE(testkit::load_saved_game(dir + "/SaveGame/current.sav"));
  ASSERT_TRUE(CharactersLoaded());
  CharacterPart after;
  CaptureCharacters(after);
  auto masked = [](std::array<uint8_t, CHARACTER_RECORD_SIZE> r) {
    r[1] = r[2] = 0;  // the handle
    std::fill(r.begin() + CHARACTER_INVENTORY_OFFSET, r.end(), uint8_t{0});
    return r;
  };
  int carried = 0;
  for (int c = 0; c < SAVED_CHARACTERS; ++c) {
    SCOPED_TRACE(c + 1);
    EXPECT_TRUE(masked(before[c].record) == masked(after[c].record));
    ASSERT_EQ(before[c].inventory.size(), after[c].inventory.size());
    for (size_t i = 0; i < before[c].inventory.size(); ++i) {
      EXPECT_EQ(before[c].inventory[i].row, after[c].inventory[i].row);
      EXPECT_EQ(before[c].inventory[i].count, after[c].inventory[i].count);
    }
    carried += static_cast<int>(after[c].inventory.size());
  }
  EXPECT_GT(carried, 100);
  if (!HasFailure())
    testkit::run("rm -rf " + dir);
  else
    std::printf("kept %s\n", dir.c_str());
}

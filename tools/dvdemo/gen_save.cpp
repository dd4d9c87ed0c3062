// A saved game of the initial world, "SaveGame\DEMO.SAV", and the initial
// conditions "rlmstart.dat", written by the game's own writer so that the
// load screen has a game to list from the start; the texts of the save and
// load screens and the unit types' names.
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"
#include "realm/ai_tables.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"


DV_DEMO_STEP(120, "saved-game") {
  LoadInitialGame();
  ResetSavedTurnWords();
  InitRealmAIRecords();  // the computer realms' records of a new game
  HomeRealm = 1;
  ActingRealm = 1;
  iTurn = 0;
  ActionTurn = 1;
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  w.file("SaveGame/DEMO.SAV", bytes);
  w.file("rlmstart.dat", bytes);
}

DV_DEMO_STEP(121, "save-texts") {
  demo::add_text(2600, "Load a Game");
  demo::add_text(2601, "Save the Game");
  demo::add_text(2602, "Cancel");
  demo::add_text(2603, "Load");
  demo::add_text(2604, "Save");
  demo::add_text(2605, "Delete");
  demo::add_text(2606, "Choose a saved game:");
  demo::add_text(2607, "Name of the save:");
  demo::add_text(2608, "A saved game of that name exists.\nReplace it?");
  demo::add_text(2609, "Delete this saved game?");
  demo::add_text(2610, "There are too many saved games.\nDelete one first.");
  demo::add_text(2611, "Nothing to save yet: the game is kept at the start of each turn.");
  demo::add_text(2612, "The game is saved (turn %d).");
  demo::add_text(4529, "The game could not be saved.");
  demo::add_text(133, "Load");
  demo::add_text(134, "Loads a saved game. The current game is left where it stands.");
  demo::add_text(135, "Save");
  demo::add_text(136, "Saves the game as it stood at the start of this turn.");
  demo::add_text(308, "Defeat");
  demo::add_text(3212, "Your realm is no more. Its provinces belong to others now.");
  demo::add_text(2290, "Your regent is lost, and with the regent the realm.");

  // The unit types' names.
  static const char* const type_names[29] = {
      "Infantry",        "Elite infantry",  "Archers",         "Irregulars",      "Pikemen",
      "Mercenary foot",  "Mercenary guard", "Knights",         "Cavalry",         "Hired foot",
      "Longbowmen",      "Mercenary pikes", "Hired pikes",     "Light horse",     "Elf infantry",
      "Elf archers",     "Heavy knights",   "Dwarf infantry",  "Dwarf crossbows", "Goblin infantry",
      "Goblin archers",  "Wolf riders",     "Levies",          "Militia",         "Harpies",
      "Skeletons",       "Giant spiders",   "Hellhounds",      "Wyverns"};
  for (int t = 1; t <= 29; ++t) demo::add_text(3867 + t - 1, type_names[t - 1]);
}

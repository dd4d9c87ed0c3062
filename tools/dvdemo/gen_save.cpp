// A saved game of the initial world, "SaveGame\DEMO.SAV", and the initial
// conditions "rlmstart.dat", written by the game's own writer so that the
// load screen has a game to list from the start; and the texts of the save
// and load screens and of the domain events.
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "realm/ai_tables.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"

namespace {

// Words for each argument kind of an event text.
const char* arg_word(int kind) {
  switch (kind) {
    case 1: return "regent %s";
    case 2: return "at %s";
    case 3: return "in %s";
    case 4: return "by %s";
    case 6: return "(%s)";
    case 10: return "with %s";
    case 0: return nullptr;
    default: return "%s";
  }
}

}  // namespace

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
  demo::add_text(308, "Your Realm Has Fallen");
  demo::add_text(3212, "Your realm is no more. Its provinces belong to others now.");
  demo::add_text(2290, "Your regent is lost, and with the regent the realm.");

  // Event texts: each kind's text names its arguments; its further texts
  // are the advisors' words.
  for (int k = 2; k < EVENT_KIND_COUNT; ++k) {
    const DomainEventKind& e = DomainEventKinds[k];
    std::string text = "Event " + std::to_string(k);
    for (int a = 0; a < 3; ++a) {
      const char* word = arg_word(e.arg_kind[a]);
      if (word) text += std::string(" ") + word;
    }
    text += ".";
    demo::add_text(e.text, text);
    for (int f = 0; f < 4; ++f)
      if (e.further[f] != 21 && e.further[f] != e.text)
        demo::add_text(e.further[f], "Your advisor notes it for the report.");
  }
  const char* conditions[5] = {"fair", "poor", "bad", "dire", "ruinous"};
  for (int i = 0; i < 5; ++i) demo::add_text(3725 + i, conditions[i]);
  for (int i = 0; i < 10; ++i) demo::add_text(3730 + i, "omen " + std::to_string(i));
  const char* sizes[4] = {"small", "modest", "great", "mighty"};
  for (int i = 0; i < 4; ++i) demo::add_text(3740 + i, sizes[i]);
  const char* paths[5] = {"a road", "a trade route", "a ship route", "a pass", "a bridge"};
  const int path_ids[5] = {3744, 3746, 3747, 3748, 3749};
  for (int i = 0; i < 5; ++i) demo::add_text(path_ids[i], paths[i]);
  demo::add_text(3754, "succeeded");
  demo::add_text(3755, "failed");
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

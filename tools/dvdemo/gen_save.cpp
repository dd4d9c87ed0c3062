// A saved game of the initial world, "SaveGame\DEMO.SAV", and the initial
// conditions "rlmstart.dat", written by the game's own writer so that the
// load screen has a game to list from the start; the texts of the save and
// load screens and the unit types' names. Both carry the regents' characters
// as the game reads them from their files, so that what a ruler wears (a
// worn item lives only in a saved game) is worn from the first turn: realm
// 2's ruler wears her ring of protection.
#include <stdexcept>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "gamestate/records.h"
#include "realm/ai_tables.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "adventure/characters.h"
#include "gamestate/charstore.h"
#include "items/effects.h"
#include "items/inventory.h"
#include "items/item_service.h"
#include "platform/paths.h"
#include "platform/services/services.h"

namespace {

constexpr int kWornRing = 73;  // a ring of protection, carried by realm 2's ruler

// The regents' characters read from the installation's files by the game's
// own loader, with the items' effects; realm 2's ruler puts her ring on.
void load_characters(const demo::Writer& w) {
  dv::set_install_dir(w.root());
  ResetItemPool();
  set_items(&items_core());
  InstallItemEffects();
  InstallCharacterAccess();
  InitCharacters();
  const int g = static_cast<int>(realm[2].regent());
  if (g < 1 || g > SAVED_CHARACTERS || !StoredCharacter(g)) throw std::runtime_error("realm 2's ruler has no character");
  Inventory* inv = RecordInventory(StoredCharacter(g)->record.data());
  int n = 0;
  for (InventoryCursor c = StartCursor(inv); ItemInstanceOf(c.current); ItemCursorAdvance(c), ++n)
    if (ItemInstanceOf(c.current)->row == kWornRing) {
      ToggleEquip(inv, n, ITEM_ANY_CLASS);
      if (!(ItemInstanceOf(c.current)->marks & ITEM_EQUIPPED)) throw std::runtime_error("the ring was not put on");
      return;
    }
  throw std::runtime_error("realm 2's ruler carries no ring");
}

// Everything load_characters set up given back, so that the later steps
// write what they always did.
void drop_characters(const std::string& dir) {
  ClearCharacterStore();
  items().ClearTimedEffects();
  items().ResetRegeneration();
  ResetItemPool();
  SetCharacterAccess({});
  reset_services();
  dv::set_install_dir(dir);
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
  const std::string dir = dv::install_dir();
  load_characters(w);
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  drop_characters(dir);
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

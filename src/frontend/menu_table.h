// The game's menu table: 100 menu descriptors, menus 0 to 64 pointing at
// their static item arrays (item 0 the frame), 65 to 99 empty. The counts are
// filled in before the program's entry; InitGameMenus installs the table.
#pragma once
#include <cstdint>

#include "ui/menu.h"

constexpr int MENU_TABLE_SIZE = 100;
constexpr int GAME_MENU_COUNT = 65;

// Menu numbers used by more than one screen.
enum GameMenu : int {
  MENU_HELP = 0,
  MENU_MAIN = 3,
  MENU_DIALOG1 = 4,  // shared one-button dialog
  MENU_DIALOG2 = 5,  // shared two-button dialog
  MENU_DIALOG3 = 6,  // shared three-button dialog
  MENU_GAME_ICON = 7,
  MENU_DESCRIPTION = 29,
  MENU_INFO_BOX = 30,
  MENU_MESSAGE_LARGE = 50,
  MENU_MESSAGE_MEDIUM = 51,
  MENU_MESSAGE_SMALL = 52,
  MENU_TEXT_BOX_LARGE = 53,
  MENU_TEXT_BOX_SMALL = 54,
  MENU_LOADING = 56,
};

extern MenuDesc MenuTable[MENU_TABLE_SIZE];

// Copies the item counts into the table (runs before the program's entry;
// tests may run it again after changing items).
void InitMenuTable();
// Puts every item of menus 0..64 back to the static data (tests).
void RestoreMenuTable();

// Handlers of the main menu, the help menu and the game icon, which the
// table's items reach through forwarders: InstallFrontEndHooks sets them at
// start-up; left unset (tests), a forwarder does nothing.
struct MenuTableHooks {
  RegionHandler main_menu = nullptr;        // main menu buttons (data: button number)
  RegionHandler show_main_panel = nullptr;  // the game icon's click
  RegionHandler help_entry = nullptr;       // help menu entries (data 2..4)
  RegionHandler paint_game_icon = nullptr;  // paint hook of menu 7
  RegionHandler paint_help_menu = nullptr;  // paint hook of menu 0
};
MenuTableHooks& menu_table_hooks();

// Hands the level loader the world map's marker settings.
void SetMapMarkerThings();
// The rest of the interface start-up (GameInit calls it once); the scene
// engine's start-up work runs inside it.
void InitGameMenus();

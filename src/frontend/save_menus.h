// The save screen (menu 9) and the load screen (menu 8) as menus: their
// paint, their buttons, the name typing, and the panels (messages and
// yes/no questions on the shared dialogs 4 and 5) that the save and load
// logic asks for.
#pragma once
#include <cstdint>

#include "domain/save_screens.h"

constexpr int MENU_LOAD_SCREEN = 8;
constexpr int MENU_SAVE_SCREEN = 9;

// Frame paint of menus 8 and 9: title, label, the name field (with its
// typing on the save screen), the six shown names with their click regions
// and the two scroll regions; dims the buttons that cannot act.
intptr_t PaintSaveScreen(intptr_t id_word, intptr_t data);
// The buttons of both screens (data: 1 cancel, 2 load or save, 3 delete).
intptr_t SaveScreenButton(intptr_t id_word, intptr_t button);
// A click on a shown name (data1: row index into SaveNames).
intptr_t SaveRowHandler(intptr_t index, intptr_t);
// The scroll regions (data1: -1 up, +1 down).
intptr_t SaveScrollHandler(intptr_t delta, intptr_t);

// The main panel's "Save game" and "Load game" entries: a right click
// (iMouseButton 2) shows their help instead; otherwise the screen opens when
// the logic allows it. Return 1 when a screen opened.
intptr_t SaveGameEntry(intptr_t data1, intptr_t data2);
intptr_t LoadGameEntry(intptr_t data1, intptr_t data2);
// The load screen picking the game of a network game.
intptr_t MultiplayerLoadEntry(intptr_t data1, intptr_t data2);

// The front-end screens: the save and load screens' panels (messages,
// questions, the load error, closing, the main menu closed after a load),
// the shows, the tutorial menu, the help panel, the chat box, the battle
// lesson and options, the victory and defeat panels and the network game's
// screens. The shell installs it.
class FrontEndScreens;
FrontEndScreens& SaveMenuPanels();
// Whether the load and save entries of the main panel would open a screen.
bool LoadScreenAvailable();
bool SaveScreenAvailable();

// ---- the network game's screens ----
// The multiplayer menu and the leave-game panel live with the network
// session (src/net); the shell points the front end at them here.
struct NetworkScreenHooks {
  intptr_t (*open_multiplayer_menu)() = nullptr;
  void (*open_leave_game_panel)(bool then_load) = nullptr;
};
NetworkScreenHooks& network_screen_hooks();

// The game icon (menu 7), the main menu (menu 3), the help menu (menu 0) and
// the quit dialog's buttons (menu 6).
#pragma once
#include <cstdint>

// 1 while the main menu is shown.
extern int fMainPanelShown;
// The help menu's last chosen entry (2, 3 or 4; 0 before any).
extern int iHelpEntry;

// An item's press flash: pressed look, redraw, present, 4 ticks; released
// look, redraw, present and, when asked, 4 ticks more. The mouse button that
// chose the item stays the one the handler sees.
void FlashMenuItem(int menu, int id, bool second_wait);
// show 1 opens the main menu, anything else closes it. Nothing changes
// while the realm map's first start-up (fFirstStart) runs: the main menu it
// opens when it ends must find the start written and the turn ready.
intptr_t ShowMainPanel(intptr_t show, intptr_t unused);
intptr_t MainMenuHandler(intptr_t id_word, intptr_t data);
intptr_t PaintGameIcon(intptr_t id_word, intptr_t type);
intptr_t HelpMenuHandler(intptr_t id_word, intptr_t data);
intptr_t PaintHelpMenu(intptr_t id_word, intptr_t type);
intptr_t QuitDialogHandler(intptr_t id_word, intptr_t data);
// The quit button of the main menu: the three-button quit dialog (menu 6), or
// its help on a right click.
intptr_t OpenQuitDialog(intptr_t item, intptr_t data);

// Hands the menu table its front-end handlers (start-up calls it once;
// entries already set are kept).
void InstallFrontEndHooks();

namespace dv {
void reset_front_end_state();
}

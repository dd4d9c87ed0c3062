// The game icon (menu 7), the main menu (menu 3), the help menu (menu 0) and
// the quit dialog's buttons (menu 6).
#pragma once
#include <cstdint>

// 1 while the main menu is shown.
extern int fMainPanelShown;
// Set by the realm map while the main menu must stay as it is.
extern int fMainPanelLocked;
// The help menu's last chosen entry (2, 3 or 4; 0 before any).
extern int iHelpEntry;

// What the main menu asks of the realm map, the network screens and the text
// viewer. Null entries: no game under way, game type 0, and the button does
// nothing beyond its flash.
struct FrontEndHooks {
  // Full resolution before the menu opens over a half-resolution view.
  bool (*half_resolution)() = nullptr;
  void (*set_full_resolution)() = nullptr;
  // Replaces the paged text viewer for the quick keys (tests).
  intptr_t (*ShowTextFile)(intptr_t, intptr_t) = nullptr;
};
FrontEndHooks& front_end_hooks();

// show 1 opens the main menu, anything else closes it.
intptr_t ShowMainPanel(intptr_t show, intptr_t unused);
intptr_t MainMenuHandler(intptr_t id_word, intptr_t data);
intptr_t PaintGameIcon(intptr_t id_word, intptr_t type);
intptr_t HelpMenuHandler(intptr_t id_word, intptr_t data);
intptr_t PaintHelpMenu(intptr_t id_word, intptr_t type);
intptr_t QuitDialogHandler(intptr_t id_word, intptr_t data);
// The quit button of the main menu: the three-button quit dialog (menu 6), or
// its help on a right click.
intptr_t OpenQuitDialog(intptr_t item, intptr_t data);

// Hands the menu table, the shell and the options their front-end handlers
// (start-up calls it once; entries already set are kept).
void InstallFrontEndHooks();

namespace dv {
void reset_front_end_state();
}

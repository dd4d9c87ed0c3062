#include "frontend/main_menu.h"

#include <string>

#include "frontend/frontend_helpers.h"
#include "frontend/gameopt.h"
#include "frontend/menu_table.h"
#include "frontend/message_panel.h"
#include "frontend/options_panel.h"
#include "frontend/save_menus.h"
#include "frontend/tutorial_menu.h"
#include "frontend/version_panel.h"
#include "gamestate/domain_turn.h"
#include "gamestate/domain_view.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/picture.h"
#include "platform/seams.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "ui/regions.h"
#include "ui/text_log.h"
#include "ui/text_viewer.h"
#include "ui/ui_hooks.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"
#include "platform/services/front_end.h"

int fMainPanelShown = 0;
int iHelpEntry = 0;

namespace {
constexpr int COLOUR_NORMAL = 221, COLOUR_GREYED = 16;
// The main panel's items; each item's handler data is its id.
constexpr int MAIN_RESUME = 1, MAIN_NEW_GAME = 2, MAIN_LOAD = 3, MAIN_SAVE = 4, MAIN_OPTIONS = 5;
constexpr int MAIN_MULTIPLAYER = 6, MAIN_HELP = 7, MAIN_QUIT = 8;
// The help menu's entries and the quit dialog's question and answers.
constexpr int HELP_QUICK_KEYS = 2, HELP_REALM_RULES = 3, HELP_BATTLE_RULES = 4;
constexpr int QUIT_QUESTION = 1, QUIT_YES = 2, QUIT_CANCEL = 3, QUIT_CREDITS = 4;
constexpr int GAME_ICON_PICTURE = 1;  // the game icon's picture, lit under the pointer

bool right_click() { return iMouseButton == 2; }
bool game_in_progress() { return domain_screen().GameInProgress(); }
int game_type() { return domain_screen().GameType(); }
bool special_situation() { return iDomainPhase == DOMAIN_PHASE_REALM_CHOICE || IsScenarioGame(game_type()); }

void colour_buttons() {
  const bool special = special_situation();
  SetItemTextColour(MENU_MAIN, MAIN_RESUME, special || game_in_progress() ? COLOUR_NORMAL : COLOUR_GREYED);
  SetItemTextColour(MENU_MAIN, MAIN_NEW_GAME, special || fDomainScreen ? COLOUR_NORMAL : COLOUR_GREYED);
  // Load and save are greyed while their screens would not open.
  SetItemTextColour(MENU_MAIN, MAIN_LOAD, LoadScreenAvailable() ? COLOUR_NORMAL : COLOUR_GREYED);
  SetItemTextColour(MENU_MAIN, MAIN_SAVE, SaveScreenAvailable() ? COLOUR_NORMAL : COLOUR_GREYED);
  SetItemTextColour(MENU_MAIN, MAIN_MULTIPLAYER, fDomainScreen ? COLOUR_NORMAL : COLOUR_GREYED);
  for (int id : {MAIN_OPTIONS, MAIN_HELP, MAIN_QUIT}) SetItemTextColour(MENU_MAIN, id, COLOUR_NORMAL);
}

void help_text(int title, int body, int topic) {
  // Both texts are copied by the panel before the next text is fetched.
  std::string t = text(title);
  ShowMessagePanelText(t.c_str(), text(body), topic, nullptr, 0);
}

// The panel grows out of the game icon and shrinks back into it.
void zoom_from_game_icon() {
  int x = 0, y = 0;
  if (GetItemPos(MENU_GAME_ICON, 0, &x, &y) != 0) return;
  iNotedMouseX = x + 16;
  iNotedMouseY = y + 16;
}

// Right-click help of the main panel's buttons (by item): title, body, topic.
struct ButtonHelp {
  int title, body, topic;
};
constexpr ButtonHelp kButtonHelp[9] = {{0, 0, 0},      {129, 130, 47}, {131, 132, 31}, {0, 0, 0},     {0, 0, 0},
                                       {137, 138, 27}, {139, 140, 26}, {141, 142, 25}, {143, 144, 24}};
}  // namespace

// Pressed look, redraw, present, 4 ticks; released look, redraw, present and,
// when asked, 4 ticks more.
void FlashMenuItem(int menu, int id, bool second_wait) {
  // Presenting redraws the cursor, which polls the mouse: the button that
  // chose the item stays the one the handler sees.
  const int button = iMouseButton;
  for (int on = 1; on >= 0; --on) {
    SetItemPressed(menu, id, on);
    fRedrawPanels = 1;
    RedrawPanels();
    RefreshMenus();
    present_frame();
    if (on || second_wait) wait_ticks(4);
  }
  iMouseButton = button;
}

intptr_t ShowMainPanel(intptr_t show, intptr_t) {
  const int want = show == 1 ? 1 : 0;
  // The realm map's first start-up holds the main menu as it is until it has
  // ended (a session started straight in a scene has no such start-up).
  const bool start_up_pending = fFirstStart && fDomainScreen;
  if (want == fMainPanelShown || start_up_pending) return 0;
  if (want) {
    if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE) return 0;
    if (!fFullRes) {
      set_full_resolution();
      if (fViewLive) scenes().RenderView(0);
    }
    zoom_from_game_icon();
    domain_screen().RemoveMapRegions();
    fMainPanelShown = 1;
    SetItemFlags(MENU_GAME_ICON, 0, MF_HIDDEN);
    colour_buttons();
    OpenMenu(MENU_MAIN);
  } else {
    zoom_from_game_icon();
    fMainPanelShown = 0;
    CloseMenu(MENU_MAIN);
    DrawMenus();
    ClearItemFlags(MENU_GAME_ICON, 0, MF_HIDDEN);
  }
  return 0;
}

intptr_t MainMenuHandler(intptr_t id_word, intptr_t data) {
  // Load and save: their screens decide whether anything opens (and show
  // their own right-click help); no flash.
  if (data == MAIN_LOAD) return LoadGameEntry(0, 0);
  if (data == MAIN_SAVE) return SaveGameEntry(0, 0);
  const bool right = right_click();
  FlashMenuItem(MENU_MAIN, static_cast<int>(id_word & 0xFFFF), true);
  if (right) {
    // A right click shows the button's help and does nothing else.
    if (data >= MAIN_RESUME && data <= MAIN_QUIT && kButtonHelp[data].title) {
      const ButtonHelp& b = kButtonHelp[data];
      help_text(b.title, b.body, b.topic);
    }
    return 0;
  }
  switch (data) {
    case MAIN_RESUME:
      if (special_situation() || game_in_progress()) ShowMainPanel(0, 0);
      break;
    case MAIN_NEW_GAME: domain_screen().DomainNewGame(); break;
    case MAIN_OPTIONS: OpenOptionsPanel(0, 0); break;
    case MAIN_MULTIPLAYER: front_end().OpenMultiPlayerMenu(); break;
    case MAIN_HELP: {
      SetItemTextColour(MENU_HELP, HELP_REALM_RULES, COLOUR_GREYED);
      SetItemTextColour(MENU_HELP, HELP_BATTLE_RULES, COLOUR_GREYED);
      OpenMenu(MENU_HELP);
    } break;
    case MAIN_QUIT: OpenQuitDialog(0, 0); break;
    default: break;
  }
  return 0;
}

intptr_t PaintGameIcon(intptr_t, intptr_t) {
  int x = 0, y = 0, w = 0, h = 0;
  // Item positions come back on the screen, the frame's offset included.
  if (GetItemPos(MENU_GAME_ICON, GAME_ICON_PICTURE, &x, &y) != 0) return -1;
  GetItemSize(MENU_GAME_ICON, GAME_ICON_PICTURE, &w, &h);
  const bool inside = iMouseX > x && iMouseX < x + w - 1 && iMouseY > y && iMouseY < y + h - 1;
  SetItemPicture(MENU_GAME_ICON, GAME_ICON_PICTURE, inside ? "UI\\GAMEICON.PCX" : "UI\\SHDWICON.PCX");
  // The players' mark at the icon's foot is the icon's own label (for the
  // text log: a caption of the icon, not a text over its face).
  dv::textlog::caption_begin(dv::textlog::button(x, y, x + w, y + h));
  net_session().DrawMultiPlayerMark(x, y);
  dv::textlog::caption_end();
  return 0;
}

intptr_t HelpMenuHandler(intptr_t id_word, intptr_t data) {
  FlashMenuItem(MENU_HELP, static_cast<int>(id_word & 0xFFFF), false);
  iHelpEntry = static_cast<int>(data);
  if (iHelpEntry == HELP_QUICK_KEYS) {
    ShowTextFile(2, 0);
  }
  return 0;
}

intptr_t PaintHelpMenu(intptr_t, intptr_t) {
  int x = 0, y = 0;
  if (GetItemPos(MENU_HELP, 0, &x, &y) != 0) return -1;
  SetFont(13);
  PrintTextF(x + 73, y + 23, 31, "^N%s", text(84));
  return 0;
}

intptr_t QuitDialogHandler(intptr_t id_word, intptr_t data) {
  FlashMenuItem(MENU_DIALOG3, static_cast<int>(id_word & 0xFFFF), true);
  CloseMenu(MENU_DIALOG3);
  RefreshMenus();
  if (data == QUIT_YES || data == QUIT_CREDITS) {
    net_session().Finalize();
    if (data == QUIT_CREDITS) front_end().ShowCredits();
    QuitGameHandler(0, 0);
  }
  return 0;
}

intptr_t OpenQuitDialog(intptr_t, intptr_t) {
  if (iMouseButton == 2) {
    ShowMessagePanel(143, 144, 24, nullptr, 0);
    return 0;
  }
  SetItemHandler(MENU_DIALOG3, 0, nullptr, 0, 0);
  SetItemText(MENU_DIALOG3, QUIT_QUESTION, 35, 1);
  static const int texts[3] = {23, 27, 30};
  static const int keys[3] = {'Y', 'C', 'R'};
  static_assert(QUIT_CANCEL == QUIT_YES + 1 && QUIT_CREDITS == QUIT_YES + 2, "the answers follow one another");
  for (int i = 0; i < 3; ++i) {
    SetItemText(MENU_DIALOG3, QUIT_YES + i, texts[i], 221);
    SetItemHandler(MENU_DIALOG3, QUIT_YES + i, QuitDialogHandler, QUIT_YES + i, keys[i]);
  }
  OpenMenu(MENU_DIALOG3);
  return 0;
}

void InstallFrontEndHooks() {
  MenuTableHooks& m = menu_table_hooks();
  if (!m.main_menu) m.main_menu = MainMenuHandler;
  if (!m.show_main_panel) m.show_main_panel = ShowMainPanel;
  if (!m.help_entry) m.help_entry = HelpMenuHandler;
  if (!m.paint_game_icon) m.paint_game_icon = PaintGameIcon;
  if (!m.paint_help_menu) m.paint_help_menu = PaintHelpMenu;
}

namespace dv {
void reset_front_end_state() {
  reset_tutorial_menu_state();
  fMainPanelShown = 0;
  iHelpEntry = 0;
}
}  // namespace dv

/*
 * Runs the tutorial menu and its three-way choice, and turns the player's pick into a running
 * game. TutorialMenuHandler acts on each button's data value: it shows hints, opens the choice, or
 * starts a game or a scenario set-up. Every start ends a running scene before the game's records
 * are replaced. The tutorial and new-game paths then clear the screen and enter the realm map
 * afresh, while the scenario paths open their own screens instead. iTutorialChoiceSet and
 * iTutorialStartValue carry what was picked earlier until a start uses it.
 */
#include "frontend/tutorial_menu.h"

#include <string>

#include "engine3d/scene.h"
#include "frontend/hint_panel.h"
#include "frontend/main_menu.h"
#include "frontend/message_panel.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "domain/new_game.h"
#include "domain/realm_map.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/savegame.h"
#include "platform/app.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"
#include "ui/text.h"
#include "ui/ui_hooks.h"

int32_t iTutorialChoiceSet = 0;
int32_t fBattleTutorial = 0;
int32_t iTutorialStartValue = 0;


namespace {

constexpr int COLOUR_PAGE_TITLE = 168, COLOUR_HEADING = 31;
constexpr int MENU_SCENARIO_SETUP = 44, MENU_ADVENTURE_PREP = 45, MENU_BATTLE_SETUP = 58;

// A text that is missing or starts with '~' becomes an empty string, so the "%s" formats below
// never receive a null pointer.
const char* page_text(int id) {
  const char* t = GetString(id);
  return t && t[0] != '~' ? t : "";
}

void close_if_open(int menu) {
  if (IsMenuOpen(menu)) CloseMenu(menu);
}

// The realm map is not shown while a scene runs (an adventure of the
// scenario mode, a battle of the battle scenarios): the scene ends first.
bool leave_running_scene() {
  // The result tells reenter_realm_map whether a scene was ended here. With the map already up,
  // nothing changes, so calling this twice in one start does no harm.
  if (domain_screen().DomainMapUp()) return false;
  iGameType = GAME_TYPE_NORMAL;
  iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  EndScene();
  return true;
}

// The menus, panels and regions of the screen left behind go; the game
// starts from a clean screen with its hot keys bound again.
void clear_front_door(int menu) {
  close_if_open(menu);
  ShowMainPanel(0, 0);
  ResetMenus();
  ResetPanels();
  ResetValuePanels();
  del_all_regions();
  if (ui_hooks().register_hot_keys) ui_hooks().register_hot_keys();
}

// Takes the realm map down (when it is up) and brings it up again; a scene
// still running ends, which brings the map up.
void reenter_realm_map() {
  if (leave_running_scene()) return;
  DomainScreen& ds = domain_screen();
  // The same call serves both ways: this first one takes a built map down, and the one at the end,
  // made after fDomainScreen is zeroed, brings it up.
  if (RealmMapBuilt()) ds.InitDomainTurn(0);
  fDomainScreen = 0;
  iGameType = GAME_TYPE_NORMAL;
  iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  ds.InitDomainTurn(0);
}

// The site's state is left alone; StartTutorialGame zeroes the states of all sites before it fills
// one in.
void set_site(int site, uint32_t stem, int realm_id, int place) {
  AdventureSite& s = AdventureSiteTable[site];
  s.stem = stem;
  s.realm = realm_id;
  s.place = static_cast<int16_t>(place);
}

void start_new_game_at_level(int level) {
  // A scene still running ends before the new game replaces the records its
  // leaving works on.
  leave_running_scene();
  SetTutorialAdventure();
  iGameType = GAME_TYPE_NORMAL;
  clear_front_door(MENU_TUTORIAL_CHOICE);
  ActingCharacterState = 0;
  fTutorialGame = 0;
  fBattleTutorial = 0;
  if (!RestartFromInitialConditions(iTutorialStartValue)) return;
  reenter_realm_map();
  EnterRealmChoice(1);
  SetItemFlags(7, 0, MF_HIDDEN);
  // Set after the restart and the realm choice, so the level picked in the choice menu is the last
  // one written here.
  SetRulesLevel(level);
  domain_screen().SetDomainRedraw();
  iSelectedUnit = -1;
}

// The file is opened before anything is left, so a missing file changes nothing. The choice menu
// is cleared only after a good read, so it is still open when the read fails.
void start_tutorial_game(int level) {
  const std::string path = TutorialGameFile(level);
  FILE* f = dv::game_fopen(path, "rb");
  if (!f) return;
  leave_running_scene();
  iGameType = GAME_TYPE_NO_SAVE;
  std::string why;
  const SaveStatus st = ReadSavedGame(f, &why);
  std::fclose(f);
  if (st != SaveStatus::Ok) {
    LogLineF("The tutorial game \"%s\" cannot be read: %s %s", path.c_str(), SaveStatusName(st), why.c_str());
    iGameType = GAME_TYPE_NORMAL;
    return;
  }
  clear_front_door(MENU_TUTORIAL_CHOICE);
  ActingCharacterState = 0;
  RegroupStacks();
  StartTutorialGame(level);
  reenter_realm_map();
  // Must come after reenter_realm_map, which itself sets the phase to DOMAIN_PHASE_OUTSIDE.
  iDomainPhase = DOMAIN_PHASE_START_TURN;
  SetRulesLevel(level);
  domain_screen().SetDomainRedraw();
}

// The adventure- (3) or battle-scenario (4) set-up: the initial conditions
// in the scenario mode, its screen and its hints. Without the screen the
// player is told so and the game stays as it was.
void start_scenario_setup(int which) {
  const bool adventure = which == 3;
  if (!(adventure ? adventures().ScenariosAvailable() : battles().ScenariosAvailable())) {
    ShowMessagePanel(adventure ? 3365 : 3366, adventure ? 2031 : 2032, 0, nullptr, 0);
    return;
  }
  DomainScreen& ds = domain_screen();
  leave_running_scene();
  std::string why;
  // Loaded only once the set-up screen is known to be available, because loading replaces the game
  // in progress.
  if (LoadGameFromFile(INITIAL_CONDITIONS_NAME, &why) != SaveStatus::Ok) {
    LogLineF("The initial conditions cannot be read for the scenarios: %s", why.c_str());
    return;
  }
  SetTutorialAdventure();
  iGameType = adventure ? 2 : 3;
  if (adventure) adventures().ClearScenarioSelection();
  clear_front_door(MENU_TUTORIAL);
  fTutorialGame = 0;
  fBattleTutorial = 0;
  if (adventure) {
    adventures().OpenAdventureScenarios();
    ShowAdventureSetupHints();
    return;
  }
  battles().BattleScenarioScreen();
  DrawMenus();
  ShowBattleSetupHints();
  ds.SetDomainRedraw();
  RedrawPanels();
  DrawMenus();
}

}  // namespace

// A level outside 0..2 falls back to the beginner's file, so 3 gives "tutorial.sav". The string is
// static and must not be freed.
const char* TutorialGameFile(int level) {
  static const char* const files[3] = {"tutorial.sav", "tutoradv.sav", "tutorexp.sav"};
  return files[level < 0 || level > 2 ? 0 : level];
}

// Overwrites turn state on top of the file just read, so it has to run after the read. Level 2,
// for example, starts at turn 5 without battle lessons, and level 0 at turn 0 with them.
void StartTutorialGame(int level) {
  fGameInProgress = 1;
  fRealmChosen = 1;
  ActionTurn = 1;
  fTutorialGame = 1;
  // Only the beginner's game teaches the battles.
  fBattleTutorial = level == 0 ? 1 : 0;
  iTutorialStage = 1;
  iTutorialPage = 0;
  RealmMapRunningTotal = 0;
  static const int turns[3] = {0, 3, 5};
  iTurn = turns[level < 0 || level > 2 ? 0 : level];
  ActingRealm = NO_ACTING_REALM;
  // The home realm comes from the loaded game; outside 1..MATRIX_COLUMNS - 1 the acting regent
  // stays as it was.
  if (HomeRealm >= 1 && HomeRealm < MATRIX_COLUMNS) ActingRegent = static_cast<int32_t>(realm[HomeRealm].regent());
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = 0;
  set_site(0, NAME_TUTOR_STEM, 11, TUTOR_SITE_PLACE);
  AnnounceAdventureSite(0);
  RefreshLeaderIcons();
}


// Both menus get their paint handlers here, because TutorialMenuHandler later opens the choice
// menu without preparing it. The start value is kept for RestartFromInitialConditions, which only
// the new-game path calls.
intptr_t ShowTutorialMenu(intptr_t, intptr_t start) {
  iTutorialStartValue = static_cast<int32_t>(start);
  close_if_open(43);
  MenuDesc* d = menu_desc(MENU_TUTORIAL);
  if (d && d->items && d->count > 0) d->items[0].handler = PaintTutorialMenu;
  d = menu_desc(MENU_TUTORIAL_CHOICE);
  if (d && d->items && d->count > 0) d->items[0].handler = PaintTutorialChoice;
  OpenMenu(MENU_TUTORIAL);
  return 0;
}

intptr_t PaintTutorialMenu(intptr_t, intptr_t) {
  int x = 0, y = 0;
  if (GetItemPos(MENU_TUTORIAL, 0, &x, &y) != 0) return -1;
  // The title takes the panel's title colour, not the font's own.
  SetFont(13);
  PrintTextF(x + 15, y + 25, COLOUR_PAGE_TITLE, "%s", page_text(3360));
  return 0;
}

intptr_t PaintTutorialChoice(intptr_t, intptr_t) {
  int x = 0, y = 0;
  if (GetItemPos(MENU_TUTORIAL_CHOICE, 0, &x, &y) != 0) return -1;
  const bool levels = iTutorialChoiceSet == 1;
  SetFont(13);
  PrintTextF(x + 15, y + 25, COLOUR_HEADING, "^N%s", page_text(levels ? 3369 : 3373));
  for (int i = 0; i < 3; ++i) {
    int ix = 0, iy = 0, colour = 0;
    // The three choices are items 2 to 4; one without a position is skipped and the others are
    // still drawn.
    if (GetItemPos(MENU_TUTORIAL_CHOICE, 2 + i, &ix, &iy) != 0) continue;
    if (IsItemPressed(MENU_TUTORIAL_CHOICE, 2 + i))
      GetItemAltColour(MENU_TUTORIAL_CHOICE, 2 + i, &colour);
    else
      GetItemTextColour(MENU_TUTORIAL_CHOICE, 2 + i, &colour);
    // The three labels are consecutive texts, so the third rules level reads 3370 + 2 = 3372 and
    // the third tutorial game 3376.
    PrintTextF(ix + 4, iy + 4, colour, "^F02%s", page_text((levels ? 3370 : 3374) + i));
  }
  return 0;
}

// The high word of id_word is the menu and the low 16 bits the item: 3735555 is menu 57, item 3.
// Only the flash uses them; the action depends on data alone.
intptr_t TutorialMenuHandler(intptr_t id_word, intptr_t data) {
  const int menu = static_cast<int>(id_word >> 16), id = static_cast<int>(id_word & 0xFFFF);
  FlashMenuItem(menu, id, true);
  close_if_open(MENU_SCENARIO_SETUP);
  close_if_open(MENU_ADVENTURE_PREP);
  close_if_open(MENU_BATTLE_SETUP);
  switch (data) {
    case 0: ShowTutorialHintsQ(); break;
    case 5: ShowTutorialHintsH(); break;
    case 1:
    case 2:
      // Data 1 selects set 0, the tutorial games, and data 2 selects set 1, the rules levels. The
      // set must be stored before the menu opens, since its paint reads it.
      iTutorialChoiceSet = static_cast<int32_t>(data - 1);
      close_if_open(MENU_TUTORIAL);
      OpenMenu(MENU_TUTORIAL_CHOICE);
      break;
    case 3:
    case 4: start_scenario_setup(static_cast<int>(data)); break;
    case 10:
    case 11:
    case 12:
      // Data 10 to 12 become levels 0 to 2. The same three buttons serve both sets, so the stored
      // set decides which start runs.
      if (iTutorialChoiceSet == 0)
        start_tutorial_game(static_cast<int>(data - 10));
      else
        start_new_game_at_level(static_cast<int>(data - 10));
      break;
    default: break;
  }
  return 0;
}

namespace dv {
void reset_tutorial_menu_state() {
  iTutorialChoiceSet = 0;
  iTutorialStartValue = 0;
  fBattleTutorial = 0;
}
}  // namespace dv

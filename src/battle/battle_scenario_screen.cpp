// The battle-scenario screen (menu 44) and the battle it starts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_scenario.h"
#include "battle/battle_scenario_files.h"
#include "battle/battle_scene.h"
#include "battle/battle_state.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "engine3d/thing_kinds.h"
#include "gamestate/arrival.h"
#include "domain/domain_screen.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/scenario_units.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/safe_format.h"
#include "platform/seams.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

ChosenKindRecord ChosenKind;
int32_t ScenarioAsLoaded = 0, ScenarioKindsView = 0;
int32_t ScenarioBattleRunning = 0, ScenarioBattleUnscored = 0;
int16_t ScenarioSelectedRow[2] = {-1, -1};

namespace {

constexpr int MENU = MENU_BATTLE_SCENARIOS;
constexpr int MENU_GAME_ICON = 7;
constexpr int MENU_QUESTION = 5;
constexpr int ROW_A = 504, ROW_B = 519;
constexpr int ADD_A = 500, REMOVE_A = 501, ADD_B = 502, REMOVE_B = 503;
constexpr int TOGGLE = 575, TERRAIN = 576, RESTART = 580, RELOAD = 581, START_FREE = 582, START_SCORED = 583;
constexpr int KIND_DATA = 534;
constexpr int COLOUR_CARD = 1;
constexpr int COLOUR_ROW = 151, COLOUR_ON = 221, COLOUR_OFF = 16, COLOUR_HEADING = 170, COLOUR_KIND = 173;
constexpr int TITLE_X[2] = {170, 340};

char g_titles[MAX_BATTLE_SCENARIOS][SCENARIO_TITLE_CHARS + 1];
// The start buttons' states as last set, and what they were computed from;
// the regions follow once the screen's own region layer is the live one.
bool g_start_on[2] = {false, false};
int g_start_basis = -1;
bool g_start_regions_stale = false;

const char* text_or(int id, const char* fallback = "") {
  const char* t = GetString(id);
  return t && t[0] && t[0] != '~' ? t : fallback;
}

int side_first(int side) { return side ? SCENARIO_SIDE_B : SCENARIO_SIDE_A; }
int side_province(int side) { return side ? SCENARIO_SIDE_B_PROVINCE : SCENARIO_SIDE_A_PROVINCE; }
int side_realm(int side) { return side ? SCENARIO_SIDE_B_REALM : SCENARIO_SIDE_A_REALM; }

void redraw() {
  RefreshPanels();
  present_frame();
}

// Press, redraw, wait, release, redraw; `settle` waits again after. Gives
// the mouse button that clicked (0 for none): the redraws read the mouse
// anew, and a quick click's button is up by then.
int flash(int menu, int id, bool settle) {
  const int button = iMouseButton;
  if (button == 0) return 0;
  SetItemPressed(menu, id, 1);
  redraw();
  sound().wait_ticks(4);
  SetItemPressed(menu, id, 0);
  redraw();
  if (settle) sound().wait_ticks(4);
  return button;
}

// The right button's help panel instead of the action.
bool help(int button, int title, int body) {
  if (button != 2) return false;
  front_end().ShowHelpPanel(title, body, 0);
  return true;
}

int item_id(intptr_t word) { return static_cast<int>(word & 0xFFFF); }

void put_item(int index, const MenuItem& item) {
  MenuDesc* d = menu_desc(MENU);
  if (d && d->items && index < d->count) d->items[index] = item;
}

void lay_out_menu() {
  MenuDesc* d = menu_desc(MENU);
  if (!d || !d->items || d->count < 1) return;
  MenuItem& frame = d->items[0];
  frame.x = frame.y = 0;
  frame.width = 640;
  frame.height = 480;
  frame.flags |= MF_PAUSE;
  frame.handler = PaintBattleScenarioScreen;
  auto caption = [](int id, int text, int x, int y, int w, int h) {
    return CornerCaption(id, text, 1, x, y, w, h);
  };
  auto row = [](int id, int x, int y) {
    return MenuItem{.id = id, .kind = ITEM_TEXT, .flags = MF_TEXT_CORNER | MF_FONT1, .text = -1,
                    .text_colour = COLOUR_ROW, .alt_colour = 31, .x = x, .y = y, .width = 130, .height = 15,
                    .handler = SelectArmyRow, .tooltip = -1};
  };
  static char pictures[16][2][24];
  static int used = 0;
  used = 0;
  auto button = [](int id, int text, char letter, int x, int y, int w, int h, RegionHandler handler,
                   intptr_t data) {
    char(&p)[2][24] = pictures[used++ % 16];
    std::snprintf(p[0], sizeof p[0], "UI\\BTPBTN%cA.PCX", letter);
    std::snprintf(p[1], sizeof p[1], id == START_SCORED ? "UI\\BTNBTN%cB.PCX" : "UI\\BTPBTN%cB.PCX", letter);
    return PictureButton(id, text, p[0], p[1], x, y, w, h, 0, handler, data,
                         {COLOUR_ON, 31, w < 100 ? MF_FONT2 : 0u});
  };
  int k = 1;
  put_item(k++, caption(1, 505, 8, 6, 150, 55));
  // The armies' captions stand 4 pixels in from their 15-pixel rows, as
  // the texts of every panel do: the smaller font keeps them inside.
  MenuItem army = caption(2, 506, 18, 68, 130, 15), enemy = caption(3, 507, 490, 68, 130, 15);
  army.flags |= MF_FONT2;
  enemy.flags |= MF_FONT2;
  put_item(k++, army);
  put_item(k++, enemy);
  for (int n = 0; n < SCENARIO_SIDE_SIZE; ++n) put_item(k++, row(ROW_A + n, 18, 87 + 16 * n));
  for (int n = 0; n < SCENARIO_SIDE_SIZE; ++n) put_item(k++, row(ROW_B + n, 490, 87 + 16 * n));
  put_item(k++, button(ADD_A, 508, '1', 12, 332, 144, 28, AddScenarioUnit, 0));
  put_item(k++, button(REMOVE_A, 509, '2', 12, 360, 144, 28, RemoveSelectedUnit, 0));
  put_item(k++, button(ADD_B, 508, '5', 484, 332, 144, 28, AddScenarioUnit, 1));
  put_item(k++, button(REMOVE_B, 509, '6', 484, 360, 144, 28, RemoveSelectedUnit, 1));
  put_item(k++, button(TOGGLE, ScenarioKindsView ? 515 : 514, 'Z', 248, 416, 144, 28, ToggleScenarioView, 0));
  static const char kTerrain[4] = {'P', 'M', 'F', 'S'};
  for (int t = 0; t < 4; ++t)
    put_item(k++, button(TERRAIN + t, 525 + t, kTerrain[t], 160 + 80 * t, 448, 80, 24, ChooseScenarioTerrain, t));
  put_item(k++, button(RESTART, 511, '3', 12, 416, 144, 28, OfferScenarioRestart, 0));
  put_item(k++, button(RELOAD, 510, '4', 12, 444, 144, 28, ReloadScenario, 0));
  put_item(k++, button(START_FREE, 512, '7', 484, 416, 144, 28, StartScenarioBattle, 0));
  put_item(k++, button(START_SCORED, 513, '8', 484, 444, 144, 28, StartScenarioBattle, 1));
  for (; k < d->count; ++k) d->items[k] = MenuItem{.id = 3000 + k, .text = -1, .tooltip = -1};
  g_start_basis = -1;
}

void press_terrain() {
  for (int t = 0; t < 4; ++t) SetItemPressed(MENU, TERRAIN + t, t == ScenarioTerrain ? 1 : 0);
}

void clear_rows(int side) {
  ScenarioSelectedRow[side] = -1;
  for (int n = 0; n < SCENARIO_SIDE_SIZE; ++n) SetItemPressed(MENU, (side ? ROW_B : ROW_A) + n, 0);
}

void clear_selections() {
  ChosenKind.character = -1;
  ChosenKind.index = -1;
  clear_rows(0);
  clear_rows(1);
}

void choose_kind(int index) {
  if (index < 0 || index >= SCENARIO_ARMY_KINDS) return;
  const ScenarioArmyEntry& e = ScenarioArmyTable[index];
  ChosenKind.index = static_cast<int16_t>(index);
  ChosenKind.type = e.type;
  ChosenKind.character = e.character;
  int figure = e.character > 0 ? adventures().CharacterThingType(e.character) : 0;
  if (figure <= 0) figure = e.type >= 0 && e.type < 32 ? UnitFigureKind[e.type] : 0;
  ChosenKind.figure = static_cast<int16_t>(figure);
  ChosenKind.remap = 0;
}

// The titles of the scenarios, read again from the file.
void read_titles() {
  for (auto& t : g_titles) t[0] = 0;
  FILE* f = OpenBattleScenarios();
  if (!f) return;
  const int count = ReadScenarioCount(f);
  for (int i = 0; i < count && i < MAX_BATTLE_SCENARIOS; ++i) {
    BattleScenarioRecord r;
    if (!ReadScenarioRecord(f, &r)) break;
    std::memcpy(g_titles[i], r.title, sizeof g_titles[i]);
  }
  CloseBattleScenarios(f);
}

// The scenario list's place of scenario n (1-based): column and row.
void title_place(int n, int* x, int* y) {
  const int half = BattleScenarioStatus.ScenarioCount / 2;
  const bool second = n > half;
  *x = TITLE_X[second ? 1 : 0];
  *y = 219 + 12 * (second ? n - 1 - half : n - 1);
}

struct KindPlace {
  int index, text, x, y;
};
struct KindHeading {
  int text, x, y;
};
const KindHeading kHeadings[] = {{516, 168, 204}, {517, 168, 314}, {518, 168, 364}, {519, 268, 204}, {520, 268, 274},
                                 {521, 268, 324}, {522, 268, 364}, {523, 370, 204}, {524, 370, 314}};
// The kind list: each army-table entry's name and place.
std::vector<KindPlace> kind_places() {
  std::vector<KindPlace> out;
  auto column = [&](int x, int y, std::initializer_list<std::pair<int, int>> entries) {
    for (const auto& [index, text] : entries) {
      out.push_back({index, text, x, y});
      y += 10;
    }
  };
  column(170, 219, {{0, 444}, {1, 443}, {2, 441}, {3, 445}, {4, 449}, {5, 502}, {6, 503}, {7, 446}, {8, 442}});
  column(170, 329, {{14, 464}, {15, 462}, {16, 504}});
  column(170, 379, {{17, 460}, {18, 459}});
  column(270, 219, {{9, 472}, {10, 499}, {11, 501}, {12, 475}, {13, 500}});
  column(270, 289, {{19, 467}, {20, 465}, {21, 466}});
  column(270, 339, {{22, 492}, {23, 493}});
  column(270, 379, {{24, 455}, {25, 456}});
  column(372, 219, {{26, 717}, {27, 729}, {28, 735}, {29, 737}, {30, 732}, {31, 721}, {32, 749}, {33, 497}, {34, 750}});
  column(372, 329, {{35, 796}, {36, 806}, {37, 820}, {38, 816}, {39, 751}, {40, 801}});
  return out;
}

// The list regions of the view shown.
void build_view_regions() {
  del_regions(SelectScenario, -1);
  del_regions(ChooseUnitKind, -1);
  if (ScenarioKindsView) {
    for (const KindPlace& p : kind_places())
      add_region(p.x, p.y, 80, 10, 0, ChooseUnitKind, KIND_DATA + p.index, 0, 0, -1);
  } else {
    for (int n = 1; n <= BattleScenarioStatus.ScenarioCount; ++n) {
      int x = 0, y = 0;
      title_place(n, &x, &y);
      add_region(x, y, 130, 10, 0, SelectScenario, n, 0, 0, -1);
    }
  }
}

void show_view() {
  SetItemText(MENU, TOGGLE, ScenarioKindsView ? 515 : 514, COLOUR_ON);
  if (ScenarioKindsView) {
    if (ChosenKind.character < 0) choose_kind(0);
  } else {
    read_titles();
    ChosenKind.character = -1;
    ChosenKind.index = -1;
  }
  build_view_regions();
}

void show_finale() {
  sound().stop_all();
  sound().play_music(124);
  if (const dv::Bitmap pic = dv::load_picture("finale\\finale.pcx", true, false))
    BlitOpaque(0, 0, pic, 0, 0, std::min(640, pic.width()), std::min(480, pic.height()));
  if (const dv::Bitmap face = dv::load_picture("finale\\portrait.pcx", true, false))
    BlitOpaque(280, 152, face, 0, 0, std::min(72, face.width()), std::min(176, face.height()));
  SetFont(7);
  PrintText(175, 30, text_or(570), 1);
  SetFont(6);
  PrintText(175, 70, text_or(571), 1);
  present_frame();
  clear_keys();
  iLastChar = 0;
  for (int t = 0; t < 819 && !fQuitting; ++t) {
    sound().wait_ticks(1);
    poll_mouse_buttons();
    if (iMouseButton != 0 || iLastChar != 0) break;
  }
  clear_keys();
  iLastChar = 0;
  // Out through black into the screens' palette again.
  fade_out(100);
  clear_back_buffer();
  present_frame();
  restore_screens_palette();
  fDomainRedraw = 1;
  clear_keys();
  fade_in(100);
}

// The player's side won the scored battle last started.
void record_result() {
  const bool won = ScenarioBattleRunning && !ScenarioBattleUnscored && BattleResult.winner_realm != 0 &&
                   BattleResult.winner_realm == AdventureRealm;
  if (ScenarioBattleRunning) {
    // The realm map has no loser to withdraw in this mode.
    BattleResultPending = 0;
  }
  if (!won) return;
  BattleScenarioStatusRecord& s = BattleScenarioStatus;
  ClampBattleScenarioStatus();
  s.ScenarioWon[s.CurrentScenario - 1] = 1;
  bool all = s.ScenarioCount > 0;
  for (int i = 1; i <= s.ScenarioCount; ++i) all = all && s.ScenarioWon[i - 1];
  if (all) {
    if (!s.FinaleShown) show_finale();
    s.FinaleShown = 1;
  }
  if (!WriteBattleScenarioStatus()) LogLineF("The battle scenarios' progress cannot be written to \"%s\"", BATTLE_STATUS_FILE);
}

// The start buttons: both need two armies, the scored one the scenario as
// loaded; recomputed when one of those changed. A disabled button is greyed
// and its region does not answer a click of either button.
void update_start_buttons() {
  const bool empty[2] = {ScenarioSideHead(SCENARIO_SIDE_A) < 0, ScenarioSideHead(SCENARIO_SIDE_B) < 0};
  const int basis = (empty[0] ? 1 : 0) | (empty[1] ? 2 : 0) | (ScenarioAsLoaded ? 4 : 0);
  if (basis != g_start_basis) {
    g_start_basis = basis;
    const bool both = !empty[0] && !empty[1];
    g_start_on[0] = both;
    g_start_on[1] = both && ScenarioAsLoaded;
    SetItemTextColour(MENU, START_FREE, g_start_on[0] ? COLOUR_ON : COLOUR_OFF);
    SetItemTextColour(MENU, START_SCORED, g_start_on[1] ? COLOUR_ON : COLOUR_OFF);
    g_start_regions_stale = true;
  }
  // A question or help panel over the screen holds the live layer: the
  // regions are set when the screen's layer is live again.
  if (!g_start_regions_stale || !IsPanelOpen(MENU) || regions_enabled(START_FREE) < 0) return;
  enable_regions(START_FREE, g_start_on[0] ? 1 : 0);
  enable_regions(START_SCORED, g_start_on[1] ? 1 : 0);
  g_start_regions_stale = false;
}

// Loads the current scenario; one that cannot be read leaves both armies
// empty, so neither start can be pressed, and the log names the file.
void load_scenario() {
  if (!LoadCurrentScenario())
    LogLineF("Battle scenario %d cannot be read from \"%s\"; it cannot be fought.",
             BattleScenarioStatus.CurrentScenario, BATTLE_SCENARIO_FILE);
}

// The load of the current scenario the buttons and the screen share.
void load_with_button(int id) {
  const int button = flash(MENU, id, false);
  if (help(button, 558, 559)) return;
  load_scenario();
  press_terrain();
}

}  // namespace

bool LoadCurrentScenario() {
  ClearScenarioSlots();
  // Without "btlsts.dat" the status in memory stands (a first entry).
  (void)ReadBattleScenarioStatus();
  FILE* f = OpenBattleScenarios();
  bool ok = false;
  if (f) {
    const int count = ReadScenarioCount(f);
    if (count >= 0) {
      BattleScenarioStatus.ScenarioCount = static_cast<int16_t>(count);
      ClampBattleScenarioStatus();
      bool whole = true;
      for (int i = 1; i < BattleScenarioStatus.CurrentScenario && whole; ++i) {
        whole = ReadBattleScenario(f, false);
        ClearScenarioSlots();
      }
      ok = whole && count > 0 && ReadBattleScenario(f, true);
    }
    CloseBattleScenarios(f);
  }
  ScenarioAsLoaded = 1;
  g_start_basis = -1;
  update_start_buttons();
  return ok;
}

bool BattleScenarioScreenOpen() { return IsPanelOpen(MENU) != 0; }

void ApplyScenarioBattleValues() {
  if (iGameType != GAME_TYPE_BATTLE_SCENARIOS || !ScenarioBattleRunning) return;
  BattleSpeedFactor = std::clamp<int32_t>(ScenarioSpeed, 1, 3);
  BattleSkillFactor = std::clamp<int32_t>(ScenarioDifficulty, 1, 3);
}

const char* ScenarioTitle(int n) { return n >= 1 && n <= MAX_BATTLE_SCENARIOS ? g_titles[n - 1] : ""; }

bool ScenarioStartEnabled(int which) {
  update_start_buttons();
  return g_start_on[which ? 1 : 0];
}

void BattleScenarioScreen() {
  // The realm map asks every frame while the mode is on.
  static int s_redraws = 0;
  if (ScreenStaysOpen(MENU, &s_redraws)) return;
  // The screen comes up out of black in the screens' palette: a full-screen
  // panel over a layer of regions of its own.
  CloseMenu(MENU_GAME_ICON);
  push_region_layer();
  fade_out(100);
  clear_back_buffer();
  present_frame();
  restore_screens_palette();
  lay_out_menu();
  OpenPanel(MENU);
  OpenMenu(MENU_GAME_ICON);
  // The result of the scored battle just fought, then the current scenario
  // and the view that was shown.
  record_result();
  if (BattleSceneVariant == -1) BattleSceneVariant = 0;
  load_scenario();
  press_terrain();
  clear_rows(0);
  clear_rows(1);
  // The kind list comes back with the first kind chosen, whatever was
  // chosen before the battle.
  if (ScenarioKindsView) choose_kind(0);
  show_view();
  ScenarioBattleRunning = ScenarioBattleUnscored = 0;
  ScenarioAsLoaded = 1;
  // The screen stands where the realm map would: the frame runs it, and a
  // battle's start takes it down.
  fDomainScreen = 1;
  fDomainRedraw = 1;
  RefreshPanels();
  present_frame();
  fade_in(100);
}

intptr_t PaintBattleScenarioScreen(intptr_t, intptr_t) {
  const BattleScenarioStatusRecord& s = BattleScenarioStatus;
  // The scenario's number, difficulty and speed.
  PrintTextF(486, 18, 1, "^F02Scenario ^F03%d ^F02of %d", s.CurrentScenario, s.ScenarioCount);
  PrintTextF(486, 39, 1, "^F02%s: %s", text_or(3330, "Difficulty"), text_or(3320 - ScenarioDifficulty));
  PrintTextF(486, 50, 1, "^F02%s: %s", text_or(3331, "Speed"), text_or(3323 - ScenarioSpeed));
  // The units of both sides.
  for (int side = 0; side < 2; ++side) {
    int n = 0;
    for (; n < SCENARIO_SIDE_SIZE; ++n) {
      const int u = ScenarioSideUnit(side_first(side), n);
      if (u < 0) break;
      SetItemText(MENU, (side ? ROW_B : ROW_A) + n, UnitTypeName(static_cast<int>(units[u].Icon())), COLOUR_ROW);
    }
    for (; n < SCENARIO_SIDE_SIZE; ++n) SetItemText(MENU, (side ? ROW_B : ROW_A) + n, -1, COLOUR_ROW);
  }
  update_start_buttons();
  if (ScenarioKindsView) {
    // The war card of the chosen kind, then the kind list.
    if (ChosenKind.character >= 0) {
      if (const dv::Bitmap card = dv::load_picture("UI\\warcard.pcx", true, false))
        BlitOpaque(160, 0, card, 0, 0, std::min(320, card.width()), std::min(192, card.height()));
      const int t = ChosenKind.type;
      PrintTextF(170, 10, COLOUR_CARD, "^F04%s", text_or(UnitTypeName(t)));
      struct Value {
        int text, column, x, y;
      };
      static const Value kValues[6] = {{2182, 1, 172, 35},  {2183, 2, 172, 51},  {2185, 6, 172, 67},
                                       {2184, 3, 278, 35}, {2186, 4, 278, 51}, {2187, 5, 278, 67}};
      for (const Value& v : kValues) {
        const int value = t >= 0 && t < BATTLE_UNIT_TYPES ? BattleUnitTypeTable[t][v.column] : 0;
        const std::string line = dv::SafeFormat(text_or(v.text), {value});
        PrintTextF(v.x, v.y, COLOUR_CARD, "^F03%s", line.c_str());
      }
      PrintTextF(172, 100, COLOUR_CARD, "^W200%s", text_or(GetUnitTypeTextId(t)));
      // The portrait over the card's texts.
      if (ChosenKind.figure > 0 && ChosenKind.figure < TTYPE_ROWS) {
        char name[48];
        std::snprintf(name, sizeof name, "UI\\PORTS_W\\wd%.6s.PCX", TTypes[ChosenKind.figure].name);
        if (const dv::Bitmap face = dv::load_picture(name, true, false))
          BlitSprite(304, 4, face, 0, 0, std::min(172, face.width()), std::min(176, face.height()));
      }
    }
    for (const KindHeading& h : kHeadings) PrintTextF(h.x, h.y, COLOUR_HEADING, "^F02%s", text_or(h.text));
    for (const KindPlace& p : kind_places()) PrintTextF(p.x, p.y, COLOUR_KIND, "^F01%s", text_or(p.text));
  } else {
    // The scenario's picture and the list of scenarios.
    char name[48];
    std::snprintf(name, sizeof name, "ui\\btlscn\\btlscn%d.pcx", s.CurrentScenario);
    if (const dv::Bitmap pic = dv::load_picture(name, true, false))
      BlitOpaque(160, 0, pic, 0, 0, std::min(320, pic.width()), std::min(192, pic.height()));
    PrintTextF(270, 204, COLOUR_HEADING, "^F02%s", text_or(531, "Scenarios"));
    for (int n = 1; n <= s.ScenarioCount; ++n) {
      int x = 0, y = 0;
      title_place(n, &x, &y);
      const bool won = s.ScenarioWon[n - 1] != 0;
      const int colour = won ? COLOUR_ROW : COLOUR_ON;
      if (won)
        PrintTextF(x, y, colour, "^F01%s%s%s^C000", g_titles[n - 1], x == TITLE_X[0] ? "^l145^C127" : "^l135^C127",
                   text_or(577, "won"));
      else
        PrintTextF(x, y, colour, "^F01%s", g_titles[n - 1]);
    }
  }
  return 0;
}

intptr_t SelectArmyRow(intptr_t word, intptr_t) {
  if (help(iMouseButton, 546, 547)) return 0;
  const int id = item_id(word);
  const int side = id >= ROW_B ? 1 : 0;
  const int row = id - (side ? ROW_B : ROW_A);
  if (row < 0 || row >= SCENARIO_SIDE_SIZE) return 0;
  clear_rows(side);
  ScenarioSelectedRow[side] = static_cast<int16_t>(row);
  SetItemPressed(MENU, id, 1);
  RefreshPanels();
  return 0;
}

intptr_t AddScenarioUnit(intptr_t word, intptr_t data) {
  const int button = flash(MENU, item_id(word), true);
  if (help(button, 548, 549)) return 0;
  const int side = data ? 1 : 0;
  ScenarioAsLoaded = 0;
  if (ChosenKind.character >= 0)
    CreateScenarioUnit(side_first(side), side_province(side), ChosenKind.type, ChosenKind.character, side_realm(side));
  clear_rows(side);
  RefreshPanels();
  return 0;
}

intptr_t RemoveSelectedUnit(intptr_t word, intptr_t data) {
  const int button = flash(MENU, item_id(word), true);
  if (help(button, 550, 551)) return 0;
  const int side = data ? 1 : 0;
  ScenarioAsLoaded = 0;
  if (ScenarioSelectedRow[side] >= 0) RemoveScenarioUnit(side_first(side), ScenarioSelectedRow[side]);
  clear_rows(side);
  RefreshPanels();
  return 0;
}

intptr_t ChooseScenarioTerrain(intptr_t word, intptr_t data) {
  const int button = flash(MENU, item_id(word), false);
  if (help(button, 556, 557)) return 0;
  ScenarioAsLoaded = 0;
  ScenarioTerrain = static_cast<int16_t>(std::clamp<intptr_t>(data, 0, 3));
  press_terrain();
  RefreshPanels();
  return 0;
}

intptr_t ToggleScenarioView(intptr_t word, intptr_t) {
  const int button = flash(MENU, item_id(word), true);
  if (help(button, 560, 561)) return 0;
  ScenarioKindsView = !ScenarioKindsView;
  show_view();
  RefreshPanels();
  return 0;
}

intptr_t ChooseUnitKind(intptr_t data, intptr_t) {
  if (help(iMouseButton, 554, 555)) return 0;
  choose_kind(static_cast<int>(data) - KIND_DATA);
  RefreshPanels();
  return 0;
}

intptr_t SelectScenario(intptr_t data, intptr_t) {
  if (data < 1 || data > BattleScenarioStatus.ScenarioCount) return 0;
  BattleScenarioStatus.CurrentScenario = static_cast<int16_t>(data);
  if (!WriteBattleScenarioStatus())
    LogLineF("The battle scenarios' progress cannot be written to \"%s\"", BATTLE_STATUS_FILE);
  clear_selections();
  load_scenario();
  press_terrain();
  RefreshPanels();
  return 0;
}

intptr_t ReloadScenario(intptr_t word, intptr_t) {
  load_with_button(item_id(word));
  clear_rows(0);
  clear_rows(1);
  RefreshPanels();
  return 0;
}

namespace {
intptr_t paint_restart_question(intptr_t, intptr_t) {
  PrintItemCaption(MENU_QUESTION, QUESTION_TEXT, text_or(529, "Start the battle scenarios again from the first?"),
                   {1, 5}, {1, 3}, {2, 3});
  return 0;
}
}  // namespace

intptr_t OfferScenarioRestart(intptr_t word, intptr_t) {
  const int button = flash(MENU, item_id(word), false);
  if (help(button, 568, 569)) return 0;
  OpenYesCancelQuestion(MENU_QUESTION, paint_restart_question, ConfirmScenarioRestart, COLOUR_ON);
  return 0;
}

intptr_t ConfirmScenarioRestart(intptr_t word, intptr_t data) {
  flash(MENU_QUESTION, item_id(word), false);
  CloseMenu(MENU_QUESTION);
  SetItemHandler(MENU_QUESTION, 0, nullptr, 0, 0);
  if (data == ANSWER_YES) {
    BattleScenarioStatusRecord& s = BattleScenarioStatus;
    s.FinaleShown = 0;
    std::fill(std::begin(s.ScenarioWon), std::end(s.ScenarioWon), uint8_t{0});
    s.CurrentScenario = 1;
    if (!WriteBattleScenarioStatus())
      LogLineF("The battle scenarios' progress cannot be written to \"%s\"", BATTLE_STATUS_FILE);
    clear_selections();
    load_scenario();
    press_terrain();
  }
  RefreshPanels();
  return 0;
}

intptr_t StartScenarioBattle(intptr_t word, intptr_t data) {
  const bool scored = data != 0;
  // A disabled button neither shows pressed nor gives help.
  if (!ScenarioStartEnabled(scored ? 1 : 0)) return 0;
  // The button shows pressed; a right click shows its help.
  const int button = flash(MENU, item_id(word), true);
  if (help(button, scored ? 564 : 562, scored ? 565 : 563)) return 0;
  const int head_a = ScenarioSideHead(SCENARIO_SIDE_A), head_b = ScenarioSideHead(SCENARIO_SIDE_B);
  if (head_a < 0 || head_b < 0) return 0;
  // Only a battle fought for the scenario is scored.
  ScenarioBattleRunning = 1;
  ScenarioBattleUnscored = scored ? 0 : 1;
  // A practice battle is fought for side B on a field chosen then.
  if (!scored) {
    BattleSceneVariant = -1;
    AdventureRealm = static_cast<int32_t>(units[head_b].Realm());
  } else {
    AdventureRealm = static_cast<int32_t>(units[head_a].Realm());
  }
  // Side A is the home army, side B the enemy.
  BattleArmies.home = static_cast<int16_t>(head_a);
  BattleArmies.enemy = static_cast<int16_t>(head_b);
  BattleArmies.flags = BattleArmies.test = 0;
  BattleResult.winner = BattleResult.loser = 0;
  BattleResult.winner_realm = BattleResult.loser_realm = 0;
  BattleSceneRealm = SCENARIO_SIDE_B_REALM;
  // The battle scene of the terrain.
  static const char kLetters[4] = {'p', 'm', 'w', 's'};
  char scene[8];
  std::snprintf(scene, sizeof scene, "batl%c", kLetters[std::clamp<int>(ScenarioTerrain, 0, 3)]);
  ClearColourRemap();
  PrepareBattleLeaders();
  del_regions(SelectScenario, -1);
  del_regions(ChooseUnitKind, -1);
  ClosePanel(MENU);
  pop_region_layer();
  fScenarioLaunched = 1;
  // The battlefield loads behind the loading panel.
  SceneRequest.loadingPanel = 1;
  scenes().QueueSceneLoad(scene, -1, 1);
  domain_screen().InitDomainTurn(0);
  RefreshPanels();
  return 0;
}

void FieldBattles::BattleScenarioScreen() { ::BattleScenarioScreen(); }

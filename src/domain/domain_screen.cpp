#include "domain/domain_phases.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_dice.h"
#include "domain/advisors.h"
#include "gamestate/gamestate_helpers.h"
#include "domain/new_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "domain/admin_panel.h"
#include "gamestate/arrival.h"
#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen_internal.h"
#include "gamestate/domain_turn.h"
#include "gamestate/march.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/resfile.h"
#include "platform/safe_format.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "platform/services/front_end.h"
#include "platform/services/realm.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/text.h"
#include "platform/services/domain_screen.h"

namespace domainscreen {
int16_t g_scroll_sound_on = 0;
int32_t g_scroll_sound_tag = 0;
int32_t g_last_view[3] = {-1, -1, -1};
}  // namespace domainscreen

using namespace domainscreen;

namespace {

// The realm map's palette; shading and colour remaps of the realm map's
// screens follow its own colours.
void load_domain_palette() {
  load_palette("nova_l");
  scenes().InitShadeTable("nova_l");
}

// The scenario modes' screens belong to the adventures and the battles.
void open_scenario_screen(int game_type) {
  if (game_type == GAME_TYPE_ADVENTURE_SCENARIOS) adventures().OpenAdventureScenarios();
  if (game_type == GAME_TYPE_BATTLE_SCENARIOS) battles().BattleScenarioScreen();
}

constexpr int SOUND_ZOOM_OUT = 8040;

DomainPictures g_pictures;
bool g_screen_up = false;
uint32_t g_clear_tick = 0;
int16_t* g_clear_flag = nullptr;

int16_t g_info_flag = 0;  // the flag the clear timer clears

// The one clear timer: at its tick the flag it points at is cleared and the
// view redrawn. Arming it for another flag clears the pending one first, so
// neither an information box nor a press flash can stay on screen.
void fire_clear_timer() {
  if (!g_clear_flag) return;
  *g_clear_flag = 0;
  if (g_clear_flag == &g_info_flag) iInfoHolding = iInfoProvince = 0;
  g_clear_flag = nullptr;
  fDomainRedraw = 1;
}

void arm_flag_clear_timer(int16_t* flag, int ticks) {
  if (g_clear_flag && g_clear_flag != flag) fire_clear_timer();
  *flag = 1;
  g_clear_flag = flag;
  g_clear_tick = get_ticks() + static_cast<uint32_t>(ticks);
}

ResHandle load_symbol_picture(int symbol) {
  if (symbol <= 0 || symbol >= MAP_SYMBOL_COUNT || !MapSymbolNames[symbol][0]) return -1;
  const ResHandle h = LoadMapSymbolPicture(MapSymbolNames[symbol]);
  if (h >= 0) MemRelease(h);
  return h;
}

// Ends the game for a picture the realm map cannot do without, naming the
// file and why it did not load.
[[noreturn]] void picture_missing(const char* name, const char* what, const char* why) {
  if (!why) why = ResourceExists(name) == 0 ? "its archive entry cannot be read" : "the file is missing";
  fatal_error("ERROR: gamemap - unable to load %s\n%s: %s", what, name, why);
}

dv::Bitmap must_load(const char* name, const char* what) {
  dv::Bitmap b = dv::load_picture(name, true, false);
  if (!b) picture_missing(name, what, picture_fault(name));
  return b;
}

dv::Bitmap may_load(const char* name) { return dv::load_picture(name, true, false); }

// The realm map picture: a loose file is decoded by bands of rows as the
// view first shows them; anything else whole, with must_load's failure.
void load_map_picture(const char* name) {
  PcxRowBands bands;
  if (open_loose_picture_bands(name, bands))
    g_pictures.map.take_bands(std::move(bands));
  else
    g_pictures.map = must_load(name, "iLgMap");
}

// The realm map picture of the game: the small one in a network game or
// under the small-map switch, else the large one, or the small one when the
// large is missing. The small-map flag follows.
void load_realm_map_picture() {
  fSmallMap = net_session().IsMultiPlayerGame() || fSmallMainMap;
  if (!fSmallMap && LocateFile("MAP\\LGMAP.PCX") != 0) fSmallMap = 1;
  load_map_picture(fSmallMap ? "MAP\\SMMAP.PCX" : "MAP\\LGMAP.PCX");
}

}  // namespace

void domainscreen::arm_clear_timer(int ticks) { ::arm_flag_clear_timer(&g_info_flag, ticks); }

ResHandle LoadMapSymbolPicture(const char* stem) {
  if (!stem || !stem[0]) return -1;
  // "UI\\STEM.PCX", cut at the buffer's end as a formatted print would be
  // (the holdings and units ask for some thousand of these at a start).
  char name[40];
  size_t n = 0;
  auto put = [&](const char* s) {
    for (; *s && n + 1 < sizeof name; ++s) name[n++] = *s;
  };
  put("UI\\");
  put(stem);
  put(".PCX");
  name[n] = '\0';
  const ResHandle h = GetResource(name);
  if (h < 0 || (h & 0x8000)) return -1;
  return h;
}

DomainPictures& domain_pictures() { return g_pictures; }

int ProvinceAt(int map_x, int map_y) {
  const dv::Bitmap& pm = g_pictures.provmap;
  if (!pm || map_x < 0 || map_y < 0) return 0;
  // Map points are in the large map's units whichever picture is shown (the
  // small one is drawn at half its origin and zoom); the index picture has
  // one pixel for every 4 x 4 of them.
  const int ix = map_x / 4, iy = map_y / 4;
  if (ix >= pm.width() || iy >= pm.height()) return 0;
  return pm.pixels()[static_cast<size_t>(iy) * pm.width() + ix];
}

int MapToScreenX(int x) { return iPanelWidth + (x - iMapOriginX) * ZOOM_ONE / std::max(1, iMapZoom); }
int MapToScreenY(int y) { return (y - iMapOriginY) * ZOOM_ONE / std::max(1, iMapZoom); }

// ---- fixed regions ----

intptr_t TogglePanelLock(intptr_t, intptr_t value) {
  // The realm filter takes the wide panel over the bottom bar's buttons and
  // gives them back as they were.
  static int32_t s_saved_phase = DOMAIN_PHASE_ADMIN;
  if (iMouseButton == 2) return 0;
  fPanelPressed = 0;
  iPendingSound = 0;
  fRealmFilter = fRealmFilter ? 0 : (value ? static_cast<int32_t>(value) : 1);
  if (fRealmFilter) {
    for (int item : {REGION_ADMIN, REGION_ACTION_BAR, REGION_COLLECT, REGION_END, REGION_PANEL3})
      enable_regions(item, 0);
    s_saved_phase = iDomainPhase;
    SetDomainPanelMode(DOMAIN_PHASE_LAST_PANEL, 1);
  } else {
    const bool actions = s_saved_phase == DOMAIN_PHASE_MAP;
    const bool collect = !actions && AdminButtonLit[0];
    enable_regions(REGION_ADMIN, actions ? 0 : 1);
    enable_regions(REGION_ACTION_BAR, actions ? 1 : 0);
    enable_regions(REGION_COLLECT, collect ? 1 : 0);
    enable_regions(REGION_PANEL3, collect ? 1 : 0);
    enable_regions(REGION_END, !actions && !collect ? 1 : 0);
    SetDomainPanelMode(s_saved_phase, 1);
    iDomainPhase = s_saved_phase;
  }
  fPanelRepaint = fDomainRedraw = 1;
  return 0;
}

intptr_t ToggleHoldingKind(intptr_t kind, intptr_t) {
  if (kind > 0 && kind < 122) ShowHoldingKind[kind] = !ShowHoldingKind[kind];
  iPendingSound = 0;
  fDomainRedraw = 1;
  return 0;
}

intptr_t RestoreMapZoom(intptr_t, intptr_t) {
  // Already the whole map: the button does nothing.
  if (iMapZoom == iMapZoomMax) return 0;
  iMapZoomTarget = iMapZoomMax;
  set_pending_sound(SOUND_ZOOM_OUT);
  fDomainRedraw = 1;
  return 0;
}

intptr_t DomainPanelModeButton(intptr_t mode, intptr_t) {
  SetDomainPanelMode(static_cast<int>(mode), 0);
  return 0;
}

void ShowDomainActionHelp(int code) {
  int title = 0, body = 0, more_help = -1;
  if (!realm_actions().DomainActionHelp(code, &title, &body, &more_help)) return;
  const int open = cntModalMenus;
  front_end().ShowHelpPanel(title, body, more_help);
  for (long n = 0; cntModalMenus > open && !fQuitting && n < 100000000; ++n) domain_screen().IdleTick();
}

bool HelpClick(int action) {
  if (iMouseButton != 2) return false;
  ShowDomainActionHelp(action);
  return true;
}

void PressFlash() {
  const int16_t x = get_region_x();
  const int16_t y = get_region_y();
  if (x == 0 || y == 0) return;
  PanelPressPoint[0] = x;
  PanelPressPoint[1] = y;
  fDomainRedraw = 1;
  arm_flag_clear_timer(&fPanelPressed, PRESS_FLASH_TICKS);
}

intptr_t OpenAdvisorsMidTurn(intptr_t, intptr_t) {
  PressFlash();
  // In the first two turns the advisors greet the new ruler again and
  // speak of the site drawn for the game's start. The greeting is queued
  // once the chamber has compacted the queue: queued before, the chamber's
  // own compaction would drop it unseen.
  const bool greet = iTurn < 2;
  if (greet) {
    CompactEventQueue();
    RestoreNewestAdventureSite();
  }
  iPhaseAfterReport = DOMAIN_PHASE_RESUME;
  iDomainPhase = DOMAIN_PHASE_REPORT;
  OpenAdvisors(1);
  if (greet) PostDomainEvent(1, 0, 0, 0);
  return 0;
}

intptr_t CollectButton(intptr_t, intptr_t) {
  if (HelpClick(ACTION_HELP_COLLECT)) return 0;
  CollectButton();
  return 0;
}

intptr_t EndTurnButtonHandler(intptr_t, intptr_t) {
  if (HelpClick(ACTION_HELP_END)) return 0;
  EndTurnButton();
  return 0;
}

namespace {
struct FixedRegion {
  int x, y, w, h;
  RegionHandler handler;
  intptr_t data;
  int item;
  int tooltip;
};
const FixedRegion kFixedRegions[] = {
    {422, 432, 32, 48, TogglePanelLock, 1, REGION_MAP, 1887},
    {456, 432, 32, 48, ToggleHoldingKind, 99, REGION_MAP, 1888},
    {490, 432, 32, 48, ToggleHoldingKind, 107, REGION_MAP, 1889},
    {524, 432, 32, 48, ToggleHoldingKind, 103, REGION_MAP, 1890},
    {558, 432, 32, 48, ToggleHoldingKind, 111, REGION_MAP, 1891},
    {592, 432, 48, 48, RestoreMapZoom, 0, REGION_MAP, 1892},
    {9, 380, 48, 46, DomainPanelModeButton, 3, REGION_PANEL3, 1893},
    {57, 380, 48, 46, DomainPanelModeButton, 4, REGION_ADMIN, 1894},
    {105, 380, 48, 46, DomainPanelModeButton, 5, REGION_ADMIN, 1895},
    {9, 426, 48, 46, DomainPanelModeButton, 2, REGION_ADMIN, 1896},
    {57, 426, 48, 46, OpenAdvisorsMidTurn, 0, REGION_ADMIN, 1897},
    {105, 426, 48, 46, CollectButton, 0, REGION_COLLECT, 1898},
    {105, 426, 48, 46, EndTurnButtonHandler, 0, REGION_END, 1899},
};
}  // namespace

namespace {
// The map's buttons taken away under the main panel, to come back once the
// screen is uncovered.
bool g_map_buttons_away = false;

void add_fixed_regions(bool map_buttons_only) {
  if (!fRealmChosen && !fTutorialGame) return;
  for (const FixedRegion& r : kFixedRegions)
    if (!map_buttons_only || r.item == REGION_MAP)
      add_region(r.x, r.y, r.w, r.h, 0, r.handler, r.data, 0, r.item, r.tooltip);
}
}  // namespace

void AddDomainRegions() {
  for (RegionHandler h : {TogglePanelLock, ToggleHoldingKind, RestoreMapZoom, DomainPanelModeButton,
                          OpenAdvisorsMidTurn, CollectButton, EndTurnButtonHandler})
    del_regions(h, -1);
  g_map_buttons_away = false;
  add_fixed_regions(false);
}

void RemoveMapButtons() {
  if (!g_screen_up) return;
  for (RegionHandler h : {TogglePanelLock, ToggleHoldingKind, RestoreMapZoom}) del_regions(h, -1);
  g_map_buttons_away = true;
}

void DeleteDomainRegions() {
  for (RegionHandler h :
       {TogglePanelLock, ToggleHoldingKind, RestoreMapZoom, DomainPanelModeButton, OpenAdvisorsMidTurn, CollectButton,
        EndTurnButtonHandler, SelectStackMember, MoveUnitUpButton, NextTutorialPage, ChooseDomainAction})
    del_regions(h, -1);
  DeleteAdminRegions();
}

void ReleaseDomainPictures() {
  g_pictures = DomainPictures{};
  for (UnitRecord& u : units) u.picture = -1;
  for (HoldingRecord& h : places) h.picture = -1;
}

void LoadUnitPictures() {
  for (int u = 1; u < MAX_UNITS; ++u) {
    UnitRecord& r = units[u];
    r.picture = r.Icon() != 0 ? load_symbol_picture(static_cast<int>(r.Icon())) : -1;
  }
}

void PlaceHoldingSymbols() {
  static const int dx[10] = {-10, -30, 30, -35, 35, 0, -20, 20, -10, 10};
  static const int dy[10] = {-25, -15, -15, 12, 12, 27, 24, 24, 12, 12};
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    ProvinceRecord& pr = province[p];
    const int n = ForEachProvinceHolding(p, [](int) {});
    int s = (game_rand() * (9 - n % 10)) >> 15;
    pr.set_upkeep_mark(0);
    ForEachProvinceHolding(p, [&](int h) {
      HoldingRecord& hr = places[h];
      if (home_valid() && static_cast<int>(hr.owner()) == HomeRealm) pr.set_upkeep_mark(1);
      const int kind = static_cast<int>(hr.kind());
      int sym = 0;
      if (kind == 0)
        sym = 0;
      else if (kind >= 116 && kind <= 118)
        sym = kind + 3;
      else if (kind >= 93 && kind <= 98)
        sym = kind;
      else
        sym = kind + std::min<int>(static_cast<int>(hr.level()), 7) / 2;
      hr.picture = sym > 0 && sym < MAP_SYMBOL_COUNT ? load_symbol_picture(sym) : -1;
      if (hr.x == 0) {
        hr.x = static_cast<int16_t>(pr.x + dx[s]);
        hr.y = static_cast<int16_t>(pr.y + dy[s] - 10);
        s = (s + 1) % 10;
      }
    });
  }
}

// ---- entry ----

namespace {
// The six low-memory picture switches, kept while the realm map's pictures
// load at full quality and written back when the keeper goes.
class PictureSwitchesKept {
 public:
  PictureSwitchesKept()
      : v_{fLowResTextures, fHalfSizeBitmaps, fLowResAnims, fVeryLowResAnims, fQuarterSizeBitmaps, fUltraLowMemory} {}
  ~PictureSwitchesKept() {
    fLowResTextures = v_[0];
    fHalfSizeBitmaps = v_[1];
    fLowResAnims = v_[2];
    fVeryLowResAnims = v_[3];
    fQuarterSizeBitmaps = v_[4];
    fUltraLowMemory = v_[5];
  }
  PictureSwitchesKept(const PictureSwitchesKept&) = delete;
  PictureSwitchesKept& operator=(const PictureSwitchesKept&) = delete;
  static void AllOff() {
    fLowResTextures = fHalfSizeBitmaps = fLowResAnims = fVeryLowResAnims = fQuarterSizeBitmaps = fUltraLowMemory = 0;
  }

 private:
  int v_[6];
};
}  // namespace

void ReloadRealmMap() {
  if (!g_screen_up) return;
  {
    // The map loads at full quality: the picture switches are off meanwhile.
    const PictureSwitchesKept keeper;
    PictureSwitchesKept::AllOff();
    g_pictures.map = dv::Bitmap{};
    service_timers();
    load_realm_map_picture();
  }
  PaintProvinceMap(0, 0, 0, 0, g_pictures.map.width(), g_pictures.map.height());
  fMapReloaded = 1;
  fDomainRedraw = 1;
}

bool RealmMapBuilt() { return g_screen_up; }

int32_t fScenarioLaunched = 0;

void InitDomainTurn() {
  // Timed effects held at a field battle's end go on from here.
  items().HoldTimedEffects(false);
  // The realm map's set-up ends any preparation for an adventure.
  items().SetInventoryPrepMode(0);
  // The low-memory switches are kept and written back on every return, so
  // the domain pictures load at full quality.
  const PictureSwitchesKept keeper;
  // What a menu saved of the screen before is stale; the 3D view's margins
  // and the automap are not the realm map's.
  DropScreenSave();
  scenes().SetViewMargins(0, 0, 0, 0);
  scenes().CycleAutomap(0);
  fRealmFilter = 0;
  // Up: take it down.
  if (g_screen_up) {
    ReleaseDomainPictures();
    DeleteDomainRegions();
    g_screen_up = false;
    fDomainScreen = 0;
    CloseMenu(MENU_DOMAIN);
    fWorldFrozen = fGamePaused = 0;
    fViewLive = 1;
    // A launch that took the map down has had its call.
    if (IsScenarioGame(iGameType)) fScenarioLaunched = 0;
    return;
  }
  // Scenario modes. The call that follows a scenario's launch (an
  // adventure or a battle) takes the mode's screen down so that its scene
  // runs; the next (the scene's end) reopens the screen.
  if (IsScenarioGame(iGameType) && fScenarioLaunched) {
    fScenarioLaunched = 0;
    fDomainScreen = 0;
    return;
  }
  if (IsScenarioGame(iGameType)) {
    fDomainScreen = 1;
    open_scenario_screen(iGameType);
    return;
  }
  // The pictures load with the low-memory switches clear.
  redraw_cursor();
  fViewLive = 0;
  PictureSwitchesKept::AllOff();
  ClearRulesLayoutChange();
  // The map picture. To the units' pictures, some hundred files of
  // the map's and the screens' folders in a row: each folder is asked for
  // once.
  std::optional<dv::FolderBatch> pictures(std::in_place);
  if (!g_pictures.map) {
    ReleaseDomainPictures();
    load_realm_map_picture();
    fMapReloaded = 1;
  }
  // The other pictures. The borders still waiting for their rows read
  // the index picture that is replaced here: they are made first.
  g_pictures.map.settle_changes();
  g_pictures.provmap = must_load("MAP\\PROVMAP.PCX", "iProvMap");
  {
    // The index picture must cover the map: a smaller one would leave parts
    // of the map unpickable and reads outside it.
    const int s = fSmallMap ? 2 : 4;
    if (g_pictures.provmap.width() * s < g_pictures.map.width() - s ||
        g_pictures.provmap.height() * s < g_pictures.map.height() - s) {
      char why[96];
      std::snprintf(why, sizeof why, "its %d x %d pixels do not cover the %d x %d map", g_pictures.provmap.width(),
                    g_pictures.provmap.height(), g_pictures.map.width(), g_pictures.map.height());
      picture_missing("MAP\\PROVMAP.PCX", "iProvMap", why);
    }
  }
  g_pictures.panel_bk = must_load("UI\\DTURN_BK.PCX", "iDTurnBk");
  g_pictures.icons = must_load("UI\\DTURN_IC.PCX", "iDTurnIc");
  g_pictures.marker = may_load("UI\\MCTRL_IC.PCX");
  g_pictures.marker2 = may_load("UI\\MCTR2_IC.PCX");
  g_pictures.contest = may_load("UI\\DCTST_IC.PCX");
  g_pictures.map_on = may_load("UI\\DMAP_IC.PCX");
  g_pictures.map_off = may_load("UI\\DMAP2_IC.PCX");
  g_pictures.pressed = may_load("UI\\DEPRS_IC.PCX");
  LoadActionIconBar();
  // Holdings.
  PlaceHoldingSymbols();
  // Borders.
  if (g_pictures.map) PaintProvinceMap(0, 0, 0, 0, g_pictures.map.width(), g_pictures.map.height());
  // Units.
  LoadUnitPictures();
  pictures.reset();
  // Regions.
  AddDomainRegions();
  if (fRealmChosen || fTutorialGame) AddActionIconRegions();
  // The phase.
  if (iDomainPhase == DOMAIN_PHASE_OUTSIDE) {
    enable_regions(REGION_ADMIN, 1);
    enable_regions(REGION_ACTION_BAR, 0);
    enable_regions(REGION_COLLECT, 1);
    enable_regions(REGION_END, 0);
    enable_regions(REGION_PANEL3, 1);
    SetDomainPanelMode(DOMAIN_PHASE_ADMIN, 1);
    iDomainPhase = DOMAIN_PHASE_ADMIN;
  } else {
    TaxRevealCount = 0;
    iDomainPhase = DOMAIN_PHASE_MAP;
    iMapZoomMax = ZOOM_MAX_MAP;
    iPanelWidthTarget = 144;
    if (iMapZoom > ZOOM_MAX_MAP) iMapZoomTarget = ZOOM_MAX_MAP;
    AdminButtonLit[0] = 1;
    enable_regions(REGION_ADMIN, 0);
    enable_regions(REGION_ACTION_BAR, 1);
    enable_regions(REGION_END, 0);
    enable_regions(REGION_PANEL3, 0);
  }
  // The screen is up.
  enable_regions(REGION_MAP, 1);
  cntModalMenus = 0;
  iStartCountdown = -1;
  iInfoUnit = iInfoHolding = iInfoProvince = 0;
  iSelectedUnit = -1;
  fDomainRedraw = fPanelRepaint = 1;
  fDomainScreen = 1;
  g_screen_up = true;
  if (iDomainPhase != DOMAIN_PHASE_MAP) iMapZoomMax = ZOOM_MAX_ADMIN;
  if (IsMenuOpen(MENU_DOMAIN)) CloseMenu(MENU_DOMAIN);
  OpenMenu(MENU_DOMAIN);
  if (home_valid() && ActingRegent == 0) ActingRegent = static_cast<int32_t>(realm[HomeRealm].regent());
  WithdrawLosingUnit(1);
  // Back from a field battle, this machine meets the others at the
  // number they wait at for its battle (one index for both, so that after
  // battles of different machines they still meet).
  if (fFieldBattleStarted) {
    fFieldBattleStarted = 0;
    if (net_session().IsMultiPlayerGame()) {
      SyncNetworkGame(9 + ArrivalSyncIndex);
      ArrivalSyncIndex = (ArrivalSyncIndex + 1) % 4;
    }
  }
}

// ---- the frame ----

namespace {

void start_up_countdown() {
  if (iStartCountdown > 0) {
    clear_keys();
    --iStartCountdown;
    fDomainRedraw = 1;
    if (iStartCountdown != 0) return;
    if (fFirstStart || fGameOver) {
      fGameOver = 0;
      fGameInProgress = 0;
      iTutorialStage = 0;
      iTutorialPage = 6;
      if (fFirstStart) {
        // Replaced whole through a temporary file, never removed first.
        if (!WriteInitialConditions()) fatal_error("failed writing initial conditions file");
      }
      fFirstStart = 0;
      // The first turn report's relations compare against this copy.
      TakeRegardSnapshot();
      // No online service exists yet: a start that skips the intro comes
      // to the main panel as any other.
      if (fSkipIntro == 1) fSkipIntro = 0;
      domain_screen().ShowMainPanel();
    }
  } else if (iStartCountdown == -1) {
    fade_out(0);
    clear_back_buffer();
    present_frame();
    load_domain_palette();
    fade_in(0);
    iStartCountdown = 2;
    fDomainRedraw = 1;
  }
}

intptr_t JoinPromptButton(intptr_t a, intptr_t b) {
  JoinStacksByPlayer(static_cast<int>(a), static_cast<int>(b));
  JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
  fJoinPromptOpen = 0;
  fDomainRedraw = 1;
  return 0;
}

// Two home stacks met: asks whether to join them. True when the prompt
// opened; the frame waits for the answer once its other work is done.
bool join_prompt() {
  if (!JoinPromptUnits[0] || !JoinPromptUnits[1] || fJoinPromptOpen) return false;
  const int a = JoinPromptUnits[0], b = JoinPromptUnits[1];
  if (!LiveUnit(a) || !LiveUnit(b)) {
    JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
    return false;
  }
  del_regions(JoinPromptButton, -1);
  push_region_layer();
  fJoinPromptOpen = 1;
  SetFont(0);
  // The stronger leader is named second; on a tie the one that came second.
  const int first = LeaderRating(a) > LeaderRating(b) ? b : a;
  const int second = first == a ? b : a;
  auto unit_name = [](int u) { return std::string(UnitDisplayName(u)); };
  const char* fmt = GetString(1879);
  const std::string text =
      dv::SafeFormat(fmt && fmt[0] && fmt[0] != '~' ? fmt : "Join %s with %s?", {unit_name(first), unit_name(second)});
  const int w = TextWidth(text.c_str()) + 4, h = 24;
  // An open chat box across the top of the screen keeps the prompt below
  // it.
  FrontEndScreens& fe = front_end();
  const int min_y = fe.ChatBoxShown() ? std::max(5, fe.ChatBoxHeight()) : 5;
  const int x =
      std::clamp<int>(JoinPromptPoint[0] + iPanelWidth + 20, iPanelWidth + 5, std::max(iPanelWidth + 5, 635 - w));
  const int y = std::clamp<int>(JoinPromptPoint[1] + 25, min_y, std::max(min_y, 451 - h));
  hide_cursor();
  fill_rect(x, y, w, h, 223);
  draw_rect(x, y, w, h, 215);
  PrintText(x + 3, y + 2, text.c_str(), 128);
  const int bx[2] = {x + w / 3 - 10, x + 2 * w / 3 - 10};
  const int texts[2] = {3962, 3963};
  const char* fallback[2] = {"Yes", "No"};
  for (int i = 0; i < 2; ++i) {
    fill_rect(bx[i], y + 12, 20, 10, 219);
    draw_rect(bx[i], y + 12, 20, 10, 211);
    const char* t = GetString(texts[i]);
    // Centred on the button (the centring raises the text by half its
    // height).
    PrintTextF(bx[i] + 10, y + 17, 128, "^c%s", t && t[0] && t[0] != '~' ? t : fallback[i]);
    add_region(bx[i], y + 12, 20, 10, i == 0 ? 'Y' : 'N', JoinPromptButton, i == 0 ? first : 0, i == 0 ? second : 0, 0,
               -1);
  }
  show_cursor();
  return true;
}

// The wait for the join prompt's answer.
void await_join_answer() {
  for (int n = 0; fJoinPromptOpen && !fQuitting && n < 100000; ++n) domain_screen().IdleTick();
  if (fJoinPromptOpen) JoinPromptButton(0, 0);
  pop_region_layer();
  clear_keys();
}

void play_pending_sound() {
  if (!iPendingSound) return;
  if (g_scroll_sound_on) {
    sound().stop(SOUND_SCROLL, g_scroll_sound_tag);
    g_scroll_sound_on = 0;
  }
  const int tag = sound().play(iPendingSound, 0, -2);
  if (iPendingSound == SOUND_SCROLL) {
    g_scroll_sound_on = 1;
    g_scroll_sound_tag = tag;
  }
  iPendingSound = 0;
}

}  // namespace

namespace {

// The idle cycle: a realm map with no game under way, left without a key, a
// click or a move of the mouse for this many ticks, plays the next show (the
// battle intro, the opening, the adventure intro in turn) and then comes back
// as it was.
constexpr uint32_t kIdleShowTicks = 1092;

void idle_cycle() {
  const uint32_t now = get_ticks();
  if (tLastInput == 0) tLastInput = now;
  if (now - tLastInput < kIdleShowTicks) return;
  if (fVerbose) LogLineF("Idle show after %u ticks without input", static_cast<unsigned>(now - tLastInput));
  // The screen as it stands (the map shaded under the main panel) comes
  // back as it was.
  const MemHandle saved = GrabScreenRect(0, 0, 640, 480);
  front_end().PlayNextIdleShow();
  tLastInput = get_ticks();
  if (saved >= 0) {
    if (!fQuitting) {
      load_domain_palette();
      BlitOpaque(0, 0, saved, 0, 0, 640, 480);
    }
    MemFree(saved);
  }
  if (fQuitting) return;
  clear_keys();
  show_cursor();
  present_frame();
}

}  // namespace

bool HomeRegentSeesHidden() {
  if (HomeRealm < 1 || HomeRealm >= REALM_COUNT) return false;
  const int g = static_cast<int>(realm[HomeRealm].regent());
  const SavedCharacter* c = g >= 1 && g < REGENT_COUNT ? StoredCharacter(g) : nullptr;
  return c && static_cast<int8_t>(c->record[charrec::SEE_HIDDEN]) > 0;
}

void DomainScreenFrame() {
  const bool network = net_session().IsMultiPlayerGame();
  // A host waiting in its lobby, a player on the set-up or any other network
  // screen is no idle map: the show would stop the network's service while
  // it plays, and the joiners' search would find no game. The count starts
  // again once the network screens are left.
  if (!fGameInProgress && !network && g_screen_up) {
    if (net_session().InNetworkScreens())
      tLastInput = get_ticks();
    else
      idle_cycle();
  }
  // A lost game ends this machine's part in a network game.
  if (fGameOver && network) net_session().Finalize();
  // The scenario modes have screens of their own.
  if (IsScenarioGame(iGameType)) {
    open_scenario_screen(iGameType);
    return;
  }
  // Requests other players sent.
  DispatchRealmRequest();
  // A timed action window that ran out ends the home realm's action turn:
  // the event dialog closes, and the realm actions answer an open pass
  // question, clear Done and close their screens.
  if (network && iActionTimeLimit != 3 && tRoundStart != 0 && ActingRealm == HomeRealm && tRoundPause == 0) {
    if (ActionWindowRanOut(get_ticks())) {
      CloseEventDialog();
      realm_actions().ForceEndActionTurn();
    }
    UpdateRoundClockBar();
  }
  // Modal menus hold the map unless it scrolls under them.
  static int16_t s_was_modal = 0;
  if (fMenuClosed) {
    fMenuClosed = 0;
    fDomainRedraw = 1;
  }
  if (cntModalMenus > 0) {
    s_was_modal = 1;
    if (domain_screen().MapCovered()) return;
    const bool scrolling = iGlideSpeedX || iGlideSpeedY || iKeySpeedX || iKeySpeedY;
    bool key = false;
    for (int k : {0x25, 0x26, 0x27, 0x28, 0x21, 0x22, 0x23, 0x24}) key = key || key_held(k);
    if (!fGameInProgress || (!scrolling && !key)) {
      ShowTutorialStep(0);
      UpdateDomainStatusLine();
      return;
    }
    // The map scrolls under the menu: what it saved of the screen is stale.
    DropScreenSave();
  } else if (s_was_modal) {
    s_was_modal = 0;
    fDomainRedraw = 1;
  }
  // The map's buttons come back in the map's own layer once nothing covers
  // it, however the main panel was closed.
  if (g_map_buttons_away && cntModalMenus == 0 && !domain_screen().MapCovered()) {
    g_map_buttons_away = false;
    add_fixed_regions(true);
  }
  // The advisors' chamber covers the map.
  if (AdvisorsOpen()) return;
  // A network game keeps its chat box shown.
  if (network) front_end().ShowChatBox();
  fSeeHidden = HomeRegentSeesHidden() ? 1 : 0;
  // A click.
  if (fMouseClick) {
    fMouseClick = 0;
    DomainMapClick(iMouseX, iMouseY, iMouseButton == 2 ? 2 : 1);
  }
  // The view: realm choice, keys, zoom, glide, panel slide and limits.
  bool moved = DomainViewStep();
  // The clear timer.
  if (g_clear_flag && get_ticks() >= g_clear_tick) fire_clear_timer();
  // The side panel is repainted when it slides or was asked for.
  const bool repaint_panel = iPanelWidth != iPanelWidthTarget || fDomainRedraw || fPanelRepaint;
  // The map view: the marching stacks step on, then the map is drawn. A
  // landing that starts a battle ends the frame before the drawing. The
  // paint's time, which lengthens a network game's action window, counts
  // the march with the drawing.
  if (moved || fDomainRedraw) {
    tPaintStart = static_cast<int32_t>(get_ticks());
    ++nPaints;
    fDomainRedraw = 0;
    if (MarchMapUnits()) return;
    DomainMapRepaint();
    tPaintTotal += static_cast<int32_t>(get_ticks()) - tPaintStart;
  }
  // The status line.
  UpdateDomainStatusLine();
  // The side panel and the phase's work.
  if (repaint_panel && !fJoinPromptOpen) {
    fPanelRepaint = 0;
    const uint32_t t0 = get_ticks();
    hide_cursor();
    const int r = DomainScreenPaint();
    show_cursor();
    tPaintTotal += static_cast<int32_t>(get_ticks() - t0);
    if (r == 1) return;
  }
  // The press flash.
  if (fPanelPressed && g_pictures.pressed)
    BlitBitmap(PanelPressPoint[0], PanelPressPoint[1], g_pictures.pressed, 0, 0, 48, 48);
  // The last view, and the tutorial's text.
  g_last_view[0] = iMapOriginX;
  g_last_view[1] = iMapOriginY;
  g_last_view[2] = iMapZoom;
  if (fTutorialGame && (moved || repaint_panel) && iStartCountdown == 0) ShowTutorialStep(0);
  // Two home stacks that met: the prompt is shown, the meeting's sound
  // plays, and the answer is awaited last.
  const bool asking = join_prompt();
  play_pending_sound();
  start_up_countdown();
  // The special links after a map reload.
  if (fMapReloaded) {
    fMapReloaded = 0;
    for (int p = 1; p <= LAST_PROVINCE; ++p) DrawProvinceLinks(p);
  }
  if (asking) await_join_answer();
}

namespace dv {
void reset_domain_screen_state() {
  iViewCentreX = 1100;
  iViewCentreY = 1664;
  iMapOriginX = iMapOriginY = 0;
  iMapZoom = ZOOM_ONE;
  iMapZoomTarget = 0;
  iMapZoomMax = ZOOM_MAX_ADMIN;
  iScrollTargetX = iScrollTargetY = 0;
  iGlideSpeedX = iGlideSpeedY = iKeySpeedX = iKeySpeedY = 0;
  iPanelWidth = iPanelWidthTarget = 192;
  iPanelSpeed = 0;
  fDomainRedraw = 1;
  fPanelRepaint = 0;
  iSelectedUnit = -1;
  iInfoUnit = iInfoHolding = iInfoProvince = iArrivedUnit = 0;
  iPickedProvince = 0;
  iUnitHitCursor = 0;
  iPendingSound = 0;
  iStartCountdown = -1;
  fFirstStart = 1;
  fGameOver = fRealmChosen = fGameInProgress = fSeeHidden = fMapReloaded = fSmallMap = fRealmFilter = 0;
  for (int& k : ShowHoldingKind) k = 0;
  for (int k : {93, 94, 95, 96, 97, 98, 115, 116, 117, 118, 119, 120, 121}) ShowHoldingKind[k] = 1;
  TaxRevealCount = 0;
  for (int& a : AdminButtonLit) a = 0;
  JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
  fJoinPromptOpen = 0;
  fPanelPressed = 0;
  iActionTimeLimit = 3;
  tRoundStart = tRoundPause = iRoundBar = 0;
  tPaintStart = tPaintTotal = nPaints = 0;
  fStatusRefresh = 0;
  TargetUnit = TargetProvince = 0;
  g_pictures = DomainPictures{};
  g_screen_up = false;
  g_scroll_sound_on = 0;
  g_clear_flag = nullptr;
  g_last_view[0] = g_last_view[1] = g_last_view[2] = -1;
}
}  // namespace dv

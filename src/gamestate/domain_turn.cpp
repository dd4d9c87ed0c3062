#include "gamestate/domain_turn.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/tutorial_pages.h"

#include "ui/text.h"
#include "gamestate/site_screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/advisors.h"
#include "gamestate/arrival.h"
#include "gamestate/new_game.h"
#include "gamestate/rules_level.h"
#include "gamestate/domain_draw.h"
#include "gamestate/domain_screen.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/save_screens.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/realm.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"

int32_t AIRound = 1;
int32_t RealmOrderCursor = 0;
int16_t ActionsDoneFlag = 0;
int32_t fStartActions = 0;
int32_t iPhaseAfterReport = DOMAIN_PHASE_START_TURN;
int32_t fRefreshDomainScreen = 0;
int32_t iTutorialStage = 0, iTutorialPage = 0;
int32_t ActionEnabled[ACTION_CODES] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
int32_t TutorialActionEnabled[ACTION_CODES] = {};
int32_t fTutorialGame = 0;
int32_t ActingRegent = 0;
int32_t ActingCharacterState = 0;
int32_t PlacesInUse = 0;
int32_t UnitsInUse = 0;

int32_t& RulesLevelWord() { return lRulesLevelWord; }

namespace {
DomainServices g_null_services;
DomainServices* g_services = &g_null_services;

}  // namespace

DomainServices& domain_services() { return *g_services; }
void set_domain_services(DomainServices* services) { g_services = services ? services : &g_null_services; }

// ---- default services ----

void DomainServices::DoNPCAdmin() {
  // Without the realm subsystem nothing is administered and the order of the
  // last turn stays.
  realm_actions().DoNPCAdmin();
}

void DomainServices::RandomEventTurn() {
  for (int32_t& top : ListTopRow) top = 1;
  ::RandomEventTurn();
}

void DomainServices::DrawCastlePayments() { ::DrawCastlePayments(); }
void DomainServices::UpdatingFortify() { ::UpdatingFortify(); }
void DomainServices::EndOfDomainTurn() { ::EndOfDomainTurn(); }

bool DomainServices::AdvisorsOpen() { return ::AdvisorsOpen(); }

void DomainServices::PaintSidePanel(int phase) { PaintDomainSidePanel(phase); }
void DomainServices::PaintAdministration() { PaintDomainSidePanel(iDomainPhase); }
void DomainServices::EndTurnButton() { ::EndTurnButton(); }
void DomainServices::DeletePanelRegions() { DeleteAdminRegions(); }

void DomainServices::SetDomainPanelMode(int mode, int quiet) {
  static int last_mode = 2;
  // A realm-map panel set up (or the site screen closed back to the map)
  // ends any preparation of the party's inventories.
  items().SetInventoryPrepMode(0);
  fPanelPressed = 0;
  if (!quiet) PressFlash();
  if (mode == DOMAIN_PHASE_LAST_PANEL) mode = last_mode;
  if (mode < DOMAIN_PHASE_ADMIN || mode > DOMAIN_PHASE_ARMIES) return;
  if (mode >= DOMAIN_PHASE_FINANCES) last_mode = mode;
  if (mode == DOMAIN_PHASE_MAP) {
    iPanelWidthTarget = 144;
    iMapZoomMax = ZOOM_MAX_MAP;
    if (iMapZoom > ZOOM_MAX_MAP) iMapZoomTarget = ZOOM_MAX_MAP;
  } else {
    iDomainPhase = mode;
    iPanelWidthTarget = mode == DOMAIN_PHASE_ADMIN ? 192 : 352;
  }
  fPanelRepaint = 1;
  fDomainRedraw = 1;
}

int DomainServices::DoNPCAction() {
  const int r = realm_actions().DoNPCAction();
  if (r >= 0) return r;
  // Without the realm subsystem (tests of the turn alone): every realm,
  // the home realm too, passes its three action turns, one walk per call;
  // no stack marches.
  ActingRealm = NO_ACTING_REALM;
  fPanelRepaint = 1;
  if (ActionTurn < 4) ++ActionTurn;
  ++AIRound;
  if (AIRound > 3) {
    AIRound = 3;
    ActionTurn = 4;
    ActionsDoneFlag = 1;
  }
  return 0;
}

void DomainServices::ForceEndActionTurn() { realm_actions().ForceEndActionTurn(); }

int DomainServices::CheckUnitArrival(int unit, int join_only) {
  return ::CheckUnitArrival(unit, join_only);
}
void DomainServices::WithdrawLosingUnit(int send) { ::WithdrawLosingUnit(send); }

bool DomainServices::CanEnterProvince(int realm_id, int owner, int p) {
  const int r = realm_actions().CanEnterProvince(realm_id, owner, p);
  return r != 0;  // -1: no realm AI to ask, every province may be entered
}

int DomainServices::npc_move(int from) {
  // Without the realm subsystem's mover no stack can be sent anywhere.
  return realm_actions().npc_move(from) > 0 ? 1 : 0;
}

void DomainServices::IdleTick() {
  // Without a modal pass to wait in, the join prompt is answered with no.
  fJoinPromptOpen = 0;
  JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
}

int DomainServices::PlaySound(int id, int range, int volume) { return sound().play(id, range, volume); }
void DomainServices::StopSound(int tag) { sound().stop(50250, tag); }
int DomainServices::ThingSoundId(int kind, int which) { return sound().thing_sound_id(kind, which); }

void DomainServices::LoadDomainPalette() {
  load_palette("nova_l");
  // Shading and colour remaps of the realm map's screens follow this
  // palette's own colours.
  scenes().InitShadeTable("nova_l");
}

bool DomainServices::IsMultiPlayerGame() { return net_session().IsMultiPlayerGame(); }
void DomainServices::Sync(int point) {
  NetSession& n = net_session();
  if (!n.IsMultiPlayerGame()) return;
  n.StartSync(point);
  n.CheckSync(point, true, true);
}
int DomainServices::RealmPlayerId(int realm) { return net_session().RealmPlayerId(realm); }
void DomainServices::FinalizeNetworkGame() { net_session().Finalize(); }

// ---- the phase machine ----

namespace {

void draw_panel_background() {
  const DomainPictures& pics = domain_pictures();
  if (pics.panel_bk) BlitOpaque(0, 0, pics.panel_bk, 352 - iPanelWidth, 0, iPanelWidth, 480);
}

// Removes realms' pictures and loads every unit's picture anew.
void refresh_domain_screen() {
  if (IsMenuOpen(MENU_DOMAIN)) CloseMenu(MENU_DOMAIN);
  OpenMenu(MENU_DOMAIN);
  DeleteDomainRegions();
  AddDomainRegions();
  LoadUnitPictures();
}

void action_phase_frame_ai(int& result) {
  if (iPanelWidth != 144 || cntModalMenus != 0 || iStartCountdown != 0 || fGameOver) return;
  if (domain_services().DoNPCAction() != 0) {
    result = 1;
    return;
  }
  if (cntModalMenus == 0) ShowNextDomainEvent();
}

}  // namespace

bool AutosaveTurn() {
  // The new autosave replaces the old one only once it is complete.
  return WriteAutosave();
}

void StartOfDomainTurn() {
  DomainServices& s = domain_services();
  if (fRefreshDomainScreen) {
    fRefreshDomainScreen = 0;
    refresh_domain_screen();
  }
  s.RandomEventTurn();
  s.DoNPCAdmin();
  s.DrawCastlePayments();
  if (!AutosaveTurn() && fVerbose) LogLine("StartOfDomainTurn: the autosave could not be written");
  if (fVerbose) {
    LogLine("=============================================");
    LogLineF("===          START OF TURN %02d           ===", static_cast<int>(iTurn));
    LogLine("=============================================");
  }
}

void ResetToAdministration() {
  iTutorialStage = 1;
  iTutorialPage = 0;
  ActionTurn = 1;
  AIRound = 1;
  RealmOrderCursor = 0;
  iDomainPhase = DOMAIN_PHASE_ADMIN;
  ActionsDoneFlag = 0;
  iPanelWidth = iPanelWidthTarget = 192;
  iMapZoomMax = ZOOM_MAX_ADMIN;
  enable_regions(REGION_ADMIN, 1);
  enable_regions(REGION_ACTION_BAR, 0);
  enable_regions(REGION_COLLECT, 1);
  enable_regions(REGION_END, 0);
  enable_regions(REGION_PANEL3, 1);
  enable_regions(REGION_MAP, 1);
  iStartCountdown = -1;
  fDomainRedraw = 1;
}

void TakeOverOccupiedProvinces() {
  if (rules_level() >= 2 || fTutorialGame || !home_valid()) return;
  DomainServices& s = domain_services();
  if (s.IsMultiPlayerGame()) s.Sync(7);
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (static_cast<int>(province[p].realm2()) != HomeRealm) continue;
    const int former = static_cast<int>(province[p].owner());
    PublishMapField(MAP_PROVINCE, PF_OWNER, p, HomeRealm, 1);
    PublishMapField(MAP_PROVINCE, PF_REALM2, p, 0, 1);
    PublishMapField(MAP_PROVINCE, PF_MAP_CHANGED, HomeRealm, former, 1);
  }
}

void EnterActionPhase() {
  DomainServices& s = domain_services();
  fStartActions = 0;
  TakeOverOccupiedProvinces();
  s.UpdatingFortify();
  iTutorialStage = 2;
  iTutorialPage = 0;
  for (int a = 0; a < MATRIX_COLUMNS; ++a)
    for (int b = 0; b < MATRIX_COLUMNS; ++b)
      if ((RealmStatus[a][b] & 0x0F) == 1) RealmStatus[a][b] = 2;
  if (home_valid()) {
    const RealmRecord& r = realm[HomeRealm];
    PublishMapField(MAP_REALM, RF_INCOME, HomeRealm, r.income, 1);
    PublishMapField(MAP_REALM, RF_TREASURY, HomeRealm, r.treasury, 1);
    if (fVerbose)
      LogLineF("PLAYER FINANCIAL INFO - %s  treasury:%ld  income:%ld", RealmNameText(HomeRealm),
               static_cast<long>(r.treasury), static_cast<long>(r.income));
  }
  if (RulesLevelWord() & 0x100) {
    RulesLevelWord() &= 0xFF;
    LoadActionIconBar();
  }
  AddActionIconRegions();
  ActingRealm = NO_ACTING_REALM;
  ActionTurn = 1;
  AIRound = 1;
  RealmOrderCursor = 0;
}

void RecomputeActionEnabled() {
  const bool home = home_valid();
  const int own_regent = home ? static_cast<int>(realm[HomeRealm].regent()) : -1;
  const bool is_ruler = home && ActingRegent == own_regent;
  int a = 0, b = 0;
  if (ValidRegent(ActingRegent)) {
    a = static_cast<int>(regents[ActingRegent].class1());
    b = static_cast<int>(regents[ActingRegent].class2());
  }
  UnitsInUse = 1;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0) ++UnitsInUse;
  ActionEnabled[1] = domain_services().IsMultiPlayerGame() ? 0 : 1;
  ActionEnabled[3] = ActionEnabled[11] = ActionEnabled[12] = is_ruler;
  ActionEnabled[5] = PlacesInUse < 990;
  ActionEnabled[6] = is_ruler && ActionTurn < 3;
  ActionEnabled[7] = home && realm[HomeRealm].court() != 0;
  ActionEnabled[9] = a == 5 || a == 7 || b == 5 || b == 7;
  ActionEnabled[13] = ActionEnabled[15] = is_ruler && UnitsInUse <= 990;
  ActionEnabled[14] = ActingCharacterState == 0;
  ActionEnabled[16] = a == 4 || a == 5 || a == 7 || b == 4 || b == 5 || b == 7;
  // A tutorial offers what its page teaches: the pages' first mark set is
  // the action set (marks past the last action code change nothing).
  if (fTutorialGame) {
    for (int k = 0; k < ACTION_CODES; ++k) TutorialActionEnabled[k] = k < TEXT_MARKS ? TextMarksA[k] : 0;
    std::memcpy(ActionEnabled, TutorialActionEnabled, sizeof ActionEnabled);
  }
}

int DomainScreenPaint() {
  DomainServices& s = domain_services();
  // No realm is played: only the panel's background. The realm choice
  // paints without one: it picks the first realm itself.
  if ((HomeRealm <= 0 || ActingRegent == 0) && iDomainPhase != DOMAIN_PHASE_REALM_CHOICE) {
    draw_panel_background();
    return 0;
  }
  // The side panel's per-frame regions come back with its painting.
  s.DeletePanelRegions();
  fRedrawPanels = 1;
  // Realm choice and site list; a network game's claim waits for the
  // other players' choices.
  if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE && RealmRosterWaiting()) RealmRosterTick();
  if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE) {
    PaintRealmChoice();
    return 0;
  }
  if (iDomainPhase == DOMAIN_PHASE_SITE_LIST) {
    PaintAdventureScreen();
    return 0;
  }
  // The three walks are over: the end of the turn.
  if (iDomainPhase == DOMAIN_PHASE_MAP && ActionsDoneFlag) {
    s.EndOfDomainTurn();
    return 0;
  }
  // The turn advance and its report.
  if (iDomainPhase == DOMAIN_PHASE_END_TURN) {
    AdvanceTurn();
    iDomainPhase = DOMAIN_PHASE_REPORT;
    // The events already shown go; the report's opening compacts the queue,
    // which keeps the events of the turn's end (a friendship cooled, a
    // castle finished) for the dialog of the next action phase.
    DropShownEvents();
    // Noted before the report opens, so that a report closed at once finds it.
    iPhaseAfterReport = DOMAIN_PHASE_START_TURN;
    OpenAdvisors(0);
    return 0;
  }
  // The report is open: nothing more to paint.
  if (iDomainPhase == DOMAIN_PHASE_REPORT) return 0;
  // A new or resumed turn goes back to the administration.
  if (iDomainPhase == DOMAIN_PHASE_START_TURN || iDomainPhase == DOMAIN_PHASE_RESUME) {
    if (iDomainPhase == DOMAIN_PHASE_START_TURN) StartOfDomainTurn();
    ResetToAdministration();
    return 0;
  }
  // The action phase.
  if (iDomainPhase == DOMAIN_PHASE_MAP) {
    if (fStartActions) EnterActionPhase();
    RecomputeActionEnabled();
    s.PaintSidePanel(DOMAIN_PHASE_MAP);
    if (RulesLevelWord() & 0x100) {
      RulesLevelWord() &= 0xFF;
      LoadActionIconBar();
      AddActionIconRegions();
    }
    int result = 0;
    action_phase_frame_ai(result);
    return result;
  }
  // The administration.
  if (fRealmFilter) {
    s.PaintSidePanel(iDomainPhase);
  } else if (rules_level() == 0 && TaxRevealCount == 0) {
    draw_panel_background();
    present_rect(0, 0, 0, iPanelWidth, 480, 0);
    // A tutorial's pages for the administration are read before the
    // painter ends it (the last one may end the tutorial itself).
    const bool lesson = fTutorialGame && HasTutorialPage(iTutorialStage + iTurn * 5, iTutorialPage);
    if (!lesson) s.EndTurnButton();
  } else {
    s.PaintAdministration();
  }
  return 0;
}

namespace dv {
void reset_domain_turn_state() {
  AIRound = 1;
  RealmOrderCursor = 0;
  ActionsDoneFlag = 0;
  fStartActions = 0;
  iPhaseAfterReport = DOMAIN_PHASE_START_TURN;
  fRefreshDomainScreen = 0;
  iTutorialStage = iTutorialPage = 0;
  ActionEnabled[0] = 0;
  for (int i = 1; i < ACTION_CODES; ++i) ActionEnabled[i] = 1;
  std::memset(TutorialActionEnabled, 0, sizeof TutorialActionEnabled);
  fTutorialGame = 0;
  ActingRegent = 0;
  ActingCharacterState = 0;
  PlacesInUse = UnitsInUse = 0;
  g_services = &g_null_services;
  dv::reset_admin_state();
  dv::reset_admin_pictures();
  dv::reset_province_rules_state();
  dv::reset_random_event_state();
  dv::reset_new_game_state();
  dv::reset_advisors_state();
  dv::reset_arrival_state();
}
}  // namespace dv

#include "domain/domain_phases.h"

#include <algorithm>
#include <cstring>

#include "domain/advisors.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "domain/new_game.h"
#include "domain/save_screens.h"
#include "domain/site_screen.h"
#include "domain/admin_panel.h"
#include "domain/battle_panels.h"
#include "gamestate/arrival.h"
#include "gamestate/events.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "platform/display.h"
#include "platform/log.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"
#include "gamestate/domain_turn.h"
#include "platform/services/domain_screen.h"
#include "platform/services/realm.h"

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
  if (DoNPCAction() != 0) {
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
  if (fRefreshDomainScreen) {
    fRefreshDomainScreen = 0;
    refresh_domain_screen();
  }
  // The administration's lists of the new turn open at their top rows.
  for (int32_t& top : ListTopRow) top = 1;
  RandomEventTurn();
  realm_actions().DoNPCAdmin();
  DrawCastlePayments();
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

void EnterActionPhase() {
  fStartActions = 0;
  TakeOverOccupiedProvinces();
  UpdatingFortify();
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
  if (RulesLayoutChanged()) {
    ClearRulesLayoutChange();
    LoadActionIconBar();
  }
  AddActionIconRegions();
  ActingRealm = NO_ACTING_REALM;
  ActionTurn = 1;
  AIRound = 1;
  RealmOrderCursor = 0;
}

int DomainScreenPaint() {
  // No realm is played: only the panel's background. The realm choice
  // paints without one: it picks the first realm itself.
  if ((HomeRealm <= 0 || ActingRegent == 0) && iDomainPhase != DOMAIN_PHASE_REALM_CHOICE) {
    draw_panel_background();
    return 0;
  }
  // The side panel's per-frame regions come back with its painting.
  DeleteAdminRegions();
  fRedrawPanels = 1;
  // Realm choice and site list; a network game's claim waits for the
  // other players' choices.
  if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE && RealmRosterWaiting()) RealmRosterTick();
  if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE) {
    PaintRealmChoice();
    return 0;
  }
  if (iDomainPhase == DOMAIN_PHASE_SITE_LIST) {
    if (PaintAdventureScreen()) AdventureScreenStep();
    return 0;
  }
  // The three walks are over: the end of the turn.
  if (iDomainPhase == DOMAIN_PHASE_MAP && ActionsDoneFlag) {
    EndOfDomainTurn();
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
    // A changed rules level gives the action bar its layout before it is
    // painted.
    if (RulesLayoutChanged()) {
      ClearRulesLayoutChange();
      LoadActionIconBar();
      AddActionIconRegions();
    }
    PaintDomainSidePanel(DOMAIN_PHASE_MAP);
    int result = 0;
    action_phase_frame_ai(result);
    return result;
  }
  // The administration.
  if (fRealmFilter) {
    PaintDomainSidePanel(iDomainPhase);
  } else if (RulesLevel() == 0 && TaxRevealCount == 0) {
    draw_panel_background();
    present_rect(0, 0, 0, iPanelWidth, 480, 0);
    // The stewards keep the accounts at this level, in a tutorial game too:
    // its lessons of the administration belong to the higher levels.
    EndTurnButton();
  } else {
    const int revealed = TaxRevealCount;
    PrepareAdministration();
    PaintDomainSidePanel(iDomainPhase);
    AdvanceTaxReveal();
    // At rules level 0 End is not offered: the administration ends the turn
    // itself once the collection's reveal has shown its last row.
    if (RulesLevel() == 0 && TaxRevealCount != revealed && TaxRevealCount >= TaxRowIndex) EndTurnButton();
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
  ActionEnabled[ACTION_NONE] = 0;
  for (int i = 1; i < ACTION_CODES; ++i) ActionEnabled[i] = 1;
  std::memset(TutorialActionEnabled, 0, sizeof TutorialActionEnabled);
  fTutorialGame = 0;
  ActingRegent = 0;
  ActingCharacterState = 0;
  PlayersAwaited = 0;
  PlacesInUse = UnitsInUse = 0;
  dv::reset_admin_state();
  dv::reset_admin_pictures();
  dv::reset_province_rules_state();
  dv::reset_random_event_state();
  dv::reset_new_game_state();
  dv::reset_advisors_state();
  dv::reset_arrival_state();
  dv::reset_battle_panels();
}
}  // namespace dv

// The domain turn: the phase word of the domain screen and the one-shot work
// of each phase (start of turn with its autosave, reset to the
// administration, entry of the action phase with the takeovers, the turn
// advance). What the turn shows on the realm map it asks of the DomainScreen
// service (platform/services/domain_screen.h).
#pragma once
#include <cstdint>

#include "gamestate/rules_level.h"

// ---- phase values of iDomainPhase ----
enum DomainPhase : int32_t {
  DOMAIN_PHASE_ADMIN = 0,
  DOMAIN_PHASE_MAP = 1,
  // The administration's wider panels: finances, provinces, occupations and
  // armies; the value 99 asked of SetDomainPanelMode re-selects the last of
  // them that was shown.
  DOMAIN_PHASE_FINANCES = 2,
  DOMAIN_PHASE_PROVINCES = 3,
  DOMAIN_PHASE_OCCUPATIONS = 4,
  DOMAIN_PHASE_ARMIES = 5,
  DOMAIN_PHASE_REALM_CHOICE = 6,
  DOMAIN_PHASE_SITE_LIST = 7,
  DOMAIN_PHASE_END_TURN = 8,
  DOMAIN_PHASE_REPORT = 9,
  DOMAIN_PHASE_START_TURN = 10,
  DOMAIN_PHASE_RESUME = 11,
  DOMAIN_PHASE_LAST_PANEL = 99,
  DOMAIN_PHASE_OUTSIDE = 999,
};

// Item ids of the fixed regions of the domain screen, switched as groups.
enum DomainRegionGroup : int {
  REGION_ADMIN = 1001,
  REGION_ACTION_BAR = 1002,
  REGION_COLLECT = 1005,
  REGION_END = 1006,
  REGION_PANEL3 = 1007,
  REGION_MAP = 1008,
};

// The domain actions of the action bar, by code; the action table goes on
// past them with rows that only hold help texts.
enum DomainActionCode : int {
  ACTION_NONE = 0,
  ACTION_ADVENTURE = 1,
  ACTION_LOYALTY = 2,
  ACTION_ROAD = 3,
  ACTION_CONTEST_HOLDING = 4,
  ACTION_CREATE_HOLDING = 5,
  ACTION_DECLARE_WAR = 6,
  ACTION_DIPLOMACY = 7,
  ACTION_INVESTIGATE = 8,
  ACTION_SOURCE_LINK = 9,
  ACTION_CASTLE = 10,
  ACTION_PASS = 11,
  ACTION_CLAIM = 12,
  ACTION_RECRUIT = 13,
  ACTION_CHOOSE_REGENT = 14,
  ACTION_MUSTER = 15,
  ACTION_REALM_SPELL = 16,
  ACTION_RULE = 17,
  ACTION_TRADE_ROUTE = 18,
};
constexpr int ACTION_CODES = 19;

// The domain actions whose help the administration's buttons show on a
// help click: Collect, End, and the panel modes 2..5 (0: none).
constexpr int ACTION_HELP_COLLECT = 23, ACTION_HELP_END = 24;
constexpr int PanelModeHelpAction(int mode) {
  switch (mode) {
    case 2: return 20;
    case 3: return 19;
    case 4: return 25;
    case 5: return 21;
    default: return 0;
  }
}
constexpr int NO_ACTING_REALM = 99;

// ---- turn state (iDomainPhase, iTurn, ActionTurn, HomeRealm and ActingRealm
// live with the records) ----
extern int32_t AIRound;
extern int32_t RealmOrderCursor;
extern int16_t ActionsDoneFlag;
extern int32_t fStartActions;
extern int32_t iPhaseAfterReport;
extern int32_t fRefreshDomainScreen;
extern int32_t iTutorialStage, iTutorialPage;
extern int32_t ActionEnabled[ACTION_CODES];
extern int32_t TutorialActionEnabled[ACTION_CODES];
extern int32_t fTutorialGame;
// The regent who takes the home realm's next action (0 none), and the state
// of the acting character's action.
extern int32_t ActingRegent;
extern int32_t ActingCharacterState;
// How many players a network game's action round still waits for, as the
// last look at the round's sync point found them (0 none; a machine not
// the master reads 2 until the master's go): the status line's wait.
extern int32_t PlayersAwaited;
// Holding and unit records in use (counted at the end of a turn).
extern int32_t PlacesInUse;
extern int32_t UnitsInUse;

// Panel mode 0..5 of the realm map's side panel (99: the last non-zero
// one); quiet: no press flash and no help click (a mode set by the game, not
// by a button).
void SetDomainPanelMode(int mode, int quiet);
// One step of the action phase's walks (the realm AI's and the player's
// action turns, through RealmService); non-zero when a field battle scene
// started. Without the realm subsystem every realm passes its three action
// turns, one walk per call.
int DoNPCAction();
// A network game's sync point met (nothing outside a network game).
void SyncNetworkGame(int point);
// The join prompt answered with no (a modal pass with nobody to answer it).
void DeclineJoinPrompt();

// The turn's rules the phase machine (domain/domain_phases.h) runs, each
// also reached directly by tests.
void RecomputeActionEnabled();
// Takes over the provinces the home realm occupies (rules levels 0 and 1,
// outside a tutorial).
void TakeOverOccupiedProvinces();

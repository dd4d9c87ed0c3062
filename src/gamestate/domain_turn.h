// The domain turn: the phase word of the domain screen and the one-shot work
// of each phase (start of turn with its autosave, reset to the
// administration, entry of the action phase with the takeovers, the turn
// advance), and the services of the realm map that other parts of the game
// supply (events, income, the turn report, the realm AI, sounds, panels).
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

// What the domain turn asks of the rest of the game. The defaults are what
// the turn does while those parts are missing: each does the least that lets
// a turn go round.
class DomainServices {
 public:
  virtual ~DomainServices() = default;
  // ---- the turn ----
  virtual void RandomEventTurn();
  // Income, upkeep and regency of every realm and the new RealmOrder (the
  // realm AI's, through RealmService).
  virtual void DoNPCAdmin();
  virtual void DrawCastlePayments();
  virtual void UpdatingFortify();
  // The end of the turn; must leave phase 8.
  virtual void EndOfDomainTurn();
  // The side panel of the given phase (the administration, the action bar).
  virtual void PaintSidePanel(int phase);
  // The administration panel of phases 0 and 2..5.
  virtual void PaintAdministration();
  // Panel mode 0..5 (99: the last non-zero one).
  virtual void SetDomainPanelMode(int mode, int quiet);
  // One step of the action phase's walks (the realm AI's and the player's
  // action turns, through RealmService); non-zero when a field battle scene
  // started.
  virtual int DoNPCAction();
  // The timed action window ran out: the open dialogs of the action are
  // answered and the home realm's action turn ends.
  virtual void ForceEndActionTurn();
  // A modal wait's pass (the join prompt).
  virtual void IdleTick();
  // A unit reached its province (join offers, battles); the loser of the
  // pending battle withdraws (gamestate/arrival.h).
  virtual int CheckUnitArrival(int unit, int join_only);
  virtual void WithdrawLosingUnit(int send);
  virtual bool CanEnterProvince(int realm, int owner, int province);
  // Moves the TargetUnit's stack from the province toward TargetProvince;
  // 0 when it refused.
  virtual int npc_move(int from_province);
  // Removes the realm-filter list's and the side panel's per-frame regions.
  virtual void DeletePanelRegions();
  // ---- sound ----
  virtual int PlaySound(int id, int range, int volume);
  // Stops the map's scroll loop of that tag.
  virtual void StopSound(int tag);
  virtual int ThingSoundId(int kind, int which);
  // ---- screens of other parts ----
  virtual void ShowMainPanel() {}
  // True while the main panel or the adventure-site choice covers the map.
  virtual bool MapCovered() { return false; }
  // The defeat panel drawn by the paint handler; waits until it is closed.
  virtual void ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t)) {}
  // The notice that a realm has fallen; waits until it is closed.
  virtual void ShowRealmFallenNotice(int realm) {}
  // A notice with a blank title; waits until it is closed.
  virtual void ShowNotice(const char* text) {}
  // The same with a title of its own.
  virtual void ShowTitledNotice(const char* title, const char* text) {}
  virtual void ShowUnitWarCard(int unit) {}
  // The card of a unit type (0..92) in a realm's colours.
  virtual void ShowUnitTypeCard(int type, int realm) {}
  virtual void ShowStatCard(int character, int realm) {}
  // The realm whose colours the next statistics card wears: who opens an
  // inventory sets it for the inventory's flip over to the card, which
  // shows the card in the colours set last (ShowStatCardAsSet).
  virtual void SetStatCardRealm(int realm) {}
  virtual void ShowStatCardAsSet(int character) {}
  virtual void JoinOnlineService() {}
  virtual void LoadDomainPalette();
  // The scenario screens (game types 2 and 3).
  virtual void OpenScenarioScreen(int game_type) {}
  // ---- network game ----
  virtual bool IsMultiPlayerGame();
  // The network session's: a sync point met, the player holding a realm,
  // the end of the network game.
  virtual void Sync(int point);
  virtual int RealmPlayerId(int realm);
  virtual void FinalizeNetworkGame();
};

DomainServices& domain_services();
// Installs the services (null: the defaults). The caller keeps ownership.
void set_domain_services(DomainServices* services);

// The turn's rules the phase machine (domain/domain_phases.h) runs, each
// also reached directly by tests.
void RecomputeActionEnabled();
// Takes over the provinces the home realm occupies (rules levels 0 and 1,
// outside a tutorial).
void TakeOverOccupiedProvinces();

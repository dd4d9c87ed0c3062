// The action phase's three walks over the turn's realm order: each call
// lets one realm take its turn, hands the turn to the player when the walk
// reaches the home realm and waits until the player's action has moved the
// action turn on, and after each walk lets the marching stacks arrive. The
// realm subsystem's service for the game state lives here too.
#include <cstring>

#include "gamestate/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "platform/log.h"
#include "platform/services/realm.h"
#include "realm/actions.h"
#include "realm/option_panels.h"
#include "realm/realm_ai.h"

int32_t MovementPhaseFlag = 0;

namespace {

// Unit scans of this movement phase that found a stack still on its way;
// a scan in which no stack moved lets the walk go on, so that a stack whose
// arrival nothing handles cannot hold the turn.
int32_t g_stuck_scans = 0;

int movement_phase() {
  if (!MovementPhaseFlag) {
    MovementPhaseFlag = 1;
    g_stuck_scans = 0;
  }
  DomainServices& s = domain_services();
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& r = units[u];
    const int owner = static_cast<int>(r.Realm());
    if (r.not_head() || owner == 0 || r.province() == 0 || r.picture < 0) continue;
    if (owner < MATRIX_COLUMNS && !realm[owner].in_play()) continue;
    const uint32_t before = r.w0 ^ (r.w1 << 1);
    const int bits = s.CheckUnitArrival(u, 0);
    if (bits & 1) {
      RealmOrderCursor = 34;
      MovementPhaseFlag = 0;
      return 1;
    }
    const bool moved = (units[u].w0 ^ (units[u].w1 << 1)) != before;
    if ((bits & 2) || (units[u].DestProvince() != 0 && moved && g_stuck_scans < 10000)) {
      ++g_stuck_scans;
      RealmOrderCursor = 34;
      fDomainRedraw = 1;
      return 0;
    }
  }
  MovementPhaseFlag = 0;
  ++AIRoundCounter;
  RealmOrderCursor = 0;
  if (AIRoundCounter >= 4) {
    AIRoundCounter = 1;
    ActionsDoneFlag = 1;
    fPanelRepaint = 1;
    ActingRealm = NO_ACTING_REALM;
    AIRound = 1;
  }
  return 0;
}

}  // namespace

namespace {
int walk_step() {
  if (ActionsDoneFlag) return 0;
  if (!MovementPhaseFlag) {
    // The player has not finished the action of this action turn.
    if (ActingRealm == HomeRealm && ActionTurn == AIRound && ActionTurn < 4) return 0;
    AIRound = ActionTurn;
    while (true) {
      ++RealmOrderCursor;
      if (RealmOrderCursor >= 35) break;
      const int r = RealmOrder[RealmOrderCursor];
      ActingRealm = static_cast<int8_t>(r);
      if (r < 1 || r > 34 || !realm[r].in_play()) continue;
      if (fVerbose)
        LogLineF("--------    %d #%d: start of %s turn (GB:%d R:%d)    --------", 34,
                 static_cast<int>(RealmOrderCursor), RealmNameText(r), static_cast<int>(realm[r].treasury),
                 static_cast<int>(realm[r].regency));
      if (r == HomeRealm) {
        // The player takes the action of this action turn.
        iPendingSound = 32366;
        fDomainRedraw = 1;
        fPanelRepaint = 1;
        return 0;
      }
      fDomainRedraw = 1;
      // stand-in: a computer-run realm (and another player's realm) passes
      // its turn until the realm AI exists.
      if (fVerbose)
        LogLineF("--------    %d end of %s turn (GB:%d R:%d)    --------", 43, RealmNameText(r),
                 static_cast<int>(realm[r].treasury), static_cast<int>(realm[r].regency));
      return 0;
    }
  }
  return movement_phase();
}
}  // namespace

int RealmActionWalk() {
  if (ActionsDoneFlag) return 0;
  if (!MovementPhaseFlag && ActingRealm == HomeRealm && ActionTurn == AIRound && ActionTurn < 4) return 0;
  // Every step but the wait for the player asks for the next: the side
  // panel repaints, and with it the walk goes on.
  fPanelRepaint = 1;
  return walk_step();
}

void InstallRealmActions() {
  set_realm_actions(&RealmAIService());
  RegisterOptionPanels();
}

namespace dv {
void reset_realm_actions_state() {
  ActionCode = 0;
  ActionGoldCost = ActionRegencyCost = -2;
  ActionGoldCredit = 0;
  ActionSelection = 99;
  ActionTarget = 0;
  SelectionCount = CostsConfirmed = CancelEnabled = DoneEnabled = 0;
  RollIndex = -1;
  RollToPerform = OppositionRoll = 99;
  RollTimer = RollStarted = RollTextX = RollTextY = 0;
  std::memset(fRollResult, 0, sizeof fRollResult);
  OppositionRegency = 0;
  ActionProvince = 0;
  ActionUnit = 0;
  std::memset(FormChoices, 0, sizeof FormChoices);
  OpenForm = 0;
  std::memset(UnitList, 0, sizeof UnitList);
  std::memset(TargetFlags, 0, sizeof TargetFlags);
  TargetFlagCount = PickCounter = 0;
  ExtraGold = ExtraAmount = 0;
  std::memset(ProvincePicks, 0, sizeof ProvincePicks);
  for (int32_t& f : FirstRow) f = 1;
  MusterPanelFlag = RaiseListCount = 0;
  LastActionTurn = 1;
  Type26Mustered = MusterRefresh = 0;
  MovementPhaseFlag = 0;
  LinkedHoldingFound = 0;
  ActionShowPercent = [] { return 0; };
  ReleaseRollPicture();
}
}  // namespace dv

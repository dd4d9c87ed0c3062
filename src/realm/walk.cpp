// The action phase's three walks over the turn's realm order: each call
// lets one realm take its turn, hands the turn to the player when the walk
// reaches the home realm and waits until the player's action has moved the
// action turn on, and after each walk lets the marching stacks arrive. The
// realm subsystem's service for the game state lives here too.
#include <cstring>

#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/arrival.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "platform/services/realm.h"
#include "realm/actions.h"
#include "realm/diplomacy.h"
#include "realm/npc_actions.h"
#include "realm/option_panels.h"
#include "realm/realm_helpers.h"
#include "realm/realm_panels.h"
#include "realm/realm_ai.h"
#include "gamestate/random_events.h"
#include "platform/services/net_session.h"

int32_t MovementPhaseFlag = 0;

namespace {

// Scans of this movement phase in a row in which no marching stack got any
// further. A stack that nothing moves on (no map view advances it, or its
// way is blocked) holds the phase for so many scans only; it then waits for
// the next movement phase and the walk goes on.
constexpr int IDLE_SCANS_BOUND = 32;
int32_t g_idle_scans = 0;
uint64_t g_last_progress = 0;

bool domain_network() { return net_session().IsMultiPlayerGame(); }
void sync(int point) { SyncNetworkGame(point); }
// Sync 3 of this walk's entry has begun and is not complete yet.
bool g_sync3_begun = false;

bool marching(int u) {
  const UnitRecord& r = units[u];
  const int owner = static_cast<int>(r.Realm());
  if (r.not_head() || owner == 0 || r.province() == 0 || r.picture < 0) return false;
  if (owner < REALM_COUNT && !realm[owner].in_play()) return false;
  return true;
}

bool unit_on_the_march() {
  for (int u = 1; u < MAX_UNITS; ++u)
    if (marching(u) && units[u].DestProvince() != 0) return true;
  return false;
}

void show_troops_on_the_march(int remap) { DomainStatusText("^cTroops are on the march.", remap); }

// Where every marching stack stands on its way.
uint64_t march_progress() {
  uint64_t h = 1469598103934665603ull;
  for (int u = 1; u < MAX_UNITS; ++u) {
    if (!marching(u) || units[u].DestProvince() == 0) continue;
    h = (h ^ static_cast<uint64_t>(u)) * 1099511628211ull;
    h = (h ^ units[u].w0) * 1099511628211ull;
    h = (h ^ units[u].w1) * 1099511628211ull;
  }
  return h;
}

int walk_slots();

int movement_phase() {
  if (!MovementPhaseFlag) {
    sync(4);
    MovementPhaseFlag = 1;
    g_idle_scans = 0;
    g_last_progress = 0;
  }
  if (domain_network()) {
    if (unit_on_the_march()) {
      RealmOrderCursor = 34;
      fDomainRedraw = 1;
      show_troops_on_the_march(0);
      return 0;
    }
    sync(1);
  }
  const uint64_t progress = march_progress();
  if (progress != g_last_progress) {
    g_last_progress = progress;
    g_idle_scans = 0;
  } else {
    ++g_idle_scans;
  }
  const bool waiting_allowed = g_idle_scans <= IDLE_SCANS_BOUND;
  bool shown = false;
  for (int u = 1; u < MAX_UNITS; ++u) {
    if (!marching(u)) continue;
    // The same line for every stack: drawn and presented once a scan.
    if (!shown) show_troops_on_the_march(3);
    shown = true;
    const int bits = CheckUnitArrival(u, 0);
    if (bits & 1) {
      RealmOrderCursor = 34;
      MovementPhaseFlag = 0;
      return 1;
    }
    if ((bits & 2) || (units[u].DestProvince() != 0 && waiting_allowed)) {
      if (bits & 2) g_idle_scans = 0;
      RealmOrderCursor = 34;
      fDomainRedraw = 1;
      if (bits & 4) sync(4);
      return 0;
    }
  }
  MovementPhaseFlag = 0;
  sync(2);
  ++AIRoundCounter;
  RealmOrderCursor = 0;
  if (AIRoundCounter >= 4) {
    AIRoundCounter = 1;
    ActionsDoneFlag = 1;
    fPanelRepaint = 1;
    ActingRealm = NO_ACTING_REALM;
    AIRound = 1;
    return 0;
  }
  if (domain_network()) {
    ActingRealm = 0;
    fDomainRedraw = 1;
    return 0;
  }
  // On one machine the next walk starts in this same call: the realm of the
  // last slot must not stay the acting one, or a player holding that slot
  // would act again before everyone else.
  return walk_slots();
}

void end_of_realm_turn(int r) {
  if (domain_network() && NPCPlayerInvolved) {
    NPCPlayerInvolved = 0;
    // 43 is the master's GO: the last slot meets at 9 instead.
    const int point = 9 + RealmOrderCursor;
    sync(point == 43 ? 9 : point);
  }
  if (fVerbose)
    LogLineF("--------    %d end of %s turn (GB:%d R:%d)    --------", 43, RealmNameText(r),
             static_cast<int>(realm[r].treasury), static_cast<int>(realm[r].regency));
  fDomainRedraw = 1;
}

// The entry of a network walk: the local player acts first in each action
// turn, then every machine meets and the master's treasuries are taken.
// True when the walk may go on.
bool network_entry() {
  if (RealmOrderCursor != 0) return true;
  if (ActionTurn == AIRound && ActionTurn < 4) {
    if (!is_home(ActingRealm)) {
      iPendingSound = 32366;
      fDomainRedraw = 1;
      // The status line's clock of the player's action starts.
      tRoundPause = 0;
      tRoundStart = static_cast<int32_t>(get_ticks());
    }
    ActingRealm = HomeRealm;
    return false;
  }
  tRoundStart = tRoundPause = 0;
  if (unit_on_the_march()) {
    show_troops_on_the_march(9);
    return false;
  }
  if (is_home(ActingRealm)) fDomainRedraw = 1;
  ActingRealm = 0;
  // Sync 3 begins once the home realm has acted and is looked at each
  // frame without waiting, so that the screen stays alive meanwhile.
  if (!g_sync3_begun) {
    net_session().StartSync(3);
    g_sync3_begun = true;
  }
  // The players still missing are kept for the status line.
  PlayersAwaited = net_session().CheckSync(3, false, true);
  if (PlayersAwaited != 0) return false;
  g_sync3_begun = false;
  fDomainRedraw = 1;
  CountUnitsAndPlaces();
  if (fVerbose)
    LogLineF(net_session().IsMultiPlayerMaster() ? "mapai DoNPCAction - Master send all treas and reg"
                                      : "mapai DoNPCAction - non-master receive all treas and reg");
  if (net_session().IsMultiPlayerMaster())
    for (int r = 1; r < MATRIX_COLUMNS; ++r) {
      PublishMapField(MAP_REALM, RF_REGENCY, r, realm[r].regency, 1);
      PublishMapField(MAP_REALM, RF_TREASURY, r, realm[r].treasury, 1);
    }
  sync(6);
  return true;
}

int walk_step() {
  if (ActionsDoneFlag) return 0;
  ResetSourceLinkDepth();
  if (MovementPhaseFlag) return movement_phase();
  if (!domain_network()) {
    // The player has not finished the action of this action turn.
    if (is_home(ActingRealm) && ActionTurn == AIRound && ActionTurn < 4) return 0;
  } else if (!network_entry()) {
    return 0;
  }
  AIRound = ActionTurn;
  return walk_slots();
}

// The walk from the next slot of the order: one realm's turn, the player's
// cue, or the movement phase after the last slot.
int walk_slots() {
  // Each pass takes the next slot, so the walk ends within the order's size.
  while (true) {
    ++RealmOrderCursor;
    if (RealmOrderCursor >= MATRIX_COLUMNS) return movement_phase();
    const int r = RealmOrder[RealmOrderCursor];
    ActingRealm = static_cast<int8_t>(r);
    if (r < 1 || r >= MATRIX_COLUMNS || !realm[r].in_play()) continue;
    if (domain_network() && (is_home(r) || realm[r].player_held())) continue;
    if (fVerbose)
      LogLineF("--------    %d #%d: start of %s turn (GB:%d R:%d)    --------", 34,
               static_cast<int>(RealmOrderCursor), RealmNameText(r), static_cast<int>(realm[r].treasury),
               static_cast<int>(realm[r].regency));
    NextRandSeed("mapai", 3706);
    if (is_home(r)) {
      // The player takes the action of this action turn.
      iPendingSound = 32366;
      fDomainRedraw = 1;
      fPanelRepaint = 1;
      return 0;
    }
    if (realm[r].player_held()) {
      // Another player's realm in a game on one machine: its turn is its
      // player's, outside the walk.
      fDomainRedraw = 1;
      return 0;
    }
    NPCRealmTurn(r);
    end_of_realm_turn(r);
    return 0;
  }
}

}  // namespace

int RealmActionWalk() {
  if (ActionsDoneFlag) return 0;
  if (!MovementPhaseFlag && HomeRealm >= 1 && ActingRealm == HomeRealm && ActionTurn == AIRound && ActionTurn < 4)
    return 0;
  // Every step but the wait for the player asks for the next: the side
  // panel repaints, and with it the walk goes on.
  fPanelRepaint = 1;
  return walk_step();
}

void InstallRealmActions() {
  set_realm_actions(&RealmAIService());
  RegisterOptionPanels();
  InstallDiplomacyPanel();
  InstallRealmPanels();
}

namespace dv {
void reset_realm_actions_state() {
  ActionCode = ACTION_NONE;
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
  PassQuestionTurn = 0;
  MovementPhaseFlag = 0;
  LinkedHoldingFound = 0;
  ActionShowPercent = [] { return 0; };
  ReleaseRollPicture();
  reset_realm_panels_state();
}
}  // namespace dv

// The actions of the computer-run realms (0..81) and the turn of one such
// realm in the action phase: its mode change, its triggers and the picks
// from its mode's action list until one action ends the turn. Each action
// reads the acting realm (ActingRealm) and the shared targets of the finders
// and ends in one of the outcomes of npc_outcome.h.
#pragma once
#include <cstdint>

#include "realm/npc_outcome.h"

// The enemy realm of an action: TriggerTarget when it names another map
// realm (TargetRealm becomes it), otherwise FindEnemyRealm's choice.
bool NPCEnemyRealm(int action);

// Carries out action 0..81 (anything else rerolls) for ActingRealm.
NPCOutcome NPCAction(int action);

// The weighted pick of a new mode for realm r. With roll set, a realm whose
// mode is below 49 first rolls d100 against its chance of a change; a mode of
// 49 or more always picks. Weights that sum to 0 leave the mode.
void NPCModeChange(int r, bool roll);

// Tests realm r's eight triggers in order; the first that fires sets the
// realm's mode and TriggerTarget. Returns TriggerTarget (0: none fired).
int NPCTestTriggers(int r);

// The whole turn of computer-run realm r (ActingRealm must be r): mode
// change, triggers, picks until an action ends the turn.
void NPCRealmTurn(int r);

// Sets the working depth of the source-link action back (every call of the
// action round does).
void ResetSourceLinkDepth();

// Counts of the last NPCRealmTurn: the picks drawn in all (counted or not)
// and how many forced mode changes the picks caused.
struct NPCTurnStats {
  int picks = 0;
  int forced_mode_changes = 0;
  int last_action = 0;
};
const NPCTurnStats& LastNPCTurnStats();

// The sync flag of the last contest of the turn (set when its defender was a
// human player somewhere); the action round reads and clears it.
extern int32_t NPCPlayerInvolved;

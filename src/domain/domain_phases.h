// The domain turn's phase machine on the realm map: each frame paints the
// side panel of the phase and performs the phase's one-shot work (start of
// turn with its autosave, reset to the administration, entry of the action
// phase, the turn advance and its report). The phases and the turn's state
// are in gamestate/domain_turn.h.
#pragma once

#include "gamestate/domain_turn.h"

// Paints the side panel and performs the one-shot work of the phase; 1 when
// a field battle scene was started during the call.
int DomainScreenPaint();
// The one-shot pieces, each also reached directly by tests.
void StartOfDomainTurn();
void ResetToAdministration();
void EnterActionPhase();
// Writes the autosave; false (and the previous one kept) when it failed.
bool AutosaveTurn();

namespace dv {
// The turn's state and the realm map's panels' own, as at start.
void reset_domain_turn_state();
}  // namespace dv

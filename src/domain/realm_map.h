// The realm map as the rest of the game reaches it: the DomainScreen
// interface over the domain turn, the domain screen and the map view.
#pragma once
#include <cstdint>

#include "platform/services/domain_screen.h"

// The one realm map. Its first bring-up (flag 1 at start) puts the initial
// world in place with no realm chosen.
DomainScreen& RealmMapScreen();
// A loaded game enters the domain turn at its administration.
void EnterLoadedGame();
// The realm map's running total of gold handed out by the debug line's CASH
// (in tenths of a gold bar, as the treasury), cleared when a game is loaded
// and when a tutorial game starts.
extern int32_t RealmMapRunningTotal;

namespace dv {
void reset_realm_map();
}

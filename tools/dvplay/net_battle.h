// dvplay's network battle: the two players of a network game on this
// machine fight one field battle against each other.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Raises on both machines the same two stacks (unit types host_types for
// the host's realm, joiner_types for the joiner's, in the host regent's
// province, created in that order so that both machines number them alike),
// each machine's own as its home army, queues the battle on terrain
// (p|m|w|s) (the host answers the battlefield choice with variant 0..3 and
// the joiner is told it, as the game's load does), lets both machines meet
// before the load and once the battle has
// started (so that no move is sent before the other machine is there to
// take it) and runs run_loop(true), the battle runner; both meet once more
// after the battle's result has been taken. Prints "net battle: realm H
// (units A B ..) against realm E (units C D ..)" before the battle, "net
// battle: field NAME" (the battlefield loaded) at its start and, for
// the host's realm and then the joiner's, "net battle: realm R keeps units
// A B .." (or "none") after it. A non-empty say is sent to the other
// player's chat box, as a line typed there, once both machines are in the
// battle; after the battle every line of this machine's chat box is printed
// as "net battle: chat LINE". The status of run_loop, or 1.
int RunNetworkBattle(const std::vector<int>& host_types, const std::vector<int>& joiner_types, char terrain,
                     int variant, const std::string& say, const std::function<int(bool)>& run_loop);

// The player's army, each frame after the placing of the reserves: an idle
// unit standing in its cell steps, by the battle screen's own clicks, one
// cell toward the nearest enemy unit that stands on the grid (rows first,
// sideways when the row step is barred), so that the two armies seek each
// other out instead of marching past each other to the far rows or
// standing apart for ever. No unit steps beyond the row front_row.
void AutopilotCloseIn(int front_row = 2);

// Before the reserves are placed: the panel back on the reserves page (a
// unit's page opened by a click holds the reserves back), and every routed
// unit in the reserves clicked, as a player rallies it, until it rallies.
void AutopilotRally();

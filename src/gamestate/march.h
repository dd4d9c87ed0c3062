// The stacks marching across the realm map: one step of each march per map
// repaint, with the warnings a march into a realm raises and the arrival
// check of a stack that lands.
#pragma once

#include "gamestate/domain_view.h"
#include "gamestate/records.h"

// Calls visit(u) for every stack on the realm map, in the map's order: the
// stack heads of the realms in play that stand in a province and have a
// picture, the selected unit (a head or a member) last, over the others.
// Stops when visit returns false.
template <class F>
void ForEachMapUnit(F&& visit) {
  const int sel = LiveUnit(iSelectedUnit) ? iSelectedUnit : -1;
  for (int n = 1; n <= MAX_UNITS; ++n) {
    int u = n;
    if (n == MAX_UNITS) {
      if (sel < 0) return;
      u = sel;
    } else if (u == sel) {
      continue;
    }
    const UnitRecord& r = units[u];
    const int ur = static_cast<int>(r.Realm());
    if (ur <= 0 || ur >= REALM_COUNT || !realm[ur].in_play()) continue;
    if (r.province() == 0 || (r.not_head() && u != sel) || r.picture < 0) continue;
    if (!visit(u)) return;
  }
}

// Moves every marching stack on by one step, in the map's unit order (the
// selected unit last, its too big stack split). Returns 1 when a landing
// stack's arrival took the turn over (a battle offered or fought): the
// units after it wait for the next repaint, and the map is not drawn.
int MarchMapUnits();

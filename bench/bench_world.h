// A denser world for the benchmarks: more units, copies of the existing
// stack heads, each a stack of its own.
#pragma once
#include "gamestate/records.h"

namespace benchkit {

inline void grow_units(int target) {
  int live = 0;
  for (int u = 1; u < MAX_UNITS; ++u) live += units[u].Realm() != 0;
  for (int u = 1, src = 1; u < 970 && live < target; ++u) {
    if (units[u].Realm() != 0) continue;
    while (units[src].Realm() == 0 || units[src].not_head()) src = src % 969 + 1;
    units[u] = units[src];
    units[u].NextUnit = -1;
    src = src % 969 + 1;
    ++live;
  }
}

}  // namespace benchkit

/*
 * Builds, walks and cuts the two scenario stacks by writing straight to the rows of units[]. A row
 * with a nonzero realm is in use, and a used row without the follower mark is the head, so realm,
 * mark and NextUnit have to change together. No head is stored: lookup by position, counting and
 * removal start with a scan for it and then step through next_in_side.
 */
#include "gamestate/scenario_units.h"

#include "gamestate/records.h"
#include "gamestate/units.h"

namespace {

bool side_first(int first) { return first == SCENARIO_SIDE_A || first == SCENARIO_SIDE_B; }
bool in_side(int first, int u) { return u >= first && u < first + SCENARIO_SIDE_SIZE; }

// The next unit of the side's stack: -1 at its end or at a link that leaves
// the side's block (a damaged link never walks into the map's units).
int next_in_side(int first, int u) {
  // The range is tested before units[n] is read, so the end link -1 is never used as an index.
  const int n = units[u].NextUnit;
  return in_side(first, n) && units[n].Realm() != 0 ? n : -1;
}

}  // namespace

void ClearScenarioSlots() {
  for (int u = SCENARIO_SIDE_A; u < SCENARIO_SIDE_B + SCENARIO_SIDE_SIZE && u < MAX_UNITS; ++u) {
    units[u].set_Realm(0);
    units[u].set_not_head(0);
    units[u].NextUnit = -1;
  }
}

int ScenarioSideHead(int first) {
  if (!side_first(first)) return -1;
  for (int u = first; u < first + SCENARIO_SIDE_SIZE; ++u)
    if (units[u].Realm() != 0 && !units[u].not_head()) return u;
  return -1;
}

int ScenarioSideUnit(int first, int n) {
  int u = ScenarioSideHead(first);
  for (int k = 0; u >= 0 && k < n && k < SCENARIO_SIDE_SIZE; ++k) u = next_in_side(first, u);
  // A negative n leaves the loop at once with the head in u, so the range test here is what turns
  // it into -1.
  return n < 0 || n >= SCENARIO_SIDE_SIZE ? -1 : u;
}

int ScenarioSideCount(int first) {
  int count = 0;
  // The count cap also ends the walk if the links form a loop.
  for (int u = ScenarioSideHead(first); u >= 0 && count < SCENARIO_SIDE_SIZE; u = next_in_side(first, u)) ++count;
  return count;
}

int CreateScenarioUnit(int first, int province, int type, int character, int realm) {
  if (!side_first(first)) return -1;
  // The first free record of the side.
  int k = -1;
  for (int u = first; u < first + SCENARIO_SIDE_SIZE && u < MAX_UNITS; ++u)
    if (units[u].Realm() == 0) {
      k = u;
      break;
    }
  if (k < 0) return -1;
  // The unit, hidden and paid in gold.
  UnitRecord& r = units[k];
  r.set_Realm(static_cast<uint32_t>(realm));
  r.set_Icon(static_cast<uint32_t>(type) & 0x7F);
  r.set_province(static_cast<uint32_t>(province));
  r.set_mark29(0);
  r.set_mark30(0);
  r.set_not_head(0);
  r.w1 = 0;
  r.set_hidden(1);
  r.set_upkeep_gold(1);
  r.figure = static_cast<int16_t>(character != 0 ? character : (type >= 0 && type < 32 ? UnitFigureKind[type] : 0));
  r.NextUnit = -1;
  r.picture = -1;
  // Behind the last unit of the side's stack.
  int head = -1;
  // Row k already has its realm and no follower mark, so it would pass for the head if the scan
  // did not skip it.
  for (int u = first; u < first + SCENARIO_SIDE_SIZE; ++u)
    if (u != k && units[u].Realm() != 0 && !units[u].not_head()) {
      head = u;
      break;
    }
  if (head >= 0) {
    int last = head;
    for (int steps = 0, n; steps < SCENARIO_SIDE_SIZE && (n = next_in_side(first, last)) >= 0 && n != k; ++steps)
      last = n;
    units[last].NextUnit = static_cast<int16_t>(k);
    r.set_not_head(1);
  }
  // A regent's character leads the unit.
  if (character > 0)
    for (RegentRecord& g : regents)
      if (g.character_id == character) g.led_unit = static_cast<int16_t>(k);
  return k;
}

int RemoveScenarioUnit(int first, int n) {
  const int u = ScenarioSideUnit(first, n);
  if (u < 0) return -1;
  const int next = next_in_side(first, u);
  if (n == 0) {
    if (next >= 0) units[next].set_not_head(0);
  } else {
    // For n above 0 the unit before it exists, since u was reached through it.
    units[ScenarioSideUnit(first, n - 1)].NextUnit = static_cast<int16_t>(next);
  }
  units[u].set_Realm(0);
  units[u].set_not_head(0);
  units[u].NextUnit = -1;
  for (RegentRecord& g : regents)
    if (g.led_unit == u) g.led_unit = 0;
  return u;
}

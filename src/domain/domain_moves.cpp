// The domain screen's rules of a move (which stacks may leave a province and
// enter another) and the round clock of the action phase.
#include "domain/domain_screen.h"
#include "gamestate/domain_dice.h"
#include "domain/advisors.h"
#include "domain/new_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "domain/admin_panel.h"
#include "gamestate/arrival.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen_internal.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/resfile.h"
#include "platform/safe_format.h"
#include "platform/services/items.h"
#include "platform/services/front_end.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/text.h"

using namespace domainscreen;

// ---- legality of moves ----

int UnitsHere(int p, int r) {
  // Counts the units of realm r in province p, whole stacks included; province 0 counts as
  // nowhere.
  if (!ValidProvince(p) || p == 0) return 0;
  int n = 0;
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    // Only heads are looked at, and the stack's size is added through its head, so no member is
    // counted twice.
    if (x.Realm() == 0 || x.not_head() || static_cast<int>(x.province()) != p) continue;
    if (static_cast<int>(x.Realm()) != r) continue;
    n += ForEachStackUnit(u, [](int) {});
  }
  return n;
}

// Returns true when the unit's stack may leave: there is no hostile castle in the province, or
// enough besiegers stay behind.
bool SiegeAllowsLeave(int p, int unit) {
  if (!ValidProvince(p) || !LiveUnit(unit)) return true;
  const int ur = static_cast<int>(units[unit].Realm());
  int castle = 0;
  ForEachProvinceHolding(p, [&](int h) {
    // The first hostile castle found decides; 0 stands for none.
    if (castle) return;
    const HoldingRecord& hr = places[h];
    const int k = static_cast<int>(hr.kind());
    if (k < 115 || k > 118) return;
    const int owner = static_cast<int>(hr.owner());
    // The wild realm's castles hold only while their available mark is set.
    if (owner == WILD_REALM && hr.available() == 0) return;
    // Levels up to 2 count as hostile here, which matches CheckUnitMove, where 3 and above is
    // peace.
    if (RelationLevel(owner, ur) <= 2) castle = h;
  });
  if (!castle) return true;
  const int owner = static_cast<int>(places[castle].owner());
  int enemies = 0;
  for (int r = 0; r < MATRIX_COLUMNS; ++r)
    if (!RealmsAtPeace(r, owner)) enemies += UnitsHere(p, r);
  const int leaving = ForEachStackUnit(unit, [](int) {});
  // With 8 enemies of the castle's owner present and a castle of level 3, a stack of 4 may go (8 -
  // 1 - 4 = 3), but a stack of 5 may not.
  return enemies - 1 - leaving >= static_cast<int>(places[castle].level());
}

// A ward on either end of the move stops it, unless the ward belongs to the unit's own realm. A
// unit that is not live may not move.
bool WardAllowsMove(int unit, int from, int to) {
  if (!LiveUnit(unit)) return false;
  const int ur = static_cast<int>(units[unit].Realm());
  for (int p : {from, to}) {
    if (!ValidProvince(p)) continue;
    if (province[p].ward() != 0 && static_cast<int>(province[p].ward_realm()) != ur) return false;
  }
  return true;
}

// Gives the reason against a move: 1 for a unit that is not live or has already moved, 2 for a
// hostile stack, 3 for a siege, 0 for none. The hostile stack is tested first, so it hides a
// siege.
int CheckUnitMove(int unit, int from, int to) {
  if (!LiveUnit(unit)) return 1;
  const UnitRecord& u = units[unit];
  if (u.move_count() != 0) return 1;
  const int ur = static_cast<int>(u.Realm());
  for (int h = 1; h < MAX_UNITS; ++h) {
    const UnitRecord& x = units[h];
    if (h == unit || x.Realm() == 0 || x.not_head() || x.province() == 0) continue;
    const int hr = static_cast<int>(x.Realm());
    if (hr < 1 || hr >= REALM_COUNT || !realm[hr].in_play()) continue;
    if (UnitPathProvince(h) != from) continue;
    bool peace;
    // For these realm numbers RelationLevel is not asked: only units of the same realm are at
    // peace.
    if (ur >= REALM_COUNT || hr >= FIRST_POWER)
      peace = ur == hr;
    else
      peace = RelationLevel(ur, hr) >= 3 || ur == hr;
    if (!peace) return 2;
  }
  // The siege does not hold a stack whose goal belongs to its own realm, as owner or as realm2.
  if (!SiegeAllowsLeave(from, unit) && ValidProvince(to) && static_cast<int>(province[to].owner()) != ur &&
      static_cast<int>(province[to].realm2()) != ur)
    return 3;
  return 0;
}

// ---- round clock ----

void PauseRoundClock() {
  // A second pause keeps the first one's time, so nested pauses count as a single long one.
  if (tRoundPause == 0) tRoundPause = static_cast<int32_t>(get_ticks());
}

void ResumeRoundClock() {
  if (tRoundPause != 0) {
    // The start moves on by the length of the pause: start 1000, paused at 1500 and resumed at
    // 1800 gives start 1300, and 500 ticks have still passed.
    tRoundStart += static_cast<int32_t>(get_ticks()) - tRoundPause;
    tRoundPause = 0;
  }
}

int32_t ActionWindowLength() {
  const int limit = std::clamp<int32_t>(iActionTimeLimit, 0, 2);
  const int32_t t = ActionTimeTable[limit];
  const int32_t a = nPaints > 0 ? tPaintTotal / nPaints : 0;
  // Slow painting lengthens the window by a tenth for each tick of average paint time above 3: a
  // table value of 600 with an average of 5 gives 720.
  return a < 3 ? t : t + (a - 3) * (t / 10);
}

void UpdateRoundClockBar() {
  const int32_t len = std::max<int32_t>(1, ActionWindowLength());
  // The product is taken in 64 bits so that it cannot overflow. Half of the window gives 108 of
  // the bar's 216 steps.
  int32_t bar =
      static_cast<int32_t>((static_cast<int64_t>(static_cast<int32_t>(get_ticks()) - tRoundStart) * 216) / len);
  bar = std::clamp<int32_t>(bar, 0, 216);
  // A repaint is asked for only when the bar has moved by a whole step.
  if (bar != iRoundBar) {
    iRoundBar = bar;
    fStatusRefresh = 1;
    fPanelRepaint = 1;
  }
}

bool ActionWindowRanOut(uint32_t now) {
  const int64_t over = static_cast<int64_t>(static_cast<int32_t>(now) - tRoundStart) - ActionWindowLength();
  // True only from 1 to 539 ticks past the end of the window; beyond that the answer is false
  // again.
  return over >= 1 && over <= 539;
}

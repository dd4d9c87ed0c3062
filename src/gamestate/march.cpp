#include "gamestate/march.h"

#include "gamestate/arrival.h"
#include "gamestate/domain_turn.h"
#include "gamestate/domain_view.h"
#include "gamestate/events.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/records.h"
#include "gamestate/units.h"

namespace {

// A stack's march one step on. Eight steps in, a march into a realm at war
// with its own warns the player: the home realm of the attack, or an ally
// standing by while the home realm is at peace. The fifteenth step lands.
void march_step(int u) {
  UnitRecord& r = units[u];
  const int ur = static_cast<int>(r.Realm());
  const int dest = static_cast<int>(r.DestProvince());
  if (dest == 0 || !ValidProvince(dest)) return;
  const int from = static_cast<int>(r.province());
  const int count = static_cast<int>(r.move_count());
  if (count == 8) {
    const int o = static_cast<int>(province[dest].owner());
    if (RelationLevel(ur, o) == 1 && o != static_cast<int>(province[from].owner())) {
      if (home_valid() && o == HomeRealm) {
        PostDomainEvent(1085, ur, dest, 0);
      } else if (home_valid() && RelationLevel(o, HomeRealm) >= 3) {
        bool at_war = false;
        for (int x = 1; x < MATRIX_COLUMNS && !at_war; ++x)
          at_war = RelationLevel(HomeRealm, x) == 1 || RelationLevel(x, HomeRealm) == 1;
        if (!at_war) {
          const int rel = RelationLevel(o, HomeRealm);
          PostDomainEvent(1086, ur, rel == 5 ? 3 : rel == 4 ? 2 : 1, o);
        }
      }
    }
  }
  if (count >= 15) {
    r.set_move_count(0);
    r.set_DestProvince(0);
    r.set_province(static_cast<uint32_t>(dest));
    if (home_valid() && FriendlyUnitInProvince(HomeRealm, dest)) RevealUnitsInProvince(dest);
    iArrivedUnit = static_cast<int16_t>(u);
  } else {
    r.set_move_count(static_cast<uint32_t>(count + 1));
    fDomainRedraw = 1;
  }
}

}  // namespace

int MarchMapUnits() {
  if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE) return 0;
  const int sel = LiveUnit(iSelectedUnit) ? iSelectedUnit : -1;
  int taken = 0;
  ForEachMapUnit([&](int u) {
    march_step(u);
    if (iArrivedUnit && !fJoinPromptOpen) {
      const int arrived = iArrivedUnit;
      iArrivedUnit = 0;
      if (CheckUnitArrival(arrived, 1) & 1) {
        taken = 1;
        return false;
      }
    }
    if (u == sel) SplitTooBigStack(u, 1);
    return true;
  });
  return taken;
}

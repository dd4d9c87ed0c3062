/*
 * Searches the realm, province, unit and holding tables for the acting realm and leaves what it
 * finds in shared globals rather than returning it. TestTriggers decides whether an action's
 * conditions hold, the realm searches fill TargetRealm, and FindProvince, FindUnit and the holding
 * searches narrow that down to a place, a unit or a holding. The order of calls matters, since
 * many searches read what an earlier one stored, and several overwrite TargetProvince. When
 * FindProvince, FindUnit or FindHolding fails, the earlier target stays in place, so the return
 * value has to be checked. CanAfford and PayForIt then test and take the cost.
 */
#include "realm/finders.h"

#include <algorithm>
#include <cstring>

#include "gamestate/multimap.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/units.h"
#include "platform/log.h"
#include "realm/ai_tables.h"
#include "realm/moves.h"
#include "realm/realm_helpers.h"

// Set by FindRealm and FindEnemyRealm and read by FindProvince and FindUnit. It may hold
// ANY_REALM, which many of the rules take as no restriction.
uint8_t TargetRealm = 0;
// The province FindTradePartner starts from; it has to be set before that call.
uint8_t SecondProvince = 0;
// Left by FindHolding and FindWeakestHolding. FindHoldingToClaim reads it to keep away from the
// same province.
int16_t TargetHolding = 0;
int16_t SecondHolding = 0;
// Where FindUnit found its unit. The move rules of FindProvince, actions 1 to 9, skip this
// province so that a unit is not sent to where it already stands.
uint8_t TargetUnitProvince = 0;
// The realm a trigger points at when that is not simply the realm being tested; 0 means no such
// realm.
uint8_t TriggerRealm = 0;
uint8_t TriggerTarget = 0;
// This and the stack count describe only the latest AIUnitsHere call, so they must be read before
// anything else counts units.
int32_t UnitStrength = 0;
int16_t UnitStackCount = 0;

// Indexed by unit type and used here as the strength of a unit. Callers check for a type below 30
// first; higher types add nothing.
const int16_t UnitTypeCost[30] = {0, 2, 4, 2, 1, 2, 0, 2, 6, 4, 4, 4, 3, 4, 6, 4, 4, 8, 4, 4, 1, 1, 4, 2, 3, 4, 4, 4, 4, 8};
// Indexed by the muster action less 36, giving the lowest province level at which that type may be
// raised.
const int16_t MusterMinLevel[30] = {0, 1, 3, 2, 1, 2, 1, 0, 4, 3, 0, 0, 0, 0, 0, 2, 3, 4, 4, 4, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0};

namespace {

// Steps of one holding chain walk.
constexpr int CHAIN_STEPS = PROVINCE_COUNT;

// Walks the province's holding chain for at most CHAIN_STEPS holdings; visit
// returns false to stop. Returns false when the chain left the table.
template <class F>
bool walk_chain(int p, F&& visit) {
  if (!ValidProvince(p)) return false;
  const int first = province[p].first_holding;
  int h = first;
  for (int steps = 0; h > 0 && steps < CHAIN_STEPS; ++steps) {
    if (h >= HOLDING_COUNT) return false;
    if (!visit(h)) return true;
    const int next = places[h].next;
    if (next <= 0) return true;
    // next is an offset from the province's first holding, not an index of its own: with first 100
    // and next 3 the walk goes on to holding 103. Zero or less ends the chain.
    h = next + first;
  }
  // A walk cut off by the step limit still returns true if it stayed inside the table, and so does
  // one the visitor stopped. A caller that needs the whole chain has to count the steps itself.
  return h <= 0 || h < HOLDING_COUNT;
}

bool is_castle_kind(int k) { return k >= SYM_CASTLE && k <= SYM_SPECIAL3; }
// Asking for kind 0 accepts everything, and asking for a castle accepts the whole range from
// SYM_CASTLE to SYM_SPECIAL3. Other kinds must match exactly.
bool kind_matches(int have, int asked) {
  if (asked == 0) return true;
  if (asked == SYM_CASTLE) return is_castle_kind(have);
  return have == asked;
}

bool realm_has_kind(int r, int p, int kind, int min_level) {
  bool found = false;
  walk_chain(p, [&](int h) {
    const HoldingRecord& x = places[h];
    if (static_cast<int>(x.owner()) == r && kind_matches(static_cast<int>(x.kind()), kind) &&
        static_cast<int>(x.level()) >= min_level)
      found = true;
    return !found;
  });
  return found;
}

// Whether a province of realm r borders a province of realm b across a
// passable link; the first such province of r (0 when none) and whether a
// predicate on it holds.
template <class F>
int border_province_of(int r, int b, F&& also) {
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (owner_unchecked(p) != r) continue;
    for (const ProvinceLink& l : province[p].links) {
      if (!real_province(l.province) || !LinkPassable(l.kind) || owner_unchecked(l.province) != b) continue;
      if (also(p)) return p;
      // The predicate depends only on the province, so another link to the same realm could not
      // change its answer.
      break;
    }
  }
  return 0;
}

bool at_war_with_anyone(int r, int* first) {
  for (int i = 1; i < MATRIX_COLUMNS; ++i)
    if (RealmsAtWar(r, i)) {
      if (first) *first = i;
      return true;
    }
  return false;
}

int realm_income(int r) { return ValidRealm(r) ? realm[r].income : 0; }

// A stack of realm r stands (by its route) in a province that A owns.
bool stack_in_realm(int r, int a) {
  // Goes by the province on the unit's route, unlike stack_of_realm_in below, which goes by the
  // province stored in the unit record.
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    if (x.not_head() || static_cast<int>(x.Realm()) != r || r == 0) continue;
    const int p = UnitPathProvince(u);
    if (real_province(p) && owner_unchecked(p) == a) return true;
  }
  return false;
}

bool stack_of_realm_in(int r, int p) {
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    if (!x.not_head() && static_cast<int>(x.Realm()) == r && r != 0 && static_cast<int>(x.province()) == p) return true;
  }
  return false;
}

int unit_type(int u) { return static_cast<int>(units[u].Icon()); }

// Whether either of the two class codes of realm r's regent is the code.
bool regent_has_class(int r, int code) {
  // A realm or regent out of range gives false rather than reading outside the tables.
  const int g = ValidRealm(r) ? static_cast<int>(realm[r].regent()) : -1;
  if (!ValidRegent(g)) return false;
  return static_cast<int>(regents[g].class1()) == code || static_cast<int>(regents[g].class2()) == code;
}

}  // namespace

// A link kind outside the table costs 255.
int LinkCost(int kind) { return kind >= 0 && kind < 10 ? LinkCrossingCost[kind] : 255; }

// ANY_REALM counts as unfriendly to everyone, so it never reaches the relation tables as an index.
bool AIUnfriendly(int a, int b) {
  if (a == ANY_REALM || b == ANY_REALM) return true;
  return RealmsUnfriendly(a, b);
}

// The squared distance is enough for comparing: 3 across and 4 down gives 25. The value for an
// invalid province is larger than the starting best in ProvinceDistance, so a walk towards an
// invalid goal takes no step.
int ProvinceDistanceSq(int a, int b) {
  if (!ValidProvince(a) || !ValidProvince(b)) return 0x3FFFFFFF;
  const int dx = province[a].x - province[b].x, dy = province[a].y - province[b].y;
  return dx * dx + dy * dy;
}

// ---- searches ----

int AIUnitsHere(int p, int r) {
  // Counts the units of realm r, or of every realm for ANY_REALM, whose route places them in
  // province p. The returned figure is weighted towards stack heads, so it is good for comparing
  // provinces but is not an exact head count.
  int count = 0, strength = 0, stacks = 0;
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    const int ur = static_cast<int>(x.Realm());
    if (ur == 0 || x.not_head() || (r != ANY_REALM && ur != r)) continue;
    if (UnitPathProvince(u) != p) continue;
    ++stacks;
    ++count;  // the head counts twice
    if (unit_type(u) < 30) strength += UnitTypeCost[unit_type(u)];
    count += ForEachStackUnit(u, [&](int m) {
      if (unit_type(m) < 30) strength += UnitTypeCost[unit_type(m)];
    });
  }
  UnitStrength = strength;
  UnitStackCount = static_cast<int16_t>(stacks);
  if (fVerbose)
    LogLineF("   UnitsHere - prov:%s  test realm:%s  unit cnt:%ld", province_name(p), RealmNameText(r),
             static_cast<long>(count));
  return count;
}

// With ANY_REALM the question is whether some neighbour is not the acting realm's; unowned land
// counts, and so do links that cannot be crossed. With a given realm the link must be passable,
// except for action 28. Mode 2 also accepts a neighbour whose owner stands at relation 3 or more
// with r.
bool ProvinceBordersRealm(int p, int r, int action, int mode) {
  if (!real_province(p)) return false;
  for (const ProvinceLink& l : province[p].links) {
    if (!real_province(l.province)) continue;
    const int o = owner_unchecked(l.province);
    if (r == ANY_REALM) {
      if (o != acting()) return true;
      continue;
    }
    if (action != 28 && !LinkPassable(l.kind)) continue;
    if (o == r) return true;
    if (mode == 2 && o != 0 && RelationAtLeast(o, r, 3)) return true;
  }
  return false;
}

namespace {
// Cleared only by a walk that starts at depth 0; a call with a higher depth carries on with the
// marks already set.
uint8_t g_walk_marks[PROVINCE_COUNT];
}

// A greedy walk that always steps to the unmarked neighbour nearest the goal in a straight line,
// so it is an estimate and not a shortest path. It stops when the goal is the next step:
// neighbours are 0 apart, and a goal with one province between gives 1. A dead end also returns
// the steps taken so far, with no sign that the goal was missed.
int ProvinceDistance(int start, int goal, int depth, bool any_link) {
  if (depth == 0) std::memset(g_walk_marks, 0, sizeof g_walk_marks);
  int cur = start;
  // Each step marks a province, so the walk ends within the map's size. The
  // walk only looks for the goal among the neighbours: from the goal itself
  // it wanders off like any other walk and is no nearer than that.
  while (ValidProvince(cur) && depth < PROVINCE_COUNT) {
    g_walk_marks[cur] = 1;
    int best = 0, best_d = 99999999;
    for (const ProvinceLink& l : province[cur].links) {
      if (!real_province(l.province) || g_walk_marks[l.province]) continue;
      if (!any_link && !LinkPassable(l.kind)) continue;
      const int d = ProvinceDistanceSq(l.province, goal);
      if (d < best_d) {
        best_d = d;
        best = l.province;
      }
    }
    if (best == 0 || best == goal) break;
    cur = best;
    ++depth;
  }
  return depth;
}

// Asks about the acting realm's own holdings only: a source or a temple of at least the given
// level.
bool HasMagicHolding(int p, bool source, int level) {
  return real_province(p) && realm_has_kind(acting(), p, source ? SYM_SOURCE : SYM_TEMPLE, level);
}

// The action number picks the rule a province must pass. Some rules take the first fitting
// province by number, others the one with the fewest units of the acting realm. Only a success
// writes TargetProvince.
bool FindProvince(int action) {
  const int A = acting();
  const int target = TargetRealm;
  auto of_target = [&](int p) { return target == ANY_REALM || owner_unchecked(p) == target; };
  auto not_units = [&](int p) { return p != TargetUnitProvince; };
  int found = 0, best_value = 0x7FFFFFFF;
  // min_units 0 lets empty provinces through, while 1 asks for units to be there already. The
  // comparison is strict, so the lowest number wins a tie.
  auto keep_fewest = [&](int p, int min_units) {
    const int n = AIUnitsHere(p, A);
    if (n >= min_units && n < best_value) {
      best_value = n;
      found = p;
    }
  };
  auto first = [&](auto&& test) {
    // The test on found lets a rule run this search several times with looser terms without losing
    // an earlier result.
    for (int p = 1; p <= LAST_PROVINCE && !found; ++p)
      if (test(p)) found = p;
  };
  const bool muster = (action >= 37 && action <= 60) || action == 62;
  if (action == 1) {
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (of_target(p) && ProvinceBordersRealm(p, A, action, 2) && not_units(p)) keep_fewest(p, 0);
  } else if (action == 2 || action == 4 || action == 6 || action == 8) {
    first([&](int p) { return of_target(p) && not_units(p) && AIUnitsHere(p, A) == 0; });
  } else if (action == 3 || action == 7) {
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (of_target(p) && not_units(p)) keep_fewest(p, 1);
  } else if (action == 5 || action == 9) {
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      const int o = owner_unchecked(p);
      // The staging province must belong to the acting realm or to one at relation 3 or more with
      // it, and must border the target.
      if ((o == A || (o != 0 && RelationAtLeast(o, A, 3))) && ProvinceBordersRealm(p, target, action, 0) &&
          not_units(p))
        keep_fewest(p, 0);
    }
  } else if (action == 10) {
    first([&](int p) { return of_target(p) && HostileStackInProvince(p, A); });
  } else if (action == 11) {
    first([&](int p) { return owner_unchecked(p) == A && HostileStackInProvince(p, A); });
  } else if (action == 12) {
    // Loyalty 1 is tried over the whole map before loyalty 2. FindHolding comes last in the test,
    // so when it succeeds TargetHolding already names the acting realm's strongest holding in the
    // chosen province.
    for (int loyalty = 1; loyalty <= 2 && !found; ++loyalty)
      first([&](int p) {
        return owner_unchecked(p) == target && static_cast<int>(province[p].loyalty()) == loyalty &&
               FindHolding(target, A, p, 0, true);
      });
  } else if (action == 13) {
    for (int loyalty = 0; loyalty <= 1 && !found; ++loyalty)
      first([&](int p) { return owner_unchecked(p) == A && static_cast<int>(province[p].loyalty()) == loyalty; });
  } else if (action == 32) {
    // The rnd draw can pass over a province that fits, so the search may fail even though a
    // suitable one exists. The same goes for the other rules below that draw a number.
    first([&](int p) {
      if (owner_unchecked(p) != A) return false;
      if (realm_has_kind(A, p, SYM_CASTLE, 0)) return false;
      // The test for a castle of A failed: the province may get one.
      if (fVerbose) LogLineF("   DoIHaveHolding %d - Failed", 13);
      return ProvinceBordersRealm(p, ANY_REALM, action, 0) && rnd(3) == 0;
    });
  } else if (muster) {
    // Action 39 gives type 3, whose entry in MusterMinLevel is 2, so only provinces of level 2 or
    // more are considered.
    const int type = action - 36;
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (owner_unchecked(p) != A) continue;
      const int count = static_cast<int>(province[p].muster_count());
      const int level = static_cast<int>(province[p].level());
      const int here = AIUnitsHere(p, A);
      if (fVerbose)
        LogLineF("   FindProv, Muster - prov:%ld  %d<%d  %d  %d>=%d", static_cast<long>(p), count, level, here, level,
                 static_cast<int>(MusterMinLevel[type]));
      // A province can raise fewer units than its level: at level 3 it still qualifies with 2
      // raised, but not with 3. Among those that qualify, the one with the fewest units is
      // reinforced.
      if (count < level && level >= MusterMinLevel[type]) keep_fewest(p, 0);
    }
  } else if (action == 64) {
    first([&](int p) {
      const ProvinceRecord& x = province[p];
      return owner_unchecked(p) == A && x.blessed() == 0 && x.spell2() == 0 && rnd(3) == 0 && HasMagicHolding(p, false, 1);
    });
  } else if (action == 65) {
    first([&](int p) {
      const ProvinceRecord& x = province[p];
      return of_target(p) && x.blighted() == 0 && x.spell2() == 0 && rnd(2) == 0 && HasMagicHolding(p, false, 3);
    });
  } else if (action == 66) {
    first([&](int p) {
      const ProvinceRecord& x = province[p];
      return x.ward() == 0 && of_target(p) && x.spell2() == 0 && rnd(4) == 0 && HasMagicHolding(p, true, 5);
    });
  } else if (action == 67) {
    first([&](int p) {
      const ProvinceRecord& x = province[p];
      return of_target(p) && x.loyalty() != 0 && x.spell2() == 0 && rnd(2) == 0 && HasMagicHolding(p, true, 3);
    });
  } else if (action == 68) {
    // Here the target is the owner of a castle and not of the province. FindHolding stores that
    // castle in TargetHolding as it tests.
    first([&](int p) {
      const ProvinceRecord& x = province[p];
      if (x.ward() != 0 || x.spell2() != 0 || !HasMagicHolding(p, true, 5)) return false;
      return FindHolding(ANY_REALM, target, p, SYM_CASTLE, true);
    });
  } else if (action == 69) {
    first([&](int p) {
      return province[p].spell2() == 0 && rnd(2) == 0 && HasMagicHolding(p, true, 7) &&
             !realm_has_kind(A, p, SYM_TOWER, 0);
    });
  } else if (action == 70 || action == 73) {
    first([&](int p) { return province[p].spell2() == 0 && rnd(2) == 0 && HasMagicHolding(p, true, 3); });
  } else if (action == 71) {
    first([&](int p) { return province[p].spell2() == 0 && rnd(2) == 0 && HasMagicHolding(p, false, 3); });
  } else if (action == 72) {
    first([&](int p) {
      return province[p].spell2() == 0 && rnd(2) == 0 && province[p].level() != 0 && of_target(p) &&
             HasMagicHolding(p, true, 5);
    });
  } else if (action == 75) {
    // Picks the acting realm's lowest province below level 10, the first one on a tie.
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      const int level = static_cast<int>(province[p].level());
      if (owner_unchecked(p) == A && level < 10 && level < best_value) {
        best_value = level;
        found = p;
      }
    }
  }
  if (!found) {
    if (fVerbose) LogLineF("   FindProvince %d - Failed", 9);
    return false;
  }
  TargetProvince = found;
  return true;
}

// Looks for a stack of realm r that suits the action: the most crowded province for 1 to 8, the
// first stack outside the acting realm's land for 9, the one nearest to TargetProvince for 10 and
// 11. Actions 31, 71 and 74 pick a single unit from within a stack. Actions 10, 11 and 71 need
// TargetProvince set beforehand.
bool FindUnit(int r, int action) {
  const int A = acting();
  int found = 0, found_province = 0, best = 0;
  int found_target = 0;
  const bool by_stacks = action >= 1 && action <= 8;
  int best_distance = 0x7FFFFFFF;
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    if (x.not_head() || static_cast<int>(x.Realm()) != r || r == 0) continue;
    const int p = UnitPathProvince(u);
    if (!real_province(p)) continue;
    if (by_stacks) {
      // A stack that already borders the target is left where it is for these two actions.
      if ((action == 1 || action == 5) && ProvinceBordersRealm(p, TargetRealm, action, 0)) continue;
      // The call is made for its side effect: the count of stacks is read from UnitStackCount, and
      // it covers the acting realm's stacks, not those of r.
      AIUnitsHere(p, A);
      if (UnitStackCount > best) {
        best = UnitStackCount;
        found = u;
        found_province = p;
      }
    } else if (action == 9) {
      if (owner_unchecked(p) != A) {
        found = u;
        found_province = p;
        break;
      }
    } else if (action == 10 || action == 11) {
      const int32_t before = UnitStrength;
      AIUnitsHere(p, A);
      if (UnitStrength <= before) continue;
      const int d = ProvinceDistance(p, TargetProvince, 0, false);
      if (d < best_distance) {
        best_distance = d;
        found = u;
        found_province = p;
      }
    } else if (action == 31 || action == 71 || action == 74) {
      if (action == 71 && p != TargetProvince) continue;
      if (action == 74 && !HasMagicHolding(p, true, 5)) continue;
      // The walked realm's own regent leads a unit that is never picked.
      const int led = ValidRegent(static_cast<int>(realm[r].regent())) ? regents[realm[r].regent()].led_unit : 0;
      int pick = 0;
      ForEachStackUnit(u, [&](int m) {
        // The visitor has no way to end the walk, so this keeps the first unit picked.
        if (pick) return;
        const int t = unit_type(m);
        if (action == 31 && t < 30 && rnd(6) == 0) pick = m;
        if (action == 71 && units[m].acted() == 0 && rnd(2) == 0) pick = m;
        if (action == 74 && t != 60 && t != 62 && rnd(4) == 0 && m != led) pick = m;
      });
      if (pick) {
        found = pick;
        found_province = p;
        // Action 71 already works in TargetProvince. The other two move it to where the unit
        // stands.
        if (action != 71) found_target = p;
        break;
      }
    } else {
      break;  // no rule for the action
    }
  }
  if (!found) {
    if (fVerbose) LogLineF("   FindUnit %d - Failed", 10);
    return false;
  }
  TargetUnit = found;
  TargetUnitProvince = static_cast<uint8_t>(found_province);
  if (found_target) TargetProvince = found_target;
  return true;
}

// Finds the first province in which realm r has no holding of the given kind. Unless any_owner is
// set, only r's own provinces are looked at.
bool FindNotHolding(int r, int kind, bool any_owner) {
  int steps = 0, last = 0, p = 1;
  for (; p <= LAST_PROVINCE; ++p) {
    if (!any_owner && owner_unchecked(p) != r) continue;
    bool has = false;
    steps = 0;
    const bool whole = walk_chain(p, [&](int h) {
      ++steps;
      last = h;
      if (static_cast<int>(places[h].owner()) == r && kind_matches(static_cast<int>(places[h].kind()), kind))
        has = true;
      return !has;
    });
    // Missing the holding in a broken or overlong chain proves nothing, so such a province is
    // passed over. One with no holdings at all does qualify.
    if (!has && whole && steps < CHAIN_STEPS) {
      TargetProvince = p;
      if (fVerbose)
        LogLineF("   FindNotHolding %d - succeeded; found province(k)=%d, limiter(c)=%d, j=%d, province(i)=%d", 11, 0,
                 steps, last, p);
      return true;
    }
  }
  if (fVerbose)
    LogLineF("   FindNotHolding %d - failed; found province(k)=%d, limiter(c)=%d, j=%d, province(i)=%d", 12, 0, steps,
             last, PROVINCE_COUNT);
  return false;
}

// d is the owner of the province, e the owner of the holding and c a single province, or 0 for all
// of them. ANY_REALM for d drops that test, but for e it means a holding whose owner is not the
// province's owner.
bool FindHolding(int d, int e, int c, int kind, bool highest) {
  int kept = 0, kept_province = 0;
  // Starting from 0 means that a search for the highest never keeps a holding of value 0.
  int best = highest ? 0 : 999;
  const int lo = c ? c : 1, hi = c ? c : LAST_PROVINCE;
  for (int p = lo; p <= hi; ++p) {
    if (!real_province(p)) continue;
    const int owner = owner_unchecked(p);
    if (d != ANY_REALM && owner != d) continue;
    walk_chain(p, [&](int h) {
      const HoldingRecord& x = places[h];
      const int ho = static_cast<int>(x.owner());
      // Returning true from the visitor skips this holding and goes on along the chain.
      if (e == ANY_REALM ? ho == owner : ho != e) return true;
      if (!kind_matches(static_cast<int>(x.kind()), kind)) return true;
      int value = static_cast<int>(x.level());
      if (kind == SYM_GUILD) {
        const int level = static_cast<int>(province[p].level());
        const int routes = (x.iRoute1() != 0) + (x.iRoute2() != 0) + (x.iRoute3() != 0);
        // A guild is judged by the room left for routes. In a province of level 4 there is room
        // for (4 + 2) / 3 = 2, so a guild with one route is worth 4 and one with two is worth 0.
        value = routes >= (level + 2) / 3 ? 0 : level;
      }
      if (highest) {
        if (value > best) {
          best = value;
          kept = h;
          kept_province = p;
        } else if (kind == SYM_CASTLE && value == 0) {
          // A castle of level 0 met here ends the walk through this province.
          return false;
        }
      } else if (value < best) {
        best = value;
        kept = h;
        kept_province = p;
      }
      return true;
    });
  }
  if (!kept || !real_province(kept_province)) {
    if (fVerbose) LogLineF("   FindHolding %d - Failed", 13);
    return false;
  }
  TargetProvince = kept_province;
  TargetHolding = static_cast<int16_t>(kept);
  return true;
}

// Tells whether the province has room for another level of this kind, adding up the holdings of
// all owners. Sources are measured against the source potential and other kinds against the
// province level: sources of 2 and 2 under a potential of 5 leave room, since 4 is below 5.
bool CheckHoldLevels(int p, int kind) {
  if (!real_province(p)) return false;
  int sum = 0;
  walk_chain(p, [&](int h) {
    if (kind_matches(static_cast<int>(places[h].kind()), kind)) sum += static_cast<int>(places[h].level());
    return true;
  });
  const int limit = kind == SYM_SOURCE ? static_cast<int>(province[p].source_potential())
                                       : static_cast<int>(province[p].level());
  // The line is logged on every call, whatever the outcome.
  if (fVerbose) LogLineF("   \tCheckHoldLevels %d - Failed", 14);
  return sum < limit;
}

bool FindTradePartner(int mode) {
  const int s = SecondProvince;
  if (!real_province(s)) return false;
  const int terrain = static_cast<int>(province[s].terrain());
  if (mode == 2) {
    int found = 0, best = 0x7FFFFFFF;
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      // The partner must share the owner but not the terrain, which also rules out the starting
      // province itself.
      if (owner_unchecked(p) != owner_unchecked(s) || static_cast<int>(province[p].terrain()) == terrain) continue;
      const int d = ProvinceDistance(s, p, 0, false);
      if (d < best) {
        best = d;
        found = p;
      }
    }
    if (!found) return false;
    TargetProvince = found;
    return true;
  }
  if (mode == 1) {
    // This has to run before the loop, because RoadVisited reads the marks it leaves. The first
    // marked province with other terrain is taken, however far it lies.
    if (!RoadNetworkReach(s, acting())) return false;
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (RoadVisited(p) && static_cast<int>(province[p].terrain()) != terrain) {
        TargetProvince = p;
        return true;
      }
  }
  return false;
}

// Chooses a realm to approach by its regard for the acting realm, with a random part so that the
// choice varies.
bool FindRealm() {
  const int A = acting();
  // The acting realm is used as a column of the relation tables, which are narrower than the list
  // of realms.
  if (A < 1 || A >= MATRIX_COLUMNS) return false;
  int found = 0, best = 0;
  for (int r = 1; r < REALM_COUNT; ++r) {
    if (r == A) continue;
    // A tie of 5 in either direction rules the realm out. The second reading is made only for
    // realms that have a column.
    if (RealmStatus[r][A] == 5 || (r < MATRIX_COLUMNS && RealmStatus[A][r] == 5)) continue;
    int score = RealmReaction[r][A];
    if (RealmsBorder(r, A)) score += 15;
    // Closer relations lower the score. A regard of 50 with a shared border and status 3 gives 50
    // + 15 - 25 = 40 before the random part. A total of 0 or less is never chosen.
    if (RealmStatus[r][A] == 3) score -= 25;
    if (RealmStatus[r][A] == 4) score -= 45;
    score += rnd(20);
    if (score > best) {
      best = score;
      found = r;
    }
  }
  if (!found) {
    LogLineF("FindRealm %d - Failed", 33);
    return false;
  }
  TargetRealm = static_cast<uint8_t>(found);
  return true;
}

// A realm with stacks on a's land comes first, and a realm merely at war with a comes second. For
// action 5 the search cannot fail, since it falls back on ANY_REALM.
bool FindEnemyRealm(int a, int action) {
  for (int i = 1; i < MATRIX_COLUMNS; ++i) {
    // TestInvaded works for the acting realm, so a takes that place for one call and the real one
    // is put back before anything else runs.
    const int8_t keep = ActingRealm;
    ActingRealm = static_cast<int8_t>(a);
    const bool invaded = TestInvaded(i);
    ActingRealm = keep;
    if (!invaded) continue;
    TargetRealm = static_cast<uint8_t>(i);
    TriggerTarget = static_cast<uint8_t>(i);
    // For these four actions the first invader settles the matter: without a war against it the
    // answer is false, and no other realm is tried, though TargetRealm already names it.
    if (action >= 23 && action <= 26) return RealmsAtWar(i, a);
    return true;
  }
  for (int i = 1; i < MATRIX_COLUMNS; ++i)
    if (RealmsAtWar(a, i)) {
      TargetRealm = static_cast<uint8_t>(i);
      return true;
    }
  if (action == 5) {
    TargetRealm = ANY_REALM;
    return true;
  }
  return false;
}

int FindWeakestHolding() {
  const int A = acting();
  if (!ValidRealm(A)) return 0;
  auto either = [&](int code) { return regent_has_class(A, code); };
  // The regent's class decides which kind is spared, and the order of the tests matters when he
  // has two classes: code 5 is looked at before 4, and 4 before 7. Without any of them guilds are
  // spared.
  const int excluded = either(5) ? SYM_SOURCE : either(4) ? SYM_TEMPLE : either(7) ? SYM_SOURCE : SYM_GUILD;
  int found = 0, best = 0x7FFFFFFF;
  for (int h = 1; h < HOLDING_COUNT; ++h) {
    const HoldingRecord& x = places[h];
    const int k = static_cast<int>(x.kind());
    if (static_cast<int>(x.owner()) != A || A == 0 || k == excluded) continue;
    if (k != SYM_TEMPLE && k != SYM_GUILD && k != SYM_SOURCE) continue;
    if (static_cast<int>(x.level()) < best) {
      best = static_cast<int>(x.level());
      found = h;
    }
  }
  if (!found) return 0;
  TargetHolding = static_cast<int16_t>(found);
  // The result is the worth of the holding, with its index left in TargetHolding; 0 is returned
  // when nothing was found.
  return HoldingValue(found);
}

// Looks first for holdings of realm b on the acting realm's own land, and only if there are none
// over the whole map. Holding x and the province of TargetHolding are left out, so TargetHolding
// should be set first. The choice goes to SecondHolding and its worth is returned.
int FindHoldingToClaim(int b, int x) {
  const int A = acting();
  if (!ValidRealm(A)) return 0;
  int e = 0;
  if (TargetHolding > 0 && TargetHolding < HOLDING_COUNT) e = FindHoldingProvince(TargetHolding);
  int kept = 0, best = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (owner_unchecked(p) != A || p == e) continue;
    walk_chain(p, [&](int h) {
      const HoldingRecord& y = places[h];
      const int k = static_cast<int>(y.kind());
      if (h == x || (k != SYM_LAW && k != SYM_TEMPLE && k != SYM_GUILD && k != SYM_SOURCE)) return true;
      int score = 0;
      if (static_cast<int>(y.owner()) == b) score = (k == SYM_LAW ? 40 : 20) + rnd(5);
      // An equal score replaces the kept one only on a draw, so ties do not always go to the
      // lowest province.
      if (score > best || (score == best && score != 0 && rnd(3) == 0)) {
        best = score;
        kept = h;
      }
      return true;
    });
  }
  if (!kept) {
    // Where each holding stands, from the chains.
    static int16_t where[HOLDING_COUNT];
    // The table is static and must be cleared on each call, or holdings would keep the places of
    // an earlier one. A 0 left in it marks a holding that no chain reaches, and those are skipped
    // below.
    std::memset(where, 0, sizeof where);
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      walk_chain(p, [&](int h) {
        where[h] = static_cast<int16_t>(p);
        return true;
      });
    auto either = [&](int code) { return regent_has_class(A, code); };
    best = -0x7FFFFFFF;
    for (int h = 1; h < HOLDING_COUNT; ++h) {
      const HoldingRecord& y = places[h];
      const int k = static_cast<int>(y.kind()), level = static_cast<int>(y.level());
      const int o = static_cast<int>(y.owner());
      if (h == x || level < 1 || (k != SYM_TEMPLE && k != SYM_GUILD && k != SYM_SOURCE)) continue;
      if (where[h] == 0 || where[h] == e) continue;
      // With a realm given, only its holdings count; with b at 0, those of every owner except the
      // acting realm and nobody.
      if (b != 0 ? o != b : (o == A || o == 0)) continue;
      int score = o < REALM_COUNT ? RealmReaction[o][A < MATRIX_COLUMNS ? A : 0] : 0;
      if ((k == SYM_TEMPLE && either(4)) || (k == SYM_SOURCE && (either(5) || either(7)))) score += 20;
      score += rnd(15);
      // Against a given realm low levels are preferred, level 2 adding 24 and level 8 only 6. In
      // the open search high levels are, level 8 adding 32.
      score += b != 0 ? (10 - level) * 3 : level * 4;
      if (score > best || (kept && score == best && rnd(3) == 0)) {
        best = score;
        kept = h;
      }
    }
  }
  if (!kept) return 0;
  SecondHolding = static_cast<int16_t>(kept);
  return HoldingValue(kept);
}

// True when b is unfriendly and has a stack on the acting realm's land. TriggerRealm is written
// only then.
bool TestInvaded(int b) {
  const int A = acting();
  if (!AIUnfriendly(A, b) || !stack_in_realm(b, A)) return false;
  TriggerRealm = static_cast<uint8_t>(b);
  return true;
}

bool CanEnterProvince(int a, int b, int p) {
  // These cases let the realm in before the province number is even checked, so p matters only for
  // the rest.
  if (a == b || b == WILD_REALM || b == 3 || a == WILD_REALM || RealmsAtWar(a, b)) return true;
  if (!ValidProvince(p)) return false;
  // An unfriendly realm may still enter where realm2 already names it or where it has a stack
  // standing.
  if (AIUnfriendly(a, b) && static_cast<int>(province[p].realm2()) != a && !stack_of_realm_in(a, p)) return false;
  return true;
}

// Looks for the first realm for which all the condition bits hold together, and returns it or the
// realm a bit put in TriggerRealm. 0 means that no realm fits, while an empty condition returns 1
// at once.
int TestTriggers(uint16_t condition) {
  if (condition == 0) return 1;
  const int A = acting();
  const bool a_in_matrix = A >= 0 && A < REALM_COUNT;
  // The bits are tested in this order, with 0x0008 before 0x0004. It matters because several of
  // them write TriggerRealm or TargetProvince, and the last one to write wins.
  static constexpr uint16_t kOrder[] = {0x0001, 0x0002, 0x0008, 0x0004, 0x0010, 0x0020, 0x0040, 0x0080,
                                        0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000};
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    // Cleared for each realm, so that a name left by a rejected one is not returned below.
    TriggerRealm = 0;
    bool all = true;
    for (uint16_t bit : kOrder) {
      if (!(condition & bit)) continue;
      bool ok = false;
      switch (bit) {
        case TRIG_INV: ok = TestInvaded(r); break;
        case TRIG_SCR: ok = a_in_matrix && (RealmStatus[A][r] & 0x80) != 0; break;
        case TRIG_ADJ: ok = RealmsBorder(A, r); break;
        case TRIG_BLD: {
          const int p = border_province_of(r, A, [&](int q) { return AIUnitsHere(q, r) > 5; });
          // TargetProvince is written as soon as the bit holds and is not put back if a later bit
          // rejects the realm.
          if (p) TargetProvince = p;
          ok = p != 0;
          break;
        }
        case TRIG_HAT: ok = a_in_matrix && RealmReaction[A][r] <= 25; break;
        case TRIG_ALY: ok = !AIUnfriendly(A, r); break;
        case TRIG_NUN: ok = AIUnfriendly(A, r); break;
        case TRIG_WAR: ok = at_war_with_anyone(r, nullptr); break;
        case TRIG_ALY_AT_WAR: {
          int first = 0;
          ok = at_war_with_anyone(r, &first);
          if (ok) TriggerRealm = static_cast<uint8_t>(first);
          break;
        }
        case TRIG_NUN_EMPTY: {
          const int p = border_province_of(r, A, [&](int q) { return AIUnitsHere(q, r) == 0; });
          if (p) TargetProvince = p;
          ok = p != 0;
          break;
        }
        case TRIG_BIG: ok = realm_income(r) > realm_income(A); break;
        case TRIG_SML: ok = realm_income(r) < realm_income(A); break;
        // Multiplied before dividing to keep the precision: with an income of 50 for the acting
        // realm, r is poor below 35.
        case TRIG_POOR: ok = realm_income(r) < realm_income(A) * 7 / 10; break;
        case TRIG_BRK:
          // The treasury is in tenths, so this means less than half a gold piece.
          ok = ValidRealm(A) && realm[A].treasury < 5;
          if (ok) TriggerRealm = static_cast<uint8_t>(A);
          break;
        // This test does not depend on r, so it holds or fails alike for each realm tried. The
        // same is true of TRIG_OCC and TRIG_BRK.
        case TRIG_DISLOYAL:
          for (int p = 1; p <= LAST_PROVINCE && !ok; ++p)
            if (owner_unchecked(p) == A && province[p].loyalty() == 0) {
              TargetProvince = p;
              TriggerRealm = static_cast<uint8_t>(A);
              ok = true;
            }
          break;
        case TRIG_OCC:
          for (int p = 1; p <= LAST_PROVINCE && !ok; ++p)
            if (static_cast<int>(province[p].realm2()) == A && owner_unchecked(p) != A) {
              TargetProvince = p;
              TriggerRealm = static_cast<uint8_t>(owner_unchecked(p));
              ok = true;
            }
          break;
        default: break;
      }
      if (!ok) {
        all = false;
        break;
      }
    }
    if (all) return TriggerRealm ? TriggerRealm : r;
  }
  return 0;
}

// ---- payments ----

bool CanAfford(int gold, int regency, int allowance, int r) {
  if (!ValidRealm(r)) return false;
  const RealmRecord& x = realm[r];
  const bool needs_regency = r != WILD_REALM && r != 15;
  // Whole gold is compared, so a treasury of 57 pays for 5 but not for 6. The wild realm and realm
  // 15 need no regency.
  const bool short_of = x.treasury / 10 < gold || (needs_regency && x.regency < regency);
  // Above 5000 in the treasury, which is 500 gold, the muster allowance is no longer looked at.
  if (x.treasury <= 5000) {
    if (short_of || x.MusterAllowance / 10 < allowance) {
      if (fVerbose) LogLineF("   CanAfford %d - Failed2", 19);
      return false;
    }
    return true;
  }
  if (short_of) {
    if (fVerbose) LogLineF("   CanAfford %d - Failed1", 18);
    return false;
  }
  return true;
}

// Takes the cost without testing it, so CanAfford has to be asked first.
void PayForIt(int r, int gold, int regency, int allowance) {
  if (!ValidRealm(r)) return;
  RealmRecord& x = realm[r];
  // Written here only, not published.
  SetRealmTreasury(r, int64_t{x.treasury} - 10 * int64_t{gold});
  // Worked out in 64 bits and held at 0, so a realm that needs no regency cannot end up below
  // nothing.
  SetRealmRegency(r, std::max<int64_t>(0, int64_t{x.regency} - regency));
  if (fVerbose)
    LogLineF("   PayForIt %d - %s  GB spent:%d  GB now (x10):%d   Reg spent:%d  Reg now:%d", 20, RealmNameText(r), gold,
             static_cast<int>(x.treasury), regency, static_cast<int>(x.regency));
  // The allowance is in tenths as well and is stored in one byte, hence the clamp: paying 3 from
  // 50 leaves 20, and paying 6 leaves 0.
  x.MusterAllowance = static_cast<uint8_t>(std::clamp(static_cast<int>(x.MusterAllowance) - 10 * allowance, 0, 255));
}

namespace dv {
// Returns the globals defined here, and the walk marks, to their starting values. TargetProvince
// and TargetUnit are not among them and keep what they held.
void reset_realm_finders() {
  TargetRealm = SecondProvince = TargetUnitProvince = TriggerRealm = TriggerTarget = 0;
  TargetHolding = SecondHolding = 0;
  UnitStrength = 0;
  UnitStackCount = 0;
  std::memset(g_walk_marks, 0, sizeof g_walk_marks);
}
}  // namespace dv

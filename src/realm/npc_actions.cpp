/*
 * Plays the turn of a computer realm. NPCRealmTurn settles the realm's mode, first by a weighted
 * draw and then by triggers that can override it, and draws actions from that mode's list until
 * one ends the turn. NPCAction hands each number to its handler, which looks up its targets, may
 * have to win a regency contest, and then changes the game. Searches and handlers share their
 * results through globals such as TargetRealm, TargetProvince and TargetHolding, so the order of
 * the calls matters. A handler answers with Reroll and a number for the log, with Another, or with
 * an end to the turn.
 */
#include "realm/npc_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/units.h"
#include "platform/log.h"
#include "platform/safe_format.h"
#include "platform/timers.h"
#include "realm/realm_helpers.h"
#include "ui/text.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "realm/actions.h"
#include "realm/ai_tables.h"
#include "realm/finders.h"
#include "realm/moves.h"

int32_t NPCPlayerInvolved = 0;

namespace {

// Holding kinds by creation index (law, guild, temple, source).
constexpr int kKindByIndex[4] = {SYM_LAW, SYM_GUILD, SYM_TEMPLE, SYM_SOURCE};
// The most holding records in use for which a new holding may be created.
constexpr int HOLDINGS_FOR_CREATION = 940;
// Picks counted before the realm is made to change its mode.
constexpr int PICKS_BEFORE_MODE_CHANGE = 25;
// Picks of one turn in all, counted or not; a turn never runs longer (a
// realm whose every action succeeds with Another could otherwise go on).
constexpr int PICKS_PER_TURN_BOUND = 2000;

int g_link_depth = 99;
NPCTurnStats g_stats;

int d100() { return rnd(100); }
int A() { return ActingRealm; }
// The local player's realm; realm 0 (observer mode) is nobody's.
bool valid_target(int r) { return r != 0 && r != A() && r < MATRIX_COLUMNS; }

NPCOutcome reroll(int check) { return NPCOutcome::reroll(check); }

void set_last(int action) { SetAILastAction(A(), action); }

bool pays(int gold, int regency) { return CanAfford(gold, regency, 0, A()); }

// The regency contest over TargetHolding (or TargetProvince); the publish
// flag of its outcome goes to *publish.
bool contest(int action, int* publish) {
  int sync = 0;
  *publish = 0;
  const int won = NPCRegencyContest(action, &sync, publish);
  if (sync) NPCPlayerInvolved = 1;
  return won != 0;
}

// ---- moves ----

NPCOutcome march(int action, int failed) {
  ClearNPCProvinceMarks();
  // The callers have already chosen TargetUnit and TargetProvince; passing 0 lets npc_move take
  // the start from the unit. A successful march gives Another, so the realm goes on and its next
  // pick is not counted.
  if (npc_move(0) != 1) return reroll(failed);
  set_last(action);
  return NPCOutcome::another();
}

NPCOutcome move_toward_enemy(int action) {
  if (!NPCEnemyRealm(action)) return reroll(4860);
  if (!FindUnit(A(), action)) return reroll(4861);
  if (!FindProvince(action)) return reroll(4862);
  return march(action, 4865);
}

NPCOutcome move_at_home(int action) {
  TargetRealm = static_cast<uint8_t>(A());
  if (!FindUnit(A(), action)) return reroll(4910);
  if (!FindProvince(action)) return reroll(4911);
  return march(action, 4913);
}

NPCOutcome move_against_enemy(int action) {
  if (!FindEnemyRealm(A(), action)) return reroll(4850);
  if (!FindProvince(action)) return reroll(4851);
  if (!FindUnit(A(), action)) return reroll(4852);
  return march(action, 4865);
}

// ---- loyalty ----

NPCOutcome agitate() {
  if (A() == WILD_REALM) return reroll(3885);
  if (!pays(1, 1)) return reroll(3886);
  if (!NPCEnemyRealm(12)) return reroll(3891);
  if (!FindProvince(12)) return reroll(3898);
  set_last(12);
  // With no holding set, the contest is over the province; a holding left from an earlier pick
  // must not become the prize.
  TargetHolding = 0;
  int publish = 0;
  if (!contest(12, &publish)) return NPCOutcome::end();
  const int p = TargetProvince;
  const int owner = owner_of(p);
  const int loyalty = std::max(0, static_cast<int>(province[p].loyalty()) - 1);
  MarkHostileAct(owner, A(), publish);
  if (is_home(owner)) PostDomainEvent(14, 1, p, loyalty);
  PublishMapField(MAP_PROVINCE, PF_LOYALTY, p, loyalty, publish);
  // Funds are tested again because the contest lies between the first test and the payment.
  if (pays(1, 1)) PayForIt(A(), 1, 1, 0);
  return NPCOutcome::end();
}

NPCOutcome raise_loyalty() {
  if (A() == WILD_REALM) return reroll(3914);
  if (!pays(1, 1)) return reroll(3915);
  if (!FindProvince(13)) return reroll(3918);
  set_last(13);
  const int p = TargetProvince;
  // Loyalty stops at 3; a province already there stays at 3, yet the realm pays and its turn ends.
  PublishMapField(MAP_PROVINCE, PF_LOYALTY, p, std::min(3, static_cast<int>(province[p].loyalty()) + 1), 0);
  PayForIt(A(), 1, 1, 0);
  return NPCOutcome::end();
}

// ---- roads and trade routes ----

NPCOutcome try_build_road() {
  if (A() == WILD_REALM) return reroll(3927);
  if (!FindHolding(A(), A(), 0, SYM_GUILD, true)) return reroll(3929);
  // The guild's province is kept as the start of the road before the partner search moves
  // TargetProvince to the far end.
  SecondProvince = static_cast<uint8_t>(TargetProvince);
  if (!FindTradePartner(2)) return reroll(3932);
  if (!BuildRoad(SecondProvince)) return reroll(3934);
  set_last(14);
  return NPCOutcome::another();
}

NPCOutcome trade_route() {
  if (A() == WILD_REALM) return reroll(5337);
  if (!FindHolding(A(), A(), 0, SYM_GUILD, true)) return reroll(5339);
  const int guild = TargetHolding;
  SecondProvince = static_cast<uint8_t>(TargetProvince);
  if (!FindTradePartner(1)) return reroll(5342);
  if (!npc_traderoute(guild)) return reroll(5357);
  set_last(80);
  return NPCOutcome::end();
}

// ---- holdings ----

bool has_holding_in(int r, int p) {
  bool has = false;
  ForEachProvinceHolding(p, [&](int h) { has = has || static_cast<int>(places[h].owner()) == r; });
  return has;
}

NPCOutcome contest_holding(int action) {
  if (A() == WILD_REALM) return reroll(3958);
  const int kind = kKindByIndex[action - 15];
  const int t = TriggerTarget;
  bool found = false;
  // A trigger that named the acting realm itself names no rival: the realm
  // never contests its own holdings.
  if (t != 0 && t != A()) {
    // A narrow search for the trigger's realm comes first. The wider one with ANY_REALM counts
    // only when the acting realm has a holding of its own in the province found. If both fail, the
    // search below accepts holdings of any realm and reads the rival from the owner.
    if (FindHolding(A(), t, 0, kind, true)) {
      found = true;
    } else if (FindHolding(ANY_REALM, t, 0, kind, true) && has_holding_in(A(), TargetProvince)) {
      found = true;
    }
    if (found) TargetRealm = static_cast<uint8_t>(t);
  }
  if (!found) {
    if (!FindHolding(A(), ANY_REALM, 0, kind, true)) return reroll(3972);
    TargetRealm = static_cast<uint8_t>(places[TargetHolding].owner());
  }
  set_last(action);
  int publish = 0;
  if (!contest(action, &publish)) return NPCOutcome::end();
  const int h = TargetHolding;
  // Removal usually takes two wins: the first marks the holding contested, and a later one, while
  // the mark stands, removes it. A level 0 holding goes at the first win.
  if (places[h].level() == 0 || places[h].contested())
    RemoveHolding(TargetProvince, h, publish);
  else
    PublishMapField(MAP_HOLDING, HF_CONTESTED, h, 1, publish);
  return NPCOutcome::end();
}

NPCOutcome create_holding(int action) {
  if (A() == WILD_REALM) return reroll(3997);
  if (PlacesInUse > HOLDINGS_FOR_CREATION) return reroll(4001);
  const int index = action - 19;
  if (!FindNotHolding(A(), kKindByIndex[index], false)) return reroll(4002);
  set_last(action);
  TargetHolding = 0;
  int publish = 0;
  if (!contest(action, &publish)) return NPCOutcome::end();
  CreateHolding(index, 0, 0, TargetProvince, A(), publish);
  return NPCOutcome::end();
}

NPCOutcome rule_holding(int action) {
  static constexpr int kChecks[4] = {5296, 5306, 5316, 5326};
  // Each kind has a run of three check numbers: for action 77 they are 5306 for the wild realm,
  // 5307 when no holding is found and 5308 when CheckHoldLevels refuses.
  const int base = kChecks[action - 76];
  if (A() == WILD_REALM) return reroll(base);
  const int kind = kKindByIndex[action - 76];
  const bool found =
      action == 79 ? FindHolding(A(), A(), 0, SYM_SOURCE, false) : FindHolding(ANY_REALM, A(), 0, kind, false);
  if (!found) return reroll(base + 1);
  if (!CheckHoldLevels(TargetProvince, kind)) return reroll(base + 2);
  set_last(action);
  int publish = 0;
  if (!contest(action, &publish)) return NPCOutcome::end();
  const int h = TargetHolding;
  // The level ends at 15. The symbol is derived from it, so the two fields have to be published
  // together.
  const int level = std::min(15, static_cast<int>(places[h].level()) + 1);
  PublishMapField(MAP_HOLDING, HF_LEVEL, h, level, publish);
  PublishMapField(MAP_HOLDING, HF_SYMBOL, h, HoldingLevelSymbol(static_cast<int>(places[h].kind()), level), publish);
  return NPCOutcome::end();
}

NPCOutcome build_castle() {
  if (A() == WILD_REALM) return reroll(4686);
  if (!FindProvince(32)) return reroll(4687);
  const int p = TargetProvince;
  if (HostileStackInProvince(p, A())) return reroll(4688);
  // Scales the province level by a random draw: level 4 and a draw of 16384 give (4 * 16384) >> 15
  // = 2, and adding 1 makes 3. With draws below 32768 the result runs from 1 to the province's
  // level, and level 0 also gives 1.
  const int level = ((static_cast<int>(province[p].level()) * TurnRand()) >> 15) + 1;
  if (!CreateHolding(4, level, 0, p, A(), 0)) return reroll(4689);
  set_last(32);
  return NPCOutcome::end();
}

// ---- source links ----

bool is_source_of(int h, int r) {
  return static_cast<int>(places[h].kind()) == SYM_SOURCE && static_cast<int>(places[h].owner()) == r;
}
bool has_link(int h) { return places[h].iRoute1() || places[h].iRoute2() || places[h].iRoute3(); }

// Adds one link between two of the realm's sources, from SecondHolding to TargetHolding. The first
// pass seeks the open start of a chain, the second an unlinked source to put before it. With A
// linked to B and C free, A has a link and nothing links to it, so C is linked to A and the chain
// reads C, A, B.
NPCOutcome link_sources() {
  if (A() == WILD_REALM) return reroll(4694);
  const int a = A();
  TargetHolding = SecondHolding = 0;
  TargetProvince = 0;
  SecondProvince = 0;
  // The sources some source links to.
  static uint8_t linked_to[HOLDING_COUNT];
  // The table is static and still holds the marks of the previous call. It is filled from the
  // sources of every owner, not just the acting realm's.
  std::memset(linked_to, 0, sizeof linked_to);
  for (int h = 1; h < HOLDING_COUNT; ++h) {
    if (static_cast<int>(places[h].kind()) != SYM_SOURCE || places[h].owner() == 0) continue;
    for (uint32_t to : {places[h].iRoute1(), places[h].iRoute2(), places[h].iRoute3()})
      if (to > 0 && to < HOLDING_COUNT) linked_to[to] = 1;
  }
  // A linked source that nothing links to.
  for (int p = 1; p <= LAST_PROVINCE && TargetHolding == 0; ++p)
    ForEachProvinceHolding(p, [&](int h) {
      if (TargetHolding == 0 && is_source_of(h, a) && has_link(h) && !linked_to[h]) {
        TargetHolding = static_cast<int16_t>(h);
        TargetProvince = p;
      }
    });
  // An unlinked source that nothing links to, nearest to the first.
  bool stop = false;
  for (int p = 1; p <= LAST_PROVINCE && !stop; ++p)
    ForEachProvinceHolding(p, [&](int h) {
      if (stop || !is_source_of(h, a) || has_link(h) || linked_to[h] || h == TargetHolding) return;
      // No chain start was found, so the first free source is taken and its partner is sought
      // after this loop.
      if (TargetProvince == 0) {
        SecondHolding = static_cast<int16_t>(h);
        SecondProvince = static_cast<uint8_t>(p);
        stop = true;
        return;
      }
      const int depth = ProvinceDistance(TargetProvince, p, 0, true);
      // Strictly less, so among equally distant sources the first found stays, and one at 99 or
      // more is never taken.
      if (depth < g_link_depth) {
        SecondHolding = static_cast<int16_t>(h);
        SecondProvince = static_cast<uint8_t>(p);
        g_link_depth = depth;
      }
    });
  g_link_depth = 99;
  // Without a linked source: the source nearest to the unlinked one.
  if (TargetHolding == 0 && SecondHolding != 0)
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      ForEachProvinceHolding(p, [&](int h) {
        if (h == SecondHolding || !is_source_of(h, a)) return;
        const int depth = ProvinceDistance(SecondProvince, p, 0, true);
        if (depth < g_link_depth) {
          TargetHolding = static_cast<int16_t>(h);
          TargetProvince = p;
          g_link_depth = depth;
        }
      });
  if (TargetHolding == 0 || SecondHolding == 0) return reroll(4794);
  const int d = g_link_depth;
  if (!CanAfford(d, d, 0, a)) return reroll(4808);
  set_last(33);
  // A source's route fields hold holding numbers, whereas a guild's hold provinces. SecondHolding
  // was chosen for having no link, so its first slot is free.
  PublishMapField(MAP_HOLDING, HF_ROUTE1, SecondHolding, TargetHolding, 0);
  PayForIt(a, d, d, 0);
  return NPCOutcome::end();
}

// ---- provinces ----

NPCOutcome invest_province() {
  int found = 0;
  for (int p = 1; p <= LAST_PROVINCE && !found; ++p)
    if (static_cast<int>(province[p].realm2()) == A()) found = p;
  if (!found) return reroll(4836);
  TargetProvince = found;
  set_last(34);
  TargetHolding = 0;
  int publish = 0;
  if (!contest(34, &publish)) return NPCOutcome::end();
  // Read before PF_OWNER changes, since the steps below need the realm that lost the province.
  const int old = owner_of(found);
  PublishMapField(MAP_PROVINCE, PF_OWNER, found, A(), publish);
  PublishMapField(MAP_PROVINCE, PF_REALM2, found, 0, publish);
  // With publish set, PF_MAP_CHANGED carries the new owner in the index place and the old one as
  // its value; otherwise the map reload and the removal of fallen realms run directly.
  if (publish) {
    PublishMapField(MAP_PROVINCE, PF_MAP_CHANGED, A(), old, 1);
  } else {
    ReloadRealmMap();
    RemoveFallenRealms(A(), old, 0);
  }
  return NPCOutcome::end();
}

NPCOutcome develop_province() {
  if (A() == WILD_REALM) return reroll(5263);
  if (!FindProvince(75)) return reroll(5264);
  const int p = TargetProvince;
  const int level = static_cast<int>(province[p].level());
  if (level > 9) return reroll(5266);
  set_last(75);
  TargetHolding = 0;
  int publish = 0;
  if (!contest(75, &publish)) return NPCOutcome::end();
  PublishMapField(MAP_PROVINCE, PF_LEVEL, p, level + 1, publish);
  // Growth uses up source potential: a province rising from level 4 to 5 with potential 3 drops to
  // 2. The potential stays when it is already 0 or muster2 is set.
  const int potential = static_cast<int>(province[p].source_potential());
  if (potential != 0 && !province[p].muster2())
    PublishMapField(MAP_PROVINCE, PF_SOURCE_POTENTIAL, p, potential - 1, publish);
  return NPCOutcome::end();
}

// ---- war ----

int difficulty() { return std::clamp(front_end().GameDifficulty(), 0, 2); }

// Looks for a target in three stages: the trigger's realm, then the stored war target, then a
// search along the borders. A realm for which FindEnemyRealm already finds an enemy starts no new
// war.
NPCOutcome try_declare_war(int action) {
  const int a = A();
  if (fVerbose)
    LogLineF("Declare War - action_turn:%d  fPlayerNeverDelaredWar:%ld game_difficulty:%ld",
             static_cast<int>(ActionTurn), static_cast<long>(fPlayerNeverDelaredWar), static_cast<long>(difficulty()));
  if (a == WILD_REALM) return reroll(4015);
  if (net_game() ? ActionTurn > 3 : ActionTurn > 2) return reroll(net_game() ? 4041 : 4045);
  if (fPlayerNeverDelaredWar) {
    static constexpr int kFirstTurn[3] = {4, 3, 2};
    static constexpr int kCheck[3] = {4051, 4052, 4053};
    // While fPlayerNeverDelaredWar is set, war waits until turn 4, 3 or 2 at difficulty 0, 1 or 2;
    // difficulty() is clamped to that range and so fits both tables.
    const int d = difficulty();
    if (iTurn < kFirstTurn[d]) return reroll(kCheck[d]);
  }
  if (FindEnemyRealm(a, action)) return reroll(4055);
  const int t = TriggerTarget;
  if (valid_target(t)) {
    set_last(action);
    UpdateRelationWeb(a, t, 0);
    SetAIWarTarget(a, TargetRealm);
    return NPCOutcome::end();
  }
  int target = 0, value = 9999;
  // A stored target still in play is taken as it is; one beyond the map's
  // realms then gives no war.
  const int stored = AIWarTarget(a);
  if (stored != 0 && realm[stored].in_play()) {
    target = stored;
    // 39 lies under the limit of 40 tested below, so a stored target passes without a score.
    value = 39;
  } else {
    for (int o = 1; o < MATRIX_COLUMNS; ++o) {
      if (o == a || o == 3 || RelationAtLeast(o, a, 4)) continue;
      const int level = RelationLevel(o, a);
      bool chosen = false;
      for (int p = 1; p <= LAST_PROVINCE && !chosen; ++p) {
        const int po = owner_of(p);
        // Borders count from the realm's own provinces; VILLAIN_REALM also counts those of realms
        // related to it at 3 or better.
        const bool base = po == a || (a == VILLAIN_REALM && po != 0 && RelationAtLeast(po, a, 3));
        if (!base) continue;
        for (const ProvinceLink& l : province[p].links) {
          if (!real_province(l.province) || owner_of(l.province) != o) continue;
          const int regard = a < REALM_COUNT ? RealmReaction[a][o] : 0;
          const int score = regard + rnd(40) - 20;
          int candidate = 50;
          // War needs an exact hit: score 1 at relation level 1, or score 0 at another level.
          // Regard 5 with a roll of 15 gives 5 + 15 - 20 = 0, which at level 2 makes the candidate
          // 0, the best value; at level 3 or more it is 20. A miss stays at 50, which can name a
          // target but fails the final limit of 40.
          if ((score == 1 && level == 1) || (score == 0 && level != 1)) candidate = level >= 3 ? 20 : 0;
          if (candidate < value) {
            value = candidate;
            target = o;
            chosen = true;
            break;
          }
        }
      }
    }
  }
  if (target == 0 || target == a || target >= MATRIX_COLUMNS || value > 40) return reroll(4149);
  set_last(action);
  UpdateRelationWeb(a, target, 0);
  return NPCOutcome::end();
}

// ---- units ----

NPCOutcome destroy_unit() {
  if (A() == WILD_REALM) return reroll(4668);
  if (!CanAfford(1, 0, 0, A())) return reroll(4669);
  if (!NPCEnemyRealm(31)) return reroll(4673);
  if (TargetRealm == ANY_REALM) return reroll(4674);
  if (!FindUnit(TargetRealm, 31)) return reroll(4675);
  set_last(31);
  // Taken before DeleteUnit, while the unit's record can still tell its realm.
  const int victim = static_cast<int>(units[TargetUnit].Realm());
  if (is_home(victim)) PostDomainEvent(1097, A(), TargetProvince, 0);
  MarkHostileAct(victim, A(), 0);
  DeleteUnit(TargetUnit, 0, 1);
  PayForIt(A(), 1, 0, 0);
  return NPCOutcome::end();
}

NPCOutcome muster(int action) {
  // Actions 37 to 63 become unit types 1 to 27, the index into the cost and upkeep tables.
  const int type = action - 36;
  const int count = CountUnitsInUse();
  if (count > UnitsInUseCap()) {
    if (fVerbose) LogLineF("   muster unit %d - Failed1: cntUnits %ld", 38, static_cast<long>(count));
    return reroll(4962);
  }
  if (!CanAfford(UnitTypeCost[type], 0, UnitUpkeep[type], A())) {
    if (fVerbose) LogLineF("   muster unit %d - Failed2: CanAfford", 39);
    return reroll(4983);
  }
  if (!FindProvince(action)) {
    if (fVerbose) LogLineF("   muster unit %d - Failed3: FindProv", 40);
    return reroll(5000);
  }
  const int p = TargetProvince;
  // The unit is made before the payment, so a failed CreateUnit costs nothing.
  const int unit = CreateUnit(p, type, 0, A(), 0);
  if (unit < 1) {
    if (fVerbose) LogLineF("   muster unit %d - Failed4: CreateUnit", 42);
    return reroll(5047);
  }
  if (fVerbose)
    LogLineF("   MusterUnit %d - %s  in %s, index #%ld", 41, RealmNameText(A()), province_name(p),
             static_cast<long>(unit));
  PayForIt(A(), UnitTypeCost[type], 0, UnitUpkeep[type]);
  PublishMapField(MAP_PROVINCE, PF_MUSTER_COUNT, p, (static_cast<int>(province[p].muster_count()) + 1) % 16, 0);
  set_last(action);
  return NPCOutcome::another();
}

NPCOutcome no_effect_28() {
  if (net_game()) return reroll(4420);
  if (A() == WILD_REALM) return reroll(4422);
  if (!FindProvince(28)) return reroll(4429);
  // The province search has no rule for this action.
  return reroll(4429);
}

}  // namespace

// The trigger's realm wins over FindEnemyRealm, unless it is 0, the acting realm itself or beyond
// the matrix columns.
bool NPCEnemyRealm(int action) {
  const int t = TriggerTarget;
  if (t != 0 && t != ActingRealm && t < MATRIX_COLUMNS) {
    TargetRealm = static_cast<uint8_t>(t);
    return true;
  }
  return FindEnemyRealm(ActingRealm, action);
}

// Ranges of numbers that share a handler are sorted out first, which leaves single actions to the
// switch. A number up to AI_PASS that nothing handles is recorded as a pass and ends the turn.
NPCOutcome NPCAction(int action) {
  if (action < 0 || action > AI_PASS) return reroll(5366);
  if (action >= 1 && action <= 5) return move_toward_enemy(action);
  if (action >= 6 && action <= 9) return move_at_home(action);
  if (action == 10 || action == 11) return move_against_enemy(action);
  if (action >= 15 && action <= 18) return contest_holding(action);
  if (action >= 19 && action <= 22) return create_holding(action);
  if (action >= 23 && action <= 26) return try_declare_war(action);
  if (action >= 37 && action <= 63) return muster(action);
  if (action >= 64 && action <= 74) return NPCRealmMagicAction(action);
  if (action >= 76 && action <= 79) return rule_holding(action);
  switch (action) {
    case 0: return reroll(3882);
    case 12: return agitate();
    case 13: return raise_loyalty();
    case 14: return try_build_road();
    case 27:
    case 29:
    case 30: return NPCDiplomacyAction(action);
    case 28: return no_effect_28();
    case 31: return destroy_unit();
    case 32: return build_castle();
    case 33: return link_sources();
    case 34: return invest_province();
    case 35: return reroll(4839);
    case 36: return reroll(4843);
    case 75: return develop_province();
    case 80: return trade_route();
    default: break;
  }
  set_last(AI_PASS);
  return NPCOutcome::end();
}

// link_sources can leave a short distance behind in g_link_depth; this restores the 99 that its
// search starts from.
void ResetSourceLinkDepth() { g_link_depth = 99; }

void NPCModeChange(int r, bool roll) {
  AIRecord rec = LoadAIRecord(r);
  // With roll set, a valid mode changes only by chance. A mode outside the table skips the chance
  // test, and no random number is drawn for it because the condition stops before d100.
  if (roll && rec.mode < AI_MODE_COUNT && d100() >= rec.modeChangeChance) return;
  int sum = 0;
  for (uint8_t w : rec.candidateWeights) sum += w;
  if (sum == 0) return;
  // Weighted draw: the weights are taken off k until it turns negative. Weights 2, 3 and 5 with a
  // draw of 16384 start at (16384 * 10) >> 15 = 5, go to 3, 0 and -5, and pick the third. A
  // candidate of weight 0 is never picked, since it cannot turn k negative.
  int k = (TurnRand() * sum) >> 15;
  for (int i = 0; i < AI_CANDIDATE_COUNT; ++i) {
    k -= rec.candidateWeights[i];
    if (k < 0) {
      SetAIMode(r, rec.candidateModes[i]);
      if (fVerbose)
        LogLineF("DoNPCAction %d - ModeChange: %s changing to %s", 35, RealmNameText(r),
                 AIModeName(rec.candidateModes[i]));
      return;
    }
  }
}

int NPCTestTriggers(int r) {
  const AIRecord rec = LoadAIRecord(r);
  // Cleared first, because the loop runs only while no realm is named: the first trigger that
  // yields one sets the mode and stops it. The realm stays in TriggerTarget until the next test,
  // and the handlers look for it there.
  TriggerTarget = 0;
  for (int i = 0; i < AI_TRIGGER_COUNT && TriggerTarget == 0; ++i) {
    const int t = TestTriggers(rec.triggers[i].condition);
    TriggerTarget = static_cast<uint8_t>(t);
    if (t != 0) {
      SetAIMode(r, rec.triggers[i].newMode);
      if (fVerbose)
        LogLineF("DoNPCAction %d - %s  triggered action:%s  target realm:%s", 36, RealmNameText(r),
                 AIModeName(rec.triggers[i].newMode), RealmNameText(t));
    }
  }
  return TriggerTarget;
}

const NPCTurnStats& LastNPCTurnStats() { return g_stats; }

// The handlers act for ActingRealm, which is not set here, so it must already be r. The turn stops
// when an action ends it, on a mode without a list, early in the tutorial, or after 2000 passes of
// the loop.
void NPCRealmTurn(int r) {
  g_stats = NPCTurnStats{};
  SetAILastAction(r, AI_PASS);
  NPCModeChange(r, true);
  // The triggers come after the mode change, so a mode they set is not replaced by the draw.
  NPCTestTriggers(r);
  // A mode of 49 or more that the change could not leave (all ten weights
  // 0) and no trigger replaced has no action list: the realm passes.
  if (AIMode(r) >= AI_MODE_COUNT) {
    g_stats.last_action = AI_PASS;
    return;
  }
  int counted = 0;
  const int level = RulesLevel();
  bool count_pick = true;
  for (int total = 0; total < PICKS_PER_TURN_BOUND; ++total) {
    // After 25 counted picks the next pass makes no pick: the mode changes without a chance roll
    // and counting starts anew. A pick after Another is free, as the test stops before counted is
    // raised.
    if (count_pick && ++counted > PICKS_BEFORE_MODE_CHANGE) {
      NPCModeChange(r, false);
      NPCTestTriggers(r);
      ++g_stats.forced_mode_changes;
      counted = 0;
      if (AIMode(r) >= AI_MODE_COUNT) break;
      continue;
    }
    count_pick = true;
    ++g_stats.picks;
    // The tick timers run and other machines' messages are taken in
    // between the picks.
    service_timers();
    if (net_game()) net_session().LookForMessages();
    const int action = ActionFromList(AIMode(r), d100());
    if (fVerbose) {
      const int t = TriggerTarget;
      if (t != 0 && t != r && t < MATRIX_COLUMNS)
        LogLineF("DoNPCAction %d - %s  doing action:%s (maybe on %s)", 37, RealmNameText(r),
                 DomainText(NPCActionTextId(action), ""), RealmNameText(t));
      else
        LogLineF("DoNPCAction %d - %s  doing action:%s", 37, RealmNameText(r), DomainText(NPCActionTextId(action), ""));
    }
    // Up to turn 7 of the tutorial the realm stops here, after its draw was logged but before it
    // acts.
    if (fTutorialGame && iTurn <= 7) break;
    if (action >= AI_ACTION_COUNT) {
      // No list holds such a number; it is shown and picked again.
      const std::string shown = dv::SafeFormat(DomainText(3554, "%s: no action %d"), {RealmNameText(r), action});
      PrintTextF(320, 240, 31, "%s", shown.c_str());
      if (fVerbose) LogLineF("DoNPCAction - Reroll  line:%06d", 5366);
      continue;
    }
    // A refused action still counts as a pick, so a run of them leads to a mode change.
    if (!NPCActionAllowed(level, action)) {
      if (fVerbose) LogLineF("DoNPCAction - Reroll  line:%06d", 3877);
      continue;
    }
    const NPCOutcome out = NPCAction(action);
    if (out.kind == NPCOutcome::Reroll) {
      if (fVerbose && out.check != 0) LogLineF("DoNPCAction - Reroll  line:%06d", out.check);
      continue;
    }
    if (out.kind == NPCOutcome::Another) {
      SetAILastAction(r, action);
      count_pick = false;
      continue;
    }
    break;
  }
  // Read back from the stored record, since the handlers write their action there through
  // set_last.
  g_stats.last_action = LoadAIRecord(r).lastAction;
}

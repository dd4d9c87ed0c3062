// A computer realm's dealings with other realms (27 diplomacy, 29 exchange
// of holdings, 30 an offer to a human player) and its realm magic on
// provinces and units (64..74). Every machine of a network game runs these
// with the same random numbers, so changes are published without sending.
#include <algorithm>

#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/log.h"
#include "platform/services/net_session.h"
#include "realm/actions.h"
#include "realm/ai_tables.h"
#include "realm/diplomacy.h"
#include "realm/finders.h"
#include "realm/npc_actions.h"
#include "realm/npc_outcome.h"
#include "realm/realm_helpers.h"

namespace {

// ---- the common terms of the computer realms' actions ----
bool can_pay(int g, int r) { return CanAfford(g, r, 0, acting()); }
// Callers ask can_pay with the same two figures before they come here, so the test and the charge
// must be changed together.
void pay(int g, int r) { PayForIt(acting(), g, r, 0); }

// An index outside 1..LAST_PROVINCE gives 0, which the callers here take as no owner, so a missing
// target needs no test of its own.
int province_owner(int p) { return p >= 1 && p <= LAST_PROVINCE ? static_cast<int>(province[p].owner()) : 0; }

void hostile_mark() {
  if (const int o = province_owner(TargetProvince)) MarkHostileAct(o, acting(), 0);
}

// The event for the player when the province's owner is the home realm.
void event_for_owner(int kind, int value = 0) {
  // The test for HomeRealm of at least 1 matters because province_owner gives 0 for a missing
  // province; a HomeRealm of 0 would otherwise match it.
  if (HomeRealm >= 1 && province_owner(TargetProvince) == HomeRealm)
    PostDomainEvent(kind, acting(), TargetProvince, value);
}
// The same when TargetRealm is the home realm.
void event_for_target(int kind, int value = 0) {
  if (HomeRealm >= 1 && TargetRealm == HomeRealm) PostDomainEvent(kind, acting(), TargetProvince, value);
}

// A TargetProvince out of range is skipped silently, so a cost already paid stays paid even when
// nothing is written.
void set_province(int field, int value) {
  if (TargetProvince >= 1 && TargetProvince <= LAST_PROVINCE)
    PublishMapField(MAP_PROVINCE, field, TargetProvince, value, 0);
}

// The row may be any realm, but the column has to lie below MATRIX_COLUMNS. Pairs outside the
// matrix are dropped, so callers can pass a realm that has no column.
void set_status_unsent(int a, int b, int v) {
  if (a >= 0 && a < REALM_COUNT && b >= 0 && b < MATRIX_COLUMNS) PublishMapField(MAP_STATUS, a, b, v, 0);
}
void set_regard_unsent(int a, int b, int v) {
  if (a >= 0 && a < REALM_COUNT && b >= 0 && b < MATRIX_COLUMNS) PublishMapField(MAP_REACTION, a, b, v, 0);
}
// The sum is formed as an int and held to 0..65535 before it is published, so a large gift cannot
// wrap and a large demand stops at 0. Deals count gold in units of ten treasury points, hence the
// factor 10 at the calls.
void treasury_add_clamped(int r, int by) {
  if (r < 1 || r >= REALM_COUNT) return;
  const int v = std::clamp(static_cast<int>(realm[r].treasury) + by, 0, 65535);
  PublishMapField(MAP_REALM, RF_TREASURY, r, v, 0);
}

// Hands the two holdings of a deal over: what A gives to the target and
// what it gets from it.
void swap_deal_holdings(int target) {
  // Each half is checked on its own: a deal may carry one holding, two or none, and a holding
  // whose owner does not fit the deal stays where it is.
  const int give = TargetHolding, get = SecondHolding;
  if (give > 0 && give < HOLDING_COUNT && static_cast<int>(places[give].owner()) == acting())
    HandOverHolding(give, target, 0);
  if (get > 0 && get < HOLDING_COUNT && static_cast<int>(places[get].owner()) == target)
    HandOverHolding(get, acting(), 0);
}

// ---- 27 ----

NPCOutcome diplomacy() {
  const int A = acting();
  if (net_game()) return NPCOutcome::reroll(4153);
  if (A == WILD_REALM) return NPCOutcome::reroll(4155);
  if (!FindRealm()) return NPCOutcome::reroll(4157);
  if (TargetRealm == ANY_REALM) return NPCOutcome::reroll(4165);
  if (!can_pay(1, 1)) return NPCOutcome::reroll(4166);
  const int T = TargetRealm;
  TargetHolding = SecondHolding = 0;
  TargetProvince = 0;
  // This is the target's status towards A, not the reverse. An A without a column counts as 0,
  // which leaves b at 0 and so asks and offers nothing.
  const int s = A < MATRIX_COLUMNS ? RealmStatus[T][A] : 0;
  int b = 0;
  if (s == 2 || s == 3 || s == 4) {
    // b is the balance of the deal: below 0 A asks for gold, above 0 A gives. Status 4 starts at
    // 10..34, the others at -10..14. A holding offered by A lowers the balance and one claimed
    // from the target raises it. The second test sees b as the first left it, and rnd(3) is drawn
    // in both whatever b is.
    b = s == 4 ? rnd(25) + 10 : rnd(25) - 10;
    if (rnd(3) == 0 || b > 0) b -= FindWeakestHolding();
    if (rnd(3) == 0 || b < 0) b += FindHoldingToClaim(T, 0);
  }
  int receive = 0, give = 0, regency = 0;
  if (b < 0) {
    receive = -b;
    // A demand the target cannot meet shrinks to its treasury in tens less one: a treasury of 57
    // gives 5 - 1 = 4.
    if (!CanAfford(receive, 0, 0, T)) receive = std::max(0, realm[T].treasury / 10 - 1);
  } else if (b > 0) {
    // At status 4 a third of the balance is offered as regency in place of the gold: b = 20
    // becomes 6 regency and give stays 0. If A cannot afford that, it offers gold as below.
    if (s == 4 && CanAfford(0, 0, b / 3, A)) {
      regency = b / 3;
    } else {
      give = b;
      if (!CanAfford(give, 0, 0, A)) give = std::max(0, realm[A].treasury / 10 - 1);
    }
  }
  SetAILastAction(A, 27);
  if (player_held(T)) {
    // A deal with a human player is only put forward as an offer: nothing is paid or changed here,
    // and the turn ends either way. Gold and regency are capped at 31 before packing, so a bigger
    // sum is offered as 31.
    if (T == HomeRealm) {
      Proposal p;
      p.proposer = A;
      p.state = s == 3 ? 2 : s == 4 ? 3 : 1;
      p.tribute_asked = std::min(receive, 31);
      p.gold_offered = std::min(give, 31);
      p.regency = std::min(regency, 31);
      p.holding_offered = TargetHolding > 0 ? TargetHolding : 0;
      p.holding_asked = SecondHolding > 0 ? SecondHolding : 0;
      uint32_t words[3] = {};
      PackProposal(p, words);
      PushNPCOffer(A, words);
    }
    return NPCOutcome::end();
  }
  // One time in four nothing comes of the deal. The turn is used up, but no cost has been taken
  // yet.
  if (rnd(4) == 0) return NPCOutcome::end();
  // Status 4 goes on to 5, the closest bond set here. This branch settles gold, regency and status
  // itself and returns, so the ordinary terms further down do not apply to it.
  if (s == 4) {
    PayForIt(A, give, 1, 0);
    treasury_add_clamped(T, 10 * give);
    if (receive) {
      treasury_add_clamped(A, 10 * receive);
      treasury_add_clamped(T, -10 * receive);
    }
    PublishMapField(MAP_PAIR, T, A, std::min(regency, 255), 0);
    set_status_unsent(T, A, 5);
    set_regard_unsent(T, A, 150);
    // Realms below FIRST_POWER record the bond in both directions and return here; the regent
    // search that follows is therefore reached only for the powers.
    if (T < FIRST_POWER) {
      set_status_unsent(A, T, 4);
      set_regard_unsent(A, T, 95);
      // The province that goes with the bond is one of A's own; a province
      // left over from another action is never given away.
      if (province_owner(SecondProvince) == A) {
        PublishMapField(MAP_PROVINCE, PF_OWNER, SecondProvince, T, 0);
        ReloadRealmMap();
      }
      return NPCOutcome::end();
    }
    // The new unit appears where A's regent stands. Without a live regent unit the province is 0,
    // and the loop stops before it creates anything.
    const int lead = RealmRegentUnit(A);
    TargetProvince = LiveUnit(lead) ? static_cast<uint8_t>(units[lead].province()) : 0;
    for (int g = 69; g <= LAST_REGENT; ++g) {
      if (RegentRealm(g) != T) continue;
      // From here TargetHolding carries a regent's number, not a holding's.
      TargetHolding = static_cast<int16_t>(g);
      if (TargetProvince < 1) break;
      const int u = CreateUnit(TargetProvince, regents[g].icon, regents[g].character_id, A, 0);
      // A failed creation leaves before the holdings change hands, so the power keeps them; the
      // payment and the new status stand.
      if (u < 1) break;
      const int r = RegentRealm(g);
      if (r >= FIRST_POWER || r == HomeRealm)
        for (int h = 1; h < HOLDING_COUNT; ++h)
          if (places[h].kind() != 0 && static_cast<int>(places[h].owner()) == r) HandOverHolding(h, A, 0);
      PublishMapField(MAP_REGENT, GF_LED_UNIT, g, u, 0);
      break;
    }
    return NPCOutcome::end();
  }
  pay(1, 1);
  // Status 3 rises to 4 with regard 95; whatever else arrives here is set to 3 with regard 75.
  const int level = s == 3 ? 4 : 3, regard = s == 3 ? 95 : 75;
  set_status_unsent(T, A, level);
  set_regard_unsent(T, A, regard);
  if (T < FIRST_POWER) {
    set_status_unsent(A, T, level);
    set_regard_unsent(A, T, regard);
  }
  // At most one of receive and give is above 0, so t is the signed flow towards A: receive = 12
  // moves 120 treasury points from T to A.
  const int t = receive - give;
  treasury_add_clamped(A, 10 * t);
  treasury_add_clamped(T, -10 * t);
  swap_deal_holdings(T);
  return NPCOutcome::end();
}

// ---- 29 ----

NPCOutcome exchange_holdings() {
  const int A = acting();
  if (net_game()) return NPCOutcome::reroll(4520);
  if (A == WILD_REALM) return NPCOutcome::reroll(4522);
  TargetHolding = SecondHolding = 0;
  if (!FindWeakestHolding()) return NPCOutcome::reroll(4529);
  // No partner is named in this search; the owner of the holding found becomes the other side of
  // the exchange.
  if (!FindHoldingToClaim(0, 0) || SecondHolding <= 0) return NPCOutcome::reroll(4531);
  const int T = static_cast<int>(places[SecondHolding].owner());
  TargetRealm = static_cast<uint8_t>(T);
  const int regard = A < MATRIX_COLUMNS ? RealmReaction[T][A] : 0;
  // The lower the partner's regard, the dearer the deal. Regard 20 gives a price of 45, split into
  // 45 / 5 = 9 regency and (45 - 9) / 3 = 12 gold. From regard 64 up the price is 1, where both
  // parts divide to 0 and the gold is raised to 1 when it is offered or paid.
  const int price = regard <= 64 ? 65 - regard : 1;
  const int g = (price - price / 5) / 3;
  if (!CanAfford(g + 1, price / 5, 1, A)) return NPCOutcome::reroll(4538);
  // One time in three A drops the idea. This comes before anything is recorded or paid, so the
  // reroll costs nothing.
  if (rnd(3) == 0) return NPCOutcome::reroll(4540);
  SetAILastAction(A, 29);
  if (player_held(T)) {
    if (T == HomeRealm) {
      Proposal p;
      p.proposer = A;
      p.holding_asked = SecondHolding;
      p.holding_offered = TargetHolding;
      p.regency = std::min(price / 5, 31);
      p.gold_offered = std::min(std::max(g, 1), 31);
      uint32_t words[3] = {};
      PackProposal(p, words);
      PushNPCOffer(A, words);
    }
    return NPCOutcome::end();
  }
  PublishMapField(MAP_PAIR, A, T, price / 5, 0);
  PayForIt(A, std::max(g, 1), 1, 0);
  swap_deal_holdings(T);
  return NPCOutcome::end();
}

// ---- 30 ----

NPCOutcome offer_to_player() {
  const int A = acting();
  if (net_game()) return NPCOutcome::reroll(4608);
  if (A == WILD_REALM) return NPCOutcome::reroll(4610);
  if (!FindRealm()) return NPCOutcome::reroll(4612);
  if (TargetRealm == ANY_REALM) return NPCOutcome::reroll(4613);
  const int T = TargetRealm;
  if (!player_held(T)) return NPCOutcome::reroll(4614);
  // Recorded before the price is tested, so a reroll for lack of funds still leaves 30 as the last
  // action.
  SetAILastAction(A, 30);
  if (T != HomeRealm) return NPCOutcome::end();
  const int n = rnd(3) + 1;
  const int regard = A < MATRIX_COLUMNS ? RealmReaction[T][A] : 0;
  // n, from 1 to 3, is the state asked for, and each step adds 5 to the regard needed. With n = 2
  // and regard 40 the price is (10 - 40 + 50) / 3 = 6 gold; when regard less 5 * n is 50 or more
  // it is 1.
  const int price = regard - 5 * n <= 49 ? (5 * n - regard + 50) / 3 : 1;
  if (!CanAfford(price, 1, 0, A)) return NPCOutcome::reroll(4634);
  Proposal p;
  p.proposer = A;
  p.state = n;
  p.gold_offered = std::clamp(price, 0, 31);
  uint32_t words[3] = {};
  PackProposal(p, words);
  PushNPCOffer(A, words);
  return NPCOutcome::end();
}

}  // namespace

NPCOutcome NPCDiplomacyAction(int action) {
  switch (action) {
    case 27: return diplomacy();
    case 29: return exchange_holdings();
    case 30: return offer_to_player();
    default: return NPCOutcome::reroll(0);
  }
}

NPCOutcome NPCRealmMagicAction(int action) {
  const int A = acting();
  // For actions where no later step can reroll. Those that create a unit (70 and 73) record and
  // pay separately, because the creation may fail.
  auto paid = [&](int g, int r) {
    pay(g, r);
    SetAILastAction(A, action);
  };
  switch (action) {
    case 64:
      if (!FindProvince(64)) return NPCOutcome::reroll(5050);
      if (!can_pay(1, 1)) return NPCOutcome::reroll(5051);
      paid(1, 1);
      // A blight is lifted first and no blessing is given in the same casting; it takes a second
      // one to bless the province. Action 65 mirrors this.
      if (province[TargetProvince].blighted())
        set_province(PF_BLIGHTED, 0);
      else
        set_province(PF_BLESSED, 2);
      ImproveRegard(province_owner(TargetProvince), A, 0);
      return NPCOutcome::end();
    case 65:
      // The enemy has to be settled first, since the event further down is addressed by
      // TargetRealm; the hostile mark goes by the province's owner instead.
      if (!NPCEnemyRealm(65)) return NPCOutcome::reroll(5064);
      if (!FindProvince(65)) return NPCOutcome::reroll(5066);
      if (!can_pay(2, 1)) return NPCOutcome::reroll(5068);
      paid(2, 1);
      if (province[TargetProvince].blessed())
        set_province(PF_BLESSED, 0);
      else
        set_province(PF_BLIGHTED, 2);
      event_for_target(1094);
      hostile_mark();
      return NPCOutcome::end();
    case 66:
      if (!NPCEnemyRealm(66)) return NPCOutcome::reroll(5084);
      if (!FindProvince(66)) return NPCOutcome::reroll(5086);
      if (!can_pay(5, 5)) return NPCOutcome::reroll(5087);
      paid(5, 5);
      // The ward and the realm that cast it are written together, and PF_SPELL2 is cleared so that
      // no earlier value stays beside the new ward.
      set_province(PF_WARD, 2);
      set_province(PF_WARD_REALM, A);
      set_province(PF_SPELL2, 0);
      event_for_target(1095);
      hostile_mark();
      return NPCOutcome::end();
    case 67: {
      if (!NPCEnemyRealm(67)) return NPCOutcome::reroll(5103);
      if (!FindProvince(67)) return NPCOutcome::reroll(5105);
      if (!can_pay(1, 5)) return NPCOutcome::reroll(5106);
      paid(1, 5);
      // Loyalty stops at 0. The event carries the value after the loss, and a province already at
      // 0 still costs the full price.
      const int loyalty = std::max(0, static_cast<int>(province[TargetProvince].loyalty()) - 1);
      set_province(PF_LOYALTY, loyalty);
      event_for_target(1088, loyalty);
      hostile_mark();
      return NPCOutcome::end();
    }
    case 68: {
      if (!NPCEnemyRealm(68)) return NPCOutcome::reroll(5121);
      if (!FindProvince(68)) return NPCOutcome::reroll(5123);
      if (!can_pay(2, 10)) return NPCOutcome::reroll(5125);
      paid(2, 10);
      // The castle the search found, of whichever castle kind: it loses a
      // level and shows the castle symbol of the level left (counted from
      // the first castle symbol, so that no kind reaches past the castles).
      const int h = TargetHolding;
      // A castle of level 5 drops to 4 and shows SYM_CASTLE + 2; the cap of 7 keeps the offset
      // within 0..3. Without a valid holding nothing is written, the cost stays spent and the
      // event reports level 0.
      int level = 0;
      if (h > 0 && h < HOLDING_COUNT) {
        level = std::max(0, static_cast<int>(places[h].level()) - 1);
        PublishMapField(MAP_HOLDING, HF_LEVEL, h, level, 0);
        PublishMapField(MAP_HOLDING, HF_SYMBOL, h, SYM_CASTLE + std::min(level, 7) / 2, 0);
      }
      event_for_target(1065, level);
      hostile_mark();
      return NPCOutcome::end();
    }
    case 69: {
      if (!FindProvince(69)) return NPCOutcome::reroll(5137);
      if (!can_pay(10, 8)) return NPCOutcome::reroll(5138);
      paid(10, 8);
      CreateHolding(5, 0, 0, TargetProvince, A, 0);
      // The result of CreateHolding is not used: the province's holdings are walked and the first
      // tower met, new or old, gains a level, up to 15.
      int tower = 0;
      ForEachProvinceHolding(TargetProvince, [&](int h) {
        if (!tower && places[h].kind() == SYM_TOWER) tower = h;
      });
      if (tower)
        PublishMapField(MAP_HOLDING, HF_LEVEL, tower, std::min(15, static_cast<int>(places[tower].level()) + 1), 0);
      event_for_owner(1096);
      hostile_mark();
      return NPCOutcome::end();
    }
    case 70: {
      if (!FindProvince(70)) return NPCOutcome::reroll(5165);
      if (!can_pay(2, 5)) return NPCOutcome::reroll(5166);
      SetAILastAction(A, 70);
      static const int types[4] = {20, 22, 23, 26};
      // The unit must exist before the payment: if none can be created the action rerolls with
      // nothing charged, though 70 is already recorded as the last action.
      if (CreateUnit(TargetProvince, types[rnd(4)], 0, A, 0) < 1) return NPCOutcome::reroll(0);
      pay(2, 5);
      event_for_owner(1092);
      hostile_mark();
      return NPCOutcome::end();
    }
    case 71:
      if (!FindProvince(71)) return NPCOutcome::reroll(5184);
      // The search is among A's own units; the one found is flagged as having acted.
      if (!FindUnit(A, 71)) return NPCOutcome::reroll(5185);
      if (!can_pay(1, 1)) return NPCOutcome::reroll(5186);
      paid(1, 1);
      if (LiveUnit(TargetUnit)) PublishMapField(MAP_UNIT, UF_ACTED, TargetUnit, 1, 0);
      return NPCOutcome::end();
    case 72: {
      if (!NPCEnemyRealm(72)) return NPCOutcome::reroll(5198);
      if (!FindProvince(72)) return NPCOutcome::reroll(5199);
      if (!can_pay(2, 1)) return NPCOutcome::reroll(5200);
      paid(2, 1);
      // The level stops at 0, and the event passes on the level that is left.
      const int level = std::max(0, static_cast<int>(province[TargetProvince].level()) - 1);
      set_province(PF_LEVEL, level);
      event_for_owner(1087, level);
      hostile_mark();
      return NPCOutcome::end();
    }
    case 73: {
      if (!FindProvince(73)) return NPCOutcome::reroll(5211);
      if (!can_pay(1, 4)) return NPCOutcome::reroll(5212);
      SetAILastAction(A, 73);
      const int u = CreateUnit(TargetProvince, 26, 0, A, 0);
      // As with action 70, a failed creation rerolls before the cost is taken.
      if (u < 1) return NPCOutcome::reroll(0);
      pay(1, 4);
      if (fVerbose) {
        const char* n = GameNameText(province[TargetProvince].name);
        LogLineF("   LegionOfDead - %s  in %s, index #%ld", RealmNameText(A), n ? n : "", static_cast<long>(u));
      }
      event_for_owner(1089);
      hostile_mark();
      return NPCOutcome::end();
    }
    case 74:
      if (!NPCEnemyRealm(74)) return NPCOutcome::reroll(5250);
      if (!FindUnit(TargetRealm, 74)) return NPCOutcome::reroll(5251);
      if (!can_pay(5, 10)) return NPCOutcome::reroll(5252);
      paid(5, 10);
      event_for_target(1090);
      // The mark names TargetRealm directly because this action looks for a unit and not a
      // province: TargetProvince need not belong to the unit's realm.
      MarkHostileAct(TargetRealm, A, 0);
      // The deletion comes last, after the event and the mark, and is skipped when the index no
      // longer names a live unit.
      if (LiveUnit(TargetUnit)) DeleteUnit(TargetUnit, 0, 1);
      return NPCOutcome::end();
    default: return NPCOutcome::reroll(0);
  }
}

// The regency contest of a computer realm's contested action against the
// realm that owns what the action touches: both sides bid regency to move
// the target value, and a d20 decides. The local player bids in a dialog
// (menu 32); a computer defender bids by itself; a player on another
// machine decides there.
#include <algorithm>
#include <cstdio>

#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "realm/actions.h"
#include "realm/ai_tables.h"
#include "realm/diplomacy.h"
#include "realm/finders.h"
#include "realm/npc_outcome.h"
#include "realm/realm_helpers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

int32_t ContestSpent = 0;
int32_t ContestCounterBids = 0;
int32_t ContestBase = 0;
int32_t ContestWaiting = 0;

namespace {



// The acting realm's counter-bid after the player's bid, by action.
int counter_bid(int action, int value) {
  const int A = ActingRealm;
  int amount = 0;
  if (action == 12 || action == 13 || (action >= 76 && action <= 79)) {
    if (rnd(100) < 30 && value > 10) amount = rnd(10);
  } else if ((action >= 15 && action <= 22) || action == 33 || action == 75 || action == 80) {
    if (rnd(100) < 60 && value > 10) amount = ((value - 1) * TurnRand()) >> 15;
  } else if (action == 34) {
    static const int chance[3] = {65, 75, 85};
    const int d = std::clamp(front_end().GameDifficulty(), 0, 2);
    if (value > 5 && rnd(100) < chance[d]) amount = value - 1;
  }
  return amount > 0 ? TakeNPCRegency(A, amount, 1) : 0;
}

// Waits in the modal pass until a button of the dialog ends the wait. Where
// the pass does not wait for the clock (no screen to answer on), the wait
// gives up after a million passes as if nothing had been bid.
void wait_for_player() {
  ContestWaiting = 1;
  for (int n = 0; ContestWaiting && !fQuitting && n < 1000000; ++n) domain_screen().IdleTick();
  ContestWaiting = 0;
}

// The player's dialog; the result 1 when the acting realm wins.
int player_contest(int action, int B) {
  const int A = ActingRealm, H = HomeRealm;
  push_region_layer();
  // The contest takes an entry of its own on the stack (the top one when
  // the stack is full) and gives it back when it ends.
  const bool pushed = OthersActionStack.top < OTHERS_STACK_SIZE;
  if (pushed) ++OthersActionStack.top;
  OpposedActionEntry& e = OthersActionStack.entry[OthersActionStack.top];
  e.party = e.acting_realm = A;
  e.target_realm = H;
  e.code = action;
  e.province = TargetProvince;
  e.holding = TargetHolding;
  e.value = B;
  e.bid = 0;
  e.result = 0;
  ContestSpent = ContestCounterBids = 0;
  CancelEnabled = 1;
  DoneEnabled = 0;
  LayoutRegencyPanel(NPCContestPaint);
  OpenValuePanel(MENU_OPPOSITION, OthersActionStack.top);
  for (;;) {
    e.bid = 0;
    wait_for_player();
    const int bid = e.bid;
    ContestSpent += bid;
    e.value = ContestSpent + B - ContestCounterBids;
    if (action == 31) e.value = UnitTypeCost[std::clamp(LiveUnit(TargetUnit) ? static_cast<int>(units[TargetUnit].Icon()) : 0, 0, 29)] + 1;
    if (bid == 0 || fQuitting) break;
    const int counter = action == 31 ? 0 : counter_bid(action, e.value);
    if (counter == 0) break;
    play(32362);
    ContestCounterBids += counter;
    e.value = ContestSpent + B - ContestCounterBids;
    e.result = 0;
  }
  e.bid = 0;
  const int d20 = rnd(20) + 1;
  e.result = d20 < e.value ? 2 : 1;
  wait_for_player();
  // Left without Done (the program quits, or nobody answers): the bids
  // made are charged and the dialog closes all the same.
  if (IsValuePanelOpen(MENU_OPPOSITION) && GetItemHandler(MENU_OPPOSITION, 0) == NPCContestPaint) DoneNPCAction(0, 0);
  if (net_game()) SyncNetworkGame(8);
  PublishMapField(MAP_REALM, RF_REGENCY, H, realm[H].regency, 1);
  PublishMapField(MAP_REALM, RF_REGENCY, A, realm[A].regency, 1);
  const int won = e.result == 1 || e.result == 3;
  if (pushed && OthersActionStack.top > 0) --OthersActionStack.top;
  pop_region_layer();
  clear_keys();
  return won;
}

}  // namespace

int TakeNPCRegency(int r, int amount, int send) {
  if (r < 0 || r >= REALM_COUNT || amount <= 0) return 0;
  RealmRecord& x = realm[r];
  const int taken = std::min<int>(amount, x.regency);
  PublishMapField(MAP_REALM, RF_REGENCY, r, x.regency - taken, send);
  if (fVerbose)
    LogLineF("   SpendNPCRegency - %d %s spent:%d now:%d", 7, RealmNameText(r), amount, static_cast<int>(x.regency));
  return taken;
}

int NPCRegencyContest(int action, int* sync, int* publish) {
  int dummy_sync = 0, dummy_publish = 0;
  if (!sync) sync = &dummy_sync;
  if (!publish) publish = &dummy_publish;
  *sync = *publish = 0;
  const int A = ActingRealm;
  if (A < 1 || A >= REALM_COUNT) return 0;
  const int spent = TakeNPCRegency(A, 15, 0);
  const int B = 16 - spent;
  ContestBase = B;
  int D = 0;
  if (TargetHolding > 0 && TargetHolding < HOLDING_COUNT)
    D = static_cast<int>(places[TargetHolding].owner());
  else if (TargetProvince >= 1 && TargetProvince <= LAST_PROVINCE)
    D = static_cast<int>(province[TargetProvince].owner());
  else
    return 1;
  TargetRealm = static_cast<uint8_t>(D);
  if (D == A) return 1;
  if (D == HomeRealm && HomeRealm >= 1) {
    *sync = *publish = 1;
    return player_contest(action, B);
  }
  if (net_game() && D >= 0 && D < REALM_COUNT && realm[D].player_held()) {
    SyncNetworkGame(8);
    *sync = 1;
    return 0;
  }
  int attacker_last = 1, defender_total = 0, attacker_total = 0, g = B;
  for (;;) {
    int defender = 0;
    if (attacker_last != 0 && rnd(100) < 85 && g < 14) {
      const int ask = (TurnRand() * (20 - g)) >> 15;
      defender = ask > 0 ? TakeNPCRegency(D, ask, 0) : 0;
    }
    defender_total += defender;
    g = B + defender_total - attacker_total;
    int attacker = 0;
    if (defender != 0 && rnd(100) < 75 && g > 7) {
      const int ask = ((g - 1) * TurnRand()) >> 15;
      attacker = ask > 0 ? TakeNPCRegency(A, ask, 0) : 0;
    }
    attacker_total += attacker;
    g = B + defender_total - attacker_total;
    attacker_last = attacker;
    if (defender == 0 && attacker == 0) break;
  }
  return rnd(20) >= g ? 1 : 0;
}

intptr_t NPCContestPaint(intptr_t, intptr_t) {
  OpposedActionEntry* e = TopOthersAction();
  int x0 = 0, y0 = 0, w = 0, h = 0;
  if (!e || GetItemPos(MENU_OPPOSITION, 0, &x0, &y0) != 0 || GetItemSize(MENU_OPPOSITION, 0, &w, &h) != 0) return 0;
  SetFont(2);
  const int hold = e->holding;
  const bool removes = e->code >= 15 && e->code <= 18 && hold >= 1 && hold < HOLDING_COUNT &&
                       (places[hold].level() == 0 || places[hold].contested());
  const int prov = e->province ? e->province : FindHoldingProvince(hold);
  if (removes) {
    static const int kinds[4] = {3555, 3556, 3557, 3558};
    PrintTextArgs(x0 + 25, y0 + 20, 128, text(3546, "%s %s %s"),
                  {RealmNameText(e->acting_realm), text(kinds[e->code - 15], ""), ProvinceNameText(prov)});
  } else {
    PrintTextArgs(x0 + 25, y0 + 20, 128, text(3717, "%s %s %s"),
                  {RealmNameText(e->acting_realm), text(NPCActionTextId(e->code), ""), ProvinceNameText(prov)});
  }
  PrintText(x0 + 25, y0 + 50, text(3580, ""), 128);
  const int shown = e->value + e->bid;
  // The figure stands centred on its own column, whatever the label's width.
  char figure[16];
  if (ActionShowPercent())
    std::snprintf(figure, sizeof figure, "%d%%", 105 - 5 * shown);
  else
    std::snprintf(figure, sizeof figure, "%d", shown);
  PrintTextF(x0 + 91, y0 + 56, 128, "^F02^c%s", figure);
  PrintText(x0 + 130, y0 + 50, text(3548, ""), 128);
  PrintText(x0 + 130, y0 + 58, text(3549, ""), 128);
  // The counter stays on the panel after the roll: its arrows are live
  // whenever the panel is, so they are always seen.
  DrawCounter(x0 + 220, y0 + 50, &e->bid, 0, shown < 20 ? 20 : e->bid, 1);
  if (ShowEntryOutcome(*e)) {
    CancelEnabled = 0;
    DoneEnabled = 1;
    PrintText(x0 + 150, y0 + 70, text(e->result == 3 ? 3550 : 3551, ""), 125);
  }
  PrintTextArgs(x0 + 25, y0 + h - 80, 128, text(3552, "%d"), {e->bid + ContestSpent});
  PrintText(x0 + 25, y0 + h - 65, text(3553, ""), 128);
  SetFont(6);
  DrawRegencyButton(x0 + 143, y0 + h - 32, CancelEnabled != 0, 244, NPCContestBid);
  DrawRegencyButton(x0 + 238, y0 + h - 32, DoneEnabled != 0, 246, DoneNPCAction);
  return 0;
}

intptr_t NPCContestBid(intptr_t, intptr_t) {
  const OpposedActionEntry* e = TopOthersAction();
  if (!e || HomeRealm < 1 || HomeRealm >= REALM_COUNT) return 0;
  if (realm[HomeRealm].regency < e->bid + ContestSpent) {
    play(32353);
    return 0;
  }
  ContestWaiting = 0;
  return 0;
}

intptr_t DoneNPCAction(intptr_t, intptr_t) {
  ContestWaiting = 0;
  if (HomeRealm >= 1 && HomeRealm < REALM_COUNT) {
    RealmRecord& r = realm[HomeRealm];
    SetRealmRegency(HomeRealm, std::max(0, static_cast<int>(r.regency) - ContestSpent));
    if (fVerbose)
      LogLineF("   DoneNPCAction - %d %s   Reg spent:%d   Reg now:%d", 8, RealmNameText(HomeRealm), ContestSpent,
               static_cast<int>(r.regency));
  }
  del_regions(NPCContestBid, 0);
  del_regions(DoneNPCAction, 0);
  CloseValuePanel(MENU_OPPOSITION);
  DrawMenus();
  return 0;
}

// Other realms' actions aimed at the home realm: the stack they wait on, the
// opposition screen (value panel 32) where the home realm bids regency
// against an action before its roll, and the offer screen (value panel 41)
// where the player accepts, refuses or asks a computer realm for better
// terms; an accepted offer of a computer realm is carried out here.
#include <algorithm>
#include <cstring>
#include <string>

#include "domain/admin_panel.h"
#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/multimap.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/services/net_session.h"
#include "realm/actions.h"
#include "realm/diplomacy.h"
#include "realm/finders.h"
#include "realm/realm_helpers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

// Entries run from 1 to OTHERS_STACK_SIZE; slot 0 is never used, so top is both the count and the
// index of the newest entry, and 0 means empty. The screens show only the top entry, and a push
// pauses the round clock that the closing handlers resume.
OthersActionStackT OthersActionStack = {};
// Becomes 1 once a computer realm has improved its offer, so a second request for better terms
// ends the offer instead of haggling on. Accepting or refusing puts it back to 0.
int32_t CounterMade = 0;
// Both are worked out afresh by each paint of the opposition screen: rolling is allowed until the
// entry has a result, closing only after that.
int32_t OppositionRollAllowed = 0, OppositionCloseAllowed = 0;

namespace {

// The sum is taken in 64 bits so that adding cannot overflow. What gets published is read back
// from the record, so other machines see the value SetRealmTreasury really stored.
void treasury_add(int r, int64_t by) {
  if (r < 1 || r >= REALM_COUNT) return;
  SetRealmTreasury(r, int64_t{realm[r].treasury} + by);
  PublishMapField(MAP_REALM, RF_TREASURY, r, realm[r].treasury, 1);
}

// Adds to what the pair already holds and stops at 255: 250 raised by 10 gives 255. A zero or
// negative v publishes nothing, so callers may pass a term that was not part of the offer.
void raise_pair(int a, int b, int v) {
  if (a < 0 || a >= REALM_COUNT || b < 0 || b >= REALM_COUNT || v <= 0) return;
  PublishMapField(MAP_PAIR, a, b, std::min(255, RealmPairMatrix[a][b] + v), 1);
}

// Answers a remote party at once, outside the stack: a bid of 0 for an
// opposable action, a refusal for an offer.
void answer_at_once(int realm_slot, int code) {
  // A slot of -1, as realm_of_player gives for an unknown player, ends here, as does a game
  // without a network, where no remote party waits.
  if (!net_game() || realm_slot < 0 || realm_slot >= MATRIX_COLUMNS) return;
  net_session().SendRequest(code, code == ACTION_DIPLOMACY ? 2 : 0, 0, 0, 0, realm_slot);
}

// The realm slot of a network player id; -1 when no realm belongs to it.
int realm_of_player(int party) {
  for (int r = 0; r < MATRIX_COLUMNS; ++r)
    if (net_session().RealmPlayerId(r) == party) return r;
  return -1;
}

void layout_offer_panel() {
  SetItemPos(MENU_OFFER, 0, 160, 50);
  SetItemSize(MENU_OFFER, 0, 356, 372);
  SetItemHandler(MENU_OFFER, 0, PaintOffer, 0, 0);
  SetItemPos(MENU_OFFER, 1, 24, 24);
  SetItemSize(MENU_OFFER, 1, 305, 320);
  SetItemHandler(MENU_OFFER, 1, nullptr, 0, 0);
  // The three buttons are their captions alone, which PaintOffer prints on
  // the frame's ledge.
  auto button = [](int id, int x, int key, RegionHandler h) {
    SetItemPos(MENU_OFFER, id, x, 340);
    SetItemSize(MENU_OFFER, id, 100, 28);
    SetItemHandler(MENU_OFFER, id, h, 0, key);
    SetItemKind(MENU_OFFER, id, ITEM_TEXT);
    SetItemText(MENU_OFFER, id, -1, 31);
  };
  button(2, 28, 'G', CloseOfferScreen);
  button(3, 128, 'A', AcceptOffer);
  button(4, 228, 'I', CounterOffer);
  SetItemPos(MENU_OFFER, 5, 0, 0);
  SetItemSize(MENU_OFFER, 5, 0, 0);
  SetItemHandler(MENU_OFFER, 5, AcceptOffer, 0, VK_ESCAPE);
}

// The layout is set again on each opening. The entry's stack index goes to the panel as its
// argument, so the entry must be pushed before this is called.
void open_offer_screen() {
  layout_offer_panel();
  if (OthersActionStack.top >= 1) OpenValuePanel(MENU_OFFER, OthersActionStack.top);
}

void open_opposition_screen() {
  LayoutRegencyPanel(PaintOpposition);
  OpenValuePanel(MENU_OPPOSITION, OthersActionStack.top);
}

void pop() {
  if (OthersActionStack.top > 0) --OthersActionStack.top;
}

// The target realm and province of an opposable action from its province
// or, without one, its holding.
void settle_target(OpposedActionEntry& e) {
  // A valid province decides the target realm even when a holding is given too. Otherwise the
  // holding's owner is the target, and its province is filled in because the opposition screen
  // prints that name.
  if (e.province >= 1 && e.province <= LAST_PROVINCE) {
    e.target_realm = static_cast<int32_t>(province[e.province].owner());
    return;
  }
  e.province = 0;
  if (e.holding >= 1 && e.holding < HOLDING_COUNT) {
    e.target_realm = static_cast<int32_t>(places[e.holding].owner());
    e.province = FindHoldingProvince(e.holding);
  }
}

// What a remote push may carry: realms, provinces, holdings, code and target
// in range, aimed at the home realm.
bool push_valid(int acting, int code, int prov, int holding, int value) {
  // The order of the tests matters: each range check stands before the lookups that use the value
  // as an index. The first failure is kept as the word for the log, and a null fault at the end
  // means the push is accepted.
  const char* fault = nullptr;
  if (acting < 1 || acting >= MATRIX_COLUMNS || acting == HomeRealm)
    fault = "acting realm";
  else if (code == ACTION_DIPLOMACY) {
    // For diplomacy the three numbers are the packed words of a proposal, not a province, holding
    // and target, so the range checks further down would not fit them. The proposer inside the
    // words must also match the realm that sent them.
    const uint32_t w[3] = {static_cast<uint32_t>(prov), static_cast<uint32_t>(holding), static_cast<uint32_t>(value)};
    const Proposal p = UnpackProposal(w);
    if (p.proposer != acting || !ProposalValid(p, HomeRealm)) fault = "proposal";
  } else if (code < ACTION_LOYALTY || code > ACTION_TRADE_ROUTE || code == ACTION_PASS) {
    fault = "action code";
  } else if (prov < 0 || prov > LAST_PROVINCE) {
    fault = "province";
  } else if (holding < 0 || holding >= HOLDING_COUNT ||
             (prov == 0 && (holding == 0 || !FindHoldingProvince(holding)))) {
    fault = "holding";
  } else if (value < 1 || value > 21) {
    fault = "target";
  } else {
    const int owner = prov ? static_cast<int>(province[prov].owner()) : static_cast<int>(places[holding].owner());
    if (owner != HomeRealm) fault = "target realm";
  }
  if (fault && fVerbose)
    LogLineF("PushOthersAction - refused: bad %s (realm %d, code %d, %d %d %d)", fault, acting, code, prov, holding,
             value);
  return fault == nullptr;
}

}  // namespace

void LayoutRegencyPanel(RegionHandler paint) {
  // The paint routine is a parameter, so the same frame and item setup can serve more than one
  // screen; the last caller decides what item 0 draws.
  SetItemPos(MENU_OPPOSITION, 0, 142, 146);
  SetItemSize(MENU_OPPOSITION, 0, 356, 188);
  SetItemHandler(MENU_OPPOSITION, 0, paint, 0, 0);
  // The panel's own buttons are regions its paint adds; no item answers.
  for (int id = 1; id <= 4; ++id) SetItemHandler(MENU_OPPOSITION, id, nullptr, 0, 0);
}

// The pointer leads into the stack itself, so changes such as the bid persist between paints.
// After a pop the slot may be overwritten by the next push, so callers that still need the entry
// copy it first.
OpposedActionEntry* TopOthersAction() {
  const int t = OthersActionStack.top;
  return t >= 1 && t <= OTHERS_STACK_SIZE ? &OthersActionStack.entry[t] : nullptr;
}

// Results 1 and 2 are fresh, 3 and 4 are the same outcomes already announced. Moving from one pair
// to the other makes the sound play once, although the paint calls this again and again.
bool ShowEntryOutcome(OpposedActionEntry& e) {
  if (e.result == 1) {
    play(32355);
    e.result = 3;
  } else if (e.result == 2) {
    play(32356);
    e.result = 4;
  }
  return e.result == 3 || e.result == 4;
}

// While the bid may still grow the limit is 20, otherwise it is the bid itself, which stops the
// counter. With a value of 12 and regency 10, a bid of 7 makes 19 and gives 20; a bid of 8 makes
// 20 and gives 8. With regency 5, a bid of 5 gives 5.
int OppositionBidLimit(int value, int bid, int regency) {
  return bid < regency && value + bid < 20 ? 20 : std::max(0, bid);
}

int OthersActionTopRealm() {
  const OpposedActionEntry* e = TopOthersAction();
  return e ? e->acting_realm : -1;
}

// In a network game party is a player id that must be turned into a realm slot; otherwise it is
// the realm itself. Every path that does not push still tries to answer, since the acting side is
// waiting for a reply.
void PushOthersAction(int party, int code, int prov, int holding, int value) {
  int acting = party;
  if (net_game()) acting = realm_of_player(party);
  if (!home_valid() || !push_valid(acting, code, prov, holding, value)) {
    if (fVerbose) LogLineF("PushOthersAction - answered as refused: code %d from %d", code, party);
    answer_at_once(acting, code);
    return;
  }
  if (OthersActionStack.top >= OTHERS_STACK_SIZE) {
    // The stack is full: the action is answered now rather than pushing
    // another one out.
    if (fVerbose) LogLineF("PushOthersAction - stack full: code %d from realm %d answered", code, acting);
    answer_at_once(acting, code);
    return;
  }
  OpposedActionEntry& e = OthersActionStack.entry[++OthersActionStack.top];
  // The target realm starts at 0 and is settled below, while the bid and the result start at 0,
  // which marks the entry as not yet rolled.
  e = OpposedActionEntry{party, acting, 0, code, prov, holding, value, 0, 0};
  PauseRoundClock();
  if (net_game()) PublishMapField(MAP_REALM, RF_SCENE_FLAGS, acting, 0, 1);
  if (code == ACTION_DIPLOMACY) {
    e.target_realm = HomeRealm;
    open_offer_screen();
    return;
  }
  settle_target(e);
  open_opposition_screen();
}

// Returns false without touching the stack when it is full or there is no home realm. The
// proposal's three words travel in the entry's province, holding and value fields, and PaintOffer
// unpacks them from there.
bool PushNPCOffer(int proposer, const uint32_t words[3]) {
  if (OthersActionStack.top >= OTHERS_STACK_SIZE || !home_valid()) return false;
  OpposedActionEntry& e = OthersActionStack.entry[++OthersActionStack.top];
  e = OpposedActionEntry{proposer,
                         proposer,
                         HomeRealm,
                         7,
                         static_cast<int32_t>(words[0]),
                         static_cast<int32_t>(words[1]),
                         static_cast<int32_t>(words[2]),
                         0,
                         0};
  PauseRoundClock();
  open_offer_screen();
  return true;
}

// ---- the opposition screen ----

intptr_t PaintOpposition(intptr_t, intptr_t) {
  OpposedActionEntry* e = TopOthersAction();
  int fx = 0, fy = 0, fw = 0, fh = 0;
  if (!e || GetItemPos(MENU_OPPOSITION, 0, &fx, &fy) != 0 || GetItemSize(MENU_OPPOSITION, 0, &fw, &fh) != 0) return 0;
  RollIndex = -1;
  OppositionRollAllowed = 1;
  OppositionCloseAllowed = 0;
  SetFont(2);
  const int x = fx + 20, y = fy + 20;
  const int h = e->holding;
  const int kind = h >= 1 && h < HOLDING_COUNT ? static_cast<int>(places[h].kind()) : 0;
  // The kind is 0 when the holding number is out of range, so the places record is read only for a
  // valid index. A holding of these four kinds that is at level 0 or contested gets a sentence
  // naming its kind instead of the action's phrase.
  const bool removing =
      (kind == 99 || kind == 107 || kind == 103 || kind == 111) && (places[h].level() == 0 || places[h].contested());
  if (removing)
    PrintTextArgs(x, y, 128, text(3546, "%s %s %s"),
                  {RealmNameText(e->acting_realm), text(HoldingKindText(kind), ""), ProvinceNameText(e->province)});
  else {
    // Indexed by action code; codes without a phrase of their own, and codes outside the table,
    // use text 21.
    static const int by_code[ACTION_CODES] = {21,   21, 3709, 3710, 3711, 3712, 21, 21,   21,  3713,
                                              3714, 21, 4556, 21,   21,   21,   21, 3715, 3716};
    const int t = e->code >= 0 && e->code < ACTION_CODES ? by_code[e->code] : 21;
    PrintTextArgs(x, y, 128, text(3717, "%s %s %s"),
                  {RealmNameText(e->acting_realm), text(t, ""), ProvinceNameText(e->province)});
  }
  const int vy = y + 45;
  PrintText(x, vy, text(3580, ""), 128);
  // Each point of regency bid raises the shown target by one: a value of 12 with a bid of 3 shows
  // 15.
  const int shown = e->value + e->bid;
  DrawRegencyTarget(x + 71, vy + 6, shown);
  PrintText(x + 110, vy, text(3548, ""), 128);
  PrintText(x + 110, vy + 8, text(3549, ""), 128);
  const int regency = home_valid() ? realm[HomeRealm].regency : 0;
  // The counter works directly on the bid in the stack entry, so the amount survives repaints. It
  // is drawn only before the roll, which fixes the bid once a result is in.
  if (e->result == 0) DrawCounter(x + 200, vy, &e->bid, 0, OppositionBidLimit(e->value, e->bid, regency), 1);
  ActionRegencyCost = e->bid;
  if (ShowEntryOutcome(*e)) {
    OppositionRollAllowed = 0;
    OppositionCloseAllowed = 1;
    PrintText(x + 130, vy + 20, text(e->result == 3 ? 3550 : 3551, ""), 125);
  }
  const int bottom = fy + fh;
  // The regency bid against the roll, in the words the contest panel uses.
  PrintTextArgs(x, bottom - 80, 128, text(3686, ""), {static_cast<int>(e->bid)});
  PrintText(x, bottom - 65, text(3718, ""), 128);
  SetFont(3);
  DrawRegencyButton(x + 138, bottom - 32, OppositionRollAllowed != 0, 244, RollOthersAction);
  DrawRegencyButton(x + 218, bottom - 32, OppositionCloseAllowed != 0, 246, CloseOppositionScreen);
  return 0;
}

intptr_t RollOthersAction(intptr_t, intptr_t) {
  OpposedActionEntry* e = TopOthersAction();
  // An entry that already has a result is left alone, so a second click cannot send another answer
  // or charge the bid twice.
  if (!e || e->result != 0 || !home_valid()) return 0;
  AnswerOpposedAction(e->code, 0, 0, e->bid);
  const int32_t r = WaitOpposedAnswer(e->code);
  // An answer other than 1 or 2 is taken as 2, so the entry always ends up with a result and the
  // close button becomes available.
  e->result = r == 1 || r == 2 ? r : 2;
  RealmRecord& h = realm[HomeRealm];
  // The bid is paid whatever the outcome. The subtraction is done in int and floored at 0, because
  // the field is unsigned 16-bit: regency 3 less a bid of 5 would otherwise wrap to 65534.
  h.regency = static_cast<uint16_t>(std::max(0, static_cast<int>(h.regency) - e->bid));
  if (fVerbose)
    LogLineF("RollOthersAction - HomeRealm:%s  regency:%04d", RealmNameText(HomeRealm), static_cast<int>(h.regency));
  PublishMapField(MAP_REALM, RF_REGENCY, HomeRealm, h.regency, 1);
  return 0;
}

intptr_t CloseOppositionScreen(intptr_t, intptr_t) {
  // The buttons are regions added by the paint, not menu items, so closing the panel has to remove
  // them by handler.
  RemovePickerRegions();
  del_regions(RollOthersAction, 0);
  del_regions(CloseOppositionScreen, 0);
  CloseValuePanel(MENU_OPPOSITION);
  DrawValuePanels();
  pop();
  ResumeRoundClock();
  return 0;
}

// ---- the offer screen ----

intptr_t PaintOffer(intptr_t, intptr_t) {
  OpposedActionEntry* e = TopOthersAction();
  int fx = 0, fy = 0, fw = 0, fh = 0;
  if (!e || GetItemPos(MENU_OFFER, 0, &fx, &fy) != 0 || GetItemSize(MENU_OFFER, 0, &fw, &fh) != 0) return 0;
  // The words are copied from the entry on every paint, so DiplomaticProposal follows whichever
  // offer was painted last. Code that needs a particular offer after a redraw must load its words
  // again.
  DiplomaticProposal[0] = static_cast<uint32_t>(e->province);
  DiplomaticProposal[1] = static_cast<uint32_t>(e->holding);
  DiplomaticProposal[2] = static_cast<uint32_t>(e->value);
  const Proposal p = UnpackProposal(DiplomaticProposal);
  const int P = e->acting_realm;
  SetFont(2);
  PrintTextF(fx + fw / 2, fy + 12, 60, "^F11^c%s", text(3719, "Offer"));
  // The title's large font stays with the title: the rows and bands below
  // are 9 to 13 pixels high.
  SetFont(2);
  const int x = fx + 24;
  int y = fy + 30;
  DrawBevelFrame(x, y, 300, 14, 0);
  DrawRealmShield(x + 2, y + 1, P);
  PrintText(x + 20, y + 3, RealmNameText(P), 125);
  const std::string regent = RegentNameOf(P);
  if (!regent.empty()) PrintTextArgs(x + 160, y + 3, 128, text(3720, "%s"), {regent});
  y += 18;
  fill_rect(x, y, 300, 9, 219);
  PrintText(x + 4, y + 1, text(3626, ""), 128);
  y += 12;
  // The row helpers capture y by reference, so they draw at the current line. In the comma chains
  // below, the mark and the amount must come before y is advanced.
  auto row = [&](int j, bool marked) {
    DrawBevelFrame(x + 12, y, 10, 8, marked ? 1 : 0);
    PrintTextF(x + 30, y, 128, "^F02%s", text(DiplomacyRows[j].name, ""));
  };
  auto amount = [&](int v) {
    if (v) PrintTextArgs(x + 220, y, 128, text(3721, "%d"), {v});
  };
  // A province or holding named on its row, flush with the bands' right
  // edge.
  auto holding_line = [&](int h) {
    if (h < 1 || h >= HOLDING_COUNT) return;
    PrintTextF(x, y, 60, "^F02^l300%s - %s %d", ProvinceNameText(FindHoldingProvince(h)),
               text(HoldingKindText(static_cast<int>(places[h].kind())), ""), static_cast<int>(places[h].level()));
  };
  // The first three rows stand for states 1 to 3, so at most one is marked; state 0 marks none.
  for (int j = 0; j < 3; ++j, y += 13) row(j, p.state == j + 1);
  row(3, p.gold_asked != 0), amount(p.gold_asked), y += 13;
  fill_rect(x, y, 300, 9, 219), PrintText(x + 4, y + 1, text(3631, ""), 128), y += 11;
  row(4, p.province_asked != 0);
  if (p.province_asked) PrintTextF(x, y, 60, "^F02^l300%s", ProvinceNameText(p.province_asked));
  y += 13;
  row(5, p.holding_asked != 0), holding_line(p.holding_asked), y += 13;
  row(6, p.tribute_asked != 0), amount(p.tribute_asked), y += 13;
  fill_rect(x, y, 300, 9, 219), PrintText(x + 4, y + 1, text(3632, ""), 128), y += 11;
  row(7, p.province_offered != 0);
  if (p.province_offered) PrintTextF(x, y, 60, "^F02^l300%s", ProvinceNameText(p.province_offered));
  y += 13;
  row(8, p.holding_offered != 0), holding_line(p.holding_offered), y += 13;
  row(9, p.tribute_offered != 0), amount(p.tribute_offered), y += 13;
  row(10, p.gold_offered != 0), amount(p.gold_offered), y += 13;
  PrintTextArgs(x, y + 50, 128, text(3723, "%s %s"),
                {RealmNameText(P), regent.empty() ? std::string(RealmNameText(P)) : regent});
  SetFont(3);
  static const int labels[3] = {32, 33, 34};
  static const char* const fallbacks[3] = {"Go Away", "Accept", "Improve"};
  for (int id = 2; id <= 4; ++id) {
    // Item positions are screen positions already.
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (GetItemPos(MENU_OFFER, id, &bx, &by) != 0 || GetItemSize(MENU_OFFER, id, &bw, &bh) != 0) continue;
    // The third button is drawn in another colour when a player holds the proposing realm,
    // matching CounterOffer, which does nothing in that case.
    const int colour = id == 4 && player_held(P) ? 16 : 31;
    PrintTextF(bx + bw / 2, by + bh / 2, colour, "^F03^c%s", text(labels[id - 2], fallbacks[id - 2]));
  }
  return 0;
}

namespace {

void close_offer_screen() {
  CloseValuePanel(MENU_OFFER);
  DrawValuePanels();
}

void reload_map_after(const Proposal& p) {
  if (p.province_asked || p.province_offered) ReloadRealmMap();
}

}  // namespace

intptr_t AcceptOffer(intptr_t, intptr_t) {
  OpposedActionEntry* e = TopOthersAction();
  ResumeRoundClock();
  if (!e) {
    close_offer_screen();
    return 0;
  }
  // Answers to an offer are 1 for accepted, 2 for refused and 3 for a request for better terms.
  AnswerOpposedAction(7, 0, 0, 1);
  // The copy is needed because the entry is popped before its terms are carried out. The proposal
  // words are loaded again after the close, since the redraw there may paint another offer and
  // overwrite them.
  const OpposedActionEntry accepted = *e;
  close_offer_screen();
  pop();
  DiplomaticProposal[0] = static_cast<uint32_t>(accepted.province);
  DiplomaticProposal[1] = static_cast<uint32_t>(accepted.holding);
  DiplomaticProposal[2] = static_cast<uint32_t>(accepted.value);
  // The tributes and every other term are carried out once: by NPCResult for
  // a computer realm, on the proposer's own machine for a player.
  if (!player_held(accepted.acting_realm)) NPCResult(1);
  CounterMade = 0;
  reload_map_after(UnpackProposal(DiplomaticProposal));
  return 0;
}

intptr_t CloseOfferScreen(intptr_t, intptr_t) {
  ResumeRoundClock();
  AnswerOpposedAction(7, 0, 0, 2);
  close_offer_screen();
  pop();
  CounterMade = 0;
  return 0;
}

intptr_t CounterOffer(intptr_t, intptr_t) {
  ResumeRoundClock();
  OpposedActionEntry* e = TopOthersAction();
  if (!e || player_held(e->acting_realm)) return 0;
  AnswerOpposedAction(7, 0, 0, 3);
  const OpposedActionEntry kept = *e;
  close_offer_screen();
  pop();
  // An offer improved once before is dropped here: the entry is already popped and is not put
  // back, so the negotiation ends.
  if (CounterMade) {
    CounterMade = 0;
    return 0;
  }
  // The entry goes back because NPCResult writes the improved words into the top entry and reopens
  // the screen from it. There is room, as the pop above has just freed a slot.
  OthersActionStack.entry[++OthersActionStack.top] = kept;
  DiplomaticProposal[0] = static_cast<uint32_t>(kept.province);
  DiplomaticProposal[1] = static_cast<uint32_t>(kept.holding);
  DiplomaticProposal[2] = static_cast<uint32_t>(kept.value);
  CounterMade = NPCResult(0);
  // No better offer: the entry goes (nothing is left waiting on it).
  if (!CounterMade) pop();
  return 0;
}

namespace {

// The proposer's improved offer; false when it gives up.
bool improve_offer(Proposal& p) {
  const int H = HomeRealm, P = p.proposer;
  // ActingRealm is lent to the proposer during the search and put back at the end. The function
  // has a single exit for this reason; an early return would leave the wrong realm acting.
  const int8_t keep = ActingRealm;
  ActingRealm = static_cast<int8_t>(P);
  bool made = true;
  if (p.state >= 1) {
    // s is the balance of the offer in units of ten gold, with a point of tribute counted three
    // times. Positive means the proposer still has something to give, negative that it wants more.
    // If the roll gives 5, with gold 4 and tribute 2 offered and nothing asked, s is 5 + 4 + 6 =
    // 15.
    int s = rnd(10) + p.gold_offered + 3 * p.tribute_offered - p.gold_asked;
    if (p.holding_asked) {
      s -= HoldingValue(p.holding_asked);
      const int16_t keep_target = TargetHolding;
      // TargetHolding is cleared for the search and restored afterwards; the holding found is read
      // from SecondHolding. When one is found it replaces the one asked for and its worth goes
      // back into the balance.
      TargetHolding = 0;
      if (const int worth = FindHoldingToClaim(H, p.holding_asked); worth && SecondHolding > 0) {
        p.holding_asked = SecondHolding;
        s += worth;
      }
      TargetHolding = keep_target;
    }
    if (!p.holding_offered && s >= 0) {
      if (const int worth = FindWeakestHolding(); worth && TargetHolding > 0) {
        p.holding_offered = TargetHolding;
        s -= worth;
      }
    }
    int gold_asked = 0, tribute = 0, gold_offered = 0;
    if (s < 0) {
      gold_asked = -s;
      // Treasuries are in single gold and terms in tens, hence the division. A home realm with 85
      // gold that cannot afford the sum is asked for at most 8 - 1 = 7, and never less than 0.
      if (!CanAfford(gold_asked, 0, 0, H)) gold_asked = std::min(gold_asked, realm[H].treasury / 10 - 1);
      gold_asked = std::max(0, gold_asked);
      s += gold_asked;
    }
    if (s >= 1) {
      // A positive balance is paid in tribute first and the rest in gold: 14 gives a tribute of 4,
      // which uses 12, and leaves 2 for gold. Each part is cut to what the proposer's income or
      // treasury allows.
      tribute = s / 3;
      if (!CanAfford(tribute, 0, 0, P)) tribute = std::min(tribute, realm[P].income - 1);
      tribute = std::max(0, tribute);
      s -= 3 * tribute;
    }
    if (s > 0) {
      gold_offered = std::clamp(std::min(s, realm[P].treasury / 10 - 1), 0, s);
      s -= gold_offered;
    }
    p.gold_asked = std::min(gold_asked, 31);
    p.tribute_offered = std::min(tribute, 31);
    p.gold_offered = std::min(gold_offered, 31);
    // A remainder above 5 is value the proposer could not cover with tribute or gold, so it gives
    // up; a smaller one is let pass.
    if (s > 5) made = false;
  } else if (p.province_asked || p.tribute_asked) {
    // Here only the gold offered rises, to 31 at most. If the proposer cannot afford the new sum,
    // the offer stays as it was and it gives up.
    const int more = std::min(31, p.gold_offered + 1 + rnd(4));
    if (CanAfford(more, 0, 0, P))
      p.gold_offered = more;
    else
      made = false;
  } else if (p.holding_asked) {
    const int16_t keep_target = TargetHolding;
    TargetHolding = 0;
    if (FindHoldingToClaim(H, p.holding_offered) && SecondHolding > 0)
      p.holding_asked = SecondHolding;
    else
      made = false;
    TargetHolding = keep_target;
  } else {
    made = false;
  }
  ActingRealm = keep;
  return made;
}

}  // namespace

// Works on DiplomaticProposal, which the caller must have loaded. With accept 0 it tries to
// improve the offer and shows it again; otherwise it carries out the terms. Returns 0 when there
// is no valid pair of realms or no better offer, 1 otherwise.
int NPCResult(int accept) {
  Proposal p = UnpackProposal(DiplomaticProposal);
  const int H = HomeRealm, P = p.proposer;
  if (!home_valid() || P < 1 || P >= REALM_COUNT || P == H) return 0;
  if (!accept) {
    if (!improve_offer(p)) return 0;
    PackProposal(p, DiplomaticProposal);
    if (OpposedActionEntry* e = TopOthersAction()) {
      e->province = static_cast<int32_t>(DiplomaticProposal[0]);
      e->holding = static_cast<int32_t>(DiplomaticProposal[1]);
      e->value = static_cast<int32_t>(DiplomaticProposal[2]);
      open_offer_screen();
    }
    return 1;
  }
  // Each term once, and only while what it names still belongs where the
  // offer said.
  if (p.state == 1 || p.state == 2) {
    // States 1 and 2 treat both realms alike: level 3 with regard 75, or level 4 with regard 95.
    // State 3 is uneven, with 5 and 150 one way and 4 and 95 the other.
    const int level = p.state == 1 ? 3 : 4, regard = p.state == 1 ? 75 : 95;
    set_status(H, P, level);
    set_status(P, H, level);
    set_regard(H, P, regard);
    set_regard(P, H, regard);
  } else if (p.state == 3) {
    set_status(H, P, 5);
    set_status(P, H, 4);
    set_regard(H, P, 150);
    set_regard(P, H, 95);
  }
  if (p.province_offered >= 1 && p.province_offered <= LAST_PROVINCE &&
      static_cast<int>(province[p.province_offered].owner()) == P) {
    HandOverProvince(p.province_offered, H, 1);
    // The map change is published with the new owner first and the former owner second; the asked
    // province below mirrors this.
    PublishMapField(MAP_PROVINCE, PF_MAP_CHANGED, H, P, 1);
  }
  if (p.province_asked >= 1 && p.province_asked <= LAST_PROVINCE &&
      static_cast<int>(province[p.province_asked].owner()) == H) {
    HandOverProvince(p.province_asked, P, 1);
    PublishMapField(MAP_PROVINCE, PF_MAP_CHANGED, P, H, 1);
  }
  if (p.holding_offered >= 1 && p.holding_offered < HOLDING_COUNT &&
      static_cast<int>(places[p.holding_offered].owner()) == P)
    HandOverHolding(p.holding_offered, H, 1);
  if (p.holding_asked >= 1 && p.holding_asked < HOLDING_COUNT && static_cast<int>(places[p.holding_asked].owner()) == H)
    HandOverHolding(p.holding_asked, P, 1);
  // The paying realm comes first in the pair. The tribute is added to what that realm already pays
  // rather than replacing it.
  raise_pair(P, H, p.tribute_offered);
  raise_pair(H, P, p.tribute_asked);
  // Gold terms count tens, so an offer of 12 moves 120 gold. The home realm's side is booked here
  // and the proposer's opposite side after its regency.
  treasury_add(H, 10 * p.gold_offered);
  treasury_add(H, -10 * p.gold_asked);
  RealmRecord& pr = realm[P];
  // The proposer pays the regency named in the proposal, floored at 0. pr refers to the live
  // record, so the log and the publication below show the stored result.
  SetRealmRegency(P, std::max(0, static_cast<int>(pr.regency) - p.regency));
  if (fVerbose) LogLineF("NPCResult - Realm:%s  regency:%04d", RealmNameText(P), static_cast<int>(pr.regency));
  PublishMapField(MAP_REALM, RF_REGENCY, P, pr.regency, 1);
  treasury_add(P, -10 * p.gold_offered);
  treasury_add(P, 10 * p.gold_asked);
  return 1;
}

// The realm in r is the argument that OpenCounterOfferNotice registered with this handler. Without
// a regent's name the realm's name is used.
intptr_t PaintCounterOffer(intptr_t, intptr_t r) {
  int fx = 0, fy = 0;
  if (GetItemPos(MENU_COUNTER_NOTICE, 0, &fx, &fy) != 0) return 0;
  const std::string regent = RegentNameOf(static_cast<int>(r));
  const std::string who = regent.empty() ? std::string(RealmNameText(static_cast<int>(r))) : regent;
  SetFont(2);
  PrintTextArgs(fx + 40, fy + 50, 128, text(3724, "%s"), {who});
  return 0;
}

void CloseOthersActionScreens() {
  // An offer still on screen is closed as a refusal, so the proposer gets an answer.
  if (IsValuePanelOpen(MENU_OFFER) && TopOthersAction()) CloseOfferScreen(0, 0);
  if (IsValuePanelOpen(MENU_OPPOSITION) && !ContestWaiting) {
    // An action not yet rolled is rolled now with the bid as it stands, so the acting realm is not
    // left without an answer; only then is the screen closed. While ContestWaiting is set the
    // panel is left open.
    if (const OpposedActionEntry* e = TopOthersAction(); e && e->code != ACTION_DIPLOMACY && e->result == 0)
      RollOthersAction(0, 0);
    CloseOppositionScreen(0, 0);
  }
  // The handler is compared because the menu can show other notices, which must stay open.
  if (IsMenuOpen(MENU_COUNTER_NOTICE) && GetItemHandler(MENU_COUNTER_NOTICE, 0) == PaintCounterOffer)
    CloseMenu(MENU_COUNTER_NOTICE);
}

void OpenCounterOfferNotice(int r) {
  // When the notice is already open, only its handler and realm are replaced, so it shows the
  // latest realm without being opened twice.
  SetItemHandler(MENU_COUNTER_NOTICE, 0, PaintCounterOffer, r, 0);
  SetItemText(MENU_COUNTER_NOTICE, 1, -1, 0);
  SetItemText(MENU_COUNTER_NOTICE, 2, 25, 221);
  SetItemHandler(MENU_COUNTER_NOTICE, 2, CloseMenuHandler, MENU_COUNTER_NOTICE, 0);
  if (!IsMenuOpen(MENU_COUNTER_NOTICE)) OpenMenu(MENU_COUNTER_NOTICE);
}

namespace dv {
// Clears values only: it closes no screen, sends no answer to a waiting realm and does not resume
// the round clock.
void reset_diplomacy_state() {
  OthersActionStack = {};
  CounterMade = 0;
  OppositionRollAllowed = OppositionCloseAllowed = 0;
  BaseRegard = DiplomacyState = DiplomacySum = 0;
  HeldPower = HeldPowerStatus = 0;
  std::memset(DiplomaticProposal, 0, sizeof DiplomaticProposal);
  ContestSpent = ContestCounterBids = ContestBase = ContestWaiting = 0;
}
}  // namespace dv

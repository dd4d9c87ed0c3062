// Diplomacy (action 7): the tables, the packed proposal, the worth of the
// chosen terms, the hand-over of holdings and provinces, and the effects of
// a talk that succeeded or failed.
#include "realm/diplomacy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamestate/admin.h"
#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/log.h"
#include "platform/services/domain_screen.h"
#include "platform/timers.h"
#include "realm/actions.h"
#include "realm/realm_helpers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

// Turns agreed diplomatic terms into changes of the shared game state. A Proposal is packed into
// three 32-bit words and unpacked again, and ProposalValid checks its names and owners against the
// current map. The thresholds, affinity, die target and bid limit are computed from their
// arguments, small tables and province counts. After the roll, DiplomacySucceeded or
// DiplomacyFailed settles gold, land, holdings, status, regard and tribute, reading the action
// turn's globals (ActionTarget, ActionGoldCost, FormChoices, ProvincePicks). Map changes go out
// through PublishMapField, so they must run in an order in which each step still sees the owners
// it tests.
const DiplomacyRowTexts DiplomacyRows[13] = {
    {3602, 3603}, {3604, 3605}, {3606, 3607}, {3608, 3609}, {3610, 3609}, {3611, 3612}, {3613, 3609},
    {3614, 3609}, {3615, 3616}, {3617, 3609}, {3618, 3609}, {3617, 3619}, {3620, 21},
};
// Indexed by court level 0..7 and added straight to the die target, so a negative entry makes the
// talk easier. Levels outside the table count as 0.
const int32_t CourtRollModifier[8] = {0, 4, 2, 0, -3, 4, 19, 5};
// Indexed by a unit's Icon(). Callers must test for an icon below 30 first, since higher icons do
// occur in stacks.
const uint8_t UnitTypeValue[30] = {0, 2, 4, 2, 1, 2, 0, 2, 6, 4, 4, 4, 3, 4, 6,
                                   4, 4, 8, 4, 4, 1, 1, 4, 2, 3, 4, 4, 4, 4, 8};
// Indexed by realm number minus FIRST_POWER; BondThreshold adds the entry to 150.
const uint8_t PowerRegardBase[17] = {4, 19, 5, 26, 4, 8, 12, 16, 7, 9, 20, 26, 9, 17, 10, 18, 23};

int32_t BaseRegard = 0;
int32_t DiplomacyState = 0;
uint32_t DiplomaticProposal[3] = {};
int32_t DiplomacySum = 0;
// HeldPowerStatus has meaning only while HeldPower is nonzero; DiplomacyFailed writes it back when
// the held power is the action's target.
int32_t HeldPower = 0, HeldPowerStatus = 0;

namespace {

// Stored as bytes: values from 51 up stand for value - 100.
constexpr uint8_t kAffinityBytes[10][10] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 15, 5, 85, 10, 0, 80, 0, 90, 70},
    {0, 5, 15, 5, 0, 10, 0, 90, 0, 90},
    {0, 85, 5, 15, 80, 0, 10, 70, 90, 0},
    {0, 10, 0, 80, 15, 5, 85, 10, 0, 80},
    {0, 0, 10, 0, 5, 15, 5, 0, 10, 0},
    {0, 80, 0, 10, 85, 5, 15, 80, 0, 10},
    {0, 0, 90, 70, 10, 0, 80, 15, 5, 85},
    {0, 90, 0, 90, 0, 10, 0, 5, 15, 5},
    {0, 70, 90, 0, 80, 0, 10, 85, 5, 15},
};

// One bit field of a packed proposal: which of the three words, its lowest bit, and its width in
// bits.
struct Field {
  int word, pos, width;
};
// Fields within a word must not overlap. Word 0 uses bits 0..30, word 1 bits 0..27 and word 2 bits
// 0..9. Sender and receiver share this layout, so moving or widening a field changes the meaning
// of words already packed. A 5-bit amount can hold up to 31, which is why ProposalValid still has
// to test for 20.
constexpr Field kProposer{0, 0, 6}, kState{0, 6, 2}, kGoldAsked{0, 8, 5}, kProvAsked{0, 13, 8},
    kHoldAsked{0, 21, 10}, kTribAsked{1, 0, 5}, kProvOffered{1, 5, 8}, kHoldOffered{1, 13, 10},
    kTribOffered{1, 23, 5}, kGoldOffered{2, 0, 5}, kRegency{2, 5, 5};

void put_field(uint32_t words[3], Field f, int v) {
  words[f.word] = gsbits::put(words[f.word], f.pos, f.width, static_cast<uint32_t>(v));
}
int get_field(const uint32_t words[3], Field f) { return static_cast<int>(gsbits::get(words[f.word], f.pos, f.width)); }


// Sends the treasury as it stands now, so SetRealmTreasury must come first. Realm 0 and numbers
// out of range are ignored.
void publish_treasury(int r) {
  if (r >= 1 && r < REALM_COUNT) PublishMapField(MAP_REALM, RF_TREASURY, r, realm[r].treasury, 1);
}


}  // namespace

// ---- the proposal ----

void PackProposal(const Proposal& p, uint32_t w[3]) {
  put_field(w, kProposer, p.proposer);
  put_field(w, kState, p.state);
  put_field(w, kGoldAsked, p.gold_asked);
  put_field(w, kProvAsked, p.province_asked);
  put_field(w, kHoldAsked, p.holding_asked);
  put_field(w, kTribAsked, p.tribute_asked);
  put_field(w, kProvOffered, p.province_offered);
  put_field(w, kHoldOffered, p.holding_offered);
  put_field(w, kTribOffered, p.tribute_offered);
  put_field(w, kGoldOffered, p.gold_offered);
  put_field(w, kRegency, p.regency);
}

// Yields raw field values with no check of range or ownership; ProposalValid does that part.
Proposal UnpackProposal(const uint32_t w[3]) {
  Proposal p;
  p.proposer = get_field(w, kProposer);
  p.state = get_field(w, kState);
  p.gold_asked = get_field(w, kGoldAsked);
  p.province_asked = get_field(w, kProvAsked);
  p.holding_asked = get_field(w, kHoldAsked);
  p.tribute_asked = get_field(w, kTribAsked);
  p.province_offered = get_field(w, kProvOffered);
  p.holding_offered = get_field(w, kHoldOffered);
  p.tribute_offered = get_field(w, kTribOffered);
  p.gold_offered = get_field(w, kGoldOffered);
  p.regency = get_field(w, kRegency);
  return p;
}

// The order of the tests matters: both realm numbers are proved in range before any owner is
// compared with them. State and regency are not tested.
bool ProposalValid(const Proposal& p, int target) {
  const char* fault = nullptr;
  // 0 means the term is not part of the proposal and passes. Otherwise the range test must come
  // before the array access.
  auto province_of = [](int prov, int owner) {
    return prov == 0 || (prov >= 1 && prov <= LAST_PROVINCE && static_cast<int>(province[prov].owner()) == owner);
  };
  // Besides the right owner, a holding needs a nonzero kind and a province that contains it, so an
  // empty or unplaced slot is refused.
  auto holding_of = [](int h, int owner) {
    return h == 0 || (h >= 1 && h < HOLDING_COUNT && places[h].kind() != 0 &&
                      static_cast<int>(places[h].owner()) == owner && FindHoldingProvince(h) != 0);
  };
  if (p.proposer < 1 || p.proposer >= REALM_COUNT || p.proposer == target)
    fault = "proposer";
  else if (target < 1 || target >= REALM_COUNT)
    fault = "target";
  else if (!province_of(p.province_asked, target))
    fault = "province asked";
  else if (!province_of(p.province_offered, p.proposer))
    fault = "province offered";
  else if (!holding_of(p.holding_asked, target))
    fault = "holding asked";
  else if (!holding_of(p.holding_offered, p.proposer))
    fault = "holding offered";
  else if (p.gold_asked > 20 || p.gold_offered > 20 || p.tribute_asked > 20 || p.tribute_offered > 20)
    fault = "amount";
  if (fault && fVerbose)
    LogLineF("ProposalValid - refused: bad %s (proposer %d, target %d)", fault, p.proposer, target);
  return fault == nullptr;
}

// ---- worth ----

int AllianceThreshold(int t) {
  if (fTutorialGame) return 95;
  if (t >= FIRST_POWER) return 95;
  int n = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) n += static_cast<int>(province[p].owner()) == t;
  return 90 + 5 * n;
}

// Each province weighs twice as much here as for an alliance: 3 provinces give 140 + 30 = 170. The
// first power needs 150 + 4 = 154.
int BondThreshold(int t) {
  if (fTutorialGame) return 150;
  if (t >= FIRST_POWER && t < REALM_COUNT) return 150 + PowerRegardBase[t - FIRST_POWER];
  int n = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) n += static_cast<int>(province[p].owner()) == t;
  return 140 + 10 * n;
}

// The table is unsigned, so negative values are stored with 100 added: codes 1 and 3 find 85,
// which becomes -15. Row and column 0 are padding that lets the codes index directly.
int Affinity(int a, int b) {
  if (a < 1 || a > 9 || b < 1 || b > 9) return 0;
  const int v = kAffinityBytes[a][b];
  return v >= 51 ? v - 100 : v;
}

// Lower is better for the proposer. With court 4 (-3), opposition 2, sum 43 and bid 3 the result
// is -3 + 2 - 8 - 3 + 20 = 8. The division drops the remainder toward zero, so sums from -4 to 4
// change nothing.
int DiplomacyDieTarget(int court, int opposition, int sum, int bid) {
  const int mod = court >= 0 && court < 8 ? CourtRollModifier[court] : 0;
  const int64_t w = static_cast<int64_t>(mod) + opposition - sum / 5 - bid + 20;
  return static_cast<int>(std::clamp<int64_t>(w, 1, 21));
}

// This is the bid that brings DiplomacyDieTarget down to exactly 1; more would buy nothing. With
// court 4, opposition 2 and sum 43 it is -3 + 2 - 8 + 19 = 10. The two formulas must be changed
// together.
int DiplomacyBidLimit(int court, int opposition, int sum) {
  const int mod = court >= 0 && court < 8 ? CourtRollModifier[court] : 0;
  return std::clamp(mod + opposition - sum / 5 + 19, 0, 255);
}

// ---- holdings and troops ----

int StackValue(int p, int r) {
  int total = 0;
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& head = units[u];
    // Only heads start a walk, because ForEachStackUnit visits the whole stack; starting from
    // members too would count units more than once. Realm 0 marks a slot to skip.
    if (head.Realm() == 0 || head.not_head() || static_cast<int>(head.province()) != p ||
        static_cast<int>(head.Realm()) != r)
      continue;
    ForEachStackUnit(u, [&](int m) {
      const int t = static_cast<int>(units[m].Icon());
      if (t < 30) total += UnitTypeValue[t];
    });
  }
  return total;
}

// A realm that already owns a holding of the same kind in that province gets the two merged, and h
// is then removed. Callers must not use h afterwards without checking it again. Without such a
// match, or when h lies in no province, just the owner changes.
void HandOverHolding(int h, int new_owner, int send) {
  if (h < 1 || h >= HOLDING_COUNT || places[h].kind() == 0 || new_owner < 1 || new_owner >= REALM_COUNT) return;
  const int p = FindHoldingProvince(h);
  const int kind = static_cast<int>(places[h].kind());
  int kept = 0;
  if (p)
    ForEachProvinceHolding(p, [&](int x) {
      if (!kept && x != h && static_cast<int>(places[x].owner()) == new_owner &&
          static_cast<int>(places[x].kind()) == kind)
        kept = x;
    });
  if (!kept) {
    PublishMapField(MAP_HOLDING, HF_OWNER, h, new_owner, send);
    return;
  }
  const int a = static_cast<int>(places[kept].level()), b = static_cast<int>(places[h].level());
  // A merge gives the higher level plus one, not the sum: 4 and 2 make 5. A level of 0 adds
  // nothing, so 4 and 0 stay 4, and the result stops at 15.
  const int level = std::min(15, std::max(a, b) + (std::min(a, b) == 0 ? 0 : 1));
  PublishMapField(MAP_HOLDING, HF_LEVEL, kept, level, send);
  // The symbol rises by one for every two levels and stops at kind + 3 from level 6 on; level 5
  // shows kind + 2.
  PublishMapField(MAP_HOLDING, HF_SYMBOL, kept, kind + std::min(level, 7) / 2, send);
  RemoveHolding(p, h, send);
}

void ExchangeHoldings(int a, int b, int send) {
  if (a < 1 || a >= HOLDING_COUNT || b < 1 || b >= HOLDING_COUNT || a == b) return;
  const int oa = static_cast<int>(places[a].owner()), ob = static_cast<int>(places[b].owner());
  // Two holdings of one kind in one province swap owners directly. Through HandOverHolding, b
  // would find a still owned by its new owner and be merged into it, and the exchange would lose a
  // holding.
  if (places[a].kind() == places[b].kind() && FindHoldingProvince(a) == FindHoldingProvince(b)) {
    PublishMapField(MAP_HOLDING, HF_OWNER, a, ob, send);
    PublishMapField(MAP_HOLDING, HF_OWNER, b, oa, send);
    return;
  }
  // b first: handing a over may merge it away, which never touches b.
  HandOverHolding(b, oa, send);
  HandOverHolding(a, ob, send);
}

// Stacks of other realms in the province stay as they are, and so do the holdings there.
void HandOverProvince(int p, int new_owner, int send) {
  if (p < 1 || p > LAST_PROVINCE || new_owner < 1 || new_owner >= REALM_COUNT) return;
  // The old owner is read before anything is published, as it decides which stacks change sides.
  const int old = static_cast<int>(province[p].owner());
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& head = units[u];
    if (head.Realm() == 0 || head.not_head() || static_cast<int>(head.province()) != p ||
        static_cast<int>(head.Realm()) != old)
      continue;
    ForEachStackUnit(u, [&](int m) {
      // Units with icon 30 or above keep their realm, even when they head the stack whose troops
      // change sides.
      if (units[m].Icon() < 30) PublishMapField(MAP_UNIT, UF_REALM, m, new_owner, send);
    });
  }
  PublishMapField(MAP_PROVINCE, PF_OWNER, p, new_owner, send);
}

// ---- small lookups ----

std::string RegentNameOf(int r) {
  if (r < 0 || r >= REALM_COUNT) return "";
  return RegentName(static_cast<int>(realm[r].regent()));
}

int HoldingKindText(int kind) {
  static const int ids[6] = {3555, 3556, 3557, 3558, 3559, 3561};
  for (int i = 0; i < 6; ++i)
    if (HoldingKindSymbol[i] == kind) return ids[i];
  return 21;
}

// Never returns null, so the result can go straight to a %s format.
const char* ProvinceNameText(int p) {
  const char* n = p >= 1 && p <= LAST_PROVINCE ? GameNameText(province[p].name) : nullptr;
  return n ? n : "";
}

void DrawRegencyButton(int x, int y, bool lit, int label, RegionHandler handler) {
  DrawButtonFace(x, y, 68, 28);
  PrintTextF(x + 34, y + 14, lit ? 31 : 16, "^F02^c%s", DomainText(label, ""));
  // Dropping the handler's region first keeps repaints from piling up duplicates, and leaves a
  // dark button with nothing to click.
  del_regions(handler, 0);
  if (lit) add_region(x, y, 68, 28, 0, handler, 0, 0, 0, -1);
}

void DrawRegencyTarget(int x, int y, int target) {
  char shown[16];
  if (ActionShowPercent())
    std::snprintf(shown, sizeof shown, "%d%%", 105 - 5 * target);
  else
    std::snprintf(shown, sizeof shown, "%d", target);
  PrintTextF(FigureCentreBesideLabel(x, shown), y, 128, "^F02^c%s", shown);
}

// ---- effects ----

namespace {

// A row that is not chosen counts as 0 even if a number is still stored for it.
int amount(int row) { return chosen(row) ? ProvincePicks[row][0] : 0; }

// Adds to the amount already standing from a to b, capped at 255; earlier agreements are kept.
void add_pair(int a, int b, int v) {
  if (a < 0 || a >= REALM_COUNT || b < 0 || b >= REALM_COUNT || v == 0) return;
  PublishMapField(MAP_PAIR, a, b, std::min(255, RealmPairMatrix[a][b] + v), 1);
}

// The power's regents enter the home realm: a unit for the first regent of
// the power leads in the province of the home ruler's unit.
void bind_power(int t, int tribute) {
  const int H = HomeRealm;
  const int home_unit = RealmRegentUnit(H);
  // Without a live unit of the home ruler there is no place for the new one: no unit is made and
  // no tribute is stored, but the holdings still change hands.
  const int where = LiveUnit(home_unit) ? static_cast<int>(units[home_unit].province()) : 0;
  for (int g = 69; g <= LAST_REGENT; ++g) {
    if (RegentRealm(g) != t) continue;
    const int r = RegentRealm(g);
    int u = 0;
    if (where >= 1) u = CreateUnit(where, regents[g].icon, regents[g].character_id, H, 1);
    if (!(r < FIRST_POWER && r != H))
      for (int h = 1; h < HOLDING_COUNT; ++h)
        if (places[h].kind() != 0 && static_cast<int>(places[h].owner()) == r) HandOverHolding(h, H, 1);
    if (u > 0) {
      PublishMapField(MAP_REGENT, GF_LED_UNIT, g, u, 1);
      if (chosen(9)) PublishMapField(MAP_UNIT, UF_REALM2, u, std::min(tribute, 127), 1);
    }
    // Stops after the first regent found, whose pass has already moved all of the power's
    // holdings.
    break;
  }
  for (int i = 0; i < REALM_COUNT; ++i) {
    PublishMapField(MAP_PAIR, t, i, 0, 1);
    PublishMapField(MAP_PAIR, i, t, 0, 1);
  }
}

}  // namespace

void DiplomacySucceeded() {
  const int H = HomeRealm, t = ActionTarget;
  // Cleared before the checks, so a later failure cannot restore the status from before this talk.
  HeldPower = 0;
  if (!home_valid() || t < 1 || t >= REALM_COUNT || t == H) return;
  const int c = ActionGoldCredit;
  const int cost = ActionGoldCost;
  // The home realm pays what it offered when Done confirms the action (the
  // gold cost stays as it is); the asked gold comes in now.
  ActionGoldCredit = 0;
  SyncRegencySpentInOpposition(t);
  SetRealmTreasury(H, int64_t{realm[H].treasury} + 10 * int64_t{c});
  // Amounts count in tens of gold, and the cost includes 1 that is not part of the offer. With
  // cost 6 and credit 2, home gains 20 now and the target 10 * (6 - 1 - 2) = 30. The 64-bit
  // arithmetic keeps the sums from overflowing before SetRealmTreasury takes them.
  SetRealmTreasury(t, int64_t{realm[t].treasury} + 10 * (int64_t{cost} - 1 - c));
  if (fVerbose)
    LogLineF("PaintDiplomacy - HomeRealm:%s  newtreasury: %04d\nTargetRealm:%s  newtreasury: %04d", RealmNameText(H),
             static_cast<int>(realm[H].treasury), RealmNameText(t), static_cast<int>(realm[t].treasury));
  publish_treasury(H);
  publish_treasury(t);
  // The home realm's own gold is paid on Done: the cost keeps the offered
  // part, the credit taken.
  ActionGoldCost = cost;

  int changed_new = 0, changed_old = 0;
  // Ownership is tested again at this point, so a province that no longer belongs to the target is
  // skipped and the other terms still go through.
  if (chosen(4) && FormChoices[4] >= 1 && FormChoices[4] <= LAST_PROVINCE &&
      static_cast<int>(province[FormChoices[4]].owner()) == t) {
    changed_new = H;
    changed_old = t;
    HandOverProvince(FormChoices[4], H, 1);
  }
  if (chosen(7) && FormChoices[7] >= 1 && FormChoices[7] <= LAST_PROVINCE &&
      static_cast<int>(province[FormChoices[7]].owner()) == H) {
    changed_new = t;
    changed_old = H;
    HandOverProvince(FormChoices[7], t, 1);
  }
  // The holding rows do not use their own number as index: row 5 keeps its choice in
  // FormChoices[3] and row 8 in FormChoices[6].
  const int asked = chosen(5) ? FormChoices[3] : 0, offered = chosen(8) ? FormChoices[6] : 0;
  // Both sides are judged before either holding moves. If just one passes, it is handed over
  // alone.
  const bool asked_ok = asked >= 1 && asked < HOLDING_COUNT && static_cast<int>(places[asked].owner()) == t;
  const bool offered_ok = offered >= 1 && offered < HOLDING_COUNT && static_cast<int>(places[offered].owner()) == H;
  if (asked_ok && offered_ok)
    ExchangeHoldings(asked, offered, 1);
  else if (asked_ok)
    HandOverHolding(asked, H, 1);
  else if (offered_ok)
    HandOverHolding(offered, t, 1);

  const int state = DiplomacyState;
  // States 1 and 2 set status 3 and 4. A realm answers with the same status toward home; for a
  // power, only its own side is written.
  if (state == 1 || state == 2) {
    const int level = state == 1 ? 3 : 4;
    set_status(t, H, level);
    if (t < FIRST_POWER) set_status(H, t, level);
  } else if (state == 3) {
    set_status(t, H, 5);
    // A newly bound target can no longer keep units hidden from home.
    for (int u = 1; u < MAX_UNITS; ++u)
      if (static_cast<int>(units[u].Realm()) == t && units[u].hidden()) PublishMapField(MAP_UNIT, UF_HIDDEN, u, 0, 1);
    if (t >= FIRST_POWER)
      bind_power(t, amount(9));
    else
      set_status(H, t, 4);
  }
  const int sum = DiplomacySum;
  if (state >= 1 && sum > 0) {
    // Regard is set, not added to, and capped: a sum of 170 leaves the target at 150. Home's
    // regard for a realm is capped at 95 after state 3. A sum of 0 or less leaves regard alone.
    set_regard(t, H, std::min(sum, 150));
    if (RelationLevel(t, H) == 1) set_status(t, H, 2);
    if (t < FIRST_POWER) {
      set_regard(H, t, std::min(sum, state == 3 ? 95 : 150));
      if (RelationLevel(H, t) == 1) set_status(H, t, 2);
    }
  }
  // Runs after bind_power so that tribute asked from a bound power survives its clearing of the
  // pairs. Tribute offered to such a power is skipped on the next line, since its unit already
  // carries it.
  add_pair(t, H, amount(6));
  if (state != 3 || t < FIRST_POWER) add_pair(H, t, amount(9));
  if (changed_new) {
    wait_ticks(20);
    PublishMapField(MAP_PROVINCE, PF_MAP_CHANGED, changed_new, changed_old, 1);
    // Giving land away can leave the home realm out of play, and the menu must not stay open for
    // it.
    if (!realm[H].in_play()) CloseActionMenu();
  }
}

void DiplomacyFailed() {
  const int H = HomeRealm;
  if (!home_valid()) return;
  // Returns the offered gold but not the 1 included in every cost: with cost 6, home gets 50 back.
  SetRealmTreasury(H, int64_t{realm[H].treasury} + 10 * (int64_t{ActionGoldCost} - 1));
  if (fVerbose)
    LogLineF("PaintDiplomacy - failed HomeRealm:%s  newtreasury: %04d\n", RealmNameText(H),
             static_cast<int>(realm[H].treasury));
  publish_treasury(H);
  SyncRegencySpentInOpposition(ActionTarget);
  // A power held for the bond while the talks ran goes back to where it
  // stood: a failed talk binds nothing.
  if (HeldPower >= FIRST_POWER && HeldPower < REALM_COUNT && HeldPower == ActionTarget)
    PublishMapField(MAP_STATUS, HeldPower, H, HeldPowerStatus, 1);
  HeldPower = 0;
}

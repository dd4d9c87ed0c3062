// The pickers (region handlers that change the shared choices of the
// action panels) and the holding records the actions create and follow.
#include <cstring>
#include <vector>

#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/services/domain_screen.h"
#include "platform/services/net_session.h"
#include "realm/actions.h"
#include "ui/regions.h"

// Handlers that alter a choice first zero CostsConfirmed, so a price agreed for earlier choices
// has to be confirmed again. Choices form a hierarchy: a new target drops the province, selection,
// unit and lists chosen under the old one, and a new province drops what depended on it.
// SelectionCount is the running tally the toggles share. The second half keeps a province's
// holdings as a chain: first_holding names the head, and each next is a distance from that head,
// not an index or a step from the previous record. FindLinkedHoldings walks a different web, the
// route fields between holdings, using visit marks and a best level that outlive a single call.
uint8_t ActionProvince = 0;
int32_t ActionUnit = 0;
int32_t FormChoices[9] = {};
int32_t OpenForm = 0;
int32_t UnitList[20] = {};
uint8_t TargetFlags[16] = {};
int32_t TargetFlagCount = 0;
int32_t PickCounter = 0;
uint8_t ExtraGold = 0;
uint8_t ExtraAmount = 0;
uint8_t ProvincePicks[207][4] = {};
int32_t FirstRow[3] = {1, 1, 1};
int32_t MusterPanelFlag = 0;
int32_t RaiseListCount = 0;
int32_t LinkedHoldingFound = 0;

// Indexed by CreateHolding's kind_index and written to both the kind and the symbol field; index
// 3, for example, gives 111, a source.
const uint8_t HoldingKindSymbol[6] = {99, 107, 103, 111, 115, 97};
// Paired by index with HoldingSlotDY. Users lift y by a further 10, so slot 0 lies at (x - 10, y -
// 35) from the province's point.
const int8_t HoldingSlotDX[10] = {-10, -30, 30, -35, 35, 0, -20, 20, -10, 10};
const int8_t HoldingSlotDY[10] = {-25, -15, -15, 12, 12, 27, 24, 24, 12, 12};

namespace {

bool right_click() { return iMouseButton == 2; }

// Counts a toggled choice: +1 when it was set, -1 when cleared.
void count_toggle(bool now_set) { SelectionCount += now_set ? 1 : -1; }

// Toggles a choice against the value: the value already chosen clears it
// (to `none`), another replaces it; the choice count follows.
template <class T>
void toggle_choice(T& slot, intptr_t value, T none) {
  // With none 0: picking 5 on an empty slot adds one, picking 7 next replaces it and leaves the
  // count alone, and picking 7 again empties the slot and takes one off.
  if (slot == value) {
    slot = none;
    count_toggle(false);
    return;
  }
  if (slot == none) count_toggle(true);
  slot = static_cast<T>(value);
}

void clear_unit_list() { std::memset(UnitList, 0, sizeof UnitList); }
// Flags and their count are cleared together, because PickTargetFlag measures its limit against
// the count and not the array.
void clear_flags() {
  std::memset(TargetFlags, 0, sizeof TargetFlags);
  TargetFlagCount = 0;
}

// Clears every byte of the province choices, taking each non-zero byte off
// the choice count.
void clear_province_picks() {
  for (auto& entry : ProvincePicks)
    for (uint8_t& b : entry)
      if (b) {
        b = 0;
        --SelectionCount;
      }
  // Marks can also be cleared without touching the count, so the floor keeps it from going
  // negative.
  if (SelectionCount < 0) SelectionCount = 0;
}

}  // namespace

intptr_t PickTarget(intptr_t n, intptr_t) {
  CostsConfirmed = 0;
  // A right click only shows a card: it returns before any choice is changed.
  if (right_click()) {
    // The number is negated on the way: n = -70 asks for card 70.
    if (ActionCode == ACTION_RECRUIT) domain_screen().ShowStatCard(static_cast<int>(-n), HomeRealm);
    if (ActionCode == ACTION_CHOOSE_REGENT && n >= 0 && n < REGENT_ROWS)
      domain_screen().ShowStatCard(regents[n].character_id, HomeRealm);
    // The row is a realm, so the card is found through its regent; regent 0 means there is none to
    // show.
    if (ActionCode == ACTION_DIPLOMACY && n >= 0 && n < REALM_COUNT && realm[n].regent() != 0) {
      const int g = static_cast<int>(realm[n].regent());
      domain_screen().ShowStatCard(regents[g].character_id, static_cast<int>(n));
    }
    return 0;
  }
  toggle_choice<int32_t>(ActionTarget, n, 0);
  if (ActionProvince) {
    ActionProvince = 0;
    count_toggle(false);
  }
  // 99 is the empty value of ActionSelection, the same one PickSelection toggles back to; 0 would
  // count as a choice.
  ActionSelection = 99;
  ActionUnit = 0;
  PickCounter = 0;
  ExtraGold = ExtraAmount = 0;
  clear_flags();
  clear_unit_list();
  std::memset(FormChoices, 0, sizeof FormChoices);
  if (ActionCode == ACTION_DIPLOMACY) {
    // Only byte 3 is cleared, the tick that chosen() reads for a form row; the other three bytes
    // stay.
    for (int e = 1; e < 207; ++e) ProvincePicks[e][3] = 0;
    FirstRow[0] = 1;
  }
  OpenForm = 0;
  return 0;
}

intptr_t PickProvince(intptr_t p, intptr_t) {
  CostsConfirmed = 0;
  if (p < 0 || p > LAST_PROVINCE) return 0;
  toggle_choice<uint8_t>(ActionProvince, p, 0);
  PickCounter = 0;
  ExtraGold = ExtraAmount = 0;
  // These three actions keep their province marks when the province changes; elsewhere the marks
  // fall with the old province.
  if (ActionCode != ACTION_SOURCE_LINK && ActionCode != ACTION_REALM_SPELL && ActionCode != ACTION_TRADE_ROUTE)
    clear_province_picks();
  ActionSelection = 99;
  ActionUnit = 0;
  clear_flags();
  clear_unit_list();
  return 0;
}

intptr_t PickFormValue(intptr_t value, intptr_t row) {
  CostsConfirmed = 0;
  if (row < 0 || row > 8) return 0;
  int32_t& c = FormChoices[row];
  if (c == value) {
    c = 0;
    count_toggle(false);
  } else {
    // Only filling an empty row adds to the count; swapping one value for another does not.
    if (c == 0 && value != 0) count_toggle(true);
    c = static_cast<int32_t>(value);
  }
  // A value on an ordinary row closes its list, whether it chose or cleared;
  // a province row keeps it open for the province's holdings.
  if (value != 0 && row != 5 && row != 8) OpenForm = 0;
  // Rows 3 and 6 hold the holding picked within the province of rows 5 and 8, so a changed
  // province empties them.
  if (row == 5 || row == 8) FormChoices[row - 2] = 0;
  if (value == 3 || value == 6) FirstRow[0] = 1;
  return 0;
}

intptr_t PickTargetFlag(intptr_t flag, intptr_t caster) {
  CostsConfirmed = 0;
  if (flag < 0 || flag >= 16) return 0;
  // The caster's level allows (level - b) / c flags. For selection 193 at level 11 that is (11 -
  // 5) / 2 = 3; at level 5 it is 0. Selections not listed allow one flag per level.
  int b = 0, c = 1;
  switch (ActionSelection) {
    case 193:
    case 203: b = 5, c = 2; break;
    case 194:
    case 208: b = 3, c = 2; break;
    case 197: b = 1, c = 3; break;
    case 204:
    case 206: b = 1, c = 2; break;
    default: break;
  }
  // Flag 8 of selection 194 uses up none of the allowance, though setting it still needs a free
  // place. It counts in SelectionCount like the others.
  const bool counted = !(ActionSelection == 194 && flag == 8);
  if (TargetFlags[flag]) {
    TargetFlags[flag] = 0;
    if (counted) --TargetFlagCount;
    count_toggle(false);
  } else if (TargetFlagCount < (caster - b) / c) {
    TargetFlags[flag] = 1;
    if (counted) ++TargetFlagCount;
    count_toggle(true);
  }
  ExtraGold = ExtraAmount = 0;
  return 0;
}

intptr_t ToggleProvinceMark(intptr_t entry, intptr_t byte) {
  CostsConfirmed = 0;
  if (entry < 0 || entry >= 207 || byte < 0 || byte > 3) return 0;
  uint8_t& v = ProvincePicks[entry][byte];
  v = v ? 0 : 1;
  count_toggle(v != 0);
  if (!v) OpenForm = 0;
  if (ActionCode == ACTION_DIPLOMACY) {
    // In diplomacy the first nine entries are form rows, so ticking or unticking one discards the
    // value entered there.
    if (entry < 9) FormChoices[entry] = 0;
    if (entry == 5 || entry == 8) FormChoices[entry - 2] = 0;
    FirstRow[0] = 1;
  }
  ExtraGold = ExtraAmount = 0;
  return 0;
}

intptr_t PickSelection(intptr_t value, intptr_t) {
  CostsConfirmed = 0;
  toggle_choice<int32_t>(ActionSelection, value, 99);
  ActionUnit = 0;
  clear_flags();
  clear_unit_list();
  PickCounter = 0;
  ExtraGold = ExtraAmount = 0;
  return 0;
}

intptr_t PickUnit(intptr_t unit, intptr_t) {
  CostsConfirmed = 0;
  toggle_choice<int32_t>(ActionUnit, unit, 0);
  clear_flags();
  PickCounter = 0;
  ExtraGold = ExtraAmount = 0;
  return 0;
}

intptr_t PickListUnit(intptr_t unit, intptr_t slot) {
  CostsConfirmed = 0;
  if (slot < 0 || slot >= 20) return 0;
  int filled = 0;
  // The filled slots are counted afresh at each click, so no separate counter has to be kept in
  // step with the list.
  for (int32_t u : UnitList) filled += u != 0;
  if (UnitList[slot]) {
    // A filled slot is emptied whichever unit the click carries. An empty one is filled only while
    // fewer than PickCounter - 1 are in use: a PickCounter of 4 admits three units, and 0 or 1
    // admits none.
    UnitList[slot] = 0;
    --filled;
    count_toggle(false);
  } else if (filled < PickCounter - 1) {
    UnitList[slot] = static_cast<int32_t>(unit);
    ++filled;
    count_toggle(true);
  }
  if (filled == 0) ActionUnit = 0;
  ExtraGold = ExtraAmount = 0;
  return 0;
}

intptr_t CounterUp(intptr_t byte, intptr_t) {
  CostsConfirmed = 0;
  // The region's data is the address of the byte itself, so that byte must outlive the region;
  // null is ignored.
  if (byte) ++*reinterpret_cast<uint8_t*>(byte);
  return 0;
}

intptr_t CounterDown(intptr_t byte, intptr_t) {
  CostsConfirmed = 0;
  if (byte) --*reinterpret_cast<uint8_t*>(byte);
  return 0;
}

intptr_t PickCountUp(intptr_t, intptr_t) {
  CostsConfirmed = 0;
  ++PickCounter;
  return 0;
}

intptr_t PickCountDown(intptr_t, intptr_t) {
  CostsConfirmed = 0;
  --PickCounter;
  return 0;
}

intptr_t ToggleByte(intptr_t byte, intptr_t value) {
  CostsConfirmed = 0;
  if (!byte) return 0;
  // The value is cut to eight bits before the comparison, so it can match what the byte stores and
  // toggle it off.
  toggle_choice<uint8_t>(*reinterpret_cast<uint8_t*>(byte), static_cast<uint8_t>(value), 0);
  return 0;
}

intptr_t ShowUnitPortrait(intptr_t type, intptr_t realm) {
  // Nothing is chosen here, so the confirmed costs stand.
  domain_screen().ShowUnitTypeCard(static_cast<int>(type), static_cast<int>(realm));
  return 0;
}

void RemovePickerRegions() {
  // Regions are removed by handler, so a new picker must be added to this list or its regions
  // would outlast the panel.
  static const RegionHandler handlers[] = {
      PickTarget,       PickProvince,  ToggleProvinceMark, CounterUp,     CounterDown,
      PickCountUp,      PickCountDown, ToggleByte,         PickSelection, PickTargetFlag,
      ShowUnitPortrait, PickUnit,      PickListUnit,       PickFormValue, PageStep};
  for (RegionHandler h : handlers) del_regions(h, 0);
}

// ---- holdings ----

int CreateHolding(int kind_index, int value1, int value2, int p, int owner, int send) {
  // Returns 1 when the holding was made and 0 when it was refused. Arguments are checked before an
  // index is requested or a field written.
  if (kind_index < 0 || kind_index >= 6 || p < 1 || p > LAST_PROVINCE) return 0;
  const ProvinceRecord& pr = province[p];
  bool taken[10] = {};
  MarkProvinceHoldings(p);
  int last = 0;
  ForEachProvinceHolding(p, [&](int h) {
    last = h;
    // A slot is taken only when a holding stands exactly on its point, so this sum must match the
    // one that places the new holding below.
    for (int s = 0; s < 10; ++s)
      if (places[h].x == pr.x + HoldingSlotDX[s] && places[h].y == pr.y + HoldingSlotDY[s] - 10) taken[s] = true;
  });
  // The start value is out of range, so a request that leaves it unchanged fails the check below.
  int h = HOLDING_COUNT;
  RequestPlacesIndex(&h, send);
  if (h < 1 || h >= HOLDING_COUNT) return 0;
  int own_next = 0;
  if (pr.first_holding <= 0 || last == 0) {
    PublishMapField(MAP_PROVINCE, PF_FIRST_HOLDING, p, h, send);
  } else if (h < pr.first_holding) {
    // Links count forward from the first holding, so a record below it
    // cannot be reached from the chain's end: the new holding heads the
    // chain and every link is counted from it.
    const int old_first = pr.first_holding;
    // The chain is copied first, because changing links during the walk would lead it astray. With
    // old first 40, a link of 7 to record 47 and new index 25, record 40's link becomes 7 + 40 -
    // 25 = 22, and 25 + 22 is still 47. The new record's own link is 15, reaching 40. A link of 0
    // ends the chain and stays 0.
    std::vector<int> chain;
    ForEachProvinceHolding(p, [&](int x) { chain.push_back(x); });
    for (int x : chain)
      if (places[x].next > 0) PublishMapField(MAP_HOLDING, HF_NEXT, x, places[x].next + old_first - h, send);
    PublishMapField(MAP_PROVINCE, PF_FIRST_HOLDING, p, h, send);
    own_next = old_first - h;
  } else {
    // Measured from the head, not from last: with first 40 and new index 52, the link is 12.
    PublishMapField(MAP_HOLDING, HF_NEXT, last, h - pr.first_holding, send);
  }
  SetMapField(MAP_HOLDING, HF_NEXT, h, own_next);
  // The first free place around the province's point; with every place
  // taken, the first one (symbols then overlap rather than go astray).
  int slot = 0;
  for (int s = 0; s < 10; ++s)
    if (!taken[s]) {
      slot = s;
      break;
    }
  SetMapField(MAP_HOLDING, HF_X, h, pr.x + HoldingSlotDX[slot]);
  SetMapField(MAP_HOLDING, HF_Y, h, pr.y + HoldingSlotDY[slot] - 10);
  const int kind = HoldingKindSymbol[kind_index];
  SetMapField(MAP_HOLDING, HF_OWNER, h, owner);
  SetMapField(MAP_HOLDING, HF_LEVEL, h, 0);
  SetMapField(MAP_HOLDING, HF_ROUTE1, h, value1);
  SetMapField(MAP_HOLDING, HF_ROUTE2, h, value2);
  SetMapField(MAP_HOLDING, HF_ROUTE3, h, 0);
  SetMapField(MAP_HOLDING, HF_CONTESTED, h, 0);
  SetMapField(MAP_HOLDING, HF_KEY, h, 0);
  SetMapField(MAP_HOLDING, HF_NAME, h, 0);
  SetMapField(MAP_HOLDING, HF_KIND, h, kind);
  SetMapField(MAP_HOLDING, HF_SYMBOL, h, kind);
  // The whole record is sent at once, so this must follow the last field written above.
  if (send && net_session().IsMultiPlayerGame()) net_session().SendRealmAction(h, places[h]);
  // The chain now has another member, so the province's marks are made again.
  MarkProvinceHoldings(p);
  ++PlacesInUse;
  return 1;
}

namespace {

// Kept outside the walk so that successive FindLinkedHoldings calls can share one best level.
int g_best_level = 0;

void visit_linked(int h, int owner) {
  // An explicit stack replaces recursion, so a long network cannot exhaust the call stack.
  std::vector<int> stack{h};
  while (!stack.empty()) {
    const int cur = stack.back();
    stack.pop_back();
    // A holding can be pushed by several neighbours before its turn comes, so the mark is tested
    // again here; this also ends loops.
    if (cur < 1 || cur >= HOLDING_COUNT || places[cur].visit_mark()) continue;
    places[cur].set_visit_mark(1);
    const int level = static_cast<int>(places[cur].level());
    // Strictly greater: among equal levels the first visited is kept, and a network of level 0
    // leaves LinkedHoldingFound unchanged.
    if (level > g_best_level) {
      g_best_level = level;
      LinkedHoldingFound = cur;
    }
    const HoldingRecord& r = places[cur];
    std::vector<int> next;
    for (int v : {static_cast<int>(r.iRoute1()), static_cast<int>(r.iRoute2()), static_cast<int>(r.iRoute3())})
      if (v > 0 && v < HOLDING_COUNT && !places[v].visit_mark() && static_cast<int>(places[v].owner()) == owner)
        next.push_back(v);
    // A route is stored at one end only, so sources of the same owner that point at this holding
    // have to be searched for.
    for (int o = 1; o < HOLDING_COUNT; ++o) {
      const HoldingRecord& x = places[o];
      if (x.visit_mark() || static_cast<int>(x.kind()) != SYM_SOURCE || static_cast<int>(x.owner()) != owner) continue;
      if (static_cast<int>(x.iRoute1()) == cur || static_cast<int>(x.iRoute2()) == cur ||
          static_cast<int>(x.iRoute3()) == cur)
        next.push_back(o);
    }
    // Depth first, in the order found.
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
  }
}

}  // namespace

int FindLinkedHoldings(int p, int holding, int owner) {
  int start = holding;
  // A province starts a fresh search from the owner's first source there. With p 0 the walk starts
  // at the given holding and keeps earlier marks and the best level, so the result covers the
  // earlier calls too.
  if (p != 0) {
    if (p < 1 || p > LAST_PROVINCE) return 0;
    for (HoldingRecord& r : places) r.set_visit_mark(0);
    g_best_level = 0;
    LinkedHoldingFound = 0;
    MarkProvinceHoldings(p);
    start = 0;
    ForEachProvinceHolding(p, [&](int h) {
      if (!start && static_cast<int>(places[h].kind()) == SYM_SOURCE && static_cast<int>(places[h].owner()) == owner)
        start = h;
    });
    if (!start) return 0;
  }
  if (start < 1 || start >= HOLDING_COUNT) return g_best_level;
  visit_linked(start, owner);
  return g_best_level;
}

void ClearHoldingLink(int holding) {
  // A link of 0 marks the end of a chain, so the walk stops at this holding.
  if (holding >= 1 && holding < HOLDING_COUNT) PublishMapField(MAP_HOLDING, HF_NEXT, holding, 0, 1);
}

void SyncRegencySpentInOpposition(int target) {
  // Nothing is spent here: the values already in the realm records are sent out, so call this
  // after the regency has changed.
  if (HomeRealm < 1 || HomeRealm >= REALM_COUNT || target < 1 || target > 51 || target == HomeRealm) return;
  if (fVerbose)
    LogLineF("SyncRegencySpentInOpposition - HomeRealm:%s  regency:%04d", RealmNameText(HomeRealm),
             static_cast<int>(realm[HomeRealm].regency));
  PublishMapField(MAP_REALM, RF_REGENCY, HomeRealm, realm[HomeRealm].regency, 1);
  // The target's regency is published from here only when no player holds that realm.
  if (!IsPlayerRealm(target)) {
    if (fVerbose)
      LogLineF("SyncRegencySpentInOpposition - TargetRealm:%s  regency:%04d", RealmNameText(target),
               static_cast<int>(realm[target].regency));
    PublishMapField(MAP_REALM, RF_REGENCY, target, realm[target].regency, 1);
  }
}

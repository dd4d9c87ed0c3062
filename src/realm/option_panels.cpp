// The option panels of source links, roads, trade routes, musters and
// loyalty, with what every option panel shares: the lists, the roll rows
// with their opposition, and the cost line.
#include "realm/option_panels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "domain/admin_panel.h"
#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "realm/actions.h"
#include "realm/finders.h"
#include "realm/moves.h"
#include "realm/panel_kit.h"
#include "realm/realm_helpers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/regions.h"
#include "ui/text.h"

// Drives five option panels, which work as pairs of functions over shared globals. A Resolve
// function rebuilds the candidates from the map, prices the current choice and sets
// SelectionCount; for source links, trade routes and loyalty it also goes through ThrowPanelRoll
// and publishes a success to the map. The matching Paint function applies the same tests again,
// draws the lists and registers the click regions that change the picks. Paint shows costs that
// Resolve left in ActionGoldCost, ActionRegencyCost and ExtraGold, so Resolve has to run first.
// ProvincePicks changes meaning from panel to panel: its rows are provinces in most, but unit
// types in the muster panel.
const uint8_t UnitTypeMinLevel[27] = {0, 1, 3, 2, 1, 2, 1, 0, 4, 3, 0, 0, 0, 0, 0, 2, 3, 4, 4, 4, 2, 2, 3, 0, 0, 0, 0};
// Both tables are indexed by unit type 1 to 26, entry 0 being a filler. The price of type 26 is
// not taken from here, since MusterGold charges it a flat 1.
const uint8_t UnitTypeGoldCost[27] = {0, 2, 4, 2, 1, 2, 0, 2, 6, 4, 4, 4, 3, 4, 6, 4, 4, 8, 4, 4, 1, 1, 4, 2, 3, 4, 4};

namespace panels {

// Text numbers indexed by loyalty 0 to 3, so a changed loyalty has to be clamped before it is used
// as an index.
const int LoyaltyText[4] = {3567, 3568, 3569, 3570};

// Holding 0 stands for no holding throughout the panels; it and any number out of range give owner
// 0 instead of reading outside the table.
int holding_owner(int h) { return h >= 1 && h < HOLDING_COUNT ? static_cast<int>(places[h].owner()) : 0; }
// The first test keeps a HomeRealm that is no realm from matching the owner of a province.
bool home_province(int p) { return home_is_realm() && owner_of(p) == HomeRealm; }

// The mask keeps the index within four colours, and a number that is no province takes the colour
// of loyalty 0.
int loyalty_colour(int p) { return ::LoyaltyColour[real_province(p) ? province[p].loyalty() & 3 : 0]; }

// The level is clamped to 0..5 before it indexes the colours, so a relation outside that range
// takes the nearest end colour.
int relation_colour(int r) {
  const int level = RelationLevel(HomeRealm, r);
  return ::RelationNameColour[std::clamp(level, 0, 5)];
}

// RollToPerform holds 99 until a roll is under way. The Resolve functions stop updating
// SelectionCount once this turns true, so a running roll keeps the selection it began with.
bool rolls_started() { return RollToPerform != 99; }

// Callers store the result in SelectionCount, and the costs must be in ActionGoldCost and
// ActionRegencyCost before the call. Roads and musters add their pending gold just for its
// duration.
int check_costs() { return ProcessGoldAndRegency(CostsConfirmed ? 3 : 1); }

// Returns 0 when the home realm has no holding of that kind here. Every holding is visited and the
// last match is kept, so with two matches the later one in the walk wins.
int home_holding_of(int p, int kind) {
  if (!real_province(p) || !home_is_realm()) return 0;
  int found = 0;
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) {
    if (static_cast<int>(places[h].kind()) == kind && holding_owner(h) == HomeRealm) found = h;
  });
  return found;
}

// The counter writes straight into ExtraAmount, which the target formulas subtract, so a bid shows
// up in the chance on the next pass.
void chance_and_bid(int x, int y, int target, int max_bid) {
  PrintText(x, y, text(3580, "Chance"), 128);
  char t[16];
  RollTargetText(target, t, sizeof t);
  PrintTextF(FigureCentreBesideLabel(x + 66, t), y + 6, 128, "^F02^c%s", t);
  // In state 1 no regency can be bid, so the labels and the counter are left out; bid_counter and
  // the loyalty panel follow the same rule.
  if (ActingCharacterState == 1) return;
  PrintText(x + 110, y - 16, text(3673, "Add"), 128);
  PrintText(x + 110, y - 8, text(3674, "regency"), 128);
  DrawCounter(x + 105, y, &ExtraAmount, 0, max_bid, 1);
}

// Whether the home realm holds a holding of any kind in the province.
bool home_holds_in(int p) {
  bool found = false;
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) { found = found || holding_owner(h) == HomeRealm; });
  return found;
}

// A shield number of 0 draws no shield, and a null handler leaves the row visible but not
// clickable. The region covers the same rectangle as the frame, with data handed on to the
// handler.
void list_row(int x, int y, int w, int h, bool pressed, int realm_shield, int name_x, const char* name, int colour,
              RegionHandler handler, intptr_t data) {
  DrawBevelFrame(x, y, w, h, pressed ? 1 : 0);
  if (realm_shield > 0) DrawRealmShield(x + 2, y, realm_shield);
  // Names in the panel's own font, whatever font a heading left set.
  SetFont(2);
  PrintText(name_x, y + 1, name, colour);
  if (handler) add_region(x, y, w, h, 0, handler, data, 0, 0, -1);
}

// Measured up from the panel's bottom edge, so that the figure stands where the Resolve functions
// place the roll, at x + 70 and y + height - 72.
void target_row(int x, int y, int height, int target) {
  PrintText(x, y + height - 72, text(3580, "Chance"), 128);
  char t[16];
  RollTargetText(target, t, sizeof t);
  PrintTextF(FigureCentreBesideLabel(x + 66, t), y + height - 66, 128, "^F02^c%s", t);
}

// The caller passes the target as it would be with no bid, which becomes the highest bid. A target
// of 0 or less still leaves a counter from 0 to 1.
void bid_counter(int x, int y, int target_without_bid) {
  if (ActingCharacterState == 1) return;
  PrintText(x - 50, y - 6, text(3548, "Add"), 128);
  PrintText(x - 50, y + 2, text(3549, "regency"), 128);
  DrawCounter(x, y, &ExtraAmount, 0, std::max(1, target_without_bid), -1);
}

void cost_line(int x, int y) {
  PrintTextArgs(x, y, 128, text(3582, "Cost: %d gold, %d regency"),
                {static_cast<int>(ActionGoldCost), static_cast<int>(ActionRegencyCost)});
}

// Passing false keeps the costs that Resolve has just worked out; with true the cost line would
// print zeros.
void begin_paint(bool reset_costs) {
  del_regions(PageStep, 0);
  if (reset_costs) ActionGoldCost = ActionRegencyCost = 0;
}

// Has to come after the rows are drawn, because they register the picker regions that are taken
// away here. Without it the player could change the choice while a roll runs or after the action
// is done.
void end_paint() {
  if (DoneEnabled || rolls_started()) RemovePickerRegions();
}

}  // namespace panels

using namespace panels;

// The byte is read as signed, so 0xFF counts as -1 and a modifier can be a penalty. Without a
// stored acting character, or with an offset outside the record, the result is 0, which leaves the
// formulas unchanged.
int ActingCharacterByte(int offset) {
  if (ActingRegent < 1 || ActingRegent > SAVED_CHARACTERS || offset < 0 || offset >= CHARACTER_RECORD_SIZE) return 0;
  const SavedCharacter* c = StoredCharacter(ActingRegent);
  return c ? static_cast<int>(static_cast<int8_t>(c->record[static_cast<size_t>(offset)])) : 0;
}

// Returns what RollAction gives. The panels take 1 as success and 2 as failure, and do nothing on
// any other value, so the function can be called on every pass.
int ThrowPanelRoll(int code, int target, const RollParty* parties, int count, int x, int y) {
  // OppositionRoll counts from 1 and RollIndex from 0, so opposition given to roll 1 applies while
  // RollIndex is 0. The target is passed through the parties in turn, each starting from the
  // previous one's result.
  if (OppositionRoll != 99 && OppositionRoll == RollIndex + 1)
    for (int i = 0; i < count; ++i) target = OpposeAction(code, parties[i].province, parties[i].holding, target);
  // The owners are noted before the roll, so the regency is synchronised for the realms that held
  // the places when it was thrown. A party with holding 0 stands for the owner of its province.
  int owners[4] = {};
  for (int i = 0; i < count && i < 4; ++i)
    owners[i] = parties[i].holding ? holding_owner(parties[i].holding) : owner_of(parties[i].province);
  const int r = RollAction(target, x, y);
  // Both outcomes lead to the opposition request; a roll that has not settled must not raise one.
  if (r == 1 || r == 2)
    for (int i = 0; i < count && i < 4; ++i) {
      RequestOpposition(code, parties[i].province, parties[i].holding, r);
      SyncRegencySpentInOpposition(owners[i]);
    }
  return r;
}

// The symbol depends on the level, so the two fields are published together; changing one alone
// would leave the map drawing the wrong symbol. A level of 20 is stored as 15 and -2 as 0.
void SetHoldingLevel(int h, int level) {
  if (h < 1 || h >= HOLDING_COUNT) return;
  level = std::clamp(level, 0, 15);
  PublishMapField(MAP_HOLDING, HF_LEVEL, h, level, 1);
  PublishMapField(MAP_HOLDING, HF_SYMBOL, h, HoldingLevelSymbol(static_cast<int>(places[h].kind()), level), 1);
}

namespace {

// Bytes 0..1 of the province's choices hold a holding of the home realm.
void keep_holding_pick(int p, int h) {
  // The number needs two bytes, low byte first: holding 300 is kept as 44 and 1. A 0 clears what
  // an earlier pass left.
  ProvincePicks[p][0] = static_cast<uint8_t>(h & 0xFF);
  ProvincePicks[p][1] = static_cast<uint8_t>(h >> 8);
}

}  // namespace

// ---- source links ----

int HomeSourceIn(int p) { return home_holding_of(p, SYM_SOURCE); }

namespace {

// Looks in one direction, from a to b. For a source b is a holding number, for a guild it is a
// province number, so the caller must know which kind of holding a is.
bool names(int a, int b) {
  const HoldingRecord& r = places[a];
  return static_cast<int>(r.iRoute1()) == b || static_cast<int>(r.iRoute2()) == b || static_cast<int>(r.iRoute3()) == b;
}

// A route value of 0 means unused, which is why neither a holding nor a province numbered 0 can be
// linked.
bool has_free_route(int a) {
  const HoldingRecord& r = places[a];
  return r.iRoute1() == 0 || r.iRoute2() == 0 || r.iRoute3() == 0;
}

// Writes value into the holding's first free route value (fields 5..7).
bool fill_free_route(int h, int value) {
  const HoldingRecord& r = places[h];
  // Takes the lowest free slot, and 0 here means that all three are in use. With routes 12, 0, 0
  // the value goes into the second.
  const int field = r.iRoute1() == 0 ? HF_ROUTE1 : r.iRoute2() == 0 ? HF_ROUTE2 : r.iRoute3() == 0 ? HF_ROUTE3 : 0;
  if (!field) return false;
  PublishMapField(MAP_HOLDING, field, h, value, 1);
  return true;
}

}  // namespace

// A link is stored on one side only, so both directions are checked to keep the same pair from
// being linked twice. Only a needs a free slot, because LinkSource writes to a and leaves b alone.
bool SourceLinkOffered(int a, int b) {
  if (a < 1 || a >= HOLDING_COUNT || b < 1 || b >= HOLDING_COUNT || a == b) return false;
  return !names(a, b) && !names(b, a) && has_free_route(a);
}

// Opposition raises the target, while the level of the first source and the bid lower it, down to
// no less than 1. Level 2 with a bid of 1 and opposition 2 gives 5 + 2 - 2 - 1 = 4.
int SourceLinkTarget(int level_a) { return std::max(1, 5 + OppositionRegency - level_a - ExtraAmount); }

// Checks the ranges but not whether the pair is already linked, so callers settle that first
// through SourceLinkOffered. False means a bad number or no free slot, with nothing written.
bool LinkSource(int a, int b) {
  if (a < 1 || a >= HOLDING_COUNT || b < 1 || b >= HOLDING_COUNT) return false;
  return fill_free_route(a, b);
}

// The costs are rebuilt from zero on each pass, so a choice that is dropped or changed leaves
// nothing behind.
void ResolveSourceLinkPanel(int x, int y, int height) {
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = !DoneEnabled;
  int sources[PROVINCE_COUNT] = {};
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    sources[p] = HomeSourceIn(p);
    // Written for provinces without a source too, so a stale holding number is replaced by 0.
    keep_holding_pick(p, sources[p]);
  }
  const int a = real_province(ActionTarget) ? sources[ActionTarget] : 0;
  const int b = real_province(ActionProvince) ? sources[ActionProvince] : 0;
  // A choice made before a link was written may no longer be offered.
  const bool complete = a && b && (SourceLinkOffered(a, b) || fRollResult[0] != 0);
  // Before a roll, an incomplete choice clears SelectionCount; during one the count is left as it
  // stands.
  if (!complete) {
    if (!rolls_started()) SelectionCount = 0;
    return;
  }
  const int target = SourceLinkTarget(static_cast<int>(places[a].level()));
  // The distance d prices the link at d + 1 gold and d + 1 regency plus the bid. A distance of 2
  // with a bid of 3 costs 3 gold and 6 regency.
  const int d = ProvinceDistance(ActionTarget, ActionProvince, 0, true);
  ActionGoldCost = d + 1;
  ActionRegencyCost = d + ExtraAmount + 1;
  if (!rolls_started()) SelectionCount = check_costs();
  // Holding 0 makes the two provinces' owners the parties, not the owners of the sources.
  const RollParty parties[2] = {{ActionTarget, 0}, {ActionProvince, 0}};
  const int r = ThrowPanelRoll(ACTION_SOURCE_LINK, target, parties, 2, x + 70, y + height - 72);
  if (r == 1) {
    LinkSource(a, b);
    PostDomainEvent(25, ActionTarget, ActionProvince, 0);
  } else if (r == 2) {
    PostDomainEvent(26, ActionTarget, ActionProvince, 0);
  }
}

void PaintSourceLinkPanel(int x, int y, int height) {
  begin_paint(false);
  PrintTextF(x, y, 128, "^F00%s", text(3577, "From"));
  PrintTextF(x + 145, y, 128, "^F00%s", text(3578, "To"));
  int sources[PROVINCE_COUNT] = {};
  int listed = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    sources[p] = HomeSourceIn(p);
    // The whole list is counted before anything is drawn, because the page buttons need the total.
    listed += sources[p] != 0;
  }
  if (listed == 0) PrintText(x, y + 16, text(3579, "No sources"), 128);
  int row = 0, ry = y + 16;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (!sources[p]) continue;
    // Rows before the page still advance the counter, so row is the position in the whole list and
    // can be compared with FirstRow. The other lists page in the same way.
    if (++row < FirstRow[0]) continue;
    list_row(x, ry, 135, 10, ActionTarget == p, HomeRealm, x + 14, real_province_name(p), loyalty_colour(p), PickTarget,
             p);
    ry += 16;
    if (DrawPageButtons(&FirstRow[0], listed, 13, row, x, ry)) break;
  }
  const int a = real_province(ActionTarget) ? sources[ActionTarget] : 0;
  if (a) {
    int offered = 0;
    // Must use the same tests as the drawing loop below, or the page buttons would work from a
    // total that differs from the rows.
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      offered += p != ActionTarget && sources[p] && SourceLinkOffered(a, sources[p]);
    row = 0;
    ry = y + 16;
    for (int p = 1; p <= LAST_PROVINCE && ry < y + height - 58; ++p) {
      if (p == ActionTarget || !sources[p] || !SourceLinkOffered(a, sources[p])) continue;
      if (++row < FirstRow[1]) continue;
      list_row(x + 145, ry, 135, 10, ActionProvince == p, owner_of(p), x + 159, real_province_name(p),
               relation_colour(owner_of(p)), PickProvince, p);
      ry += 16;
      if (DrawPageButtons(&FirstRow[1], offered, 13, row, x + 145, ry)) break;
    }
  }
  const int b = real_province(ActionProvince) ? sources[ActionProvince] : 0;
  // The same condition as in ResolveSourceLinkPanel, so the chance appears exactly for a choice
  // that can be rolled. A stored roll result keeps it true after the new link has made the pair no
  // longer offered.
  const bool complete = a && b && (SourceLinkOffered(a, b) || fRollResult[0] != 0);
  if (complete) {
    const int level_a = static_cast<int>(places[a].level());
    target_row(x, y, height, SourceLinkTarget(level_a));
    // The target without the bid, so the counter reaches the point where the formula gives 0 and
    // its floor of 1 takes over. A level of 2 without opposition allows bids up to 3.
    bid_counter(x + 165, y + height - 66, 5 + OppositionRegency - level_a);
    ShowRollOutcome(x + 70, y + height - 72, 1);
  }
  cost_line(x, y + height - 57);
  PrintText(x, y + height - 42, text(3583, "The link lets the sources' power flow between them."), 128);
  end_paint();
}

// ---- roads ----

bool RoadOffered(int first, int j) {
  if (!real_province(first) || !real_province(j) || first == j || !home_is_realm()) return false;
  bool linked = false;
  // The links are read from the far province's record. Kinds 4, 8 and 9 do not count as a
  // connection for a road, but another link of a different kind between the same two provinces
  // still does.
  for (const ProvinceLink& l : province[j].links)
    if (l.province == first && l.kind != 4 && l.kind != 8 && l.kind != 9) linked = true;
  if (!linked) return false;
  const int o = owner_of(j);
  // The home realm's own land needs no consent; elsewhere the owner's relation towards the home
  // realm must be at least 3, and the order of the arguments sets that direction.
  return o == HomeRealm || RelationAtLeast(o, HomeRealm, 3);
}

namespace {

int terrain_cost(int p) {
  // sizeof equals the number of entries as long as the table holds single bytes; a wider element
  // type would let the index run past its end.
  const int t = static_cast<int>(province[p].terrain());
  // Terrain kinds past the table cost nothing of their own.
  return t < static_cast<int>(sizeof LinkCrossingCost) ? LinkCrossingCost[t] : 0;
}

}  // namespace

int RoadCost(int a, int b) {
  if (!real_province(a) || !real_province(b)) return 0;
  // Terrain 4 at either end fixes the price at 10 and returns before the character's percentage is
  // applied.
  if (province[a].terrain() == 4 || province[b].terrain() == 4) return 10;
  int cost = static_cast<uint8_t>(terrain_cost(a) + terrain_cost(b));
  const SavedCharacter* c =
      ActingRegent >= 1 && ActingRegent <= SAVED_CHARACTERS ? StoredCharacter(ActingRegent) : nullptr;
  if (c) {
    const int percent = static_cast<int8_t>(c->record[53]);
    // Adding 50 rounds to the nearest whole gold. A cost of 5 with -25 percent gives (5 * 75 + 50)
    // / 100 = 4.
    cost = static_cast<uint8_t>((cost * (100 + percent) + 50) / 100);
    // With an acting character a road costs at least 1 gold, even if the terrain costs nothing or
    // the discount takes it all.
    if (cost == 0) cost = 1;
  }
  return cost;
}

// Unlike the rolling panels this one does not reset ActionGoldCost, which holds gold already
// counted. The price of the road now chosen is kept apart in ExtraGold.
void ResolveRoadPanel(int x, int y, int height) {
  (void)x, (void)y, (void)height;
  if (!rolls_started()) SelectionCount = 0;
  const int first = real_province(ActionTarget) ? ActionTarget : 0;
  if (!first || !real_province(ActionProvince) || !RoadOffered(first, ActionProvince)) return;
  const int cost = RoadCost(first, ActionProvince);
  ExtraGold = static_cast<uint8_t>(cost);
  if (!rolls_started()) {
    // The pending price joins the total just for the check and comes off again, because the gold
    // line in the paint function adds ExtraGold itself. Leaving it in would count the road again
    // on every pass.
    ActionGoldCost += cost;
    SelectionCount = check_costs();
    ActionGoldCost -= cost;
  }
}

void PaintRoadPanel(int x, int y, int height) {
  begin_paint(false);
  PrintTextF(x, y, 128, "^F00%s", text(3577, "From"));
  PrintTextF(x + 145, y, 128, "^F00%s", text(3578, "To"));
  int listed = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) listed += home_province(p);
  int row = 0, ry = y + 16;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (!home_province(p)) continue;
    if (++row < FirstRow[0]) continue;
    list_row(x, ry, 135, 10, ActionTarget == p, HomeRealm, x + 14, real_province_name(p), loyalty_colour(p), PickTarget,
             p);
    ry += 16;
    if (DrawPageButtons(&FirstRow[0], listed, 13, row, x, ry)) break;
  }
  const int first = real_province(ActionTarget) ? ActionTarget : 0;
  if (first) {
    int offered = 0;
    // RoadOffered also refuses the starting province, so it needs no separate test here or in the
    // loop below.
    for (int j = 1; j <= LAST_PROVINCE; ++j) offered += RoadOffered(first, j);
    row = 0;
    ry = y + 16;
    for (int j = 1; j <= LAST_PROVINCE; ++j) {
      if (!RoadOffered(first, j)) continue;
      if (++row < FirstRow[1]) continue;
      const int colour = home_province(j) ? relation_colour(HomeRealm) : 128;
      list_row(x + 145, ry, 149, 10, ActionProvince == j, owner_of(j), x + 161, real_province_name(j), colour,
               PickProvince, j);
      ry += 16;
      if (DrawPageButtons(&FirstRow[1], offered, 12, row, x + 145, ry)) break;
    }
  }
  if (first && real_province(ActionProvince) && RoadOffered(first, ActionProvince)) {
    const int cost = RoadCost(first, ActionProvince);
    auto terrain_name = [](int p) {
      // Sixteen entries to match the mask of 15 below, so every terrain value finds a name.
      static const int names[16] = {21,   3812, 3813, 3814, 3815, 3816, 3817, 3818,
                                    3819, 3820, 3826, 3827, 3828, 3829, 3830, 21};
      return text(names[province[p].terrain() & 15], "land");
    };
    // Shows each end's own entry, which need not add up to the price: 2 and 3 with a 20 percent
    // surcharge cost 6, and terrain 4 shows 255 although the road costs 10.
    auto entry = [](int p) { return province[p].terrain() == 4 ? 255 : terrain_cost(p); };
    PrintTextArgs(x, y + height - 91, 128, text(3584, "%s (%d) to %s (%d): %d gold"),
                  {terrain_name(first), entry(first), terrain_name(ActionProvince), entry(ActionProvince), cost});
  }
  PrintTextArgs(x, y + height - 67, 128, text(3585, "Gold: %d"), {static_cast<int>(ActionGoldCost + ExtraGold)});
  PrintText(x, y + height - 54, text(3586, "A road speeds armies and carries trade."), 128);
  end_paint();
}

// ---- trade routes ----

void CountTradeRoutes(uint8_t counts[PROVINCE_COUNT]) {
  // A route counts at both ends. A guild in province 5 that names province 9 adds one to each, so
  // a province can fill up through guilds that lie elsewhere.
  std::memset(counts, 0, PROVINCE_COUNT);
  auto bump = [&](int p) {
    // Stops at 255, since a byte wrapping round to 0 would make a full province look empty.
    if (counts[p] < 255) ++counts[p];
  };
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    MarkProvinceHoldings(p);
    ForEachProvinceHolding(p, [&](int h) {
      // Other kinds keep different things in the same fields; a source's link is a holding number
      // and would be miscounted as a province.
      if (static_cast<int>(places[h].kind()) != SYM_GUILD) return;
      for (uint32_t v : {places[h].iRoute1(), places[h].iRoute2(), places[h].iRoute3()})
        if (v >= 1 && v <= LAST_PROVINCE) {
          bump(p);
          bump(static_cast<int>(v));
        }
    });
  }
}

int TradeGuildIn(int p) {
  const int guild = home_holding_of(p, SYM_GUILD);
  // The guild is tested first, which saves the road search where there is none. That search also
  // replaces the marks RoadVisited reads, so a caller that needs them for a certain province must
  // search again afterwards.
  if (!guild || RoadNetworkReach(p, HomeRealm) != 1) return 0;
  return guild;
}

namespace {

// A province opens one route for every three levels (rounded up).
bool route_room(int p, const uint8_t counts[PROVINCE_COUNT]) {
  // Levels 1 to 3 give one route, 4 to 6 two, and level 0 none, because 2 / 3 is 0 in whole
  // numbers.
  return counts[p] < (static_cast<int>(province[p].level()) + 2) / 3;
}

}  // namespace

// The province number is checked first because route_room uses it as an index. The counts must
// come from a fresh CountTradeRoutes.
bool TradeRouteStart(int p, const uint8_t counts[PROVINCE_COUNT]) {
  return real_province(p) && TradeGuildIn(p) != 0 && route_room(p, counts);
}

// RoadNetworkReach must have been run last for the starting province, since RoadVisited answers
// for the latest search. The two ends must differ in terrain, and the guild must not already name
// the far one.
bool TradeRouteEnd(int guild, int first, int j) {
  if (guild < 1 || guild >= HOLDING_COUNT || !real_province(first) || !real_province(j) || j == first) return false;
  if (!RoadVisited(j) || province[j].terrain() == province[first].terrain()) return false;
  return !names(guild, j);
}

// A level 4 guild with a bid of 2 and no opposition needs 0 + 10 - 4 - 2 = 4.
int TradeRouteTarget(int guild_level) { return OppositionRegency + 10 - guild_level - ExtraAmount; }

void ResolveTradeRoutePanel(int x, int y, int height) {
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = !DoneEnabled;
  if (!rolls_started()) SelectionCount = 0;
  uint8_t counts[PROVINCE_COUNT];
  CountTradeRoutes(counts);
  int guilds[PROVINCE_COUNT] = {};
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    guilds[p] = TradeGuildIn(p);
    keep_holding_pick(p, guilds[p]);
    // Byte 2 keeps the route count beside the guild number in bytes 0 and 1.
    ProvincePicks[p][2] = counts[p];
  }
  const int first = real_province(ActionTarget) ? ActionTarget : 0;
  const int guild = first ? guilds[first] : 0;
  // The loop above searched from other provinces, so the marks are made again for the chosen one
  // before TradeRouteEnd reads them.
  if (guild) RoadNetworkReach(first, HomeRealm);
  // Three ways to stay chosen: a roll result exists, the route is already written, or it can still
  // be opened. TradeRouteEnd alone would turn false as soon as the guild names the province.
  const bool chosen =
      guild && real_province(ActionProvince) &&
      (fRollResult[0] != 0 || names(guild, ActionProvince) || TradeRouteEnd(guild, first, ActionProvince));
  if (!chosen) return;
  const int target = TradeRouteTarget(static_cast<int>(places[guild].level()));
  // The price does not depend on distance: 1 gold and 1 regency plus the bid, so a bid of 3 costs
  // 4 regency.
  ActionGoldCost = 1;
  ActionRegencyCost = ExtraAmount + 1;
  if (!rolls_started()) SelectionCount = check_costs();
  const RollParty parties[2] = {{first, 0}, {ActionProvince, 0}};
  const int r = ThrowPanelRoll(ACTION_TRADE_ROUTE, target, parties, 2, x + 70, y + height - 72);
  // The guild's record alone gets the route; CountTradeRoutes later credits the far end from it.
  if (r == 1) fill_free_route(guild, ActionProvince);
}

void PaintTradeRoutePanel(int x, int y, int height) {
  begin_paint(false);
  PrintTextF(x, y, 128, "^F00%s", text(3577, "From"));
  PrintTextF(x + 145, y, 128, "^F00%s", text(3578, "To"));
  uint8_t counts[PROVINCE_COUNT];
  CountTradeRoutes(counts);
  int guilds[PROVINCE_COUNT] = {};
  bool starts[PROVINCE_COUNT] = {};
  int listed = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    guilds[p] = TradeGuildIn(p);
    // The same answer as TradeRouteStart, but with the guild already found, which spares a second
    // road search for each province.
    starts[p] = guilds[p] && route_room(p, counts);
    listed += starts[p];
  }
  int row = 0, ry = y + 16;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (!starts[p]) continue;
    if (++row < FirstRow[0]) continue;
    list_row(x, ry, 135, 10, ActionTarget == p, 0, x + 2, real_province_name(p), loyalty_colour(p), PickTarget, p);
    ry += 16;
    if (DrawPageButtons(&FirstRow[0], listed, 13, row, x, ry)) break;
  }
  const int first = real_province(ActionTarget) ? ActionTarget : 0;
  // The guild chosen stays the one the route is written to, even once a
  // written route leaves its province off the list.
  const int guild = first ? guilds[first] : 0;
  int offered = 0;
  if (guild) {
    // Filling the guild list left the marks of another search, and the far ends would be judged by
    // those without this call.
    RoadNetworkReach(first, HomeRealm);
    for (int j = 1; j <= LAST_PROVINCE; ++j) offered += TradeRouteEnd(guild, first, j);
    row = 0;
    ry = y + 16;
    for (int j = 1; j <= LAST_PROVINCE; ++j) {
      if (!TradeRouteEnd(guild, first, j)) continue;
      if (++row < FirstRow[1]) continue;
      list_row(x + 145, ry, 149, 10, ActionProvince == j, owner_of(j), x + 161, real_province_name(j),
               relation_colour(owner_of(j)), PickProvince, j);
      ry += 16;
      if (DrawPageButtons(&FirstRow[1], offered, 13, row, x + 145, ry)) break;
    }
  }
  const bool chosen =
      guild && real_province(ActionProvince) &&
      (fRollResult[0] != 0 || names(guild, ActionProvince) || TradeRouteEnd(guild, first, ActionProvince));
  if (chosen) {
    const int level = static_cast<int>(places[guild].level());
    target_row(x, y, height, TradeRouteTarget(level));
    bid_counter(x + 170, y + height - 66, OppositionRegency + 10 - level);
    ShowRollOutcome(x + 70, y + height - 72, 1);
  } else if (listed == 0 && !first && ActionGoldCost == 0 && !rolls_started()) {
    PrintText(x, y + 16, text(3587, "No guild can open a route."), 128);
  }
  cost_line(x, y + height - 57);
  PrintText(x, y + height - 42, text(3583, "The route carries trade between them."), 128);
  end_paint();
}

// ---- muster ----

bool MusterTypeOffered(int p, int t, int asked_total, bool has_item111) {
  if (!real_province(p) || t < 1 || t > 26) return false;
  const ProvinceRecord& pr = province[p];
  // Types 10 to 14 need no muster flag, 1 to 9 need the first, 15 to 17 the second, 18 and 19 the
  // third, and 20 to 22 the fourth. Type 26 depends on the item, and 23 to 25 match no case and
  // are not offered.
  bool kind = false;
  if (t >= 10 && t <= 14)
    kind = true;
  else if (t <= 9)
    kind = pr.muster1() != 0;
  else if (t <= 17)
    kind = pr.muster2() != 0;
  else if (t <= 19)
    kind = pr.muster3() != 0;
  else if (t <= 22)
    kind = pr.muster4() != 0;
  else if (t == 26)
    kind = has_item111;
  if (!kind) return false;
  // The level must reach the type's minimum: type 8 needs a level 4 province.
  if (UnitTypeMinLevel[t] > pr.level()) return false;
  // asked_total here leaves out the type being tested, so its own count cannot take it off the
  // list. With 980 units in use, 9 others asked for still pass and 10 do not.
  return CountUnitsInUse() + asked_total < 990;
}

int MusterLimit(int p, int t, int count, int asked_total) {
  if (!real_province(p)) return 0;
  // Type 26 has a limit of its own, independent of the province's level.
  if (t == 26) return 1 - count - Type26Mustered;
  // The total includes this type's own count, so that is added back. Level 5 with 1 already
  // mustered and 3 asked for, 2 of them of this type, allows 5 - 1 - 3 + 2 = 3.
  return static_cast<int>(province[p].level()) - static_cast<int>(province[p].muster_count()) - asked_total + count;
}

namespace {

// False without a stored acting character. The row number is what identifies the item, and one
// match is enough.
bool acting_has_item(int row) {
  const SavedCharacter* c =
      ActingRegent >= 1 && ActingRegent <= SAVED_CHARACTERS ? StoredCharacter(ActingRegent) : nullptr;
  if (!c) return false;
  for (const InventoryItem& i : CharacterItems(ActingRegent))
    if (i.row == row) return true;
  return false;
}

int asked_total() {
  int total = 0;
  // The muster panel uses ProvincePicks by unit type, with the number asked for in byte 1.
  for (int t = 1; t <= 26; ++t) total += ProvincePicks[t][1];
  return total;
}

}  // namespace

int MusterGold() {
  const int p = ActionProvince;
  const int total = asked_total();
  const bool item = acting_has_item(111);
  int gold = 0;
  for (int t = 1; t <= 26; ++t) {
    // The type's own count is taken out of the total, as MusterTypeOffered expects; types not
    // offered add no gold whatever their count.
    if (!MusterTypeOffered(p, t, total - ProvincePicks[t][1], item)) continue;
    // Type 26 is 1 gold once it is offered, asked for or not.
    gold += t == 26 ? 1 : ProvincePicks[t][1] * UnitTypeGoldCost[t];
  }
  return gold;
}

void ResolveMusterPanel(int x, int y, int height) {
  (void)x, (void)y, (void)height;
  const bool has_character =
      ActingRegent >= 1 && ActingRegent <= SAVED_CHARACTERS && StoredCharacter(ActingRegent) != nullptr;
  if (!rolls_started()) SelectionCount = 0;
  // Cleared before the early returns, so that a lost character or province does not leave the last
  // price on show.
  ExtraGold = 0;
  const int p = ActionProvince;
  if (!has_character || !real_province(p) || !home_province(p)) return;
  const int total = asked_total();
  const bool item = acting_has_item(111);
  int offered = 0;
  for (int t = 1; t <= 26; ++t) offered += MusterTypeOffered(p, t, total - ProvincePicks[t][1], item);
  // Asked for counts up to the end of the page of types shown.
  int row = 0;
  bool any = false;
  for (int t = 1; t <= 26; ++t) {
    const int count = ProvincePicks[t][1];
    if (!MusterTypeOffered(p, t, total - count, item)) continue;
    // Noted before rows ahead of the page are skipped, so units asked for on an earlier page still
    // count as a selection.
    any = any || count != 0;
    if (++row < FirstRow[1]) continue;
    if (PageButtonsDue(FirstRow[1], offered, 13, row)) break;
  }
  // ExtraGold is a byte, so a larger sum is held at 255 instead of wrapping: 260 would otherwise
  // become 4.
  ExtraGold = static_cast<uint8_t>(std::min(MusterGold(), 255));
  if (any && !rolls_started()) {
    // Added for the check and removed afterwards, as with roads, because the gold line adds
    // ExtraGold again.
    ActionGoldCost += ExtraGold;
    SelectionCount = check_costs();
    ActionGoldCost -= ExtraGold;
  }
}

void PaintMusterPanel(int x, int y, int height) {
  begin_paint(false);
  PrintTextF(x, y, 128, "^F00%s", text(3559, "Province"));
  const bool has_character =
      ActingRegent >= 1 && ActingRegent <= SAVED_CHARACTERS && StoredCharacter(ActingRegent) != nullptr;
  if (!has_character) return;
  int listed = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) listed += home_province(p);
  int row = 0, ry = y + 16;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (!home_province(p)) continue;
    if (++row < FirstRow[0]) continue;
    list_row(x, ry, 135, 10, ActionProvince == p, HomeRealm, x + 14, real_province_name(p), loyalty_colour(p),
             PickProvince, p);
    ry += 16;
    if (DrawPageButtons(&FirstRow[0], listed, 14, row, x, ry)) break;
  }
  const int p = ActionProvince;
  if (real_province(p) && home_province(p)) {
    const int total = asked_total();
    const bool item = acting_has_item(111);
    int offered = 0;
    for (int t = 1; t <= 26; ++t) offered += MusterTypeOffered(p, t, total - ProvincePicks[t][1], item);
    row = 0;
    ry = y + 16;
    for (int t = 1; t <= 26; ++t) {
      const int count = ProvincePicks[t][1];
      // A type stays offered while units of it are asked for.
      if (!MusterTypeOffered(p, t, total - count, item)) continue;
      if (++row < FirstRow[1]) continue;
      // The name fits between the list and its counter.
      PrintFittedText(x + 150, ry + 1, 128, 2, text(3866 + t, "unit"), 112);
      // The type's name opens its card.
      add_region(x + 150, ry, 120, 16, 0, ShowUnitPortrait, t, HomeRealm, 0, -1);
      // The counter edits the pick in place. Its limit is worked out anew on each paint, so units
      // asked for of one type lower what the others may still reach.
      DrawCounter(x + 270, ry + 2, &ProvincePicks[t][1], 0, MusterLimit(p, t, count, total), 1);
      ry += 16;
      if (DrawPageButtons(&FirstRow[1], offered, 13, row, x + 145, ry)) break;
    }
    PrintTextArgs(x, y + height - 81, 128, text(3588, "Muster in %s: %d gold"),
                  {real_province_name(p), static_cast<int>(ExtraGold)});
  }
  PrintTextArgs(x, y + height - 67, 128, text(3585, "Gold: %d"), {static_cast<int>(ActionGoldCost + ExtraGold)});
  PrintText(x, y + height - 54, text(3589, "A province musters no more than its level each turn."), 128);
  // With menu 33 open the rows beneath it must not react to clicks.
  if (IsMenuOpen(33)) RemovePickerRegions();
  end_paint();
}

// ---- loyalty ----

int LoyaltyTarget(int p, int gold_bid, int regency_bid) {
  // A number that is no province gets 21 without any holding being looked at.
  if (!real_province(p)) return 21;
  // Starting at -1 means that a home realm without a holding here has its target raised by 1,
  // while a level 0 holding leaves it unchanged.
  int w = -1, law = 0;
  const int owner = owner_of(p);
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) {
    const int level = static_cast<int>(places[h].level());
    // The home realm's best holding of any kind counts, not the sum of them.
    if (holding_owner(h) == HomeRealm) w = std::max(w, level);
    if (static_cast<int>(places[h].kind()) == SYM_LAW && holding_owner(h) == owner && owner != 0) law = level;
  });
  // The owner's law holding works against another realm but for the owner itself. At province
  // level 4, law 2, best home holding 3, bids of 1 and 1 and a character byte of 2, a foreign
  // province needs 2 + 4 - 3 - 2 + 10 - 2 = 9.
  if (owner == HomeRealm) law = -law;
  return OppositionRegency + law + static_cast<int>(province[p].level()) - w - gold_bid - regency_bid + 10 -
         ActingCharacterByte(50);
}

// Choice 2 raises loyalty and has no use at 3; choice 3 lowers it and has no use at 0.
bool LoyaltyButtonShown(int loyalty, int choice) { return choice == 2 ? loyalty < 3 : loyalty > 0; }

namespace {

bool loyalty_row(int p, int group) {
  if (!real_province(p) || province[p].honest() != 0) return false;
  // Group 0 takes the home realm's own provinces and group 1 those of other owners where it has a
  // holding, so no province is listed twice.
  if (group == 0) return home_province(p);
  return owner_of(p) != HomeRealm && home_holds_in(p);
}

}  // namespace

namespace {

// Counts the panel's rows.
int loyalty_rows() {
  int listed = 0;
  for (int g = 0; g < 2; ++g)
    for (int p = 1; p <= LAST_PROVINCE; ++p) listed += loyalty_row(p, g);
  return listed;
}

}  // namespace

void ResolveLoyaltyRoll(int p, int choice, int target, int x, int y) {
  const RollParty party = {p, 0};
  const int r = ThrowPanelRoll(ACTION_LOYALTY, target, &party, 1, x, y);
  // Choices 2 and 3 are still waiting for their result. Once marked as settled a row can pass
  // through here again without changing loyalty or relations a second time.
  if (r == 1 && (choice == 2 || choice == 3)) {
    const int owner = owner_of(p);
    if (choice == 2)
      ImproveRegard(owner, HomeRealm, 1);
    else
      MarkHostileAct(owner, HomeRealm, 1);
    // Loyalty moves one step and stays within 0 to 3, so lowering a 0 leaves 0.
    const int loyalty = std::clamp(static_cast<int>(province[p].loyalty()) + (choice == 2 ? 1 : -1), 0, 3);
    PublishMapField(MAP_PROVINCE, PF_LOYALTY, p, loyalty, 1);
  }
  // Success and failure both settle the row: 2 becomes 4 and 3 becomes 5, which paint still shows
  // as a pressed button.
  if ((r == 1 || r == 2) && (choice == 2 || choice == 3)) ProvincePicks[p][0] = static_cast<uint8_t>(choice + 2);
}

void ResolveLoyaltyPanel(int x, int y, int height) {
  (void)height;
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = !DoneEnabled;
  const int listed = loyalty_rows();
  // The row height starts and advances as in PaintLoyaltyPanel, so that a roll lands on the row it
  // belongs to.
  int gold = 0, regency = 0, row = 0, ry = y + 15;
  bool page_done = false;
  for (int g = 0; g < 2; ++g)
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (!loyalty_row(p, g)) continue;
      ++row;
      // Byte 0 is the choice, byte 1 the gold bid and byte 2 the regency bid.
      const uint8_t* e = ProvincePicks[p];
      const bool shown = row >= FirstRow[0] && !page_done;
      const int choice = e[0];
      const int target = LoyaltyTarget(p, e[1], ActingCharacterState == 1 ? 0 : e[2]);
      if (choice) {
        // Every chosen province costs 1 of each kind plus its bids, on the page or not: bids of 2
        // gold and 1 regency come to 3 gold and 2 regency. In state 1 regency is neither charged
        // nor counted in the target.
        gold += e[1] + 1;
        if (ActingCharacterState != 1) regency += e[2] + 1;
        // A row off the page rolls where the page's rows end.
        ResolveLoyaltyRoll(p, choice, target, x + 227, ry);
      }
      if (shown) {
        ry += 15;
        // Ends the page where paint would draw the page buttons, but the loop goes on, because the
        // later rows still have costs and rolls.
        if (PageButtonsDue(FirstRow[0], listed, 15, row)) page_done = true;
      }
    }
  ActionGoldCost = gold;
  ActionRegencyCost = regency;
  if (!rolls_started()) SelectionCount = (gold > 0 || regency > 0) ? check_costs() : 0;
}

void PaintLoyaltyPanel(int x, int y, int height) {
  begin_paint(false);
  PrintText(x, y + 3, text(3559, "Province"), 128);
  PrintText(x + 104, y + 3, text(3590, "Loyalty"), 128);
  // The column headings share 45 pixels a column: the small font keeps
  // each inside its own.
  SetFont(0);
  PrintText(x + 182, y - 1, text(3593, "Raise or"), 128);
  PrintText(x + 182, y + 6, text(3594, "lower"), 128);
  PrintText(x + 227, y + 6, text(3595, "Roll"), 128);
  PrintText(x + 278, y - 2, text(3596, "Bids"), 128);
  DrawLine(x + 247, y + 1, x + 310, y + 1, 128);
  PrintText(x + 258, y + 6, text(3597, "gold"), 128);
  PrintText(x + 293, y + 6, text(3598, "regency"), 128);
  SetFont(2);
  const int listed = loyalty_rows();
  int row = 0, ry = y + 15;
  bool page_done = false;
  for (int g = 0; g < 2; ++g)
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (!loyalty_row(p, g)) continue;
      ++row;
      uint8_t* e = ProvincePicks[p];
      const bool shown = row >= FirstRow[0] && !page_done;
      const int choice = e[0];
      const int target = LoyaltyTarget(p, e[1], ActingCharacterState == 1 ? 0 : e[2]);
      if (shown) {
        const int loyalty = static_cast<int>(province[p].loyalty());
        DrawRealmShield(x - 4, ry, owner_of(p));
        const char* name = real_province_name(p);
        const int colour = home_province(p) ? loyalty_colour(p) : 128;
        // Names of more than 15 characters switch to font 21, as the loyalty column starts 94
        // pixels further on.
        PrintTextF(x + 10, ry + 1, colour, "^F%02d%s", std::strlen(name) > 15 ? 21 : 2, name);
        // Previews the loyalty a success would bring. Settled choices 4 and 5 add nothing, since
        // the province already holds the result.
        const int would = std::clamp(loyalty + (choice == 2 ? 1 : choice == 3 ? -1 : 0), 0, 3);
        PrintTextF(x + 104, ry + 1, ::LoyaltyColour[would], "^F01^B%s", text(panels::LoyaltyText[would], "loyal"));
        for (int c = 2; c <= 3; ++c) {
          const int bx = c == 2 ? x + 153 : x + 183;
          // A button without effect is painted over and gets no region, unless it is the row's own
          // choice; a raise that has just brought loyalty to 3 therefore stays visible.
          if (!LoyaltyButtonShown(loyalty, c) && choice != c && choice != c + 2) {
            fill_rect(bx, ry, 26, 8, 219);
            continue;
          }
          DrawBevelFrame(bx, ry, 25, 8, choice == c || choice == c + 2);
          // The handler receives the address of the choice byte, so that byte must outlive this
          // call; ProvincePicks does, a local copy would not.
          add_region(bx, ry, 25, 8, 0, ToggleByte, reinterpret_cast<intptr_t>(&e[0]), c, 0, -1);
        }
        PrintText(x + 166 - 6, ry, text(3599, "+"), 128);
        PrintText(x + 196 - 6, ry, text(3600, "-"), 128);
        char t[16];
        RollTargetText(target, t, sizeof t);
        if (choice) {
          PrintTextF(x + 227, ry + 6, 128, "^F02^c%s", t);
          // The target already has the current bids taken off, so the room left is added to each.
          // With 2 gold bid and a target of 9 the counter goes to 10, which would bring the target
          // down to 1.
          const int room = std::max(0, target - 1);
          DrawCounter(x + 244, ry + 2, &e[1], 0, e[1] + room, 1);
          if (ActingCharacterState != 1) DrawCounter(x + 284, ry + 2, &e[2], 0, e[2] + room, 1);
        } else {
          PrintTextF(x + 227, ry + 6, 128, "^F02^T2^c%s", t);
          PrintText(x + 259, ry + 1, "^F02^c-", 128);
          PrintText(x + 299, ry + 1, "^F02^c-", 128);
        }
      }
      // Called for chosen rows off the page as well, with 0 in place of 1, as their rolls take
      // place too.
      if (choice) ShowRollOutcome(x + 227, ry, shown ? 1 : 0);
      if (shown) {
        ry += 15;
        if (DrawPageButtons(&FirstRow[0], listed, 15, row, x, ry)) page_done = true;
      }
    }
  cost_line(x, y + height - 60);
  PrintText(x, y + height - 45, text(3601, "Each province rolls on its own."), 128);
  end_paint();
}

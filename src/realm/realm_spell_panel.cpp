// The realm-spell panel (action 16): the realm, province and spell the
// caster chooses, each spell's further targets and its costs, and the one
// spell that throws a die (199, which reveals hidden units around the
// province in the paint where its die falls). The done button applies the
// other spells (ApplyRealmSpell).
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "domain/admin_panel.h"
#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "gamestate/domain_turn.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/random.h"
#include "realm/actions.h"
#include "realm/finders.h"
#include "realm/panel_kit.h"
#include "realm/realm_helpers.h"
#include "realm/realm_panels.h"
#include "ui/draw.h"
#include "ui/regions.h"
#include "ui/text.h"

// Two passes share the panel's globals. ResolveRealmSpellPanel settles the choices, works out the
// price and switches the done button, and PaintRealmSpellPanel draws the current stage and
// registers the click regions for it. The stage follows from the globals: no ActionTarget lists
// realms, no valid ActionProvince lists provinces, ActionSelection 99 lists spells, and another
// selection shows that spell's own part. Both passes look the caster up afresh and price through
// RealmSpellCost, so the shown and charged amounts agree. Painting reads PickCounter, ExtraAmount
// and UnitList as the resolve pass left them, so a change to either pass must keep the other in
// step.
const RealmSpellInfoRecord RealmSpellInfo[19] = {
    {4355, 3}, {4356, 5}, {4357, 3}, {4358, 1}, {4359, 3}, {4360, 5}, {4361, 5}, {4362, 1}, {4363, 7}, {4364, 1},
    {4365, 3}, {4366, 5}, {4367, 3}, {4368, 1}, {4369, 3}, {4370, 3}, {4358, 1}, {4371, 3}, {4372, 1},
};
const uint8_t RealmSpellSummonType[4] = {20, 22, 23, 26};

namespace {

using panels::home_holding_of;

// An invalid province counts as level 0, so the cost sums can add neighbours without testing them
// first.
int level_of(int p) { return real_province(p) ? static_cast<int>(province[p].level()) : 0; }

// Reads one byte of the regent's stored character as a signed value, so a raw 200 comes out as -56
// and fails the callers' ">= 1" tests. A regent out of range or without a stored character gives
// 0. The offset is not checked here and must lie within the record.
int regent_char_byte(int regent, int offset) {
  const SavedCharacter* c = regent >= 1 && regent < REGENT_COUNT ? StoredCharacter(regent) : nullptr;
  return c ? static_cast<int>(static_cast<int8_t>(c->record[static_cast<size_t>(offset)])) : 0;
}

// The province list: the home realm's provinces in their loyalty's colour,
// others plain.
int name_colour(int p) { return owner_of(p) == HomeRealm ? LoyaltyColour[province[p].loyalty() & 3] : 128; }
// Neighbours and destinations: every province in its loyalty's colour.
int loyalty_colour(int p) { return LoyaltyColour[province[p].loyalty() & 3]; }

// The units of the stacks in p, in stack order, that pass the test.
template <class F>
int stack_units(int p, int max, int* out, F&& keep) {
  // The order found here is a contract: spells 197 and 205 store a choice in TargetFlags by list
  // position. Code that reads those flags back must call this with the same test and the same max,
  // or the flags point at other units.
  int n = 0;
  for (int u = 1; u < MAX_UNITS && n < max; ++u) {
    const UnitRecord& head = units[u];
    // Only stack heads are matched against the province; the members are then reached through
    // their head and take its place on the map.
    if (head.not_head() || head.Realm() == 0 || static_cast<int>(head.province()) != p) continue;
    ForEachStackUnit(u, [&](int m) {
      // The walk over a stack can't be broken off from inside the callback, so the limit is tested
      // again here. Without it a large stack would write past the end of out.
      if (n < max && keep(m)) out[n++] = m;
    });
  }
  return n;
}

// Units another in-play realm has in p (the spell 197 list, 12 at most).
int foreign_units(int p, int* out) {
  // The test looks at the realm of the unit itself and not of its stack's head, so a stack of
  // mixed realms yields just its foreign members. The limit of 12 matches the array the painter
  // passes in.
  return stack_units(p, 12, out, [](int m) {
    const int r = static_cast<int>(units[m].Realm());
    return r != HomeRealm && in_play(r);
  });
}

// Counts over the whole flag array, whatever the current list's length, so a flag left beyond the
// shown rows would count too.
int flagged_count() {
  int n = 0;
  for (uint8_t f : TargetFlags) n += f != 0;
  return n;
}

// The home temple's level in p; -1 without one.
int home_temple_level(int p) {
  // Returning -1 keeps "no temple" apart from a temple of level 0. The cost code tests for >= 0
  // and gives a discounted price only where a temple stands.
  const int h = home_holding_of(p, SYM_TEMPLE);
  return h ? static_cast<int>(places[h].level()) : -1;
}

}  // namespace

// Turns an item row into an index of RealmSpellInfo. Rows 192 to 200 give 0 to 8 and rows 201 to
// 209 give 10 to 18, so index 9 belongs to no row. Other rows give -1, which must be caught before
// the table is indexed.
int RealmSpellNumber(int row) {
  if (row >= 192 && row <= 200) return row - 192;
  if (row >= 201 && row <= 209) return row - 191;
  return -1;
}

// Picks the acting regent when ActingCharacterState is 1, otherwise the home realm's own regent.
// When there is no usable home realm, regent, stored character or casting class, the record goes
// back unfilled, and callers recognise that by a zero regent.
RealmSpellCaster FindRealmSpellCaster() {
  RealmSpellCaster c;
  if (!home_valid()) return c;
  const int g = ActingCharacterState == 1 ? ActingRegent : static_cast<int>(realm[HomeRealm].regent());
  if (g < 1 || g >= REGENT_COUNT || !StoredCharacter(g)) return c;
  const RegentRecord& r = regents[g];
  const int first = static_cast<int>(r.class1());
  // Classes 4, 5 and 7 can cast. The first class wins if it is one of them, even when the second
  // also qualifies at a higher level. The level is taken from the same class: class1 of 1 and
  // class2 of 4 casts as class 4 with level2.
  const bool use_first = first == 5 || first == 4 || first == 7;
  const int cls = use_first ? first : static_cast<int>(r.class2());
  if (cls != 4 && cls != 5 && cls != 7) return c;
  c.regent = g;
  c.cls = cls;
  c.level = static_cast<int>(use_first ? r.level1() : r.level2());
  return c;
}

// Class 4 casts through temples; the other two casting classes work through sources.
int CasterHoldingKind(const RealmSpellCaster& c) { return c.cls == 4 ? SYM_TEMPLE : SYM_SOURCE; }

int CasterHolding(const RealmSpellCaster& c, int p) {
  return c.regent ? home_holding_of(p, CasterHoldingKind(c)) : 0;
}

// A temple caster's power is the level of the temple in the province itself, while a source
// caster's comes from the linked holdings. Without a holding the power is 0, the same as for a
// temple of level 0.
int CasterPower(const RealmSpellCaster& c, int p) {
  const int h = CasterHolding(c, p);
  if (!h) return 0;
  if (c.cls == 4) return static_cast<int>(places[h].level());
  return FindLinkedHoldings(p, h, HomeRealm);
}

// The extra regency for casting into a shielded province: its ward plus one. A ward of 3 costs 4,
// and a shield with a ward of 0 still costs 1.
int ShieldCost(int p) {
  if (!real_province(p) || province[p].spell2() == 0) return 0;
  return static_cast<int>(province[p].ward_realm()) + 1;
}

// Fills out by link position and returns how many links were read, stopping at the first empty
// one. A neighbour that isn't a real province stays in the list as 0 instead of being squeezed
// out, because TargetFlags and ProvincePicks use the same positions. PROVINCE_LINKS must not
// exceed the 7 places of out.
int SpellNeighbours(int p, int out[7]) {
  int n = 0;
  if (!real_province(p)) return 0;
  for (int i = 0; i < PROVINCE_LINKS; ++i) {
    const int q = province[p].links[i].province;
    if (q == 0) break;
    out[n++] = real_province(q) ? q : 0;
  }
  return n;
}

// How many further targets a caster of level L may choose, with the divisions rounding toward
// zero. Row 193 at level 9 allows (9 - 5) / 2 = 2, and at level 3 the result of -1 is lifted to 0.
// Row 201 allows 1 at level 1, 3 at level 7 and stops at 4 from level 10.
int SpellTargetAllowance(int row, int L) {
  int n = 0;
  switch (row) {
    case 193:
    case 203: n = (L - 5) / 2; break;
    case 194:
    case 208: n = (L - 3) / 2; break;
    case 197: n = (L + 2) / 3; break;
    case 204:
    case 206: n = (L - 1) / 2; break;
    case 201: n = std::min((L - 1) / 3, 3) + 1; break;
    case 205: n = L; break;
    default: break;
  }
  return std::max(0, n);
}

// True when the spell can't be chosen in p because the caster's power there is below the table's
// minimum. Number 11, which is row 202, skips that test when byte 45 of the caster's record is at
// least 1. An unknown row counts as greyed.
bool SpellGreyed(const RealmSpellCaster& c, int row, int p) {
  const int number = RealmSpellNumber(row);
  if (number < 0) return true;
  if (number == 11 && regent_char_byte(c.regent, 45) >= 1) return false;
  return CasterPower(c, p) < RealmSpellInfo[number].MinPower;
}

// Prices the selected spell from the panel's current choices without changing them. For rows 202
// and 205 it relies on ExtraAmount and UnitList as settle_spell_choices filled them, so the
// resolve pass must settle before it prices.
SpellCost RealmSpellCost(const RealmSpellCaster& c) {
  SpellCost k;
  const int p = ActionProvince, row = ActionSelection;
  if (!real_province(p)) return k;
  int nb[7] = {};
  const int links = SpellNeighbours(p, nb);
  // A flag counts only on a link that exists and leads to a real province, so flags left on other
  // positions add no cost.
  auto chosen = [&](int i) { return i < links && nb[i] != 0 && TargetFlags[i] != 0; };
  switch (row) {
    case 192:
      // Five gold bars give a gold figure of 1 and a regency figure of 20. The bars themselves are
      // carried separately in ActionGoldCredit.
      k.gold = ExtraGold > 0 ? 1 : 0;
      k.regency = 4 * ExtraGold;
      break;
    case 193:
      k.gold = 2;
      k.regency = level_of(p);
      for (int i = 0; i < links; ++i)
        if (chosen(i)) k.regency += level_of(nb[i]) + ShieldCost(nb[i]);
      break;
    case 194:
      // A raise or lower left on a neighbour that is no longer chosen is not
      // shown and changes nothing, so it costs nothing either.
      for (int i = 0; i < links; ++i)
        if (chosen(i)) k.regency += ShieldCost(nb[i]) + (ProvincePicks[i][0] == 2 || ProvincePicks[i][0] == 3 ? 5 : 0);
      // Slot 7 holds the target province's own raise or lower choice; slots 0 to 6 belong to its
      // neighbours.
      if (ProvincePicks[7][0] == 2 || ProvincePicks[7][0] == 3) k.regency += 5;
      k.gold = k.regency > 0 ? 1 : 0;
      break;
    case 195:
    case 207:
      k.gold = 1;
      k.regency = ExtraAmount;
      break;
    case 196:
      k.gold = 1;
      k.regency = 4;
      break;
    case 197: {
      const int n = flagged_count();
      k.gold = n ? 5 : 0;
      k.regency = 10 * n;
      break;
    }
    case 198:
      // PickCounter runs downward here, one below zero for each level to take away. At -3 the
      // price is 6 gold and 30 regency. The min keeps a positive counter from producing a negative
      // price.
      k.gold = -2 * std::min(PickCounter, 0);
      k.regency = -10 * std::min(PickCounter, 0);
      break;
    case 199:
      k.gold = 5;
      k.regency = 10;
      break;
    case 200:
      for (int f = 0; f < 2; ++f)
        if (TargetFlags[f]) ++k.gold, k.regency += 5;
      break;
    case 201:
      for (int f = 0; f < 4; ++f)
        if (TargetFlags[f]) k.gold += 2, k.regency += 5;
      break;
    case 202:
      // For this spell ActionUnit holds the destination province, not a unit. Until one is picked,
      // only the target's shield is charged, even if units are already chosen.
      if (ActionUnit >= 1) {
        k.gold = 1;
        k.regency = ExtraAmount;
      }
      break;
    case 203:
      for (int i = 0; i < links; ++i)
        if (chosen(i)) k.gold += 2, k.regency += 5 + ShieldCost(nb[i]);
      // The target costs 2 gold and 5 regency, and a chosen neighbour the same plus its shield.
      // With two unshielded neighbours the total is 6 gold and 15 regency.
      k.gold += 2;
      k.regency += 5;
      break;
    case 204:
    case 206:
    case 208: {
      for (int i = 0; i < links; ++i) {
        if (!chosen(i)) continue;
        const int q = nb[i], lq = level_of(q);
        k.regency += ShieldCost(q);
        if (row == 208) {
          k.regency += 3 * lq;
        } else if (c.cls == 4 && home_temple_level(q) >= 0) {
          const int t = home_temple_level(q);
          // The home realm's temple takes its level off the neighbour's: temple 2 in a level 5
          // province costs 3. A temple at or above the province's level still costs 1. Without a
          // temple, or for a source caster, the full level is due.
          k.regency += t < lq ? lq - t : 1;
        } else {
          k.regency += lq;
        }
      }
      k.regency += row == 208 ? 3 * level_of(p) : level_of(p) - CasterPower(c, p);
      // A spell that costs no regency costs no gold either.
      if (k.regency != 0) {
        // The target's part can be negative when the caster's power exceeds the province's level.
        // The floor of 1 keeps such a sum from turning into a negative charge.
        k.regency = std::max(1, k.regency);
        k.gold = row == 204 ? 1 : 2;
      }
      break;
    }
    case 205: {
      int n = 0;
      // Counts the units that settle_spell_choices copied into the first 12 slots, at 1 regency a
      // unit.
      for (int s = 0; s < 12; ++s) n += UnitList[s] != 0;
      k.gold = n ? 1 : 0;
      k.regency = n;
      break;
    }
    default: break;
  }
  // The target's own shield is charged for whichever spell is chosen. It comes after the switch,
  // so it does not affect the cases that derive their gold from the regency summed so far.
  k.regency += ShieldCost(p);
  return k;
}

// Clears the hidden mark of foreign units near p and returns how many it found. This changes the
// units themselves and uses up random numbers, so it belongs to the resolve step after the die and
// must not be called just to preview or repaint.
int RevealHiddenUnits(int p) {
  int revealed = 0;
  for (int s = 0; s <= 16; ++s) UnitList[s] = 0;
  if (!real_province(p)) return 0;
  for (int u = 1; u < MAX_UNITS; ++u) {
    if (!LiveUnit(u) || !units[u].hidden()) continue;
    const int r = static_cast<int>(units[u].Realm());
    if (r == HomeRealm || !in_play(r)) continue;
    // A unit in a stack stands where its head stands; its own province is used only when it has no
    // head.
    const int head = StackHead(u);
    const int q = head > 0 ? static_cast<int>(units[head].province()) : static_cast<int>(units[u].province());
    if (!real_province(q)) continue;
    const int d = static_cast<int>(std::lround(std::sqrt(static_cast<double>(ProvinceDistanceSq(q, p)))));
    // The reach is drawn anew for each candidate, so units in the same province can fare
    // differently. A draw of 2048 gives 2048 * 75 >> 12 = 37: a unit 36 away is revealed, one 37
    // away is not. A reach of 0 reveals nothing, not even in p itself.
    const int reach = (game_rand() * 75) >> 12;
    if (d >= reach) continue;
    units[u].set_hidden(0);
    // UnitList keeps the first 17 units, while the count goes on. Readers must therefore bound
    // their loop by 17 as well as by the returned count.
    if (revealed < 17) UnitList[revealed] = u;
    ++revealed;
  }
  return revealed;
}

// ---- the panel ----

namespace {

// One row of a list: a bevel frame with the owner's shield and a name.
void spell_list_row(int x, int y, int w, int h, bool pressed, int shield_realm, int name_x, const char* name, int colour) {
  DrawBevelFrame(x, y, w, h, pressed ? 1 : 0);
  if (shield_realm > 0) DrawRealmShield(x + 2, y, shield_realm);
  // Every row in the same font, whatever the line before it left set.
  SetFont(2);
  PrintText(name_x, y + 2, name, colour);
}

// The caster's holding in each province, kept in bytes 1..2 of its choices.
void keep_caster_holdings(const RealmSpellCaster& c) {
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const int h = CasterHolding(c, p);
    // The holding number is split into a low and a high byte: 300 is stored as 44 and 1. Byte 0 is
    // left alone because it carries the raise or lower choice.
    ProvincePicks[p][1] = static_cast<uint8_t>(h & 0xFF);
    ProvincePicks[p][2] = static_cast<uint8_t>(h >> 8);
  }
}

// Lists the realms owning at least one province in which the caster has a holding to cast through.
// The home realm comes first, then the others in index order.
void realm_rows(const RealmSpellCaster& c, int x, int y) {
  bool marked[MATRIX_COLUMNS] = {};
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const int h = CasterHolding(c, p);
    const int o = owner_of(p);
    if (h && o >= 1 && o < MATRIX_COLUMNS) marked[o] = true;
  }
  PrintTextF(x, y, 128, "^F00%s", text(3640, "Realm"));
  std::vector<int> rows;
  if (marked[HomeRealm]) rows.push_back(HomeRealm);
  for (int r = 1; r < MATRIX_COLUMNS; ++r)
    if (r != HomeRealm && r != WILD_REALM && marked[r] && realm[r].in_play()) rows.push_back(r);
  int cx = x, dy = 0;
  for (int r : rows) {
    // Rows are 18 pixels apart, so a column takes 14 of them (offsets 0 to 234) before the next
    // starts 160 pixels to the right.
    if (dy >= 240) {
      cx += 160;
      dy = 0;
    }
    const int ry = y + 15 + dy;
    spell_list_row(cx, ry, 145, 12, false, r, cx + 16, DomainRealmName(r), 128);
    add_region(cx, ry, 145, 12, 0, PickTarget, r, 0, 0, -1);
    dy += 18;
  }
  if (rows.empty()) {
    const int t = c.cls == 5 ? 3694 : c.cls == 7 ? 3695 : 3696;
    PrintText(x, y + 15, text(t, "The realm holds nothing to cast through."), 128);
  }
}

void power_lines(const RealmSpellCaster& c, int p, int x, int y) {
  if (c.cls == 4)
    PrintTextArgs(x + 160, y, 128, "^F00%s: ^F02%d", {text(4303, "Temple"), CasterPower(c, p)});
  else
    PrintTextArgs(x + 160, y, 128, "^F00%s: ^F02%d", {text(4302, "Power"), CasterPower(c, p)});
  if (province[p].spell2() != 0)
    PrintTextArgs(x + 210, y, 128, "^F00%s: ^F02%d", {text(4304, "Shield"), static_cast<int>(province[p].ward_realm())});
}

// The loyalty a province would reach and its raise and lower toggles on
// the choice byte (2 raise, 3 lower).
void loyalty_choice(int x, int y, int q, uint8_t& choice) {
  const int loyalty = static_cast<int>(province[q].loyalty());
  // Shows the loyalty as it would be after the choice, while the toggles below go by the present
  // loyalty. A province at 3 offers no raise and one at 0 no lower.
  const int l = loyalty + (choice == 2 ? 1 : choice == 3 ? -1 : 0);
  PrintTextF(x + 150, y, 128, "^F01^B%s", text(3567 + std::clamp(l, 0, 3), "Loyalty"));
  for (int value : {2, 3}) {
    if (value == 2 ? loyalty >= 3 : loyalty <= 0) continue;
    const int bx = x + (value == 2 ? 200 : 250);
    DrawBevelFrame(bx, y, 25, 8, choice == value);
    // The region keeps the address of the choice byte beyond this call, so choice must refer to
    // lasting storage such as ProvincePicks and not to a local copy.
    add_region(bx, y, 25, 8, 0, ToggleByte, reinterpret_cast<intptr_t>(&choice), value, 0, -1);
    PrintText(bx + 13, y, text(value == 2 ? 4317 : 4318, value == 2 ? "+" : "-"), 128);
  }
}

// The rows of the chosen province's neighbours with their choice regions.
void neighbour_rows(int x, int y, int level, bool any_level, bool loyalty) {
  int nb[7] = {};
  const int links = SpellNeighbours(ActionProvince, nb);
  for (int i = 0; i < links; ++i) {
    const int q = nb[i];
    if (!q) continue;
    // The row's place and its region both use the link index i, the one RealmSpellCost prices by.
    // An invalid neighbour leaves a gap, so the rows below keep their positions.
    const int ry = y + 18 * i;
    // Row 193 passes any_level as false: a neighbour of level 0 is still drawn there but gets no
    // frame and no region.
    const bool selectable = any_level || level_of(q) > 0;
    if (selectable) {
      DrawBevelFrame(x, ry, 145, 12, TargetFlags[i] ? 1 : 0);
      add_region(x, ry, 145, 12, 0, PickTargetFlag, i, level, 0, -1);
    }
    DrawRealmShield(x + 2, ry, owner_of(q));
    PrintText(x + 16, ry + 2, real_province_name(q), loyalty_colour(q));
    if (province[q].spell2() != 0) PrintTextF(x + 115, ry + 2, 128, "D%d", static_cast<int>(province[q].ward_realm()));
    if (loyalty && TargetFlags[i]) loyalty_choice(x, ry + 2, q, ProvincePicks[i][0]);
  }
}

void allowance_texts(int x, int y, int height, int t1, int t2, int left) {
  PrintText(x + 160, y + height - 73, text(t1, "Targets"), 128);
  PrintTextArgs(x + 160, y + height - 60, 128, text(t2, "%d more"), {left});
}

// The spell's own part of the panel, below its row.
void spell_part(const RealmSpellCaster& c, int x, int y, int height, int sy) {
  // Draws the chosen spell's details and registers their regions. sy is the first line below the
  // spell's row; the right-hand column is placed from y and height. Strengths and counts come from
  // the resolve pass.
  const int p = ActionProvince, row = ActionSelection, L = c.level;
  switch (row) {
    case 192:
      PrintText(x + 160, y + 33, text(4311, "Gold bars"), 128);
      DrawCounter(x + 260, y + 33, &ExtraGold, 0, 100, 1);
      PrintTextArgs(x + 160, y + 48, 128, text(4312, "Regency %d"), {4 * ExtraGold});
      PrintText(x + 160, y + 63, text(4313, ""), 128);
      break;
    case 193:
    case 194: {
      if (row == 193)
        PrintTextF(x, sy, 128, "^F01%s", text(4314, "SELECT ADDITIONAL PROVINCES"));
      else
        PrintText(x, sy, "^F00 SELECT ADDITIONAL PROVINCES", 128);
      neighbour_rows(x, sy + 14, L, row == 194, row == 194);
      if (row == 194) loyalty_choice(x, y + 49, p, ProvincePicks[7][0]);
      allowance_texts(x, y, height, 4315, 4316, SpellTargetAllowance(row, L) - TargetFlagCount);
      break;
    }
    case 195:
    case 207:
      PrintTextArgs(x, sy + 20, 128, text(3701, "Strength %d"), {PickCounter});
      PrintText(x, sy + 40, text(3702, "Regency"), 128);
      DrawCounter(x + 65, sy + 40, &ExtraAmount, 0, 100, 1);
      break;
    case 196: PrintText(x, sy, text(4319, "A creature answers the call."), 128); break;
    case 197: {
      PrintText(x + 160, y, text(4320, "Units"), 128);
      int list[12] = {};
      const int n = foreign_units(p, list);
      // Eight units a page; a unit keeps its list position as its flag.
      int32_t& first = FirstRow[1];
      // The first row of a page counts from 1. When the list has shrunk below it, for example
      // after another province was chosen, the page goes back to the start; an empty list simply
      // draws no rows.
      if (first < 1 || first > n) first = 1;
      for (int i = first; i <= n; ++i) {
        const int k = i - 1;
        const int ry = y + 15 + 15 * (i - first);
        DrawBevelFrame(x + 160, ry, 145, 12, TargetFlags[k] ? 1 : 0);
        add_region(x + 160, ry, 145, 12, 0, PickTargetFlag, k, L + 3, 0, -1);
        DrawRealmShield(x + 162, ry, static_cast<int>(units[list[k]].Realm()));
        PrintText(x + 176, ry + 2, UnitDisplayName(list[k]), 128);
        if (DrawPageButtons(&first, n, 8, i, x + 160, ry + 14)) break;
      }
      allowance_texts(x, y, height, 4315, 4321, SpellTargetAllowance(197, L) - flagged_count());
      break;
    }
    case 198: {
      int i = 0;
      MarkProvinceHoldings(p);
      ForEachProvinceHolding(p, [&](int h) {
        const int k = static_cast<int>(places[h].kind());
        if (k < SYM_CASTLE || k > SYM_SPECIAL3) return;
        const int ry = sy + 18 * i++;
        const int level = static_cast<int>(places[h].level());
        DrawRealmShield(x, ry, static_cast<int>(places[h].owner()));
        PrintText(x + 16, ry + 2, text(4322, "Castle"), 128);
        // PickCounter is zero or below here, so a level 4 castle with a counter of -1 shows 3. The
        // plus appears only while something has been taken away, the minus only while a level
        // remains.
        PrintTextF(x + 100, ry + 2, 128, "%d", level + PickCounter);
        if (PickCounter < 0) {
          DrawBevelFrame(x + 111, ry, 10, 5, 0);
          add_region(x + 111, ry, 10, 5, 0, PickCountUp, 0, 0, 0, -1);
          PrintText(x + 124, ry - 1, "+", 128);
        }
        if (-PickCounter < level) {
          DrawBevelFrame(x + 111, ry + 6, 10, 5, 0);
          add_region(x + 111, ry + 6, 10, 5, 0, PickCountDown, 0, 0, 0, -1);
          PrintText(x + 124, ry + 5, "-", 128);
        }
      });
      break;
    }
    case 199: {
      // The die (thrown by the resolve step) tells no word of its own.
      ShowRollOutcome(x + 75, sy + 20, 0);
      if (fRollResult[0] == 0) {
        PrintText(x, sy, text(4325, "The scrying waits for the act."), 128);
        break;
      }
      int cx = x, ry = sy;
      // At most 17 names are kept, though PickCounter may be higher; the total printed below still
      // gives the full count.
      for (int s = 0; s < 17 && s < PickCounter; ++s) {
        const int u = UnitList[s];
        if (!LiveUnit(u)) continue;
        if (ry + 24 > y + height - 70) {
          cx += 160;
          ry = sy;
        }
        DrawRealmShield(cx, ry, static_cast<int>(units[u].Realm()));
        PrintText(cx + 16, ry + 2, UnitDisplayName(u), 128);
        const int head = StackHead(u);
        PrintText(cx + 40, ry + 14, real_province_name(head > 0 ? static_cast<int>(units[head].province()) : 0), 128);
        ry += 24;
      }
      PrintTextArgs(x + 160, y + height - 73, 128, text(4323, "%d revealed"), {PickCounter});
      PrintText(x + 160, y + height - 60, text(4324, ""), 128);
      break;
    }
    case 200: {
      int tower = 0;
      MarkProvinceHoldings(p);
      ForEachProvinceHolding(p, [&](int h) {
        if (!tower && static_cast<int>(places[h].kind()) == SYM_TOWER) tower = h;
      });
      if (tower) {
        PrintText(x, sy, text(4326, "Tower"), 128);
        // TargetFlags[0] stands for raising an existing tower and is added to the level shown;
        // TargetFlags[1] stands for building one. The raise is offered only while the tower is
        // below the province's level.
        PrintTextF(x, sy + 20, 128, "%d", static_cast<int>(places[tower].level()) + TargetFlags[0]);
        if (static_cast<int>(places[tower].level()) < level_of(p)) {
          DrawBevelFrame(x + 25, sy + 18, 50, 12, TargetFlags[0] ? 1 : 0);
          add_region(x + 25, sy + 18, 50, 12, 0, PickTargetFlag, 0, 5, 0, -1);
          PrintText(x + 30, sy + 20, text(4317, "Raise"), 128);
        }
      } else {
        PrintText(x, sy, text(4327, "No tower"), 128);
        DrawBevelFrame(x, sy + 18, 50, 12, TargetFlags[1] ? 1 : 0);
        add_region(x, sy + 18, 50, 12, 0, PickTargetFlag, 1, 10, 0, -1);
        PrintText(x + 5, sy + 20, text(4328, "Build"), 128);
      }
      break;
    }
    case 201: {
      PrintText(x, sy, text(4329, "Summonings"), 128);
      static const int labels[4] = {3886, 3890, 3889, 3892};
      // This is the highest index offered, not the number of rows: level 7 gives 2 and thus three
      // summonings. The cap of 3 also keeps i inside labels, and the formula must match row 201 of
      // SpellTargetAllowance.
      const int choices = std::min((L - 1) / 3, 3);
      for (int i = 0; i <= choices; ++i) {
        const int ry = sy + 14 + 18 * i;
        DrawBevelFrame(x, ry, 145, 12, TargetFlags[i] ? 1 : 0);
        add_region(x, ry, 145, 12, 0, PickTargetFlag, i, 10, 0, -1);
        PrintTextF(x + 4, ry + 2, 128, "^F02%s", text(labels[i], "Summoning"));
      }
      allowance_texts(x, y, height, 4315, 4321, choices + 1 - flagged_count());
      break;
    }
    case 202: {
      PrintTextF(x, sy, 128, "^F00%s", text(4320, "Units"));
      int list[19] = {};
      const int n = stack_units(p, 19, list, [](int m) { return in_play(static_cast<int>(units[m].Realm())); });
      // Eight units a page.
      int32_t& first = FirstRow[1];
      if (first < 1 || first > n) first = 1;
      bool page_full = false;
      for (int i = 0; i < n; ++i) {
        const int u = list[i];
        bool chosen = false;
        // Chosen units are looked up by unit number in slots 1 to 19 and not by their place on the
        // page, so a choice stays marked when the page turns.
        for (int s = 1; s < 20; ++s) chosen = chosen || UnitList[s] == u;
        if (i + 1 < first || page_full) continue;
        const int ry = sy + 14 + 18 * (i + 1 - first);
        DrawBevelFrame(x, ry, 145, 12, chosen ? 1 : 0);
        DrawRealmShield(x + 2, ry, static_cast<int>(units[u].Realm()));
        PrintText(x + 16, ry + 2, UnitDisplayName(u), 128);
        add_region(x, ry, 145, 12, 0, PickListUnit, u, i + 1, 0, -1);
        page_full = DrawPageButtons(&first, n, 8, i + 1, x, ry + 14) != 0;
      }
      bool any = false;
      for (int s = 1; s < 20; ++s) any = any || UnitList[s] != 0;
      if (!any) break;
      PrintText(x + 160, y + 33, text(3645, "Destination"), 128);
      // The destinations within reach, ten a page.
      std::vector<std::pair<int, int>> dests;
      for (int q = 1; q <= LAST_PROVINCE; ++q) {
        if (q == p) continue;
        if (!home_holding_of(q, SYM_SOURCE)) continue;
        const int steps = ProvinceDistance(p, q, 0, true);
        // A destination needs a home source and a distance strictly below PickCounter, so a
        // counter of 5 reaches provinces up to 4 steps away.
        if (steps < PickCounter) dests.emplace_back(q, steps);
      }
      const int total = static_cast<int>(dests.size());
      // The destinations page through their own FirstRow entry; entry 1 pages the units beside
      // them and entry 0 the province list.
      int32_t& top = FirstRow[2];
      if (top < 1 || top > total) top = 1;
      for (int i = top; i <= total; ++i) {
        const int q = dests[static_cast<size_t>(i - 1)].first, steps = dests[static_cast<size_t>(i - 1)].second;
        const int ry = y + 48 + 18 * (i - top);
        DrawBevelFrame(x + 160, ry, 145, 12, ActionUnit == q ? 1 : 0);
        DrawRealmShield(x + 162, ry, owner_of(q));
        PrintText(x + 176, ry + 2, real_province_name(q), loyalty_colour(q));
        PrintTextF(x + 285, ry + 2, 128, "%d", steps);
        add_region(x + 160, ry, 145, 12, 0, PickUnit, q, 0, 0, -1);
        if (DrawPageButtons(&top, total, 10, i, x + 160, ry + 14)) break;
      }
      break;
    }
    case 203:
    case 204:
    case 206:
    case 208:
      PrintText(x, sy, text(3697, "SELECT ADDITIONAL PROVINCES"), 128);
      neighbour_rows(x, sy + 14, L, true, false);
      allowance_texts(x, y, height, 3698, 3699, SpellTargetAllowance(row, L) - TargetFlagCount);
      break;
    case 205: {
      PrintText(x + 160, y, text(3650, "Units"), 128);
      int list[12] = {};
      // Must stay the same list as in the row 205 case of settle_spell_choices, which turns these
      // flag positions back into units.
      const int n = stack_units(p, 12, list, [](int m) { return static_cast<int>(units[m].Realm()) == HomeRealm; });
      for (int i = 0; i < n; ++i) {
        const int ry = y + 15 + 15 * i;
        DrawBevelFrame(x + 160, ry, 145, 12, TargetFlags[i] ? 1 : 0);
        add_region(x + 160, ry, 145, 12, 0, PickTargetFlag, i, L, 0, -1);
        DrawRealmShield(x + 162, ry, HomeRealm);
        PrintText(x + 176, ry + 2, UnitDisplayName(list[i]), 128);
      }
      allowance_texts(x, y, height, 3698, 3700, L - flagged_count());
      break;
    }
    default: break;
  }
}

}  // namespace

namespace {

// What the chosen spell's choices settle: the gold bars turned to regency,
// the strength and bid, the units borne and their price, the units sent.
void settle_spell_choices(const RealmSpellCaster& c) {
  const int p = ActionProvince, L = c.level;
  switch (ActionSelection) {
    case 192:
      if (ExtraGold > 100) ExtraGold = 100;
      // The bars become a gold credit. The resolve step clears the credit for the other spells, so
      // it doesn't survive a change of spell.
      ActionGoldCredit = ExtraGold;
      break;
    case 195:
    case 207:
      // The strength is a third of the caster's level, rounded down, and at most 7: level 10 gives
      // 3, and level 21 or more gives 7.
      PickCounter = std::min(L / 3, 7);
      if (ExtraAmount > 100) ExtraAmount = 100;
      break;
    case 202: {
      PickCounter = L;
      // Here PickCounter is the travel limit that the destination list compares steps with. Byte
      // 45 of the caster's record lifts it to at least 15 and, below, lowers the price to 1 for a
      // unit.
      if (regent_char_byte(c.regent, 45) >= 1 && PickCounter < 15) PickCounter = 15;
      int list[19] = {};
      const int n = stack_units(p, 19, list, [](int m) { return in_play(static_cast<int>(units[m].Realm())); });
      // Every chosen unit counts in the cost, on the page shown or not.
      int amount = 0;
      for (int i = 0; i < n; ++i) {
        const int u = list[i];
        bool chosen = false;
        for (int s = 1; s < 20; ++s) chosen = chosen || UnitList[s] == u;
        if (chosen)
          amount += regent_char_byte(c.regent, 45) >= 1 ? 1 : static_cast<int>(units[u].Realm()) == HomeRealm ? 4 : 8;
      }
      ExtraAmount = static_cast<uint8_t>(std::min(amount, 255));
      break;
    }
    case 205: {
      int list[12] = {};
      const int n = stack_units(p, 12, list, [](int m) { return static_cast<int>(units[m].Realm()) == HomeRealm; });
      for (int i = 0; i < n; ++i) UnitList[i] = TargetFlags[i] ? list[i] : 0;
      // Clears the slots past the list, since RealmSpellCost counts all 12 and would otherwise
      // charge for units left over from an earlier choice.
      for (int i = n; i < 12; ++i) UnitList[i] = 0;
      break;
    }
    default: break;
  }
}

}  // namespace

// Brings the panel's state up to date: settle the choices, throw the die for row 199, price the
// spell, then set the buttons. The order matters, because the price reads what settling wrote and
// the buttons depend on the die.
void ResolveRealmSpellPanel(int x, int y, int height) {
  (void)height;
  // Cleared before the early returns, so that a panel without a complete choice doesn't keep the
  // cost of an earlier one.
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = 1;
  const RealmSpellCaster c = FindRealmSpellCaster();
  // Back at the realm list the counter starts again from 0, so a strength, reach or reveal count
  // doesn't carry over into the next spell.
  if (c.regent && ActionTarget == 0) {
    PickCounter = 0;
    keep_caster_holdings(c);
  }
  if (!c.regent || ActionTarget == 0 || !real_province(ActionProvince) || ActionSelection == 99) {
    SelectionCount = DoneEnabled = 0;
    return;
  }
  const int row = ActionSelection;
  if (RealmSpellNumber(row) < 0) return;
  settle_spell_choices(c);
  if (row == 199) {
    // Only the scrying throws a die: the units it reveals are found as it
    // falls. The die is drawn 75 pixels left of the point it is given: given
    // the panel's left edge it would fall off the screen.
    const int r = RollAction(1, x + 75, y + 66 + 32 + 20);
    // Outcomes 1 and 2 both reveal units, and the done button opens in the same pass. As long as
    // no die has fallen the button stays shut, here and again after the costs are processed.
    if (r == 1 || r == 2) {
      PickCounter = RevealHiddenUnits(ActionProvince);
      DoneEnabled = 1;
    }
    if (r == 0 && fRollResult[0] == 0) DoneEnabled = 0;
  }
  const SpellCost k = RealmSpellCost(c);
  ActionGoldCost = k.gold;
  ActionRegencyCost = k.regency;
  if (row != 192) ActionGoldCredit = 0;
  const int affordable = ProcessGoldAndRegency(CostsConfirmed ? 3 : 1);
  if (row == 199) {
    // The throw is offered only while the cost can be met, RollToPerform is 99 and no die has
    // fallen yet. The other spells have no throw and go straight to the done button.
    SelectionCount = affordable && RollToPerform == 99 && fRollResult[0] == 0 ? 1 : 0;
    if (fRollResult[0] == 0) DoneEnabled = 0;
  } else {
    SelectionCount = 0;
    DoneEnabled = 1;
  }
}

void PaintRealmSpellPanel(int x, int y, int height) {
  // The old regions go first, since the stage being painted registers its own set and leftovers
  // from the previous stage would still take clicks.
  del_regions(PageStep, 0);
  const RealmSpellCaster c = FindRealmSpellCaster();
  if (!c.regent) return;
  if (ActionTarget == 0) {
    realm_rows(c, x, y);
    return;
  }
  // The realm chosen.
  PrintTextF(x, y, 128, "^F00%s", text(3640, "Realm"));
  spell_list_row(x, y + 14, 145, 12, true, ActionTarget, x + 14, DomainRealmName(ActionTarget), 128);
  add_region(x, y + 14, 145, 12, 0, PickTarget, ActionTarget, 0, 0, -1);
  PrintTextF(x, y + 33, 128, "^F00%s", text(3643, "Province"));
  const int p = ActionProvince;
  if (!real_province(p)) {
    std::vector<int> rows;
    for (int q = 1; q <= LAST_PROVINCE; ++q)
      if (owner_of(q) == ActionTarget && CasterHolding(c, q)) rows.push_back(q);
    int32_t& first = FirstRow[0];
    if (first < 1 || first > static_cast<int>(rows.size())) first = 1;
    for (int i = first; i <= static_cast<int>(rows.size()); ++i) {
      const int q = rows[static_cast<size_t>(i - 1)];
      const int ry = y + 48 + 18 * (i - first);
      spell_list_row(x, ry, 145, 12, false, owner_of(q), x + 14, real_province_name(q), name_colour(q));
      add_region(x, ry, 145, 12, 0, PickProvince, q, 0, 0, -1);
      power_lines(c, q, x, ry + 2);
      if (DrawPageButtons(&first, static_cast<int>(rows.size()), 13, i, x, ry + 14)) break;
    }
    return;
  }
  spell_list_row(x, y + 48, 145, 12, true, owner_of(p), x + 14, real_province_name(p), name_colour(p));
  add_region(x, y + 48, 145, 12, 0, PickProvince, p, 0, 0, -1);
  const int y0 = y + 66;
  if (ActionSelection == 99) {
    power_lines(c, p, x, y + 50);
    if (province[p].spell2() != 0)
      PrintTextArgs(x + 160, y + height - 71, 128, text(4305, "%s is shielded (%d)."),
                    {real_province_name(p), static_cast<int>(province[p].ward_realm())});
    PrintTextF(x, y0, 128, "^F00%s", text(4306, "SPELL"));
    PrintText(x + 125, y0, text(c.cls == 5 ? 4307 : 4308, "Power"), 128);
    const SavedCharacter* ch = StoredCharacter(c.regent);
    std::vector<int> spells;
    if (ch)
      for (const InventoryItem& it : CharacterItems(c.regent))
        if (it.row >= REALM_SPELL_FIRST_ROW && it.row < REALM_SPELL_LAST_ROW &&
            std::find(spells.begin(), spells.end(), it.row) == spells.end())
          spells.push_back(it.row);
    for (size_t i = 0; i < spells.size(); ++i) {
      const int row = spells[i], number = RealmSpellNumber(row);
      const int ry = y0 + 14 + 16 * static_cast<int>(i);
      if (SpellGreyed(c, row, p)) {
        // A greyed spell is still shown with its name and minimum power but gets no region, so it
        // can't be picked.
        fill_rect(x, ry, 146, 12, 219);
        PrintTextArgs(x + 160, ry + 2, 112, text(4309, "Needs a stronger %s"),
                      {c.cls == 4 ? "TEMPLE" : "SOURCE"});
        PrintText(x + 160, ry + 9, text(4310, ""), 112);
      } else {
        DrawBevelFrame(x, ry, 145, 12, 0);
        // Row 193 is drawn as available in a province of level 0 but gets no region there; its
        // neighbour rows exclude level 0 in the same way.
        if (!(row == 193 && level_of(p) == 0)) add_region(x, ry, 145, 12, 0, PickSelection, row, 0, 0, -1);
      }
      PrintText(x + 2, ry + 2, text(RealmSpellInfo[number].NameText, "Spell"), 128);
      PrintTextF(x + 125, ry + 2, 128, "%d", RealmSpellInfo[number].MinPower);
    }
    return;
  }
  // A spell chosen.
  const int row = ActionSelection, number = RealmSpellNumber(row);
  if (number < 0) return;
  PrintText(x, y0, "^F00SPELL", 128);
  DrawBevelFrame(x, y0 + 14, 145, 12, 1);
  add_region(x, y0 + 14, 145, 12, 0, PickSelection, row, 0, 0, -1);
  PrintText(x + 2, y0 + 16, text(RealmSpellInfo[number].NameText, "Spell"), 128);
  PrintTextF(x + 125, y0 + 16, 128, "%d", RealmSpellInfo[number].MinPower);
  spell_part(c, x, y, height, y0 + 32);
  const SpellCost k = RealmSpellCost(c);
  PrintTextArgs(x + 160, y + height - 45, 128, text(row == 192 ? 3703 : 3585, "Gold: %d"), {k.gold});
  PrintTextArgs(x + 160, y + height - 32, 128, text(3704, "Regency: %d"), {k.regency});
  // Once the scrying's die fell nothing can change.
  if (row == 199 && (DoneEnabled || fRollResult[0] != 0)) RemovePickerRegions();
}

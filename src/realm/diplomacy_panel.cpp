// The diplomacy panel (action 7) inside the action menu: the list of realms
// that can be addressed, then for the chosen target the eleven rows of terms,
// what they are worth against the target's regard, the die target with the
// regency bid, the target's answer and the roll.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "domain/admin_panel.h"
#include "domain/advisors.h"
#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/safe_format.h"
#include "platform/services/net_session.h"
#include "platform/timers.h"
#include "realm/actions.h"
#include "realm/diplomacy.h"
#include "realm/realm_helpers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/regions.h"
#include "ui/text.h"

namespace {}  // namespace

// A realm is listed only if it is in play, has a regent and is not the home realm. Seven realm
// numbers are never listed, and realm 26 is listed only when the home realm is 33 or 28. A power
// drops out as soon as it stands at level 5 with any realm, the home realm included.
bool DiplomacyTargetListed(int r) {
  if (r < 1 || r >= REALM_COUNT || HomeRealm < 1) return false;
  const int H = HomeRealm;
  if (r == H || !realm[r].in_play() || realm[r].regent() == 0) return false;
  if (r == 3 || r == 15 || r == 17 || r == 19 || r == 23 || r == 24 || r == 29) return false;
  if (r == 26 && H != 33 && H != 28) return false;
  if (r >= FIRST_POWER)
    for (int o = 1; o < MATRIX_COLUMNS; ++o)
      if (RelationLevel(r, o) == 5) return false;
  return true;
}

namespace {

void paint_realm_list(int x, int y, int height) {
  // The legend's four lines, 7 pixels apart, in the small font.
  SetFont(0);
  for (int i = 0; i < 4; ++i) PrintTextArgs(x + 10, y + height - 45 + 7 * i, 128, text(3621 + i, ""));
  SetFont(2);
  // Twenty rows a column; the powers begin the second column, and what
  // would need a third is left out.
  constexpr int ROW_STEP = 14, COLUMN_ROOM = 266;
  // held is the height already used in the current column. After nineteen rows it is 266, which is
  // not over COLUMN_ROOM, so a twentieth row still fits; at 280 the column is full.
  int column = 0, ry = y + 4, held = 0;
  for (int r = 1; r < REALM_COUNT; ++r) {
    if (!DiplomacyTargetListed(r)) continue;
    // The first power opens the second column even when the first still has room. If ordinary
    // realms have already spilled over, the powers simply follow them there.
    if (column == 0 && (held > COLUMN_ROOM || r >= FIRST_POWER)) {
      column = 1;
      ry = y + 4;
      held = 0;
    } else if (column == 1 && held > COLUMN_ROOM) {
      break;
    }
    held += ROW_STEP;
    const int cx = x + 145 * column, w = column == 0 ? 130 : 160;
    DrawBevelFrame(cx, ry - 1, w, 13, ActionTarget == r);
    DrawRealmShield(cx + 2, ry, r);
    // War counts when either side records it, since the two directions of the relation are stored
    // apart.
    const bool war = RelationLevel(HomeRealm, r) == 1 || RelationLevel(r, HomeRealm) == 1;
    const int regard = r < REALM_COUNT ? RealmReaction[r][HomeRealm] : 0;
    // The relation colours are those the legend names, light enough for
    // the dark rows.
    int colour = RelationColour(HomeRealm, r);
    if (!war && regard <= 24) colour = 142;
    if (colour == 0) colour = 128;
    const char* name = RealmNameText(r);
    if (!name) name = "";
    // The name fits between the shield and the figure, a few pixels clear
    // of the widest figure ("100%", centred on figure_x); a name of 96
    // pixels or more in the row font takes the narrow font instead.
    const int figure_x = cx + (column == 0 ? 115 : 145);
    const int font = TextWidth(("^X100^F02" + std::string(name)).c_str()) >= 96 ? 21 : 2;
    PrintFittedText(cx + 14, ry + 1, colour, font, name, figure_x - 21 - (cx + 14));
    // Centring lifts a text by half the font's height: the figure is put
    // back on its row.
    SetFont(2);
    // At war the figure is shown 25 lower but never below 0, so a regard of 40 reads 15% and one
    // of 20 reads 0%. ResolveDiplomacy takes BaseRegard by the same rule, so the list and the
    // talks agree.
    PrintTextF(figure_x, ry + 1 + font_height() / 2, 128, "^c%d%c", war ? std::max(0, regard - 25) : regard, '%');
    add_region(cx, ry - 1, w, 12, 0, PickTarget, r, 0, 0, -1);
    ry += ROW_STEP;
  }
}

// The open choice list of row `row` (provinces, or a province's holdings).
void paint_choice_list(int x, int y, int height, int row) {
  const int H = HomeRealm, t = ActionTarget;
  PrintText(x + 30, y, text(DiplomacyRows[row].name, ""), 128);
  DrawBevelFrame(x + 12, y, 10, 8, 1);
  add_region(x + 10, y - 1, 14, 10, 0, ToggleProvinceMark, row, 3, 0, -1);
  PrintText(x + 30, y + 12, text(DiplomacyRows[row].second, ""), 128);
  // Rows 4 and 5 ask for something of the target's, while rows 7 and 8 offer something of the home
  // realm's. This owner decides which provinces and holdings the list may show.
  const int owner = row == 4 || row == 5 ? t : H;
  std::vector<int> list;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    // The province rows leave out a province in which its owner also has a castle. The holding
    // rows take a province of any owner, as long as the giving side has a holding in it.
    if (row == 4 || row == 7) {
      if (static_cast<int>(province[p].owner()) != owner) continue;
      bool castle = false;
      ForEachProvinceHolding(p, [&](int h) {
        castle = castle || (places[h].kind() == SYM_CASTLE && static_cast<int>(places[h].owner()) == owner);
      });
      if (!castle) list.push_back(p);
    } else {
      bool has = false;
      ForEachProvinceHolding(p, [&](int h) { has = has || static_cast<int>(places[h].owner()) == owner; });
      if (has) list.push_back(p);
    }
  }
  // FirstRow[0] counts from 1. A value left over from a longer list falls back to 1, and so does
  // any value when the list is empty, in which case the loop below draws nothing.
  int32_t& first = FirstRow[0];
  if (first < 1 || first > static_cast<int>(list.size())) first = 1;
  int ry = y + 28;
  const int per_page = 8;
  // The page ends after eight provinces or 60 pixels above the bottom, whichever comes first,
  // because unfolded holdings use up height without counting as rows.
  for (int i = first; i <= static_cast<int>(list.size()) && i < first + per_page && ry < y + height - 60; ++i) {
    const int p = list[static_cast<size_t>(i - 1)];
    DrawRealmShield(x + 12, ry, static_cast<int>(province[p].owner()));
    static const int loyalty_colour[4] = {112, 142, 184, 60};
    // The mask keeps the index inside the four colours.
    PrintText(x + 30, ry + 1, ProvinceNameText(p), loyalty_colour[province[p].loyalty() & 3]);
    if (row == 4 || row == 7) {
      // With a StackValue of 6 and level 3, a province asked for costs 12 + 30 + 40 = 82, and one
      // offered is worth 6 + 20 + 15 = 41.
      const int worth = row == 4 ? 2 * StackValue(p, t) + 10 * static_cast<int>(province[p].level()) + 40
                                 : StackValue(p, H) + 20 + 5 * static_cast<int>(province[p].level());
      PrintTextF(x + 250, ry + 1, 128, "^F02%d%%", worth);
    }
    add_region(x + 10, ry - 1, 280, 11, 0, PickFormValue, p, row, 0, -1);
    ry += 12;
    // The holdings unfold only under the province already picked for this row. They move ry on, so
    // the provinces after it slide down.
    if ((row == 5 || row == 8) && FormChoices[row] == p) {
      ForEachProvinceHolding(p, [&](int h) {
        const int k = static_cast<int>(places[h].kind());
        if (static_cast<int>(places[h].owner()) != owner) return;
        if (std::find(std::begin(HoldingKindSymbol), std::end(HoldingKindSymbol), k) == std::end(HoldingKindSymbol))
          return;
        DrawRealmShield(x + 30, ry, owner);
        PrintTextF(x + 48, ry + 1, 128, "%s %d", text(HoldingKindText(k), ""), static_cast<int>(places[h].level()));
        // A holding goes under index row - 2, since the row's own index already keeps the
        // province: row 5 uses 3 and row 8 uses 6. ResolveDiplomacy, WorkOutDiplomacy and
        // build_proposal read the holdings from these same two slots.
        add_region(x + 28, ry - 1, 260, 11, 0, PickFormValue, h, row - 2, 0, -1);
        ry += 12;
      });
    }
    DrawPageButtons(&first, static_cast<int>(list.size()), per_page, i, x + 60, ry);
  }
}

// True when a power stands at level 5 with some realm while the home realm has no such tie to it.
// Ordinary realms and target 0 give false, so it can be called before the target is checked.
bool bound_elsewhere(int t) {
  if (t < FIRST_POWER || t >= REALM_COUNT) return false;
  if (RelationLevel(t, HomeRealm) >= 5) return false;
  for (int o = 1; o < MATRIX_COLUMNS; ++o)
    if (RelationLevel(t, o) == 5) return true;
  return false;
}

// Drops the talks. Target 0 is what sends both ResolveDiplomacy and PaintDiplomacy back to the
// list of realms.
void reset_to_list() {
  play(32356);
  ResetActionTurnState();
  CancelEnabled = 1;
  SelectionCount = DoneEnabled = 0;
  ActionTarget = 0;
}

int court_level() { return home_valid() ? static_cast<int>(realm[HomeRealm].court()) : 0; }

// Packs the chosen terms into DiplomaticProposal, whose first three words ResolveDiplomacy hands
// to OpposeAction. A term that is not chosen goes in as 0, and the holdings come from slots 3 and
// 6 rather than from their rows' own numbers.
void build_proposal() {
  Proposal p;
  p.proposer = HomeRealm;
  p.state = DiplomacyState;
  p.gold_asked = chosen(3) ? ProvincePicks[3][0] : 0;
  p.province_asked = chosen(4) ? FormChoices[4] : 0;
  p.holding_asked = chosen(5) ? FormChoices[3] : 0;
  p.tribute_asked = chosen(6) ? ProvincePicks[6][0] : 0;
  p.province_offered = chosen(7) ? FormChoices[7] : 0;
  p.holding_offered = chosen(8) ? FormChoices[6] : 0;
  p.tribute_offered = chosen(9) ? ProvincePicks[9][0] : 0;
  p.gold_offered = chosen(10) ? ProvincePicks[10][0] : 0;
  // Only the low five bits of the regency go into the proposal, a range of 0 to 31.
  p.regency = ActionRegencyCost & 31;
  PackProposal(p, DiplomaticProposal);
}

// The network hold on a power about to be bound: false when another realm
// bound it meanwhile.
bool hold_power(int t) {
  // Messages are read first so that a bond already on its way is seen before the home realm
  // publishes its own. The old status is saved before the publish, while it can still be read.
  NetSession& n = net_session();
  n.LookForMessages();
  if (bound_elsewhere(t)) return false;
  HeldPowerStatus = RealmStatus[t][HomeRealm];
  HeldPower = t;
  PublishMapField(MAP_STATUS, t, HomeRealm, 5, 1);
  const uint32_t until = get_ticks() + 126;
  // Messages are read all through the wait, because two realms may have claimed the power at
  // nearly the same moment. Quitting ends the wait early, and the hold then counts as won.
  while (get_ticks() < until && !fQuitting) {
    n.LookForMessages();
    if (bound_elsewhere(t)) return false;
    wait_ticks(1);
  }
  return true;
}

// Keeps one relation row: the one chosen last wins.
void settle_relation_rows() {
  int count = 0;
  for (int j = 0; j < 3; ++j) count += chosen(j);
  // DiplomacyState still holds the row that stood at the previous pass, so that is the mark to
  // clear. With row 1 standing (state 2) and row 0 newly marked, row 1 loses its mark and the
  // state becomes 1.
  if (count > 1 && DiplomacyState >= 1 && DiplomacyState <= 3) ProvincePicks[DiplomacyState - 1][3] = 0;
  DiplomacyState = 0;
  for (int j = 0; j < 3; ++j)
    if (chosen(j)) DiplomacyState = j + 1;
}

}  // namespace

// ---- the worth of the chosen terms ----

DiplomacyWorth WorkOutDiplomacy() {
  // Both the resolve and the paint step call this, so the roll and the printed figures rest on the
  // same sums. It relies on BaseRegard, which ResolveDiplomacy sets when talks with a target
  // begin. Without a valid home realm or target the untouched default result is returned.
  DiplomacyWorth w;
  const int H = HomeRealm, t = ActionTarget;
  if (!home_valid() || t < 1 || t >= REALM_COUNT) return w;
  const SavedCharacter* actor =
      ActingRegent >= 1 && ActingRegent < REGENT_COUNT ? StoredCharacter(ActingRegent) : nullptr;
  const int tg = static_cast<int>(realm[t].regent());
  const SavedCharacter* other = tg >= 1 && tg < REGENT_COUNT ? StoredCharacter(tg) : nullptr;
  w.affinity = Affinity(other ? other->record[14] : 0, actor ? actor->record[14] : 0);
  // The bonus is set, not added, so several items of row 216 still give 3.
  if (actor)
    for (const InventoryItem& it : CharacterItems(ActingRegent))
      if (it.row == 216) w.item_bonus = 3;
  w.sum = w.item_bonus + w.affinity + BaseRegard;
  w.rules_first_style = RulesLevel() == 0;
  for (int j = 0; j < DIPLOMACY_ROWS; ++j) {
    // A row that is marked but disabled counts for nothing, neither in the sum nor in the regard
    // needed.
    if (!chosen(j) || DiplomacyRowDisabled(j)) continue;
    int need = 0, weight = 0;
    const int amt = ProvincePicks[j][0];
    switch (j) {
      // The three relation rows carry no weight of their own; they only raise the regard that is
      // needed.
      case 0: need = 75; break;
      case 1: need = AllianceThreshold(t); break;
      case 2: need = BondThreshold(t); break;
      case 3: need = 60, weight = -3 * amt; break;
      case 4:
      case 7: {
        need = j == 4 ? 50 : 0;
        const int p = FormChoices[j];
        // Until a province is picked, the row counts with its flat part alone, 40 against or 20 in
        // favour.
        if (p < 1 || p > LAST_PROVINCE) {
          weight = j == 4 ? -40 : 20;
          break;
        }
        const int owner = j == 4 ? t : H;
        int ports = 0;
        ForEachProvinceHolding(p, [&](int h) {
          const int k = static_cast<int>(places[h].kind());
          if ((k == 94 || k == 96 || k == 97) && static_cast<int>(places[h].owner()) == owner) ++ports;
        });
        const int level = static_cast<int>(province[p].level());
        // With a StackValue of 6, level 3 and one counted holding, asking weighs -40 - 20 - (12 +
        // 30) = -102, while offering the same province brings 20 + 20 + 6 + 15 = 61.
        weight = j == 4 ? -40 - 20 * ports - (2 * StackValue(p, t) + 10 * level)
                        : 20 + 20 * ports + StackValue(p, H) + 5 * level;
        break;
      }
      case 5:
      case 8: {
        need = j == 5 ? 50 : 0;
        const int h = FormChoices[j == 5 ? 3 : 6];
        // The level counts as at least 1, also when no holding is picked yet, so asking costs at
        // least 10 and offering brings at least 5.
        const int level = h >= 1 && h < HOLDING_COUNT ? std::max(1, static_cast<int>(places[h].level())) : 1;
        weight = (j == 5 ? -10 : 5) * level;
        break;
      }
      case 6: need = 50, weight = -10 * amt; break;
      case 9: weight = 5 * amt; break;
      case 10: weight = 2 * amt; break;
      default: break;
    }
    // The needs do not add up; the strictest term sets the bar. Asking for gold (60) and a holding
    // (50) together needs 60.
    w.needed = std::max(w.needed, need);
    w.sum += weight;
    if (weight > 0)
      w.offered += weight;
    else
      w.asked += weight;
    w.any_row = true;
  }
  const bool war = RelationLevel(H, t) == 1 || RelationLevel(t, H) == 1;
  // At war the bar is at least the full regard, while BaseRegard was taken 25 lower. With a regard
  // of 60 the talks start from 35 and need 60, so affinity, item and terms must make up the 25.
  if (war) w.needed = std::max<int>(w.needed, RealmReaction[t][H]);
  return w;
}

// Gold and tribute may each flow only one way, so marking one side shuts the other. Provinces are
// not traded with powers, and there is no tribute at rules level 0. It looks at the marks and not
// at whether the other row is itself disabled, so the two tests cannot call each other in a
// circle.
bool DiplomacyRowDisabled(int j) {
  const int t = ActionTarget;
  if (j == 9 && chosen(6)) return true;
  if (j == 6 && chosen(9)) return true;
  if (j == 10 && chosen(3)) return true;
  if (j == 3 && chosen(10)) return true;
  if ((j == 4 || j == 7) && t >= FIRST_POWER) return true;
  if ((j == 6 || j == 9) && RulesLevel() == 0) return true;
  return false;
}

namespace {

// What the resolve step settled for the paint: whether the die's row stands
// (terms worth the roll and affordable, or the roll under way).
bool g_die_row = false;

// The die's row below the terms.
int die_row_y(int y) { return y + 18 + 12 + 13 * 11 + 24 + 18; }

// Only rows 4, 5, 7 and 8 have a choice list; row 6 lies between them but takes an amount.
bool choice_open() { return OpenForm >= 4 && OpenForm <= 8 && OpenForm != 6; }

}  // namespace

// Runs the talks for one pass: checks the target, tidies the marks, opens a choice list if a term
// is incomplete, works out the worth and the costs, and only then offers or performs the roll.
// Each early return leaves the panel at the stage reached.
void ResolveDiplomacy(int x, int y, int height) {
  (void)height;
  // Cleared before anything can return, so the paint step shows the die only when this pass got as
  // far as the roll.
  g_die_row = false;
  if (!home_valid()) return;
  const int H = HomeRealm;
  // This must come before the target is read below: if another realm has bound the power, the
  // target becomes 0 and the list branch takes over.
  if (bound_elsewhere(ActionTarget)) reset_to_list();
  const int t = ActionTarget;
  if (t < 1 || t >= REALM_COUNT) {
    // The list of realms: nothing chosen yet.
    ActionTarget = 0;
    // A gold cost of 0 doubles as the sign that talks have not begun, which makes the next
    // target's BaseRegard be taken afresh.
    ActionGoldCost = ActionRegencyCost = 0;
    SelectionCount = 0;
    CancelEnabled = 1;
    FirstRow[0] = 1;
    for (int j = 0; j < DIPLOMACY_ROWS; ++j) ProvincePicks[j][0] = 0;
    return;
  }
  CancelEnabled = 1;
  // Once a pass gets beyond the choice lists the cost is at least 1, so the regard is then frozen
  // and later changes to it do not move the sum.
  if (ActionGoldCost == 0) {
    int base = RealmReaction[t][H];
    if (RelationLevel(H, t) == 1 || RelationLevel(t, H) == 1) base = std::max(0, base - 25);
    BaseRegard = base;
  }
  settle_relation_rows();
  if (choice_open()) {
    // A row's choice list is open: no roll until it is answered.
    SelectionCount = 0;
    DoneEnabled = 0;
    CancelEnabled = 1;
    return;
  }
  OpenForm = 0;
  SelectionCount = 0;
  ActionGoldCost = 1;
  ActionRegencyCost = 1;
  ActionGoldCredit = 0;
  // Amounts of unmarked rows are zeroed first, because the limit of row 3 subtracts the amount of
  // row 6 and the other way round.
  for (int j : {3, 6, 9, 10})
    if (!chosen(j)) ProvincePicks[j][0] = 0;
  for (int j = 0; j < DIPLOMACY_ROWS; ++j) {
    if (DiplomacyRowDisabled(j) || !chosen(j)) continue;
    if (j == 3 || j == 6 || j == 9 || j == 10) {
      int limit = 20;
      if (j == 3 || j == 6) {
        const int other = j == 3 ? ProvincePicks[6][0] : ProvincePicks[3][0];
        // The treasury is kept in tenths, and gold and tribute asked for draw on the same purse. A
        // treasury of 150 with 4 already asked in the other row leaves 15 - 4 = 11, and never more
        // than 20.
        limit = std::clamp(realm[t].treasury / 10 - other, 0, 20);
        ActionGoldCredit += ProvincePicks[j][0];
      } else {
        ActionGoldCost += ProvincePicks[j][0];
      }
      if (ProvincePicks[j][0] > limit) ProvincePicks[j][0] = static_cast<uint8_t>(limit);
    } else if (j == 4 || j == 5 || j == 7 || j == 8) {
      // A term without its province or holding opens the row's choice list.
      const int p = FormChoices[j];
      const int h = j == 5 ? FormChoices[3] : j == 8 ? FormChoices[6] : 0;
      // Setting OpenForm here makes the paint step show the list. If several rows are incomplete
      // the last one opens first, and the others follow on later passes.
      if (p < 1 || p > LAST_PROVINCE || ((j == 5 || j == 8) && (h < 1 || h >= HOLDING_COUNT))) OpenForm = j;
    }
  }
  const DiplomacyWorth w = WorkOutDiplomacy();
  DiplomacySum = w.sum;
  if (w.any_row) SelectionCount = 1;
  ActionRegencyCost = 1 + ExtraAmount;
  const int court = court_level();
  if (SelectionCount && !ProcessGoldAndRegency(CostsConfirmed ? 3 : 1)) SelectionCount = 0;
  const bool player_target = net_game() && t < REALM_COUNT && realm[t].player_held();
  // Terms that fall short stop here, with three exceptions: a roll already under way, a regard too
  // low for talks, and a target played by another person, who may judge the offer for himself.
  if (!(w.sum >= w.needed || DoneEnabled || w.affinity + BaseRegard < 10 || player_target)) {
    SelectionCount = 0;
    return;
  }
  if (!SelectionCount && !DoneEnabled) return;
  g_die_row = true;
  int die = DiplomacyDieTarget(court, OppositionRegency, w.sum, ExtraAmount);
  // In state 1 the bid is left as it stands, and the paint step then offers no counter for it
  // either.
  if (ActingCharacterState != 1) {
    const int limit = DiplomacyBidLimit(court, OppositionRegency, w.sum);
    if (ExtraAmount > limit) ExtraAmount = static_cast<uint8_t>(limit);
  }
  if (OppositionRoll == RollIndex + 1) {
    // Binding a power in a network game needs the hold before the proposal goes out; otherwise two
    // realms could bind the same one.
    if (net_game() && DiplomacyState == 3 && t >= FIRST_POWER && !hold_power(t)) {
      reset_to_list();
      g_die_row = false;
      return;
    }
    build_proposal();
    HandshakeSlots[HS_DIPLOMACY_TARGET] = t;
    const int answer = OpposeAction(ACTION_DIPLOMACY, static_cast<int>(DiplomaticProposal[0]),
                                    static_cast<int>(DiplomaticProposal[1]), static_cast<int>(DiplomaticProposal[2]));
    if (t < REALM_COUNT && realm[t].player_held() && net_game()) {
      // A player's answer replaces the worked-out die target: 1 sets it to 1 and 2 sets it to 21.
      // Answer 3 leaves the die alone and opens the counter-offer.
      if (answer == 1) die = 1;
      if (answer == 2) die = 21;
      if (answer == 3) {
        OpenCounterOfferNotice(t);
        CancelEnabled = 1;
        SelectionCount = 1;
        RollToPerform = OppositionRoll = 99;
        DoneEnabled = 0;
      }
    }
  }
  // Results other than 1 and 2 settle nothing in this pass.
  const int r = RollAction(die, x + 230, die_row_y(y));
  if (r == 1) DiplomacySucceeded();
  if (r == 2) DiplomacyFailed();
}

// Draws what ResolveDiplomacy left behind and lays the click regions that feed the next pass.
// Apart from the counters, which are handed the stored amounts, it takes no decisions about the
// talks.
void PaintDiplomacy(int x, int y, int height) {
  if (!home_valid()) return;
  const int bottom = y + height;
  const int t = ActionTarget;
  if (t < 1 || t >= REALM_COUNT) {
    paint_realm_list(x, y, height);
    return;
  }
  // Header: the target (clicking it drops it).
  DrawBevelFrame(x + 8, y, 290, 14, 0);
  DrawRealmShield(x + 10, y + 1, t);
  PrintText(x + 28, y + 3, RealmNameText(t), 125);
  add_region(x + 8, y, 290, 14, 0, PickTarget, t, 0, 0, -1);
  const std::string regent = RegentNameOf(t);
  if (!regent.empty()) PrintTextArgs(x + 150, y + 3, 128, text(3625, "%s"), {regent});
  // Taken before y moves, since die_row_y counts from the top of the panel. Its 18 + 12 + 167 + 18
  // = 215 pixels are the same steps that y and fy take below, so the two must be changed together.
  const int roll_y = die_row_y(y);
  y += 18;
  if (choice_open()) {
    paint_choice_list(x, y, height - 18, OpenForm);
    return;
  }
  PrintText(x + 10, y, text(3626, ""), 128);
  y += 12;
  const bool first_style = RulesLevel() == 0;
  for (int j = 0; j < DIPLOMACY_ROWS; ++j) {
    // Ten extra pixels after rows 3 and 6 make room for the two headings. Row 4 stands at 62 and
    // row 7 at 111, just below the bars drawn at 53 and 102.
    const int ry = y + 13 * j + (j > 3 ? 10 : 0) + (j > 6 ? 10 : 0);
    const bool off = DiplomacyRowDisabled(j);
    // Row 9 reads as the fealty tribute while the bond is chosen.
    const DiplomacyRowTexts& texts = j == 9 && DiplomacyState == 3 ? DiplomacyRows[11] : DiplomacyRows[j];
    PrintText(x + 30, ry, text(texts.name, ""), off ? 205 : 128);
    // The bond row loses its box at 990 units in use, although its text stays in the normal
    // colour.
    const bool no_mark = ((j == 6 || j == 9) && first_style) || (j == 2 && UnitsInUse >= 990);
    if (!off && !no_mark) {
      DrawBevelFrame(x + 12, ry, 10, 8, chosen(j));
      add_region(x + 10, ry - 1, 14, 10, 0, ToggleProvinceMark, j, 3, 0, -1);
    }
    const bool amount_row = j == 3 || j == 6 || j == 9 || j == 10;
    const bool choice_row = j == 4 || j == 5 || j == 7 || j == 8;
    if (off || !chosen(j) || !(amount_row || choice_row)) {
      // The row's second text; the relation rows add the regard they need.
      const int colour = off ? 205 : 128;
      if (j == 1 || j == 2)
        PrintTextArgs(x + 156, ry, colour, "%s %d%%",
                      {text(texts.second, ""), j == 1 ? AllianceThreshold(t) : BondThreshold(t)});
      else
        PrintText(x + 156, ry, text(texts.second, ""), colour);
      continue;
    }
    if (amount_row) {
      const int label = j == 3 ? 3628 : j == 6 ? 3629 : 3630;
      PrintTextArgs(x + 220, ry, 128, text(3627, "%s"), {text(label, "")});
      // The same limit as in ResolveDiplomacy; if they differed, the counter would accept amounts
      // that the next pass cuts back.
      int limit = 20;
      if (j == 3 || j == 6) {
        const int other = j == 3 ? ProvincePicks[6][0] : ProvincePicks[3][0];
        limit = std::clamp(realm[t].treasury / 10 - other, 0, 20);
      }
      DrawCounter(x + 258, ry, &ProvincePicks[j][0], 0, limit, 1);
    } else if (j == 4 || j == 5 || j == 7 || j == 8) {
      const int p = FormChoices[j];
      const int h = j == 5 ? FormChoices[3] : j == 8 ? FormChoices[6] : 0;
      if (p < 1 || p > LAST_PROVINCE || ((j == 5 || j == 8) && (h < 1 || h >= HOLDING_COUNT))) continue;
      if (j == 5 || j == 8)
        PrintTextF(x + 30, ry + 7, 60, "^F02^l300%s - %s %d", ProvinceNameText(p),
                   text(HoldingKindText(static_cast<int>(places[h].kind())), ""), static_cast<int>(places[h].level()));
      else
        PrintTextF(x + 30, ry + 7, 60, "^F02^l300%s", ProvinceNameText(p));
    }
  }
  fill_rect(x + 8, y + 13 * 4 + 1, 290, 8, 219);
  PrintText(x + 12, y + 13 * 4 + 1, text(3631, ""), 128);
  fill_rect(x + 8, y + 13 * 7 + 11, 290, 8, 219);
  PrintText(x + 12, y + 13 * 7 + 11, text(3632, ""), 128);
  const DiplomacyWorth w = WorkOutDiplomacy();
  int fy = y + 13 * 11 + 24;
  const int court = court_level();
  // The exact opposite of the below-10 test in ResolveDiplomacy, so the full account appears only
  // when the target is willing to talk.
  if (w.affinity + BaseRegard > 9) {
    const std::string who = regent.empty() ? RealmNameText(t) : regent;
    // The worth of the terms, then the court's name and how it moves the
    // roll.
    // (Texts of other string blocks are copied: reading one may let the
    // block of another go.)
    const int mod = CourtRollModifier[court & 7];
    const std::string court_name = text(3826 + std::min(court, 4), "");
    const std::string court_moves = text(mod >= 0 ? 4301 : 4300, "");
    const std::string worth = text(3634, "%s %d %d %d %d %d %s %s %d");
    PrintTextArgs(x + 10, fy, 128, worth.c_str(),
                  {who, w.item_bonus + BaseRegard, w.affinity, w.offered, -w.asked, w.sum, court_name, court_moves,
                   (ActionShowPercent() ? 5 : 1) * std::abs(mod)});
  } else {
    PrintTextArgs(x + 10, fy, 128, text(3633, "%s %d %d"), {RealmNameText(t), BaseRegard, w.affinity});
    // The talks cannot start; only the target can still be dropped.
    RemovePickerRegions();
    // y has moved 18 + 12 = 30 pixels by now, so y - 30 is the header's row again.
    add_region(x + 8, y - 30, 290, 14, 0, PickTarget, t, 0, 0, -1);
  }
  fy += 18;
  if (g_die_row) {
    const int die = DiplomacyDieTarget(court, OppositionRegency, w.sum, ExtraAmount);
    char shown[16];
    RollTargetText(die, shown, sizeof shown);
    PrintTextArgs(x + 10, fy, 128, text(3581, "%s"), {shown});
    PrintText(x + 150, fy, text(3548, ""), 128);
    PrintText(x + 150, fy + 8, text(3549, ""), 128);
    if (ActingCharacterState != 1)
      DrawCounter(x + 200, fy, &ExtraAmount, 0, DiplomacyBidLimit(court, OppositionRegency, w.sum), 1);
    ShowRollOutcome(x + 230, roll_y, 1);
  } else if (!(w.sum >= w.needed || DoneEnabled || w.affinity + BaseRegard < 10 ||
               (net_game() && t < REALM_COUNT && realm[t].player_held()))) {
    PrintTextArgs(x + 10, fy, 112, text(3635, "%s %d"), {text(w.needed == 50 ? 3636 : 3637, ""), w.needed});
  }
  // Gold asked for is set against the cost, so the figure can be negative: a cost of 1 with 5 gold
  // asked shows -4.
  PrintTextArgs(x + 10, bottom - 45, 128, text(3582, "%d"), {ActionGoldCost - ActionGoldCredit});
  PrintText(x + 10, bottom - 33, text(3639, ""), 128);
  if (!ActionShowPercent()) PrintText(x + 10, fy + 20, text(3638, ""), 128);
  // This stands last because it has to take away the regions that the code above has just added.
  if (DoneEnabled || IsMenuOpen(37)) RemovePickerRegions();
}

void InstallDiplomacyPanel() {
  SetActionPanel(ACTION_DIPLOMACY, PaintDiplomacy);
  SetActionResolve(ACTION_DIPLOMACY, ResolveDiplomacy);
}

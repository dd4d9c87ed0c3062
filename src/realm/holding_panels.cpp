// The option panels that raise, found, fortify, contest or take over
// holdings and provinces: rule, new holdings, castles, contests and claims;
// and the registration of every option panel of this family.
#include <algorithm>
#include <cstring>

#include "domain/admin_panel.h"
#include "domain/domain_draw.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "platform/random.h"
#include "realm/actions.h"
#include "realm/option_panels.h"
#include "realm/panel_kit.h"
#include "ui/draw.h"
#include "ui/regions.h"
#include "ui/text.h"

using namespace panels;

// Pairs a resolver with a painter for each action here. The resolver sums the costs, sets the Done
// and Cancel state and, except for castles, throws the roll and applies a success; the painter
// draws the same rows and registers their click regions. The two meet only in shared state:
// ActionTarget, ActionProvince, ActionSelection, ActionUnit, ExtraAmount (the bid) and
// ProvincePicks. Both work out the place of a roll on their own, so row order, spacing and page
// size must change in both together. RuleRowCount is one more such link: the rule resolver leaves
// its row total there for the page buttons.
int32_t RuleRowCount = 0;

// Ties each action number to its painter and its resolver through two separate tables, so a new
// panel needs a line in both halves.
void RegisterOptionPanels() {
  SetActionPanel(ACTION_LOYALTY, PaintLoyaltyPanel);
  SetActionPanel(ACTION_ROAD, PaintRoadPanel);
  SetActionPanel(ACTION_CONTEST_HOLDING, PaintContestHoldingPanel);
  SetActionPanel(ACTION_CREATE_HOLDING, PaintCreateHoldingPanel);
  SetActionPanel(ACTION_SOURCE_LINK, PaintSourceLinkPanel);
  SetActionPanel(ACTION_CASTLE, PaintCastlePanel);
  SetActionPanel(ACTION_CLAIM, PaintClaimPanel);
  SetActionPanel(ACTION_MUSTER, PaintMusterPanel);
  SetActionPanel(ACTION_RULE, PaintRulePanel);
  SetActionPanel(ACTION_TRADE_ROUTE, PaintTradeRoutePanel);
  SetActionResolve(ACTION_LOYALTY, ResolveLoyaltyPanel);
  SetActionResolve(ACTION_ROAD, ResolveRoadPanel);
  SetActionResolve(ACTION_MUSTER, ResolveMusterPanel);
  SetActionResolve(ACTION_CONTEST_HOLDING, ResolveContestHoldingPanel);
  SetActionResolve(ACTION_CREATE_HOLDING, ResolveCreateHoldingPanel);
  SetActionResolve(ACTION_SOURCE_LINK, ResolveSourceLinkPanel);
  SetActionResolve(ACTION_CASTLE, ResolveCastlePanel);
  SetActionResolve(ACTION_CLAIM, ResolveClaimPanel);
  SetActionResolve(ACTION_RULE, ResolveRulePanel);
  SetActionResolve(ACTION_TRADE_ROUTE, ResolveTradeRoutePanel);
}

namespace {

// Holding kinds of these panels by kind index: law, guild, temple, source.
constexpr int KIND_KEY[4] = {SYM_LAW, SYM_GUILD, SYM_TEMPLE, SYM_SOURCE};
// Text numbers parallel to KIND_KEY; the kind index 0 to 3 picks the same kind in all three
// arrays, and ProvincePicks and ActionSelection use that index too.
constexpr int KIND_TEXT[4] = {3555, 3556, 3557, 3558};
const char* const KIND_FALLBACK[4] = {"Law", "Guild", "Temple", "Source"};

const char* kind_name(int k) { return text(KIND_TEXT[k], KIND_FALLBACK[k]); }

// The kind index of a holding kind key (source for any other key).
int kind_index(int key) {
  for (int k = 0; k < 4; ++k)
    if (KIND_KEY[k] == key) return k;
  // Callers use the result as an array index, so an unknown key has to land inside 0 to 3.
  return 3;
}

// The chance of a roll as a chosen regent sees it (no bid possible).
void chance(int x, int y, int target) {
  // The clamp keeps the target within 1 to 21 for the text, so a raw target of -2 is shown as 1
  // and one of 25 as 21.
  char t[16];
  RollTargetText(std::clamp(target, 1, 21), t, sizeof t);
  PrintTextF(x, y, 128, "^F02%s", t);
}

}  // namespace

// ---- rule ----

void HomeHoldingLevels(int p, int levels[4], int holdings[4]) {
  // -1 means that the home realm has no holding of that kind, which differs from a holding at
  // level 0. A caller must test the level before it uses the holding number, which stays 0.
  for (int k = 0; k < 4; ++k) levels[k] = -1, holdings[k] = 0;
  if (!real_province(p) || !home_is_realm()) return;
  MarkProvinceHoldings(p);
  // If the home realm had two holdings of one kind here, the one visited last would fill both
  // arrays, so level and number still belong together.
  ForEachProvinceHolding(p, [&](int h) {
    if (holding_owner(h) != HomeRealm) return;
    for (int k = 0; k < 4; ++k)
      if (static_cast<int>(places[h].kind()) == KIND_KEY[k]) {
        levels[k] = static_cast<int>(places[h].level());
        holdings[k] = h;
      }
  });
}

// Adds up the levels of one kind over all owners in the province and compares them with a cap: the
// source potential for sources, the province level for the others. In a level 4 province, guilds
// of 2 and 1 sum to 3 and leave room; guilds of 3 and 1 reach 4 and leave none.
bool RuleRoom(int p, int k) {
  if (!real_province(p) || k < 0 || k > 3) return false;
  int sum = 0;
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) {
    if (static_cast<int>(places[h].kind()) == KIND_KEY[k]) sum += static_cast<int>(places[h].level());
  });
  const int cap = k == 3 ? static_cast<int>(province[p].source_potential()) : static_cast<int>(province[p].level());
  return sum < cap;
}

// A province at level 10 can still be ruled while it is contested; success then only clears the
// mark, as RuleProvinceSucceeded stops before the level.
bool RuleProvinceOffered(int p) {
  return real_province(p) && (province[p].level() < 10 || province[p].contested() != 0);
}

// Clears the contested mark, raises the level and lets the magic shrink in return. A level 3
// province with potential 4 and sources of 3 and 1 ends at level 4, potential 3 and sources of 2
// and 0.
void RuleProvinceSucceeded(int p) {
  if (!real_province(p)) return;
  if (province[p].contested()) PublishMapField(MAP_PROVINCE, PF_CONTESTED, p, 0, 1);
  const int level = static_cast<int>(province[p].level());
  if (level >= 10) return;
  PublishMapField(MAP_PROVINCE, PF_LEVEL, p, level + 1, 1);
  const int potential = static_cast<int>(province[p].source_potential());
  // With no potential left, or with muster2 set, the province gains its level and its sources keep
  // theirs.
  if (potential <= 0 || province[p].muster2() != 0) return;
  PublishMapField(MAP_PROVINCE, PF_SOURCE_POTENTIAL, p, potential - 1, 1);
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) {
    const int l = static_cast<int>(places[h].level());
    // The test for l > 0 keeps a level 0 source from going below zero; the holding itself remains.
    if (static_cast<int>(places[h].kind()) == SYM_SOURCE && l > 0) SetHoldingLevel(h, l - 1);
  });
}

// Clears the contested mark whether or not there was room, so ruling a full but contested holding
// still undoes the first success of a contest. The level rises only with room, and to 15 at most.
void RuleHoldingSucceeded(int h, bool room) {
  if (h < 1 || h >= HOLDING_COUNT) return;
  if (room) SetHoldingLevel(h, std::min(15, static_cast<int>(places[h].level()) + 1));
  PublishMapField(MAP_HOLDING, HF_CONTESTED, h, 0, 1);
}

namespace {

// The rows of the rule panel: the home realm's provinces, then the others'
// where it keeps a holding of the four kinds; A the home holdings' levels
// (-1 none) and D the holdings.
bool rule_row(int group, int p, int A[4], int D[4]) {
  const bool home = home_province(p);
  // The early returns leave A and D unset, so callers may read them only when the result is true.
  if (group == 0 && !home) return false;
  // The upkeep mark is tested before the holdings are walked, so a foreign province without it
  // never gets a row.
  if (group == 1 && (home || !real_province(p) || province[p].upkeep_mark() == 0)) return false;
  HomeHoldingLevels(p, A, D);
  return !(group == 1 && A[0] < 0 && A[1] < 0 && A[2] < 0 && A[3] < 0);
}

}  // namespace

// Walks the rows in the painter's order, adds up the cost of each choice and throws one roll for
// each. Choices on other pages count as well, so the walk goes on after the page is full and only
// the row position ry stops moving.
void ResolveRulePanel(int x, int y, int height) {
  (void)height;
  // Must be read before the next line overwrites CancelEnabled. When it is false, the costs and
  // SelectionCount keep the values they had.
  const bool summing = CancelEnabled || SelectionCount;
  CancelEnabled = !DoneEnabled;
  int gold = 0, regency = 0, row = 0, ry = y + 15;
  bool page_done = false, chosen_any = false;
  for (int group = 0; group < 2; ++group)
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      int A[4], D[4];
      if (!rule_row(group, p, A, D)) continue;
      ++row;
      const bool shown = row >= FirstRow[0] && !page_done;
      // The province column.
      if (home_province(p) && ActionProvince == p) {
        // At level 3 with an opposition of 2 and a bid of 4, the cost is 4 gold and 4 + 4 = 8
        // regency, and the target is 3 + 2 + 10 - 4 = 11. A level 0 province costs 1 gold and only
        // the bid in regency.
        const int t = static_cast<int>(province[p].level());
        chosen_any = true;
        gold += t + 1;
        regency += (t > 0 ? t + 1 : 0) + ExtraAmount;
        const int target = t + OppositionRegency + 10 - ExtraAmount;
        // ActionSelection tells the roll what it is for: 4 for the province, 0 to 3 for a holding
        // kind. It has to be set before each throw, since one pass may make several.
        ActionSelection = 4;
        const RollParty party = {p, 0};
        if (ThrowPanelRoll(ACTION_RULE, target, &party, 1, x + 129, ry) == 1) RuleProvinceSucceeded(p);
      }
      // The holding columns.
      for (int k = 0; k < 4; ++k) {
        // The pick holds the bid plus one, so that 0 can mean not chosen: 1 is a choice with no
        // bid, 3 a bid of 2.
        const uint8_t pick = ProvincePicks[p][k];
        if (A[k] < 0 || pick == 0) continue;
        const int h = D[k];
        // Taken before the throw and handed on, so that the success step uses the room as it was
        // when the roll was made.
        const bool room = RuleRoom(p, k);
        chosen_any = true;
        // A choice of holdings drops the province chosen on any row.
        ActionProvince = 0;
        gold += 1;
        // For a level 2 holding with a pick of 3, the regency is 3 + 2 = 5 and the target is 2 - 3
        // + 11 = 10, the same as level plus 10 less the bid of 2. The opposition regency plays no
        // part here, unlike in the province's target.
        regency += (A[k] > 0 ? A[k] + 1 : 0) + pick - 1;
        const int target = A[k] - pick + 11;
        ActionSelection = k;
        const RollParty party = {0, h};
        if (ThrowPanelRoll(ACTION_RULE, target, &party, 1, x + 147 + 43 * k + 25, ry) == 1)
          RuleHoldingSucceeded(h, room);
      }
      if (shown) {
        ry += 15;
        if (PageButtonsDue(FirstRow[0], RuleRowCount, 15, row)) page_done = true;
      }
    }
  // Stored only after the full walk. The paging test inside the loop therefore works with the
  // total of the pass before.
  RuleRowCount = row;
  if (summing) {
    ActionGoldCost = gold;
    ActionRegencyCost = regency;
    // Once rolls have started, SelectionCount is left alone; before that, it depends on
    // check_costs, which must run after the two costs are stored.
    if (!rolls_started()) SelectionCount = chosen_any ? check_costs() : 0;
  }
}

// Repeats the resolver's walk to draw the rows. A chosen toggle shrinks from 37 to 8 pixels to
// make space for the bid counter or, for a chosen regent, the plain chance.
void PaintRulePanel(int x, int y, int height) {
  del_regions(PageStep, 0);
  PrintText(x, y, text(3559, "Province"), 128);
  // Two heading lines in 15 pixels and columns 43 pixels apart: the small
  // font keeps each heading inside its column.
  SetFont(0);
  PrintText(x + 123, y, text(3591, "Prov."), 128);
  PrintText(x + 123, y + 8, text(3592, "level"), 128);
  PrintTextF(x + 230, y, 128, "^c%s", text(3666, "Holdings"));
  DrawLine(x + 147, y + 3, x + 311, y + 3, 128);
  for (int k = 0; k < 4; ++k) PrintTextF(x + 166 + 43 * k, y + 8, 128, "^c%s", kind_name(k));
  SetFont(2);
  int row = 0, ry = y + 15;
  bool page_done = false;
  for (int group = 0; group < 2; ++group)
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      int A[4], D[4];
      if (!rule_row(group, p, A, D)) continue;
      const bool home = home_province(p);
      ++row;
      const bool shown = row >= FirstRow[0] && !page_done;
      if (shown) PrintText(x, ry + 1, real_province_name(p), home ? loyalty_colour(p) : 128);
      // The province column.
      if (home) {
        const int t = static_cast<int>(province[p].level());
        const bool chosen = ActionProvince == p;
        // The chosen province keeps its toggle even when a success has just taken it to level 10
        // and it is no longer offered.
        if (shown && (RuleProvinceOffered(p) || chosen)) {
          DrawBevelFrame(x + 104, ry, chosen ? 8 : 37, 9, chosen);
          add_region(x + 104, ry, chosen ? 8 : 37, 9, 0, PickProvince, p, 0, 0, -1);
        }
        if (shown) PrintTextF(chosen ? x + 109 : x + 123, ry + 6, 128, "^c%d", t);
        if (chosen) {
          const int base = t + OppositionRegency + 10;
          // The bid stays shown beside the roll's word once the die fell.
          if (shown) {
            if (ActingCharacterState == 1)
              chance(x + 121, ry, base - ExtraAmount);
            else
              DrawCounter(x + 121, ry, &ExtraAmount, 0, std::max(1, base), -1);
          }
          // Also called for chosen rows off the page, with 0 as the last argument, so these calls
          // follow the same rows and order as the resolver's throws.
          ShowRollOutcome(x + 129, ry, shown ? 1 : 0);
        }
      } else if (shown) {
        PrintText(x + 123, ry + 6, "^c-", 128);
      }
      // The holding columns.
      for (int k = 0; k < 4; ++k) {
        const int xk = x + 147 + 43 * k;
        if (A[k] < 0) {
          if (shown) PrintText(xk + 19, ry + 6, "^F02^c-", 128);
          continue;
        }
        const int h = D[k];
        const bool room = RuleRoom(p, k);
        const bool marked = places[h].contested() != 0;
        // A reference, because the counter below gets the address and has to work on the stored
        // pick itself.
        uint8_t& pick = ProvincePicks[p][k];
        const bool chosen = pick != 0;
        // A full kind can still be picked while its holding is contested, because success clears
        // the mark; a chosen one stays clickable after success has used up the room.
        if (shown && (room || marked || chosen)) {
          DrawBevelFrame(xk, ry, chosen ? 8 : 37, 9, chosen);
          add_region(xk, ry, chosen ? 8 : 37, 9, 0, ToggleProvinceMark, p, k, 0, -1);
        }
        if (chosen) {
          if (shown) {
            // The counter's limit is one above that of a plain bid because the pick is the bid
            // plus one: a level 2 holding gives 13, and a pick of 1 then means a target of 12.
            if (ActingCharacterState == 1)
              chance(xk + 17, ry, A[k] - pick + 11);
            else
              DrawCounter(xk + 17, ry, &pick, 0, A[k] + 11, -1);
          }
          ShowRollOutcome(xk + 25, ry, shown ? 1 : 0);
        }
        if (shown) {
          const int level = static_cast<int>(places[h].level());
          // Centred in its toggle, as the province column's level is.
          if (marked) {
            // An unchosen contested level is drawn 9 pixels further left than an unmarked one,
            // which leaves space for the star inside the toggle.
            PrintTextF(chosen ? xk + 5 : xk + 10, ry + 6, 128, "^F02^c%d", level);
            if (!chosen) PrintText(xk + 16, ry + 3, text(3667, "*"), 125);
          } else {
            PrintTextF(chosen ? xk + 5 : xk + 19, ry + 6, 128, "^F02^c%d", level);
          }
        }
      }
      if (shown) {
        ry += 15;
        // Needs the total from ResolveRulePanel, as this walk cannot know at the end of a page how
        // many rows are still to come.
        if (DrawPageButtons(&FirstRow[0], RuleRowCount, 15, row, x, ry)) page_done = true;
      }
    }
  cost_line(x, y + height - 67);
  PrintText(x, y + height - 52, text(3668, "Each choice rolls on its own."), 128);
  DrawLine(x + 250, y + height - 64, x + 311, y + height - 64, 60);
  // The legend's words in the small font: they share 55 pixels with the
  // sample box.
  SetFont(0);
  PrintText(x + 256, y + height - 60, text(3669, "Chosen"), 60);
  PrintText(x + 256, y + height - 51, text(3670, "and bid"), 60);
  // A chosen toggle with its level inside it, and beside it the bid counter
  // with the target it gives, as a chosen row shows them.
  DrawBevelFrame(x + 270, y + height - 40, 8, 9, 1);
  PrintText(x + 275, y + height - 34, "^F02^c3", 128);
  // The sample counter needs an address like a real one. It gets a byte of its own that outlives
  // the call and starts each paint at 0, so the legend cannot touch a real bid.
  static uint8_t spare = 0;
  spare = 0;
  DrawCounter(x + 288, y + height - 40, &spare, 0, 13, -1);
  SetFont(0);
  PrintText(x + 256, y + height - 26, text(3671, "target"), 60);
  SetFont(2);
  DrawLine(x + 250, y + height - 16, x + 311, y + height - 16, 60);
  end_paint();
}

// ---- new holdings ----

int CreateHoldingTarget(int p) {
  if (!real_province(p)) return 21;
  int v = static_cast<int>(province[p].level());
  if (home_province(p)) v = -v;
  return std::max(1, v + OppositionRegency - ExtraAmount + 10);
}

// Costs and roll exist only once realm, province and kind all fit together. The owner is compared
// again because the province may be left over from another realm's list.
void ResolveCreateHoldingPanel(int x, int y, int height) {
  (void)height;
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = !DoneEnabled;
  const int r = ActionTarget;
  const int p = ActionProvince;
  const int k = ActionSelection;
  if (r >= 1 && r < MATRIX_COLUMNS && real_province(p) && owner_of(p) == r && k >= 0 && k <= 3) {
    ActionGoldCost = 1;
    ActionRegencyCost = ExtraAmount;
    if (!rolls_started()) SelectionCount = check_costs();
    // Read before the throw, so the hostile act is marked against the realm that owned the
    // province at that moment.
    const int owner = owner_of(p);
    const RollParty party = {p, 0};
    if (ThrowPanelRoll(ACTION_CREATE_HOLDING, CreateHoldingTarget(p), &party, 1, x + 230, y + 120) == 1) {
      // The kind is passed as the index 0 to 3, not as its KIND_KEY symbol.
      CreateHolding(k, 0, 0, p, HomeRealm, 1);
      MarkHostileAct(owner, HomeRealm, 1);
    }
  } else if (!rolls_started()) {
    SelectionCount = 0;
  }
}

// Works in stages: the list of realms while no target is set, then that realm's provinces, then
// the kinds, then the chance and bid. Each stage appears once the choice before it is valid.
void PaintCreateHoldingPanel(int x, int y, int height) {
  begin_paint(false);
  const int r = ActionTarget;
  if (r < 1 || r >= MATRIX_COLUMNS) {
    PrintText(x, y, text(3641, "Choose a realm"), 128);
    int n = 0;
    for (int q = 1; q < MATRIX_COLUMNS; ++q) {
      if (!realm[q].in_play() || q == WILD_REALM) continue;
      // Sixteen realms fill a column: the one with n = 17 goes to the second column, second line,
      // at x + 160 and y + 30.
      const int cx = x + 160 * (n / 16), cy = y + 15 + 15 * (n % 16);
      list_row(cx, cy, 145, 10, false, q, cx + 16, DomainRealmName(q), 128, PickTarget, q);
      ++n;
    }
    PrintText(x, y + height - 45, text(3677, "A new holding starts at level 0."), 128);
    end_paint();
    return;
  }
  list_row(x, y, 145, 12, true, r, x + 16, DomainRealmName(r), 125, PickTarget, r);
  PrintText(x, y + 20, text(3560, "Provinces"), 128);
  int listed = 0;
  // Counted ahead of the drawing because the page buttons need the full number and the loop below
  // stops at the end of a page.
  for (int p = 1; p <= LAST_PROVINCE; ++p) listed += owner_of(p) == r;
  int row = 0, ry = y + 32;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (owner_of(p) != r) continue;
    // Rows count from 1, and FirstRow holds the number of the first one shown.
    if (++row < FirstRow[0]) continue;
    const bool chosen = ActionProvince == p;
    list_row(x, ry, 145, 10, chosen, r, x + 16, real_province_name(p), chosen ? 125 : 128, PickProvince, p);
    ry += 15;
    if (DrawPageButtons(&FirstRow[0], listed, 17, row, x, ry)) break;
  }
  const int p = ActionProvince;
  const bool have_p = real_province(p) && owner_of(p) == r;
  if (have_p) {
    PrintText(x + 160, y + 20, text(3672, "Holding"), 128);
    int levels[4], held[4];
    HomeHoldingLevels(p, levels, held);
    for (int k = 0; k < 4; ++k) {
      const int ky = y + 30 + 15 * k;
      const bool chosen = ActionSelection == k;
      // Only kinds the home realm lacks here get a toggle. The chosen kind keeps its own after a
      // success, when the new holding makes its level 0 or more.
      if (levels[k] < 0 || chosen) {
        DrawBevelFrame(x + 160, ky, 145, 10, chosen);
        add_region(x + 160, ky, 145, 10, 0, PickSelection, k, 0, 0, -1);
      }
      PrintText(x + 176, ky + 1, kind_name(k), 128);
    }
  }
  const int k = ActionSelection;
  if (have_p && k >= 0 && k <= 3) {
    int v = static_cast<int>(province[p].level());
    if (home_province(p)) v = -v;
    // The last argument is the bid that brings the target down to 1: with v at 4 and an opposition
    // of 2 it is 15, and 4 + 2 - 15 + 10 = 1.
    chance_and_bid(x + 160, y + 120, CreateHoldingTarget(p), v + OppositionRegency + 9);
    ShowRollOutcome(x + 230, y + 120, 1);
  }
  PrintTextArgs(x + 160, y + height - 80, 128, text(3585, "Gold: %d"), {static_cast<int>(ActionGoldCost)});
  PrintTextArgs(x + 223, y + height - 67, 128, text(3660, "Regency: %d"), {static_cast<int>(ActionRegencyCost)});
  PrintText(x + 160, y + height - 52, text(3675, "A new holding starts at level 0."), 128);
  PrintText(x + 160, y + height - 32, text(3676, "It is easier in your own provinces."), 128);
  end_paint();
}

// ---- castles ----

int CastleOf(int p) {
  if (!real_province(p)) return 0;
  int found = 0;
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) {
    if (!found && static_cast<int>(places[h].kind()) == SYM_CASTLE) found = h;
  });
  return found;
}

// Throws no action roll and changes no castle; it only prices the choices. For each province, e[0]
// is the level picked in the painter's counter and e[1] the build roll, which is also the gold
// price. Each chosen row adds 1 regency.
void ResolveCastlePanel(int x, int y, int height) {
  (void)x, (void)y, (void)height;
  ActionGoldCost = ActionRegencyCost = 0;
  int listed = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) listed += home_province(p);
  int row = 0, regency = 0, gold = 0;
  bool any = false, page_done = false;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (!home_province(p)) continue;
    ++row;
    uint8_t* e = ProvincePicks[p];
    // Summed before the page test, so castles chosen on another page stay in the cost.
    if (e[0]) {
      any = true;
      regency += 1;
      gold += e[1];
    }
    if (row < FirstRow[0] || page_done) continue;
    // A row's build roll is drawn when the row first comes into view.
    if (e[1] == 0) e[1] = static_cast<uint8_t>(((game_rand() * 3) >> 14) + 1);
    if (PageButtonsDue(FirstRow[0], listed, 15, row)) page_done = true;
  }
  ActionGoldCost = gold;
  ActionRegencyCost = regency;
  SelectionCount = 0;
  CancelEnabled = 1;
  DoneEnabled = any ? 1 : 0;
}

void PaintCastlePanel(int x, int y, int height) {
  begin_paint(false);
  PrintTextF(x, y + 3, 128, "^F00%s", text(3559, "Province"));
  static const char* const heads[6] = {"Castle", "level", "Raise", "to", "Build", "roll"};
  for (int i = 0; i < 3; ++i) {
    // The text numbers run in pairs: column 1 takes 3680 for its upper word and 3681 for its lower
    // one.
    PrintText(x + 120 + 70 * i, y - 3, text(3678 + 2 * i, heads[2 * i]), 128);
    PrintText(x + 120 + 70 * i, y + 3, text(3679 + 2 * i, heads[2 * i + 1]), 128);
  }
  // The small headings above; the rows in the panel's font.
  SetFont(2);
  int listed = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) listed += home_province(p);
  int row = 0, ry = y + 15;
  bool page_done = false;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (!home_province(p)) continue;
    ++row;
    uint8_t* e = ProvincePicks[p];
    if (row < FirstRow[0] || page_done) continue;
    PrintText(x, ry + 1, real_province_name(p), loyalty_colour(p));
    const int h = CastleOf(p);
    const int level = h ? static_cast<int>(places[h].level()) : 0;
    const int plevel = static_cast<int>(province[p].level());
    if (h)
      PrintTextF(x + 138, ry + 1, 128, "%d", level);
    else
      PrintText(x + 138, ry + 1, "-", 128);
    // Three cases in order: a castle with iRoute1 set shows that number, one already at the
    // province level or with a hostile stack present shows 0, and only the rest get a counter. A
    // level 2 castle in a level 5 province gets the bounds 2 and 5.
    if (h && places[h].iRoute1() != 0)
      PrintTextF(x + 190, ry + 1, 128, "%d", static_cast<int>(places[h].iRoute1()));
    else if (level >= plevel || HostileStackInProvince(p, HomeRealm))
      PrintText(x + 190, ry + 1, "0", 128);
    else
      DrawCounter(x + 190, ry + 2, &e[0], level, plevel, 2);
    if (e[0])
      PrintTextF(x + 277, ry + 1, 128, "%d", e[1]);
    else
      PrintText(x + 277, ry + 1, "-", 128);
    ry += 15;
    if (DrawPageButtons(&FirstRow[0], listed, 15, row, x, ry)) page_done = true;
  }
  cost_line(x, y + height - 65);
  PrintText(x, y + height - 50, text(3684, "Castles rise over the coming turns."), 128);
}

// ---- contest ----

int HomeStrengthIn(int p) {
  if (!real_province(p)) return 0;
  if (home_province(p)) return static_cast<int>(province[p].level());
  int best = 0;
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) {
    if (holding_owner(h) == HomeRealm) best = std::max(best, static_cast<int>(places[h].level()));
  });
  return best;
}

// With an opposition of 2, a level 3 holding, a home strength of 4, a bid of 1 and a character
// byte of 0, the target is 2 + 3 - 4 - 1 + 10 = 10. The result is not clamped here; chance() does
// that for display.
int ContestTarget(int p, int h) {
  if (h < 1 || h >= HOLDING_COUNT) return 21;
  return OppositionRegency + static_cast<int>(places[h].level()) - HomeStrengthIn(p) - ExtraAmount + 10 -
         ActingCharacterByte(51);
}

// The first success only marks a holding above level 0 as contested. A holding that is already
// marked, or at level 0, is removed at once, and only then is the event posted.
void ContestSucceeded(int p, int h) {
  if (h < 1 || h >= HOLDING_COUNT) return;
  // Comes first because the owner is read from the holding, which the removal below may take away.
  MarkHostileAct(holding_owner(h), HomeRealm, 1);
  if (places[h].level() > 0 && places[h].contested() == 0) {
    PublishMapField(MAP_HOLDING, HF_CONTESTED, h, 1, 1);
    return;
  }
  RemoveHolding(p, h, 1);
  PostDomainEvent(1051, p, 0, 0);
}

namespace {

bool contest_row(int p, int group) {
  if (!real_province(p)) return false;
  if (group == 0) return home_province(p);
  // Foreign provinces are listed only where the home realm holds something, and after all its own,
  // since the callers run group 0 first.
  return !home_province(p) && home_holds_in(p);
}

bool contestable(int h) {
  const int k = static_cast<int>(places[h].kind());
  const int o = holding_owner(h);
  // Castles and other kinds fail the kind test; holdings with owner 0 or of the home realm cannot
  // be contested either.
  return (k == SYM_LAW || k == SYM_GUILD || k == SYM_TEMPLE || k == SYM_SOURCE) && o != HomeRealm && o != 0;
}

// The holdings the province offers to contest, by kind; the one chosen
// stays listed once the contest removed it.
int contest_holdings(int p, int holdings[64]) {
  int n = 0;
  // One walk for each kind gives the list its order. The limit of 64 matches the arrays of both
  // callers.
  for (int k : {SYM_LAW, SYM_GUILD, SYM_TEMPLE, SYM_SOURCE}) {
    MarkProvinceHoldings(p);
    ForEachProvinceHolding(p, [&](int h) {
      if (n < 64 && static_cast<int>(places[h].kind()) == k && contestable(h)) holdings[n++] = h;
    });
  }
  // After a removal, the walk no longer finds the chosen holding. Once a roll result exists it is
  // added at the end, so its row does not vanish beside the outcome.
  if (ActionUnit >= 1 && ActionUnit < HOLDING_COUNT && std::find(holdings, holdings + n, ActionUnit) == holdings + n &&
      fRollResult[0] != 0 && n < 64)
    holdings[n++] = ActionUnit;
  return n;
}

}  // namespace

void ResolveContestHoldingPanel(int x, int y, int height) {
  (void)height;
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = !DoneEnabled;
  const int p = ActionProvince;
  const int h = ActionUnit;
  if (!real_province(p) || h < 1 || h >= HOLDING_COUNT) {
    if (!rolls_started()) SelectionCount = 0;
    return;
  }
  // The roll stands below the page of holdings shown.
  int holdings[64];
  const int n = contest_holdings(p, holdings);
  // Repeats the painter's list layout without drawing, to find where it ends. Three rows shown
  // give y + 15 + 48 = y + 63, and the roll stands 20 below that. The 16 pixel step and the page
  // of 8 must match the painter.
  int row = 0, list_end = y + 15;
  for (int i = 0; i < n; ++i) {
    if (++row < FirstRow[1]) continue;
    list_end += 16;
    if (PageButtonsDue(FirstRow[1], n, 8, row)) break;
  }
  // One point of regency on top of the bid; a contest costs no gold.
  ActionRegencyCost = ExtraAmount + 1;
  if (!rolls_started()) SelectionCount = DoneEnabled ? 0 : 1;
  // A chosen regent is judged by the class that suits the holding's kind.
  ActionSelection = kind_index(static_cast<int>(places[h].kind()));
  const RollParty party = {0, h};
  if (ThrowPanelRoll(ACTION_CONTEST_HOLDING, ContestTarget(p, h), &party, 1, x + 220, list_end + 20) == 1)
    ContestSucceeded(p, h);
}

void PaintContestHoldingPanel(int x, int y, int height) {
  begin_paint(false);
  PrintTextF(x, y + 3, 128, "^F00%s", text(3559, "Province"));
  int listed = 0;
  for (int g = 0; g < 2; ++g)
    for (int p = 1; p <= LAST_PROVINCE; ++p) listed += contest_row(p, g);
  int row = 0, ry = y + 15;
  bool page_done = false;
  for (int g = 0; g < 2 && !page_done; ++g)
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (!contest_row(p, g)) continue;
      if (++row < FirstRow[0]) continue;
      list_row(x, ry, 135, 10, ActionProvince == p, owner_of(p), x + 16, real_province_name(p), loyalty_colour(p),
               nullptr, 0);
      // The row above is drawn without a handler, and the click region is added here with its own
      // size of 120 by 15.
      add_region(x, ry, 120, 15, 0, PickProvince, p, 0, 0, -1);
      ry += 16;
      if (DrawPageButtons(&FirstRow[0], listed, 15, row, x, ry)) {
        page_done = true;
        break;
      }
    }
  const int p = ActionProvince;
  int list_end = y + 15;
  if (real_province(p)) {
    PrintText(x + 145, y + 3, text(3685, "Holdings"), 128);
    int holdings[64];
    const int n = contest_holdings(p, holdings);
    // The holdings have their own paging in FirstRow[1], so the row count starts again from zero.
    row = 0;
    int hy = y + 15;
    for (int i = 0; i < n; ++i) {
      const int h = holdings[i];
      if (++row < FirstRow[1]) continue;
      DrawBevelFrame(x + 145, hy, 170, 10, ActionUnit == h);
      add_region(x + 145, hy, 170, 10, 0, PickUnit, h, 0, 0, -1);
      PrintTextF(x + 150, hy + 1, 128, "^F02%s", kind_name(kind_index(static_cast<int>(places[h].kind()))));
      const int o = holding_owner(h);
      // Owners from FIRST_POWER up are drawn without a shield, so their name begins further left.
      if (o >= FIRST_POWER) {
        PrintTextF(x + 205, hy + 1, 128, "^F01%s", DomainRealmName(o));
      } else {
        DrawRealmShield(x + 203, hy, o);
        PrintTextF(x + 217, hy + 1, 128, "^F01%s", DomainRealmName(o));
      }
      hy += 16;
      if (DrawPageButtons(&FirstRow[1], n, 8, row, x + 145, hy)) break;
    }
    list_end = hy;
  }
  const int h = ActionUnit;
  if (real_province(p) && h >= 1 && h < HOLDING_COUNT) {
    const int base = OppositionRegency + static_cast<int>(places[h].level()) - HomeStrengthIn(p) + 10;
    const int target = ContestTarget(p, h);
    PrintText(x + 145, list_end + 20, text(3580, "Chance"), 128);
    if (ActingCharacterState == 1)
      chance(x + 211, list_end + 20, target);
    else
      DrawCounter(x + 211, list_end + 20, &ExtraAmount, 0, std::max(1, base), -1);
    ShowRollOutcome(x + 220, list_end + 20, 1);
  }
  PrintTextArgs(x + 140, y + height - 80, 128, text(3686, "Regency: %d"), {static_cast<int>(ActionRegencyCost)});
  PrintText(x + 140, y + height - 65, text(3687, "Two successes remove a holding."), 128);
  end_paint();
}

// ---- claim ----

bool ClaimOffered(int p) {
  if (!real_province(p) || !home_is_realm()) return false;
  const int owner = owner_of(p);
  return static_cast<int>(province[p].realm2()) == HomeRealm && owner != HomeRealm && owner != 0 &&
         province[p].contested() == 0;
}

// Costs 1 gold if the ruler or another regent of the home realm has class 4 in either class field,
// otherwise 4. The ruler's number is checked against the table before it is used as an index.
int ClaimGoldCost() {
  if (!home_is_realm()) return 4;
  const int ruler = static_cast<int>(realm[HomeRealm].regent());
  auto fits = [](int g) { return regents[g].class1() == 4 || regents[g].class2() == 4; };
  if (ruler >= 0 && ruler < REGENT_ROWS && fits(ruler)) return 1;
  for (int g = 0; g <= LAST_REGENT; ++g)
    if (g != ruler && RegentRealm(g) == HomeRealm && fits(g)) return 1;
  return 4;
}

// With an opposition of 3, a bid of 2 and a character byte of 1, the target is 3 + 10 - 2 - 1 =
// 10. The clamp holds it within 1 to 20 however high the bid.
int ClaimTarget() {
  return std::clamp(OppositionRegency + 10 - static_cast<int>(ExtraAmount) - ActingCharacterByte(52), 1, 20);
}

void ClaimSucceeded(int p) {
  if (!real_province(p) || !home_is_realm()) return;
  // Saved before the owner changes, because both the hostile act and the last record below need
  // the former owner.
  const int old = owner_of(p);
  MarkHostileAct(old, HomeRealm, 1);
  PublishMapField(MAP_PROVINCE, PF_OWNER, p, HomeRealm, 1);
  // Clearing realm2 uses the claim up, so ClaimOffered would not offer the province on this claim
  // again.
  PublishMapField(MAP_PROVINCE, PF_REALM2, p, 0, 1);
  // Unlike the two records above, this one is keyed by the home realm rather than the province,
  // and its value is the old owner.
  PublishMapField(MAP_PROVINCE, PF_MAP_CHANGED, HomeRealm, old, 1);
}

void ResolveClaimPanel(int x, int y, int height) {
  (void)height;
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = !DoneEnabled;
  // A successful claim makes ClaimOffered false at once, so an existing roll result keeps the
  // province chosen and its costs in place.
  const bool chosen = real_province(ActionProvince) && (ClaimOffered(ActionProvince) || fRollResult[0] != 0);
  if (!chosen) {
    if (!rolls_started()) SelectionCount = 0;
    return;
  }
  const int p = ActionProvince;
  ActionGoldCost = ClaimGoldCost();
  // A level 3 province with a bid of 2 costs 5 regency; the bid also lowers the target, while the
  // level affects only the price.
  ActionRegencyCost = ExtraAmount + static_cast<int>(province[p].level());
  if (!rolls_started()) SelectionCount = check_costs();
  const RollParty party = {p, 0};
  if (ThrowPanelRoll(ACTION_CLAIM, ClaimTarget(), &party, 1, x + 223, y + 40) == 1) ClaimSucceeded(p);
}

void PaintClaimPanel(int x, int y, int height) {
  begin_paint(false);
  int listed = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) listed += ClaimOffered(p);
  const bool chosen = real_province(ActionProvince) && (ClaimOffered(ActionProvince) || fRollResult[0] != 0);
  if (listed == 0 && !chosen && !rolls_started()) {
    PrintText(x, y + 19, text(3693, "No province can be claimed."), 128);
    return;
  }
  PrintTextF(x, y + 3, 128, "^F00%s", text(3644, "Province"));
  int row = 0, ry = y + 19;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    // Keeps the row of a province just won, which ClaimOffered no longer accepts, so the outcome
    // still has its province beside it.
    const bool mine = p == ActionProvince && chosen;
    if (!ClaimOffered(p) && !mine) continue;
    if (++row < FirstRow[0]) continue;
    list_row(x, ry, 135, 10, ActionProvince == p, owner_of(p), x + 16, real_province_name(p), loyalty_colour(p),
             PickProvince, p);
    ry += 16;
    if (DrawPageButtons(&FirstRow[0], listed, 15, row, x, ry)) break;
  }
  if (chosen) {
    // The bid limit brings the target to 1 when the character byte is 0: with an opposition of 3
    // it is 12, and 3 + 10 - 12 = 1.
    chance_and_bid(x + 160, y + 40, ClaimTarget(), OppositionRegency + 9);
    ShowRollOutcome(x + 223, y + 40, 1);
  }
  cost_line(x, y + height - 45);
  end_paint();
}

// The domain screen's side panel: the action bar of the action phase, the
// administration panel with its province, occupation and army lists (the
// rows and figures the administration gathered; painting changes nothing),
// and the realm filter list.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "domain/admin_panel.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/gamestate_helpers.h"
#include "domain/domain_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "gamestate/admin.h"
#include "gamestate/charstore.h"
#include "platform/safe_format.h"
#include "platform/log.h"
#include "platform/strtable.h"
#include "ui/bitmap.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

namespace {

constexpr int ROW_H = 12;
// 21 rows of 12 from y 112 end at 364, just above the totals at 368, and in the narrow panel from
// 96 they end at 348, above the buttons at 380. A longer page would paint over them.
constexpr int PROVINCE_PAGE = 21;
constexpr int ARMY_PAGE = 18;
// First list row of the wide panel (below the title and the realm box) and of
// the 192-wide panel (below the regency and treasury lines).
constexpr int WIDE_LIST_Y = 112;
constexpr int NARROW_LIST_Y = 96;
// The totals and costs under the list of the wide panel.
constexpr int TOTALS_Y = 368;

// Loaded together on the first paint that needs them and kept until reset_admin_pictures. A
// picture that could not be loaded stays empty.
struct AdminPictures {
  bool loaded = false;
  dv::Bitmap lit, dim, banner, end, shield, shield2, contest, occupied, law[3], box_clear, box_set;
};
AdminPictures g_pics;

void load_pictures() {
  if (g_pics.loaded) return;
  // Set before the loading, so a missing picture is not looked for again at every repaint.
  g_pics.loaded = true;
  auto load = [](const char* n) { return dv::load_picture(n, true, false); };
  g_pics.lit = load("UI\\DTURN_IC.PCX");
  g_pics.dim = load("UI\\DTRN2_IC.PCX");
  g_pics.banner = load("UI\\DSHLD_IC.PCX");
  g_pics.end = load("UI\\DDACT_IC.PCX");
  g_pics.shield = load("UI\\DCTRL_IC.PCX");
  g_pics.shield2 = load("UI\\DCTR2_IC.PCX");
  g_pics.contest = load("UI\\DCTST_IC.PCX");
  g_pics.occupied = load("UI\\DOCUP_IC.PCX");
  g_pics.law[0] = load("UI\\DLAW1_IC.PCX");
  g_pics.law[1] = load("UI\\DLAW2_IC.PCX");
  g_pics.law[2] = load("UI\\DLAW3_IC.PCX");
  g_pics.box_clear = load("UI\\DCHECK1.PCX");
  g_pics.box_set = load("UI\\DCHECK2.PCX");
}

// A text of the string table as a format with values, in font 2.
void say(int x, int y, int colour, int id, std::initializer_list<dv::FormatArg> args = {}) {
  SetFont(2);
  PrintTextArgs(x, y, colour, text(id), args);
}

// Centring ("^c") lifts a text by half the font's height; centred cells are
// put back on their row.
int centre_lift() {
  SetFont(2);
  return font_height() / 2;
}

// A column head centred on x, on the row at y.
void column_head(int x, int y, int id) { PrintTextF(x, y + centre_lift(), 128, "^F02^c%s", text(id)); }

// The background picture is 352 wide and a narrower panel shows its right-hand part: at width 192
// the copy starts at column 160. Without the picture a plain fill still covers what was painted
// before.
void panel_background() {
  const DomainPictures& pics = domain_pictures();
  if (pics.panel_bk)
    BlitOpaque(0, 0, pics.panel_bk, 352 - iPanelWidth, 0, iPanelWidth, 480);
  else
    fill_rect(0, 0, iPanelWidth, 480, 136);
}

void check_box(int x, int y, bool set) { blit_whole(x, y, set ? g_pics.box_set : g_pics.box_clear); }

// A check box with its region (12 x 12 over the box).
void check_box_region(int x, int y, bool set, RegionHandler h, intptr_t d1, intptr_t d2) {
  check_box(x, y, set);
  add_region(x, y, 12, 12, 0, h, d1, d2, 0, 21);
}

// The realm's name fitted into a width by the horizontal scale.
void realm_title(int x, int y, int r, int room) {
  const int rid = r >= 0 && r < REALM_COUNT ? realm[r].name : 0;
  const char* name = GetString(rid);
  // An empty name or one that begins with "~" is not shown as it stands; RealmNameText supplies
  // the title instead.
  if (!name || name[0] == '~' || !name[0]) name = RealmNameText(r);
  char probe[128];
  std::snprintf(probe, sizeof probe, "^F08%s", name ? name : "");
  const int w = TextWidth(probe);
  // The scale is a percentage, rounded down so that the text stays inside: a name 350 wide in a
  // room of 297 gets 84. A name that fits keeps 100. The format code takes three digits, hence the
  // cap of 999 below.
  const int scale = w > room && w > 0 ? std::max(1, room * 100 / w) : 100;
  PrintTextF(x, y, 128, "^X%03d^F08^N%s", std::min(scale, 999), name ? name : "");
}

// The page buttons of a list: up and down arrows beside its rows while rows
// lie above or below the page.
void page_buttons(int list, int x, int top, int rows_total, int page) {
  // Top rows count from 1. With 30 rows and a page of 21, top row 1 gives 0 + 21 < 30 and shows
  // the down arrow; at top row 10 the sum reaches 30 and the arrow goes. The signed page size
  // handed to ListPageButton gives the direction.
  const int first = ListTopRow[list];
  if (first > 1) {
    fill_rect(x, top, 12, 10, 16);
    PrintText(x + 3, top, "^F02^", 128);
    add_region(x, top, 12, 10, 0, ListPageButton, list, -page, 0, 21);
  }
  if (first - 1 + page < rows_total) {
    const int y = top + (page - 1) * ROW_H;
    fill_rect(x, y, 12, 10, 16);
    PrintText(x + 3, y, "^F02v", 128);
    add_region(x, y, 12, 10, 0, ListPageButton, list, page, 0, 21);
  }
}

// Rows count from 1, like ListTopRow. The lists must ask this before they use row_y, which gives a
// position outside the page for other rows.
bool row_shown(int list, int row, int page) {
  const int first = ListTopRow[list];
  return row >= first && row < first + page;
}

// Row 3 of a list at 112 whose top row is 1 lands on 112 + 2 * 12 = 136.
int row_y(int list, int row, int top) { return top + (row - ListTopRow[list]) * ROW_H; }

// A name squeezed by the horizontal scale when it is wider than the room.
void fitted_name(int x, int y, int colour, const char* name, int room) { PrintFittedText(x, y, colour, 2, name, room); }

// Draws the owner's shield and at most one mark over it. Being contested hides the occupation
// mark, which otherwise takes the colour of the second realm. The remap is cleared at once so that
// it doesn't tint the pictures drawn next.
void row_shield(int x, int y, int p) {
  const ProvinceRecord& pr = province[p];
  DrawRealmShield(x, y, static_cast<int>(pr.owner()));
  if (pr.contested()) {
    blit_whole(x, y, g_pics.contest);
  } else if (pr.realm2() != 0) {
    SetColourRemap(static_cast<int>(pr.realm2()) % 35);
    blit_whole(x + 1, y, g_pics.occupied);
    ClearColourRemap();
  }
}

void row_name(int y, int p, bool third_group) {
  const ProvinceRecord& pr = province[p];
  // Only a province the home realm owns or holds as second realm shows its loyalty by colour; the
  // others use the plain text colour.
  const bool ours = static_cast<int>(pr.owner()) == HomeRealm || static_cast<int>(pr.realm2()) == HomeRealm;
  const int colour = ours ? LoyaltyColour[pr.loyalty() & 3] : 128;
  PrintTextF(20, y, colour, third_group ? "^F02^T2%s" : "^F02%s", province_name(p));
  // A pillaged province is listed one level lower than its record says: level 4 with potential 7
  // reads 3/7.
  const int level = static_cast<int>(pr.level()) - (pr.pillage() ? 1 : 0);
  PrintTextF(120, y, 128, third_group ? "^F02^T2%d/%d" : "^F02%d/%d", level, static_cast<int>(pr.source_potential()));
}

// Draws the character twice, first in the plain colour and then one pixel up and left in the
// event's colour, so that the first copy shows as a shadow. A negative kind means no event and
// draws nothing.
void event_glyph(int x, int y, int p) {
  const int k = ProvinceEventKind(p);
  if (k < 0) return;
  char g[2] = {SmallDigitChars[k + 1], 0};
  char t[8];
  std::snprintf(t, sizeof t, "^F02%s", g);
  PrintText(x, y, t, 128);
  PrintText(x - 1, y - 1, t, EventColour[k]);
}

// ---- the province list (modes 0, 2 and 3) ----

void province_list(int mode, int top) {
  // The narrow panel gets only shield, name, level and event mark; the tax, loyalty and holding
  // columns need the wide one. The row figures come ready from the gathering, and a negative
  // castle, law or holding figure stands for none and is drawn as a dash.
  const bool wide = iPanelWidth >= 352;
  const std::vector<AdminProvinceRow>& list = AdministrationGathered().provinces;
  SetFont(2);
  PrintText(10, top - 11, text(1831), 128);
  if (mode != DOMAIN_PHASE_FINANCES) PrintText(118, top - 11, text(1832), 128);
  if (wide && mode == DOMAIN_PHASE_FINANCES) {
    PrintText(138, top - 11, text(1840), 128);
    for (int k = 0; k < 8; ++k) PrintText(165 + 20 * k, top - 11, text(1841 + k), 128);
  }
  if (wide && mode == DOMAIN_PHASE_PROVINCES) {
    DrawLine(146, top - 14, 208, top - 14, 128);
    column_head(177, top - 24, 1833);
    // The three tax levels over their boxes.
    column_head(158, top - 11, 3944);
    column_head(178, top - 11, 3945);
    column_head(198, top - 11, 3946);
    column_head(232, top - 22, 1837);
    column_head(232, top - 11, 1838);
    column_head(268, top - 22, 3947);
    column_head(268, top - 11, 3948);
    PrintTextF(300, top - 11, 128, "^F02^L%s", text(1839));
  }
  // The rows as the administration gathered them.
  const int rows = static_cast<int>(list.size());
  for (int i = 0; i < rows; ++i) {
    const AdminProvinceRow& row = list[i];
    // Counts from 1 to match both ListTopRow and TaxRevealCount: at a reveal count of 3, rows 1 to
    // 3 show their collected tax.
    const int n = i + 1;
    const int p = row.province;
    const ProvinceRecord& pr = province[p];
    const bool owns = static_cast<int>(pr.owner()) == HomeRealm;
    const bool occ = static_cast<int>(pr.realm2()) == HomeRealm;
    const bool pillaged = pr.pillage() != 0;
    if (!row_shown(0, n, PROVINCE_PAGE)) continue;
    const int y = row_y(0, n, top);
    if (iPanelWidth >= 192) {
      row_shield(6, y, p);
      row_name(y, p, row.group == 2);
    }
    if (wide && mode == DOMAIN_PHASE_PROVINCES) {
      const bool mine = owns || occ;
      // Tax can be set only where the home realm owns or occupies the province and it is neither
      // contested nor pillaged. Elsewhere three dashes stand in for the boxes and no region is
      // added, so a click there changes no tax level.
      if (!pr.contested() && !pillaged && mine) {
        for (int l = 0; l < 3; ++l) {
          check_box(153 + 20 * l, y, static_cast<int>(pr.TaxLevel()) == l);
          add_region(145 + 20 * l, y - 2, 30, 12, 0, AdjTaxLevel, p, l, 0, 21);
        }
      } else {
        for (int l = 0; l < 3; ++l) PrintTextF(158 + 20 * l, y + centre_lift(), pillaged ? 112 : 128, "^F02^c-");
      }
      if (!mine) {
        PrintTextF(238, y, 128, "^F02-");
      } else {
        PrintTextF(244, y, 128, "^F02^L%d", static_cast<int>(row.loyalty_step));
        // An occupier is measured by its units, an owner by its law holdings.
        const int support = occ ? row.units : row.law;
        const int L = static_cast<int>(pr.level());
        // Support is compared with half the level and then with the whole. Doubling it avoids
        // rounding the half: at level 5, support 2 gives 4 < 5 and the first picture, support 3 or
        // 4 the second, and 5 or more the third.
        blit_whole(220, y, g_pics.law[2 * support < L ? 0 : support < L ? 1 : 2]);
      }
      // Claims coming in count only while the claim is marked, claims going out always: with 3 in
      // and 1 out the cell shows 2 when marked and -1 when not.
      const int c = (pr.law_claim() ? row.claims_in : 0) - row.claims_out;
      if (pillaged) {
        PrintTextF(268, y + centre_lift(), 112, "^F02^c-");
      } else if (row.home_law < 0) {
        if (row.rival_law < 0 || c == 0)
          PrintTextF(268, y + centre_lift(), 128, "^F02^c-");
        else
          PrintTextF(268, y + centre_lift(), 112, "^F02^c%d", c);
      } else {
        check_box_region(269, y, pr.law_claim() != 0, ToggleLawClaim, p, 0);
        PrintTextF(267, y, pr.law_claim() || row.rival_law < 0 ? 128 : 112, "^F02^L%d", c);
      }
      // A pillaged province shows P in place of its tax. The other figures stay greyed until the
      // collection has begun.
      if (pillaged)
        PrintTextF(300, y, 112, "^F02^LP");
      else
        PrintTextF(300, y, 128, TaxRevealCount == 0 && !fTaxReveal ? "^F02^T2^L%d" : "^F02^L%d",
                   static_cast<int>(row.tax));
    }
    if (wide && mode == DOMAIN_PHASE_FINANCES) {
      if (occ)
        check_box(150, y, true);
      else
        PrintTextF(158, y, 128, "^F02^L-");
      // An unmarked castle is shown greyed and one lower than it stands: castle 3 reads 2 beside
      // an empty box. A negative figure means no castle and so no box.
      if (row.castle < 0) {
        PrintTextF(176, y, 128, "^F02^L-");
      } else {
        check_box_region(176, y, pr.upkeep_mark() != 0, ToggleCastleUpkeep, p, 0);
        PrintTextF(174, y, pr.upkeep_mark() ? 128 : 120, "^F02^L%d", row.castle - (pr.upkeep_mark() ? 0 : 1));
      }
      const int32_t cols[4] = {row.law, row.temple, row.guild, row.source};
      for (int k = 0; k < 4; ++k) {
        if (cols[k] < 0)
          PrintTextF(200 + 20 * k, y, 128, "^F02^L-");
        else
          PrintTextF(200 + 20 * k, y, 128, "^F02^L%d", static_cast<int>(cols[k]));
      }
      PrintTextF(280, y, 128, "^F02^L%d", static_cast<int>(row.regency));
      // A row the reveal has not reached shows the average, greyed.
      PrintTextF(300, y, 128, TaxRevealCount < n ? "^F02^T2^L%d" : "^F02^L%d", static_cast<int>(row.tax));
    }
    // Tests for the two exact widths, so no event mark is drawn at any other width. In the
    // administration phase the mark stands beside the level, in the others near the right edge.
    if (iPanelWidth == 352 || iPanelWidth == 192) event_glyph(mode == DOMAIN_PHASE_ADMIN ? 145 : 306, y, p);
  }
  if (iPanelWidth >= 192) page_buttons(0, wide ? 334 : 176, top, rows, PROVINCE_PAGE);
  if (wide) {
    DarkenRect(280, TOTALS_Y - 2, 25, 1);
    say(190, TOTALS_Y + 1, 128, TaxRevealCount == 0 && !fTaxReveal ? 1850 : 1849, {TaxTotal});
  }
}

// ---- the occupation list (mode 4) ----

void occupation_list(int top) {
  // Only a province owned by the home realm offers the occupation box, and the contest and pillage
  // boxes appear once the home realm is also its second realm. The three handlers change the
  // province record; the list shows the result at the next paint.
  const AdminGathering& gathered = AdministrationGathered();
  SetFont(2);
  PrintText(10, top - 11, text(1831), 128);
  PrintText(118, top - 11, text(1832), 128);
  column_head(180, top - 22, 3949);
  column_head(180, top - 11, 3950);
  column_head(220, top - 33, 3951);
  column_head(220, top - 22, 3952);
  column_head(220, top - 11, 3953);
  column_head(260, top - 22, 3954);
  column_head(260, top - 11, 3955);
  PrintTextF(300, top - 11, 128, "^F02^L%s", text(3956));
  // The rows of the page, of those the administration gathered.
  for (const AdminOccupationRow& row : gathered.occupations) {
    // The position comes from the row's own number and not from its place in the vector; for the
    // same reason the page buttons below use occupation_rows and not the vector's size.
    if (!row_shown(2, row.row, PROVINCE_PAGE)) continue;
    const int p = row.province;
    const ProvinceRecord& pr = province[p];
    const bool owns = static_cast<int>(pr.owner()) == HomeRealm;
    const bool occ = static_cast<int>(pr.realm2()) == HomeRealm;
    const int y = row_y(2, row.row, top);
    row_shield(6, y, p);
    row_name(y, p, false);
    const int second = static_cast<int>(pr.realm2());
    // A province the home realm owns but another realm holds as second realm gets a dash, since
    // its occupation is not the home realm's to switch.
    if (owns && (second == 0 || second == HomeRealm))
      check_box_region(176, y, occ, ToggleOccupation, p, 0);
    else
      PrintTextF(180, y + centre_lift(), 128, "^F02^c-");
    if (occ) {
      check_box_region(216, y, pr.contest() != 0, ToggleContest, p, 0);
      check_box_region(256, y, pr.pillage() != 0, TogglePillage, p, 0);
    } else {
      PrintTextF(220, y + centre_lift(), 128, "^F02^c-");
      PrintTextF(260, y + centre_lift(), 128, "^F02^c-");
    }
    // Only pillage brings in anything in this list, so the other rows show no amount.
    if (pr.pillage())
      PrintTextF(300, y, 128, "^F02^L%d", static_cast<int>(row.tax));
    else
      PrintTextF(300, y, 128, "^F02^L-");
  }
  page_buttons(2, 334, top, gathered.occupation_rows, PROVINCE_PAGE);
}

// ---- the army list (mode 5) ----

void army_list(int top) {
  // Each unit can be paid in gold or in regency, each with its own box. A unit with neither mark
  // has its name in the dimmer colour.
  const std::vector<AdminArmyRow>& list = AdministrationGathered().armies;
  SetFont(2);
  PrintText(10, top - 11, text(1853), 128);
  PrintText(124, top - 11, text(1854), 128);
  column_head(225, top - 22, 1855);
  column_head(225, top - 11, 1856);
  column_head(262, top - 22, 1855);
  column_head(262, top - 11, 1857);
  column_head(297, top - 22, 1858);
  column_head(297, top - 11, 1859);
  const int rows = static_cast<int>(list.size());
  for (int i = 0; i < rows; ++i) {
    const int n = i + 1;
    if (!row_shown(1, n, ARMY_PAGE)) continue;
    const int u = list[i].unit;
    const UnitRecord& x = units[u];
    const int gold = UnitTypeUpkeep(static_cast<int>(x.Icon()));
    const int extra = static_cast<int>(x.realm2());
    const int y = row_y(1, n, top);
    const bool paid = x.upkeep_gold() || x.upkeep_regency();
    // The head of a stack shows the province; the units behind it are indented beside a short line
    // and leave the province out. Their name gets 104 instead of 111, which makes up for the 7
    // pixels of indent.
    const bool follower = u != list[i].head;
    if (follower) DrawLine(13, y + 2, 13, y + 6, 128);
    fitted_name(follower ? 17 : 10, y, paid ? 128 : 120, UnitDisplayName(u), follower ? 104 : 111);
    if (!follower) {
      const int p = static_cast<int>(x.province());
      // The province number is used as an index for both the name and the loyalty colour, so a
      // unit outside 1..LAST_PROVINCE shows no place.
      if (p >= 1 && p <= LAST_PROVINCE)
        PrintTextF(124, y, LoyaltyColour[province[p].loyalty() & 3], "^F02%s", province_name(p));
    }
    // A unit that costs nothing either way gets dashes and no boxes.
    if (gold == 0 && extra == 0) {
      PrintTextF(220, y + centre_lift(), 128, "^F02^c-");
      PrintTextF(260, y, 128, "^F02^L-");
      PrintTextF(300, y, 128, "^F02^L-");
    } else {
      // The type's gold upkeep comes first; the unit's realm2 value is the price only when the
      // type has none. The regency price is five times that: 2 gold or 10 regency.
      const int w = gold != 0 ? gold : extra;
      PrintTextF(220, y + centre_lift(), 128, x.upkeep_gold() ? "^F02^c%d" : "^F02^T2^c%d", w);
      // The last value tells SetUnitUpkeepMark which mark is meant: 0 gold and 1 regency for a
      // price that comes from the type, 2 gold and 3 regency for one that comes from realm2.
      check_box_region(228, y, x.upkeep_gold() != 0, SetUnitUpkeepMark, u, gold != 0 ? 0 : 2);
      PrintTextF(260, y, 128, x.upkeep_regency() ? "^F02^L%d" : "^F02^T2^L%d", 5 * w);
      check_box_region(265, y, x.upkeep_regency() != 0, SetUnitUpkeepMark, u, gold != 0 ? 1 : 3);
      const int colour = x.upkeep_gold() || x.upkeep_regency() ? 128 : 120;
      // The last column repeats the price only when it is paid in gold; a unit paid in regency
      // shows a dash here.
      if (x.upkeep_gold())
        PrintTextF(300, y, colour, "^F02^L%d", w);
      else
        PrintTextF(300, y, colour, "^F02^L-");
    }
  }
  page_buttons(1, 334, top, rows, ARMY_PAGE);
  DarkenRect(190, TOTALS_Y - 2, 144, 1);
  say(190, TOTALS_Y + 1, 128, 1860, {UnitGoldUpkeep});
}

// Six buttons in two rows of three, cut from the lit or the dim sheet, which have the same layout:
// button 4 is column 1 of row 1, at x 57, y 426. Only pictures are drawn here, with no regions.
void admin_buttons() {
  for (int i = 0; i < 6; ++i) {
    const int c = i % 3, r = i / 3;
    const int x = 9 + 48 * c, y = r == 0 ? 380 : 426;
    // The last button is Collect while the collection is offered.
    const bool lit = AdminButtonLit[i] || (i == 5 && AdminButtonLit[0] && !fTaxReveal && !fTutorialGame);
    const dv::Bitmap& sheet = lit ? g_pics.lit : g_pics.dim;
    if (sheet) BlitOpaque(x, y, sheet, 48 * c, 46 * r, 48, 46);
  }
  // Drawn after the loop because it covers the sixth button once the reveal has shown every row.
  // The left half of the picture is the lit state, the right half the unlit one.
  if (fTaxReveal && TaxRevealCount >= TaxRowIndex && g_pics.end)
    BlitOpaque(103, 424, g_pics.end, AdminButtonLit[5] ? 0 : 48, 0, 48, 46);
}

}  // namespace

// A negative realm draws nothing, and realms from FIRST_POWER up have a shield of their own. The
// 35 colours repeat, so realm 40 has the colour of realm 5.
void DrawRealmShield(int x, int y, int r) {
  if (r < 0) return;
  // The advisors' pages draw shields before any administration is painted.
  load_pictures();
  SetColourRemap(r % 35);
  blit_whole(x, y, r >= FIRST_POWER ? g_pics.shield2 : g_pics.shield);
  ClearColourRemap();
}

// Every paint adds its regions again, so the old ones have to go first or they would pile up and
// answer where nothing is drawn any more. A handler newly used in the administration panel or the
// realm filter has to join this list.
void DeleteAdminRegions() {
  for (RegionHandler h : {AdjTaxLevel, ToggleCastleUpkeep, ToggleLawClaim, ToggleOccupation, ToggleContest,
                          TogglePillage, SetUnitUpkeepMark, AdjustCourtLevel, AskRaiseRegencyCap, ToggleRealmUnitMark,
                          ToggleRealmHoldingMark, ListPageButton})
    del_regions(h, -1);
}

void PaintAdministration() {
  load_pictures();
  // HomeRealm indexes the realm table below, so without a valid home realm nothing is painted.
  if (HomeRealm < 1 || HomeRealm >= MATRIX_COLUMNS) return;
  const int mode = iDomainPhase;
  panel_background();
  const RealmRecord& home = realm[HomeRealm];
  const bool wide = iPanelWidth >= 352;
  // The buttons, the realm's banner and title, and the regent's name.
  if (iPanelWidth >= 192) {
    admin_buttons();
    SetColourRemap(HomeRealm % 35);
    blit_whole(7, 4, g_pics.banner);
    ClearColourRemap();
    realm_title(10, 5, HomeRealm, iPanelWidth - 55);
    const std::string regent = RegentName(ActingRegent);
    if (!regent.empty()) PrintTextF(10, 33, 60, "^F02^l142%s", regent.c_str());
  }
  // The narrow panel's regency and treasury.
  if (iPanelWidth == 192) {
    SetFont(2);
    // Shows what is left after the regency set aside for upkeep: 40 held with 6 marked reads 34.
    // The treasury line is the plain amount.
    say(50, 48, 128, 3942, {static_cast<int>(home.regency) - RegencyForUpkeep});
    say(50, 60, 128, 3943, {static_cast<int>(home.treasury)});
    DarkenRect(8, 72, 144, 1);
  }
  // The lists.
  const int top = wide ? WIDE_LIST_Y : NARROW_LIST_Y;
  if (mode == DOMAIN_PHASE_ADMIN || mode == DOMAIN_PHASE_FINANCES || mode == DOMAIN_PHASE_PROVINCES)
    province_list(mode, top);
  if (mode == DOMAIN_PHASE_OCCUPATIONS && wide) occupation_list(top);
  // The pillage and trade totals.
  if (wide) {
    // The finances phase puts both totals on one line, because its list of costs starts at y 393,
    // where the trade total stands in the other phases.
    if (mode == DOMAIN_PHASE_FINANCES) {
      say(190, TOTALS_Y + 13, 128, 3957, {PillageTotal + TradeTotal});
    } else {
      say(190, TOTALS_Y + 13, 128, 3958, {PillageTotal});
      say(190, TOTALS_Y + 25, 128, 1852, {TradeTotal});
    }
  }
  // The army list in mode 5.
  if (mode == DOMAIN_PHASE_ARMIES && wide) army_list(top);
  // Costs, income, treasury and regency: the administration's tally.
  const AdminTally& tally = AdministrationGathered().tally;
  const int t = tally.tribute;
  const int court = tally.court;
  const int maint = tally.maint;
  if (wide) {
    SetFont(2);
    if (mode == DOMAIN_PHASE_FINANCES) {
      const int y0 = TOTALS_Y + 25;
      // The castle and occupation columns' brackets lead to their costs.
      DrawLine(173, TOTALS_Y - 2, 173, y0 + 5, 128);
      DrawLine(173, y0 + 5, 182, y0 + 5, 128);
      DrawLine(154, TOTALS_Y - 2, 154, y0 + 17, 128);
      DrawLine(154, y0 + 17, 182, y0 + 17, 128);
      say(190, y0, 128, 1861, {static_cast<int>(CastlesKept)});
      say(190, y0 + 12, 128, 1862, {static_cast<int>(OccupiedProvinceCount)});
      say(190, y0 + 24, 128, 1863, {maint});
      say(190, y0 + 36, 128, 3959, {t});
      // The names of the court levels are consecutive strings, and the same level indexes
      // CourtCost, so the tally's court has to stay within that table.
      const int court_text = 3826 + court;
      say(190, y0 + 48, 128, 1864, {text(court_text), static_cast<int>(CourtCost[court])});
      // The court can be raised below level 4 and lowered above 0. At either end a filled box
      // replaces the sign and no region is added.
      if (home.court() < 4) {
        PrintText(267, y0 + 46, "^F02+", 128);
        add_region(265, y0 + 46, 10, 10, 0, AdjustCourtLevel, 1, 0, 0, 21);
      } else {
        fill_rect(265, y0 + 48, 8, 8, 16);
      }
      if (home.court() > 0) {
        PrintText(277, y0 + 46, "^F02-", 128);
        add_region(275, y0 + 46, 10, 10, 0, AdjustCourtLevel, -1, 0, 0, 21);
      } else {
        fill_rect(276, y0 + 48, 8, 8, 16);
      }
    } else {
      say(190, TOTALS_Y + 37, 128, 1865, {static_cast<int>(AdminCosts)});
    }
  }
  // Regency.
  {
    const int b = tally.regency_bonus, cap = tally.regency_cap;
    const int g = ActingRegent;
    if (wide) {
      SetFont(2);
      say(190, 9, 128, 1866, {static_cast<int>(home.regency) - RegencyForUpkeep});
      // This line compares the total with cap plus bonus, while the next one compares it with the
      // cap alone. With cap 20, bonus 5 and a total of 22 it picks 1867, as 22 < 25, and the cap
      // line picks 1872, as 22 is not below 20.
      say(190, 21, 128, ProvinceRegencyTotal < cap + b ? 1867 : 1868, {ProvinceRegencyTotal});
      const int cap_text =
          b == 0 ? (ProvinceRegencyTotal < cap ? 1869 : 1870) : (ProvinceRegencyTotal < cap ? 1871 : 1872);
      const std::string cap_line =
          b == 0 ? dv::SafeFormat(text(cap_text), {cap}) : dv::SafeFormat(text(cap_text), {cap, cap + b});
      SetFont(2);
      PrintText(190, 33, cap_line.c_str(), 128);
      const int own = static_cast<int>(home.regent());
      // The plus sign is offered only while the realm's own regent is acting, the cap is below 99,
      // and the new cap is below the regency held and within what the turn leaves. Cap 20
      // therefore needs at least 22 regency and an AdminRegency of 21. AskRaiseRegencyCap tests
      // the cap and the regency held again.
      if (g == own && cap + 1 < home.regency && cap + 1 <= AdminRegency && cap < 99) {
        fill_rect(305, 31, 8, 8, 16);
        PrintText(306, 30, "^F02+", 128);
        add_region(305, 31, 8, 8, 0, AskRaiseRegencyCap, 0, 0, 0, 21);
      }
      say(190, 48, 128, 1873, {AdminRegency});
      say(190, 65, 128, 1874, {static_cast<int>(home.treasury)});
      // The phase titles are consecutive strings, so the order of these phase values has to match
      // them.
      if (mode >= DOMAIN_PHASE_FINANCES && mode <= DOMAIN_PHASE_ARMIES)
        PrintTextF(10, 62, 128, "^F11%s", text(3799 + mode));
    }
  }
  // The treasury after the turn; "collecting" while the reveal runs.
  if (wide) {
    DarkenRect(190, 452, 150, 1);
    say(190, 456, 128, TaxRevealCount < TaxRowIndex ? 1877 : 1876, {AdminTreasury});
    DarkenRect(190, 468, 150, 1);
  }
}

void PaintRealmFilter() {
  load_pictures();
  panel_background();
  // The columns are laid out for the full width alone; at any other width only the background is
  // painted.
  if (iPanelWidth != 352) return;
  SetFont(2);
  PrintTextF(10, 5, 128, "^F11%s", text(1816));
  PrintTextF(12, 36, 128, "^F02%s", text(3939));
  // The column heads over their boxes.
  column_head(122, 38, 1819);
  column_head(141, 38, 1820);
  DarkenRect(8, 44, 144, 1);
  int y = 48;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    if (!realm[r].in_play() || r == WILD_REALM) continue;
    DrawRealmShield(8, y, r);
    // Without a home realm there is no relation to look up, so the level is 0. The clamp below
    // keeps the index inside the six colours used.
    const int level = HomeRealm >= 1 ? RelationLevel(HomeRealm, r) : 0;
    const char* name = GetString(realm[r].name);
    if (!name || !name[0] || name[0] == '~') name = RealmNameText(r);
    fitted_name(22, y, RelationNameColour[std::clamp(level, 0, 5)], name ? name : "", 92);
    check_box_region(117, y, realm[r].units_shown() != 0, ToggleRealmUnitMark, r, 0);
    check_box_region(136, y, realm[r].holdings_shown() != 0, ToggleRealmHoldingMark, r, 0);
    y += ROW_H;
    // Rows start at 48 and the last may stand at 420, which makes room for 32; a realm beyond that
    // is not listed. The right-hand list has the same limit, and both stay clear of the line at
    // 432.
    if (y > 420) break;
  }
  PrintTextF(168, 36, 128, "^F02%s", text(3940));
  column_head(305, 38, 1820);
  DarkenRect(162, 44, 180, 1);
  y = 48;
  for (int r = FIRST_POWER; r < REALM_COUNT; ++r) {
    if (!realm[r].in_play()) continue;
    DrawRealmShield(162, y, r);
    const char* name = GetString(realm[r].name);
    if (!name || !name[0]) name = RealmNameText(r);
    char probe[96];
    std::snprintf(probe, sizeof probe, "^F02%s", name);
    // A name up to 112 wide keeps the normal font. A longer one changes to the small font and is
    // squeezed only if it is still over 120: a width of 150 gives 12000 / 150 = 80 percent.
    if (TextWidth(probe) <= 112) {
      PrintTextF(176, y, 128, "^F02%s", name);
    } else {
      // The small font, and squeezed when even that is too wide.
      std::snprintf(probe, sizeof probe, "^F21%s", name);
      const int w = TextWidth(probe);
      const int scale = w > 120 && w > 0 ? std::max(1, 12000 / w) : 100;
      PrintTextF(176, y, 128, "^X%03d^F21%s", scale, name);
    }
    check_box_region(300, y, realm[r].holdings_shown() != 0, ToggleRealmHoldingMark, r, 0);
    y += ROW_H;
    if (y > 420) break;
  }
  // Bit 1 stands for the realms' unit marks, bit 2 for their holdings and bit 4 for the holdings
  // in the right-hand list. The lower row shows each bit reversed, so one box of each pair is set.
  // The handlers get 0 or -35 in place of a realm number to mean a whole column, then 1 to mark or
  // 0 to clear.
  const uint16_t all = RealmFilterAllMarks();
  DarkenRect(8, 432, 334, 1);
  PrintTextF(10, 436, 128, "^F02%s", text(1822));
  check_box_region(117, 436, all & 1, ToggleRealmUnitMark, 0, 1);
  check_box_region(136, 436, all & 2, ToggleRealmHoldingMark, 0, 1);
  check_box_region(300, 436, all & 4, ToggleRealmHoldingMark, -35, 1);
  PrintTextF(10, 452, 128, "^F02%s", text(1823));
  check_box_region(117, 452, !(all & 1), ToggleRealmUnitMark, 0, 0);
  check_box_region(136, 452, !(all & 2), ToggleRealmHoldingMark, 0, 0);
  check_box_region(300, 452, !(all & 4), ToggleRealmHoldingMark, -35, 0);
  DarkenRect(8, 464, 334, 1);
  PrintTextF(10, 468, 128, "^F02%s", text(3941));
}

// Three layouts by rules level: 6 buttons, 10 buttons, or the full grid of 18. Only the icons and
// texts are drawn here; no region is added.
void PaintActionBar() {
  load_pictures();
  panel_background();
  const DomainPictures& pics = domain_pictures();
  const int level = RulesLevel();
  auto icon = [&](int code, int x, int y, int sx, int sy, int h) {
    // Enabled actions come from the first sheet, the others from the second. A code outside the
    // table counts as not enabled.
    const dv::Bitmap& sheet = code >= 0 && code < ACTION_CODES && ActionEnabled[code] ? pics.bar[0] : pics.bar[1];
    if (sheet) BlitOpaque(x, y, sheet, sx, sy, 48, h);
  };
  SetFont(21);
  if (level == 0) {
    // The arrays run in step: entry k names the action, the height of its label and the k-th strip
    // of the sheet. Inserting an action shifts everything after it, in the picture too.
    static const int codes[6] = {1, 6, 7, 11, 13, 15};
    static const int ys[6] = {132, 188, 249, 300, 356, 412};
    for (int k = 0; k < 6; ++k) {
      icon(codes[k], 9, 120 + 56 * k, 0, 56 * k, 46);
      PrintTextF(58, ys[k], 128, "^F21%s", text(3929 + k));
    }
  } else if (level == 1) {
    static const int codes[10] = {1, 3, 5, 6, 7, 11, 13, 15, 17, 18};
    // These labels are not consecutive, because the level 0 actions keep their texts from
    // 3929..3934 and the four added ones use 3935..3938.
    static const int labels[10] = {3929, 3935, 3936, 3930, 3931, 3932, 3933, 3934, 3937, 3938};
    static const int ys[10] = {74, 115, 156, 197, 243, 279, 320, 361, 402, 438};
    for (int k = 0; k < 10; ++k) {
      icon(codes[k], 9, 64 + 41 * k, 0, 41 * k, 41);
      PrintTextF(58, ys[k], 128, "^F21%s", text(labels[k]));
    }
  } else {
    // Codes 1 to 18 fill the grid row by row: row 8, column 1 gives 2 * 8 + 1 + 1 = 18. The last
    // row starts at 432 and ends at 478, inside the 480 high panel.
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 2; ++c) icon(2 * r + c + 1, 9 + 48 * c, 64 + 46 * r, 48 * c, 46 * r, 46);
  }
  SetColourRemap(HomeRealm % 35);
  blit_whole(5, 1, g_pics.banner);
  ClearColourRemap();
  realm_title(8, 1, HomeRealm, 94);
  // Comes last, because the header repaints a band from y 28 that covers the lower part of the
  // banner.
  PaintActionHeader(-1);
}

// Repaints only the header band, so it can follow a change of action without drawing the whole
// bar. A code of -1 means no action and shows the turn and round.
void PaintActionHeader(int code) {
  if (HomeRealm < 1 || HomeRealm >= REALM_COUNT) return;
  load_pictures();
  const bool l0 = RulesLevel() == 0;
  const DomainPictures& pics = domain_pictures();
  if (pics.panel_bk) BlitOpaque(0, 28, pics.panel_bk, 352 - iPanelWidth, 28, iPanelWidth, l0 ? 77 : 35);
  SetColourRemap(HomeRealm % 35);
  // Puts back the part of the banner that the band has just covered: the banner stands at y 1, so
  // screen row 28 is its row 27.
  if (g_pics.banner) BlitBitmap(5, 28, g_pics.banner, 0, 27, 48, 21);
  ClearColourRemap();
  DarkenRect(8, 26, 97, 1);
  if (l0) {
    DarkenRect(8, 85, 97, 1);
    DarkenRect(8, 105, 97, 1);
  }
  const RealmRecord& r = realm[HomeRealm];
  SetFont(2);
  // Text is placed by its top: every line, the round's included, stays inside
  // the band just repainted (28..104 at rules level 0, 28..62 above), one line
  // apart, so that no line touches another or keeps an old one behind it.
  if (l0) {
    say(8, 45, 128, 1807, {static_cast<int>(r.regency)});
    say(8, 57, 128, 1808, {static_cast<int>(r.treasury)});
  } else {
    say(7, 28, 128, 3926, {});
    say(8, 29, 128, 3927, {static_cast<int>(r.regency)});
    say(8, 40, 128, 1808, {static_cast<int>(r.treasury)});
  }
  const int sy = l0 ? 90 : 51;
  // Each round its own hue.
  static const int round_colour[5] = {0, 184, 60, 112, 90};
  // The clamp keeps a round outside 0..4 from reading past the table.
  const int rc = round_colour[std::clamp<int>(ActionTurn, 0, 4)];
  // The line ends at the panel's edge: a longer text is squeezed to fit.
  // After the third round (round 4 of the count) the turn's line would
  // name a round that never comes: the rounds' own line says they are over.
  const int room = std::max(20, static_cast<int>(iPanelWidth) - 55 - 4);
  auto line = [&](int colour, int id, std::initializer_list<dv::FormatArg> args) {
    fitted_name(55, sy, colour, dv::SafeFormat(text(id), args).c_str(), room);
  };
  // The first match wins: the acting character's state comes before the action, and the action
  // before the round. With iTurn 0 and ActionTurn 2 the turn line gets the values 1 and 2, as
  // turns are stored from 0. ActionTurn 4 goes on to the last line.
  if (ActingCharacterState == 1)
    line(90, 3928, {});
  else if (code == ACTION_ROAD || code == ACTION_CHOOSE_REGENT || code == ACTION_MUSTER)
    line(90, 1813, {});
  else if (code == -1 && ActionTurn < 4)
    line(rc, 1812, {static_cast<int>(iTurn) + 1, static_cast<int>(ActionTurn)});
  else
    line(rc, 1815, {text(3769 + std::clamp<int>(ActionTurn, 0, 4))});
}

// The regions go first whatever the phase, so a phase that paints nothing here leaves none behind.
// The realm filter takes the place of the administration in each of its phases.
// PaintAdministration reads iDomainPhase and not this argument, so the two have to agree.
void PaintDomainSidePanel(int phase) {
  DeleteAdminRegions();
  if (phase == DOMAIN_PHASE_MAP) {
    PaintActionBar();
  } else if (phase == DOMAIN_PHASE_ADMIN || (phase >= DOMAIN_PHASE_FINANCES && phase <= DOMAIN_PHASE_ARMIES)) {
    if (fRealmFilter)
      PaintRealmFilter();
    else
      PaintAdministration();
  }
}

namespace dv {
// A fresh value drops the bitmaps and also clears loaded, so the next paint loads the pictures
// again.
void reset_admin_pictures() { g_pics = AdminPictures{}; }
}  // namespace dv

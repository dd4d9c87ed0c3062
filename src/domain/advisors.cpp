/*
 * Shows the advisors' chamber, the pages its buttons open and the event dialog. OpenAdvisors
 * counts the realms' figures into ReportStats, loads the pictures for the home realm's court and
 * opens the chamber's menu, whose painter PaintAdvisors moves the animations and lays down the
 * button regions. A click reaches AdvisorButton, which stores the button in iAdvisorButton, closes
 * the chamber's menu and opens a page; the page painters read that number and ReportStats, and
 * CloseReportPage leads back to the chamber. Button 11 leaves it instead. The event dialog runs
 * apart from this but borrows ReportText and iCourtRace.
 */
#include "domain/advisors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "domain/admin_panel.h"
#include "gamestate/arrival.h"
#include "gamestate/domain_dice.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/view_random.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/flc_player.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

ReportStatsRecord ReportStats;
// The last button pressed, 0 to 11. It selects the page in PaintReportPage and is added to text
// numbers for the headings, so it must be set before a page's menu opens.
int32_t iAdvisorButton = 0;
// Shared by report pages 0 to 3 and the event dialog: opening either one overwrites the text of
// the other.
char ReportText[REPORT_TEXT_SIZE] = "";
char AdviceText[REPORT_TEXT_SIZE] = "";
// Index into kCourts, 0 to 2, set by OpenAdvisors; the event dialog also picks its portraits by
// it.
int32_t iCourtRace = 0;

namespace {

constexpr int MENU_GAME_ICON = 7;
constexpr int COLOUR_DIM = 134;
// Enter leaves the chamber as its exit button does.
constexpr int VK_ENTER = 0x0D;

// The pictures of one court: the background, four advisor animations with their screen positions,
// and a torch animation that is null where the court has none.
struct CourtLayout {
  const char* background;
  const char* advisors[4];
  int pos[4][2];
  const char* torch;
};
// The order must match the numbers CourtRace returns: 1 is the court with torches, 2 the ADVISDWF
// one, 0 serves the other realms.
const CourtLayout kCourts[3] = {
    {"UI\\ADVISORS\\ADVISORS.PCX",
     {"UI\\ADVISORS\\HCONSL01.FLC", "UI\\ADVISORS\\HGENRL01.FLC", "UI\\ADVISORS\\HWIZRD01.FLC",
      "UI\\ADVISORS\\HSPYMS01.FLC"},
     {{73, 136}, {197, 132}, {329, 141}, {459, 123}},
     nullptr},
    {"UI\\ADVISORS\\ADVISELF.PCX",
     {"UI\\ADVISORS\\ECONSL01.FLC", "UI\\ADVISORS\\EGENRL01.FLC", "UI\\ADVISORS\\EWIZRD01.FLC",
      "UI\\ADVISORS\\ESPYMS01.FLC"},
     {{81, 131}, {204, 101}, {330, 142}, {439, 129}},
     "UI\\ADVISORS\\ELFTORCH.FLC"},
    {"UI\\ADVISORS\\ADVISDWF.PCX",
     {"UI\\ADVISORS\\DCONSL01.FLC", "UI\\ADVISORS\\DGENRL01.FLC", "UI\\ADVISORS\\DWIZRD01.FLC",
      "UI\\ADVISORS\\DSPYMS01.FLC"},
     {{35, 186}, {174, 142}, {318, 152}, {464, 153}},
     nullptr},
};
const int kTorchPos[2][2] = {{34, 202}, {545, 202}};

// What the open chamber holds. The open flag is set only after the pictures are loaded, and the
// painter and the button handler do nothing while it is false; first_paint asks the next paint for
// the whole background.
struct Chamber {
  bool open = false;
  bool first_paint = true;
  dv::Bitmap background, button, pressed, exit_button;
  dv::Bitmap arrows[2][6];  // [0 up, 1 down][colour index]
  FlcAnimation advisors[4];
  FlcAnimation torches[2];
  // The tick at which each animation is next due; PaintAdvisors compares them with the current
  // tick and moves them on.
  uint32_t advisor_timer[4] = {};
  uint32_t torch_timer[2] = {};
};
Chamber& chamber() {
  static Chamber c;
  return c;
}

// Realms kept out of the relations grid, the province changes and the lists of alliances and wars.
// Of the realms 1 to 34 this leaves 31.
bool excluded(int r) { return r == 3 || r == 22 || r == 23; }
// The range is tested before the table is read, so callers may pass a number straight from a
// report row.
bool in_play(int r) { return r >= 0 && r < REALM_COUNT && realm[r].in_play(); }

// The realm's own name comes first and RealmNameText stands in when that is empty. The cast to
// unsigned char matters because toupper is undefined for negative values, which accented letters
// can give.
std::string realm_name_upper(int r) {
  std::string s = r >= 0 && r < REALM_COUNT ? text(static_cast<int>(realm[r].name)) : "";
  if (s.empty()) s = RealmNameText(r);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// With a draw of 0 to 32767 the inner part gives 100 to 299, and the scaling turns that into 18 to
// 54 ticks, about one to three seconds at 18.2 ticks a second.
uint32_t advisor_delay() { return static_cast<uint32_t>(((((view_rand() * 200) >> 15) + 100) * 182) / 1000); }

void draw_background() {
  Chamber& c = chamber();
  // The chamber covers the whole screen, its last column and row included
  // (a blit that reaches the screen's edge stops one short of it); what the
  // picture does not reach is black.
  const int w = std::min(SCREEN_W, c.background.width()), h = std::min(SCREEN_H, c.background.height());
  // Cleared only when the picture is smaller than the screen, since otherwise the row copies below
  // cover every pixel.
  if (w < SCREEN_W || h < SCREEN_H) std::memset(BackBuffer, 0, sizeof(uint8_t) * SCREEN_W * SCREEN_H);
  for (int y = 0; y < h; ++y)
    std::memcpy(BackBuffer + static_cast<size_t>(y) * SCREEN_W,
                c.background.pixels() + static_cast<size_t>(y) * c.background.width(), static_cast<size_t>(w));
  // The animations go on after the background, which would otherwise wipe out their current
  // frames.
  for (FlcAnimation& a : c.advisors)
    if (a.is_open()) a.Draw(-1, -1);
  for (FlcAnimation& t : c.torches)
    if (t.is_open()) t.Draw(-1, -1);
}

// Buttons 0 to 10 stand in a grid of four columns, 144 pixels apart across and 36 down; button 11
// has its own place at the bottom. Button 6, for example, is column 2 of row 1, at x = 40 + 288 =
// 328 and y = 56. Painting and click regions both use this, so they cannot drift apart.
void button_rect(int b, int& x, int& y, int& w, int& h) {
  if (b == 11) {
    x = 268, y = 440, w = 104, h = 24;
  } else {
    x = 40 + 144 * (b % 4), y = 20 + 36 * (b / 4), w = 128, h = 24;
  }
}

// Decides both the dimmed caption of button 6 and whether it gets a click region, so the two
// agree. A network game never offers advice, and the site number is range-checked before the table
// is read.
bool advice_available() {
  if (net_session().IsMultiPlayerGame()) return false;
  const int s = NewestAdventureSite;
  return s >= 0 && s < SITE_COUNT && AdventureSiteTable[s].state == 1;
}

// The exit button has one picture for both states, so only its caption, moved one pixel up and
// left, shows the press. A picture that failed to load is replaced by a plain bevelled box.
void draw_button(int b, bool pressed) {
  Chamber& c = chamber();
  int x, y, w, h;
  button_rect(b, x, y, w, h);
  const dv::Bitmap& pic = b == 11 ? c.exit_button : (pressed ? c.pressed : c.button);
  if (pic)
    BlitBitmap(x, y, pic, 0, 0, std::min(w, pic.width()), std::min(h, pic.height()));
  else
    draw_bevel_box(x, y, w, h, 128);
  SetFont(2);
  const int colour = b == 6 && !advice_available() ? COLOUR_DIM : COLOUR_TEXT;
  const int shift = pressed ? 1 : 0;
  PrintTextCentred(x + w / 2 - shift, y + h / 2 - shift, text(3217 + b), colour);
}

// Flags every item of the menu at once. The flag stays until the opposite call: OpenAdvisors hides
// the items and button 11 shows them again.
void set_menu7_hidden(bool hidden) {
  MenuDesc* d = menu_desc(MENU_GAME_ICON);
  if (!d || !d->items) return;
  for (int i = 0; i < d->count; ++i) {
    if (hidden)
      d->items[i].flags |= MF_HIDDEN;
    else
      d->items[i].flags &= ~MF_HIDDEN;
  }
}

// Releases the animations and pictures by assigning empty ones. It leaves menus and the domain
// phase alone, so whoever calls it deals with those, as button 11 does.
void close_chamber() {
  Chamber& c = chamber();
  for (FlcAnimation& a : c.advisors) a.Close();
  for (FlcAnimation& t : c.torches) t.Close();
  c.background = dv::Bitmap();
  c.button = c.pressed = c.exit_button = dv::Bitmap();
  for (auto& row : c.arrows)
    for (dv::Bitmap& b : row) b = dv::Bitmap();
  c.open = false;
}

// Prepares a page's three items: item 0 paints, item 1 takes item 0's size so that a click on the
// page closes it, and item 2 has no size and is there for the Escape key.
void configure_page_menu(int menu) {
  int w = 0, h = 0;
  GetItemSize(menu, 0, &w, &h);
  SetItemPos(menu, 1, 0, 0);
  SetItemSize(menu, 1, w, h);
  SetItemHandler(menu, 1, CloseReportPage, 0, 0);
  SetItemPos(menu, 2, 0, 0);
  SetItemSize(menu, 2, 0, 0);
  SetItemHandler(menu, 2, CloseReportPage, 0, VK_ESCAPE);
  MenuDesc* d = menu_desc(menu);
  if (d && d->items && d->count > 0)
    d->items[0].handler = menu == MENU_RELATIONS ? PaintRelationsGrid : PaintReportPage;
}

// The page's frame corner and size.
bool page_frame(int menu, int& x, int& y, int& w, int& h) {
  // A nonzero result means the menu has no usable position; the page painters then return -1
  // without drawing.
  if (GetItemPos(menu, 0, &x, &y) != 0) return false;
  GetItemSize(menu, 0, &w, &h);
  return true;
}

void draw_shield(int x, int y, int r) { DrawRealmShield(x, y, r); }

// A realm's name upper-cased in the font at (x, y), narrowed to the room
// before the next column when it is wider (the realms' longer names).
void realm_name_at(int x, int y, int r, int font, int room, int colour) {
  PrintFittedText(x, y, colour, font, realm_name_upper(r).c_str(), room);
}

// The space a name leaves before the next column, and the margin it keeps
// from the page's right edge.
constexpr int kNameGap = 5;
// Together with kNameGap this bounds the room handed to realm_name_at in the alliances and wars
// columns.
constexpr int kPageMargin = 8;

// The title uses the same text number as the button's caption, 3217 plus the button. The turn is
// counted from 0 inside and shown from 1.
void page_heading(int ox, int oy, int w, int intro) {
  SetFont(11);
  PrintTextCentred(ox + w / 2, oy + 20, text(3217 + iAdvisorButton), COLOUR_TITLE);
  SetFont(2);
  PrintTextArgs(ox + w - 100, oy + 12, COLOUR_TITLE, text(3234), {static_cast<int>(iTurn) + 1});
  PrintTextF(ox + 25, oy + 30, COLOUR_TEXT, "^W310^F02%s", text(intro));
}

// Four turns make a year, which starts at 551: turn 6 gives season 6 % 4 = 2 and year 6 / 4 + 551
// = 552.
void season_line(int x, int y) {
  SetFont(2);
  PrintTextArgs(x, y, COLOUR_TEXT, text(3229),
                {text(3750 + static_cast<int>(iTurn % 4)), static_cast<int>(iTurn / 4 + 551)});
}

// Draws a page whose body was read from a file beforehand. Only buttons 0 to 3 ask for a heading,
// taken from texts 3213 to 3216; the advice page begins directly with the season line.
void page_text(int ox, int oy, int h, bool heading) {
  int y = oy + 20;
  if (heading) {
    SetFont(3);
    PrintText(ox + 20, y, text(3213 + iAdvisorButton), COLOUR_TITLE);
    y += font_height() + 4;
  }
  season_line(ox + 20, y);
  y += 16;
  const char* body = iAdvisorButton == 6 ? AdviceText : ReportText;
  PrintTextF(ox + 20, y, COLOUR_TEXT, "^W310^F02%s", body);
  SetFont(2);
  PrintText(ox + 220, oy + h - 20, text(3230), COLOUR_TEXT);
}

void bar(int x, int y, int len, int h, int colour) {
  if (len > 0) fill_rect(x, y, len, h, colour);
}

// One realm's row: the score as a number, its five parts as coloured bars laid end to end, and
// beneath them a thin bar of one pixel per holding, cut at 185.
void score_row(int ox, int oy, int r, int y, int scale) {
  draw_shield(ox + 13, oy + y, r);
  realm_name_at(ox + 25, oy + y, r, 2, 127 - 25 - kNameGap, COLOUR_TEXT);
  PrintTextF(ox + 127, oy + y, COLOUR_TEXT, "%d", r >= 0 && r < 35 ? ReportStats.score[r] : 0);
  ProvinceScoreParts sums{};
  ProvinceScore(r, &sums);
  const int parts[5] = {sums.own, sums.bound, sums.allied, sums.peace, sums.special};
  static const int colours[5] = {60, 90, 64, 188, 128};
  int x = ox + 150;
  for (int i = 0; i < 5; ++i) {
    // The full scale is 185 pixels wide, so a part of 40 on a scale of 100 becomes 74 pixels. Each
    // part is rounded down on its own, so the stack can end a few pixels short.
    const int len = scale > 0 ? parts[i] * 185 / scale : 0;
    bar(x, oy + y, len, 5, colours[i]);
    x += len;
  }
  bar(ox + 150, oy + y + 5, std::min<int>(185, r >= 0 && r < 35 ? ReportStats.holdings[r] : 0), 5, 112);
}

void page_scores(int ox, int oy, int, int h) {
  int m = ReportStats.home_score;
  // An unfilled place has realm 0 and counts as nothing.
  for (const RankEntry& e : ReportStats.rank_scores) m = std::max<int>(m, e.realm ? ReportStats.score[e.realm] : 0);
  // Rounds up to the next ten, and a full ten goes one further: 47 gives 50, and 50 gives 60. With
  // no scores at all it is still 10, so score_row has a scale to divide by.
  const int s = m + 10 - (m % 10);
  SetFont(2);
  PrintText(ox + 150, oy + 69, "0", COLOUR_TEXT);
  PrintTextF(ox + 320, oy + 69, COLOUR_TEXT, "%d", s);
  PrintText(ox + 110, oy + 80, text(3237), COLOUR_TEXT);
  bar(ox + 150, oy + 82, 185, 2, COLOUR_TEXT);
  SetFont(0);
  PrintText(ox + 86, oy + 100, text(3236), COLOUR_TEXT);
  score_row(ox, oy, HomeRealm, 110, s);
  // RankRealms leaves empty places only at the end, so the first realm 0 closes the list.
  for (int i = 0; i < RANKING_PLACES && ReportStats.rank_scores[i].realm; ++i)
    score_row(ox, oy, ReportStats.rank_scores[i].realm, 135 + 20 * i, s);
  SetFont(2);
  PrintText(ox + 35, oy + h - 40, text(3238), COLOUR_TEXT);
  PrintText(ox + 35, oy + h - 30, text(3239), COLOUR_TEXT);
}

void unit_row(int ox, int oy, int r, int count, int y) {
  draw_shield(ox + 13, oy + y, r);
  realm_name_at(ox + 25, oy + y, r, 2, 127 - 25 - kNameGap, COLOUR_TEXT);
  PrintTextF(ox + 127, oy + y, COLOUR_TEXT, "%d", count);
  // One pixel per unit, cut at 200 so that a large army stays on the page; the number beside it is
  // not cut.
  bar(ox + 150, oy + y + 2, std::min(200, count), 5, 112);
}

void page_units(int ox, int oy, int, int h) {
  SetFont(0);
  PrintText(ox + 127, oy + 80, text(3242), COLOUR_TEXT);
  unit_row(ox, oy, HomeRealm, ReportStats.home_units, 90);
  for (int i = 0; i < RANKING_PLACES && ReportStats.rank_units[i].realm; ++i)
    unit_row(ox, oy, ReportStats.rank_units[i].realm, ReportStats.rank_units[i].value, 130 + 20 * i);
  SetFont(2);
  PrintText(ox + 210, oy + h - 20, text(3243), COLOUR_TEXT);
}

// The room of a name at `start` in an alliances column: up to the next
// column's shields, or the page's right edge.
int column_room(int x, int column, int start, int right) {
  // Column 0 ends at x + 190 + 13 - 5 = x + 198, so a name starting at x + 25 has 173 pixels
  // unless the right edge comes sooner.
  return std::min(x + 190 * (column + 1) + 13 - kNameGap, right) - start;
}

// The realms standing toward the row's realm at levels 5, 4 and 3.
int allies_list(int row, int x, int y, int bottom, int column, int right) {
  // The home realm's row is -1 when it was not found; y then comes back unchanged and nothing is
  // drawn.
  if (row < 0 || row >= 34) return y;
  const RelationRow& rr = ReportStats.relations[row];
  const int o = 190 * column;
  const int counts[3] = {rr.level5, rr.level4, rr.level3};
  const int colours[3] = {90, 64, 188};
  for (int k = 0; k < 3; ++k) {
    if (counts[k] == 0) continue;
    for (int b = 1; b < MATRIX_COLUMNS; ++b) {
      if (!in_play(b) || excluded(b) || b == rr.realm) continue;
      const int level = RelationLevel(b, rr.realm);
      // Level 5 also takes in anything higher, as the count in BuildReportStats does, while levels
      // 4 and 3 must match exactly.
      if (k == 0 ? level < 5 : level != 5 - k) continue;
      draw_shield(x + 18 + o, y, b);
      realm_name_at(x + 30 + o, y, b, 2, column_room(x, column, x + 30 + o, right), colours[k]);
      y += 10;
      if (y > bottom) return 0;
    }
  }
  return y;
}

void page_alliances(int ox, int oy, int w, int h) {
  const int bottom = oy + h - 30, right = ox + w - kPageMargin;
  int y = oy + 70, column = 0;
  draw_shield(ox + 13, y, HomeRealm);
  realm_name_at(ox + 25, y, HomeRealm, 3, column_room(ox, 0, ox + 25, right), COLOUR_TEXT);
  int home_row = -1;
  // The relations are sorted by their totals, so a realm's row has to be searched for and cannot
  // be reached by its number.
  for (int i = 0; i < 34; ++i)
    if (ReportStats.relations[i].realm == HomeRealm) home_row = i;
  y = allies_list(home_row, ox, y + 15, bottom, 0, right);
  for (int i = 0; i < 34 && column < 2; ++i) {
    const RelationRow& rr = ReportStats.relations[i];
    if (rr.realm == HomeRealm || !in_play(rr.realm) || excluded(rr.realm) || rr.total == 0) continue;
    // A realm's block is kept in one column: 5 pixels of gap, 15 for its name and 10 per ally, so
    // four allies need 60. If that does not fit, or the last list returned 0, the next column
    // starts; after the second one the page is full.
    if (y == 0 || y + 20 + 10 * rr.total > bottom) {
      if (++column >= 2) break;
      y = oy + 70;
    }
    y += 5;
    draw_shield(ox + 13 + 190 * column, y, rr.realm);
    const int at = ox + 25 + 190 * column;
    realm_name_at(at, y, rr.realm, 3, column_room(ox, column, at, right), COLOUR_TEXT);
    y += 15;
    y = allies_list(i, ox, y, bottom, column, right);
  }
  SetFont(2);
  PrintText(ox + 15, oy + h - 20, text(3760), COLOUR_TEXT);
}

// Lists the wars of r, moves y past them and returns the number of rows. The marks carry over
// between calls so that a realm already shown gets no list of its own.
int war_list(int r, bool marks[35], int x, int& y, int right) {
  if (r == WILD_REALM || r < 1 || r >= MATRIX_COLUMNS) return 0;
  int rows = 0;
  for (int k = 1; k < MATRIX_COLUMNS; ++k) {
    if (k == WILD_REALM || RelationLevel(r, k) != 1) continue;
    // Applies only once r has its heading. Until then a marked enemy still counts: if 1 fought 4
    // and both are marked, a war of 9 against 4 still shows as the first row of 9.
    if (marks[k] && marks[r]) continue;
    if (!marks[r]) {
      y += 5;
      draw_shield(x + 3, y, r);
      // The name ends before the words "at war with" centred at x + 173.
      char words[256];
      std::snprintf(words, sizeof words, "^F11%s", text(3758));
      const int left = x + 173 - TextWidth(words) / 2;
      realm_name_at(x + 15, y, r, 3, left - kNameGap - (x + 15), RelationColour(HomeRealm, r));
      SetFont(11);
      PrintTextCentred(x + 173, y + 9, text(3758), COLOUR_TEXT);
      marks[r] = true;
    }
    draw_shield(x + 193, y, k);
    realm_name_at(x + 205, y, k, 3, right - (x + 205), RelationColour(HomeRealm, k));
    y += 15;
    marks[k] = true;
    ++rows;
  }
  return rows;
}

void page_wars(int ox, int oy, int w, int h) {
  bool marks[35] = {};
  const int right = ox + w - kPageMargin;
  int y = oy + 70;
  int rows = war_list(HomeRealm, marks, ox + 10, y, right);
  // The home realm's wars are already listed. The first pass takes the realms it stands toward at
  // level 3 or better, the second all that remain, and the marks stop the second from repeating
  // the first.
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 1; r < MATRIX_COLUMNS && y <= oy + h - 50; ++r) {
      if (excluded(r) || marks[r]) continue;
      if (pass == 0 && (r == HomeRealm || RelationLevel(HomeRealm, r) < 3)) continue;
      rows += war_list(r, marks, ox + 10, y, right);
    }
  if (rows == 0) {
    SetFont(2);
    PrintTextF(ox + 25, y, COLOUR_TEXT, "^W310^F02%s", text(3759));
  }
  SetFont(2);
  PrintText(ox + 15, oy + h - 20, text(3760), COLOUR_TEXT);
}

void page_provinces(int ox, int oy, int, int h) {
  const RankEntry* ch = ReportStats.province_change;
  // The changes are sorted from the largest gain to the largest loss, so when both ends are zero
  // nothing has changed and the plain message is shown.
  if (ch[0].value != 0 || ch[34].value != 0) {
    SetFont(3);
    PrintText(ox + 20, oy + 70, text(3765), COLOUR_TEXT);
    PrintText(ox + 170, oy + 70, text(3766), COLOUR_TEXT);
    int y = oy + 90;
    // Gains are read from the front until the first value that is not positive.
    for (int i = 0; i < 35 && ch[i].value > 0 && y <= oy + h - 30; ++i) {
      const int r = ch[i].realm;
      if (r < 1 || r > 34 || excluded(r)) continue;
      draw_shield(ox + 18, y, r);
      realm_name_at(ox + 30, y, r, 2, 130 - 30 - kNameGap, COLOUR_TEXT);
      PrintTextF(ox + 130, y, COLOUR_TEXT, "^F02+ %d", static_cast<int>(ch[i].value));
      y += 10;
    }
    y = oy + 90;
    // Losses are read from the back, largest first. Entry 0 of the unsorted table is always zero,
    // so after sorting a zero lies between losses and gains and ends this loop.
    for (int i = 34; i >= 0 && ch[i].value != 0 && y <= oy + h - 30; --i) {
      const int r = ch[i].realm;
      if (ch[i].value > 0 || r < 1 || r > 34 || excluded(r)) continue;
      draw_shield(ox + 168, y, r);
      realm_name_at(ox + 180, y, r, 2, 280 - 180 - kNameGap, COLOUR_TEXT);
      PrintTextF(ox + 280, y, COLOUR_TEXT, "^F02- %d", static_cast<int>(-ch[i].value));
      y += 10;
    }
  } else {
    SetFont(2);
    PrintTextF(ox + 25, oy + 70, COLOUR_TEXT, "^W310^F02%s", text(3768));
  }
  SetFont(2);
  PrintText(ox + 210, oy + h - 20, text(3243), COLOUR_TEXT);
}

// Turns a colour from RelationColour into the arrow picture's index. The numbers follow the order
// of the colour names in OpenAdvisors, so 120 gives 1, the RED arrow; both lists must change
// together.
int arrow_index(int colour) {
  switch (colour) {
    case 64: return 3;
    case 90: return 4;
    case 120: return 1;
    case 142: return 5;
    case 188: return 2;
    default: return 0;
  }
}

bool compare_key_descending(const RankEntry& a, const RankEntry& b) { return a.value > b.value; }

}  // namespace

// ---- the statistics ----

const char* RealmTextStem(int r) {
  // Each realm has its own buffer, so a returned stem is not overwritten by a call for another
  // realm. A number out of range falls back to realm 0; realm 7 gives "rlm07".
  static char stems[REALM_COUNT][8];
  if (r < 0 || r >= REALM_COUNT) r = 0;
  std::snprintf(stems[r], sizeof stems[r], "rlm%02d", r);
  return stems[r];
}

int CourtRace(int r) {
  if (r == 5) return 2;
  if (r == 28 || r == 33) return 1;
  return 0;
}

// The colour for realm b as seen from realm a. Order decides: with b's regard for a at 20, the
// result is 142 even when b's level toward a is 4.
int RelationColour(int a, int b) {
  if (a < 0 || a >= REALM_COUNT || b < 0 || b >= REALM_COUNT) return 0;
  if (a == b) return RelationNameColour[5];
  // War either way shows first, then a low regard of b for a, then b's
  // stand toward a.
  if (RelationLevel(a, b) == 1 || RelationLevel(b, a) == 1) return 120;
  // The check on a is needed because it indexes the columns of the table, which are bounded by
  // MATRIX_COLUMNS and not by REALM_COUNT.
  if (a < MATRIX_COLUMNS && RealmReaction[b][a] < 25) return 142;
  return RelationNameColour[std::clamp(RelationLevel(b, a), 0, 5)];
}

// Fills each place with the largest value strictly below the one before. Values 8, 8 and 5
// therefore give two places, 8 for the lower-numbered realm and then 5. Zero is never ranked, and
// the home realm is left out because the pages give it a row of its own.
void RankRealms(const int16_t values[35], RankEntry out[RANKING_PLACES]) {
  int previous = 9999;
  for (int place = 0; place < RANKING_PLACES; ++place) {
    out[place] = RankEntry{};
    int best_realm = 0, best = 0;
    for (int r = 1; r < MATRIX_COLUMNS; ++r) {
      if (r == HomeRealm) continue;
      const int v = values[r];
      if (v > best && v < previous) best = v, best_realm = r;
    }
    // The place keeps realm 0, and so do all after it because the bound no longer moves; the pages
    // stop at that zero.
    if (best_realm == 0) continue;
    out[place].realm = static_cast<uint8_t>(best_realm);
    out[place].value = best;
    previous = best;
  }
}

// Recounts everything in ReportStats from the game's tables except the province baseline, which
// lasts from one report to the next. It can also end the game, through RemoveFallenRealms, so a
// caller must check fGameInProgress afterwards.
void BuildReportStats() {
  ReportStatsRecord& s = ReportStats;
  RankEntry baseline[35];
  // Taken aside first because the next assignment clears the whole record, baseline included.
  std::copy(std::begin(s.province_baseline), std::end(s.province_baseline), baseline);
  s = ReportStatsRecord{};
  std::copy(std::begin(baseline), std::end(baseline), s.province_baseline);
  // Comes before the counting so that the figures describe the realms as they stand after any
  // removal.
  RemoveFallenRealms(0, 0, 0);
  for (int u = 1; u < MAX_UNITS; ++u) {
    const int r = static_cast<int>(units[u].Realm());
    if (r < 35 && r > 0) ++s.units[r];
  }
  for (int h = 1; h < HOLDING_COUNT; ++h) {
    const int o = static_cast<int>(places[h].owner());
    if (o < 35 && o > 0) ++s.holdings[o];
  }
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const int o = static_cast<int>(province[p].owner());
    if (o > 0 && o < 35) ++s.provinces[o];
  }
  for (int r = 1; r < MATRIX_COLUMNS; ++r) s.score[r] = static_cast<int16_t>(RealmScore(r));
  if (HomeRealm >= 1 && HomeRealm < MATRIX_COLUMNS) {
    s.home_units = s.units[HomeRealm];
    s.home_holdings = s.holdings[HomeRealm];
    s.home_score = s.score[HomeRealm];
  }
  // Provinces by realm, the baseline and the change.
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const int o = static_cast<int>(province[p].owner());
    if (o < 1 || o > 34 || excluded(o)) continue;
    s.province_table[o].realm = static_cast<uint8_t>(o);
    ++s.province_table[o].value;
  }
  // The first count after a reset becomes the baseline, so that report shows no change. Later
  // reports compare with it: 5 provinces now against 7 then gives -2.
  if (!fReportBaselineTaken) {
    std::copy(std::begin(s.province_table), std::end(s.province_table), s.province_baseline);
    fReportBaselineTaken = 1;
  }
  for (int r = 1; r < 35; ++r) {
    s.province_change[r].realm = s.province_table[r].realm;
    s.province_change[r].value = s.province_table[r].value - s.province_baseline[r].value;
  }
  // From here on the index is a rank and no longer a realm number; the realm field tells whose
  // change it is. The stable sort keeps equal changes in realm order.
  std::stable_sort(std::begin(s.province_change), std::end(s.province_change), compare_key_descending);
  // Relations toward each realm.
  for (int n = 1; n <= 34; ++n) {
    RelationRow& row = s.relations[n - 1];
    row.realm = static_cast<uint8_t>(n);
    // A realm out of play keeps its number with all counts at zero, so it sinks below the realms
    // that have allies.
    if (!realm[n].in_play()) continue;
    for (int a = 1; a <= 34; ++a) {
      if (a == n) continue;
      // Read from a toward n: the row counts how others stand to n, not how n stands to them.
      const int level = RelationLevel(a, n);
      if (level >= 5)
        ++row.level5;
      else if (level == 4)
        ++row.level4;
      else if (level == 3)
        ++row.level3;
    }
    row.total = row.level5 + row.level4 + row.level3;
  }
  std::stable_sort(std::begin(s.relations), std::end(s.relations),
                   [](const RelationRow& a, const RelationRow& b) { return a.total > b.total; });
  RankRealms(s.units, s.rank_units);
  RankRealms(s.holdings, s.rank_holdings);
  RankRealms(s.provinces, s.rank_provinces);
  RankRealms(s.score, s.rank_scores);
}

// Returns the number of characters read. A missing file gives 0 and an empty string, so the page
// opens with no body text instead of the previous one's.
size_t ReadTextIntoBuffer(const char* name, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  FILE* f = CachedFopen(name, "r");
  if (!f) return 0;
  // One byte is kept for the terminator, so a long file is cut, never left
  // open-ended.
  const size_t n = std::fread(buffer, 1, size - 1, f);
  CachedFclose(f);
  buffer[n] = '\0';
  return n;
}

// ---- the chamber ----

void OpenAdvisors(int) {
  Chamber& c = chamber();
  if (c.open) close_chamber();
  // The event queue compacted and the report's figures counted.
  CompactEventQueue();
  // Remembered before the count, which can clear the flag; comparing the two tells a game that has
  // just ended from one that was not running.
  const int32_t in_game = fGameInProgress;
  BuildReportStats();
  // The count found the home realm fallen and the player left the game from
  // the defeat panel: the main panel stands, and no report follows.
  if (in_game && !fGameInProgress) return;
  // The chamber's background, advisors and torches.
  set_menu7_hidden(true);
  // A network game's chat box is a panel over the map: over the chamber it
  // was painted again whenever a line came in, half under the advisors'
  // buttons. It is hidden here, before the background is drawn over it; the
  // map's frame shows it again once the chamber is left.
  front_end().HideChatBox();
  iCourtRace = CourtRace(HomeRealm);
  const CourtLayout& court = kCourts[iCourtRace];
  c.background = dv::load_picture(court.background, true, false);
  for (int i = 0; i < 4; ++i) c.advisors[i].Open(court.advisors[i], court.pos[i][0], court.pos[i][1]);
  if (court.torch)
    for (int i = 0; i < 2; ++i) c.torches[i].Open(court.torch, kTorchPos[i][0], kTorchPos[i][1]);
  hide_cursor();
  draw_background();
  const uint32_t now = get_ticks();
  // The torches are due at the next tick, while each advisor draws a delay of its own so that they
  // do not move in step.
  for (uint32_t& t : c.torch_timer) t = now + 1;
  for (uint32_t& t : c.advisor_timer) t = now + advisor_delay();
  // The buttons' and arrows' pictures; the chamber's menu opens.
  c.button = dv::load_picture("UI\\SCRLBTN4.PCX", true, false);
  c.pressed = dv::load_picture("UI\\SCRLBTN0.PCX", true, false);
  c.exit_button = dv::load_picture("UI\\SCRLBTN5.PCX", true, false);
  static const char* const colours[6] = {"MAR", "RED", "GRN", "BLU", "PRP", "ORG"};
  for (int k = 0; k < 6; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "UI\\UP_%s.PCX", colours[k]);
    c.arrows[0][k] = dv::load_picture(name, true, false);
    std::snprintf(name, sizeof name, "UI\\DN_%s.PCX", colours[k]);
    c.arrows[1][k] = dv::load_picture(name, true, false);
  }
  c.open = true;
  c.first_paint = true;
  MenuDesc* d = menu_desc(MENU_ADVISORS);
  if (d && d->items && d->count > 0) d->items[0].handler = PaintAdvisors;
  configure_page_menu(MENU_REPORT_PAGE);
  configure_page_menu(MENU_RELATIONS);
  OpenMenu(MENU_ADVISORS);
  show_cursor();
}

bool AdvisorsOpen() { return chamber().open; }

// Runs as the menu's paint handler and also drives the animations: each call advances only those
// whose tick has come, then draws the buttons afresh and presents the frame.
intptr_t PaintAdvisors(intptr_t, intptr_t) {
  Chamber& c = chamber();
  if (!c.open) return 0;
  // The regions are added again below on each paint; without this they would pile up.
  del_regions(AdvisorButton, -1);
  const uint32_t now = get_ticks();
  if (c.first_paint || fDomainRedraw) {
    c.first_paint = false;
    fDomainRedraw = 0;
    draw_background();
  }
  for (int i = 0; i < 2; ++i)
    if (c.torches[i].is_open() && now >= c.torch_timer[i]) {
      c.torch_timer[i] = now + 1;
      c.torches[i].NextFrame();
      c.torches[i].Draw(-1, -1);
    }
  for (int i = 0; i < 4; ++i)
    if (c.advisors[i].is_open() && now >= c.advisor_timer[i]) {
      const int n = c.advisors[i].frame_count();
      // An advisor jumps to a random frame instead of playing in order: with 20 frames a draw of
      // 16384 gives frame 10.
      if (n > 0) c.advisors[i].SetFrame((view_rand() * n) >> 15);
      c.advisors[i].Draw(-1, -1);
      c.advisor_timer[i] = now + advisor_delay();
    }
  ShowTutorialStep(1);
  for (int b = 0; b < ADVISOR_BUTTONS; ++b) {
    draw_button(b, false);
    // The dimmed button is drawn but gets no region, so it cannot be clicked.
    if (b == 6 && !advice_available()) continue;
    int x, y, w, h;
    button_rect(b, x, y, w, h);
    add_region(x, y, w, h, b == 11 ? VK_ENTER : 0, AdvisorButton, b, 0, 0, -1);
  }
  present_frame();
  return 0;
}

// Flashes the button, takes down the chamber's menu and regions, and opens what the button stands
// for. The background is drawn once more without buttons, so that the page lies over a clean
// chamber.
intptr_t AdvisorButton(intptr_t button, intptr_t) {
  Chamber& c = chamber();
  if (!c.open || button < 0 || button >= ADVISOR_BUTTONS) return 0;
  const int b = static_cast<int>(button);
  // The pressed button flashes and the chamber's menu closes.
  iAdvisorButton = b;
  draw_button(b, true);
  present_frame();
  wait_ticks(2);
  draw_button(b, false);
  present_frame();
  del_regions(AdvisorButton, -1);
  CloseMenu(MENU_ADVISORS);
  draw_background();
  // The page, text or panel the button opens.
  char name[512];
  const char* stem = RealmTextStem(HomeRealm);
  switch (b) {
    case 0:
    case 1:
    case 2:
    case 3:
      // The button number becomes the last digit of the extension: realm 5 and button 2 read
      // "rlm05.rp2".
      std::snprintf(name, sizeof name, "%sTEXT\\%s.rp%1d", szDataPrefix, stem, b);
      ReadTextIntoBuffer(name, ReportText, sizeof ReportText);
      OpenMenu(MENU_REPORT_PAGE);
      break;
    case 6: {
      const int s = NewestAdventureSite;
      const char* site_stem = s >= 0 && s < SITE_COUNT ? GameNameText(AdventureSiteTable[s].stem) : nullptr;
      // Emptied first, so that no earlier advice is shown when there is no site to read about.
      AdviceText[0] = '\0';
      if (site_stem) {
        std::snprintf(name, sizeof name, "%sTEXT\\%s.adv", szDataPrefix, site_stem);
        ReadTextIntoBuffer(name, AdviceText, sizeof AdviceText);
      }
      OpenMenu(MENU_REPORT_PAGE);
      break;
    }
    case 8: OpenMenu(MENU_RELATIONS); break;
    // The only button that opens no page: it frees the chamber, moves the game to the phase stored
    // in iPhaseAfterReport and asks for a full repaint of the map's screen.
    case 11:
      set_menu7_hidden(false);
      iDomainPhase = iPhaseAfterReport;
      close_chamber();
      fDomainRedraw = fPanelRepaint = 1;
      break;
    // Buttons 4, 5, 7, 9 and 10 need no file, as PaintReportPage draws them from ReportStats and
    // the live relations.
    default: OpenMenu(MENU_REPORT_PAGE); break;
  }
  return 0;
}

// Serves both page menus and closes whichever is open. With the chamber closed it stops there;
// otherwise it wipes the page off and opens the chamber's menu again.
intptr_t CloseReportPage(intptr_t, intptr_t) {
  if (IsMenuOpen(MENU_REPORT_PAGE)) CloseMenu(MENU_REPORT_PAGE);
  if (IsMenuOpen(MENU_RELATIONS)) CloseMenu(MENU_RELATIONS);
  if (!chamber().open) return 0;
  draw_background();
  chamber().first_paint = true;
  OpenMenu(MENU_ADVISORS);
  return 0;
}

intptr_t PaintReportPage(intptr_t, intptr_t) {
  int ox, oy, w, h;
  if (!page_frame(MENU_REPORT_PAGE, ox, oy, w, h)) return -1;
  switch (iAdvisorButton) {
    case 0:
    case 1:
    case 2:
    case 3: page_text(ox, oy, h, true); break;
    case 6: page_text(ox, oy, h, false); break;
    case 4:
      page_heading(ox, oy, w, 3235);
      page_scores(ox, oy, w, h);
      break;
    case 9:
      page_heading(ox, oy, w, 3241);
      page_units(ox, oy, w, h);
      break;
    case 7:
      page_heading(ox, oy, w, 3762);
      page_alliances(ox, oy, w, h);
      break;
    case 5:
      page_heading(ox, oy, w, 3757);
      page_wars(ox, oy, w, h);
      break;
    case 10:
      page_heading(ox, oy, w, 3764);
      page_provinces(ox, oy, w, h);
      break;
    default: break;
  }
  ShowTutorialStep(1);
  return 0;
}

// Paints a square with a realm per row and per column. The cell in row j and column k shows j's
// regard for k: an arrow if it differs from RegardSnapshot, a plain square if it does not.
intptr_t PaintRelationsGrid(intptr_t, intptr_t) {
  int ox, oy, w, h;
  if (!page_frame(MENU_RELATIONS, ox, oy, w, h)) return -1;
  Chamber& c = chamber();
  SetFont(2);
  PrintText(ox + 37, oy + 58, text(3231), COLOUR_TITLE);
  // Closes the gaps left by the excluded realms, so a position in the grid is an index into this
  // list and not a realm number.
  int order[34], n = 0;
  for (int r = 1; r <= 34; ++r)
    if (!excluded(r)) order[n++] = r;
  for (int i = 0; i < n; ++i)
    if (order[i] == HomeRealm) {
      fill_rect(ox + 98, oy + 117 + 10 * i, 315, 1, 125);
      fill_rect(ox + 110 + 10 * i, oy + 105, 1, 315, 125);
    }
  for (int ri = 0; ri < n; ++ri) {
    const int j = order[ri];
    if (!in_play(j)) {
      // A realm out of play has its name struck through, here in the row captions and below in the
      // column captions, and its cells stay empty.
      fill_rect(ox + 30, oy + 117 + 10 * ri, 70, 1, COLOUR_TEXT);
      continue;
    }
    for (int qi = 0; qi < n; ++qi) {
      const int k = order[qi];
      const int cx = ox + 108 + 10 * qi, cy = oy + 115 + 10 * ri;
      if (!in_play(k)) {
        fill_rect(ox + 110 + 10 * qi, oy + 40, 1, 70, COLOUR_TEXT);
        continue;
      }
      if (k == j) continue;
      const int colour = RelationColour(k, j);
      const int now = RealmReaction[j][k], before = RegardSnapshot[j][k];
      if (now != before) {
        const dv::Bitmap& arrow = c.arrows[now > before ? 0 : 1][arrow_index(colour)];
        if (arrow)
          BlitBitmap(cx - 1, cy - 1, arrow, 0, 0, std::min(8, arrow.width()), std::min(8, arrow.height()));
        else
          fill_rect(cx, cy, 4, 4, colour);
      } else if (colour != COLOUR_TEXT) {
        fill_rect(cx, cy, 4, 4, colour);
      }
      if (RealmStatus[j][k] & 0x80) PutPixel(cx - 1, cy + 6, 31);
    }
  }
  SetFont(2);
  PrintText(ox + 29, oy + 429, text(3232), COLOUR_TEXT);
  PrintText(ox + 29, oy + 437, text(3233), COLOUR_TEXT);
  ShowTutorialStep(1);
  return 0;
}

// ---- the event dialog ----

namespace {
constexpr int MENU_EVENT_DIALOG = 4;
constexpr int EVENT_DIALOG_OK = 2;
// A network game's event dialog closes itself after 10 seconds (182 ticks).
constexpr uint32_t EVENT_DIALOG_TICKS = 182;
int g_event_advisor = 0;
// When the open dialog closes itself; 0 never.
uint32_t g_event_close_tick = 0;
}  // namespace

// Puts the event's text in ReportText, cut to the buffer's size, and opens the dialog with the
// round clock paused; CloseEventDialog is the counterpart that resumes it. The painter is set on
// each opening because a timed-out dialog removes it.
void OpenEventDialog(int event, int advisor) {
  const std::string text = DomainEventText(event);
  std::snprintf(ReportText, sizeof ReportText, "%s", text.c_str());
  g_event_advisor = std::clamp(advisor, 0, 2);
  SetItemHandler(MENU_EVENT_DIALOG, 0, PaintEventDialog, 0, 0);
  SetItemText(MENU_EVENT_DIALOG, 1, -1, 1);
  SetItemText(MENU_EVENT_DIALOG, 2, 25, 221);
  SetItemHandler(MENU_EVENT_DIALOG, 2, FlashCloseHandler, MENU_EVENT_DIALOG, 'O');
  SetItemPressed(MENU_EVENT_DIALOG, 2, 0);
  // The minimum of 1 covers a tick sum that wraps round to 0, which would otherwise mean that the
  // dialog never closes.
  g_event_close_tick = net_session().IsMultiPlayerGame() ? std::max<uint32_t>(get_ticks() + EVENT_DIALOG_TICKS, 1) : 0;
  PauseRoundClock();
  OpenMenu(MENU_EVENT_DIALOG);
}

intptr_t PaintEventDialog(intptr_t, intptr_t) {
  int x = 0, y = 0;
  if (GetItemPos(MENU_EVENT_DIALOG, 0, &x, &y) != 0) return -1;
  // The signed difference stays right when the tick counter wraps: with a closing tick of 5 and a
  // current tick of 0xFFFFFFF0 it is -21, so the dialog stays open.
  if (g_event_close_tick != 0 && static_cast<int32_t>(get_ticks() - g_event_close_tick) > 0) {
    // Its time is up: OK is pressed for the player, with the click's flash.
    g_event_close_tick = 0;
    // The painter is taken off before the flash, so a repaint during it cannot come back here.
    SetItemHandler(MENU_EVENT_DIALOG, 0, nullptr, 0, 0);
    // The first argument packs the menu number in the upper 16 bits and the item in the lower.
    FlashCloseHandler((MENU_EVENT_DIALOG << 16) | EVENT_DIALOG_OK, MENU_EVENT_DIALOG);
    return 0;
  }
  static const char* const stems[12] = {"h01", "h02", "h03", "h04", "e01", "e02",
                                        "e03", "e04", "d01", "d02", "d03", "d04"};
  char name[32];
  // Four stems per court: court 1 with advisor 2 gives index 6, "e03". Both numbers are clamped,
  // so the index stays inside the table.
  std::snprintf(name, sizeof name, "ui\\%s.pcx", stems[std::clamp<int>(iCourtRace, 0, 2) * 4 + g_event_advisor]);
  const dv::Bitmap portrait = dv::load_picture(name, true, false);
  if (portrait)
    BlitBitmap(x + 20, y + 20, portrait, 0, 0, std::min(50, portrait.width()), std::min(50, portrait.height()));
  SetFont(3);
  PrintTextF(x + 90, y + 38, COLOUR_TEXT, "^W220%s", ReportText);
  return 0;
}

void CloseEventDialog() {
  g_event_close_tick = 0;
  // Returning here keeps the round clock from being resumed when no dialog was open to pause it.
  if (!IsMenuOpen(MENU_EVENT_DIALOG)) return;
  CloseMenu(MENU_EVENT_DIALOG);
  RefreshMenus();
  ResumeRoundClock();
}

namespace dv {
// Puts the chamber and the reports back to their starting state. Clearing fReportBaselineTaken
// makes the next BuildReportStats take a new province baseline, so changes are not measured
// against an earlier game.
void reset_advisors_state() {
  close_chamber();
  chamber().first_paint = true;
  ReportStats = ReportStatsRecord{};
  fReportBaselineTaken = 0;
  g_event_close_tick = 0;
  iAdvisorButton = 0;
  ReportText[0] = AdviceText[0] = '\0';
  iCourtRace = 0;
}
}  // namespace dv

#include "domain/domain_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "domain/admin_panel.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/services/realm.h"
#include "platform/safe_format.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/text.h"
#include "platform/services/domain_screen.h"
#include "platform/services/net_session.h"

StatusLineMemory StatusLine = {0, 0, 0, 0, 0};

namespace {

const char* realm_name(int r) { return DomainRealmName(r); }

// The link painter's own random sequence, of the game's kind but kept apart:
// a link's wobble is seeded by its province, and painting never moves the
// game's draws.
uint32_t g_link_rand = 1;

int link_rand() {
  g_link_rand = g_link_rand * 1103515245u + 12345u;
  return static_cast<int>((g_link_rand >> 16) & 0x7FFF);
}

// The rules level; a pending layout-changed mark is taken off the word.
int clamped_rules_level() {
  if (RulesLayoutChanged()) ClearRulesLayoutChange();
  return std::clamp(RulesLevel(), 0, 2);
}

}  // namespace

// ---- action bar ----

void LoadActionIconBar() {
  static const char* const names[3][2] = {{"UI\\DACT3_IC.PCX", "UI\\DACT4_IC.PCX"},
                                          {"UI\\DACT5_IC.PCX", "UI\\DACT6_IC.PCX"},
                                          {"UI\\DACTN_IC.PCX", "UI\\DACT2_IC.PCX"}};
  const int level = clamped_rules_level();
  DomainPictures& p = domain_pictures();
  for (int i = 0; i < 2; ++i) p.bar[i] = dv::load_picture(names[level][i], true, false);
}

intptr_t ChooseDomainAction(intptr_t code, intptr_t) {
  if (code < 0 || code >= ACTION_CODES) return 0;
  if (HelpClick(static_cast<int>(code))) return 0;
  if (!ActionEnabled[code]) {
    iPendingSound = 32351;
    return 0;
  }
  if (HomeRealm != ActingRealm) return 0;
  PressFlash();
  PaintActionHeader(static_cast<int>(code));
  realm_actions().OpenActionMenu(static_cast<int>(code));
  return 0;
}

void AddActionIconRegions() {
  del_regions(ChooseDomainAction, -1);
  const int level = clamped_rules_level();
  auto add = [](int x, int y, int w, int h, int code) {
    add_region(x, y, w, h, 0, ChooseDomainAction, code, 0, REGION_ACTION_BAR, 1899 + code);
  };
  if (level == 0) {
    static const int codes[6] = {ACTION_ADVENTURE, ACTION_DECLARE_WAR, ACTION_DIPLOMACY,
                                 ACTION_PASS,      ACTION_RECRUIT,     ACTION_MUSTER};
    for (int i = 0; i < 6; ++i) add(9, 120 + 56 * i, 48, 46, codes[i]);
  } else if (level == 1) {
    static const int codes[10] = {ACTION_ADVENTURE, ACTION_ROAD,       ACTION_CREATE_HOLDING, ACTION_DECLARE_WAR,
                                  ACTION_DIPLOMACY, ACTION_PASS,       ACTION_RECRUIT,        ACTION_MUSTER,
                                  ACTION_RULE,      ACTION_TRADE_ROUTE};
    for (int i = 0; i < 10; ++i) add(9, 64 + 41 * i, 48, 41, codes[i]);
  } else {
    for (int r = 0; r < 9; ++r) {
      add(9, 64 + 46 * r, 48, 46, 2 * r + 1);
      add(57, 64 + 46 * r, 48, 46, 2 * r + 2);
    }
  }
}

// ---- status line ----

namespace {

// The status bar's picture ("UI\DSTAT_BK.PCX", 216 x 21), columns [from,
// from + width) of it drawn through the colour remap of the group; without
// the picture a flat bar of the lightest grey.
void draw_bar_part(int from, int width, int group) {
  if (width <= 0) return;
  DomainPictures& p = domain_pictures();
  if (!p.status_bar_tried) {
    p.status_bar_tried = true;
    p.status_bar = dv::load_picture("UI\\DSTAT_BK.PCX", true, false);
  }
  const dv::Bitmap& bar = p.status_bar;
  if (!bar || bar.width() < 216 || bar.height() < 21) {
    fill_rect(422 + from, 409, width, 21, 9);
    return;
  }
  SetColourRemap(group);
  const uint8_t* remap = colour_remap();
  for (int j = 0; j < 21; ++j) {
    const uint8_t* src = bar.pixels() + static_cast<size_t>(j) * bar.width() + from;
    uint8_t* dst = BackBuffer + (409 + j) * SCREEN_W + 422 + from;
    for (int i = 0; i < width; ++i) dst[i] = remap ? remap[src[i]] : src[i];
  }
  ClearColourRemap();
}

// The status bar in the remap group; the right-hand `right` pixels in the
// second group (the elapsed part of a timed round).
void draw_status_bar(int group, int right = 0, int right_group = 0) {
  right = std::clamp(right, 0, 216);
  draw_bar_part(0, 216 - right, group);
  draw_bar_part(216 - right, right, right_group);
}

}  // namespace

std::string StatusLineText(int kind, int b, int d) {
  // Texts are copied at once: a text stays valid only until the next one is
  // asked for.
  auto str = [](int id, const char* fallback) { return std::string(text_or(id, fallback)); };
  auto name = [](int r) { return std::string(realm_name(r)); };
  auto unit_realm = [](int u) { return LiveUnit(u) ? static_cast<int>(units[u].Realm()) : 0; };
  std::string text;
  switch (kind) {
    case 1: {
      // Without a realm (and not a machine waiting for the master): the
      // realm the sync point waits for, when a player holds it; else the
      // wait for the other players.
      const int w = b ? b : d <= 1 ? net_session().WaitedForRealm() : 0;
      const bool named = b || (w >= 1 && w <= MATRIX_COLUMNS && realm[w].player_held());
      text = named ? dv::SafeFormat(str(3903, "%s"), {name(w)}) : str(38, "");
      break;
    }
    case 2: text = dv::SafeFormat(str(3904, "%s"), {name(b)}); break;
    case 3: {
      // The realm's name and what it did last.
      const int id = realm_actions().NPCActionText(d);
      const std::string action = id > 0 ? str(id, "") : std::string();
      text = dv::SafeFormat(str(3906, "%s %s"), {name(b), action});
      break;
    }
    case 4: text = str(3907, ""); break;
    case 5: text = dv::SafeFormat(str(3909, "%s %s"), {name(unit_realm(b)), name(unit_realm(d))}); break;
    case 6: text = dv::SafeFormat(str(3910, "%s"), {name(unit_realm(b))}); break;
    default: break;
  }
  return text;
}

void DomainStatusLine(int kind, int colour, int b, int d) {
  if ((kind == 3 || kind == 5) && d <= 0) return;
  const uint32_t now = get_ticks();
  bool fresh = kind != 4 || now >= StatusLine.hold_until;
  if ((kind == 2 || kind == 3) && b == 0) fresh = false;
  if (kind == 5 && (b == 0 || d == 0)) fresh = false;
  if (fresh) {
    StatusLine = {kind, colour, b, d, now + 32};
  } else {
    kind = StatusLine.kind;
    colour = StatusLine.colour;
    b = StatusLine.b;
    d = StatusLine.d;
  }
  hide_cursor();
  if (tRoundStart != 0 && iActionTimeLimit != 3)
    draw_status_bar(18, iRoundBar, 3);
  else
    draw_status_bar(colour);
  const std::string text = StatusLineText(kind, b, d);
  SetFont(3);
  if (TextWidth(text.c_str()) > 178) SetFont(2);
  if (TextWidth(text.c_str()) > 178) SetFont(21);
  PrintTextF(530, 420, 31, "^c%s", text.c_str());
  show_cursor();
}

void DomainStatusText(const char* text, int remap) {
  hide_cursor();
  draw_status_bar(remap);
  SetFont(2);
  PrintTextF(530, 420, 31, "%s", text ? text : "");
  show_cursor();
  present_rect(0, 422, 409, 216, 21, 0);
}

// ---- fallen realms ----

namespace {
// Draws a text from data, centred in lines across the item, starting a
// little below its top (the text is drawn as it stands, never a format).
void centred_text(int menu, int id, int font, int colour, const std::string& text, int dy) {
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(menu, id, &x, &y) != 0 || GetItemSize(menu, id, &w, &h) != 0 || w <= 0) return;
  char head[32];
  std::snprintf(head, sizeof head, "^F%02d^C001^W%03d", font, std::min(w, 999));
  PrintTextArgs(x, y + dy, colour, (head + text).c_str());
}

// The defeat panel: title 308 at (60, 20) of the frame, the body centred in
// font 4. The button's text (25) is the item's own.
void paint_defeat(int body) {
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(MENU_DEFEAT, 0, &x, &y) != 0 || GetItemSize(MENU_DEFEAT, 0, &w, &h) != 0) return;
  SetFont(6);
  PrintTextArgs(x + 60, y + 20, 31, DomainText(308, "Your Realm Has Fallen"));
  char head[32];
  // The body in the light ink of the reports' lines, which reads on the
  // panel's dark marble under the title.
  std::snprintf(head, sizeof head, "^F04^W%03d", std::clamp(w - 60, 40, 999));
  PrintTextArgs(x + 30, y + 120, 1, (std::string(head) + DomainText(body, "")).c_str());
}
}  // namespace

intptr_t PaintRealmFallenPanel(intptr_t, intptr_t r) {
  const std::string line = dv::SafeFormat(DomainText(1800, "%s has fallen."), {DomainRealmName(static_cast<int>(r))});
  centred_text(MENU_REALM_FALLEN, 1, 6, 1, line, 10);
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(MENU_REALM_FALLEN, 4, &x, &y) == 0 && GetItemSize(MENU_REALM_FALLEN, 4, &w, &h) == 0) {
    if (const dv::Bitmap b = dv::load_picture("UI\\Okaybtn.pcx", false, false))
      BlitBitmap(x + w / 2 - b.width() / 2, y + h / 2 - b.height() / 2, b, 0, 0, b.width(), b.height());
    PrintTextF(x + w / 2, y + h / 2 - 6, 31, "^c%s", DomainText(2019, "OK"));
  }
  return 0;
}

intptr_t PaintHomeRealmFallenPanel(intptr_t, intptr_t) {
  paint_defeat(3212);
  return 0;
}

intptr_t PaintRegentLostPanel(intptr_t, intptr_t) {
  paint_defeat(2290);
  return 0;
}

intptr_t LeaveAfterDefeat(intptr_t, intptr_t) {
  CloseMenu(MENU_DEFEAT);
  RefreshMenus();
  fGameInProgress = 0;
  if (net_session().IsMultiPlayerGame()) net_session().Finalize();
  domain_screen().ShowMainPanel();
  return 0;
}

void RecentreRealmBanner(int r) {
  if (r < 1 || r >= MATRIX_COLUMNS) return;
  int best = 0, best_count = -1;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (static_cast<int>(province[p].owner()) != r) continue;
    int n = 0;
    for (int q = 1; q <= LAST_PROVINCE; ++q)
      if (q != p && static_cast<int>(province[q].owner()) == r && std::abs(province[q].x - province[p].x) < 180 &&
          std::abs(province[q].y - province[p].y) < 160)
        ++n;
    if (n > best_count) {
      best_count = n;
      best = p;
    }
  }
  if (!best) return;
  int left = province[best].x, right = left, top = province[best].y, bottom = top;
  for (int guard = 0; guard < 10000; ++guard) {
    bool changed = false;
    for (int p = 1; p <= LAST_PROVINCE && !changed; ++p) {
      if (static_cast<int>(province[p].owner()) != r) continue;
      const int x = province[p].x, y = province[p].y;
      if (x > left - 180 && x < right + 180 && y > top - 160 && y < bottom + 160) {
        const int nl = std::min(left, x), nr = std::max(right, x), nt = std::min(top, y), nb = std::max(bottom, y);
        if (nl != left || nr != right || nt != top || nb != bottom) {
          left = nl, right = nr, top = nt, bottom = nb;
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
  RealmRecord& rr = realm[r];
  rr.banner_x = static_cast<int16_t>((left + right) / 2);
  rr.banner_y = static_cast<int16_t>((top + bottom) / 2);
  const int ref = std::max<int>(1, static_cast<int>(rr.banner_ref_width()));
  const int scale = std::clamp((right - left) * static_cast<int>(rr.banner_scale()) / (2 * ref), 50, 100);
  rr.set_banner_scale(static_cast<uint32_t>(scale));
}

void RemoveFallenRealms(int a, int b, int send) {
  int count[MATRIX_COLUMNS] = {};
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    const int o = static_cast<int>(province[p].owner());
    if (o >= 1 && o < MATRIX_COLUMNS) ++count[o];
  }
  const int home_count = HomeRealm >= 1 && HomeRealm < MATRIX_COLUMNS ? count[HomeRealm] : 1;
  if (a >= 1 && a < MATRIX_COLUMNS && count[a]) RecentreRealmBanner(a);
  if (b >= 1 && b < MATRIX_COLUMNS && count[b]) RecentreRealmBanner(b);
  // The home realm's fall is its defeat, once per game: marked before its
  // units go, so that the loss of its regent with them opens no panel of
  // its own, and shown at the end.
  const bool home_defeat = home_count == 0 && !fGameOver;
  if (home_defeat) fGameOver = 1;
  for (int i = 1; i < MATRIX_COLUMNS; ++i) {
    if (i == WILD_REALM || !realm[i].in_play() || count[i] != 0) continue;
    realm[i].set_in_play(0);
    if (i != 15 && i != 3) domain_screen().ShowRealmFallenNotice(i);
    for (int j = 0; j < REALM_COUNT; ++j) {
      PublishMapField(MAP_PAIR, i, j, 0, 1);
      PublishMapField(MAP_PAIR, j, i, 0, 1);
    }
    for (int u = 1; u < MAX_UNITS; ++u)
      if (static_cast<int>(units[u].Realm()) == i) DeleteUnit(u, send, 0);
    // Ports, ruins, castles and special sites pass to the province's owner;
    // every other holding of the realm is removed (after the walk, which
    // removing would cut short).
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      std::vector<int> doomed;
      ForEachProvinceHolding(p, [&](int h) {
        if (static_cast<int>(places[h].owner()) != i) return;
        const int k = static_cast<int>(places[h].kind());
        if (k == 94 || k == 95 || k == 96 || k == 98 || k >= 115)
          PublishMapField(MAP_HOLDING, HF_OWNER, h, static_cast<int32_t>(province[p].owner()), send);
        else
          doomed.push_back(h);
      });
      for (int h : doomed) RemoveHolding(p, h, send);
    }
  }
  // The defeat panel opens once per game, whichever call finds the home
  // realm without provinces (the report, a map field, an investing realm).
  if (home_defeat) domain_screen().ShowDefeatPanel(PaintHomeRealmFallenPanel);
}

// ---- drawing helpers ----

namespace {
// The picture centred over the map area, its text centred on the screen's
// middle row or from its left edge.
void show_picture_text(const char* picture, int centred, const char* text) {
  dv::Bitmap bm = dv::load_picture(picture, true, false);
  if (!bm) return;
  const int left = iPanelWidth;
  const int x = left + (640 - left) / 2 - bm.width() / 2;
  const int y = 240 - bm.height() / 2;
  BlitBitmap(x, y, bm, 0, 0, bm.width(), bm.height());
  SetFont(2);
  if (centred)
    PrintTextF(x + bm.width() / 2, 240, 128, "^c%s", text);
  else
    PrintText(x + 10, 244 - bm.height() / 2, text, 128);
}
}  // namespace

bool DrawButtonFace(int x, int y, int w, int h) {
  const dv::Bitmap face = dv::load_picture("UI\\REGBTN2A.PCX", true, false);
  if (!face) return false;
  BlitSprite(x, y, face, 0, 0, std::min(w, face.width()), std::min(h, face.height()));
  return true;
}

void ShowPictureText(const char* picture, int centred, int text_id) {
  show_picture_text(picture, centred, text_or(text_id, ""));
}

void ShowPictureTextF(const char* picture, int centred, const char* text) {
  show_picture_text(picture, centred, text ? text : "");
}

// ---- the realm map picture ----

void PaintProvinceMap(int x, int y, int left, int top, int width, int height) {
  DomainPictures& pics = domain_pictures();
  if (!pics.map || !pics.provmap) return;
  const int s = fSmallMap ? 2 : 4;
  const int iw = pics.provmap.width(), ih = pics.provmap.height();
  const int j0 = std::max(0, top / s), j1 = std::min(ih, (top + height) / s + 1);
  const int i0 = std::max(0, left / s), i1 = std::min(iw, (left + width) / s + 1);
  if (i0 >= i1 || j0 >= j1) return;
  // The owner of every index colour (0 for a colour that is no province) as
  // it is now; the rows of the map picture are painted when they are first
  // shown, from these owners and the index picture (which stays until every
  // row is painted).
  struct Paint {
    int owner_of[256];
    int home;
    bool small;
  };
  auto paint = std::make_shared<Paint>();
  for (int p = 0; p < 256; ++p)
    paint->owner_of[p] = p >= 1 && p <= LAST_PROVINCE ? static_cast<int>(province[p].owner()) : 0;
  paint->home = HomeRealm;
  paint->small = fSmallMap != 0;
  const dv::Bitmap* provmap = &pics.provmap;
  const int mh = pics.map.height();
  // Where cell (i, j) of the window stands in the map picture: column
  // ox + s * i, row oy + s * j (the small map's 2 columns right, 2 rows up).
  const int ox = x - left - 6, oy = y - top;
  // A cell (i, j) paints the map's rows oy + s * j - 5 .. + 1 (the small
  // map's oy + 2 * j - 2 .. - 1).
  const int rows_from = oy + s * j0 - 5, rows_to = oy + s * (j1 - 1) + 2;
  pics.map.change(rows_from, rows_to, [=](uint8_t* map, int mw, int r0, int r1) {
    const int* owner_of = paint->owner_of;
    const uint8_t* idx = provmap->pixels();
    auto plot = [&](int px, int py, uint8_t c) {
      if (px >= 0 && py >= r0 && px < mw && py < r1 && py < mh) map[static_cast<size_t>(py) * mw + px] = c;
    };
    // Only the cells that reach rows r0..r1, in the order of the whole
    // picture's painting, so each pixel ends as that painting leaves it.
    const int lo = paint->small ? -2 : -1 - s, hi = paint->small ? -1 : 1;
    auto ceil_div = [s](int a) { return a >= 0 ? (a + s - 1) / s : -((-a) / s); };
    const int ja = std::max(j0, ceil_div(r0 - oy - hi)), jb = std::min(j1, ceil_div(r1 - oy - lo));
    if (ja >= jb) return;
    // The owners of the cells of this row and the one above, from the cell
    // left of the first on (0 outside the index picture).
    const size_t cells = static_cast<size_t>(i1 - i0 + 1);
    std::vector<int> row_above(cells), row(cells);
    auto owners_of_row = [&](int j, std::vector<int>& out) {
      int* o = out.data();
      if (j < 0 || j >= ih) {
        std::fill(out.begin(), out.end(), 0);
        return;
      }
      const uint8_t* in = idx + static_cast<size_t>(j) * iw;
      o[0] = i0 > 0 ? owner_of[in[i0 - 1]] : 0;
      for (int i = i0; i < i1; ++i) o[i - i0 + 1] = owner_of[in[i]];
    };
    // The cells of a row drawn as borders (slot 0 and the window's first row
    // above: none).
    std::vector<uint8_t> borders_above(cells + 1), borders(cells + 1);
    auto mark_borders = [&](const std::vector<int>& owners, const std::vector<int>& above, std::vector<uint8_t>& out) {
      std::fill(out.begin(), out.end(), 0);
      bool left_border = false;
      for (size_t k = 1; k < cells; ++k) {
        const int I = owners[k], H = above[k], D = owners[k - 1];
        left_border = I != 0 && ((H != I && H != 0) || (I != D && D != 0 && !left_border));
        out[k] = left_border;
      }
    };
    owners_of_row(ja - 1, row_above);
    if (ja > j0) {
      std::vector<int> two_above(cells);
      owners_of_row(ja - 2, two_above);
      mark_borders(row_above, two_above, borders_above);
    }
    // The large map's cells stand 4 pixels apart: a border is a 3 x 3 brush
    // drawn from its cell's middle towards each border beside it in the row
    // above and the one left of it, so that the lines run unbroken.
    auto brush = [&](int cx, int cy, uint8_t c) {
      for (int a = -1; a < 2; ++a)
        for (int b = -1; b < 2; ++b) plot(cx + a, cy + b, c);
    };
    for (int j = ja; j < jb; ++j) {
      if ((j - j0) % 8 == 0) service_timers();
      owners_of_row(j, row);
      mark_borders(row, row_above, borders);
      for (int i = i0; i < i1; ++i) {
        const size_t k = static_cast<size_t>(i - i0 + 1);
        if (!borders[k]) continue;
        const int I = row[k], H = row_above[k], D = row[k - 1];
        const int home = paint->home;
        const uint8_t c = (I == home || D == home || H == home) ? 120 : 1;
        int mx = ox + s * i, my = oy + s * j;
        if (paint->small) {
          mx += 2;
          my -= 2;
          for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) plot(mx + a, my + b, c);
          continue;
        }
        brush(mx, my, c);
        for (int d = -1; d < 2; ++d)
          if (const int n = static_cast<int>(k) + d; n >= 1 && n < static_cast<int>(cells) && borders_above[n])
            for (int t = 1; t < s; ++t) brush(mx + d * t, my - t, c);
        if (borders[k - 1])
          for (int t = 1; t < s; ++t) brush(mx - t, my, c);
      }
      row_above.swap(row);
      borders_above.swap(borders);
    }
  });
}

void DrawBevelFrame(int x, int y, int w, int h, int pressed) {
  fill_rect(x, y, w + 1, h, pressed ? 219 : 223);
  // Light edges above and left, dark below and right (the reverse when
  // pressed).
  const int light = pressed ? 224 : 214, dark = pressed ? 214 : 224;
  fill_rect(x, y, w + 1, 2, light);
  fill_rect(x, y, 2, h, light);
  fill_rect(x, y + h - 2, w + 1, 2, dark);
  fill_rect(x + w - 1, y, 2, h, dark);
}

void DrawMapLine(int x0, int y0, int x1, int y1, int colour, int shade, int rough) {
  DomainPictures& pics = domain_pictures();
  if (!pics.map) return;
  if (fSmallMap) {
    x0 /= 2, y0 /= 2, x1 /= 2, y1 /= 2;
  }
  const int mw = pics.map.width(), mh = pics.map.height();
  // The line's pixels in the order they are put (the wobble draws from the
  // link painter's sequence now), then put on the picture's rows as they are
  // shown, mixed with the mixing table as it is now.
  struct Put {
    int x, y;
    bool mix;
  };
  struct Line {
    std::vector<Put> puts;
    uint8_t mixed[256];
    uint8_t colour;
  };
  auto line = std::make_shared<Line>();
  std::memcpy(line->mixed, blend_table() + (static_cast<size_t>(static_cast<uint8_t>(shade)) << 8), sizeof line->mixed);
  line->colour = static_cast<uint8_t>(colour);
  int top = mh, bottom = -1;
  auto put = [&](int px, int py, bool mix) {
    if (px < 0 || py < 0 || px >= mw || py >= mh) return;
    line->puts.push_back({px, py, mix});
    top = std::min(top, py);
    bottom = std::max(bottom, py);
  };
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const bool steep = dy > dx;
  int err = dx - dy;
  int x = x0, y = y0, drift = 0;
  for (int guard = 0; guard < 20000; ++guard) {
    const int remaining = std::max(std::abs(x1 - x), std::abs(y1 - y));
    if (rough) {
      drift += ((link_rand() * 11) >> 15) - 5;
      drift = std::clamp(drift, -remaining, remaining);
    }
    const int px = steep ? x + drift : x, py = steep ? y : y + drift;
    put(px, py, false);
    if (steep) {
      put(px - 1, py, true);
      put(px + 1, py, true);
    } else {
      put(px, py - 1, true);
      put(px, py + 1, true);
    }
    if (x == x1 && y == y1) break;
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  if (bottom < top) return;
  pics.map.change(top, bottom + 1, [line](uint8_t* map, int width, int r0, int r1) {
    for (const Put& p : line->puts) {
      if (p.y < r0 || p.y >= r1) continue;
      uint8_t& px = map[static_cast<size_t>(p.y) * width + p.x];
      px = p.mix ? line->mixed[px] : line->colour;
    }
  });
}

namespace {
void draw_link(int p, int k) {
  const ProvinceLink& l = province[p].links[k];
  if (l.province == 0 || l.province > LAST_PROVINCE || (l.kind != 8 && l.kind != 9)) return;
  const ProvinceRecord& a = province[p];
  const ProvinceRecord& b = province[l.province];
  if (a.x > b.x || (a.x == b.x && a.y > b.y)) return;
  DrawMapLine(a.x, a.y, b.x, b.y, 136, 136, 1);
}

// Before a province's links are painted: the tick timers serviced, a
// repaint asked for, and the wobble seeded by the province, so that a link
// wobbles the same way each time it is drawn (and on every machine).
void start_links(int p) {
  service_timers();
  fDomainRedraw = 1;
  g_link_rand = static_cast<uint32_t>(p);
}
}  // namespace

void DrawProvinceLink(int p, int k) {
  if (p < 1 || p > LAST_PROVINCE || k < 0 || k >= PROVINCE_LINKS) return;
  start_links(p);
  draw_link(p, k);
}

void DrawProvinceLinks(int p) {
  if (p < 1 || p > LAST_PROVINCE) return;
  start_links(p);
  for (int k = 0; k < PROVINCE_LINKS; ++k) draw_link(p, k);
}

void SetDomainRedraw() { fDomainRedraw = 1; }

int FindHoldingProvince(int holding) {
  if (holding <= 0 || holding >= HOLDING_COUNT) return 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    bool found = false;
    ForEachProvinceHolding(p, [&](int h) { found = found || h == holding; });
    if (found) return p;
  }
  return 0;
}

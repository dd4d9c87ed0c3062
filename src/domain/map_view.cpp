// The map view of the domain screen: the map picture, markers, names, links,
// holdings, units with their movement, the selected stack's box, the map
// buttons and one information box.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "domain/admin_panel.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/march.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/bearing.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"
#include "ui/text_log.h"
#include "platform/services/domain_screen.h"
#include "platform/services/net_session.h"

// Adding half of the 32-step facing before dividing rounds the bearing to the nearest facing, and
// the remainder wraps the top of the circle back to 0. A bearing of 70 gives 86 / 32 = 2; one of
// 245 gives 261 / 32 = 8, which becomes 0.
int MarchFacing(int x0, int y0, int x1, int y1) { return ((approx_angle_to(x0, y0, x1, y1, 4) + 16) / 32) % 8; }

namespace {

// Transparent scaled draw of a whole bitmap with its top-left at (x, y),
// size (w, h) on screen, cut to the view [left, 640) x [0, 480); mirrored
// flips it left to right. The source window is (sx, sy, sw, sh).
void draw_scaled(int x, int y, int w, int h, const BitmapHeader* bm, int sx, int sy, int sw, int sh, int left,
                 bool mirrored = false) {
  // w and h divide below, so an empty target has to leave here.
  if (!bm || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const int bw = bm->width, bh = bm->height;
  const uint8_t* px = bitmap_pixels(bm);
  const uint8_t* remap = colour_remap();
  // Only the loop limits are cut to the view. The source position is still counted from the uncut
  // x and y, so a picture half off the edge keeps its scale and does not slide.
  const int x0 = std::max(x, left), x1 = std::min(x + w, 640);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, 480);
  for (int j = y0; j < y1; ++j) {
    // Nearest-row sampling: with 52 source rows drawn 65 high, screen row 10 reads source row 10 *
    // 52 / 65 = 8.
    const int r = sy + (j - y) * sh / h;
    if (r < 0 || r >= bh) continue;
    uint8_t* row = BackBuffer + j * SCREEN_W;
    for (int i = x0; i < x1; ++i) {
      int c = (i - x) * sw / w;
      // The flip happens inside the source window, before sx is added, so one cell of a sheet is
      // mirrored in place. In a 40 wide cell column 0 reads 39.
      if (mirrored) c = sw - 1 - c;
      c += sx;
      if (c < 0 || c >= bw) continue;
      const uint8_t p = px[static_cast<size_t>(r) * bw + c];
      // Index 0 is transparent. It is tested before the remap, so a colour table cannot change
      // which pixels are drawn.
      if (p) row[i] = remap ? remap[p] : p;
    }
  }
}

// The map picture into the view, opaque.
void draw_map_picture() {
  MapPicture& map = domain_pictures().map;
  const int left = iPanelWidth;
  const int vw = 640 - left;
  if (vw <= 0) return;
  // The small map's picture has one pixel for two map units, so origin and step are both halved.
  const int div = fSmallMap ? 2 : 1;
  const int ox = iMapOriginX / div, oy = iMapOriginY / div;
  const int zoom = std::max(1, iMapZoom);
  if (!map) {
    for (int j = 0; j < 480; ++j) std::memset(BackBuffer + j * SCREEN_W + left, 0, static_cast<size_t>(vw));
    return;
  }
  const int bw = map.width(), bh = map.height();
  // The rows the view shows (the first and last of its screen rows).
  const int row_first = oy, row_last = oy + static_cast<int>((static_cast<int64_t>(479) * zoom / div) >> 8);
  // This call decodes the bands in view and applies the border changes waiting on them, so it must
  // come before any pixel is read. The end row is exclusive, hence the + 1. The pointer is to the
  // picture's row 0, not to row_first, so rows are indexed absolutely below.
  const uint8_t* px = map.rows(row_first, row_last + 1);
  // Column offsets are the same for every row.
  static int cols[640];
  // iMapZoom is fixed point with 256 for one map unit a pixel, and a larger value shows more of
  // the realm. At 512 on the large map, screen column 100 reads 200 columns right of the origin.
  for (int i = 0; i < vw; ++i) cols[i] = ox + static_cast<int>((static_cast<int64_t>(i) * zoom / div) >> 8);
  for (int j = 0; j < 480; ++j) {
    uint8_t* row = BackBuffer + j * SCREEN_W + left;
    const int r = oy + static_cast<int>((static_cast<int64_t>(j) * zoom / div) >> 8);
    // Rows and columns beyond the picture are filled with 0, because the back buffer still holds
    // whatever was drawn there before.
    if (r < 0 || r >= bh) {
      std::memset(row, 0, static_cast<size_t>(vw));
      continue;
    }
    const uint8_t* src = px + static_cast<size_t>(r) * bw;
    for (int i = 0; i < vw; ++i) {
      const int c = cols[i];
      row[i] = c >= 0 && c < bw ? src[c] : 0;
    }
  }
}

// Folds a realm number into the 35 colour groups handed to SetColourRemap: realm 37 uses group 2,
// and a negative number uses group 0.
int realm_group(int r) { return r < 0 ? 0 : r % 35; }

// The one test for whether a holding is on the map. Both the repaint and HoldingSymbolRect ask it,
// so what is drawn and what has a rectangle stay in agreement.
bool holding_drawn(int h, int k) {
  const HoldingRecord& hr = places[h];
  const int kind = static_cast<int>(hr.kind());
  // The range test comes first because kind indexes ShowHoldingKind.
  if (kind <= 0 || kind >= 122 || !ShowHoldingKind[kind]) return false;
  const int owner = static_cast<int>(hr.owner());
  if (owner <= 0 || owner >= REALM_COUNT || !realm[owner].in_play() || !realm[owner].holdings_shown()) return false;
  // An x of 0 means the holding has not been given a symbol point yet.
  if (hr.picture < 0 || hr.x == 0) return false;
  (void)k;
  // Zoomed out to half the maximum or beyond, only kinds from 115 up remain. With a maximum of
  // 1024, a holding of kind 107 disappears at 512.
  return iMapZoom < iMapZoomMax / 2 || kind >= 115;
}

// A divisor in 256ths for the size of symbols. It stays at 256 up to zoom 204, so symbols never
// exceed their own size, then grows at seven tenths of the zoom's rate. At zoom 512 it is 308 * 7
// / 10 + 256 = 471, and a 32 pixel symbol is drawn 17 wide.
int symbol_scale() { return std::max(256, (iMapZoom - 204) * 7 / 10 + 256); }

// Picks the symbol picture. Kinds 116 to 118 use pictures 119 to 121, and 93 to 98 have a single
// picture each. For the rest every two levels move one picture on, at most three: kind 99 at level
// 5 shows picture 101, and at level 7 or more it shows 102.
int holding_symbol(const HoldingRecord& hr) {
  const int kind = static_cast<int>(hr.kind());
  if (kind >= 116 && kind <= 118) return kind + 3;
  if (kind >= 93 && kind <= 98) return kind;
  return kind + std::min<int>(static_cast<int>(hr.level()), 7) / 2;
}

// A unit's drawing point in map units (interpolated while it moves).
void unit_point(int u, int& x, int& y) {
  const UnitRecord& r = units[u];
  const int p = static_cast<int>(r.province());
  x = ValidProvince(p) ? province[p].x : 0;
  y = ValidProvince(p) ? province[p].y : 0;
  const int d = static_cast<int>(r.DestProvince());
  const int c = static_cast<int>(r.move_count());
  // The move count is the distance covered in sixteenths. From x 100 to x 260 with a count of 4
  // the unit stands at 100 + 4 * 160 / 16 = 140. With a count of 0 or above 15, or no valid
  // destination, it stays on its own province's point.
  if (d != 0 && ValidProvince(d) && c > 0 && c <= 15) {
    x += c * (province[d].x - x) / 16;
    y += c * (province[d].y - y) / 16;
  }
}

// A selected unit of the home realm is drawn about a quarter larger, since its size is multiplied
// by 256 / 204: 40 pixels become 50. A selected foreign unit keeps its normal size.
int unit_divisor(int u) { return u == iSelectedUnit && static_cast<int>(units[u].Realm()) == HomeRealm ? 204 : 256; }

}  // namespace

const BitmapHeader* SymbolBitmap(int symbol) {
  DomainPictures& p = domain_pictures();
  if (symbol <= 0 || symbol >= 122) return nullptr;
  // The flag is set before the load, so a missing picture is tried once and not again on every
  // repaint. The returned header belongs to the cached bitmap; callers do not free it.
  if (!p.symbol_tried[symbol]) {
    p.symbol_tried[symbol] = true;
    char name[40];
    std::snprintf(name, sizeof name, "UI\\%s.PCX", MapSymbolNames[symbol]);
    p.symbols[symbol] = dv::load_picture(name, true, false);
  }
  return p.symbols[symbol].header();
}

bool UnitIconRect(int u, int& x, int& y, int& w, int& h) {
  if (!LiveUnit(u)) return false;
  const UnitRecord& r = units[u];
  const int icon = static_cast<int>(r.Icon());
  // Beyond ZOOM_ONE all units share the generic marker. The repaint makes the same choice when it
  // draws, and the two must change together or the picture will not fit its rectangle.
  const BitmapHeader* bm = iMapZoom > ZOOM_ONE ? domain_pictures().marker.header() : SymbolBitmap(icon);
  if (!bm) return false;
  int fw = bm->width, fh = bm->height;
  const int anim = iMapZoom > ZOOM_ONE || icon >= 30 ? 0 : UnitAnimKind[icon];
  int px, py;
  unit_point(u, px, py);
  const int q = unit_divisor(u);
  w = fw * 256 / q;
  h = fh * 256 / q;
  // The rectangle hangs from its bottom centre. The offsets of 10 and -25 are map units, so they
  // shrink with the map when zooming out, while the 3 for animation kind 2 is in screen pixels.
  x = MapToScreenX(px + 10) - w / 2;
  y = MapToScreenY(py - 25) - h + (anim == 2 ? 3 : 0);
  return true;
}

bool HoldingSymbolRect(int hld, int& x, int& y, int& w, int& h) {
  if (!ValidHolding(hld) || hld == 0 || !holding_drawn(hld, 0)) return false;
  const BitmapHeader* bm = SymbolBitmap(holding_symbol(places[hld]));
  if (!bm) return false;
  // Size and centring repeat the arithmetic of the repaint's holding loop; a change to one needs
  // the same change in the other. Unlike a unit, a holding is centred on its point both ways.
  const int k = symbol_scale();
  w = bm->width * 256 / k;
  h = bm->height * 256 / k;
  x = MapToScreenX(places[hld].x) - w / 2;
  y = MapToScreenY(places[hld].y) - h / 2;
  return true;
}

// The two origin arguments are ignored; positions come from MapToScreenX and MapToScreenY.
void DrawRealmNames(int, int) {
  // Names shrink at eight tenths of the zoom's rate. At zoom 512 k is 204 + 256 = 460, so a banner
  // scale of 40 prints at 40 * 256 / 460 = 22. As k divides below, a value of 0 or less draws
  // nothing.
  const int k = (iMapZoom - 256) * 8 / 10 + 256;
  if (k <= 0) return;
  // The repaint calls this in the middle of its own clipped drawing, so the caller's clip box is
  // kept and put back at the end.
  const ClipBoxRect outer = ClipBox;
  set_clip_box(iPanelWidth, 0, 639, 479);
  const dv::textlog::ViewScope labels;
  for (int r = 0; r < REALM_COUNT; ++r) {
    const RealmRecord& rr = realm[r];
    if (!rr.in_play() || rr.banner_x == 0 || r == WILD_REALM) continue;
    if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE && (!rr.selectable() || net_session().RealmPlayerId(r) != -1))
      continue;
    std::string name = r == VILLAIN_REALM ? text_or(1878, RealmNameText(r)) : text_or(rr.name, RealmNameText(r));
    // toupper is undefined for negative values, so accented letters in a signed char must pass
    // through unsigned char.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The scale is written as a two-digit code in the text, so it has to stay within 1 to 99.
    const int s = std::clamp<int>(static_cast<int>(rr.banner_scale()) * 256 / k, 1, 99);
    char buf[200];
    if (iMapZoom >= iMapZoomMax) {
      const int shadow = rr.name_style() ? 10 : 6;
      std::snprintf(buf, sizeof buf, "^s%02d^F%02d^S%03d^c%s", s, 19, shadow, name.c_str());
    } else {
      // The effect number starts at 2 below zoom 320, 1 from 320 to 384 and 0 beyond, and the
      // realm's own name effect is added to it.
      int effect = iMapZoom <= 384 ? 1 : 0;
      if (iMapZoom < 320) effect = 2;
      effect += static_cast<int>(rr.name_effect());
      std::snprintf(buf, sizeof buf, "^T%d^s%02d^F%02d^S%03d^c%s", effect, s, 12, rr.name_style() ? 12 : 8,
                    name.c_str());
    }
    PrintText(MapToScreenX(rr.banner_x), MapToScreenY(rr.banner_y), buf, 128);
  }
  ClipBox = outer;
}

// Paints back to front: picture, event letters, links, holdings, province names, units with the
// selected stack's box, then the fixed heading or buttons and the information box. Each layer
// covers the ones before it, so the order of the blocks decides what stays visible.
void DomainMapRepaint() {
  hide_cursor();
  const int left = iPanelWidth;
  // The map picture; what follows is clipped to the map.
  draw_map_picture();
  set_clip_box(left, 0, 639, 479);
  const dv::textlog::ViewScope labels;
  // Close zoom: events, war markers, realm names.
  if (iMapZoom <= ZOOM_ONE) {
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (province[p].x == 0) continue;
      const int e = ProvinceEventKind(p);
      // Event kinds 0 to 4 print the letters A to E. A province with loyalty 0 prints F at the
      // same point, over any event letter.
      if (e >= 0 && e < 5)
        PrintTextF(MapToScreenX(province[p].x), MapToScreenY(province[p].y), EventColour[e], "^F20^c%c", 'A' + e);
      if (province[p].loyalty() == 0)
        PrintTextF(MapToScreenX(province[p].x), MapToScreenY(province[p].y), 125, "^F20^c%c", 'F');
    }
    for (int a = 1; a < MATRIX_COLUMNS; ++a)
      for (int b = a + 1; b < MATRIX_COLUMNS; ++b) {
        // The mask keeps bit 6 and the low four bits, and the pair is marked when they equal 0x41
        // in either direction: 0x51 matches, 0x43 does not. Both directions are read because the
        // loops visit each pair once.
        if ((RealmStatus[a][b] & 0x4f) != 0x41 && (RealmStatus[b][a] & 0x4f) != 0x41) continue;
        const int x = (realm[a].banner_x + realm[b].banner_x) / 2, y = (realm[a].banner_y + realm[b].banner_y) / 2;
        PrintTextF(MapToScreenX(x), MapToScreenY(y), 125, "^F20^c%c", 'G');
      }
    DrawRealmNames(iMapOriginX, iMapOriginY);
  }
  // Links and holdings.
  if (iDomainPhase != DOMAIN_PHASE_REALM_CHOICE) {
    const int k = symbol_scale();
    auto holding_point = [](int h, int& x, int& y) {
      x = MapToScreenX(places[h].x);
      y = MapToScreenY(places[h].y);
    };
    for (int h = 1; h < HOLDING_COUNT; ++h) {
      const HoldingRecord& hr = places[h];
      const int kind = static_cast<int>(hr.kind());
      if (kind != 111 && kind != 107) continue;
      // A first route of 0 means no lines at all for this holding; the other two routes are tested
      // one by one further down.
      if (!ShowHoldingKind[kind] || hr.iRoute1() == 0) continue;
      const int owner = static_cast<int>(hr.owner());
      if (owner <= 0 || owner >= REALM_COUNT || !realm[owner].holdings_shown() || hr.picture < 0 || hr.x == 0) continue;
      int x0, y0;
      holding_point(h, x0, y0);
      const uint32_t links[3] = {hr.iRoute1(), hr.iRoute2(), hr.iRoute3()};
      for (uint32_t l : links) {
        if (l == 0) continue;
        if (kind == 111) {
          // For kind 111 a route is the number of another holding. For kind 107 it is a province
          // number, with its own limit.
          if (l >= HOLDING_COUNT) continue;
          int x1, y1;
          holding_point(static_cast<int>(l), x1, y1);
          DrawLine(x0, y0, x1, y1, 31);
        } else if (l < PROVINCE_COUNT) {
          const int x1 = MapToScreenX(province[l].x), y1 = MapToScreenY(province[l].y);
          // Each owner gets two neighbouring palette entries: owner 3 uses 24 and 25. The
          // remainder keeps the pair between 18 and 217.
          const int c1 = 18 + (owner * 2) % 200, c2 = 19 + (owner * 2) % 200;
          DrawDashedLine(x0, y0, x1, y1, c1, c2);
          // Two more passes, one pixel right and one pixel down, thicken the dashed line.
          DrawDashedLine(x0 + 1, y0, x1 + 1, y1, c1, c2);
          DrawDashedLine(x0, y0 + 1, x1, y1 + 1, c1, c2);
        }
      }
    }
    for (int h = 0; h < HOLDING_COUNT; ++h) {
      if (!holding_drawn(h, k)) continue;
      const HoldingRecord& hr = places[h];
      const BitmapHeader* bm = SymbolBitmap(holding_symbol(hr));
      if (!bm) continue;
      const int w = bm->width * 256 / k, hh = bm->height * 256 / k;
      const int x = MapToScreenX(hr.x) - w / 2, y = MapToScreenY(hr.y) - hh / 2;
      draw_scaled(x, y, w, hh, bm, 0, 0, bm->width, bm->height, left);
      const int kind = static_cast<int>(hr.kind());
      if (iMapZoom <= ZOOM_ONE && kind >= 99 && kind <= 118) {
        const int owner = static_cast<int>(hr.owner());
        const dv::Bitmap& shield = owner < FIRST_POWER ? domain_pictures().marker : domain_pictures().marker2;
        if (shield) {
          // draw_scaled reads the current remap, so the shield takes its owner's colours. It must
          // be cleared afterwards, or the next holding's symbol would be tinted too.
          SetColourRemap(realm_group(owner));
          const int sw = std::min(shield.width(), 16), sh = std::min(shield.height(), 16);
          // The shield is not scaled with the symbol. Its bottom edge sits 10 pixels above the
          // symbol's, and a contested holding's mark is drawn over it from the same base line.
          draw_scaled(x, y + hh - 10 - sh, sw, sh, shield.header(), 0, 0, sw, sh, left);
          ClearColourRemap();
        }
        if (hr.contested() && domain_pictures().contest) {
          const dv::Bitmap& c = domain_pictures().contest;
          draw_scaled(x, y + hh - 10 - c.height(), c.width(), c.height(), c.header(), 0, 0, c.width(), c.height(),
                      left);
        }
      }
    }
  }
  // Province names.
  if (iMapZoom < 376) {
    for (int p = 0; p < PROVINCE_COUNT; ++p) {
      const ProvinceRecord& pr = province[p];
      if (pr.x == 0) continue;
      const int t = static_cast<int>(pr.terrain());
      // Terrains 2 and 6 get the larger lettering, and each zoom limit passed takes one step off.
      // Terrain 2 prints at size 3 at zoom 350, 2 at 300 and 1 at 256.
      int size = (t == 2 || t == 6) ? 3 : 2;
      if (iMapZoom < 311) --size;
      if (iMapZoom < 257) --size;
      const char* name = GameNameText(pr.name);
      const int x = MapToScreenX(pr.x), y = MapToScreenY(pr.y - 10);
      // The limits lie outside the view so that a name whose point is just off the edge can still
      // show the letters that reach in.
      if (x < left - 60 || x > 700 || y < -20 || y > 500) continue;
      PrintTextF(x, y, 128, "^s00^F%02d^T%d^c%s", 17, std::max(size, 0), name ? name : "");
      // Pillage lowers the level shown by one: level 3 with a potential of 5 reads 2/5 while
      // pillaged.
      const int level = static_cast<int>(pr.level()) - (pr.pillage() ? 1 : 0);
      PrintTextF(x, y + 12, 128, "^s00^T%d^c%d/%d", std::max(size, 0), level, static_cast<int>(pr.source_potential()));
    }
  }
  // Units. The stack box's regions are made anew with the box.
  del_regions(SelectStackMember, -1);
  del_regions(MoveUnitUpButton, -1);
  if (iDomainPhase != DOMAIN_PHASE_REALM_CHOICE) {
    // With no live selected unit this is -1, so no stack box is drawn.
    const int sel = LiveUnit(iSelectedUnit) ? iSelectedUnit : -1;
    ForEachMapUnit([&](int u) {
      const UnitRecord& r = units[u];
      const int ur = static_cast<int>(r.Realm());
      // A marching stack walks toward its destination (the march itself
      // has moved it on before the repaint).
      int facing = 0;
      bool moving = false;
      const int dest = static_cast<int>(r.DestProvince());
      if (dest != 0 && ValidProvince(dest)) {
        const int from = static_cast<int>(r.province());
        moving = true;
        // Eight facings from the bearing: 0 toward +y (down the map), 2
        // toward +x, 4 toward -y, 6 toward -x.
        facing = MarchFacing(province[from].x, province[from].y, province[dest].x, province[dest].y);
      }
      // Drawing.
      const bool shown = realm[ur].units_shown() && (fSeeHidden || !r.hidden() || ur == HomeRealm);
      // Only the drawing depends on the unit being shown; the join prompt's point and the selected
      // stack's box below are worked out either way.
      if (shown) {
        int x, y, w, h;
        if (UnitIconRect(u, x, y, w, h)) {
          const int icon = static_cast<int>(r.Icon());
          const BitmapHeader* bm = iMapZoom > ZOOM_ONE ? domain_pictures().marker.header() : SymbolBitmap(icon);
          SetColourRemap(realm_group(ur));
          const int anim = iMapZoom > ZOOM_ONE || icon >= 30 ? 0 : UnitAnimKind[icon];
          bool drawn = false;
          if (moving && anim != 0) {
            char name[40];
            std::snprintf(name, sizeof name, "UI\\%s_M.PCX", MapSymbolNames[icon]);
            // The marching sheet is loaded for this one draw and let go at the end of the block,
            // unlike the still symbols, which SymbolBitmap keeps.
            dv::Bitmap sheet = dv::load_picture(name, true, false);
            if (sheet) {
              const int fw = anim == 1 ? 40 : 90, fh = anim == 1 ? 52 : 80;
              // The four columns are the steps of the walk, picked by the move count: count 6
              // shows column 2. The rows are facings, so facing 6 reads row 2 flipped.
              const int col = static_cast<int>(r.move_count()) % 4;
              const bool mirror = facing >= 5;
              const int row = mirror ? 8 - facing : facing;
              const int q = unit_divisor(u);
              const int sw = fw * 256 / q, sh = fh * 256 / q;
              // The sheet's cell can differ in size from the still icon, so it is set on the
              // icon's bottom centre. With an icon at x 100, 40 wide, a 90 wide cell starts at 100
              // + 20 - 45 = 75.
              draw_scaled(x + w / 2 - sw / 2, y + h - sh, sw, sh, sheet.header(), col * fw, row * fh, fw, fh, left,
                          mirror);
              drawn = true;
            }
          }
          // The still picture also serves a marching unit whose sheet did not load.
          if (!drawn && bm) draw_scaled(x, y, w, h, bm, 0, 0, bm->width, bm->height, left);
          ClearColourRemap();
        }
      }
      // The join prompt's point, at its first unit's province.
      if (u == JoinPromptUnits[0]) {
        // The x is counted from the map view's left edge, not the screen's, so the panel's width
        // is taken off.
        JoinPromptPoint[0] = static_cast<int16_t>(MapToScreenX(province[r.province()].x) - left);
        JoinPromptPoint[1] = static_cast<int16_t>(MapToScreenY(province[r.province()].y));
      }
      // The selected stack's box.
      if (u == sel) {
        int ix, iy, iw, ih;
        if (!UnitIconRect(u, ix, iy, iw, ih)) return true;
        // The font must be chosen before TextWidth is called, since the box is sized from those
        // widths.
        SetFont(0);
        const std::string rname = text_or(realm[ur].name, RealmNameText(ur));
        int members[15];
        int count = 0;
        // When a follower is selected the list still starts from the head of its stack.
        const int head = r.not_head() ? StackHead(u) : u;
        ForEachStackUnit(head, [&](int m) {
          if (count < 15) members[count++] = m;
        });
        // A home stack whose head is selected can be reordered: each
        // follower gets an up arrow at the row's right end.
        const bool arrows = ur == HomeRealm && u == head;
        std::string lines[15];
        int w = TextWidth(rname.c_str());
        for (int i = 0; i < count; ++i) {
          const char* name = UnitDisplayName(members[i]);
          // A star marks a unit that has acted.
          lines[i] = std::string(units[members[i]].acted() ? "*" : "") + name;
          w = std::max(w, TextWidth(name));
        }
        w += 20;
        // The heading takes 12 pixels and each unit 8, so three units need 36. The cap of 132 is
        // exactly the 15 rows that members can hold.
        const int h = std::min(12 + 8 * count, 132);
        // The box is kept 5 pixels inside the view. The inner max keeps the upper limit from
        // falling below the lower one for a very wide box, which std::clamp does not allow.
        int bx = std::clamp(ix + iw - 12, 5 + left, std::max(5 + left, 635 - w));
        int by = std::clamp(iy + 25, 5, std::max(5, 475 - h));
        // The rows end on the frame's bottom edge: a letter reaching below
        // its line stays inside the box.
        DrawBevelFrame(bx, by, w, h, 0);
        PrintText(bx + 4, by + 1, rname.c_str(), 64);
        DarkenRect(bx + 2, by + 9, w - 3, 1);
        for (int i = 0; i < count; ++i) {
          const int m = members[i];
          const int ry = by + 11 + 8 * i;
          const int indent = i == 0 ? 0 : 6;
          // A follower hangs off the row above by a corner line.
          if (i > 0) {
            DarkenRect(bx + 5, ry - 1, 1, 4);
            DarkenRect(bx + 5, ry + 3, indent - 3, 1);
          }
          PrintText(bx + 4 + indent, ry, lines[i].c_str(), 1);
          // A row with an arrow ends 12 pixels short, so its region does not overlap the arrow's,
          // which starts at w - 11.
          const int row_w = arrows && i > 0 ? w - 12 : w;
          add_region(bx, ry, row_w, 8, 0, SelectStackMember, m, 0, 0, -1);
          if (arrows && i > 0) {
            // A small raised box with an arrow pointing up.
            const int ax = bx + w - 11, ay = ry;
            draw_bevel_box(ax, ay, 8, 8, 220);
            DrawLine(ax + 4, ay + 2, ax + 4, ay + 6, 1);
            DrawLine(ax + 2, ay + 4, ax + 4, ay + 2, 1);
            DrawLine(ax + 6, ay + 4, ax + 4, ay + 2, 1);
            // The handler receives the follower and the head; u is the head here, because arrows
            // is true only then.
            add_region(ax, ay, 8, 8, 0, MoveUnitUpButton, m, u, 0, -1);
          }
        }
      }
      return true;
    });
  }
  // Far zoom: the realm names over the units.
  if (iMapZoom > ZOOM_ONE) DrawRealmNames(iMapOriginX, iMapOriginY);
  // What follows sits at fixed screen positions and is not cut to the map view.
  reset_clip_box();
  // The realm choice's heading, or the map buttons.
  if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE) {
    const dv::Bitmap heading = dv::load_picture("UI\\RELMSLCT.PCX", true, false);
    if (heading) {
      const int w = heading.width();
      BlitBitmap(232, 0, heading, 0, 0, w, heading.height());
      const std::string lines[3] = {text_or(3964, ""), text_or(3965, ""), text_or(3966, "")};
      PrintTextF(w / 2 + 92, 10, 1, "^F03%s", lines[0].c_str());
      PrintTextF(w / 2 + 142, 40, 1, "^F02%s", lines[1].c_str());
      PrintTextF(w / 2 + 142, 52, 1, "^F02%s", lines[2].c_str());
    }
  } else {
    const DomainPictures& p = domain_pictures();
    // The order is that of the buttons from left to right, and the index also picks the column in
    // the sheet. Entry 2, for kind 107, is drawn at x 490 from sheet column 90.
    const int flags[5] = {fRealmFilter, ShowHoldingKind[99], ShowHoldingKind[107], ShowHoldingKind[103],
                          ShowHoldingKind[111]};
    for (int i = 0; i < 5; ++i) {
      const dv::Bitmap& b = flags[i] ? p.map_on : p.map_off;
      if (b) BlitBitmap(422 + 34 * i, 432, b, 22 + 34 * i, 0, 32, 48);
    }
    // The zoom button is lit whenever the view is not at its farthest zoom.
    const dv::Bitmap& z = iMapZoom != iMapZoomMax ? p.map_on : p.map_off;
    if (z) BlitBitmap(592, 432, z, 192, 0, 48, 48);
  }
  // One information box.
  if (iInfoUnit) {
    const int u = iInfoUnit;
    if (LiveUnit(u)) {
      const int fig = units[u].figure;
      // Figures 1000 to 2999 get the stat card and all others the war card. The figure is passed
      // negative when the unit belongs to another realm.
      if (fig < 1000 || fig > 2999)
        domain_screen().ShowUnitWarCard(u);
      else
        domain_screen().ShowStatCard(static_cast<int>(units[u].Realm()) == HomeRealm ? fig : -fig,
                                     static_cast<int>(units[u].Realm()));
    }
    // The unit request is cleared even if the unit is no longer live, so it serves one repaint.
    // The holding and province requests are left set here.
    iInfoUnit = 0;
  } else if (iInfoHolding) {
    const HoldingRecord& hr = places[iInfoHolding];
    // The two tables run in parallel and their order matters: positions 0 to 4 use one pair of
    // headings, and from 5 on the other pair plus a line with the level. That is why 98 stands
    // before 97. A kind not listed falls back to position 0.
    static const int kinds[14] = {93, 94, 95, 96, 98, 97, 99, 107, 103, 111, 115, 116, 117, 118};
    static const int names[14] = {3911, 3912, 3912, 3913, 3914, 3915, 3916, 3917, 3918, 3919, 3920, 3921, 3922, 3923};
    int pos = 0;
    for (int i = 0; i < 14; ++i)
      if (kinds[i] == static_cast<int>(hr.kind())) pos = i;
    const char* place = PlaceNameText(static_cast<int>(hr.key()));
    const int owner = static_cast<int>(hr.owner());
    std::string box = text_or(pos <= 4 ? (place ? 3968 : 3969) : (place ? 3970 : 3971), "");
    if (place) box += std::string(box.empty() ? "" : " ") + place;
    box += std::string("\n") + text_or(names[pos], MapSymbolNames[hr.kind() < 122 ? hr.kind() : 0]);
    if (hr.kind() == 115 && hr.iRoute1() != 0) box += std::string("\n") + text_or(3973, "(being built)");
    if (hr.contested()) box += std::string("\n") + text_or(3974, "(contested)");
    box += std::string("\n") + (ValidRealm(owner) ? text_or(realm[owner].name, RealmNameText(owner)) : "");
    if (pos >= 5) box += "\n" + std::to_string(hr.level());
    ShowPictureTextF("UI\\DINF3_BK.PCX", 1, box.c_str());
  } else if (iInfoProvince) {
    const ProvinceRecord& pr = province[iInfoProvince];
    const int owner = static_cast<int>(pr.owner());
    const char* name = GameNameText(pr.name);
    std::string box = std::string(text_or(3975, "")) + (name ? name : "");
    // Entries count as places in a short list of three. A rebellious, warded province has filled
    // it, as the ward also pushes an empty entry that is skipped when the texts are joined.
    std::vector<std::string> cond;
    if (pr.loyalty() == 0) cond.push_back(text_or(4549, "rebellious"));
    if (pr.ward() != 0) {
      const int wr = static_cast<int>(pr.ward_realm());
      cond.push_back(std::string(text_or(4550, "warded")) + " (" +
                     (ValidRealm(wr) ? text_or(realm[wr].name, RealmNameText(wr)) : "") + ")");
      cond.push_back("");  // a ward counts two
    }
    if (pr.blessed() && cond.size() < 3) cond.push_back(text_or(4551, "blessed"));
    if (pr.blighted() && cond.size() < 3) cond.push_back(text_or(4552, "blighted"));
    if (pr.spell2() && cond.size() < 3) cond.push_back(text_or(4553, "enchanted"));
    // Honest rule needs two free places: a province both rebellious and blessed can still show
    // blighted, but not this.
    if (pr.honest() && cond.size() < 2) cond.push_back(text_or(4554, "honest rule"));
    std::string joined;
    for (const std::string& c : cond) {
      if (c.empty()) continue;
      if (!joined.empty()) joined += ", ";
      joined += c;
    }
    if (!joined.empty()) box += "\n" + joined;
    box += std::string("\n") + (ValidRealm(owner) ? text_or(realm[owner].name, RealmNameText(owner)) : "");
    const int t = static_cast<int>(pr.terrain());
    // Terrains 1 to 7 take their names from strings 3812 to 3818; other values add no line.
    if (t >= 1 && t <= 7) box += std::string("\n") + text_or(3811 + t, "");
    // This is the level without the deduction for pillage that the label on the map makes.
    box += "\n" + std::to_string(pr.level()) + "/" + std::to_string(pr.source_potential());
    ShowPictureTextF("UI\\DINF3_BK.PCX", 1, box.c_str());
  }
  // The status line refreshed.
  fStatusRefresh = 1;
  // Pairs with hide_cursor at the top, so a return added anywhere between must show the cursor
  // again.
  show_cursor();
}

// The battle screen's pictures, cursors and texts:
//   UI/BATLPNL1.PCX, UI/BATLPNL2.PCX  the battle panel (640 x 164) with the
//       page area, the reserve slots (or the leaders' portrait frames), the
//       3 x 5 grid and the faces of the R, S, T and V buttons
//   UI/BTLBTN1B..4B.PCX, UI/BTLCANCE.PCX, UI/LIGHT.PCX  pressed buttons and
//       the unit page's light
//   UI/GRID0H.PCX, UI/XGRID0.PCX, UI/HGRID0H.PCX, UI/AGRID0H.PCX,
//       UI/BGRID0H.PCX  the grid cell's marks: pressed, blocked, may march,
//       enemy in reach over an own unit, enemy in reach in a free cell
//   UI/CHOOSBTL.PCX and UI/BATL<W|M|S><0..3>.PCX  the battlefield choice
//       and the four grounds of each terrain seen from above
//   graphics/MARCH, ENGAGE, MISSILE, MAGIC, CANCEL.pcx  the order cursors
//   UI/B<stem>.PCX  the unit cards' pictures (16 x 17) by the unit type's
//       map symbol stem: the troops' figure on stone, a leader's under a sky
//   UI/PORTS_L/LG<stem>.PCX  the leaders page's portraits (66 x 100) of the
//       kinds that lead armies into the field (the troops' figures and the
//       regents'): the figure the battle shows for the kind, seen from the
//       front, its head and upper body enlarged under a blue sky
// Every picture is stored with the realm map's palette: the field battles
// keep it, and the choice is shown over the realm map.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "dvdemo/sprites.h"
#include "engine3d/shade.h"
#include "engine3d/thing_kinds.h"
#include "gamestate/records.h"
#include "host/host.h"
#include "platform/flc.h"

namespace {

using demo::Canvas;
using demo::grey;
using demo::ramp;

// The battle's pictures are shown under the realm map's palette, which the
// field battles keep.
void write_level(demo::Writer& w, const std::string& name, const Canvas& c) { demo::write_canvas(w, name, c); }

// Parchment with faint fibres.
void panel_parchment(Canvas& c, int x0, int y0, int x1, int y1, int base) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.set(x, y, ramp(demo::RAMP_PARCHMENT, base + (demo::vein(x, y) > 2 ? 1 : 0)));
}

void paste(Canvas& dst, const Canvas& src, int x0, int y0) {
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) dst.set(x0 + x, y0 + y, src.px[static_cast<size_t>(y) * src.w + x]);
}

constexpr int kColX[5] = {338, 398, 458, 518, 578};
constexpr int kRowY[3] = {93, 49, 5};

// The panel: a stone frame, the page on the left, the grid on the right.
Canvas panel(bool leaders) {
  Canvas c(640, 164, ramp(demo::RAMP_STONE, 14));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (demo::vein(x, y) > 2) c.set(x, y, ramp(demo::RAMP_STONE, 16));
  c.bevel(0, 0, 640, 164, ramp(demo::RAMP_STONE, 4), ramp(demo::RAMP_STONE, 22), 3);
  // The page.
  panel_parchment(c, 5, 3, 332, 134, 1);
  c.bevel(5, 3, 332, 134, ramp(demo::RAMP_PARCHMENT, 10), ramp(demo::RAMP_PARCHMENT, 0), 2);
  if (leaders) {
    for (int x : {8, 265}) {
      const int y = x == 8 ? 33 : 7;
      c.rect(x - 2, y - 2, x + 68, y + 102, ramp(demo::RAMP_MARBLE, 18));
      panel_parchment(c, x, y, x + 66, y + 100, 4);
    }
    c.rect(81, 70, 255, 72, ramp(demo::RAMP_PARCHMENT, 8));
  } else {
    for (int i = 0; i < 15; ++i) {
      const int x = 6 + 64 * (i % 5), y = 37 + 25 * (i / 5);
      c.bevel(x + 1, y, x + 63, y + 24, ramp(demo::RAMP_PARCHMENT, 6), ramp(demo::RAMP_PARCHMENT, 0), 1);
    }
  }
  // The grid: the enemy half of each cell above, the home half below.
  panel_parchment(c, 334, 2, 637, 136, 3);
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 5; ++col) {
      const int x = kColX[col], y = kRowY[r];
      c.rect(x, y, x + 55, y + 21, ramp(demo::RAMP_PARCHMENT, 7));
      c.rect(x, y + 21, x + 55, y + 40, ramp(demo::RAMP_STONE, 2));
      c.bevel(x, y, x + 55, y + 40, ramp(demo::RAMP_STONE, 20), ramp(demo::RAMP_STONE, 20), 1);
    }
  // The faces of the page buttons and the view button.
  paste(c, demo::marble_button(84, 28, false), 40, 136);
  paste(c, demo::marble_button(84, 28, false), 124, 136);
  paste(c, demo::marble_button(84, 28, false), 208, 136);
  paste(c, demo::marble_button(124, 28, false), 424, 136);
  return c;
}

// A cell mark: a frame of the colour, the middle left clear (colour 0 is
// not drawn) so the cards stay readable.
Canvas mark(uint8_t top, uint8_t bottom, int width) {
  Canvas c(55, 40, 0);
  for (int i = 0; i < width; ++i) {
    c.rect(i, i, 55 - i, i + 1, top);
    c.rect(i, 39 - i, 55 - i, 40 - i, bottom);
    c.rect(i, i, i + 1, 20, top);
    c.rect(54 - i, i, 55 - i, 20, top);
    c.rect(i, 20, i + 1, 40 - i, bottom);
    c.rect(54 - i, 20, 55 - i, 40 - i, bottom);
  }
  return c;
}

Canvas blocked_cell() {
  Canvas c(55, 40, ramp(demo::RAMP_STONE, 18));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 55; ++x)
      if (demo::vein(x * 2, y * 2) > 1) c.set(x, y, ramp(demo::RAMP_STONE, 21));
  for (int i = 0; i < 40; ++i) {
    const int x = i * 55 / 40;
    for (int d = 0; d < 2; ++d) {
      c.set(x + d, i, ramp(demo::RAMP_RED, 6));
      c.set(54 - x - d, i, ramp(demo::RAMP_RED, 6));
    }
  }
  return c;
}

// A deterministic hash noise 0..n-1.
int panel_speck(int x, int y, int n) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) % static_cast<uint32_t>(n));
}

// The swamp's pools seen from above: round pools of a few sizes.
bool pool(int x, int y) {
  for (int k = 0; k < 26; ++k) {
    const int px = panel_speck(k, 1, 150), py = panel_speck(k, 2, 160), r = 5 + panel_speck(k, 3, 9);
    if ((x - px) * (x - px) + (y - py) * (y - py) * 2 <= r * r) return true;
  }
  return false;
}

// The ground of a battlefield seen from above with the grid's blocked cells.
Canvas ground(char terrain, int variant) {
  Canvas c(150, 160);
  // The field's ground as the battle draws it: meadow, dark forest floor
  // under scattered crowns, grey scree, or pools between mud banks.
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const int v = demo::vein(x, y), h = panel_speck(x, y, 9);
      uint8_t p = ramp(demo::RAMP_GREEN, 6 + v);
      if (terrain == 'w')
        p = ramp(demo::RAMP_GREEN, 9 + v);
      else if (terrain == 'm')
        p = h == 0 ? grey(18) : ramp(demo::RAMP_STONE, 8 + v + (h == 1) * 4);
      else if (terrain == 's')
        p = pool(x, y) ? ramp(demo::RAMP_TEAL, 18) : v > 1 ? ramp(demo::RAMP_MARBLE, 14) : ramp(demo::RAMP_GREEN, 10);
      c.set(x, y, p);
    }
  // Crowns of trees seen from above along the edges (the same pictures
  // serve the plains).
  if (terrain == 'w')
    for (int k = 0; k < 40; ++k) {
      const int along = (k * 37) % 150, edge = k % 3;
      const int tx = edge == 0 ? 16 + along * 134 / 150 : edge == 1 ? 16 + panel_speck(k, 4, 6) : 143 - panel_speck(k, 5, 6);
      const int ty = edge == 0 ? panel_speck(k, 6, 8) : (k * 53) % 160;
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
          if (dx * dx + dy * dy <= 16) c.set(tx + dx, ty + dy, ramp(demo::RAMP_GREEN, dx + dy < -2 ? 12 : 19));
    }
  // A ford, marsh, stony ground and mud along the west edge, from the south.
  static const int kStrips[4][2] = {{demo::RAMP_BLUE, 8}, {demo::RAMP_TEAL, 16}, {-1, 14}, {demo::RAMP_MARBLE, 16}};
  for (int i = 0; i < 4; ++i)
    c.rect(0, 138 - 36 * (i + 1), 14, 138 - 36 * i, kStrips[i][0] < 0 ? grey(kStrips[i][1]) : ramp(kStrips[i][0], kStrips[i][1]));
  static const int kBlocked[4][4] = {{-1, -1, -1, -1}, {1, 2, -1, -1}, {1, 0, 1, 4}, {2, 1, 2, 3}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 5; ++col) {
      const int x = 20 + 25 * col, y = 102 - 36 * row;
      bool closed = false;
      for (int k = 0; k < 4; k += 2) closed = closed || (kBlocked[variant][k] == row && kBlocked[variant][k + 1] == col);
      if (closed) {
        const int blot = terrain == 's' ? ramp(demo::RAMP_BLUE, 10) : terrain == 'm' ? ramp(demo::RAMP_STONE, 22)
                         : terrain == 'w'                                          ? ramp(demo::RAMP_MARBLE, 21)
                                                                                   : ramp(demo::RAMP_GREEN, 22);
        c.rect(x + 3, y + 4, x + 22, y + 32, static_cast<uint8_t>(blot));
      }
      c.bevel(x, y, x + 25, y + 36, grey(8), grey(8), 1);
    }
  // The caption's band along the bottom: the choice writes its caption in
  // white over the picture's last 16 rows.
  c.rect(2, 140, 148, 158, ramp(demo::RAMP_MARBLE, 21));
  c.rect(2, 139, 148, 140, ramp(demo::RAMP_GOLD, 8));
  c.bevel(0, 0, 150, 160, ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_MARBLE, 20), 2);
  return c;
}

Canvas choice_frame() {
  Canvas c(351, 371);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.set(x, y, ramp(demo::RAMP_MARBLE, 1 + (demo::vein(x, y) > 1)));
  // The title's dark band: the choice writes its title and the line under
  // it in the pale colour 128.
  c.rect(3, 3, 348, 35, ramp(demo::RAMP_MARBLE, 21));
  c.rect(3, 35, 348, 36, ramp(demo::RAMP_GOLD, 8));
  c.bevel(0, 0, 351, 371, ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_MARBLE, 20), 3);
  return c;
}

// The order cursors, 20 x 20, hot spot at the top-left pixel.
Canvas cursor(int which) {
  Canvas c(20, 20, 0);
  const uint8_t dark = grey(28);
  switch (which) {
    case 0: {  // march: a green arrow pointing up and to the left
      const uint8_t g = ramp(demo::RAMP_GREEN, 6);
      for (int i = 0; i < 14; ++i) {
        c.set(i, i, g);
        c.set(i + 1, i, g);
        c.set(i + 2, i, dark);
      }
      c.rect(0, 0, 8, 2, g);
      c.rect(0, 0, 2, 8, g);
      break;
    }
    case 1: {  // engage: two crossed red blades
      const uint8_t r = ramp(demo::RAMP_RED, 6);
      for (int i = 0; i < 16; ++i) {
        c.set(i, i, r);
        c.set(i + 1, i, dark);
        c.set(15 - i, i, r);
        c.set(16 - i, i, dark);
      }
      break;
    }
    case 2: {  // missile: an arrow with fletching
      const uint8_t s = grey(6), f = ramp(demo::RAMP_GOLD, 6);
      for (int i = 0; i < 16; ++i) c.set(i, i, s);
      c.rect(0, 0, 4, 1, s);
      c.rect(0, 0, 1, 4, s);
      for (int k = 0; k < 3; ++k) {
        c.set(13 + k, 16, f);
        c.set(16, 13 + k, f);
      }
      break;
    }
    case 3: {  // magic: a gold star
      const uint8_t y = ramp(demo::RAMP_GOLD, 2);
      for (int i = 0; i < 13; ++i) {
        c.set(i, 6, y);
        c.set(6, i, y);
        c.set(i, i, y);
        c.set(12 - i, i, y);
      }
      c.set(0, 0, y);
      break;
    }
    default: {  // cancel: a red ring with a bar
      const uint8_t r = ramp(demo::RAMP_RED, 4);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
          if (d >= 36 && d <= 56) c.set(x, y, r);
        }
      for (int i = 3; i < 13; ++i) c.set(i, 16 - i, r);
      c.set(0, 0, r);
      break;
    }
  }
  return c;
}

// The first frame of a figure's stand sequence seen from the front
// ("things/<stem>/<stem>S0.flc"), upright; empty when the file is not there
// or does not decode. The frames are stored sideways: FLC row x holds
// picture column x.
Canvas standing_figure(const demo::Writer& w, const std::string& stem) {
  std::ifstream in(w.path("things/" + stem + "/" + stem + "S0.flc"), std::ios::binary);
  const std::vector<uint8_t> flc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FlcHeader h;
  if (!parse_flc_header(flc, h) || h.width == 0 || h.height == 0) return Canvas(0, 0);
  std::vector<uint8_t> frame(static_cast<size_t>(h.width) * h.height, 0);
  FlcDecodeState st;
  st.frameOffset = h.firstFrame;
  st.width = h.width;
  st.height = h.height;
  st.frameBitmap = frame;
  if (decode_flc_frame(st, flc) != 0) return Canvas(0, 0);
  Canvas c(h.height, h.width, 0);
  for (int x = 0; x < c.w; ++x)
    for (int y = 0; y < c.h; ++y) {
      const uint8_t p = frame[static_cast<size_t>(x) * h.width + y];
      c.set(x, y, p == 253 ? 0 : p);  // 253: the scale marker
    }
  return c;
}

// The box round a figure's drawn pixels; x1 is -1 when it draws none.
struct InkBox {
  int x0, y0, x1, y1;
};
InkBox ink_box(const Canvas& figure) {
  InkBox b{figure.w, figure.h, -1, -1};
  for (int y = 0; y < figure.h; ++y)
    for (int x = 0; x < figure.w; ++x)
      if (figure.px[static_cast<size_t>(y) * figure.w + x]) {
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      }
  return b;
}

// A leader's portrait: the figure enlarged (at most three times) to fill
// the picture's width or height, standing on its bottom edge before a sky
// that lightens toward the horizon; of an upright figure only the head and
// upper body (the top three fifths of its outline), of a beast wider than
// high the whole. Only the blue ramp's light steps and the stone greys
// behind it: the realm remap keeps them, and the realm's colours (the
// gold and green ramps) stay on the figure.
Canvas leader_portrait(const Canvas& figure) {
  Canvas c(66, 100);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.set(x, y, ramp(demo::RAMP_BLUE, 2 + (c.h - y) * 10 / c.h));
  c.rect(0, 88, 66, 100, ramp(demo::RAMP_STONE, 6));
  const auto [x0, y0, x1, y1] = ink_box(figure);
  if (x1 < 0) return c;
  const int bw = x1 - x0 + 1, full = y1 - y0 + 1;
  const int bh = full > bw ? full * 3 / 5 : full;
  const double k = std::min({62.0 / bw, 96.0 / bh, 3.0});
  const int sw = static_cast<int>(bw * k), sh = static_cast<int>(bh * k);
  const int left = (c.w - sw) / 2, top = c.h - sh;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      const int fx = x0 + std::min(bw - 1, static_cast<int>(x / k)),
                fy = y0 + std::min(bh - 1, static_cast<int>(y / k));
      const uint8_t p = figure.px[static_cast<size_t>(fy) * figure.w + fx];
      if (p) c.set(left + x, top + y, p);
    }
  c.bevel(0, 0, 66, 100, ramp(demo::RAMP_STONE, 4), ramp(demo::RAMP_STONE, 18), 1);
  return c;
}

}  // namespace

DV_DEMO_STEP(112, "battle panel") {
  write_level(w, "UI/BATLPNL1.PCX", panel(false));
  write_level(w, "UI/BATLPNL2.PCX", panel(true));
  for (int i = 1; i <= 3; ++i) write_level(w, "UI/BTLBTN" + std::to_string(i) + "B.PCX", demo::marble_button(84, 28, true));
  write_level(w, "UI/BTLBTN4B.PCX", demo::marble_button(124, 28, true));
  write_level(w, "UI/BTLCANCE.PCX", demo::marble_button(70, 21, false));
  Canvas light(129, 135, 0);
  panel_parchment(light, 0, 5, 129, 134, 0);
  light.bevel(0, 5, 129, 134, ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_PARCHMENT, 6), 2);
  write_level(w, "UI/LIGHT.PCX", light);
  write_level(w, "UI/GRID0H.PCX", mark(ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_GOLD, 4), 2));
  write_level(w, "UI/XGRID0.PCX", blocked_cell());
  write_level(w, "UI/HGRID0H.PCX", mark(ramp(demo::RAMP_GREEN, 8), ramp(demo::RAMP_GREEN, 8), 3));
  write_level(w, "UI/AGRID0H.PCX", mark(ramp(demo::RAMP_RED, 4), ramp(demo::RAMP_GOLD, 4), 3));
  write_level(w, "UI/BGRID0H.PCX", mark(ramp(demo::RAMP_RED, 4), ramp(demo::RAMP_GREEN, 8), 3));
  demo::write_canvas(w, "UI/CHOOSBTL.PCX", choice_frame());
  for (char t : {'w', 'm', 's'})
    for (int v = 0; v < 4; ++v) {
      char name[24];
      std::snprintf(name, sizeof name, "UI/BATL%c%d.PCX", t - 32, v);
      demo::write_canvas(w, name, ground(t, v));
    }
  static const char* const kCursors[5] = {"MARCH", "ENGAGE", "MISSILE", "MAGIC", "CANCEL"};
  for (int i = 0; i < 5; ++i) demo::write_canvas(w, std::string("graphics/") + kCursors[i] + ".pcx", cursor(i));
}

// After the figures of the troops (128), the regents (127) and the
// creatures (63).
DV_DEMO_STEP(131, "leader portraits") {
  std::set<int> kinds(std::begin(demo::kRegentKinds), std::end(demo::kRegentKinds));
  for (int type = 1; type < 32; ++type)
    if (UnitFigureKind[type] > 0 && UnitFigureKind[type] < TTYPE_ROWS) kinds.insert(UnitFigureKind[type]);
  for (int kind : kinds) {
    const std::string stem = TTypes[kind].name;
    if (stem.empty() || stem == UNUSED_KIND_NAME) continue;
    // The battle shows a kind by its alias where it has one.
    const int alias = kind_row_alias(TTypes[kind]);
    Canvas figure(0, 0);
    for (int k : {alias, kind})
      if (k >= 0 && k < TTYPE_ROWS && figure.w == 0) figure = standing_figure(w, TTypes[k].name);
    if (figure.w == 0) continue;  // a kind the demo draws no figure of
    write_level(w, "UI/PORTS_L/LG" + stem + ".PCX", leader_portrait(figure));
  }
}

// A card's picture: 16 x 17, so that a home card's picture, drawn a pixel
// below its card's top and 22 pixels below the enemy card's in the same
// cell, ends inside the 40-pixel cell and the enemy card's ends above the
// home card.
constexpr int kCardW = 16, kCardH = 17;

// A card picture from a figure of the scenes: the creatures'
// and the leaders' cards. A creature's stands on a stone wall, a leader's
// under a blue sky with a gold crown over the head. A creature shows its
// figure whole in height, a beast wider than high nearly whole; a leader
// its head and upper body. The figure keeps its gold tabard, which the
// battle remaps to the army's realm colours.
Canvas unit_card(const Canvas& figure, bool leader) {
  Canvas c(kCardW, kCardH);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      c.set(
          x, y,
          leader ? ramp(demo::RAMP_BLUE, 4 + (c.h - y) * 8 / c.h) : ramp(demo::RAMP_STONE, 12 + ((x / 5 + y / 4) % 2)));
  const auto [x0, y0, x1, y1] = ink_box(figure);
  const int top = leader ? 6 : 1, room_w = 14, room_h = kCardH - 1 - top;
  if (x1 >= 0) {
    const int bw = x1 - x0 + 1, full = y1 - y0 + 1;
    const bool upright = full > bw;
    const int bh = upright && leader ? full * 3 / 5 : full;
    const double k = upright ? std::min(1.0, static_cast<double>(room_h) / bh)
                             : std::min({1.0, 24.0 / bw, static_cast<double>(room_h) / bh});
    // Centred on the figure's mass (of its upper body when upright), so
    // that a spear or bow beside it does not pull it out of the card.
    int sum = 0, n = 0;
    for (int y = y0; y < y0 + bh; ++y)
      for (int x = x0; x <= x1; ++x)
        if (figure.px[static_cast<size_t>(y) * figure.w + x]) sum += x, ++n;
    const double centre = n ? static_cast<double>(sum) / n : x0 + bw / 2.0;
    const int sh = std::min(room_h, static_cast<int>(bh * k));
    const int down = top + room_h - sh;
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < room_w; ++x) {
        const int fx = static_cast<int>(centre + (x - room_w / 2.0) / k), fy = y0 + static_cast<int>(y / k);
        if (fx < x0 || fx > x1 || fy > y1) continue;
        const uint8_t px = figure.px[static_cast<size_t>(fy) * figure.w + fx];
        if (px) c.set(1 + x, down + y, px);
      }
  }
  if (leader) {
    // The crown: a band with three points.
    const uint8_t gold = ramp(demo::RAMP_GOLD, 16), dark = ramp(demo::RAMP_GOLD, 6);
    c.rect(5, 3, 11, 5, gold);
    for (int x : {5, 8, 10}) c.set(x, 2, gold);
    c.set(8, 1, gold);
    c.rect(5, 4, 11, 5, dark);
  }
  c.bevel(0, 0, kCardW, kCardH, ramp(demo::RAMP_STONE, 4), ramp(demo::RAMP_STONE, 20), 1);
  return c;
}

// The troops' cards are drawn pixel by pixel, one look for each kind of
// troop, so that a player tells them apart at a glance on the grid: the
// build of the folk (man, tall elf, broad bearded dwarf, small
// green-skinned goblin, bare-boned skeleton, or a rider on horse or wolf),
// the head (helm, plume, crest, hood, cap, hat or bare hair), the weapon
// held whole inside the card (spear, pike, lance, sword, halberd, axe,
// club, pitchfork, bow or crossbow) and the shield (round, kite, tower,
// oval, buckler or none). The tabard takes the gold ramp and the shield's
// face the green ramp: the battle turns them into the army's two realm
// colours. Every figure has a dark outline against the stone wall.
namespace cards {

enum Folk { MAN, ELF, DWARF, GOBLIN, SKELETON };
enum Head { BARE, KETTLE, PLUMED, CRESTED, HOOD, CAP, HAT, POINTED, HORNED, BONE };
enum Arm { SPEAR, PIKE, LEVELLED_PIKE, SWORD, LONG_SWORD, HALBERD, AXE, CLUB, FORK, LONGBOW, SHORTBOW, CROSSBOW };
enum Guard { NONE, ROUND, KITE, TOWER, BUCKLER, OVAL };

struct Look {
  Folk folk;
  Head head;
  Arm arm;
  Guard guard;
  uint8_t coat;  // the sleeves and hose
};

// Colours that neither the realm remap nor the panel's bars touch.
const uint8_t kOutline = ramp(demo::RAMP_STONE, 21), kSteel = ramp(demo::RAMP_STONE, 2),
              kSteelDark = ramp(demo::RAMP_STONE, 9), kSkin = ramp(demo::RAMP_PARCHMENT, 3),
              kWood = ramp(demo::RAMP_PARCHMENT, 14), kBow = ramp(demo::RAMP_PARCHMENT, 11),
              kString = ramp(demo::RAMP_STONE, 1), kLeather = ramp(demo::RAMP_MARBLE, 11),
              kTabard = ramp(demo::RAMP_GOLD, 5), kTabardDark = ramp(demo::RAMP_GOLD, 11),
              kShield = ramp(demo::RAMP_GREEN, 6), kBoss = ramp(demo::RAMP_GOLD, 1), kPlume = ramp(demo::RAMP_RED, 4),
              kBeard = ramp(demo::RAMP_PARCHMENT, 15), kHair = ramp(demo::RAMP_MARBLE, 19), kGoblin = 249,
              kBone = ramp(demo::RAMP_MARBLE, 1), kBoneDark = ramp(demo::RAMP_MARBLE, 8),
              kElfCloak = ramp(demo::RAMP_TEAL, 9), kStraw = ramp(demo::RAMP_PARCHMENT, 4);

// The figure's frame: where its head, body and legs stand in the card.
struct Frame {
  int head_top, head_x0, head_x1, head_h;
  int body_top, body_x0, body_x1, body_bottom;
  int feet;  // the row of the boots
};
Frame frame_of(Folk f) {
  switch (f) {
    case ELF: return {4, 6, 9, 5, 9, 6, 9, 17, 25};
    case DWARF: return {10, 5, 10, 4, 14, 4, 11, 21, 25};
    case GOBLIN: return {11, 6, 9, 4, 15, 5, 10, 21, 25};
    default: return {6, 6, 9, 5, 11, 5, 10, 18, 25};
  }
}

void card_line(Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) c.set(n ? x0 + (x1 - x0) * i / n : x0, n ? y0 + (y1 - y0) * i / n : y0, colour);
}

void draw_body(Canvas& c, const Look& l, const Frame& f) {
  const bool bones = l.folk == SKELETON;
  const uint8_t skin = l.folk == GOBLIN ? kGoblin : bones ? kBone : kSkin;
  // Legs and boots.
  const int mid = (f.body_x0 + f.body_x1) / 2;
  for (int y = f.body_bottom + 1; y < f.feet; ++y) {
    c.rect(mid - 1, y, mid + 1, y + 1, bones ? kBone : l.coat);
    c.rect(mid + 1, y, mid + 3, y + 1, bones ? kBone : l.coat);
    if (bones) c.set(mid, y, 0), c.set(mid + 1, y, 0);
  }
  c.rect(mid - 2, f.feet, mid + 1, f.feet + 1, bones ? kBone : kOutline);
  c.rect(mid + 1, f.feet, mid + 4, f.feet + 1, bones ? kBone : kOutline);
  // The body: sleeves or ribs at the sides, the tabard down the middle.
  if (bones) {
    for (int y = f.body_top; y <= f.body_bottom; ++y) c.set(mid, y, kBone), c.set(mid + 1, y, kBone);
    for (int y = f.body_top + 1; y <= f.body_top + 5; y += 2) c.rect(f.body_x0 + 1, y, f.body_x1, y + 1, kBone);
    c.rect(f.body_x0 + 1, f.body_bottom - 1, f.body_x1, f.body_bottom + 1, kBoneDark);
  } else {
    c.rect(f.body_x0, f.body_top, f.body_x1 + 1, f.body_bottom + 1, l.coat);
    c.rect(f.body_x0 + 1, f.body_top, f.body_x1, f.body_bottom + 1, kTabard);
    c.rect(f.body_x0 + 1, f.body_top + 3, f.body_x1, f.body_top + 4, kTabardDark);  // the belt
  }
  // The head.
  c.rect(f.head_x0, f.head_top, f.head_x1 + 1, f.head_top + f.head_h, skin);
  if (bones) {
    c.set(f.head_x0 + 1, f.head_top + 2, kOutline), c.set(f.head_x1 - 1, f.head_top + 2, kOutline);
    c.rect(f.head_x0 + 1, f.head_top + f.head_h - 1, f.head_x1, f.head_top + f.head_h, kBoneDark);
  } else {
    c.set(f.head_x0 + 1, f.head_top + 2, kOutline), c.set(f.head_x1 - 1, f.head_top + 2, kOutline);
  }
  if (l.folk == ELF) c.set(f.head_x0 - 1, f.head_top + 1, kSkin), c.set(f.head_x1 + 1, f.head_top + 1, kSkin);
  if (l.folk == GOBLIN) {
    c.rect(f.head_x0 - 2, f.head_top + 1, f.head_x0, f.head_top + 2, kGoblin);
    c.rect(f.head_x1 + 1, f.head_top + 1, f.head_x1 + 3, f.head_top + 2, kGoblin);
  }
  if (l.folk == DWARF) {
    // A beard from the mouth to the belt.
    c.rect(f.head_x0, f.head_top + 3, f.head_x1 + 1, f.head_top + 4, kBeard);
    c.rect(f.head_x0 + 1, f.head_top + 4, f.head_x1, f.body_top + 3, kBeard);
    c.rect(f.head_x0 + 2, f.body_top + 3, f.head_x1 - 1, f.body_top + 5, kBeard);
  }
}

void draw_head(Canvas& c, const Look& l, const Frame& f) {
  const int x0 = f.head_x0, x1 = f.head_x1, t = f.head_top;
  switch (l.head) {
    case BARE:
      c.rect(x0, t, x1 + 1, t + 1, kHair);
      c.set(x0, t + 1, kHair), c.set(x1, t + 1, kHair);
      c.set(x0 + 1, t - 1, kHair), c.set(x1 - 1, t - 1, kHair);
      break;
    case KETTLE:  // a round helm with a wide brim
      c.rect(x0, t - 1, x1 + 1, t + 1, kSteel);
      c.rect(x0 - 1, t + 1, x1 + 2, t + 2, kSteelDark);
      break;
    case PLUMED:  // a closed helm with a red plume
      c.rect(x0, t - 1, x1 + 1, t + 3, kSteel);
      c.rect(x0 + 1, t + 2, x1, t + 3, kOutline);  // the eye slit
      c.rect(x0 + 1, t - 4, x0 + 3, t - 1, kPlume);
      c.set(x0 + 3, t - 4, kPlume);
      c.set(x0 + 4, t - 5, kPlume);
      break;
    case CRESTED:  // a helm with a crest from front to back
      c.rect(x0, t - 1, x1 + 1, t + 2, kSteel);
      c.rect(x0 - 1, t - 3, x1 + 2, t - 2, kTabard);
      c.rect(x0 + 1, t - 2, x1, t - 1, kTabard);
      break;
    case HOOD:
      c.rect(x0 - 1, t - 1, x1 + 2, t + 1, kLeather);
      c.set(x0 - 1, t + 1, kLeather), c.set(x1 + 1, t + 1, kLeather);
      c.set(x0 - 1, t + 2, kLeather), c.set(x1 + 1, t + 2, kLeather);
      c.set(x1 + 1, t - 2, kLeather);
      break;
    case CAP:
      c.rect(x0, t - 1, x1 + 1, t + 1, kLeather);
      c.set(x1 + 1, t, kLeather);
      break;
    case HAT:  // a broad straw hat
      c.rect(x0 - 2, t, x1 + 3, t + 1, kStraw);
      c.rect(x0, t - 2, x1 + 1, t, kStraw);
      break;
    case POINTED:  // a tall pointed helm
      c.rect(x0, t - 1, x1 + 1, t + 1, kSteel);
      c.rect(x0 + 1, t - 3, x1, t - 1, kSteel);
      c.set((x0 + x1 + 1) / 2, t - 4, kSteel);
      break;
    case HORNED:
      c.rect(x0, t - 1, x1 + 1, t + 1, kSteel);
      c.set(x0 - 1, t - 1, kBone), c.set(x0 - 1, t - 2, kBone), c.set(x0, t - 3, kBone);
      c.set(x1 + 1, t - 1, kBone), c.set(x1 + 1, t - 2, kBone), c.set(x1, t - 3, kBone);
      break;
    case BONE: break;
  }
}

// The weapon in the hand on the viewer's right (the hand row hy).
void draw_arm(Canvas& c, const Look& l, const Frame& f) {
  const int hx = f.body_x1 + 2, hy = f.body_top + 4;
  const uint8_t hand = l.folk == GOBLIN ? kGoblin : l.folk == SKELETON ? kBone : kSkin;
  // The arm from the shoulder to the hand.
  c.set(f.body_x1 + 1, f.body_top + 1, l.folk == SKELETON ? kBone : l.coat);
  c.rect(f.body_x1 + 1, f.body_top + 2, f.body_x1 + 2, hy, l.folk == SKELETON ? kBone : l.coat);
  switch (l.arm) {
    case SPEAR:  // a shaft as tall as the man, a broad leaf head
      card_line(c, hx, hy + 8, hx, f.head_top - 2, kWood);
      c.rect(hx - 1, f.head_top - 4, hx + 2, f.head_top - 2, kSteel);
      c.set(hx, f.head_top - 5, kSteel);
      break;
    case PIKE:  // upright, reaching the top of the card
      card_line(c, hx, 26, hx, 4, kWood);
      card_line(c, hx, 3, hx, 1, kSteel);
      c.set(hx - 1, 4, kSteelDark), c.set(hx + 1, 4, kSteelDark);
      break;
    case LEVELLED_PIKE:  // held low across the body toward the foe
      card_line(c, 14, 1, 3, 24, kWood);
      card_line(c, 14, 1, 13, 3, kSteel);
      c.set(14, 2, kSteel);
      break;
    case SWORD:  // raised
      card_line(c, hx, hy - 1, hx, hy - 7, kSteel);
      c.rect(hx - 1, hy - 1, hx + 2, hy, kSteelDark);  // the cross-guard
      break;
    case LONG_SWORD:  // a long blade held up before the face
      card_line(c, hx, hy - 1, hx, hy - 10, kSteel);
      c.rect(hx - 1, hy - 1, hx + 2, hy, kBoss);
      break;
    case HALBERD:  // an axe blade and a spike on a long pole
      card_line(c, hx, 25, hx, 2, kWood);
      c.rect(hx + 1, 3, hx + 3, 7, kSteel);
      c.set(hx - 1, 4, kSteel);
      c.set(hx, 1, kSteel);
      break;
    case AXE:  // a broad double axe
      card_line(c, hx, hy + 5, hx, hy - 7, kWood);
      c.rect(hx - 2, hy - 7, hx, hy - 3, kSteel);
      c.rect(hx + 1, hy - 7, hx + 3, hy - 3, kSteel);
      c.set(hx - 3, hy - 6, kSteel), c.set(hx - 3, hy - 5, kSteel);
      c.set(hx + 3, hy - 6, kSteel), c.set(hx + 3, hy - 5, kSteel);
      break;
    case CLUB:  // a knotted club over the shoulder
      card_line(c, hx, hy, hx + 2, hy - 6, kWood);
      c.rect(hx + 1, hy - 8, hx + 4, hy - 5, kWood);
      break;
    case FORK:  // a pitchfork with three tines
      card_line(c, hx, hy + 9, hx, f.head_top - 1, kWood);
      c.rect(hx - 2, f.head_top - 1, hx + 3, f.head_top, kSteelDark);
      for (int x = hx - 2; x <= hx + 2; x += 2) card_line(c, x, f.head_top - 2, x, f.head_top - 5, kSteel);
      break;
    case LONGBOW:  // held out on the left: an arc as tall as the archer
    case SHORTBOW: {
      const int half = l.arm == LONGBOW ? 9 : 6, sx = f.body_x0 - 1, cy = hy;
      for (int dy = -half; dy <= half; ++dy) {
        const int bend = (half * half - dy * dy) * 3 / (half * half);
        c.set(sx - bend, cy + dy, kBow);
        if (bend > 0 && bend < 3) c.set(sx - bend - 1, cy + dy, kBow);
      }
      card_line(c, sx, cy - half + 1, sx, cy + half - 1, kString);
      c.set(sx, cy, hand);
      // A quiver over the right shoulder, its feathers showing.
      c.rect(hx - 1, f.body_top - 2, hx, f.body_top + 5, kLeather);
      c.set(hx - 1, f.body_top - 3, kPlume), c.set(hx, f.body_top - 3, kString);
      c.set(hx, f.body_top - 2, kPlume);
      return;
    }
    case CROSSBOW:  // held level across the chest, the bow at its end
      card_line(c, f.body_x0 - 1, hy, 14, hy, kWood);
      card_line(c, 13, hy - 3, 13, hy + 3, kSteel);
      c.set(12, hy - 2, kSteel), c.set(12, hy + 2, kSteel);
      break;
  }
  c.set(hx, hy, hand);
}

// The shield on the viewer's left, over the body.
void draw_guard(Canvas& c, const Look& l, const Frame& f) {
  const int cx = f.body_x0, cy = f.body_top + 4;
  switch (l.guard) {
    case NONE:
      // The free arm hangs at the side (an archer's holds the bow).
      if (l.arm == LONGBOW || l.arm == SHORTBOW) break;
      c.rect(f.body_x0 - 1, f.body_top + 1, f.body_x0, f.body_top + 6, l.folk == SKELETON ? kBone : l.coat);
      break;
    case ROUND:
      for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x)
          if (x * x + y * y <= 10) c.set(cx + x, cy + y, kShield);
      c.set(cx, cy, kBoss);
      break;
    case KITE:
      for (int y = -4; y <= 5; ++y) {
        const int half = y <= 0 ? 3 : 3 - (y + 1) / 2;
        c.rect(cx - half, cy + y, cx + half + 1, cy + y + 1, kShield);
      }
      card_line(c, cx, cy - 4, cx, cy + 4, kBoss);
      c.rect(cx - 3, cy - 1, cx + 4, cy, kBoss);
      break;
    case TOWER:
      c.rect(cx - 3, cy - 5, cx + 3, cy + 7, kShield);
      c.rect(cx - 3, cy - 5, cx + 3, cy - 4, kBoss);
      c.rect(cx - 3, cy + 6, cx + 3, cy + 7, kBoss);
      break;
    case BUCKLER:
      c.rect(cx - 2, cy - 1, cx + 2, cy + 3, kShield);
      c.set(cx - 1, cy + 1, kBoss);
      break;
    case OVAL:  // a tall narrow shield with a gold rim
      for (int y = -5; y <= 5; ++y)
        for (int x = -2; x <= 2; ++x)
          if (x * x * 36 + y * y * 4 <= 144) c.set(cx + x, cy + y, x * x * 36 + y * y * 4 > 90 ? kBoss : kShield);
      break;
  }
}

Look card_look(const std::string& stem) {
  const uint8_t mail = ramp(demo::RAMP_STONE, 7), cloth = ramp(demo::RAMP_MARBLE, 13),
                green = ramp(demo::RAMP_TEAL, 12), dun = ramp(demo::RAMP_PARCHMENT, 12);
  if (stem == "A_INF") return {MAN, KETTLE, SPEAR, ROUND, mail};
  if (stem == "A_EIN") return {MAN, PLUMED, SWORD, KITE, mail};
  if (stem == "A_BOW") return {MAN, HOOD, LONGBOW, NONE, cloth};
  if (stem == "A_IRR") return {MAN, BARE, CLUB, NONE, dun};
  if (stem == "A_PIK") return {MAN, KETTLE, PIKE, NONE, mail};
  if (stem == "M_INF") return {MAN, CAP, SWORD, TOWER, cloth};
  if (stem == "M_OFF") return {MAN, CRESTED, HALBERD, NONE, mail};
  if (stem == "M_PIK") return {MAN, CAP, LEVELLED_PIKE, NONE, cloth};
  if (stem == "E_INF") return {ELF, POINTED, LONG_SWORD, OVAL, kElfCloak};
  if (stem == "E_BOW") return {ELF, HOOD, LONGBOW, NONE, kElfCloak};
  if (stem == "D_INF") return {DWARF, HORNED, AXE, ROUND, mail};
  if (stem == "D_BOW") return {DWARF, KETTLE, CROSSBOW, NONE, mail};
  if (stem == "G_INF") return {GOBLIN, BARE, SPEAR, BUCKLER, dun};
  if (stem == "G_BOW") return {GOBLIN, CAP, SHORTBOW, NONE, dun};
  if (stem == "N_IRR") return {MAN, HAT, FORK, NONE, green};
  if (stem == "C_SKL") return {SKELETON, BONE, SWORD, ROUND, kBone};
  return {MAN, BARE, SPEAR, NONE, 0};
}

bool drawn_by_hand(const std::string& stem) {
  static const std::set<std::string> kStems = {"A_INF", "A_EIN", "A_BOW", "A_IRR", "A_PIK", "M_INF", "M_OFF",
                                               "M_PIK", "E_INF", "E_BOW", "D_INF", "D_BOW", "G_INF", "G_BOW",
                                               "N_IRR", "C_SKL", "A_KNT", "A_CAV", "G_CAV"};
  return kStems.count(stem) != 0;
}

// The riders, seen from the side, facing right: the knight on a horse
// in a caparison of the realm's colour with a plumed helm and a levelled
// lance, the light horseman on a bare brown horse with a spear and a small
// shield, the goblin on a grey wolf.
enum Mount { KNIGHT, HORSEMAN, WOLF_RIDER };

void draw_rider(Canvas& c, Mount m) {
  const uint8_t horse = m == KNIGHT ? ramp(demo::RAMP_STONE, 3) : m == HORSEMAN ? ramp(demo::RAMP_MARBLE, 14) : 0;
  if (m == WOLF_RIDER) {
    const uint8_t wolf = ramp(demo::RAMP_STONE, 8), belly = ramp(demo::RAMP_STONE, 4);
    c.rect(3, 18, 11, 22, wolf);
    c.rect(4, 21, 10, 22, belly);
    c.rect(10, 16, 14, 19, wolf);  // the head, low and forward
    c.set(14, 18, kOutline);
    c.set(11, 15, wolf), c.set(12, 15, wolf);  // ears
    c.set(12, 17, kPlume);                     // the eye
    for (int x : {4, 6, 9, 10}) c.rect(x, 22, x + 1, 25, wolf);
    c.set(2, 17, wolf), c.set(1, 16, wolf), c.set(2, 18, wolf);  // the tail
    // The goblin rider.
    c.rect(6, 12, 10, 18, ramp(demo::RAMP_PARCHMENT, 12));
    c.rect(7, 12, 9, 18, kTabard);
    c.rect(6, 8, 10, 12, kGoblin);
    c.set(5, 9, kGoblin), c.set(4, 9, kGoblin), c.set(10, 9, kGoblin), c.set(11, 9, kGoblin);
    c.set(7, 10, kOutline), c.set(8, 10, kOutline);
    c.rect(6, 7, 10, 8, kLeather);
    c.rect(7, 17, 8, 20, ramp(demo::RAMP_PARCHMENT, 12));  // the leg
    card_line(c, 12, 19, 12, 3, kWood);
    c.rect(11, 2, 14, 4, kSteel);
    c.set(12, 1, kSteel);
    c.set(11, 14, kGoblin);
    return;
  }
  // The horse: body, neck, head, legs and tail.
  c.rect(3, 15, 12, 20, horse);
  c.rect(11, 11, 13, 16, horse);
  c.rect(12, 10, 15, 13, horse);
  c.set(12, 9, horse);
  c.set(13, 11, kOutline);
  for (int x : {4, 6, 10, 11}) c.rect(x, 20, x + 1, 25, horse);
  for (int x : {4, 6, 10, 11}) c.set(x, 25, kOutline);
  c.rect(2, 15, 3, 20, m == KNIGHT ? horse : kHair);
  c.set(1, 19, m == KNIGHT ? horse : kHair);
  if (m == KNIGHT) {
    // The caparison hangs to the knees.
    c.rect(3, 15, 12, 22, kTabard);
    c.rect(3, 21, 12, 22, kTabardDark);
    c.rect(11, 11, 13, 15, kTabard);
  }
  // The rider: leg, body, arm, head.
  c.rect(7, 15, 8, 19, m == KNIGHT ? kSteel : ramp(demo::RAMP_MARBLE, 13));
  c.rect(6, 8, 10, 15, m == KNIGHT ? kSteel : ramp(demo::RAMP_MARBLE, 13));
  c.rect(7, 8, 9, 15, kTabard);
  c.rect(6, 4, 10, 8, kSkin);
  c.set(8, 6, kOutline), c.set(9, 6, kOutline);
  if (m == KNIGHT) {
    c.rect(6, 3, 10, 7, kSteel);
    c.rect(7, 5, 10, 6, kOutline);  // the visor
    c.rect(6, 1, 8, 3, kPlume);
    // The lance, levelled toward the foe, with a pennon.
    card_line(c, 3, 14, 14, 6, kWood);
    c.set(14, 5, kSteel), c.set(14, 6, kSteel);
    c.rect(11, 6, 13, 8, kShield);
    // The shield on the rider's side.
    c.rect(5, 9, 8, 14, kShield);
    c.set(6, 11, kBoss);
  } else {
    c.rect(6, 3, 10, 5, kLeather);
    c.set(5, 4, kLeather);
    // The spear held high, a small round shield.
    card_line(c, 10, 15, 13, 1, kWood);
    c.set(13, 1, kSteel), c.set(14, 1, kSteel), c.set(13, 2, kSteel);
    for (int y = -2; y <= 2; ++y)
      for (int x = -2; x <= 2; ++x)
        if (x * x + y * y <= 5) c.set(5 + x, 11 + y, kShield);
    c.set(5, 11, kBoss);
  }
}

bool card_mounted(const std::string& stem) { return stem == "A_KNT" || stem == "A_CAV" || stem == "G_CAV"; }

// The card: the figure with its outline over the stone wall.
Canvas troop_card(const std::string& stem) {
  Canvas fig(16, 28, 0);
  if (card_mounted(stem)) {
    draw_rider(fig, stem == "A_KNT" ? KNIGHT : stem == "A_CAV" ? HORSEMAN : WOLF_RIDER);
  } else {
    const Look l = card_look(stem);
    const Frame f = frame_of(l.folk);
    draw_body(fig, l, f);
    draw_head(fig, l, f);
    draw_arm(fig, l, f);
    draw_guard(fig, l, f);
  }
  // The card shows the figure half length: from just over the head (and
  // what it holds up) down the body; a rider with the top of the mount.
  const int head = card_mounted(stem) ? 1 : frame_of(card_look(stem).folk).head_top;
  const int from = std::clamp(head - 5, 0, 28 - kCardH);
  Canvas c(kCardW, kCardH);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.set(x, y, ramp(demo::RAMP_STONE, 12 + ((x / 5 + (y + from) / 4) % 2)));
  auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < 16 && y < 28 ? fig.px[y * 16 + x] : 0; };
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const int fy = y + from;
      if (at(x, fy)) {
        c.set(x, y, at(x, fy));
      } else if (at(x - 1, fy) || at(x + 1, fy) || at(x, fy - 1) || at(x, fy + 1)) {
        c.set(x, y, kOutline);
      }
    }
  c.bevel(0, 0, kCardW, kCardH, ramp(demo::RAMP_STONE, 4), ramp(demo::RAMP_STONE, 20), 1);
  return c;
}

}  // namespace cards

// After the leader portraits: a card picture for every unit type,
// "UI/B<stem>.PCX" by the type's map symbol stem. The troops on foot and
// on horse and the skeletons are drawn by hand (above); the other
// creatures show the figure of their kind; the leaders, who have no kind
// of their own, the regents' figures in turn.
DV_DEMO_STEP(132, "unit cards") {
  std::set<std::string> done;
  auto figure_of = [&](int kind) {
    Canvas figure(0, 0);
    if (kind <= 0 || kind >= TTYPE_ROWS) return figure;
    const int alias = kind_row_alias(TTypes[kind]);
    for (int k : {alias, kind})
      if (k >= 0 && k < TTYPE_ROWS && figure.w == 0 && TTypes[k].name[0]) figure = standing_figure(w, TTypes[k].name);
    return figure;
  };
  constexpr int kRegents = static_cast<int>(std::size(demo::kRegentKinds));
  for (int s = 1; s < SYM_VILLAGE; ++s) {
    const std::string stem = MapSymbolNames[s];
    if (stem.empty() || !done.insert(stem).second) continue;
    const bool leader = s >= 30;
    if (!leader && cards::drawn_by_hand(stem)) {
      write_level(w, "UI/B" + stem + ".PCX", cards::troop_card(stem));
      continue;
    }
    Canvas figure = leader ? figure_of(demo::kRegentKinds[(s - 30) % kRegents]) : figure_of(UnitFigureKind[s]);
    write_level(w, "UI/B" + stem + ".PCX", unit_card(figure, leader));
  }
}

DV_DEMO_STEP(112, "battle panel texts") {
  static const struct {
    int id;
    const char* text;
  } kTexts[] = {
      {2100, "Reserves"},
      {2101, "Leaders"},
      {2103, "Yield"},
      {2106, "Field view"},
      {2108, "Recall"},
      {2109, "The battle for %s against %s"},
      {2110, "Choose the ground to fight on."},
      {2111, "An open clearing"},
      {2112, "A central boulder"},
      {2113, "Flanking thickets"},
      {2114, "Copses by the foe"},
      {2115, "An open pass"},
      {2116, "A central crag"},
      {2117, "Flanking cliffs"},
      {2118, "Rocks by the foe"},
      {2119, "An open plain"},
      {2120, "A central mound"},
      {2121, "Flanking ditches"},
      {2122, "Barrows by the foe"},
      {2123, "Firm ground"},
      {2124, "A central pool"},
      {2125, "Flanking bogs"},
      {2126, "Pools by the foe"},
      {2147, "Your reserves"},
      {2148, "taking the field"},
      {2149, "halted"},
      {2150, "halting"},
      {2151, "waiting"},
      {2152, "forming up"},
      {2153, "marching"},
      {2154, "turning"},
      {2155, "wheeling"},
      {2156, "holding its ground"},
      {2157, "in melee"},
      {2158, "defending"},
      {2159, "shooting"},
      {2160, "casting a spell"},
      {2161, "charging"},
      {2162, "pursuing"},
      {2163, "regrouping"},
      {2164, "turning about"},
      {2165, "rallying"},
      {2166, "falling back"},
      {2167, "routing"},
      {2168, "destroyed"},
      {2169, "fleeing"},
      {2170, "leaving the field"},
      {2171, "merged"},
      {2172, "spent"},
      {2173, "out of action"},
      {2178, "Field %d: %d/%d"},
      {2179, "Reserve %d: %d/%d"},
      {2180, "Now %s"},
      {2181, "Strength %d of %d"},
      {2182, "March %d"},
      {2183, "Defence %d"},
      {2184, "Melee %d"},
      {2185, "Morale %d"},
      {2186, "Charge %d"},
      {2187, "Missiles %d"},
      {2191, "Missile orders"},
      {2192, "Click a marked enemy to shoot at it."},
      {2193, "Locked in melee"},
      {2194, "Click a marked cell behind to fall back."},
      {2195, "March orders"},
      {2196, "Click a marked cell to march there."},
      {2198, "Nothing in reach: cancel or withdraw."},
      {2199, "Magic orders"},
      {2200, "%d - no spell"},
      {2201, "A - shoot instead"},
      {2216, "The battlefield"},
      {2217,
       "The grid shows the field in three rows of five, the enemy above in each cell, your unit below. "
       "Click one of your units, then a marked cell to march, attack or shoot. Right-click a unit for its "
       "war card."},
      {2218, "The leaders"},
      {2219, "Both armies' leaders, and the strength of their units on the field and in reserve."},
      {2220, "The unit"},
      {2221, "The chosen unit: its strength, what it is doing, and how well it marches, defends and fights."},
      {2222, "The reserves"},
      {2223, "Units waiting to take the field. Click one, then a free cell of the front row to bring it on."},
      {2226, "Surrender"},
      {2227, "Yields the field to the enemy. Your units still on the field are lost; those in reserve withdraw."},
      {2232, "Field view"},
      {2233, "Looks over the whole field from behind your lines."},
      {2236, "Magic"},
      {2237, "Choose a spell from the leader's quick slots, then click a marked enemy unit to cast it."},
      {2238, "Missiles"},
      {2239, "Click a marked enemy unit to loose a volley at it, or a marked cell to march there."},
  };
  for (const auto& t : kTexts) demo::add_text(t.id, t.text);
  // The unit cards' short names, and the full names of the kinds beyond the
  // troops.
  // A card's name stands in the 37 pixels right of its picture and keeps a
  // pixel clear of the cell's edge: at most 36 wide in the cards' font.
  static const char* const kCards[36] = {
      "Foot",   "Elite",   "Archer", "Irreg.", "Pikes",  "Merc ft", "Mrc.gd",  "Knight", "Riders",
      "Hired",  "L.bow",   "Mrc.pk", "H.pike", "Lt.cav", "Elf ft",  "Elf bow", "Hvy.kn", "Dwarf",
      "X-bows", "Gob. ft", "Gb.bow", "Wolves", "Levies", "Militia", "Harpy",   "Skels",  "Spider",
      "Hounds", "Wyvrn",   "Guard",  "Dragon", "Elemnt", "Wights",  "Beasts",  "Wizard", "Priest"};
  for (int i = 0; i < 36; ++i) demo::add_text(3831 + i, kCards[i]);
  static const char* const kFull[7] = {"The leader's guard", "A dragon",         "An elemental", "The walking dead",
                                       "Strange creatures", "A wizard's band", "A priest's band"};
  for (int i = 0; i < 7; ++i) demo::add_text(3896 + i, kFull[i]);
}

// The pictures of the domain screen, drawn in the realm map's palette: the
// side panel and its buttons, the map buttons, the action bars, the shields
// and markers, the information box, and a small picture for every map
// symbol (unit types, leaders, holdings and places).
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "domain/domain_screen.h"
#include "gamestate/records.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace gen_domain_art {

namespace {

// Colours of the game's palette layout ("nova_l"). MID lies in the colours
// that the realm remapping turns into each realm's own.
constexpr uint8_t DARK = demo::grey(30), GREY = demo::grey(18), GOLD = demo::ramp(demo::RAMP_GOLD, 4),
                  RED = demo::ramp(demo::RAMP_RED, 6), YELLOW = demo::ramp(demo::RAMP_GOLD, 1), WHITE = 255,
                  BROWN = demo::ramp(demo::RAMP_PARCHMENT, 17), ORANGE = demo::ramp(demo::RAMP_GOLD, 12),
                  GREEN = demo::ramp(demo::RAMP_GREEN, 8), STEEL = demo::ramp(demo::RAMP_STONE, 10),
                  MID = demo::ramp(demo::RAMP_GOLD, 10), SEA = demo::ramp(demo::RAMP_BLUE, 8),
                  PANEL_DOT = demo::ramp(demo::RAMP_PARCHMENT, 19), PLATE = demo::ramp(demo::RAMP_PARCHMENT, 13);

void write(demo::Writer& w, const std::string& name, const demo::Canvas& c) { demo::write_canvas(w, name, c); }

demo::Canvas button(int w, int h, uint8_t face, uint8_t mark) {
  demo::Canvas c(w, h, face);
  c.bevel(0, 0, w, h, GOLD, DARK, 2);
  c.rect(w / 2 - w / 6, h / 2 - h / 6, w / 2 + w / 6, h / 2 + h / 6, mark);
  return c;
}

// A unit figure: a banner on a pole over a body of the unit kind's shape.
demo::Canvas unit_figure(int symbol) {
  demo::Canvas c(20, 26, 0);
  const bool leader = symbol >= SYM_FIRST_PORTRAIT;
  c.rect(3, 1, 4, 25, DARK);                 // pole
  c.rect(4, 1, 14, 8, leader ? GOLD : MID);  // banner (realm colours)
  c.rect(4, 8, 14, 9, DARK);
  const uint8_t body = leader ? YELLOW : STEEL;
  const int kind = symbol % 5;
  for (int y = 11; y < 25; ++y) {
    const int half = kind == 0 ? 4 : kind == 1 ? (y - 9) / 2 : kind == 2 ? 6 - (y - 11) / 3 : kind == 3 ? 5 : 3;
    c.rect(12 - half, y, 12 + half, y + 1, body);
  }
  c.rect(10, 9, 14, 12, WHITE);  // head
  c.bevel(6, 10, 18, 25, WHITE, DARK, 1);
  return c;
}

demo::Canvas holding_symbol(int symbol) {
  const bool castle = symbol >= SYM_CASTLE;
  const int s = castle ? 22 : 14;
  demo::Canvas c(s, s, 0);
  uint8_t face = GREY;
  if (symbol >= SYM_LAW && symbol < SYM_TEMPLE)
    face = RED;
  else if (symbol >= SYM_TEMPLE && symbol < SYM_GUILD)
    face = WHITE;
  else if (symbol >= SYM_GUILD && symbol < SYM_SOURCE)
    face = GOLD;
  else if (symbol >= SYM_SOURCE && symbol < SYM_CASTLE)
    face = GREEN;
  else if (symbol == SYM_VILLAGE)
    face = BROWN;
  else if (symbol >= SYM_SEAPORT && symbol <= SYM_PORT)
    face = SEA;
  else if (symbol == SYM_TOWER)
    face = ORANGE;
  if (castle) {
    c.rect(2, 6, s - 2, s - 1, STEEL);
    for (int x = 2; x < s - 2; x += 4) c.rect(x, 2, x + 2, 6, STEEL);
    c.rect(s / 2 - 2, s - 8, s / 2 + 2, s - 1, DARK);
    c.bevel(2, 6, s - 2, s - 1, WHITE, DARK, 1);
  } else {
    c.rect(1, 4, s - 1, s - 1, face);
    for (int y = 0; y < 4; ++y) c.rect(s / 2 - 1 - y * 2, y, s / 2 + 1 + y * 2, y + 1, face);
    c.bevel(1, 4, s - 1, s - 1, WHITE, DARK, 1);
  }
  return c;
}

// ---- the action icons ----
// Each domain action's picture on a bevelled brown face: what the action
// does, drawn large and in few colours so that it reads at 48 x 41 and 48 x
// 46 (the bar's pitch at each rules level). The pictures of actions a
// realm cannot take are the same in greys on a grey face.

// Filled shapes on a canvas, clipped to it.
void line(demo::Canvas& c, int x0, int y0, int x1, int y1, int thick, uint8_t col) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    const int x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
    c.rect(x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, col);
  }
}
void disc(demo::Canvas& c, int cx, int cy, int r, uint8_t col) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r + r / 2) c.set(cx + x, cy + y, col);
}
void ring(demo::Canvas& c, int cx, int cy, int r, int width, uint8_t col) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      const int d = x * x + y * y;
      if (d <= r * r + r / 2 && d > (r - width) * (r - width)) c.set(cx + x, cy + y, col);
    }
}
// A filled polygon (even-odd rule on pixel centres).
void poly(demo::Canvas& c, std::initializer_list<std::pair<int, int>> pts, uint8_t col) {
  const std::vector<std::pair<int, int>> p(pts);
  int y0 = 1 << 20, y1 = -(1 << 20);
  for (auto [x, y] : p) y0 = std::min(y0, y), y1 = std::max(y1, y);
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < c.w; ++x) {
      bool in = false;
      for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const double xi = p[i].first, yi = p[i].second, xj = p[j].first, yj = p[j].second;
        if ((yi > y + 0.5) != (yj > y + 0.5) && x + 0.5 < (xj - xi) * (y + 0.5 - yi) / (yj - yi) + xi) in = !in;
      }
      if (in) c.set(x, y, col);
    }
}

// Colours of the pictures (lit faces).
constexpr uint8_t SKY = demo::ramp(demo::RAMP_BLUE, 4), PURPLE = demo::ramp(demo::RAMP_PURPLE, 4),
                  DGREEN = demo::ramp(demo::RAMP_GREEN, 14), WOOD = demo::ramp(demo::RAMP_PARCHMENT, 12),
                  PAPER = demo::ramp(demo::RAMP_MARBLE, 1), SILVER = demo::ramp(demo::RAMP_STONE, 3),
                  DRED = demo::ramp(demo::RAMP_RED, 12), FACE = demo::ramp(demo::RAMP_PARCHMENT, 5);

// A tower of a holding, its foot at (cx, by).
void tower(demo::Canvas& c, int cx, int by, uint8_t col) {
  c.rect(cx - 6, by - 16, cx + 6, by, col);
  for (int x = cx - 6; x < cx + 6; x += 4) c.rect(x, by - 19, x + 2, by - 16, col);
  c.rect(cx - 2, by - 7, cx + 2, by, DARK);
  c.rect(cx - 1, by - 13, cx + 1, by - 10, DARK);
}
void coin(demo::Canvas& c, int cx, int cy, int r) {
  disc(c, cx, cy, r, ORANGE);
  disc(c, cx, cy, r - 2, YELLOW);
  c.rect(cx - 1, cy - r + 4, cx + 1, cy + r - 3, ORANGE);
}

// The picture of action `code` centred in a w x h face at (ox, oy).
void action_picture(demo::Canvas& c, int code, int ox, int oy, int w, int h) {
  const int cx = ox + w / 2, cy = oy + h / 2;
  switch (code) {
    case 1:  // adventure: a chest of treasure
      c.rect(cx - 12, cy - 4, cx + 12, cy + 10, WOOD);
      poly(c, {{cx - 12, cy - 4}, {cx - 10, cy - 10}, {cx + 10, cy - 10}, {cx + 12, cy - 4}}, BROWN);
      c.rect(cx - 12, cy - 5, cx + 12, cy - 3, GOLD);
      c.rect(cx - 2, cy - 6, cx + 2, cy + 1, YELLOW);
      c.rect(cx - 12, cy + 8, cx + 12, cy + 10, DARK);
      c.bevel(cx - 12, cy - 4, cx + 12, cy + 10, GOLD, DARK, 1);
      break;
    case 2:  // stir the people: three folk and a rising arrow
      for (int k = -1; k <= 1; ++k) {
        disc(c, cx + 9 * k, cy - 1, 3, FACE);
        c.rect(cx + 9 * k - 3, cy + 3, cx + 9 * k + 4, cy + 11, k == 0 ? RED : STEEL);
      }
      poly(c, {{cx, cy - 14}, {cx - 6, cy - 7}, {cx + 6, cy - 7}}, YELLOW);
      break;
    case 3:  // a road into the distance
      poly(c, {{cx - 3, cy - 12}, {cx + 3, cy - 12}, {cx + 13, cy + 11}, {cx - 13, cy + 11}}, SILVER);
      for (int y = cy - 9; y < cy + 10; y += 6) c.rect(cx - 1, y, cx + 1, y + 3, YELLOW);
      line(c, cx - 3, cy - 12, cx - 13, cy + 11, 1, DARK);
      line(c, cx + 3, cy - 12, cx + 13, cy + 11, 1, DARK);
      break;
    case 4:  // contest a holding: a tower struck through
      tower(c, cx, cy + 11, SILVER);
      line(c, cx - 11, cy - 10, cx + 11, cy + 10, 3, RED);
      line(c, cx + 11, cy - 10, cx - 11, cy + 10, 3, RED);
      break;
    case 5:  // found a holding: a tower and a plus
      tower(c, cx - 4, cy + 11, SILVER);
      c.rect(cx + 7, cy - 12, cx + 10, cy - 1, GREEN);
      c.rect(cx + 3, cy - 8, cx + 14, cy - 5, GREEN);
      break;
    case 6:  // war: a sword
      line(c, cx - 10, cy + 10, cx + 11, cy - 11, 3, SILVER);
      line(c, cx - 9, cy + 9, cx + 10, cy - 10, 1, WHITE);
      line(c, cx - 11, cy + 3, cx - 3, cy + 11, 3, GOLD);
      line(c, cx - 13, cy + 13, cx - 9, cy + 9, 3, WOOD);
      break;
    case 7:  // court: a sealed letter
      c.rect(cx - 13, cy - 8, cx + 13, cy + 9, PAPER);
      line(c, cx - 13, cy - 8, cx, cy + 2, 1, DARK);
      line(c, cx + 12, cy - 8, cx, cy + 2, 1, DARK);
      c.bevel(cx - 13, cy - 8, cx + 13, cy + 9, DARK, DARK, 1);
      disc(c, cx, cy + 3, 4, DRED);
      break;
    case 8:  // spy: an eye
      poly(c, {{cx - 14, cy}, {cx - 6, cy - 7}, {cx + 6, cy - 7}, {cx + 14, cy}, {cx + 6, cy + 7}, {cx - 6, cy + 7}},
           WHITE);
      disc(c, cx, cy, 5, SKY);
      disc(c, cx, cy, 2, DARK);
      line(c, cx - 14, cy, cx - 6, cy - 7, 1, DARK);
      line(c, cx - 6, cy - 7, cx + 6, cy - 7, 1, DARK);
      line(c, cx + 6, cy - 7, cx + 14, cy, 1, DARK);
      break;
    case 9:  // bind two sources: two gems on a chain
      for (int k : {-1, 1}) {
        const int gx = cx + 9 * k;
        poly(c, {{gx, cy - 8}, {gx + 6, cy}, {gx, cy + 8}, {gx - 6, cy}}, GREEN);
        line(c, gx - 2, cy - 3, gx, cy - 6, 1, WHITE);
      }
      ring(c, cx - 2, cy, 3, 1, GOLD);
      ring(c, cx + 2, cy, 3, 1, GOLD);
      break;
    case 10:  // raise a castle: a hammer over a wall
      c.rect(cx - 13, cy + 2, cx + 13, cy + 11, SILVER);
      for (int x = cx - 13; x < cx + 13; x += 6) c.rect(x, cy - 1, x + 3, cy + 2, SILVER);
      for (int y = cy + 5; y < cy + 11; y += 3) line(c, cx - 13, y, cx + 12, y, 1, STEEL);
      line(c, cx - 4, cy + 4, cx + 8, cy - 12, 3, WOOD);
      poly(c, {{cx + 1, cy - 14}, {cx + 5, cy - 17}, {cx + 15, cy - 9}, {cx + 11, cy - 6}}, STEEL);
      break;
    case 11:  // take no action: an hourglass
      c.rect(cx - 9, cy - 13, cx + 9, cy - 11, WOOD);
      c.rect(cx - 9, cy + 11, cx + 9, cy + 13, WOOD);
      poly(c, {{cx - 7, cy - 11}, {cx + 7, cy - 11}, {cx + 1, cy}, {cx + 7, cy + 11}, {cx - 7, cy + 11}, {cx - 1, cy}},
           PAPER);
      poly(c, {{cx - 5, cy + 10}, {cx + 5, cy + 10}, {cx, cy + 4}}, YELLOW);
      poly(c, {{cx - 4, cy - 9}, {cx + 4, cy - 9}, {cx, cy - 4}}, YELLOW);
      break;
    case 12:  // annex: a flag planted on a hill
      poly(c, {{cx - 14, cy + 12}, {cx - 4, cy + 4}, {cx + 6, cy + 6}, {cx + 14, cy + 12}}, GREEN);
      c.rect(cx - 3, cy - 13, cx - 1, cy + 6, DARK);
      poly(c, {{cx - 1, cy - 13}, {cx + 12, cy - 9}, {cx - 1, cy - 4}}, RED);
      break;
    case 13:  // recruit a leader: a helmet with a plume
      poly(c,
           {{cx - 10, cy + 10},
            {cx - 10, cy - 3},
            {cx - 5, cy - 9},
            {cx + 5, cy - 9},
            {cx + 10, cy - 3},
            {cx + 10, cy + 10}},
           SILVER);
      c.rect(cx - 8, cy, cx + 8, cy + 2, DARK);
      c.rect(cx - 1, cy + 2, cx + 1, cy + 9, DARK);
      poly(c, {{cx - 2, cy - 9}, {cx + 2, cy - 9}, {cx + 8, cy - 15}, {cx + 1, cy - 14}}, RED);
      break;
    case 14:  // choose the regent: a crown
      poly(c,
           {{cx - 12, cy + 7},
            {cx - 12, cy - 8},
            {cx - 6, cy - 1},
            {cx, cy - 10},
            {cx + 6, cy - 1},
            {cx + 12, cy - 8},
            {cx + 12, cy + 7}},
           GOLD);
      c.rect(cx - 12, cy + 4, cx + 12, cy + 8, ORANGE);
      disc(c, cx, cy + 1, 2, RED);
      break;
    case 15:  // muster units: three spears over shields
      for (int k = -1; k <= 1; ++k) {
        const int sx = cx + 9 * k;
        c.rect(sx, cy - 12, sx + 1, cy + 12, WOOD);
        poly(c, {{sx - 2, cy - 10}, {sx + 3, cy - 10}, {sx, cy - 15}}, SILVER);
        c.rect(sx - 3, cy + 1, sx + 4, cy + 9, k == 0 ? RED : SKY);
        c.bevel(sx - 3, cy + 1, sx + 4, cy + 9, WHITE, DARK, 1);
      }
      break;
    case 16:  // a realm spell: a star over a wand
      line(c, cx - 12, cy + 12, cx + 1, cy - 1, 2, WOOD);
      poly(c,
           {{cx + 6, cy - 14},
            {cx + 8, cy - 7},
            {cx + 15, cy - 7},
            {cx + 9, cy - 3},
            {cx + 12, cy + 4},
            {cx + 6, cy},
            {cx, cy + 4},
            {cx + 3, cy - 3},
            {cx - 3, cy - 7},
            {cx + 4, cy - 7}},
           PURPLE);
      c.set(cx - 6, cy - 9, WHITE);
      c.set(cx + 12, cy + 9, WHITE);
      c.set(cx - 9, cy - 2, WHITE);
      break;
    case 17:  // rule: a house and a rising arrow
      poly(c, {{cx - 13, cy + 1}, {cx - 6, cy - 6}, {cx + 1, cy + 1}}, RED);
      c.rect(cx - 11, cy + 1, cx, cy + 11, PAPER);
      c.rect(cx - 7, cy + 5, cx - 4, cy + 11, DARK);
      c.rect(cx + 7, cy - 6, cx + 11, cy + 11, GREEN);
      poly(c, {{cx + 3, cy - 6}, {cx + 15, cy - 6}, {cx + 9, cy - 13}}, GREEN);
      break;
    case 18:  // trade: a coin between two arrows
      coin(c, cx, cy, 8);
      poly(c, {{cx - 15, cy - 11}, {cx - 9, cy - 15}, {cx - 9, cy - 7}}, GREEN);
      c.rect(cx - 9, cy - 12, cx + 12, cy - 10, GREEN);
      poly(c, {{cx + 15, cy + 11}, {cx + 9, cy + 7}, {cx + 9, cy + 15}}, GREEN);
      c.rect(cx - 12, cy + 10, cx + 9, cy + 12, GREEN);
      break;
    default: break;
  }
}

// A grey of the same lightness for each colour: the pictures of actions
// that cannot be taken.
uint8_t greyed(uint8_t col) {
  static const demo::Palette pal = demo::game_palette();
  if (col == 0) return 0;
  const host::Rgb& p = pal[col];
  const double l = (0.3 * p.r + 0.59 * p.g + 0.11 * p.b) / 255.0;
  return demo::grey(static_cast<int>(31 - 28 * l));
}

// An action's button: the face, its picture, and for a button that cannot
// be pressed the whole in greys.
demo::Canvas action_button(int code, int h, bool lit) {
  demo::Canvas c(48, h, BROWN);
  c.bevel(0, 0, 48, h, GOLD, DARK, 2);
  c.rect(4, 4, 44, h - 4, demo::ramp(demo::RAMP_PARCHMENT, 14));
  c.bevel(4, 4, 44, h - 4, DARK, GOLD, 1);
  action_picture(c, code, 0, 0, 48, h);
  if (!lit)
    for (uint8_t& p : c.px) p = greyed(p);
  return c;
}

}  // namespace

DV_DEMO_STEP(25, "domain-art") {
  // The side panel: 352 wide, so that each panel width shows its right part.
  demo::Canvas panel(352, 480, BROWN);
  for (int y = 0; y < 480; y += 6)
    for (int x = (y / 6) % 2 * 3; x < 352; x += 6) panel.set(x, y, PANEL_DOT);
  panel.bevel(0, 0, 352, 480, GOLD, DARK, 3);
  // The name plate: its upper band, which the realm's banner covers once a
  // realm is shown, in a middle brown that the titles in gold and a line
  // in the darkest grey over the bare plate ("Couldn't load ..." after a
  // refused saved game) both read on; below it the dark band the regent's
  // name and the regency and treasury lines stand on.
  panel.rect(4, 4, 348, 28, PLATE);
  panel.rect(4, 28, 348, 40, DARK);
  panel.bevel(4, 4, 348, 40, GOLD, GREY, 1);
  write(w, "UI/DTURN_BK.PCX", panel);
  // The panel's buttons and the status bar strip.
  demo::Canvas icons(216, 69, BROWN);
  icons.rect(0, 0, 216, 21, GREY);
  icons.bevel(0, 0, 216, 21, GOLD, DARK, 1);
  for (int i = 0; i < 4; ++i) {
    demo::Canvas b = button(48, 46, BROWN, GOLD);
    for (int y = 0; y < 46 && 21 + y < 69; ++y)
      for (int x = 0; x < 48; ++x) icons.set(i * 54 + x, 21 + y, b.px[y * 48 + x]);
  }
  write(w, "UI/DTURN_IC.PCX", icons);
  write(w, "UI/DTRN2_IC.PCX", icons);
  // Map buttons: five 32-wide toggles from x 22 and the 48-wide zoom button
  // at x 192.
  for (int lit = 0; lit < 2; ++lit) {
    demo::Canvas m(240, 48, 0);
    const uint8_t marks[5] = {WHITE, RED, GOLD, WHITE, GREEN};
    for (int i = 0; i < 5; ++i) {
      demo::Canvas b = button(32, 48, lit ? BROWN : GREY, lit ? marks[i] : DARK);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) m.set(22 + 34 * i + x, y, b.px[y * 32 + x]);
    }
    demo::Canvas z = button(48, 48, lit ? BROWN : GREY, lit ? YELLOW : DARK);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) m.set(192 + x, y, z.px[y * 48 + x]);
    write(w, lit ? "UI/DMAP_IC.PCX" : "UI/DMAP2_IC.PCX", m);
  }
  write(w, "UI/DEPRS_IC.PCX", button(48, 48, DARK, GOLD));
  // Shields and markers.
  demo::Canvas shield(12, 14, 0);
  shield.rect(1, 0, 11, 9, MID);
  for (int y = 9; y < 14; ++y) shield.rect(1 + (y - 9), y, 11 - (y - 9), y + 1, MID);
  shield.bevel(1, 0, 11, 9, WHITE, DARK, 1);
  write(w, "UI/MCTRL_IC.PCX", shield);
  write(w, "UI/DCTRL_IC.PCX", shield);
  shield.rect(4, 3, 8, 7, GOLD);
  write(w, "UI/MCTR2_IC.PCX", shield);
  write(w, "UI/DCTR2_IC.PCX", shield);
  demo::Canvas contest(12, 12, 0);
  for (int i = 0; i < 12; ++i) {
    contest.set(i, i, RED);
    contest.set(11 - i, i, RED);
  }
  write(w, "UI/DCTST_IC.PCX", contest);
  // The information box and the realm choice's title: its lines run down
  // from the screen's middle row, under a compass rose in the upper half.
  demo::Canvas info(240, 180, DARK);
  info.bevel(0, 0, 240, 180, GOLD, BROWN, 3);
  const int rx = 120, ry = 44;
  for (int r = 0; r <= 26; ++r) {
    // The four long points and the four short ones between them.
    const int half = std::max(0, 5 - r / 5), small = std::max(0, 3 - r / 4);
    for (int k = -half; k <= half; ++k) {
      info.set(rx + k, ry - r, r < 24 ? GOLD : YELLOW);
      info.set(rx + k, ry + r, GOLD);
      info.set(rx - r, ry + k, GOLD);
      info.set(rx + r, ry + k, GOLD);
    }
    if (r <= 14)
      for (int k = -small; k <= small; ++k) {
        info.set(rx + r + k, ry - r, ORANGE);
        info.set(rx - r + k, ry - r, ORANGE);
        info.set(rx + r + k, ry + r, ORANGE);
        info.set(rx - r + k, ry + r, ORANGE);
      }
  }
  info.rect(rx - 2, ry - 2, rx + 3, ry + 3, WHITE);
  info.rect(24, 80, 216, 81, GOLD);
  write(w, "UI/DINF3_BK.PCX", info);
  // The network battle's box while the battlefield is agreed: red-edged,
  // with crossed swords at both ends.
  demo::Canvas battle_info(300, 60, DARK);
  battle_info.bevel(0, 0, 300, 60, RED, BROWN, 3);
  for (int cx : {22, 278})
    for (int i = -12; i <= 12; ++i) {
      battle_info.set(cx + i, 30 + i, WHITE);
      battle_info.set(cx - i, 30 + i, WHITE);
      if (i > 6) {
        battle_info.set(cx + i - 1, 30 + i, GOLD);
        battle_info.set(cx - i + 1, 30 + i, GOLD);
      }
    }
  write(w, "UI/DINFO_BK.PCX", battle_info);
  // The status line's bar: light gold with faint veins, so that the realm
  // remapping turns it green for the elapsed part of a timed round; its text
  // is dark grey.
  demo::Canvas status(216, 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 216; ++x) status.set(x, y, demo::ramp(demo::RAMP_GOLD, demo::vein(x, y) > 1 ? 2 : 1));
  status.bevel(0, 0, 216, 21, demo::ramp(demo::RAMP_GOLD, 0), demo::ramp(demo::RAMP_GOLD, 8), 2);
  write(w, "UI/DSTAT_BK.PCX", status);
  demo::Canvas choose(380, 70, DARK);
  choose.bevel(0, 0, 380, 70, GOLD, BROWN, 3);
  write(w, "UI/RELMSLCT.PCX", choose);
  // The war card of a unit type: a dark umber face for its light text.
  demo::Canvas card(320, 192, demo::ramp(demo::RAMP_MARBLE, 22));
  card.bevel(0, 0, 320, 192, GOLD, BROWN, 4);
  write(w, "UI/WARCARD.PCX", card);
  // Action bars: one sheet a level, each action's own picture, in the
  // order the side panel reads them at its rules level: level 0 six icons
  // of 48 x 46 one under another at a pitch of 56, level 1 ten of 48 x 41 at
  // a pitch of 41, level 2 nine rows of two icons of 48 x 46 (codes 2r + 1
  // and 2r + 2). The second sheet of each level holds the actions that
  // cannot be taken.
  struct Sheet {
    const char* name;
    bool lit;
    int columns, rows, pitch, height;
    std::vector<int> codes;
  };
  const std::vector<int> novice = {1, 6, 7, 11, 13, 15}, advanced = {1, 3, 5, 6, 7, 11, 13, 15, 17, 18};
  std::vector<int> expert;
  for (int code = 1; code <= 18; ++code) expert.push_back(code);
  const Sheet sheets[] = {
      {"UI/DACT3_IC.PCX", true, 1, 6, 56, 46, novice},    {"UI/DACT4_IC.PCX", false, 1, 6, 56, 46, novice},
      {"UI/DACT5_IC.PCX", true, 1, 10, 41, 41, advanced}, {"UI/DACT6_IC.PCX", false, 1, 10, 41, 41, advanced},
      {"UI/DACTN_IC.PCX", true, 2, 9, 46, 46, expert},    {"UI/DACT2_IC.PCX", false, 2, 9, 46, 46, expert}};
  for (const Sheet& sh : sheets) {
    demo::Canvas bar(96, sh.rows * sh.pitch, BROWN);
    for (int r = 0; r < sh.rows; ++r)
      for (int col = 0; col < sh.columns; ++col) {
        const demo::Canvas b = action_button(sh.codes[static_cast<size_t>(r * sh.columns + col)], sh.height, sh.lit);
        for (int y = 0; y < sh.height; ++y)
          for (int x = 0; x < 48; ++x) bar.set(col * 48 + x, r * sh.pitch + y, b.px[y * 48 + x]);
      }
    write(w, sh.name, bar);
  }
  // The administration's End button (lit, then dark) and the rest of that
  // sheet's plain faces.
  {
    demo::Canvas bar(96, 9 * 46, BROWN);
    for (int r = 0; r < 9; ++r)
      for (int col = 0; col < 2; ++col) {
        const int n = r * 2 + col;
        const demo::Canvas b = button(48, 46, BROWN, n % 3 == 0 ? GOLD : n % 3 == 1 ? GREEN : RED);
        for (int y = 0; y < 46; ++y)
          for (int x = 0; x < 48; ++x) bar.set(col * 48 + x, r * 46 + y, b.px[y * 48 + x]);
      }
    write(w, "UI/DDACT_IC.PCX", bar);
  }
  // The rest of the domain screen's small pictures: shields, rolls, boxes,
  // law marks and check boxes.
  const char* const smalls[] = {"UI/DSHLD_IC.PCX", "UI/DOCUP_IC.PCX", "UI/DROLL_IC.PCX", "UI/DROLL_F.PCX",
                                "UI/DMAP_BX.PCX",  "UI/DLAW1_IC.PCX", "UI/DLAW2_IC.PCX", "UI/DLAW3_IC.PCX",
                                "UI/DCHECK1.PCX",  "UI/DCHECK2.PCX"};
  for (int i = 0; i < 10; ++i) write(w, smalls[i], button(24, 24, i % 2 ? BROWN : GREY, i % 3 ? GOLD : RED));
  // A picture for every map symbol stem (several symbols share a stem).
  for (int s = 1; s < MAP_SYMBOL_COUNT; ++s) {
    const std::string stem = MapSymbolNames[s];
    if (stem.empty()) continue;
    const demo::Canvas c = s < SYM_VILLAGE ? unit_figure(s) : holding_symbol(s);
    write(w, "UI/" + stem + ".PCX", c);
  }
  // Marching sheets of the unit types that move animated: four steps across,
  // five facings down by the map's bearing (toward the viewer, down-right,
  // right, up-right, away); the map mirrors them for the facings to the
  // left. The figure faces right: toward the viewer and away it stands
  // square, stepping up and down; to the right it strides across its frame.
  for (int s = 1; s < 30; ++s) {
    if (UnitAnimKind[s] == 0) continue;
    const int fw = UnitAnimKind[s] == 1 ? 40 : 90, fh = UnitAnimKind[s] == 1 ? 52 : 80;
    demo::Canvas sheet(fw * 4, fh * 5, 0);
    const demo::Canvas fig = unit_figure(s);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 4; ++col) {
        const bool square = row == 0 || row == 4;
        const int stride = square ? 0 : (col % 2) * 2 - 1;  // across the frame
        const int lift = square ? (col % 2) * 3 : (col % 2) * 2;
        const int ox = col * fw + (fw - fig.w) / 2 + stride, oy = row * fh + fh - fig.h - lift;
        for (int y = 0; y < fig.h; ++y)
          for (int x = 0; x < fig.w; ++x)
            if (const uint8_t p = fig.px[y * fig.w + x]) sheet.set(ox + x, oy + y, p);
      }
    write(w, std::string("UI/") + MapSymbolNames[s] + "_M.PCX", sheet);
  }
}

DV_DEMO_STEP(26, "domain-texts") {
  demo::add_text(38, "Waiting for the other players");
  demo::add_text(1878, "The Gorgon");
  demo::add_text(3907, "Armies on the move");
  // The war card: its six values and the unit types' descriptions.
  demo::add_text(2182, "March: %d");
  demo::add_text(2183, "Defence: %d");
  demo::add_text(2184, "Melee: %d");
  demo::add_text(2185, "Morale: %d");
  demo::add_text(2186, "Charge: %d");
  demo::add_text(2187, "Missile: %d");
  const char* const descriptions[12] = {
      "Foot soldiers who hold a line and little more.",
      "Wild irregulars who strike and scatter.",
      "Archers who wear down a foe before the lines meet.",
      "Hired foot, steady while the pay holds.",
      "Trained infantry in good armour, the core of an army.",
      "Pikemen: a wall of points that horsemen dread.",
      "Elven troops, quick and sure in the woods.",
      "Creatures of the air that fall on the weak.",
      "Mounted troops, fast on the march and hard in the charge.",
      "A leader and companions who fight beside the troops.",
      "Creatures of the dark, called up by magic.",
      "Beasts of legend that few armies can face."};
  for (int i = 0; i < 12; ++i) demo::add_text(2240 + i, descriptions[i]);
  demo::add_text(3554, "%s picked action %d, which no list holds");
  const char* const tips[] = {"Realm filter",
                              "Show law holdings",
                              "Show guild holdings",
                              "Show temple holdings",
                              "Show sources",
                              "Zoom out",
                              "Provinces",
                              "Armies",
                              "Holdings",
                              "Finances",
                              "Advisors",
                              "Collect",
                              "End the administration"};
  for (int i = 0; i < 13; ++i) demo::add_text(1887 + i, tips[i]);
  const char* const kinds[] = {"Village",       "Port",           "Harbour", "Ruins",  "Tower",         "Law holding",
                               "Guild holding", "Temple holding", "Source",  "Castle", "Seat of power", "Keep",
                               "Lair"};
  for (int i = 0; i < 13; ++i) demo::add_text(3911 + i, kinds[i]);
  demo::add_text(3968, "Place:");
  demo::add_text(3969, "Place");
  demo::add_text(3970, "Holding:");
  demo::add_text(3971, "Holding");
  demo::add_text(3973, "(being built)");
  demo::add_text(3974, "(contested)");
  demo::add_text(3975, "Province ");
  const char* const terrains[] = {"Forest", "Plains", "Hills", "Mountains", "Swamp", "Farmland", "Desert"};
  for (int i = 0; i < 7; ++i) demo::add_text(3812 + i, terrains[i]);
  const char* const conditions[] = {"in revolt", "warded", "blessed", "blighted", "enchanted", "honest rule"};
  for (int i = 0; i < 6; ++i) demo::add_text(4549 + i, conditions[i]);
}

}  // namespace gen_domain_art

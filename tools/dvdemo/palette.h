// The demo's palettes and the colours the pictures are drawn in.
//
// The game's screens share one layout of colours, on which the text drawing's
// shadow table and the menus' colour numbers rely: 0 black; 1..31 greys from
// light (1) to dark (31); nine ramps of 24 colours from light to dark at 32,
// 56, 80, 104, 128, 152, 176, 200 and 224; 248..254 fixed colours; 255 white.
//   "default"  the start palette: the layout below
//   "nova_l"   the realm map's, the game screens' and the field battles'
//              palette: the same layout (the menus drawn over the realm map
//              keep their colours)
//   "nova_d"   after the battle intro: the same, darkened
//   "intropal" the opening movie's palette (written with the movie)
//   "velkor2", "velkor3", "velkor4"  the cut scenes': the layout tinted
//   "level"    the 3D scenes' and the command line's level palette: the same
//              layout, but colour 1 is black (the renderer's darkest light
//              row and the shade tables' stand-in for the transparent 0) and
//              the automap's colours 30, 79, 127, 175 and 197 are light, so
//              that its lines read over the dimmed view; the strength bars'
//              colours are green, orange and red as under "nova_l"
// Every picture is drawn as RGB or as ramp colours and stored with the
// palette it is shown under.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace demo {

// The ramps by use.
enum Ramp : int {
  RAMP_RED = 0,        // 32..55
  RAMP_GOLD = 1,       // 56..79
  RAMP_GREEN = 2,      // 80..103
  RAMP_BLUE = 3,       // 104..127
  RAMP_STONE = 4,      // 128..151: warm grey stone
  RAMP_MARBLE = 5,     // 152..175: marble, light cream to dark umber
  RAMP_PURPLE = 6,     // 176..199
  RAMP_PARCHMENT = 7,  // 200..223: parchment, beige to deep red-brown
  RAMP_TEAL = 8,       // 224..247
};
// Colours 64, 90, 120, 142 and 188 are the colours of the relations, 112
// and 184 two of the loyalty colours, and 224 the dark edge of the action
// panels' bevelled frames (see game_palette): reserved, not ramp steps: the
// gold ramp's step 8, the green ramp's step 10, the blue ramp's steps 8 and
// 16, the stone ramp's step 14, the purple ramp's steps 8 and 12 and the
// teal ramp's step 0 give way to the step after them.
constexpr bool reserved_colour(int k) {
  return k == 64 || k == 90 || k == 112 || k == 120 || k == 142 || k == 184 || k == 188 || k == 224;
}
// Colours 125, 151 and 197 are the strength bars' red, orange and green (see
// game_palette and level_palette), and 115, 141 and 187 their darker shades
// on a marching unit's card: not ramp steps either. Each fixed colour gives
// way to the nearest step of its ramp that is no fixed colour, the later one
// of two as near: the blue ramp's steps 11 and 21 and the purple ramp's
// step 21 to the step after them, the stone ramp's step 13, its last step
// and the purple ramp's step 11 to the step before them.
constexpr bool bar_colour(int k) { return k == 125 || k == 151 || k == 197 || k == 115 || k == 141 || k == 187; }
constexpr bool fixed_colour(int k) { return reserved_colour(k) || bar_colour(k); }
// The ramp step that stands in for a fixed colour's place (see above). The
// greys hold no fixed colour: there the next grey.
constexpr int ramp_neighbour(int k) {
  if (k < 32 || k > 247) return k + 1;
  const int first = 32 + (k - 32) / 24 * 24, last = first + 23;
  for (int d = 1; d < 24; ++d) {
    if (k + d <= last && !fixed_colour(k + d)) return k + d;
    if (k - d >= first && !fixed_colour(k - d)) return k - d;
  }
  return k;
}
static_assert(ramp_neighbour(141) == 140 && ramp_neighbour(142) == 143 && ramp_neighbour(187) == 186 &&
              ramp_neighbour(188) == 189 && ramp_neighbour(115) == 116 && ramp_neighbour(151) == 150);
constexpr uint8_t ramp(int r, int step) {
  const int k = 32 + 24 * r + std::clamp(step, 0, 23);
  return static_cast<uint8_t>(fixed_colour(k) ? ramp_neighbour(k) : k);
}
constexpr uint8_t grey(int level) { return static_cast<uint8_t>(std::clamp(level, 1, 31)); }

using Palette = std::array<host::Rgb, 256>;

inline uint8_t to8(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// The layout above with every ramp whole.
inline Palette ramp_palette() {
  Palette p{};
  // Greys: steeper at the light end, so that the middle greys still read as
  // text on the light panels.
  for (int i = 1; i < 32; ++i) {
    const double t = (i - 1) / 30.0;
    const double v = 0.97 * (1.0 - std::sqrt(t)) + 0.03;
    p[i] = {to8(v), to8(v), to8(v)};
  }
  // Ramps: from the hue at full light to a dark shade of it; the light end
  // serves panels, the dark end text.
  static const double hues[9][3] = {
      {0.95, 0.30, 0.25},  // red
      {1.00, 0.84, 0.36},  // gold
      {0.45, 0.80, 0.35},  // green
      {0.45, 0.62, 0.95},  // blue
      {0.86, 0.83, 0.78},  // stone
      {0.98, 0.94, 0.84},  // marble
      {0.72, 0.52, 0.88},  // purple
      {0.99, 0.90, 0.72},  // parchment
      {0.40, 0.82, 0.80},  // teal
  };
  // The dark end of the parchment and marble ramps turns red-brown and umber.
  static const double dark_hues[9][3] = {
      {0.60, 0.08, 0.06}, {0.55, 0.36, 0.05}, {0.12, 0.35, 0.08}, {0.08, 0.14, 0.45}, {0.35, 0.32, 0.28},
      {0.45, 0.30, 0.16}, {0.32, 0.12, 0.45}, {0.62, 0.12, 0.08}, {0.05, 0.35, 0.34},
  };
  for (int r = 0; r < 9; ++r)
    for (int j = 0; j < 24; ++j) {
      // The gold ramp stays bright longest: its middle colours are titles on
      // dark marble.
      const double s = std::pow(j / 23.0, r == RAMP_GOLD ? 3.0 : 1.5);
      const double light = 1.0 - 0.8 * s;
      auto c = [&](int k) { return to8((hues[r][k] * (1 - s) + dark_hues[r][k] * s) * light); };
      p[32 + 24 * r + j] = {c(0), c(1), c(2)};
    }
  const host::Rgb fixed[7] = {{200, 40, 32},  {40, 160, 60},  {40, 70, 190}, {240, 200, 40},
                              {160, 60, 170}, {40, 150, 160}, {128, 64, 16}};
  for (int i = 0; i < 7; ++i) p[248 + i] = fixed[i];
  p[0] = {0, 0, 0};
  p[255] = {255, 255, 255};
  return p;
}

// The 2D screens' palette: the ramps, but colour 125 is not the blue
// ramp's: it is the red of names and results on the dark bevelled rows
// (colour 223) and of the low end of the strength bars, and reads on the
// light buttons too.
//
// Colours 120, 142, 188, 64 and 90 are the red, orange, green, blue and
// purple in which the advisors' pages, the relations grid and the
// diplomacy screens mark a realm's standing (at war, little regard, at
// peace, allied, bound), the red also what is unpaid and the home realm's
// border on the map, the green success on the action panels: light enough
// to read on the dark report pages and the court's dark rows.
//
// A province's loyalty is told by colours 112, 142, 184 and 60 (rising,
// poor, average, high): a light red, the orange, a light green and the
// gold; the light red also marks what is pillaged or wanting on the
// administration and action panels. All read on the side panel's brown.
//
// Colours 197 and 151 are the green and burnt orange of the strength bars
// (a unit above half strength, and down to a quarter), of the waiting
// screen's answered players and the new scenarios, and 151 the label of a
// unit ready to shoot or cast on the battle grid's light cells: dark enough
// to read on light parchment. A marching unit's card draws its bar ten
// colours lower, on a white frame: 187, 141 and 115 are a darker green,
// burnt orange and red. The field battles are shown under this palette.
// Colour 221, the text of buttons and of the rows of a choice, is a warm
// brown rather than the parchment ramp's near-black step, so that a chosen
// row (colour 31, black) stands apart from the others by its colour alone.
//
// The bars' red and burnt orange, the same under the 3D view's palette.
constexpr host::Rgb kBarRed = {232, 72, 48}, kBarOrange = {140, 64, 0};
inline Palette game_palette() {
  Palette p = ramp_palette();
  p[112] = {255, 136, 116};
  p[184] = {136, 228, 168};
  p[125] = kBarRed;
  p[151] = kBarOrange;
  p[197] = {64, 184, 64};
  p[115] = {176, 16, 16};
  p[141] = {96, 44, 0};
  p[187] = {32, 128, 32};
  p[120] = {236, 60, 44};
  p[142] = {255, 160, 48};
  p[188] = {96, 220, 96};
  p[64] = {120, 170, 255};
  p[90] = {204, 140, 255};
  p[221] = {100, 30, 20};
  // The bevelled frames' dark edge (their face is the parchment's darkest
  // step, 223): the darkest grey's colour, which a picture's colour matched
  // to the palette finds first.
  p[224] = p[31];
  return p;
}

// The 3D view's palette (see above). The panels drawn over the view use none
// of the automap's colours it changes, but for the dialogs' dark marble (30
// and 175), which turns light there under their text colour 1, turned black.
// The adventure's member slots draw their strength bars in 197, 151 and 125
// over black (colour 1 here): the green, orange and red of the field
// battle's bars, the green light enough for the automap's viewer too.
constexpr int kLevelPaletteChanged[8] = {1, 30, 79, 125, 127, 151, 175, 197};
inline Palette level_palette() {
  // The blue ramp but for its step 21: the 3D view's textures and shade
  // tables keep it.
  Palette p = ramp_palette();
  p[1] = {0, 0, 0};
  p[30] = {216, 216, 208};   // walls and blocking lines: pale stone
  p[79] = {255, 216, 96};    // height changes: gold
  p[127] = {140, 200, 255};  // specials, the viewer in full screen: sky blue
  p[175] = {255, 244, 220};  // labels: cream
  p[197] = {96, 220, 96};    // the viewer in the window, a strong unit: green
  p[151] = kBarOrange;       // a unit down to half
  p[125] = kBarRed;          // a unit down to a quarter
  return p;
}

// A palette darkened (k below 1) or tinted towards a colour.
inline Palette shaded(const Palette& base, double k, host::Rgb tint = {255, 255, 255}, double amount = 0) {
  Palette p = base;
  for (int i = 1; i < 255; ++i) {
    auto f = [&](uint8_t v, uint8_t t) { return to8((v * (1 - amount) + t * amount) * k / 255.0); };
    p[i] = {f(base[i].r, tint.r), f(base[i].g, tint.g), f(base[i].b, tint.b)};
  }
  return p;
}

// The index of the colour nearest to an RGB colour among first..last, and
// among those only the ones `allowed` accepts when it is given.
inline uint8_t nearest(const Palette& pal, double r, double g, double b, int first = 1, int last = 247,
                       bool (*allowed)(int) = nullptr) {
  int best = first;
  double best_d = 1e30;
  r *= 255, g *= 255, b *= 255;
  for (int k = first; k <= last; ++k) {
    if (allowed && !allowed(k)) continue;
    const double dr = r - pal[k].r, dg = g - pal[k].g, db = b - pal[k].b;
    const double d = dr * dr * 0.3 + dg * dg * 0.59 + db * db * 0.11;
    if (d < best_d) {
      best_d = d;
      best = k;
    }
  }
  return static_cast<uint8_t>(best);
}

// The ".col" file of a palette: 8 header bytes, then 256 RGB triples.
inline std::vector<uint8_t> col_file(const Palette& pal) {
  std::vector<uint8_t> out = {'C', 'O', 'L', 0, 0x00, 0x03, 0, 0};
  for (const auto& c : pal) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  return out;
}

}  // namespace demo

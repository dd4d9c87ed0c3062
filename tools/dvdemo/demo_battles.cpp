// The demo's battlefields and the texts of the field battle's ends:
//   wads/batl<t>.wad     an open field for each terrain letter (p plains,
//                        m mountains, w woods, s swamp): flat, floor 0,
//                        with strips of a ford, marsh, rough ground and mud
//                        along its west edge, ringed by a backdrop wall of
//                        the terrain's far country
//   scenes/batl<t><v>.scn  four variants of each, over the same field; the
//                        later variants close some cells of the grid
//   TEXTURES/F_PLN01A, F_FRS01A, F_MTN01A, F_SWP01A  the fields' grounds:
//                        meadow grass, dark forest floor, rock and scree,
//                        murky swamp water with mud banks and reed tufts
//   TEXTURES/F_MRSH01, F_ROUGH1, F_MUD01  the west strips' marsh, stony
//                        ground and mud (the ford is the level's water)
//   TEXTURES/BTLHILLS, BTLTREES, BTLCRAGS, BTLREEDS  the backdrops (512
//                        high; the hills and crags 1024 wide, the others 512; one
//                        texel per map unit, as high as the field's
//                        walls): rolling hills under the open sky, a wood of
//                        tall trunks under its canopy, grey peaks over a
//                        rock face and scree, reeds before dead trees in mist
//   TEXTURES/BACK02A, BACK02Z, BACK02X  the swamp's overcast sky
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "levelmaker/levelmaker.h"

namespace {

using demo::Canvas;
using demo::RAMP_BLUE, demo::RAMP_GOLD, demo::RAMP_GREEN, demo::RAMP_MARBLE, demo::RAMP_STONE, demo::RAMP_TEAL;

// Colours of the battlefields' 3D view: ramp steps up to 20 and greys
// 2..29, clear of the colours with uses of their own (1, 30, 79, 125, 127,
// 151, 175, 197: the greys' ends, the strength bars', the automap's) and of
// the marker colours (247 and above).
uint8_t ramp_col(int r, int step) { return demo::ramp(r, std::clamp(step, 0, 20)); }
uint8_t gry(int level) { return demo::grey(std::clamp(level, 2, 29)); }

// A deterministic hash noise 0..n-1.
int speck(int x, int y, int seed, int n) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) % static_cast<uint32_t>(n));
}

// A smooth line across a picture of width w that joins at its edges: a sum
// of waves of whole periods.
double wave(int x, int w, const std::vector<std::array<double, 3>>& parts) {
  constexpr double kTau = 6.283185307179586;
  double v = 0;
  for (const auto& p : parts) v += p[0] * std::sin(kTau * p[1] * x / w + p[2]);
  return v;
}

// A 64 x 64 outdoor ground: the renderer copies it as a random pattern at
// full light, so it is a speckle of the ground's colours.
Canvas speckle(int seed, const std::vector<std::pair<uint8_t, int>>& colours) {
  int total = 0;
  for (const auto& c : colours) total += c.second;
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      int k = speck(x, y, seed, total);
      for (const auto& e : colours) {
        if (k < e.second) {
          c.set(x, y, e.first);
          break;
        }
        k -= e.second;
      }
    }
  return c;
}

// Blobs of a soft noise of period n (tiles without a seam), 0..99.
int blob(int x, int y, int n, int cell, int seed) {
  const int cells = n / cell;
  auto at = [&](int i, int j) { return speck((i % cells + cells) % cells, (j % cells + cells) % cells, seed, 100); };
  const int i = x / cell, j = y / cell;
  const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = at(i, j) * (1 - sx) + at(i + 1, j) * sx, bottom = at(i, j + 1) * (1 - sx) + at(i + 1, j + 1) * sx;
  return static_cast<int>(top * (1 - sy) + bottom * sy);
}

// The swamp's ground, 256 x 256 at 0.4 texels a map unit (the marker
// colour 248 in its first row), drawn in perspective: pools of murky
// green-brown water between mud banks with tufts of reeds.
Canvas swamp_ground() {
  constexpr int n = 256;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int v = (blob(x, y, n, 64, 41) * 2 + blob(x, y, n, 16, 42)) / 3;
      uint8_t p;
      if (v < 48)  // water: dark, with a faint sheen
        p = speck(x, y, 43, 11) == 0 ? ramp_col(RAMP_TEAL, 15) : speck(x, y, 44, 3) ? ramp_col(RAMP_TEAL, 19) : ramp_col(RAMP_GREEN, 20);
      else if (v < 53)  // the wet edge
        p = ramp_col(RAMP_MARBLE, 19 + speck(x, y, 45, 2));
      else if (v < 66)  // mud banks with moss
        p = speck(x, y, 46, 4) ? ramp_col(RAMP_MARBLE, 13 + speck(x, y, 47, 3)) : ramp_col(RAMP_GREEN, 14);
      else  // tussocks of grass and reeds
        p = ramp_col(RAMP_GREEN, 8 + 2 * speck(x, y, 48, 4));
      c.set(x, y, p);
    }
  // Reed stalks standing in the water: short strokes with brown heads.
  for (int k = 0; k < 160; ++k) {
    const int x = speck(k, 1, 49, n), y = speck(k, 2, 49, n);
    for (int i = 0; i < 4; ++i) c.set(x, (y + i) % n, ramp_col(RAMP_GREEN, 7));
    c.set(x, (y + 4) % n, ramp_col(RAMP_MARBLE, 17));
  }
  c.set(0, 0, 248);
  return c;
}

// The west strips' grounds.
Canvas marsh() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      c.set(x, y, blob(x, y, 64, 16, 51) < 50 ? ramp_col(RAMP_TEAL, 16 + speck(x, y, 52, 3)) : ramp_col(RAMP_GREEN, 14 + speck(x, y, 53, 4)));
  return c;
}
Canvas rough() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int v = blob(x, y, 64, 8, 54);
      c.set(x, y, v > 62 ? gry(8 + speck(x, y, 55, 3)) : v > 55 ? gry(20) : ramp_col(RAMP_MARBLE, 12 + speck(x, y, 56, 4)));
    }
  return c;
}
Canvas mud() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int v = blob(x, y, 64, 16, 57);
      c.set(x, y, v < 35 ? ramp_col(RAMP_MARBLE, 19) : ramp_col(RAMP_MARBLE, 15 + speck(x, y, 58, 3)));
    }
  return c;
}

constexpr int kBack = 512;  // a backdrop's width and height

// Sky at the top of a backdrop, from the panorama's blue lightening into a
// haze toward the horizon (no clouds: the backdrop is seen from far off,
// where they would break up into specks).
void open_sky(Canvas& c, int bottom) {
  for (int y = 0; y < bottom; ++y)
    for (int x = 0; x < kBack; ++x) c.set(x, y, ramp_col(RAMP_BLUE, 3 - 4 * y / std::max(bottom, 1)));
}

// Plains: far hills fading blue-green into the haze under an open sky,
// nearer green downs with copses, then meadow down to the field. Twice as
// wide as the other backdrops, so that the hills roll long and low.
Canvas hills() {
  constexpr int w = 2 * kBack;
  Canvas c(w, kBack);
  for (int y = 0; y < 330; ++y)
    for (int x = 0; x < w; ++x) c.set(x, y, ramp_col(RAMP_BLUE, 3 - 4 * y / 330));
  for (int x = 0; x < w; ++x) {
    const int far = 300 + static_cast<int>(wave(x, w, {{26, 1, 0.5}, {12, 3, 1.3}, {4, 7, 2.0}}));
    const int mid = 372 + static_cast<int>(wave(x, w, {{22, 2, 2.0}, {8, 5, 0.4}}));
    for (int y = far; y < kBack; ++y) {
      uint8_t p;
      if (y < mid)
        p = ramp_col(RAMP_TEAL, 4 + (y - far) / 24);
      else if (y < mid + 60)
        p = ramp_col(RAMP_GREEN, 9 + (y - mid) / 30 + (speck(x, y, 63, 5) == 0));
      else
        p = ramp_col(RAMP_GREEN, 6 + 2 * speck(x, y, 66, 4));
      c.set(x, y, p);
    }
    // A few copses on the downs' crest.
    const int clump = blob(x, 0, w, 64, 67);
    if (clump > 66)
      for (int y = mid - (clump - 66); y < mid + 4; ++y) c.set(x, y, ramp_col(RAMP_GREEN, 16 + speck(x, y, 68, 3)));
  }
  return c;
}

// Woods: tall trunks under a dark canopy, the depth of the wood between
// them and ferns at their feet; the sky shows through at the top.
Canvas trees() {
  Canvas c(kBack, kBack);
  open_sky(c, 120);
  for (int x = 0; x < kBack; ++x) {
    const int top = 40 + static_cast<int>(wave(x, kBack, {{22, 4, 0.3}, {12, 11, 1.7}, {6, 23, 0.9}}));
    const int under = 300 + static_cast<int>(wave(x, kBack, {{30, 5, 1.1}, {14, 13, 2.4}}));
    const int ferns = 452 + static_cast<int>(wave(x, kBack, {{8, 7, 0.2}, {5, 19, 1.5}}));
    for (int y = std::max(top, 0); y < kBack; ++y) {
      uint8_t p;
      if (y < under)  // the canopy: clusters of leaves, lighter at the top
        p = ramp_col(RAMP_GREEN, 13 + (y - top) / 60 + blob(x, y, kBack, 8, 72) / 25);
      else if (y < ferns)  // the wood's depth, with far trunks
        p = (x % 37 < 5 + speck(x / 37, 0, 73, 3)) ? ramp_col(RAMP_MARBLE, 20) : ramp_col(RAMP_GREEN, 19 + (speck(x, y, 74, 4) == 0));
      else  // ferns and the forest floor
        p = speck(x, y, 75, 3) ? ramp_col(RAMP_GREEN, 14 + 2 * speck(x, y, 76, 3)) : ramp_col(RAMP_MARBLE, 16 + speck(x, y, 77, 3));
      c.set(x, y, p);
    }
  }
  // The near trunks, with light on their left sides and flared roots.
  static const int kTrunks[][2] = {{28, 30}, {96, 22}, {158, 36}, {236, 26}, {300, 40}, {372, 24}, {430, 32}, {492, 20}};
  for (const auto& t : kTrunks)
    for (int y = 140 + (t[0] % 5) * 12; y < kBack; ++y) {
      const int flare = y > 470 ? (y - 470) / 3 : 0, half = t[1] / 2 + flare;
      for (int dx = -half; dx <= half; ++dx) {
        const int x = (t[0] + dx + kBack) % kBack;
        const int side = (dx + half) * 4 / (2 * half + 1);  // 0..3 from the lit side
        const int bark = speck(x, y / 6, 78, 4) == 0 ? 2 : 0;
        c.set(x, y, ramp_col(RAMP_MARBLE, 13 + 2 * side + bark));
      }
    }
  // Boughs reaching into the canopy.
  for (const auto& t : kTrunks)
    for (int i = 0; i < 60; ++i)
      for (int k = -1; k <= 1; k += 2) c.set((t[0] + k * (t[1] / 2 + i) + kBack) % kBack, 200 - i / 2 + (t[0] % 7) * 6, ramp_col(RAMP_MARBLE, 18));
  return c;
}

// The height at x of a line through points of rising x.
int polyline(const int (*pts)[2], size_t n, int x) {
  for (size_t i = 0; i + 1 < n; ++i)
    if (x >= pts[i][0] && x <= pts[i + 1][0])
      return pts[i][1] + (pts[i + 1][1] - pts[i][1]) * (x - pts[i][0]) / (pts[i + 1][0] - pts[i][0]);
  return pts[0][1];
}

// Mountains: a range of grey peaks with snow, a nearer ridge of weathered
// warm rock, and scree with boulders at its foot; twice as wide as the
// woods and the swamp, so that the range does not repeat too soon.
Canvas crags() {
  constexpr int w = 2 * kBack;
  Canvas c(w, kBack);
  for (int y = 0; y < kBack; ++y)
    for (int x = 0; x < w; ++x) c.set(x, y, ramp_col(RAMP_BLUE, 3 - 4 * y / kBack));
  // Peaks of many heights joined by straight ridges, the last joining the
  // first.
  static const int kPeaks[][2] = {{0, 150},   {56, 40},   {104, 190}, {168, 80},  {226, 20},  {290, 170},
                                  {338, 110}, {398, 210}, {452, 60},  {530, 180}, {584, 120}, {640, 230},
                                  {700, 50},  {770, 190}, {820, 130}, {880, 220}, {950, 70},  {1024, 150}};
  static const int kRidge[][2] = {{0, 300},   {90, 230},  {170, 320}, {250, 260}, {330, 330}, {420, 240},
                                  {512, 300}, {600, 250}, {690, 340}, {780, 270}, {870, 320}, {950, 230},
                                  {1024, 300}};
  for (int x = 0; x < w; ++x) {
    const int far = polyline(kPeaks, std::size(kPeaks), x) + speck(x / 4, 0, 82, 6);
    // The faces turned west (the line climbing to a peak) catch the light.
    const bool lit = polyline(kPeaks, std::size(kPeaks), x + 1) < polyline(kPeaks, std::size(kPeaks), x);
    const int ridge = polyline(kRidge, std::size(kRidge), x) + speck(x / 3, 1, 83, 8);
    const int scree = 430 + static_cast<int>(wave(x, w, {{16, 8, 1.9}, {6, 26, 0.1}}));
    for (int y = far; y < kBack; ++y) {
      uint8_t p;
      if (y < ridge) {
        // Snow down to a ragged line, the lit west faces lighter.
        const bool snow = y < 120 + speck(x / 6, 5, 84, 30) && y < far + 70;
        p = snow ? gry(2 + 2 * speck(x, y, 85, 2)) : lit ? gry(10 + (speck(x, y, 86, 7) == 0)) : ramp_col(RAMP_BLUE, 13);
        if (snow && !lit) p = gry(7);
      } else if (y < scree) {
        // Weathered rock in broad shades, darker in its clefts.
        const int shade = blob(x, y, w, 32, 87);
        p = ramp_col(RAMP_STONE, 5 + (y - ridge) / 40 + shade / 12 + (speck(x, y, 88, 5) == 0));
        if (shade > 70 && speck(x, y, 93, 2)) p = ramp_col(RAMP_STONE, 17);
      } else {
        p = speck(x, y, 89, 3) ? ramp_col(RAMP_STONE, 8 + speck(x, y, 90, 7)) : gry(12 + speck(x, y, 91, 7));
      }
      c.set(x, y, p);
    }
  }
  // Boulders on the scree: lit from the upper left.
  for (int k = 0; k < 28; ++k) {
    const int bx = speck(k, 0, 92, w), by = 450 + speck(k, 1, 92, 50), r = 10 + speck(k, 2, 92, 14);
    for (int dy = -r; dy <= r / 2; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy * 2 <= r * r)
          c.set((bx + dx + w) % w, by + dy,
                dx + dy < -r / 3 ? ramp_col(RAMP_STONE, 3) : dx + dy > r / 3 ? ramp_col(RAMP_STONE, 16) : ramp_col(RAMP_STONE, 9));
  }
  return c;
}

// Swamp: an overcast sky, dead trees in the mist, then a bed of reeds with
// brown heads standing in murky water.
Canvas reeds() {
  Canvas c(kBack, kBack);
  for (int y = 0; y < kBack; ++y)
    for (int x = 0; x < kBack; ++x) c.set(x, y, gry(11 + y / 70 + (blob(x, y * 4, kBack, 64, 101) > 66 ? 2 : 0)));
  // A far line of trees, and dead trees standing out of it.
  for (int x = 0; x < kBack; ++x) {
    const int top = 250 + static_cast<int>(wave(x, kBack, {{10, 6, 0.8}, {6, 17, 2.1}}));
    for (int y = top; y < kBack; ++y) c.set(x, y, y < 300 ? gry(20 + speck(x, y, 102, 3)) : ramp_col(RAMP_GREEN, 20));
  }
  static const int kDead[][2] = {{40, 150}, {150, 120}, {268, 170}, {390, 135}, {470, 160}};
  for (const auto& d : kDead) {
    for (int y = d[1]; y < 300; ++y) {
      const int half = 2 + (y - d[1]) * 5 / (300 - d[1]);  // tapering upward
      for (int dx = -half; dx <= half; ++dx) c.set(d[0] + dx, y, gry(22));
    }
    for (int i = 0; i < 50; ++i)
      for (int t = 0; t < 5; ++t) {
        c.set(d[0] + 6 + i, d[1] + 40 - i * 2 / 3 + t, gry(22));
        c.set(d[0] - 6 - i * 3 / 4, d[1] + 70 - i + t, gry(22));
        c.set(d[0] + 6 + i / 2, d[1] + 110 - i + t, gry(22));
      }
  }
  // Mist over the water line.
  for (int y = 280; y < 330; ++y)
    for (int x = 0; x < kBack; ++x)
      if (speck(x, y, 103, 100) < 60 - std::abs(y - 305) * 2) c.set(x, y, gry(10));
  // Murky water below, then the reeds standing in it.
  for (int y = 330; y < kBack; ++y)
    for (int x = 0; x < kBack; ++x)
      c.set(x, y, speck(x, y, 104, 5) ? ramp_col(RAMP_GREEN, 19 + speck(x, y, 105, 2)) : ramp_col(RAMP_MARBLE, 19));
  for (int k = 0; k < 260; ++k) {
    const int x = speck(k, 0, 106, kBack), foot = 400 + speck(k, 1, 106, 112), len = 50 + speck(k, 2, 106, 110);
    const uint8_t stalk = ramp_col(RAMP_GREEN, 10 + speck(k, 3, 106, 6));
    const int lean = speck(k, 4, 106, 3) - 1;
    for (int i = 0; i < len; ++i) {
      const int px = (x + lean * i / 16 + kBack) % kBack;
      c.set(px, foot - i, stalk);
      c.set((px + 1) % kBack, foot - i, i % 3 ? stalk : ramp_col(RAMP_GREEN, 16));
    }
    if (speck(k, 5, 106, 3) == 0)  // a cattail's brown head
      for (int i = 0; i < 12; ++i)
        for (int dx = 0; dx < 4; ++dx) c.set((x + lean * (len + i) / 16 + dx - 1 + kBack) % kBack, foot - len - i, ramp_col(RAMP_MARBLE, 17 + (dx == 3)));
  }
  return c;
}

// The swamp's sky panels: low grey cloud; above them plain cloud, below
// them the far marsh.
Canvas overcast(int kind) {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t p = gry(kind == 1 ? 13 : 10 + y / 64);
      if (kind == 0 && blob(x, y * 3, 256, 32, 111) > 64) p = gry(8 + y / 64);
      if (kind == 2) p = y < 24 ? gry(16) : ramp_col(RAMP_GREEN, 20);
      c.set(x, y, p);
    }
  return c;
}


levelmaker::RawLevel battlefield(const char* ground, const char* backdrop) {
  levelmaker::Maker m;
  auto sector = [&m, backdrop](const char* floor, int special) {
    levelmaker::SectorDef d;
    d.sector = {0, 512, floor, "F_SKY1", static_cast<int16_t>(255), static_cast<int16_t>(special), 0};
    d.wall = backdrop;
    return m.add_sector(d);
  };
  const int field = sector(ground, 0);
  m.rect(field, -1920, -3072, 2560, 3072);
  // From the south: a ford (wading water), a marsh (deep), stony ground
  // and mud.
  static const int kSpecials[4] = {60, 61, 63, 64};
  static const char* kFloors[4] = {"F_WATR01", "F_MRSH01", "F_ROUGH1", "F_MUD01"};
  for (int i = 0; i < 4; ++i) {
    const int k = sector(kFloors[i], kSpecials[i]);
    m.rect(k, -2560, -3072 + 1536 * i, -1920, -3072 + 1536 * (i + 1));
  }
  m.thing(0, -2800, 0, 1);
  levelmaker::RawLevel level = m.build();
  // The backdrop runs round the field without a seam: each outer wall's
  // texture starts where the last one's ended (the field's edge, 22528
  // units round, is a whole number of the backdrops' widths), and the walls
  // running east and west, which the renderer draws five shade rows darker
  // than those running north and south, are lit six rows brighter (their
  // lines' light offset, -3 in bits 13 to 15): the sky and the far country
  // keep one tone all round.
  std::vector<int> outer;
  for (size_t i = 0; i < level.linedefs.size(); ++i)
    if (level.linedefs[i].left < 0) outer.push_back(static_cast<int>(i));
  int along = 0;
  for (size_t n = 0, at = outer.empty() ? 0 : static_cast<size_t>(outer[0]); n < outer.size(); ++n) {
    levelmaker::Linedef& l = level.linedefs[at];
    const levelmaker::Vertex a = level.vertexes[static_cast<size_t>(l.v1)],
                             b = level.vertexes[static_cast<size_t>(l.v2)];
    level.sidedefs[static_cast<size_t>(l.right)].xoff = static_cast<int16_t>(along % 1024);
    along += std::abs(b.x - a.x) + std::abs(b.y - a.y);
    if (std::abs(b.y - a.y) < std::abs(b.x - a.x)) l.flags = static_cast<int16_t>(l.flags | (5 << 13));
    // The next outer wall starts where this one ends.
    for (int next : outer)
      if (level.linedefs[static_cast<size_t>(next)].v1 == l.v2) at = static_cast<size_t>(next);
  }
  return level;
}

std::string scene(char terrain, int variant) {
  std::string s = "# A field battle's ground: terrain ";
  s += terrain;
  s += ", variant " + std::to_string(variant) + ".\n";
  s += "[Version]\n1.2\n";
  // The swamp lies under low cloud; the other fields under the open sky.
  if (terrain == 's') {
    s += "[Panorama]\n";
    for (int i = 0; i < 10; ++i) s += "BACK02A\n";
  }
  s += "[Wad]\nbatl";
  s += terrain;
  // No palette: a field battle is shown under the realm map's.
  s += ".wad\n[Music]\n5\n";
  // Cells no unit may enter: none on the first field, then a rock, a copse
  // or a pond in the middle rows.
  static const char* kBlocked[4] = {"", "1 2 1\n", "1 0 1\n1 4 1\n", "2 1 1\n2 3 1\n"};
  int n = 0;
  for (const char* p = kBlocked[variant]; *p; ++p) n += *p == '\n';
  s += "[BtlExceptions]\n" + std::to_string(n) + "\n" + kBlocked[variant];
  return s;
}

}  // namespace

DV_DEMO_STEP(75, "battlefields") {
  auto pic = [&w](const char* name, const Canvas& c) { demo::write_canvas(w, std::string("TEXTURES/") + name + ".pcx", c); };
  pic("F_PLN01A", speckle(21, {{ramp_col(RAMP_GREEN, 6), 6}, {ramp_col(RAMP_GREEN, 8), 8}, {ramp_col(RAMP_GREEN, 10), 8},
                              {ramp_col(RAMP_GREEN, 12), 5}, {ramp_col(RAMP_GOLD, 6), 1}, {ramp_col(RAMP_GREEN, 3), 1}}));
  pic("F_FRS01A", speckle(22, {{ramp_col(RAMP_GREEN, 16), 6}, {ramp_col(RAMP_GREEN, 18), 6}, {ramp_col(RAMP_GREEN, 20), 4},
                              {ramp_col(RAMP_MARBLE, 16), 3}, {ramp_col(RAMP_MARBLE, 19), 3}, {ramp_col(RAMP_MARBLE, 12), 1}}));
  pic("F_MTN01A", speckle(23, {{ramp_col(RAMP_STONE, 9), 5}, {ramp_col(RAMP_STONE, 12), 6}, {ramp_col(RAMP_STONE, 15), 5},
                              {gry(14), 3}, {gry(19), 3}, {ramp_col(RAMP_MARBLE, 13), 2}, {ramp_col(RAMP_STONE, 4), 1}}));
  pic("F_SWP01A", swamp_ground());
  pic("F_MRSH01", marsh());
  pic("F_ROUGH1", rough());
  pic("F_MUD01", mud());
  pic("BTLHILLS", hills());
  pic("BTLTREES", trees());
  pic("BTLCRAGS", crags());
  pic("BTLREEDS", reeds());
  pic("BACK02A", overcast(0));
  pic("BACK02Z", overcast(1));
  pic("BACK02X", overcast(2));
  static const struct {
    char letter;
    const char* ground;
    const char* backdrop;
  } kFields[] = {{'p', "F_PLN01A", "BTLHILLS"}, {'m', "F_MTN01A", "BTLCRAGS"}, {'w', "F_FRS01A", "BTLTREES"},
                 {'s', "F_SWP01A", "BTLREEDS"}};
  for (const auto& f : kFields) {
    w.file(std::string("wads/batl") + f.letter + ".wad", battlefield(f.ground, f.backdrop).pwad());
    for (int v = 0; v < 4; ++v) w.text(std::string("scenes/batl") + f.letter + std::to_string(v) + ".scn", scene(f.letter, v));
  }
  static const struct {
    int id;
    const char* text;
  } kTexts[] = {
      {307, "Victory!"},
      {2202, "Will you yield the field to the enemy?"},
      // The report's lines are printed as they are, in the panel's 340
      // pixels: a headline puts the realm's name on a line of its own, and
      // every unit's line stays short enough for the longest type name.
      {2203, "%s\nhas driven you from the field."},
      {2205, "%s: "},
      {2206, "fell back in order."},
      {2207, "lost with the field."},
      {2208, "back in the ranks."},
      // The number is the enemy's units that are not back in its reserves
      // when the battle is won: the fallen and those still standing on the
      // field, which are lost with it. A unit that fled to the reserves is
      // not among them.
      {2209, "%s\nis routed. Companies lost: %d"},
      {2210, "%s: "},
      {2211, "held the field."},
      {2212, "fell in the fighting."},
  };
  for (const auto& t : kTexts) demo::add_text(t.id, t.text);
}

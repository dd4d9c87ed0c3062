// The hall's monsters, drawn here by code as FLC sequences
// (things/<stem>/<stem><s><r>.flc) for every kind the monster machines are
// chosen by: gargoyles, wyverns, hellhounds and dogs, harpies, spiders (the
// floor spiders and the hanging ones, 138 and 141 both), spectres and
// wraiths. Each has the sequences the machines start: stand (S), walk (W),
// defend (D), the two attacks (A, F), death (X), idle (G), greeting (B),
// run or hover (M) and the corpse (Z), from all five rotations. Frames are
// stored sideways with the scale marker, as the goblin's are.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/sprites.h"
#include "platform/flc_writer.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace gen_monsters {

namespace {

using demo::col;

constexpr int kW = 48, kH = 64;
constexpr const char* kSeqLetters = "SWDAFXCELGBMZ";
constexpr const char* kRotLetters = "03579";

enum Family { GARGOYLE, WYVERN, HOUND, HARPY, SPIDER, SPECTRE, WRAITH };

struct Look {
  int kind;
  const char* stem;
  Family family;
  uint32_t body, dark, light, eye;  // 0xRRGGBB
  bool hanging;
};

const Look kLooks[] = {
    {15, "GARGL1", GARGOYLE, 0x8a8a86, 0x4a4a48, 0xb8b8b0, 0xff6010, false},
    {16, "C_GRG1", GARGOYLE, 0x7a7466, 0x3e3a34, 0xaaa494, 0xffd020, false},
    {29, "C_WYV1", WYVERN, 0x3c7a30, 0x1c3a18, 0x8cb860, 0xffe020, false},
    {123, "C_WYV2", WYVERN, 0x3c8a64, 0x1a4030, 0x90c8a0, 0xffe020, false},
    {127, "WYVRN2", WYVERN, 0x6a7a30, 0x343c14, 0xb0b870, 0xff8020, false},
    {139, "WYVRN1", WYVERN, 0x2c5a28, 0x142c12, 0x70a058, 0xff8020, false},
    {32, "C_HEL1", HOUND, 0x8c1c10, 0x3c0c08, 0xff9020, 0xfff060, false},
    {132, "HELHD1", HOUND, 0x6c1410, 0x300808, 0xff7010, 0xffe020, false},
    {59, "C_DOG1", HOUND, 0x8c6438, 0x44301a, 0xc0a070, 0x202020, false},
    {129, "DOGGY1", HOUND, 0x6e6e5a, 0x383828, 0xb4b49c, 0x202020, false},
    {33, "C_HPY1", HARPY, 0x9c7a50, 0x4c3420, 0xe8c8a0, 0xe02020, false},
    {131, "HARPY1", HARPY, 0x8a8a8a, 0x3c3c40, 0xe8c8a0, 0xe02020, false},
    {35, "C_SPD1", SPIDER, 0x302c2c, 0x141212, 0x6a6060, 0xe02020, false},
    {54, "C_SPD2", SPIDER, 0x2c3048, 0x12141e, 0x5a6080, 0xe02020, false},
    {138, "SPIDR1", SPIDER, 0x6a4420, 0x2c1c0c, 0xa07848, 0xffe020, false},
    {141, "SPIDR2", SPIDER, 0x6a4420, 0x2c1c0c, 0xa07848, 0xffe020, true},
    {36, "C_SPC1", SPECTRE, 0xd8dcd8, 0x8c9494, 0xffffff, 0x40e0ff, false},
    {136, "SPCTR1", SPECTRE, 0xc8e8ec, 0x80a0a8, 0xffffff, 0x40ffe0, false},
    {37, "C_WTH1", WRAITH, 0x3a3a40, 0x18181c, 0x707078, 0x40ff60, false},
    {128, "WRATH1", WRAITH, 0x3c2440, 0x1a101c, 0x705478, 0xff40ff, false},
};

// A look with its colours resolved in the palette.
struct Shown {
  int kind;
  Family family;
  bool hanging;
  uint8_t body, dark, light, eye;
};
Shown shown(const Look& l) {
  return {l.kind, l.family, l.hanging, col(l.body), col(l.dark), col(l.light), col(l.eye)};
}

struct Sequence {
  int number, frames;
};
constexpr Sequence kSequences[] = {{0, 4}, {1, 8}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {9, 4}, {10, 4}, {11, 8}, {12, 2}};

void disc(demo::Canvas& c, int cx, int cy, int rx, int ry, uint8_t colour) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      const int dx = x - cx, dy = y - cy;
      if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry) c.set(x, y, colour);
    }
}
void line(demo::Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour, int thick = 1) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    const int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
    c.rect(x, y, x + thick, y + thick, colour);
  }
}

// What a frame does: how far the body sinks, the swing of the limbs, the
// raise of an attack, the beat of wings and a lean.
struct Pose {
  int sink = 0, swing = 0, raise = 0, flap = 0, lean = 0;
  bool lying = false, guard = false, bow = false;
};
Pose pose_of(int s, int f) {
  Pose p;
  const int tri = (f % 8) < 4 ? (f % 4) : 4 - (f % 4);  // 0 1 2 3 4 3 2 1
  switch (s) {
    case 0: p.sink = (f % 4) >= 2 ? 1 : 0; p.flap = 0; break;
    case 1: case 11: p.swing = (tri - 2) * 3; p.flap = tri * 3; break;
    case 2: p.guard = true; p.sink = 2; break;
    case 3: p.raise = f < 2 ? f * 7 : (4 - f) * 7; p.lean = f == 2 ? 3 : 0; p.flap = 6; break;
    case 4: p.raise = f < 2 ? f * 5 : (4 - f) * 5; p.lean = f == 2 ? -3 : 0; p.flap = 9; break;
    case 5: p.sink = f * 4; p.lean = f; break;
    case 9: p.sink = (f & 1); p.flap = (f & 2) ? 4 : 0; break;
    case 10: p.bow = f == 1 || f == 2; break;
    case 12: p.lying = true; break;
    default: break;
  }
  return p;
}

// Wings spread to both sides in front and back views, one side in profile.
void wings(demo::Canvas& c, int cx, int cy, int r, int flap, uint8_t col, uint8_t edge) {
  const int span = r == 2 ? 10 : (r == 1 || r == 3) ? 15 : 20;
  for (int side : {-1, 1}) {
    if (r == 2 && side < 0) continue;
    const int tipx = cx + side * span, tipy = cy - 12 + flap;
    for (int k = 0; k < 8; ++k) line(c, cx + side * 3, cy + k, tipx, tipy + k * 2, col);
    line(c, cx + side * 3, cy, tipx, tipy, edge);
  }
}

void eyes(demo::Canvas& c, int cx, int y, int r, uint8_t col) {
  if (r == 4) return;
  if (r == 0) {
    c.rect(cx - 4, y, cx - 2, y + 2, col);
    c.rect(cx + 2, y, cx + 4, y + 2, col);
  } else {
    c.rect(cx + (r == 2 ? 4 : 1), y, cx + (r == 2 ? 6 : 3), y + 2, col);
  }
}

void biped(demo::Canvas& c, const Shown& l, int r, const Pose& p, bool flier) {
  const int cx = 24 + p.lean, top = 14 + p.sink + (p.bow ? 4 : 0);
  if (flier) wings(c, cx, top + 14, r, p.flap, l.dark, l.light);
  // Legs (a harpy's talons, a gargoyle's clawed feet).
  c.rect(cx - 6 + p.swing, 44 + p.sink / 2, cx - 2 + p.swing, 63, l.dark);
  c.rect(cx + 2 - p.swing, 44 + p.sink / 2, cx + 6 - p.swing, 63, l.dark);
  c.rect(cx - 8 + p.swing, 61, cx - 1 + p.swing, 64, l.family == HARPY ? col(0xe0b020) : l.light);
  c.rect(cx + 1 - p.swing, 61, cx + 8 - p.swing, 64, l.family == HARPY ? col(0xe0b020) : l.light);
  // Body and head.
  disc(c, cx, top + 19, 9, 13, l.body);
  disc(c, cx, top + 2, 7, 7, l.family == HARPY ? col(0xe8c0a0) : l.body);
  if (l.family == GARGOYLE) {
    line(c, cx - 5, top - 3, cx - 8, top - 9, l.light, 2);
    line(c, cx + 5, top - 3, cx + 8, top - 9, l.light, 2);
  } else {
    c.rect(cx - 7, top - 6, cx + 7, top - 2, l.dark);  // the harpy's wild hair
  }
  eyes(c, cx, top + 1, r, l.eye);
  // Arms: raised by an attack, crossed by a guard.
  const int ay = top + 12 - p.raise;
  if (p.guard) {
    c.rect(cx - 9, top + 14, cx + 9, top + 18, l.light);
  } else {
    c.rect(cx - 13, ay, cx - 9, ay + 14, l.body);
    c.rect(cx + 9, top + 12, cx + 13, top + 26, l.body);
    c.rect(cx - 14, ay - 2, cx - 8, ay, l.light);  // claws
  }
}

void quadruped(demo::Canvas& c, const Shown& l, int r, const Pose& p, bool winged) {
  const bool side = r == 1 || r == 2 || r == 3;
  const int cx = 24 + p.lean, by = 40 + p.sink / 2;
  const int len = side ? 16 : 9;
  if (winged) wings(c, cx, by - 12, r, p.flap, l.dark, l.light);
  // Four legs, two pairs swinging against each other.
  for (int k = 0; k < 4; ++k) {
    const int lx = side ? cx - len + 4 + k * (2 * len - 8) / 3 : cx - 8 + k * 5;
    const int sw = (k & 1) ? p.swing : -p.swing;
    c.rect(lx + sw, by + 4, lx + sw + 3, 63, l.dark);
  }
  disc(c, cx, by, len, 8, l.body);
  // The tail (a wyvern's long and barbed), the head with its jaws.
  if (side) {
    line(c, cx - len, by - 2, cx - len - 8, by - 10 + p.flap / 3, l.dark, 2);
    const int hx = cx + len + 2, hy = by - 10 - p.raise / 2;
    disc(c, hx, hy, 7, 5, l.body);
    c.rect(hx + 2, hy + 2 + (p.raise ? 2 : 0), hx + 9, hy + 4 + (p.raise ? 2 : 0), l.light);  // the lower jaw
    eyes(c, hx - 2, hy - 2, 2, l.eye);
    if (winged) line(c, hx - 4, hy - 5, hx - 6, hy - 10, l.light, 2);
  } else {
    const int hy = by - 10 - p.raise / 2;
    disc(c, cx, hy, 7, 6, l.body);
    if (r == 0) c.rect(cx - 3, hy + 3, cx + 3, hy + 6 + (p.raise ? 3 : 0), l.light);
    eyes(c, cx, hy - 2, r, l.eye);
    c.rect(cx - 7, hy - 8, cx - 4, hy - 3, l.dark);  // ears or horns
    c.rect(cx + 4, hy - 8, cx + 7, hy - 3, l.dark);
  }
  if (l.kind == 32 || l.kind == 132) {
    // Hellfire along the back.
    for (int k = -len + 2; k < len - 2; k += 4) c.rect(cx + k, by - 10 - ((k + p.flap) & 3), cx + k + 2, by - 6, col((k & 4) ? 0xffc020 : 0xff6010));
  }
}

void spider(demo::Canvas& c, const Shown& l, int r, const Pose& p) {
  const int cx = 24, by = (l.hanging ? 24 : 48) + p.sink / 2;
  if (l.hanging) line(c, cx, 0, cx, by - 8, col(0xd0d0d0));  // the thread
  for (int k = 0; k < 4; ++k)
    for (int side : {-1, 1}) {
      const int kx = cx + side * (6 + k * 2), ky = by - 2 + k;
      const int reach = 10 + (k == 0 ? p.raise : 0) + ((k + (side > 0)) & 1) * p.swing;
      const int fx = kx + side * reach, fy = l.hanging ? ky + 14 : std::min(63, ky + 12);
      line(c, kx, ky, kx + side * reach / 2, ky - 6, l.dark, 2);
      line(c, kx + side * reach / 2, ky - 6, fx, fy, l.dark, 2);
    }
  disc(c, cx, by + (r == 2 ? 0 : 3), r == 2 ? 12 : 9, 7, l.body);  // abdomen
  disc(c, cx + (r == 2 ? 10 : 0), by - 2, 6, 5, l.light);
  c.rect(cx - 4, by + 4, cx + 4, by + 6, l.eye);  // its mark
  eyes(c, cx + (r == 2 ? 8 : 0), by - 4, r, l.eye);
}

void spirit(demo::Canvas& c, const Shown& l, int r, const Pose& p, bool floating) {
  const int cx = 24 + p.lean, top = 10 + p.sink + (p.bow ? 4 : 0);
  const int bottom = floating ? 54 : 63;
  // The robe widens toward its ragged hem; a spectre's is sheer.
  for (int y = top + 10; y < bottom; ++y) {
    const int half = 7 + (y - top - 10) / 4;
    for (int x = cx - half; x < cx + half; ++x) {
      if (floating && ((x + y) & 1)) continue;
      if (y > bottom - 4 && ((x + y / 2 + p.swing) % 5) == 0) continue;
      c.set(x, y, ((x - cx + half) < 3) ? l.dark : l.body);
    }
  }
  disc(c, cx, top + 6, 7, 8, l.dark);  // the hood
  if (r != 4) disc(c, cx + (r == 2 ? 2 : 0), top + 7, 4, 5, col(0x080808));
  eyes(c, cx, top + 6, r, l.eye);
  // Reaching hands on an attack.
  const int hy = top + 18 - p.raise;
  c.rect(cx - 14, hy, cx - 9, hy + 4, l.light);
  if (p.raise || p.guard) c.rect(cx + 9, hy, cx + 14, hy + 4, l.light);
}

demo::Canvas frame(const Look& look, int s, int r, int f) {
  const Shown l = shown(look);
  demo::Canvas c(kW, kH, 0);
  const Pose p = pose_of(s, f);
  if (p.lying) {
    // The corpse: a heap on the floor.
    disc(c, 24, 58, 18, 5, l.dark);
    disc(c, 22, 57, 12, 3, l.body);
    c.rect(30, 55, 36, 57, l.light);
    return c;
  }
  switch (l.family) {
    case GARGOYLE: biped(c, l, r, p, true); break;
    case HARPY: biped(c, l, r, p, true); break;
    case WYVERN: quadruped(c, l, r, p, true); break;
    case HOUND: quadruped(c, l, r, p, false); break;
    case SPIDER: spider(c, l, r, p); break;
    case SPECTRE: spirit(c, l, r, p, true); break;
    case WRAITH: spirit(c, l, r, p, false); break;
  }
  if (s == 5) {
    // Dying: the figure sinks into the dark below it.
    for (int y = 64 - f * 4; y < 64; ++y)
      for (int x = 0; x < kW; ++x)
        if (c.px[static_cast<size_t>(y) * kW + x] && ((x + y) & 1)) c.set(x, y, col(0x202020));
  }
  return c;
}

}  // namespace

DV_DEMO_STEP(63, "monster animations") {
  for (const Look& l : kLooks)
    for (const Sequence& s : kSequences)
      for (int r = 0; r < 5; ++r) {
        dv::FlcWriter flc(kH, kW, 140);
        for (int f = 0; f < s.frames; ++f) flc.add_frame(demo::sideways(frame(l, s.number, r, f)));
        w.file(std::string("things/") + l.stem + "/" + l.stem + kSeqLetters[s.number] + kRotLetters[r] + ".flc",
               flc.finish());
      }
}

}  // namespace gen_monsters

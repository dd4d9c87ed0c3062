// The troops of the field battles: for every unit type a realm raises on
// foot (types 1..24), the figures of its troopers under the stem of its
// figure's thing kind (after the kind's alias), and a character file
// "scenes\id<kind>.ava" with that kind, by which a troop takes the field.
//   things/<stem>/<stem><s><r>.flc  stand (S), walk (W), defend (D), the two
//       attacks (A, F), death (X), march (M) and the fallen (Z), from the
//       front (rotation 0) and from behind (rotation 9); the rotations
//       between take the front's frames. The riders (knights and horsemen)
//       are drawn on horseback and from the side (rotation 5) as well
// Each type has its own look: helm, coat, weapon (spear, sword, bow,
// crossbow, pike or lance), size and skin; the tabard takes the gold ramp,
// which the battle remaps to the realm's colours. Kinds that already have
// figures (the monsters) or whose row is unused are left alone. Drawn for
// the realm map's palette, which the field battles keep.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/sprites.h"
#include "engine3d/thing_kinds.h"
#include "gamestate/records.h"
#include "host/host.h"
#include "platform/flc_writer.h"

namespace {

using demo::ramp;

constexpr int kW = 48, kH = 64;
constexpr const char* kSeqLetters = "SWDAFXCELGBMZ";

enum Weapon { SPEAR, SWORD, BOW, CROSSBOW, PIKE, LANCE };

struct Look {
  Weapon weapon;
  int helm_ramp, helm_shade;  // metal or cloth
  int coat_ramp, coat_shade;
  int skin_ramp, skin_shade;
  int height;  // pixels from the feet to the top of the head
  bool shield;
};

// Unit types 1..24 by the troops' names: infantry, elite infantry, archers,
// irregulars, pikemen, mercenary foot and guard, knights, cavalry, hired
// foot, longbowmen, mercenary and hired pikes, light horse, elf infantry and
// archers, heavy knights, dwarf infantry and crossbows, goblin infantry and
// archers, wolf riders, levies, militia.
Look look_of(int type) {
  const int steel = demo::RAMP_STONE, leather = demo::RAMP_MARBLE, skin = demo::RAMP_PARCHMENT;
  Look l{SPEAR, steel, 6, steel, 10, skin, 3, 50, true};
  switch (type) {
    case 2: l.weapon = SWORD, l.helm_shade = 3, l.coat_shade = 6; break;
    case 3: l.weapon = BOW, l.shield = false, l.helm_ramp = leather, l.helm_shade = 14, l.coat_ramp = leather; break;
    case 4: l.weapon = SPEAR, l.shield = false, l.helm_ramp = leather, l.helm_shade = 18, l.coat_ramp = leather,
            l.coat_shade = 16; break;
    case 5: case 12: case 13: l.weapon = PIKE, l.shield = false; break;
    case 6: case 10: l.weapon = SWORD, l.coat_ramp = leather, l.coat_shade = 12; break;
    case 7: l.weapon = SWORD, l.helm_shade = 2, l.coat_shade = 4; break;
    case 8: case 17: l.weapon = LANCE, l.helm_shade = 1, l.coat_shade = 2, l.height = 54; break;
    case 9: case 14: l.weapon = LANCE, l.coat_ramp = leather, l.coat_shade = 10; break;
    case 11: l.weapon = BOW, l.shield = false, l.helm_ramp = demo::RAMP_GREEN, l.helm_shade = 16,
             l.coat_ramp = demo::RAMP_GREEN, l.coat_shade = 14; break;
    case 15: l.weapon = SWORD, l.helm_ramp = demo::RAMP_GREEN, l.helm_shade = 10, l.coat_ramp = demo::RAMP_GREEN,
             l.coat_shade = 8, l.height = 54; break;
    case 16: l.weapon = BOW, l.shield = false, l.helm_ramp = demo::RAMP_GREEN, l.helm_shade = 12,
             l.coat_ramp = demo::RAMP_GREEN, l.coat_shade = 10, l.height = 54; break;
    case 18: l.weapon = SWORD, l.height = 38, l.helm_shade = 4, l.coat_shade = 8; break;
    case 19: l.weapon = CROSSBOW, l.shield = false, l.height = 38, l.helm_shade = 4; break;
    case 20: l.weapon = SPEAR, l.height = 40, l.skin_ramp = demo::RAMP_GREEN, l.skin_shade = 12,
             l.helm_ramp = leather, l.helm_shade = 20, l.coat_ramp = leather, l.coat_shade = 18; break;
    case 21: l.weapon = BOW, l.shield = false, l.height = 40, l.skin_ramp = demo::RAMP_GREEN, l.skin_shade = 12,
             l.helm_ramp = leather, l.helm_shade = 20, l.coat_ramp = leather, l.coat_shade = 18; break;
    case 22: l.weapon = SPEAR, l.height = 42, l.skin_ramp = demo::RAMP_GREEN, l.skin_shade = 14,
             l.helm_ramp = demo::RAMP_STONE, l.helm_shade = 16, l.coat_ramp = leather, l.coat_shade = 20; break;
    case 23: l.weapon = SPEAR, l.shield = false, l.helm_ramp = leather, l.helm_shade = 8, l.coat_ramp = leather,
             l.coat_shade = 6; break;
    case 24: l.weapon = SPEAR, l.helm_ramp = leather, l.helm_shade = 10; break;
    default: break;
  }
  return l;
}

// The shades avoid the last entries of the stone ramp and the ramp ends
// that the panel's bars take.
uint8_t shade(int r, int s) { return ramp(r, std::clamp(s, 0, 22)); }

void line(demo::Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) c.set(n ? x0 + (x1 - x0) * i / n : x0, n ? y0 + (y1 - y0) * i / n : y0, colour);
}

struct Pose {
  int step = 0;     // legs apart
  int thrust = 0;   // the weapon forward
  int sink = 0;     // dying or crouching
  bool guard = false, lying = false;
};
Pose pose_of(int s, int f) {
  Pose p;
  switch (s) {
    case 1: case 11: p.step = (f % 4 == 1) ? 3 : (f % 4 == 3) ? -3 : 0; break;
    case 2: p.guard = true; break;
    case 3: p.thrust = f == 1 || f == 2 ? 6 : 0; break;
    case 4: p.thrust = f == 2 ? 8 : f == 1 || f == 3 ? 4 : 0; break;
    case 5: p.sink = f * 6; break;
    case 12: p.lying = true; break;
    default: break;
  }
  return p;
}

// The colours a trooper is drawn in, on foot or mounted.
struct Colours {
  uint8_t skin, helm, coat, tabard, dark, wood, metal;
};
Colours colours_of(const Look& l) {
  return {shade(l.skin_ramp, l.skin_shade), shade(l.helm_ramp, l.helm_shade), shade(l.coat_ramp, l.coat_shade),
          ramp(demo::RAMP_GOLD, 6),         shade(demo::RAMP_STONE, 20),      shade(demo::RAMP_MARBLE, 17),
          shade(demo::RAMP_STONE, 3)};
}

demo::Canvas figure(const Look& l, int s, int f, bool back) {
  demo::Canvas c(kW, kH, 0);
  const Pose p = pose_of(s, f);
  const auto [skin, helm, coat, tabard, dark, wood, metal] = colours_of(l);
  if (p.lying) {
    c.rect(6, 56, 42, 62, coat);
    c.rect(10, 57, 30, 61, tabard);
    c.rect(38, 55, 45, 61, helm);
    line(c, 2, 60, 40, 53, wood);
    return c;
  }
  const int feet = kH - 2, top = feet - l.height + p.sink, cx = 24;
  const int body_h = l.height;
  const int head = std::max(5, body_h / 8), hip = top + head * 2 + body_h * 3 / 10;
  // Legs.
  for (int side : {-1, 1}) {
    const int x = cx + side * 4 + (side > 0 ? p.step : -p.step);
    c.rect(std::min(x, cx + side * 2), hip, std::max(x, cx + side * 2) + 3, feet - 2, coat);
    c.rect(x - 1, feet - 3, x + 4, feet, dark);
  }
  // Body: the coat and the tabard in the realm's colours.
  c.rect(cx - 8, top + head * 2, cx + 9, hip + 2, coat);
  c.rect(cx - 6, top + head * 2 + 2, cx + 7, hip + 4, tabard);
  if (!back) c.rect(cx - 1, top + head * 2 + 4, cx + 2, hip, shade(demo::RAMP_GOLD, 12));
  // Head and helm.
  c.rect(cx - head, top + head / 2, cx + head + 1, top + head * 2, back ? helm : skin);
  c.rect(cx - head - 1, top, cx + head + 2, top + head / 2 + 2, helm);
  if (!back) {
    c.set(cx - head / 2, top + head, dark);
    c.set(cx + head / 2, top + head, dark);
  }
  // Arms and weapon (held on the right, the shield on the left).
  const int shoulder = top + head * 2 + 2;
  const int hand_x = cx + 11 + p.thrust / 2, hand_y = shoulder + 8 - (p.guard ? 4 : 0);
  line(c, cx + 8, shoulder, hand_x, hand_y, coat);
  line(c, cx - 8, shoulder, cx - 11, shoulder + 9, coat);
  switch (l.weapon) {
    case SPEAR: line(c, hand_x, hand_y + 10, hand_x + p.thrust / 2, top - 6 - p.thrust, wood);
      c.rect(hand_x + p.thrust / 2 - 1, top - 9 - p.thrust, hand_x + p.thrust / 2 + 2, top - 5 - p.thrust, metal);
      break;
    case PIKE: line(c, hand_x, hand_y + 12, hand_x + 2 + p.thrust, 1, wood);
      c.rect(hand_x + 1 + p.thrust, 0, hand_x + 4 + p.thrust, 4, metal);
      break;
    case LANCE: line(c, hand_x, hand_y + 4, hand_x + 10 + p.thrust, top - 2, wood);
      c.rect(hand_x + 9 + p.thrust, top - 5, hand_x + 12 + p.thrust, top - 1, metal);
      break;
    case SWORD: line(c, hand_x, hand_y, hand_x + 3 + p.thrust, hand_y - 12 - p.thrust, metal);
      c.rect(hand_x - 2, hand_y - 1, hand_x + 3, hand_y + 1, wood);
      break;
    case BOW:
      for (int k = -10; k <= 10; ++k) c.set(hand_x + 3 - (k * k) / 20, hand_y - 4 + k, wood);
      line(c, hand_x - 1 - p.thrust / 3, hand_y - 14, hand_x - 1 - p.thrust / 3, hand_y + 6, metal);
      break;
    case CROSSBOW: c.rect(hand_x - 4, hand_y - 2, hand_x + 6, hand_y + 1, wood);
      line(c, hand_x + 4, hand_y - 6, hand_x + 4, hand_y + 4, metal);
      break;
  }
  if (l.shield) {
    const int sx = cx - 16, sy = shoulder + 2;
    c.rect(sx, sy, sx + 9, sy + 13, back ? wood : tabard);
    c.bevel(sx, sy, sx + 9, sy + 13, metal, dark, 1);
  }
  if (s == 5) {
    // Dying: the figure sinks into the ground.
    for (int y = feet - f * 3; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (c.px[static_cast<size_t>(y) * kW + x] && ((x + y) & 1)) c.set(x, y, dark);
  }
  return c;
}

// The riders (knights and horsemen: the lance-bearing types) sit their
// horses: a larger picture, the horse seen head on (rotation 0), from the
// side (2) and from behind (4), the rider above it. A knight's horse wears
// the blue caparison of the knights' riderless horses, a horseman's is a
// plain bay; the rider's tabard takes the realm's colours. A rider who dies
// slides from the saddle, and the fallen lies alone: his horse runs off the
// field as a figure of its own.
constexpr int kRiderW = 72, kRiderH = 88;

demo::Canvas mounted(const Look& l, bool barded, int s, int f, int rot) {
  demo::Canvas c(kRiderW, kRiderH, 0);
  const Pose p = pose_of(s, f);
  // Plain names, not a structured binding: the lambdas below capture them,
  // which clang 14 does not allow of bindings.
  const Colours colours = colours_of(l);
  const uint8_t skin = colours.skin, helm = colours.helm, coat = colours.coat, tabard = colours.tabard,
                dark = colours.dark, wood = colours.wood, metal = colours.metal;
  const uint8_t hide = barded ? shade(demo::RAMP_STONE, 9) : shade(demo::RAMP_PARCHMENT, 16),
                mane = barded ? shade(demo::RAMP_STONE, 19) : shade(demo::RAMP_MARBLE, 21),
                cloth = shade(demo::RAMP_BLUE, 8), saddle = shade(demo::RAMP_PARCHMENT, 19);
  const int feet = kRiderH - 2;
  if (p.lying) {
    c.rect(12, feet - 8, 56, feet, coat);
    c.rect(18, feet - 7, 40, feet - 1, tabard);
    c.rect(54, feet - 10, 63, feet - 1, helm);
    line(c, 4, feet - 2, 66, feet - 12, wood);
    return c;
  }
  const bool moving = p.step != 0 || s == 1 || s == 11;
  const int lift = moving && (f % 4 < 2) ? 2 : 0;
  const int stride = moving ? ((f % 4) - 1) * 4 : 0;
  // The rider: seated over the saddle, sliding off as he dies.
  const int slide = s == 5 ? f * 5 : 0;
  // The lance is held on the right of the picture, as the foot troops hold
  // their weapons; the shield shows on the left when the rider faces or
  // turns his back to the view.
  auto rider = [&](int cx, int seat, bool face, bool shield) {
    if (s == 5 && f >= 5) return;
    const int x = cx - slide / 2, y = seat + slide;
    c.rect(x - 7, y - 22, x + 8, y, coat);
    c.rect(x - 5, y - 20, x + 6, y - 2, tabard);
    c.rect(x - 4, y - 31, x + 5, y - 22, face ? skin : helm);
    c.rect(x - 5, y - 34, x + 6, y - 28, helm);
    if (face) {
      c.set(x - 2, y - 26, dark);
      c.set(x + 2, y - 26, dark);
    }
    // The lance: upright at rest, raised on guard, lowered to strike.
    const int hx = x + 9, dir = 1;
    const int tx = p.thrust > 0 ? hx + dir * (16 + p.thrust * 2) : hx + dir * (p.guard ? 2 : 8);
    const int ty = p.thrust > 0 ? y - 22 - p.thrust / 2 : y - 38 + slide;
    for (int k : {0, 1}) {
      if (p.thrust > 0)
        line(c, hx - dir * 10, y - 14 + k, tx, ty + k, wood);
      else
        line(c, hx + k, y - 4, tx + k, ty, wood);
    }
    c.rect(tx - 1, ty - 2, tx + 2, ty + 2, metal);
    if (l.shield && shield) {
      c.rect(x - 14, y - 20, x - 6, y - 7, face ? tabard : wood);
      c.bevel(x - 14, y - 20, x - 6, y - 7, metal, dark, 1);
    }
  };
  if (rot == 2) {
    // From the side, the head to the right.
    const int top = 46 - lift;
    for (int leg : {0, 1, 2, 3}) {
      const int x = leg < 2 ? 19 + leg * 7 : 41 + (leg - 2) * 7;
      const int d = leg % 2 ? stride : -stride;
      line(c, x, top + 14, x + d, feet, mane);
      line(c, x + 1, top + 14, x + 1 + d, feet, mane);
      line(c, x + 2, top + 14, x + 2 + d, feet - 1, mane);
    }
    c.rect(16, top, 52, top + 17, hide);
    c.rect(47, top - 12, 55, top + 6, hide);
    c.rect(51, top - 16, 66, top - 7, hide);
    c.rect(47, top - 14, 50, top, mane);
    c.set(61, top - 14, dark);
    c.rect(8, top + 2, 16, top + 6, mane);  // the tail
    if (barded) c.rect(15, top + 6, 53, top + 22, cloth);
    c.rect(28, top - 4, 39, top + 1, saddle);
    rider(34, top - 2, false, false);
    c.rect(32, top - 2, 36, top + 10, coat);  // the leg over the flank
    c.rect(32, top + 10, 37, top + 13, dark);
  } else {
    // Head on (0) or from behind (4): the rider above a narrower horse.
    const int top = 44 - lift;
    const bool front = rot == 0;
    rider(36, top + 2, front, true);
    for (int x : {25, 43}) c.rect(x, top + 18, x + 4, feet - ((x == 25) == (f % 2 == 0) && moving ? 2 : 0), mane);
    c.rect(22, top, 50, top + 20, hide);
    c.rect(18, top + 2, 23, top + 14, coat);  // the rider's legs either side
    c.rect(49, top + 2, 54, top + 14, coat);
    c.rect(18, top + 14, 24, top + 17, dark);
    c.rect(48, top + 14, 54, top + 17, dark);
    if (barded) c.rect(21, top + 8, 51, top + 24, cloth);
    if (front) {
      c.rect(31, top - 12, 41, top + 10, hide);
      c.rect(31, top - 14, 34, top - 10, mane);  // the ears
      c.rect(38, top - 14, 41, top - 10, mane);
      c.set(33, top - 7, dark);
      c.set(38, top - 7, dark);
      c.rect(32, top + 6, 40, top + 10, mane);
    } else {
      c.rect(34, top + 2, 38, top + 22, mane);  // the tail
    }
  }
  return c;
}

struct Sequence {
  int number, frames;
};
constexpr Sequence kSequences[] = {{0, 4}, {1, 4}, {2, 2}, {3, 4}, {4, 4}, {5, 6}, {11, 4}, {12, 1}};

int resolved(int kind) {
  const ThingKindRecord& row = TTypes[kind];
  const int a = kind_row_alias(row);
  return a >= 0 && a < TTYPE_ROWS ? a : kind;
}

}  // namespace

// The figures a field battle shows for the kinds of characters (the
// battle's stand-ins: foot soldiers for knights and the people of the
// courts, the guards, the lords), drawn as troops of a fitting look.
void draw_figures(demo::Writer& w, const std::string& stem, const Look& l) {
  for (const Sequence& s : kSequences)
    for (int r : {0, 4}) {
      dv::FlcWriter flc(kH, kW, 140);
      for (int f = 0; f < s.frames; ++f) flc.add_frame(demo::sideways(figure(l, s.number, f, r == 4)));
      w.file("things/" + stem + "/" + stem + kSeqLetters[s.number] + "09"[r == 4] + ".flc", flc.finish());
    }
}

DV_DEMO_STEP(128, "battle troops") {
  {
    Look lord = look_of(2);
    lord.helm_ramp = demo::RAMP_GOLD, lord.helm_shade = 4, lord.height = 54;
    const struct {
      int kind;
      Look look;
    } kStandIns[] = {{634, look_of(1)}, {644, look_of(7)}, {648, lord}};
    for (const auto& f : kStandIns) {
      const std::string stem = TTypes[f.kind].name;
      if (!std::filesystem::exists(w.path("things/" + stem + "/" + stem + "S0.flc"))) draw_figures(w, stem, f.look);
    }
  }
  std::set<std::string> drawn;
  for (int type = 1; type <= 24; ++type) {
    const int kind = UnitFigureKind[type];
    if (kind <= 0 || kind >= TTYPE_ROWS) continue;
    const std::string stem = TTypes[resolved(kind)].name;
    if (stem.empty() || stem == UNUSED_KIND_NAME) continue;
    // The troop's character: its figure's kind, a fighter of the first
    // level.
    if (!std::filesystem::exists(w.path("scenes/id" + std::to_string(kind) + ".ava"))) {
      std::string s = "# A trooper of unit type " + std::to_string(type) + "\n1\n" + std::to_string(kind) + "\n1\n";
      s += "12\n11\n12\n9\n9\n9\n255\n\"\"\n0\n0\n5\n0\n6\n0\n4\n8\n0\n19\n(1 8 0) (0 0 0)\n(1 8 0)\n15\n255 0 0\n255 0 0\n1\n";
      w.text("scenes/id" + std::to_string(kind) + ".ava", s);
    }
    if (drawn.count(stem) || std::filesystem::exists(w.path("things/" + stem + "/" + stem + "S0.flc"))) continue;
    drawn.insert(stem);
    const Look l = look_of(type);
    if (l.weapon == LANCE) {
      const bool knight = type == 8 || type == 17;
      for (const Sequence& s : kSequences)
        for (int r : {0, 2, 4}) {
          dv::FlcWriter flc(kRiderH, kRiderW, 140);
          for (int f = 0; f < s.frames; ++f) flc.add_frame(demo::sideways(mounted(l, knight, s.number, f, r)));
          w.file("things/" + stem + "/" + stem + kSeqLetters[s.number] + "059"[r / 2] + ".flc", flc.finish());
        }
      continue;
    }
    draw_figures(w, stem, l);
  }
}

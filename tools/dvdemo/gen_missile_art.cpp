// The animations of the missiles, the corpses they leave and the riderless
// horses, drawn here by code in the 3D palette's greys and hue ramps:
//   things/<stem>/<stem>S0.flc   a bolt or a volley in flight (sequence 0)
//   things/<stem>/<stem>X0.flc   its burst (sequence 5; arrows have none)
//   things/<stem>/<stem>A0.flc   a body falling burnt, dissolving or
//                                crumbling (sequence 3: FIREB1, VAPOR1,
//                                CRUMB1)
//   things/<stem>/<stem>Z0.flc   what is left of it (sequence 12)
//   things/<stem>/<stem>M<r>.flc a horse at the gallop (sequence 11) seen
//                                from rotations 0, 2 and 4
// A bolt looks the same from every side, so one rotation serves them all
// (the engine fills the missing rotations from the ones it finds).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/sprites.h"
#include "platform/flc_writer.h"

namespace {

using demo::grey;  // 1 white .. 31 black
using demo::ramp;  // a hue's ramp, step 0 light .. 23 dark
constexpr const char* kSeqLetters = "SWDAFXCELGBMZ";
constexpr const char* kRotLetters = "03579";

void disc(demo::Canvas& c, int cx, int cy, int r, uint8_t colour) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) c.set(x, y, colour);
}
void line(demo::Canvas& c, int x0, int y0, int x1, int y1, uint8_t colour) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) c.set(x0 + (x1 - x0) * i / (n ? n : 1), y0 + (y1 - y0) * i / (n ? n : 1), colour);
}

template <typename Draw>
void write_flc(demo::Writer& w, const std::string& stem, int seq, int rot, int width, int height, int frames,
               Draw draw) {
  dv::FlcWriter flc(height, width, 100);
  for (int f = 0; f < frames; ++f) flc.add_frame(demo::sideways(draw(f)));
  w.file("things/" + stem + "/" + stem + kSeqLetters[seq] + kRotLetters[rot] + ".flc", flc.finish());
}

// A bolt's three colours: its outer glow, its body and its bright core.
struct BoltColours {
  uint8_t glow, body, core;
};
struct Bolt {
  const char* stem;
  BoltColours c;
  int shape;  // 0 ball, 1 fork of lightning, 2 cloud, 3 dust
};
const Bolt kBolts[] = {
    {"FIREB1", {ramp(demo::RAMP_RED, 8), ramp(demo::RAMP_GOLD, 6), ramp(demo::RAMP_GOLD, 0)}, 0},
    {"PLASM1", {ramp(demo::RAMP_GREEN, 10), ramp(demo::RAMP_GREEN, 4), ramp(demo::RAMP_GREEN, 0)}, 0},
    {"PLASM2", {ramp(demo::RAMP_BLUE, 10), ramp(demo::RAMP_BLUE, 4), ramp(demo::RAMP_BLUE, 0)}, 0},
    {"Q_PLS2", {ramp(demo::RAMP_PURPLE, 10), ramp(demo::RAMP_PURPLE, 4), ramp(demo::RAMP_PURPLE, 0)}, 0},
    {"LIGHT1", {ramp(demo::RAMP_BLUE, 6), ramp(demo::RAMP_BLUE, 1), grey(2)}, 1},
    {"Q_LIT1", {ramp(demo::RAMP_GOLD, 8), ramp(demo::RAMP_GOLD, 2), grey(2)}, 1},
    {"VAPOR1", {ramp(demo::RAMP_TEAL, 10), ramp(demo::RAMP_GREEN, 6), ramp(demo::RAMP_TEAL, 1)}, 2},
    {"CRUMB1", {ramp(demo::RAMP_STONE, 12), ramp(demo::RAMP_STONE, 6), ramp(demo::RAMP_STONE, 1)}, 3},
};

constexpr int kBoltW = 32, kBoltH = 32;

// Flight: the bolt pulses over four frames.
demo::Canvas bolt_flight(const Bolt& b, int f) {
  demo::Canvas c(kBoltW, kBoltH, 0);
  const int pulse = (f % 2) ? 1 : 0;
  switch (b.shape) {
    case 1:  // a crackling fork
      for (int k = 0; k < 3; ++k) {
        const int x0 = 16, y0 = 4;
        int x = x0, y = y0;
        for (int s = 0; s < 6; ++s) {
          const int nx = x + ((s + k + f) % 3) * 3 - 3, ny = y + 4;
          line(c, x, y, nx, ny, s % 2 ? b.c.body : b.c.core);
          x = nx, y = ny;
        }
      }
      disc(c, 16, 16, 3 + pulse, b.c.core);
      break;
    case 2:  // a drifting cloud
      for (int k = 0; k < 4; ++k) disc(c, 10 + k * 4, 14 + ((k + f) % 2) * 3, 6, b.c.glow);
      disc(c, 16, 16, 5 + pulse, b.c.body);
      break;
    case 3:  // a swirl of grit
      for (int k = 0; k < 12; ++k) {
        const double a = (k * 30 + f * 20) * 3.14159265 / 180.0;
        const int r = 4 + (k % 3) * 3;
        disc(c, 16 + static_cast<int>(std::lround(r * std::cos(a))),
             16 + static_cast<int>(std::lround(r * std::sin(a))), 1, k % 2 ? b.c.body : b.c.glow);
      }
      disc(c, 16, 16, 2, b.c.core);
      break;
    default:  // a glowing ball with a short tail
      disc(c, 16, 16, 9 + pulse, b.c.glow);
      disc(c, 16, 16, 6 + pulse, b.c.body);
      disc(c, 16, 16, 3, b.c.core);
      for (int k = 0; k < 4; ++k) c.set(16 + ((k + f) % 3) - 1, 27 + k, b.c.glow);
      break;
  }
  return c;
}

// The burst: a ring that grows and fades over eight frames.
demo::Canvas bolt_burst(const Bolt& b, int f) {
  demo::Canvas c(48, 48, 0);
  const int r = 4 + f * 3;
  const uint8_t outer = f < 6 ? b.c.glow : grey(12 + f);  // smoke
  for (int k = 0; k < 24; ++k) {
    const double a = k * 15 * 3.14159265 / 180.0;
    const int x = 24 + static_cast<int>(std::lround(r * std::cos(a)));
    const int y = 24 + static_cast<int>(std::lround(r * std::sin(a)));
    disc(c, x, y, f < 4 ? 2 : 1, k % 2 ? outer : b.c.body);
  }
  if (f < 4) disc(c, 24, 24, 8 - f * 2, b.c.core);
  return c;
}

// A body struck down: it sinks over eight frames, coloured by what took it
// (flames, vapour or crumbling dust); the last frames lie flat.
constexpr int kBodyW = 48, kBodyH = 64;
demo::Canvas body_falling(const Bolt& b, int f) {
  demo::Canvas c(kBodyW, kBodyH, 0);
  const int sink = f * 5;
  // Flesh blackens in the fire, pales in the vapour, greys into dust.
  const uint8_t flesh = b.shape == 0   ? grey(14 + f)
                        : b.shape == 2 ? ramp(demo::RAMP_MARBLE, 6 - f / 2)
                                       : ramp(demo::RAMP_STONE, 10 - f);
  // The figure: head, trunk and legs, shortening as it sinks.
  if (sink < 40) {
    disc(c, 24, 10 + sink, 6, flesh);
    c.rect(17, 17 + sink, 31, 44 + sink / 2, flesh);
    c.rect(18, 44 + sink / 2, 22, 63, flesh);
    c.rect(26, 44 + sink / 2, 30, 63, flesh);
  } else {
    c.rect(8, 54, 40, 63, flesh);
  }
  // A crumbling body loses more of itself with every frame.
  if (b.shape == 3)
    for (int y = 0; y < kBodyH; ++y)
      for (int x = 0; x < kBodyW; ++x)
        if (((x * 7 + y * 13) ^ (x * y)) % 9 < f) c.set(x, y, 0);
  // What takes it.
  for (int k = 0; k < 10; ++k) {
    const int x = 14 + (k * 37 + f * 13) % 22;
    const int y = 14 + sink + (k * 53 + f * 29) % std::max(8, 46 - sink);
    if (b.shape == 0) {
      disc(c, x, y, 3, k % 2 ? b.c.body : b.c.glow);
      c.set(x, y - 4, b.c.core);
    } else if (b.shape == 2) {
      disc(c, x, y, 4, b.c.glow);
    } else {
      c.set(x, y + f, b.c.body);
      c.set(x + 1, y + f + 1, b.c.glow);
    }
  }
  return c;
}
// What is left: charred bones with embers, a green stain, a heap of dust.
demo::Canvas remains(const Bolt& b, int f) {
  demo::Canvas c(kBodyW, kBodyH, 0);
  if (b.shape == 0) {
    c.rect(6, 56, 42, 63, grey(25));  // ash
    for (int x = 9; x < 40; x += 6) c.rect(x, 54, x + 2, 60, grey(7));  // ribs
    disc(c, 38, 56, 4, grey(6));  // the skull
    c.set(37, 55, grey(28));
    for (int k = 0; k < 5; ++k)
      c.set(10 + k * 7, 55 + (k + f) % 3, (k + f) % 2 ? ramp(demo::RAMP_GOLD, 3) : ramp(demo::RAMP_RED, 4));
  } else if (b.shape == 2) {
    for (int x = 4; x < 44; ++x)
      for (int y = 58; y < 64; ++y)
        if ((x + y) % 3) c.set(x, y, b.c.glow);
    disc(c, 30, 59, 3, grey(7));  // a bleached skull
  } else {
    for (int y = 0; y < 12; ++y) {
      const int half = 2 + y * 3 / 2;
      c.rect(24 - half, 52 + y, 24 + half, 53 + y, b.c.body);
    }
    for (int k = 0; k < 8; ++k) c.set(12 + k * 4, 62 - (k % 3), b.c.glow);
  }
  return c;
}

// An arrow volley: five shafts seen end on (rotation 0), from the side (2)
// and from behind (4), their fletching flickering. The volley is drawn large
// and bold, dark shafts under white and red feathers, so that it reads as a
// flight of arrows from the battlefield's camera, where a man stands ten
// pixels tall.
constexpr int kVolleyW = 128, kVolleyH = 64;
demo::Canvas arrows(int rot, int f) {
  demo::Canvas c(kVolleyW, kVolleyH, 0);
  const uint8_t shaft = ramp(demo::RAMP_PARCHMENT, 20), head = grey(26), glint = grey(6);
  const uint8_t feather = (f % 2) ? grey(2) : ramp(demo::RAMP_RED, 3);
  const uint8_t other = (f % 2) ? ramp(demo::RAMP_RED, 3) : grey(2);
  // Where each arrow of the volley flies: staggered along and across.
  static const int kAlong[5] = {26, 4, 34, 12, 30}, kAcross[5] = {8, 19, 30, 42, 53};
  for (int k = 0; k < 5; ++k) {
    const int x = kAlong[k], y = kAcross[k];
    const uint8_t fl = k % 2 ? other : feather;
    if (rot == 2) {
      // From the side, pointing right: the shaft, the head and the feathers.
      c.rect(x + 12, y - 2, x + 78, y + 2, shaft);
      for (int i = 0; i < 12; ++i) c.rect(x + 78 + i, y - 6 + i / 2, x + 79 + i, y + 6 - i / 2, head);
      c.set(x + 81, y - 2, glint);
      for (int i = 0; i < 14; ++i) {
        c.rect(x + i, y - 7 + i / 3, x + i + 1, y - 2, fl);
        c.rect(x + i, y + 2, x + i + 1, y + 7 - i / 3, fl);
      }
    } else {
      // Head on (0) or from behind (4), seen a little from above as the
      // battle's camera sees them: short shafts, the heads toward the view
      // (0) or the feathers (4).
      const int cx = 14 + k * 25, top = 6 + (kAlong[k] % 3) * 4, bottom = top + 34;
      c.rect(cx - 2, top, cx + 2, bottom, shaft);
      if (rot == 0) {
        disc(c, cx, bottom, 6, head);
        c.set(cx - 2, bottom - 2, glint);
        c.rect(cx - 7, top - 3, cx + 7, top + 5, fl);
        c.rect(cx - 1, top - 3, cx + 1, top + 5, shaft);
      } else {
        c.rect(cx - 9, bottom - 6, cx + 9, bottom + 6, fl);
        c.rect(cx - 2, bottom - 6, cx + 2, bottom + 6, shaft);
        c.rect(cx - 3, top - 3, cx + 3, top + 3, head);
      }
    }
  }
  return c;
}

// A horse at the gallop, eight frames; saddled and riderless. The knights'
// horses (A_HRS4) wear a caparison.
demo::Canvas horse(bool barded, int rot, int f) {
  demo::Canvas c(64, 56, 0);
  const uint8_t coat = barded ? grey(10) : ramp(demo::RAMP_PARCHMENT, 16);
  const uint8_t dark = barded ? grey(20) : ramp(demo::RAMP_MARBLE, 21);
  const uint8_t cloth = ramp(demo::RAMP_BLUE, 8), saddle = ramp(demo::RAMP_PARCHMENT, 19);
  const int lift = (f % 4 < 2) ? 2 : 0;
  const int stride = (f % 8 < 4 ? f % 4 : 3 - f % 4) * 3 - 4;
  if (rot == 2) {
    // From the side: body, neck and head to the right, legs striding.
    c.rect(14, 18 - lift, 46, 34 - lift, coat);
    c.rect(44, 8 - lift, 50, 22 - lift, coat);
    c.rect(46, 4 - lift, 58, 11 - lift, coat);
    c.set(54, 6 - lift, grey(28));
    c.rect(8, 20 - lift, 14, 23 - lift, dark);  // the tail
    for (int leg : {0, 1, 2, 3}) {
      const int x = leg < 2 ? 16 + leg * 6 : 38 + (leg - 2) * 6;
      const int s = (leg % 2 ? stride : -stride);
      line(c, x, 34 - lift, x + s, 52, dark);
      line(c, x + 1, 34 - lift, x + 1 + s, 52, dark);
    }
    if (barded) c.rect(14, 26 - lift, 46, 38 - lift, cloth);
    c.rect(26, 14 - lift, 34, 19 - lift, saddle);
  } else {
    // Head on (0) or from behind (4): a narrower body over two pairs of legs.
    c.rect(22, 16 - lift, 42, 36 - lift, coat);
    if (rot == 0) {
      c.rect(27, 2 - lift, 37, 18 - lift, coat);
      c.set(29, 6 - lift, grey(28));
      c.set(35, 6 - lift, grey(28));
    } else {
      c.rect(30, 18 - lift, 34, 34 - lift, dark);  // the tail
    }
    for (int x : {24, 38}) {
      c.rect(x, 36 - lift, x + 2, 54 - (f % 2) * 2, dark);
    }
    if (barded) c.rect(20, 26 - lift, 44, 40 - lift, cloth);
    c.rect(26, 12 - lift, 38, 17 - lift, saddle);
  }
  return c;
}

}  // namespace

DV_DEMO_STEP(63, "missile, corpse and horse animations") {
  for (int rot : {0, 2, 4})
    write_flc(w, "ARROWS", 0, rot, kVolleyW, kVolleyH, 2, [rot](int f) { return arrows(rot, f); });
  for (const Bolt& b : kBolts) {
    write_flc(w, b.stem, 0, 0, kBoltW, kBoltH, 4, [&b](int f) { return bolt_flight(b, f); });
    write_flc(w, b.stem, 5, 0, 48, 48, 8, [&b](int f) { return bolt_burst(b, f); });
  }
  for (const Bolt& b : kBolts) {
    const std::string stem = b.stem;
    if (stem != "FIREB1" && stem != "VAPOR1" && stem != "CRUMB1") continue;
    write_flc(w, stem, 3, 0, kBodyW, kBodyH, 8, [&b](int f) { return body_falling(b, f); });
    write_flc(w, stem, 12, 0, kBodyW, kBodyH, 2, [&b](int f) { return remains(b, f); });
  }
  for (int rot : {0, 2, 4}) {
    write_flc(w, "A_HRS2", 11, rot, 64, 56, 8, [rot](int f) { return horse(false, rot, f); });
    write_flc(w, "A_HRS4", 11, rot, 64, 56, 8, [rot](int f) { return horse(true, rot, f); });
  }
}

// The regents' figures and portraits, and the chat panels.
//   things/<stem>/<stem>S0.flc, <stem>B0.flc  the figure of each regent's
//       thing kind, seen from the front: standing (sequence 0, a slow
//       breath) and its greeting (sequence 10, a raised hand), as the
//       statistics card plays them in its portrait area
//   UI/PORTS_W/wd<stem>.PCX  the same person half length for the war card
//   UI/CHATPNL.PCX, UI/CHATBOX2.PCX  the small and the large chat box
//   UI/CHATPNL3.PCX with UI/CHTBTNCA/CB.PCX, UI/CHTBTNXA/XB.PCX  the chat
//       options panel and its two buttons
// The figures are drawn for the game palette; the robe and the mantle take
// the gold ramp, which the card remaps to the realm's colours.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/fight_poses.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "dvdemo/sprites.h"
#include "gamestate/tutorial_pages.h"
#include "platform/flc_writer.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace gen_regent_figures {

namespace {

using demo::grey;
using demo::ramp;

uint32_t mix(uint32_t a) {
  a ^= a >> 16;
  a *= 0x7FEB352Du;
  a ^= a >> 15;
  a *= 0x846CA68Bu;
  a ^= a >> 16;
  return a;
}

// The look of each regent's figure kind: hair colour ramp and shade, crown
// or hood, beard.
struct Look {
  uint8_t hair, skin, trim;
  bool crown, beard, hood;
};

Look look_of(int kind) {
  const uint32_t h = mix(static_cast<uint32_t>(kind) * 31u + 7u);
  static const uint8_t hairs[5] = {ramp(demo::RAMP_PARCHMENT, 20), ramp(demo::RAMP_PARCHMENT, 14), grey(8),
                                   ramp(demo::RAMP_RED, 12), grey(24)};
  static const uint8_t trims[4] = {ramp(demo::RAMP_BLUE, 8), ramp(demo::RAMP_GREEN, 10), ramp(demo::RAMP_PURPLE, 8),
                                   ramp(demo::RAMP_TEAL, 8)};
  Look l;
  l.hair = hairs[h % 5];
  l.skin = ramp(demo::RAMP_PARCHMENT, 3 + static_cast<int>((h >> 4) % 4));
  l.trim = trims[(h >> 8) % 4];
  l.hood = kind == 120 || (h >> 12) % 5 == 0;
  l.crown = !l.hood && (h >> 16) % 2 == 0;
  l.beard = (h >> 20) % 3 == 0;
  return l;
}

void ellipse(demo::Canvas& c, int ex, int ey, int rx, int ry, uint8_t col) {
  for (int y = ey - ry; y <= ey + ry; ++y)
    for (int x = ex - rx; x <= ex + rx; ++x) {
      const double dx = (x - ex) / double(rx), dy = (y - ey) / double(ry);
      if (dx * dx + dy * dy <= 1.0) c.set(x, y, col);
    }
}

// A hood: the band between an outer ellipse and an inner one (the face's
// opening), drawn over the rows and columns given.
void hood(demo::Canvas& c, int cx, int y0, int y1, int half, int oy, double orx, double ory, int iy0, double irx,
          double iry, uint8_t col) {
  for (int y = y0; y < y1; ++y)
    for (int x = cx - half; x <= cx + half; ++x) {
      const double dx = (x - cx) / orx, dy = (y - oy) / ory;
      const double ix = (x - cx) / irx, iy = (y - iy0) / iry;
      if (dx * dx + dy * dy <= 1.0 && ix * ix + iy * iy > 1.0) c.set(x, y, col);
    }
}

// A dark line round everything drawn, so that the figure reads on any
// background.
demo::Canvas outlined(const demo::Canvas& c) {
  demo::Canvas out = c;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (c.px[static_cast<size_t>(y) * c.w + x] != 0) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int xx = x + dx, yy = y + dy;
          near = xx >= 0 && yy >= 0 && xx < c.w && yy < c.h && c.px[static_cast<size_t>(yy) * c.w + xx] != 0;
        }
      if (near) out.set(x, y, grey(31));
    }
  return out;
}

// The whole figure, 64 x 96, standing on the bottom row: `lift` raises the
// right hand (0 down .. 4 high), `breath` widens the chest by a pixel.
constexpr int FIG_W = 64, FIG_H = 96;
demo::Canvas figure(const Look& l, int lift, int breath) {
  demo::Canvas c(FIG_W, FIG_H, 0);
  const int cx = 32;
  // The robe, widening to the feet, with its trim down the front.
  for (int y = 34; y < 92; ++y) {
    const int half = 10 + (y - 34) / 4 + (y < 50 ? breath : 0);
    for (int x = cx - half; x <= cx + half; ++x) c.set(x, y, ramp(demo::RAMP_GOLD, 8 + (x - cx + half) * 6 / (2 * half + 1)));
  }
  c.rect(cx - 2, 38, cx + 3, 92, l.trim);
  c.rect(cx - 13, 52, cx + 14, 55, l.trim);  // the belt
  // The feet.
  c.rect(cx - 10, 92, cx - 2, 96, grey(10));
  c.rect(cx + 3, 92, cx + 11, 96, grey(10));
  // The left arm down at the side.
  c.rect(cx - 17 - breath, 36, cx - 11 - breath, 64, ramp(demo::RAMP_GOLD, 16));
  c.rect(cx - 17 - breath, 64, cx - 11 - breath, 69, l.skin);
  // The right arm: down, or raised in greeting.
  const int hand_y = 64 - lift * 12;
  const int top = std::min(36, hand_y);
  c.rect(cx + 12 + breath, top, cx + 18 + breath, 38 + (lift ? 0 : 26), ramp(demo::RAMP_GOLD, 16));
  c.rect(cx + 12 + breath, hand_y - (lift ? 5 : 0), cx + 18 + breath, hand_y + (lift ? 0 : 5), l.skin);
  // The neck and the head.
  c.rect(cx - 4, 28, cx + 5, 35, l.skin);
  ellipse(c, cx, 20, 9, 11, l.skin);
  c.set(cx - 4, 19, grey(28));
  c.set(cx + 4, 19, grey(28));
  c.rect(cx - 2, 26, cx + 3, 27, ramp(demo::RAMP_PARCHMENT, 12));
  if (l.hood) {
    hood(c, cx, 6, 34, 13, 20, 13.0, 15.0, 21, 9.0, 11.0, l.trim);
  } else {
    c.rect(cx - 9, 8, cx + 10, 13, l.hair);
    c.rect(cx - 10, 10, cx - 7, 24, l.hair);
    c.rect(cx + 8, 10, cx + 11, 24, l.hair);
  }
  if (l.beard) ellipse(c, cx, 29, 6, 5, l.hair);
  if (l.crown) {
    const uint8_t gold = ramp(demo::RAMP_MARBLE, 2);
    c.rect(cx - 9, 5, cx + 10, 9, gold);
    for (int k = -8; k <= 8; k += 8) c.rect(cx + k - 1, 1, cx + k + 2, 5, gold);
  }
  return outlined(c);
}

// The figure fighting in a 3D scene, frame f of sequence s: the attack (3)
// raises the sword over four frames and cuts down across the body over the
// next four; the second attack (4) sweeps it low from the right up to the
// left; the guard (2) holds a round shield before the chest; dying (5)
// topples the body onto its back; the corpse (12) lies still.
demo::Canvas fighting(const Look& l, int s, int f) {
  const uint8_t steel = grey(4), edge = grey(26), hilt = ramp(demo::RAMP_GOLD, 4);
  if (s == 5) return demo::toppled(figure(l, 0, 0), f * 90.0 / 7, 1.0 - f * 0.05, FIG_W, FIG_H);
  if (s == 12) return demo::toppled(figure(l, 0, 0), 90.0, 0.66, FIG_W, FIG_H);
  if (s == 2) {
    demo::Canvas c = figure(l, 1, 0);
    ellipse(c, 26, 46, 13, 15, grey(30));
    ellipse(c, 26, 46, 11, 13, l.trim);
    ellipse(c, 26, 46, 3, 3, hilt);
    return c;
  }
  // The hand's height for each frame, and where the blade points from it.
  static const int kLiftA[8] = {1, 2, 3, 3, 2, 1, 1, 1};
  static const int kTipA[8][2] = {{60, 50}, {60, 24}, {58, 2}, {52, 0}, {14, 22}, {8, 58}, {12, 74}, {20, 80}};
  static const int kLiftF[8] = {1, 1, 1, 1, 2, 2, 1, 1};
  static const int kTipF[8][2] = {{62, 80}, {62, 86}, {40, 88}, {18, 80}, {4, 56}, {6, 34}, {20, 60}, {40, 76}};
  const int lift = s == 3 ? kLiftA[f] : kLiftF[f];
  const int* tip = s == 3 ? kTipA[f] : kTipF[f];
  demo::Canvas c = figure(l, lift, 0);
  const int hx = 46, hy = 64 - lift * 12 - (lift ? 3 : -2);
  demo::blade(c, hx, hy, tip[0], tip[1], 2, steel, edge);
  c.rect(hx - 3, hy - 1, hx + 4, hy + 2, hilt);  // the cross-guard in the fist
  return c;
}

// Half length for the war card, 172 x 176, the person in the right part of
// the area (the card writes its description on the left).
demo::Canvas portrait(const Look& l) {
  const int W = 172, H = 176, cx = 120;
  demo::Canvas c(W, H, 0);
  // Shoulders in the robe and mantle.
  for (int y = 84; y < H; ++y) {
    const int half = 36 + (y - 84) / 5;
    for (int x = cx - half; x < cx + half; ++x) c.set(x, y, ramp(demo::RAMP_GOLD, 7 + ((x - cx + half) * 8) / (2 * half)));
  }
  c.rect(cx - 6, 90, cx + 6, H, l.trim);
  c.rect(cx - 36, 84, cx + 36, 90, l.trim);
  // Neck, face and hair.
  c.rect(cx - 10, 70, cx + 10, 86, l.skin);
  ellipse(c, cx, 52, 19, 24, l.skin);
  c.rect(cx - 10, 46, cx - 5, 49, grey(28));
  c.rect(cx + 5, 46, cx + 10, 49, grey(28));
  c.rect(cx - 6, 64, cx + 6, 66, ramp(demo::RAMP_PARCHMENT, 12));
  if (l.hood) {
    hood(c, cx, 20, 88, 30, 54, 30.0, 34.0, 54, 20.0, 25.0, l.trim);
  } else {
    c.rect(cx - 20, 26, cx + 20, 36, l.hair);
    c.rect(cx - 22, 30, cx - 16, 62, l.hair);
    c.rect(cx + 16, 30, cx + 22, 62, l.hair);
  }
  if (l.beard) ellipse(c, cx, 74, 13, 10, l.hair);
  if (l.crown) {
    const uint8_t gold = ramp(demo::RAMP_MARBLE, 2);
    c.rect(cx - 20, 20, cx + 20, 28, gold);
    for (int k = -16; k <= 16; k += 16) c.rect(cx + k - 3, 10, cx + k + 3, 20, gold);
  }
  return outlined(c);
}

// A panel face: dark blue-grey stone with a gold rim and a sunk strip for
// the lines.
// Light parchment: the chat lines are written in the dark colours 31 and
// 151, which every palette the box is shown under (the realm map's, the
// battle's, the 3D scenes') keeps dark.
demo::Canvas chat_panel(int w, int h) {
  demo::Canvas c(w, h, ramp(demo::RAMP_PARCHMENT, 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (demo::vein(x, y) > 2) c.set(x, y, ramp(demo::RAMP_PARCHMENT, 3));
  c.bevel(0, 0, w, h, ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_PARCHMENT, 17), 2);
  return c;
}

}  // namespace

// Sequence number and frame count of each fighting sequence.
constexpr int kGuard[2] = {2, 4}, kAttack[2] = {3, 8}, kSweep[2] = {4, 8}, kDying[2] = {5, 8}, kCorpse[2] = {12, 4};

DV_DEMO_STEP(127, "regent figures") {
  for (int kind : demo::kRegentKinds) {
    const Look l = look_of(kind);
    const std::string stem = demo::stem_of(kind);
    dv::FlcWriter stand(FIG_H, FIG_W, 140);
    for (int f = 0; f < 6; ++f) stand.add_frame(demo::sideways(figure(l, 0, f == 2 || f == 3 ? 1 : 0)));
    w.file("things/" + stem + "/" + stem + "S0.flc", stand.finish());
    dv::FlcWriter greet(FIG_H, FIG_W, 140);
    for (int lift : {1, 2, 3, 4, 4, 4, 4, 4, 4, 3, 2, 1}) greet.add_frame(demo::sideways(figure(l, lift, 0)));
    w.file("things/" + stem + "/" + stem + "B0.flc", greet.finish());
    // The fight: guard, the two attacks, dying and the corpse, seen from the
    // front (the other rotations are filled from it).
    for (const int* seq : {kGuard, kAttack, kSweep, kDying, kCorpse}) {
      dv::FlcWriter flc(FIG_H, FIG_W, 140);
      for (int f = 0; f < seq[1]; ++f) flc.add_frame(demo::sideways(fighting(l, seq[0], f)));
      w.file("things/" + stem + "/" + stem + "SWDAFXCELGBMZ"[seq[0]] + "0.flc", flc.finish());
    }
    demo::write_canvas(w, "UI/PORTS_W/wd" + stem + ".PCX", portrait(l));
  }
}

DV_DEMO_STEP(127, "chat panels") {
  demo::write_canvas(w, "UI/CHATPNL.PCX", chat_panel(640, 64));
  demo::write_canvas(w, "UI/CHATBOX2.PCX", chat_panel(640, 128));
  demo::Canvas options(472, 320, ramp(demo::RAMP_PARCHMENT, 1));
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 472; ++x)
      if (demo::vein(x, y) > 2) options.set(x, y, ramp(demo::RAMP_PARCHMENT, 3));
  options.bevel(0, 0, 472, 320, ramp(demo::RAMP_GOLD, 4), ramp(demo::RAMP_PARCHMENT, 17), 4);
  // The typing strip under the title, and the rule above the players.
  // (a pale strip: the typed line is dark)
  options.rect(20, 96, 414, 118, ramp(demo::RAMP_MARBLE, 0));
  options.bevel(20, 96, 414, 118, ramp(demo::RAMP_PARCHMENT, 17), ramp(demo::RAMP_PARCHMENT, 4), 1);
  options.rect(40, 126, 430, 127, ramp(demo::RAMP_PARCHMENT, 12));
  // The players' well: a dark field under the rows of a network game, whose
  // names are written in the light parchment colour.
  options.rect(14, 129, 458, 262, ramp(demo::RAMP_PARCHMENT, 20));
  options.rect(14, 262, 240, 312, ramp(demo::RAMP_PARCHMENT, 20));
  demo::write_canvas(w, "UI/CHATPNL3.PCX", options);
  for (const char* b : {"C", "X"}) {
    demo::write_canvas(w, std::string("UI/CHTBTN") + b + "A.PCX", demo::marble_button(84, 28, false));
    demo::write_canvas(w, std::string("UI/CHTBTN") + b + "B.PCX", demo::marble_button(84, 28, true));
  }
  demo::add_text(40, "Players");
  // The battle lesson's hints, each in its box over the battlefield.
  auto hint = [](int id, const std::string& body) {
    char head[40];
    std::snprintf(head, sizeof head, "^g00,%03d,%03d,%03d,%03d", 190, 120, 260, 200);
    char tail[8];
    std::snprintf(tail, sizeof tail, "^g%02d", TUTORIAL_BOX_DONE);
    demo::add_text(id, head + ("^F02" + body) + tail);
  };
  // 3536 five frames into the battle, 3537 ten frames later, 3538 when a
  // unit of yours first reaches its cell, 3539 when your missile troops
  // first stand ready to shoot at an enemy beside them, 3540 at the first
  // clash.
  hint(3536,
       "The battle\n\nYour army waits in its reserves. Click a unit's card, then a cell of the front row of the grid "
       "to bring it onto the field.");
  hint(3537, "Click one of your units on the field, then a marked cell to march there or to attack the enemy in it.");
  hint(3538, "Your unit has reached its place. It holds there until you give it new orders.");
  hint(3539, "Your bowmen are ready. Choose them, then click a marked enemy unit to loose a volley at it.");
  hint(3540, "The armies have clashed. A unit locked in melee can only fall back to a marked cell behind it.");
}

}  // namespace gen_regent_figures

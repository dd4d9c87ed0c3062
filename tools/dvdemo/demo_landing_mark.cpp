// The picture of a teleport's landing spot (the level's teleport
// destinations, whose kind row names no picture of its own but the unused
// rows' name), drawn for the 3D scenes' palette:
//   things/PCX/------.pcx  a ring of blue runes glowing on the floor with
//                          motes of light rising from it
// The demo level's teleport pad in the south lands the walker in the hall.
#include <cstdint>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/sprites.h"

namespace {

using demo::Canvas;

using demo::col;

bool inside(int x, int y, int cx, int cy, int rx, int ry) {
  return (x - cx) * (x - cx) * ry * ry + (y - cy) * (y - cy) * rx * rx <= rx * rx * ry * ry;
}

Canvas landing_mark() {
  constexpr int W = 40, H = 30, CX = 20, CY = 25, RX = 18, RY = 4;
  Canvas c(W, H, 0);
  const uint8_t deep = col(0x2848b0), mid = col(0x4890f0), pale = col(0xa8d8ff), white = col(0xf0f8ff);
  // The ring seen from the side: a band between two ellipses, brighter at
  // its near edge, with a rune mark every few steps.
  for (int y = CY - RY; y <= CY + RY; ++y)
    for (int x = CX - RX; x <= CX + RX; ++x) {
      if (!inside(x, y, CX, CY, RX, RY) || inside(x, y, CX, CY, RX - 3, RY - 1)) continue;
      const bool near = y > CY;
      const bool rune = (x * 7 + y * 3) % 9 == 0;
      c.set(x, y, rune ? white : near ? pale : mid);
    }
  // A faint glow within the ring, dithered so that the floor shows through.
  for (int y = CY - RY + 2; y <= CY + RY - 2; ++y)
    for (int x = CX - RX + 4; x <= CX + RX - 4; ++x)
      if ((x + y) % 2 == 0 && inside(x, y, CX, CY, RX - 4, RY - 1)) c.set(x, y, deep);
  // Motes of light rising from the ring, thinner the higher they stand.
  static constexpr struct {
    int x, y;
  } kMotes[] = {{8, 18}, {14, 12}, {20, 16}, {26, 9},  {31, 17}, {11, 6},  {23, 4},
                {17, 20}, {29, 13}, {6, 11},  {34, 8},  {20, 1},  {25, 19}, {15, 16}};
  for (const auto& m : kMotes) {
    c.set(m.x, m.y, m.y < 8 ? mid : pale);
    if (m.y >= 12) {
      c.set(m.x - 1, m.y, mid);
      c.set(m.x + 1, m.y, mid);
      c.set(m.x, m.y - 1, mid);
      c.set(m.x, m.y + 1, white);
    }
  }
  return c;
}

}  // namespace

DV_DEMO_STEP(60, "teleport landing mark") { demo::write_canvas(w, "things/PCX/------.pcx", landing_mark()); }

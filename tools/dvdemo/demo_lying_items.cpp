// The still pictures of the items that lie about in the adventure sites and
// have a thing kind of their own, drawn for the 3D scenes' palette:
//   things/PCX/OBJ151.pcx .. OBJ166.pcx  the treasure objects (a bowl, a
//                        bucket, a candlestick, a cup, a flagon, a helm, a
//                        knife, a plate, a spear), a potion and a scroll of
//                        warding
//   things/PCX/OBJ561.pcx .. OBJ565.pcx  the parchments, rolled and sealed
//   things/PCX/OBJ301.pcx                the green gem of the sites' vaults
#include <cstdint>
#include <cstdio>
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/sprites.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace demo_lying_items {

namespace {

using demo::Canvas;

using demo::col;

void disc(Canvas& c, int cx, int cy, int rx, int ry, uint8_t colour) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x)
      if ((x - cx) * (x - cx) * ry * ry + (y - cy) * (y - cy) * rx * rx <= rx * rx * ry * ry) c.set(x, y, colour);
}

const uint32_t kSilver = 0xc8c8d0, kSilverDark = 0x707078, kGold = 0xd8a020, kGoldLight = 0xfff0a0,
               kBrass = 0xa07818, kWood = 0x6a4420, kIron = 0x505058;

Canvas bowl() {
  Canvas c(18, 10, 0);
  disc(c, 9, 2, 8, 7, col(kSilver));
  c.rect(0, 0, 18, 3, 0);
  c.rect(1, 2, 17, 4, col(kSilverDark));
  c.rect(6, 8, 12, 10, col(kSilverDark));
  return c;
}

Canvas bucket() {
  Canvas c(16, 18, 0);
  for (int y = 6; y < 18; ++y) c.rect(2 + (y - 6) / 6, y, 14 - (y - 6) / 6, y + 1, col(kWood));
  c.rect(2, 8, 14, 9, col(kIron));
  c.rect(3, 14, 13, 15, col(kIron));
  for (int x = 3; x < 13; ++x) c.set(x, 1 + (x - 8) * (x - 8) / 6, col(kIron));
  return c;
}

Canvas candlestick() {
  Canvas c(12, 24, 0);
  c.rect(5, 2, 7, 10, col(0xf0ece0));
  c.set(6, 0, col(0xffd040));
  c.set(6, 1, col(0xff8020));
  c.rect(2, 10, 10, 12, col(kBrass));
  c.rect(5, 12, 7, 20, col(kBrass));
  c.rect(2, 20, 10, 24, col(kGold));
  return c;
}

Canvas cup() {
  Canvas c(14, 14, 0);
  c.rect(2, 0, 12, 9, col(kSilver));
  c.rect(2, 0, 12, 2, col(0xf0f0f8));
  c.rect(12, 3, 14, 4, col(kSilverDark));
  c.rect(13, 3, 14, 7, col(kSilverDark));
  c.rect(12, 6, 14, 7, col(kSilverDark));
  c.rect(5, 9, 9, 12, col(kSilverDark));
  c.rect(3, 12, 11, 14, col(kSilver));
  return c;
}

Canvas flagon() {
  Canvas c(14, 22, 0);
  disc(c, 7, 14, 6, 7, col(kBrass));
  c.rect(5, 2, 9, 9, col(kBrass));
  c.rect(4, 0, 10, 2, col(kGold));
  c.rect(10, 4, 13, 5, col(kGold));
  c.rect(12, 4, 13, 14, col(kGold));
  disc(c, 5, 12, 1, 2, col(kGoldLight));
  return c;
}

Canvas helm() {
  Canvas c(18, 16, 0);
  disc(c, 9, 9, 8, 8, col(kIron));
  c.rect(0, 12, 18, 16, 0);
  c.rect(1, 11, 17, 13, col(kSilverDark));
  c.rect(8, 5, 10, 13, col(0x303038));  // the nose guard
  disc(c, 6, 4, 1, 1, col(kSilver));
  return c;
}

Canvas knife() {
  Canvas c(22, 6, 0);
  c.rect(0, 2, 7, 4, col(kWood));
  c.rect(7, 1, 8, 5, col(kBrass));
  for (int x = 8; x < 22; ++x) c.rect(x, 2, x + 1, x < 19 ? 4 : 3, col(x % 5 ? kSilver : 0xf0f0f8));
  return c;
}

Canvas plate() {
  Canvas c(22, 8, 0);
  disc(c, 11, 4, 10, 3, col(kSilver));
  disc(c, 11, 4, 6, 2, col(0xe0e0e8));
  c.set(8, 3, col(0xffffff));
  return c;
}

Canvas spear() {
  Canvas c(8, 48, 0);
  c.rect(3, 10, 5, 48, col(kWood));
  for (int y = 0; y < 10; ++y) c.rect(4 - y / 3, y, 4 + 1 + y / 3, y + 1, col(kSilver));
  c.rect(2, 10, 6, 12, col(kIron));
  return c;
}

Canvas potion() {
  Canvas c(12, 18, 0);
  disc(c, 6, 12, 5, 5, col(0x40a0e0));
  disc(c, 4, 10, 1, 1, col(0xd0f0ff));
  c.rect(4, 2, 8, 7, col(0x80c0e0));
  c.rect(4, 0, 8, 2, col(kWood));
  return c;
}

// A cut gem, green, with a glint.
Canvas gem() {
  Canvas c(12, 10, 0);
  for (int y = 0; y < 10; ++y) {
    const int half = y < 4 ? 2 + y : 5 - (y - 4) * 5 / 6;
    c.rect(6 - half, y, 6 + half, y + 1, col(y < 4 ? 0x40e080 : 0x108040));
  }
  c.rect(4, 1, 6, 2, col(0xe0ffe0));
  return c;
}

// A rolled sheet; the seal's colour tells one parchment from another.
Canvas parchment(uint32_t seal) {
  Canvas c(20, 10, 0);
  c.rect(2, 1, 18, 9, col(0xe8d8a8));
  disc(c, 2, 5, 2, 4, col(0xc8b080));
  disc(c, 18, 5, 2, 4, col(0xd8c898));
  c.rect(4, 3, 16, 4, col(0xa89060));
  c.rect(4, 6, 14, 7, col(0xa89060));
  disc(c, 10, 8, 2, 1, col(seal));
  return c;
}

}  // namespace

DV_DEMO_STEP(60, "lying items") {
  const struct {
    int kind;
    Canvas picture;
  } kItems[] = {
      {151, bowl()},   {152, bucket()}, {154, candlestick()},   {157, cup()},   {159, flagon()},
      {160, helm()},   {161, knife()},  {162, plate()},         {166, spear()}, {164, potion()},
      {165, parchment(0x40a040)},       {561, parchment(0xc02020)}, {562, parchment(0x2040c0)},
      {563, parchment(0x208020)},       {564, parchment(0x802080)}, {565, parchment(0xc08020)},
      {301, gem()},
  };
  char name[32];
  for (const auto& i : kItems) {
    std::snprintf(name, sizeof name, "things/PCX/OBJ%03d.pcx", i.kind);
    demo::write_canvas(w, name, i.picture);
  }
}

}  // namespace demo_lying_items

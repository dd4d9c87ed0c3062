// The demo level and its textures, all drawn here by code.
//   wads/demo1.wad     the demo level (see levelmaker::demo_level)
//   TEXTURES/*.pcx     the generic wall and flat, the sky panels, the switch
//                      textures, the level's walls and flats, the grate and
//                      the four-frame water
#include <cstdint>
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "levelmaker/levelmaker.h"

namespace {

// Colours of the game's palette layout: greys 1 (light) to 31 (dark), ramps
// of 24 from light to dark. No texture but the grate uses colour 0, and none
// uses the marker colours 247..255, nor the colours the 3D view's palette
// keeps for itself (1, 30, 79, 127, 175, 197: see palette.h).
using demo::grey;
using demo::ramp;

// A small deterministic noise 0..n-1.
int noise(int x, int y, int seed, int n) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) % static_cast<uint32_t>(n));
}

// Bricks of w x h with mortar, in two tones of one hue.
demo::Canvas bricks(int w, int h, uint8_t a, uint8_t b, uint8_t mortar, int bw, int bh, int seed) {
  demo::Canvas c(w, h, mortar);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int row = y / bh, shift = (row & 1) ? bw / 2 : 0;
      const int bx = (x + shift) % bw, by = y % bh;
      if (bx == 0 || by == 0) continue;
      c.set(x, y, noise((x + shift) / bw, row, seed, 3) == 0 ? b : a);
      if (noise(x, y, seed, 11) == 0) c.set(x, y, mortar);
    }
  return c;
}

demo::Canvas switch_texture(uint8_t a, uint8_t b, uint8_t mortar, bool on, int seed) {
  demo::Canvas c = bricks(64, 128, a, b, mortar, 16, 8, seed);
  c.rect(20, 40, 44, 88, grey(26));
  c.bevel(20, 40, 44, 88, grey(10), grey(29), 2);
  // The lever: up when off, down when on.
  const int y0 = on ? 64 : 46, y1 = on ? 82 : 64;
  c.rect(29, y0, 35, y1, on ? ramp(demo::RAMP_GREEN, 4) : ramp(demo::RAMP_RED, 4));
  return c;
}

demo::Canvas flat(int n, uint8_t a, uint8_t b, int tile, int seed) {
  demo::Canvas c(n, n, a);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (x % tile == 0 || y % tile == 0)
        c.set(x, y, b);
      else if (noise(x, y, seed, 7) == 0)
        c.set(x, y, b);
    }
  return c;
}

demo::Canvas grass(int n) {
  demo::Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) c.set(x, y, ramp(demo::RAMP_GREEN, 8 + 2 * noise(x, y, 6, 4)));
  return c;
}

// Four 128 x 128 frames in a 2 x 2 arrangement: ripples moving across.
demo::Canvas water() {
  demo::Canvas c(256, 256);
  for (int f = 0; f < 4; ++f) {
    const int ox = (f / 2) * 128, oy = (f % 2) * 128;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const int wave = ((x + y * 2 + f * 8) / 8) & 3;
        c.set(ox + x, oy + y, ramp(wave == 3 ? demo::RAMP_TEAL : demo::RAMP_BLUE, 10 + 2 * wave));
      }
  }
  return c;
}

// A sky panel: a gradient with a few clouds; the picture above is the top
// of the sky, the one below a far hill line.
demo::Canvas sky(int kind) {
  demo::Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t v;
      if (kind == 1)
        v = ramp(demo::RAMP_BLUE, 4);
      else if (kind == 2)
        v = ramp(demo::RAMP_BLUE, 6);
      else
        v = ramp(demo::RAMP_BLUE, 8 - y / 32);
      if (kind != 2 && noise(x / 16, y / 8, 9 + kind, 9) == 0) v = grey(2);
      if (kind == 2 && y > 32 + (noise(x / 8, 0, 3, 24))) v = ramp(demo::RAMP_GREEN, 16);
      c.set(x, y, v);
    }
  return c;
}

// Iron bars on transparent colour 0: the top-left texel is 0.
demo::Canvas grate() {
  demo::Canvas c(64, 128, 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x)
      if (x % 16 >= 6 && x % 16 < 10)
        c.set(x, y, grey(x % 16 == 7 ? 12 : 20));
      else if (y % 32 >= 14 && y % 32 < 18)
        c.set(x, y, grey(18));
  return c;
}

demo::Canvas generic(int w, int h) {
  demo::Canvas c(w, h, grey(14));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (((x / 8) + (y / 8)) & 1) c.set(x, y, grey(18));
  return c;
}

}  // namespace

DV_DEMO_STEP(70, "demo level") { w.file("wads/demo1.wad", levelmaker::demo_level().pwad()); }

DV_DEMO_STEP(71, "textures") {
  auto pic = [&w](const char* name, const demo::Canvas& c) {
    demo::write_canvas(w, std::string("TEXTURES/") + name + ".pcx", c);
  };
  pic("genwall", generic(64, 128));
  pic("genflr", generic(64, 64));
  pic("BACK01A", sky(0));
  pic("BACK01Z", sky(1));
  pic("BACK01X", sky(2));
  using demo::RAMP_RED, demo::RAMP_STONE, demo::RAMP_PARCHMENT, demo::RAMP_MARBLE, demo::RAMP_BLUE, demo::RAMP_GOLD;
  const uint8_t red[2] = {ramp(RAMP_RED, 10), ramp(RAMP_RED, 13)},
                stone[2] = {ramp(RAMP_STONE, 6), ramp(RAMP_STONE, 9)},
                dung[2] = {ramp(RAMP_MARBLE, 14), ramp(RAMP_MARBLE, 17)};
  pic("BRIKC101", bricks(64, 128, red[0], red[1], grey(24), 16, 8, 1));
  pic("BRIKE101", bricks(64, 128, stone[0], stone[1], grey(26), 32, 16, 2));
  pic("BRIKA102", bricks(64, 128, ramp(RAMP_PARCHMENT, 6), ramp(RAMP_PARCHMENT, 9), grey(22), 16, 16, 3));
  pic("DUNGC101", bricks(64, 128, dung[0], dung[1], grey(28), 64, 32, 4));
  pic("BRIKCSW1", switch_texture(red[0], red[1], grey(24), false, 1));
  pic("BRIKCSW2", switch_texture(red[0], red[1], grey(24), true, 1));
  pic("BRIKESW1", switch_texture(stone[0], stone[1], grey(26), false, 2));
  pic("BRIKESW2", switch_texture(stone[0], stone[1], grey(26), true, 2));
  pic("DUNGCSW1", switch_texture(dung[0], dung[1], grey(28), false, 4));
  pic("DUNGCSW2", switch_texture(dung[0], dung[1], grey(28), true, 4));
  pic("GRATE01", grate());
  pic("F_DNGC01", flat(64, grey(16), grey(21), 32, 1));
  pic("F_SLABE1", flat(64, ramp(RAMP_BLUE, 12), ramp(RAMP_BLUE, 16), 16, 2));
  pic("C_WOD011", flat(64, ramp(RAMP_GOLD, 16), ramp(RAMP_GOLD, 20), 8, 3));
  pic("F_GRAS01", grass(64));
  pic("F_WATR01", water());
}

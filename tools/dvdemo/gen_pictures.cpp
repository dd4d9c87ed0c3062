// Palettes, cursors and a few pictures of the demo installation, all drawn
// here by code.
//   graphics/*.col        the palettes (see palette.h)
//   graphics/DAGGER.pcx   the pointer: a dagger, tip at the top-left pixel
//   graphics/WAITCURS.pcx the wait cursor: an hourglass
//   UI/DEMOPIC.PCX        64 x 48 bands and runs (loose)
//   in "UI.RES":
//     DEMOST.PCX, DEMOPK.PCX  the same picture stored and packed
//     DEMOODD.PCX           37 x 21, an odd width (a pad byte on every row)
//     DEMOMARK.PCX          40 x 16 with a kind-10 marker at x = 12
//     DEMONAT.PCX           40 x 30 native bitmap, row order
//     DEMOCOL.PCX           the same in column order
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "dvdemo/palette.h"
#include "engine3d/shade.h"
#include "host/host.h"
#include "platform/picture.h"
#include "ui/colour_tables.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace gen_pictures {

namespace {

// Colour steps of the test pictures: plain index arithmetic (the picture
// readers' tests know these values).
constexpr uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(32 + r * 36 + g * 6 + b); }
using demo::grey;
using demo::ramp;

std::vector<host::Rgb> make_palette() {
  const demo::Palette p = demo::game_palette();
  return std::vector<host::Rgb>(p.begin(), p.end());
}

struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, 0) {}
  void set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = c;
  }
  void rect(int x, int y, int rw, int rh, uint8_t c) {
    for (int j = 0; j < rh; ++j)
      for (int i = 0; i < rw; ++i) set(x + i, y + j, c);
  }
};

// A dagger pointing up and to the left: the tip is the hot spot (0, 0).
Canvas dagger() {
  Canvas c(20, 20);
  const uint8_t edge = grey(26), blade = grey(8), shine = grey(1), guard = ramp(demo::RAMP_GOLD, 6),
                grip = ramp(demo::RAMP_MARBLE, 19), pommel = ramp(demo::RAMP_GOLD, 10);
  for (int i = 0; i < 12; ++i) {  // the blade along the diagonal
    c.set(i, i, shine);
    c.set(i + 1, i, blade);
    c.set(i, i + 1, blade);
    c.set(i + 2, i, edge);
    c.set(i, i + 2, edge);
  }
  c.set(0, 0, shine);
  c.set(1, 0, edge);
  c.set(0, 1, edge);
  for (int k = -3; k <= 3; ++k) {  // the cross guard, across the blade
    c.set(12 + k, 12 - k, guard);
    c.set(13 + k, 12 - k, guard);
  }
  for (int i = 13; i < 17; ++i) {  // the grip
    c.set(i, i, grip);
    c.set(i + 1, i, grip);
  }
  c.rect(17, 17, 2, 2, pommel);
  return c;
}

// An hourglass: wooden ends, glass sides, sand above and below the waist.
Canvas hourglass() {
  Canvas c(16, 22);
  const uint8_t wood = ramp(demo::RAMP_MARBLE, 18), glass = grey(6), sand = ramp(demo::RAMP_GOLD, 4);
  c.rect(0, 0, 16, 2, wood);
  c.rect(0, 20, 16, 2, wood);
  for (int y = 2; y < 20; ++y) {
    int d = y < 11 ? y - 2 : 19 - y;  // 0 at the ends, 8 at the waist
    int left = 1 + d * 6 / 8, right = 14 - d * 6 / 8;
    c.set(left, y, glass);
    c.set(right, y, glass);
    bool upper_sand = y >= 6 && y < 11, lower_sand = y >= 15;
    if (upper_sand || lower_sand)
      for (int x = left + 1; x < right; ++x) c.set(x, y, sand);
  }
  c.set(7, 12, sand);  // the falling grain
  c.set(8, 13, sand);
  return c;
}

Canvas bands(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v;
      if (y < h / 3)
        v = cube((x / 8) % 6, y % 6, 2);  // short runs
      else if (y < 2 * h / 3)
        v = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 200);  // few runs
      else
        v = x < w - 5 ? grey(12) : static_cast<uint8_t>(200 + x % 40);  // a long run, then pixels above 191
      c.set(x, y, v);
    }
  return c;
}

Canvas marked() {
  Canvas c(40, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 40; ++x) c.set(x, y, cube(x / 7, 2, y / 3));
  c.set(12, 0, 250);  // kind 10, marker 12
  return c;
}

std::vector<uint8_t> pcx(const Canvas& c, const std::vector<host::Rgb>& pal) {
  return host::encode_pcx8(c.px.data(), c.w, c.h, c.w, pal.data());
}

}  // namespace

DV_DEMO_STEP(10, "palettes") {
  const demo::Palette base = demo::game_palette();
  w.file("graphics/default.col", demo::col_file(base));
  w.file("graphics/nova_l.col", demo::col_file(base));
  w.file("graphics/nova_d.col", demo::col_file(demo::shaded(base, 0.7)));
  w.file("graphics/velkor2.col", demo::col_file(demo::shaded(base, 0.9, {255, 120, 60}, 0.25)));
  w.file("graphics/velkor3.col", demo::col_file(demo::shaded(base, 0.8, {60, 90, 255}, 0.25)));
  w.file("graphics/level.col", demo::col_file(demo::level_palette()));
  w.file("graphics/velkor4.col", demo::col_file(demo::shaded(base, 0.85, {120, 255, 120}, 0.2)));
}

DV_DEMO_STEP(11, "cursors") {
  auto pal = make_palette();
  w.file("graphics/DAGGER.pcx", pcx(dagger(), pal));
  w.file("graphics/WAITCURS.pcx", pcx(hourglass(), pal));
}

// One loose picture, and pictures in "UI.RES" in every layout the loader
// reads: stored and packed PCX files, an odd width, a marker, native bitmaps
// in row and in column order.
DV_DEMO_STEP(12, "pictures") {
  auto pal = make_palette();
  w.file("UI/DEMOPIC.PCX", pcx(bands(64, 48), pal));
  using Pack = dv::ResWriteEntry::Pack;
  auto add = [](const char* name, std::vector<uint8_t> data, uint8_t flags, Pack pack) {
    dv::ResWriteEntry e;
    e.name = name;
    e.data = std::move(data);
    e.bitmap_flags = flags;
    e.pack = pack;
    demo::add_res_entry("UI.RES", std::move(e));
  };
  add("DEMOST.PCX", pcx(bands(64, 48), pal), 0, Pack::Stored);
  add("DEMOPK.PCX", pcx(bands(64, 48), pal), 0, Pack::Lzss);
  add("DEMOODD.PCX", pcx(bands(37, 21), pal), 0, Pack::Smaller);
  add("DEMOMARK.PCX", pcx(marked(), pal), 0, Pack::Smaller);
  Canvas c = bands(40, 30);
  std::vector<uint8_t> rows(BITMAP_HEADER_SIZE + c.px.size()), cols(rows.size());
  write_bitmap_header(rows.data(), {40, 30, KIND_NATURAL, 0, BITMAP_TAG});
  std::memcpy(rows.data() + BITMAP_HEADER_SIZE, c.px.data(), c.px.size());
  write_bitmap_header(cols.data(), {30, 40, KIND_NATURAL, 0, BITMAP_TAG});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) cols[BITMAP_HEADER_SIZE + x * 30 + y] = c.px[y * 40 + x];
  add("DEMONAT.PCX", rows, BMF_NATIVE, Pack::Lzss);
  add("DEMOCOL.PCX", cols, BMF_NATIVE | BMF_COLUMNS, Pack::Stored);
}

namespace {
// The 2D screens' light rows darken each colour towards black, its hue and
// the proportions of its components kept: a screen dimmed behind a zoomed
// panel (light row 13) reads as the same screen in shadow. Lightness lowered
// at a kept saturation, as the game builds the rows, turns the light creams
// and parchments of the panels into strong orange. The remap groups, light
// rows with two ranges recoloured, follow the new rows; a realm's colour
// never becomes one of the relation, loyalty or strength-bar colours that
// sit inside the ramps (a shield of the green realms would turn purple):
// that step takes the colour of the nearest step of its ramp that is no
// fixed colour.
void darken_light_rows(const demo::Palette& base, uint8_t* shade) {
  auto row = [shade](int r) { return shade + r * 256; };
  for (int i = 1; i < 32; ++i) {
    const double k = 1.0 - i / 32.0;
    for (int c = 1; c < 248; ++c)
      row(i)[c] = demo::nearest(base, base[c].r * k / 255.0, base[c].g * k / 255.0, base[c].b * k / 255.0, 1, 247);
  }
  dv::build_remap_rows(shade, 1);
  for (int g = 0; g < cREMAP_GROUPS; ++g)
    for (int j = 0; j < 32; ++j) {
      uint8_t* dst = row(REMAP_FIRST_ROW + REMAP_GROUP_ROWS * g + j);
      const uint8_t* light = row(j);
      for (int n = 0; n < 24; ++n) {
        const int a = RemapPairs[g].first + n, b = RemapPairs[g].second + n;
        if (demo::fixed_colour(dst[56 + n])) dst[56 + n] = light[std::clamp(demo::ramp_neighbour(a), 1, 247)];
        if (demo::fixed_colour(dst[80 + n])) dst[80 + n] = light[std::clamp(demo::ramp_neighbour(b), 1, 247)];
      }
    }
}
}  // namespace

// The shade and blend tables of the palettes the 2D screens use, built as
// the game builds them (but for the light rows, above), so that no first
// start has to.
DV_DEMO_STEP(12, "shade-tables") {
  const demo::Palette base = demo::game_palette();
  Rgb8 pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = {base[i].r, base[i].g, base[i].b};
  std::vector<uint8_t> shade(SHADE_TABLE_BYTES), blend(BLEND_TABLE_BYTES);
  dv::build_shade_table(pal, shade.data());
  darken_light_rows(base, shade.data());
  dv::build_blend_table(pal, blend.data());
  for (const char* name : {"default", "nova_l"}) {
    w.file(std::string("graphics/") + name + ".shd", shade);
    w.file(std::string("graphics/") + name + ".ant", blend);
  }
  // The 3D view's palette has tables of its own.
  const demo::Palette level = demo::level_palette();
  for (int i = 0; i < 256; ++i) pal[i] = {level[i].r, level[i].g, level[i].b};
  dv::build_shade_table(pal, shade.data());
  dv::build_blend_table(pal, blend.data());
  w.file("graphics/level.shd", shade);
  w.file("graphics/level.ant", blend);
}

}  // namespace gen_pictures

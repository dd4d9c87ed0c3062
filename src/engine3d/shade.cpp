// The shade and blend tables: HLS colour maths, nearest palette colours, and
// the table files beside the palette.
#include "engine3d/shade.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/huge_static.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "ui/colour_tables.h"

namespace {
// Keeping both tables in one block lets a single huge_static object hold them.
struct ColourTables {
  uint8_t shade[SHADE_TABLE_BYTES];
  uint8_t blend[BLEND_TABLE_BYTES];
};
// Must stay above the two references below: they bind to its members, and initialization within a
// file runs in order of definition.
ColourTables& g_colour_tables = huge_static<ColourTables>();
}  // namespace
uint8_t (&ShadeTableData)[SHADE_TABLE_BYTES] = g_colour_tables.shade;
uint8_t (&BlendTableData)[BLEND_TABLE_BYTES] = g_colour_tables.blend;

// Each pair gives the first colours of two runs of 24, which replace entries 56..79 and 80..103 in
// a group's rows. Group 0 names those ranges themselves and so changes nothing. A start of -7 is
// clamped to colour 1 by build_remap_rows: its first nine entries read colour 1 and the rest run
// from 2 to 16.
const RemapPair RemapPairs[cREMAP_GROUPS] = {
    {56, 80},   {128, 8},   {128, 152}, {104, 152}, {152, 104}, {-7, 200}, {80, 152}, {1, 32},    {224, 176},
    {80, 104},  {80, -7},   {200, 8},   {152, 8},   {80, 224},  {-7, 152}, {-7, -7},  {128, 104}, {-7, 104},
    {176, 152}, {-7, 32},   {56, 8},    {32, 8},    {32, 152},  {-7, -7},  {1, 200},  {176, 8},   {104, 1},
    {56, 152},  {176, 200}, {-7, 128},  {80, 8},    {176, 128}, {-7, 56},  {176, 1},  {-7, 176}};

namespace {

const char* const kGraphicsFolder = "graphics\\";

// Lightness, brightness add and red, green, blue scale (percent) of the
// tint rows 32, 33 and 34.
const int kTintRows[3][5] = {{55, 0, 100, 100, 100}, {80, 0, 100, 100, 100}, {90, 25, 100, 100, 100}};

// Clamps and then cuts off the fraction. Full intensity at scale 256 would be 256, one more than a
// byte holds, and becomes 255.
Rgb8 to_byte(double r, double g, double b, double scale) {
  auto c = [scale](double v) {
    double x = v * scale;
    if (x < 0) x = 0;
    if (x > 255) x = 255;
    return static_cast<uint8_t>(x);
  };
  return {c(r), c(g), c(b)};
}

// A row of entries 0..247 shaded to lightness factor k (green and blue
// scaled by gb first, or all made grey), entries 248..255 kept.
void light_row(const Rgb8* pal, uint8_t* row, double k, double gb, bool grey) {
  Rgb8 t[256];
  for (int c = 0; c < 256; ++c) {
    if (c >= 248) {
      t[c] = pal[c];
      continue;
    }
    // Scaled by 256 here and multiplied back by 256 in to_byte, so an unchanged colour returns to
    // its value apart from rounding.
    double r = pal[c].r / 256.0, g = pal[c].g / 256.0, b = pal[c].b / 256.0;
    g *= gb;
    b *= gb;
    if (grey) r = g = b = (r + g + b) / 3.0;
    double h, s, l;
    rgb_to_hls(r, g, b, &h, &s, &l);
    // A factor of 0 keeps the lightness and 0.5 halves it; hue and saturation stay as they were.
    l = l - l * k;
    hls_to_rgb(h, s, l, &r, &g, &b);
    t[c] = to_byte(r, g, b, 256.0);
  }
  nearest_colours(t, pal, row);
  // nearest_colours never picks 248..255, so it would move these entries onto other colours; they
  // are put back to themselves.
  for (int c = 248; c < 256; ++c) row[c] = static_cast<uint8_t>(c);
}

const Rgb8* current_palette(Rgb8* out) {
  for (int i = 0; i < 256; ++i) out[i] = {Palette[i].r, Palette[i].g, Palette[i].b};
  return out;
}
// The hidden input of build_tint_row. build_shade_table copies its palette here before making the
// tint rows, and the contents stay until the next build.
Rgb8 g_tint_palette[256];

// Reads a table file straight into out when it holds the whole table: the
// bytes read (the file's size when it is shorter), or -1 when the file does
// not exist. A short file leaves out as it was.
long read_table(const std::string& path, uint8_t* out, size_t n) {
  FILE* f = CachedFopen(path.c_str(), "rb");
  if (!f) return -1;
  struct stat st {};
  // If the size cannot be had it counts as 0, which the caller treats as a short file. A file
  // longer than the table is accepted and only its first n bytes are read.
  long got = ::fstat(::fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : 0;
  if (got >= static_cast<long>(n)) got = static_cast<long>(std::fread(out, 1, n, f));
  CachedFclose(f);
  return got;
}

}  // namespace

// Hue comes out in degrees, lightness and saturation as 0..1 for inputs of 0..1. Red 1, green 0.5,
// blue 0 gives lightness 0.5, saturation 1 and hue 30.
void rgb_to_hls(double r, double g, double b, double* hue, double* saturation, double* lightness) {
  const double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const double l = (mx + mn) / 2;
  *lightness = l;
  // Greys have no hue, and the divisions by the spread further down would be by zero.
  if (mx == mn) {
    *hue = 0;
    *saturation = 0;
    return;
  }
  const double d = mx - mn;
  *saturation = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  double h;
  if (r == mx)
    h = (mx - b) / d - (mx - g) / d;
  else if (g == mx)
    h = 2 + (mx - r) / d - (mx - b) / d;
  else
    h = 4 + (mx - g) / d - (mx - r) / d;
  h *= 60;
  // Hue goes negative when red is the largest and blue exceeds green.
  if (h < 0) h += 360;
  *hue = h;
}

// One colour channel as a function of hue: it climbs from lo to hi over 0..60, holds until 180,
// falls back by 240 and stays at lo. A single wrap is enough, since hls_to_rgb shifts the hue by
// no more than 120 either way.
double hls_value(double lo, double hi, double h) {
  if (h > 360) h -= 360;
  if (h < 0) h += 360;
  if (h < 60) return lo + (hi - lo) * h / 60;
  if (h < 180) return hi;
  if (h < 240) return lo + (hi - lo) * (240 - h) / 60;
  return lo;
}

// The inverse of rgb_to_hls. Hue 30, saturation 1, lightness 0.5 gives bounds 0 and 1; red reads
// hue 150 for 1, green reads 30 for 0.5, blue reads -90, wrapped to 270, for 0.
void hls_to_rgb(double h, double s, double l, double* r, double* g, double* b) {
  const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  if (s == 0) {
    *r = *g = *b = l;
    return;
  }
  *r = hls_value(m1, m2, h + 120);
  *g = hls_value(m1, m2, h);
  *b = hls_value(m1, m2, h - 120);
}

void nearest_colours(const Rgb8* triples, const Rgb8* pal, uint8_t* out) {
  for (int i = 0; i < 256; ++i) {
    const Rgb8 t = triples[i];
    int best = 0;
    int32_t best_d = INT32_MAX;
    for (int c = 0; c < 248; ++c) {
      const int dr = t.r - pal[c].r, dg = t.g - pal[c].g, db = t.b - pal[c].b;
      const int32_t d = dr * dr + dg * dg + db * db;
      // The strict comparison keeps the lower index on a tie. Colour 0 can win like any other,
      // which is why build_shade_table corrects its rows afterwards.
      if (d < best_d) {
        best_d = d;
        best = c;
        if (d == 0) break;
      }
    }
    out[i] = static_cast<uint8_t>(best);
  }
}

// Colours are read from g_tint_palette rather than from an argument, so that copy must be up to
// date before the call. Entries 248..255 are matched like the rest and not kept, unlike in
// light_row.
void build_tint_row(uint8_t* row, int a, int bright, int red, int green, int blue) {
  const Rgb8* pal = g_tint_palette;
  Rgb8 t[256];
  auto clamp01 = [](double v) { return v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
  for (int c = 0; c < 256; ++c) {
    double r = clamp01(red / 100.0 * (pal[c].r / 64.0 + bright / 100.0));
    double g = clamp01(green / 100.0 * (pal[c].g / 64.0 + bright / 100.0));
    double b = clamp01(blue / 100.0 * (pal[c].b / 64.0 + bright / 100.0));
    double h, s, l;
    rgb_to_hls(r, g, b, &h, &s, &l);
    l = l * a / 100.0;
    hls_to_rgb(h, s, l, &r, &g, &b);
    t[c] = to_byte(r, g, b, 64.0);
  }
  nearest_colours(t, pal, row);
}

namespace dv {

void build_remap_rows(uint8_t* shade, int first_light) {
  for (int g = 0; g < cREMAP_GROUPS; ++g)
    for (int j = first_light; j < 32; ++j) {
      // Groups follow the red rows, 32 rows each: group 2 at light 5 is row 67 + 64 + 5 = 136. The
      // last one, group 34 at light 31, is row 1186, just before the grey block.
      uint8_t* dst = shade + (67 + 32 * g + j) * 256;
      const uint8_t* light = shade + j * 256;
      std::memcpy(dst, light, 256);
      for (int n = 0; n < 24; ++n) {
        const int a = RemapPairs[g].first + n, b = RemapPairs[g].second + n;
        // Indexes below 1 read colour 1, which keeps the transparent entry 0 out of the ramps. The
        // highest start, 224, ends at 247, below the entries that shading keeps.
        dst[56 + n] = light[a < 1 ? 1 : a];
        dst[80 + n] = light[b < 1 ? 1 : b];
      }
    }
}

void build_shade_table(const Rgb8* pal, uint8_t* shade) {
  auto row = [shade](int r) { return shade + r * 256; };
  // Row 0 is written as the identity instead of through light_row, which would map duplicate
  // colours to the lowest matching index.
  for (int c = 0; c < 256; ++c) row(0)[c] = static_cast<uint8_t>(c);
  // Each row takes away another 1/32 of the lightness: row 16 is half as light and row 31 keeps
  // 1/32.
  for (int i = 1; i < 32; ++i) light_row(pal, row(i), i * 0.03125, 1.0, false);
  std::memcpy(g_tint_palette, pal, sizeof g_tint_palette);
  for (int k = 0; k < 3; ++k)
    build_tint_row(row(32 + k), kTintRows[k][0], kTintRows[k][1], kTintRows[k][2], kTintRows[k][3], kTintRows[k][4]);
  for (int i = 0; i < 32; ++i) light_row(pal, row(RED_FIRST_ROW + i), i * 0.03125, 0.25, false);
  // Must follow the light rows, which it copies, and precede the correction loop, so that the
  // remap rows are corrected as well.
  build_remap_rows(shade, 0);
  for (int i = 0; i < 32; ++i) light_row(pal, row(GREY_FIRST_ROW + i), i * 0.03125, 1.0, true);
  // Shading never turns a visible colour into the transparent colour 0, nor
  // the transparent colour into a visible one (the brightened tint row
  // would).
  for (int r = 1; r < ODD_GREY_FIRST_ROW; ++r) {
    row(r)[0] = 0;
    for (int c = 1; c < 248; ++c)
      if (row(r)[c] == 0) row(r)[c] = 1;
  }
  for (int i = 0; i < 32; ++i) {
    uint8_t grey[256];
    // Worked out afresh, because the grey rows already in the table have had their 0 entries
    // turned into 1.
    light_row(pal, grey, i * 0.03125, 1.0, true);
    Rgb8 t[256];
    for (int c = 0; c < 256; ++c) t[c] = (c & 1) ? pal[grey[c]] : Rgb8{0, 0, 0};
    // Odd entries take the grey row's colour, even ones black.
    uint8_t* dst = row(ODD_GREY_FIRST_ROW + i);
    nearest_colours(t, pal, dst);
    for (int c = 1; c < 248; c += 2) dst[c] = grey[c];
    for (int c = 248; c < 256; ++c) dst[c] = static_cast<uint8_t>(c);
  }
}

// Row a, column b holds the colour nearest to 60 percent of a plus 40 percent of b: a red of 200
// over 100 aims at (4000 + 12000) / 100 = 160. Row 0 is not written.
void build_blend_table(const Rgb8* pal, uint8_t* blend) {
  for (int a = 1; a < 256; ++a) {
    Rgb8 t[256];
    for (int b = 0; b < 256; ++b)
      t[b] = {static_cast<uint8_t>((pal[b].r * 40 + pal[a].r * 60) / 100),
              static_cast<uint8_t>((pal[b].g * 40 + pal[a].g * 60) / 100),
              static_cast<uint8_t>((pal[b].b * 40 + pal[a].b * 60) / 100)};
    nearest_colours(t, pal, blend + a * 256);
  }
}

}  // namespace dv

void restore_screens_palette() {
  if (LocateFile("graphics\\nova_l.col") != 0) return;
  // The palette is loaded before the tables, since init_shade_table works from the colours in
  // force.
  load_palette("nova_l");
  init_shade_table("nova_l");
}

void init_shade_table(const char* name) {
  Rgb8 pal[256];
  current_palette(pal);
  const std::string shd = std::string(kGraphicsFolder) + name + ".shd";
  // Only the length is checked. After a change to the table maths the old .shd and .ant files have
  // to be deleted, or they go on being loaded.
  const long got = read_table(shd, ShadeTableData, SHADE_TABLE_BYTES);
  if (got != SHADE_TABLE_BYTES) {
    // A missing file gives -1 and is built without a word; only a file that exists but is short
    // leaves a trace first.
    if (got >= 0)
      DebugTrace(
          "init_shade_table: existing file %s is smaller than expected.\nPossible cause: change in cREMAP_GROUPS "
          "without deleting existing .SHD table.\nExit the program, delete %s, and run the program again.",
          shd.c_str(), shd.c_str());
    dv::build_shade_table(pal, ShadeTableData);
    if (!dv::write_game_file_atomic(shd, ShadeTableData, SHADE_TABLE_BYTES))
      fatal_error("Unable to write shade table file.");
  }
  const std::string ant = std::string(kGraphicsFolder) + name + ".ant";
  const long got_blend = read_table(ant, BlendTableData, BLEND_TABLE_BYTES);
  if (got_blend != BLEND_TABLE_BYTES) {
    dv::build_blend_table(pal, BlendTableData);
    if (!dv::write_game_file_atomic(ant, BlendTableData, BLEND_TABLE_BYTES))
      fatal_error("Unable to write anti-alias table file.");
  }
  // Handed over only when both tables are complete, whether read or built.
  set_colour_tables(ShadeTableData, BlendTableData);
}

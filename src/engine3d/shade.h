// Colour maths on the current palette: the shade table (light, tint, red,
// remap, grey and odd grey rows) and the 60/40 blend table, kept next to the
// palette as "graphics\<name>.shd" and "graphics\<name>.ant" and built when
// those files are missing.
#pragma once
#include <cstdint>

constexpr int SHADE_TABLE_ROWS = 1251;
constexpr int SHADE_TABLE_BYTES = SHADE_TABLE_ROWS * 256;  // 320,256
constexpr int BLEND_TABLE_BYTES = 256 * 256;               // 65,536
constexpr int cREMAP_GROUPS = 35;
constexpr int RED_FIRST_ROW = 35;
constexpr int GREY_FIRST_ROW = 1187;
constexpr int ODD_GREY_FIRST_ROW = 1219;
static_assert(67 + 32 * cREMAP_GROUPS == GREY_FIRST_ROW);
static_assert(ODD_GREY_FIRST_ROW + 32 == SHADE_TABLE_ROWS);

// The current palette's tables (row r of the shade table at r * 256), in
// memory that the kernel may back with huge pages (platform/huge_static.h).
extern uint8_t (&ShadeTableData)[SHADE_TABLE_BYTES];
extern uint8_t (&BlendTableData)[BLEND_TABLE_BYTES];

struct RemapPair {
  int16_t first, second;
};
extern const RemapPair RemapPairs[cREMAP_GROUPS];

// Loads or builds both tables for the palette now loaded (Palette, display.h)
// and makes them the tables that drawing reads. A table file that is
// missing or shorter than its table is built and written (through a
// temporary file, so a failed write leaves no short file behind).
void init_shade_table(const char* palette_name);

// The realm map's screens' palette and tables again (a screen opened over
// the map, back from a scene); nothing when the installation lacks it.
void restore_screens_palette();

void rgb_to_hls(double r, double g, double b, double* hue, double* saturation, double* lightness);
void hls_to_rgb(double hue, double saturation, double lightness, double* r, double* g, double* b);
double hls_value(double lo, double hi, double hue);

struct Rgb8 {
  uint8_t r, g, b;
};
// For each of the 256 triples, the palette entry among 0..247 nearest in
// squared distance, the lower index on a tie.
void nearest_colours(const Rgb8* triples, const Rgb8* palette, uint8_t* out);
void build_tint_row(uint8_t* row, int lightness, int brightness, int red, int green, int blue);

namespace dv {
// Builds the tables from a palette without touching any file.
void build_shade_table(const Rgb8* palette, uint8_t* shade);
// The remap groups' rows of a shade table, light rows `first_light`..31
// copied with the group's two ranges recoloured, from the light rows as
// they stand.
void build_remap_rows(uint8_t* shade, int first_light);
void build_blend_table(const Rgb8* palette, uint8_t* blend);
}  // namespace dv

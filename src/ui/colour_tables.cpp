/*
 * Supplies the shade and blend tables that drawing looks colours up in, and keeps the colour remap
 * state. Both formula tables are compile-time constants; ShadeTable starts on one of them and
 * set_colour_tables can redirect it. A remap is stored as a row number, not as a pointer, so
 * colour_remap follows a later change of ShadeTable.
 */
#include "ui/colour_tables.h"

#include <array>
#include <cstddef>

namespace {

// The formula tables are worked out by the compiler: read-only data of the
// program, nothing computed or written before main.
using ShadeArray = std::array<uint8_t, static_cast<size_t>(SHADE_ROWS) * 256>;
using BlendArray = std::array<uint8_t, 65536>;

constexpr ShadeArray make_formula_shade() {
  ShadeArray t{};
  for (int r = 0; r < SHADE_ROWS; ++r) {
    int light = r;
    int group = -1;
    if (r >= REMAP_FIRST_ROW) {
      group = (r - REMAP_FIRST_ROW) / REMAP_GROUP_ROWS;
      light = (r - REMAP_FIRST_ROW) % REMAP_GROUP_ROWS;
    }
    for (int p = 0; p < 256; ++p) {
      int v = p;
      if (p >= 248 || p == 0) {
        t[static_cast<size_t>(r) * 256 + p] = static_cast<uint8_t>(p);
        continue;
      }
      // The rotation wraps inside these 48 colours: in group 1 index 60 becomes 84 and 90 becomes
      // 66, while even groups leave them in place.
      if (group >= 0 && v >= 56 && v <= 103) v = 56 + (v - 56 + 24 * group) % 48;
      v = v * (67 - light) / 67;
      // In row 66 index 50 scales to 50 / 67 = 0; the floor keeps it apart from colour 0.
      if (v < 1) v = 1;
      t[static_cast<size_t>(r) * 256 + p] = static_cast<uint8_t>(v);
    }
  }
  return t;
}

constexpr BlendArray make_formula_blend() {
  BlendArray t{};
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) t[(a << 8) | b] = static_cast<uint8_t>((3 * a + 2 * b) / 5);
  return t;
}

constexpr ShadeArray kFormulaShade = make_formula_shade();
constexpr BlendArray kFormulaBlend = make_formula_blend();

const ShadeArray& formula_shade() { return kFormulaShade; }
const BlendArray& formula_blend() { return kFormulaBlend; }

int remap_row = 0;
bool remap_on = false;

}  // namespace

const uint8_t* ShadeTable = kFormulaShade.data();
const uint8_t* const FormulaBlendTable = kFormulaBlend.data();

void use_formula_colour_tables() {
  ShadeTable = formula_shade().data();
  BlendTable = formula_blend().data();
}

// Stores the pointers without copying, so the caller's tables must stay alive while drawing uses
// them; a null leaves that table as it was.
void set_colour_tables(const uint8_t* shade, const uint8_t* blend) {
  if (shade) ShadeTable = shade;
  if (blend) BlendTable = blend;
}

const uint8_t* shade_row(int row) {
  if (row < 0) row = 0;
  if (row >= SHADE_ROWS) row = SHADE_ROWS - 1;
  return ShadeTable + static_cast<size_t>(row) * 256;
}

void ClearColourRemap() {
  remap_row = 0;
  remap_on = false;
}

void SetColourRemap(int group) {
  // Groups past the table end at its last row (shade_row clamps).
  if (group < 0) group = 0;
  if (group > SHADE_ROWS) group = SHADE_ROWS;
  remap_row = REMAP_FIRST_ROW + REMAP_GROUP_ROWS * group;
  remap_on = true;
}

const uint8_t* colour_remap() { return remap_on ? shade_row(remap_row) : nullptr; }

// The colour tables that 2D drawing reads: the shade table (rows of 256
// palette indexes: row 0 neutral, light rows, tint rows, remap groups) and the
// 256 x 256 blend table (BlendTable, platform/display.h). The 3D engine
// builds the real tables for each palette and points ShadeTable and
// BlendTable at them; until it does, drawing uses tables made by a fixed
// formula of the colour index.
#pragma once
#include <cstdint>

#include "platform/display.h"

constexpr int SHADE_ROWS = 1251;
constexpr int REMAP_FIRST_ROW = 67;
constexpr int REMAP_GROUP_ROWS = 32;

// SHADE_ROWS rows of 256 entries.
extern const uint8_t* ShadeTable;
// The formula blend table, used while BlendTable is null.
extern const uint8_t* const FormulaBlendTable;

// Points both tables at the built-in formula tables (the start state). They
// work on the colour index alone, never on the palette, so that drawing
// results do not depend on any palette: blend[a][b] = (3a + 2b) / 5; shade
// row r scales an index by (67 - r) / 67 (at least 1 for a visible colour);
// remap group g also rotates the colours 56..103 by 24 g; colours 248..255
// keep their index in every row.
void use_formula_colour_tables();
// Points the tables at tables owned by the caller (the 3D engine).
void set_colour_tables(const uint8_t* shade, const uint8_t* blend);

// A row of the shade table; rows outside the table are clamped to it.
const uint8_t* shade_row(int row);
// Entry [a][b] at a * 256 + b: the colour nearest to 60 % of a and 40 % of b.
inline const uint8_t* blend_table() { return BlendTable ? BlendTable : FormulaBlendTable; }
inline uint8_t blend(uint8_t a, uint8_t b) { return blend_table()[(a << 8) | b]; }

// Colour remap of the transparent blits.
void ClearColourRemap();
void SetColourRemap(int group);
// The remap row while remapping is on, else null.
const uint8_t* colour_remap();

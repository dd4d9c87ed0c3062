// A small hand-drawn font for the drawing tests: 3 x 5 capitals and small
// letters with descenders, a one-pixel drop shade and a few half-ink pixels,
// written as glyph strips in the layout the font loader reads. Independent of
// the demo installation, so that test images never change with it.
#pragma once
#include <string>

#include "host/host.h"

namespace testfont {

// Writes "fonts/<file>" for every font of the table under dir; pixel scale 1
// for sizes below 10, 2 up to 20, 3 above.
void write_all(const std::string& dir);
// The pixel scale used for a font number.
int scale_of(int font);
// Strip height and baseline row for a pixel scale.
inline int strip_height(int s) { return 1 + 9 * s; }
inline int baseline_row(int s) { return 6 * s; }
// Width of the glyph of a character in the strip (art width + 1) x scale.
int glyph_width(char c, int s);

// The palette of test images: 1..31 a grey ramp from light to black, then
// ramps of 24 colours from light to dark.
const host::Rgb* palette();

}  // namespace testfont

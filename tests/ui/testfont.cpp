/*
 * Renders a pixel font from text art into one 8-bit PCX strip for each entry of FontTable, and
 * supplies the palette stored with those strips. write_all drives the work: scale_of turns a table
 * size into a pixel scale, rows_of splits the art of a character, and glyph_width gives the room
 * it takes in the strip. Tests use scale_of and glyph_width to work out expected text widths, so
 * both must agree with what write_all draws. The art table and the palette are statics filled on
 * first use and only read afterwards, so the functions can be called in any order.
 */
#include "testfont.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "ui/text.h"

namespace testfont {

namespace {

// '#' ink, '+' half ink; rows separated by '/'; rows 0-4 the body, 5-6 the
// descender.
const std::map<char, const char*>& art() {
  // Glyphs may have fewer than seven rows; they hang from the top, and the rows left out stay
  // empty.
  static const std::map<char, const char*> a = {
      {' ', "../../../../.."},
      {'!', "#/#/#/./#"},
      {'"', "#.#/#.#"},
      {'#', ".#.#./#####/.#.#./#####/.#.#."},
      {'$', ".##/#+./.#./.+#/##."},
      {'%', "#.#/..#/.#./#../#.#"},
      {'&', ".#./#.#/.#./#.#/.##"},
      {'\'', "#/#"},
      {'(', ".#/#./#./#./.#"},
      {')', "#./.#/.#/.#/#."},
      {'*', ".../#.#/.#./#.#"},
      {'+', ".../.#./###/.#."},
      {',', "../../../.#/#."},
      {'-', ".../.../###"},
      {'.', "./././#"},
      {'/', "..#/..#/.#./#../#.."},
      {'0', "###/#.#/#.#/#.#/###"},
      {'1', ".#./##./.#./.#./###"},
      {'2', "###/..#/###/#../###"},
      {'3', "###/..#/.##/..#/###"},
      {'4', "#.#/#.#/###/..#/..#"},
      {'5', "###/#../###/..#/###"},
      {'6', "###/#../###/#.#/###"},
      {'7', "###/..#/..#/.#./.#."},
      {'8', "###/#.#/###/#.#/###"},
      {'9', "###/#.#/###/..#/###"},
      {':', "./#/./#"},
      {';', "../.#/../.#/#."},
      {'<', "..#/.#./#../.#./..#"},
      {'=', ".../###/.../###"},
      {'>', "#../.#./..#/.#./#.."},
      {'?', "###/..#/.##/.../.#."},
      {'@', ".##/#+#/#.#/#../.##"},
      {'A', ".#./#.#/###/#.#/#.#"},
      {'B', "##./#.#/##./#.#/##."},
      {'C', ".##/#../#../#../.##"},
      {'D', "##./#.#/#.#/#.#/##."},
      {'E', "###/#../##./#../###"},
      {'F', "###/#../##./#../#.."},
      {'G', ".##/#../#.#/#.#/.##"},
      {'H', "#.#/#.#/###/#.#/#.#"},
      {'I', "###/.#./.#./.#./###"},
      {'J', "..#/..#/..#/#.#/.#."},
      {'K', "#.#/#.#/##./#.#/#.#"},
      {'L', "#../#../#../#../###"},
      {'M', "#...#/##.##/#.#.#/#...#/#...#"},
      {'N', "#..#/##.#/#.##/#..#/#..#"},
      {'O', "+#+/#.#/#.#/#.#/+#+"},
      {'P', "##./#.#/##./#../#.."},
      {'Q', ".#./#.#/#.#/##./.##"},
      {'R', "##./#.#/##./#.#/#.#"},
      {'S', ".##/#../.#./..#/##."},
      {'T', "###/.#./.#./.#./.#."},
      {'U', "#.#/#.#/#.#/#.#/###"},
      {'V', "#.#/#.#/#.#/#.#/.#."},
      {'W', "#...#/#...#/#.#.#/##.##/#...#"},
      {'X', "#.#/#.#/.#./#.#/#.#"},
      {'Y', "#.#/#.#/.#./.#./.#."},
      {'Z', "###/..#/.#./#../###"},
      {'_', ".../.../.../.../###"},
      {'a', ".../.##/#.#/#.#/.##"},
      {'b', "#../##./#.#/#.#/##."},
      {'c', ".../.##/#../#../.##"},
      {'d', "..#/.##/#.#/#.#/.##"},
      {'e', ".../.#./###/#../.##"},
      {'f', ".##/#../##./#../#.."},
      {'g', ".../.##/#.#/#.#/.##/..#/##."},
      {'h', "#../##./#.#/#.#/#.#"},
      {'i', "#/./#/#/#"},
      {'j', ".#/../.#/.#/.#/.#/#."},
      {'k', "#../#.#/##./#.#/#.#"},
      {'l', "#/#/#/#/#"},
      {'m', "...../####./#.#.#/#.#.#/#.#.#"},
      {'n', ".../##./#.#/#.#/#.#"},
      {'o', ".../.#./#.#/#.#/.#."},
      {'p', ".../##./#.#/#.#/##./#../#.."},
      {'q', ".../.##/#.#/#.#/.##/..#/..#"},
      {'r', ".../#.#/##./#../#.."},
      {'s', ".../.##/##./..#/##."},
      {'t', ".#./###/.#./.#./..#"},
      {'u', ".../#.#/#.#/#.#/.##"},
      {'v', ".../#.#/#.#/#.#/.#."},
      {'w', "...../#...#/#.#.#/#.#.#/.#.#."},
      {'x', ".../#.#/.#./.#./#.#"},
      {'y', ".../#.#/#.#/#.#/.##/..#/##."},
      {'z', ".../###/.#./#../###"},
      // Small digits 1..9 in the places of [ \ ] ^ ` { | } ~.
      {'[', ".../.../.#./.#./.#."},
      {'\\', ".../.../##./.#./.##"},
      {']', ".../.../##./.##/##."},
      {'^', ".../.../#.#/###/..#"},
      {'`', ".../.../.##/.#./##."},
      {'{', ".../.../#../###/###"},
      {'|', ".../.../###/..#/..#"},
      {'}', ".../.../###/.#./###"},
      {'~', ".../.../###/###/..#"},
  };
  return a;
}

// A character without art gets a hollow box. Splitting gives one row more than there are slashes:
// "#.#/#.#" becomes two rows.
std::vector<std::string> rows_of(char c) {
  std::vector<std::string> rows;
  auto it = art().find(c);
  std::string s = it == art().end() ? "###/#.#/#.#/#.#/###" : it->second;
  size_t p = 0;
  for (;;) {
    size_t q = s.find('/', p);
    rows.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return rows;
}

// The widest row decides, so rows of unequal length would still fit.
int art_width(char c) {
  size_t w = 0;
  for (auto& r : rows_of(c)) w = std::max(w, r.size());
  return static_cast<int>(w);
}

// The result is ignored because the folder may already exist; a real failure shows when write_all
// cannot write its file. Only one level is made, so the parent must exist.
void make_dir(const std::string& d) { ::mkdir(d.c_str(), 0755); }

}  // namespace

// The number indexes FontTable unchecked, so it must lie in 0..FONT_COUNT - 1.
int scale_of(int font) {
  const int size = FontTable[font].size;
  return size < 10 ? 1 : size <= 20 ? 2 : 3;
}

// The extra art column keeps neighbours apart and holds the shade: 'A' is 3 wide in the art, so 4
// pixels at scale 1 and 8 at scale 2.
int glyph_width(char c, int s) { return (art_width(c) + 1) * s; }

const host::Rgb* palette() {
  static host::Rgb pal[256];
  static bool made = false;
  if (!made) {
    made = true;
    pal[0] = {0, 0, 0};
    for (int i = 1; i < 32; ++i) {
      // Multiplying before dividing makes the ramp end exactly at black: 250 for i = 1, 242 for i
      // = 2, 0 for i = 31.
      const uint8_t v = static_cast<uint8_t>(250 - (i - 1) * 250 / 30);
      pal[i] = {v, v, v};
    }
    // Nine hues 40 degrees apart, 24 shades each, fill 32..247 and end just below the fixed
    // colours.
    for (int k = 0; k < 9; ++k) {
      const double hue = k * 40.0 * M_PI / 180.0;
      for (int j = 0; j < 24; ++j) {
        const double light = 0.92 - 0.8 * j / 23.0;
        // Offsets of 2.094 radians set the channels a third of a circle apart. The tint shrinks
        // towards light and dark: entry 32 has light 0.92 and a swing of 0.056, which gives {249,
        // 227, 227}.
        auto ch = [&](double off) {
          double v = light + 0.35 * std::cos(hue + off) * (1 - std::abs(2 * light - 1));
          return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        };
        pal[32 + 24 * k + j] = {ch(0), ch(-2.094), ch(2.094)};
      }
    }
    const host::Rgb fixed[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},  {255, 255, 0},
                                {0, 255, 255}, {255, 0, 255}, {128, 64, 0}, {255, 255, 255}};
    for (int i = 0; i < 8; ++i) pal[248 + i] = fixed[i];
  }
  return pal;
}

void write_all(const std::string& dir) {
  make_dir(dir + "/fonts");
  // A strip depends only on its scale, so fonts of the same scale get the same picture under
  // different names.
  for (int n = 0; n < FONT_COUNT; ++n) {
    const int s = scale_of(n);
    // Row 0 holds the marks, s empty rows follow, then seven art rows of s pixels, and s rows
    // remain below for the shade. The baseline, 6 * s, is the last pixel row of art row 4.
    const int H = strip_height(s);
    // Column 0 carries the baseline pixel; glyphs follow, then the end mark.
    int cols = 1;
    for (int c = 32; c < 127; ++c) cols += glyph_width(static_cast<char>(c), s);
    cols += 1;
    std::vector<uint8_t> img(static_cast<size_t>(cols) * H, 0);
    auto px = [&](int x, int y) -> uint8_t& { return img[static_cast<size_t>(y) * cols + x]; };
    px(0, baseline_row(s)) = GLYPH_INK;
    int x0 = 1;
    for (int c = 32; c < 127; ++c) {
      // Marks in row 0 show where each glyph starts; the distance to the next mark is its width.
      px(x0, 0) = GLYPH_INK;
      const auto rows = rows_of(static_cast<char>(c));
      for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size(); ++k) {
          const char a = rows[r][k];
          if (a == '.') continue;
          const uint8_t v = a == '#' ? GLYPH_INK : 16;
          for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx)
              px(x0 + static_cast<int>(k) * s + dx, 1 + s + static_cast<int>(r) * s + dy) = v;
        }
      // The drop shade: below and right of ink, where the glyph is empty.
      const int gw = glyph_width(static_cast<char>(c), s);
      // Runs after the whole glyph is drawn, since it fills only pixels still 0. The bounds keep
      // the shade inside this glyph's columns and off the mark row. At scale 1, 'l' has ink in
      // column 0, rows 2 to 6, and gets shade in column 1, rows 3 to 7.
      for (int y = H - 2; y >= 1; --y)
        for (int x = gw - 2; x >= 0; --x)
          if (px(x0 + x, y) == GLYPH_INK && px(x0 + x + 1, y + 1) == 0) px(x0 + x + 1, y + 1) = GLYPH_SHADE;
      x0 += gw;
    }
    // x0 is now cols - 1, the last column; this mark closes the final glyph, '~'.
    px(x0, 0) = GLYPH_INK;
    const std::string path = dir + "/fonts/" + FontTable[n].file;
    if (!host::write_pcx8(path, img.data(), cols, H, cols, palette())) throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace testfont

// The 22 fonts of the demo installation: glyph strips rendered from the
// DejaVu outline fonts with FreeType.
//
// Strip layout (what the game's font loader reads): row 0 marks the first
// column of each glyph, glyph k being the character 32 + k, with one more
// marked column after the last glyph; rows 1 .. H - 1 hold coverage values,
// 31 ink, 16 half ink (edge smoothing), 8 shade (a drop shadow, or the ring
// of the outlined fonts); column 0 carries no mark and one pixel on the
// baseline row. The places of [ ] ^ ` { | } ~ hold the digits 1, 3 to 9 in
// small form; the place of \ holds a real backslash, so that file names
// ("things\GARGL1.FLC") read as such, except in the font of the realm
// panel's province event marks, which draw the small 2 from there.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "host/host.h"

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

enum class Style { Shadow, Outline };

struct FontSpec {
  const char* file;  // strip name under fonts/
  int size;          // nominal pixel height
  const char* face;  // DejaVu file
  Style style;
  int ppem = 0;               // the pixel size, when not the one the nominal size gives
  bool war_sign = false;      // 'G' is the realm map's war marker: crossed swords
  int max_descent = 0;        // rows below the baseline a glyph may reach (0: any)
  bool drawn_digits = false;  // the digits 0..9 drawn by hand (kDrawnDigits)
  bool small_two = false;     // the place of \ holds the small 2, not the backslash
  int backslash_ppem = 0;     // the backslash's pixel size, when not the font's
};

// The font table's files and sizes, each with the face that stands for it.
const FontSpec kFonts[22] = {
    {"sans5.pcx", 5, "DejaVuSansCondensed.ttf", Style::Shadow},
    {"sans6.pcx", 6, "DejaVuSansCondensed.ttf", Style::Shadow},
    // The panels' figures: its digits sit inside a toggle 9 high (7 rows
    // between its edges) when centred on the toggle's middle row, so the
    // strip is 13 rows and the digits are drawn 7 high, 5 wide, with a 3 and
    // a 5 that read apart.
    // Its small digits mark the province events on the realm panel.
    {"sans8.pcx", 8, "DejaVuSans.ttf", Style::Shadow, 0, false, 2, true, true},
    // A size smaller than the nominal one gives: lines of it 13 apart (the
    // battle reports' units) keep a descender off the next line's capitals.
    {"sans10.pcx", 10, "DejaVuSans.ttf", Style::Shadow, 13},
    {"sans16.pcx", 16, "DejaVuSans.ttf", Style::Shadow},
    {"ign8.pcx", 8, "DejaVuSansCondensed-Bold.ttf", Style::Shadow},
    // A size smaller than the nominal one gives: the thing viewer's file
    // names ("things\WYVRN2\WYVRN2S7.FLC"), centred under its view, keep
    // inside its frame; its backslash, a size smaller still, keeps the
    // names with two of them inside it too.
    {"ign10.pcx", 10, "DejaVuSansCondensed-Bold.ttf", Style::Shadow, 13, false, 0, false, false, 12},
    {"ign16.pcx", 16, "DejaVuSansCondensed-Bold.ttf", Style::Shadow},
    {"ign20.pcx", 20, "DejaVuSansCondensed-Bold.ttf", Style::Shadow},
    {"times7.pcx", 7, "DejaVuSerifCondensed.ttf", Style::Shadow},
    {"times8.pcx", 8, "DejaVuSerif.ttf", Style::Shadow},
    {"times10.pcx", 10, "DejaVuSerif.ttf", Style::Shadow},
    {"times30.pcx", 30, "DejaVuSerif.ttf", Style::Shadow},
    // The title font of the panels: the titles' boxes ("Game Options" on the
    // options panel, "Help", the save and load screens' titles) hold it.
    {"title40.pcx", 40, "DejaVuSerifCondensed-Bold.ttf", Style::Shadow, 37},
    {"outln5.pcx", 5, "DejaVuSansCondensed-Bold.ttf", Style::Outline},
    {"outln6.pcx", 6, "DejaVuSansCondensed-Bold.ttf", Style::Outline},
    {"outln7.pcx", 7, "DejaVuSans-Bold.ttf", Style::Outline},
    {"outln8.pcx", 8, "DejaVuSans-Bold.ttf", Style::Outline},
    {"outln10.pcx", 10, "DejaVuSans-Bold.ttf", Style::Outline},
    {"outln30.pcx", 30, "DejaVuSans-Bold.ttf", Style::Outline},
    // Also the realm map's marker font: its 'G' marks two realms at war.
    {"magic40.pcx", 40, "DejaVuSerif-BoldItalic.ttf", Style::Shadow, 0, true},
    {"sans7.pcx", 8, "DejaVuSansCondensed.ttf", Style::Shadow},
};

constexpr uint8_t kInk = 31, kHalf = 16, kShade = 8;
const char kSmallDigitPlaces[10] = {0, '[', '\\', ']', '^', '`', '{', '|', '}', '~'};

// Digits 0..9, 5 x 7, for a small font whose rendered digits blur into
// each other ('#' ink).
const char* const kDrawnDigits[10][7] = {
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
};

// One rendered glyph: coverage already turned into strip values.
struct Glyph {
  int left = 0, top = 0;  // offset of the bitmap from the pen and above the baseline
  int w = 0, h = 0;
  int advance = 0;
  std::vector<uint8_t> px;
};

class Library {
 public:
  Library() {
    if (FT_Init_FreeType(&lib_)) throw std::runtime_error("FreeType does not start");
  }
  ~Library() { FT_Done_FreeType(lib_); }
  FT_Library get() const { return lib_; }

 private:
  FT_Library lib_ = nullptr;
};

class Face {
 public:
  Face(FT_Library lib, const std::string& path) {
    if (FT_New_Face(lib, path.c_str(), 0, &face_)) throw std::runtime_error("cannot open font " + path);
  }
  ~Face() { FT_Done_Face(face_); }
  Glyph render(unsigned code, int ppem) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem));
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
      throw std::runtime_error("cannot render a glyph");
    const FT_GlyphSlot g = face_->glyph;
    Glyph out;
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.w = static_cast<int>(g->bitmap.width);
    out.h = static_cast<int>(g->bitmap.rows);
    out.advance = static_cast<int>((g->advance.x + 32) >> 6);
    out.px.assign(static_cast<size_t>(out.w) * out.h, 0);
    for (int y = 0; y < out.h; ++y)
      for (int x = 0; x < out.w; ++x) {
        const int c = g->bitmap.buffer[y * g->bitmap.pitch + x];
        out.px[static_cast<size_t>(y) * out.w + x] = c >= 140 ? kInk : c >= 40 ? kHalf : 0;
      }
    return out;
  }

 private:
  FT_Face face_ = nullptr;
};

Glyph drawn_digit(int d) {
  Glyph g;
  g.w = 5;
  g.h = 7;
  g.top = 7;
  g.advance = 6;
  for (const char* row : kDrawnDigits[d])
    for (int x = 0; x < 5; ++x) g.px.push_back(row[x] == '#' ? kInk : 0);
  return g;
}

// Small fonts: the pixel size whose capital height is about the nominal size
// (DejaVu's capitals are 0.73 of the em), never below 7, where outlines stop
// reading; large fonts: the nominal size a little enlarged.
int ppem_for(int size) {
  if (size >= 16) return static_cast<int>(std::lround(size * 1.1));
  return std::max(7, static_cast<int>(std::lround(size / 0.73)));
}

// The font loader takes strips of at most this many columns.
constexpr int kMaxColumns = 3000;

std::vector<uint8_t> make_strip(FT_Library lib, const FontSpec& spec, int ppem) {
  Face face(lib, std::string(kFontDir) + spec.face);
  const int small_ppem = std::max(5, ppem * 3 / 5);
  std::vector<Glyph> glyphs;
  for (int c = 32; c < 127; ++c) {
    const char* p = std::find(kSmallDigitPlaces + 1, kSmallDigitPlaces + 10, static_cast<char>(c));
    if (c == '\\' && !spec.small_two) p = kSmallDigitPlaces + 10;
    if (spec.war_sign && c == 'G') {
      // Crossed swords (U+2694), from a face that has them, at a size that
      // marks the border without hiding the stacks under it.
      Face symbols(lib, std::string(kFontDir) + "DejaVuSans-Bold.ttf");
      glyphs.push_back(symbols.render(0x2694, ppem * 3 / 4));
    } else if (p != kSmallDigitPlaces + 10)
      glyphs.push_back(face.render(static_cast<unsigned>('0' + (p - kSmallDigitPlaces)), small_ppem));
    else if (c == '\\' && spec.backslash_ppem)
      glyphs.push_back(face.render(static_cast<unsigned>(c), spec.backslash_ppem));
    else if (spec.drawn_digits && c >= '0' && c <= '9')
      glyphs.push_back(drawn_digit(c - '0'));
    else
      glyphs.push_back(face.render(static_cast<unsigned>(c), ppem));
    // A glyph that reaches deeper than the font allows (the underscore) is
    // lifted.
    Glyph& g = glyphs.back();
    if (spec.max_descent > 0 && g.h - g.top > spec.max_descent) g.top = g.h - spec.max_descent;
  }
  // Rows: the tallest glyph above the baseline and the deepest below it,
  // with room for the shadow or the ring.
  const int ring = spec.style == Style::Outline ? 1 : 0;
  int ascent = 1, descent = 0;
  for (const Glyph& g : glyphs) {
    ascent = std::max(ascent, g.top);
    descent = std::max(descent, g.h - g.top);
  }
  const int top_pad = 1 + ring;
  const int H = 1 + top_pad + ascent + descent + 1 + ring;
  const int baseline = top_pad + ascent;  // the row just below the last ink row above the baseline
  // Columns: each glyph's advance less the letter spacing of 1 the game adds,
  // widened when the ink (and its shadow or ring) needs more.
  std::vector<int> widths, offsets;
  int cols = 1;
  for (const Glyph& g : glyphs) {
    const int off = std::max(0, g.left) + ring;
    const int ink_right = g.w ? off + g.w + 1 + ring : 0;
    const int w = std::max({1, g.advance - 1 + 2 * ring, ink_right});
    offsets.push_back(off);
    widths.push_back(w);
    cols += w;
  }
  cols += 1;
  if (cols > kMaxColumns) return make_strip(lib, spec, ppem - 1);
  std::vector<uint8_t> img(static_cast<size_t>(cols) * H, 0);
  auto at = [&](int x, int y) -> uint8_t& { return img[static_cast<size_t>(y) * cols + x]; };
  at(0, baseline - 1) = kInk;
  int x0 = 1;
  for (size_t k = 0; k < glyphs.size(); ++k) {
    const Glyph& g = glyphs[k];
    at(x0, 0) = kInk;
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        const uint8_t v = g.px[static_cast<size_t>(y) * g.w + x];
        const int sy = baseline - g.top + y;
        if (v && sy >= 1 && sy < H) at(x0 + offsets[k] + x, sy) = v;
      }
    // Shade pixels inside the glyph's own columns.
    std::vector<uint8_t> shade(static_cast<size_t>(widths[k]) * H, 0);
    for (int y = 1; y < H; ++y)
      for (int x = 0; x < widths[k]; ++x) {
        if (at(x0 + x, y)) continue;
        bool near = false;
        if (spec.style == Style::Shadow) {
          near = x > 0 && y > 1 && at(x0 + x - 1, y - 1) == kInk;
        } else {
          for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx) {
              const int nx = x + dx, ny = y + dy;
              near =
                  nx >= 0 && nx < widths[k] && ny >= 1 && ny < H && at(x0 + nx, ny) != 0 && at(x0 + nx, ny) != kShade;
            }
        }
        if (near) shade[static_cast<size_t>(y) * widths[k] + x] = 1;
      }
    for (int y = 1; y < H; ++y)
      for (int x = 0; x < widths[k]; ++x)
        if (shade[static_cast<size_t>(y) * widths[k] + x]) at(x0 + x, y) = kShade;
    x0 += widths[k];
  }
  at(x0, 0) = kInk;

  std::vector<host::Rgb> grey(256);
  for (int i = 0; i < 256; ++i)
    grey[i] = {static_cast<uint8_t>(i * 8 > 255 ? 255 : i * 8), static_cast<uint8_t>(i * 8 > 255 ? 255 : i * 8),
               static_cast<uint8_t>(i * 8 > 255 ? 255 : i * 8)};
  return host::encode_pcx8(img.data(), cols, H, cols, grey.data());
}

}  // namespace

DV_DEMO_STEP(20, "fonts") {
  Library lib;
  for (const FontSpec& spec : kFonts)
    w.file(std::string("fonts/") + spec.file, make_strip(lib.get(), spec, spec.ppem ? spec.ppem : ppem_for(spec.size)));
}

/*
 * Draws and measures text that carries inline ^ codes for font, colour, scale, wrapping, alignment
 * and pictures, using bitmap fonts loaded on first use. PrintText copies the text into a Printer,
 * which walks it character by character, moves a pen and writes glyph pixels straight into
 * BackBuffer. Line wrapping is done ahead of drawing: measure finds the break and overwrites a
 * blank or tab with a newline, which the drawing or layout loop then simply obeys. Drawing and
 * measuring share the current font and the style globals, so SetFont must have succeeded before
 * anything prints. Style is reset around each PrintText call, but the font that a ^F code selects
 * stays current afterwards.
 */
#include "ui/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/display.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/picture.h"
#include "ui/text_log.h"
#include "platform/services/domain_screen.h"

// The number after the file name is the size that ^S calculates with, and the next is the index of
// the font ^S steps down to, with -1 ending the chain. From entry 4 the chain runs 3, 2, 1, 0.
// Entries are addressed by index from ^F codes and from these links, so reordering them changes
// existing texts.
const FontEntry FontTable[FONT_COUNT] = {
    {"sans5.pcx", 5, -1, 0},     {"sans6.pcx", 6, 0, 0},    {"sans8.pcx", 8, 1, 2},      {"sans10.pcx", 10, 2, 1},
    {"sans16.pcx", 16, 3, 2},    {"ign8.pcx", 8, 1, 5},     {"ign10.pcx", 10, 5, 6},     {"ign16.pcx", 16, 6, 5},
    {"ign20.pcx", 20, 7, 6},     {"times7.pcx", 7, 1, 0},   {"times8.pcx", 8, 9, 0},     {"times10.pcx", 10, 10, 0},
    {"times30.pcx", 30, 11, 4},  {"title40.pcx", 40, 8, 4}, {"outln5.pcx", 5, -1, 14},   {"outln6.pcx", 6, 14, 14},
    {"outln7.pcx", 7, 15, 14},   {"outln8.pcx", 8, 16, 14}, {"outln10.pcx", 10, 17, 14}, {"outln30.pcx", 30, 18, 18},
    {"magic40.pcx", 40, -1, 19}, {"sans7.pcx", 8, 1, 2},
};

// Indexed by the background pixel lying under a GLYPH_SHADE pixel. The result replaces that pixel,
// so a glyph's shade depends on what it is drawn over and not on the text colour.
const uint8_t GlyphShadowTable[256] = {
    5,   6,   7,   8,   8,   9,   10,  11,  12,  13,  14,  14,  15,  16,  17,  18,  19,  20,  20,  21,  22,  23,
    24,  25,  26,  26,  27,  28,  29,  30,  31,  31,  37,  38,  39,  40,  40,  41,  42,  43,  44,  44,  45,  46,
    47,  48,  48,  49,  50,  51,  52,  52,  53,  54,  55,  55,  61,  62,  63,  64,  64,  65,  66,  67,  68,  68,
    69,  70,  71,  72,  72,  73,  74,  75,  76,  76,  77,  78,  79,  79,  85,  86,  87,  88,  88,  89,  90,  91,
    92,  92,  93,  94,  95,  96,  96,  97,  98,  99,  100, 100, 101, 102, 103, 103, 109, 110, 111, 112, 112, 113,
    114, 115, 116, 116, 117, 118, 119, 120, 120, 121, 122, 123, 124, 124, 125, 126, 127, 127, 133, 134, 135, 136,
    136, 137, 138, 139, 140, 140, 141, 142, 143, 144, 144, 145, 146, 147, 148, 148, 149, 150, 151, 151, 157, 158,
    159, 160, 160, 161, 162, 163, 164, 164, 165, 166, 167, 168, 168, 169, 170, 171, 172, 172, 173, 174, 175, 175,
    181, 182, 183, 184, 184, 185, 186, 187, 188, 188, 189, 190, 191, 192, 192, 193, 194, 195, 196, 196, 197, 198,
    199, 199, 205, 206, 207, 208, 208, 209, 210, 211, 212, 212, 213, 214, 215, 216, 216, 217, 218, 219, 220, 220,
    221, 222, 223, 223, 229, 230, 231, 232, 232, 233, 234, 235, 236, 236, 237, 238, 239, 240, 240, 241, 242, 243,
    244, 244, 245, 246, 247, 247, 249, 250, 251, 252, 253, 254, 255, 0,
};
static_assert(sizeof(GlyphShadowTable) == 256);

// Glyph codes that hold the small digits 1 to 9. Entry 0 is a placeholder: callers turn a final
// '0' into -1 before they look here. The glyph at '^' can only be reached this way, since a '^' in
// a text starts a code.
const char SmallDigitChars[10] = {0, '[', '\\', ']', '^', '`', '{', '|', '}', '~'};

// Offset in the caller's text at which the line after a full box starts, with iTextCutFont as the
// font to go on in. It is written only when a cut happens and is not cleared when the text fits,
// so a caller that wants to detect a cut must set it beforehand.
int iTextCut = 0;
int iTextCutFont = 0;
// Goes back to 0 once a ^# code with this number is passed, which tells the caller that the anchor
// was reached.
int iTextAnchor = 0;
int iLastPictureCode = -1;
TextRect TextBoxRect = {0, 0, 0, 0};
int32_t TextInsertValues[TEXT_INSERT_VALUES + 1];

namespace {

// Texts longer than this are drawn up to here.
constexpr size_t MAX_TEXT = 32768;
constexpr size_t PRINTF_BUFFER = 2000;
constexpr uint8_t GLYPH_HALF = 16;

// Row 0 of the strip holds the marks that separate the glyphs; the glyph's own pixels are rows 1
// to H - 1. start and width are indexed by character code.
struct LoadedFont {
  dv::Bitmap strip;  // column order: pixel (column c, row r) at c * H + r
  int H = 0;
  int cols = 0;
  int baseline = 0;
  std::array<int16_t, 256> start{};
  std::array<int16_t, 256> width{};

  // Reads outside the strip give 0, which lets the scaled drawing sample a neighbouring column or
  // row past the edge without a check of its own.
  uint8_t at(int c, int r) const {
    if (c < 0 || c >= cols || r < 0 || r >= H) return 0;
    return strip.pixels()[static_cast<size_t>(c) * H + r];
  }
};

// Owns the loaded fonts; g_font only points into it, so an entry must not be released while g_font
// still refers to it.
std::array<std::unique_ptr<LoadedFont>, FONT_COUNT> g_fonts;
const LoadedFont* g_font = nullptr;
int g_font_number = -1;

// Style state shared by drawing and measuring.
int g_bold = 0, g_native = 0, g_unread = 0;
int g_wrap_width = -1, g_box_height = -1;
int g_tab = TAB_WIDTH;
// Scale in 256ths of full size, and the distance in the strip, also in 256ths, covered by one
// drawn pixel. They run opposite ways: 50 percent gives a scale of 128 and steps of 512.
int g_scale = 256, g_xstep = 256, g_ystep = 256;
int g_spacing = 1;
int g_end_x = 0, g_end_y = 0;

// A head picture waiting for the next marble box.
struct WaitingPicture {
  bool waiting = false;
  const char* name = nullptr;
  int x = 0, y = 0;
};
// Outlives a PrintText call, so a head announced by one text can be drawn by a ^g00 box in a later
// one.
WaitingPicture g_head;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Pen positions stay within a range where no arithmetic on them overflows.
int clamp_coord(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 28), 1 << 28)); }

// Returns null when the picture is missing or too small to hold a mark row and one glyph row.
// Because the strip is stored column by column, the picture's width is the font height and its
// height is the number of columns.
std::unique_ptr<LoadedFont> load_font(int n) {
  std::string name = std::string("fonts\\") + FontTable[n].file;
  auto f = std::make_unique<LoadedFont>();
  f->strip = dv::load_picture(name, true, true);
  if (!f->strip) return nullptr;
  f->H = f->strip.header()->width;
  f->cols = f->strip.header()->height;
  if (f->H < 2 || f->cols < 1) return nullptr;
  // The baseline: the lowest non-zero pixel of the first column.
  for (int r = f->H - 1; r >= 0; --r)
    if (f->at(0, r)) {
      f->baseline = r;
      break;
    }
  // Each marked column starts the next glyph and ends the previous one.
  int found = 0, prev = -1;
  // Glyphs count up from code 32. Marks at columns 1, 5 and 12 give code 32 start 1 and width 4,
  // code 33 start 5 and width 7, and code 34 start 12. The last mark has none after it to close
  // its glyph, so that width stays 0.
  for (int c = 0; c < f->cols && found < 256; ++c) {
    if (!f->at(c, 0)) continue;
    if (prev >= 0 && 32 + found - 1 < 256) f->width[32 + found - 1] = static_cast<int16_t>(c - prev);
    if (32 + found < 256) f->start[32 + found] = static_cast<int16_t>(c);
    prev = c;
    ++found;
  }
  return f;
}

int glyph_width(int code) { return g_font && code >= 0 && code < 256 ? g_font->width[code] : 0; }

int small_digit(int digit) { return static_cast<unsigned char>(SmallDigitChars[digit]); }

// The decimal form of an insert value, padded with blanks to three places.
std::string insert_text(int n) {
  std::string s = std::to_string(TextInsertValues[n]);
  while (s.size() < 3) s += ' ';
  return s;
}

// Length of the ^g code with the number nn.
int picture_code_length(int nn) {
  // Counts the whole code: four characters for ^gnn, then four for each field, which is a
  // separator and three digits. ^g00 has four fields and so takes 20. The lengths must agree with
  // the positions that Printer::field reads.
  switch (nn) {
    case 0: return 20;
    case 1:
    case 2:
    case 3:
    case 4:
    case 21: return 12;
    case 11:
    case 13: return 8;
    default: return nn >= 30 && nn <= 39 ? 12 : 4;
  }
}

// Length of the code at t (t[0] == '^'), or 0 when the text ends inside it.
int code_length(const char* t) {
  int len;
  switch (t[1]) {
    case '\0': return 0;
    case '#':
    case 'C':
    case 'H':
    case 'S':
    case 'W':
    case 'X':
    case 'a':
    case 'l':
    case 't': len = 5; break;
    case 'F':
    case 'Y':
    case 's': len = 4; break;
    case 'G':
    case 'T': len = 3; break;
    case 'g':
      if (!t[2] || !t[3]) return 0;
      len = picture_code_length((t[2] - '0') * 10 + (t[3] - '0'));
      break;
    default: len = 2;
  }
  // Making sure that no terminator lies inside the code lets the callers read its digits without
  // checking for the end of the text.
  for (int k = 0; k < len; ++k)
    if (!t[k]) return 0;
  return len;
}

// n digits from t; with required set, false when one is not a digit.
bool read_digits(const char* t, int n, bool required, int& value) {
  // Without required, a character that is not a digit still enters the sum as its distance from
  // '0', so the value can be odd or negative and must be compared or range-checked before use.
  // After a false return the value is only partial.
  value = 0;
  for (int k = 0; k < n; ++k) {
    if (required && !is_digit(t[k])) return false;
    value = value * 10 + (t[k] - '0');
  }
  return true;
}

// The part of the style that codes change while measuring. It is kept apart from the globals so
// that looking ahead does not alter what is drawn next.
struct MeasureStyle {
  int bold;
  int spacing;
};

// Bold adds one pixel per glyph, like one more pixel of spacing. The result is rounded down here,
// whereas Printer::glyph rounds its pen step to the nearest pixel; at scale 256 the two agree.
int advance(int code, const MeasureStyle& st, int scale) {
  return static_cast<int>((int64_t(scale) * (st.bold + st.spacing + glyph_width(code))) / 256);
}

// Measures (and with wrap, breaks) the text; st carries bold and spacing in
// and out (out: as at the break, or at the end).
int measure(char* t, bool wrap, MeasureStyle& st, int scale) {
  // With wrapping on, the result is the index just after the break made, or 0 when the rest needs
  // no further break. Otherwise it is the width of the widest line. ^F codes switch the real font
  // on the way, so a caller that needs its old font must put it back.
  const bool wrapping = wrap && g_wrap_width > 0;
  int64_t width = 0, widest = 0;
  int bp = -1;
  MeasureStyle st_bp = st;
  int font_bp = g_font_number;
  bool dmode = false;
  for (int i = 0;;) {
    const unsigned char ch = static_cast<unsigned char>(t[i]);
    if (!ch) break;
    if (ch == '\n') {
      widest = std::max(widest, width);
      width = 0;
      bp = -1;
      ++i;
      continue;
    }
    if (ch == '\t') {
      bp = i;
      st_bp = st;
      font_bp = g_font_number;
      // Moves to the next multiple of g_tab, and a width already on a stop goes a whole stop
      // further. Printer::run uses the same rule counted from the line start.
      width = (width / g_tab + 1) * g_tab;
      ++i;
    } else if (ch == '^') {
      const int len = code_length(t + i);
      if (!len) break;
      int v;
      switch (t[i + 1]) {
        case 'B': st.bold ^= 1; break;
        case 'F':
          if (read_digits(t + i + 2, 2, true, v)) SetFont(v);
          break;
        case 's':
          if (read_digits(t + i + 2, 2, true, v)) st.spacing = v;
          break;
        case 'D': dmode = true; break;
        default: break;  // the other codes (^G's value too) add no width
      }
      i += len;
      continue;
    } else if (ch < 32 || ch > 126) {
      ++i;
      continue;
    } else {
      if (ch == ' ') {
        bp = i;
        st_bp = st;
        font_bp = g_font_number;
      }
      int code = ch;
      // After ^D the last digit of the next number becomes small: in "125" the 1 and 2 stay normal
      // and the 5 is small. A final 0 has no glyph and no width, so "10" shows only its 1.
      // Printer::run must keep the same rule or measured and drawn widths part.
      if (dmode && is_digit(ch) && !is_digit(t[i + 1])) {
        dmode = false;
        code = ch == '0' ? -1 : small_digit(ch - '0');
      }
      if (code >= 0) width += advance(code, st, scale);
      ++i;
    }
    // Only a blank or tab is replaced, so a word wider than the line runs over it and the break
    // comes at the next blank. Replacing in place keeps the length, and with it every offset into
    // the text, unchanged.
    if (wrapping && width > g_wrap_width && bp > 0) {
      t[bp] = '\n';
      int r = bp + 1;
      // A second blank would indent the new line. The carriage return takes its place because both
      // measuring and drawing skip control characters.
      if (t[bp + 1] == ' ') {
        t[bp + 1] = '\r';
        r = bp + 2;
      }
      // The codes between the break and this point will be read again on the next line, so style
      // and font go back to what they were at the break. In "aa ^Bbb" the ^B would otherwise
      // toggle bold twice.
      st = st_bp;
      if (font_bp != g_font_number) SetFont(font_bp);
      return r;
    }
  }
  if (wrapping) return 0;
  return static_cast<int>(std::min<int64_t>(std::max(widest, width), INT_MAX));
}

// Breaks the rest of the text into lines at the current wrap width (which
// `widen` may change before each line); the font is put back afterwards.
void wrap_rest(char* t, const MeasureStyle& start, int scale, int (*widen)(int breaks, int base)) {
  if (g_wrap_width <= 0) return;  // ^W000: no wrapping
  const int font = g_font_number;
  const int base = g_wrap_width;
  MeasureStyle st = start;
  int breaks = 0;
  size_t p = 0;
  // Each pass makes one break and starts the next just behind it, carrying bold and spacing along
  // in st. A break moves on by at least two characters, so the loop ends.
  for (;;) {
    if (widen) g_wrap_width = widen(breaks, base);
    const int r = measure(t + p, true, st, scale);
    if (r <= 0) break;
    p += static_cast<size_t>(r);
    ++breaks;
  }
  g_wrap_width = base;
  if (g_font_number != font && font >= 0) SetFont(font);
}

// Lines beside a head picture: the text moves left as the lines pass below it.
int head_line_offset(int breaks) { return (breaks >= 3 ? 5 : 0) + (breaks >= 4 ? 9 : 0) + (breaks >= 5 ? 10 : 0); }
// The extra width is 0 up to two breaks, then 5, 14 and finally 24 from the fifth on. It must
// match the steps by which Printer::run moves line_start_ to the left, so that the right margin
// stays where it is.
int widen_for_head(int breaks, int base) { return base + head_line_offset(breaks); }

// Leaves the font and the tab width alone; these two carry over from call to call.
void reset_style() {
  g_bold = 0;
  g_native = 0;
  g_unread = 0;
  g_wrap_width = -1;
  g_box_height = -1;
  g_scale = g_xstep = g_ystep = 256;
  g_spacing = 1;
}

void call_redraw() { domain_screen().SetDomainRedraw(); }

// One PrintText call.
class Printer {
 public:
  Printer(int x, int y, const char* text, int colour)
      : x_(x), y_(y), line_start_(x), call_colour_(colour & 0xFF), colour_(colour & 0xFF) {
    // Works on a copy because wrapping overwrites blanks and ^G replaces its code with a value.
    // The caller's text stays as it was.
    s_.assign(text, strnlen(text, MAX_TEXT));
  }

  int run();
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  // Gives 0 past the end, so looking one character ahead needs no length check.
  unsigned char at(size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }
  int finish() {
    draw_underline();
    return acc_ + line_h_;
  }
  void draw_underline();
  void glyph(int code);
  bool draw_unscaled(int code);
  bool draw_scaled(int code);
  void put(int x, int y, uint8_t v);
  // The text log's part in drawing a glyph (only while it is on).
  void note_glyph(int code, bool drawn);
  void note(const uint8_t* p, bool shade = false) {
    if (log_) dv::textlog::pixel(static_cast<int>(p - BackBuffer), *p, shade);
  }
  uint8_t get(int x, int y) const;
  int measure_rest(size_t from);
  void wrap_from(size_t from, int (*widen)(int, int));
  // Returns 1 to go on, 0 to end the drawing with result 0, -1 to end it as
  // at the end of the text.
  int code(size_t& i);
  int picture_code(size_t& i);
  // Field k starts after ^gnn and one separator: k = 0 is at i + 5 and k = 1 at i + 9. Characters
  // are not checked to be digits, so a result used as an index needs a range check.
  int field(size_t i, int k) const {
    const size_t p = i + 5 + 4 * static_cast<size_t>(k);
    return (at(p) - '0') * 100 + (at(p + 1) - '0') * 10 + (at(p + 2) - '0');
  }

  std::string s_;
  int x_, y_;
  int line_start_;
  int call_colour_, colour_;
  int acc_ = 0;
  int line_h_ = 1;
  bool line_has_glyph_ = false;
  int line_base_ = 0;
  int leftmost_ = INT_MAX;
  int shift_ = 0;  // growth of the copy by inserted values, for iTextCut
  int trans_ = 0;
  bool diag_ = false;
  int diag_start_ = 0;
  bool underline_ = false;
  bool dmode_ = false;
  bool in_picture_box_ = false;
  int box_lines_ = 0;
  bool log_ = dv::textlog::enabled();
  int log_char_ = 0;  // the character a glyph stands for (a small digit's digit)
};

uint8_t Printer::get(int x, int y) const { return static_cast<uint8_t>(GetPixel(x, y)); }

void Printer::put(int x, int y, uint8_t v) {
  PutPixel(x, y, v);
  if (log_ && x >= 0 && y >= 0 && x < SCREEN_W && y < SCREEN_H && GetPixel(x, y) == v)
    dv::textlog::pixel(y * SCREEN_W + x, v, false);
}

void Printer::note_glyph(int code, bool drawn) {
  if (drawn)
    // A text in the font's own colours is logged in its ink's colour.
    dv::textlog::glyph(static_cast<char>(log_char_ ? log_char_ : code), g_native ? GLYPH_INK : colour_);
  else if (code != ' ')
    dv::textlog::cut();
}

void Printer::draw_underline() {
  if (!underline_ || leftmost_ == INT_MAX) return;
  // One row below the baseline. A line without a glyph yet has no baseline of its own and takes
  // that of the current font at the pen.
  const int row = (line_has_glyph_ ? line_base_ : y_ + (g_font ? g_font->baseline : 0)) + 1;
  // Only the part that can reach the screen is walked.
  const int x0 = std::clamp(leftmost_, -1, SCREEN_W), x1 = std::clamp(x_, -1, SCREEN_W);
  DrawLine(x0, row, x1, row, colour_);
}

// Width of the widest line from here to the end of the text, not just of the current line. ^L, ^c
// and ^l use it to place what follows. The font is put back because the text's own ^F codes were
// followed.
int Printer::measure_rest(size_t from) {
  const int font = g_font_number;
  MeasureStyle st{g_bold, g_spacing};
  const int saved_wrap = g_wrap_width;
  g_wrap_width = -1;
  const int w = measure(s_.data() + std::min(from, s_.size()), false, st, g_scale);
  g_wrap_width = saved_wrap;
  if (g_font_number != font && font >= 0) SetFont(font);
  return w;
}

void Printer::wrap_from(size_t from, int (*widen)(int, int)) {
  wrap_rest(s_.data() + std::min(from, s_.size()), MeasureStyle{g_bold, g_spacing}, g_scale, widen);
}

void Printer::glyph(int code) {
  if (!g_font) return;
  // The first glyph fixes the baseline that later ^F and ^S codes align to, and restarts the line
  // height. An empty line never gets here, so it keeps the height of the line before it.
  if (!line_has_glyph_) {
    line_has_glyph_ = true;
    line_base_ = y_ + g_font->baseline;
    line_h_ = 1;
  }
  leftmost_ = std::min(leftmost_, x_);
  if (log_) note_glyph(code, true);  // opens the record the pixels go to
  int rows;
  bool drawn;
  if (g_scale == 256) {
    rows = g_font->H - 1;
    drawn = draw_unscaled(code);
  } else {
    // The rows a scaled glyph covers, by the same formula as in draw_scaled. With H = 11 at 50
    // percent the step is 512, and (2560 + 341) / 512 gives 5 rows, hence a line height of 6.
    rows = static_cast<int>(((int64_t(g_font->H) - 1) * 256 + 2 * g_ystep / 3) / g_ystep);
    drawn = draw_scaled(code);
  }
  if (log_ && !drawn) note_glyph(code, false);
  line_h_ = std::max(line_h_, rows + 1);
  // The pen moves on even when the glyph was not drawn, so text that is partly outside the clip
  // box keeps its layout.
  const int64_t step = (int64_t(g_scale) * (glyph_width(code) + g_spacing + g_bold) + 128) / 256;
  x_ = clamp_coord(x_ + step);
}

bool Printer::draw_unscaled(int code) {
  const LoadedFont& f = *g_font;
  const int gw = f.width[code], start = f.start[code], H = f.H;
  const int sw = screen_width(), sh = screen_height();
  // The pixels below go directly into BackBuffer, so these tests are what keeps them in bounds.
  // One column is left free at the right because bold also writes the pixel after the last column.
  const int64_t x = x_, y = y_;
  // Only whole glyphs are drawn.
  if (x < 0 || x < ClipBox.left || x + gw > sw - 1 || x + gw > ClipBox.right - 1) return false;
  if (y < 0 || y < ClipBox.top || y + H - 1 > sh - 1 || y + H - 1 > ClipBox.bottom - 1) return false;
  const uint8_t c = static_cast<uint8_t>(colour_);
  const uint8_t* strip = f.strip.pixels();
  for (int col = 0; col < gw; ++col) {
    const uint8_t* src = strip + static_cast<size_t>(start + col) * H;
    const int sx = x_ + col;
    // Slanted text falls one row for every two columns, and each glyph leans left by one pixel
    // after each odd row. On an odd row a pixel is spread as two blends, at px and px - 1, to
    // soften that step. It goes through put and get because the slant leaves the rectangle tested
    // above. Bold, native colours and ^T have no effect here.
    if (diag_) {
      const int d = sx - diag_start_;
      const int top = y_ + d / 2;
      int step_left = 0;
      for (int r = 1; r < H; ++r) {
        const int py = top + r - 1, px = sx - step_left;
        const bool odd = (py & 1) != 0;
        const uint8_t v = src[r];
        if (v) {
          const uint8_t half = blend(c, get(px, py));
          put(px, py, v == GLYPH_INK && !odd ? c : half);
          if (odd) put(px - 1, py, blend(c, get(px - 1, py)));
        }
        if (odd) ++step_left;
      }
      continue;
    }
    uint8_t* dst = BackBuffer + static_cast<size_t>(y_) * SCREEN_W + sx;
    for (int r = 1; r < H; ++r, dst += SCREEN_W) {
      const uint8_t v = src[r];
      if (!v) continue;
      const uint8_t p = *dst;
      // A ^T mode comes before bold, and bold before native colours. Mode 1 mixes the text colour
      // into ink twice, mode 2 once, and mode 3 mixes the background back in and leaves the shade
      // out.
      if (trans_ != 0) {
        switch (trans_) {
          case 1:
            *dst = v == GLYPH_INK ? blend(c, blend(c, p)) : v == GLYPH_SHADE ? GlyphShadowTable[p] : blend(c, p);
            break;
          case 2:
            *dst = v == GLYPH_INK ? blend(c, p) : v == GLYPH_SHADE ? GlyphShadowTable[p] : blend(blend(c, p), p);
            break;
          case 3:
            if (v != GLYPH_SHADE) *dst = blend(blend(c, p), p);
            break;
          default: break;
        }
      } else if (g_bold) {
        // Ink is doubled to the right. Other pixels soften the outline: those in the left half of
        // the glyph stay in place, those in the right half move one pixel over, outside the
        // widened stroke.
        if (v == GLYPH_INK) {
          dst[0] = c;
          dst[1] = c;
        } else if (col < gw / 2) {
          dst[0] = blend(c, p);
        } else {
          dst[1] = blend(c, dst[1]);
        }
      } else if (g_native) {
        *dst = v;
      } else {
        *dst = v == GLYPH_INK ? c : v == GLYPH_SHADE ? GlyphShadowTable[p] : blend(c, p);
      }
      if (log_ && v == GLYPH_SHADE) {
        if (*dst != p) note(dst, true);
      } else if (log_) {
        // Follows the bold branch above so that the log names the pixels actually written: the
        // pixel itself, the one to its right, or both for ink.
        if (!g_bold || trans_ != 0 || (v != GLYPH_INK && col < gw / 2)) {
          note(dst);
        } else if (v == GLYPH_INK) {
          note(dst);
          note(dst + 1);
        } else {
          note(dst + 1);
        }
      }
    }
  }
  return true;
}

bool Printer::draw_scaled(int code) {
  const LoadedFont& f = *g_font;
  const int gw = f.width[code], start = f.start[code], H = f.H;
  const int sw = screen_width(), sh = screen_height();
  // Adding two thirds of a step before dividing rounds most fractions up. Seven columns at step
  // 512 give (1792 + 341) / 512 = 4 drawn columns.
  const int64_t ow = (int64_t(gw) * 256 + 2 * g_xstep / 3) / g_xstep;
  const int64_t oh = ((int64_t(H) - 1) * 256 + 2 * g_ystep / 3) / g_ystep;
  const int64_t x = x_, y = y_;
  if (x < 0 || x < ClipBox.left || x + ow > sw - 1 || x + ow > ClipBox.right - 1) return false;
  if (y < 0 || y < ClipBox.top || y + oh > sh - 1 || y + oh > ClipBox.bottom - 1) return false;
  const uint8_t c = static_cast<uint8_t>(colour_);
  for (int64_t i = 0; i < ow; ++i) {
    const int col = static_cast<int>(start + (i * g_xstep) / 256);
    for (int64_t j = 0; j < oh; ++j) {
      // Starts at row 1 because row 0 of the strip holds the glyph marks.
      const int row = static_cast<int>(1 + (j * g_ystep) / 256);
      uint8_t v;
      // At half size or less, single samples would lose thin strokes, so a block of four pixels is
      // summed. Four pixels of GLYPH_HALF make 64 and count as ink, three make 48 and give a half
      // pixel, two make 32 and vanish.
      if (g_scale <= 128) {
        const int sum = f.at(col, row) + f.at(col + 1, row) + f.at(col, row + 1) + f.at(col + 1, row + 1);
        v = sum < 48 ? 0 : sum > 61 ? GLYPH_INK : GLYPH_HALF;
      } else {
        v = f.at(col, row);
      }
      if (!v) continue;
      uint8_t& p = BackBuffer[static_cast<size_t>(y + j) * SCREEN_W + static_cast<size_t>(x + i)];
      switch (trans_) {
        case 0:
          if (g_native)
            p = v;
          else
            p = v == GLYPH_INK ? c : v == GLYPH_SHADE ? GlyphShadowTable[p] : blend(c, p);
          break;
        case 1:
          p = v == GLYPH_INK ? blend(c, blend(c, p)) : v == GLYPH_SHADE ? GlyphShadowTable[p] : blend(c, p);
          break;
        case 2:
          p = v == GLYPH_INK ? blend(c, p) : v == GLYPH_SHADE ? GlyphShadowTable[p] : blend(blend(c, p), p);
          break;
        case 3:
          if (v != GLYPH_SHADE) p = blend(blend(c, p), p);
          break;
        default: break;
      }
      if (log_ && (v != GLYPH_SHADE || trans_ != 3)) note(&p, v == GLYPH_SHADE);
    }
  }
  return true;
}

int Printer::picture_code(size_t& i) {
  iLastPictureCode = -1;
  const int nn = (at(i + 2) - '0') * 10 + (at(i + 3) - '0');
  const int len = picture_code_length(nn);
  iLastPictureCode = nn;
  if (nn == 0) {
    const int bx = field(i, 0), by = field(i, 1), bw = field(i, 2), bh = field(i, 3);
    // The tests run in order, so the first that fits wins. A box of 320 by 220 takes MARBLE06,
    // while 200 by 220 fails the width test and takes MARBLE02.
    const char* name = bw >= 301 && bh >= 201 ? "UI\\MARBLE06.PCX"
                       : bh >= 301            ? "UI\\MARBLE01.PCX"
                       : bh >= 201            ? "UI\\MARBLE02.PCX"
                       : bh >= 151            ? "UI\\MARBLE03.PCX"
                       : bh >= 101            ? "UI\\MARBLE04.PCX"
                                              : "UI\\MARBLE05.PCX";
    if (dv::Bitmap pic = dv::load_picture(name, false, false))
      BlitBitmap(bx, by, pic.header(), 0, 0, pic.width(), pic.height());
    TextBoxRect = {static_cast<int16_t>(bx), static_cast<int16_t>(by), static_cast<int16_t>(bw),
                   static_cast<int16_t>(bh)};
    const bool head = g_head.waiting;
    x_ = bx + (head ? 32 : 8);
    // Both layouts end 8 pixels before the right edge. For bx = 100 and bw = 300, text starts at
    // 108 with width 284, or beside a head at 132 with width 260; either way it ends at 392.
    g_wrap_width = bw - (head ? 40 : 16);
    wrap_from(i + static_cast<size_t>(len), head ? widen_for_head : nullptr);
    g_wrap_width = -1;
    // The head is drawn after the marble so that it lies on top, and it is used up by this one
    // box.
    if (head) {
      g_head.waiting = false;
      if (dv::Bitmap pic = dv::load_picture(g_head.name, false, false))
        BlitBitmap(g_head.x, g_head.y, pic.header(), 0, 0, 80, 96);
    }
    in_picture_box_ = head;
    box_lines_ = 0;
    line_start_ = x_;
    y_ = by + 8;
  } else if (nn == 1 || nn == 3 || nn == 4) {
    const int px = field(i, 0), py = field(i, 1);
    const char* name = nn == 1 ? "UI\\HANDPTR1.PCX" : nn == 3 ? "UI\\HANDPTR2.PCX" : "UI\\HANDPTR3.PCX";
    const int dx = nn == 3 ? -60 : 0, dy = nn == 4 ? 0 : -56;
    if (dv::Bitmap pic = dv::load_picture(name, false, false)) BlitBitmap(px + dx, py + dy, pic.header(), 0, 0, 64, 96);
  } else if (nn == 2 || nn == 30 || nn == 31) {
    g_head.waiting = true;
    g_head.name = nn == 2 ? "UI\\HEADCNSL.PCX" : nn == 30 ? "UI\\HEADADVN.PCX" : "UI\\HEADBATL.PCX";
    g_head.x = field(i, 0) - (nn == 30 ? 12 : nn == 31 ? 16 : 0);
    g_head.y = field(i, 1);
  } else if (nn == 10 || nn == 12) {
    uint8_t* marks = nn == 10 ? TextMarksA : TextMarksB;
    // A redraw is asked for only when a mark really changes, so printing the same text again does
    // not cause another one.
    for (int k = 0; k < TEXT_MARKS; ++k)
      if (marks[k]) {
        marks[k] = 0;
        call_redraw();
      }
  } else if (nn == 11 || nn == 13) {
    uint8_t* marks = nn == 11 ? TextMarksA : TextMarksB;
    const int k = field(i, 0);
    if (k >= 0 && k < TEXT_MARKS && marks[k] != 1) {
      marks[k] = 1;
      call_redraw();
    }
  } else if (nn == 20) {
    domain_screen().RestoreMapZoom();
  } else if (nn == 21) {
    domain_screen().SetMapScroll(field(i, 0), field(i, 1));
  }
  i += static_cast<size_t>(len);
  return 1;
}

int Printer::code(size_t& i) {
  const int len = code_length(s_.c_str() + i);
  if (!len) return -1;  // the text ends inside the code
  const char* t = s_.c_str() + i;
  int v = 0;
  switch (t[1]) {
    case '#':
      read_digits(t + 2, 3, false, v);
      if (v == iTextAnchor) iTextAnchor = 0;
      break;
    case 'A':
      diag_ = !diag_;
      diag_start_ = x_;
      break;
    case 'B': g_bold ^= 1; break;
    case 'C':
      if (!read_digits(t + 2, 3, true, v)) return 0;
      // Colour 000 goes back to the colour given in the call.
      colour_ = v == 0 ? call_colour_ : (v & 0xFF);
      break;
    case 'D': dmode_ = true; break;
    case 'F':
      if (!read_digits(t + 2, 2, true, v)) return 0;
      if (v < FONT_COUNT) {
        iTextCutFont = v;
        SetFont(v);
        // Fonts mixed on one line share a baseline: with line_base_ at 20 and a new baseline of 8,
        // the pen's y becomes 12. Before the first glyph there is nothing to align to.
        if (line_has_glyph_ && g_font) y_ = line_base_ - g_font->baseline;
      }
      break;
    case 'G': {
      const int n = t[2] - '0';
      if (n < 1 || n > TEXT_INSERT_VALUES) return 0;
      const std::string value = insert_text(n);
      // The replacement may move the string's buffer, so t must not be used after it. The index
      // stays put, and the value is then read as ordinary text.
      s_.replace(i, 3, value);
      // Values of up to three characters fill exactly the place of the code. Longer ones make the
      // copy grow: "1234" adds 1, which is later taken off iTextCut so that it fits the caller's
      // text.
      shift_ += static_cast<int>(value.size()) - 3;
      return 1;  // drawing goes on with the inserted value
    }
    case 'H':
      if (!read_digits(t + 2, 3, true, v)) return 0;
      g_box_height = v;
      break;
    case 'I': g_unread ^= 1; break;
    case 'L': {
      const int w = measure_rest(i + 2);
      x_ = clamp_coord(int64_t(x_) - w);
      // A slanted line also falls by half its width, so the pen is raised by as much and the line
      // still ends at the original point.
      if (diag_) {
        y_ = clamp_coord(int64_t(y_) - w / 2);
        diag_start_ = x_;
      }
      break;
    }
    case 'N': g_native ^= 1; break;
    case 'S': {
      if (!read_digits(t + 2, 3, true, v)) return 0;
      if (v == 0) v = 1;
      if (g_font_number >= 0) {
        // ^S prefers a smaller font to scaled pixels. Font 4 at 50 percent has a target of 16 * 50
        // / 100 = 8. It steps to font 3, where 80 percent is left, then to font 2, where 100
        // percent is left, and draws unscaled.
        const int target = FontTable[g_font_number].size * v / 100;
        while (v < 100) {
          const int f = FontTable[g_font_number].smaller;
          if (f < 0 || FontTable[f].size < target) break;
          const int size_now = FontTable[g_font_number].size, size_f = FontTable[f].size;
          g_spacing = std::max(0, g_spacing * size_f / size_now);
          v = f == 0 ? 100 : (target * 100 + size_f / 2) / size_f;
          const int before = g_font_number;
          SetFont(f);
          // SetFont keeps the old font when a load fails, and without this test the loop would try
          // the same step forever.
          if (g_font_number == before) break;  // the smaller font did not load
          if (line_has_glyph_ && g_font) y_ = line_base_ - g_font->baseline;
        }
        // When no smaller font reaches the target, the current one is used at full size. Only font
        // 12 is shrunk pixel by pixel.
        if (v < 100 && g_font_number != 12) v = 100;
      }
      if (v < 1) v = 1;
      g_scale = v * 256 / 100;
      g_xstep = g_ystep = 25600 / v;
      break;
    }
    case 'T': trans_ = t[2] - '0'; break;
    case 'U':
      if (underline_) {
        draw_underline();
        underline_ = false;
      } else {
        underline_ = true;
      }
      break;
    case 'W':
      if (!read_digits(t + 2, 3, true, v)) return 0;
      g_wrap_width = v;
      // Breaks the whole remaining text at once. The width is then switched off, since the
      // newlines now in the copy do the work.
      wrap_from(i + 5, nullptr);
      g_wrap_width = -1;
      break;
    case 'X':
      if (!read_digits(t + 2, 3, true, v)) return 0;
      if (v == 0) v = 1;
      g_scale = v * 256 / 100;
      g_xstep = 25600 / v;
      // ^X changes only the width; the rows keep their full height.
      g_ystep = 256;
      break;
    case 'Y':
      if (!read_digits(t + 2, 2, true, v)) return 0;
      y_ = clamp_coord(int64_t(y_) - v);
      break;
    case 'a':
      // Checks its three digits and is skipped; the value is not used.
      if (!read_digits(t + 2, 3, true, v)) return 0;
      break;
    case 'c': {
      const int w = measure_rest(i + 2);
      x_ = clamp_coord(int64_t(x_) - w / 2);
      // Moves up by half the scaled font height, which together with the line above centres the
      // text on the pen. At full scale a font with H = 16 moves up 8.
      y_ = clamp_coord(int64_t(y_) - (int64_t(g_scale) * (g_font ? g_font->H : 0)) / 512);
      break;
    }
    case 'g': return picture_code(i);
    case 'l':
      if (!read_digits(t + 2, 3, true, v)) return 0;
      x_ = clamp_coord(int64_t(line_start_) + v - measure_rest(i + 5));
      break;
    case 'n':
      // Makes the returned height count from the full box height given by ^H, however few lines
      // were drawn.
      if (g_box_height >= 0) acc_ = g_box_height;
      break;
    case 's':
      if (!read_digits(t + 2, 2, true, v)) return 0;
      g_spacing = v;
      break;
    case 't':
      if (!read_digits(t + 2, 3, true, v)) return 0;
      x_ = clamp_coord(int64_t(line_start_) + v);
      break;
    default: break;
  }
  i += static_cast<size_t>(len);
  return 1;
}

int Printer::run() {
  size_t i = 0;
  for (;;) {
    const unsigned char ch = at(i);
    if (!ch) return finish();
    if (ch == '\t') {
      if (x_ >= line_start_) x_ = clamp_coord(line_start_ + (int64_t(x_ - line_start_) / g_tab + 1) * g_tab);
      ++i;
      continue;
    }
    if (ch == '\n') {
      if (log_) dv::textlog::line_break();
      // Must come before the pen and line_has_glyph_ are reset, as the underline ends at the pen
      // and takes its row from the finished line. Underlining stays on for the next line.
      if (underline_) draw_underline();
      acc_ = clamp_coord(int64_t(acc_) + line_h_);
      x_ = line_start_;
      y_ = clamp_coord(int64_t(y_) + line_h_);
      line_has_glyph_ = false;
      if (in_picture_box_) {
        ++box_lines_;
        // Together the three steps move the text 24 pixels left, from the margin of 32 beside the
        // head to the normal one of 8.
        if (box_lines_ == 3) line_start_ -= 5;
        if (box_lines_ == 4) line_start_ -= 9;
        if (box_lines_ == 5) line_start_ -= 10;
        x_ = line_start_;
      }
      // A newline at the very end is tested before the box height, so it never counts as a cut.
      if (!at(i + 1)) return acc_ + line_h_;
      if (g_box_height >= 0 && g_box_height < acc_ + 2 * (line_h_ - 1)) {
        iTextCut = static_cast<int>(i + 1) - shift_;
        return acc_ + line_h_;
      }
      ++i;
      continue;
    }
    if (ch == '^') {
      const int r = code(i);
      if (r == 0) return 0;
      if (r < 0) return finish();
      continue;
    }
    if (ch < 32 || ch > 126) {
      ++i;
      continue;
    }
    int glyph_code = ch;
    if (dmode_ && is_digit(ch) && !is_digit(at(i + 1))) {
      dmode_ = false;
      glyph_code = ch == '0' ? -1 : small_digit(ch - '0');
    }
    // The log gets the digit from the text, not the code of the small glyph that stands for it.
    log_char_ = ch;
    if (glyph_code >= 0) glyph(glyph_code);
    ++i;
  }
}

}  // namespace

// An unknown number or a failed load leaves the current font in place, so callers that must know
// compare the font number afterwards. A failed load is not remembered and is tried again on the
// next call.
void SetFont(int n) {
  if (n < 0 || n >= FONT_COUNT) return;
  if (n == g_font_number && g_font) return;
  if (!g_fonts[n]) g_fonts[n] = load_font(n);
  if (!g_fonts[n]) return;
  g_font = g_fonts[n].get();
  g_font_number = n;
}

int current_font() { return g_font_number; }
int font_height() { return g_font ? g_font->H : 0; }
int font_baseline() { return g_font ? g_font->baseline : 0; }

// Returns the height of the text, or 0 when there is no font or text or when a code has bad
// digits. What was drawn before the bad code remains on the screen.
int PrintText(int x, int y, const char* text, int colour) {
  if (!g_font || !text) return 0;
  reset_style();
  const bool log = dv::textlog::enabled();
  if (log) dv::textlog::begin_call();
  Printer p(x, y, text, colour);
  const int r = p.run();
  if (log) dv::textlog::end_call();
  g_end_x = p.x();
  g_end_y = p.y();
  // Measuring after the call starts from plain style again.
  reset_style();
  return r;
}

int PrintTextF(int x, int y, int colour, const char* format, ...) {
  if (!format) return 0;
  // Longer results are cut off at the buffer size, which can also cut through a ^ code; the
  // printer ends the text there.
  char buf[PRINTF_BUFFER];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return PrintText(x, y, buf, colour);
}

int PrintTextArgs(int x, int y, int colour, const char* format, std::initializer_list<dv::FormatArg> args) {
  if (!format) return 0;
  char buf[PRINTF_BUFFER];
  dv::SafeFormat(buf, sizeof buf, format, args);
  return PrintText(x, y, buf, colour);
}

int PrintTextCentred(int x, int y, const char* text, int colour) {
  if (!text) return 0;
  g_spacing = 1;
  char buf[PRINTF_BUFFER];
  dv::SafeFormat(buf, sizeof buf, text);
  // Measuring follows the text's ^F codes; the drawing starts again in the
  // font of the call.
  const int font = g_font_number;
  // Taken before measuring, since a ^F code in the text may change the current font. The height
  // used for centring is thus that of the font at the call, for a single line.
  const int h = font_height();
  // The cast selects the overload that measures a copy.
  const int w = MeasureText(static_cast<const char*>(buf));
  if (font >= 0) SetFont(font);
  return PrintText(x - w / 2, y - h / 2, buf, colour);
}

// Works on the caller's buffer, which wrapping would write into. The current scale and spacing
// apply, bold starts off, and a ^F code in the text leaves its font selected.
int MeasureText(char* text, int wrap) {
  if (!text) return 0;
  MeasureStyle st{0, g_spacing};
  return measure(text, wrap != 0, st, g_scale);
}

int MeasureText(const char* text) {
  if (!text) return 0;
  std::string copy(text, strnlen(text, MAX_TEXT));
  MeasureStyle st{0, g_spacing};
  return measure(copy.data(), false, st, g_scale);
}

int TextWidth(const char* text) {
  g_spacing = 1;
  return MeasureText(text);
}

// Measures height without drawing, and writes the line breaks of ^W into the caller's text. It
// handles only ^F, ^W, ^H and ^#, and counts every line at the height of the font current at its
// newline.
int LayoutText(char* t) {
  g_box_height = -1;
  if (!t) return 0;
  int height = font_height();
  for (size_t i = 0;;) {
    const char ch = t[i];
    if (!ch) break;
    if (ch == '\n') {
      height += font_height();
      // With a font height of 10 and ^H035, the first newline gives 20 and leaves room for 30,
      // while the second gives 30 and would need 40. The cut then lies at the start of the third
      // line and 30 is returned.
      if (g_box_height >= 0 && g_box_height < height + font_height()) {
        iTextCut = static_cast<int>(i + 1);
        iTextCutFont = g_font_number;
        return height;
      }
      ++i;
      continue;
    }
    if (ch != '^') {
      ++i;
      continue;
    }
    const int len = code_length(t + i);
    if (!len) break;
    int v;
    switch (t[i + 1]) {
      case 'F':
        if (!read_digits(t + i + 2, 2, true, v)) {
          i += 2;  // passed over
          continue;
        }
        SetFont(v);
        break;
      case 'W':
        if (read_digits(t + i + 2, 3, true, v)) {
          g_wrap_width = v;
          // Only the text after the code is wrapped, and the loop then meets the new newlines and
          // counts them as lines.
          wrap_rest(t + i + 5, MeasureStyle{0, g_spacing}, g_scale, nullptr);
          g_wrap_width = -1;
        }
        break;
      case 'H':
        if (!read_digits(t + i + 2, 3, true, v)) return 0;
        g_box_height = v;
        break;
      case '#':
        read_digits(t + i + 2, 3, false, v);
        if (v == iTextAnchor) iTextAnchor = 0;
        break;
      default: break;
    }
    i += static_cast<size_t>(len);
  }
  iTextCutFont = g_font_number;
  return height;
}

namespace dv {

void reset_text_state() {
  // This releases the strips g_font points into, so g_font has to be cleared with them. Until the
  // next successful SetFont, PrintText draws nothing and returns 0.
  for (auto& f : g_fonts) f.reset();
  g_font = nullptr;
  g_font_number = -1;
  reset_style();
  g_tab = TAB_WIDTH;
  g_head = {};
  g_end_x = g_end_y = 0;
  iTextCut = 0;
  iTextCutFont = 0;
  iTextAnchor = 0;
  iLastPictureCode = -1;
  TextBoxRect = {0, 0, 0, 0};
  std::memset(TextMarksA, 0, sizeof TextMarksA);
  std::memset(TextMarksB, 0, sizeof TextMarksB);
  std::memset(TextInsertValues, 0, sizeof TextInsertValues);
}

int text_end_x() { return g_end_x; }
int text_end_y() { return g_end_y; }
void set_text_end(int x, int y) {
  g_end_x = x;
  g_end_y = y;
}

}  // namespace dv

void PrintFittedText(int x, int y, int colour, int font, const char* text, int room) {
  if (!text) text = "";
  char probe[512];
  std::snprintf(probe, sizeof probe, "^F%02d%s", font, text);
  // Measured at full scale, as no ^X is in the probe. The ^F code leaves the font selected.
  const int w = TextWidth(probe);
  // Narrowing scales the letters, not the pixel of spacing after each, so
  // the scale is the room left after the spacing over the letters' width.
  const int gaps = static_cast<int>(std::strlen(text));
  // Ten letters measuring 110 with a room of 60 give (60 - 10) * 100 / (110 - 10) = 50 percent.
  // Requiring w > gaps keeps the divisor above zero, and the clamp gives 1 when the room is
  // smaller than the gaps. Text that fits is not widened.
  const int scale = w > room && w > gaps ? std::clamp((room - gaps) * 100 / (w - gaps), 1, 100) : 100;
  // The padding matters, because ^X reads exactly three digits and ^F exactly two.
  PrintTextF(x, y, colour, "^X%03d^F%02d%s", std::min(scale, 999), font, text);
}

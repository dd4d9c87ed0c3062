// Bitmap fonts and the "^" text mark-up. Every text on screen is drawn by
// PrintText from one of 22 fonts (PCX glyph strips in "fonts\") and a string
// whose "^" codes set the font, colour, alignment, tabs, wrapping in a box,
// scaling, underline and translucency, and draw pictures or talk to the realm
// map. MeasureText (widths and word wrapping) and LayoutText (heights and
// page cuts) read the same codes.
//
// Glyph strips: row 0 marks the first column of each glyph (glyph k is the
// character 32 + k; a marked column follows the last glyph); rows 1 .. H - 1
// hold coverage values (0 empty, 31 ink, 8 shade, any other half ink); the
// lowest non-zero pixel of the first column is the baseline row. The glyphs of
// "[" "\" "]" "^" "`" "{" "|" "}" "~" are the small digits 1 to 9.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/safe_format.h"
#include "platform/seams.h"

constexpr int FONT_COUNT = 22;
constexpr int TAB_WIDTH = 40;
constexpr int TEXT_INSERT_VALUES = 5;
// Glyph strip values.
constexpr uint8_t GLYPH_INK = 31;
constexpr uint8_t GLYPH_SHADE = 8;

struct FontEntry {
  const char* file;  // under "fonts\"
  int16_t size;      // nominal pixel height
  int16_t smaller;   // next smaller font, -1 for none
  int16_t third;     // not used by the text engine
};
extern const FontEntry FontTable[FONT_COUNT];
// The colour a shade pixel gives each background colour.
extern const uint8_t GlyphShadowTable[256];
// Small-digit glyphs: the character whose glyph draws digit d (1..9) small.
extern const char SmallDigitChars[10];

// Shared results of the mark-up.
struct TextRect {
  int16_t x, y, w, h;
};
extern int iTextCut;          // index after the line feed where a box height cut the text
extern int iTextCutFont;      // font at that place (or last ^F)
extern int iTextAnchor;       // anchor number the text viewer looks for; ^# clears it on a match
extern int iLastPictureCode;  // number of the last ^g code
extern TextRect TextBoxRect;  // the last marble box
// The marks TextMarksA and TextMarksB are in platform/seams.h.
// ^G1 .. ^G5 insert TextInsertValues[1..5] (slot 0 holds no entry).
extern int32_t TextInsertValues[TEXT_INSERT_VALUES + 1];

// The map codes (^g10 .. ^g21) go to the domain screen (DomainScreen).

// Selects font n (0..21), loading it when it is not the current one; a font
// that fails to load, or a number outside the table, leaves the current one.
void SetFont(int n);
// The current font number, -1 before the first SetFont.
int current_font();
// Strip height H and baseline row of the current font (0 without one).
int font_height();
int font_baseline();

// Draws the text with its top-left at (x, y) in the colour; returns its
// height in pixels, or 0 when there is no font or text or a code is
// malformed. The caller's text is never changed (drawing works on a copy).
int PrintText(int x, int y, const char* text, int colour);
// printf-style with a format written in the program (never a text from data):
// the result is cut to 2000 bytes with its end.
int PrintTextF(int x, int y, int colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
// A text from data used as a format: only the given values are filled in and
// every other "%" is drawn as it stands ("%%" as "%").
int PrintTextArgs(int x, int y, int colour, const char* format, std::initializer_list<dv::FormatArg> args = {});
// Letter spacing 1; draws the text (a format as in PrintTextArgs, without
// values) centred on (x, y).
int PrintTextCentred(int x, int y, const char* text, int colour);

// Without wrapping: the width of the widest line. With wrapping and a wrap
// width set: breaks the first line that exceeds it by turning its last blank
// into a line feed (and a following blank into a carriage return) and returns
// the number of characters up to and including the break, or 0 at the end.
int MeasureText(char* text, int wrap);
// Without wrapping.
int MeasureText(const char* text);
// Letter spacing 1, then the width without wrapping.
int TextWidth(const char* text);
// Height of the text in pixels for a box, following ^F, ^W, ^H and ^#;
// stops at the box height (iTextCut, iTextCutFont). ^W wraps the text in
// place.
int LayoutText(char* text);

namespace dv {
// Forgets the loaded fonts and puts the text state back to its start (tests,
// or after the installation folder changed).
void reset_text_state();
// Where the last PrintText ended (the pen position after its last glyph).
int text_end_x();
int text_end_y();
// Puts the pen position of the last PrintText back (a box drawn between two
// texts of a paint, as the tooltip is when a frame is shown, leaves it as
// it found it).
void set_text_end(int x, int y);
}  // namespace dv

// Draws a line of text in a font, squeezed by the horizontal scale ("^X")
// when it is wider than the room; the text is drawn as it stands, never used
// as a format.
void PrintFittedText(int x, int y, int colour, int font, const char* text, int room);

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "golden.h"
#include "platform/display.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/paths.h"
#include "testfont.h"
#include "testkit/testkit.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "platform/services/domain_screen.h"
#include "testkit/service_bases.h"

namespace {

class Text : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    testfont::write_all(dir_);
    dv::reset_text_state();
    fill_back_buffer(0);
    reset_clip_box();
    use_formula_colour_tables();
    iLogicalWidth = SCREEN_W;
    iLogicalHeight = SCREEN_H;
    SetFont(2);
    ASSERT_EQ(current_font(), 2);
  }
  void TearDown() override {
    set_domain_screen(nullptr);
    dv::reset_text_state();
    reset_clip_box();
    MemShutdown();
    TempInstall::TearDown();
  }
  static uint8_t px(int x, int y) { return BackBuffer[y * SCREEN_W + x]; }
  // Advance of a character of the test font at scale 1, letter spacing 1.
  static int adv(char c, int s = 1) { return testfont::glyph_width(c, s) + 1; }
  static int count_not(uint8_t colour) {
    int n = 0;
    for (uint8_t p : BackBuffer) n += p != colour;
    return n;
  }
};

TEST_F(Text, FontStripsGiveGlyphsAndBaseline) {
  EXPECT_EQ(font_height(), 10);
  EXPECT_EQ(font_baseline(), 6);
  EXPECT_EQ(TextWidth("A"), adv('A'));
  EXPECT_EQ(TextWidth("Am i"), adv('A') + adv('m') + adv(' ') + adv('i'));
  SetFont(4);  // scale 2
  EXPECT_EQ(font_height(), 19);
  EXPECT_EQ(font_baseline(), 12);
  EXPECT_EQ(TextWidth("A"), testfont::glyph_width('A', 2) + 1);
  // Numbers outside the table and fonts that fail to load leave the current one.
  SetFont(22);
  SetFont(-1);
  EXPECT_EQ(current_font(), 4);
  std::remove(path("fonts/sans6.pcx").c_str());
  SetFont(1);
  EXPECT_EQ(current_font(), 4);
}

TEST_F(Text, OneGoldenLinePerStyle) {
  fill_back_buffer(8);
  const char* lines[] = {
      "Plain AQm gy $@ 0123",
      "^BBold AQm gy $@ 0123",
      "^NNative AQm gy $@",
      "^T1Mode 1 AQm gy $@",
      "^T2Mode 2 AQm gy $@",
      "^T3Mode 3 AQm gy $@",
      "^ADiagonal",
      "^UUnder^U line and more",
      "^X150Wide AQm gy",
      "^X050Narrow AQm gy",
      "^F04^S050Big^S150 AQm",
      "^F12^S060Times AQm",
      "^F02^D125 ^D120 ^C045coloured^C000 back",
      "tab\tstop^t090at 90^l190right",
  };
  int y = 2;
  for (const char* line : lines) {
    const int h = PrintText(2, y, line, 31);
    ASSERT_GT(h, 0) << line;
    y += std::max(h, 10) + 4;
    if (line[1] == 'A') y += 22;  // diagonal writing runs down half a row per column
  }
  EXPECT_GOLDEN("text_styles", 0, 0, 200, y);
}

TEST_F(Text, MeasureEqualsTheDrawnAdvance) {
  const char* texts[] = {
      "Hello, world!",
      "^BBold text",
      "^s03spaced out",
      "^D125 and ^D120",
      "mixed ^F04big^F02 small",
      "^B^s02both",
      "a\tb",
      "^T4hidden",
      "^Uline^U after",
      "^c centred",
      "^N^Inative",
      "^C050^a123colours",
      "^#001anchor",
      "^Y03raised",
  };
  for (const char* t : texts) {
    SetFont(2);
    const int w = MeasureText(t);
    SetFont(2);
    PrintText(50, 100, t, 31);
    if (std::strstr(t, "^c")) {
      EXPECT_EQ(dv::text_end_x(), 50 - w / 2 + w) << t;
    } else {
      EXPECT_EQ(dv::text_end_x(), 50 + w) << t;
    }
  }
}

TEST_F(Text, ResultHeights) {
  EXPECT_EQ(PrintText(10, 10, "abc", 31), 10);
  EXPECT_EQ(PrintText(10, 10, "abc\n", 31), 20) << "a trailing line feed counts the last line twice";
  EXPECT_EQ(PrintText(10, 10, "abc\ndef", 31), 20);
  EXPECT_EQ(PrintText(10, 10, "", 31), 1) << "a line without characters counts 1";
  EXPECT_EQ(PrintText(10, 10, "^F04ab\nc", 31), 38);
  EXPECT_EQ(PrintText(10, 10, nullptr, 31), 0);
  dv::reset_text_state();
  EXPECT_EQ(PrintText(10, 10, "abc", 31), 0) << "no font";
}

TEST_F(Text, ColourCodes) {
  fill_back_buffer(8);
  // 'l' is a single ink column from the glyph's row 2 (screen row y + 1).
  PrintText(10, 10, "l^C050l^C000l", 31);
  EXPECT_EQ(px(10, 11), 31);
  EXPECT_EQ(px(10 + adv('l'), 11), 50);
  EXPECT_EQ(px(10 + 2 * adv('l'), 11), 31) << "^C000 gives back the colour of the call";
  // Colours above 255 keep their low eight bits.
  PrintText(10, 30, "^C300l", 31);
  EXPECT_EQ(px(10, 31), 300 & 0xFF);
}

TEST_F(Text, SmallDigits) {
  PrintText(10, 10, "^D125", 31);
  EXPECT_EQ(dv::text_end_x(), 10 + adv('1') + adv('2') + adv('`'));
  PrintText(10, 10, "^D120", 31);
  EXPECT_EQ(dv::text_end_x(), 10 + adv('1') + adv('2'));
  EXPECT_EQ(MeasureText("^D125"), adv('1') + adv('2') + adv('`'));
  EXPECT_EQ(MeasureText("^D120x"), adv('1') + adv('2') + adv('x'));
}

TEST_F(Text, InvisibleModeStillAdvances) {
  PrintText(10, 10, "^T4abc", 31);
  EXPECT_EQ(count_not(0), 0);
  EXPECT_EQ(dv::text_end_x(), 10 + adv('a') + adv('b') + adv('c'));
}

TEST_F(Text, GlyphsCrossingTheClipBoxAreSkippedWhole) {
  fill_back_buffer(8);
  // Glyph 'A' is 4 wide; it fits when x + 4 <= right - 1.
  set_clip_box(0, 0, 14, 100);
  PrintText(10, 10, "A", 31);
  EXPECT_EQ(count_not(8), 0);
  set_clip_box(0, 0, 15, 100);
  PrintText(10, 10, "A", 31);
  EXPECT_GT(count_not(8), 0);
  fill_back_buffer(8);
  PrintText(10, 10, "AAAA", 31);  // only the first fits
  for (int x = 15; x < 40; ++x)
    for (int y = 0; y < 40; ++y) ASSERT_EQ(px(x, y), 8) << x << "," << y;
  // The screen's own edges count the same way.
  reset_clip_box();
  fill_back_buffer(8);
  PrintText(636, 10, "A", 31);
  PrintText(10, 471, "A", 31);
  EXPECT_EQ(count_not(8), 0);
}

TEST_F(Text, InsertedValuesLeaveTheCallersTextAlone) {
  TextInsertValues[1] = 7;
  char text[] = "^G1|";
  PrintText(10, 10, text, 31);
  EXPECT_STREQ(text, "^G1|");
  EXPECT_EQ(dv::text_end_x(), 10 + adv('7') + 2 * adv(' ') + adv('|'));
  // A value of more than three digits is inserted whole.
  TextInsertValues[2] = -12345;
  PrintText(10, 10, "^G2x", 31);
  int w = 0;
  for (char c : std::string("-12345x")) w += adv(c);
  EXPECT_EQ(dv::text_end_x(), 10 + w);
  EXPECT_EQ(PrintText(10, 10, "a^G6b", 31), 0) << "only ^G1 to ^G5";
  EXPECT_EQ(PrintText(10, 10, "a^G0b", 31), 0);
}

TEST_F(Text, MeasuringSkipsAnInsertCodeWithoutItsValue) {
  // ^G takes its three characters and adds no width to the measure; only
  // the drawing puts the value in.
  TextInsertValues[1] = 742;
  SetFont(2);
  EXPECT_EQ(MeasureText("a^G1b"), adv('a') + adv('b'));
  EXPECT_EQ(MeasureText("^G1"), 0);
  PrintText(10, 10, "a^G1b", 31);
  EXPECT_EQ(dv::text_end_x(), 10 + adv('a') + adv('7') + adv('4') + adv('2') + adv('b'));
  // Right alignment at a column measures the rest the same way.
  PrintText(0, 10, "^l100^G1", 31);
  EXPECT_EQ(dv::text_end_x(), 100 + adv('7') + adv('4') + adv('2'));
}

TEST_F(Text, MalformedAndCutShortCodes) {
  // Required digits that are not digits end the drawing with 0.
  for (const char* t : {"ab^C0x1", "ab^F0x", "ab^Hx00", "ab^S1x0", "ab^W0a0", "ab^X00x", "ab^Yx1", "ab^a00!", "ab^l0-0",
                        "ab^s0x", "ab^t00x"})
    EXPECT_EQ(PrintText(10, 10, t, 31), 0) << t;
  // A code cut short by the end of the text ends the drawing like the end.
  for (const char* t : {"ab^", "ab^C0", "ab^F1", "ab^W00", "ab^g0", "ab^g00 010 010", "ab^G", "ab^T", "ab^#12"}) {
    EXPECT_EQ(PrintText(10, 10, t, 31), 10) << t;
    EXPECT_EQ(dv::text_end_x(), 10 + adv('a') + adv('b')) << t;
    EXPECT_EQ(MeasureText(t), adv('a') + adv('b')) << t;
    std::string copy = t;
    EXPECT_EQ(LayoutText(copy.data()), 10) << t;
  }
  // Unknown codes are skipped; font numbers above 21 are ignored.
  PrintText(10, 10, "a^qb^F25c", 31);
  EXPECT_EQ(dv::text_end_x(), 10 + adv('a') + adv('b') + adv('c'));
  EXPECT_EQ(current_font(), 2);
}

TEST_F(Text, ScaledFontChain) {
  struct Case {
    int font;
    const char* code;
    int end_font;
    int scale;  // in 1/256
    int spacing;
  };
  const Case cases[] = {
      {4, "^S050", 2, 256, 0},    // 16 -> 10 -> 8: the smaller font at 100 %, spacing 1 x 10 / 16 = 0
      {4, "^S070", 4, 256, 1},    // no smaller font is large enough: unscaled
      {12, "^S050", 12, 128, 1},  // font 12 scales down
      {12, "^S033", 11, 256, 0},  // 30 -> 10 (spacing 1 x 10 / 30 = 0), then unscaled
      {1, "^S050", 0, 256, 0},    // font 0 is taken at 100 %
      {0, "^S050", 0, 256, 1},   {4, "^S200", 4, 512, 1}, {2, "^S000", 0, 256, 0},  // 0 counts as 1 %
  };
  for (const Case& c : cases) {
    SetFont(c.font);
    const std::string text = std::string(c.code) + "x";
    PrintText(100, 100, text.c_str(), 31);
    EXPECT_EQ(current_font(), c.end_font) << c.font << " " << c.code;
    const int s = testfont::scale_of(c.end_font);
    const int want = (c.scale * (testfont::glyph_width('x', s) + c.spacing) + 128) / 256;
    EXPECT_EQ(dv::text_end_x(), 100 + want) << c.font << " " << c.code;
  }
}

TEST_F(Text, FontChangesKeepTheBaseline) {
  fill_back_buffer(8);
  PrintText(10, 40, "l^F04l", 31);
  // Font 2's baseline row 6 at y 40 -> screen row 45; font 4 (scale 2)
  // baseline row 12 -> its 'l' ends on the same row.
  EXPECT_EQ(px(10, 45), 31);
  EXPECT_NE(px(10, 46), 31);
  const int x2 = 10 + adv('l');
  EXPECT_EQ(px(x2, 45), 31);
  EXPECT_NE(px(x2, 46), 31);
  EXPECT_EQ(current_font(), 4) << "the font stays selected after the call";
}

// Wraps a text at a width with LayoutText and returns it.
std::string wrapped(const std::string& text, int width) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "^W%03d%s", width, text.c_str());
  std::string s = buf;
  LayoutText(s.data());
  return s.substr(5);
}

TEST_F(Text, WrappingTable) {
  // Letters advance 5, blanks 4 ('i' and 'l' 3, 'm' and 'w' 7).
  struct Case {
    const char* text;
    int width;
    const char* want;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 40, "aaa bbb\nccc"},
      {"aaa bbb ccc", 200, "aaa bbb ccc"},
      {"aaa bbb ccc ddd eee", 20, "aaa\nbbb\nccc\nddd\neee"},
      {"aaaa  b", 22, "aaaa\n\rb"},                       // the blank that overflows breaks; the next one is dropped
      {"aaaaaaaaaa bb", 20, "aaaaaaaaaa\nbb"},            // a long word is not broken
      {" aaaaaaa", 10, " aaaaaaa"},                       // no break point after the first character
      {"aa bb\ncccccccc dd", 30, "aa bb\ncccccccc\ndd"},  // a line feed forgets the break point
      {"aaa\tbbbbbbbbb", 45, "aaa\nbbbbbbbbb"},           // a tab is a break point
      {"aaa bbb ccc", 0, "aaa bbb ccc"},                  // ^W000: no wrapping
      {"^F04aa bb cc^F02", 50, "^F04aa bb\ncc^F02"},      // measured in the font of the text
  };
  for (const Case& c : cases) {
    SetFont(2);
    EXPECT_EQ(wrapped(c.text, c.width), c.want) << c.text << " at " << c.width;
  }
  // With wrapping, MeasureText gives the characters up to the break, then 0.
  SetFont(2);
  char text[] = "^W040aaa bbb ccc";
  EXPECT_EQ(LayoutText(text), 20);
}

TEST_F(Text, WrappedDrawingKeepsTheCallersText) {
  const char* text = "^W040aaa bbb ccc";
  char copy[64];
  std::strcpy(copy, text);
  EXPECT_EQ(PrintText(10, 10, copy, 31), 20);
  EXPECT_STREQ(copy, text);
  EXPECT_EQ(PrintText(10, 10, "^W000aaa bbb ccc", 31), 10);
}

TEST_F(Text, BoxHeightCutsTheText) {
  SetFont(4);  // lines of 19 pixels
  const std::string text = "^H100a\nb\nc\nd\ne\nf\ng";
  EXPECT_EQ(PrintText(10, 10, text.c_str(), 31), 4 * 19 + 19);
  EXPECT_EQ(iTextCut, static_cast<int>(text.find('e'))) << "cut after the fourth line feed";
  // ^n ends the page at once.
  SetFont(2);
  const std::string paged = "^H100a^n\nb\nc";
  PrintText(10, 10, paged.c_str(), 31);
  EXPECT_EQ(iTextCut, static_cast<int>(paged.find('b')));
  // Inserted values do not move the cut.
  TextInsertValues[1] = 12345;
  const std::string grown = "^H030^G1\nb\nc\nd";
  PrintText(10, 10, grown.c_str(), 31);
  EXPECT_EQ(iTextCut, static_cast<int>(grown.find('c')));
}

TEST_F(Text, LayoutFollowsFontsBoxesAndAnchors) {
  std::string t = "a\nb^F04\nc";
  EXPECT_EQ(LayoutText(t.data()), 10 + 10 + 19);
  EXPECT_EQ(iTextCutFont, 4);
  SetFont(2);
  std::string cut = "^H025a\nb\nc\nd";
  EXPECT_EQ(LayoutText(cut.data()), 20);
  EXPECT_EQ(iTextCut, static_cast<int>(cut.find('b')) + 0);
  std::string bad = "^Hx25a";
  EXPECT_EQ(LayoutText(bad.data()), 0);
  iTextAnchor = 7;
  std::string anchor = "a^#006b^#007c";
  LayoutText(anchor.data());
  EXPECT_EQ(iTextAnchor, 0);
  iTextAnchor = 7;
  PrintText(0, 0, "^#008x", 31);
  EXPECT_EQ(iTextAnchor, 7);
  PrintText(0, 0, "^#007x", 31);
  EXPECT_EQ(iTextAnchor, 0);
}

TEST_F(Text, AlignmentCodes) {
  const int w = MeasureText("abc");
  PrintText(100, 50, "^labc", 31);  // ^l needs three digits: malformed
  EXPECT_EQ(PrintText(100, 50, "x^l050abc", 31), 10);
  EXPECT_EQ(dv::text_end_x(), 100 + 50);
  PrintText(100, 50, "abc^L", 31);
  EXPECT_EQ(dv::text_end_x(), 100 + w);
  PrintText(100, 50, "^Labc", 31);
  EXPECT_EQ(dv::text_end_x(), 100);
  PrintText(100, 50, "^cabc", 31);
  EXPECT_EQ(dv::text_end_x(), 100 - w / 2 + w);
  EXPECT_EQ(dv::text_end_y(), 50 - 10 / 2);
  PrintText(100, 50, "ab^t030c", 31);
  EXPECT_EQ(dv::text_end_x(), 130 + adv('c'));
  PrintText(100, 50, "ab\tc", 31);
  EXPECT_EQ(dv::text_end_x(), 140 + adv('c'));
  PrintText(100, 50, "ab\nc^Y05", 31);
  EXPECT_EQ(dv::text_end_y(), 60 - 5);
}

// Measuring the rest of a text walks its font codes; the letters before a
// later font code are still drawn in the font of their place. And a print's
// scale, spacing and bold are its own: a later measure starts plain.
TEST_F(Text, MeasuringTheRestKeepsTheFontAndAPrintLeavesNoStyle) {
  const int s4 = testfont::scale_of(4);
  const int w = adv('a') + adv('b') + adv(' ') + adv('c', s4) + adv('d', s4);
  ASSERT_EQ(MeasureText("ab ^F04cd"), w);
  SetFont(2);
  const struct {
    const char* code;
    int x, end_x;
  } cases[] = {{"^W200", 300, 300 + w}, {"^L", 300, 300}, {"^c", 300, 300 - w / 2 + w}, {"^l100", 200, 300}};
  for (const auto& c : cases) {
    SetFont(2);
    PrintText(c.x, 50, (std::string(c.code) + "ab ^F04cd").c_str(), 31);
    EXPECT_EQ(dv::text_end_x(), c.end_x) << c.code;
  }
  SetFont(2);
  PrintTextCentred(300, 50, "ab ^F04cd", 31);
  EXPECT_EQ(dv::text_end_x(), 300 - w / 2 + w) << "centred";

  SetFont(2);
  const int plain = MeasureText("ab");
  PrintText(10, 10, "^X050^s05^Bab", 31);
  EXPECT_EQ(MeasureText("ab"), plain);
}

TEST_F(Text, CentredTextsAreNeverFormats) {
  fill_back_buffer(8);
  // "%d" and a lone "%" are drawn as they stand; "%%" as "%".
  PrintTextCentred(320, 100, "%d%%s%n%", 31);
  const int w = MeasureText("%d%s%n%");
  EXPECT_EQ(dv::text_end_x(), 320 - w / 2 + w);
  PrintTextArgs(10, 10, 31, "%s has %d%% of %s", {"Anuire", 55});
  EXPECT_EQ(dv::text_end_x(), 10 + MeasureText("Anuire has 55% of %s"));
  PrintTextF(10, 30, 31, "%d-%s", 12, "ab");
  EXPECT_EQ(dv::text_end_x(), 10 + MeasureText("12-ab"));
  EXPECT_EQ(PrintTextCentred(10, 10, nullptr, 31), 0);
  // Measuring follows the text's fonts; the drawing starts in the call's font.
  SetFont(2);
  const int w2 = MeasureText("ab^F04cd");
  EXPECT_EQ(current_font(), 4);
  SetFont(2);
  PrintTextCentred(320, 200, "ab^F04cd", 31);
  EXPECT_EQ(dv::text_end_x(), 320 - w2 / 2 + w2);
}

TEST_F(Text, MapCodesCallTheRealmMap) {
  static int redraws, zooms, sx, sy;
  redraws = zooms = 0;
  sx = sy = -1;
  static struct : testkit::DomainScreenBase {
    void SetDomainRedraw() override { ++redraws; }
    void RestoreMapZoom() override { ++zooms; }
    void SetMapScroll(int x, int y) override {
      sx = x;
      sy = y;
    }
  } map;
  set_domain_screen(&map);
  PrintText(0, 0, "^g11 005^g11 005^g11 019^g13 003", 31);
  EXPECT_EQ(TextMarksA[5], 1);
  EXPECT_EQ(TextMarksA[19], 1);
  EXPECT_EQ(TextMarksB[3], 1);
  EXPECT_EQ(redraws, 3) << "a mark already set asks for no repaint";
  EXPECT_EQ(iLastPictureCode, 13);
  PrintText(0, 0, "^g11 020^g11 999^g13 -01", 31);  // outside the 20 marks: ignored
  EXPECT_EQ(redraws, 3);
  PrintText(0, 0, "^g10", 31);
  EXPECT_EQ(redraws, 5);
  EXPECT_EQ(TextMarksA[5], 0);
  EXPECT_EQ(TextMarksB[3], 1);
  PrintText(0, 0, "^g12^g20^g21 120 340^g77", 31);
  EXPECT_EQ(redraws, 6);
  EXPECT_EQ(zooms, 1);
  EXPECT_EQ(sx, 120);
  EXPECT_EQ(sy, 340);
  EXPECT_EQ(iLastPictureCode, 77);
}

TEST_F(Text, MarbleBoxesPlaceAndWrapTheText) {
  // Without the box pictures the text is still placed and wrapped.
  const std::string text = "^g00 100,050,200,080aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm";
  const int h = PrintText(0, 0, text.c_str(), 31);
  EXPECT_EQ(TextBoxRect.x, 100);
  EXPECT_EQ(TextBoxRect.y, 50);
  EXPECT_EQ(TextBoxRect.w, 200);
  EXPECT_EQ(TextBoxRect.h, 80);
  EXPECT_EQ(iLastPictureCode, 0);
  EXPECT_EQ(h, 20);  // nine words of 19 pixels fit the wrap width of 184: two lines
  EXPECT_EQ(dv::text_end_y(), 58 + 10);
  // With a head picture waiting the text starts further right.
  PrintText(0, 0, "^g02 010 020^g00 100 050 200 080x", 31);
  EXPECT_EQ(dv::text_end_x(), 132 + adv('x'));
  EXPECT_EQ(iLastPictureCode, 0);
}

// Beside a head picture the lines of a marble box start further left as
// they pass below it: 5 pixels from the fourth line, 9 more from the fifth
// and 10 more from the sixth; a box without a head keeps its line start.
TEST_F(Text, LinesBesideAHeadPictureStepLeftBelowIt) {
  struct Case {
    int line_feeds;
    int shift;
  };
  const Case cases[] = {{0, 0}, {2, 0}, {3, 5}, {4, 14}, {5, 24}, {7, 24}};
  for (const Case& c : cases) {
    std::string lines = "x";
    for (int k = 0; k < c.line_feeds; ++k) lines += "\nx";
    SCOPED_TRACE(c.line_feeds);
    PrintText(0, 0, ("^g02 010 020^g00 100 050 200 150" + lines).c_str(), 31);
    EXPECT_EQ(dv::text_end_x(), 132 - c.shift + adv('x'));
    PrintText(0, 0, ("^g00 100 050 200 150" + lines).c_str(), 31);
    EXPECT_EQ(dv::text_end_x(), 108 + adv('x'));
  }
}

TEST_F(Text, RandomStringsUnderTheSanitizers) {
  // Fixed seed: texts made mostly of mark-up, drawn, measured and laid out;
  // nothing outside the clip box changes and the caller's text never does.
  std::mt19937 rng(20240611u);
  const std::string alphabet = "^^^^^^^^#ABCDFGHILNSTUWXYaceglnst0123456789000111 \n\t\r-,.AZaz%~|{}[]\x01\x7f\x80\xff";
  TextInsertValues[1] = 123;
  TextInsertValues[2] = -99999;
  TextInsertValues[5] = 7;
  for (int round = 0; round < 10000; ++round) {
    std::string s;
    const int len = static_cast<int>(rng() % 48);
    for (int k = 0; k < len; ++k) s += alphabet[rng() % alphabet.size()];
    const std::string before = s;
    const int cx = static_cast<int>(rng() % 600), cy = static_cast<int>(rng() % 440);
    set_clip_box(cx, cy, cx + 40, cy + 40);
    fill_back_buffer(8);
    SetFont(static_cast<int>(rng() % FONT_COUNT));
    const int x = static_cast<int>(rng() % 800) - 80, y = static_cast<int>(rng() % 600) - 60;
    PrintText(x, y, s.c_str(), static_cast<int>(rng() % 256));
    ASSERT_EQ(s, before);
    for (int yy = 0; yy < SCREEN_H; yy += 3)
      for (int xx = 0; xx < SCREEN_W; xx += 3)
        if (xx < cx || xx >= cx + 40 || yy < cy || yy >= cy + 40) {
          ASSERT_EQ(px(xx, yy), 8) << s;
        }
    MeasureText(s.c_str());
    TextWidth(s.c_str());
    std::string wrap = "^W" + std::to_string(100 + rng() % 900).substr(0, 3) + s;
    MeasureText(wrap.data(), 1);
    LayoutText(wrap.data());
    ASSERT_EQ(s, before);
  }
  reset_clip_box();
}

// The demo installation's fonts and pictures, read through the game's own
// text layer.
class DemoFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    host::select_backend(true);
    dv::set_install_dir(testkit::demo_dir());
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    dv::reset_text_state();
    use_formula_colour_tables();
    reset_clip_box();
  }
  void TearDown() override {
    dv::reset_text_state();
    MemShutdown();
    dv::set_install_dir(".");
  }
};

TEST_F(DemoFonts, EveryFontOfTheDemoInstallationDraws) {
  // A sample frame of every font, left in build/golden-out/ for people to see.
  std::vector<uint8_t> sample(SCREEN_W * SCREEN_H, 8);
  int sample_y = 2;
  for (int n = 0; n < FONT_COUNT; ++n) {
    SetFont(n);
    ASSERT_EQ(current_font(), n) << FontTable[n].file;
    EXPECT_GE(font_height(), FontTable[n].size) << FontTable[n].file;
    EXPECT_GT(font_baseline(), 0);
    EXPECT_LT(font_baseline(), font_height());
    for (int c = 33; c < 127; ++c) {
      if (c == '^') continue;  // mark-up, not a glyph
      const char s[2] = {static_cast<char>(c), 0};
      EXPECT_GT(TextWidth(s), 1) << FontTable[n].file << " '" << s << "'";
    }
    fill_back_buffer(8);
    PrintText(10, 10, "Hamburgefonstiv 0123", 31);
    int ink = 0;
    for (uint8_t p : BackBuffer) ink += p == 31;
    EXPECT_GT(ink, 20) << FontTable[n].file;

    char line[160];
    std::snprintf(line, sizeof line, "^F%02d%d %s: The quick brown fox, 12^D125 gold!", n, n, FontTable[n].file);
    fill_back_buffer(8);
    const int h = PrintText(4, 0, line, 31);
    for (int y = 0; y < h && sample_y + y < SCREEN_H; ++y)
      std::memcpy(&sample[(sample_y + y) * SCREEN_W], &BackBuffer[y * SCREEN_W], SCREEN_W);
    sample_y += h;
  }
  EXPECT_TRUE(host::write_pcx8(golden::out_dir() + "/demo_fonts.pcx", sample.data(), SCREEN_W, SCREEN_H, SCREEN_W,
                               testfont::palette()));
  // The panels' titles in font 13 fit their boxes: the options panel's band
  // (x 40..336, the title written from x 55), the help menu's panel (236
  // wide, from x 73), the save and load screens' panel (356 wide, centred).
  SetFont(13);
  EXPECT_LE(TextWidth("Game Options"), 336 - 55 - 4);
  EXPECT_LE(font_height(), 68 - 16 - 4) << "the options title band is 52 high from y 16, the title at y 23";
  EXPECT_LE(TextWidth("Help"), 236 - 73 - 8);
  EXPECT_LE(TextWidth("Save the Game"), 356 - 16);
  EXPECT_LE(TextWidth("Load a Game"), 356 - 16);
}

// The rows and columns of the back buffer a drawing left other than the
// ground colour 8: {top, bottom, left, right}, or top -1 for none.
std::array<int, 4> drawn_box() {
  std::array<int, 4> b = {-1, -1, SCREEN_W, -1};
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (BackBuffer[y * SCREEN_W + x] != 8) {
        if (b[0] < 0) b[0] = y;
        b[1] = y;
        b[2] = std::min(b[2], x);
        b[3] = std::max(b[3], x);
      }
  return b;
}

// The panels' figures in font 2 stand inside a toggle 10 rows high when
// centred on its row 6, and a three-digit score drawn from x 127 ends
// before its bar at x 150; lines of font 3 13 pixels apart (the battle
// reports' units) keep their descenders off the next line's capitals.
TEST_F(DemoFonts, FiguresSitInTheirTogglesAndReportLinesFitThirteenRows) {
  SetFont(2);
  for (const char* figure : {"0", "3", "5", "8", "10"}) {
    fill_back_buffer(8);
    PrintText(100, 100 + 6, (std::string("^c") + figure).c_str(), 31);
    const std::array<int, 4> b = drawn_box();
    EXPECT_GE(b[0], 100) << figure;
    EXPECT_LE(b[1], 100 + 9) << figure;
  }
  fill_back_buffer(8);
  PrintText(127, 100, "157", 31);
  EXPECT_LT(drawn_box()[3], 150 - 1) << "a gap before the bar";
  // Font 3: the ink of a line in its first 13 rows, and its shade above
  // where the next line's capitals begin.
  SetFont(3);
  fill_back_buffer(8);
  PrintText(100, 100, "H", 31);
  const int capital_top = drawn_box()[0] - 100;
  fill_back_buffer(8);
  PrintText(100, 100, "Infantry: held the field. Quiet jugglers (gypsy)", 31);
  int ink_bottom = -1;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (BackBuffer[y * SCREEN_W + x] == 31) ink_bottom = y - 100;
  EXPECT_LE(ink_bottom, 12);
  EXPECT_LT(drawn_box()[1] - 100, 13 + capital_top);
}

// File names ("things\\GARGL1.FLC") read in the demo's fonts: the backslash
// is a stroke as tall as the slash, falling to the right. Font 2 keeps the
// small 2 in its place for the realm panel's event marks.
TEST_F(DemoFonts, TheBackslashIsABackslashBesideTheSmallTwoOfFontTwo) {
  // What a drawing left on the ground (ink, edges, shadow): its top and
  // bottom rows and the leftmost column of each.
  struct Ink {
    int top = -1, bottom = -1, top_left = SCREEN_W, bottom_left = SCREEN_W;
  };
  auto ink_of = [](const char* text) {
    fill_back_buffer(8);
    PrintText(100, 100, text, 31);
    Ink k;
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x)
        if (BackBuffer[y * SCREEN_W + x] != 8) {
          if (k.top < 0) k.top = y;
          if (y == k.top) k.top_left = std::min(k.top_left, x);
          if (y > k.bottom) k.bottom = y, k.bottom_left = x;
        }
    return k;
  };
  for (int n = 0; n < FONT_COUNT; ++n) {
    SetFont(n);
    const Ink back = ink_of("\\"), slash = ink_of("/");
    if (n == 2) {
      fill_back_buffer(8);
      PrintText(100, 100, "^D2", 31);
      const std::vector<uint8_t> small_two(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
      fill_back_buffer(8);
      PrintText(100, 100, "\\", 31);
      EXPECT_TRUE(std::equal(small_two.begin(), small_two.end(), BackBuffer)) << "font 2 keeps the small 2";
      continue;
    }
    ASSERT_GE(back.top, 0) << FontTable[n].file;
    EXPECT_GE(back.bottom - back.top, slash.bottom - slash.top - 1) << FontTable[n].file;
    EXPECT_LT(back.top_left, back.bottom_left) << FontTable[n].file << ": falls to the right";
  }
}

TEST_F(DemoFonts, MarkupPicturesOfTheDemoInstallation) {
  fill_back_buffer(0);
  SetFont(2);
  // A head waiting for the box (it overlaps the box's left edge), the box,
  // and a hand pointing at the text.
  const int h = PrintText(0, 0,
                          "^g02 052 060^g00 100 060 260 120^F03An advisor speaks. The text wraps beside the head "
                          "and moves left as its lines pass below the picture, line after line after line.^g01 400 200",
                          31);
  EXPECT_GT(h, 30);
  auto painted = [](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += BackBuffer[y * SCREEN_W + x] != 0;
    return n;
  };
  EXPECT_EQ(painted(132, 60, 228, 90), 228 * 90) << "the marble box";
  EXPECT_EQ(painted(52, 60, 80, 96), 80 * 96) << "the head";
  EXPECT_EQ(painted(0, 0, 640, 59), 0);
  EXPECT_GT(painted(400, 144, 64, 96), 200) << "the hand";
  EXPECT_GT(dv::text_end_y(), 68);
  // The sample, in the pictures' own palette, for people to look at.
  const std::vector<uint8_t> marble = testkit::read_file(testkit::demo_dir() + "/UI/MARBLE01.PCX");
  ASSERT_GT(marble.size(), 769u);
  host::Rgb pal[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = &marble[marble.size() - 768 + 3 * i];
    pal[i] = {c[0], c[1], c[2]};
  }
  EXPECT_TRUE(host::write_pcx8(golden::out_dir() + "/markup_sample.pcx", BackBuffer, SCREEN_W, 300, SCREEN_W, pal));
}

}  // namespace

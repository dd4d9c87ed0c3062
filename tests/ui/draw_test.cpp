#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "golden.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "testfont.h"
#include "testkit/testkit.h"
#include "ui/draw.h"
#include "ui/picture.h"

namespace {

class Draw : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    fill_back_buffer(0);
    reset_clip_box();
    use_formula_colour_tables();
    ClearColourRemap();
    fFullRes = 1;
    iLogicalWidth = SCREEN_W;
    iLogicalHeight = SCREEN_H;
  }
  void TearDown() override {
    iLogicalWidth = SCREEN_W;
    iLogicalHeight = SCREEN_H;
    fFullRes = 1;
    ClearColourRemap();
    MemShutdown();
    TempInstall::TearDown();
  }
  static uint8_t px(int x, int y) { return BackBuffer[y * SCREEN_W + x]; }
};

struct Box {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  int count = 0;
  bool operator==(const Box& o) const {
    return std::tie(x0, y0, x1, y1, count) == std::tie(o.x0, o.y0, o.x1, o.y1, o.count);
  }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ") n=" << b.count;
}
// The bounding box and number of pixels of one colour (any non-zero colour
// for -1).
Box box_of(int colour) {
  Box b;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) {
      const uint8_t p = BackBuffer[y * SCREEN_W + x];
      if (colour < 0 ? p == 0 : p != colour) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
      ++b.count;
    }
  return b;
}
Box rect(int x0, int y0, int x1, int y1) { return {x0, y0, x1, y1, (x1 - x0 + 1) * (y1 - y0 + 1)}; }

// A bitmap whose pixel (x, y) is 1 + (x + 7 y) % 200, never 0.
dv::Bitmap pattern(int w, int h) {
  dv::Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.pixels()[y * w + x] = static_cast<uint8_t>(1 + (x + 7 * y) % 200);
  return b;
}
uint8_t pat(int x, int y) { return static_cast<uint8_t>(1 + (x + 7 * y) % 200); }

TEST_F(Draw, MarkerColoursGiveKindsAndAnchors) {
  const int kinds[9] = {1, 2, 3, 10, 20, 3, 6, 12, 24};
  for (int c = 247; c <= 255; ++c) {
    dv::Bitmap b = pattern(20, 2);
    b.pixels()[12] = static_cast<uint8_t>(c);
    EXPECT_EQ(ReadBitmapMarker(b.header(), 1, 20), kinds[c - 247]) << c;
    EXPECT_EQ(b.header()->kind, kinds[c - 247]);
    EXPECT_EQ(b.header()->marker, 12);
    EXPECT_EQ(b.pixels()[12], pat(13, 0)) << "the marker pixel takes its right neighbour's colour";
  }
  dv::Bitmap plain = pattern(20, 2);
  EXPECT_EQ(ReadBitmapMarker(plain.header(), 1, 20), 5);
  EXPECT_EQ(plain.header()->marker, 0);
}

TEST_F(Draw, MarkerScanStaysInsideTheBitmap) {
  // 30 pixels scanned 7 apart: 0, 7, 14, 21, 28 and no further, however
  // large the count.
  dv::Bitmap b = pattern(10, 3);
  b.pixels()[28] = 250;
  EXPECT_EQ(ReadBitmapMarker(b.header(), 7, 1000), 10);
  EXPECT_EQ(b.header()->marker, 4);
  EXPECT_EQ(b.pixels()[28], b.pixels()[21]) << "the last pixel of the scan takes the previous one's colour";
  dv::Bitmap one(1, 1);
  one.pixels()[0] = 255;
  EXPECT_EQ(ReadBitmapMarker(one.header(), 1, 5), 24);
  EXPECT_EQ(one.pixels()[0], 0);
}

TEST_F(Draw, NewBitmapsStartZeroFilled) {
  for (int high = 0; high < 2; ++high) {
    const MemHandle h = NewBitmap(33, 7, high);
    ASSERT_GT(h, 0);
    const BitmapHeader* b = dv::bitmap_of(h);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 33);
    EXPECT_EQ(b->height, 7);
    EXPECT_EQ(b->kind, 5);
    EXPECT_EQ(b->marker, 0);
    EXPECT_EQ(b->tag, 11);
    for (int i = 0; i < 33 * 7; ++i) ASSERT_EQ(bitmap_pixels(b)[i], 0);
    EXPECT_EQ((MemGetAttr(h) & MEM_LOCKED) != 0, high == 1);
    MemFree(h);
  }
  EXPECT_EQ(NewBitmap(0, 5, 0), -1);
  EXPECT_EQ(NewBitmap(5, -1, 0), -1);
  // Bad handles draw nothing.
  fill_back_buffer(0);
  BlitBitmap(0, 0, static_cast<MemHandle>(-1), 0, 0, 10, 10);
  BlitSprite(0, 0, static_cast<MemHandle>(1234), 0, 0, 10, 10);
  BlitOpaque(3, 3, static_cast<MemHandle>(-1), 0, 0, 10, 10);
  EXPECT_EQ(box_of(-1).count, 0) << "the back buffer is unchanged";
}

TEST_F(Draw, FillRectExtents) {
  struct Case {
    int x, y, w, h;
    Box want;
  };
  const Case cases[] = {
      {0, 0, 640, 480, rect(0, 0, 638, 479)},  // the right edge stops at 638, the bottom at 479
      {10, 10, 5, 1, rect(10, 10, 14, 11)},    // a height of 1 fills two rows
      {10, 10, 5, 0, rect(10, 10, 14, 10)},    // a height of 0 fills one row
      {10, 10, 0, 3, Box{}},                   // a width of 0 fills nothing
      {-5, -7, 10, 2, rect(0, 0, 9, 2)},       // x and y are first put on the screen
      {630, 470, 20, 20, rect(630, 470, 638, 479)},
      {700, 500, 5, 5, Box{}},  // put at (639, 479): no width left
      {20, 20, -3, 4, Box{}},
      {20, 20, 4, -3, Box{}},
  };
  for (const Case& c : cases) {
    fill_back_buffer(0);
    fill_rect(c.x, c.y, c.w, c.h, 9);
    EXPECT_EQ(box_of(9), c.want) << c.x << "," << c.y << "," << c.w << "," << c.h;
  }
  // The logical size does not matter.
  iLogicalWidth = 320;
  iLogicalHeight = 240;
  fill_back_buffer(0);
  fill_rect(300, 200, 400, 300, 9);
  EXPECT_EQ(box_of(9), rect(300, 200, 638, 479));
}

TEST_F(Draw, DrawRectOutlines) {
  draw_rect(10, 10, 5, 5, 9);
  EXPECT_EQ(box_of(9), (Box{10, 10, 15, 15, 20})) << "a 6 x 6 outline";
  EXPECT_EQ(px(12, 12), 0);
  fill_back_buffer(0);
  draw_rect(3, 4, 0, 0, 9);
  EXPECT_EQ(box_of(9), rect(3, 4, 3, 4));
  fill_back_buffer(0);
  draw_rect(-1, 4, 5, 5, 9);
  draw_rect(4, -1, 5, 5, 9);
  draw_rect(4, 4, -5, 5, 9);
  draw_rect(4, 4, 5, -5, 9);
  EXPECT_EQ(box_of(9).count, 0);
}

// The pixels a line sets, in drawing order.
std::vector<std::pair<int, int>> line_pixels(int x0, int y0, int x1, int y1) {
  fill_back_buffer(0);
  DrawLine(x0, y0, x1, y1, 9);
  std::vector<std::pair<int, int>> v;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (BackBuffer[y * SCREEN_W + x] == 9) v.push_back({x, y});
  return v;
}

TEST_F(Draw, LinesInEveryOctant) {
  using P = std::vector<std::pair<int, int>>;
  // Small lines worked out by hand from the error-term rule.
  EXPECT_EQ(line_pixels(10, 10, 14, 12), (P{{10, 10}, {11, 11}, {12, 11}, {13, 12}, {14, 12}}));
  EXPECT_EQ(line_pixels(10, 10, 13, 13), (P{{10, 10}, {11, 11}, {12, 12}, {13, 13}}));
  EXPECT_EQ(line_pixels(10, 10, 11, 14), (P{{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}}));
  EXPECT_EQ(line_pixels(14, 12, 10, 10), (P{{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}}));

  // Every octant: both ends, one pixel per step of the major axis, never
  // more than half a pixel from the ideal line.
  const int cx = 100, cy = 100;
  for (auto [dx, dy] : std::vector<std::pair<int, int>>{{17, 5},
                                                        {5, 17},
                                                        {-5, 17},
                                                        {-17, 5},
                                                        {-17, -5},
                                                        {-5, -17},
                                                        {5, -17},
                                                        {17, -5},
                                                        {9, 9},
                                                        {-9, 9},
                                                        {12, 0},
                                                        {0, -12}}) {
    fill_back_buffer(0);
    DrawLine(cx, cy, cx + dx, cy + dy, 9);
    const int major = std::max(std::abs(dx), std::abs(dy));
    EXPECT_EQ(box_of(9).count, major + 1) << dx << "," << dy;
    EXPECT_EQ(px(cx, cy), 9);
    EXPECT_EQ(px(cx + dx, cy + dy), 9);
    const bool ymajor = std::abs(dy) >= std::abs(dx);
    for (int k = 0; k <= major; ++k) {
      const int a = ymajor ? cy + (dy < 0 ? -k : k) : cx + (dx < 0 ? -k : k);
      const double ideal = ymajor ? cx + double(dx) * k / major : cy + double(dy) * k / major;
      int hits = 0;
      for (int m = -2; m <= 2; ++m) {
        const int b = static_cast<int>(std::lround(ideal)) + m;
        if ((ymajor ? px(b, a) : px(a, b)) == 9) {
          ++hits;
          EXPECT_LE(std::abs(b - ideal), 0.5) << dx << "," << dy << " step " << k;
        }
      }
      EXPECT_EQ(hits, 1) << dx << "," << dy << " step " << k;
    }
  }
}

TEST_F(Draw, DashedLinesSwitchEveryNinePixels) {
  DrawDashedLine(0, 5, 29, 5, 9, 10);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(px(x, 5), (x / 9) % 2 ? 10 : 9) << x;
}

TEST_F(Draw, PixelsKeepInsideScreenAndClipBox) {
  set_clip_box(10, 10, 20, 20);
  PutPixel(9, 15, 9);
  PutPixel(20, 15, 9);
  PutPixel(15, 20, 9);
  PutPixel(10, 10, 7);
  PutPixel(19, 19, 8);
  EXPECT_EQ(box_of(9).count, 0);
  EXPECT_EQ(px(10, 10), 7);
  EXPECT_EQ(px(19, 19), 8);
  reset_clip_box();
  iLogicalWidth = 320;
  iLogicalHeight = 240;
  PutPixel(320, 5, 9);
  PutPixel(5, 240, 9);
  EXPECT_EQ(box_of(9).count, 0);
  EXPECT_EQ(GetPixel(19, 19), 8);
  EXPECT_EQ(GetPixel(-1, 0), 0);
  BackBuffer[5 * SCREEN_W + 400] = 3;
  EXPECT_EQ(GetPixel(400, 5), 0) << "outside the logical screen";
}

TEST_F(Draw, SpriteClippingAtTheScreenEdges) {
  dv::Bitmap b(100, 10);
  std::memset(b.pixels(), 9, 1000);
  struct Case {
    int x, y, sx, sy, w, h;
    Box want;
  };
  const Case cases[] = {
      {600, 100, 0, 0, 100, 10, rect(600, 100, 638, 109)},  // 39 columns: one short of the edge
      {-10, 100, 0, 0, 100, 10, rect(0, 100, 89, 109)},
      {100, 475, 0, 0, 100, 10, rect(100, 475, 199, 478)},  // the last row is 478
      {100, -3, 0, 0, 100, 10, rect(100, 0, 199, 6)},
      {640, 100, 0, 0, 100, 10, Box{}},
      {-100, 100, 0, 0, 100, 10, Box{}},
      {100, 480, 0, 0, 100, 10, Box{}},
      {100, -10, 0, 0, 100, 10, Box{}},
      {100, 100, 0, 0, 500, 50, rect(100, 100, 199, 109)},   // limited to the bitmap
      {100, 100, 95, 0, 100, 10, rect(100, 100, 104, 109)},  // and to the source left in it
      {100, 100, 0, 8, 100, 10, rect(100, 100, 199, 101)},
      {100, 100, -5, 0, 10, 10, rect(105, 100, 109, 109)},  // source before the bitmap is not drawn
  };
  for (const Case& c : cases) {
    fill_back_buffer(0);
    BlitSprite(c.x, c.y, b.header(), c.sx, c.sy, c.w, c.h);
    EXPECT_EQ(box_of(9), c.want) << c.x << "," << c.y << " src " << c.sx << "," << c.sy << " " << c.w << "x" << c.h;
  }
  // Half resolution: the logical screen is 320 x 240.
  iLogicalWidth = 320;
  iLogicalHeight = 240;
  fill_back_buffer(0);
  BlitSprite(300, 235, b.header(), 0, 0, 100, 10);
  EXPECT_EQ(box_of(9), rect(300, 235, 318, 238));
}

TEST_F(Draw, SpritesSkipColourZeroMirrorAndRemap) {
  dv::Bitmap b = pattern(8, 4);
  b.pixels()[1] = 0;  // a transparent pixel at (1, 0)
  fill_back_buffer(250);
  BlitSprite(10, 10, b.header(), 0, 0, 8, 4);
  EXPECT_EQ(px(11, 10), 250);
  EXPECT_EQ(px(12, 11), pat(2, 1));

  fill_back_buffer(0);
  BlitSprite(10, 10, b.header(), 2, 1, -5, 3);  // mirrored: source column 2 lands at the right end
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(px(10 + i, 10 + j), pat(2 + 4 - i, 1 + j)) << i << "," << j;

  fill_back_buffer(0);
  SetColourRemap(2);
  BlitSprite(10, 10, b.header(), 0, 0, 8, 4);
  const uint8_t* row = shade_row(67 + 64);
  EXPECT_EQ(px(13, 12), row[pat(3, 2)]);
  ClearColourRemap();
  BlitOpaque(10, 20, b.header(), 0, 0, 8, 4);
  EXPECT_EQ(px(13, 22), pat(3, 2)) << "opaque blits are never remapped";
}

TEST_F(Draw, SpriteRowsWithScatteredHoles) {
  // Rows long enough for the several-pixels-at-once path, holes anywhere.
  dv::Bitmap b(53, 6);
  uint32_t seed = 5;
  for (int i = 0; i < 53 * 6; ++i) {
    seed = seed * 1103515245u + 12345u;
    b.pixels()[i] = (seed >> 16) % 5 < 2 ? 0 : static_cast<uint8_t>(1 + (seed >> 8) % 250);
  }
  fill_back_buffer(251);
  BlitSprite(3, 2, b.header(), 1, 0, 52, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 52; ++x) {
      const uint8_t p = b.pixels()[y * 53 + 1 + x];
      ASSERT_EQ(px(3 + x, 2 + y), p ? p : 251) << x << "," << y;
    }
}

TEST_F(Draw, TransposedBlitsEndAtTheGivenHeight) {
  // 3 wide, 2 high: source row i goes to screen column x + i, source column
  // j to row y + |height| - 3 + j.
  dv::Bitmap b = pattern(3, 2);
  BlitSprite(10, 10, b.header(), 0, 0, 2, -5);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(px(10 + i, 12 + j), pat(j, i)) << i << "," << j;
  EXPECT_EQ(box_of(-1), rect(10, 12, 11, 14));
  fill_back_buffer(0);
  BlitSprite(10, 10, b.header(), 0, 0, -2, -3);  // a transposed rectangle is not mirrored
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(px(10 + i, 10 + j), pat(j, i));
  fill_back_buffer(0);
  b.header()->marker = 4;
  BlitOpaque(14, 10, b.header(), 0, 0, 2, -3);  // the opaque blit moves by the marker
  EXPECT_EQ(px(10, 10), pat(0, 0));
  EXPECT_EQ(px(11, 12), pat(2, 1));
}

TEST_F(Draw, OpaqueBlitsCopyEveryPixelAtTheMarker) {
  dv::Bitmap b = pattern(6, 3);
  b.pixels()[0] = 0;
  b.header()->marker = 2;
  fill_back_buffer(250);
  BlitOpaque(20, 20, b.header(), 0, 0, 6, 3);
  EXPECT_EQ(px(18, 20), 0) << "colour 0 is copied too";
  EXPECT_EQ(px(23, 22), pat(5, 2));
  EXPECT_EQ(px(24, 22), 250);
  EXPECT_EQ(px(17, 20), 250);
}

TEST_F(Draw, BitmapsOfOtherKindsDrawScaledAroundTheirMarker) {
  // A colour-250 marker at x = 12: kind 10, drawn at half size with the
  // marker on the given x.
  dv::Bitmap b = pattern(40, 20);
  b.pixels()[12] = 250;
  ASSERT_EQ(ReadBitmapMarker(b.header(), 1, 40), 10);
  ASSERT_EQ(b.header()->marker, 12);
  BlitBitmap(200, 100, b.header(), 0, 0, 40, 20);
  EXPECT_EQ(box_of(-1), rect(194, 100, 213, 109));
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 20; ++i) ASSERT_EQ(px(194 + i, 100 + j), b.pixels()[(2 * j) * 40 + 2 * i]) << i << "," << j;

  // BlitScaledXY with 512 halves a kind-5 bitmap and quarters a kind-10 one.
  dv::Bitmap c = pattern(40, 20);
  fill_back_buffer(0);
  BlitScaledXY(10, 10, c.header(), 0, 0, 40, 20, 512);
  EXPECT_EQ(box_of(-1), rect(10, 10, 29, 19));
  EXPECT_EQ(px(11, 11), pat(2, 2));
  c.header()->kind = 10;
  fill_back_buffer(0);
  BlitScaledXY(10, 10, c.header(), 0, 0, 40, 20, 512);
  EXPECT_EQ(box_of(-1), rect(10, 10, 19, 14));
  EXPECT_EQ(px(11, 11), pat(4, 4));

  // A negative factor asks for the filtered reduction.
  fill_back_buffer(0);
  c.header()->kind = 5;
  BlitScaled(10, 10, c.header(), 0, 0, 40, 20, -0x20000, 0x20000);
  const uint8_t want = blend(blend(pat(6, 4), pat(7, 4)), blend(pat(6, 5), pat(7, 5)));
  EXPECT_EQ(px(13, 12), want);

  // Kind 0 (or a factor of 0) draws nothing.
  fill_back_buffer(0);
  c.header()->kind = 0;
  BlitBitmap(10, 10, c.header(), 0, 0, 40, 20);
  BlitScaled(10, 10, b.header(), 0, 0, 40, 20, 0, 0x10000);
  EXPECT_EQ(box_of(-1).count, 0);
}

TEST_F(Draw, ScaledBlitsClipAtEveryEdge) {
  dv::Bitmap b = pattern(64, 64);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-20, -20}, {620, 460}, {-63, 200}, {300, -63}, {639, 479}}) {
    fill_back_buffer(0);
    BlitScaled(x, y, b.header(), 0, 0, 64, 64, 0x8000, 0x8000);  // twice the size
    Box got = box_of(-1);
    if (got.count) {
      EXPECT_GE(got.x0, 0);
      EXPECT_GE(got.y0, 0);
      EXPECT_LE(got.x1, 638);
      EXPECT_LE(got.y1, 478);
    }
  }
  // Off the left edge the source start moves on by the cut's scaled length.
  fill_back_buffer(0);
  BlitScaled(-10, 0, b.header(), 0, 0, 64, 64, 0x8000, 0x8000);
  EXPECT_EQ(px(0, 0), pat(5, 0));
  EXPECT_EQ(px(1, 2), pat(5, 1));
  // ... and the sampling starts again from there: at 1.5 a step and one
  // column cut, the columns 3 4 6 7 (not 2 4 5 7, the uncut sampling's).
  // Likewise for a row cut off the top.
  fill_back_buffer(0);
  BlitScaled(-1, 0, b.header(), 1, 0, 8, 4, 0x18000, 0x10000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(px(i, 0), pat(std::vector<int>{3, 4, 6, 7}[i], 0)) << i;
  fill_back_buffer(0);
  BlitScaled(0, -1, b.header(), 0, 1, 4, 8, 0x10000, 0x18000);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(px(0, j), pat(0, std::vector<int>{3, 4, 6, 7}[j])) << j;
}

TEST_F(Draw, ShadeRectKeepsColour254) {
  fill_back_buffer(100);
  BackBuffer[12 * SCREEN_W + 12] = 254;
  shade_rect(10, 10, 5, 5, 13);
  EXPECT_EQ(px(12, 12), 254);
  EXPECT_EQ(px(10, 10), shade_row(13)[100]);
  EXPECT_EQ(px(14, 14), shade_row(13)[100]);
  EXPECT_EQ(px(15, 14), 100);
  EXPECT_EQ(px(14, 15), 100);
  // A negative corner moves to 0 without shrinking; rows past the table are
  // clamped to it.
  fill_back_buffer(100);
  shade_rect(-5, -5, 3, 3, 99999);
  EXPECT_EQ(px(2, 2), shade_row(SHADE_ROWS - 1)[100]);
  EXPECT_EQ(px(3, 2), 100);
  shade_rect(635, 475, 50, 50, -7);
  EXPECT_EQ(px(639, 479), 100) << "row -7 is row 0, the identity";
}

TEST_F(Draw, BevelAndShadedBoxes) {
  fill_back_buffer(20);
  draw_bevel_box(4, 4, 20, 12, 10);
  draw_shaded_box(32, 4, 20, 12, 13);
  fFullRes = 0;
  draw_bevel_box(4, 22, 20, 12, 10);
  draw_shaded_box(32, 22, 20, 12, 13);
  EXPECT_GOLDEN("boxes", 0, 0, 56, 38);
}

TEST_F(Draw, GrabPadsOutsideTheScreen) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) BackBuffer[y * SCREEN_W + x] = static_cast<uint8_t>(1 + x + 4 * y);
  const BitmapHeader* g = dv::bitmap_of(GrabScreenRect(-2, -1, 5, 3));
  ASSERT_NE(g, nullptr);
  const uint8_t want[15] = {0, 0, 0, 0, 0,  //
                            0, 0, 1, 2, 3,  //
                            0, 0, 5, 6, 7};
  EXPECT_EQ(std::vector<uint8_t>(bitmap_pixels(g), bitmap_pixels(g) + 15), std::vector<uint8_t>(want, want + 15));
  BackBuffer[479 * SCREEN_W + 639] = 77;
  const BitmapHeader* e = dv::bitmap_of(GrabScreenRect(638, 478, 4, 4));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(bitmap_pixels(e)[1 * 4 + 1], 77);
  EXPECT_EQ(bitmap_pixels(e)[3 * 4 + 3], 0);
}

TEST_F(Draw, ZoomsPresentEveryStep) {
  dv::Bitmap pic = pattern(32, 16);
  const int before = hb().presents();
  ZoomBitmapIn(100, 100, pic.header(), 0, 0, 32, 16, nullptr, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(hb().presents() - before, 8);
  EXPECT_EQ(px(100, 100), pat(0, 0));
  EXPECT_EQ(px(131, 115), pat(31, 15));

  // A box grows from its centre over the saved background and closes back to
  // it; the picture zoom on handles draws its background back at the end.
  // Black pixels of a background come back too, and so does the box's last
  // row (y + h + 1: its bottom edge is a fill of two rows).
  for (const int ground : {3, 0}) {
    fill_back_buffer(ground);
    const MemHandle saved = GrabScreenRect(199, 199, 43, 23);
    const int mid = hb().presents();
    zoom_open_box(200, 200, 40, 20, 10, saved);
    EXPECT_EQ(hb().presents() - mid, 8);
    EXPECT_EQ(px(210, 210), 10);
    zoom_close_box(200, 200, 40, 20, 10, saved);
    EXPECT_EQ(hb().presents() - mid, 17);
    for (int y = 199; y < 222; ++y)
      for (int x = 199; x < 242; ++x) ASSERT_EQ(px(x, y), ground) << x << "," << y;
    const MemHandle bg = GrabScreenRect(0, 0, 64, 64);
    const MemHandle ph = NewBitmap(8, 8, 0);
    std::memset(static_cast<uint8_t*>(MemDeref(ph)) + 10, 9, 64);
    ZoomBitmapOut(20, 20, ph, 0, 0, 8, 8, bg, 0, 0, 0, 0, 64, 64);
    EXPECT_EQ(hb().presents() - mid, 26);
    EXPECT_EQ(box_of(9).count, 0) << ground;
    for (MemHandle h : {saved, bg, ph}) MemFree(h);
  }
}

TEST_F(Draw, PutPcxIsReadByImageMagick) {
  for (int i = 0; i < 256; ++i) Palette[i] = testfont::palette()[i];
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) BackBuffer[y * SCREEN_W + x] = static_cast<uint8_t>((x * 3 + y * 5) & 0xFF);
  // An odd width is written one pixel wider; a rectangle past the buffer's
  // edge is padded with 0.
  struct Case {
    int x, y, w, h;
  };
  for (const Case& c : {Case{5, 7, 13, 9}, Case{634, 476, 9, 6}}) {
    PutPCX(c.x, c.y, c.w, c.h, "shots\\shot.pcx");
    const std::string file = path("shots/shot.pcx");
    std::string out;
    ASSERT_EQ(testkit::run("identify -format '%w %h' " + file, &out), 0) << out;
    const int w2 = (c.w + 1) & ~1;
    EXPECT_EQ(out, std::to_string(w2) + " " + std::to_string(c.h));
    ASSERT_EQ(testkit::run("convert " + file + " -depth 8 rgb:" + path("shot.rgb"), &out), 0) << out;
    const std::vector<uint8_t> rgb = testkit::read_file(path("shot.rgb"));
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w2) * c.h * 3);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < w2; ++x) {
        const int sx = c.x + x, sy = c.y + y;
        const uint8_t p = sx < 640 && sy < 480 ? BackBuffer[sy * SCREEN_W + sx] : 0;
        const uint8_t* got = &rgb[(static_cast<size_t>(y) * w2 + x) * 3];
        ASSERT_EQ(got[0], Palette[p].r) << x << "," << y;
        ASSERT_EQ(got[1], Palette[p].g) << x << "," << y;
        ASSERT_EQ(got[2], Palette[p].b) << x << "," << y;
      }
  }
  // And the game's own reader gets the same indexes back.
  dv::Bitmap back = dv::load_picture("shots\\shot.pcx", true, false);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.width(), 10);
  EXPECT_EQ(back.pixels()[0], BackBuffer[476 * SCREEN_W + 634]);
  EXPECT_EQ(back.pixels()[6], 0);
}

TEST_F(Draw, PutPcxFailsFatallyWhenItCannotWrite) {
  testkit::write_file(path("blocker"), std::string("x"));
  EXPECT_THROW(PutPCX(0, 0, 4, 4, "blocker\\shot.pcx"), dv::FatalError);
}

TEST_F(Draw, PicturesComeThroughTheResourceTable) {
  // 3 x 2 picture, bytes per line 4.
  uint8_t img[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(host::write_pcx8(path("p.pcx"), img, 3, 2, 3, testfont::palette()));
  dv::Bitmap rows = dv::load_picture("P.PCX", true, false);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows.width(), 4);
  EXPECT_EQ(rows.height(), 2);
  EXPECT_EQ(std::vector<uint8_t>(rows.pixels(), rows.pixels() + 8), (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
  ASSERT_TRUE(host::write_pcx8(path("q.pcx"), img, 3, 2, 3, testfont::palette()));
  dv::Bitmap cols = dv::load_picture("q.pcx", true, true);
  ASSERT_TRUE(cols);
  EXPECT_EQ(cols.width(), 2);
  EXPECT_EQ(cols.height(), 4);
  EXPECT_EQ(std::vector<uint8_t>(cols.pixels(), cols.pixels() + 8), (std::vector<uint8_t>{1, 4, 2, 5, 3, 6, 0, 0}));
  EXPECT_FALSE(dv::load_picture("missing.pcx", true, false));
  testkit::write_file(path("bad.pcx"), std::string(100, 'x'));
  EXPECT_FALSE(dv::load_picture("bad.pcx", true, false));
  EXPECT_EQ(FileExists("P.PCX"), 1);
  EXPECT_EQ(FileExists("missing.pcx"), 0);
}

}  // namespace

// The thing-animation viewer: the first kind with a file, kind steps with
// their wraps, sequence and direction steps that skip missing files, the
// pace, play all, and closing and opening again.
#include "platform/flc_writer.h"
#include "engine3d/thing_viewer.h"
#include "things_fixture.h"
#include "ui/menu.h"

namespace {

class ThingViewer : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    items_.assign(16, MenuItem{});
    table_.assign(100, MenuDesc{nullptr, 0});
    table_[MENU_THING_VIEWER] = {items_.data(), 16};
    SetMenuTable(table_.data(), 100);
  }
  void TearDown() override {
    CloseThingAnimViewer(0, 0);
    SetMenuTable(nullptr, 0);
    ThingsFixture::TearDown();
  }
  // things/<stem>/<stem><s><d>.FLC of `frames` frames for a kind.
  void put(int32_t kind, int s, int d, int frames = 3) {
    const std::string stem = thing_type_name(kind);
    testkit::run("mkdir -p '" + path("things/" + stem) + "'");
    dv::FlcWriter w(8, 6, 70);
    for (int f = 0; f < frames; ++f) w.add_frame(std::vector<uint8_t>(48, static_cast<uint8_t>(f + 1)));
    testkit::write_file(path("things/" + stem + "/" + stem + ANIM_SEQ_LETTERS[s] + ViewerDirectionLetters[d] + ".FLC"),
                        w.finish());
  }
  std::vector<MenuItem> items_;
  std::vector<MenuDesc> table_;
};

TEST_F(ThingViewer, KindStepsWrapAndSkipKindsWithoutTheFile) {
  put(17, 0, 0);
  put(149, 0, 0);
  put(520, 0, 0);
  // The menu table's frame zooms and pauses: the viewer keeps both.
  items_[0].flags = MF_ZOOM | MF_PAUSE;
  InitThingAnimViewer();
  const uint32_t flags = items_[0].flags;
  EXPECT_EQ(flags, MF_ZOOM | MF_PAUSE);
  EXPECT_EQ(thingViewer.kind, 17);                                            // the first kind from 15 with the file
  const RegionHandler close = items_[10].handler, paint = items_[0].handler;  // read by value: packed items
  const int32_t key = items_[10].key;
  EXPECT_EQ(close, &CloseThingAnimViewer);
  EXPECT_EQ(key, 0x1B);
  EXPECT_EQ(paint, &PaintThingAnimViewer);
  ViewerNextKind(0, 0);
  EXPECT_EQ(thingViewer.kind, 149);
  ViewerNextKind(0, 0);
  EXPECT_EQ(thingViewer.kind, 520);
  ViewerNextKind(0, 0);
  EXPECT_EQ(thingViewer.kind, 17);  // wraps to the first from 15
  ViewerPrevKind(0, 0);
  EXPECT_EQ(thingViewer.kind, 149);  // below 15 comes 149, not the last kind
  EXPECT_STREQ(thingViewer.fileName, "things\\BST149\\BST149S0.FLC");
}

TEST_F(ThingViewer, SequenceAndDirectionStepsSkipMissingFiles) {
  put(15, 0, 0);
  put(15, 0, 3);  // "S7": directions 3 and 5 (rotation 3 from both sides)
  put(15, 4, 2);  // "F5": directions 2 and 6
  InitThingAnimViewer();
  const int expect[] = {3, 5, 0};
  for (int d : expect) {
    ViewerNextDirection(0, 0);
    EXPECT_EQ(thingViewer.direction, d);
  }
  ViewerPrevDirection(0, 0);
  EXPECT_EQ(thingViewer.direction, 5);
  // Sequence 'F' has no file for direction 5: its first direction with one.
  ViewerNextSequence(0, 0);
  EXPECT_EQ(thingViewer.sequence, 4);
  EXPECT_EQ(thingViewer.direction, 2);
  EXPECT_STREQ(thingViewer.fileName, "things\\GARGL1\\GARGL1F5.FLC");
  ViewerNextSequence(0, 0);
  EXPECT_EQ(thingViewer.sequence, 0);
  EXPECT_EQ(thingViewer.direction, 0);
  ViewerPrevSequence(0, 0);
  EXPECT_EQ(thingViewer.sequence, 4);
  EXPECT_EQ(viewer_rotation(6), 2);
  EXPECT_EQ(viewer_rotation(7), 1);
}

TEST_F(ThingViewer, PaceOnceLoopedAndTheFrameStep) {
  put(15, 0, 0, 3);
  InitThingAnimViewer();
  EXPECT_EQ(thingViewer.interval, 1);
  ViewerFaster(0, 0);
  EXPECT_EQ(thingViewer.interval, 1);  // never below one tick
  for (int i = 0; i < 20; ++i) ViewerSlower(0, 0);
  EXPECT_EQ(thingViewer.interval, 0x8000);
  ViewerFaster(0, 0);
  EXPECT_EQ(thingViewer.interval, 0x4000);
  // Once: frames 1, 2, then the end is reported and the last frame held.
  EXPECT_FALSE(ViewerAnimStep());
  EXPECT_FALSE(ViewerAnimStep());
  EXPECT_TRUE(ViewerAnimStep());
  // Looped: back to the first frame.
  ViewerPlayLooped(0, 0);
  EXPECT_FALSE(ViewerAnimStep());
  int32_t h = 0, w = 0;
  ViewerFrameSize(&h, &w);  // the FLC is 8 wide and 6 high
  EXPECT_EQ(h, 6);
  EXPECT_EQ(w, 8);
}

TEST_F(ThingViewer, PlayAllRunsThroughTheDirectionsAndClosingStartsOver) {
  put(15, 0, 1);
  put(15, 0, 4);
  put(15, 3, 0);
  put(18, 0, 0);
  InitThingAnimViewer();
  EXPECT_EQ(thingViewer.kind, 18);  // kind 15 has no file of sequence 0, direction 0
  ViewerPrevKind(0, 0);
  ViewerPrevKind(0, 0);
  EXPECT_EQ(thingViewer.kind, 18);  // nothing else has that file
  ViewerNextSequence(0, 0);
  EXPECT_EQ(thingViewer.kind, 18);
  EXPECT_EQ(thingViewer.sequence, 0);  // kind 18 has no other sequence
  thingViewer.kind = 15;
  thingViewer.sequence = 3;
  ViewerPlayAll(0, 0);
  EXPECT_EQ(thingViewer.autoRun, 1);
  EXPECT_EQ(thingViewer.playMode, 32);
  EXPECT_EQ(thingViewer.sequence, 0);
  EXPECT_EQ(thingViewer.direction, 1);  // the first direction of sequence 0 with a file
  CloseThingAnimViewer(0, 0);
  EXPECT_EQ(thingViewer.anim, -1);
  InitThingAnimViewer();
  EXPECT_NE(thingViewer.anim, -1);
}

}  // namespace

#include <algorithm>
#include <array>

#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace {

// The viewer painted over the demo installation: the goblin's first kind,
// the picture in the view area, its frames advancing with the clock, and
// the texts of the file and the values.
class ThingViewerPaint : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "'"), 0);
    CloseCachedFiles();
    InitFileCache();
    dv::reset_res_registry();
    dv::reset_string_table();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    install_ida_resource_type();
    dv::reset_text_state();
    use_formula_colour_tables();
    reset_clip_box();
    fill_back_buffer(0);
    items_.assign(16, MenuItem{});
    table_.assign(100, MenuDesc{nullptr, 0});
    table_[MENU_THING_VIEWER] = {items_.data(), 16};
    SetMenuTable(table_.data(), 100);
  }
  void TearDown() override {
    CloseThingAnimViewer(0, 0);
    SetMenuTable(nullptr, 0);
    dv::reset_things();
    dv::reset_text_state();
    MemShutdown();
    CloseCachedFiles();
    dv::reset_res_registry();
    dv::reset_string_table();
    TempInstall::TearDown();
  }
  static int lit(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += BackBuffer[y * 640 + x] != 0;
    return n;
  }
  std::vector<MenuItem> items_;
  std::vector<MenuDesc> table_;
};

TEST_F(ThingViewerPaint, TheFirstCreaturePlaysInTheViewArea) {
  // The first kind with FLC sequences is the demo's gargoyle.
  InitThingAnimViewer();
  ASSERT_EQ(thingViewer.kind, 15);
  EXPECT_STREQ(thingViewer.fileName, "things\\GARGL1\\GARGL1S0.FLC");
  ViewerNextSequence(0, 0);  // the walk
  ViewerPlayLooped(0, 0);
  std::vector<int> frames;
  for (int i = 0; i < 10; ++i) {
    hb().advance_ms(2 * 55);
    PaintThingAnimViewer(0, 0);
    const auto* o = static_cast<const AnimObject*>(MemDeref(thingViewer.anim));
    frames.push_back(o->frame);
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1, 2}));
  // The figure stands in the view area (item 1 at 20, 10, 510 x 360); the
  // texts fill item 14 and the captions item 15.
  EXPECT_GT(lit(20, 10, 530, 370), 500);
  EXPECT_GT(lit(343, 370, 493, 430), 50);
  EXPECT_GT(lit(22, 370, 110, 430), 50);
}

// The lit pixels' bounds in a rectangle: {left, top, right, bottom}, right
// and bottom exclusive; all 0 when nothing is lit.
std::array<int, 4> bounds(int x0, int y0, int x1, int y1) {
  std::array<int, 4> b{x1, y1, x0, y0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (BackBuffer[y * 640 + x] != 0)
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
  return b[0] < b[2] ? b : std::array<int, 4>{};
}

TEST_F(ThingViewerPaint, TheFigureKeepsItsScaleKindAndTheTextsTheirFont) {
  InitThingAnimViewer();
  ViewerNextDirection(0, 0);  // a side view, its marker off the frame's middle
  PaintThingAnimViewer(0, 0);
  const auto* o = static_cast<const AnimObject*>(MemDeref(thingViewer.anim));
  const auto* frame = static_cast<const BitmapHeader*>(MemDeref(o->frameBitmap));
  ASSERT_EQ(frame->kind, 6);  // the demo's creatures are drawn at 5/6
  // The frame's figure as stored: each row a column of the sprite.
  int first = frame->height, last = -1, top = frame->width, bottom = -1;
  for (int r = 0; r < frame->height; ++r)
    for (int c = 0; c < frame->width; ++c)
      if (bitmap_pixels(frame)[r * frame->width + c]) {
        first = std::min(first, r), last = std::max(last, r);
        top = std::min(top, c), bottom = std::max(bottom, c);
      }
  ASSERT_GE(last, 0);
  // Twice the size the scale kind gives (10/6 of the stored pixels), the
  // marker on the view area's centre (item 1 at 20, 10, 510 x 360 in the
  // frame at 40, 10), the feet 20 pixels above the area's bottom (380).
  const auto fig = bounds(60, 0, 570, 360);
  const int cx = 60 + 510 / 2;
  EXPECT_NEAR(fig[2] - fig[0], (last - first + 1) * 10 / 6, 2);
  EXPECT_NEAR(fig[3] - fig[1], (bottom - top + 1) * 10 / 6, 2);
  EXPECT_NEAR(fig[0], cx - (frame->marker - first) * 10 / 6, 2);
  EXPECT_EQ(fig[3], 360);
  // Direction 5 shows direction 3's side mirrored about the marker.
  ViewerNextDirection(0, 0);
  ViewerNextDirection(0, 0);
  ASSERT_EQ(thingViewer.direction, 3);
  fill_back_buffer(0);
  PaintThingAnimViewer(0, 0);
  const auto side = bounds(60, 0, 570, 360);
  ViewerNextDirection(0, 0);
  ViewerNextDirection(0, 0);
  ASSERT_EQ(thingViewer.direction, 5);
  fill_back_buffer(0);
  PaintThingAnimViewer(0, 0);
  const auto mirrored = bounds(60, 0, 570, 360);
  EXPECT_NEAR(mirrored[2] - cx, cx - side[0], 2);
  EXPECT_NEAR(cx - mirrored[0], side[2] - cx, 2);
  // The file name and the values in the captions' font, 6, inside the
  // frame (40..590) and clear of the step buttons' column (ending at 311).
  const auto name = bounds(312, 381, 640, 400);
  SetFont(6);
  EXPECT_NEAR(name[2] - name[0], TextWidth(thingViewer.fileName), 2);
  // Every kind's file name reads whole in it, inside the frame.
  const int32_t first_kind = thingViewer.kind;
  do {
    SCOPED_TRACE(thingViewer.fileName);
    fill_back_buffer(0);
    PaintThingAnimViewer(0, 0);
    const auto texts = bounds(312, 374, 640, 440);
    EXPECT_GT(texts[0], 312);
    EXPECT_LE(texts[2], 588);
    ViewerNextKind(0, 0);
  } while (thingViewer.kind != first_kind);
}

}  // namespace

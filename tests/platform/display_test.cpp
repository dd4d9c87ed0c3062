// Palettes, fades, the logical screen and presentation, in the window and in
// full screen.
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "shell/app.h"
#include "platform/display.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/log.h"
#include "testkit/testkit.h"
#include "platform/services/scenes.h"
#include "testkit/service_bases.h"

namespace {

class Display : public testkit::TempInstall {
 protected:
  // A palette file whose entry i is (i, 255 - i, i / 2), entry 0 white.
  std::vector<uint8_t> col_file(size_t size = 776) {
    std::vector<uint8_t> f(size, 0);
    for (int i = 0; i < 256 && 8 + i * 3 + 2 < int(size); ++i) {
      f[8 + i * 3] = uint8_t(i);
      f[8 + i * 3 + 1] = uint8_t(255 - i);
      f[8 + i * 3 + 2] = uint8_t(i / 2);
    }
    if (size >= 11) f[8] = f[9] = f[10] = 255;
    return f;
  }
  void write_palette(const std::string& name, const std::vector<uint8_t>& f) {
    testkit::run("mkdir -p '" + path("graphics") + "'");
    testkit::write_file(path("graphics/" + name + ".col"), f);
  }
};

TEST_F(Display, PaletteShowsEntryZeroBlackAndTheLastWhite) {
  write_palette("test", col_file());
  load_palette("test");
  EXPECT_EQ(Palette[0].r, 255);  // as loaded, kept for fades
  const auto& shown = hb().palette();
  EXPECT_EQ(shown[0].r, 0);
  EXPECT_EQ(shown[0].g, 0);
  EXPECT_EQ(shown[255].r, 255);
  EXPECT_EQ(shown[255].g, 255);
  EXPECT_EQ(shown[255].b, 255);
  EXPECT_EQ(shown[100].g, 155);
  EXPECT_EQ(std::memcmp(shown_palette(), shown.data(), 768), 0);
}

TEST_F(Display, MissingOrShortPaletteIsFatal) {
  for (size_t size : {size_t(0), size_t(775)}) {
    if (size) write_palette("short", col_file(size));
    try {
      load_palette("short");
      FAIL() << size;
    } catch (const dv::FatalError& e) {
      EXPECT_STREQ(e.what(), "Palette not found: graphics\\short.col") << size;
    }
  }
  write_palette("short", col_file(776));
  EXPECT_NO_THROW(load_palette("short"));
}

TEST_F(Display, FadesShowTheirNumberOfPalettes) {
  write_palette("test", col_file());
  load_palette("test");
  struct Case {
    int time;
    size_t palettes;
  } cases[] = {{31, 1}, {32, 2}, {64, 3}, {500, 16}, {0x10040, 3}};  // time taken as 16 bits
  for (const auto& c : cases) {
    hb().set_palette_recording(true);
    fade_out(c.time);
    ASSERT_EQ(hb().recorded_palettes().size(), c.palettes) << c.time;
    const auto& last = hb().recorded_palettes().back();
    EXPECT_EQ(last[100].g, 0) << c.time;
    EXPECT_EQ(last[255].r, 255) << "the last entry stays white";
    EXPECT_TRUE(is_faded_out());
    // A second fade-out before a fade-in does nothing.
    fade_out(c.time);
    EXPECT_EQ(hb().recorded_palettes().size(), c.palettes);

    hb().set_palette_recording(true);
    fade_in(c.time);
    ASSERT_EQ(hb().recorded_palettes().size(), c.palettes) << c.time;
    EXPECT_EQ(hb().recorded_palettes().back()[100].g, 155);
    EXPECT_FALSE(is_faded_out());
    fade_in(c.time);
    EXPECT_EQ(hb().recorded_palettes().size(), c.palettes);
  }
  // fade_out(64) shows k = 2, 1, 0 of 2: the middle one is half the palette.
  hb().set_palette_recording(true);
  fade_out(64);
  EXPECT_EQ(hb().recorded_palettes()[1][100].g, 155 / 2);
  EXPECT_EQ(hb().recorded_palettes()[0][100].g, 155);
}

TEST_F(Display, LogicalSizeFollowsTheClientArea) {
  struct Case {
    int cw, ch, lw, lh;
  } cases[] = {{800, 600, 640, 480},  {1024, 500, 640, 312}, {640, 480, 640, 480}, {320, 200, 320, 200},
               {500, 1000, 240, 480}, {1280, 960, 640, 480}, {0, 0, 640, 480}};
  for (const auto& c : cases) {
    int lw, lh;
    logical_size_for_client(c.cw, c.ch, lw, lh);
    EXPECT_EQ(lw, c.lw) << c.cw << "x" << c.ch;
    EXPECT_EQ(lh, c.lh) << c.cw << "x" << c.ch;
  }
  // The window's full resolution takes it from the client area.
  hb().set_client_size(1024, 500);
  set_half_resolution();
  set_full_resolution();
  EXPECT_EQ(iLogicalWidth, 640);
  EXPECT_EQ(iLogicalHeight, 312);
}

int g_modal_menus = 0;
int g_resizes = 0, g_last_full = -1;

TEST_F(Display, HalfResolutionIsShownDoubledAndRefusedUnderAModalMenu) {
  display_hooks().modal_menu_count = [] { return g_modal_menus; };
  static struct : testkit::ScenesBase {
    void ResizeView(int, int) override { ++g_resizes; }
    void ResolutionChanged(int full) override { g_last_full = full; }
  } view;
  set_scenes(&view);
  g_modal_menus = 1;
  set_half_resolution();
  EXPECT_EQ(fFullRes, 1);
  g_modal_menus = 0;
  g_resizes = 0;
  set_half_resolution();
  EXPECT_EQ(fFullRes, 0);
  EXPECT_EQ(iLogicalWidth, 320);
  EXPECT_EQ(iLogicalHeight, 240);
  EXPECT_EQ(g_resizes, 1);
  EXPECT_EQ(g_last_full, 0);
  set_half_resolution();  // already there
  EXPECT_EQ(g_resizes, 1);

  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) BackBuffer[y * 640 + x] = uint8_t(x + y);
  present_frame();
  const auto& f = hb().last_frame();
  for (int y : {0, 1, 100, 479})
    for (int x : {0, 1, 333, 639}) ASSERT_EQ(f[y * 640 + x], uint8_t(x / 2 + y / 2)) << x << "," << y;

  // A rectangle: doubled onto the screen, or copied as it is when asked.
  clear_back_buffer();
  present_frame();
  std::memset(BackBuffer + 10 * 640 + 20, 9, 5);
  present_rect(0, 20, 10, 5, 1, 0);
  EXPECT_EQ(f[20 * 640 + 40], 9);
  EXPECT_EQ(f[21 * 640 + 49], 9);
  EXPECT_EQ(f[20 * 640 + 50], 0);
  EXPECT_EQ(f[10 * 640 + 20], 0);
  present_rect(0, 20, 10, 5, 1, 1);
  EXPECT_EQ(f[10 * 640 + 24], 9);
  EXPECT_EQ(f[11 * 640 + 24], 0);

  set_full_resolution();
  EXPECT_EQ(fFullRes, 1);
  EXPECT_EQ(iLogicalWidth, 640);
  EXPECT_EQ(g_last_full, 1);
}

TEST_F(Display, FullScreenAndBack) {
  copy_from_demo();
  init_display(1);
  fill_back_buffer(5);
  ToggleFullScreen();
  EXPECT_EQ(iDisplayMode, 1);
  EXPECT_TRUE(hb().fullscreen());
  EXPECT_FALSE(hb().system_cursor_shown());
  int presents = hb().presents();
  present_frame();
  EXPECT_EQ(hb().presents(), presents + 1);
  EXPECT_EQ(hb().last_frame()[1234], 5);
  // Rectangles are a window affair.
  present_rect(0, 0, 0, 10, 10, 0);
  EXPECT_EQ(hb().presents(), presents + 1);
  // A palette loaded in full screen reaches the screen, forced entries too.
  load_palette("default");
  EXPECT_EQ(hb().palette()[0].r, 0);
  EXPECT_EQ(hb().palette()[255].b, 255);

  ToggleFullScreen();
  EXPECT_EQ(iDisplayMode, 0);
  EXPECT_FALSE(hb().fullscreen());
  EXPECT_TRUE(hb().system_cursor_shown());
  EXPECT_EQ(hb().presents(), presents + 2);  // the window is shown again at once

  // A display without full screen keeps the window and the game going.
  hb().set_fullscreen_refused(true);
  ToggleFullScreen();
  EXPECT_EQ(iDisplayMode, 0);
  EXPECT_FALSE(hb().fullscreen());
  present_frame();
  EXPECT_EQ(hb().presents(), presents + 3);
}

// In full screen at half resolution only the 3D view is shown, doubled;
// the panels around it (drawn at full size, beyond the half screen) stay as
// the screen showed them, not covered by the rest of the half screen.
TEST_F(Display, HalfResolutionFullScreenShowsTheViewDoubled) {
  copy_from_demo();
  init_display(1);
  static testkit::ScenesBase view;
  SceneService* const before = set_scenes(&view);
  const ViewRectangle kept = ViewRect;
  ToggleFullScreen();
  ASSERT_EQ(iDisplayMode, 1);
  fill_back_buffer(5);  // the panels, shown at full resolution
  present_frame();
  set_half_resolution();
  ASSERT_EQ(fFullRes, 0);
  struct Case {
    ViewRectangle view;
  } cases[] = {{{0, 32, 320, 168}}, {{0, 0, 320, 200}}};
  for (const auto& c : cases) {
    ViewRect = c.view;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) BackBuffer[y * 640 + x] = uint8_t(10 + (x + y) % 200);
    present_frame();
    const auto& f = hb().last_frame();
    const int top = 2 * c.view.y, bottom = 2 * (c.view.y + c.view.height);
    for (int y : {0, 1, 63, 64, 65, 398, 399, 400, 401, 479})
      for (int x : {0, 1, 333, 639}) {
        const int want = y >= top && y < bottom ? 10 + (x / 2 + y / 2) % 200 : 5;
        ASSERT_EQ(f[y * 640 + x], want) << c.view.y << ": " << x << "," << y;
      }
  }
  set_full_resolution();
  ToggleFullScreen();
  ViewRect = kept;
  set_scenes(before);
}

TEST_F(Display, LostFullScreenCostsOneFrameAndGetsItsPaletteBack) {
  copy_from_demo();
  init_display(1);
  ToggleFullScreen();
  ASSERT_EQ(iDisplayMode, 1);
  int presents = hb().presents(), palettes = hb().palette_sets();
  hb().set_display_lost(true);
  hb().set_restore_fails(true);
  present_frame();  // lost, and the restore fails: nothing shown
  EXPECT_EQ(hb().presents(), presents);
  EXPECT_EQ(hb().restores(), 1);
  EXPECT_EQ(hb().palette_sets(), palettes);
  hb().set_restore_fails(false);
  present_frame();  // restored, palette rebuilt, frame still skipped
  EXPECT_EQ(hb().presents(), presents);
  EXPECT_EQ(hb().restores(), 2);
  EXPECT_EQ(hb().palette_sets(), palettes + 1);
  present_frame();
  EXPECT_EQ(hb().presents(), presents + 1);

  // Switched away and back: activation takes the screen again.
  hb().set_fullscreen(false);
  main_wnd_proc({host::EventType::Activate, 1, 0});
  EXPECT_TRUE(hb().fullscreen());
}

TEST_F(Display, CapturedFramesShowThePaletteAndAFade) {
  testkit::write_file(path("dvsetup.cfg"), "");
  copy_from_demo();
  static NullDomainScreen bare;  // a bare first screen
  set_domain_screen(&bare);
  ASSERT_EQ(init_application("X"), 1);
  auto col = testkit::read_file(path("graphics/default.col"));
  ASSERT_EQ(col.size(), 776u);
  fill_back_buffer(40);
  uint32_t now = hb().ticks_since_start();
  host::hooks().dumps = {{now + 1, path("faded.pcx")}, {now + 2, path("shown.pcx")}};
  // Faded out for a scene load: the frame shows black, the end of the
  // tick fades in, the next frame shows the palette.
  fade_out(500);
  iSceneFade = 2;
  FrameTick();
  EXPECT_EQ(iSceneFade, 0);
  FrameTick();
  auto faded = testkit::read_file(path("faded.pcx"));
  auto shown = testkit::read_file(path("shown.pcx"));
  ASSERT_GT(faded.size(), 769u);
  ASSERT_GT(shown.size(), 769u);
  const uint8_t* fp = faded.data() + faded.size() - 768;
  const uint8_t* sp = shown.data() + shown.size() - 768;
  for (int i = 0; i < 255; ++i) ASSERT_EQ(fp[i * 3] | fp[i * 3 + 1] | fp[i * 3 + 2], 0) << i;
  EXPECT_EQ(fp[255 * 3], 255);
  for (int i = 1; i < 255; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(sp[i * 3 + c], col[8 + i * 3 + c]) << i;
  EXPECT_EQ(sp[0] | sp[1] | sp[2], 0);
  EXPECT_EQ(sp[255 * 3] & sp[255 * 3 + 1] & sp[255 * 3 + 2], 255);
  // The frame itself: every pixel 40.
  EXPECT_EQ(shown[128], 0xC0 | 63);
  EXPECT_EQ(shown[129], 40);
}

// A start builds a blend table for its palette; putting the display back to
// its start state drops it, so that the next start (the next test in the same
// program) does not tint its cursor through the palette before.
TEST_F(Display, TheStartStateHasNoBlendTableOfAnEarlierStart) {
  testkit::write_file(path("dvsetup.cfg"), "");
  copy_from_demo();
  static NullDomainScreen bare;
  set_domain_screen(&bare);
  ASSERT_EQ(init_application("X"), 1);
  ASSERT_NE(BlendTable, nullptr);
  dv::reset_app_state();
  EXPECT_EQ(BlendTable, nullptr);
}

}  // namespace

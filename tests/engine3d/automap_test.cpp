// The automap: the M cycle and its saved scale, zoom limits, line colours
// with the detectors and the hidden-line flag, the map drawn in its window
// and full screen over the demo level, click-teleport and the quest marker.
#include <algorithm>
#include <cstring>

#include "engine3d/automap.h"
#include "engine3d/camera.h"
#include "engine3d/movers.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "engine3d/view_window.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/services/items.h"
#include "platform/seams.h"
#include "things_fixture.h"
#include "ui/draw.h"
#include "testkit/service_bases.h"

namespace {

class Guardian : public testkit::ItemsBase {
 public:
  int slot = -1;
  int FindQuestGuardian() override { return slot; }
};

class AutomapTest : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/graphics' '" + dir_ + "/'"), 0);
    copy_from_demo({"strdat.dat"});
    fFullRes = 1;
    dv::reset_view_window();
    dv::reset_renderer();
    dv::reset_automap();
    // The palette the demo's 3D view is drawn under.
    load_palette(LEVEL_PALETTE);
    init_shade_table(LEVEL_PALETTE);
    reset_clip_box();
    ASSERT_EQ(enter(put_wad("demo1.wad", levelmaker::demo_level().pwad())), "");
    init_things(-1);
  }
  void TearDown() override {
    dv::reset_automap();
    set_items(nullptr);
    dv::reset_view_window();
    dv::reset_renderer();
    ThingsFixture::TearDown();
  }
  // A frame from (x, y) with the automap, the viewer standing there too.
  void frame_at(int32_t x, int32_t y, int32_t angle) {
    place_viewer(x, y, angle);
    dv::render_shot(x, y, angle);
    std::memset(BackBuffer, 0, sizeof BackBuffer);
    render_view(0);
  }
  static int count(uint8_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += BackBuffer[y * SCREEN_W + x] == colour;
    return n;
  }
  static int32_t line_with(int16_t special) {
    for (int32_t i = 0; i < numLinedefs; ++i)
      if (levelLinedefs[i].special == special) return i;
    return -1;
  }
};

TEST_F(AutomapTest, CycleAndZoomKeepTheScaleWithinItsLimits) {
  // Hidden: the zoom keys do nothing.
  zoom_automap(-1);
  EXPECT_EQ(get_automap_scale(), 5);
  EXPECT_EQ(cycle_automap(-2), 0);  // window
  zoom_automap(-1);
  EXPECT_EQ(get_automap_scale(), 6);
  for (int i = 0; i < 60; ++i) zoom_automap(-1);
  EXPECT_EQ(get_automap_scale(), 50);
  for (int i = 0; i < 60; ++i) zoom_automap(1);
  EXPECT_EQ(get_automap_scale(), 2);
  zoom_automap(1);
  EXPECT_EQ(get_automap_scale(), 2);
  zoom_automap(-1);
  // Full screen fits the whole blockmap and holds the scene.
  EXPECT_EQ(cycle_automap(-2), 1);
  EXPECT_EQ(fSceneHold, 1);
  const LevelBlockmap& bm = levelBlockmapHeader;
  const int32_t fit = std::max((bm.columns * 128 + 100) / 640 + 1, (bm.rows * 128 + 100) / 480 + 1);
  EXPECT_EQ(get_automap_scale(), fit);
  // The third M hides it with the scale from before.
  EXPECT_EQ(cycle_automap(-2), 1);
  EXPECT_EQ(automap_shown(), 0);
  EXPECT_EQ(fSceneHold, 0);
  EXPECT_EQ(get_automap_scale(), 3);
  // Other values show (odd) or hide (even) the map.
  cycle_automap(1);
  EXPECT_EQ(automap_shown(), 1);
  cycle_automap(4);
  EXPECT_EQ(automap_shown(), 0);
  set_automap_scale(0);
  EXPECT_EQ(get_automap_scale(), 3);  // only while shown
  cycle_automap(1);
  set_automap_scale(0);
  EXPECT_EQ(get_automap_scale(), 2);
}

TEST_F(AutomapTest, AResolutionSwitchRescalesOnlyTheMapShown) {
  // The start-up switch to full resolution, and moves to half and back,
  // come before the first M: the map opens at 5 all the same.
  automap_resolution_changed(1);
  automap_resolution_changed(0);
  automap_resolution_changed(1);
  EXPECT_EQ(get_automap_scale(), 5);
  cycle_automap(-2);
  EXPECT_EQ(get_automap_scale(), 5);
  // Shown, it keeps its size on the screen: twice the units per pixel at
  // half resolution, half as many back at full.
  automap_resolution_changed(0);
  EXPECT_EQ(get_automap_scale(), 10);
  automap_resolution_changed(1);
  EXPECT_EQ(get_automap_scale(), 5);
  zoom_automap(1);
  zoom_automap(1);
  automap_resolution_changed(1);
  EXPECT_EQ(get_automap_scale(), 2);  // never below 2
}

TEST_F(AutomapTest, LineColoursAndDetectors) {
  const int32_t wall = 0;  // the hall's first boundary line is a one-sided wall
  ASSERT_LT(levelLinedefs[wall].left, 0);
  auto& f = levelLinedefs[wall].flags;
  EXPECT_EQ(map_line_colour(wall), -1);  // not seen yet
  f = static_cast<int16_t>(f | ML_SEEN);
  EXPECT_EQ(map_line_colour(wall), AMC_WALL);
  f = static_cast<int16_t>(f | ML_NEVER_SHOWN);
  EXPECT_EQ(map_line_colour(wall), -1);
  toggle_map_all_lines(-2);
  EXPECT_EQ(map_line_colour(wall), AMC_WALL);
  toggle_map_all_lines(0);
  // The lift's switch line (special 13) between floors 0 and 96: a step,
  // highlighted with the specials detector.
  const int32_t lift = line_with(13);
  ASSERT_GE(lift, 0);
  levelLinedefs[lift].flags = static_cast<int16_t>(levelLinedefs[lift].flags | ML_SEEN);
  EXPECT_EQ(map_line_colour(lift), AMC_STEP);
  toggle_map_detect_specials(1);
  EXPECT_EQ(map_line_colour(lift), AMC_HIGHLIGHT);
  toggle_map_detect_specials(1);
  EXPECT_EQ(map_line_colour(lift), AMC_STEP);
  // A passable line with a solid middle texture is a secret passage to the
  // detector, unless the texture is a door's.
  const int32_t grate = [] {
    for (int32_t i = 0; i < numLinedefs; ++i)
      if (levelLinedefs[i].left >= 0 && levelSidedefs[levelLinedefs[i].right].middle > 0) return i;
    return -1;
  }();
  ASSERT_GE(grate, 0);
  LevelLinedef& g = levelLinedefs[grate];
  g.flags = static_cast<int16_t>((g.flags | ML_SEEN | ML_TWO_SIDED) & ~ML_BLOCKING);
  int st = 0;
  const int32_t solid = get_texture("BRIKE101", &st);
  ASSERT_GT(solid, 0);
  levelSidedefs[g.right].middle = solid;
  levelSidedefs[g.left].middle = solid;
  toggle_map_detect_secret_lines(1);
  EXPECT_EQ(map_line_colour(grate), AMC_HIGHLIGHT);
  const int32_t door_tex = get_texture("DOOR01", &st);
  levelSidedefs[g.left].middle = door_tex;
  EXPECT_EQ(map_line_colour(grate), -1);
}

TEST_F(AutomapTest, HiddenLinesShowOnceTheCentreStandsAmongThem) {
  // Every line of the hall's subsector at (100, 100) is marked never shown.
  const int32_t ss = ssector_at(100, 100);
  ASSERT_GE(ss, 0);
  const LevelSsector& s = levelSsectors[ss];
  for (int32_t i = 0; i < s.count; ++i) {
    auto& f = levelLinedefs[levelSegs[s.first + i].linedef].flags;
    f = static_cast<int16_t>(f | ML_NEVER_SHOWN | ML_SEEN);
  }
  const int32_t first = levelSegs[s.first].linedef;
  EXPECT_EQ(map_line_colour(first), -1);
  cycle_automap(-2);
  frame_at(100, 100, 64);
  EXPECT_EQ(levelLinedefs[first].flags & ML_NEVER_SHOWN, 0);
  EXPECT_NE(map_line_colour(first), -1);
}

TEST_F(AutomapTest, DrawnInItsWindowAndFullScreen) {
  // Hidden: nothing over the view's lower right quarter but the 3D frame.
  frame_at(256, 128, 64);
  const int hidden_markers = count(AMC_VIEWER_WINDOW, 320, 240, 640, 480);
  cycle_automap(-2);
  frame_at(256, 128, 64);
  // The view's lower right quarter: the view window is 639 wide and 479 high.
  EXPECT_EQ(Automap.left, 639 + 0 - 319 - 12);
  EXPECT_EQ(Automap.width, 319 + 4);
  EXPECT_EQ(Automap.top, 479 + 0 - 239 - 12);
  EXPECT_EQ(Automap.height, 239 + 4);
  EXPECT_EQ(Automap.centreX, 256);
  // Walls seen from here, and the viewer's marker at the window's centre.
  EXPECT_GT(count(AMC_WALL, Automap.left, Automap.top, Automap.right, Automap.bottom), 20);
  EXPECT_GT(count(AMC_VIEWER_WINDOW, Automap.originX - 8, Automap.originY - 8, Automap.originX + 8,
                  Automap.originY + 8),
            hidden_markers);
  // Full screen: the whole view area and the scene held.
  cycle_automap(-2);
  fSceneHold = 0;
  frame_at(256, 128, 64);
  EXPECT_EQ(fSceneHold, 1);
  EXPECT_EQ(Automap.left, 0);
  EXPECT_EQ(Automap.width, 640);
  EXPECT_GT(count(AMC_HIGHLIGHT, 0, 0, 640, 480), 0);
  // Nothing is drawn outside the window: the clip box is restored.
  EXPECT_EQ(ClipBox.right, 640);
}

TEST_F(AutomapTest, ClickTeleportMovesTheViewerAndClosesTheMap) {
  frame_at(256, 128, 64);
  set_full_automap(1);
  EXPECT_EQ(Automap.flags & AM_CLICK_TELEPORT, AM_CLICK_TELEPORT);
  frame_at(256, 128, 64);
  // The screen point of the map point (700, 300) in the flickering room.
  iMouseX = Automap.originX + (700 - Automap.centreX) / Automap.scale;
  iMouseY = Automap.originY - (300 - Automap.centreY) / Automap.scale;
  int32_t mx = 0, my = 0;
  automap_screen_to_map(iMouseX, iMouseY, &mx, &my);
  automap_click(0, 0);
  EXPECT_EQ(viewer.body.x >> 8, mx);
  EXPECT_EQ(viewer.body.y >> 8, my);
  EXPECT_EQ(camView.x >> 8, mx);
  EXPECT_EQ(automap_shown(), 0);
  EXPECT_EQ(Automap.flags & AM_CLICK_TELEPORT, 0u);
  EXPECT_EQ(fSceneHold, 0);
  // Without click-teleport mode a click does nothing.
  const int32_t x = viewer.body.x;
  cycle_automap(1);
  iMouseX = Automap.originX;
  automap_click(0, 0);
  EXPECT_EQ(viewer.body.x, x);
}

TEST_F(AutomapTest, QuestMarkerFallsBackToTheGuardian) {
  Guardian g;
  set_items(&g);
  set_quest_thing_type(KIND_DEMO_KEY);
  set_map_quest_marker(-2);
  ASSERT_EQ(Automap.questMarker, 1);
  cycle_automap(-2);
  // The key lies in the treasure room: it is the quest item.
  frame_at(256, 128, 64);
  ASSERT_GE(Automap.questThing, 0);
  EXPECT_EQ(mythings[Automap.questThing].kind, KIND_DEMO_KEY);
  EXPECT_EQ(Automap.guardianShown, 0);
  // Gone, and a guardian stands in.
  free_thing(Automap.questThing);
  unlink_thing(Automap.questThing);
  g.slot = 0;
  frame_at(256, 128, 64);
  EXPECT_EQ(Automap.questThing, 0);
  EXPECT_EQ(Automap.guardianShown, 1);
}

}  // namespace

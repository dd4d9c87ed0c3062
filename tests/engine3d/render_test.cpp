// The 3D view: view window and picks, the camera's modes, the renderer's
// walk, walls, spans and sprites on the demo level and on small levels, the
// golden frames of the demo level, and every loadable freedoom map drawn
// from its player start and seeded viewpoints.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/movers.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "engine3d/view_service.h"
#include "platform/view_random.h"
#include "engine3d/view_window.h"
#include "levelmaker/wad.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/seams.h"
#include "polygon.h"
#include "things_fixture.h"

namespace {

constexpr int32_t KEEP = INT_MAX;

class Render : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/graphics' '" + testkit::demo_dir() + "/things' '" +
                           dir_ + "/'"),
              0);
    fFullRes = 1;
    iMouseButton = 0;
    dv::reset_view_window();
    dv::reset_renderer();
    // The palette the demo's 3D view is drawn under.
    load_palette(LEVEL_PALETTE);
    init_shade_table(LEVEL_PALETTE);
  }
  void TearDown() override {
    fFullRes = 1;
    dv::reset_view_window();
    dv::reset_renderer();
    ThingsFixture::TearDown();
  }
  void enter_demo() {
    ASSERT_EQ(enter(put_wad("demo1.wad", levelmaker::demo_level().pwad())), "");
    init_things(-1);
  }
  static std::vector<uint8_t> frame(int w = SCREEN_W, int h = SCREEN_H) {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y) out.insert(out.end(), BackBuffer + y * SCREEN_W, BackBuffer + y * SCREEN_W + w);
    return out;
  }
  static void shot(int32_t x, int32_t y, int32_t angle, uint8_t fill = 0) {
    std::memset(BackBuffer, fill, sizeof BackBuffer);
    dv::render_shot(x, y, angle);
  }
};

// Drawing is no rule of the game: the floor patterns, flickering lights and
// lightning of any number of frames leave the game's shared sequence where
// it was, so a machine of a network game that draws more frames than
// another keeps drawing the same rule numbers.
TEST_F(Render, DrawingFramesLeavesTheGamesSequenceAlone) {
  enter_demo();
  ASSERT_GE(numSectors, 2);
  levelSectors[0].special = 3;
  levelSectors[1].special = 2;
  game_srand(1234);
  const uint32_t shared = game_rand_state();
  const uint32_t view_before = view_rand_state();
  dv::reset_light_state(0);
  fFullRes = 1;
  resize_view(SCREEN_W, SCREEN_H);
  for (int frame = 0; frame < 40; ++frame) {
    // A moving camera draws fresh floor pattern offsets each frame.
    set_camera_position(camView, 256 + 8 * frame, 256, floor_height_at(256, 256) + 41, (frame * 7) & 255, 0);
    render_view(1);
    for (int32_t s = 0; s < numSectors; ++s) sector_shade_level(s);
    advance_light_clock();
  }
  EXPECT_NE(view_rand_state(), view_before);  // the renderer did draw
  EXPECT_EQ(game_rand_state(), shared);
}

// ---- view window ----

TEST_F(Render, ViewWindowCases) {
  struct Case {
    int full, margin, pitch;
    int32_t x, y, w, h, centre, horizon, focal;
  } cases[] = {
      {1, 0, 0, 0, 0, 639, 479, 319, 239, 319},
      {1, 0, 96, 0, 0, 639, 479, 319, 239 + 95, 319},
      {0, 20, 0, 10, 10, 300, 220, 160, 120, 150},
      {1, 20, 0, 20, 20, 599, 439, 319, 239, 299},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full * 1000 + c.margin * 10 + c.pitch);
    fFullRes = c.full;
    camView.pitch = c.pitch;
    set_view_margins(c.margin, c.margin, c.margin, c.margin);
    resize_view(c.full ? 640 : 320, c.full ? 480 : 240);
    EXPECT_EQ(ViewRect.x, c.x);
    EXPECT_EQ(ViewRect.y, c.y);
    EXPECT_EQ(ViewRect.width, c.w);
    EXPECT_EQ(ViewRect.height, c.h);
    EXPECT_EQ(viewLens.centreX, c.centre);
    EXPECT_EQ(viewLens.horizonY, c.horizon);
    EXPECT_EQ(viewLens.focal, c.focal);
  }
  camView.pitch = 0;
}

// Full screen at half resolution shows the 3D view doubled, where its
// margins put it, its right and bottom edges too; the rest of the screen
// keeps what it showed last (here the full-resolution frame before).
TEST_F(Render, FullScreenAtHalfResolutionShowsAShrunkViewWhole) {
  set_scenes(&engine_view_scenes());
  copy_from_demo();
  init_display(1);
  ToggleFullScreen();
  ASSERT_EQ(iDisplayMode, 1);
  fill_back_buffer(7);
  present_frame();
  set_half_resolution();
  ASSERT_EQ(fFullRes, 0);
  set_view_margins(20, 20, 20, 0);
  ASSERT_EQ(ViewRect.width, 280);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) BackBuffer[y * 640 + x] = uint8_t(x + y);
  present_frame();
  const auto& f = hb().last_frame();
  const int x0 = 2 * ViewRect.x, y0 = 2 * ViewRect.y;
  const int x1 = 2 * (ViewRect.x + ViewRect.width), y1 = 2 * (ViewRect.y + ViewRect.height);
  for (int y : {0, 20, 40, 458, 470, 479})
    for (int x : {0, 20, 40, 598, 610, 639}) {
      const bool view = x >= x0 && x < x1 && y >= y0 && y < y1;
      EXPECT_EQ(f[y * 640 + x], view ? uint8_t(x / 2 + y / 2) : uint8_t(7)) << x << "," << y;
    }
  EXPECT_EQ(f[(y1 - 1) * 640 + x1 - 1], uint8_t((x1 - 1) / 2 + (y1 - 1) / 2)) << "the view's last pixel";
  set_full_resolution();
  ToggleFullScreen();
  set_scenes(nullptr);
}

int g_calls[4];
int32_t g_pick_index;
void on_thing(int32_t button, int32_t index, int32_t kind) {
  g_calls[0] = g_calls[3]++ + 1;
  g_pick_index = index * 10 + kind + button * 1000;
}
void on_left(int32_t) { g_calls[1] = g_calls[3]++ + 1; }

TEST_F(Render, PickCallbacksAndDispatch) {
  EXPECT_EQ(set_pick_callback(3, on_thing), nullptr);
  EXPECT_EQ(set_pick_callback(PICK_THING, on_thing), nullptr);
  EXPECT_EQ(set_pick_callback(PICK_THING, on_thing), on_thing);
  set_left_click_callback(on_left);
  std::memset(g_calls, 0, sizeof g_calls);
  PickHit = {7, PICK_THING, 1};
  fMouseClick = 1;
  dispatch_view_pick();
  EXPECT_EQ(g_calls[1], 1);  // the left click first
  EXPECT_EQ(g_calls[0], 2);
  EXPECT_EQ(g_pick_index, 1000 + 70 + 1);
  EXPECT_EQ(PickHit.index, -1);
  EXPECT_EQ(PickHit.kind, PICK_NONE);
  EXPECT_EQ(fMouseClick, 0);
}

// ---- camera ----

TEST_F(Render, CameraSettersKeepValues) {
  CameraRecord c{};
  c.x = 5 << 8;
  c.angle = 7;
  c.mode = 3;
  init_camera(c, KEEP, KEEP, KEEP, KEEP, KEEP);
  EXPECT_EQ(c.x, 5 << 8);
  EXPECT_EQ(c.angle, 7);
  EXPECT_EQ(c.mode, 0);
  EXPECT_EQ(c.moveStep, 20);
  EXPECT_EQ(c.heightStep, 10);
  EXPECT_EQ(c.turnStep, 4);
  EXPECT_EQ(c.pitchStep, 4);
  EXPECT_EQ(c.easeDivisor, 105);
  set_camera_position(c, 1, 2, 3, 300, 0);
  EXPECT_EQ(c.angle, 44);
  set_camera_position(c, KEEP, KEEP, KEEP, -10, KEEP);
  EXPECT_EQ(c.angle, -10);
  EXPECT_EQ(c.x, 256);
}

TEST_F(Render, CameraApproachEaseAndDivisors) {
  struct A {
    int32_t v, t, out;
  } approach[] = {{100, 0, 50},          {1, 0, 0},      {0, 15616, 3123},
                  {15000, 15616, 15123}, {-50, 50, -50}, {15600, 15616, 15603}};
  for (const A& a : approach) EXPECT_EQ(dv::camera_approach(a.v, a.t), a.out) << a.v << " -> " << a.t;
  EXPECT_EQ(dv::camera_ease(0, 105), 0);
  EXPECT_EQ(dv::camera_ease(1, 105), 1);
  EXPECT_EQ(dv::camera_ease(-1, 105), -1);
  EXPECT_EQ(dv::camera_ease(210, 105), 2);
  // The glide's divisor shrinks 105, 55, 30, 17, 11, 8, 6, 5, 5.
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  CameraRecord c{};
  init_camera(c, 100, 100, 64, 0, 0);
  set_camera_goto(c, 300, 300, 64, 0, 0, 1);
  std::vector<int32_t> seen;
  for (int i = 0; i < 8; ++i) {
    update_camera(c, 0);
    seen.push_back(c.easeDivisor);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{55, 30, 17, 11, 8, 6, 5, 5}));
}

TEST_F(Render, CameraTravelGlideAndOrbit) {
  CameraRecord c{};
  init_camera(c, 0, 0, 0, 0, 0);
  set_camera_goto(c, 100, 0, 10, 0, 0, 2);
  int frames = 0;
  while (c.mode == CAMERA_TRAVEL && frames < 10) {
    update_camera(c, 0);
    ++frames;
    if (frames == 1) {
      EXPECT_EQ(c.x >> 8, 20);
      EXPECT_EQ(c.z, 2);
    }
  }
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(c.x, 100 << 8);
  // A glide 2 units short ends at once without moving.
  init_camera(c, 0, 0, 0, 0, 0);
  set_camera_goto(c, 2, 0, 0, 0, 0, 1);
  update_camera(c, 0);
  EXPECT_EQ(c.mode, CAMERA_FREE);
  EXPECT_EQ(c.x, 0);
  // The orbit's look offset recentres.
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  init_camera(c, 256, 256, 64, 0, 0);
  set_camera_speeds(c, 20, 4, 10, 4, 100, 400);
  set_camera_follow(c, 256, 256, 0, 0, 200, 0);
  for (int32_t start : {40, -40}) {
    orbitPitchOffset = start;
    std::vector<int32_t> got;
    for (int i = 0; i < 3; ++i) {
      update_camera(c, 0);
      got.push_back(orbitPitchOffset);
    }
    EXPECT_EQ(got, start > 0 ? (std::vector<int32_t>{21, 2, 0}) : (std::vector<int32_t>{-21, -2, 0}));
  }
  // Zooming in at the smallest distance keeps it.
  c.distance = c.distanceLow;
  update_camera(c, MV_FORWARD);
  EXPECT_EQ(c.distance, 100);
  // A bearing three turn steps away: one step, then the snap.
  c.homeAngle = 0;
  c.targetB = 12;
  update_camera(c, 0);
  EXPECT_EQ(c.homeAngle, 4);
  update_camera(c, 0);
  EXPECT_EQ(c.homeAngle, 12);
}

TEST_F(Render, CameraSwingAtDistanceZeroDoesNotDivide) {
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  CameraRecord c{};
  init_camera(c, 256, 256, 64, 0, 0);
  // The viewpoint is where the camera stands; only the pitch is left.
  set_camera_view_target(c, 256, 256, 64, 40, 0, 0, 0, 2);
  for (int i = 0; i < 20 && c.mode == CAMERA_SWING; ++i) update_camera(c, 0);
  EXPECT_EQ(c.mode, CAMERA_FREE);
  EXPECT_EQ(c.pitch, 40);
}

// ---- the renderer ----

TEST_F(Render, BackFacingWallIsNeitherDrawnNorRecorded) {
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  // The hall's switch line (special 29) on the west wall.
  int32_t seg = -1;
  for (int32_t i = 0; i < numSegs && seg < 0; ++i)
    if (levelLinedefs[levelSegs[i].linedef].special == 29) seg = i;
  ASSERT_GE(seg, 0);
  shot(256, 250, 192);  // facing west
  EXPECT_EQ(line_in_view, seg);
  // From behind the wall (outside the map) the seg draws nothing.
  dv::reset_renderer();
  set_camera_position(camView, -100, 250, 64, 64, 0);
  update_view_trig();
  reset_column_clip();
  reset_spans();
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  nothing_drawn_yet = 1;
  no_line_recorded = 1;
  render_seg(seg);
  EXPECT_EQ(line_in_view, -1);
  EXPECT_EQ(nothing_drawn_yet, 1);
  EXPECT_TRUE(std::all_of(BackBuffer, BackBuffer + sizeof BackBuffer, [](uint8_t v) { return v == 0; }));
}

TEST_F(Render, UseLineInViewReach) {
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  shot(256, 250, 192);
  ASSERT_GE(line_in_view, 0);
  // The switch opens the door of tag 8 (sector 7 of the demo level).
  auto door_started = [] {
    for (const auto& d : DoorMovers)
      if (d.active && levelSectors[d.sector].tag == 8) return true;
    return false;
  };
  for (int32_t d : {101, 100}) {
    viewer.body.x = d << 8;  // the switch line lies on x = 0
    viewer.body.y = 250 << 8;
    use_line_in_view(10000);
    EXPECT_EQ(door_started(), d == 100) << d;
  }
}

TEST_F(Render, DarkestRowIsColourOne) {
  levelmaker::Maker m;
  levelmaker::SectorDef dark;
  dark.sector.light = 0;
  m.rect(m.add_sector(dark), 0, 0, 256, 256);
  m.thing(128, 128, 0, 1);
  ASSERT_EQ(enter(put_wad("dark.wad", m.build().pwad())), "");
  shot(128, 40, 0, 77);
  const std::vector<uint8_t> f = frame();
  // The view's columns run to the right edge, which is excluded (638).
  for (size_t i = 0; i < f.size(); ++i)
    if (i % 640 < 638 && f[i] != 1) {
      ADD_FAILURE() << "pixel " << i % 640 << "," << i / 640 << " is " << int(f[i]);
      break;
    }
}

TEST_F(Render, SpanEventsAreCappedPerColumn) {
  reset_spans();
  for (int i = 0; i < 30; ++i) add_span_start(5, i, i + 1, 3);
  add_span_start(640, 0, 1, 3);
  EXPECT_EQ(span_counts[5], SPAN_EVENTS_PER_COLUMN);
  EXPECT_EQ(span_events[5][23].top, 23);
  add_span_end(6, 900, 2, 3);  // ordered and held within the rows
  EXPECT_EQ(span_events[6][0].top, 2);
  EXPECT_EQ(span_events[6][0].bottom, 479);
}

TEST_F(Render, SpriteRotationAndMirroring) {
  struct R {
    int32_t facing, toward, rotation, mirror;
  } cases[] = {{0, 0, 0, 0},  {0, 2, 0, 0},   {0, 100, 3, 1}, {0, 150, 3, 0}, {0, 128, 4, 0},
               {0, 64, 2, 1}, {0, 192, 2, 0}, {10, 10, 0, 0}, {0, 30, 1, 1},  {0, 226, 1, 0}};
  for (const R& c : cases) {
    int32_t rot = -1, mir = -1;
    dv::thing_rotation(c.facing, c.toward, &rot, &mir);
    EXPECT_EQ(rot, c.rotation) << c.facing << " " << c.toward;
    EXPECT_EQ(mir, c.mirror) << c.facing << " " << c.toward;
  }
}

TEST_F(Render, MaskedQueueDropsTheExcessAndBadColumnsDrawNothing) {
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  maskedQueueCount = 0;
  int queued = 0;
  for (int i = 0; i < maskedQueueRoom + 5; ++i) queued += queue_masked_column({1, 0, 0, 0, 0, 1, 0, 0}) ? 1 : 0;
  EXPECT_EQ(queued, maskedQueueRoom);
  maskedQueueCount = 0;
  // A column outside its picture or the buffer is left out.
  std::memset(BackBuffer, 9, sizeof BackBuffer);
  draw_masked_column(TextureCache[0].picture, -1, 10, 0, 100, 0, 1 << 15, 0);
  draw_masked_column(TextureCache[0].picture, 1 << 20, 10, 0, 100, 0, 1 << 15, 0);
  draw_masked_column(TextureCache[0].picture, 0, 640, 0, 100, 0, 1 << 15, 0);
  draw_masked_column(-1, 0, 10, 0, 100, 0, 1 << 15, 0);
  EXPECT_TRUE(std::all_of(BackBuffer, BackBuffer + sizeof BackBuffer, [](uint8_t v) { return v == 9; }));
}

TEST_F(Render, OddTexturesAndSpritesDoNotDivideByZero) {
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  // The grate seen through a texture entry one column wide.
  for (int32_t i = 0; i < cntTextures; ++i)
    if (TextureCache[i].kind == TEX_TRANSPARENT) TextureCache[i].width = 1;
  shot(416, 400, 0);
  // Every sprite with scale kind 0, then every sprite zero columns wide.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < MAX_THINGS; ++i) {
      ThingRecord& t = mythings[i];
      if (!t.linked() || t.picture <= 0 || MemIsBad(t.picture)) continue;
      auto* h = static_cast<BitmapHeader*>(MemDeref(t.picture));
      if (!h) continue;
      if (pass == 0)
        h->kind = 0;
      else
        h->height = 0;
    }
    shot(256, 100, 0);
  }
}

// A thing of the kind placed (linked into its subsector) at (x, y, z).
int32_t put_thing(int32_t kind, int32_t x, int32_t y, int32_t z) {
  // Added one unit aside: a thing moved onto its own position stays unlinked.
  const int32_t slot = add_thing(kind, x - 1, y, z);
  if (slot >= 0) place_thing(slot, x, y, z, 0);
  return slot;
}

// The rows each screen column of a picture's sprite was queued with.
std::map<int32_t, std::pair<int32_t, int32_t>> sprite_rows(int16_t picture) {
  std::map<int32_t, std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < maskedQueueCount; ++i)
    if (maskedQueue[i].picture == picture)
      out[maskedQueue[i].screenColumn] = {maskedQueue[i].top, maskedQueue[i].bottom};
  return out;
}

TEST_F(Render, ThingInLiquidShowsOnlyTheRowsAboveTheSurface) {
  put_picture("BARREL", 32, 64);
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  // One barrel in the pool (special 60, floor -24), one on the grass beside
  // it at the same depth from the camera.
  const int32_t pool = put_thing(150, 1120, 480, -24);
  const int32_t grass = put_thing(150, 1000, 480, 0);
  ASSERT_GE(pool, 0);
  ASSERT_GE(grass, 0);
  move_thing_to(pool, 1120, 480);  // a move in the liquid sinks it
  shot(1120, 300, 0);
  ASSERT_EQ(mythings[pool].height, 64);
  EXPECT_EQ(mythings[pool].z, -24 - 16);  // sunk by a quarter
  const auto in_pool = sprite_rows(mythings[pool].picture);
  ASSERT_FALSE(in_pool.empty());
  // Both barrels share one picture: the pool's columns are those near the
  // centre, the grass barrel's lie to the left.
  int32_t pool_rows = 0, grass_rows = 0, pool_bottom = 0;
  for (const auto& [x, r] : in_pool) {
    if (x > 250) {
      pool_rows = std::max(pool_rows, r.second - r.first);
      pool_bottom = r.second;
    } else {
      grass_rows = std::max(grass_rows, r.second - r.first);
    }
  }
  ASSERT_GT(grass_rows, 0);
  // 48 of 64 units stand above the surface.
  EXPECT_NEAR(pool_rows * 64.0 / grass_rows, 48.0, 1.5);
  // The cut row is the surface's row at the barrel's depth.
  int32_t lat = 0, depth = 180;
  project_point(lat, depth, camView.z - (-24));
  EXPECT_NEAR(pool_bottom, depth, 1);
}

TEST_F(Render, NearerSpriteCoversTheFartherInTheSameColumns) {
  put_picture("BARREL", 32, 64, 7);
  put_picture("GENTHG", 32, 64, 20);
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  auto centre = [] { return BackBuffer[300 * SCREEN_W + 319]; };
  const int32_t far = put_thing(150, 256, 300, 0);
  shot(256, 100, 0);
  const uint8_t far_alone = centre();
  free_thing(far);
  const int32_t near = put_thing(GENTHING, 256, 200, 0);
  shot(256, 100, 0);
  const uint8_t near_alone = centre();
  ASSERT_NE(near_alone, far_alone);
  put_thing(150, 256, 300, 0);
  // Whatever order the subsector's list is in.
  for (int frame = 0; frame < 3; ++frame) {
    shot(256, 100, 0);
    EXPECT_EQ(centre(), near_alone) << frame;
  }
  (void)near;
}

// A thing's remap byte selects its block of 32 shade rows after row 67. It
// holds a signed group: the flash value 255 (-1) takes the red light rows
// before group 0's; a group past the table takes its place among the 37.
TEST_F(Render, RemapGroupsChooseTheSpritesShadeRows) {
  put_picture("BARREL", 32, 64);
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  const int32_t slot = put_thing(150, 256, 300, 0);
  ASSERT_GE(slot, 0);
  auto row_of = [&](uint8_t group) {
    mythings[slot].remapGroup = group;
    shot(256, 100, 0);
    for (int32_t i = 0; i < maskedQueueCount; ++i)
      if (maskedQueue[i].picture == mythings[slot].picture) return static_cast<int32_t>(maskedQueue[i].shadeRow);
    return -1;
  };
  const int32_t own = row_of(0);
  ASSERT_GE(own, 67);
  ASSERT_LT(own, 67 + 31);  // not the darkest row
  const int32_t light = own - 67;
  const struct {
    uint8_t group;
    int32_t row;
  } cases[] = {
      {5, own + 32 * 5},
      {36, own + 32 * 36},  // the odd grey block
      {255, RED_FIRST_ROW + light},
      {200, own + 32 * ((-56 % 37 + 37) % 37)},
      {100, own + 32 * (100 % 37)},
  };
  for (const auto& c : cases) EXPECT_EQ(row_of(c.group), c.row) << +c.group;
}

TEST_F(Render, SkyCeilingShowsThePanoramaSkyFloorNothing) {
  levelmaker::Maker m;
  levelmaker::SectorDef d;
  d.sector.ceiling_flat = "F_SKY1";
  d.sector.floor_flat = "F_SKY1";
  d.sector.ceiling = 256;
  m.rect(m.add_sector(d), 0, 0, 1024, 1024);
  m.thing(512, 512, 0, 1);
  ASSERT_EQ(enter(put_wad("sky.wad", m.build().pwad())), "");
  shot(512, 100, 0, 250);
  // The ceiling rows show the panorama; the floor rows keep what was there.
  const int32_t horizon = viewLens.horizonY;
  int sky = 0, untouched = 0;
  for (int x = 0; x < 638; ++x) {
    sky += BackBuffer[10 * SCREEN_W + x] != 250;
    untouched += BackBuffer[(horizon + 150) * SCREEN_W + x] == 250;
  }
  EXPECT_EQ(sky, 638);
  EXPECT_EQ(untouched, 638);
}

// A round hall of 6000 wall pieces whose BSP cuts it into 6000 wedges, one
// subsector each (more than any fixed list of heads once allowed; every
// table stays within the reader's 10000 records): the things in the last
// wedges are placed, linked into their subsectors and drawn.
levelmaker::RawLevel fan_level(int wedges, int radius) {
  levelmaker::RawLevel L;
  L.sectors.push_back(levelmaker::Sector{});
  for (int k = 0; k < wedges; ++k) {
    const double a = 2 * M_PI * k / wedges;
    L.vertexes.push_back({static_cast<int16_t>(std::lround(radius * std::cos(a))),
                          static_cast<int16_t>(std::lround(radius * std::sin(a)))});
  }
  // Clockwise, so that the hall lies on each line's right side.
  for (int k = 0; k < wedges; ++k) {
    const int16_t a = static_cast<int16_t>((k + 1) % wedges), b = static_cast<int16_t>(k);
    levelmaker::Sidedef side;
    side.middle = "BRIKC101";
    L.sidedefs.push_back(side);
    L.linedefs.push_back({a, b, 1, 0, 0, static_cast<int16_t>(k), -1});
    const levelmaker::Vertex &va = L.vertexes[a], &vb = L.vertexes[b];
    const double ang = std::atan2(vb.y - va.y, vb.x - va.x);
    const int bam = static_cast<int>(std::lround(ang / (2 * M_PI) * 65536.0)) & 0xFFFF;
    L.segs.push_back({a, b, static_cast<int16_t>(static_cast<uint16_t>(bam)), static_cast<int16_t>(k), 0, 0});
    L.ssectors.push_back({1, static_cast<int16_t>(k)});
  }
  // Wedges lo..hi-1 split by the line from the centre through vertex mid:
  // the wedges before it lie on its right.
  std::function<uint16_t(int, int, std::array<int16_t, 4>&)> node = [&](int lo, int hi,
                                                                        std::array<int16_t, 4>& box) -> uint16_t {
    if (hi - lo == 1) {
      box = {0, 0, 0, 0};
      for (int v : {lo, (lo + 1) % wedges}) {
        box[0] = std::max(box[0], L.vertexes[v].y);
        box[1] = std::min(box[1], L.vertexes[v].y);
        box[2] = std::min(box[2], L.vertexes[v].x);
        box[3] = std::max(box[3], L.vertexes[v].x);
      }
      return static_cast<uint16_t>(0x8000 | lo);
    }
    const int mid = (lo + hi) / 2;
    levelmaker::Node n{};
    n.right = node(lo, mid, n.rbox);
    n.left = node(mid, hi, n.lbox);
    n.x = 0;
    n.y = 0;
    n.dx = L.vertexes[mid].x;
    n.dy = L.vertexes[mid].y;
    box = {std::max(n.rbox[0], n.lbox[0]), std::min(n.rbox[1], n.lbox[1]), std::min(n.rbox[2], n.lbox[2]),
           std::max(n.rbox[3], n.lbox[3])};
    L.nodes.push_back(n);
    return static_cast<uint16_t>(L.nodes.size() - 1);
  };
  std::array<int16_t, 4> all{};
  node(0, wedges, all);
  return L;
}

TEST_F(Render, AHallOfSixThousandSubsectorsPlacesAndDrawsAllItsThings) {
  constexpr int kWedges = 6000, kRadius = 6000;
  levelmaker::RawLevel L = fan_level(kWedges, kRadius);
  L.things.push_back({-200, 10, 0, 1, 7});
  // Six things in the wedges from 300 to 355 degrees (wedges 5000 on).
  for (int deg = 305; deg <= 355; deg += 10) {
    const double a = deg * M_PI / 180;
    L.things.push_back({static_cast<int16_t>(std::lround(400 * std::cos(a))),
                        static_cast<int16_t>(std::lround(400 * std::sin(a))), 0, static_cast<int16_t>(GENTHING), 7});
  }
  levelmaker::build_blockmap(L);
  levelmaker::build_reject(L);
  ASSERT_EQ(enter(put_wad("fan.wad", L.pwad())), "");
  ASSERT_EQ(numSsectors, kWedges);
  // Facing 20 degrees below the map's +x axis.
  shot(-200, 10, 78);
  std::vector<int32_t> things;
  for (int32_t i = 0; i < MAX_THINGS; ++i)
    if (mythings[i].linked()) things.push_back(i);
  ASSERT_EQ(things.size(), 6u);
  for (int32_t i : things) {
    SCOPED_TRACE(i);
    EXPECT_GE(mythings[i].subsector, 5000);
    EXPECT_EQ(mythings[i].subsector, ssector_at(mythings[i].x, mythings[i].y));
    EXPECT_TRUE(mythings[i].flag(TW_DRAWN));
  }
}

// ---- whole frames ----

struct View {
  const char* name;
  int32_t x, y, angle;
  bool half;
};
// The hall with the grate and things, the flickering room toward the lift,
// the yard with its sky and pool, and the hall at half resolution.
const View kDemoViews[] = {
    {"demo_hall", 256, 100, 0, false},
    {"demo_room", 560, 40, 40, false},
    {"demo_yard", 960, 100, 16, false},
    {"demo_hall_half", 256, 100, 0, true},
};

std::string golden_dir() { return testkit::source_dir() + "/tests/engine3d/golden"; }

TEST_F(Render, DemoLevelGoldenFrames) {
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  const bool update = std::getenv("DV_UPDATE_GOLDENS") != nullptr;
  for (const View& v : kDemoViews) {
    SCOPED_TRACE(v.name);
    fFullRes = v.half ? 0 : 1;
    shot(v.x, v.y, v.angle);
    const int w = v.half ? 320 : 640, h = v.half ? 240 : 480;
    const std::vector<uint8_t> pcx = host::encode_pcx8(BackBuffer, w, h, SCREEN_W, Palette);
    const std::string file = golden_dir() + "/" + v.name + ".pcx";
    if (update) {
      testkit::write_file(file, pcx);
      continue;
    }
    if (testkit::read_file(file) != pcx) {
      testkit::run("mkdir -p '" + testkit::bin("") + "/../golden-out'");
      testkit::write_file(testkit::bin("") + "/../golden-out/" + v.name + ".pcx", pcx);
      ADD_FAILURE() << "the frame differs from " << file << " (actual in build/golden-out)";
    }
  }
}

// Every palette the demo draws a 3D view under (the command line's level and
// each scene's [Pallet]): colour 1, which the darkest light row and the
// shade tables' stand-in for the transparent 0 use, is black, and the
// automap's line and marker colours are light enough to read over the
// dimmed view.
TEST_F(Render, TheViewsPalettesHaveABlackOneAndLightMapColours) {
  std::vector<std::string> names = {LEVEL_PALETTE};
  for (const char* scn : {"demo1", "demo2"}) {
    const std::string text = testkit::read_text(testkit::demo_dir() + "/scenes/" + scn + ".scn");
    const size_t at = text.find("[Pallet]\n");
    ASSERT_NE(at, std::string::npos) << scn;
    const size_t from = at + 9, end = text.find('\n', from);
    names.push_back(text.substr(from, end - from));
  }
  auto light = [](const uint8_t* c) { return (c[0] * 30 + c[1] * 59 + c[2] * 11) / 100; };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> col = testkit::read_file(testkit::demo_dir() + "/graphics/" + name + ".col");
    ASSERT_EQ(col.size(), 8u + 768u);
    const uint8_t* rgb = col.data() + 8;
    EXPECT_LE(std::max({rgb[3], rgb[4], rgb[5]}), 16) << "colour 1";
    for (int c : {30, 79, 127, 175, 197}) EXPECT_GE(light(rgb + 3 * c), 150) << "colour " << c;
  }
}

// A frame of the demo level leaves no column of the window undrawn (column
// 638 lies beyond the lens at full resolution; with a field battle's lens
// and the battle panel's margin, beyond the clipped walls and floors), and
// no near-white pixel appears in views whose walls, floors and things have
// none.
TEST_F(Render, DemoFramesFillTheWindowAndShowNoWhiteForBlack) {
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  for (int lens : {4, 12}) {
    set_lens_factor(lens);
    set_view_margins(0, 0, 0, lens == 12 ? 164 : 0);
    for (const View& v : kDemoViews) {
      if (v.half || std::string(v.name) == "demo_yard") continue;  // the yard's sky has white clouds
      SCOPED_TRACE(std::string(v.name) + " lens " + std::to_string(lens));
      shot(v.x, v.y, v.angle, 250);
      int kept = 0, white = 0;
      for (int y = ViewRect.y; y < ViewRect.y + ViewRect.height; ++y)
        for (int x = ViewRect.x; x < ViewRect.x + ViewRect.width; ++x) kept += BackBuffer[y * SCREEN_W + x] == 250;
      EXPECT_EQ(kept, 0);
      for (int y = 0; y < ViewRect.height; ++y)
        for (int x = 0; x < ViewRect.width; ++x) {
          const host::Rgb c = Palette[BackBuffer[y * SCREEN_W + x]];
          white += c.r > 224 && c.g > 224 && c.b > 224;
        }
      EXPECT_EQ(white, 0);
    }
  }
}

TEST_F(Render, SameViewpointSameFrame) {
  ASSERT_NO_FATAL_FAILURE(enter_demo());
  // The flickering room draws its light from the generator.
  shot(700, 200, 100);
  const std::vector<uint8_t> a = frame();
  for (int i = 0; i < 3; ++i) render_view(1);  // time passes
  shot(700, 200, 100);
  EXPECT_EQ(frame(), a);
}

TEST_F(Render, EveryLoadableFreedoomMapRenders) {
  const std::string wads = "/usr/share/games/doom";
  ASSERT_FALSE(testkit::read_file(wads + "/freedoom1.wad").empty())
      << "the freedoom package is not installed (scripts/deps.sh installs it)";
  int rendered = 0;
  for (const char* w : {"freedoom1", "freedoom2"}) {
    std::vector<wad::DirEntry> dir;
    ASSERT_TRUE(wad::read_wad_directory(wads + "/" + w + ".wad", dir, nullptr));
    for (const std::string& map : wad::map_names(dir)) {
      SCOPED_TRACE(std::string(w) + " " + map);
      std::vector<uint8_t> pwad;
      ASSERT_TRUE(wad::extract_map_file(wads + "/" + w + ".wad", map, pwad));
      if (enter(put_wad("fd.wad", pwad)) != "") continue;  // beyond the limits
      init_things(-1);
      // A flat named like a wall texture (freedoom's "STEP2") shares the
      // wall's cache entry, which is not square and is not drawn as a flat;
      // such floors take the first square flat here, so that the coverage
      // below measures the renderer only.
      int32_t square = -1;
      for (int32_t i = 0; i < cntTextures && square < 0; ++i)
        if (TextureCache[i].kind != TEX_SKY && TextureCache[i].width == TextureCache[i].height) square = i;
      auto flat_ok = [](int32_t t) {
        return t < 0 || t >= cntTextures || TextureCache[t].kind == TEX_SKY ||
               TextureCache[t].width == TextureCache[t].height;
      };
      for (int32_t i = 0; i < numSectors; ++i) {
        if (!flat_ok(levelSectors[i].floorTex)) levelSectors[i].floorTex = square;
        if (!flat_ok(levelSectors[i].ceilingTex)) levelSectors[i].ceilingTex = square;
      }
      std::vector<std::pair<int32_t, int32_t>> points = polygon::inside_points(7, 2, 68, sector_at);
      int32_t start_angle = 0;
      for (int32_t i = 0; i < numThings; ++i)
        if (levelThings[i].kind == 1) {
          points.insert(points.begin(), {levelThings[i].x, levelThings[i].y});
          start_angle = ((90 - levelThings[i].angle) * 256 / 360) & 255;
          break;
        }
      for (size_t p = 0; p < points.size(); ++p)
        for (int half = 0; half < 2; ++half) {
          fFullRes = half ? 0 : 1;
          const int32_t angle = p == 0 ? start_angle : static_cast<int32_t>(p * 64 + half * 32);
          // 250 is a marker colour that no shade row gives.
          shot(points[p].first, points[p].second, angle, 250);
          const std::vector<uint8_t> f = frame(half ? 320 : 640, half ? 240 : 480);
          // The view is covered (but for rows a single row high, which no
          // piece draws), and each shared wall was drawn once.
          const int64_t left = std::count(f.begin(), f.end(), 250);
          EXPECT_LT(left, int64_t(f.size() / 50)) << points[p].first << "," << points[p].second << " " << angle;
          for (int32_t s = 0; s < numSegs; ++s)
            if (seg_partner[s] >= 0) {
              ASSERT_EQ(seg_drawn[s], seg_drawn[seg_partner[s]]);
            }
        }
      fFullRes = 1;
      ++rendered;
    }
  }
  EXPECT_EQ(rendered, 64);
}

}  // namespace

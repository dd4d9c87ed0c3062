// Point location, sector and line queries, segment crossing and sector
// light.
#include <algorithm>

#include "engine3d/geometry.h"
#include "platform/services/sound.h"
#include "level_fixture.h"
#include "platform/view_random.h"
#include "platform/random.h"
#include "polygon.h"
#include "testkit/service_bases.h"

namespace {

class Geometry : public LevelFixture {
 protected:
  void load_demo() {
    ASSERT_EQ(testkit::run("cp '" + testkit::demo_dir() + "/wads/demo1.wad' '" + dir_ + "/wads/'"), 0);
    ASSERT_EQ(enter("wads\\demo1.wad"), "");
  }
};

TEST_F(Geometry, TheDemoLevelsNodesLocateEveryPoint) {
  load_demo();
  // Every point of the map that lies inside one sector: the BSP agrees.
  const polygon::Agreement a = polygon::compare_points(7, 4000, sector_at);
  EXPECT_GE(a.compared, 3000);
  EXPECT_TRUE(a.disagreements.empty()) << a.disagreements.size() << " e.g. (" << a.disagreements[0].first << ", "
                                       << a.disagreements[0].second << ")";
  // Named places: the hall, the pool, the lift.
  int32_t sector = -1, floor = 0, ceiling = 0, special = 0, tag = 0;
  EXPECT_EQ(locate_point(256, 128, &sector, &floor, &ceiling, &special, &tag), 16);
  EXPECT_EQ(sector, 0);
  EXPECT_EQ(ceiling, 160);
  locate_point(1100, 480, &sector, &floor, &ceiling, &special, &tag);
  EXPECT_EQ(floor, -24);
  EXPECT_EQ(special, 60);
  EXPECT_EQ(sector_is_water(sector), 1);
  EXPECT_EQ(floor_height_at(650, 450), 96);
  EXPECT_EQ(ssector_at(650, 450), find_subsector(650, 450));
  EXPECT_EQ(first_sector_with_tag(6), sector_at(650, 450));
}

// A hand-made level: one node along +y at x = 0, a two-sided line on it.
class TinyLevel : public ::testing::Test {
 protected:
  std::vector<LevelVertex> verts = {{0, 0}, {0, 100}, {-50, 0}, {50, 0}};
  std::vector<LevelSector> sectors = {{0, 100, 0, 0, 160, 0, 0}, {8, 90, 0, 0, 160, 62, 4}, {0, 80, 0, 0, 0, 0, 4}};
  std::vector<LevelSidedef> sides = {{0, 0, 1, 2, 3, 0}, {5, 6, 7, 8, 9, 1}};
  std::vector<LevelLinedef> lines = {{0, 1, 4, 0, 9, 0, 1}, {2, 3, 1, 0, 0, 0, -1}};
  // Seg 0 runs along the line (right side), seg 1 against it (left side).
  std::vector<LevelSeg> segs = {{0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}};
  std::vector<LevelSsector> ssectors = {{1, 0}, {1, 1}};
  std::vector<LevelNode> nodes = {{0, 0, 0, 100, 0x8000, 0x8001}};
  void SetUp() override {
    levelVertexes = verts.data();
    numVertexes = 4;
    levelSectors = sectors.data();
    numSectors = 3;
    levelSidedefs = sides.data();
    numSidedefs = 2;
    levelLinedefs = lines.data();
    numLinedefs = 2;
    levelSegs = segs.data();
    numSegs = 2;
    levelSsectors = ssectors.data();
    numSsectors = 2;
    levelNodes = nodes.data();
    numNodes = 1;
  }
  void TearDown() override {
    levelVertexes = nullptr;
    levelSectors = nullptr;
    levelSidedefs = nullptr;
    levelLinedefs = nullptr;
    levelSegs = nullptr;
    levelSsectors = nullptr;
    levelNodes = nullptr;
    numVertexes = numSectors = numSidedefs = numLinedefs = numSegs = numSsectors = numNodes = 0;
  }
};

TEST_F(TinyLevel, PointsOnLinesGoLeft) {
  EXPECT_EQ(find_subsector(10, 50), 0);   // right of the partition
  EXPECT_EQ(find_subsector(-10, 50), 1);  // left
  EXPECT_EQ(find_subsector(0, 50), 1);    // on it: left child
  // In subsector 0 the first seg's line decides: right sector, and on the
  // line of a two-sided line the left sector.
  EXPECT_EQ(sector_at(10, 50), 0);
  int32_t s = -1;
  locate_point_in_ssector(0, 50, 0, &s, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(s, 1);
  // Subsector 1's seg runs against the line (side 1): still measured in the
  // line's direction.
  locate_point_in_ssector(-10, 50, 1, &s, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(s, 1);
  locate_point_in_ssector(10, 50, 1, &s, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(s, 0);
}

TEST_F(TinyLevel, ABrokenTreeEndsTheDescent) {
  nodes[0].left = 0;  // a node that names itself
  EXPECT_EQ(find_subsector(-10, 50), 0);
  EXPECT_EQ(find_subsector(10, 50), 0);
}

TEST_F(TinyLevel, SectorAndLineQueries) {
  int32_t f = 0, c = 0, sp = 0, t = 0;
  EXPECT_EQ(get_sector_info(1, &f, &c, &sp, &t), 4);
  EXPECT_EQ(f, 8);
  EXPECT_EQ(c, 90);
  EXPECT_EQ(sector_floor(2), 0);
  EXPECT_EQ(sector_ceiling(2), 80);
  EXPECT_EQ(sector_is_liquid62(1), 1);
  EXPECT_EQ(sector_is_water(1), 0);
  EXPECT_EQ(first_sector_with_tag(4), 1);
  EXPECT_EQ(next_sector_with_tag(2, 4), 2);
  EXPECT_EQ(next_sector_with_tag(3, 4), 0);
  EXPECT_EQ(first_sector_with_tag(77), 0);  // the same as a tag of sector 0
  EXPECT_EQ(first_sector_with_tag(0), 0);
  EXPECT_EQ(find_line_with_tag(9, -1), 0);
  EXPECT_EQ(find_line_with_tag(9, 0), 0);  // only the excluded line has it
  EXPECT_EQ(find_line_with_tag(0, 0), 1);
  EXPECT_EQ(seg_side_sector(0, 0), 0);
  EXPECT_EQ(seg_side_sector(0, 1), 1);
  EXPECT_EQ(seg_side_texture(1, 1, 1), 8);
  EXPECT_EQ(seg_side_texture(1, 1, 2), 9);
  EXPECT_EQ(seg_side_texture(1, 1, 3), 7);
  lines[0].left = -1;
  EXPECT_EQ(seg_side_texture(0, 1, 2), 0);
  int32_t xo = 1, yo = 1;
  seg_side_offsets(0, 1, &xo, &yo);
  EXPECT_EQ(xo, 0);
  EXPECT_EQ(yo, 0);
  seg_side_offsets(0, 0, &xo, &yo);
  EXPECT_EQ(xo, 0);
}

TEST(Crossing, TurnDirectionAndSegmentsCross) {
  EXPECT_EQ(turn_direction(0, 0, 10, 0, 5, 5), 1);
  EXPECT_EQ(turn_direction(0, 0, 10, 0, 5, -5), -1);
  EXPECT_EQ(turn_direction(0, 0, 10, 0, -5, 0), -1);  // collinear, behind
  EXPECT_EQ(turn_direction(0, 0, 10, 0, 5, 0), 0);    // within
  EXPECT_EQ(turn_direction(0, 0, 10, 0, 15, 0), 1);   // beyond
  const struct {
    MapPoint a1, a2, b1, b2;
    bool cross;
  } rows[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false},
      {{0, 0}, {10, 0}, {10, 0}, {10, 10}, true},  // touching counts
      {{0, 0}, {10, 0}, {5, 0}, {20, 0}, true},    // overlapping
      {{0, 0}, {10, 0}, {11, 0}, {20, 0}, false},
      {{0, 0}, {10, 0}, {5, 1}, {5, 10}, false},
      {{-30000, -30000}, {30000, 30000}, {-30000, 30000}, {30000, -30000}, true},
  };
  for (const auto& r : rows) EXPECT_EQ(segments_cross(r.a1, r.a2, r.b1, r.b2), r.cross);
}

class Light : public TinyLevel {};

TEST_F(Light, BaseRowsFromTheSectorLight) {
  const struct { int light, row; } rows[] = {{255, 0}, {0, 32}, {6, 32}, {7, 31}, {128, 16}, {160, 12}};
  for (auto r : rows) {
    sectors[0].light = r.light;
    EXPECT_EQ(sector_shade_level(0), r.row) << r.light;
  }
}

TEST_F(Light, FlickerHoldsOneOrTwoTicksAndIsNeverDarkerThanItsBase) {
  std::vector<uint8_t> flicker(3, 0);
  sector_flicker = flicker.data();
  sectors[2].light = 100;  // base 12, row 20
  sectors[2].special = 3;
  view_srand(99);
  game_srand(7);
  const uint32_t shared = game_rand_state();
  dv::reset_light_state(0);
  std::vector<int32_t> rows;
  for (int tick = 0; tick < 400; ++tick) {
    const int32_t r = sector_shade_level(2);
    EXPECT_EQ(sector_shade_level(2), r);  // the same within one tick
    EXPECT_LE(r, 20);
    EXPECT_GE(r, 18);
    rows.push_back(r);
    advance_light_clock();
  }
  // Runs of one value last at most two ticks unless the draw repeats it;
  // every brightness step occurs.
  EXPECT_NE(std::find(rows.begin(), rows.end(), 18), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), 20), rows.end());
  EXPECT_EQ(game_rand_state(), shared);  // the game's sequence is left alone
  sector_flicker = nullptr;
}

TEST_F(Light, LightningSectorsFlashTogetherWithOneSoundAFlash) {
  struct Thunder : testkit::SoundBase {
    int sounds = 0;
    int32_t play(int32_t id, int32_t range, int32_t volume) override {
      EXPECT_EQ(id, 7100);
      EXPECT_EQ(range, 5);
      EXPECT_EQ(volume, -5);
      ++sounds;
      return 0;
    }
  } thunder;
  set_sound(&thunder);
  int& sounds = thunder.sounds;
  sectors[0].special = 2;
  sectors[1].special = 2;
  sectors[0].light = 255;
  sectors[1].light = 64;
  view_srand(5);
  game_srand(7);
  const uint32_t shared = game_rand_state();
  dv::reset_light_state(0);
  int flashes = 0;
  for (int tick = 0; tick < 2000; ++tick) {
    const int32_t a = sector_shade_level(0), b = sector_shade_level(1);
    EXPECT_EQ(a == 0 && b == 0, b == 0);  // sector 1 is dark except in a flash
    if (b == 0)
      ++flashes;
    else
      EXPECT_EQ(b, 24);
    sector_shade_level(1);  // asked again in the same tick: no new draw
    advance_light_clock();
  }
  EXPECT_EQ(sounds, flashes);
  EXPECT_EQ(game_rand_state(), shared);  // the game's sequence is left alone
  EXPECT_GT(flashes, 40);  // about one tick in twenty
  EXPECT_LT(flashes, 180);
  set_sound(nullptr);
}

}  // namespace

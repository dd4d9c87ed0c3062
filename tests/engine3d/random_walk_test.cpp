// Seeded random walks of the viewer over every loadable freedoom map (levels
// made by others): walking, running, turning, strafing and jumping with
// collision on, the viewer never ends a frame outside the level's sectors
// and never passes through a one-sided line. A frame in which a line
// special teleported the viewer starts the walk over from the player start.
#include <sstream>

#include "polygon.h"
#include "things_fixture.h"

namespace {

const char* const kWadDir = "/usr/share/games/doom";

std::vector<std::string> extract_maps(const std::string& dir) {
  std::vector<std::string> maps;
  for (const char* w : {"freedoom1", "freedoom2"}) {
    const std::string wad = std::string(kWadDir) + "/" + w + ".wad";
    std::string out;
    if (testkit::run("'" + testkit::bin("dvwad") + "' maps '" + wad + "'", &out) != 0) continue;
    std::istringstream lines(out);
    std::string map;
    while (lines >> map) {
      const std::string name = std::string(w) + "_" + map;
      if (testkit::run("'" + testkit::bin("dvwad") + "' extract '" + wad + "' " + map + " '" + dir + "/" + name +
                       ".wad'") == 0)
        maps.push_back(name);
    }
  }
  return maps;
}

// A proper crossing of the segments p0-p1 and a-b (touching does not count).
bool crosses(int64_t p0x, int64_t p0y, int64_t p1x, int64_t p1y, int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  auto side = [](int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x, int64_t y) {
    const int64_t c = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
  };
  const int s1 = side(ax, ay, bx, by, p0x, p0y), s2 = side(ax, ay, bx, by, p1x, p1y);
  const int s3 = side(p0x, p0y, p1x, p1y, ax, ay), s4 = side(p0x, p0y, p1x, p1y, bx, by);
  return s1 * s2 < 0 && s3 * s4 < 0;
}

// The one-sided line the step from (x0, y0) to (x1, y1) passes through, or -1.
int32_t one_sided_crossed(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t i = 0; i < numLinedefs; ++i) {
    const LevelLinedef& l = levelLinedefs[i];
    if (l.right >= 0 && l.left >= 0) continue;
    const LevelVertex& a = levelVertexes[l.v1];
    const LevelVertex& b = levelVertexes[l.v2];
    if (crosses(x0, y0, x1, y1, a.x, a.y, b.x, b.y)) return i;
  }
  return -1;
}

class RandomWalk : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    ASSERT_FALSE(testkit::read_file(std::string(kWadDir) + "/freedoom1.wad").empty())
        << "the freedoom package is not installed (scripts/deps.sh installs it)";
    ASSERT_EQ(testkit::run("mkdir -p '" + path("wads/fd") + "'"), 0);
    maps_ = extract_maps(path("wads/fd"));
  }
  std::vector<std::string> maps_;
};

TEST_F(RandomWalk, TheViewerStaysInsideEveryFreedoomMap) {
  ASSERT_EQ(maps_.size(), 68u);
  int walked = 0;
  long frames = 0, moved = 0;
  uint64_t seed = 7;
  for (const std::string& name : maps_) {
    SCOPED_TRACE(name);
    const std::string text = enter("wads\\fd\\" + name + ".wad");
    if (!text.empty()) continue;  // the maps beyond the level limits
    ++walked;
    dv::reset_viewer();
    free_all_things();
    init_things(-1);
    const int32_t sx = viewer.body.x, sy = viewer.body.y, sa = viewer.body.facing;
    polygon::Lcg rng{seed++};
    uint32_t bits = 0;
    int hold = 0;
    for (int f = 0; f < 1200; ++f) {
      if (hold-- <= 0) {
        static const uint32_t kActions[] = {MV_FORWARD,
                                            MV_FORWARD,
                                            MV_FORWARD | MV_RUN,
                                            MV_FORWARD | MV_TURN_LEFT,
                                            MV_FORWARD | MV_TURN_RIGHT,
                                            MV_BACKWARD,
                                            MV_STRAFE_LEFT,
                                            MV_STRAFE_RIGHT | MV_FORWARD,
                                            MV_JUMP | MV_FORWARD,
                                            MV_TURN_LEFT,
                                            MV_CROUCH | MV_FORWARD,
                                            MV_TURN_RIGHT | MV_RUN | MV_FORWARD};
        bits = kActions[rng.next() % std::size(kActions)];
        hold = rng.range(4, 30);
      }
      const int32_t x0 = viewer.body.x >> 8, y0 = viewer.body.y >> 8;
      move_viewer(bits);
      ++frames;
      const int32_t x1 = viewer.body.x >> 8, y1 = viewer.body.y >> 8;
      if (x1 != x0 || y1 != y0) ++moved;
      if (std::abs(x1 - x0) > 100 || std::abs(y1 - y0) > 100) {
        // A line special sent the viewer elsewhere: back to the start.
        place_viewer(sx >> 8, sy >> 8, sa);
        stop_viewer_motion();
        viewer.airborne = 0;
        continue;
      }
      const int32_t line = one_sided_crossed(x0, y0, x1, y1);
      ASSERT_EQ(line, -1) << "frame " << f << " from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
      bool on_line = false;
      const std::vector<int32_t> in = polygon::sectors_at(x1, y1, &on_line);
      ASSERT_TRUE(on_line || !in.empty()) << "frame " << f << " ended outside at (" << x1 << ", " << y1 << ")";
    }
  }
  EXPECT_EQ(walked, 64);
  // The walks went somewhere: most frames moved the viewer.
  EXPECT_GT(moved, frames / 3);
}

}  // namespace

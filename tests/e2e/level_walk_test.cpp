// The command line's level option: "W wads\demo.wad" starts in the demo
// level's first-person view, and the player walks it with the movement
// keys from a script. The viewer's place at the end (DV_VIEWER) and frames
// dumped on the way are checked.
#include <cstdio>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Arrow keys: up 0x26 forward, right 0x27 turn right, left 0x25 turn left.
const char kScript[] =
    // North through the hall.
    "10 key 0x26\n18 keyup 0x26\n"
    // About a quarter turn to the right, then east.
    "40 key 0x27\n50 keyup 0x27\n"
    "60 key 0x26\n64 keyup 0x26\n";

// To the hall's east door, the use key (space), and on east through it
// once it has risen.
const char kDoorScript[] =
    "10 key 0x26\n14 keyup 0x26\n"
    "30 key 0x27\n40 keyup 0x27\n"
    "50 key 0x26\n57 keyup 0x26\n"
    "62 key 0x20\n63 keyup 0x20\n"
    "95 key 0x26\n110 keyup 0x26\n";

// Through the east door, back to the lift's foot facing north, the use key
// (the lift sinks), onto it, up with it, and on north onto the ledge.
const char kLiftScript[] =
    "10 key 0x26\n14 keyup 0x26\n"
    "30 key 0x27\n40 keyup 0x27\n"
    "50 key 0x26\n57 keyup 0x26\n"
    "62 key 0x20\n63 keyup 0x20\n"
    "95 key 0x26\n100 keyup 0x26\n"
    "115 key 0x25\n125 keyup 0x25\n"
    "130 key 0x26\n134 keyup 0x26\n"
    "140 key 0x20\n141 keyup 0x20\n"
    "200 key 0x26\n203 keyup 0x26\n"
    "360 key 0x26\n365 keyup 0x26\n";

// Esc opens the main panel, which covers the view: the walking keys after it
// move nobody.
const char kEscScript[] =
    "10 key 0x1B\n11 keyup 0x1B\n"
    "20 key 0x26\n30 keyup 0x26\n";

struct Place {
  int x = 0, y = 0, z = 0, facing = 0, sector = -1;
  bool read = false;
};

Place read_place(const std::string& file) {
  Place p;
  FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return p;
  p.read = std::fscanf(f, "%d %d %d %d %d", &p.x, &p.y, &p.z, &p.facing, &p.sector) == 5;
  std::fclose(f);
  return p;
}

class LevelWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = testkit::fresh_demo("dvlevelwalk");
    testkit::write_file(dir_ + "/script.txt", std::string(kScript));
    testkit::write_file(dir_ + "/door.txt", std::string(kDoorScript));
    testkit::write_file(dir_ + "/lift.txt", std::string(kLiftScript));
    testkit::write_file(dir_ + "/esc.txt", std::string(kEscScript));
  }
  static void TearDownTestSuite() { testkit::run("rm -rf " + dir_); }
  // Runs the program in the level for `ticks` with the script (or none).
  static int run(int ticks, const char* script, const std::string& dumps, std::string* out) {
    testkit::run("rm -f " + dir_ + "/viewer.txt");
    std::string env = "DV_SEED=1 DV_TICKS=" + std::to_string(ticks) + " DV_VIEWER=viewer.txt";
    if (script) env += std::string(" DV_SCRIPT=") + script;
    if (!dumps.empty()) env += " DV_DUMP=" + dumps;
    return testkit::run("cd " + dir_ + " && " + env + " " + testkit::kTimeout + testkit::bin("draventhal") +
                            " --headless 'W wads\\demo.wad'",
                        out);
  }
  static std::string dir_;
};
std::string LevelWalk::dir_;

TEST_F(LevelWalk, StartsOnThePlayerStartInTheFirstPersonView) {
  std::string out;
  ASSERT_EQ(run(12, nullptr, "10:start.pcx", &out), 0) << out;
  const Place p = read_place(dir_ + "/viewer.txt");
  ASSERT_TRUE(p.read) << testkit::read_text(dir_ + "/viewer.txt");
  EXPECT_EQ(p.x, 256);
  EXPECT_EQ(p.y, 128);
  const std::vector<uint8_t> start = testkit::frame_pixels(dir_ + "/start.pcx");
  ASSERT_EQ(start.size(), 640u * 480u);
  // The view fills the screen: many colours, not a cleared back buffer.
  std::vector<int> seen(256, 0);
  for (uint8_t c : start) seen[c] = 1;
  int colours = 0;
  for (int s : seen) colours += s;
  EXPECT_GT(colours, 20);
}

TEST_F(LevelWalk, ArrowKeysWalkAndTurnTheViewer) {
  std::string out;
  ASSERT_EQ(run(90, "script.txt", "8:a.pcx,35:b.pcx,85:c.pcx", &out), 0) << out;
  const Place p = read_place(dir_ + "/viewer.txt");
  ASSERT_TRUE(p.read);
  // North first, then turned toward the east and on that way: still in the
  // hall, but well away from the start on both axes.
  EXPECT_GT(p.y, 300);
  EXPECT_LT(p.y, 500);
  EXPECT_GT(p.x, 330);
  EXPECT_LT(p.x, 480);
  EXPECT_GT(p.facing, 40);
  EXPECT_LT(p.facing, 90);
  EXPECT_EQ(p.sector, 0);
  const auto a = testkit::frame_pixels(dir_ + "/a.pcx"), b = testkit::frame_pixels(dir_ + "/b.pcx"),
             c = testkit::frame_pixels(dir_ + "/c.pcx");
  ASSERT_EQ(a.size(), 640u * 480u);
  ASSERT_EQ(b.size(), a.size());
  ASSERT_EQ(c.size(), a.size());
  EXPECT_GT(testkit::differing(a, b, 0, 0, 640, 480), 10000);
  EXPECT_GT(testkit::differing(b, c, 0, 0, 640, 480), 10000);
}

TEST_F(LevelWalk, UnderTheMainPanelTheWalkingKeysLeaveTheViewerWhereItStood) {
  std::string out;
  ASSERT_EQ(run(40, "esc.txt", "", &out), 0) << out;
  const Place p = read_place(dir_ + "/viewer.txt");
  ASSERT_TRUE(p.read);
  EXPECT_EQ(p.x, 256);
  EXPECT_EQ(p.y, 128);
}

TEST_F(LevelWalk, TheUseKeyOpensTheDoorAndThePlayerWalksThrough) {
  std::string out;
  ASSERT_EQ(run(130, "door.txt", "60:shut.pcx,90:open.pcx", &out), 0) << out;
  const Place p = read_place(dir_ + "/viewer.txt");
  ASSERT_TRUE(p.read);
  // Past the door (x 512 to 528) in the east room.
  EXPECT_GT(p.x, 600);
  EXPECT_GT(p.y, 192);
  EXPECT_LT(p.y, 400);
  EXPECT_NE(p.sector, 0);
  const auto shut = testkit::frame_pixels(dir_ + "/shut.pcx"), open = testkit::frame_pixels(dir_ + "/open.pcx");
  ASSERT_EQ(shut.size(), 640u * 480u);
  ASSERT_EQ(open.size(), shut.size());
  // The risen door shows the room behind it.
  EXPECT_GT(testkit::differing(shut, open, 0, 0, 640, 480), 10000);
}

TEST_F(LevelWalk, TheLiftSinksCarriesThePlayerUpAndTheLedgeIsReached) {
  std::string out;
  // Standing on the sunk lift, then carried up, then on the ledge.
  ASSERT_EQ(run(240, "lift.txt", "150:front.pcx,199:sunk.pcx", &out), 0) << out;
  Place p = read_place(dir_ + "/viewer.txt");
  ASSERT_TRUE(p.read);
  EXPECT_GT(p.y, 400);
  EXPECT_LT(p.y, 512);
  EXPECT_EQ(p.z, 0);
  const auto front = testkit::frame_pixels(dir_ + "/front.pcx"), sunk = testkit::frame_pixels(dir_ + "/sunk.pcx");
  ASSERT_EQ(front.size(), 640u * 480u);
  ASSERT_EQ(sunk.size(), front.size());
  // The sunk lift opens the view onto the ledge's corridor.
  EXPECT_GT(testkit::differing(front, sunk, 0, 0, 640, 480), 10000);

  ASSERT_EQ(run(360, "lift.txt", "", &out), 0) << out;
  p = read_place(dir_ + "/viewer.txt");
  ASSERT_TRUE(p.read);
  EXPECT_GT(p.y, 400);
  EXPECT_LT(p.y, 512);
  EXPECT_EQ(p.z, 96);

  ASSERT_EQ(run(400, "lift.txt", "", &out), 0) << out;
  p = read_place(dir_ + "/viewer.txt");
  ASSERT_TRUE(p.read);
  // The ledge: x 600 to 700, y 512 to 640, its floor at 96.
  EXPECT_GE(p.x, 600);
  EXPECT_LE(p.x, 700);
  EXPECT_GT(p.y, 512);
  EXPECT_LT(p.y, 640);
  EXPECT_EQ(p.z, 96);
}

}  // namespace

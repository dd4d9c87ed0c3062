// The game started on a scene (option S): the demo's first scene comes up
// as an exploring scene with its own avatars and the level's monsters, and
// the list of DV_AVATARS names each one's kind, type and side; a click on
// the hall's place is a pick like any other and leads nowhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

struct Listed {
  int slot, id, kind, shown, type, state, x, y, z, realm, target, hp;
};

std::vector<Listed> read_list(const std::string& file) {
  std::vector<Listed> out;
  std::istringstream in(testkit::read_text(file));
  Listed l{};
  while (in >> l.slot >> l.id >> l.kind >> l.shown >> l.type >> l.state >> l.x >> l.y >> l.z >> l.realm >> l.target >>
         l.hp)
    out.push_back(l);
  return out;
}

class StartScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = testkit::fresh_demo("dvstartscene");
    // The opening dialog's Done (D), then a look round to the right.
    testkit::write_file(dir_ + "/script.txt", std::string("20 key 0x44\n21 keyup 0x44\n"));
  }
  static void TearDownTestSuite() { testkit::run("rm -rf " + dir_); }
  static int run(const std::string& args, const std::string& dumps, std::string* out) {
    testkit::run("rm -f " + dir_ + "/avatars.txt");
    const std::string env = "DV_SEED=1 DV_TICKS=40 DV_AVATARS=avatars.txt DV_SCRIPT=script.txt DV_DUMP=" + dumps;
    return testkit::run("cd " + dir_ + " && " + env + " " + testkit::kTimeout + testkit::bin("draventhal") +
                            " --headless '" + args + "'",
                        out);
  }
  static std::string dir_;
};
std::string StartScene::dir_;

TEST_F(StartScene, ShowsTheScenesAndTheLevelsAvatars) {
  std::string out;
  ASSERT_EQ(run("X S demo1", "30:scene.pcx", &out), 0) << out;
  const std::vector<Listed> list = read_list(dir_ + "/avatars.txt");
  ASSERT_EQ(list.size(), 14u) << testkit::read_text(dir_ + "/avatars.txt");
  struct Want {
    int id, kind, type, realm;
  } want[] = {
      // The level's goblin (monster side 23) and scout (the scene realm),
      // each a monster machine by its kind, id 0 as the level gives none.
      {0, 124, 2, 23},
      {0, 45, 2, 0},
      // The scene file's lines: the ghost, the goblin chief, the watch
      // (standing to fight as default monsters).
      {574, 45, 13, 0},
      {575, 124, 2, 5},
      {576, 45, 2, 40},
      {577, 45, 2, 40},
      {578, 45, 2, 40},
      // The hall's monsters, one of each machine: hellhound, the guard dog
      // on its round, the cave spider, the gargoyle, the spectre, the
      // wyvern and the harpy.
      {32, 32, 7, 23},
      {129, 129, 1, 23},
      {141, 141, 6, 23},
      {15, 15, 12, 23},
      {36, 36, 11, 23},
      {139, 139, 9, 23},
      {33, 33, 8, 23},
  };
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].slot, static_cast<int>(i));
    EXPECT_EQ(list[i].id, want[i].id) << i;
    // A ceiling spider may have dropped (kind 138); a patroller may hunt.
    if (want[i].kind != 141) {
      EXPECT_EQ(list[i].kind, want[i].kind) << i;
    }
    if (want[i].type != 1) {
      EXPECT_EQ(list[i].type, want[i].type) << i;
    }
    EXPECT_EQ(list[i].realm, want[i].realm) << i;
    // Every machine has left its start state; a target is none or a slot
    // of the list.
    EXPECT_NE(list[i].state, 0) << i;
    EXPECT_GE(list[i].target, -1) << i;
    EXPECT_LT(list[i].target, 14) << i;
    EXPECT_GT(list[i].hp, 0) << i;  // every one has its character
  }
  // The ghost wanders about the spot the scene gave it.
  EXPECT_LT(std::abs(list[2].x - 256), 2000);
  EXPECT_LT(std::abs(list[2].y - 300), 2000);

  // The bare level (option W) has no avatars: the scene's frame differs from
  // it where the figures stand, on the floor below the horizon.
  ASSERT_EQ(run("X W wads\\demo.wad", "30:level.pcx", &out), 0) << out;
  EXPECT_EQ(testkit::read_text(dir_ + "/avatars.txt"), "none\n");
  const std::vector<uint8_t> scene = testkit::frame_pixels(dir_ + "/scene.pcx");
  const std::vector<uint8_t> level = testkit::frame_pixels(dir_ + "/level.pcx");
  ASSERT_EQ(scene.size(), 640u * 480u);
  ASSERT_EQ(level.size(), 640u * 480u);
  EXPECT_GT(testkit::differing(scene, level, 0, 250, 640, 360), 3000);
}

TEST_F(StartScene, TheMonstersActTheSameForTheSameSeed) {
  // Six hundred ticks of the hall's monsters, twice with one seed (one
  // under which the guard dog is still hunting at the end).
  std::string files[2];
  for (std::string& f : files) {
    testkit::run("rm -f " + dir_ + "/long.txt");
    std::string out;
    ASSERT_EQ(testkit::run("cd " + dir_ + " && DV_SEED=2 DV_TICKS=600 DV_AVATARS=long.txt DV_SCRIPT=script.txt " +
                               testkit::kTimeout + testkit::bin("draventhal") + " --headless 'X S demo1'",
                           &out),
              0)
        << out;
    f = testkit::read_text(dir_ + "/long.txt");
  }
  EXPECT_EQ(files[0], files[1]);
  const std::vector<Listed> list = read_list(dir_ + "/long.txt");
  ASSERT_EQ(list.size(), 14u);
  for (const Listed& l : list) EXPECT_NE(l.state, 0) << l.slot;
  // The guard dog left its round to hunt; the ceiling spider dropped to
  // fight as a floor spider.
  EXPECT_EQ(list[8].type, 7);
  EXPECT_EQ(list[9].kind, 138);
}

TEST_F(StartScene, TheHallsFightKillsOnBothSidesAndLeavesABurningCorpse) {
  // Six hundred ticks of the hall under seed 14, twice. The headless clock
  // counts ticks rather than timing them, so a loaded machine plays the
  // same fight.
  std::string files[2];
  for (std::string& f : files) {
    testkit::run("rm -f " + dir_ + "/fight.txt");
    std::string out;
    ASSERT_EQ(testkit::run("cd " + dir_ + " && env -u DV_REALTIME DV_SEED=14 DV_TICKS=600 DV_AVATARS=fight.txt " +
                               "DV_SCRIPT=script.txt " + testkit::kTimeout + testkit::bin("draventhal") +
                               " --headless 'X S demo1'",
                           &out),
              0)
        << out;
    f = testkit::read_text(dir_ + "/fight.txt");
  }
  EXPECT_EQ(files[0], files[1]);
  const std::vector<Listed> list = read_list(dir_ + "/fight.txt");
  // The dead keep their lines and slots: the list still names every avatar
  // the scene made, in the order it made them.
  ASSERT_EQ(list.size(), 14u) << files[0];
  const int ids[14] = {0, 0, 574, 575, 576, 577, 578, 32, 129, 141, 15, 36, 139, 33};
  int dead_hall = 0, dead_foes = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Listed& l = list[i];
    EXPECT_EQ(l.slot, static_cast<int>(i));
    EXPECT_EQ(l.id, ids[i]) << i;
    // Every machine has left its start state.
    EXPECT_NE(l.state, 0) << i;
    if (l.state != 20) continue;
    // A corpse has released its target and has no hit points left.
    EXPECT_EQ(l.target, -1) << i;
    EXPECT_EQ(l.hp, 0) << i;
    if (l.realm == 23) ++dead_hall;
    else ++dead_foes;
  }
  // A death on each side: among the hall's monsters and among their prey.
  EXPECT_GT(dead_hall, 0) << files[0];
  EXPECT_GT(dead_foes, 0) << files[0];
  // The ceiling spider dropped on the watch as the floor spider 138.
  EXPECT_EQ(list[9].kind, 138);
  EXPECT_EQ(list[9].shown, 138);
  // The hellhound killed a man of the watch in a fierce stance: his body
  // burns as kind 409 under the missiles' machine (type 10), dead (20).
  int burning = 0;
  for (size_t i = 4; i <= 6; ++i)
    burning += list[i].kind == 409 && list[i].shown == 409 && list[i].type == 10 && list[i].state == 20;
  EXPECT_GT(burning, 0) << files[0];
  EXPECT_EQ(list[7].kind, 32);
  EXPECT_GT(list[7].hp, 0);
}

TEST_F(StartScene, APlaceClickedWhileExploringIsNoWayOut) {
  // The opening dialog read, a quarter turn right toward the east wall, and
  // a click on the place that stands before it: an exploring scene takes
  // clicks on things as picks of what lies there, so the walker stays in
  // the hall, among the scene's own avatars.
  testkit::write_file(dir_ + "/place.txt",
                      "20 key 0x44\n21 keyup 0x44\n50 key 0x27\n60 keyup 0x27\n75 click 395 345\n");
  testkit::run("rm -f " + dir_ + "/place.av " + dir_ + "/place.vw");
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir_ + " && DV_SEED=1 DV_TICKS=110 DV_SCRIPT=place.txt DV_AVATARS=place.av " +
                             "DV_VIEWER=place.vw " + testkit::kTimeout + testkit::bin("draventhal") +
                             " --headless 'X S demo1'",
                         &out),
            0)
      << out;
  const std::vector<Listed> list = read_list(dir_ + "/place.av");
  EXPECT_GT(list.size(), 2u) << testkit::read_text(dir_ + "/place.av");
  // Still where the hall's start put the walker, not at the second
  // scene's start by the east side.
  int x = 0, y = 0;
  std::istringstream(testkit::read_text(dir_ + "/place.vw")) >> x >> y;
  EXPECT_FALSE(x == 256 && y == 64) << x << " " << y;
}

TEST_F(StartScene, AMissingSceneEndsWithItsMessage) {
  std::string out;
  run("X S nosuch", "", &out);
  EXPECT_NE(out.find("Unable to open scene file"), std::string::npos) << out;
}

}  // namespace

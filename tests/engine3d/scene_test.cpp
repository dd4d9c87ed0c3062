// Level entry and exit, the scene file, the scene manager, the phases and
// the scene hot keys, in-process over the demo level.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/render_shot.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "engine3d/textures.h"
#include "engine3d/view_service.h"
#include "engine3d/view_window.h"
#include "platform/display.h"
#include "platform/app.h"
#include "platform/dice.h"
#include "platform/input.h"
#include "platform/services/services.h"
#include "platform/timers.h"
#include "things_fixture.h"
#include "ui/menu.h"
#include "ui/popups.h"
#include "ui/regions.h"
#include "ui/ui_hooks.h"
#include "testkit/service_bases.h"

namespace {

// Records the avatars a scene asks for and hands out handles from 100.
struct ActorRecorder : testkit::ActorsBase {
  std::vector<AvatarSpec> made;
  std::vector<int> destroyed;
  int CreateAvatar(const AvatarSpec& s) override {
    made.push_back(s);
    return 100 + static_cast<int>(made.size()) - 1;
  }
  void DestroyAvatar(int a) override { destroyed.push_back(a); }
  // The posts given by type-2 and type-3 entries: {avatar, x, y}.
  std::vector<std::vector<int>> posts;
  void SetAvatarValues(int a, int32_t x, int32_t y) override { posts.push_back({a, x, y}); }
  // A patrol round: its count line and that many waypoint lines.
  std::vector<long> rounds;
  int ReadPatrolPath(int, FILE* f) override {
    char line[80];
    int r = ReadNonBlankLine(f, line, sizeof line);
    const long n = r < 0 ? 0 : std::atol(line);
    rounds.push_back(n);
    for (long i = 0; i < n && r >= 0; ++i) r = ReadNonBlankLine(f, line, sizeof line);
    return r;
  }
};

struct BattleRecorder : testkit::BattlesBase {
  std::vector<std::vector<int>> cells;
  int cleared = 0;
  void ClearBattleExceptions() override { ++cleared; }
  void SetBattleException(int r, int c, int v) override { cells.push_back({r, c, v}); }
};

struct DomainRecorder : testkit::DomainScreenBase {
  int init_turns = 0;
  bool DomainMapUp() override { return false; }
  // Each stack's realm is its unit's number.
  int UnitRealm(int unit) override { return unit; }
  void InitDomainTurn(int) override { ++init_turns; }
};

struct NetRecorder : testkit::NetSessionBase {
  int digit = 'x';
  bool IsMultiPlayerGame() override { return true; }
  bool IsNetworkRealm(int realm) override { return realm == 2; }
  int AskMapField(int32_t, int32_t, int32_t) override { return digit; }
  void Sync(int) override {}
};

struct NoCombatRecord : testkit::AdventuresBase {
  int CreateCombatRecord() override { return 0; }
};

void no_task(int32_t) {}

class Scenes : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    dv::reset_scenes();
    dv::reset_view_window();
    clear_tasks();
    del_all_regions();
    set_domain_screen(&domain_);
    copy_from_demo({"graphics/default.col", "graphics/level.col", "graphics/DAGGER.pcx", "strdat.dat"});
    SceneRequest.kind = SCENE_EXPLORE;
    ASSERT_EQ(testkit::run("cp '" + testkit::demo_dir() + "/wads/demo.wad' '" + dir_ + "/wads/'"), 0);
    ASSERT_EQ(testkit::run("mkdir -p '" + dir_ + "/scenes'"), 0);
    ASSERT_EQ(testkit::run("cp '" + testkit::demo_dir() + "/scenes/'*.scn '" + dir_ + "/scenes/'"), 0);
  }
  void TearDown() override {
    // The tests' recorders are gone by now.
    reset_services();
    ui_hooks().register_hot_keys = nullptr;
    if (current_scene()) EndScene();
    dv::reset_scenes();
    free_level();
    clear_tasks();
    ThingsFixture::TearDown();
  }
  void scene_file(const std::string& name, const std::string& text) { testkit::write_file(path("scenes/" + name), text); }
  // A scene of its own, read into a fresh SCENE the way the manager does.
  SCENE* read(const std::string& name, int32_t selector = -1) {
    SCENE* s = fresh();
    load_scene_file(s, name.c_str(), selector);
    return s;
  }
  SCENE* fresh() {
    if (!current_scene()) {
      hScene = MemAllocHigh(sizeof(SCENE));
      MemSetAttr(hScene, MEM_LOCKED, MEM_LOCKED);
      reset_scene(current_scene());
      current_scene()->kind = SCENE_EXPLORE;
    }
    return current_scene();
  }
  int viewer_x() const { return viewer.body.x >> 8; }
  int viewer_y() const { return viewer.body.y >> 8; }
  DomainRecorder domain_;
};

// ---- level entry and exit ----

TEST_F(Scenes, EnterLevelStartsOnThePlayerStartOrTaggedLine) {
  struct Case {
    int32_t selector;
    int x, y;
  } cases[] = {
      {-1, 256, 128},
      {-2, 192, 128},
      {-3, 320, 128},
      {-4, 256, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    place_viewer(1, 1, 0);
    enter_level("wads\\demo.wad", c.selector);
    EXPECT_EQ(level_loaded, 1);
    EXPECT_EQ(viewer_x(), c.x);
    EXPECT_EQ(viewer_y(), c.y);
  }
  // Three lines carry tag 6 (the lift's): the viewer starts on the middle
  // of the first of them in LINEDEFS order.
  enter_level("wads\\demo.wad", 6);
  int32_t first = -1, count = 0;
  for (int32_t i = 0; i < numLinedefs; ++i)
    if (levelLinedefs[i].tag == 6) {
      if (first < 0) first = i;
      ++count;
    }
  ASSERT_EQ(count, 3);
  const LevelVertex& a = levelVertexes[levelLinedefs[first].v1];
  const LevelVertex& b = levelVertexes[levelLinedefs[first].v2];
  EXPECT_EQ(viewer_x(), a.x / 2 + b.x / 2);
  EXPECT_EQ(viewer_y(), a.y / 2 + b.y / 2);
  // Facing the start's angle: 90 degrees in the file.
  enter_level("wads\\demo.wad", -2);
  EXPECT_EQ(viewer.body.facing, ((62 - 90 * 182 / 256) % 256 + 256) % 256);
}

TEST_F(Scenes, SelectorsWithoutAStartKeepTheViewerWhereItWas) {
  put_wad("two.wad", two_rooms().pwad());
  for (int32_t selector : {-3, 0, -5}) {
    SCOPED_TRACE(selector);
    place_viewer(100, 300, 7);
    enter_level("wads\\two.wad", selector);
    EXPECT_EQ(viewer_x(), 100);
    EXPECT_EQ(viewer_y(), 300);
  }
}

TEST_F(Scenes, FreeLevelTwiceIsHarmlessAndLeavesNoTasks) {
  free_level();
  enter_level("wads\\demo.wad", -1);
  add_level_tasks();
  ASSERT_NE(mythings, nullptr);
  free_level();
  free_level();
  EXPECT_EQ(level_loaded, 0);
  EXPECT_EQ(mythings, nullptr);
  EXPECT_EQ(numLinedefs, 0);
  // Every one of the 50 task slots is free again: a 51st would be fatal.
  for (int i = 0; i < MAX_TASKS; ++i) EXPECT_NO_THROW(add_task(1, no_task, i));
  EXPECT_THROW(add_task(1, no_task, 99), dv::FatalError);
}

// ---- the scene file ----

TEST_F(Scenes, DemoSceneReadsEverySection) {
  ActorRecorder actors;
  set_actors(&actors);
  BattleRecorder battles;
  set_battles(&battles);
  SceneRequest.sceneRealm = 9;
  SCENE* s = read("demo1");
  EXPECT_EQ(s->versionMajor, 1);
  EXPECT_EQ(s->versionMinor, 2);
  EXPECT_EQ(level_loaded, 1);
  EXPECT_STREQ(wad_path, "wads\\demo.wad");
  EXPECT_STREQ(s->paletteName, LEVEL_PALETTE);
  EXPECT_STREQ(s->demoName, "demo1");
  EXPECT_STREQ(s->sceneName, "demo1");
  EXPECT_EQ(s->phase, PHASE_ENTER);
  EXPECT_EQ(s->openingDialog, 3412);
  EXPECT_EQ(sceneMusic, 3);
  EXPECT_EQ(ambientSoundSet, 2);
  EXPECT_EQ(ambientSoundSwitch, 1);
  EXPECT_EQ(get_quest_thing_type(), 359);
  // Avatars: six numbers take the scene realm as side, seven the seventh;
  // the type-2 avatar's extra line is its own.
  // The level's own monsters (the goblin and the scout, kinds 124 and 45)
  // come with [Wad], before the file's avatars.
  // The keep's watch are three more lines on realm 40, the hall's monsters
  // nine on the monsters' side 23, the guard dog's with its round.
  ASSERT_EQ(actors.made.size(), 14u);
  EXPECT_EQ(actors.made[0].origin, 2);
  EXPECT_EQ(actors.made[0].id, 124);
  EXPECT_EQ(actors.made[1].id, 45);
  EXPECT_EQ(actors.made[1].remap, 9);
  EXPECT_EQ(actors.made[2].origin, 0);
  EXPECT_EQ(actors.made[2].id, 574);
  EXPECT_EQ(actors.made[2].side, 9);
  EXPECT_EQ(actors.made[2].behaviour, 13);
  EXPECT_EQ(actors.made[3].side, 5);
  EXPECT_EQ(actors.made[3].x, 300);
  for (int i = 4; i < 7; ++i) EXPECT_EQ(actors.made[i].side, 40);
  for (int i = 7; i < 14; ++i) EXPECT_EQ(actors.made[i].side, 23);
  EXPECT_EQ(actors.made[8].behaviour, 1);
  EXPECT_EQ(actors.rounds, std::vector<long>{4});
  for (int i = 0; i < 14; ++i) EXPECT_EQ(s->AvatarTable[i], 100 + i);
  EXPECT_EQ(s->AvatarTable[14], -1);
  // Notes, triplines, exits and the blocked cell.
  EXPECT_EQ(scene_note_text(s, 1), 2740);
  EXPECT_EQ(scene_note_text(s, 2), 2741);
  EXPECT_EQ(scene_note_text(s, 3), NO_TEXT);
  EXPECT_EQ(scene_tripline_lookup(s, 201), 3506);
  EXPECT_EQ(scene_tripline_lookup(s, 201), NO_TEXT);
  ASSERT_NE(scene_exit_lookup(s, 5), nullptr);
  EXPECT_STREQ(scene_exit_lookup(s, 5), "demo2");
  EXPECT_EQ(scene_exit_lookup(s, 6), nullptr);
  EXPECT_EQ(battles.cleared, 1);
  EXPECT_EQ(battles.cells, (std::vector<std::vector<int>>{{1, 3, 1}}));
  EXPECT_EQ(s->sectors.count, 2);
  EXPECT_EQ(s->keys.count, 4);
}

// A post line is read from its first two numbers. A line without two
// numbers is no post: the avatar keeps its own and the line is read again
// as what follows, the next entry or the next section.
TEST_F(Scenes, PostLinesAreReadFromTheirFirstTwoNumbers) {
  ActorRecorder actors;
  set_actors(&actors);
  SceneRequest.sceneRealm = 9;
  // 575's post has a third number, which is not read; 576's and 577's are
  // in order;
  // 578's is a word, so no post; 579, the last, is followed by a section.
  scene_file("posts.scn",
             "[Wad]\ndemo.wad\n[Avatars]\n6\n"
             "575 300 300 0 0 2 5\n"
             "40 80 0\n"
             "576 200 340 0 192 2 40\n"
             "7 8\n"
             "577 230 360 0 192 3\n"
             "1 2\n"
             "578 260 340 0 192 2\n"
             "post\n"
             "579 100 100 0 0 2\n"
             "[OpeningDialog]\n12\n");
  SCENE* s = read("posts");
  std::vector<int> ids;
  for (const AvatarSpec& a : actors.made)
    if (a.origin == 0) ids.push_back(a.id);
  // "post" is skipped as a bad avatar line, so the count of six ends at
  // 579.
  EXPECT_EQ(ids, (std::vector<int>{575, 576, 577, 578, 579}));
  // Each takes its side, the scene's realm when the line gives none, and
  // keeps its figure's own colours.
  std::vector<int> sides;
  for (const AvatarSpec& a : actors.made)
    if (a.origin == 0) {
      sides.push_back(a.side);
      EXPECT_EQ(a.remap, 0) << a.id;
    }
  EXPECT_EQ(sides, (std::vector<int>{5, 40, 9, 9, 9}));
  const int first = 100 + static_cast<int>(actors.made.size()) - 5;
  EXPECT_EQ(actors.posts, (std::vector<std::vector<int>>{{first, 40, 80}, {first + 1, 7, 8}, {first + 2, 1, 2}}));
  // The section after the last avatar is still read.
  EXPECT_EQ(s->openingDialog, 3412);
}

std::vector<int32_t> g_zoom_steps;

// A positive factor is a step in (a positive step, fewer map units to the
// pixel); zero and below a step out; only while the map is shown.
TEST_F(Scenes, MapZoomFactorsStepInOnlyWhenPositive) {
  auto* const was_zoom = scene_zoom_automap;
  auto* const was_shown = scene_automap_shown;
  g_zoom_steps.clear();
  scene_zoom_automap = [](int32_t step) { g_zoom_steps.push_back(step); };
  scene_automap_shown = []() -> int32_t { return 1; };
  scene_file("zoom.scn", "[Wad]\ndemo.wad\n[Map]\n4\nZoomFactor 2\nZoomFactor 0\nZoomFactor -3\nZoomFactor 1\n");
  read("zoom");
  EXPECT_EQ(g_zoom_steps, (std::vector<int32_t>{1, -1, -1, 1}));
  g_zoom_steps.clear();
  scene_automap_shown = []() -> int32_t { return 0; };
  read("zoom");
  EXPECT_TRUE(g_zoom_steps.empty());
  scene_zoom_automap = was_zoom;
  scene_automap_shown = was_shown;
}

TEST_F(Scenes, ListsTriplinesNotesAndBattleCells) {
  BattleRecorder battles;
  set_battles(&battles);
  scene_file("five.scn",
             "[Wad]\ndemo.wad\n[Exit]\n5\n1 aaa\n2 bbb\n3 ccc\n4 ddd\n5 eee\n"
             "[BtlExceptions]\n5\n1 3 1\n3 0 1\n0 5 1\n-1 2 1\n2 4\n");
  scene_file("three.scn",
             "[Wad]\ndemo.wad\n[Exit]\n3\n7 xxx\n8 yyy\nnot an exit\n[OpeningDialog]\n12\n"
             "[DialogTriplines]\n2\n205 5\n205 6\n[Notes]\n1\n2 40\n");
  SCENE* s = read("five");
  EXPECT_EQ(battles.cells, (std::vector<std::vector<int>>{{1, 3, 1}}));
  clear_scene_exits(s);
  read("three");
  // Three entries after five: slots 0 to 2 refilled, 3 and 4 empty, the
  // count stays 5; a malformed line stays empty.
  ASSERT_EQ(s->exits.count, 5);
  const auto* e = static_cast<const SceneExit*>(MemDeref(s->exits.handle));
  EXPECT_EQ(+e[0].tag, 7);
  EXPECT_STREQ(e[1].name, "yyy");
  for (int i = 2; i < 5; ++i) EXPECT_EQ(+e[i].tag, -1) << i;
  EXPECT_EQ(s->openingDialog, 3412);
  // Two triplines with the same special: one text each, then none.
  EXPECT_EQ(scene_tripline_lookup(s, 205), 3506);
  EXPECT_EQ(scene_tripline_lookup(s, 205), 3507);
  EXPECT_EQ(scene_tripline_lookup(s, 205), NO_TEXT);
  EXPECT_EQ(scene_note_text(s, 2), 2740);
}

TEST_F(Scenes, MissingWadIsFatalOnlyAfterTheWholeFile) {
  scene_file("nowad.scn", "[Version]\n3.4\n[OpeningDialog]\n7\n[Music]\n9\n");
  SCENE* s = fresh();
  try {
    read_scene_file(s, "nowad", -1);
    FAIL() << "no fatal error";
  } catch (const dv::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("SCENE::mfReadSceneFile Missing wad data from scenes\\nowad.scn"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(s->versionMajor, 3);
  EXPECT_EQ(s->openingDialog, 3407);
  EXPECT_EQ(sceneMusic, 9);
  try {
    read_scene_file(s, "absent", -1);
    FAIL() << "no fatal error";
  } catch (const dv::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("Unable to open scene file scenes\\absent.scn"), std::string::npos);
  }
}

// A WAD that a scene file names and that cannot be read: the error names
// the WAD and the scene file that pointed to it.
TEST_F(Scenes, AWadThatFailsIsNamedWithTheSceneFileThatNamedIt) {
  testkit::write_file(path("wads/cut.wad"), std::string("PWA"));
  scene_file("cutwad.scn", "[Version]\n1.0\n[Wad]\ncut.wad\n");
  scene_file("nowad2.scn", "[Wad]\ngone.wad\n");
  const struct {
    const char* scene;
    const char* said;
  } cases[] = {
      {"cutwad",
       "Cant find level E1M1 in wad wads\\cut.wad: the file of 3 bytes is shorter than a WAD header (scene file "
       "scenes\\cutwad.scn)"},
      {"nowad2", "Can't open PWAD file \"wads\\gone.wad\" (scene file scenes\\nowad2.scn)"},
  };
  for (const auto& c : cases) {
    try {
      read_scene_file(fresh(), c.scene, -1);
      ADD_FAILURE() << c.scene << ": no fatal error";
    } catch (const dv::FatalError& e) {
      EXPECT_EQ(std::string(e.what()), c.said);
    }
    EXPECT_EQ(testkit::read_text(path("Fatal.err")), std::string("Fatal Error:") + c.said + "\n");
  }
}

TEST_F(Scenes, HostileListCountsAndLongLinesStayInTheirBuffers) {
  // A count far beyond any list, lines longer than their buffers, names
  // longer than 8 characters.
  std::string text = "[Wad]\ndemo.wad\n[Sectors]\n2\n1 " + std::string(200, 's') + "\n[Notes]\n-4\n";
  text += "[Version]\n" + std::string(500, '9') + "\n[Keys]\n1\nKEY_F5 LoadScene " + std::string(100, 'k') + "\n";
  // The last list asks for more entries than any list holds.
  text += "[Exit]\n99999999999\n5 " + std::string(300, 'n') + "\n";
  scene_file("hostile.scn", text);
  SCENE* s = read("hostile");
  EXPECT_EQ(s->exits.count, SCENE_LIST_MAX);
  const auto* e = static_cast<const SceneExit*>(MemDeref(s->exits.handle));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(+e[0].tag, 5);
  EXPECT_EQ(std::string(e[0].name), std::string(8, 'n'));
  const auto* sec = static_cast<const SceneSector*>(MemDeref(s->sectors.handle));
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ(std::string(sec[0].name), std::string(8, 's'));
  const auto* keys = static_cast<const int16_t*>(MemDeref(s->keys.handle));
  ASSERT_NE(keys, nullptr);
  const SceneHotKey* hk = scene_hot_key(keys[0]);
  ASSERT_NE(hk, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hk->values)), std::string(23, 'k'));
  EXPECT_EQ(s->notes.count, 0);
}

TEST_F(Scenes, PanoramaNamesKeepWhatTheBlockHeld) {
  scene_file("pano.scn",
             "[Panorama]\nBACK01A\nBACK01A\nBACK01A\nBACK01X\n[Panorama]\nBACK01Z\nBACK01Z\nBACK01Z\n[Wad]\ndemo.wad\n");
  SCENE* s = read("pano");
  const char* names = static_cast<const char*>(MemDeref(s->panorama));
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(names, "BACK01Z");
  EXPECT_STREQ(names + 9 * 2, "BACK01Z");
  EXPECT_STREQ(names + 9 * 3, "BACK01X");
  EXPECT_STREQ(names + 9 * 4, "");
}

TEST_F(Scenes, PlacesLoadTheirSceneBySideOfApproach) {
  SCENE* s = read("demo1");
  const auto* p = static_cast<const ScenePlace*>(MemDeref(s->places.handle));
  ASSERT_NE(p, nullptr);
  ASSERT_GE(+p[0].thing, 0);
  EXPECT_STREQ(p[0].name, "demo2");
  struct Case {
    int facing, selector;
  } cases[] = {{0, -3}, {31, -3}, {225, -3}, {32, -4}, {95, -4}, {96, -1}, {100, -1}, {159, -1}, {160, -2}, {224, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    SceneRequest.loadPending = 0;
    viewer.body.facing = c.facing;
    scene_pick_callback(1, p[0].thing, PICK_THING);
    EXPECT_EQ(SceneRequest.loadPending, 1);
    EXPECT_STREQ(SceneRequest.name, "demo2");
    EXPECT_EQ(SceneRequest.selector, c.selector);
    EXPECT_EQ(iSceneFade, 1);
  }
}

// The place of the demo's first scene stands in the hall, linked into its
// subsector: drawn, and a click on it where it is drawn loads its scene.
TEST_F(Scenes, AClickOnADrawnPlaceLoadsItsScene) {
  ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/graphics' '" + testkit::demo_dir() + "/things' '" +
                         dir_ + "/'"),
            0);
  fFullRes = 1;
  SCENE* s = read("demo1");
  load_palette(LEVEL_PALETTE);
  init_shade_table(LEVEL_PALETTE);
  const auto* p = static_cast<const ScenePlace*>(MemDeref(s->places.handle));
  ASSERT_NE(p, nullptr);
  const int32_t thing = p[0].thing;
  ASSERT_GE(thing, 0);
  EXPECT_TRUE(mythings[thing].linked());
  EXPECT_EQ(mythings[thing].subsector, ssector_at(400, 100));
  EXPECT_EQ(mythings[thing].requested_kind(), 182);
  // From the hall's middle, facing east toward the place: click down the
  // centre column until the click lands on a thing.
  viewer.body.facing = 64;
  SceneRequest.loadPending = 0;
  for (int y = 479; y > 0 && PickHit.kind != PICK_THING; y -= 4) {
    iMouseX = 319;
    iMouseY = y;
    iMouseButton = 1;
    dv::render_shot(256, 100, 64);
  }
  iMouseButton = 0;
  ASSERT_EQ(PickHit.kind, PICK_THING);
  EXPECT_EQ(PickHit.index, thing);
  fMouseClick = 1;
  dispatch_view_pick();
  EXPECT_EQ(SceneRequest.loadPending, 1);
  EXPECT_STREQ(SceneRequest.name, "demo2");
  EXPECT_EQ(SceneRequest.selector, -4);
}

// ---- the scene manager ----

TEST_F(Scenes, TheLastRequestOfAFrameStartsOnTheNextFrame) {
  QueueSceneLoad("demo2", -1, 0);
  QueueSceneLoad("demo1", -2, 0);
  EXPECT_EQ(current_scene(), nullptr);
  RunSceneManager();
  SCENE* s = current_scene();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->sceneName, "demo1");
  EXPECT_EQ(s->phase, PHASE_RUN);
  EXPECT_EQ(SceneRequest.loadPending, 0);
  EXPECT_EQ(viewer_x(), 192);
  EXPECT_EQ(fViewLive, 1);
  // The exploring scene's first run showed its opening dialog once.
  EXPECT_EQ(s->openingDialog, NO_TEXT);
  EXPECT_GE(frameCounter, 2);
}

// An exploring scene ends its adventure in the first frame that finds no
// party member standing, with or without a stack behind it; only the
// command line's scene is walked without a party, and only until it ends.
TEST_F(Scenes, AnExploringSceneWithoutAPartyEndsItsAdventure) {
  struct NoParty : testkit::AdventuresBase {
    int ended = 0;
    bool AnyPartyMemberActive() override { return false; }
    void EndAdventure(int flag) override {
      EXPECT_EQ(flag, 0);
      ++ended;
    }
  } adventures;
  set_adventures(&adventures);
  QueueSceneLoad("demo1", -1, 0);
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_EQ(SceneRequest.firstStack, -1);
  EXPECT_GT(adventures.ended, 0);
  EndScene();

  adventures.ended = 0;
  engine_view_scenes().QueueStartScene("demo1");
  for (int frame = 0; frame < 3; ++frame) RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_EQ(current_scene()->phase, PHASE_RUN);
  EXPECT_EQ(adventures.ended, 0);
  // Through an exit the walk goes on without a party.
  viewer.exitTag = 5;
  viewer.exitAngle = 0;
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_STREQ(current_scene()->sceneName, "demo2");
  EXPECT_EQ(adventures.ended, 0);
  EndScene();

  QueueSceneLoad("demo1", -1, 0);
  RunSceneManager();
  EXPECT_GT(adventures.ended, 0);
}

// A crossed dialog trip line shows its text in a box of its own and takes
// the rest of that frame: the party neither follows its trail nor explores.
// Two lines of one special show their texts on two crossings, one each; a
// third crossing shows nothing and still takes its frame.
TEST_F(Scenes, ACrossedTriplineShowsItsTextAndTakesThatFrame) {
  struct Party : testkit::AdventuresBase {
    int trail = 0, explore = 0;
    bool AnyPartyMemberActive() override { return true; }
    void StepPartyTrail() override { ++trail; }
    void PartyExploreFrame() override { ++explore; }
  } adventures;
  set_adventures(&adventures);
  std::vector<std::vector<MenuItem>> items(2, std::vector<MenuItem>(3));
  for (auto& box : items)
    for (int i = 0; i < 3; ++i) box[i].id = i;
  std::vector<MenuDesc> table(100, MenuDesc{nullptr, 0});
  table[MENU_TEXTBOX_LARGE] = {items[0].data(), 3};
  table[MENU_TEXTBOX_SMALL] = {items[1].data(), 3};
  SetMenuTable(table.data(), 100);
  scene_file("trip.scn", "[Wad]\ndemo.wad\n[DialogTriplines]\n2\n205 5\n205 6\n");
  QueueSceneLoad("trip", -1, 0);
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  ASSERT_EQ(current_scene()->phase, PHASE_RUN);
  // The box shown in a frame (its text), or -1 for none.
  auto crossing = [&]() -> intptr_t {
    CloseMenu(MENU_TEXTBOX_LARGE);
    CloseMenu(MENU_TEXTBOX_SMALL);
    lastTriplineSpecial = 205;
    const int trail = adventures.trail, explore = adventures.explore;
    RunSceneManager();
    EXPECT_EQ(lastTriplineSpecial, 0);
    EXPECT_EQ(adventures.trail, trail);
    EXPECT_EQ(adventures.explore, explore);
    for (int menu : {MENU_TEXTBOX_LARGE, MENU_TEXTBOX_SMALL})
      if (IsMenuOpen(menu)) {
        EXPECT_EQ(GetItemFlags(menu, 0) & (1 << 22), 1 << 22);
        return GetItemData(menu, 2);
      }
    return -1;
  };
  EXPECT_EQ(crossing(), 3506);
  EXPECT_EQ(crossing(), 3507);
  EXPECT_EQ(crossing(), -1);
  // A frame without a crossing walks the party again.
  const int trail = adventures.trail, explore = adventures.explore;
  RunSceneManager();
  EXPECT_EQ(adventures.trail, trail + 1);
  EXPECT_EQ(adventures.explore, explore + 1);
  EndScene();
  SetMenuTable(nullptr, 0);
}

TEST_F(Scenes, AnExitLineStartsItsSceneInTheSameFrame) {
  QueueSceneLoad("demo1", -1, 0);
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  viewer.exitTag = 5;
  viewer.exitAngle = 0;
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_STREQ(current_scene()->sceneName, "demo2");
  EXPECT_EQ(viewer.exitTag, 0);
  // On the new level's line of that tag: the exit pad's line.
  EXPECT_EQ(viewer_x(), 352);
  EXPECT_EQ(viewer_y(), 900);
  // An exit tag the scene has no entry for is dropped.
  viewer.exitTag = 77;
  RunSceneManager();
  EXPECT_STREQ(current_scene()->sceneName, "demo2");
  EXPECT_EQ(viewer.exitTag, 0);
}

// Combat that its own frame ends is left in that frame: the exploring kind
// runs again from the next frame on.
TEST_F(Scenes, CombatEndedByItsFrameIsLeftInTheSameFrame) {
  struct EndingCombat : testkit::AdventuresBase {
    int frames = 0, ended = 0;
    void CombatPhaseFrame() override {
      ++frames;
      SetScenePhase(current_scene(), PHASE_LEAVE);
    }
    void EndCombatPhase() override { ++ended; }
  } adventures;
  set_adventures(&adventures);
  engine_view_scenes().QueueStartScene("demo1");
  RunSceneManager();
  SCENE* s = current_scene();
  ASSERT_NE(s, nullptr);
  s->kind = SCENE_COMBAT;
  SetScenePhase(s, PHASE_RUN);
  RunSceneManager();
  EXPECT_EQ(adventures.frames, 1);
  EXPECT_EQ(adventures.ended, 1);
  EXPECT_EQ(s->kind, SCENE_EXPLORE);
  EXPECT_EQ(s->phase, PHASE_RUN);
  RunSceneManager();
  EXPECT_EQ(adventures.frames, 1);
  EXPECT_EQ(adventures.ended, 1);
}

TEST_F(Scenes, SceneNamesAreCutToEight) {
  ASSERT_EQ(testkit::run("cp '" + path("scenes/demo2.scn") + "' '" + path("scenes/longname.scn") + "'"), 0);
  QueueSceneLoad("longnamesXYZ", -1, 0);
  EXPECT_STREQ(SceneRequest.name, "longnamesXYZ");
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_STREQ(current_scene()->sceneName, "longname");
}

TEST_F(Scenes, BattleScenesTakeTheirVariantDigit) {
  scene_file("batlw2.scn", "[Wad]\ndemo.wad\n");
  scene_file("batlw0.scn", "[Wad]\ndemo.wad\n");
  SceneRequest.firstStack = 1;
  SceneRequest.secondStack = 2;
  SceneRequest.variant = 2;
  SceneRequest.kind = SCENE_EXPLORE;
  QueueSceneLoad("batlw", -1, 0);
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_STREQ(current_scene()->sceneName, "batlw2");
  EXPECT_EQ(current_scene()->kind, SCENE_BATTLE);
  // A peer's digit outside '0'..'3' becomes '0' before it names a file.
  NetRecorder net;
  set_net_session(&net);
  SceneRequest.variant = -1;
  SceneRequest.sceneRealm = 1;
  QueueSceneLoad("batlw", -1, 0);
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_STREQ(current_scene()->sceneName, "batlw0");
  // Without its second stack a battle fails, and the realm map comes back.
  const int turns = domain_.init_turns;
  SceneRequest.secondStack = -1;
  QueueSceneLoad("batlw", -1, 0);
  RunSceneManager();
  EXPECT_EQ(current_scene(), nullptr);
  EXPECT_EQ(domain_.init_turns, turns + 1);
  EXPECT_EQ(level_loaded, 0);
}

// The network battlefield choice: the chooser publishes its digit, the
// other machine publishes its readiness and shows the waiting picture; both
// meet at sync point 8 without the status panel and show the battle picture.
TEST_F(Scenes, TheNetworkBattlefieldChoiceMeetsAtPointEightWithoutThePanel) {
  static std::vector<std::string> calls;
  struct Net : testkit::NetSessionBase {
    bool IsMultiPlayerGame() override { return true; }
    bool IsNetworkRealm(int realm) override { return realm == 2; }
    int SendMapField(int32_t t, int32_t f, int32_t i, int32_t v, int32_t ch) override {
      calls.push_back("send " + std::to_string(t) + " " + std::to_string(f) + " " + std::to_string(i) + " " +
                      std::to_string(v) + " " + std::to_string(ch));
      return 0;
    }
    void Sync(int point) override { calls.push_back("sync with the panel " + std::to_string(point)); }
    void StartSync(int point) override { calls.push_back("start " + std::to_string(point)); }
    int CheckSync(int point, bool wait, bool panel) override {
      calls.push_back("check " + std::to_string(point) + " " + std::to_string(wait) + " " + std::to_string(panel));
      return 0;
    }
  } net;
  struct Domain : DomainRecorder {
    void ShowPictureText(const char* picture, int text) override {
      calls.push_back(std::string("show ") + picture + " " + std::to_string(text));
    }
    int HandshakeSlot(int slot) override { return slot == 0 ? '3' : -1; }
  } domain;
  struct Battles : BattleRecorder {
    int BattleChoicePrompt(char terrain) override {
      calls.push_back(std::string("prompt ") + terrain);
      return '1';
    }
  } battles;
  set_net_session(&net);
  set_domain_screen(&domain);
  set_battles(&battles);
  for (const char* digit : {"1", "3"}) scene_file(std::string("batlw") + digit + ".scn", "[Wad]\ndemo.wad\n");
  struct Case {
    int scene_realm;
    const char* scene;
    std::vector<std::string> calls;
  } cases[] = {
      {3, "batlw1", {"prompt w", "send 7 0 0 49 99", "start 8", "check 8 1 0", "show UI\\DINFO_BK.PCX 1805"}},
      {1,
       "batlw3",
       {"send 7 0 1 1 99", "show UI\\DINF3_BK.PCX 1806", "start 8", "check 8 1 0", "show UI\\DINFO_BK.PCX 1805"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    calls.clear();
    SceneRequest.firstStack = 1;
    SceneRequest.secondStack = 2;
    SceneRequest.variant = -1;
    SceneRequest.sceneRealm = c.scene_realm;
    SceneRequest.kind = SCENE_EXPLORE;
    QueueSceneLoad("batlw", -1, 0);
    RunSceneManager();
    ASSERT_NE(current_scene(), nullptr);
    EXPECT_STREQ(current_scene()->sceneName, c.scene);
    EXPECT_EQ(calls, c.calls);
  }
  set_domain_screen(&domain_);
}

TEST_F(Scenes, AHandlerThatEndsTheSceneStopsTheStart) {
  // The loading panel the start opened does not stay over the realm map.
  std::vector<MenuItem> items(4);
  std::vector<MenuDesc> table(100, MenuDesc{nullptr, 0});
  table[56] = {items.data(), 4};
  SetMenuTable(table.data(), 100);
  NoCombatRecord adventures;
  set_adventures(&adventures);
  SceneRequest.loadingPanel = 1;
  QueueSceneLoad("demo1", -1, 0);
  RunSceneManager();
  EXPECT_EQ(current_scene(), nullptr);
  EXPECT_EQ(domain_.init_turns, 1);
  EXPECT_EQ(level_loaded, 0);
  EXPECT_FALSE(IsMenuOpen(56));
  EXPECT_EQ(SceneRequest.loadingPanel, 0);
  SetMenuTable(nullptr, 0);
}

TEST_F(Scenes, NoSceneAndNoLevelMoveNothing) {
  place_viewer(10, 20, 0);
  KeyTable[0x26] = 0xC0;
  RunSceneManager();
  KeyTable[0x26] = 0;
  EXPECT_EQ(viewer_x(), 10);
  EXPECT_EQ(viewer_y(), 20);
  EXPECT_EQ(current_scene(), nullptr);
}

TEST_F(Scenes, BareLevelViewWalksAndTurnsTheViewer) {
  enter_level("wads\\demo.wad", -1);
  ASSERT_EQ(viewer_x(), 256);
  // Facing +x (angle 64): forward walks east.
  viewer.body.facing = 64;
  for (int i = 0; i < 20; ++i) {
    move_viewer(MV_FORWARD);
    scene_view_update();
  }
  EXPECT_GT(viewer_x(), 300);
  EXPECT_NEAR(viewer_y(), 128, 2);
  EXPECT_EQ(camView.x >> 8, viewer_x());
  EXPECT_EQ(camView.z, viewer.body.z + viewer.body.height - 4);
  const int32_t facing = viewer.body.facing;
  for (int i = 0; i < 5; ++i) move_viewer(MV_TURN_RIGHT);
  EXPECT_NE(viewer.body.facing, facing);
  // The behind view sits back from the viewer; toggled again, the eye.
  ToggleBehindView();
  scene_view_update();
  EXPECT_NE(camView.x >> 8, viewer_x());
  SceneViewMode = 2;
  ToggleBehindView();
  EXPECT_EQ(SceneViewMode, 0);
}

// ---- hot keys ----

TEST_F(Scenes, HotKeyLinesBindTheirKeys) {
  struct Case {
    const char* line;
    int32_t code;
  } cases[] = {
      {"KEY_F5 SetCamera 100 200 40 64 0 0", 0x74},
      {"KEY_F10 AttachPlayer", 0x79},
      {"KEY_F25 AttachPlayer", 0x71},
      {"KEY_F15 AttachPlayer", 0},
      {"KEY_7 LoadScene demo2", 0x37},
      {"KEY_ESCAPE LoadScene demo2", 0x1B},
      {"KEY_A AttachPlayer", 0},
      {"KEY_F6 MoveCamera 1 2 3 4 5", 0},
      {"KEY_F6 LoadScene", 0},
      {"KEY_F6", 0},
      {"KEY_F6 Dance", 0},
      {"F6 AttachPlayer", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SceneHotKey hk;
    ParseSceneKey(&hk, c.line);
    EXPECT_EQ(hk.keyCode, c.code);
  }
  SceneHotKey hk;
  ParseSceneKey(&hk, "KEY_F5 SetCamera 100 200 40 64 0 0");
  EXPECT_STREQ(hk.keyName, "KEY_F5");
  EXPECT_STREQ(hk.command, "SetCamera");
  EXPECT_EQ(hk.values[3], 64);
  EXPECT_EQ(hk.values[5], 0);
  // A command name longer than the record's field is kept cut to it.
  ParseSceneKey(&hk, "KEY_F6 DanceUntilTheCandlesBurnDown");
  EXPECT_STREQ(hk.command, "DanceUntilTheCandle");
}

intptr_t global_escape(intptr_t, intptr_t) { return 0; }

// A press as the window gives it, dispatched as the frame dispatches it.
int press_in_frame(int key) {
  KeyTable[key] |= 1;
  const int fired = dispatch_regions();
  KeyTable[key] = 0;
  return fired;
}

bool bound_anywhere(int key) {
  for (const Region& r : Regions)
    if (r.state != REGION_FREE && r.key == key) return true;
  return false;
}

// Back on the realm map its layer is as it was: the scene's keys gone and
// the map's own Escape back in its place.
void expect_realm_map_keys_back() {
  EXPECT_EQ(iRegionLayer, 0);
  EXPECT_FALSE(bound_anywhere(0x74));
  RegionBinding b;
  unbind_key(0x1B, &b);
  EXPECT_EQ(b.handler, global_escape);
  EXPECT_EQ(b.data1, 1);
  EXPECT_FALSE(bound_anywhere(0x1B));
}

int game_escapes = 0;
intptr_t game_escape(intptr_t, intptr_t) {
  ++game_escapes;
  return 0;
}

// The scene's keys as the game binds them: read with the scene file, taken
// over in the layer the scene's enter handler pushes.
TEST_F(Scenes, AnEnteredScenesHotKeysAnswerWhileItPlaysAndGoWithIt) {
  // The realm map's layer, with its own Escape.
  bind_key(0x1B, global_escape, 1, 0);
  ui_hooks().register_hot_keys = [] { bind_key(0x1B, game_escape, 0, 0); };
  game_escapes = 0;
  QueueSceneLoad("demo1", -1, 0);
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  ASSERT_EQ(current_scene()->phase, PHASE_RUN);
  ASSERT_EQ(current_scene()->keys.count, 4);
  ASSERT_EQ(press_in_frame(0x74), 1);  // F5: SetCamera 256 128 60 64 0
  EXPECT_EQ(SceneViewMode, 1);
  EXPECT_EQ(camView.x >> 8, 256);
  EXPECT_EQ(camView.y >> 8, 128);
  EXPECT_EQ(camView.z, 60);
  EXPECT_EQ(camView.angle, 64);
  ASSERT_EQ(press_in_frame(0x75), 1);  // F6: an eased travel toward 700, 200
  EXPECT_EQ(camView.mode, CAMERA_GLIDE);
  ASSERT_EQ(press_in_frame(0x76), 1);  // F7: back to the eye view
  EXPECT_EQ(SceneViewMode, 0);
  ASSERT_EQ(press_in_frame('9'), 1);
  EXPECT_EQ(SceneRequest.loadPending, 1);
  EXPECT_STREQ(SceneRequest.name, "demo2");
  EXPECT_EQ(iSceneFade, 1);
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_STREQ(current_scene()->sceneName, "demo2");
  // demo1's 9 went with it; demo2's Escape answers in place of the game's.
  EXPECT_EQ(press_in_frame('9'), 0);
  ASSERT_EQ(press_in_frame(0x1B), 1);
  EXPECT_EQ(game_escapes, 0);
  EXPECT_EQ(SceneRequest.loadPending, 1);
  EXPECT_STREQ(SceneRequest.name, "demo1");
  // demo1 has no Escape of its own: the game's answers again.
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_STREQ(current_scene()->sceneName, "demo1");
  ASSERT_EQ(press_in_frame(0x1B), 1);
  EXPECT_EQ(game_escapes, 1);
  EXPECT_EQ(SceneRequest.loadPending, 0);
  EndScene();
  EXPECT_FALSE(bound_anywhere('9'));
  expect_realm_map_keys_back();
}

// A field battle's scene takes its [Keys] over in the layer its enter
// handler pushes too, over the game's hot keys bound there, and its leave
// handler gives them back before that layer goes.
TEST_F(Scenes, AFieldBattlesHotKeysAnswerWhileItPlaysAndGoWithIt) {
  bind_key(0x1B, global_escape, 1, 0);
  ui_hooks().register_hot_keys = [] { bind_key(0x1B, game_escape, 0, 0); };
  game_escapes = 0;
  scene_file("field.scn", "[Wad]\ndemo.wad\n[Keys]\n2\nKEY_ESCAPE AttachPlayer\nKEY_F5 SetCamera 256 128 60 64 0 0\n");
  SceneRequest.kind = SCENE_BATTLE;
  SceneRequest.firstStack = SceneRequest.secondStack = -1;
  QueueSceneLoad("field", -1, 0);
  RunSceneManager();
  ASSERT_NE(current_scene(), nullptr);
  ASSERT_EQ(current_scene()->kind, SCENE_BATTLE);
  ASSERT_EQ(current_scene()->phase, PHASE_RUN);
  ASSERT_EQ(press_in_frame(0x74), 1);
  EXPECT_EQ(SceneViewMode, 1);
  EXPECT_EQ(camView.x >> 8, 256);
  ASSERT_EQ(press_in_frame(0x1B), 1);
  EXPECT_EQ(SceneViewMode, 0);
  EXPECT_EQ(game_escapes, 0);
  EndScene();
  expect_realm_map_keys_back();
}

}  // namespace

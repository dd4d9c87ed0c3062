// The game heard through the headless device (DV_AUDIO=FILE.wav): the main
// panel's zoom, New game, the realm choice and Choose with the realm map's
// music after it. The mix is compared sample by sample with a golden WAVE
// (tests/e2e/golden/sound_newgame.wav, the seconds around Choose;
// DV_UPDATE_GOLDENS=1 rewrites it); two runs give the same bytes, and
// hearing sound changes no frame.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "domain/domain_screen.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "sound/sound_file.h"
#include "testkit/testkit.h"
#include "realm/ai_tables.h"

namespace {

constexpr int kPanel = 216, kZoom = 1045;
int choice_x(int map_x) {
  const int w = (640 - kPanel) * kZoom / 256;
  return kPanel + (map_x - (950 - w / 2)) * 256 / kZoom;
}
int choice_y(int map_y) { return map_y * 256 / kZoom; }

// The 16-bit stereo samples of a headless mix (its data after the 44-byte
// header).
std::vector<int16_t> samples(const std::vector<uint8_t>& wav) {
  std::vector<int16_t> s;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) s.push_back(int16_t(wav[i] | wav[i + 1] << 8));
  return s;
}
int64_t energy(const std::vector<int16_t>& s, size_t from, size_t to) {
  int64_t e = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) e += int64_t(s[i]) * s[i] / 256;
  return e;
}
// Stereo frames of a tick (55 ms at 22050 Hz), as sample indexes.
size_t at_tick(int tick) { return size_t(tick) * 55 * 22050 / 1000 * 2; }
// A test's own installation, removed when the test ends however it ends
// (a skip after writing a golden among them).
struct RemovedAtEnd {
  std::string dir;
  ~RemovedAtEnd() { testkit::run("rm -rf " + dir); }
};

TEST(SoundProgram, NewGameIsHeardTheSameOnEveryRunAndChangesNoFrame) {
  const std::string dir = testkit::fresh_demo("dvsound");
  const RemovedAtEnd removed{dir};
  LoadInitialGame();
  int px = 0, py = 0;
  for (int p = 1; p <= LAST_PROVINCE && !px; ++p) {
    const int r = static_cast<int>(province[p].owner());
    if (r < 1 || r >= MATRIX_COLUMNS || r == 11 || !realm[r].selectable() || regents[2 * r - 1].led_unit <= 0) continue;
    const int x = choice_x(province[p].x), y = choice_y(province[p].y);
    if (x > 260 && x < 600 && y > 40 && y < 440) px = x, py = y;
  }
  ASSERT_NE(px, 0);
  char script[400];
  std::snprintf(script, sizeof script,
                "40 key 0x4E\n41 keyup 0x4E\n"  // N: New game
                "60 key 0x50\n61 keyup 0x50\n"  // P: play a realm
                "80 key 0x41\n81 keyup 0x41\n"  // A: advanced rules
                "130 click %d %d\n"             // a province of the realm
                "160 click 132 320\n"           // Choose
                "230 close\n",
                px, py);
  testkit::write_file(dir + "/script.txt", script);
  auto run = [&](const std::string& audio, const std::string& frames) {
    std::string out;
    EXPECT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_AUDIO=" + audio + " DV_DUMP=" + frames +
                               " " + testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                           &out),
              0)
        << out;
  };
  run("mix1.wav", "150:a150.pcx,220:a220.pcx");
  run("mix2.wav", "150:b150.pcx,220:b220.pcx");
  run("none", "150:n150.pcx,220:n220.pcx");
  const auto mix1 = testkit::read_file(dir + "/mix1.wav"), mix2 = testkit::read_file(dir + "/mix2.wav");
  ASSERT_GT(mix1.size(), 44u);
  EXPECT_TRUE(mix1 == mix2);
  for (const char* t : {"150", "220"}) {
    const auto a = testkit::read_file(dir + "/a" + std::string(t) + ".pcx");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == testkit::read_file(dir + "/n" + std::string(t) + ".pcx")) << t;
  }
  const auto s = samples(mix1);
  // The main panel's zoom at the start; the realm map's music after Choose.
  EXPECT_GT(energy(s, 0, at_tick(20)), 0);
  EXPECT_GT(energy(s, at_tick(200), at_tick(225)), 0);
  // The golden: from just before Choose to the end of the run.
  const std::vector<int16_t> cut(s.begin() + std::ptrdiff_t(std::min(at_tick(155), s.size())),
                                 s.begin() + std::ptrdiff_t(std::min(at_tick(225), s.size())));
  std::vector<uint8_t> pcm;
  for (int16_t x : cut) {
    pcm.push_back(uint8_t(uint16_t(x)));
    pcm.push_back(uint8_t(uint16_t(x) >> 8));
  }
  const auto wav = MakeWaveFile(pcm, 22050, 16, 2);
  const std::string golden = testkit::source_dir() + "/tests/e2e/golden/sound_newgame.wav";
  if (std::getenv("DV_UPDATE_GOLDENS")) {
    testkit::write_file(golden, wav);
    GTEST_SKIP() << "golden written: " << golden;
  }
  const auto want = testkit::read_file(golden);
  ASSERT_EQ(want.size(), wav.size());
  size_t differ = 0;
  for (size_t i = 0; i < want.size(); ++i) differ += want[i] != wav[i];
  EXPECT_EQ(differ, 0u);
}

}  // namespace

namespace {

// Option W: the hall's east door opened with the use key while the viewer
// then turns left: the door's loop moves to one side, then the stop sound.
// Golden: tests/e2e/golden/sound_door.wav (ticks 60..100).
TEST(SoundProgram, ADoorOpenedWhileTheViewerTurnsIsHeardMovingToOneSide) {
  const std::string dir = testkit::fresh_demo("dvsounddoor");
  const RemovedAtEnd removed{dir};
  testkit::write_file(dir + "/script.txt",
                      "10 key 0x26\n14 keyup 0x26\n30 key 0x27\n40 keyup 0x27\n50 key 0x26\n57 keyup 0x26\n"
                      "62 key 0x20\n63 keyup 0x20\n70 key 0x25\n76 keyup 0x25\n");
  auto run = [&](const std::string& audio) {
    std::string out;
    EXPECT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=110 DV_AUDIO=" + audio + " " +
                               testkit::kTimeout + testkit::bin("draventhal") + " --headless W 'wads\\demo.wad'",
                           &out),
              0)
        << out;
  };
  run("door1.wav");
  run("door2.wav");
  const auto mix = testkit::read_file(dir + "/door1.wav");
  ASSERT_GT(mix.size(), 44u);
  EXPECT_TRUE(mix == testkit::read_file(dir + "/door2.wav"));
  const auto s = samples(mix);
  EXPECT_EQ(energy(s, 0, at_tick(55)), 0);
  // Before the turn the door's loop is heard on one side; turning toward it
  // brings it round to the middle.
  auto side = [&](int from, int to, int c) {
    int64_t e = 0;
    for (size_t i = at_tick(from) + size_t(c); i < at_tick(to) && i < s.size(); i += 2) e += int64_t(s[i]) * s[i] / 256;
    return e;
  };
  const int64_t l0 = side(64, 70, 0), r0 = side(64, 70, 1), l1 = side(74, 78, 0), r1 = side(74, 78, 1);
  ASSERT_GT(l0 + r0, 0);
  ASSERT_GT(l1 + r1, 0);
  EXPECT_GT(std::abs(l0 - r0) * 10, (l0 + r0) * 9);
  EXPECT_LT(std::abs(l1 - r1) * 3, l1 + r1);
  const std::vector<int16_t> cut(s.begin() + std::ptrdiff_t(std::min(at_tick(60), s.size())),
                                 s.begin() + std::ptrdiff_t(std::min(at_tick(100), s.size())));
  std::vector<uint8_t> pcm;
  for (int16_t x : cut) {
    pcm.push_back(uint8_t(uint16_t(x)));
    pcm.push_back(uint8_t(uint16_t(x) >> 8));
  }
  const auto wav = MakeWaveFile(pcm, 22050, 16, 2);
  const std::string golden = testkit::source_dir() + "/tests/e2e/golden/sound_door.wav";
  if (std::getenv("DV_UPDATE_GOLDENS")) {
    testkit::write_file(golden, wav);
    GTEST_SKIP() << "golden written: " << golden;
  }
  EXPECT_TRUE(testkit::read_file(golden) == wav);
}

}  // namespace

namespace {

// The stereo samples of ticks [from, to) of a mix compared sample by sample
// with a golden WAVE under tests/e2e/golden (DV_UPDATE_GOLDENS=1 rewrites
// it). True when it was written instead.
bool matches_golden(const std::vector<int16_t>& s, int from, int to, const std::string& name) {
  const std::vector<int16_t> cut(s.begin() + std::ptrdiff_t(std::min(at_tick(from), s.size())),
                                 s.begin() + std::ptrdiff_t(std::min(at_tick(to), s.size())));
  std::vector<uint8_t> pcm;
  for (int16_t x : cut) {
    pcm.push_back(uint8_t(uint16_t(x)));
    pcm.push_back(uint8_t(uint16_t(x) >> 8));
  }
  const auto wav = MakeWaveFile(pcm, 22050, 16, 2);
  const std::string golden = testkit::source_dir() + "/tests/e2e/golden/" + name;
  if (std::getenv("DV_UPDATE_GOLDENS")) {
    testkit::write_file(golden, wav);
    return true;
  }
  const auto want = testkit::read_file(golden);
  EXPECT_EQ(want.size(), wav.size()) << name;
  EXPECT_TRUE(want == wav) << name;
  return false;
}

// Plays the game headless in dir on a script, twice, hearing it through the
// headless device; both mixes are the same. The samples.
std::vector<int16_t> heard_twice(const std::string& dir, const std::string& script, int ticks) {
  testkit::write_file(dir + "/script.txt", script);
  auto run = [&](const std::string& audio) {
    std::string out;
    EXPECT_EQ(
        testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=" + std::to_string(ticks) +
                         " DV_AUDIO=" + audio + " " + testkit::kTimeout + testkit::bin("draventhal") + " --headless X",
                     &out),
        0)
        << out;
    return testkit::read_file(dir + "/" + audio);
  };
  const auto a = run("one.wav"), b = run("two.wav");
  EXPECT_GT(a.size(), 44u);
  EXPECT_TRUE(a == b);
  return samples(a);
}

// The options' sound page: each step of the effects volume is heard at
// once, in the next click of the stepper. Golden:
// tests/e2e/golden/sound_options.wav (ticks 45..145).
TEST(SoundProgram, TheOptionsVolumeStepsAreHeardAtOnce) {
  const std::string dir = testkit::fresh_demo("dvsoundopt");
  const RemovedAtEnd removed{dir};
  // O: the options; the Sound page; - - - + + on the effects volume (its
  // third row), then Cancel with Esc.
  const auto s = heard_twice(dir,
                             "10 key 0x4F\n11 keyup 0x4F\n30 click 214 271\n"
                             "50 click 469 238\n70 click 469 238\n90 click 469 238\n110 click 482 238\n"
                             "130 click 482 238\n150 key 0x1B\n151 keyup 0x1B\n",
                             160);
  // A click sounds at the volume the steps before it left: 8, 7, 6, 5, 6.
  int64_t e[5];
  for (int k = 0; k < 5; ++k) e[k] = energy(s, at_tick(50 + 20 * k), at_tick(62 + 20 * k));
  EXPECT_GT(e[3], 0);
  EXPECT_GT(e[0], e[1]);
  EXPECT_GT(e[1], e[2]);
  EXPECT_GT(e[2], e[3]);
  EXPECT_GT(e[4], e[3]);
  if (matches_golden(s, 45, 145, "sound_options.wav")) GTEST_SKIP() << "golden written";
}

// The realm map of the demo game: a click on a home stack is answered by
// its unit's voice; clicking it again lets it go; a click on the open map
// then glides the view there with the scroll loop, which stops as the glide
// ends. Golden: tests/e2e/golden/sound_map.wav (ticks 95..170).
TEST(SoundProgram, AUnitClickAndAGlideWithItsLoopStopped) {
  const std::string dir = testkit::fresh_demo("dvsoundmap");
  const RemovedAtEnd removed{dir};
  std::vector<uint8_t> bytes = testkit::read_file(dir + "/SaveGame/DEMO.SAV");
  std::string why;
  ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
  // The first view of the loaded game (the administration's panel, 1:1).
  const int ox = 1100 - (640 - 192) / 2, oy = 1664 - 240;
  auto sx = [&](int x) { return 192 + x - ox; };
  auto sy = [&](int y) { return y - oy; };
  auto inside = [](int x, int y) { return x > 208 && x < 390 && y > 40 && y < 420; };
  int unit_x = 0, unit_y = 0, open_x = 0, open_y = 0;
  for (int u = 1; u < MAX_UNITS && !unit_x; ++u) {
    const UnitRecord& r = units[u];
    const int realm_of = static_cast<int>(r.Realm());
    if (realm_of < 1 || realm_of >= MATRIX_COLUMNS || r.not_head() || r.province() == 0) continue;
    if (realm[realm_of].regent() == 0 || UnitSoundKind[r.Icon() < 93 ? r.Icon() : 0] < 0) continue;
    const int p = static_cast<int>(r.province());
    const int ux = sx(province[p].x + 10), uy = sy(province[p].y - 25) - 13;
    if (!inside(ux, uy)) continue;
    unit_x = ux, unit_y = uy;
    HomeRealm = static_cast<int8_t>(realm_of);
  }
  ASSERT_NE(unit_x, 0) << "no home stack in the first view";
  // The open map: below a province's name, far from the stack.
  for (int p = 1; p <= LAST_PROVINCE && !open_x; ++p) {
    const int x = sx(province[p].x), y = sy(province[p].y) + 18;
    if (inside(x, y) && std::abs(x - unit_x) + std::abs(y - unit_y) > 150) open_x = x, open_y = y;
  }
  ASSERT_NE(open_x, 0);
  testkit::save_demo_game(dir);
  char script[400];
  std::snprintf(script, sizeof script,
                "40 key 0x4C\n41 keyup 0x4C\n60 click 220 170\n70 key 0x0D\n71 keyup 0x0D\n"
                "100 click %d %d\n120 click %d %d\n140 click %d %d\n",
                unit_x, unit_y, unit_x, unit_y, open_x, open_y);
  const auto s = heard_twice(dir, script, 180);
  // Silence before the click, the voice after it.
  EXPECT_EQ(energy(s, at_tick(90), at_tick(99)), 0);
  EXPECT_GT(energy(s, at_tick(100), at_tick(115)), 0);
  // The loop while the view glides; silence once it has stopped.
  EXPECT_GT(energy(s, at_tick(141), at_tick(150)), 0);
  EXPECT_EQ(energy(s, at_tick(165), at_tick(180)), 0);
  if (matches_golden(s, 95, 170, "sound_map.wav")) GTEST_SKIP() << "golden written";
}

}  // namespace

namespace {

// A scene started from the command line ("X S demo1", whose file names
// piece 3 and ambient set 2; here a copy without its creatures): once its opening dialog is done the scene's
// own piece ("music\103.wav", copied to "499.wav") plays; with the ambience
// turned on in the options and the music off, the set's sounds come now and
// then instead. The copy is gone when the program ends.
TEST(SoundProgram, AScenesMusicAndAmbienceAreHeardOnceItStarts) {
  const std::string dir = testkit::fresh_demo("dvsoundscene");
  const RemovedAtEnd removed{dir};
  // The hall without the scene's own creatures, whose cries would be heard
  // over the music and between the ambient sounds.
  {
    std::string scene = testkit::read_text(dir + "/scenes/demo1.scn");
    const size_t from = scene.find("[Avatars]"), to = scene.find("[Places]");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
    scene.replace(from, to - from, "[Avatars]\n0\n");
    testkit::write_file(dir + "/scenes/quiethal.scn", scene);
  }
  auto heard = [&](const std::string& audio, int ticks) {
    std::string out;
    EXPECT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=" + std::to_string(ticks) +
                               " DV_AUDIO=" + audio + " " + testkit::kTimeout + testkit::bin("draventhal") +
                               " --headless 'X S quiethal'",
                           &out),
              0)
        << out;
    return samples(testkit::read_file(dir + "/" + audio));
  };
  // The opening dialog's Done (D).
  testkit::write_file(dir + "/script.txt", "20 key 0x44\n21 keyup 0x44\n");
  const auto music = heard("music.wav", 400);
  EXPECT_EQ(energy(music, at_tick(30), at_tick(50)), 0);
  EXPECT_GT(energy(music, at_tick(60), at_tick(120)), 0);
  EXPECT_GT(energy(music, at_tick(200), at_tick(300)), 0);
  EXPECT_TRUE(testkit::read_file(dir + "/music.wav") == [&] {
    heard("again.wav", 400);
    return testkit::read_file(dir + "/again.wav");
  }());
  EXPECT_TRUE(testkit::read_file(dir + "/499.wav").empty());

  // Ambience on (byte 20 of "gameopt.dat"), music off (bytes 16, 17).
  auto options = testkit::read_file(dir + "/gameopt.dat");
  ASSERT_EQ(options.size(), 89u);
  options[20] = 1;
  options[16] = options[17] = 0;
  testkit::write_file(dir + "/gameopt.dat", options);
  const auto ambience = heard("ambience.wav", 1400);
  EXPECT_EQ(energy(ambience, at_tick(30), at_tick(100)), 0);
  // Now and then: heard in several stretches, silent between them.
  int heard_in = 0, silent_in = 0;
  for (int t = 100; t < 1400; t += 100) {
    const int64_t e = energy(ambience, at_tick(t), at_tick(t + 100));
    heard_in += e > 0;
    silent_in += energy(ambience, at_tick(t), at_tick(t + 10)) == 0;
  }
  EXPECT_GE(heard_in, 5);
  EXPECT_GE(silent_in, 5);
}

}  // namespace

// The game heard through the headless device (DV_AUDIO=FILE.wav): the main
// panel's zoom, New game, the realm choice and Choose with the realm map's
// music after it. The mix is compared sample by sample with a golden WAVE
// (tests/e2e/golden/sound_newgame.wav, the seconds around Choose;
// DV_UPDATE_GOLDENS=1 rewrites it); two runs give the same bytes, and
// hearing sound changes no frame.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/world.h"
#include "sound/sound_file.h"
#include "testkit/testkit.h"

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

TEST(SoundProgram, NewGameIsHeardTheSameOnEveryRunAndChangesNoFrame) {
  const std::string dir = testkit::fresh_demo("dvsound");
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
    EXPECT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_AUDIO=" + audio + " DV_DUMP=" +
                               frames + " timeout 60 " + testkit::bin("draventhal") + " --headless X",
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
  testkit::write_file(dir + "/script.txt",
                      "10 key 0x26\n14 keyup 0x26\n30 key 0x27\n40 keyup 0x27\n50 key 0x26\n57 keyup 0x26\n"
                      "62 key 0x20\n63 keyup 0x20\n70 key 0x25\n76 keyup 0x25\n");
  auto run = [&](const std::string& audio) {
    std::string out;
    EXPECT_EQ(testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TICKS=110 DV_AUDIO=" + audio +
                               " timeout 60 " + testkit::bin("draventhal") + " --headless W 'wads\\demo.wad'",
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

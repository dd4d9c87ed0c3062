// How loud the game is as a player hears it with the default options: the
// main panel's menus, the realm map of a new game, a field battle fought as
// a player fights it and an adventure's fight, recorded headless
// (DV_AUDIO) and measured by dvsound levels: the RMS over the active parts
// between -26 and -16 dBFS and no sample at full scale; the start scene's
// fight, with eight sounds at once, clips nothing either; and the music
// and the effects, each heard alone, are within 6 dB of each other.
#include <cstdint>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/world.h"
#include "sound_scripts.h"
#include "testkit/testkit.h"

namespace {

// N, P, A: a new game at the advanced rules; a province of a realm with a
// regent's stack on the choice map, and Choose; Enter leaves the advisors'
// report; Collect, End; the first action panel and Esc; two clicks on the
// map; Pass and Esc.
std::string new_game_script() {
  constexpr int kPanel = 216, kZoom = 1045;
  LoadInitialGame();
  int px = 0, py = 0;
  for (int p = 1; p <= LAST_PROVINCE && !px; ++p) {
    const int r = static_cast<int>(province[p].owner());
    if (r < 1 || r >= MATRIX_COLUMNS || r == 11 || !realm[r].selectable() || regents[2 * r - 1].led_unit <= 0) continue;
    const int w = (640 - kPanel) * kZoom / 256;
    const int x = kPanel + (province[p].x - (950 - w / 2)) * 256 / kZoom, y = province[p].y * 256 / kZoom;
    if (x > 260 && x < 600 && y > 40 && y < 440) px = x, py = y;
  }
  EXPECT_NE(px, 0) << "no province to choose";
  return "40 key 0x4E\n41 keyup 0x4E\n60 key 0x50\n61 keyup 0x50\n80 key 0x41\n81 keyup 0x41\n130 click " +
         std::to_string(px) + " " + std::to_string(py) +
         "\n160 click 132 320\n300 key 0x0D\n301 keyup 0x0D\n360 click 129 449\n440 click 129 449\n"
         "520 click 30 140\n580 key 0x1B\n581 keyup 0x1B\n620 click 400 200\n660 click 300 300\n"
         "700 click 33 289\n720 key 0x1B\n721 keyup 0x1B\n";
}

// A fresh installation with the demo game played a turn on, for the
// adventure's fight.
std::string cave_demo(const char* tag) {
  const std::string dir = testkit::fresh_demo(tag);
  EXPECT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
  return dir;
}

// An options file as short as the volumes: the version, the options before
// them as a new game has them, the sound range 8, then the music and the
// effects volumes given (the game keeps the rest of a short file's options
// as new).
void write_volumes(const std::string& dir, int music, int effects) {
  const std::vector<uint8_t> bytes = {
      0x01, 0x31, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 5, 0, 8, 0, uint8_t(music), 0, uint8_t(effects), 0};
  testkit::write_file(dir + "/gameopt.dat", bytes);
}

TEST(SoundLevelsProgram, EveryScreenIsHeardAtALevelAPlayerHearsAndNothingClips) {
  struct Screen {
    const char* name;
    std::string dir, script;
    int ticks, seed;
  };
  // The battle's seed is one its script wins.
  const std::vector<Screen> screens = {
      {"the main panel's menus", testkit::fresh_demo("dvlvmenu"), testkit::kMenusTour, 700, 1},
      {"the realm map of a new game", testkit::fresh_demo("dvlvrealm"), new_game_script(), 1000, 1},
      {"a field battle", testkit::fresh_demo("dvlvbattle"), e2e::kPlacedBattle, 1300, 2},
      {"an adventure's fight", cave_demo("dvlvcave"), e2e::kCaveFight, 1100, 1},
  };
  std::string dirs;
  for (const Screen& s : screens) {
    const e2e::Heard h =
        e2e::hear(s.dir, s.script, "DV_SEED=" + std::to_string(s.seed) + " DV_TICKS=" + std::to_string(s.ticks));
    const e2e::Levels l = e2e::levels_of(h.mix);
    EXPECT_GE(l.rms, -26) << s.name << ": " << l.line;
    EXPECT_LE(l.rms, -16) << s.name << ": " << l.line;
    EXPECT_EQ(l.clipped, 0) << s.name << ": " << l.line;
    if (std::string(s.name) == "a field battle") {
      EXPECT_GE(h.most, 8) << "eight sounds at once in the battle";
    }
    dirs += " " + s.dir;
  }
  if (!HasFailure()) testkit::run("rm -rf" + dirs);
}

// The start scene's fight, the loudest of the demo: monsters crying out as
// they see the party, then the blows of a dozen fighters at close quarters.
TEST(SoundLevelsProgram, TheLoudestFightHoldsEightSoundsAndClipsNothing) {
  const std::string dir = testkit::fresh_demo("dvlvscene");
  const e2e::Heard h = e2e::hear(dir, "20 key 0x44\n21 keyup 0x44\n",  // D: the note's Done
                                 "DV_SEED=13 DV_TICKS=700", "S demo1");
  EXPECT_GE(h.most, 8);
  const e2e::Levels l = e2e::levels_of(h.mix);
  EXPECT_EQ(l.clipped, 0) << l.line;
  EXPECT_LE(l.rms, -16) << l.line;
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

// The realm map of a new game and the adventure's fight, once with the
// effects at 0 (the music alone) and once with the music at 0 (the effects
// alone, at the default 8): neither is more than 6 dB louder than the other.
TEST(SoundLevelsProgram, TheMusicAndTheEffectsAreHeardAlike) {
  struct Run {
    const char* name;
    std::string script;
    bool cave;
  };
  const std::vector<Run> runs = {{"the realm map", new_game_script(), false},
                                 {"the adventure's fight", e2e::kCaveFight, true}};
  std::string dirs;
  for (const Run& r : runs) {
    double rms[2] = {0, 0};
    for (int alone = 0; alone < 2; ++alone) {
      const std::string dir = r.cave ? cave_demo("dvlvmix") : testkit::fresh_demo("dvlvmix");
      write_volumes(dir, alone == 0 ? 6 : 0, alone == 0 ? 0 : 8);
      const e2e::Heard h = e2e::hear(dir, r.script, "DV_SEED=1 DV_TICKS=1100");
      rms[alone] = e2e::levels_of(h.mix).rms;
      dirs += " " + dir;
    }
    EXPECT_LE(rms[0] - rms[1], 6) << r.name << ": the music " << rms[0] << " dBFS, the effects " << rms[1];
    EXPECT_LE(rms[1] - rms[0], 6) << r.name << ": the music " << rms[0] << " dBFS, the effects " << rms[1];
  }
  if (!HasFailure()) testkit::run("rm -rf" + dirs);
}

}  // namespace

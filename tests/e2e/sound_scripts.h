// The runs the whole-program sound tests hear: a field battle fought as a
// player fights it and an adventure's fight, their scripts, and a run of the
// game that records every number it asks for (DV_SOUNDS), its mix
// (DV_AUDIO) and the most sounds it held at once (DV_VOICES).
#pragma once

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "testkit/testkit.h"

namespace e2e {

// N, B: the battle scenarios, their hints read; the first one ("The Ford at
// Greywater") fought. Every reserve placed: the archers in the middle of the
// home row, the foot and the knights beside them; the foot of the left
// column marched a row up and the second archers placed in the cell they
// left; the archers' volley at the levies that came up in front of them;
// the knights of the second column charging into the levies' cell; the
// victory awaited and left with D; the scenario screen.
inline const char kPlacedBattle[] =
    "40 key 0x4E\n41 keyup 0x4E\n80 key 0x42\n81 keyup 0x42\n"
    "110 key 0x4D\n111 keyup 0x4D\n130 key 0x4D\n131 keyup 0x4D\n150 key 0x44\n151 keyup 0x44\n"
    "170 key 0x44\n171 keyup 0x44\n"
    "220 click 176 222\n240 click 556 458\n"  // the first scenario, Fight Scenario
    // Each reserve card (five to a row from 36, 365), then a home-row cell.
    "500 click 292 365\n505 click 485 440\n"  // archers: the middle column
    "510 click 36 365\n515 click 365 440\n"   // foot: the left column
    "520 click 164 365\n525 click 425 440\n"  // knights: the second
    "530 click 228 365\n535 click 545 440\n"  // knights: the fourth
    "540 click 100 365\n545 click 605 440\n"  // foot: the right column
    "600 click 365 440\n615 click 365 396\n"  // the left foot chosen, marched a row up
    "630 click 80 463\n"                      // the reserves page again
    "645 click 36 395\n660 click 365 440\n"   // the second archers into the cell left
    "800 click 485 440\n815 click 485 376\n"  // the archers chosen, the levies shot at
    "830 click 425 440\n845 click 485 396\n"  // the knights chosen, charging the levies
    "880 await Victory!\n890 key 0x44\n891 keyup 0x44\n";

// L, the demo game played a turn on, Enter; Collect, End; Adventure, the
// second of the party ticked, Start; Done on the opening words; X sets the
// leader fighting the salt cave's ghost beside the other member.
inline const char kCaveFight[] =
    "40 key 0x4C\n41 keyup 0x4C\n60 click 220 170\n70 key 0x0D\n71 keyup 0x0D\n"
    "120 click 129 449\n200 click 129 449\n"
    "260 click 30 140\n280 click 170 297\n300 click 100 458\n470 key 0x44\n471 keyup 0x44\n"
    "600 key 0x58\n601 keyup 0x58\n";

// The folder a sound number is looked for in (after "wave.res").
inline std::string wave_folder(int n) {
  return n >= 50000   ? "waveloop"
         : n >= 38400 ? "wave384"
         : n >= 30000 ? "wave30"
         : n >= 20000 ? "wave20"
         : n >= 10000 ? "wave10"
                      : "wave00";
}

struct Heard {
  std::set<int> asked;  // the numbers asked for
  int most = 0;         // the most sounds held at once
  std::string mix;      // the recorded mix, a WAVE file
};

// Plays the game headless in dir on the script: extra environment before
// the program, options after X.
inline Heard hear(const std::string& dir, const std::string& script, const std::string& env,
                  const std::string& options = "") {
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  const int rc =
      testkit::run("cd " + dir +
                       " && rm -f asked.txt voices.txt && DV_SCRIPT=script.txt DV_SOUNDS=asked.txt "
                       "DV_VOICES=voices.txt DV_AUDIO=mix.wav " +
                       env + " " + testkit::kTimeout + testkit::bin("draventhal") + " --headless X " + options,
                   &out);
  EXPECT_EQ(rc, 0) << out;
  Heard h;
  std::istringstream in(testkit::read_text(dir + "/asked.txt"));
  int n = 0;
  while (in >> n) h.asked.insert(n);
  std::sscanf(testkit::read_text(dir + "/voices.txt").c_str(), "%d", &h.most);
  h.mix = dir + "/mix.wav";
  return h;
}

// What dvsound levels measures of a recorded mix.
struct Levels {
  double rms = -200, peak = -200;
  long clipped = -1;
  std::string line;
};
inline Levels levels_of(const std::string& wav) {
  Levels l;
  EXPECT_EQ(testkit::run(testkit::bin("dvsound") + " levels " + wav, &l.line), 0) << l.line;
  const size_t at = l.line.find("RMS over the active parts");
  if (at == std::string::npos ||
      std::sscanf(l.line.c_str() + at, "RMS over the active parts %lf dBFS, peak %lf dBFS, %ld clipped", &l.rms,
                  &l.peak, &l.clipped) != 3)
    ADD_FAILURE() << l.line;
  return l;
}

}  // namespace e2e

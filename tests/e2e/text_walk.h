// The text walk: a script of the program's own keys and clicks, frames
// dumped at the ticks of the screens it reaches, and the text log of those
// frames judged by testkit::text_faults. Shared by the walks of
// text_walk_test.cpp and text_walk_more_test.cpp.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace textwalk {

struct Screen {
  int tick;
  const char* name;
};

// A fault the walk knows of and that is still to be mended: the screen and
// a part of the fault's line. The walk fails on any other fault, and on an
// entry that no longer meets its fault (mended: take it out).
struct Known {
  const char* screen;
  const char* part;
};

struct Walk {
  const char* name;
  // How the game is set up before the program starts: "" for the demo as
  // installed, "turn" for the demo game one turn on (kLoadCollectEnd then
  // loads it and ends its administration).
  const char* setup;
  std::string script;
  std::vector<Screen> screens;
  // Arguments after --headless.
  const char* args = "X";
  std::vector<Known> known = {};
  // Run on the installation after the set-up: changes the game it loads and
  // returns the opening of the script (put before `script`).
  std::function<std::string(const std::string& dir)> prepare = nullptr;
};

// The sanitizer build, many times slower, walks only the first of a test's
// walks: the others check texts, not memory.
inline void walk(const Walk& w);

inline void walk_all(const std::vector<Walk>& walks) {
  for (size_t i = 0; i < walks.size() && (i == 0 || !testkit::kSanitized); ++i) walk(walks[i]);
}

// Every failing text of a text log, by the name of its frame's screen
// (ticks to names), less the known faults; and every known fault no
// longer met.
inline std::string judged(const std::string& log, const std::string& dir, const std::map<int, std::string>& names,
                          const std::vector<Known>& known) {
  std::string report;
  std::vector<bool> met(known.size(), false);
  for (const std::string& f : testkit::text_faults(log, dir)) {
    int tick = -1;
    std::sscanf(f.c_str(), "tick %d", &tick);
    const auto named = names.find(tick);
    const std::string screen = named != names.end() ? named->second : std::string("?");
    bool is_known = false;
    for (size_t k = 0; k < known.size(); ++k) {
      if (screen == known[k].screen && f.find(known[k].part) != std::string::npos) {
        met[k] = true;
        is_known = true;
      }
    }
    if (!is_known) report += screen + ": " + f + "\n";
  }
  for (size_t k = 0; k < known.size(); ++k)
    if (!met[k]) report += std::string(known[k].screen) + ": no longer \"" + known[k].part + "\" (mended?)\n";
  return report;
}

// Runs a walk and reports every failing text, by screen.
inline void walk(const Walk& w) {
  SCOPED_TRACE(w.name);
  const std::string dir = testkit::fresh_demo(std::string("dvtext") + w.name);
  const std::string setup = w.setup;
  if (setup == "turn") {
    ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 2, true));
  }
  if (setup == "adventure") {
    // The demo game at the first rules level, and the salt cave's ghost
    // sent to wander the cavern, so that the party meets no fight at the
    // threshold.
    ASSERT_TRUE(testkit::demo_game_one_turn_on(dir, 0, true));
    ASSERT_EQ(testkit::run("sed -i -e '/^\\[Avatars\\]$/{n;s/^2$/3/}' "
                           "-e '/^574 256 170 0 192 2 -2$/{N;s/.*/574 100 820 0 0 13\\n576 400 820 0 128 13/}' " +
                           dir + "/scenes/saltcave.scn"),
              0);
  }
  const std::string script = (w.prepare ? w.prepare(dir) : std::string()) + w.script;
  if (::testing::Test::HasFatalFailure()) return;
  std::string dumps;
  int last = 0;
  std::map<int, std::string> names;
  for (const Screen& s : w.screens) {
    if (!dumps.empty()) dumps += ",";
    dumps += std::to_string(s.tick) + ":t" + std::to_string(s.tick) + ".pcx";
    names[s.tick] = s.name;
    last = std::max(last, s.tick);
  }
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  const int rc = testkit::run(
      "cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=texts.log DV_TICKS=" + std::to_string(last + 5) +
          " DV_DUMP=" + dumps + " " + testkit::kTimeout + testkit::bin("draventhal") + " --headless " + w.args,
      &out);
  ASSERT_EQ(rc, 0) << out;
  const std::string report = judged(dir + "/texts.log", dir, names, w.known);
  EXPECT_TRUE(report.empty()) << "texts a player cannot read (frames in " << dir << "):\n" << report;
  if (std::getenv("DV_TEXTWALK_KEEP")) std::fprintf(stderr, "%s: %s\n", w.name, dir.c_str());
  if (report.empty() && !::testing::Test::HasFailure() && !std::getenv("DV_TEXTWALK_KEEP")) testkit::run("rm -rf " + dir);
}

// A script's lines: a key pressed and let go, a click, typed characters.
inline std::string key(int tick, const char* vk) {
  return std::to_string(tick) + " key " + vk + "\n" + std::to_string(tick + 1) + " keyup " + vk + "\n";
}

inline std::string click(int tick, int x, int y) {
  return std::to_string(tick) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

inline std::string typed(int tick, const std::string& s) {
  std::string out;
  for (char c : s) out += std::to_string(tick++) + " char " + std::to_string(static_cast<unsigned char>(c)) + "\n";
  return out;
}

// Enter and Esc arrive as a character and a key, as the window sends them.
inline std::string control(int tick, int ch, const char* vk) {
  return std::to_string(tick) + " char " + std::to_string(ch) + "\n" + key(tick, vk);
}

// F3 at `tick`, the command typed and Enter (done by tick + 20 + its length).
inline std::string command(int tick, const std::string& line) {
  return key(tick, "0x72") + typed(tick + 10, line) + control(tick + 10 + static_cast<int>(line.size()) + 5, 13, "0x0D");
}

}  // namespace textwalk

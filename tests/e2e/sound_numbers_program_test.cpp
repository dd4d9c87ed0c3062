// Every sound number the game asks for has a sound in the demo
// installation: the game is played with DV_SOUNDS recording each number it
// asks for (the realm map and a field battle fought from it, an adventure's
// fight, and the start scene's fight), and each number is looked up as the
// game looks it up ("wave.res", then the wave folder of its range). The
// start scene's fight, recorded with DV_AUDIO, has no clipped sample.
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "meeting_fixture.h"
#include "testkit/testkit.h"

namespace {

void add_numbers(const std::string& file, std::set<int>* asked) {
  std::istringstream in(testkit::read_text(file));
  int n = 0;
  while (in >> n) asked->insert(n);
}

std::string folder_of(int n) {
  return n >= 50000 ? "waveloop" : n >= 38400 ? "wave384" : n >= 30000 ? "wave30" : n >= 20000 ? "wave20"
       : n >= 10000 ? "wave10" : "wave00";
}

// The game run headless in the installation with the script, its asked
// numbers added; extra environment before the program, options after X.
void play(const std::string& dir, const std::string& script, const std::string& env, const std::string& options,
          std::set<int>* asked) {
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  ASSERT_EQ(testkit::run("cd " + dir + " && rm -f asked.txt && DV_SCRIPT=script.txt DV_SOUNDS=asked.txt " + env +
                             " " + testkit::kTimeout + testkit::bin("draventhal") + " --headless X " + options,
                         &out),
            0)
      << out;
  add_numbers(dir + "/asked.txt", asked);
}

TEST(SoundNumbersProgram, EveryNumberTheGameAsksForHasASound) {
  std::set<int> asked;
  // The realm map, and a field battle fought from it for a while before
  // the surrender.
  const std::string field = testkit::fresh_demo("dvsndfield");
  {
    const e2e::Meeting m = e2e::set_up_meeting(field);
    ASSERT_NE(m.unit, 0) << "no stack of the demo game in the first view";
    std::string script = e2e::meeting_script(m);
    script +=
        "320 key 0x59\n321 keyup 0x59\n"
        "340 click 36 368\n345 click 485 440\n"
        "400 click 320 178\n"
        "900 key 0x54\n901 keyup 0x54\n910 key 0x59\n911 keyup 0x59\n"
        "930 key 0x44\n931 keyup 0x44\n"
        "1000 close\n";
    play(field, script, "DV_SEED=1", "", &asked);
  }
  const size_t after_field = asked.size();
  EXPECT_GT(after_field, 5u) << "the realm map and the battle asked for sounds";
  // An adventure's fight: the salt cave's ghost comes for the party, X.
  const std::string cave = testkit::fresh_demo("dvsndcave");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(cave, 0, true));
  play(cave,
       std::string(testkit::kLoadCollectEnd) +
           "260 click 30 140\n280 click 170 297\n300 click 100 458\n470 key 0x44\n471 keyup 0x44\n"
           "600 key 0x58\n601 keyup 0x58\n1000 close\n",
       "DV_SEED=1", "", &asked);
  const size_t after_cave = asked.size();
  EXPECT_GT(after_cave, after_field) << "the adventure's fight asked for sounds of its own";
  // The start scene's fight, its note closed, heard.
  const std::string scene = testkit::fresh_demo("dvsndscene");
  play(scene, "20 click 259 293\n", "DV_SEED=13 DV_TICKS=700 DV_AUDIO=fight.wav", "S demo1", &asked);
  EXPECT_GT(asked.size(), after_cave + 20) << "the scene's fight asked for sounds of its own";
  std::set<int> in_archive;
  {
    std::string out;
    ASSERT_EQ(testkit::run(testkit::bin("dvres") + " list " + scene + "/RESFILES/wave.res", &out), 0) << out;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      int n = 0;
      if (std::sscanf(line.c_str(), "%d.WAV", &n) == 1) in_archive.insert(n);
    }
  }
  std::string missing;
  for (int n : asked) {
    // 499 is the copy of the scene's own piece the game makes at the scene's
    // start (and deletes at its end).
    if (n == 499 || in_archive.count(n)) continue;
    if (testkit::read_file(scene + "/" + folder_of(n) + "/" + std::to_string(n) + ".WAV").empty())
      missing += " " + std::to_string(n);
  }
  EXPECT_EQ(missing, "") << "asked for without a sound, of " << asked.size() << " numbers";
  // The fight heard: no sample at full scale.
  const auto wav = testkit::read_file(scene + "/fight.wav");
  ASSERT_GT(wav.size(), 44u + 22050u * 4u);
  size_t clipped = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    const int16_t s = static_cast<int16_t>(wav[i] | wav[i + 1] << 8);
    clipped += s == 32767 || s == -32768;
  }
  EXPECT_EQ(clipped, 0u);
  if (!HasFailure())
    testkit::run("rm -rf " + field + " " + cave + " " + scene);
}

}  // namespace

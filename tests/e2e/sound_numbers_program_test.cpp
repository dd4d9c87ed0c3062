// Every sound number the game asks for has a sound in the demo
// installation: the game is played with DV_SOUNDS recording each number it
// asks for (the realm map and a field battle fought from it to the
// surrender, the first battle scenario fought as a player fights it, an
// adventure's fight, and the start scene's fight), and each number is looked
// up as the game looks it up ("wave.res", then the wave folder of its
// range).
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "meeting_fixture.h"
#include "sound_scripts.h"
#include "testkit/testkit.h"

namespace {

// A text of a DV_TEXTLOG file: its dump, where its glyphs start, its words.
struct Caption {
  int dump = 0, x = 0, y = 0;
  std::string words;
};
std::vector<Caption> captions_of(const std::string& log) {
  std::vector<Caption> out;
  std::istringstream in(testkit::read_text(log));
  std::string line;
  int dump = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    if (kind == "dump") f >> dump;
    if (kind != "text") continue;
    // text TICK CALL COLOUR x0 y0 x1 y1, the clip box, flags, button, pixels.
    std::string field;
    Caption c;
    c.dump = dump;
    for (int k = 1; k <= 14 && f >> field; ++k) {
      if (k == 4) c.x = std::atoi(field.c_str());
      if (k == 5) c.y = std::atoi(field.c_str());
    }
    std::getline(f, c.words);
    if (!c.words.empty() && c.words[0] == ' ') c.words.erase(0, 1);
    out.push_back(c);
  }
  return out;
}

// The battle panel's grid: cells 60 x 44 from (335, 316), three rows (row 0
// the lowest), each with the enemy's half above its home half; a unit's
// caption is written near the top of the half it stands in.
struct Cell {
  int row = -1, col = -1;
  bool home = false;
};
Cell cell_of(const Caption& c) {
  Cell k;
  if (c.x < 335 || c.y < 316) return k;
  k.col = (c.x - 335) / 60;
  k.row = 2 - (c.y - 316) / 44;
  k.home = (c.y - 316) % 44 > 20;
  return k;
}

// Pixels over the battlefield (above the panel) of a clear red: the
// volley's feathers; nothing else on the ford's field is red.
int feathers_over_the_field(const std::string& file) {
  const auto pixels = testkit::frame_pixels(file);
  const auto bytes = testkit::read_file(file);
  if (pixels.size() != 640u * 480u || bytes.size() < 769) return -1;
  const uint8_t* palette = bytes.data() + bytes.size() - 768;
  int n = 0;
  for (int y = 0; y < 316; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t* c = palette + 3 * pixels[y * 640 + x];
      n += c[0] > 140 && c[1] < 90 && c[2] < 90;
    }
  return n;
}

TEST(SoundNumbersProgram, EveryNumberTheGameAsksForHasASound) {
  std::set<int> asked;
  auto add = [&](const e2e::Heard& h) { asked.insert(h.asked.begin(), h.asked.end()); };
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
    add(e2e::hear(field, script, "DV_SEED=1"));
  }
  const size_t after_field = asked.size();
  EXPECT_GT(after_field, 5u) << "the realm map and the battle asked for sounds";
  // The first battle scenario as a player fights it, its panel's texts
  // noted after the last reserve is placed, during the charge and on the
  // victory panel, its field seen while the volley flies (seed 5: one its
  // clicks win with every company standing).
  const std::string battle = testkit::fresh_demo("dvsndbattle");
  {
    std::string dumps = "680:placed.pcx,870:charge.pcx,885:won.pcx";
    for (int t = 816; t <= 840; t += 4) dumps += "," + std::to_string(t) + ":v" + std::to_string(t) + ".pcx";
    add(e2e::hear(battle, std::string(e2e::kPlacedBattle) + "960 close\n",
                  "DV_SEED=5 DV_TEXTLOG=texts.txt DV_DUMP=" + dumps));
    const std::vector<Caption> texts = captions_of(battle + "/texts.txt");
    int home = 0, archers = 0, cards = 0, marched = 0, charged = 0, held = 0;
    bool won = false;
    for (const Caption& c : texts) {
      const Cell k = cell_of(c);
      if (c.dump == 680 && k.home) {
        ++home;
        archers += c.words == "Archer";
        marched += c.words == "Foot" && k.row == 1 && k.col == 0;
      }
      // A card left on the reserves page (left of the grid, below its title).
      if (c.dump == 680 && c.x < 330 && c.y > 350 && c.y < 450) ++cards;
      if (c.dump == 870 && k.home && c.words == "Knight" && k.row == 1 && k.col == 2) ++charged;
      if (c.dump == 885) {
        won |= c.words == "Victory!";
        held += c.words.find("held the field") != std::string::npos;
      }
    }
    EXPECT_EQ(home, 6) << "every reserve placed";
    EXPECT_EQ(archers, 2);
    EXPECT_EQ(cards, 0) << "no card left in the reserves";
    EXPECT_EQ(marched, 1) << "the foot marched a row up";
    EXPECT_EQ(charged, 1) << "the knights charged into the levies' cell";
    EXPECT_TRUE(won) << "the victory panel";
    EXPECT_EQ(held, 6) << "six companies on the field to the end";
    int volley = 0;
    for (int t = 816; t <= 840; t += 4)
      volley += feathers_over_the_field(battle + "/v" + std::to_string(t) + ".pcx") >= 5;
    EXPECT_GE(volley, 2) << "the volley flies over the field";
  }
  const size_t after_battle = asked.size();
  EXPECT_GT(after_battle, after_field) << "the scenario's battle asked for sounds of its own";
  // An adventure's fight: the salt cave's ghost comes for the party, X.
  const std::string cave = testkit::fresh_demo("dvsndcave");
  ASSERT_TRUE(testkit::demo_game_one_turn_on(cave, 0, true));
  add(e2e::hear(cave, std::string(e2e::kCaveFight) + "1000 close\n", "DV_SEED=1"));
  const size_t after_cave = asked.size();
  EXPECT_GT(after_cave, after_battle) << "the adventure's fight asked for sounds of its own";
  // The start scene's fight, its note closed.
  const std::string scene = testkit::fresh_demo("dvsndscene");
  add(e2e::hear(scene, "20 key 0x44\n21 keyup 0x44\n",  // D: the note's Done
                "DV_SEED=13 DV_TICKS=700", "S demo1"));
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
    if (testkit::read_file(scene + "/" + e2e::wave_folder(n) + "/" + std::to_string(n) + ".WAV").empty())
      missing += " " + std::to_string(n);
  }
  EXPECT_EQ(missing, "") << "asked for without a sound, of " << asked.size() << " numbers";
  if (!HasFailure()) testkit::run("rm -rf " + field + " " + battle + " " + cave + " " + scene);
}

}  // namespace

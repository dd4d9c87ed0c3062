// The realm game's further screens, walked as text_walk_test.cpp walks the
// menus and the action panels, under the 2D screens' palette: the new-game
// menu with its hint boxes and choices, the advisors' report pages, the
// court's realm list with a regent's statistics card and the terms page,
// the war cards of stacks on the map, the event dialog, and a won game's turn with the regency contest over the map (the others'
// action the home realm may oppose) and the keep-playing screen; then a
// lost game's notice of the realm's fall and the defeat panel.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamestate/events.h"
#include "meeting_fixture.h"
#include "text_walk.h"

namespace {

using textwalk::Screen;
using textwalk::Walk;
using textwalk::walk_all;

std::string key(int tick, int vk) {
  char line[64];
  std::snprintf(line, sizeof line, "%d key 0x%X\n%d keyup 0x%X\n", tick, vk, tick + 1, vk);
  return line;
}

// A player going through the turns of a saved game: the load screen (the
// game at row y), then over and over the pass icon, its confirmation (O,
// Enter), a refusal of any offer (G), no to leading an army in the field
// (N) and the administration's End; nothing from tick `until` on.
std::string passing_turns(int row_y, int until) {
  std::string s = "40 key 0x4C\n41 keyup 0x4C\n60 click 220 " + std::to_string(row_y) + "\n" + key(70, 0x0D);
  for (int t = 120; t + 60 < until;) {
    s += std::to_string(t) + " click 33 305\n";
    t += 10;
    for (int k : {0x4F, 0x0D, 0x47, 0x4E}) {
      s += key(t, k);
      t += 10;
    }
    s += std::to_string(t) + " click 129 449\n";
    t += 10;
  }
  return s;
}

// Plays `script` once on a fresh installation with the verbose log and the
// text log on, a frame every 5 ticks from `first` to `last`: the tick of
// the verbose log's "Show: WHAT (tick T)", or of the first frame that shows
// `text` (-1 when neither comes).
int probe(const std::string& name, const std::string& script, int first, int last, const std::string& show,
          const std::string& text) {
  const std::string dir = testkit::fresh_demo("dvprobe" + name);
  testkit::run("printf '[LOGCOMMENT]\\n' >> " + dir + "/dvsetup.cfg");
  testkit::write_file(dir + "/script.txt", script);
  std::string dumps;
  if (!text.empty())
    for (int t = first; t <= last; t += 5) dumps += (dumps.empty() ? "" : ",") + std::to_string(t) + ":p.pcx";
  const int rc = testkit::run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=1 DV_TEXTLOG=texts.log DV_TICKS=" +
                              std::to_string(last) + (dumps.empty() ? "" : " DV_DUMP=" + dumps) + " " +
                              testkit::kTimeout + testkit::bin("draventhal") + " --headless X");
  EXPECT_EQ(rc, 0);
  int at = -1;
  if (!show.empty()) {
    const std::string log = testkit::read_text(dir + "/rand.log"), mark = "Show: " + show + " (tick ";
    const size_t p = log.find(mark);
    if (p != std::string::npos) at = std::atoi(log.c_str() + p + mark.size());
  } else {
    const std::string log = testkit::read_text(dir + "/texts.log");
    const size_t p = log.find(" " + text + "\n");
    if (p != std::string::npos) {
      const size_t d = log.rfind("dump ", p);
      if (d != std::string::npos) at = std::atoi(log.c_str() + d + 5);
    }
  }
  testkit::run("rm -rf " + dir);
  return at;
}

// The new-game menu and the screens it opens before any game, the advisors'
// pages of a new game, the court's pages in the demo game a turn on, the
// war cards of two stacks on the realm map, and the event dialog.
TEST(TextWalkRealm, TheHintsTheReportsAndTheCourtAreReadable) {
  std::vector<Walk> walks;
  // N: the new-game menu; Q: the quick-start hints (More, Done); H: the
  // four hints on a turn (More three times, Done); T and P: the choices of
  // the tutorial games and of the rules, each left with Esc.
  walks.push_back({"hints", "",
                   key(30, 0x4E) + key(70, 0x51) + key(110, 0x4D) + key(150, 0x44) + key(190, 0x48) +
                       key(230, 0x4D) + key(270, 0x4D) + key(310, 0x4D) + key(350, 0x44) + key(400, 0x54) +
                       key(450, 0x1B) + key(480, 0x50) + key(530, 0x1B),
                   {{60, "new-game menu"},
                    {100, "hint: quick start"},
                    {140, "hint: quick start, last"},
                    {220, "hint: how to play"},
                    {260, "hint: how to play, 2"},
                    {300, "hint: how to play, 3"},
                    {340, "hint: how to play, last"},
                    {440, "tutorial games"},
                    {520, "rules"}}});
  {
    // A new game's advisors' chamber: each of its eleven pages opened by
    // its button and closed by a click.
    Walk w{"reports", "",
           "30 click 320 282\n"    // New game
           "80 click 297 235\n"    // Play a realm
           "130 click 285 293\n"   // Expert rules
           "300 click 470 300\n"   // Rhosel
           "340 click 131 317\n",  // Choose
           {{480, "advisors"}}};
    static const char* const pages[] = {"Consul",    "General", "Wizard", "Spymaster", "Scores",   "Wars",
                                        "Adventure", "Alliances", "Relations", "Armies", "Provinces"};
    int t = 500;
    for (int b = 0; b < 11; ++b) {
      w.script += std::to_string(t) + " click " + std::to_string(103 + 144 * (b % 4)) + " " +
                  std::to_string(29 + 36 * (b / 4)) + "\n" + std::to_string(t + 35) + " click 320 240\n";
      w.screens.push_back({t + 25, pages[b]});
      t += 50;
    }
    walks.push_back(w);
  }
  {
    // The court (the action of code 7): its list of realms, a right click
    // on the first row's realm (its regent's statistics card, Esc), then
    // the row chosen (the terms page).
    Walk w{"court", "turn",
           std::string(testkit::kLoadCollectEnd) + "260 click 33 225\n300 rclick 60 137 3\n" + key(340, 0x1B) +
               "380 click 60 137\n",
           {{290, "court"}, {330, "statistics card"}, {420, "terms"}}};
    walks.push_back(w);
  }
  {
    // The cards of two stacks on the realm map, each opened by a right
    // click on its icon and closed with Esc: a home stack and a lone enemy
    // stack beside it (meeting_fixture.h).
    Walk w{"cards", "", "", {{130, "enemy stack's card"}, {190, "home stack's card"}}};
    w.prepare = [](const std::string& dir) {
      const e2e::Meeting m = e2e::set_up_meeting(dir);
      EXPECT_NE(m.unit, 0) << "no stack of the demo game in the first view";
      const int ex = m.to_x + 10, ey = m.to_y - 25 - 13;
      return std::string("40 key 0x4C\n41 keyup 0x4C\n60 click 220 170\n") + key(70, 0x0D) + "100 rclick " +
             std::to_string(ex) + " " + std::to_string(ey) + " 3\n" + key(140, 0x1B) + "160 rclick " +
             std::to_string(m.unit_x) + " " + std::to_string(m.unit_y) + " 3\n" + key(200, 0x1B);
    };
    walks.push_back(w);
  }
  {
    // The event dialog: a computer realm friendly to the home realm whose
    // regard has sunk below the friendship's floor cools towards it at the
    // turn's end; its news waits for the next turn's first action round.
    // The three rounds passed (the pass icon, OK), the report left, Collect
    // and End.
    Walk w{"event", "turn", std::string(testkit::kLoadCollectEnd), {}};
    int t = 260;
    for (int round = 0; round < 3; ++round) {
      w.script += std::to_string(t) + " click 33 317\n" + std::to_string(t + 40) + " click 382 266\n";
      t += 100;
    }
    w.script += std::to_string(t + 60) + " click 320 452\n" + std::to_string(t + 120) + " click 129 449\n" +
                std::to_string(t + 200) + " click 129 449\n";
    for (int d = t + 220; d < t + 400; d += 10) w.screens.push_back({d, "event"});
    w.prepare = [](const std::string& dir) {
      std::vector<uint8_t> bytes = testkit::read_file(dir + "/SaveGame/DEMO.SAV");
      std::string why;
      if (ReadSavedGame(bytes.data(), bytes.size(), &why) != SaveStatus::Ok) {
        ADD_FAILURE() << why;
        return std::string();
      }
      const int home = HomeRealm;
      int other = 0;
      for (int r = 1; r < MATRIX_COLUMNS && !other; ++r)
        if (r != home && r != WILD_REALM && realm[r].in_play()) other = r;
      RealmStatus[other][home] = RealmStatus[home][other] = 3;
      RealmReaction[other][home] = 20;
      std::vector<uint8_t> out;
      KeepComputerRealmsStill();
      WriteSavedGame(out);
      testkit::write_file(dir + "/SaveGame/DEMO.SAV", out);
      return std::string();
    };
    walks.push_back(w);
  }
  walk_all(walks);
}

// The won demo game (ENDWON) played on by passing: a computer realm's
// move against a province of the home realm opens the regency contest over
// the map (Act bids nothing and shows the outcome, Done closes it); at the
// turn's end the score brings the keep-playing screen. The lost demo game
// (ENDLOST): the notice of the realm's fall (O) and the defeat panel.
TEST(TextWalkRealm, TheContestTheKeepPlayingScreenAndTheFallAreReadable) {
  // Three whole turns before the walks themselves: left to the normal build.
  if (testkit::kSanitized) GTEST_SKIP() << "texts, not memory";
  std::vector<Walk> walks;
  const std::string won = passing_turns(210, 2400);
  const int keep = probe("won", won, 0, 1500, "keep playing 0", "");
  ASSERT_GT(keep, 0) << "no keep-playing screen in the won game";
  const int contest = probe("contest", won, keep + 5, keep + 600, "", "Bid, press Act, then Done.");
  ASSERT_GT(contest, 0) << "no regency contest in the won game";
  {
    // The script up to the screen (its input then stands still), the frame,
    // Act, the outcome, Done.
    Walk w{"contest", "", "", {{keep + 1, "keep-playing screen"}, {contest, "regency contest"},
                               {contest + 25, "contest's outcome"}}};
    for (size_t at = 0; at < won.size();) {
      const size_t end = won.find('\n', at);
      const std::string line = won.substr(at, end - at + 1);
      if (std::atoi(line.c_str()) < contest) w.script += line;
      at = end + 1;
    }
    w.script += std::to_string(contest + 5) + " click 318 313\n" + std::to_string(contest + 45) + " click 413 313\n";
    w.prepare = [](const std::string& dir) {
      testkit::run("printf '[LOGCOMMENT]\\n' >> " + dir + "/dvsetup.cfg");
      return std::string();
    };
    walks.push_back(w);
  }
  {
    const std::string lost = passing_turns(190, 2400);
    const int fallen = probe("lost", lost, 0, 1500, "realm fallen 1", "");
    ASSERT_GT(fallen, 0) << "no fall in the lost game";
    Walk w{"fallen", "", "", {{fallen + 30, "realm fallen"}, {fallen + 90, "defeat"}}};
    for (size_t at = 0; at < lost.size();) {
      const size_t end = lost.find('\n', at);
      const std::string line = lost.substr(at, end - at + 1);
      if (std::atoi(line.c_str()) < fallen) w.script += line;
      at = end + 1;
    }
    w.script += key(fallen + 40, 0x4F) + key(fallen + 100, 0x44);
    w.prepare = [](const std::string& dir) {
      testkit::run("printf '[LOGCOMMENT]\\n' >> " + dir + "/dvsetup.cfg");
      return std::string();
    };
    walks.push_back(w);
  }
  walk_all(walks);
}

}  // namespace

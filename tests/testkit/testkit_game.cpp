// The helpers of whole games: saved games read into the game state, the
// demo game played on by dvplay, scripts played by the game.
#include <gtest/gtest.h>

#include "domain/domain_phases.h"
#include "domain/domain_screen.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/strtable.h"
#include "realm/ai_tables.h"
#include "testkit/testkit.h"
#include "ui/text.h"

namespace testkit {
bool load_saved_game(const std::string& file) {
  const std::vector<uint8_t> bytes = read_file(file);
  std::string why;
  const bool ok = !bytes.empty() && ReadSavedGame(bytes.data(), bytes.size(), &why) == SaveStatus::Ok;
  EXPECT_TRUE(ok) << file << ": " << why;
  return ok;
}
}  // namespace testkit

namespace testkit {
bool demo_game_one_turn_on(const std::string& dir, int rules, bool still, int realm) {
  const std::string save = dir + "/SaveGame/DEMO.SAV";
  const int rc =
      run(bin("dvplay") + " " + dir + " --turns 1 --rules " + std::to_string(rules) + (still ? " --still" : "") +
          (realm > 0 ? " --realm " + std::to_string(realm) : "") + " --save " + save + " >/dev/null");
  EXPECT_EQ(rc, 0) << "dvplay could not play the demo game on";
  return rc == 0 && load_saved_game(save);
}

const char* const kLoadCollectEnd =
    "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
    "60 click 220 170\n"            // the game
    "70 key 0x0D\n71 keyup 0x0D\n"  // Enter: load
    "120 click 129 449\n"           // Collect
    "200 click 129 449\n";          // End

const std::string kToTheSpysInvestigation = std::string(kLoadCollectEnd) +
                                            "260 click 81 225\n"    // the spy icon
                                            "300 click 100 146\n"   // the first realm
                                            "330 click 100 176\n"   // its first province
                                            "360 click 100 208\n";  // Investigate

const char* const kMenusTour =
    "30 key 0x4F\n31 keyup 0x4F\n"  // O: options
    "70 key 0x1B\n71 keyup 0x1B\n"  // Esc
    "110 key 0x70\n111 keyup 0x70\n"  // F1: the help menu
    "150 click 314 250\n"              // its first entry: the text viewer
    "200 key 0x1B\n201 keyup 0x1B\n"  // Esc: the viewer closes
    "240 key 0x1B\n241 keyup 0x1B\n"  // Esc: the menu closes
    "280 key 0x51\n281 keyup 0x51\n"  // Q: the quit dialog
    "320 key 0x43\n321 keyup 0x43\n"  // C: cancelled
    "360 rclick 320 255\n"             // Resume's help box
    "400 key 0x44\n401 keyup 0x44\n"  // Done
    "440 rclick 320 282\n"             // New game's help box
    "480 key 0x44\n481 keyup 0x44\n";  // Done

int play_script(const std::string& dir, const std::string& script, const std::string& dumps, std::string* out,
                int seed) {
  write_file(dir + "/script.txt", script);
  return run("cd " + dir + " && DV_SCRIPT=script.txt DV_SEED=" + std::to_string(seed) + " " +
                 (dumps.empty() ? "" : "DV_DUMP=" + dumps + " ") + testkit::kTimeout + bin("draventhal") +
                 " --headless X",
             out);
}
}  // namespace testkit

namespace testkit {
void reset_turn_state() {
  dv::reset_domain_turn_state();
  dv::reset_domain_screen_state();
}

void use_demo_texts() {
  dv::set_install_dir(demo_dir());
  MemInit(4098, 3072, 14000, 0);
  install_picture_type();
  dv::reset_string_table();
  dv::reset_text_state();
}
}  // namespace testkit

namespace testkit {
void expect_quest_closed_frames(const std::string& dir, const std::string& inside) {
  const auto map = frame_pixels(dir + "/map.pcx"), level = frame_pixels(dir + "/" + inside + ".pcx"),
             quest = frame_pixels(dir + "/quest.pcx"), report = frame_pixels(dir + "/report.pcx"),
             back = frame_pixels(dir + "/back.pcx");
  for (const auto* f : {&map, &level, &quest, &report, &back}) ASSERT_EQ(f->size(), 640u * 480u);
  EXPECT_GT(differing(level, quest, 150, 30, 490, 418), 50000) << "the quest panel over the vault";
  EXPECT_GT(differing(quest, report, 160, 120, 480, 300), 2000) << "the report after the quest panel";
  EXPECT_LT(differing(map, back, 150, 0, 640, 400), 40000) << "the realm map is back";
  // A figure of the treasury changed: at least a few pixels of a digit
  // (684 to 694 turns an 8 into a 9).
  EXPECT_GT(differing(map, back, 0, 54, 140, 70), 6) << "the treasury line changed";
}

int sites_out_of_play(const std::vector<int>& offered) {
  int done = 0;
  for (int s : offered) done += AdventureSiteTable[s].state == -1;
  return done;
}
}  // namespace testkit

namespace testkit {
void make_home_realm_at_peace(int realm) {
  HomeRealm = static_cast<int8_t>(realm);
  for (int b = 0; b < MATRIX_COLUMNS; ++b) {
    RealmStatus[realm][b] = RealmStatus[b][realm] = 3;
    RealmReaction[realm][b] = RealmReaction[b][realm] = 99;
  }
}

void save_demo_game(const std::string& dir) {
  lRulesLevelWord = 1;
  KeepComputerRealmsStill();
  std::vector<uint8_t> out;
  WriteSavedGame(out);
  write_file(dir + "/SaveGame/DEMO.SAV", out);
}

bool load_demo_game(const std::string& dir) {
  std::vector<uint8_t> bytes = read_file(dir + "/SaveGame/DEMO.SAV");
  std::string why;
  if (ReadSavedGame(bytes.data(), bytes.size(), &why) == SaveStatus::Ok) return true;
  ADD_FAILURE() << why;
  return false;
}

// The first view centres the map's point (1100, 1664) in the room right of
// the 192-pixel panel, its top 240 above that point.
int first_view_x(int map_x) { return 192 + map_x - (1100 - (640 - 192) / 2); }
int first_view_y(int map_y) { return map_y - (1664 - 240); }
}  // namespace testkit

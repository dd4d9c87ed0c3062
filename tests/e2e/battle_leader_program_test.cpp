// A leader's stack fought in the field through the whole program: the demo
// game loaded, the first stack in view that a leader heads sent against a
// lone enemy stack, "Y" on the battle choice, the leader placed from the
// reserves by two clicks, then a right click on its cell of the panel's
// grid opens the leader's inventory over the battle.
#include <cstdio>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "realm/ai_tables.h"
#include "testkit/testkit.h"

namespace {

struct Meeting {
  int unit = 0, enemy = 0, from = 0, to = 0, enemy_realm = 0;
  int unit_x = 0, unit_y = 0, to_x = 0, to_y = 0;
};

// Picks a stack in the first view of the loaded demo game with a neighbour
// in view, makes its realm the home realm, and stands a lone enemy stack of
// a realm at war with it in that neighbour.
Meeting set_up_meeting(const std::string& dir) {
  Meeting m;
  std::vector<uint8_t> bytes = testkit::read_file(dir + "/SaveGame/DEMO.SAV");
  std::string why;
  if (ReadSavedGame(bytes.data(), bytes.size(), &why) != SaveStatus::Ok) {
    ADD_FAILURE() << why;
    return m;
  }
  // The administration's panel (192 wide) at 1:1: the game is at rules
  // level 1, so the administration waits for Collect and End.
  lRulesLevelWord = 1;
  const int ox = 1100 - (640 - 192) / 2, oy = 1664 - 240;
  auto in_view = [](int x, int y) { return x > 208 && x < 390 && y > 40 && y < 420; };
  for (int u = 1; u < MAX_UNITS && !m.unit; ++u) {
    const UnitRecord& r = units[u];
    const int home = static_cast<int>(r.Realm());
    if (home < 1 || home >= MATRIX_COLUMNS || home == WILD_REALM || r.not_head() || r.province() == 0) continue;
    if (realm[home].regent() == 0 || !IsLeaderUnit(u)) continue;
    const int p = static_cast<int>(r.province());
    const int ux = 192 + province[p].x + 10 - ox, uy = province[p].y - 25 - oy - 13;
    if (!in_view(ux, uy)) continue;
    for (const ProvinceLink& l : province[p].links) {
      if (!l.province || l.kind >= 10 || LinkCrossingCost[l.kind] > 9) continue;
      const int q = l.province;
      const int tx = 192 + province[q].x - ox, ty = province[q].y - oy;
      if (!in_view(tx, ty)) continue;
      m = {u, 0, p, q, 0, ux, uy, tx, ty};
      HomeRealm = static_cast<int8_t>(home);
      break;
    }
  }
  if (!m.unit) return m;
  const int home = HomeRealm;
  // Peace with everyone (with goodwill enough to last the turns before the
  // order, so that the neighbour's owner lets the stack in), war with the
  // enemy; nobody else stands in the neighbour.
  for (int b = 0; b < MATRIX_COLUMNS; ++b) RealmStatus[home][b] = 3;
  for (int a = 0; a < REALM_COUNT; ++a) RealmStatus[a][home] = 3;
  for (int b = 0; b < MATRIX_COLUMNS; ++b) RealmReaction[home][b] = RealmReaction[b][home] = 99;
  for (int r = 1; r < MATRIX_COLUMNS && !m.enemy_realm; ++r)
    if (r != home && r != WILD_REALM && realm[r].in_play()) m.enemy_realm = r;
  RealmStatus[home][m.enemy_realm] = 1;
  RealmStatus[m.enemy_realm][home] = 1;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0 && !units[u].not_head() && static_cast<int>(units[u].province()) == m.to)
      units[u].set_province(static_cast<uint32_t>(m.from == 1 ? 2 : 1));
  m.enemy = FirstFreeUnit();
  UnitRecord& e = units[m.enemy];
  e = UnitRecord{};
  e.set_Realm(static_cast<uint32_t>(m.enemy_realm));
  e.set_Icon(6);
  e.set_province(static_cast<uint32_t>(m.to));
  e.figure = UnitFigureKind[6];
  e.NextUnit = -1;
  e.picture = -1;
  std::vector<uint8_t> out;
  KeepComputerRealmsStill();
  WriteSavedGame(out);
  testkit::write_file(dir + "/SaveGame/DEMO.SAV", out);
  // The verbose log records the battle.
  std::string cfg = testkit::read_text(dir + "/dvsetup.cfg");
  testkit::write_file(dir + "/dvsetup.cfg", cfg + "[LOGCOMMENT]\n");
  return m;
}

TEST(BattleLeaderProgram, ARightClickOnALeaderOnTheGridOpensItsInventory) {
  const std::string dir = testkit::fresh_demo("dvleader");
  const Meeting m = set_up_meeting(dir);
  ASSERT_NE(m.unit, 0) << "no leader's stack of the demo game in the first view";
  std::string script =
      "40 key 0x4C\n41 keyup 0x4C\n"
      "60 click 220 170\n"
      "70 key 0x0D\n71 keyup 0x0D\n";
  char line[160];
  std::snprintf(line, sizeof line, "100 click %d %d\n104 click %d %d\n", m.unit_x, m.unit_y, m.to_x, m.to_y);
  script += line;
  script +=
      "110 click 129 449\n190 click 129 449\n"
      "250 click 33 289\n260 key 0x1B\n261 keyup 0x1B\n"
      // Y: fight in the field. The leader's reserve card, then row 0 of column 2.
      "320 key 0x59\n321 keyup 0x59\n"
      "340 click 36 368\n345 click 485 440\n"
      // A right click on its cell of the grid.
      "400 rclick 485 440\n"
      // Done closes it: the battle's panel is back.
      "440 click 430 369\n"
      "480 close\n";
  testkit::write_file(dir + "/script.txt", script);
  std::string out;
  const int rc = testkit::run("cd " + dir +
                                  " && DV_SCRIPT=script.txt DV_SEED=1 "
                                  "DV_DUMP=390:placed.pcx,430:inventory.pcx,470:back.pcx timeout 120 " +
                                  testkit::bin("draventhal") + " --headless X",
                              &out);
  ASSERT_EQ(rc, 0) << out;
  const std::vector<uint8_t> placed = testkit::frame_pixels(dir + "/placed.pcx");
  const std::vector<uint8_t> inventory = testkit::frame_pixels(dir + "/inventory.pcx");
  const std::vector<uint8_t> back = testkit::frame_pixels(dir + "/back.pcx");
  ASSERT_FALSE(placed.empty());
  ASSERT_FALSE(inventory.empty());
  ASSERT_FALSE(back.empty());
  // The inventory screen stands over the battle (most of its 390 x 350
  // frame differs), and with Done the battle panel is as it was.
  EXPECT_GT(testkit::differing(placed, inventory, 110, 60, 480, 390), 370 * 330 / 2);
  EXPECT_LT(testkit::differing(placed, back, 0, 316, 640, 480), 640 * 164 / 20);
  if (!HasFailure()) testkit::run("rm -rf " + dir);
}

}  // namespace

// The meeting of a home stack and a lone enemy stack that the whole-program
// battle tests set up in the demo game before loading it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "realm/ai_tables.h"
#include "testkit/testkit.h"

namespace e2e {

struct Meeting {
  int unit = 0, enemy = 0, from = 0, to = 0, enemy_realm = 0;
  int unit_x = 0, unit_y = 0, to_x = 0, to_y = 0;
};

// Picks a stack in the first view of the loaded demo game with a neighbour
// in view (with `leader_only`, a stack that a leader heads; with `accept`,
// one whose head it accepts), makes its realm the home realm, and stands a
// lone enemy stack of a realm at war with it in that neighbour.
inline Meeting set_up_meeting(const std::string& dir, bool leader_only = false,
                              const std::function<bool(int unit)>& accept = nullptr) {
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
    if (realm[home].regent() == 0 || (leader_only && !IsLeaderUnit(u)) || (accept && !accept(u))) continue;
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

// The opening of a script that brings the meeting about in the game: L, the
// demo game, Enter; the home stack chosen and ordered into the neighbour;
// Collect and End; the home realm's first action turn passed (confirmed with
// Esc). The stacks meet in the movement phase after it, where the battle
// choice is up from tick 320.
inline std::string meeting_script(const Meeting& m) {
  std::string script =
      "40 key 0x4C\n41 keyup 0x4C\n"   // L: the load screen
      "60 click 220 170\n"             // the demo game
      "70 key 0x0D\n71 keyup 0x0D\n";  // Enter: load
  script += "100 click " + std::to_string(m.unit_x) + " " + std::to_string(m.unit_y) + "\n104 click " +
            std::to_string(m.to_x) + " " + std::to_string(m.to_y) + "\n";
  script +=
      "110 click 129 449\n190 click 129 449\n"
      "250 click 33 289\n260 key 0x1B\n261 keyup 0x1B\n";
  return script;
}

}  // namespace e2e

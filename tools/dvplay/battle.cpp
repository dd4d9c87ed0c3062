// dvplay --battle: a field battle played by the autopilot on the battle
// screen's own handlers, or a battle-scenario mode's scored battle, with the
// checks of --check and the timing of --timing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine3d/view_service.h"
#include "frontend/shows.h"
#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "gamestate/admin.h"
#include "domain/advisors.h"
#include "domain/new_game.h"
#include "domain/save_screens.h"
#include "domain/domain_screen.h"
#include "gamestate/province_rules.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/input.h"
#include "gamestate/units.h"
#include "gamestate/multimap.h"
#include "gamestate/validate.h"
#include "net/multiplayer.h"
#include "platform/services/net_session.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/paths.h"
#include "shell/app.h"
#include "shell/domain_hookup.h"
#include "domain/realm_map.h"
#include "platform/random.h"
#include "realm/actions.h"
#include "realm/ai_tables.h"
#include "realm/diplomacy.h"
#include "platform/input.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "actors/avatars.h"
#include "battle/battle_commands.h"
#include "battle/battle_scenario.h"
#include "battle/battle_scenario_files.h"
#include "battle/battle_scene.h"
#include "battle/battle_state.h"
#include "battle/grid.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "gamestate/arrival.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"
#include "field.h"
#include "net_game.h"
#include "net_battle.h"
#include "dvplay.h"

namespace dvplay {

std::vector<int> unit_types(const std::string& list) {
  std::vector<int> out;
  size_t i = 0;
  while (i <= list.size()) {
    const size_t j = std::min(list.find(',', i), list.size());
    const std::string t = list.substr(i, j - i);
    out.push_back(static_cast<int>(number(t.c_str(), 1, 92, "--armies")));
    i = j + 1;
  }
  if (out.empty() || out.size() > 15) usage("an army has 1 to 15 units");
  return out;
}

bool check_battle(std::string* why) {
  SCENE* s = current_scene();
  if (!s) return true;
  char buf[160];
  for (int16_t h : s->AvatarTable) {
    const AvatarRecord* a = battle_unit(h);
    if (!a) continue;
    const BattleUnitArea& b = a->area.battle;
    if (b.strength < 0 || b.strength > b.fullStrength) {
      std::snprintf(buf, sizeof buf, "unit %d has strength %d of %d", h, b.strength, b.fullStrength);
      *why = buf;
      return false;
    }
    const int side = UnitSide(a);
    int seen = FindInReserves(side, h) >= 0 ? 1 : 0;
    for (const BattleCell& c : BattleGrid) {
      if ((side == SIDE_HOME ? c.home : c.enemy) == h) ++seen;
      if ((side == SIDE_HOME ? c.enemy : c.home) == h) {
        std::snprintf(buf, sizeof buf, "unit %d stands in the other army's half", h);
        *why = buf;
        return false;
      }
    }
    if (seen > 1) {
      std::snprintf(buf, sizeof buf, "unit %d is in %d places at once", h, seen);
      *why = buf;
      return false;
    }
  }
  return true;
}

// The player's army, by the battle screen's own handlers: a reserve's card
// clicked, then a free row-0 cell; idle units on the grid selected and sent
// one row forward when that cell is marked for them.
bool g_hold_line = false;

// The farthest row the home army marches to: every row, or with
// --hold-line row 1 while the enemy has units waiting in its reserves (they
// take the field in row 2, and a home unit there would hold that cell).
int front_row() {
  if (!g_hold_line) return GRID_ROWS - 1;
  for (int16_t h : BattleReserves[SIDE_ENEMY])
    if (battle_unit(h)) return 1;
  return GRID_ROWS - 1;
}

void autopilot(bool idle) {
  const int front = front_row();
  const intptr_t word = (static_cast<intptr_t>(MENU_BATTLE_PANEL) << 16);
  auto field_click = [&](int cell, bool home) {
    iMouseButton = 1;
    GridCellClick(word | (GRID_ITEM_FIRST + cell), cell + ((static_cast<intptr_t>(home ? 1 : 0) * 256 + 1) << 16));
  };
  AutopilotRally();
  for (int i = 0; i < 15 && BattlePanelMode == 0; ++i) {
    const int16_t h = BattleReserves[SIDE_HOME][i];
    const AvatarRecord* a = battle_unit(h);
    if (!a || a->area.battle.recoilCount != 0) continue;
    int col = -1;
    for (int c = 0; c < GRID_COLS && col < 0; ++c)
      if (!CellBlocked(0, c) && GetBattleCell(0, static_cast<int16_t>(c), 1) == -1) col = c;
    if (col < 0) break;
    iMouseButton = 1;
    iMouseX = 6 + 64 * (i % 5) + 30;
    iMouseY = 316 + 37 + 25 * (i / 5) + 12;
    ReservesAreaClick(word | PAGE_AREA_ITEM, 0);
    if (SelectedUnit != h) continue;
    field_click(col, true);
    if (GetBattleCell(0, static_cast<int16_t>(col), 1) == h) std::printf("placed %d in column %d\n", h, col);
    else CancelBattleOrder(0, 0);
  }
  iMouseButton = 0;
  if (idle) return;
  for (int cell = 0; cell < GRID_CELLS; ++cell) {
    const AvatarRecord* a = battle_unit(BattleGrid[cell].home);
    if (!a || a->state != 8 || a->attackerCount != 0) continue;
    const BattleUnitArea& b = a->area.battle;
    if (b.stepRow || b.stepCol || b.row >= front || BattlePanelMode >= 3) continue;
    field_click(cell, true);
    const int ahead = cell + GRID_COLS;
    if (BattlePanelMode >= 3 && (GetItemFlags(MENU_BATTLE_PANEL, GRID_ITEM_FIRST + ahead) & MARK_MOVE) &&
        GetBattleCell(static_cast<int16_t>(ahead / GRID_COLS), static_cast<int16_t>(ahead % GRID_COLS), 1) == -1)
      field_click(ahead, true);
    if (BattlePanelMode >= 3) CancelBattleOrder(0, 0);
    iMouseButton = 0;
  }
  AutopilotCloseIn(front);
}

int run_battle_loop(const Options& o, bool queued);

// The battle-scenario mode: the screen opened as the tutorial menu opens
// it, scenario n chosen on it and its scored battle started.
bool start_scenario_battle(int n) {
  iGameType = GAME_TYPE_BATTLE_SCENARIOS;
  BattleScenarioScreen();
  if (n > BattleScenarioStatus.ScenarioCount) {
    std::fprintf(stderr, "dvplay: there is no battle scenario %d (%d in %s)\n", n, BattleScenarioStatus.ScenarioCount,
                 BATTLE_SCENARIO_FILE);
    return false;
  }
  iMouseButton = 0;
  SelectScenario(n, 0);
  if (!ScenarioStartEnabled(1)) {
    std::fprintf(stderr, "dvplay: battle scenario %d has an empty side\n", n);
    return false;
  }
  std::printf("scenario %d \"%s\" terrain %d speed %d difficulty %d\n", n, ScenarioTitle(n), ScenarioTerrain,
              ScenarioSpeed, ScenarioDifficulty);
  StartScenarioBattle((MENU_BATTLE_SCENARIOS << 16) | 583, 1);
  return true;
}

int run_battle(const Options& o) {
  // The realm map up and its opening panels answered, as a player sees it
  // when the armies meet (or as the tutorial menu leaves it).
  for (int n = 0; n < 200 && !fQuitting; ++n) {
    FrameTick();
    auto_respond();
  }
  if (o.scenario) return run_battle_loop(o, start_scenario_battle(o.scenario));
  const std::vector<int> home_types = unit_types(o.armies.substr(0, o.armies.find(':')));
  if (o.armies.find(':') == std::string::npos) usage("--armies needs home:enemy");
  const std::vector<int> enemy_types = unit_types(o.armies.substr(o.armies.find(':') + 1));
  if (g_network) return RunNetworkBattle(home_types, enemy_types, o.terrain, o.variant, o.say, [&](bool q) { return run_battle_loop(o, q); });
  const int home_realm = HomeRealm;
  const int ruler = regents[2 * home_realm - 1].led_unit;
  const int province_at = ruler > 0 ? static_cast<int>(units[ruler].province()) : 1;
  int enemy_realm = 0;
  for (int r = 1; r < MATRIX_COLUMNS && !enemy_realm; ++r)
    if (r != home_realm && realm[r].in_play()) enemy_realm = r;
  if (!enemy_realm) usage("no other realm in play");
  const int home = RaiseStack(home_types, province_at, home_realm);
  const int enemy = RaiseStack(enemy_types, province_at, enemy_realm);
  if (!home || !enemy) usage("no free unit slot");
  BattleArmies.home = static_cast<int16_t>(home);
  BattleArmies.enemy = static_cast<int16_t>(enemy);
  BattleArmies.flags = BattleArmies.test = 0;
  BattleResult.winner = BattleResult.loser = 0;
  BattleSceneVariant = static_cast<int8_t>(o.variant);
  BattleSceneRealm = enemy_realm;
  char scene[8];
  std::snprintf(scene, sizeof scene, "batl%c", o.terrain);
  PrepareBattleLeaders();
  scenes().QueueSceneLoad(scene, -1, 1);
  domain_screen().InitDomainTurn(0);
  BattleResultPending = 1;
  return run_battle_loop(o, true);
}

namespace {
// The scene engine with the 3D view's render timed; the rest of a frame
// (the battle's frame, every figure's behaviour, the panel, the sounds) is
// its logic.
struct TimedScenes : ViewScenes {
  double render_ms = 0;
  void RenderView(int flags) override {
    const auto t0 = std::chrono::steady_clock::now();
    ViewScenes::RenderView(flags);
    render_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
};

// The median and the 95th percentile of a list of times.
std::pair<double, double> median_p95(std::vector<double> v) {
  if (v.empty()) return {0, 0};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * (v.size() - 1) + 0.5))]; };
  return {at(0.5), at(0.95)};
}
}  // namespace

int run_battle_loop(const Options& o, bool queued) {
  if (!queued) return 1;
  g_hold_line = o.hold_line;
  TimedScenes timed;
  struct Installed {
    SceneService* before;
    bool on;
    ~Installed() {
      if (on) set_scenes(before);
    }
  } installed{o.timing ? set_scenes(&timed) : nullptr, o.timing};
  std::vector<double> logic_ms, render_ms;
  bool started = false, won = false, ended = false;
  BattleSides sides;
  ArmySum home_sum, enemy_sum;
  std::string why;
  long frame = 0;
  std::vector<double> frame_ms;
  // The units of each side that stood on the grid at some frame, and the
  // most on it at once.
  std::vector<int16_t> placed[2];
  int peak = 0, peak_home = 0, peak_enemy = 0;
  auto count_field = [&] {
    int on[2] = {0, 0};
    for (const BattleCell& c : BattleGrid)
      for (int side = 0; side < 2; ++side) {
        const int16_t h = side == SIDE_HOME ? c.home : c.enemy;
        if (!battle_unit(h)) continue;
        ++on[side];
        if (std::find(placed[side].begin(), placed[side].end(), h) == placed[side].end()) placed[side].push_back(h);
      }
    peak = std::max(peak, on[0] + on[1]);
    peak_home = std::max(peak_home, on[SIDE_HOME]);
    peak_enemy = std::max(peak_enemy, on[SIDE_ENEMY]);
  };
  auto report_timing = [&] {
    if (!o.timing) return;
    const auto whole = median_p95(frame_ms), logic = median_p95(logic_ms), render = median_p95(render_ms);
    std::printf("timing frames %zu median %.3f ms p95 %.3f ms\n", frame_ms.size(), whole.first, whole.second);
    std::printf("timing logic median %.3f ms p95 %.3f ms render median %.3f ms p95 %.3f ms\n", logic.first,
                logic.second, render.first, render.second);
  };
  for (; frame < o.frames && !fQuitting; ++frame) {
    const auto t0 = std::chrono::steady_clock::now();
    timed.render_ms = 0;
    FrameTick();
    if (fBattleActive && o.timing) {
      frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      logic_ms.push_back(frame_ms.back() - timed.render_ms);
      render_ms.push_back(timed.render_ms);
    }
    if (fBattleActive && !started) sides = RememberBattleSides();
    if (fBattleActive) started = true;
    if (!started) continue;
    if (fBattleActive) count_field();
    if (o.check && !check_battle(&why)) {
      std::fprintf(stderr, "dvplay: battle frame %ld: %s\n", frame, why.c_str());
      return 1;
    }
    if (IsMenuOpen(34) || IsMenuOpen(35)) {
      won = IsMenuOpen(34) != 0;
      home_sum = SumArmy(BattleArmies.home);
      enemy_sum = SumArmy(BattleArmies.enemy);
      PrintFallenUnits();
      if (won) FinishVictory(0, 0); else FinishDefeat(0, 0);
      ended = true;
    }
    if (ended && hScene < 0 && fDomainScreen) break;
    if (fBattleActive && !ended) autopilot(o.idle || g_network);
    if (fBattleActive && !ended && g_network && !o.idle) AutopilotCloseIn();
  }
  report_timing();
  std::printf("field placed home %zu enemy %zu peak %d (home %d, enemy %d)\n", placed[SIDE_HOME].size(),
              placed[SIDE_ENEMY].size(), peak, peak_home, peak_enemy);
  if (!ended || frame >= o.frames) {
    std::fprintf(stderr, "dvplay: the battle did not end in %ld frames%s\n", o.frames, started ? "" : " (it never started)");
    return 1;
  }
  // The realm map has taken the result: the loser's stack retreats or is gone.
  PrintBattleLoser(sides, won);
  std::vector<uint8_t> table(reinterpret_cast<const uint8_t*>(units), reinterpret_cast<const uint8_t*>(units) + sizeof(UnitRecord) * MAX_UNITS);
  std::printf("battle %s frames %ld home %d/%d enemy %d/%d hash %016llx\n", won ? "won" : "lost", frame,
              home_sum.strength, home_sum.full, enemy_sum.strength, enemy_sum.full,
              static_cast<unsigned long long>(fnv1a(table)));
  if (o.scenario) {
    // The realm map's entry has reopened the mode's screen, which recorded
    // the result.
    const int n = BattleScenarioStatus.CurrentScenario;
    std::printf("scenario %d %s, screen %s\n", n, BattleScenarioStatus.ScenarioWon[n - 1] ? "won" : "not won",
                BattleScenarioScreenOpen() ? "open" : "closed");
  }
  return 0;
}

}  // namespace dvplay

#include "net_battle.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "field.h"
#include "play_map.h"

#include "actors/avatars.h"
#include "battle/battle_commands.h"
#include "battle/battle_scene.h"
#include "battle/grid.h"
#include "battle/units.h"
#include "battle/battle_state.h"
#include "engine3d/scene.h"
#include "gamestate/arrival.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "net/multiplayer.h"
#include "platform/input.h"
#include "ui/menu.h"
#include "engine3d/thing_anim.h"
#include "frontend/text_entry.h"
#include "platform/app.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"
#include "shell/app.h"

namespace {

constexpr int kMeetBeforeLoad = 4, kMeetInBattle = 6, kMeetAfter = 5;

std::string listed(const std::vector<int>& list) {
  std::string s;
  for (int u : list) s += " " + std::to_string(u);
  return s;
}

// Both machines at the sync point n; false when the network game ended.
bool meet(MultiPlayer& mp, int n) {
  mp.StartSync(n);
  mp.CheckSync(n, true, false);
  return mp.IsMultiPlayerGame();
}

}  // namespace

int RunNetworkBattle(const std::vector<int>& host_types, const std::vector<int>& joiner_types, char terrain,
                     int variant, const std::string& say, const std::function<int(bool)>& run_loop) {
  MultiPlayer& mp = theMultiPlayer();
  const int home = HomeRealm;
  int other = 0;
  for (int r = 1; r < MATRIX_COLUMNS && !other; ++r)
    if (r != home && mp.RealmPlayerId(r) != -1 && mp.RealmPlayerId(r) != static_cast<int32_t>(mp.MyPlayerId()))
      other = r;
  if (!other || !realm[other].in_play()) {
    std::fprintf(stderr, "dvplay: no other player's realm to fight\n");
    return 1;
  }
  const bool hosting = mp.IsMultiPlayerMaster();
  const int host_realm = hosting ? home : other, joiner_realm = hosting ? other : home;
  const int ruler = regents[2 * host_realm - 1].led_unit;
  const int province_at = ruler > 0 ? static_cast<int>(units[ruler].province()) : 1;
  // The same unit rows on both machines: the host's stack first.
  const int host_stack = RaiseStack(host_types, province_at, host_realm);
  const int joiner_stack = RaiseStack(joiner_types, province_at, joiner_realm);
  if (!host_stack || !joiner_stack) {
    std::fprintf(stderr, "dvplay: no free unit slot\n");
    return 1;
  }
  const int mine = hosting ? host_stack : joiner_stack, theirs = hosting ? joiner_stack : host_stack;
  const std::vector<int> host_units = StackUnits(host_stack), joiner_units = StackUnits(joiner_stack);
  std::printf("net battle: realm %d (units%s) against realm %d (units%s)\n", home,
              listed(hosting ? host_units : joiner_units).c_str(), other,
              listed(hosting ? joiner_units : host_units).c_str());
  std::fflush(stdout);
  BattleArmies.home = static_cast<int16_t>(mine);
  BattleArmies.enemy = static_cast<int16_t>(theirs);
  BattleArmies.flags = BattleArmies.test = 0;
  BattleResult.winner = BattleResult.loser = 0;
  BattleSceneVariant = static_cast<int8_t>(variant);
  // The joiner's realm is the field's: the host chooses the battlefield
  // (the variant) while its field loads and the joiner is told it.
  BattleSceneRealm = joiner_realm;
  char scene[8];
  std::snprintf(scene, sizeof scene, "batl%c", terrain);
  PrepareBattleLeaders();
  // Both machines load the field together: a machine that reaches the
  // meeting in the battle long before the other waits on a silent peer.
  if (!meet(mp, kMeetBeforeLoad)) {
    std::fprintf(stderr, "dvplay: the network game ended before the battle\n");
    return 1;
  }
  scenes().QueueSceneLoad(scene, -1, 1);
  domain_screen().InitDomainTurn(0);
  BattleResultPending = 1;
  // Into the battle; the other machine's moves are taken only once its
  // battle has started (the start empties the message queue).
  // The battlefield choice panel the host's load opens, answered with the
  // variant asked for; the network is kept alive while it is up.
  play_map().idle = [variant] {
    theMultiPlayer().LookForMessages(1);
    if (IsMenuOpen(MENU_BATTLEFIELD_CHOICE)) ChooseBattlefield(0, variant);
  };
  for (int n = 0; n < 2000 && !fBattleActive && !fQuitting; ++n) FrameTick();
  play_map().idle = nullptr;
  if (!fBattleActive) {
    std::fprintf(stderr, "dvplay: the network battle did not start\n");
    return 1;
  }
  if (const SCENE* s = current_scene()) std::printf("net battle: field %s\n", s->sceneName);
  if (!meet(mp, kMeetInBattle)) {
    std::fprintf(stderr, "dvplay: the network game ended at the battle's start\n");
    return 1;
  }
  if (!say.empty()) mp.SendChatLine(say.c_str(), true);
  const int status = run_loop(true);
  // The chat box as the battle left it (the other machine's leaving the
  // game empties it).
  for (int i = 0; i < 8; ++i)
    if (const char* line = ChatBoxShownLine(i); line[0]) std::printf("net battle: chat %s\n", line);
  // The winner's result has reached the loser before either leaves.
  if (mp.IsMultiPlayerGame()) meet(mp, kMeetAfter);
  // What the realm map kept of both armies, the host's first: alike on
  // both machines.
  for (int side = 0; side < 2; ++side) {
    const int r = side == 0 ? host_realm : joiner_realm;
    std::vector<int> kept;
    for (int u : side == 0 ? host_units : joiner_units)
      if (LiveUnit(u) && static_cast<int>(units[u].Realm()) == r) kept.push_back(u);
    std::printf("net battle: realm %d keeps units%s\n", r, kept.empty() ? " none" : listed(kept).c_str());
  }
  return status;
}

namespace {
// The enemy unit on the grid nearest the cell (any state), -1 none.
int nearest_enemy_cell(int r, int c) {
  int best = -1, best_d = 1 << 20;
  for (int e = 0; e < GRID_CELLS; ++e) {
    const AvatarRecord* x = battle_unit(BattleGrid[e].enemy);
    if (!x || x->area.battle.strength <= 0) continue;
    const int d = std::abs(e / GRID_COLS - r) + std::abs(e % GRID_COLS - c);
    if (d < best_d) best = e, best_d = d;
  }
  return best;
}
}  // namespace

void AutopilotRally() {
  if (BattlePanelMode == 1 || BattlePanelMode == 2) {
    iMouseButton = 1;
    ShowReservesPage(0, 0);
    iMouseButton = 0;
  }
  if (BattlePanelMode != 0 || SelectedUnit != -1) return;
  const intptr_t word = (static_cast<intptr_t>(MENU_BATTLE_PANEL) << 16);
  for (int i = 0; i < 15; ++i) {
    const AvatarRecord* a = battle_unit(BattleReserves[SIDE_HOME][i]);
    if (!a || a->area.battle.recoilCount == 0 || a->area.battle.strength <= 0) continue;
    iMouseButton = 1;
    iMouseX = 6 + 64 * (i % 5) + 30;
    iMouseY = 316 + 37 + 25 * (i / 5) + 12;
    ReservesAreaClick(word | PAGE_AREA_ITEM, 0);
    iMouseButton = 0;
  }
}

void AutopilotCloseIn(int front_row) {
  const intptr_t word = static_cast<intptr_t>(MENU_BATTLE_PANEL) << 16;
  auto click = [&](int cell) {
    iMouseButton = 1;
    GridCellClick(word | (GRID_ITEM_FIRST + cell), cell + ((static_cast<intptr_t>(1) * 256 + 1) << 16));
  };
  auto open_to = [&](int cell) {
    return cell >= 0 && cell < GRID_CELLS && cell / GRID_COLS <= front_row &&
           (GetItemFlags(MENU_BATTLE_PANEL, GRID_ITEM_FIRST + cell) & MARK_MOVE) && BattleGrid[cell].home == -1;
  };
  for (int cell = 0; cell < GRID_CELLS; ++cell) {
    const AvatarRecord* a = battle_unit(BattleGrid[cell].home);
    if (!a || a->state != 8 || a->attackerCount != 0 || BattlePanelMode >= 3) continue;
    const BattleUnitArea& b = a->area.battle;
    if (b.stepRow || b.stepCol || b.pendingAction || BattleGrid[cell].enemy != -1) continue;
    const int r = cell / GRID_COLS, c = cell % GRID_COLS;
    const int best = nearest_enemy_cell(r, c);
    if (best < 0) continue;
    const int er = best / GRID_COLS, ec = best % GRID_COLS;
    const int dr = (er > r) - (er < r), dc = (ec > c) - (ec < c);
    // The row step first, then the column step; when both are barred, a
    // step aside in the row (toward the far side when the enemy stands in
    // the same column) to get round the barred cell.
    int choices[4] = {-1, -1, -1, -1};
    if (dr) choices[0] = (r + dr) * GRID_COLS + c;
    if (dc) choices[1] = r * GRID_COLS + c + dc;
    if (!dc) {
      const int side = c < GRID_COLS / 2 ? 1 : -1;
      if (c + side >= 0 && c + side < GRID_COLS) choices[2] = r * GRID_COLS + c + side;
      if (c - side >= 0 && c - side < GRID_COLS) choices[3] = r * GRID_COLS + c - side;
    }
    click(cell);
    if (BattlePanelMode >= 3)
      for (int to : choices)
        if (open_to(to)) {
          click(to);
          break;
        }
    if (BattlePanelMode >= 3) CancelBattleOrder(0, 0);
    iMouseButton = 0;
  }
  // A click on a unit on the march opens only its page (no order): back to
  // the reserves page, as a player would press it, or the units still in
  // the reserves are never placed and the armies may never meet.
  if (BattlePanelMode == 1 || BattlePanelMode == 2) {
    iMouseButton = 1;
    ShowReservesPage(0, 0);
    iMouseButton = 0;
  }
}

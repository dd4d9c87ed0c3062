// dvplay --field: the home realm's battles fought in the field during
// domain turns. See field.h.
#include "field.h"
#include "play_map.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "actors/avatars.h"
#include "battle/battle_commands.h"
#include "battle/battle_scene.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "gamestate/arrival.h"
#include "domain/battle_panels.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "ui/menu.h"

namespace {

FieldPilot g_pilot;
int g_fought = 0;

// The battle under way: started once the scene runs, ended once its end
// panel was answered.
struct FieldBattle {
  bool started = false, ended = false, won = false;
  long frames = 0;
  ArmySum home, enemy;
  BattleSides sides;
};
FieldBattle g_battle;

uint64_t fnv1a(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// The battle prompts that wait in the game's own idle loops, answered as a
// player who always fights: Fight on the battle choice (the automatic
// battle where no field battle is offered), the battlefield of --variant,
// and the automatic battle's result panel closed.
void answer_prompts() {
  if (IsMenuOpen(MENU_BATTLE_CHOICE) && fBattleChoiceWait) {
    const MenuItem* fight = find_item(MENU_BATTLE_CHOICE, 333);
    const bool offered = fight && fight->handler;
    BattleChoiceHandler((static_cast<intptr_t>(MENU_BATTLE_CHOICE) << 16) | (offered ? 333 : 335), offered ? 2 : 4);
  } else if (IsMenuOpen(MENU_BATTLEFIELD_CHOICE)) {
    ChooseBattlefield((static_cast<intptr_t>(MENU_BATTLEFIELD_CHOICE) << 16) | (1 + g_pilot.variant), g_pilot.variant);
  } else if (IsMenuOpen(MENU_BATTLE_RESULT) && fBattleResultWait) {
    ToggleBattleResultWait(static_cast<intptr_t>(MENU_BATTLE_RESULT) << 16, 0);
  }
}

// The end panel shown: the fate of each unit, the armies' sums, then the
// panel's button as the player presses it.
void answer_end_panel(FieldBattle& b) {
  b.won = IsMenuOpen(34) != 0;
  b.home = SumArmy(BattleArmies.home);
  b.enemy = SumArmy(BattleArmies.enemy);
  PrintFallenUnits();
  if (b.won)
    FinishVictory((34 << 16) | 1, 1);
  else
    FinishDefeat((35 << 16) | 1, 1);
  b.ended = true;
}

void report(const FieldBattle& b, int turn) {
  PrintBattleLoser(b.sides, b.won);
  const auto* table = reinterpret_cast<const uint8_t*>(units);
  std::printf("battle turn %d %s frames %ld home %d/%d enemy %d/%d hash %016llx\n", turn, b.won ? "won" : "lost",
              b.frames, b.home.strength, b.home.full, b.enemy.strength, b.enemy.full,
              static_cast<unsigned long long>(fnv1a(table, sizeof(UnitRecord) * MAX_UNITS)));
  std::fflush(stdout);
}

}  // namespace

int RaiseStack(const std::vector<int>& types, int province, int owner) {
  int head = 0;
  for (int t : types) {
    const int u = CreateUnit(province, t, 0, owner, 0);
    if (u < 1) return 0;
    head = head ? JoinUnits(head, u, 0) : u;
  }
  return head ? StackHead(head) : 0;
}

std::vector<int> StackUnits(int head) {
  std::vector<int> out;
  for (int u = head, n = 0; u > 0 && n < 15; u = domain_screen().NextUnitInStack(u), ++n) out.push_back(u);
  return out;
}

ArmySum SumArmy(int head) {
  ArmySum s;
  for (int u : StackUnits(head))
    if (const AvatarRecord* a = StackUnitAvatar(u)) {
      if (!UnitFallen(a->handle)) s.strength += a->area.battle.strength;
      s.full += a->area.battle.fullStrength;
    }
  return s;
}

void PrintFallenUnits() {
  for (int side = 0; side < 2; ++side)
    for (int u : StackUnits(side ? BattleArmies.enemy : BattleArmies.home))
      if (const AvatarRecord* a = StackUnitAvatar(u))
        if (a->state == 20 || a->state == 23)
          std::printf("%s unit %d %s\n", side ? "enemy" : "home", u, a->state == 20 ? "destroyed" : "merged");
}

BattleSides RememberBattleSides() {
  BattleSides s;
  s.home = BattleArmies.home;
  s.enemy = BattleArmies.enemy;
  if (s.home > 0 && s.home < MAX_UNITS) s.home_realm = static_cast<int>(units[s.home].Realm());
  if (s.enemy > 0 && s.enemy < MAX_UNITS) s.enemy_realm = static_cast<int>(units[s.enemy].Realm());
  return s;
}

void PrintBattleLoser(const BattleSides& start, bool won) {
  int loser = BattleResult.loser;
  int realm_of = static_cast<int>(BattleResult.loser_realm);
  const char* fate = BattleResultPending                   ? "kept"
                     : !LiveUnit(loser)                    ? "destroyed"
                     : units[loser].DestProvince() != 0    ? "withdrawn"
                                                           : "stays";
  // The end of a battle whose losing stack fell whole leaves no loser.
  if (loser == 0) {
    loser = won ? start.enemy : start.home;
    realm_of = won ? start.enemy_realm : start.home_realm;
  }
  std::printf("loser %d of realm %d %s\n", loser, realm_of, fate);
}

void StartFieldRuns(const FieldPilot& pilot) {
  g_pilot = pilot;
  g_fought = 0;
  g_battle = FieldBattle{};
  // The modal pass (no modal waits) answers the battle prompts.
  play_map().idle = [] {
    DeclineJoinPrompt();
    answer_prompts();
  };
}

FieldFrame FieldBattleFrame(int turn) {
  FieldBattle& b = g_battle;
  if (!b.started) {
    if (!fBattleActive) return FieldFrame::Map;
    b.started = true;
    b.sides = RememberBattleSides();
  }
  ++b.frames;
  if (!b.ended) {
    std::string why;
    if (g_pilot.check && g_pilot.check_battle && !g_pilot.check_battle(&why)) {
      std::fprintf(stderr, "dvplay: turn %d battle frame %ld: %s\n", turn, b.frames, why.c_str());
      return FieldFrame::Failed;
    }
    if (IsMenuOpen(34) || IsMenuOpen(35))
      answer_end_panel(b);
    else if (fBattleActive && g_pilot.autopilot)
      g_pilot.autopilot(g_pilot.idle);
  }
  if (b.ended && hScene < 0 && fDomainScreen) {
    ++g_fought;
    report(b, turn);
    b = FieldBattle{};
    return FieldFrame::Battle;
  }
  if (b.frames >= g_pilot.frames) {
    std::fprintf(stderr, "dvplay: the battle of turn %d did not end in %ld frames\n", turn, g_pilot.frames);
    return FieldFrame::Failed;
  }
  return FieldFrame::Battle;
}

int FieldBattlesFought() { return g_fought; }

void FieldMarch(int turn) {
  static int32_t marched_turn = -1;
  if (!fDomainScreen || iDomainPhase != DOMAIN_PHASE_ADMIN || HomeRealm < 1 || marched_turn == iTurn) return;
  if (iPanelWidth != iPanelWidthTarget || cntModalMenus != 0 || iMapZoom != ZOOM_ONE) return;
  marched_turn = iTurn;
  // The first home stack (by unit number) beside a province where a stack
  // of a realm hostile to the home realm (below peace) stands.
  int from_unit = 0, to = 0;
  for (int u = 1; u < MAX_UNITS && !to; ++u) {
    const UnitRecord& r = units[u];
    if (static_cast<int>(r.Realm()) != HomeRealm || r.not_head() || r.DestProvince() != 0) continue;
    const int p = static_cast<int>(r.province());
    if (p < 1 || p > LAST_PROVINCE) continue;
    for (const ProvinceLink& l : province[p].links) {
      const int q = l.province;
      if (q < 1 || q > LAST_PROVINCE || l.kind >= 10 || LinkCrossingCost[l.kind] > 9) continue;
      for (int v = 1; v < MAX_UNITS && !to; ++v) {
        const UnitRecord& e = units[v];
        const int er = static_cast<int>(e.Realm());
        if (er < 1 || er >= MATRIX_COLUMNS || er == HomeRealm || e.not_head() || static_cast<int>(e.province()) != q)
          continue;
        if (!RelationAtLeast(HomeRealm, er, 3)) {
          from_unit = u;
          to = q;
        }
      }
      if (to) break;
    }
  }
  if (!to) return;
  // The map is scrolled so that the province's point is in view, the stack
  // selected and the province clicked: the map's own move order.
  int sx = iPanelWidth + (province[to].x - iMapOriginX), sy = province[to].y - iMapOriginY;
  if (sx < iPanelWidth + 20 || sx > 380 || sy < 20 || sy > 420) {
    iMapOriginX = province[to].x - 100;
    iMapOriginY = province[to].y - 200;
    sx = iPanelWidth + 100;
    sy = 200;
  }
  iSelectedUnit = static_cast<int16_t>(from_unit);
  DomainMapClick(sx, sy, 1);
  std::printf("march turn %d unit %d from %d to %d%s\n", turn, from_unit,
              static_cast<int>(units[from_unit].province()), to,
              units[from_unit].DestProvince() == static_cast<uint32_t>(to) ? "" : " refused");
}

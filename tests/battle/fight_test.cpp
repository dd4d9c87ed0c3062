// A whole field battle fought in process on the level-maker battlefield:
// fifteen home units, placed and marched forward by the test as a player
// would order them, against fifteen enemy units run by the AI, with the
// clock stepped by hand until one side is beaten. After every tick each
// live unit stands in exactly one grid half or reserve slot that agrees
// with its row and column, its strength is its live troopers, and no count
// is below 0.
#include <gtest/gtest.h>

#include <string>

#include "battle_fixture.h"
#include "engine3d/things.h"

namespace battletest {
namespace {

// The flight of a missile, cut short: it strikes its target at once (a
// battle unit keeps the kind and power that struck it) and is gone.
int g_arrows = 0, g_bolts = 0, g_home_volleys = 0;
void strike_at_once(AvatarRecord* m, int) {
  if (m->kind == 408) ++g_arrows;
  if (m->kind == 409 || m->kind == 417 || m->kind == 419 || m->kind == 501) ++g_bolts;
  if (AvatarRecord* t = battle_unit(m->target))
    if (t->state != AS_DEAD) {
      t->hitKind = m->kind;
      t->hitAmount = m->hitAmount;
    }
  DestroyAvatar(m->handle);
}

class Fight : public BattleField, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    BattleField::SetUp();
    g_arrows = g_bolts = g_home_volleys = 0;
    set_avatar_machine(10, strike_at_once);
  }
  void TearDown() override {
    set_avatar_machine(10, nullptr);
    BattleField::TearDown();
  }

  // The player's orders: units waiting in the reserves are placed in the
  // home row (a routed one once it rallies), units standing in a cell are
  // sent one row forward until they reach the enemy's row.
  void order(AvatarRecord* u) {
    BattleUnitArea& b = u->area.battle;
    if (u->state == AS_PAUSED && b.row == -1) {
      if (b.recoilCount != 0) {
        if (!RallyCheck(u)) return;
        b.recoilCount = 0;
      }
      for (int col : {2, 1, 3, 0, 4}) {
        if (GetBattleCell(0, static_cast<int16_t>(col), 1) != -1 || CellBlocked(0, col)) continue;
        RemoveFromReserves(SIDE_HOME, u->handle);
        SetBattleCell(0, static_cast<int16_t>(col), 1, u->handle);
        b.row = 0;
        b.col = static_cast<int16_t>(col);
        b.cellX = HomeCellCentres[col].x;
        b.cellY = HomeCellCentres[col].y;
        b.deployed = 1;
        u->state = 4;
        u->lastStepClock = static_cast<uint32_t>(gameClock);
        UnitPlaced = 1;
        return;
      }
      return;
    }
    const bool standing = u->state == 8 && mythings[u->thing].x == b.cellX && mythings[u->thing].y == b.cellY;
    // Archers shoot at an enemy in their cell or the one ahead when ready.
    if (standing && GetUnitTypeCol5(b.unitType) && BattleClock >= b.missileReadyTime && !b.pendingAction) {
      for (int ahead : {0, 1}) {
        const int16_t e = GetBattleCell(static_cast<int16_t>(b.row + ahead), b.col, 0);
        if (e == -1) continue;
        u->target = e;
        fBtlMagicType = 0;
        SetPendingAction(u, 3);
        b.missileReadyTime = BattleClock + BattleTimeUnit;
        return;
      }
    }
    if (standing && b.stepRow == 0 && b.stepCol == 0 && b.row >= 0 && b.row < 2) b.stepRow = 1;
  }

  // The checks after a tick; an empty string when all hold.
  std::string check(const std::vector<AvatarRecord*>& all) {
    for (AvatarRecord* u : all) {
      const BattleUnitArea& b = u->area.battle;
      const std::string who = "unit " + std::to_string(b.unitIndex) + ": ";
      if (b.pendingLosses < 0 || b.strength < 0 || u->attackerCount < 0 || b.recoilCount < 0)
        return who + "a count below 0";
      if (u->state == AS_DEAD || b.strength <= 0) continue;
      const int side = UnitSide(u);
      int places = 0;
      for (int cell = 0; cell < GRID_CELLS; ++cell) {
        const int16_t h = side == SIDE_HOME ? BattleGrid[cell].home : BattleGrid[cell].enemy;
        if (h != u->handle) continue;
        ++places;
        if (cell != b.row * GRID_COLS + b.col) return who + "in a cell other than its row and column";
      }
      for (int s = 0; s < 2; ++s)
        for (int16_t h : BattleReserves[s])
          if (h == u->handle) {
            ++places;
            if (s != side) return who + "in the other army's reserves";
            if (b.row >= 0 && b.row <= 2) return who + "in the reserves with a row on the grid";
          }
      if (places != 1) return who + "in " + std::to_string(places) + " places";
      if (b.troopers >= 0 && b.strength != live_troopers(u))
        return who + "strength " + std::to_string(b.strength) + " but " + std::to_string(live_troopers(u)) +
               " troopers";
    }
    for (int16_t h : slots_)
      if (AvatarRecord* a = h != -1 ? avatar_record(h) : nullptr)
        if (a->attackerCount < 0) return "an avatar with a count below 0";
    return "";
  }
};

TEST_P(Fight, FifteenAgainstFifteenToTheEnd) {
  game_srand(GetParam());
  BattleExceptions[1][0] = 1;
  // Home: archers, foot and horse; enemy: archers, pikes and foot (the last
  // led by a wizard).
  raise_stack(100, 15, 3, HOME_REALM);
  for (int u = 105; u < 110; ++u) units[u].set_Icon(1);
  for (int u = 110; u < 115; ++u) units[u].set_Icon(9);
  raise_stack(200, 15, 3, ENEMY_REALM);
  for (int u = 205; u < 210; ++u) units[u].set_Icon(5);
  for (int u = 210; u < 215; ++u) units[u].set_Icon(1);
  AvatarRecord* wizard = avatar_record(map_.UnitAvatar(214));
  leader(wizard)[95] = 4;
  leader(wizard)[96] = 12;
  leaders_.caster[wizard->character] = {0, -1};
  ASSERT_EQ(MakeBattleUnits(100), 1);
  ASSERT_EQ(MakeBattleUnits(200), 1);
  std::vector<AvatarRecord*> all, home, enemy;
  for (int u : {100, 200})
    for (int i = 0; i < 15; ++i) {
      AvatarRecord* a = battle_unit(map_.UnitAvatar(u + i));
      ASSERT_NE(a, nullptr);
      all.push_back(a);
      (u == 100 ? home : enemy).push_back(a);
    }
  for (AvatarRecord* a : all) RunAvatarThink(a, AS_START);
  ASSERT_EQ(check(all), "");

  int settled = 0, ticks = 0;
  bool won = false, lost = false;
  for (ticks = 0; ticks < 60000 && !won && !lost; ++ticks) {
    ++gameClock;
    ++frameCounter;
    StepBattleClock();
    for (AvatarRecord* a : home) order(a);
    for (AvatarRecord* a : home) g_home_volleys += a->area.battle.pendingAction == 3;
    TickSceneAvatars(slots_.data());
    const std::string fault = check(all);
    ASSERT_EQ(fault, "") << "tick " << ticks;
    // The battle's end tests: a side gone from the grid, or below a
    // quarter of the other, for twenty frames in a row once they have met.
    const SideSums h = SumBattleSide(0, 0), e = SumBattleSide(0, 1);
    const SideSums hr = SumBattleSide(1, 0), er = SumBattleSide(1, 1);
    if (CombatSeen && (e.strength == 0 || 4 * e.strength < h.strength)) {
      won = ++settled > 20;
    } else if (CombatSeen && (h.strength == 0 || 4 * h.strength < e.strength)) {
      lost = ++settled > 20;
    } else {
      settled = 0;
    }
    if (h.strength + hr.strength == 0) lost = true;
    if (e.strength + er.strength == 0) won = true;
  }
  EXPECT_TRUE(won || lost) << "no end after " << ticks << " ticks";
  EXPECT_EQ(CombatSeen, 1);
  int destroyed = 0, losses = 0;
  for (AvatarRecord* a : all) {
    destroyed += a->state == AS_DEAD;
    losses += a->area.battle.fullStrength - a->area.battle.strength;
  }
  EXPECT_GT(losses, 30);
  RecordProperty("ticks", ticks);
  RecordProperty("destroyed", destroyed);
  std::printf("battle ended after %d ticks: %s, %d units destroyed, %d troopers lost, %d home volleys, %d enemy "
              "volleys, %d bolts\n",
              ticks, won ? "victory" : "defeat", destroyed, losses, g_home_volleys, g_arrows, g_bolts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Fight, ::testing::Values(11u, 23u, 47u, 2026u, 7u, 99u));

}  // namespace
}  // namespace battletest

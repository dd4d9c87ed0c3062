// The enemy army's decisions, seeded: the order in which reserves enter the
// grid, how often a unit casts and stands idle at the easiest and hardest
// settings, when weak units break, and whom it chooses to attack.
#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "engine3d/things.h"

namespace battletest {
namespace {

class AI : public BattleField {
 protected:
  // Removes every missile the decisions launched.
  void clear_missiles() {
    for (int16_t h : slots_)
      if (AvatarRecord* a = h != -1 ? avatar_record(h) : nullptr)
        if (a->behaviourType == 10) DestroyAvatar(h);
  }
};

TEST_F(AI, ReservesEnterTheMiddleFirstAroundABlockedCell) {
  BattleExceptions[2][1] = 1;
  const auto enemy = army(200, 5, 1, ENEMY_REALM);
  ASSERT_EQ(enemy.size(), 5u);
  const int expected[4] = {2, 3, 0, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(enemy[i]->area.battle.row, 2) << i;
    EXPECT_EQ(enemy[i]->area.battle.col, expected[i]) << i;
    EXPECT_EQ(GetBattleCell(2, static_cast<int16_t>(expected[i]), 0), enemy[i]->handle);
    EXPECT_EQ(enemy[i]->state, 4);
    EXPECT_EQ(FindInReserves(SIDE_ENEMY, enemy[i]->handle), -1);
  }
  // Row 2 is full: the fifth waits in the reserves.
  EXPECT_EQ(enemy[4]->area.battle.row, 3);
  EXPECT_GE(FindInReserves(SIDE_ENEMY, enemy[4]->handle), 0);
  EXPECT_EQ(GetBattleCell(2, 1, 0), -1);
}

TEST_F(AI, CastAndIdleRatesFollowTheSkillFactor) {
  struct Case {
    int difficulty;  // the option; the factor is 3 - it
    bool caster;
    double rate;  // of casts for a caster, of idle decisions otherwise
  };
  const Case cases[] = {{0, true, 1.0 / 3}, {2, true, 1.0}, {0, false, 1.0 / 4}, {2, false, 1.0 / 2}};
  int index = 0;
  for (const Case& c : cases) {
    ResetBattleValues(1, c.difficulty);
    ClearBattleExceptions();
    AvatarRecord* u = one(200 + index, 1, ENEMY_REALM);
    AvatarRecord* target = one(100 + index, 1, HOME_REALM);
    ++index;
    ASSERT_TRUE(u && target);
    place(target, 0, 2);
    place(u, 1, 2);
    if (c.caster) {
      leader(u)[95] = 4;  // a wizard of level 9: power 3
      leader(u)[96] = 9;
      leaders_.caster[u->character] = {0, -1};
    }
    ASSERT_EQ(LeaderMagicPower(u), c.caster ? 3 : 0);
    game_srand(1234);
    int hits = 0;
    const int decisions = 10000;
    for (int i = 0; i < decisions; ++i) {
      BattleUnitArea& b = u->area.battle;
      b.nextAttackTime = BattleClock - 1;
      b.magicReadyTime = 0;
      b.spellsLeft = 5;
      b.pendingAction = 0;
      u->state = 8;
      u->target = -1;
      target->attackerCount = 0;
      BattleUnitAI(u);
      const bool cast = b.pendingAction != 0;
      const bool moved = b.row != 1 || b.col != 2;
      hits += c.caster ? cast : (!cast && !moved);
      if (moved) {
        SetBattleCell(b.row, b.col, 0, -1);
        SetBattleCell(1, 2, 0, u->handle);
        b.row = 1;
        b.col = 2;
      }
      clear_missiles();
    }
    EXPECT_NEAR(static_cast<double>(hits) / decisions, c.rate, 0.02)
        << "difficulty " << c.difficulty << (c.caster ? " casts" : " idles");
    SetBattleCell(1, 2, 0, -1);
    SetBattleCell(0, 2, 1, -1);
  }
}

TEST_F(AI, WeakUnitsBreakAtAThirdOrAQuarterByMorale) {
  struct Case {
    int icon, strength;
    bool breaks;
  };
  // Icon 6: morale 1 of 21; icon 1: morale 2 of 15; icon 2: morale 3 of 21.
  const Case cases[] = {{6, 7, true},  {6, 8, false}, {1, 3, true},
                        {1, 4, false}, {2, 1, false}, {2, 0, false}};
  int index = 0;
  for (const Case& c : cases) {
    AvatarRecord* u = one(200 + index++, c.icon, ENEMY_REALM);
    place(u, 2, 2);
    u->area.battle.strength = static_cast<int16_t>(c.strength);
    u->area.battle.nextAttackTime = 0x3FFFFFFF;  // no other decision is due
    BattleUnitAI(u);
    EXPECT_EQ(u->area.battle.row == 3, c.breaks) << c.icon << " at " << c.strength;
    SetBattleCell(2, 2, 0, -1);
    RemoveFromReserves(SIDE_ENEMY, u->handle);
  }
}

// A leader of a casting class without the power to cast spends his spells
// at his first try and is never held up by them again.
TEST_F(AI, PowerlessCasterSpendsItsSpellsOnce) {
  ResetBattleValues(1, 2);  // hardest: a spell is tried at every decision
  ClearBattleExceptions();
  AvatarRecord* u = one(200, 1, ENEMY_REALM);
  AvatarRecord* target = one(100, 1, HOME_REALM);
  ASSERT_TRUE(u && target);
  place(target, 0, 2);
  place(u, 1, 2);
  leader(u)[95] = 4;  // a wizard's class, but no caster entry: power 0
  ASSERT_EQ(LeaderMagicPower(u), 0);
  BattleUnitArea& b = u->area.battle;
  b.spellsLeft = 3;
  for (int i = 0; i < 3; ++i) {
    b.nextAttackTime = BattleClock - 1;
    b.magicReadyTime = 0;
    u->state = 8;
    EXPECT_EQ(AICastSpell(u), i == 0 ? 1 : 0) << i;
    EXPECT_EQ(b.spellsLeft, 0) << i;
    EXPECT_EQ(b.pendingAction, 0) << i;
  }
}

TEST_F(AI, TargetsUnderAttackScoreNothingAndSpecialistsPreferHorse) {
  AvatarRecord* pikes = one(200, 5, ENEMY_REALM);  // key 2245
  AvatarRecord* horse = one(100, 8, HOME_REALM);
  AvatarRecord* foot = one(101, 1, HOME_REALM);
  place(pikes, 1, 2);
  place(horse, 1, 3);
  place(foot, 1, 1);
  const int horse_score = TargetScore(pikes, 0, 1);
  const int foot_score = TargetScore(pikes, 0, -1);
  EXPECT_GT(horse_score, 10);
  // Horse: charge 6 + melee 4 - 3 x (4 - 3) = 7, and 10 for the pikes.
  EXPECT_EQ(horse_score, 17);
  EXPECT_EQ(foot_score, 3);
  horse->attackerCount = 1;
  EXPECT_EQ(TargetScore(pikes, 0, 1), 0);
  EXPECT_EQ(TargetScore(pikes, 0, 5), 0);
  EXPECT_EQ(TargetScore(pikes, 1, 0), 0);
  // A unit without a missile value never shoots.
  EXPECT_EQ(AIShoot(pikes), 0);
}

}  // namespace
}  // namespace battletest

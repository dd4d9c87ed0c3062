// Combat resolution on the battlefield: each case is resolved at every roll
// of the table and must give the result of the attack and defence the rules
// make of it (special abilities, strength, terrain), with the losses and
// recoils that result brings; then the leaders' bytes, the shared volley
// loss, the third recoil, spell hits and the spell carried by an order.
#include <gtest/gtest.h>

#include "battle/battle_scene.h"
#include "battle/combat_table.h"
#include "battle_fixture.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"

namespace battletest {
namespace {

// A seed whose next draw gives the roll.
uint32_t seed_for_roll(int roll) {
  for (uint32_t s = 1;; ++s) {
    game_srand(s);
    if (((game_rand() & 0x7FFF) * 9) >> 15 == roll) return s;
  }
}

class Combat : public BattleField {
 protected:
  // Attacker (enemy) and defender (home) standing in cell (1, 2).
  void pair(int attacker_icon, int defender_icon) {
    b_ = one(200 + n_, attacker_icon, ENEMY_REALM);
    d_ = one(100 + n_, defender_icon, HOME_REALM);
    ++n_;
    ASSERT_TRUE(b_ && d_);
    place(b_, 1, 2);
    place(d_, 1, 2);
  }
  void on_terrain(AvatarRecord* a, int special) {
    if (special) move_thing_to(a->thing, (STRIP_X0 + STRIP_X1) / 2, strip_y(special));
    ASSERT_EQ(UnitTerrain(a), special);
  }
  void reset(AvatarRecord* a) {
    BattleUnitArea& u = a->area.battle;
    u.pendingLosses = 0;
    u.recoilCount = 0;
    a->hitKind = 0;
    if (a->state != 8 || u.row < 0 || u.row > 2) {
      const int32_t x = mythings[a->thing].x, y = mythings[a->thing].y;
      place(a, 1, 2);
      move_thing_to(a->thing, x, y);
    }
  }
  // The losses expected of a result code.
  static int defender_loss(int code, int kind) {
    const int melee[5] = {0, 0, 4, 4, 7};
    const int missile[5] = {0, 0, 6, 6, 10};
    return (kind == ATTACK_MISSILE ? missile : melee)[code];
  }
  AvatarRecord* b_ = nullptr;
  AvatarRecord* d_ = nullptr;
  int n_ = 0;
};

TEST_F(Combat, TheWorkedExample) {
  pair(9, 5);
  game_srand(seed_for_roll(0));
  ResolveCombat(d_->handle, b_->handle, ATTACK_MELEE);
  EXPECT_EQ(d_->area.battle.pendingLosses, 0);
  EXPECT_EQ(CombatSeen, 1);
  reset(d_);
  game_srand(seed_for_roll(4));
  ResolveCombat(d_->handle, b_->handle, ATTACK_MELEE);
  EXPECT_EQ(d_->area.battle.pendingLosses, 7);
  EXPECT_EQ(b_->area.battle.pendingLosses, 0);
}

TEST_F(Combat, EveryRollGivesTheResultOfTheAttackAndDefenceTheRulesMake) {
  struct Case {
    const char* what;
    int attacker, defender, kind;
    int strength;  // of the attacker; 0 full
    int attacker_terrain, defender_terrain;
    int attack, defence;
  };
  const Case cases[] = {
      {"pikes against a charge", 9, 5, ATTACK_MELEE, 0, 0, 0, 5, 4},
      {"charge at two thirds, scaled", 9, 1, ATTACK_MELEE, 10, 0, 0, 3, 3},
      {"below two thirds: melee, scaled", 9, 1, ATTACK_MELEE, 9, 0, 0, 1, 3},
      {"a volley", 3, 1, ATTACK_MISSILE, 0, 0, 0, 4, 3},
      {"2241 against horse", 25, 8, ATTACK_MELEE, 0, 0, 0, 5, 4},
      {"2242 shooting horse", 3, 8, ATTACK_MISSILE, 0, 0, 0, 5, 4},
      {"2242 in melee", 3, 8, ATTACK_MELEE, 0, 0, 0, 2, 4},
      {"2243 against foot", 10, 4, ATTACK_MELEE, 0, 0, 0, 4, 2},
      {"2244 in melee", 1, 12, ATTACK_MELEE, 0, 0, 0, 4, 2},
      {"2245 against horse", 5, 8, ATTACK_MELEE, 0, 0, 0, 4, 4},
      {"horse against 2245", 8, 5, ATTACK_MELEE, 0, 0, 0, 6, 4},
      {"2246 never routs or repels", 1, 18, ATTACK_MELEE, 0, 0, 0, 3, 5},
      {"2247 never routs or repels", 2, 26, ATTACK_MELEE, 0, 0, 0, 4, 7},
      {"horse from deep water", 8, 1, ATTACK_MELEE, 0, 61, 0, 2, 3},
      {"horse from the ford", 8, 1, ATTACK_MELEE, 0, 60, 0, 5, 3},
      {"missile troops from 64", 15, 1, ATTACK_MELEE, 0, 64, 0, 4, 3},
      {"horse defending in the ford", 1, 8, ATTACK_MELEE, 0, 0, 60, 3, 3},
      {"63 helps the defender", 1, 1, ATTACK_MELEE, 0, 0, 63, 3, 4},
      {"but not against 18", 18, 1, ATTACK_MELEE, 0, 0, 63, 3, 3},
      {"64 spoils a volley", 3, 1, ATTACK_MISSILE, 0, 0, 64, 2, 3},
      {"64 against missile troops", 16, 1, ATTACK_MISSILE, 0, 0, 64, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pair(c.attacker, c.defender);
    if (c.strength) b_->area.battle.strength = static_cast<int16_t>(c.strength);
    on_terrain(b_, c.attacker_terrain);
    on_terrain(d_, c.defender_terrain);
    const int ag = GetUnitTypeCol0(c.attacker), dg = GetUnitTypeCol0(c.defender);
    const int key = GetUnitTypeTextId(c.defender);
    for (int roll = 0; roll < 9; ++roll) {
      reset(b_);
      reset(d_);
      on_terrain(b_, c.attacker_terrain);
      on_terrain(d_, c.defender_terrain);
      game_srand(seed_for_roll(roll));
      ResolveCombat(d_->handle, b_->handle, c.kind);
      int code = CombatResultAt(roll, ag, dg, c.attack - c.defence);
      if ((key == 2246 || key == 2247) && (code == 1 || code == 3)) code = 0;
      EXPECT_EQ(d_->area.battle.pendingLosses, defender_loss(code, c.kind)) << "roll " << roll;
      const int recoil = code == 1 && c.kind == ATTACK_MELEE ? 2 : 0;
      EXPECT_EQ(b_->area.battle.pendingLosses, recoil) << "roll " << roll;
      EXPECT_EQ(b_->area.battle.recoilCount, recoil) << "roll " << roll;
    }
    SetBattleCell(1, 2, 0, -1);
    SetBattleCell(1, 2, 1, -1);
    b_->area.battle.deployed = d_->area.battle.deployed = 0;
    b_->area.battle.row = 3;
    d_->area.battle.row = -1;
  }
}

// A result is dealt by the defender's leader: when that leader is immune
// to losses, neither the defender nor a recoiling attacker loses troopers;
// an immune attacker's leader does not spare it its recoil.
TEST_F(Combat, TheDefendersLeaderImmuneToLossesSparesTheResultsEveryLoss) {
  for (int immune : {0, 1}) {  // 0: the defender's leader, 1: the attacker's
    pair(9, 5);
    leader(immune ? b_ : d_)[28] = 1;
    int defender_losses = 0, recoils = 0, attacker_losses = 0;
    for (int roll = 0; roll < 9; ++roll) {
      reset(b_);
      reset(d_);
      game_srand(seed_for_roll(roll));
      ResolveCombat(d_->handle, b_->handle, ATTACK_MELEE);
      defender_losses += d_->area.battle.pendingLosses;
      attacker_losses += b_->area.battle.pendingLosses;
      recoils += b_->area.battle.recoilCount != 0;
    }
    EXPECT_GT(recoils, 0);
    if (immune) {
      EXPECT_GT(defender_losses, 0);
      EXPECT_EQ(attacker_losses, 2 * recoils);
    } else {
      EXPECT_EQ(defender_losses, 0);
      EXPECT_EQ(attacker_losses, 0);
    }
    SetBattleCell(1, 2, 0, -1);
    SetBattleCell(1, 2, 1, -1);
  }
}

TEST_F(Combat, CreatureBaneRoutsCreaturesAtEveryRoll) {
  pair(1, 25);
  leader(b_)[25] = 1;
  for (int roll = 0; roll < 9; ++roll) {
    reset(b_);
    reset(d_);
    game_srand(seed_for_roll(roll));
    ResolveCombat(d_->handle, b_->handle, ATTACK_MELEE);
    EXPECT_EQ(d_->area.battle.pendingLosses, 4) << roll;
    EXPECT_EQ(b_->area.battle.pendingLosses, 0) << roll;
  }
}

TEST_F(Combat, TheThirdRecoilFallsBack) {
  pair(1, 1);
  int roll = 0;
  while (CombatResultAt(roll, 2, 2, 0) != 1) ++roll;
  for (int recoil = 1; recoil <= 3; ++recoil) {
    b_->area.battle.pendingLosses = 0;
    game_srand(seed_for_roll(roll));
    ResolveCombat(d_->handle, b_->handle, ATTACK_MELEE);
    if (recoil < 3) {
      EXPECT_EQ(b_->area.battle.recoilCount, 2 * recoil);
      EXPECT_EQ(b_->area.battle.row, 1);
    } else {
      EXPECT_EQ(b_->area.battle.recoilCount, 0);
      EXPECT_EQ(b_->area.battle.row, 2);  // one row back, toward its own edge
      EXPECT_EQ(b_->state, AS_MOVING);
      EXPECT_EQ(GetBattleCell(2, 2, 0), b_->handle);
    }
  }
}

TEST_F(Combat, AVolleyAtAnEngagedUnitCostsItsOtherFoeTheSame) {
  pair(3, 1);  // an archer enemy and its home target
  AvatarRecord* third = one(300, 1, ENEMY_REALM);
  place(third, 1, 2);
  SetBattleCell(1, 2, 0, third->handle);  // the third unit fights d in the cell
  d_->state = third->state = AS_COMBAT;
  d_->target = third->handle;
  third->target = d_->handle;
  // b's volley at d, the fight between d and the third unit set up anew.
  auto volley = [&](int roll) {
    reset(d_);
    d_->state = AS_COMBAT;
    d_->target = third->handle;
    third->area.battle.pendingLosses = 0;
    game_srand(seed_for_roll(roll));
    ResolveCombat(d_->handle, b_->handle, ATTACK_MISSILE);
  };
  int shared = 0;
  for (int roll = 0; roll < 9; ++roll) {
    volley(roll);
    // A defender that routs is no longer in the fight when the loss is dealt.
    const bool still_fighting = d_->state == AS_COMBAT;
    EXPECT_EQ(third->area.battle.pendingLosses, still_fighting ? d_->area.battle.pendingLosses : 0) << roll;
    EXPECT_EQ(b_->area.battle.pendingLosses, 0) << roll;  // a volley never recoils
    shared += third->area.battle.pendingLosses > 0;
  }
  EXPECT_GT(shared, 0);
  // The third unit's own immune leader does not keep its share off; the
  // defender's keeps off both.
  struct Case {
    AvatarRecord* immune;
    bool third_loses, defender_loses;
  } cases[] = {{third, true, true}, {d_, false, false}};
  for (const Case& c : cases) {
    leader(third)[28] = leader(d_)[28] = 0;
    leader(c.immune)[28] = 1;
    int third_losses = 0, defender_losses = 0;
    for (int roll = 0; roll < 9; ++roll) {
      volley(roll);
      third_losses += third->area.battle.pendingLosses;
      defender_losses += d_->area.battle.pendingLosses;
    }
    EXPECT_EQ(third_losses > 0, c.third_loses);
    EXPECT_EQ(defender_losses > 0, c.defender_loses);
  }
}

TEST_F(Combat, SpellHitsByPower) {
  struct Case {
    int power, loss;
    bool leaves_cell;
  };
  const Case cases[] = {{1, 4, true}, {2, 0, false}, {3, 6, true}, {4, 10, false}, {5, 0, false}};
  int index = 0;
  for (const Case& c : cases) {
    AvatarRecord* u = one(400 + index++, 6, HOME_REALM);  // morale 1: a rout is never stood
    place(u, 1, 1);
    u->hitKind = 409;
    u->hitAmount = static_cast<int16_t>(c.power);
    game_srand(5);
    ResolveSpellHit(u);
    EXPECT_EQ(u->area.battle.pendingLosses, c.loss) << c.power;
    EXPECT_EQ(GetBattleCell(1, 1, 1) != u->handle, c.leaves_cell) << c.power;
    SetBattleCell(u->area.battle.row, u->area.battle.col, 1, -1);
    RemoveFromReserves(SIDE_HOME, u->handle);
  }
  // A leader immune to the kind of the bolt takes nothing from it.
  for (int which = 0; which < 3; ++which) {
    const uint8_t bit = which == 0 ? KB_PERSON_OR_BEAST : which == 1 ? KB_PLASM : KB_UNDEAD;
    int kind = -1;
    for (int k = 400; k < TTYPE_ROWS && kind < 0; ++k)
      if (TTypes[k].flagB & bit) kind = k;
    for (int k = 1; k < 400 && kind < 0; ++k)
      if (TTypes[k].flagB & bit) kind = k;
    ASSERT_GE(kind, 0);
    AvatarRecord* u = one(460 + which, 1, HOME_REALM);
    place(u, 2, which);
    leader(u)[23 + which] = 1;
    u->hitKind = static_cast<int16_t>(kind);
    u->hitAmount = 4;
    ResolveSpellHit(u);
    EXPECT_EQ(u->area.battle.pendingLosses, 0) << which;
    leader(u)[23 + which] = 0;
    u->hitAmount = 4;
    ResolveSpellHit(u);
    EXPECT_EQ(u->area.battle.pendingLosses, 10) << which;
  }
  // Magic resistance 255 turns nearly every hit aside.
  AvatarRecord* warded = one(450, 1, HOME_REALM);
  place(warded, 1, 3);
  leader(warded)[26] = 255;
  int resisted = 0;
  for (int i = 0; i < 50; ++i) {
    warded->area.battle.pendingLosses = 0;
    warded->hitAmount = 4;
    ResolveSpellHit(warded);
    resisted += warded->area.battle.pendingLosses == 0;
  }
  EXPECT_GE(resisted, 48);
}

TEST_F(Combat, ASpellHitPassesOnceToTheUnitInTheFight) {
  pair(1, 1);
  d_->state = b_->state = AS_COMBAT;
  d_->target = b_->handle;
  b_->target = d_->handle;
  d_->hitKind = 409;
  d_->hitAmount = 4;
  RunAvatarThink(d_, d_->state);
  EXPECT_EQ(d_->area.battle.strength, 5);
  EXPECT_EQ(b_->hitKind, 409);
  RunAvatarThink(b_, b_->state);
  EXPECT_EQ(b_->area.battle.strength, 5);
  // Handed on once, it does not come back.
  EXPECT_EQ(d_->hitKind, 0);
  RunAvatarThink(d_, d_->state);
  EXPECT_EQ(d_->area.battle.strength, 5);
}

TEST_F(Combat, AnOrderKeepsItsSpellWhateverTheGlobalsHoldLater) {
  pair(1, 1);
  // The player's order: a spell of type 7 and power 3 at the enemy.
  d_->target = b_->handle;
  field_battles().SetBattleMagic(7, 3);
  SetPendingAction(d_, 7);
  // Meanwhile an enemy volley and another order's leftovers.
  AvatarRecord* archer = one(500, 3, ENEMY_REALM);
  place(archer, 0, 2);
  archer->state = 8;
  EXPECT_EQ(AIShoot(archer), 1);
  EXPECT_EQ(fBtlMagicType, 7);  // the enemy's volley leaves the player's spell alone
  fBtlMagicType = -1;
  ApplyPendingAction(d_);
  d_->area.battle.pendingAction = 0;
  int bolts = 0;
  for (int16_t h : slots_)
    if (AvatarRecord* a = h != -1 ? avatar_record(h) : nullptr) bolts += a->behaviourType == 10 && a->kind == 409;
  EXPECT_EQ(bolts, 1);
  EXPECT_EQ(d_->target, -1);
  EXPECT_EQ(fBtlMagicType, -1);
  EXPECT_EQ(fBtlMagicResult, 0);
}

TEST_F(Combat, TheHoldingSpellLastsFiveMeleeIntervalsFromNow) {
  pair(1, 1);
  BattleClock = 50000;
  d_->target = b_->handle;
  field_battles().SetBattleMagic(11, 0);
  SetPendingAction(d_, 10);
  ApplyPendingAction(d_);
  EXPECT_EQ(b_->area.battle.nextAttackTime, 50000 + 5 * BattleTimeUnit * BattleSpeedFactor);
}

}  // namespace
}  // namespace battletest

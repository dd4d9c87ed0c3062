// Battle units and their troopers on the battlefield: the set-up from the
// armies' stacks, formation sizes, the troopers' lives, grid steps, fall
// back and rout, the pause, the march and the loss step.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle_fixture.h"
#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"

namespace battletest {
namespace {

// In the tests below, one() takes a unit index, a unit type, a realm and, if wanted, a figure
// kind; place() takes the row before the column.
class Units : public BattleField {};

TEST_F(Units, FormationSizeByClassAndMemory) {
  struct Case {
    int icon;
    bool ultra_low;
    int combat_class, rows, cols, kind;  // kind -1: the unit's own
  };
  // Ultra-low memory takes one row from classes 2 and 7, so 3 x 7 = 21 becomes 14 and 2 x 5 = 10
  // becomes 5, but class 27 keeps its single row. Icons such as 30 or 60 borrow the class of
  // another unit and bring a battle kind of their own. Icons outside 0..92 fall back to type 0.
  const Case cases[] = {
      {2, false, 2, 3, 7, -1},   {2, true, 2, 2, 7, -1},    {7, false, 7, 2, 5, -1},   {7, true, 7, 1, 5, -1},
      {27, false, 27, 1, 6, -1}, {27, true, 27, 1, 6, -1},  {1, false, 1, 3, 5, -1},   {25, false, 25, 3, 5, -1},
      {29, false, 29, 3, 5, -1}, {30, false, 2, 3, 7, 22},  {60, false, 26, 3, 7, 34}, {61, false, 27, 1, 6, 35},
      {62, false, 17, 3, 5, 553}, {55, false, 19, 3, 5, 38}, {57, false, 2, 3, 7, 22},  {91, false, 21, 3, 5, 47},
      {86, false, 16, 3, 5, 42}, {120, false, 0, 3, 5, -1}, {-4, false, 0, 3, 5, -1},
  };
  AvatarRecord* a = one(10, 1, HOME_REALM);
  ASSERT_NE(a, nullptr);
  for (const Case& c : cases) {
    fUltraLowMemory = c.ultra_low ? 1 : 0;
    // One record goes through all the cases, so no value may linger from the case before. The icon
    // is set first, then the size.
    SetUnitTypeByIcon(a, c.icon);
    SetFormationSize(a);
    const BattleUnitArea& b = a->area.battle;
    EXPECT_EQ(b.combatClass, c.combat_class) << c.icon;
    EXPECT_EQ(b.battleKind, c.kind == -1 ? a->kind : c.kind) << c.icon;
    EXPECT_EQ(b.formRows, c.rows) << c.icon << (c.ultra_low ? " ultra-low" : "");
    EXPECT_EQ(b.formCols, c.cols) << c.icon;
    EXPECT_EQ(b.strength, c.rows * c.cols);
    EXPECT_EQ(b.fullStrength, b.strength);
    if (c.icon < 0 || c.icon > 92) {
      EXPECT_EQ(b.unitType, 0);
    }
  }
}

TEST_F(Units, AStackOfTwentyGivesFifteenOrSevenInUltraLowMemory) {
  for (bool ultra : {false, true}) {
    fUltraLowMemory = ultra ? 1 : 0;
    // The limit is set by hand together with the memory flag, because the test expects the number
    // of units made to follow it.
    iStackLimit = ultra ? 7 : 15;
    // The second pass uses its own range of units, clear of the stack raised in the first.
    const int first = ultra ? 300 : 100;
    raise_stack(first, 20, 1, HOME_REALM);
    EXPECT_EQ(MakeBattleUnits(first), 1);
    int made = 0;
    for (int u = first; u < first + 20; ++u) {
      AvatarRecord* a = avatar_record(map_.UnitAvatar(u));
      ASSERT_NE(a, nullptr);
      // Units beyond the limit keep their avatar record but get no battle unit, so they are passed
      // over rather than failed.
      if (!battle_unit(a->handle)) continue;
      ++made;
      EXPECT_EQ(a->behaviourType, 3);
      EXPECT_EQ(a->area.battle.unitIndex, u);
      EXPECT_TRUE(mythings[a->thing].flag(TW_HIDDEN));
      // Units wait at y -2500, well short of the grid's edge at -1152. The unary plus passes a
      // copy of the value, so the check holds no reference into the record.
      EXPECT_EQ(+mythings[a->thing].y, -2500);
      EXPECT_GE(+mythings[a->thing].x, -999);
      EXPECT_LE(+mythings[a->thing].x, 1000);
    }
    EXPECT_EQ(made, ultra ? 7 : 15);
  }
  // A negative unit is a legal argument and makes nothing.
  EXPECT_EQ(MakeBattleUnits(-1), 0);
}

TEST_F(Units, StartPutsEachUnitInItsReservesOffTheGrid) {
  const auto home = army(100, 3, 2, HOME_REALM);
  const auto enemy = army(200, 2, 9, ENEMY_REALM);
  ASSERT_EQ(home.size(), 3u);
  ASSERT_EQ(enemy.size(), 2u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(BattleReserves[SIDE_HOME][i], home[i]->handle);
    EXPECT_EQ(home[i]->state, AS_PAUSED);
    EXPECT_EQ(home[i]->area.battle.row, -1);
    // Off the grid a unit has row -1 and its goal at the waiting line, the same y as its hidden
    // figure.
    EXPECT_EQ(home[i]->area.battle.cellY, -2500);
    EXPECT_EQ(home[i]->area.battle.strength, 21);
  }
  // The enemy decides at once: its units enter row 2, the middle first.
  EXPECT_EQ(EnemyUnitsAtStart, 2);
  EXPECT_EQ(GetBattleCell(2, 2, 0), enemy[0]->handle);
  EXPECT_EQ(GetBattleCell(2, 1, 0), enemy[1]->handle);
  for (AvatarRecord* e : enemy) EXPECT_EQ(e->state, 4);
  // The second argument picks the units counted: 1 for those on the grid, 0 for those in the
  // reserves. The home side has all three in reserve, 3 x 21 = 63 troopers; the enemy has both on
  // the grid, 2 x 15 = 30.
  EXPECT_EQ(SumBattleSide(1, 1).count, 0);
  EXPECT_EQ(SumBattleSide(0, 1).count, 2);
  const SideSums reserves = SumBattleSide(1, 0);
  EXPECT_EQ(reserves.count, 3);
  EXPECT_EQ(reserves.strength, 63);
  EXPECT_EQ(SumBattleSide(0, 1).fullStrength, 30);
  EXPECT_EQ(SumBattleSide(0, 0).count, 0);
}

TEST_F(Units, KillTrooperKeepsTheSlotsPackedAndNeverGoesNegative) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  place(a, 0, 2);
  BattleUnitArea& b = a->area.battle;
  ASSERT_EQ(live_troopers(a), 15);
  // Losses are only noted in pendingLosses; TakePendingLosses carries them out and brings the
  // count back to 0. Here 15 - 6 leaves 9.
  b.pendingLosses = 6;
  TakePendingLosses(a, 0);
  EXPECT_EQ(b.strength, 9);
  EXPECT_EQ(b.pendingLosses, 0);
  // The living troopers fill the slots from 0 without gaps, so the strength is also the index of
  // the first empty slot.
  for (int i = 0; i < b.troopCount; ++i) EXPECT_EQ(TrooperInSlot(a, i) != -1, i < 9) << i;
  // A negative count takes nobody.
  b.pendingLosses = -3;
  TakePendingLosses(a, 0);
  EXPECT_EQ(b.strength, 9);
  // More losses than troopers stop at the last one.
  b.pendingLosses = 40;
  TakePendingLosses(a, 0);
  EXPECT_EQ(b.strength, 0);
  // With nobody left KillTrooper returns 0 and changes nothing, which is what keeps the strength
  // from going below 0.
  EXPECT_EQ(KillTrooper(a, 0), 0);
  EXPECT_EQ(b.pendingLosses, 0);
}

TEST_F(Units, HowATrooperDiesDependsOnTheCause) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  place(a, 0, 2);
  struct Case {
    int cause, behaviour, kind, sequence;
  };
  // Causes 0 and 408 give the ordinary death. Cause 409 turns the trooper itself into a figure of
  // kind 409, with another behaviour and sequence, though its state is dead all the same.
  const Case cases[] = {{0, 5, KIND_DEMO_CREATURE, SEQ_DEATH},
                        {408, 5, KIND_DEMO_CREATURE, SEQ_DEATH},
                        {409, 10, 409, SEQ_ATTACK_A}};
  for (const Case& c : cases) {
    // KillTrooper does not tell who died, so the slots are noted first and the handle missing
    // afterwards is the dead one.
    std::vector<int> before;
    for (int i = 0; i < a->area.battle.troopCount; ++i) before.push_back(TrooperInSlot(a, i));
    a->area.battle.pendingLosses = 1;
    ASSERT_EQ(KillTrooper(a, c.cause), 1);
    int dead = -1;
    for (int h : before) {
      bool still = false;
      // All slots are searched, since closing the gap may have moved a survivor to another slot.
      // Empty slots noted as -1 are left out below, or they could pass for the dead trooper.
      for (int i = 0; i < a->area.battle.troopCount; ++i) still |= TrooperInSlot(a, i) == h;
      if (h != -1 && !still) dead = h;
    }
    AvatarRecord* t = avatar_record(dead);
    ASSERT_NE(t, nullptr) << c.cause;
    EXPECT_EQ(t->behaviourType, c.behaviour) << c.cause;
    EXPECT_EQ(t->kind, c.kind) << c.cause;
    EXPECT_EQ(t->sequence, c.sequence) << c.cause;
    EXPECT_EQ(t->state, AS_DEAD);
    // A dead figure no longer answers a left click.
    EXPECT_EQ(t->onLeftPick, nullptr);
  }
}

// The knights (unit type 8) and the cavalry (9) take the field on the
// mounted figures of rows 25 and 21; a rider whose death has been played
// out on screen leaves his horse, which runs off as a figure of its own.
TEST_F(Units, RidersSitTheirHorsesAndLeaveThemWhenTheyFall) {
  struct Case {
    int type, kind;
    const char* stem;
    int horse;
    const char* horse_stem;
  };
  const Case cases[] = {{9, 21, "A_CAV1", 666, "A_HRS2"}, {8, 25, "A_KNT1", 667, "A_HRS4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    EXPECT_EQ(UnitFigureKind[c.type], c.kind);
    EXPECT_STREQ(thing_type_name(c.kind), c.stem);
    EXPECT_STREQ(thing_type_name(c.horse), c.horse_stem);
    EXPECT_TRUE(type_is_person_or_beast(c.kind));
    EXPECT_FALSE(type_is_undead(c.kind));
    EXPECT_FALSE(TTypes[c.kind].flagA & KA_FLYING);
    EXPECT_EQ(kind_row_alias(TTypes[c.kind]), -1);

    AvatarRecord* a = one(10 + c.type, c.type, HOME_REALM, c.kind);
    // Cavalry goes to row 1 and knights to row 0, so the second unit does not meet the first one's
    // cell.
    place(a, c.type - 8, 2);
    AvatarRecord* t = trooper_record(TrooperInSlot(a, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, c.kind);
    // The handles in use before the deaths; whatever turns up later and is not among them was made
    // by the death itself.
    const std::vector<int16_t> before(std::begin(slots_), std::end(slots_));
    // Losses equal to the strength kill the whole formation, so the trooper watched is dead
    // whichever order they fall in.
    a->area.battle.pendingLosses = a->area.battle.strength;
    TakePendingLosses(a, 0);
    ASSERT_EQ(t->state, AS_DEAD);
    // The death played out and the body drawn: the horse appears.
    frameCounter += 100;
    mythings[t->thing].set_flag(TW_DRAWN_LAST, true);
    // Just this one trooper is run, so one horse is expected although the whole formation has
    // died.
    RunAvatarThink(t, t->state);
    int horses = 0;
    for (int16_t h : slots_) {
      const AvatarRecord* n = avatar_record(h);
      if (!n || std::find(before.begin(), before.end(), h) != before.end()) continue;
      EXPECT_EQ(n->kind, c.horse);
      EXPECT_EQ(n->behaviourType, 14);
      ++horses;
    }
    EXPECT_EQ(horses, 1);
  }
}

TEST_F(Units, ANewTrooperWalksToItsSlotAndTakesUpTheVolley) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  place(a, 0, 2);
  AvatarRecord* t = trooper_record(TrooperInSlot(a, 0));
  ASSERT_NE(t, nullptr);
  // The first think only starts the trooper off: it sets the moving state and the walking sequence
  // 11.
  RunAvatarThink(t, t->state);
  EXPECT_EQ(t->state, AS_MOVING);
  EXPECT_EQ(t->sequence, 11);
  // A long step lets five thinks cover the way to the slot. The exact comparison below also shows
  // that the last step ends on the slot and not beyond it.
  a->area.battle.stepLength = 400;
  for (int i = 0; i < 5; ++i) RunAvatarThink(t, t->state);
  EXPECT_EQ(+mythings[t->thing].x, t->area.trooper.formSlotX);
  EXPECT_EQ(+mythings[t->thing].y, t->area.trooper.formSlotY);
  // A waiting action of 3 is turned into the attack sequence and cleared, so one order gives one
  // volley.
  t->area.trooper.troopAction = 3;
  RunAvatarThink(t, t->state);
  EXPECT_EQ(t->sequence, SEQ_ATTACK_A);
  EXPECT_EQ(t->area.trooper.troopAction, 0);
}

// A fighting figure more than 50 from its enemy walks to it and strikes no
// blow on the way, however long the walk.
TEST_F(Units, AFightingTrooperWalksToItsEnemyWithoutBlows) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  AvatarRecord* b = one(11, 1, ENEMY_REALM);
  place(a, 0, 2);
  place(b, 1, 2);
  AvatarRecord* t = trooper_record(TrooperInSlot(a, 0));
  AvatarRecord* e = trooper_record(TrooperInSlot(b, 0));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(e, nullptr);
  // Both troopers get their starting think first, so that it can't overwrite the fighting state
  // and target set below.
  RunAvatarThink(t, t->state);
  RunAvatarThink(e, e->state);
  const int x = mythings[t->thing].x, y = mythings[t->thing].y;
  // The enemy is put 400 to the east, far beyond the striking distance of 50.
  move_thing_to(e->thing, x + 400, y);
  t->state = AS_COMBAT;
  t->target = e->handle;
  for (int i = 0; i < 120; ++i) {
    ++gameClock;
    ++frameCounter;
    // Puts the trooper back at its starting point, so the distance stays 400 and the walk never
    // ends. Over 120 ticks a blow struck on a timer would show as a change of sequence.
    move_thing_to(t->thing, x, y);
    RunAvatarThink(t, t->state);
    ASSERT_EQ(t->sequence, 11) << "tick " << i;
  }
  // The last think was not undone, so the figure stands one step nearer to the enemy.
  EXPECT_GT(+mythings[t->thing].x, x);
}

// A fighting unit without a target turns, a step a tick, to face the
// camera.
TEST_F(Units, AFightingUnitWithoutATargetTurnsToTheCamera) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  place(a, 0, 2);
  ASSERT_TRUE(dv::thing_slot_ok(a->thing));
  const ThingRecord& t = mythings[a->thing];
  // The camera is kept in 1/256 of the units used for figures, hence the factor.
  camView.x = (t.x - 3000) * 256;  // west and a little south
  camView.y = (t.y - 500) * 256;
  // Worked out with the function for angles between points; the equality at the end means the turn
  // stops at this angle and does not swing past it.
  const int want = approx_angle_to(t.x, t.y, t.x - 3000, t.y - 500, 3);
  for (int i = 0; i < 12; ++i) {
    // State and target are set again before each think, so the unit stays a fighter without an
    // enemy for the whole turn.
    a->state = AS_COMBAT;
    a->target = -1;
    RunAvatarThink(a, AS_COMBAT);
  }
  EXPECT_EQ(+mythings[a->thing].facing, want);
}

TEST_F(Units, AStandingTrooperGesturesAfterTwoWaits) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  place(a, 0, 2);
  PlaceFormation(a);
  AvatarRecord* t = trooper_record(TrooperInSlot(a, 4));
  ASSERT_NE(t, nullptr);
  RunAvatarThink(t, t->state);  // start
  // Put straight onto its slot, the trooper has no way to walk and goes over to standing and
  // waiting.
  move_thing_to(t->thing, t->area.trooper.formSlotX, t->area.trooper.formSlotY);
  std::vector<int> changes;  // the gameClock ticks at which the state changed
  int state = t->state;
  for (int i = 0; i < 200; ++i) {
    ++gameClock;
    ++frameCounter;
    RunAvatarThink(t, t->state);
    if (t->state != state) {
      changes.push_back(gameClock);
      state = t->state;
    }
  }
  // Waits last 20 to 40 ticks, so even the longest ones leave room for four changes within 200
  // ticks.
  ASSERT_GE(changes.size(), 4u);
  // 5 -> 21 after the first wait, back to 5 after the second.
  for (size_t i = 1; i < changes.size(); ++i) {
    EXPECT_GE(changes[i] - changes[i - 1], 20) << i;
    EXPECT_LE(changes[i] - changes[i - 1], 40) << i;
  }
}

TEST_F(Units, TwoRowOrderIntoAnOccupiedRowBecomesColumnSteps) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  AvatarRecord* blocker = one(11, 1, HOME_REALM);
  place(a, 0, 2);
  place(blocker, 1, 2);
  BattleUnitArea& b = a->area.battle;
  // The order is two rows forward and one column aside. The blocker holds row 1 of this column, so
  // the column step is taken first: the unit goes to (0,3), stepCol drops to 0 and both row steps
  // stay open.
  b.stepRow = 2;
  b.stepCol = 1;
  RunAvatarThink(a, a->state);
  EXPECT_EQ(b.row, 0);
  EXPECT_EQ(b.col, 3);
  EXPECT_EQ(b.stepRow, 2);
  EXPECT_EQ(b.stepCol, 0);
  EXPECT_EQ(GetBattleCell(0, 3, 1), a->handle);
  // The old cell is given up in the same think that takes the new one, so a unit never stands in
  // two cells.
  EXPECT_EQ(GetBattleCell(0, 2, 1), -1);
  // At the new point the row steps go on.
  move_thing_to(a->thing, b.cellX, b.cellY);
  a->state = 8;
  RunAvatarThink(a, a->state);
  EXPECT_EQ(b.row, 1);
  EXPECT_EQ(b.stepRow, 1);
  // Into an occupied cell with no column step left the row step is dropped.
  AvatarRecord* c = one(12, 1, HOME_REALM);
  // This unit holds (2,3), the cell the last row step would enter.
  place(c, 2, 3);
  move_thing_to(a->thing, b.cellX, b.cellY);
  a->state = 8;
  RunAvatarThink(a, a->state);
  EXPECT_EQ(b.row, 1);
  EXPECT_EQ(b.stepRow, 0);
}

TEST_F(Units, FallingBackFromTheBackRowLeavesTheGrid) {
  struct Case {
    int realm, row, col, step_col;
    bool leaves;
    int new_row;
  };
  // Home units fall back towards row 0 and leave with row -1; enemy units fall back towards row 2
  // and leave with row 3. In the last case an open column step keeps a unit of the back row on the
  // grid: it moves to another cell of row 0.
  const Case cases[] = {{HOME_REALM, 0, 2, 0, true, -1},   {ENEMY_REALM, 2, 2, 0, true, 3},
                        {HOME_REALM, 1, 2, 0, false, 0},   {ENEMY_REALM, 1, 2, 0, false, 2},
                        {HOME_REALM, 0, 2, 1, false, 0}};
  int index = 20;
  for (const Case& c : cases) {
    AvatarRecord* a = one(index++, 1, c.realm);
    place(a, c.row, c.col);
    a->area.battle.stepCol = static_cast<int16_t>(c.step_col);
    FallBack(a->handle);
    const int side = UnitSide(a);
    EXPECT_EQ(a->area.battle.row, c.new_row) << c.row << " realm " << c.realm;
    EXPECT_EQ(a->state, AS_MOVING);
    EXPECT_EQ(GetBattleCell(static_cast<int16_t>(c.row), static_cast<int16_t>(c.col), side), -1);
    // A unit is either in the reserves or deployed on the grid, never both.
    EXPECT_EQ(FindInReserves(side, a->handle) >= 0, c.leaves);
    EXPECT_EQ(a->area.battle.deployed, c.leaves ? 0 : 1);
    // Takes the unit away again, from the grid or from the reserves, because later cases use the
    // same cells.
    if (!c.leaves) {
      BattleUnitArea& b = a->area.battle;
      EXPECT_EQ(GetBattleCell(b.row, b.col, side), a->handle);
      SetBattleCell(b.row, b.col, side, -1);
    } else {
      RemoveFromReserves(side, a->handle);
    }
  }
}

TEST_F(Units, ANoFallBackCellDestroysTheUnit) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  place(a, 1, 0);
  // Closes the ways out of (1,0): the cell behind is blocked, the enemy holds the one to the right
  // and the grid ends on the left. The cell ahead, (2,0), is free, but falling back does not go
  // forward.
  BattleExceptions[0][0] = 1;
  AvatarRecord* right = one(11, 1, ENEMY_REALM);
  place(right, 1, 1);
  FallBack(a->handle);
  EXPECT_EQ(a->state, AS_DEAD);
  EXPECT_EQ(a->area.battle.strength, 0);
  EXPECT_EQ(GetBattleCell(1, 0, 1), -1);
}

TEST_F(Units, MoraleClassThreeStandsAgainstARoutResult) {
  AvatarRecord* stout = one(10, 2, HOME_REALM);  // morale class 3
  place(stout, 1, 2);
  // The second argument asks for the morale test. The test is partly chance for weaker classes, so
  // it is repeated twenty times to show that class 3 holds each time.
  for (int i = 0; i < 20; ++i) Rout(stout->handle, true, true);
  EXPECT_EQ(stout->area.battle.row, 1);
  EXPECT_EQ(GetBattleCell(1, 2, 1), stout->handle);
  // The opponent's Rout message runs without a test.
  Rout(stout->handle, false, true);
  EXPECT_EQ(stout->area.battle.row, -1);
  // A count of 1 shows that the withstood routs above added nothing.
  EXPECT_EQ(stout->area.battle.recoilCount, 1);
  EXPECT_GE(FindInReserves(SIDE_HOME, stout->handle), 0);
  // A weaker class runs sometimes.
  AvatarRecord* shaky = one(11, 6, HOME_REALM);  // morale class 1
  int ran = 0;
  for (int i = 0; i < 30; ++i) {
    // The unit is placed anew for each try and afterwards taken out of wherever it ended, so the
    // tries do not affect each other.
    place(shaky, 1, 3);
    Rout(shaky->handle, true, true);
    if (shaky->area.battle.row == -1) {
      ++ran;
      RemoveFromReserves(SIDE_HOME, shaky->handle);
    } else {
      SetBattleCell(1, 3, 1, -1);
    }
  }
  // The limits are wide because the draws are random; they ask for a class that runs often but not
  // every time.
  EXPECT_GT(ran, 10);
  EXPECT_LT(ran, 30);
}

TEST_F(Units, ThePauseFreezesFightsAndOrdersButNotMarches) {
  AvatarRecord* home = one(10, 1, HOME_REALM);
  AvatarRecord* enemy = one(11, 1, ENEMY_REALM);
  place(home, 1, 2);
  place(enemy, 1, 2);
  // Both units stand in cell (1,2), one in each half, which is contact. One think of the home unit
  // puts both into combat.
  RunAvatarThink(home, home->state);  // contact
  ASSERT_EQ(home->state, AS_COMBAT);
  ASSERT_EQ(enemy->state, AS_COMBAT);
  AvatarRecord* archer = one(12, 3, HOME_REALM);
  place(archer, 0, 0);
  archer->target = enemy->handle;
  // A shot that is ordered but not yet carried out; the pause has to leave it waiting.
  archer->area.battle.pendingAction = 3;
  AvatarRecord* walker = one(13, 1, HOME_REALM);
  place(walker, 0, 4);
  walker->state = AS_MOVING;
  // A goal ahead of the walker: the home point of row 0 is at y -960, so -200 lies 760 further on.
  walker->area.battle.cellY = -200;
  walker->area.battle.moveSpeed = 10;
  fBattlePaused = 1;
  // An attack time that is already due, so the fight would go on at the first tick if the pause
  // did not hold it. The value must also come through the pause unchanged.
  home->area.battle.nextAttackTime = -5;
  CombatSeen = 0;
  const int32_t walker_y = mythings[walker->thing].y;
  for (int i = 0; i < 10; ++i) {
    ++gameClock;
    ++frameCounter;
    tick_all();
  }
  EXPECT_EQ(CombatSeen, 0);
  EXPECT_EQ(home->area.battle.nextAttackTime, -5);
  EXPECT_EQ(archer->area.battle.pendingAction, 3);
  EXPECT_GT(+mythings[walker->thing].y, walker_y);
  fBattlePaused = 0;
  // The clock is not moved on before this tick: the waiting order and the fight resume from where
  // they stood.
  tick_all();
  EXPECT_EQ(archer->area.battle.pendingAction, 0);
  EXPECT_EQ(CombatSeen, 1);
}

TEST_F(Units, AMarchAfterALongPauseArrivesAndNeverOvershoots) {
  AvatarRecord* a = one(10, 1, HOME_REALM);
  place(a, 0, 2);
  BattleUnitArea& b = a->area.battle;
  // Cell 12 is row 2, column 2, with its home point at x 0, y 576. From row 0 at y -960 the way is
  // just 1536.
  b.cellX = HomeCellCentres[12].x;
  b.cellY = HomeCellCentres[12].y;
  a->state = AS_MOVING;
  // The step is speed times the ticks since lastStepClock, here 800 000, and has to be cut to the
  // way left.
  b.moveSpeed = 40;
  // 20 000 ticks at 40 a tick wrap 16 bits many times over.
  a->lastStepClock = static_cast<uint32_t>(gameClock - 20000);
  RunAvatarThink(a, a->state);
  EXPECT_EQ(+mythings[a->thing].x, b.cellX);
  EXPECT_EQ(+mythings[a->thing].y, b.cellY);
  // Reaching the goal and changing to state 8 take two thinks: the first moves the figure, the
  // second finds it there.
  RunAvatarThink(a, a->state);
  EXPECT_EQ(a->state, 8);
}

TEST_F(Units, ArrowLossesPassToTheEnemyOnlyWhenItFightsAnother) {
  AvatarRecord* d = one(10, 1, HOME_REALM);
  AvatarRecord* e1 = one(11, 1, ENEMY_REALM);
  AvatarRecord* e2 = one(12, 1, ENEMY_REALM);
  place(d, 1, 1);
  place(e1, 1, 1);
  place(e2, 1, 2);
  // d fights e1, whose own target is d: nothing is shared.
  d->state = e1->state = AS_COMBAT;
  d->target = e1->handle;
  e1->target = d->handle;
  d->area.battle.pendingLosses = 3;
  // Hit kind 408 marks the losses as arrow losses. The unit takes them itself, 15 - 3 = 12, and
  // nothing goes to the enemy that fights back.
  d->hitKind = 408;
  RunAvatarThink(d, d->state);
  EXPECT_EQ(d->area.battle.strength, 12);
  EXPECT_EQ(e1->area.battle.pendingLosses, 0);
  // e1 now fights e2's foe elsewhere: d's arrow losses pass to it.
  e1->target = e2->handle;
  d->area.battle.pendingLosses = 2;
  d->hitKind = 408;
  RunAvatarThink(d, d->state);
  EXPECT_EQ(d->area.battle.strength, 10);
  EXPECT_EQ(e1->area.battle.pendingLosses, 2);
  EXPECT_EQ(e1->hitKind, 0);
}

TEST_F(Units, DeadRidersLeaveHorsesOnlyWhenDrawn) {
  // The two passes differ in whether the body was drawn last; unit index and column change so that
  // the second formation has a free cell.
  for (bool drawn : {false, true}) {
    AvatarRecord* a = one(drawn ? 11 : 10, 1, HOME_REALM, 21);
    place(a, 0, drawn ? 1 : 3);
    AvatarRecord* t = trooper_record(TrooperInSlot(a, 0));
    ASSERT_NE(t, nullptr);
    a->area.battle.pendingLosses = a->area.battle.strength;
    TakePendingLosses(a, 0);
    int before = 0;
    // Counted after the losses are taken, so the difference below holds just what the think of
    // this one trooper adds.
    for (int16_t h : slots_) before += h != -1;
    mythings[t->thing].set_flag(TW_DRAWN_LAST, drawn);
    frameCounter += 20;
    RunAvatarThink(t, t->state);
    int after = 0;
    for (int16_t h : slots_) after += h != -1;
    EXPECT_EQ(after - before, drawn ? 1 : 0);
    // With or without a horse, the dead rider ends in sequence 12 with behaviour 0.
    EXPECT_EQ(t->sequence, 12);
    EXPECT_EQ(t->behaviourType, 0);
  }
}

TEST_F(Units, FormationsGiveTheirMemoryBackWhenDisbanded) {
  AvatarRecord* a = one(10, 2, HOME_REALM);
  place(a, 0, 2);
  // One formation is raised and disbanded before measuring, so memory taken once on first use does
  // not count as lost.
  DisbandFormation(a);
  // The largest free block shrinks through lost blocks and through scattered ones alike, so an
  // equal figure after 60 rounds rules out both building up.
  const int32_t free_before = MemLargestFree(1);
  for (int i = 0; i < 60; ++i) {
    place(a, 0, 2);
    ASSERT_EQ(live_troopers(a), 21);
    DisbandFormation(a);
    EXPECT_EQ(a->area.battle.troopers, -1);
  }
  EXPECT_EQ(MemLargestFree(1), free_before);
  int used = 0;
  for (int16_t h : slots_) used += h != -1;
  // The 21 troopers of each round must also give back their avatar slots, not just the memory of
  // the formation.
  EXPECT_EQ(used, 1);  // the unit alone
}

}  // namespace
}  // namespace battletest

#include "gamestate/domain_turn.h"
#include "platform/services/front_end.h"
#include "testkit/service_bases.h"

namespace battletest {
namespace {

// Stands in for the front end and notes the numbers of the hints it is asked to show, in order.
class Lesson : public testkit::FrontEndBase {
 public:
  std::vector<int> hints;
  void ShowBattleTutorialHint(int text) override { hints.push_back(text); }
};

// In a tutorial game past the battle lesson too.
TEST_F(Units, TheBattleLessonShowsItsArrivalAndContactHintsOnce) {
  Lesson lesson;
  // The old front end is kept because the new one is a local object: it must be put back before
  // the test ends, or the global pointer would outlive it. The checks here are EXPECTs, so a
  // failing one still lets the restoring lines run.
  FrontEndScreens* before = set_front_end(&lesson);
  const int32_t tutorial_was = fTutorialGame;
  fTutorialGame = 1;
  AvatarRecord* h1 = one(10, 1, HOME_REALM);
  AvatarRecord* h2 = one(11, 1, HOME_REALM);
  AvatarRecord* e1 = one(20, 1, ENEMY_REALM);
  AvatarRecord* e2 = one(21, 1, ENEMY_REALM);
  for (AvatarRecord* a : {h1, h2}) {
    place(a, 0, a == h1 ? 1 : 3);
    // The figure starts 100 short of its point, and the clock 50 ticks back lets a single think
    // cover that way.
    move_thing_to(a->thing, a->area.battle.cellX + 100, a->area.battle.cellY);
    a->state = AS_MOVING;
    a->lastStepClock = static_cast<uint32_t>(gameClock - 50);
    RunAvatarThink(a, a->state);  // reaches its point
    RunAvatarThink(a, a->state);  // and stands
    EXPECT_EQ(a->state, 8);
  }
  // The enemies are set into the same two cells, so the next think of each home unit makes
  // contact.
  place(e1, 0, 1);
  place(e2, 0, 3);
  RunAvatarThink(h1, h1->state);
  RunAvatarThink(h2, h2->state);
  EXPECT_EQ(h1->state, AS_COMBAT);
  EXPECT_EQ(h2->state, AS_COMBAT);
  // Two arrivals and two contacts give one hint each, the arrival first, so the second unit
  // repeats neither.
  EXPECT_EQ(lesson.hints, (std::vector<int>{3538, 3540}));
  fTutorialGame = tutorial_was;
  set_front_end(before);
}

}  // namespace
}  // namespace battletest

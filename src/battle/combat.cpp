// Combat resolution: one melee or missile attack of a battle unit on
// another (a lookup in the combat results table), a spell bolt's hit, and a
// unit's ordered volley or spell. Losses are added to the units' pending
// losses; each unit's own tick takes them trooper by trooper.
#include <algorithm>

#include "battle/battle_state.h"
#include "battle/combat_table.h"
#include "battle/grid.h"
#include "battle/unit_types.h"
#include "battle/units.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "platform/random.h"

namespace {
bool cavalry(int cls) { return cls == 8 || cls == 9 || cls == 22; }
bool infantry_4_5_12_13(int cls) { return cls == 4 || cls == 5 || cls == 12 || cls == 13; }
bool missile_troop(int cls) { return cls == 15 || cls == 16 || cls == 17; }
// Losses only pile up here. The sum is worked out as an int and held to the 16-bit range, so 32766
// plus 4 ends at 32767 instead of wrapping to a negative count.
void add_losses(AvatarRecord* u, int points) {
  BattleUnitArea& b = u->area.battle;
  b.pendingLosses = static_cast<int16_t>(std::clamp(b.pendingLosses + points, -32768, 32767));
}
}  // namespace

// Both arguments are unit handles, and nothing happens if either unit is gone. Strength, leaders,
// unit types and terrain adjust attack and defence, the table turns their difference into a result
// code, and the code decides losses, recoil or rout.
void ResolveCombat(int defender, int attacker, int kind) {
  AvatarRecord* d = battle_unit(defender);
  AvatarRecord* bu = battle_unit(attacker);
  if (!d || !bu) return;
  CombatSeen = 1;
  BattleUnitArea& D = d->area.battle;
  BattleUnitArea& B = bu->area.battle;
  const int agroup = GetUnitTypeCol0(B.unitType), dgroup = GetUnitTypeCol0(D.unitType);
  int defence = GetUnitTypeCol2(D.unitType) + LeaderBattleBonus(d);
  int attack;
  if (kind == ATTACK_MELEE) {
    const int charge = GetUnitTypeCol4(B.unitType);
    // The charge value counts only while the attacker has at least two thirds of its full
    // strength: 8 of 12 charges (24 >= 24), 7 of 12 falls back to column 3.
    attack = charge != 0 && B.strength * 3 >= B.fullStrength * 2 ? charge : GetUnitTypeCol3(B.unitType);
  } else {
    attack = GetUnitTypeCol5(B.unitType);
  }
  if (GetUnitTypeTextId(D.unitType) == 2245 && cavalry(B.combatClass)) ++defence;
  // Only the attack shrinks with strength, rounding down: 5 at 7 of 12 gives 35 / 12 = 2. The
  // leader's bonus is added afterwards so that it is not scaled, and a full strength of 0 never
  // reaches the division.
  attack = B.fullStrength > 0 ? attack * B.strength / B.fullStrength : 0;
  attack += LeaderBattleBonus(bu);
  switch (GetUnitTypeTextId(B.unitType)) {
    case 2241: if (cavalry(D.combatClass)) ++attack; break;
    case 2242: if (cavalry(D.combatClass) && kind == ATTACK_MISSILE) ++attack; break;
    case 2243: if (infantry_4_5_12_13(D.combatClass)) ++attack; break;
    case 2244: if (infantry_4_5_12_13(D.combatClass) && kind == ATTACK_MELEE) ++attack; break;
    case 2245: if (cavalry(D.combatClass)) ++attack; break;
    default: break;
  }
  switch (UnitTerrain(bu)) {
    case 61:
      // Halving comes before the cavalry penalty of the shared case: a cavalry attack of 5 becomes
      // 2, then 1.
      attack /= 2;
      [[fallthrough]];
    case 60:
      if (cavalry(B.combatClass) && attack != 0) --attack;
      break;
    case 64:
      if (missile_troop(B.combatClass)) ++attack;
      break;
    default: break;
  }
  switch (UnitTerrain(d)) {
    case 60:
    case 61:
      if (cavalry(D.combatClass) && defence != 0) --defence;
      break;
    case 63:
      if (B.combatClass != 18 && B.combatClass != 19) ++defence;
      break;
    case 64:
      if (!missile_troop(B.combatClass) && kind == ATTACK_MISSILE && attack >= 2) attack -= 2;
      if (missile_troop(B.combatClass)) ++defence;
      break;
    default: break;
  }
  // The lookup draws its random roll even when the next line overrides the result, so moving that
  // test ahead would shift every later draw.
  int code = LookupCombatResult(agroup, attack, dgroup, defence);
  if (LeaderCreatureBane(bu) && D.combatClass >= 25 && D.combatClass <= 29) code = CR_ROUT;
  const int dkey = GetUnitTypeTextId(D.unitType);
  // These two types ignore a recoil or rout entirely, including one forced by the attacker's
  // leader: neither side loses anything.
  if ((dkey == 2246 || dkey == 2247) && (code == CR_RECOIL || code == CR_ROUT)) return;
  int loss = 0;
  switch (code) {
    case CR_RECOIL:
      if (kind != ATTACK_MELEE) return;
      {
        // A recoil counts against the attacker. The test uses the count before the increase, so
        // from 0 it passes 2 and 4, and the third recoil in a row makes the unit fall back.
        const int before = B.recoilCount;
        B.recoilCount = static_cast<int16_t>(B.recoilCount + 2);
        if (before >= 3) {
          B.recoilCount = 0;
          SendFallBack(bu, B.stepRow, B.stepCol);
          FallBack(bu->handle);
        }
      }
      // A marker rather than an amount: the branch at the end charges the attacker 2 points.
      loss = -2;
      break;
    case CR_LOSS: loss = 4; break;
    case CR_ROUT:
      D.recoilCount = 0;
      loss = 4;
      Rout(d->handle, true, true);
      break;
    case CR_HEAVY_LOSS: loss = 7; break;
    default: return;
  }
  // The defender's leader, when immune to losses, spares every unit the
  // result touches: the defender, the unit it fights and a recoiling
  // attacker.
  const bool spared = LeaderLossImmune(d);
  if (loss > 0) {
    if (kind == ATTACK_MISSILE) {
      // A volley costs half as much again, rounded down: 4 becomes 6 and 7 becomes 10. If the
      // target is in melee, the unit it fights takes the same loss, unless that is the shooter
      // itself.
      loss = loss * 3 / 2;
      AvatarRecord* t = d->state == AS_COMBAT ? battle_unit(d->target) : nullptr;
      if (t && t != bu && !spared) {
        add_losses(t, loss);
        t->hitKind = 0;
        SendResults(t, loss, 408);
      }
    }
    if (!spared) {
      add_losses(d, loss);
      d->hitKind = 0;
      SendResults(d, loss, 0);
    }
  } else if (loss == -2 && !spared) {
    add_losses(bu, 2);
    bu->hitKind = 0;
    SendResults(bu, 2, 0);
  }
}

// Here hitAmount is a result code, not points: 1 costs 4 and a fall-back, 3 costs 6 and a rout, 4
// costs 10, and other codes cost nothing.
void ResolveSpellHit(AvatarRecord* u) {
  BattleUnitArea& b = u->area.battle;
  int code = u->hitAmount;
  CombatSeen = 1;
  const int r = LeaderMagicResistance(u);
  // Only a draw of 0 lets the spell through, so a higher resistance stops more spells; without
  // resistance no number is drawn.
  if (r != 0 && game_rand_below(r + 1) != 0) code = 0;
  // The kind indexes TTypes, so one outside the table skips the immunity test.
  if (u->hitKind != -1 && u->hitKind >= 0 && u->hitKind < TTYPE_ROWS) {
    const uint8_t flags = TTypes[u->hitKind].flagB;
    static const uint8_t bits[3] = {KB_PERSON_OR_BEAST, KB_PLASM, KB_UNDEAD};
    for (int i = 0; i < 3; ++i)
      if ((flags & bits[i]) && LeaderImmunity(u, i) != 0) code = 0;
  }
  const bool stands = GetUnitTypeTextId(b.unitType) == 2246;
  int loss = 0;
  switch (code) {
    case 1:
      loss = 4;
      if (!stands) {
        b.recoilCount = 0;
        SendFallBack(u, b.stepRow, b.stepCol);
        FallBack(u->handle);
      }
      break;
    case 3:
      loss = 6;
      if (!stands) {
        b.recoilCount = 0;
        Rout(u->handle, true, true);
      }
      break;
    case 4: loss = 10; break;
    default: break;
  }
  if (!LeaderLossImmune(u) && loss > 0) {
    add_losses(u, loss);
    SendResults(u, loss, 0);
  }
  // The unit it is engaged with suffers the same hit at its next tick, once:
  // a hit that came that way is not handed back.
  const bool passed_on = b.sharedHit != 0;
  b.sharedHit = 0;
  AvatarRecord* t = u->state == AS_COMBAT ? battle_unit(u->target) : nullptr;
  if (t && !passed_on && !LeaderLossImmune(t)) {
    // The code is handed on after this unit's own resistance and immunity, so a spell stopped here
    // reaches the partner as 0.
    t->hitAmount = static_cast<int16_t>(code);
    t->hitKind = u->hitKind;
    t->area.battle.sharedHit = 1;
  }
}

// The two spell globals must be set before this call, since the order keeps its own copy of them.
void SetPendingAction(AvatarRecord* u, int action) {
  BattleUnitArea& b = u->area.battle;
  b.pendingAction = static_cast<int16_t>(action);
  b.actionSpellType = static_cast<int16_t>(fBtlMagicType);
  b.actionSpellPower = static_cast<int16_t>(fBtlMagicResult);
}

namespace {
// Without resolve, a volley is only animated and heard; spell orders run the same either way.
void apply_action(AvatarRecord* u, bool resolve) {
  BattleUnitArea& b = u->area.battle;
  b.readyCueGiven = 0;
  if (b.pendingAction == 3) {
    if (resolve) ResolveCombat(u->target, u->handle, ATTACK_MISSILE);
    // Resolving the combat may have removed the unit, so its handle is looked up again before its
    // troopers are touched.
    if (!battle_unit(u->handle)) return;
    bool any = false;
    for (int i = 0; i < b.troopCount; ++i)
      if (AvatarRecord* t = trooper_record(TrooperInSlot(u, i)))
        if (t->state != AS_DEAD) {
          t->area.trooper.troopAction = 3;
          any = true;
        }
    // One sound serves the whole volley, and none is played when no living trooper is left to
    // shoot.
    if (any) BattleSound(10180, 4, -3);
  } else if (b.pendingAction >= 5 && b.pendingAction <= 10) {
    CastBattleSpell(u);
    // Cleared only after the cast, which needs the target to aim at.
    u->target = -1;
    if (u->state != AS_DEAD) u->state = 8;
  }
}
}  // namespace

void ApplyPendingAction(AvatarRecord* u) { apply_action(u, true); }
void ShowPendingAction(AvatarRecord* u) { apply_action(u, false); }

// True for a home unit struck directly while a network opponent is present, as the caster's
// machine works out the result and sends it. A hit passed on by an engaged unit is not covered.
bool SpellHitShownOnly(const AvatarRecord* u) {
  return u && UnitSide(u) == SIDE_HOME && u->area.battle.sharedHit == 0 && OpponentPresent();
}

void CastBattleSpell(AvatarRecord* u) {
  BattleUnitArea& b = u->area.battle;
  // The spell travels with the order: the unit's own copy, not whatever the
  // globals hold by now.
  const int type = b.actionSpellType, power = b.actionSpellPower;
  // The copy is emptied before the target is checked, so an order whose target has gone is used up
  // without effect.
  b.actionSpellType = -1;
  b.actionSpellPower = 0;
  AvatarRecord* t = battle_unit(u->target);
  if (t) {
    int kind = 0;
    switch (type) {
      case 6: kind = 501; break;
      case 7: kind = 409; break;
      case 8: kind = 411; break;
      case 9: kind = 417; break;
      case 10: kind = 419; break;
      // No missile flies for this type, as kind stays 0. At a speed factor of 2 the hold lasts 5 *
      // 91 * 2 = 910 ticks of the battle clock, which stops during a pause.
      case 11:
        // The target is held for five melee intervals from now.
        t->area.battle.nextAttackTime = BattleClock + 5 * BattleTimeUnit * BattleSpeedFactor;
        break;
      default: break;
    }
    if (kind) SpawnMissile(u, NextAvatarId(), kind, power);
  }
  fBtlMagicType = -1;
  fBtlMagicResult = 0;
}

// Battle units and their troopers: the avatars of the armies' units become
// battle units (behaviour type 3) drawn as formations of trooper figures
// (type 5). Here: the set-up, formations and troopers, the two behaviour
// machines, the grid steps, fall back, rout and destruction, combat
// resolution, and the enemy army's decisions.
//
// A unit's and a trooper's fields live in the avatar's type area
// (actors/battle_area.h); field_battles() installs the two machines, which act
// only on avatars MakeBattleUnits made battle units.
#pragma once
#include <cstdint>

#include "actors/avatars.h"

// The record of a live battle unit (type 3, made by MakeBattleUnits) or of
// a trooper (type 5); null for any other handle.
AvatarRecord* battle_unit(int handle);
AvatarRecord* trooper_record(int handle);
inline BattleUnitArea& UF(AvatarRecord* a) { return a->area.battle; }
inline TrooperArea& TF(AvatarRecord* a) { return a->area.trooper; }
// The unit's army: SIDE_HOME 1 or SIDE_ENEMY 0.
int UnitSide(const AvatarRecord* unit);
// Putting the battle's two machines in the actors' behaviour table.
void InstallBattleMachines();

// ---- units and formations ----
// At most iStackLimit units of the stack (the limit is read at each unit);
// 1 when the stack had a unit.
int MakeBattleUnits(int first_unit);
// Sets combatClass, battleKind and unitType from an icon (outside 0..92:
// type 0).
void SetUnitTypeByIcon(AvatarRecord* unit, int icon);
// formRows and formCols of the unit's class (halved rows in ultra-low
// memory), fullStrength and strength.
void SetFormationSize(AvatarRecord* unit);
int LeaderMagicPower(const AvatarRecord* unit);
void FormTroopers(AvatarRecord* unit);
void PlaceFormation(AvatarRecord* unit);
void DisbandFormation(AvatarRecord* unit);
void StopTroopers(AvatarRecord* unit);
void PairTroopers(AvatarRecord* unit);
int FindEnemyTrooper(AvatarRecord* trooper, int enemy_unit);
int KillTrooper(AvatarRecord* unit, int cause);
// KillTrooper while pendingLosses is above 0 and it kills.
void TakePendingLosses(AvatarRecord* unit, int cause);
void MarchOffGrid(AvatarRecord* unit);
bool RallyCheck(AvatarRecord* unit);
int TerrainSpeed(AvatarRecord* unit, int speed);
int UnitTerrain(const AvatarRecord* unit);  // special of the sector under it
// The trooper handle in slot i (-1 none or no array).
int TrooperInSlot(const AvatarRecord* unit, int i);

// ---- the machines ----
void AvatarThinkTrooper(AvatarRecord* a, int code);
void AvatarThinkBattleUnit(AvatarRecord* a, int code);
int StepRowUp(int unused, int unit);
int StepRowDown(int unused, int unit);
int StepColLeft(int unused, int unit);
int StepColRight(int unused, int unit);
void SeekContact(AvatarRecord* unit);
void FallBack(int unit);
void Rout(int unit, bool announce, bool with_sound);
void UnitDestroyed(AvatarRecord* unit);
void AvatarDeathHook(int kind);
// Releases the unit's target as a fall back does.
void ReleaseTarget(AvatarRecord* unit);

// ---- combat ----
enum CombatAttackKind { ATTACK_MELEE = 1, ATTACK_MISSILE = 3 };
void ResolveCombat(int defender, int attacker, int kind);
void ResolveSpellHit(AvatarRecord* unit);
void ApplyPendingAction(AvatarRecord* unit);
// The other machine's volley or spell order, shown here only: the troopers
// shoot or the bolt flies, but the caster's machine decides the losses and
// sends them as Results (the bolt's hit on a unit here is not resolved).
void ShowPendingAction(AvatarRecord* unit);
// Whether a spell hit on the unit is only shown here: in a network battle a
// bolt that strikes a home unit directly was cast on the other machine,
// which resolves it; a hit passed on from the unit it fights (resolved here)
// is this machine's own.
bool SpellHitShownOnly(const AvatarRecord* unit);
void CastBattleSpell(AvatarRecord* unit);
// Gives a unit a pending action with the spell of the order (the globals'
// type and power are copied onto the unit).
void SetPendingAction(AvatarRecord* unit, int action);

// ---- the enemy AI ----
void BattleUnitAI(AvatarRecord* unit);
int TargetScore(AvatarRecord* unit, int dr, int dc);
int AIAdvance(AvatarRecord* unit);
int AIApproach(AvatarRecord* unit);
int AICastSpell(AvatarRecord* unit);
int AIShoot(AvatarRecord* unit);

// The field battle played: the battle scene's start, frame and end, the
// victory and defeat ends with their panels and reports, the clean-up of
// both armies and the result handed back to the realm map, and the player's
// placing of a reserve unit. FieldBattles is the battle service the game
// installs: the unit-type table's answers and these.
//
// The shell installs FieldBattles in place of the table service. The victory
// and defeat panels (menus 34 and 35) are opened by the front end's
// ShowVictoryPanel / ShowDefeatPanel (frontend/shows.h). The realm map's
// request reaches the scene through BattleArmies and, beside it,
// BattleSceneVariant and BattleSceneRealm (platform/seams.h), which
// SceneService::QueueSceneLoad copies into the scene request of a "batl" scene.
#pragma once
#include <cstdint>

#include "actors/avatars.h"
#include "battle/unit_types.h"
#include "battle/units.h"

// The realms of the two armies' first units (BattleSceneStart).
extern int32_t BattleHomeRealm, BattleEnemyRealm;
extern int32_t EndTestCounter, IdleCountdown;
extern int32_t VictoryAnnounced, DefeatAnnounced;
// The realm of the last adventure-site launch (0 before any): its army wins
// no field battle by the immediate tests.
extern int32_t AdventureRealm;

void BattleSceneStart();
void BattleFrame();
// The chat box across the top of the screen when it is to be shown, and the
// 3D view between it and the battle panel; keep_view_steps leaves the
// player's view steps as they are (the battle's start), else they are
// applied again.
void LayoutBattleChat(bool keep_view_steps);
void BattleSceneEnd();
void VictoryEnd();
void DefeatEnd();
// The stack's weakened units of one type merged, the broken ones dead.
void ConsolidateArmy(int first_unit);
// Deletes the stack's fallen units from the unit table (the regent's unit
// stays); the first survivor, 0 when none.
int RemoveFallenUnits(int first_unit);
intptr_t VictoryReport(intptr_t word, intptr_t data);
intptr_t DefeatReport(intptr_t word, intptr_t data);
intptr_t FinishVictory(intptr_t word, intptr_t data);
intptr_t FinishDefeat(intptr_t word, intptr_t data);
intptr_t OfferSurrender(intptr_t word, intptr_t data);
intptr_t ConfirmSurrender(intptr_t word, intptr_t data);
// A unit's avatar is out of the battle: dead, merged or out of action (also
// while paused in one of those states).
bool UnitFallen(int avatar);
// The battle unit of a stack's unit (null: none).
AvatarRecord* StackUnitAvatar(int unit);
// Places a home reserve unit into row 0 of the column, as the player's
// two clicks do: false (sound 8015) when that cell is blocked or its home
// half is taken, or the unit is not in the home reserves.
bool PlaceReserveUnit(int avatar, int column);

// The unit-type name tables (text ids) of the cards and of every other place.
int UnitTypeCardName(int type);
int UnitTypeName(int type);
// A strength bar's length in pixels: 0 for a full strength of 0.
int StrengthBarLength(int strength, int full, int width);
void DrawUnitCard(int unit, int x, int y);
intptr_t PaintBattlePanel(intptr_t word, intptr_t data);

class FieldBattles : public TableBattles {
 public:
  bool FieldBattlesAvailable() override { return true; }
  bool BattleActive() override;
  void BattleSceneStart() override { ::BattleSceneStart(); }
  void BattleSceneEnd() override { ::BattleSceneEnd(); }
  void BattleFrame() override { ::BattleFrame(); }
  void MakeBattleUnits(int first_unit) override { ::MakeBattleUnits(first_unit); }
  int BattleChoicePrompt(char terrain) override;
  // The debug command's battle: the two stacks fight on "batlw" as the
  // realm map's battles do; no result is pending unless the battle ends.
  void StartTestBattle(int home_army, int enemy_army) override;
  // The battle-scenario mode (battle_scenario_screen.cpp).
  bool ScenariosAvailable() override { return true; }
  void BattleScenarioScreen() override;
};
// The installed battle service (the table service's machines installed).
FieldBattles& field_battles();

// The battle-scenario mode's screen (menu 44): the scenario list or the
// unit-kind list with its war card, both sides' armies with their add and
// remove buttons, the terrain buttons, the restart, the reload and the two
// start buttons (a free battle and the scored one), and the record of a
// scored win with the finale once every scenario is won.
//
// The mode is game type 3 (GAME_TYPE_BATTLE_SCENARIOS); its files are
// battle_scenario_files.h, its armies live in the 30 reserved unit rows of
// gamestate/scenario_units.h. The realm map's entries in the mode reach the
// screen through BattleService::BattleScenarioScreen; a start sets
// fScenarioLaunched, so that the next InitDomainTurn takes the screen down and
// the battle's scene runs.
#pragma once
#include <cstdint>

constexpr int MENU_BATTLE_SCENARIOS = 44;

struct ChosenKindRecord {
  int16_t type = 0;
  int16_t character = -1;  // -1: no kind chosen
  int16_t figure = 0;
  int16_t remap = 0;
  int16_t index = -1;      // its entry of the army table
};
extern ChosenKindRecord ChosenKind;
extern int32_t ScenarioAsLoaded, ScenarioKindsView;
extern int32_t ScenarioBattleRunning, ScenarioBattleUnscored;
// The selected row of each side's list (-1 none).
extern int16_t ScenarioSelectedRow[2];

// Opens the screen (nothing while it is open); records the result of the
// battle started from it.
void BattleScenarioScreen();
bool BattleScenarioScreenOpen();
// The current scenario loaded again from "btlscn.dat" (the reserved rows
// cleared first); false when the file or the scenario is missing.
[[nodiscard]] bool LoadCurrentScenario();
// The battle's speed and difficulty taken from the scenario at its start
// (in the battle-scenario mode only).
void ApplyScenarioBattleValues();
// Scenario n's title as the list shows it ("" when not read).
const char* ScenarioTitle(int n);
// Whether the free (0) or scored (1) start button is enabled.
bool ScenarioStartEnabled(int which);

intptr_t PaintBattleScenarioScreen(intptr_t word, intptr_t data);
intptr_t SelectArmyRow(intptr_t word, intptr_t data);
intptr_t AddScenarioUnit(intptr_t word, intptr_t data);
intptr_t RemoveSelectedUnit(intptr_t word, intptr_t data);
intptr_t ToggleScenarioView(intptr_t word, intptr_t data);
intptr_t ChooseScenarioTerrain(intptr_t word, intptr_t data);
intptr_t OfferScenarioRestart(intptr_t word, intptr_t data);
intptr_t ConfirmScenarioRestart(intptr_t word, intptr_t data);
intptr_t ReloadScenario(intptr_t word, intptr_t data);
intptr_t StartScenarioBattle(intptr_t word, intptr_t data);
intptr_t ChooseUnitKind(intptr_t data, intptr_t unused);
intptr_t SelectScenario(intptr_t data, intptr_t unused);

// The game options and "gameopt.dat" (which also keeps the adventure-site
// use counters of the realm map).
//
// ApplyGameOptions hands the options on: the view's auto detail through
// SceneService::SetAutoDetail, the combat mode's through AdventureService
// (adventure/combat.h).
#pragma once
#include <cstdint>

#include "gamestate/rules_level.h"

struct GameOptionsRecord {
  int8_t cDifficulty = 0;          // 0
  int8_t cBattleDifficulty = 0;    // 1
  int8_t cBattleSpeed = 1;         // 2
  int8_t cAdventureFrequency = 0;  // 3
  int32_t lCombatMode = 1;         // 4
  int16_t sCombatSpeed = 5;        // 5
  int32_t lManualTargeting = 0;    // 6
  int16_t sSoundRange = 8;         // 7
  int16_t sMusicVolume = 6;        // 8
  int16_t sSoundVolume = 8;        // 9
  int8_t cAmbientSounds = 0;       // 10
  int16_t sViewShrink = 1;         // 11
  int32_t lAutoDetail = 0;         // 12
  int16_t sFullScreen = 0;         // 13
  int32_t lShowPercent = 1;        // 14
  int32_t lRulesLevel = 0;         // 15 (not in the file)
};

constexpr int GAME_OPTION_COUNT = 16;
constexpr int SITE_USE_COUNT = 26;
constexpr uint32_t GAMEOPT_VERSION = 12545;
constexpr int GAMEOPT_FILE_SIZE = 89;

extern GameOptionsRecord GameOptions;
extern uint16_t usSiteUses[SITE_USE_COUNT];
// The victory score the realm map plays for (300 + 100 x difficulty).
extern int32_t iVictoryScore;
// The options panel's own copy of the percent switch.
extern int32_t lShowPercentPanel;

// Live settings owned here until their subsystems exist.
extern int32_t lMusicLoudness;  // music volume x 10
// The rules-level word lRulesLevelWord lives with the game state (gamestate/rules_level.h).

void LoadGameOptions();
void SaveGameOptions();
void ApplyGameOptions();
// Adds delta to an option and clamps it (option 11 subtracts it).
void StepOption(int32_t option, int32_t delta);
// The built-in defaults of options 0..14.
void SetDefaultGameOptions();

// Serialises the 89 bytes of the file (exposed for tests).
void EncodeGameOptions(uint8_t out[GAMEOPT_FILE_SIZE]);

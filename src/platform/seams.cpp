/*
 * Gives the shared state its starting values and builds the step recorder at its first use.
 */
#include "platform/seams.h"

ShellSeams& shell_seams() {
  static ShellSeams s;
  return s;
}

ViewRectangle ViewRect{0, 0, 640, 480};
int fScenePaused = 0;
int16_t MusicTrack = 100;
int fMusicOn = 1;
BattleArmiesRecord BattleArmies{};
int8_t BattleSceneVariant = -1;
int32_t BattleSceneRealm = 0;
uint8_t TextMarksA[TEXT_MARKS];
uint8_t TextMarksB[TEXT_MARKS];

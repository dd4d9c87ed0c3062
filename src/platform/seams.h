// The shell's step recorder and the state the shell shares with several
// subsystems. What the shell calls in those subsystems is their interface
// (platform/services/).
#pragma once
#include <cstdint>

struct ShellSeams {
  // Step recorder: called with the name of each step of the frame tick and
  // the idle tick as it runs (tests).
  void (*trace)(const char* step) = nullptr;
};

ShellSeams& shell_seams();

// State the shell shares with the scene engine and the sound code: the view
// window's place, the scene's pause, the music track.
struct ViewRectangle {
  int32_t x, y, width, height;
};
extern ViewRectangle ViewRect;
extern int fScenePaused;
// The current music track (100 = none) and the music-on switch.
extern int16_t MusicTrack;
extern int fMusicOn;

// The battle request of the test-battle command.
struct BattleArmiesRecord {
  int16_t home;
  int16_t enemy;
  uint8_t flags;
  uint8_t test;
};
extern BattleArmiesRecord BattleArmies;
// Beside the battle request: the battlefield variant (-1: chosen when the
// scene starts) and the realm of the army that arrived.
extern int8_t BattleSceneVariant;
extern int32_t BattleSceneRealm;

// The two sets of marks the text mark-up sets and clears (the tutorial
// pages' codes): the first is the set of actions a tutorial page offers,
// the second the administration's lit buttons.
constexpr int TEXT_MARKS = 20;
extern uint8_t TextMarksA[TEXT_MARKS];
extern uint8_t TextMarksB[TEXT_MARKS];

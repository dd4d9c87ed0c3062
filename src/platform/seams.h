// What the application shell calls in the subsystems that join the program
// later: the 3D scene engine, the field battles, items, characters, sound,
// the network session, the front-end screens and the realm map. Every entry
// may stay null; the shell then skips the step (or takes the stated
// default), so the program starts, loops and quits without them.
#pragma once
#include <cstdint>


// A handler with the user interface's region signature (ui/regions.h).
using ShellRegionHandler = intptr_t (*)(intptr_t data1, intptr_t data2);

struct ShellSeams {
  // ---- items, characters ----
  void (*TickTimedEffects)(int32_t user) = nullptr;
  void (*InitCharacters)() = nullptr;

  // ---- front-end screens ----
  void (*PlayIntro)() = nullptr;
  // Credits shown by the quit dialog's third button before the program ends.
  void (*ShowCredits)() = nullptr;

  // Step recorder: called with the name of each step of the frame tick and
  // the idle tick as it runs (tests).
  void (*trace)(const char* step) = nullptr;
};

ShellSeams& shell_seams();

// State shared with the scene engine and the sound code until they exist.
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

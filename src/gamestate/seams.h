// Seams between the game state and the parts of the program that are built
// elsewhere: the domain screen, pictures and panels (filled by their owners).
// Every entry has a default, so the game state works on its own and draws
// nothing. The network session is NetSession (platform/services).
#pragma once
#include <cstdint>

// What the game state asks of the screens and subsystems around it.
struct GameStateHooks {
  // Load "UI\<stem>.PCX" and return its handle (-1 when it fails); release
  // a handle to purgeable.
  int16_t (*LoadPicture)(const char* stem) = nullptr;
  void (*ReleasePicture)(int16_t handle) = nullptr;
  // Domain events (PostDomainEvent).
  void (*PostDomainEvent)(int kind, int a, int b, int value) = nullptr;
  // Regency a computer realm spends in opposition; returns what was taken.
  int (*SpendNPCRegency)(int realm, int amount, int flag) = nullptr;
  // The difficulty option (0..2).
  int (*GameDifficulty)() = nullptr;
  // Draws the open value panels (during long waits).
  void (*DrawValuePanels)() = nullptr;
  // Pumps window messages during a wait.
  void (*PumpMessages)() = nullptr;
};

GameStateHooks& gs_hooks();
// Installs hooks; entries left null keep their defaults.
void set_gs_hooks(const GameStateHooks& hooks);
void reset_gs_hooks();

// Seams between the game state and the parts of the program that are built
// elsewhere: the domain screen, pictures and panels (filled by their owners).
// Every entry has a default, so the game state works on its own and draws
// nothing. The network session is NetSession (platform/services).
#pragma once
#include <cstdint>

// What the game state asks of the screens and subsystems around it.
struct GameStateHooks {
  // Take realms without provinces out of play (RemoveFallenRealms).
  void (*RemoveFallenRealms)(int a, int b, int send) = nullptr;
  // Load "UI\<stem>.PCX" and return its handle (-1 when it fails); release
  // a handle to purgeable.
  int16_t (*LoadPicture)(const char* stem) = nullptr;
  void (*ReleasePicture)(int16_t handle) = nullptr;
  // Domain events (PostDomainEvent).
  void (*PostDomainEvent)(int kind, int a, int b, int value) = nullptr;
  // Another player's action against the home realm (PushOthersAction).
  void (*PushOthersAction)(int sender, int kind, int v1, int v2, int v3) = nullptr;
  // The realm of the top entry of the others' action stack; -1 when empty.
  int (*OthersActionTopRealm)() = nullptr;
  // Items moved by another machine.
  void (*ApplyRemoteAddItem)(int v1, int v2, int v3) = nullptr;
  void (*ApplyRemoteRemoveItem)(int v1, int v2) = nullptr;
  // Regency a computer realm spends in opposition; returns what was taken.
  int (*SpendNPCRegency)(int realm, int amount, int flag) = nullptr;
  // Ends the wait for opposition of the current action.
  void (*EndOppositionWait)() = nullptr;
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

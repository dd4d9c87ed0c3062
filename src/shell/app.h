// The application shell: start-up, GameInit, the main loop, the frame and
// idle ticks, the global hot keys and shutdown. It sits above every
// subsystem and is the one place that installs their real implementations.
#pragma once
#include <cstdint>

#include "platform/app.h"

// The program: returns the exit status (0 after a normal quit, and 0 too
// after the failure box of a refused start).
int WinMain(const char* command_line);
int init_application(const char* command_line);
void GameInit();
void FrameTick();
void IdleTick();
// A pass of the main loop while the window is inactive: no frame runs (the
// game stands still), but the network is still received, acknowledged and
// kept alive, so that the other players' game goes on and nobody takes this
// machine for departed; then a rest until the next tick.
void InactiveTick();
// The global hot keys in the current region layer: Esc, M, numeric + and -,
// space, F1, then the function keys F2, F4, F3, F8.
void RegisterHotKeys();
void RegisterFunctionKeys();
// The debug command that tries a battle scene.
void StartTestBattleScene();

void parse_command_line(const char* line);
// Sets the quality switches (and the stack limit) for a pool of `pool_size`
// bytes, printing a line for each threshold the size is below.
void ChooseLowMemoryFlags(int32_t pool_size);
// Reads "dvsetup.cfg"; a missing file is fatal.
void read_setup_file();

namespace dv {
// Puts every global of the shell back to its start value (tests).
void reset_app_state();
}  // namespace dv

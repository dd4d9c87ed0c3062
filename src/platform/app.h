// The application shell: start-up, the main loop, the frame tick and
// shutdown.
#pragma once
#include <cstdint>
#include <string>

#include "host/host.h"

extern int fQuitting;
extern int fAppActive;
extern int16_t iDisplayMode;  // 0 window, 1 full screen
extern int fStartInLevel;
extern int fSkipIntro;
extern char szStartLevel[40];
extern char szStartScene[12];
extern int16_t iInstallType;
extern char szDataPrefix[8];
extern char szCdPrefix[8];
extern int fViewLive;
extern int fDomainScreen;
extern int16_t iStackLimit;
extern uint8_t iSceneFade;

// Quality switches chosen once at start from the pool size.
extern int fLowResTextures, fHalfSizeBitmaps, fLowResAnims, fSmallMainMap, fVeryLowResTextures,
    fQuarterSizeBitmaps, fVeryLowResAnims, fUltraLowMemory;

// The program: returns the exit status (0 after a normal quit, and 0 too
// after the failure box of a refused start).
int WinMain(const char* command_line);
int init_application(const char* command_line);
void GameInit();
void FrameTick();
void IdleTick();
void BeginFrame();
// Closes the sound and the cached files and sets fQuitting.
void quit_game();
// The global hot keys in the current region layer: Esc, M, numeric + and -,
// space, F1, then the function keys F2, F4, F3, F8.
void RegisterHotKeys();
void RegisterFunctionKeys();
// The quit button of the main menu: the three-button quit dialog (menu 6), or
// its help on a right click.
intptr_t OpenQuitDialog(intptr_t item, intptr_t data);
// The debug command that tries a battle scene.
void StartTestBattleScene();
// Hands the level loader the world map's marker settings.
void SetMapMarkerThings();

void parse_command_line(const char* line);
// Sets the quality switches (and the stack limit) for a pool of `pool_size`
// bytes, printing a line for each threshold the size is below.
void ChooseLowMemoryFlags(int32_t pool_size);
// Reads "dvsetup.cfg"; a missing file is fatal.
void read_setup_file();

// Applies one window message, as the window procedure does.
void main_wnd_proc(const host::Event& ev);
void pump_messages();
void pump_all_messages();
// Dispatches the queued messages, of the mouse moves only the last one.
void pump_mouse_moves();
// Dispatches the queued messages, without stopping at a close.
void pump_window_messages();

namespace dv {
// Puts every global of the shell back to its start value (tests).
void reset_app_state();
}

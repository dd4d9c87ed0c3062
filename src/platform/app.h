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

// The program: returns the exit status (0 after a normal quit, non-zero when
// start-up failed).
int WinMain(const char* command_line);
int init_application(const char* command_line);
void GameInit();
void FrameTick();
void IdleTick();
void BeginFrame();
void quit_game();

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

namespace dv {
// Puts every global of the shell back to its start value (tests).
void reset_app_state();
}

// The application's state that every layer reads (quitting, active, display
// mode, start options, quality switches), the window procedure and the
// message pumps. The shell itself (start-up, the ticks, the hot keys) is in
// shell/app.h.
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
// Whether the command line named a start scene other than the realm map.
bool StartSceneGiven();
extern int16_t iInstallType;
extern char szDataPrefix[8];
extern char szCdPrefix[8];
extern int fViewLive;
extern int fDomainScreen;
extern int16_t iStackLimit;
extern uint8_t iSceneFade;

// Quality switches chosen once at start from the pool size.
extern int fLowResTextures, fHalfSizeBitmaps, fLowResAnims, fSmallMainMap, fVeryLowResTextures, fQuarterSizeBitmaps,
    fVeryLowResAnims, fUltraLowMemory;

// A frame begins (a step the frame recorder sees).
void BeginFrame();
// Closes the sound and the cached files and sets fQuitting.
void quit_game();

// Applies one window message, as the window procedure does.
void main_wnd_proc(const host::Event& ev);
// The tick of the player's last key press, button press or mouse move
// (0 before any): the realm map's idle cycle counts from it.
extern uint32_t tLastInput;
void pump_messages();
void pump_all_messages();
// Dispatches the queued messages, of the mouse moves only the last one.
void pump_mouse_moves();
// Dispatches the queued messages, without stopping at a close.
void pump_window_messages();

namespace dv {
// Puts the globals above back to their start values (the shell's
// dv::reset_app_state calls it).
void reset_app_globals();
}  // namespace dv

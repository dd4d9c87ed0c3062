#pragma once
#include <SDL.h>

namespace host {
// True when the window is on an X11 display where no window manager runs
// (a bare virtual display): nobody there acts on a request for full screen.
bool x11_without_window_manager(SDL_Window* window);
// On an X11 display: when the connection to the display is lost, calls
// before_exit and ends the process with status 1 at once. (Left to Xlib the
// process would exit through its destructors, which talk to the dead display
// and never return.)
void x11_exit_when_display_lost(void (*before_exit)());
}  // namespace host

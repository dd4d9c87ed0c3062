#pragma once
#include <SDL.h>

namespace host {
// True when the window is on an X11 display where no window manager runs
// (a bare virtual display): nobody there acts on a request for full screen.
bool x11_without_window_manager(SDL_Window* window);
}  // namespace host

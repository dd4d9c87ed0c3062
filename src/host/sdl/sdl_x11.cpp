// What SDL does not tell about an X11 display: whether a window manager runs.
#include "host/sdl/sdl_x11.h"

#ifdef DV_HAVE_X11
#include <unistd.h>

#include <cstring>
#endif
#include "host/sdl/sdl_api.h"

namespace host {

bool x11_without_window_manager(SDL_Window* window) {
#ifdef DV_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !g_sdl_api.x11 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  // A window manager of the usual kind names its check window on the root.
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int rc =
      XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
  const bool managed = rc == Success && data && count == 1;
  if (data) XFree(data);
  return !managed;
#else
  (void)window;
  return false;
#endif
}

#ifdef DV_HAVE_X11
namespace {
void (*g_before_exit)() = nullptr;
int display_lost(Display*) {
  static const char kText[] = "Draventhal: the connection to the display was lost.\n";
  if (::write(2, kText, sizeof kText - 1) < 0) {}
  if (g_before_exit) g_before_exit();
  ::_exit(1);
}
}  // namespace

void x11_exit_when_display_lost(void (*before_exit)()) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0 || !g_sdl_api.x11) return;
  g_before_exit = before_exit;
  XSetIOErrorHandler(display_lost);
}
#else
void x11_exit_when_display_lost(void (*)()) {}
#endif

}  // namespace host

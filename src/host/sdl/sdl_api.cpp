/*
 * Fills the table of library functions through dlopen() and dlsym(). The define keeps the header
 * from turning SDL names into table entries, which would break api.f in the macros below.
 */
#define DV_SDL_API_DEFINE
#include "host/sdl/sdl_api.h"

#include <dlfcn.h>

#include <cstdio>

namespace host {

SdlApi g_sdl_api;

namespace {

// The first name that opens wins. The handle is never closed, as the table points into the
// library.
void* open_library(const char* const* names) {
  for (const char* const* n = names; *n; ++n)
    if (void* h = ::dlopen(*n, RTLD_LAZY)) return h;
  return nullptr;
}

template <typename F>
bool find(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(::dlsym(lib, name));
  if (!out) std::fprintf(stderr, "No %s in the library: %s\n", name, ::dlerror());
  return out != nullptr;
}

}  // namespace

// Tries once; later calls repeat the first answer.
bool load_sdl_api() {
  static int state = 0;  // 0 not tried, 1 loaded, -1 failed
  if (state) return state > 0;
  state = -1;
  static const char* const kSdl[] = {"libSDL2-2.0.so.0", "libSDL2.so", nullptr};
  void* sdl = open_library(kSdl);
  if (!sdl) {
    std::fprintf(stderr, "The SDL library cannot be opened: %s\n", ::dlerror());
    return false;
  }
  SdlApi api;
  bool ok = true;
// find() stands before && so that every missing function is reported, not just the first.
#define DV_SDL_FIND(f) ok = find(sdl, #f, api.f) && ok;
  DV_SDL_FUNCTIONS(DV_SDL_FIND)
#undef DV_SDL_FIND
  if (!ok) return false;
#ifdef DV_HAVE_X11
  // Without Xlib the window still opens; only the questions asked of an X11
  // display go unanswered.
  static const char* const kX11[] = {"libX11.so.6", "libX11.so", nullptr};
  if (void* x11 = open_library(kX11)) {
    bool have = true;
#define DV_X11_FIND(f) have = find(x11, #f, api.f) && have;
    DV_X11_FUNCTIONS(DV_X11_FIND)
#undef DV_X11_FIND
    api.x11 = have;
  }
#endif
  // Copied only when complete, so a failed load leaves the entries null.
  g_sdl_api = api;
  state = 1;
  return true;
}

}  // namespace host

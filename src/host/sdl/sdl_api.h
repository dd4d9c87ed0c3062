// SDL2 and Xlib, opened when a window is first wanted rather than by the
// loader at every start: the SDL library brings some fifty others (X11,
// Wayland, the sound servers and their codecs) whose loading and relocation
// alone took longer than the whole headless start-up. A headless run never
// loads them.
//
// The window code calls SDL by its usual names; in files that include this
// header those names stand for the entries of a table filled from the
// library by load_sdl_api(). Include it after every system header.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>
#ifdef DV_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

// The SDL functions the window and audio code use.
#define DV_SDL_FUNCTIONS(X)         \
  X(SDL_CloseAudioDevice)           \
  X(SDL_CreateColorCursor)          \
  X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_CreateRenderer)             \
  X(SDL_CreateTexture)              \
  X(SDL_CreateWindow)               \
  X(SDL_Delay)                      \
  X(SDL_DestroyRenderer)            \
  X(SDL_DestroyTexture)             \
  X(SDL_DestroyWindow)              \
  X(SDL_FreeCursor)                 \
  X(SDL_FreeSurface)                \
  X(SDL_GL_CreateContext)           \
  X(SDL_GL_DeleteContext)           \
  X(SDL_GL_GetProcAddress)          \
  X(SDL_GetCurrentVideoDriver)      \
  X(SDL_GetDesktopDisplayMode)      \
  X(SDL_GetDisplayBounds)           \
  X(SDL_GetError)                   \
  X(SDL_GetNumAudioDevices)         \
  X(SDL_GetNumVideoDisplays)        \
  X(SDL_GetSystemRAM)               \
  X(SDL_GetTicks)                   \
  X(SDL_GetWindowDisplayIndex)      \
  X(SDL_GetWindowFlags)             \
  X(SDL_GetWindowPosition)          \
  X(SDL_GetWindowSize)              \
  X(SDL_GetWindowSurface)           \
  X(SDL_GetWindowWMInfo)            \
  X(SDL_Init)                       \
  X(SDL_InitSubSystem)              \
  X(SDL_LockSurface)                \
  X(SDL_LockTexture)                \
  X(SDL_MapRGB)                     \
  X(SDL_OpenAudioDevice)            \
  X(SDL_PauseAudioDevice)           \
  X(SDL_PollEvent)                  \
  X(SDL_PumpEvents)                 \
  X(SDL_Quit)                       \
  X(SDL_QuitSubSystem)              \
  X(SDL_RaiseWindow)                \
  X(SDL_RenderClear)                \
  X(SDL_RenderCopy)                 \
  X(SDL_RenderPresent)              \
  X(SDL_RenderSetLogicalSize)       \
  X(SDL_SetCursor)                  \
  X(SDL_SetHint)                    \
  X(SDL_SetRenderDrawColor)         \
  X(SDL_SetWindowBordered)          \
  X(SDL_SetWindowFullscreen)        \
  X(SDL_SetWindowGrab)              \
  X(SDL_SetWindowPosition)          \
  X(SDL_SetWindowSize)              \
  X(SDL_ShowCursor)                 \
  X(SDL_ShowMessageBox)             \
  X(SDL_ShowSimpleMessageBox)       \
  X(SDL_StartTextInput)             \
  X(SDL_UnlockSurface)              \
  X(SDL_UnlockTexture)              \
  X(SDL_UpdateWindowSurface)        \
  X(SDL_UpdateWindowSurfaceRects)   \
  X(SDL_WasInit)

// The Xlib functions asked of an X11 display.
#ifdef DV_HAVE_X11
#define DV_X11_FUNCTIONS(X) X(XFree) X(XGetWindowProperty) X(XInternAtom) X(XSetIOErrorHandler)
#else
#define DV_X11_FUNCTIONS(X)
#endif

namespace host {

struct SdlApi {
#define DV_SDL_ENTRY(f) decltype(&::f) f = nullptr;
  DV_SDL_FUNCTIONS(DV_SDL_ENTRY)
  DV_X11_FUNCTIONS(DV_SDL_ENTRY)
#undef DV_SDL_ENTRY
  bool x11 = false;  // the Xlib entries are filled
};

// The table; filled once load_sdl_api() has returned true.
extern SdlApi g_sdl_api;

// Opens the SDL library (and Xlib, where it is used) and fills the table.
// False, with the reason on standard error, when the library or one of its
// functions is missing: the program then runs without a window.
[[nodiscard]] bool load_sdl_api();

}  // namespace host

#ifndef DV_SDL_API_DEFINE
#define DV_SDL_NAME(f) ::host::g_sdl_api.f
#define SDL_CloseAudioDevice DV_SDL_NAME(SDL_CloseAudioDevice)
#define SDL_CreateColorCursor DV_SDL_NAME(SDL_CreateColorCursor)
#define SDL_CreateRGBSurfaceWithFormat DV_SDL_NAME(SDL_CreateRGBSurfaceWithFormat)
#define SDL_CreateRenderer DV_SDL_NAME(SDL_CreateRenderer)
#define SDL_CreateTexture DV_SDL_NAME(SDL_CreateTexture)
#define SDL_CreateWindow DV_SDL_NAME(SDL_CreateWindow)
#define SDL_Delay DV_SDL_NAME(SDL_Delay)
#define SDL_DestroyRenderer DV_SDL_NAME(SDL_DestroyRenderer)
#define SDL_DestroyTexture DV_SDL_NAME(SDL_DestroyTexture)
#define SDL_DestroyWindow DV_SDL_NAME(SDL_DestroyWindow)
#define SDL_FreeCursor DV_SDL_NAME(SDL_FreeCursor)
#define SDL_FreeSurface DV_SDL_NAME(SDL_FreeSurface)
#define SDL_GL_CreateContext DV_SDL_NAME(SDL_GL_CreateContext)
#define SDL_GL_DeleteContext DV_SDL_NAME(SDL_GL_DeleteContext)
#define SDL_GL_GetProcAddress DV_SDL_NAME(SDL_GL_GetProcAddress)
#define SDL_GetCurrentVideoDriver DV_SDL_NAME(SDL_GetCurrentVideoDriver)
#define SDL_GetDesktopDisplayMode DV_SDL_NAME(SDL_GetDesktopDisplayMode)
#define SDL_GetDisplayBounds DV_SDL_NAME(SDL_GetDisplayBounds)
#define SDL_GetError DV_SDL_NAME(SDL_GetError)
#define SDL_GetNumAudioDevices DV_SDL_NAME(SDL_GetNumAudioDevices)
#define SDL_GetNumVideoDisplays DV_SDL_NAME(SDL_GetNumVideoDisplays)
#define SDL_GetSystemRAM DV_SDL_NAME(SDL_GetSystemRAM)
#define SDL_GetTicks DV_SDL_NAME(SDL_GetTicks)
#define SDL_GetWindowDisplayIndex DV_SDL_NAME(SDL_GetWindowDisplayIndex)
#define SDL_GetWindowFlags DV_SDL_NAME(SDL_GetWindowFlags)
#define SDL_GetWindowPosition DV_SDL_NAME(SDL_GetWindowPosition)
#define SDL_GetWindowSize DV_SDL_NAME(SDL_GetWindowSize)
#define SDL_GetWindowSurface DV_SDL_NAME(SDL_GetWindowSurface)
#define SDL_GetWindowWMInfo DV_SDL_NAME(SDL_GetWindowWMInfo)
#define SDL_Init DV_SDL_NAME(SDL_Init)
#define SDL_InitSubSystem DV_SDL_NAME(SDL_InitSubSystem)
#define SDL_LockSurface DV_SDL_NAME(SDL_LockSurface)
#define SDL_LockTexture DV_SDL_NAME(SDL_LockTexture)
#define SDL_MapRGB DV_SDL_NAME(SDL_MapRGB)
#define SDL_OpenAudioDevice DV_SDL_NAME(SDL_OpenAudioDevice)
#define SDL_PauseAudioDevice DV_SDL_NAME(SDL_PauseAudioDevice)
#define SDL_PollEvent DV_SDL_NAME(SDL_PollEvent)
#define SDL_PumpEvents DV_SDL_NAME(SDL_PumpEvents)
#define SDL_Quit DV_SDL_NAME(SDL_Quit)
#define SDL_QuitSubSystem DV_SDL_NAME(SDL_QuitSubSystem)
#define SDL_RaiseWindow DV_SDL_NAME(SDL_RaiseWindow)
#define SDL_RenderClear DV_SDL_NAME(SDL_RenderClear)
#define SDL_RenderCopy DV_SDL_NAME(SDL_RenderCopy)
#define SDL_RenderPresent DV_SDL_NAME(SDL_RenderPresent)
#define SDL_RenderSetLogicalSize DV_SDL_NAME(SDL_RenderSetLogicalSize)
#define SDL_SetCursor DV_SDL_NAME(SDL_SetCursor)
#define SDL_SetHint DV_SDL_NAME(SDL_SetHint)
#define SDL_SetRenderDrawColor DV_SDL_NAME(SDL_SetRenderDrawColor)
#define SDL_SetWindowBordered DV_SDL_NAME(SDL_SetWindowBordered)
#define SDL_SetWindowFullscreen DV_SDL_NAME(SDL_SetWindowFullscreen)
#define SDL_SetWindowGrab DV_SDL_NAME(SDL_SetWindowGrab)
#define SDL_SetWindowPosition DV_SDL_NAME(SDL_SetWindowPosition)
#define SDL_SetWindowSize DV_SDL_NAME(SDL_SetWindowSize)
#define SDL_ShowCursor DV_SDL_NAME(SDL_ShowCursor)
#define SDL_ShowMessageBox DV_SDL_NAME(SDL_ShowMessageBox)
#define SDL_ShowSimpleMessageBox DV_SDL_NAME(SDL_ShowSimpleMessageBox)
#define SDL_StartTextInput DV_SDL_NAME(SDL_StartTextInput)
#define SDL_UnlockSurface DV_SDL_NAME(SDL_UnlockSurface)
#define SDL_UnlockTexture DV_SDL_NAME(SDL_UnlockTexture)
#define SDL_UpdateWindowSurface DV_SDL_NAME(SDL_UpdateWindowSurface)
#define SDL_UpdateWindowSurfaceRects DV_SDL_NAME(SDL_UpdateWindowSurfaceRects)
#define SDL_WasInit DV_SDL_NAME(SDL_WasInit)
#ifdef DV_HAVE_X11
#define XFree DV_SDL_NAME(XFree)
#define XGetWindowProperty DV_SDL_NAME(XGetWindowProperty)
#define XInternAtom DV_SDL_NAME(XInternAtom)
#define XSetIOErrorHandler DV_SDL_NAME(XSetIOErrorHandler)
#endif
#endif

/*
 * Holds the application's global state and turns host events into changes of it. The pumps take
 * events from the host backend's queue and hand them to main_wnd_proc, which updates the key
 * table, the mouse, the activity flag and the time of the last input, or shows the frame again. A
 * close event runs quit_game, and the fQuitting it sets stops the pumps that test it. Typed
 * characters are advanced once per pump, before its events are taken.
 */
#include "platform/app.h"

#include <cstring>

#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/seams.h"
#include "platform/services/sound.h"
#include "platform/timers.h"

int fQuitting = 0;
int fAppActive = 1;
int16_t iDisplayMode = 0;
int fStartInLevel = 0;
int fSkipIntro = 0;
char szStartLevel[40] = "";
char szStartScene[12] = "worldmap";

bool StartSceneGiven() {
  static const char kMap[] = "worldmap";
  if (!szStartScene[0]) return false;
  // The size counts the closing NUL, so "worldmap2" differs at index 8 and counts as given, while
  // "WorldMap" matches throughout. A shorter name ends the loop at its own NUL.
  for (size_t i = 0; i < sizeof kMap; ++i) {
    const char c = szStartScene[i];
    if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != kMap[i]) return true;
  }
  return false;
}
int16_t iInstallType = 2;
char szDataPrefix[8] = ".\\";
char szCdPrefix[8] = "";
int fViewLive = 0;
int fDomainScreen = 0;
int16_t iStackLimit = 15;
uint8_t iSceneFade = 2;
int fLowResTextures, fHalfSizeBitmaps, fLowResAnims, fSmallMainMap, fVeryLowResTextures, fQuarterSizeBitmaps,
    fVeryLowResAnims, fUltraLowMemory;

namespace {
// The position a mouse message carries, in logical pixels.
void mouse_from_event(const host::Event& ev) {
  int cw, ch;
  host::backend().client_size(cw, ch);
  // Without a client area there is nothing to scale by, so the mouse keeps its last position.
  if (cw <= 0 || ch <= 0) return;
  client_to_logical(ev.a, ev.b, cw, ch, iLogicalWidth, iLogicalHeight, iMouseX, iMouseY);
}

}  // namespace

namespace dv {
// Repeats the initial values of the definitions, so a changed default must be changed here as
// well.
void reset_app_globals() {
  fQuitting = 0;
  tLastInput = 0;
  fAppActive = 1;
  iDisplayMode = 0;
  fStartInLevel = fSkipIntro = 0;
  szStartLevel[0] = '\0';
  std::strcpy(szStartScene, "worldmap");
  iInstallType = 2;
  std::strcpy(szDataPrefix, ".\\");
  szCdPrefix[0] = '\0';
  fVerbose = 0;
  fViewLive = fDomainScreen = 0;
  iStackLimit = 15;
  iSceneFade = 2;
  fLowResTextures = fHalfSizeBitmaps = fLowResAnims = fSmallMainMap = 0;
  fVeryLowResTextures = fQuarterSizeBitmaps = fVeryLowResAnims = fUltraLowMemory = 0;
}
}  // namespace dv

void BeginFrame() {
  if (shell_seams().trace) shell_seams().trace("BeginFrame");
}

void quit_game() {
  sound().stop_music();
  sound().stop_all();
  sound().shutdown();
  CloseCachedFiles();
  fQuitting = 1;
}

uint32_t tLastInput = 0;

void main_wnd_proc(const host::Event& ev) {
  using host::EventType;
  switch (ev.type) {
    case EventType::KeyDown:
    case EventType::MouseMove:
    case EventType::LButtonDown:
    case EventType::RButtonDown: tLastInput = get_ticks(); break;
    default: break;
  }
  switch (ev.type) {
    case EventType::Close:
      fQuitting = 1;
      quit_game();
      break;
    case EventType::Activate:
      fAppActive = ev.a != 0;
      // The screen is taken back first, because a full-screen frame is skipped when its surface is
      // not available.
      if (fAppActive && iDisplayMode == 1) set_exclusive_mode(1);
      if (fAppActive) present_frame();
      break;
    case EventType::Paint: present_frame(); break;
    case EventType::KeyDown: {
      uint8_t& k = KeyTable[ev.a & 0xFF];
      // Bit 0x80 means held: a first press makes the entry 0xC1 and raises fKeyEvent, while an
      // auto-repeat only sets 0x40 again. The release masks with 0x3F, which leaves 0x01.
      if (!(k & 0x80)) {
        k = 0x81;
        fKeyEvent = 1;
      }
      k |= 0x40;
      break;
    }
    case EventType::KeyUp:
      KeyTable[ev.a & 0xFF] &= 0x3F;
      fKeyEvent = 1;
      break;
    case EventType::Char: type_char(ev.a & 0xFF); break;
    case EventType::MouseMove:
    case EventType::LButtonUp:
    case EventType::RButtonUp:
      // The button word keeps a press until the mouse is polled, so a click
      // shorter than a frame is still seen by the next frame.
      mouse_from_event(ev);
      break;
    case EventType::LButtonDown:
      mouse_from_event(ev);
      iMouseButton = 1;
      break;
    case EventType::RButtonDown:
      mouse_from_event(ev);
      iMouseButton = 2;
      break;
    case EventType::None: break;
  }
}

void pump_messages() {
  host::Event ev;
  advance_typed_chars();
  while (!fQuitting && host::backend().poll_event(ev)) {
    main_wnd_proc(ev);
    if (ev.type == host::EventType::Close) return;
  }
}

void pump_mouse_moves() {
  if (fQuitting) return;
  advance_typed_chars();
  host::Event ev, last_move;
  bool moved = false;
  // Other events are applied as they come and the last move after them, so moves A and B followed
  // by a press at C are applied as C, then B.
  while (!fQuitting && host::backend().poll_event(ev)) {
    if (ev.type == host::EventType::MouseMove) {
      last_move = ev;
      moved = true;
    } else {
      main_wnd_proc(ev);
    }
  }
  if (moved && !fQuitting) main_wnd_proc(last_move);
}

void pump_all_messages() {
  host::Event ev;
  advance_typed_chars();
  // fQuitting is not tested here, so events are still taken after quitting has begun.
  while (host::backend().poll_event(ev)) {
    main_wnd_proc(ev);
    if (ev.type == host::EventType::Close) return;
  }
}

void pump_window_messages() {
  host::Event ev;
  advance_typed_chars();
  while (!fQuitting && host::backend().poll_event(ev)) main_wnd_proc(ev);
}

#include "platform/app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dice.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/random.h"
#include "platform/resfile.h"
#include "platform/timers.h"
#include "frontend/menu_table.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"

int fQuitting = 0;
int fAppActive = 1;
int16_t iDisplayMode = 0;
int fStartInLevel = 0;
int fSkipIntro = 0;
char szStartLevel[40] = "";
char szStartScene[12] = "worldmap";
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
const char kWindowTitle[] = "Draventhal - The Velkor's Alliance";
int g_prev_button = 0;
uint32_t g_last_present_tick = 0;

void copy_cut(char* dst, size_t size, const char* src, size_t len) {
  if (len > size - 1) len = size - 1;
  std::memcpy(dst, src, len);
  dst[len] = '\0';
}

// Waits for the next clock tick after the previous present, then presents.
void end_of_frame(bool present) {
  while (get_ticks() == g_last_present_tick && !fQuitting) host::backend().idle();
  g_last_present_tick = get_ticks();
  if (present) present_frame();
  if (iSceneFade == 2) {
    fade_in(500);
    iSceneFade = 0;
  }
}

// The position a mouse message carries, in logical pixels.
void mouse_from_event(const host::Event& ev) {
  int cw, ch;
  host::backend().client_size(cw, ch);
  if (cw <= 0 || ch <= 0) return;
  client_to_logical(ev.a, ev.b, cw, ch, iLogicalWidth, iLogicalHeight, iMouseX, iMouseY);
}

void click_state() {
  if (iMouseButton != g_prev_button) {
    fMouseClick = iMouseButton != 0;
    g_prev_button = iMouseButton;
  }
}
}  // namespace

namespace dv {
void reset_app_state() {
  fQuitting = 0;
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
  g_prev_button = 0;
  g_last_present_tick = 0;
  reset_display_state();
  reset_input_state();
}
}  // namespace dv

void parse_command_line(const char* line) {
  const char* p = line ? line : "";
  const size_t n = std::strlen(p);
  size_t i = 0;
  while (i < n) {
    while (i < n && p[i] == ' ') ++i;
    if (i >= n) break;
    char letter = p[i];
    size_t token_end = i;
    while (token_end < n && p[token_end] != ' ') ++token_end;
    switch (letter) {
      case 'L': case 'l':
        fLowResTextures = 1;
        break;
      case 'X': case 'x':
        fSkipIntro = 1;
        break;
      case 'S': case 's':
      case 'W': case 'w': {
        // The value begins two characters after the letter.
        size_t v = i + 2;
        while (v < n && p[v] == ' ') ++v;
        size_t ve = v;
        while (ve < n && p[ve] != ' ') ++ve;
        if (v >= n || ve == v) return;  // no value: parsing ends
        if (letter == 'S' || letter == 's') {
          copy_cut(szStartScene, sizeof szStartScene, p + v, ve - v);
        } else {
          copy_cut(szStartLevel, sizeof szStartLevel, p + v, ve - v);
          fStartInLevel = 1;
        }
        token_end = ve;
        break;
      }
      default:
        break;
    }
    i = token_end;
  }
}

void read_setup_file() {
  FILE* f = dv::game_fopen("dvsetup.cfg", "r");
  if (!f) fatal_error("Unable to open dvsetup.cfg file.  Game not properly installed.");
  iInstallType = 2;
  char line[256];
  while (ReadNonBlankLine(f, line, sizeof line) >= 0) {
    if (std::strcmp(line, "[LOGCOMMENT]") == 0) {
      fVerbose = 1;
    } else if (std::strcmp(line, "[INSTALL_TYPE]") == 0) {
      if (ReadNonBlankLine(f, line, sizeof line) < 0) break;
      iInstallType = static_cast<int16_t>(std::atoi(line));
    } else if (std::strcmp(line, "[CD]") == 0) {
      if (ReadNonBlankLine(f, line, sizeof line) < 0) break;
      char drive[6];
      copy_cut(drive, sizeof drive, line, std::strlen(line));
      std::snprintf(szCdPrefix, sizeof szCdPrefix, "%s:\\", drive);
    }
  }
  std::strcpy(szDataPrefix, iInstallType == 0 ? "german\\" : iInstallType == 1 ? "french\\" : ".\\");
  std::fclose(f);
}

void main_wnd_proc(const host::Event& ev) {
  using host::EventType;
  switch (ev.type) {
    case EventType::Close:
      fQuitting = 1;
      quit_game();
      break;
    case EventType::Activate:
      fAppActive = ev.a != 0;
      if (fAppActive && iDisplayMode == 1) set_exclusive_mode(1);
      if (fAppActive) present_frame();
      break;
    case EventType::Paint:
      present_frame();
      break;
    case EventType::KeyDown: {
      uint8_t& k = KeyTable[ev.a & 0xFF];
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
    case EventType::Char:
      iLastChar = ev.a & 0xFF;
      break;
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
    case EventType::None:
      break;
  }
}

void pump_messages() {
  host::Event ev;
  while (!fQuitting && host::backend().poll_event(ev)) {
    main_wnd_proc(ev);
    if (ev.type == host::EventType::Close) return;
  }
}

void pump_mouse_moves() {
  if (fQuitting) return;
  host::Event ev, last_move;
  bool moved = false;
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
  while (host::backend().poll_event(ev)) {
    main_wnd_proc(ev);
    if (ev.type == host::EventType::Close) return;
  }
}

void quit_game() {
  CloseCachedFiles();
  fQuitting = 1;
}

void ChooseLowMemoryFlags(int32_t size) {
  if (size < 0x1400000) {
    fLowResTextures = fHalfSizeBitmaps = 1;
    std::printf("Low memory condition (%ld), using low res textures.\n", 0x1400000L);
  }
  if (size < 0xF00000) {
    fLowResAnims = 1;
    std::printf("Low memory condition (%ld), using low res animations.\n", 0xF00000L);
  }
  if (size < 0xC00000) {
    fSmallMainMap = 1;
    std::printf("Low memory condition continues, using small main map.\n");
  }
  if (size < 0xA00000) {
    fVeryLowResTextures = fQuarterSizeBitmaps = 1;
    std::printf("Very low memory condition, using low res textures.\n");
  }
  if (size < 0x700000) {
    fVeryLowResAnims = 1;
    std::printf("Very low memory condition, using low res animations.\n");
  }
  if (size < 0x600000) {
    fUltraLowMemory = 1;
    iStackLimit = 7;
    std::printf("Ultra low memory condition, using fewer rotations.\n");
  }
  std::fflush(stdout);
}

namespace {
// The resource types the game adds at start; their loaders belong to the
// modules that read those files.
void RegisterGameResTypes() {
  const dv::GameResLoaders& l = dv::game_res_loaders();
  RegisterResExtention("AVD", l.avd ? l.avd : ResLoadNone, ResUnloadDefault, ResReleaseDefault, ResRelockDefault,
                       ResNumberHash);
  RegisterResExtention("IDA", l.ida ? l.ida : ResLoadNone, l.ida_unload ? l.ida_unload : ResUnloadDefault,
                       ResReleaseDefault, ResRelockDefault, ResNameHash);
  RegisterResExtention("ANT", l.ant ? l.ant : ResLoadNone, ResUnloadDefault, ResReleaseDefault, ResRelockDefault,
                       ResNameHash);
}
}  // namespace

void BeginFrame() {}

void GameInit() {
  int32_t pool = MemInit(4098, 3072, 14000, 0);
  iStackLimit = 15;
  ChooseLowMemoryFlags(pool);
  install_picture_type();
  init_display(1);
  clear_timers();
  init_mouse("DAGGER");
  RegisterGameResTypes();
  OpenResFile("wave.res");
  OpenResFile("INTRO.RES");
  clear_keys();
  GameCursor.service = 1;
  clear_tasks();
  del_all_regions();
  InitGameMenus();
  fill_back_buffer(0);
  pump_all_messages();
  clear_keys();
  show_cursor();
  // The first frame is paced like every other: it presents on the next tick.
  g_last_present_tick = get_ticks();
}

int init_application(const char* command_line) {
  host::Backend& b = host::backend();
  if (b.another_instance_running()) {
    if (b.message_box("You are already running this program.\nDo you want to run another copy?", kWindowTitle,
                      host::MB_YESNO) != host::IDYES) {
      quit_game();
      return 0;
    }
  }
  if (!b.open_window(kWindowTitle)) return 0;
  InitFileCache();
  const host::TestHooks& h = host::hooks();
  game_srand(h.have_seed ? h.seed : b.tick_count());
  parse_command_line(command_line);
  read_setup_file();
  if (fQuitting) return 0;
  GameInit();
  return 1;
}

void FrameTick() {
  click_state();
  note_region_pointer();
  MemAgeFrame();
  run_tasks();
  service_timers();
  if (dispatch_regions()) fMouseClick = 0;
  if (!fViewLive) update_tooltip();
  BeginFrame();
  if (fQuitting) return;
  service_timers();
  RedrawPanels();
  DrawMenus();
  DrawValuePanels();
  if (fViewLive) update_tooltip();
  service_timers();
  end_of_frame(true);
}

void IdleTick() {
  click_state();
  run_tasks();
  service_timers();
  if (dispatch_regions()) fMouseClick = 0;
  BeginFrame();
  RedrawPanels();
  DrawMenus();
  DrawValuePanels();
  fViewLive = 0;
  end_of_frame(true);
  pump_messages();
}

int WinMain(const char* command_line) {
  if (!init_application(command_line)) {
    host::backend().message_box("Can't initialize Draventhal.\n", "Draventhal", host::MB_OK);
    return 1;
  }
  host::Event ev;
  while (!fQuitting) {
    if (host::backend().poll_event(ev)) main_wnd_proc(ev);
    if (!fQuitting && fAppActive) FrameTick();
    else if (!fAppActive) host::backend().idle();
    pump_messages();
  }
  release_display();
  host::backend().close_window();
  MemShutdown();
  return 0;
}

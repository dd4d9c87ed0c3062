#include "shell/app.h"

#include "shell/domain_hookup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine3d/level.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/viewer.h"
#include "engine3d/view_service.h"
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
#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "frontend/text_entry.h"
#include "frontend/message_panel.h"
#include "frontend/menu_table.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/picture.h"
#include "platform/seams.h"
#include "platform/strtable.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "ui/ui_hooks.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"
#include "platform/services/sound.h"
#include "platform/services/services.h"
#include "sound/game_sound.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"
#include "platform/services/adventures.h"
#include "adventure/characters.h"
#include "actors/scene_actors.h"
#include "platform/services/items.h"
#include "platform/services/front_end.h"
#include "platform/services/battles.h"
#include "frontend/save_menus.h"

namespace {
const char kWindowTitle[] = "Draventhal - The Velkor's Alliance";
int g_prev_button = 0;
uint32_t g_last_present_tick = 0;
// The music wait: whether one runs, its start tick and its length.
bool g_music_waiting = false;
uint32_t g_music_wait_start = 0;
int16_t g_music_wait_length = 0;

void trace(const char* step) {
  if (shell_seams().trace) shell_seams().trace(step);
}

void copy_cut(char* dst, size_t size, const char* src, size_t len) {
  if (len > size - 1) len = size - 1;
  std::memcpy(dst, src, len);
  dst[len] = '\0';
}

// Waits for the next clock tick after the previous present, then presents
// (unless the frame was already presented); then the fade-in after a scene
// load.
void end_of_frame(bool present) {
  while (get_ticks() == g_last_present_tick && !fQuitting) host::backend().idle();
  g_last_present_tick = get_ticks();
  if (present) {
    trace("present");
    present_frame();
  }
  if (iSceneFade == 2) {
    scenes().RestoreViewSteps();
    trace("fade_in");
    fade_in(500);
    iSceneFade = 0;
  }
}

void click_state() {
  trace("click");
  if (iMouseButton != g_prev_button) {
    fMouseClick = iMouseButton != 0;
    g_prev_button = iMouseButton;
  }
  host::note_click_frame(iMouseButton);
  note_region_pointer();
}

// Restarts the music when it has ended: tracks 2 and 5 at once, track 100
// never, any other after a drawn wait of 60 to 2202 ticks.
void music_step() {
  trace("music");
  if (!fMusicOn || sound().music_playing()) return;
  if (MusicTrack == 100) return;
  if (MusicTrack == 2 || MusicTrack == 5) {
    sound().play_music(MusicTrack);
    return;
  }
  if (!g_music_waiting) {
    g_music_waiting = true;
    g_music_wait_start = get_ticks();
    g_music_wait_length = static_cast<int16_t>(60 + 18 * ((sound().draw() * 120) >> 15));
  } else if (get_ticks() - g_music_wait_start > static_cast<uint32_t>(g_music_wait_length)) {
    sound().play_music(MusicTrack);
    g_music_waiting = false;
  }
}

void run_tasks_step() {
  trace("run_tasks");
  run_tasks();
}
void timers_step() {
  trace("service_timers");
  service_timers();
}
void regions_step() {
  trace("dispatch_regions");
  if (dispatch_regions()) fMouseClick = 0;
}
void tooltip_step() {
  trace("update_tooltip");
  update_tooltip();
}
void messages_step() {
  trace("LookForMessages");
  net_session().LookForMessages();
}
void ping_step() {
  if (!net_session().IsMultiPlayerGame()) return;
  trace("PingMyMaster");
  net_session().PingMyMaster();
}
void view_pick_step() {
  if (cntModalMenus != 0) return;
  trace("dispatch_view_pick");
  scenes().DispatchViewPick();
}
void panels_step() {
  trace("RedrawPanels");
  RedrawPanels();
  trace("DrawMenus");
  DrawMenus();
  trace("DrawValuePanels");
  DrawValuePanels();
}

// The timer and the task the shell adds at start: they call the sound and
// item services installed before them.
void ambient_sounds_timer() { sound().service_ambient(); }
void timed_effects_task(int32_t user) { items().TickTimedEffects(user); }

// ---- global hot keys ----
intptr_t hk_cycle_automap(intptr_t, intptr_t) {
  scenes().CycleAutomap(-2);
  return 0;
}
intptr_t hk_zoom_automap(intptr_t step, intptr_t) {
  scenes().ZoomAutomap(static_cast<int>(step));
  return 0;
}
intptr_t hk_use_line(intptr_t reach, intptr_t) {
  scenes().UseLineInView(static_cast<int>(reach));
  return 0;
}
intptr_t hk_full_screen(intptr_t, intptr_t) {
  ToggleFullScreen();
  return 0;
}
intptr_t hk_forward(intptr_t which, intptr_t data) {
  if (which == 2) return sound().restart(data);
  // F4 flips the chat box, F3 opens the chat options panel.
  if (which == 0) return ToggleChatBoxSize(0, 0);
  return ChatOptionsKey(0, 0);
}

void EmptyStartupHook() {}

// The test hook DV_VIEWER: the viewer's place in the level at the end of the
// run, "x y z facing sector" in map units, or "none" without a level.
void write_viewer_place() {
  const std::string& file = host::hooks().viewer_file;
  if (file.empty()) return;
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return;
  const MovingBody& b = viewer.body;
  if (level_loaded)
    std::fprintf(f, "%d %d %d %d %d\n", b.x >> 8, b.y >> 8, b.z, b.facing, b.sector);
  else
    std::fprintf(f, "none\n");
  std::fclose(f);
}

// The test hook DV_AVATARS: the scene's avatars at the end of the run.
void write_avatar_list() {
  const std::string& file = host::hooks().avatars_file;
  if (file.empty()) return;
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return;
  WriteAvatarList(f);
  std::fclose(f);
}
}  // namespace

namespace dv {
void reset_app_state() {
  reset_app_globals();
  g_prev_button = 0;
  g_last_present_tick = 0;
  reset_display_state();
  reset_input_state();
  g_music_waiting = false;
  g_music_wait_start = 0;
  g_music_wait_length = 0;
  MusicTrack = 100;
  fMusicOn = 1;
  fScenePaused = 0;
  shell_seams() = ShellSeams{};
  reset_services();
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
      case 'L':
      case 'l': fLowResTextures = 1; break;
      case 'X':
      case 'x': fSkipIntro = 1; break;
      case 'S':
      case 's':
      case 'W':
      case 'w': {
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
      default: break;
    }
    i = token_end;
  }
}

namespace {
// The "[CD]" value: a drive ("D"), which stands for the installation's
// folder of that name, or a folder of this machine (a path with "/", taken
// from the installation folder when relative), which becomes drive D. Names
// under the CD prefix then resolve in that folder.
void set_cd_from_setup(const char* value) {
  if (std::strchr(value, '/')) {
    std::strcpy(szCdPrefix, "D:\\");
    dv::set_cd_dir(value[0] == '/' ? std::string(value) : dv::install_dir() + "/" + value);
    return;
  }
  char drive[6];
  copy_cut(drive, sizeof drive, value, std::strlen(value));
  std::snprintf(szCdPrefix, sizeof szCdPrefix, "%s:\\", drive);
  dv::set_cd_dir(drive[0] ? dv::install_dir() + "/" + drive : std::string());
}
}  // namespace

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
      set_cd_from_setup(line);
    }
  }
  std::strcpy(szDataPrefix, iInstallType == 0 ? "german\\" : iInstallType == 1 ? "french\\" : ".\\");
  std::fclose(f);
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
  // The thing kinds' animation indexes ("IDA") belong to the 3D engine.
  dv::game_res_loaders().ida = load_anim_index;
  dv::game_res_loaders().ida_unload = unload_anim_index;
  // The wall and flat textures ("ANT") too.
  dv::game_res_loaders().ant = load_ant_resource;
  // The character files ("AVD", with their text twins) belong to the adventures.
  dv::game_res_loaders().avd = LoadAvdResourceBlock;
  const dv::GameResLoaders& l = dv::game_res_loaders();
  RegisterResExtention("AVD", l.avd ? l.avd : ResLoadNone, ResUnloadDefault, ResReleaseDefault, ResRelockDefault,
                       ResNumberHash);
  RegisterResExtention("IDA", l.ida ? l.ida : ResLoadNone, l.ida_unload ? l.ida_unload : ResUnloadDefault,
                       ResReleaseDefault, ResRelockDefault, ResNameHash);
  RegisterResExtention("ANT", l.ant ? l.ant : ResLoadNone, ResUnloadDefault, ResReleaseDefault, ResRelockDefault,
                       ResNameHash);
}

// A file the game writes whole goes through a temporary file beside it
// ("NAME.tmp~", renamed over the file when complete), so that a run killed
// in the middle leaves only that part, the file itself untouched; the next
// start clears the parts away. The game writes such files in the
// installation folder (the options, the initial conditions, the scene
// music's copy "499.wav", the scenario files, the network settings), in
// "graphics" (the shade tables) and in "SaveGame" (the saved games).
void ClearHalfWrittenFiles() {
  int n = dv::remove_temp_files(dv::install_dir());
  n += dv::remove_temp_files(dv::game_path("graphics"));
  if (n > 0 && fVerbose) LogLineF("Removed %d half-written file(s) from the installation", n);
  ClearHalfWrittenSaves();
}

// The frame of the 3D view (item 1 of the game icon's menu), drawn over the
// view at full resolution.
void draw_view_frame() {
  const char* name = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPicture(MENU_GAME_ICON, 1, &name) != 0 || !name) return;
  GetItemPos(MENU_GAME_ICON, 1, &x, &y);  // on the screen, the frame's offset included
  GetItemSize(MENU_GAME_ICON, 1, &w, &h);
  const MemHandle pic = GetResource(name, 1);
  if (pic < 0) return;
  if (const auto* bmp = static_cast<const BitmapHeader*>(MemDeref(pic))) BlitBitmap(x, y, bmp, 0, 0, w, h);
  MemRelease(pic);
}
}  // namespace

void RegisterFunctionKeys() {
  bind_key(0x71, hk_full_screen, 0, 0);  // F2
  bind_key(0x73, hk_forward, 0, 0);      // F4: chat box size
  bind_key(0x72, hk_forward, 1, 0);      // F3: chat options panel
  bind_key(0x77, hk_forward, 2, 0);      // F8: sound restart
}

void RegisterHotKeys() {
  bind_key(0x1B, ShowMainPanel, 1, 0);  // Esc
  bind_key(0x4D, hk_cycle_automap, 0, 0);
  bind_key(0x6B, hk_zoom_automap, -1, 0);  // numeric +
  bind_key(0x6D, hk_zoom_automap, 1, 0);   // numeric -
  bind_key(0x20, hk_use_line, 10000, 0);
  bind_key(0x70, OpenMenuHandler, 0, MENU_HELP);  // F1
  RegisterFunctionKeys();
}

void StartTestBattleScene() {
  battles().StartTestBattle(235, 236);
  domain_screen().InitDomainTurn(0);
}

void GameInit() {
  InstallFrontEndHooks();
  InstallGameServices();
  ui_hooks().register_function_keys = RegisterFunctionKeys;
  ui_hooks().register_hot_keys = RegisterHotKeys;
  // The display keeps its resolution while a modal menu is open.
  display_hooks().modal_menu_count = [] { return static_cast<int>(cntModalMenus); };
  // The pool and the quality switches.
  int32_t pool = MemInit(4098, 3072, 14000, 0);
  iStackLimit = 15;
  ChooseLowMemoryFlags(pool);
  ClearHalfWrittenFiles();
  // Display, sound, timers.
  install_picture_type();
  init_display(1);
  sound().init();
  clear_timers();
  add_timer(1, ambient_sounds_timer);
  // The cursor.
  init_mouse("DAGGER");
  // The initial world, then no unit or holding refers to a picture yet.
  PrepareInitialGame();
  for (UnitRecord& u : units) u.picture = -1;
  for (HoldingRecord& h : places) h.picture = -1;
  // The options.
  LoadGameOptions();
  // Resource types and archives.
  RegisterGameResTypes();
  OpenResFile("wave.res");
  OpenResFile("INTRO.RES");
  clear_keys();
  // The intro.
  if (!fStartInLevel && !fSkipIntro) {
    front_end().PlayIntro();
    if (fQuitting) return;
  }
  // No music yet.
  MusicTrack = 100;
  GameCursor.service = 1;
  // Tasks, regions, the menus and the start scene.
  clear_tasks();
  del_all_regions();
  InitGameMenus();
  SetFont(0);
  EmptyStartupHook();
  // The global hot keys, bound in the first layer.
  RegisterHotKeys();
  pump_all_messages();
  clear_keys();
  // The timed effects run every frame.
  add_task(1, timed_effects_task, 0);
  // Units led by a regent carry the regent's character.
  for (int r = 1; r < REGENT_ROWS && r <= 116; ++r) {
    const RegentRecord& g = regents[r];
    if (g.led_unit > 0 && g.led_unit < MAX_UNITS && g.icon != 0) units[g.led_unit].figure = g.character_id;
  }
  // The characters, then the music.
  adventures().InitCharacters();
  clear_keys();
  sound().resume_music();
  // The first screen.
  if (fStartInLevel || StartSceneGiven())
    fill_back_buffer(1);
  else
    domain_screen().InitDomainTurn(1);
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
  InstallSoundService();
  sound().seed_draws(h.have_seed ? h.seed : b.tick_count());
  sound().init_cd_audio();
  if (fQuitting) return 0;
  GameInit();
  return 1;
}

void FrameTick() {
  click_state();
  trace("MemAgeFrame");
  MemAgeFrame();
  music_step();
  trace("ServiceAmbientSounds");
  sound().service_ambient();
  run_tasks_step();
  timers_step();
  ping_step();
  regions_step();
  if (!fViewLive) tooltip_step();
  messages_step();
  BeginFrame();
  bool view_presented = false;
  if (fDomainScreen) {
    trace("DomainScreenFrame");
    domain_screen().DomainScreenFrame();
    panels_step();
  } else {
    if (fQuitting) return;
    trace("RunSceneManager");
    scenes().RunSceneManager();
    timers_step();
    if (fViewLive) {
      trace("render_view");
      scenes().RenderView(0);
      if (iLogicalWidth == SCREEN_W) draw_view_frame();
      if (iDisplayMode == 0) {
        trace("present_rect");
        present_rect(0, ViewRect.x, ViewRect.y, ViewRect.width, ViewRect.height, 0);
        view_presented = true;
      }
    }
    timers_step();
    trace("UpdatePositionalSounds");
    sound().update_positional();
    view_pick_step();
    panels_step();
    if (fViewLive) tooltip_step();
    timers_step();
    if (fScenePaused) {
      trace("paused_text");
      const char* paused = GetString(36);
      PrintTextF(ViewRect.width / 4, 20, 31, "%s", paused ? paused : "");
    }
  }
  // A frame whose live view was presented above is not presented again.
  end_of_frame(!view_presented);
}

void IdleTick() {
  click_state();
  music_step();
  run_tasks_step();
  timers_step();
  regions_step();
  messages_step();
  BeginFrame();
  view_pick_step();
  panels_step();
  ping_step();
  fViewLive = 0;
  end_of_frame(true);
  pump_messages();
}

void InactiveTick() {
  messages_step();
  ping_step();
  host::backend().idle();
}

int WinMain(const char* command_line) {
  if (!init_application(command_line)) {
    host::backend().message_box("Can't initialize Draventhal.\n", "Draventhal", host::MB_OK);
    // A start-up that did not happen is a failure for whoever started us.
    return 1;
  }
  host::Event ev;
  // No frame runs while the window is behind another: the game stands still
  // as the player left it. The network is still received and kept alive, so
  // that the others do not take this machine for departed.
  while (!fQuitting) {
    if (host::backend().poll_event(ev)) main_wnd_proc(ev);
    if (!fQuitting && fAppActive)
      FrameTick();
    else if (!fAppActive)
      InactiveTick();
    pump_messages();
  }
  write_viewer_place();
  write_avatar_list();
  release_display();
  sound().stop_all();
  sound().close_music();
  host::backend().close_window();
  MemShutdown();
  return 0;
}

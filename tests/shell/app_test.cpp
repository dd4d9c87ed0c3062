#include <cstring>

#include <string>
#include <vector>

#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/save_menus.h"
#include "shell/app.h"
#include "shell/domain_hookup.h"
#include "gamestate/domain_turn.h"
#include "platform/cdaudio.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/log.h"
#include "platform/seams.h"
#include "domain/domain_screen.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/services.h"
#include "platform/timers.h"
#include "ui/menu.h"
#include "ui/regions.h"
#include "testkit/testkit.h"
#include "platform/services/sound.h"
#include "sound/game_sound.h"
#include "platform/services/scenes.h"
#include "testkit/service_bases.h"
#include "engine3d/level.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/view_service.h"
#include "engine3d/view_window.h"
#include "ui/popups.h"
#include "ui/ui_hooks.h"
#include "battle/battle_state.h"
#include "items/inventory.h"
#include "net/multiplayer.h"
#include "platform/display.h"
#include "platform/resfile.h"
#include "realm/actions.h"

namespace {

class App : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    dv::reset_app_state();
    dv::reset_ui_state();
    dv::reset_front_end_state();
    RestoreMenuTable();
    menu_table_hooks() = MenuTableHooks{};
    // A start in an earlier test leaves the realm map up; each test starts
    // from a program that never ran.
    dv::reset_domain_screen_state();
    // Nor a scene or a level an earlier start queued or loaded.
    dv::reset_scenes();
    free_level();
  }
  // A start leaves the game's sound playing on the backend's audio device:
  // it closes before the next test's backend replaces the device.
  void TearDown() override {
    game_sound().shutdown();
    set_sound(nullptr);
    TempInstall::TearDown();
  }
  // The whole demo installation in this one.
  void install_demo() { ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "'"), 0); }
};

std::vector<std::string> g_steps;
void record(const char* step) { g_steps.push_back(step); }
int g_scene_runs, g_renders, g_domain_frames;
// A realm map that shows nothing at start and counts its frames.
struct QuietMap : testkit::DomainScreenBase {
  void DomainScreenFrame() override { ++g_domain_frames; }
} g_quiet_map;

// The realm map's hook-up hands the game state the game options' difficulty.
TEST_F(App, TheRealmMapReadsTheGameOptionsDifficulty) {
  const int8_t kept = GameOptions.cDifficulty;
  reset_services();
  InstallDomainScreen();
  EXPECT_TRUE(domain_screen_installed());
  for (int d : {0, 2}) {
    GameOptions.cDifficulty = static_cast<int8_t>(d);
    EXPECT_EQ(front_end().GameDifficulty(), d);
  }
  GameOptions.cDifficulty = kept;
  reset_services();
}

// Once the shell installed the subsystems, no slot of a service interface
// holds its null implementation: a call between subsystems reaches real code.
TEST_F(App, TheShellInstallsARealServiceInEverySlot) {
  reset_services();
  InstallSoundService();
  InstallGameServices();
  EXPECT_EQ(dynamic_cast<NullSound*>(&sound()), nullptr);
  EXPECT_EQ(dynamic_cast<NullNetSession*>(&net_session()), nullptr);
  EXPECT_EQ(dynamic_cast<NullDomainScreen*>(&domain_screen()), nullptr);
  EXPECT_EQ(dynamic_cast<NullScenes*>(&scenes()), nullptr);
  EXPECT_EQ(dynamic_cast<NullRealm*>(&realm_actions()), nullptr);
  EXPECT_EQ(dynamic_cast<NullItems*>(&items()), nullptr);
  EXPECT_EQ(dynamic_cast<NullFrontEnd*>(&front_end()), nullptr);
  EXPECT_EQ(dynamic_cast<NullBattles*>(&battles()), nullptr);
  EXPECT_EQ(dynamic_cast<NullAdventures*>(&adventures()), nullptr);
  EXPECT_EQ(dynamic_cast<NullActors*>(&actors()), nullptr);
  reset_services();
}

int unset_flag() { return 0; }

// The function-pointer seams the game relies on are set once the shell has
// started: every one is emptied first, then the program starts in the demo
// installation and, on its first frame, none is still empty.
TEST_F(App, TheShellInstallsEverySeamAtStart) {
  testkit::write_file(path("dvsetup.cfg"), "");
  install_demo();
  const UiHooks kept_ui = ui_hooks();
  const DisplayHooks kept_display = display_hooks();
  const NetworkScreenHooks kept_net = network_screen_hooks();
  const BattleLink kept_link = battle_link;
  const CharacterAccess kept_access = GetCharacterAccess();
  auto* const kept_domain_up = ItemsDomainScreenUp;
  auto* const kept_battle_running = ItemsFieldBattleRunning;
  auto* const kept_percent = ActionShowPercent;
  auto* const kept_overlay = automap_overlay;
  const dv::GameResLoaders kept_loaders = dv::game_res_loaders();
  ui_hooks() = UiHooks{};
  display_hooks() = DisplayHooks{};
  network_screen_hooks() = NetworkScreenHooks{};
  battle_link = BattleLink{};
  SetCharacterAccess(CharacterAccess{});
  // The seams called without a test answer 0 until the shell sets them.
  ItemsDomainScreenUp = unset_flag;
  ItemsFieldBattleRunning = unset_flag;
  ActionShowPercent = unset_flag;
  automap_overlay = nullptr;
  dv::game_res_loaders() = dv::GameResLoaders{};

  static std::vector<std::string> unset;
  static bool checked;
  unset.clear();
  checked = false;
  shell_seams().trace = [](const char*) {
    if (checked) return;
    checked = true;
    const auto need = [](bool set, const char* name) {
      if (!set) unset.push_back(name);
    };
    const UiHooks& u = ui_hooks();
    need(u.register_function_keys, "ui_hooks().register_function_keys");
    need(u.register_hot_keys, "ui_hooks().register_hot_keys");
    need(u.card_flip_in, "ui_hooks().card_flip_in");
    need(u.card_flip_out, "ui_hooks().card_flip_out");
    need(u.unroll_scroll, "ui_hooks().unroll_scroll");
    need(display_hooks().modal_menu_count, "display_hooks().modal_menu_count");
    const MenuTableHooks& m = menu_table_hooks();
    need(m.main_menu, "menu_table_hooks().main_menu");
    need(m.show_main_panel, "menu_table_hooks().show_main_panel");
    need(m.help_entry, "menu_table_hooks().help_entry");
    need(m.paint_game_icon, "menu_table_hooks().paint_game_icon");
    need(m.paint_help_menu, "menu_table_hooks().paint_help_menu");
    need(network_screen_hooks().open_multiplayer_menu, "network_screen_hooks().open_multiplayer_menu");
    need(network_screen_hooks().open_leave_game_panel, "network_screen_hooks().open_leave_game_panel");
    need(battle_link.has_player, "battle_link.has_player");
    need(battle_link.send, "battle_link.send");
    need(battle_link.take_unit, "battle_link.take_unit");
    need(battle_link.take_win, "battle_link.take_win");
    const CharacterAccess& a = GetCharacterAccess();
    need(a.record, "CharacterAccess.record");
    need(a.table_index, "CharacterAccess.table_index");
    need(a.table_handle, "CharacterAccess.table_handle");
    need(a.priest_spell_levels, "CharacterAccess.priest_spell_levels");
    need(a.can_memorize, "CharacterAccess.can_memorize");
    need(ItemsDomainScreenUp != unset_flag, "ItemsDomainScreenUp");
    need(ItemsFieldBattleRunning != unset_flag, "ItemsFieldBattleRunning");
    need(ActionShowPercent != unset_flag, "ActionShowPercent");
    need(automap_overlay, "automap_overlay");
    const dv::GameResLoaders& l = dv::game_res_loaders();
    need(l.avd, "game_res_loaders().avd");
    need(l.ida, "game_res_loaders().ida");
    need(l.ida_unload, "game_res_loaders().ida_unload");
    need(l.ant, "game_res_loaders().ant");
    need(theMultiPlayer().wait_pump != nullptr, "theMultiPlayer().wait_pump");
  };
  host::hooks().end_tick = 40;
  WinMain("X");
  shell_seams().trace = nullptr;
  EXPECT_TRUE(checked) << "the program drew no frame";
  EXPECT_EQ(unset, std::vector<std::string>{});

  ui_hooks() = kept_ui;
  display_hooks() = kept_display;
  network_screen_hooks() = kept_net;
  battle_link = kept_link;
  SetCharacterAccess(kept_access);
  ItemsDomainScreenUp = kept_domain_up;
  ItemsFieldBattleRunning = kept_battle_running;
  ActionShowPercent = kept_percent;
  automap_overlay = kept_overlay;
  dv::game_res_loaders() = kept_loaders;
}

// The items learn from the shell's seam that a field battle runs: a leader's
// inventory then takes the battle's paths (a use goes to the item at once).
TEST_F(App, TheItemsSeeTheFieldBattleThatRuns) {
  reset_services();
  InstallGameServices();
  const int32_t kept = fBattleActive;
  for (int running : {1, 0}) {
    fBattleActive = running;
    EXPECT_EQ(ItemsFieldBattleRunning(), running);
  }
  fBattleActive = kept;
  reset_services();
}

TEST_F(App, CommandLineTable) {
  struct Case {
    const char* line;
    const char* scene;
    const char* level;
    int in_level, skip_intro, low_res;
  } cases[] = {
      {"S batlw X", "batlw", "", 0, 1, 0},
      {"W E1M1", "worldmap", "E1M1", 1, 0, 0},
      {"WE1M1", "worldmap", "1M1", 1, 0, 0},  // the value begins two characters after the letter
      {"l", "worldmap", "", 0, 0, 1},
      {"S", "worldmap", "", 0, 0, 0},  // no value: parsing ends
      {"S  X", "X", "", 0, 0, 0},      // blanks skipped, the next word is the value
      {"q S averylongscenename", "averylongsc", "", 0, 0, 0},
      {"x W", "worldmap", "", 0, 1, 0},
  };
  for (const auto& c : cases) {
    dv::reset_app_state();
    parse_command_line(c.line);
    EXPECT_STREQ(szStartScene, c.scene) << c.line;
    EXPECT_STREQ(szStartLevel, c.level) << c.line;
    EXPECT_EQ(fStartInLevel, c.in_level) << c.line;
    EXPECT_EQ(fSkipIntro, c.skip_intro) << c.line;
    EXPECT_EQ(fLowResTextures, c.low_res) << c.line;
  }
}

TEST_F(App, SetupFileTable) {
  struct Case {
    const char* text;
    int verbose, install;
    const char *data, *cd;
    const char* cd_folder;  // in the installation ("" none, "/..." as given)
  } cases[] = {
      {"# only comments\n\n   \n", 0, 2, ".\\", "", ""},
      {"[CD]\nE\n", 0, 2, ".\\", "E:\\", "E"},
      {"[LOGCOMMENT]\n[INSTALL_TYPE]\n0\n", 1, 0, "german\\", "", ""},
      {"[INSTALL_TYPE]\n1\n", 0, 1, "french\\", "", ""},
      {"[INSTALL_TYPE]\nabc\n", 0, 0, "german\\", "", ""},
      {"[CD]\nABCDEFGH\n", 0, 2, ".\\", "ABCDE:\\", "ABCDE"},
      {"[logcomment]\n[INSTALL_TYPE]\n", 0, 2, ".\\", "", ""},
      // A folder of this machine stands for drive D.
      {"[CD]\ndisc/one\n", 0, 2, ".\\", "D:\\", "disc/one"},
      {"[CD]\n/mnt/cdrom\n", 0, 2, ".\\", "D:\\", "/mnt/cdrom"},
  };
  for (const auto& c : cases) {
    dv::reset_app_state();
    dv::set_cd_dir("");
    testkit::write_file(path("dvsetup.cfg"), c.text);
    read_setup_file();
    EXPECT_EQ(fVerbose, c.verbose) << c.text;
    EXPECT_EQ(iInstallType, c.install) << c.text;
    EXPECT_STREQ(szDataPrefix, c.data) << c.text;
    EXPECT_STREQ(szCdPrefix, c.cd) << c.text;
    const std::string folder = !*c.cd_folder ? "" : *c.cd_folder == '/' ? c.cd_folder : path(c.cd_folder);
    EXPECT_EQ(dv::cd_dir(), folder) << c.text;
  }
}

// The folder the setup file names as the CD is where files missing from the
// installation are found, and where the CD device opens.
TEST_F(App, SetupFileCdFolderHoldsWhatTheInstallationLacks) {
  for (const char* value : {"E", "disc/"}) {
    SCOPED_TRACE(value);
    dv::reset_app_state();
    CloseCachedFiles();
    const std::string folder = value[0] == 'E' ? "E" : "disc";
    ASSERT_TRUE(dv::make_game_dirs(folder + "/music/x"));
    testkit::write_file(path(folder + "/music/105.wav"), "on the CD");
    testkit::write_file(path("dvsetup.cfg"), std::string("[CD]\n") + value + "\n");
    read_setup_file();
    EXPECT_EQ(open_cd_audio(), 1);
    FILE* f = CachedFopen("music\\105.wav", "rb");
    ASSERT_NE(f, nullptr);
    char text[16] = "";
    EXPECT_EQ(std::fread(text, 1, 9, f), 9u);
    EXPECT_STREQ(text, "on the CD");
    CachedFclose(f);
    // The music's own name for it, under the CD prefix.
    EXPECT_NE(dv::find_game_file(std::string(szCdPrefix) + "music\\105.wav"), "");
    CloseCachedFiles();
  }
}

TEST_F(App, MissingSetupFileIsFatal) {
  try {
    read_setup_file();
    FAIL();
  } catch (const dv::FatalError& e) {
    EXPECT_STREQ(e.what(), "Unable to open dvsetup.cfg file.  Game not properly installed.");
  }
}

TEST_F(App, HeadlessRunOfNTicksDrawsNFrames) {
  testkit::write_file(path("dvsetup.cfg"), "[INSTALL_TYPE]\n2\n");
  install_demo();
  set_domain_screen(&g_quiet_map);  // no menu animations: one present a tick
  host::hooks().end_tick = 20;
  int presents_before = hb().presents();
  EXPECT_EQ(WinMain("X"), 0);
  EXPECT_EQ(hb().presents() - presents_before, 20);
}

TEST_F(App, SlowFrameIsNotWaitedFor) {
  testkit::write_file(path("dvsetup.cfg"), "");
  install_demo();
  ASSERT_EQ(init_application(""), 1);
  uint32_t t0 = hb().tick_count() / 55;
  FrameTick();
  FrameTick();
  EXPECT_EQ(hb().tick_count() / 55 - t0, 2u);
  // A frame whose work took three ticks presents at once.
  hb().advance_ms(55 * 3);
  uint32_t t1 = hb().tick_count();
  FrameTick();
  EXPECT_EQ(hb().tick_count(), t1);
}

// While the window is inactive no frame runs, from the first pass after it
// went behind (no music, tasks or drawing go on), but every pass of the loop
// still receives the network and keeps this machine alive: the other
// players' game goes on and nobody takes this machine for departed.
TEST_F(App, NoFramesWhileInactiveButTheNetworkIsServiced) {
  testkit::write_file(path("dvsetup.cfg"), "");
  install_demo();
  set_domain_screen(&g_quiet_map);
  struct Net : testkit::NetSessionBase {
    int polls = 0, pings = 0;
    bool IsMultiPlayerGame() override { return true; }
    void LookForMessages() override { polls += fAppActive ? 0 : 1; }
    void PingMyMaster() override { pings += fAppActive ? 0 : 1; }
  } net;
  set_net_session(&net);
  // Frame steps seen while the window is behind another.
  static int inactive_steps;
  inactive_steps = 0;
  shell_seams().trace = [](const char* step) {
    if (fAppActive) return;
    for (const char* s : {"click", "MemAgeFrame", "music", "run_tasks", "DomainScreenFrame", "present"})
      if (std::strcmp(step, s) == 0) ++inactive_steps;
  };
  host::hooks().script = {{2, {host::EventType::Activate, 0, 0}}, {10, {host::EventType::Activate, 1, 0}}};
  host::hooks().end_tick = 14;
  int before = hb().presents();
  EXPECT_EQ(WinMain("X"), 0);
  shell_seams().trace = nullptr;
  set_net_session(nullptr);
  int frames = hb().presents() - before;
  EXPECT_EQ(inactive_steps, 0);
  // 14 ticks, of which 8 inactive (the activation presents once).
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
  // Once a tick at least while inactive.
  EXPECT_GE(net.polls, 7);
  EXPECT_GE(net.pings, 7);
}

TEST_F(App, KeyMessagesFillTheKeyTable) {
  main_wnd_proc({host::EventType::KeyDown, 'A', 0});
  main_wnd_proc({host::EventType::KeyDown, 'A', 0});  // auto-repeat: no new press
  EXPECT_EQ(KeyTable['A'], 0xC1);
  main_wnd_proc({host::EventType::KeyUp, 'A', 0});
  EXPECT_EQ(KeyTable['A'], 0x01);
}

// A started game whose first screen is empty (no menus open), recording the
// steps of the ticks.
class Ticks : public App {
 protected:
  void SetUp() override {
    App::SetUp();
    testkit::write_file(path("dvsetup.cfg"), "");
    install_demo();
    set_domain_screen(&g_quiet_map);
    ASSERT_EQ(init_application("X"), 1);
    iSceneFade = 0;
    ShellSeams& s = shell_seams();
    g_steps.clear();
    g_scene_runs = g_renders = g_domain_frames = 0;
    s.trace = record;
    static struct : testkit::ScenesBase {
      void RunSceneManager() override { ++g_scene_runs; }
      void RenderView(int) override { ++g_renders; }
    } view;
    set_scenes(&view);
  }
};

TEST_F(Ticks, FrameTickStepOrderOfEachBranch) {
  const std::vector<std::string> head = {"click",     "MemAgeFrame",    "music",           "ServiceAmbientSounds",
                                         "run_tasks", "service_timers", "dispatch_regions"};
  auto with = [&](std::vector<std::string> tail, bool tooltip) {
    std::vector<std::string> v = head;
    if (tooltip) v.push_back("update_tooltip");
    v.push_back("LookForMessages");
    v.push_back("BeginFrame");
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  const std::vector<std::string> panels = {"RedrawPanels", "DrawMenus", "DrawValuePanels"};

  // The domain screen: its frame and the panels, never the 3D view.
  fDomainScreen = 1;
  fViewLive = 1;
  FrameTick();
  EXPECT_EQ(g_steps, with({"DomainScreenFrame", "RedrawPanels", "DrawMenus", "DrawValuePanels", "present"}, false));
  EXPECT_EQ(g_domain_frames, 1);
  EXPECT_EQ(g_renders, 0);
  EXPECT_EQ(g_scene_runs, 0);

  // A scene without a live view: tooltips early, presented at the end.
  g_steps.clear();
  fDomainScreen = 0;
  fViewLive = 0;
  FrameTick();
  EXPECT_EQ(g_steps,
            with({"RunSceneManager", "service_timers", "service_timers", "UpdatePositionalSounds", "dispatch_view_pick",
                  "RedrawPanels", "DrawMenus", "DrawValuePanels", "service_timers", "present"},
                 true));
  EXPECT_EQ(g_scene_runs, 1);

  // A live view in the window: rendered and presented in its rectangle, the
  // tooltips after the panels, no second present.
  g_steps.clear();
  fViewLive = 1;
  FrameTick();
  EXPECT_EQ(g_steps, with({"RunSceneManager", "service_timers", "render_view", "present_rect", "service_timers",
                           "UpdatePositionalSounds", "dispatch_view_pick", "RedrawPanels", "DrawMenus",
                           "DrawValuePanels", "update_tooltip", "service_timers"},
                          false));
  EXPECT_EQ(g_renders, 1);

  // Quitting stops the tick short of the scene step.
  g_steps.clear();
  fQuitting = 1;
  FrameTick();
  EXPECT_EQ(g_steps.back(), "BeginFrame");
  EXPECT_EQ(g_scene_runs, 2);
}

TEST_F(Ticks, IdleTickClearsTheLiveViewAndAlwaysPresents) {
  fViewLive = 1;
  int before = hb().presents();
  IdleTick();
  EXPECT_EQ(g_steps, (std::vector<std::string>{"click", "music", "run_tasks", "service_timers", "dispatch_regions",
                                               "LookForMessages", "BeginFrame", "dispatch_view_pick", "RedrawPanels",
                                               "DrawMenus", "DrawValuePanels", "present"}));
  EXPECT_EQ(fViewLive, 0);
  EXPECT_EQ(hb().presents() - before, 1);
  EXPECT_EQ(g_renders, 0);
  EXPECT_EQ(g_scene_runs, 0);
}

std::vector<uint32_t> g_music_starts;
int g_music_playing;

TEST_F(Ticks, MusicWaitRule) {
  shell_seams().trace = nullptr;
  struct Music : testkit::SoundBase {
    bool music_playing() override { return g_music_playing != 0; }
    void play_music(int) override { g_music_starts.push_back(get_ticks()); }
  } music;
  set_sound(&music);
  g_music_playing = 0;

  // Track 100 never starts.
  g_music_starts.clear();
  MusicTrack = 100;
  for (int i = 0; i < 50; ++i) FrameTick();
  EXPECT_TRUE(g_music_starts.empty());

  // Tracks 2 and 5 start as soon as the music has ended.
  MusicTrack = 5;
  FrameTick();
  FrameTick();
  EXPECT_EQ(g_music_starts.size(), 2u);

  // Any other track waits 60 + 18 k ticks (k 0..119) after the frame that
  // found the music ended, and starts on the first tick beyond that.
  g_music_starts.clear();
  MusicTrack = 7;
  const uint32_t found = get_ticks();  // the tick of the next frame
  for (int i = 0; i < 2300 && g_music_starts.empty(); ++i) FrameTick();
  ASSERT_EQ(g_music_starts.size(), 1u);
  const uint32_t waited = g_music_starts[0] - found;
  EXPECT_GE(waited, 61u);
  EXPECT_LE(waited, 2203u);
  EXPECT_EQ((waited - 61) % 18, 0u) << waited;

  // With the music switched off nothing starts.
  g_music_starts.clear();
  fMusicOn = 0;
  MusicTrack = 2;
  FrameTick();
  EXPECT_TRUE(g_music_starts.empty());
}

// The player's shrink steps hold across a faded scene load: the load resets
// the view window, the exploring scene's start and the fade-in at the
// frame's end apply the steps to it, and the view ends as small as before.
TEST_F(Ticks, AFadedSceneLoadKeepsThePlayersShrinkSteps) {
  shell_seams().trace = nullptr;
  set_scenes(&engine_view_scenes());
  dv::reset_view_window();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(ShrinkViewStep(), 1);
  int32_t l = 0, r = 0, t = 0, b = 0;
  get_view_margins(&l, &r, &t, &b);
  ASSERT_EQ(l, 40);
  scenes().QueueSceneLoad("demo1", -1, 1);
  for (int i = 0; i < 20 && (!current_scene() || current_scene()->phase != PHASE_RUN || iSceneFade != 0); ++i)
    FrameTick();
  ASSERT_NE(current_scene(), nullptr);
  EXPECT_EQ(current_scene()->phase, PHASE_RUN);
  EXPECT_EQ(iSceneFade, 0);
  EXPECT_EQ(GetViewSteps(), 2);
  get_view_margins(&l, &r, &t, &b);
  EXPECT_EQ((std::vector<int>{l, r, t, b}), (std::vector<int>{40, 40, 40, 0}));
  // A fade-in with the window reset under it applies them again.
  set_view_margins(0, 0, 0, 0);
  iSceneFade = 2;
  FrameTick();
  get_view_margins(&l, &r, &t, &b);
  EXPECT_EQ((std::vector<int>{l, r, t, b}), (std::vector<int>{40, 40, 40, 0}));
  EndScene();
  dv::reset_scenes();
  free_level();
  dv::reset_view_window();
}

TEST_F(App, LowMemoryFlagsJustBelowEachThreshold) {
  struct Case {
    int32_t size;
    int flags[8];
    int16_t stack;
    int lines;
  } cases[] = {
      {0x1400000, {0, 0, 0, 0, 0, 0, 0, 0}, 15, 0},    {0x1400000 - 1, {1, 1, 0, 0, 0, 0, 0, 0}, 15, 1},
      {0xF00000 - 1, {1, 1, 1, 0, 0, 0, 0, 0}, 15, 2}, {0xC00000 - 1, {1, 1, 1, 1, 0, 0, 0, 0}, 15, 3},
      {0xA00000 - 1, {1, 1, 1, 1, 1, 1, 0, 0}, 15, 4}, {0x700000 - 1, {1, 1, 1, 1, 1, 1, 1, 0}, 15, 5},
      {0x600000 - 1, {1, 1, 1, 1, 1, 1, 1, 1}, 7, 6},
  };
  const char* const lines[6] = {"Low memory condition (20971520), using low res textures.\n",
                                "Low memory condition (15728640), using low res animations.\n",
                                "Low memory condition continues, using small main map.\n",
                                "Very low memory condition, using low res textures.\n",
                                "Very low memory condition, using low res animations.\n",
                                "Ultra low memory condition, using fewer rotations.\n"};
  for (const auto& c : cases) {
    dv::reset_app_state();
    testing::internal::CaptureStdout();
    ChooseLowMemoryFlags(c.size);
    std::string out = testing::internal::GetCapturedStdout();
    const int got[8] = {fLowResTextures,     fHalfSizeBitmaps,    fLowResAnims,     fSmallMainMap,
                        fVeryLowResTextures, fQuarterSizeBitmaps, fVeryLowResAnims, fUltraLowMemory};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.flags[i]) << c.size << " switch " << i;
    EXPECT_EQ(iStackLimit, c.stack) << c.size;
    std::string want;
    for (int i = 0; i < c.lines; ++i) want += lines[i];
    EXPECT_EQ(out, want) << c.size;
  }
}

TEST_F(App, StartShowsTheMainMenuBesideTheGameIconAndTheQuitDialogEndsTheProgram) {
  testkit::write_file(path("dvsetup.cfg"), "");
  install_demo();
  // Q on the main menu opens the quit dialog; Y in it quits.
  host::hooks().script = {{5, {host::EventType::KeyDown, 'Q', 0}},
                          {6, {host::EventType::KeyUp, 'Q', 0}},
                          {30, {host::EventType::KeyDown, 'Y', 0}},
                          {31, {host::EventType::KeyUp, 'Y', 0}}};
  host::hooks().end_tick = 400;
  shell_seams().trace = [](const char*) {
    static bool checked = false;
    if (!checked && fMainPanelShown) {
      checked = true;
      EXPECT_TRUE(IsMenuOpen(MENU_MAIN));
      EXPECT_TRUE(IsMenuOpen(MENU_GAME_ICON));
    }
  };
  const uint32_t t0 = hb().tick_count();
  EXPECT_EQ(WinMain("X"), 0);
  EXPECT_TRUE(fQuitting);
  EXPECT_LT((hb().tick_count() - t0) / 55, 100u) << "the quit dialog did not end the program";
  EXPECT_FALSE(IsMenuOpen(MENU_DIALOG3));
}

TEST_F(App, HotKeysBoundInOrder) {
  del_all_regions();
  RegisterHotKeys();
  std::vector<int> keys;
  for (int i = 0; i <= iRegionTop && i < MAX_REGIONS; ++i)
    if (Regions[i].state != REGION_FREE) keys.push_back(Regions[i].key);
  EXPECT_EQ(keys, (std::vector<int>{0x1B, 0x4D, 0x6B, 0x6D, 0x20, 0x70, 0x71, 0x73, 0x72, 0x77}));
}

TEST_F(App, DecliningASecondCopyFailsTheStart) {
  testkit::write_file(path("dvsetup.cfg"), "");
  hb().set_another_instance(true);
  hb().set_box_answer(host::IDNO);
  EXPECT_EQ(WinMain("X"), 1);
  ASSERT_EQ(hb().boxes().size(), 2u);
  EXPECT_EQ(hb().boxes()[0].text, "You are already running this program.\nDo you want to run another copy?");
  EXPECT_EQ(hb().boxes()[1].text, "Can't initialize Draventhal.\n");
}

}  // namespace

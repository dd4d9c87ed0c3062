// The scene manager: scene requests, the per-frame step, the start and end
// of a scene, the avatars of requested unit stacks, and the bare level view
// when a level was entered without a scene.
#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/movers.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "platform/timers.h"
#include "ui/menu.h"

namespace {
constexpr int MENU_LOADING = 56;
constexpr int MENU_INVENTORY = 15;
constexpr int MENU_STATISTICS = 14;

SceneRequestRecord fresh_request() {
  SceneRequestRecord r{};
  r.selector = -1;
  r.firstStack = r.secondStack = -1;
  r.variant = -1;
  return r;
}

bool g_ending = false;

void loading_progress(int percent) {
  if (!SceneRequest.loadingPanel) return;
  front_end().SetLoadingProgress(percent);
  DrawMenus();
}

// Takes the loading panel down once the scene has entered, or failed to.
void close_loading_panel() {
  SceneRequest.loadingPanel = 0;
  CloseMenu(MENU_LOADING);
  DrawMenus();
}

// Calls the scene's stored handler; false when the scene is gone after it
// (a handler may end the scene).
bool call_handler(SCENE* s) {
  if (s->handler) s->handler(s);
  return current_scene() == s && hScene >= 0;
}

// The battlefield digit: only '0'..'3' may become part of a file name.
char battlefield_digit(int value) { return value >= '0' && value <= '3' ? static_cast<char>(value) : '0'; }

constexpr int32_t kAllPlayers = 99;

// The machines meet at the battlefield's sync point; the picture on screen
// stays, without the status panel.
void meet_without_panel(NetSession& net) {
  net.StartSync(8);
  net.CheckSync(8, true, false);
}

char choose_battlefield(char terrain) {
  NetSession& net = net_session();
  DomainScreen& map = domain_screen();
  const int first_realm = map.UnitRealm(SceneRequest.firstStack);
  const int second_realm = map.UnitRealm(SceneRequest.secondStack);
  const bool network = net.IsMultiPlayerGame();
  if (network && first_realm != SceneRequest.sceneRealm) {
    const char digit = battlefield_digit(battles().BattleChoicePrompt(terrain));
    if (net.IsNetworkRealm(second_realm)) {
      // To every machine (channel 99): the other one reads it from its own
      // handshake slot 0 once both have met.
      net.SendMapField(7, 0, 0, digit, kAllPlayers);
      meet_without_panel(net);
      map.ShowPictureText("UI\\DINFO_BK.PCX", 1805);
    }
    return digit;
  }
  if (network && net.IsNetworkRealm(second_realm)) {
    net.SendMapField(7, 0, 1, 1, kAllPlayers);
    map.ShowPictureText("UI\\DINF3_BK.PCX", 1806);
    meet_without_panel(net);
    // The chooser's digit, which reached this machine before the meeting.
    const char digit = battlefield_digit(map.HandshakeSlot(0));
    map.ShowPictureText("UI\\DINFO_BK.PCX", 1805);
    return digit;
  }
  if (SceneRequest.variant >= 0 && SceneRequest.variant <= 3) return static_cast<char>('0' + SceneRequest.variant);
  if (!network && first_realm != SceneRequest.sceneRealm)
    return battlefield_digit(battles().BattleChoicePrompt(terrain));
  return static_cast<char>('0' + ((game_rand() * 4) >> 15));
}
}  // namespace

SceneRequestRecord SceneRequest = fresh_request();
MemHandle hScene = -1;
uint8_t SceneViewMode = 0;

ScenePhaseHandler ScenePhaseTable[3][6] = {
    {PhaseBattleEnter, PhaseBattleLeave, PhaseBattlePause, PhasePrepare, PhaseBattleStart, PhaseBattleRun},
    {PhaseCombatEnter, PhaseCombatLeave, PhaseCombatPause, PhaseCombatPrepare, PhaseCombatStart, PhaseCombatRun},
    {PhaseExploreEnter, PhaseExploreLeave, PhaseExplorePause, PhasePrepare, PhaseExploreStart, PhaseExploreRun},
};

SCENE* current_scene() { return hScene >= 0 ? static_cast<SCENE*>(MemDeref(hScene)) : nullptr; }

void SetScenePhase(SCENE* s, uint8_t phase) {
  s->phase = phase;
  s->handler = s->kind < 3 && phase < 6 ? ScenePhaseTable[s->kind][phase] : nullptr;
}

void QueueSceneLoad(const char* name, int32_t selector, int32_t fade) {
  if (!domain_screen().DomainMapUp() && !battles().BattleActive()) {
    AdventureService& adv = adventures();
    const int ch = adv.HomeRegentCharacter();
    if (ch >= 0) {
      if (adv.CurrentHitPoints(ch) <= 0) {
        adv.EndAdventure(0);
        return;
      }
      const int av = adv.CharacterAvatar(ch);
      if (av >= 0) {
        auto out = [](int st) { return st == 20 || st == 23 || st == 24; };
        const int st = actors().AvatarState(av);
        if (out(st) || (st == 3 && out(actors().AvatarSavedState(av)))) {
          adv.EndAdventure(0);
          return;
        }
      }
    }
  }
  // The request keeps a copy of the name (at most 23 characters).
  char copy[sizeof SceneRequest.name] = {0};
  if (name) std::strncpy(copy, name, sizeof copy - 1);
  SceneRequest.loadPending = 1;
  SceneRequest.selector = selector;
  std::memcpy(SceneRequest.name, copy, sizeof copy);
  if (fade) iSceneFade = 1;
}

void RunSceneManager() {
  if (fSceneHold) return;
  // A pass per scene started in this frame; exits and leave phases come
  // back here, each after a new request.
  for (int pass = 0; pass < 8; ++pass) {
    if (SceneRequest.loadPending) {
      char name[sizeof SceneRequest.name];
      std::memcpy(name, SceneRequest.name, sizeof name);
      if (StartScene(name, SceneRequest.selector) == -1) EndScene();
      SceneRequest.loadPending = 0;
      // A scene that failed to start, or that its own handler ended, has
      // given the realm map back: there is no level view to draw.
      if (!current_scene()) return;
    }
    SCENE* s = current_scene();
    if (!s) break;
    if (viewer.exitTag != 0) {
      const int32_t tag = viewer.exitTag;
      viewer.exitTag = 0;
      if (const char* next = scene_exit_lookup(s, tag)) {
        char copy[9];
        std::strncpy(copy, next, 8);
        copy[8] = 0;
        QueueSceneLoad(copy, tag, 0);
        continue;
      }
      call_handler(s);
      return;
    }
    const bool was_leaving = s->phase == PHASE_LEAVE;
    if (!call_handler(s)) return;
    // A scene left by its own handler goes on in the same frame: to the
    // next request, or to the leave handler that the handler has set (the
    // end of an adventure's combat). A leave handler that stays in leave
    // with nothing requested has nothing more to do this frame.
    if (s->phase == PHASE_LEAVE && (SceneRequest.loadPending || !was_leaving)) continue;
    return;
  }
  if (current_scene()) return;
  // The realm map is a screen of its own here, not a scene: frames without
  // a scene or a level (the start screen, the realm map taken down for a
  // moment) have no view to move.
  if (!level_loaded) return;
  // The bare level view.
  move_viewer(read_move_keys());
  scene_view_update();
  scene_ambient_switch();
}

void scene_view_update() {
  const MovingBody& b = viewer.body;
  switch (SceneViewMode) {
    case 0: {
      int32_t z = b.z + b.height - 4;
      if (b.sector >= 0 && b.sector < numSectors && levelSectors && z > levelSectors[b.sector].ceiling - 4)
        z = levelSectors[b.sector].ceiling - 4;
      set_camera_position(camView, b.x >> 8, b.y >> 8, z, b.facing, b.pitch);
      break;
    }
    case 1: update_camera(camView, read_move_keys()); break;
    case 2: update_camera(camView, 0); break;
    case 3: {
      int32_t vx = 0, vy = -72 * 256;
      rotate_vector(vx, vy, static_cast<Angle256>((-b.facing) & 255));
      MovingBody probe = b;
      probe.width = 12;
      probe.height = 12;
      probe.thing = -1;
      int32_t dist = 0;
      const int32_t code = move_body(probe, {vx, vy, b.height + 10}, 0, &dist);
      if ((code == MOVE_STEP || code == MOVE_WALL || code == MOVE_CEILING) && dist < 5184)
        set_camera_position(camView, b.x >> 8, b.y >> 8, b.z + b.height - 4, b.facing, b.pitch);
      else
        set_camera_position(camView, (b.x + vx) >> 8, (b.y + vy) >> 8, b.z + b.height + 10, b.facing, b.pitch);
      break;
    }
    default: break;
  }
}

void scene_ambient_switch() {
  int32_t sector;
  const int32_t body = viewer.body.thing;
  if (SceneViewMode == 0 && body >= 0 && body < MAX_THINGS && mythings)
    sector = mythings[body].sector;
  else
    sector = sector_at(camView.x >> 8, camView.y >> 8);
  const int32_t on = sector >= 0 && sector < numSectors && sector_shade_level(sector) != 0 ? 1 : 0;
  if (on != ambientSoundSwitch) sound().set_ambient(ambientSoundSet, on);
  ambientSoundSwitch = on;
}

void ensure_view_tables() {
  static bool built = false;
  if (built) return;
  init_shade_table("default");
  built = true;
}

void add_level_tasks() {
  add_mover_tasks();
  add_task(1, advance_light_clock_task, 0);
}

int32_t StartScene(const char* name, int32_t selector) {
  sound().suspend_music();
  bool fresh = false;
  SCENE* s = current_scene();
  if (!s) {
    hScene = MemAllocHigh(sizeof(SCENE));
    if (hScene < 0) {
      hScene = -1;
      return -1;
    }
    MemSetAttr(hScene, MEM_LOCKED, MEM_LOCKED);
    s = current_scene();
    reset_scene(s);
    fresh = true;
  } else {
    // The running scene's effects end before it is left for the next one.
    items().EndAllTimedEffects();
    SetScenePhase(s, PHASE_LEAVE);
    if (!call_handler(s)) return -1;
  }
  viewer.exitTag = 0;
  char stem[9] = {0};
  if (name) std::strncpy(stem, name, 8);
  if (SceneRequest.kind > SCENE_EXPLORE) return -1;
  s->kind = SceneRequest.kind;
  if (!std::strncmp(stem, "batl", 4)) {
    domain_screen().ClearBattleWinner();
    if (SceneRequest.firstStack == -1 || SceneRequest.secondStack == -1) return -1;
    battles().ClearBattleExceptions();
    // "batl" + terrain letter + variant digit.
    const size_t len = std::strlen(stem);
    if (len < 5) return -1;
    stem[5] = choose_battlefield(stem[4]);
    if (len < 6) stem[6] = 0;
    s->kind = SCENE_BATTLE;
  }
  net_session().LookForMessages();
  ensure_view_tables();
  if (SceneRequest.loadingPanel) {
    front_end().SetLoadingProgress(0);
    OpenMenu(MENU_LOADING);
    DrawMenus();
  }
  SetScenePhase(s, PHASE_ENTER);
  // The level reader reports its steps to the loading panel too.
  level_hooks().progress = loading_progress;
  loading_progress(10);
  fViewLive = 1;
  fMotionHold = 0;
  fSceneHold = 0;
  SceneRequest.loadPending = 0;
  load_scene_file(s, stem, selector);
  net_session().LookForMessages();
  if ((SceneRequest.firstStack != -1 && !LoadStackAvatars(s, SceneRequest.firstStack)) ||
      (SceneRequest.secondStack != -1 && !LoadStackAvatars(s, SceneRequest.secondStack))) {
    close_loading_panel();
    return -1;
  }
  loading_progress(95);
  net_session().LookForMessages();
  clear_keys();
  const MovingBody& b = viewer.body;
  set_camera_position(camView, b.x >> 8, b.y >> 8, b.z + b.height, b.facing, b.pitch);
  loading_progress(100);
  const bool entered = call_handler(s);
  close_loading_panel();
  // A handler that ended the scene has already gone back to the realm map.
  if (!entered) return 0;
  SetScenePhase(s, fresh ? PHASE_PREPARE : PHASE_RUN);
  if (!call_handler(s)) return 0;
  if (std::strncmp(stem, "batl", 4) != 0) add_level_tasks();
  sound().resume_music();
  return 0;
}

int32_t LoadStackAvatars(SCENE* s, int32_t unit) {
  DomainScreen& map = domain_screen();
  const int side = map.UnitRealm(unit);
  int slot = 0;
  // A stack never holds more units than the unit table.
  for (int guard = 0; unit != -1 && guard < 1000; ++guard, unit = map.NextUnitInStack(unit)) {
    while (slot < SCENE_AVATARS && s->AvatarTable[slot] != -1) ++slot;
    if (slot >= SCENE_AVATARS) {
      DebugTrace("WARNING! Exceeded number of avatars!.");
      return 0;
    }
    AvatarSpec spec;
    spec.id = map.UnitCharacterId(unit);
    // A unit the realm map names no character for (a stack it does not
    // know) brings no avatar; only a named character that fails to load
    // stops the scene.
    if (spec.id == 0) continue;
    spec.avatarId = spec.id >= 1000 ? spec.id : NextAvatarId();
    spec.unit = static_cast<int16_t>(unit);
    spec.side = side;
    spec.remap = side;
    spec.origin = AVATAR_FROM_UNIT;
    const int h = actors().CreateAvatar(spec);
    if (h == AVATAR_NO_CHARACTER) {
      DebugTrace("WARNING! Unable to load Avatar %d\n", spec.id);
      return 0;
    }
    if (h < 0) continue;
    s->AvatarTable[slot] = static_cast<int16_t>(h);
    map.SetUnitAvatar(unit, h);
  }
  return 1;
}

void EndScene() {
  if (g_ending) return;
  g_ending = true;
  ambientSoundSwitch = 0;
  sound().set_ambient(ambientSoundSet, 0);
  sound().suspend_music();
  if (SCENE* s = current_scene()) {
    items().EndAllTimedEffects();
    items().CloseInventoryScreen();  // a give under way goes back to its giver
    CloseMenu(MENU_INVENTORY);
    CloseMenu(MENU_STATISTICS);
    SetScenePhase(s, PHASE_LEAVE);
    if (s->handler) s->handler(s);
    remove_all_avatars(s);
    free_scene_list(s, s->sectors);
    free_scene_keys(s);
    free_scene_list(s, s->places);
    free_scene_list(s, s->exits);
    free_scene_list(s, s->notes);
    free_scene_list(s, s->triplines);
    free_scene_panorama(s);
    MemFree(hScene);
    hScene = -1;
    free_level();
  }
  // The next scene is asked for with a party again.
  SceneRequest.withoutParty = 0;
  set_full_resolution();
  sound().stop_all();
  domain_screen().InitDomainTurn(0);
  sound().resume_music();
  g_ending = false;
}

namespace dv {
void reset_scenes() {
  if (hScene >= 0 && dv::mem_ready()) MemFree(hScene);
  hScene = -1;
  SceneRequest = fresh_request();
  fSceneHold = 0;
  fCombatMode = 0;
  SceneViewMode = 0;
  gameClock = frameCounter = 0;
  sceneMusic = ambientSoundSet = 0;
  ambientSoundSwitch = 0;
  lastTriplineSpecial = 0;
  viewer.exitTag = 0;
}
}  // namespace dv

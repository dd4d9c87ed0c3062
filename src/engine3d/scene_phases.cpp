// The phase handlers of the three scene kinds (field battle, adventure
// combat, exploring), the scene clock, and the scene hot keys of a scene
// file's [Keys] section.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "platform/timers.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/popups.h"
#include "ui/regions.h"
#include "ui/ui_hooks.h"

// Both move only in scene_clock_step within this file: gameClock by the ticks that passed,
// frameCounter by one for each call.
int32_t gameClock = 0;
int32_t frameCounter = 0;

namespace {
constexpr int MENU_GAME_ICON = 7;
// The tick reading that the last scene_clock_step took. It starts at 0, so the first step adds the
// whole reading to gameClock.
uint32_t g_last_reading = 0;

// Slots of -1 are empty. The second argument is 0 here, where PhaseCombatEnter passes 2 to the
// same call.
void start_avatars(SCENE* s) {
  for (int16_t a : s->AvatarTable)
    if (a != -1) actors().RunAvatarThink(a, 0);
}
void tick_avatars(SCENE* s) { actors().TickSceneAvatars(s->AvatarTable, SCENE_AVATARS); }

void register_hot_keys() {
  if (ui_hooks().register_hot_keys) ui_hooks().register_hot_keys();
}

// The fade a request asked for, then the first clear screen.
void start_fade_and_clear() {
  // Only state 1 fades. Moving on to 2 keeps a later start phase from fading again for the same
  // request, while the clear below happens every time.
  if (iSceneFade == 1) {
    fade_out(500);
    iSceneFade = 2;
  }
  fill_back_buffer(1);
}

// The scene's lists as a leave handler frees and clears them.
void leave_lists(SCENE* s) {
  // Shared by the battle and exploring leave handlers. PhaseCombatLeave does not call it, because
  // the same scene goes on as an exploring one and still needs its avatars and lists.
  destroy_all_avatars(s);
  free_scene_list(s, s->sectors);
  clear_scene_keys(s);
  free_scene_list(s, s->places);
  free_scene_list(s, s->triplines);
  clear_scene_exits(s);
  clear_scene_notes(s);
  link_scene_panorama(-1);
}

// The exploring scene's pick: a click picks up what lies there.
void pick_up_item(int32_t button, int32_t thing, int32_t kind) { items().PickUpItem(button, thing, kind); }

intptr_t adventure_key(intptr_t which, intptr_t) {
  adventures().AdventureKey(static_cast<int>(which));
  return 0;
}
intptr_t behind_view_key(intptr_t, intptr_t) {
  ToggleBehindView();
  return 0;
}

// The hot key of a handle, with its pending press taken; null for -1.
SceneHotKey* take_hot_key(intptr_t handle) {
  if (handle < 0) return nullptr;
  SceneHotKey* hk = scene_hot_key(static_cast<MemHandle>(handle));
  // A record whose keyCode is 0 has no key to take, but it is still returned to the caller.
  if (hk && hk->keyCode) get_key_press(hk->keyCode);
  return hk;
}

intptr_t hot_set_camera(intptr_t handle, intptr_t) {
  if (SceneHotKey* hk = take_hot_key(handle)) {
    // View mode 1 goes with the scripted cameras of SetCamera and MoveCamera; AttachPlayer and
    // ToggleBehindView set it back to 0.
    SceneViewMode = 1;
    set_camera_position(camView, hk->values[0], hk->values[1], hk->values[2], hk->values[3], hk->values[4]);
  }
  return 0;
}
intptr_t hot_move_camera(intptr_t handle, intptr_t) {
  if (SceneHotKey* hk = take_hot_key(handle)) {
    SceneViewMode = 1;
    set_camera_goto(camView, hk->values[0], hk->values[1], hk->values[2], hk->values[3], hk->values[4], 1);
  }
  return 0;
}
intptr_t hot_load_scene(intptr_t handle, intptr_t) {
  if (SceneHotKey* hk = take_hot_key(handle)) {
    char name[24];
    // ParseSceneKey stored the scene name as 24 raw bytes over the number fields, so it is copied
    // out the same way. The forced terminator keeps the string bounded whatever the record holds.
    std::memcpy(name, hk->values, sizeof name);
    name[23] = 0;
    QueueSceneLoad(name, -1, 1);
  }
  return 0;
}
intptr_t hot_attach_player(intptr_t handle, intptr_t) {
  // The record's values are not used; the lookup only has to find the key and take its press.
  if (take_hot_key(handle)) SceneViewMode = 0;
  return 0;
}

// The key named after "KEY_", or 0.
int32_t key_code_of(const char* word) {
  // Skips the four characters of "KEY_", so the caller must have checked that prefix first, as
  // ParseSceneKey does.
  const char* k = word + 4;
  const size_t n = std::strlen(k);
  if (n == 1) {
    // A digit's key code is its own character code. Any other single character is traced and
    // refused with 0.
    if (k[0] >= '0' && k[0] <= '9') return k[0];
    DebugTrace("Undefined key set. \"%s\"\n", word);
    return 0;
  }
  if (!std::strcmp(k, "ESCAPE")) return 0x1B;
  if (k[0] == 'F' && n >= 2 && k[1] >= '1' && k[1] <= '9') {
    // F10 is tested by name before the digit rules, which work only from the first digit. F3 gives
    // 0x70 + 2 = 0x72.
    if (!std::strcmp(k, "F10")) return 0x79;
    if (n == 2) return 0x70 + (k[1] - '1');
    if (n == 3 && k[1] != '1') return 0x70 + (k[1] - '1');
  }
  return 0;
}
}  // namespace

void scene_clock_step() {
  // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
  // 32 ticks. Time that passes without a step is not lost but arrives in one piece at the next
  // call.
  const uint32_t now = get_ticks();
  gameClock += static_cast<int32_t>(now - g_last_reading);
  frameCounter += 1;
  g_last_reading = now;
}

// ---- kind 0: field battle ----
void PhaseBattleEnter(SCENE* s) {
  scene_clock_step();
  // The layer pushed here is popped at the end of PhaseBattleLeave, and the game icon menu opened
  // below is closed there too, so the two handlers must stay in step.
  push_region_layer();
  register_hot_keys();
  set_pick_callback(PICK_THING, nullptr);
  set_lens_factor(12);
  battles().BattleSceneStart();
  bind_scene_keys(s);
  OpenMenu(MENU_GAME_ICON);
  // A stack of -1 means that side brings no units. start_avatars walks the table after both calls,
  // so whatever they have put there gets its first think as well.
  if (SceneRequest.firstStack != -1) battles().MakeBattleUnits(SceneRequest.firstStack);
  if (SceneRequest.secondStack != -1) battles().MakeBattleUnits(SceneRequest.secondStack);
  start_avatars(s);
  SetScenePhase(s, PHASE_RUN);
  redraw_cursor();
}

void PhaseBattleLeave(SCENE* s) {
  // The battle's view steps end with it.
  iViewSteps = 0;
  // The menu is closed and the battle service ended before leave_lists frees the scene's data; the
  // region layer goes last, mirroring the enter handler.
  CloseMenu(MENU_GAME_ICON);
  battles().BattleSceneEnd();
  leave_lists(s);
  sound().stop_all();
  init_mouse("DAGGER");
  pop_region_layer();
}

void PhaseBattlePause(SCENE* s) { tick_avatars(s); }

void PhasePrepare(SCENE* s) {
  SetScenePhase(s, PHASE_START);
  // The handler is read after the phase change, so the one now in place runs in this same call
  // instead of waiting for the next frame. A null handler is skipped.
  if (s->handler) s->handler(s);
}

void PhaseBattleStart(SCENE* s) {
  // The battle keeps the palette in force when it was asked for.
  scene_clock_step();
  // The cleared buffer is presented before the run phase is set, so the screen is blank by the
  // time the first battle frame draws. PhaseCombatStart uses this handler as well.
  start_fade_and_clear();
  present_frame();
  SetScenePhase(s, PHASE_RUN);
  if (s->handler) s->handler(s);
}

void PhaseBattleRun(SCENE* s) {
  // The frame may end or replace the scene, so s must not be touched again until the check below
  // has passed. The clock steps afterwards, which means BattleFrame still sees the time of the
  // previous step.
  battles().BattleFrame();
  if (current_scene() != s) return;
  scene_clock_step();
  tick_avatars(s);
}

// ---- kind 1: adventure combat ----
void PhaseCombatEnter(SCENE* s) {
  scene_clock_step();
  // Set before BeginCombatPhase and cleared only after EndCombatPhase, so both calls run with
  // combat mode on.
  fCombatMode = 1;
  adventures().BeginCombatPhase();
  SetScenePhase(s, PHASE_RUN);
  for (int16_t a : s->AvatarTable)
    if (a != -1) actors().RunAvatarThink(a, 2);
  redraw_cursor();
}

void PhaseCombatLeave(SCENE* s) {
  adventures().EndCombatPhase();
  fCombatMode = 0;
  // The scene turns back into an exploring one and goes straight to the run phase. Passing through
  // PhaseExploreEnter instead would push another region layer and create the combat record and
  // party trail a second time.
  s->kind = SCENE_EXPLORE;
  SetScenePhase(s, PHASE_RUN);
}

void PhaseCombatPause(SCENE* s) {
  tick_avatars(s);
  // Unlike the other two scene kinds, a paused combat also has timers to hold, on each paused
  // frame.
  adventures().HoldCombatTimers();
}

void PhaseCombatPrepare(SCENE* s) { PhasePrepare(s); }
void PhaseCombatStart(SCENE* s) { PhaseBattleStart(s); }

void PhaseCombatRun(SCENE*) {
  scene_clock_step();
  // Avatars are not ticked from here, as the battle and exploring run handlers do; the frame is
  // left wholly to the adventure service.
  adventures().CombatPhaseFrame();
}

// ---- kind 2: exploring ----
void PhaseExploreEnter(SCENE* s) {
  scene_clock_step();
  set_lens_factor(4);
  push_region_layer();
  set_pick_callback(PICK_THING, pick_up_item);
  AdventureService& adv = adventures();
  // Any result but 1 ends the scene at once. No music, keys, trail or party is set up, and the run
  // phase is never set.
  if (adv.CreateCombatRecord() != 1) {
    EndScene();
    redraw_cursor();
    return;
  }
  sound().play_music(sceneMusic);
  set_view_margins(0, 0, 0, 0);
  sound().set_sound_radii(300, 1000);
  register_hot_keys();
  OpenMenu(MENU_GAME_ICON);
  // The third argument reaches adventure_key as its command number, 0 to 5. V has its own handler,
  // which ignores both arguments.
  bind_key(0xDD, adventure_key, 0, 0);
  bind_key(0xDB, adventure_key, 1, 0);
  bind_key('0', adventure_key, 2, 0);
  bind_key('E', adventure_key, 3, 0);
  bind_key('V', behind_view_key, 0, 0);
  bind_key('S', adventure_key, 4, 0);
  bind_key('I', adventure_key, 5, 0);
  bind_scene_keys(s);
  // Freed by PhaseExploreLeave, along with the combat record made above.
  adv.CreatePartyTrail();
  if (SceneRequest.firstStack != -1) {
    DomainScreen& map = domain_screen();
    // The first unit that has an avatar leads. With avatars -1, 3 and 5 along the stack, the first
    // unit is passed over, 3 joins as leader and 5 as a follower.
    bool leader = true;
    int unit = SceneRequest.firstStack;
    // The count stops a unit chain that loops back on itself after 1000 steps.
    for (int guard = 0; unit != -1 && guard < 1000; ++guard, unit = map.NextUnitInStack(unit)) {
      const int avatar = map.UnitAvatar(unit);
      if (avatar < 0) continue;
      actors().JoinParty(avatar, leader);
      leader = false;
    }
  }
  start_avatars(s);
  adv.EnterCombatIfHostiles();
  // Meeting hostiles can change the current scene; setting the run phase on s after that would act
  // on a scene that is no longer current.
  if (current_scene() != s) return;
  SetScenePhase(s, PHASE_RUN);
  redraw_cursor();
}

void PhaseExploreLeave(SCENE* s) {
  AdventureService& adv = adventures();
  // The party is settled first, while its avatars, trail and combat record still exist; the calls
  // below free all three.
  adv.SettlePartyUnits(SceneRequest.firstStack);
  adv.FreePartyTrail();
  adv.FreeCombatRecord();
  leave_lists(s);
  CloseMenu(MENU_GAME_ICON);
  // PhaseExploreEnter set the radii to 300 and 1000 for the time spent in the scene.
  sound().set_sound_radii(100, 200);
  pop_region_layer();
}

void PhaseExplorePause(SCENE* s) { tick_avatars(s); }

void PhaseExploreStart(SCENE* s) {
  scene_clock_step();
  // An empty name keeps the palette in force. Otherwise the palette must be loaded first, because
  // init_shade_table builds missing tables from the colours loaded at that moment.
  if (s->paletteName[0]) {
    load_palette(s->paletteName);
    init_shade_table(s->paletteName);
  }
  start_fade_and_clear();
  scenes().RestoreViewSteps();
  present_frame();
  SetScenePhase(s, PHASE_RUN);
  if (s->handler) s->handler(s);
  fRedrawPanels = 1;
}

void PhaseExploreRun(SCENE* s) {
  scene_clock_step();
  // The viewer moves before the view is updated, so this frame already shows the new position.
  move_viewer(read_move_keys());
  scene_view_update();
  scene_ambient_switch();
  AdventureService& adv = adventures();
  // The adventure ends when no party member is left standing; the command
  // line's scene is walked without one.
  if (!SceneRequest.withoutParty && !adv.AnyPartyMemberActive()) {
    adv.EndAdventure(0);
  } else {
    if (s->openingDialog != NO_TEXT) {
      // The text is copied and the field cleared before the box opens, so the dialog appears once
      // only, even if another frame runs while the box is up.
      const int32_t text = s->openingDialog;
      s->openingDialog = NO_TEXT;
      ShowTextBox(text, 0);
    }
    // A frame that answers a tripline leaves out the trail, avatar and party steps; they resume on
    // the next frame. The trigger is cleared whether or not it has a text.
    if (lastTriplineSpecial != 0) {
      const int32_t text = scene_tripline_lookup(s, lastTriplineSpecial);
      lastTriplineSpecial = 0;
      if (text != NO_TEXT) ShowTextBox(text, 1u << 22);
    } else {
      adv.StepPartyTrail();
      tick_avatars(s);
      adv.PartyExploreFrame();
    }
  }
  // The request is taken only in a multiplayer game; elsewhere the first test fails and
  // TakeEndAdventureRequest is not called.
  if (net_session().IsMultiPlayerGame() && net_session().TakeEndAdventureRequest()) adv.EndAdventure(0);
}

// Mode 0 becomes 3 and any other mode becomes 0, so the key also leaves a scripted camera's mode
// 1.
void ToggleBehindView() { SceneViewMode = SceneViewMode == 0 ? 3 : 0; }

namespace {
// The hot-key commands and what a press runs.
struct HotKeyCommand {
  const char* name;
  RegionHandler handler;
};
// ParseSceneKey tests for the same four names, so a new command needs an entry here and a branch
// there. Matching is exact, including case.
constexpr HotKeyCommand HOT_KEY_COMMANDS[] = {{"SetCamera", hot_set_camera},
                                              {"MoveCamera", hot_move_camera},
                                              {"LoadScene", hot_load_scene},
                                              {"AttachPlayer", hot_attach_player}};
}  // namespace

RegionHandler scene_key_handler(const SceneHotKey& hk) {
  for (const HotKeyCommand& c : HOT_KEY_COMMANDS)
    if (!std::strcmp(hk.command, c.name)) return c.handler;
  // Null tells the caller that the record's command has no handler, as with a blank or
  // unrecognized one.
  return nullptr;
}

// Fills the record from one line of the [Keys] section. "KEY_F3 SetCamera 10 20 30 0 64 0" gives
// keyCode 0x72 and the values 10, 20, 30, 0, 64. keyCode is set only when the command and its
// arguments are accepted, so it tells a usable record from a refused one, even where the names
// were filled in.
void ParseSceneKey(SceneHotKey* hk, const char* line) {
  *hk = SceneHotKey{};
  char key[80] = {0};
  int used = 0;
  // %n stores how many characters were read, which is where the rest of the line begins. The width
  // 79 leaves room for the terminator.
  if (std::sscanf(line, "%79s%n", key, &used) != 1) return;
  if (std::strncmp(key, "KEY_", 4) != 0) return;
  const int32_t code = key_code_of(key);
  if (!code) return;
  const char* rest = line + used;
  while (*rest == ' ' || *rest == '\t') ++rest;
  char command[80] = {0};
  int cused = 0;
  if (std::sscanf(rest, "%79s%n", command, &cused) != 1) {
    DebugTrace("WARNING! Incomplete key definition.\n");
    hk->keyCode = 0;
    return;
  }
  const char* args = rest + cused;
  bool takes = false;
  if (!std::strcmp(command, "SetCamera") || !std::strcmp(command, "MoveCamera")) {
    long v[6];
    const bool set = command[0] == 'S';
    // Six numbers must be present for the line to be accepted, but only the first five are kept.
    if (std::sscanf(args, "%ld %ld %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6) {
      for (int i = 0; i < 5; ++i) hk->values[i] = static_cast<int32_t>(v[i]);
      takes = true;
    } else {
      DebugTrace(set ? "WARNING! Bad arguments for SetCamera \"%s\"\n" : "WARNING! Bad arguments for MoveCamera \"%s\"\n",
                 line);
    }
  } else if (!std::strcmp(command, "LoadScene")) {
    // Zeroed first because all 24 bytes are copied into the record, not just the name. Longer
    // names are cut to 23 characters.
    char name[24] = {0};
    if (std::sscanf(args, "%23s", name) == 1) {
      std::memcpy(hk->values, name, sizeof name);
      takes = true;
    } else {
      DebugTrace("WARNING! Bad arguments for LoadScene \"%s\"\n", line);
    }
  } else if (!std::strcmp(command, "AttachPlayer")) {
    takes = true;
  } else {
    DebugTrace("WARNING! Hot Key function \"%s\" not recognized\n", command);
    DebugTrace("         Key commands available:\n");
    DebugTrace("         SetCamera\n");
    DebugTrace("         MoveCamera\n");
    DebugTrace("         LoadScene\n");
  }
  if (takes) hk->keyCode = code;
  // The record keeps the names cut to its fields.
  std::snprintf(hk->keyName, sizeof hk->keyName, "%.*s", static_cast<int>(sizeof hk->keyName) - 1, key);
  std::snprintf(hk->command, sizeof hk->command, "%.*s", static_cast<int>(sizeof hk->command) - 1, command);
}

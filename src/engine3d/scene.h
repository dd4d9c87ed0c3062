// Scenes: a level plus what the game adds to it (avatars, hot keys, exits,
// places, notes, dialog lines, music, ambient sound, palette and sky), read
// from a scene file "scenes\<name>.scn" into the one SCENE object, and the
// scene manager that turns a scene request into a running scene, runs its
// phase handlers every frame and ends it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/mem.h"
#include "ui/regions.h"

constexpr int32_t SCENE_AVATARS = 800;
// Text id that means "no text".
constexpr int32_t NO_TEXT = 21;
// The most entries a list section may ask for (larger counts are cut).
constexpr int32_t SCENE_LIST_MAX = 1000;

struct SCENE;
using ScenePhaseHandler = void (*)(SCENE* scene);

// One list of a scene: its count and the pool block of its entries.
struct SceneList {
  int16_t count;
  MemHandle handle;
};

struct SCENE {
  int16_t AvatarTable[SCENE_AVATARS];
  int16_t combatRecord;
  int16_t versionMajor, versionMinor;
  ScenePhaseHandler handler;
  uint8_t kind;
  uint8_t phase;
  SceneList sectors, places, keys, exits, notes;
  MemHandle panorama;
  SceneList triplines;
  char demoName[18];
  int32_t openingDialog;
  char paletteName[20];
  char sceneName[20];
};

#pragma pack(push, 1)
struct SceneSector {
  int32_t value;
  char name[9];
};
static_assert(sizeof(SceneSector) == 13);
struct ScenePlace {
  int32_t thing;
  int16_t kind, altKind, farKind;
  char name[9];
};
static_assert(sizeof(ScenePlace) == 19);
struct SceneExit {
  int32_t tag;
  char name[9];
};
static_assert(sizeof(SceneExit) == 13);
struct SceneNote {
  uint8_t key;
  int32_t text;
};
static_assert(sizeof(SceneNote) == 5);
struct SceneTripline {
  int32_t special, text, shown;
};
static_assert(sizeof(SceneTripline) == 12);
#pragma pack(pop)

// A [Keys] line. The reader fills it; the scene's enter handler binds it in
// the region layer the scene plays in (the layer it pushes), over whatever
// the scene bound there itself, and the leave handler gives the key back
// before that layer goes.
struct SceneHotKey {
  int32_t values[6];
  int32_t keyCode;  // the line's key; 0 when the line binds nothing
  bool bound;       // the key is taken over in the scene's layer
  RegionBinding saved;
  char command[20];
  char keyName[15];
};

// The hot key of a block (null for a bad handle). The pool's blocks are
// aligned to 4 bytes, the hot key (which holds a handler) to 8: its block
// is allocated with room to align it.
SceneHotKey* scene_hot_key(MemHandle handle);
MemHandle alloc_scene_hot_key();

enum SceneKind : uint8_t { SCENE_BATTLE = 0, SCENE_COMBAT = 1, SCENE_EXPLORE = 2 };
enum ScenePhase : uint8_t {
  PHASE_ENTER = 0,
  PHASE_LEAVE = 1,
  PHASE_PAUSE = 2,
  PHASE_PREPARE = 3,
  PHASE_START = 4,
  PHASE_RUN = 5,
};

// The fade state of a request is iSceneFade (platform/app.h).
struct SceneRequestRecord {
  uint8_t loadPending;
  char name[24];
  int32_t selector;
  int16_t firstStack;
  int16_t secondStack;
  int8_t variant;
  uint8_t kind;
  uint8_t sceneRealm;
  uint8_t secondRealm;
  uint8_t loadingPanel;
  // The scene of the command line: walked without a party, it does not end
  // for want of one. Cleared when the scene ends.
  uint8_t withoutParty;
};
extern SceneRequestRecord SceneRequest;

// The one SCENE (-1: none) and its pointer (null: none).
extern MemHandle hScene;
SCENE* current_scene();

extern int32_t fSceneHold;
extern int32_t fCombatMode;
extern uint8_t SceneViewMode;
// Scene time.
extern int32_t gameClock;
extern int32_t frameCounter;
// Set by the scene file, kept from scene to scene.
extern int16_t sceneMusic;
extern int16_t ambientSoundSet;
extern int32_t ambientSoundSwitch;

extern ScenePhaseHandler ScenePhaseTable[3][6];

// The scene manager.
void QueueSceneLoad(const char* name, int32_t selector, int32_t fade);
void RunSceneManager();
int32_t StartScene(const char* name, int32_t selector);
int32_t LoadStackAvatars(SCENE* scene, int32_t unit);
void EndScene();
void SetScenePhase(SCENE* scene, uint8_t phase);
// The camera after the viewer by SceneViewMode, and the ambient switch by
// the sector of the viewer or the camera.
void scene_view_update();
void scene_ambient_switch();
// Adds the per-frame tasks of the sector movers and the light clock.
void add_level_tasks();
// The palette the 3D view is drawn under (colour 1 black, the automap's
// colours light); the scenes name it in their [Pallet] section.
inline constexpr const char* LEVEL_PALETTE = "level";
// The shade and blend tables of the default palette, built (or read) once
// before the first level is drawn.
void ensure_view_tables();

// The scene file.
void reset_scene(SCENE* scene);
void load_scene_file(SCENE* scene, const char* name, int32_t selector);
void read_scene_file(SCENE* scene, const char* name, int32_t selector);
const char* scene_exit_lookup(SCENE* scene, int32_t tag);
int32_t scene_tripline_lookup(SCENE* scene, int32_t special);
int32_t scene_note_text(SCENE* scene, int32_t key);
int32_t NextAvatarId();
void remove_all_avatars(SCENE* scene);
void destroy_all_avatars(SCENE* scene);
void free_scene_list(SCENE* scene, SceneList& list);
void free_scene_keys(SCENE* scene);
void clear_scene_exits(SCENE* scene);
void clear_scene_notes(SCENE* scene);
void clear_scene_keys(SCENE* scene);
// Binds the scene's hot keys in the live region layer (the enter handlers,
// once their layer is pushed and their own keys are bound).
void bind_scene_keys(SCENE* scene);
void free_scene_panorama(SCENE* scene);
// The sky's panorama link: the scene's block, or -1 for the default sky.
void link_scene_panorama(MemHandle panorama);
void LoadAutoAIAvatars(SCENE* scene);
void scene_pick_callback(int32_t button, int32_t thing, int32_t kind);
// When the thing stands for one of the scene's places, queues that place's
// scene (entered by the side the viewer faces) and answers true.
bool pick_scene_place(SCENE* scene, int32_t thing);
// Marks every avatar that is not dead on the automap (colour 127).
void scene_automap_overlay();
// The automap's overlay: installed at start-up, called while it draws.
extern void (*automap_overlay)();
void install_scene_automap_overlay();
// Where the overlay marks go; the automap installs its marker here.
extern void (*automap_mark_thing)(int32_t thing, int32_t colour);
// The automap's shown state cycled and its zoom stepped, as [Map] asks.
extern void (*scene_cycle_automap)(int32_t value);
extern void (*scene_zoom_automap)(int32_t step);
extern int32_t (*scene_automap_shown)();

// Scene phases and hot keys.
void scene_clock_step();
void PhaseBattleEnter(SCENE*);
void PhaseBattleLeave(SCENE*);
void PhaseBattlePause(SCENE*);
void PhasePrepare(SCENE*);
void PhaseBattleStart(SCENE*);
void PhaseBattleRun(SCENE*);
void PhaseCombatEnter(SCENE*);
void PhaseCombatLeave(SCENE*);
void PhaseCombatPause(SCENE*);
void PhaseCombatPrepare(SCENE*);
void PhaseCombatStart(SCENE*);
void PhaseCombatRun(SCENE*);
void PhaseExploreEnter(SCENE*);
void PhaseExploreLeave(SCENE*);
void PhaseExplorePause(SCENE*);
void PhaseExploreStart(SCENE*);
void PhaseExploreRun(SCENE*);
// Fills a hot key from its [Keys] line; bind_scene_keys binds it.
void ParseSceneKey(SceneHotKey* key, const char* line);
// The handler a hot key's command runs, or null.
RegionHandler scene_key_handler(const SceneHotKey& key);
void ToggleBehindView();

namespace dv {
// Back to no scene, no request and the start values (tests).
void reset_scenes();
}  // namespace dv

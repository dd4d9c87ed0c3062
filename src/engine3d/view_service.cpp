#include "engine3d/view_service.h"

#include <cstring>
#include <string>

#include "engine3d/automap.h"
#include "engine3d/level.h"
#include "engine3d/movers.h"
#include "engine3d/render.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"

#include "platform/app.h"
#include "platform/seams.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "ui/popups.h"

void ViewScenes::RunSceneManager() { ::RunSceneManager(); }

void ViewScenes::InitShadeTable(const char* palette) { init_shade_table(palette); }

// Drawing never moves the level: the movers step only through their frame
// tasks, so a battle (which has none) keeps its doors and lifts still and a
// second drawing in one frame steps nothing.
void ViewScenes::RenderView(int flags) {
  if (!level_loaded) return;
  render_view(flags);
}

void ViewScenes::DispatchViewPick() { dispatch_view_pick(); }

int ViewScenes::QueueSceneLoad(const char* scene, int player_start, int fade) {
  // A field battle's scene takes its two armies from the battle request,
  // the variant left to the chooser and the arriving army's realm.
  if (scene && !std::strncmp(scene, "batl", 4)) {
    SceneRequest.kind = SCENE_BATTLE;
    SceneRequest.firstStack = BattleArmies.home;
    SceneRequest.secondStack = BattleArmies.enemy;
    SceneRequest.variant = BattleSceneVariant;
    SceneRequest.sceneRealm = static_cast<uint8_t>(BattleSceneRealm);
    SceneRequest.secondRealm = 0;
  }
  ::QueueSceneLoad(scene, player_start, fade);
  return 0;
}

void ViewScenes::StopMoverSounds() { stop_mover_sounds(); }

void ViewScenes::RegisterThingKinds() { register_ttypes(TTypes, TTYPE_ROW_SIZE, TTYPE_ROWS); }

void ViewScenes::SetPlaceholderThingTypes(const int32_t* markers, int value, int kind_a, int kind_b) {
  set_placeholder_thing_types(markers, value, kind_a, kind_b);
}

void ViewScenes::SetQuestThingType(int kind) { set_quest_thing_type(kind); }

void ViewScenes::InstallAutomapOverlay() { install_scene_automap_overlay(); }

// The level of the command line: entered on its first player start, with
// the movers and the light clock running every frame, and the view live so
// that the frame tick draws it. It is drawn under the scenes' own palette
// when the installation has one, else under the start palette.
void ViewScenes::EnterStartLevel(const char* level) {
  ensure_view_tables();
  const std::string col = std::string("graphics\\") + LEVEL_PALETTE + ".col";
  if (LocateFile(col.c_str()) == 0) {
    load_palette(LEVEL_PALETTE);
    init_shade_table(LEVEL_PALETTE);
  }
  enter_level(level, -1);
  add_level_tasks();
  fViewLive = 1;
}

void ViewScenes::QueueStartScene(const char* scene) {
  SceneRequest.kind = SCENE_EXPLORE;
  SceneRequest.firstStack = SceneRequest.secondStack = -1;
  SceneRequest.withoutParty = 1;
  ::QueueSceneLoad(scene, -1, 0);
}

// The realm map is the domain screen, not a scene: GameInit's last step
// brings it up, and there is no scene file to queue for it.
void ViewScenes::QueueWorldMap() {}

// The hot key passes the greatest squared distance (10000: 100 map units).
void ViewScenes::UseLineInView(int reach) { use_line_in_view(reach); }

void ViewScenes::CycleAutomap(int value) { cycle_automap(value); }

void ViewScenes::ZoomAutomap(int step) { zoom_automap(step); }

void ViewScenes::ResolutionChanged(int full) { automap_resolution_changed(full); }

void ViewScenes::GetViewMargins(int* left, int* right, int* top, int* bottom) {
  int32_t l, r, t, b;
  get_view_margins(&l, &r, &t, &b);
  if (left) *left = l;
  if (right) *right = r;
  if (top) *top = t;
  if (bottom) *bottom = b;
}

void ViewScenes::SetViewMargins(int left, int right, int top, int bottom) {
  set_view_margins(left, right, top, bottom);
}

// The view window was set anew (a scene load, the fade-in at a frame's end):
// the player's shrink steps are applied to it again.
void ViewScenes::RestoreViewSteps() { ::RestoreViewSteps(); }

void ViewScenes::ResizeView(int width, int height) { resize_view(width, height); }

void ViewScenes::SetAutoDetail(int on) { viewerAutoDetail = on ? 1 : 0; }

int ViewScenes::ThingKindNameText(int kind) { return kind >= 0 && kind < TTYPE_ROWS ? kind_row_text(TTypes[kind]) : 0; }

int ViewScenes::HoldScene(int holds) {
  const int before = (fSceneHold ? 1 : 0) | (fMotionHold ? 2 : 0);
  fSceneHold = holds & 1;
  fMotionHold = (holds & 2) ? 1 : 0;
  return before;
}

ViewScenes& engine_view_scenes() {
  static ViewScenes s;
  return s;
}

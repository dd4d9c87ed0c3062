// The 3D scene engine as the rest of the game calls it: the scene manager
// and the view each frame, scene loads, the view window's size and margins,
// the automap and use keys, and its start-up work. NullScenes is the game
// without 3D scenes: nothing runs or draws, margins read as 0 and the view
// keeps the logical screen's size.
#pragma once
#include <cstdint>

class SceneService {
 public:
  virtual ~SceneService() = default;
  // Each frame outside the realm map: the scene manager, then (while the view
  // is live) the view, then the pick under the pointer.
  virtual void RunSceneManager() = 0;
  virtual void RenderView(int flags) = 0;
  virtual void DispatchViewPick() = 0;
  // Queues a scene load (player start -1: the scene's own); its result.
  virtual int QueueSceneLoad(const char* scene, int player_start, int fade) = 0;
  // Start-up inside InitGameMenus: mover sounds stopped, thing kinds
  // registered, the world map's marker things, the automap overlay; then the
  // start level entered (with its tasks) or the realm map scene queued.
  virtual void StopMoverSounds() = 0;
  virtual void RegisterThingKinds() = 0;
  virtual void SetPlaceholderThingTypes(const int32_t* markers, int value, int kind_a, int kind_b) = 0;
  // The thing kind of the scene's quest item (its automap marker).
  virtual void SetQuestThingType(int kind) = 0;
  virtual void InstallAutomapOverlay() = 0;
  virtual void EnterStartLevel(const char* level) = 0;
  virtual void QueueWorldMap() = 0;
  // The command line's start scene (option S): queued as an exploring scene
  // without stacks.
  virtual void QueueStartScene(const char* scene) = 0;
  // The hot keys: M cycles the automap, numeric + and - zoom it, space uses
  // the line in front (reach).
  virtual void CycleAutomap(int value) = 0;
  virtual void ZoomAutomap(int step) = 0;
  virtual void UseLineInView(int reach) = 0;
  // The view window: its margins (read and set by the shrink steps), the
  // steps applied again after a scene load, and its size after a change of
  // the logical screen.
  virtual void GetViewMargins(int* left, int* right, int* top, int* bottom) = 0;
  virtual void SetViewMargins(int left, int right, int top, int bottom) = 0;
  virtual void RestoreViewSteps() = 0;
  virtual void ResizeView(int width, int height) = 0;
  // The automap's scale and origin and the viewer's resolution follow a
  // change to full (1) or half (0) resolution.
  virtual void ResolutionChanged(int full) = 0;
  // Builds the shade and blend tables for a palette.
  virtual void InitShadeTable(const char* palette) = 0;
  // A full-screen menu holds the scene while it covers the view: bit 0 the
  // scene (its phase handlers, movers and pending loads), bit 1 the
  // viewer's motion. Returns the holds in force before, which the menu
  // gives back when it closes.
  virtual int HoldScene(int holds) = 0;
  // The game option "auto detail": the view drops to half resolution while
  // the viewer moves (1) or never (0).
  virtual void SetAutoDetail(int on) = 0;
  // The name text of a thing kind (its row of the kind table); 0 for a kind
  // outside the table or without a table.
  virtual int ThingKindNameText(int kind) = 0;
};

class NullScenes final : public SceneService {
 public:
  void RunSceneManager() override {}
  void RenderView(int) override {}
  void DispatchViewPick() override {}
  int QueueSceneLoad(const char*, int, int) override { return 0; }
  void StopMoverSounds() override {}
  void RegisterThingKinds() override {}
  void SetPlaceholderThingTypes(const int32_t*, int, int, int) override {}
  void SetQuestThingType(int) override {}
  void InstallAutomapOverlay() override {}
  void EnterStartLevel(const char*) override {}
  void QueueWorldMap() override {}
  void CycleAutomap(int) override {}
  void ZoomAutomap(int) override {}
  void UseLineInView(int) override {}
  void GetViewMargins(int*, int*, int*, int*) override {}
  void SetViewMargins(int, int, int, int) override {}
  void RestoreViewSteps() override {}
  void ResizeView(int, int) override {}
  void ResolutionChanged(int) override {}
  void InitShadeTable(const char*) override {}
  int HoldScene(int) override { return 0; }
  void SetAutoDetail(int) override {}
  int ThingKindNameText(int) override { return 0; }
  void QueueStartScene(const char* scene) override {}
};

SceneService& scenes();
// Installs the scene engine (nullptr: NullScenes); returns the one before.
SceneService* set_scenes(SceneService* impl);
// Whether a scene engine (or a recorder) is installed.
bool scenes_installed();

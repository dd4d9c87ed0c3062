// The 3D scene engine as the rest of the game reaches it through
// SceneService: the scene manager and the frame's render, the view pick,
// scene loads, the start-up work (thing kinds, marker things, the quest
// kind, the automap's avatar overlay, the level of the command line), the
// use key and the view window's margins and size.
#pragma once
#include "platform/services/scenes.h"

class ViewScenes : public SceneService {
 public:
  void RunSceneManager() override;
  void InitShadeTable(const char* palette) override;
  void RenderView(int flags) override;
  void DispatchViewPick() override;
  int QueueSceneLoad(const char* scene, int player_start, int fade) override;
  void StopMoverSounds() override;
  void RegisterThingKinds() override;
  void SetPlaceholderThingTypes(const int32_t* markers, int value, int kind_a, int kind_b) override;
  void SetQuestThingType(int kind) override;
  void InstallAutomapOverlay() override;
  void EnterStartLevel(const char* level) override;
  void QueueStartScene(const char* scene) override;
  void QueueWorldMap() override;
  void UseLineInView(int reach) override;
  void CycleAutomap(int value) override;
  void ZoomAutomap(int step) override;
  void ResolutionChanged(int full) override;
  void GetViewMargins(int* left, int* right, int* top, int* bottom) override;
  void SetViewMargins(int left, int right, int top, int bottom) override;
  void RestoreViewSteps() override;
  void ResizeView(int width, int height) override;
  int HoldScene(int holds) override;
  void SetAutoDetail(int on) override;
  int ThingKindNameText(int kind) override;
};

// The one instance the shell installs.
ViewScenes& engine_view_scenes();

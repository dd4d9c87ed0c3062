// The 3D view as the rest of the game reaches it through SceneService: the
// frame's render (with the movers' step), the view pick, the use key, the
// automap keys and the view window's margins and size. The scene manager's
// own calls stay those of NullScenes until it is built.
#pragma once
#include "platform/services/scenes.h"

class ViewScenes : public NullScenes {
 public:
  void RenderView(int flags) override;
  void DispatchViewPick() override;
  void UseLineInView(int reach) override;
  void CycleAutomap(int value) override;
  void ZoomAutomap(int step) override;
  void StopMoverSounds() override;
  void ResolutionChanged(int full) override;
  void GetViewMargins(int* left, int* right, int* top, int* bottom) override;
  void SetViewMargins(int left, int right, int top, int bottom) override;
  void ResizeView(int width, int height) override;
};

// The one instance the shell installs.
ViewScenes& engine_view_scenes();

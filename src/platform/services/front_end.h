// The front-end screens that are not built yet, as the shell and the main
// menu call them. NullFrontEnd is the game without them: no intro, no
// credits, the multiplayer button does nothing beyond its flash.
#pragma once
#include <cstdint>

class FrontEndScreens {
 public:
  virtual ~FrontEndScreens() = default;
  // The intro movies at start (unless skipped).
  virtual void PlayIntro() = 0;
  // Credits shown by the quit dialog's third button before the program ends.
  virtual void ShowCredits() = 0;
  // The main menu's multiplayer button (a region handler's result).
  virtual intptr_t OpenMultiPlayerMenu() = 0;
  // The villain's cut scene n (1..3): palette, animation with its sound cues
  // and story text; returns when it ends.
  virtual void PlayCutScene(int n) = 0;
  // The keep-playing screen once the home realm's score passed the victory
  // score; the game goes on afterwards.
  virtual void ShowKeepPlaying() = 0;
};

class NullFrontEnd : public FrontEndScreens {
 public:
  void PlayIntro() override {}
  void ShowCredits() override {}
  intptr_t OpenMultiPlayerMenu() override { return 0; }
  void PlayCutScene(int) override {}
  void ShowKeepPlaying() override {}
};

FrontEndScreens& front_end();
// Installs the front-end screens (nullptr: NullFrontEnd); returns the one before.
FrontEndScreens* set_front_end(FrontEndScreens* impl);

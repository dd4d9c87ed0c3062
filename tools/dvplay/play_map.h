// The realm map as dvplay runs it. Nobody watches: the screens shown over the
// map (notices, cards, the main panel, the realm's fall, the defeat) pass at
// once, and a modal wait's pass answers the join prompt with no. A run that
// answers panels itself (the field battles' prompts, the network battle's
// battlefield choice) sets `idle`, which then is the pass.
#pragma once
#include <functional>

#include "domain/realm_map.h"
#include "gamestate/domain_turn.h"

class PlayMap final : public NoScreensOverTheMap<RealmMap> {
 public:
  std::function<void()> idle;
  void IdleTick() override {
    if (idle)
      idle();
    else
      DeclineJoinPrompt();
  }
};

// The one dvplay installs in place of the shell's at start.
PlayMap& play_map();

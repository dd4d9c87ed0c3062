// Game-state tests on a copy of the whole demo installation: pictures,
// fonts and texts load as in the game, the initial game is loaded and the
// domain turn and screen start from their defaults.
#pragma once
#include <gtest/gtest.h>

#include "domain/domain_phases.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/world.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"

class DemoInstall : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    reset_services();
    dv::reset_domain_turn_state();
    dv::reset_domain_screen_state();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "/'"), 0);
    LoadInitialGame();
  }
  void TearDown() override {
    MemShutdown();
    dv::reset_domain_turn_state();
    dv::reset_domain_screen_state();
    TempInstall::TearDown();
  }
};

// The action menu's tests: a scratch installation with the demo's palette,
// cursor, texts and die pictures; the initial game with realm 1 at home and
// its ruler acting, no character taking further actions; the game's menu
// table; and a recorder of the sounds the panels play.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "domain/domain_phases.h"
#include "frontend/menu_table.h"
#include "gamestate/charstore.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/services/services.h"
#include "platform/services/sound.h"
#include "realm/actions.h"
#include "testkit/service_bases.h"
#include "testkit/testkit.h"
#include "ui/menu.h"

struct SoundRecorder : testkit::SoundBase {
  std::vector<int> played;
  int32_t play(int32_t id, int32_t, int32_t) override {
    played.push_back(id);
    return 1;
  }
};

class ActionMenuInstall : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"graphics/default.col", "graphics/DAGGER.pcx", "strdat.dat", "UI/DROLL_F.PCX"});
    reset_services();
    dv::reset_domain_turn_state();
    dv::reset_realm_actions_state();
    LoadInitialGame();
    ResetSavedTurnWords();
    ClearEventQueue();
    set_sound(&rec);
    HomeRealm = 1;
    ActingRegent = static_cast<int32_t>(realm[1].regent());
    for (int c = 1; c <= SAVED_CHARACTERS; ++c)
      if (SavedCharacter* sc = StoredCharacter(c)) sc->record[47] = sc->record[48] = sc->record[49] = 0;
    cntModalMenus = 0;
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
  }
  void TearDown() override {
    set_sound(nullptr);
    dv::reset_realm_actions_state();
    dv::reset_domain_turn_state();
    cntModalMenus = 0;
    TempInstall::TearDown();
  }
  SoundRecorder rec;
};

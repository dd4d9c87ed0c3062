// The event dialog: an event posted for the dialog opens menu 4 with its text
// once the domain screen asks for the next one.
#include <string>

#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "gamestate/advisors.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/realm_map.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/services/domain_screen.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/menu_fixture.h"

namespace {

class EventDialog : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    RestoreMenuTable();
    dv::reset_front_end_state();
    dv::reset_domain_turn_state();
    InitGameMenus();
    LoadInitialGame();
    ResetSavedTurnWords();
    ClearEventQueue();
    HomeRealm = 3;
    set_domain_screen(&RealmMapScreen());
  }
  void TearDown() override {
    set_domain_screen(nullptr);
    dv::reset_domain_turn_state();
    UiInstall::TearDown();
  }
};

TEST_F(EventDialog, AnEventForTheDialogOpensItWithItsTextOnce) {
  put_texts({{25, "OK"}});
  ASSERT_GE(PostDomainEvent(2 + EVENT_DIALOG_FLAG, 5, 0, 0), 0);
  ASSERT_TRUE(ShowNextDomainEvent());
  EXPECT_TRUE(IsMenuOpen(MENU_DIALOG1));
  EXPECT_EQ(std::string(ReportText), DomainEventText(0));
  // Shown once: the next call finds nothing waiting.
  CloseMenu(MENU_DIALOG1);
  EXPECT_FALSE(ShowNextDomainEvent());
}

}  // namespace

// The event dialog: an event posted for the dialog opens menu 4 with its text
// once the domain screen asks for the next one.
#include <string>

#include "domain/domain_phases.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "domain/advisors.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "domain/realm_map.h"
#include "testkit/realm_map_base.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/services/domain_screen.h"
#include "platform/services/net_session.h"
#include "testkit/service_bases.h"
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
    set_domain_screen(&testkit::realm_map());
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

// In a network game nobody may hold the others at the next meeting: the
// dialog closes itself 10 seconds after it opened, as a click on OK would.
TEST_F(EventDialog, InANetworkGameTheDialogClosesItselfAfterTenSeconds) {
  struct Network : testkit::NetSessionBase {
    bool network = true;
    bool IsMultiPlayerGame() override { return network; }
  } net;
  set_net_session(&net);
  put_texts({{25, "OK"}});
  for (const bool network : {true, false}) {
    SCOPED_TRACE(network ? "network game" : "single player");
    net.network = network;
    ASSERT_GE(PostDomainEvent(2 + EVENT_DIALOG_FLAG, 5, 0, 0), 0);
    ASSERT_TRUE(ShowNextDomainEvent());
    DrawMenus();
    ASSERT_TRUE(IsMenuOpen(MENU_DIALOG1));
    host::headless()->advance_ms(55 * 170);
    DrawMenus();
    EXPECT_TRUE(IsMenuOpen(MENU_DIALOG1));
    host::headless()->advance_ms(55 * 20);
    DrawMenus();
    EXPECT_EQ(IsMenuOpen(MENU_DIALOG1) != 0, !network);
    if (IsMenuOpen(MENU_DIALOG1)) CloseMenu(MENU_DIALOG1);
  }
  set_net_session(nullptr);
}

// A timed action turn that runs out takes the dialog away at once, and its
// close time with it.
TEST_F(EventDialog, ARunOutActionTurnClosesTheDialog) {
  put_texts({{25, "OK"}});
  ASSERT_GE(PostDomainEvent(2 + EVENT_DIALOG_FLAG, 5, 0, 0), 0);
  ASSERT_TRUE(ShowNextDomainEvent());
  ASSERT_TRUE(IsMenuOpen(MENU_DIALOG1));
  CloseEventDialog();
  EXPECT_FALSE(IsMenuOpen(MENU_DIALOG1));
  CloseEventDialog();  // nothing open: nothing happens
  EXPECT_FALSE(IsMenuOpen(MENU_DIALOG1));
}

}  // namespace

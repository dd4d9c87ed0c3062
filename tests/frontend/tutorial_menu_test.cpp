// The tutorial menu and its choice panel: which game each entry starts and
// at which rules level, and the tutorial page table.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/tutorial_menu.h"
#include "gamestate/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "gamestate/save_screens.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/input.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/menu_fixture.h"

namespace {

class Tutorial : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    RestoreMenuTable();
    dv::reset_front_end_state();
    dv::reset_domain_turn_state();
    InitGameMenus();
    LoadInitialGame();
    ResetSavedTurnWords();
    lRulesLevelWord = 0;
    iMouseButton = 0;
  }
  void TearDown() override {
    dv::reset_domain_turn_state();
    UiInstall::TearDown();
  }
  // An entry of the choice panel (menu 57) chosen from the given set.
  static void choose(int set, int entry) {
    iTutorialChoiceSet = set;
    TutorialMenuHandler((MENU_TUTORIAL_CHOICE << 16) | (2 + entry), 10 + entry);
  }
};

TEST_F(Tutorial, PlayARealmThenAdvancedStartsTheRealmChoiceAtRulesLevelOne) {
  ASSERT_TRUE(WriteInitialConditions());
  iTurn = 9;
  ShowTutorialMenu(0, 0);
  EXPECT_TRUE(IsMenuOpen(MENU_TUTORIAL));
  // P: the choice of rules levels.
  TutorialMenuHandler((MENU_TUTORIAL << 16) | 4, 2);
  EXPECT_FALSE(IsMenuOpen(MENU_TUTORIAL));
  EXPECT_TRUE(IsMenuOpen(MENU_TUTORIAL_CHOICE));
  EXPECT_EQ(iTutorialChoiceSet, 1);
  // A: advanced.
  TutorialMenuHandler((MENU_TUTORIAL_CHOICE << 16) | 3, 11);
  EXPECT_FALSE(IsMenuOpen(MENU_TUTORIAL_CHOICE));
  EXPECT_EQ(lRulesLevelWord, 0x101);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_REALM_CHOICE);
  EXPECT_EQ(iTurn, 0);
  EXPECT_EQ(HomeRealm, 0);
  EXPECT_EQ(fTutorialGame, 0);
  EXPECT_EQ(iGameType, 0);
}

TEST_F(Tutorial, EachRulesLevelEntryGivesItsLevel) {
  ASSERT_TRUE(WriteInitialConditions());
  for (int entry = 0; entry < 3; ++entry) {
    choose(1, entry);
    EXPECT_EQ(lRulesLevelWord, entry | 0x100) << entry;
  }
}

TEST_F(Tutorial, ATutorialGameStartsFromItsFileAtItsTurn) {
  // The expert game is missing: its entry does nothing after its flash.
  iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  choose(0, 2);
  EXPECT_EQ(fTutorialGame, 0);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_OUTSIDE);
  EXPECT_EQ(lRulesLevelWord, 0);
  // The advanced game: its realm, turn 3, the tutorial's site on offer.
  HomeRealm = 6;
  realm[6].set_player_held(1);
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  testkit::write_file(path("tutoradv.sav"), bytes);
  HomeRealm = 0;
  choose(0, 1);
  EXPECT_EQ(fTutorialGame, 1);
  EXPECT_EQ(HomeRealm, 6);
  EXPECT_EQ(iTurn, 3);
  EXPECT_EQ(lRulesLevelWord, 0x101);
  EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_START_TURN);
  EXPECT_STREQ(GameNameText(AdventureSiteTable[0].stem), "tutor");
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[0].realm), 11);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[0].state), 1);
  for (int s = 1; s < SITE_COUNT; ++s) EXPECT_EQ(static_cast<int>(AdventureSiteTable[s].state), 0) << s;
}

TEST_F(Tutorial, ThePageTableAnswersOnlyInsideItsBounds) {
  struct Case {
    int row, page, text;
  };
  for (const Case& c : {Case{2, 0, 4000}, Case{2, 7, 4007}, Case{2, 8, 21}, Case{0, 0, 21}, Case{36, 0, 4122},
                        Case{34, 5, 4118}, Case{42, 0, 21}, Case{-1, 0, 21}, Case{5, 9, 21}, Case{5, -1, 21}}) {
    EXPECT_EQ(GetTutorialPageText(c.row, c.page), c.text) << c.row << "," << c.page;
    EXPECT_EQ(HasTutorialPage(c.row, c.page), c.text != 21 ? 1 : 0) << c.row << "," << c.page;
  }
}

}  // namespace

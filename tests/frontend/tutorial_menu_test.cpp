// The tutorial menu and its choice panel: which game each entry starts and
// at which rules level, and the tutorial page table.
#include <cstdio>
#include <string>
#include <vector>

#include "domain/domain_phases.h"
#include "frontend/hint_panel.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/save_menus.h"
#include "frontend/tutorial_menu.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/rules_level.h"
#include "domain/save_screens.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/picture.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/front_end.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/text.h"
#include "ui/menu_fixture.h"
#include "testkit/service_bases.h"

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
    reset_services();
    dv::reset_hint_panel_state();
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
  // A beginner's game that does not open as a saved game (cut short, or not
  // one at all) leaves its entry inert as well.
  for (const std::string& bad : {std::string("DVSAVE"), std::string(64, '\xff')}) {
    testkit::write_file(path("tutorial.sav"), bad);
    choose(0, 0);
    EXPECT_EQ(fTutorialGame, 0);
    EXPECT_EQ(iDomainPhase, DOMAIN_PHASE_OUTSIDE);
    EXPECT_EQ(lRulesLevelWord, 0);
    EXPECT_EQ(iGameType, 0);
  }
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
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[0].place), 64);
  EXPECT_STREQ(PlaceNameText(AdventureSiteTable[0].place), "The Tutor's Barrow");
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

// Scenario set-ups that have their screens.
struct Scenarios : testkit::AdventuresBase {
  int opened = 0, cleared = 0;
  bool ScenariosAvailable() override { return true; }
  void ClearScenarioSelection() override { ++cleared; }
  void OpenAdventureScenarios() override { ++opened; }
};
struct BattleScenarios : testkit::BattlesBase {
  int opened = 0;
  bool ScenariosAvailable() override { return true; }
  void BattleScenarioScreen() override { ++opened; }
};

TEST_F(Tutorial, TheHintsStepThroughTheirSeriesWithTheButtonTheTextAsksFor) {
  // The hints' mark-up needs the demo's fonts, loaded as the game loads them.
  testkit::run("cp -r '" + testkit::demo_dir() + "/fonts' '" + dir_ + "/'");
  dv::set_picture_loader(nullptr);
  install_picture_type();
  dv::reset_text_state();
  SetFont(2);
  ASSERT_EQ(current_font(), 2);
  put_texts({{3517, "^g00,190,120,260,240^F02First hint.^g05"},
             {3518, "^g00,190,120,260,240^F02Last hint.^g06"},
             {3960, "More"},
             {3961, "Done"}});
  // Q: the quick-start series of two.
  ShowTutorialMenu(0, 0);
  TutorialMenuHandler((MENU_TUTORIAL << 16) | 2, 0);
  ASSERT_TRUE(IsMenuOpen(MENU_HINT_PANEL));
  EXPECT_EQ(iHintText, 3517);
  PaintHintPanel(0, 0);
  MenuItem* button = find_item(MENU_HINT_PANEL, 1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->key, 'M');
  EXPECT_EQ(button->handler, NextHint);
  NextHint(0, 0);
  ASSERT_TRUE(IsMenuOpen(MENU_HINT_PANEL));
  PaintHintPanel(0, 0);
  EXPECT_EQ(find_item(MENU_HINT_PANEL, 1)->key, 'D');
  // The last press closes the panel.
  NextHint(0, 0);
  EXPECT_FALSE(IsMenuOpen(MENU_HINT_PANEL));
}

// The menu's title shows in the panel's title colour (168), not in the
// font's own colours.
TEST_F(Tutorial, TheMenuTitleTakesThePanelsTitleColour) {
  testkit::run("cp -r '" + testkit::demo_dir() + "/fonts' '" + dir_ + "/'");
  dv::set_picture_loader(nullptr);
  install_picture_type();
  dv::reset_text_state();
  put_texts({{3360, "A New Game"}});
  ShowTutorialMenu(0, 0);
  ASSERT_TRUE(IsMenuOpen(MENU_TUTORIAL));
  // The title's place, from the frame's corner (200, 75) + (15, 25).
  constexpr int X0 = 215, Y0 = 90, X1 = 500, Y1 = 140;
  for (int y = Y0; y < Y1; ++y)
    for (int x = X0; x < X1; ++x) BackBuffer[y * SCREEN_W + x] = 0;
  ASSERT_EQ(PaintTutorialMenu(0, 0), 0);
  int title = 0, other = 0;
  for (int y = Y0; y < Y1; ++y)
    for (int x = X0; x < X1; ++x) {
      const uint8_t p = BackBuffer[y * SCREEN_W + x];
      if (p == 168)
        ++title;
      else if (p != 0)
        ++other;
    }
  EXPECT_GT(title, 200);
  EXPECT_GT(title, other);
}

// The battle lesson's five hints, each as the battle asks for it, open the
// hint panel on that text; another text opens nothing.
TEST_F(Tutorial, EveryHintOfTheBattleLessonOpensThePanelOnItsText) {
  FrontEndScreens& fe = SaveMenuPanels();
  for (int text : {3536, 3537, 3538, 3539, 3540, 3541}) {
    if (IsMenuOpen(MENU_HINT_PANEL)) CloseMenu(MENU_HINT_PANEL);
    fe.ShowBattleTutorialHint(text);
    EXPECT_EQ(IsMenuOpen(MENU_HINT_PANEL) != 0, text != 3541) << text;
    if (text != 3541) {
      EXPECT_EQ(iHintText, text);
    }
  }
}

TEST_F(Tutorial, AScenarioSetUpWithoutItsScreenSaysSoAndKeepsTheGame) {
  ASSERT_TRUE(WriteInitialConditions());
  HomeRealm = 7;
  iTurn = 4;
  ShowTutorialMenu(0, 0);
  for (int data : {3, 4}) {
    TutorialMenuHandler((MENU_TUTORIAL << 16) | (2 + data), data);
    EXPECT_EQ(iGameType, 0) << data;
    EXPECT_EQ(HomeRealm, 7) << data;
    EXPECT_EQ(iTurn, 4) << data;
    EXPECT_TRUE(IsMenuOpen(MENU_MESSAGE_LARGE) || IsMenuOpen(MENU_MESSAGE_MEDIUM) || IsMenuOpen(MENU_MESSAGE_SMALL))
        << data;
    EXPECT_TRUE(IsMenuOpen(MENU_TUTORIAL)) << data;
  }
}

TEST_F(Tutorial, TheScenarioSetUpsStartFromTheInitialConditionsWithTheirHintsOnce) {
  ASSERT_TRUE(WriteInitialConditions());
  Scenarios adventures;
  BattleScenarios battles;
  set_adventures(&adventures);
  set_battles(&battles);
  HomeRealm = 7;
  iTurn = 4;
  fTutorialGame = 1;
  ShowTutorialMenu(0, 0);
  TutorialMenuHandler((MENU_TUTORIAL << 16) | 5, 3);
  EXPECT_EQ(iGameType, 2);
  EXPECT_EQ(iTurn, 0);
  EXPECT_EQ(fTutorialGame, 0);
  EXPECT_EQ(adventures.cleared, 1);
  EXPECT_EQ(adventures.opened, 1);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[0].realm), 2);
  EXPECT_EQ(static_cast<int>(AdventureSiteTable[0].place), 54);
  EXPECT_STREQ(PlaceNameText(AdventureSiteTable[0].place), "The Mossgate Barrow");
  EXPECT_FALSE(IsMenuOpen(MENU_TUTORIAL));
  EXPECT_TRUE(IsMenuOpen(MENU_HINT_PANEL));
  EXPECT_EQ(iHintText, 3528);
  // The battle set-up: its screen and its own hints.
  ResetMenus();
  ShowTutorialMenu(0, 0);
  TutorialMenuHandler((MENU_TUTORIAL << 16) | 6, 4);
  EXPECT_EQ(iGameType, 3);
  EXPECT_EQ(battles.opened, 1);
  EXPECT_EQ(iHintText, 3532);
  // A second adventure set-up in the same run shows no hints.
  ResetMenus();
  ShowTutorialMenu(0, 0);
  TutorialMenuHandler((MENU_TUTORIAL << 16) | 5, 3);
  EXPECT_EQ(adventures.opened, 2);
  EXPECT_FALSE(IsMenuOpen(MENU_HINT_PANEL));
}

}  // namespace

// The tutorial's pages over the realm map on the demo installation: which
// page of which step shows, the button its box asks for (more, done) with its
// key, the page turning, and the page that ends the tutorial.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo_fixture.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/world.h"
#include "platform/display.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/services/services.h"
#include "testkit/testkit.h"
#include "ui/regions.h"
#include "ui/text.h"

namespace {

class TutorialStep : public DemoInstall {
 protected:
  void SetUp() override {
    DemoInstall::SetUp();
    del_all_regions();
    fTutorialGame = 1;
    iTurn = 0;
    iTutorialStage = 2;
    iTutorialPage = 0;
  }
  void TearDown() override {
    del_all_regions();
    DemoInstall::TearDown();
  }
  // The key of the page button's region; 0 when there is none.
  static int ButtonKey() {
    int key = 0, n = 0;
    for (const Region& r : Regions)
      if (r.state != REGION_FREE && r.handler == NextTutorialPage) key = r.key, ++n;
    EXPECT_LE(n, 1);
    return key;
  }
  // Shows the step on a blank screen; how many pixels it drew.
  static int Show(int force) {
    std::memset(BackBuffer, 0, sizeof BackBuffer);
    ShowTutorialStep(force);
    int drawn = 0;
    for (uint8_t p : BackBuffer) drawn += p != 0;
    return drawn;
  }
};

TEST_F(TutorialStep, PagesOfTheStepShowWithTheirButtonAndTurn) {
  // Turn 0's first action: eight pages, "more" on all but the last.
  for (int page = 0; page < 8; ++page) {
    ASSERT_EQ(iTutorialPage, page);
    EXPECT_GT(Show(0), 200 * 100) << page;
    EXPECT_EQ(ButtonKey(), page < 7 ? 'M' : 'D') << page;
    fDomainRedraw = 0;
    NextTutorialPage(0, 0);
    EXPECT_EQ(fDomainRedraw, 1);
  }
  // Past the last page nothing is drawn and the button has gone.
  EXPECT_EQ(Show(0), 0);
  EXPECT_EQ(ButtonKey(), 0);
  EXPECT_EQ(fTutorialGame, 1);
}

TEST_F(TutorialStep, StepsWithoutPagesAndLaterStagesShowNothingUnlessForced) {
  struct Case {
    int turn, stage, force;
    bool shown;
  } cases[] = {
      {0, 1, 0, false},  // the administration of turn 0 has no page
      {1, 0, 0, true},   // the report of turn 1 has four
      {1, 5, 0, false},  // stage 5 is past the lessons of the turn ...
      {0, 5, 1, true},   // ... but the chamber forces its step (row 5)
  };
  for (const Case& c : cases) {
    iTurn = c.turn;
    iTutorialStage = c.stage;
    iTutorialPage = 0;
    del_all_regions();
    EXPECT_EQ(Show(c.force) > 0, c.shown) << c.turn << "," << c.stage;
    EXPECT_EQ(ButtonKey() != 0, c.shown) << c.turn << "," << c.stage;
  }
  // Outside a tutorial game nothing shows, even forced.
  fTutorialGame = 0;
  iTurn = 1;
  iTutorialStage = 0;
  EXPECT_EQ(Show(1), 0);
}

TEST_F(TutorialStep, TheLastPageEndsTheTutorialAndTheGameGoesOnFree) {
  fRealmChosen = 0;
  std::memset(AdminButtonLit, 0, sizeof AdminButtonLit);
  std::memset(ActionEnabled, 0, sizeof ActionEnabled);
  AdventureSiteTable[0].stem = NAME_TUTOR_STEM;
  AdventureSiteTable[0].realm = 11;
  AdventureSiteTable[0].place = 64;
  iTurn = 7;
  iTutorialStage = 1;  // row 36: the tutorial's last page
  Show(0);
  EXPECT_EQ(fTutorialGame, 0);
  EXPECT_EQ(fRealmChosen, 1);
  for (int32_t lit : AdminButtonLit) EXPECT_EQ(lit, 1);
  for (int32_t on : ActionEnabled) EXPECT_EQ(on, 1);
  EXPECT_EQ(uint32_t{AdventureSiteTable[0].stem}, static_cast<uint32_t>(NAME_STEM_BASE));
  EXPECT_EQ(int{AdventureSiteTable[0].realm}, 2);
  EXPECT_EQ(int{AdventureSiteTable[0].place}, 54);
  // The box was the last the tutorial showed.
  EXPECT_EQ(Show(0), 0);
}

// Each lesson lights what it teaches: its page's first mark set becomes the
// action bar's set, its second the administration's buttons; a mark past its
// set (action 19, button 6 and up) changes nothing.
TEST_F(TutorialStep, ALessonOffersTheActionsItTeaches) {
  struct Case {
    int turn, stage, page;
    std::vector<int> actions;  // the action set after the page is shown
  };
  const Case cases[] = {
      {0, 2, 0, {11, 15}},          // the first muster
      {0, 3, 2, {7, 11}},           // diplomacy
      {0, 4, 6, {11, 13}},          // a lieutenant
      {3, 2, 4, {5, 11}},           // a holding
      {6, 3, 0, {11, 14}},          // a regent chosen to act
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "turn " << c.turn << " stage " << c.stage << " page " << c.page);
    iTurn = c.turn;
    iTutorialStage = c.stage;
    iTutorialPage = c.page;
    ASSERT_GT(Show(0), 0);
    RecomputeActionEnabled();
    std::vector<int> on;
    for (int k = 0; k < ACTION_CODES; ++k)
      if (ActionEnabled[k]) on.push_back(k);
    EXPECT_EQ(on, c.actions);
  }
  // The administration's lesson lights the collection and End last.
  iTurn = 3;
  iTutorialStage = 1;
  iTutorialPage = 7;
  ASSERT_GT(Show(0), 0);
  for (int b = 0; b < 6; ++b) EXPECT_EQ(TextMarksB[b], 1) << b;
  // Marks past the sets: the action set ends at code 18, the buttons at 5.
  SetFont(21);
  PrintTextArgs(0, 0, 128, "^g10^g11,019^g11,011^g12^g13,006^g13,019");
  RecomputeActionEnabled();
  for (int k = 0; k < ACTION_CODES; ++k) EXPECT_EQ(ActionEnabled[k], k == 11 ? 1 : 0) << k;
  for (int b = 0; b < 6; ++b) EXPECT_EQ(TextMarksB[b], 0) << b;
}

}  // namespace

// The tutorial's pages over the realm map on the demo installation: which
// page of which step shows, the button its box asks for (more, done) with its
// key, the page turning, and the page that ends the tutorial.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "demo_fixture.h"
#include "gamestate/domain_screen.h"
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

}  // namespace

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
  iTurn = 7;
  iTutorialStage = 1;  // row 36: the tutorial's last page
  Show(0);
  EXPECT_EQ(fTutorialGame, 0);
  EXPECT_EQ(fRealmChosen, 1);
  for (int32_t lit : AdminButtonLit) EXPECT_EQ(lit, 1);
  for (int32_t on : ActionEnabled) EXPECT_EQ(on, 1);
  EXPECT_EQ(uint32_t{AdventureSiteTable[0].stem}, static_cast<uint32_t>(NAME_STEM_BASE));
  EXPECT_EQ(int{AdventureSiteTable[0].realm}, 2);
  // The box was the last the tutorial showed.
  EXPECT_EQ(Show(0), 0);
}

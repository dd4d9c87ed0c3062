// The realm choice's panel on the demo installation: every selectable
// realm's statistics and regent cards stay inside the panel, and the realm
// description borrows menu 32 and gives its items back when it closes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo_fixture.h"
#include "frontend/menu_table.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "domain/new_game.h"
#include "domain/site_screen.h"
#include "gamestate/records.h"
#include "gamestate/world.h"
#include "platform/display.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/services/services.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/regions.h"
#include "ui/text.h"

namespace {

class RealmChoice : public DemoInstall {
 protected:
  void SetUp() override {
    DemoInstall::SetUp();
    dv::reset_new_game_state();
    RestoreMenuTable();
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
    del_all_regions();
    EnterRealmChoice(1);
    iPanelWidth = iPanelWidthTarget = 216;
  }
  void TearDown() override {
    dv::reset_new_game_state();
    ResetMenus();
    del_all_regions();
    DemoInstall::TearDown();
  }
};

TEST_F(RealmChoice, EveryRealmsPanelStaysInsideItsWidth) {
  int painted = 0;
  PaintRealmChoice();  // the first paint picks realm 11
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    if (!realm[r].selectable()) continue;
    SelectRealmOnMap(r);
    std::memset(BackBuffer, 251, sizeof BackBuffer);
    PaintRealmChoice();
    ASSERT_EQ(HomeRealm, r);
    int outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 216; x < 640; ++x) outside += BackBuffer[y * 640 + x] != 251;
    EXPECT_EQ(outside, 0) << "realm " << r;
    ++painted;
  }
  EXPECT_GT(painted, 5);
}

// Each realm's statistics stand beside labels of its own: a text for each
// realm (320 + its number) of nine lines, one for each figure, every line
// ending before the figures' column at x 100, drawn at 10, 40 in the
// panel's text colour (its ink; the shade follows the ground).
TEST_F(RealmChoice, EachRealmsStatisticsStandBesideItsOwnLabels) {
  constexpr int kLabelsFirst = 320, kTextColour = 128;
  std::set<std::string> wordings;
  int painted = 0;
  PaintRealmChoice();
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    if (!realm[r].selectable()) continue;
    SCOPED_TRACE(RealmNameText(r));
    const char* labels = GetString(kLabelsFirst + r);
    ASSERT_NE(labels, nullptr);
    const std::string own = labels;
    wordings.insert(own);
    SetFont(2);
    std::istringstream in(own);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines)
      EXPECT_LE(10 + TextWidth(line.c_str()), 96) << "'" << line << "' runs into the figures";
    EXPECT_EQ(lines, 9);
    SelectRealmOnMap(r);
    std::memset(BackBuffer, 251, sizeof BackBuffer);
    PaintRealmChoice();
    const std::vector<uint8_t> panel(BackBuffer, BackBuffer + sizeof BackBuffer);
    std::memset(BackBuffer, 0, sizeof BackBuffer);
    SetFont(2);
    PrintText(10, 40, own.c_str(), kTextColour);
    int ink = 0, missing = 0;
    for (size_t i = 0; i < panel.size(); ++i)
      if (BackBuffer[i] == kTextColour) ++ink, missing += panel[i] != kTextColour;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(missing, 0) << "the realm's own labels are not on its panel";
    ++painted;
  }
  EXPECT_GT(painted, 5);
  EXPECT_GT(wordings.size() * 2, static_cast<size_t>(painted)) << "most realms word their labels alike";
}

TEST_F(RealmChoice, TheDescriptionBorrowsMenu32AndGivesItBack) {
  SelectRealmOnMap(11);
  PaintRealmChoice();
  MenuDesc* d = menu_desc(MENU_REALM_DESCRIPTION);
  ASSERT_NE(d, nullptr);
  ASSERT_GE(d->count, 3);
  // Another panel's layout of the menu, as it stood before.
  std::vector<MenuItem> before(d->items, d->items + d->count);
  RegentCardButton(1, 3);
  ASSERT_TRUE(RealmDescriptionOpen());
  EXPECT_EQ(d->items[0].handler, PaintRealmDescription);
  // The realm's own description, and a second opening is refused while
  // this one is up.
  EXPECT_FALSE(OpenRealmDescription(11));
  int done_key = 0;
  for (const Region& r : Regions)
    if (r.state != REGION_FREE && r.handler == CloseRealmDescription && r.key == 'D') done_key = r.key;
  EXPECT_EQ(done_key, 'D');
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  PaintRealmDescription(0, 0);
  int ink = 0;
  for (uint8_t p : BackBuffer) ink += p != 0;
  EXPECT_GT(ink, 100);
  // Escape closes it; the items are the other panel's again.
  CloseRealmDescription((MENU_REALM_DESCRIPTION << 16) | 2, MENU_REALM_DESCRIPTION);
  EXPECT_FALSE(RealmDescriptionOpen());
  EXPECT_FALSE(IsMenuOpen(MENU_REALM_DESCRIPTION));
  for (int i = 0; i < d->count; ++i) {
    EXPECT_EQ(d->items[i].handler, before[i].handler) << i;
    EXPECT_EQ(d->items[i].x, before[i].x) << i;
    EXPECT_EQ(d->items[i].key, before[i].key) << i;
    EXPECT_EQ(d->items[i].data, before[i].data) << i;
  }
}

TEST_F(RealmChoice, TheScoutsListClosesOnEitherItemAndEndsItsWait) {
  const int head = regents[21].led_unit;
  ASSERT_GT(head, 0);
  for (int id : {1, 2}) {
    ShowPartyScouts(head);
    ASSERT_TRUE(IsMenuOpen(MENU_PARTY_SCOUTS)) << id;
    EXPECT_EQ(fBattleSelectWait, 1);
    std::memset(BackBuffer, 0, sizeof BackBuffer);
    PaintPartyClassList(0, 0);
    CloseBattleSelect((MENU_PARTY_SCOUTS << 16) | id, MENU_PARTY_SCOUTS);
    // (closing: its zoom may still run out on the next frames)
    EXPECT_TRUE(!IsMenuOpen(MENU_PARTY_SCOUTS) || MenuClosingMark(MENU_PARTY_SCOUTS)) << id;
    ResetMenus();
    EXPECT_EQ(fBattleSelectWait, 0);
    EXPECT_EQ(iBattleSelectWait2, 0);
  }
}

}  // namespace

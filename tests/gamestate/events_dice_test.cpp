#include <gtest/gtest.h>

#include "gamestate/charstore.h"
#include "gamestate/domain_dice.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "gamestate/world.h"
#include "platform/random.h"

namespace {

class EventQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadInitialGame();
    ClearEventQueue();
  }
  static const DomainEvent& At(int i) { return DomainEventQueue.entries[i]; }
};

TEST_F(EventQueue, EqualPostsMergeAndTheDialogFlagMakesThemPendingAgain) {
  EXPECT_EQ(PostDomainEvent(3, 10, 0, 0), 0);
  EXPECT_EQ(PostDomainEvent(3, 10, 0, 0), 0);
  EXPECT_EQ(DomainEventQueue.count, 1);
  EXPECT_EQ(At(0).dialog(), 0u);
  EXPECT_EQ(PostDomainEvent(3 + 1024, 10, 0, 0), 0);
  EXPECT_EQ(At(0).dialog(), 1u);
  EXPECT_TRUE(ShowNextDomainEvent());
  EXPECT_EQ(At(0).dialog(), 2u);
  EXPECT_FALSE(ShowNextDomainEvent());
  PostDomainEvent(3 + 1024, 10, 0, 0);
  EXPECT_EQ(At(0).dialog(), 1u);
  // Other arguments make a new entry.
  EXPECT_EQ(PostDomainEvent(3, 11, 0, 0), 1);
}

TEST_F(EventQueue, KindSixteenNeverMergesAndDigitValuesMerge) {
  PostDomainEvent(16, 5, 4, 0);
  PostDomainEvent(16, 5, 4, 0);
  EXPECT_EQ(DomainEventQueue.count, 2);
  // Kind 11's value is a digit: posts that differ in the value merge and the
  // entry keeps the newest value.
  ClearEventQueue();
  PostDomainEvent(11, 2, 9, 3);
  PostDomainEvent(11, 2, 9, 7);
  ASSERT_EQ(DomainEventQueue.count, 1);
  EXPECT_EQ(At(0).value(), 7u);
  // Kind 10's second argument is a digit: it merges on any second argument.
  PostDomainEvent(10, 4, 1, 0);
  PostDomainEvent(10, 4, 8, 0);
  EXPECT_EQ(DomainEventQueue.count, 2);
  EXPECT_EQ(At(1).arg2(), 8u);
}

TEST_F(EventQueue, CompactionDropsTheOldAndStopsMerging) {
  PostDomainEvent(3, 1, 0, 0);
  CompactEventQueue();  // mark 0 -> everything stays, mark at the count
  EXPECT_EQ(DomainEventQueue.count, 1);
  EXPECT_EQ(DomainEventQueue.mark, 1);
  EXPECT_EQ(PostDomainEvent(3, 1, 0, 0), 1);  // behind the mark: no merge
  PostDomainEvent(4, 2, 0, 0);
  CompactEventQueue();  // the entry before the old mark is dropped
  EXPECT_EQ(DomainEventQueue.count, 2);
  EXPECT_EQ(DomainEventQueue.mark, 2);
  EXPECT_EQ(At(0).kind(), 3u);
  EXPECT_EQ(At(1).kind(), 4u);
}

// The turn's advance drops the events the dialog showed and keeps the
// others behind the mark; the report's opening then compacts, so that an
// event of the turn's end still waits for the dialog afterwards.
TEST_F(EventQueue, AnEventOfTheTurnsEndOutlivesTheReportsOpening) {
  PostDomainEvent(3 + 1024, 1, 0, 0);
  ASSERT_TRUE(ShowNextDomainEvent());
  CompactEventQueue();                    // the last report: mark 1
  PostDomainEvent(3, 5, 0, 0);            // this turn's events
  PostDomainEvent(56 + 1024, 7, 0, 0);    // the turn's end, for the dialog
  DropShownEvents();                      // the turn advance
  EXPECT_EQ(DomainEventQueue.count, 2);
  EXPECT_EQ(DomainEventQueue.mark, 0);
  CompactEventQueue();                    // the report opens
  ASSERT_EQ(DomainEventQueue.count, 2);
  EXPECT_EQ(At(1).kind(), 56u);
  EXPECT_TRUE(ShowNextDomainEvent());
  EXPECT_EQ(At(1).dialog(), 2u);
}

TEST_F(EventQueue, FullQueueDropsNewEventsAndArgumentsAreBounded) {
  for (int i = 0; i < EVENT_QUEUE_SIZE; ++i) ASSERT_EQ(PostDomainEvent(3, i, 0, 0), i);
  const DomainEventQueueRecord before = DomainEventQueue;
  EXPECT_EQ(PostDomainEvent(3, 500, 0, 0), -1);
  EXPECT_EQ(DomainEventQueue.count, EVENT_QUEUE_SIZE);
  EXPECT_EQ(std::memcmp(&before, &DomainEventQueue, sizeof before), 0);
  EXPECT_EQ(PostDomainEvent(3, 5, 0, 0), 5);  // merging still works

  ClearEventQueue();
  EXPECT_EQ(PostDomainEvent(2, 52, 0, 0), -1);  // realm argument above 51
  EXPECT_EQ(PostDomainEvent(2, 51, 0, 0), 0);
  EXPECT_EQ(PostDomainEvent(16, 1000, 3, 0), -1);  // unit argument 1000
  EXPECT_EQ(PostDomainEvent(81, 0, 0, 0), -1);     // kind out of the table
  EXPECT_EQ(PostDomainEvent(1024 + 81, 0, 0, 0), -1);
  EXPECT_EQ(PostDomainEvent(-3, 0, 0, 0), -1);
  EXPECT_EQ(PostDomainEvent(3, 0, 256, 0), -1);  // second argument past its 8 bits
  EXPECT_EQ(PostDomainEvent(3, 0, 0, -1), -1);
}

TEST_F(EventQueue, ArgumentTextsFallBackToTheFirstRow) {
  EXPECT_EQ(EventArgText(6, 7), "7");
  EXPECT_EQ(EventArgText(6, 12), "0");
  EXPECT_EQ(EventArgText(3, 500), EventArgText(3, 0));
  EXPECT_STREQ(EventArgText(3, 12).c_str(), GameNameText(province[12].name));
  EXPECT_EQ(EventArgText(99, 1), "");
}

// ---- dice ----

TEST(DomainDice, TaxAndHoldingCases) {
  EXPECT_EQ(ProvinceTaxRoll(0, 0, 0), 0);
  EXPECT_EQ(ProvinceTaxRoll(0, 0, 1), 0);
  EXPECT_EQ(ProvinceTaxRoll(1, 0, -1), 0);
  EXPECT_EQ(ProvinceTaxRoll(10, 2, 1), 22);
  EXPECT_EQ(ProvinceTaxRoll(15, 2, 1), 22);  // levels above 10 use row 10
  EXPECT_EQ(ProvinceTaxRoll(5, 3, 1), 9);    // tax level out of the table: column 2
  EXPECT_EQ(ProvinceTaxRoll(4, 1, -1), 2);
  EXPECT_EQ(HoldingIncomeRoll(9, 5, 1), 6);   // row 6, column 4
  EXPECT_EQ(HoldingIncomeRoll(5, 6, 1), 0);   // column 5 of row 5
  EXPECT_EQ(HoldingIncomeRoll(7, 9, 1), 10);  // 2d4+2
  EXPECT_EQ(HoldingIncomeRoll(1, 1, 1), 1);
  EXPECT_EQ(HoldingIncomeRoll(1, 1, -1), 0);
  EXPECT_EQ(HoldingIncomeRoll(0, 3, 1), 0);  // province level 0 brings nothing
  EXPECT_EQ(HoldingIncomeRoll(4, 0, 1), 0);
  EXPECT_EQ(HoldingIncomeAverage(0, 2), 0);
  game_srand(5);
  for (int i = 0; i < 200; ++i) {
    const int v = ProvinceTaxRoll(8, 2, 0);
    EXPECT_GE(v, 2);
    EXPECT_LE(v, 16);
    const int h = HoldingIncomeRoll(6, 5, 0);
    EXPECT_GE(h, 0);
    EXPECT_LE(h, 8);
  }
}

TEST(DomainDice, StartItemClassRules) {
  const StartItemRow& excl = StartItemTable[15];  // item 119: not for class 4
  ASSERT_EQ(excl.row, 119);
  EXPECT_FALSE(StartItemAllowed(excl, 4, 0));
  EXPECT_FALSE(StartItemAllowed(excl, 2, 4));
  EXPECT_TRUE(StartItemAllowed(excl, 2, 0));
  const StartItemRow& r105 = StartItemTable[1];  // classes 4 or 5
  EXPECT_TRUE(StartItemAllowed(r105, 5, 2));
  EXPECT_TRUE(StartItemAllowed(r105, 2, 4));
  EXPECT_FALSE(StartItemAllowed(r105, 2, 0));
  const StartItemRow& r104 = StartItemTable[0];  // class 5, or anyone without a second class
  EXPECT_TRUE(StartItemAllowed(r104, 2, 0));
  EXPECT_FALSE(StartItemAllowed(r104, 2, 3));
}

TEST(DomainDice, PlacementGivesEachRowOnceAndNothingWhenAllArePlaced) {
  LoadInitialGame();
  InitCharacterStore();
  ResetItemPlacement();
  game_srand(1);
  PlaceStartItems();
  EXPECT_EQ(ItemsPlaced, 1);
  int given = 0, placed = 0;
  for (int g = 1; g <= 116; ++g) given += static_cast<int>(StoredCharacter(g)->inventory.size());
  for (const StartItemRow& r : StartItemTable) placed += r.placed;
  EXPECT_EQ(given, placed);
  EXPECT_GT(given, 0);
  // Placed once: a second call does nothing.
  PlaceStartItems();
  int again = 0;
  for (int g = 1; g <= 116; ++g) again += static_cast<int>(StoredCharacter(g)->inventory.size());
  EXPECT_EQ(again, given);
  // Every row placed: later candidates get nothing.
  InitCharacterStore();
  ResetItemPlacement();
  for (StartItemRow& r : StartItemTable) r.placed = 1;
  PlaceStartItems();
  for (int g = 1; g <= 116; ++g) EXPECT_TRUE(StoredCharacter(g)->inventory.empty());
  ResetItemPlacement();
  ClearCharacterStore();
}

}  // namespace

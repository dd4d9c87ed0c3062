// The battle message queue keeps each message's sender, so that the battle
// takes only its opponent's messages.
#include <gtest/gtest.h>

#include "net/battle_queue.h"

TEST(BattleQueueSender, TheSenderOfTheMessageTakenLast) {
  BattleMessageQueue q;
  EXPECT_EQ(q.LastSender(), 0u);
  ASSERT_TRUE(q.Queue({7, 3, 10, 1, 0, 0}, 42));
  ASSERT_TRUE(q.Queue({7, 3, 20, 2, 0, 0}, 13));
  ASSERT_TRUE(q.Queue({7, 7, 1, 0, 0, 0}, 42));
  BattleMessage out;
  ASSERT_TRUE(q.TakeUnit(7, 3, 20, &out));
  EXPECT_EQ(q.LastSender(), 13u);
  // The senders move with their messages as the queue closes up.
  ASSERT_TRUE(q.Take(7, 7, &out));
  EXPECT_EQ(q.LastSender(), 42u);
  ASSERT_TRUE(q.Take(7, 3, &out));
  EXPECT_EQ(out.unit, 10);
  EXPECT_EQ(q.LastSender(), 42u);
  EXPECT_FALSE(q.Take(7, 3, &out));
  EXPECT_EQ(q.LastSender(), 42u) << "a failed take changes nothing";
}

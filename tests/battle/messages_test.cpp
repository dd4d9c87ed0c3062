// Battle messages with a stand-in network link: what the enemy units take
// from the opponent (moves mirrored, fall backs, routs, results), what the
// home units announce, and that nothing is sent once the opponent is gone.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "battle_fixture.h"
#include "engine3d/things.h"

namespace battletest {
namespace {

struct Message {
  int sub, unit, a, b, c;
};
std::deque<Message> g_queue;
std::vector<Message> g_sent;
bool g_present = true;

bool has_player(int32_t) { return g_present; }
void send(int sub, int unit, int a, int b, int c, int32_t) { g_sent.push_back({sub, unit, a, b, c}); }
bool take_unit(int sub, int unit, int32_t out[3]) {
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it)
    if (it->sub == sub && it->unit == unit) {
      out[0] = it->a, out[1] = it->b, out[2] = it->c;
      g_queue.erase(it);
      return true;
    }
  return false;
}

class Messages : public BattleField {
 protected:
  void SetUp() override {
    BattleField::SetUp();
    g_queue.clear();
    g_sent.clear();
    g_present = true;
    saved_ = battle_link;
    battle_link.has_player = has_player;
    battle_link.send = send;
    battle_link.take_unit = take_unit;
    OpponentId = 77;
  }
  void TearDown() override {
    battle_link = saved_;
    OpponentId = NO_OPPONENT;
    BattleField::TearDown();
  }
  int sent(int sub) const {
    int n = 0;
    for (const Message& m : g_sent) n += m.sub == sub;
    return n;
  }
  BattleLink saved_;
};

TEST_F(Messages, AMoveFromTheOpponentIsMirrored) {
  AvatarRecord* e = one(200, 1, ENEMY_REALM);
  g_queue.push_back({BM_MOVE, 200, 0, 0, 0});
  RunAvatarThink(e, e->state);  // idle off the grid: the move is taken
  EXPECT_EQ(e->area.battle.row, 2);
  EXPECT_EQ(e->area.battle.col, 4);
  EXPECT_EQ(GetBattleCell(2, 4, 0), e->handle);
  EXPECT_EQ(FindInReserves(SIDE_ENEMY, e->handle), -1);
  EXPECT_EQ(e->area.battle.cellY, EnemyCellCentres[14].y);
  EXPECT_EQ(e->state, 4);
  // A move to no cell is taken and changes nothing.
  g_queue.push_back({BM_MOVE, 200, 7, -3, 0});
  CheckMove(e);
  EXPECT_TRUE(g_queue.empty());
  EXPECT_EQ(GetBattleCell(2, 4, 0), e->handle);
}

TEST_F(Messages, AFallBackFromTheOpponentRunsTheOtherWay) {
  AvatarRecord* e = one(200, 1, ENEMY_REALM);
  place(e, 1, 2);
  e->area.battle.recoilCount = 4;
  g_queue.push_back({BM_FALLBACK, 200, 1, -1, 0});
  BattleMessageStep(e);
  EXPECT_EQ(e->area.battle.row, 0);
  EXPECT_EQ(e->area.battle.col, 3);
  EXPECT_EQ(e->area.battle.recoilCount, 0);
  EXPECT_EQ(GetBattleCell(0, 3, 0), e->handle);
}

TEST_F(Messages, ReceivedVolleyLossesAreTakenAndNotAnnouncedAgain) {
  AvatarRecord* e = one(200, 1, ENEMY_REALM);
  AvatarRecord* h = one(100, 1, HOME_REALM);
  AvatarRecord* other = one(101, 1, HOME_REALM);
  place(e, 1, 2);
  place(h, 1, 2);
  e->state = h->state = AS_COMBAT;
  e->target = other->handle;  // its foe fights elsewhere
  g_queue.push_back({BM_RESULTS, 200, 3, 408, 0});
  g_queue.push_back({BM_RESULTS, 200, 2, 0, 0});
  RunAvatarThink(e, e->state);
  EXPECT_EQ(e->area.battle.strength, 10);
  EXPECT_EQ(other->area.battle.pendingLosses, 0);
  EXPECT_EQ(sent(BM_RESULTS), 0);
}

TEST_F(Messages, HomeUnitsAnnounceWhatTheyDoUntilTheOpponentLeaves) {
  AvatarRecord* h = one(100, 1, HOME_REALM);
  place(h, 0, 2);
  h->area.battle.stepRow = 1;
  RunAvatarThink(h, h->state);
  ASSERT_EQ(sent(BM_MOVE), 1);
  EXPECT_EQ(g_sent.back().a, 1);
  EXPECT_EQ(g_sent.back().b, 2);
  EXPECT_EQ(g_sent.back().unit, 100);
  // Losses decided here are announced.
  AvatarRecord* e = one(200, 1, ENEMY_REALM);
  place(e, 1, 2);
  for (int i = 0; i < 20 && sent(BM_RESULTS) == 0; ++i) ResolveCombat(h->handle, e->handle, ATTACK_MELEE);
  EXPECT_GT(sent(BM_RESULTS), 0);
  // Once the opponent is gone nothing more is sent, for the whole battle.
  g_present = false;
  g_sent.clear();
  for (int i = 0; i < 20; ++i) ResolveCombat(h->handle, e->handle, ATTACK_MELEE);
  SendMove(h);
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(OpponentId, NO_OPPONENT);
  g_present = true;
  SendMove(h);
  EXPECT_TRUE(g_sent.empty());
}

}  // namespace
}  // namespace battletest

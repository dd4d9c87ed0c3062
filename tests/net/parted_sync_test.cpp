// Sync points the machines cannot meet: machines that wait at different
// points (their games parted, or a forger's datagrams from a player's own
// address told one of them another point) end the game with the
// game-ended notice within the departure time-out, never wait for good.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "session_kit.h"

using nettest::Game;

namespace {

// Longer than any wait here may take: a wait still running then is one
// without end, and the guard ends it so that the test can say so.
constexpr uint64_t kGuardMs = 20 * 60 * 1000;

struct Watch {
  std::vector<int> ended;  // game-ended notices per machine
  std::vector<bool> hung;  // still waiting when the guard ran out
};

Watch watch(Game& g) {
  Watch w;
  w.ended.assign(g.size(), 0);
  w.hung.assign(g.size(), false);
  return w;
}

}  // namespace

// A master at one point and joiners at another (one of them at the right
// one): every machine's game ends within the time-out of the wait's start,
// each with its notice; before, the master sent a GO after 3 minutes and
// told the player to leave after 4, while that player waited for good.
TEST(PartedSync, MachinesWaitingAtDifferentPointsEndTheGameWithinTheTimeOut) {
  for (int joiners : {1, 2}) {
    SCOPED_TRACE(joiners);
    Game g(joiners);
    ASSERT_TRUE(g.Start());
    Watch w = watch(g);
    uint64_t start = 0;
    std::vector<uint64_t> took(g.size(), 0);
    for (int k = 0; k < g.size(); ++k) {
      MultiPlayer& p = *g.players[k];
      p.on_game_ended = [&w, k] { w.ended[k]++; };
      start = g.net.now_ms();
      p.wait_pump = [&w, &g, k, start] {
        if (g.net.now_ms() - start < kGuardMs) return true;
        w.hung[k] = true;
        return false;
      };
    }
    g.Run([&](int k) {
      MultiPlayer& p = *g.players[k];
      // The last joiner waits at point 4, the others at point 1.
      const int n = k == g.size() - 1 ? 4 : 1;
      const uint64_t t0 = g.net.now_ms();
      p.StartSync(n);
      p.CheckSync(n, true, false);
      took[k] = g.net.now_ms() - t0;
    });
    const uint64_t limit = g.master().Transport().DepartureMs() + 5000;
    for (int k = 0; k < g.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_FALSE(w.hung[k]);
      EXPECT_FALSE(g.players[k]->IsMultiPlayerGame());
      EXPECT_EQ(w.ended[k], 1);
      EXPECT_LE(took[k], limit);
    }
  }
}

// Forged SYNC datagrams from each player's own address (the wire has no
// authentication: to the other machine they are that player's own),
// several a second for 8 s while both play a row of points: each machine
// either passes every point with the other or ends the game, and none is
// left waiting. Seeds give different forgeries.
TEST(PartedSync, ForgedSyncMessagesLeaveNoMachineWaitingForGood) {
  const std::vector<int> points = {4, 1, 4, 1, 2, 3, 6, 8, 0, 7, 4, 1, 4, 1, 2, 3, 6, 9, 0, 7};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Game g(1, seed);
    ASSERT_TRUE(g.Start());
    Watch w = watch(g);
    std::vector<int> passed(g.size(), 0);
    for (int k = 0; k < g.size(); ++k) {
      MultiPlayer& p = *g.players[k];
      const uint32_t other = g.players[1 - k]->MyPlayerId();
      p.on_game_ended = [&w, k] { w.ended[k]++; };
      const uint64_t start = g.net.now_ms();
      auto dice = std::make_shared<std::mt19937>(seed * 2 + static_cast<uint32_t>(k));
      auto busy = std::make_shared<bool>(false);
      p.wait_pump = [&w, &g, &p, k, start, other, dice, busy] {
        const uint64_t t = g.net.now_ms() - start;
        if (t >= kGuardMs) {
          w.hung[k] = true;
          return false;
        }
        // The forger speaks as this machine: a point drawn at random among
        // the row's, after the master's GO one time in two.
        if (t < 8000 && !*busy) {
          *busy = true;
          if ((*dice)() % 2 == 0) p.SendSyncTo(iMPS_SYNC_GO, other);
          p.SendSyncTo(static_cast<int>((*dice)() % 10), other);
          *busy = false;
        }
        return true;
      };
    }
    g.Run([&](int k) {
      MultiPlayer& p = *g.players[k];
      for (int n : points) {
        if (!p.IsMultiPlayerGame()) return;
        p.StartSync(n);
        p.CheckSync(n, true, false);
        if (p.IsMultiPlayerGame()) passed[k]++;
      }
    });
    for (int k = 0; k < g.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_FALSE(w.hung[k]);
      const bool in_game = g.players[k]->IsMultiPlayerGame();
      // Either on together to the last point, or the game ended with its notice.
      if (in_game)
        EXPECT_EQ(passed[k], static_cast<int>(points.size()));
      else
        EXPECT_EQ(w.ended[k], 1);
    }
  }
  // The forgeries do part some games.
}

// A forged SYNC for the next point, from the joiner's address while its
// player is still busy before that point, lets the master pass it alone; the
// joiner then reports the point the master has left and the master waits at
// the next: the game ends on both machines, each with its notice, within the
// time-out (before, the master told the joiner to leave after 4 minutes and
// both played on alone, the joiner without a notice).
TEST(PartedSync, AForgedSyncThatLetsTheMasterPassAPointAloneEndsTheGameOnBoth) {
  Game g(1);
  ASSERT_TRUE(g.Start());
  Watch w = watch(g);
  const uint64_t start = g.net.now_ms();
  for (int k = 0; k < g.size(); ++k) {
    MultiPlayer& p = *g.players[k];
    p.on_game_ended = [&w, k] { w.ended[k]++; };
    p.wait_pump = [&w, &g, k, start] {
      if (g.net.now_ms() - start < kGuardMs) return true;
      w.hung[k] = true;
      return false;
    };
  }
  std::vector<uint64_t> ended_at(g.size(), 0);
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    for (int n : {4, 1, 2}) {
      if (k == 1 && n == 1) {
        // The forger's datagram, then the player's own time before the point.
        p.SendSyncTo(1, g.master().MyPlayerId());
        p.Transport().Sleep(2000);
      }
      p.StartSync(n);
      p.CheckSync(n, true, false);
      if (!p.IsMultiPlayerGame()) break;
    }
    ended_at[k] = g.net.now_ms() - start;
  });
  const uint64_t limit = 2000 + g.master().Transport().DepartureMs() + 5000;
  for (int k = 0; k < g.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(w.hung[k]);
    EXPECT_FALSE(g.players[k]->IsMultiPlayerGame());
    EXPECT_EQ(w.ended[k], 1);
    EXPECT_LE(ended_at[k], limit);
  }
}

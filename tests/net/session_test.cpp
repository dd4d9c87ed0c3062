// The network session on the in-process test network: start data and
// seeds, sync points (several in a row, the same number twice, after a
// lost acknowledgement), realm claims (two joiners racing for one realm),
// departures of a joiner and of the master, chat and requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <string>

#include "frontend/shows.h"
#include "gamestate/admin.h"
#include "session_kit.h"

using nettest::Game;

namespace {
// Every machine passes the sync points in order; returns each machine's
// completed points.
std::vector<std::vector<int>> pass(Game& g, const std::vector<int>& points) {
  std::vector<std::vector<int>> seen(g.size());
  for (int k = 0; k < g.size(); ++k) g.players[k]->on_sync_complete = [&seen, k](int n) { seen[k].push_back(n); };
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    for (int n : points) {
      p.StartSync(n);
      p.CheckSync(n, true, false);
    }
  });
  for (auto& p : g.players) p->on_sync_complete = nullptr;
  return seen;
}
}  // namespace

TEST(Session, StartDataGivesEveryMachineTheMastersSeedsAndMaster) {
  Game g(2);
  ASSERT_TRUE(g.Start());
  for (int k = 1; k < g.size(); ++k) {
    EXPECT_EQ(g.joiner(k).MasterId(), g.master().MyPlayerId());
    EXPECT_EQ(g.joiner(k).SeedIndex(), 0);
    for (int s = 0; s < SHARED_SEED_COUNT; ++s) ASSERT_EQ(g.joiner(k).SharedSeeds()[s], g.master().SharedSeeds()[s]);
    EXPECT_FALSE(g.joiner(k).IsMaster());
    EXPECT_TRUE(g.joiner(k).IsMultiPlayerGame());
  }
  EXPECT_TRUE(g.master().IsMultiPlayerMaster());
}

TEST(Session, SeedPointsWalkTheSharedSeedsAndWrapAfterTheLast) {
  Game g(1);
  ASSERT_TRUE(g.Start());
  MultiPlayer& j = g.joiner(1);
  j.StartRandSeed();
  EXPECT_EQ(j.SeedIndex(), 0);
  for (int k = 0; k < 99; ++k) j.NextRandSeed("test", k);
  EXPECT_EQ(j.SeedIndex(), 99);
  j.NextRandSeed("test", 99);
  EXPECT_EQ(j.SeedIndex(), 0);
  // Outside a network game the seed operations do nothing.
  MultiPlayer alone;
  alone.apply_to_game = false;
  alone.NextRandSeed("test", 1);
  EXPECT_EQ(alone.SeedIndex(), 0);
}

TEST(Session, SyncPointsInARowCompleteOnEveryMachineInTheSameOrder) {
  struct Case {
    const char* name;
    int joiners;
    std::vector<int> points;
    host::NetFaults faults;
  };
  const Case cases[] = {
      {"two machines", 1, {7, 0, 1, 9, 10, 2}, {}},
      {"three machines", 2, {7, 0, 1, 3, 4, 4, 6, 8}, {}},
      {"the same point twice (two battles meet at 4)", 2, {4, 4, 4}, {}},
      {"the walk's last slot (9 + 33)", 1, {42, 9, 42}, {}},
      {"lossy: drops, duplicates, reordering", 2, {7, 0, 1, 2, 3}, {0.2, 0.1, 0.1, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g(c.joiners, 7, c.faults);
    ASSERT_TRUE(g.Start());
    const auto seen = pass(g, c.points);
    for (int k = 0; k < g.size(); ++k) EXPECT_EQ(seen[k], c.points) << "machine " << k;
    for (auto& p : g.players) EXPECT_TRUE(p->IsMultiPlayerGame());
  }
}

TEST(Session, AJoinerLookingWithoutWaitSeesNoGoUntilTheMasterHasEveryone) {
  Game g(2);
  ASSERT_TRUE(g.Start());
  int missing_first = -1, joiner_look = -1;
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    if (k == 0) {
      p.StartSync(3);
      missing_first = p.CheckSync(3, false, false);
      p.CheckSync(3, true, false);
    } else if (k == 1) {
      p.StartSync(3);
      joiner_look = p.CheckSync(3, false, false);
      p.CheckSync(3, true, false);
    } else {
      p.Transport().Sleep(3000);
      p.StartSync(3);
      p.CheckSync(3, true, false);
    }
  });
  EXPECT_GE(missing_first, 1);
  EXPECT_EQ(joiner_look, 2);
}

// A point is complete on every machine before anything sent after it is
// taken there: on a joiner the GO completes it as it is taken, though the
// wait looks later (a point looked at once a frame); on the master it is
// complete before the GO goes out, though the GO's acknowledgements are
// waited for while the first machines released already send.
TEST(Session, APointIsCompleteBeforeWhatAnyMachineSendsAfterItIsTaken) {
  {
    SCOPED_TRACE("the master sends after the point; the joiner looks late");
    Game g(1);
    ASSERT_TRUE(g.Start());
    MultiPlayer& j = g.joiner(1);
    const int master_slot = j.Transport().SlotOf(g.master().MyPlayerId());
    int at_point = -1;
    j.on_sync_complete = [&](int) { at_point = j.DoneFlag(master_slot); };
    std::atomic<bool> sent{false};
    g.Run([&](int k) {
      MultiPlayer& p = *g.players[k];
      p.StartSync(4);
      if (k == 0) {
        p.CheckSync(4, true, false);
        p.SendDone();
        sent = true;
        return;
      }
      // Frames pass (each polls) before the wait looks again.
      while (!sent) {
        p.LookForMessages(1);
        p.Transport().Sleep(50);
      }
      for (int f = 0; f < 10; ++f) {
        p.LookForMessages(1);
        p.Transport().Sleep(50);
      }
      p.CheckSync(4, true, false);
    });
    EXPECT_EQ(at_point, 0);
    EXPECT_EQ(j.DoneFlag(master_slot), 1);
  }
  {
    SCOPED_TRACE("a joiner sends after the point while another is slow to take the GO");
    Game g(2);
    ASSERT_TRUE(g.Start());
    MultiPlayer& m = g.master();
    const int first_slot = m.Transport().SlotOf(g.joiner(1).MyPlayerId());
    int at_point = -1;
    m.on_sync_complete = [&](int) { at_point = m.DoneFlag(first_slot); };
    g.Run([&](int k) {
      MultiPlayer& p = *g.players[k];
      p.StartSync(4);
      if (k == 2) p.Transport().Sleep(3000);  // busy: the GO waits unacknowledged
      p.CheckSync(4, true, false);
      if (k == 1) p.SendDone();
    });
    EXPECT_EQ(at_point, 0);
    EXPECT_EQ(m.DoneFlag(first_slot), 1);
  }
}

// With its panel a sync wait shows who is awaited: on the master the realm
// of the one player missing (or "the others" while several are), on the
// others the master; without it nothing. Each line shown in a wait is
// followed by a frame of the game (the panels are drawn meanwhile); a look
// without waiting runs in the caller's frame and adds none.
TEST(Session, ASyncWaitWithItsPanelShowsWhoIsAwaited) {
  Game g(2);
  ASSERT_TRUE(g.Start());
  g.Run([&](int k) { g.players[k]->DoMultiRealmStuff(2 + k, 1); });
  std::vector<std::pair<int, int>> shown[3];
  size_t idle[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    g.players[k]->on_sync_wait_shown = [&shown, k](int realm, int d) { shown[k].push_back({realm, d}); };
    g.players[k]->idle_tick = [&idle, k] { ++idle[k]; };
  }
  for (bool panel : {true, false}) {
    SCOPED_TRACE(panel ? "panel" : "no panel");
    for (auto& v : shown) v.clear();
    for (auto& n : idle) n = 0;
    g.Run([&](int k) {
      MultiPlayer& p = *g.players[k];
      if (k == 2) p.Transport().Sleep(3000);  // the late one
      p.StartSync(4);
      p.CheckSync(4, true, panel);
    });
    for (int k = 0; k < 3; ++k) EXPECT_EQ(idle[k], shown[k].size()) << k;
    if (!panel) {
      for (auto& v : shown) EXPECT_TRUE(v.empty());
      continue;
    }
    // The master: "the others" while both are missing, then the late one's
    // realm (4), each shown once.
    ASSERT_FALSE(shown[0].empty());
    EXPECT_EQ(shown[0].back(), std::make_pair(4, 1));
    EXPECT_LE(shown[0].size(), 2u);
    if (shown[0].size() == 2) {
      EXPECT_EQ(shown[0][0], std::make_pair(0, 0));
    }
    for (int k = 1; k < 3; ++k) EXPECT_EQ(shown[k], (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(g.joiner(1).WaitedForRealm(), 2);  // the master's realm
  }
  // Looking without waiting, the master keeps the realm it waits for.
  int missing = -1, waited = -1;
  size_t looked_idle = 99;
  for (auto& n : idle) n = 0;
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    if (k == 0) {
      p.StartSync(5);
      p.Transport().Sleep(1000);
      missing = p.CheckSync(5, false, true);
      waited = p.WaitedForRealm();
      looked_idle = idle[0];
      p.CheckSync(5, true, true);
    } else {
      if (k == 2) p.Transport().Sleep(3000);
      p.StartSync(5);
      p.CheckSync(5, true, false);
    }
  });
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(waited, 4);
  EXPECT_EQ(looked_idle, 0u) << "no frame inside the caller's";
}

TEST(Session, TwoJoinersRacingForOneRealmAgreeOnOneWinner) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Game g(2, seed);
    ASSERT_TRUE(g.Start());
    int got[3] = {-1, -1, -1};
    g.Run([&](int k) {
      MultiPlayer& p = *g.players[k];
      if (k == 0) {
        got[0] = p.DoMultiRealmStuff(3, 1);
      } else {
        got[k] = p.DoMultiRealmStuff(5, 1);
      }
      p.StartSync(7);
      p.CheckSync(7, true, false);
    });
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1] + got[2], 1) << "exactly one joiner holds realm 5";
    const int32_t winner = g.master().RealmPlayerId(5);
    ASSERT_NE(winner, -1);
    for (auto& p : g.players) {
      EXPECT_EQ(p->RealmPlayerId(5), winner);
      EXPECT_EQ(p->RealmPlayerId(3), static_cast<int32_t>(g.master().MyPlayerId()));
    }
    const int loser = got[1] ? 2 : 1;
    EXPECT_EQ(g.master().RealmOfPlayer(g.joiner(loser).MyPlayerId()), NO_REALM);
    EXPECT_FALSE(g.master().AllPlayersHaveRealms());
  }
}

TEST(Session, AJoinerThatFallsSilentLeavesItsRealmToTheComputerAtTheNextSyncEverywhere) {
  Game g(2);
  ASSERT_TRUE(g.Start());
  g.Run([&](int k) { g.players[k]->DoMultiRealmStuff(2 + k, 1); });
  const uint32_t gone = g.joiner(2).MyPlayerId();
  ASSERT_EQ(g.master().RealmPlayerId(4), static_cast<int32_t>(gone));
  std::vector<std::string> left[2];
  for (int k = 0; k < 2; ++k)
    g.players[k]->on_player_left = [&left, k](const char* name, int realm) {
      left[k].push_back(std::string(name) + " " + std::to_string(realm));
    };
  int32_t holder_after[2] = {0, 0};
  std::atomic<bool> stop{false}, master_done{false};
  g.net.run({[&] {
               MultiPlayer& p = g.master();
               for (int n : {0, 1, 2}) {
                 p.StartSync(n);
                 p.CheckSync(n, true, false);
               }
               holder_after[0] = p.RealmPlayerId(4);
               master_done = true;
               while (!stop) {
                 p.LookForMessages(1);
                 p.Transport().Sleep(50);
               }
             },
             [&] {
               MultiPlayer& p = g.joiner(1);
               for (int n : {0, 1, 2}) {
                 p.StartSync(n);
                 p.CheckSync(n, true, false);
               }
               holder_after[1] = p.RealmPlayerId(4);
               while (!master_done) {
                 p.LookForMessages(1);
                 p.Transport().Sleep(50);
               }
               stop = true;
             },
             [&] {
               // Killed: it never speaks again.
               g.joiner(2).Transport().Sleep(1);
             }});
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(holder_after[k], -1) << "machine " << k;
    ASSERT_EQ(left[k].size(), 1u) << "machine " << k << ": " << left[k][0] << " / " << left[k].back();
    EXPECT_EQ(left[k][0], "Joiner 2 4");
    EXPECT_TRUE(g.players[k]->IsMultiPlayerGame());
  }
}

TEST(Session, TheMastersDepartureEndsTheJoinersWaitAndGame) {
  Game g(1);
  ASSERT_TRUE(g.Start());
  bool ended = false;
  g.joiner(1).on_game_ended = [&] { ended = true; };
  int32_t result = -1;
  uint64_t waited = 0;
  g.net.run({[&] { g.master().Finalize(1); },
             [&] {
               MultiPlayer& p = g.joiner(1);
               const uint64_t t0 = g.net.now_ms();
               p.StartSync(6);
               result = p.CheckSync(6, true, false);
               waited = g.net.now_ms() - t0;
             }});
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(g.joiner(1).IsMultiPlayerGame());
  EXPECT_LT(waited, 30000u);
}

TEST(Session, TheMasterStoppedWithoutAWordEndsTheJoinersWaitWithinTheDepartureTime) {
  Game g(1);
  ASSERT_TRUE(g.Start());
  bool ended = false;
  g.joiner(1).on_game_ended = [&] { ended = true; };
  uint64_t waited = 0;
  g.net.run({[&] { /* stopped: silent from now on */ },
             [&] {
               MultiPlayer& p = g.joiner(1);
               const uint64_t t0 = g.net.now_ms();
               p.StartSync(6);
               p.CheckSync(6, true, false);
               waited = g.net.now_ms() - t0;
             }});
  EXPECT_TRUE(ended);
  EXPECT_FALSE(g.joiner(1).IsMultiPlayerGame());
  EXPECT_LT(waited, 40000u);
}

TEST(Session, RequestsReachTheRealmsHolderAndAnswersComeBack) {
  Game g(1);
  ASSERT_TRUE(g.Start());
  g.Run([&](int k) { g.players[k]->DoMultiRealmStuff(k ? 6 : 2, 1); });
  int32_t answer[4] = {};
  int32_t answered = 0;
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    if (k == 0) {
      const int32_t v[4] = {11, 12, 13, 14};
      p.SendRequest(77, v, 6);
      const uint64_t end = p.Transport().Now() + 10000;
      while (!p.GetRequestAnswer(0, answer) && p.Transport().Now() < end) {
        p.LookForMessages(1);
        p.Transport().Sleep(20);
      }
      answered = p.GetRequestAnswer(0, answer);
    } else {
      const uint64_t end = p.Transport().Now() + 10000;
      while (p.Request().incoming == 0 && p.Transport().Now() < end) {
        p.LookForMessages(1);
        p.Transport().Sleep(20);
      }
      EXPECT_EQ(p.Request().incoming, 77);
      EXPECT_EQ(p.Request().values[3], 14);
      const int32_t v[4] = {1, 2, 3, p.Request().values[0] + 1};
      p.SendAnswer(0, v);
    }
  });
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(answer[3], 12);
}

// Inventory changes sent one after another reach the other machine all,
// in order, even when they arrive in one poll and while that machine waits
// for the answers to a request of its own.
TEST(Session, InventoryChangesInARowAreAllKeptInOrder) {
  Game g(1);
  ASSERT_TRUE(g.Start());
  g.Run([&](int k) { g.players[k]->DoMultiRealmStuff(k ? 6 : 2, 1); });
  std::vector<std::array<int32_t, 5>> taken;
  std::atomic<bool> asked{false};
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    if (k == 1) {
      const int32_t own[4] = {1, 0, 0, 1};
      p.SendRequest(1, own, 0);  // this machine's own request, to all
      asked = true;
      const uint64_t end = p.Transport().Now() + 10000;
      int32_t change[5];
      while (taken.size() < 3 && p.Transport().Now() < end) {
        p.LookForMessages(1);
        while (p.TakeInventoryRequest(change)) taken.push_back({change[0], change[1], change[2], change[3], change[4]});
        p.Transport().Sleep(20);
      }
      EXPECT_NE(p.Request().outgoing, 0);
      return;
    }
    // The other machine's request taken (its send waits for this machine's
    // acknowledgement).
    const uint64_t end = p.Transport().Now() + 10000;
    while ((!asked || p.Request().incoming != 1) && p.Transport().Now() < end) {
      p.LookForMessages(1);
      p.Transport().Sleep(5);
    }
    ASSERT_EQ(p.Request().incoming, 1);
    for (const auto& v : std::vector<std::array<int32_t, 4>>{{12, 64, 1, 1}, {12, 91, 1, 1}}) {
      p.SendRequest(4096, v.data(), 0);
      p.ClearRequest(0);
    }
    const int32_t gone[4] = {12, 64, 0, 1};
    p.SendRequest(4097, gone, 0);
    p.ClearRequest(0);
  });
  EXPECT_EQ(taken, (std::vector<std::array<int32_t, 5>>{
                       {4096, 12, 64, 1, 1}, {4096, 12, 91, 1, 1}, {4097, 12, 64, 0, 1}}));
}

// A player that stays away from a sync point while its machine still
// answers: after 180 s the master sends it one more GO; 240 s after that it
// is told to leave and the point completes without it at once (its last
// messages, from a player without a slot, hold up no poll). A player that
// pings the master meanwhile is waited for as long as it takes.
TEST(Session, APlayerAwayFromASyncPointGetsAGoAfter180SecondsAndIsToldToLeave240SecondsLater) {
  struct Case {
    const char* name;
    bool pings;
    uint64_t arrives_ms;  // when the late player starts the point (0: never)
  } const cases[] = {
      {"silent: one more GO, then told to leave", false, 0},
      {"pinging: waited for until it comes", true, 500000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g(2);
    ASSERT_TRUE(g.Start());
    pass(g, {0});  // a first point: the joiners' pings are on from here
    MultiPlayer& late = g.joiner(2);
    std::vector<std::string> left;
    uint64_t left_at = 0, start0 = 0;
    g.master().on_player_left = [&](const char* name, int) { left.push_back(name); left_at = g.net.now_ms() - start0; };
    const int master_slot = late.Transport().SlotOf(g.master().MyPlayerId());
    uint64_t start = 0, master_done = 0, go_seen = 0;
    std::atomic<bool> done{false};
    g.net.run({[&] {
                 MultiPlayer& p = g.master();
                 start = start0 = g.net.now_ms();
                 p.StartSync(1);
                 p.CheckSync(1, true, false);
                 master_done = g.net.now_ms() - start;
                 done = true;
               },
               [&] {
                 MultiPlayer& p = g.joiner(1);
                 p.StartSync(1);
                 p.CheckSync(1, true, false);
                 while (!done && p.State() == 3) {
                   p.LookForMessages(1);
                   p.Transport().Sleep(200);
                 }
               },
               [&] {
                 // Busy elsewhere: it answers messages (and pings) but does
                 // not come to the point.
                 while (!done && late.State() == 3) {
                   if (c.arrives_ms && g.net.now_ms() - start >= c.arrives_ms) {
                     late.StartSync(1);
                     late.CheckSync(1, true, false);
                     break;
                   }
                   late.LookForMessages(1);
                   if (c.pings) late.PingMyMaster();
                   if (!go_seen && master_slot >= 0 && late.GetSyncFlag(iMPS_SYNC_GO, master_slot))
                     go_seen = g.net.now_ms() - start;
                   late.Transport().Sleep(200);
                 }
               }});
    if (c.pings) {
      EXPECT_EQ(go_seen, 0u);
      EXPECT_TRUE(left.empty());
      EXPECT_GE(master_done, c.arrives_ms);
      EXPECT_TRUE(late.IsMultiPlayerGame());
    } else {
      EXPECT_GE(go_seen, 180000u);
      EXPECT_LT(go_seen, 190000u);
      EXPECT_GE(left_at, 420000u);
      EXPECT_LT(left_at, 425000u);
      EXPECT_LT(master_done, left_at + 5000) << "left at " << left_at;
      EXPECT_EQ(left, std::vector<std::string>{"Joiner 2"}) << left_at;
      EXPECT_FALSE(late.IsMultiPlayerGame());
    }
    EXPECT_TRUE(g.joiner(1).IsMultiPlayerGame());
  }
}

// The master's dot of each other player while it waits at a sync point:
// awaited (not yet answered) while the player is away, answered once its
// sync message came; none for the master's own slot.
TEST(Session, TheMasterDrawsADotPerOtherPlayerAtASyncPointAnsweredOnceItsSyncCame) {
  Game g(2);
  ASSERT_TRUE(g.Start());
  std::map<int, std::vector<bool>> dots;
  g.master().on_sync_dot = [&](int slot, bool answered) { dots[slot].push_back(answered); };
  g.net.run({[&] {
               MultiPlayer& p = g.master();
               p.StartSync(6);
               p.CheckSync(6, true, false);
             },
             [&] {
               MultiPlayer& p = g.joiner(1);
               p.Transport().Sleep(2000);
               p.StartSync(6);
               p.CheckSync(6, true, false);
             },
             [&] {
               MultiPlayer& p = g.joiner(2);
               p.StartSync(6);
               p.CheckSync(6, true, false);
             }});
  g.master().on_sync_dot = nullptr;
  const int s1 = g.master().Transport().SlotOf(g.joiner(1).MyPlayerId());
  const int s2 = g.master().Transport().SlotOf(g.joiner(2).MyPlayerId());
  ASSERT_EQ(dots.size(), 2u);
  ASSERT_TRUE(dots.count(s1) && dots.count(s2));
  // The late joiner: awaited for a while, answered at the end.
  EXPECT_FALSE(dots[s1].front());
  EXPECT_TRUE(dots[s1].back());
  EXPECT_GT(std::count(dots[s1].begin(), dots[s1].end(), false), 3);
  // The other: answered from the moment it came, and so it stays.
  EXPECT_TRUE(dots[s2].back());
  const auto first_answered = std::find(dots[s2].begin(), dots[s2].end(), true);
  EXPECT_TRUE(std::all_of(first_answered, dots[s2].end(), [](bool a) { return a; }));
}

// The game-ended notice follows a loud end of a running game only: a quiet
// one (the player's own leaving, a load that failed) shows none.
TEST(Session, OnlyALoudEndOfARunningGameShowsTheGameEndedNotice) {
  for (const int quiet : {0, 1}) {
    SCOPED_TRACE(quiet);
    Game g(1);
    ASSERT_TRUE(g.Start());
    int notices = 0;
    g.master().on_game_ended = [&] { ++notices; };
    g.net.run({[&] { g.master().Finalize(quiet); }});
    EXPECT_EQ(notices, quiet ? 0 : 1);
    // Once closed, a second end shows nothing more.
    g.master().Finalize(0);
    EXPECT_EQ(notices, quiet ? 0 : 1);
  }
}

// A victory from another player marks the realm map's keep-playing screen
// as shown: this machine's own victory test then stays quiet, and no player
// sees the victory twice.
TEST(Session, AReceivedVictoryCountsAsTheKeepPlayingScreenShown) {
  Game g(1);
  ASSERT_TRUE(g.Start());
  SetShowsOff(true);
  fKeepPlayingShown = 0;
  g.joiner(1).apply_to_game = true;
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    if (k == 0) {
      EXPECT_EQ(p.SendVictory(2), 1);
      return;
    }
    const uint64_t end = p.Transport().Now() + 10000;
    while (!fKeepPlayingShown && p.Transport().Now() < end) {
      p.LookForMessages(1);
      p.Transport().Sleep(20);
    }
  });
  g.joiner(1).apply_to_game = false;
  SetShowsOff(false);
  EXPECT_EQ(fKeepPlayingShown, 1);
  fKeepPlayingShown = 0;
}

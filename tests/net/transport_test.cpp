// The transport's session search and join on the in-process test network.
#include <gtest/gtest.h>

#include <atomic>

#include "net_kit.h"

using nettest::Player;

namespace {

struct Found {
  int32_t searched = -1, joined = -1, dial = -1, full = -1;
  uint16_t listed_max = 0, joined_max = 0;
};

// A host opens a session of that name for four; a joiner searches, notes
// what the search reported, joins the first session and polls the count.
Found SearchAndJoin(const char* session_name) {
  host::TestNetwork net(1);
  Player host, joiner;
  for (Player* p : {&host, &joiner}) {
    p->Transport().SetFast(true);
    p->Transport().SetPort(47625);
    p->Transport().SetOpener([&net](uint32_t ip, uint16_t port, bool) {
      return net.open(ip == host::kAnyIp ? host::kLoopbackIp : ip, port);
    });
    p->LoadTransport(0);
    p->Transport().EnumProviders(nullptr, nullptr);
    p->Transport().SelectProvider(1);
  }
  std::snprintf(host.Transport().SessionDesc().name, 32, "%s", session_name);
  host.Transport().SessionDesc().max_players = 4;
  Found f;
  if (host.Transport().Open("Host") != NET_OK) return f;
  std::atomic<bool> done{false};
  net.run({[&] {
             while (!done) host.Transport().Sleep(20);
           },
           [&] {
             TransferNetworkModule& t = joiner.Transport();
             f.searched = t.EnumSessions(nullptr, nullptr);
             f.dial = t.IsDialSession();
             if (f.searched == NET_OK) {
               f.listed_max = t.Session(0).desc.max_players;
               f.joined = t.JoinSession(0, "Joiner");
               f.joined_max = t.SessionDesc().max_players;
               f.full = t.PollPlayerCount();
             }
             done = true;
           }});
  return f;
}

TEST(Transport, ASessionNamedDialIsADialUpSessionForTwo) {
  const struct {
    const char* name;
    int32_t dial;
    uint16_t max;
    int32_t count;  // what the joiner's poll answers after joining
  } cases[] = {
      {"Dial-up duel", 1, 2, SESSION_FULL},
      {"Dialogue of kings", 1, 2, SESSION_FULL},
      {"dial in", 0, 4, 2},
      {"Border war", 0, 4, 2},
  };
  for (const auto& c : cases) {
    const Found f = SearchAndJoin(c.name);
    EXPECT_EQ(f.searched, NET_OK) << c.name;
    EXPECT_EQ(f.dial, c.dial) << c.name;
    EXPECT_EQ(f.listed_max, c.max) << c.name;
    EXPECT_EQ(f.joined, NET_OK) << c.name;
    EXPECT_EQ(f.joined_max, c.max) << c.name;
    EXPECT_EQ(f.full, c.count) << c.name;
  }
}

}  // namespace

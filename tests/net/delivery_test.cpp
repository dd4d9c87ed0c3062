// Reliable delivery on the in-process test network: acknowledgements,
// resends to the missing players, duplicates, damage, the online service's
// trust in its own delivery, and a long exchange through a lossy network.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>

#include "net_kit.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "testkit/testkit.h"

using nettest::Player;
using nettest::Session;

namespace {
bool is_ack_from(const host::NetAddress& from, const host::NetAddress& who, const uint8_t* d, size_t n) {
  return from == who && n == 15 && d[0] == WIRE_ACK;
}
}  // namespace

TEST(Delivery, PointcastIsAcknowledgedAlsoBetweenJoinersThroughTheHost) {
  Session s(2);
  ASSERT_TRUE(s.Join());
  std::atomic<bool> done{false};
  int sent = 0, relayed = 0, got1 = 0, got2 = 0;
  uint32_t value1 = 0, value2 = 0;
  s.net.run({[&] {
               const uint16_t n = s.host().Prepare(14);
               sent = s.host().SendMessage(s.joiner(1).Transport().MyId(), 14, n, true);
               s.host().Serve(done);
             },
             [&] {
               got1 = s.joiner(1).ReceiveMessage(14, 1000, false, true);
               value1 = s.joiner(1).Transport().Current()[0];
               got1 += s.joiner(1).ReceiveMessage(22, 1000, false, true);
               value1 = s.joiner(1).ReceivedValue();
               s.joiner(1).Serve(done);
             },
             [&] {
               const uint16_t n = s.joiner(2).Prepare(22, 43);
               relayed = s.joiner(2).SendMessage(s.joiner(1).Transport().MyId(), 22, n, true);
               got2 = s.joiner(2).ReceiveMessage(14, 300, false, true);  // not for it
               (void)value2;
               done = true;
             }});
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(relayed, 1);
  EXPECT_EQ(got1, 2);
  EXPECT_EQ(value1, 43u);
  EXPECT_EQ(got2, 0);
}

TEST(Delivery, BroadcastResendsToTheOneWhoseAckWasLost) {
  Session s(3);
  ASSERT_TRUE(s.Join());
  // Joiner 2's acknowledgements of both transport attempts are lost; the
  // datagrams of the message are counted.
  const host::NetAddress j2 = s.joiner(2).Transport().ListenAddress();
  std::map<uint16_t, int> data_to;
  uint16_t last_to = 0;
  int lost = 0;
  s.net.set_drop_rule([&](const host::NetAddress& from, const host::NetAddress& to, const uint8_t* d, size_t n) {
    if (n == 25 && d[0] == 14) {
      data_to[to.port]++;
      last_to = to.port;
    }
    if (lost < 2 && is_ack_from(from, j2, d, n)) return ++lost > 0;
    return false;
  });
  std::atomic<bool> done{false};
  int result = 0;
  int received[4] = {};
  std::vector<std::function<void()>> parties = {[&] {
    const uint16_t n = s.host().Prepare(14);
    result = s.host().SendMessage(ALL_PLAYERS, 14, n, true);
    done = true;
  }};
  for (int k = 1; k <= 3; ++k) {
    parties.push_back([&, k] {
      received[k] = s.joiner(k).ReceiveMessage(14, 1000, false, true);
      s.joiner(k).Serve(done);
      received[k] += s.joiner(k).ReceiveMessage(14, 0, false, true);  // nothing more
    });
  }
  s.net.run(parties);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(lost, 2);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(received[k], 1) << k;
  // Two attempts to all, then one to the missing player alone.
  EXPECT_EQ(data_to[j2.port], 3);
  EXPECT_EQ(last_to, j2.port);
  EXPECT_EQ(data_to[s.joiner(1).Transport().ListenAddress().port], 2);
  EXPECT_EQ(data_to[s.joiner(3).Transport().ListenAddress().port], 2);
  EXPECT_GE(s.host().sync_dots, 3);
}

TEST(Delivery, APeerThatNeverAcknowledgesEndsTheBroadcastWithCode11) {
  Session s(2);
  ASSERT_TRUE(s.Join());
  const host::NetAddress j2 = s.joiner(2).Transport().ListenAddress();
  s.net.set_drop_rule([&](const host::NetAddress& from, const host::NetAddress&, const uint8_t* d, size_t n) {
    return is_ack_from(from, j2, d, n);
  });
  std::atomic<bool> done{false};
  int result = -1;
  s.net.run({[&] {
               const uint16_t n = s.host().Prepare(14);
               result = s.host().SendMessage(ALL_PLAYERS, 14, n, true);
               done = true;
             },
             [&] { s.joiner(1).Serve(done); }, [&] { s.joiner(2).Serve(done); }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(s.host().Transport().last_error, NET_CONNECTION_LOST);
  // Keep-alives kept the silent acknowledger in the session meanwhile.
  EXPECT_EQ(s.host().Transport().OccupiedSlots(), 2);
}

// A player busy elsewhere acknowledges only after the sender's own waits
// for the ACK have ended, while the sender polls before resending (a poll
// that takes ACKs out of the inbox). Its late ACK tells that it has the
// message: no resend goes to it. (Ignored, the resends met its late ACKs
// again and again on a loaded machine, until the sender gave up and left
// the game.)
TEST(Delivery, AnAckArrivingAfterTheSendsOwnWaitStillCounts) {
  for (const bool to_all : {true, false}) {
    SCOPED_TRACE(to_all ? "broadcast" : "pointcast");
    Session s(2);
    ASSERT_TRUE(s.Join());
    const host::NetAddress j2 = s.joiner(2).Transport().ListenAddress();
    int data_to_j2 = 0;
    s.net.set_drop_rule([&](const host::NetAddress&, const host::NetAddress& to, const uint8_t* d, size_t n) {
      if (n == 25 && d[0] == 14 && to == j2) data_to_j2++;
      return false;
    });
    s.host().poll_drops_acks = true;
    const uint32_t wait = s.host().Profile().ack_wait * (s.host().Profile().send_tries + 1);
    std::atomic<bool> done{false};
    int result = 0, received = 0;
    s.net.run({[&] {
                 const uint16_t n = s.host().Prepare(14);
                 result = s.host().SendMessage(to_all ? ALL_PLAYERS : s.joiner(2).Transport().MyId(), 14, n, true);
                 done = true;
               },
               [&] { s.joiner(1).Serve(done); },
               [&] {
                 // Busy past both of the sender's waits, well before its resend.
                 s.joiner(2).Transport().Sleep(wait + s.host().Profile().resend_wait / 4);
                 received = s.joiner(2).ReceiveMessage(14, 0, false, true);
                 s.joiner(2).Serve(done);
               }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(received, 1);
    EXPECT_EQ(data_to_j2, 2);  // the two sends of the first round alone
  }
}

TEST(Delivery, RepeatedMessagesAreDroppedAndAcknowledgedAgain) {
  Session s(1);
  ASSERT_TRUE(s.Join());
  // Every acknowledgement of the joiner is lost twice before one arrives,
  // and every datagram comes twice.
  const host::NetAddress j1 = s.joiner(1).Transport().ListenAddress();
  int acks = 0;
  s.net.set_drop_rule([&](const host::NetAddress& from, const host::NetAddress&, const uint8_t* d, size_t n) {
    return is_ack_from(from, j1, d, n) && acks++ % 3 != 2;
  });
  s.net.set_faults({.duplicate = 1.0});
  std::atomic<bool> done{false};
  int sent = 0, got = 0, more = 0;
  s.net.run({[&] {
               for (int k = 0; k < 3; ++k) {
                 const uint16_t n = s.host().Prepare(22, 10 + k);
                 sent += s.host().SendMessage(s.joiner(1).Transport().MyId(), 22, n, true);
               }
               done = true;
             },
             [&] {
               for (int k = 0; k < 3; ++k) {
                 if (s.joiner(1).ReceiveMessage(22, 5000, false, true) && s.joiner(1).ReceivedValue() == 10u + k) got++;
               }
               s.joiner(1).Serve(done);
               more = s.joiner(1).ReceiveMessage(22, 0, false, true);
             }});
  EXPECT_EQ(sent, 3);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(more, 0);
  EXPECT_TRUE(s.joiner(1).handled.empty());
  EXPECT_GE(acks, 9);
}

TEST(Delivery, NumbersAreConsecutiveWithTheIdByteAndKeptByResends) {
  Session s(1);
  ASSERT_TRUE(s.Join());
  std::vector<uint32_t> numbers;
  const host::NetAddress hostaddr = s.host().Transport().ListenAddress();
  bool lost = false;
  s.net.set_drop_rule([&](const host::NetAddress& from, const host::NetAddress&, const uint8_t* d, size_t n) {
    if (from == hostaddr && n == 25 && d[0] == 14) {
      numbers.push_back(dv::get_le32(d + 1));
      if (!lost) return lost = true;  // the first one is lost and resent
    }
    return false;
  });
  std::atomic<bool> done{false};
  s.net.run({[&] {
               for (int k = 0; k < 2; ++k) s.host().SendMessage(ALL_PLAYERS, 14, s.host().Prepare(14), true);
               done = true;
             },
             [&] { s.joiner(1).Serve(done); }});
  const uint32_t top = (s.host().Transport().MyId() & 0xFF) << 24;
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[0], top | 1);
  EXPECT_EQ(numbers[1], top | 1);
  EXPECT_EQ(numbers[2], top | 2);
}

// The online service's branches: a fixed list of peers, no ACKs.
struct ServicePair {
  host::TestNetwork net{3};
  Player player;
  std::unique_ptr<host::Datagrams> raw;  // the other machine, by hand
  ServicePair() {
    player.Transport().SetFast(false);
    player.Transport().SetPort(47700);
    player.Transport().SetOpener([this](uint32_t, uint16_t port, bool) { return net.open(host::kLoopbackIp, port); });
    player.LoadTransport(2);
    raw = net.open(host::kLoopbackIp, 47800);
    player.Transport().OpenServicePeers(0, {{5, raw->local()}});
  }
  void Send(uint8_t type, uint16_t length, uint32_t sender, int flip = -1, int cut = 0) {
    uint8_t buf[MAX_NETBUFF] = {};
    const size_t n = BuildWireMessage(buf, type, 7, sender, true, length);
    if (flip >= 0) buf[flip] ^= 4;
    raw->send(player.Transport().ListenAddress(), buf, n - cut);
  }
};

TEST(Delivery, OnlineServiceTrustsItsOwnDeliveryAndChecksEveryMessage) {
  ServicePair s;
  PlatformNetworkModule& t = s.player.Transport();
  EXPECT_TRUE(t.IsHost());  // player 0 is the master
  s.player.ComputeStagger();
  // An acknowledged send succeeds once accepted; nobody answers it.
  const uint64_t before = t.Now();
  EXPECT_EQ(s.player.SendMessage(5, 14, s.player.Prepare(14), true), 1);
  EXPECT_EQ(t.Now(), before);
  uint8_t sent[MAX_NETBUFF];
  host::NetAddress from;
  EXPECT_EQ(s.raw->receive(sent, sizeof sent, &from, s.raw->now_ms() + 500), 25);

  // Damage gives 19 once and is never delivered; a short datagram and one
  // from a stranger are dropped and counted; a good one takes the sender id
  // the transport knows.
  s.Send(14, 10, 5, 20);
  s.Send(14, 10, 5, -1, 1);
  auto stranger = s.net.open(host::kLoopbackIp, 47801);
  uint8_t buf[MAX_NETBUFF] = {};
  const size_t n = BuildWireMessage(buf, 14, 9, 5, false, 10);
  stranger->send(t.ListenAddress(), buf, n);
  s.Send(14, 10, 0x11111111);
  EXPECT_EQ(t.ReceiveMessages(100, 1, 1), NET_CHECKSUM);
  EXPECT_EQ(t.ReceiveMessages(100, 1, 1), NET_OK);
  EXPECT_EQ(dv::get_le32(t.Current() + 7), 5u);
  EXPECT_EQ(t.ReceiveMessages(100, 1, 1), NET_NOTHING);
  EXPECT_EQ(t.dropped_datagrams, 2u);
  // No acknowledgement went back on this transport.
  EXPECT_LT(s.raw->receive(buf, sizeof buf, &from, s.raw->now_ms() + 500), 0);

  // A keep-alive (type 6) skips the checksum here.
  s.Send(6, 14, 5, 20);
  EXPECT_EQ(t.ReceiveMessages(100, 1, 1), NET_OK);
}

TEST(Delivery, ThousandMessagesEachWayThroughALossyNetworkArriveOnceInOrderWhole) {
  Session s(1, 1234);
  ASSERT_TRUE(s.Join());
  s.net.set_faults({.drop = 0.20, .duplicate = 0.05, .reorder = 0.10, .corrupt = 0.01});
  constexpr int kCount = 1000;
  struct Side {
    int sent = 0;
    std::vector<uint32_t> got;
    bool whole = true;
  } side[2];
  std::atomic<int> finished{0};
  auto party = [&](int me) {
    Player& p = *s.players[me];
    Player& other = *s.players[1 - me];
    Side& mine = side[me];
    const uint32_t to = other.Transport().MyId();
    auto drain = [&](uint32_t timeout) {
      while (p.ReceiveMessage(16, timeout, false, true)) {
        mine.got.push_back(p.ReceivedValue());
        // The rest of the payload is a pattern of the value.
        for (int k = 4; k < 20; ++k) {
          if (p.Received()[10 + k] != static_cast<uint8_t>(p.ReceivedValue() * 31 + k)) mine.whole = false;
        }
        timeout = 0;
      }
    };
    for (int i = 0; i < kCount; ++i) {
      const uint16_t n = p.Prepare(16, static_cast<uint32_t>(i));
      for (int k = 4; k < 20; ++k) p.SendBuffer()[10 + k] = static_cast<uint8_t>(i * 31 + k);
      mine.sent += p.SendMessage(to, 16, n, true);
      drain(0);
    }
    const uint64_t end = p.Transport().Now() + 3600000;
    while (static_cast<int>(mine.got.size()) < kCount && p.Transport().Now() < end) drain(200);
    finished++;
    // Stay to acknowledge the other side's last resends.
    uint8_t buf[MAX_NETBUFF];
    while (finished < 2 && p.Transport().Now() < end) {
      const int32_t r = p.Transport().ReceiveOne(buf, 100, 1, 1);
      if (r == NET_CONNECTION_LOST || r == NET_NOT_CONNECTED) break;
    }
  };
  s.net.run({[&] { party(0); }, [&] { party(1); }});
  for (int me = 0; me < 2; ++me) {
    EXPECT_EQ(side[me].sent, kCount) << me;
    ASSERT_EQ(side[me].got.size(), static_cast<size_t>(kCount)) << me;
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(side[me].got[i], static_cast<uint32_t>(i)) << me;
    EXPECT_TRUE(side[me].whole) << me;
  }
  const auto c = s.net.counts();
  std::printf("network time %llu ms, %llu datagrams, %llu lost\n", (unsigned long long)s.net.now_ms(),
              (unsigned long long)c.sent, (unsigned long long)c.dropped);
  EXPECT_GT(c.dropped, 200u);
  EXPECT_GT(c.corrupted, 5u);
}

TEST(Delivery, TheHostsPlayerCountClosesTheSessionAndReachesTheJoiners) {
  Session s(2);
  ASSERT_TRUE(s.Join(8));
  EXPECT_EQ(s.host().Transport().PollPlayerCount(), 3);
  std::atomic<bool> done{false};
  int refreshed = 0;
  uint16_t seen[3] = {};
  s.net.run({[&] {
               refreshed = s.host().Transport().RefreshPlayerCount();
               s.host().Transport().Sleep(500);
               done = true;
             },
             [&] {
               while (!done) s.joiner(1).Transport().PollPlayerCount(), s.joiner(1).Transport().Sleep(20);
               seen[1] = s.joiner(1).Transport().SessionDesc().max_players;
             },
             [&] {
               while (!done) s.joiner(2).Transport().PollPlayerCount(), s.joiner(2).Transport().Sleep(20);
               seen[2] = s.joiner(2).Transport().SessionDesc().max_players;
             }});
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(s.host().Transport().PollPlayerCount(), SESSION_FULL);
  EXPECT_EQ(seen[1], 3);
  EXPECT_EQ(seen[2], 3);
  EXPECT_EQ(s.joiner(1).Transport().PollPlayerCount(), SESSION_FULL);
}

TEST(Delivery, TwoMachinesSendingAtOnceKeepEachOthersMessagesAndDoNotWait) {
  Session s(1);
  ASSERT_TRUE(s.Join());
  int sent[2] = {}, got[2] = {};
  uint32_t value[2] = {};
  uint64_t took[2] = {};
  auto party = [&](int me) {
    Player& p = *s.players[me];
    const uint64_t t0 = p.Transport().Now();
    // A chat line of each, while the other one waits for its ACK.
    sent[me] = p.SendMessage(s.players[1 - me]->Transport().MyId(), 1, p.Prepare(1, 100 + me), true);
    took[me] = p.Transport().Now() - t0;
    got[me] = p.ReceiveMessage(1, 0, false, true);
    value[me] = p.ReceivedValue();
  };
  s.net.run({[&] { party(0); }, [&] { party(1); }});
  for (int me = 0; me < 2; ++me) {
    EXPECT_EQ(sent[me], 1) << me;
    EXPECT_EQ(got[me], 1) << me;
    EXPECT_EQ(value[me], 101u - me) << me;
    EXPECT_LT(took[me], 400u) << me;  // within the first ACK wait
  }
}

TEST(Delivery, SyncMessagesMetDuringATransferAreRecordedBySlot) {
  ServicePair s;
  TransferNetworkModule& t = s.player.Transport();
  uint8_t wire[MAX_NETBUFF] = {};
  auto sync = [&](uint32_t point, uint32_t sender, uint32_t number) {
    std::memset(wire, 0, sizeof wire);
    dv::put_le16(wire + 14, 22);
    dv::put_le32(wire + 14 + 10, point);
    BuildWireMessage(wire, 22, number, sender, true, 14);
    t.RecordSync(wire);
  };
  sync(4, 5, 77);
  sync(44, 5, 78);     // no such point
  sync(5, 0x999, 79);  // a sender in no slot
  EXPECT_EQ(t.GetSyncFlag(4, 0), 1);
  EXPECT_EQ(t.GetSyncMsgNum(4, 0), 77u);
  EXPECT_EQ(t.GetSyncFlag(5, 0), 0);
  EXPECT_EQ(t.GetSyncFlag(44, 0), 0);
  t.ClearSyncRow(4);
  EXPECT_EQ(t.GetSyncFlag(4, 0), 0);
  t.ClearSyncRow(99);  // ignored
}

// A joiner let into a session by a host played by hand from a socket of
// the test network: the host welcomes it with itself and the joiner as the
// players, and sends it the lists of players (keep-alives) the test names.
struct JoinerOfAHandPlayedHost {
  static constexpr uint32_t kHost = 0xABCDE001, kMe = 0xABCDE002;
  host::TestNetwork net{1, host::NetFaults{.delay_ms = 0}};
  Player joiner;
  std::unique_ptr<host::Datagrams> fake_host;
  uint8_t out[MAX_NETBUFF] = {};
  host::NetAddress at;

  explicit JoinerOfAHandPlayedHost(uint16_t max_players) {
    joiner.Transport().SetFast(true);
    joiner.Transport().SetPort(47625);
    joiner.Transport().SetOpener([this](uint32_t, uint16_t port, bool) { return net.open(host::kLoopbackIp, port); });
    joiner.LoadTransport(0);
    joiner.Transport().EnumProviders(nullptr, nullptr);
    joiner.Transport().SelectProvider(1);
    fake_host = net.open(host::kLoopbackIp, 41002);
    net.run({[&] { joined = joiner.Transport().JoinAddress(fake_host->local(), "Joiner") == NET_OK; },
             [&] {
               uint8_t in[MAX_NETBUFF];
               if (fake_host->receive(in, sizeof in, &at, net.now_ms() + 1000) < 0) return;
               uint8_t w[248] = {};
               dv::put_le32(w, kMe);
               dv::put_le16(w + 4, max_players);
               dv::put_le16(w + 54, 2);
               dv::put_le32(w + 56, kHost);
               dv::put_le32(w + 80, kMe);
               send(WIRE_WELCOME, w, sizeof w);
             }});
  }
  void send(uint8_t type, const uint8_t* p, uint16_t n) {
    std::memcpy(out + NET_HEADER_SIZE, p, n);
    fake_host->send(at, out, BuildWireMessage(out, type, 0, kHost, false, n));
  }
  // The host's list of players, taken in by the joiner.
  void list(std::initializer_list<uint32_t> ids) {
    uint8_t p[1 + 8 * 4] = {};
    int n = 0;
    for (uint32_t id : ids) dv::put_le32(p + 1 + 4 * n++, id);
    p[0] = static_cast<uint8_t>(n);
    send(WIRE_KEEP_ALIVE, p, sizeof p);
    joiner.Transport().ReceiveMessages(0, 0, 0);
  }
  bool in_game(uint32_t id) { return joiner.Transport().SlotOf(id) >= 0; }
  bool joined = false;
};

// The host's list of players (its keep-alive) mends lost "added" and
// "deleted" notes on a joiner. A list sent just before a third player
// joined may arrive after the note that added it: that player stays in;
// a player left out of two lists in a row is gone.
TEST(Delivery, AListOlderThanAJoinDoesNotDepartTheNewPlayer) {
  JoinerOfAHandPlayedHost h(4);
  ASSERT_TRUE(h.joined);
  constexpr uint32_t kHost = JoinerOfAHandPlayedHost::kHost, kMe = JoinerOfAHandPlayedHost::kMe, kNew = 0xABCDE003;
  Player& joiner = h.joiner;
  auto list = [&](std::initializer_list<uint32_t> ids) { h.list(ids); };
  auto in_game = [&](uint32_t id) { return h.in_game(id); };
  uint8_t added[24] = {};
  dv::put_le32(added, kNew);
  std::memcpy(added + 4, "Cara", 4);
  h.send(WIRE_PLAYER_ADDED, added, sizeof added);
  joiner.Transport().ReceiveMessages(0, 0, 0);
  ASSERT_TRUE(in_game(kNew));
  // The list from before the join, overtaken by the note.
  list({kHost, kMe});
  EXPECT_TRUE(in_game(kNew));
  // The lists after it name the player: the miss is forgotten.
  list({kHost, kMe, kNew});
  list({kHost, kMe});
  EXPECT_TRUE(in_game(kNew));
  // It left and the "deleted" note was lost: the second list in a row
  // without it tells.
  list({kHost, kMe});
  EXPECT_FALSE(in_game(kNew));
  const int s = [&] {
    for (int k = 0; k < MAX_SLOTS; ++k)
      if (joiner.Transport().IsSlotDeparted(k) && joiner.Transport().DepartedIdOfSlot(k) == kNew) return k;
    return -1;
  }();
  EXPECT_GE(s, 0);
}

// A peer joined by hand sends game messages from its own address: its own,
// numbered one after the other with gaps where it spoke to other players,
// and others forged in its name (from the same address, checksum right).
// The host takes them as they come, as the session would: a forged one the
// session drops (it came to nothing) is a table's "inert" case. What the
// host did with each value is listed, kParted where it found its game parted
// from the peer's (the message dropped, the session ends the game).
namespace {
constexpr uint32_t kParted = 0;
constexpr int64_t kOtherByte = -1;
struct Sent {
  int64_t number;  // the peer's count (its id byte goes on top), or kOtherByte
  uint32_t value;  // 100s the peer's own, 900s forged
};
struct NumberCase {
  const char* name;
  bool inert;  // the session drops the forged messages
  std::vector<Sent> sent;
  std::vector<uint32_t> taken;
  std::vector<uint32_t> refused;  // values whose number got no ACK
};

void FeedThePeersNumbers(const NumberCase& c) {
  SCOPED_TRACE(c.name);
  host::TestNetwork net(1, host::NetFaults{.delay_ms = 0});
  Player host;
  host.Transport().SetFast(false);
  host.Transport().SetPort(47625);
  host.Transport().SetOpener([&net](uint32_t, uint16_t port, bool) { return net.open(host::kLoopbackIp, port); });
  host.LoadTransport(0);
  host.Transport().EnumProviders(nullptr, nullptr);
  host.Transport().SelectProvider(1);
  host.Transport().SessionDesc().max_players = 2;
  ASSERT_EQ(host.Transport().Open("Host"), NET_OK);
  auto peer = net.open(host::kLoopbackIp, 41000);
  uint8_t buf[MAX_NETBUFF] = {};
  host::NetAddress from;
  uint8_t join[24] = {1, 2, 3, 4, 'P'};
  std::memcpy(buf + NET_HEADER_SIZE, join, sizeof join);
  peer->send(host.Transport().ListenAddress(), buf, BuildWireMessage(buf, WIRE_JOIN, 0, 0, false, 24));
  host.Transport().ReceiveMessages(0, 0, 0);
  ASSERT_GT(peer->receive(buf, sizeof buf, &from, net.now_ms() + 100), 0);
  ASSERT_EQ(buf[0], WIRE_WELCOME);
  const uint32_t id = dv::get_le32(buf + NET_HEADER_SIZE);
  const uint32_t top = (id & 0xFF) << 24;
  std::map<uint32_t, uint32_t> number_of;
  for (const Sent& m : c.sent) {
    const uint32_t number = m.number == kOtherByte ? (top ^ 0x80000000u) | 2 : top | static_cast<uint32_t>(m.number);
    number_of[m.value] = number;
    uint8_t w[MAX_NETBUFF] = {};
    dv::put_le16(w + NET_HEADER_SIZE, 22);
    dv::put_le32(w + NET_HEADER_SIZE + 6, id);
    dv::put_le32(w + NET_HEADER_SIZE + 10, m.value);
    peer->send(host.Transport().ListenAddress(), w, BuildWireMessage(w, 22, number, id, true, 14));
  }
  std::vector<uint32_t> taken;
  for (;;) {
    if (host.ReceiveMessage(22, 0, false, true)) {
      taken.push_back(host.ReceivedValue());
      if (c.inert && host.ReceivedValue() >= 900)
        host.NoteInert(id, number_of[host.ReceivedValue()], host.LastTakenDigest());
    } else if (host.TakeParted()) {
      taken.push_back(kParted);
    } else {
      break;
    }
  }
  EXPECT_EQ(taken, c.taken);
  std::set<uint32_t> acked;
  while (peer->receive(buf, sizeof buf, &from, net.now_ms()) > 0)
    if (buf[0] == WIRE_ACK) acked.insert(dv::get_le32(buf + 1));
  for (const Sent& m : c.sent) {
    const bool refused = std::find(c.refused.begin(), c.refused.end(), m.value) != c.refused.end();
    EXPECT_EQ(acked.count(number_of[m.value]), refused ? 0u : 1u) << m.value;
  }
  EXPECT_EQ(host.Transport().dropped_datagrams, c.refused.size());
}
}  // namespace

// Whatever number a forged message carries, the peer's own are taken once
// each, in the order they come, and acknowledged. Before, forged numbers up
// to 4096 apart each moved the last number on, and every message of the
// peer's own after them was dropped as an old one and still acknowledged,
// so that it was never sent again: the game stood until each machine played
// on alone. Taken by the session, a forged number far past the peer's shows
// at the peer's next message, far below it: the game is parted.
TEST(Delivery, ForgedNumbersAheadKeepNoneOfThePeersOwnMessagesOut) {
  constexpr int64_t kFar = 0x10001;
  const NumberCase cases[] = {
      {"three far apart, dropped by the session",
       true,
       {{1, 101}, {4001, 901}, {8001, 902}, {12001, 903}, {2, 102}, {3, 103}},
       {101, 901, 902, 903, 102, 103},
       {}},
      {"three far apart, taken by the session",
       false,
       {{1, 101}, {4001, 901}, {8001, 902}, {12001, 903}, {2, 102}, {3, 103}},
       {101, 901, 902, 903, kParted, kParted},
       {}},
      {"one far past, dropped", true, {{1, 101}, {kFar, 901}, {2, 102}, {3, 103}}, {101, 901, 102, 103}, {}},
      {"numbers a little ahead, dropped",
       true,
       {{1, 101}, {4, 904}, {5, 905}, {2, 102}, {3, 103}, {4, 104}, {5, 105}, {6, 106}},
       {101, 904, 905, 102, 103, 104, 105, 106},
       {}},
      {"another sender's byte", false, {{1, 101}, {kOtherByte, 901}, {2, 102}}, {101, 102}, {901}},
      {"the count 0", false, {{0, 901}, {1, 101}}, {101}, {901}},
  };
  for (const auto& c : cases) FeedThePeersNumbers(c);
}

// Two messages under one number of the peer's are a forgery (or damage the
// checksum missed): when the one taken first changed the game, this machine
// may hold what the others never got, and the second parts it; one the
// session dropped gives way to the peer's own. Before, the second was taken
// as well, on this machine alone: an altered copy of a real message split
// the game without a word.
TEST(Delivery, TwoMessagesUnderOneNumberPartTheGameUnlessTheFirstCameToNothing) {
  const NumberCase cases[] = {
      {"an altered copy after the peer's own",
       false,
       {{1, 101}, {2, 102}, {2, 902}, {3, 103}},
       {101, 102, kParted, 103},
       {}},
      {"the next number forged before the peer's, taken",
       false,
       {{1, 101}, {2, 901}, {2, 102}, {3, 103}},
       {101, 901, kParted, 103},
       {}},
      {"the next number forged before the peer's, dropped",
       true,
       {{1, 101}, {2, 901}, {2, 102}, {3, 103}},
       {101, 901, 102, 103},
       {}},
      {"repeats of the peer's and of a forged one, dropped",
       true,
       {{1, 101}, {1, 101}, {2, 902}, {2, 102}, {2, 902}, {2, 102}, {3, 103}},
       {101, 902, 102, 103},
       {}},
  };
  for (const auto& c : cases) FeedThePeersNumbers(c);
}

// The peer's numbers count its messages to every player: one far past the
// last this machine took (thousands sent to another player meanwhile) is
// its own, taken and acknowledged, and so is a first message far past the
// count 0; a message sent while another waited for its acknowledgements
// comes a little below it. Before, a number more than 4096 past the last was
// refused and never acknowledged.
TEST(Delivery, APeersMessageFarPastItsLastIsTakenAndAcknowledged) {
  const NumberCase cases[] = {
      {"far past the last", false, {{1, 101}, {5001, 105}, {5002, 106}}, {101, 105, 106}, {}},
      {"a first one far past the count 0", false, {{0x1001, 101}, {0x1002, 102}}, {101, 102}, {}},
      {"sent while one waited", false, {{1, 101}, {3, 103}, {4, 104}, {2, 102}}, {101, 103, 104, 102}, {}},
  };
  for (const auto& c : cases) FeedThePeersNumbers(c);
}

// A joiner that sent 4,200 messages to the host broadcasts one: the other
// joiner, who heard nothing of it since, takes and acknowledges it, and the
// broadcast ends delivered. Before, the other joiner refused it unacknowledged
// and the broadcast gave up with code 11, which ends a network game.
TEST(Delivery, ABroadcastAfterThousandsOfMessagesToOnePlayerReachesEveryone) {
  Session s(2, 7);
  ASSERT_TRUE(s.Join());
  constexpr int kCount = 4200;
  constexpr uint32_t kLast = 99999;
  std::atomic<int> finished{0};
  int sent = 0, broadcast = 0;
  int32_t error = -1;
  std::vector<uint32_t> got[3];
  auto listen = [&](int me) {
    Player& p = *s.players[me];
    const uint64_t end = p.Transport().Now() + 600000;
    while ((got[me].empty() || got[me].back() != kLast) && p.Transport().Now() < end)
      if (p.ReceiveMessage(16, 200, false, true)) got[me].push_back(p.ReceivedValue());
    finished++;
    uint8_t buf[MAX_NETBUFF];
    while (finished < 3 && p.Transport().Now() < end) {
      const int32_t r = p.Transport().ReceiveOne(buf, 100, 1, 1);
      if (r == NET_CONNECTION_LOST || r == NET_NOT_CONNECTED) break;
    }
  };
  auto talk = [&] {
    Player& p = s.joiner(1);
    const uint32_t to = s.host().Transport().MyId();
    for (int i = 0; i < kCount; ++i) sent += p.SendMessage(to, 16, p.Prepare(16, static_cast<uint32_t>(i)), true);
    broadcast = p.SendMessage(ALL_PLAYERS, 16, p.Prepare(16, kLast), true);
    error = p.Transport().last_error;
    finished++;
    uint8_t buf[MAX_NETBUFF];
    while (finished < 3) {
      const int32_t r = p.Transport().ReceiveOne(buf, 100, 1, 1);
      if (r == NET_CONNECTION_LOST || r == NET_NOT_CONNECTED) break;
    }
  };
  s.net.run({[&] { listen(0); }, talk, [&] { listen(2); }});
  EXPECT_EQ(sent, kCount);
  EXPECT_EQ(broadcast, 1);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(got[0].size(), static_cast<size_t>(kCount + 1));
  EXPECT_EQ(got[2], std::vector<uint32_t>{kLast});
}

// A list of players in the host's name that names one more player (forged:
// nobody plays it) does not put it into the game: a joiner takes a player
// it has no slot for from the lists only while the session has room, and
// only once two lists in a row named it (one lost "added" note is mended
// so, one forged list is not). Before, the phantom came in at once and left
// again two lists later, told as "net: left  realm 35".
TEST(Delivery, AListOfPlayersBringsInAPlayerOnlyWhenTwoInARowNameItAndThereIsRoom) {
  for (const uint16_t max_players : {2, 4}) {
    SCOPED_TRACE(max_players);
    JoinerOfAHandPlayedHost h(max_players);
    ASSERT_TRUE(h.joined);
    constexpr uint32_t kHost = JoinerOfAHandPlayedHost::kHost, kMe = JoinerOfAHandPlayedHost::kMe,
                       kPhantom = 0xABCDE007;
    auto list = [&](std::initializer_list<uint32_t> ids) { h.list(ids); };
    auto in_game = [&] { return h.in_game(kPhantom); };
    list({kHost, kMe, kPhantom});
    EXPECT_FALSE(in_game());
    list({kHost, kMe});
    list({kHost, kMe});
    list({kHost, kMe});
    for (int s = 0; s < MAX_SLOTS; ++s) EXPECT_FALSE(h.joiner.Transport().IsSlotDeparted(s)) << s;
    // Named twice in a row: a player whose "added" note was lost, taken
    // where the session has room for it.
    list({kHost, kMe, kPhantom});
    list({kHost, kMe, kPhantom});
    EXPECT_EQ(in_game(), max_players > 2);
  }
}

// With "[LOGCOMMENT]", a wait for a unit message logs what it receives, each
// other message it hands on, and its pumping while nothing comes.
TEST(Delivery, AWaitForAUnitMessageLogsWhatItReceives) {
  char tmpl[] = "/tmp/dvunitlog.XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  dv::set_install_dir(dir);
  dv::reset_log_state();
  fVerbose = 1;
  Session s(1);
  ASSERT_TRUE(s.Join());
  std::atomic<bool> done{false};
  int got = 0;
  s.net.run({[&] {
               const uint32_t to = s.joiner(1).Transport().MyId();
               uint16_t n = s.host().Prepare(22, 7);
               s.host().SendMessage(to, 22, n, true);
               n = s.host().Prepare(8, 9);
               s.host().SendMessage(to, 8, n, true);
               s.host().Serve(done);
             },
             [&] {
               got = s.joiner(1).ReceiveMessage(8, 1000, false, true);
               done = true;
             }});
  fVerbose = 0;
  EXPECT_EQ(got, 1);
  const std::string log = testkit::read_text(dir + "/rand.log");
  for (const char* line : {"GMulPlay::ReceiveMessage - looking for UNIT, received NON-UNIT (22), FromID:",
                           "GMulPlay::ReceiveMessage - looking for UNIT, got wrong type, call HandleSpecialMessage",
                           "GMulPlay::ReceiveMessage - looking for UNIT, received UNIT (8), FromID:"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(0, 600);
  dv::reset_log_state();
  std::filesystem::remove_all(dir);
}

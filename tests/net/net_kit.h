// Sessions on the in-process test network for the network tests: a host
// and joiners that found and joined it, each a GenericMultiPlayer whose
// message handler records what came.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "host/net/test_network.h"
#include "net/generic_multiplayer.h"
#include "platform/bytes.h"

namespace nettest {

struct Player : GenericMultiPlayer {
  struct Handled {
    int type;
    uint32_t number;
  };
  std::vector<Handled> handled;
  int sync_dots = 0;
  int32_t SendLeave() override { return 1; }
  int32_t HandleSpecialMessage(int type, uint32_t number) override {
    handled.push_back({type, number});
    return 1;
  }
  // Whether the poll takes the acknowledgements out of the inbox, as the
  // session's poll does between the sends of a message.
  bool poll_drops_acks = false;
  int32_t LookForMessages(int32_t) override {
    if (poll_drops_acks) transport_.ReceiveAny(nullptr);
    return 1;
  }
  void DrawSyncDot(int, uint32_t, bool) override { sync_dots++; }

  // Writes a game message head into the send buffer; returns its length.
  uint16_t Prepare(int type, uint32_t value = 0) {
    std::memset(send_buf_, 0, sizeof send_buf_);
    dv::put_le16(send_buf_, static_cast<uint16_t>(type));
    dv::put_le32(send_buf_ + 6, transport_.MyId());
    dv::put_le32(send_buf_ + 10, value);
    return GameMessageLength(type);
  }
  // The first payload word of the received game message.
  uint32_t ReceivedValue() const { return dv::get_le32(received_ + 10); }
  // Receives and acknowledges everything until done is set.
  void Serve(const std::atomic<bool>& done) {
    uint8_t buf[MAX_NETBUFF];
    while (!done) {
      const int32_t r = transport_.ReceiveOne(buf, 50, 1, 1);
      if (r == NET_CONNECTION_LOST || r == NET_NOT_CONNECTED) break;
    }
  }
};

class Session {
 public:
  explicit Session(int joiners, uint32_t seed = 1) : net(seed) {
    for (int k = 0; k <= joiners; ++k) {
      auto p = std::make_unique<Player>();
      p->Transport().SetFast(false);
      p->Transport().SetPort(47625);
      p->Transport().SetOpener([this](uint32_t ip, uint16_t port, bool) {
        return net.open(ip == host::kAnyIp ? host::kLoopbackIp : ip, port);
      });
      players.push_back(std::move(p));
    }
  }

  Player& host() { return *players[0]; }
  Player& joiner(int k) { return *players[k]; }

  // Hosts, finds and joins; every player sees every other one afterwards.
  bool Join(uint16_t max_players = 8) {
    const int n = static_cast<int>(players.size());
    std::vector<std::function<void()>> parties;
    for (auto& p : players) {
      p->LoadTransport(0);
      p->Transport().EnumProviders(nullptr, nullptr);
      p->Transport().SelectProvider(1);
    }
    Player& h = host();
    std::snprintf(h.Transport().SessionDesc().name, 32, "%s", "Test session");
    h.Transport().SessionDesc().max_players = max_players;
    if (h.Transport().Open("Host") != NET_OK) return false;
    std::atomic<int> ready{0};
    bool ok = true;
    for (int k = 0; k < n; ++k) {
      parties.push_back([this, k, n, &ready, &ok] {
        Player& p = *players[k];
        if (k > 0) {
          char name[20];
          std::snprintf(name, sizeof name, "Joiner %d", k);
          if (p.Transport().EnumSessions(nullptr, nullptr) != NET_OK ||
              p.Transport().JoinSession(0, name) != NET_OK) {
            ok = false;
          }
        }
        const uint64_t end = p.Transport().Now() + 30000;
        bool counted = false;
        while (p.Transport().Now() < end) {
          if (!counted && p.Transport().OccupiedSlots() == n - 1) {
            counted = true;
            ready++;
          }
          if (ready == n) break;
          p.Transport().Sleep(50);
        }
        if (!counted) ok = false;
        p.ComputeStagger();
      });
    }
    net.run(std::move(parties));
    return ok;
  }

  host::TestNetwork net;
  std::vector<std::unique_ptr<Player>> players;
};

}  // namespace nettest

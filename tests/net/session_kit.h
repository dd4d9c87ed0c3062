// Network sessions (MultiPlayer) on the in-process test network: a master
// and joiners that hosted, joined and started the session, and a way to run
// one function per machine until all have returned.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "host/net/test_network.h"
#include "net/multiplayer.h"
#include "platform/bytes.h"

namespace nettest {

class Game {
 public:
  explicit Game(int joiners, uint32_t seed = 1, host::NetFaults faults = {}) : net(seed, faults) {
    for (int k = 0; k <= joiners; ++k) {
      auto p = std::make_unique<MultiPlayer>();
      p->apply_to_game = false;
      p->keep_config = false;
      p->Transport().SetFast(false);
      p->Transport().SetPort(47625);
      p->Transport().SetOpener([this](uint32_t ip, uint16_t port, bool) {
        return net.open(ip == host::kAnyIp ? host::kLoopbackIp : ip, port);
      });
      std::snprintf(p->Config().player_name, sizeof p->Config().player_name, k ? "Joiner %d" : "Master", k);
      std::snprintf(p->Config().session_name, sizeof p->Config().session_name, "%s", "Test game");
      p->Config().provider_chosen = 1;
      players.push_back(std::move(p));
    }
  }
  ~Game() {
    for (auto& p : players) {
      p->on_game_ended = nullptr;
      p->on_player_left = nullptr;
    }
  }

  MultiPlayer& master() { return *players[0]; }
  MultiPlayer& joiner(int k) { return *players[k]; }
  int size() const { return static_cast<int>(players.size()); }

  // Hosts, joins, starts the session on every machine and sends the start
  // data; every machine sees all the others afterwards.
  bool Start(bool start_data = true) {
    const int n = size();
    for (auto& p : players) {
      p->LoadTransport(0);
      p->Transport().EnumProviders(nullptr, nullptr);
      p->Transport().SelectProvider(0);
    }
    if (!master().HostSession()) return false;
    const host::NetAddress at = master().Transport().ListenAddress();
    std::atomic<int> ready{0};
    std::atomic<bool> ok{true};
    std::vector<std::function<void()>> parties;
    for (int k = 0; k < n; ++k) {
      parties.push_back([this, k, n, at, &ready, &ok] {
        MultiPlayer& p = *players[k];
        if (k > 0 && !p.JoinAddress(at)) ok = false;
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
      });
    }
    net.run(std::move(parties));
    if (!ok) return false;
    for (auto& p : players) p->StartSession();
    if (!start_data) return true;
    bool sent = false;
    Run([&](int k) {
      MultiPlayer& p = *players[k];
      if (k == 0) {
        sent = p.SendStartData();
      } else {
        const uint64_t end = p.Transport().Now() + 10000;
        while (!p.SeedsReceived() && p.Transport().Now() < end) {
          p.LookForMessages(1);
          p.Transport().Sleep(20);
        }
      }
    });
    if (!sent) return false;
    for (auto& p : players)
      if (!p->SeedsReceived()) return false;
    return true;
  }

  // Runs fn(k) for every machine k on its own party; a machine that
  // returned keeps answering the others (acknowledgements) until all did.
  void Run(const std::function<void(int)>& fn) {
    std::atomic<int> done{0};
    const int n = size();
    std::vector<std::function<void()>> parties;
    for (int k = 0; k < n; ++k)
      parties.push_back([&, k] {
        fn(k);
        done++;
        MultiPlayer& p = *players[k];
        while (done < n && p.State() == 3) {
          p.LookForMessages(1);
          p.Transport().Sleep(20);
        }
      });
    net.run(std::move(parties));
  }

  host::TestNetwork net;
  std::vector<std::unique_ptr<MultiPlayer>> players;
};

}  // namespace nettest

// The network on 127.0.0.1: an acknowledged round trip (median and 99th
// percentile as counters), a broadcast to three joiners, a 256 KiB file
// to three joiners one after the other, and a sync point of 2 and 4
// sessions (BM_SyncPoint; `bench_net --benchmark_filter=Sync`) with the
// session's own pauses: the master's 300 ms after its GO and the 84-ms poll. Each party runs on a thread of its
// own with its own UDP socket, as separate machines would.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "net/generic_multiplayer.h"
#include "net/multiplayer.h"
#include "platform/bytes.h"
#include "platform/paths.h"

namespace {

struct Player : GenericMultiPlayer {
  int32_t SendLeave() override { return 1; }
  int32_t HandleSpecialMessage(int, uint32_t) override { return 1; }
  int32_t LookForMessages(int32_t) override { return 1; }
  void DrawSyncDot(int, uint32_t, bool) override {}
  uint16_t Prepare(int type) {
    std::memset(send_buf_, 0, sizeof send_buf_);
    dv::put_le16(send_buf_, static_cast<uint16_t>(type));
    dv::put_le32(send_buf_ + 6, transport_.MyId());
    return GameMessageLength(type);
  }
};

// A host and n joiners that serve (acknowledge everything) until stopped.
struct Net {
  Player host;
  std::vector<std::unique_ptr<Player>> joiners;
  std::vector<std::thread> threads;
  std::atomic<bool> stop{false};
  std::atomic<int> file_for{-1};  // the joiner that is to take the file
  std::atomic<int> files_ok{0};
  std::string dir;

  explicit Net(int n) {
    const uint16_t port = static_cast<uint16_t>(30000 + (::getpid() % 1500) * 16);
    auto prepare = [port](Player& p) {
      p.Transport().SetFast(true);
      p.Transport().SetPort(port);
      p.LoadTransport(0);
      p.Transport().EnumProviders(nullptr, nullptr);
      p.Transport().SelectProvider(1);
    };
    prepare(host);
    std::snprintf(host.Transport().SessionDesc().name, 32, "Bench %d", ::getpid());
    host.Transport().SessionDesc().max_players = 8;
    host.Transport().Open("Host");
    char tmpl[] = "/tmp/dvbenchnet.XXXXXX";
    dir = ::mkdtemp(tmpl);
    for (int k = 0; k < n; ++k) {
      joiners.push_back(std::make_unique<Player>());
      prepare(*joiners.back());
    }
    std::atomic<int> joined{0};
    for (int k = 0; k < n; ++k) {
      threads.emplace_back([this, k, &joined] {
        Player& p = *joiners[k];
        if (p.Transport().EnumSessions(nullptr, nullptr) == NET_OK && p.Transport().JoinSession(0, "Bench") == NET_OK) {
          joined++;
        }
        uint8_t buf[MAX_NETBUFF];
        while (!stop) {
          if (file_for == k) {
            const std::string target = "j" + std::to_string(k) + ".sav";
            if (p.ReceiveFile(p.Transport().HostId(), target.c_str())) files_ok++;
            file_for = -1;
          }
          p.Transport().ReceiveOne(buf, 5, 1, 1);
        }
      });
    }
    dv::set_install_dir(dir);
    const uint64_t end = host.Transport().Now() + 15000;
    while (host.Transport().OccupiedSlots() < n && host.Transport().Now() < end) host.Transport().Sleep(10);
    host.ComputeStagger();
  }
  ~Net() {
    stop = true;
    for (auto& t : threads) t.join();
    std::filesystem::remove_all(dir);
  }
};

void BM_AcknowledgedRoundTrip(benchmark::State& state) {
  Net net(1);
  if (net.host.Transport().OccupiedSlots() != 1) {
    state.SkipWithError("no joiner");
    return;
  }
  const uint32_t to = net.host.Transport().Slot(0).id;
  std::vector<double> us;
  for (auto _ : state) {
    const uint16_t n = net.host.Prepare(22);
    const auto t0 = std::chrono::steady_clock::now();
    if (!net.host.SendMessage(to, 22, n, true)) state.SkipWithError("not delivered");
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
}
BENCHMARK(BM_AcknowledgedRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_BroadcastToThree(benchmark::State& state) {
  Net net(3);
  if (net.host.Transport().OccupiedSlots() != 3) {
    state.SkipWithError("joiners missing");
    return;
  }
  for (auto _ : state) {
    const uint16_t n = net.host.Prepare(22);
    if (!net.host.SendMessage(ALL_PLAYERS, 22, n, true)) state.SkipWithError("not delivered");
  }
}
BENCHMARK(BM_BroadcastToThree)->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_FileToThreeJoiners(benchmark::State& state) {
  Net net(3);
  if (net.host.Transport().OccupiedSlots() != 3) {
    state.SkipWithError("joiners missing");
    return;
  }
  const std::string source = net.dir + "/source.sav";
  {
    std::vector<char> data(256 * 1024);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    std::ofstream(source, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  for (auto _ : state) {
    for (int slot = 0; slot < 3; ++slot) {
      // The joiner holding the slot is told to take it.
      for (int k = 0; k < 3; ++k) {
        if (net.joiners[k]->Transport().MyId() == net.host.Transport().Slot(slot).id) net.file_for = k;
      }
      if (!net.host.SendFileToSlot(source, slot)) state.SkipWithError("transfer failed");
      while (net.file_for != -1) std::this_thread::yield();
    }
  }
  state.counters["files_whole"] = net.files_ok.load();
}
BENCHMARK(BM_FileToThreeJoiners)->Iterations(3)->Unit(benchmark::kMillisecond);

// A sync point of a master and n joiners, each a session on a thread of
// its own, meeting at one point after another.
void BM_SyncPoint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)) - 1;
  const uint16_t port = static_cast<uint16_t>(31000 + (::getpid() % 1500) * 16 + 8);
  std::vector<std::unique_ptr<MultiPlayer>> mp;
  for (int k = 0; k <= n; ++k) {
    auto p = std::make_unique<MultiPlayer>();
    p->apply_to_game = false;
    p->keep_config = false;
    p->Transport().SetFast(false);
    p->Transport().SetPort(port);
    p->LoadTransport(0);
    p->Transport().EnumProviders(nullptr, nullptr);
    // The loopback provider: the host's listening address is the one its
    // answers come from, which a joiner checks.
    p->Transport().SelectProvider(1);
    p->Config().provider_chosen = 1;
    p->Config().max_players = 8;
    mp.push_back(std::move(p));
  }
  if (!mp[0]->HostSession()) {
    state.SkipWithError("cannot host");
    return;
  }
  const host::NetAddress at = mp[0]->Transport().ListenAddress();
  std::atomic<int> joined{0};
  std::atomic<bool> started{false}, stop{false};
  std::vector<std::thread> threads;
  for (int k = 1; k <= n; ++k)
    threads.emplace_back([&, k] {
      MultiPlayer& p = *mp[k];
      if (!p.JoinAddress(at)) return;
      joined++;
      while (!started) p.Transport().Sleep(5);
      for (int point = 0; !stop && p.IsMultiPlayerGame(); point = (point + 1) % 40) {
        p.StartSync(point);
        p.CheckSync(point, true, false);
      }
    });
  MultiPlayer& m = *mp[0];
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Every joiner admitted on both sides: a joiner that was not would leave
  // the master waiting out the departure time at the first point.
  while ((m.Transport().OccupiedSlots() < n || joined < n) && std::chrono::steady_clock::now() < until)
    m.Transport().Sleep(10);
  if (m.Transport().OccupiedSlots() < n || joined < n) {
    state.SkipWithError("the joiners did not come");
  } else {
    for (auto& p : mp) p->StartSession();
    started = true;
    int point = 0;
    for (auto _ : state) {
      m.StartSync(point);
      m.CheckSync(point, true, false);
      point = (point + 1) % 40;
    }
  }
  stop = true;
  started = true;
  m.Finalize(1);
  for (auto& t : threads) t.join();
  for (auto& p : mp)
    if (p->State() >= 3) p->Finalize(1);
}
BENCHMARK(BM_SyncPoint)->Arg(2)->Arg(4)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// File transfer: a table of sizes around the block and request boundaries
// over the test network (one of them lossy), and a hand-made sender whose
// size, count or blocks are wrong.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "net_kit.h"
#include "platform/bytes.h"
#include "platform/log.h"
#include "session_kit.h"
#include "platform/paths.h"

using nettest::Player;
using nettest::Session;

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/dvnet.XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(path)) n += e.path().filename().string().rfind(prefix, 0) == 0;
    return n;
  }
};

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Transfer, FilesOfEverySizeArriveWhole) {
  TempDir dir;
  dv::set_install_dir(dir.path);
  struct Case {
    size_t size;
    double drop;
  } cases[] = {{0, 0}, {1, 0}, {497, 0}, {497 * 8, 0}, {497 * 8 + 1, 0}, {256 * 1024, 0}, {497 * 20 + 3, 0.2}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    Session s(1, seed++);
    ASSERT_TRUE(s.Join());
    s.net.set_faults({.drop = c.drop});
    const std::vector<uint8_t> data = Pattern(c.size, static_cast<uint32_t>(c.size));
    const std::string source = dir.path + "/source.bin";
    {
      std::ofstream f(source, std::ios::binary);
      f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    std::vector<int32_t> progress;
    s.joiner(1).Transport().SetProgress(nullptr);
    int sent = 0, got = 0;
    s.net.run({[&] { sent = s.host().SendFileToSlot(source, 0); },
               [&] { got = s.joiner(1).ReceiveFile(s.joiner(1).Transport().HostId(), "SaveGame\\MPTrans~.tmp"); }});
    EXPECT_EQ(sent, 1) << c.size;
    ASSERT_EQ(got, 1) << c.size;
    EXPECT_EQ(ReadAll(dv::game_path("SaveGame\\MPTrans~.tmp")), data) << c.size;
    EXPECT_EQ(dir.Count("fx_"), 0);
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir.path + "/SaveGame", ec)) {
      EXPECT_NE(e.path().filename().string().rfind("fx_", 0), 0u) << e.path();
    }
  }
}

// The peer's side by hand on the online service's branches (no ACKs): the
// receiver asks, and the script answers with size, count and blocks.
struct Block {
  uint32_t number;
  uint16_t length;
};
struct Script {
  const char* what;
  uint32_t size, count;
  std::vector<Block> blocks;
  int want;
};

TEST(Transfer, AWrongSizeCountOrBlockFailsAndLeavesNoFile) {
  const Script scripts[] = {
      {"whole, with a repeated block dropped", 3 * 497 + 5, 4, {{1, 497}, {1, 497}, {2, 497}, {3, 497}, {4, 5}}, 1},
      {"short middle block", 3 * 497, 3, {{1, 497}, {2, 100}, {3, 497}}, 0},
      {"block above the expected one", 3 * 497, 3, {{1, 497}, {3, 497}}, 0},
      {"last block too long", 497 + 5, 2, {{1, 497}, {2, 6}}, 0},
      {"size above 16 MiB", (16u << 20) + 1, ((16u << 20) + 1 + 496) / 497, {}, 0},
      {"count not the size's", 10, 5, {{1, 10}}, 0},
      {"no blocks at all", 497 * 2, 2, {}, 0},
  };
  TempDir dir;
  for (const Script& sc : scripts) {
    host::TestNetwork net(5);
    Player player;
    player.Transport().SetFast(false);
    player.Transport().SetOpener([&](uint32_t, uint16_t port, bool) { return net.open(host::kLoopbackIp, port); });
    player.LoadTransport(2);
    auto raw = net.open(host::kLoopbackIp, 47900);
    player.Transport().OpenServicePeers(0, {{7, raw->local()}});
    std::string name = "unset";
    int result = -1;
    net.run({[&] { result = player.Transport().ReceiveFile(7, &name, 1000, dir.path); },
             [&] {
               uint8_t buf[MAX_NETBUFF];
               host::NetAddress from;
               auto expect_request = [&] {
                 const int n = raw->receive(buf, sizeof buf, &from, raw->now_ms() + 20000);
                 return n == 15 && buf[0] == WIRE_FILE_REQUEST;
               };
               if (!expect_request()) return;
               uint8_t out[MAX_NETBUFF] = {};
               dv::put_le32(out + 14, sc.size);
               dv::put_le32(out + 18, sc.count);
               raw->send(player.Transport().ListenAddress(), out, BuildWireMessage(out, WIRE_FILE_SIZE, 200, 7, true, 8));
               for (const Block& b : sc.blocks) {
                 if (b.number % 8 == 0 && !expect_request()) return;
                 std::memset(out + 14, static_cast<int>(b.number), b.length);
                 raw->send(player.Transport().ListenAddress(), out,
                           BuildWireMessage(out, WIRE_FILE_BLOCK, b.number, 7, true, b.length));
               }
             }});
    EXPECT_EQ(result, sc.want) << sc.what;
    if (sc.want) {
      const std::vector<uint8_t> got = ReadAll(name);
      ASSERT_EQ(got.size(), sc.size) << sc.what;
      EXPECT_EQ(got[0], 1);
      EXPECT_EQ(got[497 * 3], 4);
      std::filesystem::remove(name);
    } else {
      EXPECT_EQ(name, "") << sc.what;
    }
    EXPECT_EQ(dir.Count("fx_"), 0) << sc.what;
  }
}

// The saved game's start: the master releases each joiner from the transfer's
// sync point with a GO of its own and sends it the file.
namespace {
struct Start {
  TempDir dir;
  std::string source;
  std::vector<uint8_t> data = Pattern(497 * 9 + 11, 7);
  nettest::Game g{1};
  int32_t sent = -1, got = -1;
  Start() {
    dv::set_install_dir(dir.path);
    source = dir.path + "/game.sav";
    std::ofstream f(source, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  // The joiner's side, as the lobby runs it.
  void Joiner(MultiPlayer& p) {
    p.StartSync(SYNC_POINT_TRANSFER);
    p.CheckSync(SYNC_POINT_TRANSFER, true, false, true);
    if (p.IsMultiPlayerGame()) got = p.ReceiveFile(p.MasterId(), "SaveGame\\MPTrans~.tmp");
  }
};
}  // namespace

// The GO alone releases the joiner into its receive: a master that sends
// nothing else before the file still has it taken.
TEST(SavedGameStart, TheGoAloneReleasesTheJoinerIntoItsReceive) {
  Start s;
  ASSERT_TRUE(s.g.Start());
  s.g.Run([&](int k) {
    MultiPlayer& p = *s.g.players[k];
    if (k == 1) return s.Joiner(p);
    const uint32_t joiner = s.g.joiner(1).MyPlayerId();
    const int slot = p.Transport().SlotOf(joiner);
    const uint64_t end = p.Transport().Now() + 10000;
    while (!p.GetSyncFlag(SYNC_POINT_TRANSFER, slot) && p.Transport().Now() < end) {
      p.LookForMessages(1);
      p.Transport().Sleep(20);
    }
    ASSERT_TRUE(p.GetSyncFlag(SYNC_POINT_TRANSFER, slot));
    ASSERT_TRUE(p.SendSyncTo(iMPS_SYNC_GO, joiner));
    s.sent = p.SendFileToSlot(s.source, slot);
    p.Finalize(1);  // a joiner still waiting at the point is let go
  });
  EXPECT_EQ(s.sent, 1);
  EXPECT_EQ(s.got, 1);
  EXPECT_EQ(ReadAll(dv::game_path("SaveGame\\MPTrans~.tmp")), s.data);
}

// A GO whose every acknowledgement was lost, and that arrived only late: the
// master still sends the file, taking the request the joiner sent while the
// GO still waited for its acknowledgement, and the joiner stays in the game.
TEST(SavedGameStart, AGoNeverAcknowledgedStillTriesTheTransfer) {
  Start s;
  ASSERT_TRUE(s.g.Start());
  const uint32_t joiner = s.g.joiner(1).MyPlayerId();
  std::atomic<uint32_t> go_number{0};
  std::atomic<int> gos{0}, acks_lost{0};
  constexpr int kGosLost = 30;
  s.g.net.set_drop_rule([&](const host::NetAddress&, const host::NetAddress&, const uint8_t* d, size_t n) {
    if (n < NET_HEADER_SIZE) return false;
    const NetMessageHeader h = ReadWireHeader(d);
    if (h.type == MSG_SYNC && h.length >= 14 && dv::get_le32(d + NET_HEADER_SIZE + 10) == iMPS_SYNC_GO) {
      go_number = h.number;
      return ++gos <= kGosLost;
    }
    if (h.type == WIRE_ACK && h.sender == joiner && go_number != 0 && h.number == go_number) {
      acks_lost++;
      return true;
    }
    return false;
  });
  s.g.Run([&](int k) {
    MultiPlayer& p = *s.g.players[k];
    if (k == 1) return s.Joiner(p);
    s.sent = p.SendFile(s.source);
  });
  ASSERT_GT(gos, kGosLost);  // the GO came through at last
  EXPECT_GT(acks_lost, 0);
  EXPECT_EQ(s.got, 1);
  EXPECT_EQ(s.sent, 1);
  EXPECT_EQ(ReadAll(dv::game_path("SaveGame\\MPTrans~.tmp")), s.data);
  EXPECT_GE(s.g.master().Transport().SlotOf(joiner), 0);
}

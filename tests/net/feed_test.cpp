// Random datagrams, some made to pass the first checks, into every kind of
// transport (the fuzz target feeds the same harness for longer).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <random>

#include "datagram_feed.h"

TEST(Feed, RandomDatagramsChangeNothingOutsideTheirBuffers) {
  char tmpl[] = "/tmp/dvfeed.XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  std::mt19937 rng(2024);
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> input;
    const int records = 1 + static_cast<int>(rng() % 20);
    for (int r = 0; r < records; ++r) {
      const uint16_t len = static_cast<uint16_t>(rng() % 3 == 0 ? rng() % 600 : 15 + rng() % 40);
      input.push_back(static_cast<uint8_t>(rng()) | 0x0C);
      input.push_back(static_cast<uint8_t>(len));
      input.push_back(static_cast<uint8_t>(len >> 8));
      // A plausible header often: a known type and a fitting length.
      std::vector<uint8_t> d(len);
      for (auto& b : d) b = static_cast<uint8_t>(rng());
      if (len >= 15 && rng() % 2) {
        static const uint8_t types[] = {1, 14, 22, 230, 231, 232, 233, 234, 235, 236, 237, 240, 250, 251, 253, 255};
        d[0] = types[rng() % sizeof types];
        d[11] = rng() % 2;
        dv::put_le16(d.data() + 12, static_cast<uint16_t>(len - 15));
      }
      input.insert(input.end(), d.begin(), d.end());
    }
    ASSERT_TRUE(netfeed::FeedDatagrams(input.data(), input.size(), dir));
  }
  size_t left = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) left += !e.path().empty();
  EXPECT_EQ(left, 0u);
  std::filesystem::remove_all(dir);
}

// A player's name from the wire is text: a join whose name holds control
// bytes and drawing codes gives the host a slot whose name has blanks there
// (the game prints names in the chat box and tools print them on a
// terminal), and the 8-bit letters of the game's character set stay.
TEST(Feed, APlayersNameFromTheWireIsPlainText) {
  host::TestNetwork net(1, host::NetFaults{.delay_ms = 0});
  netfeed::Feeder hostside;
  hostside.Transport().SetFast(false);
  hostside.Transport().SetPort(47625);
  hostside.Transport().SetOpener([&net](uint32_t, uint16_t port, bool) { return net.open(host::kLoopbackIp, port); });
  hostside.LoadTransport(0);
  hostside.Transport().EnumProviders(nullptr, nullptr);
  hostside.Transport().SelectProvider(1);
  hostside.Transport().SessionDesc().max_players = 4;
  ASSERT_EQ(hostside.Transport().Open("Host"), NET_OK);
  auto peer = net.open(host::kLoopbackIp, 41000);
  uint8_t buf[MAX_NETBUFF + 100] = {};
  const uint8_t join[24] = {1, 2, 3, 4, 'P', 0x1B, '[', '3', '1', 'm', '^', 'F', 0x07, 0x7F, 0xE9, 'x'};
  std::memcpy(buf + NET_HEADER_SIZE, join, sizeof join);
  peer->send(hostside.Transport().ListenAddress(), buf, BuildWireMessage(buf, WIRE_JOIN, 0, 0, false, 24));
  hostside.Transport().ReceiveMessages(0, 0, 0);
  int slot = -1;
  for (int s = 0; s < MAX_SLOTS; ++s)
    if (hostside.Transport().Slot(s).id != NO_PLAYER_ID) slot = s;
  ASSERT_GE(slot, 0);
  EXPECT_STREQ(hostside.Transport().SlotName(slot), "P [31m F  \xE9x");
}

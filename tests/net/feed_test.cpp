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

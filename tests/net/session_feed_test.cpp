// The session fuzz target's feed, run on seeded random records in the
// normal test run: game messages of every type from every kind of sender.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../fuzz/netsession_fuzz.cpp"

TEST(SessionFeed, RandomGameMessagesIntoMasterAndJoinerChangeNothingTheyMayNot) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes(64 + rng() % 1500);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    // Some records leave the game state alone, some apply to it.
    for (size_t k = 0; k + 1 < bytes.size(); k += 7) bytes[k] &= 0x3F;
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  SUCCEED();
}

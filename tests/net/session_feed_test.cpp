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

#include <unistd.h>

#include "datagram_feed.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/resfile.h"
#include "testkit/testkit.h"

namespace {

// A run that meets hostile messages, damaged datagrams and a damaged
// archive writes "rand.log" only when the setup file asks for the log.
class QuietFeed : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    InitFileCache();
    MemInit(4098, 3072, 2000, 0);
    if (!dv::make_game_dirs("RESFILES\\x")) std::abort();
  }
  void TearDown() override {
    MemShutdown();
    CloseCachedFiles();
    fVerbose = 0;
    TempInstall::TearDown();
  }
  // Feeds seeded random game messages and datagrams, and opens an archive
  // cut inside its header.
  void run_feed(const std::string& archive) {
    testkit::write_file(path("RESFILES/" + archive), std::string("\x00\x04\x00\x00\x0c", 5));
    EXPECT_EQ(OpenResFile(archive.c_str()), -1);
    std::mt19937 rng(777);
    for (int round = 0; round < 40; ++round) {
      std::vector<uint8_t> bytes(64 + rng() % 600);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      EXPECT_TRUE(netfeed::FeedDatagrams(bytes.data(), bytes.size(), dir_));
    }
  }
};

TEST_F(QuietFeed, HostileMessagesAndADamagedArchiveLeaveNoLogWithoutLogComment) {
  fVerbose = 0;
  run_feed("CUT1.RES");
  EXPECT_NE(::access(path("rand.log").c_str(), F_OK), 0) << testkit::read_text(path("rand.log")).substr(0, 400);
  // The same run with "[LOGCOMMENT]" reaches those log lines.
  fVerbose = 1;
  run_feed("CUT2.RES");
  const std::string log = testkit::read_text(path("rand.log"));
  EXPECT_NE(log.find("Resource archive \"RESFILES\\CUT2.RES\" skipped"), std::string::npos) << log.substr(0, 400);
  EXPECT_NE(log.find("HandleSpecialMessage - dropped"), std::string::npos) << log.substr(0, 400);
}

}  // namespace

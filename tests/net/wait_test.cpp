// The wait cursor of the network session: the game's cursor while a message,
// a sync point or the saved game is waited for, the one shown before it
// afterwards, with the log's wait lines; and the master's transfer of its
// saved game when the game ends while the joiners are awaited.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "net/multiplayer.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "session_kit.h"
#include "testkit/testkit.h"

namespace {

class WaitCursor : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    copy_from_demo({"graphics/default.col", "graphics/DAGGER.pcx", "graphics/WAITCURS.pcx"});
    std::vector<uint8_t> px(12, 200);
    std::vector<host::Rgb> pal(256, {9, 9, 9});
    testkit::write_file(path("graphics/BLOCK.pcx"), host::encode_pcx8(px.data(), 4, 3, 4, pal.data()));
    init_display(1);
  }
  void TearDown() override {
    dv::reset_input_state();  // the sessions' tests start with no cursor
    MemShutdown();
    TempInstall::TearDown();
  }
};

TEST_F(WaitCursor, AWaitShowsTheWaitCursorUntilTheOutermostEndsThenTheOneBefore) {
  MultiPlayer mp;
  init_mouse("DAGGER");
  mp.StartWait(99);
  EXPECT_EQ(hb().cursor_name(), "WAITCURS");
  // A message sent inside the wait leaves the wait cursor up.
  mp.StartWait(0);
  mp.EndWait(0);
  EXPECT_EQ(hb().cursor_name(), "WAITCURS");
  mp.EndWait(99);
  EXPECT_EQ(hb().cursor_name(), "DAGGER");
  EXPECT_EQ(mp.WaitDepth(), 0);
  // An end without a wait changes nothing.
  init_mouse("BLOCK");
  mp.EndWait(0);
  EXPECT_EQ(hb().cursor_name(), "BLOCK");
  // Another cursor (a field battle's) comes back as it was.
  mp.StartWait(16 + 8);
  EXPECT_EQ(hb().cursor_name(), "WAITCURS");
  mp.EndWait(16 + 8);
  EXPECT_EQ(hb().cursor_name(), "BLOCK");
}

// ---- sessions on the test network ----

struct WaitDir {
  std::string path;
  WaitDir() {
    char tmpl[] = "/tmp/dvwait.XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~WaitDir() { std::filesystem::remove_all(path); }
};

// The cursors each machine's waits asked for, in order.
struct Cursors {
  std::vector<std::vector<std::string>> seen;
  explicit Cursors(nettest::Game& g) : seen(g.size()) {
    for (int k = 0; k < g.size(); ++k)
      g.players[k]->on_wait_cursor = [this, k](const char* c) { seen[k].push_back(c); };
  }
  // Wait and pointer alternate, starting with the wait: every wait ended.
  static bool Alternate(const std::vector<std::string>& v) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] != (i % 2 ? "DAGGER" : "WAITCURS")) return false;
    return v.size() % 2 == 0;
  }
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& c : v) s += c + " ";
  return s;
}

TEST(SessionWait, MapFieldsAndSyncPointsShowTheWaitCursorAndLogTheirWaits) {
  WaitDir dir;
  dv::set_install_dir(dir.path);
  dv::reset_log_state();
  fVerbose = 1;
  nettest::Game g(1);
  ASSERT_TRUE(g.Start());
  Cursors cursors(g);
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    if (k == 0) p.SendMapField(1, 2, 3, 4, ALL_PLAYERS);
    p.StartSync(3);
    p.CheckSync(3, true, false);
  });
  fVerbose = 0;
  // The master: the map field's send, the start of the point, its wait with
  // the GO sent inside it.
  EXPECT_EQ(Joined(cursors.seen[0]), "WAITCURS DAGGER WAITCURS DAGGER WAITCURS DAGGER ");
  EXPECT_TRUE(Cursors::Alternate(cursors.seen[1])) << Joined(cursors.seen[1]);
  EXPECT_GE(cursors.seen[1].size(), 4u);
  for (int k = 0; k < g.size(); ++k) EXPECT_EQ(g.players[k]->WaitDepth(), 0);
  const std::string log = testkit::read_text(dir.path + "/rand.log");
  EXPECT_NE(log.find("MultiPlayer::StartWait - Sync Point 3"), std::string::npos) << log.substr(0, 400);
  EXPECT_NE(log.find("MultiPlayer::EndWait - Sync Point 3"), std::string::npos) << log.substr(0, 400);
  dv::reset_log_state();
}

// In verbose mode a sync point tells the log and the status bar where each
// machine stands, and a broadcast names its type.
TEST(SessionWait, VerboseSyncPointsLogAndShowWhereEachMachineStands) {
  WaitDir dir;
  dv::set_install_dir(dir.path);
  dv::reset_log_state();
  fVerbose = 1;
  nettest::Game g(1);
  ASSERT_TRUE(g.Start());
  std::vector<std::vector<std::string>> stages(g.size());
  for (int k = 0; k < g.size(); ++k)
    g.players[k]->on_sync_stage = [&stages, k](const char* text) { stages[k].push_back(text); };
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    p.StartSync(3);
    p.CheckSync(3, true, false);
  });
  fVerbose = 0;
  const uint32_t joiner = g.joiner(1).MyPlayerId();
  for (int k = 0; k < g.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_GE(stages[k].size(), 2u);
    EXPECT_EQ(stages[k].front(), "^cStart CheckSync 3");
    for (size_t i = 1; i < stages[k].size(); ++i)
      EXPECT_EQ(stages[k][i], k == 0 ? "^cCheckSync 3 Master Wait" : "^cCheckSync 3, Wait for GO");
  }
  const std::string log = testkit::read_text(dir.path + "/rand.log");
  const std::string player_line = "   StartSync - Player " + std::to_string(joiner) + ", send sync 3";
  for (const std::string& line : {std::string("   StartSync - Master, do nothing, sync 3"), player_line,
                                  std::string("   CheckSync - Master, send GO for sync 3"),
                                  std::string("MultiPlayer::SendBroadcastMessage - usMsgType:22 \n")}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(0, 600);
  }
  // Both machines end the point in the log.
  const std::string end = "CheckSync - End of sync 3 ----";
  const size_t first = log.find(end);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find(end, first + 1), std::string::npos);
  dv::reset_log_state();
}

TEST(SessionWait, TheMastersTransferShowsTheWaitCursorThroughoutAndThePointerAfter) {
  WaitDir dir;
  dv::set_install_dir(dir.path);
  const std::string source = dir.path + "/game.sav";
  {
    std::ofstream f(source, std::ios::binary);
    f << std::string(497 * 9 + 11, 'g');
  }
  nettest::Game g(1);
  ASSERT_TRUE(g.Start());
  Cursors cursors(g);
  int32_t sent = 0, got = 0;
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    if (k == 0) {
      sent = p.SendFile(source);
    } else {
      p.StartSync(SYNC_POINT_TRANSFER);
      p.CheckSync(SYNC_POINT_TRANSFER, true, false, true);
      got = p.ReceiveFile(p.MasterId(), "SaveGame\\MPTrans~.tmp");
    }
  });
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(Joined(cursors.seen[0]), "WAITCURS DAGGER ");
  EXPECT_EQ(g.master().WaitDepth(), 0);
}

TEST(SessionWait, AGameThatEndsWhileTheMasterAwaitsItsJoinersEndsTheTransferWithThePointer) {
  WaitDir dir;
  dv::set_install_dir(dir.path);
  const std::string source = dir.path + "/game.sav";
  {
    std::ofstream f(source, std::ios::binary);
    f << "saved";
  }
  nettest::Game g(1);
  ASSERT_TRUE(g.Start());
  Cursors cursors(g);
  int32_t sent = -1;
  g.Run([&](int k) {
    MultiPlayer& p = *g.players[k];
    if (k == 0)
      sent = p.SendFile(source);
    else
      p.Finalize(1);  // leaves before it reports at the point
  });
  EXPECT_EQ(sent, 0);
  EXPECT_FALSE(g.master().IsMultiPlayerGame());
  ASSERT_FALSE(cursors.seen[0].empty());
  EXPECT_EQ(cursors.seen[0].front(), "WAITCURS");
  EXPECT_EQ(cursors.seen[0].back(), "DAGGER");
  EXPECT_EQ(g.master().WaitDepth(), 0);
}

}  // namespace

#include <unistd.h>

#include <string>

#include "platform/log.h"
#include "testkit/testkit.h"
#include "platform/services/net_session.h"
#include "testkit/service_bases.h"

namespace {
bool g_mp = false;
struct FlagSession : testkit::NetSessionBase {
  bool IsMultiPlayerGame() override { return g_mp; }
} g_session;

class Log : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    fVerbose = 1;
  }
};

// Without "[LOGCOMMENT]" no line is written and no file made, whoever asks:
// a caller that forgot to test the switch included.
TEST_F(Log, NothingIsWrittenWhileLoggingIsOff) {
  fVerbose = 0;
  LogLine("dropped message");
  LogLineF("dropped %d", 1);
  LogAppend("[net]");
  EXPECT_NE(::access(path("rand.log").c_str(), F_OK), 0);
  EXPECT_TRUE(dv::pending_log_text().empty());
  fVerbose = 1;
  LogLine("on");
  EXPECT_EQ(testkit::read_text(path("rand.log")), "v on\n");
}

TEST_F(Log, LinePrefixesAndPendingText) {
  LogAppend("lost");  // the log has not started yet: dropped
  LogLine("first");
  LogAppend("[net]");
  LogLine("second");
  set_net_session(&g_session);
  g_mp = true;
  LogLine("third");
  g_mp = false;
  set_net_session(nullptr);
  EXPECT_EQ(testkit::read_text(path("rand.log")), "v first\nv[net] second\n^ third\n");
}

TEST_F(Log, AppendLimits) {
  LogLine("start");
  std::string chunk(1000, 'a');
  LogAppend(chunk.c_str());
  LogAppend(chunk.c_str());  // cut so that the text stays within 1499
  EXPECT_EQ(dv::pending_log_text().size(), 1499u);
  dv::reset_log_state();
  LogLine("start");
  std::string big(1400, 'b');
  LogAppend(big.c_str());
  LogAppend("more");  // 1400 or longer: no more appends
  EXPECT_EQ(dv::pending_log_text().size(), 1400u);
}

TEST_F(Log, FatalKeepsOnlyTheLastMessageCutTo199) {
  EXPECT_THROW(fatal_error("first %d", 1), dv::FatalError);
  std::string longmsg(300, 'x');
  try {
    fatal_error("%s", longmsg.c_str());
  } catch (const dv::FatalError& e) {
    EXPECT_EQ(std::string(e.what()).size(), 199u);
  }
  EXPECT_EQ(testkit::read_text(path("Fatal.err")), "Fatal Error:" + std::string(199, 'x') + "\n");
}

}  // namespace

namespace {
// A fatal error names what was being read when its text does not: inner
// notes first, before the line end, and none once the reading is over.
TEST_F(Log, FatalTextsNameWhatWasBeingRead) {
  auto said = [](const char* text) {
    try {
      fatal_error("%s", text);
    } catch (const dv::FatalError& e) {
      return std::string(e.what());
    }
    return std::string("no fatal error");
  };
  {
    dv::FatalNote scene("scene file", "scenes\\a.scn");
    EXPECT_EQ(said("Unable to open x\n"), "Unable to open x (scene file scenes\\a.scn)\n");
    dv::FatalNote wad("wad", "wads\\a.wad");
    EXPECT_EQ(said("Total segs in wad wads\\a.wad\n"), "Total segs in wad wads\\a.wad (scene file scenes\\a.scn)\n");
    EXPECT_EQ(said("Exceeded MAX_TEXTURES"), "Exceeded MAX_TEXTURES (wad wads\\a.wad, scene file scenes\\a.scn)");
  }
  EXPECT_EQ(said("Exceeded MAX_TEXTURES"), "Exceeded MAX_TEXTURES");
}
}  // namespace

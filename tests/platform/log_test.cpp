#include <string>

#include "platform/log.h"
#include "testkit/testkit.h"
#include "platform/services/net_session.h"

namespace {
bool g_mp = false;
struct FlagSession : NullNetSession {
  bool IsMultiPlayerGame() override { return g_mp; }
} g_session;

class Log : public testkit::TempInstall {};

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

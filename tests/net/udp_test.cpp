// The UDP transport between processes on 127.0.0.1 only: this test process
// hosts, forked children join. Every wait ends on what it waits for (a
// child's line, its exit, an acknowledgement); the bounds behind them are
// generous, since a loaded machine running the sanitizers may hold a process
// back for seconds. Children die with the test process and are killed by
// the test if still there.
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "net_kit.h"
#include "platform/paths.h"
#include "testkit/testkit.h"

using nettest::Player;

namespace {

// A block of this test process's own, so parallel runs do not meet.
uint16_t BasePort() { return testkit::port_block(); }

void PrepareLoopback(Player& p, uint16_t port) {
  p.Transport().SetFast(true);
  p.Transport().SetPort(port);
  p.LoadTransport(0);
  p.Transport().EnumProviders(nullptr, nullptr);
  p.Transport().SelectProvider(1);  // this machine (UDP loopback)
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(99);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::string said;
};

enum class Role { Serve, ReceiveFile };

// How long one step of a file transfer (a block until its acknowledgement)
// may take: its resends come every 20 ms, but the process at the other end
// may not run for seconds on a loaded machine.
constexpr uint32_t kStepPatienceMs = 60000;
// How long the test waits for a child's line or exit at most (each wait
// ends on the line or the exit).
constexpr uint32_t kHearMs = 60000;

void Say(int fd, const std::string& s) {
  const std::string line = s + "\n";
  (void)!::write(fd, line.data(), line.size());
}

// A joiner in its own process: finds the session, joins, says what
// happened, then serves (or receives the file) until the session ends.
[[noreturn]] void RunJoiner(uint16_t port, const std::string& session, Role role, int fd, const std::string& dir) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  alarm(600);
  Player p;
  PrepareLoopback(p, port);
  p.Transport().SetStepPatience(kStepPatienceMs);
  std::string listed;
  struct Find {
    const std::string* session;
    std::string* listed;
    int index = -1;
  } find{&session, &listed};
  for (int tries = 0; tries < 5 && find.index < 0; ++tries) {
    p.Transport().EnumSessions(
        [](void* data, const char* name, int32_t index, int32_t) -> int32_t {
          Find* f = static_cast<Find*>(data);
          if (std::strncmp(name, f->session->c_str(), f->session->size()) == 0 && f->index < 0) {
            f->index = index;
            *f->listed = name;
          }
          return 1;
        },
        &find);
  }
  if (find.index < 0) {
    Say(fd, "no session");
    _exit(1);
  }
  while (!listed.empty() && listed.back() == ' ') listed.pop_back();
  if (p.Transport().JoinSession(find.index, "Joiner") != NET_OK) {
    Say(fd, "refused");
    _exit(0);
  }
  Say(fd, "joined " + listed);
  if (role == Role::ReceiveFile) {
    std::filesystem::create_directories(dir);
    dv::set_install_dir(dir);
    // The host sends the go to the other joiner's file first.
    bool go = false;
    for (int k = 0; k < 300 && !go; ++k) go = p.ReceiveMessage(22, 1000, false, true) != 0;
    int got = 0;
    for (int k = 0; k < 6 && go && !got; ++k) got = p.ReceiveFile(p.Transport().HostId(), "SaveGame\\MPTrans~.tmp");
    std::ifstream f(dv::game_path("SaveGame\\MPTrans~.tmp"), std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Say(fd, got && data == Pattern(256 * 1024) ? "intact" : go ? "damaged" : "no go");
  }
  uint8_t buf[MAX_NETBUFF];
  for (;;) {
    const int32_t r = p.Transport().ReceiveOne(buf, 100, 1, 1);
    if (r == NET_CONNECTION_LOST || r == NET_NOT_CONNECTED) _exit(0);
  }
}

Child StartJoiner(uint16_t port, const std::string& session, Role role = Role::Serve, const std::string& dir = "") {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    RunJoiner(port, session, role, fds[1], dir);
  }
  ::close(fds[1]);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  return {pid, fds[0], ""};
}

// Serves the host until the child said a line (or the time is up).
std::string Hear(Player& host, Child& c, uint32_t ms) {
  const uint64_t end = host.Transport().Now() + ms;
  while (host.Transport().Now() < end) {
    char buf[256];
    const ssize_t n = ::read(c.fd, buf, sizeof buf);
    if (n > 0) c.said.append(buf, static_cast<size_t>(n));
    const size_t nl = c.said.find('\n');
    if (nl != std::string::npos) {
      const std::string line = c.said.substr(0, nl);
      c.said.erase(0, nl + 1);
      return line;
    }
    uint8_t any[MAX_NETBUFF];
    host.Transport().ReceiveOne(any, 10, 1, 1);
  }
  return "(silent)";
}

void Finish(Child& c) {
  if (c.pid > 0) {
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, nullptr, 0);
  }
  if (c.fd >= 0) ::close(c.fd);
  c = {};
}

bool Exits(Player& host, Child& c, uint32_t ms) {
  const uint64_t end = host.Transport().Now() + ms;
  while (host.Transport().Now() < end) {
    int status = 0;
    if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
      c.pid = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    host.Transport().Sleep(20);
  }
  return false;
}

}  // namespace

TEST(Udp, ThreeProcessesFindJoinCountRefuseAndNoticeADeparture) {
  const uint16_t port = BasePort();
  const std::string session = "Trial " + std::to_string(::getpid());
  Player host;
  PrepareLoopback(host, port);
  std::snprintf(host.Transport().SessionDesc().name, 32, "%s", session.c_str());
  host.Transport().SessionDesc().max_players = 3;
  ASSERT_EQ(host.Transport().Open("Host"), NET_OK);
  ASSERT_EQ(host.Transport().ListenAddress().ip, host::kLoopbackIp);

  Child a = StartJoiner(port, session), b = StartJoiner(port, session);
  const std::string listed = session + "\x86" + "1.25";
  EXPECT_EQ(Hear(host, a, kHearMs), "joined " + listed);
  EXPECT_EQ(Hear(host, b, kHearMs), "joined " + listed);
  EXPECT_EQ(host.Transport().OccupiedSlots(), 2);
  EXPECT_EQ(host.Transport().PollPlayerCount(), SESSION_FULL);

  // Full: a fourth machine is refused.
  Child c = StartJoiner(port, session);
  EXPECT_EQ(Hear(host, c, kHearMs), "refused");
  Finish(c);

  // A stranger's datagram, even with a player's id in it, is dropped.
  {
    const uint64_t before = host.Transport().dropped_datagrams;
    auto stranger = host::open_udp(host::kLoopbackIp, 0, false, nullptr);
    ASSERT_TRUE(stranger);
    uint8_t buf[MAX_NETBUFF] = {};
    uint32_t id = 0;
    host.Transport().GetPlayerId(&id, 0);
    const size_t n = BuildWireMessage(buf, 14, 0x01000001, id, false, 10);
    stranger->send(host.Transport().ListenAddress(), buf, n);
    EXPECT_EQ(host.Transport().ReceiveMessages(300, 1, 1), NET_NOTHING);
    EXPECT_EQ(host.Transport().dropped_datagrams, before + 1);
  }

  // A joiner killed outright is departed after the (fast) time-out of 5 s,
  // not before it; the upper bound leaves a loaded machine time to notice
  // and stays below the 15 s of the normal time-out.
  const uint64_t killed = host.Transport().Now();
  ::kill(a.pid, SIGKILL);
  ::waitpid(a.pid, nullptr, 0);
  a.pid = -1;
  while (host.Transport().OccupiedSlots() == 2 && host.Transport().Now() - killed < 30000) host.Transport().Sleep(50);
  const uint64_t took = host.Transport().Now() - killed;
  EXPECT_EQ(host.Transport().OccupiedSlots(), 1);
  EXPECT_GE(took, 4500u);
  EXPECT_LT(took, 15000u);
  EXPECT_TRUE(host.Transport().IsSlotDeparted(0) || host.Transport().IsSlotDeparted(1));

  // There is room again, but a closed session takes nobody.
  EXPECT_EQ(host.Transport().PollPlayerCount(), 2);
  host.Transport().CloseSessionToJoiners();
  Child d = StartJoiner(port, session);
  EXPECT_EQ(Hear(host, d, kHearMs), "refused");
  Finish(d);

  // The host leaves: the last joiner notices and ends by itself.
  host.Transport().Close();
  EXPECT_TRUE(Exits(host, b, kHearMs));
  Finish(a);
  Finish(b);
}

TEST(Udp, AFileReachesTwoJoinersThroughALossyProxy) {
  const uint16_t port = static_cast<uint16_t>(BasePort() + 8);
  const uint16_t proxy_port = static_cast<uint16_t>(port + 8);
  const std::string session = "Relay " + std::to_string(::getpid());
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dvnet-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string source = (dir / "game.sav").string();
  {
    const std::vector<uint8_t> data = Pattern(256 * 1024);
    std::ofstream f(source, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  Player host;
  PrepareLoopback(host, port);
  std::snprintf(host.Transport().SessionDesc().name, 32, "%s", session.c_str());
  host.Transport().SessionDesc().max_players = 3;
  ASSERT_EQ(host.Transport().Open("Host"), NET_OK);
  host.ComputeStagger();

  const pid_t proxy = ::fork();
  if (proxy == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string bin = std::string(DV_TEST_BIN_DIR) + "/dvlossy";
    const std::string l = std::to_string(proxy_port), t = std::to_string(host.Transport().ListenAddress().port);
    ::execl(bin.c_str(), "dvlossy", l.c_str(), t.c_str(), "--drop", "0.2", "--seed", "7", (char*)nullptr);
    _exit(127);
  }
  host.Transport().Sleep(200);
  // The joiners look on the proxy's port and reach the host through it.
  Child a = StartJoiner(proxy_port, session, Role::ReceiveFile, (dir / "a").string());
  Child b = StartJoiner(proxy_port, session, Role::ReceiveFile, (dir / "b").string());
  EXPECT_EQ(Hear(host, a, kHearMs).rfind("joined ", 0), 0u);
  EXPECT_EQ(Hear(host, b, kHearMs).rfind("joined ", 0), 0u);
  ASSERT_EQ(host.Transport().OccupiedSlots(), 2);

  host.Transport().SetAckTimeout(20);  // loopback: shorter waits, quicker resends
  host.Transport().SetStepPatience(kStepPatienceMs);
  Child* children[2] = {&a, &b};
  for (int slot = 0; slot < 2; ++slot) {
    const uint16_t n = host.Prepare(22, 43);
    EXPECT_EQ(host.SendMessage(host.Transport().Slot(slot).id, 22, n, true), 1);
    EXPECT_EQ(host.SendFileToSlot(source, slot), 1) << slot;
  }
  // Which child holds which slot does not matter: both must say intact.
  for (Child* c : children) EXPECT_EQ(Hear(host, *c, kHearMs), "intact");
  host.Transport().Close();
  Finish(a);
  Finish(b);
  ::kill(proxy, SIGKILL);
  ::waitpid(proxy, nullptr, 0);
  std::filesystem::remove_all(dir);
}

// A chance is a number from 0 to 1: "--drop 20" (meant as 20 %) would lose
// every datagram; it is refused with a message, before any port is taken.
TEST(Udp, TheLossyProxyRefusesAChanceOutsideZeroToOne) {
  const std::string bin = std::string(DV_TEST_BIN_DIR) + "/dvlossy";
  for (const char* bad : {"--drop 20", "--dup -0.1", "--reorder 1.5", "--corrupt x", "--drop 0.2x"}) {
    SCOPED_TRACE(bad);
    const std::string out = "/tmp/dv_lossy_refuse_" + std::to_string(getpid());
    const int status = testkit::run(bin + " 1 2 " + bad + " > " + out + " 2>&1");
    EXPECT_NE(status, 0);
    EXPECT_NE(testkit::read_text(out).find("a chance is a number from 0 to 1"), std::string::npos)
        << testkit::read_text(out);
    std::remove(out.c_str());
  }
}

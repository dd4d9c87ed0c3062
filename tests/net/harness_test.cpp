// Network games of dvplay processes on this machine (fast waits): a host
// and joiners that agree at every sync point and on every turn, also
// through a proxy that loses, repeats and reorders datagrams; a joiner
// killed mid-game and a killed host; a game started from the host's saved
// game; a joiner waiting on a stopped host; a stranger sending forged
// datagrams at the machines while they play.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gamestate/charstore.h"
#include "net/saved_game_diff.h"
#include "net/multiplayer.h"
#include "net/wire.h"
#include "platform/bytes.h"
#include "testkit/testkit.h"

namespace {

struct Machine {
  std::string args;   // --net ... --realm ...
  bool proxied = false;
  std::string kill_after;  // a line of its output after which it is killed
  bool save = false;       // writes its last game (Outcome::saved)
  bool kill_on_trace = false;  // kill_after is a line of its DV_NET_TRACE file
  std::string env;             // variables set for its dvplay ("NAME=VALUE ...")
};

struct Outcome {
  std::string proxy;  // what the proxy told on stderr
  std::vector<std::string> out, trace;
  std::vector<int> status;
  std::vector<std::vector<uint8_t>> saved;
};

std::vector<std::string> lines_of(const std::string& text, const std::string& prefix = "") {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (prefix.empty() || l.rfind(prefix, 0) == 0) v.push_back(l);
  return v;
}

// The turn lines' shared hashes: what every machine must agree on.
std::vector<std::string> shared_of(const std::string& out) {
  std::vector<std::string> v;
  for (const std::string& l : lines_of(out, "turn ")) {
    const size_t at = l.find(" shared ");
    v.push_back(l.substr(0, l.find(' ', 5)) + (at == std::string::npos ? "" : l.substr(at)));
  }
  return v;
}

// This test process's own block of ports, held apart from every other test's.
uint16_t base_port() { return testkit::port_block(); }

// setup: a command run in the game's folder before the machines start.
Outcome play(const std::string& tag, uint16_t port, const std::vector<Machine>& machines, int turns,
             const std::string& lossy = "", const std::string& setup = "") {
  const std::string dir = "/tmp/dv_harness_" + tag + "_" + std::to_string(getpid());
  std::string cmd = "rm -rf " + dir + " && mkdir -p " + dir + " && cd " + dir + " && ";
  for (size_t k = 0; k < machines.size(); ++k)
    cmd += "cp -r " + testkit::demo_dir() + " m" + std::to_string(k) + " && ";
  cmd += "true || exit 1; ";
  if (!setup.empty()) cmd += setup + " || exit 1; ";
  const uint16_t proxy = static_cast<uint16_t>(port + 1);
  if (!lossy.empty())
    cmd += "{ " + testkit::bin("dvlossy") + " " + std::to_string(proxy) + " " + std::to_string(port) + " " + lossy +
           " 2> lossy.err & echo $! > lossy.pid; }; ";
  for (size_t k = 0; k < machines.size(); ++k) {
    const std::string n = std::to_string(k);
    const uint16_t p = machines[k].proxied ? proxy : port;
    cmd += "{ " + machines[k].env + " DV_NET_FAST=1 DV_NET_TRACE=" + dir + "/t" + n + " " + testkit::kTimeout +
           testkit::bin("dvplay") + " m" + n + " " + machines[k].args + " --port " + std::to_string(p) + " --turns " +
           std::to_string(turns) + (machines[k].save ? " --save " + dir + "/g" + n : "") + " > o" + n +
           " 2>&1; echo $? > s" + n + "; } & echo $! > p" + n + "; ";
    if (!machines[k].kill_after.empty())
      cmd += "{ for i in $(seq 1 3000); do grep -q '^" + machines[k].kill_after + "' " +
             (machines[k].kill_on_trace ? "t" : "o") + n +
             " 2>/dev/null && break; sleep 0.2; done; pkill -KILL -P $(pgrep -P $(cat p" + n + ")); } & ";
    if (k == 0) cmd += "sleep 0.3; ";
  }
  cmd += "wait $(cat p*) 2>/dev/null; sleep 0.5; [ -f lossy.pid ] && kill $(cat lossy.pid); true";
  if (std::getenv("DV_KEEP_HARNESS")) std::fprintf(stderr, "%s\n", cmd.c_str());
  testkit::run(cmd);
  Outcome o;
  o.proxy = testkit::read_text(dir + "/lossy.err");
  for (size_t k = 0; k < machines.size(); ++k) {
    const std::string n = std::to_string(k);
    o.out.push_back(testkit::read_text(dir + "/o" + n));
    o.trace.push_back(testkit::read_text(dir + "/t" + n));
    const std::string s = testkit::read_text(dir + "/s" + n);
    o.status.push_back(s.empty() ? -1 : std::atoi(s.c_str()));
    o.saved.push_back(machines[k].save ? testkit::read_file(dir + "/g" + n) : std::vector<uint8_t>{});
  }
  if (!std::getenv("DV_KEEP_HARNESS")) testkit::run("rm -rf " + dir);
  return o;
}

// A difference of two machines' saved games in what each machine keeps for
// itself (docs/tools.md, "What each machine keeps for itself"): whose machine it
// is, the view filters and hidden units, the administration's marks.
bool kept_for_itself(const std::string& d) {
  for (const char* f : {" hidden:", " upkeep_mark:", " upkeep_gold:", " upkeep_regency:", " pillage:", " contest:",
                        " law_claim:", " units_shown:", " holdings_shown:"})
    if (d.find(f) != std::string::npos) return true;
  // HomeRealm, and the view filters.
  for (const char* h : {"header byte 4:", "header byte 57:", "header byte 58:", "header byte 59:", "header byte 60:"})
    if (d.rfind(h, 0) == 0) return true;
  return false;
}

}  // namespace

TEST(NetHarness, AHostAndTwoJoinersAgreeAtEverySyncPointAndTwoRunsAreAlike) {
  const std::vector<Machine> m = {
      {"--net host --players 3 --realm 11"}, {"--net join --realm 5"}, {"--net join --realm 4"}};
  Outcome runs[2];
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    runs[r] = play("agree" + std::to_string(r), static_cast<uint16_t>(base_port() + 2 * r), m, 3);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(runs[r].status[k], 0) << runs[r].out[k];
      EXPECT_EQ(shared_of(runs[r].out[k]).size(), 3u) << runs[r].out[k];
      EXPECT_EQ(shared_of(runs[r].out[k]), shared_of(runs[r].out[0])) << "machine " << k;
      EXPECT_EQ(runs[r].trace[k], runs[r].trace[0]) << "machine " << k;
    }
    EXPECT_GT(lines_of(runs[r].trace[0]).size(), 20u);
  }
  EXPECT_EQ(shared_of(runs[0].out[0]), shared_of(runs[1].out[0]));
  EXPECT_EQ(runs[0].trace[0], runs[1].trace[0]);
}

// Three players in another part of the map: in this game computer realms
// declare wars on one another in turn 4, worked out alike on every machine
// (a change each machine also sent to the others came back to them after
// their own later changes, and the games parted from that turn on).
TEST(NetHarness, ThreeMachinesAgreeThroughTheComputerRealmsWarsOfTurnFour) {
  const std::vector<Machine> m = {
      {"--net host --players 3 --realm 8"}, {"--net join --realm 16"}, {"--net join --realm 25"}};
  const Outcome o = play("wars", static_cast<uint16_t>(base_port() + 16), m, 5);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(o.status[k], 0) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]).size(), 5u) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]), shared_of(o.out[0])) << "machine " << k;
    EXPECT_EQ(o.trace[k], o.trace[0]) << "machine " << k;
  }
  EXPECT_GT(lines_of(o.trace[0]).size(), 150u);
}

// Four players at rules 2: realm 20's player falls into debt and answers it
// as a player does, lowering the court and giving up its occupations; the
// other machines learn of both, and the games stay alike (they parted when
// the answer changed its own machine only).
TEST(NetHarness, FourMachinesAgreeThroughAPlayersDebt) {
  const std::vector<Machine> m = {{"--net host --players 4 --realm 11 --rules 2"},
                                  {"--net join --realm 20"},
                                  {"--net join --realm 5"},
                                  {"--net join --realm 4"}};
  const Outcome o = play("debt", static_cast<uint16_t>(base_port() + 17), m, 6);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(o.status[k], 0) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]).size(), 6u) << o.out[k];
    // Every meeting of every turn: a turn line is taken as the machine
    // reaches the administration, which a player in debt may have left
    // already on another machine.
    EXPECT_EQ(o.trace[k], o.trace[0]) << "machine " << k;
  }
  EXPECT_GT(lines_of(o.trace[0]).size(), 100u);
}

// Four machines over a line that loses, repeats and reorders: they agree
// turn by turn and at every sync point. (A joiner whose GO came late used
// to take there what another, released first, did after the point.)
TEST(NetHarness, OverALossyLineTheGamesEndAlike) {
  const std::vector<Machine> m = {{"--net host --players 4 --realm 11"},
                                  {"--net join --realm 5", true},
                                  {"--net join --realm 4", true},
                                  {"--net join --realm 10", true}};
  const Outcome o = play("lossy", static_cast<uint16_t>(base_port() + 4), m, 2,
                         "--drop 0.2 --dup 0.1 --reorder 0.1 --seed 5");
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(o.status[k], 0) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]).size(), 2u) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]), shared_of(o.out[0])) << "machine " << k;
    EXPECT_EQ(o.trace[k], o.trace[0]) << "machine " << k;
    EXPECT_GT(lines_of(o.trace[k]).size(), 20u);
  }
}

TEST(NetHarness, AKilledJoinerLeavesTheOthersToFinishAndAKilledHostLeavesTheJoinerAlone) {
  {
    SCOPED_TRACE("joiner killed");
    const std::vector<Machine> m = {
        {"--net host --players 3 --realm 11"}, {"--net join --realm 5"}, {"--net join --realm 4", false, "turn 1"}};
    const Outcome o = play("kill_joiner", static_cast<uint16_t>(base_port() + 6), m, 3);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(o.status[k], 0) << o.out[k];
      EXPECT_NE(o.out[k].find("net: left Player 4 realm 4"), std::string::npos) << o.out[k];
      EXPECT_EQ(shared_of(o.out[k]), shared_of(o.out[0]));
      EXPECT_EQ(shared_of(o.out[k]).size(), 3u) << o.out[k];
      EXPECT_EQ(o.trace[k], o.trace[0]);
    }
    EXPECT_NE(o.status[2], 0);
  }
  {
    SCOPED_TRACE("host killed");
    const std::vector<Machine> m = {{"--net host --players 2 --realm 11", false, "turn 1"},
                                    {"--net join --realm 5"}};
    const Outcome o = play("kill_host", static_cast<uint16_t>(base_port() + 7), m, 3);
    EXPECT_EQ(o.status[1], 0) << o.out[1];
    EXPECT_NE(o.out[1].find("net: ended"), std::string::npos) << o.out[1];
    EXPECT_EQ(shared_of(o.out[1]).size(), 3u) << o.out[1];
  }
}

// The host starts the game from a saved game of turn 1 (written by a game
// of one turn): three joiners receive it one after the other and load it,
// all claim their realms in it and play on from its turn, agreeing at
// every meeting.
TEST(NetHarness, AGameFromTheHostsSavedGameGoesOnFromItsTurnOnEveryMachine) {
  const std::string save = "m0/SaveGame/LATER.SAV";
  const std::string setup = testkit::bin("dvplay") + " m0 --turns 1 --rules 0 --still --save " + save + " > made";
  const std::vector<Machine> m = {{"--net host --players 4 --realm 11 --load " + save},
                                  {"--net join --realm 5"},
                                  {"--net join --realm 4"},
                                  {"--net join --realm 10"}};
  const Outcome o = play("load", static_cast<uint16_t>(base_port() + 3), m, 2, "", setup);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(o.status[k], 0) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]).size(), 2u) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]), shared_of(o.out[0])) << "machine " << k;
    EXPECT_EQ(o.trace[k], o.trace[0]) << "machine " << k;
    // Leaving after the last meeting is the end of the game, no departure.
    EXPECT_EQ(o.out[k].find("net: "), std::string::npos) << o.out[k];
  }
  // The meetings of the start (7, then 5 before the file) come before the
  // load; from the meeting after it (4) on, the game is the saved one's,
  // at its turn 1, not a new game's turn 0.
  const std::vector<std::string> t = lines_of(o.trace[1]);
  ASSERT_GT(t.size(), 3u) << o.trace[1];
  EXPECT_EQ(t[0].substr(0, 15), "turn 0 sync 7 s");
  EXPECT_EQ(t[1].substr(0, 15), "turn 0 sync 5 s");
  for (size_t i = 2; i < t.size(); ++i) EXPECT_NE(t[i].rfind("turn 0 ", 0), 0u) << t[i];
  EXPECT_EQ(t[2].substr(0, 15), "turn 1 sync 4 s");
}

// The same start on a busy disk: every sync of the game's copy (the host's
// before it sends the start, each joiner's of the file received) takes 8 s,
// longer than the others wait for a silent machine (5 s here). The copy lives
// for the start only and is not synced: every machine starts. Before, the
// host's sync kept it silent past the joiners' patience, they took it for
// departed, and the host's game ended with "the saved game did not start on
// every machine" (once in 60 starts beside a machine at load 39).
TEST(NetHarness, AGameFromTheHostsSavedGameStartsOnABusyDisk) {
  const std::string save = "m0/SaveGame/LATER.SAV";
  const std::string setup = testkit::bin("dvplay") + " m0 --turns 1 --rules 0 --still --save " + save + " > made";
  const std::string slow = "LD_PRELOAD=" + testkit::bin("libdv_slow_write.so") +
                           " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 DV_SLOW_WRITE_MS=0 "
                           "DV_SLOW_SYNC_MS=8000 DV_SLOW_SYNC_NAME=MPTRANS:/fx_";
  const std::vector<Machine> m = {{"--net host --players 4 --realm 11 --load " + save, false, "", false, false, slow},
                                  {"--net join --realm 5", false, "", false, false, slow},
                                  {"--net join --realm 4", false, "", false, false, slow},
                                  {"--net join --realm 10", false, "", false, false, slow}};
  const Outcome o = play("load_busy_disk", static_cast<uint16_t>(base_port() + 21), m, 1, "", setup);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(o.status[k], 0) << o.out[k];
    EXPECT_EQ(o.out[k].find("net: "), std::string::npos) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]).size(), 1u) << o.out[k];
    EXPECT_EQ(o.trace[k], o.trace[0]) << "machine " << k;
  }
}

// Every machine's turn-start autosave on a busy disk: the sync of the file
// takes 7 s, so that every machine is silent for 7 s at once, past the 5-s
// time-out here. Back at the network, no machine takes the others for
// departed (the time it was not listening itself is not their silence), and
// the games agree. Before, each machine left the others at turn 1's start.
TEST(NetHarness, MachinesBusyAtOnceDoNotTakeEachOtherForDeparted) {
  const std::string slow = "LD_PRELOAD=" + testkit::bin("libdv_slow_write.so") +
                           " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 DV_SLOW_WRITE_MS=0 "
                           "DV_SLOW_SYNC_MS=7000 DV_SLOW_SYNC_NAME=current.sav";
  const std::vector<Machine> m = {{"--net host --players 2 --realm 11", false, "", false, false, slow},
                                  {"--net join --realm 5", false, "", false, false, slow}};
  const Outcome o = play("busy_at_once", static_cast<uint16_t>(base_port() + 23), m, 2);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(o.status[k], 0) << o.out[k];
    EXPECT_EQ(o.out[k].find("net: "), std::string::npos) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]).size(), 2u) << o.out[k];
    EXPECT_EQ(o.trace[k], o.trace[0]) << "machine " << k;
  }
}

// A joiner waiting for a host that stopped (SIGSTOP: silent, its socket
// still there) rests between its looks. The host's player thinks over its
// first action, so the joiner, which acted at once, waits at the meeting
// after the action, the one its frames look at without waiting; then the
// host is stopped. Measured as the joiner's own CPU time (utime + stime,
// which load does not stretch as it stretches the wall clock) from a moment
// after the stop to the end of the stop, while it still waited at that
// meeting (else, e.g. when load stretched the stop past the departure
// time-out, the game is played again).
TEST(NetHarness, AJoinerWaitingOnAStoppedHostDoesNotSpin) {
  const std::string port = std::to_string(base_port() + 1);
  const std::string run_of = " --port " + port + " --turns 1";
  const std::string sample = "echo \"$(awk '{print $14 + $15}' /proc/$J/stat) $(date +%s%N) $(wc -l < t1) "
                             "$(grep -c 'net: ' o1)\" >> m";
  struct Sample {
    long long cpu = 0, wall = 0, lines = 0, notices = 0;
  };
  std::string out, trace, measured;
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    const std::string dir = "/tmp/dv_harness_stopped_" + std::to_string(getpid()) + "_" + std::to_string(attempt);
    std::string cmd = "rm -rf " + dir + " && mkdir -p " + dir + " && cd " + dir + " && cp -r " + testkit::demo_dir() +
                      " m0 && cp -r " + testkit::demo_dir() + " m1 || exit 1; ";
    cmd += "( DV_NET_FAST=1 exec " + testkit::bin("dvplay") + " m0 --net host --players 2 --realm 11 --think 30000" +
           run_of + " > o0 2>&1 ) & H=$!; sleep 0.3; ";
    cmd += "( DV_NET_FAST=1 DV_NET_TRACE=" + dir + "/t1 exec " + testkit::bin("dvplay") + " m1 --net join --realm 5" +
           run_of + " > o1 2>&1 ) & J=$!; ";
    // The game has started: the players are in their first action turn.
    cmd += "for i in $(seq 1 1800); do [ $(cat t1 2>/dev/null | wc -l) -ge 4 ] && break; sleep 0.1; done; ";
    cmd += "kill -STOP $H; sleep 1; " + sample + "; sleep 2; " + sample + "; ";
    cmd += "kill -KILL $J; kill -CONT $H; kill -KILL $H; wait; true";
    testkit::run(cmd);
    out = testkit::read_text(dir + "/o1");
    trace = testkit::read_text(dir + "/t1");
    measured = testkit::read_text(dir + "/m");
    if (!std::getenv("DV_KEEP_HARNESS")) testkit::run("rm -rf " + dir);
    std::vector<Sample> s;
    std::istringstream in(measured);
    for (Sample x; in >> x.cpu >> x.wall >> x.lines >> x.notices;) s.push_back(x);
    const std::vector<std::string> lines = lines_of(trace);
    // Still at the meeting after the first action (none of that kind in
    // the trace), nothing completed and nobody given up meanwhile.
    const bool waited = s.size() == 2 && s[0].lines >= 4 && s[1].lines == s[0].lines && s[1].notices == 0 &&
                        s[1].wall > s[0].wall && trace.find(" sync 3 ") == std::string::npos;
    if (!waited) continue;
    const double cpu_s = static_cast<double>(s[1].cpu - s[0].cpu) / static_cast<double>(sysconf(_SC_CLK_TCK));
    const double wall_s = static_cast<double>(s[1].wall - s[0].wall) / 1e9;
    // Resting, the joiner takes well under 1 % of a core here (under the
    // sanitizers about 1.5 %); running its frames unpaced, all of one.
    EXPECT_LT(cpu_s, 0.05 * wall_s) << "CPU " << cpu_s << " s in " << wall_s << " s\n" << measured << out;
    return;
  }
  FAIL() << "the joiner did not wait at the meeting while the host was stopped\n" << measured << trace << out;
}

// The last games of a host and a joiner, saved on each machine, are the
// same game field by field, but for what each machine keeps for itself
// (docs/tools.md, "What each machine keeps for itself"): whose machine it is, the
// view filters and hidden units, the administration's marks. At rules level
// 0 every machine gives every played realm its turn bonus of 110, so the
// played realms' treasuries are alike too.
TEST(NetHarness, TheMachinesLastGamesAreAlikeFieldByField) {
  const int played[2] = {11, 5};
  const std::vector<Machine> m = {{"--net host --players 2 --realm 11 --rules 0", false, "", true},
                                  {"--net join --realm 5", false, "", true}};
  const Outcome o = play("alike", static_cast<uint16_t>(base_port() + 9), m, 2);
  savediff::Game g[2];
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(o.status[k], 0) << o.out[k];
    std::string why;
    ASSERT_TRUE(savediff::take(o.saved[k], &g[k], &why)) << why;
  }
  std::string left;
  for (const std::string& d : savediff::differences(g[0], g[1]))
    if (!kept_for_itself(d)) left += d + "\n";
  EXPECT_EQ(left, "");
  // Every played realm is marked so on both machines, also the one whose
  // player left first.
  for (int r : played) {
    EXPECT_EQ(g[0].realms[r].player_held(), 1u) << r;
    EXPECT_EQ(g[1].realms[r].player_held(), 1u) << r;
  }
}

// An adventure on the host: the party finds treasure and a potion and takes
// the quest item, which ends the adventure in victory and tells the joiner.
// Both machines agree on every turn, and their last games are alike in
// everything the adventure's messages carry: the inventories (the treasure
// cashed in leaves them on both), the party's units back on the map, the
// site taken out of play, the realms' regard of the site's reward and the
// treasure paid into the host's treasury; beyond what each machine keeps for
// itself only the characters' records (experience and hit points, which no
// message carries) differ.
static void expect_adventure_games_alike(const std::string& tag, uint16_t port, const std::string& host, int turns,
                                         const std::string& setup = "", int site = -1, bool fight = false) {
  const std::vector<Machine> m = {{"--net host --players 2 " + host + " --adventure", false, "", true},
                                  {"--net join --realm 5", false, "", true}};
  const Outcome o = play(tag, port, m, turns, "", setup);
  if (site >= 0) {
    ASSERT_NE(o.out[0].find("net adventure: site " + std::to_string(site) + "\n"), std::string::npos) << o.out[0];
  }
  EXPECT_EQ(o.out[0].find("net adventure: a fight at once\n") != std::string::npos, fight) << o.out[0];
  ASSERT_NE(o.out[0].find("net adventure: report victory treasure 2021\n"), std::string::npos) << o.out[0];
  ASSERT_NE(o.out[0].find("net adventure: back on the realm map\n"), std::string::npos) << o.out[0];
  EXPECT_EQ(shared_of(o.out[0]).size(), static_cast<size_t>(turns)) << o.out[0];
  EXPECT_EQ(shared_of(o.out[1]), shared_of(o.out[0])) << o.out[1];
  savediff::Game g[2];
  std::vector<InventoryItem> items[2][SAVED_CHARACTERS + 1];
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(o.status[k], 0) << o.out[k];
    std::string why;
    ASSERT_TRUE(savediff::take(o.saved[k], &g[k], &why)) << why;
    for (int n = 1; n <= SAVED_CHARACTERS; ++n) items[k][n] = CharacterItems(n);
  }
  std::string left;
  for (const std::string& d : savediff::differences(g[0], g[1]))
    if (!kept_for_itself(d) && d.rfind("characters", 0) != 0) left += d + "\n";
  EXPECT_EQ(left, "");
  // The regent who went keeps the potion and the artifact, not the treasure,
  // on both machines; every other inventory is alike too.
  const int regent = static_cast<int>(g[0].realms[11].regent());
  std::string kept;
  for (const InventoryItem& i : items[1][regent]) kept += " " + std::to_string(i.row) + "x" + std::to_string(i.count);
  for (int row : {36, 10, 1})
    EXPECT_EQ(kept.find(" " + std::to_string(row) + "x"), std::string::npos) << row << ":" << kept;
  EXPECT_NE(kept.find(" 52x1"), std::string::npos) << kept;
  for (int n = 1; n <= SAVED_CHARACTERS; ++n) {
    ASSERT_EQ(items[0][n].size(), items[1][n].size()) << "character " << n;
    for (size_t i = 0; i < items[0][n].size(); ++i) {
      EXPECT_EQ(items[0][n][i].row, items[1][n][i].row) << "character " << n << " item " << i;
      EXPECT_EQ(items[0][n][i].count, items[1][n][i].count) << "character " << n << " item " << i;
    }
  }
}

// In the second network game's first turn.
TEST(NetHarness, AnAdventureOnTheHostLeavesBothMachinesGamesAlike) {
  expect_adventure_games_alike("adventure", static_cast<uint16_t>(base_port() + 11), "--realm 11 --rules 0", 2);
}

// From a saved game of three turns with field battles: the load regroups
// realm 11's two stacks in its regent's province into one, headed by the
// realm's other regent (a tie of leader ratings goes to the later stack),
// so the regent comes back from the site behind a head that rates as high
// and is appended to its stack. The joiner kept the regent heading a stack
// of its own inside that chain, and the games parted from there.
TEST(NetHarness, AnAdventureFromALoadedGameLeavesBothMachinesGamesAlike) {
  const std::string save = "m0/SaveGame/FIELD.SAV";
  const std::string setup =
      testkit::bin("dvplay") + " m0 --seed 5 --realm 11 --rules 0 --turns 3 --field --save " + save + " > made";
  expect_adventure_games_alike("adventure_load", static_cast<uint16_t>(base_port() + 13), "--load " + save, 1, setup);
}

// The Salt Caverns (site 4, offered first with this seed): the ghost at the
// door turns the scene to combat at once, and the party comes in fighting;
// the quest item taken there ends the adventure as in a walk.
TEST(NetHarness, AnAdventureThatOpensWithAFightLeavesBothMachinesGamesAlike) {
  expect_adventure_games_alike("adventure_fight", static_cast<uint16_t>(base_port() + 15),
                               "--realm 11 --rules 0 --seed 5", 2, "", 4, true);
}

// Four players from the host's saved game, in which realm 4 is poor (12
// gold bars): its administration notes a muster allowance below the top of
// 255, from the same treasury on every machine. The player
// of realm 4 leaves in the action phase of turn 1 (killed once the
// administration has ended there: it thinks 30 s over its first action),
// and the computer runs the realm from the next meeting on, buying troops
// against that allowance. The three machines left agree at every meeting
// and on every turn, and their last games are alike field by field, the
// realm's allowance too: every machine notes it from the same treasury.
TEST(NetHarness, APlayerLeavingMidTurnLeavesItsRealmAlikeOnTheMachinesLeft) {
  const std::string made = "/tmp/dv_harness_poor_" + std::to_string(getpid());
  ASSERT_EQ(testkit::run("rm -rf " + made + " && mkdir -p " + made + " && cp -r " + testkit::demo_dir() + " " + made +
                         "/m && " + testkit::bin("dvplay") + " " + made + "/m --turns 1 --rules 0 --still --save " +
                         made + "/LATER.SAV > " + made + "/out"),
            0);
  {
    const std::vector<uint8_t> bytes = testkit::read_file(made + "/LATER.SAV");
    std::string why;
    ASSERT_EQ(ReadSavedGame(bytes.data(), bytes.size(), &why), SaveStatus::Ok) << why;
    realm[4].treasury = 120;
    std::vector<uint8_t> poor;
    WriteSavedGame(poor);
    testkit::write_file(made + "/POOR.SAV", std::string(poor.begin(), poor.end()));
  }
  const std::string setup = "cp " + made + "/POOR.SAV m0/SaveGame/POOR.SAV";
  const std::string save = "m0/SaveGame/POOR.SAV";
  const std::vector<Machine> m = {{"--net host --players 4 --realm 11 --load " + save, false, "", true},
                                  {"--net join --realm 5", false, "", true},
                                  {"--net join --realm 4 --think 30000", false, "turn 1 sync 0 ", false, true},
                                  {"--net join --realm 10", false, "", true}};
  const Outcome o = play("leave_mid_turn", static_cast<uint16_t>(base_port() + 19), m, 1, "", setup);
  testkit::run("rm -rf " + made);
  EXPECT_NE(o.status[2], 0);
  savediff::Game g[4];
  for (int k : {0, 1, 3}) {
    SCOPED_TRACE(k);
    ASSERT_EQ(o.status[k], 0) << o.out[k];
    EXPECT_NE(o.out[k].find("net: left Player 4 realm 4"), std::string::npos) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]).size(), 1u) << o.out[k];
    EXPECT_EQ(shared_of(o.out[k]), shared_of(o.out[0]));
    EXPECT_EQ(o.trace[k], o.trace[0]);
    std::string why;
    ASSERT_TRUE(savediff::take(o.saved[k], &g[k], &why)) << why;
  }
  // The killed player met the others in turn 1's action phase first.
  EXPECT_NE(o.trace[2].find("turn 1 sync 0 "), std::string::npos) << o.trace[2];
  // The computer's realm spends from an allowance below the top.
  EXPECT_LT(g[0].realms[4].MusterAllowance, 255);
  for (int k : {1, 3}) {
    std::string left;
    for (const std::string& d : savediff::differences(g[0], g[k]))
      if (!kept_for_itself(d)) left += d + "\n";
    EXPECT_EQ(left, "") << "machine " << k;
    EXPECT_EQ(g[k].realms[4].MusterAllowance, g[0].realms[4].MusterAllowance) << "machine " << k;
  }
}

// At rules level 0 the computer's administration settles the played realms
// too. A machine that gave the turn gold to its own realm only settled it
// from the gold while the other, from an emptier treasury, disbanded its
// troops, and the games parted at the turn's first meeting (seen from a
// saved game of five turns, seed 4, before the advisors' animation left the
// game's random sequence; seed 5 plays the whole turn 5 now). Every machine now gives
// every played realm its gold, and the host's adventure pays its treasure
// to every machine at once: both agree at every meeting, the troops the
// administration disbands are the same on both.
TEST(NetHarness, ThePlayedRealmsAdministrationAgreesOnEveryMachineAtTheBeginnerRules) {
  const std::string setup =
      testkit::bin("dvplay") + " m0 --seed 5 --realm 1 --rules 0 --turns 3 --field --check --save m0/SaveGame/S1.SAV" +
      " > made && " + testkit::bin("dvplay") +
      " m0 --load m0/SaveGame/S1.SAV --seed 5 --turns 2 --check --save m0/SaveGame/S2.SAV >> made";
  const std::vector<Machine> m = {{"--net host --players 2 --load m0/SaveGame/S2.SAV --adventure", false, "", true},
                                  {"--net join --realm 5", false, "", true}};
  const Outcome o = play("beginner_admin", static_cast<uint16_t>(base_port() + 25), m, 1, "", setup);
  for (int k = 0; k < 2; ++k) ASSERT_EQ(o.status[k], 0) << o.out[k];
  ASSERT_NE(o.out[0].find("net adventure: back on the realm map\n"), std::string::npos) << o.out[0];
  EXPECT_GE(lines_of(o.trace[0], "turn 5 sync ").size(), 40u) << o.trace[0];
  EXPECT_EQ(o.trace[1], o.trace[0]);
  EXPECT_EQ(shared_of(o.out[1]), shared_of(o.out[0])) << o.out[1];
  savediff::Game g[2];
  for (int k = 0; k < 2; ++k) {
    std::string why;
    ASSERT_TRUE(savediff::take(o.saved[k], &g[k], &why)) << why;
  }
  std::string left;
  for (const std::string& d : savediff::differences(g[0], g[1]))
    if (!kept_for_itself(d) && d.rfind("characters", 0) != 0) left += d + "\n";
  EXPECT_EQ(left, "");
}

namespace {

// A stranger on the network: a plain UDP socket of this test process, in
// no session, that sends forged datagrams in the game's wire formats at a
// machine's socket, speaking as another player of the game (its id in the
// header and in the game message) or as nobody.
class Stranger {
 public:
  explicit Stranger(uint32_t seed) : dice_(seed), fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~Stranger() {
    if (fd_ >= 0) ::close(fd_);
  }
  Stranger(const Stranger&) = delete;
  Stranger& operator=(const Stranger&) = delete;

  // One forgery of each kind in turn at the machine on port, whose player
  // is victim; as is the player the forgeries claim to come from, master
  // whether that one is the master.
  void Forge(uint16_t port, uint32_t victim, uint32_t as, bool master) {
    const std::vector<uint8_t> d = Make(kind_++ % kKinds, victim, as, master);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    if (::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) ==
        static_cast<ssize_t>(d.size()))
      ++sent_;
  }
  uint64_t Sent() const { return sent_; }

 private:
  static constexpr int kKinds = 22;

  uint32_t Roll(uint32_t n) { return static_cast<uint32_t>(dice_() % n); }

  // A whole wire message: type, a payload, the checksum right.
  std::vector<uint8_t> Wire(uint8_t type, const std::vector<uint8_t>& payload, uint32_t sender, uint8_t pad = 0) {
    std::vector<uint8_t> b(MAX_NETBUFF, 0);
    std::copy(payload.begin(), payload.end(), b.begin() + NET_HEADER_SIZE);
    const size_t n = BuildWireMessage(b.data(), type, static_cast<uint32_t>(dice_()), sender, Roll(2) != 0,
                                      static_cast<uint16_t>(payload.size()), pad);
    b.resize(n);
    return b;
  }
  // A game message of the type: its head (type, master flag, sender) and
  // the payload words, the rest random bytes or zero.
  std::vector<uint8_t> Game(int type, uint32_t sender, bool master, const std::vector<uint32_t>& words,
                            bool random_rest = false) {
    std::vector<uint8_t> p(GameMessageLength(type), 0);
    dv::put_le16(p.data(), static_cast<uint16_t>(type));
    dv::put_le32(p.data() + 2, master ? 1 : 0);
    dv::put_le32(p.data() + 6, sender);
    size_t at = GAME_MESSAGE_HEAD;
    for (uint32_t w : words) {
      if (at + 4 > p.size()) break;
      dv::put_le32(p.data() + at, w);
      at += 4;
    }
    if (random_rest)
      for (; at < p.size(); ++at) p[at] = static_cast<uint8_t>(dice_());
    return p;
  }

  std::vector<uint8_t> Make(int kind, uint32_t victim, uint32_t as, bool master) {
    switch (kind) {
      case 0: return Wire(MSG_SYNC, Game(MSG_SYNC, as, master, {Roll(10)}), as);
      case 1: return Wire(MSG_SYNC, Game(MSG_SYNC, as, master, {iMPS_SYNC_GO}), as);
      case 2: return Wire(MSG_START_DATA, Game(MSG_START_DATA, as, true, {as}, true), as);
      case 3: return Wire(MSG_START_MODE, Game(MSG_START_MODE, as, true, {1 + Roll(2)}), as);
      case 4: {
        // A chat line of raw bytes, no end in sight.
        std::vector<uint8_t> p = Game(MSG_CHAT, as, master, {}, true);
        p[GAME_MESSAGE_HEAD] = 1;
        return Wire(MSG_CHAT, p, as);
      }
      case 5: return Wire(MSG_TOLD_TO_LEAVE, Game(MSG_TOLD_TO_LEAVE, as, true, {victim}), as);
      case 6: return Wire(MSG_LEAVE, Game(MSG_LEAVE, as, master, {}), as);
      case 7: return Wire(WIRE_ACK, {}, as);
      case 8: {
        // The host's list of players without the victim.
        std::vector<uint8_t> p(1 + 8 * 4, 0);
        p[0] = 1;
        dv::put_le32(p.data() + 1, as);
        return Wire(WIRE_KEEP_ALIVE, p, as);
      }
      case 9: {
        std::vector<uint8_t> p(4);
        dv::put_le32(p.data(), Roll(2) ? as : victim);
        return Wire(WIRE_PLAYER_DELETED, p, as);
      }
      case 10: {
        std::vector<uint8_t> p(4 + 20, 'S');
        dv::put_le32(p.data(), static_cast<uint32_t>(dice_()));
        return Wire(WIRE_JOIN, p, NO_PLAYER_ID);
      }
      case 11: {
        std::vector<uint8_t> p(4 + 2 + 16 + 32 + 2 + 8 * 24, 0);
        dv::put_le32(p.data(), victim ^ 0x100);
        dv::put_le16(p.data() + 4, 8);
        dv::put_le16(p.data() + 54, 1);
        dv::put_le32(p.data() + 56, as);
        return Wire(WIRE_WELCOME, p, as);
      }
      case 12: return Wire(WIRE_PLAYER_COUNT, {8}, as);
      case 13: {
        std::vector<uint8_t> p(8, 0);
        dv::put_le32(p.data(), 1u << 20);
        return Wire(WIRE_FILE_SIZE, p, as);
      }
      case 14: return Wire(WIRE_FILE_BLOCK, std::vector<uint8_t>(1 + Roll(400), 0xA5), as);
      case 15: {
        // Garbage of any size, none to more than a datagram of the game.
        std::vector<uint8_t> g(Roll(600));
        for (uint8_t& c : g) c = static_cast<uint8_t>(dice_());
        return g;
      }
      case 16: {
        // A message cut short.
        std::vector<uint8_t> w = Wire(MSG_SYNC, Game(MSG_SYNC, as, master, {Roll(10)}), as);
        w.resize(Roll(static_cast<uint32_t>(w.size())));
        return w;
      }
      case 17: {
        // A length that does not fit the datagram.
        std::vector<uint8_t> w = Wire(MSG_DONE, Game(MSG_DONE, as, master, {}), as);
        dv::put_le16(w.data() + 12, static_cast<uint16_t>(w.size() + 1 + Roll(40)));
        return w;
      }
      case 18: {
        // The checksum wrong.
        std::vector<uint8_t> w = Wire(MSG_SYNC, Game(MSG_SYNC, as, master, {Roll(10)}), as);
        w[5] ^= 0x5A;
        return w;
      }
      case 19: {
        // A game message of another type's size.
        std::vector<uint8_t> p = Game(MSG_SYNC, as, master, {Roll(10)});
        p.resize(p.size() + 4);
        return Wire(MSG_SYNC, p, as);
      }
      case 20: return Wire(MSG_SYNC, Game(MSG_SYNC, as, master, {Roll(10)}), as, 0xFF);  // passed on to all
      default: return Wire(MSG_VICTORY, Game(MSG_VICTORY, as, master, {1 + Roll(30)}), as);
    }
  }

  std::mt19937 dice_;
  int fd_;
  int kind_ = 0;
  uint64_t sent_ = 0;
};

struct Address {
  uint16_t port = 0;
  uint32_t id = 0;
};

// The machine's "net address" line, once it is in its output.
bool address_of(const std::string& out, Address* a) {
  for (const std::string& l : lines_of(out, "net address ")) {
    unsigned ip[4], port = 0, id = 0;
    if (std::sscanf(l.c_str(), "net address %u.%u.%u.%u:%u id %u", &ip[0], &ip[1], &ip[2], &ip[3], &port, &id) == 6) {
      *a = Address{static_cast<uint16_t>(port), static_cast<uint32_t>(id)};
      return true;
    }
  }
  return false;
}

struct Waits {
  long long longest_ms = -1, refused = -1, dropped = -1;
};

Waits waits_of(const std::string& out) {
  Waits w;
  for (const std::string& l : lines_of(out, "net waits: "))
    std::sscanf(l.c_str(), "net waits: longest meeting wait %lld ms, refused %lld datagrams, dropped %lld messages",
                &w.longest_ms, &w.refused, &w.dropped);
  return w;
}

}  // namespace

// A stranger sends forged datagrams at the host's and the joiner's sockets
// from the moment both are in the session to the end of the game, about
// 300 a second at each: the game's wire formats (sync points and GOs, start
// data and start mode, chat, told to leave, acknowledgements, the
// transport's player lists, joins and welcomes, file messages) naming the
// other player as their sender, and garbage, messages cut short, wrong
// lengths, wrong checksums. Each machine refuses them (they come from no
// player's socket), and the game is the one played without the stranger:
// the same turns and meetings on both machines, as in a run before, nobody
// taken for departed, no meeting kept waiting anywhere near the departure
// time-out. A new game, and one from the host's saved game, whose start
// sends the file to the joiner under the forgeries.
TEST(NetHarness, AStrangersForgedDatagramsChangeNothingInTheGame) {
  const std::string save = "m0/SaveGame/LATER.SAV";
  const struct {
    const char* tag;
    std::vector<Machine> machines;
    int turns;
    std::string setup;
  } games[] = {
      {"stranger_new", {{"--net host --players 2 --realm 11"}, {"--net join --realm 5"}}, 3, ""},
      {"stranger_load",
       {{"--net host --players 2 --realm 11 --load " + save}, {"--net join --realm 5"}},
       2,
       testkit::bin("dvplay") + " m0 --turns 1 --rules 0 --still --save " + save + " > made"},
  };
  uint16_t port = static_cast<uint16_t>(base_port() + 27);
  for (const auto& g : games) {
    SCOPED_TRACE(g.tag);
    const Outcome clean = play(std::string(g.tag) + "_clean", port++, g.machines, g.turns, "", g.setup);
    for (int k = 0; k < 2; ++k) ASSERT_EQ(clean.status[k], 0) << clean.out[k];

    const std::string dir = "/tmp/dv_harness_" + std::string(g.tag) + "_" + std::to_string(getpid());
    std::atomic<bool> over{false};
    uint64_t sent = 0;
    bool forged_in_game = false;
    std::thread stranger([&] {
      Stranger s(7);
      Address a[2];
      // The machines' sockets and players, as each names them once it is
      // in the session.
      while (!over && !(address_of(testkit::read_text(dir + "/o0"), &a[0]) &&
                        address_of(testkit::read_text(dir + "/o1"), &a[1])))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      forged_in_game = !over;
      while (!over) {
        s.Forge(a[0].port, a[0].id, a[1].id, false);
        s.Forge(a[1].port, a[1].id, a[0].id, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
      sent = s.Sent();
    });
    const Outcome o = play(g.tag, port++, g.machines, g.turns, "", g.setup);
    over = true;
    stranger.join();
    ASSERT_TRUE(forged_in_game) << o.out[0] << "\n---\n" << o.out[1];
    EXPECT_GT(sent, 1000u);
    const uint32_t departure_ms = 5000;  // the time-out of fast waits
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(o.status[k], 0) << o.out[k];
      EXPECT_EQ(o.out[k].find("net: "), std::string::npos) << o.out[k];
      EXPECT_EQ(shared_of(o.out[k]).size(), static_cast<size_t>(g.turns)) << o.out[k];
      EXPECT_EQ(shared_of(o.out[k]), shared_of(clean.out[0])) << o.out[k];
      EXPECT_EQ(o.trace[k], clean.trace[0]);
      const Waits w = waits_of(o.out[k]);
      // The forgeries reached the machine while the game ran, and it took
      // none of them as a player's.
      EXPECT_GT(w.refused, 100) << o.out[k];
      EXPECT_EQ(w.dropped, 0) << o.out[k];
      EXPECT_GE(w.longest_ms, 0) << o.out[k];
      EXPECT_LT(w.longest_ms, departure_ms) << o.out[k];
    }
  }
}

// A message forged in a player's name from that player's own socket (the
// proxy between the machines sends it from the address the other machine
// knows the player by, checksum right): in the joiner's name at the host,
// in the host's at the joiner. It carries the number the player sends
// next, one far past it, or a flood of such numbers; the forged messages'
// contents are refused. The game plays on as the one played without them:
// the same turns and meetings on both machines, nobody taken for departed,
// no meeting kept waiting near the departure time-out. Before, a forged
// next number dropped the player's own message under it (a report at a
// meeting or the master's GO) as an old one, already acknowledged, and the
// meeting stood for 180 s. A list of players forged in the host's name
// with one more player in it brings no phantom in, whose leaving was told
// as "net: left  realm 35".
TEST(NetHarness, MessagesForgedInAPlayersNameFromItsSocketLeaveTheGameAsItWas) {
  const std::vector<Machine> m = {{"--net host --players 2 --realm 11"}, {"--net join --realm 5", true}};
  // Two pairs of ports (host, proxy) in turn: a game's proxy may still be
  // ending as the next game starts.
  const uint16_t pairs[2] = {static_cast<uint16_t>(base_port() + 29), static_cast<uint16_t>(base_port() + 17)};
  int games = 0;
  const Outcome clean = play("forged_clean", pairs[games++ % 2], m, 2, "--seed 3");
  for (int k = 0; k < 2; ++k) ASSERT_EQ(clean.status[k], 0) << clean.out[k];
  // The forgeries follow the player's 7th (6th) message, whose next is a
  // report at a meeting (the GO).
  const struct {
    const char* name;
    std::string forge;
  } cases[] = {
      {"the joiner's next number", "--forge next --forge-type 3 --forge-after 7"},
      {"the host's next number", "--forge next --forge-to joiner --forge-type 22 --forge-after 6"},
      {"a number far past the joiner's", "--forge high --forge-type 22 --forge-after 7"},
      {"a flood in the joiner's name", "--forge flood --forge-type 22 --forge-after 7"},
      {"a flood in the host's name", "--forge flood --forge-to joiner --forge-type 3 --forge-after 6"},
      {"a list of players with a phantom", "--forge roster --forge-after 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = play("forged", pairs[games++ % 2], m, 2, c.forge + " --seed 3");
    ASSERT_NE(o.proxy.find("forged "), std::string::npos) << o.proxy;
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(o.status[k], 0) << o.out[k];
      EXPECT_EQ(o.out[k].find("net: "), std::string::npos) << o.out[k];
      EXPECT_EQ(shared_of(o.out[k]), shared_of(clean.out[0])) << o.out[k];
      EXPECT_EQ(o.trace[k], clean.trace[0]);
      const Waits w = waits_of(o.out[k]);
      EXPECT_GE(w.longest_ms, 0) << o.out[k];
      EXPECT_LT(w.longest_ms, 5000) << o.out[k];  // the departure time-out of fast waits
    }
  }
}

// Forgeries in a player's name that the other machine took as the player's
// own (contents it does not drop): copies of the player's datagrams with
// bytes changed, checksum made good, and three chat lines each about 4000
// numbers past the one before. The machine meets them at the player's next
// message (another under a number it took, or one far below): its game may
// no longer be the others', and the game ends on both machines with the
// game-ended notice, no meeting kept waiting as long as the departure
// time-out. Before, an altered copy was taken on one machine alone (the
// games split without a word), and the far numbers left every message of
// the player's own after them dropped as old yet acknowledged: the meeting
// stood until each machine played on alone.
TEST(NetHarness, ForgeriesAMachineTookEndTheGameOnBothMachinesWithTheNotice) {
  const std::vector<Machine> m = {{"--net host --players 2 --realm 11"}, {"--net join --realm 5", true}};
  const uint16_t pairs[2] = {static_cast<uint16_t>(base_port() + 41), static_cast<uint16_t>(base_port() + 45)};
  int games = 0;
  const struct {
    const char* name;
    std::string forge;
  } cases[] = {
      {"altered copies of the joiner's", "--forge altered --forge-after 7"},
      {"altered copies of the host's", "--forge altered --forge-to joiner --forge-after 6"},
      {"three chat lines far apart in the joiner's name", "--forge apart --forge-type 1 --forge-after 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = play("parted", pairs[games++ % 2], m, 2, c.forge + " --seed 3");
    ASSERT_NE(o.proxy.find("forged "), std::string::npos) << o.proxy;
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NE(o.out[k].find("net: ended"), std::string::npos) << o.out[k];
      EXPECT_TRUE(o.status[k] == 0 || (o.status[k] == 1 && o.out[k].find("network game ended") != std::string::npos))
          << o.out[k];
      EXPECT_LT(waits_of(o.out[k]).longest_ms, 5000) << o.out[k];  // the departure time-out of fast waits
    }
  }
}

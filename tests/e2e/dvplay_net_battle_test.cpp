// A field battle between two running games: two dvplay processes on this
// machine host and join a network game, each claims its realm, and both
// fight one battle against each other (--battle with --net), each machine
// commanding its own army by the battle screen's clicks and learning of the
// other's through battle messages. Both load the battlefield the host
// chose, and both play to the same end: one machine won and the other lost,
// and the loser's machine takes the victor's result, naming the same losing
// stack and keeping the same units of both armies.
//
// The programs meet through the network's own waits (at their normal
// lengths: a machine busy loading under load is not taken for gone); the
// test bounds them by a generous time-out only and times nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// This test process's own block of ports (held apart from every other
// test's): a game per attempt, each on ports of its own.
uint16_t base_port(int attempt) { return static_cast<uint16_t>(testkit::port_block() + 8 * (attempt % 4)); }

std::vector<std::string> lines_of(const std::string& text, const std::string& prefix) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) v.push_back(l);
  return v;
}

struct Run {
  std::string out[2];
  int status[2] = {-1, -1};
};

// lossy: dvlossy's options for the joiner's line (through a proxy on the
// next port), empty for a clean line.
Run fight(const std::string& tag, uint16_t port, const std::string& args, const std::string& lossy = "") {
  const std::string dir = "/tmp/dv_netbattle_" + tag + "_" + std::to_string(::getpid());
  const std::string p = std::to_string(port), proxy = std::to_string(port + 1);
  std::string cmd = "rm -rf " + dir + " && mkdir -p " + dir + " && cd " + dir + " && cp -r " + testkit::demo_dir() +
                    " m0 && cp -r " + testkit::demo_dir() + " m1 || exit 1; ";
  if (!lossy.empty())
    cmd += "{ " + testkit::bin("dvlossy") + " " + proxy + " " + p + " " + lossy + " & echo $! > lossy.pid; }; ";
  const char* roles[2] = {"--net host --players 2 --realm 11", "--net join --realm 5"};
  for (int k = 0; k < 2; ++k) {
    const std::string n = std::to_string(k);
    cmd += "{ DV_NET_FAST= " + testkit::kTimeout + testkit::bin("dvplay") + " m" + n + " " + roles[k] + " --port " +
           (k == 1 && !lossy.empty() ? proxy : p) + " --battle --check " + args + " > o" + n + " 2>&1; echo $? > s" +
           n + "; } & echo $! > p" + n + "; ";
    if (k == 0) cmd += "sleep 0.3; ";
  }
  // The two games, not the proxy, which runs until it is told to stop.
  cmd += "wait $(cat p0 p1) 2>/dev/null; [ -f lossy.pid ] && kill $(cat lossy.pid); true";
  testkit::run(cmd);
  Run r;
  for (int k = 0; k < 2; ++k) {
    const std::string n = std::to_string(k);
    r.out[k] = testkit::read_text(dir + "/o" + n);
    const std::string s = testkit::read_text(dir + "/s" + n);
    r.status[k] = s.empty() ? -1 : std::atoi(s.c_str());
  }
  testkit::run("rm -rf " + dir);
  return r;
}

// Both machines' lines after the battle: the same end.
void expect_same_end(const char* tag, const std::string& args, const std::string& field, int first_attempt,
                     const std::string& lossy = "", Run* run = nullptr) {
  int attempt = first_attempt;
  Run r = fight(tag, base_port(attempt++), args, lossy);
  // A port this machine holds for something else: another one.
  for (int again = 0; again < 3 && r.out[0].find("cannot host") != std::string::npos; ++again)
    r = fight(tag, base_port(attempt++), args, lossy);
  ASSERT_EQ(r.status[0], 0) << r.out[0] << "\n---\n" << r.out[1];
  ASSERT_EQ(r.status[1], 0) << r.out[1] << "\n---\n" << r.out[0];
  const auto end0 = lines_of(r.out[0], "battle "), end1 = lines_of(r.out[1], "battle ");
  ASSERT_EQ(end0.size(), 1u) << r.out[0];
  ASSERT_EQ(end1.size(), 1u) << r.out[1];
  // The battlefield the host chose, on both.
  EXPECT_EQ(lines_of(r.out[0], "net battle: field "), std::vector<std::string>{"net battle: field " + field});
  EXPECT_EQ(lines_of(r.out[1], "net battle: field "), std::vector<std::string>{"net battle: field " + field});
  const bool host_won = end0[0].rfind("battle won", 0) == 0;
  EXPECT_EQ(end1[0].rfind(host_won ? "battle lost" : "battle won", 0), 0u) << end0[0] << "\n" << end1[0];
  // The loser's machine took the victor's result (request 199): the same
  // losing stack ("loser N") on both realm maps.
  const auto loser0 = lines_of(r.out[0], "loser "), loser1 = lines_of(r.out[1], "loser ");
  ASSERT_EQ(loser0.size(), 1u) << r.out[0];
  ASSERT_EQ(loser1.size(), 1u) << r.out[1];
  EXPECT_EQ(loser0[0].substr(0, loser0[0].find(" of ")), loser1[0].substr(0, loser1[0].find(" of ")))
      << r.out[0] << "\n---\n" << r.out[1];
  // The same units kept of both armies on both realm maps: the victor's
  // machine settles the field once it has the loser's last word, and the
  // loser's machine takes the victor's deletions before the result.
  auto kept = [](const std::string& out) {
    std::vector<std::string> v;
    for (const std::string& l : lines_of(out, "net battle: realm "))
      if (l.find(" keeps units") != std::string::npos) v.push_back(l);
    return v;
  };
  const auto kept0 = kept(r.out[0]);
  ASSERT_EQ(kept0.size(), 2u) << r.out[0];
  EXPECT_EQ(kept0, kept(r.out[1])) << r.out[0] << "\n---\n" << r.out[1];
  if (run) *run = r;
}

// Each player says a line as the battle starts (--say): both chat boxes
// show it twice, as typed on this machine and as heard from the other.
TEST(DvplayNetBattle, TwoRunningGamesFightOneBattleToTheSameEnd) {
  ::Run r;
  expect_same_end("plain", "--seed 3 --say 'Hold the ford until the knights come'", "batlp0", 0, "", &r);
  for (int k = 0; k < 2; ++k) {
    int said = 0;
    for (const std::string& l : lines_of(r.out[k], "net battle: chat "))
      said += l.size() > 38 && l.compare(l.size() - 38, 38, ": Hold the ford until the knights come") == 0;
    EXPECT_EQ(said, 2) << r.out[k];
  }
}

TEST(DvplayNetBattle, ABattleInTheWoodsWithOtherArmiesEndsAlikeToo) {
  expect_same_end("wood", "--seed 8 --armies 1,3,9:4,4,1,2 --terrain w --variant 2", "batlw2", 5);
}

// The joiner's line loses a tenth of its datagrams and repeats and
// reorders some: both machines still keep one grid (--check) and end alike.
TEST(DvplayNetBattle, ABattleOverALossyLineEndsAlikeWithTheGridKept) {
  if (testkit::kSanitized) GTEST_SKIP() << "two whole battles through a lossy line are too slow here";
  expect_same_end("lossy", "--seed 4 --terrain s --variant 1", "batls1", 10,
                  "--drop 0.1 --dup 0.05 --reorder 0.05 --seed 4");
}

}  // namespace

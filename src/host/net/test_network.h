// An in-process network for tests: endpoints exchange datagrams through a
// queue ordered by delivery time on a fake clock, with seeded faults (drop,
// duplicate, reorder, delay, corrupt). The parties run on threads started by
// run(), one at a time: a party runs until it waits, then the next one whose
// wait is over runs (in turn); when none is, the clock jumps to the next
// delivery or deadline. A test of many minutes of network time takes
// milliseconds and, with the same seed, gives the same result every time.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "host/net/datagrams.h"

namespace host {

struct NetFaults {
  double drop = 0;       // chance that a datagram is lost
  double duplicate = 0;  // chance that it arrives twice
  double reorder = 0;    // chance that it is held back behind later ones
  double corrupt = 0;    // chance that one bit of it flips
  uint32_t delay_ms = 1; // time on the wire
};

class TestNetwork {
 public:
  explicit TestNetwork(uint32_t seed = 1, NetFaults faults = {});
  ~TestNetwork();

  void set_faults(const NetFaults& f);
  // A test's own rule: return true to lose this datagram (after the faults).
  using DropRule = std::function<bool(const NetAddress& from, const NetAddress& to, const uint8_t* data, size_t size)>;
  void set_drop_rule(DropRule rule);

  // An endpoint on ip:port (port 0: the next free one from 40000).
  std::unique_ptr<Datagrams> open(uint32_t ip, uint16_t port);

  // Runs the parties on threads of their own and returns when all ended.
  void run(std::vector<std::function<void()>> parties);

  uint64_t now_ms();
  // Datagrams sent, lost, duplicated, corrupted so far.
  struct Counts {
    uint64_t sent = 0, dropped = 0, duplicated = 0, corrupted = 0;
  };
  Counts counts();

 private:
  friend class TestEndpoint;
  struct Packet {
    NetAddress from, to;
    std::vector<uint8_t> data;
  };
  bool send(const NetAddress& from, const NetAddress& to, const uint8_t* data, size_t size);
  int receive(const NetAddress& self, uint8_t* buf, size_t cap, NetAddress* from, uint64_t deadline);
  void wait_until(uint64_t deadline);
  void close(const NetAddress& self);
  // Waits on the condition (lock held) until woken or, when every party
  // waits, moves the clock to the earliest deadline or delivery.
  void block(std::unique_lock<std::mutex>& lock, uint64_t deadline, const NetAddress* receiver);
  // Hands the turn to the next party whose wait is over (lock held).
  void schedule(int from);
  bool due_for(const NetAddress& a) const;
  void enqueue(const Packet& p, uint64_t at);

  std::mutex mu_;
  std::condition_variable cv_;
  uint64_t now_ = 0;
  uint64_t seq_ = 0;
  std::multimap<std::pair<uint64_t, uint64_t>, Packet> wire_;  // (time, order) -> packet
  std::vector<NetAddress> bound_;
  struct Party {
    bool waiting = false, done = false, receiving = false;
    uint64_t deadline = 0;
    NetAddress self;
  };
  std::vector<Party> parties_;
  int turn_ = -1;  // the party that runs
  NetFaults faults_;
  DropRule rule_;
  std::mt19937 rng_;
  Counts counts_;
  uint16_t next_port_ = 40000;
};

}  // namespace host

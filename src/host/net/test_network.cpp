/*
 * Carries datagrams between endpoints of one process. TestEndpoint only forwards to its
 * TestNetwork, where send() puts one packet per target into wire_, keyed by delivery time, and
 * receive() takes the first one due for its address. A caller with nothing to take goes through
 * block(), which records the wait and lets schedule() pick the next party or move the clock. One
 * mutex guards all of this state, and turn_ names the single party allowed to run.
 */
#include "host/net/test_network.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace host {

// Holds a plain pointer to the network, which must outlive its endpoints since the destructor
// calls close() on it.
class TestEndpoint : public Datagrams {
 public:
  TestEndpoint(TestNetwork* net, NetAddress self) : net_(net), self_(self) {}
  ~TestEndpoint() override { net_->close(self_); }
  bool send(const NetAddress& to, const uint8_t* data, size_t size) override {
    return net_->send(self_, to, data, size);
  }
  int receive(uint8_t* buf, size_t cap, NetAddress* from, uint64_t deadline_ms) override {
    return net_->receive(self_, buf, cap, from, deadline_ms);
  }
  void wait_until(uint64_t deadline_ms) override { net_->wait_until(deadline_ms); }
  uint64_t now_ms() override { return net_->now_ms(); }
  NetAddress local() const override { return self_; }

 private:
  TestNetwork* net_;
  NetAddress self_;
};

TestNetwork::TestNetwork(uint32_t seed, NetFaults faults) : faults_(faults), rng_(seed) {}
TestNetwork::~TestNetwork() = default;

void TestNetwork::set_faults(const NetFaults& f) {
  std::lock_guard<std::mutex> lock(mu_);
  faults_ = f;
}

// The rule is called from send() with mu_ held, so it must not call back into the network: the
// mutex is not recursive.
void TestNetwork::set_drop_rule(DropRule rule) {
  std::lock_guard<std::mutex> lock(mu_);
  rule_ = std::move(rule);
}

// A port is taken only for the same ip, so two addresses can share a port number. Null when a
// requested port is already bound.
std::unique_ptr<Datagrams> TestNetwork::open(uint32_t ip, uint16_t port) {
  std::lock_guard<std::mutex> lock(mu_);
  if (port == 0) {
    for (;;) {
      port = next_port_++;
      if (std::find(bound_.begin(), bound_.end(), NetAddress{ip, port}) == bound_.end()) break;
    }
  }
  const NetAddress a{ip, port};
  if (std::find(bound_.begin(), bound_.end(), a) != bound_.end()) return nullptr;  // port taken
  bound_.push_back(a);
  return std::make_unique<TestEndpoint>(this, a);
}

// Datagrams still on their way to the address go with it, so a later endpoint on the same address
// does not receive them. Those it sent itself stay on the wire.
void TestNetwork::close(const NetAddress& self) {
  std::lock_guard<std::mutex> lock(mu_);
  bound_.erase(std::remove(bound_.begin(), bound_.end(), self), bound_.end());
  for (auto it = wire_.begin(); it != wire_.end();) {
    it = it->second.to == self ? wire_.erase(it) : std::next(it);
  }
  cv_.notify_all();
}

uint64_t TestNetwork::now_ms() {
  std::lock_guard<std::mutex> lock(mu_);
  return now_;
}

TestNetwork::Counts TestNetwork::counts() {
  std::lock_guard<std::mutex> lock(mu_);
  return counts_;
}

// seq_ makes each key unique and keeps packets with equal delivery times in the order they were
// queued.
void TestNetwork::enqueue(const Packet& p, uint64_t at) { wire_.emplace(std::make_pair(at, seq_++), p); }

// The sender never gets its own datagram, broadcast or not. A broadcast becomes one packet per
// endpoint on that port, each with its own faults and its own count. The result is true even when
// nobody is bound there or the packet is lost, as a UDP sender would not learn of it either.
bool TestNetwork::send(const NetAddress& from, const NetAddress& to, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(mu_);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::vector<NetAddress> targets;
  for (const NetAddress& b : bound_) {
    if (b == from) continue;
    if (b == to || (to.ip == kBroadcastIp && b.port == to.port)) targets.push_back(b);
  }
  for (const NetAddress& t : targets) {
    counts_.sent++;
    Packet p{from, t, std::vector<uint8_t>(data, data + size)};
    // The chance is drawn first, so the rule sees only datagrams that survived it, and sees them
    // before corruption.
    if (chance(rng_) < faults_.drop || (rule_ && rule_(from, t, data, size))) {
      counts_.dropped++;
      continue;
    }
    // An empty datagram has no byte to flip, and size() - 1 would wrap.
    if (!p.data.empty() && chance(rng_) < faults_.corrupt) {
      counts_.corrupted++;
      const size_t at = std::uniform_int_distribution<size_t>(0, p.data.size() - 1)(rng_);
      p.data[at] ^= static_cast<uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(rng_));
    }
    // With the clock at 100 and a delay of 1 the packet is due at 101, or between 102 and 141 when
    // held back, so packets sent meanwhile can overtake it.
    uint64_t at = now_ + faults_.delay_ms;
    if (chance(rng_) < faults_.reorder) at += std::uniform_int_distribution<uint64_t>(1, 40)(rng_);
    enqueue(p, at);
    if (chance(rng_) < faults_.duplicate) {
      counts_.duplicated++;
      enqueue(p, at + std::uniform_int_distribution<uint64_t>(0, 30)(rng_));
    }
  }
  cv_.notify_all();
  return true;
}

namespace {
// Index of the party on this thread; -1 on threads that run() did not start.
thread_local int tl_party = -1;
}

bool TestNetwork::due_for(const NetAddress& a) const {
  for (auto it = wire_.begin(); it != wire_.end() && it->first.first <= now_; ++it) {
    if (it->second.to == a) return true;
  }
  return false;
}

// Looks at the parties after from, and at from itself last: with three parties and from 1 the
// order is 2, 0, 1. When no wait is over, the clock moves and the scan repeats; when nobody waits
// any more, turn_ becomes -1.
void TestNetwork::schedule(int from) {
  const int n = static_cast<int>(parties_.size());
  for (;;) {
    bool any = false;
    uint64_t next = std::numeric_limits<uint64_t>::max();
    for (int k = 1; k <= n; ++k) {
      const int i = (from + k) % n;
      const Party& p = parties_[i];
      if (p.done || !p.waiting) continue;
      any = true;
      // A party in wait_until() is not receiving, so only its deadline ends the wait.
      if (now_ >= p.deadline || (p.receiving && due_for(p.self))) {
        turn_ = i;
        cv_.notify_all();
        return;
      }
      next = std::min(next, p.deadline);
    }
    if (!any) {
      turn_ = -1;
      cv_.notify_all();
      return;
    }
    // Searching past the largest sequence number skips packets already due, which no waiting party
    // wants now. At 100, with packets at 100 and 104 and the earliest deadline 150, the clock
    // moves to 104.
    auto later = wire_.upper_bound(std::make_pair(now_, std::numeric_limits<uint64_t>::max()));
    if (later != wire_.end()) next = std::min(next, later->first.first);
    now_ = std::max(now_, next);
  }
}

// May return before the deadline, so callers check their condition again in a loop.
void TestNetwork::block(std::unique_lock<std::mutex>& lock, uint64_t deadline, const NetAddress* receiver) {
  const int me = tl_party;
  if (me < 0 || me >= static_cast<int>(parties_.size())) {
    // Alone: the clock jumps to the deadline or the next delivery.
    uint64_t next = deadline;
    auto later = wire_.upper_bound(std::make_pair(now_, std::numeric_limits<uint64_t>::max()));
    if (later != wire_.end()) next = std::min(next, later->first.first);
    now_ = std::max(now_, next);
    return;
  }
  Party& p = parties_[me];
  p.waiting = true;
  p.deadline = deadline;
  p.receiving = receiver != nullptr;
  if (receiver) p.self = *receiver;
  schedule(me);
  // The wait releases mu_ so that the chosen party can go on; it returns at once if schedule()
  // picked this same party.
  cv_.wait(lock, [&] { return turn_ == me; });
  p.waiting = false;
}

// Looks for a due datagram before checking the deadline, so a deadline already past still takes
// what has arrived.
int TestNetwork::receive(const NetAddress& self, uint8_t* buf, size_t cap, NetAddress* from, uint64_t deadline) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    for (auto it = wire_.begin(); it != wire_.end() && it->first.first <= now_; ++it) {
      if (!(it->second.to == self)) continue;
      const std::vector<uint8_t>& d = it->second.data;
      std::copy_n(d.begin(), std::min(cap, d.size()), buf);
      if (from) *from = it->second.from;
      // Read before erase(), which destroys the packet that d refers to.
      const int n = static_cast<int>(d.size());
      wire_.erase(it);
      return n;
    }
    if (now_ >= deadline) return -1;
    block(lock, deadline, &self);
  }
}

void TestNetwork::wait_until(uint64_t deadline) {
  std::unique_lock<std::mutex> lock(mu_);
  while (now_ < deadline) block(lock, deadline, nullptr);
}

// A party gives up its turn only by waiting on the network or by ending. One that blocks on
// anything else, such as another party's result, stalls all the others.
void TestNetwork::run(std::vector<std::function<void()>> parties) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    Party start;
    start.waiting = true;  // ready at once, in turn
    // Filled before any thread starts, since each thread indexes it.
    parties_.assign(parties.size(), start);
    turn_ = 0;
  }
  std::vector<std::thread> threads;
  for (size_t i = 0; i < parties.size(); ++i) {
    threads.emplace_back([this, i, f = parties[i]] {
      tl_party = static_cast<int>(i);
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return turn_ == static_cast<int>(i); });
        parties_[i].waiting = false;
      }
      f();
      std::lock_guard<std::mutex> lock(mu_);
      // Marked done before schedule(), which would otherwise have to consider this party again.
      parties_[i].done = true;
      schedule(static_cast<int>(i));
    });
  }
  for (auto& t : threads) t.join();
  std::lock_guard<std::mutex> lock(mu_);
  parties_.clear();
  turn_ = -1;
}

}  // namespace host

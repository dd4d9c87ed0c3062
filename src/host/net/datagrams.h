// Datagrams between machines: the one interface the network transport uses,
// with two implementations: UDP/IPv4 sockets of the operating system, and an
// in-process test network (test_network.h) with a fake clock and seeded
// faults. Every wait of the transport goes through an endpoint, so that the
// test network can run its clock forward when every party waits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace host {

// An IPv4 address and port, both in host byte order.
struct NetAddress {
  uint32_t ip = 0;
  uint16_t port = 0;
  bool operator==(const NetAddress&) const = default;
};

constexpr uint32_t kLoopbackIp = 0x7F000001;   // 127.0.0.1
constexpr uint32_t kBroadcastIp = 0xFFFFFFFF;  // 255.255.255.255
constexpr uint32_t kAnyIp = 0;

// "a.b.c.d:port"
std::string format_address(const NetAddress& a);

// The network clock: real monotonic milliseconds. It runs also when the
// game's own clock is virtual (headless runs), since peers do not wait.
uint64_t monotonic_ms();

class Datagrams {
 public:
  virtual ~Datagrams() = default;
  // Sends one datagram; false when the system refused it.
  virtual bool send(const NetAddress& to, const uint8_t* data, size_t size) = 0;
  // Takes the next datagram, waiting until the endpoint's clock reaches
  // deadline_ms. Returns its real size (only cap bytes are stored when it
  // is larger: callers refuse sizes above cap) or -1 when none came in time.
  virtual int receive(uint8_t* buf, size_t cap, NetAddress* from, uint64_t deadline_ms) = 0;
  // Waits without taking datagrams.
  virtual void wait_until(uint64_t deadline_ms) = 0;
  // The clock that deadlines are measured on (milliseconds).
  virtual uint64_t now_ms() = 0;
  // The address this endpoint is bound to.
  virtual NetAddress local() const = 0;
};

// A UDP socket bound to ip:port (port 0: any free port). With broadcast the
// socket may send to kBroadcastIp. Null with the reason in *error when the
// port is taken or sockets are unavailable.
std::unique_ptr<Datagrams> open_udp(uint32_t ip, uint16_t port, bool broadcast, std::string* error);

}  // namespace host

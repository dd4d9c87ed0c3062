// UDP/IPv4 datagrams over POSIX sockets. Waits block in poll() until a
// datagram comes or the deadline on the monotonic clock passes.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/net/datagrams.h"

namespace host {

std::string format_address(const NetAddress& a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", a.ip >> 24, (a.ip >> 16) & 0xFF, (a.ip >> 8) & 0xFF,
                a.ip & 0xFF, a.port);
  return buf;
}

// Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345. Setting the wall clock does
// not move it.
uint64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

namespace {

// A signal ends nanosleep() early with the remaining time written back into ts, so the loop sleeps
// only the rest.
void sleep_ms(uint64_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Owns the socket passed to it and closes it on destruction.
class UdpDatagrams : public Datagrams {
 public:
  UdpDatagrams(int fd, NetAddress local) : fd_(fd), local_(local) {}
  ~UdpDatagrams() override { ::close(fd_); }

  bool send(const NetAddress& to, const uint8_t* data, size_t size) override {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(to.ip);
    sa.sin_port = htons(to.port);
    const ssize_t n = ::sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return n == static_cast<ssize_t>(size);
  }

  // Reads first and checks the clock after, so a deadline already past still takes a datagram that
  // is waiting. An error other than those passed over below gives -1 before the deadline.
  int receive(uint8_t* buf, size_t cap, NetAddress* from, uint64_t deadline_ms) override {
    for (;;) {
      sockaddr_in sa{};
      socklen_t len = sizeof sa;
      // MSG_DONTWAIT leaves the waiting to poll(), which has a timeout; MSG_TRUNC makes the result
      // the full length of the datagram even when buf is smaller.
      const ssize_t n = ::recvfrom(fd_, buf, cap, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
      if (n >= 0) {
        if (from) *from = NetAddress{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
        // A datagram larger than the buffer reports its real size; only
        // cap bytes were stored, and the callers' size checks refuse it.
        return static_cast<int>(n);
      }
      if (errno == EINTR) continue;
      // Errors of earlier sends (ICMP port unreachable) are reported here;
      // they say nothing about this receive.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNREFUSED) return -1;
      const uint64_t now = monotonic_ms();
      if (now >= deadline_ms) return -1;
      pollfd p{fd_, POLLIN, 0};
      // Cannot wrap, as now is below the deadline here. The wait is cut to 60000 ms so that it
      // fits poll()'s int; the loop then works out what is left and waits again.
      const uint64_t left = deadline_ms - now;
      ::poll(&p, 1, static_cast<int>(left > 60000 ? 60000 : left));
    }
  }

  void wait_until(uint64_t deadline_ms) override {
    const uint64_t now = monotonic_ms();
    if (deadline_ms > now) sleep_ms(deadline_ms - now);
  }
  uint64_t now_ms() override { return monotonic_ms(); }
  NetAddress local() const override { return local_; }

 private:
  int fd_;
  // The ip as asked for, so an endpoint opened on kAnyIp reports 0, with the port really bound.
  NetAddress local_;
};

}  // namespace

// error may be null. On each failure after socket() the descriptor is closed here, as no object
// owns it yet.
std::unique_ptr<Datagrams> open_udp(uint32_t ip, uint16_t port, bool broadcast, std::string* error) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  // Without this option the system refuses sends to a broadcast address.
  if (broadcast) {
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(ip);
  sa.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    // Built before close(), which may change errno.
    if (error) *error = "bind " + format_address({ip, port}) + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // Asks for the bound port, which differs from the requested one when that was 0.
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  return std::make_unique<UdpDatagrams>(fd, NetAddress{ip, ntohs(sa.sin_port)});
}

}  // namespace host

// dvlossy: a UDP proxy on 127.0.0.1 that loses, repeats, reorders and
// damages datagrams, for trying the network game over a bad line.
//   dvlossy LISTENPORT TARGETPORT [--drop P] [--dup P] [--reorder P]
//           [--corrupt P] [--seed N] [--forge KIND] [--forge-to host|joiner]
//           [--forge-after K] [--forge-type T]
// Each client that sends to LISTENPORT gets an upstream socket of its own
// towards TARGETPORT, so the target sees one address per client. With the
// same seed the same datagrams meet the same decisions.
//
// --forge sends messages in the name of one side to the other, from the
// address the receiver knows that side by (the first client's upstream
// socket towards the target: the joiner's at the host; the listening socket
// towards the first client: the host's at the joiner), checksum right. With
// --forge-to host (the default) they speak as the joiner, with joiner as the
// host. KIND:
//   next    once, after the K-th game message of that side (default 6): a
//           game message of type T (0, the default: any of 1..25) carrying
//           the side's next message number, its payload random after the
//           head (type, master flag, sender)
//   high    the same with a number 65536 past the side's
//   apart   after the K-th game message of that side, three such messages,
//           each about 4000 numbers past the one before (4000, 8001, 12003
//           past the side's)
//   flood   from the K-th game message on, after each one of the side, four:
//           its next number, the one after, one 65536 past and one of
//           another sender's byte; 400 in all
//   altered from the K-th game message on, after each one of the side, a
//           copy of it with one to three bytes changed (mostly in the
//           payload past the head, sometimes anywhere but the checksum),
//           the checksum made good; 400 in all
//   roster  (at the joiner) after the K-th list of players from the host,
//           that list with one more player in it
// Each forgery is told on stderr ("forged ..."), and each message of the
// side up to the K-th ("message K type T number N").
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/wire.h"
#include "platform/bytes.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int bind_loopback(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  return sa;
}

uint64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

struct Client {
  sockaddr_in address;  // the client, as the listening socket sees it
  int upstream;         // our socket towards the target for this client
};

struct Held {
  int fd;
  sockaddr_in to;
  std::vector<uint8_t> data;
  uint64_t due;
};

void usage() {
  std::fprintf(stderr,
               "usage: dvlossy LISTENPORT TARGETPORT [--drop P] [--dup P] [--reorder P] [--corrupt P] [--seed N]\n"
               "         [--forge next|high|apart|flood|altered|roster] [--forge-to host|joiner] [--forge-after K] "
               "[--forge-type T]\n"
               "  a UDP proxy on 127.0.0.1; P are chances from 0 to 1\n");
}

// The forger: watches the messages of one side to the other and sends its
// own in that side's name.
struct Forger {
  std::string kind;     // empty: none
  bool to_host = true;  // speaks as the joiner to the host
  int after = 6;
  int type = 0;
  std::mt19937 dice{1};
  int seen = 0;         // game messages (lists of players) of the side
  uint32_t sender = 0;  // the side's id, from its first message
  uint32_t last = 0;    // its highest number
  bool any = false;
  int forged = 0;

  // A game message in the side's name with the number.
  std::vector<uint8_t> Message(uint32_t number) {
    const int t = type ? type : 1 + static_cast<int>(dice() % 25);
    const uint16_t length = GameMessageLength(t);
    std::vector<uint8_t> b(MAX_NETBUFF, 0);
    uint8_t* p = b.data() + NET_HEADER_SIZE;
    for (size_t k = 10; k < length; ++k) p[k] = static_cast<uint8_t>(dice());
    dv::put_le16(p, static_cast<uint16_t>(t));
    dv::put_le32(p + 2, to_host ? 0 : 1);
    dv::put_le32(p + 6, sender);
    b.resize(BuildWireMessage(b.data(), static_cast<uint8_t>(t), number, sender, true, length));
    std::fprintf(stderr, "forged type %d number %08x as %u\n", t, number, sender);
    forged++;
    return b;
  }
  // A copy of the side's datagram with bytes changed, checksum made good.
  std::vector<uint8_t> Altered(const uint8_t* d, size_t n) {
    std::vector<uint8_t> b(d, d + n);
    const NetMessageHeader h = ReadWireHeader(d);
    const int changes = 1 + static_cast<int>(dice() % 3);
    for (int k = 0; k < changes; ++k) {
      size_t at;
      if (h.length > 10 && dice() % 4 != 0) {
        at = NET_HEADER_SIZE + 10 + dice() % (h.length - 10u);
      } else {
        do at = dice() % n;
        while (at == 5 || at == 6);
      }
      b[at] = static_cast<uint8_t>(b[at] ^ (1u + dice() % 255u));
    }
    // The checksum over the length the copy now claims, when it still fits.
    const NetMessageHeader a = ReadWireHeader(b.data());
    if (WireLength(a.length) == n) {
      b.resize(MAX_NETBUFF, 0);
      b.resize(BuildWireMessage(b.data(), a.type, a.number, a.sender, a.wants_ack != 0, a.length, b[n - 1]));
    }
    std::fprintf(stderr, "forged altered copy of type %d number %08x as type %d number %08x\n", h.type, h.number,
                 a.type, a.number);
    forged++;
    return b;
  }
  uint32_t Ahead(uint32_t by) const { return (last & 0xFF000000u) | ((last + by) & 0xFFFFFFu); }

  // Looks at a datagram of the side; returns the forgeries to send now.
  std::vector<std::vector<uint8_t>> Watch(const uint8_t* d, size_t n) {
    std::vector<std::vector<uint8_t>> out;
    if (kind.empty() || n < NET_HEADER_SIZE + 1 || CheckWireMessage(d, n) != WireCheck::Ok) return out;
    const NetMessageHeader h = ReadWireHeader(d);
    if (kind == "roster") {
      if (to_host || h.type != WIRE_KEEP_ALIVE || ++seen != after) return out;
      std::vector<uint8_t> b(d, d + n);
      uint8_t* p = b.data() + NET_HEADER_SIZE;
      const int count = p[0];
      if (count < 1 || count >= 8) return out;
      const uint32_t phantom = (dv::get_le32(p + 1) & 0xFFFFFF00u) | 7;
      dv::put_le32(p + 1 + 4 * count, phantom);
      p[0] = static_cast<uint8_t>(count + 1);
      b.resize(BuildWireMessage(b.data(), WIRE_KEEP_ALIVE, h.number, h.sender, false, h.length));
      std::fprintf(stderr, "forged list of players with %u\n", phantom);
      forged++;
      out.push_back(b);
      return out;
    }
    if (h.type < 1 || h.type > 199) return out;
    if (!any) sender = h.sender;
    if (h.sender != sender) return out;
    if (!any || (h.number & 0xFFFFFFu) > (last & 0xFFFFFFu)) last = h.number;
    any = true;
    if (++seen <= after) std::fprintf(stderr, "message %d type %d number %08x\n", seen, h.type, h.number);
    if (kind == "next" && seen == after) out.push_back(Message(Ahead(1)));
    if (kind == "high" && seen == after) out.push_back(Message(Ahead(0x10000)));
    if (kind == "apart" && seen == after)
      for (uint32_t by : {4000u, 8001u, 12003u}) out.push_back(Message(Ahead(by)));
    if (kind == "altered" && seen >= after && forged < 400) out.push_back(Altered(d, n));
    if (kind == "flood" && seen >= after && forged < 400) {
      out.push_back(Message(Ahead(1)));
      out.push_back(Message(Ahead(2)));
      out.push_back(Message(Ahead(0x10000)));
      out.push_back(Message((last ^ 0x80000000u) + 1));
    }
    return out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    usage();
    return 2;
  }
  const long listen_port = std::strtol(argv[1], nullptr, 10);
  const long target_port = std::strtol(argv[2], nullptr, 10);
  if (listen_port <= 0 || listen_port > 65535 || target_port <= 0 || target_port > 65535) {
    usage();
    return 2;
  }
  double drop = 0, dup = 0, reorder = 0, corrupt = 0;
  unsigned long seed = 1;
  Forger forger;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    const char* v = argv[++i];
    double* p = a == "--drop" ? &drop : a == "--dup" ? &dup : a == "--reorder" ? &reorder : a == "--corrupt" ? &corrupt
                                                                                                             : nullptr;
    if (p) {
      // A chance is a number from 0 to 1: "--drop 20" is not 20 % but a
      // mistake, and taking it would lose every datagram.
      char* end = nullptr;
      const double c = std::strtod(v, &end);
      if (end == v || *end != '\0' || !(c >= 0.0 && c <= 1.0)) {
        std::fprintf(stderr, "dvlossy: %s %s: a chance is a number from 0 to 1 (0.2 for 20 %%)\n", a.c_str(), v);
        return 2;
      }
      *p = c;
    } else if (a == "--seed") {
      seed = std::strtoul(v, nullptr, 10);
    } else if (a == "--forge" &&
               (std::string(v) == "next" || std::string(v) == "high" || std::string(v) == "flood" ||
                std::string(v) == "roster" || std::string(v) == "apart" || std::string(v) == "altered")) {
      forger.kind = v;
    } else if (a == "--forge-to" && (std::string(v) == "host" || std::string(v) == "joiner")) {
      forger.to_host = std::string(v) == "host";
    } else if (a == "--forge-after") {
      forger.after = std::max(1, static_cast<int>(std::strtol(v, nullptr, 10)));
    } else if (a == "--forge-type") {
      forger.type = static_cast<int>(std::strtol(v, nullptr, 10));
      if (forger.type < 0 || forger.type > 25) {
        usage();
        return 2;
      }
    } else {
      usage();
      return 2;
    }
  }
  const int listener = bind_loopback(static_cast<uint16_t>(listen_port));
  if (listener < 0) {
    std::fprintf(stderr, "dvlossy: cannot listen on 127.0.0.1:%ld\n", listen_port);
    return 1;
  }
  signal(SIGTERM, on_signal);
  signal(SIGINT, on_signal);
  const sockaddr_in target = loopback(static_cast<uint16_t>(target_port));
  std::mt19937 rng(static_cast<uint32_t>(seed));
  forger.dice.seed(static_cast<uint32_t>(seed) * 7 + 3);
  if (forger.kind == "roster") forger.to_host = false;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::vector<Client> clients;
  std::vector<Held> held;
  uint8_t buf[65536];

  // One decision sequence for every datagram, in the order they come.
  auto pass = [&](int fd, const sockaddr_in& to, const uint8_t* data, size_t n) {
    const double d = chance(rng), c = chance(rng), r = chance(rng), u = chance(rng);
    const uint32_t bit = rng();
    if (d < drop) return;
    std::vector<uint8_t> copy(data, data + n);
    if (c < corrupt && n) copy[bit % n] ^= static_cast<uint8_t>(1u << (bit >> 16) % 8);
    const uint64_t due = now_ms() + (r < reorder ? 5 + bit % 20 : 0);
    held.push_back({fd, to, copy, due});
    if (u < dup) held.push_back({fd, to, copy, due + 1});
  };

  while (!g_stop) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (const Client& c : clients) fds.push_back({c.upstream, POLLIN, 0});
    int timeout = 100;
    const uint64_t now = now_ms();
    for (const Held& h : held) timeout = std::min<int>(timeout, h.due > now ? static_cast<int>(h.due - now) : 0);
    ::poll(fds.data(), fds.size(), timeout);
    if (fds[0].revents & POLLIN) {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = ::recvfrom(listener, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
      if (n >= 0) {
        Client* client = nullptr;
        for (Client& c : clients) {
          if (c.address.sin_addr.s_addr == from.sin_addr.s_addr && c.address.sin_port == from.sin_port) client = &c;
        }
        if (!client && clients.size() < 64) {
          const int up = bind_loopback(0);
          if (up >= 0) {
            clients.push_back({from, up});
            client = &clients.back();
          }
        }
        if (client) {
          pass(client->upstream, target, buf, static_cast<size_t>(n));
          // The forgeries go out right after the message they follow, never lost.
          if (forger.to_host && client == &clients[0])
            for (const auto& f : forger.Watch(buf, static_cast<size_t>(n)))
              held.push_back({client->upstream, target, f, now_ms()});
        }
      }
    }
    for (size_t k = 1; k < fds.size(); ++k) {
      if (!(fds[k].revents & POLLIN)) continue;
      const ssize_t n = ::recv(fds[k].fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0) continue;
      pass(listener, clients[k - 1].address, buf, static_cast<size_t>(n));
      if (!forger.to_host && k == 1)
        for (const auto& f : forger.Watch(buf, static_cast<size_t>(n)))
          held.push_back({listener, clients[0].address, f, now_ms()});
    }
    const uint64_t t = now_ms();
    for (size_t k = 0; k < held.size();) {
      if (held[k].due <= t) {
        ::sendto(held[k].fd, held[k].data.data(), held[k].data.size(), 0,
                 reinterpret_cast<const sockaddr*>(&held[k].to), sizeof held[k].to);
        held.erase(held.begin() + static_cast<long>(k));
      } else {
        ++k;
      }
    }
  }
  for (const Client& c : clients) ::close(c.upstream);
  ::close(listener);
  return 0;
}

// Datagrams of any shape into the transport and delivery layers: a host
// with one joined peer, a joiner of a host, and the online service's kind,
// each fed by hand-driven endpoints on the test network. Shared by the fuzz
// target and a test that feeds random bytes. Nothing may crash, read or
// write outside a buffer, or leave a file behind.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/net/test_network.h"
#include "net/generic_multiplayer.h"
#include "platform/bytes.h"

namespace netfeed {

struct Feeder : GenericMultiPlayer {
  int32_t SendLeave() override { return 1; }
  int32_t HandleSpecialMessage(int, uint32_t) override { return 1; }
  int32_t LookForMessages(int32_t) override { return 1; }
  void DrawSyncDot(int, uint32_t, bool) override {}
};

// True when the host, the joiner and the service's kind were all set up.
inline bool FeedDatagrams(const uint8_t* data, size_t size, const std::string& folder) {
  host::TestNetwork net(1, host::NetFaults{.delay_ms = 0});  // at once: the feed is read at once
  auto opener = [&net](uint32_t, uint16_t port, bool) { return net.open(host::kLoopbackIp, port); };
  auto prepare = [&](Feeder& f, uint8_t kind) {
    f.Transport().SetFast(false);
    f.Transport().SetPort(kind == 2 ? 47700 : 47625);
    f.Transport().SetOpener(opener);
    f.LoadTransport(kind);
    if (kind == 0) {
      f.Transport().EnumProviders(nullptr, nullptr);
      f.Transport().SelectProvider(1);
    }
  };
  uint8_t buf[MAX_NETBUFF + 100];
  host::NetAddress from;

  // The host, and a peer that joined it by hand.
  Feeder hostside;
  prepare(hostside, 0);
  hostside.Transport().SessionDesc().max_players = 4;
  if (hostside.Transport().Open("Host") != NET_OK) return false;
  auto peer = net.open(host::kLoopbackIp, 41000);
  auto stranger = net.open(host::kLoopbackIp, 41001);
  uint8_t join[24] = {1, 2, 3, 4, 'P'};
  std::memcpy(buf + NET_HEADER_SIZE, join, sizeof join);
  peer->send(hostside.Transport().ListenAddress(), buf, BuildWireMessage(buf, WIRE_JOIN, 0, 0, false, 24));
  hostside.Transport().ReceiveMessages(0, 0, 0);
  uint32_t peer_id = NO_PLAYER_ID;
  if (peer->receive(buf, sizeof buf, &from, net.now_ms() + 100) > 0 && buf[0] == WIRE_WELCOME) {
    peer_id = dv::get_le32(buf + NET_HEADER_SIZE);
  }

  // A joiner whose host is driven by hand: the welcome waits for it.
  Feeder joinside;
  prepare(joinside, 0);
  auto fake_host = net.open(host::kLoopbackIp, 41002);
  const uint32_t fake_host_id = 0xABCDE001;
  bool joined = false;
  net.run({[&] { joined = joinside.Transport().JoinAddress(fake_host->local(), "Joiner") == NET_OK; },
           [&] {
             uint8_t in[MAX_NETBUFF];
             host::NetAddress joiner;
             if (fake_host->receive(in, sizeof in, &joiner, net.now_ms() + 1000) < 0) return;
             uint8_t w[248] = {};
             dv::put_le32(w, 0xABCDE002);
             dv::put_le16(w + 4, 4);
             dv::put_le16(w + 54, 2);
             dv::put_le32(w + 56, fake_host_id);
             dv::put_le32(w + 80, 0xABCDE003);
             uint8_t out[MAX_NETBUFF];
             std::memcpy(out + NET_HEADER_SIZE, w, sizeof w);
             fake_host->send(joiner, out, BuildWireMessage(out, WIRE_WELCOME, 0, fake_host_id, false, 248));
           }});

  // The online service's kind with the peer number 7.
  Feeder service;
  prepare(service, 2);
  auto service_peer = net.open(host::kLoopbackIp, 41003);
  service.Transport().OpenServicePeers(0, {{7, service_peer->local()}});

  // Each record: a control byte, a 16-bit length, the bytes.
  size_t at = 0;
  int records = 0;
  while (at + 3 <= size && records++ < 64) {
    const uint8_t ctrl = data[at];
    const size_t len = std::min<size_t>(dv::get_le16(data + at + 1), MAX_NETBUFF + 40);
    at += 3;
    const size_t n = std::min(len, size - at);
    uint8_t d[MAX_NETBUFF + 40] = {};
    std::memcpy(d, data + at, n);
    at += n;
    // Bit 2 puts the right sender in, bit 3 a right checksum, so that the
    // bytes get past the first checks.
    const int target = ctrl & 3;
    const uint32_t sender = target == 0 ? peer_id : target == 1 ? 0xABCDE003 : 7;
    if ((ctrl & 4) && n >= 11) dv::put_le32(d + 7, sender);
    if ((ctrl & 8) && n >= 7) {
      dv::put_le16(d + 5, 0);
      dv::put_le16(d + 5, MessageChecksum(d, n));
    }
    Feeder* f = nullptr;
    switch (target) {
      case 0: peer->send(hostside.Transport().ListenAddress(), d, n); f = &hostside; break;
      case 1: fake_host->send(joinside.Transport().ListenAddress(), d, n); f = &joinside; break;
      case 2: service_peer->send(service.Transport().ListenAddress(), d, n); f = &service; break;
      default: stranger->send(hostside.Transport().ListenAddress(), d, n); f = &hostside; break;
    }
    NetMessageHeader h;
    switch (ctrl >> 4) {
      case 0: f->Transport().ReceiveAny(&h); break;
      case 1: f->Transport().ReceiveMessages(0, 1, 1); break;
      case 2: f->Transport().ReceiveMessages(0, 0, 0); break;
      case 3: f->ReceiveMessage(n ? d[0] : 1, 0, false, true); break;
      case 4: f->Transport().PollPlayerCount(); break;
      case 5: f->Transport().EnumPlayers([](void*, const char* name, int32_t, int32_t) -> int32_t {
          return static_cast<int32_t>(std::strlen(name) < 20); }, nullptr); break;
      case 6: f->Transport().WaitForPlayer(10); break;
      default: break;
    }
  }
  // What is still queued for the service's transport may be a transfer.
  std::string name;
  service.Transport().ReceiveFile(7, &name, 10, folder);
  if (!name.empty()) ::unlink(name.c_str());
  uint8_t one[MAX_NETBUFF];
  hostside.Transport().ReceiveOne(one, 0, 1, 1);
  joinside.Transport().ReceiveOne(one, 0, 1, 1);
  return joined && peer_id != NO_PLAYER_ID && service.Transport().OccupiedSlots() == 1;
}

}  // namespace netfeed

// libFuzzer target: game messages of every type, with any payload, from
// players of the session, from the master and from strangers, into the
// network session as the master and as a joiner. Nothing may crash, read
// or write outside a buffer; the session's checks decide what is taken.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frontend/shows.h"
#include "net/multiplayer.h"
#include "platform/bytes.h"

namespace {
constexpr uint32_t kMasterId = 0x11000001, kJoinerId = 0x11000002, kOtherId = 0x11000003, kStranger = 0x22000001;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    SetShowsOff(true);
    ready = true;
  }
  MultiPlayer master, joiner;
  master.keep_config = joiner.keep_config = false;
  master.SetMasterFlag(true);
  master.Transport().AddPlayer(kJoinerId, "Joiner");
  master.Transport().AddPlayer(kOtherId, "Other");
  joiner.Transport().AddPlayer(kMasterId, "Master");
  joiner.Transport().AddPlayer(kOtherId, "Other");
  joiner.SetMasterId(kMasterId);
  // Each record: a control byte (target, sender, whether the head names
  // the sender), a type byte, then the payload up to the type's length.
  size_t at = 0;
  uint32_t number = 1;
  for (int records = 0; at + 2 <= size && records < 64; ++records) {
    const uint8_t ctrl = data[at], type = data[at + 1];
    at += 2;
    const int t = 1 + type % 25;
    const uint16_t length = GameMessageLength(t);
    const size_t payload = length - 10u;
    uint8_t wire[MAX_NETBUFF] = {};
    const size_t n = std::min(payload, size - at);
    std::memcpy(wire + NET_HEADER_SIZE + 10, data + at, n);
    at += n;
    static const uint32_t senders[4] = {kMasterId, kJoinerId, kOtherId, kStranger};
    const uint32_t sender = senders[(ctrl >> 1) & 3];
    uint8_t* g = wire + NET_HEADER_SIZE;
    dv::put_le16(g, static_cast<uint16_t>((ctrl & 8) ? type : t));
    dv::put_le32(g + 2, sender == kMasterId ? 1 : 0);
    dv::put_le32(g + 6, (ctrl & 16) ? kStranger : sender);
    BuildWireMessage(wire, static_cast<uint8_t>(t), (ctrl & 32) ? number : ++number, sender, true, length);
    MultiPlayer& to = (ctrl & 1) ? joiner : master;
    // A departure's chat line reads the string table, which a fuzz run
    // lacks: departures stay within the session.
    to.apply_to_game = (ctrl & 64) != 0 && t != MSG_TOLD_TO_LEAVE && t != MSG_LEAVE;
    to.InjectReceived(wire, NET_HEADER_SIZE + length + 1);
    BattleMessage m;
    if (ctrl & 128) to.Battles().Take(BATTLE_MESSAGE_KIND, type % 9, &m);
  }
  master.apply_to_game = joiner.apply_to_game = false;
  return 0;
}

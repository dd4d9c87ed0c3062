#include "net/generic_multiplayer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/log.h"
#include "platform/paths.h"

//                                      ack  tries resend receive pump step rounds
const TimingProfile kTimingProfiles[3] = {{400, 1, 1400, 1000, 1000, 100, 20},
                                          {700, 1, 1400, 1000, 1000, 100, 120},
                                          {700, 1, 1400, 1000, 1000, 100, 120}};

namespace {
const char* type_tag(int type) { return type == 8 ? "iMPT_UNIT" : type == 6 ? "iMPT_PING" : ""; }
}  // namespace

GenericMultiPlayer::GenericMultiPlayer() : profile_(kTimingProfiles[0]), loaded_profile_(kTimingProfiles[0]) {
  transport_.on_player_added = [this](int slot) { last_numbers_[slot] = 0; };
}

GenericMultiPlayer::~GenericMultiPlayer() = default;

int32_t GenericMultiPlayer::LoadTransport(uint8_t kind) {
  kind_ = kind;
  profile_ = kTimingProfiles[kind <= 2 ? kind : 0];
  if (transport_.Fast()) {
    for (uint32_t* v : {&profile_.ack_wait, &profile_.resend_wait, &profile_.receive_wait, &profile_.receive_pump,
                        &profile_.stagger_step}) {
      *v = transport_.Wait(*v);
    }
  }
  loaded_profile_ = profile_;
  const int32_t r = transport_.LoadTransport(kind);
  transport_.SetAckTimeout(profile_.ack_wait);
  counter_ = 0;
  std::fill(std::begin(last_numbers_), std::end(last_numbers_), 0);
  return r;
}

void GenericMultiPlayer::ApplyTimingScale(uint32_t s) {
  // The transfer's ACK wait: s times the receive wait as loaded.
  transport_.SetAckTimeout(s * profile_.receive_wait);
  profile_.ack_wait *= s;
  profile_.resend_wait *= s;
  profile_.receive_wait *= s;
  profile_.receive_pump *= s;
  profile_.stagger_step *= s;
}

void GenericMultiPlayer::ComputeStagger() {
  stagger_ = StaggerFor(kind_, transport_.MyId(), loaded_profile_.stagger_step);
}

std::string GenericMultiPlayer::AckLine() const {
  std::string line;
  for (int k = 0; k < MAX_SLOTS; ++k) {
    const uint32_t id = transport_.Slot(k).id;
    if (id == NO_PLAYER_ID) {
      line += 'x';
    } else if (const_cast<TransferNetworkModule&>(transport_).IsAcked(k) && id < 16) {
      line += "0123456789abcdef"[id];
    } else {
      line += '0';
    }
  }
  return line;
}

bool GenericMultiPlayer::PumpFor(uint32_t ms, uint32_t step_ms) {
  const uint64_t deadline = transport_.Now() + ms;
  do {
    if (!LookForMessages(0)) return false;
    const uint64_t now = transport_.Now();
    if (now >= deadline) break;
    transport_.Sleep(static_cast<uint32_t>(std::min<uint64_t>(step_ms, deadline - now)));
  } while (transport_.Now() < deadline);
  return true;
}

int32_t GenericMultiPlayer::SendMessage(uint32_t destination, int type, uint16_t length, bool wants_ack) {
  const uint32_t ack_wait = wants_ack ? profile_.ack_wait + stagger_ : 0;
  counter_++;
  const uint32_t number = (counter_ & 0xFFFFFF) | ((transport_.MyId() & 0xFF) << 24);
  const uint8_t wire_type = static_cast<uint8_t>(type);
  // The message is kept aside: a message handled while this one waits for
  // its acknowledgements may send one of its own through the send buffer.
  uint8_t message[MAX_NETBUFF];
  std::memcpy(message, send_buf_, sizeof message);
  // Its acknowledgements count whenever they come, also between sends.
  const AckWait ack_wait_scope(transport_, number, wants_ack);
  const int to_slot = destination == ALL_PLAYERS ? -1 : transport_.SlotOf(destination);
  int checks = 0;
  for (uint32_t round = 0; round < profile_.send_rounds; ++round) {
    if (fVerbose) LogLineF("GenericMultiPlayer::SendMessage - usMsgType:%d %s%s", type, type_tag(type), "");
    int32_t r = transport_.SendMessage(destination, wire_type, message, length, number, ack_wait,
                                       static_cast<uint8_t>(profile_.send_tries));
    if (r != NET_OK && destination == ALL_PLAYERS && fVerbose) {
      LogLineF(" GenericMultiPlayer::SendMessage - initial localAcks : %s", AckLine().c_str());
    }
    if (r == NET_SESSION_LOST) {
      transport_.last_error = NET_SESSION_LOST;
      return 0;
    }
    if (r == NET_OK) return 1;
    // The rest of a broadcast goes to the missing players alone, until all
    // of them have it.
    for (;;) {
      if (!PumpFor(profile_.resend_wait, 50)) return 0;
      if (destination != ALL_PLAYERS) {
        // Its ACK may have come after the send's own wait.
        if (to_slot >= 0 && transport_.IsAcked(to_slot)) return 1;
        break;
      }
      if (fVerbose) LogLineF(" GenericMultiPlayer::SendMessage - resend localAcks  : %s", AckLine().c_str());
      for (int k = 0; k < MAX_SLOTS; ++k) {
        const uint32_t id = transport_.Slot(k).id;
        if (id == NO_PLAYER_ID || id == transport_.MyId() || transport_.IsAcked(k)) continue;
        r = transport_.SendMessage(id, wire_type, message, length, number, ack_wait, 1);
        if (fVerbose) {
          LogLineF("GenericMultiPlayer::SendMessage - doing pointcast to %d, %s", k, r == NET_OK ? "no error" : "FAILED");
        }
        if (r == NET_OK) transport_.NoteAck(id);
      }
      bool missing = false;
      for (int k = 0; k < MAX_SLOTS && !missing; ++k) {
        const uint32_t id = transport_.Slot(k).id;
        if (id != NO_PLAYER_ID) DrawSyncDot(k, id, transport_.IsAcked(k));
        missing = id != NO_PLAYER_ID && id != transport_.MyId() && !transport_.IsAcked(k);
      }
      if (!missing) {
        if (fVerbose) LogLineF("GenericMultiPlayer::SendMessage - pointcast %d - received all sync ACKs", type);
        return 1;
      }
      if (++checks > kMaxAckChecks) {
        transport_.last_error = NET_CONNECTION_LOST;
        return 0;
      }
    }
  }
  return 0;
}

int32_t GenericMultiPlayer::ReceiveMessage(int wanted, uint32_t timeout_ms, bool old_is_error, bool acknowledge) {
  // No wait of the caller's lasts for ever: at most the send rounds times
  // the receive pump in all.
  const uint64_t limit = transport_.Now() + static_cast<uint64_t>(profile_.send_rounds) * profile_.receive_pump;
  uint32_t timeout = timeout_ms;
  for (;;) {
    if (timeout) timeout += stagger_;
    const int32_t r = transport_.ReceiveOne(wire_, timeout, 1, acknowledge ? 1 : 0);
    if (r != NET_OK && r != NET_NOTHING) transport_.last_error = r;
    if (r == NET_OK && wire_[0] >= 1 && wire_[0] <= 199) {
      const NetMessageHeader h = ReadWireHeader(wire_);
      const int slot = transport_.SlotOf(h.sender);
      if (slot >= 0) {
        if (h.number > last_numbers_[slot]) {
          std::memset(received_, 0, sizeof received_);
          std::memcpy(received_, wire_ + NET_HEADER_SIZE, std::min<size_t>(h.length, RECEIVED_MESSAGE_SIZE));
          last_numbers_[slot] = h.number;
          if (h.type == wanted) return 1;
          HandleSpecialMessage(h.type, h.number);
        } else if (old_is_error) {
          if (fVerbose && wanted == 8) LogLine("GMulPlay::ReceiveMessage - looking for UNIT, got old message and OneOnly, return Error!");
          return 0;
        }
      }
    }
    if (timeout_ms == 0 && r != NET_OK) break;
    if (timeout_ms != 0 && !PumpFor(profile_.receive_pump, 10)) break;
    if (transport_.Now() >= limit) break;
  }
  if (fVerbose) LogLineF("GMulPlay::ReceiveMessage - Stopped trying to receive msg %d %u %d!", wanted, timeout_ms, old_is_error);
  return 0;
}

int32_t GenericMultiPlayer::SendFileToSlot(const std::string& path, int slot) {
  if (slot < 0 || slot >= MAX_SLOTS) return 1;
  const uint32_t id = transport_.Slot(slot).id;
  if (id == NO_PLAYER_ID || id == transport_.MyId()) return 1;
  for (uint32_t attempt = 1; attempt <= profile_.send_rounds; ++attempt) {
    if (transport_.SendFile(id, path, 200)) {
      if (fVerbose) LogLineF("send to %u(#%d) succeeded try %u", id, slot, attempt);
      return 1;
    }
    if (fVerbose) LogLineF("send to %u(#%d) failed try %u", id, slot, attempt);
    if (transport_.SlotOf(id) < 0) break;  // the player left
    transport_.Sleep(transport_.Wait(100));
  }
  return 0;
}

int32_t GenericMultiPlayer::ReceiveFile(uint32_t peer, const char* target) {
  const std::string path = dv::game_path(target);
  if (path.empty()) return 0;
  ::unlink(path.c_str());
  if (!dv::make_game_dirs(target)) {
    LogLineF("The folder of \"%s\" cannot be made; the file sent is not received.", target);
    return 0;
  }
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string temp;
  if (!transport_.ReceiveFile(peer, &temp, profile_.receive_wait, folder)) return 0;
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  return 1;
}

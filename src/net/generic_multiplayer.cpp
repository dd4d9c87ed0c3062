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

// What a game message says (its type, length and payload), as one number:
// a resend says the same as the message it repeats.
uint32_t message_digest(const uint8_t* wire) {
  const NetMessageHeader h = ReadWireHeader(wire);
  uint32_t x = 2166136261u;
  auto add = [&x](uint8_t b) { x = (x ^ b) * 16777619u; };
  add(h.type);
  add(static_cast<uint8_t>(h.length));
  add(static_cast<uint8_t>(h.length >> 8));
  const size_t n = std::min<size_t>(h.length, MAX_NET_PAYLOAD);
  for (size_t k = 0; k < n; ++k) add(wire[NET_HEADER_SIZE + k]);
  return x;
}
}  // namespace

GenericMultiPlayer::GenericMultiPlayer() : profile_(kTimingProfiles[0]), loaded_profile_(kTimingProfiles[0]) {
  transport_.on_player_added = [this](int slot) { ForgetNumbers(slot); };
  // A game message is acknowledged only when it is taken (or was taken
  // before): a refused one is not, so that its sender does not count it
  // as delivered.
  transport_.acknowledges = [this](const uint8_t* wire) { return JudgeNumber(wire) != NumberVerdict::Refuse; };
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
  for (int s = 0; s < MAX_SLOTS; ++s) ForgetNumbers(s);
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

void GenericMultiPlayer::ForgetNumbers(int slot) {
  last_numbers_[slot] = 0;
  numbers_[slot] = SenderNumbers{};
}

GenericMultiPlayer::NumberVerdict GenericMultiPlayer::JudgeNumber(const uint8_t* wire) const {
  const NetMessageHeader h = ReadWireHeader(wire);
  const int slot = transport_.SlotOf(h.sender);
  if (slot < 0) return NumberVerdict::Repeat;
  // A sender's numbers carry its id's low byte on top.
  const uint32_t n = h.number;
  if ((n >> 24) != (h.sender & 0xFF) || (n & 0xFFFFFF) == 0) return NumberVerdict::Refuse;
  const SenderNumbers& s = numbers_[slot];
  const auto it = s.taken.find(n);
  if (it != s.taken.end()) {
    // Taken before: a repeat when it says the same. Another message under
    // it is taken only when every one taken before came to nothing.
    const TakenNumber& t = it->second;
    const uint32_t d = message_digest(wire);
    bool live = false;
    for (int k = 0; k < t.count; ++k) {
      if (t.digests[k] == d) return NumberVerdict::Repeat;
      live = live || !(t.inert & (1u << k));
    }
    return live ? NumberVerdict::Parted : NumberVerdict::Take;
  }
  // Too old to tell: a late repeat, as ever.
  if (s.any && n <= s.floor) return NumberVerdict::Repeat;
  // A number not taken yet is taken however far past the last one: the
  // sender may have sent any count of messages to the others meanwhile,
  // and a number ahead of the sender's (a forged one) keeps none of its own
  // out. Its own come in order but for those sent while one waited for its
  // acknowledgements: far below a number whose message changed the game,
  // one of the two is not the sender's.
  if (s.any_live && n < s.live && s.live - n > kLateWindow) return NumberVerdict::Parted;
  return NumberVerdict::Take;
}

void GenericMultiPlayer::NoteTaken(int slot, const uint8_t* wire) {
  // A copy of the number: the packed header's field may stand unaligned.
  const uint32_t number = ReadWireHeader(wire).number;
  SenderNumbers& s = numbers_[slot];
  if (!s.any || number > last_numbers_[slot]) last_numbers_[slot] = number;
  s.any = true;
  if (!s.any_live || number > s.live) s.live = number;
  s.any_live = true;
  last_taken_digest_ = message_digest(wire);
  TakenNumber& t = s.taken[number];
  // The last four messages under the number are kept (those before came to
  // nothing, or the number would not have been taken again).
  constexpr int kKept = static_cast<int>(std::size(TakenNumber{}.digests));
  if (t.count == kKept) {
    std::copy(t.digests + 1, t.digests + kKept, t.digests);
    t.inert = static_cast<uint8_t>(t.inert >> 1);
  }
  const int k = std::min<int>(t.count, kKept - 1);
  t.digests[k] = last_taken_digest_;
  t.inert = static_cast<uint8_t>(t.inert & ~(1u << k));
  t.count = static_cast<uint8_t>(std::min<int>(t.count + 1, kKept));
  while (s.taken.size() > kNumbersKept) {
    s.floor = std::max(s.floor, s.taken.begin()->first);
    s.taken.erase(s.taken.begin());
  }
}

void GenericMultiPlayer::NoteInert(uint32_t sender, uint32_t number, uint32_t digest) {
  const int slot = transport_.SlotOf(sender);
  if (slot < 0) return;
  SenderNumbers& s = numbers_[slot];
  const auto it = s.taken.find(number);
  if (it == s.taken.end()) return;
  TakenNumber& t = it->second;
  for (int k = 0; k < t.count; ++k)
    if (t.digests[k] == digest) t.inert = static_cast<uint8_t>(t.inert | (1u << k));
  if (number != s.live) return;
  // The highest number whose message changed the game, now below it.
  s.any_live = false;
  for (auto r = s.taken.rbegin(); r != s.taken.rend() && !s.any_live; ++r) {
    const TakenNumber& e = r->second;
    if (e.inert != (1u << e.count) - 1u) {
      s.any_live = true;
      s.live = r->first;
    }
  }
}

int32_t GenericMultiPlayer::ReceiveMessage(int wanted, uint32_t timeout_ms, bool old_is_error, bool acknowledge) {
  // No wait of the caller's lasts for ever: at most the send rounds times
  // the receive pump in all.
  const uint64_t limit = transport_.Now() + static_cast<uint64_t>(profile_.send_rounds) * profile_.receive_pump;
  uint32_t timeout = timeout_ms;
  for (;;) {
    if (timeout) timeout += stagger_;
    const int32_t r = transport_.ReceiveOne(wire_, timeout, 1, acknowledge ? 1 : 0);
    // The verbose log follows a wait for a unit message step by step.
    const bool trace = fVerbose && wanted == 8;
    if (r != NET_OK && r != NET_NOTHING) {
      transport_.last_error = r;
      if (trace) LogLine("GMulPlay::ReceiveMessage - looking for UNIT, received an Error!");
    }
    if (r == NET_OK && wire_[0] >= 1 && wire_[0] <= 199) {
      const NetMessageHeader h = ReadWireHeader(wire_);
      const int slot = transport_.SlotOf(h.sender);
      if (trace)
        LogLineF("GMulPlay::ReceiveMessage - looking for UNIT, received %s (%d), FromID:%u (ix=%d)  MsgNum:%x",
                 h.type == 8 ? "UNIT" : "NON-UNIT", h.type, h.sender, slot, h.number);
      if (slot >= 0) {
        const NumberVerdict verdict = JudgeNumber(wire_);
        if (verdict == NumberVerdict::Take) {
          std::memset(received_, 0, sizeof received_);
          std::memcpy(received_, wire_ + NET_HEADER_SIZE, std::min<size_t>(h.length, RECEIVED_MESSAGE_SIZE));
          NoteTaken(slot, wire_);
          if (h.type == wanted) return 1;
          if (trace) LogLine("GMulPlay::ReceiveMessage - looking for UNIT, got wrong type, call HandleSpecialMessage");
          HandleSpecialMessage(h.type, h.number);
        } else if (verdict == NumberVerdict::Parted) {
          // Nothing more is taken: the session ends the game.
          LogLineF("GMulPlay::ReceiveMessage - message %d numbered %x from %u parts the game from its sender's", h.type,
                   h.number, h.sender);
          parted_ = true;
          return 0;
        } else if (verdict == NumberVerdict::Refuse) {
          // Counted with the datagrams the transport refused.
          transport_.dropped_datagrams++;
          if (fVerbose)
            LogLineF("GMulPlay::ReceiveMessage - refused message %d numbered %x from %u", h.type, h.number, h.sender);
          if (old_is_error) return 0;
        } else if (old_is_error) {
          if (fVerbose && wanted == 8) LogLine("GMulPlay::ReceiveMessage - looking for UNIT, got old message and OneOnly, return Error!");
          return 0;
        }
      }
    }
    if (timeout_ms == 0 && r != NET_OK) break;
    if (timeout_ms != 0) {
      if (fVerbose && wanted == 8) LogLine("GMulPlay::ReceiveMessage - call LookForMessages from inside");
      if (!PumpFor(profile_.receive_pump, 10)) break;
    }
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

// File transfer on the transport's wire messages: the receiver asks
// (FileRequestMessage), the sender answers with the size and block count
// (FileSizeMessage) and sends 497-byte blocks (FileBlockMessage), waiting for
// a new request before every 8th block.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/transport.h"
#include "platform/bytes.h"
#include "platform/log.h"

namespace {
constexpr uint32_t kTransferWaitMs = 15000;
// Counts the resends, not the sends: SendMessage loops from 0 up to and including this number, so
// a step goes out at most 11 times. SendStep leaves it unused when step_patience_ governs the
// resends.
constexpr uint8_t kTransferTries = 10;
constexpr uint8_t kSyncType = 22;
constexpr int kSyncPoints = 44;

bool is_transfer_type(uint8_t t) { return t == WIRE_FILE_REQUEST || t == WIRE_FILE_BLOCK || t == WIRE_FILE_SIZE; }
}  // namespace

TransferNetworkModule::TransferNetworkModule() = default;

TransferNetworkModule::~TransferNetworkModule() { CloseFile(); }

void TransferNetworkModule::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int32_t TransferNetworkModule::GetSyncFlag(int sync, int slot) {
  return sync >= 0 && sync < kSyncPoints && slot >= 0 && slot < MAX_SLOTS ? sync_flags_[sync][slot] : 0;
}

uint32_t TransferNetworkModule::GetSyncMsgNum(int sync, int slot) {
  return sync >= 0 && sync < kSyncPoints && slot >= 0 && slot < MAX_SLOTS ? sync_numbers_[sync][slot] : 0;
}

void TransferNetworkModule::RecordSync(const uint8_t* wire) {
  const NetMessageHeader h = ReadWireHeader(wire);
  // The sync point is a 32-bit value at payload offset 10, so the payload needs at least 14 bytes.
  // It is read as unsigned, so the one upper bound below also rejects what would be a negative
  // index.
  if (h.type != kSyncType || h.length < 14) return;
  const uint32_t sync = dv::get_le32(wire + NET_HEADER_SIZE + 10);
  const int slot = SlotOf(h.sender);
  if (sync >= kSyncPoints || slot < 0) return;
  sync_flags_[sync][slot] = 1;
  sync_numbers_[sync][slot] = h.number;
}

void TransferNetworkModule::ClearSyncRow(int row) {
  if (row < 0 || row >= kSyncPoints) return;
  std::memset(sync_flags_[row], 0, sizeof sync_flags_[row]);
  std::memset(sync_numbers_[row], 0, sizeof sync_numbers_[row]);
}

// Gets one message that is not an ACK, giving ReceiveMessages the time still left on each turn.
// out is written on NET_OK alone and must hold MAX_NETBUFF bytes.
int32_t TransferNetworkModule::ReceiveOne(uint8_t* out, uint32_t timeout_ms, int mode, int acknowledge) {
  const uint64_t deadline = Now() + timeout_ms;
  for (;;) {
    const uint64_t now = Now();
    const int32_t r = ReceiveMessages(static_cast<uint32_t>(deadline > now ? deadline - now : 0), mode, acknowledge);
    if (r == NET_OK && cur_[0] == WIRE_ACK) {
      // With mode 0 the ACK is still at the front of the inbox; it has to be taken out, or the
      // next turn would find the same one again.
      if (mode == 0) ReceiveMessages(0, 1, 0);
      if (Now() >= deadline) return NET_NOTHING;
      continue;
    }
    if (r == NET_OK) std::memcpy(out, cur_, MAX_NETBUFF);
    return r;
  }
}

void TransferNetworkModule::NoteFileRequest(uint32_t from) {
  noted_request_from_ = from;
  noted_request_at_ = Now();
}

// Waits until the peer's message of this type is in the inbox and moves it to *out. A noted
// request ends the wait at once and leaves *out as it was, so a caller must not read it after
// waiting for a request. False means a time-out, a lost session, a departed peer or no session.
bool TransferNetworkModule::WaitFor(uint8_t type, uint32_t ms, Entry* out) {
  if (!sock_ || own_id_ == NO_PLAYER_ID) return false;
  if (type == WIRE_FILE_REQUEST && noted_request_from_ != NO_PLAYER_ID) {
    const bool fresh = noted_request_from_ == peer_ && Now() - noted_request_at_ <= Wait(kTransferWaitMs);
    // Cleared even when it is too old or from another player, so one noted request satisfies one
    // wait at most.
    noted_request_from_ = NO_PLAYER_ID;
    if (fresh) return true;
  }
  const uint64_t deadline = Now() + std::max<uint64_t>(Wait(ms), step_patience_);
  for (;;) {
    Service();
    size_t kept = 0;
    for (auto it = inbox_.begin(); it != inbox_.end();) {
      const NetMessageHeader h = ReadWireHeader(it->data);
      // An ACK has done its work by now, as Deliver notes it on arrival. Player counts stay queued
      // for ReceiveMessages and do not count towards the limit of 64.
      if (it->damaged || h.type == WIRE_ACK || h.type == WIRE_PLAYER_COUNT) {
        if (!it->damaged && h.type == WIRE_PLAYER_COUNT) {
          ++it;  // the session's
          continue;
        }
        it = inbox_.erase(it);
        continue;
      }
      // A message that AwaitAcks set aside during the last send is already marked, for example a
      // size message that overtook the ACK of our request. It is matched here without a second
      // ACK.
      const bool wants = h.wants_ack && !it->acked && kind_ == 0;
      if (it->from == peer_ && is_transfer_type(h.type)) {
        // The wanted one, or a resend of an earlier step whose ACK was lost.
        if (wants) SendAck(it->from, h.number);
        const bool match = h.type == type;
        if (match) *out = *it;
        it = inbox_.erase(it);
        if (match) return true;
        continue;
      }
      // Everything else waits for the session, as in an ACK wait; also a
      // sync point's report (a joiner served earlier that loaded the game
      // meanwhile): the session takes it once, however often it came.
      if (!it->acked) {
        if (kept >= 64 || is_transfer_type(h.type)) {
          it = inbox_.erase(it);
          continue;
        }
        if (wants && Acknowledged(it->data)) SendAck(it->from, h.number);
        it->acked = true;
      }
      kept++;
      ++it;
    }
    // These exits come after the scan, so a wanted message that arrived before the loss or
    // departure still counts.
    if (kind_ == 0 && session_lost_) return false;
    if (SlotOf(peer_) < 0) return false;  // the peer departed
    if (Now() >= deadline) return false;
    Pump(deadline);
  }
}

// Sends one step of the transfer to the peer. With no patience set, SendMessage does its own
// resends; otherwise each turn is one send and one wait, repeated until the patience is over. With
// 30000 ms of patience and 1000 ms per wait that is about 30 sends.
int32_t TransferNetworkModule::SendStep(uint8_t type, const uint8_t* payload, uint16_t length, uint32_t number,
                                        uint32_t ack_wait_ms) {
  if (step_patience_ == 0 || ack_wait_ms == 0) {
    return SendMessage(peer_, type, payload, length, number, ack_wait_ms, kTransferTries);
  }
  // One wait for the acknowledgement over all the sends: an ACK of an
  // earlier send counts.
  const AckWait wait(*this, number, kind_ != 2);
  const uint64_t deadline = Now() + step_patience_;
  for (;;) {
    const int32_t r = SendMessage(peer_, type, payload, length, number, ack_wait_ms, 0);
    if (r != NET_NOTHING || SlotOf(peer_) < 0 || Now() >= deadline) return r;
  }
}

// Returns 1 once everything is acknowledged, else 0. Blocks are numbered from 1 and carry that
// number in the header, which is how ReceiveFile tells a resend from a new block.
int32_t TransferNetworkModule::SendFile(uint32_t peer, const std::string& path, uint32_t size_number) {
  CloseFile();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return 0;
  peer_ = peer;
  Entry e;
  struct stat st {};
  auto fail = [this](const char* why) {
    if (fVerbose) LogLineF("TransferNetworkModule::SendFile - %s", why);
    CloseFile();
    return 0;
  };
  if (!WaitFor(WIRE_FILE_REQUEST, kTransferWaitMs, &e)) return fail("no request");
  if (::fstat(fd_, &st) != 0 || st.st_size < 0 || static_cast<uint64_t>(st.st_size) > MAX_FILE_SIZE) {
    return fail("file too large");
  }
  file_size_ = static_cast<uint32_t>(st.st_size);
  // Rounds up: 1000 bytes give (1000 + 496) / 497 = 3 blocks of 497, 497 and 6 bytes. An empty
  // file gives 0, and the loop below sends nothing.
  block_count_ = (file_size_ + MAX_NET_PAYLOAD - 1) / MAX_NET_PAYLOAD;
  uint8_t size_msg[8];
  dv::put_le32(size_msg, file_size_);
  dv::put_le32(size_msg + 4, block_count_);
  if (SendStep(WIRE_FILE_SIZE, size_msg, 8, size_number, file_ack_wait_) != NET_OK) {
    return fail("size not acknowledged");
  }
  for (uint32_t i = 1; i <= block_count_; ++i) {
    if (progress_) progress_(static_cast<int32_t>(i), static_cast<int32_t>(block_count_));
    // ReceiveFile makes the same test on the same block number, so it sends one request for each
    // one awaited here; changing one side alone would stall the transfer.
    if (i % 8 == 0 && !WaitFor(WIRE_FILE_REQUEST, kTransferWaitMs, &e)) return fail("no request");
    const ssize_t got = ::pread(fd_, block_, MAX_NET_PAYLOAD, static_cast<off_t>(i - 1) * MAX_NET_PAYLOAD);
    // Only the last block may be shorter than a full one; anywhere else the receiver would refuse
    // its length.
    if (got <= 0 || (got < static_cast<ssize_t>(MAX_NET_PAYLOAD) && i != block_count_)) return fail("short read");
    if (SendStep(WIRE_FILE_BLOCK, block_, static_cast<uint16_t>(got), i, file_ack_wait_) != NET_OK) {
      return fail("block not acknowledged");
    }
    sched_yield();
  }
  CloseFile();
  return 1;
}

int32_t TransferNetworkModule::ReceiveFile(uint32_t peer, std::string* name_out, uint32_t request_wait_ms,
                                           const std::string& folder) {
  // The name stays empty on failure. On success the caller gets the path of a closed file, which
  // nothing here deletes afterwards.
  name_out->clear();
  CloseFile();
  peer_ = peer;
  if (SendStep(WIRE_FILE_REQUEST, nullptr, 0, 0, request_wait_ms) != NET_OK) return 0;
  Entry e;
  if (!WaitFor(WIRE_FILE_SIZE, kTransferWaitMs, &e)) return 0;
  file_size_ = dv::get_le32(e.data + NET_HEADER_SIZE);
  block_count_ = dv::get_le32(e.data + NET_HEADER_SIZE + 4);
  // A size or count another machine made up is refused before any file.
  if (file_size_ > MAX_FILE_SIZE || block_count_ != (file_size_ + MAX_NET_PAYLOAD - 1) / MAX_NET_PAYLOAD) {
    if (fVerbose) LogLineF("TransferNetworkModule::ReceiveFile - refused size %u count %u", file_size_, block_count_);
    return 0;
  }
  std::string name = (folder.empty() ? std::string(".") : folder) + "/fx_XXXXXX";
  // mkstemp writes the real name over the X's in place, so unlink and *name_out below refer to the
  // file that was created.
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) return 0;
  auto fail = [&](const char* why) {
    if (fVerbose) LogLineF("TransferNetworkModule::ReceiveFile - %s", why);
    CloseFile();
    ::unlink(name.c_str());
    return 0;
  };
  if (::ftruncate(fd_, static_cast<off_t>(file_size_)) != 0) return fail("cannot size the file");
  for (uint32_t i = 1; i <= block_count_; ++i) {
    if (progress_) progress_(static_cast<int32_t>(i), static_cast<int32_t>(block_count_));
    if (i % 8 == 0 && SendStep(WIRE_FILE_REQUEST, nullptr, 0, 0, request_wait_ms) != NET_OK) {
      return fail("request not acknowledged");
    }
    for (;;) {
      if (!WaitFor(WIRE_FILE_BLOCK, kTransferWaitMs, &e)) return fail("no block");
      const NetMessageHeader h = ReadWireHeader(e.data);
      if (h.number < i) continue;  // a resend of a block already written
      if (h.number > i) return fail("a block out of order");
      // For 1000 bytes in 3 blocks the last one must hold 1000 - 2 * 497 = 6 bytes.
      const uint32_t expected = i == block_count_ ? file_size_ - (block_count_ - 1) * MAX_NET_PAYLOAD : MAX_NET_PAYLOAD;
      if (h.length != expected) return fail("a block of the wrong length");
      if (::pwrite(fd_, e.data + NET_HEADER_SIZE, h.length, static_cast<off_t>(i - 1) * MAX_NET_PAYLOAD) !=
          static_cast<ssize_t>(h.length)) {
        return fail("cannot write");
      }
      break;
    }
  }
  // Not synced: the copy lives for this game's start only, and a sync on a
  // busy disk could keep this machine silent past the others' patience.
  CloseFile();
  *name_out = name;
  return 1;
}

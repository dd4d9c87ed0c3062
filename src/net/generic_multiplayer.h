// The reliable layer of the network session: numbers the game messages,
// repeats a send until every player acknowledged it (resending to the
// missing ones alone), receives game messages in order per sender and runs
// the file transfer of the session. The session (MultiPlayer) derives from
// it and supplies leaving, the handling of messages and the polling.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/transport.h"

// Per connection kind: the waits of the reliable layer.
struct TimingProfile {
  uint32_t ack_wait;      // ms a send waits for ACKs (plus the stagger)
  uint32_t send_tries;    // extra transport attempts per send
  uint32_t resend_wait;   // ms between send rounds
  uint32_t receive_wait;  // ms a receive waits; ACK wait of transfer requests
  uint32_t receive_pump;  // ms pumped between receive attempts
  uint32_t stagger_step;  // ms per player position
  uint32_t send_rounds;   // attempts of one game message
};
// Kinds 0 (UDP), 1 (never chosen) and 2 (online service).
extern const TimingProfile kTimingProfiles[3];

constexpr size_t RECEIVED_MESSAGE_SIZE = MAX_NETBUFF - NET_HEADER_SIZE;  // 498

class GenericMultiPlayer {
 public:
  GenericMultiPlayer();
  virtual ~GenericMultiPlayer();
  GenericMultiPlayer(const GenericMultiPlayer&) = delete;
  GenericMultiPlayer& operator=(const GenericMultiPlayer&) = delete;

  virtual int32_t SendLeave() = 0;
  virtual int32_t HandleSpecialMessage(int type, uint32_t number) = 0;
  // Polls the network; 0 when the session ended meanwhile.
  virtual int32_t LookForMessages(int32_t handle_claims) = 0;
  // A player's dot at the screen's top right: whether it has answered (its
  // acknowledgement while a broadcast waits, its sync message while the
  // master waits at a sync point). Nothing for an empty slot.
  virtual void DrawSyncDot(int slot, uint32_t id, bool answered) = 0;

  int32_t LoadTransport(uint8_t kind);
  void ApplyTimingScale(uint32_t s);
  // The stagger from the own player id and the profile as loaded.
  void ComputeStagger();
  static uint32_t StaggerFor(uint8_t kind, uint32_t own_id, uint32_t step) {
    return ((kind == 2 ? own_id : own_id - 1) & 7) * step;
  }
  // Sends the send buffer's game message (length bytes) to a player or to
  // all (99); 1 when delivered.
  int32_t SendMessage(uint32_t destination, int type, uint16_t length, bool wants_ack);
  // 1 when a game message of the wanted type was accepted into the
  // received-message buffer; others go to HandleSpecialMessage.
  int32_t ReceiveMessage(int wanted, uint32_t timeout_ms, bool old_is_error, bool acknowledge);
  int32_t SendFileToSlot(const std::string& path, int slot);
  // Receives the peer's file into the game file target (deleted first);
  // 1 when it arrived whole.
  int32_t ReceiveFile(uint32_t peer, const char* target);
  void Finalize() { transport_.Close(); }

  TransferNetworkModule& Transport() { return transport_; }
  uint8_t* SendBuffer() { return send_buf_; }
  const uint8_t* Received() const { return received_; }
  const TimingProfile& Profile() const { return profile_; }
  uint32_t Stagger() const { return stagger_; }
  uint8_t ConnectionKind() const { return kind_; }
  uint32_t LastNumber(int slot) const { return last_numbers_[slot]; }
  // What becomes of a game message (wire types 1..199) of a player in a
  // slot, by its number and what it says:
  //   Take    a number not taken before (however far past the sender's
  //           last: the sender may have sent any count to other players
  //           meanwhile), or one whose messages taken before all came to
  //           nothing (the session dropped them);
  //   Repeat  the message taken before under its number (dropped,
  //           acknowledged again), or a number too old to tell;
  //   Parted  another message under a number whose message changed the
  //           game, or a number far below one whose message changed it (a
  //           sender's numbers come in order but for the few sent while
  //           one waited): one of the two is not the sender's, and this
  //           machine's game may no longer be the others'. Dropped and
  //           acknowledged; the session ends the game (TakeParted);
  //   Refuse  a number not of its sender (dropped, not acknowledged).
  enum class NumberVerdict { Take, Repeat, Parted, Refuse };
  NumberVerdict JudgeNumber(const uint8_t* wire) const;
  // How many numbers a slot's taken messages are remembered by (the
  // highest ones); a number below them is too old to tell.
  static constexpr size_t kNumbersKept = 4096;
  // How far below a number whose message changed the game a sender's own
  // message may come: the messages it sent while that one waited for its
  // acknowledgements (a lost first copy, resent after them).
  static constexpr uint32_t kLateWindow = 256;
  // The session tells that the message taken last under the sender's
  // number came to nothing (it was dropped): another under the number may
  // be taken.
  void NoteInert(uint32_t sender, uint32_t number, uint32_t digest);
  uint32_t LastTakenDigest() const { return last_taken_digest_; }
  // Whether a message parted this machine's game from its sender's since
  // the last call (what the session ends the game for); clears it.
  bool TakeParted() {
    const bool p = parted_;
    parted_ = false;
    return p;
  }
  int32_t last_send_result = 0;
  // Checks of a broadcast that found a player missing; more than this many
  // give up with code 11.
  static constexpr int kMaxAckChecks = 200;

 protected:
  // Pumps LookForMessages for ms; false when it reported the session over.
  bool PumpFor(uint32_t ms, uint32_t step_ms);
  std::string AckLine() const;

  TransferNetworkModule transport_;
  uint8_t kind_ = 0;
  uint32_t stagger_ = 0;
  TimingProfile profile_;
  TimingProfile loaded_profile_;
  uint8_t received_[RECEIVED_MESSAGE_SIZE] = {};
  uint8_t send_buf_[MAX_NETBUFF] = {};
  uint8_t wire_[MAX_NETBUFF] = {};
  uint32_t counter_ = 0;
  uint32_t last_numbers_[MAX_SLOTS] = {};

 private:
  // The numbers a slot's player took, the highest kNumbersKept, each with
  // the digests of the messages taken under it (a forged message may have
  // taken a number before the sender's own message under it came) and
  // which of them changed the game.
  struct TakenNumber {
    uint8_t count = 0;
    uint8_t inert = 0;  // bit k: digest k came to nothing
    uint32_t digests[4] = {};
  };
  struct SenderNumbers {
    std::map<uint32_t, TakenNumber> taken;
    uint32_t floor = 0;     // the highest number forgotten (0: none)
    bool any = false;       // any message taken
    bool any_live = false;  // any that changed the game
    uint32_t live = 0;      // the highest number whose message changed it
  };
  SenderNumbers numbers_[MAX_SLOTS];
  uint32_t last_taken_digest_ = 0;
  bool parted_ = false;
  void ForgetNumbers(int slot);
  void NoteTaken(int slot, const uint8_t* wire);
};

// The reliable layer of the network session: numbers the game messages,
// repeats a send until every player acknowledged it (resending to the
// missing ones alone), receives game messages in order per sender and runs
// the file transfer of the session. The session (MultiPlayer) derives from
// it and supplies leaving, the handling of messages and the polling.
#pragma once
#include <cstdint>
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
  // slot, by its number: taken (a number not taken before, or one taken
  // before with another message under it), a repeat of a message taken
  // before (dropped, acknowledged again), or refused (a number not of its
  // sender, or far past the sender's last: dropped, not acknowledged).
  enum class NumberVerdict { Take, Repeat, Refuse };
  NumberVerdict JudgeNumber(const uint8_t* wire) const;
  // How far past a sender's last number a message may be: the messages it
  // sent to other players meanwhile.
  static constexpr uint32_t kNumberWindow = 4096;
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
  // The numbers a slot's player took within the window below its last one,
  // each with the digests of the messages taken under it (a forged message
  // may have taken a number before the sender's own message under it came).
  struct TakenNumber {
    uint32_t number = 0;
    uint8_t count = 0;
    uint32_t digests[4] = {};
  };
  std::vector<TakenNumber> taken_[MAX_SLOTS];
  bool any_taken_[MAX_SLOTS] = {};
  void ForgetNumbers(int slot);
  void NoteTaken(int slot, const uint8_t* wire);
};

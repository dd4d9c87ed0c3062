// The received battle messages of a network battle: kept in arrival order
// until the battle logic takes the one of a kind, sub-type (and unit) it
// looks for.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t BATTLE_MESSAGE_SIZE = 24;
constexpr int BATTLE_QUEUE_SIZE = 1000;
constexpr int32_t BATTLE_MESSAGE_KIND = 7;

struct BattleMessage {
  int32_t kind = 0;      // 7 for every battle message
  int32_t sub_type = 0;  // 1..8
  int32_t unit = 0;
  int32_t a1 = 0, a2 = 0, a3 = 0;
};
static_assert(sizeof(BattleMessage) == BATTLE_MESSAGE_SIZE, "a battle message is 24 bytes");

void EncodeBattleMessage(const BattleMessage& m, uint8_t out[BATTLE_MESSAGE_SIZE]);
BattleMessage DecodeBattleMessage(const uint8_t in[BATTLE_MESSAGE_SIZE]);

class BattleMessageQueue {
 public:
  void Clear();
  // false (the message dropped) when the queue is full.
  bool Queue(const BattleMessage& m, uint32_t sender = 0);
  // The first queued message of the kind and sub-type (and unit) moves to
  // out; false, out untouched, when none matches.
  bool Take(int32_t kind, int32_t sub_type, BattleMessage* out);
  bool TakeUnit(int32_t kind, int32_t sub_type, int32_t unit, BattleMessage* out);
  bool Remove(int index);
  int Count() const { return count_; }
  const BattleMessage& At(int i) const { return entries_[i]; }
  // The player who sent the message taken last (0 before any).
  uint32_t LastSender() const { return last_sender_; }

 private:
  BattleMessage entries_[BATTLE_QUEUE_SIZE] = {};
  uint32_t senders_[BATTLE_QUEUE_SIZE] = {};
  uint32_t last_sender_ = 0;
  int count_ = 0;
};

/*
 * Converts battle messages to and from six little-endian words, and holds received ones in a fixed
 * array without gaps. Queue puts a message and its sender at the same index. Take and TakeUnit
 * search from the front, copy out the first match, note its sender and let Remove close the gap.
 */
#include "net/battle_queue.h"

#include "platform/bytes.h"

void EncodeBattleMessage(const BattleMessage& m, uint8_t out[BATTLE_MESSAGE_SIZE]) {
  // This order is the wire layout; DecodeBattleMessage must list the same fields in the same
  // order.
  const int32_t words[6] = {m.kind, m.sub_type, m.unit, m.a1, m.a2, m.a3};
  for (int k = 0; k < 6; ++k) dv::put_le32(out + 4 * k, static_cast<uint32_t>(words[k]));
}

BattleMessage DecodeBattleMessage(const uint8_t in[BATTLE_MESSAGE_SIZE]) {
  BattleMessage m;
  int32_t* words[6] = {&m.kind, &m.sub_type, &m.unit, &m.a1, &m.a2, &m.a3};
  for (int k = 0; k < 6; ++k) *words[k] = static_cast<int32_t>(dv::get_le32(in + 4 * k));
  return m;
}

void BattleMessageQueue::Clear() {
  for (BattleMessage& e : entries_) e.kind = 0;
  count_ = 0;
}

bool BattleMessageQueue::Queue(const BattleMessage& m, uint32_t sender) {
  if (count_ >= BATTLE_QUEUE_SIZE) return false;
  senders_[count_] = sender;
  entries_[count_++] = m;
  return true;
}

bool BattleMessageQueue::Remove(int index) {
  if (index < 0 || index >= count_) return false;
  // Messages and senders shift together, which keeps arrival order and each message's sender.
  for (int i = index; i + 1 < count_; ++i) {
    entries_[i] = entries_[i + 1];
    senders_[i] = senders_[i + 1];
  }
  entries_[count_ - 1].kind = 0;
  --count_;
  return true;
}

bool BattleMessageQueue::Take(int32_t kind, int32_t sub_type, BattleMessage* out) {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].kind == kind && entries_[i].sub_type == sub_type) {
      if (out) *out = entries_[i];
      // Read before Remove, which moves the next sender into this index.
      last_sender_ = senders_[i];
      return Remove(i);
    }
  return false;
}

bool BattleMessageQueue::TakeUnit(int32_t kind, int32_t sub_type, int32_t unit, BattleMessage* out) {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].kind == kind && entries_[i].sub_type == sub_type && entries_[i].unit == unit) {
      if (out) *out = entries_[i];
      last_sender_ = senders_[i];
      return Remove(i);
    }
  return false;
}

/*
 * Builds and checks the byte form of network messages. A message is a little-endian header, a
 * payload and a closing pad byte, with a checksum over all of it. Building and checking both count
 * the checksum's own two bytes as zero, so the two must change together. Checking tests the
 * lengths first and the checksum last.
 */
#include "net/wire.h"

#include <cstring>

#include "platform/bytes.h"

// Bitwise CRC with polynomial 0x1021, starting from 0. Only 8 zero bits are flushed at the end, so
// a stock 16-bit CRC routine gives other values: the single byte 0x01 yields 0x0100 here.
uint16_t MessageChecksum(const uint8_t* data, size_t size) {
  uint32_t reg = 0;
  auto shift = [&reg](int bit) {
    const bool out = (reg & 0x8000) != 0;
    reg = ((reg << 1) | static_cast<uint32_t>(bit)) & 0xFFFF;
    if (out) reg ^= 0x1021;
  };
  for (size_t i = 0; i < size; ++i) {
    for (int b = 7; b >= 0; --b) shift((data[i] >> b) & 1);
  }
  for (int b = 0; b < 8; ++b) shift(0);
  return static_cast<uint16_t>(reg);
}

uint16_t GameMessageLength(int type) {
  static constexpr uint16_t kLengths[26] = {10,  133, 26, 26, 22,  22, 14, 34, 28, 34, 78, 82, 22, 22,
                                            10,  438, 30, 30, 30,  14, 10, 12, 14, 10, 14, 14};
  // Types outside 1 to 25 also get 10, so the result doesn't show that a type is known.
  return type >= 1 && type <= 25 ? kLengths[type] : 10;
}

// The payload must already be in buf, since the checksum covers it. Changing any byte afterwards,
// the pad included, invalidates the checksum.
size_t BuildWireMessage(uint8_t* buf, uint8_t type, uint32_t number, uint32_t sender, bool wants_ack,
                        uint16_t length, uint8_t pad) {
  if (length > MAX_NET_PAYLOAD) length = MAX_NET_PAYLOAD;
  buf[0] = type;
  dv::put_le32(buf + 1, number);
  dv::put_le16(buf + 5, 0);
  dv::put_le32(buf + 7, sender);
  buf[11] = wants_ack ? 1 : 0;
  dv::put_le16(buf + 12, length);
  const size_t n = WireLength(length);
  buf[n - 1] = pad;
  dv::put_le16(buf + 5, MessageChecksum(buf, n));
  return n;
}

NetMessageHeader ReadWireHeader(const uint8_t* buf) {
  NetMessageHeader h{};
  h.type = buf[0];
  h.number = dv::get_le32(buf + 1);
  h.checksum = dv::get_le16(buf + 5);
  h.sender = dv::get_le32(buf + 7);
  h.wants_ack = buf[11];
  h.length = dv::get_le16(buf + 12);
  return h;
}

bool PayloadLengthFits(uint8_t type, size_t n) {
  if (n > MAX_NET_PAYLOAD) return false;
  if (type >= 1 && type <= 25) return n == GameMessageLength(type);
  switch (type) {
    case WIRE_SEARCH: return n == 4;
    case WIRE_SESSION: return n == 32 + 2 + 16 + 4 + 1;
    case WIRE_JOIN: return n == 4 + 20;
    case WIRE_WELCOME: return n == 4 + 2 + 16 + 32 + 2 + 8 * 24;
    case WIRE_REFUSED: return n == 1;
    case WIRE_KEEP_ALIVE: return n == 1 + 8 * 4;
    case WIRE_PLAYER_ADDED: return n == 24;
    case WIRE_PLAYER_DELETED: return n == 4;
    case WIRE_PLAYER_COUNT: return n == 1;
    case WIRE_FILE_REQUEST: return n == 0;
    case WIRE_FILE_BLOCK: return n >= 1;
    case WIRE_FILE_SIZE: return n == 8;
    case WIRE_ACK: return n == 0;
    // A new wire type needs its own case, or CheckWireMessage calls it malformed.
    default: return false;
  }
}

WireCheck CheckWireMessage(const uint8_t* buf, size_t size, bool skip_checksum_of_ping) {
  if (size < WireLength(0) || size > MAX_NETBUFF) return WireCheck::Malformed;
  const NetMessageHeader h = ReadWireHeader(buf);
  if (size != WireLength(h.length) || !PayloadLengthFits(h.type, h.length)) return WireCheck::Malformed;
  if (skip_checksum_of_ping && h.type == 6) return WireCheck::Ok;
  // Zeroing the checksum field in a copy leaves the caller's buffer intact.
  uint8_t copy[MAX_NETBUFF];
  std::memcpy(copy, buf, size);
  dv::put_le16(copy + 5, 0);
  return MessageChecksum(copy, size) == h.checksum ? WireCheck::Ok : WireCheck::Damaged;
}

// The wire message: a 14-byte header, a payload of at most 497 bytes and a
// pad byte, protected by a 16-bit checksum. Every message between two
// machines travels in this form, the transport's own ones included.
//
// A datagram of the wrong size or length is dropped and counted by the
// transport; one with a wrong checksum is received as NET_CHECKSUM (19).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t MAX_NETBUFF = 512;
constexpr size_t NET_HEADER_SIZE = 14;
constexpr size_t MAX_NET_PAYLOAD = 497;
constexpr uint32_t NO_PLAYER_ID = 0x2E5BF271;
constexpr uint32_t ALL_PLAYERS = 99;

#pragma pack(push, 1)
struct NetMessageHeader {
  uint8_t type;
  uint32_t number;
  uint16_t checksum;
  uint32_t sender;
  uint8_t wants_ack;
  uint16_t length;
};
#pragma pack(pop)
static_assert(sizeof(NetMessageHeader) == NET_HEADER_SIZE, "the wire header is 14 bytes");

// Wire types besides the game messages 1..25.
enum WireType : uint8_t {
  // The transport's own messages on the UDP transport.
  WIRE_SEARCH = 230,         // a joiner looks for sessions
  WIRE_SESSION = 231,        // a host's answer: name, players, user values
  WIRE_JOIN = 232,           // a joiner asks to join with its player name
  WIRE_WELCOME = 233,        // the host admits: the new id and the players
  WIRE_REFUSED = 234,        // the host refuses: session full or closed
  WIRE_KEEP_ALIVE = 235,     // "still here"; the host's carries the players
  WIRE_PLAYER_ADDED = 236,   // from the host: a player joined
  WIRE_PLAYER_DELETED = 237, // from the host, or a player leaving
  WIRE_PLAYER_COUNT = 240,   // PlayerCountMessage
  WIRE_FILE_REQUEST = 250,   // FileRequestMessage
  WIRE_FILE_BLOCK = 251,     // FileBlockMessage
  WIRE_FILE_SIZE = 253,      // FileSizeMessage
  WIRE_ACK = 255,            // AckMessage
};

// The checksum: a 16-bit register shifted left bit by bit (most significant
// bit of each byte first) with the polynomial 0x1021, then 8 zero bits.
uint16_t MessageChecksum(const uint8_t* data, size_t size);

// Length of a wire message with an n-byte payload: header, payload, pad.
constexpr size_t WireLength(size_t n) { return NET_HEADER_SIZE + n + 1; }

// Total length of a game message of the type (head and payload), 10 for a
// type outside 1..25.
uint16_t GameMessageLength(int type);

// Fills the header and pad in buf (the payload is already at buf + 14) and
// stores the checksum. Returns the wire length.
size_t BuildWireMessage(uint8_t* buf, uint8_t type, uint32_t number, uint32_t sender, bool wants_ack,
                        uint16_t length, uint8_t pad = 0);

// Reads the header of a wire message.
NetMessageHeader ReadWireHeader(const uint8_t* buf);

enum class WireCheck { Ok, Damaged, Malformed };
// Checks a received datagram: its size must be n + 15 with n at most 497
// and fitting its type (Malformed otherwise), and its checksum must match
// (Damaged otherwise). The type 6 keep-alive of the online service skips the
// checksum there; skip_checksum_of_ping asks for that.
WireCheck CheckWireMessage(const uint8_t* buf, size_t size, bool skip_checksum_of_ping = false);
// Whether a payload length is right for the wire type.
bool PayloadLengthFits(uint8_t type, size_t n);

// The wire message: checksum, lengths, header layout and the checks a
// received datagram passes.
#include <gtest/gtest.h>

#include <cstring>

#include <stdlib.h>

#include "net/generic_multiplayer.h"
#include "net/wire.h"
#include "platform/bytes.h"

// The fields sit back to back with no alignment gaps: the type at byte 0, a four-byte number at 1,
// a two-byte checksum at 5, a four-byte sender at 7. With the length in bytes 12 and 13 the header
// takes 14 bytes. Padding added by a changed struct would shift these offsets and break the
// exchange with other machines.
TEST(Wire, ChecksumOfAbcAndHeaderLayout) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(MessageChecksum(abc, 3), 0x17FF);
  EXPECT_EQ(offsetof(NetMessageHeader, number), 1u);
  EXPECT_EQ(offsetof(NetMessageHeader, checksum), 5u);
  EXPECT_EQ(offsetof(NetMessageHeader, sender), 7u);
  EXPECT_EQ(offsetof(NetMessageHeader, wants_ack), 11u);
  EXPECT_EQ(offsetof(NetMessageHeader, length), 12u);
}

TEST(Wire, LengthsOnTheWire) {
  // Game messages 1..25 by type, and 10 outside.
  const uint16_t lengths[] = {133, 26, 26, 22, 22, 14, 34, 28, 34, 78, 82, 22, 22,
                              10,  438, 30, 30, 30, 14, 10, 12, 14, 10, 14, 14};
  // The table starts at type 1, so type t is entry t - 1.
  for (int t = 1; t <= 25; ++t) EXPECT_EQ(GameMessageLength(t), lengths[t - 1]) << t;
  EXPECT_EQ(GameMessageLength(0), 10);
  EXPECT_EQ(GameMessageLength(26), 10);
  // The wire adds 15 bytes to a payload, the 14 of the header and one pad byte: 10 gives 25, 438
  // gives 453.
  EXPECT_EQ(WireLength(GameMessageLength(14)), 25u);
  EXPECT_EQ(WireLength(0), 15u);  // an ACK, a file request
  EXPECT_EQ(WireLength(GameMessageLength(15)), 453u);
  EXPECT_LE(WireLength(MAX_NET_PAYLOAD), MAX_NETBUFF);
}

TEST(Wire, BuiltMessageChecksumCoversHeaderPayloadAndPad) {
  uint8_t buf[MAX_NETBUFF] = {};
  // The payload goes in before the build, because the checksum is taken over what the buffer holds
  // at that moment.
  for (int k = 0; k < 10; ++k) buf[NET_HEADER_SIZE + k] = static_cast<uint8_t>(k * 7);
  const size_t n = BuildWireMessage(buf, 14, 0x05000003, 0x12345605, true, 10);
  ASSERT_EQ(n, 25u);
  // Payload bytes are 14 to 23, so the pad is byte 24, and it is zero.
  EXPECT_EQ(buf[24], 0);
  const uint16_t stored = dv::get_le16(buf + 5);
  uint8_t copy[25];
  std::memcpy(copy, buf, 25);
  // The sum is computed with its own field at zero, so the field has to be cleared before the sum
  // can be repeated.
  copy[5] = copy[6] = 0;
  EXPECT_EQ(MessageChecksum(copy, 25), stored);
  const NetMessageHeader h = ReadWireHeader(buf);
  // Copies: the fields of the packed header are not aligned.
  const uint32_t number = h.number, sender = h.sender;
  const uint16_t length = h.length;
  EXPECT_EQ(h.type, 14);
  EXPECT_EQ(number, 0x05000003u);
  EXPECT_EQ(sender, 0x12345605u);
  EXPECT_EQ(h.wants_ack, 1);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(CheckWireMessage(buf, n), WireCheck::Ok);
}

// Each row copies one good type 14 message, changes it and names the verdict. Rows with a changed
// length also carry a stale checksum, yet want Malformed: the length checks decide before the
// checksum does.
TEST(Wire, ReceivedDatagramChecks) {
  uint8_t good[MAX_NETBUFF] = {};
  const size_t n = BuildWireMessage(good, 14, 1, 2, false, 10);
  struct Case {
    const char* what;
    size_t size;
    // Byte 16 is the third payload byte, byte 24 the pad.
    int flip_at;      // byte to change, -1 none
    // 498 goes with a size of 513, which is 498 + 15, so size and length field agree and the
    // message is still refused.
    int set_length;   // length field to write, -1 unchanged
    WireCheck want;
  } cases[] = {
      {"whole", n, -1, -1, WireCheck::Ok},
      {"payload bit flipped", n, 16, -1, WireCheck::Damaged},
      {"pad byte changed", n, 24, -1, WireCheck::Damaged},
      {"one byte short", n - 1, -1, -1, WireCheck::Malformed},
      {"one byte long", n + 1, -1, -1, WireCheck::Malformed},
      {"length not its type's", n, -1, 11, WireCheck::Malformed},
      {"length above 497", 513, -1, 498, WireCheck::Malformed},
      {"shorter than a header", 10, -1, -1, WireCheck::Malformed},
  };
  for (const Case& c : cases) {
    // Larger than the biggest message, since some rows claim more bytes than were built; the extra
    // ones are zero.
    uint8_t buf[MAX_NETBUFF + 8] = {};
    std::memcpy(buf, good, n);
    if (c.flip_at >= 0) buf[c.flip_at] ^= 0x10;
    if (c.set_length >= 0) dv::put_le16(buf + 12, static_cast<uint16_t>(c.set_length));
    EXPECT_EQ(CheckWireMessage(buf, c.size), c.want) << c.what;
  }
  // Type 6 skips the checksum only where asked (the online service).
  uint8_t ping[MAX_NETBUFF] = {};
  const size_t pn = BuildWireMessage(ping, 6, 1, 2, false, 14);
  ping[20] ^= 1;
  EXPECT_EQ(CheckWireMessage(ping, pn), WireCheck::Damaged);
  EXPECT_EQ(CheckWireMessage(ping, pn, true), WireCheck::Ok);
}

TEST(Timing, ProfilesStaggerAndScale) {
  EXPECT_EQ(GenericMultiPlayer::StaggerFor(0, 10, 100), 100u);
  EXPECT_EQ(GenericMultiPlayer::StaggerFor(0, 1, 100), 0u);
  EXPECT_EQ(GenericMultiPlayer::StaggerFor(0, 9, 100), 0u);
  EXPECT_EQ(GenericMultiPlayer::StaggerFor(2, 10, 100), 200u);
  EXPECT_EQ(GenericMultiPlayer::StaggerFor(2, 0, 100), 0u);

  // Fixed results for the virtual calls, enough to create the object and read its timing without a
  // session.
  struct P : GenericMultiPlayer {
    int32_t SendLeave() override { return 1; }
    int32_t HandleSpecialMessage(int, uint32_t) override { return 1; }
    int32_t LookForMessages(int32_t) override { return 1; }
    void DrawSyncDot(int, uint32_t, bool) override {}
  };
  struct Case {
    uint8_t kind;
    uint32_t scale;
    // As loaded, file_ack equals ack. After scaling it equals the receive wait instead: for kind 0
    // at scale 3 ack is 3 x 400 = 1200, but file_ack is 3000. The rounds are a count and do not
    // scale.
    uint32_t ack, resend, receive, pump, step, rounds, file_ack;
  } cases[] = {
      {0, 1, 400, 1400, 1000, 1000, 100, 20, 400},
      {2, 1, 700, 1400, 1000, 1000, 100, 120, 700},
      {0, 3, 1200, 4200, 3000, 3000, 300, 20, 3000},
      {2, 15, 10500, 21000, 15000, 15000, 1500, 120, 15000},
  };
  for (const Case& c : cases) {
    P p;
    // Set before the profile is loaded, so that the rows get the full waits whatever the
    // environment says.
    p.Transport().SetFast(false);
    p.LoadTransport(c.kind);
    if (c.scale != 1) p.ApplyTimingScale(c.scale);
    const TimingProfile& t = p.Profile();
    EXPECT_EQ(t.ack_wait, c.ack) << int(c.kind) << "x" << c.scale;
    EXPECT_EQ(t.send_tries, 1u);
    EXPECT_EQ(t.resend_wait, c.resend);
    EXPECT_EQ(t.receive_wait, c.receive);
    EXPECT_EQ(t.receive_pump, c.pump);
    EXPECT_EQ(t.stagger_step, c.step);
    EXPECT_EQ(t.send_rounds, c.rounds);
    EXPECT_EQ(p.Transport().AckTimeout(), c.file_ack);
  }
  // DV_NET_FAST: every wait a tenth.
  P fast;
  fast.Transport().SetFast(true);
  fast.LoadTransport(0);
  EXPECT_EQ(fast.Profile().ack_wait, 40u);
  EXPECT_EQ(fast.Profile().resend_wait, 140u);
  // A count of rounds, not a wait, so the fast mode leaves it alone.
  EXPECT_EQ(fast.Profile().send_rounds, 20u);
}

TEST(Timing, NetworkHooksFromTheEnvironment) {
  struct Case {
    const char* port;
    // Unusable text gives the default port. 70000 must not wrap to 4464 in 16 bits, and 65530 is
    // refused although it would fit.
    uint16_t want;
  } ports[] = {{"40123", 40123}, {"", DEFAULT_NET_PORT}, {"0", DEFAULT_NET_PORT}, {"70000", DEFAULT_NET_PORT},
               {"65530", DEFAULT_NET_PORT}, {"nine", DEFAULT_NET_PORT}};
  for (const Case& c : ports) {
    ::setenv("DV_NET_PORT", c.port, 1);
    EXPECT_EQ(NetPortFromEnvironment(), c.want) << c.port;
  }
  ::unsetenv("DV_NET_PORT");
  EXPECT_EQ(NetPortFromEnvironment(), DEFAULT_NET_PORT);
  ::setenv("DV_NET_FAST", "1", 1);
  EXPECT_TRUE(NetFastFromEnvironment());
  // The module takes the setting when it is constructed: this one stays fast after the variable
  // changes below, which is why its departure time can still be checked there.
  PlatformNetworkModule fast;
  EXPECT_EQ(fast.Wait(2500), 250u);
  ::setenv("DV_NET_FAST", "0", 1);
  EXPECT_FALSE(NetFastFromEnvironment());
  ::unsetenv("DV_NET_FAST");
  PlatformNetworkModule normal;
  EXPECT_EQ(normal.Wait(2500), 2500u);
  EXPECT_EQ(normal.DepartureMs(), 15000u);
  // The fast departure time is a third of the normal one, not a tenth like the other waits.
  EXPECT_EQ(fast.DepartureMs(), 5000u);
  // DV_NET_DEPART_MS overrides either time-out when it is in range.
  struct Depart {
    const char* ms;
    // 0 means no override. 1000 is accepted, 999 and 600001 lie outside the range.
    uint32_t want;
  } departs[] = {{"20000", 20000}, {"1000", 1000}, {"999", 0}, {"600001", 0}, {"", 0}, {"soon", 0}};
  for (const Depart& d : departs) {
    ::setenv("DV_NET_DEPART_MS", d.ms, 1);
    EXPECT_EQ(NetDepartureFromEnvironment(), d.want) << d.ms;
  }
  ::setenv("DV_NET_DEPART_MS", "20000", 1);
  ::setenv("DV_NET_FAST", "1", 1);
  PlatformNetworkModule patient;
  // The override is taken as given, not cut to a tenth, while the ordinary waits of the same
  // module still are.
  EXPECT_EQ(patient.DepartureMs(), 20000u);
  EXPECT_EQ(patient.Wait(2500), 250u);
  ::unsetenv("DV_NET_DEPART_MS");
  ::unsetenv("DV_NET_FAST");
}

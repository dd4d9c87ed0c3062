#include <cstring>
#include <random>
#include <string>

#include "platform/lzss.h"
#include "pool_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes into a buffer of exactly `cap` bytes (the sanitizer sees any
// write past it); the result as text, or "FAIL".
std::string decode(const Bytes& in, size_t cap) {
  Bytes in_exact(in);  // exact size: a read past the input is caught too
  std::vector<uint8_t> out(cap);
  long n = dv::lzss_decode(in_exact.data(), in_exact.size(), out.data(), cap);
  if (n < 0) return "FAIL";
  return std::string(out.begin(), out.begin() + n);
}

TEST(Lzss, KnownStreams) {
  EXPECT_EQ(decode({0x00, 0x80, 0x41, 0x00, 0x00}, 1), "A");
  EXPECT_EQ(decode({0x00, 0x80, 0x41, 0x00, 0x00}, 16), "A");
  EXPECT_EQ(decode({0x00, 0xC0, 0x41, 0x42, 0x01, 0x0C, 0x00, 0x00}, 8), "ABABABAB");
  EXPECT_EQ(decode({0x00, 0x00, 0x00, 0x00}, 10), "");
  // A match of distance 1 repeats the previous byte.
  EXPECT_EQ(decode({0x00, 0x80, 0x5A, 0x00, 0x04, 0x00, 0x00}, 5), "ZZZZZ");
  // A stream that fills the output stops there without its end word.
  EXPECT_EQ(decode({0x00, 0xC0, 0x41, 0x42}, 2), "AB");
}

TEST(Lzss, MalformedStreamsFail) {
  const std::vector<Bytes> bad = {
      {},                                                    // no flag word
      {0x00},                                                // half a flag word
      {0x00, 0x80},                                          // literal missing
      {0x00, 0x00, 0x01},                                    // half a match word
      {0x00, 0x00, 0x05, 0x00},                              // distance 6 before the start of the output
      {0x00, 0x80, 0x41, 0x01, 0x00},                        // distance 2 with one byte of output
      {0x00, 0x80, 0x41, 0x00, 0xFC, 0x00, 0x00},            // 66 bytes into a 16-byte output
      {0x00, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},  // input ends before the end word
  };
  for (const auto& b : bad) EXPECT_EQ(decode(b, 16), "FAIL") << testing::PrintToString(b);
}

TEST(Lzss, RandomStreamsNeverWriteOutside) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    Bytes in(rng() % 40);
    for (auto& b : in) b = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
    size_t cap = rng() % 64;
    std::vector<uint8_t> out(cap);
    long n = dv::lzss_decode(in.data(), in.size(), out.data(), cap);
    ASSERT_LE(n, static_cast<long>(cap));
  }
}

// A reader that copies a match two bytes at a time, both read before either
// is written: what the game's original reader does. The writer's streams must
// read the same through it.
Bytes decode_by_pairs(const Bytes& in, size_t full) {
  Bytes out;
  size_t i = 0;
  while (i + 1 < in.size()) {
    unsigned flags = in[i] | (in[i + 1] << 8);
    i += 2;
    for (int bit = 15; bit >= 0; --bit) {
      if (flags & (1u << bit)) {
        if (i >= in.size()) return out;
        out.push_back(in[i++]);
        continue;
      }
      if (i + 1 >= in.size()) return out;
      unsigned w = in[i] | (in[i + 1] << 8);
      i += 2;
      if (w == 0 || out.size() >= full) return out;
      size_t len = (w >> 10) + 3, dist = (w & 0x3FF) + 1;
      if (dist > out.size()) return out;
      for (size_t k = 0; k < len; k += 2) {
        size_t from = out.size() - dist;
        uint8_t a = out[from];
        uint8_t b = from + 1 < out.size() ? out[from + 1] : 0xEE;  // not yet written
        out.push_back(a);
        if (k + 1 < len) out.push_back(b);
      }
    }
  }
  return out;
}

TEST(Lzss, EncoderRoundTrips) {
  std::vector<Bytes> inputs = {
      {},
      {'x'},
      {'a', 'a', 'a'},
      {'a', 'a', 'a', 'a'},
      pooltest::noise(5000, 1),
      pooltest::noise(70000, 2),
      pooltest::pattern(100000, 1),
      pooltest::pattern(100000, 2),
      pooltest::pattern(50000, 7),
      pooltest::pattern(50000, 1500),  // period longer than the window
  };
  std::string text;
  for (int i = 0; i < 400; ++i) text += "The realm's regent holds the province of " + std::to_string(i * 37) + ".\n";
  inputs.emplace_back(text.begin(), text.end());
  Bytes mixed = pooltest::pattern(3000, 3);
  Bytes n = pooltest::noise(3000, 3);
  mixed.insert(mixed.end(), n.begin(), n.end());
  inputs.push_back(mixed);
  for (const auto& in : inputs) {
    Bytes packed = dv::lzss_encode(in);
    Bytes out(in.size());
    long got = dv::lzss_decode(packed.data(), packed.size(), out.data(), out.size());
    ASSERT_EQ(got, static_cast<long>(in.size()));
    EXPECT_EQ(out, in);
    EXPECT_EQ(decode_by_pairs(packed, in.size()), in) << "size " << in.size();
  }
  EXPECT_LT(dv::lzss_encode(pooltest::pattern(100000, 1)).size(), 100000u / 30);
  EXPECT_LT(dv::lzss_encode(inputs[10]).size(), inputs[10].size() / 3);
}

// The loader unpacks in place: the packed bytes lie at the end of the block
// and the output grows from its start. A stream whose output would overrun
// packed bytes not yet read fails instead of damaging them, and the writer
// stores such data unpacked.
TEST(Lzss, InPlaceDecodingGuardsUnreadInput) {
  Bytes good = pooltest::pattern(20000, 5);
  Bytes packed = dv::lzss_encode(good);
  EXPECT_TRUE(dv::lzss_in_place_ok(packed, good.size()));

  Bytes data(100000, 0);
  Bytes tail = pooltest::noise(100000, 9);
  data.insert(data.end(), tail.begin(), tail.end());
  Bytes risky = dv::lzss_encode(data);
  ASSERT_LT(risky.size(), data.size());
  EXPECT_FALSE(dv::lzss_in_place_ok(risky, data.size()));
  size_t margin = dv::lzss_margin(risky.size());
  Bytes block(data.size() + margin);
  size_t at = margin + data.size() - risky.size();
  std::memcpy(block.data() + at, risky.data(), risky.size());
  EXPECT_EQ(dv::lzss_decode_in_place(block.data(), at, risky.size(), data.size()), -1);

  std::vector<dv::ResWriteEntry> entries(1);
  entries[0].name = "RISKY.WAV";
  entries[0].data = data;
  Bytes archive;
  ASSERT_TRUE(dv::build_res_archive(entries, archive));
  EXPECT_EQ(archive[RES_FILE_HEADER_SIZE + 21], RES_STORED);
  entries[0].pack = dv::ResWriteEntry::Pack::Lzss;
  std::string why;
  EXPECT_FALSE(dv::build_res_archive(entries, archive, &why));
  EXPECT_NE(why.find("in place"), std::string::npos);
}

}  // namespace

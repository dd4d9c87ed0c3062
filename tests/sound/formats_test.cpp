// Sound files: the native format and WAVE through both parsers (memory and
// file), the DPCM decoder against a second decoder written here, and damaged
// files.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "platform/bytes.h"
#include "sound/sound_formats.h"
#include "sound_fixture.h"

namespace {

using soundtest::SoundFixture;

// ---- a second DPCM decoder, from the ranges of the delta tables ----

int byte_delta(int index) {
  // Each range goes on from the last value of the one before, so the curve has no gap: index 33
  // gives 512, 97 gives 1024, 113 gives 2048, 121 gives 4096, 125 gives 8192 and 127 ends at
  // 16384.
  if (index == 0) return 0;
  if (index == 1) return 8;
  if (index <= 33) return 16 * (index - 1);
  if (index <= 97) return 512 + 8 * (index - 33);
  if (index <= 113) return 1024 + 64 * (index - 97);
  if (index <= 121) return 2048 + 256 * (index - 113);
  if (index <= 125) return 4096 + 1024 * (index - 121);
  return 8192 + 4096 * (index - 125);
}

// Decodes codes into samples (as ints), out of place, the plain way: one
// list of samples per side, interleaved at the end.
std::vector<uint8_t> reference_decode(const std::vector<uint8_t>& codes, int compression, int bits, int channels,
                                      int& pl, int& pr) {
  // Step sizes for 4-bit codes, picked by the low three bits: this row is for 8-bit samples, the
  // next for 16-bit ones.
  static const int small[8] = {0, 1, 2, 3, 6, 10, 15, 21};
  static const int wide[8] = {0, 4, 16, 128, 256, 512, 1024, 2048};
  std::vector<uint8_t> out;
  auto put16 = [&](int v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
  };
  // Keeps the low 16 bits and reads them as signed, so a sum past the range wraps instead of
  // clamping: 32760 + 16 = 32776 becomes -32760.
  auto wrap16 = [](int v) { return int(int16_t(uint16_t(v & 0xFFFF))); };
  // The one layout with a whole byte per sample; the other layouts below pack two samples into
  // each byte.
  if (bits == 16 && compression == 1) {
    for (size_t i = 0; i < codes.size(); ++i) {
      // In stereo the bytes alternate left, right. The reference makes the step below update the
      // caller's predictor, which is how the end state gets back to the test.
      int& p = (channels == 2 && i % 2 == 1) ? pr : pl;
      const int c = codes[i];
      // Bit 7 is the sign and the low seven bits are the index. From 0, code 0x85 is minus index
      // 5: 16 * (5 - 1) = 64, so the sample is -64.
      p = wrap16(p + ((c & 0x80) ? -1 : 1) * byte_delta(c & 0x7F));
      put16(p);
    }
    return out;
  }
  const int* table = bits == 16 ? wide : small;
  // Bit 3 of the nibble is the sign. Nibble 0xB means minus entry 3, which is -128 for 16-bit
  // samples and -3 for 8-bit ones. An 8-bit predictor is unsigned and wraps at 256, so 2 - 3 gives
  // 255.
  auto step = [&](int& p, int nib) {
    const int v = p + ((nib & 8) ? -1 : 1) * table[nib & 7];
    p = bits == 16 ? wrap16(v) : (v & 0xFF);
    return p;
  };
  auto emit = [&](int v) {
    if (bits == 16)
      put16(v);
    else
      out.push_back(uint8_t(v));
  };
  if (channels == 1) {
    // The high nibble is the earlier sample. Swapping the two steps would change the samples,
    // since each one builds on the predictor the last one left.
    for (uint8_t c : codes) {
      emit(step(pl, c >> 4));
      emit(step(pl, c & 15));
    }
  } else {
    // A left byte and a right byte together hold two frames. A single byte left over at the end
    // has no partner and is not decoded.
    for (size_t i = 0; i + 1 < codes.size(); i += 2) {
      // Both nibbles of a side sit in one byte while the output alternates sides, so all four
      // samples are worked out first and then emitted as left, right, left, right.
      const int l0 = step(pl, codes[i] >> 4), r0 = step(pr, codes[i + 1] >> 4);
      const int l1 = step(pl, codes[i] & 15), r1 = step(pr, codes[i + 1] & 15);
      emit(l0);
      emit(r0);
      emit(l1);
      emit(r1);
    }
  }
  return out;
}

// Lays the data out as DecodeDpcm wants it: a buffer of the decoded size with the codes packed at
// its end, to be overwritten from the front. Four codes at compression 3 need 4 * (3 + 1) = 16
// bytes and sit at 12 to 15. The predictors go in and come back through pl and pr, so a caller can
// decode block after block.
std::vector<uint8_t> decode_in_place(const std::vector<uint8_t>& codes, int compression, int bits, int channels,
                                     int32_t& pl, int32_t& pr) {
  std::vector<uint8_t> buf(codes.size() * size_t(compression + 1));
  std::memcpy(buf.data() + buf.size() - codes.size(), codes.data(), codes.size());
  DecodeDpcm(buf.data(), uint32_t(codes.size()), compression, bits, channels, pl, pr);
  return buf;
}

TEST(Dpcm, ByteDeltaTableFollowsItsRanges) {
  // The index is the code without its sign bit, so 128 entries cover each possible code.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(kDpcmByte[i], byte_delta(i)) << i;
  // Code 0x85: minus delta 5.
  std::vector<uint8_t> one = {0, 0x85};
  // One code at compression 1 grows to two bytes, so the buffer above has the code in its second
  // byte and the sample replaces both.
  int32_t l = 0, r = 0;
  DecodeDpcm(one.data(), 1, 1, 16, 1, l, r);
  EXPECT_EQ(int16_t(one[0] | one[1] << 8), -64);
  EXPECT_EQ(l, -64);
}

// Decodes the same random codes twice, in one run by the reference and in blocks by the decoder
// under test, and expects equal samples and equal end predictors.
TEST(Dpcm, DecoderMatchesSecondDecoderInBlocksAcrossEveryLayout) {
  struct Case {
    int compression, bits, channels;
  };
  // 8-bit samples appear with compression 1 alone, because the parsers refuse 8-bit data with
  // compression 3.
  const Case cases[] = {{1, 16, 1}, {1, 16, 2}, {3, 16, 1}, {3, 16, 2}, {1, 8, 1}, {1, 8, 2}};
  // A fixed seed gives the same codes on each run, so a failure can be repeated.
  std::mt19937 rng(43);
  for (const Case& c : cases) {
    std::vector<uint8_t> codes(4000);
    for (auto& b : codes) b = uint8_t(rng());
    // Silence is 0 for signed 16-bit samples and 128, the midpoint, for unsigned 8-bit ones. Both
    // decoders must start from the same value or all later samples differ.
    int pl = c.bits == 16 ? 0 : 128, pr = pl;
    const auto want = reference_decode(codes, c.compression, c.bits, c.channels, pl, pr);
    // The same codes in blocks of uneven (even) sizes, predictors carried.
    int32_t l = c.bits == 16 ? 0 : 128, r = l;
    std::vector<uint8_t> got;
    size_t at = 0;
    // The sizes add up to the 4000 codes. They must stay even, since an odd block would split a
    // left and right pair in stereo, and the next block would take the sides the wrong way round.
    for (size_t block : {2u, 998u, 1000u, 6u, 1994u}) {
      std::vector<uint8_t> part(codes.begin() + long(at), codes.begin() + long(at + block));
      const auto out = decode_in_place(part, c.compression, c.bits, c.channels, l, r);
      // LastPredictor must report the same state the decoder wrote back through its arguments, 0
      // for the left side and 1 for the right.
      EXPECT_EQ(LastPredictor(0), l);
      EXPECT_EQ(LastPredictor(1), r);
      got.insert(got.end(), out.begin(), out.end());
      at += block;
    }
    // Guards the list of block sizes: if it no longer covered all the codes, the comparison below
    // would fail for a reason that has nothing to do with the decoder.
    ASSERT_EQ(at, codes.size());
    EXPECT_EQ(got, want) << "compression " << c.compression << " bits " << c.bits << " channels " << c.channels;
    EXPECT_EQ(l, pl);
    // The reference never moves pr in mono, so the right side is compared for stereo alone.
    if (c.channels == 2) {
      EXPECT_EQ(r, pr);
    }
  }
}

TEST(Dpcm, EncoderRoundTripsCloseToTheSource) {
  // A triangle of 80 a sample: the codes of both layouts follow it closely.
  std::vector<int16_t> s;
  // The wave has a period of 200 samples and runs between 8000 at i = 0 and (0 - 50) * 160 = -8000
  // at i = 100. That stays well inside 16 bits, so no predictor has to wrap.
  for (int i = 0; i < 2000; ++i) s.push_back(int16_t((std::abs(i % 200 - 100) - 50) * 160));
  const auto pcm = soundtest::pcm16(s);
  for (int comp : {1, 3}) {
    const auto codes = EncodeDpcm(pcm, 16, 1, comp);
    // The decoder starts at 0 although the first sample is 8000, so the first few samples are a
    // climb towards the source.
    int32_t l = 0, r = 0;
    const auto back = decode_in_place(codes, comp, 16, 1, l, r);
    // The sizes must come back exactly: 4000 bytes of samples are 2000 codes at compression 1 and
    // 1000 at compression 3.
    ASSERT_EQ(back.size(), pcm.size());
    int worst = 0;
    // Skips that climb. With 4-bit codes the largest step is 2048, so reaching 8000 takes at least
    // four samples; ten leave some room.
    for (size_t i = 10; i < s.size(); ++i)
      worst = std::max(worst, std::abs(int16_t(back[2 * i] | back[2 * i + 1] << 8) - s[i]));
    // The 4-bit codes have eight step sizes against 128 for the byte codes, so they follow the
    // slope more coarsely and get the wider limit.
    EXPECT_LT(worst, comp == 1 ? 40 : 200) << comp;
  }
}

// ---- the parsers ----

std::vector<uint8_t> native_header(uint8_t format, uint8_t hlen_minus2, uint16_t rate, uint8_t flags, uint32_t size) {
  // Nothing is checked here, so a test can state a header length or data size that does not match
  // the bytes that follow.
  dv::ByteWriter w;
  w.u8(format);
  w.u8(hlen_minus2);
  // The count of 4 takes in the string's closing zero byte. The fields then come to 1 + 1 + 4 + 2
  // + 1 + 4 = 13 bytes, and since the data starts at hlen_minus2 + 2, a value of 11 puts it right
  // behind them.
  w.bytes("KRN", 4);
  w.u16(rate);
  w.u8(flags);
  w.u32(size);
  return w.buffer();
}

std::vector<uint8_t> cut(std::vector<uint8_t> a, size_t n) {
  // The minimum keeps resize from growing a short input, which would pad it with zeros instead of
  // cutting it.
  a.resize(std::min(a.size(), n));
  return a;
}

std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A WAVE built chunk by chunk.
struct Chunks {
  dv::ByteWriter w;
  // The explicit count is needed because the text holds zero bytes. The RIFF size stays 0, and the
  // good rows of the table show that both parsers accept that.
  Chunks() { w.bytes("RIFF\0\0\0\0WAVE", 12); }
  Chunks& fmt(uint16_t tag, uint16_t ch, uint32_t rate, uint16_t bits, uint32_t len = 16) {
    w.bytes("fmt ", 4);
    // The length is written as given, while the fields below always take 16 bytes, so a test can
    // claim a length the chunk does not have.
    w.u32(len);
    w.u16(tag);
    w.u16(ch);
    w.u32(rate);
    // Bytes per second, then bytes per frame: 22050 Hz stereo at 16 bits gives 88200 and 4.
    w.u32(rate * ch * bits / 8);
    w.u16(uint16_t(ch * bits / 8));
    w.u16(bits);
    // Pads a longer chunk with zeros but stops at 64 bytes, so a claimed length of 0xFFFFFFFF adds
    // 48 bytes and not four gigabytes.
    for (uint32_t i = 16; i < len && i < 64; ++i) w.u8(0);
    return *this;
  }
  // len is what the chunk claims and actual is what is written. No pad byte is added for an odd
  // length; a caller that wants one asks for it, as in len 9 with 10 bytes.
  Chunks& chunk(const char* id, uint32_t len, size_t actual) {
    w.bytes(id, 4);
    w.u32(len);
    for (size_t i = 0; i < actual; ++i) w.u8(uint8_t(i * 13));
    return *this;
  }
  std::vector<uint8_t> bytes() const { return w.buffer(); }
};

// One file and what both parsers must make of it. Rows for refused files leave out the fields
// after ok; these become 0 and are not compared.
struct ParseCase {
  const char* what;
  std::vector<uint8_t> file;
  bool ok;
  int rate, bits, channels, compression;
  // The data size after cutting to the file and rounding down to whole 4-byte units, and where the
  // data starts in the file.
  uint32_t size, offset;
};

class Parse : public SoundFixture {
 protected:
  // Both parsers: from a pool block and from an open file.
  void check(const ParseCase& c) {
    DecodedSound mem, file;
    const bool m = DecodeSoundMemory(c.file.data(), c.file.size(), mem);
    put("case.bin", c.file);
    const bool f = DecodeSoundPath(path("case.bin"), file);
    EXPECT_EQ(m, c.ok) << c.what << " (memory): " << mem.error;
    EXPECT_EQ(f, c.ok) << c.what << " (file): " << file.error;
    for (const DecodedSound* d : {&mem, &file}) {
      if (!c.ok) {
        // A refusal must come with a reason, and the fields of info are then left unchecked.
        EXPECT_FALSE(d->error.empty()) << c.what;
        continue;
      }
      EXPECT_EQ(d->info.rate, c.rate) << c.what;
      EXPECT_EQ(d->info.bits, c.bits) << c.what;
      EXPECT_EQ(d->info.channels, c.channels) << c.what;
      EXPECT_EQ(d->info.compression, c.compression) << c.what;
      EXPECT_EQ(d->info.data_size, c.size) << c.what;
      EXPECT_EQ(d->info.data_offset, c.offset) << c.what;
      // The sum is made in 64 bits, since two large 32-bit values could wrap round and pass as
      // small.
      EXPECT_LE(uint64_t(d->info.data_offset) + d->info.data_size, c.file.size()) << c.what;
    }
  }
};

TEST_F(Parse, NativeHeadersTable) {
  // The length is no multiple of 4 on purpose: a stated size of 1003, or one of 999999 cut to the
  // 1003 bytes present, must come out as 1000.
  const std::vector<uint8_t> body(1003, 0x11);
  // In the flags byte the low two bits are the compression, 4 means 16-bit and 16 means stereo, so
  // 0x17 is 16-bit stereo with compression 3. The longer header states 15 + 2 = 17 bytes while 13
  // are written, so the first four body bytes count as header.
  const ParseCase cases[] = {
      {"plain 8-bit mono", cat(native_header(0x0D, 11, 11025, 0, 1003), body), true, 11025, 8, 1, 0, 1000, 13},
      {"top bit of the format byte ignored", cat(native_header(0x8D, 11, 22050, 0x14, 1000), body), true, 22050, 16,
       2, 0, 1000, 13},
      {"16-bit stereo 4-bit DPCM", cat(native_header(0x0D, 11, 22050, 0x17, 1000), body), true, 22050, 16, 2, 3, 1000,
       13},
      {"longer header skipped", cat(native_header(0x0D, 15, 8000, 0x01, 900), body), true, 8000, 8, 1, 1, 900, 17},
      {"size cut to the bytes present", cat(native_header(0x0D, 11, 11025, 0, 999999), body), true, 11025, 8, 1, 0,
       1000, 13},
      {"header shorter than its fields", cat(native_header(0x0D, 5, 11025, 0, 100), body), false},
      {"header past the end", cat(native_header(0x0D, 250, 11025, 0, 100), std::vector<uint8_t>(10)), false},
      {"wrong magic", cat(native_header(0x0C, 11, 11025, 0, 100), body), false},
      {"compression 2", cat(native_header(0x0D, 11, 11025, 0x02, 1000), body), false},
      {"8-bit with 4-bit codes (3)", cat(native_header(0x0D, 11, 11025, 0x03, 1000), body), false},
      {"rate 0", cat(native_header(0x0D, 11, 0, 0, 1000), body), false},
      {"cut inside the header", cut(native_header(0x0D, 11, 11025, 0, 100), 12), false},
  };
  for (const auto& c : cases) check(c);
}

TEST_F(Parse, WaveChunksTable) {
  // A plain file has its data at 12 + 8 + 16 + 8 = 44. A LIST chunk of 9 bytes and its pad byte in
  // between moves it by 8 + 10 to 62; fmt chunks of 18 and 40 bytes move it to 46 and 68.
  const ParseCase cases[] = {
      {"plain", Chunks().fmt(1, 1, 11025, 8).chunk("data", 400, 400).bytes(), true, 11025, 8, 1, 0, 400, 44},
      {"LIST between fmt and data", Chunks().fmt(1, 2, 22050, 16).chunk("LIST", 9, 10).chunk("data", 64, 64).bytes(),
       true, 22050, 16, 2, 0, 64, 62},
      {"long fmt chunk skipped", Chunks().fmt(1, 1, 8000, 16, 18).chunk("data", 8, 8).bytes(), true, 8000, 16, 1, 0, 8,
       46},
      {"extensible PCM", Chunks().fmt(0xFFFE, 2, 44100, 16, 40).chunk("data", 16, 16).bytes(), true, 44100, 16, 2, 0,
       16, 68},
      {"data length cut to the file", Chunks().fmt(1, 1, 11025, 8).chunk("data", 5000, 402).bytes(), true, 11025, 8, 1,
       0, 400, 44},
      {"odd data length", Chunks().fmt(1, 1, 11025, 8).chunk("data", 403, 403).bytes(), true, 11025, 8, 1, 0, 400, 44},
      {"data before fmt", Chunks().chunk("data", 8, 8).fmt(1, 1, 11025, 8).bytes(), false},
      {"fmt under 16 bytes", Chunks().chunk("fmt ", 12, 12).chunk("data", 8, 8).bytes(), false},
      {"chunk longer than the file", Chunks().fmt(1, 1, 11025, 8).chunk("LIST", 0xFFFFFFF0u, 4).chunk("data", 8, 8)
       .bytes(), false},
      {"fmt length past the end", Chunks().fmt(1, 1, 11025, 8, 0xFFFFFFFFu).chunk("data", 8, 8).bytes(), false},
      {"compressed (tag 2)", Chunks().fmt(2, 1, 11025, 4, 20).chunk("data", 8, 8).bytes(), false},
      {"24-bit", Chunks().fmt(1, 2, 44100, 24).chunk("data", 12, 12).bytes(), false},
      {"three channels", Chunks().fmt(1, 3, 11025, 8).chunk("data", 12, 12).bytes(), false},
      {"rate above 176400", Chunks().fmt(1, 1, 192000, 16).chunk("data", 12, 12).bytes(), false},
      {"no data chunk", Chunks().fmt(1, 1, 11025, 8).bytes(), false},
      {"no RIFF", cut(Chunks().fmt(1, 1, 11025, 8).chunk("data", 8, 8).bytes(), 0), false},
  };
  for (const auto& c : cases) check(c);
  // No RIFF in front: an unknown chunk first fails.
  auto plain = Chunks().fmt(1, 1, 11025, 8).chunk("data", 8, 8).bytes();
  // Overwrites just the four letters of RIFF, so all that follows is still a well-formed file.
  std::memcpy(plain.data(), "JUNK", 4);
  check({"unknown chunk before RIFF", plain, false});
}

TEST_F(Parse, RefusalsNameTheReason) {
  DecodedSound d;
  // Tag 2 is recognised as WAVE but compressed, so it gets its own message and not the general one
  // that the junk below gets.
  auto tag2 = Chunks().fmt(2, 1, 11025, 4, 20).chunk("data", 8, 8).bytes();
  EXPECT_FALSE(DecodeSoundMemory(tag2.data(), tag2.size(), d));
  EXPECT_EQ(d.error, "Can't play compressed WAVE audio");
  const std::vector<uint8_t> junk(100, 0x5A);
  EXPECT_FALSE(DecodeSoundMemory(junk.data(), junk.size(), d));
  EXPECT_EQ(d.error, "Invalid audio file format");
}

// Every prefix and a run of single-byte damages of the demo's sound files:
// refused or read within the file, never a crash.
TEST_F(Parse, DamagedDemoFilesAreRefusedOrReadWithinTheirBytes) {
  const char* files[] = {"wave00/125.WAV", "wave00/126.WAV", "wave00/127.WAV", "wave30/30100.WAV", "wave384/38400.WAV"};
  // A fixed seed again, so the same bytes are damaged on each run.
  std::mt19937 rng(7);
  for (const char* name : files) {
    const auto whole = testkit::read_file(testkit::demo_dir() + "/" + name);
    ASSERT_FALSE(whole.empty()) << name;
    std::vector<std::vector<uint8_t>> damaged;
    // The lengths sit on and around the edges of the two headers, 13 bytes for the native one and
    // 44 for a plain WAVE, with one cut in the middle of the file.
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(12), size_t(13), size_t(20), size_t(36),
                     size_t(43), size_t(44), size_t(45), whole.size() / 2})
      damaged.push_back(cut(whole, n));
    for (int k = 0; k < 40; ++k) {
      auto v = whole;
      // Keeps the damage within the first 80 bytes, where the header fields are, as a changed
      // sample would test little. The new byte may equal the old one, which does no harm because
      // the loop below accepts either outcome.
      const size_t at = rng() % std::min<size_t>(v.size(), 80);
      v[at] = uint8_t(rng());
      damaged.push_back(v);
    }
    for (const auto& v : damaged) {
      DecodedSound d;
      if (DecodeSoundMemory(v.data(), v.size(), d)) {
        EXPECT_LE(uint64_t(d.info.data_offset) + d.info.data_size, v.size()) << name;
        // Decoding multiplies the size by compression + 1: 1000 bytes of data stay 1000 when plain
        // and become 4000 at compression 3.
        EXPECT_EQ(d.pcm.size(), size_t(d.info.compression + 1) * d.info.data_size) << name;
      } else {
        EXPECT_FALSE(d.error.empty()) << name;
      }
    }
  }
}

// dvsound decode of the demo's WAVE files gives what sox reads from them.
TEST(SoxAgrees, DecodeOfDemoWaveFilesEqualsSox) {
  if (testkit::run("command -v sox >/dev/null") != 0) GTEST_SKIP() << "no sox";
  const char* files[] = {"wave00/125.WAV", "waveloop/50010.WAV", "wave384/38400.WAV"};
  for (const char* name : files) {
    const std::string in = testkit::demo_dir() + "/" + name;
    const std::string ours = "/tmp/dvsound_sox_ours.wav", raw = "/tmp/dvsound_sox.raw";
    std::string out;
    ASSERT_EQ(testkit::run(testkit::bin("dvsound") + " decode '" + in + "' " + ours, &out), 0) << out;
    ASSERT_EQ(testkit::run("sox '" + in + "' -t raw " + raw, &out), 0) << out;
    const auto sox = testkit::read_file(raw);
    const auto mine = testkit::read_file(ours);
    ASSERT_GT(mine.size(), 44u);
    // Drops the 44-byte WAVE header, since sox's raw output has samples and nothing else.
    std::vector<uint8_t> samples(mine.begin() + 44, mine.end());
    // The engine plays whole 4-byte units of the data.
    ASSERT_EQ(samples.size(), sox.size() & ~size_t(3)) << name;
    // This form of std::equal does not look at the length of the second range. The size check
    // above is what ensures that sox's data is at least as long.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), sox.begin())) << name;
    // And sox reads our WAVE as the same samples.
    ASSERT_EQ(testkit::run("sox " + ours + " -t raw " + raw, &out), 0) << out;
    EXPECT_EQ(testkit::read_file(raw), samples) << name;
    std::remove(ours.c_str());
    std::remove(raw.c_str());
  }
}

// dvsound levels of what sox makes: a tone 3 dB under its peak over its
// active part, the silence after it, a tone driven 6 dB past full scale
// counted as clipped (flattened two thirds of the time, an RMS of
// 10 log10(2/3 + 0.346/3) = -1.07 dBFS), and a rate too low for its 50-ms
// windows refused.
TEST(SoxAgrees, LevelsOfSoxTonesAreTheirOwn) {
  if (testkit::run("command -v sox >/dev/null") != 0) GTEST_SKIP() << "no sox";
  struct Case {
    const char* sox;
    double rms, peak;
    bool clipped;
    double silence_from, silence_for;  // 0: no silence
  };
  // An amplitude of 0.1413 is 20 log10(0.1413) = -17 dBFS, and the RMS of a sine lies 3 dB lower,
  // at -20. The pad adds six seconds of silence after the two of tone.
  const Case cases[] = {
      {"synth 2 sine 440 vol 0.1413 pad 0 6", -20.0, -17.0, false, 2.0, 6.0},
      {"synth 1 sine 300 gain 6", -1.07, 0.0, true, 0, 0},
  };
  const std::string wav = "/tmp/dvsound_levels.wav";
  for (const Case& c : cases) {
    std::string out;
    // The -D option turns off sox's dither, whose noise would otherwise be added to the samples.
    ASSERT_EQ(testkit::run(std::string("sox -D -n -r 22050 -b 16 -c 2 ") + wav + " " + c.sox + " 2>/dev/null", &out),
              0);
    ASSERT_EQ(testkit::run(testkit::bin("dvsound") + " levels " + wav, &out), 0) << out;
    double rms = 0, peak = 0;
    int clipped = -1;
    const size_t at = out.find("RMS over the active parts");
    ASSERT_NE(at, std::string::npos) << out;
    // Reading starts at the phrase found above, because sscanf matches from the front of its text.
    // All three numbers must be read, or the checks below would compare the starting values.
    ASSERT_EQ(std::sscanf(out.c_str() + at, "RMS over the active parts %lf dBFS, peak %lf dBFS, %d clipped", &rms,
                          &peak, &clipped),
              3)
        << out;
    EXPECT_NEAR(rms, c.rms, 0.15) << c.sox;
    EXPECT_NEAR(peak, c.peak, 0.15) << c.sox;
    EXPECT_EQ(clipped > 0, c.clipped) << out;
    // Both stay 0 when no silence is reported, which is what the table holds for such a tone, so a
    // silence reported by mistake fails as well.
    double from = 0, length = 0;
    const size_t quiet = out.find("silence from");
    if (quiet != std::string::npos) std::sscanf(out.c_str() + quiet, "silence from %lf s for %lf s", &from, &length);
    // The tolerance is a little over two of the 50-ms windows.
    EXPECT_NEAR(from, c.silence_from, 0.11) << out;
    EXPECT_NEAR(length, c.silence_for, 0.11) << out;
  }
  // At 10 Hz a 50-ms window would hold half a sample.
  ASSERT_EQ(testkit::run("sox -D -n -r 10 -b 16 -c 1 " + wav + " synth 1 sine 2 2>/dev/null"), 0);
  std::string out;
  // The timeout ends a run that hangs, but it also returns a non-zero status, so the message
  // checked next is what tells a refusal from a hang.
  EXPECT_NE(testkit::run("timeout 20 " + testkit::bin("dvsound") + " levels " + wav + " 2>&1", &out), 0);
  EXPECT_NE(out.find("too low to measure"), std::string::npos) << out;
  std::remove(wav.c_str());
}

// dvsound play of a file the engine cannot read names the file and why,
// and plays nothing: a text file, and a WAVE sox wrote cut short in its
// header.
TEST(SoxAgrees, PlayOfADamagedFileNamesTheFileAndTheReason) {
  // The string cut hides the helper function of the same name in this test, which is why the file
  // is shortened with resize below.
  const std::string text = "/tmp/dvsound_damaged.txt", cut = "/tmp/dvsound_cut.wav", out_wav = "/tmp/dvsound_out.wav";
  testkit::write_file(text, "These are not the sounds you seek.\n");
  ASSERT_EQ(testkit::run("sox -D -n -r 11025 -b 16 -c 1 " + cut + " synth 0.1 sine 440 2>/dev/null"), 0);
  std::vector<uint8_t> whole = testkit::read_file(cut);
  ASSERT_GT(whole.size(), 30u);
  // In a plain WAVE the fmt fields run from byte 20 to 36, so 30 bytes end in the middle of them.
  whole.resize(30);
  testkit::write_file(cut, whole);
  for (const std::string& f : {text, cut}) {
    std::string out;
    EXPECT_NE(
        testkit::run("timeout 20 " + testkit::bin("dvsound") + " play " + f + " --out " + out_wav + " 2>&1", &out), 0);
    // The whole output is compared, with both streams joined, so any further line would fail the
    // test.
    EXPECT_EQ(out, f + ": Invalid audio file format\n");
  }
  std::remove(text.c_str());
  std::remove(cut.c_str());
  std::remove(out_wav.c_str());
}

// dvsound play with an output file that cannot be written says so and fails:
// one that cannot be made, and one whose writes fail (a full disk).
TEST(DvsoundPlay, AnOutputThatCannotBeWrittenIsToldAndFails) {
  const std::string in = "/tmp/dvsound_tone.wav";
  std::vector<uint8_t> tone(2000);
  // A square wave around the 8-bit midpoint of 128: ten samples at 64, then ten at 192.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = uint8_t(i % 20 < 10 ? 64 : 192);
  testkit::write_file(in, MakeWaveFile(tone, 11025, 8, 1));
  // The first path fails when the file is opened. /dev/full opens normally and fails on writing,
  // so the error has to be caught later.
  for (const std::string out : {"/tmp/dvsound_no_such_dir/out.wav", "/dev/full"}) {
    std::string said;
    EXPECT_NE(testkit::run("timeout 20 " + testkit::bin("dvsound") + " play " + in + " --out " + out + " 2>&1", &said),
              0)
        << out;
    // Checks the text up to the colon alone, as the system's reason after it differs between the
    // two paths.
    EXPECT_NE(said.find("cannot write " + out + ": "), std::string::npos) << said;
  }
  std::remove(in.c_str());
}

// dvsound play of a file that decodes but that the output cannot take says
// why: no samples, or a rate outside the output's.
TEST(DvsoundPlay, AFileTheOutputCannotTakeIsNamedWithTheReason) {
  const std::string out_wav = "/tmp/dvsound_refused_out.wav";
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"/tmp/dvsound_empty.wav", MakeWaveFile({}, 11025, 8, 1), "it holds no samples"},
      {"/tmp/dvsound_slow.wav", MakeWaveFile(std::vector<uint8_t>(200, 128), 1, 8, 1),
       "its rate of 1 Hz is outside the 100 to 192000 Hz the output takes"},
  };
  for (const Case& c : cases) {
    testkit::write_file(c.file, c.bytes);
    std::string out;
    EXPECT_NE(
        testkit::run("timeout 20 " + testkit::bin("dvsound") + " play " + c.file + " --out " + out_wav + " 2>&1", &out),
        0);
    // The exact text shows that the file was decoded and then refused for the output, since a file
    // that cannot be read gets a message of another form.
    EXPECT_EQ(out, std::string(c.file) + " cannot be played: " + c.reason + "\n");
    std::remove(c.file);
  }
  std::remove(out_wav.c_str());
}

// The native DPCM files of the demo decode as the second decoder says.
TEST(SoxAgrees, DecodeOfDemoNativeFilesEqualsSecondDecoder) {
  const char* files[] = {"wave00/126.WAV", "wave30/30100.WAV", "wave384/38410.WAV"};
  for (const char* name : files) {
    const std::string in = testkit::demo_dir() + "/" + name;
    const std::string ours = "/tmp/dvsound_native_ours.wav";
    std::string out;
    ASSERT_EQ(testkit::run(testkit::bin("dvsound") + " decode '" + in + "' " + ours, &out), 0) << out;
    const auto file = testkit::read_file(in);
    const auto mine = testkit::read_file(ours);
    ASSERT_GT(file.size(), 13u);
    // Reads the header by hand and not with the parser under test. The flags follow 1 + 1 + 4 + 2
    // = 8 bytes.
    const int flags = file[8], comp = flags & 3, bits = (flags & 4) ? 16 : 8, ch = (flags & 16) ? 2 : 1;
    // The size is little-endian and rounded down to whole 4-byte units, as the engine does. The
    // top byte is made unsigned before the shift because a value of 128 or more would not fit an
    // int.
    uint32_t size = uint32_t(file[9] | file[10] << 8 | file[11] << 16 | uint32_t(file[12]) << 24) & ~3u;
    // The data starts at the second byte's value plus 2. The stated size is used uncut, so the
    // files listed here must hold all of their data.
    std::vector<uint8_t> codes(file.begin() + file[1] + 2, file.begin() + file[1] + 2 + size);
    int pl = bits == 16 ? 0 : 128, pr = pl;
    // The reference knows compressed data alone, so a file added to the list must use compression
    // 1 or 3.
    const auto want = reference_decode(codes, comp, bits, ch, pl, pr);
    ASSERT_GT(mine.size(), 44u);
    EXPECT_EQ(std::vector<uint8_t>(mine.begin() + 44, mine.end()), want) << name;
    std::remove(ours.c_str());
  }
}

}  // namespace

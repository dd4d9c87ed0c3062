// The FLC frame decoder and the FLC writer: the decoder's rules on small
// hand-made frames, agreement with ffmpeg's decoder on files our writer
// makes, and malformed sizes that must end cleanly without a write outside
// the frame bitmap.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/flc.h"
#include "platform/flc_writer.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "testkit/testkit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A frame bitmap with guard bytes behind it that no decode may touch.
struct Canvas {
  static constexpr size_t kGuard = 64;
  int w, h;
  Bytes mem;
  Canvas(int w_, int h_, uint8_t fill = 0x11) : w(w_), h(h_), mem(size_t(w_) * h_ + kGuard, 0xEE) {
    std::fill(mem.begin(), mem.begin() + size_t(w) * h, fill);
  }
  FlcDecodeState state(uint32_t offset = 0) {
    FlcDecodeState s;
    s.frameOffset = offset;
    s.width = static_cast<uint16_t>(w);
    s.height = static_cast<uint16_t>(h);
    s.frameBitmap = std::span<uint8_t>(mem.data(), size_t(w) * h);
    return s;
  }
  Bytes pixels() const { return Bytes(mem.begin(), mem.begin() + size_t(w) * h); }
  bool guard_intact() const {
    for (size_t i = size_t(w) * h; i < mem.size(); ++i)
      if (mem[i] != 0xEE) return false;
    return true;
  }
};

// One frame chunk of the given sub-chunks, as the writer lays it out.
Bytes frame_chunk(const std::vector<dv::FlcSubchunk>& subs) {
  dv::FlcWriter w(1, 1);
  w.add_chunks(subs);
  Bytes file = w.finish();
  return Bytes(file.begin() + FLC_HEADER_SIZE, file.end());
}

Bytes le16s(std::initializer_list<int> words) {
  Bytes b;
  for (int v : words) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Pixels written as a string of rows; '.' stands for the canvas fill 0x11.
Bytes pic(const std::string& s) {
  Bytes out;
  for (char c : s) {
    if (c == ' ' || c == '|') continue;
    out.push_back(c == '.' ? 0x11 : static_cast<uint8_t>(c - '0'));
  }
  return out;
}

TEST(FlcDecoder, FrameAndSubChunkRules) {
  struct Case {
    const char* name;
    Bytes chunk;
    const char* want;  // 5 x 3 picture after the frame
  };
  host::Rgb grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  const Case cases[] = {
      {"empty frame of 16 bytes", frame_chunk({}), "..... ..... ....."},
      {"byte run: count 3 of 7, then 2 literal bytes",
       frame_chunk({{FLC_BYTE_RUN, {2, 3, 7, 0xFE, 1, 2, /*row 1*/ 1, 5, 4, /*row 2*/ 1, 0, 0xFB, 1, 2, 3, 4, 5}}}),
       "77712 44444 12345"},
      {"word delta: 0xFFFE skips two rows outside the line count",
       frame_chunk({{FLC_WORD_DELTA, cat(le16s({1, 0xFFFE, 1}), {0, 1, 8, 9})}}), "..... ..... 89..."},
      {"word delta: 0x8005 sets the last pixel, the row's packets follow",
       frame_chunk({{FLC_WORD_DELTA, cat(le16s({1, 0x8005, 1}), {1, 0xFF, 3, 3})}}), ".33.5 ..... ....."},
      {"word delta: column skips add up across packets",
       frame_chunk({{FLC_WORD_DELTA, cat(le16s({1, 3}), {0, 1, 1, 2, 1, 0, 0, 1, 3, 4})}}), "12.34 ..... ....."},
      {"palette chunks change nothing",
       frame_chunk({{FLC_COLOR_256, dv::flc_encode_palette(grey, FLC_COLOR_256)},
                    {FLC_COLOR_64, dv::flc_encode_palette(grey, FLC_COLOR_64)}}),
       "..... ..... ....."},
      {"copy", frame_chunk({{FLC_COPY, pic("12345 67890 11223")}}), "12345 67890 11223"},
      {"sub-chunks apply in order",
       frame_chunk({{FLC_COPY, pic("12345 67890 11223")},
                    {99, {1, 2, 3}},
                    {FLC_WORD_DELTA, cat(le16s({1, 0xFFFF, 1}), {2, 1, 9, 9})}}),
       "12345 67990 11223"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas cv(5, 3);
    FlcDecodeState s = cv.state();
    EXPECT_EQ(decode_flc_frame(s, c.chunk), 0);
    EXPECT_EQ(s.frameOffset, c.chunk.size());
    EXPECT_EQ(cv.pixels(), pic(c.want));
    EXPECT_TRUE(cv.guard_intact());
  }
}

TEST(FlcDecoder, FramesFollowOneAnotherAndPaletteStaysTheGames) {
  host::Rgb before[256];
  for (int i = 0; i < 256; ++i) Palette[i] = before[i] = {uint8_t(i), uint8_t(255 - i), 7};
  host::Rgb red[256];
  for (auto& c : red) c = {255, 0, 0};
  dv::FlcWriter w(5, 3);
  w.add_frame(pic("12345 67890 11223"), dv::FlcEncoding::ByteRun, red, FLC_COLOR_256);
  w.add_frame(pic("12345 67890 11223"));  // unchanged: an empty frame
  w.add_frame(pic("12345 67890 11229"), dv::FlcEncoding::Smallest, red, FLC_COLOR_64);
  Bytes file = w.finish();
  FlcHeader h;
  ASSERT_TRUE(parse_flc_header(file, h));
  EXPECT_EQ(h.magic, FLC_MAGIC);
  EXPECT_EQ(h.frames, 3);
  EXPECT_EQ(h.firstFrame, FLC_HEADER_SIZE);
  Canvas cv(5, 3);
  FlcDecodeState s = cv.state(h.firstFrame);
  ASSERT_EQ(decode_flc_frame(s, file), 0);
  EXPECT_EQ(cv.pixels(), pic("12345 67890 11223"));
  ASSERT_EQ(decode_flc_frame(s, file), 0);
  EXPECT_EQ(s.frameOffset, w.frame_offsets()[2]);
  ASSERT_EQ(decode_flc_frame(s, file), 0);
  EXPECT_EQ(cv.pixels(), pic("12345 67890 11229"));
  EXPECT_EQ(s.frameOffset, file.size());
  EXPECT_EQ(decode_flc_frame(s, file), -1);  // past the last frame
  EXPECT_EQ(0, std::memcmp(Palette, before, sizeof before));
}

TEST(FlcDecoder, MalformedSizesEndCleanly) {
  struct Case {
    const char* name;
    Bytes chunk;
    int result;        // of decode_flc_frame
    const char* want;  // 5 x 3 picture afterwards
  };
  auto with_size = [](Bytes chunk, uint32_t size) {
    dv::put_le32(chunk.data(), size);
    return chunk;
  };
  const Bytes copy = frame_chunk({{FLC_COPY, pic("12345 67890 11223")}});
  const Bytes two = frame_chunk({{FLC_COPY, pic("12345 67890 11223")}, {FLC_COPY, pic("99999 99999 99999")}});
  Bytes big(100001, 0);
  dv::put_le32(big.data(), 100001);
  Bytes sub_short = two, sub_zero = two, sub_long = copy, count_high = copy;
  dv::put_le32(sub_short.data() + 16, 5);
  dv::put_le32(sub_zero.data() + 16, 0);
  dv::put_le32(sub_long.data() + 16, 6 + 15 + 1);
  dv::put_le16(count_high.data() + 6, 500);
  const Case cases[] = {
      {"frame size 15", with_size(copy, 15), -1, "..... ..... ....."},
      {"frame size 0", with_size(copy, 0), -1, "..... ..... ....."},
      {"negative frame size", with_size(copy, 0xFFFFFFF0u), -1, "..... ..... ....."},
      {"frame size above 100000", big, -1, "..... ..... ....."},
      {"frame reaching past the data", with_size(copy, uint32_t(copy.size() + 1)), -1, "..... ..... ....."},
      {"fewer than 4 bytes left", Bytes{16, 0}, -1, "..... ..... ....."},
      {"sub-chunk under its header ends the frame", sub_short, 0, "..... ..... ....."},
      {"sub-chunk of size 0 ends the frame", sub_zero, 0, "..... ..... ....."},
      {"sub-chunk reaching past the frame is skipped", sub_long, 0, "..... ..... ....."},
      {"more sub-chunks counted than present", count_high, 0, "12345 67890 11223"},
      {"byte run: runs and literals cut at the row's end, data ends early",
       frame_chunk({{FLC_BYTE_RUN, {1, 127, 9, /*row 1*/ 1, 0xF9, 1, 2, 3, 4, 5, 6, 7, /*row 2*/ 1, 2, 4, 0xFD, 5}}}),
       0, "99999 12345 445.."},
      {"byte run: a run with no value byte", frame_chunk({{FLC_BYTE_RUN, {1, 3}}}), 0, "..... ..... ....."},
      {"word delta: writes past rows and columns go nowhere",
       frame_chunk({{FLC_WORD_DELTA, cat(le16s({3, 0xFFFE, 1}),
                                         cat({4, 2, 1, 2, 3, 4}, cat(le16s({0x8007, 0xC000, 1}), {0, 0xFF, 5, 5})))}}),
       0, "..... ..... ....1"},
      {"word delta: column skip beyond the row",
       frame_chunk({{FLC_WORD_DELTA, cat(le16s({1, 2}), {255, 1, 7, 7, 255, 0xFF, 8, 8})}}), 0, "..... ..... ....."},
      {"word delta: line count with no data behind it", frame_chunk({{FLC_WORD_DELTA, le16s({0x7FFF})}}), 0,
       "..... ..... ....."},
      {"word delta: literal words cut by the data's end",
       frame_chunk({{FLC_WORD_DELTA, cat(le16s({1, 1}), {0, 3, 1, 2, 3})}}), 0, "123.. ..... ....."},
      {"copy longer than the bitmap", frame_chunk({{FLC_COPY, pic("12345 67890 11223 45678 9")}}), 0,
       "12345 67890 11223"},
      {"copy shorter than the bitmap", frame_chunk({{FLC_COPY, pic("1234567")}}), 0, "12345 67... ....."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas cv(5, 3);
    FlcDecodeState s = cv.state();
    EXPECT_EQ(decode_flc_frame(s, c.chunk), c.result);
    EXPECT_EQ(s.frameOffset, c.result == 0 ? dv::get_le32(c.chunk.data()) : 0u);
    EXPECT_EQ(cv.pixels(), pic(c.want));
    EXPECT_TRUE(cv.guard_intact());
  }
}

TEST(FlcDecoder, BitmapSmallerThanTheFrameKeepsItsRows) {
  // Only whole rows that fit in the bitmap are written; a zero width writes
  // nothing at all.
  Canvas cv(5, 3);
  FlcDecodeState s = cv.state();
  s.frameBitmap = s.frameBitmap.first(12);
  const Bytes copy = frame_chunk({{FLC_COPY, pic("12345 67890 11223")}});
  const Bytes run = frame_chunk({{FLC_BYTE_RUN, {1, 5, 4, 1, 5, 4, 1, 5, 4}}});
  ASSERT_EQ(decode_flc_frame(s, copy), 0);
  EXPECT_EQ(cv.pixels(), pic("12345 67890 ....."));
  s.frameOffset = 0;
  ASSERT_EQ(decode_flc_frame(s, run), 0);
  EXPECT_EQ(cv.pixels(), pic("44444 44444 ....."));
  s = cv.state();
  s.width = 0;
  ASSERT_EQ(decode_flc_frame(s, copy), 0);
  EXPECT_EQ(cv.pixels(), pic("44444 44444 ....."));
  EXPECT_TRUE(cv.guard_intact());
}

// ---- agreement with ffmpeg ----

// Test pictures: a banded background with moving blocks (word runs), a
// noisy patch (literal words), still frames, pixels far apart on one row
// (long column skips) and unchanged rows above and below the changes. With
// keep_last_column the last column never changes after the first frame.
std::vector<Bytes> make_pictures(int w, int h, int n, bool keep_last_column) {
  uint32_t seed = uint32_t(w) * 131u + uint32_t(h);
  auto rnd = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const int xmax = keep_last_column ? w - 1 : w;
  Bytes p(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint8_t(16 + (x / 7 + y / 3) % 180);
  std::vector<Bytes> out;
  for (int k = 0; k < n; ++k) {
    if (k % 5 == 3) {
      out.push_back(p);
      continue;
    }
    auto put = [&](int x, int y, uint8_t c) {
      if (x >= 0 && x < xmax && y >= 0 && y < h) p[size_t(y) * w + x] = c;
    };
    int bx = (k * 9) % std::max(1, w - 8), by = (k * 5) % std::max(1, h - 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) put(bx + x, by + y, uint8_t(200 + k % 50));
    int nx = (k * 13) % w, ny = (k * 7) % h;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) put(nx + x, ny + y, uint8_t(rnd()));
    int row = (k * 3) % h;
    put(1, row, uint8_t(rnd()));
    put(w - 3, row, uint8_t(rnd()));
    if (!keep_last_column)
      for (int y = k % 4; y < h; y += 4) put(w - 1, y, uint8_t(rnd()));
    out.push_back(p);
  }
  return out;
}

std::vector<Bytes> decode_all(const Bytes& file) {
  FlcHeader h;
  EXPECT_TRUE(parse_flc_header(file, h));
  Canvas cv(h.width, h.height, 0);
  FlcDecodeState s = cv.state(h.firstFrame);
  std::vector<Bytes> frames;
  for (int i = 0; i < h.frames; ++i) {
    EXPECT_EQ(decode_flc_frame(s, file), 0) << "frame " << i;
    frames.push_back(cv.pixels());
  }
  EXPECT_TRUE(cv.guard_intact());
  return frames;
}

bool have_ffmpeg() { return testkit::run("ffmpeg -version >/dev/null") == 0; }

// ffmpeg's frames as palette indices. Its pal8 raw output may carry the
// 1024-byte palette behind each picture; that is cut off.
std::vector<Bytes> ffmpeg_decode(const std::string& path, int w, int h, int frames) {
  std::string raw = path + ".raw";
  std::string out;
  int rc = testkit::run(
      "ffmpeg -nostdin -v error -y -i '" + path + "' -f rawvideo -pix_fmt pal8 -fps_mode passthrough '" + raw + "'",
      &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "") << "ffmpeg complained";
  Bytes data = testkit::read_file(raw);
  const size_t n = size_t(w) * h;
  std::vector<Bytes> result;
  if (frames == 0 || data.size() % frames != 0) {
    ADD_FAILURE() << "ffmpeg gave " << data.size() << " bytes for " << frames << " frames";
    return result;
  }
  const size_t stride = data.size() / frames;
  EXPECT_TRUE(stride == n || stride == n + 1024) << "stride " << stride;
  for (int i = 0; i < frames; ++i) result.emplace_back(data.begin() + i * stride, data.begin() + i * stride + n);
  return result;
}

// Which sub-chunk types a file uses, and whether its word deltas use the
// row-skip and last-byte opcodes (so the comparison covers them).
struct Usage {
  std::set<int> types;
  bool skips = false, last_bytes = false;
};
Usage usage_of(const Bytes& file) {
  Usage u;
  FlcHeader h;
  if (!parse_flc_header(file, h)) return u;
  size_t off = h.firstFrame;
  for (int f = 0; f < h.frames; ++f) {
    uint32_t size = dv::get_le32(&file[off]);
    size_t pos = off + 16;
    for (int i = 0; i < dv::get_le16(&file[off + 6]); ++i) {
      uint32_t sub = dv::get_le32(&file[pos]);
      int type = dv::get_le16(&file[pos + 4]);
      u.types.insert(type);
      if (type == FLC_WORD_DELTA) {
        // Walk the opcodes of the rows.
        dv::ByteReader r(&file[pos + 6], sub - 6);
        int lines = r.u16();
        while (lines > 0 && r.ok()) {
          uint16_t op = r.u16();
          if ((op & 0xC000) == 0xC000) {
            u.skips = true;
          } else if ((op & 0xC000) == 0x8000) {
            u.last_bytes = true;
          } else {
            for (int k = 0; k < op; ++k) {
              r.u8();
              int n = r.i8();
              r.skip(n > 0 ? 2 * n : n < 0 ? 2 : 0);
            }
            --lines;
          }
        }
      }
      pos += sub;
    }
    off += size;
  }
  return u;
}

class FlcAgainstFfmpeg : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  }
  // Our frames and ffmpeg's are the same, frame for frame; with pictures
  // given, both are those pictures.
  void expect_same(const std::string& name, const Bytes& file, const std::vector<Bytes>* pictures) {
    SCOPED_TRACE(name);
    testkit::write_file(path(name), file);
    FlcHeader h;
    ASSERT_TRUE(parse_flc_header(file, h));
    std::vector<Bytes> ours = decode_all(file);
    std::vector<Bytes> theirs = ffmpeg_decode(path(name), h.width, h.height, h.frames);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i], theirs[i]) << "frame " << i;
      if (pictures) {
        EXPECT_EQ(ours[i], (*pictures)[i]) << "frame " << i;
      }
    }
  }
};

TEST_F(FlcAgainstFfmpeg, OddWidthWithPalettesAndStillFrames) {
  // ffmpeg (5.1) stores the last-byte opcode at the end of its padded row
  // instead of the picture's last pixel; its row padding is a multiple of 64,
  // so this odd-width file keeps its last column still.
  auto pics = make_pictures(61, 37, 14, true);
  host::Rgb grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  dv::FlcWriter w(61, 37);
  for (size_t i = 0; i < pics.size(); ++i)
    w.add_frame(pics[i], dv::FlcEncoding::Smallest, i == 0 || i == 6 ? grey : nullptr,
                i == 6 ? FLC_COLOR_64 : FLC_COLOR_256);
  Bytes file = w.finish();
  Usage u = usage_of(file);
  EXPECT_EQ(u.types, (std::set<int>{FLC_COLOR_256, FLC_WORD_DELTA, FLC_COLOR_64, FLC_BYTE_RUN}));
  EXPECT_TRUE(u.skips);
  expect_same("odd.flc", file, &pics);
}

TEST_F(FlcAgainstFfmpeg, LongSkipsAndLastBytes) {
  // 320 is a multiple of ffmpeg's row padding: the last-byte opcode lands on
  // the same pixel in both decoders.
  auto pics = make_pictures(320, 40, 12, false);
  dv::FlcWriter w(320, 40);
  for (const Bytes& p : pics) w.add_frame(p);
  Bytes file = w.finish();
  Usage u = usage_of(file);
  EXPECT_TRUE(u.skips);
  EXPECT_TRUE(u.last_bytes);
  expect_same("wide.flc", file, &pics);
}

TEST_F(FlcAgainstFfmpeg, EveryEncodingInTurn) {
  // ffmpeg reads copy chunks with rows padded to 4 bytes; at a width of 64
  // both readings agree.
  auto pics = make_pictures(64, 24, 12, false);
  dv::FlcWriter w(64, 24);
  const dv::FlcEncoding order[] = {dv::FlcEncoding::Copy, dv::FlcEncoding::WordDelta, dv::FlcEncoding::ByteRun};
  for (size_t i = 0; i < pics.size(); ++i) w.add_frame(pics[i], order[i % 3]);
  Bytes file = w.finish();
  Usage u = usage_of(file);
  EXPECT_EQ(u.types, (std::set<int>{FLC_COPY, FLC_WORD_DELTA, FLC_BYTE_RUN}));
  EXPECT_TRUE(u.last_bytes);
  expect_same("turns.flc", file, &pics);
}

TEST_F(FlcAgainstFfmpeg, DemoIntroMovie) {
  Bytes file = testkit::read_file(testkit::demo_dir() + "/intro/intrdvpl.flc");
  ASSERT_FALSE(file.empty());
  FlcHeader h;
  ASSERT_TRUE(parse_flc_header(file, h));
  EXPECT_EQ(h.width, 480);
  EXPECT_EQ(h.height, 360);
  EXPECT_GE(h.frames, 4);
  expect_same("intrdvpl.flc", file, nullptr);
}

TEST(FlcDecoder, CorruptedFilesNeverWriteOutsideTheBitmap) {
  // Bytes of a valid file overwritten at random, many times over: every
  // frame either decodes or is refused, and the guard stays.
  auto pics = make_pictures(29, 17, 8, false);
  dv::FlcWriter w(29, 17);
  for (size_t i = 0; i < pics.size(); ++i)
    w.add_frame(pics[i], i % 4 == 2 ? dv::FlcEncoding::Copy : dv::FlcEncoding::Smallest);
  const Bytes good = w.finish();
  uint32_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes file = good;
    int hits = 1 + rnd() % 6;
    for (int k = 0; k < hits; ++k) file[FLC_HEADER_SIZE + rnd() % (file.size() - FLC_HEADER_SIZE)] = uint8_t(rnd());
    if (round % 7 == 0) file.resize(FLC_HEADER_SIZE + rnd() % (file.size() - FLC_HEADER_SIZE));
    Canvas cv(29, 17);
    FlcDecodeState s = cv.state(FLC_HEADER_SIZE);
    for (int f = 0; f < 8; ++f) {
      if (decode_flc_frame(s, file) != 0) {
        ++refused;
        break;
      }
    }
    ASSERT_TRUE(cv.guard_intact()) << "round " << round;
  }
  EXPECT_GT(refused, 0);
}

}  // namespace

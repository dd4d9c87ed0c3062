// The picture loaders: PCX files written by other programs, the layouts of
// the bitmaps made from them, and damaged input.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "testkit/testkit.h"

namespace {

std::string data_path(const std::string& name) { return testkit::source_dir() + "/tests/platform/data/" + name; }

struct Decoded {
  BitmapHeader h{};
  std::vector<uint8_t> px;
};

Decoded decode(const std::vector<uint8_t>& file, bool columns = false, bool plain = true,
               const PictureScaling& scaling = {}) {
  std::vector<uint8_t> out;
  int r = pcx_to_bitmap(file, plain, columns, scaling, out);
  EXPECT_EQ(r, PICTURE_OK);
  Decoded d;
  if (r != PICTURE_OK) return d;
  d.h = read_bitmap_header(out.data());
  d.px.assign(out.begin() + BITMAP_HEADER_SIZE, out.end());
  return d;
}

std::vector<uint8_t> pcx_of(const std::vector<uint8_t>& px, int w, int h) {
  std::vector<host::Rgb> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  return host::encode_pcx8(px.data(), w, h, w, pal.data());
}

// A PCX header with the given extents and bytes per line, then data.
std::vector<uint8_t> raw_pcx(int xmin, int ymin, int xmax, int ymax, int bpl, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> f(128 + data.size(), 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8, f[65] = 1;
  auto put = [&](int at, int v) { f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8); };
  put(4, xmin), put(6, ymin), put(8, xmax), put(10, ymax), put(66, bpl);
  std::copy(data.begin(), data.end(), f.begin() + 128);
  return f;
}

TEST(Pcx, ImageMagickPicturesDecodeToWhatImageMagickSees) {
  for (const char* size : {"37x23", "64x40"}) {
    auto file = testkit::read_file(data_path(std::string("im_") + size + ".pcx"));
    auto ref = testkit::read_file(data_path(std::string("im_") + size + ".rgb"));
    ASSERT_GT(file.size(), 128u + 769u) << size;
    PcxInfo info;
    ASSERT_EQ(pcx_read_header(file, info), PICTURE_OK);
    ASSERT_EQ(ref.size(), size_t(info.width) * info.height * 3) << size;
    Decoded d = decode(file);
    ASSERT_EQ(d.h.width, info.bytes_per_line);
    ASSERT_EQ(d.h.height, info.height);
    EXPECT_EQ(d.h.tag, 11);
    // Through the file's own palette (after the byte 12 at its end).
    const uint8_t* pal = file.data() + file.size() - 768;
    ASSERT_EQ(file[file.size() - 769], 12);
    int mismatches = 0;
    for (int y = 0; y < info.height; ++y)
      for (int x = 0; x < info.width; ++x) {
        uint8_t i = d.px[y * d.h.width + x];
        const uint8_t* want = &ref[(y * info.width + x) * 3];
        if (std::memcmp(pal + i * 3, want, 3) != 0) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << size;
  }
}

TEST(Pcx, FfmpegPicturesDecodeToTheLevelsFedIn) {
  // ffmpeg writes grey pictures with the level as the index and an even
  // number of bytes per line: a 37-wide row carries a pad byte.
  for (const char* size : {"37x23", "1x1"}) {
    auto file = testkit::read_file(data_path(std::string("ff_") + size + ".pcx"));
    auto levels = testkit::read_file(data_path(std::string("ff_") + size + ".gray"));
    PcxInfo info;
    ASSERT_EQ(pcx_read_header(file, info), PICTURE_OK);
    EXPECT_EQ(info.bytes_per_line % 2, 0);
    EXPECT_EQ(info.bytes_per_line, info.width + 1) << size;
    Decoded d = decode(file);
    ASSERT_EQ(d.h.width, info.bytes_per_line);
    for (int y = 0; y < info.height; ++y) {
      for (int x = 0; x < info.width; ++x)
        ASSERT_EQ(d.px[y * d.h.width + x], levels[y * info.width + x]) << size << " at " << x << "," << y;
      EXPECT_EQ(d.px[y * d.h.width + info.width], 0) << "pad byte of row " << y;
    }
  }
}

TEST(Pcx, OnePixelPictureWithTwoBytesPerLineLoadsTwoPixelsWide) {
  Decoded d = decode(raw_pcx(0, 0, 0, 0, 2, {0xC2, 0x33}));
  EXPECT_EQ(d.h.width, 2);
  EXPECT_EQ(d.h.height, 1);
  EXPECT_EQ(d.px, (std::vector<uint8_t>{0x33, 0}));
}

TEST(Pcx, RunsCrossRowsAndRunsPastTheEndAreCut) {
  // 3 x 3 picture, bytes per line 4 (one pad byte): one run of 6 covers the
  // first row with its pad byte and half the second; 6 lands on a pad byte
  // (cleared); the last run asks for 63 pixels and gets 4.
  std::vector<uint8_t> data = {0xC6, 9, 5, 6, 0xFF, 7};
  Decoded rows = decode(raw_pcx(0, 0, 2, 2, 4, data));
  EXPECT_EQ(rows.px, (std::vector<uint8_t>{9, 9, 9, 0, 9, 9, 5, 0, 7, 7, 7, 0}));
  // The same data in column order: pixel (x, y) at x * 3 + y; the pad
  // column becomes the last "row" of zeros.
  Decoded cols = decode(raw_pcx(0, 0, 2, 2, 4, data), true);
  EXPECT_EQ(cols.h.width, 3);   // the picture's height
  EXPECT_EQ(cols.h.height, 4);  // its bytes per line
  EXPECT_EQ(cols.px, (std::vector<uint8_t>{9, 9, 7, 9, 9, 7, 9, 5, 7, 0, 0, 0}));
}

TEST(Pcx, ColumnOrderIsTheTransposeOfRowOrderForOddWidths) {
  auto file = testkit::read_file(data_path("im_37x23.pcx"));
  Decoded rows = decode(file), cols = decode(file, true);
  ASSERT_EQ(cols.h.width, rows.h.height);
  ASSERT_EQ(cols.h.height, rows.h.width);
  for (int y = 0; y < rows.h.height; ++y)
    for (int x = 0; x < rows.h.width; ++x)
      ASSERT_EQ(cols.px[x * rows.h.height + y], rows.px[y * rows.h.width + x]) << x << "," << y;
}

// Column order is turned 8 x 8 bytes at a time with byte-by-byte edges:
// sizes around and between the blocks, pad bytes among them.
TEST(Pcx, ColumnOrderIsTheTransposeOfRowOrderAtEverySize) {
  uint32_t seed = 7;
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {1, 1}, {8, 8}, {7, 9}, {9, 17}, {16, 16}, {15, 8}, {24, 41}, {200, 9}, {3, 300}}) {
    std::vector<uint8_t> px(size_t(w) * h);
    for (uint8_t& p : px) p = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    const auto file = pcx_of(px, w, h);
    Decoded rows = decode(file), cols = decode(file, true);
    const int bpl = rows.h.width;
    ASSERT_EQ(cols.h.width, h);
    ASSERT_EQ(cols.h.height, bpl);
    ASSERT_EQ(cols.px.size(), size_t(bpl) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < bpl; ++x)
        ASSERT_EQ(cols.px[size_t(x) * h + y], rows.px[size_t(y) * bpl + x]) << w << "x" << h << " at " << x << "," << y;
  }
}

TEST(Pcx, DamagedHeadersAndDataAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int want;
    const char* said;  // pcx_fault's words
  } cases[] = {
      {"shorter than the header", std::vector<uint8_t>(127, 0), PICTURE_BAD,
       "the file of 127 bytes is shorter than a PCX header (128 bytes)"},
      {"inverted x extent", raw_pcx(5, 0, 4, 0, 2, {1, 1}), PICTURE_BAD,
       "its header gives no picture (x 5..4, y 0..0)"},
      {"inverted y extent", raw_pcx(0, 3, 1, 2, 2, {1, 1}), PICTURE_BAD,
       "its header gives no picture (x 0..1, y 3..2)"},
      {"bytes per line below the width", raw_pcx(0, 0, 9, 0, 8, std::vector<uint8_t>(10, 1)), PICTURE_BAD,
       "its rows of 8 bytes are narrower than its width of 10"},
      {"zero bytes per line", raw_pcx(0, 0, 0, 0, 0, {}), PICTURE_BAD,
       "its rows of 0 bytes are narrower than its width of 1"},
      // Any PCX: a side beyond what a bitmap header holds, or more pixels
      // than the largest memory pool.
      {"rows too long", raw_pcx(0, 0, 0, 0, 32768, {}), PICTURE_OVERSIZE,
       "its header makes it rows of 32768 bytes by 1, beyond the limit of 32767 a side"},
      {"too tall", raw_pcx(0, 0, 0, 32767, 2, {}), PICTURE_OVERSIZE,
       "its header makes it rows of 2 bytes by 32768, beyond the limit of 32767 a side"},
      {"more than memory holds", raw_pcx(0, 0, 6143, 4096, 6144, {}), PICTURE_OVERSIZE,
       "its header makes it rows of 6144 bytes by 4097, more than the 25165824 bytes memory can hold"},
      // The archives' limit of 3000 x 4096 is not a loose picture's.
      {"wider than an archive's", raw_pcx(0, 0, 3001, 0, 3002, {}), PICTURE_BAD,
       "the file of 128 bytes ends before its 3002 x 1 picture is full"},
      {"data ends early", raw_pcx(0, 0, 3, 1, 4, {0xC5, 1}), PICTURE_BAD,
       "the file of 130 bytes ends before its 4 x 2 picture is full"},
      {"run without its value", raw_pcx(0, 0, 1, 0, 2, {0xC2}), PICTURE_BAD,
       "the file of 129 bytes ends before its 2 x 1 picture is full"},
      {"largest picture", raw_pcx(0, 0, 2999, 4095, 3000, {}), PICTURE_BAD,  // accepted size, no data
       "the file of 128 bytes ends before its 3000 x 4096 picture is full"},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(pcx_to_bitmap(c.file, true, false, {}, out), c.want) << c.what;
    EXPECT_EQ(pcx_to_bitmap(c.file, true, true, {}, out), c.want) << c.what << " (columns)";
    PcxRowBands bands;
    EXPECT_EQ(bands.open(PictureBytes(c.file.begin(), c.file.end())), c.want) << c.what << " (bands)";
    EXPECT_EQ(bands.empty(), c.want != PICTURE_OK) << c.what;
    EXPECT_EQ(pcx_fault(c.file), c.said) << c.what;
  }
}

// Codes of every kind: literals, runs of 0 to 63 pixels (many crossing rows
// and bands), and a last run past the picture's end. With high_values, runs
// mostly repeat a byte of 192 or more, so that counts and values of 192 or
// more follow each other for long stretches.
std::vector<uint8_t> random_codes(size_t pixels, uint32_t seed, bool high_values = false) {
  std::vector<uint8_t> data;
  uint32_t r = seed;
  auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7FFF; };
  size_t o = 0;
  while (o < pixels) {
    const unsigned k = next() % (high_values ? 32 : 8);
    if (k < 3) {
      data.push_back(uint8_t(next() % 192));
      ++o;
    } else {
      const unsigned len = k == 3 ? 63 : next() % 64;
      data.push_back(uint8_t(0xC0 | len));
      data.push_back(uint8_t(high_values && next() % 8 != 0 ? 0xC0 | next() : next()));
      o += len;
    }
  }
  return data;
}

TEST(PcxRowBands, EachBandDecodesToThoseRowsOfTheWholePicture) {
  struct Case {
    const char* what;
    int width, bpl, height;
    bool high_values;
  } cases[] = {
      {"pad column, bands and a short last band", 37, 38, 100, false},
      {"one byte a row: a run covers several bands", 1, 1, 300, false},
      {"a single band", 64, 64, 5, false},
      {"long rows: most codes are found many at a time", 1500, 1501, 70, false},
      {"long rows of long stretches of bytes of 192 or more", 1500, 1500, 70, true},
  };
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      const auto file = raw_pcx(0, 0, c.width - 1, c.height - 1, c.bpl,
                                random_codes(size_t(c.bpl) * c.height, seed, c.high_values));
      PcxInfo info;
      ASSERT_EQ(pcx_read_header(file, info), PICTURE_OK);
      std::vector<uint8_t> whole(size_t(c.bpl) * c.height);
      ASSERT_EQ(pcx_decode(std::span(file).subspan(PCX_HEADER_SIZE), info, false, whole.data()), PICTURE_OK);
      PcxRowBands bands;
      ASSERT_EQ(bands.open(PictureBytes(file.begin(), file.end())), PICTURE_OK) << c.what;
      ASSERT_EQ(bands.bands(), (c.height + PcxRowBands::kBandRows - 1) / PcxRowBands::kBandRows) << c.what;
      // Last band first: each writes its own rows and nothing else.
      std::vector<uint8_t> got(whole.size(), 0xEE);
      for (int k = bands.bands() - 1; k >= 0; --k) {
        bands.decode(k, got.data());
        const size_t from = size_t(k) * PcxRowBands::kBandRows * c.bpl;
        for (size_t i = 0; i < got.size(); ++i) {
          const uint8_t want = i >= from ? whole[i] : 0xEE;
          ASSERT_EQ(got[i], want) << c.what << " seed " << seed << " band " << k << " byte " << i;
        }
      }
    }
  }
}

TEST(PcxRowBands, DataCutAnywhereIsRefusedAsTheDecoderRefusesIt) {
  const auto data = random_codes(40 * 70, 9);
  for (size_t keep = 0; keep <= data.size(); ++keep) {
    const auto file = raw_pcx(0, 0, 39, 69, 40, std::vector<uint8_t>(data.begin(), data.begin() + keep));
    std::vector<uint8_t> out;
    PcxRowBands bands;
    ASSERT_EQ(bands.open(PictureBytes(file.begin(), file.end())), pcx_to_bitmap(file, true, false, {}, out))
        << keep << " bytes";
  }
  // Long rows, whose codes are counted many at a time: cut all through the
  // data, and at every byte of its last few hundred.
  for (bool high : {false, true}) {
    const auto long_rows = random_codes(1500 * 70, 5, high);
    for (size_t keep = 0; keep <= long_rows.size(); keep += keep + 400 < long_rows.size() ? 97 : 1) {
      const auto file = raw_pcx(0, 0, 1499, 69, 1500, std::vector<uint8_t>(long_rows.begin(), long_rows.begin() + keep));
      std::vector<uint8_t> out;
      PcxRowBands bands;
      ASSERT_EQ(bands.open(PictureBytes(file.begin(), file.end())), pcx_to_bitmap(file, true, false, {}, out))
          << keep << " bytes" << (high ? " (long stretches)" : "");
    }
  }
}

TEST(Pcx, MarkerPixelSetsKindAndAnchorUnlessPlain) {
  std::vector<uint8_t> px(40 * 4, 3);
  px[12] = 250;  // kind 10 at x = 12
  px[13] = 44;
  auto file = pcx_of(px, 40, 4);
  Decoded marked = decode(file, false, false);
  EXPECT_EQ(marked.h.kind, 10);
  EXPECT_EQ(marked.h.marker, 12);
  EXPECT_EQ(marked.px[12], 44);  // the marker pixel takes the next pixel's colour
  Decoded plain = decode(file, false, true);
  EXPECT_EQ(plain.h.kind, 5);
  EXPECT_EQ(plain.h.marker, 0);
  EXPECT_EQ(plain.px[12], 250);
  // A column-order picture is scanned along its first picture row too.
  Decoded cols = decode(file, true, false);
  EXPECT_EQ(cols.h.kind, 10);
  EXPECT_EQ(cols.h.marker, 12);
  // Each marker colour's kind.
  const int16_t kinds[9] = {1, 2, 3, 10, 20, 3, 6, 12, 24};
  for (int c = 247; c <= 255; ++c) {
    uint8_t row[3] = {1, uint8_t(c), 2};
    int16_t marker;
    EXPECT_EQ(read_bitmap_marker(row, 1, 3, marker), kinds[c - 247]) << c;
    EXPECT_EQ(marker, 1);
  }
  // A marker at the end of the scan takes the pixel before it.
  uint8_t row[3] = {1, 2, 255};
  int16_t marker;
  EXPECT_EQ(read_bitmap_marker(row, 1, 3, marker), 24);
  EXPECT_EQ(row[2], 2);
}

// A blend table that tells its inputs apart: the smaller of the two.
std::vector<uint8_t> min_blend() {
  std::vector<uint8_t> t(65536);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) t[a * 256 + b] = uint8_t(a < b ? a : b);
  return t;
}

TEST(Pcx, HalfAndQuarterDownscalingFollowKindAndSwitches) {
  // 8 x 8, pixel value = 10 * y + x + 20, marker of the given colour at x = 4.
  auto make = [](uint8_t marker_colour) {
    std::vector<uint8_t> px(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) px[y * 8 + x] = uint8_t(10 * y + x + 20);
    px[4] = marker_colour;
    return pcx_of(px, 8, 8);
  };
  auto blend = min_blend();
  PictureScaling half{true, false, blend.data()}, quarter{false, true, blend.data()}, both{true, true, blend.data()};

  // Kind 10 halves: each 2 x 2 cell mixes to its smallest pixel, the top-left.
  Decoded h = decode(make(250), false, false, half);
  EXPECT_EQ(h.h.width, 4);
  EXPECT_EQ(h.h.height, 4);
  EXPECT_EQ(h.h.kind, 5);
  EXPECT_EQ(h.h.marker, 2);  // the anchor moves with the pixels
  EXPECT_EQ(h.px[1 * 4 + 1], 10 * 2 + 2 + 20);
  // Kind 12 (a multiple of 4) quarters under the quarter switch: 4 x 4 cells.
  Decoded q = decode(make(254), false, false, quarter);
  EXPECT_EQ(q.h.width, 2);
  EXPECT_EQ(q.h.height, 2);
  EXPECT_EQ(q.h.kind, 3);
  EXPECT_EQ(q.h.marker, 1);
  EXPECT_EQ(q.px[1 * 2 + 1], 10 * 4 + 4 + 20);
  // With both switches a kind-10 picture is only halved; kind 12 quartered.
  EXPECT_EQ(decode(make(250), false, false, both).h.width, 4);
  EXPECT_EQ(decode(make(254), false, false, both).h.width, 2);
  // Kind 6 halves; kinds 3 and 5, plain pictures and no switch leave it whole.
  EXPECT_EQ(decode(make(253), false, false, half).h.width, 4);
  EXPECT_EQ(decode(make(249), false, false, both).h.width, 8);
  EXPECT_EQ(decode(make(0), false, false, both).h.width, 8);
  EXPECT_EQ(decode(make(250), false, true, both).h.width, 8);
  EXPECT_EQ(decode(make(250), false, false, {}).h.width, 8);

  // The cells read: B[B[p00][p10]][B[p01][p11]] (half) and
  // B[B[p00][p20]][B[p02][p22]] (quarter). A table that takes its second
  // argument picks p11 and p22.
  std::vector<uint8_t> second(65536);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) second[a * 256 + b] = uint8_t(b);
  Decoded h2 = decode(make(250), false, false, {true, false, second.data()});
  EXPECT_EQ(h2.px[0], 10 * 1 + 1 + 20);
  Decoded q2 = decode(make(254), false, false, {false, true, second.data()});
  EXPECT_EQ(q2.px[0], 10 * 2 + 2 + 20);
}

TEST(Picture, NativeBitmapsAreCheckedAndTurnedToTheOrderAsked) {
  // A 3 x 2 native bitmap in row order.
  std::vector<uint8_t> bmp(10 + 6);
  write_bitmap_header(bmp.data(), {3, 2, 5, 0, 11});
  const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(bmp.data() + 10, px, 6);
  std::vector<uint8_t> out;
  ASSERT_EQ(picture_resource_to_bitmap(bmp, BMF_NATIVE, true, false, {}, out), PICTURE_OK);
  EXPECT_EQ(out, bmp);
  ASSERT_EQ(picture_resource_to_bitmap(bmp, BMF_NATIVE, true, true, {}, out), PICTURE_OK);
  BitmapHeader h = read_bitmap_header(out.data());
  EXPECT_EQ(h.width, 2);
  EXPECT_EQ(h.height, 3);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 10, out.end()), (std::vector<uint8_t>{1, 4, 2, 5, 3, 6}));
  // Stored in column order and asked in column order: unchanged.
  std::vector<uint8_t> stored = out;
  ASSERT_EQ(picture_resource_to_bitmap(stored, BMF_NATIVE | BMF_COLUMNS, true, true, {}, out), PICTURE_OK);
  EXPECT_EQ(out, stored);
  ASSERT_EQ(picture_resource_to_bitmap(stored, BMF_NATIVE | BMF_COLUMNS, true, false, {}, out), PICTURE_OK);
  EXPECT_EQ(out, bmp);

  // Short data, a negative width, and pixels missing are refused.
  std::vector<uint8_t> short_header(9, 0);
  EXPECT_EQ(picture_resource_to_bitmap(short_header, BMF_NATIVE, true, false, {}, out), PICTURE_BAD);
  std::vector<uint8_t> negative = bmp;
  write_bitmap_header(negative.data(), {-3, 2, 5, 0, 11});
  EXPECT_EQ(picture_resource_to_bitmap(negative, BMF_NATIVE, true, false, {}, out), PICTURE_BAD);
  std::vector<uint8_t> cut(bmp.begin(), bmp.end() - 1);
  EXPECT_EQ(picture_resource_to_bitmap(cut, BMF_NATIVE, true, false, {}, out), PICTURE_BAD);
}

class PictureFatal : public testkit::TempInstall {};

TEST_F(PictureFatal, OversizedArchivePictureIsFatal) {
  auto file = raw_pcx(0, 0, 3001, 0, 3002, {});
  std::vector<uint8_t> out;
  try {
    picture_resource_to_bitmap(file, 0, true, false, {}, out);
    FAIL() << "no fatal error";
  } catch (const dv::FatalError& e) {
    EXPECT_STREQ(e.what(), "Resfile failed to decompress properly!\n");
  }
}

TEST(Pcx, OurWriterRoundTripsBothLayouts) {
  std::vector<uint8_t> px(7 * 5);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i < 20 ? 200 : i * 37);
  std::vector<host::Rgb> pal(256, {1, 2, 3});
  for (auto style : {host::PcxStyle::Runs, host::PcxStyle::Literal}) {
    auto file = host::encode_pcx8(px.data(), 7, 5, 7, pal.data(), style);
    Decoded d = decode(file);
    ASSERT_EQ(d.h.width, 8);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(d.px[y * 8 + x], px[y * 7 + x]);
    PcxInfo info;
    ASSERT_EQ(pcx_read_header(file, info), PICTURE_OK);
    // The screen-shot layout names the even width as the picture's.
    EXPECT_EQ(info.width, style == host::PcxStyle::Literal ? 8 : 7);
  }
}

}  // namespace

// Pictures as resources: loose files at once, archive entries (stored,
// packed, native, column order) on their first dereference.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/resfile.h"
#include "platform/reswriter.h"
#include "testkit/testkit.h"

namespace {

class PictureRes : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
  }
  void TearDown() override {
    MemShutdown();
    TempInstall::TearDown();
  }
  // The bitmap a resource handle dereferences to.
  std::vector<uint8_t> bitmap_of(ResHandle h) {
    const auto* p = static_cast<const uint8_t*>(MemDeref(h));
    if (!p) return {};
    BitmapHeader bh = read_bitmap_header(p);
    return std::vector<uint8_t>(p, p + BITMAP_HEADER_SIZE + size_t(bh.width) * bh.height);
  }
};

// A 37 x 21 picture with a long run and pixels above 191.
std::vector<uint8_t> sample_pixels() {
  std::vector<uint8_t> px(37 * 21);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i % 37 < 20 ? 9 : (i * 13) % 240);
  return px;
}

TEST_F(PictureRes, ArchiveEntriesLoadOnFirstUseInEveryLayout) {
  auto px = sample_pixels();
  std::vector<host::Rgb> pal(256, {4, 5, 6});
  auto pcx = host::encode_pcx8(px.data(), 37, 21, 37, pal.data());
  // The same picture as a native bitmap, in row order and in column order.
  std::vector<uint8_t> native(10 + 37 * 21), columns(10 + 37 * 21);
  write_bitmap_header(native.data(), {37, 21, 5, 0, 11});
  std::memcpy(native.data() + 10, px.data(), px.size());
  write_bitmap_header(columns.data(), {21, 37, 5, 0, 11});
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x) columns[10 + x * 21 + y] = px[y * 37 + x];

  using Pack = dv::ResWriteEntry::Pack;
  std::vector<dv::ResWriteEntry> entries = {
      {"STORED.PCX", pcx, 0, 0, Pack::Stored},
      {"PACKED.PCX", pcx, 0, 0, Pack::Lzss},
      {"NATIVE.PCX", native, 0, BMF_NATIVE, Pack::Lzss},
      {"COLUMNS.PCX", columns, 0, BMF_NATIVE | BMF_COLUMNS, Pack::Stored},
  };
  std::vector<uint8_t> archive;
  std::string why;
  ASSERT_TRUE(dv::build_res_archive(entries, archive, &why)) << why;
  testkit::run("mkdir -p '" + path("RESFILES") + "'");
  testkit::write_file(path("RESFILES/PICS.RES"), archive);
  ASSERT_EQ(OpenResFile("PICS.RES"), 0);

  // What every layout must come to: 38 x 21 rows (a pad byte each).
  std::vector<uint8_t> want;
  ASSERT_EQ(pcx_to_bitmap(pcx, true, false, {}, want), PICTURE_OK);
  for (const char* name : {"UI\\STORED.PCX", "UI\\PACKED.PCX"}) {
    ResHandle h = GetResource(name, 1, 0, 0);
    ASSERT_GE(h, 0) << name;
    EXPECT_EQ(dv::res_slot(h & 0x3FFF).mem, 0) << "nothing read before the first use";
    EXPECT_EQ(bitmap_of(h), want) << name;
    EXPECT_GT(dv::res_slot(h & 0x3FFF).mem, 0);
  }
  EXPECT_EQ(bitmap_of(GetResource("NATIVE.PCX", 1, 0, 0)), native);
  // Asked in the other order, each native bitmap is turned.
  EXPECT_EQ(bitmap_of(GetResource("COLUMNS.PCX", 1, 0, 0)), native);
}

TEST_F(PictureRes, LooseFilesLoadAtOnceAndFailuresStick) {
  auto px = sample_pixels();
  std::vector<host::Rgb> pal(256, {4, 5, 6});
  testkit::run("mkdir -p '" + path("UI") + "'");
  testkit::write_file(path("UI/LOOSE.PCX"), host::encode_pcx8(px.data(), 37, 21, 37, pal.data()));
  ResHandle h = GetResource("UI\\LOOSE.PCX", 0, 0, 1);
  ASSERT_GE(h, 0);
  EXPECT_GT(dv::res_slot(h & 0x3FFF).mem, 0);
  auto bmp = bitmap_of(h);
  BitmapHeader bh = read_bitmap_header(bmp.data());
  EXPECT_EQ(bh.width, 21);  // column order: the picture's height
  EXPECT_EQ(bh.height, 38);
  // Damaged, too large and missing pictures give -1.
  testkit::write_file(path("UI/BAD.PCX"), std::string(100, 'x'));
  EXPECT_EQ(GetResource("UI\\BAD.PCX", 0, 0, 0), -1);
  std::vector<uint8_t> big(128, 0);
  big[0] = 10, big[2] = 1, big[3] = 8, big[65] = 1;
  big[8] = 0xFF, big[9] = 0x7F;    // xmax 32767
  big[66] = 0x00, big[67] = 0x80;  // 32768 bytes per line
  testkit::write_file(path("UI/BIG.PCX"), big);
  EXPECT_EQ(GetResource("UI\\BIG.PCX", 0, 0, 0), -1);
  EXPECT_EQ(GetResource("UI\\NONE.PCX", 0, 0, 0), -1);
  // The damaged ones keep their reason; a missing one has none. With
  // logging off (no "[LOGCOMMENT]") nothing is written.
  EXPECT_STREQ(picture_fault("ui\\bad.pcx"), "the file of 100 bytes is shorter than a PCX header (128 bytes)");
  EXPECT_STREQ(picture_fault("UI\\BIG.PCX"),
               "its header makes it rows of 32768 bytes by 1, beyond the limit of 32767 a side");
  EXPECT_EQ(picture_fault("UI\\NONE.PCX"), nullptr);
  EXPECT_EQ(testkit::read_text(path("rand.log")), "");
}

// With the log on, a damaged loose picture is named with the reason, once
// however often it is asked for; once it loads, its fault is forgotten.
TEST_F(PictureRes, ADamagedLoosePictureIsLoggedOnceWithItsNameAndReason) {
  fVerbose = 1;
  auto px = sample_pixels();
  std::vector<host::Rgb> pal(256, {4, 5, 6});
  const std::vector<uint8_t> good = host::encode_pcx8(px.data(), 37, 21, 37, pal.data());
  testkit::run("mkdir -p '" + path("fonts") + "'");
  testkit::write_file(path("fonts/CUT.PCX"), std::vector<uint8_t>(good.begin(), good.begin() + 140));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetResource("fonts\\cut.pcx", 1, 0, 1), -1);
  EXPECT_EQ(testkit::read_text(path("rand.log")),
            "v Picture \"fonts\\cut.pcx\" not loaded: the file of 140 bytes ends before its 37 x 21 picture is "
            "full.\n");
  EXPECT_NE(picture_fault("FONTS\\CUT.PCX"), nullptr);
  testkit::write_file(path("fonts/CUT.PCX"), good);
  EXPECT_GE(GetResource("fonts\\cut.pcx", 1, 0, 1), 0);
  EXPECT_EQ(picture_fault("FONTS\\CUT.PCX"), nullptr);
}

// A picture wider than 3000 or taller than 4096 loads as a file of its own;
// inside an archive it means the archive is damaged, and the game ends with
// its message.
TEST_F(PictureRes, TheSizeLimitIsTheArchives) {
  std::vector<uint8_t> px(3002 * 2);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(1 + i % 191);
  std::vector<host::Rgb> pal(256, {4, 5, 6});
  const std::vector<uint8_t> wide = host::encode_pcx8(px.data(), 3002, 2, 3002, pal.data());
  testkit::write_file(path("WIDE.PCX"), wide);
  const auto bmp = bitmap_of(GetResource("WIDE.PCX", 1, 0, 0));
  ASSERT_EQ(bmp.size(), 10u + px.size());
  EXPECT_EQ(read_bitmap_header(bmp.data()).width, 3002);
  EXPECT_EQ(read_bitmap_header(bmp.data()).height, 2);
  EXPECT_TRUE(std::equal(px.begin(), px.end(), bmp.begin() + 10));
  std::vector<uint8_t> tall_px(4097, 9);
  const std::vector<uint8_t> tall = host::encode_pcx8(tall_px.data(), 1, 4097, 1, pal.data());
  testkit::write_file(path("TALL.PCX"), tall);
  EXPECT_EQ(read_bitmap_header(bitmap_of(GetResource("TALL.PCX", 1, 0, 0)).data()).height, 4097);
  for (const auto* file : {&wide, &tall}) {
    std::vector<uint8_t> out;
    try {
      picture_resource_to_bitmap(*file, 0, true, false, {}, out);
      ADD_FAILURE() << "no fatal error";
    } catch (const dv::FatalError& e) {
      EXPECT_STREQ(e.what(), "Resfile failed to decompress properly!\n");
    }
  }
}

TEST_F(PictureRes, AnOversizedPictureInAnArchiveEndsTheGame) {
  std::vector<uint8_t> big(128, 0);
  big[0] = 10, big[2] = 1, big[3] = 8, big[65] = 1;
  big[8] = 0xB9, big[9] = 0x0B;    // xmax 3001
  big[66] = 0xBA, big[67] = 0x0B;  // 3002 bytes per line
  using Pack = dv::ResWriteEntry::Pack;
  std::vector<dv::ResWriteEntry> entries = {{"BIG.PCX", big, 0, 0, Pack::Stored}};
  std::vector<uint8_t> archive;
  std::string why;
  ASSERT_TRUE(dv::build_res_archive(entries, archive, &why)) << why;
  testkit::run("mkdir -p '" + path("RESFILES") + "'");
  testkit::write_file(path("RESFILES/UI.RES"), archive);
  ASSERT_EQ(OpenResFile("UI.RES"), 0);
  const ResHandle h = GetResource("UI\\BIG.PCX", 1, 0, 0);
  ASSERT_GE(h, 0);  // listed: read on its first use
  try {
    MemDeref(h);
    FAIL() << "no fatal error";
  } catch (const dv::FatalError& e) {
    EXPECT_STREQ(e.what(), "Resfile failed to decompress properly!\n");
  }
}

TEST_F(PictureRes, LoosePicturesFollowTheLowMemorySwitches) {
  std::vector<uint8_t> px(16 * 4, 7);
  px[0] = 250;  // kind 10
  std::vector<host::Rgb> pal(256, {4, 5, 6});
  testkit::write_file(path("pic.pcx"), host::encode_pcx8(px.data(), 16, 4, 16, pal.data()));
  fHalfSizeBitmaps = 1;
  auto bmp = bitmap_of(GetResource("PIC.pcx", 0, 0, 0));
  ASSERT_EQ(bmp.size(), 10u + 8 * 2);
  EXPECT_EQ(read_bitmap_header(bmp.data()).kind, 5);
}

TEST_F(PictureRes, FlcAndWaveFilesLoadWhole) {
  std::vector<uint8_t> flc(200, 0xAB);
  dv::put_le32(flc.data(), 150);  // the stated size: the rest is not the movie's
  testkit::write_file(path("a.flc"), flc);
  ResHandle h = GetResource("A.FLC", 0, 0, 0);
  ASSERT_GE(h, 0);
  EXPECT_GE(MemSize(h), 150);  // blocks are rounded up a little
  EXPECT_LT(MemSize(h), 200);
  dv::put_le32(flc.data(), 201);  // more than there is
  testkit::write_file(path("b.flc"), flc);
  EXPECT_EQ(GetResource("b.flc", 0, 0, 0), -1);
  testkit::write_file(path("7.wav"), std::string("RIFF1234WAVE"));
  h = GetResource("7.WAV", 0, 0, 0);
  ASSERT_GE(h, 0);
  EXPECT_GE(MemSize(h), 12);
  EXPECT_EQ(std::memcmp(MemDeref(h), "RIFF1234WAVE", 12), 0);
}

TEST_F(PictureRes, DemoPicturesLoadFromTheirArchive) {
  copy_from_demo({"RESFILES/UI.RES"});
  ASSERT_EQ(OpenResFile("UI.RES"), 0);
  auto stored = bitmap_of(GetResource("UI\\DEMOST.PCX", 1, 0, 0));
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(bitmap_of(GetResource("UI\\DEMOPK.PCX", 1, 0, 0)), stored);
  BitmapHeader odd = read_bitmap_header(bitmap_of(GetResource("UI\\DEMOODD.PCX", 1, 0, 0)).data());
  EXPECT_EQ(odd.width, 38);
  EXPECT_EQ(odd.height, 21);
  BitmapHeader mark = read_bitmap_header(bitmap_of(GetResource("UI\\DEMOMARK.PCX", 0, 0, 0)).data());
  EXPECT_EQ(mark.kind, 10);
  EXPECT_EQ(mark.marker, 12);
  auto native = bitmap_of(GetResource("UI\\DEMONAT.PCX", 1, 0, 0));
  ASSERT_EQ(native.size(), 10u + 40 * 30);
  EXPECT_EQ(bitmap_of(GetResource("UI\\DEMOCOL.PCX", 1, 0, 0)), native);
}

}  // namespace

// Pictures by name: a loose file the resource table holds nothing of is
// decoded straight into its bitmap, and must come out exactly as the table's
// own loader gives it, for pictures large enough to take the mapped-file and
// large-buffer paths.
#include "ui/picture.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/resfile.h"
#include "testkit/testkit.h"

namespace {

class LoadPicture : public testkit::TempInstall {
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
  // What the resource table's loader gives for a name, copied out.
  static std::vector<uint8_t> through_table(const char* name, bool plain, bool columns) {
    const ResHandle h = GetResource(name, plain, 0, columns);
    if (h < 0) return {};
    const BitmapHeader* bm = dv::bitmap_of(h);
    std::vector<uint8_t> out;
    if (bm) {
      const auto* p = reinterpret_cast<const uint8_t*>(bm);
      out.assign(p, p + sizeof(BitmapHeader) + bitmap_pixel_count(bm));
    }
    MemRelease(h);
    return out;
  }
  static std::vector<uint8_t> bytes_of(const dv::Bitmap& b) { return {b.bytes().begin(), b.bytes().end()}; }
  static bool table_holds(const char* name) {
    int slot = -1, archive = -1;
    return FindResSlot(name, FindResExtension(name), &slot, &archive, 1) == 0;
  }
};

TEST_F(LoadPicture, LooseFilesDecodeStraightIntoTheBitmapAsTheTableWouldGiveThem) {
  // ImageMagick's own PCX writer: 1301 x 901 (1.2 MB of pixels), noisy
  // enough that the file is large.
  testkit::run("mkdir -p '" + path("MAP") + "'");
  const std::string big = path("MAP/BIG.PCX");
  std::string out;
  ASSERT_EQ(testkit::run("convert -size 1301x901 -seed 7 plasma:fractal -colors 250 -type Palette PCX:'" + big +
                             "' && convert '" + big + "' -depth 8 rgb:'" + path("big.rgb") + "'",
                         &out),
            0)
      << out;
  const auto file = testkit::read_file(big);
  ASSERT_GT(file.size(), 64u * 1024);
  const auto rgb = testkit::read_file(path("big.rgb"));
  ASSERT_EQ(rgb.size(), 1301u * 901 * 3);

  // Each way of asking under its own name: the table keeps the first load
  // of a name whatever it was asked with.
  const struct {
    const char* name;
    bool plain, columns;
  } cases[] = {
      {"MAP\\BIG0.PCX", true, false},
      {"MAP\\BIG1.PCX", false, false},
      {"MAP\\BIG2.PCX", true, true},
      {"MAP\\BIG3.PCX", false, true},
  };
  for (const auto& c : cases) {
    std::string copy = c.name;
    copy[3] = '/';
    testkit::write_file(path(copy), file);
    const dv::Bitmap b = dv::load_picture(c.name, c.plain, c.columns);
    ASSERT_TRUE(b) << c.name;
    EXPECT_FALSE(table_holds(c.name)) << c.name << ": no block of the pool for it";
    const std::vector<uint8_t> want = through_table(c.name, c.plain, c.columns);
    ASSERT_FALSE(want.empty()) << c.name;
    EXPECT_TRUE(bytes_of(b) == want) << c.name;
    // Once the table holds it, the bitmap is copied from there.
    EXPECT_TRUE(table_holds(c.name)) << c.name;
    EXPECT_TRUE(bytes_of(dv::load_picture(c.name, c.plain, c.columns)) == want) << c.name;
  }

  // The plain rows, through the file's palette, are what ImageMagick sees.
  PcxInfo info;
  ASSERT_EQ(pcx_read_header(file, info), PICTURE_OK);
  const dv::Bitmap b = dv::load_picture("MAP\\BIG.PCX", true, false);
  ASSERT_EQ(b.width(), info.bytes_per_line);
  ASSERT_EQ(b.height(), 901);
  const uint8_t* pal = file.data() + file.size() - 768;
  int mismatches = 0, pad = 0;
  for (int y = 0; y < 901; ++y) {
    const uint8_t* row = b.pixels() + static_cast<size_t>(y) * b.width();
    for (int x = 0; x < 1301; ++x)
      if (std::memcmp(pal + row[x] * 3, &rgb[(static_cast<size_t>(y) * 1301 + x) * 3], 3) != 0) ++mismatches;
    for (int x = 1301; x < b.width(); ++x) pad += row[x] != 0;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(pad, 0) << "pad bytes are 0";
}

TEST_F(LoadPicture, MissingOrDamagedLooseFilesGiveAnEmptyBitmap) {
  testkit::run("mkdir -p '" + path("UI") + "'");
  EXPECT_FALSE(dv::load_picture("UI\\NONE.PCX", true, false));
  EXPECT_FALSE(dv::load_picture("UI\\NONE.PCX", true, false)) << "asked again";
  // A header promising more rows than the data holds.
  std::vector<uint8_t> cut(128 + 10, 0);
  cut[0] = 10, cut[1] = 5, cut[2] = 1, cut[3] = 8, cut[65] = 1;
  cut[8] = 99, cut[10] = 99, cut[66] = 100;
  testkit::write_file(path("UI/CUT.PCX"), cut);
  EXPECT_FALSE(dv::load_picture("UI\\CUT.PCX", true, false));
}

}  // namespace

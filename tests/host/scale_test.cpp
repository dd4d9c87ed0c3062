/*
 * Checks how a 640 x 480 frame of palette indices is fitted into a target of another size and
 * scaled. The rectangle from fit_frame feeds target_to_frame, scale_rows_32 and target_rows, so
 * the tests hold all four to one geometry. The last test draws with scale_rows_32 and checks the
 * drawn pixels through target_to_frame, so the two must round alike.
 */
#include "host/scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host.h"

namespace {

// The smaller ratio decides: 1400 x 1100 gives 2.1875 across and about 2.29 down, so the picture
// is 1400 x 1050 with 25 rows above it. The field whole holds the scale if it is an integer, else
// 0, as for the half size at 320 x 480.
TEST(FrameFit, LargestPictureOfTheFramesAspectCentred) {
  struct Case {
    int w, h;
    host::FrameFit want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480, 1}},
      {1280, 960, {0, 0, 1280, 960, 2}},
      {1400, 1100, {0, 25, 1400, 1050, 0}},
      {1920, 1080, {240, 0, 1440, 1080, 0}},
      {2000, 1440, {40, 0, 1920, 1440, 3}},
      {320, 480, {0, 120, 320, 240, 0}},
      {0, 480, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    host::FrameFit f = host::fit_frame(c.w, c.h);
    EXPECT_EQ(f.x, c.want.x);
    EXPECT_EQ(f.y, c.want.y);
    EXPECT_EQ(f.w, c.want.w);
    EXPECT_EQ(f.h, c.want.h);
    EXPECT_EQ(f.whole, c.want.whole);
  }
}

TEST(FrameFit, TargetPixelsMapToTheFramePixelShownThere) {
  // 1920 x 1080: the picture is 1440 x 1080 from x 240 (scale 2.25).
  host::FrameFit f = host::fit_frame(1920, 1080);
  int x, y;
  host::target_to_frame(f, 240, 0, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  host::target_to_frame(f, 240 + 1439, 1079, x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  // The division truncates: 812 * 480 / 1080 is about 360.9 and gives row 360.
  host::target_to_frame(f, 240 + 702, 812, x, y);
  EXPECT_EQ(x, 702 * 640 / 1440);
  EXPECT_EQ(y, 812 * 480 / 1080);
  host::target_to_frame(f, 10, 5, x, y);  // left of the picture: its edge
  EXPECT_EQ(x, 0);
}

// Each target pixel of the picture shows the frame pixel that maps to it, the
// borders stay as they were, and writing only some rows touches only theirs.
TEST(FrameFit, ScaledRowsShowTheFrame) {
  std::vector<uint8_t> frame(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame[y * 640 + x] = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
  uint32_t lut[256];
  // The entries are all distinct, so a wrong index shows, and none equals the 0xABABABAB that
  // marks an untouched pixel.
  for (int i = 0; i < 256; ++i) lut[i] = 0x01000000u * 0x80 + i;
  for (auto [w, h] : {std::pair{1280, 960}, std::pair{1400, 1100}, std::pair{640, 480}, std::pair{700, 500}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    const host::FrameFit f = host::fit_frame(w, h);
    // Rows lie 12 bytes further apart than their pixels need, so stepping by the width instead of
    // the pitch would misplace them.
    const int pitch = w * 4 + 12;
    std::vector<uint8_t> target(size_t(pitch) * h, 0xAB);
    host::scale_rows_32(frame.data(), lut, target.data(), pitch, f, 0, 480);
    for (int ty = 0; ty < h; ++ty)
      for (int tx = 0; tx < w; ++tx) {
        uint32_t got;
        std::memcpy(&got, &target[size_t(ty) * pitch + tx * 4], 4);
        const bool inside = tx >= f.x && tx < f.x + f.w && ty >= f.y && ty < f.y + f.h;
        if (!inside) {
          ASSERT_EQ(got, 0xABABABABu) << tx << "," << ty;
          continue;
        }
        int fx, fy;
        host::target_to_frame(f, tx, ty, fx, fy);
        ASSERT_EQ(got, lut[frame[fy * 640 + fx]]) << tx << "," << ty;
      }
    // Rows 100..120 only.
    std::vector<uint8_t> part(size_t(pitch) * h, 0xAB);
    host::scale_rows_32(frame.data(), lut, part.data(), pitch, f, 100, 120);
    int y0, y1;
    host::target_rows(f, 100, 120, y0, y1);
    for (int ty = 0; ty < h; ++ty) {
      // The range is half open: at 1280 x 960, frame rows 100 to 119 fill target rows 200 to 239.
      // These must match the full draw byte for byte.
      const bool covered = ty >= y0 && ty < y1;
      const bool same =
          std::memcmp(&part[size_t(ty) * pitch + f.x * 4], &target[size_t(ty) * pitch + f.x * 4], size_t(f.w) * 4) == 0;
      if (covered)
        ASSERT_TRUE(same) << ty;
      else
        ASSERT_EQ(part[size_t(ty) * pitch + f.x * 4], 0xAB) << ty;
    }
  }
}

}  // namespace

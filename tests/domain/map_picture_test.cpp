// The realm map picture decoded by bands of rows: whatever the order of the
// changes and of the rows first shown, every pixel ends as on the picture
// decoded whole and changed at once.
#include "domain/map_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"

namespace {

constexpr int kW = 50, kH = 200;

std::vector<uint8_t> noise_pcx() {
  std::vector<uint8_t> px(size_t(kW) * kH);
  uint32_t r = 7;
  for (size_t i = 0; i < px.size(); ++i) {
    r = r * 1103515245u + 12345u;
    // Stretches of one colour and single pixels, so both runs and literals.
    px[i] = (r >> 28) < 5 && i > 0 ? px[i - 1] : uint8_t(r >> 20);
  }
  std::vector<host::Rgb> pal(256, {0, 0, 0});
  return host::encode_pcx8(px.data(), kW, kH, kW, pal.data());
}

// A change that reads what it changes, so its order matters: on rows
// [y0, y1), every pixel of the row's columns from x0 on is mixed with c.
MapPicture::Change mix(int y0, int y1, int x0, uint8_t c) {
  return [=](uint8_t* px, int width, int r0, int r1) {
    EXPECT_GE(r0, y0);
    EXPECT_LE(r1, y1);
    for (int y = r0; y < r1; ++y)
      for (int x = x0; x < width; ++x) {
        uint8_t& p = px[size_t(y) * width + x];
        p = uint8_t(p * 3 + c + y);
      }
  };
}

struct Step {
  bool show;  // rows shown, else a change
  int y0, y1, x0;
  uint8_t c;
};

TEST(MapPicture, BandsShownInAnyOrderEndAsTheWholePictureChangedAtOnce) {
  const auto file = noise_pcx();
  std::vector<uint8_t> decoded;
  ASSERT_EQ(pcx_to_bitmap(file, true, false, {}, decoded), PICTURE_OK);
  const std::vector<std::vector<Step>> runs = {
      {{false, 10, 150, 3, 1},
       {true, 60, 70, 0, 0},
       {false, 0, 200, 0, 2},
       {true, 180, 200, 0, 0},
       {false, 65, 66, 10, 3},
       {false, 31, 33, 0, 4}},
      {{true, 0, 1, 0, 0},
       {false, 0, 200, 0, 5},
       {false, 20, 120, 7, 6},
       {true, 100, 101, 0, 0},
       {false, 95, 105, 0, 7}},
      {{false, -40, 400, 0, 8}, {false, 199, 200, 0, 9}},
  };
  for (size_t n = 0; n < runs.size(); ++n) {
    MapPicture whole, bands;
    whole = dv::Bitmap::from_bytes(PictureBytes(decoded.begin(), decoded.end()));
    PcxRowBands b;
    ASSERT_EQ(b.open(PictureBytes(file.begin(), file.end())), PICTURE_OK);
    bands.take_bands(std::move(b));
    ASSERT_TRUE(bands);
    EXPECT_EQ(bands.width(), whole.width());
    EXPECT_EQ(bands.height(), whole.height());
    EXPECT_FALSE(bands.settled());
    for (const Step& s : runs[n]) {
      for (MapPicture* m : {&whole, &bands}) {
        if (s.show)
          m->rows(s.y0, s.y1);
        else
          m->change(s.y0, s.y1, mix(std::max(s.y0, 0), std::min(s.y1, kH), s.x0, s.c));
      }
      if (s.show) {
        // The rows shown are final already.
        const size_t a = size_t(s.y0) * kW, e = size_t(s.y1) * kW;
        const uint8_t* got = bands.rows(s.y0, s.y1);
        const uint8_t* want = whole.rows(s.y0, s.y1);
        for (size_t i = a; i < e; ++i) ASSERT_EQ(got[i], want[i]) << "run " << n << " byte " << i;
      }
    }
    // Changes waiting for rows nobody showed are made.
    bands.settle_changes();
    const uint8_t* got = bands.rows(0, kH);
    const uint8_t* want = whole.rows(0, kH);
    EXPECT_TRUE(bands.settled());
    for (size_t i = 0; i < size_t(kW) * kH; ++i) ASSERT_EQ(got[i], want[i]) << "run " << n << " byte " << i;
  }
}

TEST(MapPicture, ManyChangesOnRowsNeverShownStayInOrder) {
  const auto file = noise_pcx();
  std::vector<uint8_t> decoded;
  ASSERT_EQ(pcx_to_bitmap(file, true, false, {}, decoded), PICTURE_OK);
  MapPicture whole, bands;
  whole = dv::Bitmap::from_bytes(PictureBytes(decoded.begin(), decoded.end()));
  PcxRowBands b;
  ASSERT_EQ(b.open(PictureBytes(file.begin(), file.end())), PICTURE_OK);
  bands.take_bands(std::move(b));
  for (int i = 0; i < 3000; ++i)
    for (MapPicture* m : {&whole, &bands})
      m->change(i % kH, i % kH + 40, mix(i % kH, std::min(i % kH + 40, kH), i % 7, uint8_t(i)));
  const uint8_t* got = bands.rows(0, kH);
  const uint8_t* want = whole.rows(0, kH);
  for (size_t i = 0; i < size_t(kW) * kH; ++i) ASSERT_EQ(got[i], want[i]) << "byte " << i;
}

}  // namespace

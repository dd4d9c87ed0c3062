// Colour maths, shade and blend tables: the rows' rules on the demo
// palette, the light rows against an HLS reference, and the table files.
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "engine3d/shade.h"
#include "platform/display.h"
#include "platform/log.h"
#include "testkit/testkit.h"
#include "ui/colour_tables.h"

namespace {

std::vector<Rgb8> demo_palette() {
  const std::vector<uint8_t> col = testkit::read_file(testkit::demo_dir() + "/graphics/default.col");
  std::vector<Rgb8> pal(256);
  if (col.size() < 8 + 768) return pal;
  for (int i = 0; i < 256; ++i) pal[i] = {col[8 + 3 * i], col[9 + 3 * i], col[10 + 3 * i]};
  return pal;
}

struct Tables {
  std::vector<Rgb8> pal = demo_palette();
  std::vector<uint8_t> shade = std::vector<uint8_t>(SHADE_TABLE_BYTES);
  std::vector<uint8_t> blend = std::vector<uint8_t>(BLEND_TABLE_BYTES);
  Tables() {
    dv::build_shade_table(pal.data(), shade.data());
    dv::build_blend_table(pal.data(), blend.data());
  }
  const uint8_t* row(int r) const { return shade.data() + r * 256; }
};
const Tables& tables() {
  static Tables t;
  return t;
}

int dist2(Rgb8 a, double r, double g, double b) {
  const double dr = a.r - r, dg = a.g - g, db = a.b - b;
  return static_cast<int>(dr * dr + dg * dg + db * db);
}

// An HLS lightness scaling written independently: the colour's lightness
// (max + min) / 2 scaled by k with hue and saturation kept.
void reference_shade(Rgb8 c, double k, double out[3]) {
  const double r = c.r / 256.0, g = c.g / 256.0, b = c.b / 256.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2, nl = l * k;
  if (mx == mn) {
    out[0] = out[1] = out[2] = std::floor(nl * 256);
    return;
  }
  const double s = l <= 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (2 - mx - mn);
  // Keep hue and saturation: scale the chroma the way HLS does.
  const double c2 = (1 - std::abs(2 * nl - 1)) * s, c1 = (1 - std::abs(2 * l - 1)) * s;
  const double f = c1 > 0 ? c2 / c1 : 0;
  const double mid = (mx + mn) / 2;
  const double v[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) out[i] = std::floor((nl + (v[i] - mid) * f) * 256);
}

TEST(ShadeTable, RowsKeepTheirFixedEntries) {
  const Tables& t = tables();
  for (int c = 0; c < 256; ++c) EXPECT_EQ(t.row(0)[c], c);
  for (int r = 1; r < ODD_GREY_FIRST_ROW; ++r) {
    EXPECT_EQ(t.row(r)[0], 0) << r;  // black stays black (and transparent)
    for (int c = 1; c < 248; ++c) ASSERT_NE(t.row(r)[c], 0) << "row " << r << " colour " << c;
  }
  auto keeps_fixed = [&](int r) {
    for (int c = 248; c < 256; ++c)
      if (t.row(r)[c] != c) return false;
    return true;
  };
  for (int r = 1; r < 32; ++r) EXPECT_TRUE(keeps_fixed(r)) << r;
  for (int r = RED_FIRST_ROW; r < SHADE_TABLE_ROWS; ++r) EXPECT_TRUE(keeps_fixed(r)) << r;
  // Odd grey: even entries black, odd ones as the grey row.
  for (int i = 0; i < 32; ++i)
    for (int c = 1; c < 248; ++c) {
      const uint8_t odd = t.row(ODD_GREY_FIRST_ROW + i)[c], grey = t.row(GREY_FIRST_ROW + i)[c];
      // The grey rows had their zeros made 1; the odd grey rows keep them.
      if (c & 1)
        EXPECT_TRUE(odd == grey || (grey == 1 && odd == 0)) << i << " " << c;
      else
        EXPECT_EQ(odd, 0);
    }
}

TEST(ShadeTable, RemapGroupsRecolourTheirTwoRanges) {
  const Tables& t = tables();
  for (int g = 0; g < cREMAP_GROUPS; ++g)
    for (int j : {0, 1, 17, 31}) {
      const uint8_t* row = t.row(67 + 32 * g + j);
      const uint8_t* light = t.row(j);
      for (int c = 0; c < 256; ++c) {
        if (c >= 56 && c < 104) continue;
        EXPECT_EQ(row[c], light[c]);
      }
      for (int n = 0; n < 24; ++n) {
        EXPECT_EQ(row[56 + n], light[std::max(1, RemapPairs[g].first + n)]);
        EXPECT_EQ(row[80 + n], light[std::max(1, RemapPairs[g].second + n)]);
      }
    }
  // Group 15 (-7, -7): nine entries of each range to entry 1, the rest to 2..16.
  const uint8_t* row = t.row(67 + 32 * 15 + 5);
  for (int n = 0; n < 24; ++n) {
    EXPECT_EQ(row[56 + n], t.row(5)[n < 9 ? 1 : n - 7]);
    EXPECT_EQ(row[80 + n], t.row(5)[n < 9 ? 1 : n - 7]);
  }
}

// Each light row entry is as close to the HLS-shaded colour as the
// palette allows (within a small colour distance of the best entry).
TEST(ShadeTable, LightRowsFollowAnHlsReference) {
  const Tables& t = tables();
  int worst = 0;
  for (int i = 1; i < 32; ++i)
    for (int c = 1; c < 248; ++c) {
      double want[3];
      reference_shade(t.pal[c], 1 - i / 32.0, want);
      int best = INT32_MAX, best_k = 0;
      for (int k = 0; k < 248; ++k)
        if (dist2(t.pal[k], want[0], want[1], want[2]) < best)
          best = dist2(t.pal[k], want[0], want[1], want[2]), best_k = k;
      // Black shades to entry 1, never to the transparent colour 0.
      if (best_k == 0) {
        EXPECT_EQ(t.row(i)[c], 1);
        continue;
      }
      int got = dist2(t.pal[t.row(i)[c]], want[0], want[1], want[2]);
      // Entry 1 also stands for a black that shading turned into 1.
      if (t.row(i)[c] == 1) got = std::min(got, dist2(t.pal[0], want[0], want[1], want[2]));
      worst = std::max(worst, got - best);
    }
  EXPECT_LE(worst, 3 * 4 * 4);  // a few units per component
  // The palette's lightest grey (entry 1) shades to darker greys.
  for (int i = 1; i < 32; ++i) EXPECT_LE(t.pal[t.row(i)[1]].r, t.pal[1].r);
  EXPECT_LT(t.pal[t.row(31)[1]].r, 20);
  // Red rows keep red and lose green and blue.
  const uint8_t white_red = t.row(RED_FIRST_ROW)[1];
  EXPECT_GT(t.pal[white_red].r, t.pal[white_red].g);
}

TEST(ShadeTable, HlsConversionsAndNearestColours) {
  double h, s, l, r, g, b;
  rgb_to_hls(1, 0, 0, &h, &s, &l);
  EXPECT_DOUBLE_EQ(h, 0);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(l, 0.5);
  rgb_to_hls(0, 0, 1, &h, &s, &l);
  EXPECT_DOUBLE_EQ(h, 240);
  rgb_to_hls(0.2, 0.6, 0.4, &h, &s, &l);
  hls_to_rgb(h, s, l, &r, &g, &b);
  EXPECT_NEAR(r, 0.2, 1e-9);
  EXPECT_NEAR(g, 0.6, 1e-9);
  EXPECT_NEAR(b, 0.4, 1e-9);
  hls_to_rgb(0, 0, 0.3, &r, &g, &b);
  EXPECT_DOUBLE_EQ(r, 0.3);
  EXPECT_DOUBLE_EQ(hls_value(0, 1, 420), 1);  // 60 after wrapping
  // Exactly between two palette colours: the lower index.
  std::vector<Rgb8> pal(256, {200, 200, 200});
  pal[3] = {10, 10, 10};
  pal[9] = {20, 10, 10};
  std::vector<Rgb8> tri(256, {15, 10, 10});
  tri[1] = {250, 250, 250};  // entries 248..255 are never chosen
  pal[250] = {250, 250, 250};
  std::vector<uint8_t> out(256);
  nearest_colours(tri.data(), pal.data(), out.data());
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 0);
}

TEST(BlendTable, SixtyFortyMix) {
  const Tables& t = tables();
  for (int a : {1, 40, 100, 247, 255})
    for (int b : {0, 31, 77, 200}) {
      const Rgb8 pa = t.pal[a], pb = t.pal[b];
      const double m[3] = {double((pa.r * 60 + pb.r * 40) / 100), double((pa.g * 60 + pb.g * 40) / 100),
                           double((pa.b * 60 + pb.b * 40) / 100)};
      int best = INT32_MAX;
      for (int k = 0; k < 248; ++k) best = std::min(best, dist2(t.pal[k], m[0], m[1], m[2]));
      EXPECT_EQ(dist2(t.pal[t.blend[a * 256 + b]], m[0], m[1], m[2]), best);
    }
  for (int b = 0; b < 256; ++b) EXPECT_EQ(t.blend[b], 0);  // row 0 is not computed
}

class ShadeFiles : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"graphics/default.col"});
    load_palette("default");
  }
  void TearDown() override {
    use_formula_colour_tables();
    TempInstall::TearDown();
  }
  std::string fatal() {
    try {
      init_shade_table("default");
    } catch (const dv::FatalError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(ShadeFiles, BuiltOnceThenRead) {
  EXPECT_EQ(fatal(), "");
  EXPECT_EQ(testkit::read_file(path("graphics/default.shd")), tables().shade);
  EXPECT_EQ(testkit::read_file(path("graphics/default.ant")), tables().blend);
  EXPECT_EQ(ShadeTable, ShadeTableData);
  EXPECT_EQ(BlendTable, BlendTableData);
  // A present file of the right size is used as it is.
  std::vector<uint8_t> odd(SHADE_TABLE_BYTES, 7);
  testkit::write_file(path("graphics/default.shd"), odd);
  EXPECT_EQ(fatal(), "");
  EXPECT_EQ(ShadeTableData[1000], 7);
  // A short one is rebuilt and written again.
  testkit::write_file(path("graphics/default.shd"), std::vector<uint8_t>(1000, 7));
  testkit::write_file(path("graphics/default.ant"), std::vector<uint8_t>(10, 7));
  EXPECT_EQ(fatal(), "");
  EXPECT_EQ(testkit::read_file(path("graphics/default.shd")), tables().shade);
  EXPECT_EQ(testkit::read_file(path("graphics/default.ant")), tables().blend);  // nothing of the short file kept
  EXPECT_EQ(std::memcmp(ShadeTableData, tables().shade.data(), SHADE_TABLE_BYTES), 0);
}

TEST_F(ShadeFiles, TablesThatCannotBeWrittenAreFatal) {
  // A folder where the temporary file would go: the file cannot be created.
  ASSERT_EQ(::mkdir(path("graphics/default.shd.tmp~").c_str(), 0755), 0);
  EXPECT_EQ(fatal(), "Unable to write shade table file.");
  ASSERT_EQ(::rmdir(path("graphics/default.shd.tmp~").c_str()), 0);
  ASSERT_EQ(::mkdir(path("graphics/default.ant.tmp~").c_str(), 0755), 0);
  EXPECT_EQ(fatal(), "Unable to write anti-alias table file.");
  EXPECT_EQ(testkit::read_file(path("graphics/default.shd")).size(), size_t(SHADE_TABLE_BYTES));
  EXPECT_TRUE(testkit::read_file(path("graphics/default.ant")).empty());
}

}  // namespace

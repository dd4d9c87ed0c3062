// The texture cache: kinds, the missing-texture log, the 200-name limit,
// sky names and pictures, animated flats, switch pairs and the low-memory
// names.
#include <cstring>

#include "host/host.h"
#include "level_fixture.h"
#include "platform/app.h"
#include "platform/bitmap_header.h"
#include "platform/resfile.h"

namespace {

class Textures : public LevelFixture {
 protected:
  void TearDown() override {
    fQuarterSizeBitmaps = 0;
    fHalfSizeBitmaps = 0;
    LevelFixture::TearDown();
  }
  void picture(const std::string& name, int w, int h, uint8_t fill, uint8_t top_left) {
    std::vector<uint8_t> px(size_t(w) * h, fill);
    px[0] = top_left;
    std::vector<host::Rgb> pal(256, {1, 2, 3});
    ASSERT_TRUE(host::write_pcx8(path("TEXTURES/" + name + ".pcx"), px.data(), w, h, w, pal.data()));
  }
  std::string errfile() { return testkit::read_text(path("errfile.err")); }
};

TEST_F(Textures, NamesIndexesAndKinds) {
  int st = -1;
  EXPECT_EQ(get_texture("-", &st), 0);
  EXPECT_EQ(st, TEXSTAT_NONE);
  EXPECT_EQ(get_floor_texture("-"), 0);
  EXPECT_EQ(cntTextures, 0);
  // The first texture loaded also receives index 0.
  EXPECT_EQ(get_texture("brikc101", &st), 0);
  EXPECT_EQ(st, TEXSTAT_LOADED);
  EXPECT_EQ(get_texture("BRIKC101", &st), 0);
  EXPECT_EQ(st, TEXSTAT_CACHED);
  EXPECT_EQ(get_texture("BRIKC101XYZ", &st), 0);  // only 8 characters count
  EXPECT_EQ(cntTextures, 1);
  const TextureEntry& wall = TextureCache[0];
  EXPECT_STREQ(wall.name, "BRIKC101");
  EXPECT_EQ(wall.height, 128);
  EXPECT_EQ(wall.width, 64);
  EXPECT_EQ(wall.kind, TEX_PLAIN);
  EXPECT_EQ(wall.scaleKind, 5);
  EXPECT_EQ(wall.animSource, -1);
  EXPECT_EQ(MemGetAttr(wall.picture) & MEM_CLASS_MASK, MEM_CLASS2);
  // Column order: the first column holds the picture's left column.
  const auto* p = static_cast<const uint8_t*>(MemDeref(wall.picture));
  ASSERT_NE(p, nullptr);
  const BitmapHeader h = read_bitmap_header(p);
  EXPECT_EQ(h.width, 128);
  EXPECT_EQ(h.height, 64u);

  EXPECT_EQ(get_texture("GRATE01", &st), 1);
  EXPECT_EQ(TextureCache[1].kind, TEX_TRANSPARENT);
  const int32_t grass = get_floor_texture("f_gras01");
  EXPECT_EQ(TextureCache[grass].kind, TEX_OUTDOOR_FLAT);
  EXPECT_EQ(TextureCache[grass].animFrame, -1);
  EXPECT_EQ(TextureCache[grass].height, 64);
  EXPECT_EQ(TextureCache[get_floor_texture("F_DNGC01")].kind, TEX_PLAIN);
  EXPECT_EQ(get_floor_texture("F_GRAS01"), grass);
  // Sky names anywhere in the name, walls and flats alike, without a file.
  const int32_t sky = get_texture("XSKYWALL", &st);
  EXPECT_EQ(st, TEXSTAT_SKY);
  EXPECT_EQ(TextureCache[sky].kind, TEX_SKY);
  EXPECT_EQ(TextureCache[sky].height, 220);
  EXPECT_EQ(TextureCache[sky].picture, -1);
  const int32_t sky_flat = get_floor_texture("F_SKY1");
  EXPECT_EQ(TextureCache[sky_flat].kind, TEX_SKY);
  EXPECT_TRUE(errfile().empty());
}

TEST_F(Textures, MissingTexturesAreLoggedOnceAndGetTheGenericPictures) {
  // A generic wall is never see-through, whatever its first texel.
  picture("genwall", 64, 96, 9, 0);
  int st = -1;
  const int32_t a = get_texture("NOSUCH01", &st);
  EXPECT_EQ(st, TEXSTAT_GENERIC);
  EXPECT_EQ(get_texture("nosuch01", &st), a);
  EXPECT_EQ(st, TEXSTAT_CACHED);
  const int32_t f = get_floor_texture("F_NONE");
  EXPECT_EQ(errfile(),
            "Texture not found:NOSUCH01 - Generic texture assigned\n"
            "Texture not found:F_NONE - Generic texture assigned\n");
  EXPECT_EQ(TextureCache[a].kind, TEX_PLAIN);
  EXPECT_EQ(TextureCache[a].height, 96);
  EXPECT_EQ(TextureCache[f].height, 64);
  // A flat that is not square counts as missing.
  picture("F_LONG", 64, 32, 9, 9);
  const int32_t l = get_floor_texture("F_LONG");
  EXPECT_EQ(TextureCache[l].height, 64);
  EXPECT_EQ(TextureCache[l].width, 64);
  EXPECT_NE(errfile().find("Texture not found:F_LONG"), std::string::npos);
  // Without the generic wall a missing wall is fatal.
  free_textures();
  dv::res_clear_table();
  std::remove(path("TEXTURES/genwall.pcx").c_str());
  try {
    get_texture("NOSUCH03", &st);
    FAIL();
  } catch (const dv::FatalError& e) {
    EXPECT_STREQ(e.what(), "Unable to load texture TEXTURES\\genwall.pcx in get_texture\n");
  }
}

TEST_F(Textures, TheTwoHundredAndFirstNameIsFatal) {
  int st = 0;
  for (int i = 0; i < 199; ++i) get_texture(("SKYW" + std::to_string(i)).c_str(), &st);
  EXPECT_EQ(get_floor_texture("F_SKY2"), 199);  // the 200th
  try {
    get_floor_texture("F_DNGC01");
    FAIL();
  } catch (const dv::FatalError& e) {
    EXPECT_STREQ(e.what(), "Exceeded MAX_TEXTURES in get_floor_texture");
  }
  EXPECT_EQ(cntTextures, 200);
  EXPECT_EQ(get_texture("SKYW7", &st), 7);  // known names still found
  try {
    get_texture("BRIKC101", &st);
    FAIL();
  } catch (const dv::FatalError& e) {
    EXPECT_STREQ(e.what(), "Exceeded MAX_TEXTURES in get_texture");
  }
}

TEST_F(Textures, SwitchPairsAndFreeing) {
  preload_switch_textures();
  EXPECT_EQ(cntTextures, 6);
  EXPECT_EQ(SwitchTextures[0][0], 0);
  EXPECT_EQ(SwitchTextures[0][1], 1);
  EXPECT_EQ(SwitchTextures[2][1], 5);
  const MemHandle pic = TextureCache[0].picture;
  free_textures();
  EXPECT_EQ(cntTextures, 0);
  EXPECT_EQ(TextureCache[0].picture, -1);
  EXPECT_EQ(MemGetAttr(pic) & MEM_CLASS_MASK, 0);
  EXPECT_EQ(SwitchTextures[0][1], 1);  // kept until the next load of the name
  int st = 0;
  EXPECT_EQ(get_texture("GRATE01", &st), 0);
  EXPECT_EQ(get_texture("BRIKCSW2", &st), 1);
  EXPECT_EQ(SwitchTextures[0][1], 1);
  EXPECT_EQ(get_texture("BRIKESW2", &st), 2);
  EXPECT_EQ(SwitchTextures[1][1], 2);
}

TEST_F(Textures, AnimatedWaterShowsItsFourFramesInTurn) {
  const int32_t w = get_floor_texture("F_WATR01");
  const TextureEntry& e = TextureCache[w];
  ASSERT_GT(e.animSource, 0);
  ASSERT_GT(e.picture, 0);
  EXPECT_EQ(e.height, 128);
  EXPECT_EQ(e.scaleKind, 10);
  EXPECT_EQ(e.animFrame, 0);
  const auto* src = static_cast<const uint8_t*>(MemDeref(e.animSource)) + BITMAP_HEADER_SIZE;
  // The source in column order: 256 columns of 256 texels.
  auto texel = [&](int x, int y) { return src[size_t(x) * 256 + y]; };
  const int ox[4] = {0, 0, 128, 128}, oy[4] = {0, 128, 0, 128};
  for (int step = 0; step < 5; ++step) {
    const int f = step % 4;
    animate_flat(w);
    const auto* dst = static_cast<const uint8_t*>(MemDeref(e.picture)) + BITMAP_HEADER_SIZE;
    bool same = true;
    for (int x = 0; x < 128; x += 7)
      for (int y = 0; y < 128; y += 5) same = same && dst[size_t(x) * 128 + y] == texel(ox[f] + x, oy[f] + y);
    EXPECT_TRUE(same) << "frame " << f;
    EXPECT_EQ(e.animFrame, (f + 1) % 4);
  }
  // Half-size memory: 64 x 64 frame buffers of kind 5.
  free_textures();
  fHalfSizeBitmaps = 1;
  dv::res_clear_table();
  install_ant_resource_type();
  const int32_t small = get_floor_texture("F_WATR02");  // no picture of its own: a still generic flat
  EXPECT_EQ(TextureCache[small].animSource, -1);
  EXPECT_NE(errfile().find("F_WATR02"), std::string::npos);
  const int32_t again = get_floor_texture("F_WATR01");
  EXPECT_EQ(TextureCache[again].height, 64);
  EXPECT_EQ(TextureCache[again].scaleKind, 5);
  // A source smaller than four frames is refused.
  picture("F_LAVA01", 64, 64, 40, 40);
  const int32_t lava = get_floor_texture("F_LAVA01");
  EXPECT_EQ(TextureCache[lava].animSource, -1);
  EXPECT_EQ(TextureCache[lava].animFrame, -1);
}

TEST_F(Textures, SkyPicturesDefaultAndFromThePanorama) {
  load_sky_textures();
  EXPECT_STREQ(SkyPictures[0].name, "BACK01A");
  EXPECT_STREQ(SkyPictures[9].name, "BACK01A");
  EXPECT_STREQ(SkyPictures[10].name, "BACK01Z");
  EXPECT_STREQ(SkyPictures[11].name, "BACK01X");
  EXPECT_EQ(SkyPictures[0].width, 256);
  EXPECT_EQ(SkyPictures[0].height, 256);
  free_textures();
  // Ten names: 10 and 11 from the tenth with its last letter replaced; an
  // absent entry gives the default and keeps the remembered name.
  for (const char* n : {"SKYA1", "SKYB1", "SKYC1", "SKYCZ", "SKYCX"}) picture(n, 256, 256, 7, 7);
  std::vector<std::string> list = {"SKYA1", "", "SKYB1", "SKYA1", "SKYA1", "SKYA1", "SKYA1", "SKYA1", "SKYC1", ""};
  set_panorama_list(&list);
  load_sky_textures();
  EXPECT_STREQ(SkyPictures[1].name, "BACK01A");
  EXPECT_STREQ(SkyPictures[2].name, "SKYB1");
  EXPECT_STREQ(SkyPictures[9].name, "BACK01A");
  EXPECT_STREQ(SkyPictures[10].name, "SKYCZ");
  EXPECT_STREQ(SkyPictures[11].name, "SKYCX");
  EXPECT_EQ(list[8], "SKYC1");
  // A missing picture, and one smaller than picture 0, are fatal.
  list[3] = "NOSKY";
  auto fails = [&] {
    try {
      load_sky_textures();
    } catch (const dv::FatalError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(fails(), "Unable to load texture TEXTURES\\NOSKY.pcx in load_sky_textures (1)\n");
  picture("SKYSMALL", 128, 256, 7, 7);
  list[3] = "SKYSMALL";
  EXPECT_EQ(fails(), "Unable to load texture TEXTURES\\SKYSMALL.pcx in load_sky_textures (1)\n");
  set_panorama_list(nullptr);
  free_textures();
  dv::res_clear_table();
  std::remove(path("TEXTURES/BACK01X.pcx").c_str());
  EXPECT_EQ(fails(), "Unable to load texture TEXTURES\\BACK01X.pcx in load_sky_textures (2)\n");
}

TEST_F(Textures, LowMemoryNames) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {{"CVWOD203", "CVWOD201"}, {"CVWOD204", "CVWOD201"}, {"FRSWAL17", "FRSWALXX"}, {"PLNHL001", "BATLNULL"},
              {"SWPWAL02", "SWPWALXX"}, {"MTNHLABC", "BATLNULL"}, {"BRIKC110", "BRIKC101"}, {"BRIKC105", "BRIKC105"},
              {"C_LEAF02", "C_LEAF01"}, {"CORE106", "CORE101"},   {"BIZRC103", "BIZRC102"}, {"BRIKC101", "BRIKC101"}};
  for (auto r : rows) EXPECT_EQ(dv::low_memory_texture_name(r.in), r.out) << r.in;
  // With quarter-size pictures two names share one picture, each its entry.
  fQuarterSizeBitmaps = 1;
  picture("CVWOD201", 64, 64, 33, 33);
  int st = 0;
  const int32_t a = get_texture("CVWOD203", &st), b = get_texture("CVWOD204", &st);
  EXPECT_NE(a, b);
  EXPECT_EQ(st, TEXSTAT_LOADED);
  EXPECT_STREQ(TextureCache[b].name, "CVWOD204");
  EXPECT_EQ(TextureCache[a].picture, TextureCache[b].picture);
  EXPECT_TRUE(errfile().empty());
}

// Sidedefs whose lower wall has no texture carry entry 0, which the renderer
// draws: the first texture the level loaded.
TEST_F(Textures, AMissingLowerWallIsEntryZero) {
  const levelmaker::RawLevel raw = two_rooms();
  ASSERT_EQ(enter(put_wad("t.wad", raw.pwad())), "");
  int without = 0;
  for (size_t i = 0; i < raw.sidedefs.size(); ++i)
    if (raw.sidedefs[i].lower == "-") {
      EXPECT_EQ(levelSidedefs[i].lower, 0);
      ++without;
    }
  EXPECT_GT(without, 0);
  const std::string& first = raw.sidedefs[0].upper != "-" ? raw.sidedefs[0].upper : raw.sidedefs[0].middle;
  EXPECT_EQ(TextureCache[0].name, first);
  EXPECT_GT(TextureCache[0].picture, 0);
}

}  // namespace

// The freedoom WADs as a corpus of real levels made by others: freedoom1's
// E1M1 loads straight from the WAD, every map of both WADs goes through
// "dvwad extract", the loadable ones load with the counts their lump sizes
// give, the four beyond the limits fail with their texts, BSP point
// location agrees with a polygon test on seeded random points, and E1M1's
// doors open to their heights; the WAD's textures come out composed in the
// game's palette (and damaged texture lumps are refused by name), and E1M1
// renders with them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine3d/geometry.h"
#include "engine3d/movers.h"
#include "engine3d/shade.h"
#include "level_fixture.h"
#include "levelmaker/wad_textures.h"
#include "platform/bytes.h"
#include "polygon.h"

namespace {

const char* const kWadDir = "/usr/share/games/doom";
const char* const kWads[2] = {"freedoom1", "freedoom2"};

// Maps that cannot be loaded, with the text that refuses them.
const std::map<std::string, std::string> kRefused = {
    {"freedoom1_E1M5", "LEVEL ERROR - Total segs=10355 in wad wads\\fd\\freedoom1_E1M5.wad\n"},
    {"freedoom1_E2M5", "Exceeded MAX_TEXTURES in get_floor_texture (wad wads\\fd\\freedoom1_E2M5.wad)"},
    {"freedoom2_MAP12", "LEVEL ERROR - Total linedefs=10884 in wad wads\\fd\\freedoom2_MAP12.wad\n"},
    {"freedoom2_MAP28", "LEVEL ERROR - Total sidedefs=10400 in wad wads\\fd\\freedoom2_MAP28.wad\n"},
};

// The seeded points (1000 compared per map) where the BSP's answer differs
// from the polygon test: points on the line of their leaf's first seg but
// beyond its end, which take that line's left sector, and leaves of the
// shipped nodes that spill over their sector's edge.
const std::map<std::string, std::vector<std::pair<int32_t, int32_t>>> kKnownDisagreements = {
    {"freedoom1_E1M1", {{2534, 1091}}},   {"freedoom1_E1M6", {{232, 915}}},     {"freedoom2_MAP02", {{-832, -850}}},
    {"freedoom2_MAP05", {{1504, -1379}}}, {"freedoom2_MAP06", {{-1322, -368}}}, {"freedoom2_MAP07", {{1088, -210}}},
    {"freedoom2_MAP08", {{1286, -2144}}}, {"freedoom2_MAP10", {{-1953, 2048}}}, {"freedoom2_MAP27", {{384, 2097}}},
};

struct Corpus {
  std::string dir;                // the extracted maps, "<wad>_<map>.wad"
  std::vector<std::string> maps;  // "<wad>_<map>"
};

const Corpus& corpus() {
  static Corpus c = [] {
    Corpus k;
    char tmpl[] = "/tmp/dvfreedoom.XXXXXX";
    if (!::mkdtemp(tmpl)) return k;
    k.dir = tmpl;
    for (const char* w : kWads) {
      const std::string wad = std::string(kWadDir) + "/" + w + ".wad";
      std::string out;
      if (testkit::run("'" + testkit::bin("dvwad") + "' maps '" + wad + "'", &out) != 0) continue;
      std::istringstream lines(out);
      std::string map;
      while (lines >> map) {
        const std::string name = std::string(w) + "_" + map;
        if (testkit::run("'" + testkit::bin("dvwad") + "' extract '" + wad + "' " + map + " '" + k.dir + "/" + name +
                         ".wad'") == 0)
          k.maps.push_back(name);
      }
    }
    return k;
  }();
  return c;
}

class Freedoom : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    ASSERT_FALSE(testkit::read_file(std::string(kWadDir) + "/freedoom1.wad").empty())
        << "the freedoom package is not installed (scripts/deps.sh installs it)";
    ASSERT_FALSE(corpus().dir.empty());
    ASSERT_EQ(testkit::run("ln -s '" + corpus().dir + "' '" + dir_ + "/wads/fd'"), 0);
  }
  static void TearDownTestSuite() {
    if (!corpus().dir.empty()) testkit::run("rm -rf '" + corpus().dir + "'");
  }
  // The record counts the lump sizes give, THINGS to SECTORS.
  static std::vector<int32_t> lump_counts(const std::vector<uint8_t>& file, const std::string& marker) {
    std::vector<wad::DirEntry> dir;
    EXPECT_TRUE(wad::read_directory(file, dir));
    const int sizes[8] = {10, 14, 30, 4, 12, 4, 28, 26};
    std::vector<int32_t> out;
    for (size_t i = 0; i < dir.size(); ++i)
      if (dir[i].name == marker)
        for (int k = 0; k < 8; ++k) out.push_back(dir[i + 1 + k].size / sizes[k]);
    return out;
  }
  static std::vector<int32_t> loaded_counts() {
    return {numThings, numLinedefs, numSidedefs, numVertexes, numSegs, numSsectors, numNodes, numSectors};
  }
};

TEST_F(Freedoom, E1M1LoadsStraightFromTheWad) {
  ASSERT_EQ(testkit::run("ln -s '" + std::string(kWadDir) + "/freedoom1.wad' '" + dir_ + "/wads/freedoom1.wad'"), 0);
  ASSERT_EQ(enter("wads\\freedoom1.wad"), "");
  EXPECT_EQ(loaded_counts(), lump_counts(testkit::read_file(std::string(kWadDir) + "/freedoom1.wad"), "E1M1"));
  // None of its textures is ours: each name logged once, the generic ones used.
  const std::string log = testkit::read_text(path("errfile.err"));
  EXPECT_NE(log.find("Texture not found:"), std::string::npos);
  EXPECT_NE(log.find(" - Generic texture assigned\n"), std::string::npos);
}

TEST_F(Freedoom, EveryMapLoadsOrIsRefusedWithItsText) {
  ASSERT_EQ(corpus().maps.size(), 68u);
  int loaded = 0;
  for (const std::string& name : corpus().maps) {
    SCOPED_TRACE(name);
    const std::string text = enter("wads\\fd\\" + name + ".wad");
    auto refused = kRefused.find(name);
    if (refused != kRefused.end()) {
      EXPECT_EQ(text, refused->second);
      continue;
    }
    ASSERT_EQ(text, "");
    ++loaded;
    EXPECT_EQ(loaded_counts(), lump_counts(testkit::read_file(corpus().dir + "/" + name + ".wad"), "E1M1"));
  }
  EXPECT_EQ(loaded, 64);
}

// E2M5 runs out of texture entries at a flat: its 201st distinct name.
TEST_F(Freedoom, TheTextureLimitFallsOnTheTwoHundredAndFirstName) {
  const std::vector<uint8_t> file = testkit::read_file(corpus().dir + "/freedoom1_E2M5.wad");
  std::vector<wad::DirEntry> dir;
  ASSERT_TRUE(wad::read_directory(file, dir));
  std::vector<std::string> names;
  bool from_sector = false;
  auto add = [&](const uint8_t* p, bool sector) {
    std::string n(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), 8));
    if (n.empty() || n[0] == '-') return;
    for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (std::find(names.begin(), names.end(), n) != names.end()) return;
    names.push_back(n);
    if (names.size() == 201) from_sector = sector;
  };
  const wad::DirEntry& sides = dir[3];
  for (int32_t i = 0; i + 30 <= sides.size; i += 30)
    for (int k = 0; k < 3; ++k) add(file.data() + sides.position + i + 4 + 8 * k, false);
  const wad::DirEntry& sectors = dir[8];
  for (int32_t i = 0; i + 26 <= sectors.size; i += 26)
    for (int k = 0; k < 2; ++k) add(file.data() + sectors.position + i + 4 + 8 * k, true);
  ASSERT_GT(names.size(), 200u);
  EXPECT_TRUE(from_sector);
  EXPECT_EQ(names[200].find("SKY"), std::string::npos);
  EXPECT_EQ(enter("wads\\fd\\freedoom1_E2M5.wad"),
            "Exceeded MAX_TEXTURES in get_floor_texture (wad wads\\fd\\freedoom1_E2M5.wad)");
  EXPECT_EQ(cntTextures, 200);
}

TEST_F(Freedoom, PointLocationAgreesWithAPolygonTest) {
  int compared = 0, disagreed = 0;
  std::map<std::string, std::vector<std::pair<int32_t, int32_t>>> found;
  uint64_t seed = 1;
  for (const std::string& name : corpus().maps) {
    if (kRefused.count(name)) continue;
    SCOPED_TRACE(name);
    ASSERT_EQ(enter("wads\\fd\\" + name + ".wad"), "");
    const polygon::Agreement a = polygon::compare_points(seed++, 1000, sector_at);
    EXPECT_GE(a.compared, 500);
    compared += a.compared;
    disagreed += static_cast<int>(a.disagreements.size());
    if (!a.disagreements.empty()) found[name] = a.disagreements;
  }
  EXPECT_EQ(found, kKnownDisagreements);
  EXPECT_GE(compared - disagreed, compared * 999 / 1000) << disagreed << " of " << compared;
}

// Every door of freedoom1's E1M1 (special 1) used from its front: a closed
// door rises to its front sector's ceiling less 10 and ends, an open one
// closes to its floor; no other sector's heights change.
TEST_F(Freedoom, E1M1DoorsOpenToTheirFrontCeilings) {
  ASSERT_EQ(testkit::run("ln -s '" + std::string(kWadDir) + "/freedoom1.wad' '" + dir_ + "/wads/freedoom1.wad'"), 0);
  ASSERT_EQ(enter("wads\\freedoom1.wad"), "");
  dv::reset_movers();
  int doors = 0;
  for (int32_t seg = 0; seg < numSegs; ++seg) {
    const LevelLinedef& l = levelLinedefs[levelSegs[seg].linedef];
    if (l.special != 1 || levelSegs[seg].side != 0 || l.left < 0) continue;
    const int32_t door = levelSidedefs[l.left].sector, front = levelSidedefs[l.right].sector;
    if (door == front) continue;
    SCOPED_TRACE(seg);
    std::vector<LevelSector> before(levelSectors, levelSectors + numSectors);
    const bool closed = levelSectors[door].ceiling - levelSectors[door].floor < 10;
    use_door_line(seg, 1);
    int frames = 0;
    while (std::any_of(std::begin(DoorMovers), std::end(DoorMovers), [](const DoorRecord& d) { return d.active; }) &&
           frames < 1000) {
      run_doors(0);
      ++frames;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(levelSectors[door].ceiling, closed ? before[front].ceiling - 10 : before[door].floor);
    for (int32_t s = 0; s < numSectors; ++s)
      if (s != door) {
        EXPECT_EQ(levelSectors[s].ceiling, before[s].ceiling) << s;
      }
    ++doors;
  }
  EXPECT_GT(doors, 3);
}

// The demo's 3D palette, the target of the texture conversion.
std::vector<uint8_t> level_palette() {
  const std::vector<uint8_t> col = testkit::read_file(testkit::demo_dir() + "/graphics/level.col");
  return col.size() >= 8 + 768 ? std::vector<uint8_t>(col.begin() + 8, col.begin() + 8 + 768) : std::vector<uint8_t>{};
}

// The directory entry of a lump: {offset of its position field, index}.
size_t entry_field(const std::vector<uint8_t>& file, const std::string& name) {
  const uint32_t count = dv::get_le32(&file[4]), dir = dv::get_le32(&file[8]);
  size_t found = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = dir + 16u * i;
    if (std::string(reinterpret_cast<const char*>(&file[at + 8]), strnlen(reinterpret_cast<const char*>(&file[at + 8]), 8)) ==
        name)
      found = at;
  }
  return found;
}

}  // namespace

// freedoom1's wall textures come out at the sizes TEXTURE1/2 give, composed
// from their patches (hardly a texel left uncovered), and its flats whole,
// all in the colours 1..246 of the target palette.
TEST(FreedoomTextures, WallsAndFlatsComeOutComposedInTheTargetPalette) {
  std::vector<uint8_t> file = testkit::read_file(std::string(kWadDir) + "/freedoom1.wad");
  ASSERT_FALSE(file.empty()) << "the freedoom package is not installed";
  const std::vector<uint8_t> pal = level_palette();
  ASSERT_EQ(pal.size(), 768u);
  wad::TextureSet set;
  std::string why;
  ASSERT_TRUE(wad::read_textures(file, pal.data(), set, &why)) << why;
  int walls = 0, flats = 0, covered = 0;
  std::map<std::string, std::pair<int, int>> sizes;
  for (const wad::Picture& p : set.pictures) {
    ASSERT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height) << p.name;
    EXPECT_LE(*std::max_element(p.pixels.begin(), p.pixels.end()), wad::kLastTextureColour) << p.name;
    if (p.flat) {
      ++flats;
      EXPECT_EQ(p.width, 64);
      EXPECT_GE(*std::min_element(p.pixels.begin(), p.pixels.end()), wad::kFirstTextureColour) << p.name;
    } else {
      ++walls;
      sizes[p.name] = {p.width, p.height};
      covered += std::count(p.pixels.begin(), p.pixels.end(), 0) == 0;
    }
  }
  EXPECT_GT(walls, 400);
  EXPECT_GT(flats, 100);
  EXPECT_GE(covered, walls * 9 / 10);
  // The first texture of TEXTURE1, read here from the lump itself.
  const size_t t1 = entry_field(file, "TEXTURE1");
  ASSERT_GT(t1, 0u);
  const uint8_t* lump = &file[dv::get_le32(&file[t1])];
  const uint8_t* first = lump + dv::get_le32(lump + 4);
  const std::string name(reinterpret_cast<const char*>(first), strnlen(reinterpret_cast<const char*>(first), 8));
  ASSERT_TRUE(sizes.count(name)) << name;
  EXPECT_EQ(sizes[name].first, static_cast<int16_t>(dv::get_le16(first + 12)));
  EXPECT_EQ(sizes[name].second, static_cast<int16_t>(dv::get_le16(first + 14)));
}

// Lumps the conversion needs that lie outside the file, or that count past
// their own end, are refused with their names.
TEST(FreedoomTextures, DamagedTextureLumpsAreRefusedByName) {
  const std::vector<uint8_t> good = testkit::read_file(std::string(kWadDir) + "/freedoom1.wad");
  ASSERT_FALSE(good.empty()) << "the freedoom package is not installed";
  const std::vector<uint8_t> pal = level_palette();
  ASSERT_EQ(pal.size(), 768u);
  // The first patch PNAMES names.
  const size_t pn = entry_field(good, "PNAMES");
  ASSERT_GT(pn, 0u);
  const uint8_t* names = &good[dv::get_le32(&good[pn]) + 4];
  const std::string patch(reinterpret_cast<const char*>(names), strnlen(reinterpret_cast<const char*>(names), 8));
  struct Case {
    std::string lump;
    int field;  // 0 the position, 4 the size; -1 the lump's own count
    uint32_t value;
    std::string says;
  } cases[] = {
      {"PNAMES", 0, 0x7FFFFF00u, "lump PNAMES lies outside the WAD"},
      {"TEXTURE1", 4, 0x7FFFFF00u, "lump TEXTURE1 lies outside the WAD"},
      {"PLAYPAL", 0, 0xFFFFFFF0u, "lump PLAYPAL lies outside the WAD"},
      {patch, 0, 0x7FFFFF00u, "lump " + patch + " lies outside the WAD"},
      {"PNAMES", -1, 0x00FFFFFFu, "PNAMES counts 16777215 names"},
      {"TEXTURE1", -1, 0x00FFFFFFu, "TEXTURE1 counts 16777215 textures past its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<uint8_t> file = good;
    const size_t at = entry_field(file, c.lump);
    ASSERT_GT(at, 0u);
    const size_t where = c.field >= 0 ? at + c.field : dv::get_le32(&file[at]);
    dv::put_le32(&file[where], c.value);
    wad::TextureSet set;
    std::string why;
    EXPECT_FALSE(wad::read_textures(file, pal.data(), set, &why));
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}

// "dvwad textures" fills an installation with freedoom1's textures, and
// "dvwad render --install" then draws E1M1 from its start with them: a frame
// of many more colours than the generic textures give, and no texture
// missing from the installation.
TEST(FreedoomTextures, E1M1RendersWithItsOwnTextures) {
  const std::string wad = std::string(kWadDir) + "/freedoom1.wad";
  ASSERT_FALSE(testkit::read_file(wad).empty()) << "the freedoom package is not installed";
  char tmpl[] = "/tmp/dvfdtex.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, bin = "'" + testkit::bin("dvwad") + "'";
  ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "' '" + dir + "/install'"), 0);
  std::string out;
  ASSERT_EQ(testkit::run(bin + " textures '" + wad + "' '" + dir + "/install'", &out), 0) << out;
  ASSERT_EQ(testkit::run(bin + " extract '" + wad + "' E1M1 '" + dir + "/e1m1.wad'"), 0);
  auto colours = [](const std::vector<uint8_t>& px) {
    std::set<uint8_t> seen(px.begin(), px.end());
    return seen.size();
  };
  ASSERT_EQ(testkit::run(bin + " render '" + dir + "/e1m1.wad' -160 304 64 '" + dir + "/own.pcx' --install '" + dir +
                             "/install'",
                         &out),
            0)
      << out;
  ASSERT_EQ(testkit::run(bin + " render '" + dir + "/e1m1.wad' -160 304 64 '" + dir + "/generic.pcx' --install '" +
                             testkit::demo_dir() + "'",
                         &out),
            0)
      << out;
  const auto own = testkit::frame_pixels(dir + "/own.pcx"), generic = testkit::frame_pixels(dir + "/generic.pcx");
  ASSERT_EQ(own.size(), 640u * 480u);
  ASSERT_EQ(generic.size(), own.size());
  EXPECT_GT(colours(own), colours(generic) * 2);
  EXPECT_GE(colours(own), 64u);
  // The level palette took the WAD's own colours, but for the entries the
  // game keeps (black, the automap's and labels' colours, the fixed top).
  const std::vector<uint8_t> wadfile = testkit::read_file(wad);
  const size_t pal_entry = entry_field(wadfile, "PLAYPAL");
  ASSERT_GT(pal_entry, 0u);
  const uint8_t* playpal = &wadfile[dv::get_le32(&wadfile[pal_entry])];
  const std::vector<uint8_t> col = testkit::read_file(dir + "/install/graphics/level.col"),
                             demo_col = testkit::read_file(testkit::demo_dir() + "/graphics/level.col");
  ASSERT_EQ(col.size(), 8u + 768u);
  ASSERT_EQ(demo_col.size(), col.size());
  for (int i : {2, 64, 100, 176, 246}) EXPECT_EQ(std::memcmp(&col[8 + 3 * i], playpal + 3 * i, 3), 0) << i;
  for (int i : {0, 30, 175, 248, 255}) EXPECT_EQ(std::memcmp(&col[8 + 3 * i], &demo_col[8 + 3 * i], 3), 0) << i;
  EXPECT_EQ(testkit::read_file(dir + "/install/graphics/level.shd").size(), static_cast<size_t>(SHADE_TABLE_BYTES));
  testkit::run("rm -rf '" + dir + "'");
}

// A damaged map handed to "dvwad render" is reported under the name it was
// given, never under the tool's scratch copy.
TEST(FreedoomTextures, RenderNamesTheDamagedWadGiven) {
  const std::string wad = std::string(kWadDir) + "/freedoom1.wad";
  ASSERT_FALSE(testkit::read_file(wad).empty()) << "the freedoom package is not installed";
  char tmpl[] = "/tmp/dvfdbad.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, bin = "'" + testkit::bin("dvwad") + "'";
  ASSERT_EQ(testkit::run(bin + " extract '" + wad + "' E1M1 '" + dir + "/e1m1.wad'"), 0);
  std::vector<uint8_t> file = testkit::read_file(dir + "/e1m1.wad");
  const size_t at = entry_field(file, "LINEDEFS");
  ASSERT_GT(at, 0u);
  dv::put_le16(&file[dv::get_le32(&file[at])], 0x7FFF);  // the first linedef's first vertex
  testkit::write_file(dir + "/broken.wad", file);
  std::string out;
  EXPECT_EQ(testkit::run(bin + " render '" + dir + "/broken.wad' -160 304 64 '" + dir + "/x.pcx' 2>&1", &out), 1);
  EXPECT_NE(out.find(dir + "/broken.wad"), std::string::npos) << out;
  EXPECT_EQ(out.find("render.wad"), std::string::npos) << out;
  testkit::run("rm -rf '" + dir + "'");
}

namespace {

struct Outcome {
  int code = -1;
  long peak_kb = 0;  // the child's largest resident size
  std::string out, err;
};

// dvwad run with the arguments, its output and error text kept and its
// peak memory measured.
Outcome run_dvwad(const std::vector<std::string>& args, const std::string& err_path) {
  const std::string out_path = err_path + ".out";
  Outcome o;
  const std::string bin = testkit::bin("dvwad");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 2);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) ::dup2(out, 1);
    std::vector<char*> argv = {const_cast<char*>(bin.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (pid > 0 && ::wait4(pid, &status, 0, &ru) == pid) {
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.peak_kb = ru.ru_maxrss;
  }
  o.err = testkit::read_text(err_path);
  o.out = testkit::read_text(out_path);
  return o;
}

}  // namespace

// Damaged WADs are refused with their reason: a directory claiming lumps
// far beyond the file is read without the memory those lumps would take, a
// header that is neither IWAD nor PWAD is named, a directory beyond the end
// is refused.
TEST(FreedoomTextures, DvwadRefusesDamagedWadsWithTheirReason) {
  const std::string wad = std::string(kWadDir) + "/freedoom1.wad";
  ASSERT_FALSE(testkit::read_file(wad).empty()) << "the freedoom package is not installed";
  char tmpl[] = "/tmp/dvfdwad.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, err = dir + "/err.txt";
  ASSERT_EQ(run_dvwad({"extract", wad, "E1M1", dir + "/e1m1.wad"}, err).code, 0);
  const std::vector<uint8_t> good = testkit::read_file(dir + "/e1m1.wad");
  ASSERT_GT(good.size(), 12u);

  // Every lump of the map claims nearly 2 GiB.
  std::vector<uint8_t> huge = good;
  for (const char* lump : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS"})
    dv::put_le32(&huge[entry_field(huge, lump) + 4], 0x7FFFFF00u);
  testkit::write_file(dir + "/huge.wad", huge);
  Outcome o = run_dvwad({"extract", dir + "/huge.wad", "E1M1", dir + "/out.wad"}, err);
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("lump THINGS outside the file"), std::string::npos) << o.err;
  EXPECT_LT(o.peak_kb, 256 * 1024) << "the claimed size was allocated";
  EXPECT_TRUE(testkit::read_file(dir + "/out.wad").empty());

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  };
  std::vector<uint8_t> zeroed = good, junk = good, beyond = good, shorter(good.begin(), good.begin() + 10);
  std::fill(zeroed.begin(), zeroed.begin() + 12, 0);
  std::memcpy(junk.data(), "JUNK", 4);
  dv::put_le32(&beyond[8], static_cast<uint32_t>(good.size()) - 8);
  const Case cases[] = {
      {"zeroed", zeroed, "not an IWAD or PWAD: the file starts \"\\x00\\x00\\x00\\x00\""},
      {"junk", junk, "not an IWAD or PWAD: the file starts \"JUNK\""},
      {"beyond", beyond, "directory outside the file"},
      {"short", shorter, "shorter than a WAD header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".wad";
    testkit::write_file(path, c.file);
    o = run_dvwad({"maps", path}, err);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "dvwad: " + path + ": " + c.reason + "\n");
    o = run_dvwad({"extract", path, "E1M1", dir + "/out.wad"}, err);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
  }
  testkit::run("rm -rf '" + dir + "'");
}

namespace {

// A 640 x 480 frame as the colours it shows (its palette's entries, which
// may repeat a colour: the level palette's entries 0 and 1 are both black).
std::vector<uint32_t> shown(const std::string& pcx) {
  const std::vector<uint8_t> file = testkit::read_file(pcx), px = testkit::frame_pixels(pcx);
  if (px.empty() || file.size() < 769 || file[file.size() - 769] != 12) return {};
  const uint8_t* pal = &file[file.size() - 768];
  std::vector<uint32_t> out(px.size());
  for (size_t i = 0; i < px.size(); ++i)
    out[i] = uint32_t(pal[3 * px[i]]) << 16 | uint32_t(pal[3 * px[i] + 1]) << 8 | pal[3 * px[i] + 2];
  return out;
}

// The game's viewer facing (DV_VIEWER) and dvwad render's ANGLE are one
// convention: 256ths of a turn, 0 facing north (+y), growing clockwise.
// freedoom1's E1M1 puts player 1 at (-160, 304) facing east (0 degrees),
// which the game turns into facing 62; what lies east of it is the open
// room, a wall 32 units behind it to the west. The game's first frame in
// option W there shows what dvwad's frame at that facing shows, every pixel
// of the view (639 x 479; the presented frame's last row is never drawn)
// outside the game icon in the same colour; a quarter turn off gives
// another view.
TEST(FreedoomView, TheGamesE1M1StartFrameIsDvwadsFrameAtTheStartsFacing) {
  const std::string wad = std::string(kWadDir) + "/freedoom1.wad";
  ASSERT_FALSE(testkit::read_file(wad).empty()) << "the freedoom package is not installed";
  char tmpl[] = "/tmp/dvfdview.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, install = dir + "/install", bin = "'" + testkit::bin("dvwad") + "'";
  ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "' '" + install + "'"), 0);
  ASSERT_EQ(testkit::run(bin + " extract '" + wad + "' E1M1 '" + install + "/wads/e1m1.wad'"), 0);
  std::string out;
  ASSERT_EQ(testkit::run("cd '" + install + "' && DV_HEADLESS=1 DV_SEED=1 DV_TICKS=12 DV_VIEWER=viewer.txt " +
                             "DV_DUMP=10:start.pcx " + testkit::kTimeout + "'" + testkit::bin("draventhal") +
                             "' --headless 'W wads\\e1m1.wad' 2>&1",
                         &out),
            0)
      << out;
  int x = 0, y = 0, z = 0, facing = -1, sector = -1;
  std::istringstream(testkit::read_text(install + "/viewer.txt")) >> x >> y >> z >> facing >> sector;
  EXPECT_EQ(x, -160);
  EXPECT_EQ(y, 304);
  EXPECT_EQ(facing, 62);
  auto render = [&](int angle) {
    const std::string pcx = dir + "/r" + std::to_string(angle) + ".pcx";
    EXPECT_EQ(
        testkit::run(bin + " render '" + install + "/wads/e1m1.wad' " + std::to_string(x) + " " + std::to_string(y) +
                         " " + std::to_string(angle) + " '" + pcx + "' --install '" + install + "' 2>&1",
                     &out),
        0)
        << out;
    return pcx;
  };
  const auto game = shown(install + "/start.pcx"), same = shown(render(facing)), north = shown(render(0));
  ASSERT_EQ(game.size(), 640u * 480u);
  ASSERT_EQ(same.size(), game.size());
  ASSERT_EQ(north.size(), game.size());
  // The game icon stands at (599, 5), 36 x 42.
  auto view_differs = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (int py = 0; py < 479; ++py)
      for (int px = 0; px < 639; ++px)
        if (!(px >= 599 && py >= 5 && py < 48)) n += a[py * 640 + px] != b[py * 640 + px];
    return n;
  };
  EXPECT_EQ(view_differs(game, same), 0);
  EXPECT_GT(view_differs(game, north), 639 * 479 / 2);
  testkit::run("rm -rf '" + dir + "'");
}

}  // namespace

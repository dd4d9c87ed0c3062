// The demo installation's archives and string table through the game's
// start-up, and dvres on them.
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "items/catalogue.h"
#include "shell/app.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"

namespace {

const char* const kArchives[] = {"wave.res", "INTRO.RES",  "UI.RES",       "TEXTURES.RES", "FONT.RES",
                                 "MAP.RES",  "LOWRES.RES", "MEDSTRES.RES", "THINGPCX.RES", "FINALE.RES"};

struct Listed {
  std::string name, type, packing;
  uint32_t stored, full;
};

std::vector<Listed> list(const std::string& archive, int* rc = nullptr) {
  std::string out;
  int status = testkit::run(testkit::bin("dvres") + " list " + archive, &out);
  if (rc) *rc = status;
  std::vector<Listed> rows;
  std::istringstream in(out);
  Listed l;
  while (in >> l.name >> l.type >> l.packing >> l.stored >> l.full) rows.push_back(l);
  return rows;
}

// A copy of the demo installation as the current folder, started the way
// the program starts.
class DemoStart : public testkit::TempInstall {
 protected:
  void SetUp() override {
    testkit::TempInstall::SetUp();
    ASSERT_EQ(testkit::run("cp -r " + testkit::demo_dir() + "/. " + dir_), 0);
    CloseCachedFiles();
    dv::reset_string_table();
    ASSERT_EQ(init_application("X"), 1);
  }
  void TearDown() override {
    quit_game();
    MemShutdown();
    testkit::TempInstall::TearDown();
  }
};

TEST_F(DemoStart, ArchivesAndTextsLoadThroughTheStartUp) {
  EXPECT_EQ(dv::mem_pool_bytes(), 0x1800000u - 4000 - 0x10000);
  for (const char* a : kArchives) {
    auto rows = list(path(std::string("RESFILES/") + a));
    ASSERT_FALSE(rows.empty()) << a;
    bool stored = false, packed = false;
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(a) + " " + r.name);
      EXPECT_EQ(ResourceExists(r.name.c_str()), 0);
      ResHandle h = GetResource(r.name.c_str());
      ASSERT_GE(h, 0x4000);
      // dvres gives the bytes the game's archive reader gives.
      std::string out = path("x.bin");
      ASSERT_EQ(testkit::run(testkit::bin("dvres") + " extract " + path(std::string("RESFILES/") + a) + " " + r.name +
                             " " + out),
                0);
      std::vector<uint8_t> extracted = testkit::read_file(out);
      ASSERT_EQ(extracted.size(), r.full);
      ResHeader head;
      MemHandle m = ReadStoredResource(&head, h & 0x3FFF, 0);
      ASSERT_GT(m, 0);
      EXPECT_EQ(head.full_size, r.full);
      auto* p = static_cast<uint8_t*>(MemDeref(m));
      EXPECT_EQ(extracted, std::vector<uint8_t>(p, p + r.full));
      MemFree(m);
      // Types whose loader takes the file as it is load the same bytes on
      // first use (pictures are decoded by their own loader).
      if (r.type != "PCX") {
        auto* q = static_cast<uint8_t*>(MemDeref(h));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(extracted, std::vector<uint8_t>(q, q + r.full));
      }
      stored |= r.packing == "stored";
      packed |= r.packing == "lzss";
    }
    EXPECT_TRUE(stored && packed) << a;
  }
  ASSERT_NE(GetString(35), nullptr);
  EXPECT_STREQ(GetString(25), "OK");
  EXPECT_EQ(GetString(9999), nullptr);
  EXPECT_EQ(dv::mem_check(), "");
}

// The healing prayers are named after what they heal: by the mean of their
// dice (count, sides and signed bonus in the catalogue's argument) light,
// serious and critical wounds, and the heal to full (kind 4) is Heal; the
// strength spell that picks its member the same way is not named a cure.
// Every spell row has its description.
TEST_F(DemoStart, TheHealingPrayersAreNamedByWhatTheyHeal) {
  auto name = [](int row) {
    const char* s = GetString(7000 + ItemDisplayKind(row));
    return std::string(s ? s : "");
  };
  auto twice_mean = [](int row) {
    const uint32_t a = static_cast<uint32_t>(ItemCatalogue[row].argument);
    return static_cast<int>((a >> 16) & 255) * (static_cast<int>((a >> 8) & 255) + 1) +
           2 * static_cast<int8_t>(a & 255);
  };
  std::vector<int> prayers;
  for (int row = 1; row < ITEM_ROWS; ++row) {
    const ItemType& t = ItemCatalogue[row];
    if (t.itemClass == 2) {
      EXPECT_NE(GetString(t.descriptionText), nullptr) << "row " << row;
    }
    if (t.itemClass != 2 || std::string(t.handlerName) != "HealTargetItemHandler") continue;
    const int kind = (static_cast<uint32_t>(t.argument) >> 24) & 15;
    if (kind == 4) {
      EXPECT_EQ(name(row), "Heal") << "row " << row;
    }
    if (kind == 3) prayers.push_back(row);
    if (kind == 0) {
      EXPECT_EQ(name(row).find("ure"), std::string::npos) << "row " << row << ": " << name(row);
    }
  }
  std::sort(prayers.begin(), prayers.end(), [&](int a, int b) { return twice_mean(a) < twice_mean(b); });
  ASSERT_EQ(prayers.size(), 3u);
  EXPECT_EQ(name(prayers[0]), "Cure light wounds") << "row " << prayers[0];
  EXPECT_EQ(name(prayers[1]), "Cure serious wounds") << "row " << prayers[1];
  EXPECT_EQ(name(prayers[2]), "Cure critical wounds") << "row " << prayers[2];
}

// Every artifact reads as an item of its own (the crowns among them), and
// the potion of fellowship, which does nothing on the realm map, says where
// it works.
TEST_F(DemoStart, ArtifactsHaveNamesOfTheirOwnAndThePotionSaysWhereItWorks) {
  std::vector<std::string> names;
  for (int row = 104; row <= 128; ++row) {
    const char* s = GetString(7000 + ItemDisplayKind(row));
    ASSERT_NE(s, nullptr) << "row " << row;
    EXPECT_EQ(std::count(names.begin(), names.end(), s), 0) << "row " << row << ": " << s;
    names.push_back(s);
  }
  const char* potion = GetString(ItemCatalogue[66].descriptionText);
  ASSERT_NE(potion, nullptr);
  EXPECT_NE(std::string(potion).find("adventure"), std::string::npos) << potion;
  EXPECT_NE(std::string(potion).find("realm map"), std::string::npos) << potion;
}

// Material nobody here wrote reads what dvres extracts.
TEST(Dvres, ExtractedDemoEntriesAreWhatTheySay) {
  std::string dir = testkit::demo_dir() + "/RESFILES/";
  std::string tmp = ::testing::TempDir() + "dvres_intro1.pcx";
  ASSERT_EQ(testkit::run(testkit::bin("dvres") + " extract " + dir + "INTRO.RES intro1.pcx " + tmp), 0);
  std::string out;
  if (testkit::run("command -v identify >/dev/null") == 0) {
    ASSERT_EQ(testkit::run("identify -format '%w %h' " + tmp, &out), 0);
    EXPECT_EQ(out, "160 120");
  }
  std::string wav = ::testing::TempDir() + "dvres_8070.wav";
  ASSERT_EQ(testkit::run(testkit::bin("dvres") + " extract " + dir + "wave.res 8070.WAV " + wav), 0);
  if (testkit::run("command -v soxi >/dev/null") == 0) {
    ASSERT_EQ(testkit::run("soxi -s " + wav, &out), 0);
    EXPECT_EQ(out, "4000\n");
  }
}

TEST(Dvres, PackListExtractRoundTrip) {
  char tmpl[] = "/tmp/dvres.XXXXXX";
  std::string d = ::mkdtemp(tmpl);
  std::vector<uint8_t> noisy(20000), flat(50000, 'z'), tiny{'q'};
  uint32_t x = 1;
  for (auto& b : noisy) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  testkit::write_file(d + "/noise.flc", noisy);
  testkit::write_file(d + "/flat.pcx", flat);
  testkit::write_file(d + "/7.wav", tiny);
  std::string out;
  ASSERT_EQ(
      testkit::run(
          testkit::bin("dvres") + " pack " + d + "/T.RES " + d + "/noise.flc " + d + "/flat.pcx " + d + "/7.wav", &out),
      0)
      << out;
  int rc = -1;
  auto rows = list(d + "/T.RES", &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "noise.flc");
  EXPECT_EQ(rows[0].type, "flc");
  EXPECT_EQ(rows[0].packing, "stored");
  EXPECT_EQ(rows[1].packing, "lzss");
  EXPECT_LT(rows[1].stored, 2000u);
  EXPECT_EQ(rows[1].full, 50000u);
  EXPECT_EQ(rows[2].packing, "stored");
  for (const char* name : {"noise.flc", "flat.pcx", "7.wav"}) {
    ASSERT_EQ(testkit::run(testkit::bin("dvres") + " extract " + d + "/T.RES " + name + " " + d + "/out", &out), 0)
        << out;
    EXPECT_EQ(testkit::read_file(d + "/out"), testkit::read_file(d + "/" + name)) << name;
  }
  // Errors: a missing entry, a damaged one (named with its archive and the
  // reason), a file that is no archive, a bad command.
  EXPECT_NE(testkit::run(testkit::bin("dvres") + " extract " + d + "/T.RES nothing.pcx " + d + "/out"), 0);
  std::vector<uint8_t> archive = testkit::read_file(d + "/T.RES");
  std::vector<dv::ResDirEntry> dir;
  ASSERT_TRUE(dv::parse_res_archive(archive.data(), archive.size(), dir));
  for (const dv::ResDirEntry& e : dir)
    if (e.name == "7.wav") archive[e.offset + 21] = 7;  // a packing nobody knows
  testkit::write_file(d + "/BAD.RES", archive);
  EXPECT_NE(testkit::run(testkit::bin("dvres") + " extract " + d + "/BAD.RES 7.wav " + d + "/out 2>&1", &out), 0);
  EXPECT_EQ(out, "dvres: 7.wav in " + d + "/BAD.RES cannot be extracted: its packing 7 is unknown\n");
  EXPECT_NE(testkit::run(testkit::bin("dvres") + " list " + d + "/noise.flc", &out), 0);
  EXPECT_NE(out.find("not a resource archive"), std::string::npos);
  EXPECT_EQ(testkit::run(testkit::bin("dvres") + " frobnicate x"), 2);
  testkit::run("rm -rf " + d);
}

}  // namespace

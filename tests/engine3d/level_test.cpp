// Reading WAD levels: record counts from lump sizes, the limits and their
// texts, lumps by position, truncated files, seg partners, and the checks
// of every cross-reference of a level.
#include <algorithm>
#include <cstring>
#include <functional>

#include "engine3d/geometry.h"
#include "level_fixture.h"
#include "platform/bytes.h"
#include "platform/timers.h"

namespace {

using levelmaker::RawLevel;

// Each test starts from the fixture's fresh installation and ends with the level freed. Within a
// test the same name t.wad is used again and again, since put_wad renames a new file over the old
// one.
class Level : public LevelFixture {};

TEST_F(Level, ReadsEveryRecordOfAMadeLevel) {
  const RawLevel raw = two_rooms();
  ASSERT_EQ(enter(put_wad("t.wad", raw.pwad())), "");
  EXPECT_EQ(level_loaded, 1);
  EXPECT_STREQ(wad_path, "wads\\t.wad");
  ASSERT_EQ(numThings, static_cast<int32_t>(raw.things.size()));
  ASSERT_EQ(numLinedefs, static_cast<int32_t>(raw.linedefs.size()));
  ASSERT_EQ(numSidedefs, static_cast<int32_t>(raw.sidedefs.size()));
  ASSERT_EQ(numVertexes, static_cast<int32_t>(raw.vertexes.size()));
  ASSERT_EQ(numSegs, static_cast<int32_t>(raw.segs.size()));
  ASSERT_EQ(numSsectors, static_cast<int32_t>(raw.ssectors.size()));
  ASSERT_EQ(numNodes, static_cast<int32_t>(raw.nodes.size()));
  ASSERT_EQ(numSectors, static_cast<int32_t>(raw.sectors.size()));
  EXPECT_EQ(rejectSize, static_cast<int32_t>(raw.reject.size()));
  // The four header words (two of origin, then columns and rows) are held in levelBlockmapHeader,
  // so blockmapWords counts only the cell offsets and line lists after them.
  EXPECT_EQ(blockmapWords, static_cast<int32_t>(raw.blockmap.size()) - 4);
  // Index 1 is the second thing placed in two_rooms, at 400,128 facing 180; a wrong record size
  // would already misplace this one.
  EXPECT_EQ(levelThings[1].x, 400);
  EXPECT_EQ(levelThings[1].angle, 180);
  EXPECT_EQ(levelThings[1].kind, 2);
  for (int32_t i = 0; i < numLinedefs; ++i) {
    EXPECT_EQ(levelLinedefs[i].v1, raw.linedefs[i].v1);
    EXPECT_EQ(levelLinedefs[i].left, raw.linedefs[i].left);
    EXPECT_EQ(levelLinedefs[i].special, raw.linedefs[i].special);
  }
  for (int32_t i = 0; i < numSegs; ++i) EXPECT_EQ(levelSegs[i].angle, raw.segs[i].angle);
  for (int32_t i = 0; i < numNodes; ++i) {
    EXPECT_EQ(levelNodes[i].right, raw.nodes[i].right);  // zero-extended: subsector children stay above 0x8000
    EXPECT_EQ(levelNodes[i].dx, raw.nodes[i].dx);
  }
  EXPECT_EQ(levelSectors[1].floor, 16);
  EXPECT_EQ(levelSectors[1].light, 128);
  EXPECT_EQ(levelSectors[1].tag, 5);
  EXPECT_EQ(levelBlockmapHeader.columns, static_cast<int16_t>(raw.blockmap[2]));
  // Textures: sidedef names became cache indexes; the door's upper wall.
  bool door_upper = false;
  // The loader replaces names by cache indexes, so the check goes back from the index to the
  // cached name. One match is enough: the flag is or-ed over all sidedefs.
  for (int32_t i = 0; i < numSidedefs; ++i)
    if (raw.sidedefs[i].upper == "DUNGC101")
      door_upper = door_upper || std::strcmp(TextureCache[levelSidedefs[i].upper].name, "DUNGC101") == 0;
  EXPECT_TRUE(door_upper);
  EXPECT_STREQ(TextureCache[levelSectors[0].floorTex].name, "F_DNGC01");
}

TEST_F(Level, RecordCountsComeFromLumpSizes) {
  RawLevel raw = two_rooms();
  // lumps() has no marker, so entry 0 is THINGS. The level's two things take 20 bytes; growing
  // that to 27 gives 27 / 10 = 2 records and 7 bytes left over.
  std::vector<wad::Lump> lumps = raw.lumps();
  // Five things in 25 + 2 bytes: two whole records, the rest ignored.
  lumps[0].data.resize(25 + 2);
  // Other names, and a header of any identification: read by position.
  for (auto& l : lumps) l.name = "JUNK";
  // The marker goes in after the renaming, because it is the one entry still looked up by name;
  // the ten lumps behind it are taken by their distance from it.
  lumps.insert(lumps.begin(), {"E1M1", {}});
  std::vector<uint8_t> bytes = wad::write_pwad(lumps);
  std::memcpy(bytes.data(), "ABCD", 4);
  ASSERT_EQ(enter(put_wad("t.wad", bytes)), "");
  EXPECT_EQ(numThings, 2);
  EXPECT_EQ(numSectors, static_cast<int32_t>(raw.sectors.size()));
}

TEST_F(Level, TheMarkerIsFoundAmongOtherEntries) {
  const RawLevel raw = two_rooms();
  // The near miss e1m1x stands before the real marker. Were it accepted, the empty E1M1 entry
  // would be read as THINGS and the level refused with no things.
  std::vector<wad::Lump> lumps = {{"PLAYPAL", {1, 2, 3}}, {"e1m1x", {}}, {"E1M1", {}}};
  for (auto& l : raw.lumps()) lumps.push_back(l);
  ASSERT_EQ(enter(put_wad("t.wad", wad::write_pwad(lumps))), "");
  EXPECT_EQ(numSectors, 4);
}

TEST_F(Level, LimitsAndMissingLevels) {
  // Growing keeps the two original things and fills up with copies of the given one; n = 0 leaves
  // an empty lump. The three sizes used below pin the accepted range to 1..10000.
  auto with_things = [](size_t n) {
    RawLevel raw = two_rooms();
    raw.things.resize(n, {64, 64, 0, 3001, 7});
    return raw.pwad();
  };
  EXPECT_EQ(enter(put_wad("t.wad", with_things(0))), "LEVEL ERROR - Total things=0 in wad wads\\t.wad\n");
  EXPECT_EQ(enter(put_wad("t.wad", with_things(10001))), "LEVEL ERROR - Total things=10001 in wad wads\\t.wad\n");
  EXPECT_EQ(enter(put_wad("t.wad", with_things(10000))), "");
  EXPECT_EQ(numThings, 10000);

  // The lumps are complete and in order, but the marker has another name, so the search fails
  // before any lump is read.
  std::vector<wad::Lump> lumps = {{"MAP01", {}}};
  for (auto& l : two_rooms().lumps()) lumps.push_back(l);
  EXPECT_EQ(enter(put_wad("t.wad", wad::write_pwad(lumps))),
            "Cant find level E1M1 in wad wads\\t.wad: the WAD's directory has no entry E1M1");
  EXPECT_EQ(enter("wads\\none.wad"), "Can't open PWAD file \"wads\\none.wad\"");
  EXPECT_EQ(enter(put_wad("t.wad", {'P', 'W', 'A'})),
            "Cant find level E1M1 in wad wads\\t.wad: the file of 3 bytes is shorter than a WAD header");

  // A directory that ends inside the level leaves the rest empty.
  lumps = {{"E1M1", {}}};
  // Kept in a variable because both iterators of the insert must come from the same vector. The
  // first four lumps are THINGS, LINEDEFS, SIDEDEFS and VERTEXES, so SEGS is the first count found
  // empty.
  auto all = two_rooms().lumps();
  lumps.insert(lumps.end(), all.begin(), all.begin() + 4);
  EXPECT_EQ(enter(put_wad("t.wad", wad::write_pwad(lumps))), "LEVEL ERROR - Total segs=0 in wad wads\\t.wad: the WAD's directory ends before SEGS\n");
}

// Each counted lump's limit text, with 10001 records of its size.
TEST_F(Level, EveryCountedLumpHasItsOwnTotalText) {
  // Both tables follow the lump order after the marker, which is why 1 + i below picks the
  // matching entry. The words are the loader's own spelling and must match its text exactly.
  const char* words[8] = {"things", "linedefs", "sidedefs", "vertexs", "segs", "ssectors", "nodes", "sectors"};
  const int sizes[8] = {10, 14, 30, 4, 12, 4, 28, 26};
  for (int i = 0; i < 8; ++i) {
    std::vector<wad::Lump> lumps = {{"E1M1", {}}};
    for (auto& l : two_rooms().lumps()) lumps.push_back(l);
    // One record above the limit, for example 30 * 10001 = 300030 bytes of sidedefs. The zeroed
    // subsectors would also be refused for having no segs, so their case shows that the count is
    // checked before the contents.
    lumps[1 + i].data.assign(size_t(sizes[i]) * 10001, 0);
    EXPECT_EQ(enter(put_wad("t.wad", wad::write_pwad(lumps))),
              std::string("LEVEL ERROR - Total ") + words[i] + "=10001 in wad wads\\t.wad\n");
  }
}

// A file cut short inside a lump: the table holds the whole records read;
// a table left without a whole record is refused like an empty lump.
TEST_F(Level, ATruncatedLumpKeepsItsWholeRecords) {
  RawLevel raw = two_rooms();
  // Five things make the 50 bytes that the second message below quotes.
  raw.things.resize(5, {64, 64, 0, 1, 7});
  const auto lumps = raw.lumps();
  // Header, directory, then the lumps with THINGS last, cut after `keep`
  // of its bytes.
  auto file = [&](size_t keep) {
    dv::ByteWriter w;
    w.bytes("PWAD", 4);
    // Eleven entries: the marker and ten lumps. The directory follows the 12-byte header directly,
    // so the first lump's data starts at 12 + 11 * 16 = 188.
    w.u32(11);
    w.u32(12);
    std::vector<uint32_t> pos(10);
    uint32_t at = 12 + 11 * 16;
    for (int i = 1; i < 10; ++i) {
      pos[i] = at;
      at += static_cast<uint32_t>(lumps[i].data.size());
    }
    // THINGS stays first in the directory but its data comes last in the file, so cutting the end
    // damages no other lump.
    pos[0] = at;
    w.u32(0);
    w.u32(0);
    w.text("E1M1", 8);
    for (int i = 0; i < 10; ++i) {
      w.u32(pos[i]);
      // The directory states the full size even for THINGS, of which only the first `keep` bytes
      // are written; that difference is what makes the lump count as cut short.
      w.u32(static_cast<uint32_t>(lumps[i].data.size()));
      w.text(lumps[i].name, 8);
    }
    for (int i = 1; i < 10; ++i) w.bytes(lumps[i].data.data(), lumps[i].data.size());
    w.bytes(lumps[0].data.data(), keep);
    return w.buffer();
  };
  // 25 bytes hold two whole things, and the 5 bytes of the third are dropped. With 9 bytes not
  // even one is whole, so the count is 0 and the level is refused.
  ASSERT_EQ(enter(put_wad("t.wad", file(25))), "");
  EXPECT_EQ(numThings, 2);
  EXPECT_EQ(enter(put_wad("t.wad", file(9))),
            "LEVEL ERROR - Total things=0 in wad wads\\t.wad: THINGS is cut short by the WAD's end (9 of its 50 "
            "bytes)\n");
}

// A damaged header, directory or lump keeps the reader's text and adds what
// is wrong.
TEST_F(Level, DamagedWadsSayWhatIsWrong) {
  const std::vector<uint8_t> good = two_rooms().pwad();
  // A WAD header keeps its entry count at byte 4 and its directory's position at byte 8, both
  // little-endian; the cases below overwrite these words too.
  const uint32_t dir = dv::get_le32(&good[8]);
  // Directory entry i (0 the marker, 1 THINGS ... 10 BLOCKMAP): field 0 the
  // position, 4 the size.
  auto entry = [dir](int i, int field) { return static_cast<size_t>(dir + 16 * i + field); };
  // Each case overwrites one 32-bit word at byte `at`. Positions are read as signed: 0xFFFFFF00 is
  // -256, hence before the beginning, while 0x7FFFFFF0 is far past the end.
  struct Case {
    size_t at;
    uint32_t value;
    const char* text;
  } cases[] = {
      {8, static_cast<uint32_t>(good.size()),
       "Cant find level E1M1 in wad wads\\t.wad: the WAD's directory lies past its end"},
      {8, 0x80000000u, "Cant find level E1M1 in wad wads\\t.wad: the WAD's directory lies past its end"},
      {4, 11,
       "Cant find level E1M1 in wad wads\\t.wad: the WAD's directory is cut short by its end after 3 of its 11 "
       "entries"},
      {entry(2, 0), 0x7FFFFFF0u,
       "LEVEL ERROR - Total linedefs=0 in wad wads\\t.wad: LINEDEFS lies past the WAD's end\n"},
      {entry(8, 0), 0xFFFFFF00u,
       "LEVEL ERROR - Total sectors=0 in wad wads\\t.wad: SECTORS starts before the WAD's beginning\n"},
      {entry(10, 0), 0x7FFFFFF0u,
       "LEVEL ERROR - BLOCKMAP of 0 bytes has no header in wad wads\\t.wad: BLOCKMAP lies past the WAD's end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh copy for each case, so that one damage never hides behind another.
    std::vector<uint8_t> file = good;
    dv::put_le32(&file[c.at], c.value);
    if (c.at == 4) {  // no marker, and the directory cut after three entries
      // Value 11 is the count the header already has; the damage is done here. Field 8 is the
      // start of the entry's name, and with the marker intact the search would succeed within the
      // three remaining entries.
      file[entry(0, 8)] = 'X';
      file.resize(dir + 16 * 3);
    }
    EXPECT_EQ(enter(put_wad("t.wad", file)), c.text);
  }
}

// Damaged cross-references are refused with a text naming the lump.
TEST_F(Level, BadIndexesAreRefused) {
  struct Case {
    const char* what;
    std::function<void(RawLevel&)> damage;
    // Only the start of the expected message: the rest may hold limits that depend on how the
    // maker splits the level into segs and nodes.
    std::string text;
  };
  // Values are picked to fail one check each. Sector 4 is the first index beyond four sectors;
  // child 0x8000 | 0x7FF0 loses its subsector bit and is reported as 32752; the cycle cases use
  // node numbers that are in range, so only the check on child order can refuse them. Blockmap
  // word 4 is cell 0 and word 5 cell 1, and an offset of 2 would point into the four header words.
  const std::vector<Case> cases = {
      {"linedef vertex", [](RawLevel& r) { r.linedefs[0].v2 = 999; },
       "LEVEL ERROR - LINEDEFS record 0: second vertex 999 not in 0.."},
      {"linedef without right side", [](RawLevel& r) { r.linedefs[1].right = -1; },
       "LEVEL ERROR - LINEDEFS record 1: right sidedef -1 not in 0.."},
      {"linedef left side", [](RawLevel& r) { r.linedefs[2].left = 500; },
       "LEVEL ERROR - LINEDEFS record 2: left sidedef 500 not in 0.."},
      {"sidedef sector", [](RawLevel& r) { r.sidedefs[3].sector = 4; },
       "LEVEL ERROR - SIDEDEFS record 3: sector 4 not in 0..3 in wad wads\\t.wad\n"},
      {"seg vertex", [](RawLevel& r) { r.segs[0].v1 = -2; }, "LEVEL ERROR - SEGS record 0: first vertex -2 not in 0.."},
      {"seg linedef", [](RawLevel& r) { r.segs[1].linedef = 3000; },
       "LEVEL ERROR - SEGS record 1: linedef 3000 not in 0.."},
      {"seg side", [](RawLevel& r) { r.segs[1].side = 2; }, "LEVEL ERROR - SEGS record 1: side 2 not in 0..1"},
      {"back seg of a one-sided line",
       [](RawLevel& r) {
         // Side 1 is within 0..1, so the range check passes; the seg is wrong only because its
         // line has no left sidedef.
         for (auto& s : r.segs)
           if (r.linedefs[s.linedef].left < 0) {
             s.side = 1;
             break;
           }
       },
       "LEVEL ERROR - SEGS record"},
      {"subsector segs", [](RawLevel& r) { r.ssectors.back().first = static_cast<int16_t>(r.segs.size()); },
       "LEVEL ERROR - SSECTORS record"},
      {"empty subsector", [](RawLevel& r) { r.ssectors[0].count = 0; }, "LEVEL ERROR - SSECTORS record 0"},
      {"node child subsector", [](RawLevel& r) { r.nodes[0].left = 0x8000 | 0x7FF0; },
       "LEVEL ERROR - NODES record 0: subsector child 32752 not in 0.."},
      {"node child node", [](RawLevel& r) { r.nodes.back().right = 0x7000; }, "LEVEL ERROR - NODES record"},
      {"node cycle", [](RawLevel& r) { r.nodes[0].right = static_cast<uint16_t>(r.nodes.size() - 1); },
       "LEVEL ERROR - NODES record 0: child"},
      {"self cycle", [](RawLevel& r) { r.nodes.back().left = static_cast<uint16_t>(r.nodes.size() - 1); },
       "LEVEL ERROR - NODES record "},
      {"blockmap offset", [](RawLevel& r) { r.blockmap[5] = 0xFFF0; }, "LEVEL ERROR - BLOCKMAP cell 1: offset 65520"},
      {"blockmap offset into the header", [](RawLevel& r) { r.blockmap[4] = 2; },
       "LEVEL ERROR - BLOCKMAP cell 0: offset 2"},
      {"blockmap cells", [](RawLevel& r) { r.blockmap[2] = 300; }, "LEVEL ERROR - BLOCKMAP of 300 x"},
      {"blockmap header", [](RawLevel& r) { r.blockmap.resize(3); }, "LEVEL ERROR - BLOCKMAP of 6 bytes has no header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawLevel raw = two_rooms();
    c.damage(raw);
    const std::string text = enter(put_wad("t.wad", raw.pwad()));
    EXPECT_EQ(text.substr(0, c.text.size()), c.text) << text;
    EXPECT_NE(text.find("wads\\t.wad"), std::string::npos) << text;
    // A refused level must not count as loaded, even though its tables had been read by the time
    // the check failed.
    EXPECT_EQ(level_loaded, 0);
  }
}

TEST_F(Level, TwoSidedLinesPairTheirSegsExceptSeeThroughOnes) {
  const RawLevel raw = two_rooms();
  ASSERT_EQ(enter(put_wad("t.wad", raw.pwad())), "");
  int paired = 0, grate_segs = 0;
  for (int32_t i = 0; i < numSegs; ++i) {
    const LevelSeg& s = levelSegs[i];
    const LevelLinedef& l = levelLinedefs[s.linedef];
    // Such a line is two-sided but has a see-through middle; its segs must stay without partners,
    // unlike those of other two-sided lines.
    const bool grate = l.left >= 0 && TextureCache[levelSidedefs[l.right].middle].kind == TEX_TRANSPARENT;
    if (grate) {
      ++grate_segs;
      EXPECT_EQ(seg_partner[i], -1);
      continue;
    }
    if (l.left < 0) {
      EXPECT_EQ(seg_partner[i], -1);
      continue;
    }
    // Stops the test here on a missing partner, since the next line would otherwise index with -1.
    ASSERT_GE(seg_partner[i], 0) << "seg " << i;
    const LevelSeg& p = levelSegs[seg_partner[i]];
    // Pairing is mutual, and the two segs run the same stretch in opposite directions.
    EXPECT_EQ(seg_partner[seg_partner[i]], i);
    EXPECT_TRUE(p.v1 == s.v2 && p.v2 == s.v1);
    ++paired;
  }
  EXPECT_EQ(grate_segs, 2);  // the grate line, both sides
  // Without at least one pair, from the door's lines for instance, the checks in the loop would
  // have proved nothing.
  EXPECT_GT(paired, 0);
}

// The first later seg on the same pair, in either direction; a third stays
// alone unless a fourth follows.
TEST(SegPartners, FirstLaterSegOnTheSamePair) {
  // The first two numbers are the vertexes. Seg 0 (0,1) takes seg 2 (1,0), and seg 1 takes seg 4.
  // Seg 3 finds both 0 and 2 used and takes seg 6. Seg 5 has no free seg after it, and seg 7 is
  // alone on its pair, so both keep -1.
  std::vector<LevelSeg> segs = {{0, 1, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 0},
                                {3, 2, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {4, 5, 0, 0, 0, 0}};
  std::vector<int32_t> partner(segs.size());
  levelSegs = segs.data();
  numSegs = static_cast<int32_t>(segs.size());
  seg_partner = partner.data();
  build_seg_partners();
  EXPECT_EQ(partner, (std::vector<int32_t>{2, 4, 0, 6, 1, -1, 3, -1}));
  // The globals point into this test's vectors and must be cleared before those are destroyed, or
  // later code would read or free memory that is gone.
  levelSegs = nullptr;
  seg_partner = nullptr;
  numSegs = 0;
}

TEST_F(Level, FreeLevelEmptiesEverythingAndIsHarmlessTwice) {
  add_task(1, advance_light_clock_task, 0);
  ASSERT_EQ(enter(put_wad("t.wad", two_rooms().pwad())), "");
  // Makes the later check for 0 textures meaningful: there was something to free.
  EXPECT_GT(cntTextures, 0);
  free_level();
  free_level();
  EXPECT_EQ(level_loaded, 0);
  EXPECT_EQ(levelSegs, nullptr);
  EXPECT_EQ(numSegs, 0);
  EXPECT_EQ(numSectors, 0);
  EXPECT_EQ(cntTextures, 0);
  // The light clock's task went with the level.
  const int32_t before = light_clock;
  run_tasks();
  run_tasks();
  EXPECT_EQ(light_clock, before);
  // A null name reads the previous file again.
  enter_level(nullptr, 0);
  EXPECT_EQ(level_loaded, 1);
  EXPECT_EQ(numSectors, 4);
}

TEST_F(Level, BlockmapListsEndAtBadEntries) {
  RawLevel raw = two_rooms();
  // Cell 0's list: the skipped word, then its lines; put an entry beyond
  // the linedefs in the middle of it.
  const uint16_t off = raw.blockmap[4];
  ASSERT_NE(raw.blockmap[off + 1], 0xFFFF);
  std::vector<uint16_t> expect;
  for (size_t i = off + 1; raw.blockmap[i] != 0xFFFF; ++i) expect.push_back(raw.blockmap[i]);
  ASSERT_GE(expect.size(), 1u);
  // 0x7777 is 30583, far beyond the level's linedefs. It replaces the second line of the list, or
  // the end mark if there is only one line; either way just the first line remains to be visited.
  raw.blockmap[off + 2] = 0x7777;
  expect.resize(1);
  ASSERT_EQ(enter(put_wad("t.wad", raw.pwad())), "");
  std::vector<uint16_t> got;
  // The level loads despite the bad entry, and the walk simply ends there and still returns true.
  // False is kept for cells outside the map, such as the column equal to the column count or row
  // -1 below.
  EXPECT_TRUE(for_each_blockmap_line(
      0, 0,
      [](int32_t line, void* u) {
        static_cast<std::vector<uint16_t>*>(u)->push_back(static_cast<uint16_t>(line));
        return true;
      },
      &got));
  EXPECT_EQ(got, expect);
  EXPECT_FALSE(for_each_blockmap_line(
      levelBlockmapHeader.columns, 0, [](int32_t, void*) { return true; }, nullptr));
  EXPECT_FALSE(for_each_blockmap_line(
      0, -1, [](int32_t, void*) { return true; }, nullptr));
}

TEST_F(Level, TheDemoLevelLoadsWithItsTextures) {
  ASSERT_EQ(testkit::run("cp '" + testkit::demo_dir() + "/wads/demo1.wad' '" + dir_ + "/wads/'"), 0);
  ASSERT_EQ(enter("wads\\demo1.wad"), "");
  EXPECT_EQ(level_loaded, 1);
  EXPECT_GE(numSectors, 17);
  // Every texture of the level has its own picture: nothing was logged.
  EXPECT_TRUE(testkit::read_file(path("errfile.err")).empty());
  std::vector<int> specials;
  for (int32_t i = 0; i < numLinedefs; ++i) specials.push_back(levelLinedefs[i].special);
  for (int sp : {1, 118, 13, 29, 61, 26, 97, 11, 201})
    EXPECT_NE(std::find(specials.begin(), specials.end(), sp), specials.end()) << sp;
  bool flicker = false, water = false, sky = false, grass = false, grate = false;
  for (int32_t i = 0; i < numSectors; ++i) {
    flicker = flicker || levelSectors[i].special == 3;
    // Both conditions must hold for the same sector: the special alone, or an animated floor
    // elsewhere, does not count.
    water = water || (levelSectors[i].special == 60 && TextureCache[levelSectors[i].floorTex].animSource > 0);
    sky = sky || TextureCache[levelSectors[i].ceilingTex].kind == TEX_SKY;
    grass = grass || TextureCache[levelSectors[i].floorTex].kind == TEX_OUTDOOR_FLAT;
  }
  for (int32_t i = 0; i < cntTextures; ++i) grate = grate || TextureCache[i].kind == TEX_TRANSPARENT;
  EXPECT_TRUE(flicker && water && sky && grass && grate);
  // Each pair holds the two faces a switch changes between, so both need a valid cache index or
  // using the switch would leave its wall without a texture.
  for (auto& pair : SwitchTextures) {
    EXPECT_GE(pair[0], 0);
    EXPECT_GE(pair[1], 0);
  }
}

}  // namespace

/*
 * Runs the resource table against small archives and loose files made on the spot, following a
 * name to its key, its table slot and its block in the memory pool. Opening an archive enters its
 * directory in the table without reading the data. GetResource then turns a name into a handle: a
 * loose file is read at once, an archive entry when its bytes are first asked for. The tests watch
 * a slot's mem word as well as the bytes, since it tells an unread entry from a loaded or failed
 * one. Steps within a test depend on their order, because entries and failures stay in the table.
 */
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/log.h"
#include "pool_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pack = dv::ResWriteEntry::Pack;
using pooltest::noise;
using pooltest::pattern;

// A stand-in picture loader: the file's bytes, from an archive or loose.
MemHandle RawPicture(const char* name, int, int high, int, int slot) {
  // An archive entry comes with its table slot, a loose file with a negative one. LoadWavFile
  // takes a file's bytes as they are, so plain noise can serve as a picture.
  if (slot >= 0) return ReadStoredResource(nullptr, slot, high);
  return LoadWavFile(name, 0, high, 0, -1);
}

// A resource handle is 0x4000 or more with the slot number in its low 14 bits, so 0x4003 is slot
// 3. The slot's mem word is 0 while nothing is in memory, positive once loaded, -1 after a damaged
// record and -2 when the archive is gone. Neither helper checks its argument: a failed GetResource
// gives -1, which would mask to slot 16383, so assert the handle first.
class Res : public pooltest::PoolInstall {
 protected:
  int slot_of(ResHandle h) { return h & 0x3FFF; }
  int16_t mem_of(ResHandle h) { return dv::res_slot(slot_of(h)).mem; }
};

TEST(ResKeys, NameAndNumberKeys) {
  // Case and folder do not count, the extension does. The high half of the key is the exclusive or
  // of the capitals: 0x41 ^ 0x42 ^ 0x43 = 0x40.
  EXPECT_EQ(ResNameHash("abc"), 0x0040D9AEu);
  EXPECT_EQ(ResNameHash("ABC"), 0x0040D9AEu);
  EXPECT_EQ(ResNameHash("graphics\\abc"), 0x0040D9AEu);
  EXPECT_EQ(ResNameHash("graphics\\dagger.pcx"), ResNameHash("DAGGER.PCX"));
  EXPECT_NE(ResNameHash("dagger.pcx"), ResNameHash("dagger.flc"));
  EXPECT_EQ(ResNumberHash("123.STR"), 123u);
  EXPECT_EQ(ResNumberHash("123.WAV"), 123u);
  // The key is the first run of digits after the last backslash, wherever it stands in the name;
  // the extension is not part of it.
  EXPECT_EQ(ResNumberHash("scenes\\id45x.avd"), 45u);
  EXPECT_EQ(ResNumberHash("1\\name.pcx"), 1000u);  // no digit after the last "\"
  EXPECT_EQ(ResNumberHash("7.8.wav"), 7u);
}

// The name key folds bit by bit in its definition; the program folds six
// bits at a time through a table. Both give the same key for every name,
// high and control bytes among them.
TEST(ResKeys, NameKeyFoldsAsBitByBit) {
  auto bitwise = [](const std::string& s) {
    uint32_t r = 0;
    uint16_t x = 0;
    for (size_t i = 0;; ++i) {
      const char c = i < s.size() ? s[i] : '\0';
      unsigned u = static_cast<unsigned char>(c);
      if (u >= 'a' && u <= 'z') u -= 'a' - 'A';
      // For "abc" r becomes 0x21, 0x862 and 0x238E1; the closing NUL then enters as 0x20 and
      // leaves 0xD9AE in the low half.
      r = (r << 6) | ((u - 32) & 0x3F);
      // The highest bit must go first: folding bit 21 or 20 flips bit 17 or 16, which still has to
      // be folded after it. Bits above 21 are left over from earlier rounds and are masked off at
      // the end.
      for (int k = 21; k >= 16; --k)
        if (r & (1u << k)) r ^= 0x1021u << (k - 16);
      // The character is sign-extended, so one from 0x80 up also flips the whole high byte of x:
      // 0x80 enters as 0xFF80.
      x ^= static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(u)));
      // The test comes after the folding because the NUL is part of the key; an empty name
      // therefore gives 0x20, not 0.
      if (c == '\0') break;
    }
    return (r & 0xFFFF) | (uint32_t(x) << 16);
  };
  std::vector<std::string> names = {"", "A", "abc", "DAGGER.PCX", "castle2.pcx", "~`{|}", "\x7f\x80\xff\x01 z"};
  uint32_t seed = 12345;
  for (int n = 0; n < 2000; ++n) {
    std::string s;
    const int len = 1 + n % 23;
    for (int i = 0; i < len; ++i) {
      seed = seed * 1103515245u + 12345u;
      char c = static_cast<char>(seed >> 16);
      // A NUL would end c_str() early, and a folder separator would be cut by the program's key
      // but not by this reference, which knows no folders.
      s += c == '\0' || c == '\\' || c == '/' ? 'q' : c;
    }
    names.push_back(s);
  }
  for (const std::string& s : names) EXPECT_EQ(ResNameHash(s.c_str()), bitwise(s)) << s;
}

TEST_F(Res, ExtensionsAndRegistry) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"a.pcx", 1},  {"A.FLC", 2},  {"x\\8010.wav", 3}, {"noext", 0},
               {"name.", -1}, {"a.zzz", -1}, {".\\dir\\file", 0}};
  // 0 stands for no extension, -1 for one that is empty or not registered. A dot before the last
  // backslash belongs to a folder, so ".\dir\file" has no extension.
  for (const auto& c : cases) EXPECT_EQ(FindResExtension(c.name), c.type) << c.name;
  // Types registered later take the free slots; registering again replaces.
  EXPECT_EQ(
      RegisterResExtention("zzz", ResLoadNone, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNameHash), 0);
  EXPECT_EQ(FindResExtension("a.ZZZ"), 4);
  EXPECT_EQ(RegisterResExtention("ZZZ", ResLoadNone, nullptr, nullptr, nullptr, ResNumberHash), 0);
  EXPECT_EQ(FindResExtension("a.zzz"), 4);
  // PCX, FLC and WAV hold slots 1 to 3 and ZZZ holds 4, so these five fill 5 to 9 and the next new
  // type is refused.
  for (const char* e : {"T5", "T6", "T7", "T8", "T9"})
    EXPECT_EQ(RegisterResExtention(e, ResLoadNone, nullptr, nullptr, nullptr, ResNameHash), 0);
  EXPECT_EQ(RegisterResExtention("T10", ResLoadNone, nullptr, nullptr, nullptr, ResNameHash), -1);
  EXPECT_EQ(FindResExtension("x.t9"), 9);
}

TEST_F(Res, LooseFilesShareASlotAcrossFolders) {
  dv::set_picture_loader(RawPicture);
  write_raw("graphics/dagger.pcx", noise(300, 1));
  ResHandle a = GetResource("graphics\\dagger.pcx");
  ASSERT_GE(a, 0x4000);
  EXPECT_EQ(mem_of(a) > 0, true);  // a loose file is read at once
  // Both paths give the same key, so this finds the slot already loaded, although no such file was
  // written under UI.
  EXPECT_EQ(GetResource("UI\\DAGGER.PCX"), a);
  EXPECT_EQ(bytes_of(a, 300), noise(300, 1));
  EXPECT_EQ(MemGetAttr(a) & MEM_RESOURCE, MEM_RESOURCE);
  // No extension, or an empty one: nothing to load.
  EXPECT_EQ(GetResource("graphics\\dagger"), -1);
  EXPECT_EQ(GetResource("dagger."), -1);
  // A loose file that is missing stays failed for the rest of the run.
  EXPECT_EQ(GetResource("late.wav"), -1);
  write_raw("late.wav", noise(10, 2));
  EXPECT_EQ(GetResource("late.wav"), -1);
  EXPECT_EQ(ResourceExists("late.wav"), -1);
}

TEST_F(Res, ArchiveEntriesLoadOnFirstUse) {
  // Only 77.BIN states a type byte; the other entries leave it 0 and are typed by their extension
  // when the archive is opened.
  write_archive("TEST.RES", {entry("PLAIN.FLC", noise(5000, 3), Pack::Stored), entry("PACKED.FLC", pattern(60000, 7)),
                             entry("12.WAV", pattern(3000, 2), Pack::Lzss),
                             entry("77.BIN", noise(64, 4), Pack::Stored, 3), entry("ODD.ZZZ", noise(10, 5))});
  ASSERT_EQ(OpenResFile("TEST.RES"), 0);
  EXPECT_EQ(dv::res_file_name(1), "TEST.RES");
  EXPECT_EQ(ResourceExists("plain.flc"), 0);
  EXPECT_EQ(ResourceExists("ODD.ZZZ"), -1);  // unknown type, type byte 0: dropped
  RegisterResExtention("ZZZ", ResLoadNone, nullptr, nullptr, nullptr, ResNameHash);
  EXPECT_EQ(ResourceExists("ODD.ZZZ"), -1);  // and it stays unknown

  ResHandle p = GetResource("PLAIN.FLC");
  ASSERT_GE(p, 0x4000);
  EXPECT_EQ(mem_of(p), 0);  // entered, not read
  EXPECT_EQ(bytes_of(p, 5000), noise(5000, 3));
  EXPECT_GT(mem_of(p), 0);

  ResHandle z = GetResource("movies\\packed.flc");
  EXPECT_EQ(bytes_of(z, 60000), pattern(60000, 7));
  EXPECT_EQ(MemSize(z), 60000);  // the working margin is given back
  EXPECT_EQ(bytes_of(GetResource("12.wav"), 3000), pattern(3000, 2));
  // The type byte of the entry decides (3 = WAV, keyed by number).
  EXPECT_EQ(bytes_of(GetResource("sounds\\77.wav"), 64), noise(64, 4));
  EXPECT_EQ(dv::mem_check(), "");
}

// A type byte names a registry slot that may be filled after the archive
// opened (the string table's type registers on its first use): the entry is
// entered and found once its type is there. A byte past the registry names
// no type.
TEST_F(Res, TypeByteOfATypeRegisteredLater) {
  // The first type registered after the three built-in ones gets slot 4, which is the first
  // entry's byte. The second entry's 10 lies past the last slot, 9.
  write_archive("LATE.RES",
                {entry("4.TXT", noise(80, 6), Pack::Stored, 4), entry("5.TXT", noise(8, 7), Pack::Stored, 10)});
  ASSERT_EQ(OpenResFile("LATE.RES"), 0);
  // Unlike a missing loose file, this miss must not be remembered: the same entry has to be found
  // as soon as TXT is registered.
  EXPECT_EQ(GetResource("4.txt"), -1);  // no type of that extension yet
  ASSERT_EQ(
      RegisterResExtention("TXT", LoadFlcFile, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNameHash), 0);
  EXPECT_EQ(ResourceExists("4.TXT"), 0);
  EXPECT_EQ(bytes_of(GetResource("text\\4.txt"), 80), noise(80, 6));
  EXPECT_EQ(ResourceExists("5.TXT"), -1);
  EXPECT_EQ(dv::mem_check(), "");
}

TEST_F(Res, FirstArchiveOpenedWins) {
  write_archive("A.RES", {entry("SAME.FLC", noise(100, 1))});
  write_archive("B.RES", {entry("SAME.FLC", noise(100, 2)), entry("ONLYB.FLC", noise(50, 3))});
  ASSERT_EQ(OpenResFile("A.RES"), 0);
  ASSERT_EQ(OpenResFile("B.RES"), 0);
  EXPECT_EQ(bytes_of(GetResource("SAME.FLC"), 100), noise(100, 1));
  EXPECT_EQ(bytes_of(GetResource("ONLYB.FLC"), 50), noise(50, 3));
}

TEST_F(Res, RememberedStateSurvivesPurgeAndReload) {
  write_archive("T.RES", {entry("KEEP.FLC", noise(4000, 1))});
  ASSERT_EQ(OpenResFile("T.RES"), 0);
  ResHandle h = GetResource("KEEP.FLC", 0, 1, 0);  // high and locked
  ASSERT_NE(MemDeref(h), nullptr);
  EXPECT_EQ(MemGetAttr(h) & (MEM_TOP | MEM_LOCKED | MEM_RESOURCE), MEM_TOP | MEM_LOCKED | MEM_RESOURCE);
  MemSetAttr(h, MEM_PINNED, MEM_PINNED);
  MemSetAttr(h, MEM_CLASS_MASK, MEM_CLASS2);
  MemRelease(h);  // unlocked and purgeable
  EXPECT_EQ(MemGetAttr(h) & (MEM_LOCKED | MEM_PURGEABLE), MEM_PURGEABLE);
  // Two ageings take the block from accessed to idle, the same two steps checked at the end. The
  // pin does not keep it from MemPurgeAll, though it does protect a loose file's slot when the
  // table is full.
  MemAgeFrame();
  MemAgeFrame();
  EXPECT_TRUE(MemPurgeAll());
  EXPECT_EQ(mem_of(h), 0);
  // With no block in memory the answer comes from what the slot remembers, so the class, the pin
  // and the purgeable state set on the old block are still there. MEM_TOP is not reported now but
  // is back after the reload.
  EXPECT_EQ(MemGetAttr(h), MEM_RESOURCE | MEM_LOCKED | MEM_CLASS2 | MEM_PURGEABLE | MEM_PINNED);
  EXPECT_EQ(MemIsPurgeable(h), 1);
  EXPECT_EQ(MemIsIdle(h), 0);
  ASSERT_EQ(bytes_of(h, 4000), noise(4000, 1));  // loaded again, flags re-applied
  EXPECT_EQ(MemGetAttr(h) & 0x17F8, MEM_TOP | MEM_RESOURCE | MEM_CLASS2 | MEM_PURGEABLE | MEM_PINNED | MEM_ACCESSED);
  MemRelock(h);
  EXPECT_EQ(MemIsPurgeable(h), 0);
  // Ageing: accessed this frame, used last frame, idle.
  MemAgeFrame();
  EXPECT_EQ(MemGetAttr(h) & 0x300, 0x200);
  MemAgeFrame();
  EXPECT_EQ(MemIsIdle(h), 1);
  MemFree(h);
  // Freeing empties the slot without marking it failed: 0, not a negative value.
  EXPECT_EQ(mem_of(h), 0);
}

TEST_F(Res, PreloadReadsAtOnce) {
  write_archive("wave.res", {entry("8010.WAV", noise(700, 1))});
  ASSERT_EQ(OpenResFile("wave.res"), 0);
  ResHandle h = PreloadResource("8010.wav", 1);
  ASSERT_GE(h, 0x4000);
  EXPECT_GT(mem_of(h), 0);
  EXPECT_EQ(MemGetAttr(h) & (MEM_LOCKED | MEM_RESOURCE), MEM_LOCKED | MEM_RESOURCE);
  EXPECT_EQ(PreloadResource("8010.wav", 0), h);
  EXPECT_EQ(PreloadResource("9999.wav", 0), -1);
  EXPECT_EQ(LocateFile("8010.WAV"), 0);
  EXPECT_EQ(LocateFile("RESFILES\\wave.res"), 0);
  EXPECT_EQ(LocateFile("nothing.dat"), -1);
}

TEST_F(Res, WaveArchivesLiveInTheLanguageFolder) {
  std::strcpy(szDataPrefix, "german\\");
  // Built by hand because write_archive puts its files in the plain RESFILES folder, where
  // INTRO.RES below is still found with the prefix set.
  Bytes wave;
  ASSERT_TRUE(dv::build_res_archive({entry("1.WAV", noise(10, 1))}, wave));
  write_raw("german/RESFILES/wave.res", wave);
  write_archive("INTRO.RES", {entry("I.FLC", noise(10, 1))});
  EXPECT_EQ(OpenResFile("wave.res"), 0);
  EXPECT_EQ(OpenResFile("INTRO.RES"), 0);
  EXPECT_EQ(bytes_of(GetResource("1.wav"), 10), noise(10, 1));
  EXPECT_EQ(OpenResFile("wavelong.res"), -1);
}

TEST_F(Res, LooseFlcAndWaveLoaders) {
  Bytes flc = noise(400, 1);
  // The first four bytes, low byte first, are the size the loader goes by: 300 of the 400 bytes
  // written.
  dv::put_le32(flc.data(), 300);  // an FLC file states its own size
  write_raw("movies/a.flc", flc);
  EXPECT_EQ(bytes_of(GetResource("movies\\a.flc"), 300), Bytes(flc.begin(), flc.begin() + 300));
  dv::put_le32(flc.data(), 4000);  // more than the file holds
  // A second name is needed, since a.flc is already loaded and would be answered from its slot
  // without looking at the new size.
  write_raw("movies/b.flc", flc);
  EXPECT_EQ(GetResource("movies\\b.flc"), -1);
  write_raw("w.wav", noise(33, 2));
  EXPECT_EQ(bytes_of(GetResource("w.wav"), 33), noise(33, 2));
}

TEST_F(Res, MissingArchiveAtLoadTimeFailsForGood) {
  write_archive("GONE.RES", {entry("G.FLC", noise(100, 1))});
  ASSERT_EQ(OpenResFile("GONE.RES"), 0);
  ResHandle h = GetResource("G.FLC");
  // A file still held open stays readable after unlink, so the cached handle has to go first or
  // the load would succeed.
  CloseCachedFiles();
  ::unlink(path("RESFILES/GONE.RES").c_str());
  EXPECT_EQ(MemDeref(h), nullptr);
  EXPECT_TRUE(MemIsBad(h));
  // The handle was given out while the entry was only listed; the failed read marks the slot, and
  // from then on the name itself is refused.
  EXPECT_EQ(mem_of(h), -2);
  EXPECT_EQ(GetResource("G.FLC"), -1);
}

// Archives damaged in every field the reader trusts.
TEST_F(Res, DamagedArchives) {
  std::vector<dv::ResWriteEntry> entries = {entry("A.FLC", noise(3000, 1), Pack::Stored),
                                            entry("B.FLC", pattern(9000, 3), Pack::Lzss)};
  Bytes good;
  ASSERT_TRUE(dv::build_res_archive(entries, good));
  // The header is the version at 0, the directory's offset at 4 and the entry count at 8. The
  // directory ends the file, so dropping the last five bytes cuts it.
  const uint32_t dir = dv::get_le32(good.data() + 4);
  const uint32_t rec_a = RES_FILE_HEADER_SIZE;
  // A directory entry keeps its record's offset at byte 4; this reads the second entry. In a
  // record the stored size is at 8, the full size at 12 and the packing at 21.
  const uint32_t rec_b = dv::get_le32(good.data() + dir + RES_DIR_ENTRY_SIZE + 4);
  // Each case changes its own copy of the good archive, so a refusal can come only from that one
  // fault.
  auto patched = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // Opening fails; the log (on, as "[LOGCOMMENT]" turns it on) names the
  // archive and the fault, once.
  fVerbose = 1;
  struct OpenCase {
    const char* what;
    Bytes bytes;
    const char* logged;
  } open_cases[] = {
      {"empty file", {}, "0 bytes, shorter than its 12-byte header"},
      {"short header", Bytes(good.begin(), good.begin() + 8), "8 bytes, shorter than its 12-byte header"},
      {"other version", patched([](Bytes& b) { dv::put_le32(b.data(), 1023); }), "version 1023, not 1024"},
      {"truncated directory", Bytes(good.begin(), good.end() - 5), "lies outside its"},
      {"directory past the end", patched([&](Bytes& b) { dv::put_le32(b.data() + 4, dir + 100000); }),
       "lies outside its"},
      {"too many entries", patched([](Bytes& b) { dv::put_le32(b.data() + 8, 0xFFFFFFFF); }),
       "directory of 4294967295 entries"},
  };
  // The count runs on through both loops, giving O0 to O5 and then L6 to L14. No name repeats, so
  // a log line belongs to one case.
  int n = 0;
  for (auto& c : open_cases) {
    std::string name = "O" + std::to_string(n++) + ".RES";
    write_raw("RESFILES/" + name, c.bytes);
    EXPECT_EQ(OpenResFile(name.c_str()), -1) << c.what;
    // The second attempt must fail too, but add no second line to the log.
    EXPECT_EQ(OpenResFile(name.c_str()), -1) << c.what;
    EXPECT_EQ(ResourceExists("A.FLC"), -1) << c.what;
    const std::string log = testkit::read_text(path("rand.log"));
    const std::string line = "Resource archive \"RESFILES\\" + name + "\" skipped: ";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << c.what << ": logged twice";
    EXPECT_NE(log.find(c.logged, at), std::string::npos) << c.what << "\n" << log;
  }
  // An archive that is not there is not logged (the game names optional ones).
  EXPECT_EQ(OpenResFile("NONE.RES"), -1);
  EXPECT_EQ(testkit::read_text(path("rand.log")).find("NONE.RES"), std::string::npos);
  // Opening works, loading fails cleanly (-1).
  struct LoadCase {
    const char* what;
    const char* name;
    Bytes bytes;
  } load_cases[] = {
      {"record past the end", "A.FLC", patched([&](Bytes& b) { dv::put_le32(b.data() + dir + 4, 0x7FFFFFF0); })},
      {"record header cut", "A.FLC",
       patched([&](Bytes& b) { dv::put_le32(b.data() + dir + 4, static_cast<uint32_t>(b.size() - 10)); })},
      {"stored larger than full", "A.FLC", patched([&](Bytes& b) { dv::put_le32(b.data() + rec_a + 12, 2999); })},
      {"stored past the end", "A.FLC", patched([&](Bytes& b) { dv::put_le32(b.data() + rec_a + 8, 0x10000000); })},
      {"full size zero", "A.FLC", patched([&](Bytes& b) { dv::put_le32(b.data() + rec_a + 12, 0); })},
      {"full size beyond the pool", "A.FLC",
       patched([&](Bytes& b) { dv::put_le32(b.data() + rec_a + 12, 0xFFFFFFF0); })},
      {"unknown packing", "A.FLC", patched([&](Bytes& b) { b[rec_a + 21] = 1; })},
      {"packed stream cut short", "B.FLC",
       patched([&](Bytes& b) { dv::put_le32(b.data() + rec_b + 12, 9000 + 1000); })},
      {"packed stream garbled", "B.FLC", patched([&](Bytes& b) {
         for (uint32_t i = rec_b + 36; i < rec_b + 60; ++i) b[i] = 0x00;
       })},
  };
  for (auto& c : load_cases) {
    std::string name = "L" + std::to_string(n++) + ".RES";
    write_raw("RESFILES/" + name, c.bytes);
    // Every case holds the same entry names and the first archive opened wins, so without clearing
    // the table A.FLC would still be the previous case's entry.
    dv::res_clear_table();
    ASSERT_EQ(OpenResFile(name.c_str()), 0) << c.what;
    ResHandle h = GetResource(c.name);
    // The record is not looked at until MemDeref, so a damaged entry still gets a handle.
    ASSERT_GE(h, 0x4000) << c.what;
    EXPECT_EQ(MemDeref(h), nullptr) << c.what;
    EXPECT_EQ(mem_of(h), -1) << c.what;
    EXPECT_EQ(dv::mem_check(), "") << c.what;
  }
  // A full size such as 0xFFFFFFF0 has to be turned down by the reader before the pool is asked
  // for it.
  EXPECT_FALSE(testkit::read_text(path("memdmp.txt")).size()) << "no allocation should have been tried";
}

TEST_F(Res, FullTableEvictsOnlyPurgeableLooseFiles) {
  MemShutdown();
  // Four slots in all: the archive's two entries take two as it is opened, l1 and l2 the rest.
  capacity_ = 4;
  pool_ = MemInit(4098, 3072, capacity_, 0);
  write_archive("T.RES", {entry("A1.FLC", noise(10, 1)), entry("A2.FLC", noise(10, 2))});
  ASSERT_EQ(OpenResFile("T.RES"), 0);
  ASSERT_NE(MemDeref(GetResource("A1.FLC")), nullptr);
  MemRelease(GetResource("A1.FLC"));  // loaded and purgeable, but an archive's
  for (const char* f : {"l1.wav", "l2.wav", "l3.wav"}) write_raw(f, noise(20, 7));
  ResHandle l1 = GetResource("l1.wav");
  ResHandle l2 = GetResource("l2.wav");
  ASSERT_GE(l1, 0x4000);
  ASSERT_GE(l2, 0x4000);
  // Table full; nothing loose is purgeable: nothing is evicted.
  EXPECT_EQ(GetResource("l3.wav"), -1);
  EXPECT_EQ(ResourceExists("A1.FLC"), 0);
  EXPECT_EQ(ResourceExists("A2.FLC"), 0);
  // A pinned loose file is not taken either.
  MemSetAttr(l1, MEM_PINNED, MEM_PINNED);
  MemRelease(l1);
  // A refusal for want of a slot leaves no failed mark, otherwise l3 could not load below once l2
  // is released.
  EXPECT_EQ(GetResource("l3.wav"), -1);
  MemRelease(l2);
  ResHandle l3 = GetResource("l3.wav");
  // The handle value is reused, so anyone still holding l2's handle would now reach l3's bytes.
  EXPECT_EQ(l3, l2);  // l2's slot
  EXPECT_EQ(ResourceExists("l2.wav"), -1);
  EXPECT_EQ(ResourceExists("A1.FLC"), 0);
  EXPECT_EQ(ResourceExists("A2.FLC"), 0);
  EXPECT_EQ(dv::mem_check(), "");
}

}  // namespace

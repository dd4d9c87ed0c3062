/*
 * Checks the string table: texts are written to strdat.dat with build_strdat and read back by id
 * through GetString. A hundred ids share a block, which is loaded as a resource named after its
 * number, so text 101 comes from 1.STR. Asking for a text in another block releases the one
 * before. A bad file header is fatal, while damage inside a block only costs the texts it touches.
 */
#include <cstring>
#include <map>

#include "platform/bytes.h"
#include "platform/log.h"
#include "pool_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Strings : public pooltest::PoolInstall {
 protected:
  void write_table(const std::map<int, std::string>& texts, const std::string& build = "test build") {
    Bytes b;
    std::string why;
    // A failed assertion leaves only this helper; the calling test runs on without a new file.
    ASSERT_TRUE(dv::build_strdat(texts, build, b, &why)) << why;
    write_raw("strdat.dat", b);
  }
  static std::string text(TextId id) {
    const char* s = GetString(id);
    return s ? s : "(null)";
  }
  static void expect_fatal(const char* message) {
    try {
      GetString(0);
      ADD_FAILURE() << "no fatal error";
    } catch (const dv::FatalError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  int16_t block_mem(int block) {
    ResHandle h = GetResource((std::to_string(block) + ".STR").c_str());
    // A failure is passed on as it is, because masking a negative handle would point at an
    // unrelated slot.
    return h < 0 ? h : dv::res_slot(h & 0x3FFF).mem;
  }
};

TEST_F(Strings, IdsAndAbsentTexts) {
  // A text that begins with "~" reads as absent, while an empty one is present and comes back as
  // "".
  write_table({{0, "first"}, {1, "~"}, {2, "~hidden"}, {5, "five %d"}, {9999, "last"}, {150, ""}});
  EXPECT_EQ(text(0), "first");
  EXPECT_EQ(text(9999), "last");
  EXPECT_EQ(text(5), "five %d");
  EXPECT_EQ(text(150), "");
  for (TextId absent : {1, 2, 3, 10000, -1, 4200, 99999}) EXPECT_EQ(text(absent), "(null)") << absent;
}

TEST_F(Strings, BlocksLoadOnceAndAreReleasedWhenAnotherIsAsked) {
  write_table({{5, "zero"}, {101, "a"}, {102, "b"}});
  EXPECT_EQ(text(101), "a");
  int16_t m1 = block_mem(1);
  // m1 is the pool's own handle and means nothing once the block is purged; the resource handle
  // lives on and still leads to the slot.
  ResHandle m1_handle = GetResource("1.STR");
  ASSERT_GT(m1, 0);
  EXPECT_EQ(text(102), "b");
  EXPECT_EQ(block_mem(1), m1);  // not read again
  EXPECT_EQ(MemIsPurgeable(m1), 0);
  EXPECT_EQ(text(5), "zero");
  EXPECT_EQ(MemIsPurgeable(m1), 1);  // block 1 released
  // A purge drops block 1 with its text data; it comes back when asked.
  MemAgeFrame();
  MemAgeFrame();
  MemPurgeAll();
  EXPECT_EQ(dv::res_slot(static_cast<int>(m1_handle) & 0x3FFF).mem, 0);
  EXPECT_EQ(text(102), "b");
  EXPECT_EQ(text(5), "zero");
  EXPECT_EQ(dv::mem_check(), "");
}

TEST_F(Strings, ForeignOrMissingTableIsFatal) {
  expect_fatal("ERROR: strdat.dat file not found. Please Re-install.");
  write_table({{0, "x"}}, "Build of 1 May");
  Bytes b = testkit::read_file(path("strdat.dat"));
  // Only the leading number decides whether the table is accepted; the build text is merely quoted
  // in the message.
  dv::put_le32(b.data(), 4563);
  write_raw("strdat.dat", b);
  // Without this the next read could still be served from the file opened before.
  CloseCachedFiles();
  expect_fatal("STRMGR ERROR! String Table built on Build of 1 May doesn't match executable.\n");
  dv::put_le32(b.data(), STRDAT_MAGIC);
  // The number is right again, but the file ends early. The build text starts at byte 4 and its 14
  // characters and NUL still fit, so it is shown whole.
  write_raw("strdat.dat", Bytes(b.begin(), b.begin() + 20));  // too short for the header
  CloseCachedFiles();
  expect_fatal("STRMGR ERROR! String Table built on Build of 1 May doesn't match executable.\n");
  // A damaged header's bytes are shown escaped, up to the text's NUL.
  Bytes junk(b.begin(), b.begin() + 44);
  std::fill(junk.begin(), junk.end(), uint8_t{0xFF});
  // Bytes 4 to 8 are now FF FF 'A' '\' FF and byte 9 ends the text. The backslash is escaped as
  // well, so it can't be mistaken for the start of an escape.
  junk[6] = 'A';
  junk[7] = '\\';
  junk[9] = 0;
  write_raw("strdat.dat", junk);
  CloseCachedFiles();
  expect_fatal("STRMGR ERROR! String Table built on \\xFF\\xFFA\\x5C\\xFF doesn't match executable.\n");
  // Forty such bytes are cut short, so that the message keeps its end.
  std::fill(junk.begin(), junk.end(), uint8_t{0x80});
  write_raw("strdat.dat", junk);
  CloseCachedFiles();
  std::string cut;
  // Twenty escapes of four characters make 80, after which the dots stand for the rest.
  for (int i = 0; i < 20; ++i) cut += "\\x80";
  expect_fatal(("STRMGR ERROR! String Table built on " + cut + "... doesn't match executable.\n").c_str());
  // Number and build text are whole here, but the table of block offsets that starts at byte 46 is
  // cut, which has its own message.
  write_raw("strdat.dat", Bytes(b.begin(), b.begin() + 100));
  CloseCachedFiles();
  expect_fatal("STRMGR ERROR! Unable to read header for string table.\n");
}

TEST_F(Strings, AnotherBuildTextIsAccepted) {
  write_table({{7, "seven"}}, "some other build");
  EXPECT_EQ(text(7), "seven");
}

// Offsets and sizes the file states are checked against what exists.
TEST_F(Strings, DamagedBlocksGiveNoText) {
  write_table({{0, "ok"}, {100, "one"}, {101, "one-b"}, {200, "two"}, {300, "three"}, {400, "four"}});
  Bytes b = testkit::read_file(path("strdat.dat"));
  // The file header keeps one four-byte offset per block from byte 46. A block starts with the
  // size of its text data, then a hundred text offsets, so the data begins at 4 + 4 * 100 = 404.
  auto block_at = [&](int k) { return dv::get_le32(b.data() + 46 + 4 * k); };
  dv::put_le32(b.data() + 46 + 4 * 1, 0x7FFFFFFF);       // block 1 past the end
  dv::put_le32(b.data() + block_at(2) + 4, 0x7FFFFFFF);  // text 200 past its data
  dv::put_le32(b.data() + block_at(3), 0x7FFFFFFF);      // block 3 states more data than exists
  uint32_t b4 = block_at(4);
  uint32_t size4 = dv::get_le32(b.data() + b4);
  // This overwrites the NUL of "four", the block's last byte. The text must still end there,
  // giving "fourX" and not whatever follows in memory.
  b[b4 + 404 + size4 - 1] = 'X';  // last text without its NUL
  write_raw("strdat.dat", b);
  EXPECT_EQ(text(0), "ok");
  EXPECT_EQ(text(100), "(null)");
  EXPECT_EQ(text(101), "(null)");
  EXPECT_EQ(text(200), "(null)");
  EXPECT_EQ(text(300), "(null)");
  EXPECT_EQ(GetResource("3.STR"), -1);  // a short block stays failed
  EXPECT_EQ(text(400), "fourX");
  EXPECT_EQ(dv::mem_check(), "");
}

TEST(StrdatWriter, RefusesBadInput) {
  Bytes out;
  std::string why;
  EXPECT_FALSE(dv::build_strdat({{10000, "x"}}, "b", out, &why));
  EXPECT_FALSE(dv::build_strdat({{-1, "x"}}, "b", out, &why));
  EXPECT_FALSE(dv::build_strdat({{1, std::string("a\0b", 3)}}, "b", out, &why));
  // The build text has 40 bytes in the header including its NUL, so 40 characters are one too
  // many.
  EXPECT_FALSE(dv::build_strdat({{1, "x"}}, std::string(40, 'b'), out, &why));
  ASSERT_TRUE(dv::build_strdat({}, "b", out, &why));
  EXPECT_EQ(dv::get_le32(out.data()), STRDAT_MAGIC);
  EXPECT_GE(out.size(), STRDAT_HEADER_SIZE + STR_BLOCK_HEADER_SIZE);
}

}  // namespace

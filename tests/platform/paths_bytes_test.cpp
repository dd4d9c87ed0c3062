#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/bytes.h"
#include "platform/paths.h"
#include "testkit/testkit.h"

namespace {

class Paths : public testkit::TempInstall {};

TEST_F(Paths, CaseAndBackslashes) {
  ::mkdir(path("ResFiles").c_str(), 0755);
  testkit::write_file(path("ResFiles/Ui.Res"), "x");
  EXPECT_EQ(dv::game_path("RESFILES\\UI.RES"), path("ResFiles/Ui.Res"));
  EXPECT_EQ(dv::game_path(".\\resfiles\\ui.res"), path("ResFiles/Ui.Res"));
  EXPECT_TRUE(dv::game_file_exists("resfiles/UI.RES"));
  // A file that does not exist yet keeps the spelling it was given.
  EXPECT_EQ(dv::game_path("savegame\\current.sav"), path("savegame/current.sav"));
}

// Names are matched against a remembered listing of each folder; a file made,
// renamed or removed afterwards is matched as it now is.
TEST_F(Paths, CaseMatchingFollowsChangesToAFolder) {
  ::mkdir(path("Scenes").c_str(), 0755);
  testkit::write_file(path("Scenes/Id1037.Ava"), "x");
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("Scenes").c_str(), old_times, 0), 0);  // a folder long unchanged
  EXPECT_EQ(dv::game_path("SCENES\\ID1037.AVA"), path("Scenes/Id1037.Ava"));
  EXPECT_EQ(dv::game_path("scenes\\ID1999.AVA"), path("Scenes/ID1999.AVA"));  // not there: as given
  testkit::write_file(path("Scenes/id1999.ava"), "y");
  EXPECT_EQ(dv::game_path("scenes\\ID1999.AVA"), path("Scenes/id1999.ava"));
  ASSERT_EQ(::utimensat(AT_FDCWD, path("Scenes").c_str(), old_times, 0), 0);
  EXPECT_EQ(dv::game_path("scenes\\ID1999.AVA"), path("Scenes/id1999.ava"));
  ASSERT_EQ(::rename(path("Scenes/id1999.ava").c_str(), path("Scenes/ID1999.avA").c_str()), 0);
  EXPECT_EQ(dv::game_path("scenes\\id1999.AVA"), path("Scenes/ID1999.avA"));
  ASSERT_EQ(::unlink(path("Scenes/ID1999.avA").c_str()), 0);
  EXPECT_EQ(dv::game_path("scenes\\id1999.AVA"), path("Scenes/id1999.AVA"));
}

// A file is found as it is in the folder now, whatever the listing read
// before it was made, renamed or removed.
TEST_F(Paths, FilesAreFoundAsTheFolderNowHoldsThem) {
  ::mkdir(path("Scenes").c_str(), 0755);
  testkit::write_file(path("Scenes/Id1037.Ava"), "x");
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("Scenes").c_str(), old_times, 0), 0);
  EXPECT_EQ(dv::find_game_file("Scenes\\Id1037.Ava"), path("Scenes/Id1037.Ava"));
  EXPECT_EQ(dv::find_game_file("Scenes/ID1037.AVA"), path("Scenes/Id1037.Ava"));
  EXPECT_EQ(dv::find_game_file("SCENES\\id1037.ava"), path("Scenes/Id1037.Ava"));
  EXPECT_EQ(dv::find_game_file("Scenes\\Id1999.Ava"), "");
  EXPECT_EQ(dv::find_game_file("Nowhere\\Id1037.Ava"), "");
  EXPECT_EQ(dv::find_game_file("Scenes"), path("Scenes"));
  testkit::write_file(path("Scenes/Id1999.Ava"), "y");
  EXPECT_EQ(dv::find_game_file("Scenes\\Id1999.Ava"), path("Scenes/Id1999.Ava"));
  EXPECT_TRUE(dv::game_file_exists("scenes\\ID1999.AVA"));
  ASSERT_EQ(::unlink(path("Scenes/Id1037.Ava").c_str()), 0);
  EXPECT_EQ(dv::find_game_file("Scenes\\Id1037.Ava"), "");
  EXPECT_FALSE(dv::game_file_exists("Scenes\\Id1037.Ava"));
  // Two spellings of one name: each finds its own file.
  testkit::write_file(path("Scenes/twin.ava"), "a");
  testkit::write_file(path("Scenes/TWIN.ava"), "b");
  EXPECT_EQ(dv::find_game_file("Scenes/twin.ava"), path("Scenes/twin.ava"));
  EXPECT_EQ(dv::find_game_file("Scenes/TWIN.ava"), path("Scenes/TWIN.ava"));
}

// Inside a batch a folder is taken as it was at its first name, even a
// folder changed a moment ago (whose listing is otherwise read again for
// every name); outside it, as it now is. Batches nest.
TEST_F(Paths, ABatchTakesAFolderAsItWasAtItsFirstName) {
  ::mkdir(path("Scenes").c_str(), 0755);
  testkit::write_file(path("Scenes/Id1037.Ava"), "x");
  {
    dv::FolderBatch batch;
    EXPECT_EQ(dv::find_game_file("scenes\\id1037.ava"), path("Scenes/Id1037.Ava"));
    EXPECT_EQ(dv::find_game_file("scenes\\id1999.ava"), "");
    testkit::write_file(path("Scenes/Id1999.Ava"), "y");
    {
      dv::FolderBatch inner;
      EXPECT_EQ(dv::find_game_file("scenes\\id1999.ava"), "");  // the folder as first seen
    }
    EXPECT_EQ(dv::find_game_file("scenes\\id1999.ava"), "");
    EXPECT_EQ(dv::find_game_file("SCENES\\ID1037.AVA"), path("Scenes/Id1037.Ava"));
    EXPECT_EQ(dv::find_game_file("Nowhere\\Id1037.Ava"), "");
  }
  EXPECT_EQ(dv::find_game_file("scenes\\id1999.ava"), path("Scenes/Id1999.Ava"));
}

TEST_F(Paths, EscapesAreRefused) {
  for (const char* bad : {"..\\x", "a\\..\\..\\x", "/etc/passwd", "\\x", "D:\\x", "", "."}) {
    EXPECT_EQ(dv::game_path(bad), "") << bad;
    EXPECT_EQ(dv::game_fopen(bad, "r"), nullptr) << bad;
  }
  dv::set_cd_dir(path("cd"));
  EXPECT_EQ(dv::game_path("D:\\movies\\a.flc"), path("cd/movies/a.flc"));
  EXPECT_EQ(dv::game_path("D:\\..\\a"), "");
}

TEST_F(Paths, SafeComponents) {
  for (const char* good : {"save1", "My-Game_2", "a.sav"}) EXPECT_TRUE(dv::is_safe_component(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "a\nb"}) EXPECT_FALSE(dv::is_safe_component(bad)) << bad;
}

TEST_F(Paths, AtomicWriteReplacesWholeFile) {
  ASSERT_TRUE(dv::write_game_file_atomic("SaveGame\\a.sav", "hello", 5));
  ASSERT_TRUE(dv::write_game_file_atomic("savegame\\A.SAV", "bye", 3));
  EXPECT_EQ(testkit::read_text(path("SaveGame/a.sav")), "bye");
  EXPECT_FALSE(dv::write_game_file_atomic("..\\a.sav", "x", 1));
  // Nothing is left beside the file.
  EXPECT_EQ(dv::remove_temp_files(path("SaveGame")), 0);
}

TEST_F(Paths, TemporaryFilesOfAKilledWriteAreRemovedAndTheFilesKept) {
  ::mkdir(path("SaveGame").c_str(), 0755);
  testkit::write_file(path("SaveGame/SLOT.SAV"), "whole");
  testkit::write_file(path("SaveGame/SLOT.SAV.tmp~"), "ha");
  testkit::write_file(path("SaveGame/current.sav.tmp~"), "");
  testkit::write_file(path("SaveGame/notes.tmp"), "kept");
  EXPECT_EQ(dv::remove_temp_files(path("SaveGame")), 2);
  EXPECT_EQ(testkit::read_text(path("SaveGame/SLOT.SAV")), "whole");
  EXPECT_EQ(testkit::read_text(path("SaveGame/notes.tmp")), "kept");
  EXPECT_FALSE(dv::game_file_exists("SaveGame\\SLOT.SAV.tmp~"));
  EXPECT_EQ(dv::remove_temp_files(path("missing")), 0);
}

// A temporary file a writer holds (another copy of the game in the same
// folder, in the middle of its write) is left to it; once let go it is a
// leftover like any other.
TEST_F(Paths, ATemporaryFileAWriterHoldsIsLeftToIt) {
  testkit::write_file(path("gameopt.dat.tmp~"), "part");
  const int fd = ::open(path("gameopt.dat.tmp~").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_EQ(dv::remove_temp_files(dir_), 0);
  EXPECT_FALSE(dv::remove_temp_file_of(path("gameopt.dat")));
  EXPECT_EQ(testkit::read_text(path("gameopt.dat.tmp~")), "part");
  ::close(fd);
  EXPECT_TRUE(dv::remove_temp_file_of(path("gameopt.dat")));
  EXPECT_FALSE(dv::game_file_exists("gameopt.dat.tmp~"));
}

// Two writers of one file and a start's clean-up at the same time: every
// write succeeds and the file is always one writer's whole text.
TEST_F(Paths, ThreadsWritingAndAStartsCleanUpLoseNoWrite) {
  const std::string file = path("rlmstart.dat");
  std::atomic<bool> done{false};
  std::atomic<int> failed{0};
  auto writer = [&](char c) {
    const std::string text(3000, c);
    for (int i = 0; i < 40; ++i)
      if (!dv::write_file_atomic(file, text.data(), text.size())) ++failed;
  };
  std::thread cleaner([&] {
    while (!done) dv::remove_temp_files(dir_);
  });
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  done = true;
  cleaner.join();
  EXPECT_EQ(failed, 0);
  const std::string left = testkit::read_text(file);
  EXPECT_TRUE(left == std::string(3000, 'a') || left == std::string(3000, 'b')) << left.size();
  EXPECT_FALSE(dv::game_file_exists("rlmstart.dat.tmp~"));
}

TEST(Bytes, LittleEndianRoundTripAndBounds) {
  dv::ByteWriter w;
  w.u8(0x12);
  w.u16(0x3456);
  w.u32(0x789ABCDE);
  w.i16(-2);
  w.text("abc", 5);
  dv::ByteReader r(w.buffer());
  EXPECT_EQ(w.buffer()[1], 0x56);
  EXPECT_EQ(r.u8(), 0x12);
  EXPECT_EQ(r.u16(), 0x3456);
  EXPECT_EQ(r.u32(), 0x789ABCDEu);
  EXPECT_EQ(r.i16(), -2);
  EXPECT_EQ(r.text(5), "abc");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.u32(), 0u);  // past the end
  EXPECT_FALSE(r.ok());
  dv::ByteReader r2(w.buffer());
  EXPECT_FALSE(r2.skip(100));
  EXPECT_FALSE(r2.ok());
}

}  // namespace

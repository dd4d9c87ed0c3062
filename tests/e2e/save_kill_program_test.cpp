// A turn runner killed while it saves: dvplay --save writes through a
// temporary file renamed over the target, so a kill in the middle of the
// write (libdv_slow_write.so's DV_KILL_WRITE: half of it out, then SIGKILL)
// leaves the previous save whole, and the game's load screen lists it and
// loads it; the game's start removes the part the kill left.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "testkit/testkit.h"

namespace {

long file_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

TEST(SaveKillProgram, AKilledSaveLeavesTheOldFileWhichTheLoadScreenListsAndLoads) {
  const std::string dir = testkit::fresh_demo("dvkill");
  const std::string slot = dir + "/SaveGame/SLOT.SAV";
  const std::string dvplay = testkit::bin("dvplay") + " " + dir + " --load " + dir + "/SaveGame/DEMO.SAV";
  // The save to keep: the demo game two turns on.
  std::string out;
  ASSERT_EQ(testkit::run(dvplay + " --turns 2 --save " + slot, &out), 0) << out;
  const std::vector<uint8_t> old = testkit::read_file(slot);
  ASSERT_FALSE(old.empty());
  ASSERT_EQ(ReadSavedGame(old.data(), old.size()), SaveStatus::Ok);
  // A copy of the installation with the kept save, never touched by a kill:
  // the game must load the killed run's leftover as it loads this one.
  const std::string ref = dir + ".ref";
  ASSERT_EQ(testkit::run("cp -r " + dir + " " + ref), 0);

  // The same game three turns on, saved over it by a writer killed in the
  // middle of the new file's write (half of its bytes out, then SIGKILL).
  const std::string preload = testkit::bin("libdv_slow_write.so");
  ASSERT_GT(file_size(preload), 0) << preload;
  const std::string part = slot + ".tmp~";
  EXPECT_NE(testkit::run("LD_PRELOAD=" + preload +
                             " DV_KILL_WRITE=SLOT.SAV.tmp~ ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 " +
                             dvplay + " --turns 3 --save " + slot,
                         &out),
            0)
      << out;
  // The kill came in the middle of the write: a part of the new file lies
  // beside the old one, which is as it was.
  const long written = file_size(part);
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<long>(old.size()));
  EXPECT_EQ(testkit::read_file(slot), old);

  // The game lists the file (the only save left: the demo's own goes, and
  // the part is no ".SAV") and loads it from the load screen.
  const std::string script =
      "40 key 0x4C\n41 keyup 0x4C\n"  // L: the load screen
      "60 click 220 170\n"            // the first game listed
      "70 key 0x0D\n71 keyup 0x0D\n"  // Enter: load
      "110 close\n";
  for (const std::string& d : {dir, ref}) {
    ASSERT_EQ(::unlink((d + "/SaveGame/DEMO.SAV").c_str()), 0);
    ASSERT_EQ(testkit::play_script(d, script, "30:before.pcx,65:listed.pcx,105:loaded.pcx", &out), 0) << out;
  }
  // The game's start cleared the killed write's part away.
  EXPECT_EQ(file_size(part), -1);
  const auto before = testkit::frame_pixels(dir + "/before.pcx"), listed = testkit::frame_pixels(dir + "/listed.pcx"),
             loaded = testkit::frame_pixels(dir + "/loaded.pcx");
  ASSERT_EQ(listed.size(), 640u * 480u);
  ASSERT_EQ(loaded.size(), 640u * 480u);
  // The load screen came up over the map with its list, and went away with
  // the loaded game: the same frame as the untouched save gives.
  EXPECT_GT(testkit::differing(before, listed, 150, 60, 480, 400), 10000);
  EXPECT_GT(testkit::differing(listed, loaded, 150, 60, 480, 400), 10000);
  EXPECT_EQ(loaded, testkit::frame_pixels(ref + "/loaded.pcx"));
  testkit::run("rm -rf " + ref);
  testkit::run("rm -rf " + dir);
}

}  // namespace

namespace {

// Every file the game writes whole, killed in the middle of its write (the
// preload's DV_KILL_WRITE: half of the bytes out, then SIGKILL): the part
// is the temporary file beside it, the file itself is as it was, and the
// next start of the game or of dvplay removes the part, without writing
// that file again itself.
TEST(SaveKillProgram, EveryWholeFileKilledInItsWriteLeavesNoPartAfterTheNextStart) {
  const std::string dir = testkit::fresh_demo("dvkillall");
  const std::string preload = testkit::bin("libdv_slow_write.so");
  ASSERT_GT(file_size(preload), 0) << preload;
  ASSERT_EQ(testkit::run("mkdir -p " + dir + "/elsewhere"), 0);
  testkit::write_file(dir + "/options.txt", std::string("10 key 0x4F\n11 keyup 0x4F\n"  // O: the options
                                                        "40 click 482 198\n"            // + of the first row
                                                        "50 key 0x0D\n51 keyup 0x0D\n"  // Enter: OK
                                                        "90 close\n"));
  const std::string game = "DV_SEED=1 " + testkit::kTimeout + testkit::bin("draventhal") + " --headless ",
                    dvplay = testkit::kTimeout + testkit::bin("dvplay") + " " + dir;
  const std::string out_save = dir + "/elsewhere/out.sav";
  struct Case {
    const char* label;
    std::string file;    // in the installation
    std::string killed;  // the run killed in the file's write
    std::string next;    // the next start
  } cases[] = {
      {"the scene music's copy", "499.wav", game + "'X S demo1'", dvplay + " --turns 0"},
      {"the initial conditions", "rlmstart.dat", "DV_TICKS=100 " + game + "X", dvplay + " --turns 0"},
      {"the options", "gameopt.dat", "DV_SCRIPT=options.txt " + game + "X", "DV_TICKS=5 " + game + "X"},
      {"the autosave", "SaveGame/current.sav", dvplay + " --turns 1", "DV_TICKS=5 " + game + "X"},
      // Outside the installation: the next run that names it as its --save
      // (here one that fails before it could write the file).
      {"dvplay's --save", "elsewhere/out.sav", dvplay + " --turns 1 --save " + out_save,
       dvplay + " --load " + dir + "/none.sav --save " + out_save},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string target = dir + "/" + c.file, part = target + ".tmp~";
    const std::string name = c.file.substr(c.file.rfind('/') + 1);
    const std::vector<uint8_t> before = testkit::read_file(target);
    std::string out;
    EXPECT_NE(testkit::run("cd " + dir + " && LD_PRELOAD=" + preload + " DV_KILL_WRITE=" + name +
                               ".tmp~ ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 DV_TICKS=400 " + c.killed +
                               " 2>&1",
                           &out),
              0)
        << out;
    EXPECT_GT(file_size(part), 0) << "the run was not killed in the write\n" << out;
    EXPECT_EQ(testkit::read_file(target), before);
    testkit::run("cd " + dir + " && " + c.next + " 2>&1", &out);
    EXPECT_EQ(file_size(part), -1) << out;
  }
  testkit::run("rm -rf " + dir);
}

// The saved games of an installation (its "SaveGame" folder) and its
// initial conditions, with their bytes. (The start-up's own files, the log
// and "gameopt.dat", are written by any run.)
std::string folder_state(const std::string& dir) {
  std::string listing;
  testkit::run("cd " + dir + " && ls -a SaveGame && md5sum rlmstart.dat SaveGame/*", &listing);
  return listing;
}

// Where a saved game's blocks end: before its character part (the mark
// 264, 116 from which 116 records and their inventories reach the file's
// end exactly), or at the file's end without one.
size_t blocks_end(const std::vector<uint8_t>& f) {
  auto i32 = [&](size_t at) {
    return static_cast<int32_t>(f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (uint32_t(f[at + 3]) << 24));
  };
  for (size_t start = 0; start + 8 <= f.size(); ++start) {
    if (i32(start) != 264 || i32(start + 4) != 116) continue;
    size_t at = start + 8;
    int c = 0;
    for (; c < 116 && at + 173 + 4 <= f.size(); ++c) {
      at += 173;
      const int32_t n = i32(at);
      if (n < 0) break;
      at += 4 + 4 * static_cast<size_t>(n);
    }
    if (c == 116 && at == f.size()) return start;
  }
  return f.size();
}

TEST(SaveKillProgram, DvplayRefusesDamagedFilesNamingFileAndFieldAndChangesNothing) {
  const std::string dir = testkit::fresh_demo("dvrefuse");
  const std::string dvplay = testkit::bin("dvplay") + " " + dir;
  const std::vector<uint8_t> demo = testkit::read_file(dir + "/SaveGame/DEMO.SAV");
  const std::vector<uint8_t> start = testkit::read_file(dir + "/rlmstart.dat");
  ASSERT_FALSE(demo.empty());
  ASSERT_FALSE(start.empty());
  // Block 4, the relation levels: 52 rows of 35 cells after the header and
  // blocks 1 to 3.
  const size_t relations = 89 + (8 + 20 * 52) + (8 + 14 * 117) + (8 + 52 * 35) + 8;
  auto relation_zeroed = [&](std::vector<uint8_t> f) {
    f[relations + 26 * 35 + 28] &= 0xF0;  // realm 26 toward realm 28 at level 0
    return f;
  };
  std::vector<uint8_t> turn_max = demo;
  turn_max[6] = turn_max[7] = turn_max[8] = 0xFF;
  turn_max[9] = 0x7F;
  // The first character's inventory count beyond any inventory.
  std::vector<uint8_t> inventory = demo;
  const size_t count_at = blocks_end(demo) + 8 + 173;
  ASSERT_LT(count_at + 4, inventory.size());
  inventory[count_at] = inventory[count_at + 1] = inventory[count_at + 2] = 0xFF;
  inventory[count_at + 3] = 0x7F;
  struct Case {
    const char* label;
    std::string file;  // the file damaged, in the installation
    std::vector<uint8_t> bytes;
    std::string args;
    std::vector<std::string> said;  // what the message names
  } cases[] = {
      {"relation level in the initial conditions",
       "rlmstart.dat",
       relation_zeroed(start),
       "--turns 1",
       {"cannot start a new game from rlmstart.dat", "relation of realm 26 toward realm 28 has level 0"}},
      {"relation level in a save",
       "SaveGame/BAD.SAV",
       relation_zeroed(demo),
       "--load " + dir + "/SaveGame/BAD.SAV",
       {"cannot load " + dir + "/SaveGame/BAD.SAV", "relation of realm 26 toward realm 28 has level 0"}},
      {"turn 2147483647",
       "SaveGame/BAD.SAV",
       turn_max,
       "--load " + dir + "/SaveGame/BAD.SAV",
       {"BAD.SAV", "turn 2147483647 out of range (0..1000000)"}},
      {"an inventory count of 2147483647",
       "SaveGame/BAD.SAV",
       inventory,
       "--load " + dir + "/SaveGame/BAD.SAV",
       {"BAD.SAV", "character 1: inventory count 2147483647"}},
  };
  for (const Case& c : cases) {
    testkit::write_file(dir + "/rlmstart.dat", start);
    testkit::write_file(dir + "/" + c.file, c.bytes);
    const std::string before = folder_state(dir);
    std::string out;
    EXPECT_EQ(testkit::run(dvplay + " " + c.args + " --save " + dir + "/SaveGame/OUT.SAV", &out), 1) << c.label;
    for (const std::string& s : c.said) EXPECT_NE(out.find(s), std::string::npos) << c.label << ": " << out;
    EXPECT_EQ(folder_state(dir), before) << c.label;
  }
  testkit::run("rm -rf " + dir);
}

// The seed of a run on a loaded game gives its own game, the same on every
// run.
TEST(SaveKillProgram, DvplaySeedChangesALoadedGame) {
  const std::string dir = testkit::fresh_demo("dvseed");
  auto play = [&](int seed) {
    std::string out;
    EXPECT_EQ(testkit::run(testkit::bin("dvplay") + " " + dir + " --load " + dir + "/SaveGame/DEMO.SAV --turns 2 --seed " +
                               std::to_string(seed),
                           &out),
              0)
        << out;
    return out;
  };
  const std::string one = play(1), two = play(2), five = play(5);
  EXPECT_NE(one, two);
  EXPECT_NE(one, five);
  EXPECT_NE(two, five);
  EXPECT_EQ(play(2), two);
  testkit::run("rm -rf " + dir);
}

}  // namespace

// A turn runner killed while it saves: dvplay --save writes through a
// temporary file renamed over the target, so a kill in the middle of the
// write (slowed to a crawl by libdv_slow_write.so) leaves the previous save
// whole, and the game's load screen lists it and loads it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "testkit/testkit.h"

namespace {

long file_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

bool alive(int pid) {
  // A killed process whose parent is gone may linger as a zombie until reaped.
  const std::string stat = testkit::read_text("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return false;
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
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

  // The same game three turns on, saved over it by a writer slowed to 4 KB
  // every 50 ms and killed once a part of the new file is out.
  const std::string preload = testkit::bin("libdv_slow_write.so");
  ASSERT_GT(file_size(preload), 0) << preload;
  std::string pid_text;
  ASSERT_EQ(testkit::run("(LD_PRELOAD=" + preload +
                             " DV_SLOW_WRITE_MS=50 ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 exec " +
                             dvplay + " --turns 3 --save " + slot + ") >/dev/null 2>&1 & echo $!",
                         &pid_text),
            0);
  const int pid = std::stoi(pid_text);
  const std::string part = slot + ".tmp~";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (file_size(part) <= 0 && alive(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(alive(pid)) << "the writer ended before it was killed";
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  while (alive(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

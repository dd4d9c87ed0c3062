#include <fcntl.h>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "platform/app.h"
#include "platform/paths.h"
#include "pool_fixture.h"
#include "platform/services/sound.h"
#include "testkit/service_bases.h"

// Present when the undefined-behaviour sanitizer is linked in.
extern "C" __attribute__((weak)) void __ubsan_handle_dynamic_type_cache_miss(void*, void*, void*);

namespace {

class Cache : public pooltest::PoolInstall {
 protected:
  static int open_fds() {
    int n = 0;
    DIR* d = ::opendir("/proc/self/fd");
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
    return n;
  }
  static std::string read_line(FILE* f) {
    char buf[64] = {};
    if (!std::fgets(buf, sizeof buf, f)) return "";
    return buf;
  }
};

TEST_F(Cache, ReopenGivesTheSameStreamRewound) {
  testkit::write_file(path("a.txt"), "line1\nline2\n");
  EXPECT_EQ(dv::file_cache_size(), 8);
  FILE* f = CachedFopen("A.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_line(f), "line1\n");
  CachedFclose(f);
  int fds = open_fds();
  FILE* g = CachedFopen("a.txt", "r");
  EXPECT_EQ(g, f);
  EXPECT_EQ(open_fds(), fds);
  EXPECT_EQ(read_line(g), "line1\n");
  // A busy entry is never shared.
  FILE* h = CachedFopen("a.txt", "r");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, g);
  CachedFclose(h);
  CachedFclose(g);
  // Another mode closes the cached stream and opens anew.
  FILE* b = CachedFopen("a.txt", "rb");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(read_line(b), "line1\n");
  CachedFclose(b);
  EXPECT_EQ(dv::cached_file_count(), 2);  // "rb" and the second "r" stream
  // Descriptors are cached the same way.
  int fd = CachedOpen("a.txt");
  ASSERT_GE(fd, 0);
  char c;
  EXPECT_EQ(::read(fd, &c, 1), 1);
  CachedClose(fd);
  EXPECT_EQ(CachedOpen("a.txt"), fd);
  EXPECT_EQ(::read(fd, &c, 1), 1);
  EXPECT_EQ(c, 'l');  // rewound
  CachedClose(fd);
  CloseCachedFiles();
  EXPECT_EQ(dv::cached_file_count(), 0);
}

TEST_F(Cache, NinthBusyFileSwitchesCachingOff) {
  FILE* files[9];
  for (int i = 0; i < 9; ++i) {
    std::string name = "f" + std::to_string(i);
    testkit::write_file(path(name), name);
    files[i] = CachedFopen(name.c_str(), "r");
    ASSERT_NE(files[i], nullptr);
  }
  EXPECT_FALSE(dv::file_caching_on());
  EXPECT_EQ(dv::cached_file_count(), 8);
  int fds = open_fds();
  for (FILE* f : files) CachedFclose(f);
  EXPECT_EQ(dv::cached_file_count(), 0);
  EXPECT_EQ(open_fds(), fds - 9);
  InitFileCache();
  EXPECT_TRUE(dv::file_caching_on());
}

TEST_F(Cache, WritingIsNeverCachedAndReplacedFilesAreReadAnew) {
  testkit::write_file(path("opt.dat"), "old");
  FILE* r = CachedFopen("opt.dat", "rb");
  CachedFclose(r);
  FILE* w = CachedFopen("opt.dat", "wb");
  ASSERT_NE(w, nullptr);
  std::fputs("new", w);
  CachedFclose(w);  // really closed: the bytes are in the file
  EXPECT_EQ(testkit::read_text(path("opt.dat")), "new");
  EXPECT_EQ(dv::cached_file_count(), 0);
  // A file created by writing (it did not exist before).
  FILE* n = CachedFopen("fresh.dat", "w");
  ASSERT_NE(n, nullptr);
  CachedFclose(n);
  EXPECT_EQ(dv::cached_file_count(), 0);
  // Replaced behind the cache's back (a safe save renames a new file over).
  r = CachedFopen("opt.dat", "rb");
  CachedFclose(r);
  ASSERT_TRUE(dv::write_game_file_atomic("opt.dat", "newer", 5));
  r = CachedFopen("opt.dat", "rb");
  EXPECT_EQ(read_line(r), "newer");
  CachedFclose(r);
}

// Emptying the cache at quit while a file is in use (a movie playing) leaves
// that file to its user: the user's close closes it once, and a descriptor
// number the system has handed out again since is never closed by mistake.
TEST_F(Cache, FilesInUseAtQuitAreClosedByTheirUsers) {
  testkit::write_file(path("movie.dat"), "frames");
  testkit::write_file(path("idle.dat"), "idle");
  const int idle = CachedOpen("idle.dat");
  ASSERT_GE(idle, 0);
  CachedClose(idle);
  const int fd = CachedOpen("movie.dat");
  ASSERT_GE(fd, 0);
  FILE* stream = CachedFopen("idle.dat", "rb");
  ASSERT_NE(stream, nullptr);
  CloseCachedFiles();
  EXPECT_EQ(dv::cached_file_count(), 0);
  EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "still open for its user";
  char c = 0;
  EXPECT_EQ(::read(fd, &c, 1), 1);
  EXPECT_EQ(c, 'f');
  EXPECT_EQ(CachedClose(fd), 0);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(read_line(stream), "idle");
  EXPECT_EQ(CachedFclose(stream), 0);
}

TEST_F(Cache, CdPrefixIsTheFallback) {
  ::mkdir(path("cd").c_str(), 0755);
  testkit::write_file(path("cd/movie.dat"), "cd");
  dv::set_cd_dir(path("cd"));
  EXPECT_EQ(CachedFopen("movie.dat", "r"), nullptr);  // no CD prefix set
  std::strcpy(szCdPrefix, "E:\\");
  FILE* f = CachedFopen("movie.dat", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_line(f), "cd");
  CachedFclose(f);
  EXPECT_EQ(LocateFile("movie.dat"), 0);
  // The installation folder comes first.
  testkit::write_file(path("movie.dat"), "hd");
  CloseCachedFiles();
  f = CachedFopen("movie.dat", "r");
  EXPECT_EQ(read_line(f), "hd");
  CachedFclose(f);
  ::unlink(path("movie.dat").c_str());
  CloseCachedFiles();
  struct NoCd : testkit::SoundBase {
    bool no_cd() override { return true; }
  } no_cd;
  set_sound(&no_cd);
  EXPECT_EQ(CachedFopen("movie.dat", "r"), nullptr);
  EXPECT_EQ(CachedOpen("movie.dat"), -1);
  EXPECT_EQ(LocateFile("movie.dat"), -1);
  set_sound(nullptr);
}

// Out of descriptors: the least recently used idle file is closed and the
// open tried again.
TEST_F(Cache, RunningOutOfHandlesEvictsTheOldestIdleFile) {
  // That sanitizer needs file handles of its own for its checks.
  if (&__ubsan_handle_dynamic_type_cache_miss != nullptr) GTEST_SKIP() << "no spare handles under UBSan";
  auto body = [&] {
    rlimit lim{64, 64};
    ::setrlimit(RLIMIT_NOFILE, &lim);
    InitFileCache();
    for (int i = 0; i < 8; ++i) {
      std::string name = "g" + std::to_string(i);
      testkit::write_file(path(name), name);
      CachedClose(CachedOpen(name.c_str()));
    }
    testkit::write_file(path("late"), "late");
    while (::dup(0) >= 0) {}
    int fd = CachedOpen("late");
    bool ok = fd >= 0 && dv::cached_file_count() == 8 && dv::file_caching_on();
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(body(), testing::ExitedWithCode(0), "");
}

}  // namespace

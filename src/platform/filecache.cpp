#include "platform/filecache.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/app.h"
#include "platform/paths.h"
#include "platform/resfile.h"
#include "platform/timers.h"
#include "platform/services/sound.h"

namespace {

struct FileCacheEntry {
  std::string name;  // the name the caller passed
  std::string path;  // the file it opened
  char mode[4] = "";
  bool valid = false;
  bool busy = false;
  FILE* stream = nullptr;
  int handle = -1;
  uint32_t last_use = 0;
};

FileCacheEntry g_entries[FILE_CACHE_MAX];
int g_count = FILE_CACHE_MAX;
bool g_caching = true;
// The cache has its own lock and never calls into the pool or the timers
// while holding it.
std::mutex g_mu;

// The path rule: the installation folder, then the CD prefix.
std::string locate(const char* name) {
  std::string p = dv::find_game_file(name);
  if (!p.empty()) return p;
  if (dv::NoCdAudioQuery() || szCdPrefix[0] == '\0') return "";
  return dv::find_game_file(std::string(szCdPrefix) + name);
}

void drop(FileCacheEntry& e) {
  if (e.stream)
    std::fclose(e.stream);
  else if (e.handle >= 0)
    ::close(e.handle);
  e = FileCacheEntry{};
}

// True when the file the entry holds is still the one its path names (the
// file may have been replaced, or the installation folder changed).
bool still_current(const FileCacheEntry& e) {
  int fd = e.stream ? ::fileno(e.stream) : e.handle;
  struct stat a, b;
  if (fd < 0 || ::fstat(fd, &a) != 0 || ::stat(e.path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void evict_locked() {
  FileCacheEntry* victim = nullptr;
  for (int i = 0; i < g_count; ++i) {
    FileCacheEntry& e = g_entries[i];
    if (e.valid && !e.busy && (!victim || e.last_use < victim->last_use)) victim = &e;
  }
  if (victim)
    drop(*victim);
  else
    g_caching = false;  // every cached file is in use: no more caching
}

FileCacheEntry* free_entry_locked() {
  for (int i = 0; i < g_count; ++i)
    if (!g_entries[i].valid) return &g_entries[i];
  return nullptr;
}

FileCacheEntry* remember_slot_locked() {
  if (!g_caching) return nullptr;
  FileCacheEntry* e = free_entry_locked();
  if (!e) {
    evict_locked();
    if (g_caching) e = free_entry_locked();
  }
  return e;
}

bool writes(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

}  // namespace

namespace dv {
int NoCdAudioQuery() { return sound().no_cd() ? 1 : 0; }
int file_cache_size() { return g_count; }
bool file_caching_on() { return g_caching; }
int cached_file_count() {
  std::lock_guard<std::mutex> lock(g_mu);
  int n = 0;
  for (int i = 0; i < FILE_CACHE_MAX; ++i) n += g_entries[i].valid ? 1 : 0;
  return n;
}
}  // namespace dv

void InitFileCache() {
  std::lock_guard<std::mutex> lock(g_mu);
  for (auto& e : g_entries)
    if (e.valid) drop(e);
  // As many files as the process may still open, up to 11; three are kept
  // back for everything else.
  int fds[11];
  int opened = 0;
  while (opened < 11) {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    fds[opened++] = fd;
  }
  for (int i = 0; i < opened; ++i) ::close(fds[i]);
  g_count = opened - 3 < 0 ? 0 : (opened - 3 > FILE_CACHE_MAX ? FILE_CACHE_MAX : opened - 3);
  g_caching = true;
}

FILE* CachedFopen(const char* name, const char* mode) {
  service_timers();
  if (!name || !mode) return nullptr;
  const bool writing = writes(mode);
  std::lock_guard<std::mutex> lock(g_mu);
  for (int i = 0; i < g_count; ++i) {
    FileCacheEntry& e = g_entries[i];
    if (!e.valid || e.busy || ::strncasecmp(e.name.c_str(), name, 260) != 0) continue;
    if (!writing && e.stream && ::strncasecmp(e.mode, mode, 4) == 0 && still_current(e)) {
      e.busy = true;
      e.last_use = get_ticks();
      std::fseek(e.stream, 0, SEEK_SET);
      std::clearerr(e.stream);
      return e.stream;
    }
    drop(e);  // another mode, a descriptor, a stale file, or about to be written
    break;
  }
  std::string path = writing ? dv::game_path(name) : locate(name);
  if (path.empty()) return nullptr;
  FILE* f = std::fopen(path.c_str(), mode);
  if (!f) {
    evict_locked();
    f = std::fopen(path.c_str(), mode);
  }
  if (!f || writing) return f;
  FileCacheEntry* e = remember_slot_locked();
  if (!e) return f;
  e->name = name;
  e->path = path;
  size_t k = 0;  // the mode, cut to fit as snprintf would
  for (; k + 1 < sizeof e->mode && mode[k]; ++k) e->mode[k] = mode[k];
  e->mode[k] = '\0';
  e->valid = e->busy = true;
  e->stream = f;
  e->handle = -1;
  e->last_use = get_ticks();
  return f;
}

int CachedOpen(const char* name) {
  if (!name) return -1;
  std::lock_guard<std::mutex> lock(g_mu);
  for (int i = 0; i < g_count; ++i) {
    FileCacheEntry& e = g_entries[i];
    if (!e.valid || e.busy || ::strncasecmp(e.name.c_str(), name, 260) != 0) continue;
    if (!e.stream && e.handle >= 0 && still_current(e)) {
      e.busy = true;
      e.last_use = get_ticks();
      ::lseek(e.handle, 0, SEEK_SET);
      return e.handle;
    }
    drop(e);
    break;
  }
  std::string path = locate(name);
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    evict_locked();
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  FileCacheEntry* e = remember_slot_locked();
  if (!e) return fd;
  e->name = name;
  e->path = path;
  e->mode[0] = '\0';
  e->valid = e->busy = true;
  e->stream = nullptr;
  e->handle = fd;
  e->last_use = get_ticks();
  return fd;
}

int CachedFclose(FILE* stream) {
  if (!stream) return -1;
  std::lock_guard<std::mutex> lock(g_mu);
  for (auto& e : g_entries) {
    if (e.valid && e.stream == stream) {
      if (g_caching)
        e.busy = false;
      else
        drop(e);
      return 0;
    }
  }
  return std::fclose(stream);
}

int CachedClose(int handle) {
  if (handle < 0) return -1;
  std::lock_guard<std::mutex> lock(g_mu);
  for (auto& e : g_entries) {
    if (e.valid && !e.stream && e.handle == handle) {
      if (g_caching)
        e.busy = false;
      else
        drop(e);
      return 0;
    }
  }
  return ::close(handle);
}

int LocateFile(const char* name) {
  if (!name) return -1;
  if (ResourceExists(name) == 0) return 0;
  return locate(name).empty() ? -1 : 0;
}

void EvictCachedFile() {
  std::lock_guard<std::mutex> lock(g_mu);
  evict_locked();
}

void CloseCachedFiles() {
  std::lock_guard<std::mutex> lock(g_mu);
  for (auto& e : g_entries) {
    if (!e.valid) continue;
    // A file still in use (a movie playing when the game quits) is left to
    // its user, whose close then really closes it: closed here, that close
    // would close it a second time.
    if (e.busy)
      e = FileCacheEntry{};
    else
      drop(e);
  }
}

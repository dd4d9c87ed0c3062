#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace dv {

namespace {
std::string g_install = ".";
std::string g_cd;

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// A folder's entries by their names in lower case, as last read. A listing
// serves while the folder is unchanged (same inode and modification time);
// one read soon after the folder's last change is read again next time,
// since a change in the same clock tick would not move the time.
struct Listing {
  ino_t ino = 0;
  struct timespec mtime = {};
  bool settled = false;
  std::unordered_map<std::string, std::string> by_lower;
  std::unordered_set<std::string> twins;  // names whose lower case an earlier entry has
};
std::mutex g_listings_lock;
std::unordered_map<std::string, Listing> g_listings;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The folders of the thread's open batch (FolderBatch): their state as
// first taken, and whether their listing was read or confirmed since.
struct BatchFolder {
  struct stat st;
  bool ok = false;
  bool listed = false;
};
thread_local FolderBatch* t_batch = nullptr;
thread_local std::unordered_map<std::string, BatchFolder>* t_batch_folders = nullptr;

// The state of a folder: asked once per batch.
bool stat_folder(const std::string& dir, struct stat& st) {
  if (!t_batch_folders) return ::stat(dir.c_str(), &st) == 0;
  auto [it, fresh] = t_batch_folders->try_emplace(dir);
  if (fresh) it->second.ok = ::stat(dir.c_str(), &it->second.st) == 0;
  st = it->second.st;
  return it->second.ok;
}

// Under the lock: the listing of dir, whose state st was just taken, read
// again unless it was read well after the folder's last change and the
// folder is unchanged since (or read in the thread's batch already); null
// when the folder cannot be read.
Listing* fresh_listing(const std::string& dir, const struct stat& st) {
  Listing& l = g_listings[dir];
  BatchFolder* batched = nullptr;
  if (t_batch_folders) {
    const auto it = t_batch_folders->find(dir);
    if (it != t_batch_folders->end()) batched = &it->second;
  }
  if (batched && batched->listed) return &l;
  if (l.settled && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec && l.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    if (batched) batched->listed = true;
    return &l;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    g_listings.erase(dir);
    return nullptr;
  }
  l.by_lower.clear();
  l.twins.clear();
  while (dirent* e = ::readdir(d))
    if (!l.by_lower.emplace(lower(e->d_name), e->d_name).second) l.twins.emplace(e->d_name);  // the first stays
  ::closedir(d);
  l.ino = st.st_ino;
  l.mtime = st.st_mtim;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Times in whole seconds (or of two, as on FAT) leave a change unseen for
  // up to two seconds; times with finer parts come from the kernel's clock
  // tick, a few milliseconds, so a tenth of a second is ample.
  const int64_t since = (static_cast<int64_t>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000 +
                        (static_cast<int64_t>(now.tv_nsec) - st.st_mtim.tv_nsec);
  l.settled = since >= (st.st_mtim.tv_nsec != 0 ? int64_t{100000000} : int64_t{2000000000});
  if (batched) batched->listed = true;
  return &l;
}

// Whether a name was found in its folder.
enum class Seen { Unknown, Present, Absent };

// The entry of dir whose name equals comp without regard to case, or comp.
std::string match_component(const std::string& dir, const std::string& comp, Seen* seen) {
  if (exists(dir + "/" + comp)) {
    *seen = Seen::Present;
    return comp;
  }
  *seen = Seen::Unknown;
  struct stat st;
  if (!stat_folder(dir, st)) return comp;
  std::lock_guard<std::mutex> hold(g_listings_lock);
  const Listing* l = fresh_listing(dir, st);
  if (!l) return comp;
  const auto it = l->by_lower.find(lower(comp));
  *seen = it == l->by_lower.end() ? Seen::Absent : Seen::Present;
  return it == l->by_lower.end() ? comp : it->second;
}

// The last name of a path whose folders are named exactly (dir, just found
// to be a folder as st): answered from the folder's listing alone, without
// asking for the file. False when the folder cannot be listed.
bool match_in_listing(const std::string& dir, const struct stat& st, const std::string& comp, std::string& out,
                      Seen* seen) {
  std::lock_guard<std::mutex> hold(g_listings_lock);
  const Listing* l = fresh_listing(dir, st);
  if (!l) return false;
  const auto it = l->by_lower.find(lower(comp));
  if ((it != l->by_lower.end() && it->second == comp) || (!l->twins.empty() && l->twins.count(comp))) {
    out = comp;
    *seen = Seen::Present;
    return true;
  }
  out = it == l->by_lower.end() ? comp : it->second;
  *seen = it == l->by_lower.end() ? Seen::Absent : Seen::Present;
  return true;
}

}  // namespace

FolderBatch::FolderBatch() : outer_(t_batch) {
  if (!outer_) t_batch_folders = new std::unordered_map<std::string, BatchFolder>;
  t_batch = this;
}

FolderBatch::~FolderBatch() {
  t_batch = outer_;
  if (!outer_) {
    delete t_batch_folders;
    t_batch_folders = nullptr;
  }
}

void set_install_dir(const std::string& dir) { g_install = dir.empty() ? "." : dir; }
const std::string& install_dir() { return g_install; }
void set_cd_dir(const std::string& dir) { g_cd = dir; }
const std::string& cd_dir() { return g_cd; }

namespace {
std::string resolve_path(std::string_view name, Seen* seen) {
  *seen = Seen::Unknown;
  if (name.empty()) return "";
  const std::string* base = &g_install;
  // A drive prefix ("D:") names the CD.
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    if (g_cd.empty()) return "";
    base = &g_cd;
    name.remove_prefix(2);
  }
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
    // Absolute only in the drive form ("D:\x"), where it means the CD's root.
    if (*base == g_install) return "";
  }
  // The names between the separators, seen in place (the game asks for some
  // hundreds of files at a start).
  if (name.find('\0') != std::string_view::npos) return "";
  std::vector<std::string_view> comps;
  comps.reserve(4);
  for (size_t at = 0; at <= name.size();) {
    size_t next = name.find_first_of("\\/", at);
    if (next == std::string_view::npos) next = name.size();
    const std::string_view c = name.substr(at, next - at);
    at = next + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") return "";
    comps.push_back(c);
  }
  if (comps.empty()) return "";
  // Most names spell their folders as they are: then the folder is asked
  // for once, and the last name is matched in its listing.
  std::string dir = *base;
  for (size_t i = 0; i + 1 < comps.size(); ++i) {
    dir += '/';
    dir += comps[i];
  }
  struct stat st;
  std::string last;
  if (stat_folder(dir, st) && S_ISDIR(st.st_mode) && match_in_listing(dir, st, std::string(comps.back()), last, seen)) {
    dir += '/';
    dir += last;
    return dir;
  }
  // Else each folder in turn.
  std::string path = *base;
  for (const std::string_view c : comps) {
    const std::string m = match_component(path, std::string(c), seen);
    path += '/';
    path += m;
  }
  return path;
}
}  // namespace

std::string game_path(std::string_view name) {
  Seen seen;
  return resolve_path(name, &seen);
}

std::string find_game_file(std::string_view name) {
  Seen seen;
  std::string p = resolve_path(name, &seen);
  if (p.empty() || seen == Seen::Absent || (seen == Seen::Unknown && !exists(p))) return "";
  return p;
}

bool is_safe_component(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

FILE* game_fopen(std::string_view name, const char* mode) {
  std::string p = game_path(name);
  if (p.empty()) return nullptr;
  return std::fopen(p.c_str(), mode);
}

bool game_file_exists(std::string_view name) { return !find_game_file(name).empty(); }

bool read_game_file(std::string_view name, std::vector<uint8_t>& out) {
  FILE* f = game_fopen(name, "rb");
  if (!f) return false;
  out.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool pread_full(int fd, void* buf, size_t n, uint64_t off) {
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, static_cast<off_t>(off));
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    off += static_cast<uint64_t>(r);
  }
  return true;
}

bool make_game_dirs(std::string_view name) {
  std::string p = game_path(name);
  if (p.empty()) return false;
  for (size_t i = g_install.size() + 1; i < p.size(); ++i) {
    if (p[i] == '/') {
      std::string d = p.substr(0, i);
      if (!exists(d) && ::mkdir(d.c_str(), 0755) != 0) return false;
    }
  }
  return true;
}

namespace {
constexpr std::string_view kTempTail = ".tmp~";

// Opens PATH.tmp~ for a whole-file write and holds a lock on it until the
// file is closed: the start's clean-up leaves a locked one alone, since
// another copy of the game in the same folder is writing it. The name is
// checked once the lock is held, as a clean-up (or another writer, whose
// rename took the name away) may have removed it meanwhile.
int open_locked_temp(const std::string& tmp) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat held, named;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(tmp.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      if (::ftruncate(fd, 0) == 0) return fd;
      ::close(fd);
      return -1;
    }
    ::close(fd);
  }
  return -1;
}

// Removes a temporary file that no writer holds; true when it went.
bool remove_unheld_temp(const std::string& tmp) {
  const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool removed = false;
  struct stat held, named;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(tmp.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    removed = ::unlink(tmp.c_str()) == 0;
  ::close(fd);
  return removed;
}
}  // namespace

namespace {
bool write_whole_file(const std::string& path, const void* data, size_t size, bool synced);
}  // namespace

bool write_file_atomic(const std::string& path, const void* data, size_t size) {
  return write_whole_file(path, data, size, true);
}

bool write_game_file_unsynced(std::string_view name, const void* data, size_t size) {
  std::string p = game_path(name);
  if (p.empty() || !make_game_dirs(name)) return false;
  return write_whole_file(p, data, size, false);
}

namespace {
bool write_whole_file(const std::string& path, const void* data, size_t size, bool synced) {
  if (path.empty()) return false;
  const std::string tmp = path + std::string(kTempTail);
  const int fd = open_locked_temp(tmp);
  if (fd < 0) return false;
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::unlink(tmp.c_str());
    ::close(fd);
    return false;
  }
  bool ok = std::fwrite(data, 1, size, f) == size;
  ok = (std::fflush(f) == 0) && ok;
  if (synced) ok = (::fsync(fd) == 0) && ok;
  // Renamed while the lock is held, so that no clean-up takes the finished
  // file for a leftover.
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  // The bytes were flushed and synced before the rename; the close lets the
  // lock go.
  std::fclose(f);
  if (!ok) return false;
  if (!synced) return true;
  // The rename itself lives in the folder: sync it too, so that a power cut
  // right after the save cannot bring back the old file or the temporary one.
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}
}  // namespace

int remove_temp_files(const std::string& dir) {
  if (dir.empty()) return 0;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() > kTempTail.size() && n.substr(n.size() - kTempTail.size()) == kTempTail) stale.emplace_back(n);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& n : stale)
    if (remove_unheld_temp(dir + "/" + n)) ++removed;
  return removed;
}

bool remove_temp_file_of(const std::string& path) {
  return !path.empty() && remove_unheld_temp(path + std::string(kTempTail));
}

bool write_game_file_atomic(std::string_view name, const void* data, size_t size) {
  std::string p = game_path(name);
  if (p.empty() || !make_game_dirs(name)) return false;
  return write_file_atomic(p, data, size);
}

SceneIdName scene_id_name(int32_t id, const char* ext) {
  SceneIdName n;
  static constexpr char kHead[] = "scenes\\id";
  std::memcpy(n.text, kHead, sizeof kHead - 1);
  char* p = std::to_chars(n.text + sizeof kHead - 1, n.text + 20, static_cast<long>(id)).ptr;
  *p++ = '.';
  while (*ext && p < n.text + sizeof n.text - 1) *p++ = *ext++;
  *p = '\0';
  return n;
}

}  // namespace dv

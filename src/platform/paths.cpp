#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>

namespace dv {

namespace {
std::string g_install = ".";
std::string g_cd;

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals comp without regard to case, or comp.
std::string match_component(const std::string& dir, const std::string& comp) {
  if (exists(dir + "/" + comp)) return comp;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return comp;
  std::string found = comp;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, comp.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

bool split(std::string_view name, std::vector<std::string>& parts) {
  std::string cur;
  for (char c : name) {
    if (c == '\0') return false;
    if (c == '\\' || c == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return true;
}
}  // namespace

void set_install_dir(const std::string& dir) { g_install = dir.empty() ? "." : dir; }
const std::string& install_dir() { return g_install; }
void set_cd_dir(const std::string& dir) { g_cd = dir; }
const std::string& cd_dir() { return g_cd; }

std::string game_path(std::string_view name) {
  if (name.empty()) return "";
  std::string base = g_install;
  // A drive prefix ("D:") names the CD.
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    if (g_cd.empty()) return "";
    base = g_cd;
    name.remove_prefix(2);
  }
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
    // Absolute only in the drive form ("D:\x"), where it means the CD's root.
    if (base == g_install) return "";
  }
  std::vector<std::string> parts;
  if (!split(name, parts)) return "";
  std::string path = base;
  bool any = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& c = parts[i];
    if (c.empty() || c == ".") continue;
    if (c == "..") return "";
    path += "/" + match_component(path, c);
    any = true;
  }
  return any ? path : "";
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

bool game_file_exists(std::string_view name) {
  std::string p = game_path(name);
  return !p.empty() && exists(p);
}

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

bool write_file_atomic(const std::string& path, const void* data, size_t size) {
  if (path.empty()) return false;
  const std::string tmp = path + ".tmp~";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(::fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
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

int remove_temp_files(const std::string& dir) {
  if (dir.empty()) return 0;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  static constexpr std::string_view kTail = ".tmp~";
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() > kTail.size() && n.substr(n.size() - kTail.size()) == kTail) stale.emplace_back(n);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& n : stale)
    if (::unlink((dir + "/" + n).c_str()) == 0) ++removed;
  return removed;
}

bool write_game_file_atomic(std::string_view name, const void* data, size_t size) {
  std::string p = game_path(name);
  if (p.empty()) return false;
  make_game_dirs(name);
  return write_file_atomic(p, data, size);
}

}  // namespace dv

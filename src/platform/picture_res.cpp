// The resource type "PCX": pictures are decoded into blocks of the memory
// pool, an archive entry on its first MemDeref, a loose file at once.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/resfile.h"

namespace {

// A finished bitmap into a new block: taken from the top of the pool and
// left locked when asked, else from the bottom and unlocked.
MemHandle to_block(std::span<const uint8_t> bmp, int high_locked) {
  const auto size = static_cast<int32_t>(bmp.size());
  MemHandle m = high_locked ? MemAllocHigh(size) : MemAlloc(size);
  if (m < 0) return -1;
  MemSetAttr(m, MEM_LOCKED, MEM_LOCKED);
  void* p = MemDeref(m);
  if (!p) {
    MemFree(m);
    return -1;
  }
  std::memcpy(p, bmp.data(), bmp.size());
  if (!high_locked) MemSetAttr(m, MEM_LOCKED, 0);
  return m;
}

// The whole file behind a stream, from its start: a large one mapped (its
// pages come straight from the file cache, read ahead in one go), a small
// one read from the descriptor in one call (the stream's own buffer would
// cost a second fstat, a seek and a copy).
class FileImage {
 public:
  explicit FileImage(FILE* f) {
    struct stat st;
    const int fd = ::fileno(f);
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size < 0) return;
    size_ = static_cast<size_t>(st.st_size);
    if (size_ >= kMapFrom) {
      void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (p != MAP_FAILED) {
        map_ = p;
        ok_ = true;
        return;
      }
    }
    copy_.resize(size_);
    ok_ = size_ == 0 || dv::pread_full(fd, copy_.data(), size_, 0);
  }
  ~FileImage() {
    if (map_) ::munmap(map_, size_);
  }
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  bool ok() const { return ok_; }
  std::span<const uint8_t> bytes() const {
    return {map_ ? static_cast<const uint8_t*>(map_) : copy_.data(), ok_ ? size_ : 0};
  }

 private:
  static constexpr size_t kMapFrom = 64 * 1024;
  void* map_ = nullptr;
  size_t size_ = 0;
  PictureBytes copy_;
  bool ok_ = false;
};

// The loose pictures that are there but did not load, by their names in
// upper case, with the reason.
std::mutex g_faults_lock;
std::map<std::string, std::string> g_faults;

std::string fault_key(const char* name) {
  std::string k = name ? name : "";
  for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// A loose picture that failed is asked for again at each use (the table
// keeps no failure for it), so the log tells of it once, until it loads.
void note_fault(const char* name, const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(g_faults_lock);
    auto [it, fresh] = g_faults.try_emplace(fault_key(name), why);
    if (!fresh && it->second == why) return;
    it->second = why;
  }
  if (fVerbose) LogLineF("Picture \"%s\" not loaded: %s.", name, why.c_str());
}

void forget_fault(const char* name) {
  std::lock_guard<std::mutex> lock(g_faults_lock);
  if (!g_faults.empty()) g_faults.erase(fault_key(name));
}

}  // namespace

const char* picture_fault(const char* name) {
  std::lock_guard<std::mutex> lock(g_faults_lock);
  if (g_faults.empty() || !name) return nullptr;
  const auto it = g_faults.find(fault_key(name));
  return it == g_faults.end() ? nullptr : it->second.c_str();
}

MemHandle LoadPcxFile(const char* name, int plain, int high_locked, int columns, int slot) {
  dv::PoolLock lock(dv::pool_mutex());
  PictureBytes bmp;
  if (slot >= 0) {
    ResHeader header{};
    MemHandle stored = ReadStoredResource(&header, slot, 0);
    if (stored < 0) return stored;
    MemSetAttr(stored, MEM_LOCKED, MEM_LOCKED);
    const auto* data = static_cast<const uint8_t*>(MemDeref(stored));
    const int32_t have = MemSize(stored);
    size_t size = header.full_size;
    if (have >= 0 && size > static_cast<size_t>(have)) size = static_cast<size_t>(have);
    std::vector<uint8_t> out;
    int r = data ? picture_resource_to_bitmap({data, size}, header.bitmap_flags, plain != 0, columns != 0,
                                              current_picture_scaling(), out)
                 : PICTURE_BAD;
    MemFree(stored);
    if (r != PICTURE_OK) return -1;
    return to_block(out, high_locked);
  } else {
    FILE* f = CachedFopen(name, "rb");
    if (!f) {
      forget_fault(name);
      return -2;
    }
    int r = PICTURE_BAD;
    std::string why;
    {
      FileImage file(f);
      if (file.ok()) r = pcx_to_bitmap(file.bytes(), plain != 0, columns != 0, current_picture_scaling(), bmp);
      if (r != PICTURE_OK) why = file.ok() ? pcx_fault(file.bytes()) : "the file cannot be read";
    }
    CachedFclose(f);
    if (r != PICTURE_OK) {
      note_fault(name, why);
      return -1;
    }
    forget_fault(name);
  }
  return to_block(bmp, high_locked);
}

void install_picture_type() { dv::set_picture_loader(LoadPcxFile); }

namespace {

// A PCX picture that is a file of its own (the resource table holds nothing
// of it), opened through the file cache; null for any other name.
FILE* open_loose_pcx(const char* name) {
  if (!name || dv::picture_loader(name) != LoadPcxFile) return nullptr;
  dv::PoolLock lock(dv::pool_mutex());
  int slot = -1, archive = -1;
  if (FindResSlot(name, FindResExtension(name), &slot, &archive, 1) != 1 || archive >= 0) return nullptr;
  return CachedFopen(name, "rb");
}

}  // namespace

bool load_loose_picture(const char* name, bool plain, bool columns, PictureBytes& out) {
  out.clear();
  FILE* f = open_loose_pcx(name);
  if (!f) return false;
  int r = PICTURE_BAD;
  {
    FileImage file(f);
    if (file.ok()) r = pcx_to_bitmap(file.bytes(), plain, columns, current_picture_scaling(), out);
  }
  CachedFclose(f);
  if (r != PICTURE_OK) out.clear();
  return r == PICTURE_OK;
}

bool open_loose_picture_bands(const char* name, PcxRowBands& out) {
  out.open({});
  FILE* f = open_loose_pcx(name);
  if (!f) return false;
  PictureBytes file;
  bool ok = false;
  struct stat st;
  const int fd = ::fileno(f);
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size >= 0) {
    file.resize(static_cast<size_t>(st.st_size));
    ok = file.empty() || dv::pread_full(fd, file.data(), file.size(), 0);
  }
  CachedFclose(f);
  return ok && out.open(std::move(file)) == PICTURE_OK;
}

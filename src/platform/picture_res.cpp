// The resource type "PCX": pictures are decoded into blocks of the memory
// pool, an archive entry on its first MemDeref, a loose file at once.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/resfile.h"

namespace {

// A finished bitmap into a new block: taken from the top of the pool and
// left locked when asked, else from the bottom and unlocked.
MemHandle to_block(const std::vector<uint8_t>& bmp, int high_locked) {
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

bool read_whole(FILE* f, std::vector<uint8_t>& out) {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  long n = std::ftell(f);
  if (n < 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
  out.resize(static_cast<size_t>(n));
  return n == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
}

}  // namespace

MemHandle LoadPcxFile(const char* name, int plain, int high_locked, int columns, int slot) {
  dv::PoolLock lock(dv::pool_mutex());
  std::vector<uint8_t> bmp;
  if (slot >= 0) {
    ResHeader header{};
    MemHandle stored = ReadStoredResource(&header, slot, 0);
    if (stored < 0) return stored;
    MemSetAttr(stored, MEM_LOCKED, MEM_LOCKED);
    const auto* data = static_cast<const uint8_t*>(MemDeref(stored));
    const int32_t have = MemSize(stored);
    size_t size = header.full_size;
    if (have >= 0 && size > static_cast<size_t>(have)) size = static_cast<size_t>(have);
    int r = data ? picture_resource_to_bitmap({data, size}, header.bitmap_flags, plain != 0, columns != 0,
                                              current_picture_scaling(), bmp)
                 : PICTURE_BAD;
    MemFree(stored);
    if (r != PICTURE_OK) return -1;
  } else {
    FILE* f = CachedFopen(name, "rb");
    if (!f) return -2;
    std::vector<uint8_t> file;
    bool ok = read_whole(f, file);
    CachedFclose(f);
    if (!ok) return -1;
    if (pcx_to_bitmap(file, plain != 0, columns != 0, current_picture_scaling(), bmp) != PICTURE_OK) return -1;
  }
  return to_block(bmp, high_locked);
}

void install_picture_type() { dv::set_picture_loader(LoadPcxFile); }

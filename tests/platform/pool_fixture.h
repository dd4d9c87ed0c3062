// A temporary installation with a fresh memory pool, resource table and file
// cache.
#pragma once
#include <sys/stat.h>

#include <cstdint>

#include <string>
#include <vector>

#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/reswriter.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "platform/services/sound.h"

namespace pooltest {

class PoolInstall : public testkit::TempInstall {
 protected:
  void SetUp() override {
    testkit::TempInstall::SetUp();
    CloseCachedFiles();
    InitFileCache();
    dv::reset_res_registry();
    dv::set_picture_loader(nullptr);
    set_sound(nullptr);
    dv::reset_string_table();
    pool_ = MemInit(4098, handles_, capacity_, 0);
  }
  void TearDown() override {
    MemShutdown();
    CloseCachedFiles();
    dv::reset_res_registry();
    testkit::TempInstall::TearDown();
  }
  // Writes an archive into "RESFILES\".
  void write_archive(const std::string& name, const std::vector<dv::ResWriteEntry>& entries) {
    std::vector<uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(dv::build_res_archive(entries, bytes, &why)) << why;
    write_raw("RESFILES/" + name, bytes);
  }
  void write_raw(const std::string& name, const std::vector<uint8_t>& bytes) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      ::mkdir(path(name.substr(0, slash)).c_str(), 0755);
    testkit::write_file(path(name), bytes);
  }
  static dv::ResWriteEntry entry(const std::string& name, std::vector<uint8_t> data,
                                 dv::ResWriteEntry::Pack pack = dv::ResWriteEntry::Pack::Smaller, uint8_t type = 0) {
    dv::ResWriteEntry e;
    e.name = name;
    e.data = std::move(data);
    e.pack = pack;
    e.type = type;
    return e;
  }
  // The bytes a handle's block holds (blocks are whole words: n, when
  // given, is the size of the data in it).
  static std::vector<uint8_t> bytes_of(MemHandle h, size_t n = SIZE_MAX) {
    auto* p = static_cast<uint8_t*>(MemDeref(h));
    if (!p) return {};
    size_t size = static_cast<size_t>(MemSize(h));
    if (n != SIZE_MAX) {
      if (size != ((n + 3) & ~size_t(3))) return {};
      for (size_t i = n; i < size; ++i)
        if (p[i] != 0) return {};  // the padding is cleared
      size = n;
    }
    return std::vector<uint8_t>(p, p + size);
  }

  int32_t handles_ = 3072;
  int32_t capacity_ = 14000;
  int32_t pool_ = 0;
};

// A deterministic byte sequence that does not pack; a repetitive one that does.
inline std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 12345;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 23);
  }
  return v;
}
inline std::vector<uint8_t> pattern(size_t n, size_t period) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>('a' + (i % period) % 26);
  return v;
}

}  // namespace pooltest

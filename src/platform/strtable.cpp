/*
 * Finds a text by its number in a file of blocks and keeps the block used last locked in the pool.
 * GetString opens the table when needed and asks the resource system for the block by name;
 * LoadStringBlock turns that name into a file offset, using the index InitStringTable read. A
 * loaded block is two allocations: a record with the text offsets, and the text data whose handle
 * the record carries. The shared state is used under the pool lock.
 */
#include "platform/paths.h"
#include "platform/strtable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/bytes.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/resfile.h"

namespace {

const char kFileName[] = "strdat.dat";

struct State {
  bool open = false;
  ResHandle last = -1;  // the block used last
  uint32_t generation = 0;
  uint32_t offsets[STR_BLOCKS] = {};
};
State S;

using dv::pread_full;

// A new pool means the handles held here are gone.
void check_generation() {
  // The old lock is forgotten, not released, because its handle number may name something else in
  // the new pool. With open cleared, GetString reads the header and registers the type again.
  if (S.generation != dv::mem_generation()) {
    S.open = false;
    S.last = -1;
    S.generation = dv::mem_generation();
  }
}

}  // namespace

namespace dv {
void reset_string_table() {
  PoolLock lock(pool_mutex());
  S.open = false;
  S.last = -1;
}
}  // namespace dv

void InitStringTable() {
  dv::PoolLock lock(dv::pool_mutex());
  S.open = false;
  S.last = -1;
  S.generation = dv::mem_generation();
  int fd = CachedOpen(kFileName);
  if (fd < 0) fatal_error("ERROR: %s file not found. Please Re-install.", kFileName);
  uint8_t head[STRDAT_HEADER_SIZE] = {};
  // These 44 bytes are the magic and the build text, read apart from the block index so that a
  // foreign or short file is reported with its build text.
  ssize_t got = ::pread(fd, head, 44, 0);
  if (got < 44 || dv::get_le32(head) != STRDAT_MAGIC) {
    CachedClose(fd);
    // The build text as the file holds it, up to its NUL and at most its
    // 40 bytes: a damaged file holds any bytes there, so all but plain
    // characters are escaped, and the text is cut so that the whole message
    // fits a fatal error's 199 characters.
    constexpr size_t kBuildShown = 80;
    std::string build;
    const size_t have = got > 4 ? static_cast<size_t>(got) - 4 : 0;
    for (size_t i = 0; i < 40 && i < have && head[4 + i] != 0; ++i) {
      const uint8_t c = head[4 + i];
      char esc[8];
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        esc[0] = static_cast<char>(c);
        esc[1] = 0;
      } else {
        std::snprintf(esc, sizeof esc, "\\x%02X", c);
      }
      // An escape takes four characters, so 40 unprintable bytes would need 160. Twenty of them
      // fill the 80, and the next one ends the text with "...".
      if (build.size() + std::strlen(esc) > kBuildShown) {
        build += "...";
        break;
      }
      build += esc;
    }
    fatal_error("STRMGR ERROR! String Table built on %s doesn't match executable.\n", build.c_str());
  }
  if (!pread_full(fd, head + 44, STRDAT_HEADER_SIZE - 44, 44)) {
    CachedClose(fd);
    fatal_error("STRMGR ERROR! Unable to read header for string table.\n");
  }
  CachedClose(fd);
  // The index starts at 46, after the 44 bytes and a 2-byte field; its last entry, at 46 + 4 * 99
  // = 442, ends with the header at 446.
  for (int b = 0; b < STR_BLOCKS; ++b) S.offsets[b] = dv::get_le32(head + 46 + 4 * b);
  RegisterResExtention("STR", LoadStringBlock, UnloadStringBlock, ResReleaseDefault, ResRelockDefault, ResNumberHash);
  S.open = true;
}

const char* GetString(TextId id) {
  dv::PoolLock lock(dv::pool_mutex());
  if (id < 0 || id >= STR_BLOCKS * STR_PER_BLOCK) return nullptr;
  check_generation();
  if (!S.open) InitStringTable();
  char name[16];
  // Id 2030 gives "20.STR" here and index 30 below.
  std::snprintf(name, sizeof name, "%ld.STR", static_cast<long>(id / STR_PER_BLOCK));
  ResHandle h = GetResource(name, 0, 0, 0);
  if (h < 0) return nullptr;
  // Repeated requests within one block add no further locks; the former block is released only
  // when a request falls into another.
  if (h != S.last) {
    if (S.last >= 0) MemRelease(S.last);
    S.last = h;
    MemRelock(h);  // the current block stays until another is asked for
  }
  const auto* rec = static_cast<const uint8_t*>(MemDeref(h));
  if (!rec || MemSize(h) < static_cast<int32_t>(STR_RECORD_SIZE)) return nullptr;
  MemHandle data_handle = static_cast<MemHandle>(dv::get_le16(rec + STR_BLOCK_HEADER_SIZE));
  uint32_t size = dv::get_le32(rec);
  uint32_t offset = dv::get_le32(rec + 4 + 4 * (id % STR_PER_BLOCK));
  if (data_handle <= 0 || offset >= size) return nullptr;
  const auto* data = static_cast<const char*>(MemDeref(data_handle));
  // The loader allocates one byte more than size, so the allocation must be larger than size for
  // the closing NUL to lie inside it.
  if (!data || static_cast<uint32_t>(MemSize(data_handle)) <= size) return nullptr;
  const char* text = data + offset;  // the data always ends in a NUL
  return text[0] == '~' ? nullptr : text;
}

MemHandle LoadStringBlock(const char* name, int, int, int, int) {
  dv::PoolLock lock(dv::pool_mutex());
  uint32_t block = ResNumberHash(name ? name : "");
  if (block >= STR_BLOCKS) return -1;
  int fd = CachedOpen(kFileName);
  if (fd < 0) return -2;
  struct stat st;
  uint64_t fsize = (::fstat(fd, &st) == 0 && st.st_size > 0) ? static_cast<uint64_t>(st.st_size) : 0;
  MemHandle rec = MemAlloc(STR_RECORD_SIZE);
  if (rec < 0) {
    CachedClose(fd);
    return -1;
  }
  auto* r = static_cast<uint8_t*>(MemDeref(rec));
  dv::put_le16(r + STR_BLOCK_HEADER_SIZE, 0xFFFF);
  // 64 bits keep off + 404 from wrapping. The check below tests the header first, so its
  // subtraction cannot underflow: in a file of 1000 bytes, a block at 500 may state at most 96
  // data bytes.
  const uint64_t off = S.offsets[block];
  if (!pread_full(fd, r, STR_BLOCK_HEADER_SIZE, off)) {
    MemFree(rec);
    CachedClose(fd);
    return -1;
  }
  uint32_t size = dv::get_le32(r);
  // Fewer data bytes in the file than the block states: the block is bad.
  if (off + STR_BLOCK_HEADER_SIZE > fsize || size > fsize - off - STR_BLOCK_HEADER_SIZE) {
    MemFree(rec);
    CachedClose(fd);
    return -2;
  }
  // One byte more than stated, for a NUL after the last text.
  MemHandle data = MemAlloc(static_cast<int32_t>(size) + 1);
  if (data < 0) {
    MemFree(rec);
    CachedClose(fd);
    return -1;
  }
  auto* d = static_cast<uint8_t*>(MemDeref(data));
  if (size > 0 && !pread_full(fd, d, size, off + STR_BLOCK_HEADER_SIZE)) {
    MemFree(data);
    MemFree(rec);
    CachedClose(fd);
    return -2;
  }
  d[size] = 0;
  CachedClose(fd);
  r = static_cast<uint8_t*>(MemDeref(rec));  // the allocation may have moved the record
  dv::put_le16(r + STR_BLOCK_HEADER_SIZE, static_cast<uint16_t>(data));
  return rec;
}

// The text data's handle is kept in the record, so the data has to be freed before the record is
// given up.
void UnloadStringBlock(int slot, MemHandle record) {
  dv::PoolLock lock(dv::pool_mutex());
  if (record > 0) {
    const auto* r = static_cast<const uint8_t*>(MemDeref(record));
    if (r && MemSize(record) >= static_cast<int32_t>(STR_RECORD_SIZE)) {
      MemHandle data = static_cast<MemHandle>(dv::get_le16(r + STR_BLOCK_HEADER_SIZE));
      if (data > 0) MemFree(data);
    }
  }
  ResUnloadDefault(slot, record);
}

namespace dv {
// The input is checked before anything is written and out is replaced only at the end, so a
// failure leaves it as it was.
bool build_strdat(const std::map<int, std::string>& texts, const std::string& build_text, std::vector<uint8_t>& out,
                  std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (build_text.size() > 39) return fail("build text longer than 39 characters");
  for (const auto& [id, text] : texts) {
    if (id < 0 || id >= STR_BLOCKS * STR_PER_BLOCK) return fail("text id out of range: " + std::to_string(id));
    if (text.find('\0') != std::string::npos) return fail("text " + std::to_string(id) + " holds a NUL");
  }
  ByteWriter w;
  w.u32(STRDAT_MAGIC);
  w.text(build_text, 40);
  w.i16(0);
  const size_t index_at = w.size();
  w.zeros(4 * STR_BLOCKS);
  // Every block starts its data with "~", the text of every absent id; the
  // blocks without any text share one such block.
  auto write_block = [&](int block) {
    size_t at = w.size();
    // The length 2 keeps the NUL. Offsets stay 0 for ids without a text and so point at "~"; a
    // first text "Hi" gets offset 2 and the next one offset 5.
    std::string data("~\0", 2);
    uint32_t offsets[STR_PER_BLOCK] = {};
    if (block >= 0) {
      for (int i = 0; i < STR_PER_BLOCK; ++i) {
        auto it = texts.find(block * STR_PER_BLOCK + i);
        if (it == texts.end()) continue;
        offsets[i] = static_cast<uint32_t>(data.size());
        data += it->second;
        data.push_back('\0');
      }
    }
    w.u32(static_cast<uint32_t>(data.size()));
    for (uint32_t o : offsets) w.u32(o);
    w.bytes(data.data(), data.size());
    return static_cast<uint32_t>(at);
  };
  uint32_t empty_at = write_block(-1);
  for (int b = 0; b < STR_BLOCKS; ++b) {
    // For block 20 this finds the first id from 2000 up; if that is 2100 or more, the block is
    // empty.
    auto it = texts.lower_bound(b * STR_PER_BLOCK);
    bool any = it != texts.end() && it->first < (b + 1) * STR_PER_BLOCK;
    w.patch_u32(index_at + 4 * b, any ? write_block(b) : empty_at);
  }
  out = std::move(w.buffer());
  return true;
}
}  // namespace dv

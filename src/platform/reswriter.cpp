/*
 * Builds a RES archive in memory in one pass over the entries: each is checked, keyed and packed
 * before its record is written. The directory follows the records, since their offsets are known
 * only once they are laid down, and its own offset is then patched into the header. A failed build
 * leaves the output vector as it was.
 */
#include "platform/reswriter.h"

#include <strings.h>

#include <cctype>
#include <set>
#include <utility>

#include "platform/bytes.h"
#include "platform/lzss.h"
#include "platform/resfile.h"

namespace dv {

namespace {
std::string base_of(const std::string& name) {
  size_t p = name.find_last_of("\\/");
  return p == std::string::npos ? name : name.substr(p + 1);
}
std::string extension(const std::string& name) {
  std::string b = base_of(name);
  size_t dot = b.rfind('.');
  return dot == std::string::npos ? std::string() : b.substr(dot + 1);
}
}  // namespace

uint32_t res_key_for(const std::string& name, uint8_t type) {
  std::string ext = extension(name);
  if (type != 0) {
    // A given type overrules the extension: A.DAT written as type 3 is keyed by number like a WAV.
    // If the registry has no name for the type, the extension still decides.
    const char* e = res_extension_name(type);
    if (e) ext = e;
  }
  // The types the game keys by number; the registry knows the ones that are
  // registered already.
  for (const char* numbered : {"WAV", "STR", "AVD"})
    if (::strcasecmp(ext.c_str(), numbered) == 0) return ResNumberHash(name.c_str());
  return ResNameHash(name.c_str());
}

bool build_res_archive(const std::vector<ResWriteEntry>& entries, std::vector<uint8_t>& out, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  ByteWriter w;
  w.u32(RES_VERSION);
  w.u32(0);  // directory offset, patched below
  w.u32(static_cast<uint32_t>(entries.size()));
  struct Dir {
    uint32_t key, offset;
    uint8_t type;
    std::string name;
  };
  std::vector<Dir> dir;
  std::set<std::pair<uint32_t, std::string>> seen;
  for (const auto& e : entries) {
    std::string name = base_of(e.name);
    if (name.empty() || name.size() > 12) return fail("name must have 1 to 12 characters: " + e.name);
    if (e.data.empty()) return fail("empty resource: " + e.name);
    uint32_t key = res_key_for(name, e.type);
    std::string kind = e.type ? std::to_string(e.type) : extension(name);
    for (auto& c : kind) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Type 0 entries are told apart by their extension in capitals, so equal keys under different
    // extensions pass.
    if (!seen.insert({key, kind}).second) return fail("two entries with the same key: " + e.name);

    const uint32_t full = static_cast<uint32_t>(e.data.size());
    std::vector<uint8_t> packed;
    bool lzss = false;
    if (e.pack != ResWriteEntry::Pack::Stored) {
      packed = lzss_encode(e.data);
      bool safe = lzss_in_place_ok(packed, full);
      if (e.pack == ResWriteEntry::Pack::Lzss) {
        if (!safe) return fail("cannot be unpacked in place: " + e.name);
        lzss = true;
      } else {
        // Failing the in-place test only means stored data here, and so does a packed size equal
        // to the full one.
        lzss = safe && packed.size() < e.data.size();
      }
    }
    const std::vector<uint8_t>& stored = lzss ? packed : e.data;
    // The offset points at the record header, not the data: the first record starts at 12 and its
    // data at 48.
    dir.push_back({key, static_cast<uint32_t>(w.size()), e.type, name});
    // The record: 8 unused bytes, stored size, full size, 4 unused bytes,
    // bitmap flags, packing, 14 unused bytes.
    w.zeros(8);
    w.u32(static_cast<uint32_t>(stored.size()));
    w.u32(full);
    w.zeros(4);
    w.u8(e.bitmap_flags);
    w.u8(lzss ? RES_LZSS : RES_STORED);
    w.zeros(14);
    w.bytes(stored.data(), stored.size());
  }
  // With a single entry of 100 stored bytes this is 12 + 36 + 100 = 148.
  w.patch_u32(4, static_cast<uint32_t>(w.size()));
  for (const auto& d : dir) {
    w.u32(d.key);
    w.u32(d.offset);
    w.u8(d.type);
    w.text(d.name, 13);
  }
  out = std::move(w.buffer());
  return true;
}

}  // namespace dv

/*
 * Parses a WAD's header and directory and writes lumps back out as a PWAD. Two routes lead to one
 * parser: read_directory takes a whole image in memory, while read_wad_directory loads just the
 * header and directory from disk and passes them on as a small image. Both extract functions look
 * up a marker in the result, gather the ten entries behind it and finish in write_pwad. Entry
 * positions and sizes stay unchecked until a lump is about to be copied.
 */
#include "levelmaker/wad.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace wad {

namespace {
// Widens each byte before shifting, so the result depends on neither the host's byte order nor the
// pointer's alignment: 01 02 00 00 gives 513.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
bool fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}
// The first four bytes as text, each unprintable one as \xNN.
std::string shown_magic(const uint8_t* p) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    char b[8];
    // The quote and the backslash are escaped too, because the caller puts this text between
    // quotes.
    if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '"' && p[i] != '\\')
      b[0] = static_cast<char>(p[i]), b[1] = 0;
    else
      std::snprintf(b, sizeof b, "\\x%02X", p[i]);
    out += b;
  }
  return out;
}
// An IWAD or PWAD header; false with the reason for anything else.
bool check_magic(const uint8_t* head, std::string* why) {
  if (std::memcmp(head, "IWAD", 4) == 0 || std::memcmp(head, "PWAD", 4) == 0) return true;
  return fail(why, "not an IWAD or PWAD: the file starts \"" + shown_magic(head) + "\"");
}
// The size of an open file, or -1.
long file_size(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  // Rewinds, because read_wad_directory reads the header straight after this call.
  return std::fseek(f, 0, SEEK_SET) == 0 ? size : -1;
}
// Whether a lump of the directory lies inside a file of the size.
bool lump_inside(const DirEntry& d, uint64_t size) {
  // The signs come first, then the position, so the subtraction cannot wrap. In a file of 100
  // bytes a lump at 90 may hold 10 bytes but not 20.
  return d.position >= 0 && d.size >= 0 && uint64_t(d.position) <= size &&
         size - uint64_t(d.position) >= uint64_t(d.size);
}
}  // namespace

bool read_directory(const std::vector<uint8_t>& file, std::vector<DirEntry>& out, std::string* why) {
  out.clear();
  if (file.size() < 12) return fail(why, "shorter than a WAD header");
  if (!check_magic(file.data(), why)) return false;
  const uint32_t count = le32(file.data() + 4), at = le32(file.data() + 8);
  // Dividing the room that is left avoids an overflow in count * 16: a 60-byte file with its
  // directory at 12 has room for 48 / 16 = 3 entries.
  if (at > file.size() || (file.size() - at) / 16 < count) return fail(why, "directory outside the file");
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = file.data() + at + 16 * i;
    DirEntry d;
    // A value of 2^31 or more turns negative here and is refused later by lump_inside.
    d.position = static_cast<int32_t>(le32(e));
    d.size = static_cast<int32_t>(le32(e + 4));
    // A name of eight characters has no terminator, so the length is capped at 8.
    d.name.assign(reinterpret_cast<const char*>(e + 8), strnlen(reinterpret_cast<const char*>(e + 8), 8));
    out.push_back(d);
  }
  return true;
}

std::vector<uint8_t> write_pwad(const std::vector<Lump>& lumps) {
  std::vector<uint8_t> b = {'P', 'W', 'A', 'D'};
  put32(b, static_cast<uint32_t>(lumps.size()));
  put32(b, 0);  // directory position, patched below
  std::vector<uint32_t> pos;
  for (const Lump& l : lumps) {
    pos.push_back(static_cast<uint32_t>(b.size()));
    b.insert(b.end(), l.data.begin(), l.data.end());
  }
  // The directory follows the data; with one lump of 5 bytes it starts at 12 + 5 = 17.
  const uint32_t dir = static_cast<uint32_t>(b.size());
  for (size_t i = 0; i < lumps.size(); ++i) {
    put32(b, lumps[i].data.empty() ? 0 : pos[i]);
    put32(b, static_cast<uint32_t>(lumps[i].data.size()));
    // Zero-filled, so short names are padded; longer ones are cut to eight bytes.
    char name[8] = {};
    std::memcpy(name, lumps[i].name.data(), lumps[i].name.size() < 8 ? lumps[i].name.size() : 8);
    b.insert(b.end(), name, name + 8);
  }
  for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(dir >> (8 * i));
  return b;
}

std::vector<std::string> map_names(const std::vector<DirEntry>& dir) {
  std::vector<std::string> maps;
  // Written as i + 1 < size so that an empty directory does not wrap below zero.
  for (size_t i = 0; i + 1 < dir.size(); ++i)
    if (dir[i + 1].name == "THINGS") maps.push_back(dir[i].name);
  return maps;
}

bool extract_map(const std::vector<uint8_t>& file, const std::string& map, std::vector<uint8_t>& out,
                 std::string* why) {
  std::vector<DirEntry> dir;
  if (!read_directory(file, dir, why)) return false;
  // The directory's size stands for not found. The first match wins, whatever its case.
  size_t at = dir.size();
  for (size_t i = 0; i < dir.size(); ++i)
    if (strcasecmp(dir[i].name.c_str(), map.c_str()) == 0) {
      at = i;
      break;
    }
  if (at == dir.size()) return fail(why, "no map " + map);
  if (dir.size() - at - 1 < 10) return fail(why, "the directory ends inside map " + map);
  std::vector<Lump> lumps = {{"E1M1", {}}};
  for (size_t i = at + 1; i <= at + 10; ++i) {
    const DirEntry& d = dir[i];
    if (!lump_inside(d, file.size())) return fail(why, "lump " + d.name + " outside the file");
    lumps.push_back({d.name, std::vector<uint8_t>(file.begin() + d.position, file.begin() + d.position + d.size)});
  }
  out = write_pwad(lumps);
  return true;
}

bool read_wad_directory(const std::string& path, std::vector<DirEntry>& out, std::string* why) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(why, "cannot read " + path);
  const long size = file_size(f);
  uint8_t head[12];
  if (size < 12 || std::fread(head, 1, 12, f) != 12) {
    std::fclose(f);
    return fail(why, "shorter than a WAD header");
  }
  if (!check_magic(head, why)) {
    std::fclose(f);
    return false;
  }
  const uint32_t count = le32(head + 4), at = le32(head + 8);
  // The directory is checked against the file before it is read.
  if (uint64_t(at) > uint64_t(size) || (uint64_t(size) - at) / 16 < count) {
    std::fclose(f);
    return fail(why, "directory outside the file");
  }
  // The header and the directory alone, as a small image of the file.
  std::vector<uint8_t> image(12 + size_t(count) * 16, 0);
  std::memcpy(image.data(), head, 12);
  // The directory now sits right behind the header, so its position becomes 12; the count in bytes
  // 4 to 7 stays. The entries' own positions still refer to the real file.
  image[8] = 12, image[9] = image[10] = image[11] = 0;
  const bool ok = std::fseek(f, static_cast<long>(at), SEEK_SET) == 0 &&
                  std::fread(image.data() + 12, 1, image.size() - 12, f) == image.size() - 12;
  std::fclose(f);
  if (!ok) return fail(why, "cannot read the directory of " + path);
  return read_directory(image, out, why);
}

bool extract_map_file(const std::string& path, const std::string& map, std::vector<uint8_t>& out, std::string* why) {
  std::vector<DirEntry> dir;
  if (!read_wad_directory(path, dir, why)) return false;
  size_t at = dir.size();
  for (size_t i = 0; i < dir.size(); ++i)
    if (strcasecmp(dir[i].name.c_str(), map.c_str()) == 0) {
      at = i;
      break;
    }
  if (at == dir.size()) return fail(why, "no map " + map);
  if (dir.size() - at - 1 < 10) return fail(why, "the directory ends inside map " + map);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(why, "cannot read " + path);
  // Measured again on this handle, since the directory was read through one already closed.
  const long size = file_size(f);
  std::vector<Lump> lumps = {{"E1M1", {}}};
  bool ok = size >= 0;
  for (size_t i = at + 1; ok && i <= at + 10; ++i) {
    const DirEntry& d = dir[i];
    // A lump is sized against the file before anything is allocated for it.
    if (!lump_inside(d, uint64_t(size))) {
      ok = fail(why, "lump " + d.name + " outside the file");
      break;
    }
    Lump l{d.name, std::vector<uint8_t>(static_cast<size_t>(d.size))};
    ok = std::fseek(f, d.position, SEEK_SET) == 0 && std::fread(l.data.data(), 1, l.data.size(), f) == l.data.size();
    if (!ok) fail(why, "cannot read lump " + d.name + " of " + path);
    lumps.push_back(std::move(l));
  }
  std::fclose(f);
  if (!ok) {
    // With a negative size the loop never ran, so no reason has been set yet.
    if (size < 0) fail(why, "cannot read " + path);
    return false;
  }
  out = write_pwad(lumps);
  return true;
}

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose stands first so that the file is closed even after a failed write; it also flushes the
  // buffer, so a late write error shows up here.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace wad

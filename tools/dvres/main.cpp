// dvres: resource archives through the game's own reader and writer.
//   dvres list ARCHIVE               a line per entry: name, type, packing, stored size, full size
//   dvres extract ARCHIVE NAME OUT   writes the entry's unpacked bytes
//   dvres pack ARCHIVE FILE...       an archive of the files under their base names,
//                                    LZSS-packed where that is smaller
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/resfile.h"
#include "platform/reswriter.h"

namespace {

// The file's bytes replace whatever out held. An empty file counts as read and leaves out empty.
bool read_all(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// An existing file is truncated. A failed open or write leaves the stream in its failed state, so
// the one test at the end covers every step. The close comes before that test because buffered
// bytes may only reach the disk then.
bool write_all(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  out.close();
  return static_cast<bool>(out);
}

// Type 0 takes its label from the name: "a.b.wav" gives "wav", a name without a dot "-". A type
// 900 with no known extension would print as "#900".
std::string type_name(const dv::ResDirEntry& e) {
  if (e.type == 0) {
    size_t dot = e.name.rfind('.');
    return dot == std::string::npos ? "-" : e.name.substr(dot + 1);
  }
  const char* n = dv::res_extension_name(e.type);
  return n ? n : "#" + std::to_string(e.type);
}

const char* packing_name(uint8_t p) {
  switch (p) {
    case RES_STORED: return "stored";
    case RES_LZSS: return "lzss";
    default: return "unknown";
  }
}

// Returns the exit code, 0 or 1, with the reason already on stderr, so callers just pass it on.
// The offsets in dir count from the start of data, so the two must be kept together.
int load_archive(const std::string& path, std::vector<uint8_t>& data, std::vector<dv::ResDirEntry>& dir) {
  if (!read_all(path, data)) {
    std::fprintf(stderr, "dvres: cannot read %s\n", path.c_str());
    return 1;
  }
  std::string why;
  if (!dv::parse_res_archive(data.data(), data.size(), dir, &why)) {
    std::fprintf(stderr, "dvres: %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  return 0;
}

int cmd_list(const std::string& archive) {
  std::vector<uint8_t> data;
  std::vector<dv::ResDirEntry> dir;
  if (int rc = load_archive(archive, data, dir)) return rc;
  int bad = 0;
  for (const auto& e : dir) {
    // The order matters: the sizes are unsigned, so with 100 bytes and an offset of 120 the
    // subtraction would wrap to a huge number and pass. A bad entry gets its line and the listing
    // goes on, but the exit code becomes 1.
    if (e.offset > data.size() || data.size() - e.offset < RES_RECORD_HEADER_SIZE) {
      std::printf("%-12s %-4s %-7s %10s %10s\n", e.name.c_str(), type_name(e).c_str(), "bad", "-", "-");
      ++bad;
      continue;
    }
    ResHeader h = dv::parse_res_header(data.data() + e.offset);
    std::printf("%-12s %-4s %-7s %10u %10u\n", e.name.c_str(), type_name(e).c_str(), packing_name(h.packing),
                h.stored_size, h.full_size);
  }
  return bad ? 1 : 0;
}

int cmd_extract(const std::string& archive, const std::string& name, const std::string& out) {
  std::vector<uint8_t> data;
  std::vector<dv::ResDirEntry> dir;
  if (int rc = load_archive(archive, data, dir)) return rc;
  // By the stored name first, then by the key the game would look it up by.
  const dv::ResDirEntry* found = nullptr;
  // Case is ignored, and the first of several matching entries wins.
  for (const auto& e : dir)
    if (::strcasecmp(e.name.c_str(), name.c_str()) == 0) {
      found = &e;
      break;
    }
  if (!found) {
    // The key depends on the type as well as the name, so it is reckoned anew with each entry's
    // own type.
    for (const auto& e : dir)
      if (e.key == dv::res_key_for(name, e.type)) {
        found = &e;
        break;
      }
  }
  if (!found) {
    std::fprintf(stderr, "dvres: %s is not in %s\n", name.c_str(), archive.c_str());
    return 1;
  }
  ResHeader h;
  std::vector<uint8_t> bytes;
  std::string why;
  // Zero means success here. OUT is opened only after unpacking has worked, so a failed extraction
  // leaves an older file as it was.
  if (dv::unpack_res_entry(data.data(), data.size(), found->offset, h, bytes, &why) != 0) {
    std::fprintf(stderr, "dvres: %s in %s cannot be extracted: %s\n", name.c_str(), archive.c_str(), why.c_str());
    return 1;
  }
  if (!write_all(out, bytes)) {
    std::fprintf(stderr, "dvres: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

// The archive is built in memory and written last: an unreadable input or a refused build leaves
// an existing archive untouched.
int cmd_pack(const std::string& archive, const std::vector<std::string>& files) {
  std::vector<dv::ResWriteEntry> entries;
  for (const auto& f : files) {
    dv::ResWriteEntry e;
    if (!read_all(f, e.data)) {
      std::fprintf(stderr, "dvres: cannot read %s\n", f.c_str());
      return 1;
    }
    // "art/x.wav" and "old/x.wav" both go to the builder as "x.wav".
    size_t slash = f.find_last_of('/');
    e.name = slash == std::string::npos ? f : f.substr(slash + 1);
    entries.push_back(std::move(e));
  }
  std::vector<uint8_t> out;
  std::string why;
  if (!dv::build_res_archive(entries, out, &why)) {
    std::fprintf(stderr, "dvres: %s\n", why.c_str());
    return 1;
  }
  if (!write_all(archive, out)) {
    std::fprintf(stderr, "dvres: cannot write %s\n", archive.c_str());
    return 1;
  }
  return 0;
}

// Exit code 2 sets a wrong command line apart from a command that failed with 1.
int usage() {
  std::fprintf(stderr,
               "usage: dvres list ARCHIVE\n"
               "       dvres extract ARCHIVE NAME OUT\n"
               "       dvres pack ARCHIVE FILE...\n");
  return 2;
}

}  // namespace

// Argument counts include the program name, so pack needs at least 4 for one file, and its files
// start at argv[3].
int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string cmd = argv[1];
  if (cmd == "list" && argc == 3) return cmd_list(argv[2]);
  if (cmd == "extract" && argc == 5) return cmd_extract(argv[2], argv[3], argv[4]);
  if (cmd == "pack" && argc >= 4) return cmd_pack(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  return usage();
}

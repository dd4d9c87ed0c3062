// Writes RES archives in the format the game reads (resfile.h): the tools
// and the demo installation use it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dv {

struct ResWriteEntry {
  enum class Pack { Smaller, Stored, Lzss };
  std::string name;  // file name, at most 12 characters (only its base name counts)
  std::vector<uint8_t> data;
  uint8_t type = 0;  // 0: by the extension of the name
  uint8_t bitmap_flags = 0;
  // Smaller: LZSS when that is smaller (and the loader can unpack it in
  // place), else stored.
  Pack pack = Pack::Smaller;
};

// The key the game looks a name up by: the number key for the numbered
// types ("WAV", "STR", "AVD"), the name key for the others.
uint32_t res_key_for(const std::string& name, uint8_t type);

// Builds a whole archive: header, records, directory. False with a reason
// for a name that is too long or empty, two entries the game could not tell
// apart (same key and type), or an entry that cannot be packed as asked.
bool build_res_archive(const std::vector<ResWriteEntry>& entries, std::vector<uint8_t>& out,
                       std::string* why = nullptr);

}  // namespace dv

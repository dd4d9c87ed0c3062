// WAD files for the developer tools: reading a lump directory, writing a
// PWAD, and copying one map of any WAD into a PWAD under the marker "E1M1".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wad {

struct Lump {
  std::string name;  // at most 8 characters
  std::vector<uint8_t> data;
};

struct DirEntry {
  int32_t position;
  int32_t size;
  std::string name;
};

// The directory of a whole WAD image; false (with a reason) when the header
// is not an IWAD's or a PWAD's, or it or the directory lies outside the image.
bool read_directory(const std::vector<uint8_t>& file, std::vector<DirEntry>& out, std::string* why = nullptr);
// A PWAD of the lumps in order.
std::vector<uint8_t> write_pwad(const std::vector<Lump>& lumps);
// The map markers of a WAD: entries followed by an entry named "THINGS".
std::vector<std::string> map_names(const std::vector<DirEntry>& dir);
// The map's marker and the ten entries after it, by position, as a PWAD
// under "E1M1". False (with a reason) when the map is missing or the
// directory ends, or a lump lies outside the file.
bool extract_map(const std::vector<uint8_t>& file, const std::string& map, std::vector<uint8_t>& out,
                 std::string* why = nullptr);

// The same, reading only the directory and the map's lumps of a file; each
// is checked against the file's size before it is read.
bool read_wad_directory(const std::string& path, std::vector<DirEntry>& out, std::string* why = nullptr);
bool extract_map_file(const std::string& path, const std::string& map, std::vector<uint8_t>& out,
                      std::string* why = nullptr);

bool read_file(const std::string& path, std::vector<uint8_t>& out);
bool write_file(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace wad

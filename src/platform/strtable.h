// The string table: every user-interface text lives in "strdat.dat" in
// blocks of 100 numbered texts. A text is named by its TextId (block =
// id / 100, index = id % 100, ids 0..9999). Blocks load on demand through
// the resource table as resources of type "STR" named "%ld.STR"; only the
// blocks in use occupy memory.
//
// "strdat.dat" (little-endian): u32 magic 4562, char[40] build text, i16
// (not -1), u32[100] block offsets. A block: u32 data size, u32[100] text
// offsets within the data, then the NUL-terminated texts. A text beginning
// with "~" counts as absent.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/mem.h"

using TextId = int32_t;

constexpr uint32_t STRDAT_MAGIC = 4562;
constexpr int STR_BLOCKS = 100;
constexpr int STR_PER_BLOCK = 100;
constexpr uint32_t STRDAT_HEADER_SIZE = 446;  // 44 bytes, then the 402-byte block index
constexpr uint32_t STR_BLOCK_HEADER_SIZE = 404;
constexpr uint32_t STR_RECORD_SIZE = 406;  // the block header and the text data's handle

// The text, or null when the id is out of range, its block cannot be loaded
// or the text is absent. Valid until the next text request or allocation:
// callers draw or copy it at once.
const char* GetString(TextId id);
// Opens the table (the first GetString does it). A missing or foreign file
// is fatal.
void InitStringTable();
// Callbacks of the type "STR".
MemHandle LoadStringBlock(const char* name, int plain, int high_locked, int columns, int slot);
void UnloadStringBlock(int slot, MemHandle record);

namespace dv {
// Writes a string table: texts by id (0..9999; no NUL inside), a build text
// of at most 39 characters. Ids not given are absent ("~"). False with a
// reason for a bad id or text.
bool build_strdat(const std::map<int, std::string>& texts, const std::string& build_text, std::vector<uint8_t>& out,
                  std::string* why = nullptr);
// Forgets that the table was opened (tests).
void reset_string_table();
}  // namespace dv

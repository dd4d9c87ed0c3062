// Resources: named files that are either packed into a RES archive in the
// folder "RESFILES\" or lie loose in the installation folder. GetResource
// gives a ResHandle (table slot | 0x4000) that every memory operation
// accepts; an archive entry is read (and unpacked) on its first MemDeref, a
// loose file at once. The file extension picks the resource type, which
// decides how the data is loaded and freed; the game registers further
// types at start.
//
// A RES archive (little-endian): a 12-byte header {version 1024, directory
// offset, entry count}, 36-byte resource records each followed by its stored
// data, and a directory of 22-byte entries {key, record offset, type, name}.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mem.h"

using ResHandle = MemHandle;

constexpr int RES_EXT_SLOTS = 10;
constexpr int RES_FILE_SLOTS = 32;  // numbers 1..31; 0 means a loose file
constexpr uint32_t RES_VERSION = 1024;
constexpr uint32_t RES_FILE_HEADER_SIZE = 12;
constexpr uint32_t RES_DIR_ENTRY_SIZE = 22;
constexpr uint32_t RES_RECORD_HEADER_SIZE = 36;
constexpr uint16_t RES_HANDLE_BIT = 0x4000;
constexpr uint8_t RES_EMPTY_TYPE = 0xFF;

// Packing of a stored resource.
enum : uint8_t { RES_STORED = 0, RES_LZSS = 2 };
// Bitmap flags of a resource record.
enum : uint8_t { RES_BITMAP_NATIVE = 0x01, RES_BITMAP_COLUMNS = 0x02 };
// Remembered flags of a table slot (kept across unloading).
enum : uint8_t {
  RES_FLAG_LOCKED = 0x01,  // load locked into the top of the pool
  RES_FLAG_COLUMNS = 0x02,
  RES_FLAG_PLAIN = 0x04,
  RES_FLAG_CLASS2 = 0x08,
  RES_FLAG_RELEASED = 0x10,
  RES_FLAG_PINNED = 0x20,
};

// Type callbacks. load gives a memory handle > 0, -1 (failed) or -2 (file
// missing); slot is the table slot of an archive entry, -1 for a loose file.
using ResLoadFn = MemHandle (*)(const char* name, int plain, int high_locked, int columns, int slot);
using ResUnloadFn = void (*)(int slot, MemHandle h);
using ResReleaseFn = void (*)(int slot, MemHandle h);
using ResRelockFn = int (*)(int slot, MemHandle h);
using ResHashFn = uint32_t (*)(const char* name);

// The 36-byte record in front of each resource's stored data.
struct ResHeader {
  uint32_t stored_size;
  uint32_t full_size;
  uint8_t bitmap_flags;
  uint8_t packing;
};

// Registry of resource types: slots 0 (no extension), 1 "PCX", 2 "FLC",
// 3 "WAV" are fixed; registering an extension again replaces it.
int RegisterResExtention(const char* ext, ResLoadFn load, ResUnloadFn unload, ResReleaseFn release, ResRelockFn relock,
                         ResHashFn hash);
// Type slot of a name: 0 without ".", -1 for an empty or unknown extension.
int FindResExtension(const char* name);

int OpenResFile(const char* name);
void OpenBuiltInResFiles();

ResHandle GetResource(const char* name, int plain = 0, int high_locked = 0, int columns = 0);
MemHandle LoadResourceOnDemand(ResHandle h);
ResHandle PreloadResource(const char* name, int high_locked);
int ResourceExists(const char* name);
int FindResSlot(const char* name, int type, int* slot, int* archive_slot, int lookup_only);
// Reads an archive entry's data (unpacked) into a new block: the handle, -1
// (bad record or no memory) or -2 (archive file cannot be opened).
MemHandle ReadStoredResource(ResHeader* header, int slot, int high_locked);

// Default callbacks and keys.
MemHandle ResLoadNone(const char* name, int plain, int high_locked, int columns, int slot);
void ResUnloadDefault(int slot, MemHandle h);
void ResReleaseDefault(int slot, MemHandle h);
int ResRelockDefault(int slot, MemHandle h);
uint32_t ResNameHash(const char* name);
uint32_t ResNumberHash(const char* name);

// Loaders of the fixed types "FLC" and "WAV": the whole file as one block.
MemHandle LoadFlcFile(const char* name, int plain, int high_locked, int columns, int slot);
MemHandle LoadWavFile(const char* name, int plain, int high_locked, int columns, int slot);

int InitResourceTable(int32_t capacity);
void FreeResourceTable();

namespace dv {

// The picture loader of type "PCX" (slot 1). Until one is installed PCX
// resources load nothing (-1). It is kept across registry resets.
void set_picture_loader(ResLoadFn load, ResUnloadFn unload = ResUnloadDefault);

// The function that loads the resource of that name (by its extension) now:
// the picture loader for "PCX" unless the type was registered again; null
// for a name no type loads.
ResLoadFn picture_loader(const char* name);

// Loaders of the types the game registers at start ("AVD", "IDA", "ANT"),
// filled in by the modules that own them; unset ones load nothing.
struct GameResLoaders {
  ResLoadFn avd = nullptr;
  ResLoadFn ida = nullptr;
  ResUnloadFn ida_unload = nullptr;
  ResLoadFn ant = nullptr;
};
GameResLoaders& game_res_loaders();

// Puts the type registry back to its fixed slots (tests).
void reset_res_registry();
const char* res_extension_name(int type);

// One table slot, as the tests and tools see it.
struct ResSlotInfo {
  int16_t mem;
  uint32_t key;
  uint8_t type;
  uint32_t offset;
  uint8_t file;
  uint8_t flags;
};
int32_t res_capacity();
ResSlotInfo res_slot(int slot);
// The name an archive number was opened under ("" when unused).
std::string res_file_name(int number);
// Unloads everything and forgets every entry and archive (tests, tools).
void res_clear_table();

// An archive's directory, read without entering anything.
struct ResDirEntry {
  uint32_t key;
  uint32_t offset;
  uint8_t type;
  std::string name;  // as stored, at most 12 characters
};
// Parses the 12-byte header and the directory of a whole archive. False
// (with a reason) for another version or a directory outside the file.
[[nodiscard]] bool parse_res_archive(const uint8_t* data, size_t size, std::vector<ResDirEntry>& out,
                                     std::string* why = nullptr);
// Reads a 36-byte record header.
ResHeader parse_res_header(const uint8_t* p);
// Unpacks one entry of a whole archive in memory (the checks of the loader):
// 0, or -1 (with a reason) for a record outside the file, a bad size or a
// bad stream.
int unpack_res_entry(const uint8_t* data, size_t size, uint32_t offset, ResHeader& header, std::vector<uint8_t>& out,
                     std::string* why = nullptr);
// The path of an archive as the game opens it (the wave archives live in the
// language folder).
std::string res_file_path(const char* name);

}  // namespace dv

/*
 * Keeps a hash table of game resources, archive entries and loose files alike, and brings their
 * data into blocks of the memory pool. OpenResFile enters an archive's directory; GetResource
 * finds or claims a slot through FindResSlot and returns the slot number with RES_HANDLE_BIT set.
 * An archive entry is only marked as wanted there and is read later by LoadResourceOnDemand, while
 * a loose file is loaded at once. Loading and unloading go through the callbacks registered for
 * the extension. InitResourceTable must come first, because opens and lookups fail while the
 * capacity is 0. The pool mutex is taken again in nested calls, so it has to be recursive.
 */
#include "platform/paths.h"
#include "platform/resfile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/lzss.h"
#include "platform/res_internal.h"
#include "platform/timers.h"

namespace {

// One resource type; its index in g_ext is the type number kept in the table. An entry without a
// load function counts as free: registration may take it, and lookups by extension pass over it.
struct ExtSlot {
  char ext[4];
  ResLoadFn load;
  ResUnloadFn unload;
  ResReleaseFn release;
  ResRelockFn relock;
  ResHashFn hash;
};

// The PCX entry points at the two hooks below, which read these variables at each call, so a
// picture loader can be installed at a later time without touching the registry.
ResLoadFn g_picture_load = nullptr;
ResUnloadFn g_picture_unload = ResUnloadDefault;

MemHandle LoadPictureHook(const char* name, int plain, int high_locked, int columns, int slot) {
  return g_picture_load ? g_picture_load(name, plain, high_locked, columns, slot) : -1;
}
void UnloadPictureHook(int slot, MemHandle h) { (g_picture_unload ? g_picture_unload : ResUnloadDefault)(slot, h); }

// The order fixes the type numbers: 0 is for names without an extension, then PCX 1, FLC 2 and WAV
// 3. The remaining entries start zeroed and so are free.
ExtSlot g_ext[RES_EXT_SLOTS] = {
    {"", ResLoadNone, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNameHash},
    {"PCX", LoadPictureHook, UnloadPictureHook, ResReleaseDefault, ResRelockDefault, ResNameHash},
    {"FLC", LoadFlcFile, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNameHash},
    {"WAV", LoadWavFile, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNumberHash},
};

struct ResFileEntry {
  bool used;
  char name[13];
};

// The resource table: parallel arrays by slot.
struct Table {
  int32_t cap = 0;
  // A positive value is the handle of the loaded block. 0 marks an archive entry that
  // LoadResourceOnDemand may load, -1 a slot with nothing loaded, and -2 a failed load that
  // FindResSlot refuses from then on.
  std::vector<int16_t> mem;
  std::vector<uint32_t> key;
  // RES_EMPTY_TYPE marks a slot as free, whatever the other arrays hold, and ends a probe.
  std::vector<uint8_t> type;
  std::vector<uint32_t> offset;
  // The archive's number in files, or 0 for a loose file; entry 0 of files is therefore left
  // unused.
  std::vector<uint8_t> file;
  std::vector<uint8_t> flags;
  ResFileEntry files[RES_FILE_SLOTS] = {};
  // The slot that last took each memory handle: freeing a resource's block
  // finds its slot without a walk over the table.
  std::vector<int16_t> owner_hint = std::vector<int16_t>(0x4000, -1);
};
Table T;

// The hint is written only for a real block. Old hints are not erased, so a reader must compare
// them with mem, as owner_of does.
void set_loaded(int s, MemHandle m) {
  T.mem[s] = m;
  if (m > 0) T.owner_hint[m & 0x3FFF] = static_cast<int16_t>(s);
}

// Both kinds of slash count, so "A\B/C.PCX" gives "C.PCX", and a dot in a directory name is not
// mistaken for an extension. The result points into the argument.
const char* base_name(const char* name) {
  const char* b = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/') b = p + 1;
  return b;
}

// The extension of a name's last component: null when it has no ".".
const char* extension_of(const char* name) {
  const char* dot = std::strrchr(base_name(name), '.');
  return dot ? dot + 1 : nullptr;
}

bool slot_ok(int s) { return s >= 0 && s < T.cap; }

// An unknown type or a missing callback falls back to the default, so the result can be called
// without a test.
ResHashFn hash_of(int type) {
  if (type >= 0 && type < RES_EXT_SLOTS && g_ext[type].hash) return g_ext[type].hash;
  return ResNameHash;
}
ResLoadFn load_of(int type) {
  if (type >= 0 && type < RES_EXT_SLOTS && g_ext[type].load) return g_ext[type].load;
  return ResLoadNone;
}

using dv::pread_full;

// A failed fstat gives 0, which the range checks of the callers then treat as a file too short to
// use.
uint64_t file_size(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// Only the table entry is wiped. A loaded block must be unloaded before this, or its handle is
// lost.
void clear_slot(int s) {
  T.mem[s] = 0;
  T.key[s] = 0;
  T.type[s] = RES_EMPTY_TYPE;
  T.offset[s] = 0;
  T.file[s] = 0;
  T.flags[s] = 0;
}

// Does no range check of its own: the caller must have made sure that count whole entries lie
// behind dir. Each entry gets its own reader, so its start depends only on its index.
void parse_dir_entries(const uint8_t* dir, uint32_t count, std::vector<dv::ResDirEntry>& out) {
  out.clear();
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    dv::ByteReader r(dir + size_t(i) * RES_DIR_ENTRY_SIZE, RES_DIR_ENTRY_SIZE);
    dv::ResDirEntry e;
    e.key = r.u32();
    e.offset = r.u32();
    e.type = r.u8();
    e.name = r.text(13);
    out.push_back(std::move(e));
  }
}

// The type a directory entry is entered with, or -1 (dropped). A type byte
// names its registry slot, which may be filled only after the archive opens
// (the string table registers its type on first use); a byte past the
// registry cannot name a type.
int entry_type(const dv::ResDirEntry& e) {
  if (e.type != 0) return e.type < RES_EXT_SLOTS ? e.type : -1;
  // With a type byte of 0 the type comes from the name's extension, and here it must be registered
  // already.
  const char* ext = extension_of(e.name.c_str());
  if (!ext || !*ext) return -1;
  for (int t = 1; t < RES_EXT_SLOTS; ++t)
    if (g_ext[t].load && ::strcasecmp(g_ext[t].ext, ext) == 0) return t;
  return -1;
}

// Unpacks stored data that lies at the end of `block` (full + margin bytes
// for packing 2, full bytes for packing 0). 0 or -1.
int unpack_block(uint8_t* block, const ResHeader& h) {
  if (h.packing == RES_STORED) {
    // The data already sits at the end, so only the gap before it is filled: with 90 bytes stored
    // for 100, bytes 0 to 9 become zero.
    std::memset(block, 0, h.full_size - h.stored_size);
    return 0;
  }
  // Output grows from the front of the block while the packed input waits at its end; the margin
  // keeps the writing from overtaking the reading. With 600 bytes packed for 1000, the input
  // starts at margin + 400.
  size_t margin = dv::lzss_margin(h.stored_size);
  size_t in_off = margin + h.full_size - h.stored_size;
  long n = dv::lzss_decode_in_place(block, in_off, h.stored_size, h.full_size);
  return n == static_cast<long>(h.full_size) ? 0 : -1;
}

// Checks a record header against the bytes the file holds after it and the
// pool; gives the block size the loader needs, or 0 when it cannot load.
uint64_t block_size_for(const ResHeader& h, uint64_t available) {
  if (h.full_size == 0 || h.stored_size > available) return 0;
  if (h.packing == RES_STORED) {
    if (h.stored_size > h.full_size) return 0;
    return h.full_size;
  }
  // The packed bytes must fit into the block, otherwise the input offset in unpack_block would
  // fall below zero. The sums are made in 64 bits so that sizes from the file cannot wrap.
  if (h.packing == RES_LZSS) {
    uint64_t margin = dv::lzss_margin(h.stored_size);
    if (h.stored_size > uint64_t(h.full_size) + margin) return 0;
    return uint64_t(h.full_size) + margin;
  }
  return 0;
}

}  // namespace

// ---- private interface for the pool ----
namespace dv::res {
// The slot number is the low 14 bits of the handle. An empty slot is refused as well, and *slot is
// written only on success.
bool resolve(MemHandle h, int* slot) {
  uint16_t u = static_cast<uint16_t>(h);
  if ((u & 0x8000) || !(u & RES_HANDLE_BIT)) return false;
  int s = u & 0x3FFF;
  if (!slot_ok(s) || T.type[s] == RES_EMPTY_TYPE) return false;
  *slot = s;
  return true;
}
int16_t slot_mem(int slot) { return slot_ok(slot) ? T.mem[slot] : -1; }
uint8_t slot_flags(int slot) { return slot_ok(slot) ? T.flags[slot] : 0; }
void set_slot_flags(int slot, uint8_t f) {
  if (slot_ok(slot)) T.flags[slot] = f;
}
// The slot must lie inside the table here and in the two functions below, since its type is read
// without a test.
void unload(int slot, MemHandle h) {
  int t = T.type[slot];
  ResUnloadFn f = (t < RES_EXT_SLOTS && g_ext[t].unload) ? g_ext[t].unload : ResUnloadDefault;
  f(slot, h);
}
void release(int slot, MemHandle h) {
  int t = T.type[slot];
  ResReleaseFn f = (t < RES_EXT_SLOTS && g_ext[t].release) ? g_ext[t].release : ResReleaseDefault;
  f(slot, h);
}
int relock(int slot, MemHandle h) {
  int t = T.type[slot];
  ResRelockFn f = (t < RES_EXT_SLOTS && g_ext[t].relock) ? g_ext[t].relock : ResRelockDefault;
  return f(slot, h);
}
// Tries the hint first and believes it only if that slot still holds h; a stale hint costs a walk
// over the table but never gives a wrong slot.
int owner_of(MemHandle h) {
  if (h > 0) {
    int hint = T.owner_hint[h & 0x3FFF];
    if (slot_ok(hint) && T.mem[hint] == h && T.type[hint] != RES_EMPTY_TYPE) return hint;
  }
  for (int s = 0; s < T.cap; ++s)
    if (T.mem[s] == h && T.type[s] != RES_EMPTY_TYPE) return s;
  return -1;
}
}  // namespace dv::res

// ---- keys ----
namespace {
// What folding the six bits shifted above bit 15 back in (polynomial 0x1021,
// the highest bit first) does to the low 16 bits: the folding is linear, so
// it is the same for any low bits and can be looked up by those six bits.
struct NameHashFold {
  uint16_t v[64];
  constexpr NameHashFold() : v{} {
    for (uint32_t t = 0; t < 64; ++t) {
      // The highest bit goes first because folding bits 20 and 21 can set bits 16 and 17 again.
      // For t = 16, bit 20 brings in 0x10210, which sets bit 16, and that brings in 0x1021; the
      // low half ends as 0x1231.
      uint32_t r = t << 16;
      for (int k = 21; k >= 16; --k)
        if (r & (1u << k)) r ^= 0x1021u << (k - 16);
      v[t] = static_cast<uint16_t>(r);
    }
  }
};
constexpr NameHashFold kNameHashFold;
}  // namespace

// The low half is a polynomial remainder over six bits per character, the high half an XOR of the
// bytes. Archive directories carry keys that are compared with this result, so a change here would
// make their entries unfindable. Case and directory do not matter: "a" and "X\A" both give
// 0x00410860.
uint32_t ResNameHash(const char* name) {
  const char* p = base_name(name ? name : "");
  uint32_t r = 0;
  uint16_t x = 0;
  for (;; ++p) {
    unsigned u = static_cast<unsigned char>(*p);
    if (u >= 'a' && u <= 'z') u -= 'a' - 'A';
    r = (r << 6) | ((u - 32) & 0x3F);
    r = (r & 0xFFFF) ^ kNameHashFold.v[r >> 16];
    // The byte is sign-extended, so a character from 0x80 up also flips the upper eight bits of x.
    x ^= static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(u)));
    // Tested after the mixing, so the terminating zero is hashed too; an empty or null name gives
    // 0x20.
    if (*p == '\0') break;
  }
  return r | (uint32_t(x) << 16);
}

// The key is the first run of digits in the last path component: "S\A07B3.WAV" gives 7. Names that
// share that number share a slot. Without a digit the key is 1000, and a very long number wraps at
// 32 bits.
uint32_t ResNumberHash(const char* name) {
  const char* p = base_name(name ? name : "");
  while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return 1000;
  uint32_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = v * 10 + uint32_t(*p - '0');
  return v;
}

// ---- registry ----
int RegisterResExtention(const char* ext, ResLoadFn load, ResUnloadFn unload, ResReleaseFn release, ResRelockFn relock,
                         ResHashFn hash) {
  dv::PoolLock lock(dv::pool_mutex());
  DebugTrace("Entering RegisterResExtention");
  if (!ext || std::strlen(ext) > 3) return -1;
  char up[4] = {};
  for (int i = 0; ext[i]; ++i) up[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[i])));
  // Takes the first entry that is free or already has this extension, so registering one again
  // replaces its callbacks. With neither to be found the result is -1.
  for (auto& s : g_ext) {
    if (!s.load || ::strcasecmp(s.ext, up) == 0) {
      std::memcpy(s.ext, up, sizeof up);
      s.load = load;
      s.unload = unload;
      s.release = release;
      s.relock = relock;
      s.hash = hash;
      DebugTrace("Res extension registered: %s", up);
      return 0;
    }
  }
  return -1;
}

namespace {
// Two extensions alike but for the case of their ASCII letters (what
// strcasecmp does in the C locale the program runs in, without its call).
bool same_extension(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
    if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
    if (x != y) return false;
    if (x == 0) return true;
  }
}
}  // namespace

// 0 means that the name has no extension at all, -1 that it is null, ends in a dot or has an
// unregistered extension. Callers that need a loader therefore test for type <= 0.
int FindResExtension(const char* name) {
  if (!name) return -1;
  const char* ext = extension_of(name);
  if (!ext) return 0;
  if (!*ext) return -1;
  for (int t = RES_EXT_SLOTS - 1; t >= 1; --t)
    if (g_ext[t].load && same_extension(g_ext[t].ext, ext)) return t;
  return -1;
}

namespace dv {
void set_picture_loader(ResLoadFn load, ResUnloadFn unload) {
  PoolLock lock(pool_mutex());
  g_picture_load = load;
  g_picture_unload = unload ? unload : ResUnloadDefault;
}

// Looks through the hook: for a picture it gives the installed loader, not LoadPictureHook, so a
// caller can compare the result with its own function. It is null while no picture loader is
// installed.
ResLoadFn picture_loader(const char* name) {
  PoolLock lock(pool_mutex());
  const int type = name ? FindResExtension(name) : -1;
  if (type <= 0) return nullptr;
  const ResLoadFn load = load_of(type);
  return load == LoadPictureHook ? g_picture_load : load;
}

GameResLoaders& game_res_loaders() {
  static GameResLoaders loaders;
  return loaders;
}

// Extensions registered at run time are dropped, but the installed picture loader stays, because
// it is kept outside the registry.
void reset_res_registry() {
  PoolLock lock(pool_mutex());
  for (auto& s : g_ext) s = ExtSlot{};
  g_ext[0] = {"", ResLoadNone, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNameHash};
  g_ext[1] = {"PCX", LoadPictureHook, UnloadPictureHook, ResReleaseDefault, ResRelockDefault, ResNameHash};
  g_ext[2] = {"FLC", LoadFlcFile, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNameHash};
  g_ext[3] = {"WAV", LoadWavFile, ResUnloadDefault, ResReleaseDefault, ResRelockDefault, ResNumberHash};
}

const char* res_extension_name(int type) {
  if (type < 0 || type >= RES_EXT_SLOTS || !g_ext[type].load) return nullptr;
  return g_ext[type].ext;
}

int32_t res_capacity() { return T.cap; }

// Gives a copy taken under the lock; a slot outside the table looks like an empty one.
ResSlotInfo res_slot(int slot) {
  PoolLock lock(pool_mutex());
  if (!slot_ok(slot)) return {0, 0, RES_EMPTY_TYPE, 0, 0, 0};
  return {T.mem[slot], T.key[slot], T.type[slot], T.offset[slot], T.file[slot], T.flags[slot]};
}

std::string res_file_name(int number) {
  if (number <= 0 || number >= RES_FILE_SLOTS || !T.files[number].used) return "";
  return T.files[number].name;
}

// Blocks are given back in a first pass, while the slots still have the type that selects the
// unload callback. The capacity stays, unlike in FreeResourceTable.
void res_clear_table() {
  PoolLock lock(pool_mutex());
  for (int s = 0; s < T.cap; ++s) {
    if (T.type[s] != RES_EMPTY_TYPE && T.mem[s] > 0) res::unload(s, T.mem[s]);
  }
  for (int s = 0; s < T.cap; ++s) clear_slot(s);
  for (auto& f : T.files) f = ResFileEntry{};
}

// The prefix test is case-sensitive: only names that begin with a lower-case "wave" get
// szDataPrefix in front.
std::string res_file_path(const char* name) {
  std::string path;
  if (std::strncmp(name, "wave", 4) == 0) path = szDataPrefix;
  return path + "RESFILES\\" + name;
}

// Reads up to byte 21, so the caller must have at least 22 bytes at p.
ResHeader parse_res_header(const uint8_t* p) {
  ResHeader h;
  h.stored_size = get_le32(p + 8);
  h.full_size = get_le32(p + 12);
  h.bitmap_flags = p[20];
  h.packing = p[21];
  return h;
}

bool parse_res_archive(const uint8_t* data, size_t size, std::vector<ResDirEntry>& out, std::string* why) {
  out.clear();
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (size < RES_FILE_HEADER_SIZE) return fail("shorter than its header");
  if (get_le32(data) != RES_VERSION) return fail("not a resource archive of version 1024");
  uint32_t dir = get_le32(data + 4), count = get_le32(data + 8);
  // Dividing the room left, in place of multiplying the count, keeps a huge count from
  // overflowing, and testing dir first keeps the subtraction from wrapping.
  if (dir > size || count > (size - dir) / RES_DIR_ENTRY_SIZE) return fail("directory outside the file");
  parse_dir_entries(data + dir, count, out);
  return true;
}

// Does for an archive held in memory what ReadStoredResource does for one on disk, but unpacks
// into a vector and needs no pool.
int unpack_res_entry(const uint8_t* data, size_t size, uint32_t offset, ResHeader& header, std::vector<uint8_t>& out,
                     std::string* why) {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return -1;
  };
  if (offset > size || size - offset < RES_RECORD_HEADER_SIZE)
    return fail("its record at offset " + std::to_string(offset) + " lies past the archive's end");
  header = parse_res_header(data + offset);
  uint64_t avail = size - offset - RES_RECORD_HEADER_SIZE;
  // block_size_for would refuse this and an unknown packing too; they are tested on their own so
  // that the reason can be told exactly.
  if (header.stored_size > avail)
    return fail("its " + std::to_string(header.stored_size) + " stored bytes run past the archive's end");
  if (header.packing != RES_STORED && header.packing != RES_LZSS)
    return fail("its packing " + std::to_string(header.packing) + " is unknown");
  uint64_t bytes = block_size_for(header, avail);
  if (bytes == 0)
    return fail("its sizes do not agree (" + std::to_string(header.stored_size) + " bytes stored for " +
                std::to_string(header.full_size) + ")");
  if (bytes > 0x1800000)  // more than the largest pool could never load
    return fail("it would unpack to " + std::to_string(header.full_size) + " bytes, more than the game can hold");
  out.assign(bytes, 0);
  // The stored bytes go to the very end of the buffer, where unpack_block expects them.
  std::memcpy(out.data() + bytes - header.stored_size, data + offset + RES_RECORD_HEADER_SIZE, header.stored_size);
  if (unpack_block(out.data(), header) != 0) return fail("its packed data is damaged");
  out.resize(header.full_size);
  return 0;
}
}  // namespace dv

// ---- table ----
int InitResourceTable(int32_t capacity) {
  dv::PoolLock lock(dv::pool_mutex());
  FreeResourceTable();
  // At least 1, because keys are taken modulo the capacity; at most 0x3FFF, because a slot must
  // fit into the low 14 bits of a handle.
  int32_t cap = std::clamp<int32_t>(capacity, 1, 0x3FFF);
  T.cap = cap;
  T.mem.assign(cap, 0);
  T.key.assign(cap, 0);
  T.type.assign(cap, RES_EMPTY_TYPE);
  T.offset.assign(cap, 0);
  T.file.assign(cap, 0);
  T.flags.assign(cap, 0);
  for (auto& f : T.files) f = ResFileEntry{};
  return 1;
}

// Empties the arrays only and gives no pool block back; res_clear_table does that and has to run
// while the slots still exist. Old owner hints may stay, as owner_of tests them against the
// capacity.
void FreeResourceTable() {
  dv::PoolLock lock(dv::pool_mutex());
  T.cap = 0;
  T.mem.clear();
  T.key.clear();
  T.type.clear();
  T.offset.clear();
  T.file.clear();
  T.flags.clear();
  for (auto& f : T.files) f = ResFileEntry{};
}

namespace {
// A damaged or unreadable archive is skipped (its resources are not found, as
// if the archive were absent); the log says which archive and why, once per
// archive in a run. An archive that is not there at all is not logged.
void skip_archive(const char* name, const char* why) {
  // Counted as told only once it is written: a run with logging off that
  // later turns it on still names the archive.
  if (!fVerbose) return;
  static std::set<std::string> logged;
  // Remembered by name alone: a second, different reason for the same archive is not logged.
  if (!logged.insert(name).second) return;
  LogLineF("Resource archive \"%s\" skipped: %s.", dv::res_file_path(name).c_str(), why);
}
}  // namespace

int OpenResFile(const char* name) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!name || T.cap == 0) return -1;
  // The archive table keeps 12 characters: a longer name could not be
  // opened again for reading.
  if (std::strlen(name) > 12) {
    skip_archive(name, "its name is longer than 12 characters");
    return -1;
  }
  const std::string path = dv::res_file_path(name);
  int fd = CachedOpen(path.c_str());
  if (fd < 0) {
    if (dv::game_file_exists(path)) skip_archive(name, "it cannot be opened");
    return -1;
  }
  int num = -1;
  // The search starts at 1 because file number 0 stands for a loose file.
  for (int i = 1; i < RES_FILE_SLOTS; ++i) {
    if (!T.files[i].used) {
      num = i;
      break;
    }
  }
  uint8_t head[RES_FILE_HEADER_SIZE];
  uint64_t fsize = file_size(fd);
  char why[128];
  // With no archive slot free the header is never read, which is why the message below looks at
  // that case first.
  if (num < 0 || !pread_full(fd, head, sizeof head, 0) || dv::get_le32(head) != RES_VERSION) {
    CachedClose(fd);
    if (num < 0)
      std::snprintf(why, sizeof why, "all %d archive slots are taken", RES_FILE_SLOTS - 1);
    else if (fsize < sizeof head)
      std::snprintf(why, sizeof why, "%llu bytes, shorter than its %d-byte header",
                    static_cast<unsigned long long>(fsize), static_cast<int>(sizeof head));
    else
      std::snprintf(why, sizeof why, "version %u, not %u", dv::get_le32(head), static_cast<unsigned>(RES_VERSION));
    skip_archive(name, why);
    return -1;
  }
  uint32_t dir = dv::get_le32(head + 4), count = dv::get_le32(head + 8);
  if (dir > fsize || count > (fsize - dir) / RES_DIR_ENTRY_SIZE) {
    CachedClose(fd);
    std::snprintf(why, sizeof why, "its directory of %u entries at offset %u lies outside its %llu bytes", count, dir,
                  static_cast<unsigned long long>(fsize));
    skip_archive(name, why);
    return -1;
  }
  std::vector<uint8_t> bytes(size_t(count) * RES_DIR_ENTRY_SIZE);
  if (!bytes.empty() && !pread_full(fd, bytes.data(), bytes.size(), dir)) {
    CachedClose(fd);
    skip_archive(name, "its directory cannot be read");
    return -1;
  }
  // The descriptor is not kept: ReadStoredResource opens the archive again by its stored name
  // whenever an entry is read.
  CachedClose(fd);
  std::vector<dv::ResDirEntry> entries;
  parse_dir_entries(bytes.data(), count, entries);

  // The archive number is taken only now, so an archive refused above uses none up.
  T.files[num].used = true;
  std::snprintf(T.files[num].name, sizeof T.files[num].name, "%s", name);
  for (const auto& e : entries) {
    int type = entry_type(e);
    if (type < 0) continue;  // unknown type: dropped
    // The probe starts at the key modulo the capacity and steps on by one, around the end: with
    // 1000 slots, key 2999 tries 999, then 0. Equal keys are not merged; a lookup meets the one
    // entered first.
    int start = static_cast<int>(e.key % static_cast<uint32_t>(T.cap));
    int s = start;
    while (T.type[s] != RES_EMPTY_TYPE) {
      s = (s + 1) % T.cap;
      if (s == start) return -1;  // table full: the entries so far stay
    }
    T.key[s] = e.key;
    T.offset[s] = e.offset;
    // Entered but not asked for yet; GetResource turns this into 0, the state from which
    // LoadResourceOnDemand reads.
    T.mem[s] = -1;
    T.file[s] = static_cast<uint8_t>(num);
    T.type[s] = static_cast<uint8_t>(type);
    T.flags[s] = 0;
  }
  return 0;
}

void OpenBuiltInResFiles() {
  // The order counts: if two archives have an entry of the same key and type, the one opened first
  // is found.
  static const char* const kBuiltIn[] = {"UI.RES",       "TEXTURES.RES", "FONT.RES",   "MAP.RES", "LOWRES.RES",
                                         "MEDSTRES.RES", "THINGPCX.RES", "FINALE.RES", ""};
  dv::PoolLock lock(dv::pool_mutex());
  for (int i = 0; i < 31 && kBuiltIn[i][0]; ++i) {
    // Opening the same archive twice would only enter its entries twice.
    bool open = false;
    for (int n = 1; n < RES_FILE_SLOTS; ++n)
      if (T.files[n].used && std::strcmp(T.files[n].name, kBuiltIn[i]) == 0) open = true;
    // The result is ignored, so an archive that is missing or damaged does not keep the later ones
    // from opening.
    if (!open) OpenResFile(kBuiltIn[i]);
  }
}

// Returns 0 when the resource is loaded, 1 when it is not, and -1 on failure. After a 1,
// archive_slot tells an archive entry from a loose file.
int FindResSlot(const char* name, int type, int* slot, int* archive_slot, int lookup_only) {
  dv::PoolLock lock(dv::pool_mutex());
  if (slot) *slot = -1;
  if (archive_slot) *archive_slot = -1;
  if (T.cap == 0 || type < 0 || type >= RES_EXT_SLOTS) return -1;
  uint32_t key = hash_of(type)(name);
  const int start = static_cast<int>(key % static_cast<uint32_t>(T.cap));
  int empty = -1;
  // The first empty slot may end the search because slots are never emptied singly, only all
  // together; an evicted slot is refilled in place. In a full table the loop visits each slot
  // once.
  for (int i = 0, s = start; i < T.cap; ++i, s = (s + 1 == T.cap ? 0 : s + 1)) {
    if (T.type[s] == RES_EMPTY_TYPE) {
      empty = s;
      break;
    }
    // Names are not stored, so key and type are the whole identity of a resource.
    if (T.key[s] != key || T.type[s] != type) continue;
    int16_t m = T.mem[s];
    if (m == -2) return -1;  // a failed load is not retried
    if (m > 0) {
      if (!(T.flags[s] & RES_FLAG_RELEASED)) dv::res::relock(s, m);
      if (slot) *slot = s;
      return 0;
    }
    // An archive entry is reported in both outputs. A loose file that is not loaded is given only
    // to a caller that means to load it.
    if (T.file[s] != 0) {
      if (archive_slot) *archive_slot = s;
      if (slot) *slot = s;
    } else if (!lookup_only && slot) {
      *slot = s;
    }
    return 1;
  }
  // A pure lookup claims nothing: here the result is 1 with both slots at -1, so 1 alone does not
  // mean that the name is known.
  if (lookup_only) return 1;
  int s = empty;
  if (s < 0) {
    // The table is full: a loaded, purgeable loose file gives up its slot
    // (an archive's entries are never evicted: they could not be found
    // again).
    int first = -1;
    for (int i = 0, x = start; i < T.cap; ++i, x = (x + 1 == T.cap ? 0 : x + 1)) {
      int16_t m = T.mem[x];
      if (T.file[x] != 0 || m <= 0 || MemIsPinned(m) || !MemIsPurgeable(m)) continue;
      // An idle block is taken at once; otherwise the first purgeable one met has to go.
      if (MemIsIdle(m)) {
        first = x;
        break;
      }
      if (first < 0) first = x;
    }
    if (first < 0) return -1;
    // Must come before the slot is overwritten, since the old type selects the unload callback.
    dv::res::unload(first, T.mem[first]);
    s = first;
  }
  T.key[s] = key;
  T.type[s] = static_cast<uint8_t>(type);
  T.mem[s] = -1;
  T.offset[s] = 0;
  T.file[s] = 0;
  T.flags[s] = 0;
  service_timers();
  if (slot) *slot = s;
  return 1;
}

ResHandle GetResource(const char* name, int plain, int high_locked, int columns) {
  dv::PoolLock lock(dv::pool_mutex());
  service_timers();
  if (!name) return -1;
  DebugTrace("Entered GetResource\n");
  // A name without an extension has no type that could load it.
  int type = FindResExtension(name);
  if (type <= 0) return -1;
  int slot = -1, arch = -1;
  int r = FindResSlot(name, type, &slot, &arch, 0);
  if (r < 0 || slot < 0) return -1;
  if (r == 0) {
    // The block was loaded earlier, perhaps for a caller that did not want it locked, so the lock
    // is added now.
    if (high_locked) MemSetAttr(T.mem[slot], MEM_LOCKED, MEM_LOCKED);
    return static_cast<ResHandle>(slot | RES_HANDLE_BIT);
  }
  if (arch >= 0) {
    // The wishes of this call are kept as flags because the load happens later, when
    // LoadResourceOnDemand has only the slot to go by. Earlier flags of the slot are replaced.
    T.flags[slot] = static_cast<uint8_t>((plain ? RES_FLAG_PLAIN : 0) | (high_locked ? RES_FLAG_LOCKED : 0) |
                                         (columns ? RES_FLAG_COLUMNS : 0));
    T.mem[slot] = 0;
    return static_cast<ResHandle>(slot | RES_HANDLE_BIT);
  }
  MemHandle m = load_of(type)(name, plain, high_locked, columns, -1);
  if (!slot_ok(slot) || T.key[slot] != hash_of(type)(name)) return -1;  // the loader reused the table
  if (m > 0) {
    MemSetAttr(m, MEM_RESOURCE, MEM_RESOURCE);
    set_loaded(slot, m);
    return static_cast<ResHandle>(slot | RES_HANDLE_BIT);
  }
  // -2, which the file loaders here return when the file cannot be opened, is kept and blocks
  // later lookups; after another failure the next request tries again.
  T.mem[slot] = m == -2 ? -2 : -1;
  return -1;
}

MemHandle LoadResourceOnDemand(ResHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  int slot;
  if (!dv::res::resolve(h, &slot)) return -1;
  // Only an archive entry in state 0 is loaded. In other states the stored value is returned as it
  // is, be it a handle, -1 or -2.
  if (T.mem[slot] == 0 && T.file[slot] != 0) {
    uint8_t f = T.flags[slot];
    int type = T.type[slot];
    // The name is empty because a loader that is given a slot reads the entry through that slot.
    MemHandle m =
        load_of(type)("", f & RES_FLAG_PLAIN ? 1 : 0, f & RES_FLAG_LOCKED ? 1 : 0, f & RES_FLAG_COLUMNS ? 1 : 0, slot);
    set_loaded(slot, m > 0 ? m : (m == -2 ? -2 : -1));
    if (m > 0) {
      MemSetAttr(m, MEM_RESOURCE, MEM_RESOURCE);
      // Release, class and pin may have been asked for while there was no block to carry them;
      // they are applied now from the flags read before the load.
      if (f & RES_FLAG_RELEASED) dv::res::release(slot, m);
      if (f & RES_FLAG_CLASS2) MemSetAttr(m, MEM_CLASS_MASK, MEM_CLASS2);
      if (f & RES_FLAG_PINNED) MemSetAttr(m, MEM_PINNED, MEM_PINNED);
    }
  }
  return T.mem[slot];
}

// Gives the unpacked entry in a new block, which stays locked only if high_locked is set. -2 means
// that the archive could not be opened, -1 covers the other failures.
MemHandle ReadStoredResource(ResHeader* header, int slot, int high_locked) {
  dv::PoolLock lock(dv::pool_mutex());
  if (!slot_ok(slot) || T.file[slot] == 0 || !T.files[T.file[slot]].used) return -1;
  int fd = CachedOpen(dv::res_file_path(T.files[T.file[slot]].name).c_str());
  if (fd < 0) return -2;
  uint8_t raw[RES_RECORD_HEADER_SIZE];
  const uint64_t off = T.offset[slot];
  const uint64_t fsize = file_size(fd);
  if (off > fsize || fsize - off < RES_RECORD_HEADER_SIZE || !pread_full(fd, raw, sizeof raw, off)) {
    CachedClose(fd);
    return -1;
  }
  ResHeader h = dv::parse_res_header(raw);
  uint64_t bytes = block_size_for(h, fsize - off - RES_RECORD_HEADER_SIZE);
  // Checked before the size is narrowed to 32 bits for the allocation.
  if (bytes == 0 || bytes > dv::mem_pool_bytes()) {
    CachedClose(fd);
    return -1;
  }
  MemHandle m = high_locked ? MemAllocHigh(static_cast<int32_t>(bytes)) : MemAlloc(static_cast<int32_t>(bytes));
  if (m < 0) {
    CachedClose(fd);
    return -1;
  }
  // Locked for as long as a raw pointer into the block is in use.
  MemSetAttr(m, MEM_LOCKED, MEM_LOCKED);
  auto* block = static_cast<uint8_t*>(MemDeref(m));
  bool ok = block && pread_full(fd, block + bytes - h.stored_size, h.stored_size, off + RES_RECORD_HEADER_SIZE);
  CachedClose(fd);
  if (!ok || unpack_block(block, h) != 0) {
    MemFree(m);
    return -1;
  }
  // Gives up the margin that only the unpacking needed; the pointer is fetched anew after it.
  if (h.packing == RES_LZSS) MemResize(m, static_cast<int32_t>(h.full_size));
  // Blocks are whole words: the bytes after the data are cleared.
  block = static_cast<uint8_t*>(MemDeref(m));
  std::memset(block + h.full_size, 0, static_cast<size_t>(MemSize(m)) - h.full_size);
  if (!high_locked) MemSetAttr(m, MEM_LOCKED, 0);
  if (header) *header = h;
  return m;
}

// Reads an archive entry ahead of its use, without the loader of its type: the block holds the
// entry's unpacked bytes as stored. A loose file is only found here if it is loaded already.
ResHandle PreloadResource(const char* name, int high_locked) {
  dv::PoolLock lock(dv::pool_mutex());
  int type = name ? FindResExtension(name) : -1;
  if (type <= 0) return -1;
  int slot = -1, arch = -1;
  int r = FindResSlot(name, type, &slot, &arch, 1);
  if (r == 0 && slot >= 0) {
    if (high_locked) MemSetAttr(T.mem[slot], MEM_LOCKED, MEM_LOCKED);
    return static_cast<ResHandle>(slot | RES_HANDLE_BIT);
  }
  if (r != 1 || arch < 0) return -1;
  T.flags[arch] = high_locked ? RES_FLAG_LOCKED : 0;
  ResHeader h;
  MemHandle m = ReadStoredResource(&h, arch, high_locked);
  if (m <= 0) {
    // Back to the state from which a later dereference may try the load again, even if the failure
    // was -2.
    T.mem[arch] = 0;
    return -1;
  }
  MemSetAttr(m, MEM_RESOURCE, MEM_RESOURCE);
  set_loaded(arch, m);
  return static_cast<ResHandle>(arch | RES_HANDLE_BIT);
}

// 0 means yes and -1 no. The disk is not searched, so a loose file counts only while it is loaded.
int ResourceExists(const char* name) {
  dv::PoolLock lock(dv::pool_mutex());
  int type = name ? FindResExtension(name) : -1;
  if (type <= 0) return -1;
  int slot = -1, arch = -1;
  int r = FindResSlot(name, type, &slot, &arch, 1);
  if (r == 0 || arch >= 0) return 0;
  return -1;
}

// ---- default callbacks ----
MemHandle ResLoadNone(const char*, int, int, int, int) { return -1; }

void ResUnloadDefault(int slot, MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  // The slot lets go of the block before it is freed, so owner_of no longer finds it. For an
  // archive entry 0 also means that the next dereference loads it again.
  if (slot_ok(slot)) T.mem[slot] = 0;
  if (h > 0) {
    MemSetAttr(h, MEM_RESOURCE, 0);
    MemFree(h);
  }
}

void ResReleaseDefault(int slot, MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (slot_ok(slot)) T.flags[slot] |= RES_FLAG_RELEASED;
  // The mask names both bits and the value only one: the lock is cleared and the purgeable mark
  // set in one call.
  if (h > 0) MemSetAttr(h, MEM_LOCKED | MEM_PURGEABLE, MEM_PURGEABLE);
}

int ResRelockDefault(int slot, MemHandle h) {
  dv::PoolLock lock(dv::pool_mutex());
  if (slot_ok(slot)) T.flags[slot] &= static_cast<uint8_t>(~RES_FLAG_RELEASED);
  // Takes back the purgeable mark only; the lock that the release removed is not restored.
  if (h > 0) MemSetAttr(h, MEM_PURGEABLE, 0);
  return 0;
}

// ---- whole-file loaders ----
namespace {
// Reads `size` bytes from the start of a file into a new block.
MemHandle read_whole(int fd, uint64_t size, int high_locked) {
  // The upper limit also keeps the casts to 32 bits below from changing the size.
  if (size == 0 || size > dv::mem_pool_bytes()) return -1;
  MemHandle m = high_locked ? MemAllocHigh(static_cast<int32_t>(size)) : MemAlloc(static_cast<int32_t>(size));
  if (m < 0) return -1;
  MemSetAttr(m, MEM_LOCKED, MEM_LOCKED);
  auto* p = static_cast<uint8_t*>(MemDeref(m));
  if (!p || !pread_full(fd, p, size, 0)) {
    MemFree(m);
    return -1;
  }
  // The block may be larger than the file, so the bytes behind the data are cleared.
  std::memset(p + size, 0, static_cast<size_t>(MemSize(m)) - size);
  if (!high_locked) MemSetAttr(m, MEM_LOCKED, 0);
  return m;
}
}  // namespace

MemHandle LoadFlcFile(const char* name, int, int high_locked, int, int slot) {
  dv::PoolLock lock(dv::pool_mutex());
  if (slot >= 0) return ReadStoredResource(nullptr, slot, high_locked);
  int fd = CachedOpen(name);
  if (fd < 0) return -2;
  uint8_t head[4];
  MemHandle m = -1;
  if (pread_full(fd, head, 4, 0)) {
    // The file's first four bytes give its length, and just that much is read: 5000 in a 6000-byte
    // file loads 5000 bytes. A length below 4 or beyond the file's end is refused.
    uint64_t size = dv::get_le32(head);
    if (size >= 4 && size <= file_size(fd)) m = read_whole(fd, size, high_locked);
  }
  CachedClose(fd);
  return m;
}

MemHandle LoadWavFile(const char* name, int, int high_locked, int, int slot) {
  dv::PoolLock lock(dv::pool_mutex());
  if (slot >= 0) return ReadStoredResource(nullptr, slot, high_locked);
  int fd = CachedOpen(name);
  if (fd < 0) return -2;
  // The whole file is taken at its size on disk; if that cannot be told, file_size gives 0 and
  // read_whole fails.
  MemHandle m = read_whole(fd, file_size(fd), high_locked);
  CachedClose(fd);
  return m;
}

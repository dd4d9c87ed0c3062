// Reading a WAD level into the level tables, the seg partners, the checks of
// every cross-reference, and leaving the level.
#include "engine3d/level.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine3d/geometry.h"
#include "engine3d/movers.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "engine3d/render.h"
#include "engine3d/textures.h"
#include "platform/bytes.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/timers.h"

// The level tables. Each loader sets a pointer and its count together once the table is filled,
// and free_level clears them together. The blocks are released by memory class, not one by one.
LevelThing* levelThings = nullptr;
int32_t numThings = 0;
LevelLinedef* levelLinedefs = nullptr;
int32_t numLinedefs = 0;
LevelSidedef* levelSidedefs = nullptr;
int32_t numSidedefs = 0;
LevelVertex* levelVertexes = nullptr;
int32_t numVertexes = 0;
LevelSeg* levelSegs = nullptr;
int32_t numSegs = 0;
LevelSsector* levelSsectors = nullptr;
int32_t numSsectors = 0;
LevelNode* levelNodes = nullptr;
int32_t numNodes = 0;
LevelSector* levelSectors = nullptr;
int32_t numSectors = 0;
uint8_t* levelReject = nullptr;
int32_t rejectSize = 0;
LevelBlockmap levelBlockmapHeader = {0, 0, 0, 0};
// Indexed in words from the start of the lump: words 0 to 3 stand in for the header and are zero,
// the cell offsets start at word 4, and the lists follow. blockmapWords does not count those four
// words.
uint16_t* levelBlockmap = nullptr;
int32_t blockmapWords = 0;
// The other seg on the same two vertices, or -1. The link is mutual, so code that clears one end
// must clear the other as well.
int32_t* seg_partner = nullptr;
int32_t* seg_drawn = nullptr;
uint8_t* sector_flicker = nullptr;

char wad_path[40] = "castle86.wad";
// Raised in load_level once the tables are checked and textures prepared, just before the things
// are created, and lowered before a level is loaded or torn down.
int level_loaded = 0;

// A static inside the function is built on first use, so hooks can be set from other static
// initialisers whatever their order.
LevelHooks& level_hooks() {
  static LevelHooks h;
  return h;
}

namespace {

void progress(int percent) {
  if (level_hooks().progress) level_hooks().progress(percent);
}

// What is wrong with each of the ten lumps as the file holds them (empty:
// nothing), added to the fatal text that refuses the level; and the lump
// being read.
const char* const kLumpNames[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                    "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP"};
// Indexed like kLumpNames. read_lump and read_level_lumps write the entries, and they are shown
// only if the level is then refused; a lump cut short but still usable is loaded without a
// message.
std::string g_lump_trouble[10];
// The index of the lump now being read, -1 outside the reading loop. With -1, read_lump records no
// trouble and level_fatal adds none.
int g_reading = -1;

// A fatal text of the level reader (one %ld and the WAD's path), with what
// is wrong with the lump added before its line end.
[[noreturn]] void level_fatal(const char* text, long value, int lump) {
  char buf[400];
  std::snprintf(buf, sizeof buf, text, value, wad_path);
  std::string t = buf;
  if (lump >= 0 && lump < 10 && !g_lump_trouble[lump].empty()) {
    const bool nl = !t.empty() && t.back() == '\n';
    if (nl) t.pop_back();
    t += ": " + g_lump_trouble[lump];
    if (nl) t += '\n';
  }
  // Passed as an argument and not as the format, since a percent sign in the WAD's path would
  // otherwise be read as a conversion.
  fatal_error("%s", t.c_str());
}

// A locked block of the level's memory class; running out of memory for a
// level is refused like a bad level.
void* level_alloc(const char* what, size_t bytes) {
  if (bytes == 0) return nullptr;
  // The size is handed on as an int32_t, so anything that would not fit has to be refused before
  // the cast.
  if (bytes > 0x7FFFFFF0u) fatal_error("LEVEL ERROR - %s too large in wad %s\n", what, wad_path);
  void* p = MemAllocNamed(what, 0, static_cast<int32_t>(bytes));
  if (!p)
    fatal_error("LEVEL ERROR - No memory for %s (%ld bytes) in wad %s\n", what, static_cast<long>(bytes), wad_path);
  return p;
}

// Reads up to size bytes of the lump at its position; the result holds
// what could be read (a truncated file gives fewer bytes).
std::vector<uint8_t> read_lump(const WadLump& lump, void* stream) {
  std::vector<uint8_t> buf;
  FILE* f = static_cast<FILE*>(stream);
  const std::string name = g_reading >= 0 && g_reading < 10 ? kLumpNames[g_reading] : "the lump";
  auto trouble = [&](const std::string& t) {
    if (g_reading >= 0 && g_reading < 10) g_lump_trouble[g_reading] = t;
  };
  // A size of zero is left without a note, which keeps the one read_level_lumps stores when the
  // directory ends early.
  if (lump.size < 0) trouble(name + " has a negative size");
  if (lump.size <= 0) return buf;
  if (lump.position < 0) {
    trouble(name + " starts before the WAD's beginning");
    return buf;
  }
  // A lump that claims more than the file holds reads only what is there.
  if (std::fseek(f, 0, SEEK_END) != 0) return buf;
  const long end = std::ftell(f);
  if (end < 0 || lump.position >= end) {
    trouble(name + " lies past the WAD's end");
    return buf;
  }
  if (std::fseek(f, lump.position, SEEK_SET) != 0) return buf;
  // The buffer is sized by what the file can supply, so a huge size in the directory does not
  // cause a huge allocation.
  const long avail = end - static_cast<long>(lump.position);
  buf.resize(static_cast<size_t>(lump.size < avail ? lump.size : avail));
  size_t got = std::fread(buf.data(), 1, buf.size(), f);
  buf.resize(got);
  if (static_cast<long>(got) < lump.size)
    trouble(name + " is cut short by the WAD's end (" + std::to_string(got) + " of its " + std::to_string(lump.size) +
            " bytes)");
  return buf;
}

// The count of a counted lump, checked against the limits with the lump's
// own message; then the whole records that could be read.
int32_t counted_records(const WadLump& lump, int record_size, const char* total_text, size_t got) {
  const int64_t c = lump.size < 0 ? 0 : lump.size / record_size;
  if (c == 0 || c > MAX_LEVEL_RECORDS) level_fatal(total_text, static_cast<long>(c), g_reading);
  const int64_t read = static_cast<int64_t>(got / static_cast<size_t>(record_size));
  return static_cast<int32_t>(read < c ? read : c);
}

// An 8-byte name field as a NUL-terminated string.
void name8(const uint8_t* p, char out[9]) {
  std::memcpy(out, p, 8);
  out[8] = 0;
}

[[noreturn]] void bad_ref(const char* lump, long record, const char* field, long value, long count) {
  fatal_error("LEVEL ERROR - %s record %ld: %s %ld not in 0..%ld in wad %s\n", lump, record, field, value, count - 1,
              wad_path);
}

// Valid values are 0 to count - 1, so a count of 0 refuses everything. Callers handle markers such
// as -1 or NF_SUBSECTOR before calling.
void check_index(const char* lump, long record, const char* field, long value, long count) {
  if (value < 0 || value >= count) bad_ref(lump, record, field, value, count);
}

}  // namespace

// Works like the other counted loaders: read the lump, settle the count, allocate, decode the
// little-endian words, and publish pointer and count last. The casts to int16_t give the words
// their sign, so 0xFFFF becomes -1.
void load_things(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  const int32_t n = counted_records(lump, THING_FILE_SIZE, "LEVEL ERROR - Total things=%ld in wad %s\n", b.size());
  auto* t = static_cast<LevelThing*>(level_alloc("THINGS", sizeof(LevelThing) * n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = b.data() + i * THING_FILE_SIZE;
    t[i] = {int16_t(dv::get_le16(p)), int16_t(dv::get_le16(p + 2)), int16_t(dv::get_le16(p + 4)),
            int16_t(dv::get_le16(p + 6)), int16_t(dv::get_le16(p + 8))};
  }
  levelThings = t;
  numThings = n;
}

// The sign conversion matters for the left sidedef: 0xFFFF in the file becomes the -1 that
// check_level and the seg queries take as one-sided.
void load_linedefs(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  const int32_t n = counted_records(lump, LINEDEF_FILE_SIZE, "LEVEL ERROR - Total linedefs=%ld in wad %s\n", b.size());
  auto* t = static_cast<LevelLinedef*>(level_alloc("LINEDEFS", sizeof(LevelLinedef) * n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = b.data() + i * LINEDEF_FILE_SIZE;
    int16_t f[7];
    for (int k = 0; k < 7; ++k) f[k] = int16_t(dv::get_le16(p + 2 * k));
    t[i] = {f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
  }
  levelLinedefs = t;
  numLinedefs = n;
}

// Texture names are turned into texture numbers here, so the renderer and prune_seg_partners work
// with numbers alone. The file holds the names in the order upper, lower, middle. The status
// get_texture reports is not examined, so a name it cannot resolve does not by itself refuse the
// level in this loader.
void load_sidedefs(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  const int32_t n = counted_records(lump, SIDEDEF_FILE_SIZE, "LEVEL ERROR - Total sidedefs=%ld in wad %s\n", b.size());
  auto* t = static_cast<LevelSidedef*>(level_alloc("SIDEDEFS", sizeof(LevelSidedef) * n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = b.data() + i * SIDEDEF_FILE_SIZE;
    char upper[9], lower[9], middle[9];
    name8(p + 4, upper);
    name8(p + 12, lower);
    name8(p + 20, middle);
    int status = 0;
    LevelSidedef s;
    s.xoff = int16_t(dv::get_le16(p));
    s.yoff = int16_t(dv::get_le16(p + 2));
    s.upper = get_texture(upper, &status);
    s.lower = get_texture(lower, &status);
    s.middle = get_texture(middle, &status);
    s.sector = int16_t(dv::get_le16(p + 28));
    t[i] = s;
  }
  levelSidedefs = t;
  numSidedefs = n;
}

void load_vertexes(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  const int32_t n = counted_records(lump, VERTEX_FILE_SIZE, "LEVEL ERROR - Total vertexs=%ld in wad %s\n", b.size());
  auto* t = static_cast<LevelVertex*>(level_alloc("VERTEXES", sizeof(LevelVertex) * n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = b.data() + i * VERTEX_FILE_SIZE;
    t[i] = {int16_t(dv::get_le16(p)), int16_t(dv::get_le16(p + 2))};
  }
  levelVertexes = t;
  numVertexes = n;
}

// Also creates the two arrays that run parallel to the segs; both have one entry per seg and must
// be sized with the same n.
void load_segs(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  const int32_t n = counted_records(lump, SEG_FILE_SIZE, "LEVEL ERROR - Total segs=%ld in wad %s\n", b.size());
  auto* t = static_cast<LevelSeg*>(level_alloc("SEGS", sizeof(LevelSeg) * n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = b.data() + i * SEG_FILE_SIZE;
    int16_t f[6];
    for (int k = 0; k < 6; ++k) f[k] = int16_t(dv::get_le16(p + 2 * k));
    t[i] = {f[0], f[1], f[2], f[3], f[4], f[5]};
  }
  levelSegs = t;
  numSegs = n;
  seg_partner = static_cast<int32_t*>(level_alloc("seg_partner", sizeof(int32_t) * n));
  seg_drawn = static_cast<int32_t*>(level_alloc("seg_drawn", sizeof(int32_t) * n));
  if (n > 0) std::memset(seg_drawn, 0, sizeof(int32_t) * n);
  // Runs before check_level has looked at the segs. That works because the pairing only compares
  // vertex numbers and never uses them as indices.
  build_seg_partners();
}

void load_ssectors(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  const int32_t n = counted_records(lump, SSECTOR_FILE_SIZE, "LEVEL ERROR - Total ssectors=%ld in wad %s\n", b.size());
  auto* t = static_cast<LevelSsector*>(level_alloc("SSECTORS", sizeof(LevelSsector) * n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = b.data() + i * SSECTOR_FILE_SIZE;
    t[i] = {int16_t(dv::get_le16(p)), int16_t(dv::get_le16(p + 2))};
  }
  levelSsectors = t;
  numSsectors = n;
}

// The coordinates are signed but the two child words keep their unsigned value, so the
// NF_SUBSECTOR bit stays a plain flag instead of becoming a sign.
void load_nodes(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  const int32_t n = counted_records(lump, NODE_FILE_SIZE, "LEVEL ERROR - Total nodes=%ld in wad %s\n", b.size());
  auto* t = static_cast<LevelNode*>(level_alloc("NODES", sizeof(LevelNode) * n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = b.data() + i * NODE_FILE_SIZE;
    // x, y, dx, dy, two bounding boxes of four words (dropped), two children.
    t[i] = {int16_t(dv::get_le16(p)),     int16_t(dv::get_le16(p + 2)), int16_t(dv::get_le16(p + 4)),
            int16_t(dv::get_le16(p + 6)), dv::get_le16(p + 24),         dv::get_le16(p + 26)};
  }
  levelNodes = t;
  numNodes = n;
}

// Floor and ceiling names go through get_floor_texture, not the wall texture lookup used for
// sidedefs. The flicker bytes are created here because they need one entry per sector.
void load_sectors(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  const int32_t n = counted_records(lump, SECTOR_FILE_SIZE, "LEVEL ERROR - Total sectors=%ld in wad %s\n", b.size());
  auto* t = static_cast<LevelSector*>(level_alloc("SECTORS", sizeof(LevelSector) * n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = b.data() + i * SECTOR_FILE_SIZE;
    char floor[9], ceiling[9];
    name8(p + 4, floor);
    name8(p + 12, ceiling);
    LevelSector s;
    s.floor = int16_t(dv::get_le16(p));
    s.ceiling = int16_t(dv::get_le16(p + 2));
    s.floorTex = get_floor_texture(floor);
    s.ceilingTex = get_floor_texture(ceiling);
    s.light = int16_t(dv::get_le16(p + 20));
    s.special = int16_t(dv::get_le16(p + 22));
    s.tag = int16_t(dv::get_le16(p + 24));
    t[i] = s;
  }
  levelSectors = t;
  numSectors = n;
  // A flickering sector chooses its brightness at its first evaluation.
  sector_flicker = static_cast<uint8_t*>(level_alloc("sector_flicker", static_cast<size_t>(n)));
  if (n > 0) std::memset(sector_flicker, 0, static_cast<size_t>(n));
}

// The one lump that may be empty or short. The table is then null or ends early, and
// sector_can_see treats the missing bits as visible.
void load_reject(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  levelReject = static_cast<uint8_t*>(level_alloc("REJECT", b.size()));
  if (!b.empty()) std::memcpy(levelReject, b.data(), b.size());
  rejectSize = static_cast<int32_t>(b.size());
}

void load_blockmap(const WadLump& lump, void* stream) {
  std::vector<uint8_t> b = read_lump(lump, stream);
  // Without the four header words there is no grid size to work with. The 9 is BLOCKMAP's place in
  // kLumpNames, so any trouble noted while reading is added to the text.
  if (b.size() < BLOCKMAP_HEADER_SIZE)
    level_fatal("LEVEL ERROR - BLOCKMAP of %ld bytes has no header in wad %s\n", static_cast<long>(b.size()), 9);
  levelBlockmapHeader = {int16_t(dv::get_le16(b.data())), int16_t(dv::get_le16(b.data() + 2)),
                         int16_t(dv::get_le16(b.data() + 4)), int16_t(dv::get_le16(b.data() + 6))};
  const int32_t words = static_cast<int32_t>((b.size() - BLOCKMAP_HEADER_SIZE) / 2);
  // The four extra words take the header's place so that the lump's own offsets, counted in words
  // from its start, index the block with no correction. An odd last byte of the lump is dropped.
  auto* block = static_cast<uint16_t*>(level_alloc("BLOCKMAP", sizeof(uint16_t) * (words + 4)));
  std::memset(block, 0, sizeof(uint16_t) * 4);
  // The words stay unsigned: offsets can exceed 32767 and 0xFFFF ends a list.
  for (int32_t i = 0; i < words; ++i) block[4 + i] = dv::get_le16(b.data() + BLOCKMAP_HEADER_SIZE + 2 * i);
  levelBlockmap = block;
  blockmapWords = words;
}

// Needs seg_partner allocated for numSegs entries. With segs 2, 7 and 11 on the same two vertices,
// 2 and 7 become partners and 11 keeps -1.
void build_seg_partners() {
  for (int32_t i = 0; i < numSegs; ++i) seg_partner[i] = -1;
  // The segs of each vertex pair in order: the first pairs with the second,
  // the third with the fourth, and so on, the same as searching forward
  // from every seg still alone for the first later seg on its pair.
  std::unordered_map<uint32_t, int32_t> waiting;
  waiting.reserve(static_cast<size_t>(numSegs) * 2);
  for (int32_t i = 0; i < numSegs; ++i) {
    uint16_t a = static_cast<uint16_t>(levelSegs[i].v1), b = static_cast<uint16_t>(levelSegs[i].v2);
    // The vertex pair is put in order first, since segs on opposite sides of a line run in
    // opposite directions; 5 to 9 and 9 to 5 must give the same key.
    if (a > b) std::swap(a, b);
    const uint32_t key = (uint32_t(a) << 16) | b;
    auto it = waiting.find(key);
    if (it == waiting.end()) {
      waiting.emplace(key, i);
    } else {
      seg_partner[i] = it->second;
      seg_partner[it->second] = i;
      // Removing the finished pair lets a third seg on the same vertices wait for a fourth instead
      // of joining the first two.
      waiting.erase(it);
    }
  }
}

// Unlinks segs whose line has a see-through middle texture on either side. It reads linedefs by
// index and the texture kinds, so it must run after check_level and after the textures are known.
void prune_seg_partners() {
  auto see_through = [](int32_t side) {
    if (side < 0 || side >= numSidedefs) return false;
    const int32_t m = levelSidedefs[side].middle;
    // The range test comes first because the middle number is used directly as an index into
    // TextureCache.
    return m >= 0 && m < cntTextures && TextureCache[m].kind == TEX_TRANSPARENT;
  };
  for (int32_t i = 0; i < numSegs; ++i) {
    const int32_t p = seg_partner[i];
    if (p < 0) continue;
    // Only this seg's own linedef is examined. If the partner belongs to another linedef, that one
    // gets its turn when the loop reaches the partner, provided the link still stands.
    const LevelLinedef& l = levelLinedefs[levelSegs[i].linedef];
    if (see_through(l.right) || see_through(l.left)) {
      seg_partner[i] = -1;
      seg_partner[p] = -1;
    }
  }
}

// Refuses a level whose records point outside their tables, because the lookups that follow, such
// as locate_point_in_ssector, index without testing. It needs all ten lumps loaded, since records
// refer to lumps that come later in the WAD.
void check_level() {
  // A lump cut short to no whole record leaves a table the level cannot do
  // without: refused like an empty lump.
  const struct {
    int32_t count;
    const char* text;
  } totals[8] = {{numThings, "LEVEL ERROR - Total things=%ld in wad %s\n"},
                 {numLinedefs, "LEVEL ERROR - Total linedefs=%ld in wad %s\n"},
                 {numSidedefs, "LEVEL ERROR - Total sidedefs=%ld in wad %s\n"},
                 {numVertexes, "LEVEL ERROR - Total vertexs=%ld in wad %s\n"},
                 {numSegs, "LEVEL ERROR - Total segs=%ld in wad %s\n"},
                 {numSsectors, "LEVEL ERROR - Total ssectors=%ld in wad %s\n"},
                 {numNodes, "LEVEL ERROR - Total nodes=%ld in wad %s\n"},
                 {numSectors, "LEVEL ERROR - Total sectors=%ld in wad %s\n"}};
  // k doubles as the lump number for level_fatal, so the rows of totals must keep the order of
  // kLumpNames. REJECT may be empty and BLOCKMAP is checked on its own below.
  for (int k = 0; k < 8; ++k)
    if (totals[k].count <= 0) level_fatal(totals[k].text, 0L, k);
  for (int32_t i = 0; i < numLinedefs; ++i) {
    const LevelLinedef& l = levelLinedefs[i];
    check_index("LINEDEFS", i, "first vertex", l.v1, numVertexes);
    check_index("LINEDEFS", i, "second vertex", l.v2, numVertexes);
    check_index("LINEDEFS", i, "right sidedef", l.right, numSidedefs);
    // Only the left sidedef may be missing; a line without a right one is refused above.
    if (l.left != -1) check_index("LINEDEFS", i, "left sidedef", l.left, numSidedefs);
  }
  for (int32_t i = 0; i < numSidedefs; ++i) check_index("SIDEDEFS", i, "sector", levelSidedefs[i].sector, numSectors);
  for (int32_t i = 0; i < numSegs; ++i) {
    const LevelSeg& s = levelSegs[i];
    check_index("SEGS", i, "first vertex", s.v1, numVertexes);
    check_index("SEGS", i, "second vertex", s.v2, numVertexes);
    check_index("SEGS", i, "linedef", s.linedef, numLinedefs);
    check_index("SEGS", i, "side", s.side, 2);
    // The linedef index was checked just before, so it can be used here. Side 1 of a one-sided
    // line would later select sidedef -1.
    if (s.side == 1 && levelLinedefs[s.linedef].left == -1)
      fatal_error("LEVEL ERROR - SEGS record %ld: side 1 of one-sided linedef %ld in wad %s\n", static_cast<long>(i),
                  static_cast<long>(s.linedef), wad_path);
  }
  for (int32_t i = 0; i < numSsectors; ++i) {
    const LevelSsector& s = levelSsectors[i];
    // At least one seg is required because locate_point_in_ssector reads the first without asking.
    if (s.count < 1 || s.first < 0 || s.first + s.count > numSegs)
      fatal_error("LEVEL ERROR - SSECTORS record %ld: segs %ld..%ld not in 0..%ld in wad %s\n", static_cast<long>(i),
                  static_cast<long>(s.first), static_cast<long>(s.first + s.count - 1), static_cast<long>(numSegs - 1),
                  wad_path);
  }
  for (int32_t i = 0; i < numNodes; ++i) {
    // The flag bit decides which table a child belongs to, so it is removed before the number is
    // compared with the subsector count.
    for (int32_t child : {levelNodes[i].right, levelNodes[i].left}) {
      if (child & NF_SUBSECTOR)
        check_index("NODES", i, "subsector child", child & ~NF_SUBSECTOR, numSsectors);
      else
        check_index("NODES", i, "node child", child, numNodes);
    }
  }
  // The tree below the root must be free of cycles: a depth-first walk that
  // meets a node already on its path refuses the level.
  if (numNodes > 0) {
    // The walk keeps its own stack, so a very deep tree cannot exhaust the call stack. Each entry
    // holds a node and its progress: 0 right child next, 1 left child next, 2 both done.
    std::vector<uint8_t> state(static_cast<size_t>(numNodes), 0);  // 0 new, 1 on the path, 2 done
    std::vector<std::pair<int32_t, int>> stack;
    stack.push_back({numNodes - 1, 0});
    state[numNodes - 1] = 1;
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      if (next == 2) {
        state[node] = 2;
        stack.pop_back();
        continue;
      }
      const int32_t child = next == 0 ? levelNodes[node].right : levelNodes[node].left;
      // Advanced before the child is pushed: push_back can move the vector's storage, after which
      // node and next would refer to freed memory.
      ++next;
      if (child & NF_SUBSECTOR) continue;
      // Only a node still on the path proves a cycle. A finished node reached again through
      // another parent is accepted and not walked twice.
      if (state[child] == 1)
        fatal_error("LEVEL ERROR - NODES record %ld: child %ld leads back up the tree in wad %s\n",
                    static_cast<long>(node), static_cast<long>(child), wad_path);
      if (state[child] == 0) {
        state[child] = 1;
        stack.push_back({child, 0});
      }
    }
  }
  const LevelBlockmap& h = levelBlockmapHeader;
  const int64_t cells = int64_t(h.columns) * h.rows;
  // Every cell needs its offset word, so a grid with more cells than words is refused before the
  // loop reads them. The product is taken in 64 bits.
  if (h.columns <= 0 || h.rows <= 0 || cells > blockmapWords)
    fatal_error("LEVEL ERROR - BLOCKMAP of %d x %d cells in %ld words in wad %s\n", h.columns, h.rows,
                static_cast<long>(blockmapWords), wad_path);
  for (int64_t c = 0; c < cells; ++c) {
    const int32_t off = levelBlockmap[4 + c];
    // Only the start of each list is checked here. A list without an end mark is stopped by the
    // bounds in for_each_blockmap_line.
    if (off < 4 || off >= 4 + blockmapWords)
      fatal_error("LEVEL ERROR - BLOCKMAP cell %ld: offset %ld not in 4..%ld in wad %s\n", static_cast<long>(c),
                  static_cast<long>(off), static_cast<long>(3 + blockmapWords), wad_path);
  }
}

// Calls fn with each linedef number in the cell until fn returns false. The result says only
// whether the cell exists: it is true for an empty list and also when fn stopped early.
bool for_each_blockmap_line(int32_t column, int32_t row, bool (*fn)(int32_t, void*), void* user) {
  const LevelBlockmap& h = levelBlockmapHeader;
  if (!levelBlockmap || column < 0 || row < 0 || column >= h.columns || row >= h.rows) return false;
  const int32_t end = 4 + blockmapWords;
  // With 10 columns, column 3 of row 2 has its offset in word 4 + 23 = 27.
  int32_t at = levelBlockmap[4 + row * h.columns + column] + 1;  // the list's first word is skipped
  for (; at < end; ++at) {
    const uint16_t w = levelBlockmap[at];
    // 0xFFFF is the normal end of a list. A number beyond the linedefs also ends it, so fn never
    // receives an index it cannot use.
    if (w == 0xFFFF || w >= numLinedefs) break;
    if (!fn(w, user)) break;
  }
  return true;
}

// Finds the level marker in the WAD's directory, feeds the next ten entries to the loaders and
// checks the result. A null name reads the path used last. Tables of an earlier level are
// overwritten, not released, which is why enter_level calls free_level first.
void read_level_lumps(const char* name) {
  if (name) {
    // strncpy adds no terminator when the name fills the space, so the last byte is set by hand;
    // longer paths are cut to 39 characters.
    std::strncpy(wad_path, name, sizeof wad_path - 1);
    wad_path[sizeof wad_path - 1] = 0;
  }
  FILE* dir = CachedFopen(wad_path, "rb");
  if (!dir) fatal_error("Can't open PWAD file \"%s\"", wad_path);
  progress(20);
  // A second stream on the same WAD. The loaders seek in this one, while dir keeps its place in
  // the directory between entries.
  FILE* data = CachedFopen(wad_path, "rb");
  if (!data) {
    CachedFclose(dir);
    fatal_error("Can't open PWAD file \"%s\"", wad_path);
  }
  auto close_both = [&] {
    CachedFclose(data);
    CachedFclose(dir);
  };
  for (std::string& t : g_lump_trouble) t.clear();
  g_reading = -1;
  // The file's size, for the texts that say what is wrong with it.
  long file_size = -1;
  if (std::fseek(dir, 0, SEEK_END) == 0) file_size = std::ftell(dir);
  std::rewind(dir);
  // Both streams are closed before fatal_error, since control does not come back here afterwards.
  auto no_level = [&](const std::string& why) {
    close_both();
    fatal_error("Cant find level %s in wad %s: %s", LEVEL_MARKER, wad_path, why.c_str());
  };
  uint8_t header[WAD_HEADER_SIZE];
  if (std::fread(header, 1, sizeof header, dir) != sizeof header)
    no_level("the file of " + std::to_string(file_size < 0 ? 0 : file_size) + " bytes is shorter than a WAD header");
  const int32_t dir_count = int32_t(dv::get_le32(header + 4));
  const int32_t dir_offset = int32_t(dv::get_le32(header + 8));
  // The comparison with the size is skipped when the size could not be found out; the seek and the
  // reads below then report the failure.
  if (dir_offset < 0 || (file_size >= 0 && dir_offset >= file_size))
    no_level("the WAD's directory lies past its end");
  if (std::fseek(dir, static_cast<long>(dir_offset), SEEK_SET) != 0) no_level("the WAD's directory cannot be reached");
  progress(35);
  auto next_entry = [&](WadLump& lump, char name9[9]) {
    uint8_t e[WAD_DIR_ENTRY_SIZE];
    if (std::fread(e, 1, sizeof e, dir) != sizeof e) return false;
    lump.position = int32_t(dv::get_le32(e));
    lump.size = int32_t(dv::get_le32(e + 4));
    name8(e + 8, name9);
    return true;
  };
  WadLump lump{};
  char entry_name[9];
  // The search runs until the marker turns up or the file ends. The directory's own count does not
  // stop it and only selects which of the two messages is given.
  for (int32_t read = 0;; ++read) {
    if (!next_entry(lump, entry_name)) {
      if (read < dir_count)
        no_level("the WAD's directory is cut short by its end after " + std::to_string(read) + " of its " +
                 std::to_string(dir_count) + " entries");
      no_level("the WAD's directory has no entry " + std::string(LEVEL_MARKER));
    }
    if (std::strcmp(entry_name, LEVEL_MARKER) == 0) break;
  }
  progress(40);
  using Reader = void (*)(const WadLump&, void*);
  // The order is that of the lumps after the marker. Entries are matched to loaders by position
  // and their names are not compared, so this list and kLumpNames must change together.
  static const Reader readers[10] = {load_things,   load_linedefs, load_sidedefs, load_vertexes, load_segs,
                                     load_ssectors, load_nodes,    load_sectors,  load_reject,   load_blockmap};
  for (int i = 0; i < 10; ++i) {
    // A directory that ends inside the level gives empty lumps, which the
    // counted readers refuse with their totals.
    g_reading = i;
    if (!next_entry(lump, entry_name)) {
      lump = {0, 0};
      g_lump_trouble[i] = std::string("the WAD's directory ends before ") + kLumpNames[i];
    }
    // A loader that refuses its lump may leave by an exception. The streams are closed and
    // g_reading reset before it travels on, so later reads do not note trouble under the wrong
    // lump.
    try {
      readers[i](lump, data);
    } catch (...) {
      g_reading = -1;
      close_both();
      throw;
    }
    // Reports 45 to 85 in steps of 5 over the first nine lumps; load_level goes on with 90.
    if (i < 9) progress(45 + 5 * i);
  }
  g_reading = -1;
  close_both();
  check_level();
}

// Brings in a level over empty tables; use enter_level when one may already be loaded. Later steps
// depend on the checked tables, so read_level_lumps has to come first.
void load_level(const char* name, int32_t selector) {
  // Whatever fails while the level comes in (its textures, its things) is
  // told with the WAD's name.
  dv::FatalNote note("wad", name ? name : wad_path);
  level_loaded = 0;
  read_level_lumps(name);
  if (level_hooks().progress) level_hooks().progress(90);
  load_sky_textures();
  preload_switch_textures();
  // Must follow the reading of the level, which pairs the segs and resolves the sidedef textures
  // this step looks up.
  prune_seg_partners();
  // The renderer's span buffers start empty, and a special line recorded in
  // the level before names nothing in this one.
  alloc_span_buffers();
  line_in_view = -1;
  // The thing table and the viewer's start need the level's tables in
  // place: a player start by kind (-1..-4), or the first line tagged with
  // the selector.
  level_loaded = 1;
  init_things(selector);
  start_on_line(selector);
}

// The old level is released before the new WAD is opened, so if the new one is refused there is no
// level to return to.
void enter_level(const char* name, int32_t selector) {
  free_level();
  load_level(name, selector);
}

// Takes the level down in order of dependence: movers and tasks, then things and textures, then
// the memory, then the pointers. Whatever still runs must be stopped before the tables it reads
// disappear.
void free_level() {
  // The movers end first, while their marker things still exist.
  stop_mover_sounds();
  remove_mover_tasks();
  level_loaded = 0;
  // The clock task is removed with the level; light_clock itself keeps its value.
  remove_task(advance_light_clock_task);
  free_all_things();
  free_textures();
  // The memory manager may not be running yet, for example when enter_level is used for the first
  // level; there is then nothing to release.
  if (dv::mem_ready()) {
    MemReleaseClass(MEM_CLASS2);
    MemFreeClass(MEM_CLASS1);
  }
  // The class release does not touch these pointers, so they are cleared by hand. sector_can_see,
  // sector_shade_level and for_each_blockmap_line test for null.
  levelThings = nullptr;
  levelLinedefs = nullptr;
  levelSidedefs = nullptr;
  levelVertexes = nullptr;
  levelSegs = nullptr;
  levelSsectors = nullptr;
  levelNodes = nullptr;
  levelSectors = nullptr;
  levelReject = nullptr;
  levelBlockmap = nullptr;
  seg_partner = nullptr;
  seg_drawn = nullptr;
  sector_flicker = nullptr;
  // Zero counts keep the tag searches and other loops from touching the cleared tables.
  numThings = numLinedefs = numSidedefs = numVertexes = numSegs = numSsectors = numNodes = numSectors = 0;
  rejectSize = blockmapWords = 0;
  levelBlockmapHeader = {0, 0, 0, 0};
}

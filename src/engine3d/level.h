// The WAD level: the ten lumps after the level marker "E1M1" read by
// position into global tables, each with its count. One level at a time;
// the tables are locked pool blocks of the level's memory class, valid from
// the end of the reading until free_level.
//
// Every cross-reference of the level (vertexes, sidedefs, sectors, segs,
// linedefs, node children, seg sides, blockmap offsets) is checked after
// reading: a level that names a record it does not have is refused with a
// "LEVEL ERROR" text naming the lump.
#pragma once
#include <cstdint>

// File record sizes.
constexpr int WAD_HEADER_SIZE = 12;
constexpr int WAD_DIR_ENTRY_SIZE = 16;
constexpr int THING_FILE_SIZE = 10;
constexpr int LINEDEF_FILE_SIZE = 14;
constexpr int SIDEDEF_FILE_SIZE = 30;
constexpr int VERTEX_FILE_SIZE = 4;
constexpr int SEG_FILE_SIZE = 12;
constexpr int SSECTOR_FILE_SIZE = 4;
constexpr int NODE_FILE_SIZE = 28;
constexpr int SECTOR_FILE_SIZE = 26;
constexpr int BLOCKMAP_HEADER_SIZE = 8;
// The most records of one counted lump.
constexpr int32_t MAX_LEVEL_RECORDS = 10000;
// Bit 15 of a node child names a subsector.
constexpr int32_t NF_SUBSECTOR = 0x8000;
constexpr const char* LEVEL_MARKER = "E1M1";

struct LevelThing {
  int16_t x, y, angle, kind, flags;
};
static_assert(sizeof(LevelThing) == 10);

struct LevelLinedef {
  int16_t v1, v2, flags, special, tag, right, left;
};
static_assert(sizeof(LevelLinedef) == 14);

struct LevelSidedef {
  int32_t xoff, yoff, upper, lower, middle, sector;
};
static_assert(sizeof(LevelSidedef) == 24);

struct LevelVertex {
  int32_t x, y;
};
static_assert(sizeof(LevelVertex) == 8);

struct LevelSeg {
  int16_t v1, v2, angle, linedef, side, offset;
};
static_assert(sizeof(LevelSeg) == 12);

struct LevelSsector {
  int32_t count, first;
};
static_assert(sizeof(LevelSsector) == 8);

struct LevelNode {
  int32_t x, y, dx, dy, right, left;
};
static_assert(sizeof(LevelNode) == 24);

struct LevelSector {
  int32_t floor, ceiling, floorTex, ceilingTex, light, special;
  int16_t tag;
};
static_assert(sizeof(LevelSector) == 28, "six int32 and an int16, padded to 4");

struct LevelBlockmap {
  int16_t x, y, columns, rows;
};
static_assert(sizeof(LevelBlockmap) == 8);

// The tables and their counts (null and 0 while no level is loaded).
extern LevelThing* levelThings;
extern int32_t numThings;
extern LevelLinedef* levelLinedefs;
extern int32_t numLinedefs;
extern LevelSidedef* levelSidedefs;
extern int32_t numSidedefs;
extern LevelVertex* levelVertexes;
extern int32_t numVertexes;
extern LevelSeg* levelSegs;
extern int32_t numSegs;
extern LevelSsector* levelSsectors;
extern int32_t numSsectors;
extern LevelNode* levelNodes;
extern int32_t numNodes;
extern LevelSector* levelSectors;
extern int32_t numSectors;
extern uint8_t* levelReject;  // LevelReject
extern int32_t rejectSize;    // bytes
extern LevelBlockmap levelBlockmapHeader;
// The blockmap block: the lump's words with room for the 8 header bytes in
// front, so that a cell offset (16-bit words from the lump's start) indexes
// it directly. blockmapWords counts the words behind the header.
extern uint16_t* levelBlockmap;
extern int32_t blockmapWords;
// One per seg: the other seg on the same two vertexes, or -1.
extern int32_t* seg_partner;
// One per seg: drawn this frame.
extern int32_t* seg_drawn;
// One state byte per sector for the light specials.
extern uint8_t* sector_flicker;

extern char wad_path[40];
extern int level_loaded;

// What level reading reports to the screens: the loading progress (20, 35,
// 40, 45 ... 85), each step followed by a redraw of the open menus. Null
// hooks are skipped.
struct LevelHooks {
  void (*progress)(int percent) = nullptr;
};
LevelHooks& level_hooks();

// The first half of level loading: sets wad_path (null keeps it), opens the
// file, finds "E1M1", reads the ten lumps and checks the level. Every
// failure is fatal.
void read_level_lumps(const char* name);
// The lump readers: {position, size} of the directory entry and the data
// stream.
struct WadLump {
  int32_t position;
  int32_t size;
};
void load_things(const WadLump& lump, void* stream);
void load_linedefs(const WadLump& lump, void* stream);
void load_sidedefs(const WadLump& lump, void* stream);
void load_vertexes(const WadLump& lump, void* stream);
void load_segs(const WadLump& lump, void* stream);
void load_ssectors(const WadLump& lump, void* stream);
void load_nodes(const WadLump& lump, void* stream);
void load_sectors(const WadLump& lump, void* stream);
void load_reject(const WadLump& lump, void* stream);
void load_blockmap(const WadLump& lump, void* stream);
// Fills seg_partner from the segs.
void build_seg_partners();
// Drops the partners of segs whose linedef has a see-through middle texture
// on either side.
void prune_seg_partners();
// Checks every cross-reference of the tables just read.
void check_level();

// A level read for a scene: its lumps, sky pictures, switch textures and
// partner pruning, then level_loaded set.
void load_level(const char* name, int32_t selector);
void enter_level(const char* name, int32_t selector);
// Frees the level tables and the texture cache; harmless when none is loaded.
void free_level();

// The linedefs of one blockmap cell, in list order, through the callback
// (return false to stop). Entries outside the linedef table, and the end of
// the block, end the list. False when the cell is outside the map.
bool for_each_blockmap_line(int32_t column, int32_t row, bool (*fn)(int32_t line, void* user), void* user);

// The level maker: a level described in code as sectors made of axis-aligned
// rectangles, with line properties and things, turned into the ten lumps of
// a WAD level (with its own node builder, blockmap and REJECT) and written
// as a PWAD under the marker "E1M1". Shared by dvdemo and the tests.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "levelmaker/wad.h"

namespace levelmaker {

// The level's records as they stand in the file.
struct Thing {
  int16_t x, y, angle, kind, flags;
};
struct Linedef {
  int16_t v1, v2, flags, special, tag, right, left;
};
struct Sidedef {
  int16_t xoff = 0, yoff = 0;
  std::string upper = "-", lower = "-", middle = "-";
  int16_t sector = 0;
};
struct Vertex {
  int16_t x, y;
};
struct Seg {
  int16_t v1, v2, angle, linedef, side, offset;
};
struct Ssector {
  int16_t count, first;
};
struct Node {
  int16_t x, y, dx, dy;
  std::array<int16_t, 4> rbox, lbox;  // top, bottom, left, right
  uint16_t right, left;
};
struct Sector {
  int16_t floor = 0, ceiling = 128;
  std::string floor_flat = "F_DNGC01", ceiling_flat = "C_WOD011";
  int16_t light = 192, special = 0, tag = 0;
};

struct RawLevel {
  std::vector<Thing> things;
  std::vector<Linedef> linedefs;
  std::vector<Sidedef> sidedefs;
  std::vector<Vertex> vertexes;
  std::vector<Seg> segs;
  std::vector<Ssector> ssectors;
  std::vector<Node> nodes;
  std::vector<Sector> sectors;
  std::vector<uint8_t> reject;
  std::vector<uint16_t> blockmap;  // header words, offsets, lists

  // The ten lumps in level order, under their usual names.
  std::vector<wad::Lump> lumps() const;
  // A PWAD of the marker "E1M1" and the ten lumps.
  std::vector<uint8_t> pwad() const;
};

// Fills segs, subsectors and nodes from the linedefs (a BSP whose leaves
// are convex), then the blockmap and an all-visible REJECT.
void build_nodes(RawLevel& level);
void build_blockmap(RawLevel& level);
void build_reject(RawLevel& level);

// The description of a level.
struct SectorDef {
  Sector sector;
  std::string wall = "BRIKC101";  // texture of the walls that face this sector
  // On a line between two sectors, the one with the higher rank is on the
  // back (left) side: doors and lifts sit behind the lines that open them.
  int back_rank = 0;
};
struct LineProps {
  int16_t special = 0, tag = 0, flags = 0;
  std::string middle;  // both sides' middle texture ("" keeps the default)
  std::string front_upper, front_lower;
};

class Maker {
 public:
  int add_sector(const SectorDef& def);
  // A rectangle of the sector's floor plan (x0 < x1, y0 < y1); rectangles do
  // not overlap.
  void rect(int sector, int x0, int y0, int x1, int y1);
  // Properties of every boundary piece lying on the segment.
  void line(int x0, int y0, int x1, int y1, const LineProps& props);
  void thing(int x, int y, int angle, int kind, int flags = 7);
  RawLevel build() const;

 private:
  struct Rect {
    int sector, x0, y0, x1, y1;
  };
  struct LineRule {
    int x0, y0, x1, y1;
    LineProps props;
  };
  std::vector<SectorDef> sectors_;
  std::vector<Rect> rects_;
  std::vector<LineRule> rules_;
  std::vector<Thing> things_;
};

// The demo installation's level: every kind of door, a lift with a ledge, a
// switch, a key door, a swinging door, a sky yard over grass with a pool, a
// flickering room, a teleport, an exit line, a trip line, a message line and
// a see-through grate.
RawLevel demo_level();
// A hall 4096 units square (ceiling 256) with 64-unit square pillars every
// 512 units, its player start in the south-west corner: the crowd of the
// avatars' soak and benchmark.
RawLevel crowd_hall();

}  // namespace levelmaker

// Point location, sector and line queries, segment crossing and sector light.
#include "engine3d/geometry.h"
#include "platform/services/sound.h"

#include "engine3d/fixed_math.h"
#include "engine3d/level.h"
#include "platform/view_random.h"

// Drives both light specials of sector_shade_level: lightning is decided once per value, and
// flicker compares the low three bits with the value stored for the sector.
int32_t light_clock = 0;

namespace {
// One flash state for the whole level, so all sectors with special 2 light up together.
bool lightning_flash = false;
int32_t lightning_clock = -1;  // the light_clock value the flash was decided for
bool lightning_decided = false;

bool valid_sector(int32_t s) { return s >= 0 && s < numSectors; }
}  // namespace

// Walks from the root by node_side until a child carries NF_SUBSECTOR, then returns the number
// without that flag. A child out of range or too many steps ends in subsector 0, the same answer a
// level without nodes gives.
int32_t find_subsector(int32_t x, int32_t y) {
  if (numNodes <= 0) return 0;  // a level of one subsector has no nodes
  int32_t n = numNodes - 1;
  // A checked tree reaches a subsector within numNodes steps.
  for (int32_t steps = 0; steps <= numNodes; ++steps) {
    const LevelNode& node = levelNodes[n];
    const int32_t child = node_side(n, x, y) ? node.left : node.right;
    if (child & NF_SUBSECTOR) return child & ~NF_SUBSECTOR;
    if (child < 0 || child >= numNodes) return 0;
    n = child;
  }
  return 0;
}

int32_t ssector_at(int32_t x, int32_t y) { return find_subsector(x, y); }

// Takes the subsector's first seg and asks on which side of its linedef the point lies; that
// side's sidedef names the sector. Any output pointer may be null. The indices are used as they
// come, relying on check_level having accepted the level.
int32_t locate_point_in_ssector(int32_t x, int32_t y, int32_t subsector, int32_t* sector, int32_t* floor,
                                int32_t* ceiling, int32_t* special, int32_t* tag) {
  const LevelSeg& seg = levelSegs[levelSsectors[subsector].first];
  const LevelLinedef& line = levelLinedefs[seg.linedef];
  // A seg on side 1 runs against its linedef, so its ends are swapped to make a to b follow the
  // linedef; otherwise left and right would be exchanged.
  const LevelVertex& a = levelVertexes[seg.side == 0 ? seg.v1 : seg.v2];
  const LevelVertex& b = levelVertexes[seg.side == 0 ? seg.v2 : seg.v1];
  const int64_t cross = (int64_t(b.x) - a.x) * (int64_t(y) - a.y) - (int64_t(x) - a.x) * (int64_t(b.y) - a.y);
  // A negative cross product means the right side. A point on the line counts as left, unless the
  // line is one-sided and has only a right sidedef to offer.
  const int32_t side = cross < 0 || line.left < 0 ? line.right : line.left;
  const int32_t s = levelSidedefs[side].sector;
  const LevelSector& sec = levelSectors[s];
  if (sector) *sector = s;
  if (floor) *floor = sec.floor;
  if (ceiling) *ceiling = sec.ceiling;
  if (special) *special = sec.special;
  if (tag) *tag = sec.tag;
  return sec.tag;
}

int32_t locate_point(int32_t x, int32_t y, int32_t* sector, int32_t* floor, int32_t* ceiling, int32_t* special,
                     int32_t* tag) {
  return locate_point_in_ssector(x, y, find_subsector(x, y), sector, floor, ceiling, special, tag);
}

int32_t sector_at(int32_t x, int32_t y) {
  int32_t s = 0;
  locate_point(x, y, &s, nullptr, nullptr, nullptr, nullptr);
  return s;
}

int32_t floor_height_at(int32_t x, int32_t y) {
  int32_t f = 0;
  locate_point(x, y, nullptr, &f, nullptr, nullptr, nullptr);
  return f;
}

int32_t get_sector_info(int32_t sector, int32_t* floor, int32_t* ceiling, int32_t* special, int32_t* tag) {
  const LevelSector& s = levelSectors[sector];
  if (floor) *floor = s.floor;
  if (ceiling) *ceiling = s.ceiling;
  if (special) *special = s.special;
  if (tag) *tag = s.tag;
  return s.tag;
}

int32_t sector_floor(int32_t sector) { return levelSectors[sector].floor; }
int32_t sector_ceiling(int32_t sector) { return levelSectors[sector].ceiling; }

int sector_is_water(int32_t sector) {
  const int32_t sp = levelSectors[sector].special;
  return sp == 60 || sp == 61 || sp == 66 ? 1 : 0;
}

int sector_is_liquid62(int32_t sector) { return levelSectors[sector].special == 62 ? 1 : 0; }

int32_t first_sector_with_tag(int32_t tag) { return next_sector_with_tag(0, tag); }

// The search includes start itself, so going on after a match means passing the match plus one.
// The result is 0 when nothing matches, which looks the same as a match on sector 0.
int32_t next_sector_with_tag(int32_t start, int32_t tag) {
  for (int32_t i = start < 0 ? 0 : start; i < numSectors; ++i)
    if (levelSectors[i].tag == tag) return i;
  return 0;
}

int32_t find_line_with_tag(int32_t tag, int32_t excluded_line) {
  for (int32_t i = 0; i < numLinedefs; ++i)
    if (i != excluded_line && levelLinedefs[i].tag == tag) return i;
  return 0;
}

namespace {
// The side is the linedef's, 0 right and 1 left, whichever side the seg itself lies on. A
// one-sided line gives -1 for side 1, and each caller has to test for it before indexing
// levelSidedefs.
int32_t seg_sidedef(int32_t seg, int32_t side) {
  const LevelLinedef& l = levelLinedefs[levelSegs[seg].linedef];
  return side == 0 ? l.right : l.left;
}
}  // namespace

int32_t seg_side_sector(int32_t seg, int32_t side) {
  const int32_t sd = seg_sidedef(seg, side);
  return sd < 0 ? -1 : levelSidedefs[sd].sector;
}

int32_t seg_side_texture(int32_t seg, int32_t side, int32_t which) {
  const int32_t sd = seg_sidedef(seg, side);
  if (sd < 0) return 0;
  const LevelSidedef& s = levelSidedefs[sd];
  return which == 1 ? s.lower : which == 2 ? s.middle : which == 3 ? s.upper : 0;
}

void seg_side_offsets(int32_t seg, int32_t side, int32_t* xoff, int32_t* yoff) {
  const int32_t sd = seg_sidedef(seg, side);
  *xoff = sd < 0 ? 0 : levelSidedefs[sd].xoff;
  *yoff = sd < 0 ? 0 : levelSidedefs[sd].yoff;
}

// Tells where the third point lies from the line p0 to p1: 1 to the left, -1 to the right. On the
// line itself, -1 is behind p0, 0 within the segment and 1 beyond p1. With p0 = (0, 0) and p1 =
// (10, 0), (-5, 0) gives -1, (5, 0) gives 0 and (15, 0) gives 1.
int turn_direction(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t d1x = int64_t(x1) - x0, d1y = int64_t(y1) - y0, d2x = int64_t(x2) - x0, d2y = int64_t(y2) - y0;
  const int64_t a = d1x * d2y, b = d1y * d2x;
  if (a > b) return 1;
  if (a < b) return -1;
  if (d1x * d2x < 0 || d1y * d2y < 0) return -1;
  if (d1x * d1x + d1y * d1y >= d2x * d2x + d2y * d2y) return 0;
  return 1;
}

// Segments cross when neither has both ends of the other on one side. A product of 0 passes, so
// touching ends and overlapping collinear segments count as crossing, while collinear segments
// with a gap give 1 * 1 and do not.
bool segments_cross(MapPoint a1, MapPoint a2, MapPoint b1, MapPoint b2) {
  if (turn_direction(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y) * turn_direction(a1.x, a1.y, a2.x, a2.y, b2.x, b2.y) > 0)
    return false;
  return turn_direction(b1.x, b1.y, b2.x, b2.y, a1.x, a1.y) * turn_direction(b1.x, b1.y, b2.x, b2.y, a2.x, a2.y) <= 0;
}

// Returns a shade from 0 (brightest) to 32 (darkest): light 255 gives 0, 128 gives 16, 0 gives 32.
// Calls for specials 2 and 3 may draw from view_rand and change stored state.
int32_t sector_shade_level(int32_t sector) {
  if (!valid_sector(sector)) return 0;
  const LevelSector& s = levelSectors[sector];
  int32_t base = (s.light + 1) >> 3;
  base = base < 0 ? 0 : base > 32 ? 32 : base;  // lights outside 0..255 stay within the rows
  if (s.special == 2) {
    // Only the first lightning sector asked about at a clock value draws, so the sound starts once
    // per flash and the others repeat the decision.
    if (!lightning_decided || lightning_clock != light_clock) {
      lightning_decided = true;
      lightning_clock = light_clock;
      lightning_flash = ((20 * view_rand()) >> 15) == 0;
      if (lightning_flash) sound().play(7100, 5, -5);
    }
    return lightning_flash ? 0 : 32 - base;
  }
  if (s.special == 3) {
    const int32_t now = light_clock & 7;
    // The byte holds the brightness step in its upper five bits and the clock value for the next
    // draw in its lower three; 0 means nothing drawn yet. With clock 3, step 17 and next 4 it is
    // 140, and the shade stays 15 until the low clock bits reach 4.
    const uint8_t st = sector_flicker ? sector_flicker[sector] : 0;
    if (st != 0 && (st & 7) != now) return 32 - (st >> 3);
    int32_t step = base + ((3 * view_rand()) >> 15);
    // Five bits hold at most 31; a step of 32 would be cut off when packed into the byte.
    if (step > 31) step = 31;
    const int32_t next = (now + 1 + ((2 * view_rand()) >> 15)) & 7;
    if (sector_flicker) sector_flicker[sector] = static_cast<uint8_t>((step << 3) | next);
    return 32 - step;
  }
  return 32 - base;
}

void advance_light_clock() { ++light_clock; }
void advance_light_clock_task(int32_t) { advance_light_clock(); }

namespace dv {
// The flicker bytes in sector_flicker are left alone, so flickering sectors keep their last
// brightness and next draw value.
void reset_light_state(int32_t clock) {
  light_clock = clock;
  lightning_decided = false;
  lightning_flash = false;
  lightning_clock = -1;
}
}  // namespace dv

/*
 * Tests the step of a moving body against the lines of the blockmap and against other things, and
 * reports what stops it. try_move is the full path: it asks check_nearby_cells, which reads the
 * line lists of the cells around the start through check_cell_lines, then slides, clips or repeats
 * the step and leaves the usable one in the delta. move_body is the bare test, and trace_move_path
 * chains it over long distances. check_thing_blocking handles things apart from lines. The caller
 * adds the step to the body. Details of the last test stay in globals that the next test
 * overwrites, so read them at once.
 */
#include "engine3d/collision.h"

#include <cmath>
#include <cstdlib>

#include "engine3d/fixed_math.h"
#include "engine3d/level.h"
#include "engine3d/thing_index.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "platform/log.h"

// Ends of the last line that was crossed or came within reach, whether or not it blocked; a test
// that meets no such line leaves the old ends.
MapPoint blockLine[2] = {{0, 0}, {0, 0}};
// A ceiling block writes blockCeiling, a step or drop writes blockFloor, and a wall writes
// neither, so read them only after the code that belongs to them.
int32_t blockCeiling = 0;
int32_t blockFloor = 0;
// Squared distance from the start of the step to the last line looked at, which after a block is
// the blocking line.
int32_t lastLineDistSq = 0;
int32_t viewerTeleported = 0;
int32_t lastTriplineSpecial = 0;

namespace {

// Repeats of a move after the viewer was teleported by a line it crossed: a
// destination standing on another teleport line must not hold the move.
constexpr int kMaxTeleportRepeats = 4;

int32_t half(int32_t v) { return v / 2; }
int32_t one_and_half(int32_t v) { return v * 3 / 2; }

int32_t isqrt(int64_t v) {
  if (v <= 0) return 0;
  // The floating-point root may be off by one for large values; the two loops settle it to the
  // exact integer floor.
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<int32_t>(r);
}

// The sector of a line's side, -1 for none.
int32_t side_sector(int32_t sidedef) {
  if (sidedef < 0 || sidedef >= numSidedefs) return -1;
  const int32_t s = levelSidedefs[sidedef].sector;
  return s >= 0 && s < numSectors ? s : -1;
}

// Floor, ceiling, sector and special of the body's place: its linked
// thing's sector, or the point.
void refresh_heights(MovingBody& b, int32_t x, int32_t y, int32_t* special_out) {
  int32_t special = 0;
  // A linked thing's own sector is used and x and y are ignored; only the lookup by point updates
  // b.sector.
  if (b.thing >= 0 && dv::thing_slot_ok(b.thing) && mythings[b.thing].linked() && mythings[b.thing].sector >= 0 &&
      mythings[b.thing].sector < numSectors) {
    get_sector_info(mythings[b.thing].sector, &b.floor, &b.ceiling, &special, nullptr);
  } else {
    int32_t sector = 0;
    locate_point(x, y, &sector, &b.floor, &b.ceiling, &special, nullptr);
    b.sector = sector;
  }
  if (special_out) *special_out = special;
}

// Clips dz so that the body's top stays under its ceiling; true when it did.
bool clip_at_ceiling(const MovingBody& b, MoveDelta& d) {
  if (b.z + d.dz + b.height > b.ceiling) {
    d.dz = b.ceiling - b.height - b.z;
    return true;
  }
  return false;
}

// The viewer crossed a line with mode bit 0: the line's special acts.
int32_t cross_special(MovingBody& body, int32_t line, bool right_side) {
  LevelLinedef& L = levelLinedefs[line];
  L.flags = static_cast<int16_t>(L.flags | LINE_CROSSED);
  const int32_t special = L.special, tag = L.tag;
  // -1 means the special does not decide the move, so the caller goes on to its height tests.
  // Doors, ceilings, lifts and floors all end this way.
  int32_t result = -1;
  switch (special) {
    case 4:
    case 5: operate_tagged_doors(line, tag, special); break;
    case 6:
    case 7: operate_tagged_ceilings(line, tag, special); break;
    case 10:
    case 12:
    case 15:
    case 16: operate_tagged_lifts(line, tag, special); break;
    case 38:
    case 41:
    case 56:
    case 57: operate_tagged_floors(line, tag, special); break;
    case 11:
      if (right_side) {
        viewer.exitTag = tag;
        viewer.exitAngle = body.facing;
        result = MOVE_EXIT;
      }
      break;
    case 39:
      if (right_side) {
        // Only a line other than this one that carries the tag is a
        // destination; without one the viewer stays where it is.
        const int32_t other = find_line_with_tag(tag, line);
        if (other >= 0 && other < numLinedefs && other != line && levelLinedefs[other].tag == tag) {
          const LevelVertex& a = levelVertexes[levelLinedefs[other].v1];
          const LevelVertex& b = levelVertexes[levelLinedefs[other].v2];
          // Arrives at the middle of the destination line. Each coordinate is halved before
          // adding, which keeps the sum in range.
          teleport_viewer(a.x / 2 + b.x / 2, a.y / 2 + b.y / 2, KEEP_VALUE, viewer.body.facing, KEEP_VALUE);
          viewerTeleported = 1;
        }
        result = MOVE_FREE;
      }
      break;
    case 97: {
      // Without a destination the viewer stays, and the move is not
      // repeated from where it already was.
      const int32_t s = first_sector_with_tag(tag);
      if (s >= 0 && s < numSectors && levelSectors[s].tag == tag) {
        const int32_t bx = viewer.body.x, by = viewer.body.y;
        teleport_to_tag(s);
        viewerTeleported = (viewer.body.x != bx || viewer.body.y != by) ? 1 : 0;
      }
      result = MOVE_FREE;
      break;
    }
    default: break;
  }
  if (special >= 201 && special <= 220) lastTriplineSpecial = special;
  return result;
}

}  // namespace

// Returns where the cell's line list starts in levelBlockmap, or -1 off the grid. Cells are 128
// units wide and the table follows 4 header words row by row: with 20 columns, column 2 of row 3
// is word 4 + 60 + 2 = 66.
int32_t blockmap_cell(int32_t x, int32_t y) {
  const LevelBlockmap& h = levelBlockmapHeader;
  if (!levelBlockmap) return -1;
  const int32_t col = (x - h.x) / 128, row = (y - h.y) / 128;
  if (col < 0 || row < 0 || col >= h.columns || row >= h.rows) return -1;
  const int32_t at = 4 + row * h.columns + col;
  if (at >= 4 + blockmapWords) return -1;
  const int32_t list = levelBlockmap[at];
  return list < 4 + blockmapWords ? list : -1;
}

// Finds the foot of the perpendicular on the endless line, then clamps it to the segment's box,
// which puts a foot beyond an end onto that end. For the point (5, 3) and the segment (0, 0) to
// (4, 0) the foot (5, 0) becomes (4, 0), giving 1 + 9 = 10.
int32_t point_segment_distance_sq(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double a = static_cast<double>(x2) - x1, b = static_cast<double>(y2) - y1;
  double fx, fy;
  // Upright and level lines need no slope, and the upright case would otherwise divide by zero; a
  // segment of no length also ends here.
  if (a == 0) {
    fx = x1;
    fy = py;
  } else if (b == 0) {
    fx = px;
    fy = y1;
  } else {
    fx = (px * a * a + (py - static_cast<double>(y2)) * a * b + x2 * b * b) / (a * a + b * b);
    fy = (b / a) * fx + (y2 - (b / a) * x2);
  }
  const double lox = x1 < x2 ? x1 : x2, hix = x1 < x2 ? x2 : x1;
  const double loy = y1 < y2 ? y1 : y2, hiy = y1 < y2 ? y2 : y1;
  fx = fx < lox ? lox : fx > hix ? hix : fx;
  fy = fy < loy ? loy : fy > hiy ? hiy : fy;
  const double d = (fx - px) * (fx - px) + (fy - py) * (fy - py);
  return d >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(d);
}

int32_t check_cell_lines(MovingBody& body, int32_t mode, int32_t cell, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                         int32_t r2) {
  if (cell < 0 || !levelBlockmap) return MOVE_FREE;
  const int32_t end = 4 + blockmapWords;
  for (int32_t at = cell + 1; at < end; ++at) {
    const uint16_t w = levelBlockmap[at];
    // 0xFFFF closes a list; a number beyond the line table ends it too, before it could index out
    // of range.
    if (w == 0xFFFF || w >= numLinedefs) break;
    const int32_t line = w;
    const LevelLinedef& L = levelLinedefs[line];
    const LevelVertex& A = levelVertexes[L.v1];
    const LevelVertex& B = levelVertexes[L.v2];
    const int32_t d1 = point_segment_distance_sq(sx, sy, A.x, A.y, B.x, B.y);
    const int32_t d2 = point_segment_distance_sq(ex, ey, A.x, A.y, B.x, B.y);
    lastLineDistSq = d1;
    const bool crosses = segments_cross({sx, sy}, {ex, ey}, {A.x, A.y}, {B.x, B.y});
    // A line matters if the step crosses it, or ends within the radius and nearer than it began. A
    // body already touching a line can therefore still move away from it or along it.
    if (!crosses && !(d2 < d1 && d2 <= r2)) continue;
    blockLine[0] = {A.x, A.y};
    blockLine[1] = {B.x, B.y};
    if (L.special == 52) return MOVE_SPECIAL52;
    const bool right = vertex_line_side(L.v1, L.v2, sx, sy) == 0;
    // A line with only one side stops a body coming from its right and is ignored from the other
    // side.
    if (L.right < 0 || L.left < 0) {
      if (right) return MOVE_WALL;
      continue;
    }
    // Flyers pass a blocking line unless it carries a special.
    if ((L.flags & LINE_BLOCKING) && (!body.flying || L.special != 0) && right) return MOVE_WALL;
    if ((mode & MOVE_MODE_MONSTER) && (L.flags & LINE_BLOCK_MONSTERS)) return MOVE_MONSTER_LINE;
    if (crosses && (mode & MOVE_MODE_SPECIALS)) {
      const int32_t r = cross_special(body, line, right);
      if (r >= 0) return r;
    }
    // near is the sector on the side where the step starts, far the one beyond the line; the
    // height rules compare these two.
    const int32_t near = side_sector(right ? L.right : L.left);
    const int32_t far = side_sector(right ? L.left : L.right);
    if (near < 0 || far < 0) continue;
    const LevelSector& N = levelSectors[near];
    const LevelSector& F = levelSectors[far];
    const int32_t z = body.z, h = body.height;
    // A hanging thing must stay close to its ceiling, so a much higher one stops it as well as a
    // lower one. At z 100 and height 40, a raised ceiling above 160 blocks, and so does a lowered
    // one below 80.
    if (body.thing >= 0 && thing_hangs_from_ceiling(body.thing)) {
      if (F.floor > z) {
        blockFloor = F.floor;
        return MOVE_STEP;
      }
      if (F.ceiling > N.ceiling && z + one_and_half(h) < F.ceiling) {
        blockCeiling = F.ceiling;
        return MOVE_CEILING;
      }
      if (F.ceiling < N.ceiling && z - half(h) > F.ceiling) {
        blockCeiling = F.ceiling;
        blockFloor = F.floor;
        return MOVE_CEILING;
      }
    } else if (body.flying) {
      // The offset lowers the floor a flyer is measured against in liquid sectors.
      const int32_t ff = F.floor - liquid_offset(F.special, h);
      if (z + half(h) < ff) {
        blockFloor = ff;
        return MOVE_STEP;
      }
      if (F.ceiling < N.ceiling && z + h > F.ceiling) {
        blockCeiling = F.ceiling;
        return MOVE_CEILING;
      }
    } else {
      // A walker climbs up to half its height: at z 0 and height 56, a floor of 28 passes and 29
      // is a step.
      if (z + half(h) < F.floor) {
        blockFloor = F.floor;
        blockCeiling = N.ceiling;
        return MOVE_STEP;
      }
      if (z + h > F.ceiling) {
        blockCeiling = F.ceiling;
        return MOVE_CEILING;
      }
      // A floor more than one and a half heights below counts as a drop, but only if the step
      // really ends in that sector and not merely near its line.
      if (z - one_and_half(h) > F.floor && sector_at(ex, ey) == far && F.special != 16) {
        blockFloor = F.floor;
        return MOVE_DROP;
      }
    }
    if (F.ceiling - F.floor < h) {
      blockCeiling = F.ceiling;
      return MOVE_CEILING;
    }
  }
  return MOVE_FREE;
}

// Tests the start cell first, then the three neighbours on the side the step heads for, and
// returns the first block found, which need not be the nearest. Positions arrive in 1/256 units
// and are cut to whole units here. A start off the blockmap counts as a wall.
int32_t check_nearby_cells(MovingBody& body, int32_t ex, int32_t ey, int32_t mode, int32_t r2) {
  const int32_t sx = body.x >> 8, sy = body.y >> 8;
  ex >>= 8;
  ey >>= 8;
  const int32_t c0 = blockmap_cell(sx, sy);
  if (c0 < 0) return MOVE_WALL;
  int32_t code = check_cell_lines(body, mode, c0, sx, sy, ex, ey, r2);
  if (code) return code;
  static const int8_t kOffsets[8][3][2] = {
      {{-1, 0}, {-1, -1}, {0, -1}},  // west and south
      {{0, 1}, {-1, 1}, {-1, 0}},    // west and north
      {{-1, 1}, {-1, 0}, {-1, -1}},  // west
      {{0, -1}, {1, -1}, {1, 0}},    // east and south
      {{1, 0}, {1, 1}, {0, 1}},      // east and north
      {{1, -1}, {1, 0}, {1, 1}},     // east
      {{-1, -1}, {0, -1}, {1, -1}},  // south
      {{1, 1}, {0, 1}, {-1, 1}},     // north
  };
  int row;
  if (ex < sx)
    row = ey < sy ? 0 : ey > sy ? 1 : 2;
  else if (ex > sx)
    row = ey < sy ? 3 : ey > sy ? 4 : 5;
  else if (ey < sy)
    row = 6;
  else if (ey > sy)
    row = 7;
  else
    return MOVE_FREE;
  int32_t tested[4] = {c0, -1, -1, -1};
  for (int i = 0; i < 3; ++i) {
    const int32_t c = blockmap_cell(sx + kOffsets[row][i][0] * 128, sy + kOffsets[row][i][1] * 128);
    // Equal offsets mean the same line list, so it is not read twice.
    if (c < 0 || c == tested[0] || c == tested[1] || c == tested[2]) continue;
    tested[i + 1] = c;
    code = check_cell_lines(body, mode, c, sx, sy, ex, ey, r2);
    if (code) return code;
  }
  return MOVE_FREE;
}

// Tests once without sliding or moving the body. delta.dz plays no part, since the height rules
// use the body's present z. With the specials bit in mode, crossed lines still act.
int32_t move_body(MovingBody& body, const MoveDelta& delta, int32_t mode, int32_t* dist_sq) {
  const int32_t code = check_nearby_cells(body, body.x + delta.dx, body.y + delta.dy, mode, body.width * body.width);
  body.hitMark = static_cast<uint8_t>(code);
  if (dist_sq) *dist_sq = lastLineDistSq;
  return code;
}

// On return d holds the step to apply, which may differ from the one passed in. line_angle
// receives the angle of the last line, or for a wall or step that ends the move, the heading
// relative to it. A first block changes the step and tests again; a second one ends the move.
int32_t try_move(MovingBody& b, MoveDelta& d, int32_t mode, int32_t* line_angle, int32_t* dist_sq) {
  int32_t angle_dummy = 0, dist_dummy = 0;
  if (!line_angle) line_angle = &angle_dummy;
  if (!dist_sq) dist_sq = &dist_dummy;
  *line_angle = -1;
  const int32_t r2 = b.width * b.width;
  if (d.dx == 0 && d.dy == 0) {
    if (b.flying) {
      refresh_heights(b, b.x >> 8, b.y >> 8, nullptr);
      clip_at_ceiling(b, d);
    }
    return MOVE_FREE;
  }
  bool second = false;
  int teleports = 0;
  for (;;) {
    const int32_t a = approx_angle_to(b.x, b.y, b.x + d.dx, b.y + d.dy, 6);
    viewerTeleported = 0;
    int32_t code = check_nearby_cells(b, b.x + d.dx, b.y + d.dy, mode, r2);
    *dist_sq = lastLineDistSq;
    // Ordering the ends by x makes the line's angle independent of the direction in which the line
    // was drawn.
    const MapPoint& p = blockLine[0].x <= blockLine[1].x ? blockLine[0] : blockLine[1];
    const MapPoint& q = blockLine[0].x <= blockLine[1].x ? blockLine[1] : blockLine[0];
    const int32_t lang = approx_angle_to(p.x, p.y, q.x, q.y, 6);
    *line_angle = lang;
    if (code == MOVE_WALL || (code == MOVE_STEP && !b.flying)) {
      // Heading relative to the line, where 64 and 192 are square on. Less than 10 either side of
      // those is head-on and stops the body; a flatter approach slides. Heading 100 against a line
      // at 40 gives 60, which stops, while 70 gives 30, which slides.
      const int32_t rel = (a - lang) & 255;
      if (second || (rel > 54 && rel < 74) || (rel > 182 && rel < 202)) {
        *line_angle = rel;
        b.hitMark = static_cast<uint8_t>(code);
        if (second) {
          refresh_heights(b, (b.x + d.dx) >> 8, (b.y + d.dy) >> 8, nullptr);
          if (clip_at_ceiling(b, d) && b.z + d.dz < b.floor) d.dz = 0;
        } else {
          refresh_heights(b, b.x >> 8, b.y >> 8, nullptr);
          clip_at_ceiling(b, d);
        }
        return code;
      }
      int32_t vx, vy;
      // Replaces the step, whatever its length, by 8 units along the line and 3 across it, built
      // as if the line pointed along y and then turned to its angle. The facing turns 8 toward the
      // line's direction, so repeated frames straighten the body out.
      if (rel > 192) {
        b.facing = (b.facing + 8) & 255;
        vx = 768, vy = 2048;
      } else if (rel > 128) {
        b.facing = (b.facing - 8) & 255;
        vx = 768, vy = -2048;
      } else if (rel > 64) {
        b.facing = (b.facing + 8) & 255;
        vx = -768, vy = -2048;
      } else {
        b.facing = (b.facing - 8) & 255;
        vx = -768, vy = 2048;
      }
      rotate_vector(vx, vy, -lang);
      d.dx = vx;
      d.dy = vy;
      b.hitMark = MOVE_SLID;
      second = true;
      continue;
    }
    if (code == MOVE_SPECIAL52) {
      b.hitMark = MOVE_SPECIAL52;
      return code;
    }
    if (code == MOVE_CEILING && b.flying) {
      if (second) {
        b.hitMark = MOVE_CEILING;
        b.ceiling = blockCeiling;
        return code;
      }
      if (b.thing < 0) {
        // A body without a thing closes the gap to the ceiling only if that is under half its
        // height and smaller than the planned dz. At z 100 and height 16 under a ceiling of 112
        // the gap is -4: a planned 10 becomes -4, a planned 2 becomes 0.
        const int32_t g = blockCeiling - (b.z + b.height);
        d.dz = (std::abs(g) < b.height / 2 && std::abs(g) < std::abs(d.dz)) ? g : 0;
      } else {
        d.dz = -3;
      }
      if (b.z + d.dz < b.floor) d.dz = 0;
      b.hitMark = MOVE_CEILING;
      second = true;
      continue;
    }
    if (code == MOVE_STEP && b.flying) {
      if (second) {
        b.hitMark = MOVE_STEP;
        b.floor = blockFloor;
        b.ceiling = blockCeiling;
        return code;
      }
      if (b.thing < 0) {
        const int32_t g = blockFloor - b.z;
        d.dz = (std::abs(g) < b.height / 2 && std::abs(g) < std::abs(d.dz)) ? g : 0;
      } else {
        d.dz = 3;
      }
      if (b.z + d.dz + b.height > blockCeiling) d.dz = 0;
      b.hitMark = MOVE_STEP;
      second = true;
      continue;
    }
    // The flag is cleared at the top of each round, so this repeats only when the round just
    // tested teleported the viewer.
    if (viewerTeleported && ++teleports <= kMaxTeleportRepeats) continue;
    // A free result leaves hitMark alone, so MOVE_SLID from the first round survives. So does a
    // mark from before the call, which the caller has to clear if it reads hitMark afterwards.
    if (code) b.hitMark = static_cast<uint8_t>(code);
    int32_t special = 0;
    refresh_heights(b, (b.x + d.dx) >> 8, (b.y + d.dy) >> 8, &special);
    if (b.flying) clip_at_ceiling(b, d);
    // Lifts the body onto the floor at its destination: at z 16 with a floor of 24, dz becomes 8.
    // Liquid sectors are exempt, so a body can sink below their floor.
    if (!is_liquid_special(special) && b.z + d.dz < b.floor) d.dz = b.floor - b.z;
    if (code == MOVE_FREE || code == MOVE_DROP) {
      if (code == MOVE_DROP) {
        // Recorded only while no fall is under way, so a second ledge does not restart the
        // measure.
        if (b.fallHeight == 0) {
          b.fallHeight = b.z - blockFloor;
          b.fallStartZ = b.z;
        }
        b.floor = blockFloor;
      }
      const int32_t liquid = special == 60   ? MOVE_LIQUID60
                             : special == 61 ? MOVE_LIQUID61
                             : special == 62 ? MOVE_LIQUID62
                             : special == 66 ? MOVE_LIQUID66
                                             : 0;
      if (liquid) {
        code = liquid;
        b.hitMark = static_cast<uint8_t>(code);
      }
    }
    return code;
  }
}

// Walks a copy along the path in legs of 100 units, so only hitMark changes in the caller's body.
// A leg is shorter than a 128-unit cell, so it ends in the start cell or one next to it, where
// check_nearby_cells looks.
int32_t trace_move_path(MovingBody& body, int32_t direction, int32_t distance, int32_t mode, int32_t goal,
                        int32_t* reached) {
  MovingBody copy = body;
  int32_t done = 0, remaining = distance, ignored = 0;
  int32_t code;
  while (remaining > 100) {
    int32_t sx = 0, sy = 100 * 256;
    rotate_vector(sx, sy, -direction);
    // Spreads the climb evenly over the path: 50 up over 250 units gives 20, then 30 * 100 / 150 =
    // 20, and the last leg takes the remaining 10.
    const int32_t dz = static_cast<int32_t>(int64_t(goal - copy.z) * 100 / remaining);
    code = move_body(copy, {sx, sy, dz}, mode, &ignored);
    if (code) {
      if (reached) *reached = done + isqrt(lastLineDistSq);
      body.hitMark = copy.hitMark;
      return code;
    }
    copy.x += sx;
    copy.y += sy;
    copy.z += dz;
    done += 100;
    remaining -= 100;
  }
  int32_t sx = 0, sy = remaining * 256;
  rotate_vector(sx, sy, -direction);
  code = move_body(copy, {sx, sy, goal - copy.z}, mode, &ignored);
  // Written for a free path too, where it does not give the path's length, so look at the returned
  // code first.
  if (reached) *reached = done + isqrt(lastLineDistSq);
  body.hitMark = copy.hitMark;
  return code;
}

namespace {
// A table of this many things or fewer is read whole: the index pays only
// for many.
constexpr int32_t kScanPeak = 64;

// Whether the thing stands in the moving body's way: a solid thing with a
// picture in a sector the body's can see, not lying dead (sequence 12),
// within the two radii of the body's place and overlapping its height. r and
// top are the thing's blocking radius and top.
bool thing_blocks(const MovingBody& body, int32_t bx, int32_t by, int32_t i, int32_t* r, int32_t* top) {
  const ThingRecord& t = mythings[i];
  if (i == body.thing || !t.linked() || t.picture == -1 || t.sequence() == 12) return false;
  // Human figures block with a quarter of their width and three quarters of their height: width 40
  // and height 56 give a radius of 10 and a top 42 above z, where other things would give 20 and
  // 56.
  const bool human = thing_is_human_figure(i) != 0;
  *r = human ? t.width / 4 : t.width / 2;
  if (body.width / 2 + *r <= approx_distance(bx, by, t.x, t.y)) return false;
  *top = human ? t.z + t.height - t.height / 4 : t.z + t.height;
  if (body.z + body.height <= t.z || *top <= body.z) return false;
  return thing_is_solid(i) && sector_can_see(t.sector, body.sector);
}
}  // namespace

// Looks for the first thing in the body's way and bends delta over, under or beside it, by no more
// than length. The hit is reported in hitMark and hitThing, and the thing's kind is returned.
int32_t check_thing_blocking(MovingBody& body, MoveDelta& delta, int32_t length) {
  body.hitMark = 0;
  body.hitThing = -1;
  if (!mythings) return 0;
  const int32_t bx = body.x >> 8, by = body.y >> 8;
  const int32_t peak = thingPeak < MAX_THINGS ? thingPeak : MAX_THINGS;
  // The first thing of the table in the way, as a reading of the whole
  // table in order finds it.
  int32_t hit = -1, r = 0, top = 0;
  if (peak <= kScanPeak) {
    for (int32_t i = 0; i < peak && hit < 0; ++i)
      if (thing_blocks(body, bx, by, i, &r, &top)) hit = i;
  } else {
    // Only things filed near the body can be in its way: a thing blocks
    // within the sum of the two radii of the body's place, its radius is
    // at most half its width, and the octagonal distance is never below
    // either axis's offset.
    const int32_t reach = body.width / 2 + dv::thing_reach();
    int16_t near[MAX_THINGS];
    const int32_t n = reach > 0 ? dv::things_near(bx, by, reach, near, MAX_THINGS) : 0;
    // thing_blocks writes the radius before it has accepted the thing, so candidates use their own
    // variables and cannot spoil the values of the hit.
    int32_t hr = 0, htop = 0;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t i = near[k];
      // Keeps the lowest index whatever order the candidates come in, to agree with the plain
      // scan.
      if (i >= peak || (hit >= 0 && i > hit)) continue;
      if (thing_blocks(body, bx, by, i, &hr, &htop)) hit = i, r = hr, top = htop;
    }
  }
  if (hit < 0) return 0;
  const ThingRecord& t = mythings[hit];
  // How far the body must rise to clear the thing's top, or sink to clear its underside.
  const int32_t up = top - body.z, down = body.z + body.height - t.z;
  // Going over is chosen when it is shorter than the thing's radius. With up 10, radius 20 and
  // length 8, dz grows by 8 this time. A walker also needs a climbable thing lower than half its
  // own height.
  if (up > 0 && r > up && ((thing_can_be_climbed(hit) && body.height / 2 > up) || body.flying)) {
    if (!thing_hangs_from_ceiling(hit)) delta.dz += up < length ? up : length;
  } else if (r > down && body.flying) {
    delta.dz -= down < length ? down : length;
  } else {
    int32_t p = r < length ? r : length;
    // The side on which the thing lies, relative to the facing, sets the sign of the sideways
    // push; the push is added to the step, so the forward part remains.
    const int32_t rel = (approx_angle_to(bx, by, t.x, t.y, 6) - body.facing) & 255;
    if (rel <= 128) p = -p;
    const int32_t m = approx_angle_to(0, 0, delta.dx >> 8, delta.dy >> 8, 6);
    const int32_t f = body.facing & 255;
    const bool reverse = (f > 64 && f < 192 && delta.dy < 0) || ((f < 64 || f > 192) && delta.dy > 0);
    int32_t vx = p * 256, vy = 0;
    rotate_vector(vx, vy, reverse ? -m : m);
    delta.dx += vx;
    delta.dy += vy;
  }
  body.hitThing = hit;
  body.hitMark = MOVE_THING;
  return t.kind;
}

// Collision and moves: whether a body may step by a delta, tested against
// the linedefs of the blockmap cells around it and, on request, against the
// other things. Walls met at a glancing angle slide the body; steps, low
// ceilings, drops and liquids come back as result codes; the viewer fires
// the line specials it crosses. Moves are tested, not performed: the caller
// applies the delta the test leaves.
#pragma once
#include <cstdint>

#include "engine3d/geometry.h"

// A moving body; the viewer's state uses the same layout with its own
// fields filled in (pitch, crouching, walkThrough).
struct MovingBody {
  int32_t x, y;  // 24.8 fixed point
  int32_t z;     // foot height, map units
  int32_t facing;
  int32_t pitch;  // viewer only
  int32_t width;  // collision radius
  int32_t height;
  int32_t flying;
  int32_t crouching;  // viewer only
  int32_t thing;      // mythings slot, -1 viewer and probes
  int32_t ceiling;
  int32_t floor;
  uint8_t walkThrough;  // viewer only
  uint8_t hitMark;
  int32_t hitThing;
  int32_t sector;
  int32_t fallHeight;
  int32_t fallStartZ;
};

struct MoveDelta {
  int32_t dx, dy;  // 24.8
  int32_t dz;      // map units
};

// Result codes.
enum : int32_t {
  MOVE_FREE = 0,
  MOVE_THING = 1,  // hitMark only
  MOVE_STEP = 2,
  MOVE_WALL = 3,
  MOVE_SLID = 4,  // hitMark only
  MOVE_CEILING = 5,
  MOVE_DROP = 6,
  MOVE_LIQUID60 = 7,
  MOVE_LIQUID61 = 8,
  MOVE_LIQUID62 = 9,
  MOVE_LIQUID66 = 10,
  MOVE_SPECIAL52 = 11,
  MOVE_MONSTER_LINE = 12,
  MOVE_EXIT = 13,
};

// Move-mode bits.
enum : int32_t { MOVE_MODE_SPECIALS = 1, MOVE_MODE_MONSTER = 2 };

// Linedef flags read here.
enum : int32_t { LINE_BLOCKING = 1, LINE_BLOCK_MONSTERS = 2, LINE_CROSSED = 0x200 };

// Shared results of the last line test.
extern MapPoint blockLine[2];
extern int32_t blockCeiling;
extern int32_t blockFloor;
extern int32_t lastLineDistSq;
extern int32_t viewerTeleported;
extern int32_t lastTriplineSpecial;

// A cell's list: the word index of its first entry in levelBlockmap
// (-1 outside the blockmap).
int32_t blockmap_cell(int32_t x, int32_t y);
int32_t point_segment_distance_sq(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t check_cell_lines(MovingBody& body, int32_t mode, int32_t cell, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                         int32_t r2);
int32_t check_nearby_cells(MovingBody& body, int32_t ex, int32_t ey, int32_t mode, int32_t r2);
int32_t move_body(MovingBody& body, const MoveDelta& delta, int32_t mode, int32_t* dist_sq);
int32_t try_move(MovingBody& body, MoveDelta& delta, int32_t mode, int32_t* line_angle, int32_t* dist_sq);
int32_t trace_move_path(MovingBody& body, int32_t direction, int32_t distance, int32_t mode, int32_t goal,
                        int32_t* reached);
int32_t check_thing_blocking(MovingBody& body, MoveDelta& delta, int32_t length);

// The sector-mover operations the viewer's crossings start (they belong to
// the sector movers; see movers.h).
#include "engine3d/movers.h"

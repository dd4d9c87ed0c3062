// Read-only questions about the loaded level: which subsector and sector a
// point lies in, sector heights, specials and tags, tag searches, the
// sidedefs of a seg, segment crossing, and how bright a sector is this
// frame (with the lightning and flicker specials).
#pragma once
#include <cstdint>

// Point location. The BSP descent starts at the root (the last node) and
// takes at most one step per node, so a damaged tree cannot hold it.
int32_t find_subsector(int32_t x, int32_t y);
int32_t ssector_at(int32_t x, int32_t y);
int32_t locate_point_in_ssector(int32_t x, int32_t y, int32_t subsector, int32_t* sector, int32_t* floor,
                                int32_t* ceiling, int32_t* special, int32_t* tag);
int32_t locate_point(int32_t x, int32_t y, int32_t* sector, int32_t* floor, int32_t* ceiling, int32_t* special,
                     int32_t* tag);
int32_t sector_at(int32_t x, int32_t y);
int32_t floor_height_at(int32_t x, int32_t y);

// Sector and line queries.
int32_t get_sector_info(int32_t sector, int32_t* floor, int32_t* ceiling, int32_t* special, int32_t* tag);
int32_t sector_floor(int32_t sector);
int32_t sector_ceiling(int32_t sector);
int sector_is_water(int32_t sector);
int sector_is_liquid62(int32_t sector);
int32_t first_sector_with_tag(int32_t tag);
int32_t next_sector_with_tag(int32_t start, int32_t tag);
int32_t find_line_with_tag(int32_t tag, int32_t excluded_line);
int32_t seg_side_sector(int32_t seg, int32_t side);
int32_t seg_side_texture(int32_t seg, int32_t side, int32_t which);
void seg_side_offsets(int32_t seg, int32_t side, int32_t* xoff, int32_t* yoff);

struct MapPoint {
  int32_t x, y;
};
int turn_direction(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool segments_cross(MapPoint a1, MapPoint a2, MapPoint b1, MapPoint b2);

// Light.
extern int32_t light_clock;
int32_t sector_shade_level(int32_t sector);
void advance_light_clock();
// advance_light_clock as a frame task.
void advance_light_clock_task(int32_t user);

namespace dv {
// Forgets the lightning decision and sets the light clock (tests).
void reset_light_state(int32_t clock);
}  // namespace dv

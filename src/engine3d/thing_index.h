// The things by place, kept with the thing table: the level's map cut into
// square cells (128 units, wider only when the map spreads over more than
// 256 cells a side), each slot of the table filed in the cell of its x and
// y whenever the table places or moves it (add_thing, move_thing_to,
// reposition_thing). A thing outside the cells counts in the nearest edge
// cell. The blocking search of a moving body (check_thing_blocking) reads
// the things of the cells around the body instead of the whole table; the
// reach it searches covers the widest thing, which the index follows as
// widths are set.
#pragma once
#include <cstdint>

namespace dv {

// The table of a new level (or none): the cells from the level's vertexes,
// every slot filed again and the reach taken from the table.
void refile_things();
// The slot's x or y was set.
void file_thing(int32_t slot);
// The slot was freed.
void unfile_thing(int32_t slot);
// The index without a table (no level).
void clear_thing_index();

// The slot's width was set: the reach grows to cover it. Code that sets a
// thing's width outside the engine's own picture and scale calls (tests)
// calls this too.
void note_thing_width(int32_t slot);
// The reach taken again from the widths of the table as they stand (it only
// grows between), once a frame before the avatars move.
void settle_thing_reach();
// Half the greatest width a thing of the table has (0 at least): no thing's
// blocking radius is larger.
int32_t thing_reach();

// The slots filed in the cells that the square of half side r around
// (x, y) touches, in no particular order, at most room of them; the count.
int32_t things_near(int32_t x, int32_t y, int32_t r, int16_t* out, int32_t room);

}  // namespace dv

// The software renderer of the 3D view: one frame from camView into the
// back buffer inside the view window. The BSP tree is walked front to back;
// each subsector queues its things and then draws its segs column by column
// against the columns' open row ranges; wall pieces emit the floor and
// ceiling regions beside them as span events, which become horizontal rows
// after the walk; see-through wall columns and thing columns are queued and
// drawn back to front last.
#pragma once
#include <cstdint>

#include "engine3d/things.h"

constexpr int32_t RENDER_COLUMNS = 640;
constexpr int32_t RENDER_ROWS = 480;
constexpr int32_t CLOSED_TOP = 9999;
// Span events kept per column and frame; later ones are dropped.
constexpr int32_t SPAN_EVENTS_PER_COLUMN = 24;
// Entries of the BSP walk's explicit stack. A deeper tree (each entry is one
// level of the descent) gets a larger stack sized from the level.
constexpr int32_t WALK_STACK_ENTRIES = 200;
// The texel rows of the shade table the 3D view uses.
constexpr int32_t SHADE_DARKEST = 31;
constexpr int32_t RED_SHADE_FIRST = 35;
constexpr int32_t RED_SHADE_LAST = 66;
constexpr int32_t PLANE_NO_END = 99999;
constexpr int32_t CEILING_PLANE_BIT = 0x8000;

// Light switches of item effects, read every frame.
extern int32_t fLightBoost;
extern int32_t fRedSight;

// Per-frame column state.
extern int32_t column_closed[RENDER_COLUMNS];
extern int32_t column_top[RENDER_COLUMNS];
extern int32_t column_bottom[RENDER_COLUMNS];
extern int32_t nothing_drawn_yet;
extern int32_t no_line_recorded;
// The special line seen this frame for the use key (-1 none); kept from frame
// to frame until replaced or found invisible.
extern int32_t line_in_view;

// One frame. With a non-zero argument the automap overlay is left out.
void render_view(int32_t suppress_automap);
void render_bsp_node(int32_t node);
void render_subsector(int32_t subsector);
// False when the seg was passed over: neither of its sectors reached yet.
bool render_seg(int32_t seg);
int draw_solid_wall(int32_t seg, int32_t side);
int draw_lower_wall(int32_t seg, int32_t side);
int draw_upper_wall(int32_t seg, int32_t side);
void draw_wall_column(int32_t u, int32_t column, int32_t top, int32_t bottom, int32_t cut, int32_t step);
// Clips a view-space segment (lateral, depth) to the lens wedge in place.
int clip_to_view(int32_t& lat1, int32_t& dep1, int32_t& lat2, int32_t& dep2);

void reset_column_clip();
void mark_sector_seen(int32_t sector);
int sector_was_seen(int32_t sector);
bool any_column_open(int32_t a, int32_t b);
void close_columns(int32_t a, int32_t b);
// Clamps rows top..bottom of a column to its open range; true when at least
// two rows are left. clip_column also narrows the open range by the run.
bool clip_column(int32_t column, int32_t& top, int32_t& bottom, int32_t& cut);
bool clip_masked_column(int32_t column, int32_t& top, int32_t& bottom, int32_t& cut);
// Rows of the edge between two projected points for columns x0 .. x1 - 1
// (x0 < x1); columns outside 0..639 are not written.
void rasterize_edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* rows);

// Operates the recorded special line when the viewer is within reach
// (greatest squared distance: 10000 for the use key).
void use_line_in_view(int32_t greatest_sq);
int32_t seg_distance_sq(int32_t seg, int32_t x, int32_t y);

// ---- floors, ceilings, spans and sky ----
struct SpanEvent {
  int16_t top, bottom, plane, start;
};
static_assert(sizeof(SpanEvent) == 8, "a span event is four int16");
extern SpanEvent span_events[RENDER_COLUMNS][SPAN_EVENTS_PER_COLUMN];
extern int32_t span_counts[RENDER_COLUMNS];
extern int16_t row_distance[960];
extern int32_t row_offsets[490];

void alloc_span_buffers();
void reset_spans();
void build_row_distances();
void add_span_start(int32_t x, int32_t a, int32_t b, int32_t plane);
void add_span_end(int32_t x, int32_t a, int32_t b, int32_t plane);
// Region emission of one wall piece, left to right, then close_plane_run.
void emit_floor_column(int32_t x, int32_t row, int32_t sector);
void emit_ceiling_column(int32_t x, int32_t row, int32_t sector);
void close_plane_run();
// The open plane of a two-sided line (4 floor, 5 ceiling) between the
// clipped view-space ends, seen from the near sector.
int draw_open_plane(int32_t which, int32_t lat1, int32_t dep1, int32_t lat2, int32_t dep2, int32_t sector);
void draw_planes();
void draw_plane_run(int32_t row);
// The leftmost and rightmost columns a frame's walls, floors, ceilings and
// sky drew in; fill_columns_beside_the_lens repeats them into the window's
// columns beyond.
void note_columns_drawn(int32_t x0, int32_t x1);
void sky_column(int32_t x, int32_t bottom, int32_t top);
void sky_row(int32_t x0, int32_t row, int32_t x1);

// ---- thing sprites ----
void reset_thing_draw_flags();
void project_subsector_things(int32_t subsector);
void project_thing(int32_t slot);
void draw_masked_columns();
void draw_masked_column(int16_t picture, int32_t c, int32_t x, int32_t top, int32_t bottom, int32_t cut, int32_t v,
                        int32_t shade);
// Queues one column; false when the queue is full.
bool queue_masked_column(const MaskedColumn& column);

namespace dv {
// The rotation (0..4) and mirroring a thing facing `facing` shows when seen
// from bearing `toward` (the angle from the thing to the camera).
void thing_rotation(int32_t facing, int32_t toward, int32_t* rotation, int32_t* mirror);
// Forgets the per-frame and remembered state (tests, level changes).
void reset_renderer();
// The outdoor row offsets are drawn anew at the next frame.
void reset_renderer_offsets();
}  // namespace dv

// The frame, the BSP walk, wall pieces and their columns, column clipping
// and the use key's line.
#include "engine3d/render.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine3d/automap.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/shade.h"
#include "engine3d/textures.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/seams.h"
#include "platform/timers.h"

int32_t fLightBoost = 0;
int32_t fRedSight = 0;

int32_t column_closed[RENDER_COLUMNS];
int32_t column_top[RENDER_COLUMNS];
int32_t column_bottom[RENDER_COLUMNS];
int32_t nothing_drawn_yet = 1;
int32_t no_line_recorded = 1;
int32_t line_in_view = -1;

namespace {

// Sectors reached this frame, one flag each, sized from the level.
std::vector<uint8_t> g_sector_seen;
// The walk's stack: (node, state) pairs.
struct WalkEntry {
  int32_t node;
  int32_t state;  // 1 near child done, 2 both done
};
std::vector<WalkEntry> g_walk_stack;

int32_t g_cam_x = 0, g_cam_y = 0;

// The wall piece being drawn.
struct WallState {
  const uint8_t* pixels = nullptr;
  int16_t picture = -1;
  int32_t height = 0, width = 0;
  int32_t scale = 5;  // the texture's scale kind, 0 read as 5
  int32_t xoff = 0, yoff = 0, anchor = 0, wallHeight = 0;
  int32_t unpeg = 0;
  int32_t S = 0, A = 0, L = 0, G = 0;
  int32_t rowMin = 0, rowMax = SHADE_DARKEST;
  int32_t kind = TEX_PLAIN;
  // What every column of the piece shares: the texture's start row in 16.16
  // (the offset and the pegging, before the column's own cut), the mask of
  // a row position, and the column mask of a power-of-two width (0 else).
  uint32_t vstart = 0, vmask = 0;
  int32_t umask = 0;
};
WallState g_wall;

// The clipped view-space ends of the seg being drawn and its texture mapping.
struct SegView {
  int32_t lat1, dep1, lat2, dep2;  // clipped
  int32_t d0;                      // from the unclipped start to the clipped start
  int32_t offset;                  // texture offset along the line
  int32_t length;                  // clipped length
};
SegView g_seg;

int32_t g_rows_bottom[RENDER_COLUMNS + 1];
int32_t g_rows_top[RENDER_COLUMNS + 1];

int32_t view_top() { return ViewRect.y; }
int32_t view_bottom() { return ViewRect.y + ViewRect.height; }

// A light offset of three signed bits, times 2.
int32_t line_light(int32_t flags, int shift) {
  int32_t v = (static_cast<uint16_t>(flags) >> shift) & 7;
  if (v >= 4) v -= 8;
  return v * 2;
}

void set_shade_terms(int32_t sector, int32_t flags, int light_shift, int32_t axis) {
  WallState& w = g_wall;
  w.S = sector_shade_level(sector);
  w.A = axis;
  w.L = line_light(flags, light_shift);
  w.G = fLightBoost ? -16 : 0;
  if (fRedSight && w.S + w.G > 16) {
    w.rowMin = RED_SHADE_FIRST;
    w.rowMax = RED_SHADE_LAST;
    w.G += 35;
  } else {
    w.rowMin = 0;
    w.rowMax = SHADE_DARKEST;
  }
}

// Which wall piece: solid (middle), lower or upper.
enum PieceKind { PIECE_SOLID, PIECE_LOWER, PIECE_UPPER };

int draw_wall_piece(PieceKind piece, int32_t seg, int32_t side, int32_t wall_sector, int32_t near_sector,
                    int32_t far_sector) {
  const LevelSeg& sg = levelSegs[seg];
  const LevelLinedef& line = levelLinedefs[sg.linedef];
  const int32_t eye = camView.z;
  int32_t bottom, top, anchor;
  if (piece == PIECE_SOLID) {
    bottom = sector_floor(wall_sector);
    top = sector_ceiling(wall_sector);
    if (top < bottom) std::swap(top, bottom);
    anchor = top;
  } else if (piece == PIECE_LOWER) {
    bottom = sector_floor(near_sector);
    top = sector_floor(far_sector);
    if (top < bottom) std::swap(top, bottom);
    anchor = top;
  } else {
    bottom = sector_ceiling(far_sector);
    top = sector_ceiling(near_sector);
    if (top < bottom) std::swap(top, bottom);
    anchor = top;
  }
  const int32_t wall_height = top - bottom;

  // Bottom rows.
  int32_t xa = g_seg.lat1, ya = g_seg.dep1, xb = g_seg.lat2, yb = g_seg.dep2;
  project_point(xa, ya, eye - bottom);
  project_point(xb, yb, eye - bottom);
  if (!any_column_open(xa, xb)) return 0;

  // Texture.
  const int32_t which = piece == PIECE_SOLID ? 2 : piece == PIECE_LOWER ? 1 : 3;
  int32_t tex = seg_side_texture(seg, side, which);
  if (tex < 0 || tex >= cntTextures) tex = 0;
  const TextureEntry& e = TextureCache[tex];
  int32_t xoff = 0, yoff = 0;
  seg_side_offsets(seg, side, &xoff, &yoff);
  WallState& w = g_wall;
  w.kind = cntTextures > 0 ? int32_t(e.kind) : int32_t(TEX_PLAIN);
  w.pixels = nullptr;
  w.picture = -1;
  w.width = w.height = 0;
  w.scale = 5;
  if (w.kind != TEX_SKY && cntTextures > 0) {
    const uint8_t* p = static_cast<const uint8_t*>(MemDeref(e.picture));
    w.pixels = p ? p + sizeof(BitmapHeader) : nullptr;
    w.picture = e.picture;
    w.width = e.width;
    w.height = e.height;
    w.scale = e.scaleKind;
  }
  const int32_t k = w.scale;
  w.xoff = xoff;
  w.yoff = yoff;
  w.anchor = anchor;
  w.wallHeight = wall_height;
  if (k != 0 && k != 5) {
    w.xoff = xoff * k / 5;
    w.yoff = yoff * k / 5;
    w.anchor = anchor * k / 5;
    w.wallHeight = wall_height * k / 5;
  }
  if (w.width > 0)
    while (w.xoff < 0) w.xoff += w.width;
  w.unpeg = piece == PIECE_SOLID ? 0 : piece == PIECE_LOWER ? int32_t(line.flags & 16) : int32_t(line.flags & 8);
  if (w.width > 0 && w.height > 0) {
    const uint32_t h = static_cast<uint32_t>(w.height);
    w.vstart = static_cast<uint32_t>(w.yoff) << 16;
    if (w.unpeg == 0)
      w.vstart += (h - static_cast<uint32_t>(((w.anchor % w.height) + w.height) % w.height)) << 16;
    else if (w.unpeg == 8)
      w.vstart += (h - static_cast<uint32_t>(((w.wallHeight % w.height) + w.height) % w.height)) << 16;
    w.vmask = (h << 16) - 1;
    w.umask = (w.width & (w.width - 1)) == 0 ? w.width - 1 : 0;
  }

  // Top rows and the edges.
  int32_t ta = g_seg.lat1, tya = g_seg.dep1, tb = g_seg.lat2, tyb = g_seg.dep2;
  project_point(ta, tya, eye - top);
  project_point(tb, tyb, eye - top);
  if (xa > xb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    std::swap(tya, tyb);
  }
  const int32_t columns = xb - xa;
  if (columns <= 0) return 0;
  rasterize_edge(xa, ya, xb, yb, g_rows_bottom);
  rasterize_edge(xa, tya, xb, tyb, g_rows_top);

  // Texture u, affine across the columns.
  const int32_t ks = k == 0 ? 5 : k;
  const int64_t along = int64_t(g_seg.d0) + g_seg.offset;
  const int64_t u0 = along * ks * 65536 / 5;
  const int64_t du = int64_t(g_seg.length) * ks * 65536 / (int64_t(columns) * 5);

  // Shade terms.
  const bool from_left = side == 1;
  const int light_shift = piece == PIECE_SOLID || !from_left ? 13 : 10;
  const int32_t v1 = levelVertexes[sg.v1].x, w1 = levelVertexes[sg.v1].y;
  const int32_t v2 = levelVertexes[sg.v2].x, w2 = levelVertexes[sg.v2].y;
  const int32_t axis = std::abs(w2 - w1) < std::abs(v2 - v1) ? 5 : 0;
  set_shade_terms(piece == PIECE_SOLID ? wall_sector : near_sector, line.flags, light_shift, axis);

  // Span events beside the piece; they narrow the open ranges first.
  if (piece == PIECE_SOLID || piece == PIECE_UPPER) {
    const int32_t s = piece == PIECE_SOLID ? wall_sector : near_sector;
    for (int32_t x = xa; x < xb; ++x) emit_ceiling_column(x, g_rows_top[x - xa], s);
    close_plane_run();
  }
  if (piece == PIECE_SOLID || piece == PIECE_LOWER) {
    const int32_t s = piece == PIECE_SOLID ? wall_sector : near_sector;
    for (int32_t x = xa; x < xb; ++x) emit_floor_column(x, g_rows_bottom[x - xa], s);
    close_plane_run();
  }

  // Columns.
  const bool see_through = w.kind == TEX_TRANSPARENT;
  int64_t u = u0;
  for (int32_t x = xa; x < xb; ++x, u += du) {
    if (x < 0 || x >= RENDER_COLUMNS) continue;
    const int32_t t = g_rows_top[x - xa], b = g_rows_bottom[x - xa];
    int32_t ct = t, cb = b, cut = 0;
    if (w.kind == TEX_SKY) {
      if (clip_column(x, ct, cb, cut)) sky_column(x, cb, ct);
      continue;
    }
    if (see_through) {
      if (!clip_masked_column(x, ct, cb, cut) || b <= t) continue;
      int32_t r = w.S + w.A + w.L;
      const int32_t step15 = static_cast<int32_t>((int64_t(w.wallHeight) << 15) / (b - t));
      if (w.S != 0) r += (static_cast<int32_t>((int64_t(w.wallHeight) << 16) / (b - t))) >> (fFullRes ? 15 : 16);
      if (r > SHADE_DARKEST) r = SHADE_DARKEST;
      if (fLightBoost) r -= 16;
      if (r < 0) r = 0;
      if (fRedSight && r > 16) r += 35;
      // The column wraps at width - 1; a texture one column wide has only
      // column 0.
      const int32_t uc = static_cast<int32_t>(u >> 16);
      const int32_t c = w.width > 1 ? ((uc % (w.width - 1)) + (w.width - 1)) % (w.width - 1) : 0;
      MaskedColumn m{w.picture, static_cast<int16_t>(r), c, x, ct, cb, cut, step15};
      if (!queue_masked_column(m)) return 0;
      continue;
    }
    if (!clip_column(x, ct, cb, cut) || b <= t) continue;
    const int32_t step = static_cast<int32_t>((int64_t(w.wallHeight) << 16) / (b - t));
    draw_wall_column(static_cast<int32_t>(u >> 16), x, ct, cb, cut, step);
  }
  if (piece == PIECE_SOLID && !see_through) close_columns(xa, xb);
  return 1;
}

// The texture offset along the line of the seg as seen from `side`.
int32_t seg_texture_offset(int32_t seg, int32_t side) {
  const LevelSeg& sg = levelSegs[seg];
  if (side == sg.side) return sg.offset;
  const LevelLinedef& l = levelLinedefs[sg.linedef];
  const LevelVertex& a = levelVertexes[l.v1];
  const LevelVertex& b = levelVertexes[l.v2];
  const LevelVertex& p = levelVertexes[sg.v1];
  const LevelVertex& q = levelVertexes[sg.v2];
  const int32_t o = exact_distance(a.x, a.y, b.x, b.y) - (exact_distance(p.x, p.y, q.x, q.y) + sg.offset);
  return o < 0 ? 0 : o;
}

}  // namespace

// ---- column clipping ----

void reset_column_clip() {
  const int32_t t = view_top(), b = view_bottom();
  for (int32_t i = 0; i < RENDER_COLUMNS; ++i) {
    column_closed[i] = 0;
    column_top[i] = t;
    column_bottom[i] = b;
  }
}

void mark_sector_seen(int32_t sector) {
  if (sector >= 0 && static_cast<size_t>(sector) < g_sector_seen.size()) g_sector_seen[sector] = 1;
}

int sector_was_seen(int32_t sector) {
  return sector >= 0 && static_cast<size_t>(sector) < g_sector_seen.size() && g_sector_seen[sector];
}

bool any_column_open(int32_t a, int32_t b) {
  const int32_t lo = std::max(0, std::min(a, b));
  const int32_t hi = std::min(RENDER_COLUMNS, std::max(a, b));
  for (int32_t i = lo; i < hi; ++i)
    if (!column_closed[i]) return true;
  return false;
}

void close_columns(int32_t a, int32_t b) {
  const int32_t lo = std::max(0, std::min(a, b));
  const int32_t hi = std::min(RENDER_COLUMNS, std::max(a, b));
  for (int32_t i = lo; i < hi; ++i) {
    column_closed[i] = 1;
    column_top[i] = CLOSED_TOP;
    column_bottom[i] = 0;
  }
}

bool clip_masked_column(int32_t column, int32_t& top, int32_t& bottom, int32_t& cut) {
  if (column < 0 || column >= RENDER_COLUMNS) return false;
  const int32_t ct = column_top[column], cb = column_bottom[column];
  if (ct >= top) {
    cut = ct - top;
    top = ct;
  } else {
    cut = 0;
  }
  if (cb <= bottom) bottom = cb;
  return top < bottom;
}

bool clip_column(int32_t column, int32_t& top, int32_t& bottom, int32_t& cut) {
  if (column < 0 || column >= RENDER_COLUMNS) return false;
  const int32_t ct = column_top[column], cb = column_bottom[column];
  const bool from_top = ct >= top, to_bottom = cb <= bottom;
  if (!clip_masked_column(column, top, bottom, cut)) return false;
  if (from_top) column_top[column] = bottom + 1;
  if (to_bottom) column_bottom[column] = top - 1;
  return true;
}

void rasterize_edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* rows) {
  const int32_t n = x1 - x0;
  if (n <= 0) return;
  const int64_t step = (int64_t(y1 - y0) << 16) / n;
  int64_t y = int64_t(y0) << 16;
  for (int32_t i = 0; i < n; ++i, y += step) rows[i] = static_cast<int32_t>(y >> 16);
}

// ---- the view-space clip ----

int clip_to_view(int32_t& lat1, int32_t& dep1, int32_t& lat2, int32_t& dep2) {
  const int64_t f = viewWindow.lens_factor;
  int64_t X1 = f * lat1, Y1 = 4 * int64_t(dep1), X2 = f * lat2, Y2 = 4 * int64_t(dep2);
  auto bits = [](int64_t X, int64_t Y) {
    int b = 0;
    if (Y < X) b |= 2;
    if (Y < -X) b |= 1;
    if (Y < 0 && b == 0) b = 3;
    return b;
  };
  for (int pass = 0; pass < 16; ++pass) {
    const int b1 = bits(X1, Y1), b2 = bits(X2, Y2);
    if (b1 == 0 && b2 == 0) return 1;
    if ((b1 & b2) != 0 || (Y1 < 0 && Y2 < 0)) return 0;
    if (b1 & 1) {
      const int64_t D = (X1 - X2) - (Y2 - Y1);
      if (D == 0) return 0;
      Y1 = Y1 + (Y2 - Y1) * (X1 + Y1) / D;
      X1 = -Y1;
    }
    if (b1 & 2) {
      const int64_t D = (X2 - X1) - (Y2 - Y1);
      if (D == 0) return 0;
      Y1 = Y1 + (Y2 - Y1) * (Y1 - X1) / D;
      X1 = Y1;
    }
    if (b2 & 1) {
      const int64_t D = (X1 - X2) - (Y2 - Y1);
      if (D == 0) return 0;
      Y2 = Y1 + (Y2 - Y1) * (X1 + Y1) / D;
      X2 = -Y2;
    }
    if (b2 & 2) {
      const int64_t D = (X2 - X1) - (Y2 - Y1);
      if (D == 0) return 0;
      Y2 = Y1 + (Y2 - Y1) * (Y1 - X1) / D;
      X2 = Y2;
    }
    if (Y1 >= 0 && Y2 >= 0) {
      lat1 = dv::clamp32(X1 / f);
      dep1 = dv::clamp32(Y1 / 4);
      lat2 = dv::clamp32(X2 / f);
      dep2 = dv::clamp32(Y2 / 4);
      return 1;
    }
  }
  return 0;
}

// ---- wall columns ----

namespace {
// `count` rows of a wall column down from dst, through the shade row when
// Shaded: row i shows texel v_i >> 16, v_0 = v and v_{i+1} = (v_i + dv) &
// mask. For a texture of a power-of-two height the mask takes the sum modulo
// a power of two, so v_i = (v + i * dv) & mask and the rows' texel numbers
// are worked out 16 at a time (in vector registers) before they are fetched.
template <bool Shaded>
void wall_run(uint8_t* dst, int32_t count, const uint8_t* texels, const uint8_t* shade, uint32_t v, uint32_t dv,
              uint32_t mask, bool power_of_two) {
  int32_t i = 0;
  if (power_of_two) {
    constexpr int kChunk = 16;
    uint32_t steps[kChunk], idx[kChunk];
    for (int j = 0; j < kChunk; ++j) steps[j] = static_cast<uint32_t>(j) * dv;
    for (; i + kChunk <= count; i += kChunk, dst += kChunk * SCREEN_W) {
      for (int j = 0; j < kChunk; ++j) idx[j] = ((v + steps[j]) & mask) >> 16;
#pragma GCC unroll 16
      for (int j = 0; j < kChunk; ++j) dst[j * SCREEN_W] = Shaded ? shade[texels[idx[j]]] : texels[idx[j]];
      v = (v + kChunk * dv) & mask;
    }
  }
  for (; i < count; ++i, dst += SCREEN_W, v = (v + dv) & mask) *dst = Shaded ? shade[texels[v >> 16]] : texels[v >> 16];
}
}  // namespace

namespace {
int32_t g_drawn_first = RENDER_COLUMNS, g_drawn_last = -1;
}  // namespace

void note_columns_drawn(int32_t x0, int32_t x1) {
  g_drawn_first = std::min(g_drawn_first, x0);
  g_drawn_last = std::max(g_drawn_last, x1);
}

void draw_wall_column(int32_t u, int32_t column, int32_t top, int32_t bottom, int32_t cut, int32_t step) {
  if (column < 0 || column >= RENDER_COLUMNS) return;
  note_columns_drawn(column, column);
  const WallState& w = g_wall;
  int32_t r = w.S + w.A + w.L + w.G;
  if (w.S != 0) r += step >> (fFullRes ? 15 : 16);
  r = std::clamp(r, w.rowMin, w.rowMax);
  if (top < 0) top = 0;
  if (bottom > RENDER_ROWS - 1) bottom = RENDER_ROWS - 1;
  uint8_t* dst = BackBuffer + column;
  if (r == w.rowMax) {
    for (int32_t y = top; y <= bottom; ++y) dst[y * SCREEN_W] = 1;
    return;
  }
  if (!w.pixels || w.width <= 0 || w.height <= 0) return;
  // The width's wrap: for a power of two the low bits give the same column
  // as the modulo would for any sign.
  const int32_t c = w.umask != 0 || w.width == 1 ? (u + w.xoff) & w.umask : ((u + w.xoff) % w.width + w.width) % w.width;
  const uint8_t* texels = w.pixels + int64_t(c) * w.height;
  const uint32_t mask = w.vmask;
  const uint32_t dv = static_cast<uint32_t>(step);
  uint32_t v = (static_cast<uint32_t>(cut) * dv + w.vstart) & mask;
  if (top > bottom) return;
  const bool power_of_two = (w.height & (w.height - 1)) == 0;
  if (r == 0)
    wall_run<false>(dst + top * SCREEN_W, bottom - top + 1, texels, nullptr, v, dv, mask, power_of_two);
  else
    wall_run<true>(dst + top * SCREEN_W, bottom - top + 1, texels, ShadeTableData + r * 256, v, dv, mask, power_of_two);
}

int draw_solid_wall(int32_t seg, int32_t side) {
  const LevelLinedef& l = levelLinedefs[levelSegs[seg].linedef];
  const int32_t right = levelSidedefs[l.right].sector;
  int32_t wall = right;
  int32_t near = right, far = right;
  if (l.left >= 0 && l.left < numSidedefs) {
    const int32_t left = levelSidedefs[l.left].sector;
    near = side == 1 ? left : right;
    far = side == 1 ? right : left;
    wall = far;
  }
  return draw_wall_piece(PIECE_SOLID, seg, side, wall, near, far);
}

namespace {
void near_far(int32_t seg, int32_t side, int32_t& near, int32_t& far) {
  const LevelLinedef& l = levelLinedefs[levelSegs[seg].linedef];
  const int32_t right = levelSidedefs[l.right].sector;
  const int32_t left = l.left >= 0 && l.left < numSidedefs ? levelSidedefs[l.left].sector : right;
  near = side == 1 ? left : right;
  far = side == 1 ? right : left;
}
}  // namespace

int draw_lower_wall(int32_t seg, int32_t side) {
  int32_t near, far;
  near_far(seg, side, near, far);
  return draw_wall_piece(PIECE_LOWER, seg, side, near, near, far);
}

int draw_upper_wall(int32_t seg, int32_t side) {
  int32_t near, far;
  near_far(seg, side, near, far);
  return draw_wall_piece(PIECE_UPPER, seg, side, near, near, far);
}

// ---- the walk ----

bool render_seg(int32_t seg) {
  const LevelSeg& sg = levelSegs[seg];
  LevelLinedef& line = levelLinedefs[sg.linedef];
  const int32_t R = levelSidedefs[line.right].sector;
  const bool two_sided = line.left >= 0 && line.left < numSidedefs;
  const int32_t Lsec = two_sided ? levelSidedefs[line.left].sector : -1;
  if (!nothing_drawn_yet && !sector_was_seen(R) && !(two_sided && sector_was_seen(Lsec))) return false;
  if (line.special != 0 && (no_line_recorded || nothing_drawn_yet)) {
    line_in_view = seg;
    no_line_recorded = 0;
  }
  const LevelVertex& a = levelVertexes[sg.v1];
  const LevelVertex& b = levelVertexes[sg.v2];
  g_cam_x = camView.x >> 8;
  g_cam_y = camView.y >> 8;
  const int side =
      sg.side == 0 ? line_side(a.x, a.y, b.x, b.y, g_cam_x, g_cam_y) : line_side(b.x, b.y, a.x, a.y, g_cam_x, g_cam_y);
  // The end on the screen's left comes first: seen from behind, the seg's
  // ends swap and the texture runs from the line's other end.
  const LevelVertex& s = side == sg.side ? a : b;
  const LevelVertex& e = side == sg.side ? b : a;
  int32_t x1 = s.x, y1 = s.y, x2 = e.x, y2 = e.y;
  to_view_relative(x1, y1);
  rotate_to_view(x1, y1);
  to_view_relative(x2, y2);
  rotate_to_view(x2, y2);
  const int32_t ux = x1, uy = y1;
  if (clip_to_view(x1, y1, x2, y2)) {
    g_seg = {
        x1, y1, x2, y2, exact_distance(ux, uy, x1, y1), seg_texture_offset(seg, side), exact_distance(x1, y1, x2, y2)};
    if (two_sided) {
      const int32_t near = side == 1 ? Lsec : R, far = side == 1 ? R : Lsec;
      // A line seen edge-on (the camera stands on it or on its extension)
      // covers no column, so no piece of it reports a draw; it hides
      // nothing either, and the sector beyond must still count as reached,
      // or everything behind it is left out of the frame.
      {
        int32_t ca = x1, da = y1, cb = x2, db = y2;
        project_point(ca, da, 0);
        project_point(cb, db, 0);
        if (ca == cb) {
          mark_sector_seen(near);
          mark_sector_seen(far);
        }
      }
      int got;
      if (sector_floor(near) < sector_floor(far))
        got = draw_lower_wall(seg, side);
      else
        got = draw_open_plane(4, x1, y1, x2, y2, near);
      if (got) {
        mark_sector_seen(far);
        mark_sector_seen(near);
        line.flags = static_cast<int16_t>(line.flags | 0x100);
        nothing_drawn_yet = 0;
      }
      const bool upper = sector_ceiling(far) < sector_ceiling(near);
      got = upper ? draw_upper_wall(seg, side) : draw_open_plane(5, x1, y1, x2, y2, near);
      if (got) {
        mark_sector_seen(far);
        mark_sector_seen(near);
        nothing_drawn_yet = 0;
        if (upper) line.flags = static_cast<int16_t>(line.flags | 0x100);
      }
      const int32_t T = seg_side_texture(seg, side, 2);
      if (T == 0) return true;
      const bool see_through = T > 0 && T < cntTextures && TextureCache[T].kind == TEX_TRANSPARENT;
      if (see_through && sg.side == 1) return true;
      if (draw_solid_wall(seg, side)) {
        mark_sector_seen(far);
        line.flags = static_cast<int16_t>(line.flags | 0x100);
        if (see_through) mark_sector_seen(near);
        nothing_drawn_yet = 0;
      }
      return true;
    }
    if (side == 0) {
      if (draw_solid_wall(seg, side)) {
        mark_sector_seen(R);
        line.flags = static_cast<int16_t>(line.flags | 0x100);
        nothing_drawn_yet = 0;
      }
      return true;
    }
  }
  if (line_in_view == seg) {
    line_in_view = -1;
    no_line_recorded = 1;
  }
  return true;
}

void render_subsector(int32_t subsector) {
  if (subsector < 0 || subsector >= numSsectors) return;
  project_subsector_things(subsector);
  const LevelSsector& ss = levelSsectors[subsector];
  for (int32_t i = 0; i < ss.count; ++i) {
    const int32_t seg = ss.first + i;
    if (seg < 0 || seg >= numSegs) break;
    const int32_t partner = seg_partner ? seg_partner[seg] : -1;
    if (partner < 0 || partner >= numSegs) {
      render_seg(seg);
    } else if (!seg_drawn[partner]) {
      // A seg passed over because neither of its sectors has been reached
      // yet leaves the wall to its partner, which may reach it later in the
      // walk.
      if (render_seg(seg)) {
        seg_drawn[seg] = 1;
        seg_drawn[partner] = 1;
      }
    }
  }
}

void render_bsp_node(int32_t node) {
  if (node & NF_SUBSECTOR) {
    render_subsector(node & ~NF_SUBSECTOR);
    return;
  }
  if (node < 0 || node >= numNodes) return;
  // A balanced tree needs far fewer than 200 entries; a degenerate one can
  // need one per node, which the stack then gets.
  const size_t room = std::max<size_t>(WALK_STACK_ENTRIES, static_cast<size_t>(numNodes) + 1);
  if (g_walk_stack.size() < room) g_walk_stack.resize(room);
  size_t depth = 0;
  int32_t cur = node;
  // Each node is entered once per frame; a damaged tree that loops is held
  // by the count.
  int64_t budget = int64_t(numNodes) * 2 + 2;
  for (;;) {
    if (--budget < 0) return;
    const LevelNode& n = levelNodes[cur];
    const int left = node_side(cur, g_cam_x, g_cam_y);
    const int32_t near = left ? n.left : n.right;
    const int32_t far = left ? n.right : n.left;
    int32_t next = -1;
    if (near & NF_SUBSECTOR) {
      render_subsector(near & ~NF_SUBSECTOR);
    } else if (near >= 0 && near < numNodes && depth < g_walk_stack.size()) {
      g_walk_stack[depth++] = {cur, 1};
      next = near;
    }
    if (next < 0) {
      // Near side done: the far child.
      if (far & NF_SUBSECTOR) {
        render_subsector(far & ~NF_SUBSECTOR);
      } else if (far >= 0 && far < numNodes && depth < g_walk_stack.size()) {
        g_walk_stack[depth++] = {cur, 2};
        next = far;
      }
    }
    while (next < 0) {
      if (depth == 0) return;
      WalkEntry& top = g_walk_stack[depth - 1];
      if (top.state == 2) {
        --depth;
        continue;
      }
      top.state = 2;
      const LevelNode& pn = levelNodes[top.node];
      const int pl = node_side(top.node, g_cam_x, g_cam_y);
      const int32_t pf = pl ? pn.right : pn.left;
      if (pf & NF_SUBSECTOR) {
        render_subsector(pf & ~NF_SUBSECTOR);
      } else if (pf >= 0 && pf < numNodes && depth < g_walk_stack.size()) {
        next = pf;
      }
    }
    cur = next;
  }
}

// The lens spans the columns centre - focal .. centre + focal - 1, the
// view's clipping no more than half the window's width either side of the
// centre, and the frame's walls, floors and sky may stop a column or two
// short of that (a field battle's lens, three times the window's width,
// leaves its outermost columns to the clipping's rounding); the columns of
// the window beyond what was drawn get the outermost drawn column repeated,
// so that no column of the view keeps what the back buffer held before.
static void fill_columns_beside_the_lens() {
  const int32_t half = std::min<int32_t>(viewLens.focal, ViewRect.width / 2);
  const int32_t first = std::max({viewLens.centreX - half, ViewRect.x, g_drawn_first});
  const int32_t last = std::min({viewLens.centreX + half - 1, ViewRect.x + ViewRect.width - 1, g_drawn_last});
  const int32_t top = std::max<int32_t>(ViewRect.y, 0);
  const int32_t bottom = std::min<int32_t>(ViewRect.y + ViewRect.height, SCREEN_H - 1);
  if (first > last || top > bottom) return;
  auto copy_column = [&](int32_t from, int32_t to) {
    if (to < 0 || to >= SCREEN_W) return;
    for (int32_t y = top; y <= bottom; ++y) BackBuffer[y * SCREEN_W + to] = BackBuffer[y * SCREEN_W + from];
  };
  for (int32_t c = ViewRect.x; c < first; ++c) copy_column(first, c);
  for (int32_t c = last + 1; c < ViewRect.x + ViewRect.width; ++c) copy_column(last, c);
}

void render_view(int32_t suppress_automap) {
  if (!level_loaded || (numNodes <= 0 && numSsectors <= 0)) return;
  for (int32_t i = 0; i < cntTextures; ++i)
    if (TextureCache[i].animSource > 0 && !MemIsBad(TextureCache[i].animSource)) animate_flat(i);
  update_view_trig();
  g_cam_x = camView.x >> 8;
  g_cam_y = camView.y >> 8;
  if (g_sector_seen.size() != static_cast<size_t>(numSectors)) g_sector_seen.assign(numSectors, 0);
  std::fill(g_sector_seen.begin(), g_sector_seen.end(), 0);
  reset_column_clip();
  g_drawn_first = RENDER_COLUMNS;
  g_drawn_last = -1;
  reset_spans();
  reset_thing_draw_flags();
  if (seg_drawn) std::memset(seg_drawn, 0, sizeof(int32_t) * static_cast<size_t>(numSegs));
  service_timers();
  nothing_drawn_yet = 1;
  no_line_recorded = 1;
  if (numNodes > 0)
    render_bsp_node(numNodes - 1);
  else
    render_subsector(0);
  service_timers();
  draw_planes();
  draw_masked_columns();
  fill_columns_beside_the_lens();
  service_timers();
  if (!suppress_automap && automap_shown()) {
    // The map's window over the view's lower right quarter, from the view
    // window of the resolution in force (full screen, draw_automap takes the
    // whole view area instead).
    const int32_t W = ViewRect.width, H = ViewRect.height;
    const int32_t d = fFullRes ? 12 : 6, s = fFullRes ? 4 : 2;
    draw_automap(W + ViewRect.x - W / 2 - d, H + ViewRect.y - H / 2 - d, W / 2 + s, H / 2 + s);
  }
}

// ---- the use key ----

int32_t seg_distance_sq(int32_t seg, int32_t x, int32_t y) {
  const LevelSeg& s = levelSegs[seg];
  const LevelVertex& a = levelVertexes[s.v1];
  const LevelVertex& b = levelVertexes[s.v2];
  return point_segment_distance_sq(x, y, a.x, a.y, b.x, b.y);
}

void use_line_in_view(int32_t greatest_sq) {
  if (line_in_view < 0 || line_in_view >= numSegs || !level_loaded) return;
  const int32_t seg = line_in_view;
  if (seg_distance_sq(seg, viewer.body.x >> 8, viewer.body.y >> 8) > greatest_sq) return;
  const int32_t ld = levelSegs[seg].linedef;
  const LevelLinedef& l = levelLinedefs[ld];
  const int32_t sp = l.special & 0x7FFF;
  switch (sp) {
    case 1:
    case 26:
    case 27:
    case 118:
    case 120:
    case 121:
    case 122:
    case 130:
    case 131:
    case 132:
    case 140:
    case 141:
    case 142:
    case 150: use_door_line(seg, sp); return;
    case 8:
    case 9: operate_tagged_ceilings(ld, l.tag, sp); return;
    case 13:
    case 14:
    case 17:
    case 18: operate_tagged_lifts(ld, l.tag, sp); return;
    case 29:
    case 30: operate_tagged_doors(ld, l.tag, sp); return;
    case 40:
    case 42:
    case 58:
    case 59: operate_tagged_floors(ld, l.tag, sp); return;
    case 151:
    case 152: show_line_message(sp); return;
    case 39: {
      int32_t target = 0;
      for (int32_t i = 0; i < numSectors; ++i)
        if (levelSectors[i].tag == l.tag) {
          target = i;
          break;
        }
      teleport_to_tag(target);
      return;
    }
    default:
      if (sp >= 60 && sp <= 89) use_door_line(seg, sp);
      return;
  }
}

namespace dv {
void reset_renderer() {
  line_in_view = -1;
  nothing_drawn_yet = 1;
  no_line_recorded = 1;
  fLightBoost = fRedSight = 0;
  g_sector_seen.clear();
}
}  // namespace dv

// Floors, ceilings and sky: the span events the wall pieces emit, their
// merging into horizontal runs per row, the perspective flat rows, the
// outdoor straight copy and the sky panorama.
#include <algorithm>
#include <cstring>

#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/render.h"
#include "engine3d/shade.h"
#include "engine3d/textures.h"
#include "engine3d/view_window.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/view_random.h"
#include "platform/seams.h"

// Turns the floor, ceiling and sky areas of a frame into horizontal runs and paints them into
// BackBuffer. Wall pieces hand in one interval of rows per column; emit_region compares it with
// the column before and files start and end events just where the interval changes. draw_planes
// then sweeps the columns from left to right, pairs starts with ends on every row and passes
// finished runs to the flat or sky painters. A frame needs reset_spans first, close_plane_run
// after each piece, and draw_planes once the pieces are in.
SpanEvent span_events[RENDER_COLUMNS][SPAN_EVENTS_PER_COLUMN];
int32_t span_counts[RENDER_COLUMNS];
// Indexed by row - horizonY + 480, so entry 480 is the horizon itself and plane_shade finds a
// row's darkening without a division.
int16_t row_distance[960];
int32_t row_offsets[490];

namespace {

constexpr int32_t RUN_START_ROWS = 490;
constexpr int32_t RUN_END_ROWS = 480;

struct RunStart {
  int32_t column, plane, pending;
};
struct RunEnd {
  int32_t column, plane;
};
RunStart g_run_start[RUN_START_ROWS];
// An end is held here rather than drawn at once, because a piece starting in the next column may
// continue the run. PLANE_NO_END marks a row that holds none.
RunEnd g_run_end[RUN_END_ROWS];

// The run state of the wall piece emitting regions.
struct Emission {
  // True while no run is open; the other fields then carry nothing that the next column relies on.
  bool first = true;
  int32_t plane = 0;
  int32_t lastColumn = 0, lastTop = 0, lastBottom = 0;
  int32_t prevTop = 0, prevBottom = 0;
};
Emission g_emit;

// Where the outdoor row offsets were last renewed.
struct CameraMark {
  int32_t x, y, angle, pitch;
  bool valid;
};
CameraMark g_offsets_mark = {0, 0, 0, 0, false};

// Columns of one piece must come from left to right, as changes are measured against the column
// before. If that one covered rows 10 to 20 and this one covers 8 to 15, rows 8 to 9 start at x
// and rows 16 to 20 end at x - 1; rows 10 to 15 run on without an event.
void emit_region(int32_t x, int32_t top, int32_t bottom, int32_t plane, bool floor) {
  Emission& e = g_emit;
  if (!e.first && e.plane != plane) {
    // A new plane without a closed run: close the old one first.
    add_span_end(e.lastColumn, e.lastTop, e.lastBottom, e.plane);
    e.first = true;
  }
  int32_t cut = 0;
  // A refused column ends the run at the last accepted one, so a later accepted column opens a new
  // run instead of bridging the gap.
  if (!clip_column(x, top, bottom, cut)) {
    if (!e.first) {
      add_span_end(e.lastColumn, e.lastTop, e.lastBottom, e.plane);
      e.first = true;
      e.prevTop = e.lastTop;
      e.prevBottom = e.lastBottom;
    }
    return;
  }
  // Setting both previous edges to the current ones keeps the comparisons below from filing the
  // first column a second time.
  if (e.first) {
    add_span_start(x, top, bottom, plane);
    e.prevTop = top;
    e.prevBottom = bottom;
    e.first = false;
    e.plane = plane;
  }
  if (top != e.prevTop) {
    if (top > e.prevTop)
      add_span_end(x - 1, e.prevTop, top - 1, plane);
    else
      add_span_start(x, top, e.prevTop - 1, plane);
    e.prevTop = top;
  }
  if (bottom != e.prevBottom) {
    if (bottom > e.prevBottom)
      add_span_start(x, e.prevBottom + 1, bottom, plane);
    else
      add_span_end(x - 1, bottom + 1, e.prevBottom, plane);
    e.prevBottom = bottom;
  }
  e.lastColumn = x;
  e.lastTop = top;
  e.lastBottom = bottom;
  // The button is noted as soon as the mouse column matches, but a floor is picked just when the
  // mouse row lies strictly inside the interval. Clearing iMouseButton uses the click up, so no
  // later floor column here claims it too.
  if (floor && iMouseButton != 0 && x == iMouseX) {
    PickHit.button = iMouseButton;
    if (iMouseY > top && iMouseY < bottom) {
      PickHit = {plane, PICK_FLOOR, iMouseButton};
      iMouseButton = 0;
    }
  }
}

// Gives the texels behind the bitmap header, the side length in n and the texture scale in q,
// where a header kind of 0 counts as 5. Null means nothing can be drawn: a number out of range, no
// picture, or a flat that is not square, since the callers index with a single side length.
const uint8_t* flat_pixels(int32_t tex, int32_t* n, int32_t* q) {
  if (tex < 0 || tex >= cntTextures) return nullptr;
  const TextureEntry& e = TextureCache[tex];
  if (e.picture < 0) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(MemDeref(e.picture));
  if (!p) return nullptr;
  BitmapHeader h;
  std::memcpy(&h, p, sizeof h);
  *n = e.height;
  *q = h.kind == 0 ? 5 : h.kind;
  if (*n <= 0 || e.width != e.height) return nullptr;
  return p + sizeof(BitmapHeader);
}

int32_t plane_shade(int32_t sector, int32_t row) {
  int32_t r = sector_shade_level(sector);
  // A sector of level 0 skips the distance term and so stays unshaded far away as well. The clamp
  // comes before the light boost, which therefore brightens even the darkest rows by 16.
  if (r != 0) {
    const int32_t j = row - viewLens.horizonY + 480;
    if (j >= 0 && j < 960) r += row_distance[j];
  }
  r = std::clamp(r, 0, SHADE_DARKEST);
  if (fLightBoost) r = std::max(0, r - 16);
  if (fRedSight && r > 16) r += 35;
  return r;
}

// `count` texels of a flat row into dst, through the shade row when Shaded.
// The texel of step i is (base - (p_i >> 16) - n * (q_i >> 16)) modulo n * n,
// n a power of two, p_i = p + i * dp and q_i = q + i * dq (modulo 2^32). The
// texel numbers are worked out 16 at a time, which the compiler does in
// vector registers, and then fetched.
template <bool Shaded>
void flat_span(uint8_t* dst, int32_t count, const uint8_t* px, const uint8_t* shade, uint32_t base, uint32_t p,
               uint32_t q, uint32_t dp, uint32_t dq, int32_t n, uint32_t mask) {
  // Shifting by this replaces the multiplication by n, which is why n has to be a power of two.
  const int shift = __builtin_ctz(static_cast<uint32_t>(n));
  constexpr int kChunk = 16;
  uint32_t step_p[kChunk], step_q[kChunk], idx[kChunk];
  for (int j = 0; j < kChunk; ++j) {
    step_p[j] = static_cast<uint32_t>(j) * dp;
    step_q[j] = static_cast<uint32_t>(j) * dq;
  }
  int32_t i = 0;
  for (; i + kChunk <= count; i += kChunk) {
    for (int j = 0; j < kChunk; ++j)
      idx[j] = (base - ((p + step_p[j]) >> 16) - (((q + step_q[j]) >> 16) << shift)) & mask;
#pragma GCC unroll 16
    for (int j = 0; j < kChunk; ++j) dst[i + j] = Shaded ? shade[px[idx[j]]] : px[idx[j]];
    p += kChunk * dp;
    q += kChunk * dq;
  }
  // The rest of fewer than 16 texels, by the same formula: a count of 40 takes two chunks and then
  // 8 single steps.
  for (; i < count; ++i, p += dp, q += dq) {
    const uint8_t texel = px[(base - (p >> 16) - ((q >> 16) << shift)) & mask];
    dst[i] = Shaded ? shade[texel] : texel;
  }
}

void draw_flat_row(int32_t x0, int32_t row, int32_t x1, int32_t sector, bool ceiling) {
  const LevelSector& sec = levelSectors[sector];
  const int32_t tex = ceiling ? sec.ceilingTex : sec.floorTex;
  int32_t n = 0, q = 5;
  const uint8_t* px = flat_pixels(tex, &n, &q);
  if (!px) return;
  const int32_t r = plane_shade(sector, row);
  uint8_t* dst = BackBuffer + row * SCREEN_W;
  // At full darkness the row is filled with colour 1 and the texture is not sampled.
  if (r == SHADE_DARKEST) {
    std::memset(dst + x0, 1, static_cast<size_t>(x1 - x0 + 1));
    return;
  }
  const int64_t total = int64_t(n) * n;
  const bool outdoor = !ceiling && TextureCache[tex].kind == TEX_OUTDOOR_FLAT;
  if (outdoor && r == 0) {
    // Straight copy of the stored texels from the row's offset; the last
    // texel is never reached, the copy wraps before it.
    const int64_t wrap = total - 1;
    // A flat of a single texel would make wrap 0 and the modulo below a division by zero.
    if (wrap <= 0) return;
    int64_t i = row_offsets[row] % wrap;
    for (int32_t x = x0; x <= x1; ++x) {
      dst[x] = px[i];
      if (++i >= wrap) i = 0;
    }
    return;
  }
  const int64_t F = viewLens.focal;
  const int64_t Fm1 = F - 1 != 0 ? F - 1 : 1;
  int64_t t = row - viewLens.horizonY;
  // The horizon row has no distance to divide by, so it is drawn like the row just below it.
  if (t == 0) t = 1;
  const int32_t height = ceiling ? sec.ceiling : sec.floor;
  // For a floor under the eye, seen below the horizon, and a ceiling over the eye, seen above it,
  // the quotient is negative; the texel index subtracts the plane vector, which turns it forward
  // again. With a height difference of -40, q 5, focal 320 and t 50 it is -1024000 / 250 = -4096.
  const int64_t b = (int64_t(height) - camView.z) * q * F * 16 / (t * 5);
  const int64_t camx = camView.x >> 8, camy = camView.y >> 8;
  int64_t base = q * camx * n / 5 + q * camy / 5;
  // The index counts n texels to a line, so this moves the ceiling pattern by eight lines against
  // the floor pattern.
  if (ceiling) base -= 8 * n;
  // The plane vector of column x0, and its change per column in 16.16.
  const int64_t lat0 = (int64_t(x0) - viewLens.centreX) * b / Fm1;
  const int64_t c = viewCos, s = viewSin;
  int64_t P = (b * c - lat0 * s) * 4096 / 1024;  // depth part, 16.16 of p/16
  int64_t R = (b * s + lat0 * c) * 4096 / 1024;  // lateral part
  const int64_t lstep = b * 65536 / Fm1;         // lateral per column, 16.16
  const int64_t dP = -lstep * s / 1024 / 16;
  const int64_t dR = lstep * c / 1024 / 16;
  const int64_t mask = total - 1;
  const uint8_t* shade = ShadeTableData + r * 256;
  if ((n & (n - 1)) == 0 && n <= 256) {
    // A flat of a power-of-two side up to 256: the texel index is taken
    // modulo n * n, at most 2^16, so the low 32 bits of the plane vector and
    // of the base give it exactly and the row runs in 32-bit steps.
    const auto span = r == 0 ? flat_span<false> : flat_span<true>;
    span(dst + x0, x1 - x0 + 1, px, shade, static_cast<uint32_t>(base), static_cast<uint32_t>(P),
         static_cast<uint32_t>(R), static_cast<uint32_t>(dP), static_cast<uint32_t>(dR), n,
         static_cast<uint32_t>(mask));
    return;
  }
  // Other sides run in 64-bit steps. The mask also folds negative indexes into 0 to total - 1, so
  // the read stays within n * n texels.
  for (int32_t x = x0; x <= x1; ++x) {
    const int64_t idx = (base - (P >> 16) - int64_t(n) * (R >> 16)) & mask;
    const uint8_t texel = px[idx];
    dst[x] = r == 0 ? texel : shade[texel];
    P += dP;
    R += dR;
  }
}

// The width of the first picture serves as the panel size in both directions. It must be a power
// of two, because columns wrap with size - 1 as a mask; 0 makes the sky painters return at once.
int32_t sky_size() {
  const int32_t s = SkyPictures[0].width;
  return s > 0 ? s : 0;
}

const uint8_t* sky_pixels(int32_t j) {
  if (j < 0 || j >= SKY_PICTURES) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(MemDeref(SkyPictures[j].picture));
  return p ? p + sizeof(BitmapHeader) : nullptr;
}

// Sky rows shift down when a large panel covers the bottom of the screen.
int32_t sky_shift() {
  if (viewWindow.bottom >= 164 && viewWindow.top == 0) return fFullRes ? 48 : 24;
  return 0;
}

}  // namespace

// Puts the tables into their empty state. Invalidating the mark makes the next reset_spans draw
// fresh row offsets.
void alloc_span_buffers() {
  std::memset(span_events, 0, sizeof span_events);
  std::memset(span_counts, 0, sizeof span_counts);
  std::memset(g_run_start, 0, sizeof g_run_start);
  for (RunEnd& e : g_run_end) e = {0, PLANE_NO_END};
  g_offsets_mark.valid = false;
}

void reset_spans() {
  std::memset(span_counts, 0, sizeof span_counts);
  for (RunEnd& e : g_run_end) e.plane = PLANE_NO_END;
  g_emit = Emission{};
  // Offsets change just when the camera's position, angle or pitch does; renewing them every frame
  // would make outdoor ground flicker in a still view.
  if (!g_offsets_mark.valid || g_offsets_mark.x != camView.x || g_offsets_mark.y != camView.y ||
      g_offsets_mark.angle != camView.angle || g_offsets_mark.pitch != camView.pitch) {
    const int shift = fQuarterSizeBitmaps ? 7 : fHalfSizeBitmaps ? 5 : 3;
    // Fits the random number to the bitmap size: 0 to 4095 at a shift of 3, 0 to 1023 at 5 and 0
    // to 255 at 7, the texel counts of squares of side 64, 32 and 16.
    for (int32_t& o : row_offsets) o = (view_rand() & 0x7FFF) >> shift;
    g_offsets_mark = {camView.x, camView.y, camView.angle, camView.pitch, true};
  }
}

// Depends on the view height alone, as the horizon cancels out of d. Rows above the horizon divide
// by half their distance: with a height of 480, ten rows below gives 48 and ten rows above gives
// 96. The horizon and the row directly above it get 0.
void build_row_distances() {
  const int32_t H = ViewRect.height;
  const int32_t horizon = viewLens.horizonY;
  for (int32_t j = 0; j < 960; ++j) {
    const int32_t row = horizon - 480 + j;
    const int32_t d = row - horizon;
    int32_t v = 0;
    if (d > 0) {
      v = H / d;
    } else if (d < 0) {
      const int32_t half = (horizon - row) / 2;
      v = half != 0 ? H / half : 0;
    }
    row_distance[j] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
  }
}

namespace {
// Events beyond a column's capacity are dropped, which keeps the write inside the array. An
// interval wholly above the screen keeps its negative end, so the row loop of draw_planes skips
// it.
void add_span(int32_t x, int32_t a, int32_t b, int32_t plane, int16_t start) {
  if (x < 0 || x >= RENDER_COLUMNS || span_counts[x] >= SPAN_EVENTS_PER_COLUMN) return;
  if (a > b) std::swap(a, b);
  if (a < 0) a = 0;
  span_events[x][span_counts[x]++] = {static_cast<int16_t>(std::min(a, 479)), static_cast<int16_t>(std::min(b, 479)),
                                      static_cast<int16_t>(plane), start};
}
}  // namespace

void add_span_start(int32_t x, int32_t a, int32_t b, int32_t plane) { add_span(x, a, b, plane, 1); }
void add_span_end(int32_t x, int32_t a, int32_t b, int32_t plane) { add_span(x, a, b, plane, 0); }

void emit_floor_column(int32_t x, int32_t row, int32_t sector) { emit_region(x, row, RENDER_ROWS, sector, true); }

// The plane bit keeps a sector's ceiling apart from its floor, which otherwise has the same
// number.
void emit_ceiling_column(int32_t x, int32_t row, int32_t sector) {
  emit_region(x, 0, row, sector | CEILING_PLANE_BIT, false);
}

// Has to follow the last column of a piece: without the closing end its rows would have a start
// but nothing to finish them, and the next piece would be compared with this one's edges.
void close_plane_run() {
  Emission& e = g_emit;
  if (!e.first) add_span_end(e.lastColumn, e.lastTop, e.lastBottom, e.plane);
  e = Emission{};
}

// A value of 4 for which selects the floor, any other the ceiling. Returns 0 without emitting when
// the sector is out of range or no column between the projected ends is open, otherwise 1.
int draw_open_plane(int32_t which, int32_t lat1, int32_t dep1, int32_t lat2, int32_t dep2, int32_t sector) {
  if (sector < 0 || sector >= numSectors) return 0;
  const int32_t h = which == 4 ? sector_floor(sector) : sector_ceiling(sector);
  int32_t xa = lat1, ya = dep1, xb = lat2, yb = dep2;
  project_point(xa, ya, camView.z - h);
  project_point(xb, yb, camView.z - h);
  if (!any_column_open(xa, xb)) return 0;
  // emit_region needs rising columns, so the ends are put in order together with their rows. The
  // right end is exclusive in the loop below.
  if (xa > xb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  static int32_t rows[RENDER_COLUMNS + 1];
  rasterize_edge(xa, ya, xb, yb, rows);
  for (int32_t x = xa; x < xb; ++x) {
    if (which == 4)
      emit_floor_column(x, rows[x - xa], sector);
    else
      emit_ceiling_column(x, rows[x - xa], sector);
  }
  close_plane_run();
  return 1;
}

void draw_planes() {
  for (int32_t i = 0; i < RENDER_COLUMNS; ++i) {
    for (int32_t n = 0; n < span_counts[i]; ++n) {
      const SpanEvent& ev = span_events[i][n];
      // The event stores the plane in 16 signed bits; going through uint16_t removes the sign
      // extension, so a number with the top bit set compares and masks correctly.
      const int32_t p = static_cast<uint16_t>(ev.plane);
      for (int32_t k = ev.top; k <= ev.bottom && k < RENDER_ROWS; ++k) {
        if (k < 0) continue;
        if (ev.start) {
          // The same plane ended one column earlier, so the held end is cancelled and the old
          // start stays. A run over columns 10 to 50 followed by a start at 51 becomes one run
          // from 10.
          if (g_run_end[k].column == i - 1 && g_run_end[k].plane == p) {
            g_run_end[k].plane = PLANE_NO_END;
          } else {
            if (g_run_start[k].pending) draw_plane_run(k);
            g_run_start[k] = {i, p, 1};
          }
        } else {
          // A second end on this row would overwrite the held one, so the run waiting there is
          // painted first.
          if (g_run_end[k].plane != PLANE_NO_END) draw_plane_run(k);
          g_run_end[k] = {i, p};
        }
      }
    }
  }
  // Ends wait for a possible continuation, so the last run of a row is still unpainted when the
  // sweep is over.
  for (int32_t k = 0; k < RENDER_ROWS; ++k)
    if (g_run_start[k].pending) draw_plane_run(k);
}

void draw_plane_run(int32_t k) {
  if (k < 0 || k >= RENDER_ROWS) return;
  const int32_t p = g_run_end[k].plane;
  if (p == PLANE_NO_END || p == -1) return;
  const int32_t x1 = g_run_end[k].column;
  const int32_t x0 = std::min(g_run_start[k].column, RENDER_COLUMNS - 1);
  // The run is marked as done before the range checks, so one they reject is not tried again.
  g_run_end[k].plane = PLANE_NO_END;
  g_run_start[k].pending = 0;
  if (x1 >= RENDER_COLUMNS || x1 < x0 || x0 < 0) return;
  const int32_t sector = p & 0x7FFF;
  if (sector >= numSectors) return;
  note_columns_drawn(x0, x1);
  if (p & CEILING_PLANE_BIT) {
    const int32_t tex = levelSectors[sector].ceilingTex;
    if (tex >= 0 && tex < cntTextures && TextureCache[tex].kind == TEX_SKY) {
      sky_row(x0, k, x1);
      return;
    }
    draw_flat_row(x0, k, x1, sector, true);
    return;
  }
  draw_flat_row(x0, k, x1, sector, false);
}

// Paints one column from top down to bottom; note that bottom comes first in the parameters. The
// camera angle moves the panorama 15 units a step: at full resolution x 100 and angle 200 give u
// 3100, panel 12, wrapped to 2, and column 28 if panels are 256 wide.
void sky_column(int32_t x, int32_t bottom, int32_t top) {
  const int32_t size = sky_size();
  if (size <= 0 || x < 0 || x >= RENDER_COLUMNS) return;
  note_columns_drawn(x, x);
  const int32_t angle = camView.angle & 255;
  int32_t u = fFullRes ? x + 15 * angle : 2 * x + 15 * angle - viewWindow.left;
  if (u < 0) u = 0;
  int32_t panel = u >> 8;
  while (panel > 9) panel -= 10;
  const int32_t col = u & (size - 1);
  int32_t g = top - static_cast<int32_t>(int64_t(camView.pitch) * ViewRect.height / 480) + sky_shift();
  if (!fFullRes) g = 2 * g - viewWindow.top;
  const int32_t step = fFullRes ? 1 : 2;
  const uint8_t* pan = sky_pixels(panel);
  const uint8_t* above = sky_pixels(10);
  const uint8_t* below = sky_pixels(11);
  const int32_t below_rows = SkyPictures[11].height;
  const int32_t above_rows = SkyPictures[10].height;
  if (top < 0) top = 0;
  if (bottom > RENDER_ROWS - 1) bottom = RENDER_ROWS - 1;
  for (int32_t y = top; y <= bottom; ++y, g += step) {
    // Stays 0 where a picture is absent, so the pixel is overwritten with colour 0 rather than
    // left from before.
    uint8_t texel = 0;
    if (g < 0) {
      // Above the panorama: the picture above, wrapped.
      int32_t rr = g % size;
      if (rr < 0) rr += size;
      if (above && rr < above_rows) texel = above[int64_t(rr) * SkyPictures[10].width + col];
    } else if (g < size) {
      if (pan) texel = pan[int64_t(g) * SkyPictures[panel].width + col];
    } else {
      // Below the panorama: the picture below, its last row repeated.
      int32_t rr = g - size;
      if (rr >= below_rows) rr = below_rows - 1;
      if (below && rr >= 0) texel = below[int64_t(rr) * SkyPictures[11].width + col];
    }
    BackBuffer[y * SCREEN_W + x] = texel;
  }
}

void sky_row(int32_t x0, int32_t k, int32_t x1) {
  const int32_t size = sky_size();
  if (size <= 0 || k < 0 || k >= RENDER_ROWS) return;
  const int32_t angle = camView.angle & 255;
  int32_t g = k - static_cast<int32_t>(int64_t(camView.pitch) * ViewRect.height / 480);
  if (!fFullRes) g = 2 * g - viewWindow.top;
  g += sky_shift() * (fFullRes ? 1 : 2);
  int32_t u = fFullRes ? x0 + 15 * angle : 2 * x0 + 15 * angle;
  if (u < 0) u = 0;
  int32_t panel = u >> 8;
  while (panel > 9) panel -= 10;
  int32_t col = u & (size - 1);
  if (!fFullRes) col = (col - viewWindow.left) & (size - 1);
  const int32_t step = fFullRes ? 1 : 2;
  uint8_t* dst = BackBuffer + k * SCREEN_W;
  if (g < 0 || g >= size) {
    int32_t rr = g % size;
    if (rr < 0) rr += size;
    const uint8_t* above = sky_pixels(10);
    if (!above || rr >= SkyPictures[10].height) return;
    const uint8_t* line = above + int64_t(rr) * SkyPictures[10].width;
    for (int32_t x = x0; x <= x1; ++x, col = (col + step) & (size - 1)) dst[x] = line[col];
    return;
  }
  // The row of the panel under the run, found again where the run crosses
  // into the next panel.
  const uint8_t* line = nullptr;
  for (int32_t x = x0; x <= x1;) {
    const uint8_t* pan = sky_pixels(panel);
    line = pan ? pan + int64_t(g) * SkyPictures[panel].width : nullptr;
    // The columns left in this panel at this step.
    const int32_t left = (size - col + step - 1) / step;
    const int32_t end = std::min(x1, x + left - 1);
    if (line) {
      for (; x <= end; ++x, col += step) dst[x] = line[col];
    } else {
      // An absent panel is filled with colour 0, and col advances as if it had been drawn so that
      // the next panel begins at the right column.
      std::memset(dst + x, 0, static_cast<size_t>(end - x + 1));
      col += step * (end - x + 1);
      x = end + 1;
    }
    if (col >= size) {
      col -= size;
      panel = panel >= 9 ? 0 : panel + 1;
    }
  }
}

namespace dv {
// Makes the next reset_spans renew the outdoor row offsets even if the camera has not moved.
void reset_renderer_offsets() { g_offsets_mark.valid = false; }
}  // namespace dv

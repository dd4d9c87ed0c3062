// Thing sprites: the per-subsector bubble pass that keeps the thing lists
// sorted nearest first, projection of a thing into clipped screen columns
// with its rotation, mirroring, liquid cut and colour remap, and the masked
// queue drawn back to front.
#include <algorithm>
#include <cstring>

#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/render.h"
#include "engine3d/shade.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_index.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/picture.h"

namespace {

// Null for a handle that is not positive, is marked bad, or whose block cannot hold a header. The
// texels behind the header are not checked here; callers compare the block size themselves.
const BitmapHeader* bitmap(int16_t h) {
  if (h <= 0 || MemIsBad(h)) return nullptr;
  if (MemSize(h) < static_cast<int32_t>(sizeof(BitmapHeader))) return nullptr;
  return static_cast<const BitmapHeader*>(MemDeref(h));
}

// Callers fetch this pointer again after each load or begin call instead of holding on to it,
// since such calls may change what the handle refers to.
const AnimObject* anim_of(int16_t h) {
  if (h <= 0 || MemIsBad(h) || MemSize(h) < static_cast<int32_t>(sizeof(AnimObject))) return nullptr;
  return static_cast<const AnimObject*>(MemDeref(h));
}

// Slots are numbered sequence * 5 + rotation, so sequence 2 at rotation 3 is slot 13. A missing
// object, a bad index or a slot out of range gives -1, which callers treat as not loaded.
int16_t object_slot_handle(const AnimObject* o, int32_t slot) {
  if (!o || o->index <= 0 || MemIsBad(o->index) || MemSize(o->index) < static_cast<int32_t>(sizeof(AnimIndex)))
    return -1;
  const AnimIndex* idx = static_cast<const AnimIndex*>(MemDeref(o->index));
  return idx && slot >= 0 && slot < ANIM_SLOTS ? idx->slot[slot] : -1;
}

bool handle_usable(int16_t h) { return h > 0 && !MemIsBad(h) && MemDeref(h) != nullptr; }

// Makes the slot of (sequence, rotation) playable, falling back to the stand
// sequence; false when neither can be had.
bool ready_sequence(ThingRecord& t, bool flc, int32_t rotation) {
  const int32_t s = t.sequence();
  const AnimObject* o = anim_of(t.anim);
  int16_t h = object_slot_handle(o, s * 5 + rotation);
  // Work is needed only when the slot is empty or its block has gone bad; otherwise the sequence
  // is ready and is not begun again.
  if (h <= 0 || MemIsBad(h)) {
    if (flc)
      load_flc_sequence(t.anim, t.kind, s, rotation);
    else
      load_pcx_sequence(t.anim, t.kind, s, rotation);
    o = anim_of(t.anim);
    h = object_slot_handle(o, s * 5 + rotation);
    if (handle_usable(h)) {
      if (flc)
        begin_anim_sequence(t.anim, s * 5 + rotation);
      else
        begin_pcx_sequence(t.anim, s * 5 + rotation);
      o = anim_of(t.anim);
      if (o) t.picture = o->frameBitmap;
      return true;
    }
    // The wanted sequence could not be loaded, so the thing itself is switched to sequence 0.
    // Later frames then ask for the stand animation directly instead of repeating the failed load.
    release_anim_sequence(t.anim, s);
    t.set_sequence(0);
    o = anim_of(t.anim);
    h = object_slot_handle(o, rotation);
    if (!handle_usable(h)) {
      if (flc)
        load_flc_sequence(t.anim, t.kind, 0, rotation);
      else
        load_pcx_sequence(t.anim, t.kind, 0, rotation);
      o = anim_of(t.anim);
      h = object_slot_handle(o, rotation);
    }
    // With no stand animation either, the caller gives up and the thing is not drawn this frame.
    if (!handle_usable(h)) {
      DebugTrace("WARNING - Unable to get stand animation %s seq: %c !!\n", thing_type_name(t.kind), 'S');
      return false;
    }
    if (flc)
      begin_anim_sequence(t.anim, rotation);
    else
      begin_pcx_sequence(t.anim, rotation);
    o = anim_of(t.anim);
    if (o) t.picture = o->frameBitmap;
  }
  return true;
}

// The map offset of a length along the sprite's ground line.
void ground_offset(int32_t len, int32_t& depth, int32_t& lateral) {
  // The view's sine and cosine are scaled by 1024, so with viewCos at 1024 and viewSin at 0 a
  // length of 64 gives (64, 0). The products are taken in 64 bits before dividing.
  depth = static_cast<int32_t>(int64_t(len) * viewCos / 1024);
  lateral = static_cast<int32_t>(-int64_t(len) * viewSin / 1024);
}

}  // namespace

namespace dv {
// Five drawn rotations cover the whole circle of 256 steps by mirroring one half. A difference of
// 196 picks rotation 2 as drawn; a difference of 60 is folded to 196 and picks rotation 2
// mirrored. Rotations 0 and 4 are never mirrored.
void thing_rotation(int32_t facing, int32_t toward, int32_t* rotation, int32_t* mirror) {
  int32_t d = angle_diff(facing & 255, toward & 255);
  int32_t m = 0;
  if (d < 128) {
    m = 1;
    d = 256 - d;
  }
  int32_t r;
  if (d <= 144) {
    r = 4;
    m = 0;
  } else if (d <= 176) {
    r = 3;
  } else if (d <= 208) {
    r = 2;
  } else if (d <= 240) {
    r = 1;
  } else {
    r = 0;
    m = 0;
  }
  *rotation = r;
  *mirror = m;
}
}  // namespace dv

// False when there is no queue or it is full, so that the caller can stop; the column is then
// dropped.
bool queue_masked_column(const MaskedColumn& column) {
  if (!maskedQueue || maskedQueueCount >= maskedQueueRoom) return false;
  maskedQueue[maskedQueueCount++] = column;
  return true;
}

void reset_thing_draw_flags() {
  // The queue is emptied even when there are no things.
  maskedQueueCount = 0;
  if (!mythings) return;
  const int32_t peak = std::min(thingPeak, MAX_THINGS);
  for (int32_t i = 0; i < peak; ++i) {
    ThingRecord& t = mythings[i];
    // A linked thing that was not drawn since the last reset gives up its pictures. This must come
    // before the flags change below, because TW_DRAWN still describes the previous frame;
    // project_thing loads them again if they have gone when the thing comes into view.
    if (t.linked() && !t.flag(TW_DRAWN)) {
      if (t.anim > 0) {
        if (anim_of(t.anim)) release_anim_sequence(t.anim, t.sequence());
      } else if (t.picture > 0 && !MemIsBad(t.picture)) {
        MemRelease(t.picture);
      }
    }
    t.set_flag(TW_DRAWN_LAST, t.flag(TW_DRAWN));
    t.set_flag(TW_DRAWN, false);
  }
}

// One bubble pass per call, with c as the thing held back while nearer ones are projected ahead of
// it. Distances 30, 10, 20 come out as 10, 20, 30 at once. Distances 30, 20, 10 come out as 20,
// 10, 30, and the relinked list is put right on the next call, so the order settles over a few
// frames.
void project_subsector_things(int32_t subsector) {
  if (!mythings || !thingSsectorHeads || subsector < 0 || subsector >= thingSsectorCount) return;
  int32_t c = thingSsectorHeads[subsector];
  if (c < 0 || c >= MAX_THINGS) return;
  const int32_t cx = camView.x >> 8, cy = camView.y >> 8;
  auto dist = [&](int32_t i) {
    ThingRecord& t = mythings[i];
    // Stored in the record as well as returned, because project_thing compares it with the focus
    // thing's distance. It must therefore be set before the thing is projected.
    t.distance = dv::clamp32(int64_t(approx_distance(cx, cy, t.x, t.y)) * 256);
    return t.distance;
  };
  int32_t dc = dist(c);
  int32_t prev_c = -1;  // c's predecessor in the list
  int32_t prev = c;     // the thing before n
  int32_t n = mythings[c].next;
  // Each thing is visited once; a damaged list that loops is held by the count.
  int32_t guard = MAX_THINGS;
  while (n >= 0 && n < MAX_THINGS && mythings[n].linked() && guard-- > 0) {
    // Saved first, since the relinking below overwrites n's own link.
    const int32_t next = mythings[n].next;
    const int32_t dn = dist(n);
    if (dn < dc) {
      project_thing(n);
      // n moves in front of c.
      mythings[prev].next = static_cast<int16_t>(next);
      mythings[n].next = static_cast<int16_t>(c);
      if (prev_c < 0)
        thingSsectorHeads[subsector] = n;
      else
        mythings[prev_c].next = static_cast<int16_t>(n);
      prev_c = n;
      // prev stays the thing before the next n.
    } else {
      project_thing(c);
      // The predecessor of the new candidate is the thing before it.
      prev_c = prev;
      c = n;
      dc = dn;
      prev = n;
    }
    n = next;
  }
  // The last candidate has had nothing farther to push it out, so it is projected here; this also
  // covers a list of one.
  if (mythings[c].linked()) project_thing(c);
}

void project_thing(int32_t slot) {
  if (!dv::thing_slot_ok(slot)) return;
  ThingRecord& t = mythings[slot];
  if (t.flag(TW_HIDDEN)) return;
  // While the view has a focus thing, tall still scenery nearer than it is left out, so that it
  // does not cover the focus.
  if (viewFocusOn && t.anim == -1 && thing_is_tall_scenery(slot) && dv::thing_slot_ok(viewFocusThing) &&
      t.distance < mythings[viewFocusThing].distance)
    return;
  int32_t V = 0, N = 0, mirror = 0;
  const int32_t cx = camView.x >> 8, cy = camView.y >> 8;
  const bool animated = t.anim != -1;
  if (!animated) {
    if (t.picture <= 0) return;
    // The picture may have been released while the thing was out of view, so it is loaded again on
    // demand.
    if (!bitmap(t.picture) || !MemDeref(t.picture)) {
      int16_t pic = t.picture;
      load_thing_picture(&pic, t.requested_kind());
      t.picture = pic;
      if (!bitmap(t.picture)) return;
    }
  } else {
    int32_t rotation = 0;
    const int32_t toward = approx_angle_to(t.x, t.y, cx, cy, 4);
    dv::thing_rotation(t.facing, toward, &rotation, &mirror);
    const AnimObject* o = anim_of(t.anim);
    if (!o) return;
    if (o->graphicKind == ANIM_FLC) {
      if (o->index <= 0) return;
      if (!ready_sequence(t, true, rotation)) return;
      // Fast play advances two frames per draw; only the second picture is shown.
      for (int pass = 0; pass < (t.flag(TW_FASTPLAY) ? 2 : 1); ++pass) {
        o = anim_of(t.anim);
        if (!o) return;
        int16_t pic;
        // A frozen thing asks for the frame it already has, where a moving one passes -1.
        if (t.flag(TW_FROZEN)) {
          t.playMode = 0;
          pic = NextAnimFrame(t.anim, t.sequence(), rotation, &t.playMode, o->frame);
        } else {
          pic = NextAnimFrame(t.anim, t.sequence(), rotation, &t.playMode, -1);
        }
        if (pic == -1) {
          DebugTrace("WARNING - NextAnimFrame %ld (seq:%ld rot:%ld) returned fERROR\n", static_cast<long>(t.anim),
                     static_cast<long>(t.sequence()), static_cast<long>(rotation));
          return;
        }
        t.picture = pic;
      }
    } else {
      if (o->index <= 0) return;
      if (!ready_sequence(t, false, rotation)) return;
      const int16_t pic = NextPCXFrame(t.anim, t.sequence(), rotation);
      if (pic == -1) {
        DebugTrace("WARNING - NextPCXFrame %ld (seq:%ld rot:%ld) returned fERROR\n", static_cast<long>(t.anim),
                   static_cast<long>(t.sequence()), static_cast<long>(rotation));
        return;
      }
      t.picture = pic;
    }
  }
  const BitmapHeader* bh = bitmap(t.picture);
  if (!bh) return;
  // Pictures are stored on their side: the header's width is the texel count down a screen column,
  // and its height is the number of columns.
  V = bh->width;
  N = bh->height;
  if (V <= 0 || N <= 0) return;
  // The block must hold all V * N texels, or the drawing would read past its end.
  if (MemSize(t.picture) < static_cast<int32_t>(sizeof(BitmapHeader)) + V * N) return;

  // Sizes; a scale kind of 0 is taken as natural size, like walls.
  const int64_t k = bh->kind == 0 ? 5 : bh->kind;
  const int64_t p = t.scale;
  if (p <= 0) return;
  // Kept so the liquid test below can tell whether the thing's height has changed since it was
  // last projected.
  const int32_t old_height = t.height;
  // At scale kind 5 and scale 100 a texel is one map unit; kind 10 halves the size and scale 200
  // doubles it.
  const int32_t W = static_cast<int32_t>(int64_t(N) * 5 * p / (k * 100));
  const int32_t H = static_cast<int32_t>(int64_t(V) * 5 * p / (k * 100));
  const int32_t M = static_cast<int32_t>(int64_t(bh->marker) * 5 * p / (k * 100));
  t.width = static_cast<int16_t>(W);
  t.height = static_cast<int16_t>(H);
  dv::note_thing_width(slot);

  // The ground line across the view.
  int32_t ax, ay, bx, by;
  int32_t od, ol;
  // A still picture is centred on the thing. An animated one stands on its marker: with W 64 and M
  // 20, end a lies 20 before the thing and b 44 past it, and mirrored it is 44 before and 20 past.
  if (!animated) {
    ground_offset(W, od, ol);
    // (depth, lateral) is the map offset: depth along x, lateral along y.
    const int32_t hx = od >> 1, hy = ol >> 1;
    ax = t.x - hx;
    ay = t.y - hy;
    bx = t.x + hx;
    by = t.y + hy;
  } else {
    int32_t md, ml, wd, wl;
    ground_offset(M, md, ml);
    ground_offset(W, wd, wl);
    if (!mirror) {
      ax = t.x - md;
      ay = t.y - ml;
      bx = ax + wd;
      by = ay + wl;
    } else {
      bx = t.x + md;
      by = t.y + ml;
      ax = bx - wd;
      ay = by - wl;
    }
  }
  to_view_relative(ax, ay);
  rotate_to_view(ax, ay);
  to_view_relative(bx, by);
  rotate_to_view(bx, by);
  // The unclipped end a. Its distance to the clipped end is how much of the sprite the view edge
  // cut off, which later gives the first texture column.
  const int32_t kx = ax, ky = ay;
  if (!clip_to_view(ax, ay, bx, by)) return;
  const int32_t len = exact_distance(ax, ay, bx, by);
  const int32_t cut = exact_distance(ax, ay, kx, ky);

  // Rows.
  const int32_t eye = camView.z;
  int32_t x1 = ax, y1 = ay;
  // The top row comes from end a and the bottom row from end b. project_point replaces both
  // coordinates with screen ones, so copies are passed.
  project_point(x1, y1, eye - (t.z + H));
  int32_t hidden = 0;
  int32_t x2 = bx, y2 = by;
  int32_t floor = 0, ceiling = 0, special = 0, tag = 0;
  const bool in_sector = t.sector >= 0 && t.sector < numSectors;
  if (in_sector) get_sector_info(t.sector, &floor, &ceiling, &special, &tag);
  if (in_sector && !thing_hangs_from_ceiling(slot) && t.z <= floor && is_liquid_special(special)) {
    // The sinking depth depends on the height, so it is worked out again only when the height
    // changed and the thing is already below the floor.
    if (H != old_height && t.z < floor) t.z = static_cast<int16_t>(floor - liquid_offset(special, H));
    int32_t sx = bx, sy = by;
    project_point(sx, sy, eye - floor);
    project_point(x2, y2, eye - t.z);
    // The rows between the liquid's surface and the feet: with feet on row 150 and the surface on
    // row 138, 12 rows are left out.
    hidden = y2 - sy;
    if (hidden < 0) hidden = 0;
  } else {
    project_point(x2, y2, eye - t.z);
  }
  if (!any_column_open(x1, x2)) return;
  if (x1 > x2) std::swap(x1, x2);
  // A sprite less than one column wide is dropped here, before the division by its width.
  if (x2 == x1) return;

  // Texture stepping in 1/32768 texels.
  uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(len)) << 15) / static_cast<uint64_t>(x2 - x1);
  if (h == 0) return;
  h = h * static_cast<uint64_t>(k * 100) / static_cast<uint64_t>(p * 5);
  // The factors 128 and 256 together make 32768, the same unit as the step h.
  uint64_t u = (static_cast<uint64_t>(static_cast<uint32_t>(cut)) * 128 * static_cast<uint64_t>(k * 100) /
                static_cast<uint64_t>(p * 5)) *
               256;

  // Shade.
  if (y2 == y1) return;
  // Taken over the full height, including rows hidden in liquid, so a sunken sprite is cut and not
  // squeezed.
  const int32_t v = static_cast<int32_t>((int64_t(V) << 15) / (y2 - y1));
  int32_t r;
  bool red = false;
  if (t.subsector == -1) {
    r = 0;
  } else {
    r = sector_shade_level(t.sector);
    // Distance darkens: 100 texels over 25 rows is 4 texels a row, so the sprite is 4 levels
    // darker. A sector at level 0 stays fully lit at any distance.
    if (r != 0) r = std::min(r + (v >> 15), SHADE_DARKEST);
  }
  if (fLightBoost) r -= 16;
  if (r < 0) r = 0;
  if (fRedSight && r > 16) {
    // Red sight affects only levels above 16 and shows people and beasts 16 rows brighter than
    // other things: level 20 becomes row 39 for them and row 55 for the rest.
    r = type_is_person_or_beast(t.kind) ? std::max(r + 19, 35) : r + 35;
    red = true;
  }
  // The darkest level keeps its plain number because draw_masked_column tests for that value, and
  // red rows are already final.
  if (r != SHADE_DARKEST && !red) {
    // Groups 0..34 are the realms' remap blocks, 35 and 36 the grey and odd
    // grey blocks after them. The byte holds a signed group: the flash value
    // 255 is -1, whose block is the red light rows just before group 0's
    // (realm -2's 254 reaches back into the light rows). A group whose rows
    // would lie outside the table takes its place among the 37 blocks.
    const int32_t g = static_cast<int8_t>(t.remapGroup);
    int32_t row = r + 67 + 32 * g;
    // Group 40 would start at row 1347, past the table, so it takes the place of group 3.
    if (row < 0 || row >= SHADE_TABLE_ROWS) row = r + 67 + 32 * ((g % 37 + 37) % 37);
    r = row;
  }

  // The texture position advances for columns that are skipped too, so the visible ones keep their
  // place in the picture.
  for (int32_t x = x1; x < x2; ++x, u += h) {
    int32_t top = y1, bottom = y2 - hidden, rows_cut = 0;
    if (!clip_masked_column(x, top, bottom, rows_cut)) continue;
    // Set only when at least one column is open. It is what keeps the thing's pictures from being
    // released at the next reset.
    t.set_flag(TW_DRAWN, true);
    t.set_flag(TW_SEEN, true);
    // The test is on the column's extent and not on its texels, so a click on a transparent spot
    // still counts. Clearing the button lets only the first thing hit take the click.
    if (iMouseButton != 0 && iMouseX == x && iMouseY > top && iMouseY < bottom) {
      PickHit = {slot, PICK_THING, iMouseButton};
      iMouseButton = 0;
    }
    int32_t c = static_cast<int32_t>(std::min<uint64_t>(u >> 15, INT32_MAX));
    // Reads from the far end: with 64 columns, column 0 becomes 63. A rounding overshoot falls
    // below 0 and is clamped next.
    if (mirror) c = N - 1 - c;
    if (c < 0) c = 0;
    if (!queue_masked_column({t.picture, static_cast<int16_t>(r), c, x, top, bottom, rows_cut, v})) return;
  }
}

void draw_masked_columns() {
  if (!maskedQueue) return;
  // Subsector lists are queued roughly nearest first, so walking backwards lets nearer columns
  // overwrite farther ones.
  for (int32_t i = std::min(maskedQueueCount, maskedQueueRoom) - 1; i >= 0; --i) {
    const MaskedColumn& m = maskedQueue[i];
    draw_masked_column(m.picture, m.textureColumn, m.screenColumn, m.top, m.bottom, m.rowsCut, m.vStep, m.shadeRow);
  }
}

void draw_masked_column(int16_t picture, int32_t c, int32_t x, int32_t top, int32_t bottom, int32_t cut, int32_t v,
                        int32_t shade) {
  const BitmapHeader* bh = bitmap(picture);
  // A column number past the picture is refused here and not clamped. The limit is the header's
  // height, since that counts the stored columns.
  if (!bh || c < 0 || c >= bh->height || x < 0 || x >= RENDER_COLUMNS) return;
  const int32_t V = bh->width;
  if (V <= 0) return;
  if (MemSize(picture) < static_cast<int32_t>(sizeof(BitmapHeader)) + V * int32_t(bh->height)) return;
  if (shade < 0 || shade >= SHADE_TABLE_ROWS) return;
  if (top < 0) top = 0;
  if (bottom > RENDER_ROWS - 1) bottom = RENDER_ROWS - 1;
  const uint8_t* texels = reinterpret_cast<const uint8_t*>(bh) + sizeof(BitmapHeader) + int64_t(c) * V;
  uint8_t* dst = BackBuffer + x;
  if (shade == SHADE_DARKEST) {
    for (int32_t y = top; y <= bottom; ++y) dst[y * SCREEN_W] = 1;
    return;
  }
  const uint8_t* row = ShadeTableData + shade * 256;
  // Starts below the rows that clipping took off the top: 10 rows cut at 2 texels a row begin at
  // texel 20.
  int64_t pos = int64_t(cut) * v;
  for (int32_t y = top; y <= bottom; ++y, pos += v) {
    int64_t i = pos >> 15;
    if (i < 0) i = 0;
    // Rounding in the step can carry the position past the last texel, so it is held there.
    if (i >= V) i = V - 1;
    const uint8_t texel = texels[i];
    // Row 0 is the identity, so the lookup can be skipped. Colour 0 is transparent and leaves the
    // background as it is.
    const uint8_t out = shade == 0 ? texel : row[texel];
    if (out != 0) dst[y * SCREEN_W] = out;
  }
}

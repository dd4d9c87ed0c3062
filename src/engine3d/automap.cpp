/*
 * Draws the level's lines, things and markers as an overhead map and runs the modes, zoom,
 * detectors and clicks that control it. The shared state is Automap: control functions change its
 * flags, ranges and scale, and draw_automap reads them on the next draw. That draw first stores
 * the rectangle, origin and centre, because every map-to-screen conversion and the click region
 * depend on them. Lines go down first, then things, the overlay and the markers. Entering full
 * screen saves the scale and leaving restores it, so the two steps belong together.
 */
#include "engine3d/automap.h"

#include <cstdlib>
#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/movers.h"
#include "engine3d/textures.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/seams.h"
#include "platform/services/items.h"
#include "platform/strtable.h"
#include "ui/draw.h"
#include "ui/popups.h"
#include "ui/regions.h"
#include "ui/text.h"
#include "ui/text_log.h"

// The rectangle, origin and size are filled by draw_automap and stay zero until the first draw.
// The centre follows the camera in window mode and comes from fit_whole in full-screen mode.
AutomapState Automap;

namespace {

// Passed as an angle to mean "do not turn the marker"; draw_map_marker compares against it before
// rotating.
constexpr int32_t NOT_ROTATED = 293;
constexpr int32_t AUTOMAP_REGION_ITEM = 69;
constexpr int32_t AUTOMAP_SHADE_ROW = 33;
constexpr int32_t FIT_WHOLE = 666;
constexpr int32_t FIT_BACK = 242;
constexpr int32_t FIT_IF_STEPS_CHANGED = 69;
// Indexed by bits 4 to 6 of a kind's flagA; a 0 entry means the kind is not drawn. With flagA 0x20
// the index is 2 and the colour 175; with 0x40 it is 4 and the colour 199.
const int32_t kThingColours[8] = {79, 0, 175, 30, 199, 0, 0, 0};

// Every field not set here starts at zero, so the detectors, the quest marker and the overlay
// begin switched off. questThing needs -1 because 0 is a valid thing slot.
AutomapState start_state() {
  AutomapState s{};
  s.scale = 5;
  s.flags = AM_CAMERA_MARKER | AM_VIEWER_MARKER;
  s.questThing = -1;
  s.savedScale = 2;
  return s;
}

// Fills Automap during static initialisation. Automap is defined earlier in the same source, so it
// already exists when this constructor writes to it.
struct Init {
  Init() { Automap = start_state(); }
} g_init;

bool shown() { return (Automap.flags & AM_SHOWN) != 0; }
bool full() { return (Automap.flags & AM_FULL) != 0; }
// The bit argument may combine several flags, which are then set or cleared together, as with
// AM_SHOWN | AM_FULL.
void set_flag(uint32_t bit, bool on) { Automap.flags = on ? (Automap.flags | bit) : (Automap.flags & ~bit); }

// The last region update: its state and origin row (-1: none yet).
int32_t g_region_row = -1;
// True while automap_click has a region registered; it decides whether del_regions has to run
// before a new region is added or the state is reset.
bool g_region_added = false;

int32_t margins_width(int32_t l, int32_t r) { return SCREEN_W - l - r; }
int32_t margins_height(int32_t t, int32_t b) { return SCREEN_H - t - b; }

// Can yield null for a kind without a row, so callers test the result before reading its flags.
const ThingKindRecord* kind_row(int32_t kind) {
  return reinterpret_cast<const ThingKindRecord*>(ttype_row(kind));
}

// The scale is map units per pixel. With centreX 1000, scale 5 and originX 160, map x 1100 lands
// on screen x 180. A zero scale counts as 2 to avoid dividing by zero.
int32_t to_screen_x(int32_t x) {
  const int32_t s = Automap.scale ? Automap.scale : 2;
  return (x - Automap.centreX) / s + Automap.originX;
}
// Map y grows upwards and screen y downwards, hence the difference is taken the other way round
// than for x.
int32_t to_screen_y(int32_t y) {
  const int32_t s = Automap.scale ? Automap.scale : 2;
  return Automap.originY + (Automap.centreY - y) / s;
}

// The point lies within half the window's size (in map units) of the centre.
bool in_window(int32_t x, int32_t y) {
  // The products are widened to 64 bits so that a large scale or far coordinates cannot overflow.
  // A window 320 pixels wide at scale 5 reaches 800 units to each side of the centre.
  const int64_t hw = int64_t(Automap.width) / 2 * Automap.scale, hh = int64_t(Automap.height) / 2 * Automap.scale;
  return std::llabs(int64_t(x) - Automap.centreX) <= hw && std::llabs(int64_t(y) - Automap.centreY) <= hh;
}

// A missing side, texture number 0 and a number outside the texture cache all count as no middle
// texture, so the two tests below can index TextureCache after this one.
bool middle_present(int32_t sd) {
  if (sd < 0 || sd >= numSidedefs) return false;
  const int32_t m = levelSidedefs[sd].middle;
  return m > 0 && m < cntTextures;
}
bool middle_solid(int32_t sd) {
  return middle_present(sd) && TextureCache[levelSidedefs[sd].middle].kind != TEX_TRANSPARENT;
}
bool middle_is_door(int32_t sd) {
  return middle_present(sd) && std::strncmp(TextureCache[levelSidedefs[sd].middle].name, "DOOR", 4) == 0;
}
// A missing side or sector gives height 0, which lets map_line_colour compare both sides without
// checking them first.
int32_t side_floor(int32_t sd) {
  if (sd < 0 || sd >= numSidedefs) return 0;
  const int32_t s = levelSidedefs[sd].sector;
  return s >= 0 && s < numSectors ? levelSectors[s].floor : 0;
}

// The text is copied into a local buffer and cut at 127 characters; a missing string draws
// nothing.
void draw_label(int32_t text_id, int32_t x, int32_t y) {
  const char* t = GetString(text_id);
  if (!t) return;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s", t);
  PrintText(x, y, buf, AMC_LABEL);
}

// The marker's size follows the thing's width: a width of 64 gives size 16. Kinds whose colour
// entry is 0 are dropped here, even when all lines and things are being shown.
void draw_map_thing(int32_t slot) {
  const ThingRecord& t = mythings[slot];
  const ThingKindRecord* row = kind_row(t.kind);
  if (!row) return;
  const int32_t colour = kThingColours[(row->flagA >> 4) & 7];
  if (colour == 0) return;
  draw_map_marker(t.x, t.y, NOT_ROTATED, colour, row->flagA & KA_MARK_MASK, t.width / 4);
}

// AM_ALL_LINES reveals things as well as lines and bypasses the detectors. Otherwise a thing
// appears if its kind has bit 0x40, or if a detector matching its kind has a range above the
// thing's distance.
void draw_map_things() {
  if (!mythings) return;
  for (int32_t i = 0; i < thingPeak && i < MAX_THINGS; ++i) {
    const ThingRecord& t = mythings[i];
    if (!t.linked() || t.kind < 150 || !in_window(t.x, t.y)) continue;
    if (Automap.flags & AM_ALL_LINES) {
      draw_map_thing(i);
      continue;
    }
    const ThingKindRecord* row = kind_row(t.kind);
    if (!row) continue;
    // Distances are stored in 1/256 units while the ranges are whole units. The comparisons are
    // strict, so a range of 0 keeps that detector off even for a thing at distance 0.
    const int32_t d = t.distance / 256;
    const bool show = (row->flagA & 0x40) || ((row->flagA & 0x20) && d < Automap.objectsRange) ||
                      ((row->flagB & KB_MAGIC_ITEM) && d < Automap.magicRange) ||
                      ((row->flagB & KB_UNDEAD) && d < Automap.undeadRange);
    if (show) draw_map_thing(i);
  }
}

void draw_camera_marker() {
  if (full())
    draw_map_marker(camView.x >> 8, camView.y >> 8, camView.angle, AMC_LABEL, 4, 20);
  else
    draw_map_marker(camView.x >> 8, camView.y >> 8, camView.angle, AMC_STEP, 4, 8);
}

// Body positions carry 8 fractional bits, which the shift removes to get map units. Full screen
// uses a fixed size of 30 and a label; the window uses half the body's width and no label.
void draw_viewer_marker() {
  const MovingBody& b = viewer.body;
  const int32_t x = b.x >> 8, y = b.y >> 8;
  if (full()) {
    draw_map_marker(x, y, b.facing, AMC_HIGHLIGHT, 12, 30);
    // The label offset is given in map units and divided by the scale, so it shrinks with the map:
    // at scale 5 the text starts 14 pixels left of and 20 above the viewer's point.
    const int32_t s = Automap.scale ? Automap.scale : 2;
    draw_label(TXT_MAP_VIEWER, to_screen_x(x) - 70 / s, to_screen_y(y) - 100 / s);
  } else {
    draw_map_marker(x, y, b.facing, AMC_VIEWER_WINDOW, 12, b.width / 2);
  }
}

// Uses the remembered slot while it still holds the quest kind, otherwise searches all slots, and
// falls back to the quest guardian when the item is nowhere in the level. While guardianShown is
// set the search is skipped and the remembered slot is used as it is.
void draw_quest_marker() {
  const int32_t quest = get_quest_thing_type();
  // A remembered slot that has been freed since is no longer the item.
  const bool remembered_ok = Automap.questThing >= 0 && mythings && Automap.questThing < MAX_THINGS &&
                             mythings[Automap.questThing].linked() && mythings[Automap.questThing].kind == quest;
  if (!remembered_ok && !Automap.guardianShown) {
    Automap.questThing = -1;
    if (mythings)
      for (int32_t i = 0; i < MAX_THINGS; ++i)
        if (mythings[i].linked() && mythings[i].kind == quest) {
          Automap.questThing = i;
          break;
        }
    if (Automap.questThing < 0) {
      const int32_t g = items().FindQuestGuardian();
      if (g == -1) return;
      Automap.questThing = g;
      Automap.guardianShown = 1;
    }
  }
  const int32_t q = Automap.questThing;
  if (q < 0 || !mythings || q >= MAX_THINGS) return;
  const ThingRecord& t = mythings[q];
  DebugTrace("QI at %li,%li", static_cast<long>(t.x), static_cast<long>(t.y));
  // Two diamonds, one inside the other, set the quest mark apart from ordinary things drawn with
  // the same shape.
  draw_map_marker(t.x, t.y, NOT_ROTATED, AMC_HIGHLIGHT, 8, 30);
  draw_map_marker(t.x, t.y, NOT_ROTATED, AMC_HIGHLIGHT, 8, 15);
  const int32_t s = Automap.scale ? Automap.scale : 2;
  draw_label(Automap.guardianShown ? TXT_MAP_QUEST_GUARDIAN : TXT_MAP_QUEST_ITEM, to_screen_x(t.x) - 100 / s,
             to_screen_y(t.y) - 100 / s);
}

bool draw_listed_line(int32_t line, void*) {
  draw_map_line(line);
  return true;
}

// The scale that shows the whole blockmap in the view area.
void fit_whole() {
  int32_t l = 0, r = 0, t = 0, b = 0;
  get_view_margins(&l, &r, &t, &b);
  const int32_t w = margins_width(l, r), h = margins_height(t, b);
  const LevelBlockmap& bm = levelBlockmapHeader;
  // Blockmap cells are 128 units wide. For 64 columns in 640 pixels this gives (8192 + 100) / 640
  // + 1 = 13; the added 1 makes up for the division rounding down.
  const int32_t sx = w > 0 ? (bm.columns * 128 + 100) / w + 1 : AUTOMAP_MAX_SCALE;
  const int32_t sy = h > 0 ? (bm.rows * 128 + 100) / h + 1 : AUTOMAP_MAX_SCALE;
  // The larger scale wins so that both directions fit. AUTOMAP_MAX_SCALE is not applied to it, so
  // a very large level can go beyond what zooming reaches.
  Automap.scale = sx > sy ? sx : sy;
  Automap.centreX = bm.x + bm.columns * 64 - 50;
  Automap.centreY = bm.y + bm.rows * 64 - 50;
}

}  // namespace

// ---- drawing ----

int32_t map_line_colour(int32_t line) {
  // The order of the tests decides the colour: the first match wins. A one-sided line is therefore
  // a wall even if it has a special, and a special outranks blocking or a floor step. A result of
  // -1 means the line is skipped.
  const LevelLinedef& l = levelLinedefs[line];
  const int32_t f = static_cast<uint16_t>(l.flags);
  if (!(((f & ML_SEEN) && !(f & ML_NEVER_SHOWN)) || (Automap.flags & AM_ALL_LINES))) return -1;
  if (l.left < 0) return AMC_WALL;
  if (Automap.specials && (l.special != 0 || l.tag != 0)) return AMC_HIGHLIGHT;
  // Picks lines that can be walked through although a solid texture covers them, which is how a
  // secret passage looks from the outside.
  if ((f & ML_TWO_SIDED) && !(f & ML_BLOCKING) && Automap.secretLines && (middle_solid(l.right) || middle_solid(l.left))) {
    // A door is never taken for a secret passage.
    if (middle_is_door(l.right) || middle_is_door(l.left)) return -1;
    return AMC_HIGHLIGHT;
  }
  if (f & ML_BLOCKING) return AMC_WALL;
  // Until secret lines are being detected, a secret line passes for a plain wall, or gets colour 0
  // when ML_HIDDEN_SECRET is also set.
  if (f & ML_SECRET) return Automap.secretLines ? AMC_HIGHLIGHT : (f & ML_HIDDEN_SECRET) ? 0 : AMC_WALL;
  if (side_floor(l.right) != side_floor(l.left)) return AMC_STEP;
  if ((f & ML_TWO_SIDED) && (middle_present(l.right) || middle_present(l.left))) return AMC_WALL;
  return -1;
}

// Only negative colours are skipped here; colour 0 goes on to be drawn.
void draw_map_line(int32_t line) {
  if (line < 0 || line >= numLinedefs) return;
  const int32_t colour = map_line_colour(line);
  if (colour < 0) return;
  const LevelLinedef& l = levelLinedefs[line];
  const LevelVertex& a = levelVertexes[l.v1];
  const LevelVertex& b = levelVertexes[l.v2];
  draw_map_segment(a.x, a.y, b.x, b.y, colour);
}

void draw_map_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  const int32_t sx1 = to_screen_x(x1), sy1 = to_screen_y(y1), sx2 = to_screen_x(x2), sy2 = to_screen_y(y2);
  DrawLine(sx1, sy1, sx2, sy2, colour);
  if (fFullRes) {
    // At full resolution the line is drawn twice, one pixel apart, to make it thicker. The shift
    // goes across the line's main direction: a steep line is repeated to the right, a flat one
    // below. Shifting along the line would barely thicken it.
    if (std::abs(y2 - y1) >= std::abs(x2 - x1))
      DrawLine(sx1 + 1, sy1, sx2 + 1, sy2, colour);
    else
      DrawLine(sx1, sy1 + 1, sx2, sy2 + 1, colour);
  }
}

// Bits 2 and 3 of shape choose an octagon (0), a long triangle (4), a diamond (8) or three strokes
// from the centre (12). Points are laid out around zero with the front towards +y, turned by the
// angle, then moved to x, y. Sizes are map units, so markers scale with the map.
void draw_map_marker(int32_t x, int32_t y, int32_t angle, int32_t colour, int32_t shape, int32_t s) {
  struct P {
    int32_t x, y;
  };
  P pts[8];
  int n = 0;
  bool closed = true;
  bool from_point = false;
  const int32_t h = s / 2;
  switch (shape & 0x0C) {
    case 0:
      pts[0] = {-h, s}, pts[1] = {h, s}, pts[2] = {s, h}, pts[3] = {s, -h};
      pts[4] = {h, -s}, pts[5] = {-h, -s}, pts[6] = {-s, -h}, pts[7] = {-s, h};
      n = 8;
      break;
    case 4:
      // The tip lies three sizes ahead and the base one behind: size 8 puts the tip at 24 and the
      // base at -8, so the heading is easy to read.
      pts[0] = {s, -s}, pts[1] = {-s, -s}, pts[2] = {0, 3 * s};
      n = 3;
      break;
    case 8:
      pts[0] = {0, s}, pts[1] = {s, 0}, pts[2] = {0, -s}, pts[3] = {-s, 0};
      n = 4;
      break;
    default:
      pts[0] = {-s, -s}, pts[1] = {s, -s}, pts[2] = {0, (s * 5 + 1) / 2};
      n = 3;
      closed = false;
      from_point = true;
      break;
  }
  const bool rotated = angle != NOT_ROTATED;
  // Takes the point by value, so rotating it leaves pts untouched and a corner shared by two edges
  // can be turned twice.
  auto turn = [&](P p) {
    if (rotated) rotate_vector(p.x, p.y, -angle);
    return P{x + p.x, y + p.y};
  };
  if (from_point) {
    for (int i = 0; i < n; ++i) {
      const P q = turn(pts[i]);
      draw_map_segment(x, y, q.x, q.y, colour);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (!closed && i == n - 1) break;
    const P a = turn(pts[i]), b = turn(pts[(i + 1) % n]);
    draw_map_segment(a.x, a.y, b.x, b.y, colour);
  }
  // An octagon looks much the same from every side, so a turned one gets a stroke from its centre
  // to show the facing. For size 8 the stroke is 42 / 4 = 10 units long.
  if ((shape & 0x0C) == 0 && rotated) {
    const P q = turn(P{0, (s * 5 + 2) / 4});
    draw_map_segment(x, y, q.x, q.y, colour);
  }
}

// Shown when the detection range reaches the thing or when its TW_DRAWN flag is set, provided it
// lies in the window. The colour comes from the caller and not from the kind's table entry.
void draw_map_avatar(int32_t thing, int32_t, int32_t colour, int32_t) {
  if (!dv::thing_slot_ok(thing)) return;
  const ThingRecord& t = mythings[thing];
  const bool near = Automap.thingsRange >= t.distance / 256;
  if (!(near || t.flag(TW_DRAWN)) || !in_window(t.x, t.y)) return;
  const ThingKindRecord* row = kind_row(t.kind);
  const int32_t shape = row ? (row->flagA & KA_MARK_MASK) : 0;
  draw_map_marker(t.x, t.y, t.facing, colour, shape, t.width / 4);
}

// Clears ML_NEVER_SHOWN on the lines bounding the subsector under the map's centre, which in
// window mode is where the camera stands. The change is made in the level data and so outlasts
// this draw. Such a line still needs ML_SEEN to appear.
void clear_line_hiding() {
  if (!level_loaded || numSsectors <= 0) return;
  const int32_t ss = ssector_at(Automap.centreX, Automap.centreY);
  if (ss < 0 || ss >= numSsectors) return;
  const LevelSsector& s = levelSsectors[ss];
  for (int32_t i = 0; i < s.count; ++i) {
    const int32_t seg = s.first + i;
    if (seg < 0 || seg >= numSegs) break;
    const int32_t ld = levelSegs[seg].linedef;
    if (ld >= 0 && ld < numLinedefs)
      levelLinedefs[ld].flags = static_cast<int16_t>(levelLinedefs[ld].flags & ~ML_NEVER_SHOWN);
  }
}

void draw_automap(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!level_loaded) return;
  if (full()) {
    if (fFullRes) {
      int32_t l = 0, r = 0, t = 0, b = 0;
      get_view_margins(&l, &r, &t, &b);
      x = l;
      y = t;
      w = margins_width(l, r);
      h = margins_height(t, b);
    } else {
      // At half resolution the view area is the halved window.
      x = ViewRect.x;
      y = ViewRect.y;
      w = ViewRect.width;
      h = ViewRect.height;
    }
    // Has to come before the centre and scale are used below, since a changed view size makes it
    // compute both again.
    fit_automap(FIT_IF_STEPS_CHANGED);
    fSceneHold = 1;
  } else {
    // The window follows the camera; the shift drops the 8 fractional bits.
    Automap.centreX = camView.x >> 8;
    Automap.centreY = camView.y >> 8;
  }
  if (w <= 0 || h <= 0) return;
  const ClipBoxRect saved = ClipBox;
  set_clip_box(x, y, x + w, y + h);
  const dv::textlog::ViewScope labels;
  Automap.left = x;
  Automap.top = y;
  Automap.right = x + w;
  Automap.bottom = y + h;
  Automap.originX = x + w / 2;
  Automap.originY = y + h / 2;
  Automap.width = w;
  Automap.height = h;
  draw_shaded_box(x, y, w, h, AUTOMAP_SHADE_ROW);
  // The lines of every blockmap cell the window covers.
  const int32_t n = w * Automap.scale / 256, m = h * Automap.scale / 256;
  const LevelBlockmap& bm = levelBlockmapHeader;
  for (int32_t dx = -(n + 1) * 128; dx <= (n + 1) * 128; dx += 128)
    for (int32_t dy = -(m + 1) * 128; dy <= (m + 1) * 128; dy += 128) {
      const int32_t px = Automap.centreX + dx, py = Automap.centreY + dy;
      // Points left of or below the blockmap's origin would give negative cell numbers.
      if (px < bm.x || py < bm.y) continue;
      for_each_blockmap_line((px - bm.x) >> 7, (py - bm.y) >> 7, draw_listed_line, nullptr);
    }
  update_automap_region();
  draw_map_things();
  // Runs after the lines are drawn, so a line it uncovers appears from the next draw on.
  clear_line_hiding();
  if (Automap.overlay) Automap.overlay();
  if (Automap.flags & AM_CAMERA_MARKER) draw_camera_marker();
  if (Automap.flags & AM_VIEWER_MARKER) draw_viewer_marker();
  if (Automap.questMarker) draw_quest_marker();
  // Puts back the caller's clip box; the returns above leave before it is changed.
  set_clip_box(saved.left, saved.top, saved.right, saved.bottom);
}

// ---- state ----

void fit_automap(int32_t mode) {
  if (mode == FIT_WHOLE) {
    Automap.savedScale = Automap.scale;
    fit_whole();
  } else if (mode == FIT_BACK) {
    Automap.scale = Automap.savedScale;
  } else if (mode == FIT_IF_STEPS_CHANGED) {
    // The view area changed under the full-screen map: the fit is made
    // again, and the scale from before full screen stays saved.
    if (full() && GetViewSteps() != Automap.viewSteps) {
      fit_whole();
      Automap.viewSteps = GetViewSteps();
    }
    return;
  } else {
    return;
  }
  Automap.viewSteps = GetViewSteps();
}

// State 0 is hidden, 1 the window and 2 full screen. The region is replaced when the state or the
// origin row changes, and left alone otherwise, so calling this on every draw costs little. The
// rectangle is the one stored by the latest draw, so after a mode switch the next draw registers
// the new one if the origin row moved.
void update_automap_region() {
  const uint8_t state = !shown() ? 0 : full() ? 2 : 1;
  if (state == Automap.regionState && Automap.originY == g_region_row) return;
  if (g_region_added) {
    del_regions(automap_click, 0);
    g_region_added = false;
  }
  Automap.regionState = state;
  g_region_row = Automap.originY;
  if (state != 0 && Automap.width > 0 && Automap.height > 0) {
    add_region(Automap.left, Automap.top, Automap.width, Automap.height, 0, automap_click, 0, 0, AUTOMAP_REGION_ITEM,
               -1);
    g_region_added = true;
  }
}

// Mode -2 steps from hidden to window to full screen and back to hidden. Other modes show or hide
// the map by their lowest bit and leave AM_FULL as it is. Returns 1 if the map was shown before
// the call.
int32_t cycle_automap(int32_t mode) {
  const int32_t before = shown() ? 1 : 0;
  if (mode == -2) {
    if (!shown()) {
      set_flag(AM_SHOWN, true);
    } else if (!full()) {
      set_flag(AM_FULL, true);
      fit_automap(FIT_WHOLE);
      fSceneHold = 1;
    } else {
      set_flag(AM_SHOWN | AM_FULL, false);
      fit_automap(FIT_BACK);
      fSceneHold = 0;
      // Must follow the clearing of the flags: the update reads them, finds the map hidden and
      // removes the click region.
      update_automap_region();
    }
  } else {
    set_flag(AM_SHOWN, (mode & 1) != 0);
    // A hidden map keeps no click region over the view.
    if (!shown()) update_automap_region();
  }
  return before;
}

// Mode 1 opens the full map for a click-teleport and remembers how the map was shown; mode 2 puts
// that back and ends click-teleport. Mode 2 relies on an earlier mode 1 for the saved flags and
// scale. Other values do nothing.
void set_full_automap(int32_t mode) {
  if (mode == 1) {
    Automap.savedFull = full() ? 1 : 0;
    Automap.savedShown = shown() ? 1 : 0;
    set_flag(AM_SHOWN | AM_FULL, true);
    fit_automap(FIT_WHOLE);
    fSceneHold = 1;
    update_automap_region();
    set_flag(AM_CLICK_TELEPORT, true);
  } else if (mode == 2) {
    set_flag(AM_SHOWN, Automap.savedShown != 0);
    set_flag(AM_FULL, Automap.savedFull != 0);
    fit_automap(FIT_BACK);
    fSceneHold = 0;
    update_automap_region();
    set_flag(AM_CLICK_TELEPORT, false);
  }
}

namespace {
// A field that is already on goes to 0 whatever the value: with a range of 1000 active, a call
// with 500 switches the detector off and does not set 500.
void toggle(int32_t& field, int32_t value) { field = field == 0 ? value : 0; }
}  // namespace

void toggle_map_detect_things(int32_t range) { toggle(Automap.thingsRange, range); }
void toggle_map_detect_objects(int32_t range) { toggle(Automap.objectsRange, range); }
void toggle_map_detect_undead(int32_t range) { toggle(Automap.undeadRange, range); }
void toggle_map_detect_magic(int32_t range) { toggle(Automap.magicRange, range); }
void toggle_map_detect_secret_lines(int32_t value) { toggle(Automap.secretLines, value); }
void toggle_map_detect_specials(int32_t value) { toggle(Automap.specials, value); }

// -2 flips the marker; other values are stored as given, and nonzero means shown.
void set_map_quest_marker(int32_t value) {
  if (value == -2)
    Automap.questMarker = Automap.questMarker ? 0 : 1;
  else
    Automap.questMarker = value;
}

// -2 flips the flag, other modes use their lowest bit. Returns the earlier setting as 0 or 1,
// which can be passed back in to restore it.
int32_t toggle_map_all_lines(int32_t mode) {
  const int32_t before = (Automap.flags & AM_ALL_LINES) ? 1 : 0;
  set_flag(AM_ALL_LINES, mode == -2 ? !before : (mode & 1) != 0);
  return before;
}

// Returns the earlier callback so that a caller can put it back; null means no overlay.
AutomapOverlay set_automap_overlay_callback(AutomapOverlay callback) {
  const AutomapOverlay before = Automap.overlay;
  Automap.overlay = callback;
  return before;
}

// A positive step zooms in by lowering the units per pixel, and zero or less zooms out. Each call
// moves the scale by 1, whatever the size of the step.
void zoom_automap(int32_t step) {
  if (!shown()) return;
  if (step <= 0) {
    if (Automap.scale < AUTOMAP_MAX_SCALE) ++Automap.scale;
  } else if (Automap.scale > AUTOMAP_MIN_SCALE) {
    --Automap.scale;
  }
}

// Raises values below AUTOMAP_MIN_SCALE to it but applies no upper limit.
void set_automap_scale(int32_t scale) {
  if (!shown()) return;
  Automap.scale = scale < AUTOMAP_MIN_SCALE ? AUTOMAP_MIN_SCALE : scale;
}

int32_t get_automap_scale() { return Automap.scale; }
int32_t get_automap_origin_x() { return Automap.originX; }
int32_t get_automap_origin_y() { return Automap.originY; }
// Holds until the next draw_automap, which sets the origin to the middle of its rectangle again.
void set_automap_origin(int32_t x, int32_t y) {
  Automap.originX = x;
  Automap.originY = y;
}
int automap_shown() { return shown() ? 1 : 0; }

// Halving rounds down and stops at the minimum: 5 becomes 2, and 3 would be 1 but is raised to 2.
void automap_resolution_changed(int full_res) {
  // The scale is map units per pixel: twice the pixels need half the units,
  // so the map shown keeps its size on the screen. A hidden map keeps its
  // scale (set_automap_scale changes it only while shown): it opens as it
  // was left, 5 at the start, whatever the resolution did meanwhile.
  set_automap_scale(full_res ? get_automap_scale() / 2 : get_automap_scale() * 2);
}

// The inverse of to_screen_x and to_screen_y: with centreX 1000, scale 5 and originX 160, screen x
// 180 gives 1100. It uses the geometry of the last draw, and either output pointer may be null.
void automap_screen_to_map(int32_t sx, int32_t sy, int32_t* mx, int32_t* my) {
  if (mx) *mx = Automap.centreX + Automap.scale * (sx - Automap.originX);
  if (my) *my = Automap.centreY + Automap.scale * (Automap.originY - sy);
}

// Acts only in click-teleport mode. The viewer moves first, then the camera is placed from the
// viewer's new body, 4 units below its top, and finally the map returns to how it was shown
// before.
intptr_t automap_click(intptr_t, intptr_t) {
  if (!(Automap.flags & AM_CLICK_TELEPORT) || !level_loaded) return 0;
  int32_t x = 0, y = 0;
  automap_screen_to_map(iMouseX, iMouseY, &x, &y);
  // A point off the level's map is no place to stand: the click is ignored.
  if (blockmap_cell(x, y) < 0) return 0;
  teleport_viewer(x, y, floor_height_at(x, y), camView.angle, camView.pitch);
  const MovingBody& b = viewer.body;
  set_camera_position(camView, b.x >> 8, b.y >> 8, b.z + b.height - 4, b.facing, b.pitch);
  set_full_automap(2);
  return 0;
}

namespace dv {
// The region is removed first, because clearing g_region_added afterwards loses the record that it
// exists. The reset also drops the overlay callback and the saved scale.
void reset_automap() {
  if (g_region_added) del_regions(automap_click, 0);
  g_region_added = false;
  g_region_row = -1;
  Automap = start_state();
}
}  // namespace dv

/*
 * Moves the level's doors, lifts, floors and ceilings. An operation started from a line claims a
 * free record in one of four fixed pools and fills in its goal, speed and state. The step
 * functions, run as timer tasks or through run_movers, then move each active record a little per
 * call, writing straight into the sector heights, or into the vertexes for swinging doors.
 * Arriving ends the record, or turns it to waiting or to the way back. A level must be loaded for
 * anything to start or move, and hold flags freeze the steps without losing the records.
 */
#include "engine3d/movers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/textures.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "platform/safe_format.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/popups.h"

// A record belongs to a running mover while its active field is set and is free otherwise. The
// pools never grow: a request that finds no free record is dropped.
DoorRecord DoorMovers[MOVER_POOL_SIZE];
MoverRecord LiftMovers[MOVER_POOL_SIZE];
MoverRecord FloorMovers[MOVER_POOL_SIZE];
MoverRecord CeilingMovers[MOVER_POOL_SIZE];
// Set when a refused door reaches the top of its rattle, and cleared when the message is shown
// once the door is shut again.
int32_t lockedMessagePending = 0;
// Non-zero lets has_key_for_special accept every lock, with no sound.
int32_t fLocksOpen = 0;
// Non-zero freezes all four kinds of mover where they stand; clearing it lets them go on.
int32_t fSceneHold = 0;
// Non-zero stops lifts, floors and ceilings and refuses new doors, but doors already moving run to
// their end.
int32_t fCombatMode = 0;

// The hooks live in a function static, built on first use, so they can be set before this file's
// other globals are initialised.
MoverHooks& mover_hooks() {
  static MoverHooks h;
  return h;
}

namespace {

bool sector_ok(int32_t s) { return levelSectors && s >= 0 && s < numSectors; }
bool line_ok(int32_t l) { return levelLinedefs && l >= 0 && l < numLinedefs; }
bool sidedef_ok(int32_t sd) { return levelSidedefs && sd >= 0 && sd < numSidedefs; }
bool vertex_ok(int32_t v) { return levelVertexes && v >= 0 && v < numVertexes; }

// A bad sidedef number gives -1, which sector_ok refuses, so callers can pass a line's side
// unchecked.
int32_t sidedef_sector(int32_t sd) { return sidedef_ok(sd) ? levelSidedefs[sd].sector : -1; }

void play(int32_t id, int32_t range, int32_t code) { sound().play(id, range, code); }

void popup(const char* body) {
  const char* t = GetString(TXT_MOVER_POPUP_TITLE);
  char title[64];
  std::snprintf(title, sizeof title, "%s", t ? t : "");
  // A hook takes the place of the scene popup when one is set.
  auto fn = mover_hooks().popup ? mover_hooks().popup : ShowScenePopup;
  fn(title, body);
}

// A text copied into a buffer of n bytes ("" when absent).
void copy_text(int32_t id, char* out, size_t n) {
  const char* s = GetString(id);
  std::snprintf(out, n, "%s", s ? s : "");
}

void free_marker(int32_t& marker) {
  // -1 means no marker, so a second call on the same field does nothing.
  if (marker != -1) {
    free_thing(marker);
    unlink_thing(marker);
  }
  marker = -1;
}

void remove_sound(int32_t& slot) {
  if (slot != -1) sound().remove_positional(slot);
  slot = -1;
}

// A hidden thing at (x, y) that carries a mover's looping sound; it is in
// no subsector list.
int32_t add_sound_marker(int32_t x, int32_t y) {
  const int32_t t = add_thing(0, x, y, 0);
  if (t >= 0) mythings[t].set_flag(TW_HIDDEN, true);
  return t;
}

// The marker at the sector's centre (when it has one) and its loop sound;
// without a marker the sound gets the code `none`.
void start_marker_sound(int32_t sector, int32_t loop, int32_t none, int32_t& marker, int32_t& slot) {
  int32_t cx = 0, cy = 0;
  marker = sector_centre(sector, &cx, &cy) ? add_sound_marker(cx, cy) : -1;
  slot = sound().add_positional(loop, marker != -1 ? marker : none);
}

// Ends a lift, floor or ceiling record.
void end_mover(MoverRecord& r) {
  remove_sound(r.sound);
  // The stop sound is given the marker as its code, so it has to be played before the marker is
  // freed and reset to -1.
  play(SND_MOVER_STOP, 0, r.marker);
  free_marker(r.marker);
  r.active = 0;
}

// The loop sound is removed and the stop sound played, the record stays.
void pause_mover(MoverRecord& r) {
  remove_sound(r.sound);
  play(SND_MOVER_STOP, 0, r.marker);
}

void restart_loop(MoverRecord& r, int32_t loop) {
  // A mover that never got a marker stays silent after its wait.
  if (r.marker != -1) r.sound = sound().add_positional(loop, r.marker);
}

bool pool_has_sector(const MoverRecord* pool, int32_t sector) {
  for (int i = 0; i < MOVER_POOL_SIZE; ++i)
    if (pool[i].active && pool[i].sector == sector) return true;
  return false;
}

MoverRecord* free_record(MoverRecord* pool) {
  for (int i = 0; i < MOVER_POOL_SIZE; ++i)
    if (!pool[i].active) return &pool[i];
  return nullptr;
}

bool door_busy(int32_t sector) {
  for (const auto& d : DoorMovers)
    if (d.active && d.sector == sector) return true;
  return false;
}

DoorRecord* free_door() {
  for (auto& d : DoorMovers)
    if (!d.active) return &d;
  return nullptr;
}

// In the locked groups the last digit of the special picks the key or gem: 63 is a vertical door
// with key 3, 131 a swinging door with gem 1. Has to agree with the ranges in has_key_for_special.
bool is_vertical_door(int32_t sp) { return sp == 1 || (sp >= 60 && sp <= 69) || sp == 118 || (sp >= 120 && sp <= 122); }
bool is_positive_swing(int32_t sp) { return sp == 26 || (sp >= 70 && sp <= 79) || (sp >= 130 && sp <= 132); }
bool is_negative_swing(int32_t sp) { return sp == 27 || (sp >= 80 && sp <= 89) || (sp >= 140 && sp <= 142); }
bool is_swinging_door(int32_t sp) { return is_positive_swing(sp) || is_negative_swing(sp); }

// Doors are ended by sector rather than by record, which works because a sector with an active
// door is refused a second one.
void finish_door(int32_t sector) {
  for (auto& d : DoorMovers) {
    if (!d.active || d.sector != sector) continue;
    free_marker(d.marker);
    remove_sound(d.sound);
    d.active = 0;
  }
}

// Plays the stop sound while the marker still exists; finish_door then frees it.
void end_vertical_door(DoorRecord& d) {
  remove_sound(d.sound);
  play(SND_MOVER_STOP, 0, d.marker);
  finish_door(d.sector);
}

// Chooses the movement from the gap between floor and ceiling: under 10 the door counts as shut.
// With k set it opens or closes. Without k a shut door only rattles, while an open one may still
// be closed.
void setup_vertical_door(int32_t seg, int32_t special, DoorRecord& d, int32_t sector, int k) {
  LevelSector& s = levelSectors[sector];
  const int32_t gap = s.ceiling - s.floor;
  d.speed = special == 118 ? 20 : 6;
  if (k) {
    if (gap < 10) {
      d.state = DOOR_OPENING;
      const int32_t front = seg_side_sector(seg, 0);
      // Opens to 10 below the ceiling in front of the door: a front ceiling of 128 gives a target
      // of 118. The door's own ceiling stands in when that sector is not valid.
      d.target = (sector_ok(front) ? levelSectors[front].ceiling : s.ceiling) - 10;
    } else {
      d.state = DOOR_CLOSING;
      d.target = s.floor;
    }
  } else if (gap < 10) {
    d.state = DOOR_RATTLING;
    d.target = s.floor + 2;
    d.speed = 6;
  } else {
    d.state = DOOR_CLOSING;
    d.target = s.floor;
  }
}

// The other end of the first linedef that has `v` as an end and whose other
// end is not `not_this`; -1 when there is none.
int32_t find_next_vertex(int32_t v, int32_t not_this) {
  for (int32_t i = 0; i < numLinedefs; ++i) {
    const LevelLinedef& l = levelLinedefs[i];
    if (l.v1 == v && l.v2 != not_this) return l.v2;
    if (l.v2 == v && l.v1 != not_this) return l.v1;
  }
  return -1;
}

// Finds the hinge and up to three vertexes that turn around it, and saves their points. Both the
// turning and the final restore start from these saved points. The sign of speed and target gives
// the direction.
void setup_swinging_door(int32_t special, DoorRecord& d, int32_t line, int k) {
  const LevelLinedef& l = levelLinedefs[line];
  const bool positive = is_positive_swing(special);
  d.state = DOOR_OPENING;
  d.angle = 0;
  d.speed = positive ? 4 : -4;
  d.target = positive ? 72 : -72;
  d.pivot = positive ? l.v1 : l.v2;
  // Vertexes the hinge search does not find stay -1 and never move.
  for (int i = 0; i < 3; ++i) {
    d.moving[i] = -1;
    d.savedX[i] = d.savedY[i] = 0;
  }
  int32_t v[3];
  v[0] = positive ? l.v2 : l.v1;
  // Walks the door's outline from the hinge: v[0] is the far end of the used line, v[1] the
  // hinge's neighbour on another line, v[2] the vertex after that.
  v[1] = find_next_vertex(d.pivot, v[0]);
  v[2] = v[1] >= 0 ? find_next_vertex(v[1], d.pivot) : -1;
  for (int i = 0; i < 3; ++i) {
    if (!vertex_ok(v[i])) break;
    d.moving[i] = static_cast<int16_t>(v[i]);
    d.savedX[i] = levelVertexes[v[i]].x;
    d.savedY[i] = levelVertexes[v[i]].y;
  }
  // A refused lock rattles whether or not the whole hinge was found.
  if (!k) {
    d.state = DOOR_RATTLING;
    d.target = positive ? 8 : -8;
    d.speed = positive ? 4 : -4;
  }
}

// The moving vertexes at their saved points turned by `angle` about the
// pivot.
void turn_door(const DoorRecord& d, int32_t angle) {
  if (!vertex_ok(d.pivot)) return;
  const LevelVertex& p = levelVertexes[d.pivot];
  for (int i = 0; i < 3; ++i) {
    if (!vertex_ok(d.moving[i])) continue;
    // Turning starts from the saved points each time, so rounding does not build up from step to
    // step.
    int32_t x = d.savedX[i], y = d.savedY[i];
    rotate_about(x, y, p.x, p.y, angle);
    levelVertexes[d.moving[i]].x = x;
    levelVertexes[d.moving[i]].y = y;
  }
}

void run_swinging_door(DoorRecord& d) {
  switch (d.state) {
    case DOOR_OPENING:
      // Comparing absolute values serves both directions. With speed 4 and target 72, the door is
      // turned to 0, 4 and so on up to 68 in 18 steps, and the next step ends it.
      if (std::abs(d.angle) < std::abs(d.target)) {
        turn_door(d, d.angle);
        d.angle += d.speed;
      } else {
        const int32_t line = d.line;
        finish_door(d.sector);
        // The door stays open and cannot be used again.
        if (line_ok(line)) levelLinedefs[line].special = 0;
      }
      break;
    case DOOR_RATTLING:
      if (std::abs(d.angle) < std::abs(d.target)) {
        turn_door(d, d.angle);
        d.angle += d.speed;
      } else {
        lockedMessagePending = 1;
        d.state = DOOR_CLOSING;
      }
      break;
    case DOOR_CLOSING:
      if (d.angle != 0) {
        // Here the angle changes before the turn, so a rattle that reached 8 comes back through 4
        // to 0.
        d.angle -= d.speed;
        turn_door(d, d.angle);
      } else {
        for (int i = 0; i < 3; ++i)
          if (vertex_ok(d.moving[i])) {
            // Puts the exact saved points back, whatever rounding the turn by 0 may have left.
            levelVertexes[d.moving[i]].x = d.savedX[i];
            levelVertexes[d.moving[i]].y = d.savedY[i];
          }
        if (lockedMessagePending) {
          show_locked_message(d.special);
          lockedMessagePending = 0;
        }
        finish_door(d.sector);
      }
      break;
    default: break;
  }
}

void run_vertical_door(DoorRecord& d) {
  if (!sector_ok(d.sector)) {
    finish_door(d.sector);
    return;
  }
  LevelSector& s = levelSectors[d.sector];
  switch (d.state) {
    case DOOR_OPENING:
      // The ceiling may pass the target by less than a step and is then set exactly: from 0 toward
      // 118 at speed 6 it reaches 120 after 20 steps, and the next step makes it 118.
      if (s.ceiling < d.target) {
        s.ceiling += d.speed;
      } else {
        s.ceiling = d.target;
        end_vertical_door(d);
      }
      break;
    case DOOR_RATTLING:
      if (s.ceiling < d.target) {
        s.ceiling += d.speed;
      } else {
        s.ceiling = d.target;
        // A refused door falls shut again from here, and its message waits until it is down.
        d.state = DOOR_CLOSING;
        d.target = s.floor;
        d.speed = 6;
        lockedMessagePending = 1;
      }
      break;
    case DOOR_CLOSING:
      if (s.ceiling > d.target) {
        s.ceiling -= d.speed;
      } else {
        s.ceiling = d.target;
        if (lockedMessagePending) {
          show_locked_message(d.special);
          lockedMessagePending = 0;
        }
        end_vertical_door(d);
      }
      break;
    default: break;
  }
}

// One step of the mover's plane toward goal; false when it is there (the
// plane keeps its last value, which may lie past the goal by less than a
// step).
bool step_plane(MoverRecord& r, int32_t& plane, int32_t goal, bool up) {
  // The step works on r.height and copies it to the plane, so the record, not the sector, holds
  // the mover's position between calls.
  if (!(up ? r.height < goal : r.height > goal)) return false;
  r.height += up ? r.speed : -r.speed;
  plane = r.height;
  return true;
}

// The count of a waiting mover; at its end the mover turns to `next` with
// its loop sound again.
void count_wait(MoverRecord& r, int32_t next, int32_t loop) {
  // A wait of 90 turns the mover on the 90th call; the plane starts moving on the call after that.
  r.wait = static_cast<int16_t>(r.wait - 1);
  if (r.wait <= 0) {
    r.state = next;
    restart_loop(r, loop);
  }
}

// ---- lifts ----

void run_lift(MoverRecord& r, bool down_first) {
  LevelSector& s = levelSectors[r.sector];
  // These four specials never end by themselves: they go back and forth with a wait at both ends.
  // The other lifts make one round trip.
  const bool perpetual = r.special == 15 || r.special == 17 || r.special == 16 || r.special == 18;
  // The first leg goes toward target, the second back to returnHeight.
  const int32_t out_state = down_first ? 0 : 1, back_state = down_first ? 1 : 0;
  // States 0 and 1 are the directions down and up, 2 is the wait at the far end and 3 the wait at
  // the starting height. Which direction comes first depends on down_first.
  if (r.state == out_state) {
    if (!step_plane(r, s.floor, r.target, !down_first)) {
      r.state = 2;
      r.wait = 90;
      pause_mover(r);
    }
  } else if (r.state == back_state) {
    if (!step_plane(r, s.floor, r.returnHeight, down_first)) {
      pause_mover(r);
      if (!perpetual) {
        // The last step may have passed the starting height, so the floor is set exactly.
        // pause_mover has already ended the sound, leaving only the marker to free.
        s.floor = r.returnHeight;
        free_marker(r.marker);
        r.active = 0;
      } else {
        r.state = 3;
        r.wait = 90;
      }
    }
  } else if (r.state == 2) {
    count_wait(r, back_state, SND_LIFT_LOOP);
  } else if (r.state == 3) {
    count_wait(r, out_state, SND_LIFT_LOOP);
  }
  // Done on every call, waits included, so things that entered the sector meanwhile are put on the
  // floor too.
  carry_things_with_floor(r.sector);
}

// ---- floors and ceilings ----

// A floor or ceiling plane: to target (set exactly on arrival) and ended,
// or, for a mover that returns, to target, 50 frames of waiting, and back
// to returnHeight.
void run_plane(MoverRecord& r, int32_t& plane, bool first_up, bool returns, int32_t loop) {
  // The starting state must match the first direction: a returning mover that goes up first has to
  // be created with state 1. A one-way mover's state is not looked at.
  const int32_t out_state = first_up ? 1 : 0, back_state = first_up ? 0 : 1;
  if (!returns || r.state == out_state) {
    if (step_plane(r, plane, r.target, first_up)) return;
    // Only the plane is set exactly; r.height keeps its overshoot. With target 70 and speed 4 the
    // height stops at 72, the plane is set to 70, and the way back continues with 68.
    plane = r.target;
    if (!returns) {
      end_mover(r);
      return;
    }
    r.state = 2;
    r.wait = 50;
    pause_mover(r);
  } else if (r.state == 2) {
    count_wait(r, back_state, loop);
  } else if (!step_plane(r, plane, r.returnHeight, !first_up)) {
    plane = r.returnHeight;
    end_mover(r);
  }
}

void run_floor(MoverRecord& r) {
  LevelSector& s = levelSectors[r.sector];
  switch (r.special) {
    case 38:
    case 40: run_plane(r, s.floor, false, false, SND_FLOOR_LOOP); break;
    case 41:
    case 42:
    case 56:
    case 58: run_plane(r, s.floor, true, false, SND_FLOOR_LOOP); break;
    case 57:
    case 59: run_plane(r, s.floor, true, true, SND_FLOOR_LOOP); break;
    default: return;
  }
  carry_things_with_floor(r.sector);
}

void run_ceiling(MoverRecord& r) {
  LevelSector& s = levelSectors[r.sector];
  switch (r.special) {
    case 6:
    case 8: run_plane(r, s.ceiling, false, false, SND_CEILING_LOOP); break;
    case 7:
    case 9: run_plane(r, s.ceiling, false, true, SND_CEILING_LOOP); break;
    default: break;
  }
}

// Either flag is enough to hold the movers; fMotionHold is kept elsewhere.
bool movers_held() { return fMotionHold || fSceneHold; }

// A record whose sector the level no longer has is dropped (a level read
// anew without its movers being stopped).
bool record_usable(MoverRecord& r) {
  if (sector_ok(r.sector)) return true;
  remove_sound(r.sound);
  // The marker number is only forgotten here, not freed as stop_pool does.
  r.marker = -1;
  r.active = 0;
  return false;
}

// Ends the records without a stop sound and leaves each plane at the height it had reached.
void stop_pool(MoverRecord* pool) {
  for (int i = 0; i < MOVER_POOL_SIZE; ++i) {
    MoverRecord& r = pool[i];
    if (!r.active) continue;
    remove_sound(r.sound);
    free_marker(r.marker);
    r.active = 0;
  }
}

}  // namespace

// ---- shared steps ----

bool sector_centre(int32_t sector, int32_t* x, int32_t* y) {
  // The result is the middle of the box around the sector's lines: x from 0 to 128 gives 64. For
  // an L-shaped sector that point may lie outside it. The starting values also mark that no line
  // was found.
  int32_t minx = 10000, miny = 10000, maxx = -10000, maxy = -10000;
  for (int32_t i = 0; i < numLinedefs; ++i) {
    const LevelLinedef& l = levelLinedefs[i];
    const bool mine = sidedef_sector(l.right) == sector || (l.left >= 0 && sidedef_sector(l.left) == sector);
    if (!mine || !vertex_ok(l.v1) || !vertex_ok(l.v2)) continue;
    for (int32_t v : {l.v1, l.v2}) {
      const LevelVertex& p = levelVertexes[v];
      if (p.x < minx) minx = p.x;
      if (p.x > maxx) maxx = p.x;
      if (p.y < miny) miny = p.y;
      if (p.y > maxy) maxy = p.y;
    }
  }
  // On failure the outputs are left untouched. Either output pointer may be null.
  if (minx == 10000 || miny == 10000 || maxx == -10000 || maxy == -10000) return false;
  if (x) *x = (minx + maxx) / 2;
  if (y) *y = (miny + maxy) / 2;
  return true;
}

namespace {
// Calls fn(neighbour sector) for each two-sided line with the sector on a side.
template <class Fn>
void for_each_neighbour(int32_t sector, Fn fn) {
  for (int32_t i = 0; i < numLinedefs; ++i) {
    const LevelLinedef& l = levelLinedefs[i];
    // A neighbour sharing several lines is reported once for each, and a line with the sector on
    // both sides reports the sector itself. The callers keep a highest or lowest value, so neither
    // changes their result.
    if (l.right < 0 || l.left < 0) continue;
    const int32_t a = sidedef_sector(l.right), b = sidedef_sector(l.left);
    if (a == sector && sector_ok(b))
      fn(b);
    else if (b == sector && sector_ok(a))
      fn(a);
  }
}
}  // namespace

int32_t highest_neighbour_ceiling(int32_t sector) {
  if (!sector_ok(sector)) return 0;
  // Starting from the sector's own ceiling means the result is never below it, even without
  // neighbours.
  int32_t best = levelSectors[sector].ceiling;
  for_each_neighbour(sector, [&](int32_t n) {
    if (levelSectors[n].ceiling > best) best = levelSectors[n].ceiling;
  });
  return best;
}

// Upward this gives the lowest neighbour floor more than 1 above the sector's own: from 0 with
// neighbours at 64 and 128 it is 64. Downward it gives the lowest neighbour floor of all, not the
// nearest: from 0 with -64 and -128 it is -128.
int32_t next_neighbour_floor(int32_t sector, bool up) {
  if (!sector_ok(sector)) return 0;
  const int32_t own = levelSectors[sector].floor;
  int32_t a = up ? 1024 : own;
  const int32_t b = up ? own + 1 : -1024;
  for_each_neighbour(sector, [&](int32_t n) {
    const int32_t e = levelSectors[n].floor;
    if (b < e && e < a) a = e;
  });
  // Without a fitting neighbour the upward search returns own + 1, while the downward one returns
  // the sector's own floor.
  return a == 1024 ? b : a;
}

// Sets standing things and the viewer to the sector's current floor, less the liquid offset. Must
// be called after the floor has changed.
void carry_things_with_floor(int32_t sector) {
  if (!sector_ok(sector)) return;
  const LevelSector& s = levelSectors[sector];
  const int32_t f = s.floor;
  if (mythings) {
    for (int32_t i = 0; i < thingPeak && i < MAX_THINGS; ++i) {
      ThingRecord& t = mythings[i];
      if (!t.linked() || t.sector != sector || thing_hangs_from_ceiling(i)) continue;
      const int32_t z = f - liquid_offset(s.special, t.height);
      // A flying thing is pushed up by a rising floor but does not follow a sinking one.
      if (thing_is_flying(i) && z <= t.z) continue;
      t.z = static_cast<int16_t>(z);
    }
  }
  MovingBody& v = viewer.body;
  if (v.sector == sector && !v.flying) {
    const int32_t z = f - liquid_offset(s.special, v.height);
    // The viewer is taken along only when less than half its height above the new floor. At height
    // 56 a drop of 20 is followed at once, while a drop of 30 leaves z as it is.
    if (v.z - z < v.height / 2) v.z = z;
  }
}

// Swaps the first switch picture found on the line's right side, looking at middle, then upper,
// then lower. The swap works both ways, so a second call restores the first picture.
void toggle_switch_texture(int32_t line) {
  if (!line_ok(line)) return;
  const int32_t sd = levelLinedefs[line].right;
  if (!sidedef_ok(sd)) return;
  LevelSidedef& side = levelSidedefs[sd];
  for (int32_t* tex : {&side.middle, &side.upper, &side.lower}) {
    for (const auto& pair : SwitchTextures) {
      // An incomplete pair is skipped; its negative number could otherwise match a side field
      // holding the same value.
      if (pair[0] < 0 || pair[1] < 0) continue;
      if (*tex == pair[0]) {
        *tex = pair[1];
        return;
      }
      if (*tex == pair[1]) {
        *tex = pair[0];
        return;
      }
    }
  }
}

void show_locked_message(int32_t special) {
  char name[64];
  // The last digit selects the name: 63 takes the fourth key name, 131 the second gem name.
  copy_text((special < 120 ? TXT_KEY_NAMES : TXT_GEM_NAMES) + special % 10, name, sizeof name);
  const char* fmt = GetString(TXT_LOCKED_FORMAT);
  char body[128];
  // The string table's text is filled by the safe formatter, never used as
  // a format itself.
  dv::SafeFormat(body, sizeof body, fmt ? fmt : "", {name});
  popup(body);
}

void show_line_message(int32_t special) {
  const char* fmt = GetString(special == 151 ? TXT_LINE_MESSAGE_151 : TXT_LINE_MESSAGE_152);
  char body[128];
  dv::SafeFormat(body, sizeof body, fmt ? fmt : "");
  popup(body);
}

// Returns 1 when the party may use the special, which includes every special without a lock. It
// also plays the sound of the key that fitted, so it is not a silent query.
int has_key_for_special(int32_t special) {
  if (fLocksOpen) return 1;
  ItemService& it = items();
  // Item 291 is asked for before the special is looked at, so it passes every lock.
  if (it.PartyHasKey(291)) {
    play(SND_LOCK_CHIME, 0, -1);
    return 1;
  }
  const bool key_lock = special >= 60 && special <= 89;
  const bool gem_lock = (special >= 120 && special <= 122) || (special >= 130 && special <= 132) ||
                        (special >= 140 && special <= 142);
  if (!key_lock && !gem_lock) return 1;
  const int d = special % 10;
  if (key_lock) {
    static const int32_t keys[10] = {199, 200, 201, 202, 203, 204, 205, 318, 319, 320};
    // The last digit indexes the table, so special 73 asks for item 202. Item 205 fits all the key
    // locks.
    if (it.PartyHasKey(keys[d]) || it.PartyHasKey(205)) {
      play(SND_LOCK_KEY, 0, -1);
      return 1;
    }
    return 0;
  }
  // Special 131 asks for item 301.
  const int32_t gem = 300 + d;
  if (it.PartyHasKey(gem)) {
    play(SND_LOCK_GEM, 0, -1);
    return 1;
  }
  // The master key fits the first two gem locks, without the gem's chime.
  if (d < 2 && it.PartyHasKey(205)) return 1;
  return 0;
}

// ---- operations ----

void use_door_line(int32_t seg, int32_t special) {
  // No door can be started during combat, and the seg must be one of the level's.
  if (fCombatMode || !level_loaded || seg < 0 || seg >= numSegs) return;
  if (special == 150) {
    char body[64];
    copy_text(TXT_LINE_MESSAGE_150, body, sizeof body);
    popup(body);
    return;
  }
  const bool vertical = is_vertical_door(special);
  if (!vertical && !is_swinging_door(special)) return;
  const int k = has_key_for_special(special);
  if (!k) play(SND_LOCK_REFUSES, 0, -1);
  const int32_t line = levelSegs[seg].linedef;
  if (!line_ok(line)) return;
  // A vertical door moves the sector on side 1 of the seg. A swinging door moves vertexes, and
  // takes the sector on side 0 only to mark itself busy.
  const int32_t sector = seg_side_sector(seg, vertical ? 1 : 0);
  if (!sector_ok(sector)) return;
  if (door_busy(sector)) return;
  DoorRecord* d = free_door();
  if (!d) return;
  d->sector = sector;
  d->line = line;
  d->special = special;
  // The record may hold values from an earlier door. Setting marker and sound to -1 keeps
  // finish_door from freeing something this door does not own.
  d->marker = -1;
  d->sound = -1;
  d->active = 1;
  if (vertical) {
    if (k) {
      // Only an accepted vertical door gets a marker and a loop sound, placed at the line's first
      // vertex.
      const LevelVertex& v = levelVertexes[levelLinedefs[line].v1];
      d->marker = add_sound_marker(v.x, v.y);
      d->sound = sound().add_positional(SND_DOOR_LOOP, d->marker);
    }
    setup_vertical_door(seg, special, *d, sector, k);
  } else {
    if (k) play(SND_SWING_OPENS, 4, -1);
    setup_swinging_door(special, *d, line, k);
  }
}

// Starts a door in every sector with the tag, without asking for a key. Sectors whose door is
// still active are passed over, and a full pool ends the search.
void operate_tagged_doors(int32_t line, int32_t tag, int32_t special) {
  if (fCombatMode || !level_loaded) return;
  bool toggled = false;
  for (int32_t s = 0; s < numSectors; ++s) {
    if (levelSectors[s].tag != tag || door_busy(s)) continue;
    DoorRecord* d = free_door();
    if (!d) return;
    *d = {};
    d->sector = s;
    d->line = line;
    d->special = special;
    d->active = 1;
    d->pivot = -1;
    start_marker_sound(s, SND_DOOR_LOOP, -1, d->marker, d->sound);
    const LevelSector& sec = levelSectors[s];
    // A shut door opens to 10 below the highest ceiling around it; any other is closed to its
    // floor.
    if (sec.ceiling - sec.floor < 10) {
      d->state = DOOR_OPENING;
      d->target = highest_neighbour_ceiling(s) - 10;
    } else {
      d->state = DOOR_CLOSING;
      d->target = sec.floor;
    }
    d->speed = (special == 5 || special == 30) ? 20 : 6;
    // The switch is flipped once per call, not once per sector: with two doors a second flip would
    // bring the old picture back.
    if ((special == 29 || special == 30) && !toggled) {
      toggle_switch_texture(line);
      toggled = true;
    }
  }
}

// Starts a lift in every sector with the tag that has none yet. The special decides whether it
// goes down or up first; other specials are ignored.
void operate_tagged_lifts(int32_t line, int32_t tag, int32_t special) {
  if (!level_loaded) return;
  const bool down = special == 10 || special == 13 || special == 15 || special == 17;
  const bool up = special == 12 || special == 14 || special == 16 || special == 18;
  if (!down && !up) return;
  bool toggled = false;
  for (int32_t s = 0; s < numSectors; ++s) {
    if (levelSectors[s].tag != tag || sector_has_lift(s)) continue;
    MoverRecord* r = free_record(LiftMovers);
    if (!r) return;
    // The lifts worked from a switch: 13, 14 and their perpetual kin 17, 18.
    if ((special == 13 || special == 14 || special == 17 || special == 18) && !toggled) {
      toggle_switch_texture(line);
      toggled = true;
    }
    const int32_t floor = levelSectors[s].floor;
    const int32_t target = next_neighbour_floor(s, up);
    // A sector with nowhere to go in the wanted direction gets no lift. The record has not been
    // written yet, so it stays free for the next sector.
    if (down ? target >= floor : target <= floor) continue;
    *r = {};
    r->returnHeight = floor;
    r->target = target;
    r->sector = s;
    r->state = down ? 0 : 1;
    r->speed = 2;
    r->active = 1;
    r->special = special;
    // The height starts at the present floor, as step_plane moves this copy and writes it to the
    // sector.
    r->height = floor;
    start_marker_sound(s, SND_LIFT_LOOP, -2, r->marker, r->sound);
  }
}

void operate_tagged_floors(int32_t line, int32_t tag, int32_t special) {
  if (!level_loaded) return;
  if (!(special == 38 || special == 40 || special == 41 || special == 42 || (special >= 56 && special <= 59))) return;
  bool toggled = false;
  for (int32_t s = 0; s < numSectors; ++s) {
    if (levelSectors[s].tag != tag || sector_has_floor_mover(s)) continue;
    MoverRecord* r = free_record(FloorMovers);
    if (!r) return;
    const LevelSector& sec = levelSectors[s];
    *r = {};
    if (special == 38 || special == 40) {
      r->target = sec.floor - 128;
      r->speed = 10;
    } else if (special == 41 || special == 42) {
      // Rises by 128 but stays at least 30 below the ceiling: floor 0 and ceiling 128 give 98,
      // ceiling 200 gives 128.
      r->target = sec.floor + 128 < sec.ceiling - 30 ? sec.floor + 128 : sec.ceiling - 30;
      r->speed = 10;
    } else {
      r->target = sec.ceiling - 30;
      r->speed = 4;
      if (special == 57 || special == 59) {
        // These two go up first and come back, so run_plane needs state 1 as the outward state.
        // The others keep the cleared state, which it ignores.
        r->state = 1;
        r->returnHeight = sec.floor;
      }
    }
    r->sector = s;
    r->active = 1;
    r->special = special;
    r->height = sec.floor;
    start_marker_sound(s, SND_FLOOR_LOOP, -2, r->marker, r->sound);
    if ((special == 40 || special == 42 || special == 58 || special == 59) && !toggled) {
      toggle_switch_texture(line);
      toggled = true;
    }
  }
}

// Lowers the ceiling of each tagged sector to 30 above its floor. Specials 7 and 9 return to the
// old height after a wait, 6 and 8 stay down.
void operate_tagged_ceilings(int32_t line, int32_t tag, int32_t special) {
  if (!level_loaded) return;
  if (special < 6 || special > 9) return;
  bool toggled = false;
  for (int32_t s = 0; s < numSectors; ++s) {
    if (levelSectors[s].tag != tag || sector_has_ceiling_mover(s)) continue;
    MoverRecord* r = free_record(CeilingMovers);
    if (!r) return;
    const LevelSector& sec = levelSectors[s];
    *r = {};
    r->speed = 4;
    r->special = special;
    r->target = sec.floor + 30;
    r->sector = s;
    r->active = 1;
    r->height = sec.ceiling;
    if (special == 7 || special == 9) {
      r->state = 0;
      r->returnHeight = sec.ceiling;
    }
    start_marker_sound(s, SND_CEILING_LOOP, -2, r->marker, r->sound);
    if ((special == 8 || special == 9) && !toggled) {
      toggle_switch_texture(line);
      toggled = true;
    }
  }
}

// ---- tasks ----

namespace {

void doors_step() {
  // Combat is not tested here, unlike in the other three steps, so a door in motion can finish.
  if (movers_held() || !level_loaded) return;
  for (auto& d : DoorMovers) {
    if (!d.active) continue;
    if (is_swinging_door(d.special))
      run_swinging_door(d);
    else
      run_vertical_door(d);
  }
}

void lifts_step() {
  if (movers_held() || fCombatMode || !level_loaded) return;
  for (auto& r : LiftMovers) {
    // record_usable must come before run_lift, which indexes levelSectors without a check of its
    // own.
    if (!r.active || !record_usable(r)) continue;
    switch (r.special) {
      case 10:
      case 13:
      case 15:
      case 17: run_lift(r, true); break;
      case 12:
      case 14:
      case 16:
      case 18: run_lift(r, false); break;
      default: break;
    }
  }
}

void floors_step() {
  if (movers_held() || fCombatMode || !level_loaded) return;
  for (auto& r : FloorMovers)
    if (r.active && record_usable(r)) run_floor(r);
}

void ceilings_step() {
  if (movers_held() || fCombatMode || !level_loaded) return;
  for (auto& r : CeilingMovers)
    if (r.active && record_usable(r)) run_ceiling(r);
}
}  // namespace

void run_doors(int32_t) {
  doors_step();
}

void run_lifts(int32_t) {
  lifts_step();
}

void run_floors(int32_t) {
  floors_step();
}

void run_ceilings(int32_t) {
  ceilings_step();
}

// Does one step of all four kinds in the order in which the tasks are added. Calling it while the
// tasks also run would move everything twice as fast.
void run_movers() {
  doors_step();
  lifts_step();
  floors_step();
  ceilings_step();
}

void add_mover_tasks() {
  // Removing first keeps a repeated call from adding each task twice.
  remove_mover_tasks();
  add_task(1, run_doors, 0);
  add_task(1, run_lifts, 0);
  add_task(1, run_floors, 0);
  add_task(1, run_ceilings, 0);
}

void remove_mover_tasks() {
  remove_task(run_doors);
  remove_task(run_lifts);
  remove_task(run_floors);
  remove_task(run_ceilings);
}

// Ends every mover and releases its marker and loop sound, not only the sounds. Planes and door
// vertexes stay where they are, even halfway.
void stop_mover_sounds() {
  for (auto& d : DoorMovers) {
    if (!d.active) continue;
    remove_sound(d.sound);
    free_marker(d.marker);
    d.active = 0;
  }
  stop_pool(LiftMovers);
  stop_pool(FloorMovers);
  stop_pool(CeilingMovers);
  fCombatMode = 0;
}

// These three count only active records of their own pool; an ended mover leaves its sector free
// for a new one.
int sector_has_floor_mover(int32_t sector) { return pool_has_sector(FloorMovers, sector) ? 1 : 0; }
int sector_has_ceiling_mover(int32_t sector) { return pool_has_sector(CeilingMovers, sector) ? 1 : 0; }
int sector_has_lift(int32_t sector) { return pool_has_sector(LiftMovers, sector) ? 1 : 0; }

namespace dv {
// Clears the records without releasing markers or sounds, so running movers have to be ended with
// stop_mover_sounds beforehand. The hooks are kept.
void reset_movers() {
  for (auto& d : DoorMovers) d = {};
  for (auto* pool : {LiftMovers, FloorMovers, CeilingMovers})
    for (int i = 0; i < MOVER_POOL_SIZE; ++i) pool[i] = {};
  lockedMessagePending = 0;
  fLocksOpen = 0;
  fSceneHold = 0;
  fCombatMode = 0;
}
}  // namespace dv

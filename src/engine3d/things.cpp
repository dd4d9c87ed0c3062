/*
 * Keeps the things of a level in a fixed table and chains them into one list per subsector.
 * register_ttypes has to come first, since aliases, names and the solid, hanging or flying answers
 * are read from the kind rows. init_things then turns the level's entries into slots: add_thing
 * claims a slot and loads its graphic, and link_thing puts it into its subsector's list.
 * reposition_thing and move_thing_to change the position, move the slot to another list when the
 * subsector changes and correct its height, while moved() keeps the thing index in step.
 * free_all_things gives up the graphics and lists again.
 */
#include "engine3d/things.h"

#include <cstring>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_index.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/viewer.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/mem.h"

// Null while no level's things exist; many functions here test it directly or through the slot
// check.
ThingRecord* mythings = nullptr;
// One more than the highest slot claimed since init_things. Freeing a thing does not lower it.
int32_t thingPeak = 0;
// First slot of each subsector's list, -1 for an empty one; the chain goes on through
// ThingRecord::next.
int32_t* thingSsectorHeads = nullptr;
int32_t thingSsectorCount = 0;
MaskedColumn* maskedQueue = nullptr;
int32_t maskedQueueRoom = 0;
int32_t maskedQueueCount = 0;
int32_t viewFocusOn = 0;
int32_t viewFocusThing = -1;

namespace {

// The table's storage. It lives for the program; mythings names it while a
// level's things exist.
ThingRecord g_table[MAX_THINGS];
// thingSsectorHeads and maskedQueue point into these two vectors, so they must be set again after
// each resize and cleared when the storage goes.
std::vector<int32_t> g_heads;  // sized from the level
std::vector<MaskedColumn> g_queue;

// The table is borrowed, not copied: the caller's rows must stay in place as long as they are
// registered.
const uint8_t* g_ttypes = nullptr;
int32_t g_row_size = 0;
int32_t g_row_count = 0;

int32_t g_quest_kind = 0;
ThingMovedFn g_moved_watch = nullptr;
// A negative slot means that the whole table changed. The index is brought up to date before the
// watcher is called, so the watcher finds the new state.
void moved(int32_t slot) {
  if (slot < 0)
    dv::refile_things();
  else
    dv::file_thing(slot);
  if (g_moved_watch) g_moved_watch(slot);
}
int32_t g_placeholder_a = -1;
int32_t g_placeholder_b = -1;

// The flag bytes of a row (offsets 9..12).
uint8_t row_flag(int32_t kind, int which) {
  // The flags follow 7 name bytes and 2 alias bytes, so which = 0..3 selects flag bytes A to D. An
  // unknown kind gives 0, that is, no flag set.
  const uint8_t* r = ttype_row(kind);
  return r ? r[9 + which] : 0;
}
uint8_t slot_flag(int32_t slot, int which) {
  if (!dv::thing_slot_ok(slot)) return 0;
  return row_flag(mythings[slot].kind, which);
}

// Both limits are needed: the list heads have at least one entry even without a level, when there
// is no subsector behind it.
bool ssector_ok(int32_t s) { return s >= 0 && s < thingSsectorCount && s < numSsectors; }

// Floor, ceiling and special at a point of a known subsector; the floor
// lowered in a liquid by the thing's height.
void place_heights(int32_t slot, int32_t subsector, int32_t* floor, int32_t* ceiling) {
  ThingRecord& t = mythings[slot];
  int32_t sector = 0, special = 0;
  locate_point_in_ssector(t.x, t.y, subsector, &sector, floor, ceiling, &special, nullptr);
  *floor -= liquid_offset(special, t.height);
}

// Keeps a thing between the floor and the ceiling.
void keep_inside(ThingRecord& t, int32_t floor, int32_t ceiling) {
  if (t.z < floor) {
    t.z = static_cast<int16_t>(floor);
  } else if (t.z + t.height > ceiling) {
    // In a gap lower than the thing, the floor wins: with floor 0, ceiling 40 and height 56, top
    // is -16 and z becomes 0.
    const int32_t top = ceiling - t.height;
    t.z = static_cast<int16_t>(top > floor ? top : floor);
  }
}

// The WAD kinds that ultra-low memory leaves out or merges.
int32_t thin_scenery(int32_t k) {
  // Returns -1 for a kind to leave out, a shared kind for a merged one, and otherwise k itself.
  // Kind 235 becomes 432 and 250 becomes 427, so fewer different graphics are needed.
  switch (k) {
    case 173:
    case 179:
    case 197:
    case 227:
    case 150:
    case 152:
    case 154:
    case 157:
    case 159:
    case 160:
    case 162:
    case 163:
    case 164:
    case 174:
    case 175:
    case 176:
    case 177:
    case 178:
    case 209:
    case 216:
    case 218:
    case 220:
    case 222: return -1;
    default: break;
  }
  if ((k >= 272 && k <= 276) || (k >= 167 && k <= 171)) return -1;
  if ((k >= 233 && k <= 244) || (k >= 432 && k <= 437)) return 432;
  if (k >= 245 && k <= 247) return 246;
  if ((k >= 248 && k <= 253) || (k >= 427 && k <= 431)) return 427;
  if ((k >= 266 && k <= 269) || k == 425 || k == 426) return 267;
  return k;
}

}  // namespace

// These must stay the same specials that liquid_offset lowers, since move_thing_to tests with one
// and computes with the other.
bool is_liquid_special(int32_t special) { return special == 60 || special == 61 || special == 62 || special == 66; }

// The depth a thing sinks in grows with its height: at height 64 it is 16 for specials 60, 62 and
// 66, and 48 for 61.
int32_t liquid_offset(int32_t special, int32_t height) {
  if (special == 60 || special == 62 || special == 66) return height / 4;
  if (special == 61) return 3 * height / 4;
  return 0;
}

void register_ttypes(const void* table, int32_t row_size, int32_t row_count) {
  g_ttypes = static_cast<const uint8_t*>(table);
  g_row_size = row_size;
  g_row_count = row_count;
}

const uint8_t* ttype_row(int32_t kind) {
  // Rows shorter than 20 bytes are refused because the readers use fixed offsets. Longer rows
  // work, as the registered size is the stride.
  if (!g_ttypes || kind < 0 || kind >= g_row_count || g_row_size < TTYPE_ROW_SIZE) return nullptr;
  return g_ttypes + static_cast<size_t>(kind) * g_row_size;
}

int32_t ttypes_row_count() { return g_ttypes ? g_row_count : 0; }

int32_t thing_type_alias(int32_t kind) {
  const uint8_t* r = ttype_row(kind);
  // The two bytes form a signed little-endian number, so FF FF reads as -1, the same answer as for
  // a kind without a row.
  return r ? static_cast<int16_t>(r[7] | (r[8] << 8)) : -1;
}

const char* thing_type_name(int32_t kind) {
  const uint8_t* r = ttype_row(kind);
  if (!r) return "";
  // The name field is 7 bytes; a row without its NUL still ends there.
  static char names[4][8];
  static int next = 0;
  char* out = names[next++ & 3];
  std::memcpy(out, r, 7);
  out[7] = 0;
  return out;
}

void set_view_focus_thing(int32_t slot) {
  viewFocusOn = 1;
  viewFocusThing = slot;
}
void clear_view_focus_thing() {
  viewFocusOn = 0;
  viewFocusThing = -1;
}
void set_quest_thing_type(int32_t kind) { g_quest_kind = kind; }
int32_t get_quest_thing_type() { return g_quest_kind; }
void set_placeholder_thing_types(const int32_t*, int32_t, int32_t kind_a, int32_t kind_b) {
  g_placeholder_a = kind_a;
  g_placeholder_b = kind_b;
}

// Builds the table from the level's entries. A selector of -1 to -4 also places the viewer at the
// first start of kind 1 to 4.
void init_things(int32_t selector) {
  mythings = g_table;
  // One list head per subsector of the level just read.
  g_heads.assign(static_cast<size_t>(level_loaded && numSsectors > 0 ? numSsectors : 1), -1);
  thingSsectorHeads = g_heads.data();
  thingSsectorCount = static_cast<int32_t>(g_heads.size());
  maskedQueueRoom = fUltraLowMemory ? MASKED_QUEUE_SIZE_LOW : MASKED_QUEUE_SIZE;
  g_queue.assign(static_cast<size_t>(maskedQueueRoom), MaskedColumn{});
  maskedQueue = g_queue.data();
  maskedQueueCount = 0;
  for (ThingRecord& t : g_table) {
    std::memset(&t, 0, sizeof t);
    t.next = -1;
    t.subsector = -1;
    t.sector = -1;
    t.picture = -1;
    t.anim = -1;
  }
  thingPeak = 0;
  // Refiles the emptied table before the early return, so the index holds nothing old even without
  // a level.
  moved(-1);
  if (!levelThings || !level_loaded) return;
  const int32_t rows = g_ttypes ? g_row_count : TTYPE_ROWS;
  for (int32_t i = 0; i < numThings; ++i) {
    LevelThing& lt = levelThings[i];
    int32_t k = lt.kind;
    if (k == KIND_NEVER_PLACED) continue;
    if (fUltraLowMemory) {
      const int32_t thin = thin_scenery(k);
      if (thin < 0) continue;
      // The merged kind is written back, so the level's own entry names it from now on as well.
      if (thin != k) lt.kind = static_cast<int16_t>(thin);
      k = thin;
    }
    // Start positions never become things. This test also takes out negative kinds.
    if (k <= 4 || k == 11) {
      if ((selector == -1 && k == 1) || (selector == -2 && k == 2) || (selector == -3 && k == 3) ||
          (selector == -4 && k == 4)) {
        // Clearing the selector lets only the first matching start place the viewer.
        selector = 0;
        // Turns degrees into 256 steps per circle: 90 gives 63, and 62 - 63 wraps to 255. The
        // double remainder keeps the result in 0..255 for negative values.
        const int32_t a = lt.angle * 182 / 256;
        place_viewer(lt.x, lt.y, ((62 - a) % 256 + 256) % 256);
      }
      continue;
    }
    if (k == g_placeholder_a || k == g_placeholder_b || k == KIND_ALWAYS_GENERIC) {
      k = GENTHING;
      lt.kind = static_cast<int16_t>(k);
    }
    // Kinds the table does not hold are dropped.
    if (k < 0 || k >= rows) {
      DebugTrace("init_things: thing %ld of kind %ld dropped\n", static_cast<long>(i), static_cast<long>(k));
      continue;
    }
    // The alias decides which graphic is shown, while the level's own kind is kept in the slot as
    // its requested kind.
    int32_t add = thing_type_alias(k);
    if (fVeryLowResAnims)
      add = resolve_thing_type(add != -1 ? add : k);
    else if (add == -1)
      add = k;
    const int32_t sub = ssector_at(lt.x, lt.y);
    // Tested before a slot is claimed, so an entry outside the known subsectors costs none.
    if (!ssector_ok(sub)) continue;
    const int32_t slot = add_thing(add, lt.x, lt.y, 0);
    if (slot < 0) continue;  // the table is full: the thing is dropped
    ThingRecord& t = mythings[slot];
    t.set_requested_kind(k & 0x3FF);
    int32_t sector = 0, floor = 0, ceiling = 0, special = 0;
    locate_point_in_ssector(lt.x, lt.y, sub, &sector, &floor, &ceiling, &special, nullptr);
    // The height comes into play only after add_thing, which resets it and loads the graphic; that
    // is why z was passed as 0.
    if (thing_hangs_from_ceiling(slot))
      t.z = static_cast<int16_t>(ceiling - t.height);
    else
      t.z = static_cast<int16_t>(floor - liquid_offset(special, t.height));
    // Degrees become 256 steps running the other way round: 0 gives 64, 90 gives 320 - 64 = 256
    // and so 0, and 180 gives 192.
    const int32_t facing = 320 - lt.angle * 64 / 90;
    t.facing = static_cast<uint8_t>(((facing % 256) + 256) % 256);
    t.set_options(lt.flags & 0x1F);
    link_thing(slot, sub);
  }
}

// Claims the first free slot and returns it, or -1 when the table is absent or full. The slot is
// in no subsector list yet; the caller has to pass it to link_thing.
int32_t add_thing(int32_t kind, int32_t x, int32_t y, int32_t z) {
  if (!mythings) return -1;
  int32_t slot = -1;
  for (int32_t i = 0; i < MAX_THINGS; ++i)
    if (!mythings[i].linked()) {
      slot = i;
      break;
    }
  if (slot < 0) {
    DebugTrace("ERROR - Requested too many things, exceeded MAX_THINGS (%d)\n", MAX_THINGS);
    return -1;
  }
  if (slot + 1 > thingPeak) thingPeak = slot + 1;
  if (fVeryLowResAnims) {
    const int32_t a = thing_type_alias(kind);
    kind = resolve_thing_type(a != -1 ? a : kind);
  } else {
    const int32_t a = thing_type_alias(kind);
    if (a != -1) {
      // An alias may have an alias of its own; two steps are followed and no more, so a circle of
      // aliases cannot hang the search.
      const int32_t aa = thing_type_alias(a);
      kind = aa != -1 ? aa : a;
    }
  }
  ThingRecord& t = mythings[slot];
  // A slot freed earlier may still name graphics of its own.
  t.anim = -1;
  t.picture = -1;
  t.word = 0;
  t.height = 0;
  t.width = 0;
  t.playMode = 0;
  t.facing = 0;
  // Kind 0 loads no graphic, so its size stays 0 and both handles stay -1.
  if (kind == 0) {
    t.kind = 0;
  } else {
    load_obj_graphic(slot, kind, 0, 0, PLAY_LOOPED, 0);
  }
  t.subsector = -1;
  t.sector = -1;
  t.next = -1;
  t.distance = 0x7FFFFFFF;
  t.scale = 100;
  t.remapGroup = 0;
  // A default only: init_things and spawn_avatar_thing replace it with the kind they were asked
  // for.
  t.set_requested_kind(t.kind & 0x3FF);
  t.set_flag(TW_SEEN | TW_HIDDEN | TW_FROZEN | TW_FASTPLAY | TW_DRAWN | TW_DRAWN_LAST, false);
  // This flag is what marks a slot as taken; without it the next add_thing would hand out the same
  // slot.
  t.set_flag(TW_LINKED, true);
  t.x = x;
  t.y = y;
  t.z = static_cast<int16_t>(z);
  moved(slot);
  return slot;
}

void set_thing_moved_watch(ThingMovedFn fn) { g_moved_watch = fn; }

// Frees a slot's graphics and index entry but leaves the subsector list alone. unlink_thing clears
// the flag tested here, so a slot unlinked first returns at once and keeps its graphics.
void free_thing(int32_t slot) {
  if (!dv::thing_slot_ok(slot)) return;
  ThingRecord& t = mythings[slot];
  if (!t.linked()) return;
  if (t.anim != -1) {
    free_anim_object(t.anim);
    // An animated thing gives up its graphics through the animation object, so picture is only
    // forgotten here and not released by itself.
    t.anim = -1;
    t.picture = -1;
  } else if (t.picture != -1) {
    MemRelease(t.picture);
    MemSetAttr(t.picture, MEM_CLASS_MASK, 0);
    t.picture = -1;
  }
  t.set_flag(TW_LINKED, false);
  dv::unfile_thing(slot);
}

// The slots are freed while mythings is still set, because free_thing works through it. Afterwards
// init_things has to run before things can be added again.
void free_all_things() {
  if (mythings)
    for (int32_t i = 0; i < MAX_THINGS; ++i) free_thing(i);
  mythings = nullptr;
  thingSsectorHeads = nullptr;
  thingSsectorCount = 0;
  g_heads.clear();
  g_heads.shrink_to_fit();
  maskedQueue = nullptr;
  maskedQueueRoom = 0;
  maskedQueueCount = 0;
  g_queue.clear();
  g_queue.shrink_to_fit();
  thingPeak = 0;
  dv::clear_thing_index();
  clear_view_focus_thing();
}

// Appends the slot at the end of the subsector's list. It must have left its former list first,
// since next is overwritten with -1.
void link_thing(int32_t slot, int32_t subsector) {
  if (!dv::thing_slot_ok(slot) || !thingSsectorHeads || subsector < 0 || subsector >= thingSsectorCount) return;
  ThingRecord& t = mythings[slot];
  int32_t& head = thingSsectorHeads[subsector];
  if (head == -1) {
    head = slot;
  } else {
    int32_t cur = head;
    // A list never holds more than the table; a longer walk is a loop.
    for (int32_t steps = 0; steps < MAX_THINGS; ++steps) {
      const int32_t nx = mythings[cur].next;
      if (nx == -1 || nx < 0 || nx >= MAX_THINGS || !mythings[cur].linked() || nx == slot) break;
      cur = nx;
    }
    // When the slot is already the head, the walk can stop on the slot itself; the test keeps it
    // from pointing to itself.
    if (cur != slot) mythings[cur].next = static_cast<int16_t>(slot);
  }
  t.set_flag(TW_LINKED, true);
  t.next = -1;
  t.subsector = static_cast<int16_t>(subsector);
  int32_t sector = -1;
  if (level_loaded && subsector < numSsectors)
    locate_point_in_ssector(t.x, t.y, subsector, &sector, nullptr, nullptr, nullptr, nullptr);
  t.sector = static_cast<int16_t>(sector);
}

// Takes the slot out of its list and also marks it free, so link_thing should follow before
// another add_thing can claim it.
void unlink_thing(int32_t slot) {
  if (!dv::thing_slot_ok(slot)) return;
  ThingRecord& t = mythings[slot];
  t.set_flag(TW_LINKED, false);
  const int32_t sub = t.subsector;
  t.sector = -1;
  t.subsector = -1;
  if (sub < 0 || sub >= thingSsectorCount || !thingSsectorHeads) {
    t.next = -1;
    return;
  }
  int32_t& head = thingSsectorHeads[sub];
  if (head == slot) {
    const int32_t nx = t.next;
    // A successor that is out of range or no longer linked is not followed; the list then becomes
    // empty.
    head = (nx >= 0 && nx < MAX_THINGS && mythings[nx].linked()) ? nx : -1;
  } else {
    int32_t cur = head;
    bool found = false;
    for (int32_t steps = 0; steps <= MAX_THINGS; ++steps) {
      if (cur < 0 || cur >= MAX_THINGS || !mythings[cur].linked()) break;
      // In a list 3, 7, 9, removing 7 makes slot 3 point to 9. The walk ends at the first unlinked
      // slot or after a bounded number of steps.
      if (mythings[cur].next == slot) {
        mythings[cur].next = t.next;
        found = true;
        break;
      }
      cur = mythings[cur].next;
    }
    if (!found) {
      DebugTrace("WARNING: mythings array is inconsistent.\n");
      return;
    }
  }
  t.next = -1;
}

void reposition_thing(int32_t slot, int32_t x, int32_t y) {
  if (!dv::thing_slot_ok(slot) || !level_loaded) return;
  ThingRecord& t = mythings[slot];
  if (t.x == x && t.y == y) return;
  t.x = x;
  t.y = y;
  // The index is told of the new position even if the subsector turns out bad below; the slot then
  // stays in its old list.
  moved(slot);
  const int32_t s = ssector_at(x, y);
  if (s == t.subsector) return;
  if (!ssector_ok(s)) {
    DebugTrace("move_thing_to: Bad ssector (%d) for mything[%d]\n", static_cast<int>(s), static_cast<int>(slot));
    return;
  }
  unlink_thing(slot);
  link_thing(slot, s);
  int32_t floor = 0, ceiling = 0;
  place_heights(slot, s, &floor, &ceiling);
  // z is corrected only on entering another subsector, and only as far as needed to fit between
  // floor and ceiling.
  keep_inside(t, floor, ceiling);
}

void spawn_avatar_thing(ThingBody& body, int32_t kind, int32_t x, int32_t y, int32_t z, int32_t angle) {
  body.altKind = static_cast<int16_t>(thing_type_alias(kind));
  body.kind = static_cast<int16_t>(kind);
  int32_t shown = kind;
  if (body.altKind == -1) {
    body.farKind = -1;
  } else {
    body.farKind = static_cast<int16_t>(resolve_thing_type(body.altKind));
    // The camera's position is brought to whole units and the distance multiplied by 256 in 64
    // bits. 38400 is 150 * 256, so a distance of 150 shows the alias and 151 the far kind.
    const int64_t d = int64_t(approx_distance(camView.x >> 8, camView.y >> 8, x, y)) * 256;
    shown = d <= 38400 ? body.altKind : body.farKind;
  }
  // Stays -1 if there is no subsector at the point or no free slot, which tells the caller that
  // nothing was placed.
  body.thing = -1;
  const int32_t sub = level_loaded ? ssector_at(x, y) : -1;
  if (!ssector_ok(sub)) {
    DebugTrace("spawn_avatar_thing: no subsector at %ld,%ld\n", static_cast<long>(x), static_cast<long>(y));
    return;
  }
  const int32_t slot = add_thing(shown, x, y, z);
  if (slot < 0) return;
  ThingRecord& t = mythings[slot];
  t.facing = static_cast<uint8_t>(angle);
  t.set_requested_kind(kind & 0x3FF);
  link_thing(slot, sub);
  body.thing = slot;
}

void place_thing(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t facing) {
  if (!dv::thing_slot_ok(slot)) return;
  // Set before the move, so that reposition_thing can still fit it in when the subsector changes;
  // otherwise z stays as given.
  mythings[slot].z = static_cast<int16_t>(z);
  reposition_thing(slot, x, y);
  mythings[slot].facing = static_cast<uint8_t>(facing);
}

void move_thing_to(int32_t slot, int32_t x, int32_t y) {
  if (!dv::thing_slot_ok(slot) || !level_loaded) return;
  ThingRecord& t = mythings[slot];
  int32_t special = 0;
  if (t.sector >= 0 && t.sector < numSectors) special = levelSectors[t.sector].special;
  const bool liquid = is_liquid_special(special);
  // In a liquid the work goes on even without a move, so the height is worked out anew at each
  // call.
  if (!liquid && t.x == x && t.y == y) return;
  t.x = x;
  t.y = y;
  moved(slot);
  const int32_t s = ssector_at(x, y);
  int32_t floor = 0, ceiling = 0;
  if (s == t.subsector) {
    // On dry ground, a move within the same subsector needs no new height.
    if (!liquid) return;
    get_sector_info(t.sector, &floor, &ceiling, &special, nullptr);
  } else {
    if (!ssector_ok(s)) {
      DebugTrace("move_thing_to: Bad ssector (%d) for mything[%d]\n", static_cast<int>(s), static_cast<int>(slot));
      return;
    }
    unlink_thing(slot);
    link_thing(slot, s);
    int32_t sector = 0;
    locate_point_in_ssector(x, y, s, &sector, &floor, &ceiling, &special, nullptr);
  }
  // Uses the special of the new place: with floor 0, special 60 and height 64, a thing that
  // neither flies nor hangs gets z = -16.
  floor -= liquid_offset(special, t.height);
  if (thing_is_flying(slot)) {
    keep_inside(t, floor, ceiling);
  } else if (thing_hangs_from_ceiling(slot)) {
    t.z = static_cast<int16_t>(ceiling - t.height);
  } else {
    t.z = static_cast<int16_t>(floor);
  }
}

// Scales the present height and width, so 64 at 50 percent becomes 32, then passes the new width
// to the index. A percentage of 0 is ignored.
void set_thing_scale(int32_t slot, int32_t percent) {
  if (!dv::thing_slot_ok(slot) || percent == 0) return;
  ThingRecord& t = mythings[slot];
  t.scale = static_cast<uint8_t>(percent);
  t.height = static_cast<int16_t>(t.height * percent / 100);
  t.width = static_cast<int16_t>(t.width * percent / 100);
  dv::note_thing_width(slot);
}

int thing_is_solid(int32_t slot) {
  // The flag says not solid, and an unknown kind reads as no flags, so the row is checked
  // separately to keep such a thing from counting as solid. thing_can_be_climbed does the same.
  return dv::thing_slot_ok(slot) && ttype_row(mythings[slot].kind) && !(slot_flag(slot, 0) & KA_NOT_SOLID);
}
int thing_hangs_from_ceiling(int32_t slot) { return (slot_flag(slot, 0) & KA_HANGS) ? 1 : 0; }
int thing_is_flying(int32_t slot) { return (slot_flag(slot, 0) & KA_FLYING) ? 1 : 0; }
int thing_can_be_climbed(int32_t slot) {
  return dv::thing_slot_ok(slot) && ttype_row(mythings[slot].kind) && !(slot_flag(slot, 1) & KB_NOT_CLIMBABLE);
}
int thing_is_human_figure(int32_t slot) { return (slot_flag(slot, 1) & KB_HUMAN_FIGURE) ? 1 : 0; }
int thing_is_tall_scenery(int32_t slot) { return (slot_flag(slot, 1) & KB_TALL_SCENERY) ? 1 : 0; }
// The type_ functions take a kind and the thing_ functions a slot; both answer 0 for a flag when
// the kind has no row.
int type_is_person_or_beast(int32_t kind) { return (row_flag(kind, 1) & KB_PERSON_OR_BEAST) ? 1 : 0; }
int type_is_plasm(int32_t kind) { return (row_flag(kind, 1) & KB_PLASM) ? 1 : 0; }
int type_is_magic_item(int32_t kind) { return (row_flag(kind, 1) & KB_MAGIC_ITEM) ? 1 : 0; }
int type_is_undead(int32_t kind) { return (row_flag(kind, 1) & KB_UNDEAD) ? 1 : 0; }
int type_hangs_from_ceiling(int32_t kind) { return (row_flag(kind, 0) & KA_HANGS) ? 1 : 0; }

namespace dv {
void reset_things() {
  // Cleared first so that free_all_things skips the slots: the lists and the index are dropped,
  // but no graphics handle is touched.
  mythings = nullptr;
  free_all_things();
  g_ttypes = nullptr;
  g_row_size = g_row_count = 0;
  g_quest_kind = 0;
  g_placeholder_a = g_placeholder_b = -1;
}
}  // namespace dv

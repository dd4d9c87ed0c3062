// The thing table: every sprite of a level (scenery, items, monsters,
// characters, battle figures, missiles, effects) is one slot of mythings,
// listed in the subsector it stands in. The kinds of things are the rows of
// the thing-kind table registered by the game (TTypes, thing_kinds.h).
#pragma once
#include <cstdint>

constexpr int32_t MAX_THINGS = 800;
// Room of the masked-column queue.
constexpr int32_t MASKED_QUEUE_SIZE = 15000;
constexpr int32_t MASKED_QUEUE_SIZE_LOW = 10000;
// The generic thing whose still picture stands in for any missing graphic.
constexpr int32_t GENTHING = 286;
// Kinds with a meaning of their own to the engine.
constexpr int32_t KIND_TELEPORT_DEST = 14;
constexpr int32_t KIND_NEVER_PLACED = 343;
constexpr int32_t KIND_ALWAYS_GENERIC = 424;

// Packed-word bits of a thing.
enum : uint32_t {
  TW_KIND_MASK = 0x3FF,
  TW_LINKED = 1u << 10,
  TW_DRAWN = 1u << 11,
  TW_SEQ_SHIFT = 12,
  TW_SEQ_MASK = 0x3Fu << 12,
  TW_SEEN = 1u << 18,
  TW_OPT_SHIFT = 19,
  TW_OPT_MASK = 0x1Fu << 19,
  TW_HIDDEN = 1u << 24,
  TW_FROZEN = 1u << 25,
  TW_FASTPLAY = 1u << 26,
  TW_DRAWN_LAST = 1u << 27,
};

#pragma pack(push, 1)
struct ThingRecord {
  int32_t x, y;  // map units
  int16_t z;     // height of the foot
  int32_t distance;
  uint32_t word;  // requestedKind, linked, drawn, sequence, seen, options, flags byte
  int16_t kind;
  int16_t subsector;
  int16_t sector;
  int16_t next;
  int16_t picture;
  int16_t anim;
  int16_t height;
  int16_t width;
  uint8_t facing;
  uint8_t scale;
  uint8_t playMode;
  uint8_t remapGroup;

  bool linked() const { return word & TW_LINKED; }
  int32_t requested_kind() const { return static_cast<int32_t>(word & TW_KIND_MASK); }
  int32_t sequence() const { return static_cast<int32_t>((word & TW_SEQ_MASK) >> TW_SEQ_SHIFT); }
  int32_t options() const { return static_cast<int32_t>((word & TW_OPT_MASK) >> TW_OPT_SHIFT); }
  bool flag(uint32_t bit) const { return (word & bit) != 0; }
  void set_flag(uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }
  void set_requested_kind(int32_t k) { word = (word & ~TW_KIND_MASK) | (static_cast<uint32_t>(k) & TW_KIND_MASK); }
  void set_sequence(int32_t s) {
    word = (word & ~TW_SEQ_MASK) | ((static_cast<uint32_t>(s) << TW_SEQ_SHIFT) & TW_SEQ_MASK);
  }
  void set_options(int32_t o) {
    word = (word & ~TW_OPT_MASK) | ((static_cast<uint32_t>(o) << TW_OPT_SHIFT) & TW_OPT_MASK);
  }
};
#pragma pack(pop)
static_assert(sizeof(ThingRecord) == 38, "a thing record is 38 bytes");

// One entry of the masked-column queue (things and see-through walls).
struct MaskedColumn {
  int16_t picture;
  int16_t shadeRow;
  int32_t textureColumn;
  int32_t screenColumn;
  int32_t top;
  int32_t bottom;
  int32_t rowsCut;
  int32_t vStep;
};
static_assert(sizeof(MaskedColumn) == 28, "two int16 and six int32");

// The table (null while no level is loaded), its peak and the lists.
extern ThingRecord* mythings;
extern int32_t thingPeak;
extern int32_t* thingSsectorHeads;  // thingSsectorCount heads, -1 empty
extern int32_t thingSsectorCount;   // one per subsector of the level
extern MaskedColumn* maskedQueue;
extern int32_t maskedQueueRoom;
extern int32_t maskedQueueCount;
extern int32_t viewFocusOn;
extern int32_t viewFocusThing;

// Kind table registration.
void register_ttypes(const void* table, int32_t row_size, int32_t row_count);
// Row bytes of a kind, null when no table is registered or the kind is
// outside it.
const uint8_t* ttype_row(int32_t kind);
int32_t ttypes_row_count();
// The row's alias kind (-1 none, also for kinds outside the table).
int32_t thing_type_alias(int32_t kind);
// The row's name (file stem), "" outside the table.
const char* thing_type_name(int32_t kind);

// The table of the level just read. selector: -1..-4 a player start, a
// line tag from 1 (start_on_line places the viewer afterwards), or 0.
void init_things(int32_t selector);
int32_t add_thing(int32_t kind, int32_t x, int32_t y, int32_t z);
void free_thing(int32_t slot);
void free_all_things();
void link_thing(int32_t slot, int32_t subsector);
void unlink_thing(int32_t slot);
void reposition_thing(int32_t slot, int32_t x, int32_t y);
void place_thing(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t facing);
void move_thing_to(int32_t slot, int32_t x, int32_t y);
void set_thing_scale(int32_t slot, int32_t percent);
// Called with the thing's slot whenever a thing's x or y is set (a thing
// added or moved), after the change, and with -1 when the whole table is
// cleared for a new level; one watcher (null: none). The actors
// keep their index of bodies by place through it.
using ThingMovedFn = void (*)(int32_t slot);
void set_thing_moved_watch(ThingMovedFn fn);

// The body of an avatar (and of a scene's place, which shares the head of an
// avatar record): its own kind, the alternate kind (the kind's alias, -1
// none) and the far kind, and the thing that shows it.
struct ThingBody {
  int32_t thing;
  int16_t kind, altKind, farKind;
};
// Sets the body's kinds and places its thing at (x, y, z) facing angle,
// linked into the subsector there: near the camera (octagonal distance up
// to 150 map units) it shows the alternate kind, farther the far kind, a
// kind without alias itself. thing is -1 when the table is full or the
// point lies in no subsector.
void spawn_avatar_thing(ThingBody& body, int32_t kind, int32_t x, int32_t y, int32_t z, int32_t angle);

// Kind queries by slot.
int thing_is_solid(int32_t slot);
int thing_hangs_from_ceiling(int32_t slot);
int thing_is_flying(int32_t slot);
int thing_can_be_climbed(int32_t slot);
int thing_is_human_figure(int32_t slot);
int thing_is_tall_scenery(int32_t slot);
// By kind.
int type_is_person_or_beast(int32_t kind);
int type_is_plasm(int32_t kind);
int type_is_magic_item(int32_t kind);
int type_is_undead(int32_t kind);
int type_hangs_from_ceiling(int32_t kind);

void set_view_focus_thing(int32_t slot);
void clear_view_focus_thing();
void set_quest_thing_type(int32_t kind);
int32_t get_quest_thing_type();
void set_placeholder_thing_types(const int32_t* list, int32_t number, int32_t kind_a, int32_t kind_b);

// The depth a thing of that height sinks into a sector of that special
// (60, 62, 66: a quarter; 61: three quarters; others 0).
int32_t liquid_offset(int32_t special, int32_t height);
bool is_liquid_special(int32_t special);

namespace dv {
// Forgets the table, the kind table and the placeholders (tests).
void reset_things();
// The slot is a valid index of a loaded table.
inline bool thing_slot_ok(int32_t slot) { return mythings && slot >= 0 && slot < MAX_THINGS; }
}  // namespace dv

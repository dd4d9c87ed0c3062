// Sector movers and line specials: doors whose ceiling rises and falls,
// doors that swing about a hinge vertex, lifts, floors that rise or sink and
// ceilings that come down, started by the specials of the lines the viewer
// crosses (collision) or uses (the use key). Four fixed pools of running
// movers work directly on the level's sector heights and vertexes; four
// frame tasks advance them. Locked doors ask the party for a key; switch
// lines exchange their switch texture; some lines show a short message.
#pragma once
#include <cstdint>

constexpr int32_t MOVER_POOL_SIZE = 10;

// Sounds of the movers.
enum : int32_t {
  SND_DOOR_LOOP = 50380,
  SND_LIFT_LOOP = 50385,
  SND_FLOOR_LOOP = 50390,
  SND_CEILING_LOOP = 50395,
  SND_MOVER_STOP = 8226,
  SND_LOCK_REFUSES = 8227,
  SND_SWING_OPENS = 8222,
  SND_LOCK_CHIME = 2000,
  SND_LOCK_KEY = 2010,
  SND_LOCK_GEM = 2020,
};

// Texts of the movers.
enum : int32_t {
  TXT_LINE_MESSAGE_150 = 2500,
  TXT_LOCKED_FORMAT = 2501,
  TXT_MOVER_POPUP_TITLE = 2502,
  TXT_KEY_NAMES = 2503,
  TXT_GEM_NAMES = 2513,
  TXT_LINE_MESSAGE_151 = 2516,
  TXT_LINE_MESSAGE_152 = 2517,
};

// Door states.
enum : int32_t { DOOR_OPENING = 1, DOOR_CLOSING = 3, DOOR_RATTLING = 4 };

// A door being moved.
struct DoorRecord {
  int32_t sector;
  int32_t line;
  int32_t state;
  int32_t target;  // vertical: ceiling height; swinging: angle limit
  int32_t angle;   // swinging: current rotation
  int32_t speed;
  int32_t special;
  int32_t marker;  // sound-marker thing, -1 none
  int32_t sound;   // positional sound slot, -1 none
  int32_t active;
  int16_t pivot;      // swinging: the hinge vertex
  int16_t moving[3];  // swinging: the vertexes it turns (-1 not found)
  int32_t savedX[3];
  int32_t savedY[3];
};
static_assert(sizeof(DoorRecord) == 72, "ten int32, four int16, six int32");

// A lift, floor or ceiling being moved.
struct MoverRecord {
  int32_t sector;
  int32_t state;
  int32_t height;
  int32_t target;
  int32_t speed;
  int32_t special;
  int32_t returnHeight;
  int32_t marker;
  int32_t sound;
  int16_t wait;
  int32_t active;
};
static_assert(sizeof(MoverRecord) == 44, "nine int32, an int16 padded, an int32");

extern DoorRecord DoorMovers[MOVER_POOL_SIZE];
extern MoverRecord LiftMovers[MOVER_POOL_SIZE];
extern MoverRecord FloorMovers[MOVER_POOL_SIZE];
extern MoverRecord CeilingMovers[MOVER_POOL_SIZE];
// Set when a locked door's rattle has reached its top; its message shows
// when the door is back.
extern int32_t lockedMessagePending;
// While set, every lock opens (an unlocking item effect).
extern int32_t fLocksOpen;
// The scene stands still (a full-screen map or menu holds it).
extern int32_t fSceneHold;
// The adventure combat scene kind runs: lifts, floors and ceilings stand
// still and no door starts.
extern int32_t fCombatMode;

// Operations the line specials start.
void use_door_line(int32_t seg, int32_t special);
void operate_tagged_doors(int32_t line, int32_t tag, int32_t special);
void operate_tagged_lifts(int32_t line, int32_t tag, int32_t special);
void operate_tagged_floors(int32_t line, int32_t tag, int32_t special);
void operate_tagged_ceilings(int32_t line, int32_t tag, int32_t special);
void show_line_message(int32_t special);

// The frame tasks (interval 1), the four together, and their installation.
void run_doors(int32_t user);
void run_lifts(int32_t user);
void run_floors(int32_t user);
void run_ceilings(int32_t user);
// One step of every mover: the four tasks' work in order (tools and tests
// that step a level without the frame tasks).
void run_movers();
// Adds the four tasks (once) / removes them.
void add_mover_tasks();
void remove_mover_tasks();

// Ends every mover at once: no stop sound, heights stay as they are.
void stop_mover_sounds();
int sector_has_floor_mover(int32_t sector);
int sector_has_ceiling_mover(int32_t sector);
int sector_has_lift(int32_t sector);
int has_key_for_special(int32_t special);

// Steps shared with the rest of the engine.
bool sector_centre(int32_t sector, int32_t* x, int32_t* y);
int32_t highest_neighbour_ceiling(int32_t sector);
int32_t next_neighbour_floor(int32_t sector, bool up);
void carry_things_with_floor(int32_t sector);
void toggle_switch_texture(int32_t line);
void show_locked_message(int32_t special);

// Where the movers' popups go (the scene popup unless replaced).
struct MoverHooks {
  void (*popup)(const char* title, const char* body) = nullptr;
};
MoverHooks& mover_hooks();

namespace dv {
// Frees every record without touching markers or sounds (tests, new level).
void reset_movers();
}  // namespace dv

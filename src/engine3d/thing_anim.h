// Thing graphics: a still picture or an animation of up to 13 sequences
// seen from 5 rotations, one FLC file (or PCX picture) per pair, under
// "things\". Each kind keeps an animation index of the files' resource
// handles (the resource "STEM.IDA", shared by every thing of the kind); each
// animated thing keeps an animation object with the frame it shows.
#pragma once
#include <cstdint>

#include "platform/mem.h"

constexpr int32_t ANIM_SEQUENCES = 13;
constexpr int32_t ANIM_ROTATIONS = 5;
constexpr int32_t ANIM_SLOTS = ANIM_SEQUENCES * ANIM_ROTATIONS;  // 65
constexpr const char* ANIM_SEQ_LETTERS = "SWDAFXCELGBMZ";
constexpr const char* ANIM_ROT_LETTERS = "03579";
constexpr const char* THINGS_FOLDER = "things\\";

// Play-mode bytes.
enum : uint8_t {
  PLAY_LOOPED = 0xE0,
  PLAY_CYCLED = 0x60,
  PLAY_ONCE = 0x20,
  PLAY_FROZEN = 0,
  PLAY_REPEAT = 0x40,
  PLAY_SKIP_FIRST = 0x80,
  PLAY_STARTED = 0x20,
};

// Animation object kinds.
enum : uint8_t { ANIM_FLC = 1, ANIM_PCX = 2 };

#pragma pack(push, 1)
struct AnimObject {
  uint32_t frameOffset;
  int16_t width, height;
  int16_t index;        // the kind's AnimIndex
  int16_t frameBitmap;  // FLC: decoded frame; PCX: the picture shown
  int16_t current;      // index slot being played; 9998 new, -1 restart
  uint8_t rotation;
  uint8_t graphicKind;
  uint8_t frame;
  uint8_t frameCount;
};
#pragma pack(pop)
static_assert(sizeof(AnimObject) == 18, "an animation object is 18 bytes");

struct AnimIndex {
  int16_t slot[ANIM_SLOTS];
};
static_assert(sizeof(AnimIndex) == 130, "65 handles");

// The field-battle flag (set by the battle scene).
extern int32_t fBattleActive;

// Kind and graphic.
int32_t resolve_thing_type(int32_t kind);
void load_obj_graphic(int32_t thing, int32_t kind, int32_t sequence, int32_t rotation, uint8_t flc_mode,
                      uint8_t pcx_mode);
void change_thing_type(int32_t thing, int32_t new_kind);
void load_thing_picture(int16_t* picture, int32_t kind);

// Animation objects.
MemHandle new_anim_object(int32_t graphic_kind, int32_t kind);
void free_anim_object(MemHandle object);
MemHandle load_flc_sequence(MemHandle object, int32_t kind, int32_t sequence, int32_t rotation);
MemHandle load_pcx_sequence(MemHandle object, int32_t kind, int32_t sequence, int32_t rotation);
MemHandle load_anim_file(MemHandle object, int32_t slot, const char* name, int32_t mode);
void fill_missing_rotations(MemHandle object, int32_t sequence);
void release_anim_sequence(MemHandle object, int32_t sequence);
int begin_anim_sequence(MemHandle object, int32_t slot);
int begin_pcx_sequence(MemHandle object, int32_t slot);
MemHandle NextAnimFrame(MemHandle object, int32_t sequence, int32_t rotation, uint8_t* mode, int32_t frame);
MemHandle NextPCXFrame(MemHandle object, int32_t sequence, int32_t rotation);
int32_t shared_sequence(int32_t sequence);

// Thing controls.
void start_anim_looped(int32_t thing, int32_t sequence);
void start_anim_cycled(int32_t thing, int32_t sequence);
void start_anim_once(int32_t thing, int32_t sequence);
void freeze_thing_anim(int32_t thing, int32_t sequence, int32_t frame);

// The "IDA" resource type's callbacks, and their registration (the
// platform's start-up registers them through its loader table too).
MemHandle load_anim_index(const char* name, int plain, int high_locked, int columns, int slot);
void unload_anim_index(int slot, MemHandle h);
void install_ida_resource_type();

// File names.
void anim_flc_name(char* out, int32_t size, const char* stem, int32_t sequence, int32_t rotation);
void anim_pcx_name(char* out, int32_t size, const char* stem, int32_t sequence, int32_t rotation);
void thing_picture_name(char* out, int32_t size, const char* stem);

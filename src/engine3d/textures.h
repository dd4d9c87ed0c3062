// The texture cache: the 8-character wall and flat names of a level turned
// into small indexes, with the pictures behind them held while the level is
// loaded. Pictures are PCX files in "TEXTURES\" loaded through the resource
// manager in column order; a missing one is logged to "errfile.err" and
// replaced by "genwall" (walls) or "genflr" (flats).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mem.h"

constexpr int MAX_TEXTURES = 200;
constexpr int SKY_PICTURES = 12;
constexpr int SKY_SIZE = 220;

enum TextureKind : int16_t {
  TEX_PLAIN = 0,
  TEX_SKY = 1,
  TEX_TRANSPARENT = 2,
  TEX_OUTDOOR_FLAT = 5,
};

// Status of get_texture.
enum : int {
  TEXSTAT_NONE = 0,
  TEXSTAT_CACHED = 1,
  TEXSTAT_SKY = 2,
  TEXSTAT_LOADED = 4,
  TEXSTAT_GENERIC = 5,
};

struct TextureEntry {
  int32_t height;     // texels in one column
  int32_t width;      // number of columns
  char name[9];       // upper-cased, NUL-terminated
  MemHandle picture;  // -1 none
  MemHandle animSource;
  int16_t animFrame;
  int16_t scaleKind;
  int16_t kind;
};
static_assert(sizeof(TextureEntry) == 28, "two int32, nine name bytes, five int16, padded to 4");

extern TextureEntry TextureCache[MAX_TEXTURES];
extern int32_t cntTextures;
extern TextureEntry SkyPictures[SKY_PICTURES];
// {off, on} texture indexes of the three switch pairs.
extern int32_t SwitchTextures[3][2];

int32_t get_texture(const char* name, int* status);
int32_t get_floor_texture(const char* name);
// The sky panorama: the scene's [Panorama] list (ten names, an empty name
// for an absent entry) or, while none is set, the default pictures.
void set_panorama_list(const std::vector<std::string>* list);
void load_sky_textures();
void preload_switch_textures();
void free_textures();
void animate_flat(int32_t entry);
void log_missing_texture(const char* name);
// Load callback of the resource type "ANT".
MemHandle load_ant_resource(const char* name, int plain, int high_locked, int columns, int slot);
// Makes load_ant_resource the loader the start-up registers for "ANT".
void install_ant_resource_type();

namespace dv {
// The low-memory substitute of a wall texture name (the name itself when
// no rule applies).
std::string low_memory_texture_name(const std::string& name);
// Forgets the cache without releasing anything (tests, after MemInit).
void reset_texture_cache();
}  // namespace dv

// The SCENE object and the scene file: reset, the line-based reader with
// its sections and lists, the lookups the rest of the game makes in the
// lists, the removal of a scene's avatars and the level's own avatars.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/automap.h"
#include "engine3d/level.h"
#include "engine3d/scene.h"
#include "engine3d/textures.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/thing_anim.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "platform/dice.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/seams.h"
#include "platform/services/actors.h"
#include "platform/services/battles.h"
#include "platform/services/sound.h"

int16_t sceneMusic = 0;
int16_t ambientSoundSet = 0;
int32_t ambientSoundSwitch = 0;
void (*automap_mark_thing)(int32_t thing, int32_t colour) = [](int32_t thing, int32_t colour) {
  draw_map_avatar(thing, -1, colour, 1);
};
void (*scene_cycle_automap)(int32_t value) = [](int32_t value) { cycle_automap(value); };
void (*scene_zoom_automap)(int32_t step) = zoom_automap;
int32_t (*scene_automap_shown)() = []() -> int32_t { return automap_shown(); };
void (*automap_overlay)() = nullptr;
void install_scene_automap_overlay() {
  automap_overlay = scene_automap_overlay;
  set_automap_overlay_callback(scene_automap_overlay);
}

namespace {

int32_t g_next_avatar_id = 10000;
// The names the sky reads while a scene's panorama is linked.
std::vector<std::string> g_panorama_names;

// Result of a section that failed: the reading stops.
constexpr int SECTION_FAILED = -2;

// Copies at most n characters of src and a terminator into dst.
void copy_name(char* dst, size_t size, const char* src) {
  size_t i = 0;
  if (src)
    for (; i + 1 < size && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

template <typename T>
T* list_entries(const SceneList& list) {
  if (list.handle < 0 || list.count <= 0) return nullptr;
  return static_cast<T*>(MemDeref(list.handle));
}

// A locked block of n entries of size bytes, or -1; the size is checked
// before it is multiplied.
MemHandle alloc_entries(int32_t n, size_t size) {
  if (n <= 0 || n > SCENE_LIST_MAX || size > 4096) return -1;
  const MemHandle h = MemAlloc(static_cast<int32_t>(n * size));
  if (h < 0) return -1;
  MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  return h;
}

// A count line: its leading digits (none: 0), capped at the list maximum.
int32_t parse_count(const char* line) {
  int32_t n = 0;
  for (const char* p = line; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > SCENE_LIST_MAX) return SCENE_LIST_MAX;
  }
  return n;
}

int read_line(FILE* f, char* buf, int max_chars) { return ReadNonBlankLine(f, buf, max_chars + 1); }

void free_list_block(SceneList& list) {
  if (list.handle >= 0) MemFree(list.handle);
  list.handle = -1;
  list.count = 0;
}

// Storage of a list that keeps its block while the new count fits it.
bool reuse_or_alloc(SceneList& list, int32_t count, size_t size) {
  if (list.handle >= 0 && count <= list.count) return true;
  free_list_block(list);
  list.handle = alloc_entries(count, size);
  if (list.handle < 0) return false;
  list.count = static_cast<int16_t>(count);
  return true;
}

int section_version(SCENE* s, FILE* f) {
  char line[16];
  const int r = read_line(f, line, 14);
  if (r < 0) return r;
  short a = 0, b = 0;
  if (std::sscanf(line, "%hd.%hd", &a, &b) == 2) {
    s->versionMajor = a;
    s->versionMinor = b;
  } else {
    s->versionMajor = s->versionMinor = -1;
    DebugTrace("WARNING! Scene version file not set correctly, \"%s\"\n", line);
  }
  return r;
}

int section_panorama(SCENE* s, FILE* f) {
  if (s->panorama < 0) {
    const MemHandle h = MemAlloc(10 * 9);
    if (h < 0) return SECTION_FAILED;
    MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
    std::memset(MemDeref(h), 0, 10 * 9);
    s->panorama = h;
  }
  char* names = static_cast<char*>(MemDeref(s->panorama));
  if (!names) return SECTION_FAILED;
  int r = 0;
  char line[80];
  for (int i = 0; i < 10; ++i) {
    // The names end at the next section header.
    const long at = std::ftell(f);
    r = read_line(f, line, 79);
    if (r < 0) break;
    if (line[0] == '[') {
      std::fseek(f, at, SEEK_SET);
      break;
    }
    copy_name(names + 9 * i, 9, line);
  }
  link_scene_panorama(s->panorama);
  return r;
}

int section_wad(SCENE* s, FILE* f, int32_t selector) {
  (void)s;
  char line[35];
  const int r = read_line(f, line, 34);
  if (r < 0) return r;
  char path[40];
  std::snprintf(path, sizeof path, "wads\\%s", line);
  enter_level(path, selector);
  LoadAutoAIAvatars(s);
  return r;
}

int section_pallet(SCENE* s, FILE* f) {
  char line[128];
  const int r = read_line(f, line, 127);
  if (r >= 0) copy_name(s->paletteName, sizeof s->paletteName, line);
  return r;
}

// The slot search of one pass: the next free slot from *at, or -1.
int next_free_slot(SCENE* s, int* at) {
  while (*at < SCENE_AVATARS && s->AvatarTable[*at] != -1) ++*at;
  return *at < SCENE_AVATARS ? *at : -1;
}

// A line that begins with two numbers; what follows them is not read.
bool post_line(const char* line, long* a, long* b) { return std::sscanf(line, "%ld %ld", a, b) == 2; }

int section_avatars(SCENE* s, FILE* f) {
  char line[128];
  int r = read_line(f, line, 127);
  if (r < 0) return r;
  const int32_t count = parse_count(line);
  int slot_at = 0;
  for (int32_t i = 0; i < count; ++i) {
    r = read_line(f, line, 127);
    if (r < 0) return r;
    long v[7] = {0, 0, 0, 0, 0, 0, static_cast<long>(SceneRequest.sceneRealm)};
    const int n = std::sscanf(line, "%ld %ld %ld %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    if (n < 6) {
      DebugTrace("WARNING! Bad Avatar data in the scene file. %s\n", line);
      continue;
    }
    const int slot = next_free_slot(s, &slot_at);
    if (slot < 0) {
      DebugTrace("WARNING! Exceeded number of avatars!.");
      continue;
    }
    AvatarSpec spec;
    spec.id = static_cast<int32_t>(v[0]);
    spec.x = static_cast<int32_t>(v[1]);
    spec.y = static_cast<int32_t>(v[2]);
    spec.height = static_cast<int32_t>(v[3]);
    spec.facing = static_cast<int32_t>(v[4]);
    spec.behaviour = static_cast<int32_t>(v[5]);
    spec.side = static_cast<int32_t>(v[6]);
    // A scene's own avatars keep their figures' colours; only the level's
    // monsters and the stacks' units wear a realm's.
    spec.remap = 0;
    spec.origin = AVATAR_FROM_SCENE_LINE;
    const int h = actors().CreateAvatar(spec);
    if (h == AVATAR_NO_CHARACTER) DebugTrace("WARNING! Unable to load Avatar %d\n", spec.id);
    if (h < 0) continue;
    s->AvatarTable[slot] = static_cast<int16_t>(h);
    if (spec.behaviour == BEHAVIOUR_PATROL) {
      r = actors().ReadPatrolPath(h, f);
      if (r < 0) return r;
    } else if (spec.behaviour == BEHAVIOUR_MONSTER || spec.behaviour == BEHAVIOUR_BATTLE_UNIT) {
      // The entry's post line: two numbers. A line without them means the
      // author left it out: the avatar keeps its own post and the line is
      // read again as what follows (the next entry, or the next section).
      const long before = std::ftell(f);
      r = read_line(f, line, 127);
      if (r < 0) return r;
      long a = 0, b = 0;
      if (post_line(line, &a, &b)) {
        actors().SetAvatarValues(h, static_cast<int32_t>(a), static_cast<int32_t>(b));
      } else {
        DebugTrace("WARNING! Avatar %d has no post line in the scene file. %s\n", spec.id, line);
        if (fVerbose) LogLineF("Scene file: avatar %d has no post line; read \"%s\" as the next entry", spec.id, line);
        if (before < 0 || std::fseek(f, before, SEEK_SET) != 0) return SECTION_FAILED;
      }
    }
  }
  return r;
}

// A list section: the count line, the block (a new one each time, or with
// reuse the old one while the count fits it), then the entry lines, each
// entry set to its empty form and then parsed; a line that does not give
// all its fields leaves its entry empty.
template <typename T, typename Parse>
int read_list(SceneList& list, FILE* f, bool reuse, const T& empty, Parse parse) {
  char line[80];
  int r = read_line(f, line, 79);
  if (r < 0) return r;
  const int32_t count = parse_count(line);
  if (!reuse) free_list_block(list);
  if (count <= 0) return r;
  if (reuse) {
    if (!reuse_or_alloc(list, count, sizeof(T))) return SECTION_FAILED;
  } else {
    list.handle = alloc_entries(count, sizeof(T));
    if (list.handle < 0) return SECTION_FAILED;
    list.count = static_cast<int16_t>(count);
  }
  T* e = static_cast<T*>(MemDeref(list.handle));
  for (int32_t i = 0; i < count; ++i) e[i] = empty;
  for (int32_t i = 0; i < count; ++i) {
    r = read_line(f, line, 79);
    if (r < 0) return r;
    parse(line, e[i]);
  }
  return r;
}

int section_places(SCENE* s, FILE* f) {
  return read_list(s->places, f, false, ScenePlace{-1, 0, -1, -1, {0}}, [](const char* line, ScenePlace& p) {
    long x = 0, y = 0, kind = 0;
    char name[9] = {0};
    if (std::sscanf(line, "%ld %ld %ld %8s", &x, &y, &kind, name) != 4) return;
    copy_name(p.name, sizeof p.name, name);
    p.kind = static_cast<int16_t>(kind);
    p.altKind = static_cast<int16_t>(thing_type_alias(static_cast<int32_t>(kind)));
    p.farKind = p.altKind != -1 ? static_cast<int16_t>(resolve_thing_type(p.altKind)) : -1;
    if (!level_loaded || kind < 0 || kind >= ttypes_row_count()) return;
    // The place's thing stands like an avatar's body: linked into the
    // subsector at (x, y), so that it is drawn and can be clicked.
    ThingBody body{-1, 0, -1, -1};
    spawn_avatar_thing(body, static_cast<int32_t>(kind), static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0);
    p.thing = body.thing;
    p.kind = body.kind;
    p.altKind = body.altKind;
    p.farKind = body.farKind;
  });
}

// "%ld %s": a number and a name of at most 8 characters (the entries are
// packed: their fields are assigned by name, never through a pointer).
bool parse_number_name(const char* line, int32_t* number, char name[9]) {
  long v = 0;
  if (std::sscanf(line, "%ld %8s", &v, name) != 2) return false;
  *number = static_cast<int32_t>(v);
  return true;
}

// An entry parser of "%ld %s" lines: the number goes where set puts it.
template <typename T, typename Set>
auto number_name_parser(Set set) {
  return [set](const char* line, T& e) {
    int32_t v = 0;
    char name[9] = {0};
    if (!parse_number_name(line, &v, name)) return;
    set(e, v);
    copy_name(e.name, sizeof e.name, name);
  };
}

int section_sectors(SCENE* s, FILE* f) {
  return read_list(s->sectors, f, false, SceneSector{-1, {0}},
                   number_name_parser<SceneSector>([](SceneSector& e, int32_t v) { e.value = v; }));
}

int section_exits(SCENE* s, FILE* f) {
  return read_list(s->exits, f, true, SceneExit{-1, {0}},
                   number_name_parser<SceneExit>([](SceneExit& e, int32_t v) { e.tag = v; }));
}

int section_notes(SCENE* s, FILE* f) {
  return read_list(s->notes, f, true, SceneNote{255, NO_TEXT}, [](const char* line, SceneNote& e) {
    long key = 0, text = 0;
    if (std::sscanf(line, "%ld %ld", &key, &text) != 2) return;
    e.key = static_cast<uint8_t>(key);
    e.text = static_cast<int32_t>(text);
  });
}

// A bound hot key gives its key the binding it had before (the first data
// word; the second becomes 0) in the live layer, the one it was bound in.
void release_hot_key(SceneHotKey* hk) {
  if (!hk->bound) return;
  rebind_key(hk->keyCode, hk->saved.handler, hk->saved.data1, 0, nullptr);
  hk->bound = false;
}

int section_keys(SCENE* s, FILE* f) {
  char line[80];
  int r = read_line(f, line, 79);
  if (r < 0) return r;
  const int32_t count = parse_count(line);
  if (count <= 0) return r;
  SceneList& keys = s->keys;
  if (keys.handle < 0 || count > keys.count) {
    // A larger array keeps the old hot keys and fills the rest with -1.
    const MemHandle h = alloc_entries(count, sizeof(int16_t));
    if (h < 0) return SECTION_FAILED;
    auto* arr = static_cast<int16_t*>(MemDeref(h));
    int32_t kept = 0;
    if (const auto* old = list_entries<int16_t>(keys))
      for (; kept < keys.count; ++kept) arr[kept] = old[kept];
    for (int32_t i = kept; i < count; ++i) arr[i] = -1;
    if (keys.handle >= 0) MemFree(keys.handle);
    keys.handle = h;
    keys.count = static_cast<int16_t>(count);
  }
  auto* arr = static_cast<int16_t*>(MemDeref(keys.handle));
  for (int32_t i = 0; i < count; ++i) {
    r = read_line(f, line, 79);
    if (r < 0) return r;
    if (arr[i] < 0) {
      const MemHandle h = alloc_scene_hot_key();
      if (h < 0) return SECTION_FAILED;
      arr[i] = h;
    }
    SceneHotKey* hk = scene_hot_key(arr[i]);
    if (!hk) return SECTION_FAILED;
    // A hot key an earlier scene still holds gives its key back first.
    release_hot_key(hk);
    ParseSceneKey(hk, line);
  }
  return r;
}

// A section of a count line and that many lines of at most max_chars
// characters, each handed to fn.
template <typename Fn>
int read_counted_lines(FILE* f, int max_chars, Fn fn) {
  char line[128];
  int r = read_line(f, line, max_chars);
  if (r < 0) return r;
  const int32_t count = parse_count(line);
  for (int32_t i = 0; i < count; ++i) {
    r = read_line(f, line, max_chars);
    if (r < 0) return r;
    fn(line);
  }
  return r;
}

int section_map(FILE* f) {
  return read_counted_lines(f, 39, [](const char* line) {
    char word[40] = {0}, value[40] = {0};
    if (std::sscanf(line, "%39s %39s", word, value) != 2) return;
    const bool shown = scene_automap_shown && scene_automap_shown();
    if (!std::strcmp(word, "ZoomFactor")) {
      // A positive step takes a unit off the scale (map units per pixel):
      // one step in; any other number one step out.
      if (shown && scene_zoom_automap) scene_zoom_automap(std::atol(value) > 0 ? 1 : -1);
    } else if (!std::strcmp(word, "MapState") && scene_cycle_automap) {
      if (!std::strcmp(value, "On")) scene_cycle_automap(1);
      if (!std::strcmp(value, "Off")) scene_cycle_automap(0);
    }
  });
}

// "Accelleration" is recognised and has no effect, as every line here.
int section_camera(FILE* f) {
  return read_counted_lines(f, 39, [](const char*) {});
}

int section_btl_exceptions(FILE* f) {
  battles().ClearBattleExceptions();
  return read_counted_lines(f, 127, [](const char* line) {
    int a = 0, b = 0, c = 0;
    // Lines that do not name a cell of the 3 x 5 grid are ignored.
    if (std::sscanf(line, "%d %d %d", &a, &b, &c) != 3) return;
    if (a < 0 || a > 2 || b < 0 || b > 4) return;
    battles().SetBattleException(a, b, c);
  });
}

int section_triplines(SCENE* s, FILE* f) {
  char line[128];
  int r = read_line(f, line, 127);
  if (r < 0) return r;
  long n = 0;
  if (std::sscanf(line, "%ld", &n) != 1) return r;
  const int32_t count = n < 0 ? 0 : (n > SCENE_LIST_MAX ? SCENE_LIST_MAX : static_cast<int32_t>(n));
  free_list_block(s->triplines);
  if (count > 0) {
    s->triplines.handle = alloc_entries(count, sizeof(SceneTripline));
    if (s->triplines.handle >= 0) s->triplines.count = static_cast<int16_t>(count);
  }
  auto* e = list_entries<SceneTripline>(s->triplines);
  for (int32_t i = 0; e && i < count; ++i) e[i] = {0, NO_TEXT, 0};
  for (int32_t i = 0; i < count; ++i) {
    r = read_line(f, line, 127);
    if (r < 0) return r;
    long special = 0, text = 0;
    if (!e || std::sscanf(line, "%ld %ld", &special, &text) != 2) continue;
    e[i] = {static_cast<int32_t>(special), static_cast<int32_t>(text + 3501), 0};
  }
  return r;
}

// A one-line section read as a number; the line result, and the number
// through *value when the line gives one.
int section_number(FILE* f, int max_chars, long* value, bool* got) {
  char line[128];
  const int r = read_line(f, line, max_chars);
  *got = false;
  if (r < 0) return r;
  *got = std::sscanf(line, "%ld", value) == 1;
  return r;
}

}  // namespace

int32_t NextAvatarId() { return g_next_avatar_id++; }

SceneHotKey* scene_hot_key(MemHandle handle) {
  void* p = handle >= 0 ? MemDeref(handle) : nullptr;
  if (!p) return nullptr;
  const uintptr_t at = (reinterpret_cast<uintptr_t>(p) + alignof(SceneHotKey) - 1) & ~(alignof(SceneHotKey) - 1);
  return reinterpret_cast<SceneHotKey*>(at);
}

MemHandle alloc_scene_hot_key() {
  const MemHandle h = MemAlloc(static_cast<int32_t>(sizeof(SceneHotKey) + alignof(SceneHotKey)));
  if (h < 0) return -1;
  MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  *scene_hot_key(h) = SceneHotKey{};
  return h;
}

void link_scene_panorama(MemHandle panorama) {
  const char* names = panorama >= 0 ? static_cast<const char*>(MemDeref(panorama)) : nullptr;
  if (!names) {
    set_panorama_list(nullptr);
    return;
  }
  g_panorama_names.assign(10, std::string());
  for (int i = 0; i < 10; ++i) g_panorama_names[i] = std::string(names + 9 * i, strnlen(names + 9 * i, 8));
  set_panorama_list(&g_panorama_names);
}

void reset_scene(SCENE* s) {
  s->handler = nullptr;
  s->kind = s->phase = 255;
  for (int16_t& a : s->AvatarTable) a = -1;
  s->combatRecord = -1;
  sound().clear_positional();
  for (SceneList* l : {&s->sectors, &s->places, &s->keys, &s->exits, &s->notes, &s->triplines}) *l = {0, -1};
  s->versionMajor = s->versionMinor = -1;
  s->panorama = -1;
  link_scene_panorama(-1);
  s->demoName[0] = 0;
  s->sceneName[0] = 0;
  s->paletteName[0] = 0;
  s->openingDialog = NO_TEXT;
  set_pick_callback(PICK_THING, scene_pick_callback);
}

void read_scene_file(SCENE* s, const char* name, int32_t selector) {
  DebugTrace("Loading scene %s\n", name);
  char stem[9];
  copy_name(stem, sizeof stem, name);
  char path[32];
  std::snprintf(path, sizeof path, "scenes\\%s.scn", stem);
  FILE* f = CachedFopen(path, "r");
  if (!f) fatal_error("SCENE::mfReadSceneFile Unable to open scene file %s\n", path);
  // What the file names (its WAD, palette, pictures, characters) may fail
  // to load: the error names this file too.
  dv::FatalNote note("scene file", path);
  copy_name(s->sceneName, sizeof s->sceneName, name);
  bool have_wad = false;
  char line[128];
  struct Closer {
    FILE* f;
    ~Closer() { CachedFclose(f); }
  } closer{f};
  while (read_line(f, line, 127) >= 0) {
    int r = 0;
    long v = 0;
    bool got = false;
    if (!std::strcmp(line, "[Version]")) {
      r = section_version(s, f);
    } else if (!std::strcmp(line, "[Panorama]")) {
      r = section_panorama(s, f);
    } else if (!std::strcmp(line, "[Wad]")) {
      have_wad = true;
      r = section_wad(s, f, selector);
    } else if (!std::strcmp(line, "[Pallet]")) {
      r = section_pallet(s, f);
    } else if (!std::strcmp(line, "[Avatars]")) {
      r = section_avatars(s, f);
    } else if (!std::strcmp(line, "[Places]")) {
      r = section_places(s, f);
    } else if (!std::strcmp(line, "[Sectors]")) {
      r = section_sectors(s, f);
    } else if (!std::strcmp(line, "[Keys]")) {
      r = section_keys(s, f);
    } else if (!std::strcmp(line, "[Exit]")) {
      r = section_exits(s, f);
    } else if (!std::strcmp(line, "[Map]")) {
      r = section_map(f);
    } else if (!std::strcmp(line, "[Camera]")) {
      r = section_camera(f);
    } else if (!std::strcmp(line, "[Demo]")) {
      char demo[9];
      r = read_line(f, demo, 8);
      if (r >= 0) copy_name(s->demoName, sizeof s->demoName, demo);
    } else if (!std::strcmp(line, "[Music]")) {
      r = section_number(f, 11, &v, &got);
      if (got) sceneMusic = static_cast<int16_t>(v);
      // The scene's piece becomes the current track, which the copy of its
      // file ("music\<track + 100>.wav" to "499.wav") reads.
      MusicTrack = sceneMusic;
      sound().prepare_scene_music(sceneMusic);
    } else if (!std::strcmp(line, "[Sounds]")) {
      r = section_number(f, 9, &v, &got);
      if (got) {
        ambientSoundSet = static_cast<int16_t>(v);
        ambientSoundSwitch = v > 0 ? 1 : 0;
        sound().set_ambient(ambientSoundSet, ambientSoundSwitch);
      }
    } else if (!std::strcmp(line, "[BtlExceptions]")) {
      r = section_btl_exceptions(f);
    } else if (!std::strcmp(line, "[Notes]")) {
      r = section_notes(s, f);
    } else if (!std::strcmp(line, "[QuestThingType]")) {
      r = section_number(f, 79, &v, &got);
      if (got) set_quest_thing_type(static_cast<int32_t>(v));
    } else if (!std::strcmp(line, "[DialogTriplines]")) {
      r = section_triplines(s, f);
    } else if (!std::strcmp(line, "[OpeningDialog]")) {
      r = section_number(f, 79, &v, &got);
      if (got) s->openingDialog = static_cast<int32_t>(v + 3400);
    }
    if (r < 0) break;
  }
  if (!have_wad) fatal_error("SCENE::mfReadSceneFile Missing wad data from %s, unable to continue.", path);
  DebugTrace("Done loading scene\n");
}

void load_scene_file(SCENE* s, const char* name, int32_t selector) {
  sound().stop_all();
  sound().suspend_music();
  s->versionMajor = s->versionMinor = -1;
  s->places = {0, -1};
  s->sectors = {0, -1};
  s->triplines = {0, -1};
  s->demoName[0] = 0;
  s->openingDialog = NO_TEXT;
  read_scene_file(s, name, selector);
  if (s->versionMajor == -1 || s->versionMinor == -1)
    DebugTrace("WARNING! Scene File version data missing! File %s\n", name);
  SetScenePhase(s, PHASE_ENTER);
}

const char* scene_exit_lookup(SCENE* s, int32_t tag) {
  const char* found = nullptr;
  if (const auto* e = list_entries<SceneExit>(s->exits))
    for (int i = 0; i < s->exits.count; ++i)
      if (e[i].tag == tag) found = e[i].name;
  return found;
}

int32_t scene_tripline_lookup(SCENE* s, int32_t special) {
  if (auto* e = list_entries<SceneTripline>(s->triplines))
    for (int i = 0; i < s->triplines.count; ++i)
      if (e[i].special == special && !e[i].shown) {
        e[i].shown = 1;
        return e[i].text;
      }
  return NO_TEXT;
}

int32_t scene_note_text(SCENE* s, int32_t key) {
  if (const auto* e = list_entries<SceneNote>(s->notes))
    for (int i = 0; i < s->notes.count; ++i)
      if (static_cast<int8_t>(e[i].key) == key) return e[i].text + 2700;
  return NO_TEXT;
}

void remove_all_avatars(SCENE* s) {
  for (int16_t a : s->AvatarTable)
    if (a != -1) actors().RunAvatarThink(a, 1);
  destroy_all_avatars(s);
}

void destroy_all_avatars(SCENE* s) {
  for (int16_t& a : s->AvatarTable)
    if (a != -1) {
      actors().DestroyAvatar(a);
      a = -1;
    }
}

void free_scene_list(SCENE*, SceneList& list) { free_list_block(list); }

void clear_scene_keys(SCENE* s) {
  auto* arr = list_entries<int16_t>(s->keys);
  if (!arr) return;
  for (int i = 0; i < s->keys.count; ++i) {
    SceneHotKey* hk = scene_hot_key(arr[i]);
    if (!hk) continue;
    release_hot_key(hk);
    *hk = SceneHotKey{};
  }
}

void bind_scene_keys(SCENE* s) {
  auto* arr = list_entries<int16_t>(s->keys);
  if (!arr) return;
  for (int i = 0; i < s->keys.count; ++i) {
    SceneHotKey* hk = scene_hot_key(arr[i]);
    if (!hk || !hk->keyCode || hk->bound) continue;
    const RegionHandler handler = scene_key_handler(*hk);
    if (!handler) continue;
    rebind_key(hk->keyCode, handler, arr[i], 0, &hk->saved);
    hk->bound = true;
  }
}

void free_scene_keys(SCENE* s) {
  clear_scene_keys(s);
  if (auto* arr = list_entries<int16_t>(s->keys))
    for (int i = 0; i < s->keys.count; ++i)
      if (arr[i] >= 0) MemFree(arr[i]);
  free_list_block(s->keys);
}

void clear_scene_exits(SCENE* s) {
  if (auto* e = list_entries<SceneExit>(s->exits))
    for (int i = 0; i < s->exits.count; ++i) e[i] = {-1, {0}};
}

void clear_scene_notes(SCENE* s) {
  if (auto* e = list_entries<SceneNote>(s->notes))
    for (int i = 0; i < s->notes.count; ++i) e[i] = {255, NO_TEXT};
}

void free_scene_panorama(SCENE* s) {
  if (s->panorama >= 0) MemFree(s->panorama);
  s->panorama = -1;
  link_scene_panorama(-1);
}

void LoadAutoAIAvatars(SCENE* s) {
  if (!mythings) return;
  int slot_at = 0;
  for (int32_t i = 0; i < MAX_THINGS; ++i) {
    const ThingRecord& t = mythings[i];
    if (!t.linked()) continue;
    const int32_t rk = t.requested_kind();
    if (!((rk >= 15 && rk <= 149) || (rk >= 566 && rk <= 572))) continue;
    const int slot = next_free_slot(s, &slot_at);
    if (slot < 0) {
      DebugTrace("WARNING! Out of Avatars slots while loading AutoAI's!");
      return;
    }
    AvatarSpec spec;
    spec.id = rk;
    spec.thing = static_cast<int16_t>(i);
    spec.origin = AVATAR_FROM_MONSTER;
    spec.x = t.x;
    spec.y = t.y;
    spec.height = t.z;
    spec.facing = t.facing;
    const uint8_t* row = ttype_row(rk);
    if (row && (row[offsetof(ThingKindRecord, flagC)] & 2))
      spec.side = 23;
    else if (rk == 569 || rk == 572)
      spec.side = SceneRequest.secondRealm;
    else
      spec.side = SceneRequest.sceneRealm;
    spec.remap = SceneRequest.sceneRealm;
    const int h = actors().CreateAvatar(spec);
    if (h == AVATAR_NO_CHARACTER) DebugTrace("WARNING! Unable to load Avatar %d\n", spec.id);
    if (h < 0) continue;
    s->AvatarTable[slot] = static_cast<int16_t>(h);
  }
}

bool pick_scene_place(SCENE* s, int32_t thing) {
  if (!s || thing < 0) return false;
  const auto* e = list_entries<ScenePlace>(s->places);
  if (!e) return false;
  for (int i = 0; i < s->places.count; ++i)
    if (e[i].thing == thing) {
      const int32_t a = viewer.body.facing & 255;
      int32_t selector;
      if (a < 32 || a > 224)
        selector = -3;
      else if (a <= 95)
        selector = -4;
      else if (a <= 159)
        selector = -1;
      else
        selector = -2;
      char name[9];
      copy_name(name, sizeof name, e[i].name);
      QueueSceneLoad(name, selector, 1);
      return true;
    }
  return false;
}

void scene_pick_callback(int32_t button, int32_t thing, int32_t) {
  SCENE* s = current_scene();
  if (!s) return;
  for (int16_t a : s->AvatarTable)
    if (a != -1 && actors().AvatarBodyThing(a) == thing) {
      actors().PickAvatar(a, button);
      return;
    }
  pick_scene_place(s, thing);
}

void scene_automap_overlay() {
  SCENE* s = current_scene();
  if (!s || !automap_mark_thing) return;
  for (int16_t a : s->AvatarTable)
    if (a != -1 && actors().AvatarState(a) != 20) {
      const int thing = actors().AvatarBodyThing(a);
      if (thing >= 0) automap_mark_thing(thing, 127);
    }
}

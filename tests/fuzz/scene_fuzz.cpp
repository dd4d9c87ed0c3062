// The scene file ("scenes\NAME.scn") from outside: every section, count and
// name the text gives. The lists stay within their bounds, the names end
// inside their fields, the lookups over the lists end, and what the scene
// took from the pool goes back to it. When DV_FUZZ_LEVEL names a level
// file (scripts/fuzz.sh gives the demo's), a [Wad] section naming
// "demo.wad" loads it, so that places and avatars meet a real level; any
// other level is missing, which is the fatal error the game reports.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine3d/level.h"
#include "engine3d/scene.h"
#include "engine3d/textures.h"
#include "fuzz_common.h"
#include "platform/picture.h"

namespace {
void picture(const char* name, int w, int h) {
  std::vector<uint8_t> px(size_t(w) * h, 9);
  std::vector<host::Rgb> pal(256, {1, 2, 3});
  const std::vector<uint8_t> pcx = host::encode_pcx8(px.data(), w, h, w, pal.data());
  fuzz::write(name, pcx.data(), pcx.size());
}

void check_name(const char* field, size_t size) {
  if (strnlen(field, size) >= size) __builtin_trap();
}

void check_list(const SceneList& l) {
  if (l.count < 0 || l.count > SCENE_LIST_MAX) __builtin_trap();
  if (l.count > 0 && l.handle < 0) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    fuzz::setup();
    install_picture_type();
    install_ant_resource_type();
    if (!dv::make_game_dirs("TEXTURES\\x")) std::abort();
    if (!dv::make_game_dirs("wads\\x")) std::abort();
    if (!dv::make_game_dirs("scenes\\x")) std::abort();
    picture("TEXTURES\\genwall.pcx", 8, 16);
    picture("TEXTURES\\genflr.pcx", 8, 8);
    for (const char* s : {"TEXTURES\\BACK01A.pcx", "TEXTURES\\BACK01Z.pcx", "TEXTURES\\BACK01X.pcx"})
      picture(s, 16, 16);
    if (const char* level = std::getenv("DV_FUZZ_LEVEL")) {
      std::vector<uint8_t> bytes;
      if (FILE* f = std::fopen(level, "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
      }
      fuzz::write("wads\\demo.wad", bytes.data(), bytes.size());
    }
    hScene = MemAllocHigh(sizeof(SCENE));
    if (hScene < 0) std::abort();
    MemSetAttr(hScene, MEM_LOCKED, MEM_LOCKED);
    reset_scene(current_scene());
    return true;
  }();
  (void)ready;
  fuzz::write("scenes\\fz.scn", data, size);
  SCENE* s = current_scene();
  try {
    read_scene_file(s, "fz", -1);
  } catch (const dv::FatalError&) {}
  check_name(s->sceneName, sizeof s->sceneName);
  check_name(s->demoName, sizeof s->demoName);
  check_name(s->paletteName, sizeof s->paletteName);
  for (const SceneList* l : {&s->sectors, &s->places, &s->keys, &s->exits, &s->notes, &s->triplines}) check_list(*l);
  for (int32_t k = -2; k < 8; ++k) {
    if (const char* name = scene_exit_lookup(s, k)) check_name(name, 9);
    scene_note_text(s, k);
    scene_tripline_lookup(s, k);
  }
  // Back to an empty scene, the level and its things gone.
  free_scene_keys(s);
  for (SceneList* l : {&s->sectors, &s->places, &s->exits, &s->notes, &s->triplines}) free_scene_list(s, *l);
  free_scene_panorama(s);
  destroy_all_avatars(s);
  free_level();
  reset_scene(s);
  if (!dv::mem_check().empty()) __builtin_trap();
  return 0;
}

// The WAD level reader on arbitrary files: every count, offset and
// cross-reference of the level comes from the file. Small generic
// textures and sky pictures let the reading go past the texture lookups;
// afterwards point location runs over the level that was accepted.
#include <cstdint>
#include <vector>

#include "engine3d/geometry.h"
#include "engine3d/level.h"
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    fuzz::setup();
    install_picture_type();
    install_ant_resource_type();
    if (!dv::make_game_dirs("TEXTURES\\x")) std::abort();
    if (!dv::make_game_dirs("wads\\x")) std::abort();
    picture("TEXTURES\\genwall.pcx", 8, 16);
    picture("TEXTURES\\genflr.pcx", 8, 8);
    for (const char* s : {"TEXTURES\\BACK01A.pcx", "TEXTURES\\BACK01Z.pcx", "TEXTURES\\BACK01X.pcx"})
      picture(s, 16, 16);
    return true;
  }();
  (void)ready;
  fuzz::write("wads\\f.wad", data, size);
  try {
    enter_level("wads\\f.wad", 0);
    for (int32_t y = -512; y <= 512; y += 256)
      for (int32_t x = -512; x <= 512; x += 256) sector_at(x, y);
    for (int32_t c = 0; c < 4; ++c)
      for_each_blockmap_line(
          c, 0, [](int32_t, void*) { return true; }, nullptr);
  } catch (const dv::FatalError&) {}
  free_level();
  return 0;
}

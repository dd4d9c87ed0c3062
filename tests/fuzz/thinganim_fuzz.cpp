// Thing animations on arbitrary FLC files: the animation index, the start of
// a sequence and every frame advance read only within the file's bytes,
// whatever its header and frame chunks claim.
#include <cstdint>

#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "fuzz_common.h"
#include "platform/resfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    fuzz::setup();
    install_ida_resource_type();
    register_ttypes(TTypes, TTYPE_ROW_SIZE, TTYPE_ROWS);
    if (!dv::make_game_dirs("things\\GOBLIN\\x")) std::abort();
    return true;
  }();
  (void)ready;
  dv::res_clear_table();
  fuzz::write("things\\GOBLIN\\GOBLINW0.flc", data, size);
  const MemHandle o = new_anim_object(ANIM_FLC, KIND_DEMO_CREATURE);
  load_flc_sequence(o, KIND_DEMO_CREATURE, 1, 0);
  if (begin_anim_sequence(o, 5) == 0) {
    uint8_t mode = PLAY_LOOPED;
    for (int i = 0; i < 40; ++i) NextAnimFrame(o, 1, 0, &mode, -1);
    uint8_t frozen = 0;
    NextAnimFrame(o, 1, 2, &frozen, 7);
  }
  free_anim_object(o);
  return 0;
}

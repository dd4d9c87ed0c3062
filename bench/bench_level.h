// What the benchmarks of things and avatars share: a fresh demo installation
// with the pool, the picture and animation types and the thing kinds set up,
// and the demo hall entered with its own things placed.
#pragma once
#include <string>

#include "bench_kit.h"
#include "engine3d/level.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "host/host.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"

namespace benchkit {

// The installation's folder, "" when it could not be made or the level not
// entered. The pool has the game's 3072 handles unless more are asked for.
inline std::string enter_demo_hall(int handles = 3072) {
  const std::string dir = demo_install();
  if (dir.empty()) return "";
  dv::set_install_dir(dir);
  host::select_backend(true);
  dv::set_fatal_throws(true);
  MemInit(4098, handles, 14000, 0);
  install_picture_type();
  install_ant_resource_type();
  install_ida_resource_type();
  register_ttypes(TTypes, TTYPE_ROW_SIZE, TTYPE_ROWS);
  try {
    enter_level("wads\\demo1.wad", -1);
  } catch (const dv::FatalError&) {
    return "";
  }
  init_things(-1);
  return dir;
}

}  // namespace benchkit

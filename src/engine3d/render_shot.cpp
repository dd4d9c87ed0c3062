/*
 * Prepares the 3D view's resource types, kind table and palette tables once, then draws single
 * frames on request; a level must already be loaded, since the eye height comes from its floor.
 */
#include "engine3d/render_shot.h"

#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/render.h"
#include "engine3d/shade.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "platform/display.h"
#include "platform/picture.h"
#include "platform/view_random.h"

namespace dv {
void start_view_engine(const char* palette) {
  install_picture_type();
  install_ant_resource_type();
  install_ida_resource_type();
  register_ttypes(TTypes, TTYPE_ROW_SIZE, TTYPE_ROWS);
  load_palette(palette);
  init_shade_table(palette);
}

void render_shot(int32_t x, int32_t y, int32_t angle, uint32_t seed) {
  view_srand(seed);
  reset_light_state(0);
  for (int32_t i = 0; i < cntTextures; ++i)
    if (TextureCache[i].animSource > 0) TextureCache[i].animFrame = 0;
  // The mask wraps the angle into 0..255: -64 becomes 192 and 256 becomes 0.
  set_camera_position(camView, x, y, floor_height_at(x, y) + SHOT_EYE_HEIGHT, angle & 255, 0);
  resize_view(fFullRes ? SCREEN_W : SCREEN_W / 2, fFullRes ? SCREEN_H : SCREEN_H / 2);
  // Has to come before render_view, which then draws new offsets in the freshly seeded run.
  reset_renderer_offsets();
  render_view(1);
}
}  // namespace dv

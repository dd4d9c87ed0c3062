// What the regions, menus and panels ask of the layers above them: the
// application's hot keys (set by the shell at start-up) and the picture
// frames' card and scroll animations (set with the menu table). An entry left
// null (a test that sets none) does nothing.
#pragma once
#include <cstdint>

struct BitmapHeader;

struct UiHooks {
  // Binds the function hot keys in the current region layer.
  void (*register_function_keys)() = nullptr;
  // Binds the game's global hot keys in the current region layer.
  void (*register_hot_keys)() = nullptr;
  // Card flip and scroll animations of picture frames (same arguments as the
  // picture zooms); null draws no animation.
  using PictureAnim = void (*)(int x, int y, const BitmapHeader* picture, int sx, int sy, int width, int height,
                               const BitmapHeader* saved, int start_x, int start_y, int span_x, int span_y, int span_w,
                               int span_h);
  PictureAnim card_flip_in = nullptr;
  PictureAnim card_flip_out = nullptr;
  PictureAnim unroll_scroll = nullptr;
};
UiHooks& ui_hooks();

// Plays a sound effect (SoundService::play).
void ui_play_sound(int32_t id, int32_t range, int32_t volume);

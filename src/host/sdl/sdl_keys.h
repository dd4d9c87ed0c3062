#pragma once
#include <SDL.h>

namespace host {
// Windows virtual-key code for an SDL key, 0 when the game has no use for it.
int vk_from_sdl(SDL_Keycode sym, SDL_Scancode sc);
// The character that a key-down of Backspace, Tab, Enter or Esc also gives.
int control_char_for_vk(int vk);
}  // namespace host

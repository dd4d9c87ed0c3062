#pragma once
#include <SDL.h>

namespace host {
// Windows virtual-key code for an SDL key, 0 when the game has no use for it.
// `mod` is the key event's modifier state: the number pad reads Num Lock.
int vk_from_sdl(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod);
// The character that a key-down of Backspace, Tab, Enter or Esc also gives.
int control_char_for_vk(int vk);
}  // namespace host

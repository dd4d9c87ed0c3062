/*
 * Turns SDL key events into Windows virtual-key codes, and those codes into the control characters
 * of four keys. In vk_from_sdl a key meets three tests in turn: letters, digits and F-keys by
 * range, the number pad by scancode, the rest by keycode. Its result can go straight into
 * control_char_for_vk. Neither function keeps state, and both answer 0 for a key they do not list.
 */
#include "host/sdl/sdl_keys.h"

namespace host {

int vk_from_sdl(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod) {
  // SDL names a letter by its lower-case character whatever Shift does, Windows by the capital:
  // 'd' (100) gives 68, which is 0x44.
  if (sym >= 'a' && sym <= 'z') return sym - 'a' + 'A';
  if (sym >= '0' && sym <= '9') return sym;
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 0x70 + (sym - SDLK_F1);
  // The number pad's digits and point give numbers only with Num Lock on;
  // without it they are the keys printed under the digits, and 5 is Clear.
  const bool num_lock = (mod & KMOD_NUM) != 0;
  // The scancode names the physical key, so the digit row cannot land here. The pad's keycodes are
  // absent from the second switch, so a pad key dropped from this one would give 0.
  switch (sc) {
    case SDL_SCANCODE_KP_0: return num_lock ? 0x60 : 0x2D;       // Insert
    case SDL_SCANCODE_KP_1: return num_lock ? 0x61 : 0x23;       // End
    case SDL_SCANCODE_KP_2: return num_lock ? 0x62 : 0x28;       // Down
    case SDL_SCANCODE_KP_3: return num_lock ? 0x63 : 0x22;       // Page Down
    case SDL_SCANCODE_KP_4: return num_lock ? 0x64 : 0x25;       // Left
    case SDL_SCANCODE_KP_5: return num_lock ? 0x65 : 0x0C;       // Clear
    case SDL_SCANCODE_KP_6: return num_lock ? 0x66 : 0x27;       // Right
    case SDL_SCANCODE_KP_7: return num_lock ? 0x67 : 0x24;       // Home
    case SDL_SCANCODE_KP_8: return num_lock ? 0x68 : 0x26;       // Up
    case SDL_SCANCODE_KP_9: return num_lock ? 0x69 : 0x21;       // Page Up
    case SDL_SCANCODE_KP_PERIOD: return num_lock ? 0x6E : 0x2E;  // Delete
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_KP_ENTER: return 0x0D;
    default: break;
  }
  // Left and right modifiers share one code: either Shift gives 0x10.
  switch (sym) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
  }
}

// Both Enter keys arrive as 0x0D, so both give 13.
int control_char_for_vk(int vk) {
  switch (vk) {
    case 0x08: return 8;
    case 0x09: return 9;
    case 0x0D: return 13;
    case 0x1B: return 27;
    default: return 0;
  }
}

}  // namespace host

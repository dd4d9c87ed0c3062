// The window's keys as the game's virtual-key codes: the number pad with and
// without Num Lock.
#include <gtest/gtest.h>

#include "host/sdl/sdl_keys.h"

namespace {

TEST(SdlKeys, TheNumberPadFollowsNumLock) {
  const struct {
    SDL_Scancode sc;
    int with_num_lock, without;
  } cases[] = {
      {SDL_SCANCODE_KP_0, 0x60, 0x2D},
      {SDL_SCANCODE_KP_1, 0x61, 0x23},
      {SDL_SCANCODE_KP_2, 0x62, 0x28},
      {SDL_SCANCODE_KP_3, 0x63, 0x22},
      {SDL_SCANCODE_KP_4, 0x64, 0x25},
      {SDL_SCANCODE_KP_5, 0x65, 0x0C},
      {SDL_SCANCODE_KP_6, 0x66, 0x27},
      {SDL_SCANCODE_KP_7, 0x67, 0x24},
      {SDL_SCANCODE_KP_8, 0x68, 0x26},
      {SDL_SCANCODE_KP_9, 0x69, 0x21},
      {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x2E},
      // The operators and Enter are the same either way.
      {SDL_SCANCODE_KP_PLUS, 0x6B, 0x6B},
      {SDL_SCANCODE_KP_MINUS, 0x6D, 0x6D},
      {SDL_SCANCODE_KP_ENTER, 0x0D, 0x0D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sc));  // SDL itself is loaded only with a window
    const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(c.sc);
    EXPECT_EQ(host::vk_from_sdl(sym, c.sc, KMOD_NUM), c.with_num_lock);
    EXPECT_EQ(host::vk_from_sdl(sym, c.sc, KMOD_NONE), c.without);
    EXPECT_EQ(host::vk_from_sdl(sym, c.sc, KMOD_NUM | KMOD_LSHIFT), c.with_num_lock);
  }
  // The keys of the main block do not read Num Lock.
  EXPECT_EQ(host::vk_from_sdl(SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NUM), 0x24);
  EXPECT_EQ(host::vk_from_sdl(SDLK_a, SDL_SCANCODE_A, KMOD_NONE), 'A');
}

}  // namespace

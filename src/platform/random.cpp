/*
 * Steps a 32-bit state that wraps on overflow and hands out bits 16 to 30 of it.
 */
#include "platform/random.h"

namespace {
uint32_t g_state = 1;
}

int game_rand() {
  g_state = g_state * 1103515245u + 12345u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

int game_rand_below(int n) { return static_cast<int>((static_cast<int64_t>(game_rand()) * n) >> 15); }

void game_srand(uint32_t seed) { g_state = seed; }
uint32_t game_rand_state() { return g_state; }

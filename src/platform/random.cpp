#include "platform/random.h"

namespace {
uint32_t g_state = 1;
}

int game_rand() {
  g_state = g_state * 1103515245u + 12345u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void game_srand(uint32_t seed) { g_state = seed; }
uint32_t game_rand_state() { return g_state; }

/*
 * Steps a 32-bit linear congruential generator and hands out bits 16 to 30 of its state.
 */
#include "platform/view_random.h"

namespace {
uint32_t g_view_state = 1;
}

int view_rand() {
  g_view_state = g_view_state * 1103515245u + 12345u;
  return static_cast<int>((g_view_state >> 16) & 0x7FFF);
}

void view_srand(uint32_t seed) { g_view_state = seed; }
uint32_t view_rand_state() { return g_view_state; }

// The run-time random generator: one 15-bit linear congruential sequence for
// every rule draw of the game, so that machines of a network game that seed it
// alike draw alike.
#pragma once
#include <cstdint>

constexpr int RAND_MAX15 = 0x7FFF;

// Next value 0..32767.
int game_rand();
// One draw scaled to 0..n-1 (n >= 1): the next value times n, over 32768.
int game_rand_below(int n);
void game_srand(uint32_t seed);
// The generator's current state (tests and saved diagnostics).
uint32_t game_rand_state();

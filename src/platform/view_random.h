// The drawing's own random sequence: the 3D view's floor pattern offsets,
// flickering lights and lightning and the advisors' animation frames draw
// from it, so that drawing more or fewer frames never moves the game's
// shared sequence, which the machines of a network game keep alike.
#pragma once
#include <cstdint>

// Next value 0..32767.
int view_rand();
void view_srand(uint32_t seed);
uint32_t view_rand_state();

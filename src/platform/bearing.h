// The bearing from one point to another as an angle of 256 steps a turn
// (0 toward +y, 64 toward +x, 128 toward -y, 192 toward -x), found by a
// binary search of the slope in `steps` rounds: 6 give every step of a
// quadrant, 4 multiples of 4. Shared by the 3D engine and the realm map.
#pragma once
#include <cstdint>

int32_t approx_angle_to(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int steps);

// One frame of the loaded level from a viewpoint, with everything that
// varies from run to run put back to its start first (the generator, the
// light clock, the flat frames, the outdoor row offsets): the same
// viewpoint gives the same pixels on every run.
#pragma once
#include <cstdint>

namespace dv {
// What a tool or benchmark needs, after MemInit, to draw levels of an
// installation: the picture, "ANT" and "IDA" resource types, the thing-kind
// table, the palette and its shade tables.
void start_view_engine(const char* palette);
// The eye stands this far above the floor under the viewpoint.
constexpr int32_t SHOT_EYE_HEIGHT = 64;
// Puts the camera at (x, y) map units, the eye above the floor there,
// facing angle (0..255), and draws one frame at the current resolution.
void render_shot(int32_t x, int32_t y, int32_t angle, uint32_t seed = 1);
}  // namespace dv

// An independent point-in-sector test for the loaded level: even-odd ray
// crossings counted per sector over the linedefs, without the BSP.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine3d/level.h"

namespace polygon {

// The sectors whose boundary a rightward ray from (x, y) crosses
// an odd number of times; with a closed, non-overlapping map exactly one
// for a point inside it, none outside. on_line is set when the point lies on
// a linedef (its sector is then a matter of convention).
inline std::vector<int32_t> sectors_at(int32_t x, int32_t y, bool* on_line) {
  std::vector<uint8_t> parity(static_cast<size_t>(numSectors), 0);
  *on_line = false;
  for (int32_t i = 0; i < numLinedefs; ++i) {
    const LevelLinedef& l = levelLinedefs[i];
    const LevelVertex& a = levelVertexes[l.v1];
    const LevelVertex& b = levelVertexes[l.v2];
    const int64_t cross = (int64_t(b.x) - a.x) * (int64_t(y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(x) - a.x);
    if (cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
        y <= std::max(a.y, b.y))
      *on_line = true;
    if ((a.y > y) == (b.y > y)) continue;
    // x of the line at height y, compared exactly: crossing when it lies
    // right of the point.
    const int64_t num = (int64_t(b.x) - a.x) * (int64_t(y) - a.y);  // xi = a.x + num / (b.y - a.y)
    const int64_t den = int64_t(b.y) - a.y;
    const bool right = den > 0 ? (int64_t(x) - a.x) * den < num : (int64_t(x) - a.x) * den > num;
    if (!right) continue;
    const int32_t front = levelSidedefs[l.right].sector;
    const int32_t back = l.left >= 0 ? levelSidedefs[l.left].sector : -1;
    if (front == back) continue;
    parity[front] ^= 1;
    if (back >= 0) parity[back] ^= 1;
  }
  std::vector<int32_t> out;
  for (int32_t s = 0; s < numSectors; ++s)
    if (parity[s]) out.push_back(s);
  return out;
}

// A small deterministic generator, the same on every platform.
struct Lcg {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  int32_t range(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(next() % uint32_t(hi - lo + 1)); }
};

// The level's extent over its vertexes.
struct Bounds {
  int32_t minx, miny, maxx, maxy;
};
inline Bounds level_bounds() {
  Bounds b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t i = 0; i < numVertexes; ++i) {
    b.minx = std::min(b.minx, levelVertexes[i].x);
    b.maxx = std::max(b.maxx, levelVertexes[i].x);
    b.miny = std::min(b.miny, levelVertexes[i].y);
    b.maxy = std::max(b.maxy, levelVertexes[i].y);
  }
  return b;
}

// Up to `count` seeded points inside the map: in exactly one sector by this
// test, the same one the BSP gives (which places any point, the void around
// the map too, in some leaf), off every line, and with at least `headroom`
// between that sector's floor and ceiling.
template <typename Locate>
std::vector<std::pair<int32_t, int32_t>> inside_points(uint64_t seed, int count, int32_t headroom, Locate locate) {
  const Bounds box = level_bounds();
  Lcg rng{seed};
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int tries = 0; tries < 4000 && static_cast<int>(out.size()) < count; ++tries) {
    const int32_t x = rng.range(box.minx, box.maxx), y = rng.range(box.miny, box.maxy);
    bool on_line = false;
    const std::vector<int32_t> in = sectors_at(x, y, &on_line);
    if (on_line || in.size() != 1 || locate(x, y) != in[0]) continue;
    if (levelSectors[in[0]].ceiling - levelSectors[in[0]].floor < headroom) continue;
    out.push_back({x, y});
  }
  return out;
}

struct Agreement {
  int compared = 0;
  std::vector<std::pair<int32_t, int32_t>> disagreements;  // the points
};

// Seeded points in the map's bounds; those inside exactly one sector (and
// on no line) compared with the BSP's answer.
template <typename Locate>
Agreement compare_points(uint64_t seed, int wanted, Locate locate) {
  const Bounds box = level_bounds();
  Lcg rng{seed};
  Agreement a;
  for (int tries = 0; tries < wanted * 8 && a.compared < wanted; ++tries) {
    const int32_t x = rng.range(box.minx, box.maxx), y = rng.range(box.miny, box.maxy);
    bool on_line = false;
    const std::vector<int32_t> in = sectors_at(x, y, &on_line);
    if (on_line || in.size() != 1) continue;
    ++a.compared;
    if (locate(x, y) != in[0]) a.disagreements.push_back({x, y});
  }
  return a;
}

}  // namespace polygon

// What several generator files share for the figures and things drawn as
// sprites: the scenes' palette colours, the sideways FLC frames and the
// regents' figure kinds with their file stems.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/palette.h"

namespace demo {

// The entry of the scenes' palette ("level"), under which sprites are
// shown, nearest to 0xRRGGBB.
inline uint8_t col(uint32_t rgb) {
  static const Palette pal = level_palette();
  return nearest(pal, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

// The FLC frames are stored sideways: FLC row x holds picture column x; the
// first pixel of the middle row carries the marker of scale kind 6.
inline std::vector<uint8_t> sideways(const Canvas& c) {
  std::vector<uint8_t> out(static_cast<size_t>(c.w) * c.h);
  for (int x = 0; x < c.w; ++x)
    for (int y = 0; y < c.h; ++y) out[static_cast<size_t>(x) * c.h + y] = c.px[static_cast<size_t>(y) * c.w + x];
  out[static_cast<size_t>(c.w / 2) * c.h] = 253;
  return out;
}

// The thing kinds a regent is shown by, and their file stems (as the
// regents' figures and portraits name them).
constexpr int kRegentKinds[] = {116, 89, 88, 87, 70, 71, 98, 99, 100, 101, 102, 103, 66, 67,
                                74,  86, 77, 75, 76, 93, 94, 95, 96, 63,  60,  81,  120, 79};
inline std::string stem_of(int kind) {
  if (kind == 60) return "BARD";
  const char* prefix = kind < 90 ? "CHR" : kind < 120 ? "NPC" : "MON";
  char s[12];
  std::snprintf(s, sizeof s, "%s%03d", prefix, kind);
  return s;
}

}  // namespace demo

// The opening movie: a short 480 x 360 FLC of a sun rising over a mountain
// ridge, with birds crossing the sky, inside a still border. The game plays
// it as the loose file "intro\intrdvpl.flc" under the palette "intropal",
// which is the movie's own (its first frame carries it too).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "dvdemo/demo.h"
#include "platform/flc_writer.h"

namespace {

constexpr int W = 480;
constexpr int H = 360;
constexpr int kFrames = 48;
constexpr int kBorder = 4;

// Colour bands of the movie (palette indices).
constexpr int kSky = 16;         // 64 shades, dark blue to dawn orange
constexpr int kSun = 80;         // 32 shades, white-gold to deep orange
constexpr int kRidge = 112;      // 16 greys, far ridge
constexpr int kNearRidge = 128;  // 16 greys, near ridge
constexpr int kBird = 2;
constexpr int kFrame = 250;

// The ridge lines, deterministic integer "noise" from a few triangle waves.
int tri(int x, int period, int amp) {
  int t = x % period;
  int half = period / 2;
  return (t < half ? t : period - t) * amp / half;
}
int far_ridge(int x) { return 220 + tri(x + 37, 180, 40) + tri(x + 11, 67, 12) - tri(x, 29, 5); }
int near_ridge(int x) { return 270 + tri(x + 90, 240, 50) + tri(x + 5, 41, 9); }

void draw_frame(std::vector<uint8_t>& p, int k) {
  // Sky: bands that brighten as the sun comes up.
  for (int y = 0; y < H; ++y) {
    int shade = std::clamp(y * 40 / H + k / 2, 0, 63);
    std::fill(p.begin() + y * W, p.begin() + (y + 1) * W, uint8_t(kSky + shade));
  }
  // Sun: rises from behind the ridge, shaded by distance from its centre.
  const int cx = 300, cy = 300 - k * 4, r = 34;
  for (int y = std::max(0, cy - r); y <= std::min(H - 1, cy + r); ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 <= r * r) p[y * W + x] = uint8_t(kSun + d2 * 31 / (r * r));
    }
  }
  // Birds: small V shapes crossing from the left.
  for (int b = 0; b < 3; ++b) {
    int bx = 20 + k * (6 + b) + b * 40, by = 80 + b * 23 + ((k + b) % 4 < 2 ? 0 : 2);
    for (int i = 0; i < 5; ++i) {
      int lift = (k + b) % 4 < 2 ? i : i / 2;
      for (int side : {-1, 1}) {
        int x = bx + side * i, y = by - lift;
        if (x >= 0 && x < W && y >= 0 && y < H) p[y * W + x] = kBird;
      }
    }
  }
  // Ridges, far then near, darker towards the bottom.
  for (int x = 0; x < W; ++x) {
    for (int y = far_ridge(x); y < H; ++y) p[y * W + x] = uint8_t(kRidge + std::min(15, (y - 200) / 12));
    for (int y = near_ridge(x); y < H; ++y) p[y * W + x] = uint8_t(kNearRidge + std::min(15, (y - 250) / 8));
  }
  // The still border.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (x < kBorder || y < kBorder || x >= W - kBorder || y >= H - kBorder) p[y * W + x] = kFrame;
}

std::vector<host::Rgb> movie_palette() {
  std::vector<host::Rgb> pal(256, host::Rgb{0, 0, 0});
  for (int i = 0; i < 64; ++i) pal[kSky + i] = {uint8_t(20 + i * 3), uint8_t(24 + i * 2), uint8_t(90 + i / 2)};
  for (int i = 0; i < 32; ++i) pal[kSun + i] = {255, uint8_t(250 - i * 4), uint8_t(220 - i * 6)};
  for (int i = 0; i < 16; ++i) {
    pal[kRidge + i] = {uint8_t(90 - i * 3), uint8_t(80 - i * 3), uint8_t(100 - i * 3)};
    pal[kNearRidge + i] = {uint8_t(50 - i * 2), uint8_t(40 - i * 2), uint8_t(55 - i * 2)};
  }
  pal[kBird] = {10, 10, 20};
  pal[kFrame] = {120, 90, 40};
  pal[255] = {255, 255, 255};
  return pal;
}

}  // namespace

DV_DEMO_STEP(40, "intro movie") {
  dv::FlcWriter flc(W, H, 110);
  std::vector<uint8_t> pixels(W * H);
  const std::vector<host::Rgb> pal = movie_palette();
  for (int k = 0; k < kFrames; ++k) {
    draw_frame(pixels, k);
    flc.add_frame(pixels, dv::FlcEncoding::Smallest, k == 0 ? pal.data() : nullptr);
  }
  w.file("intro/intrdvpl.flc", flc.finish());
  std::vector<uint8_t> col = {'C', 'O', 'L', 0, 0x00, 0x03, 0, 0};
  for (const host::Rgb& c : pal) col.insert(col.end(), {c.r, c.g, c.b});
  w.file("graphics/intropal.col", col);
}

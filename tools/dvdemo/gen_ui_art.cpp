// Pictures that the text mark-up draws: the marble text boxes
// (UI\MARBLE01..06.PCX), the pointing hands (UI\HANDPTR1..3.PCX) and the
// advisors' heads (UI\HEADCNSL, HEADADVN, HEADBATL.PCX). Drawn by code in
// RGB, then put into the colours of the game's palette (palette.h). Colour 0 is
// transparent; colours 247 and above (marker colours) are never used.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "host/host.h"

namespace {

struct Rgbf {
  float r = 0, g = 0, b = 0;
};
Rgbf mix(Rgbf a, Rgbf b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgbf scale(Rgbf a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// The palette the pictures are drawn for: the one the screens show them
// under.
std::array<host::Rgb, 256> palette_for(const demo::Writer&) { return demo::game_palette(); }

// An RGB picture with a coverage mask (transparent where not covered).
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h), on_(static_cast<size_t>(w) * h, false) {}
  int w() const { return w_; }
  int h() const { return h_; }
  void set(int x, int y, Rgbf c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<size_t>(y) * w_ + x] = c;
    on_[static_cast<size_t>(y) * w_ + x] = true;
  }
  bool on(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ && on_[static_cast<size_t>(y) * w_ + x]; }
  Rgbf get(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  // Paints every pixel for which the shape function gives a colour.
  void paint(const std::function<bool(float, float, Rgbf&)>& shape) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        Rgbf c = on(x, y) ? get(x, y) : Rgbf{};
        if (shape(x + 0.5f, y + 0.5f, c)) set(x, y, c);
      }
  }
  // A dark one-pixel edge around everything painted.
  void outline(Rgbf colour) {
    std::vector<std::pair<int, int>> edge;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (!on(x, y) && (on(x - 1, y) || on(x + 1, y) || on(x, y - 1) || on(x, y + 1))) edge.push_back({x, y});
    for (auto [x, y] : edge) set(x, y, colour);
  }
  std::vector<uint8_t> to_pcx(const std::array<host::Rgb, 256>& pal) const {
    std::vector<uint8_t> idx(px_.size(), 0);
    for (size_t i = 0; i < px_.size(); ++i) {
      if (!on_[i]) continue;
      const float r = std::clamp(px_[i].r, 0.0f, 1.0f) * 255, g = std::clamp(px_[i].g, 0.0f, 1.0f) * 255,
                  b = std::clamp(px_[i].b, 0.0f, 1.0f) * 255;
      int best = 1;
      float best_d = 1e30f;
      for (int k = 1; k < 247; ++k) {
        const float dr = r - pal[k].r, dg = g - pal[k].g, db = b - pal[k].b;
        const float d = dr * dr * 0.3f + dg * dg * 0.59f + db * db * 0.11f;
        if (d < best_d) {
          best_d = d;
          best = k;
        }
      }
      idx[i] = static_cast<uint8_t>(best);
    }
    return host::encode_pcx8(idx.data(), w_, h_, w_, pal.data());
  }

 private:
  int w_, h_;
  std::vector<Rgbf> px_;
  std::vector<bool> on_;
};

// Deterministic value noise.
float hash01(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / float(0xFFFFFF);
}
float noise(float x, float y, int seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - xi, fy = y - yi;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = hash01(xi, yi, seed), b = hash01(xi + 1, yi, seed), c = hash01(xi, yi + 1, seed),
              d = hash01(xi + 1, yi + 1, seed);
  return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}
float fbm(float x, float y, int seed) {
  float v = 0, amp = 0.5f, f = 1;
  for (int o = 0; o < 5; ++o) {
    v += amp * noise(x * f, y * f, seed + o);
    f *= 2;
    amp *= 0.5f;
  }
  return v;
}

// A dark marble panel with a bevelled frame: the texts written on it are
// light.
Canvas marble(int w, int h, int seed) {
  Canvas c(w, h);
  const Rgbf base{0.13f, 0.10f, 0.07f}, vein{0.30f, 0.24f, 0.17f};
  c.paint([&](float x, float y, Rgbf& out) {
    const float t = std::sin(x * 0.035f + y * 0.02f + 6.0f * fbm(x / 40.0f, y / 40.0f, seed));
    const float v = std::pow(1.0f - std::fabs(t), 6.0f);
    out = mix(base, vein, v * 0.8f);
    out = scale(out, 0.92f + 0.1f * fbm(x / 12.0f, y / 12.0f, seed + 9));
    // The frame: light on the top and left, dark on the bottom and right.
    const float d = std::min({x, y, w - x, h - y});
    if (d < 6) {
      const bool lit = x + y < std::min(w, h) || (x < 6 && y < h - 6) || (y < 6 && x < w - 6);
      out = scale(out, lit ? 1.12f : 0.62f);
      if (d < 1.5f) out = scale(out, 0.6f);
    }
    return true;
  });
  return c;
}

// A capsule from (x0, y0) to (x1, y1) of radius r: the distance of a point.
float capsule(float px, float py, float x0, float y0, float x1, float y1, float r) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return std::sqrt(ex * ex + ey * ey) - r;
}
float ellipse(float px, float py, float cx, float cy, float rx, float ry) {
  const float u = (px - cx) / rx, v = (py - cy) / ry;
  return (std::sqrt(u * u + v * v) - 1.0f) * std::min(rx, ry);
}

// A hand whose index finger points at (tx, ty) from the cuff at (cx, cy).
Canvas hand(float tx, float ty, float cx, float cy) {
  Canvas c(64, 96);
  const Rgbf skin{0.93f, 0.76f, 0.60f}, sleeve{0.35f, 0.30f, 0.55f}, cuff{0.92f, 0.90f, 0.85f};
  const float dx = tx - cx, dy = ty - cy, len = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / len, uy = dy / len;                            // along the arm
  const float nx = -uy, ny = ux;                                       // across it
  const float fx = cx + ux * len * 0.45f, fy = cy + uy * len * 0.45f;  // the fist
  c.paint([&](float x, float y, Rgbf& out) {
    const float arm = capsule(x, y, cx - ux * 30, cy - uy * 30, cx, cy, 8);
    const float band = capsule(x, y, cx - ux * 1, cy - uy * 1, cx + ux * 2, cy + uy * 2, 9);
    const float fist = ellipse(x, y, fx, fy, 13, 13);
    const float finger = capsule(x, y, fx, fy, tx - ux * 3, ty - uy * 3, 3.2f);
    const float thumb = capsule(x, y, fx + nx * 9, fy + ny * 9, fx + nx * 12 + ux * 8, fy + ny * 12 + uy * 8, 3.5f);
    const float wrist = capsule(x, y, cx, cy, fx, fy, 8);
    if (finger < 0 || fist < 0 || thumb < 0 || (wrist < 0 && band >= 0)) {
      out = skin;
      // The fingers folded into the fist.
      for (int k = -1; k <= 1; ++k) {
        const float kx = fx + ux * 6 + nx * (k * 5 - 2), ky = fy + uy * 6 + ny * (k * 5 - 2);
        if (capsule(x, y, kx, ky, kx + ux * 5, ky + uy * 5, 0.6f) < 0 && fist < -1.5f) out = scale(skin, 0.72f);
      }
      return true;
    }
    if (band < 0) {
      out = cuff;
      return true;
    }
    if (arm < 0) {
      out = sleeve;
      return true;
    }
    return false;
  });
  c.outline({0.2f, 0.15f, 0.1f});
  return c;
}

struct HeadLook {
  Rgbf backdrop, robe, hair, skin;
  bool beard, helmet;
};

Canvas head(const HeadLook& look) {
  Canvas c(80, 96);
  c.paint([&](float x, float y, Rgbf& out) {
    // A framed backdrop.
    out = mix(look.backdrop, scale(look.backdrop, 0.5f), y / 96.0f);
    if (std::min({x, y, 80 - x, 96 - y}) < 3) out = Rgbf{0.75f, 0.62f, 0.3f};
    const float shoulders = ellipse(x, y, 40, 100, 38, 26);
    const float neck = capsule(x, y, 40, 60, 40, 78, 8);
    const float face = ellipse(x, y, 40, 44, 17, 21);
    if (shoulders < 0) out = scale(look.robe, 1.0f - 0.25f * (y - 74) / 22.0f);
    if (neck < 0 && shoulders >= -1) out = scale(look.skin, 0.85f);
    if (face < 0) {
      out = look.skin;
      const bool eye = ellipse(x, y, 33, 41, 2.6f, 1.8f) < 0 || ellipse(x, y, 47, 41, 2.6f, 1.8f) < 0;
      if (eye) out = Rgbf{0.15f, 0.12f, 0.1f};
      if (capsule(x, y, 28, 36, 37, 35, 0.9f) < 0 || capsule(x, y, 43, 35, 52, 36, 0.9f) < 0) out = look.hair;
      if (capsule(x, y, 40, 42, 39, 50, 0.9f) < 0) out = scale(look.skin, 0.75f);
      if (capsule(x, y, 35, 55, 45, 55, 0.9f) < 0) out = Rgbf{0.55f, 0.25f, 0.2f};
      if (look.beard && y > 50 && ellipse(x, y, 40, 56, 16, 14) < 0 && capsule(x, y, 35, 55, 45, 55, 1.5f) > 0)
        out = look.hair;
    }
    if (look.helmet) {
      if (ellipse(x, y, 40, 36, 20, 17) < 0 && y < 36) out = scale({0.7f, 0.7f, 0.75f}, 1.1f - y / 80.0f);
      if (capsule(x, y, 21, 36, 59, 36, 2.0f) < 0) out = Rgbf{0.5f, 0.5f, 0.55f};
      if (capsule(x, y, 40, 34, 40, 47, 1.6f) < 0) out = Rgbf{0.55f, 0.55f, 0.6f};
    } else if (ellipse(x, y, 40, 30, 19, 13) < 0 && y < 32) {
      out = look.hair;
    }
    return true;
  });
  return c;
}

}  // namespace

DV_DEMO_STEP(30, "ui pictures") {
  const auto pal = palette_for(w);
  // Marble boxes: tall to short, and one wide box.
  const int sizes[6][2] = {{260, 330}, {260, 240}, {260, 170}, {260, 120}, {260, 90}, {400, 280}};
  for (int i = 0; i < 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "UI/MARBLE%02d.PCX", i + 1);
    w.file(name, marble(sizes[i][0], sizes[i][1], 100 + i).to_pcx(pal));
  }
  // Hands: the finger tip at (0, 56) pointing left, at (60, 56) pointing
  // right, at (0, 0) pointing up and left.
  w.file("UI/HANDPTR1.PCX", hand(1, 56, 54, 70).to_pcx(pal));
  w.file("UI/HANDPTR2.PCX", hand(60, 56, 10, 70).to_pcx(pal));
  w.file("UI/HANDPTR3.PCX", hand(1, 1, 44, 70).to_pcx(pal));
  // Heads: the councillor, the adventurer, the battle captain.
  w.file("UI/HEADCNSL.PCX",
         head({{0.35f, 0.3f, 0.5f}, {0.25f, 0.3f, 0.6f}, {0.8f, 0.8f, 0.8f}, {0.9f, 0.75f, 0.62f}, true, false})
             .to_pcx(pal));
  w.file("UI/HEADADVN.PCX",
         head({{0.3f, 0.45f, 0.3f}, {0.3f, 0.5f, 0.25f}, {0.45f, 0.3f, 0.15f}, {0.88f, 0.7f, 0.55f}, false, false})
             .to_pcx(pal));
  w.file("UI/HEADBATL.PCX",
         head({{0.5f, 0.3f, 0.25f}, {0.6f, 0.15f, 0.12f}, {0.3f, 0.2f, 0.1f}, {0.85f, 0.68f, 0.52f}, true, true})
             .to_pcx(pal));
}

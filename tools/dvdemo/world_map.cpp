#include "dvdemo/world_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <queue>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr int W = PROVMAP_W;
constexpr int H = PROVMAP_H;

// ---- deterministic numbers ----
uint64_t mix64(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t hash3(int a, int b, int salt) {
  return static_cast<uint32_t>(mix64((static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) ^
                                     static_cast<uint32_t>(b) ^ (static_cast<uint64_t>(salt) << 48)));
}
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed) {}
  uint32_t next() {
    s = mix64(s);
    return static_cast<uint32_t>(s >> 32);
  }
  double unit() { return next() / 4294967296.0; }
  int below(int n) { return static_cast<int>((static_cast<uint64_t>(next()) * static_cast<uint32_t>(n)) >> 32); }
};

// Value noise in 0..1 at lattice spacing `scale`.
double value_noise(double x, double y, double scale, int salt) {
  const double fx = x / scale, fy = y / scale;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto v = [&](int a, int b) { return (hash3(a, b, salt) & 0xFFFF) / 65535.0; };
  const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
  const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

double fbm(double x, double y, int salt) {
  return 0.5 * value_noise(x, y, 96, salt) + 0.25 * value_noise(x, y, 48, salt + 1) +
         0.15 * value_noise(x, y, 24, salt + 2) + 0.10 * value_noise(x, y, 12, salt + 3);
}

// Hilbert-curve position of (x, y) on a 1024 x 1024 grid.
uint32_t hilbert(uint32_t x, uint32_t y) {
  uint32_t d = 0;
  for (uint32_t s = 512; s > 0; s /= 2) {
    const uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = 1023 - x;
        y = 1023 - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

// ---- the realm plan ----
struct RealmShare {
  int realm;
  int provinces;
  int terrain_mix;  // index into kTerrainMix
};

// Territories in the order they are laid along the map, so that realms that
// follow each other here are neighbours.
constexpr RealmShare kTerritories[] = {
    {17, 17, 5}, {19, 5, 6}, {24, 4, 6}, {15, 7, 4}, {29, 3, 3}, {5, 7, 1},  {3, 6, 8},  {1, 6, 0},
    {2, 6, 0},   {4, 6, 0},  {6, 6, 0},  {7, 6, 0},  {8, 6, 0},  {10, 6, 0}, {11, 6, 0}, {12, 6, 0},
    {13, 6, 0},  {14, 6, 0}, {16, 6, 0}, {18, 6, 0}, {20, 6, 0}, {21, 6, 0}, {25, 6, 0}, {27, 6, 0},
    {30, 6, 0},  {31, 6, 0}, {34, 6, 0}, {28, 6, 2}, {33, 6, 2}, {26, 3, 7}, {9, 15, 9}, {32, 7, 9},
};

// Terrain weights (forest, plains, hills, mountains, swamp, farmland).
constexpr int kTerrainMix[][6] = {
    {20, 35, 15, 0, 5, 25},  // 0 human lands
    {0, 0, 50, 50, 0, 0},    // 1 dwarven mountains
    {80, 20, 0, 0, 0, 0},    // 2 elven woods
    {0, 0, 30, 70, 0, 0},    // 3 fire peaks
    {0, 0, 50, 50, 0, 0},    // 4 wastes
    {0, 20, 35, 30, 15, 0},  // 5 the villain's land
    {30, 30, 40, 0, 0, 0},   // 6 the villain's allies
    {0, 0, 0, 0, 100, 0},    // 7 fen
    {60, 0, 40, 0, 0, 0},    // 8 wild woods
    {30, 0, 40, 0, 30, 0},   // 9 goblin hills
};

// Province numbers with a fixed realm; the rest are filled in order.
struct NumberPin {
  int first, last, realm;
};
constexpr NumberPin kPins[] = {
    {7, 7, 27},     {24, 26, 29},   {44, 46, 26},   {65, 65, 16},  {109, 113, 11}, {121, 137, 17}, {138, 142, 19},
    {143, 146, 24}, {147, 147, 11}, {148, 154, 15}, {155, 169, 9}, {170, 174, 34}, {175, 181, 32}, {206, 206, 34},
};
constexpr int kFillOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 16, 18, 20, 21, 25, 27, 28, 30, 31, 33, 34};

// owner of each province number 1..206
std::array<int, PROVINCE_COUNT> number_plan() {
  std::array<int, PROVINCE_COUNT> plan{};
  std::array<int, MATRIX_COLUMNS> left{};
  for (const RealmShare& s : kTerritories) left[s.realm] = s.provinces;
  for (const NumberPin& pin : kPins)
    for (int p = pin.first; p <= pin.last; ++p) {
      plan[p] = pin.realm;
      --left[pin.realm];
    }
  size_t k = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (plan[p]) continue;
    while (k < std::size(kFillOrder) && left[kFillOrder[k]] <= 0) ++k;
    if (k == std::size(kFillOrder)) throw std::logic_error("province plan runs short");
    plan[p] = kFillOrder[k];
    --left[kFillOrder[k]];
  }
  for (int r = 0; r < MATRIX_COLUMNS; ++r)
    if (left[r] != 0) throw std::logic_error("province plan does not add up");
  return plan;
}

// ---- land ----
struct Grid {
  std::vector<uint8_t> land;    // 1 land
  std::vector<int> coast_dist;  // land: steps to the nearest sea pixel
};

void keep_largest_land(std::vector<uint8_t>& land) {
  std::vector<int> comp(W * H, -1);
  int best = -1, best_size = 0, n = 0;
  std::vector<int> stack;
  for (int i = 0; i < W * H; ++i) {
    if (!land[i] || comp[i] >= 0) continue;
    int size = 0;
    stack.push_back(i);
    comp[i] = n;
    while (!stack.empty()) {
      const int j = stack.back();
      stack.pop_back();
      ++size;
      const int x = j % W, y = j / W;
      const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (auto& q : nb) {
        if (q[0] < 0 || q[0] >= W || q[1] < 0 || q[1] >= H) continue;
        const int k = q[1] * W + q[0];
        if (land[k] && comp[k] < 0) {
          comp[k] = n;
          stack.push_back(k);
        }
      }
    }
    if (size > best_size) {
      best_size = size;
      best = n;
    }
    ++n;
  }
  for (int i = 0; i < W * H; ++i) land[i] = comp[i] == best;
  // Fill small lakes: sea regions that do not reach the edge.
  std::fill(comp.begin(), comp.end(), -1);
  n = 0;
  for (int i = 0; i < W * H; ++i) {
    if (land[i] || comp[i] >= 0) continue;
    std::vector<int> cells;
    bool edge = false;
    stack.push_back(i);
    comp[i] = n;
    while (!stack.empty()) {
      const int j = stack.back();
      stack.pop_back();
      cells.push_back(j);
      const int x = j % W, y = j / W;
      if (x == 0 || y == 0 || x == W - 1 || y == H - 1) edge = true;
      const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (auto& q : nb) {
        if (q[0] < 0 || q[0] >= W || q[1] < 0 || q[1] >= H) continue;
        const int k = q[1] * W + q[0];
        if (!land[k] && comp[k] < 0) {
          comp[k] = n;
          stack.push_back(k);
        }
      }
    }
    if (!edge)
      for (int j : cells) land[j] = 1;
    ++n;
  }
}

Grid make_land() {
  Grid g;
  g.land.assign(W * H, 0);
  std::vector<double> e(W * H);
  const double cx = W * 0.5, cy = H * 0.5, rx = W * 0.50, ry = H * 0.50;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      const double d = std::sqrt(dx * dx + dy * dy);
      e[y * W + x] = fbm(x, y, 11) * 1.5 + (1.0 - d) * 1.0;
    }
  std::vector<double> sorted = e;
  const size_t cut = static_cast<size_t>(sorted.size() * 0.30);
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(cut), sorted.end());
  const double threshold = sorted[cut];
  for (int i = 0; i < W * H; ++i) {
    const int x = i % W, y = i / W;
    const bool border = x < 6 || y < 6 || x >= W - 6 || y >= H - 6;
    g.land[i] = !border && e[i] > threshold;
  }
  keep_largest_land(g.land);
  // Distance to the sea (4-neighbour steps).
  g.coast_dist.assign(W * H, 0);
  std::queue<int> q;
  for (int i = 0; i < W * H; ++i) {
    if (!g.land[i]) {
      g.coast_dist[i] = 0;
      q.push(i);
    } else {
      g.coast_dist[i] = -1;
    }
  }
  while (!q.empty()) {
    const int j = q.front();
    q.pop();
    const int x = j % W, y = j / W;
    const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (auto& c : nb) {
      if (c[0] < 0 || c[0] >= W || c[1] < 0 || c[1] >= H) continue;
      const int k = c[1] * W + c[0];
      if (g.coast_dist[k] < 0) {
        g.coast_dist[k] = g.coast_dist[j] + 1;
        q.push(k);
      }
    }
  }
  return g;
}

struct Seed {
  int x, y, dist;
};

std::vector<Seed> place_seeds(const Grid& g) {
  constexpr int want = LAST_PROVINCE;
  for (int tenth = 400; tenth > 100; --tenth) {
    const double s = tenth / 10.0;
    const double row = s * 0.866;
    Rng rng(0x5EED0000u + static_cast<uint64_t>(tenth));
    std::vector<Seed> seeds;
    for (int j = 0; j * row < H; ++j) {
      for (int i = 0; i * s < W + s; ++i) {
        const double jx = (rng.unit() - 0.5) * 0.8 * s, jy = (rng.unit() - 0.5) * 0.8 * row;
        const int x = static_cast<int>(i * s + ((j & 1) ? s / 2 : 0) + jx);
        const int y = static_cast<int>(j * row + row / 2 + jy);
        if (x < 0 || x >= W || y < 0 || y >= H) continue;
        const int d = g.coast_dist[y * W + x];
        if (d >= 5) seeds.push_back({x, y, d});
      }
    }
    if (static_cast<int>(seeds.size()) < want) continue;
    // Too many: drop the ones nearest the sea.
    std::vector<int> order(seeds.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return seeds[a].dist > seeds[b].dist; });
    std::vector<bool> keep(seeds.size(), false);
    for (int i = 0; i < want; ++i) keep[order[i]] = true;
    std::vector<Seed> kept;
    for (size_t i = 0; i < seeds.size(); ++i)
      if (keep[i]) kept.push_back(seeds[i]);
    return kept;
  }
  throw std::logic_error("no room for the provinces");
}

// Land pixels go to the seed that reaches them first, growing through land
// only, so each province is one connected piece.
std::vector<int> grow_regions(const Grid& g, const std::vector<Seed>& seeds) {
  std::vector<int> owner(W * H, -1);
  // Distances are measured in a gently warped plane, so that borders wind.
  std::vector<float> warp_x(W * H), warp_y(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      warp_x[y * W + x] = static_cast<float>(x + (value_noise(x, y, 14, 21) - 0.5) * 14.0);
      warp_y[y * W + x] = static_cast<float>(y + (value_noise(x, y, 14, 22) - 0.5) * 14.0);
    }
  // A bucket queue by squared distance (in quarter pixels): each pixel is
  // taken from the nearest bucket first; ties go in the order of arrival.
  std::vector<std::vector<int>> buckets(1);
  for (size_t s = 0; s < seeds.size(); ++s)
    buckets[0].push_back((seeds[s].y * W + seeds[s].x) * 256 + static_cast<int>(s));
  for (size_t b = 0; b < buckets.size(); ++b) {
    for (size_t i = 0; i < buckets[b].size(); ++i) {
      const int packed = buckets[b][i];
      const int pixel = packed / 256, s = packed % 256;
      if (owner[pixel] >= 0) continue;
      owner[pixel] = s;
      const int x = pixel % W, y = pixel / W;
      const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (auto& c : nb) {
        if (c[0] < 0 || c[0] >= W || c[1] < 0 || c[1] >= H) continue;
        const int k = c[1] * W + c[0];
        if (!g.land[k] || owner[k] >= 0) continue;
        const float dx = warp_x[k] - static_cast<float>(seeds[s].x), dy = warp_y[k] - static_cast<float>(seeds[s].y);
        // A pixel nearer than the bucket in hand goes into it (the growth
        // never steps back).
        const size_t key = std::max(b, static_cast<size_t>((dx * dx + dy * dy) * 4.0f));
        if (key >= buckets.size()) buckets.resize(key + 1);
        buckets[key].push_back(k * 256 + s);
      }
    }
    std::vector<int>().swap(buckets[b]);
  }
  return owner;
}

bool connected(const std::vector<std::vector<int>>& adj, const std::vector<int>& members) {
  if (members.empty()) return true;
  std::vector<char> in(adj.size(), 0), seen(adj.size(), 0);
  for (int m : members) in[m] = 1;
  std::vector<int> stack{members[0]};
  seen[members[0]] = 1;
  size_t count = 0;
  while (!stack.empty()) {
    const int a = stack.back();
    stack.pop_back();
    ++count;
    for (int b : adj[a])
      if (in[b] && !seen[b]) {
        seen[b] = 1;
        stack.push_back(b);
      }
  }
  return count == members.size();
}

void remove_edge(std::vector<std::vector<int>>& adj, int a, int b) {
  adj[a].erase(std::find(adj[a].begin(), adj[a].end(), b));
  adj[b].erase(std::find(adj[b].begin(), adj[b].end(), a));
}

// Territories by the Hilbert order of the seeds; every realm one connected
// piece of exactly its size. Returns false when an attempt leaves a realm
// cut off.
bool assign_realms(const std::vector<Seed>& seeds, const std::vector<std::vector<int>>& adj, int variant,
                   std::vector<int>& realm_of) {
  const int n = static_cast<int>(seeds.size());
  std::vector<uint32_t> key(n);
  for (int i = 0; i < n; ++i) {
    uint32_t x = static_cast<uint32_t>(seeds[i].x * 1023 / (W - 1)),
             y = static_cast<uint32_t>(seeds[i].y * 1023 / (H - 1));
    if (variant & 1) std::swap(x, y);
    if (variant & 2) x = 1023 - x;
    if (variant & 4) y = 1023 - y;
    key[i] = hilbert(x, y) + static_cast<uint32_t>(variant >> 3) * 7919u % 1024u;
  }
  realm_of.assign(n, 0);
  // The land not yet given out must stay in one piece, so that the realms
  // that come later can always grow.
  auto rest_connected = [&](const std::vector<char>& taken) {
    std::vector<int> rest;
    for (int i = 0; i < n; ++i)
      if (!realm_of[i] && !taken[i]) rest.push_back(i);
    return connected(adj, rest);
  };
  std::vector<int> by_key(n);
  for (int i = 0; i < n; ++i) by_key[i] = i;
  std::stable_sort(by_key.begin(), by_key.end(), [&](int a, int b) { return key[a] < key[b]; });
  for (const RealmShare& share : kTerritories) {
    bool placed = false;
    for (int start : by_key) {
      if (realm_of[start]) continue;
      std::vector<char> taken(n, 0);
      taken[start] = 1;
      if (!rest_connected(taken)) continue;
      int count = 1;
      while (count < share.provinces) {
        std::vector<int> frontier;
        for (int a = 0; a < n; ++a)
          if (taken[a])
            for (int b : adj[a])
              if (!taken[b] && !realm_of[b]) frontier.push_back(b);
        std::sort(frontier.begin(), frontier.end());
        frontier.erase(std::unique(frontier.begin(), frontier.end()), frontier.end());
        // Compact realms: first the provinces that touch most of the realm
        // so far, then the order along the curve.
        auto touching = [&](int c) {
          int t = 0;
          for (int b : adj[c]) t += taken[b];
          return t;
        };
        std::stable_sort(frontier.begin(), frontier.end(), [&](int a, int b) {
          const int ta = touching(a), tb = touching(b);
          return ta != tb ? ta > tb : key[a] < key[b];
        });
        bool grew = false;
        for (int c : frontier) {
          taken[c] = 1;
          if (rest_connected(taken)) {
            grew = true;
            break;
          }
          taken[c] = 0;
        }
        if (!grew) break;
        ++count;
      }
      if (count < share.provinces) continue;
      for (int i = 0; i < n; ++i)
        if (taken[i]) realm_of[i] = share.realm;
      placed = true;
      break;
    }
    if (!placed) return false;
  }
  // What is left must be nothing, and every territory one piece.
  for (int i = 0; i < n; ++i)
    if (!realm_of[i]) return false;
  for (const RealmShare& share : kTerritories) {
    std::vector<int> members;
    for (int i = 0; i < n; ++i)
      if (realm_of[i] == share.realm) members.push_back(i);
    if (!connected(adj, members)) return false;
  }
  return true;
}

int pick_terrain(int mix, int province_number) {
  const int roll = static_cast<int>(hash3(province_number, mix, 77) % 100);
  int sum = 0;
  for (int t = 0; t < 6; ++t) {
    sum += kTerrainMix[mix][t];
    if (roll < sum) return t + 1;
  }
  return TERRAIN_PLAINS;
}

bool segment_crosses_sea(const std::vector<uint8_t>& index, int x0, int y0, int x1, int y1) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  int sea = 0;
  for (int i = 1; i < steps; ++i) {
    const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
    if (index[y * W + x] == 0) ++sea;
  }
  return sea * 3 >= steps;  // mostly water
}

WorldGeography build() {
  WorldGeography geo;
  const Grid grid = make_land();
  const std::vector<Seed> seeds = place_seeds(grid);
  const int n = static_cast<int>(seeds.size());
  const std::vector<int> region = grow_regions(grid, seeds);

  // Shared border lengths.
  std::vector<std::vector<int>> border(n, std::vector<int>(n, 0));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int a = region[y * W + x];
      if (a < 0) continue;
      if (x + 1 < W) {
        const int b = region[y * W + x + 1];
        if (b >= 0 && b != a) ++border[a][b], ++border[b][a];
      }
      if (y + 1 < H) {
        const int b = region[(y + 1) * W + x];
        if (b >= 0 && b != a) ++border[a][b], ++border[b][a];
      }
    }
  std::vector<std::vector<int>> adj(n);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      if (a != b && border[a][b] > 0) adj[a].push_back(b);

  // At most seven links a province: drop the shortest borders first, never
  // cutting the land in two.
  std::vector<int> everyone(n);
  for (int i = 0; i < n; ++i) everyone[i] = i;
  for (int a = 0; a < n; ++a) {
    while (adj[a].size() > PROVINCE_LINKS) {
      std::vector<int> cand = adj[a];
      std::stable_sort(cand.begin(), cand.end(), [&](int p, int q) { return border[a][p] < border[a][q]; });
      bool removed = false;
      for (int b : cand) {
        if (adj[b].size() <= 2) continue;
        remove_edge(adj, a, b);
        if (connected(adj, everyone)) {
          removed = true;
          break;
        }
        adj[a].push_back(b);
        adj[b].push_back(a);
      }
      if (!removed) throw std::logic_error("cannot thin the province links");
    }
  }

  std::vector<int> realm_of;
  bool ok = false;
  for (int variant = 0; variant < 64 && !ok; ++variant) ok = assign_realms(seeds, adj, variant, realm_of);
  if (!ok) throw std::logic_error("cannot lay out the realms");

  // Province numbers: each realm's provinces, north to south, take that
  // realm's numbers in ascending order.
  const auto plan = number_plan();
  std::vector<int> number_of(n, 0);
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    std::vector<int> mine;
    for (int i = 0; i < n; ++i)
      if (realm_of[i] == r) mine.push_back(i);
    std::stable_sort(mine.begin(), mine.end(), [&](int a, int b) {
      return seeds[a].y != seeds[b].y ? seeds[a].y < seeds[b].y : seeds[a].x < seeds[b].x;
    });
    size_t k = 0;
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (plan[p] == r) {
        if (k >= mine.size()) throw std::logic_error("realm sizes disagree");
        number_of[mine[k++]] = p;
      }
    if (k != mine.size()) throw std::logic_error("realm sizes disagree");
  }

  geo.index.assign(W * H, 0);
  for (int i = 0; i < W * H; ++i)
    if (region[i] >= 0) {
      const int p = number_of[region[i]];
      geo.index[i] = static_cast<uint8_t>(p);
      ++geo.area[p];
      const int x = i % W, y = i / W;
      const bool near_sea = (x > 0 && !grid.land[i - 1]) || (x + 1 < W && !grid.land[i + 1]) ||
                            (y > 0 && !grid.land[i - W]) || (y + 1 < H && !grid.land[i + W]);
      if (near_sea) geo.coastal[p] = true;
    }

  int mix_of_realm[MATRIX_COLUMNS] = {};
  for (const RealmShare& s : kTerritories) mix_of_realm[s.realm] = s.terrain_mix;
  for (int i = 0; i < n; ++i) {
    const int p = number_of[i];
    geo.x[p] = seeds[i].x * 4 + 2;
    geo.y[p] = seeds[i].y * 4 + 2;
    geo.owner[p] = realm_of[i];
    geo.terrain[p] = pick_terrain(mix_of_realm[realm_of[i]], p);
  }

  // Links, by neighbour number, with the kind of the land beyond.
  std::vector<std::vector<int>> nb(PROVINCE_COUNT);
  for (int i = 0; i < n; ++i)
    for (int j : adj[i]) nb[number_of[i]].push_back(number_of[j]);
  for (auto& list : nb) std::sort(list.begin(), list.end());
  auto kind_toward = [&](int q) {
    const int t = geo.terrain[q];
    return t == TERRAIN_MOUNTAINS ? TERRAIN_HILLS : t;
  };
  std::vector<std::vector<std::pair<int, int>>> links(PROVINCE_COUNT);
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    for (int q : nb[p]) links[p].push_back({q, kind_toward(q)});
  auto set_kind = [&](int p, int q, int kind) {
    for (auto& l : links[p])
      if (l.first == q) l.second = kind;
    for (auto& l : links[q])
      if (l.first == p) l.second = kind;
  };
  auto open_degree = [&](int p) {
    int d = 0;
    for (auto& l : links[p]) d += l.second != LINK_CLOSED;
    return d;
  };
  // Rivers between low lands.
  int rivers = 0;
  for (int p = 1; p <= LAST_PROVINCE && rivers < 16; ++p)
    for (auto& l : links[p]) {
      const int q = l.first;
      const bool low = (geo.terrain[p] == TERRAIN_PLAINS || geo.terrain[p] == TERRAIN_FARMLAND) &&
                       (geo.terrain[q] == TERRAIN_PLAINS || geo.terrain[q] == TERRAIN_FARMLAND);
      if (q > p && low && hash3(p, q, 91) % 4 == 0 && rivers < 16) {
        set_kind(p, q, LINK_RIVER);
        ++rivers;
      }
    }
  // A few impassable ridges between mountain provinces of different realms,
  // never closing a province in or cutting the land.
  int ridges = 0;
  for (int p = 1; p <= LAST_PROVINCE && ridges < 6; ++p)
    for (auto& l : links[p]) {
      const int q = l.first;
      if (q < p || geo.terrain[p] != TERRAIN_MOUNTAINS || geo.terrain[q] != TERRAIN_MOUNTAINS) continue;
      if (geo.owner[p] == geo.owner[q] || open_degree(p) < 3 || open_degree(q) < 3) continue;
      set_kind(p, q, LINK_CLOSED);
      std::vector<std::vector<int>> open(PROVINCE_COUNT);
      std::vector<int> all;
      for (int a = 1; a <= LAST_PROVINCE; ++a) {
        all.push_back(a);
        for (auto& m : links[a])
          if (m.second != LINK_CLOSED) open[a].push_back(m.first);
      }
      if (!connected(open, all)) {
        set_kind(p, q, kind_toward(q));
        continue;
      }
      if (++ridges >= 6) break;
    }
  // Sea lanes between coastal provinces facing each other across water.
  int lanes = 0;
  for (int p = 1; p <= LAST_PROVINCE && lanes < 5; ++p) {
    if (!geo.coastal[p] || links[p].size() >= PROVINCE_LINKS) continue;
    int best = 0, best_d = 1 << 30;
    for (int q = p + 1; q <= LAST_PROVINCE; ++q) {
      if (!geo.coastal[q] || links[q].size() >= PROVINCE_LINKS) continue;
      bool linked = false;
      for (auto& l : links[p]) linked = linked || l.first == q;
      if (linked) continue;
      const int dx = geo.x[p] - geo.x[q], dy = geo.y[p] - geo.y[q];
      const int d = dx * dx + dy * dy;
      if (d > 380 * 380 || d >= best_d) continue;
      if (!segment_crosses_sea(geo.index, geo.x[p] / 4, geo.y[p] / 4, geo.x[q] / 4, geo.y[q] / 4)) continue;
      best = q;
      best_d = d;
    }
    if (best) {
      links[p].push_back({best, LINK_SEA_LANE});
      links[best].push_back({p, LINK_SEA_LANE});
      ++lanes;
    }
  }

  // Seats: the province of each realm with the most neighbours of its own.
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    int best = 0, best_score = -1;
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      if (geo.owner[p] != r) continue;
      int score = 0;
      for (auto& l : links[p]) score += geo.owner[l.first] == r;
      if (score > best_score) {
        best_score = score;
        best = p;
      }
    }
    geo.seat[r] = best;
  }
  // Old roads from the seats of a few long-settled realms to their own
  // neighbours.
  for (int r : {1, 11, 27, 30}) {
    const int s = geo.seat[r];
    if (!s) continue;
    int roads = 0;
    for (auto& l : links[s]) {
      if (geo.owner[l.first] != r || l.second == LINK_CLOSED || l.second == LINK_SEA_LANE || roads >= 2) continue;
      set_kind(s, l.first, LINK_ROAD);
      ++roads;
    }
  }

  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (links[p].size() > PROVINCE_LINKS) throw std::logic_error("too many links");
    for (size_t k = 0; k < links[p].size(); ++k)
      geo.links[p][k] = {static_cast<uint8_t>(links[p][k].first), static_cast<uint8_t>(links[p][k].second)};
  }
  return geo;
}

// ---- pictures ----
// Palette blocks of the realm map.
// Each terrain ramp holds 15 shades; the blocks keep clear of the colours the
// screens draw with (1, 16, 31, 60, 64, 112, 120, 125, 128, 136, 142, 151,
// 184, 205, 221). The fields stay dark enough, up to the light third of
// their shades, that the map's names and figures in the light text colour
// (128) stand out from them at 3:1 or better.
constexpr int PAL_SEA = 32, PAL_BEACH = 48, PAL_SNOW = 52, PAL_FOREST = 65, PAL_PLAINS = 81, PAL_HILLS = 97,
              PAL_MOUNTAINS = 152, PAL_SWAMP = 168, PAL_FARMLAND = 185;
constexpr int RAMP = 15;

std::array<host::Rgb, 256> make_palette() {
  std::array<host::Rgb, 256> pal{};
  auto ramp = [&](int first, int count, host::Rgb a, host::Rgb b) {
    for (int i = 0; i < count; ++i) {
      auto mixc = [&](int p, int q) { return static_cast<uint8_t>(p + (q - p) * i / std::max(1, count - 1)); };
      pal[first + i] = {mixc(a.r, b.r), mixc(a.g, b.g), mixc(a.b, b.b)};
    }
  };
  ramp(0, 256, {0, 0, 0}, {255, 255, 255});  // grey ground for the rest
  pal[0] = {0, 0, 0};
  pal[1] = {24, 18, 12};
  pal[16] = {64, 64, 64};
  pal[31] = {255, 232, 96};
  ramp(PAL_SEA, 16, {12, 28, 78}, {70, 122, 178});
  ramp(PAL_BEACH, 4, {176, 160, 110}, {214, 200, 150});
  ramp(PAL_FOREST, RAMP, {18, 52, 20}, {86, 132, 60});
  ramp(PAL_PLAINS, RAMP, {46, 80, 28}, {108, 142, 58});
  ramp(PAL_HILLS, RAMP, {70, 58, 36}, {146, 126, 84});
  ramp(PAL_SNOW, 8, {150, 152, 160}, {205, 207, 214});
  pal[112] = {200, 44, 40};
  pal[120] = {252, 204, 40};
  pal[125] = {232, 32, 28};
  pal[128] = {255, 255, 255};
  pal[136] = {122, 82, 40};
  pal[142] = {236, 140, 40};
  pal[184] = {72, 200, 72};
  ramp(PAL_MOUNTAINS, RAMP, {56, 52, 48}, {146, 140, 134});
  ramp(PAL_SWAMP, RAMP, {44, 56, 36}, {104, 124, 84});
  ramp(PAL_FARMLAND, RAMP, {84, 72, 28}, {160, 136, 62});
  return pal;
}

int terrain_ramp(int t) {
  switch (t) {
    case TERRAIN_FOREST: return PAL_FOREST;
    case TERRAIN_HILLS: return PAL_HILLS;
    case TERRAIN_MOUNTAINS: return PAL_MOUNTAINS;
    case TERRAIN_SWAMP: return PAL_SWAMP;
    case TERRAIN_FARMLAND: return PAL_FARMLAND;
    default: return PAL_PLAINS;
  }
}

}  // namespace

const WorldGeography& Geography() {
  static const WorldGeography geo = build();
  return geo;
}

namespace {
template <typename T, size_t N>
void put_row(std::string& out, const char* name, const T (&v)[N]) {
  out += "    // ";
  out += name;
  out += "\n    {";
  for (size_t i = 0; i < N; ++i) {
    if (i % 16 == 0) out += "\n     ";
    out += ' ';
    out += std::to_string(static_cast<int>(v[i]));
    out += ',';
  }
  out += "\n    },\n";
}
}  // namespace

std::string ProvincePlanSource(const ProvincePlan& plan) {
  std::string out =
      "// The initial world's province table, written by `dvdemo --province-plan FILE`\n"
      "// from the geography the demo's map pictures are painted from. Do not edit:\n"
      "// the world tests check it against that geography.\n"
      "#include \"gamestate/province_plan.h\"\n\n"
      "// clang-format off\n"
      "const ProvincePlan& InitialProvincePlan() {\n"
      "  static const ProvincePlan plan = {\n";
  put_row(out, "x", plan.x);
  put_row(out, "y", plan.y);
  put_row(out, "owner", plan.owner);
  put_row(out, "terrain", plan.terrain);
  put_row(out, "coastal", plan.coastal);
  out += "    // links: province and crossing kind\n    {";
  for (int p = 0; p < PROVINCE_COUNT; ++p) {
    out += "\n      {";
    for (int k = 0; k < PROVINCE_LINKS; ++k) {
      const ProvinceLink& l = plan.links[p][k];
      out += "{" + std::to_string(l.province) + "," + std::to_string(l.kind) + "}";
      if (k + 1 < PROVINCE_LINKS) out += ',';
    }
    out += "},";
  }
  out += "\n    },\n";
  put_row(out, "seat", plan.seat);
  out += "  };\n  return plan;\n}\n// clang-format on\n";
  return out;
}

bool SamePlan(const ProvincePlan& a, const ProvincePlan& b) {
  for (int p = 0; p < PROVINCE_COUNT; ++p) {
    if (a.x[p] != b.x[p] || a.y[p] != b.y[p] || a.owner[p] != b.owner[p] || a.terrain[p] != b.terrain[p] ||
        a.coastal[p] != b.coastal[p])
      return false;
    for (int k = 0; k < PROVINCE_LINKS; ++k)
      if (a.links[p][k].province != b.links[p][k].province || a.links[p][k].kind != b.links[p][k].kind) return false;
  }
  for (int r = 0; r < MATRIX_COLUMNS; ++r)
    if (a.seat[r] != b.seat[r]) return false;
  return true;
}

const host::Rgb* RealmMapPalette() {
  static const std::array<host::Rgb, 256> pal = make_palette();
  return pal.data();
}

const host::Rgb* ProvinceIndexPalette() {
  static const std::array<host::Rgb, 256> pal = [] {
    std::array<host::Rgb, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    return p;
  }();
  return pal.data();
}

std::vector<uint8_t> RenderLargeMap() {
  const WorldGeography& geo = Geography();
  // Distance of each index pixel from the other kind (land from sea, sea
  // from land), for the shallows and the beaches.
  std::vector<int> dist(W * H, -1);
  std::queue<int> q;
  for (int i = 0; i < W * H; ++i) {
    const int x = i % W, y = i / W;
    const bool land = geo.index[i] != 0;
    bool edge = false;
    if (x > 0) edge |= (geo.index[i - 1] != 0) != land;
    if (x + 1 < W) edge |= (geo.index[i + 1] != 0) != land;
    if (y > 0) edge |= (geo.index[i - W] != 0) != land;
    if (y + 1 < H) edge |= (geo.index[i + W] != 0) != land;
    if (edge) {
      dist[i] = 0;
      q.push(i);
    }
  }
  while (!q.empty()) {
    const int j = q.front();
    q.pop();
    const int x = j % W, y = j / W;
    const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (auto& c : nb) {
      if (c[0] < 0 || c[0] >= W || c[1] < 0 || c[1] >= H) continue;
      const int k = c[1] * W + c[0];
      if (dist[k] < 0 && (geo.index[k] != 0) == (geo.index[j] != 0)) {
        dist[k] = dist[j] + 1;
        q.push(k);
      }
    }
  }
  // A small table of texture noise, sampled with wrap-around.
  constexpr int T = 256;
  std::vector<uint8_t> tex(T * T);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) tex[y * T + x] = static_cast<uint8_t>(hash3(x, y, 5) & 255);
  auto smooth = [&](int x, int y, int scale) {
    const int ix = x / scale, iy = y / scale, fx = x % scale, fy = y % scale;
    auto t = [&](int a, int b) { return static_cast<int>(tex[((b & (T - 1)) * T) + (a & (T - 1))]); };
    const int top = t(ix, iy) * (scale - fx) + t(ix + 1, iy) * fx;
    const int bottom = t(ix, iy + 1) * (scale - fx) + t(ix + 1, iy + 1) * fx;
    return (top * (scale - fy) + bottom * fy) / (scale * scale);  // 0..255
  };
  auto index_at = [&](int mx, int my) {
    const int ix = std::clamp(mx / 4, 0, W - 1), iy = std::clamp(my / 4, 0, H - 1);
    return static_cast<int>(geo.index[iy * W + ix]);
  };

  std::vector<uint8_t> out(static_cast<size_t>(LGMAP_W) * LGMAP_H);
  for (int y = 0; y < LGMAP_H; ++y) {
    for (int x = 0; x < LGMAP_W; ++x) {
      // A little wobble keeps coasts and borders from looking like steps.
      // The game paints its realm borders 6 pixels left of the index
      // picture's edges; the land is drawn as far left, to meet them.
      const int wx = (smooth(x + 37, y, 6) - 128) / 40 + 6, wy = (smooth(x, y + 91, 6) - 128) / 40;
      const int p = index_at(x + wx, y + wy);
      const int ix = std::clamp((x + wx) / 4, 0, W - 1), iy = std::clamp((y + wy) / 4, 0, H - 1);
      const int d = dist[iy * W + ix];
      const int grain = smooth(x, y, 8) / 32 + smooth(x, y, 24) / 32 - 8;  // -8..7
      uint8_t c;
      if (p == 0) {
        const int depth = std::clamp(15 - d / 2 + grain / 4, 0, 15);
        c = static_cast<uint8_t>(PAL_SEA + depth);
      } else {
        const int t = geo.terrain[p];
        int shade = std::clamp(7 + grain, 0, RAMP - 1);
        if (t == TERRAIN_FOREST && (hash3(x / 3, y / 3, 9) & 7) == 0) shade = std::max(0, shade - 6);
        if (t == TERRAIN_FARMLAND)
          shade = std::clamp(shade + ((((x + 2 * y) / 18 + (x - y) / 26) & 1) ? 3 : -3), 0, RAMP - 1);
        if (t == TERRAIN_MOUNTAINS && smooth(x * 2, y, 10) > 200) shade = RAMP - 1;
        c = static_cast<uint8_t>(terrain_ramp(t) + shade);
        if (t == TERRAIN_MOUNTAINS && smooth(x, y * 2, 12) > 236)
          c = static_cast<uint8_t>(PAL_SNOW + std::clamp(4 + grain / 3, 0, 7));
        if (d == 0) c = static_cast<uint8_t>(PAL_BEACH + (grain & 3));
        // A faint line between provinces.
        if (index_at(x + wx + 2, y + wy) != p || index_at(x + wx, y + wy + 2) != p) {
          const int q2 = std::max(index_at(x + wx + 2, y + wy), index_at(x + wx, y + wy + 2));
          if (q2 != 0) c = static_cast<uint8_t>(terrain_ramp(t) + std::max(0, shade - 5));
        }
      }
      out[static_cast<size_t>(y) * LGMAP_W + x] = c;
    }
  }
  return out;
}

std::vector<uint8_t> RenderSmallMap(const std::vector<uint8_t>& large) {
  std::vector<uint8_t> out(static_cast<size_t>(SMMAP_W) * SMMAP_H);
  for (int y = 0; y < SMMAP_H; ++y)
    for (int x = 0; x < SMMAP_W; ++x) {
      const int sy = std::min(2 * y, LGMAP_H - 1);
      out[static_cast<size_t>(y) * SMMAP_W + x] = large[static_cast<size_t>(sy) * LGMAP_W + 2 * x];
    }
  return out;
}

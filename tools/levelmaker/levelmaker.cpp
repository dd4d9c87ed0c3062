#include "levelmaker/levelmaker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>

namespace levelmaker {

namespace {

void put16(std::vector<uint8_t>& b, int v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put_name(std::vector<uint8_t>& b, const std::string& s) {
  for (size_t i = 0; i < 8; ++i) b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}

int16_t to16(long v) {
  if (v < INT16_MIN || v > INT16_MAX) throw std::runtime_error("level coordinate out of range");
  return static_cast<int16_t>(v);
}

// ---- node builder ----

struct Pt {
  int64_t x, y;
};

struct BSeg {
  int v1, v2;
  int linedef;
  int side;
  int offset;
};

struct NodeBuilder {
  RawLevel& L;
  std::vector<Pt> pts;
  std::map<std::pair<int64_t, int64_t>, int> index;
  std::vector<Seg> out_segs;

  explicit NodeBuilder(RawLevel& level) : L(level) {
    for (size_t i = 0; i < L.vertexes.size(); ++i) {
      pts.push_back({L.vertexes[i].x, L.vertexes[i].y});
      index.emplace(std::make_pair(int64_t(L.vertexes[i].x), int64_t(L.vertexes[i].y)), static_cast<int>(i));
    }
  }

  int vertex(int64_t x, int64_t y) {
    auto it = index.find({x, y});
    if (it != index.end()) return it->second;
    const int i = static_cast<int>(pts.size());
    pts.push_back({x, y});
    index.emplace(std::make_pair(x, y), i);
    return i;
  }

  // > 0 left of the partition, < 0 right, 0 on it.
  static int64_t cross(const Pt& p, const Pt& d, const Pt& q) { return (q.y - p.y) * d.x - d.y * (q.x - p.x); }

  // 0 right, 1 left, 2 split.
  int classify(const BSeg& s, const Pt& p, const Pt& d, int64_t* c1o = nullptr, int64_t* c2o = nullptr) const {
    const int64_t c1 = cross(p, d, pts[s.v1]), c2 = cross(p, d, pts[s.v2]);
    if (c1o) *c1o = c1;
    if (c2o) *c2o = c2;
    if (c1 == 0 && c2 == 0) {
      const int64_t dot = (pts[s.v2].x - pts[s.v1].x) * d.x + (pts[s.v2].y - pts[s.v1].y) * d.y;
      return dot > 0 ? 0 : 1;
    }
    if (c1 >= 0 && c2 >= 0) return 1;
    if (c1 <= 0 && c2 <= 0) return 0;
    return 2;
  }

  std::array<int16_t, 4> bbox(const std::vector<BSeg>& segs) const {
    int64_t top = INT64_MIN, bottom = INT64_MAX, left = INT64_MAX, right = INT64_MIN;
    for (const BSeg& s : segs)
      for (int v : {s.v1, s.v2}) {
        top = std::max(top, pts[v].y);
        bottom = std::min(bottom, pts[v].y);
        left = std::min(left, pts[v].x);
        right = std::max(right, pts[v].x);
      }
    return {to16(top), to16(bottom), to16(left), to16(right)};
  }

  uint16_t build(const std::vector<BSeg>& segs) {
    // The partition: the seg line with other segs on its left that splits
    // least and balances best; none means the set is convex.
    int best = -1;
    int64_t best_cost = INT64_MAX;
    for (size_t i = 0; i < segs.size(); ++i) {
      const Pt p = pts[segs[i].v1];
      const Pt d = {pts[segs[i].v2].x - p.x, pts[segs[i].v2].y - p.y};
      int n[3] = {0, 0, 0};
      for (const BSeg& t : segs) ++n[classify(t, p, d)];
      if (n[1] == 0 && n[2] == 0) continue;
      const int64_t cost = 8 * int64_t(n[2]) + std::abs(n[0] - n[1]);
      if (cost < best_cost) {
        best_cost = cost;
        best = static_cast<int>(i);
      }
    }
    if (best < 0) {
      const size_t first = out_segs.size();
      for (const BSeg& s : segs) {
        const Pt a = pts[s.v1], b = pts[s.v2];
        const double ang = std::atan2(double(b.y - a.y), double(b.x - a.x)) * 32768.0 / M_PI;
        const int bam = static_cast<int>(std::lround(ang)) & 0xFFFF;
        out_segs.push_back({static_cast<int16_t>(s.v1), static_cast<int16_t>(s.v2), static_cast<int16_t>(bam),
                            static_cast<int16_t>(s.linedef), static_cast<int16_t>(s.side), to16(s.offset)});
      }
      L.ssectors.push_back({to16(long(segs.size())), to16(long(first))});
      return static_cast<uint16_t>(0x8000 | (L.ssectors.size() - 1));
    }
    const Pt p = pts[segs[best].v1];
    const Pt d = {pts[segs[best].v2].x - p.x, pts[segs[best].v2].y - p.y};
    std::vector<BSeg> right, left;
    for (const BSeg& s : segs) {
      int64_t c1, c2;
      const int k = classify(s, p, d, &c1, &c2);
      if (k == 0) {
        right.push_back(s);
        continue;
      }
      if (k == 1) {
        left.push_back(s);
        continue;
      }
      const Pt a = pts[s.v1], b = pts[s.v2];
      const double t = double(c1) / double(c1 - c2);
      const int64_t mx = std::llround(a.x + t * (b.x - a.x)), my = std::llround(a.y + t * (b.y - a.y));
      const int m = vertex(mx, my);
      if (m == s.v1 || m == s.v2) {
        // The cut rounds onto an end: the seg lies on the side of its other end.
        ((m == s.v1 ? c2 : c1) > 0 ? left : right).push_back(s);
        continue;
      }
      BSeg first = s, second = s;
      first.v2 = m;
      second.v1 = m;
      second.offset = s.offset + static_cast<int>(std::lround(std::hypot(double(mx - a.x), double(my - a.y))));
      (c1 > 0 ? left : right).push_back(first);
      (c2 > 0 ? left : right).push_back(second);
    }
    Node n;
    n.x = to16(p.x);
    n.y = to16(p.y);
    n.dx = to16(d.x);
    n.dy = to16(d.y);
    n.rbox = bbox(right);
    n.lbox = bbox(left);
    n.right = build(right);
    n.left = build(left);
    L.nodes.push_back(n);
    return static_cast<uint16_t>(L.nodes.size() - 1);
  }
};

// True when the segment (x1,y1)-(x2,y2) meets the closed box.
bool segment_meets_box(double x1, double y1, double x2, double y2, double bx0, double by0, double bx1, double by1) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - bx0, bx1 - x1, y1 - by0, by1 - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

std::vector<wad::Lump> RawLevel::lumps() const {
  std::vector<wad::Lump> out(10);
  const char* names[10] = {"THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                           "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP"};
  for (int i = 0; i < 10; ++i) out[i].name = names[i];
  for (const Thing& t : things)
    for (int v : {t.x, t.y, t.angle, t.kind, t.flags}) put16(out[0].data, v);
  for (const Linedef& l : linedefs)
    for (int v : {l.v1, l.v2, l.flags, l.special, l.tag, l.right, l.left}) put16(out[1].data, v);
  for (const Sidedef& s : sidedefs) {
    put16(out[2].data, s.xoff);
    put16(out[2].data, s.yoff);
    put_name(out[2].data, s.upper);
    put_name(out[2].data, s.lower);
    put_name(out[2].data, s.middle);
    put16(out[2].data, s.sector);
  }
  for (const Vertex& v : vertexes) {
    put16(out[3].data, v.x);
    put16(out[3].data, v.y);
  }
  for (const Seg& s : segs)
    for (int v : {s.v1, s.v2, s.angle, s.linedef, s.side, s.offset}) put16(out[4].data, v);
  for (const Ssector& s : ssectors) {
    put16(out[5].data, s.count);
    put16(out[5].data, s.first);
  }
  for (const Node& n : nodes) {
    for (int v : {n.x, n.y, n.dx, n.dy}) put16(out[6].data, v);
    for (int v : n.rbox) put16(out[6].data, v);
    for (int v : n.lbox) put16(out[6].data, v);
    put16(out[6].data, n.right);
    put16(out[6].data, n.left);
  }
  for (const Sector& s : sectors) {
    put16(out[7].data, s.floor);
    put16(out[7].data, s.ceiling);
    put_name(out[7].data, s.floor_flat);
    put_name(out[7].data, s.ceiling_flat);
    put16(out[7].data, s.light);
    put16(out[7].data, s.special);
    put16(out[7].data, s.tag);
  }
  out[8].data = reject;
  for (uint16_t w : blockmap) put16(out[9].data, w);
  return out;
}

std::vector<uint8_t> RawLevel::pwad() const {
  std::vector<wad::Lump> all = {{"E1M1", {}}};
  for (auto& l : lumps()) all.push_back(std::move(l));
  return wad::write_pwad(all);
}

void build_nodes(RawLevel& level) {
  level.segs.clear();
  level.ssectors.clear();
  level.nodes.clear();
  NodeBuilder b(level);
  std::vector<BSeg> segs;
  for (size_t i = 0; i < level.linedefs.size(); ++i) {
    const Linedef& l = level.linedefs[i];
    segs.push_back({l.v1, l.v2, static_cast<int>(i), 0, 0});
    if (l.left >= 0) segs.push_back({l.v2, l.v1, static_cast<int>(i), 1, 0});
  }
  const uint16_t root = b.build(segs);
  if (level.nodes.empty()) {
    // A convex level still gets one node: its two children are the same leaf.
    Node n{};
    const Vertex a = level.vertexes[level.linedefs[0].v1], c = level.vertexes[level.linedefs[0].v2];
    n.x = a.x;
    n.y = a.y;
    n.dx = static_cast<int16_t>(c.x - a.x);
    n.dy = static_cast<int16_t>(c.y - a.y);
    n.right = n.left = root;
    level.nodes.push_back(n);
  }
  level.segs = b.out_segs;
  level.vertexes.clear();
  for (const Pt& p : b.pts) level.vertexes.push_back({to16(p.x), to16(p.y)});
}

void build_blockmap(RawLevel& level) {
  int minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MIN, maxy = INT32_MIN;
  for (const Vertex& v : level.vertexes) {
    minx = std::min<int>(minx, v.x);
    miny = std::min<int>(miny, v.y);
    maxx = std::max<int>(maxx, v.x);
    maxy = std::max<int>(maxy, v.y);
  }
  const int ox = minx - 8, oy = miny - 8;
  const int cols = (maxx - ox) / 128 + 1, rows = (maxy - oy) / 128 + 1;
  std::vector<uint16_t>& bm = level.blockmap;
  bm = {static_cast<uint16_t>(ox), static_cast<uint16_t>(oy), static_cast<uint16_t>(cols), static_cast<uint16_t>(rows)};
  bm.resize(4 + size_t(cols) * rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if (bm.size() > 0xFFFF) throw std::runtime_error("blockmap too large");
      bm[4 + size_t(r) * cols + c] = static_cast<uint16_t>(bm.size());
      bm.push_back(0);
      const double bx0 = ox + 128.0 * c, by0 = oy + 128.0 * r;
      for (size_t i = 0; i < level.linedefs.size(); ++i) {
        const Vertex a = level.vertexes[level.linedefs[i].v1], b = level.vertexes[level.linedefs[i].v2];
        if (segment_meets_box(a.x, a.y, b.x, b.y, bx0, by0, bx0 + 128, by0 + 128))
          bm.push_back(static_cast<uint16_t>(i));
      }
      bm.push_back(0xFFFF);
    }
}

void build_reject(RawLevel& level) {
  const size_t n = level.sectors.size();
  level.reject.assign((n * n + 7) / 8, 0);
}

int Maker::add_sector(const SectorDef& def) {
  sectors_.push_back(def);
  return static_cast<int>(sectors_.size() - 1);
}

void Maker::rect(int sector, int x0, int y0, int x1, int y1) {
  if (x0 >= x1 || y0 >= y1) throw std::runtime_error("empty rectangle");
  for (const Rect& r : rects_)
    if (x0 < r.x1 && r.x0 < x1 && y0 < r.y1 && r.y0 < y1) throw std::runtime_error("overlapping rectangles");
  rects_.push_back({sector, x0, y0, x1, y1});
}

void Maker::line(int x0, int y0, int x1, int y1, const LineProps& props) { rules_.push_back({x0, y0, x1, y1, props}); }

void Maker::thing(int x, int y, int angle, int kind, int flags) {
  things_.push_back({to16(x), to16(y), to16(angle), to16(kind), to16(flags)});
}

RawLevel Maker::build() const {
  using P = std::pair<int, int>;
  std::vector<P> corners;
  for (const Rect& r : rects_)
    for (P p : {P{r.x0, r.y0}, P{r.x1, r.y0}, P{r.x0, r.y1}, P{r.x1, r.y1}}) corners.push_back(p);
  // The ends of line rules cut the walls they lie on.
  for (const LineRule& r : rules_) {
    corners.push_back({r.x0, r.y0});
    corners.push_back({r.x1, r.y1});
  }
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  // Boundary pieces keyed by their ends in ascending order: the sector on
  // the right and on the left of the piece run in that order.
  std::map<std::pair<P, P>, std::pair<int, int>> pieces;
  for (const Rect& r : rects_) {
    const P ring[5] = {{r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}, {r.x0, r.y0}, {r.x0, r.y1}};  // clockwise
    for (int e = 0; e < 4; ++e) {
      const P a = ring[e], b = ring[e + 1];
      std::vector<P> on;
      for (const P& c : corners) {
        const bool between = a.first == b.first ? c.first == a.first && c.second > std::min(a.second, b.second) &&
                                                      c.second < std::max(a.second, b.second)
                                                : c.second == a.second && c.first > std::min(a.first, b.first) &&
                                                      c.first < std::max(a.first, b.first);
        if (between) on.push_back(c);
      }
      on.push_back(a);
      on.push_back(b);
      std::sort(on.begin(), on.end());
      if (!(a < b)) std::reverse(on.begin(), on.end());
      for (size_t i = 0; i + 1 < on.size(); ++i) {
        const P p = on[i], q = on[i + 1];
        auto& slot = pieces[p < q ? std::make_pair(p, q) : std::make_pair(q, p)];
        int& side = p < q ? slot.first : slot.second;
        side = r.sector + 1;  // 0 = nobody
      }
    }
  }
  RawLevel L;
  std::map<P, int> vindex;
  auto vertex = [&](P p) {
    auto it = vindex.find(p);
    if (it != vindex.end()) return it->second;
    const int i = static_cast<int>(L.vertexes.size());
    L.vertexes.push_back({to16(p.first), to16(p.second)});
    vindex.emplace(p, i);
    return i;
  };
  for (const SectorDef& s : sectors_) L.sectors.push_back(s.sector);
  auto on_rule = [](const LineRule& r, P a, P b) {
    auto on = [&r](P p) {
      const long cr = long(r.x1 - r.x0) * (p.second - r.y0) - long(r.y1 - r.y0) * (p.first - r.x0);
      return cr == 0 && p.first >= std::min(r.x0, r.x1) && p.first <= std::max(r.x0, r.x1) &&
             p.second >= std::min(r.y0, r.y1) && p.second <= std::max(r.y0, r.y1);
    };
    return on(a) && on(b);
  };
  for (const auto& [key, sides] : pieces) {
    int right = sides.first - 1, left = sides.second - 1;
    if (right == left) continue;  // inside one sector
    P a = key.first, b = key.second;
    if (right < 0 || (left >= 0 && sectors_[right].back_rank > sectors_[left].back_rank)) {
      std::swap(a, b);
      std::swap(right, left);
    }
    LineProps props;
    for (const LineRule& r : rules_)
      if (on_rule(r, a, b)) props = r.props;
    Linedef l{};
    l.v1 = static_cast<int16_t>(vertex(a));
    l.v2 = static_cast<int16_t>(vertex(b));
    l.special = props.special;
    l.tag = props.tag;
    l.flags = static_cast<int16_t>(props.flags | (left < 0 ? 1 : 4));  // impassable one-sided, two-sided
    Sidedef front;
    front.sector = static_cast<int16_t>(right);
    if (left < 0) {
      front.middle = props.middle.empty() ? sectors_[right].wall : props.middle;
    } else {
      // Each side's upper and lower walls show the sector across the line.
      front.upper = props.front_upper.empty() ? sectors_[left].wall : props.front_upper;
      front.lower = props.front_lower.empty() ? sectors_[left].wall : props.front_lower;
      front.middle = props.middle.empty() ? "-" : props.middle;
    }
    l.right = static_cast<int16_t>(L.sidedefs.size());
    L.sidedefs.push_back(front);
    l.left = -1;
    if (left >= 0) {
      Sidedef back;
      back.sector = static_cast<int16_t>(left);
      back.upper = sectors_[right].wall;
      back.lower = sectors_[right].wall;
      back.middle = props.middle.empty() ? "-" : props.middle;
      l.left = static_cast<int16_t>(L.sidedefs.size());
      L.sidedefs.push_back(back);
    }
    L.linedefs.push_back(l);
  }
  L.things = things_;
  build_nodes(L);
  build_blockmap(L);
  build_reject(L);
  return L;
}

RawLevel crowd_hall() {
  Maker m;
  SectorDef d;
  d.sector.ceiling = 256;
  const int hall = m.add_sector(d);
  // Strips between the pillar columns run the whole height; a pillar
  // column is cut into the hall's pieces between its pillars (the pillars
  // themselves are left out of the map: solid).
  constexpr int kSize = 4096, kStep = 512, kPillar = 64, kFirst = 224;
  int x = 0;
  for (int px = kFirst; px < kSize; px += kStep) {
    if (px > x) m.rect(hall, x, 0, px, kSize);
    int y = 0;
    for (int py = kFirst; py < kSize; py += kStep) {
      if (py > y) m.rect(hall, px, y, px + kPillar, py);
      y = py + kPillar;
    }
    if (y < kSize) m.rect(hall, px, y, px + kPillar, kSize);
    x = px + kPillar;
  }
  if (x < kSize) m.rect(hall, x, 0, kSize, kSize);
  m.thing(32, 32, 45, 1);
  return m.build();
}

RawLevel demo_level() {
  Maker m;
  auto sector = [&m](int floor, int ceiling, const char* fl, const char* ce, int light, int special, int tag,
                     const char* wall, int rank = 0) {
    SectorDef d;
    d.sector = {static_cast<int16_t>(floor),   static_cast<int16_t>(ceiling), fl, ce, static_cast<int16_t>(light),
                static_cast<int16_t>(special), static_cast<int16_t>(tag)};
    d.wall = wall;
    d.back_rank = rank;
    return m.add_sector(d);
  };
  // The hall, where the players start; a switch in its west wall opens the
  // tagged door to the closet, a grate looks into the closet.
  const int hall = sector(0, 160, "F_DNGC01", "C_WOD011", 192, 0, 16, "BRIKC101");
  m.rect(hall, 0, 0, 512, 512);
  // A plain door (special 1) east into the flickering room.
  const int door = sector(0, 0, "F_DNGC01", "C_WOD011", 160, 0, 0, "DUNGC101", 1);
  m.rect(door, 512, 192, 528, 320);
  m.line(512, 192, 512, 320, {1, 0, 0, "", "", ""});
  m.line(528, 192, 528, 320, {1, 0, 0, "", "", ""});
  // The flickering room, with a lift up to a ledge in its north-west corner.
  const int room = sector(0, 160, "F_SLABE1", "C_WOD011", 160, 3, 0, "BRIKE101");
  m.rect(room, 528, 0, 896, 400);
  m.rect(room, 528, 400, 600, 512);
  m.rect(room, 700, 400, 896, 512);
  const int lift = sector(96, 200, "F_SLABE1", "C_WOD011", 176, 0, 6, "BRIKE101", 1);
  m.rect(lift, 600, 400, 700, 512);
  m.line(600, 400, 700, 400, {13, 6, 0, "", "", ""});
  m.line(600, 400, 600, 512, {13, 6, 0, "", "", ""});
  m.line(700, 400, 700, 512, {13, 6, 0, "", "", ""});
  const int ledge = sector(96, 200, "F_SLABE1", "C_WOD011", 176, 0, 0, "BRIKE101");
  m.rect(ledge, 600, 512, 700, 640);
  // A fast door (special 118) east into the yard.
  const int fast = sector(0, 0, "F_DNGC01", "C_WOD011", 160, 0, 0, "DUNGC101", 1);
  m.rect(fast, 896, 192, 912, 320);
  m.line(896, 192, 896, 320, {118, 0, 0, "", "", ""});
  m.line(912, 192, 912, 320, {118, 0, 0, "", "", ""});
  // The yard: open sky over grass around a pool.
  const int yard = sector(0, 256, "F_GRAS01", "F_SKY1", 255, 0, 0, "BRIKA102");
  m.rect(yard, 912, 0, 1424, 400);
  m.rect(yard, 912, 400, 1040, 560);
  m.rect(yard, 1200, 400, 1424, 560);
  m.rect(yard, 912, 560, 1424, 768);
  const int pool = sector(-24, 256, "F_WATR01", "F_SKY1", 255, 60, 0, "BRIKA102");
  m.rect(pool, 1040, 400, 1200, 560);
  // The tagged door that the hall's switch opens (special 29, tag 8).
  const int tagged = sector(0, 0, "F_DNGC01", "C_WOD011", 160, 0, 8, "DUNGC101", 1);
  m.rect(tagged, 128, 512, 256, 528);
  m.line(0, 200, 0, 300, {29, 8, 0, "BRIKCSW1", "", ""});
  // Carved words on the hall's south wall, read with the use key (151).
  m.line(200, 0, 312, 0, {151, 0, 0, "", "", ""});
  // The closet behind it, and a grate window between hall and closet.
  const int closet = sector(0, 128, "F_DNGC01", "C_WOD011", 128, 0, 0, "DUNGC101");
  m.rect(closet, 0, 528, 512, 768);
  const int grate = sector(0, 128, "F_DNGC01", "C_WOD011", 160, 0, 0, "DUNGC101");
  m.rect(grate, 384, 512, 448, 528);
  m.line(384, 512, 448, 512, {0, 0, 1, "GRATE01", "", ""});
  m.line(384, 528, 448, 528, {0, 0, 1, "GRATE01", "", ""});
  // A key door (special 61, key 1) east of the closet into a treasure room.
  const int keydoor = sector(0, 0, "F_DNGC01", "C_WOD011", 160, 0, 0, "DUNGC101", 1);
  m.rect(keydoor, 512, 600, 528, 700);
  m.line(512, 600, 512, 700, {61, 0, 0, "", "", ""});
  m.line(528, 600, 528, 700, {61, 0, 0, "", "", ""});
  const int treasure = sector(0, 128, "F_SLABE1", "C_WOD011", 208, 0, 0, "BRIKC101");
  m.rect(treasure, 528, 560, 592, 768);
  // A swinging door (special 26) north out of the closet: a wooden slab
  // standing free in the doorway (its corners touch no wall, so only the
  // slab turns about its hinge at the west end), closed and impassable
  // (blocking lines with the door's picture as their middle texture) until
  // it is used from the closet.
  const int swing = sector(0, 128, "F_DNGC01", "C_WOD011", 160, 0, 0, "DUNGC101", 1);
  m.rect(swing, 300, 768, 364, 770);
  m.rect(swing, 300, 774, 364, 776);
  m.rect(swing, 300, 770, 302, 774);
  m.rect(swing, 362, 770, 364, 774);
  const int slab = sector(0, 128, "F_DNGC01", "C_WOD011", 160, 0, 0, "DUNGC101", 1);
  m.rect(slab, 302, 770, 362, 774);
  m.line(302, 770, 362, 770, {26, 0, 1, "DUNGC101", "", ""});
  m.line(302, 774, 362, 774, {0, 0, 1, "DUNGC101", "", ""});
  m.line(302, 770, 302, 774, {0, 0, 1, "DUNGC101", "", ""});
  m.line(362, 770, 362, 774, {0, 0, 1, "DUNGC101", "", ""});
  // The way out: a trip line (201), then a teleport pad (97 to the hall's
  // tag 16) beside the exit pad (11).
  const int south = sector(0, 128, "F_DNGC01", "C_WOD011", 176, 0, 0, "BRIKC101");
  m.rect(south, 256, 776, 448, 860);
  const int north = sector(0, 128, "F_DNGC01", "C_WOD011", 208, 0, 0, "BRIKC101");
  m.rect(north, 256, 860, 448, 900);
  m.line(256, 860, 448, 860, {201, 0, 0, "", "", ""});
  const int teleport = sector(0, 128, "F_SLABE1", "C_WOD011", 255, 0, 0, "BRIKC101");
  m.rect(teleport, 256, 900, 320, 960);
  m.line(256, 900, 320, 900, {97, 16, 0, "", "", ""});
  const int exit = sector(0, 128, "F_SLABE1", "C_WOD011", 255, 0, 0, "BRIKC101");
  m.rect(exit, 320, 900, 384, 960);
  m.line(320, 900, 384, 900, {11, 5, 0, "", "", ""});
  // The four player starts in the hall, and the teleport's landing spot.
  m.thing(256, 128, 90, 1);
  m.thing(192, 128, 90, 2);
  m.thing(320, 128, 90, 3);
  m.thing(256, 64, 90, 4);
  m.thing(256, 384, 270, 14);
  // Things: the goblin and the scout in the hall, scenery, a key in the
  // treasure room and a placeholder kind (shown as the generic thing) in the
  // yard.
  m.thing(400, 300, 180, 124);
  m.thing(128, 300, 0, 45);
  m.thing(40, 40, 0, 150);
  m.thing(60, 40, 0, 150);
  m.thing(480, 40, 0, 167);
  m.thing(256, 256, 0, 182);
  m.thing(560, 700, 0, 199);
  // Beside the key, the treasure: gold coins, a potion and the ring the
  // first scene names as its quest item.
  m.thing(545, 600, 0, 228);
  m.thing(575, 600, 0, 334);
  m.thing(560, 650, 0, 359);
  m.thing(1300, 700, 0, 424);
  return m.build();
}

}  // namespace levelmaker

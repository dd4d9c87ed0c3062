#include "ui/text_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host.h"
#include "platform/display.h"
#include "ui/draw.h"
#include "ui/menu.h"

namespace dv::textlog {

namespace {

struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Record {
  uint32_t tick = 0;
  int call = 0;
  int colour = 0;
  Rect panel;
  bool cut = false;
  bool item = false;
  bool view = false;
  int button = 0;
  std::string text;
  std::vector<uint32_t> offsets;  // back-buffer offsets of the glyph pixels
  std::vector<uint8_t> values;    // what was written there
  std::vector<uint8_t> shade;     // 1 for a shade pixel (an outline or a drop shade)
  std::unordered_map<uint32_t, uint32_t> index;
  Rect glyphs() const {
    Rect r{SCREEN_W, SCREEN_H, 0, 0};
    for (uint32_t o : offsets) {
      const int x = static_cast<int>(o % SCREEN_W), y = static_cast<int>(o / SCREEN_W);
      r.x0 = std::min(r.x0, x);
      r.y0 = std::min(r.y0, y);
      r.x1 = std::max(r.x1, x + 1);
      r.y1 = std::max(r.y1, y + 1);
    }
    return r;
  }
  // How many of its pixels the frame still holds as written.
  size_t held(const uint8_t* frame) const {
    size_t n = 0;
    for (size_t i = 0; i < offsets.size(); ++i) n += frame[offsets[i]] == values[i];
    return n;
  }
  bool shown(const uint8_t* frame) const { return !offsets.empty() && 2 * held(frame) >= offsets.size(); }
};

struct Button {
  int serial = 0;
  Rect r;
  std::vector<uint8_t> face;
  bool shown(const uint8_t* frame) const {
    size_t same = 0, i = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) same += frame[y * SCREEN_W + x] == face[i++];
    return !face.empty() && 10 * same >= 6 * face.size();
  }
};

constexpr size_t kMaxRecords = 4000;
constexpr size_t kMaxButtons = 400;

struct State {
  int on = -1;  // -1 not yet read
  std::string file;
  std::vector<Record> records;
  std::vector<Button> buttons;
  std::vector<Rect> panels;
  std::vector<int> captions;
  int calls = 0;
  int depth = 0;
  int views = 0;
  int serials = 0;
  bool open = false;  // the current record takes the next glyph
  bool first_dump = true;
  bool probing = false;  // answers the script's await steps
};
State& st() {
  static State s;
  return s;
}

// One digit a pixel of the glyph rectangle: 0 ground, 1 ink, 2 shade, and
// for a text in part covered, 3 its ink that a later drawing covers.
std::string pixel_mask(const Record& r, const Rect& g, const std::vector<char>& covered) {
  const int w = g.x1 - g.x0, h = g.y1 - g.y0;
  std::string out(static_cast<size_t>(w) * h, '0');
  for (size_t i = 0; i < r.offsets.size(); ++i) {
    const int x = static_cast<int>(r.offsets[i] % SCREEN_W) - g.x0, y = static_cast<int>(r.offsets[i] / SCREEN_W) - g.y0;
    out[static_cast<size_t>(y) * w + x] = r.shade[i] ? '2' : !covered.empty() && covered[i] ? '3' : '1';
  }
  return out;
}

bool same_record(const Record& a, const Record& b) {
  return a.text == b.text && a.colour == b.colour && a.offsets == b.offsets;
}

// Drops what no longer shows in the back buffer, then the oldest, so that a
// long run keeps a bounded list.
void trim() {
  State& s = st();
  if (s.records.size() > kMaxRecords) {
    std::vector<Record> kept;
    for (Record& r : s.records)
      if (r.shown(BackBuffer)) kept.push_back(std::move(r));
    s.records = std::move(kept);
    if (s.records.size() > kMaxRecords / 2)
      s.records.erase(s.records.begin(), s.records.end() - static_cast<long>(kMaxRecords / 2));
  }
  if (s.buttons.size() > kMaxButtons) s.buttons.erase(s.buttons.begin(), s.buttons.begin() + kMaxButtons / 2);
}

void close_record() {
  State& s = st();
  if (!s.open) return;
  s.open = false;
  Record& r = s.records.back();
  // A text none of whose glyphs reached the screen (a map label scrolled
  // away) shows nothing to judge.
  if (r.offsets.empty()) {
    s.records.pop_back();
    return;
  }
  // The same text drawn again in the same place stands for the earlier one.
  for (size_t i = 0; i + 1 < s.records.size(); ++i) {
    if (same_record(s.records[i], r)) {
      s.records.erase(s.records.begin() + static_cast<long>(i));
      break;
    }
  }
  trim();
}

void on_dump(const std::string& file, uint32_t tick, const uint8_t* frame, const host::Rgb*) {
  State& s = st();
  FILE* f = std::fopen(s.file.c_str(), s.first_dump ? "w" : "a");
  if (!f) {
    std::fprintf(stderr, "DV_TEXTLOG: cannot write %s\n", s.file.c_str());
    return;
  }
  s.first_dump = false;
  std::fprintf(f, "dump %u %s\n", tick, file.c_str());
  for (const Button& b : s.buttons)
    if (b.shown(frame)) std::fprintf(f, "button %d %d %d %d %d\n", b.serial, b.r.x0, b.r.y0, b.r.x1, b.r.y1);
  // A text is on the frame while its pixels hold what it wrote, but where
  // later texts on the frame drew over it: a few pixels changed by anything
  // else (its ground painted again and the text not) mean it is gone. A text
  // of which a quarter of the ink still shows as its own while a drawing
  // covers the rest (a panel over half its height) is still seen, in part:
  // it is listed as covered (flag 'o', its covered ink 3 in the mask).
  std::vector<uint8_t> later(SCREEN_W * SCREEN_H, 0);
  std::vector<char> on(s.records.size(), 0);
  std::vector<std::vector<char>> covered(s.records.size());
  std::vector<int> shown_as(s.records.size(), 0);
  std::vector<long long> corners;
  for (size_t k = s.records.size(); k-- > 0;) {
    const Record& r = s.records[k];
    size_t changed = 0;
    for (size_t i = 0; i < r.offsets.size(); ++i)
      changed += frame[r.offsets[i]] != r.values[i] && !later[r.offsets[i]];
    // Its full ink (the glyphs' own colour, not the smoothing and shade
    // that blend with the ground): what a reader sees of it. A screen dimmed
    // behind a panel turns that colour into another, the same for every
    // glyph: the ink's most common colour now is the one it shows in.
    auto full = [&](size_t i) { return !r.shade[i] && r.values[i] == (r.colour & 0xFF); };
    size_t ink = 0;
    std::vector<size_t> count(256, 0);
    for (size_t i = 0; i < r.offsets.size(); ++i)
      if (full(i) && !later[r.offsets[i]]) {
        ++ink;
        ++count[frame[r.offsets[i]]];
      }
    const int now = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
    const size_t ink_held = ink ? count[static_cast<size_t>(now)] : 0;
    Rect over{SCREEN_W, SCREEN_H, 0, 0};
    for (size_t i = 0; i < r.offsets.size(); ++i) {
      if (!full(i) || later[r.offsets[i]] || frame[r.offsets[i]] == now) continue;
      const int x = static_cast<int>(r.offsets[i] % SCREEN_W), y = static_cast<int>(r.offsets[i] / SCREEN_W);
      over = {std::min(over.x0, x), std::min(over.y0, y), std::max(over.x1, x + 1), std::max(over.y1, y + 1)};
    }
    auto inside = [&](size_t i) {
      const int x = static_cast<int>(r.offsets[i] % SCREEN_W), y = static_cast<int>(r.offsets[i] / SCREEN_W);
      return x >= over.x0 && x < over.x1 && y >= over.y0 && y < over.y1;
    };
    // The ink still stands out from the ground of its rectangle beside what
    // covers it (a ground painted flat in the ink's colour, or a new screen
    // whose pixels happen to be its colour here and there, leaves no text).
    const bool some_covered = ink_held < ink;
    bool stands_out = ink > 0 && ink_held >= 8;
    if (stands_out) {
      const Rect g = r.glyphs();
      size_t ground = 0, like_ink = 0;
      for (int y = g.y0; y < g.y1; ++y)
        for (int x = g.x0; x < g.x1; ++x) {
          const uint32_t o = static_cast<uint32_t>(y * SCREEN_W + x);
          if (r.index.count(o) || (some_covered && x >= over.x0 && x < over.x1 && y >= over.y0 && y < over.y1))
            continue;
          ++ground;
          like_ink += frame[o] == now;
        }
      stands_out = ground > 0 && 10 * like_ink < ground;
    }
    // Whole: as written but for a few pixels, or all its full ink turned
    // into one other colour that stands out from its ground (dimmed with
    // the screen).
    const bool as_written = r.shown(frame) && changed <= std::max<size_t>(1, r.offsets.size() / 50);
    const bool whole = as_written || (stands_out && ink_held == ink && now != (r.colour & 0xFF));
    // In part: one drawing over a part of it (a panel's rectangle), beside
    // which a quarter or more of its ink shows in one colour; ink that holds
    // here and there (an old text on a new screen whose pixels happen to be
    // its colour) is no text on the frame.
    bool in_part = !whole && !r.view && stands_out && ink_held < ink && 4 * ink_held >= ink;
    for (size_t i = 0; i < r.offsets.size() && in_part; ++i)
      if (full(i) && !later[r.offsets[i]] && frame[r.offsets[i]] == now && inside(i)) in_part = false;
    if (!whole && !in_part) continue;
    if (in_part) {
      covered[k].assign(r.offsets.size(), 0);
      for (size_t i = 0; i < r.offsets.size(); ++i) covered[k][i] = !r.shade[i] && !later[r.offsets[i]] && inside(i);
    }
    shown_as[k] = as_written ? r.colour : now;
    // A text drawn over, ink on ink, by later texts on the frame (an amount
    // painted again as "10" where "1" stood), or a line painted again with
    // new words from the same corner in the same colour ("Turn 2" where
    // "Turn 1" stood), shows only as those.
    size_t own = 0;
    for (size_t i = 0; i < r.offsets.size(); ++i) own += !r.shade[i] && !later[r.offsets[i]];
    const Rect g = r.glyphs();
    const long long corner = (static_cast<long long>(g.y0) * SCREEN_W + g.x0) * 256 + (r.colour & 0xFF);
    if (own == 0 || std::find(corners.begin(), corners.end(), corner) != corners.end()) continue;
    corners.push_back(corner);
    on[k] = 1;
    for (size_t i = 0; i < r.offsets.size(); ++i)
      if (!r.shade[i] && (covered[k].empty() || !covered[k][i])) later[r.offsets[i]] = 1;
  }
  for (size_t k = 0; k < s.records.size(); ++k) {
    const Record& r = s.records[k];
    if (!on[k]) continue;
    const Rect g = r.glyphs();
    const bool dimmed = shown_as[k] != r.colour;
    std::string flags = std::string(r.cut ? "c" : "") + (r.item ? "i" : "") + (r.view ? "v" : "") +
                        (covered[k].empty() ? "" : "o") + (dimmed ? "d" : "");
    if (flags.empty()) flags = "-";
    std::fprintf(f, "text %u %d %d %d %d %d %d %d %d %d %d %s %d %s %s\n", r.tick, r.call, shown_as[k], g.x0, g.y0,
                 g.x1, g.y1, r.panel.x0, r.panel.y0, r.panel.x1, r.panel.y1, flags.c_str(), r.button,
                 pixel_mask(r, g, covered[k]).c_str(), r.text.c_str());
  }
  std::fclose(f);
}

// A text containing `text` whose pixels the frame holds: what the script's
// await steps look for.
bool on_screen(const std::string& text, const uint8_t* frame) {
  for (const Record& r : st().records)
    if (r.text.find(text) != std::string::npos && r.shown(frame)) return true;
  return false;
}

Record& current(int colour) {
  State& s = st();
  if (s.open && s.records.back().colour != colour) close_record();
  if (!s.open) {
    Record r;
    r.tick = host::hook_ticks();
    r.call = s.calls;
    r.colour = colour;
    r.view = s.views > 0;
    if (!s.panels.empty())
      r.panel = s.panels.back();
    else
      r.panel = {ClipBox.left, ClipBox.top, ClipBox.right, ClipBox.bottom};
    if (!s.captions.empty()) {
      r.item = true;
      r.button = s.captions.back();
    }
    s.records.push_back(std::move(r));
    s.open = true;
  }
  return s.records.back();
}

}  // namespace

bool enabled() {
  State& s = st();
  if (s.on < 0) {
    const char* f = std::getenv("DV_TEXTLOG");
    s.on = f && *f ? 1 : 0;
    if (s.on) {
      s.file = f;
      host::set_dump_listener(&on_dump);
    }
  }
  if (s.on == 1) {
    if (!s.probing && host::hooks().awaits_text) {
      s.probing = true;
      host::set_text_probe(&on_screen);
    }
    return true;
  }
  // A script that awaits a text: the records are kept without a file.
  if (host::hooks().awaits_text) {
    s.on = 1;
    return enabled();
  }
  return false;
}

void begin_call() {
  State& s = st();
  if (s.depth++ == 0) ++s.calls;
  close_record();
}

void end_call() {
  State& s = st();
  close_record();
  if (s.depth > 0) --s.depth;
}

void glyph(char ch, int colour) {
  Record& r = current(colour & 0xFF);
  r.text += (ch >= 32 && ch <= 126) ? ch : '?';
}

void cut() {
  if (st().open) st().records.back().cut = true;
}

void line_break() { close_record(); }

void pixel(int offset, uint8_t value, bool shade) {
  State& s = st();
  if (!s.open || offset < 0 || offset >= SCREEN_W * SCREEN_H) return;
  Record& r = s.records.back();
  const uint32_t o = static_cast<uint32_t>(offset);
  auto it = r.index.find(o);
  if (it != r.index.end()) {
    r.values[it->second] = value;
    r.shade[it->second] = r.shade[it->second] && shade;
    return;
  }
  r.index.emplace(o, static_cast<uint32_t>(r.offsets.size()));
  r.offsets.push_back(o);
  r.values.push_back(value);
  r.shade.push_back(shade ? 1 : 0);
}

void push_panel(int x0, int y0, int x1, int y1) { st().panels.push_back({x0, y0, x1, y1}); }
void pop_panel() {
  if (!st().panels.empty()) st().panels.pop_back();
}
void caption_begin(int button) { st().captions.push_back(button); }
void caption_end() {
  if (!st().captions.empty()) st().captions.pop_back();
}

int button(int x0, int y0, int x1, int y1) {
  if (!enabled()) return 0;
  State& s = st();
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, SCREEN_W);
  y1 = std::min(y1, SCREEN_H);
  if (x1 <= x0 || y1 <= y0) return 0;
  Button b;
  b.r = {x0, y0, x1, y1};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) b.face.push_back(BackBuffer[y * SCREEN_W + x]);
  for (auto it = s.buttons.begin(); it != s.buttons.end(); ++it) {
    if (it->r.x0 == x0 && it->r.y0 == y0 && it->r.x1 == x1 && it->r.y1 == y1) {
      b.serial = it->serial;
      s.buttons.erase(it);
      break;
    }
  }
  if (!b.serial) b.serial = ++s.serials;
  s.buttons.push_back(std::move(b));
  trim();
  return s.buttons.back().serial;
}

PanelScope::PanelScope(const MenuDesc& menu) : on_(enabled()) {
  if (!on_ || !menu.items || menu.count < 1) {
    on_ = false;
    return;
  }
  const MenuItem& f = menu.items[0];
  Rect r{f.x, f.y, f.x + f.width, f.y + f.height};
  for (int i = 1; i < menu.count; ++i) {
    const MenuItem& it = menu.items[i];
    if (it.width <= 0 || it.height <= 0) continue;
    r.x0 = std::min(r.x0, f.x + it.x);
    r.y0 = std::min(r.y0, f.y + it.y);
    r.x1 = std::max(r.x1, f.x + it.x + it.width);
    r.y1 = std::max(r.y1, f.y + it.y + it.height);
  }
  push_panel(r.x0, r.y0, r.x1, r.y1);
}
PanelScope::~PanelScope() {
  if (on_) pop_panel();
}

ItemScope::ItemScope(const MenuItem& f, const MenuItem& it, int i, int ox, int oy) : on_(enabled()) {
  if (!on_) return;
  int serial = 0;
  // A face only where one is drawn: a picture button without a picture for
  // its state (a hidden button, a grid cell under the card drawn on it)
  // shows what lies beneath.
  const bool face = (it.flags & MF_PRESSED) ? it.alt_picture != nullptr : it.kind != ITEM_PICTURE || it.picture;
  if (i > 0 && it.handler && it.kind != ITEM_TEXT && face && it.width > 0 && it.height > 0)
    serial = button(ox, oy, ox + it.width, oy + it.height);
  // A caption stays inside its item; the frame's, and that of an item
  // without a size, inside the frame.
  if (i > 0 && it.width > 0 && it.height > 0)
    push_panel(ox, oy, ox + it.width, oy + it.height);
  else
    push_panel(f.x, f.y, f.x + f.width, f.y + f.height);
  caption_begin(serial);
}
ItemScope::~ItemScope() {
  if (!on_) return;
  caption_end();
  pop_panel();
}

ViewScope::ViewScope() { ++st().views; }
ViewScope::~ViewScope() { --st().views; }

void reset() {
  State& s = st();
  const int on = s.on;
  const std::string file = s.file;
  s = State{};
  s.on = on;
  s.file = file;
}

}  // namespace dv::textlog

namespace dv::textlog {
void start(const char* file) {
  State& s = st();
  s = State{};
  s.on = 1;
  s.file = file;
  host::set_dump_listener(&on_dump);
}
void stop() {
  st() = State{};
  st().on = 0;
  host::set_dump_listener(nullptr);
  host::set_text_probe(nullptr);
}
}  // namespace dv::textlog

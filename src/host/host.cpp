/*
 * Owns the one backend in use and feeds it the test hooks read from the environment. Polling for
 * events hands out queued events first, then the script steps that are due, then a single Close at
 * the end tick, and last what the platform reports. Script, dumps and end tick share one clock,
 * which stands still while an await step holds. Each frame shown lets a waiting step look again
 * and writes the dumps that are due. select_backend() loads the hooks before it makes the backend,
 * and calling it again replaces both.
 */
#include "host/host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/backend_base.h"
#include "host/headless/headless.h"
#include "host/sdl/sdl_backend.h"

namespace host {

namespace {
std::unique_ptr<Backend> g_backend;
bool g_headless = false;
// Replaced as a whole by load_hooks_from_env; check_dumps then removes the dumps as they are
// taken.
TestHooks g_hooks;
DumpListener g_dump_listener = nullptr;
TextProbe g_text_probe = nullptr;

// Takes the whole string or nothing: trailing characters and overflow are refused, and out keeps
// its old value then. Base 0 reads prefixes too, so "0x1B" is 27 and "010" is 8.
bool parse_number(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || end == s.c_str() || *end != '\0') return false;
  out = v;
  return true;
}

void load_hooks_from_env() {
  // Starting from defaults keeps a second select_backend from inheriting the seed, script or dumps
  // of the first.
  g_hooks = TestHooks{};
  if (const char* s = std::getenv("DV_SEED")) {
    long long v;
    if (parse_number(s, v)) {
      g_hooks.have_seed = true;
      // The cast wraps to 32 bits, so a seed of -1 becomes 4294967295.
      g_hooks.seed = static_cast<uint32_t>(v);
    } else {
      std::fprintf(stderr, "DV_SEED: not a number: %s\n", s);
    }
  }
  if (const char* s = std::getenv("DV_TICKS")) {
    long long v;
    if (parse_number(s, v) && v >= 0) {
      g_hooks.end_tick = v;
    } else {
      std::fprintf(stderr, "DV_TICKS: not a tick count: %s\n", s);
    }
  }
  if (const char* s = std::getenv("DV_SCRIPT")) {
    std::ifstream in(s);
    if (!in) {
      std::fprintf(stderr, "DV_SCRIPT: cannot open %s\n", s);
    } else {
      std::stringstream ss;
      ss << in.rdbuf();
      std::string err;
      if (!parse_script(ss.str(), g_hooks.script, err)) std::fprintf(stderr, "DV_SCRIPT: %s\n", err.c_str());
      for (const auto& step : g_hooks.script) g_hooks.awaits_text = g_hooks.awaits_text || !step.await.empty();
    }
  }
  if (const char* s = std::getenv("DV_VIEWER")) g_hooks.viewer_file = s;
  if (const char* s = std::getenv("DV_AVATARS")) g_hooks.avatars_file = s;
  if (const char* s = std::getenv("DV_DUMP")) {
    if (!parse_dumps(s, g_hooks.dumps)) std::fprintf(stderr, "DV_DUMP: expected TICK:file[,TICK:file...]: %s\n", s);
  }
}
}  // namespace

Backend& backend() {
  // A caller that comes before select_backend gets the headless backend unless there is already
  // one, so first use never opens a window by itself.
  if (!g_backend) select_backend(true);
  return *g_backend;
}

bool is_headless() { return g_headless; }
TestHooks& hooks() { return g_hooks; }
void set_dump_listener(DumpListener listener) { g_dump_listener = listener; }
DumpListener dump_listener() { return g_dump_listener; }
void set_text_probe(TextProbe probe) { g_text_probe = probe; }

void select_backend(bool want_headless) {
  load_hooks_from_env();
  const char* env = std::getenv("DV_HEADLESS");
  // Unset, empty and "0" leave the caller's choice alone; the variable can ask for headless but
  // cannot turn it off.
  if (env && std::strcmp(env, "0") != 0 && *env) want_headless = true;
  // The old backend is destroyed before the next is made, so references obtained from backend()
  // earlier end here.
  g_backend.reset();
  if (!want_headless) {
    g_backend = make_sdl_backend();
    if (!g_backend) std::fprintf(stderr, "No display could be opened; running headless.\n");
  }
  if (!g_backend) {
    auto headless = std::make_unique<HeadlessBackend>();
    // DV_REALTIME=1: the headless run keeps the machine's clock, so that
    // scripted programs meet other processes in time.
    if (const char* rt = std::getenv("DV_REALTIME"); rt && *rt && std::strcmp(rt, "0") != 0)
      headless->set_real_time(true);
    g_backend = std::move(headless);
    g_headless = true;
  } else {
    g_headless = false;
  }
}

// Each line becomes one step, or two for a click (press and release). out is emptied first and
// sorted only once the last line has parsed, so callers should use it in order only after a true
// result.
bool parse_script(const std::string& text, std::vector<TestHooks::Scripted>& out, std::string& err) {
  std::istringstream in(text);
  std::string line;
  int lineno = 0;
  out.clear();
  while (std::getline(in, line)) {
    ++lineno;
    auto hash = line.find('#');
    // The cut comes before the line is split, so an await text or a file path cannot contain '#'.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string tick_s, kind, a_s, b_s, hold_s, extra;
    if (!(ls >> tick_s)) continue;  // blank line
    ls >> kind;
    long long tick, a = 0, b = 0;
    auto bad = [&](const char* why) {
      err = "line " + std::to_string(lineno) + ": " + why;
      return false;
    };
    if (!parse_number(tick_s, tick) || tick < 0 || tick > 0x7FFFFFFF) return bad("bad tick");
    if (kind == "await" || kind == "awaitfile") {
      // The rest of the line is the text (or the file's path), after an
      // optional "within TICKS" and, for a text, an optional "gone" (held
      // until no such text shows).
      // Takes the next word when it is `w`, else leaves the line as it was.
      auto take = [&ls](const char* w) {
        const auto at = ls.tellg();
        std::string word;
        if (ls >> word && word == w) return true;
        // A read that ran into the end of the line leaves the stream failed, and seekg does
        // nothing on a failed stream, so the state is cleared first.
        ls.clear();
        ls.seekg(at);
        return false;
      };
      std::string text;
      long long limit = kAwaitTicks;
      if (take("within")) {
        std::string n;
        if (!(ls >> n) || !parse_number(n, limit) || limit < 1 || limit > 10000000) return bad("bad await limit");
      }
      const bool file = kind == "awaitfile";
      const bool gone = !file && take("gone");
      std::getline(ls, text);
      // Only the ends are trimmed, which also drops the carriage return of a Windows line end;
      // spaces inside the text stay as written.
      const auto first = text.find_first_not_of(" \t\r"), last = text.find_last_not_of(" \t\r");
      if (first == std::string::npos) return bad(file ? "awaitfile needs a path" : "await needs a text");
      Event none{};
      out.push_back({static_cast<uint32_t>(tick), none, text.substr(first, last + 1 - first),
                     static_cast<uint32_t>(limit), gone, file});
      continue;
    }
    // Words that are absent stay empty strings, which lets the checks below tell a missing
    // argument from a zero.
    ls >> a_s >> b_s >> hold_s >> extra;
    Event ev;
    int nargs = 0;
    if (kind == "key") {
      ev.type = EventType::KeyDown;
      nargs = 1;
    } else if (kind == "keyup") {
      ev.type = EventType::KeyUp;
      nargs = 1;
    } else if (kind == "char") {
      ev.type = EventType::Char;
      nargs = 1;
    } else if (kind == "click") {
      ev.type = EventType::LButtonDown;
      nargs = 2;
    } else if (kind == "rclick") {
      ev.type = EventType::RButtonDown;
      nargs = 2;
    } else if (kind == "move") {
      ev.type = EventType::MouseMove;
      nargs = 2;
    } else if (kind == "activate") {
      ev.type = EventType::Activate;
      nargs = 1;
    } else if (kind == "close") {
      ev.type = EventType::Close;
      nargs = 0;
    } else
      return bad("unknown event kind");
    if (nargs >= 1 && !parse_number(a_s, a)) return bad("bad first argument");
    if (nargs >= 2 && !parse_number(b_s, b)) return bad("bad second argument");
    if (nargs == 1 && (a < 0 || a > 255)) return bad("code out of range 0..255");
    if (kind == "activate" && a > 1) return bad("activate takes 1 (in front) or 0 (behind another window)");
    if (nargs == 2 && (a < 0 || a >= kScreenW || b < 0 || b >= kScreenH)) return bad("position outside 640 x 480");
    // A click is a press and a release; an optional last number holds the
    // button that many ticks. A left click is released on the next tick; a
    // right click at once, as a quick click in the window reaches the game
    // (both messages before the next frame), unless it is held. On the
    // machine's clock the frames pace them too (see poll_event).
    const bool is_click = kind == "click" || kind == "rclick";
    long long hold = kind == "click" ? 1 : 0;
    // The third number belongs to clicks alone: "10 click 5 6 3" presses at tick 10 and releases
    // at tick 13, and without the 3 the release comes at tick 11.
    if (!hold_s.empty() && (!is_click || !parse_number(hold_s, hold) || hold < 0 || hold > 100000))
      return bad(is_click ? "bad hold ticks" : "too many arguments");
    if (!extra.empty() || (!is_click && !b_s.empty() && nargs < 2) || (nargs == 0 && !a_s.empty()))
      return bad("too many arguments");
    ev.a = static_cast<int32_t>(a);
    ev.b = static_cast<int32_t>(b);
    out.push_back({static_cast<uint32_t>(tick), ev});
    if (is_click)
      out.push_back({static_cast<uint32_t>(tick + hold),
                     {kind == "click" ? EventType::LButtonUp : EventType::RButtonUp, ev.a, ev.b}});
  }
  // The sort must be stable: an unheld right click has its press and release on the same tick, and
  // they have to stay in that order. script_ticks and poll_event rely on rising ticks.
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.tick < y.tick; });
  return true;
}

// Reads items such as "5:a.pcx,9:b.pcx". The first colon ends the tick, so a path may hold further
// colons but no comma. An empty list counts as malformed.
bool parse_dumps(const std::string& text, std::vector<TestHooks::Dump>& out) {
  out.clear();
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    auto colon = item.find(':');
    if (colon == std::string::npos) return false;
    long long tick;
    if (!parse_number(item.substr(0, colon), tick) || tick < 0) return false;
    std::string file = item.substr(colon + 1);
    if (file.empty()) return false;
    out.push_back({static_cast<uint32_t>(tick), file});
  }
  return !out.empty();
}

std::vector<uint8_t> encode_pcx8(const uint8_t* pixels, int w, int h, int pitch, const Rgb* palette, PcxStyle style) {
  std::vector<uint8_t> out;
  // The largest width is 0xFFFE because the even line length has to fit in 16 bits; 0xFFFF would
  // round up to 0x10000. A refused size gives an empty result, which write_pcx8 takes as failure.
  if (w <= 0 || h <= 0 || w > 0xFFFE || h > 0xFFFF) return out;
  // Room for the worst case: the 128-byte header, two bytes for each pixel, and 769 for the marker
  // byte with 256 colours of three bytes.
  out.reserve(128 + static_cast<size_t>(w + 1) * h * 2 + 769);
  // A width of 5 gives 6 bytes, a width of 6 stays 6.
  const int bpl = (w + 1) & ~1;  // bytes per line are even
  uint8_t hdr[128] = {};
  auto put16 = [&](int off, int v) {
    hdr[off] = static_cast<uint8_t>(v & 0xFF);
    hdr[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  const bool literal = style == PcxStyle::Literal;
  hdr[0] = 10;  // manufacturer
  hdr[1] = 5;   // version
  hdr[2] = 1;   // run-length encoding
  hdr[3] = 8;   // bits per pixel
  put16(8, (literal ? bpl : w) - 1);
  put16(10, h - 1);
  put16(12, literal ? 320 : 72);
  put16(14, literal ? 200 : 72);
  if (literal) {
    // The 16 EGA colours.
    static const uint8_t ega[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                       {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                       {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                       {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) hdr[16 + i * 3 + c] = ega[i][c];
  }
  hdr[65] = 1;  // planes
  put16(66, bpl);
  if (!literal) put16(68, 1);
  out.insert(out.end(), hdr, hdr + 128);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
    // The pad position past an odd width reads as 0 instead of touching memory beyond the row.
    auto px = [&](int x) -> uint8_t { return x < w ? row[x] : 0; };
    int x = 0;
    while (x < bpl) {
      uint8_t v = px(x);
      int run = 1;
      // A run stops at 63, the most the count's low six bits can hold, and at the end of the row,
      // so that each row decodes on its own.
      if (!literal)
        while (x + run < bpl && run < 63 && px(x + run) == v) ++run;
      // A byte with its two top bits set is read as a count, so a pixel of 192 or more needs a
      // count even when single: 200 is written as 0xC1, 200. Five pixels of 7 become 0xC5, 7, and
      // a single 7 stays one byte.
      if (run > 1 || v > 191) out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(v);
      x += run;
    }
  }
  out.push_back(12);
  for (int i = 0; i < 256; ++i) {
    out.push_back(palette[i].r);
    out.push_back(palette[i].g);
    out.push_back(palette[i].b);
  }
  return out;
}

bool write_pcx8(const std::string& path, const uint8_t* pixels, int w, int h, int pitch, const Rgb* palette,
                PcxStyle style) {
  std::vector<uint8_t> out = encode_pcx8(pixels, w, h, pitch, palette, style);
  if (out.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only now.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// ---- BackendBase ----

uint32_t BackendBase::ticks_since_start() { return tick_count() / kTickMs - start_tick_; }

// Script time is real ticks less held_. If an await at tick 10 is answered at real tick 25, held_
// is 15 and real tick 30 reads as 15.
uint32_t BackendBase::script_ticks() {
  if (waiting_) return wait_tick_;
  const uint32_t t = ticks_since_start() - held_;
  // The clock stops at an await step not yet answered, whether or not the
  // events before it were taken yet.
  const TestHooks& h = hooks();
  // The search starts at the next step because earlier awaits are already answered; with ticks
  // rising, the first await found is the earliest. Without this cap a late poll would let dumps
  // and the end tick run past a step that has yet to be met.
  if (h.awaits_text)
    for (size_t i = next_script_; i < h.script.size() && h.script[i].tick < t; ++i)
      if (!h.script[i].await.empty()) return h.script[i].tick;
  return t;
}

uint32_t hook_ticks() {
  auto* b = dynamic_cast<BackendBase*>(&backend());
  return b ? b->script_ticks() : 0;
}

void note_click_frame(int buttons) {
  if (auto* b = dynamic_cast<BackendBase*>(&backend())) b->note_click_frame(buttons);
}

// Called from poll_event on each poll while the step is next in line. The first call notes when
// the wait began; true releases the script, false holds it, and running out of time ends the
// process.
bool BackendBase::await_text(const TestHooks::Scripted& step) {
  const uint32_t now = ticks_since_start();
  if (!waiting_) {
    waiting_ = true;
    wait_tick_ = step.tick;
    wait_from_ = now;
    // The frame already on display counts too, so a text that was drawn before the wait began is
    // found without a new frame.
    fresh_frame_ = true;
  }
  if (step.await_file) {
    // Another program's file: looked for at every poll.
    struct stat st;
    if (::stat(step.await.c_str(), &st) == 0) {
      waiting_ = false;
      // Assigned, not added, since it already covers earlier waits: after 15 held ticks, an await
      // at script tick 20 answered at real tick 40 gives 20 in total.
      held_ = now - wait_tick_;
      return true;
    }
  } else if (fresh_frame_) {
    // Each frame is searched once; frame_shown sets the flag again for the next one.
    fresh_frame_ = false;
    // Alternatives are separated by '|'.
    bool shown = false;
    // For "Yes|No" the passes take "Yes" from 0 and "No" from 4, then from is 7, past the size of
    // 6, and the loop ends. Empty alternatives are skipped. Without a probe no pass is made, and
    // the step can only run into its limit.
    for (size_t from = 0; g_text_probe && from <= step.await.size() && !shown;) {
      const size_t bar = std::min(step.await.find('|', from), step.await.size());
      const std::string one = step.await.substr(from, bar - from);
      shown = !one.empty() && g_text_probe(one, frame_.data());
      from = bar + 1;
    }
    // A plain await needs the text shown, a "gone" one needs it absent; comparing the two flags
    // covers both.
    if (g_text_probe && shown != step.await_gone) {
      waiting_ = false;
      held_ = now - wait_tick_;
      return true;
    }
  }
  // Counted in real ticks, because script time stands still here. A wait begun at 50 with a limit
  // of 100 ends the run at 151, and an answer found on that same poll still wins.
  if (now - wait_from_ > step.await_limit) {
    // The screen it ended on is kept beside the other dumps (and its texts
    // in the text log), so that a failed meeting shows where it stood.
    const bool written = dump_frame("await-failed.pcx", step.tick);
    if (step.await_file)
      std::fprintf(stderr, "DV_SCRIPT: the await at tick %u found no file \"%s\" within %u ticks%s\n", step.tick,
                   step.await.c_str(), step.await_limit, written ? " (the screen: await-failed.pcx)" : "");
    else
      std::fprintf(stderr, "DV_SCRIPT: the await at tick %u %s \"%s\" on the screen within %u ticks%s\n", step.tick,
                   step.await_gone ? "still found" : "found no", step.await.c_str(), step.await_limit,
                   written ? " (the screen: await-failed.pcx)" : "");
    // _Exit runs no destructors or exit handlers and need not flush open streams, so they are
    // flushed by hand to keep the message and logs.
    std::fflush(nullptr);
    std::_Exit(kAwaitFailed);
  }
  return false;
}

bool BackendBase::poll_event(Event& ev) {
  if (!queued_.empty()) {
    ev = queued_.front();
    queued_.pop_front();
    track_mouse(ev);
    return true;
  }
  const TestHooks& h = hooks();
  // The clock is read anew on each pass, because an await answered below changes held_ and with it
  // which steps are due.
  while (next_script_ < h.script.size() && h.script[next_script_].tick <= script_ticks()) {
    const TestHooks::Scripted& step = h.script[next_script_];
    if (step.await.empty()) {
      const bool press = step.ev.type == EventType::LButtonDown || step.ev.type == EventType::RButtonDown;
      const bool paced = on_machine_clock();
      // On the machine's clock ticks can pass with no frame between them. Holding the release
      // until a frame has been shown since the press keeps the button down for a game that samples
      // it once a frame.
      if (paced && step.ev.type == EventType::LButtonUp && press_unseen_) break;
      if (paced && press && !up_seen_) {
        const uint32_t now = ticks_since_start();
        if (!press_waiting_) {
          press_waiting_ = true;
          press_wait_from_ = now;
        }
        // The next press waits for up_seen_, but no longer than kPressWaitTicks from the first
        // try, so the script cannot stall here for good.
        if (now - press_wait_from_ < kPressWaitTicks) break;
      }
      ev = step.ev;
      ++next_script_;
      if (press) {
        press_waiting_ = false;
        up_seen_ = false;
        // Only a left press arms the hold on the release; a right click's release may follow at
        // once.
        press_unseen_ = ev.type == EventType::LButtonDown;
      }
      track_mouse(ev);
      return true;
    }
    // An unanswered step stops the script, not the polling: the end tick and the platform's events
    // are still looked at below.
    if (!await_text(step)) break;
    ++next_script_;
  }
  const uint32_t now = script_ticks();
  // A negative end_tick means no end and is tested before the cast, which would turn it into a
  // huge number. end_sent_ limits this to one Close.
  if (h.end_tick >= 0 && !end_sent_ && now >= static_cast<uint64_t>(h.end_tick)) {
    end_sent_ = true;
    ev = Event{EventType::Close, 0, 0};
    return true;
  }
  if (!poll_platform_event(ev)) return false;
  track_mouse(ev);
  return true;
}

void BackendBase::track_mouse(const Event& ev) {
  switch (ev.type) {
    case EventType::MouseMove:
    case EventType::LButtonDown:
    case EventType::LButtonUp:
    case EventType::RButtonDown:
    case EventType::RButtonUp:
      mouse_x_ = ev.a;
      mouse_y_ = ev.b;
      break;
    // Other events carry codes in a, such as a key, which must not be taken for a position.
    default: return;
  }
  if (ev.type == EventType::LButtonDown) buttons_ |= 1;
  if (ev.type == EventType::LButtonUp) buttons_ &= ~1;
  if (ev.type == EventType::RButtonDown) buttons_ |= 2;
  if (ev.type == EventType::RButtonUp) buttons_ &= ~2;
}

// Common end of present and present_rect, reached once frame_ holds the new picture. It reopens
// the text search and lets a held left release go.
void BackendBase::frame_shown() {
  fresh_frame_ = true;
  press_unseen_ = false;
  check_dumps();
  show_frame();
}

void BackendBase::present(const uint8_t* pixels) {
  // The copy lets later dumps, text searches and partial updates work from the last frame after
  // the caller has changed its buffer.
  std::memcpy(frame_.data(), pixels, frame_.size());
  frame_shown();
}

// pixels is the whole 640-wide image, not just the rectangle, so source and target use the same
// offsets. Clipping x = -10, w = 30 gives x = 0, w = 20. A rectangle with nothing left is no
// frame: it triggers no dump and no text search.
void BackendBase::present_rect(const uint8_t* pixels, int x, int y, int w, int h) {
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x + w > kScreenW) w = kScreenW - x;
  if (y + h > kScreenH) h = kScreenH - y;
  if (w <= 0 || h <= 0) return;
  for (int row = y; row < y + h; ++row)
    std::memcpy(frame_.data() + row * kScreenW + x, pixels + row * kScreenW + x, static_cast<size_t>(w));
  frame_shown();
}

void BackendBase::set_palette(const Rgb* colours, int first, int count) {
  if (first < 0) {
    count += first;
    // first is negative here, so this moves the pointer forward past the entries cut off: first =
    // -2, count = 10 leaves 8 colours, read from colours[2] on.
    colours -= first;
    first = 0;
  }
  if (first + count > 256) count = 256 - first;
  for (int i = 0; i < count; ++i) palette_[first + i] = colours[i];
  show_palette();
}

int Backend::open_cd_audio(const std::string& cd_folder) {
  if (cd_folder.empty()) return kCdNoDevice;
  struct stat st;
  if (::stat(cd_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kCdNoDevice;
  return 0;
}

bool BackendBase::dump_frame(const std::string& file, uint32_t tick) {
  const bool written = write_pcx8(file, frame_.data(), kScreenW, kScreenH, kScreenW, palette_.data());
  // The listener is told even when the file could not be written; only the return value carries
  // that.
  if (DumpListener l = dump_listener()) l(file, tick, frame_.data(), palette_.data());
  return written;
}

// Writes a dump at the first frame on or after its tick: with frames at 9 and 13, dumps asked for
// at 10 and 12 both show the frame of 13. An entry is dropped after one try, even a failed one.
// Listeners run inside this loop, so they must not change hooks().dumps.
void BackendBase::check_dumps() {
  auto& dumps = hooks().dumps;
  const uint32_t now = script_ticks();
  for (auto it = dumps.begin(); it != dumps.end();) {
    if (it->tick <= now) {
      if (!dump_frame(it->file, it->tick)) std::fprintf(stderr, "DV_DUMP: cannot write %s\n", it->file.c_str());
      it = dumps.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace host

#include "ui/flc_player.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/host.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/resfile.h"
#include "platform/timers.h"
#include "platform/services/sound.h"

FlcCue FlcCues[MAX_FLC_CUES] = {};
int32_t iFlcCueCount = 0;
int32_t FlcFrameTicks = 2;

namespace {

// A movie frame chunk larger than this ends the movie.
constexpr int32_t kMaxMovieFrame = 1000000;
// Frame bitmaps beyond this many pixels count as a shortage of memory.
constexpr size_t kMaxBitmapPixels = size_t(4) << 20;
// The movie's place on the 640 x 480 screen.
constexpr int kMovieX = 80;
constexpr int kMovieY = 60;
constexpr int32_t kCueVolume = -12;

// True once the clock has reached the tick (wrap-safe).
bool reached(uint32_t tick) { return static_cast<int32_t>(get_ticks() - tick) >= 0; }

// Mouse buttons already held when the movie began (the click that started
// it): polling ignores them until they are let go, or that click would end
// the movie it started.
int g_held_at_start = 0;

// Polls the buttons held now: a button pressed since the movie began sets
// the button word.
void poll_new_buttons() {
  g_held_at_start &= host::backend().mouse_buttons();
  if (g_held_at_start) return;
  poll_mouse_buttons();
}

// A key or a button press aborts: the button word is cleared, or the keys.
// The release of a key pressed before the movie (the key that ended a
// title's wait) is no press: it would end the movie it started.
bool take_abort_input() {
  if (iMouseButton) {
    iMouseButton = 0;
    return true;
  }
  if (fKeyEvent) {
    bool pressed = false;
    for (int vk = 1; vk < 256 && !pressed; ++vk)
      if (KeyTable[vk] & 0x3F) pressed = true;
    clear_keys();
    return pressed;
  }
  return false;
}

// Waits until the tick, servicing the timers and handling window messages.
// Returns -1 when the wait ran out, 1 when the program is quitting, 0 when a
// key or a click ended it.
int interruptible_wait(uint32_t until) {
  for (;;) {
    service_timers();
    pump_all_messages();
    if (fQuitting) return 1;
    if (take_abort_input()) return 0;
    if (reached(until)) return -1;
    host::backend().idle();
  }
}

// The streaming side of the movie player: the header, then one frame chunk
// at a time.
class MovieReader {
 public:
  ~MovieReader() { close(); }
  bool open(const char* name) {
    file_ = dv::open_movie_file(name);
    if (!file_) return false;
    uint8_t head[FLC_HEADER_SIZE];
    if (std::fread(head, 1, sizeof head, file_) != sizeof head || !parse_flc_header(head, header_) ||
        std::fseek(file_, static_cast<long>(header_.firstFrame), SEEK_SET) != 0) {
      close();
      return false;
    }
    return true;
  }
  const FlcHeader& header() const { return header_; }
  // Reads the next frame chunk. False at the end: after the frame before the
  // header's last, or at a short, too small or too large frame.
  bool next(std::vector<uint8_t>& chunk) {
    if (!file_) return false;
    uint8_t head[FLC_FRAME_HEADER_SIZE];
    if (std::fread(head, 1, sizeof head, file_) != sizeof head) return close();
    const int32_t size = static_cast<int32_t>(dv::get_le32(head));
    if (size < static_cast<int32_t>(FLC_FRAME_HEADER_SIZE) || size > kMaxMovieFrame) return close();
    chunk.resize(static_cast<size_t>(size));
    std::memcpy(chunk.data(), head, sizeof head);
    const size_t rest = chunk.size() - sizeof head;
    if (std::fread(chunk.data() + sizeof head, 1, rest, file_) != rest) return close();
    if (++count_ == static_cast<int>(header_.frames) - 1) return close();
    return true;
  }

 private:
  bool close() {
    if (file_) CachedFclose(file_);
    file_ = nullptr;
    return false;
  }
  FILE* file_ = nullptr;
  FlcHeader header_;
  int count_ = 0;
};

// A frame bitmap for a header, or false when its size is refused.
bool make_bitmap(const FlcHeader& h, std::vector<uint8_t>& bitmap) {
  const size_t pixels = size_t(h.width) * h.height;
  if (pixels == 0 || pixels > kMaxBitmapPixels) return false;
  try {
    bitmap.assign(pixels, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

namespace dv {

FILE* open_movie_file(const char* name) { return name ? CachedFopen(name, "rb") : nullptr; }

void draw_flc_bitmap(int x, int y, const uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  // A picture crossing the right or bottom edge ends one column or row
  // short of it.
  const int right = x + width > SCREEN_W ? SCREEN_W - 1 : x + width;
  const int bottom = y + height > SCREEN_H ? SCREEN_H - 1 : y + height;
  const int left = std::max(x, 0), top = std::max(y, 0);
  if (right <= left) return;
  const size_t n = static_cast<size_t>(right - left);
  for (int sy = top; sy < bottom; ++sy) {
    const uint8_t* src = pixels + size_t(sy - y) * width + (left - x);
    uint8_t* dst = BackBuffer + sy * SCREEN_W + left;
    size_t i = 0;
    // Eight pixels at a time where none of them is colour 0.
    for (; i + 8 <= n; i += 8) {
      uint64_t v;
      std::memcpy(&v, src + i, 8);
      if (((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) == 0) {
        std::memcpy(dst + i, src + i, 8);
      } else {
        for (size_t j = i; j < i + 8; ++j)
          if (src[j]) dst[j] = src[j];
      }
    }
    for (; i < n; ++i)
      if (src[i]) dst[i] = src[i];
  }
}

}  // namespace dv

void ClearFlcCues() {
  for (auto& c : FlcCues) c = {-1, -1};
  iFlcCueCount = 0;
}

void AddFlcCue(int32_t frame, int32_t value) {
  if (iFlcCueCount < 0 || iFlcCueCount >= MAX_FLC_CUES) return;
  FlcCues[iFlcCueCount++] = {frame, value};
}

int PlayFlcMovie(const char* name, int32_t hold) {
  iFlcCueCount = 0;
  fKeyEvent = 0;
  iMouseButton = 0;
  g_held_at_start = host::backend().mouse_buttons();

  MovieReader reader;
  if (!reader.open(name)) return 1;
  const FlcHeader& h = reader.header();
  std::vector<uint8_t> bitmap;
  if (!make_bitmap(h, bitmap)) return 1;
  FlcDecodeState state;
  state.width = h.width;
  state.height = h.height;
  state.frameBitmap = bitmap;

  std::vector<uint8_t> chunk;
  for (int32_t frame = 0;; ++frame) {
    uint32_t deadline = get_ticks() + static_cast<uint32_t>(FlcFrameTicks);
    if (!reader.next(chunk)) break;
    decode_flc_chunk(state, chunk);
    service_timers();
    dv::draw_flc_bitmap(kMovieX, kMovieY, bitmap.data(), h.width, h.height);
    service_timers();
    present_frame();
    BeginFrame();

    while (iFlcCueCount >= 0 && iFlcCueCount < MAX_FLC_CUES && FlcCues[iFlcCueCount].frame == frame) {
      const int32_t value = FlcCues[iFlcCueCount].value;
      if (value >= 0) {
        sound().play(value, 0, kCueVolume);
      } else {
        deadline = get_ticks() + (0u - static_cast<uint32_t>(value));
        const int r = interruptible_wait(deadline);
        if (r >= 0) return r;
      }
      ++iFlcCueCount;
    }

    pump_all_messages();
    if (fQuitting) return 1;
    poll_new_buttons();
    if (take_abort_input()) return 0;
    while (!reached(deadline)) {
      service_timers();
      host::backend().idle();
    }
  }

  // The end: the last frame stays for the hold time.
  const int64_t hold_ticks = std::clamp<int64_t>(int64_t(hold) * 91 / 5, 0, INT32_MAX);
  const int r = interruptible_wait(get_ticks() + static_cast<uint32_t>(hold_ticks));
  return r == 0 ? 0 : 1;
}

// ---- FlcAnimation ----

namespace {
// A resource locked while an operation works on it, then given back the lock
// bit it had.
class LockedResource {
 public:
  explicit LockedResource(MemHandle h) : h_(h) {
    if (h_ < 0 || !MemDeref(h_)) return;  // loads it when it was purged
    was_locked_ = (MemGetAttr(h_) & MEM_LOCKED) != 0;
    MemSetAttr(h_, MEM_LOCKED, MEM_LOCKED);
    held_ = true;
    if (const auto* p = static_cast<const uint8_t*>(MemDeref(h_))) bytes_ = {p, static_cast<size_t>(MemSize(h_))};
  }
  ~LockedResource() {
    if (held_) MemSetAttr(h_, MEM_LOCKED, was_locked_ ? MEM_LOCKED : 0);
  }
  LockedResource(const LockedResource&) = delete;
  LockedResource& operator=(const LockedResource&) = delete;
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  MemHandle h_;
  bool was_locked_ = false;
  bool held_ = false;
  std::span<const uint8_t> bytes_;
};
}  // namespace

int FlcAnimation::Open(const char* name, int x, int y) {
  service_timers();
  Close();
  if (!name || std::strlen(name) >= sizeof name_) return -1;
  // The whole file as one block, from an archive or a loose file.
  const ResHandle res = GetResource(name);
  if (res < 0) return -3;
  FlcHeader h;
  {
    LockedResource flc(res);
    if (!parse_flc_header(flc.bytes(), h) || h.width == 0 || h.height == 0) {
      MemRelease(res);
      return -3;
    }
  }
  std::vector<uint8_t> bitmap;
  if (!make_bitmap(h, bitmap)) {
    MemRelease(res);
    return -4;
  }
  std::strcpy(name_, name);
  res_ = res;
  bitmap_ = std::move(bitmap);
  firstFrame_ = h.firstFrame;
  state_.width = h.width;
  state_.height = h.height;
  state_.frameBitmap = bitmap_;
  frameCount_ = static_cast<uint8_t>(h.frames);
  restart();
  x_ = static_cast<int16_t>(x);
  y_ = static_cast<int16_t>(y);
  open_ = true;
  return 0;
}

void FlcAnimation::Close() {
  if (res_ >= 0) MemRelease(res_);
  res_ = -1;
  bitmap_.clear();
  bitmap_.shrink_to_fit();
  state_ = FlcDecodeState{};
  name_[0] = '\0';
  decoded_ = -1;
  x_ = y_ = 0;
  frameNumber_ = frameCount_ = 0;
  open_ = false;
}

void FlcAnimation::restart() {
  state_.frameOffset = firstFrame_;
  frameNumber_ = 0;
  decoded_ = -1;
}

bool FlcAnimation::decode_next(std::span<const uint8_t> flc) {
  if (flc.empty() || decode_flc_frame(state_, flc) != 0) return false;
  ++decoded_;
  return true;
}

void FlcAnimation::stop_damaged() {
  LogLineF("The animation \"%s\" stops: its frame %d cannot be decoded", name_, decoded_ + 1);
  Close();
}

void FlcAnimation::decode_to(int want, bool service) {
  bool decoded = true;
  {
    LockedResource flc(res_);
    if (want < decoded_) restart();
    frameNumber_ = static_cast<uint8_t>(want);
    while (decoded_ < want) {
      if (service) service_timers();
      if (!(decoded = decode_next(flc.bytes()))) break;
    }
  }
  if (!decoded) stop_damaged();
}

void FlcAnimation::SetFrame(int n) {
  if (!open_ || n < 0 || n >= frameCount_) return;
  decode_to(n, true);
}

int FlcAnimation::NextFrame() {
  if (!open_) return -1;
  ++frameNumber_;
  if (frameNumber_ == frameCount_) {
    restart();
    bool decoded;
    {
      LockedResource flc(res_);
      decoded = decode_next(flc.bytes());
    }
    if (!decoded) {
      stop_damaged();
      return -1;
    }
  }
  return frameNumber_;
}

void FlcAnimation::Draw(int x, int y) {
  if (!open_) return;
  if (decoded_ != frameNumber_) decode_to(frameNumber_, false);
  if (x == -1) x = x_;
  if (y == -1) y = y_;
  dv::draw_flc_bitmap(x, y, bitmap_.data(), state_.width, state_.height);
}

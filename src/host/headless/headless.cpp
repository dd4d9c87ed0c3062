/*
 * Runs the program without a display, on a virtual clock or, in real-time mode, on the machine's
 * clock shifted by an offset. idle and set_time_ms move the virtual clock through move_clock,
 * which takes forward moves through the audio device so that sound and timers keep step with it.
 * Display, CD and message box requests are answered from stored settings, and message boxes are
 * also recorded.
 */
#include "host/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace host {

namespace {
// A start value well away from zero, so code that treats 0 as "unset" or
// forgets the wrap shows its fault in tests that move the clock near it.
constexpr uint32_t kVirtualStartMs = 0x00A00000u;

uint32_t steady_ms() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Only a whole positive number counts: "64" gives 67108864 bytes, while "64MB" or "0" falls back
// to the default.
uint64_t memory_from_env(uint64_t dflt) {
  if (const char* s = std::getenv("DV_MEMORY_MB")) {
    char* end;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (end != s && *end == '\0' && v > 0) return v * 1024ull * 1024ull;
  }
  return dflt;
}
}  // namespace

HeadlessBackend::HeadlessBackend() : now_ms_(kVirtualStartMs), memory_(memory_from_env(256ull << 20)) {
  // Reads tick_count, so now_ms_ must already hold its start value; the audio device then begins
  // at the same time.
  start_clock();
  audio_ = std::make_unique<HeadlessAudio>(*this, now_ms_);
  // A recording that cannot be made is told; the run goes on without it.
  const char* a = std::getenv("DV_AUDIO");
  if (a && *a && std::strcmp(a, "none") != 0 && !audio_->record_to(a))
    std::fprintf(stderr, "DV_AUDIO: %s; the run is not recorded\n", audio_->recording_error().c_str());
}

HeadlessBackend::~HeadlessBackend() {
  // Closed while the backend is still whole, since the device was given a reference to it.
  audio_->close();
  if (!audio_->stop_recording())
    std::fprintf(stderr, "DV_AUDIO: %s; the recording is incomplete\n", audio_->recording_error().c_str());
}

int HeadlessBackend::audio_device_count() {
  const char* a = std::getenv("DV_AUDIO");
  // The same test as audio_disabled, so a count of 0 goes with a null audio_device.
  return a && std::strcmp(a, "none") == 0 ? 0 : 1;
}

void HeadlessBackend::move_clock(uint32_t to) {
  // The signed difference survives the wrap: from 0xFFFFFFF0 to 0x10 is 32 ms forward. A move
  // back, or none, sets the clock without advancing the audio.
  if (int32_t(to - now_ms_) <= 0) {
    now_ms_ = to;
    return;
  }
  // The setter lets the clock stand at times on the way while the move is still going on.
  audio_->advance(now_ms_, to, [this](uint32_t t) { now_ms_ = t; });
}

void HeadlessBackend::set_time_ms(uint32_t ms) { move_clock(ms); }

uint32_t HeadlessBackend::tick_count() {
  if (real_time_) return steady_ms() + real_offset_;
  return now_ms_;
}

void HeadlessBackend::idle() {
  if (real_time_) {
    // On the machine's clock: sleep to the next tick boundary.
    const uint32_t now = tick_count();
    // At 100 ms with 55 ms ticks, 10 ms are left; exactly on a boundary it sleeps a whole tick.
    const uint32_t left = kTickMs - now % kTickMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(left));
    return;
  }
  // While the count lasts, each idle takes a step of slow_ms_ instead of going to the next tick.
  if (slow_count_ > 0) {
    --slow_count_;
    move_clock(now_ms_ + slow_ms_);
    return;
  }
  // Jump to the next tick boundary of get_ticks() = ms / 55.
  uint32_t next = (now_ms_ / kTickMs + 1) * kTickMs;
  // Normally 120 goes to 165, and 110 also to 165, so a loop that idles always gets on.
  if (next < now_ms_) next = 0;  // past the wrap the next boundary is 0
  move_clock(next);
}

void HeadlessBackend::set_real_time(bool on) {
  // Repeating the current mode must not recompute the offset, as now_ms_ is stale in real time.
  if (on == real_time_) return;
  if (on)
    real_offset_ = now_ms_ - steady_ms();
  else
    now_ms_ = tick_count();
  // Changed last, because tick_count above must still answer in the old mode; that way the time
  // carries on without a jump.
  real_time_ = on;
}

bool HeadlessBackend::set_fullscreen(bool on) {
  if (on && fullscreen_refused_) return false;
  fullscreen_ = on;
  return true;
}

bool HeadlessBackend::restore_display() {
  ++restores_;
  if (restore_fails_) return false;
  lost_ = false;
  return true;
}

void HeadlessBackend::set_cursor_image(const char* name, const uint8_t* pixels, int w, int h, const Rgb* palette) {
  cursor_name_ = name ? name : "";
  if (!pixels || !palette || w <= 0 || h <= 0) return;
  // Pixel value 0 is transparent and stays black here.
  cursor_image_.assign(static_cast<size_t>(w) * h, Rgb{0, 0, 0});
  for (size_t i = 0; i < cursor_image_.size(); ++i)
    if (pixels[i] != 0) cursor_image_[i] = palette[pixels[i]];
}

int HeadlessBackend::open_cd_audio(const std::string& cd_folder) {
  // A negative cd_answer_ means none was set, and the base class decides.
  if (cd_answer_ >= 0) return cd_answer_;
  return Backend::open_cd_audio(cd_folder);
}

int HeadlessBackend::message_box(const char* text, const char* title, int type) {
  int answer = box_answer_;
  // A box with only an OK button cannot give another answer.
  if (type == MB_OK) answer = IDOK;
  boxes_.push_back({text ? text : "", title ? title : "", type, answer});
  std::fprintf(stderr, "[%s] %s\n", title ? title : "", text ? text : "");
  return answer;
}

bool HeadlessBackend::poll_platform_event(Event&) { return false; }

// Null when the current backend is of another type.
HeadlessBackend* headless() { return dynamic_cast<HeadlessBackend*>(&backend()); }

}  // namespace host

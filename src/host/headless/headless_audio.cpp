/*
 * Turns the backend's clock into sound: the frames owed follow from the milliseconds since the
 * start, and they are mixed in blocks of up to 512 for the wave file and the memory capture. The
 * timer calls only arm and disarm; advance() in the header fires the callback, mixing up to each
 * due time before it.
 */
#include "host/headless/headless_audio.h"

#include "host/headless/headless.h"

namespace host {

HeadlessAudio::HeadlessAudio(HeadlessBackend& clock, uint32_t start_ms) : clock_(clock), start_ms_(start_ms) {}

HeadlessAudio::~HeadlessAudio() { sink_.close(); }

uint32_t HeadlessAudio::now_ms() { return clock_.tick_count(); }

int HeadlessAudio::start_timer(uint32_t period_ms, void (*fn)()) {
  if (!fn || period_ms == 0) return 0;
  timer_fn_ = fn;
  period_ = period_ms;
  next_due_ = clock_.tick_count() + period_ms;
  return ++timer_id_;
}

void HeadlessAudio::stop_timer(int id) {
  // An id from an earlier start_timer no longer matches, so stopping it late leaves the newer
  // timer running.
  if (id == timer_id_) timer_fn_ = nullptr;
}

bool HeadlessAudio::record_to(const std::string& path) { return sink_.open(path, 22050); }

void HeadlessAudio::mix_until(uint32_t t) {
  // Frames are counted from the start so that no rounding accumulates.
  const uint64_t target = uint64_t(uint32_t(t - start_ms_)) * uint64_t(out_rate()) / 1000;
  if (target <= frames_) return;
  const bool wanted = sink_.is_open() || capture_ || is_open();
  // With no taker for the samples only the count moves on, so a later listener starts at the right
  // frame without a backlog.
  if (!wanted) {
    frames_ = target;
    return;
  }
  int16_t buf[2 * 512];
  while (frames_ < target) {
    const int n = int(std::min<uint64_t>(512, target - frames_));
    mix(buf, n);
    sink_.write(buf, n);
    if (capture_) capture_->insert(capture_->end(), buf, buf + 2 * n);
    frames_ += uint64_t(n);
  }
}

}  // namespace host

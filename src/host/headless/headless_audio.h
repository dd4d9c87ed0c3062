// The headless audio device: mixes on the headless backend's virtual clock
// from the run's start, and fires its periodic timer as that clock passes
// each due time, in order, on the thread that moves the clock. With
// DV_AUDIO=FILE.wav the whole run's mix (silence while the device is closed)
// goes to FILE.wav, written out at exit.
#pragma once
#include <memory>
#include <string>

#include "host/audio.h"

namespace host {

class HeadlessBackend;

class HeadlessAudio final : public AudioDevice {
 public:
  HeadlessAudio(HeadlessBackend& clock, uint32_t start_ms);
  ~HeadlessAudio() override;
  const char* name() const override { return "headless"; }
  uint32_t now_ms() override;
  int start_timer(uint32_t period_ms, void (*fn)()) override;
  void stop_timer(int id) override;

  // The clock moves from `from` to `to`: the mix and the due timers up to it.
  // set_now moves the backend's clock to each firing time first.
  template <typename SetNow>
  void advance(uint32_t from, uint32_t to, SetNow set_now) {
    if (timer_fn_ && int32_t(next_due_ - from) < 0) next_due_ = from + period_;  // the clock was set back
    while (timer_fn_ && int32_t(next_due_ - from) >= 0 && int32_t(to - next_due_) >= 0) {
      const uint32_t due = next_due_;
      mix_until(due);
      set_now(due);
      from = due;
      next_due_ = due + period_;
      timer_fn_();
    }
    mix_until(to);
    set_now(to);
  }
  // Writes the whole run's mix to path (at close or exit); false, with
  // recording_error(), when the file cannot be made.
  bool record_to(const std::string& path);
  // Finishes the file; false, with recording_error(), when it is
  // incomplete (a write failed).
  bool stop_recording() { return sink_.close(); }
  const std::string& recording_error() const { return sink_.error(); }
  // Frames mixed since the start.
  uint64_t frames_mixed() const { return frames_; }
  // Keeps the mixed frames in memory too (tests).
  void capture(std::vector<int16_t>* out) { capture_ = out; }

 protected:
  bool open_output() override { return true; }
  void close_output() override {}

 private:
  void mix_until(uint32_t t);
  HeadlessBackend& clock_;
  uint32_t start_ms_;
  uint64_t frames_ = 0;
  void (*timer_fn_)() = nullptr;
  uint32_t period_ = 0, next_due_ = 0;
  int timer_id_ = 0;
  WaveFileSink sink_;
  std::vector<int16_t>* capture_ = nullptr;
};

}  // namespace host

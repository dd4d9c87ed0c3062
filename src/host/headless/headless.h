// Headless backend: no window and no audio device. Its clock is virtual by
// default: each idle() call jumps to the next 55-ms boundary, so a loop that
// waits for the next tick takes exactly one tick. Tests steer it directly.
#pragma once
#include <vector>

#include "host/backend_base.h"

namespace host {

class HeadlessBackend final : public BackendBase {
 public:
  HeadlessBackend();
  const char* name() const override { return "headless"; }

  uint32_t tick_count() override;
  void idle() override;

  bool open_window(const char*) override { return true; }
  void close_window() override {}
  bool set_fullscreen(bool on) override;
  void show_system_cursor(bool) override {}
  void mouse_position(int& x, int& y) override { x = mouse_x_; y = mouse_y_; }

  int message_box(const char* text, const char* title, int type) override;
  bool another_instance_running() override { return another_instance_; }
  uint64_t physical_memory() override { return memory_; }
  int audio_device_count() override { return 0; }

  // ---- test control ----
  // Real time (the machine's clock) instead of stepped virtual time.
  void set_real_time(bool on);
  // Moves the virtual clock forward.
  void advance_ms(uint32_t ms) { now_ms_ += ms; }
  void set_time_ms(uint32_t ms) { now_ms_ = ms; }
  // Makes each of the next `count` idle calls take `ms` milliseconds instead
  // of stopping at the next tick boundary (a slow frame).
  void set_slow_idles(int count, uint32_t ms) { slow_count_ = count; slow_ms_ = ms; }
  void set_box_answer(int answer) { box_answer_ = answer; }
  const std::vector<MessageBoxRecord>& boxes() const { return boxes_; }
  void set_another_instance(bool on) { another_instance_ = on; }
  void set_physical_memory(uint64_t bytes) { memory_ = bytes; }
  int presents() const { return presents_; }
  bool fullscreen() const { return fullscreen_; }

 protected:
  void show_frame() override { ++presents_; }
  bool poll_platform_event(Event& ev) override;

 private:
  uint32_t now_ms_;
  bool real_time_ = false;
  uint32_t real_offset_ = 0;
  int slow_count_ = 0;
  uint32_t slow_ms_ = 0;
  int box_answer_ = IDOK;
  bool another_instance_ = false;
  uint64_t memory_;
  int presents_ = 0;
  bool fullscreen_ = false;
  int mouse_x_ = 320, mouse_y_ = 240;
  std::vector<MessageBoxRecord> boxes_;
};

// The current backend as the headless one, or null.
HeadlessBackend* headless();

}  // namespace host

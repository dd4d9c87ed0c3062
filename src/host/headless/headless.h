// Headless backend: no window and no audio device. Its clock is virtual by
// default: each idle() call jumps to the next 55-ms boundary, so a loop that
// waits for the next tick takes exactly one tick. Tests steer it directly.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/backend_base.h"
#include "host/headless/headless_audio.h"

namespace host {

class HeadlessBackend final : public BackendBase {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;
  const char* name() const override { return "headless"; }

  uint32_t tick_count() override;
  void idle() override;

  bool open_window(const char*) override { return true; }
  void close_window() override {}
  bool set_fullscreen(bool on) override;
  bool display_lost() override { return lost_; }
  bool restore_display() override;
  void show_system_cursor(bool on) override { system_cursor_ = on; }
  void set_cursor_image(const char* name, const uint8_t* pixels, int w, int h, const Rgb* palette) override;
  void client_size(int& w, int& h) override {
    w = client_w_;
    h = client_h_;
  }

  int message_box(const char* text, const char* title, int type) override;
  bool another_instance_running() override { return another_instance_; }
  uint64_t physical_memory() override { return memory_; }
  // One device (the virtual one), none with DV_AUDIO=none.
  int audio_device_count() override;
  HeadlessAudio* audio() { return audio_.get(); }
  int open_cd_audio(const std::string& cd_folder) override;

  // ---- test control ----
  // Real time (the machine's clock) instead of stepped virtual time.
  void set_real_time(bool on);
  bool on_machine_clock() const override { return real_time_; }
  // Moves the virtual clock forward.
  // The audio device mixes and fires its timer on the way.
  void advance_ms(uint32_t ms) { move_clock(now_ms_ + ms); }
  void set_time_ms(uint32_t ms);
  // Makes each of the next `count` idle calls take `ms` milliseconds instead
  // of stopping at the next tick boundary (a slow frame).
  void set_slow_idles(int count, uint32_t ms) {
    slow_count_ = count;
    slow_ms_ = ms;
  }
  void set_box_answer(int answer) { box_answer_ = answer; }
  const std::vector<MessageBoxRecord>& boxes() const { return boxes_; }
  void set_another_instance(bool on) { another_instance_ = on; }
  void set_physical_memory(uint64_t bytes) { memory_ = bytes; }
  int presents() const { return presents_; }
  bool fullscreen() const { return fullscreen_; }
  // Full screen refused (a display without the mode).
  void set_fullscreen_refused(bool on) { fullscreen_refused_ = on; }
  // The display loses what it shows; restores fail while told so.
  void set_display_lost(bool on) { lost_ = on; }
  void set_restore_fails(bool on) { restore_fails_ = on; }
  int restores() const { return restores_; }
  bool system_cursor_shown() const { return system_cursor_; }
  // The system cursor's picture as built: one colour a pixel, row by row
  // (colour 0 transparent: {0, 0, 0}).
  const std::vector<Rgb>& cursor_image() const { return cursor_image_; }
  // The client area (0 x 0 while minimised) and the mouse in its pixels.
  void set_client_size(int w, int h) {
    client_w_ = w;
    client_h_ = h;
  }
  void set_mouse(int x, int y, int buttons) {
    mouse_x_ = x;
    mouse_y_ = y;
    buttons_ = buttons;
  }
  // The CD audio device answers with this code whatever the folder (-1: the
  // folder decides, as on a real machine).
  void set_cd_answer(int code) { cd_answer_ = code; }
  // Palette changes shown so far; with recording on, each one kept.
  int palette_sets() const { return palette_sets_; }
  void set_palette_recording(bool on) {
    recording_ = on;
    recorded_.clear();
  }
  const std::vector<std::array<Rgb, 256>>& recorded_palettes() const { return recorded_; }

 protected:
  void show_frame() override { ++presents_; }
  void show_palette() override {
    ++palette_sets_;
    if (recording_) recorded_.push_back(palette_);
  }
  bool poll_platform_event(Event& ev) override;

 private:
  void move_clock(uint32_t to);
  uint32_t now_ms_;
  std::unique_ptr<HeadlessAudio> audio_;
  bool real_time_ = false;
  uint32_t real_offset_ = 0;
  int slow_count_ = 0;
  uint32_t slow_ms_ = 0;
  int box_answer_ = IDOK;
  bool another_instance_ = false;
  uint64_t memory_;
  int presents_ = 0;
  bool fullscreen_ = false;
  bool fullscreen_refused_ = false;
  bool lost_ = false;
  bool restore_fails_ = false;
  int restores_ = 0;
  bool system_cursor_ = true;
  std::vector<Rgb> cursor_image_;
  int client_w_ = kScreenW, client_h_ = kScreenH;
  int cd_answer_ = -1;
  int palette_sets_ = 0;
  bool recording_ = false;
  std::vector<std::array<Rgb, 256>> recorded_;
  std::vector<MessageBoxRecord> boxes_;
};

// The current backend as the headless one, or null.
HeadlessBackend* headless();

}  // namespace host

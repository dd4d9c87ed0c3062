// Behaviour shared by both backends: the scripted events and the tick limit
// of the test hooks, the copy of the last presented frame and its palette,
// and frame dumps.
#pragma once
#include <array>
#include <deque>

#include "host/host.h"

namespace host {

class BackendBase : public Backend {
 public:
  bool poll_event(Event& ev) final;
  void present(const uint8_t* pixels) final;
  void present_rect(const uint8_t* pixels, int x, int y, int w, int h) final;
  void set_palette(const Rgb* colours, int first, int count) final;
  void mouse_position(int& x, int& y) final {
    x = mouse_x_;
    y = mouse_y_;
  }
  int mouse_buttons() override {
    press_unseen_ = false;
    return buttons_;
  }
  // The button word as the game's frame found it when it looked for a
  // click (see note_click_frame).
  void note_click_frame(int buttons) {
    if (buttons == 0) up_seen_ = true;
  }
  const std::string& cursor_name() const final { return cursor_name_; }

  // Ticks since the backend started.
  uint32_t ticks_since_start();
  // The clock of the test hooks: ticks since the start less the ticks await
  // steps held the script (see hook_ticks).
  uint32_t script_ticks();
  const std::array<uint8_t, kScreenW * kScreenH>& last_frame() const { return frame_; }
  const std::array<Rgb, 256>& palette() const { return palette_; }
  // Events queued for poll_event ahead of the platform's own.
  void push_event(const Event& ev) { queued_.push_back(ev); }

 protected:
  void start_clock() { start_tick_ = tick_count() / kTickMs; }
  // Whether the ticks are the machine's: there scripted clicks are paced to
  // the game's frames, as a loaded machine's frame can outlast the gaps a
  // script leaves.
  virtual bool on_machine_clock() const { return true; }
  // Shows frame_ through palette_ (the whole screen).
  virtual void show_frame() = 0;
  // Shows frame_ through a palette that just changed.
  virtual void show_palette() { show_frame(); }
  virtual bool poll_platform_event(Event& ev) = 0;
  // Follows the mouse through the events handed to the game.
  void track_mouse(const Event& ev);

  std::array<uint8_t, kScreenW * kScreenH> frame_{};
  std::array<Rgb, 256> palette_{};
  int mouse_x_ = kScreenW / 2, mouse_y_ = kScreenH / 2;
  int buttons_ = 0;
  std::string cursor_name_;

 private:
  void check_dumps();
  // After a frame (or part of one) went to the screen: the await steps and
  // a click's release may look at it, and the dumps due are written.
  void frame_shown();
  // Writes the frame shown now as an 8-bit PCX and hands it to the dump
  // listener under that tick; false when the file could not be written.
  bool dump_frame(const std::string& file, uint32_t tick);
  // Holds the script at an await step until its text shows (true: go on
  // with the next step); ends the program when the step's limit runs out.
  bool await_text(const TestHooks::Scripted& step);
  uint32_t start_tick_ = 0;
  uint32_t held_ = 0;        // ticks the script was held by await steps
  bool waiting_ = false;     // an await step holds the script
  uint32_t wait_tick_ = 0;   // its tick
  uint32_t wait_from_ = 0;   // ticks since the start when it began to hold
  bool fresh_frame_ = true;  // a frame was presented since the text was last looked for
  size_t next_script_ = 0;
  // Pacing a click, as a hand's is paced by what it sees: a press waits
  // until a frame has found the buttons up since the last one (a frame
  // that finds the button word unchanged sees no click), for at most
  // kPressWaitTicks; a left press's release waits until the game has read
  // the buttons or presented a frame since (a press and its release handed
  // over in one go in the middle of a frame, then the buttons read, would
  // leave no trace). A right click stays as quick as the script says.
  static constexpr uint32_t kPressWaitTicks = 36;
  bool press_unseen_ = false;
  bool up_seen_ = true;
  bool press_waiting_ = false;
  uint32_t press_wait_from_ = 0;
  bool end_sent_ = false;
  std::deque<Event> queued_;
};

}  // namespace host

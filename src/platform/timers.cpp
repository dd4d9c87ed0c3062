#include "platform/timers.h"

#include "host/host.h"
#include "platform/log.h"

namespace {

struct FrameTask {
  int32_t active;
  int32_t countdown;
  int32_t reload;
  int32_t user_data;
  TaskCallback callback;
};

struct TickTimer {
  int32_t active;
  int32_t countdown;
  int32_t reload;
  TimerCallback callback;
};

FrameTask g_tasks[MAX_TASKS];
TickTimer g_timers[MAX_TIMERS];
uint32_t g_last_service_tick = 0;

// One step of a slot: count down, and at 0 run, then reload the countdown
// from the slot as the callback left it (a callback that freed its slot and
// filled it again with another interval starts that one's full interval).
template <typename Slot, typename Run>
void step(Slot& s, Run run) {
  if (!s.active || s.countdown == -1) return;
  if (--s.countdown == 0) {
    run();
    s.countdown = s.reload;
  }
}

}  // namespace

uint32_t get_ticks() { return host::backend().tick_count() / host::kTickMs; }

namespace {
// Waits for n changes of the clock's tick. Counting changes rather than
// comparing with an end tick keeps the wait right across the counter's wrap.
void wait_tick_changes(int32_t n, bool service) {
  uint32_t last = get_ticks();
  for (int32_t seen = 0; seen < n;) {
    if (service) service_timers();
    host::backend().idle();
    uint32_t now = get_ticks();
    if (now != last) {
      last = now;
      ++seen;
    }
  }
}
}  // namespace

void wait_ticks(int32_t n) { wait_tick_changes(n, true); }
void delay_ticks(int32_t n) { wait_tick_changes(n, false); }

void clear_tasks() {
  for (auto& t : g_tasks) t = FrameTask{};
}

void add_task(int32_t interval, TaskCallback callback, int32_t user_data) {
  for (auto& t : g_tasks) {
    if (!t.active) {
      t = FrameTask{1, interval == -1 ? -1 : 1, interval, user_data, callback};
      return;
    }
  }
  fatal_error("Exceded MAX_TASKS");
}

void remove_task(TaskCallback callback) {
  if (!callback) return;
  for (auto& t : g_tasks)
    if (t.active && t.callback == callback) t = FrameTask{};
}

void run_tasks() {
  for (auto& t : g_tasks) {
    step(t, [&] {
      if (t.callback) t.callback(t.user_data);
    });
  }
}

void clear_timers() {
  for (auto& t : g_timers) t = TickTimer{};
}

void add_timer(int32_t interval, TimerCallback callback) {
  for (auto& t : g_timers) {
    if (!t.active) {
      t = TickTimer{1, interval == -1 ? -1 : 1, interval, callback};
      return;
    }
  }
  fatal_error("Exceded MAX_TIMERS");
}

void remove_timer(TimerCallback callback) {
  if (!callback) return;
  for (auto& t : g_timers)
    if (t.active && t.callback == callback) t = TickTimer{};
}

void service_timers() {
  uint32_t now = get_ticks();
  if (now == g_last_service_tick) return;
  g_last_service_tick = now;
  for (auto& t : g_timers) {
    step(t, [&] {
      if (t.callback) t.callback();
    });
  }
}

namespace dv {
void reset_timer_service() { g_last_service_tick = 0; }
}  // namespace dv

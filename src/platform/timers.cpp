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
// The game clock counts 55-ms ticks of a millisecond counter, so it wraps to
// 0 after this many ticks rather than at 2^32.
constexpr uint32_t kTicksPerWrap = static_cast<uint32_t>((uint64_t{1} << 32) / host::kTickMs) + 1;

uint32_t ticks_since(uint32_t start) {
  uint32_t now = get_ticks();
  return now >= start ? now - start : now + (kTicksPerWrap - start);
}

// Waits until the clock stands n ticks past the call's tick. A loop that
// stalls for several ticks ends as soon as the clock has passed the end tick,
// not n changes later; the difference is taken across the counter's wrap.
void wait_until_ticks(int32_t n, bool service) {
  uint32_t start = get_ticks();
  uint32_t ticks = static_cast<uint32_t>(n > 0 ? n : 0);
  for (;;) {
    if (service) service_timers();
    if (ticks_since(start) >= ticks) return;
    host::backend().idle();
  }
}
}  // namespace

void wait_ticks(int32_t n) { wait_until_ticks(n, true); }
void delay_ticks(int32_t n) { wait_until_ticks(n, false); }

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

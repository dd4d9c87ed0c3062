// The game clock (55-ms ticks), frame tasks and tick timers.
#pragma once
#include <cstdint>

constexpr int MAX_TASKS = 50;
constexpr int MAX_TIMERS = 10;

using TaskCallback = void (*)(int32_t user_data);
using TimerCallback = void (*)();

uint32_t get_ticks();
// Waits until the clock has advanced n ticks, servicing the timers.
void wait_ticks(int32_t n);
// Waits n ticks without servicing the timers.
void delay_ticks(int32_t n);

void clear_tasks();
void add_task(int32_t interval, TaskCallback callback, int32_t user_data);
void remove_task(TaskCallback callback);
void run_tasks();

void clear_timers();
void add_timer(int32_t interval, TimerCallback callback);
void remove_timer(TimerCallback callback);
void service_timers();

namespace dv {
// Forgets the tick of the last timer pass (tests).
void reset_timer_service();
}  // namespace dv

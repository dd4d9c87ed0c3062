#include <vector>

#include "platform/log.h"
#include "platform/timers.h"
#include "testkit/testkit.h"

namespace {

std::vector<int> g_runs;
int g_frame = 0;
void record(int32_t data) { g_runs.push_back(data * 1000 + g_frame); }
int g_timer_calls = 0;
void timer_cb() { ++g_timer_calls; }
void other_cb(int32_t) {}

class Timers : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    clear_tasks();
    clear_timers();
    dv::reset_timer_service();
    g_runs.clear();
    g_frame = 0;
    g_timer_calls = 0;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++g_frame;
      run_tasks();
    }
  }
};

TEST_F(Timers, TaskIntervalsRunOnTheFramesTheyShould) {
  add_task(3, record, 3);
  add_task(0, record, 0);
  add_task(-1, record, 9);
  frames(8);
  EXPECT_EQ(g_runs, (std::vector<int>{3001, 1, 3004, 3007}));
}

TEST_F(Timers, RemoveTaskFreesEverySlotOfTheCallback) {
  add_task(1, record, 1);
  add_task(1, record, 2);
  add_task(1, other_cb, 0);
  remove_task(record);
  remove_task(nullptr);
  frames(2);
  EXPECT_TRUE(g_runs.empty());
  // The two freed slots and 47 more fit; the 51st task is fatal.
  for (int i = 0; i < MAX_TASKS - 1; ++i) add_task(1, other_cb, 0);
  try {
    add_task(1, other_cb, 0);
    FAIL() << "no fatal error";
  } catch (const dv::FatalError& e) {
    EXPECT_STREQ(e.what(), "Exceded MAX_TASKS");
  }
  EXPECT_EQ(testkit::read_text(path("Fatal.err")), "Fatal Error:Exceded MAX_TASKS\n");
}

TEST_F(Timers, EleventhTimerIsFatal) {
  for (int i = 0; i < MAX_TIMERS; ++i) add_timer(1, timer_cb);
  EXPECT_THROW(add_timer(1, timer_cb), dv::FatalError);
  EXPECT_EQ(testkit::read_text(path("Fatal.err")), "Fatal Error:Exceded MAX_TIMERS\n");
}

TEST_F(Timers, ServicePassesCountDistinctTicks) {
  add_timer(2, timer_cb);
  service_timers();  // first tick seen: countdown 1 -> run
  service_timers();  // same tick: nothing
  EXPECT_EQ(g_timer_calls, 1);
  hb().advance_ms(55 * 10);  // a stall of many ticks advances one step only
  service_timers();
  EXPECT_EQ(g_timer_calls, 1);
  hb().advance_ms(55);
  service_timers();
  EXPECT_EQ(g_timer_calls, 2);
}

// The countdown is reloaded after the callback, from the slot as the callback
// left it: a timer that hands its slot to another starts that one's interval.
int g_handover_calls = 0;
void later_cb() { ++g_handover_calls; }
void handover_cb() {
  remove_timer(handover_cb);
  add_timer(3, later_cb);  // takes the slot just freed
}
void handover_task(int32_t) {
  remove_task(handover_task);
  add_task(3, record, 7);
}

TEST_F(Timers, CountdownReloadsAfterTheCallback) {
  g_handover_calls = 0;
  add_timer(1, handover_cb);
  std::vector<int> calls;
  for (int i = 0; i < 7; ++i) {
    hb().advance_ms(55);
    service_timers();
    calls.push_back(g_handover_calls);
  }
  // Pass 1 hands over; the new timer runs on passes 4 and 7.
  EXPECT_EQ(calls, (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));

  add_task(1, handover_task, 0);
  frames(7);
  EXPECT_EQ(g_runs, (std::vector<int>{7004, 7007}));
}

TEST_F(Timers, WaitTicksEndsAcrossTheCounterWrap) {
  hb().set_time_ms(0xFFFFFFFFu - 55 * 2);
  uint32_t before = get_ticks();
  wait_ticks(5);
  uint32_t after = get_ticks();
  EXPECT_LT(after, before);  // the counter wrapped
  EXPECT_LT(hb().tick_count(), 55u * 5);
}

TEST_F(Timers, WaitTicksEndsAtItsEndTickAfterAStall) {
  // The first pass of the loop stalls for three ticks: the wait still ends
  // four ticks after it began, not four tick changes after the stall.
  uint32_t before = get_ticks();
  hb().set_slow_idles(1, 3 * 55);
  wait_ticks(4);
  EXPECT_EQ(get_ticks() - before, 4u);
}

TEST_F(Timers, WaitTicksServicesTimersEachTick) {
  add_timer(1, timer_cb);
  wait_ticks(4);
  EXPECT_GE(g_timer_calls, 4);
}

}  // namespace

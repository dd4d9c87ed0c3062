// Periodic callbacks for the sound engine: up to eight clients, each run
// when its interval (less the timer's resolution) has passed, from one
// periodic timer of the audio device and from the main thread whenever the
// driver's Service asks. A busy flag keeps two threads from running the
// clients at once.
#pragma once
#include <atomic>
#include <cstdint>

namespace host {
class AudioDevice;
}

constexpr int kTimerClients = 8;

struct TimerClient {
  std::atomic<int32_t> active{0};
  std::atomic<int32_t> interval{0};  // requested interval minus the resolution
  std::atomic<uint32_t> last_run{0};
  std::atomic<void (*)()> callback{nullptr};
};

// 1 on success (also when already registered), 0 when no slot is free or the
// timer cannot run.
int AddTimerClient(void (*callback)(), int32_t interval_ms);
// The reconfiguration's result.
int RemoveTimerClient(void (*callback)());
// Runs the due clients once (the timer's callback; also called directly).
void TimerDispatch();

// State for the tests.
struct TimerServiceState {
  uint32_t resolution, max_period, period;
  bool running;
};
TimerServiceState timer_service_state();
const TimerClient& timer_client(int slot);
// Uses this device's timer and clock instead of the machine's (tests).
void set_timer_device(host::AudioDevice* device);

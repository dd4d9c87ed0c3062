/*
 * Runs several callbacks from one periodic device timer. Adding or removing a client changes the
 * slot table and then calls reconfigure, which picks the period and restarts the timer when
 * needed; TimerDispatch walks the table and calls the clients that are due.
 */
#include "sound/sound_timer.h"

#include <algorithm>

#include "host/audio.h"

namespace {

TimerClient g_clients[kTimerClients];
uint32_t g_resolution = 10, g_max_period = 1000000, g_period = 0;
int g_timer_id = 0;
bool g_running = false;
std::atomic<int> g_busy{0};
host::AudioDevice* g_device_override = nullptr;
// The device override may change while a timer runs, so stopping goes to the device that started
// it.
host::AudioDevice* g_timer_device = nullptr;  // the device whose timer runs

host::AudioDevice* device() { return g_device_override ? g_device_override : host::audio_device(); }

uint32_t now_ms() {
  host::AudioDevice* d = device();
  return d ? d->now_ms() : 0;
}

void stop_timer() {
  if (g_running && g_timer_device) g_timer_device->stop_timer(g_timer_id);
  g_running = false;
  g_timer_id = 0;
  g_timer_device = nullptr;
}

int reconfigure() {
  uint32_t smallest = 10000;
  bool any = false;
  for (auto& c : g_clients)
    if (c.active.load()) {
      any = true;
      smallest = std::min(smallest, uint32_t(std::max(0, c.interval.load())));
    }
  if (!any) {
    stop_timer();
    return 1;
  }
  // The shortest interval sets the period, held between the resolution and the device's maximum: 5
  // becomes 10 at a resolution of 10.
  uint32_t period = smallest < g_resolution ? g_resolution : smallest;
  period = std::min(period, g_max_period);
  if (g_running && period == g_period) return 1;
  stop_timer();
  host::AudioDevice* d = device();
  if (!d) return 0;
  g_period = period;
  g_timer_id = d->start_timer(period, &TimerDispatch);
  g_running = g_timer_id != 0;
  if (g_running) g_timer_device = d;
  return g_running ? 1 : 0;
}

}  // namespace

int AddTimerClient(void (*callback)(), int32_t interval_ms) {
  if (!callback) return 0;
  for (auto& c : g_clients)
    if (c.active.load() && c.callback.load() == callback) return 1;
  int free_slot = -1;
  for (int i = 0; i < kTimerClients; ++i)
    if (!g_clients[i].active.load()) {
      free_slot = i;
      break;
    }
  if (free_slot < 0) return 0;
  host::AudioDevice* d = device();
  if (!d) return 0;
  uint32_t mn, mx;
  d->timer_caps(&mn, &mx);
  g_resolution = std::max<uint32_t>(mn, 10);
  g_max_period = mx;
  TimerClient& c = g_clients[free_slot];
  c.last_run = 0;
  // With a resolution of 10, a request for 50 ms is stored as 40.
  c.interval = interval_ms - int32_t(g_resolution);
  c.callback = callback;
  // Set last, because TimerDispatch tests active before it reads the other fields.
  c.active = 1;
  if (!reconfigure()) {
    c.active = 0;
    c.callback = nullptr;
    return 0;
  }
  return 1;
}

int RemoveTimerClient(void (*callback)()) {
  for (auto& c : g_clients)
    if (c.active.load() && c.callback.load() == callback) {
      c.active = 0;
      break;
    }
  return reconfigure();
}

void TimerDispatch() {
  int expected = 0;
  // A second thread, or a callback that calls back in here, returns at once instead of waiting.
  if (!g_busy.compare_exchange_strong(expected, 1)) return;
  const uint32_t now = now_ms();
  for (auto& c : g_clients) {
    if (!c.active.load()) continue;
    // last_run 0 is a fresh client: due at once.
    const uint32_t last = c.last_run.load();
    // Unsigned subtraction survives the clock wrapping: from 0xFFFFFFF0 to 0x10 is 32 ms. A
    // negative interval is due every time.
    if (last != 0 && int64_t(uint32_t(now - last)) < int64_t(c.interval.load())) continue;
    c.last_run = now;
    if (auto fn = c.callback.load()) fn();
  }
  g_busy = 0;
}

TimerServiceState timer_service_state() { return {g_resolution, g_max_period, g_period, g_running}; }
const TimerClient& timer_client(int slot) { return g_clients[slot]; }
void set_timer_device(host::AudioDevice* d) { g_device_override = d; }

// The slots of the subsystems' interfaces and the null implementations that
// need more than a line.
#include "platform/services/service_slot.h"
#include "platform/services/sound.h"
#include "platform/timers.h"
#include "platform/services/services.h"

namespace {
dv::ServiceSlot<SoundService, NullSound> g_sound;
}  // namespace

void NullSound::wait_ticks(int ticks) { ::wait_ticks(ticks); }
SoundService& sound() { return g_sound.get(); }
SoundService* set_sound(SoundService* impl) { return g_sound.install(impl); }

void reset_services() {
  set_sound(nullptr);
}

// The slots of the subsystems' interfaces and the null implementations that
// need more than a line.
#include "platform/services/service_slot.h"
#include "platform/services/sound.h"
#include "platform/timers.h"
#include "platform/services/services.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"

namespace {
dv::ServiceSlot<SoundService, NullSound> g_sound;
dv::ServiceSlot<NetSession, NullNetSession> g_net;
dv::ServiceSlot<DomainScreen, NullDomainScreen> g_domain;
dv::ServiceSlot<SceneService, NullScenes> g_scenes;
}  // namespace

void NullSound::wait_ticks(int ticks) { ::wait_ticks(ticks); }
SoundService& sound() { return g_sound.get(); }
SoundService* set_sound(SoundService* impl) { return g_sound.install(impl); }

NetSession& net_session() { return g_net.get(); }
NetSession* set_net_session(NetSession* impl) { return g_net.install(impl); }
DomainScreen& domain_screen() { return g_domain.get(); }
DomainScreen* set_domain_screen(DomainScreen* impl) { return g_domain.install(impl); }
bool domain_screen_installed() { return g_domain.installed(); }
SceneService& scenes() { return g_scenes.get(); }
SceneService* set_scenes(SceneService* impl) { return g_scenes.install(impl); }

void reset_services() {
  set_sound(nullptr);
  set_net_session(nullptr);
  set_domain_screen(nullptr);
  set_scenes(nullptr);
}

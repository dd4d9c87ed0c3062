// The slots of the subsystems' interfaces and the null implementations that
// need more than a line.
#include "platform/services/service_slot.h"
#include "platform/services/sound.h"
#include "platform/timers.h"
#include "platform/services/services.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"
#include "platform/services/realm.h"
#include "platform/services/items.h"
#include "platform/services/front_end.h"
#include "platform/services/battles.h"
#include "platform/services/adventures.h"
#include "platform/services/actors.h"
#include "platform/seams.h"

namespace {
// Each slot holds its null implementation as a member, so the getters below have an object to
// return before anything is installed and again after a reset.
dv::ServiceSlot<SoundService, NullSound> g_sound;
dv::ServiceSlot<NetSession, NullNetSession> g_net;
dv::ServiceSlot<DomainScreen, NullDomainScreen> g_domain;
dv::ServiceSlot<SceneService, NullScenes> g_scenes;
dv::ServiceSlot<RealmService, NullRealm> g_realm;
dv::ServiceSlot<ItemService, NullItems> g_items;
dv::ServiceSlot<FrontEndScreens, NullFrontEnd> g_front_end;
dv::ServiceSlot<BattleService, NullBattles> g_battles;
dv::ServiceSlot<AdventureService, NullAdventures> g_adventures;
dv::ServiceSlot<ActorService, NullActors> g_actors;
}  // namespace

// The leading :: picks the free function of timers.h; without it the name would find this member,
// which would call itself without end. A wait without sound thus still services the timers.
void NullSound::wait_ticks(int ticks) { ::wait_ticks(ticks); }
// The reference names what is installed at the time of the call. One kept across a set_sound goes
// on naming the former implementation, so ask again rather than store it.
SoundService& sound() { return g_sound.get(); }
// The answer can be handed straight back to restore the former state: nullptr means the null
// implementation was in place, and installing nullptr selects it again.
SoundService* set_sound(SoundService* impl) { return g_sound.install(impl); }
bool sound_installed() { return g_sound.installed(); }

NetSession& net_session() { return g_net.get(); }
NetSession* set_net_session(NetSession* impl) { return g_net.install(impl); }
DomainScreen& domain_screen() { return g_domain.get(); }
DomainScreen* set_domain_screen(DomainScreen* impl) { return g_domain.install(impl); }
bool domain_screen_installed() { return g_domain.installed(); }
SceneService& scenes() { return g_scenes.get(); }
SceneService* set_scenes(SceneService* impl) { return g_scenes.install(impl); }
bool scenes_installed() { return g_scenes.installed(); }
RealmService& realm_actions() { return g_realm.get(); }
RealmService* set_realm_actions(RealmService* impl) { return g_realm.install(impl); }
ItemService& items() { return g_items.get(); }
ItemService* set_items(ItemService* impl) { return g_items.install(impl); }
bool items_installed() { return g_items.installed(); }
FrontEndScreens& front_end() { return g_front_end.get(); }
FrontEndScreens* set_front_end(FrontEndScreens* impl) { return g_front_end.install(impl); }
bool front_end_installed() { return g_front_end.installed(); }
BattleService& battles() { return g_battles.get(); }
BattleService* set_battles(BattleService* impl) { return g_battles.install(impl); }
AdventureService& adventures() { return g_adventures.get(); }
AdventureService* set_adventures(AdventureService* impl) { return g_adventures.install(impl); }
bool adventures_installed() { return g_adventures.installed(); }
ActorService& actors() { return g_actors.get(); }
bool actors_installed() { return g_actors.installed(); }
ActorService* set_actors(ActorService* impl) { return g_actors.install(impl); }

// The load goes through the scene slot, so an installed scene service receives it even while no
// battle service is installed.
void NullBattles::StartTestBattle(int home_army, int enemy_army) {
  BattleArmies = {static_cast<int16_t>(home_army), static_cast<int16_t>(enemy_army), 0, 1};
  scenes().QueueSceneLoad("batlw", -1, 1);
}

// Only the pointers are dropped; nothing is deleted here. All ten slots above are listed, and a
// new slot needs its line too, or a recorder would stay installed from one test to the next.
void reset_services() {
  set_sound(nullptr);
  set_net_session(nullptr);
  set_domain_screen(nullptr);
  set_scenes(nullptr);
  set_realm_actions(nullptr);
  set_items(nullptr);
  set_front_end(nullptr);
  set_battles(nullptr);
  set_adventures(nullptr);
  set_actors(nullptr);
}

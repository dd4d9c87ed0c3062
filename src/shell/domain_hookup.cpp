#include "shell/domain_hookup.h"

#include <string>

#include "adventure/character_service.h"
#include "adventure/characters.h"
#include "adventure/adventure_flow.h"
#include "items/item_service.h"
#include "battle/battle_messages.h"
#include "battle/battle_scene.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/message_panel.h"
#include "frontend/save_menus.h"
#include "frontend/stat_card.h"
#include "frontend/war_card.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "domain/realm_map.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/seams.h"
#include "platform/services/sound.h"
#include "platform/safe_format.h"
#include "platform/strtable.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "frontend/gameopt.h"
#include "realm/actions.h"
#include "platform/services/realm.h"
#include "realm/realm_ai.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "shell/app.h"
#include "net/multiplayer.h"
#include "net/mp_screens.h"
#include "actors/scene_actors.h"
#include "engine3d/view_service.h"
#include "sound/game_sound.h"
#include "net/net_session_impl.h"
#include "platform/app.h"
#include "platform/services/net_session.h"

namespace {

// The realm map with what it asks of the front end and the shell: the
// screens shown over the map and the modal wait's pass.
class GameRealmMap final : public RealmMap {
 public:
  void ShowMainPanel() override { ::ShowMainPanel(1, 0); }
  // The site choice covers the map as the main panel does: the map's frame
  // must not paint the side panel's own site list (and its buttons) under
  // it while the view still glides or scrolls.
  bool MapCovered() override { return fMainPanelShown != 0 || IsPanelOpen(adventure::MENU_SITE_CHOICE); }
  void ShowUnitWarCard(int unit) override { ::ShowUnitWarCard(unit); }
  void ShowStatCard(int character, int realm) override {
    SetStatCardRealm(realm);
    ::ShowStatCard(character);
  }
  void SetStatCardRealm(int realm) override { ::SetStatCardRealm(realm); }
  void ShowStatCardAsSet(int character) override { ::ShowStatCard(character); }
  void ShowStatCardOfHandle(int character, int handle, int realm) override {
    if (realm >= 0) SetStatCardRealm(realm);
    ::ShowStatCard(character, handle);
  }
  void ShowUnitTypeCard(int type, int realm) override { ShowUnitTypeWarCard(type, realm); }
  void IdleTick() override { ::IdleTick(); }
  // A realm that lost its last province: the notice names it and waits for
  // the player.
  void ShowRealmFallenNotice(int r) override {
    MenuItem* frame = find_item(MENU_REALM_FALLEN, 0);
    if (!frame) return;
    const RegionHandler paint = frame->handler;
    const intptr_t data = frame->data;
    if (r == HomeRealm && IsMenuOpen(1)) {
      CloseMenu(1);
      RefreshMenus();
    }
    // The menu is shared with the debt panel, which places its frame itself.
    int fx = 0, fy = 0, fw = 0, fh = 0;
    GetItemPos(MENU_REALM_FALLEN, 0, &fx, &fy);
    GetItemSize(MENU_REALM_FALLEN, 0, &fw, &fh);
    SetItemPos(MENU_REALM_FALLEN, 0, 142, 54);
    SetItemSize(MENU_REALM_FALLEN, 0, 356, 372);
    SetItemPos(MENU_REALM_FALLEN, 1, 28, 110);
    SetItemSize(MENU_REALM_FALLEN, 1, 300, 120);
    SetItemPos(MENU_REALM_FALLEN, 4, 136, 300);
    SetItemSize(MENU_REALM_FALLEN, 4, 84, 28);
    SetItemHandler(MENU_REALM_FALLEN, 0, PaintRealmFallenPanel, r, 0);
    SetItemHandler(MENU_REALM_FALLEN, 4, CloseMenuHandler, MENU_REALM_FALLEN, 'O');
    if (fVerbose) LogLineF("Show: realm fallen %d (tick %u)", r, static_cast<unsigned>(host::hook_ticks()));
    OpenMenu(MENU_REALM_FALLEN);
    for (int n = 0; IsMenuOpen(MENU_REALM_FALLEN) && !fQuitting && n < 10000000; ++n) ::IdleTick();
    SetItemHandler(MENU_REALM_FALLEN, 0, paint, data, 0);
    SetItemHandler(MENU_REALM_FALLEN, 4, nullptr, 0, 0);
    for (int id : {1, 4}) SetItemSize(MENU_REALM_FALLEN, id, 0, 0);
    SetItemPos(MENU_REALM_FALLEN, 0, fx, fy);
    SetItemSize(MENU_REALM_FALLEN, 0, fw, fh);
  }
  // The defeat panel with the domain screen's paint; its button leaves the
  // game. Waits until it is closed, so that no later screen of the turn
  // covers it.
  void ShowDefeatPanel(RegionHandler paint) override {
    SetItemHandler(MENU_DEFEAT, 0, paint, 0, 0);
    SetItemHandler(MENU_DEFEAT, 1, LeaveAfterDefeat, 1, 'D');
    SetItemText(MENU_DEFEAT, 1, 25, 221);
    sound().stop_all();
    sound().resume_music();
    sound().play_music(118);
    sound().suspend_music();
    MusicTrack = 5;
    if (fVerbose) LogLineF("Show: defeat panel (tick %u)", static_cast<unsigned>(host::hook_ticks()));
    OpenMenu(MENU_DEFEAT);
    for (int n = 0; IsMenuOpen(MENU_DEFEAT) && !fQuitting && n < 10000000; ++n) ::IdleTick();
  }
  void ShowNotice(const char* text) override { ShowTitledNotice("", text); }
  void ShowTitledNotice(const char* title, const char* text) override {
    ShowMessagePanelText(title, text, -1, nullptr, 0);
    auto open = [] {
      return IsMenuOpen(MENU_MESSAGE_LARGE) || IsMenuOpen(MENU_MESSAGE_MEDIUM) || IsMenuOpen(MENU_MESSAGE_SMALL);
    };
    for (int n = 0; open() && !fQuitting && n < 1000000; ++n) ::IdleTick();
  }
};

GameRealmMap g_realm_map;
MultiPlayerNetSession g_net_session(theMultiPlayer());

}  // namespace

void InstallDomainScreen() {
  // The realm subsystem: the computer realms' administration, the mover of
  // every stack, the action phase and the home realm's domain actions.
  InstallRealmActions();
  // The realm map answers the save screens (map up, game under way) and
  // re-enters the turn after a load; the rules of the domain turn read the
  // game options' difficulty from the front end (SaveMenuPanels).
  set_domain_screen(&g_realm_map);
  // Chances of the domain actions shown as the game options say.
  ActionShowPercent = [] { return static_cast<int>(GameOptions.lShowPercent); };
  if (!front_end_installed()) set_front_end(&SaveMenuPanels());
  // Field battles: the unit-type table, the battle scene and its ends; the
  // battle messages travel over the network session.
  set_battles(&field_battles());
  InstallSessionBattleLink();
  // The adventures: the regents' characters from their character files, the
  // party, the site choice, the launch and the end.
  if (!adventures_installed()) set_adventures(&adventure_flow());
  // The items: the catalogue, the pool and the inventories' operations.
  if (!items_installed()) set_items(&items_core());
  // The items find the characters' records, table rows and spell rules,
  // and whether the realm map is up.
  InstallCharacterAccess();
  ItemsDomainScreenUp = [] { return domain_screen().DomainMapUp() ? 1 : 0; };
  // A leader's inventory in a field battle takes the battle's paths.
  ItemsFieldBattleRunning = [] { return battles().BattleActive() ? 1 : 0; };
  // The network session: its waits keep the window alive and end on quit.
  set_net_session(&g_net_session);
  // The multiplayer screens behind the main menu, the chat options panel,
  // the realm choice's roster and the session's end.
  InstallMultiPlayerScreens();
  theMultiPlayer().wait_pump = [] {
    pump_window_messages();
    return fQuitting == 0;
  };
  theMultiPlayer().idle_tick = [] { ::IdleTick(); };
}

void InstallSoundService() {
  if (!sound_installed()) set_sound(&game_sound());
}

void InstallGameServices() {
  if (!domain_screen_installed()) InstallDomainScreen();
  if (!front_end_installed()) set_front_end(&SaveMenuPanels());
  if (!scenes_installed()) set_scenes(&engine_view_scenes());
  if (!actors_installed()) set_actors(&scene_actors());
}

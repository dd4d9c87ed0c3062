#include "shell/domain_hookup.h"

#include "frontend/main_menu.h"
#include "frontend/save_menus.h"
#include "gamestate/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/realm_map.h"
#include "platform/app.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/realm.h"
#include "realm/realm_ai.h"
#include "shell/app.h"

namespace {

// What the domain turn asks of the front end and the shell.
class ShellDomainServices : public DomainServices {
 public:
  void ShowMainPanel() override { ::ShowMainPanel(1, 0); }
  // No online service exists yet: the front door stays the main panel.
  void JoinOnlineService() override { ::ShowMainPanel(1, 0); }
  bool MapCovered() override { return fMainPanelShown != 0; }
  void IdleTick() override { ::IdleTick(); }
};

ShellDomainServices g_services;

}  // namespace

void InstallDomainScreen() {
  set_domain_services(&g_services);
  // The computer realms: their administration, the mover of every stack.
  set_realm_actions(&RealmAIService());
  // The realm map answers the save screens (map up, game under way) and
  // re-enters the turn after a load; the rules of the domain turn read the
  // game options' difficulty from the front end (SaveMenuPanels).
  set_domain_screen(&RealmMapScreen());
  if (!front_end_installed()) set_front_end(&SaveMenuPanels());
}

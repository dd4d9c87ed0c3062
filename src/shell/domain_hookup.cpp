#include "shell/domain_hookup.h"

#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "frontend/save_menus.h"
#include "gamestate/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/realm_map.h"
#include "gamestate/seams.h"
#include "platform/app.h"
#include "platform/services/domain_screen.h"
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
  // The rules of the domain turn read the difficulty of the game options.
  GameStateHooks gh;
  gh.GameDifficulty = [] { return static_cast<int>(GameOptions.cDifficulty); };
  set_gs_hooks(gh);
  set_domain_screen(&RealmMapScreen());
  SaveScreenHooks h;
  h.AfterLoad = EnterLoadedGame;
  h.DomainMapUp = [] { return fDomainScreen != 0; };
  h.GameRunning = [] { return fGameInProgress != 0; };
  InstallSaveMenus(h);
}

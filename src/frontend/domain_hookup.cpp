// The realm map joins the program here: the shell's realm-map steps, the
// front-end screens the domain screen opens, and the load screen's way back
// into the domain turn.
#include "frontend/domain_hookup.h"

#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/save_menus.h"
#include "frontend/version_panel.h"
#include "gamestate/domain_draw.h"
#include "gamestate/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/world.h"
#include "platform/app.h"
#include "platform/seams.h"
#include "ui/menu.h"
#include "ui/regions.h"

namespace {

class FrontEndDomainServices : public DomainServices {
 public:
  void ShowMainPanel() override { ::ShowMainPanel(1, 0); }
  // No online service exists yet: the front door stays the main panel.
  void JoinOnlineService() override { ::ShowMainPanel(1, 0); }
  bool MapCovered() override { return fMainPanelShown != 0; }
  void IdleTick() override { ::IdleTick(); }
};

FrontEndDomainServices g_services;
bool g_started = false;

bool game_in_progress() { return fGameInProgress != 0; }

void remove_map_regions() { DeleteDomainRegions(); }

void after_load() {
  // A loaded game re-enters the domain turn at its administration.
  iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  fRealmChosen = 1;
  fGameInProgress = 1;
  ActingRegent = HomeRealm >= 1 && HomeRealm < MATRIX_COLUMNS ? static_cast<int32_t>(realm[HomeRealm].regent()) : 0;
  if (fDomainScreen) InitDomainTurn();
  InitDomainTurn();
}

void shell_init_domain_turn(int flag) {
  if (flag == 1 && !g_started) {
    // The program starts on the realm map of the initial world, with no
    // realm chosen yet.
    g_started = true;
    LoadInitialGame();
    iDomainPhase = DOMAIN_PHASE_OUTSIDE;
    bind_key('V', OpenVersionPanel, 0, 0);
  }
  InitDomainTurn();
}

}  // namespace

void InstallDomainScreen() {
  set_domain_services(&g_services);
  InstallDomainDrawHooks();
  ShellSeams& s = shell_seams();
  if (!s.InitDomainTurn) s.InitDomainTurn = shell_init_domain_turn;
  if (!s.DomainScreenFrame) s.DomainScreenFrame = DomainScreenFrame;
  FrontEndHooks& f = front_end_hooks();
  if (!f.game_in_progress) f.game_in_progress = game_in_progress;
  if (!f.remove_map_regions) f.remove_map_regions = remove_map_regions;
  SaveScreenHooks h;
  h.AfterLoad = after_load;
  h.DomainMapUp = [] { return fDomainScreen != 0; };
  h.GameRunning = [] { return fGameInProgress != 0; };
  InstallSaveMenus(h);
}

namespace dv {
void reset_domain_hookup() { g_started = false; }
}  // namespace dv

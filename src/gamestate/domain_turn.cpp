#include "gamestate/domain_turn.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/tutorial_pages.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/arrival.h"
#include "gamestate/rules_level.h"
#include "gamestate/domain_view.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "platform/services/domain_screen.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/realm.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/seams.h"

int32_t AIRound = 1;
int32_t RealmOrderCursor = 0;
int16_t ActionsDoneFlag = 0;
int32_t fStartActions = 0;
int32_t iPhaseAfterReport = DOMAIN_PHASE_START_TURN;
int32_t fRefreshDomainScreen = 0;
int32_t iTutorialStage = 0, iTutorialPage = 0;
int32_t ActionEnabled[ACTION_CODES] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
int32_t TutorialActionEnabled[ACTION_CODES] = {};
int32_t fTutorialGame = 0;
int32_t ActingRegent = 0;
int32_t ActingCharacterState = 0;
int32_t PlayersAwaited = 0;
int32_t PlacesInUse = 0;
int32_t UnitsInUse = 0;

namespace {
DomainServices g_null_services;
DomainServices* g_services = &g_null_services;

}  // namespace

DomainServices& domain_services() { return *g_services; }
void set_domain_services(DomainServices* services) { g_services = services ? services : &g_null_services; }

// ---- default services ----

void DomainServices::DoNPCAdmin() {
  // Without the realm subsystem nothing is administered and the order of the
  // last turn stays.
  realm_actions().DoNPCAdmin();
}

void DomainServices::RandomEventTurn() {
  for (int32_t& top : ListTopRow) top = 1;
  ::RandomEventTurn();
}

void DomainServices::DrawCastlePayments() { ::DrawCastlePayments(); }
void DomainServices::UpdatingFortify() { ::UpdatingFortify(); }
void DomainServices::EndOfDomainTurn() { ::EndOfDomainTurn(); }

void DomainServices::PaintSidePanel(int phase) { domain_screen().PaintSidePanel(phase); }
void DomainServices::PaintAdministration() { domain_screen().PaintSidePanel(iDomainPhase); }
void DomainServices::DeletePanelRegions() { domain_screen().DeletePanelRegions(); }

void DomainServices::SetDomainPanelMode(int mode, int quiet) {
  static int last_mode = 2;
  // A realm-map panel set up (or the site screen closed back to the map)
  // ends any preparation of the party's inventories.
  items().SetInventoryPrepMode(0);
  fPanelPressed = 0;
  if (!quiet) domain_screen().PressFlash();
  // A help click on a panel button shows the help of its panel instead.
  const int help = PanelModeHelpAction(mode);
  if (!quiet && help && domain_screen().HelpClick(help)) return;
  if (mode == DOMAIN_PHASE_LAST_PANEL) mode = last_mode;
  if (mode < DOMAIN_PHASE_ADMIN || mode > DOMAIN_PHASE_ARMIES) return;
  if (mode >= DOMAIN_PHASE_FINANCES) last_mode = mode;
  if (mode == DOMAIN_PHASE_MAP) {
    iDomainPhase = mode;
    iPanelWidthTarget = 144;
    iMapZoomMax = ZOOM_MAX_MAP;
    if (iMapZoom > ZOOM_MAX_MAP) iMapZoomTarget = ZOOM_MAX_MAP;
  } else {
    iDomainPhase = mode;
    iPanelWidthTarget = mode == DOMAIN_PHASE_ADMIN ? 192 : 352;
  }
  fPanelRepaint = 1;
  fDomainRedraw = 1;
}

int DomainServices::DoNPCAction() {
  const int r = realm_actions().DoNPCAction();
  if (r >= 0) return r;
  // Without the realm subsystem (tests of the turn alone): every realm,
  // the home realm too, passes its three action turns, one walk per call;
  // no stack marches.
  ActingRealm = NO_ACTING_REALM;
  fPanelRepaint = 1;
  if (ActionTurn < 4) ++ActionTurn;
  ++AIRound;
  if (AIRound > 3) {
    AIRound = 3;
    ActionTurn = 4;
    ActionsDoneFlag = 1;
  }
  return 0;
}

void DomainServices::ForceEndActionTurn() { realm_actions().ForceEndActionTurn(); }

int DomainServices::CheckUnitArrival(int unit, int join_only) {
  return ::CheckUnitArrival(unit, join_only);
}
void DomainServices::WithdrawLosingUnit(int send) { ::WithdrawLosingUnit(send); }

bool DomainServices::CanEnterProvince(int realm_id, int owner, int p) {
  const int r = realm_actions().CanEnterProvince(realm_id, owner, p);
  return r != 0;  // -1: no realm AI to ask, every province may be entered
}

int DomainServices::npc_move(int from) {
  // Without the realm subsystem's mover no stack can be sent anywhere.
  return realm_actions().npc_move(from) > 0 ? 1 : 0;
}

void DomainServices::IdleTick() {
  // Without a modal pass to wait in, the join prompt is answered with no.
  fJoinPromptOpen = 0;
  JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
}

int DomainServices::PlaySound(int id, int range, int volume) { return sound().play(id, range, volume); }
void DomainServices::StopSound(int tag) { sound().stop(50250, tag); }
int DomainServices::ThingSoundId(int kind, int which) { return sound().thing_sound_id(kind, which); }

void DomainServices::LoadDomainPalette() {
  load_palette("nova_l");
  // Shading and colour remaps of the realm map's screens follow this
  // palette's own colours.
  scenes().InitShadeTable("nova_l");
}

bool DomainServices::IsMultiPlayerGame() { return net_session().IsMultiPlayerGame(); }
void DomainServices::Sync(int point) {
  NetSession& n = net_session();
  if (!n.IsMultiPlayerGame()) return;
  n.StartSync(point);
  n.CheckSync(point, true, true);
}
int DomainServices::RealmPlayerId(int realm) { return net_session().RealmPlayerId(realm); }
void DomainServices::FinalizeNetworkGame() { net_session().Finalize(); }

void TakeOverOccupiedProvinces() {
  if (RulesLevel() >= 2 || fTutorialGame || !home_valid()) return;
  DomainServices& s = domain_services();
  if (s.IsMultiPlayerGame()) s.Sync(7);
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (static_cast<int>(province[p].realm2()) != HomeRealm) continue;
    const int former = static_cast<int>(province[p].owner());
    PublishMapField(MAP_PROVINCE, PF_OWNER, p, HomeRealm, 1);
    PublishMapField(MAP_PROVINCE, PF_REALM2, p, 0, 1);
    PublishMapField(MAP_PROVINCE, PF_MAP_CHANGED, HomeRealm, former, 1);
  }
}

void RecomputeActionEnabled() {
  const bool home = home_valid();
  const int own_regent = home ? static_cast<int>(realm[HomeRealm].regent()) : -1;
  const bool is_ruler = home && ActingRegent == own_regent;
  int a = 0, b = 0;
  if (ValidRegent(ActingRegent)) {
    a = static_cast<int>(regents[ActingRegent].class1());
    b = static_cast<int>(regents[ActingRegent].class2());
  }
  UnitsInUse = 1;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0) ++UnitsInUse;
  ActionEnabled[ACTION_ADVENTURE] = domain_services().IsMultiPlayerGame() ? 0 : 1;
  ActionEnabled[ACTION_ROAD] = ActionEnabled[ACTION_PASS] = ActionEnabled[ACTION_CLAIM] = is_ruler;
  ActionEnabled[ACTION_CREATE_HOLDING] = PlacesInUse < 990;
  ActionEnabled[ACTION_DECLARE_WAR] = is_ruler && ActionTurn < 3;
  ActionEnabled[ACTION_DIPLOMACY] = home && realm[HomeRealm].court() != 0;
  ActionEnabled[ACTION_SOURCE_LINK] = a == 5 || a == 7 || b == 5 || b == 7;
  ActionEnabled[ACTION_RECRUIT] = ActionEnabled[ACTION_MUSTER] = is_ruler && UnitsInUse <= 990;
  ActionEnabled[ACTION_CHOOSE_REGENT] = ActingCharacterState == 0;
  ActionEnabled[ACTION_REALM_SPELL] = a == 4 || a == 5 || a == 7 || b == 4 || b == 5 || b == 7;
  // A tutorial offers what its page teaches: the pages' first mark set is
  // the action set (marks past the last action code change nothing).
  if (fTutorialGame) {
    for (int k = 0; k < ACTION_CODES; ++k) TutorialActionEnabled[k] = k < TEXT_MARKS ? TextMarksA[k] : 0;
    std::memcpy(ActionEnabled, TutorialActionEnabled, sizeof ActionEnabled);
  }
}

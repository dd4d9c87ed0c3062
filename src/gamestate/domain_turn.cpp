/*
 * Keeps the state words of the domain turn and applies its rules to the shared records.
 * SetDomainPanelMode changes the phase and panel width and leaves the drawing to the repaint flags
 * it sets. DoNPCAction advances the action phase one step per call, and RecomputeActionEnabled
 * derives the action bar's switches from the acting regent, the turn and the record counts.
 * TakeOverOccupiedProvinces meets the other machines at a sync point in a network game, then
 * publishes the new owners field by field.
 */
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

void SetDomainPanelMode(int mode, int quiet) {
  static int last_mode = 2;
  // A realm-map panel set up (or the site screen closed back to the map)
  // ends any preparation of the party's inventories.
  items().SetInventoryPrepMode(0);
  fPanelPressed = 0;
  if (!quiet) domain_screen().PressFlash();
  // A help click on a panel button shows the help of its panel instead.
  const int help = PanelModeHelpAction(mode);
  // Returns before the phase and width are touched, so a help click does not switch panels. Mode
  // 99 has no help action and goes straight on.
  if (!quiet && help && domain_screen().HelpClick(help)) return;
  if (mode == DOMAIN_PHASE_LAST_PANEL) mode = last_mode;
  if (mode < DOMAIN_PHASE_ADMIN || mode > DOMAIN_PHASE_ARMIES) return;
  // The administration and the map are not remembered, so 99 reopens one of the panels 2 to 5, at
  // first the finances.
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

int DoNPCAction() {
  const int r = realm_actions().DoNPCAction();
  if (r >= 0) return r;
  // Without the realm subsystem (tests of the turn alone): every realm,
  // the home realm too, passes its three action turns, one walk per call;
  // no stack marches.
  ActingRealm = NO_ACTING_REALM;
  fPanelRepaint = 1;
  if (ActionTurn < 4) ++ActionTurn;
  ++AIRound;
  // With AIRound and ActionTurn both at 1, two calls bring each to 3. The third makes AIRound 4,
  // which is set back to 3 while ActionTurn stands at 4 and ActionsDoneFlag is raised.
  if (AIRound > 3) {
    AIRound = 3;
    ActionTurn = 4;
    ActionsDoneFlag = 1;
  }
  return 0;
}

void SyncNetworkGame(int point) {
  NetSession& n = net_session();
  if (!n.IsMultiPlayerGame()) return;
  n.StartSync(point);
  n.CheckSync(point, true, true);
}

void DeclineJoinPrompt() {
  fJoinPromptOpen = 0;
  JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
}

void TakeOverOccupiedProvinces() {
  if (RulesLevel() >= 2 || fTutorialGame || !home_valid()) return;
  if (net_session().IsMultiPlayerGame()) SyncNetworkGame(7);
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (static_cast<int>(province[p].realm2()) != HomeRealm) continue;
    // The former owner is read before the new one is published, because the last of the three
    // calls still has to pass it on.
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
  // Class codes of 0 match none of the tests below, so an invalid ActingRegent gets neither source
  // link nor realm spell.
  int a = 0, b = 0;
  if (ValidRegent(ActingRegent)) {
    a = static_cast<int>(regents[ActingRegent].class1());
    b = static_cast<int>(regents[ActingRegent].class2());
  }
  // Starts at 1 while the loop skips slot 0, so that slot counts as used: 989 units with a realm
  // give 990, the highest count that still allows recruiting and mustering.
  UnitsInUse = 1;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0) ++UnitsInUse;
  ActionEnabled[ACTION_ADVENTURE] = net_session().IsMultiPlayerGame() ? 0 : 1;
  ActionEnabled[ACTION_ROAD] = ActionEnabled[ACTION_PASS] = ActionEnabled[ACTION_CLAIM] = is_ruler;
  // PlacesInUse is taken as last counted elsewhere, unlike UnitsInUse, which is recounted just
  // above.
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
    // Overwrites the whole set, so none of the rules above hold in a tutorial.
    std::memcpy(ActionEnabled, TutorialActionEnabled, sizeof ActionEnabled);
  }
}

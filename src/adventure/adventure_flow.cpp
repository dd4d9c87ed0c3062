/*
 * Answers the rest of the game's calls about adventures, mostly by handing each one to the
 * adventure, combat or party code that does the work. The methods with logic of their own
 * translate between the two sides: they check handles and ranges, turn option values round and
 * copy trail steps into the caller's structure. What they act on is shared state, chiefly g_party,
 * SceneRequest and AdventureLaunch, so the answers follow whatever the launch and the running
 * scene last wrote there. One shared AdventureFlow object serves all callers, and a free function
 * draws the button presses of the adventure screens.
 */
#include "adventure/adventure_flow.h"

#include <string>

#include "actors/avatars.h"
#include "adventure/combat.h"
#include "adventure/party.h"
#include "adventure/scenarios.h"
#include "engine3d/scene.h"
#include "engine3d/viewer.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "domain/site_screen.h"
#include "gamestate/units.h"
#include "platform/services/actors.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/services/domain_screen.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "ui/menu.h"
#include "ui/panels.h"

namespace {

// Gives IsAvatarActive the int result that the AnyPartyMember predicate needs.
int is_active(AvatarRecord* a) { return IsAvatarActive(a); }

// The units of a chain that set off go back where they came from.
void put_back_chain(int head) {
  int u = head;
  // The guard ends the walk after MAX_UNITS steps, even if the links form a ring.
  for (int guard = 0; u > 0 && ValidUnit(u) && guard < MAX_UNITS; ++guard) {
    // The link is read first, because the unit is cut out of the chain below and joining a stack
    // may relink it.
    const int next = units[u].NextUnit;
    UnitRecord& r = units[u];
    // A unit whose province is already 0 goes by its destination instead: province 0 with
    // destination 12 gives 12. Both fields are cleared below, so this must be read before that.
    const int province = static_cast<int>(r.province() ? r.province() : r.DestProvince());
    r.NextUnit = -1;
    r.set_not_head(0);
    r.set_province(0);
    r.set_DestProvince(0);
    JoinStackInProvince(u, province, 0);
    u = next;
  }
}

}  // namespace

void AdventureFlow::OpenAdventureSiteSelect() { adventure::OpenAdventureSiteSelect(); }

bool AdventureFlow::LaunchPartyAdventure(int head, int site_realm, int tier, int party_realm, int holding) {
  // A holding without a site, or a site whose scene file does not open, refuses the launch. The
  // chain has already set off by then, so its units are put back before false is returned.
  const int site = SiteOfHolding(holding);
  if (site < 0 || !adventure::SiteSceneExists(site)) {
    put_back_chain(head);
    return false;
  }
  return adventure::RequestSiteScene(head, site, site_realm, tier, party_realm);
}

// In a network game a flag of 1 announces the end even when no request of this player is pending.
void AdventureFlow::EndAdventure(int flag) { adventure::EndAdventure(flag); }

int AdventureFlow::CreateCombatRecord() { return combat::CreateCombatRecord(); }
void AdventureFlow::FreeCombatRecord() { combat::FreeCombatRecord(); }
void AdventureFlow::BeginCombatPhase() { combat::BeginCombatPhase(); }
void AdventureFlow::EndCombatPhase() { combat::EndCombatPhase(); }
void AdventureFlow::HoldCombatTimers() { combat::HoldCombatTimers(); }

void AdventureFlow::EnterCombatIfHostiles() {
  // Every figure of the party's units walks with the party, whether or not
  // its behaviour joined it already.
  if (SceneRequest.firstStack == -1) return;
  DomainScreen& map = domain_screen();
  int unit = SceneRequest.firstStack;
  for (int guard = 0; unit != -1 && guard < MAX_UNITS; ++guard, unit = map.NextUnitInStack(unit)) {
    const int avatar = map.UnitAvatar(unit);
    // Skips units without a figure and figures that already have a trail step, so nobody is added
    // twice.
    if (avatar < 0 || PartyTrailStepOf(avatar) >= 0) continue;
    const AvatarRecord* a = avatar_record(avatar);
    if (!a) continue;
    ::AddPartyMember(avatar, a->thing, a->bit(AB_FLYING), nullptr);
  }
  // Comes after the loop, so that the whole stack is in the party when combat mode may start.
  combat::EnterCombatModeIfWanted();
}

void AdventureFlow::CreatePartyTrail() { ::CreatePartyTrail(viewer); }
void AdventureFlow::FreePartyTrail() { ::FreePartyTrail(); }
void AdventureFlow::StepPartyTrail() { ::StepPartyTrail(viewer); }
void AdventureFlow::SettlePartyUnits(int first_unit) { adventure::SettlePartyUnits(first_unit); }

void AdventureFlow::PartyExploreFrame() { combat::PartyExploreFrame(); }
void AdventureFlow::CombatPhaseFrame() { combat::CombatPhaseFrame(); }

bool AdventureFlow::AnyPartyMemberActive() { return AnyPartyMember(is_active) != 0; }

void AdventureFlow::AdventureKey(int which) {
  switch (which) {
    case 0: combat::CombatMenuOffKey(); break;
    case 1: combat::CombatMenuOnKey(); break;
    case 2: combat::ToggleCombatKey(); break;
    case 3: combat::CommandEndAdventure(0, 0); break;  // the command, with its network rule
    case 4: {
      const AvatarRecord* a = g_party.leader >= 0 ? avatar_record(g_party.leader) : nullptr;
      // Only ids 1000 to 2999 open the card; a leader with id 999 or 3000 shows nothing.
      if (a && a->id >= 1000 && a->id <= 2999) domain_screen().ShowStatCard(a->id, a->realm);
      break;
    }
    case 5: {
      // The leader's inventory (a leader without a character opens nothing).
      const AvatarRecord* a = g_party.leader >= 0 ? avatar_record(g_party.leader) : nullptr;
      if (a && a->character != -1) items().ShowInventory(a->character);
      break;
    }
    default: break;
  }
}

bool AdventureFlow::AddPartyMember(int avatar, int thing, bool flying, PartyMembership* joined) {
  FollowSlot slot;
  // On failure the caller's record stays untouched; a null one is accepted when the place in the
  // trail is not wanted.
  if (!::AddPartyMember(avatar, thing, flying, &slot)) return false;
  if (joined) {
    joined->memberHandle = slot.handle;
    joined->trailStep = slot.step;
  }
  return true;
}

// The leading :: is needed: without it the method would call itself without end.
bool AdventureFlow::RemovePartyMember(int avatar) { return ::RemovePartyMember(avatar); }

bool AdventureFlow::PartyTrailStep(int step, PartyTrailPose* pose) {
  // Without a trail, or with a step outside 0 to TRAIL_STEPS - 1, the pose is left as it was.
  if (g_party.trail < 0 || step < 0 || step >= TRAIL_STEPS || !pose) return false;
  const ::PartyTrailStep& s = g_party.steps[step];
  pose->x = s.x;
  pose->y = s.y;
  pose->z = s.z;
  pose->facing = s.angle;
  pose->crouching = s.motion2;
  pose->floor = s.floor;
  pose->walkThrough = s.state;
  pose->hitMark = s.hitMark;
  pose->fallHeight = s.extra1;
  pose->fallStartZ = s.extra2;
  return true;
}

int AdventureFlow::PartyMemberHandle(int slot) {
  // An empty slot holds -1 as well, so callers need only one test.
  return slot >= 0 && slot < PARTY_MEMBERS ? g_party.members[slot] : -1;
}

int AdventureFlow::PartyLeaderHandle() { return g_party.leader; }

int AdventureFlow::PartyCarriesThing(int kind) { return ::PartyCarriesThing(kind); }
void AdventureFlow::ShowNotePanel(int text) { adventure::ShowNotePanel(text); }
void AdventureFlow::ClearScenarioSelection() { adventure::ClearScenarioSelection(); }
void AdventureFlow::OpenAdventureScenarios() { adventure::OpenAdventureScenarios(); }

void AdventureFlow::SetCombatOptions(int combat_mode, int speed, int manual, int percent) {
  combat::SetShowPercent(percent);
  // Two options arrive inverted: combat_mode 0 turns the turn-based mode on, and manual 0 turns
  // automatic placement on.
  combat::SetTurnBased(combat_mode == 0);
  combat::SetCombatSpeed(speed);
  combat::SetAutoPlacement(manual == 0);
}
void AdventureFlow::SetCombatMenuOn(int on) { combat::SetCombatMenuOn(on); }
int AdventureFlow::IsCombatMenuOn() { return combat::IsCombatMenuOn(); }
bool AdventureFlow::UseMemberQuickSlot(int avatar, int slot) {
  // True means the use was passed on, not that it had an effect.
  if (!fInCombatMode || combat::SlotOfMember(avatar) < 0) return false;
  combat::UseMemberQuickSlot(avatar, slot);
  return true;
}

int AdventureFlow::AdventureSiteRealm() {
  return AdventureLaunch.chosenSite >= 0 ? static_cast<int>(AdventureLaunch.bSiteRealm) : -2;
}

void AdventureFlow::QuestItemTaken() {
  if (iGameType == GAME_TYPE_ADVENTURE_SCENARIOS) {
    adventure::ScenarioWon = 1;
    return;
  }
  // A scenario has returned above, so only a launched site is marked, with state -1.
  const int site = AdventureLaunch.chosenSite;
  // The site is used up on every machine of a network game.
  if (site >= 0 && site < SITE_COUNT)
    PublishMapField(MAP_SITE, SF_STATE, site, -1, net_session().IsMultiPlayerGame() ? 1 : 0);
}

AdventureFlow& adventure_flow() {
  static AdventureFlow flow;
  return flow;
}

void FlashAdventureButton(int menu, int id, bool hold_released) {
  // Presenting polls the mouse: a quick click is over before the flash ends,
  // and the handler still sees the button that chose the item.
  const int button = iMouseButton;
  SetItemPressed(menu, id, 1);
  RefreshPanels();
  present_frame();
  sound().wait_ticks(4);
  SetItemPressed(menu, id, 0);
  // With hold_released false the item is already set released but not redrawn here; the caller's
  // next redraw shows it.
  if (hold_released) {
    RefreshPanels();
    present_frame();
    sound().wait_ticks(4);
  }
  iMouseButton = button;
}

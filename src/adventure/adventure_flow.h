// The flow of an adventure on the realm map's side: the site-choice screen
// (menu 58) with its candidates and the launch into the site's scene, the end
// of the adventure with its treasure, experience and rewards, the party's
// units brought back in line with who survived, and the service class that
// answers AdventureService for the rest of the game.
//
// AdventureFlow is the adventure service the shell installs. Its parts: the
// party and its trail (party.h; the level and avatars it reads go through
// TrailWorld, which tests replace); the site choice (menu 58, opened by the
// realm map's EnterAdventureSiteList) and the launch, which writes SceneRequest
// and BattleArmies itself and queues the site's scene; the end with its reports
// (menus 34 and 35, 5 for the question) and the party's units settled when the
// scene leaves; the scenario screen (scenarios.h, menu 45), where
// fScenarioLaunched lets the launch's scene run before the screen comes back;
// the note panel (menu 59), which the items' parchments open; and the combat
// mode (combat.h). Its screens lay out their menus' blank items when they open.
// The realm map answers the scenes' stack queries and keeps the figures'
// avatars beside the unit records.
//
// The items' pick-up (items/pick_up.h) asks it for the site's realm and tells
// it when the quest item is taken: the launched site goes out of play, or the
// scenario is won.
#pragma once
#include <cstdint>

#include "adventure/character_service.h"

// What the start of an adventure records for its scene and its end.
struct AdventureLaunchRecord {
  uint8_t bSiteRealm = 0;   // the realm in which the site lies
  uint8_t bPartyRealm = 0;  // the adventuring party's realm
  int16_t sSiteKey = 0;     // the site's place key (the reward table's key)
  int32_t lSiteTier = 0;    // 1..4
  int16_t chosenSite = -1;  // AdventureSiteTable row, -1 none
  int16_t homeArmy = -1;    // the party's first unit
};
extern AdventureLaunchRecord AdventureLaunch;
// The adventure's treasure (gold and treasure items) and the part of it
// from treasure items; both 0 at the start of an adventure.
extern int32_t lAdventureTreasure;
extern int32_t lTreasureItems;

namespace adventure {

constexpr int MENU_SITE_CHOICE = 58;
constexpr int MENU_NOTE = 59;
constexpr int MENU_VICTORY = 34;
constexpr int MENU_DEFEAT = 35;
constexpr int MENU_CONFIRM = 5;
constexpr int SITE_ROWS = 30;
constexpr int CANDIDATE_ROWS = 30;
constexpr int SOUND_REFUSED = 32351;

struct SiteChoiceState {
  int16_t sites[SITE_ROWS];
  int32_t siteCount = 0, siteScroll = 0, highlightedSite = 0, selectedSite = 0;
  int16_t candidates[CANDIDATE_ROWS];
  int32_t candidateCount = 0, candidateScroll = 0, highlightedCandidate = 0;
  int16_t partyRegent = 0;
  int32_t ticked[CANDIDATE_ROWS] = {};
  int32_t hint = 3541, lastHint = 3546, hintFlag = 0;
};
extern SiteChoiceState SiteChoice;

// The site-choice screen.
void OpenAdventureSiteSelect();
void ListPartyCandidates();
intptr_t PaintAdventureSiteSelect(intptr_t word, intptr_t data);
intptr_t AdventureSiteRowClicked(intptr_t word, intptr_t data);
intptr_t AdventureSiteScroll(intptr_t word, intptr_t data);
intptr_t ToggleCandidate(intptr_t row, intptr_t data);
intptr_t LaunchAdventure(intptr_t word, intptr_t data);
intptr_t LeaveAdventureSiteSelect(intptr_t word, intptr_t data);
void ReturnPartyUnits();
// The party set off: its first unit leads the chain behind it; the site's
// scene is requested (exploring, the first unit as home army). False when
// the site has no scene to open (nothing moved).
bool RequestSiteScene(int first_unit, int site, int site_realm, int tier, int party_realm);
// Whether a site's scene file opens.
bool SiteSceneExists(int site);

// The end of an adventure.
void EndAdventure(int send);
intptr_t VictoryReportPaint(intptr_t word, intptr_t data);
intptr_t DefeatReportPaint(intptr_t word, intptr_t data);
intptr_t CloseVictoryReport(intptr_t word, intptr_t data);
intptr_t CloseDefeatReport(intptr_t word, intptr_t data);
void SettlePartyUnits(int first_unit);
void ApplySiteKeyRewards(int site_key, int party_realm);
// The exploring keys: E asks to end the adventure (menu 5), S and I show
// the leader's statistics and inventory.
void ConfirmEndAdventure();
// The confirmed end, once the dialog has closed (each frame of the scene).
void RunPendingEnd();

// The note panel (menu 59).
void ShowNotePanel(int text);

}  // namespace adventure

// The adventures the game plays: the characters and their rules, the party
// and its trail, the site choice, the launch and the end.
class AdventureFlow : public CharacterAdventures {
 public:
  bool AdventuresAvailable() override { return true; }
  void OpenAdventureSiteSelect() override;
  bool LaunchPartyAdventure(int head, int site_realm, int tier, int party_realm, int holding) override;
  void EndAdventure(int flag) override;
  int CreateCombatRecord() override;
  void FreeCombatRecord() override;
  void BeginCombatPhase() override;
  void EndCombatPhase() override;
  void HoldCombatTimers() override;
  void EnterCombatIfHostiles() override;
  void CreatePartyTrail() override;
  void FreePartyTrail() override;
  void StepPartyTrail() override;
  void SettlePartyUnits(int first_unit) override;
  bool AnyPartyMemberActive() override;
  void AdventureKey(int which) override;
  void PartyExploreFrame() override;
  void CombatPhaseFrame() override;
  bool AddPartyMember(int avatar, int thing, bool flying, PartyMembership* joined) override;
  bool RemovePartyMember(int avatar) override;
  bool PartyTrailStep(int step, PartyTrailPose* pose) override;
  int PartyMemberHandle(int slot) override;
  int PartyLeaderHandle() override;
  // Adventure flow: the items' key and quest tests, and the note panel.
  int PartyCarriesThing(int kind) override;
  void ShowNotePanel(int text) override;
  bool ScenariosAvailable() override { return true; }
  void ClearScenarioSelection() override;
  void OpenAdventureScenarios() override;
  // The adventure combat mode's options and the inventory screen's use.
  void SetCombatOptions(int combat_mode, int speed, int manual, int percent) override;
  void SetCombatMenuOn(int on) override;
  int IsCombatMenuOn() override;
  bool UseMemberQuickSlot(int avatar, int slot) override;
  std::vector<int> PartyCandidates(bool from_home) override;
  // The items' pick-up: the realm of the site being played (-2 before any
  // launch) and the quest item taken (the scenario won, or the site chosen
  // at the launch out of play).
  int AdventureSiteRealm() override;
  void QuestItemTaken() override;
};

AdventureFlow& adventure_flow();

// The press of one of the adventure screens' buttons: drawn pressed for a
// few ticks, then released and, unless the caller redraws at once (the
// scroll arrows), shown released for a few ticks more.
void FlashAdventureButton(int menu, int id, bool hold_released = true);

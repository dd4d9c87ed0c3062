// The combat mode of an adventure scene. The scene runs in the exploring
// kind while the party walks along its leader's trail and switches to the
// combat kind while a member is threatened. Over both lies the Combat Menu:
// the member panels (menus 18 to 25, and 27 filling an unused quarter), the
// command bar (menu 26), the combat keys in a region layer of their own and
// a smaller 3D view window. Here: the per-scene combat record with its
// timers, entering and leaving the mode, the combat kind's enter, leave and
// pause handlers, the per-frame drivers of both kinds (threats, rounds, the
// real-time start delay, retreats, the leader's replacement), the commands
// with their keys and the targeting mode, the camera director and the
// member panels.
//
// The files: the record and its timers in combat_mode.cpp; the exploring and
// combat frames in combat_frame.cpp; the commands, keys and targeting in
// combat_commands.cpp; the camera director in combat_camera.cpp (its placement
// trace replaceable through combat_camera.h); the member panels, laid out when
// the mode opens, in combat_panel.cpp. It answers the scene phases' combat
// calls of AdventureService; ApplyGameOptions hands options 4, 5, 6, 11 and 14
// on through AdventureService::SetCombatOptions and SetCombatMenuOn.
#pragma once
#include <array>
#include <cstdint>

#include "adventure/party.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "ui/regions.h"

struct AvatarRecord;
struct SCENE;

// The per-scene combat state; all times are scene-clock ticks (gameClock).
struct CombatRecord {
  int32_t holdCount = 0;
  uint8_t retreatFlag = 0;
  ViewerState* retreatPath = nullptr;  // the copied trail steps, newest first
  // The floor kind each copied step hands the viewer (the body does not
  // keep one).
  std::array<uint8_t, TRAIL_STEPS> retreatFloorKinds{};
  int16_t retreatPosition = 0;
  int16_t retreatLength = 0;
  int32_t savedDetail = 0;
  int32_t savedMargins[4] = {0, 0, 0, 0};
  int32_t savedAngle = 0;
  uint8_t savedViewMode = 0;
  int32_t savedAmbient = 0;
  int16_t savedMusic = 0;
  int32_t savedCameraFlag = 0;
  int32_t updateTime = 0;
  int32_t endTime = 0;
  int32_t startTime = 0;
  int32_t nextRoundTime = 0;
  int32_t roundTimeout = 0;
  PickCallback savedPick = nullptr;
  RegionBinding savedSpace{};
  // The region layer the space key was taken from, and a binding kept for
  // the exploring layer while the Combat Menu stays up over it after a fight.
  int32_t savedSpaceLayer = -1;
  RegionBinding heldSpace{};
  int32_t heldSpaceLayer = -1;
};

// ---- module state ----
extern int32_t fCombatMenu;
extern int32_t fInCombatMode;
extern uint8_t fTurnBased;
extern int32_t fRoundRunning;
extern uint8_t cCombatDelay;
extern const int16_t CombatRoundSteps[10];
extern int32_t lStartDelay;
extern int32_t fStartDelay;
extern int16_t sSecondPanel;
// Targeting.
extern uint8_t fTargetPending;
extern int32_t lTargetThing;
extern int16_t sTargetActor;
extern int32_t fTargetMode;
extern int32_t fCommandBarDirty;

constexpr int MENU_COMBAT_BAR = 26;
constexpr int MENU_COMBAT_FILL = 27;
constexpr int COMBAT_SLOTS = 4;

namespace combat {

// The scene's record (null while none exists).
CombatRecord* record();
// Everything back to the start (tests; the record freed).
void reset_combat_state();

int IsCombatMenuOn();
void SetCombatMenuOn(int value);
// Option 4 (0 turn-based), option 5 (speed 1..10), option 11's flag.
void SetTurnBased(int turn_based);
void SetCombatSpeed(int speed);
// Option 6: the camera director chooses its placement itself (1) or keeps
// the view the player had (0).
void SetAutoPlacement(int on);
// Option 14: the panels show chances to hit as percentages (1) or as the
// number to roll (0).
void SetShowPercent(int on);
int ShowPercent();

int CreateCombatRecord();
void FreeCombatRecord();
void EnterCombatModeIfWanted();
void EnterCombatMode();
void LeaveCombatMode();
void SaveCombatView(CombatRecord& r);
void RestoreCombatView(CombatRecord& r);
void BeginCombatPhase();
void EndCombatPhase();
void HoldCombatTimers();
// Moves the record's clocks on by the time since its last update, so that a
// pause takes nothing off the combat's or the round's time.
void ShiftCombatTimers(CombatRecord& r);
void CombatRoundTimer();

// ---- the frame driver ----
int IsMemberThreatened(AvatarRecord* a);
int IsMemberUsingItem(AvatarRecord* a);
int IsMemberFighting(AvatarRecord* a);
// Down: dead, disabled or spent, or idle with one of those saved.
bool IsMemberDown(const AvatarRecord* a);
void PartyExploreFrame();
void CombatPhaseFrame();
void PrepareMembersForCombat();
void ReleaseMemberFromCombat(int slot);
void StartRetreat(CombatRecord& r, int viewer_avatar, int32_t* out_angle);
// 1 when the viewer was moved on to the next copied step; floor_kind (when
// given) then receives the floor kind that step brings.
int StepRetreat(CombatRecord& r, ViewerState& v, int* floor_kind = nullptr);
// Every avatar of the scene thinks with the code (-1: its own state).
void ThinkAllAvatars(int code);
// The scene switches to the combat kind (its enter handler runs at once).
void SwitchToCombatKind();
// The combat kind's leave handler is due on the next scene-manager step.
void RequestCombatEnd();
bool InCombatKind();
// The scene clock and its setter for tests.
int32_t now();

// ---- commands and targeting ----
void BindCombatKeys();
void RefreshCommandBar();
void SetUpCommandBar();
intptr_t UseQuickSlotItem(intptr_t word, intptr_t n);
void UseMemberQuickSlot(int avatar, int n);
void StartTargeting(int actor);
void CancelTargeting();
void TargetPicked(int32_t button, int32_t index, int32_t kind);
void TargetRightClick(int32_t button);
void CombatThingClick(int32_t button, int32_t index, int32_t kind);
void MemberClicked(AvatarRecord* a);
void TargetAvatarClicked(AvatarRecord* a);
// The exploring keys ([, ], 0; the rest stay with the flow).
void CombatMenuOnKey();
void CombatMenuOffKey();
void ToggleCombatKey();
// Commands by key code (tests and the keys' handlers): the handler bound.
intptr_t CommandAttack(intptr_t word, intptr_t data);
intptr_t CommandSecondAttack(intptr_t word, intptr_t data);
intptr_t CommandDefend(intptr_t word, intptr_t data);
intptr_t CommandFallBack(intptr_t word, intptr_t data);
intptr_t CommandRetreat(intptr_t word, intptr_t data);
intptr_t CommandMakeLeader(intptr_t word, intptr_t data);
intptr_t CommandGo(intptr_t word, intptr_t data);
intptr_t CommandNextMember(intptr_t word, intptr_t data);
intptr_t CommandEndAdventure(intptr_t word, intptr_t data);
// The statistics card of the current member; data word 0 first makes the
// member of the clicked panel current.
intptr_t CommandStatCard(intptr_t word, intptr_t data);
// The member's spoken answer when its slot answers (a party of two or more).
void MemberAnswers(AvatarRecord* m);

// ---- the camera director ----
// The placement in use: 0 the subject's eyes, 1 its eyes looking back, 2
// behind it, 3 in front, 4 and 5 beside it, 6 a free orbit, 7 the overview.
struct CombatCamera {
  int32_t mode = 0;
  int16_t subject = -1;  // avatar followed
  int32_t frames = 0;    // frames since the director started, up to 10
};
extern CombatCamera combatCamera;
void ResetCombatCamera();
void StartCombatCamera(int avatar);
void CombatCameraFrame();
void CombatCameraFollow(int avatar);
void SetCameraPreset(int preset);

// ---- the member panels ----
struct CombatMemberSlot {
  int16_t member = -1;  // avatar handle
  int32_t menu = -1;    // the panel menu shown (18..25), -1 none
  int32_t keptFacing = 0;
  uint8_t keptState = 0;
  void (*savedClick)(AvatarRecord*) = nullptr;
  uint8_t shownState = 0, shownSaved = 0;
  int16_t shownResult = 0, shownAttackers = 0;
  int32_t shownHitPoints = 0;
  std::array<int32_t, 6> shownQuick{-1, -1, -1, -1, -1, -1};
  uint8_t shownStance = 0;
  uint8_t soundFlag = 0;
};
extern std::array<CombatMemberSlot, COMBAT_SLOTS> memberSlots;
extern int32_t iCurrentSlot;
void BuildMemberSlots();
void SetMemberSlot(int slot, int avatar);
void ClearMemberSlots();
void SelectSlot(int slot);
void SelectSlotOfMenu(int menu);
void SelectNextSlot();
void SwapMemberSlots(int a, int b);
// The slots built again when the turn-based flag changed since they were.
void RebuildSlotsIfTurnChanged();
// 1 when what the slot shows changed.
int RefreshMemberSlot(int slot);
// The hit-point bar's filled height in a bar of the height (clamped; 0 for
// a full value of 0 or less).
int HitPointBarHeight(int hit_points, int full_hit_points, int height);
// The thing kind of the item a member about to use one holds in its pending
// quick slot (0..5, or the inventory screen's use slot), -1 for none.
int UsingItemKind(const AvatarRecord& member);
// A character's armour class as the panels show it: its own (or the
// override when lower), its adjustment and its dexterity's, within -10..10.
int EffectiveArmourClass(const uint8_t* record);
// The slot shown by a member avatar (-1 none).
int SlotOfMember(int avatar);
// The member of the current slot (null when empty).
AvatarRecord* CurrentMember();

}  // namespace combat

// The combat record, entering and leaving the Combat Menu, the combat
// kind's enter, leave and pause handlers and the real-time round timer.
#include <cstring>
#include <new>

#include "actors/avatars.h"
#include "adventure/adventure_flow.h"
#include "adventure/combat.h"
#include "adventure/party.h"
#include "engine3d/camera.h"
#include "engine3d/render.h"
#include "engine3d/scene.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/services/front_end.h"
#include "platform/services/sound.h"
#include "ui/colour_tables.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/popups.h"
#include "ui/ui_hooks.h"
#include "engine3d/things.h"
#include "ui/regions.h"

int32_t fCombatMenu = 1;
int32_t fInCombatMode = 0;
uint8_t fTurnBased = 0;
int32_t fRoundRunning = 1;
// The default speed's step until the options are applied (the table has
// ten entries; the options keep it within them).
uint8_t cCombatDelay = 5;
const int16_t CombatRoundSteps[10] = {0, 10, 20, 50, 90, 100, 125, 150, 200, 250};
int32_t lStartDelay = 0;
int32_t fStartDelay = 0;
int16_t sSecondPanel = -1;

namespace combat {
namespace {
CombatRecord g_record;
bool g_have_record = false;
// The menu of the member panels' first item: its y is the panels' top.
constexpr int MENU_PANEL_FOUR = 18, MENU_PANEL_TWO = 20;
}  // namespace

int32_t now() { return gameClock; }

CombatRecord* record() { return g_have_record ? &g_record : nullptr; }

bool InCombatKind() {
  const SCENE* s = current_scene();
  return s && s->kind == SCENE_COMBAT;
}

int IsCombatMenuOn() { return fCombatMenu; }
void SetCombatMenuOn(int value) { fCombatMenu = value; }
void SetTurnBased(int turn_based) {
  fTurnBased = turn_based ? 1 : 0;
  fCommandBarDirty = 1;
}
namespace {
int32_t g_show_percent = 1;
}
void SetShowPercent(int on) { g_show_percent = on ? 1 : 0; }
int ShowPercent() { return g_show_percent; }

void SetCombatSpeed(int speed) {
  const int delay = 10 - speed;
  if (delay >= 0 && delay <= 9) cCombatDelay = static_cast<uint8_t>(delay);
}

namespace {
void free_retreat_path(CombatRecord& r) {
  delete[] r.retreatPath;
  r.retreatPath = nullptr;
}

void reset_timers(CombatRecord& r) {
  const int32_t t = now();
  r.endTime = t + 100;
  r.startTime = r.updateTime = t;
  r.nextRoundTime = t + 200;
  r.roundTimeout = t + 400;
}

void clear_retreat(CombatRecord& r) {
  r.holdCount = 0;
  r.retreatFlag = 0;
  free_retreat_path(r);
  r.retreatPosition = 0;
  r.retreatLength = 0;
}

// The space key goes back to the layer it was taken from: at once when that
// layer is on top; when the Combat Menu's layer, pushed over it as the fight
// began, stays up after the fight, once the menu is left; not at all when
// the layer has gone (the menu's own, left during the fight, whose key the
// layer below never lost).
void give_back_space(RegionBinding& b, int32_t& layer) {
  if (b.handler && layer == iRegionLayer) bind_key(' ', b.handler, b.data1, b.data2);
  if (b.handler && layer < iRegionLayer) return;
  b = RegionBinding{};
  layer = -1;
}

// Leaving the mode: margins back, panels closed, the layer popped.
void leave_mode() {
  fInCombatMode = 0;
  CombatRecord* r = record();
  if (r) {
    if (fChatShown && r->savedMargins[2] < 64) r->savedMargins[2] = 64;
    set_view_margins(r->savedMargins[0], r->savedMargins[1], r->savedMargins[2], r->savedMargins[3]);
  }
  ClearMemberSlots();
  ClosePanel(MENU_COMBAT_BAR);
  if (sSecondPanel != -1) {
    ClosePanel(sSecondPanel);
    sSecondPanel = -1;
  }
  pop_region_layer();
  if (r) give_back_space(r->heldSpace, r->heldSpaceLayer);
  DebugTrace("Region count after Combat Menu: %ld\n", static_cast<long>(count_regions()));
  fRedrawPanels = 1;
}
}  // namespace

void reset_combat_state() {
  if (g_have_record) clear_retreat(g_record);
  g_record = CombatRecord{};
  g_have_record = false;
  fCombatMenu = 1;
  fInCombatMode = 0;
  fTurnBased = 0;
  fRoundRunning = 1;
  cCombatDelay = 5;
  lStartDelay = fStartDelay = 0;
  sSecondPanel = -1;
  fTargetPending = 0;
  lTargetThing = -1;
  sTargetActor = -1;
  fTargetMode = 0;
  fCommandBarDirty = 0;
  for (auto& s : memberSlots) s = CombatMemberSlot{};
  iCurrentSlot = 0;
  ResetCombatCamera();
  cameraPlaced = 0;
}

int CreateCombatRecord() {
  if (g_have_record) clear_retreat(g_record);
  g_record = CombatRecord{};
  g_have_record = true;
  if (SCENE* s = current_scene()) s->combatRecord = 0;
  CombatRecord& r = g_record;
  reset_timers(r);
  r.savedAngle = viewer.body.facing;
  r.savedViewMode = SceneViewMode;
  r.savedAmbient = ambientSoundSwitch;
  r.savedDetail = viewerAutoDetail;
  fRoundRunning = fTurnBased != 1 ? 1 : 0;
  lAdventureTreasure = lTreasureItems = 0;
  return 1;
}

void FreeCombatRecord() {
  if (!g_have_record) return;
  if (fTargetMode) CancelTargeting();
  if (fInCombatMode) leave_mode();
  clear_retreat(g_record);
  g_have_record = false;
  if (SCENE* s = current_scene()) s->combatRecord = -1;
}

void EnterCombatMode() {
  if (fInCombatMode) return;
  // Back at full resolution the view is drawn once, so that the screen the
  // panels open over is current.
  if (!fFullRes) {
    set_full_resolution();
    if (current_scene()) render_view(0);
  }
  CombatRecord* r = record();
  int32_t m[4] = {0, 0, 0, 0};
  get_view_margins(&m[0], &m[1], &m[2], &m[3]);
  if (r) std::memcpy(r->savedMargins, m, sizeof m);
  fInCombatMode = 1;
  DebugTrace("Region count before Combat Menu: %ld\n", static_cast<long>(count_regions()));
  push_region_layer();
  if (ui_hooks().register_hot_keys) ui_hooks().register_hot_keys();
  CloseMenu(7);
  OpenMenu(7);
  BindCombatKeys();
  BuildMemberSlots();
  const int members = g_party.memberCount;
  sSecondPanel = -1;
  if (members == 1 || members == 3) {
    SetItemKind(MENU_COMBAT_FILL, 0, ITEM_PICTURE);
    SetItemPos(MENU_COMBAT_FILL, 0, 320, 404);
    SetItemSize(MENU_COMBAT_FILL, 0, 320, 60);
    OpenPanel(MENU_COMBAT_FILL);
    sSecondPanel = MENU_COMBAT_FILL;
  }
  SetUpCommandBar();
  OpenPanel(MENU_COMBAT_BAR);
  RefreshCommandBar();
  // The panels' top: the first item of menu 18 (or 20 for a party of up
  // to two), laid out by the member slots.
  int x = 0, y = members >= 3 ? 344 : 404;
  const int first = members >= 3 ? MENU_PANEL_FOUR : MENU_PANEL_TWO;
  if (IsPanelOpen(first)) GetItemPos(first, 0, &x, &y);
  // The chat box keeps the screen's top strip, above the view.
  if (fChatShown) {
    front_end().SetChatBoxPosition(0, 0);
    set_view_margins(0, 0, 64, 480 - y);
  } else {
    set_view_margins(0, 0, 0, 480 - y);
  }
  ClearColourRemap();
  fRedrawPanels = 1;
}

void LeaveCombatMode() {
  if (fInCombatMode != 1) return;
  leave_mode();
}

void EnterCombatModeIfWanted() {
  if (GetViewSteps() > 0) {
    fCombatMenu = 1;
    EnterCombatMode();
  } else if (fCombatMenu == 1) {
    EnterCombatMode();
  }
}

void SaveCombatView(CombatRecord& r) {
  clear_retreat(r);
  reset_timers(r);
  r.savedAngle = viewer.body.facing;
  r.savedViewMode = SceneViewMode;
  r.savedAmbient = ambientSoundSwitch;
  r.savedDetail = viewerAutoDetail;
  fCommandBarDirty = 0;
  r.savedPick = set_pick_callback(PICK_THING, CombatThingClick);
  r.savedSpaceLayer = iRegionLayer;
  unbind_key(' ', &r.savedSpace);
  if (r.savedDetail && !fFullRes) set_full_resolution();
  r.savedCameraFlag = cameraPlaced;
  r.savedMusic = sceneMusic;
  viewerAutoDetail = 0;
  sound().play_music(2);
}

void RestoreCombatView(CombatRecord& r) {
  viewer.body.facing = r.savedAngle;
  ambientSoundSwitch = r.savedAmbient;
  sound().set_ambient(ambientSoundSet, ambientSoundSwitch);
  SceneViewMode = r.savedViewMode;
  set_pick_callback(PICK_THING, r.savedPick);
  r.savedPick = nullptr;
  set_left_click_callback(nullptr);
  set_right_click_callback(nullptr);
  if (r.savedSpace.handler && r.savedSpaceLayer < iRegionLayer) {
    // Taken from the exploring layer under the menu, which is still up.
    r.heldSpace = r.savedSpace;
    r.heldSpaceLayer = r.savedSpaceLayer;
    r.savedSpace = RegionBinding{};
  }
  give_back_space(r.savedSpace, r.savedSpaceLayer);
  viewerAutoDetail = r.savedDetail;
  sceneMusic = r.savedMusic;
  sound().play_music(r.savedMusic);
  cameraPlaced = r.savedCameraFlag;
}

void BeginCombatPhase() {
  if (CombatRecord* r = record()) SaveCombatView(*r);
  if (!fInCombatMode) EnterCombatMode();
  PrepareMembersForCombat();
  // No ambient sounds while the party fights.
  ambientSoundSwitch = 0;
  sound().set_ambient(ambientSoundSet, 0);
  fRoundRunning = fTurnBased != 1 ? 1 : 0;
  StartCombatCamera(iCurrentSlot >= 0 && iCurrentSlot < COMBAT_SLOTS ? memberSlots[iCurrentSlot].member : -1);
  fStartDelay = 1;
  lStartDelay = 10;
}

void ThinkAllAvatars(int code) {
  int16_t* slots = scene_avatar_slots();
  if (!slots) return;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1) continue;
    AvatarRecord* a = avatar_record(slots[i]);
    if (!a) continue;
    RunAvatarThink(a, code < 0 ? a->state : code);
  }
}

void EndCombatPhase() {
  if (fTargetMode) CancelTargeting();
  int16_t* slots = scene_avatar_slots();
  if (slots) {
    for (int i = 0; i < AVATAR_SLOTS; ++i) {
      if (slots[i] == -1) continue;
      AvatarRecord* a = avatar_record(slots[i]);
      if (!a) continue;
      RunAvatarThink(a, AS_RESUME);
      if ((a = avatar_record(slots[i]))) a->set_bit(AB_ATTACK_SOUND, false);
    }
  }
  for (int s = 0; s < COMBAT_SLOTS; ++s) ReleaseMemberFromCombat(s);
  if (fCombatMenu == 0 && fInCombatMode) leave_mode();
  combatCamera.mode = 0;
  if (CombatRecord* r = record()) RestoreCombatView(*r);
  stop_viewer_motion();
  clear_view_focus_thing();
}

void HoldCombatTimers() {
  CombatCameraFrame();
  CombatRecord* r = record();
  if (r) ShiftCombatTimers(*r);
}

void ShiftCombatTimers(CombatRecord& r) {
  const int32_t d = now() - r.updateTime;
  r.endTime += d;
  r.startTime += d;
  r.nextRoundTime += d;
  r.roundTimeout += d;
  r.updateTime = now();
}

void CombatRoundTimer() {
  CombatRecord* r = record();
  if (!r) return;
  if (fTurnBased == 1 && InCombatKind()) return;
  r->updateTime = now();
  if (static_cast<uint32_t>(r->nextRoundTime) < static_cast<uint32_t>(now())) {
    r->nextRoundTime = now() + CombatRoundSteps[cCombatDelay < 10 ? cCombatDelay : 5];
    int16_t* slots = scene_avatar_slots();
    if (!slots) return;
    for (int i = 0; i < AVATAR_SLOTS; ++i) {
      if (slots[i] == -1) continue;
      AvatarRecord* a = avatar_record(slots[i]);
      if (a && (a->state == AS_COMBAT || a->state == AS_SPECIAL)) ResetRoundAttacks(a);
    }
  }
}

}  // namespace combat

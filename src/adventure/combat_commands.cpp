// The commands of the Combat Menu: the combat layer's keys, the command bar
// (menu 26), the member panels' command items, the quick slots with the
// targeting mode ("TARGET" cursor) and the clicks on avatars in the view.
#include <climits>

#include "actors/avatars.h"
#include "adventure/adventure_flow.h"
#include "adventure/combat.h"
#include "adventure/party.h"
#include "engine3d/automap.h"
#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/popups.h"
#include "ui/regions.h"
#include "ui/ui_hooks.h"
#include "platform/services/domain_screen.h"

// Turns keys, command bar clicks, panel items and clicks on avatars into orders for the current
// member. An order usually passes take_click, then command_member or refused_while_round_runs, and
// a fighting order ends in start_combat, which opens the fight or puts off its end. An item that
// needs a target sets fTargetPending; StartTargeting then pushes its own region layer and pauses
// the avatars, and TargetPicked or CancelTargeting closes it. A picked thing stays in lTargetThing
// with fTargetPending still set until the frame code finishes the action. In turn-based play
// orders are taken between rounds, and CommandGo starts the next round.
uint8_t fTargetPending = 0;
int32_t lTargetThing = -1;
int16_t sTargetActor = -1;
// 1 while the targeting region layer is pushed. It is not the same as fTargetPending, which
// UseQuickSlotItem can set without opening the layer and which stays set after a pick has closed
// it.
int32_t fTargetMode = 0;
int32_t fCommandBarDirty = 0;

namespace combat {

namespace {
PickCallback g_saved_thing_pick = nullptr, g_saved_wall_pick = nullptr;
ClickCallback g_saved_right_click = nullptr;

constexpr int VK_TAB = 0x09, VK_SHIFT = 0x10, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78,
              VK_CLOSE_BRACKET = 0xDD, VK_OPEN_BRACKET = 0xDB;

// The command bar's items: id, x, width, text.
struct BarItem {
  int id, x, w, text;
  const char *plain, *lit;
};
// Rows run from left to right and end at 588 + 52 = 640; the ids do not follow that order.
// Handlers, flash_bar and RefreshCommandBar address an item by its id, so rows may move but an id
// may not change alone.
const BarItem kBar[] = {
    {4, 0, 112, 2270, "UI\\CMBBTN1A.PCX", "UI\\CMBBTN1B.PCX"},
    {1, 112, 80, 2271, "UI\\CMBBTN2A.PCX", "UI\\CMBBTN2B.PCX"},
    {5, 192, 112, 2272, "UI\\CMBBTN3A.PCX", "UI\\CMBBTN3B.PCX"},
    {6, 304, 110, 2273, "UI\\CMBBTN4A.PCX", "UI\\CMBBTN4B.PCX"},
    {8, 404, 80, 2274, "UI\\CMBBTN5A.PCX", "UI\\CMBBTN5B.PCX"},
    {7, 484, 52, 2275, "UI\\CMBBTN6A.PCX", "UI\\CMBBTN6B.PCX"},
    {3, 536, 52, 2276, "UI\\CMBBTN7A.PCX", "UI\\CMBBTN7B.PCX"},
    {2, 588, 52, 2277, "UI\\CMBBTN8A.PCX", "UI\\CMBBTN8B.PCX"},
};

// Blocks the caller while the item is drawn pressed and then released, with a wait of 4 ticks
// after each drawing, 8 in all. With the bar closed it returns at once, so a key command runs
// without the delay.
void flash_bar(int id) {
  if (!IsPanelOpen(MENU_COMBAT_BAR)) return;
  for (int on = 1; on >= 0; --on) {
    SetItemPressed(MENU_COMBAT_BAR, id, on);
    fRedrawPanels = 1;
    RedrawPanels();
    present_frame();
    sound().wait_ticks(4);
  }
}

// The click that gives a command: false when a right click showed the help
// instead, or the click was not the left button's.
bool take_click(int title, int body, int topic) {
  if (iMouseButton == 2) {
    fMouseClick = 0;
    if (title >= 0) front_end().ShowHelpPanel(title, body, topic);
    return false;
  }
  if (fMouseClick && iMouseButton != 1 && iMouseButton != 0) return false;
  fMouseClick = 0;
  return true;
}

bool refused_while_round_runs() { return fTurnBased == 1 && fRoundRunning == 1; }

// The member a command acts on, or null: none while a turn-based round
// runs or when the member is down; a pending choice of target is dropped
// and the member of the clicked slot chosen first.
AvatarRecord* command_member(intptr_t word) {
  if (refused_while_round_runs()) return nullptr;
  if (fTargetPending == 1) CancelTargeting();
  // The high word is a menu number, and 18 to 25 are the member panels: 0x130000 >> 16 = 19
  // selects that panel's slot. A small word, such as the 0 from UseMemberQuickSlot, gives menu 0
  // and keeps the current slot.
  const int menu = static_cast<int>(word >> 16);
  if (menu >= 18 && menu <= 25) SelectSlotOfMenu(menu);
  AvatarRecord* m = CurrentMember();
  return m && !IsMemberDown(m) ? m : nullptr;
}

// The scene fights: in the combat kind the end moves away, otherwise the
// combat kind begins.
void start_combat(AvatarRecord* m, bool answer) {
  if (InCombatKind()) {
    if (CombatRecord* r = record()) {
      // CombatPhaseFrame lets an idle fight end once this time has passed, so an order given at
      // 5000 moves the deadline to 5100.
      r->endTime = now() + 100;
      r->updateTime = now();
    }
    return;
  }
  SwitchToCombatKind();
  if (answer && m) MemberAnswers(m);
}

void resume_all() { ThinkAllAvatars(AS_RESUME); }

intptr_t key_command(intptr_t which, intptr_t) {
  switch (which) {
    case 0: CombatMenuOffKey(); break;
    case 1: CombatMenuOnKey(); break;
    case 2: ToggleCombatKey(); break;
    default: break;
  }
  return 0;
}
intptr_t camera_key(intptr_t key, intptr_t) {
  SetCameraPreset(static_cast<int>(key));
  return 0;
}
intptr_t inventory_command(intptr_t, intptr_t) {
  if (!take_click(2315, 2316, 213)) return 0;
  if (refused_while_round_runs()) return 0;
  flash_bar(8);
  AvatarRecord* m = CurrentMember();
  if (!m || m->character == -1) return 0;
  if (!fFullRes) set_full_resolution();
  items().ShowInventory(m->character);
  return 0;
}
intptr_t view_command(intptr_t, intptr_t) {
  if (!take_click(2319, 2320, 189)) return 0;
  flash_bar(6);
  ToggleBehindView();
  return 0;
}
intptr_t map_command(intptr_t, intptr_t) {
  if (!take_click(2311, 2312, 190)) return 0;
  flash_bar(3);
  cycle_automap(-2);
  return 0;
}
intptr_t quick_key(intptr_t n, intptr_t) { return UseQuickSlotItem(0, n); }
}  // namespace

void SetUpCommandBar() {
  for (const BarItem& b : kBar) {
    SetItemKind(MENU_COMBAT_BAR, b.id, ITEM_PICTURE);
    SetItemPos(MENU_COMBAT_BAR, b.id, b.x, 0);
    SetItemSize(MENU_COMBAT_BAR, b.id, b.w, 16);
    SetItemPicture(MENU_COMBAT_BAR, b.id, b.plain);
    SetItemAltPicture(MENU_COMBAT_BAR, b.id, b.lit);
    SetItemText(MENU_COMBAT_BAR, b.id, b.text, 221);
    // The strip is 16 pixels high: its labels take the small font.
    SetItemFlags(MENU_COMBAT_BAR, b.id, MF_FONT0);
    if (MenuItem* it = find_item(MENU_COMBAT_BAR, b.id)) it->alt_colour = 31;
  }
  SetItemHandler(MENU_COMBAT_BAR, 4, CommandEndAdventure, 0, 0);
  SetItemHandler(MENU_COMBAT_BAR, 1, CommandRetreat, 0, 0);
  SetItemHandler(MENU_COMBAT_BAR, 5, CommandMakeLeader, 0, 0);
  SetItemHandler(MENU_COMBAT_BAR, 6, view_command, 0, 0);
  SetItemHandler(MENU_COMBAT_BAR, 8, inventory_command, 1, 0);
  SetItemHandler(MENU_COMBAT_BAR, 7, CommandStatCard, 1, 0);
  SetItemHandler(MENU_COMBAT_BAR, 3, map_command, 0, 0);
  SetItemHandler(MENU_COMBAT_BAR, 2, CommandGo, 0, 0);
}

// D is left out here because its command depends on fTurnBased; RefreshCommandBar binds it.
void BindCombatKeys() {
  bind_key('R', CommandRetreat, 0, 0);
  bind_key('L', CommandMakeLeader, 0, 0);
  bind_key(VK_CLOSE_BRACKET, key_command, 0, 0);
  bind_key(VK_OPEN_BRACKET, key_command, 1, 0);
  bind_key('0', key_command, 2, 0);
  bind_key('E', CommandEndAdventure, 0, 0);
  bind_key('S', CommandStatCard, 0, 1);
  bind_key('I', inventory_command, 0, 0);
  bind_key('X', CommandAttack, 0, 0);
  bind_key('C', CommandSecondAttack, 0, 0);
  bind_key('F', CommandFallBack, 0, 0);
  // Keys 1 to 6 become quick slots 0 to 5: the key 3 is '1' + 2 and passes n = 2.
  for (int n = 0; n < 6; ++n) bind_key('1' + n, quick_key, n, n);
  bind_key(VK_TAB, CommandNextMember, 0, 0);
  for (int k : {VK_F9, VK_F5, VK_F6, VK_F7, VK_F8, static_cast<int>('V')}) bind_key(k, camera_key, k, 0);
}

void RefreshCommandBar() {
  if (fTurnBased) {
    rebind_key('D', CommandGo, 0, 0, nullptr);
    SetItemText(MENU_COMBAT_BAR, 2, 2277, 223);
  } else {
    rebind_key('D', CommandDefend, 0, 0, nullptr);
    SetItemText(MENU_COMBAT_BAR, 2, 21, 0);
  }
  RebuildSlotsIfTurnChanged();
  fCommandBarDirty = 0;
  fRedrawPanels = 1;
}

intptr_t CommandAttack(intptr_t word, intptr_t data) {
  if (!take_click(2300, 2301, 186)) return 0;
  AvatarRecord* m = command_member(word);
  if (!m) return 0;
  // Stance 2 is the plain attack and 4 its variant, chosen by a nonzero data or by Shift;
  // CommandSecondAttack pairs 3 and 5 the same way.
  const int stance = (data != 0 || is_key_down(VK_SHIFT)) ? 4 : 2;
  SetAvatarStance(m, stance);
  UpdateMeleeInitiative(m);
  // A member that is not free to act keeps the ordered stance but is shown with animation 1, the
  // one CommandDefend uses.
  SetCombatAnimation(m, IsAvatarFreeToAct(m) ? stance : 1);
  start_combat(m, true);
  return 0;
}

intptr_t CommandSecondAttack(intptr_t word, intptr_t data) {
  if (!take_click(2300, 2302, 186)) return 0;
  AvatarRecord* m = command_member(word);
  if (!m) return 0;
  // Kinds with either of the bits 0x40 and 0x80 have no second attack, so the order is dropped
  // without a message. A kind outside the table, or no table at all, skips the test and lets the
  // order through. The clicked member's slot stays selected in both cases.
  if (TTypes && m->kind >= 0 && m->kind < TTYPE_ROWS && (TTypes[m->kind].flagC & 0xC0u)) return 0;
  const int stance = (data != 0 || is_key_down(VK_SHIFT)) ? 5 : 3;
  SetAvatarStance(m, stance);
  UpdateMeleeInitiative(m);
  SetCombatAnimation(m, IsAvatarFreeToAct(m) ? stance : 1);
  start_combat(m, true);
  return 0;
}

intptr_t CommandDefend(intptr_t word, intptr_t) {
  if (!take_click(2303, 2304, 186)) return 0;
  AvatarRecord* m = command_member(word);
  if (!m) return 0;
  SetAvatarStance(m, 1);
  SetCombatAnimation(m, 1);
  start_combat(m, true);
  return 0;
}

intptr_t CommandFallBack(intptr_t word, intptr_t) {
  if (!take_click(2305, 2306, -1)) return 0;
  if (fTurnBased != 1 || fRoundRunning != 0) return 0;
  AvatarRecord* m = command_member(word);
  if (!m) return 0;
  if (InCombatKind()) {
    if (CombatRecord* r = record()) {
      r->endTime = now() + 100;
      r->updateTime = now();
    }
    // A paused avatar keeps its real state in savedState, as IsMemberDown reads it, so in a fight
    // between rounds the new state goes there. Outside a fight it is written to state itself.
    m->savedState = 11;
  } else {
    m->state = 11;
    start_combat(m, true);
  }
  return 0;
}

intptr_t UseQuickSlotItem(intptr_t word, intptr_t n) {
  if (iMouseButton == 2) {
    fMouseClick = 0;
    front_end().ShowHelpPanel(2307, 2308, 182);
    return 0;
  }
  fMouseClick = 0;
  AvatarRecord* m = command_member(word);
  if (!m || m->character == -1) return 0;
  // A slot out of range reads as an empty one: the result word is reset all the same.
  const int idx = n < 0 || n > 6 ? -1 : items().GetQuickSlot(m->character, static_cast<int>(n));
  m->hitAmount = -1;
  if (idx == -1) return 0;
  const ItemInstance* it = ItemInstanceOf(idx);
  const int flags = it && it->row > 0 && it->row < ITEM_ROWS ? ItemCatalogue[it->row].useFlags : 0;
  // Either low bit makes the item wait for a target, but only the value 2 opens the targeting
  // cursor: flags 1 stop at fTargetPending, flags 2 or 3 also call StartTargeting, flags 4 go past
  // this block.
  if (flags & 3) {
    fTargetPending = 1;
    if (m->behaviourType == BEHAVIOUR_PARTY_MEMBER) m->area.member.pendingQuickSlot = static_cast<uint8_t>(n);
    start_combat(m, true);
    if (flags & 2) StartTargeting(m->handle);
    return 0;
  }
  if (InCombatKind() && fTurnBased == 1) {
    if (m->behaviourType == BEHAVIOUR_PARTY_MEMBER) m->area.member.pendingQuickSlot = static_cast<uint8_t>(n);
    // In a turn-based fight the item is not used now: the slot is noted above and stance 6 carries
    // the order into the round.
    SetAvatarStance(m, 6);
    SetCombatAnimation(m, 6);
    return 0;
  }
  items().UseQuickSlot(m->character, static_cast<int>(n));
  return 0;
}

void UseMemberQuickSlot(int avatar, int n) {
  const int slot = SlotOfMember(avatar);
  if (slot < 0) return;
  SelectSlot(slot);
  UseQuickSlotItem(0, n);
}

void MemberAnswers(AvatarRecord* m) {
  // soundFlag is read from the current slot and not looked up for m, so m must be the current
  // member, as command_member provides.
  if (!m || iCurrentSlot < 0 || iCurrentSlot >= COMBAT_SLOTS || memberSlots[iCurrentSlot].soundFlag != 1) return;
  if (TTypes && m->kind >= 0 && m->kind < TTYPE_ROWS && TTypes[m->kind].soundClass == 3)
    sound().play(20000, 9, -1);
  else if (m->thing >= 0)
    sound().play_thing_sound(0, m->thing);
}

intptr_t CommandStatCard(intptr_t word, intptr_t data) {
  if (!take_click(2313, 2314, 22)) return 0;
  if (refused_while_round_runs()) return 0;
  flash_bar(7);
  if (data == 0) SelectSlotOfMenu(static_cast<int>(word >> 16));
  AvatarRecord* m = CurrentMember();
  if (!m || m->id < 1000 || m->id > 2999) return 0;
  if (!fFullRes) set_full_resolution();
  // The member's own record: its wounds, its gold and what it now wears.
  domain_screen().ShowStatCardOfHandle(m->id, m->handle, m->realm);
  return 0;
}

intptr_t CommandNextMember(intptr_t, intptr_t) {
  SelectNextSlot();
  fRedrawPanels = 1;
  AvatarRecord* m = CurrentMember();
  if (m && !IsMemberDown(m)) CombatCameraFollow(m->handle);
  return 0;
}

intptr_t CommandEndAdventure(intptr_t, intptr_t) {
  if (!take_click(2317, 2318, 187)) return 0;
  if (net_session().IsMultiPlayerGame() && !net_session().OwnRequestPending()) return 0;
  flash_bar(4);
  if (fTargetPending == 1) CancelTargeting();
  if (!fFullRes) set_full_resolution();
  adventure::ConfirmEndAdventure();
  return 0;
}

intptr_t CommandRetreat(intptr_t, intptr_t) {
  if (!take_click(2309, 2310, 178)) return 0;
  if (refused_while_round_runs()) return 0;
  if (fTargetPending == 1) CancelTargeting();
  flash_bar(1);
  // The retreat is stepped by CombatPhaseFrame, which does no stepping outside the combat kind, so
  // the scene has to be switched first.
  if (!InCombatKind()) SwitchToCombatKind();
  if (AvatarRecord* m = CurrentMember()) {
    if (dv::thing_slot_ok(m->thing)) {
      const ThingRecord& t = mythings[m->thing];
      set_camera_pace(camView, 210, INT_MAX);
      // The camera is sent to the member's place, 70 higher, at half a turn of the 256-step circle
      // from its facing: 10 gives (10 - 128) & 255 = 138.
      set_camera_goto(camView, t.x, t.y, t.z + 70, (t.facing - 128) & 255, 0, 1);
    }
    combatCamera.mode = 1;
  }
  if (fTurnBased == 1) resume_all();
  // Released after the resume, so the state that ReleaseMemberFromCombat writes is not overwritten
  // by it.
  for (int s = 0; s < COMBAT_SLOTS; ++s) ReleaseMemberFromCombat(s);
  CombatRecord* r = record();
  // A retreat under way is left alone; starting again would free its path and go back to step 0.
  if (r && r->retreatFlag != 1) StartRetreat(*r, g_party.viewerAvatar, &r->savedAngle);
  return 0;
}

intptr_t CommandMakeLeader(intptr_t, intptr_t) {
  if (!take_click(2323, 2324, 188)) return 0;
  flash_bar(5);
  AvatarRecord* m = CurrentMember();
  if (iCurrentSlot == 0 || InCombatKind() || !m || IsMemberDown(m)) return 0;
  if (g_party.viewerAvatar != -1) SwapPartyMembers(m->handle, g_party.viewerAvatar);
  g_party.viewerAvatar = m->handle;
  viewer.body.thing = m->thing;
  viewer.body.flying = m->bit(AB_FLYING) ? 1 : 0;
  // The old leader and the new one, with their targets, get the remap of their own group back.
  // This must come before SwapMemberSlots, since slot 0 still names the old leader here.
  for (AvatarRecord* a : {avatar_record(memberSlots[0].member), m}) {
    if (!a) continue;
    SetAvatarRemap(a, a->remapGroup);
    a->remapRestoreTime = 0xFFFFFFFFu;
    if (AvatarRecord* t = avatar_record(a->target)) {
      SetAvatarRemap(t, t->remapGroup);
      t->remapRestoreTime = 0xFFFFFFFFu;
    }
  }
  SwapMemberSlots(0, iCurrentSlot);
  SelectSlot(0);
  return 0;
}

intptr_t CommandGo(intptr_t, intptr_t) {
  if (fTurnBased != 1) return 0;
  if (!take_click(2321, 2322, 191)) return 0;
  flash_bar(2);
  if (fRoundRunning == 1) return 0;
  if (fTargetPending == 1) CancelTargeting();
  if (!InCombatKind()) return 0;
  resume_all();
  if (int16_t* slots = scene_avatar_slots())
    for (int i = 0; i < AVATAR_SLOTS; ++i) {
      AvatarRecord* a = slots[i] == -1 ? nullptr : avatar_record(slots[i]);
      // States are read after the resume, because an avatar still in AS_PAUSED would fail this
      // test and miss its new attacks.
      if (a && (a->state == AS_COMBAT || a->state == AS_SPECIAL)) ResetRoundAttacks(a);
    }
  fRoundRunning = 1;
  if (CombatRecord* r = record()) {
    // A round still busy after this time is cut off by CombatPhaseFrame: started at 1000, it ends
    // on the first frame past 1400.
    r->roundTimeout = now() + 400;
    r->updateTime = now();
  }
  return 0;
}

void CombatMenuOnKey() {
  if (fCombatMenu) {
    ShrinkViewStep();
    return;
  }
  fCombatMenu = 1;
  if (!fInCombatMode) EnterCombatMode();
  else ShrinkViewStep();
}

void CombatMenuOffKey() {
  if (GrowViewStep()) return;
  fCombatMenu = 0;
  if (current_scene() && !InCombatKind() && fInCombatMode) LeaveCombatMode();
}

void ToggleCombatKey() {
  if (!current_scene()) return;
  if (InCombatKind()) {
    RequestCombatEnd();
    SCENE* s = current_scene();
    // RequestCombatEnd only sets the phase, so the handler is called here to leave the fight
    // within the key press.
    if (s && s->handler) s->handler(s);
  } else {
    SwitchToCombatKind();
  }
}

// ---- targeting ----
void StartTargeting(int actor) {
  // A second entry would save TargetPicked and TargetRightClick as the callbacks to restore and
  // push a layer that is popped only once.
  if (fTargetMode) return;
  lTargetThing = -1;
  // The new layer gets bindings of its own below; L, S, I, 0 and V are left out of them.
  push_region_layer();
  fTargetMode = 1;
  bind_key(VK_TAB, CommandNextMember, 0, 0);
  for (int k : {VK_F9, VK_F5, VK_F6, VK_F7, VK_F8}) bind_key(k, camera_key, k, 0);
  bind_key('X', CommandAttack, 0, 0);
  bind_key('C', CommandSecondAttack, 0, 0);
  for (int n = 0; n < 6; ++n) bind_key('1' + n, quick_key, n, n);
  bind_key('F', CommandFallBack, 0, 0);
  RefreshCommandBar();
  bind_key(VK_CLOSE_BRACKET, key_command, 0, 0);
  bind_key(VK_OPEN_BRACKET, key_command, 1, 0);
  bind_key('E', CommandEndAdventure, 0, 0);
  bind_key('R', CommandRetreat, 0, 0);
  init_mouse("TARGET");
  fTargetPending = 1;
  sTargetActor = static_cast<int16_t>(actor);
  g_saved_thing_pick = set_pick_callback(PICK_THING, TargetPicked);
  g_saved_wall_pick = set_pick_callback(PICK_FLOOR, TargetPicked);
  g_saved_right_click = set_right_click_callback(TargetRightClick);
  ThinkAllAvatars(AS_PAUSE_REQUEST);
}

namespace {
// Shared by a pick and a cancel, so it leaves fTargetPending, lTargetThing and sTargetActor to the
// caller: a pick needs them kept, a cancel resets them.
void leave_targeting_layer() {
  set_pick_callback(PICK_THING, g_saved_thing_pick);
  set_pick_callback(PICK_FLOOR, g_saved_wall_pick);
  set_right_click_callback(g_saved_right_click);
  g_saved_thing_pick = g_saved_wall_pick = nullptr;
  g_saved_right_click = nullptr;
  init_mouse("DAGGER");
  pop_region_layer();
  clear_keys();
  fTargetMode = 0;
}
}  // namespace

void TargetPicked(int32_t button, int32_t index, int32_t kind) {
  if (!fTargetMode) return;
  if (button == 2) {
    CancelTargeting();
    return;
  }
  if (kind != PICK_THING || !dv::thing_slot_ok(index)) return;
  lTargetThing = index;
  leave_targeting_layer();
  resume_all();
}

void TargetRightClick(int32_t button) {
  if (button == 2) CancelTargeting();
}

void CancelTargeting() {
  if (fTargetMode != 1) return;
  leave_targeting_layer();
  fTargetPending = 0;
  lTargetThing = -1;
  sTargetActor = -1;
  resume_all();
}

void CombatThingClick(int32_t button, int32_t index, int32_t) {
  // The click is taken whether or not the thing is an avatar's.
  fMouseClick = 0;
  int16_t* slots = scene_avatar_slots();
  if (!slots || index < 0) return;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1) continue;
    AvatarRecord* a = avatar_record(slots[i]);
    if (!a || a->thing != index) continue;
    if (button == 1 && a->onLeftPick) a->onLeftPick(a);
    else if (button == 2 && a->onRightPick) a->onRightPick(a);
    return;
  }
}

void MemberClicked(AvatarRecord* a) {
  const int slot = a ? SlotOfMember(a->handle) : -1;
  if (slot >= 0) SelectSlot(slot);
}

void TargetAvatarClicked(AvatarRecord* a) {
  AvatarRecord* m = CurrentMember();
  if (!a || !m || m == a) return;
  SetAvatarTarget(m, a->handle);
  // A paused member is judged by its saved state. A defending one goes over to the attack in
  // stance 2, while a member in another state keeps its stance.
  if (m->state == AS_DEFENDING || (m->state == AS_PAUSED && m->savedState == AS_DEFENDING)) SetAvatarStance(m, 2);
}

}  // namespace combat

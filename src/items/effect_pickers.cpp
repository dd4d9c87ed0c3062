// The pick-a-member panel (menu 31): healing staffs and spells pick the
// member to heal, the raise-dead rod and spell the fallen member to raise.
#include <cstring>

#include "engine3d/thing_kinds.h"
#include "items/effect_world.h"
#include "items/effects.h"
#include "items/inventory.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/menu.h"
#include "ui/text.h"

namespace {

// Healing and raising share one menu and this one state, each with its own fields. Opening either
// picker rewires the same buttons.
PickerState g_picker;

// The data value is the button's index k given to SetItemHandler, not a character handle; the
// lists in g_picker turn it into one.
intptr_t HealButton(intptr_t, intptr_t data) {
  HealTargetPicked(static_cast<int>(data));
  return 0;
}
intptr_t RaiseButton(intptr_t, intptr_t data) {
  RaiseTargetPicked(static_cast<int>(data));
  return 0;
}

// A member's name: the record's own, else its thing kind's name text.
void MemberName(int handle, char* out, size_t size) {
  // Set first, so a handle without a record yields an empty name.
  out[0] = '\0';
  const uint8_t* r = effect_world().Record(handle);
  if (!r) return;
  if (r[effrec::NAME] != 0) {
    std::strncpy(out, reinterpret_cast<const char*>(r + effrec::NAME), size - 1);
  } else {
    // The thing type is stored low byte first: 0x70, 0x01 gives 368. Where the kind is out of
    // range or the table is not loaded, text 21 stands in.
    const int kind = static_cast<int16_t>(r[effrec::THING_TYPE] | r[effrec::THING_TYPE + 1] << 8);
    const int text = TTypes && kind > 0 && kind < TTYPE_ROWS ? kind_row_text(TTypes[kind]) : 21;
    const char* s = GetString(text);
    std::strncpy(out, s ? s : "", size - 1);
  }
  // strncpy leaves no terminator when the source fills the space, so it is set here. Larger
  // buffers are then cut to 30 characters.
  out[size - 1] = '\0';
  if (size > 31) out[30] = '\0';
}

// Member buttons are menu items 3..6, so k = 0 is item 3. Nothing is drawn if the menu cannot give
// the item's position or size.
void PrintOnButton(int k, int handle, int colour) {
  char name[64];
  MemberName(handle, name, sizeof name);
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(PICKER_MENU, 3 + k, &x, &y) < 0 || GetItemSize(PICKER_MENU, 3 + k, &w, &h) < 0) return;
  PrintTextCentred(x + w / 2, y + h / 2 + 1, name, colour);
}

intptr_t PaintHealTargetNames(intptr_t, intptr_t) {
  for (int k = 0; k < g_picker.healCount && k < 4; ++k) PrintOnButton(k, g_picker.healList[k], 1);
  return 0;
}

intptr_t PaintRaiseTargets(intptr_t, intptr_t) {
  // The list is rebuilt at each paint, so it follows members who fall or recover while the menu is
  // open, and a button acts on what was last drawn.
  ListRaiseTargets();
  for (int k = 0; k < 3; ++k)
    if (g_picker.raiseList[k] >= 0) PrintOnButton(k, g_picker.raiseList[k], 31);
  return 0;
}

void ClosePicker() {
  if (IsMenuOpen(PICKER_MENU)) CloseMenu(PICKER_MENU);
  RefreshMenus();
}

}  // namespace

PickerState& Picker() { return g_picker; }

// Fixes the list of live members at opening, packed without gaps: with only slots 0 and 2 live,
// they take buttons 0 and 1.
void OpenHealTargetPicker(uint32_t owner, int32_t argument) {
  g_picker.healRow = static_cast<int16_t>(OwnerRow(owner));
  g_picker.healArgument = argument;
  g_picker.healCount = 0;
  for (int16_t& h : g_picker.healList) h = -1;
  EffectWorld& w = effect_world();
  for (int slot = 0; slot < 4; ++slot) {
    const int a = w.PartyAvatar(slot);
    if (a < 0 || !w.AvatarLive(a)) continue;
    const int c = w.AvatarCharacter(a);
    g_picker.healList[g_picker.healCount++] = static_cast<int16_t>(c);
  }
  // Buttons without a member lose their handler, or one left by the raise picker would still
  // answer.
  for (int k = 0; k < 4; ++k) {
    if (k < g_picker.healCount)
      SetItemHandler(PICKER_MENU, 3 + k, HealButton, k, 0);
    else
      SetItemHandler(PICKER_MENU, 3 + k, nullptr, 0, 0);
  }
  SetItemText(PICKER_MENU, 2, 1472, 1);
  SetItemText(PICKER_MENU, 7, 1473, 1);
  SetItemHandler(PICKER_MENU, 0, PaintHealTargetNames, 0, 0);
  OpenMenu(PICKER_MENU);
}

// An index beyond the list does nothing and leaves the menu open.
void HealTargetPicked(int k) {
  if (k < 0 || k > 3 || k >= g_picker.healCount || g_picker.healList[k] == -1) return;
  ClosePicker();
  // Puts the raise handlers back on all four buttons; OpenHealTargetPicker sets its own again at
  // each opening.
  for (int b = 0; b < 4; ++b) SetItemHandler(PICKER_MENU, 3 + b, RaiseButton, b, 0);
  const int chosen = g_picker.healList[k];
  if (CharacterAvatar(chosen) < 0) return;
  // Joins the chosen member with the item's row, so the effect lands on that member while its
  // length and texts still come from the row.
  const uint32_t who = OwnerWord(chosen, g_picker.healRow);
  switch (g_picker.healRow) {
    case 88: case 170: case 183: case 185: case 188:
      ItemEffects::Heal(who, g_picker.healArgument, ITEM_USE);
      break;
    case 146:
      // The row opens this picker; the strength is the chosen member's.
      if (ItemHandler h = ItemEffectHandler("StrengthSpellHandler")) h(who, g_picker.healArgument, ITEM_USE);
      break;
    default: break;
  }
}

// Only empties the list; PaintRaiseTargets fills it when the menu is drawn.
void OpenRaiseTargetPicker(int user, int row) {
  g_picker.raiseUser = static_cast<int16_t>(user);
  g_picker.raiseRow = static_cast<int16_t>(row);
  for (int16_t& h : g_picker.raiseList) h = -1;
  // Every member button answers; only one the last paint listed acts.
  for (int b = 0; b < 4; ++b) SetItemHandler(PICKER_MENU, 3 + b, RaiseButton, b, 0);
  SetItemText(PICKER_MENU, 2, 1480, 31);
  SetItemText(PICKER_MENU, 7, 1481, 31);
  SetItemHandler(PICKER_MENU, 0, PaintRaiseTargets, 0, 0);
  OpenMenu(PICKER_MENU);
}

// A target has an avatar in the scene but no hit points left, and is not the user. Three entries
// are enough, since four slots less the user leave three.
void ListRaiseTargets() {
  for (int16_t& h : g_picker.raiseList) h = -1;
  EffectWorld& w = effect_world();
  int k = 0;
  for (int slot = 0; slot < 4 && k < 3; ++slot) {
    const int a = w.PartyAvatar(slot);
    if (a < 0 || !w.AvatarLive(a)) continue;
    const int c = w.AvatarCharacter(a);
    if (c == g_picker.raiseUser) continue;
    const uint8_t* r = w.Record(c);
    if (!r || EffectiveHitPoints(r) > 0) continue;
    g_picker.raiseList[k] = static_cast<int16_t>(c);
    ++k;
  }
}

void RaiseTargetPicked(int k) {
  if (k < 0 || k > 2 || g_picker.raiseList[k] == -1) return;
  ClosePicker();
  EffectWorld& w = effect_world();
  const int chosen = g_picker.raiseList[k];
  // Hit points are restored before the avatar is revived, so it does not get up with a record that
  // still says fallen.
  if (uint8_t* r = w.Record(chosen)) SetRecordHitPoints(r, RecordFullHitPoints(r));
  if (!StifleMessages) w.PlaySound(2291, 0, -1);
  if (const int a = CharacterAvatar(chosen); a >= 0) w.ReviveAvatar(a, 25, true);
  // One item of the remembered row is taken from the user's inventory, not from that of the member
  // raised.
  if (Inventory* inv = CharacterInventoryOf(g_picker.raiseUser)) {
    InventoryCursor c = StartCursor(inv);
    if (SeekItem(c, g_picker.raiseRow)) RemoveOneItem(c, 1);
  }
  // With the list emptied, a second press finds -1 and cannot raise or spend an item again.
  for (int16_t& h : g_picker.raiseList) h = -1;
}

// The member panels of the Combat Menu: four slots on menus 18 to 25 (two
// families: 22-25 with the second attack and four quick slots, 18-21 with
// six), the current slot, change detection and painting.
#include <algorithm>
#include <cstdio>
#include <string>

#include "actors/avatars.h"
#include "adventure/combat.h"
#include "adventure/party.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/charstore.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/inventory_screen.h"
#include "platform/input.h"
#include "platform/services/adventures.h"
#include "platform/services/items.h"
#include "platform/strtable.h"
#include "ui/draw.h"
#include "ui/colour_tables.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/text.h"

namespace combat {

// Each slot ties an avatar handle in member to a menu number, and keeps the last values seen by
// RefreshMemberSlot in its shown fields. BuildMemberSlots fills the slots in party order without
// gaps and ClearMemberSlots sets member and menu to -1. Painting reads most values live from the
// avatar, but takes the quick-slot icons from shownQuick.
std::array<CombatMemberSlot, COMBAT_SLOTS> memberSlots;
int32_t iCurrentSlot = 0;

namespace {
// The value of fTurnBased at the last build. RebuildSlotsIfTurnChanged compares the two, because
// the handler, tooltip and picture of item 9 depend on the mode.
uint8_t g_built_turn_based = 0;
// The first menu of each family. The offset from it, 0 to 3, is the panel's place on the screen,
// so the same place in the other family is always 4 away.
constexpr int FAMILY_SECOND = 22, FAMILY_PLAIN = 18;

intptr_t paint_member_panel(intptr_t word, intptr_t);
intptr_t select_member_item(intptr_t word, intptr_t data);

// A string that is null, empty or begins with '~' counts as absent. Many fallbacks are format
// strings, so they must suit the arguments passed with them.
const char* text_or(int id, const char* fallback) {
  const char* t = GetString(id);
  return t && t[0] && t[0] != '~' ? t : fallback;
}

// True when both top bits of flagC are clear. A null avatar, a missing kind table or a kind
// outside it also gives true, so the panel then comes from the 22 to 25 family.
bool second_attack_kind(const AvatarRecord* a) {
  if (!a || !TTypes || a->kind < 0 || a->kind >= TTYPE_ROWS) return true;
  return (TTypes[a->kind].flagC & 0xC0u) == 0;
}

bool family_second(int menu) { return menu >= FAMILY_SECOND && menu <= FAMILY_SECOND + 3; }

const char* frame_picture(int menu, bool lit) {
  if (family_second(menu)) return lit ? "UI\\COMBAT1B.PCX" : "UI\\COMBAT1A.PCX";
  return lit ? "UI\\COMBAT2B.PCX" : "UI\\COMBAT2A.PCX";
}

// The item layout of a member menu: its frame at the panel's place and the
// command items at their offsets within it.
void lay_out(int menu) {
  // Places 0 and 1 are the upper row and 2 and 3 the lower, left before right. Menu 24 gives (24 -
  // 18) % 4 = 2, so x 0 and y 404; menu 21 gives 3, so x 320 and y 404.
  const int pos = (menu - FAMILY_PLAIN) % 4;
  const int fx = (pos % 2) * 320, fy = pos < 2 ? 344 : 404;
  SetItemPos(menu, 0, fx, fy);
  SetItemSize(menu, 0, 320, 60);
  SetItemKind(menu, 0, ITEM_PICTURE);
  SetItemHandler(menu, 0, paint_member_panel, 0, 0);
  struct Place {
    int id, x, y, w, h, tooltip;
    RegionHandler handler;
    intptr_t data;
  };
  const bool second = family_second(menu);
  std::vector<Place> places = {
      {1, 6, 5, 32, 50, 2292, select_member_item, 0},
      {2, 42, 7, 9, 45, 2293, CommandStatCard, 0},
      {3, 59, 5, 254, 14, -1, nullptr, 0},
      {4, 59, 20, 254, 14, -1, nullptr, 0},
      {5, 59, 37, 25, 18, 2294, CommandAttack, 0},
      {6, 87, 37, 25, 18, 2295, CommandAttack, 1},
  };
  if (second) {
    // Four icons from x 205 and six from x 149, both 28 apart, put the last one at x 289 in either
    // family.
    places.push_back({7, 115, 37, 25, 18, 2296, CommandSecondAttack, 0});
    places.push_back({8, 143, 37, 25, 18, 2297, CommandSecondAttack, 1});
    places.push_back({9, 171, 37, 25, 18, 2298, CommandDefend, 0});
    for (int i = 0; i < 4; ++i) places.push_back({10 + i, 205 + 28 * i, 37, 25, 18, -1, UseQuickSlotItem, i});
  } else {
    // Items 7 and 8 get no size and no handler here, so that Defend stays item 9 and the quick
    // slots start at item 10 in both families. Painting and tooltips rely on those shared numbers.
    places.push_back({7, 0, 0, 0, 0, -1, nullptr, 0});
    places.push_back({8, 0, 0, 0, 0, -1, nullptr, 0});
    places.push_back({9, 115, 37, 25, 18, 2298, CommandDefend, 0});
    for (int i = 0; i < 6; ++i) places.push_back({10 + i, 149 + 28 * i, 37, 25, 18, -1, UseQuickSlotItem, i});
  }
  for (const Place& p : places) {
    SetItemKind(menu, p.id, ITEM_TEXT);
    SetItemFlags(menu, p.id, MF_NO_TEXT);
    SetItemPos(menu, p.id, p.x, p.y);
    SetItemSize(menu, p.id, p.w, p.h);
    SetItemHandler(menu, p.id, p.handler, p.data, 0);
    SetItemTooltip(menu, p.id, p.tooltip);
  }
}

// An item's rectangle on the screen (the menus keep the items relative to
// the frame and give their places on the screen).
void item_rect(int menu, int id, int* x, int* y, int* w = nullptr, int* h = nullptr) {
  int iw = 0, ih = 0;
  GetItemPos(menu, id, x, y);
  GetItemSize(menu, id, &iw, &ih);
  if (w) *w = iw;
  if (h) *h = ih;
}

int effective_hit_points(const uint8_t* r) { return CharacterEffectiveHitPoints(r); }

// Indexed by effective dexterity, 0 to 25, and added to the armour class: a dexterity of 3 adds 4,
// one of 18 takes 4 away.
constexpr int8_t kDexterityArmour[26] = {0,  5,  5,  4,  3,  2,  1,  0,  0,  0,  0,  0,  0,
                                         0,  0,  -1, -2, -3, -4, -4, -4, -5, -5, -5, -6, -6};

// The adjustment applies only to a nonzero score and keeps it within 1 to 25. A nonzero override
// below 11 can only lower the result, one of 11 or more can only raise it. With 16 and +3 the
// score is 19: an override of 9 makes it 9, an override of 18 leaves it at 19. The last clamp
// keeps the result a valid index into kDexterityArmour, even after a negative override.
int effective_dexterity(const uint8_t* r) {
  int v = r[charrec::ABILITIES + 1];
  if (v != 0) v = std::clamp(v + static_cast<int8_t>(r[charrec::ADJUST + 1]), 1, 25);
  const int o = static_cast<int8_t>(r[charrec::OVERRIDE + 1]);
  if (o != 0 && ((o < 11 && o <= v) || (o >= 11 && v < o))) v = o;
  return std::clamp(v, 0, 25);
}

// A paused avatar still shows the state it was paused in, so its buttons stay lit during a pause.
bool shows_state(const AvatarRecord* a, int state) {
  return a->state == state || (a->state == AS_PAUSED && a->savedState == state);
}

// A picture larger than the box is cut to it, a smaller one is not stretched, and one that fails
// to load draws nothing.
void blit_picture(const char* name, int x, int y, int w, int h) {
  if (const dv::Bitmap b = dv::load_picture(name, true, false))
    BlitSprite(x, y, b, 0, 0, b.width() < w ? b.width() : w, b.height() < h ? b.height() : h);
}

std::string member_name(const AvatarRecord* a, const uint8_t* r) {
  // The count of 0 makes an empty string. The loop then copies up to 32 characters and stops at a
  // zero, so a name that fills the field needs no terminator.
  std::string n(reinterpret_cast<const char*>(r + charrec::NAME), 0);
  for (int i = 0; i < 32 && r[charrec::NAME + i]; ++i) n.push_back(static_cast<char>(r[charrec::NAME + i]));
  if (n.empty() && TTypes && a->kind >= 0 && a->kind < TTYPE_ROWS) n = text_or(kind_row_text(TTypes[a->kind]), "");
  return n;
}

}  // namespace

// Gives -1 when there is no pending item. The member area is read only for party members, and a
// pool index below 1 or a row outside the item table counts as no item.
int UsingItemKind(const AvatarRecord& a) {
  // The pending slot may be the use slot, through which the inventory
  // screen hands an item over: it is asked of the inventory itself.
  const uint8_t q = a.behaviourType == BEHAVIOUR_PARTY_MEMBER ? a.area.member.pendingQuickSlot : 255;
  const int idx = q <= USE_SLOT && a.character != -1 ? items().GetQuickSlot(a.character, q) : -1;
  const ItemInstance* it = idx >= 1 ? ItemInstanceOf(idx) : nullptr;
  return it && it->row > 0 && it->row < ITEM_ROWS ? ItemDisplayKind(it->row) : -1;
}

namespace {

// Draws one panel from the avatar's present state. It draws nothing for a slot without an avatar,
// a menu or a character record, so emptied slots can be passed in.
void paint_slot(int slot) {
  const CombatMemberSlot& s = memberSlots[slot];
  AvatarRecord* a = avatar_record(s.member);
  if (!a || s.menu < 0) return;
  const uint8_t* r = avatar_character(a);
  if (!r) return;
  const int menu = s.menu;
  int x = 0, y = 0, w = 0, h = 0;
  // The hit-point bar.
  item_rect(menu, 2, &x, &y, &w, &h);
  // The whole bar is blanked first, since the coloured part covers only the lower end and a
  // shrinking bar would leave its old top behind.
  fill_rect(x, y, w, h, 1);
  const int full = CharacterField16(r, charrec::FULL_HIT_POINTS);
  const int bar = HitPointBarHeight(effective_hit_points(r), full, h);
  if (bar > 0) {
    // The colour follows the drawn height, not the hit points themselves. With 10 of 20 points and
    // a height of 45 the bar is 22 high, 22 * 100 / 45 is 48, and the middle colour 151 is used
    // although the member has exactly half.
    const int percent = bar * 100 / h;
    fill_rect(x, y + h - bar, w, bar, percent > 50 ? 197 : percent > 25 ? 151 : 125);
  }
  // The portrait.
  item_rect(menu, 1, &x, &y, &w, &h);
  blit_picture(slot == iCurrentSlot ? "ui\\CMBFLD1B.PCX" : "ui\\CMBFLD1A.PCX", x, y, w, h);
  if (TTypes && a->kind >= 0 && a->kind < TTYPE_ROWS) {
    char stem[16] = {0};
    // At most eight characters of the kind's name go into the picture's file name.
    std::snprintf(stem, sizeof stem, "%.8s", TTypes[a->kind].name);
    char name[64];
    std::snprintf(name, sizeof name, "ui\\PORTS_S\\SM%s.PCX", stem);
    // In the colours of the member's side.
    SetColourRemap(a->remapGroup % 37);
    blit_picture(name, x, y, w, h);
    // The remap must end here, or the buttons and icons drawn next would take the member's colours
    // too.
    ClearColourRemap();
  }
  // The stance buttons.
  const bool fighting = shows_state(a, AS_COMBAT);
  const int stance = a->stance();
  struct Button {
    int id, stance;
    const char *lit, *plain;
  };
  const Button buttons[] = {{5, 2, "ui\\CMBATK1B.PCX", "ui\\CMBATK1A.PCX"},
                            {6, 4, "ui\\CMBATK3B.PCX", "ui\\CMBATK3A.PCX"},
                            {7, 3, "ui\\CMBATK2B.PCX", "ui\\CMBATK2A.PCX"},
                            {8, 5, "ui\\CMBATK4B.PCX", "ui\\CMBATK4A.PCX"}};
  for (const Button& b : buttons) {
    // Items 7 and 8 have no area in the plain family, so their buttons are drawn only on a
    // second-attack menu and for a kind that has the attack.
    if (b.id >= 7 && (!family_second(menu) || !second_attack_kind(a))) continue;
    item_rect(menu, b.id, &x, &y);
    blit_picture(fighting && stance == b.stance ? b.lit : b.plain, x, y, 25, 18);
  }
  item_rect(menu, 9, &x, &y);
  // The picture must match the command SetMemberSlot put on item 9: fall back when turn-based,
  // defend in real time.
  if (fTurnBased)
    blit_picture(shows_state(a, 11) ? "ui\\CMBFALBB.PCX" : "ui\\CMBFALBA.PCX", x, y, 25, 18);
  else
    blit_picture(shows_state(a, AS_DEFENDING) ? "ui\\CMBDFNDB.PCX" : "ui\\CMBDFNDA.PCX", x, y, 25, 18);
  // The status lines.
  const std::string name = member_name(a, r);
  const AvatarRecord* t = avatar_record(a->target);
  const uint8_t* tr = t ? avatar_character(t) : nullptr;
  const std::string tname = tr ? member_name(t, tr) : std::string();
  SetFont(3);
  item_rect(menu, 3, &x, &y);
  // This tests the state itself, not shows_state, so a paused fighter shows the name, armour class
  // and hit points line instead of the to-hit number.
  if (a->state == AS_COMBAT && t) {
    int n = ToHitNumber(a->handle, t->handle);
    const bool percent = ShowPercent() != 0;
    // Each point on the die is worth 5 percent. Holding n to 2 to 20 keeps the chance within 95 to
    // 5 percent; an n of 11 gives 105 - 55 = 50. The plain number is shown unclamped.
    if (percent) n = n < 2 ? 2 : n > 20 ? 20 : n;
    PrintTextArgs(x, y, 31, text_or(stance == 4 || stance == 5 ? 2265 : 2266, "%s %ld"),
                  {dv::FormatArg(text_or(percent ? 2260 : 2261, "")),
                   dv::FormatArg(static_cast<long>(percent ? 105 - 5 * n : n))});
  } else {
    PrintTextArgs(x, y, 31, text_or(2252, "%s   AC %ld   HP %ld"),
                  {dv::FormatArg(name.c_str()), dv::FormatArg(static_cast<long>(EffectiveArmourClass(r))),
                   dv::FormatArg(static_cast<long>(effective_hit_points(r)))});
  }
  item_rect(menu, 4, &x, &y);
  switch (a->state) {
    case AS_MOVING: case AS_DEFENDING: case 11:
      if (tr)
        PrintTextArgs(x, y, 31, text_or(a->state == AS_MOVING ? 2258 : a->state == AS_DEFENDING ? 2255 : 2257, "%s"),
                      {dv::FormatArg(tname.c_str()), dv::FormatArg(static_cast<long>(EffectiveArmourClass(tr)))});
      break;
    case AS_COMBAT:
      if (tr) {
        int lo = 0, hi = 0;
        adventures().MeleeDamageRange(a->character, t->character, t->kind, &lo, &hi);
        // Stances 4 and 5 double only the upper end, so a range of 2 to 8 is shown as 2 to 16.
        if (stance == 4 || stance == 5) hi *= 2;
        const int result = a->hitAmount;
        // A positive amount is printed after the range. Zero and negative amounts choose two
        // different texts and print the range alone.
        if (result > 0)
          PrintTextArgs(x, y, 31, text_or(2262, "%ld-%ld %ld"),
                        {dv::FormatArg(static_cast<long>(lo)), dv::FormatArg(static_cast<long>(hi)),
                         dv::FormatArg(static_cast<long>(result))});
        else
          PrintTextArgs(x, y, 31, text_or(result == 0 ? 2263 : 2256, "%ld-%ld"),
                        {dv::FormatArg(static_cast<long>(lo)), dv::FormatArg(static_cast<long>(hi))});
      } else {
        PrintText(x, y, text_or(2269, ""), 31);
      }
      break;
    case AS_SPECIAL: {
      // The name of an item in use goes first; without one, a positive amount is shown, and
      // otherwise the line stays blank.
      const int kind = UsingItemKind(*a);
      if (kind != -1) {
        const char* item = TTypes && kind >= 0 && kind < TTYPE_ROWS ? text_or(kind_row_text(TTypes[kind]), "") : "";
        PrintTextArgs(x, y, 31, text_or(2264, "%s"), {dv::FormatArg(item)});
      } else if (a->hitAmount > 0) {
        PrintTextArgs(x, y, 31, text_or(2267, "%ld"), {dv::FormatArg(static_cast<long>(a->hitAmount))});
      }
      break;
    }
    case AS_DEAD: PrintTextArgs(x, y, 31, text_or(2253, "%s"), {dv::FormatArg(name.c_str())}); break;
    case AS_DISABLED: PrintTextArgs(x, y, 31, text_or(2254, "%s"), {dv::FormatArg(name.c_str())}); break;
    default: PrintText(x, y, text_or(2259, ""), 31); break;
  }
  // The quick-slot icons.
  const int icons = family_second(menu) ? 4 : 6;
  SetFont(0);
  for (int i = 0; i < icons; ++i) {
    // The icons come from the copy RefreshMemberSlot stores, not from the inventory, so a rebuilt
    // slot needs a refresh before its current items appear.
    const int idx = s.shownQuick[i];
    const ItemInstance* it = idx >= 0 ? ItemInstanceOf(idx) : nullptr;
    if (!it || it->row <= 0 || it->row >= ITEM_ROWS) continue;
    item_rect(menu, 10 + i, &x, &y, &w, &h);
    const bool pending = a->behaviourType == BEHAVIOUR_PARTY_MEMBER && a->area.member.pendingQuickSlot == i;
    DrawItemIcon(it->row, pending, x, y, w, h);
    if (slot == iCurrentSlot) PrintTextF(x, y, 31, "%ld", static_cast<long>(i + 1));
  }
}

intptr_t paint_member_panel(intptr_t word, intptr_t) {
  // The high part of the word is the menu number. It is matched against the slots because a menu
  // number alone does not tell which slot holds it.
  const int menu = static_cast<int>(word >> 16);
  for (int s = 0; s < COMBAT_SLOTS; ++s)
    if (memberSlots[s].menu == menu) paint_slot(s);
  return 0;
}

intptr_t select_member_item(intptr_t word, intptr_t) {
  const int button = iMouseButton;
  fMouseClick = 0;
  // Either button selects the slot first, and CurrentMember below depends on that. Button 2 then
  // opens the inventory; any other button makes the camera follow the member and the member
  // answer, unless the member is down.
  SelectSlotOfMenu(static_cast<int>(word >> 16));
  AvatarRecord* m = CurrentMember();
  if (!m) return 0;
  if (button == 2) {
    iMouseButton = 0;
    if (m->character != -1) items().ShowInventory(m->character);
    return 0;
  }
  if (!IsMemberDown(m)) {
    CombatCameraFollow(m->handle);
    MemberAnswers(m);
  }
  fRedrawPanels = 1;
  return 0;
}

// Undoes the flash SelectSlot starts: the member and its target go back to their own colours, and
// the largest unsigned time replaces the restore time set there.
void restore_member_remap(AvatarRecord* a, bool clear_selected) {
  if (!a) return;
  SetAvatarRemap(a, a->remapGroup % 37);
  a->remapRestoreTime = 0xFFFFFFFFu;
  if (clear_selected) a->flags &= static_cast<uint8_t>(~AF_FLASH_TARGETS);
  if (AvatarRecord* t = avatar_record(a->target)) {
    SetAvatarRemap(t, t->remapGroup % 37);
    t->remapRestoreTime = 0xFFFFFFFFu;
  }
}
}  // namespace

// An override counts only when nonzero and lower than the base; adjustment and dexterity are added
// after it. Base 5, override 3, adjustment -1 and dexterity 16 (-2) give 0. The result stays
// within -10 to 10, and a null record gives 10.
int EffectiveArmourClass(const uint8_t* r) {
  if (!r) return 10;
  int ac = static_cast<int8_t>(r[charrec::ARMOUR_CLASS]);
  const int o = static_cast<int8_t>(r[charrec::OVERRIDE + 7]);
  if (o != 0 && o < ac) ac = o;
  ac += static_cast<int8_t>(r[charrec::ADJUST + charrec::ADJ_ARMOUR_CLASS]);
  ac += kDexterityArmour[effective_dexterity(r)];
  return std::clamp(ac, -10, 10);
}

// Both divisions round down: 10 of 20 points at height 45 give 50 percent and then 22. One point
// of 200 is 0 percent and draws no bar. Points above the full number stop at the full height, and
// a full number of zero or less returns before the division.
int HitPointBarHeight(int hit_points, int full_hit_points, int height) {
  if (full_hit_points <= 0 || height <= 0 || hit_points <= 0) return 0;
  const int bar = hit_points * 100 / full_hit_points * height / 100;
  return bar > height ? height : bar;
}

int SlotOfMember(int avatar) {
  // Empty slots also hold -1, so without this test a search for no avatar would find one of them.
  if (avatar == -1) return -1;
  for (int s = 0; s < COMBAT_SLOTS; ++s)
    if (memberSlots[s].member == avatar) return s;
  return -1;
}

AvatarRecord* CurrentMember() {
  if (iCurrentSlot < 0 || iCurrentSlot >= COMBAT_SLOTS) return nullptr;
  return avatar_record(memberSlots[iCurrentSlot].member);
}

namespace {
// The tooltip of a quick-slot icon: the name of the item's display kind
// (a charge group's kind for a row past the thing-kind table), -1 for an
// empty slot.
int quick_slot_tooltip(int pool_index) {
  const ItemInstance* it = pool_index >= 0 ? ItemInstanceOf(pool_index) : nullptr;
  if (!it || it->row <= 0 || it->row >= ITEM_ROWS) return -1;
  const int kind = ItemDisplayKind(it->row);
  return TTypes && kind >= 0 && kind < TTYPE_ROWS ? kind_row_text(TTypes[kind]) : -1;
}
}  // namespace

// The slot's menu must be chosen before the call; with a negative menu only the handle is stored.
// Calling it again for a slot lays the menu out afresh and opens its panel.
void SetMemberSlot(int slot, int avatar) {
  if (slot < 0 || slot >= COMBAT_SLOTS) return;
  CombatMemberSlot& s = memberSlots[slot];
  s.member = static_cast<int16_t>(avatar);
  if (s.menu < 0) return;
  lay_out(s.menu);
  SetItemPicture(s.menu, 0, frame_picture(s.menu, slot == iCurrentSlot));
  AvatarRecord* a = avatar_record(avatar);
  if (a) {
    // lay_out has just put CommandDefend on item 9 in either mode, so the turn-based command has
    // to be set after it.
    SetItemHandler(s.menu, 9, fTurnBased ? CommandFallBack : CommandDefend, 0, 0);
    SetItemTooltip(s.menu, 9, fTurnBased ? 2299 : 2298);
    const int icons = family_second(s.menu) ? 4 : 6;
    for (int i = 0; i < icons; ++i)
      SetItemTooltip(s.menu, 10 + i,
                     quick_slot_tooltip(a->character != -1 ? items().GetQuickSlot(a->character, i) : -1));
  }
  OpenPanel(s.menu);
}

namespace {
// A slot emptied for building: what the fight recorded of its member when it
// began (its facing, state and click) stays, for the slots are built again
// when the combat mode changes in the middle of a fight.
void clear_for_building(CombatMemberSlot& s) {
  CombatMemberSlot fresh{};
  fresh.keptFacing = s.keptFacing;
  fresh.keptState = s.keptState;
  fresh.savedClick = s.savedClick;
  s = fresh;
}
}  // namespace

// Parties of up to two start at the third menu of a family, which puts their panels in the lower
// row. The new mode is recorded here, so RebuildSlotsIfTurnChanged does not build again until it
// changes.
void BuildMemberSlots() {
  const int members = g_party.memberCount;
  int second = members > 2 ? FAMILY_SECOND : FAMILY_SECOND + 2;
  int plain = members > 2 ? FAMILY_PLAIN : FAMILY_PLAIN + 2;
  const uint8_t flag = members != 1 ? 1 : 0;
  g_built_turn_based = fTurnBased;
  int slot = 0;
  for (int i = 0; i < PARTY_MEMBERS && slot < COMBAT_SLOTS; ++i) {
    const int h = g_party.members[i];
    AvatarRecord* a = avatar_record(h);
    // A missing avatar uses up neither a slot nor a menu, so the filled slots stay next to each
    // other from 0.
    if (!a) continue;
    CombatMemberSlot& s = memberSlots[slot];
    clear_for_building(s);
    s.soundFlag = flag;
    s.menu = second_attack_kind(a) ? second : plain;
    // Both counters advance for every member, whichever family was used, so the place depends only
    // on the order. Three members of which only the second is of the plain family get menus 22, 19
    // and 24.
    ++second;
    ++plain;
    SetMemberSlot(slot, h);
    ++slot;
  }
  for (; slot < COMBAT_SLOTS; ++slot) clear_for_building(memberSlots[slot]);
  SelectSlot(0);
}

// Panels close and colours are restored while the slot still knows its menu and member. Only then
// are both set to -1, and SelectSlot(0) finds an empty slot and hands the lead to
// g_party.viewerAvatar.
void ClearMemberSlots() {
  for (auto& s : memberSlots) {
    if (s.menu >= 0) ClosePanel(s.menu);
    s.menu = -1;
    restore_member_remap(avatar_record(s.member), true);
    s.member = -1;
  }
  SelectSlot(0);
  int16_t* slots = scene_avatar_slots();
  if (!slots) return;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1) continue;
    if (AvatarRecord* a = avatar_record(slots[i])) {
      // Only the two click handlers of the fight are taken off; an avatar with another handler
      // keeps it.
      if (a->onLeftPick == MemberClicked || a->onLeftPick == TargetAvatarClicked) a->onLeftPick = nullptr;
    }
  }
}

// A number out of range is ignored, which keeps iCurrentSlot usable as an index here. The old slot
// is unlit and its colours restored before the new one is marked: if both members have the same
// target, the other order would end the target's new flash at once.
void SelectSlot(int n) {
  if (n < 0 || n >= COMBAT_SLOTS) return;
  CombatMemberSlot& old = memberSlots[iCurrentSlot];
  if (old.menu >= 0) SetItemPicture(old.menu, 0, frame_picture(old.menu, false));
  restore_member_remap(avatar_record(old.member), true);
  iCurrentSlot = n;
  CombatMemberSlot& cur = memberSlots[n];
  if (cur.menu >= 0) SetItemPicture(cur.menu, 0, frame_picture(cur.menu, true));
  // The current member leads: pick-ups and the statistics and inventory
  // keys go to it. A slot without a member (the panels being emptied) gives
  // the lead back to the member the view is bound to.
  g_party.leader = cur.member != -1 ? cur.member : g_party.viewerAvatar;
  AvatarRecord* a = avatar_record(cur.member);
  if (a) {
    SetAvatarRemap(a, 35);
    a->remapRestoreTime = static_cast<uint32_t>(gameClock + 15);
    a->flags |= AF_FLASH_TARGETS;
    if (AvatarRecord* t = avatar_record(a->target)) {
      SetAvatarRemap(t, REMAP_FLASH);
      t->remapRestoreTime = static_cast<uint32_t>(gameClock + 15);
    }
  }
  fRedrawPanels = 1;
}

// The search starts at the current slot. A menu that no slot holds leaves the selection as it is.
void SelectSlotOfMenu(int menu) {
  if (menu == 0) return;
  for (int k = 0; k < 5; ++k) {
    const int s = (iCurrentSlot + k) % COMBAT_SLOTS;
    if (memberSlots[s].menu == menu) {
      SelectSlot(s);
      return;
    }
  }
}

void SelectNextSlot() {
  const int count = g_party.memberCount < COMBAT_SLOTS ? g_party.memberCount : COMBAT_SLOTS;
  if (count <= 0) return;
  // The last step comes back to the current slot, so a lone member is selected again. With three
  // members and slot 2 current, the order is 0, 1, 2.
  for (int k = 1; k <= count; ++k) {
    const int s = (iCurrentSlot + k) % count;
    if (memberSlots[s].member != -1) {
      SelectSlot(s);
      return;
    }
  }
}

void SwapMemberSlots(int a, int b) {
  if (a < 0 || b < 0 || a >= COMBAT_SLOTS || b >= COMBAT_SLOTS || a == b) return;
  CombatMemberSlot& sa = memberSlots[a];
  CombatMemberSlot& sb = memberSlots[b];
  if (sa.menu >= 0) ClosePanel(sa.menu);
  if (sb.menu >= 0) ClosePanel(sb.menu);
  const int menu_a = sa.menu, menu_b = sb.menu;
  // The whole records change places, with what they keep of their members, and then each slot gets
  // its old menu number back. Both panels were closed beforehand, because fit may move a slot to
  // another menu and the old panel would stay open.
  std::swap(sa, sb);
  sa.menu = menu_a;
  sb.menu = menu_b;
  // Each slot keeps its place; a member of the other family takes that
  // family's menu at the same place.
  auto fit = [](CombatMemberSlot& s) {
    if (s.menu < 0) return;
    const bool want_second = second_attack_kind(avatar_record(s.member));
    // Menu 19 becomes 23, or the reverse below: the same place in the other family.
    if (want_second && !family_second(s.menu)) s.menu += 4;
    if (!want_second && family_second(s.menu)) s.menu -= 4;
  };
  fit(sa);
  fit(sb);
  SetMemberSlot(a, sa.member);
  SetMemberSlot(b, sb.member);
}

void RebuildSlotsIfTurnChanged() {
  if (!fInCombatMode || g_built_turn_based == fTurnBased) return;
  // Clearing and building both end by selecting slot 0, so the selection is kept here and set
  // again afterwards.
  const int current = iCurrentSlot;
  ClearMemberSlots();
  BuildMemberSlots();
  SelectSlot(current);
}

// Returns 1 when a watched value differs from the one last stored, and stores the new one, so a
// second call without a change returns 0. Every value is checked even after a difference is found,
// so that all the copies are brought up to date.
int RefreshMemberSlot(int slot) {
  if (slot < 0 || slot >= COMBAT_SLOTS) return 0;
  CombatMemberSlot& s = memberSlots[slot];
  AvatarRecord* a = avatar_record(s.member);
  if (!a) return 0;
  int changed = 0;
  auto note = [&changed](auto& shown, auto value) {
    // The value is converted to the field's type before the comparison. Otherwise one that does
    // not fit a narrower field would differ from its stored copy on each call and report a change
    // every time.
    if (shown != static_cast<std::remove_reference_t<decltype(shown)>>(value)) {
      shown = static_cast<std::remove_reference_t<decltype(shown)>>(value);
      changed = 1;
    }
  };
  note(s.shownState, a->state);
  note(s.shownSaved, a->savedState);
  if (const uint8_t* r = avatar_character(a)) note(s.shownHitPoints, effective_hit_points(r));
  const int icons = s.menu >= 0 && family_second(s.menu) ? 4 : 6;
  for (int i = 0; i < icons; ++i) {
    const int idx = a->character != -1 ? items().GetQuickSlot(a->character, i) : -1;
    if (s.shownQuick[i] != idx) {
      s.shownQuick[i] = idx;
      changed = 1;
      // The icon's tooltip names the new item at once, even while it shows.
      if (s.menu >= 0) SetItemTooltipLive(s.menu, 10 + i, quick_slot_tooltip(idx));
    }
  }
  // Only the low byte is watched, so an amount of -1 is passed on as 255.
  note(s.shownResult, a->hitAmount & 0xFF);
  note(s.shownAttackers, a->attackerCount);
  note(s.shownStance, a->stance());
  return changed;
}

}  // namespace combat

/*
 * Shows one character's items as a tabbed list and turns clicks and keys into changes of that
 * character's inventory. Opening lays out the menu items with their handlers; after that, painter
 * and handlers look the inventory up again through the shown character's handle and find an item
 * by its position in the list filtered by the current tab. They share the panel state and two
 * modes. Preparation mode makes the spells tab an editor of memorised counts. Give mode means that
 * one unit has left its giver's list and exists only as a catalogue row, until closing hands it to
 * a recipient or back to the giver.
 */
#include "items/inventory_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "gamestate/admin.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "items/catalogue.h"
#include "items/effects.h"
#include "items/inventory.h"
#include "items/item_helpers.h"
#include "items/item_service.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/draw.h"
#include "ui/hmgr.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/popups.h"
#include "ui/text.h"

InventoryPanelState InventoryPanel = {0, -1, 1, -1, 0, -1};
int32_t InventoryPrepMode = 0;
// Set to 1 when a unit has been taken out of the giver's list, and back to 0 only after GiveItem
// was called for it. Clearing it earlier would lose the unit, since nothing else tells that one is
// in transit.
int32_t InventoryGiveMode = 0;

namespace {

constexpr int MENU_STAT_CARD = 14;
constexpr int VK_ESCAPE = 0x1B;
// The screen's items (the menu table holds only the frame, item 0): the
// title, Done, the statistics card, the owner's name, the list's frame, the
// five class tabs, Use / Drop / Give, the description, the list's arrows, the
// quick slots and each of the list's rows: its name, count, icon and the
// spell memory's + and -.
constexpr int INV_TITLE = 1, INV_DONE = 2, INV_STAT_CARD = 3, INV_NAME = 4, INV_LIST = 5;
constexpr int INV_FIRST_TAB = 6, INV_LAST_TAB = 10, INV_USE = 11, INV_DROP = 12, INV_GIVE = 13;
constexpr int INV_DESCRIPTION = 14, INV_SCROLL_UP = 18, INV_SCROLL_DOWN = 19, INV_FIRST_QUICK_SLOT = 20;
// Six ids per column, so list row k has its parts at first + k: row 2 is name 28, count 34, icon
// 40, plus 46 and minus 52. More than six rows would run into the next column's ids.
constexpr int INV_FIRST_ROW = 26, INV_FIRST_COUNT = 32, INV_FIRST_ICON = 38, INV_FIRST_PLUS = 44, INV_FIRST_MINUS = 50;
constexpr int INV_LAST_ITEM = 55;
constexpr int ESC_ITEM = 15;  // an invisible item that binds Esc to Done
constexpr int NAME_COLOUR = 173, BRIGHT = 31, PLAIN = 175, DISABLED = 16, LABEL = 221;

// The unit in transit is kept as a row, not as a pool index, because its record may be freed when
// the giver loses its last unit.
int16_t g_give_row = 0;
// Stays -1 until CloseInventory settles who gets the unit; without a selected recipient that is
// the giver.
int16_t g_give_target = -1;
int16_t g_give_source = -1;
int g_give_slot = -1;  // the quick slot that readied the given item, -1 none
// A recipient of a give: the character's handle and the name shown.
struct Recipient {
  int character;
  std::string name;
};
// Filled anew at the start of each give. The give list's selection and top row are indexes into
// it, so it must not change while a give runs.
std::vector<Recipient> g_recipients;
// Owns the text whose pointer InventoryDescriptionText returns; the pointer holds until the next
// call of that function.
std::string g_description;

HighlightList& highlights() {
  static HighlightList list(MENU_INVENTORY);
  return list;
}

bool map_up() { return domain_screen().DomainMapUp(); }
bool field_battle() { return ItemsFieldBattleRunning() != 0; }
bool right_click() { return iMouseButton == 2; }
// A handler's word carries the item number in its low 16 bits, the same layout flash builds with
// the menu number above it.
int item_of(intptr_t word) { return static_cast<int>(word & 0xFFFF); }

Inventory* shown_inventory() { return CharacterInventoryOf(InventoryPanel.character); }

// Outside the realm map and preparation mode the spells tab lists only
// memorised spells.
bool usable_only() { return InventoryPanel.tab == ITEM_SPELL && !map_up() && !InventoryPrepMode; }

// Here n counts the records of the current tab, not the pool. Past the end of the list, or for -1,
// the lookup yields index -1 and so null, which callers use as their end and validity test.
ItemInstance* record_of(int n) { return ItemInstanceOf(InventoryListRecord(n)); }

void flash(int item) {
  highlights().Highlight(static_cast<intptr_t>(MENU_INVENTORY) << 16 | item, 1);
}

void show_help(int title, int body, int topic) { front_end().ShowHelpPanel(title, body, topic); }

std::string kind_name(int row) { return text_of(ItemNameText(row)); }

const uint8_t* shown_record() {
  const CharacterAccess& a = GetCharacterAccess();
  return a.record ? a.record(InventoryPanel.character) : nullptr;
}

std::string character_name() {
  const uint8_t* r = shown_record();
  if (!r) return "";
  // The name field at byte 114 may fill all its 32 bytes without a terminating zero, so the length
  // is bounded by strnlen. A record with an empty name shows the text of its kind instead, from
  // the 16-bit number in bytes 3 and 4.
  if (r[114] != 0) return std::string(reinterpret_cast<const char*>(r + 114), strnlen(reinterpret_cast<const char*>(r + 114), 32));
  const int kind = static_cast<int16_t>(r[3] | r[4] << 8);
  return TTypes && kind >= 0 && kind < TTYPE_ROWS ? text_of(kind_row_text(TTypes[kind])) : "";
}

// The name of a recipient: its regent's, else the character's own.
std::string recipient_name(int character) {
  const CharacterAccess& a = GetCharacterAccess();
  const int regent = a.table_index ? a.table_index(character) : -1;
  if (regent >= 0) return RegentName(regent);
  const uint8_t* r = a.record ? a.record(character) : nullptr;
  return r ? std::string(reinterpret_cast<const char*>(r + 114), strnlen(reinterpret_cast<const char*>(r + 114), 32)) : "";
}

// The recipients of a give: on the realm map and in preparation mode the
// candidates of an adventure's party (outside preparation mode listed anew
// from the home realm's regent), in an adventure the party's present
// members.
void list_recipients() {
  g_recipients.clear();
  if (map_up() || InventoryPrepMode) {
    const CharacterAccess& a = GetCharacterAccess();
    // Candidates come as character-table indexes and are turned into handles. One without a
    // character is left out, so a position in the list is not a regent's number.
    for (int regent : adventures().PartyCandidates(!InventoryPrepMode)) {
      const int character = a.table_handle ? a.table_handle(regent) : -1;
      if (character >= 0) g_recipients.push_back({character, RegentName(regent)});
    }
    return;
  }
  // Empty party slots are skipped, which closes the gaps: with members in slots 0 and 3 the list
  // has entries 0 and 1.
  for (int slot = 0; slot < PARTY_SLOTS; ++slot) {
    const int avatar = adventures().PartyMemberHandle(slot);
    const int character = avatar >= 0 ? actors().AvatarCharacter(avatar) : -1;
    if (character >= 0) g_recipients.push_back({character, recipient_name(character)});
  }
}

// A given item back with its giver is readied again in the quick slot it
// left (its handler asked as when it was first readied there).
void ready_again(int character) {
  // The slot is taken and forgotten before any test, so a give can ready its item at most once,
  // whichever way it ends.
  const int slot = g_give_slot;
  g_give_slot = -1;
  Inventory* inv = CharacterInventoryOf(character);
  if (slot < 0 || !inv || character != g_give_source) return;
  InventoryCursor c = StartCursor(inv);
  // Nothing is done when the record found is still readied, as when the giver kept other units of
  // the stack, or when the old slot has been filled meanwhile. Otherwise one record would stand in
  // two slots or push another out.
  if (!SeekItem(c, g_give_row) || FindQuickSlotOfIndex(inv, c.current) >= 0 || GetQuickSlot(inv, slot) >= 0) return;
  const uint32_t status = SendItemMessage(inv, g_give_row, ITEM_EQUIP);
  if (status != ITEM_REFUSED && status != ITEM_SHOWN && status != 0xfc00) inv->set_slot(slot, c.current);
}

// A picture stretched or shrunk to w x h at (x, y), colour 0 left out.
void blit_into(const dv::Bitmap& b, int x, int y, int w, int h) {
  if (!b || w <= 0 || h <= 0) return;
  // The last two arguments are source steps in 16.16 fixed point: a picture 70 wide drawn 35 wide
  // gives (70 << 16) / 35 = 131072, two source pixels per screen pixel. The 64-bit shift keeps
  // wide pictures from overflowing.
  BlitScaled(x, y, b.header(), 0, 0, w, h, static_cast<int32_t>((int64_t{b.width()} << 16) / w),
             static_cast<int32_t>((int64_t{b.height()} << 16) / h));
}

void centred(int menu, int item, const std::string& text, int colour, int dx = 0, int dy = 0) {
  int x = 0, y = 0, w = 0, h = 0;
  // An item whose place or size cannot be read gets no text.
  if (GetItemPos(menu, item, &x, &y) != 0 || GetItemSize(menu, item, &w, &h) != 0) return;
  PrintTextCentred(x + w / 2 - 1 + dx, y + h / 2 - 3 + dy, text.c_str(), colour);
}

// A name that fits its column: font 3, else 2, else 1.
std::string fitted(const std::string& body, int width) {
  // Tries the fonts in falling order and takes font 1 even when the text is still too wide. The
  // buffer holds 159 characters including the four of the font code, so a longer name is cut.
  for (int font : {3, 2, 1}) {
    char s[160];
    std::snprintf(s, sizeof s, "^F%02d%s", font, body.c_str());
    if (TextWidth(s) <= width || font == 1) return s;
  }
  return body;
}

void paint_rows() {
  Inventory* inv = shown_inventory();
  for (int k = 0; k < INVENTORY_ROWS; ++k) {
    int x = 0, y = 0, w = 0, h = 0;
    GetItemPos(MENU_INVENTORY, INV_FIRST_ROW + k, &x, &y);
    GetItemSize(MENU_INVENTORY, INV_FIRST_ROW + k, &w, &h);
    if (InventoryGiveMode) {
      const int n = InventoryPanel.giveTopRow + k;
      // Neither list has gaps, so the first row without an entry ends the painting; the rows below
      // stay empty.
      if (n >= static_cast<int>(g_recipients.size())) break;
      const std::string& name = g_recipients[static_cast<size_t>(n)].name;
      PrintText(x + 4, y + 4, name.c_str(), n == InventoryPanel.giveSelection ? BRIGHT : PLAIN);
      continue;
    }
    const int n = InventoryPanel.topRow + k;
    const ItemInstance* it = inv ? record_of(n) : nullptr;
    if (!it) break;
    const int colour = n == InventoryPanel.selectedRow ? BRIGHT : PLAIN;
    std::string label;
    // In preparation mode a spell shows kind and level in place of the fitted name: a non-zero
    // spellKind with level 3 reads "(W3)", a zero one "(P3)". A class number outside the spell
    // table reads "(P0)".
    if (InventoryPanel.tab == ITEM_SPELL && InventoryPrepMode) {
      const int spell = ItemCatalogue[it->row].classNumber;
      const SpellRecord* s = spell >= 0 && spell < SPELL_COUNT ? &SpellTable[spell] : nullptr;
      char b[120];
      std::snprintf(b, sizeof b, "^F03%s (%c%d)", kind_name(it->row).c_str(), s && s->spellKind ? 'W' : 'P',
                    s ? s->spellLevel : 0);
      label = b;
    } else {
      label = fitted(InventoryRowName(n), w);
    }
    PrintText(x + 4, y + h / 2 - font_height() / 2 + 2, label.c_str(), colour);
    if (InventoryPanel.tab != ITEM_REALM_SPELL && InventoryPanel.tab != ITEM_POWER) {
      char c[24];
      std::snprintf(c, sizeof c, "^F03%d", it->count);
      centred(MENU_INVENTORY, INV_FIRST_COUNT + k, c, colour, 1, 1);
    }
    int ix = 0, iy = 0, iw = 0, ih = 0;
    GetItemPos(MENU_INVENTORY, INV_FIRST_ICON + k, &ix, &iy);
    GetItemSize(MENU_INVENTORY, INV_FIRST_ICON + k, &iw, &ih);
    if (InventoryPanel.tab == ITEM_SPELL && InventoryPrepMode) {
      // The two halves take the place of the icon, first + and then -. Each asks for its own
      // pressed flag, so only the half under the click changes its picture.
      for (int half : {0, 1}) {
        const int item = (half ? INV_FIRST_MINUS : INV_FIRST_PLUS) + k;
        int hx = 0, hy = 0, hw = 0, hh = 0;
        GetItemPos(MENU_INVENTORY, item, &hx, &hy);
        GetItemSize(MENU_INVENTORY, item, &hw, &hh);
        const bool pressed = (GetItemFlags(MENU_INVENTORY, item) & MF_PRESSED) != 0;
        if (dv::Bitmap b = dv::load_picture(pressed ? "UI\\INVNICON\\I_ADSUBB.PCX" : "UI\\INVNICON\\I_ADSUBA.PCX", true, false))
          BlitBitmap(hx + 2, hy + 2, b, 0, 0, std::min(hw - 2, b.width()), std::min(hh - 2, b.height()));
        centred(MENU_INVENTORY, item, half ? "^F03-" : "^F03+", PLAIN);
      }
    } else {
      DrawItemIcon(it->row, n == InventoryPanel.selectedRow, ix + 3, iy + 2, iw, ih);
    }
  }
}

void paint_description() {
  int x = 0, y = 0, w = 0, h = 0;
  GetItemPos(MENU_INVENTORY, INV_DESCRIPTION, &x, &y);
  GetItemSize(MENU_INVENTORY, INV_DESCRIPTION, &w, &h);
  const std::string body = InventoryDescriptionText();
  if (!body.empty()) {
    for (int font : {3, 2, 1}) {
      char s[600];
      // The text wraps 10 pixels short of the item's width: for the 240 x 45 item that is "^W230",
      // and a font is accepted when the laid-out text is at most 41 high. Font 1 is printed even
      // if it is higher.
      std::snprintf(s, sizeof s, "^W%03d^F%02d%s", w - 10, font, body.c_str());
      if (LayoutText(s) <= h - 4 || font == 1) {
        std::snprintf(s, sizeof s, "^W%03d^F%02d%s", w - 10, font, body.c_str());
        PrintText(x + 4, y + 2, s, PLAIN);
        break;
      }
    }
  }
  // This caption carries no font code of its own, so the font is set here; otherwise it would take
  // whatever font the description left behind.
  SetFont(2);
  PrintText(x, y + h + 2, text_of(290).c_str(), NAME_COLOUR);
}

void paint_quick_slots() {
  Inventory* inv = shown_inventory();
  for (int n = 0; n < QUICK_SLOTS; ++n) {
    int x = 0, y = 0, w = 0, h = 0;
    GetItemPos(MENU_INVENTORY, INV_FIRST_QUICK_SLOT + n, &x, &y);
    GetItemSize(MENU_INVENTORY, INV_FIRST_QUICK_SLOT + n, &w, &h);
    // GetQuickSlot empties a slot whose index is no longer in this list, so painting also tidies
    // the slots. Tooltips are renewed on each paint for the same reason: the slot's content can
    // change without a click on it.
    const ItemInstance* it = inv ? ItemInstanceOf(GetQuickSlot(inv, n)) : nullptr;
    if (!it) {
      PrintTextF(x + w / 2 - 3, y + h / 2 - 5, BRIGHT, "^F02%d", n + 1);
      SetItemTooltipLive(MENU_INVENTORY, INV_FIRST_QUICK_SLOT + n, -1);
      continue;
    }
    DrawItemIcon(it->row, false, x, y, w, h);
    SetItemTooltipLive(MENU_INVENTORY, INV_FIRST_QUICK_SLOT + n, ItemNameText(it->row));
  }
}

void paint_tabs() {
  for (int t = 0; t < 5; ++t) {
    // A lit label moves one pixel up and left and turns bright; the buttons below follow the same
    // pattern.
    const bool lit = highlights().Contains(INV_FIRST_TAB + t) != 0;
    int colour = LABEL;
    GetItemTextColour(MENU_INVENTORY, INV_FIRST_TAB + t, &colour);
    centred(MENU_INVENTORY, INV_FIRST_TAB + t, "^F02" + text_of(291 + t), lit ? BRIGHT : colour, lit ? -1 : 0,
            lit ? -1 : 0);
  }
}

// Decides only the colour of the label. The click handlers make their own tests, so a rule changed
// here has to be changed there too.
bool button_disabled(int b) {
  const int tab = InventoryPanel.tab;
  const bool none = record_of(InventoryPanel.selectedRow) == nullptr;
  if (none || field_battle()) return true;
  switch (b) {
    case INV_USE: return InventoryPrepMode || tab == ITEM_REALM_SPELL;
    case INV_DROP:
      // The inequality holds when exactly one side is true: an object in preparation mode, or a
      // spell outside it, cannot be dropped. Spells in preparation mode and objects or magic items
      // outside it can.
      return tab == ITEM_REALM_SPELL || tab == ITEM_POWER || (tab == ITEM_SPELL) != (InventoryPrepMode != 0);
    default: {
      if (tab == ITEM_REALM_SPELL || tab == ITEM_POWER) return true;
      if (tab == ITEM_SPELL) return !InventoryPrepMode;
      const ItemInstance* it = record_of(InventoryPanel.selectedRow);
      // Worn items cannot be given, and neither can objects or magic items on the realm map of an
      // adventure-scenario game. InventoryGiveButton refuses the same cases.
      return (map_up() && iGameType == GAME_TYPE_ADVENTURE_SCENARIOS) || !it || (it->marks & ITEM_EQUIPPED);
    }
  }
}

void paint_buttons() {
  const int tab = InventoryPanel.tab;
  const int spells = tab == ITEM_SPELL || tab == ITEM_REALM_SPELL;
  // On the spells tab the second and third buttons get other labels, because in preparation mode
  // they lower and raise the memorised count instead of dropping and giving.
  const int labels[3] = {spells ? 297 : 296, tab == ITEM_SPELL ? 299 : 298, tab == ITEM_SPELL ? 301 : 300};
  for (int b = INV_USE; b <= INV_GIVE; ++b) {
    const bool lit = highlights().Contains(b) != 0;
    const int colour = button_disabled(b) ? DISABLED : lit ? BRIGHT : LABEL;
    centred(MENU_INVENTORY, b, "^F02" + text_of(labels[b - INV_USE]), colour, lit ? -1 : 0, lit ? -1 : 0);
  }
}

void set_items() {
  const int m = MENU_INVENTORY;
  auto item = [&](int id, int x, int y, int w, int h, RegionHandler handler, intptr_t data, int key) {
    SetItemPos(m, id, x, y);
    SetItemSize(m, id, w, h);
    SetItemHandler(m, id, handler, data, key);
  };
  // The frame's handler is the painter, so the whole content is drawn through item 0; the other
  // items mainly supply places, pictures and click areas.
  SetItemHandler(m, 0, PaintInventoryScreen, 0, 0);
  SetItemPos(m, 0, 100, 50);
  SetItemSize(m, 0, 392, 348);
  for (int id : {INV_DONE, INV_STAT_CARD}) SetItemKind(m, id, ITEM_PICTURE);
  for (int id = INV_FIRST_TAB; id <= INV_GIVE; ++id) SetItemKind(m, id, ITEM_PICTURE);
  item(INV_TITLE, 20, 10, 352, 22, nullptr, 0, 0);
  item(INV_DONE, 288, 306, 84, 28, CloseInventory, 0, 'D');
  SetItemPicture(m, INV_DONE, "UI\\STSBTNXA.PCX");
  SetItemAltPicture(m, INV_DONE, "UI\\STSBTNXB.PCX");
  item(INV_STAT_CARD, 196, 306, 84, 28, InventoryStatCardButton, InventoryPanel.character, 'S');
  SetItemPicture(m, INV_STAT_CARD, "UI\\STSBTNAA.PCX");
  SetItemAltPicture(m, INV_STAT_CARD, "UI\\STSBTNAB.PCX");
  item(ESC_ITEM, 0, 0, 0, 0, CloseInventory, 0, VK_ESCAPE);
  item(INV_NAME, 20, 34, 352, 20, nullptr, 0, 0);
  item(INV_LIST, 20, 88, 330, 120, nullptr, 0, 0);
  for (int t = 0; t < 5; ++t) {
    // The item's data is the tab number itself, which is also the class filter of the list. Tabs
    // stand 71 apart: the fifth begins at 20 + 284 = 304 and ends at 372, level with the title's
    // right edge.
    item(INV_FIRST_TAB + t, 20 + 71 * t, 58, 68, 26, SelectInventoryTab, t, 0);
    // (the menu keeps the names' pointers)
    static const char* const normal[5] = {"UI\\INVBTN1A.PCX", "UI\\INVBTN2A.PCX", "UI\\INVBTN3A.PCX",
                                          "UI\\INVBTN4A.PCX", "UI\\INVBTN5A.PCX"};
    static const char* const pressed[5] = {"UI\\INVBTN1B.PCX", "UI\\INVBTN2B.PCX", "UI\\INVBTN3B.PCX",
                                           "UI\\INVBTN4B.PCX", "UI\\INVBTN5B.PCX"};
    SetItemPicture(m, INV_FIRST_TAB + t, normal[t]);
    SetItemAltPicture(m, INV_FIRST_TAB + t, pressed[t]);
  }
  for (int b = 0; b < 3; ++b) {
    item(INV_USE + b, 20 + 90 * b, 274, 84, 28,
         b == 0   ? InventoryUseButton
         : b == 1 ? InventoryDropButton
                  : InventoryGiveButton,
         0, 0);
    SetItemPicture(m, INV_USE + b, "UI\\STSBTNAA.PCX");
    SetItemAltPicture(m, INV_USE + b, "UI\\STSBTNAB.PCX");
  }
  item(INV_DESCRIPTION, 20, 214, 240, 45, nullptr, 0, 0);
  item(INV_SCROLL_UP, 350, 88, 22, 22, ScrollInventoryList, -1, 0);
  item(INV_SCROLL_DOWN, 350, 186, 22, 22, ScrollInventoryList, 1, 0);
  for (int n = 0; n < QUICK_SLOTS; ++n)
    item(INV_FIRST_QUICK_SLOT + n, 264 + 37 * (n % 3), 214 + 23 * (n / 3), 34, 20, AssignQuickSlot, n, '1' + n);
  // Rows of 20: an icon stands 3 across and 2 down from its item, at the
  // item's size, inside the + and - halves.
  for (int k = 0; k < INVENTORY_ROWS; ++k) {
    const int y = 88 + 20 * k;
    item(INV_FIRST_ROW + k, 60, y, 230, 20, SelectInventoryRow, k, 0);
    item(INV_FIRST_COUNT + k, 290, y, 56, 20, SelectInventoryRow, k, 0);
    // The icon has no handler of its own. It lies across the + and - areas (22 to 41 and 41 to
    // 60), which take the clicks.
    item(INV_FIRST_ICON + k, 22, y, 35, 18, nullptr, k, 0);
    item(INV_FIRST_PLUS + k, 22, y, 19, 20, InventoryPlusClick, k, 0);
    item(INV_FIRST_MINUS + k, 41, y, 19, 20, InventoryMinusClick, k, 0);
  }
  // No item lets the menu draw a text, since PaintInventoryScreen and its helpers print the labels
  // themselves.
  for (int id = INV_TITLE; id <= INV_LAST_ITEM; ++id) SetItemFlags(m, id, MF_NO_TEXT);
}

}  // namespace

void DrawItemIcon(int row, bool selected, int x, int y, int w, int h) {
  char name[64];
  std::snprintf(name, sizeof name, "UI\\INVNICON\\%s_%c.PCX", row > 0 && row < ITEM_ROWS ? ItemCatalogue[row].icon : "",
                selected ? 'B' : 'A');
  dv::Bitmap b = dv::load_picture(name, true, false);
  // An icon that cannot be loaded is replaced by the blank one; if that is missing too, blit_into
  // draws nothing.
  if (!b) b = dv::load_picture("UI\\INVNICON\\I_BLANK.PCX", true, false);
  blit_into(b, x, y, w, h);
}

int InventoryListCount() {
  Inventory* inv = shown_inventory();
  if (!inv) return 0;
  // Count and record lookup must use the same filter. If one counted used-up spells and the other
  // did not, the scroll limit would not match the rows shown.
  return usable_only() ? CountUsableOfClass(inv, InventoryPanel.tab) : CountOfClass(inv, InventoryPanel.tab);
}

int InventoryListRecord(int n) {
  Inventory* inv = shown_inventory();
  if (!inv || n < 0) return -1;
  const InventoryCursor c = NthOfClass(inv, n, InventoryPanel.tab, usable_only());
  return ItemInstanceOf(c.current) ? c.current : -1;
}

int InventoryRecipientCount() { return static_cast<int>(g_recipients.size()); }

std::string InventoryRecipientName(int n) {
  return n >= 0 && n < InventoryRecipientCount() ? g_recipients[static_cast<size_t>(n)].name : "";
}

std::string InventoryRowName(int n) {
  const ItemInstance* it = shown_inventory() ? record_of(n) : nullptr;
  if (!it) return "";
  // The star marks a worn item; it is part of the returned name and so counts towards the width
  // when a font is chosen.
  std::string body = ((it->marks & ITEM_EQUIPPED) ? "* " : "") + kind_name(it->row);
  // A charged item (a wand) names the charges it has left.
  if (const int left = ChargesLeft(it->row); left > 0) body += " (" + std::to_string(left) + ")";
  return body;
}

const char* InventoryDescriptionText() {
  g_description.clear();
  // The order decides what is shown: the prompt of a give, then the selected item, and only
  // without one the free spell slots in preparation mode.
  if (InventoryGiveMode) {
    g_description = "Select character to receive item.";
  } else if (const ItemInstance* it = record_of(InventoryPanel.selectedRow)) {
    g_description = text_of(ItemCatalogue[it->row].descriptionText);
  } else if (InventoryPanel.tab == ITEM_SPELL && InventoryPrepMode) {
    const int h = InventoryPanel.character;
    for (int kind = 0; kind < 2; ++kind) {
      // A kind without first-level slots gets no line. For the others each level shows slots minus
      // memorised spells, never below 0: slots 3, 2 with 1 and 2 memorised read "2/0". The first
      // level without slots ends the line, so levels are taken to be filled from 1 upwards.
      if (adventures().SpellSlots(h, kind, 1) <= 0) continue;
      g_description += text_of(kind == 0 ? 304 : 305);
      for (int level = 1; level <= (kind == 0 ? 7 : 9); ++level) {
        const int slots = adventures().SpellSlots(h, kind, level);
        if (slots <= 0) break;
        if (level > 1) g_description += "/";
        g_description += std::to_string(std::max(0, slots - adventures().CountMemorizedSpells(h, kind, level)));
      }
      g_description += "\n";
    }
  }
  return g_description.c_str();
}

namespace {
// A give left without Done or Esc: nobody took the unit, it goes home to a
// giver whose record still exists.
void give_back_in_transit() {
  if (!InventoryGiveMode) return;
  {
    // The giver is found again by its handle, and ready_again compares against g_give_source, so
    // that variable may be cleared only after both calls.
    HandleLock lock(g_give_source);
    if (Inventory* back = CharacterInventoryOf(g_give_source)) GiveItem(back, g_give_row);
    ready_again(g_give_source);
  }
  InventoryPanel.selectedRow = -1;
  InventoryGiveMode = 0;
  g_give_target = -1;
  g_give_source = -1;
}
}  // namespace

intptr_t ShowInventory(intptr_t, intptr_t data) {
  // The low word is the handle, read as signed so that 0xFFFF becomes -1; a non-zero high word
  // asks for the statistics card to be closed. Data 0x10005 opens character 5 and closes the card.
  const int handle = static_cast<int16_t>(data & 0xFFFF);
  const CharacterAccess& a = GetCharacterAccess();
  if (handle == -1 || !a.record || !a.record(handle)) {
    DebugTrace("couldn't show invntory because handle was fERROR\n");
    return 0;
  }
  // The screen was closed under a give (by a way that knew nothing of it).
  if (!IsMenuOpen(MENU_INVENTORY)) give_back_in_transit();
  InventoryPanel.selectedRow = -1;
  InventoryPanel.topRow = 0;
  InventoryPanel.character = static_cast<int16_t>(handle);
  // Set while the screen is up; the ways of closing it in this file set it back to -1.
  items_core().SetInventoryOwner(handle);
  set_items();
  // Word 0 marks a call from the program, not a click. With it SelectInventoryTab skips the help
  // panel even if the last mouse button was the right one. Choosing the old tab again also resets
  // the list and lights its label.
  SelectInventoryTab(0, InventoryPanel.tab);
  HandleLock lock(handle);
  if (field_battle() || InventoryPrepMode) {
    const uint8_t* r = lock.record();
    // Looks at two entries six bytes apart, at bytes 95 and 101; a 3 or 4 in either opens the
    // spells tab.
    for (int k = 0; r && k < 2; ++k)
      if (r[95 + 6 * k] == 3 || r[95 + 6 * k] == 4) SelectInventoryTab(0, ITEM_SPELL);
  }
  // SelectInventoryTab ignores a number above 4 and leaves it standing, so a stale tab is replaced
  // here.
  if (InventoryPanel.tab > 4) SelectInventoryTab(0, 1);
  if ((data >> 16) != 0) CloseMenu(MENU_STAT_CARD);
  SetItemData(MENU_INVENTORY, INV_STAT_CARD, handle);
  if (!IsMenuOpen(MENU_INVENTORY)) OpenMenu(MENU_INVENTORY);
  return 0;
}

intptr_t PaintInventoryScreen(intptr_t, intptr_t) {
  if (!IsMenuOpen(MENU_INVENTORY)) return 0;
  HandleLock lock(InventoryPanel.character);
  SetFont(2);
  centred(MENU_INVENTORY, INV_TITLE, "^F02" + text_of(InventoryGiveMode ? 302 : InventoryPrepMode ? 286 : 287), BRIGHT);
  centred(MENU_INVENTORY, INV_DONE, "^F02" + text_of(288), LABEL);
  centred(MENU_INVENTORY, INV_STAT_CARD, "^F02" + text_of(InventoryGiveMode ? 21 : 289), LABEL);
  paint_rows();
  paint_description();
  // Slots, tabs and buttons are not painted during a give; a left click on them does nothing then
  // either.
  if (!InventoryGiveMode) {
    paint_quick_slots();
    paint_tabs();
    paint_buttons();
  }
  char name[80];
  std::snprintf(name, sizeof name, "^F03%s", character_name().c_str());
  centred(MENU_INVENTORY, INV_NAME, name, NAME_COLOUR);
  highlights().Tick();
  return 0;
}

intptr_t SelectInventoryTab(intptr_t word, intptr_t t) {
  if (t < 0 || t > 4) return 0;
  // The right button is tested before the give mode, so help stays available during a give.
  if (right_click() && word != 0) {
    static const int topics[5] = {197, 200, 198, 206, 201};
    if (t == ITEM_SPELL && InventoryPrepMode)
      show_help(1608, 1616, 198);
    else
      show_help(1606 + static_cast<int>(t), 1611 + static_cast<int>(t), topics[t]);
    return 0;
  }
  if (InventoryGiveMode) return 0;
  // All five are subdued first, so that just the chosen tab stays lit.
  for (int i = INV_FIRST_TAB; i <= INV_LAST_TAB; ++i) highlights().Subdue(i);
  highlights().Highlight(INV_FIRST_TAB + t, -1);
  // Top row and selection are positions in the old tab's list and would point at unrelated items
  // in the new one.
  InventoryPanel.topRow = 0;
  InventoryPanel.selectedRow = -1;
  InventoryPanel.tab = static_cast<uint8_t>(t);
  return 0;
}

intptr_t ScrollInventoryList(intptr_t word, intptr_t delta) {
  flash(item_of(word));
  if (InventoryGiveMode) {
    if (InventoryPanel.giveTopRow + delta < InventoryRecipientCount() - 5) InventoryPanel.giveTopRow += static_cast<int16_t>(delta);
    if (InventoryPanel.giveTopRow < 0) InventoryPanel.giveTopRow = 0;
    return 0;
  }
  // With 8 items the new top row must be below 3, so it reaches 2 at most and shows items 2 to 7.
  // With six items or fewer the list does not move down. A step above the first item is taken back
  // to 0.
  if (InventoryPanel.topRow + delta < InventoryListCount() - 5) InventoryPanel.topRow += static_cast<int16_t>(delta);
  if (InventoryPanel.topRow < 0) InventoryPanel.topRow = 0;
  return 0;
}

intptr_t SelectInventoryRow(intptr_t, intptr_t k) {
  if (InventoryGiveMode) {
    const int n = InventoryPanel.giveTopRow + static_cast<int>(k);
    InventoryPanel.giveSelection =
        static_cast<int16_t>(n == InventoryPanel.giveSelection || n >= InventoryRecipientCount() ? -1 : n);
    return 0;
  }
  const int n = InventoryPanel.topRow + static_cast<int>(k);
  // A second click on the same row clears the selection. A row past the end can be selected; the
  // buttons then find no record for it and do nothing.
  InventoryPanel.selectedRow = static_cast<int16_t>(n == InventoryPanel.selectedRow ? -1 : n);
  return 0;
}

namespace {
intptr_t plus_minus(intptr_t word, intptr_t k, bool plus) {
  if (InventoryGiveMode) return 0;
  Inventory* inv = shown_inventory();
  if (!inv) return 0;
  const int n = InventoryPanel.topRow + static_cast<int>(k);
  if (InventoryPanel.tab == ITEM_SPELL && InventoryPrepMode) {
    flash(item_of(word));
    const int index = InventoryListRecord(n);
    ItemInstance* it = ItemInstanceOf(index);
    if (!it) return 0;
    if (plus) {
      // The count is an int16, so it stops at 32767; one more would turn it negative, which the
      // saved block uses to mark a worn item.
      if (adventures().CanMemorizeSpell(InventoryPanel.character, it->row) && it->count < 32767) ++it->count;
    } else if (it->count > 0) {
      // At 0 the spell stays in the list to be memorised again, but leaves the quick slots, where
      // it could no longer be used.
      if (--it->count == 0)
        for (int s = 0; s < QUICK_SLOTS; ++s)
          if (inv->slot(s) == index) inv->set_slot(s, NoItem);
    }
    return 0;
  }
  // Outside the spell memory both halves do the same: they put the item on or take it off, and
  // select its row.
  ToggleEquip(inv, n, InventoryPanel.tab);
  InventoryPanel.selectedRow = static_cast<int16_t>(n);
  return 0;
}
}  // namespace

intptr_t InventoryPlusClick(intptr_t word, intptr_t k) { return plus_minus(word, k, true); }
intptr_t InventoryMinusClick(intptr_t word, intptr_t k) { return plus_minus(word, k, false); }

intptr_t InventoryUseButton(intptr_t word, intptr_t) {
  if (right_click()) {
    show_help(1604, 1605, 195);
    return 0;
  }
  if (InventoryGiveMode || InventoryPrepMode || InventoryPanel.selectedRow < 0 || InventoryPanel.tab == ITEM_REALM_SPELL)
    return 0;
  const uint8_t* r = shown_record();
  // A character without hit points left cannot use items.
  if (!r || adventures().CurrentHitPoints(InventoryPanel.character) <= 0) return 0;
  flash(item_of(word));
  Inventory* inv = shown_inventory();
  // The cursor is taken before the screen closes and names the record itself, so the use does not
  // depend on the panel. Menu and inventory owner are cleared first, and the item's handler runs
  // with the screen gone.
  const InventoryCursor found = NthOfClass(inv, InventoryPanel.selectedRow, InventoryPanel.tab, usable_only());
  if (!ItemInstanceOf(found.current)) return 0;
  highlights().Clear();
  CloseMenu(MENU_INVENTORY);
  items_core().SetInventoryOwner(-1);
  RefreshMenus();
  InventoryCursor c = found;
  UseItemAtCursor(c);
  return 0;
}

intptr_t InventoryDropButton(intptr_t word, intptr_t) {
  if (right_click()) {
    show_help(1600, 1601, 196);
    return 0;
  }
  if (InventoryGiveMode || InventoryPanel.selectedRow < 0) return 0;
  Inventory* inv = shown_inventory();
  InventoryCursor c = NthOfClass(inv, InventoryPanel.selectedRow, InventoryPanel.tab, usable_only());
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return 0;
  if (InventoryPanel.tab == ITEM_SPELL && InventoryPrepMode) {
    flash(item_of(word));
    // Forgets one memorised use; the spell's record remains even at 0.
    if (it->count > 0) --it->count;
    return 0;
  }
  if (InventoryPanel.tab != ITEM_OBJECT && InventoryPanel.tab != ITEM_MAGIC) return 0;
  flash(item_of(word));
  if (map_up()) return 0;
  // Laid where the body the view follows stands: the combat camera's
  // subject, else the viewer's own body (the party's leader). A field
  // battle has neither, and drops nothing.
  const int thing = field_battle() ? -1 : viewFocusOn ? viewFocusThing : viewer.body.thing;
  // A thing that is not linked has no place on the level to lay the item at, so nothing is dropped
  // and the unit stays with its owner.
  if (!mythings || thing < 0 || thing >= MAX_THINGS || !mythings[thing].linked()) return 0;
  DropItemInWorld(c, mythings[thing].x, mythings[thing].y);
  return 0;
}

intptr_t InventoryGiveButton(intptr_t word, intptr_t) {
  if (right_click()) {
    show_help(1602, 1603, 193);
    return 0;
  }
  if (InventoryGiveMode || InventoryPanel.selectedRow < 0) return 0;
  const int tab = InventoryPanel.tab;
  if (map_up() &&
      ((tab == ITEM_SPELL && !InventoryPrepMode) || (tab != ITEM_SPELL && iGameType == GAME_TYPE_ADVENTURE_SCENARIOS)))
    return 0;
  flash(item_of(word));
  Inventory* inv = shown_inventory();
  InventoryCursor c = NthOfClass(inv, InventoryPanel.selectedRow, tab, usable_only());
  ItemInstance* it = ItemInstanceOf(c.current);
  if (!it) return 0;
  if (tab == ITEM_SPELL) {
    // For a spell this button memorises one more use, under the same limits as the + half.
    if (InventoryPrepMode && adventures().CanMemorizeSpell(InventoryPanel.character, it->row) && it->count < 32767)
      ++it->count;
    return 0;
  }
  if (tab == ITEM_REALM_SPELL || tab == ITEM_POWER || (it->marks & ITEM_EQUIPPED)) return 0;
  // Row, giver and quick slot must be noted before RemoveOneItem: with the last unit the record
  // leaves the list, and neither its row nor its slot could be found afterwards. From the removal
  // on, each way out of the give has to call GiveItem for this row.
  g_give_row = it->row;
  g_give_source = InventoryPanel.character;
  g_give_target = -1;
  g_give_slot = FindQuickSlotOfIndex(inv, c.current);
  RemoveOneItem(c, 1);
  InventoryGiveMode = 1;
  InventoryPanel.giveTopRow = 0;
  InventoryPanel.giveSelection = -1;
  list_recipients();
  return 0;
}

intptr_t AssignQuickSlot(intptr_t, intptr_t n) {
  if (right_click()) {
    show_help(1617, 1618 + static_cast<int>(n), 202);
    return 0;
  }
  if (InventoryGiveMode || n < 0 || n >= QUICK_SLOTS) return 0;
  Inventory* inv = shown_inventory();
  if (!inv) return 0;
  const int slot = static_cast<int>(n);
  // With nothing selected, a click empties the slot.
  if (InventoryPanel.selectedRow < 0) {
    if (GetQuickSlot(inv, slot) >= 0) ClearQuickSlot(inv, slot);
    return 0;
  }
  const int index = InventoryListRecord(InventoryPanel.selectedRow);
  const ItemInstance* it = ItemInstanceOf(index);
  // Only items of equip category 0 with at least one unit can be readied; things that are worn go
  // through ToggleEquip instead.
  if (!it || it->count < 1 || EquipCategoryTable[it->row] != 0) return 0;
  if (GetQuickSlot(inv, slot) == index) {
    inv->set_slot(slot, NoItem);
    return 0;
  }
  // One record stands in at most one slot. To move it, its old slot must be emptied first.
  if (FindQuickSlotOfIndex(inv, index) >= 0) return 0;
  // The item's handler has the last word. A refusal and the shown answer each bring up their own
  // message, 0xfc00 leaves the slot as it was without one, and any other answer readies the item.
  const uint32_t status = SendItemMessage(inv, it->row, ITEM_EQUIP);
  if (status == ITEM_REFUSED) {
    ShowDescriptionPopup(text_of(1586).c_str(), text_of(1593).c_str());
  } else if (status == ITEM_SHOWN) {
    ShowDescriptionPopup(text_of(1586).c_str(), text_of(1589).c_str());
  } else if (status != 0xfc00) {
    inv->set_slot(slot, index);
  }
  return 0;
}

intptr_t InventoryStatCardButton(intptr_t, intptr_t) {
  // The unit in transit has to find an owner first, so the card cannot be reached during a give.
  if (InventoryGiveMode) return 0;
  InventoryToStatCard();
  return 0;
}

void InventoryToStatCard() {
  const int handle = InventoryPanel.character;
  Inventory* inv = CharacterInventoryOf(handle);
  // Read before the menu closes, as a second way to name the character should the handle be
  // negative.
  const int id = inv ? inv->characterId() : 0;
  const uint32_t flip = MF_CARD_FLIP | MF_MARBLE;
  // The flags of both frames are saved because the zoom is exchanged for the card flip only during
  // this change of screens. Afterwards just the zoom and flip bits are put back, and other flags
  // set meanwhile are kept.
  const int64_t card = GetItemFlags(MENU_STAT_CARD, 0), own = GetItemFlags(MENU_INVENTORY, 0);
  for (int m : {MENU_STAT_CARD, MENU_INVENTORY}) {
    ClearItemFlags(m, 0, MF_ZOOM);
    SetItemFlags(m, 0, flip);
  }
  flash(3);
  highlights().Clear();
  CloseMenu(MENU_INVENTORY);
  items_core().SetInventoryOwner(-1);
  // The card keeps the preparation mode and the colours of whoever opened
  // the inventory, for the flip back.
  if (handle >= 0 || id > 0) domain_screen().ShowStatCardOfHandle(id, handle, -1);
  for (int m : {MENU_STAT_CARD, MENU_INVENTORY}) {
    ClearItemFlags(m, 0, flip);
    SetItemFlags(m, 0, static_cast<uint32_t>((m == MENU_STAT_CARD ? card : own) & (MF_ZOOM | flip)));
  }
}


void CloseInventoryScreen() {
  // Done before the test for an open menu, so a unit in transit gets home even when the menu has
  // already been closed some other way.
  give_back_in_transit();
  InventoryPrepMode = 0;
  if (!IsMenuOpen(MENU_INVENTORY)) return;
  highlights().Clear();
  CloseMenu(MENU_INVENTORY);
  items_core().SetInventoryOwner(-1);
}

intptr_t CloseInventory(intptr_t, intptr_t) {
  // During a give, Done and Esc end only the give and the screen stays open; a second press closes
  // it.
  if (InventoryGiveMode) {
    if (g_give_target < 0 && InventoryPanel.giveSelection >= 0 && InventoryPanel.giveSelection < InventoryRecipientCount())
      g_give_target = static_cast<int16_t>(g_recipients[static_cast<size_t>(InventoryPanel.giveSelection)].character);
    if (g_give_target < 0) g_give_target = g_give_source;
    uint8_t result = 0;
    {
      HandleLock lock(g_give_target);
      Inventory* to = CharacterInventoryOf(g_give_target);
      // A recipient whose inventory is not found counts as a refusal, so the unit goes back to the
      // giver below. When the giver is the target, ready_again puts the item back into its old
      // quick slot; for anyone else it only forgets the slot.
      result = to ? GiveItem(to, g_give_row) : 0;
      if (result & ADD_TAKEN) ready_again(g_give_target);
    }
    if (!(result & ADD_TAKEN)) {
      ShowDescriptionPopup(kind_name(g_give_row).c_str(), text_of(1591).c_str());
      HandleLock lock(g_give_source);
      if (Inventory* back = CharacterInventoryOf(g_give_source)) GiveItem(back, g_give_row);
      ready_again(g_give_source);
    }
    g_give_slot = -1;
    InventoryPanel.selectedRow = -1;
    InventoryGiveMode = 0;
    g_give_target = -1;
    return 0;
  }
  FlashMenuButton(MENU_INVENTORY, INV_DONE);
  // Preparation mode ends with the screen, so whoever opens the inventory for preparation has to
  // set it again.
  InventoryPrepMode = 0;
  highlights().Clear();
  CloseMenu(MENU_INVENTORY);
  items_core().SetInventoryOwner(-1);
  RefreshMenus();
  return 0;
}

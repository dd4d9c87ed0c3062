#include "frontend/stat_card.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "frontend/frontend_helpers.h"
#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "frontend/message_panel.h"
#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"
#include "platform/app.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/text.h"

namespace {

constexpr int MENU_INVENTORY_SCREEN = 15;
constexpr int LABEL_COLOUR = 173;
constexpr int VALUE_COLOUR = 31;

// The character record's fields as the card reads them.
constexpr int OFF_THING_TYPE = 3, OFF_ALIGNMENT = 14;
constexpr int OFF_ARMOUR_TYPE = 75, OFF_WEAPON_TYPE = 76;
constexpr int OFF_THAC0 = 81, OFF_CLASSES = 95, OFF_GOLD = 110, OFF_NAME = 114;

int g_card_realm = 0;
int g_character = 0;
// The stats handle the card was opened with (-1: it read the record of its
// character id), and whether the card is up.
int g_handle = -1;
bool g_shown = false;
int g_menu = MENU_STAT_CARD;
std::array<uint8_t, CHARACTER_RECORD_BYTES> g_record{};
int g_regent_row = 0;
MemHandle g_anim = -1;
int g_sequence = 0;

intptr_t row_help(intptr_t, intptr_t body);
intptr_t portrait_action(intptr_t, intptr_t);
intptr_t StatCardToInventory(intptr_t, intptr_t);

int8_t s8(const uint8_t* r, int off) { return static_cast<int8_t>(r[off]); }
int16_t s16(const uint8_t* r, int off) { return static_cast<int16_t>(dv::get_le16(r + off)); }
int32_t s32(const uint8_t* r, int off) { return static_cast<int32_t>(dv::get_le32(r + off)); }
int adjust(const uint8_t* r, int slot) { return s8(r, charrec::ADJUST + slot); }

// A class entry: its class (255 none) and effective level.
bool class_in_use(const uint8_t* r, int k) { return s8(r, OFF_CLASSES + 6 * k) >= 0; }
int class_of(const uint8_t* r, int k) { return r[OFF_CLASSES + 6 * k]; }
int effective_level(const uint8_t* r, int k) { return CharacterEffectiveLevel(r, k); }
int class_name_text(int cls) { return CharacterClassText(cls); }

int effective_ability(const uint8_t* r, int k) { return CharacterEffectiveAbility(r, k); }

void release_portrait() {
  if (g_anim >= 0) free_anim_object(g_anim);
  g_anim = -1;
  g_sequence = 0;
}

// The record of a character id: a regent's from the character table, any
// other from its character file.
bool fetch_record(int id) {
  g_regent_row = 0;
  if (CharactersLoaded())
    for (int row = 1; row <= SAVED_CHARACTERS; ++row)
      if (regents[row].character_id == id) {
        if (const SavedCharacter* c = StoredCharacter(row)) {
          std::memcpy(g_record.data(), c->record.data(), CHARACTER_RECORD_BYTES);
          g_regent_row = row;
          return true;
        }
      }
  const int h = adventures().LoadStats(id, -1);
  if (h < 0) return false;
  const void* p = MemDeref(static_cast<MemHandle>(h));
  const bool ok = p && MemSize(static_cast<MemHandle>(h)) >= CHARACTER_RECORD_BYTES;
  if (ok) std::memcpy(g_record.data(), p, CHARACTER_RECORD_BYTES);
  adventures().ReleaseCharacter(h);  // the card keeps its own copy
  return ok;
}

// The record a stats handle holds, and the character table's row that holds
// that handle (0 for none).
bool fetch_handle_record(int handle) {
  const uint8_t* p = adventures().CharacterRecordBytes(handle);
  if (!p) return false;
  std::memcpy(g_record.data(), p, CHARACTER_RECORD_BYTES);
  g_regent_row = 0;
  if (CharactersLoaded())
    for (int row = 1; row <= SAVED_CHARACTERS; ++row)
      if (CharacterTableHandle(row) == handle) {
        g_regent_row = row;
        break;
      }
  return true;
}

void layout(int menu) {
  auto item = [&](int id, int x, int y, int w, int h, int text, int key, RegionHandler handler, intptr_t data) {
    SetItemPos(menu, id, x, y);
    SetItemSize(menu, id, w, h);
    if (text >= 0) SetItemText(menu, id, text, LABEL_COLOUR);
    SetItemHandler(menu, id, handler, data, key);
  };
  SetItemHandler(menu, 0, PaintStatCard, 0, 0);
  item(1, 42, 21, 223, 32, -1, 0, nullptr, 0);
  item(2, 52, 400, 84, 28, 255, 0, nullptr, 0);
  // The inactive button's label is dimmed.
  SetItemText(menu, 2, 255, 16);
  // Menu 14's inventory button flips the card over to the inventory.
  item(3, 188, 400, 84, 28, -1, 'I', menu == MENU_STAT_CARD ? StatCardToInventory : nullptr, 0);
  item(4, 272, 400, 84, 28, 256, 'D', CloseStatCard, 0);
  item(5, 184, 81, 158, 10, -1, 0, nullptr, 0);
  static const int labels[15] = {257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 269, 270, 272, 273};
  static const int rows_y[15] = {112, 128, 144, 159, 200, 216, 232, 248, 264, 280, 296, 328, 344, 360, 376};
  const bool percent = GameOptions.lShowPercent != 0;
  for (int i = 0; i < 15; ++i) {
    int label = labels[i];
    if (percent && label == 267) label = 268;
    if (percent && label == 270) label = 271;
    // The rows of menu 14 answer a right click with their help.
    const bool help = menu == MENU_STAT_CARD;
    item(6 + i, 184, rows_y[i], 158, 10, label, 0, help ? row_help : nullptr, help ? 1701 + i : 0);
    // Labels on the left in font 2; the values end at the row's right.
    ClearItemFlags(menu, 6 + i, 0x7F000000u);
    SetItemFlags(menu, 6 + i, MF_TEXT_CORNER | MF_FONT2);
  }
  item(21, 16, 108, 152, 204, -1, 0, portrait_action, 0);
  item(22, 20, 329, 134, 20, -1, 0, nullptr, 0);
  item(23, 0, 0, 0, 0, -1, VK_ESCAPE, CloseStatCard, 0);
  SetItemPicture(menu, 2, "UI\\STSBTNAA.PCX");
  SetItemAltPicture(menu, 2, "UI\\STSBTNAB.PCX");
  SetItemPicture(menu, 3, "UI\\STSBTNIA.PCX");
  SetItemAltPicture(menu, 3, "UI\\STSBTNIB.PCX");
  SetItemPicture(menu, 4, "UI\\STSBTNXA.PCX");
  SetItemAltPicture(menu, 4, "UI\\STSBTNXB.PCX");
}

// The card flips over to the inventory of its character: the table's own
// record for a regent (the card keeps only a copy), else the character's
// file loaded for the inventory.
intptr_t StatCardToInventory(intptr_t, intptr_t) {
  const int id = g_character < 0 ? -g_character : g_character;
  const int handle = g_handle >= 0 ? g_handle : id > 0 ? adventures().LoadStats(id, -1) : -1;
  const uint32_t flip = MF_CARD_FLIP | MF_MARBLE;
  const int64_t card = GetItemFlags(MENU_STAT_CARD, 0), inventory = GetItemFlags(MENU_INVENTORY_SCREEN, 0);
  for (int m : {MENU_STAT_CARD, MENU_INVENTORY_SCREEN}) {
    ClearItemFlags(m, 0, MF_ZOOM);
    SetItemFlags(m, 0, flip);
  }
  FlashMenuItem(MENU_STAT_CARD, 3, true);
  release_portrait();
  g_character = 0;
  g_handle = -1;
  g_shown = false;
  CloseMenu(MENU_STAT_CARD);
  domain_screen().SetDomainRedraw();
  if (handle >= 0) items().ShowInventory(handle);
  for (int m : {MENU_STAT_CARD, MENU_INVENTORY_SCREEN}) {
    ClearItemFlags(m, 0, flip);
    SetItemFlags(m, 0, static_cast<uint32_t>((m == MENU_STAT_CARD ? card : inventory) & (MF_ZOOM | flip)));
  }
  return 0;
}

intptr_t row_help(intptr_t, intptr_t body) {
  // Only a right click asks a row for its help.
  if (iMouseButton != 2 || body < 1701 || body > 1715) return 0;
  static const int topics[15] = {46, 45, 43, 44, 240, 242, 241, 243, 244, 245, 142, 141, 161, 162, 162};
  ShowMessagePanelText(card_text(1700), card_text(static_cast<int>(body)), topics[body - 1701], nullptr, 0);
  return 0;
}

intptr_t portrait_action(intptr_t, intptr_t) {
  // The portrait plays its action once, unless it is already playing it.
  if (g_anim < 0 || g_sequence != 0) return 0;
  const int kind = s16(g_record.data(), OFF_THING_TYPE);
  sound().play_thing_type_sound(0, kind);
  release_anim_sequence(g_anim, 0);
  g_sequence = 10;
  if (load_flc_sequence(g_anim, kind, g_sequence, 0) < 0) {
    g_sequence = 0;
    load_flc_sequence(g_anim, kind, 0, 0);
  }
  return 0;
}

void start_portrait() {
  release_portrait();
  const int kind = s16(g_record.data(), OFF_THING_TYPE);
  if (kind <= 0 || kind >= TTYPE_ROWS) return;
  // The kind's idle sequence, seen from the front.
  const MemHandle a = new_anim_object(ANIM_FLC, kind);
  if (a < 0) return;
  g_anim = a;
  if (load_flc_sequence(a, kind, 0, 0) < 0) release_portrait();
}

}  // namespace

void SetStatCardRealm(int realm) { g_card_realm = realm; }
int StatCardCharacter() { return g_character; }
const uint8_t* StatCardRecord() { return g_record.data(); }

const char* StatCardRowText(const uint8_t* r, int regent_row, int item) {
  static char out[96];
  out[0] = 0;
  if ((regent_row == 33 || regent_row == 51 || regent_row == 57) && item != 6 && item != 8 && item != 9) {
    std::snprintf(out, sizeof out, "^F02unknown");
    return out;
  }
  const bool percent = GameOptions.lShowPercent != 0;
  const bool first = class_in_use(r, 0), second = class_in_use(r, 1);
  switch (item) {
    case 6:
      if (second)
        std::snprintf(out, sizeof out, "^F02%s/%s", card_text(class_name_text(class_of(r, 0))),
                      card_text(class_name_text(class_of(r, 1))));
      else if (first)
        std::snprintf(out, sizeof out, "^F02%s", card_text(class_name_text(class_of(r, 0))));
      else
        std::snprintf(out, sizeof out, "^F02Monster");
      break;
    case 7:
      if (second)
        std::snprintf(out, sizeof out, "^F02%d/%d", effective_level(r, 0), effective_level(r, 1));
      else if (first)
        std::snprintf(out, sizeof out, "^F02%d", effective_level(r, 0));
      break;
    case 8:
      if (regent_row >= 1 && regent_row < REGENT_ROWS) {
        const RegentRecord& g = regents[regent_row];
        const int derivation = static_cast<int>(g.attribute3());
        const int text = derivation <= 6 ? 3794 + derivation : 21;
        std::snprintf(out, sizeof out, "^F02%d/%s", static_cast<int>(g.regency_cap()) + 5 * adjust(r, 28),
                      card_text(text));
      } else {
        std::snprintf(out, sizeof out, "^F02N/A");
      }
      break;
    case 9: {
      const int a = r[OFF_ALIGNMENT];
      std::snprintf(out, sizeof out, "^F02%s", card_text(CharacterAlignmentText(a)));
      break;
    }
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
      // Strength, intelligence, dexterity, wisdom, constitution, charisma.
      static const int order[6] = {0, 3, 1, 4, 2, 5};
      const int k = order[item - 10];
      const int v = effective_ability(r, k);
      if (v < 1) {
        std::snprintf(out, sizeof out, "^F02N/A");
      } else if (k == 0 && v >= 19) {
        if (percent) {
          std::snprintf(out, sizeof out, "^F02%s", card_text(255 + v));
        } else if (v <= 23) {
          static const int hundredths[5] = {35, 65, 85, 96, 0};
          std::snprintf(out, sizeof out, "^F0218/%02d", hundredths[v - 19]);
        } else {
          std::snprintf(out, sizeof out, "^F02%d", v - 5);
        }
      } else {
        std::snprintf(out, sizeof out, "^F02%d", v);
      }
      break;
    }
    case 16: {
      const int thac0 = s8(r, OFF_THAC0);
      if (percent)
        std::snprintf(out, sizeof out, "^F02%d%%", 100 - thac0 * 5);
      else
        std::snprintf(out, sizeof out, "^F02%d", thac0);
      break;
    }
    case 17: {
      int64_t xp = 0;
      for (int k = 0; k < 2; ++k)
        if (class_in_use(r, k)) xp += s32(r, OFF_CLASSES + 6 * k + 2);
      std::snprintf(out, sizeof out, "^F02%lld", static_cast<long long>(xp));
      break;
    }
    case 18: {
      const int a = CharacterEffectiveArmourClass(r);
      if (percent)
        std::snprintf(out, sizeof out, "^F02%d%%", 50 - a * 5);
      else
        std::snprintf(out, sizeof out, "^F02%d", a);
      break;
    }
    case 19: std::snprintf(out, sizeof out, "^F02%d", s16(r, charrec::FULL_HIT_POINTS)); break;
    case 20: {
      // Hit points with their adjustment, as the game counts them.
      std::snprintf(out, sizeof out, "^F02%d", CharacterEffectiveHitPoints(r));
      break;
    }
    default: break;
  }
  return out;
}

bool ShowStatCard(int id, int handle) {
  if (handle >= 0 ? !fetch_handle_record(handle) : id == 0 || !fetch_record(id < 0 ? -id : id)) return false;
  g_character = id;
  g_handle = handle;
  g_shown = true;
  g_menu = id < 0 && domain_screen().DomainMapUp() ? MENU_STAT_CARD_OTHER : MENU_STAT_CARD;
  layout(g_menu);
  start_portrait();
  if (!IsMenuOpen(g_menu)) OpenMenu(g_menu);
  return true;
}

intptr_t PaintStatCard(intptr_t, intptr_t) {
  if (!g_shown) return 0;
  const uint32_t began = get_ticks();
  // A card opened on a stats handle shows the record as it stands now.
  if (g_handle >= 0) fetch_handle_record(g_handle);
  const uint8_t* r = g_record.data();
  const int menu = g_menu;
  // Item positions on the screen.
  auto at = [&](int id, int& x, int& y) { GetItemPos(menu, id, &x, &y); };
  int x = 0, y = 0;
  at(1, x, y);
  // The realm choice offers the character; elsewhere it is only shown.
  const int title = iDomainPhase == DOMAIN_PHASE_REALM_CHOICE ? 239 : 240;
  int tw = 0, th = 0;
  GetItemSize(menu, 1, &tw, &th);
  PrintTextF(x + tw / 2, y + th / 2, VALUE_COLOUR, "^F02^c%s", card_text(title));
  for (int item = 6; item <= 20; ++item) {
    at(item, x, y);
    SetFont(2);
    PrintTextF(x, y, VALUE_COLOUR, "^l162%s", StatCardRowText(r, g_regent_row, item));
  }
  // The name, or the name of the thing kind that shows the character.
  char name[40] = {};
  std::memcpy(name, r + OFF_NAME, 31);
  const char* shown = name;
  const int kind = s16(r, OFF_THING_TYPE);
  if (!name[0] && kind > 0 && kind < TTYPE_ROWS && TTypes) shown = card_text(kind_row_text(TTypes[kind]));
  int w = 0, h = 0;
  at(5, x, y);
  GetItemSize(menu, 5, &w, &h);
  PrintTextF(x + w / 2, y, VALUE_COLOUR, "^F06^c%s", shown);
  at(22, x, y);
  const int armour = r[OFF_ARMOUR_TYPE], weapon = r[OFF_WEAPON_TYPE];
  PrintTextF(x, y, LABEL_COLOUR, "^F02Armor: ");
  PrintTextF(x, y + 12, VALUE_COLOUR, "^F02       %s", card_text(armour < 18 ? 410 + armour : 21));
  PrintTextF(x, y + 24, LABEL_COLOUR, "^F02Weapon: ");
  PrintTextF(x, y + 36, VALUE_COLOUR, "^F02       %s", card_text(weapon >= 1 && weapon <= 26 ? 849 + weapon : 21));
  PrintTextF(x, y + 48, LABEL_COLOUR, "^F02Gold: ");
  PrintTextF(x, y + 60, VALUE_COLOUR, "^F02^l100%d", static_cast<int>(s32(r, OFF_GOLD)));
  at(3, x, y);
  PrintTextF(x + 6, y + 8, menu == MENU_STAT_CARD ? 221 : 16, "^F02%s", card_text(242));
  // The portrait: the next frame of the character's animation, standing on
  // the portrait area's bottom edge, in the card realm's colours.
  if (g_anim >= 0) {
    uint8_t mode = g_sequence == 0 ? PLAY_LOOPED : PLAY_ONCE;
    const MemHandle frame = NextAnimFrame(g_anim, g_sequence, 0, &mode, -1);
    if (g_sequence != 0 && (mode & PLAY_STARTED) == 0) {
      // The action has played: back to the idle sequence.
      release_anim_sequence(g_anim, g_sequence);
      g_sequence = 0;
      // The idle figure loads at full texture resolution.
      const int low_res = fLowResTextures;
      fLowResTextures = 0;
      load_flc_sequence(g_anim, kind, 0, 0);
      fLowResTextures = low_res;
    }
    if (frame >= 0) {
      at(21, x, y);
      SetColourRemap(g_card_realm % 35);
      BlitScaledXY(x + 76, y, frame, 0, 0, 152, -204, g_regent_row == 33 ? 512 / 3 : 512 / 4);
      ClearColourRemap();
    }
  }
  // The paint paces the portrait: it takes at least two ticks.
  const uint32_t spent = get_ticks() - began;
  if (spent < 2) wait_ticks(static_cast<int32_t>(2 - spent));
  return 0;
}

intptr_t CloseStatCard(intptr_t, intptr_t) {
  release_portrait();
  const int menu = g_menu;
  if (IsMenuOpen(menu)) FlashMenuItem(menu, 4, true);
  g_character = 0;
  g_handle = -1;
  g_shown = false;
  CloseMenu(menu);
  DrawMenus();
  domain_screen().SetDomainRedraw();
  return 0;
}

namespace dv {
void reset_stat_card_state() {
  release_portrait();
  g_character = 0;
  g_handle = -1;
  g_shown = false;
  g_card_realm = 0;
  g_regent_row = 0;
  g_record.fill(0);
}
}  // namespace dv

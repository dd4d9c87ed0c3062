/*
 * Shows a card with a battle unit type's name, values, description and portrait. Both ways of
 * showing it work out a type, a realm and a figure and pass them to open_card, which stores them
 * and loads the portrait once. PaintWarCard draws from that stored state on every repaint, and
 * closing drops the portrait and zeroes the type, after which the paint draws nothing.
 */
#include "frontend/war_card.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine3d/thing_kinds.h"
#include "frontend/frontend_helpers.h"
#include "domain/domain_draw.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/display.h"
#include "platform/safe_format.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/text.h"

namespace {

constexpr int CARD_X = 160, CARD_Y = 128, CARD_W = 320, CARD_H = 192;
// The card's texts are light, as the battle-scenario screen writes them on
// the same picture.
constexpr int COLOUR_CARD = 1;

int g_type = 0;
int g_war_realm = 0;
dv::Bitmap g_portrait;

// The portrait of the thing kind that shows a figure (a character id or a
// troop's figure): "UI\PORTS_W\wd<stem>.PCX"; none when the figure has no
// kind or the kind no picture.
dv::Bitmap portrait_of(int figure) {
  const int kind = adventures().CharacterThingType(figure);
  if (kind <= 0 || kind >= TTYPE_ROWS || !TTypes) return {};
  char stem[8] = {};
  // At most six characters of the kind's name are used, so "ABCDEFGH" leads to "wdABCDEF.PCX".
  std::snprintf(stem, sizeof stem, "%.6s", TTypes[kind].name);
  if (!stem[0] || stem[0] == '-') return {};
  service_timers();
  char name[64];
  std::snprintf(name, sizeof name, "UI\\PORTS_W\\wd%s.PCX", stem);
  return dv::load_picture(name, false, false);
}

void open_card(int type, int realm, int figure) {
  g_type = type;
  g_war_realm = realm;
  g_portrait = portrait_of(figure);
  SetItemPos(MENU_WAR_CARD, 0, CARD_X, CARD_Y);
  SetItemSize(MENU_WAR_CARD, 0, CARD_W, CARD_H);
  SetItemHandler(MENU_WAR_CARD, 0, PaintWarCard, 0, 0);
  // Item 1 keeps an 8-pixel border inside the card: 320 - 16 = 304 wide and 192 - 16 = 176 high.
  // It carries the close handler.
  SetItemPos(MENU_WAR_CARD, 1, 8, 8);
  SetItemSize(MENU_WAR_CARD, 1, 304, 176);
  SetItemHandler(MENU_WAR_CARD, 1, CloseWarCard, 0, VK_ESCAPE);
  // A card that is already open just takes the new contents.
  if (!IsMenuOpen(MENU_WAR_CARD)) OpenMenu(MENU_WAR_CARD);
}

}  // namespace

int WarCardType() { return g_type; }
int WarCardRealm() { return g_war_realm; }

void ShowUnitWarCard(int unit) {
  if (unit < 1 || unit >= MAX_UNITS) return;
  const UnitRecord& u = units[unit];
  open_card(static_cast<int>(u.Icon()), static_cast<int>(u.Realm()), u.figure);
}

void ShowUnitTypeWarCard(int type, int realm) {
  if (type < 0 || type > 92) return;
  // Types past the end of the figure table get figure 0.
  const int figure = type < static_cast<int>(std::size(UnitFigureKind)) ? UnitFigureKind[type] : 0;
  open_card(type, realm, figure);
}

intptr_t PaintWarCard(intptr_t, intptr_t) {
  if (g_type == 0) return 0;
  int x = CARD_X, y = CARD_Y;
  GetItemPos(MENU_WAR_CARD, 0, &x, &y);
  const int t = g_type;
  PrintTextF(x + 10, y + 10, COLOUR_CARD, "^F04%s", card_text(t > 0 ? 3866 + t : 21));
  // The six values: defence, melee and morale on the left, charge,
  // missile and magic on the right.
  struct Value {
    int text, column, dx, row;
  };
  static const Value values[6] = {{2182, 1, 12, 0},  {2183, 2, 12, 1},  {2185, 6, 12, 2},
                                  {2184, 3, 118, 0}, {2186, 4, 118, 1}, {2187, 5, 118, 2}};
  for (const Value& v : values) {
    const std::string line = dv::SafeFormat(card_text(v.text), {battles().UnitTypeColumn(t, v.column)});
    // Rows are 16 pixels apart, so row 2 is written at y + 67.
    PrintTextF(x + v.dx, y + 35 + 16 * v.row, COLOUR_CARD, "^F03%s", line.c_str());
  }
  PrintTextF(x + 12, y + 100, COLOUR_CARD, "^W200%s", card_text(battles().UnitTypeColumn(t, 8)));
  if (g_portrait) {
    // The remap index wraps at 35, so realm 40 uses index 5. The size limits keep the portrait on
    // the card (144 + 172 = 316 of 320 pixels), and the remap is cleared afterwards so that later
    // drawing keeps its own colours.
    SetColourRemap(g_war_realm % 35);
    BlitSprite(x + 144, y + 4, g_portrait, 0, 0, std::min(172, g_portrait.width()),
               std::min(176, g_portrait.height()));
    ClearColourRemap();
  }
  return 0;
}

intptr_t CloseWarCard(intptr_t, intptr_t) {
  g_portrait = {};
  g_type = 0;
  CloseMenu(MENU_WAR_CARD);
  DrawMenus();
  domain_screen().SetDomainRedraw();
  return 0;
}

namespace dv {
void reset_war_card_state() {
  g_type = g_war_realm = 0;
  g_portrait = {};
}
}  // namespace dv

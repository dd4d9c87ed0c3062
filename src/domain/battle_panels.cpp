// The battle-choice and battle-result panels of the realm map.
#include "domain/battle_panels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gamestate/admin.h"
#include "gamestate/arrival.h"
#include "gamestate/domain_text.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/safe_format.h"
#include "platform/strtable.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/text.h"

namespace {

const char* realm_label(int r) { return DomainRealmName(r); }

// Gives the words that go before the realm's name in a result sentence, so WILD_REALM reads as
// "The creatures of" and any other realm as "The army of".
const char* army_word(int r) {
  return text_or(r == WILD_REALM ? 3247 : 3246, r == WILD_REALM ? "The creatures of" : "The army of");
}

// Copy of the result menu's items taken before open_result_panel changes them. close_result_panel
// writes it back and empties it, so it holds rows only between an open and its close.
std::vector<MenuItem> g_saved_result_menu;

// Rewrites the first five items of the choice menu on each opening, so unlike the result panel it
// needs no saved copy. With fewer than five items it changes nothing.
void setup_choice_panel(bool fight_offered) {
  MenuDesc* d = menu_desc(MENU_BATTLE_CHOICE);
  if (!d || d->count < 5) return;
  MenuItem* it = d->items;
  // These numbers centre the frame in a 640 by 480 area: 142 + 356 + 142 = 640 and 54 + 372 + 54 =
  // 480.
  it[0].x = 142;
  it[0].y = 54;
  it[0].width = 356;
  it[0].height = 372;
  it[0].handler = PaintBattleChoice;
  it[1] = MenuItem{.id = 1,
                   .kind = ITEM_TEXT,
                   .flags = MF_NO_TEXT,
                   .text = -1,
                   .x = 20,
                   .y = 120,
                   .width = 316,
                   .height = 190,
                   .tooltip = -1};
  // The arrays run in parallel, one column per button. The answers become each item's data, which
  // BattleChoiceHandler translates: 2, 3 and 4 end up as BattleChoice 1, 2 and 0.
  static const int ids[3] = {333, 334, 335}, texts[3] = {23, 2271, 24}, keys[3] = {'Y', 'R', 'N'},
                   answers[3] = {2, 3, 4};
  for (int i = 0; i < 3; ++i) {
    // Only the first button can be off. It stays in the panel in colour 16, but has neither key
    // nor handler, so it gives no answer.
    const bool off = i == 0 && !fight_offered;
    it[2 + i] = MenuItem{.id = ids[i],
                         .kind = ITEM_PICTURE,
                         .text = texts[i],
                         .text_colour = off ? 16 : 221,
                         .picture = "UI\\HLPBTNAA.PCX",
                         .alt_colour = 31,
                         .alt_picture = "UI\\HLPBTNAB.PCX",
                         .x = 28 + 100 * i,
                         .y = 322,
                         .width = 100,
                         .height = 28,
                         .key = off ? 0 : keys[i],
                         .handler = off ? nullptr : BattleChoiceHandler,
                         .data = answers[i],
                         .tooltip = -1};
  }
}

void open_result_panel() {
  MenuDesc* d = menu_desc(MENU_BATTLE_RESULT);
  if (!d || d->count < 3) return;
  // The copy must come before the changes below. A second open without a close between them would
  // save the changed items as if they were the originals.
  g_saved_result_menu.assign(d->items, d->items + d->count);
  d->items[0].handler = PaintBattleResult;
  MenuItem& ok = d->items[2];
  ok.text = 25;
  ok.text_colour = 221;
  ok.key = 'O';
  ok.handler = ToggleBattleResultWait;
  ok.data = 0;
  OpenMenu(MENU_BATTLE_RESULT);
}

void close_result_panel() {
  clear_keys();
  if (IsMenuOpen(MENU_BATTLE_RESULT)) CloseMenu(MENU_BATTLE_RESULT);
  MenuDesc* d = menu_desc(MENU_BATTLE_RESULT);
  // Restores only when the copy has exactly as many rows as the menu. This also skips the case
  // where nothing was saved, as when the panel was never opened.
  if (d && static_cast<int>(g_saved_result_menu.size()) == d->count)
    std::copy(g_saved_result_menu.begin(), g_saved_result_menu.end(), d->items);
  g_saved_result_menu.clear();
}

}  // namespace

void OpenBattleChoicePanel(bool fight_offered) {
  setup_choice_panel(fight_offered);
  OpenMenu(MENU_BATTLE_CHOICE);
}

// Takes the panel down without an answer: BattleChoice and fBattleChoiceWait keep their values.
void CloseBattleChoicePanel() {
  if (IsMenuOpen(MENU_BATTLE_CHOICE)) CloseMenu(MENU_BATTLE_CHOICE);
}

void OpenBattleResultPanel() { open_result_panel(); }
void CloseBattleResultPanel() { close_result_panel(); }

// Turns the pressed button's data into BattleChoice. The wait flag is cleared last, so code that
// sees it at 0 finds the choice already stored.
intptr_t BattleChoiceHandler(intptr_t, intptr_t answer) {
  CloseMenu(MENU_BATTLE_CHOICE);
  RefreshMenus();
  switch (answer) {
    case 2: BattleChoice = 1; break;
    case 3: BattleChoice = 2; break;
    default: BattleChoice = 0; break;
  }
  fBattleChoiceWait = 0;
  return 0;
}

// Flips the flag instead of clearing it, so a second call sets the wait again. The panel stays
// open until CloseBattleResultPanel.
intptr_t ToggleBattleResultWait(intptr_t, intptr_t) {
  fBattleResultWait = fBattleResultWait ? 0 : 1;
  return 0;
}

intptr_t PaintBattleChoice(intptr_t, intptr_t) {
  int fx = 0, fy = 0, fw = 0, fh = 0;
  GetItemPos(MENU_BATTLE_CHOICE, 0, &fx, &fy);
  GetItemSize(MENU_BATTLE_CHOICE, 0, &fw, &fh);
  const int cx = fx + fw / 2;
  // The headings: light on the panel's dark face, 20 pixels apart. The first
  // two are always centred; the third is centred when it fits the frame, else
  // written from the frame's left edge behind a tab.
  constexpr int HEADING = 128;
  constexpr int STEP = 20;
  SetFont(4);
  int y = fy + 25;
  PrintTextCentred(cx, y, text_or(2174, "Armies meet"), HEADING);
  y += STEP;
  PrintTextCentred(cx, y, text_or(2175, "Will you lead the battle?"), HEADING);
  y += STEP;
  const int enemy = BattleArmies.enemy, home = BattleArmies.home;
  const std::string where = dv::SafeFormat(text_or(2176, "%s in %s"), {realm_label(ArrivalUnitRealm(enemy)),
                                                                       ArrivalProvinceName(ArrivalUnitProvince(home))});
  if (TextWidth(where.c_str()) <= fw)
    PrintTextCentred(cx, y, where.c_str(), HEADING);
  else
    PrintTextArgs(fx, y, HEADING, "\t%s", {where.c_str()});
  // Item positions read back as screen positions while the menu is open.
  int ix = 0, iy = 0, iw = 0, ih = 0;
  GetItemPos(MENU_BATTLE_CHOICE, 1, &ix, &iy);
  GetItemSize(MENU_BATTLE_CHOICE, 1, &iw, &ih);
  SetFont(2);
  // At least one unit per side is listed, even when iStackLimit is 0 or negative.
  const int limit = std::max<int>(1, iStackLimit);
  for (int side = 0; side < 2; ++side) {
    const int head = side == 0 ? home : enemy;
    // Each side gets half of item 1. With its width of 316 the columns start 4 and 162 pixels in,
    // the rule below the name is 150 wide and unit names must fit 146.
    const int x = ix + side * (iw / 2) + 4;
    PrintTextArgs(x, iy, 64, text_or(2177, "%s"), {realm_label(ArrivalUnitRealm(head))});
    DarkenRect(x, iy + 14, iw / 2 - 8, 2);
    int row = 0;
    ForEachStackUnit(head, [&](int v) {
      // This return leaves only the lambda: the walk over the stack goes on, but units past the
      // limit draw nothing.
      if (row >= limit) return;
      PrintFittedText(x, iy + 20 + 12 * row, HEADING, 2, UnitTypeNameOf(v), iw / 2 - 12);
      ++row;
    });
  }
  return 0;
}

intptr_t PaintBattleResult(intptr_t, intptr_t) {
  const BattleResultRecord& b = BattleResult;
  std::string text;
  const int loser_word_realm = b.loser_realm, winner_word_realm = b.winner_realm;
  // No losses on either side is taken as a withdrawal, so this test must come before the ones that
  // report a beaten army.
  if (b.winner_losses == 0 && b.loser_losses == 0) {
    if (b.winner_realm == HomeRealm)
      text =
          dv::SafeFormat(text_or(4374, "%s %s withdraws."), {army_word(loser_word_realm), realm_label(b.loser_realm)});
    else
      text = dv::SafeFormat(text_or(4375, "Your army withdraws before %s."), {realm_label(b.winner_realm)});
  } else if (b.winner_realm == HomeRealm) {
    text = dv::SafeFormat(text_or(3244, "%s %s is beaten. You lost %d units, the enemy %d."),
                          {army_word(loser_word_realm), realm_label(b.loser_realm), static_cast<int>(b.winner_losses),
                           static_cast<int>(b.loser_losses)});
  } else {
    text = dv::SafeFormat(text_or(3245, "%s %s has beaten you. It lost %d units, you lost %d."),
                          {army_word(winner_word_realm), realm_label(b.winner_realm), static_cast<int>(b.loser_losses),
                           static_cast<int>(b.winner_losses)});
  }
  int ix = 0, iy = 0, iw = 0, ih = 0, bx = 0, by = 0;
  GetItemPos(MENU_BATTLE_RESULT, 1, &ix, &iy);
  GetItemSize(MENU_BATTLE_RESULT, 1, &iw, &ih);
  // The text stands 20 pixels in from the item's corner and ends above the
  // OK button, in the smaller font when the larger would reach it.
  const int top = iy + 20;
  // GetItemPos returning 0 means the button's position is known, and the text must end 3 pixels
  // above it. Otherwise the item's own lower edge is the limit.
  const int bottom = GetItemPos(MENU_BATTLE_RESULT, 2, &bx, &by) == 0 ? by - 3 : iy + ih;
  // The prefix sets the wrap width as three digits, leaving 20 pixels on both sides: an item 316
  // wide gives "^W276", and a very narrow one never goes below "^W040". Measuring needs the same
  // prefix as the drawing below, or the heights would differ.
  const std::string wrapped = dv::SafeFormat("^W%03d", {std::max(40, iw - 40)}) + text;
  int font = 3;
  // Tries font 3, then font 2. If neither fits, font 2 remains and the text is drawn past the
  // limit.
  for (int f : {3, 2}) {
    font = f;
    SetFont(f);
    // LayoutText takes a writable, terminated buffer, so each font measures a fresh copy of the
    // text.
    std::vector<char> probe(wrapped.begin(), wrapped.end());
    probe.push_back('\0');
    if (top + LayoutText(probe.data()) <= bottom) break;
  }
  SetFont(font);
  // The sentence goes in as an argument, not as part of the format, so a percent sign in a realm's
  // name is not read as a directive.
  PrintTextArgs(ix + 20, top, 1, "^W%03d%s", {std::max(40, iw - 40), text.c_str()});
  return 0;
}

namespace dv {
// Drops the saved rows without writing them back to the menu.
void reset_battle_panels() { g_saved_result_menu.clear(); }
}  // namespace dv

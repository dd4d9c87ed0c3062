// The panels of a running network game: the players' rows of the chat
// options panel with their check boxes, the roster of the realm choice,
// the answer to another player's realm request, leaving the game and the
// notice that the game has ended. And the hook-up of all the screens.
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/save_menus.h"
#include "frontend/text_entry.h"
#include "gamestate/admin.h"
#include "domain/domain_screen.h"
#include "domain/new_game.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "domain/site_screen.h"
#include "net/mp_screens.h"
#include "net/mp_screens_internal.h"
#include "net/multiplayer.h"
#include "platform/log.h"
#include "ui/bitmap.h"
#include "ui/picture.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/regions.h"
#include "ui/text.h"

using namespace mpscreens;

namespace {

bool network() { return theMultiPlayer().IsMultiPlayerGame(); }

// An index out of range reads as an empty slot, so callers can test for NO_PLAYER_ID without
// checking the range first.
uint32_t slot_id(int s) { return s >= 0 && s < MAX_SLOTS ? theMultiPlayer().Transport().Slot(s).id : NO_PLAYER_ID; }

struct Pictures {
  bool loaded = false;
  dv::Bitmap box_clear, box_set, banner;
} g_pics;

// The flag is set before the loading, so a picture that fails is not tried again at each paint;
// blit_whole skips an empty bitmap.
void load_pictures() {
  if (g_pics.loaded) return;
  g_pics.loaded = true;
  g_pics.box_clear = dv::load_picture("UI\\DCHECK1.PCX", true, false);
  g_pics.box_set = dv::load_picture("UI\\DCHECK2.PCX", true, false);
  g_pics.banner = dv::load_picture("UI\\DCTRL_IC.PCX", true, false);
}

void blit_whole(int x, int y, const dv::Bitmap& b) {
  if (b) BlitBitmap(x, y, b, 0, 0, b.width(), b.height());
}

// A player's line: "NAME 49" without a realm, else "NAME 43 REGENT44 REALM"
// with the realm's banner before it; the realm, or -1.
std::string player_line(uint32_t id, const char* name, int* realm_out) {
  MultiPlayer& mp = theMultiPlayer();
  const std::string plain = PlainNetText(name, 19);
  const int r = mp.RealmOfPlayer(id);
  char line[240];
  // Realm 0 and numbers past the table count as no realm, which also keeps the realm[r] lookup
  // below within its range.
  if (r <= 0 || r >= NET_REALM_COUNT) {
    std::snprintf(line, sizeof line, "%s %s", plain.c_str(), text(49));
    *realm_out = -1;
  } else {
    const std::string regent = RegentName(static_cast<int>(realm[r].regent()));
    const char* realm_name = RealmNameText(r);
    std::snprintf(line, sizeof line, "%s %s %s%s %s", plain.c_str(), text(43), regent.c_str(), text(44),
                  realm_name ? realm_name : "");
    *realm_out = r;
  }
  return line;
}

void draw_player_line(int x, int y, uint32_t id, const char* name, int colour) {
  int r = -1;
  const std::string line = player_line(id, name, &r);
  if (r > 0) {
    load_pictures();
    // The remap tints the banner for the realm and wraps after 35, so realm 36 gets the same as
    // realm 1. It is cleared right after the banner, before the text is drawn.
    SetColourRemap(r % 35);
    blit_whole(x - 15, y, g_pics.banner);
    ClearColourRemap();
  }
  SetFont(2);
  PrintText(x, y, line.c_str(), colour);
}

// ---- chat options ----

intptr_t toggle_send_to(intptr_t i, intptr_t) {
  ToggleChatFlag(0, static_cast<int>(i));
  return 0;
}
intptr_t toggle_hear_from(intptr_t i, intptr_t) {
  ToggleChatFlag(1, static_cast<int>(i));
  return 0;
}

// Finds the regions by their handlers, so both columns go at once. ChatOptionsOpened also calls it
// before adding its own, so that opening twice does not leave two sets; a doubled box would toggle
// twice on one click.
void remove_box_regions() {
  del_regions(toggle_send_to, -1);
  del_regions(toggle_hear_from, -1);
}

// Copies the panel's flags to the network game. Entry 0 stands for everyone and entry i for the
// player in slot i - 1.
void write_flags() {
  MultiPlayer& mp = theMultiPlayer();
  for (int i = 0; i < 9; ++i) {
    mp.SetChatSendTo(i, st().chat_send_to[i]);
    mp.SetChatHearFrom(i, st().chat_hear_from[i]);
  }
}

// ---- the request panel ----

intptr_t request_answer(intptr_t id_word, intptr_t yes) {
  // One answer for each request: a second press is ignored while the panel waits for the decision.
  if (st().request_answered) return 0;
  flash(MENU_DIALOG2, static_cast<int>(id_word & 0xFFFF));
  MultiPlayer& mp = theMultiPlayer();
  const int32_t values[4] = {yes ? 1 : 0, 0, 0, 0};
  mp.SendAnswer(1, values);
  st().request_answered = true;
  mp.ClearRequest(0);
  // Both buttons lose their text and handler, but the dialog stays open. PaintRequestPanel shows
  // the waiting text and closes it when the decision is in.
  for (int id : {2, 3}) {
    SetItemText(MENU_DIALOG2, id, -1, COLOUR_OTHER);
    SetItemHandlerLive(MENU_DIALOG2, id, nullptr, 0, 0);
    SetItemPressed(MENU_DIALOG2, id, 0);
  }
  return 0;
}

// ---- leaving ----

intptr_t leave_answer(intptr_t id_word, intptr_t yes) {
  // The dialog is closed for either answer and before Finalize, so the leave question is gone by
  // the time the next screen opens.
  flash(MENU_DIALOG2, static_cast<int>(id_word & 0xFFFF));
  set_frame_paint(MENU_DIALOG2, nullptr);
  CloseMenu(MENU_DIALOG2);
  if (!yes) return 0;
  // Held only around Finalize, so that ShowGameEndedNotice stays silent for a player who chose to
  // leave but works again for later games.
  st().quiet_leave = true;
  theMultiPlayer().Finalize(1);
  st().quiet_leave = false;
  if (st().leave_then_load)
    LoadGameEntry(0, 0);
  else
    DomainNewGame(0);
  return 0;
}

intptr_t paint_leave(intptr_t, intptr_t) {
  int x, y, w, h;
  frame_of(MENU_DIALOG2, &x, &y, &w, &h);
  SetFont(3);
  PrintTextCentred(x + w / 2, y + h / 3, text(53), COLOUR_DIALOG_TEXT);
  return 0;
}

// ---- the game-ended notice ----

intptr_t ended_ok(intptr_t id_word, intptr_t) {
  flash(MENU_DIALOG1, static_cast<int>(id_word & 0xFFFF));
  set_frame_paint(MENU_DIALOG1, nullptr);
  CloseMenu(MENU_DIALOG1);
  return 0;
}

intptr_t paint_ended(intptr_t, intptr_t) {
  int x, y, w, h;
  frame_of(MENU_DIALOG1, &x, &y, &w, &h);
  SetFont(3);
  PrintTextCentred(x + w / 2, y + h / 3 + 1, text(4528), COLOUR_DIALOG_TEXT);
  PrintTextCentred(x + w / 2, y + h / 3 + 21, text(4558), COLOUR_DIALOG_TEXT);
  return 0;
}

}  // namespace

// Fills the panel's copy of the flags even without a network game; only the clickable boxes need
// one. Item i + 2 belongs to entry i, so item 2 is everyone and item 3 is slot 0.
void ChatOptionsOpened() {
  MultiPlayer& mp = theMultiPlayer();
  for (int i = 0; i < 9; ++i) {
    st().chat_send_to[i] = mp.ChatSendTo(i);
    st().chat_hear_from[i] = mp.ChatHearFrom(i);
  }
  if (!network()) return;
  remove_box_regions();
  for (int i = 0; i < 9; ++i) {
    int x = 0, y = 0;
    // A nonzero result means the menu gives no position for this item, so it gets no boxes.
    if (GetItemPos(MENU_CHAT_OPTIONS_NET, i + 2, &x, &y) != 0) continue;
    // The offsets of 50 and 30 to the left must match those in PaintChatOptionRows, or clicks
    // would miss the drawn boxes.
    add_region(x - 50, y, 10, 12, 0, toggle_send_to, i, 0, -1, 21);
    add_region(x - 30, y, 10, 12, 0, toggle_hear_from, i, 0, -1, 21);
  }
}

// The regions were added by hand in ChatOptionsOpened, so they are taken away by hand here.
void ChatOptionsClosing() { remove_box_regions(); }

// ToggleChatFlag has already passed on each change, so this writes the same copy once more.
void ChatOptionsConfirmed() {
  if (network()) write_flags();
}

// Column 0 is who is sent to, any other column who is heard. An entry outside 0 to 8 reads as
// unset.
int ChatPanelFlag(int column, int i) {
  if (i < 0 || i > 8) return 0;
  return column == 0 ? st().chat_send_to[i] : st().chat_hear_from[i];
}

// Keeps entry 0 in step with the others. With players in slots 0 and 2 and all boxes set, a click
// on entry 3 clears it and entry 0; a second click sets entry 3 again, the check finds entries 1
// and 3 set, and entry 0 comes back.
void ToggleChatFlag(int column, int i) {
  if (!network() || i < 0 || i > 8) return;
  int* a = column == 0 ? st().chat_send_to : st().chat_hear_from;
  // A click on the everyone box only ever sets: it fills the whole column, and clicking it again
  // does not clear it.
  if (i == 0) {
    for (int k = 0; k < 9; ++k) a[k] = 1;
  } else {
    // A box of an empty slot changes nothing.
    if (slot_id(i - 1) == NO_PLAYER_ID) return;
    a[i] ^= 1;
    if (!a[i]) a[0] = 0;
  }
  bool all = true;
  // Only occupied slots are asked, so a cleared flag of an empty slot does not keep the everyone
  // box off.
  for (int s = 0; s < MAX_SLOTS; ++s)
    if (slot_id(s) != NO_PLAYER_ID && !a[s + 1]) all = false;
  if (all) a[0] = 1;
  write_flags();
}

void PaintChatOptionRows(int menu) {
  if (!network()) return;
  MultiPlayer& mp = theMultiPlayer();
  load_pictures();
  // These remember where the last row was, for the column names below. last_y changes only for a
  // row that is drawn, while x follows each item found.
  int last_y = 0, x = 0;
  // Row 2 is the everyone line; row 3 is slot 0 and entry 1, and so on to row 9, which is slot 6
  // and entry 7. Rows of empty slots are left blank, without closing the gap.
  for (int row = 2; row <= 9; ++row) {
    int ix = 0, iy = 0;
    if (GetItemPos(menu, row, &ix, &iy) != 0) continue;
    x = ix;
    const int entry = row - 2;
    const int s = row - 3;
    if (row > 2 && slot_id(s) == NO_PLAYER_ID) continue;
    blit_whole(ix - 50, iy, st().chat_send_to[entry] ? g_pics.box_set : g_pics.box_clear);
    blit_whole(ix - 30, iy, st().chat_hear_from[entry] ? g_pics.box_set : g_pics.box_clear);
    if (row == 2) {
      SetFont(2);
      PrintText(ix, iy, text(42), COLOUR_HEADING);
    } else {
      draw_player_line(ix, iy, slot_id(s), mp.Transport().SlotName(s), COLOUR_HEADING);
    }
    last_y = iy;
  }
  // Still 0 when no row was drawn, so there is nothing to put the column names under.
  if (last_y == 0) return;
  SetFont(1);
  // The columns' names, slanted: each starts under its column's boxes and
  // runs down to the right, ending on the line below the last row.
  PrintTextF(x - 30, last_y + 25, COLOUR_HEADING, "^A^L%s", text(4533));
  PrintTextF(x, last_y + 25, COLOUR_HEADING, "^A^L%s", text(4534));
}

// ---- the roster ----

void ShowPlayerRoster() {
  const int m = MENU_ROSTER;
  set_frame_paint(m, PaintPlayerRoster);
  // The items carry no text (-1) and no handler; they only mark places 16 pixels apart, and
  // PaintPlayerRoster writes the lines there.
  for (int i = 1; i <= 7; ++i) put_item(m, i, text_item(i, 30, 100 + 16 * (i - 1), 440, 15, -1, 77, nullptr, 0, 0));
  open_menu(m);
}

// The item is the slot number plus 1, so a player keeps the same row when another slot empties:
// slots 0 and 2 give rows 1 and 3.
std::vector<RosterRow> PlayerRosterRows() {
  MultiPlayer& mp = theMultiPlayer();
  std::vector<RosterRow> rows;
  for (int s = 0; s < MAX_SLOTS; ++s) {
    if (slot_id(s) == NO_PLAYER_ID) continue;
    int r = -1;
    rows.push_back({s + 1, player_line(slot_id(s), mp.Transport().SlotName(s), &r)});
  }
  return rows;
}

intptr_t PaintPlayerRoster(intptr_t, intptr_t) {
  MultiPlayer& mp = theMultiPlayer();
  const int m = MENU_ROSTER;
  // The roster has no button of its own, so the paint closes it once each player has a realm or
  // the network game is over.
  if (!network() || mp.AllPlayersHaveRealms()) {
    // The realm choice goes on to the game (or back, without a game).
    set_frame_paint(m, nullptr);
    CloseMenu(m);
    return 0;
  }
  int x, y, w, h;
  frame_of(m, &x, &y, &w, &h);
  SetFont(13);
  PrintTextF(x + 73, y + 23, 0, "^N%s", text(40));
  // The other players, each in its slot's row; the rows go on down the
  // panel past the last item.
  SetFont(2);
  for (const RosterRow& row : PlayerRosterRows()) {
    // A starting position is worked out first for rows without an item: row 8 comes to y + 212,
    // which is 16 below row 7 at y + 196.
    int ix = x + 30, iy = y + 100 + 16 * (row.item - 1);
    GetItemPos(m, row.item, &ix, &iy);
    PrintText(ix, iy, row.line.c_str(), COLOUR_ROSTER);
  }
  return 0;
}

// ---- the realm request ----

void OpenRequestPanel() {
  // Stays set until PaintRequestPanel closes the dialog, so a repeated call cannot wipe an answer
  // already given.
  if (st().request_open) return;
  st().request_open = true;
  st().request_answered = false;
  SetItemText(MENU_DIALOG2, 1, -1, COLOUR_DIALOG_TEXT);
  set_frame_paint(MENU_DIALOG2, PaintRequestPanel);
  SetItemText(MENU_DIALOG2, 2, 23, COLOUR_OTHER);
  // The 1 here and the 0 below reach request_answer as its yes argument.
  SetItemHandler(MENU_DIALOG2, 2, request_answer, 1, 'Y');
  SetItemText(MENU_DIALOG2, 3, 24, COLOUR_OTHER);
  SetItemHandler(MENU_DIALOG2, 3, request_answer, 0, 'N');
  SetItemPressed(MENU_DIALOG2, 2, 0);
  SetItemPressed(MENU_DIALOG2, 3, 0);
  open_menu(MENU_DIALOG2);
}

// Works in two stages. Before the answer it names the realm that asks; after it, it shows the
// waiting text and looks at each paint for the decision.
intptr_t PaintRequestPanel(intptr_t, intptr_t) {
  MultiPlayer& mp = theMultiPlayer();
  int x, y, w, h;
  frame_of(MENU_DIALOG2, &x, &y, &w, &h);
  SetFont(3);
  if (st().request_answered) {
    PrintTextCentred(x + w / 2, y + h / 3, text(38), COLOUR_DIALOG_TEXT);
    MultiPlayer::RealmRequest& rq = mp.Request();
    // The end of the network game also closes the panel, as no decision can be waited for then.
    if (rq.decision_kind != 0 || !network()) {
      // Read before the request is cleared, because rq refers to the live request and not to a
      // copy. Only a decision that has arrived with a nonzero first value leads on to the site
      // list.
      const bool go = rq.decision_kind != 0 && rq.decision[0] != 0;
      set_frame_paint(MENU_DIALOG2, nullptr);
      CloseMenu(MENU_DIALOG2);
      // Both flags are reset before going on, so the next request can open the panel again.
      st().request_open = false;
      st().request_answered = false;
      if (go)
        EnterAdventureSiteList();
      else
        mp.ClearRequest(0);
    }
    return 0;
  }
  const int r = mp.RealmOfPlayer(mp.Request().requester);
  // A requester without a valid realm gets an empty name, so no null pointer reaches snprintf.
  const char* name = r > 0 && r < NET_REALM_COUNT ? RealmNameText(r) : nullptr;
  char line[200];
  std::snprintf(line, sizeof line, "%s %s", name ? name : "", text(39));
  PrintTextCentred(x + w / 2, y + h / 3, line, COLOUR_DIALOG_TEXT);
  return 0;
}

// ---- leaving and the end ----

void OpenLeaveGamePanel(bool then_load) {
  // Kept in st() because the answer comes later, through leave_answer, which reads it to choose
  // between loading a game and starting a new one.
  st().leave_then_load = then_load;
  // The host's lobby and the realm request use this same dialog, so its texts, handlers and
  // pressed states are all set anew.
  SetItemText(MENU_DIALOG2, 1, -1, COLOUR_DIALOG_TEXT);
  set_frame_paint(MENU_DIALOG2, paint_leave);
  SetItemText(MENU_DIALOG2, 2, 23, COLOUR_OTHER);
  SetItemHandler(MENU_DIALOG2, 2, leave_answer, 1, 'Y');
  SetItemText(MENU_DIALOG2, 3, 24, COLOUR_OTHER);
  SetItemHandler(MENU_DIALOG2, 3, leave_answer, 0, 'N');
  SetItemPressed(MENU_DIALOG2, 2, 0);
  SetItemPressed(MENU_DIALOG2, 3, 0);
  open_menu(MENU_DIALOG2);
}

void ShowGameEndedNotice() {
  // The places that leave by the player's own choice set quiet_leave around Finalize; in that case
  // there is nothing to announce.
  if (st().quiet_leave) return;
  // The join lobby and the join wait panel use this dialog too, so one still open is closed before
  // its items are rewritten for the notice.
  close_if_open(MENU_DIALOG1);
  SetItemText(MENU_DIALOG1, 1, -1, COLOUR_DIALOG_TEXT);
  set_frame_paint(MENU_DIALOG1, paint_ended);
  SetItemText(MENU_DIALOG1, 2, 25, COLOUR_OTHER);
  SetItemHandler(MENU_DIALOG1, 2, ended_ok, 0, 'O');
  SetItemPressed(MENU_DIALOG1, 2, 0);
  open_menu(MENU_DIALOG1);
}

// ---- the hook-up ----

void InstallMultiPlayerScreens() {
  // Hands the screens over as callbacks, so the code behind the hooks need not name these
  // functions. Run this before a network game, or the chat rows, the leave panel and the ended
  // notice would not be reached through them.
  NetworkScreenHooks& h = network_screen_hooks();
  h.open_multiplayer_menu = [] { return OpenMultiPlayerMenu(0, 0); };
  h.open_leave_game_panel = [](bool then_load) { OpenLeaveGamePanel(then_load); };
  ChatOptionsNetworkHooks& c = chat_options_network();
  c.opened = ChatOptionsOpened;
  c.closing = ChatOptionsClosing;
  c.confirmed = ChatOptionsConfirmed;
  c.paint_rows = PaintChatOptionRows;
  // Because the notice is called from here, code that ends a game on purpose has to set
  // quiet_leave before Finalize and clear it afterwards.
  theMultiPlayer().on_game_ended = ShowGameEndedNotice;
}

// The connection screens: menu 61 (how to connect), 62 (the player's name
// and the provider), 63 (the sessions found) and 64 (hosting a session).
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "frontend/main_menu.h"
#include "frontend/message_panel.h"
#include "frontend/menu_table.h"
#include "frontend/text_entry.h"
#include "frontend/tutorial_menu.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "host/host.h"
#include "net/mp_screens.h"
#include "net/mp_screens_internal.h"
#include "net/multiplayer.h"
#include "platform/input.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/services/domain_screen.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/menu.h"
#include "ui/draw.h"
#include "ui/panels.h"
#include "ui/text.h"

// Handed to posix_spawnp, so that the started program gets the game's own environment.
extern char** environ;

namespace mpscreens {

// A missing string, or one that begins with "~", comes back as "" and never as null, so the result
// can go straight into a "%s".
const char* text(int id) {
  const char* t = GetString(id);
  return t && t[0] != '~' ? t : "";
}

void close_if_open(int menu) {
  if (IsMenuOpen(menu)) CloseMenu(menu);
}

// A menu that is open and not closing stays as it is. One already marked as closing is closed
// first, so that it opens afresh instead of vanishing under the player.
void open_menu(int menu) {
  if (IsMenuOpen(menu)) {
    if (MenuClosingMark(menu) == 0) return;
    CloseMenu(menu);
  }
  OpenMenu(menu);
}

// The index is the place in the menu's item table, not the item's id: in the host menu place 2
// holds id 90. A place outside the table is ignored.
void put_item(int menu, int index, const MenuItem& it) {
  MenuDesc* d = menu_desc(menu);
  if (!d || !d->items || index < 0 || index >= d->count) return;
  d->items[index] = it;
}

// A negative text id marks the item as having no text of its own. Such rows only give a position
// and a clickable area, and the menu's painter draws the words there.
MenuItem text_item(int id, int x, int y, int w, int h, int text_id, int colour, RegionHandler handler, intptr_t data,
                   uint32_t flags) {
  MenuItem it{};
  it.id = id;
  it.kind = ITEM_TEXT;
  it.flags = flags | (text_id < 0 ? MF_NO_TEXT : 0);
  it.text = text_id;
  it.text_colour = colour;
  it.alt_colour = COLOUR_CHOSEN;
  it.x = x;
  it.y = y;
  it.width = w;
  it.height = h;
  it.handler = handler;
  it.data = data;
  it.tooltip = -1;
  return it;
}

MenuItem button_item(int id, int x, int y, int text_id, int key, RegionHandler handler, const char* up,
                     const char* down, intptr_t data) {
  return PictureButton(id, text_id, up, down, x, y, 84, 28, key, handler, data,
                       {COLOUR_OTHER, COLOUR_CHOSEN, text_id < 0 ? MF_NO_TEXT : 0u});
}

// An item without place or size, there only to tie a key to a handler.
MenuItem key_item(int id, int key, RegionHandler handler, intptr_t data) {
  MenuItem it{};
  it.id = id;
  it.kind = ITEM_TEXT;
  it.flags = MF_NO_TEXT;
  it.text = -1;
  it.key = key;
  it.handler = handler;
  it.data = data;
  it.tooltip = -1;
  return it;
}

// Item 0 is the menu's frame, and its handler serves as the painter. A null handler takes the
// painter away, which matters for the two dialog menus because they are used for different
// questions.
void set_frame_paint(int menu, RegionHandler paint) {
  if (MenuItem* f = find_item(menu, 0)) f->handler = paint;
}

void frame_of(int menu, int* x, int* y, int* w, int* h) {
  *x = *y = *w = *h = 0;
  GetItemPos(menu, 0, x, y);
  GetItemSize(menu, 0, w, h);
}

void flash(int menu, int id) { FlashMenuItem(menu, id, true); }

// The name buffer's text without its cursor cell.
std::string typed_name(const char* buffer) {
  // The last character is the cursor cell and goes whatever it is, then blanks at both ends go: "
  // Anna _" gives "Anna". This is why fill_name and restore_cursor_cell make sure that a cell is
  // there; without it the last letter would be lost.
  std::string s(buffer, strnlen(buffer, MP_NAME_BUFFER));
  if (!s.empty()) s.pop_back();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// Puts a name into the buffer with a blank cursor cell after it.
void fill_name(char* buffer, const char* name) {
  // Clears two bytes more than MP_NAME_BUFFER, so the buffer must be at least that long. The name
  // is cut to MP_NAME_BUFFER - 2 characters, which leaves room for the cursor cell and a zero.
  std::memset(buffer, 0, MP_NAME_BUFFER + 2);
  const size_t n = std::min<size_t>(strnlen(name, MP_NAME_BUFFER), MP_NAME_BUFFER - 2);
  std::memcpy(buffer, name, n);
  buffer[n] = ' ';
}

// After Enter the buffer lost its cursor cell: a blank one comes back
// unless the text already ends in a blank or "_".
void restore_cursor_cell(char* buffer) {
  const size_t n = strnlen(buffer, MP_NAME_BUFFER);
  if (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '_')) return;
  if (n + 1 < MP_NAME_BUFFER) {
    buffer[n] = ' ';
    buffer[n + 1] = 0;
  }
}

void print_plain(int x, int y, const std::string& s, int colour) {
  // Names from other machines may hold "^", which starts a formatting code in drawn text (the
  // titles use "^N"), so they are made plain first.
  const std::string p = PlainNetText(s.c_str(), s.size());
  PrintText(x, y, p.c_str(), colour);
}

// Draws the label and the text being typed on one line within the frame. With a frame at x 100 of
// width 300 and the item at 161, the room is 200 + 300 - 322 = 178, which ends the line at 339, 61
// short of the right edge as it starts 61 after the left.
void print_typed_line(int menu, int item, const char* label, const char* buffer, int colour) {
  int x, y, w, h, ix = 0, iy = 0;
  frame_of(menu, &x, &y, &w, &h);
  if (GetItemPos(menu, item, &ix, &iy) != 0) return;
  // As far from the frame's right edge as the line starts from its left.
  const int room = 2 * x + w - 2 * ix;
  const std::string head = PlainNetText(label, std::strlen(label)) + " ";
  std::string typed = PlainNetText(buffer, std::strlen(buffer));
  std::string line = head + typed + " ";
  // Too long a text loses characters at its front, so the end with the cursor stays in view. The
  // loop stops at one character, so it ends even when the label alone is too wide.
  while (TextWidth(line.c_str()) > room && typed.size() > 1) {
    typed.erase(0, 1);
    line = head + ".." + typed + " ";
  }
  PrintText(ix, iy, line.c_str(), colour);
}

}  // namespace mpscreens

using namespace mpscreens;

// ---- plain text ----

std::string PlainNetText(const char* s, size_t max_bytes) {
  // Each byte gives one byte, so the length stays the same up to the first zero or max_bytes.
  // Bytes above 127 pass unchanged; null gives an empty text.
  std::string out;
  if (!s) return out;
  for (size_t i = 0; i < max_bytes && s[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    out += c == '^' || c < 32 || c == 127 ? ' ' : static_cast<char>(c);
  }
  return out;
}

std::string SessionListLabel(const char (&raw)[32]) {
  // The field may fill all 32 bytes without a zero at its end, so each step here works with the
  // counted length.
  const size_t n = strnlen(raw, sizeof raw);
  // Byte 134 parts the session's name from the version text after it. A name without that byte is
  // shown whole, with no version check.
  const char* cut = static_cast<const char*>(std::memchr(raw, 134, n));
  if (!cut) return std::string(raw, n);
  std::string name(raw, static_cast<size_t>(cut - raw));
  // The version: only the bytes after the separator within the 32.
  const std::string after(cut + 1, static_cast<size_t>(raw + n - (cut + 1)));
  char* end = nullptr;
  const double v = std::strtod(after.c_str(), &end);
  const bool read = end && end != after.c_str();
  // The versions are compared with a tolerance, since one comes from decimal text. A different or
  // unreadable version only adds the mark to the label; the row can still be selected.
  if (!read || std::fabs(v - GAME_VERSION) > 0.001) name += " - N/A";
  return name;
}

// Takes the first line that starts with a web scheme, with or without "URL=" before it, as link
// files write it. Blanks around the line and a carriage return at its end are dropped first.
std::string WebLinkAddress(const std::string& file_text) {
  std::istringstream in(file_text);
  std::string line, found;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    line.erase(0, at);
    if (line.size() > 4 && (line.compare(0, 4, "URL=") == 0 || line.compare(0, 4, "url=") == 0))
      line.erase(0, 4);
    if (line.rfind("http://", 0) == 0 || line.rfind("https://", 0) == 0) {
      found = line;
      break;
    }
  }
  // Only the line found is judged: when it is too long, has nothing after the scheme or holds a
  // blank, a control or a non-ASCII byte, the result is empty and no later line is tried.
  if (found.size() > 1024) return "";
  const size_t scheme = found.find("://");
  if (found.empty() || found.size() <= scheme + 3) return "";
  for (unsigned char c : found)
    if (c <= 32 || c >= 127) return "";
  return found;
}

// ---- state ----

MpScreenState& mp_screens() {
  // One state shared by all these screens, built at the first call. The menus pass little to each
  // other directly: the typed name, the choices and the search's progress all live here.
  static MpScreenState s;
  return s;
}

namespace {

bool web_link_usable() { return !st().web_address.empty(); }

void read_web_link() {
  // Cleared before the file is opened, so that a missing file leaves no address from an earlier
  // reading.
  st().web_address.clear();
  FILE* f = dv::game_fopen(WEB_LINK_FILE, "rb");
  if (!f) return;
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  st().web_address = WebLinkAddress(text);
}

// ---- menu 61 ----

intptr_t connection_choice(intptr_t, intptr_t data);
intptr_t connection_cancel(intptr_t id_word, intptr_t);

// The items' ids are one above the choices: choice 0 is the row with id 1.
void colour_connection_rows() {
  for (int i = 0; i < 3; ++i)
    SetItemTextColour(MENU_CONNECTION, i + 1, i == st().connection_choice ? COLOUR_CHOSEN : COLOUR_OTHER);
}

// The data of each row is the choice that MultiPlayerMenuConfirm later switches on: 0 the online
// service, 1 the network, 2 the web page. The Escape item carries data 1, by which the cancel
// handler tells it from the button.
void layout_connection_menu() {
  const int m = MENU_CONNECTION;
  set_frame_paint(m, PaintConnectionMenu);
  put_item(m, 1, text_item(1, 63, 103, 200, 15, 62, COLOUR_OTHER, connection_choice, 0, MF_TEXT_CORNER));
  put_item(m, 2, text_item(2, 63, 120, 200, 15, 63, COLOUR_OTHER, connection_choice, 1, MF_TEXT_CORNER));
  put_item(m, 3, text_item(3, 63, 137, 200, 15, 64, COLOUR_OTHER, connection_choice, 2, MF_TEXT_CORNER));
  put_item(m, 4, button_item(10, 73, 164, 27, 'C', connection_cancel, "UI\\MLTBTNCA.PCX", "UI\\MLTBTNCB.PCX", 0));
  put_item(m, 5, button_item(11, 157, 164, 28, 'D', MultiPlayerMenuConfirm, "UI\\MLTBTNXA.PCX", "UI\\MLTBTNXB.PCX", 0));
  put_item(m, 6, key_item(12, VK_ESCAPE, connection_cancel, 1));
  colour_connection_rows();
}

intptr_t connection_choice(intptr_t, intptr_t data) {
  if (data < 0 || data > 2) return 0;
  st().connection_choice = static_cast<int>(data);
  colour_connection_rows();
  return 0;
}

intptr_t connection_cancel(intptr_t id_word, intptr_t esc) {
  // Escape has no button on the screen, so only a click flashes one.
  if (!esc) flash(MENU_CONNECTION, static_cast<int>(id_word & 0xFFFF));
  // The mark is up only around Finalize, so a later end of a session is not taken for this quiet
  // one.
  st().quiet_leave = true;
  theMultiPlayer().Finalize(0);
  st().quiet_leave = false;
  CloseMenu(MENU_CONNECTION);
  ShowMainPanel(1, 0);
  return 0;
}

void open_connection_menu() {
  // The link file is read anew at each opening from the main panel or after a game is ended, and
  // open_web_page uses what was found here.
  read_web_link();
  // The menu opens on the online service.
  st().connection_choice = 0;
  layout_connection_menu();
  open_menu(MENU_CONNECTION);
}

// The game under way ends before the connection menu opens.
void leave_for_realm_map() {
  ShowMainPanel(0, 0);
  st().quiet_leave = true;
  theMultiPlayer().Finalize(1);
  st().quiet_leave = false;
  for (int m : {44, 45, 58}) close_if_open(m);
  RedrawPanels();
  DrawMenus();
  // Set only when the player agreed to end a game (under_way_answer). OpenMultiPlayerMenu clears
  // it first, so without a game under way the domain turn is not set up again.
  if (st().ended_game) {
    DomainScreen& ds = domain_screen();
    iGameType = GAME_TYPE_NORMAL;
    // Taken down when it is up, then brought up again.
    if (ds.DomainMapUp()) ds.InitDomainTurn(0);
    iDomainPhase = DOMAIN_PHASE_OUTSIDE;
    ds.InitDomainTurn(0);
    ds.SetDomainRedraw();
  }
  iSelectedUnit = -1;
  // No adventure is being chosen: the home realm's ruler acts again.
  ActingCharacterState = 0;
  // The home realm indexes the realm table, so a number outside 1..MATRIX_COLUMNS - 1 gives regent
  // 0 instead of a read past the table.
  ActingRegent = HomeRealm >= 1 && HomeRealm < MATRIX_COLUMNS ? static_cast<int32_t>(realm[HomeRealm].regent()) : 0;
  fTutorialGame = 0;
  fBattleTutorial = 0;
}

// Answers the question that OpenMultiPlayerMenu asks during a game: data 1 ends the game and goes
// on to the connection menu, data 0 just closes the dialog.
intptr_t under_way_answer(intptr_t id_word, intptr_t yes) {
  flash(MENU_DIALOG2, static_cast<int>(id_word & 0xFFFF));
  set_frame_paint(MENU_DIALOG2, nullptr);
  CloseMenu(MENU_DIALOG2);
  if (!yes) return 0;
  fGameInProgress = 0;
  // Must be set before leave_for_realm_map, which reads it to decide whether the domain turn is
  // set up again.
  st().ended_game = true;
  leave_for_realm_map();
  open_connection_menu();
  return 0;
}

// ---- the web page ----

intptr_t web_notice_close(intptr_t id_word, intptr_t);

intptr_t paint_web_notice(intptr_t, intptr_t) {
  int x, y, w, h;
  frame_of(MENU_DIALOG1, &x, &y, &w, &h);
  SetFont(3);
  PrintTextCentred(x + w / 2, y + h / 3 + 1, text(4555), COLOUR_DIALOG_TEXT);
  // The painter is also the notice's clock, so the notice closes itself while it is being drawn.
  // The signed difference stays right when the tick count wraps: at 0xFFFFFFF0 with a deadline of
  // 5 it is -21, so the notice still waits.
  if (st().web_deadline != 0 && static_cast<int32_t>(host::backend().tick_count() - st().web_deadline) >= 0)
    web_notice_close(0, 0);
  return 0;
}

// Reached from the button and, with id 0, from the painter when the time is up; only the button is
// flashed. The deadline and the painter go first, so that the dialog's next use does not inherit
// them.
intptr_t web_notice_close(intptr_t id_word, intptr_t) {
  if (id_word) flash(MENU_DIALOG1, static_cast<int>(id_word & 0xFFFF));
  st().web_deadline = 0;
  set_frame_paint(MENU_DIALOG1, nullptr);
  CloseMenu(MENU_DIALOG1);
  ShowMainPanel(1, 0);
  return 0;
}

bool open_in_browser(const std::string& address) {
  // When open_address is set it takes the address in place of the browser, and its result is the
  // answer.
  if (st().open_address) return st().open_address(address);
  if (host::is_headless()) {
    LogLineF("Web page: %s (not opened without a window)", address.c_str());
    return true;
  }
  // The address goes to xdg-open as one argument: no shell reads it.
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  pid_t pid = 0;
  // The name is looked up on the PATH. A non-zero return means that nothing was started, so there
  // is no child to wait for. The cast only fits the call's older signature; the strings are not
  // changed.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    LogLineF("Web page: xdg-open could not be started for %s", address.c_str());
    return false;
  }
  // xdg-open hands the address on and ends; a thread of its own collects
  // it, so that the game goes on at once and leaves no zombie behind.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  LogLineF("Web page: %s", address.c_str());
  return true;
}

void open_web_page() {
  // The browser comes up over the game: a full screen is left first.
  if (iDisplayMode == 1) set_exclusive_mode(0);
  // Only a web address read from the link file is handed on; without one
  // the notice shows all the same.
  if (web_link_usable())
    open_in_browser(st().web_address);
  else
    LogLineF("Web page: \"%s\" holds no web address", WEB_LINK_FILE);
  CloseMenu(MENU_CONNECTION);
  // The dialog's own text is switched off because paint_web_notice draws the words.
  SetItemText(MENU_DIALOG1, 1, -1, 1);
  set_frame_paint(MENU_DIALOG1, paint_web_notice);
  SetItemText(MENU_DIALOG1, 2, 25, COLOUR_OTHER);
  SetItemHandler(MENU_DIALOG1, 2, web_notice_close, 0, 'O');
  SetItemPressed(MENU_DIALOG1, 2, 0);
  st().web_deadline = host::backend().tick_count() + WEB_LINK_MS;
  // 0 stands for no deadline, so a sum that wraps to exactly 0 is moved on by one millisecond.
  if (st().web_deadline == 0) st().web_deadline = 1;
  open_menu(MENU_DIALOG1);
}

// ---- menu 62 ----

intptr_t provider_row(intptr_t, intptr_t data);
intptr_t name_join(intptr_t id_word, intptr_t);
intptr_t name_host(intptr_t id_word, intptr_t);
intptr_t name_back(intptr_t id_word, intptr_t);

// Recolours the buttons with ids first to last by whether a name is typed. This is only their
// look: name_join, name_host and host_ok each check the name again.
void grey_name_buttons(int menu, int first, int last) {
  const bool empty = typed_name(st().name).empty();
  for (int id = first; id <= last; ++id) SetItemTextColour(menu, id, empty ? COLOUR_GREYED : COLOUR_OTHER);
}

std::string provider_name_at(int n) {
  struct Names {
    std::string v[3];
  } names;
  // The callback captures nothing, so that it can be passed as a plain function; the names travel
  // through the data pointer. Providers past the third are skipped, since the menu has three rows.
  auto cb = [](void* data, const char* name, int32_t index, int32_t) -> int32_t {
    if (index >= 0 && index < 3) static_cast<Names*>(data)->v[index] = name ? name : "";
    return 1;
  };
  theMultiPlayer().Transport().EnumProviders(cb, &names);
  return n >= 0 && n < 3 ? names.v[n] : std::string();
}

// Rows with ids 2..4 stand for providers 0..2 and carry that number as data. Their text comes from
// PaintPlayerNameMenu. The ids 10 and 11 of Join and Host are the ones that grey_name_buttons
// recolours.
void layout_player_name_menu() {
  const int m = MENU_PLAYER_NAME;
  set_frame_paint(m, PaintPlayerNameMenu);
  put_item(m, 1, text_item(1, 61, 100, 200, 15, -1, COLOUR_CHOSEN, nullptr, 0, 0));
  for (int i = 0; i < 3; ++i)
    put_item(m, 2 + i, text_item(2 + i, 61, 135 + 16 * i, 200, 15, -1, COLOUR_OTHER, provider_row, i, 0));
  put_item(m, 5, button_item(9, 32, 196, 250, 0, name_back, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 6, button_item(10, 116, 196, 4535, 0, name_join, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 7, button_item(11, 200, 196, 4544, 0, name_host, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 8, key_item(99, VK_ESCAPE, name_back, 1));
}

intptr_t provider_row(intptr_t, intptr_t data) {
  // A row without a provider is drawn empty, and a click on it keeps the earlier choice.
  if (provider_name_at(static_cast<int>(data)).empty()) return 0;
  st().provider = static_cast<int>(data);
  return 0;
}

// Join and Host: the name and the provider go to the session.
bool take_name_and_provider() {
  MultiPlayer& mp = theMultiPlayer();
  const std::string name = typed_name(st().name);
  // Cut to the field's size with its closing zero, so at most 20 bytes of the name are kept.
  std::snprintf(mp.Config().player_name, sizeof mp.Config().player_name, "%s", name.c_str());
  mp.Config().provider_index = static_cast<int16_t>(st().provider);
  mp.Transport().SelectProvider(st().provider);
  mp.Config().provider_chosen = 1;
  return true;
}

intptr_t name_join(intptr_t id_word, intptr_t) {
  if (typed_name(st().name).empty()) return 0;
  flash(MENU_PLAYER_NAME, static_cast<int>(id_word & 0xFFFF));
  take_name_and_provider();
  CloseMenu(MENU_PLAYER_NAME);
  // The state is 0 while the menu is laid out and becomes 1 once it is open, which makes
  // PaintSessionList begin a search.
  st().list_state = 0;
  st().selected_session = -1;
  MenuItem* f = find_item(MENU_SESSION_LIST, 0);
  if (f) f->handler = PaintSessionList;
  layout_session_list();
  open_menu(MENU_SESSION_LIST);
  st().list_state = 1;
  return 0;
}

intptr_t name_host(intptr_t id_word, intptr_t) {
  if (typed_name(st().name).empty()) return 0;
  flash(MENU_PLAYER_NAME, static_cast<int>(id_word & 0xFFFF));
  take_name_and_provider();
  CloseMenu(MENU_PLAYER_NAME);
  OpenHostMenu();
  return 0;
}

// Goes back to the connection menu with the earlier choice still marked: unlike
// open_connection_menu, it neither resets the choice nor reads the link file again.
intptr_t name_back(intptr_t id_word, intptr_t esc) {
  if (!esc) flash(MENU_PLAYER_NAME, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_PLAYER_NAME);
  layout_connection_menu();
  open_menu(MENU_CONNECTION);
  return 0;
}

}  // namespace

// ---- menu 63 ----

namespace {
intptr_t session_row(intptr_t, intptr_t data);
intptr_t list_back(intptr_t id_word, intptr_t);
intptr_t list_cancel(intptr_t id_word, intptr_t);
intptr_t list_ok(intptr_t id_word, intptr_t);

// Tells whether a row holds a session that can be used, and gives its label when one is asked for.
// Drawing, selecting and joining all go through this test, so they agree on which rows count.
bool session_entry(int n, std::string* label) {
  const TransferNetworkModule& t = theMultiPlayer().Transport();
  if (n < 0 || n >= t.SessionCount()) return false;
  const char(&raw)[32] = t.Session(n).desc.name;
  // An entry whose first three characters are blanks reads as empty.
  if (strnlen(raw, 32) == 0 || (raw[0] == ' ' && raw[1] == ' ' && raw[2] == ' ')) return false;
  if (label) *label = SessionListLabel(raw);
  return true;
}
}  // namespace

// Rows with ids 2..5 stand for sessions 0..3 and carry that index as data; PaintSessionList draws
// their labels.
void layout_session_list() {
  const int m = MENU_SESSION_LIST;
  set_frame_paint(m, PaintSessionList);
  put_item(m, 1, text_item(1, 61, 100, 200, 15, -1, COLOUR_CHOSEN, nullptr, 0, 0));
  for (int i = 0; i < 4; ++i)
    put_item(m, 2 + i, text_item(2 + i, 61, 130 + 15 * i, 200, 15, -1, COLOUR_OTHER, session_row, i, 0));
  put_item(m, 6, button_item(9, 32, 196, 250, 0, list_back, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 7, button_item(10, 116, 196, 245, 0, list_cancel, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 8, button_item(11, 200, 196, 246, 0, list_ok, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 9, key_item(99, VK_ESCAPE, list_cancel, 1));
}

namespace {

intptr_t session_row(intptr_t, intptr_t data) {
  if (session_entry(static_cast<int>(data), nullptr)) st().selected_session = static_cast<int>(data);
  return 0;
}

// Going back leaves the network prepared, since the name menu leads to joining or hosting again.
// list_cancel is the one that shuts it down.
intptr_t list_back(intptr_t id_word, intptr_t) {
  flash(MENU_SESSION_LIST, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_SESSION_LIST);
  st().list_state = 0;
  OpenPlayerNameMenu();
  return 0;
}

intptr_t list_cancel(intptr_t id_word, intptr_t esc) {
  if (!esc) flash(MENU_SESSION_LIST, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_SESSION_LIST);
  st().list_state = 0;
  st().quiet_leave = true;
  theMultiPlayer().Finalize(0);
  st().quiet_leave = false;
  ShowMainPanel(1, 0);
  return 0;
}

intptr_t list_ok(intptr_t id_word, intptr_t) {
  const int sel = st().selected_session;
  // Checked again although session_row checked it, because a search may have changed the list
  // since the click.
  if (sel < 0 || !session_entry(sel, nullptr)) return 0;
  flash(MENU_SESSION_LIST, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_SESSION_LIST);
  st().list_state = 0;
  MultiPlayer& mp = theMultiPlayer();
  // Copied out of the list entry, so the address stays the same whatever happens to the list while
  // joining.
  const host::NetAddress at = mp.Transport().Session(sel).address;
  if (!mp.JoinAddress(at)) {
    // Back to the list, searched again.
    LogLine("Joining the session failed");
    st().selected_session = -1;
    layout_session_list();
    open_menu(MENU_SESSION_LIST);
    st().list_state = 1;
    return 0;
  }
  // When the session is already full after this player joined, it starts at once and the lobby is
  // skipped; otherwise the lobby waits for more players.
  if (mp.Transport().PollPlayerCount() == SESSION_FULL) {
    mp.StartSession();
    OpenJoinWaitPanel();
  } else {
    OpenJoinLobby();
  }
  return 0;
}

}  // namespace

// ---- menu 64 ----

namespace {
intptr_t host_count(intptr_t, intptr_t data);
intptr_t host_back(intptr_t id_word, intptr_t);
intptr_t host_cancel(intptr_t id_word, intptr_t);
intptr_t host_ok(intptr_t id_word, intptr_t);

// Here the item's id is the number of players itself, 2..8, so no conversion is needed.
void colour_counts() {
  for (int n = 2; n <= 8; ++n)
    SetItemTextColour(MENU_HOST_SESSION, n, n == st().max_players ? COLOUR_CHOSEN : COLOUR_OTHER);
}

void layout_host_menu() {
  const int m = MENU_HOST_SESSION;
  set_frame_paint(m, PaintHostMenu);
  put_item(m, 1, text_item(1, 61, 100, 100, 15, -1, COLOUR_CHOSEN, nullptr, 0, 0));
  // The heading takes an id of its own: ids 2..8 are the counts.
  put_item(m, 2, text_item(90, 60, 130, 200, 15, 69, COLOUR_CHOSEN, nullptr, 0, MF_TEXT_CORNER | MF_FONT2));
  // The places for the counts 2..8, two to a column, read with n - 2. Their texts follow the same
  // number: 4535 + n gives 4537 for two players and 4543 for eight.
  static const int pos[7][2] = {{60, 151}, {60, 167}, {110, 151}, {110, 167}, {160, 151}, {160, 167}, {210, 151}};
  for (int n = 2; n <= 8; ++n)
    put_item(m, 1 + n,
             text_item(n, pos[n - 2][0], pos[n - 2][1], 50, 15, 4535 + n, COLOUR_OTHER, host_count, n,
                       MF_TEXT_CORNER | MF_FONT2));
  put_item(m, 10, button_item(9, 32, 196, 250, 0, host_back, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 11, button_item(10, 116, 196, 245, 0, host_cancel, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 12, button_item(11, 200, 196, 4536, 0, host_ok, "UI\\MLTBTNBA.PCX", "UI\\MLTBTNBB.PCX", 0));
  put_item(m, 13, key_item(99, VK_ESCAPE, host_back, 1));
}

intptr_t host_count(intptr_t, intptr_t data) {
  if (data < 2 || data > 8) return 0;
  st().max_players = static_cast<int>(data);
  colour_counts();
  return 0;
}

// Returns to the name menu with the network still prepared; Escape comes here too, not to
// host_cancel.
intptr_t host_back(intptr_t id_word, intptr_t esc) {
  if (!esc) flash(MENU_HOST_SESSION, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_HOST_SESSION);
  OpenPlayerNameMenu();
  return 0;
}

intptr_t host_cancel(intptr_t id_word, intptr_t) {
  flash(MENU_HOST_SESSION, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_HOST_SESSION);
  st().quiet_leave = true;
  theMultiPlayer().Finalize(0);
  st().quiet_leave = false;
  ShowMainPanel(1, 0);
  return 0;
}

intptr_t host_ok(intptr_t id_word, intptr_t) {
  const std::string name = typed_name(st().name);
  if (name.empty()) return 0;
  flash(MENU_HOST_SESSION, static_cast<int>(id_word & 0xFFFF));
  MultiPlayer& mp = theMultiPlayer();
  // HostSession takes no arguments, so the player limit and the session's name must be in the
  // settings before it is called.
  mp.Config().max_players = static_cast<int16_t>(st().max_players);
  std::snprintf(mp.Config().session_name, sizeof mp.Config().session_name, "%s", name.c_str());
  CloseMenu(MENU_HOST_SESSION);
  if (mp.HostSession()) {
    OpenHostLobby();
    return 0;
  }
  LogLine("Hosting the session failed");
  // A failed start is shut down fully before the network is prepared again, so the name menu does
  // not go on from a half-opened session.
  st().quiet_leave = true;
  mp.Finalize(0);
  st().quiet_leave = false;
  // The network is prepared again for the screens before.
  mp.InitPre(0);
  OpenPlayerNameMenu();
  return 0;
}

}  // namespace

void OpenPlayerNameMenu() {
  MultiPlayer& mp = theMultiPlayer();
  fill_name(st().name, mp.Config().player_name);
  // A stored -1 (none) becomes 0 and a stored 7 becomes 2. When no provider stands at that place,
  // the first one is taken.
  st().provider = std::clamp<int>(mp.Config().provider_index, 0, 2);
  if (provider_name_at(st().provider).empty()) st().provider = 0;
  layout_player_name_menu();
  grey_name_buttons(MENU_PLAYER_NAME, 10, 11);
  // Keys pressed on the menu before would otherwise be typed into the name.
  clear_keys();
  iLastChar = 0;
  open_menu(MENU_PLAYER_NAME);
}

// The typing buffer is the one the player's name was typed in. That name went into the settings in
// take_name_and_provider, so it can be overwritten here, and OpenPlayerNameMenu loads it again on
// the way back.
void OpenHostMenu() {
  MultiPlayer& mp = theMultiPlayer();
  fill_name(st().name, mp.Config().session_name);
  st().max_players = mp.Config().max_players;
  if (st().max_players < 2 || st().max_players > 8) {
    st().max_players = 8;
    mp.Config().max_players = 8;
  }
  layout_host_menu();
  colour_counts();
  grey_name_buttons(MENU_HOST_SESSION, 11, 11);
  clear_keys();
  iLastChar = 0;
  open_menu(MENU_HOST_SESSION);
}

// ---- the entry and the confirmation ----

intptr_t OpenMultiPlayerMenu(intptr_t, intptr_t) {
  // The right button only shows a message panel about the menu and opens nothing.
  if (iMouseButton == 2) {
    ShowMessagePanel(139, 140, 26, nullptr, 0);
    return 0;
  }
  if (!domain_screen().DomainMapUp()) return 0;
  // With a game under way nothing is ended yet: the dialog asks first, and under_way_answer does
  // the rest. Only the direct way below returns 1.
  if (fGameInProgress) {
    SetItemText(MENU_DIALOG2, 1, 127, 1);
    SetItemText(MENU_DIALOG2, 2, 23, COLOUR_OTHER);
    SetItemHandler(MENU_DIALOG2, 2, under_way_answer, 1, 'Y');
    SetItemText(MENU_DIALOG2, 3, 27, COLOUR_OTHER);
    SetItemHandler(MENU_DIALOG2, 3, under_way_answer, 0, 'C');
    SetItemPressed(MENU_DIALOG2, 2, 0);
    SetItemPressed(MENU_DIALOG2, 3, 0);
    set_frame_paint(MENU_DIALOG2, nullptr);
    open_menu(MENU_DIALOG2);
    return 0;
  }
  st().ended_game = false;
  leave_for_realm_map();
  open_connection_menu();
  return 1;
}

intptr_t MultiPlayerMenuConfirm(intptr_t id_word, intptr_t) {
  // A call with id 0 did not come from the button, so nothing is flashed.
  if (id_word) flash(MENU_CONNECTION, 11);
  MultiPlayer& mp = theMultiPlayer();
  switch (st().connection_choice) {
    case 0:
      // No online service here: the preparation fails and the menu stays.
      CloseMenu(MENU_CONNECTION);
      if (!mp.InitPre(1)) {
        layout_connection_menu();
        open_menu(MENU_CONNECTION);
      }
      break;
    case 1:
      // The menu closes only after the network is prepared, so on failure the player stays here
      // and can choose again.
      if (!mp.InitPre(0)) {
        LogLine("The network could not be prepared");
        return 0;
      }
      st().selected_session = -1;
      CloseMenu(MENU_CONNECTION);
      OpenPlayerNameMenu();
      break;
    case 2: open_web_page(); break;
    default: break;
  }
  return 0;
}

// ---- painters ----

intptr_t PaintConnectionMenu(intptr_t, intptr_t) {
  int x, y, w, h;
  frame_of(MENU_CONNECTION, &x, &y, &w, &h);
  SetFont(13);
  char line[120];
  std::snprintf(line, sizeof line, "^N%s", text(54));
  PrintTextCentred(x + w / 2, y + 44, line, COLOUR_CHOSEN);
  return 0;
}

intptr_t PaintPlayerNameMenu(intptr_t, intptr_t) {
  const int m = MENU_PLAYER_NAME;
  int x, y, w, h;
  frame_of(m, &x, &y, &w, &h);
  SetFont(13);
  PrintTextF(x + 73, y + 23, 0, "^N%s", text(54));
  // The painter also takes the typing, so the name changes as frames are drawn. Enter does not
  // leave the menu; it only gets the cursor cell back. The buttons are recoloured after this, so
  // they match the name just typed.
  if (TextEntryLine(m, st().name, MP_NAME_BUFFER, -1, true, ENTRY_CHAT) == ENTRY_DONE) restore_cursor_cell(st().name);
  grey_name_buttons(m, 10, 11);
  SetFont(2);
  print_typed_line(m, 1, text(55), st().name, COLOUR_CHOSEN);
  int ix = 0, iy = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string name = provider_name_at(i);
    if (name.empty() || GetItemPos(m, 2 + i, &ix, &iy) != 0) continue;
    print_plain(ix, iy, name, i == st().provider ? COLOUR_CHOSEN : COLOUR_OTHER);
  }
  return 0;
}

namespace {
// Starts a search by the hook when one is set, else by the transport. A start that fails clears
// the mark at once, so the screen shows the list it has and tries again after the usual wait.
void begin_session_search() {
  st().searching = true;
  if (st().list_sessions) {
    st().list_sessions();
    return;
  }
  if (theMultiPlayer().Transport().StartSessionSearch() != NET_OK) st().searching = false;
}

// Takes the search's answers come in so far; the selection follows its
// game into the new list, or goes when the game is gone.
void step_session_search() {
  if (!st().searching) return;
  TransferNetworkModule& t = theMultiPlayer().Transport();
  const int sel = st().selected_session;
  const bool had = sel >= 0 && sel < t.SessionCount();
  // The address is noted before the step, since the list may be another one afterwards. It
  // identifies the game where its index does not: a game chosen at row 2 that comes back at row 0
  // stays chosen.
  const host::NetAddress chosen = had ? t.Session(sel).address : host::NetAddress{};
  if (st().list_sessions)
    st().searching = st().session_search_step && st().session_search_step();
  else
    st().searching = t.SessionSearchStep();
  // The selection is left alone until the search has ended, and there is nothing to follow when no
  // row was chosen before.
  if (st().searching || !had) return;
  st().selected_session = -1;
  for (int n = 0; n < t.SessionCount(); ++n)
    if (t.Session(n).address == chosen && session_entry(n, nullptr)) st().selected_session = n;
}

// The games found, one a row.
void draw_session_rows(int m) {
  int ix = 0, iy = 0;
  // Every entry a row can select is drawn, the fourth too.
  for (int n = 0; n < 4; ++n) {
    std::string label;
    if (!session_entry(n, &label) || GetItemPos(m, 2 + n, &ix, &iy) != 0) continue;
    print_plain(ix, iy, label, n == st().selected_session ? COLOUR_CHOSEN : COLOUR_OTHER);
  }
}
}  // namespace

// Draws the list and drives the search by list_state: 0 idle, 1 a search is wanted, 2 start it on
// this frame, 3 it runs or its list is on show. After the refresh time 3 goes back to 1, so the
// list renews itself for as long as the menu is painted.
intptr_t PaintSessionList(intptr_t, intptr_t) {
  const int m = MENU_SESSION_LIST;
  int x, y, w, h;
  frame_of(m, &x, &y, &w, &h);
  SetFont(13);
  PrintTextF(x + 73, y + 23, 0, "^N%s", text(66));
  int ix = 0, iy = 0;
  GetItemPos(m, 1, &ix, &iy);
  SetFont(2);
  // The search runs beside the screen: the games found before stay listed
  // and can be chosen meanwhile, and no frame waits for the answers.
  if (st().list_state == 2) {
    st().list_refresh = get_ticks() + SESSION_SEARCH_TICKS;
    begin_session_search();
    st().list_state = 3;
  }
  if (st().list_state == 3 && st().searching) {
    step_session_search();
    // A search that ended past its refresh time (a game clock running ahead
    // of the network's) leaves its list up for the whole wait all the same.
    if (!st().searching && static_cast<int32_t>(get_ticks() - st().list_refresh) > 0)
      st().list_refresh = get_ticks() + SESSION_SEARCH_TICKS;
  }
  const bool searching = st().list_state == 1 || st().searching;
  PrintText(ix, iy, text(searching ? 4132 : 68), COLOUR_CHOSEN);
  if (st().list_state >= 1) draw_session_rows(m);
  if (st().list_state == 1) {
    // State 1 lasts one painted frame, so the "searching" line is drawn once before the next frame
    // starts the search.
    st().list_state = 2;
  } else if (st().list_state == 3 && !st().searching && static_cast<int32_t>(get_ticks() - st().list_refresh) > 0) {
    st().list_state = 1;
  }
  return 0;
}

// Works as the painter of the name menu does, on the same buffer, but the text is the session's
// name and only the button with id 11 depends on it.
intptr_t PaintHostMenu(intptr_t, intptr_t) {
  const int m = MENU_HOST_SESSION;
  int x, y, w, h;
  frame_of(m, &x, &y, &w, &h);
  SetFont(13);
  PrintTextF(x + 73, y + 23, 0, "^N%s", text(4544));
  if (TextEntryLine(m, st().name, MP_NAME_BUFFER, -1, true, ENTRY_CHAT) == ENTRY_DONE) restore_cursor_cell(st().name);
  grey_name_buttons(m, 11, 11);
  SetFont(2);
  print_typed_line(m, 1, text(4125), st().name, COLOUR_CHOSEN);
  return 0;
}

namespace dv {
// Assigns a freshly built state over the old one. The object keeps its place, so a reference taken
// from mp_screens() before stays good.
void reset_mp_screens_state() { mp_screens() = MpScreenState{}; }
}  // namespace dv

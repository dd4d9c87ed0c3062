// The multiplayer screens: the connection menu (61), the player name and
// provider (62), the session list (63) and hosting (64); the lobby on the
// shared dialogs (5 for the host, 4 for a joiner), the join wait panel and
// the master's game set-up (60); the network part of the chat options
// panel (13), the roster of the realm choice (48), the answer to another
// player's realm request, leaving a network game and the game-ended notice.
// They drive theMultiPlayer(); the rest of the game reaches them through
// the front-end interface and the network session, which the shell points
// at them (InstallMultiPlayerScreens).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int MENU_CHAT_OPTIONS_NET = 13;
constexpr int MENU_ROSTER = 48;
constexpr int MENU_GAME_SETUP = 60;
constexpr int MENU_CONNECTION = 61;
constexpr int MENU_PLAYER_NAME = 62;
constexpr int MENU_SESSION_LIST = 63;
constexpr int MENU_HOST_SESSION = 64;

// The name buffer of menus 62 and 64 (text, cursor cell and zero).
constexpr int MP_NAME_BUFFER = 18;
// Ticks between two searches of the session list.
constexpr uint32_t SESSION_SEARCH_TICKS = 273;
// The web-page notice closes by itself after this many milliseconds.
constexpr uint32_t WEB_LINK_MS = 5000;
constexpr const char* WEB_LINK_FILE = "drave.url";

// ---- the connection screens ----
// Main-menu item 6: leaves the game under way (asking first) and opens the
// connection menu. Only while the realm map is shown.
intptr_t OpenMultiPlayerMenu(intptr_t = 0, intptr_t = 0);
// Menu 61's OK: the chosen connection.
intptr_t MultiPlayerMenuConfirm(intptr_t id_word, intptr_t data);
intptr_t PaintConnectionMenu(intptr_t id_word, intptr_t);
intptr_t PaintPlayerNameMenu(intptr_t id_word, intptr_t);
intptr_t PaintSessionList(intptr_t id_word, intptr_t);
intptr_t PaintHostMenu(intptr_t id_word, intptr_t);
// Lays out and opens menus 62 and 64 as their Back buttons do.
void OpenPlayerNameMenu();
void OpenHostMenu();

// ---- lobby and set-up ----
void OpenHostLobby();
void OpenJoinLobby();
intptr_t PaintLobby(intptr_t id_word, intptr_t);
intptr_t OpenJoinWaitPanel(intptr_t = 0, intptr_t = 0);
intptr_t PaintJoinWait(intptr_t id_word, intptr_t);
void OpenGameSetup();
// The lobby's line: the places still open of the most players.
std::string LobbyText(int count, int max_players);
// Starts the game on this machine once the start mode is known: start data
// and sync, then the new game's realm choice (mode 1) or the master's saved
// game (mode 2). False when the network game ended on the way.
bool InitPost2();
// After the master's load screen (chosen game or cancelled): mode 2 starts.
void StartNetworkGameAfterLoad();

// ---- the panels of a running game ----
// The network part of the chat options panel (menu 13): the panel copies
// of the send-to and hear-from flags (entry 0 everybody, s + 1 slot s).
void ChatOptionsOpened();
void ChatOptionsClosing();
void ChatOptionsConfirmed();
void PaintChatOptionRows(int menu);
// Toggles entry i of the send-to (column 0) or hear-from (column 1) flags.
void ToggleChatFlag(int column, int i);
int ChatPanelFlag(int column, int i);
void ShowPlayerRoster();
intptr_t PaintPlayerRoster(intptr_t id_word, intptr_t);
// The roster's rows: one per other player, in the row of its slot (slot s
// at item s + 1), with the words the chat options panel gives it.
struct RosterRow {
  int item;
  std::string line;
};
std::vector<RosterRow> PlayerRosterRows();
void OpenRequestPanel();
intptr_t PaintRequestPanel(intptr_t id_word, intptr_t);
void OpenLeaveGamePanel(bool then_load);
void ShowGameEndedNotice();

// ---- plain text from the network ----
// A name or text a peer sent, as drawn: no mark-up, no control characters.
std::string PlainNetText(const char* s, size_t max_bytes);
// A session's listed name: the 32 bytes cut at the first 134 (with the
// version after it read from the rest of those bytes); " - N/A" follows a
// version other than this game's.
std::string SessionListLabel(const char (&raw)[32]);
// The http or https address in the web-link file's text ("URL=..." of an
// Internet shortcut, or the address alone); empty when there is none or it
// holds anything but printable characters without blanks.
std::string WebLinkAddress(const std::string& file_text);

// ---- screen state (tests read and set it) ----
struct MpScreenState {
  int connection_choice = 1;
  int provider = 0;
  int list_state = 0;  // 1 searching text, 2 search, 3 shown
  uint32_t list_refresh = 0;
  bool searching = false;  // a search runs while the list is shown
  int selected_session = -1;
  int max_players = 8;
  char name[MP_NAME_BUFFER + 2] = {};
  uint32_t web_deadline = 0;
  std::string web_address;
  // Set-up choices kept between sessions.
  int start_mode = 1;
  int time_limit = 3;        // remembered once confirmed
  int setup_time_limit = 3;  // the panel's choice
  int rules_level = 2;
  int difficulty = 1;
  // The running game the multiplayer menu ended (its yes answer).
  bool ended_game = false;
  int chat_send_to[9] = {};
  int chat_hear_from[9] = {};
  bool request_open = false;
  bool request_answered = false;
  bool leave_then_load = false;
  // A Finalize of this machine's own leaving: no game-ended notice.
  bool quiet_leave = false;
  // The searches of the session list (the transport's by default): one
  // begins a search, the other takes its answers each frame and says
  // whether it still runs (a search begun by the first alone ends at once).
  std::function<void()> list_sessions;
  std::function<bool()> session_search_step;
  // Opens an address in the browser (xdg-open by default).
  std::function<bool(const std::string&)> open_address;
};
MpScreenState& mp_screens();

// Points the front end, the network session's callbacks and the chat
// options panel at these screens (the shell, once).
void InstallMultiPlayerScreens();

namespace dv {
// Puts the screen state back to its start (tests).
void reset_mp_screens_state();
}  // namespace dv

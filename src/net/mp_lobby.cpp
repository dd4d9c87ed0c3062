// Between connecting and playing: the lobby that counts the players who
// joined (the host's on dialog 5 with its start button, a joiner's on
// dialog 4), the join wait panel, the master's game set-up (menu 60) and
// the start of the game on every machine.
#include <cstdio>
#include <cstring>

#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/save_menus.h"
#include "frontend/text_entry.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "domain/new_game.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/rules_level.h"
#include "domain/save_screens.h"
#include "net/mp_screens.h"
#include "net/mp_screens_internal.h"
#include "net/multiplayer.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/services/domain_screen.h"
#include "platform/services/sound.h"
#include "ui/menu.h"
#include "ui/text.h"

using namespace mpscreens;

namespace {

// Set by open_lobby and left alone by close_lobby, so PaintLobby can still ask which side it was
// on after the dialog is gone. lobby_menu() depends on it.
bool g_lobby_host = false;

intptr_t lobby_cancel(intptr_t id_word, intptr_t);
intptr_t lobby_start(intptr_t id_word, intptr_t);

// The flag must not change while a lobby is open: closing and painting both find their dialog
// through it, and a changed flag would send them to the other one.
int lobby_menu() { return g_lobby_host ? MENU_DIALOG2 : MENU_DIALOG1; }

// The flag is stored before lobby_menu() is asked, because that answer picks the dialog all the
// lines below set up. The dialogs are shared with other panels, so text, handler and pressed state
// are set afresh at each opening.
void open_lobby(bool host) {
  g_lobby_host = host;
  const int m = lobby_menu();
  SetItemText(m, 1, -1, COLOUR_DIALOG_TEXT);
  set_frame_paint(m, PaintLobby);
  SetItemText(m, 2, 27, COLOUR_OTHER);
  SetItemHandler(m, 2, lobby_cancel, 0, 'C');
  SetItemPressed(m, 2, 0);
  if (host) {
    // The start button opens without a text. PaintLobby gives it text 247 and the right colour at
    // each paint, according to the player count.
    SetItemText(m, 3, -1, COLOUR_GREYED);
    SetItemHandler(m, 3, lobby_start, 0, 0);
    SetItemPressed(m, 3, 0);
  }
  open_menu(m);
}

// Takes the paint handler off before closing, since the same dialog serves other panels and
// PaintLobby polls the session whenever it runs.
void close_lobby() {
  const int m = lobby_menu();
  set_frame_paint(m, nullptr);
  if (g_lobby_host) {
    // The shared dialog's button gets its own look back.
    if (MenuItem* it = find_item(m, 3)) it->alt_colour = COLOUR_CHOSEN;
    SetItemPressed(m, 3, 0);
  }
  CloseMenu(m);
}

// Finalize runs between the two quiet_leave settings because ShowGameEndedNotice, hooked up as
// on_game_ended, returns at once while the flag is set. Without it a player who cancels could be
// told that the game has ended.
intptr_t lobby_cancel(intptr_t id_word, intptr_t) {
  flash(lobby_menu(), static_cast<int>(id_word & 0xFFFF));
  st().quiet_leave = true;
  theMultiPlayer().Finalize(0);
  st().quiet_leave = false;
  close_lobby();
  ShowMainPanel(1, 0);
  return 0;
}

intptr_t lobby_start(intptr_t id_word, intptr_t) {
  MultiPlayer& mp = theMultiPlayer();
  // The grey colour does not stop a press, so the refusal is here. This machine is the 1 added to
  // the occupied slots: with none occupied 1 < 2 returns, with one occupied 2 passes.
  if (!g_lobby_host || mp.Transport().OccupiedSlots() + 1 < 2) return 0;
  flash(MENU_DIALOG2, static_cast<int>(id_word & 0xFFFF));
  // No one else joins from here on.
  mp.Transport().RefreshPlayerCount();
  // The lobby goes first so that its paint no longer polls the player count once the session
  // starts.
  close_lobby();
  mp.StartSession();
  OpenGameSetup();
  return 0;
}

// ---- the join wait ----

intptr_t join_wait_cancel(intptr_t id_word, intptr_t) {
  flash(MENU_DIALOG1, static_cast<int>(id_word & 0xFFFF));
  // The player is leaving by choice, so the ended notice is held back as in lobby_cancel.
  st().quiet_leave = true;
  theMultiPlayer().Finalize(0);
  st().quiet_leave = false;
  set_frame_paint(MENU_DIALOG1, nullptr);
  CloseMenu(MENU_DIALOG1);
  ShowMainPanel(1, 0);
  return 0;
}

// ---- menu 60 ----

intptr_t setup_choice(intptr_t id_word, intptr_t data);
intptr_t setup_ok(intptr_t id_word, intptr_t);
intptr_t setup_cancel(intptr_t id_word, intptr_t);

// A run of menu ids that work as radio buttons on one shared value: the row first_id + k stands
// for the value base + k.
struct Group {
  int first_id, count;
  int* value;
  int base;  // the value of the first row
};

// Finds the group a row belongs to. Id 5 lies in 3 to 6 and gives {3, 4, setup_time_limit, 0}, so
// it is the row with k = 2 and stands for the limit 2. An id outside the first three ranges falls
// to the difficulty, so pass only row ids here, not those of headings or buttons.
Group group_of(int id) {
  if (id >= 1 && id <= 2) return {1, 2, &st().start_mode, 1};
  if (id >= 3 && id <= 6) return {3, 4, &st().setup_time_limit, 0};
  if (id >= 7 && id <= 9) return {7, 3, &st().rules_level, 0};
  return {10, 3, &st().difficulty, 0};
}

// Recolours the whole group, so the row chosen before loses its highlight. With start_mode 2 and
// base 1, k = 0 gives 1 and stays plain, while k = 1 gives 2 and is lit.
void colour_group(const Group& g) {
  for (int k = 0; k < g.count; ++k)
    SetItemTextColour(MENU_GAME_SETUP, g.first_id + k, g.base + k == *g.value ? COLOUR_CHOSEN : COLOUR_OTHER);
}

// Builds the menu with each choice in the plain colour; OpenGameSetup has to call colour_group
// afterwards to show the current values. The data given to a row must equal base + k from
// group_of, or the highlight would land on another row than the one pressed.
void layout_setup() {
  const int m = MENU_GAME_SETUP;
  set_frame_paint(m, [](intptr_t, intptr_t) -> intptr_t {
    int x, y, w, h;
    frame_of(MENU_GAME_SETUP, &x, &y, &w, &h);
    SetFont(13);
    char line[120];
    std::snprintf(line, sizeof line, "^N%s", text(4124));
    PrintTextCentred(x + w / 2, y + 40, line, COLOUR_CHOSEN);
    return 0;
  });
  constexpr uint32_t ROW = MF_TEXT_CORNER | MF_FONT2;
  // Runs on over headings, rows and buttons alike, so it differs from the item's id: the heading
  // 91 is put at 1 and the row with id 1 at 2.
  int i = 1;
  auto heading = [&](int id, int x, int y, int t) {
    put_item(m, i++, text_item(id, x, y, 90, 14, t, COLOUR_HEADING, nullptr, 0, ROW));
  };
  auto row = [&](int id, int x, int y, int t, int data) {
    put_item(m, i++, text_item(id, x, y, 74, 14, t, COLOUR_OTHER, setup_choice, data, ROW));
  };
  heading(91, 20, 70, 70);
  row(1, 25, 93, 71, 1);
  row(2, 25, 107, 72, 2);
  heading(92, 20, 130, 4127);
  // The last of these, k = 3, is id 6 at y 196 with text 4131 and the value 3.
  for (int k = 0; k < 4; ++k) row(3 + k, 25, 154 + 14 * k, 4128 + k, k);
  heading(93, 120, 70, 3310);
  for (int k = 0; k < 3; ++k) row(7 + k, 125, 93 + 14 * k, 3311 + k, k);
  heading(94, 120, 145, 3333);
  for (int k = 0; k < 3; ++k) row(10 + k, 125, 168 + 14 * k, 3317 + k, k);
  put_item(m, i++, button_item(14, 70, 226, 28, 'D', setup_ok, "UI\\HSTBTN2A.PCX", "UI\\HSTBTN2B.PCX", 0));
  // Escape is tied to setup_cancel here; the drawn button only confirms.
  put_item(m, i++, key_item(15, VK_ESCAPE, setup_cancel, 0));
}

// Changes only the working values in st(). The game's own settings follow in setup_ok, so a
// cancelled set-up leaves them as they were.
intptr_t setup_choice(intptr_t id_word, intptr_t data) {
  const Group g = group_of(static_cast<int>(id_word & 0xFFFF));
  *g.value = static_cast<int>(data);
  colour_group(g);
  return 0;
}

intptr_t setup_ok(intptr_t id_word, intptr_t) {
  flash(MENU_GAME_SETUP, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_GAME_SETUP);
  MultiPlayer& mp = theMultiPlayer();
  // The time limit is remembered for the next game; the rules and the
  // difficulty go out with the start data.
  st().time_limit = st().setup_time_limit;
  iActionTimeLimit = st().time_limit;
  // Rules and difficulty must be in place before InitPost2 below, where the master sends the start
  // data.
  SetRulesLevel(st().rules_level);
  GameOptions.cDifficulty = static_cast<int8_t>(st().difficulty);
  // For a saved game nothing is sent yet: the master first picks the file, and
  // StartNetworkGameAfterLoad then sends the mode and calls InitPost2. Until then the joiners stay
  // in their wait panel.
  if (st().start_mode == 2) {
    mp.SetStartMode(2);
    MultiplayerLoadEntry(0, 0);
    return 0;
  }
  mp.SetStartMode(1);
  // This lets the joiners go on: PaintJoinWait calls InitPost2 once it sees a start mode other
  // than 0. It has to come before the master's own InitPost2, which waits for them at a sync
  // point.
  mp.SendStartMode();
  InitPost2();
  return 0;
}

intptr_t setup_cancel(intptr_t id_word, intptr_t) {
  (void)id_word;
  st().quiet_leave = true;
  theMultiPlayer().Finalize(1);
  st().quiet_leave = false;
  CloseMenu(MENU_GAME_SETUP);
  ShowMainPanel(1, 0);
  return 0;
}

// ---- the start ----

// Waits on the network for up to ms, the window kept alive; false when the
// condition did not come true.
template <typename F>
bool wait_for(uint32_t ms, F done) {
  MultiPlayer& mp = theMultiPlayer();
  // The end is fixed once, so messages coming in do not lengthen the wait.
  const uint64_t end = mp.Transport().Now() + ms;
  while (!done()) {
    // Asks the condition once more instead of returning false, so one that came true at the last
    // moment still counts.
    if (fQuitting || mp.Transport().Now() >= end) return done();
    // A wait_pump that returns false ends the wait early; without a pump the loop runs on.
    if (mp.wait_pump && !mp.wait_pump()) return done();
    mp.LookForMessages(1);
    mp.Transport().Sleep(mp.Transport().Wait(20));
  }
  return true;
}

// The new game of every machine: the initial conditions and the realm
// choice on the realm map.
void start_new_game() {
  ShowMainPanel(0, 0);
  // Kept aside and put back once the map is up, so the level agreed for this game outlasts
  // whatever the restart does to the word.
  const int32_t rules = lRulesLevelWord;
  std::string why;
  if (!RestartFromInitialConditions(0, &why)) {
    LogLineF("The network game cannot start from the initial conditions: %s", why.c_str());
    st().quiet_leave = true;
    theMultiPlayer().Finalize(0);
    st().quiet_leave = false;
    ShowMainPanel(1, 0);
    return;
  }
  DomainScreen& ds = domain_screen();
  iGameType = GAME_TYPE_NORMAL;
  // Taken down when it is up, then brought up again.
  if (ds.DomainMapUp()) ds.InitDomainTurn(0);
  iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  ds.InitDomainTurn(0);
  EnterRealmChoice(1);
  lRulesLevelWord = rules;
  iSelectedUnit = -1;
  st().ended_game = false;
  ShowChatBox();
  ds.SetDomainRedraw();
}

}  // namespace

void OpenHostLobby() { open_lobby(true); }

// Shows the places still free: with 7 allowed and 3 in, the number is 4. The count includes this
// machine, and PaintLobby deals with SESSION_FULL before it gets here.
std::string LobbyText(int count, int max_players) {
  char line[200];
  std::snprintf(line, sizeof line, "%s %d %s", text(45), max_players - count, text(46));
  return line;
}
void OpenJoinLobby() { open_lobby(false); }

// The paint is also the lobby's poll. Each run asks for the player count and then either leaves
// the lobby, because the session is full or gone, or draws the number of free places.
intptr_t PaintLobby(intptr_t, intptr_t) {
  MultiPlayer& mp = theMultiPlayer();
  const int m = lobby_menu();
  const int count = mp.Transport().PollPlayerCount();
  // Tested before anything uses the count as a number. A full session starts without the button:
  // the host goes on to the set-up, a joiner to the wait panel.
  if (count == SESSION_FULL) {
    close_lobby();
    mp.StartSession();
    if (g_lobby_host)
      OpenGameSetup();
    else
      OpenJoinWaitPanel();
    return 0;
  }
  if (mp.State() == 0 || mp.State() == 2) {
    // The host went away before the start.
    close_lobby();
    ShowMainPanel(1, 0);
    return 0;
  }
  // Rewritten at each paint, so the button turns grey again if the count falls back to 1.
  if (g_lobby_host) {
    // Start reads grey until another player is in.
    SetItemText(m, 3, 247, count > 1 ? COLOUR_OTHER : COLOUR_GREYED);
  }
  int x, y, w, h;
  frame_of(m, &x, &y, &w, &h);
  SetFont(3);
  PrintTextCentred(x + w / 2, y + h / 2, LobbyText(count, mp.Config().max_players).c_str(), COLOUR_DIALOG_TEXT);
  return 0;
}

// Uses the same dialog as the joiner's lobby, so that lobby must be closed first. The cancel
// button gets join_wait_cancel in place of lobby_cancel.
intptr_t OpenJoinWaitPanel(intptr_t, intptr_t) {
  SetItemText(MENU_DIALOG1, 1, -1, COLOUR_DIALOG_TEXT);
  set_frame_paint(MENU_DIALOG1, PaintJoinWait);
  SetItemText(MENU_DIALOG1, 2, 27, COLOUR_OTHER);
  SetItemHandler(MENU_DIALOG1, 2, join_wait_cancel, 0, 'C');
  SetItemPressed(MENU_DIALOG1, 2, 0);
  open_menu(MENU_DIALOG1);
  return 0;
}

intptr_t PaintJoinWait(intptr_t, intptr_t) {
  MultiPlayer& mp = theMultiPlayer();
  // Messages are taken in before the two tests below, so that they see a start mode or an end of
  // the game that has just arrived.
  mp.LookForMessages(1);
  if (!mp.IsMultiPlayerGame()) {
    // The game ended while the player waited (the host left): the dialog,
    // whatever it shows by now, gives way to the main menu.
    set_frame_paint(MENU_DIALOG1, nullptr);
    CloseMenu(MENU_DIALOG1);
    ShowMainPanel(1, 0);
    return 0;
  }
  // The panel is closed before InitPost2, which does not return until the start has been carried
  // through or given up.
  if (mp.StartMode() != 0) {
    set_frame_paint(MENU_DIALOG1, nullptr);
    CloseMenu(MENU_DIALOG1);
    InitPost2();
    return 0;
  }
  int x, y, w, h;
  frame_of(MENU_DIALOG1, &x, &y, &w, &h);
  SetFont(3);
  PrintTextCentred(x + w / 2, y + h / 2, text(81), COLOUR_DIALOG_TEXT);
  return 0;
}

// Start mode and rules begin at 1 and 2 each time. A difficulty outside 0 to 2 becomes 1, and a
// time limit outside 0 to 3 becomes 3. The limit is edited in a copy, so cancelling keeps the
// remembered one.
void OpenGameSetup() {
  st().start_mode = 1;
  st().rules_level = 2;
  st().difficulty = GameOptions.cDifficulty >= 0 && GameOptions.cDifficulty <= 2 ? GameOptions.cDifficulty : 1;
  if (st().time_limit < 0 || st().time_limit > 3) st().time_limit = 3;
  st().setup_time_limit = st().time_limit;
  layout_setup();
  // One id from each group is enough, since group_of returns the whole group. This must follow
  // layout_setup, which puts the rows in their plain colour.
  for (int id : {1, 3, 7, 10}) colour_group(group_of(id));
  open_menu(MENU_GAME_SETUP);
}

// Run by the master and the joiners alike, so the sync points must be met in the same order on
// both sides. True means the game was entered and the network game is still on.
bool InitPost2() {
  MultiPlayer& mp = theMultiPlayer();
  if (mp.IsMaster()) {
    if (!mp.SendStartData()) LogLine("MultiPlayer::InitPost2 - the start data did not reach every player");
  } else {
    // Waits at most five seconds for the seeds and stops early if the game ends. The result is not
    // used; the sync below follows either way.
    wait_for(5000, [&] { return mp.SeedsReceived() || !mp.IsMultiPlayerGame(); });
  }
  mp.StartSync(7);
  // CheckSync itself does the waiting, so the body is empty. The loop ends when it returns 0, when
  // the game ends or when the program is quitting.
  while (mp.IsMultiPlayerGame() && !fQuitting && mp.CheckSync(7, true, false) != 0) {
  }
  if (!mp.IsMultiPlayerGame()) return false;
  const int mode = mp.StartMode();
  if (mode == 1) {
    start_new_game();
    return mp.IsMultiPlayerGame();
  }
  if (mode == 2) {
    bool ok = mp.IsMultiPlayerGame();
    if (ok && mp.IsMaster()) {
      // A joiner that cannot have the file has been told to leave; the
      // game goes on with the others.
      const std::string copy = dv::game_path(NETWORK_GAME_COPY);
      ok = !copy.empty();
      if (ok) mp.SendFile(copy);
      ok = ok && mp.IsMultiPlayerGame();
    } else if (ok) {
      // Released by the master's GO just before its turn for the file.
      mp.StartSync(SYNC_POINT_TRANSFER);
      mp.CheckSync(SYNC_POINT_TRANSFER, true, false, true);
      ok = mp.IsMultiPlayerGame();
    }
    // The master already has the file and skips this. A result of 0 from ReceiveFile counts as
    // failure, and EndWait is called in both cases to match StartWait.
    if (ok && !mp.IsMaster()) {
      LogLineF("Start Receive File (lMasterId = %d)", static_cast<int>(mp.MasterId()));
      sound().play(8200, 0, -3);
      mp.StartWait(3);
      ok = mp.ReceiveFile(mp.MasterId(), NETWORK_GAME_COPY) != 0;
      mp.EndWait(3);
      LogLine("End Receive File");
    }
    // Master and joiners both load here, but only if the file step went well. Sync 4 comes after
    // the load and before the realm choice.
    if (ok && LoadSaveDoMulti()) {
      mp.StartSync(4);
      mp.CheckSync(4, true, false);
      EnterRealmChoice(1);
      ShowChatBox();
      return mp.IsMultiPlayerGame();
    }
    LogLine("MultiPlayer::InitPost2 - finalize 1");
    // States below 3 are left alone, among them the 0 and 2 that PaintLobby takes as the host
    // being gone. quiet_leave is not set here, so the ended notice is not held back.
    if (mp.State() >= 3) mp.Finalize(0);
    return false;
  }
  // Reached with a start mode other than 1 or 2, which gives no game to enter.
  LogLine("MultiPlayer::InitPost2 - finalize 2");
  mp.Finalize(0);
  return false;
}

void StartNetworkGameAfterLoad() {
  MultiPlayer& mp = theMultiPlayer();
  // Does nothing unless this machine is the master and setup_ok chose mode 2.
  if (!mp.IsMultiPlayerMaster() || mp.StartMode() != 2) return;
  mp.SendStartMode();
  InitPost2();
}

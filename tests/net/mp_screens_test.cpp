// The multiplayer screens: what they read from the network (session names
// with their version, names drawn as plain text, the web-link file), and
// their rules as a player meets them: the greyed buttons, the session
// search's rhythm, the lobby's count and start button, the set-up's
// remembered time limit, the chat panel's boxes, the request panel, the
// leave panel and the game-ended notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/gameopt.h"
#include "frontend/menu_table.h"
#include "frontend/text_entry.h"
#include "frontend/tutorial_menu.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "host/net/test_network.h"
#include "net/mp_screens.h"
#include "net/net_session_impl.h"
#include "net/transfer_progress.h"
#include "net/multiplayer.h"
#include "net/wire.h"
#include "frontend/save_menus.h"
#include "domain/domain_screen.h"
#include "gamestate/rules_level.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/picture.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/timers.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/text.h"
#include "ui/menu_fixture.h"
#include "testkit/service_bases.h"

namespace {

std::string raw_name(const std::string& s, char (&out)[32]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, s.data(), std::min<size_t>(s.size(), sizeof out));
  return s;
}

TEST(MpScreenTexts, SessionNamesShowTheirVersionOnlyWhenItDiffers) {
  const std::string sep(1, static_cast<char>(134));
  struct Case {
    std::string raw, shown;
  } cases[] = {
      {"Castle Night" + sep + "1.25", "Castle Night"},
      {"Castle Night" + sep + "1.10", "Castle Night - N/A"},
      {"Castle Night", "Castle Night"},
      {"Odd" + sep + "new", "Odd - N/A"},
      // The name fills the 32 bytes: the version beyond them is not read.
      {std::string(31, 'A') + sep + "1.25", std::string(31, 'A') + " - N/A"},
      {std::string(32, 'B'), std::string(32, 'B')},
  };
  for (const Case& c : cases) {
    char raw[32];
    raw_name(c.raw, raw);
    EXPECT_EQ(SessionListLabel(raw), c.shown) << c.raw;
  }
}

TEST(MpScreenTexts, NamesFromTheNetworkDrawWithoutMarkUp) {
  EXPECT_EQ(PlainNetText("^g20Gorm", 32), " g20Gorm");
  EXPECT_EQ(PlainNetText("a\tb\x01"
                         "c",
                         32),
            "a b c");
  EXPECT_EQ(PlainNetText("Edda the Bold", 4), "Edda");
  EXPECT_EQ(PlainNetText(nullptr, 4), "");
}

TEST(MpScreenTexts, TheWebLinkTakesOnlyAWebAddress) {
  struct Case {
    const char* file;
    const char* address;
  } cases[] = {
      {"[InternetShortcut]\r\nURL=https://draventhal.example/play\r\n", "https://draventhal.example/play"},
      {"http://draventhal.example\n", "http://draventhal.example"},
      {"  URL=http://x.example/a?b=c;d  \n", "http://x.example/a?b=c;d"},
      {"URL=file:///etc/passwd\n", ""},
      {"URL=javascript:alert(1)\n", ""},
      {"URL=https://bad example\n", ""},
      {"URL=https://\n", ""},
      {"URL=http://x.example/\x7f\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WebLinkAddress(c.file), c.address) << c.file;
}

// ---- the screens on the menu table ----

// Open and not on its way out (a closing menu keeps its slot while its
// close animation runs).
bool shown(int menu) { return IsMenuOpen(menu) && MenuClosingMark(menu) == 0; }

bool g_map_up = true;
struct Map : testkit::DomainScreenBase {
  bool DomainMapUp() override { return g_map_up; }
} g_map;

class MpScreens : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    RestoreMenuTable();
    InitGameMenus();
    dv::reset_text_entry_state();
    dv::reset_mp_screens_state();
    g_map_up = true;
    set_domain_screen(&g_map);
    MultiPlayer& mp = theMultiPlayer();
    mp.apply_to_game = false;
    mp.keep_config = false;
    mp.Transport().SetFast(true);
    mp.Transport().SetPort(47625);
    mp.Transport().SetOpener([this](uint32_t ip, uint16_t port, bool) {
      return net_.open(ip == host::kAnyIp ? host::kLoopbackIp : ip, port);
    });
    InstallMultiPlayerScreens();
    iMouseButton = 0;
  }
  void TearDown() override {
    MultiPlayer& mp = theMultiPlayer();
    mp.on_game_ended = nullptr;
    mp.Finalize(1);
    mp.Transport().SetOpener([](uint32_t, uint16_t, bool) { return std::unique_ptr<host::Datagrams>(); });
    network_screen_hooks() = NetworkScreenHooks{};
    chat_options_network() = ChatOptionsNetworkHooks{};
    set_domain_screen(nullptr);
    dv::reset_mp_screens_state();
    dv::reset_text_entry_state();
    UiInstall::TearDown();
  }
  // A hosted session (this machine the master) with players in the slots.
  void host_with(int others, int max_players) {
    MultiPlayer& mp = theMultiPlayer();
    ASSERT_EQ(mp.InitPre(0), 1);
    mp.Config().max_players = static_cast<int16_t>(max_players);
    ASSERT_EQ(mp.HostSession(), 1);
    for (int k = 0; k < others; ++k) mp.Transport().AddPlayer(0x5000 + k, "Other");
  }
  // Another machine on the test network hosts "Castle Night", and this one
  // goes from the connection menu to the session list, which searches.
  void host_castle_night_and_list(std::unique_ptr<MultiPlayer>& host) {
    host = std::make_unique<MultiPlayer>();
    host->apply_to_game = false;
    host->keep_config = false;
    TransferNetworkModule& ht = host->Transport();
    ht.SetFast(true);
    ht.SetPort(47625);
    ht.SetOpener([this](uint32_t ip, uint16_t port, bool) {
      return net_.open(ip == host::kAnyIp ? host::kLoopbackIp : ip, port);
    });
    ASSERT_EQ(ht.LoadTransport(0), NET_OK);
    ht.EnumProviders(nullptr, nullptr);
    ht.SelectProvider(1);
    std::snprintf(ht.SessionDesc().name, 32, "%s", "Castle Night");
    ASSERT_EQ(ht.Open("Host"), NET_OK);

    OpenMultiPlayerMenu();
    click(MENU_CONNECTION, 2);
    MultiPlayerMenuConfirm(0, 0);
    mp_screens().provider = 1;  // this machine
    click(MENU_PLAYER_NAME, 10);
    ASSERT_TRUE(shown(MENU_SESSION_LIST));
  }
  static int text_colour(int menu, int id) {
    int c = -1;
    GetItemTextColour(menu, id, &c);
    return c;
  }
  static int click(int menu, int id) {
    MenuItem* it = find_item(menu, id);
    if (!it || !it->handler) return -1;
    return static_cast<int>(it->handler((static_cast<intptr_t>(menu) << 16) | id, it->data));
  }
  host::TestNetwork net_{1, {}};
};

TEST_F(MpScreens, TheMultiplayerItemOpensTheConnectionMenuOnlyOverTheRealmMap) {
  g_map_up = false;
  EXPECT_EQ(OpenMultiPlayerMenu(), 0);
  EXPECT_FALSE(shown(MENU_CONNECTION));
  g_map_up = true;
  EXPECT_EQ(OpenMultiPlayerMenu(), 1);
  ASSERT_TRUE(shown(MENU_CONNECTION));
  // The menu opens on the online service; every row can be chosen, also the
  // web page's without a link file.
  const std::vector<int> first = {text_colour(MENU_CONNECTION, 1), text_colour(MENU_CONNECTION, 2),
                                  text_colour(MENU_CONNECTION, 3)};
  EXPECT_EQ(first, (std::vector<int>{31, 221, 221}));
  EXPECT_EQ(mp_screens().connection_choice, 0);
  for (int row : {3, 2, 1}) {
    click(MENU_CONNECTION, row);
    EXPECT_EQ(mp_screens().connection_choice, row - 1);
    for (int other = 1; other <= 3; ++other)
      EXPECT_EQ(text_colour(MENU_CONNECTION, other), other == row ? 31 : 221) << row << " " << other;
  }
  // No online service answers here: its OK leaves the player on the menu.
  MultiPlayerMenuConfirm(0, 0);
  EXPECT_TRUE(shown(MENU_CONNECTION));
  EXPECT_FALSE(shown(MENU_PLAYER_NAME));
  EXPECT_EQ(text_colour(MENU_CONNECTION, 1), 31);
}

// Without a link file the web page's notice shows all the same; in full
// screen the game leaves it first, so that the browser comes up over it.
TEST_F(MpScreens, TheWebPageLeavesTheFullScreenAndShowsItsNoticeWithoutALinkFile) {
  std::vector<std::string> opened;
  mp_screens().open_address = [&](const std::string& a) {
    opened.push_back(a);
    return true;
  };
  const int16_t mode = iDisplayMode;
  iDisplayMode = 1;
  ASSERT_EQ(init_direct_draw(0), 1);
  ASSERT_TRUE(hb().fullscreen());
  OpenMultiPlayerMenu();
  click(MENU_CONNECTION, 3);
  MultiPlayerMenuConfirm(0, 0);
  EXPECT_FALSE(hb().fullscreen());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(shown(MENU_CONNECTION));
  EXPECT_TRUE(shown(MENU_DIALOG1));
  shutdown_direct_draw();
  iDisplayMode = mode;
}

TEST_F(MpScreens, AWebLinkFileMakesItsRowOpenTheAddressAndTheNoticeClosesByItself) {
  testkit::write_file(path("drave.url"), "[InternetShortcut]\nURL=https://draventhal.example/\n");
  std::vector<std::string> opened;
  mp_screens().open_address = [&](const std::string& a) {
    opened.push_back(a);
    return true;
  };
  OpenMultiPlayerMenu();
  EXPECT_EQ(text_colour(MENU_CONNECTION, 3), 221);
  click(MENU_CONNECTION, 3);
  EXPECT_EQ(mp_screens().connection_choice, 2);
  MultiPlayerMenuConfirm(0, 0);
  ASSERT_EQ(opened, std::vector<std::string>{"https://draventhal.example/"});
  EXPECT_FALSE(shown(MENU_CONNECTION));
  ASSERT_TRUE(shown(MENU_DIALOG1));
  MenuItem* frame = find_item(MENU_DIALOG1, 0);
  ASSERT_TRUE(frame && frame->handler);
  frame->handler(MENU_DIALOG1 << 16, 0);
  EXPECT_TRUE(shown(MENU_DIALOG1));
  hb().set_time_ms(hb().tick_count() + WEB_LINK_MS);
  frame->handler(MENU_DIALOG1 << 16, 0);
  EXPECT_FALSE(shown(MENU_DIALOG1));
}

// Leaving the screens keeps the settings typed there, also when no session
// was ever hosted or joined; a program that never prepared a connection
// leaves "MP.cfg" alone.
TEST_F(MpScreens, FinalizeKeepsTheSettingsWhateverTheSessionReached) {
  testkit::write_file(path("MP.cfg"), "");
  {
    MultiPlayer untouched;
    untouched.apply_to_game = false;
    untouched.Finalize(1);
  }
  EXPECT_EQ(testkit::read_text(path("MP.cfg")), "");
  MultiPlayer& mp = theMultiPlayer();
  mp.keep_config = true;
  ASSERT_EQ(mp.InitPre(0), 1);
  std::strcpy(mp.Config().player_name, "Brenna");
  mp.Finalize(1);
  mp.keep_config = false;
  EXPECT_NE(testkit::read_text(path("MP.cfg")).find("Brenna"), std::string::npos);
}

TEST_F(MpScreens, AnEmptyNameGreysJoinAndHostAndTheyDoNothing) {
  OpenMultiPlayerMenu();
  click(MENU_CONNECTION, 2);
  MultiPlayerMenuConfirm(0, 0);
  ASSERT_TRUE(shown(MENU_PLAYER_NAME));
  // The name from "MP.cfg" (the default) with a blank cursor cell.
  EXPECT_GT(std::strlen(mp_screens().name), 1u);
  EXPECT_EQ(text_colour(MENU_PLAYER_NAME, 10), 221);
  std::strcpy(mp_screens().name, " ");
  PaintPlayerNameMenu(MENU_PLAYER_NAME << 16, 0);
  EXPECT_EQ(text_colour(MENU_PLAYER_NAME, 10), 16);
  EXPECT_EQ(text_colour(MENU_PLAYER_NAME, 11), 16);
  click(MENU_PLAYER_NAME, 10);
  click(MENU_PLAYER_NAME, 11);
  EXPECT_TRUE(shown(MENU_PLAYER_NAME));
  EXPECT_FALSE(shown(MENU_SESSION_LIST));
  EXPECT_FALSE(shown(MENU_HOST_SESSION));
  // A typed name (Enter brings the cursor cell back) opens the host screen.
  for (int c : {int('E'), int('d'), int('d'), int('a'), 13}) {
    iLastChar = c;
    PaintPlayerNameMenu(MENU_PLAYER_NAME << 16, 0);
  }
  EXPECT_EQ(text_colour(MENU_PLAYER_NAME, 11), 221);
  EXPECT_EQ(std::string(mp_screens().name), "Edda ");
  click(MENU_PLAYER_NAME, 11);
  EXPECT_TRUE(shown(MENU_HOST_SESSION));
  EXPECT_STREQ(theMultiPlayer().Config().player_name, "Edda");
}

TEST_F(MpScreens, TheSessionListIsSearchedAgainEvery273Ticks) {
  int searches = 0;
  mp_screens().list_sessions = [&] { ++searches; };
  OpenMultiPlayerMenu();
  click(MENU_CONNECTION, 2);
  MultiPlayerMenuConfirm(0, 0);
  click(MENU_PLAYER_NAME, 10);
  ASSERT_TRUE(shown(MENU_SESSION_LIST));
  auto paint = [] { PaintSessionList(MENU_SESSION_LIST << 16, 0); };
  paint();  // the searching text
  EXPECT_EQ(searches, 0);
  paint();  // the search
  EXPECT_EQ(searches, 1);
  const uint32_t t0 = get_ticks();
  for (int frame = 0; frame < 3; ++frame) paint();
  EXPECT_EQ(searches, 1);
  hb().set_time_ms((t0 + SESSION_SEARCH_TICKS) * 55);
  paint();
  paint();
  paint();
  EXPECT_EQ(searches, 1);
  hb().set_time_ms((t0 + SESSION_SEARCH_TICKS + 1) * 55);
  paint();  // the list's last frame: searching again
  paint();  // the searching text
  paint();  // the search
  EXPECT_EQ(searches, 2);
  // OK without a selection does nothing; a row without a session selects
  // nothing.
  click(MENU_SESSION_LIST, 11);
  EXPECT_TRUE(shown(MENU_SESSION_LIST));
  click(MENU_SESSION_LIST, 5);
  EXPECT_EQ(mp_screens().selected_session, -1);
}

// The search runs beside the screen: no frame waits on the network while it
// asks, the games found before stay listed and chosen meanwhile, a press
// made as a search begins is kept, and a game gone by the next search's end
// takes the choice with it.
TEST_F(MpScreens, TheSessionSearchRunsBesideTheFramesAndKeepsTheChoiceUntilTheGameIsGone) {
  std::unique_ptr<MultiPlayer> host;
  ASSERT_NO_FATAL_FAILURE(host_castle_night_and_list(host));
  TransferNetworkModule& ht = host->Transport();
  TransferNetworkModule& t = theMultiPlayer().Transport();
  bool host_leaves = false;
  uint64_t longest_frame = 0;
  int frames = 0;
  // The network's clock (the test network's once the search has its
  // socket) stands still through every frame of a search.
  auto paint = [&] {
    const bool measured = t.SessionSearchRunning();
    const uint64_t t0 = t.Now();
    PaintSessionList(MENU_SESSION_LIST << 16, 0);
    if (measured) longest_frame = std::max(longest_frame, t.Now() - t0);
    ++frames;
  };
  // Frames of 55 ms until the search has ended.
  auto frames_until_found = [&] {
    for (int k = 0; k < 1000 && t.SessionSearchRunning(); ++k) {
      paint();
      t.Sleep(55);
    }
  };
  net_.run({[&] {
              while (!host_leaves) ht.Sleep(20);
              ht.Close();
            },
            [&] {
              paint();  // the searching text
              iMouseButton = 1;
              fMouseClick = 1;
              paint();  // the search begins
              EXPECT_EQ(iMouseButton, 1);
              EXPECT_EQ(fMouseClick, 1);
              EXPECT_TRUE(t.SessionSearchRunning());
              frames = 0;
              frames_until_found();
              EXPECT_GT(frames, 2);
              ASSERT_EQ(t.SessionCount(), 1);
              paint();
              click(MENU_SESSION_LIST, 2);
              EXPECT_EQ(mp_screens().selected_session, 0);
              // The game closes; the next search lists it and keeps it chosen
              // until the search has ended.
              host_leaves = true;
              t.Sleep(100);
              hb().set_time_ms((get_ticks() + SESSION_SEARCH_TICKS + 1) * 55);
              paint();
              paint();
              paint();
              EXPECT_TRUE(t.SessionSearchRunning());
              EXPECT_EQ(t.SessionCount(), 1);
              click(MENU_SESSION_LIST, 2);
              EXPECT_EQ(mp_screens().selected_session, 0);
              frames_until_found();
              EXPECT_EQ(t.SessionCount(), 0);
              EXPECT_EQ(mp_screens().selected_session, -1);
            }});
  EXPECT_EQ(longest_frame, 0u);
}

// A join that fails (the game closed meanwhile) leaves the player on the
// session list, which searches again.
TEST_F(MpScreens, AFailedJoinGoesBackToTheSessionListWhichSearchesAgain) {
  std::unique_ptr<MultiPlayer> host;
  ASSERT_NO_FATAL_FAILURE(host_castle_night_and_list(host));
  TransferNetworkModule& ht = host->Transport();
  TransferNetworkModule& t = theMultiPlayer().Transport();
  bool host_leaves = false;
  auto paint = [] { PaintSessionList(MENU_SESSION_LIST << 16, 0); };
  net_.run({[&] {
              while (!host_leaves) ht.Sleep(20);
              ht.Close();
            },
            [&] {
              paint();  // the searching text
              paint();  // the search begins
              for (int k = 0; k < 1000 && t.SessionSearchRunning(); ++k) {
                paint();
                t.Sleep(55);
              }
              paint();
              ASSERT_EQ(t.SessionCount(), 1);
              click(MENU_SESSION_LIST, 2);
              ASSERT_EQ(mp_screens().selected_session, 0);
              host_leaves = true;
              t.Sleep(100);
              click(MENU_SESSION_LIST, 11);  // OK: nobody answers
            }});
  EXPECT_EQ(theMultiPlayer().Transport().MyId(), NO_PLAYER_ID);
  EXPECT_TRUE(shown(MENU_SESSION_LIST));
  EXPECT_FALSE(shown(MENU_PLAYER_NAME));
  EXPECT_EQ(mp_screens().selected_session, -1);
  int searches = 0;
  mp_screens().list_sessions = [&] { ++searches; };
  paint();  // the searching text
  paint();  // the search
  EXPECT_EQ(searches, 1);
}

TEST_F(MpScreens, TheHostsStartStaysGreyWhileAloneAndTheLobbyCountsTheOpenPlaces) {
  host_with(0, 4);
  OpenHostLobby();
  ASSERT_TRUE(shown(MENU_DIALOG2));
  PaintLobby(MENU_DIALOG2 << 16, 0);
  EXPECT_EQ(text_colour(MENU_DIALOG2, 3), 16);
  click(MENU_DIALOG2, 3);
  EXPECT_TRUE(shown(MENU_DIALOG2));
  EXPECT_FALSE(shown(MENU_GAME_SETUP));
  theMultiPlayer().Transport().AddPlayer(0x5001, "Other");
  PaintLobby(MENU_DIALOG2 << 16, 0);
  EXPECT_EQ(text_colour(MENU_DIALOG2, 3), 221);
  // Four places, two players: two still open.
  EXPECT_NE(LobbyText(2, 4).find(" 2 "), std::string::npos);
  click(MENU_DIALOG2, 3);
  EXPECT_FALSE(shown(MENU_DIALOG2));
  EXPECT_TRUE(shown(MENU_GAME_SETUP));
}

TEST_F(MpScreens, AJoinersLobbyGivesWayToTheWaitPanelAndTheMastersLeavingToTheMainMenu) {
  // The session is complete (two of two): the joiner's lobby on dialog 4
  // closes and the join wait opens on the same dialog in that frame.
  host_with(1, 2);
  MultiPlayer& mp = theMultiPlayer();
  OpenJoinLobby();
  ASSERT_TRUE(shown(MENU_DIALOG1));
  PaintLobby(MENU_DIALOG1 << 16, 0);
  ASSERT_TRUE(shown(MENU_DIALOG1));
  EXPECT_EQ(find_item(MENU_DIALOG1, 0)->handler, PaintJoinWait);
  PaintJoinWait(MENU_DIALOG1 << 16, 0);
  EXPECT_TRUE(shown(MENU_DIALOG1));
  // The other player leaves before the start: the wait's own poll ends the
  // game (its notice takes dialog 4 over), and the wait then closes dialog 4
  // and shows the main menu.
  mp.Transport().MarkDeparted(0x5000);
  const uint64_t end = mp.Transport().Now() + 5000;
  while (mp.State() != 2 && mp.Transport().Now() < end) {
    PaintJoinWait(MENU_DIALOG1 << 16, 0);
    mp.Transport().Sleep(1);
  }
  EXPECT_EQ(mp.State(), 2);
  EXPECT_FALSE(shown(MENU_DIALOG1));
  EXPECT_TRUE(shown(MENU_MAIN));
}

TEST_F(MpScreens, TheLobbyAndTheJoinWaitCentreTheirTextsInTheirFrames) {
  // The demo's font 3, read from the installation as the game reads it.
  copy_from_demo({"fonts/sans10.pcx"});
  dv::set_picture_loader(nullptr);
  install_picture_type();
  dv::reset_text_state();
  put_texts({{45, "Open places:"}, {46, "- start when all are here."}, {81, "Waiting for the host..."}});
  // The middle of the rows the painter inked inside the menu's frame.
  auto ink_middle = [](int menu) {
    int x = 0, y = 0, w = 0, h = 0;
    GetItemPos(menu, 0, &x, &y);
    GetItemSize(menu, 0, &w, &h);
    int top = -1, bottom = -1;
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col)
        if (BackBuffer[row * SCREEN_W + col] != 0) {
          if (top < 0) top = row;
          bottom = row;
          break;
        }
    return top < 0 ? -1000 : (top + bottom) / 2 - (y + h / 2);
  };
  host_with(1, 4);
  OpenHostLobby();
  ASSERT_TRUE(shown(MENU_DIALOG2));
  fill_back_buffer(0);
  PaintLobby(MENU_DIALOG2 << 16, 0);
  EXPECT_NEAR(ink_middle(MENU_DIALOG2), 0, 3);
  theMultiPlayer().StartSession();
  OpenJoinWaitPanel();
  ASSERT_TRUE(shown(MENU_DIALOG1));
  fill_back_buffer(0);
  PaintJoinWait(MENU_DIALOG1 << 16, 0);
  EXPECT_NEAR(ink_middle(MENU_DIALOG1), 0, 3);
}

TEST_F(MpScreens, TheSetUpOffersTheTimeLimitConfirmedLastAndCancelKeepsIt) {
  host_with(1, 2);
  theMultiPlayer().StartSession();
  OpenGameSetup();
  EXPECT_EQ(text_colour(MENU_GAME_SETUP, 6), 31);  // no limit at first
  click(MENU_GAME_SETUP, 4);                       // 4 minutes
  EXPECT_EQ(text_colour(MENU_GAME_SETUP, 4), 31);
  EXPECT_EQ(text_colour(MENU_GAME_SETUP, 6), 221);
  // Confirmed with a saved game to start from: remembered.
  click(MENU_GAME_SETUP, 2);
  click(MENU_GAME_SETUP, 14);
  EXPECT_FALSE(shown(MENU_GAME_SETUP));
  EXPECT_EQ(mp_screens().time_limit, 1);
  EXPECT_EQ(iActionTimeLimit, 1);
  EXPECT_EQ(lRulesLevelWord, 2 | 0x100);
  EXPECT_EQ(theMultiPlayer().StartMode(), 2);
  // The next set-up offers it; a change left with Esc is forgotten.
  OpenGameSetup();
  EXPECT_EQ(text_colour(MENU_GAME_SETUP, 4), 31);
  EXPECT_EQ(text_colour(MENU_GAME_SETUP, 1), 31);  // a new game again
  click(MENU_GAME_SETUP, 6);
  click(MENU_GAME_SETUP, 15);
  EXPECT_FALSE(shown(MENU_GAME_SETUP));
  EXPECT_EQ(mp_screens().time_limit, 1);
}

TEST_F(MpScreens, TheChatBoxesFollowTheirRules) {
  host_with(2, 8);
  theMultiPlayer().StartSession();
  OpenChatOptionsPanel();
  ASSERT_TRUE(shown(MENU_CHAT_OPTIONS));
  const MultiPlayer& mp = theMultiPlayer();
  struct Step {
    int column, entry;
    int all, first, second;  // entries 0, 1 and 2 afterwards
  } steps[] = {
      {0, 1, 0, 0, 1},                   // one player's box cleared: the all-players box too
      {0, 1, 1, 1, 1},                   // the last cleared box set again: all players again
      {0, 5, 1, 1, 1},                   // an empty slot's box: nothing changes
      {1, 2, 0, 1, 0},                   // hear-from keeps its own column
      {1, 1, 0, 0, 0}, {1, 0, 1, 1, 1},  // the all-players box sets its whole column
  };
  for (const Step& s : steps) {
    ToggleChatFlag(s.column, s.entry);
    EXPECT_EQ(ChatPanelFlag(s.column, 0), s.all) << s.column << " " << s.entry;
    EXPECT_EQ(ChatPanelFlag(s.column, 1), s.first) << s.column << " " << s.entry;
    EXPECT_EQ(ChatPanelFlag(s.column, 2), s.second) << s.column << " " << s.entry;
    // Written to the session at once.
    const int in_session = s.column == 0 ? mp.ChatSendTo(1) : mp.ChatHearFrom(1);
    EXPECT_EQ(in_session, s.first);
  }
  // A 60th character sends the line at once.
  for (int k = 0; k < 60; ++k) {
    iLastChar = 'a' + k % 26;
    ChatOptionsFrame(MENU_CHAT_OPTIONS << 16, 0);
  }
  EXPECT_LE(std::strlen(ChatOptionsLine()), 2u);
}

TEST_F(MpScreens, ASecondRequestDoesNotReopenTheAnswerPanel) {
  host_with(1, 2);
  theMultiPlayer().StartSession();
  theMultiPlayer().Request().requester = 0x5000;
  theMultiPlayer().Request().incoming = 1;
  OpenRequestPanel();
  ASSERT_TRUE(shown(MENU_DIALOG2));
  click(MENU_DIALOG2, 2);  // Y
  EXPECT_EQ(find_item(MENU_DIALOG2, 2)->handler, nullptr);
  EXPECT_EQ(theMultiPlayer().Request().incoming, 0);
  theMultiPlayer().Request().incoming = 1;
  OpenRequestPanel();
  EXPECT_EQ(find_item(MENU_DIALOG2, 2)->handler, nullptr);
  // The decision closes it.
  theMultiPlayer().Request().decision_kind = 1;
  PaintRequestPanel(MENU_DIALOG2 << 16, 0);
  EXPECT_FALSE(shown(MENU_DIALOG2));
  EXPECT_FALSE(mp_screens().request_open);
}

TEST_F(MpScreens, AStartedGameShowsTheTransferOfTheMastersGame) {
  host_with(1, 2);
  MultiPlayer& mp = theMultiPlayer();
  mp.Transport().SetProgress(nullptr);
  mp.apply_to_game = true;
  mp.StartSession();
  EXPECT_EQ(mp.Transport().Progress(), &TransferProgressCallback);
  mp.Finalize(1);
  mp.apply_to_game = false;
}

// A session's start empties the request answers of the game before (slots
// 1 to 5; 0, 6 and 7 are the realm map's own), and the master answering a
// field query keeps the value it answered with in slot 0, as its own read
// of the field would.
TEST_F(MpScreens, AStartEmptiesTheRequestAnswersAndAnAnsweredQueryKeepsItsValue) {
  std::vector<int32_t> slots_before(HandshakeSlots, HandshakeSlots + HANDSHAKE_SLOTS);
  const uint8_t reaction_before = RealmReaction[3][5];
  host_with(1, 2);
  MultiPlayer& mp = theMultiPlayer();
  for (int32_t& s : HandshakeSlots) s = 7;
  mp.apply_to_game = true;
  mp.StartSession();
  EXPECT_EQ(std::vector<int32_t>(HandshakeSlots, HandshakeSlots + HANDSHAKE_SLOTS),
            (std::vector<int32_t>{7, -1, -1, -1, -1, -1, 7, 7}));
  RealmReaction[3][5] = 42;
  uint8_t wire[MAX_NETBUFF] = {};
  uint8_t* g = wire + NET_HEADER_SIZE;
  dv::put_le16(g, MSG_MAP_FIELD_QUERY);
  dv::put_le32(g + 6, 0x5000);
  dv::put_le32(g + 10, MAP_REACTION);
  dv::put_le32(g + 14, 5);  // index
  dv::put_le32(g + 18, 3);  // field
  const uint16_t length = GameMessageLength(MSG_MAP_FIELD_QUERY);
  BuildWireMessage(wire, MSG_MAP_FIELD_QUERY, 9, 0x5000, true, length);
  mp.InjectReceived(wire, NET_HEADER_SIZE + length + 1);
  EXPECT_EQ(mp.DroppedTotal(), 0u);
  EXPECT_EQ(HandshakeSlots[HS_ANSWER0], 42);
  mp.Finalize(1);
  mp.apply_to_game = false;
  std::copy(slots_before.begin(), slots_before.end(), HandshakeSlots);
  RealmReaction[3][5] = reaction_before;
}

// A player who leaves holding no realm passes nothing to the computer: the
// chat box says nothing of it.
TEST_F(MpScreens, APlayerWhoHeldNoRealmLeavesWithoutAChatLine) {
  host_with(1, 2);
  MultiPlayer& mp = theMultiPlayer();
  mp.apply_to_game = true;
  mp.StartSession();
  ClearChatBox();
  mp.Transport().MarkDeparted(0x5000);
  mp.CheckDepartedPlayers();
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(ChatBoxShownLine(i), "") << i;
  mp.Finalize(1);
  mp.apply_to_game = false;
}

// Entering the multiplayer menu leaves no adventure half chosen and no
// tutorial hints behind: the ruler acts again.
TEST_F(MpScreens, TheMultiplayerMenuClearsTheAdventureChoiceAndTheTutorialFlags) {
  const int32_t home = HomeRealm, acting = ActingRegent, state = ActingCharacterState;
  HomeRealm = 11;
  const int32_t ruler = static_cast<int32_t>(realm[11].regent());
  ActingRegent = ruler + 1;
  ActingCharacterState = 1;
  fTutorialGame = 1;
  fBattleTutorial = 1;
  ASSERT_EQ(OpenMultiPlayerMenu(), 1);
  EXPECT_EQ(ActingCharacterState, 0);
  EXPECT_EQ(ActingRegent, ruler);
  EXPECT_EQ(fTutorialGame, 0);
  EXPECT_EQ(fBattleTutorial, 0);
  HomeRealm = home;
  ActingRegent = acting;
  ActingCharacterState = state;
}

// The asker's decision on an adventure (game message 18 {1, 1, holding})
// reaches the realm map through the session as the holding to go to.
TEST_F(MpScreens, AnAdventuresDecisionNamesItsHoldingToTheRealmMap) {
  host_with(1, 2);
  MultiPlayer& mp = theMultiPlayer();
  mp.StartSession();
  MultiPlayerNetSession session(mp);
  EXPECT_EQ(session.GetDecisionKind(), 0);
  uint8_t wire[MAX_NETBUFF] = {};
  uint8_t* g = wire + NET_HEADER_SIZE;
  dv::put_le16(g, MSG_DECISION);
  dv::put_le32(g + 6, 0x5000);
  const int32_t decision[5] = {1, 1, 417, 0, 0};
  for (int k = 0; k < 5; ++k) dv::put_le32(g + 10 + 4 * k, static_cast<uint32_t>(decision[k]));
  const uint16_t length = GameMessageLength(MSG_DECISION);
  BuildWireMessage(wire, MSG_DECISION, 9, 0x5000, true, length);
  mp.InjectReceived(wire, NET_HEADER_SIZE + length + 1);
  EXPECT_EQ(session.GetDecisionKind(), 1);
  EXPECT_EQ(session.GetDecisionValue(1), 1);
  EXPECT_EQ(session.GetDecisionValue(2), 417);
  session.ClearRequest();
  EXPECT_EQ(session.GetDecisionKind(), 0);
}

TEST_F(MpScreens, LeavingAsksFirstAndTheEndOfTheGameIsShown) {
  host_with(1, 2);
  MultiPlayer& mp = theMultiPlayer();
  mp.StartSession();
  OpenLeaveGamePanel(false);
  click(MENU_DIALOG2, 3);  // N
  EXPECT_FALSE(shown(MENU_DIALOG2));
  EXPECT_TRUE(mp.IsMultiPlayerGame());
  OpenLeaveGamePanel(false);
  click(MENU_DIALOG2, 2);  // Y: left quietly, no notice
  EXPECT_FALSE(mp.IsMultiPlayerGame());
  EXPECT_FALSE(shown(MENU_DIALOG1));
  // A game that ends under this machine (the master left) is told.
  host_with(1, 2);
  mp.StartSession();
  mp.Finalize(0);
  ASSERT_TRUE(shown(MENU_DIALOG1));
  click(MENU_DIALOG1, 2);
  EXPECT_FALSE(shown(MENU_DIALOG1));
}

// Leaving for a new game: the network game ends quietly and the new-game
// entry runs as on the realm map, so a game still under way is asked about
// as any other.
TEST_F(MpScreens, LeavingForANewGameGoesOnToTheNewGamesQuestion) {
  struct Recorder : testkit::FrontEndBase {
    std::vector<int> asked;
    int kinds_offered = 0;
    void AskSaveQuestion(int text, void (*)(bool)) override { asked.push_back(text); }
    bool ShowTutorialMenu(int) override {
      ++kinds_offered;
      return true;
    }
  } rec;
  FrontEndScreens* before = set_front_end(&rec);
  const auto screen = fDomainScreen;
  const auto in_progress = fGameInProgress;
  fDomainScreen = 1;
  fGameInProgress = 1;
  host_with(1, 2);
  theMultiPlayer().StartSession();
  OpenLeaveGamePanel(false);
  click(MENU_DIALOG2, 2);  // Y
  EXPECT_FALSE(theMultiPlayer().IsMultiPlayerGame());
  EXPECT_EQ(rec.asked, std::vector<int>{127});
  EXPECT_EQ(rec.kinds_offered, 0);
  fDomainScreen = screen;
  fGameInProgress = in_progress;
  set_front_end(before);
}

TEST_F(MpScreens, TheRosterClosesOnceEveryPlayerHoldsARealm) {
  host_with(1, 2);
  MultiPlayer& mp = theMultiPlayer();
  mp.StartSession();
  // This machine plays as a joiner of the master in slot 0, whose grants
  // (game message 12) it takes without answering.
  mp.SetMasterFlag(false);
  mp.SetMasterId(0x5000);
  uint32_t number = 5;
  auto grant = [&](int r, uint32_t id) {
    uint8_t wire[MAX_NETBUFF] = {};
    uint8_t* g = wire + NET_HEADER_SIZE;
    dv::put_le16(g, MSG_REALM_CLAIM);
    dv::put_le32(g + 2, 1);
    dv::put_le32(g + 6, 0x5000);
    dv::put_le32(g + 10, static_cast<uint32_t>(r));
    dv::put_le32(g + 14, id);
    dv::put_le32(g + 18, static_cast<uint32_t>(2 * r - 1));
    const uint16_t length = GameMessageLength(MSG_REALM_CLAIM);
    BuildWireMessage(wire, MSG_REALM_CLAIM, number++, 0x5000, true, length);
    mp.InjectReceived(wire, NET_HEADER_SIZE + length + 1);
  };
  grant(11, mp.MyPlayerId());
  ShowPlayerRoster();
  PaintPlayerRoster(MENU_ROSTER << 16, 0);
  EXPECT_TRUE(shown(MENU_ROSTER));
  grant(7, 0x5000);
  EXPECT_EQ(mp.DroppedTotal(), 0u);
  ASSERT_TRUE(mp.AllPlayersHaveRealms());
  PaintPlayerRoster(MENU_ROSTER << 16, 0);
  EXPECT_FALSE(shown(MENU_ROSTER));
}

TEST_F(MpScreens, TheRosterListsTheOtherPlayersEachInItsSlotsRow) {
  put_texts({{43, "holds"}, {49, "is choosing"}});
  host_with(3, 4);
  MultiPlayer& mp = theMultiPlayer();
  mp.StartSession();
  // Slot 0's player left; slot 2's player claimed realm 7 from this master.
  mp.Transport().MarkDeparted(0x5000);
  uint8_t wire[MAX_NETBUFF] = {};
  uint8_t* g = wire + NET_HEADER_SIZE;
  dv::put_le16(g, MSG_REALM_CLAIM_REQUEST);
  dv::put_le32(g + 6, 0x5002);
  dv::put_le32(g + 10, 7);
  dv::put_le32(g + 14, 0x5002);
  dv::put_le32(g + 18, 13);
  const uint16_t length = GameMessageLength(MSG_REALM_CLAIM_REQUEST);
  BuildWireMessage(wire, MSG_REALM_CLAIM_REQUEST, 0x02000001, 0x5002, true, length);
  mp.InjectReceived(wire, NET_HEADER_SIZE + length + 1);
  ASSERT_EQ(mp.RealmOfPlayer(0x5002), 7);
  // This machine's own player has no row; the empty slot 0 leaves item 1 empty.
  const std::vector<RosterRow> rows = PlayerRosterRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].item, 2);
  EXPECT_EQ(rows[0].line, "Other is choosing");
  EXPECT_EQ(rows[1].item, 3);
  EXPECT_EQ(rows[1].line.rfind("Other holds ", 0), 0u) << rows[1].line;
}

}  // namespace

// Two copies of the game on this machine, each in its own folder, headless
// on the machine's clock (DV_REALTIME=1) with fast network waits: one hosts
// and the other joins through the multiplayer screens with the player's own
// keys and clicks (M, "Local network", the name screen, "This machine",
// Host or Join, the session's row, the lobby, the set-up). Both reach the
// realm choice, each chooses a realm, the roster closes, both read turn 0's
// report into the administration; F3 on the host shows the joiner's row
// with its realm, and a line typed there reaches the joiner's chat box.
// Both end the administration; in the first action round the joiner founds
// a holding in the host's first province, and the host's opposition screen
// opens on it, rolls and shows the outcome.
//
// The two programs meet through what their screens show: every step that
// waits for the other machine is held by an await of the text it needs
// (the session listed, the set-up, the realm choice, the report, the line
// sent, the action round, the opposition and its outcome). So does each
// click, key or dump that needs what the step before it brings: the
// host's players once Host has opened their screen, the realm choice once
// the chat box that opens just after it is up, the joiner's realm before
// Choose, the map after the report (it fades in through black), the chat
// options before the host types. On a loaded machine two clicks may reach
// the game within one frame, which takes only the last, and End is refused
// until the tally has ended. End waits for "Treasury
// after" (the tally's last line), the host's Collect for the map label its
// Players panel covered, and each of the joiner's picks on the
// found-a-holding panel for the part the pick before it opens (the realm's
// provinces, the kinds of holding, the target). Where a step must come after
// a frame the other machine dumps, which no screen of its own shows, it
// awaits that file (awaitfile): the host starts the game once the joiner's
// wait is dumped and sends its line once the joiner's map is; the joiner
// chooses its realm once the host's realm has left its map (the host chose
// it) and the host's roster is dumped, acts once the host's action round
// is dumped, and leaves once the host's outcome is.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "host/host.h"
#include "testkit/testkit.h"
#include "text_walk.h"

namespace {

using testkit::differing;
using testkit::frame_pixels;

// This test process's own block of ports, held apart from every other test's.
uint16_t base_port() { return testkit::port_block(); }

// The realm choice shows the whole map beside its 216-wide panel at zoom
// 1045, centred on x 950 at the top.
constexpr int kPanel = 216, kZoom = 1045;
int choice_x(int map_x) {
  const int w = (640 - kPanel) * kZoom / 256;
  return kPanel + (map_x - (950 - w / 2)) * 256 / kZoom;
}
int choice_y(int map_y) { return map_y * 256 / kZoom; }

std::string click(int tick, int x, int y) {
  return std::to_string(tick) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
std::string key(int tick, const char* vk) {
  return std::to_string(tick) + " key " + vk + "\n" + std::to_string(tick + 1) + " keyup " + vk + "\n";
}
std::string typed(int tick, const std::string& s) {
  std::string out;
  for (char c : s) out += std::to_string(tick++) + " char " + std::to_string(static_cast<unsigned char>(c)) + "\n";
  return out;
}

// Both machines: M (pressed again until the main panel, which a slow start
// may open late, takes it; the menus above it ignore it), "Local network",
// its OK, then "This machine". On the machine's clock each screen is
// awaited before it is clicked: a click that comes while the screen before
// is still opening (a flash, the network's preparation, a menu's clearing of
// the input) is taken by that and lost, and a loaded machine's sanitized copy
// can take longer than any fixed gap. On the game's own clock the frames
// come as counted and the dumps stay where they were reviewed.
std::string to_name_screen(bool machine_clock) {
  std::string out;
  for (int t = 20; t <= 140; t += 20) out += key(t, "0x4D");
  if (machine_clock) out += "150 await Local network\n";
  out += click(170, 260, 174) + click(180, 361, 224);
  if (machine_clock) out += "185 await Your name:\n";
  return out + click(200, 273, 204);
}

// A reviewed crop of a dumped frame: tests/e2e/golden/mp_NAME.pcx
// (DV_UPDATE_GOLDENS=1 rewrites it).
void expect_crop(const std::string& frame_file, const char* name, int x0, int y0, int x1, int y1) {
  const std::vector<uint8_t> f = frame_pixels(frame_file);
  ASSERT_EQ(f.size(), 640u * 480u) << frame_file;
  std::vector<uint8_t> crop;
  for (int y = y0; y < y1; ++y) crop.insert(crop.end(), f.begin() + y * 640 + x0, f.begin() + y * 640 + x1);
  const std::string golden = testkit::source_dir() + "/tests/e2e/golden/mp_" + name + ".pcx";
  auto write = [&](const std::string& path) {
    // The frame's own palette goes with the crop.
    const std::vector<uint8_t> bytes = testkit::read_file(frame_file);
    ASSERT_GE(bytes.size(), 769u);
    std::vector<host::Rgb> pal(256);
    std::memcpy(pal.data(), bytes.data() + bytes.size() - 768, 768);
    ASSERT_TRUE(host::write_pcx8(path, crop.data(), x1 - x0, y1 - y0, x1 - x0, pal.data()));
  };
  if (std::getenv("DV_UPDATE_GOLDENS")) {
    write(golden);
    return;
  }
  int w = 0, h = 0;
  const std::vector<uint8_t> g = testkit::picture_pixels(golden, &w, &h);
  if (g != crop || w != x1 - x0 || h != y1 - y0) {
    testkit::run("mkdir -p " + testkit::source_dir() + "/build/golden-out");
    const std::string out = testkit::source_dir() + "/build/golden-out/mp_" + name + ".actual.pcx";
    write(out);
    ADD_FAILURE() << name << " differs from its golden; actual in " << out;
  }
}

// The first turn's report read and left, as a player does.
std::string through_report(int tick) { return click(tick, 104, 32) + click(tick + 40, 320, 240) + click(tick + 60, 320, 452); }

}  // namespace

TEST(MultiplayerProgram, TwoCopiesHostAndJoinThroughTheScreensChooseRealmsAndChat) {
  // The joiner plays a realm other than the host's first pick, with a
  // province well inside the view.
  // The joiner's choice shows the host's realm 11 first (the host has not
  // chosen yet): the realm it plays is the one clicked.
  LoadInitialGame();
  int pick = 0, px = 0, py = 0;
  for (int p = 1; p <= LAST_PROVINCE && !pick; ++p) {
    const int r = static_cast<int>(province[p].owner());
    if (r < 1 || r >= MATRIX_COLUMNS || r == 11 || !realm[r].selectable() || regents[2 * r - 1].led_unit <= 0) continue;
    const int x = choice_x(province[p].x), y = choice_y(province[p].y);
    if (x > 260 && x < 600 && y > 80 && y < 440) pick = r, px = x, py = y;
  }
  ASSERT_NE(pick, 0);
  // The joiner's found-a-holding panel lists the realms in play in two
  // columns of 16 rows: the host's realm 11 is chosen there, then its first
  // province and the first kind of holding.
  int listed = 0, host_row = -1;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    if (!realm[r].in_play() || r == WILD_REALM) continue;
    if (r == 11) host_row = listed;
    ++listed;
  }
  ASSERT_GE(host_row, 0);

  const std::string dir = "/tmp/dvmp_" + std::to_string(::getpid());
  ASSERT_EQ(testkit::run("rm -rf " + dir + " && mkdir -p " + dir + " && cp -r " + testkit::demo_dir() + " " + dir +
                         "/h && cp -r " + testkit::demo_dir() + " " + dir + "/j"),
            0);
  // The host: the name screen's Host, two players, Open; the set-up opens
  // once the joiner is in, and its Done starts the game; the first pick is
  // chosen; after the report F3, a line and Enter; the chat options'
  // Done, the administration's Collect and End; the opposition's Act (the
  // roll, no regency bid) and, with the outcome shown, Done. Each step that
  // waits for the other machine awaits the text of the screen it leads to
  // (the script's later ticks, its dumps' among them, count from there).
  const std::string host =
      to_name_screen(true) + click(210, 404, 256) + "220 await Most players:\n" + click(230, 232, 204) +
      click(240, 404, 256) + "400 await Set-up\n" + "420 awaitfile ../j/wait.pcx\n" + click(440, 320, 340) +
      "450 await Friends\n" + "455 await Press F3 to talk\n" + click(470, 132, 320) +
      "480 await is still choosing a realm.\n" + "500 await Consul\n" + through_report(520) + "600 await Lvl\n" +
      key(680, "0x72") + "700 await All players\n" + "715 awaitfile ../j/before.pcx\n" + typed(720, "Well met") +
      "730 char 13\n" + key(730, "0x0D") + "740 await Wanderer: Well met\n" + click(820, 460, 406) +
      "830 await GALLOWREACH\n" + click(880, 129, 449) + "890 await Treasury after\n" + click(920, 129, 449) +
      "930 await your action\n" + "950 await founds a holding:\n" + click(970, 334, 316) +
      "980 await They succeeded|They failed\n" + click(1000, 414, 316) + "1100 close\n";
  // The joiner: a name of its own, Join, the host's session once listed,
  // Done; the wait; then its realm on the map and, once the host's realm
  // has left the map's choices (the host chose it) and the host's roster
  // is dumped, Choose; the host's line in the chat box; Collect
  // and End; in the action round the found-a-holding icon, the host's realm,
  // its first province, the first kind and Act: the roll waits for the
  // host's answer; then Done. The host's realm's name stands on the
  // joiner's map until it is chosen.
  std::string host_label = RealmNameText(11);
  for (char& c : host_label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string rename;
  for (int k = 0; k < 10; ++k) rename += std::to_string(210 + k) + " char 8\n";
  rename += typed(225, "Brenna");
  const std::string joiner =
      to_name_screen(true) + rename + click(380, 320, 256) + "390 await Draventhal\n" + click(410, 273, 183) +
      click(425, 404, 256) + "435 await Waiting for the host\n" + "450 await Friends\n" +
      "455 await Press F3 to talk\n" + click(470, px, py) + "480 await " + RealmNameText(pick) + "\n" +
      "490 await gone " + host_label + "\n" + "495 awaitfile ../h/roster.pcx\n" + click(500, 132, 320) +
      "600 await Consul\n" + through_report(620) + "685 await Lvl\n" + "700 await Well met\n" + click(720, 129, 449) +
      "730 await Treasury after\n" + click(760, 129, 449) + "770 await your action\n" + click(790, 33, 179) +
      "795 await Whose land?\n" + click(805, 100 + 160 * (host_row / 16), 148 + 15 * (host_row % 16)) +
      "810 await Provinces\n" + click(820, 100, 165) + "825 await Kind\n" + click(835, 270, 163) +
      "840 await Target\n" + "848 awaitfile ../h/round.pcx\n" + click(850, 193, 444) + "860 await Won|Lost\n" +
      click(900, 293, 444) + "950 awaitfile ../h/outcome.pcx\n" + "960 close\n";
  testkit::write_file(dir + "/h/script.txt", host);
  testkit::write_file(dir + "/j/script.txt", joiner);
  const std::string env = "DV_REALTIME=1 DV_NET_FAST=1 DV_NET_DEPART_MS=20000 DV_TEXTLOG=texts.log DV_NET_PORT=" +
                          std::to_string(base_port()) + " DV_SCRIPT=script.txt " + testkit::kTimeout +
                          testkit::bin("draventhal") + " --headless X";
  // The dumps are on the scripts' clocks: each named frame is taken a few
  // ticks after the await before it.
  const std::string cmd =
      "cd " + dir + " && { (cd h && DV_SEED=1 DV_DUMP=175:connect.pcx,205:name.pcx,225:host.pcx,300:lobby.pcx," +
      "410:setup.pcx,460:choice.pcx,485:roster.pcx,510:report.pcx,710:chat.pcx,770:sent.pcx,940:round.pcx," +
      "960:opposition.pcx,990:outcome.pcx " + env +
      " > out.txt 2>&1; echo $? > status) & (cd j && DV_SEED=2 DV_DUMP=400:list.pcx,437:wait.pcx,460:choice.pcx," +
      "610:report.pcx,690:before.pcx,710:after.pcx,750:admin.pcx,845:found.pcx,870:rolled.pcx " + env +
      " > out.txt 2>&1; echo $? > status) & wait; }";
  testkit::run(cmd);
  for (const char* who : {"h", "j"}) {
    const std::string d = dir + "/" + who;
    EXPECT_EQ(testkit::read_text(d + "/status"), "0\n") << who << ": " << testkit::read_text(d + "/out.txt");
  }
  auto frame = [&](const char* who, const char* name) { return frame_pixels(dir + "/" + who + "/" + name + ".pcx"); };
  const auto connect = frame("h", "connect"), name = frame("h", "name"), hosting = frame("h", "host"),
             lobby = frame("h", "lobby"), setup = frame("h", "setup"), h_choice = frame("h", "choice"),
             roster = frame("h", "roster"), h_report = frame("h", "report"), chat = frame("h", "chat"),
             sent = frame("h", "sent"), round = frame("h", "round"), opposition = frame("h", "opposition");
  const auto list = frame("j", "list"), wait = frame("j", "wait"), j_choice = frame("j", "choice"),
             j_report = frame("j", "report"), before = frame("j", "before"), after = frame("j", "after");
  for (const auto* f : {&connect, &name, &hosting, &lobby, &setup, &h_choice, &roster, &h_report, &chat, &sent, &list,
                        &wait, &j_choice, &j_report, &before, &after, &round, &opposition})
    ASSERT_EQ(f->size(), 640u * 480u);
  // Each screen replaced the one before it where it stands.
  EXPECT_GT(differing(connect, name, 162, 46, 478, 278), 2000);
  EXPECT_GT(differing(name, hosting, 162, 46, 478, 278), 1000);
  EXPECT_GT(differing(hosting, lobby, 142, 120, 498, 232), 5000);
  EXPECT_GT(differing(lobby, setup, 208, 100, 432, 364), 20000);
  EXPECT_GT(differing(list, wait, 142, 120, 498, 232), 5000);
  // The realm choice on both machines: its panel on the left.
  EXPECT_GT(differing(setup, h_choice, 0, 64, kPanel, 480), 20000);
  EXPECT_GT(differing(wait, j_choice, 0, 64, kPanel, 480), 20000);
  // The roster over the host's map while the joiner still chooses.
  EXPECT_GT(differing(h_choice, roster, 83, 80, 555, 400), 20000);
  // Both read the report, and F3 brought the chat options panel up.
  EXPECT_GT(differing(roster, h_report, 0, 0, 640, 480), 640 * 100);
  EXPECT_GT(differing(h_report, chat, 83, 130, 555, 450), 472 * 320 / 3);
  // The host's line reached the joiner's chat box across the top.
  EXPECT_GT(differing(before, after, 0, 0, 640, 64), 50);
  EXPECT_EQ(differing(before, after, 0, 200, 640, 480), 0);
  // The joiner's action against the host's province opened the host's
  // opposition screen over its map, and its roll's outcome was shown there.
  EXPECT_GT(differing(round, opposition, 142, 146, 498, 334), 356 * 188 / 3);
  const std::string h_texts = testkit::read_text(dir + "/h/texts.log");
  const size_t outcome_at = h_texts.find("dump 990 ");
  ASSERT_NE(outcome_at, std::string::npos);
  const std::string outcome = h_texts.substr(outcome_at, h_texts.find("\ndump ", outcome_at + 1) - outcome_at);
  EXPECT_TRUE(outcome.find(" They succeeded\n") != std::string::npos || outcome.find(" They failed\n") != std::string::npos)
      << outcome;
  // Under the game icon both machines show the players of the game: "M 2"
  // on the map of the running game, nothing on the connection screens.
  auto dumped = [](const std::string& texts, int tick) {
    const size_t at = texts.find("dump " + std::to_string(tick) + " ");
    return at == std::string::npos ? std::string() : texts.substr(at, texts.find("\ndump ", at + 1) - at);
  };
  const std::string j_texts = testkit::read_text(dir + "/j/texts.log");
  EXPECT_NE(dumped(h_texts, 770).find(" M 2"), std::string::npos) << dumped(h_texts, 770);
  EXPECT_NE(dumped(j_texts, 690).find(" M 2"), std::string::npos) << dumped(j_texts, 690);
  EXPECT_EQ(dumped(h_texts, 175).find(" M "), std::string::npos);

  // Every text of both machines' screens reads (the text check of
  // text_walk.h), the chat box's lines over the joiner's map among them.
  for (const char* who : {"h", "j"}) {
    const std::map<int, std::string> names =
        who[0] == 'h' ? std::map<int, std::string>{{175, "connection menu"}, {205, "name and provider"},
                                                   {225, "hosting"},         {300, "lobby"},
                                                   {410, "set-up"},          {460, "realm choice"},
                                                   {485, "roster"},          {510, "report"},
                                                   {710, "chat options"},    {770, "line sent"},
                                                   {940, "action round"},    {960, "opposition"},
                                                   {990, "opposition's outcome"}}
                      : std::map<int, std::string>{{400, "session list"}, {437, "join wait"}, {460, "realm choice"},
                                                   {610, "report"},       {690, "map"},       {710, "chat box"},
                                                   {750, "administration"}, {845, "found a holding"},
                                                   {870, "rolled"}};
    const std::string d = dir + "/" + who;
    // The players' mark "M 2" at the game icon's foot, red without a plate
    // as the icon draws it, reads poorly where the demo's chat box
    // parchment or the set-up's dimmed map lies under it: the demo's art
    // is to give it a darker ground there.
    const char* mark = "\"M 2\" at (609,37)";
    // The new holding's outcome stands where the panel puts its roll, on
    // the chance figure's row: the word ("Won" or "Lost", as the die fell)
    // lies on the figure.
    const char* outcome = ",249)-(278,255)";
    const std::vector<textwalk::Known> known =
        who[0] == 'h' ? std::vector<textwalk::Known>{{"set-up", mark}, {"roster", mark}}
                      : std::vector<textwalk::Known>{
                            {"join wait", mark}, {"found a holding", mark}, {"rolled", mark}, {"rolled", outcome}};
    EXPECT_EQ(textwalk::judged(d + "/texts.log", d, names, known), "") << who;
  }

  // The set-up, the roster while the joiner chooses, and the chat options
  // panel's rows as reviewed.
  expect_crop(dir + "/h/setup.pcx", "setup", 208, 100, 432, 364);
  expect_crop(dir + "/h/roster.pcx", "roster", 83, 80, 555, 400);
  expect_crop(dir + "/h/chat.pcx", "chat_rows", 97, 259, 541, 392);

  // Turn 0's autosaves: each machine plays its own realm, both hold both
  // players' realms and agree on the map.
  int home[2] = {0, 0};
  std::vector<std::vector<int>> map(2);
  std::vector<std::vector<int>> held(2);
  for (int k = 0; k < 2; ++k) {
    const std::string save = dir + (k == 0 ? "/h" : "/j") + "/SaveGame/current.sav";
    ASSERT_TRUE(testkit::load_saved_game(save)) << save;
    home[k] = HomeRealm;
    EXPECT_EQ(iTurn, 0);
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      map[k].push_back(static_cast<int>(province[p].owner()));
      map[k].push_back(static_cast<int>(province[p].level()));
    }
    for (int r = 1; r < MATRIX_COLUMNS; ++r)
      if (realm[r].player_held()) held[k].push_back(r);
  }
  EXPECT_EQ(home[0], 11);
  // Not the realm its choice showed first: the one its click took.
  EXPECT_EQ(home[1], pick);
  const std::vector<int> both = {std::min(home[0], home[1]), std::max(home[0], home[1])};
  EXPECT_EQ(held[0], both);
  EXPECT_EQ(held[1], both);
  EXPECT_EQ(map[0], map[1]);
  if (::testing::Test::HasFailure() || std::getenv("DV_KEEP_TMP")) {
    std::fprintf(stderr, "kept %s\n", dir.c_str());
    return;
  }
  testkit::run("rm -rf " + dir);
}

// The connection screens as a player opens them alone (the machine's clock
// not needed): every screen and the lobby as reviewed.
TEST(MultiplayerProgram, TheConnectionScreensAsReviewed) {
  const std::string dir = testkit::fresh_demo("dvmpscreens");
  ::setenv("DV_NET_PORT", std::to_string(base_port()).c_str(), 1);
  // The search runs beside the frames (about 5 s of the network's clock,
  // which the game's own clock does not wait for): its end is awaited.
  // Join (the search, until the list's heading shows), Back, Host, Open
  // (the lobby) and its Cancel.
  const std::string script = to_name_screen(false) + click(210, 320, 256) +
                             "220 await within 5000000 Games on the network:\n" + click(240, 236, 256) +
                             click(260, 404, 256) + click(280, 404, 256) + click(310, 220, 210) + "350 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "165:connect.pcx,190:name.pcx,230:list.pcx,270:host.pcx,300:lobby.pcx,"
                                              "330:after.pcx",
                                 &out),
            0)
      << out;
  expect_crop(dir + "/connect.pcx", "connect", 162, 46, 478, 246);
  expect_crop(dir + "/name.pcx", "name", 162, 46, 478, 278);
  expect_crop(dir + "/list.pcx", "list", 162, 46, 478, 278);
  expect_crop(dir + "/host.pcx", "host", 162, 46, 478, 278);
  expect_crop(dir + "/lobby.pcx", "lobby", 142, 120, 498, 232);
  // Cancel left the network: the main panel is back.
  const auto lobby = frame_pixels(dir + "/lobby.pcx"), after = frame_pixels(dir + "/after.pcx");
  ASSERT_EQ(after.size(), 640u * 480u);
  EXPECT_GT(differing(lobby, after, 110, 0, 529, 480), 20000);
  testkit::run("rm -rf " + dir);
}

// A host waits in its lobby far longer than the realm map's idle wait (1092
// ticks without input; the host runs on the game's own clock, which passes
// them in moments) and no show comes: the lobby stays, and a joiner that
// comes along later (on the machine's clock) finds the session and joins
// it. Before, the battle intro replaced the lobby and the search found no
// game while it played. The joiner's window then goes behind another one
// and stays there for 200 ticks (11 s, twice the departure time-out here)
// after the host has shown its set-up, whose Done starts the game: the
// joiner still answers, so the host waits for it at the start, and once in
// front again it joins the game. Before, an inactive window received
// nothing, and the host took it for departed.
TEST(MultiplayerProgram, ALobbyHeldPastTheIdleWaitStaysAndAJoinerBehindAnotherWindowStaysIn) {
  const std::string dir = "/tmp/dvmp_lobby_" + std::to_string(::getpid());
  ASSERT_EQ(testkit::run("rm -rf " + dir + " && mkdir -p " + dir + " && cp -r " + testkit::demo_dir() + " " + dir +
                         "/h && cp -r " + testkit::demo_dir() + " " + dir + "/j && printf '[LOGCOMMENT]\\n' >> " + dir +
                         "/h/dvsetup.cfg"),
            0);
  // The host: Host, two players, Open at tick 240; the lobby until the
  // joiner fills it (the set-up opens), awaited only at tick 2600; Done
  // starts the game, and the host stays until the joiner has left it (the
  // game-ended notice).
  const std::string host = to_name_screen(false) + click(210, 404, 256) + click(230, 232, 204) + click(240, 404, 256) +
                           "2600 await within 5000000 Set-up\n" + click(2640, 320, 340) +
                           "2700 await within 5000000 The network game has ended.\n" + "2710 close\n";
  // The joiner: Join, the host's session once listed, OK; the window
  // behind another from tick 430 until 200 ticks after the host's set-up
  // is dumped; it leaves once the game has started (the realm choice).
  const std::string joiner = to_name_screen(true) + click(380, 320, 256) + "390 await Draventhal\n" +
                             click(410, 273, 183) + click(425, 404, 256) + "430 activate 0\n" +
                             "435 awaitfile ../h/setup.pcx\n635 activate 1\n" + "645 await Friends\n" + "665 close\n";
  testkit::write_file(dir + "/h/script.txt", host);
  testkit::write_file(dir + "/j/script.txt", joiner);
  const std::string env = "DV_NET_FAST=1 DV_NET_PORT=" + std::to_string(base_port()) + " DV_SCRIPT=script.txt " +
                          testkit::kTimeout + testkit::bin("draventhal") + " --headless X";
  // The joiner starts once the host has shown its lobby at tick 2500 (or
  // has stopped): on a loaded machine the host's ticks may come slower than
  // the joiner's clock, and a joiner in before then changes that frame.
  const std::string joiner_after_held = "until [ -e h/held.pcx ] || [ -e h/status ]; do sleep 0.1; done; ";
  const std::string cmd = "cd " + dir + " && { (cd h && DV_SEED=1 DV_TEXTLOG=texts.log " +
                          "DV_DUMP=300:lobby.pcx,2500:held.pcx,2610:setup.pcx,2705:ended.pcx " + env +
                          " > out.txt 2>&1; echo $? > status) & (" + joiner_after_held +
                          "cd j && DV_SEED=2 DV_REALTIME=1 DV_DUMP=650:choice.pcx " + env +
                          " > out.txt 2>&1; echo $? > status) & wait; }";
  testkit::run(cmd);
  for (const char* who : {"h", "j"}) {
    const std::string d = dir + "/" + who;
    EXPECT_EQ(testkit::read_text(d + "/status"), "0\n") << who << ": " << testkit::read_text(d + "/out.txt");
  }
  // No show in the host's log, and its lobby at tick 2500 as at tick 300.
  const std::string log = testkit::read_text(dir + "/h/rand.log");
  EXPECT_EQ(log.find("Show: "), std::string::npos) << log;
  const auto lobby = frame_pixels(dir + "/h/lobby.pcx"), held = frame_pixels(dir + "/h/held.pcx"),
             setup = frame_pixels(dir + "/h/setup.pcx"), choice = frame_pixels(dir + "/j/choice.pcx");
  for (const auto* f : {&lobby, &held, &setup, &choice}) ASSERT_EQ(f->size(), 640u * 480u);
  EXPECT_EQ(differing(lobby, held, 142, 120, 498, 232), 0);
  // The joiner came in: the host's set-up replaced its lobby, and the game
  // began on the joiner (its realm choice's panel on the left).
  EXPECT_GT(differing(held, setup, 208, 100, 432, 364), 20000);
  EXPECT_GT(differing(lobby, choice, 0, 64, kPanel, 480), 20000);
  // The host's screens read, the game-ended notice among them.
  const std::string texts = testkit::read_text(dir + "/h/texts.log");
  EXPECT_NE(texts.find("The network game has ended."), std::string::npos);
  // Known: the players' mark over the set-up's dimmed map (see the
  // two-copy test).
  for (const std::string& f : testkit::text_faults(dir + "/h/texts.log", dir + "/h"))
    if (f.find("(setup.pcx): \"M 2\" at (609,37)") == std::string::npos) ADD_FAILURE() << f;
  if (::testing::Test::HasFailure() || std::getenv("DV_KEEP_TMP")) {
    std::fprintf(stderr, "kept %s\n", dir.c_str());
    return;
  }
  testkit::run("rm -rf " + dir);
}

// A name of sixteen wide letters on the name screen, and a game name of as
// many on the host screen, stays inside the frame: the line keeps the end of the name, where the
// typing goes on, behind "..". Before, it ran past the frame's right edge.
TEST(MultiplayerProgram, ASixteenLetterNameStaysInsideTheFrame) {
  const std::string dir = testkit::fresh_demo("dvmpname");
  ::setenv("DV_NET_PORT", std::to_string(base_port()).c_str(), 1);
  ::setenv("DV_TEXTLOG", "texts.log", 1);
  std::string script = to_name_screen(false);
  for (int k = 0; k < 12; ++k) script += std::to_string(205 + k) + " char 8\n";
  script += typed(220, std::string(16, 'W')) + click(250, 404, 256);  // Host
  for (int k = 0; k < 12; ++k) script += std::to_string(265 + k) + " char 8\n";
  script += typed(280, std::string(16, 'W')) + "320 close\n";
  std::string out;
  ASSERT_EQ(testkit::play_script(dir, script, "245:name16.pcx,310:host16.pcx", &out), 0) << out;
  ::unsetenv("DV_TEXTLOG");
  for (const std::string& f : testkit::text_faults(dir + "/texts.log", dir)) ADD_FAILURE() << f;
  const std::string texts = testkit::read_text(dir + "/texts.log");
  EXPECT_NE(texts.find("Your name: ..WWW"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Game name: ..WWW"), std::string::npos) << texts;
  testkit::run("rm -rf " + dir);
}

// The adventure-scenario screen over the initial game: the first entry
// without files, the progress file's 35 bytes (a party row of 10 stays the
// byte 10), short and out-of-range files, won scenarios and the finale's
// once, ticks, the start's scene request, reopenings that keep the loaded
// characters bounded, and party files and initial conditions that cannot be
// written or read.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "adventure/adventure_flow.h"
#include "adventure/scenarios.h"
#include "domain/domain_phases.h"
#include "engine3d/scene.h"
#include "frontend/menu_table.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/services/services.h"
#include "platform/services/sound.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"
#include "ui/ui_hooks.h"
#include "testkit/service_bases.h"

namespace {

using namespace adventure;

// A party of the four pools' first rows.
constexpr int kFirstRows[8] = {1, 3, 81, 89, 10, 72, 62, 90};

class RecordingSound : public testkit::SoundBase {
 public:
  std::vector<int> played;
  int32_t play(int32_t id, int32_t, int32_t) override {
    played.push_back(id);
    return 1;
  }
};

// Characters by id: a handle per load, released ones forgotten; a
// character's hit points by id (5 unless told).
class Loads : public testkit::AdventuresBase {
 public:
  std::set<int> outstanding;
  std::map<int, std::array<uint8_t, 173>> records;
  std::map<int, int> hit_points;
  int next = 1;
  int LoadStats(int32_t id, int) override {
    std::array<uint8_t, 173> r{};
    r[72] = static_cast<uint8_t>(hit_points.count(id) ? hit_points[id] : 5);
    r[79] = 9;
    r[95] = 0;
    r[101] = 255;
    records[next] = r;
    outstanding.insert(next);
    return next++;
  }
  void ReleaseCharacter(int h) override {
    outstanding.erase(h);
    records.erase(h);
  }
  uint8_t* CharacterRecordBytes(int h) override {
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second.data();
  }
};

// The notices the player is shown.
class Notices : public testkit::DomainScreenBase {
 public:
  std::vector<std::string> shown;
  void ShowNotice(const char* text) override { shown.emplace_back(text); }
  void ShowTitledNotice(const char* title, const char* text) override {
    shown.emplace_back(std::string(title) + "|" + text);
  }
};

class Scenarios : public testkit::TempInstall {
 protected:
  RecordingSound snd;
  Loads loads;
  Notices notices;
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"graphics/default.col", "graphics/DAGGER.pcx", "strdat.dat"});
    reset_services();
    set_sound(&snd);
    set_adventures(&loads);
    dv::reset_domain_turn_state();
    LoadInitialGame();
    ResetSavedTurnWords();
    cntModalMenus = 0;
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
    ResetMenus();
    ResetPanels();
    del_all_regions();
    for (ScenarioRecord& s : AdventureScenarioTable) s.state = 0;
    for (ScenarioPartyMember& m : ScenarioParty) m = ScenarioPartyMember{};
    ScenariosAllWon = 0;
    CurrentScenario = 0;
    PartyFilePending = 0;
    ScenarioWon = 0;
    iGameType = GAME_TYPE_ADVENTURE_SCENARIOS;
    set_domain_screen(&notices);
  }
  void TearDown() override {
    set_domain_screen(nullptr);
    fVerbose = 0;
    for (ScenarioPartyMember& m : ScenarioParty) m = ScenarioPartyMember{};
    iGameType = GAME_TYPE_NORMAL;
    reset_services();
    dv::reset_domain_turn_state();
    cntModalMenus = 0;
    TempInstall::TearDown();
  }
  void reopen() {
    ClosePanel(MENU_SCENARIOS);
    pop_region_layer();
    ResetMenus();
    OpenAdventureScenarios();
  }
  std::vector<uint8_t> file() { return testkit::read_file(path("advscn.dat")); }
  std::string log() { return std::filesystem::exists(path("rand.log")) ? testkit::read_text(path("rand.log")) : ""; }
  static std::vector<uint8_t> game_state() {
    std::vector<uint8_t> bytes;
    WriteSavedGame(bytes);
    return bytes;
  }
};

TEST_F(Scenarios, TheFirstEntryDrawsAPartyOfTwoFromEachPoolAndMarksTheCurrentPlayed) {
  OpenAdventureScenarios();
  EXPECT_TRUE(IsPanelOpen(MENU_SCENARIOS));
  const std::set<int> warriors = {1, 3, 19, 60, 40, 2, 103, 101, 104, 95, 15, 53, 102,
                                  97, 98, 9, 65, 23, 99, 96, 100, 94, 25, 26, 56};
  const std::set<int> wizards = {62, 90, 28, 55, 70, 35, 22, 59, 112, 117, 24, 115, 116, 66, 4, 87, 111, 80, 113, 114, 76};
  EXPECT_TRUE(warriors.count(ScenarioParty[0].row));
  EXPECT_TRUE(warriors.count(ScenarioParty[1].row));
  EXPECT_NE(+regents[ScenarioParty[0].row].character_id, +regents[ScenarioParty[1].row].character_id);
  EXPECT_TRUE(wizards.count(ScenarioParty[6].row));
  for (const ScenarioPartyMember& m : ScenarioParty) {
    EXPECT_EQ(m.chosen, 0);
    EXPECT_GE(m.handle, 0);
  }
  EXPECT_EQ(AdventureScenarioTable[0].state, 1);
  for (int i = 1; i < SCENARIOS; ++i) EXPECT_EQ(AdventureScenarioTable[i].state, 0);
  // Every offered site is available in this mode.
  for (int s = 0; s < SITE_COUNT; ++s) EXPECT_EQ(+AdventureSiteTable[s].state, 1);
  // Asked again while open (every frame of the realm map): nothing new.
  const int handles = static_cast<int>(loads.outstanding.size());
  OpenAdventureScenarios();
  EXPECT_EQ(static_cast<int>(loads.outstanding.size()), handles);
}

TEST_F(Scenarios, TheProgressFileIsItsThirtyFiveBytesAndReadsBack) {
  OpenAdventureScenarios();
  ScenarioParty[3].row = 10;  // the byte 10 is no line end
  ScenarioParty[2].dead = 1;
  ScenarioParty[5].chosen = 1;
  AdventureScenarioTable[4].state = 2;
  ScenariosAllWon = 1;
  CurrentScenario = 6;
  ASSERT_TRUE(WriteAdventureScenarios());
  const std::vector<uint8_t> b = file();
  ASSERT_EQ(b.size(), 35u);
  EXPECT_EQ(b[4], 2);
  EXPECT_EQ(b[8], 1);
  EXPECT_EQ(b[9], 0);
  EXPECT_EQ(b[10 + 2], 1);
  EXPECT_EQ(b[18 + 5], 1);
  EXPECT_EQ(b[26 + 3], 10);
  EXPECT_EQ(b[34], 6);
  for (ScenarioPartyMember& m : ScenarioParty) m = ScenarioPartyMember{};
  CurrentScenario = 0;
  ASSERT_TRUE(ReadAdventureScenarios());
  EXPECT_EQ(ScenarioParty[3].row, 10);
  EXPECT_EQ(ScenarioParty[2].dead, 1);
  EXPECT_EQ(ScenarioParty[5].chosen, 1);
  EXPECT_EQ(AdventureScenarioTable[4].state, 2);
  EXPECT_EQ(CurrentScenario, 6);
}

TEST_F(Scenarios, ShortAndOutOfRangeFilesReadSafely) {
  struct Case {
    std::vector<uint8_t> bytes;
    int current;
    bool redraw;  // the party is drawn anew
  };
  std::vector<uint8_t> full(35, 0);
  for (int i = 0; i < 8; ++i) full[26 + i] = static_cast<uint8_t>(kFirstRows[i]);
  std::vector<uint8_t> bad_row = full;
  bad_row[26 + 2] = 200;  // beyond the extra regent row 117
  std::vector<uint8_t> bad_current = full;
  bad_current[34] = 9;
  const Case cases[] = {
      {{1, 2, 1}, 0, true},  // too short for the states
      {bad_row, 0, true},
      {bad_current, 0, false},
      {full, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    for (ScenarioPartyMember& m : ScenarioParty) m = ScenarioPartyMember{};
    testkit::write_file(path("advscn.dat"), c.bytes);
    reopen();
    EXPECT_EQ(CurrentScenario, c.current);
    if (!c.redraw) {
      for (int i = 0; i < 8; ++i) EXPECT_EQ(ScenarioParty[i].row, kFirstRows[i]);
    }
    for (const ScenarioPartyMember& m : ScenarioParty) EXPECT_GT(+regents[m.row].character_id, 0);
  }
}

TEST_F(Scenarios, AWonScenarioCountsAndTheFinaleShowsOnce) {
  OpenAdventureScenarios();
  for (int i = 0; i < 7; ++i) AdventureScenarioTable[i].state = 2;
  CurrentScenario = 7;
  ASSERT_TRUE(WriteAdventureScenarios());
  ScenarioWon = 1;
  reopen();
  EXPECT_EQ(ScenarioWon, 0);
  EXPECT_EQ(AdventureScenarioTable[7].state, 2);
  EXPECT_EQ(ScenariosAllWon, 1);
  EXPECT_EQ(file()[8], 1) << "written at once";
  // A later loss of a won scenario shows it as played.
  reopen();
  EXPECT_EQ(AdventureScenarioTable[7].state, 1);
}

TEST_F(Scenarios, TicksStopAtFourAndSpareTheDead) {
  OpenAdventureScenarios();
  ScenarioParty[7].dead = 1;
  snd.played.clear();
  for (int k = 0; k < 5; ++k) ToggleScenarioMember(k, 0);
  int chosen = 0;
  for (const ScenarioPartyMember& m : ScenarioParty) chosen += m.chosen;
  EXPECT_EQ(chosen, 4);
  ToggleScenarioMember(0, 0);
  ToggleScenarioMember(7, 0);
  EXPECT_EQ(ScenarioParty[0].chosen, 0);
  EXPECT_EQ(ScenarioParty[7].chosen, 0);
  EXPECT_EQ(snd.played, (std::vector<int>{SOUND_REFUSED, SOUND_REFUSED}));
}

TEST_F(Scenarios, StartCreatesThePartysUnitsAndRequestsTheScenariosSite) {
  OpenAdventureScenarios();
  std::filesystem::create_directories(path("scenes"));
  testkit::write_file(path("scenes/mossgate.scn"), "[Version]\n1.2\n");
  // Nobody chosen: the notice, under its own title, and the screen stays.
  iMouseButton = 1;
  LaunchAdventureScenario((MENU_SCENARIOS << 16) | 529, 0);
  EXPECT_TRUE(IsPanelOpen(MENU_SCENARIOS));
  ASSERT_EQ(notices.shown.size(), 1u);
  EXPECT_EQ(notices.shown[0].rfind("No Party Members Selected|You haven't selected any party members", 0), 0u)
      << notices.shown[0];
  ToggleScenarioMember(1, 0);
  ToggleScenarioMember(4, 0);
  // A realm game's adventure left its tier: a scenario pays none.
  AdventureLaunch.lSiteTier = 3;
  LaunchAdventureScenario((MENU_SCENARIOS << 16) | 529, 0);
  iMouseButton = 0;
  EXPECT_FALSE(IsPanelOpen(MENU_SCENARIOS));
  EXPECT_EQ(AdventureLaunch.lSiteTier, 0);
  EXPECT_EQ(PartyFilePending, 1);
  EXPECT_EQ(SceneRequest.loadPending, 1);
  EXPECT_STREQ(SceneRequest.name, "mossgate");
  const int first = SceneRequest.firstStack;
  ASSERT_GE(first, SCENARIO_UNIT_BLOCK);
  EXPECT_EQ(+units[first].figure, +regents[ScenarioParty[1].row].character_id);
  EXPECT_EQ(static_cast<int>(units[first].Realm()), 27);
  const int second = units[first].NextUnit;
  ASSERT_GT(second, 0);
  EXPECT_EQ(+units[second].figure, +regents[ScenarioParty[4].row].character_id);
  EXPECT_EQ(units[second].not_head(), 1u);
  EXPECT_EQ(AdventureLaunch.bPartyRealm, 27);
  EXPECT_EQ(AdventureLaunch.bSiteRealm, 16);
  EXPECT_EQ(fScenarioLaunched, 1);
  fScenarioLaunched = 0;
  SceneRequest.loadPending = 0;
}

// A quick right click is over before the button's flash ends: the handler
// still sees the right button, shows the button's help and starts nothing.
TEST_F(Scenarios, ARightClickOnStartOrRestartShowsItsHelpAndChangesNothing) {
  struct Helps : testkit::FrontEndBase {
    std::vector<std::pair<int, int>> shown;
    void ShowHelpPanel(int title, int body, int) override { shown.emplace_back(title, body); }
  } helps;
  set_front_end(&helps);
  OpenAdventureScenarios();
  std::filesystem::create_directories(path("scenes"));
  testkit::write_file(path("scenes/mossgate.scn"), "[Version]\n1.2\n");
  ToggleScenarioMember(1, 0);
  AdventureScenarioTable[3].state = 2;
  iMouseButton = 2;
  LaunchAdventureScenario((MENU_SCENARIOS << 16) | 529, 0);
  iMouseButton = 2;
  AskRestartScenarios((MENU_SCENARIOS << 16) | 528, 0);
  iMouseButton = 0;
  set_front_end(nullptr);
  const std::vector<std::pair<int, int>> want{{592, 592}, {596, 597}};
  EXPECT_EQ(helps.shown, want);
  EXPECT_TRUE(IsPanelOpen(MENU_SCENARIOS));
  EXPECT_FALSE(IsMenuOpen(MENU_CONFIRM)) << "no restart question";
  EXPECT_EQ(SceneRequest.loadPending, 0) << "no adventure started";
  EXPECT_EQ(PartyFilePending, 0);
  EXPECT_EQ(AdventureScenarioTable[3].state, 2);
}

// The screen is a panel over a region layer of its own: no modal menu, so
// none of the menus' function keys (F3 would open the network game's chat
// options over it); the restart button has no hot key. Starting closes the
// panel and its layer.
int g_function_keys_bound = 0;
void count_function_keys() { ++g_function_keys_bound; }

TEST_F(Scenarios, TheScreenIsAPanelOverItsOwnLayerWithoutTheMenusKeys) {
  g_function_keys_bound = 0;
  ui_hooks().register_function_keys = count_function_keys;
  const int32_t layer = iRegionLayer;
  OpenAdventureScenarios();
  EXPECT_TRUE(IsPanelOpen(MENU_SCENARIOS));
  EXPECT_FALSE(IsMenuOpen(MENU_SCENARIOS));
  EXPECT_EQ(iRegionLayer, layer + 1);
  EXPECT_EQ(cntModalMenus, 0);
  EXPECT_EQ(g_function_keys_bound, 0);
  const MenuItem* restart = find_item(MENU_SCENARIOS, 528);
  ASSERT_NE(restart, nullptr);
  EXPECT_EQ(restart->key, 0);
  std::filesystem::create_directories(path("scenes"));
  testkit::write_file(path("scenes/mossgate.scn"), "[Version]\n1.2\n");
  ToggleScenarioMember(1, 0);
  iMouseButton = 1;
  LaunchAdventureScenario((MENU_SCENARIOS << 16) | 529, 0);
  iMouseButton = 0;
  EXPECT_EQ(SceneRequest.loadPending, 1);
  EXPECT_FALSE(IsPanelOpen(MENU_SCENARIOS));
  EXPECT_EQ(iRegionLayer, layer);
  ui_hooks().register_function_keys = nullptr;
}

// The game icon is opened again over the screen, so that it stays on the
// realm map once the screen has gone.
TEST_F(Scenarios, TheGameIconOutlivesTheScreen) {
  OpenMenu(7);
  OpenAdventureScenarios();
  EXPECT_TRUE(IsMenuOpen(7));
  ClosePanel(MENU_SCENARIOS);
  EXPECT_TRUE(IsMenuOpen(7));
}

TEST_F(Scenarios, RestartForgetsTheProgressAndGathersANewPartyOnTheMap) {
  copy_from_demo({"rlmstart.dat"});
  OpenAdventureScenarios();
  AdventureScenarioTable[2].state = 2;
  ScenarioParty[1].dead = 1;
  testkit::write_file(path("advinv.dat"), "old party");
  // Cancel only closes the question.
  AskRestartScenarios((MENU_SCENARIOS << 16) | 528, 0);
  EXPECT_TRUE(IsMenuOpen(MENU_CONFIRM));
  RestartScenarios((MENU_CONFIRM << 16) | 3, 4);
  EXPECT_EQ(AdventureScenarioTable[2].state, 2);
  AskRestartScenarios((MENU_SCENARIOS << 16) | 528, 0);
  RestartScenarios((MENU_CONFIRM << 16) | 2, 2);
  EXPECT_FALSE(IsMenuOpen(MENU_CONFIRM));
  for (const ScenarioRecord& r : AdventureScenarioTable) EXPECT_EQ(r.state, 0);
  EXPECT_FALSE(std::filesystem::exists(path("advinv.dat")));
  EXPECT_EQ(iGameType, 2);
  for (const ScenarioPartyMember& m : ScenarioParty) {
    EXPECT_EQ(m.dead, 0);
    const int u = regents[m.row].led_unit;
    ASSERT_TRUE(LiveUnit(u)) << "row " << int(m.row);
    EXPECT_EQ(static_cast<int>(units[u].Realm()), 27);
    EXPECT_EQ(+units[u].figure, +regents[m.row].character_id);
  }
  EXPECT_EQ(file().size(), 35u);
}

TEST_F(Scenarios, FiftyReopeningsKeepTheLoadedCharactersBounded) {
  OpenAdventureScenarios();
  const size_t first = loads.outstanding.size();
  for (int i = 0; i < 50; ++i) reopen();
  EXPECT_LE(loads.outstanding.size(), first);
}

}  // namespace

namespace {

// Back from an adventure the party is saved; a save that fails (here the
// file's place is taken by a folder) is told and logged, keeps the game, and
// is made again at the next opening.
TEST_F(Scenarios, APartyThatCannotBeSavedIsToldAndSavedAtTheNextOpening) {
  fVerbose = 1;
  OpenAdventureScenarios();
  PartyFilePending = 1;
  std::filesystem::create_directory(path("advinv.dat"));
  reopen();
  ASSERT_EQ(notices.shown.size(), 1u);
  EXPECT_NE(notices.shown[0].find("could not be saved to \"advinv.dat\""), std::string::npos) << notices.shown[0];
  EXPECT_NE(log().find("The party cannot be saved to \"advinv.dat\""), std::string::npos) << log();
  EXPECT_EQ(PartyFilePending, 1);
  EXPECT_TRUE(IsPanelOpen(MENU_SCENARIOS));

  std::filesystem::remove(path("advinv.dat"));
  reopen();
  EXPECT_EQ(notices.shown.size(), 1u);
  const std::vector<uint8_t> saved = testkit::read_file(path("advinv.dat"));
  std::string why;
  EXPECT_EQ(CheckSavedGame(saved.data(), saved.size(), &why), SaveStatus::Ok) << why;
}

// A party file that is not a saved game, or one cut short, changes nothing
// in the game; the player is told why and the reason is logged.
TEST_F(Scenarios, APartyFileThatCannotBeReadChangesNothingAndIsTold) {
  fVerbose = 1;
  OpenAdventureScenarios();
  std::vector<uint8_t> cut = game_state();
  cut.resize(cut.size() / 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    SaveStatus status;
  };
  const Case cases[] = {
      {"not a saved game", {'o', 'l', 'd', ' ', 'p', 'a', 'r', 't', 'y'}, SaveStatus::BadVersion},
      {"cut short", cut, SaveStatus::Truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.shown.clear();
    testkit::write_file(path("rand.log"), "");
    reopen();
    const std::vector<uint8_t> before = game_state();
    testkit::write_file(path("advinv.dat"), c.bytes);
    reopen();
    EXPECT_EQ(game_state(), before);
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_NE(notices.shown[0].find(SaveStatusName(c.status)), std::string::npos) << notices.shown[0];
    EXPECT_NE(log().find("The party cannot be read from \"advinv.dat\""), std::string::npos) << log();
    for (const ScenarioPartyMember& m : ScenarioParty) EXPECT_GE(m.handle, 0);
    std::filesystem::remove(path("advinv.dat"));
  }
}

// Without the initial conditions a restart is refused with a notice: the
// progress, the party and its file stay.
TEST_F(Scenarios, ARestartWithoutTheInitialConditionsKeepsTheScenariosAsTheyWere) {
  OpenAdventureScenarios();
  AdventureScenarioTable[2].state = 2;
  ScenarioParty[1].dead = 1;
  uint8_t rows[SCENARIOS];
  for (int k = 0; k < SCENARIOS; ++k) rows[k] = ScenarioParty[k].row;
  testkit::write_file(path("advinv.dat"), "old party");
  AskRestartScenarios((MENU_SCENARIOS << 16) | 528, 0);
  RestartScenarios((MENU_CONFIRM << 16) | 2, 2);
  EXPECT_FALSE(IsMenuOpen(MENU_CONFIRM));
  ASSERT_EQ(notices.shown.size(), 1u);
  EXPECT_NE(notices.shown[0].find("cannot start again"), std::string::npos) << notices.shown[0];
  EXPECT_EQ(AdventureScenarioTable[2].state, 2);
  EXPECT_EQ(ScenarioParty[1].dead, 1);
  for (int k = 0; k < SCENARIOS; ++k) EXPECT_EQ(ScenarioParty[k].row, rows[k]);
  EXPECT_TRUE(std::filesystem::exists(path("advinv.dat")));
}

}  // namespace

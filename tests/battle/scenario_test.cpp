// The battle-scenario mode: the reserved unit rows of both sides, the
// progress file and the scenario file (damaged ones included), and the
// screen's handlers: loading, edits that disable the scored start, the
// scenario choice, the start of a battle and the record of its result with
// the finale once.
#include <gtest/gtest.h>

#include "engine3d/scene.h"
#include "platform/display.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_scenario.h"
#include "battle/battle_scenario_files.h"
#include "battle/battle_scene.h"
#include "battle/battle_state.h"
#include "frontend/menu_table.h"
#include "gamestate/arrival.h"
#include "domain/domain_screen.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/scenario_units.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/seams.h"
#include "platform/services/services.h"
#include "platform/services/sound.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"
#include "testkit/service_bases.h"

namespace {

// The units of a side's stack in order, following the links.
std::vector<int> side_units(int first) {
  std::vector<int> out;
  for (int n = 0; n < SCENARIO_SIDE_SIZE; ++n) {
    const int u = ScenarioSideUnit(first, n);
    if (u < 0) break;
    out.push_back(u);
  }
  return out;
}

class ScenarioUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    for (RegentRecord& g : regents) g = RegentRecord{};
    for (int u = SCENARIO_SIDE_A; u < MAX_UNITS; ++u) units[u] = UnitRecord{};
    ClearScenarioSlots();
  }
  void TearDown() override { ClearScenarioSlots(); }
  int add(int side, int type = 1, int character = 0) {
    return CreateScenarioUnit(side ? SCENARIO_SIDE_B : SCENARIO_SIDE_A,
                              side ? SCENARIO_SIDE_B_PROVINCE : SCENARIO_SIDE_A_PROVINCE, type, character,
                              side ? SCENARIO_SIDE_B_REALM : SCENARIO_SIDE_A_REALM);
  }
};

TEST_F(ScenarioUnits, FifteenUnitsMakeOneStackAndASixteenthIsIgnored) {
  for (int i = 0; i < 15; ++i) EXPECT_EQ(add(0, 1 + i % 5), SCENARIO_SIDE_A + i);
  EXPECT_EQ(add(0), -1) << "the side's block is full";
  const std::vector<int> a = side_units(SCENARIO_SIDE_A);
  ASSERT_EQ(a.size(), 15u);
  EXPECT_EQ(ScenarioSideHead(SCENARIO_SIDE_A), SCENARIO_SIDE_A);
  EXPECT_FALSE(units[SCENARIO_SIDE_A].not_head());
  for (size_t i = 1; i < a.size(); ++i) EXPECT_TRUE(units[a[i]].not_head());
  EXPECT_EQ(units[a.back()].NextUnit, -1);
  EXPECT_EQ(units[SCENARIO_SIDE_A + 3].Icon(), 4u);
  EXPECT_EQ(units[SCENARIO_SIDE_A].Realm(), static_cast<uint32_t>(SCENARIO_SIDE_A_REALM));
  // The other side's block is untouched, and nothing lands past row 999.
  EXPECT_TRUE(side_units(SCENARIO_SIDE_B).empty());
  for (int i = 0; i < 15; ++i) EXPECT_EQ(add(1), SCENARIO_SIDE_B + i);
  EXPECT_EQ(add(1), -1);
  EXPECT_EQ(CreateScenarioUnit(990, 7, 1, 0, 27), -1) << "only a side's first row names a side";
}

TEST_F(ScenarioUnits, RemovingTheHeadAFollowerAndPastTheEnd) {
  for (int i = 0; i < 4; ++i) add(0, 1 + i);
  // A follower in the middle: the stack closes up.
  EXPECT_EQ(RemoveScenarioUnit(SCENARIO_SIDE_A, 2), SCENARIO_SIDE_A + 2);
  EXPECT_EQ(side_units(SCENARIO_SIDE_A), (std::vector<int>{970, 971, 973}));
  EXPECT_EQ(units[972].Realm(), 0u) << "the row is free";
  // The head: its successor heads the stack.
  EXPECT_EQ(RemoveScenarioUnit(SCENARIO_SIDE_A, 0), SCENARIO_SIDE_A);
  EXPECT_EQ(ScenarioSideHead(SCENARIO_SIDE_A), 971);
  EXPECT_FALSE(units[971].not_head());
  EXPECT_EQ(side_units(SCENARIO_SIDE_A), (std::vector<int>{971, 973}));
  // Past the end, and on an empty side: nothing changes.
  const std::vector<UnitRecord> before(units + SCENARIO_SIDE_A, units + MAX_UNITS);
  EXPECT_EQ(RemoveScenarioUnit(SCENARIO_SIDE_A, 2), -1);
  EXPECT_EQ(RemoveScenarioUnit(SCENARIO_SIDE_B, 0), -1);
  EXPECT_EQ(RemoveScenarioUnit(SCENARIO_SIDE_A, -1), -1);
  EXPECT_EQ(0, std::memcmp(before.data(), units + SCENARIO_SIDE_A, before.size() * sizeof(UnitRecord)));
  // A freed row is taken again and joins the end of the stack.
  EXPECT_EQ(add(0, 9), 970);
  EXPECT_EQ(side_units(SCENARIO_SIDE_A), (std::vector<int>{971, 973, 970}));
  EXPECT_TRUE(units[970].not_head());
}

TEST_F(ScenarioUnits, ACharactersRegentLeadsItsUnit) {
  regents[5].character_id = 1005;
  const int u = add(1, 33, 1005);
  ASSERT_EQ(u, SCENARIO_SIDE_B);
  EXPECT_EQ(regents[5].led_unit, u);
  EXPECT_EQ(units[u].figure, 1005);
  RemoveScenarioUnit(SCENARIO_SIDE_B, 0);
  EXPECT_EQ(regents[5].led_unit, 0) << "a removed unit is led by nobody";
}

// ---- the files ----

class ScenarioFiles : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    ResetBattleScenarioStatus();
    ClearScenarioSlots();
  }
  void TearDown() override {
    ResetBattleScenarioStatus();
    ClearScenarioSlots();
    TempInstall::TearDown();
  }
  void write(const std::string& name, const std::string& text) { testkit::write_file(path(name), text); }
};

TEST_F(ScenarioFiles, StatusLine110WithACountOfTwo) {
  write(BATTLE_STATUS_FILE, "# progress\n2\n2\n110\n");
  ASSERT_TRUE(ReadBattleScenarioStatus());
  const BattleScenarioStatusRecord& s = BattleScenarioStatus;
  EXPECT_EQ(s.ScenarioCount, 2);
  EXPECT_EQ(s.CurrentScenario, 2);
  EXPECT_EQ(s.FinaleShown, 1);
  EXPECT_EQ(s.ScenarioWon[0], 1);
  EXPECT_EQ(s.ScenarioWon[1], 0);
  // Written back as read.
  ASSERT_TRUE(WriteBattleScenarioStatus());
  EXPECT_EQ(testkit::read_text(path(BATTLE_STATUS_FILE)), "2\n2\n110\n");
}

TEST_F(ScenarioFiles, DamagedStatusFilesLoadSafely) {
  struct Case {
    std::string text;
    int count, current, finale, won1, won30;
  };
  const Case cases[] = {
      {"99999\n-5\n1111\n", 30, 1, 1, 1, 0},  // a huge count, a current below 1, a short line
      {"3\n99\n0101\n", 3, 3, 0, 1, 0},       // a current above the count
      {"", 30, 1, 0, 0, 0},                   // empty: nothing read
      {"5\n", 5, 1, 0, 0, 0},                 // missing lines keep their values
      {"-7\n1\n1\n", 0, 1, 1, 0, 0},          // a negative count
      {"30\n30\n1" + std::string(29, '0') + "1\n", 30, 30, 1, 0, 1},
      {"x\ny\nz\n", 30, 1, 1, 0, 0},          // numbers that do not convert
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetBattleScenarioStatus();
    write(BATTLE_STATUS_FILE, c.text);
    EXPECT_TRUE(ReadBattleScenarioStatus());
    const BattleScenarioStatusRecord& s = BattleScenarioStatus;
    EXPECT_EQ(s.ScenarioCount, c.count);
    EXPECT_EQ(s.CurrentScenario, c.current);
    EXPECT_EQ(s.FinaleShown, c.finale);
    EXPECT_EQ(s.ScenarioWon[0], c.won1);
    EXPECT_EQ(s.ScenarioWon[29], c.won30);
  }
  // A missing file keeps the status in memory.
  std::remove(path(BATTLE_STATUS_FILE).c_str());
  BattleScenarioStatus.CurrentScenario = 4;
  EXPECT_FALSE(ReadBattleScenarioStatus());
  EXPECT_EQ(BattleScenarioStatus.CurrentScenario, 4);
}

TEST_F(ScenarioFiles, ScenarioRecordsAreBroughtIntoTheirRanges) {
  write("t.dat",
        "# a damaged scenario file\n"
        "999\n"
        "A title much longer than the thirty-nine characters a title keeps\n"
        "0 99 -1 40 41 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
        "no numbers at all\n"
        "7 9 0 9\n"
        "Second\n"
        "1\n"
        "2\n"
        "2 255 3 1\n"
        "Third, cut short\n"
        "1 2\n");
  FILE* f = std::fopen(path("t.dat").c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadScenarioCount(f), 30);
  BattleScenarioRecord r;
  ASSERT_TRUE(ReadScenarioRecord(f, &r));
  EXPECT_EQ(std::string(r.title), "A title much longer than the thirty-nin");
  // 99, -1 and 41 are skipped; the first 15 numbers count.
  EXPECT_EQ(r.count[0], 12);
  EXPECT_EQ(r.army[0][0], 0);
  EXPECT_EQ(r.army[0][1], 40);
  EXPECT_EQ(r.army[0][2], 2);
  EXPECT_EQ(r.count[1], 0) << "a line without a number builds no army";
  EXPECT_EQ(r.terrain, 3);
  EXPECT_EQ(r.variant, 3);
  EXPECT_EQ(r.speed, 1);
  EXPECT_EQ(r.difficulty, 3);
  ASSERT_TRUE(ReadScenarioRecord(f, &r));
  EXPECT_EQ(r.variant, 255) << "255: chosen when the scene loads";
  EXPECT_EQ(r.speed, 3);
  EXPECT_FALSE(ReadScenarioRecord(f, &r)) << "a scenario missing its lines";
  EXPECT_FALSE(ReadScenarioRecord(f, &r));
  std::fclose(f);
  write("empty.dat", "");
  f = std::fopen(path("empty.dat").c_str(), "r");
  EXPECT_EQ(ReadScenarioCount(f), -1);
  EXPECT_FALSE(ReadBattleScenario(f, true));
  std::fclose(f);
  EXPECT_EQ(ScenarioSideHead(SCENARIO_SIDE_A), -1);
}

TEST_F(ScenarioFiles, ReadingAScenarioWithCreateBuildsBothArmies) {
  write("t.dat", "1\nThe Ford\n0 7 26\n22 40\n1 255 2 3\n");
  regents[5].character_id = 1005;
  FILE* f = std::fopen(path("t.dat").c_str(), "r");
  ASSERT_EQ(ReadScenarioCount(f), 1);
  ASSERT_TRUE(ReadBattleScenario(f, true));
  std::fclose(f);
  const std::vector<int> a = side_units(SCENARIO_SIDE_A), b = side_units(SCENARIO_SIDE_B);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(units[a[0]].Icon(), 1u);
  EXPECT_EQ(units[a[1]].Icon(), 8u);
  EXPECT_EQ(units[a[2]].Icon(), 33u);
  EXPECT_EQ(units[a[2]].figure, 1005);
  EXPECT_EQ(regents[5].led_unit, a[2]);
  EXPECT_EQ(units[b[0]].Icon(), 23u);
  EXPECT_EQ(units[b[1]].Icon(), 70u);
  EXPECT_EQ(units[b[0]].Realm(), static_cast<uint32_t>(SCENARIO_SIDE_B_REALM));
  EXPECT_EQ(ScenarioTerrain, 1);
  EXPECT_EQ(BattleSceneVariant, -1);
  EXPECT_EQ(BattleSpeedFactor, 2);
  EXPECT_EQ(BattleSkillFactor, 3);
  regents[5] = RegentRecord{};
}

// ---- the screen ----

class RecordingSound : public testkit::SoundBase {
 public:
  std::vector<int> music, sounds;
  void play_music(int track) override { music.push_back(track); }
  int32_t play(int32_t id, int32_t, int32_t) override {
    sounds.push_back(id);
    return 0;
  }
  void wait_ticks(int) override {}
};

class RecordingHelp : public testkit::FrontEndBase {
 public:
  std::vector<std::pair<int, int>> shown;
  void ShowHelpPanel(int title, int body, int) override { shown.push_back({title, body}); }
};

class ScenarioScreen : public testkit::TempInstall {
 protected:
  RecordingSound sound_;
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"graphics/default.col", "graphics/DAGGER.pcx", "strdat.dat"});
    reset_services();
    set_sound(&sound_);
    cntModalMenus = 0;
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
    ResetMenus();
    ResetPanels();
    del_all_regions();
    ResetBattleScenarioStatus();
    ClearScenarioSlots();
    ScenarioBattleRunning = ScenarioBattleUnscored = 0;
    ScenarioKindsView = 0;
    iMouseButton = 0;
    iGameType = 3;
    testkit::write_file(path(BATTLE_SCENARIO_FILE),
                        "2\nThe Ford\n0 0 7\n22\n0 0 1 3\nThe Pass\n1 4\n17 18 19\n1 2 2 2\n");
  }
  void TearDown() override {
    close_screen();
    ResetMenus();
    iGameType = 0;
    fScenarioLaunched = 0;
    fDomainScreen = 0;
    ClearScenarioSlots();
    ResetBattleScenarioStatus();
    reset_services();
    cntModalMenus = 0;
    TempInstall::TearDown();
  }
  // The screen and its layer of regions closed, when it is still open.
  static void close_screen() {
    if (!IsPanelOpen(MENU_BATTLE_SCENARIOS)) return;
    ClosePanel(MENU_BATTLE_SCENARIOS);
    pop_region_layer();
  }
  static intptr_t button(int id) { return (MENU_BATTLE_SCENARIOS << 16) | id; }
  // A click of the mouse button (1 left, 2 right) on the screen's item, as
  // the frame hands it to the regions; whether a region answered.
  bool click(int id, int mouse_button) {
    int x = 0, y = 0, w = 0, h = 0;
    GetItemPos(MENU_BATTLE_SCENARIOS, id, &x, &y);
    GetItemSize(MENU_BATTLE_SCENARIOS, id, &w, &h);
    iMouseX = x + w / 2;
    iMouseY = y + h / 2;
    iMouseButton = mouse_button;
    fMouseClick = 1;
    const bool fired = dispatch_regions() != 0;
    fMouseClick = 0;
    iMouseButton = 0;
    return fired;
  }
  std::string status() { return testkit::read_text(path(BATTLE_STATUS_FILE)); }
  int finales() {
    int n = 0;
    for (int t : sound_.music) n += t == 124;
    return n;
  }
  // The battle last started won by side A, and the screen opened again as
  // the realm map's entry opens it.
  void win_and_return(bool scored) {
    ScenarioBattleRunning = 1;
    ScenarioBattleUnscored = scored ? 0 : 1;
    AdventureRealm = SCENARIO_SIDE_A_REALM;
    BattleResult.winner_realm = SCENARIO_SIDE_A_REALM;
    close_screen();
    ResetMenus();
    BattleScenarioScreen();
  }
};

TEST_F(ScenarioScreen, OpeningLoadsTheCurrentScenarioAndOffersBothStarts) {
  const int32_t layer = iRegionLayer;
  BattleScenarioScreen();
  ASSERT_TRUE(BattleScenarioScreenOpen());
  // A full-screen panel over a layer of its own, no modal menu.
  EXPECT_TRUE(IsPanelOpen(MENU_BATTLE_SCENARIOS));
  EXPECT_FALSE(IsMenuOpen(MENU_BATTLE_SCENARIOS));
  EXPECT_EQ(iRegionLayer, layer + 1);
  EXPECT_EQ(cntModalMenus, 0);
  EXPECT_EQ(BattleScenarioStatus.ScenarioCount, 2);
  EXPECT_EQ(side_units(SCENARIO_SIDE_A).size(), 3u);
  EXPECT_EQ(side_units(SCENARIO_SIDE_B).size(), 1u);
  EXPECT_STREQ(ScenarioTitle(2), "The Pass");
  EXPECT_TRUE(ScenarioStartEnabled(0));
  EXPECT_TRUE(ScenarioStartEnabled(1));
  EXPECT_EQ(fDomainScreen, 1) << "the screen stands where the realm map would";
  // A second call while it is open changes nothing.
  AddScenarioUnit(button(500), 0);
  BattleScenarioScreen();
  EXPECT_FALSE(ScenarioStartEnabled(1));
}

TEST_F(ScenarioScreen, AnEditDisablesTheScoredStartUntilReload) {
  BattleScenarioScreen();
  ToggleScenarioView(button(575), 0);
  ASSERT_EQ(ScenarioKindsView, 1);
  ChooseUnitKind(534 + 7, 0);  // knights
  AddScenarioUnit(button(502), 1);
  EXPECT_EQ(side_units(SCENARIO_SIDE_B).size(), 2u);
  EXPECT_EQ(units[side_units(SCENARIO_SIDE_B)[1]].Icon(), 8u);
  EXPECT_TRUE(ScenarioStartEnabled(0));
  EXPECT_FALSE(ScenarioStartEnabled(1));
  ReloadScenario(button(581), 0);
  EXPECT_EQ(side_units(SCENARIO_SIDE_B).size(), 1u) << "the edit is undone";
  EXPECT_TRUE(ScenarioStartEnabled(1));
  ChooseScenarioTerrain(button(578), 2);
  EXPECT_EQ(ScenarioTerrain, 2);
  EXPECT_FALSE(ScenarioStartEnabled(1));
  ReloadScenario(button(581), 0);
  // Removing side B's only unit leaves it empty: neither start.
  SelectArmyRow(button(519), 0);
  RemoveSelectedUnit(button(503), 1);
  EXPECT_TRUE(side_units(SCENARIO_SIDE_B).empty());
  EXPECT_FALSE(ScenarioStartEnabled(0));
  EXPECT_FALSE(ScenarioStartEnabled(1));
  const BattleArmiesRecord before = BattleArmies;
  StartScenarioBattle(button(582), 0);
  EXPECT_EQ(ScenarioBattleRunning, 0) << "a disabled start does nothing";
  EXPECT_EQ(BattleArmies.home, before.home);
  // A remove without a selected row changes nothing.
  ReloadScenario(button(581), 0);
  RemoveSelectedUnit(button(501), 0);
  EXPECT_EQ(side_units(SCENARIO_SIDE_A).size(), 3u);
}

// A greyed start button is inert: neither button of the mouse reaches it,
// so it neither flashes, starts nor shows its help; enabled again, it
// answers once more.
TEST_F(ScenarioScreen, AGreyedStartButtonIgnoresBothMouseButtons) {
  RecordingHelp help;
  FrontEndScreens* const before = set_front_end(&help);
  BattleScenarioScreen();
  ASSERT_TRUE(click(583, 2));
  EXPECT_EQ(help.shown, (std::vector<std::pair<int, int>>{{564, 565}})) << "an enabled button explains itself";
  // An edit greys the scored start only.
  AddScenarioUnit(button(500), 0);
  help.shown.clear();
  sound_.sounds.clear();
  int colour = 0;
  GetItemTextColour(MENU_BATTLE_SCENARIOS, 583, &colour);
  EXPECT_EQ(colour, 16);
  for (int mouse_button : {2, 1}) {
    SCOPED_TRACE(mouse_button);
    EXPECT_FALSE(click(583, mouse_button));
    EXPECT_EQ(ScenarioBattleRunning, 0);
    EXPECT_EQ(IsItemPressed(MENU_BATTLE_SCENARIOS, 583), 0);
  }
  EXPECT_TRUE(help.shown.empty());
  EXPECT_TRUE(sound_.sounds.empty()) << "not even the click's sound";
  ASSERT_TRUE(click(582, 2));
  EXPECT_EQ(help.shown, (std::vector<std::pair<int, int>>{{562, 563}}));
  // An empty side greys both; a reload gives both back.
  SelectArmyRow(button(519), 0);
  RemoveSelectedUnit(button(503), 1);
  help.shown.clear();
  EXPECT_FALSE(click(582, 2));
  EXPECT_FALSE(click(582, 1));
  EXPECT_TRUE(help.shown.empty());
  EXPECT_EQ(ScenarioBattleRunning, 0);
  ReloadScenario(button(581), 0);
  EXPECT_TRUE(click(583, 2));
  EXPECT_TRUE(click(583, 1));
  EXPECT_EQ(ScenarioBattleRunning, 1) << "the scored battle starts";
  set_front_end(before);
}

// A right click shows the button's help instead of acting, also when the
// button is up again before the button's flash is drawn (the flash reads
// the mouse anew, and here finds both buttons up, as after a quick click).
TEST_F(ScenarioScreen, AQuickRightClickOnAButtonShowsItsHelpAndDoesNothingElse) {
  RecordingHelp help;
  FrontEndScreens* const before = set_front_end(&help);
  BattleScenarioScreen();
  const struct {
    int item, title, body;
  } cases[] = {{500, 548, 549}, {503, 550, 551}, {575, 560, 561}, {578, 556, 557},
               {580, 568, 569}, {581, 558, 559}, {582, 562, 563}, {583, 564, 565}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    help.shown.clear();
    ASSERT_TRUE(click(c.item, 2));
    EXPECT_EQ(help.shown, (std::vector<std::pair<int, int>>{{c.title, c.body}}));
    EXPECT_EQ(IsItemPressed(MENU_BATTLE_SCENARIOS, c.item), 0);
  }
  EXPECT_EQ(ScenarioAsLoaded, 1) << "no edit was made";
  EXPECT_EQ(ScenarioTerrain, 0);
  EXPECT_EQ(ScenarioKindsView, 0);
  EXPECT_FALSE(IsMenuOpen(5)) << "no restart question";
  EXPECT_EQ(ScenarioBattleRunning, 0);
  EXPECT_TRUE(BattleScenarioScreenOpen());
  set_front_end(before);
}

// Back from a battle with the kind list shown, the first kind is the chosen
// one again, and the add buttons add it.
TEST_F(ScenarioScreen, TheKindListComesBackWithTheFirstKindChosen) {
  BattleScenarioScreen();
  ToggleScenarioView(button(575), 0);
  ChooseUnitKind(534 + 7, 0);  // knights
  ASSERT_EQ(ChosenKind.index, 7);
  StartScenarioBattle(button(582), 0);
  ASSERT_FALSE(BattleScenarioScreenOpen());
  win_and_return(false);
  ASSERT_EQ(ScenarioKindsView, 1);
  EXPECT_EQ(ChosenKind.index, 0);
  EXPECT_EQ(ChosenKind.type, ScenarioArmyTable[0].type);
  EXPECT_EQ(ChosenKind.character, 0);
  AddScenarioUnit(button(502), 1);
  ASSERT_EQ(side_units(SCENARIO_SIDE_B).size(), 2u);
  EXPECT_EQ(units[side_units(SCENARIO_SIDE_B)[1]].Icon(), static_cast<uint32_t>(ScenarioArmyTable[0].type));
  // The scenario list clears the choice; the kind list chooses the first
  // kind again.
  ToggleScenarioView(button(575), 0);
  EXPECT_EQ(ChosenKind.character, -1);
  ToggleScenarioView(button(575), 0);
  EXPECT_EQ(ChosenKind.index, 0);
}

TEST_F(ScenarioScreen, ChoosingAScenarioWritesTheProgressAndANumberAboveTheCountIsIgnored) {
  BattleScenarioScreen();
  SelectScenario(3, 0);
  EXPECT_EQ(BattleScenarioStatus.CurrentScenario, 1);
  SelectScenario(2, 0);
  EXPECT_EQ(BattleScenarioStatus.CurrentScenario, 2);
  EXPECT_EQ(status(), "2\n2\n000\n");
  EXPECT_EQ(side_units(SCENARIO_SIDE_B).size(), 3u) << "the second scenario's enemy";
  EXPECT_EQ(ScenarioTerrain, 1);
}

TEST_F(ScenarioScreen, AScoredWinIsRecordedAndTheLastOneShowsTheFinaleOnce) {
  testkit::write_file(path(BATTLE_STATUS_FILE), "2\n2\n010\n");
  BattleScenarioScreen();
  // An unscored (practice) win records nothing.
  win_and_return(false);
  EXPECT_EQ(status(), "2\n2\n010\n");
  EXPECT_EQ(finales(), 0);
  // A win for the other side records nothing either.
  ScenarioBattleRunning = 1;
  ScenarioBattleUnscored = 0;
  AdventureRealm = SCENARIO_SIDE_A_REALM;
  BattleResult.winner_realm = SCENARIO_SIDE_B_REALM;
  close_screen();
  BattleScenarioScreen();
  EXPECT_EQ(status(), "2\n2\n010\n");
  // The scored win of the last open scenario: the finale, once.
  win_and_return(true);
  EXPECT_EQ(status(), "2\n2\n111\n");
  EXPECT_EQ(finales(), 1);
  win_and_return(true);
  EXPECT_EQ(finales(), 1) << "winning again shows no second finale";
  EXPECT_EQ(status(), "2\n2\n111\n");
  // The restart question's Yes clears every mark.
  ConfirmScenarioRestart((5 << 16) | 2, 2);
  EXPECT_EQ(status(), "2\n1\n000\n");
  EXPECT_EQ(BattleScenarioStatus.CurrentScenario, 1);
}

TEST_F(ScenarioScreen, TheStartHandsBothArmiesToTheBattleAndTheNextMapEntryLetsItRun) {
  SceneRequest.loadingPanel = 0;
  BattleScenarioScreen();
  EXPECT_FALSE(is_faded_out()) << "the screen came up out of black";
  StartScenarioBattle(button(583), 1);
  EXPECT_EQ(SceneRequest.loadingPanel, 1) << "the battlefield loads behind the loading panel";
  SceneRequest.loadingPanel = 0;
  EXPECT_FALSE(BattleScenarioScreenOpen());
  EXPECT_EQ(ScenarioBattleRunning, 1);
  EXPECT_EQ(ScenarioBattleUnscored, 0);
  EXPECT_EQ(BattleArmies.home, SCENARIO_SIDE_A);
  EXPECT_EQ(BattleArmies.enemy, SCENARIO_SIDE_B);
  EXPECT_EQ(AdventureRealm, SCENARIO_SIDE_A_REALM);
  EXPECT_EQ(BattleSceneVariant, 0) << "the scored battle keeps the scenario's variant";
  // The launch's map entry takes the screen down; the one after the battle
  // brings the mode's screen back.
  EXPECT_EQ(fScenarioLaunched, 1);
  fDomainScreen = 1;
  ::InitDomainTurn();
  EXPECT_EQ(fDomainScreen, 0);
  EXPECT_EQ(fScenarioLaunched, 0);
  ::InitDomainTurn();
  EXPECT_EQ(fDomainScreen, 1);
  // The practice start: a random field, the enemy's realm as the one that
  // must win for the (unrecorded) result.
  close_screen();
  BattleScenarioScreen();
  StartScenarioBattle(button(582), 0);
  EXPECT_EQ(ScenarioBattleUnscored, 1);
  EXPECT_EQ(BattleSceneVariant, -1);
  EXPECT_EQ(AdventureRealm, SCENARIO_SIDE_B_REALM);
}

}  // namespace

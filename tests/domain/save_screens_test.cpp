#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "domain/domain_screen.h"
#include "domain/realm_map.h"
#include "gamestate/domain_dice.h"
#include "gamestate/domain_turn.h"
#include "gamestate/domain_view.h"
#include "testkit/save_fixture.h"
#include "domain/save_screens.h"
#include "gamestate/units.h"
#include "gamestate/validate.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "testkit/realm_map_base.h"
#include "testkit/service_bases.h"

namespace {

struct Panels {
  static inline std::vector<std::pair<int, int>> messages;
  static inline std::vector<int> questions;
  static inline void (*answer)(bool) = nullptr;
  static inline std::vector<std::string> load_errors;
  static inline int closes = 0;
  static inline int32_t handed_rules_word = 0, handed_phase = 0;
  static void reset() {
    messages.clear();
    questions.clear();
    answer = nullptr;
    load_errors.clear();
    closes = 0;
    handed_rules_word = handed_phase = 0;
    set_front_end(&front_end);
    set_domain_screen(&testkit::realm_map());
    // A mark the realm map clears when it enters a loaded game.
    RealmMapRunningTotal = 1;
  }
  // The realm map entered the loaded game and is up again.
  static bool map_entered_loaded_game() { return RealmMapRunningTotal == 0 && RealmMapBuilt() && fDomainScreen; }
  // The panels the screens show, recorded.
  static inline struct : testkit::FrontEndBase {
    void ShowSaveMessage(int t, int n) override { messages.push_back({t, n}); }
    void AskSaveQuestion(int t, void (*a)(bool)) override {
      questions.push_back(t);
      answer = a;
    }
    void ShowLoadError(const char* s) override { load_errors.push_back(s); }
    void CloseSaveScreen() override { ++closes; }
    // What the load hands to the realm map, kept as the map takes over.
    void SaveScreenLoaded() override {
      handed_rules_word = lRulesLevelWord;
      handed_phase = iDomainPhase;
    }
  } front_end;
};

class SaveScreens : public SaveFiles {
 protected:
  // The realm map is up with a game under way: its pictures are the demo
  // installation's.
  void SetUp() override {
    SaveFiles::SetUp();
    dv::reset_domain_screen_state();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/MAP' '" + testkit::demo_dir() + "/UI' '" +
                           testkit::demo_dir() + "/graphics' '" + dir_ + "/'"),
              0);
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    Panels::reset();
    InitDomainTurn();
    ASSERT_TRUE(RealmMapBuilt());
    fGameInProgress = 1;
  }
  void TearDown() override {
    set_front_end(nullptr);
    set_domain_screen(nullptr);
    MemShutdown();
    dv::reset_domain_screen_state();
    SaveFiles::TearDown();
  }
  void Touch(const std::string& name) { Put(name, {'x'}); }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(dv::make_game_dirs("SaveGame\\" + name));
    testkit::write_file(dv::game_path("SaveGame\\" + name), bytes);
  }
  void Type(const std::string& s) {
    for (int i = 0; i < 12; ++i) TypeSaveNameKey(8);
    for (char c : s) TypeSaveNameKey(static_cast<unsigned char>(c));
  }
};

// A load on the realm map lights the six administration buttons and offers
// the eighteen actions of the bar, whatever the game before had.
TEST_F(SaveFiles, ALoadSetsThePanelAndActionBarSwitches) {
  const std::vector<uint8_t> file = Save();
  DomainScreen* before = set_domain_screen(&testkit::realm_map());
  std::fill(std::begin(AdminButtonLit), std::end(AdminButtonLit), 0);
  std::fill(std::begin(ActionEnabled), std::end(ActionEnabled), 0);
  std::string why;
  ASSERT_EQ(ReadSavedGame(file.data(), file.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(std::vector<int32_t>(AdminButtonLit, AdminButtonLit + 6), std::vector<int32_t>(6, 1));
  EXPECT_EQ(std::vector<int32_t>(ActionEnabled + 1, ActionEnabled + ACTION_CODES), std::vector<int32_t>(18, 1));
  EXPECT_EQ(ActionEnabled[ACTION_NONE], 0) << "code 0 is no action";
  set_domain_screen(before);
}

TEST(SaveNameRules, LettersDigitsDashAndUnderscoreOnly) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"GAME1", true},    {"a-b_c", true},    {"12345678", true}, {"123456789", false}, {"", false},
               {"current", false}, {"CURRENT", false}, {"..", false},      {"a/b", false},       {"a\\b", false},
               {"a b", false},     {"a.b", false},     {"é", false},       {"a%sb", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidSaveName(c.name), c.ok) << c.name;
}

TEST_F(SaveScreens, TypingKeepsToTheRulesAndTheField) {
  Type("ab/..c d%9");
  EXPECT_EQ(TrimmedSaveName(), "abcd9");
  EXPECT_STREQ(SaveNameField, "abcd9 ");
  Type("ABCDEFGHIJK");
  EXPECT_EQ(TrimmedSaveName(), "ABCDEFGH");
  TypeSaveNameKey(8);
  EXPECT_EQ(TrimmedSaveName(), "ABCDEFG");
}

// In a network game Load asks first whether to leave the game; the load
// screen opens only once it is left (the panel's answer opens it again).
TEST_F(SaveScreens, LoadInANetworkGameAsksToLeaveItFirst) {
  struct Leave : testkit::FrontEndBase {
    std::vector<bool> asked;
    void OpenLeaveGamePanel(bool then_load) override { asked.push_back(then_load); }
  } leave;
  struct Network : testkit::NetSessionBase {
    bool network = true;
    bool IsMultiPlayerGame() override { return network; }
  } net;
  set_front_end(&leave);
  set_net_session(&net);
  SaveListMode = 0;
  EXPECT_FALSE(OpenLoadDialog());
  EXPECT_EQ(leave.asked, std::vector<bool>{true});
  EXPECT_NE(SaveListMode, 2);
  net.network = false;  // left
  EXPECT_TRUE(OpenLoadDialog());
  EXPECT_EQ(SaveListMode, 2);
  EXPECT_EQ(leave.asked.size(), 1u);
  set_net_session(nullptr);
  set_front_end(&Panels::front_end);
}

TEST_F(SaveScreens, ListsFiftyOneForLoadingAndFiftyWithoutCurrentForSaving) {
  for (int i = 0; i < 50; ++i) Touch("G" + std::to_string(100 + i) + ".SAV");
  Touch("current.sav");
  Touch("notes.txt");
  ASSERT_TRUE(WriteAutosave());  // savegame\current.sav is the same file
  ASSERT_TRUE(OpenLoadDialog());
  EXPECT_EQ(SaveNameCount, 51);
  ASSERT_TRUE(OpenSaveDialog());
  EXPECT_EQ(SaveNameCount, 50);
  for (int i = 0; i < SaveNameCount; ++i) EXPECT_STRNE(SaveNames[i], "current");
  // A new name with 50 listed: too many, nothing written.
  Type("NEWONE");
  EXPECT_EQ(SaveGameAs(false), SaveResult::TooMany);
  EXPECT_EQ(Panels::messages.back().first, 2610);
  EXPECT_FALSE(dv::game_file_exists("SaveGame\\NEWONE.SAV"));
}

// The list holds only names the loader opens again, and each one listed
// loads.
TEST_F(SaveScreens, ListHoldsOnlyNamesTheLoaderOpens) {
  const std::vector<uint8_t> game = Save();
  for (const char* n : {"x.y.SAV", "LONGNAME12.SAV", ".SAV", "a b.SAV", "a%s.SAV", "G\xc3\xa9.SAV", "Z.SAV.bak",
                        "Z.SAVE", "notes.txt", "ok.sav", "12345678.SAV", "G-1_b.Sav"})
    Put(n, game);
  ASSERT_TRUE(OpenLoadDialog());
  std::vector<std::string> listed(SaveNames, SaveNames + SaveNameCount);
  EXPECT_EQ(listed, (std::vector<std::string>{"12345678", "G-1_b", "ok"}));
  for (int i = 0; i < SaveNameCount; ++i) {
    OpenLoadDialog();
    SelectSave(i);
    EXPECT_TRUE(LoadSelectedGame()) << listed[size_t(i)];
  }
  EXPECT_TRUE(Panels::load_errors.empty());
}

TEST_F(SaveScreens, ScrollingAShortListKeepsTheTopAtZero) {
  for (int i = 0; i < 4; ++i) Touch("S" + std::to_string(i) + ".SAV");
  OpenLoadDialog();
  ScrollSaveList(1);
  EXPECT_EQ(SaveListTop, 0);
  for (int i = 4; i < 9; ++i) Touch("S" + std::to_string(i) + ".SAV");
  OpenLoadDialog();
  ScrollSaveList(5);
  EXPECT_EQ(SaveListTop, 3);
  ScrollSaveList(-9);
  EXPECT_EQ(SaveListTop, 0);
}

TEST_F(SaveScreens, NoAutosaveNoSaveScreen) {
  EXPECT_FALSE(OpenSaveDialog());
  ASSERT_EQ(Panels::messages.size(), 1u);
  EXPECT_EQ(Panels::messages[0].first, 2611);
}

// The save screen copies the autosave (the game at the start of the turn);
// the load screen brings it back and resets the turn.
TEST_F(SaveScreens, SaveThenLoadThroughTheScreens) {
  iTurn = 6;
  realm[4].treasury = 999;
  ASSERT_TRUE(WriteAutosave());
  const Snapshot at_turn_start = Snapshot::take();
  realm[4].treasury = 1;  // play goes on after the autosave

  ASSERT_TRUE(OpenSaveDialog());
  Type("MYGAME");
  EXPECT_EQ(SaveGameAs(false), SaveResult::Saved);
  EXPECT_EQ(Panels::messages.back(), std::make_pair(2612, 7));
  EXPECT_EQ(NothingSaved, 0);
  EXPECT_EQ(testkit::read_file(dv::game_path("SaveGame\\MYGAME.SAV")),
            testkit::read_file(dv::game_path(AUTOSAVE_NAME)));

  LoadInitialGame();
  iTurn = 40;
  ASSERT_TRUE(OpenLoadDialog());
  int mine = -1;
  for (int i = 0; i < SaveNameCount; ++i)
    if (std::string(SaveNames[i]) == "MYGAME") mine = i;
  ASSERT_GE(mine, 0);
  SelectSave(mine);
  EXPECT_STREQ(SaveNameField, "MYGAME ");
  ASSERT_TRUE(LoadSelectedGame());
  EXPECT_TRUE(Panels::map_entered_loaded_game());
  EXPECT_EQ(iTurn, 6);
  EXPECT_EQ(realm[4].treasury, 999);
  EXPECT_EQ(ActionTurn, 1);
  EXPECT_EQ(ActingRealm, 99);
  EXPECT_NE(Panels::handed_rules_word & 0x100, 0);
  // The autosave of the game left behind is gone with it: Save answers that
  // there is nothing to save until the next turn writes the autosave.
  EXPECT_FALSE(dv::game_file_exists(AUTOSAVE_NAME));
  Panels::messages.clear();
  EXPECT_FALSE(OpenSaveDialog());
  ASSERT_FALSE(Panels::messages.empty());
  EXPECT_EQ(Panels::messages.back().first, 2611);
  std::string why;
  EXPECT_TRUE(ValidateGameState(&why)) << why;
  (void)at_turn_start;
}

// Loading the autosave itself ("current") keeps it: the game can be saved
// at once, and a player who quits before the next turn still has it. Any
// other reader of a game file (a new game's start, a network copy) leaves
// no autosave of the game it replaced.
TEST_F(SaveScreens, ALoadKeepsAGameToSave) {
  iTurn = 8;
  realm[4].treasury = 777;
  ASSERT_TRUE(WriteAutosave());
  const std::vector<uint8_t> autosave = testkit::read_file(dv::game_path(AUTOSAVE_NAME));
  LoadInitialGame();
  ASSERT_TRUE(OpenLoadDialog());
  int current = -1;
  for (int i = 0; i < SaveNameCount; ++i)
    if (std::string(SaveNames[i]) == "current") current = i;
  ASSERT_GE(current, 0);
  SelectSave(current);
  ASSERT_TRUE(LoadSelectedGame());
  EXPECT_EQ(iTurn, 8);
  EXPECT_EQ(realm[4].treasury, 777);
  EXPECT_EQ(testkit::read_file(dv::game_path(AUTOSAVE_NAME)), autosave);

  ASSERT_TRUE(OpenSaveDialog()) << "not 'Nothing to save yet'";
  Type("KEPT");
  EXPECT_EQ(SaveGameAs(false), SaveResult::Saved);
  EXPECT_EQ(Panels::messages.back(), std::make_pair(2612, 9));
  EXPECT_EQ(testkit::read_file(dv::game_path("SaveGame\\KEPT.SAV")), autosave);

  std::string why;
  ASSERT_EQ(LoadGameFromFile("SaveGame\\KEPT.SAV", &why), SaveStatus::Ok) << why;
  EXPECT_FALSE(dv::game_file_exists(AUTOSAVE_NAME));
}

TEST_F(SaveScreens, OverwriteAsksAndReplacesWithoutASecondQuestion) {
  iTurn = 2;
  ASSERT_TRUE(WriteAutosave());
  ASSERT_TRUE(OpenSaveDialog());
  Type("SLOT");
  ASSERT_EQ(SaveGameAs(false), SaveResult::Saved);
  iTurn = 3;
  ASSERT_TRUE(WriteAutosave());
  ASSERT_TRUE(OpenSaveDialog());
  Type("slot");  // names match without case
  EXPECT_EQ(SaveGameAs(false), SaveResult::AskedOverwrite);
  ASSERT_EQ(Panels::questions.back(), 2608);
  Panels::answer(true);
  EXPECT_EQ(Panels::questions.size(), 1u);
  EXPECT_EQ(Panels::messages.back(), std::make_pair(2612, 4));
  ASSERT_EQ(LoadGameFromFile("SaveGame\\SLOT.SAV"), SaveStatus::Ok);
  EXPECT_EQ(iTurn, 3);
}

TEST_F(SaveScreens, FailedOverwriteKeepsTheOldSave) {
  iTurn = 2;
  ASSERT_TRUE(WriteAutosave());
  OpenSaveDialog();
  Type("OLD");
  ASSERT_EQ(SaveGameAs(false), SaveResult::Saved);
  const auto old = testkit::read_file(dv::game_path("SaveGame\\OLD.SAV"));
  iTurn = 8;
  ASSERT_TRUE(WriteAutosave());
  ASSERT_EQ(::mkdir((dv::game_path("SaveGame\\OLD.SAV") + ".tmp~").c_str(), 0755), 0);
  OpenSaveDialog();
  Type("OLD");
  ASSERT_EQ(SaveGameAs(false), SaveResult::AskedOverwrite);
  Panels::answer(true);
  EXPECT_EQ(Panels::messages.back().first, 4529);
  EXPECT_EQ(testkit::read_file(dv::game_path("SaveGame\\OLD.SAV")), old);
}

TEST_F(SaveScreens, DeleteAsksThenRemoves) {
  Touch("A.SAV");
  Touch("B.SAV");
  OpenLoadDialog();
  EXPECT_FALSE(DeleteSelected());
  SelectSave(0);
  ASSERT_TRUE(DeleteSelected());
  EXPECT_EQ(Panels::questions.back(), 2609);
  Panels::answer(false);
  EXPECT_EQ(SaveNameCount, 2);
  SelectSave(0);
  DeleteSelected();
  Panels::answer(true);
  EXPECT_EQ(SaveNameCount, 1);
  EXPECT_STREQ(SaveNames[0], "B");
  EXPECT_EQ(SaveSelection, -1);
}

TEST_F(SaveScreens, CorruptOrMissingGameShowsAMessageAndChangesNothing) {
  iTurn = 11;
  std::vector<uint8_t> f = Save();
  f.resize(f.size() / 2);
  Put("BROKEN.SAV", f);
  ASSERT_TRUE(WriteAutosave());
  iTurn = 5;
  ActionTurn = 2;
  ActingRealm = 3;
  const Snapshot before = Snapshot::take();
  OpenLoadDialog();
  ASSERT_EQ(SaveNameCount, 2);  // and "current", which the load screen lists
  ASSERT_STREQ(SaveNames[0], "BROKEN");
  SelectSave(0);
  EXPECT_FALSE(LoadSelectedGame());
  ASSERT_EQ(Panels::load_errors.size(), 1u);
  EXPECT_NE(Panels::load_errors[0].find("BROKEN"), std::string::npos);
  EXPECT_TRUE(Snapshot::take() == before);
  EXPECT_EQ(ActionTurn, 2);
  EXPECT_EQ(ActingRealm, 3);
  EXPECT_EQ(Panels::closes, 0);
  EXPECT_FALSE(Panels::map_entered_loaded_game());
  EXPECT_TRUE(dv::game_file_exists(AUTOSAVE_NAME));

  std::remove(dv::game_path("SaveGame\\BROKEN.SAV").c_str());
  EXPECT_FALSE(LoadSelectedGame());
  EXPECT_EQ(Panels::load_errors.back(), "Couldn't open load file SaveGame\\BROKEN.SAV (len 19).\n");
  EXPECT_TRUE(Snapshot::take() == before);
}

// The master picks a game for a network game: it is copied to the network
// file, which every machine then loads.
TEST_F(SaveScreens, NetworkLoadCopiesTheChosenGameAndLoadsItEverywhere) {
  static int starts, stops;
  starts = stops = 0;
  static struct : testkit::NetSessionBase {
    void StartNetworkGame() override { ++starts; }
    void StopNetworkGame() override { ++stops; }
  } session;
  set_net_session(&session);
  iTurn = 3;
  RecruitCandidates[0] = 40;
  Put("NET.SAV", Save());
  OpenMultiplayerLoadDialog();
  SelectSave(0);
  ASSERT_TRUE(LoadSelectedGame());
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(testkit::read_file(dv::game_path(NETWORK_GAME_COPY)),
            testkit::read_file(dv::game_path("SaveGame\\NET.SAV")));

  iTurn = 20;
  RecruitCandidates[0] = 0;
  ItemsPlaced = 0;
  fGameInProgress = 1;
  ASSERT_TRUE(LoadSaveDoMulti());
  EXPECT_EQ(fGameInProgress, 0) << "not running until the realm choice";
  EXPECT_EQ(iTurn, 3);
  EXPECT_EQ(RecruitCandidates[0], 0);  // cleared for a network game
  EXPECT_EQ(ItemsPlaced, 1);
  EXPECT_EQ(Panels::handed_phase, 999);
  EXPECT_EQ(ActingRealm, 99);

  std::remove(dv::game_path(NETWORK_GAME_COPY).c_str());
  EXPECT_FALSE(LoadSaveDoMulti());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(Panels::load_errors.size(), 1u);
  NetworkLoadFlag = 0;
  ResetItemPlacement();
}

}  // namespace

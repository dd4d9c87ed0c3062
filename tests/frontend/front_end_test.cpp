// The main menu, the options panel and the version panel.
#include <cstring>
#include <map>
#include <string>

#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/message_panel.h"
#include "frontend/options_panel.h"
#include "frontend/save_menus.h"
#include "frontend/version_panel.h"
#include "gamestate/domain_view.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/input.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/menu_fixture.h"
#include "ui/regions.h"
#include "platform/services/sound.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"
#include "testkit/service_bases.h"

namespace {

bool g_mp = false;
struct FlagSession : testkit::NetSessionBase {
  bool IsMultiPlayerGame() override { return g_mp; }
} g_session;
int g_music = -1, g_effects = -1;
struct VolumeRecorder : testkit::SoundBase {
  void set_music_volume(int v) override { g_music = v; }
  void set_effects_volume(int v) override { g_effects = v; }
} g_volumes;

class FrontEnd : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    RestoreMenuTable();
    dv::reset_front_end_state();
    dv::reset_options_panel();
    InitGameMenus();
    GameOptions = GameOptionsRecord{};
    set_net_session(&g_session);
    set_sound(&g_volumes);
    g_mp = false;
    iMouseButton = 0;
    fFirstStart = 0;
  }
  int stepper_regions() {
    int n = 0;
    for (int i = 0; i <= iRegionTop && i < MAX_REGIONS; ++i)
      if (Regions[i].state != REGION_FREE && Regions[i].handler == StepOptionHandler) ++n;
    return n;
  }
};

TEST_F(FrontEnd, OptionRowsShowTheirTexts) {
  put_texts({{3325, "Victory at"}, {3355, "Large"}, {3316, "Off"}, {3340, "Automatic"}});
  GameOptions.cDifficulty = 1;
  GameOptions.sViewShrink = 2;
  GameOptions.sMusicVolume = 0;
  GameOptions.lManualTargeting = 0;
  char label[100], value[100];
  int option = -1;
  bool stepper = false;
  ASSERT_TRUE(OptionRowTexts(4, 1, label, sizeof label, value, sizeof value, &option, &stepper));
  EXPECT_EQ(std::string(label), std::string("(") + GetString(3325));
  EXPECT_STREQ(value, "400)");
  EXPECT_FALSE(stepper);
  ASSERT_TRUE(OptionRowTexts(8, 0, label, sizeof label, value, sizeof value, &option, &stepper));
  EXPECT_EQ(option, 11);
  EXPECT_STREQ(value, GetString(3355));
  ASSERT_TRUE(OptionRowTexts(7, 1, label, sizeof label, value, sizeof value, &option, &stepper));
  EXPECT_STREQ(value, GetString(3316));  // music volume 0 reads "off"
  ASSERT_TRUE(OptionRowTexts(6, 3, label, sizeof label, value, sizeof value, &option, &stepper));
  EXPECT_STREQ(value, GetString(3340));  // targeting 0: automatic
  EXPECT_FALSE(OptionRowTexts(5, 2, label, sizeof label, value, sizeof value, &option, &stepper));
  EXPECT_FALSE(OptionRowTexts(10, 0, label, sizeof label, value, sizeof value, &option, &stepper));
}

TEST_F(FrontEnd, NetworkGameLocksDifficultyBattlesAndRules) {
  OpenOptionsPanel(0, 0);
  ASSERT_TRUE(IsMenuOpen(MENU_OPTIONS));
  PaintOptionsPanel(0, 0);
  EXPECT_EQ(stepper_regions(), 6);  // page 4: options 0, 14 and 15
  g_mp = true;
  PaintOptionsPanel(0, 0);
  EXPECT_EQ(stepper_regions(), 2);  // only option 14
  SelectOptionsPage(MENU_OPTIONS << 16 | 5, 0);
  PaintOptionsPanel(0, 0);
  EXPECT_EQ(stepper_regions(), 0);
  StepOptionHandler(0, 1);
  EXPECT_EQ(GameOptions.cDifficulty, 0);
}

// Defaults in a network game leave the difficulty and the battle settings
// the machines agreed on; the rest go back to their defaults.
TEST_F(FrontEnd, DefaultsKeepTheNetworkGamesLockedOptions) {
  GameOptions.cDifficulty = 2;
  GameOptions.cBattleDifficulty = 2;
  GameOptions.cBattleSpeed = 0;
  GameOptions.sCombatSpeed = 9;
  g_mp = true;
  OpenOptionsPanel(0, 0);
  DefaultOptions(MENU_OPTIONS << 16 | 3, 0);
  AcceptOptions(MENU_OPTIONS << 16 | 2, 0);
  EXPECT_EQ(GameOptions.cDifficulty, 2);
  EXPECT_EQ(GameOptions.cBattleDifficulty, 2);
  EXPECT_EQ(GameOptions.cBattleSpeed, 0);
  EXPECT_EQ(GameOptions.sCombatSpeed, 5);
  EXPECT_EQ(iVictoryScore, 500);
  g_mp = false;
  OpenOptionsPanel(0, 0);
  DefaultOptions(MENU_OPTIONS << 16 | 3, 0);
  EXPECT_EQ(GameOptions.cDifficulty, 0);
  EXPECT_EQ(GameOptions.cBattleSpeed, 1);
  CancelOptions(MENU_OPTIONS << 16 | 1, 0);
}

// A page button shows itself pressed and released, as the panel's other
// buttons do, before its page comes up.
TEST_F(FrontEnd, PageButtonsFlashBeforeThePageChanges) {
  OpenOptionsPanel(0, 0);
  const int presents = hb().presents();
  SelectOptionsPage(MENU_OPTIONS << 16 | 7, 0);
  EXPECT_EQ(hb().presents(), presents + 2);
  EXPECT_EQ(iOptionsPage, 7);
  CancelOptions(MENU_OPTIONS << 16 | 1, 0);
}

// Cancel gives back every option as it was, the volumes that changed at
// once included; what the game reads of the options (battle pace and skill,
// the adventure frequency) keeps its value.
TEST_F(FrontEnd, CancelGivesBackEveryOptionAndOkSaves) {
  FrontEndScreens& fe = SaveMenuPanels();
  OpenOptionsPanel(0, 0);
  const int speed = fe.BattleSpeedOption(), skill = fe.BattleDifficultyOption();
  const int frequency = fe.AdventureFrequency();
  StepOptionHandler(8, 1);
  StepOptionHandler(9, -1);
  StepOptionHandler(3, 1);
  StepOptionHandler(2, 1);
  StepOptionHandler(1, 1);
  EXPECT_EQ(g_music, 7);
  EXPECT_NE(fe.AdventureFrequency(), frequency) << "the panel steps the option itself";
  CancelOptions(MENU_OPTIONS << 16 | 1, 0);
  EXPECT_EQ(fe.BattleSpeedOption(), speed);
  EXPECT_EQ(fe.BattleDifficultyOption(), skill);
  EXPECT_EQ(fe.AdventureFrequency(), frequency);
  OpenOptionsPanel(0, 0);
  StepOptionHandler(8, 1);
  StepOptionHandler(9, -1);
  DefaultOptions(MENU_OPTIONS << 16 | 3, 0);
  CancelOptions(MENU_OPTIONS << 16 | 1, 0);
  EXPECT_FALSE(IsMenuOpen(MENU_OPTIONS));
  EXPECT_EQ(GameOptions.sMusicVolume, 6);
  EXPECT_EQ(g_music, 6);
  EXPECT_EQ(GameOptions.sSoundVolume, 8);
  EXPECT_EQ(g_effects, 8);
  EXPECT_EQ(stepper_regions(), 0);
  EXPECT_FALSE(testkit::run("test -e '" + path("gameopt.dat") + "'") == 0);

  OpenOptionsPanel(0, 0);
  StepOptionHandler(0, 1);
  StepOptionHandler(11, 1);  // + makes the view larger: the value goes down
  AcceptOptions(MENU_OPTIONS << 16 | 2, 0);
  EXPECT_FALSE(IsMenuOpen(MENU_OPTIONS));
  EXPECT_EQ(iVictoryScore, 400);
  auto b = testkit::read_file(path("gameopt.dat"));
  ASSERT_EQ(b.size(), 89u);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[21], 0);
}

// The panel opens on the settings in force, also where the game set them
// without it (a new game's rules level, F2's full screen), and OK keeps them.
TEST_F(FrontEnd, OptionsShowTheSettingsInForceAndOkKeepsThem) {
  put_texts({{3311, "Beginner"}, {3313, "Expert"}});
  lRulesLevelWord = 2 | 0x100;
  iDisplayMode = 1;
  OpenOptionsPanel(0, 0);
  char label[100], value[100];
  ASSERT_TRUE(OptionRowTexts(4, 3, label, sizeof label, value, sizeof value, nullptr, nullptr));
  EXPECT_STREQ(value, "Expert");
  EXPECT_EQ(GameOptions.sFullScreen, 1);
  AcceptOptions(MENU_OPTIONS << 16 | 2, 0);
  EXPECT_EQ(lRulesLevelWord, 2 | 0x100);
  EXPECT_EQ(iDisplayMode, 1) << "OK went back to a window";
  iDisplayMode = 0;
  lRulesLevelWord = 0;
}

bool help_panel_open() {
  return IsMenuOpen(MENU_MESSAGE_LARGE) || IsMenuOpen(MENU_MESSAGE_MEDIUM) || IsMenuOpen(MENU_MESSAGE_SMALL);
}
void close_help_panel() {
  for (int m : {MENU_MESSAGE_LARGE, MENU_MESSAGE_MEDIUM, MENU_MESSAGE_SMALL}) CloseMenu(m);
}

TEST_F(FrontEnd, RightClickOnOptionsShowsItsHelpOnly) {
  put_texts({{137, "Options"}, {138, "Sets the options."}});
  iMouseButton = 2;
  OpenOptionsPanel(0, 0);
  EXPECT_FALSE(IsMenuOpen(MENU_OPTIONS));
  EXPECT_TRUE(help_panel_open());
  EXPECT_NE(std::string(szMessageTitle).find("Options"), std::string::npos);
  close_help_panel();
}

// A right click on any main-panel button shows that button's help and does
// nothing else, also while its flash redraws the cursor (which polls the
// mouse and finds no button held after a quick click).
TEST_F(FrontEnd, RightClickOnEveryMainPanelButtonShowsItsHelpOnly) {
  std::map<int, std::string> texts;
  for (int t = 129; t <= 144; t += 2) texts[t] = "Title " + std::to_string(t), texts[t + 1] = "Body";
  put_texts(texts);
  OpenMenu(MENU_GAME_ICON);
  ShowMainPanel(1, 0);
  struct Case {
    int data, title;
    int must_stay_closed;
  };
  const Case cases[] = {{1, 129, -1},           {2, 131, -1}, {3, 133, MENU_LOAD_SCREEN}, {4, 135, MENU_SAVE_SCREEN},
                        {5, 137, MENU_OPTIONS}, {6, 139, -1}, {7, 141, MENU_HELP},        {8, 143, MENU_DIALOG3}};
  for (const Case& c : cases) {
    iMouseButton = 2;
    MainMenuHandler(MENU_MAIN << 16 | c.data, c.data);
    EXPECT_TRUE(help_panel_open()) << c.data;
    EXPECT_NE(std::string(szMessageTitle).find("Title " + std::to_string(c.title)), std::string::npos)
        << c.data << ": " << szMessageTitle;
    if (c.must_stay_closed >= 0) {
      EXPECT_FALSE(IsMenuOpen(c.must_stay_closed)) << c.data;
    }
    EXPECT_TRUE(fMainPanelShown) << c.data;
    close_help_panel();
  }
  iMouseButton = 0;
}

TEST_F(FrontEnd, MainMenuButtons) {
  OpenMenu(MENU_GAME_ICON);
  ShowMainPanel(1, 0);
  EXPECT_TRUE(IsMenuOpen(MENU_MAIN));
  EXPECT_TRUE(GetItemFlags(MENU_GAME_ICON, 0) & MF_HIDDEN);
  int colour = 0;
  GetItemTextColour(MENU_MAIN, 1, &colour);
  EXPECT_EQ(colour, 16);  // no game under way: resume greyed
  GetItemTextColour(MENU_MAIN, 5, &colour);
  EXPECT_EQ(colour, 221);

  // Load and save: no flash at all.
  const int presents = hb().presents();
  MainMenuHandler(MENU_MAIN << 16 | 3, 3);
  MainMenuHandler(MENU_MAIN << 16 | 4, 4);
  EXPECT_EQ(hb().presents(), presents);
  // Resume before any game only flashes.
  MainMenuHandler(MENU_MAIN << 16 | 1, 1);
  EXPECT_GT(hb().presents(), presents);
  EXPECT_TRUE(fMainPanelShown);
  // A second open is ignored; the help button opens the help menu with its
  // entries 3 and 4 greyed.
  ShowMainPanel(1, 0);
  MainMenuHandler(MENU_MAIN << 16 | 7, 7);
  EXPECT_TRUE(IsMenuOpen(MENU_HELP));
  GetItemTextColour(MENU_HELP, 3, &colour);
  EXPECT_EQ(colour, 16);
  CloseMenu(MENU_HELP);
  // Options opens menu 10.
  MainMenuHandler(MENU_MAIN << 16 | 5, 5);
  EXPECT_TRUE(IsMenuOpen(MENU_OPTIONS));
  CloseMenu(MENU_OPTIONS);
  // Quit opens the three-button dialog with its texts and keys.
  MainMenuHandler(MENU_MAIN << 16 | 8, 8);
  EXPECT_TRUE(IsMenuOpen(MENU_DIALOG3));
  const int key = find_item(MENU_DIALOG3, 2)->key;  // packed: read by value
  EXPECT_EQ(key, 'Y');
  const int text = find_item(MENU_DIALOG3, 3)->text;
  EXPECT_EQ(text, 27);
  // C only closes it.
  QuitDialogHandler(MENU_DIALOG3 << 16 | 3, 3);
  EXPECT_FALSE(IsMenuOpen(MENU_DIALOG3));
  EXPECT_FALSE(fQuitting);
  // A game under way: resume closes the panel and shows the icon again.
  static struct : testkit::DomainScreenBase {
    bool GameInProgress() override { return true; }
  } in_progress;
  set_domain_screen(&in_progress);
  MainMenuHandler(MENU_MAIN << 16 | 1, 1);
  EXPECT_FALSE(fMainPanelShown);
  EXPECT_FALSE(GetItemFlags(MENU_GAME_ICON, 0) & MF_HIDDEN);
}

// A click on the game icon calls its item's handler as the menu system does,
// with the menu and item in the first word: it opens the main panel.
TEST_F(FrontEnd, GameIconClickOpensTheMainPanel) {
  InstallFrontEndHooks();
  OpenMenu(MENU_GAME_ICON);
  const MenuItem* icon = find_item(MENU_GAME_ICON, 1);
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(icon->handler, nullptr);
  const intptr_t data = icon->data;
  icon->handler(MENU_GAME_ICON << 16 | 1, data);
  EXPECT_TRUE(fMainPanelShown);
  EXPECT_TRUE(IsMenuOpen(MENU_MAIN));
  EXPECT_TRUE(GetItemFlags(MENU_GAME_ICON, 0) & MF_HIDDEN);
}

// Before the realm map's first start-up has ended (the start written, the
// turn made ready) the main menu neither opens nor closes: Esc in the first
// frames would stop the realm map's start-up under the menu.
TEST_F(FrontEnd, RealmChoiceAndFirstStartKeepTheMainMenuClosed) {
  fFirstStart = 1;
  fDomainScreen = 1;
  ShowMainPanel(1, 0);
  EXPECT_FALSE(IsMenuOpen(MENU_MAIN));
  fFirstStart = 0;
  fDomainScreen = 0;
  iDomainPhase = 6;
  ShowMainPanel(1, 0);
  EXPECT_FALSE(IsMenuOpen(MENU_MAIN));
  iDomainPhase = 0;
}

TEST_F(FrontEnd, VersionPanelShowsThreeLines) {
  char text[160];
  FormatVersionText(text, sizeof text);
  EXPECT_EQ(std::string(text),
            std::string("Beta Ver. 1.10\nRealm AI Ver. 1.25\nFrom: ") + szBuildTime + " " + szBuildDate);
  EXPECT_EQ(std::strlen(szBuildTime), 8u);   // "15:33:21"
  EXPECT_EQ(std::strlen(szBuildDate), 11u);  // "Jul 28 1997"
  OpenVersionPanel(0, 0);
  EXPECT_TRUE(IsMenuOpen(MENU_DIALOG1));
  const int key = find_item(MENU_DIALOG1, 2)->key;  // packed: read by value
  EXPECT_EQ(key, 0x1B);
  EXPECT_EQ(PaintVersionPanel(0, 0), 0);
}

}  // namespace

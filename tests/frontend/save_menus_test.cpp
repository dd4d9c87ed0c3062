// The save and load screens as menus, driven through the frame tick with
// scripted clicks, keys and typed characters over the demo installation's
// saved game.
#include <string>
#include <utility>

#include "domain/domain_screen.h"
#include "domain/realm_map.h"
#include "frontend/gameopt.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/save_menus.h"
#include "testkit/save_fixture.h"
#include "shell/app.h"
#include "platform/filecache.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "ui/menu.h"
#include "ui/menu_fixture.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "testkit/service_bases.h"

namespace {

// The realm map's frame stays out of the menus' frames.
struct NoMapFrame : testkit::DomainScreenBase {};

class SaveMenus : public menutest::UiInstall {
 protected:
  NoMapFrame map_;
  void SetUp() override {
    UiInstall::SetUp();
    StartFromTheInitialGame();
    iGameType = 0;
    put_texts({{2600, "Load"},
               {2601, "Save"},
               {2602, "Cancel"},
               {2603, "Load"},
               {2604, "Save"},
               {2605, "Delete"},
               {2606, "Games:"},
               {2607, "Name:"},
               {2608, "Replace?"},
               {2612, "Saved (%d)."},
               {133, "Load"},
               {134, "Loads a game."},
               {23, "Yes"},
               {25, "OK"},
               {27, "No"},
               {29, "OK"}});
    put_picture("UI\\L&S_PANL.PCX", 356, 372, 92);
    put_picture("UI\\HELP_SM.PCX", 356, 112, 90);
    put_picture("UI\\HLPBTNAA.PCX", 100, 28, 60);
    put_picture("UI\\HLPBTNAB.PCX", 100, 28, 61);
    RestoreMenuTable();
    InitGameMenus();
    set_front_end(&SaveMenuPanels());
    set_domain_screen(&map_);
    // The domain map is up with a game under way.
    fDomainScreen = 1;
    fGameInProgress = 1;
    fFirstStart = 0;
    iMouseButton = 0;
  }
  void TearDown() override {
    set_front_end(nullptr);
    set_domain_screen(nullptr);
    dv::reset_domain_screen_state();
    RestoreMenuTable();
    set_net_session(nullptr);
    ClearCharacterStore();
    UiInstall::TearDown();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) FrameTick();
  }
  void event(host::EventType type, int a, int b = 0) {
    hb().push_event({type, a, b});
    pump_messages();
    FrameTick();
  }
  void click(int x, int y) {
    event(host::EventType::LButtonDown, x, y);
    event(host::EventType::LButtonUp, x, y);
  }
  void key(int vk) {
    event(host::EventType::KeyDown, vk);
    event(host::EventType::KeyUp, vk);
  }
  void type(const std::string& s) {
    for (char c : s) event(host::EventType::Char, static_cast<unsigned char>(c));
  }
  // The centre of the shown name in the given row.
  static void row_centre(int menu, int row, int& x, int& y) {
    GetItemPos(menu, 0, &x, &y);
    x += 60 + 84;
    y += 110 + 20 * row + 10;
  }
};

TEST_F(SaveMenus, LoadScreenPicksTheDemoGameByClickAndLoadsItByKey) {
  copy_from_demo({"SaveGame/DEMO.SAV"});
  // The realm map's pictures, for the map to come up in the loaded game.
  ASSERT_EQ(testkit::run("cp -rn '" + testkit::demo_dir() + "/MAP' '" + testkit::demo_dir() + "/UI' '" + dir_ + "/'"),
            0);
  CloseCachedFiles();
  InitFileCache();
  install_picture_type();
  // A mark the realm map clears when it enters a loaded game.
  RealmMapRunningTotal = 1;
  HomeRealm = 7;
  ActingRealm = 3;
  // A right click shows the entry's help and opens nothing.
  iMouseButton = 2;
  EXPECT_EQ(LoadGameEntry(0, 0), 0);
  EXPECT_FALSE(IsMenuOpen(MENU_LOAD_SCREEN));
  EXPECT_TRUE(IsMenuOpen(MENU_MESSAGE_SMALL) || IsMenuOpen(MENU_MESSAGE_MEDIUM));
  for (int m : {MENU_MESSAGE_LARGE, MENU_MESSAGE_MEDIUM, MENU_MESSAGE_SMALL}) CloseMenu(m);
  iMouseButton = 0;
  ASSERT_EQ(LoadGameEntry(0, 0), 1);
  ASSERT_TRUE(IsMenuOpen(MENU_LOAD_SCREEN));
  frames(20);
  ASSERT_EQ(SaveNameCount, 1);
  EXPECT_STREQ(SaveNames[0], "DEMO");
  // Nothing chosen: the load button is dimmed and Enter does nothing.
  key(0x0D);
  EXPECT_TRUE(IsMenuOpen(MENU_LOAD_SCREEN));
  const int dimmed = find_item(MENU_LOAD_SCREEN, 2)->text_colour;  // packed: read by value
  EXPECT_EQ(dimmed, 16);
  int x = 0, y = 0;
  row_centre(MENU_LOAD_SCREEN, 0, x, y);
  click(x, y);
  EXPECT_EQ(SaveSelection, 0);
  EXPECT_STREQ(SaveNameField, "DEMO ");
  frames(1);
  const int lit = find_item(MENU_LOAD_SCREEN, 2)->text_colour;
  EXPECT_EQ(lit, 221);
  // A click below the last name selects nothing else.
  row_centre(MENU_LOAD_SCREEN, 1, x, y);
  click(x, y);
  EXPECT_EQ(SaveSelection, 0);
  key(0x0D);
  EXPECT_FALSE(IsMenuOpen(MENU_LOAD_SCREEN));
  EXPECT_EQ(RealmMapRunningTotal, 0) << "the realm map entered the loaded game";
  EXPECT_EQ(HomeRealm, 1);
  EXPECT_EQ(ActingRealm, 99);
  EXPECT_EQ(realm[2].treasury, InitialGameImage().realm[2].treasury);
}

// Esc, S, a name, Enter and the saved notice's OK: the notice closes the
// main panel with it, and once both have gone the game runs on as before
// the panel opened (not paused, the scene not held), whatever order their
// closes end in.
TEST_F(SaveMenus, TheSavedNoticesOkLeavesTheGameRunning) {
  struct Holds : testkit::ScenesBase {
    int holds = 0;
    int HoldScene(int h) override { return std::exchange(holds, h); }
  } scenes;
  set_scenes(&scenes);
  ASSERT_TRUE(WriteAutosave());
  fViewLive = 1;
  fGamePaused = 0;
  ShowMainPanel(1, 0);
  frames(20);
  ASSERT_TRUE(IsMenuOpen(MENU_MAIN));
  ASSERT_EQ(SaveGameEntry(0, 0), 1);
  frames(20);
  type("KEEP");
  key(0x0D);
  ASSERT_TRUE(IsMenuOpen(MENU_DIALOG1));
  frames(20);
  key(0x0D);
  frames(40);
  EXPECT_FALSE(IsMenuOpen(MENU_DIALOG1));
  EXPECT_FALSE(IsMenuOpen(MENU_MAIN));
  EXPECT_EQ(fGamePaused, 0);
  EXPECT_EQ(fWorldFrozen, 0);
  EXPECT_EQ(scenes.holds, 0);
  set_scenes(nullptr);
}

TEST_F(SaveMenus, SaveScreenTakesATypedNameSavesTheAutosaveAndItReloadsEqual) {
  iTurn = 4;
  HomeRealm = 6;
  ASSERT_TRUE(WriteAutosave());
  const std::vector<uint8_t> autosave = testkit::read_file(dv::game_path(AUTOSAVE_NAME));
  ASSERT_FALSE(autosave.empty());
  // The game moves on after the autosave; the save holds the turn's start.
  HomeRealm = 2;
  ASSERT_EQ(SaveGameEntry(0, 0), 1);
  ASSERT_TRUE(IsMenuOpen(MENU_SAVE_SCREEN));
  frames(20);
  // Letters and digits only, in capitals; the window sends Backspace as a
  // character too. The cursor cell shows after the name.
  type("My/Game 1");
  type("\b");
  type("2");
  EXPECT_STREQ(SaveNameField, "MYGAME2_");
  key(0x0D);
  EXPECT_FALSE(IsMenuOpen(MENU_SAVE_SCREEN));
  ASSERT_EQ(testkit::read_file(dv::game_path("SaveGame\\MYGAME2.SAV")), autosave);
  // The saved notice stands with the turn number; its OK closes it.
  ASSERT_TRUE(IsMenuOpen(MENU_DIALOG1));
  frames(20);
  key(0x0D);
  EXPECT_FALSE(IsMenuOpen(MENU_DIALOG1));
  HomeRealm = 9;
  ASSERT_EQ(LoadGameFromFile("SaveGame\\MYGAME2.SAV"), SaveStatus::Ok);
  EXPECT_EQ(HomeRealm, 6);
  EXPECT_EQ(iTurn, 4);
  // The same state as loading the autosave itself.
  const Snapshot from_save = Snapshot::take();
  testkit::write_file(dv::game_path(AUTOSAVE_NAME), autosave);
  ASSERT_EQ(LoadGameFromFile(AUTOSAVE_NAME), SaveStatus::Ok);
  EXPECT_TRUE(Snapshot::take() == from_save);

  // Saving again under the same name asks first; yes replaces it. (The
  // load took the autosave away; the next turn's start writes it again.)
  iTurn = 5;
  ASSERT_TRUE(WriteAutosave());
  ASSERT_EQ(SaveGameEntry(0, 0), 1);
  frames(20);
  int x = 0, y = 0;
  row_centre(MENU_SAVE_SCREEN, 0, x, y);
  click(x, y);
  EXPECT_EQ(TrimmedSaveName(), "MYGAME2");
  key(0x0D);
  ASSERT_TRUE(IsMenuOpen(MENU_DIALOG2));
  EXPECT_EQ(SavePanelUp, 1);
  frames(20);
  key('Y');
  EXPECT_FALSE(IsMenuOpen(MENU_DIALOG2));
  EXPECT_FALSE(IsMenuOpen(MENU_SAVE_SCREEN));
  EXPECT_TRUE(IsMenuOpen(MENU_DIALOG1));
  EXPECT_EQ(testkit::read_file(dv::game_path("SaveGame\\MYGAME2.SAV")),
            testkit::read_file(dv::game_path(AUTOSAVE_NAME)));
}

}  // namespace

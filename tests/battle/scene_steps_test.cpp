// The battle scene's start, frame and end as the rest of the game sees
// them, against recording services: the colour remap cleared, the music
// suspended, the screen dark until the battle's first picture, the chat
// box fitted above the 3D view (and the view fitted again when the box
// changes its form) and restored at the end, the timed effects held; the
// game's hot keys and the view-size keys bound, the view's half resolution
// while moving off for the battle and the 3D view live until its end; the
// grid view with its button pressed from the start; the battle lesson's two
// opening hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_commands.h"
#include "battle/battle_scene.h"
#include "battle_fixture.h"
#include "engine3d/camera.h"
#include "engine3d/view_window.h"
#include "frontend/menu_table.h"
#include "engine3d/viewer.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/colour_tables.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/popups.h"
#include "ui/regions.h"
#include "ui/ui_hooks.h"
#include "testkit/service_bases.h"

namespace battletest {
namespace {

std::vector<std::string> g_calls;

struct Chat : testkit::FrontEndBase {
  int shown = 0, height = 64;
  void ShowChatBox() override {
    shown = 1;
    g_calls.push_back("show chat");
  }
  void HideChatBox() override {
    shown = 0;
    g_calls.push_back("hide chat");
  }
  void SetChatBoxPosition(int x, int y) override {
    g_calls.push_back("chat at " + std::to_string(x) + "," + std::to_string(y));
  }
  void ClearChatBox() override { g_calls.push_back("clear chat"); }
  int ChatBoxShown() override { return shown; }
  int ChatBoxHeight() override { return height; }
};
struct Lesson : Chat {
  int lesson = 0;
  std::vector<int> hints;
  int BattleTutorialFlag() override { return lesson; }
  void ShowBattleTutorialHint(int text) override { hints.push_back(text); }
};
int g_hot_keys = 0;
void count_hot_keys() { ++g_hot_keys; }
struct Music : testkit::SoundBase {
  void suspend_music() override { g_calls.push_back("suspend music"); }
};
struct Effects : testkit::ItemsBase {
  void HoldTimedEffects(bool hold) override { g_calls.push_back(hold ? "hold effects" : "go on"); }
};

int32_t top_margin() {
  int32_t l = 0, r = 0, t = 0, b = 0;
  get_view_margins(&l, &r, &t, &b);
  return t * 1000 + b;  // top and bottom together
}

class SceneSteps : public BattleField {
 protected:
  void SetUp() override {
    BattleField::SetUp();
    // The victory's panel names its texts: this installation's own table.
    copy_from_demo({"strdat.dat"});
    dv::reset_string_table();
    g_calls.clear();
    old_front_ = set_front_end(&chat_);
    old_sound_ = set_sound(&music_);
    old_items_ = set_items(&effects_);
    army(10, 1, 4, HOME_REALM);
  }
  void TearDown() override {
    set_items(old_items_);
    set_sound(old_sound_);
    set_front_end(old_front_);
    BattleField::TearDown();
  }
  bool called(const std::string& c) const { return std::find(g_calls.begin(), g_calls.end(), c) != g_calls.end(); }
  Lesson chat_;
  Music music_;
  Effects effects_;
  FrontEndScreens* old_front_ = nullptr;
  SoundService* old_sound_ = nullptr;
  ItemService* old_items_ = nullptr;
};

TEST_F(SceneSteps, TheStartAndTheEndChangeAndGiveBackWhatTheBattleNeeds) {
  struct Case {
    int chat_shown, very_low_res, auto_detail;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}};
  void (*hot_keys_before)() = ui_hooks().register_hot_keys;
  ui_hooks().register_hot_keys = count_hot_keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chat_shown);
    fVeryLowResAnims = c.very_low_res;
    viewerAutoDetail = c.auto_detail;
    fViewLive = 0;
    g_hot_keys = 0;
    g_calls.clear();
    chat_.shown = c.chat_shown;
    chat_.height = 64;
    SetColourRemap(2);
    fade_in(0);
    BattleSceneStart();
    EXPECT_EQ(fVeryLowResAnims, 1);
    EXPECT_EQ(viewerAutoDetail, 0);
    EXPECT_EQ(fViewLive, 1);
    EXPECT_EQ(g_hot_keys, 1);
    EXPECT_EQ(colour_remap(), nullptr);
    EXPECT_TRUE(called("suspend music"));
    EXPECT_TRUE(is_faded_out());
    EXPECT_EQ(iSceneFade, 2);  // the frame tick fades the first picture in
    EXPECT_TRUE(called("clear chat"));
    // The 3D view under the chat box when it is shown, above the panel.
    EXPECT_EQ(top_margin(), (c.chat_shown ? 64 : 0) * 1000 + 164);
    EXPECT_EQ(chat_.shown, c.chat_shown);
    if (c.chat_shown) {
      EXPECT_TRUE(called("chat at 0,0"));
    }
    // The box enlarged (F4) or hidden: the next frame fits the view to it.
    chat_.height = 128;
    BattleFrame();
    EXPECT_EQ(top_margin(), (c.chat_shown ? 128 : 0) * 1000 + 164);
    if (c.chat_shown) {
      chat_.shown = 0;
      BattleFrame();
      EXPECT_EQ(top_margin(), 164);
      chat_.shown = 1;
      BattleFrame();
      EXPECT_EQ(top_margin(), 128 * 1000 + 164);
    }
    g_calls.clear();
    BattleSceneEnd();
    EXPECT_TRUE(called("hold effects"));
    EXPECT_TRUE(called("hide chat"));
    EXPECT_EQ(chat_.shown, c.chat_shown);
    EXPECT_EQ(InspectedUnit, -1);
    EXPECT_EQ(fVeryLowResAnims, c.very_low_res);
    EXPECT_EQ(viewerAutoDetail, c.auto_detail);
    EXPECT_EQ(fViewLive, 0);
  }
  ui_hooks().register_hot_keys = hot_keys_before;
}

// The battle opens in the grid view with its "V" button pressed and the
// order buttons gone, also after a battle that ended on an order page; the
// unit view lets "V" go and "V" presses it again.
TEST_F(SceneSteps, TheGridViewButtonShowsPressedFromTheStart) {
  MenuDesc* const old_table = GetMenuTable();
  const int old_count = GetMenuTableCount();
  SetMenuTable(MenuTable, MENU_TABLE_SIZE);
  ResetMenus();
  for (int last_page : {0, 3}) {
    SCOPED_TRACE(last_page);
    BattlePanelMode = static_cast<int16_t>(last_page);
    BattleViewMode = 1;
    camView.homeAngle = 0;
    const int32_t layer = iRegionLayer;
    const int modal = cntModalMenus;
    BattleSceneStart();
    // The panel stands in the layer of the battle's hot keys and holds
    // nothing modal.
    EXPECT_TRUE(IsPanelOpen(MENU_BATTLE_PANEL));
    EXPECT_FALSE(IsMenuOpen(MENU_BATTLE_PANEL));
    EXPECT_EQ(iRegionLayer, layer);
    EXPECT_EQ(cntModalMenus, modal);
    EXPECT_EQ(BattleViewMode, 0);
    EXPECT_NE(IsItemPressed(MENU_BATTLE_PANEL, 104), 0);
    EXPECT_NE(IsItemPressed(MENU_BATTLE_PANEL, 100), 0);
    EXPECT_EQ(camView.homeAngle, 128) << "the camera is the grid view's";
    // The order buttons are hidden, and a click where they stand does
    // nothing.
    EXPECT_EQ(regions_enabled(108), 0);
    EXPECT_EQ(regions_enabled(109), 0);
    ShowBattleUnitView();
    EXPECT_EQ(IsItemPressed(MENU_BATTLE_PANEL, 104), 0);
    iMouseButton = 1;
    ShowBattleGridView((MENU_BATTLE_PANEL << 16) | 104, 0);
    iMouseButton = 0;
    EXPECT_NE(IsItemPressed(MENU_BATTLE_PANEL, 104), 0);
    EXPECT_EQ(BattleViewMode, 0);
    BattleSceneEnd();
    EXPECT_FALSE(IsPanelOpen(MENU_BATTLE_PANEL));
  }
  ResetMenus();
  SetMenuTable(old_table, old_count);
}

// In a tutorial game, the battle lesson's or a later one's, the first hint
// shows on the sixth frame and the second ten frames after it, once each;
// outside a tutorial game neither.
TEST_F(SceneSteps, TheLessonsOpeningHintsShowFiveAndTenFramesIn) {
  const std::vector<AvatarRecord*> enemy = army(20, 1, 4, ENEMY_REALM);
  ASSERT_EQ(enemy.size(), 1u);
  const int32_t tutorial_was = fTutorialGame;
  for (auto [tutorial, lesson] : {std::pair{1, 1}, std::pair{1, 0}, std::pair{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "tutorial " << tutorial << " lesson " << lesson);
    fTutorialGame = tutorial;
    chat_.lesson = lesson;
    chat_.hints.clear();
    BattleSceneStart();
    AddToReserves(SIDE_ENEMY, enemy[0]->handle);  // the battle goes on
    std::vector<std::pair<int, int>> shown;       // frame, hint
    for (int frame = 1; frame <= 40; ++frame) {
      const size_t before = chat_.hints.size();
      BattleFrame();
      for (size_t i = before; i < chat_.hints.size(); ++i) shown.push_back({frame, chat_.hints[i]});
    }
    BattleSceneEnd();
    if (tutorial)
      EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{6, 3536}, {16, 3537}}));
    else
      EXPECT_TRUE(shown.empty());
  }
  fTutorialGame = tutorial_was;
}

// The battle's first clear screen fills the screen with colour 1, white
// under the realm map's palette the battle keeps; the panel's drawing turns
// what neither the view nor the panel's picture covers black: the column at
// the screen's right edge below the chat box, the row between the view and
// the panel and the screen's last row. The view's own pixels and the chat
// box's stay as they were.
TEST_F(SceneSteps, ThePanelLeavesNoRimOfTheFirstClearScreen) {
  fFullRes = 1;
  iViewSteps = 0;
  for (int chat : {0, 1}) {
    SCOPED_TRACE(chat);
    chat_.shown = chat;
    chat_.height = 64;
    BattleSceneStart();
    std::fill_n(BackBuffer, SCREEN_W * SCREEN_H, uint8_t{1});
    PaintBattlePanel(0, 0);
    const int top = chat ? 64 : 0;
    auto at = [](int x, int y) { return int(BackBuffer[y * SCREEN_W + x]); };
    for (int y = top; y < SCREEN_H; ++y) ASSERT_EQ(at(639, y), 0) << "row " << y;
    for (int x = 0; x < SCREEN_W; ++x) {
      ASSERT_EQ(at(x, 315), 0) << "column " << x;
      ASSERT_EQ(at(x, 479), 0) << "column " << x;
    }
    EXPECT_EQ(at(638, top), 1);
    EXPECT_EQ(at(0, 314), 1);
    if (chat) {
      EXPECT_EQ(at(639, 63), 1);
    }
    BattleSceneEnd();
  }
}

// Every unit card's picture of the demo stays inside its card: drawn a
// pixel in from the card's corner, it ends before the card's name (x 18)
// and, for a home card 22 rows below the enemy card of its 40-row cell,
// inside the cell; so the enemy card's ends above the home card.
TEST(UnitCards, EveryDemoCardPictureStaysInsideItsCell) {
  int seen = 0;
  for (int s = 1; s < SYM_VILLAGE; ++s) {
    const std::string stem = MapSymbolNames[s];
    if (stem.empty()) continue;
    SCOPED_TRACE(stem);
    const std::vector<uint8_t> pcx = testkit::read_file(testkit::demo_dir() + "/UI/B" + stem + ".PCX");
    ASSERT_GE(pcx.size(), 128u);
    const int w = (pcx[8] | pcx[9] << 8) - (pcx[4] | pcx[5] << 8) + 1;
    const int h = (pcx[10] | pcx[11] << 8) - (pcx[6] | pcx[7] << 8) + 1;
    EXPECT_LE(1 + w, 18);
    EXPECT_LE(22 + 1 + h, 40);
    ++seen;
  }
  EXPECT_GT(seen, 20);
}

// A panel over the battle (the victory's) keeps its own pixels on the rim
// rows; the rest of the row is drawn black all the same.
TEST_F(SceneSteps, TheRimLeavesAPanelOverTheBattleAlone) {
  MenuDesc* const old_table = GetMenuTable();
  const int old_count = GetMenuTableCount();
  SetMenuTable(MenuTable, MENU_TABLE_SIZE);
  ResetMenus();
  fFullRes = 1;
  iViewSteps = 0;
  BattleSceneStart();
  ASSERT_GE(OpenMenu(34), 0);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(GetItemPos(34, 0, &x, &y), 0);
  ASSERT_EQ(GetItemSize(34, 0, &w, &h), 0);
  ASSERT_TRUE(y <= 315 && y + h > 315) << y << " " << h;
  std::fill_n(BackBuffer, SCREEN_W * SCREEN_H, uint8_t{1});
  PaintBattlePanel(0, 0);
  for (int c = 0; c < SCREEN_W; ++c)
    ASSERT_EQ(int(BackBuffer[315 * SCREEN_W + c]), c >= x && c < x + w ? 1 : 0) << "column " << c;
  CloseMenu(34);
  BattleSceneEnd();
  ResetMenus();
  SetMenuTable(old_table, old_count);
}

}  // namespace
}  // namespace battletest

// The game's menu table, the shared dialogs and the message panels, driven
// through the frame tick with scripted mouse and key input.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/menu_table.h"
#include "frontend/message_panel.h"
#include "frontend/war_card.h"
#include "platform/picture.h"
#include "ui/text.h"
#include "battle/battle_scene.h"
#include "battle/unit_types.h"
#include "gamestate/records.h"
#include "platform/services/battles.h"
#include "shell/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/timers.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/menu_fixture.h"
#include "ui/regions.h"

namespace {

std::vector<std::pair<intptr_t, intptr_t>> g_calls;
// Serves as a button's handler: keeps both arguments and closes nothing, so the menu stays up for
// the next click or key.
intptr_t record(intptr_t a, intptr_t b) {
  g_calls.emplace_back(a, b);
  return 0;
}

// Fixture for the menu tests. The table is global and tests set handlers and texts in it, so it is
// restored before InitGameMenus and again on the way out. The last argument of put_picture is the
// pixel value the dialog test later looks for, 90 for the small frame.
class GameMenus : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    RestoreMenuTable();
    g_calls.clear();
    InitGameMenus();
    put_picture("UI\\HELP_SM.PCX", 356, 112, 90);
    put_picture("UI\\HELP_MD.PCX", 356, 188, 91);
    put_picture("UI\\HELP_LG.PCX", 356, 372, 92);
    put_picture("UI\\HLPBTNAA.PCX", 100, 28, 60);
    put_picture("UI\\HLPBTNAB.PCX", 100, 28, 61);
  }
  void TearDown() override {
    RestoreMenuTable();
    UiInstall::TearDown();
  }
  // Neighbouring pixels differ and the sequence repeats only after 253 of them, as 13 and 253
  // share no factor, so a background put back a little out of place fails the comparison.
  static void pattern() {
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) BackBuffer[i] = static_cast<uint8_t>((i * 13) % 253);
  }
  // A click as the window messages bring it, then frames until it is taken.
  void click(int x, int y) {
    hb().push_event({host::EventType::LButtonDown, x, y});
    pump_messages();
    FrameTick();
    hb().push_event({host::EventType::LButtonUp, x, y});
    pump_messages();
    FrameTick();
  }
  void key(int vk) {
    hb().push_event({host::EventType::KeyDown, vk, 0});
    pump_messages();
    FrameTick();
    hb().push_event({host::EventType::KeyUp, vk, 0});
    pump_messages();
    FrameTick();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) FrameTick();
  }
  // Works from the item's current position and size, so it follows the menu: a 100 by 28 button
  // gives its corner plus 50 and 14.
  static void centre(int menu, int id, int& x, int& y) {
    int w = 0, h = 0;
    GetItemPos(menu, id, &x, &y);
    GetItemSize(menu, id, &w, &h);
    x += w / 2;
    y += h / 2;
  }
};

TEST_F(GameMenus, TableHoldsSixtyFiveMenusWithTheirCountsAndFrames) {
  const int counts[GAME_MENU_COUNT] = {7,  5,  3,  9,  3, 4, 5,  2, 4, 4, 10, 5, 2, 12, 24, 55, 24, 10, 14, 14, 14, 14,
                                       14, 14, 14, 14, 9, 1, 16, 4, 1, 9, 3,  2, 2, 2,  4,  24, 1,  1,  3,  6,  3,  5,
                                       47, 23, 11, 1,  8, 2, 5,  5, 5, 4, 4,  3, 1, 7,  27, 4,  19, 7,  9,  10, 14};
  for (int n = 0; n < GAME_MENU_COUNT; ++n) {
    EXPECT_EQ(MenuTable[n].count, counts[n]) << n;
    ASSERT_NE(MenuTable[n].items, nullptr);
  }
  // Slots past the game's own 65 exist but are empty, which the opening of menu 70 below relies
  // on.
  for (int n = GAME_MENU_COUNT; n < MENU_TABLE_SIZE; ++n) EXPECT_EQ(MenuTable[n].count, 0);
  EXPECT_EQ(GetMenuTable(), MenuTable);
  EXPECT_EQ(GetMenuTableCount(), MENU_TABLE_SIZE);
  // Frame flags as stored.
  auto flags = [](int n) -> uint32_t { return MenuTable[n].items[0].flags; };
  EXPECT_EQ(flags(7), MF_NONMODAL);
  EXPECT_EQ(flags(56), MF_NONMODAL);
  EXPECT_EQ(flags(38), MF_FREE_POS);
  EXPECT_EQ(flags(30), MF_ZOOM | MF_PAUSE | MF_MARBLE);
  EXPECT_EQ(flags(16), 0u);
  EXPECT_EQ(flags(44), MF_PAUSE);
  EXPECT_EQ(flags(4), MF_ZOOM | MF_PAUSE);
  EXPECT_STREQ(MenuTable[15].items[0].picture, "UI\\INV_PANL.PCX");
  EXPECT_EQ(int{MenuTable[12].items[0].kind}, int{ITEM_SHADED_BOX});
  // The victory and defeat reports' frames.
  for (int n : {34, 35}) {
    const MenuItem& f = MenuTable[n].items[0];
    EXPECT_EQ((std::array<int, 4>{f.x, f.y, f.width, f.height}), (std::array<int, 4>{150, 30, 340, 388})) << n;
  }
  // A menu beyond 64 opens empty and draws nothing.
  EXPECT_GE(OpenMenu(70), 0);
  DrawMenus();
  CloseMenu(70);
  EXPECT_EQ(IsMenuOpen(70), 0);
}

TEST_F(GameMenus, SharedDialogsRunTheirOpenersHandlersAndRestoreTheScreen) {
  for (int menu : {MENU_DIALOG1, MENU_DIALOG2, MENU_DIALOG3}) {
    SCOPED_TRACE(menu);
    pattern();
    // Taken before the dialog opens and compared after it closes, which proves the saved
    // background went back whole.
    std::vector<uint8_t> before(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
    const int buttons = menu - MENU_DIALOG1 + 1;
    // The opener's handlers: every button but the last records, the last
    // flashes and closes.
    for (int b = 0; b < buttons; ++b) {
      // Item 0 is the frame and item 1 the text, so buttons start at 2; the three-button dialog
      // has 2, 3 and 4.
      const int id = 2 + b;
      if (b == buttons - 1)
        SetItemHandler(menu, id, FlashCloseHandler, menu, 'C');
      else
        SetItemHandler(menu, id, record, 100 + b, 'Y');
    }
    SetItemText(menu, 1, 35, 1);
    iMouseX = 10, iMouseY = 10;
    frames(1);
    OpenMenu(menu);
    frames(2);
    EXPECT_EQ(cntSaveBkgnd, 1);
    EXPECT_EQ(fGamePaused, 1);
    int x, y;
    GetItemPos(menu, 0, &x, &y);
    EXPECT_EQ(x, 142);
    EXPECT_EQ(y, 120);
    EXPECT_EQ(BackBuffer[(y + 2) * SCREEN_W + x + 2], 90) << "the frame is up";
    if (buttons > 1) {
      g_calls.clear();
      centre(menu, 2, x, y);
      click(x, y);
      ASSERT_EQ(g_calls.size(), 1u);
      // A handler's first argument packs the menu into the high part and the item into the low 16
      // bits; the second is the value given to SetItemHandler, 100 for the first button.
      EXPECT_EQ(g_calls[0].first, (menu << 16) | 2);
      EXPECT_EQ(g_calls[0].second, 100);
      key('Y');
      // In the three-button dialog two buttons carry 'Y', yet one press adds a single call.
      EXPECT_EQ(g_calls.size(), 2u) << "its hot key";
      EXPECT_EQ(IsMenuOpen(menu), 1);
    }
    centre(menu, 1 + buttons, x, y);
    click(x, y);
    // The closing button flashes first, so the menu gets two more frames to go and hand back the
    // screen.
    frames(2);
    EXPECT_EQ(IsMenuOpen(menu), 0);
    EXPECT_EQ(cntSaveBkgnd, 0);
    EXPECT_EQ(cntModalMenus, 0);
    EXPECT_EQ(fGamePaused, 0);
    EXPECT_EQ(std::memcmp(before.data(), BackBuffer, before.size()), 0) << "screen restored";
  }
}

TEST_F(GameMenus, MessagePanelButtonsFlashCloseOrStayByTopic) {
  put_texts({{700, "Title"}, {701, "A short body."}});
  pattern();
  std::vector<uint8_t> before(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
  iMouseX = 5, iMouseY = 5;
  frames(1);
  // With no size flag the body's height picks the panel, small for this short text; 33 becomes the
  // second button's data.
  ShowMessagePanel(700, 701, 33, nullptr, 0);
  EXPECT_EQ(IsMenuOpen(MENU_MESSAGE_SMALL), 1);
  frames(2);
  int x, y;
  centre(MENU_MESSAGE_SMALL, 605, x, y);
  click(x, y);
  key('M');
  EXPECT_EQ(IsMenuOpen(MENU_MESSAGE_SMALL), 1) << "the second button changes nothing";
  EXPECT_EQ(GetItemData(MENU_MESSAGE_SMALL, 605), 33);
  key('D');
  frames(2);
  EXPECT_EQ(IsMenuOpen(MENU_MESSAGE_SMALL), 0);
  EXPECT_EQ(std::memcmp(before.data(), BackBuffer, before.size()), 0) << "screen restored";
}

TEST_F(GameMenus, OneButtonPanelHidesAndDisablesTheSecond) {
  // A value of -1 leaves the panel with one button, and MSG_MEDIUM sets the size whatever the
  // text.
  ShowMessagePanelText("T", "B", -1, nullptr, MSG_MEDIUM);
  EXPECT_EQ(IsMenuOpen(MENU_MESSAGE_MEDIUM), 1);
  EXPECT_NE(GetItemFlags(MENU_MESSAGE_MEDIUM, 605) & MF_HIDDEN, 0);
  EXPECT_EQ(GetItemData(MENU_MESSAGE_MEDIUM, 605), -1);
  frames(2);
  // Hiding alone is not enough: neither the hot key nor a click on the spot where the hidden
  // button would be may close the panel.
  key('M');
  int x, y;
  centre(MENU_MESSAGE_MEDIUM, 605, x, y);
  click(x, y);
  EXPECT_EQ(IsMenuOpen(MENU_MESSAGE_MEDIUM), 1);
  centre(MENU_MESSAGE_MEDIUM, 604, x, y);
  click(x, y);
  frames(2);
  EXPECT_EQ(IsMenuOpen(MENU_MESSAGE_MEDIUM), 0);
}

TEST_F(GameMenus, PanelSizeFollowsTheBodyHeight) {
  struct Case {
    // Values sit on both sides of each limit: 39 is still small (52), 40 to 114 medium (51), and
    // 115 upwards large (50).
    int height, menu;
  } cases[] = {{0, 52}, {39, 52}, {40, 51}, {114, 51}, {115, 50}, {400, 50}};
  for (const Case& c : cases) EXPECT_EQ(MessagePanelForHeight(c.height), c.menu) << c.height;
  // A body id of -1 opens an empty small panel.
  ShowMessagePanel(1, -1, 5, nullptr, 0);
  EXPECT_EQ(IsMenuOpen(MENU_MESSAGE_SMALL), 1);
  EXPECT_STREQ(szMessageTitle, "^F04^C070");
  EXPECT_STREQ(szMessageBody, "^F03^C001^W322");
}

TEST_F(GameMenus, ButtonsSitWhereTheLayoutPutsThem) {
  // Offsets are from the frame's corner. One 100-wide button is centred in the 356-wide frame,
  // (356 - 100) / 2 = 128; two stand at 68 and 186, leaving 18 between them.
  struct Case {
    int flags, menu, y, one_x, two_x1, two_x2;
  } cases[] = {
      {MSG_LARGE, 50, 339, 128, 68, 186}, {MSG_MEDIUM, 51, 155, 128, 68, 186}, {MSG_SMALL, 52, 79, 128, 68, 186}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    ShowMessagePanelText("", "", -1, nullptr, c.flags);
    int x, y;
    GetItemPos(c.menu, 604, &x, &y);
    int fx, fy;
    GetItemPos(c.menu, 600, &fx, &fy);
    EXPECT_EQ(x - fx, c.one_x);
    EXPECT_EQ(y - fy, c.y);
    CloseMenu(c.menu);
    DrawMenus();
    // Data of 9 brings the second button in. fx and fy are kept from the first opening, so the
    // frame has to come up at the same place.
    ShowMessagePanelText("", "", 9, nullptr, c.flags);
    GetItemPos(c.menu, 604, &x, &y);
    EXPECT_EQ(x - fx, c.two_x1);
    GetItemPos(c.menu, 605, &x, &y);
    EXPECT_EQ(x - fx, c.two_x2);
    EXPECT_EQ(y - fy, c.y);
    int colour = 0;
    GetItemTextColour(c.menu, 605, &colour);
    EXPECT_EQ(colour, 16);
    CloseMenu(c.menu);
    DrawMenus();
  }
}

TEST_F(GameMenus, LongTitlesAndBodiesAreCutToTheirBuffers) {
  std::string title(200, 't'), body(9000, 'b');
  ShowMessagePanelText(title.c_str(), body.c_str(), -1, nullptr, MSG_LARGE);
  // The last byte of each buffer is kept for the terminating zero, and the codes in front count
  // towards the limit.
  EXPECT_EQ(std::strlen(szMessageTitle), size_t{MESSAGE_TITLE_SIZE - 1});
  EXPECT_EQ(std::strncmp(szMessageTitle, "^F04^C070ttt", 12), 0);
  EXPECT_EQ(std::strlen(szMessageBody), size_t{MESSAGE_BODY_SIZE - 1});
  // Skips the first four characters, so the comparison starts at ^C001 and runs into the body's
  // first letters.
  EXPECT_EQ(std::strncmp(szMessageBody + 4, "^C001^W322bbb", 13), 0);
}

TEST_F(GameMenus, LoadingProgressIsClamped) {
  SetLoadingProgress(150);
  EXPECT_EQ(iLoadingProgress, 100);
  SetLoadingProgress(-3);
  EXPECT_EQ(iLoadingProgress, 0);
  EXPECT_EQ(OpenMenu(MENU_LOADING) >= 0, true);
  EXPECT_EQ(cntModalMenus, 0) << "the loading panel is non-modal";
  DrawMenus();
}

// The war card of a unit type: its name, its six values through their
// format texts and its description drawn over the card; Escape closes it
// and gives the screen back. A unit's card is that of its own type and
// realm; a type outside the table opens nothing.
TEST_F(GameMenus, WarCardShowsAUnitTypeAndClosesWithEscape) {
  // The card's picture and the fonts as the demo installs them.
  testkit::run("cp -r '" + testkit::demo_dir() + "/fonts' '" + testkit::demo_dir() + "/UI' '" + dir_ + "/'");
  // Goes over from the fixture's put_picture images to the files just copied, since the card is
  // checked by what is drawn.
  dv::set_picture_loader(nullptr);
  install_picture_type();
  dv::reset_text_state();
  // The game loads its fonts at start; here the card's are loaded first.
  for (int font : {3, 4}) SetFont(font);
  ASSERT_EQ(current_font(), 4);
  put_texts({{3869, "Bowmen"}, {2182, "March %d"}, {2183, "Defence %d"}, {2184, "Melee %d"},
             {2185, "Morale %d"}, {2186, "Charge %d"}, {2187, "Missile %d"}, {2242, "Archers of the hills."}});
  set_battles(&field_battles());
  pattern();
  const std::vector<uint8_t> before(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
  ShowUnitTypeWarCard(3, 7);
  ASSERT_TRUE(IsMenuOpen(MENU_WAR_CARD));
  EXPECT_EQ(WarCardType(), 3);
  EXPECT_EQ(WarCardRealm(), 7);
  frames(30);
  DrawMenus();
  int x = 0, y = 0;
  GetItemPos(MENU_WAR_CARD, 0, &x, &y);
  // Something is written on each line the card fills: the name, the three
  // lines of values (both columns) and the description.
  const uint8_t blank = BackBuffer[(y + 150) * SCREEN_W + x + 300];
  // Counts pixels in a box that differ from blank, a sample taken inside the card at 300, 150
  // where no text is expected.
  auto inked = [&](int left, int top, int w, int h) {
    int n = 0;
    for (int yy = top; yy < top + h; ++yy)
      for (int xx = left; xx < left + w; ++xx) n += BackBuffer[yy * SCREEN_W + xx] != blank;
    return n;
  };
  EXPECT_GT(inked(x + 10, y + 10, 120, 20), 0) << "name";
  for (int row = 0; row < 3; ++row) {
    // Rows are 16 pixels apart, so their tops fall at 35, 51 and 67; the right column starts at
    // 118.
    EXPECT_GT(inked(x + 12, y + 35 + 16 * row, 100, 12), 0) << "left value " << row;
    EXPECT_GT(inked(x + 118, y + 35 + 16 * row, 100, 12), 0) << "right value " << row;
  }
  EXPECT_GT(inked(x + 12, y + 100, 200, 12), 0) << "description";
  key(0x1B);
  EXPECT_FALSE(IsMenuOpen(MENU_WAR_CARD));
  // Type 0 stands for no card shown.
  EXPECT_EQ(WarCardType(), 0);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), BackBuffer)) << "the screen behind the card is back";

  units[12] = UnitRecord{};
  // The type comes from the unit's Icon, so 8 here is the type the card reports.
  units[12].set_Icon(8);
  units[12].set_Realm(21);
  ShowUnitWarCard(12);
  EXPECT_TRUE(IsMenuOpen(MENU_WAR_CARD));
  EXPECT_EQ(WarCardType(), 8);
  EXPECT_EQ(WarCardRealm(), 21);
  // Closed directly so that the next check can only see a card opened by type 93.
  CloseWarCard(0, 0);
  ShowUnitTypeWarCard(93, 1);
  EXPECT_FALSE(IsMenuOpen(MENU_WAR_CARD));
  // The unit table and the battles service are global, so both are put back for later tests.
  units[12] = UnitRecord{};
  set_battles(nullptr);
}

}  // namespace

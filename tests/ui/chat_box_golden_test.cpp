// The chat box as it stands across the top of the screen, in its small and
// large form, over a plain panel picture: the newest lines, oldest first,
// each in its own colour.
#include <string>

#include "frontend/menu_table.h"
#include "frontend/text_entry.h"
#include "platform/display.h"
#include "platform/picture.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/golden.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/menu_fixture.h"
#include "ui/popups.h"
#include "ui/text.h"
#include "testfont.h"

namespace {

class ChatBoxPicture : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    testfont::write_all(dir_);
    // The fonts and the panels are read from their files.
    install_picture_type();
    dv::reset_text_state();
    reset_clip_box();
    use_formula_colour_tables();
    iLogicalWidth = SCREEN_W;
    iLogicalHeight = SCREEN_H;
    put_picture("UI\\CHATPNL.PCX", 640, 64, 3);
    put_picture("UI\\CHATBOX2.PCX", 640, 128, 3);
    RestoreMenuTable();
    InitGameMenus();
    dv::reset_text_entry_state();
  }
  void TearDown() override {
    dv::reset_text_entry_state();
    dv::reset_text_state();
    reset_clip_box();
    UiInstall::TearDown();
  }
};

TEST_F(ChatBoxPicture, SmallAndLargeShowTheirNewestLines) {
  static const char* const lines[9] = {"ALDRIC: THE PASS IS OURS",   "BRENNA: SEND THE SCOUTS",
                                       "ALDRIC: THEY LEFT AT DAWN",  "COR: MY ARMY WAITS AT THE FORD",
                                       "BRENNA: HOLD THE FORD",      "COR: AGREED",
                                       "ALDRIC: TRADE FOR GRAIN",    "BRENNA: TEN GOLD A LOAD",
                                       "COR: DONE"};
  for (int i = 0; i < 9; ++i) AddChatLine(lines[i], 10 + 20 * (i % 3));
  ShowChatBox();
  DrawPanels();
  EXPECT_GOLDEN("chat_box_small", 0, 0, 640, 64);
  ToggleChatBoxSize();
  fill_back_buffer(0);
  DrawPanels();
  EXPECT_GOLDEN("chat_box_large", 0, 0, 640, 128);
  HideChatBox();
}

// A player's long line stops short of the game icon, which stands over the
// box's right end (the box starting at the realm map's edge, as over the
// map): no letter lies under the icon.
TEST_F(ChatBoxPicture, ALongLineStopsShortOfTheGameIcon) {
  const std::string line = "ALDRIC: " + std::string(66, 'W');
  constexpr int kMapEdge = 150;
  SetFont(2);
  AddChatLine(line.c_str(), 31);
  ShowChatBox();
  OpenMenu(MENU_GAME_ICON);
  int ix = 0, iy = 0;
  ASSERT_EQ(GetItemPos(MENU_GAME_ICON, 0, &ix, &iy), 0);
  ASSERT_GT(kMapEdge + 5 + TextWidth(line.c_str()), ix) << "the line must reach the icon to show anything";
  SetChatBoxPosition(kMapEdge, 0);
  fill_back_buffer(3);
  DrawPanels();
  auto inked_from = [](int x0) {
    for (int y = 0; y < 64; ++y)
      for (int x = x0; x < SCREEN_W; ++x)
        if (BackBuffer[y * SCREEN_W + x] != 3) return x;
    return -1;
  };
  EXPECT_EQ(inked_from(ix - 4), -1);
  // The line itself is drawn up to there.
  EXPECT_NE(inked_from(ix - 24), -1);
  CloseMenu(MENU_GAME_ICON);
  HideChatBox();
}

}  // namespace

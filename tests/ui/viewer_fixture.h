// A copy of the demo installation with the game's menu table, the PCX
// loader and the fonts, driven through the frame tick with window messages.
#pragma once
#include <string>

#include "frontend/menu_table.h"
#include "shell/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/popups.h"
#include "ui/text.h"
#include "ui/text_viewer.h"

// The PCX type of the resource table (the picture reader).
void install_picture_type();

namespace viewertest {

class DemoScreens : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    ASSERT_EQ(testkit::run("cp -r '" + testkit::demo_dir() + "/.' '" + dir_ + "'"), 0);
    CloseCachedFiles();
    InitFileCache();
    dv::reset_res_registry();
    dv::reset_string_table();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    dv::reset_ui_state();
    dv::reset_text_state();
    dv::reset_text_viewer();
    dv::reset_popups();
    use_formula_colour_tables();
    reset_clip_box();
    RestoreMenuTable();
    InitGameMenus();
    clear_keys();
    iMouseButton = fMouseClick = 0;
    fill_back_buffer(0);
  }
  void TearDown() override {
    dv::reset_text_viewer();
    dv::reset_popups();
    dv::reset_ui_state();
    RestoreMenuTable();
    dv::reset_text_state();
    MemShutdown();
    CloseCachedFiles();
    dv::reset_res_registry();
    dv::reset_string_table();
    TempInstall::TearDown();
  }
  void key(int vk) {
    hb().push_event({host::EventType::KeyDown, vk, 0});
    pump_messages();
    FrameTick();
    hb().push_event({host::EventType::KeyUp, vk, 0});
    pump_messages();
    FrameTick();
  }
  void click(int x, int y) {
    hb().push_event({host::EventType::LButtonDown, x, y});
    pump_messages();
    FrameTick();
    hb().push_event({host::EventType::LButtonUp, x, y});
    pump_messages();
    FrameTick();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) FrameTick();
  }
  // Pixels of a colour inside an item's rectangle.
  static int count_in_item(int menu, int id, int colour) {
    int x = 0, y = 0, w = 0, h = 0;
    GetItemPos(menu, id, &x, &y);
    GetItemSize(menu, id, &w, &h);
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) n += BackBuffer[j * SCREEN_W + i] == colour;
    return n;
  }
};

}  // namespace viewertest

// Keys, the mouse and the cursor.
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "shell/app.h"
#include "platform/cdaudio.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "testkit/testkit.h"

namespace {

using host::EventType;

class Input : public testkit::TempInstall {};

TEST_F(Input, OnePressPerHoldAndAQuickTapStillCounts) {
  main_wnd_proc({EventType::KeyDown, 'A', 0});
  main_wnd_proc({EventType::KeyDown, 'A', 0});  // auto-repeat
  main_wnd_proc({EventType::KeyDown, 'A', 0});
  EXPECT_TRUE(is_key_down('A'));
  EXPECT_EQ(get_key_press('A'), 1);
  EXPECT_EQ(get_key_press('A'), 0);  // taken
  EXPECT_TRUE(is_key_down('A'));     // still held
  main_wnd_proc({EventType::KeyUp, 'A', 0});
  EXPECT_FALSE(is_key_down('A'));
  EXPECT_EQ(get_key_press('A'), 0);

  // Pressed and released between two frames: one untaken press remains.
  fKeyEvent = 0;
  main_wnd_proc({EventType::KeyDown, 'B', 0});
  main_wnd_proc({EventType::KeyUp, 'B', 0});
  EXPECT_EQ(fKeyEvent, 1);
  EXPECT_FALSE(is_key_down('B'));
  EXPECT_EQ(get_key_press('B'), 1);

  // An untaken press is replaced by one, not added to, on the next key-down.
  main_wnd_proc({EventType::KeyDown, 'C', 0});
  main_wnd_proc({EventType::KeyUp, 'C', 0});
  main_wnd_proc({EventType::KeyDown, 'C', 0});
  EXPECT_EQ(get_key_press('C'), 1);
}

TEST_F(Input, ClearKeysTakesPendingMessagesFirst) {
  host::hooks().script = {{0, {EventType::KeyDown, 'Q', 0}}, {0, {EventType::Char, 'q', 0}}};
  clear_keys();
  EXPECT_EQ(get_key_press('Q'), 0);
  EXPECT_FALSE(is_key_down('Q'));
  EXPECT_EQ(iLastChar, 0);
}

// Characters typed faster than the frames take them wait in their order
// behind the one slot, each moving up at the next pump; clear_keys forgets
// them all, clear_key_presses (a text line's) keeps them.
TEST_F(Input, CharactersTypedWithinOneFrameAreAllKeptInOrder) {
  for (char c : std::string("DVXINV 68 2")) main_wnd_proc({EventType::Char, c, 0});
  std::string read;
  for (int frame = 0; frame < 20 && iLastChar != 0; ++frame) {
    read += static_cast<char>(iLastChar);
    iLastChar = 0;  // taken
    clear_key_presses();
  }
  EXPECT_EQ(read, "DVXINV 68 2");
  EXPECT_EQ(iLastChar, 0);

  main_wnd_proc({EventType::Char, 'a', 0});
  main_wnd_proc({EventType::Char, 'b', 0});
  clear_keys();
  pump_messages();
  EXPECT_EQ(iLastChar, 0);
  // A full queue keeps what came first.
  for (int i = 0; i < 200; ++i) main_wnd_proc({EventType::Char, 'x', 0});
  main_wnd_proc({EventType::Char, 'y', 0});
  int count = 0;
  bool y_seen = false;
  for (; iLastChar != 0 && count < 300; ++count) {
    y_seen = y_seen || iLastChar == 'y';
    iLastChar = 0;
    pump_messages();
  }
  EXPECT_GT(count, 60);
  EXPECT_FALSE(y_seen);
}

TEST_F(Input, MouseEdgesButtonsAndScaling) {
  struct Pt {
    int x, y;
    bool inside;
  } pts[] = {{10, 15, false}, {30, 15, false}, {11, 11, true}, {29, 29, true}, {15, 10, false}, {15, 30, false}};
  for (const auto& p : pts) {
    iMouseX = p.x, iMouseY = p.y;
    EXPECT_EQ(mouse_in_rect(10, 10, 20, 20), p.inside) << p.x << "," << p.y;
  }

  // A client of 1280 x 960: its middle is the logical (320, 240).
  hb().set_client_size(1280, 960);
  hb().set_mouse(640, 480, 0);
  poll_mouse();
  EXPECT_EQ(iMouseX, 320);
  EXPECT_EQ(iMouseY, 240);
  EXPECT_EQ(iMouseButton, 0);
  // Right wins over left.
  hb().set_mouse(640, 480, 3);
  poll_mouse();
  EXPECT_EQ(iMouseButton, 2);
  hb().set_mouse(640, 480, 1);
  poll_mouse();
  EXPECT_EQ(iMouseButton, 1);
  // Buttons only: nothing held leaves the word alone.
  hb().set_mouse(0, 0, 0);
  poll_mouse_buttons();
  EXPECT_EQ(iMouseButton, 1);
  EXPECT_EQ(iMouseX, 320);
  // Minimised: nothing changes.
  hb().set_client_size(0, 0);
  poll_mouse();
  EXPECT_EQ(iMouseButton, 1);
  EXPECT_EQ(iMouseX, 320);
  // At half resolution the 640 x 480 client maps to 320 x 240.
  hb().set_client_size(640, 480);
  set_half_resolution();
  hb().set_mouse(639, 479, 0);
  poll_mouse();
  EXPECT_EQ(iMouseX, 319);
  EXPECT_EQ(iMouseY, 239);
  EXPECT_EQ(iMouseButton, 0);
  main_wnd_proc({EventType::MouseMove, 100, 50});
  EXPECT_EQ(iMouseX, 50);
  EXPECT_EQ(iMouseY, 25);
}

TEST_F(Input, MouseMovePumpEndsAtTheLastMoveAndKeepsOtherMessages) {
  host::hooks().script = {
      {0, {EventType::MouseMove, 10, 10}}, {0, {EventType::KeyDown, 'K', 0}}, {0, {EventType::MouseMove, 30, 40}}};
  pump_mouse_moves();
  EXPECT_EQ(iMouseX, 30);
  EXPECT_EQ(iMouseY, 40);
  EXPECT_EQ(get_key_press('K'), 1);  // other messages are not lost
}

TEST_F(Input, AClickShorterThanAFrameIsSeenByTheNextFrame) {
  testkit::write_file(path("dvsetup.cfg"), "");
  copy_from_demo();
  static NullDomainScreen bare;  // a bare first screen
  set_domain_screen(&bare);
  ASSERT_EQ(init_application("X"), 1);
  uint32_t now = hb().ticks_since_start();
  host::hooks().script = {{now, {EventType::LButtonDown, 100, 100}}, {now, {EventType::LButtonUp, 100, 100}}};
  pump_messages();
  FrameTick();
  EXPECT_EQ(fMouseClick, 1);
  EXPECT_EQ(iMouseButton, 1);
  // The next poll finds the button up.
  poll_mouse();
  EXPECT_EQ(iMouseButton, 0);
}

// A fixture whose cursor picture is a 4 x 3 block: colour 0 at (1, 1), the
// rest 200.
class Cursor : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    copy_from_demo();
    std::vector<uint8_t> px(12, 200);
    px[1 * 4 + 1] = 0;
    std::vector<host::Rgb> pal(256, {9, 9, 9});
    testkit::write_file(path("graphics/BLOCK.pcx"), host::encode_pcx8(px.data(), 4, 3, 4, pal.data()));
  }
  void TearDown() override {
    MemShutdown();
    TempInstall::TearDown();
  }
};

TEST_F(Cursor, SoftwareCursorRestoresExactlyWhatItCovered) {
  init_display(1);
  init_mouse("BLOCK");
  EXPECT_EQ(hb().cursor_name(), "BLOCK");
  ToggleFullScreen();
  ASSERT_EQ(iDisplayMode, 1);
  // The screen under the cursor: black at (50, 40) and (52, 41), 7 elsewhere.
  fill_back_buffer(7);
  BackBuffer[40 * 640 + 50] = 0;
  BackBuffer[41 * 640 + 52] = 0;
  std::vector<uint8_t> before(BackBuffer, BackBuffer + sizeof BackBuffer);
  hb().set_mouse(50, 40, 0);
  show_cursor();
  EXPECT_EQ(GameCursor.hidden, 0);
  EXPECT_EQ(BackBuffer[40 * 640 + 50], 200);
  EXPECT_EQ(BackBuffer[41 * 640 + 51], 7);  // transparent cursor pixel
  EXPECT_EQ(BackBuffer[42 * 640 + 53], 200);
  EXPECT_EQ(BackBuffer[43 * 640 + 50], 7);
  // The mouse moves before the cursor is hidden: the pixels go back where
  // they were taken, black ones included.
  hb().set_mouse(300, 200, 0);
  poll_mouse();
  hide_cursor();
  EXPECT_EQ(std::memcmp(before.data(), BackBuffer, before.size()), 0);
  // Hidden twice restores nothing more.
  BackBuffer[40 * 640 + 50] = 99;
  hide_cursor();
  EXPECT_EQ(BackBuffer[40 * 640 + 50], 99);
}

TEST_F(Cursor, SoftwareCursorIsClippedAtTheScreenEdgeAndTintsThroughTheBlendTable) {
  init_display(1);
  init_mouse("BLOCK");
  ToggleFullScreen();
  std::vector<uint8_t> blend(65536);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) blend[a * 256 + b] = uint8_t((a + b) & 0xFF);
  BlendTable = blend.data();
  fill_back_buffer(7);
  std::vector<uint8_t> before(BackBuffer, BackBuffer + sizeof BackBuffer);
  hb().set_mouse(638, 478, 0);
  show_cursor();
  EXPECT_EQ(BackBuffer[478 * 640 + 638], 207);
  EXPECT_EQ(BackBuffer[478 * 640 + 639], 207);
  EXPECT_EQ(BackBuffer[479 * 640 + 639], 7);  // the transparent pixel
  hide_cursor();
  EXPECT_EQ(std::memcmp(before.data(), BackBuffer, before.size()), 0);
  BlendTable = nullptr;
}

TEST_F(Cursor, NoSoftwareCursorInTheWindowOrAtHalfResolution) {
  init_display(1);
  init_mouse("BLOCK");
  fill_back_buffer(7);
  hb().set_mouse(10, 10, 0);
  show_cursor();
  EXPECT_EQ(BackBuffer[10 * 640 + 10], 7);
  hide_cursor();
  ToggleFullScreen();
  set_half_resolution();
  show_cursor();
  EXPECT_EQ(BackBuffer[10 * 640 + 10], 7);
  hide_cursor();
  set_full_resolution();
  show_cursor();
  EXPECT_EQ(BackBuffer[10 * 640 + 10], 200);
  hide_cursor();
  EXPECT_EQ(BackBuffer[10 * 640 + 10], 7);
}

// The window's cursor shows its picture's own colours whatever the screen
// shows when it is chosen: during a fade to black, and chosen again under
// another palette. A picture without colours of its own takes the game's
// palette "default.col".
TEST_F(Cursor, TheWindowCursorKeepsItsOwnColours) {
  init_display(1);
  const auto colour_at = [this](size_t i) {
    const host::Rgb c = hb().cursor_image().at(i);
    return std::vector<int>{c.r, c.g, c.b};
  };
  fade_out(0);  // everything shown black
  init_mouse("BLOCK");
  EXPECT_EQ(colour_at(0), (std::vector<int>{9, 9, 9}));
  EXPECT_EQ(colour_at(5), (std::vector<int>{0, 0, 0}));  // transparent
  fade_in(0);
  init_mouse("DAGGER");
  std::vector<uint8_t> other(768, 77);
  set_palette(other.data());  // a scene's palette
  init_mouse("BLOCK");
  EXPECT_EQ(colour_at(0), (std::vector<int>{9, 9, 9}));
  // No palette at the end of the file: the game's own.
  std::vector<uint8_t> pcx = host::encode_pcx8(std::vector<uint8_t>(12, 200).data(), 4, 3, 4, Palette);
  pcx.resize(pcx.size() - 769);
  testkit::write_file(path("graphics/BARE.pcx"), pcx);
  const std::vector<uint8_t> col = testkit::read_file(path("graphics/default.col"));
  ASSERT_EQ(col.size(), 8u + 768);
  init_mouse("BARE");
  EXPECT_EQ(colour_at(0), (std::vector<int>{col[8 + 200 * 3], col[9 + 200 * 3], col[10 + 200 * 3]}));
}

TEST_F(Cursor, NamedCursorsAndAMissingOne) {
  init_display(1);
  copy_from_demo({"graphics/WAITCURS.pcx"});
  init_mouse("DAGGER");
  EXPECT_EQ(hb().cursor_name(), "DAGGER");
  init_mouse("WAITCURS");
  EXPECT_EQ(hb().cursor_name(), "WAITCURS");
  BitmapHeader h = read_bitmap_header(GameCursor.picture.data());
  EXPECT_LE(h.width * h.height, 1024);
  // A missing file is not found; a damaged one is named with its reason.
  testkit::write_file(path("graphics/BROKEN.pcx"), "not a picture at all");
  const std::pair<const char*, const char*> cases[] = {{"NOSUCH", "init_mouse: file NOSUCH not found"},
                                                       {"BROKEN", "Unable to load picture graphics\\BROKEN.pcx: "}};
  for (const auto& [name, message] : cases) {
    try {
      init_mouse(name);
      ADD_FAILURE() << name;
    } catch (const dv::FatalError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

TEST_F(Input, CdIsPresentOnlyWithAFolderAndADeviceThatAnswers) {
  struct Case {
    bool folder;
    int answer;  // -1: the folder decides
    int result;
  } cases[] = {
      {false, -1, host::kCdNoDevice},
      {true, -1, 1},
      {false, 0, host::kCdNoDevice},
      {true, 277, 277},
  };
  for (const auto& c : cases) {
    dv::set_cd_dir(c.folder ? dir_ : "");
    hb().set_cd_answer(c.answer);
    EXPECT_EQ(open_cd_audio(), c.result) << c.folder << " " << c.answer;
    EXPECT_EQ(cd_audio_present(), c.result == 1);
  }
  // A folder that does not exist is no CD.
  dv::set_cd_dir(dir_ + "/nothing-here");
  hb().set_cd_answer(-1);
  EXPECT_FALSE(cd_audio_present());
  dv::set_cd_dir("");
}

}  // namespace

// A cursor can be chosen again once its picture is loaded: the picture then
// answers as a loaded resource, no longer as a loose file only.
TEST_F(Cursor, ACursorPictureStaysAvailableAfterItIsLoaded) {
  init_display(1);
  EXPECT_TRUE(cursor_picture_available("BLOCK"));
  EXPECT_FALSE(cursor_picture_available("NOSUCH"));
  init_mouse("BLOCK");
  init_mouse("DAGGER");
  EXPECT_TRUE(cursor_picture_available("BLOCK"));
  EXPECT_TRUE(cursor_picture_available("DAGGER"));
}

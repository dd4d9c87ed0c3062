// Menus and panels over a small table made here: slots, layers, modal
// counting, item drawing, accessors, stock handlers, the open and close
// animations with their background saves and pause flags, and the ways
// panels differ from menus.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/picture.h"
#include "platform/timers.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/menu_fixture.h"
#include "ui/regions.h"
#include "ui/ui_hooks.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"
#include "testkit/service_bases.h"

namespace {

std::vector<std::pair<intptr_t, intptr_t>> g_calls;
// Stands in for a button's action. It keeps both handler arguments, so a test can tell which menu
// and item fired and with what data.
intptr_t record(intptr_t a, intptr_t b) {
  g_calls.emplace_back(a, b);
  return 0;
}
int g_paints = 0;
// Used as the handler of picture frames, so g_paints tells how often a frame's own handler ran.
intptr_t paint(intptr_t, intptr_t) {
  ++g_paints;
  return 0;
}
int g_resumed = 0;
struct RoundClock : testkit::DomainScreenBase {
  void ResumeRoundClock() override { ++g_resumed; }
} g_round_clock;
int g_fkeys = 0;
// Installed as the function-key hook. It counts its calls and binds a real key, so the binding
// lands in whatever region layer is current when the menu code calls it.
void fkeys() {
  ++g_fkeys;
  bind_key(0x71, record, 0, 0);
}

// Menu numbers of the test table.
enum {
  M_MODAL = 0,
  M_MODAL2 = 1,
  M_NONMODAL = 2,
  M_ZOOM_PIC = 3,
  M_ZOOM_PIC2 = 4,
  M_MISSING_PIC = 5,
  M_ZOOM_BOX = 6,
  M_SCROLL = 7,
  M_FLIP = 8,
  M_HIDDEN_ITEM = 9,
  M_PANEL = 10,
  M_INFO = 30,
  // Numbers 11 to 29 have no name but are still built as plain modal menus, which tests use to
  // fill slots.
  M_COUNT = 31,
};

// Fields without a parameter stay zero, except text and tooltip, which start at -1.
MenuItem mk(int id, uint8_t kind, uint32_t flags, int x, int y, int w, int h, RegionHandler handler = nullptr,
            intptr_t data = 0, int key = 0, int colour = 0, const char* picture = nullptr) {
  MenuItem it{};
  it.id = id;
  it.kind = kind;
  it.flags = flags;
  it.colour = colour;
  it.text = -1;
  it.picture = picture;
  it.x = x;
  it.y = y;
  it.width = w;
  it.height = h;
  it.key = key;
  it.handler = handler;
  it.data = data;
  it.tooltip = -1;
  return it;
}

// These vectors own the items and g_table only points into them, so a vector must not grow once
// build_table has filled the table. Changing a field in place is fine and is how tests adjust a
// menu.
std::vector<MenuItem> g_items[M_COUNT];
MenuDesc g_table[M_COUNT];

// Gives every menu the same 200 x 100 frame at (100, 100) with two buttons, then replaces or flags
// what makes the named ones special. Item index and item id are equal throughout, which the lines
// below and the tests rely on.
void build_table() {
  // Everything follows from the id: button 1 gets data 10, key 'B' and colour 41. Its position is
  // relative to the frame, so x 10 ends up at 110 on the screen.
  auto button = [](int id, int x) { return mk(id, ITEM_BOX, 0, x, 10, 20, 20, record, id * 10, 'A' + id, 40 + id); };
  for (int n = 0; n < M_COUNT; ++n) {
    g_items[n].clear();
    g_items[n].push_back(mk(0, ITEM_BOX, 0, 100, 100, 200, 100, nullptr, 0, 0, 30));
    g_items[n].push_back(button(1, 10));
    g_items[n].push_back(button(2, 40));
  }
  g_items[M_NONMODAL][0].flags |= MF_NONMODAL;
  const uint32_t zp = MF_ZOOM | MF_PAUSE;
  // M_INFO gets exactly the frame of the zooming menus, yet the background-save test expects no
  // save for it, so only its number sets it apart.
  for (int n : {M_ZOOM_PIC, M_ZOOM_PIC2, M_INFO}) {
    g_items[n][0] = mk(0, ITEM_PICTURE, zp, 100, 100, 60, 40, paint, 0, 0, 0, "UI\\FRAME.PCX");
  }
  g_items[M_MISSING_PIC][0] = mk(0, ITEM_PICTURE, zp, 100, 100, 60, 40, nullptr, 0, 0, 0, "UI\\NOFRAME.PCX");
  g_items[M_ZOOM_BOX][0].flags |= zp;
  g_items[M_SCROLL][0] = mk(0, ITEM_PICTURE, MF_SCROLL | MF_PAUSE, 100, 100, 60, 40, nullptr, 0, 0, 0, "UI\\FRAME.PCX");
  g_items[M_FLIP][0] =
      mk(0, ITEM_PICTURE, MF_CARD_FLIP | MF_PAUSE, 100, 100, 60, 40, nullptr, 0, 0, 0, "UI\\FRAME.PCX");
  g_items[M_HIDDEN_ITEM].push_back(button(3, 70));
  g_items[M_HIDDEN_ITEM].push_back(button(4, 100));
  g_items[M_HIDDEN_ITEM][2].flags |= MF_HIDDEN;
  g_items[M_PANEL][0] = mk(0, ITEM_PICTURE, 0, 100, 100, 60, 40, paint, 0, 0, 0, "UI\\FRAME.PCX");
  g_items[M_PANEL][1].flags |= MF_HIDDEN;
  // Runs last because the push_back calls above may move a vector's storage and leave an earlier
  // pointer dangling.
  for (int n = 0; n < M_COUNT; ++n) g_table[n] = {g_items[n].data(), static_cast<int32_t>(g_items[n].size())};
}

class Menus : public menutest::UiInstall {
 protected:
  // The base set-up has to run first: it starts the memory pool and resets the UI state, which
  // would wipe the table and hot key installed here.
  void SetUp() override {
    UiInstall::SetUp();
    g_calls.clear();
    g_paints = g_resumed = g_fkeys = 0;
    build_table();
    // The frame picture: colour 0 in its left half, 200 in its right.
    put_picture("UI\\FRAME.PCX", 60, 40, 0, 200);
    SetMenuTable(g_table, M_COUNT);
    // This is the one region present before any menu opens, hence the region count of 1 that some
    // tests expect at their end.
    bind_key(0x1B, record, -1, 0);  // a hot key of the screen below
    set_domain_screen(&g_round_clock);
    ui_hooks().register_function_keys = fkeys;
    fill_back_buffer(0);
  }
  // Only places the mouse and raises the click flag; nothing happens until dispatch_regions runs.
  static void click(int x, int y) {
    iMouseX = x;
    iMouseY = y;
    fMouseClick = 1;
  }
  static int px(int x, int y) { return BackBuffer[y * SCREEN_W + x]; }
  // Neighbouring pixels differ by 7 modulo 251, so shifted or partly restored areas show up. The
  // values include 0, which catches a restore that treats colour 0 as transparent.
  static void pattern() {
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) BackBuffer[i] = static_cast<uint8_t>((i * 7) % 251);
  }
};

TEST_F(Menus, OpeningTwiceAddsNoRegionsAndAnEleventhMenuIsRefused) {
  EXPECT_GE(OpenMenu(M_NONMODAL), 0);
  const int regions = count_regions();
  EXPECT_EQ(OpenMenu(M_NONMODAL), -1);
  EXPECT_EQ(count_regions(), regions);
  // Nine more menus on top of the first fill all ten slots, so number 20 is refused although it is
  // in the table.
  for (int n = 11; n < 20; ++n) EXPECT_GE(OpenMenu(n), 0) << n;
  EXPECT_EQ(OpenMenu(20), -1);
  EXPECT_EQ(IsMenuOpen(20), 0);
  EXPECT_EQ(OpenMenu(-1), -1);
  EXPECT_EQ(OpenMenu(M_COUNT), -1) << "numbers outside the table are refused";
  // Nothing is checked afterwards; the call only has to return for a number outside the table.
  CloseMenu(M_COUNT + 5);
}

// Menus are drawn in slot order: a menu opened after a lower slot was
// freed is still drawn over the menus that stay open; only when every slot
// above them is taken does it take the freed one.
TEST_F(Menus, AMenuOpenedIsDrawnOverTheMenusOpenBeforeIt) {
  // Two different frame colours make the pixel at (150, 150), which lies clear of the buttons,
  // tell which menu was drawn last.
  g_items[M_NONMODAL][0].colour = 61;
  g_items[11][0].colour = 77;
  EXPECT_EQ(OpenMenu(M_MODAL), 0);
  EXPECT_EQ(OpenMenu(M_NONMODAL), 1);
  CloseMenu(M_MODAL);
  ASSERT_EQ(IsMenuOpen(M_MODAL), 0);
  // Slot 0 is free, but M_NONMODAL still holds slot 1, so the new menu must go above it into slot
  // 2.
  EXPECT_EQ(OpenMenu(11), 2);
  RefreshMenus();
  EXPECT_EQ(px(150, 150), 77);
  // Menus 12 to 18 take slots 3 to 9. With the top slot in use, the next one falls back to the
  // freed slot 0.
  for (int n = 12; n < 19; ++n) EXPECT_EQ(OpenMenu(n), n - 9) << n;
  EXPECT_EQ(OpenMenu(19), 0);
}

TEST_F(Menus, ModalMenusKillTheButtonsUnderThem) {
  OpenMenu(M_MODAL);
  EXPECT_EQ(g_fkeys, 1) << "function keys bound again in the menu's layer";
  OpenMenu(M_MODAL2);
  EXPECT_EQ(cntModalMenus, 2);
  click(100 + 10 + 5, 100 + 10 + 5);  // item 1 of both menus lies here
  ASSERT_EQ(dispatch_regions(), 1);
  ASSERT_EQ(g_calls.size(), 1u);
  // The first handler argument packs the menu number above the item id: menu 1, item 1 gives
  // 0x10001. The second is the item's data.
  EXPECT_EQ(g_calls[0].first, (M_MODAL2 << 16) | 1);
  EXPECT_EQ(g_calls[0].second, 10);
  KeyTable[0x1B] = 0x81;
  g_calls.clear();
  // Drops the click so that a result of 0 speaks for the key alone.
  fMouseClick = 0;
  EXPECT_EQ(dispatch_regions(), 0) << "the screen's hot key is dead under a modal menu";
  CloseMenu(M_MODAL2);
  RefreshMenus();
  EXPECT_EQ(KeyTable[0x1B], 0) << "closing clears the keys";
  // The same point now belongs to the lower menu, whose layer is current again.
  click(115, 115);
  ASSERT_EQ(dispatch_regions(), 1);
  EXPECT_EQ(g_calls.back().first, (M_MODAL << 16) | 1);
  EXPECT_EQ(cntModalMenus, 1);
  EXPECT_EQ(fMenuClosed, 1);
}

TEST_F(Menus, NonModalMenuJoinsTheCurrentLayer) {
  OpenMenu(M_NONMODAL);
  EXPECT_EQ(iRegionLayer, 0);
  EXPECT_EQ(cntModalMenus, 0);
  // The hot key bound in SetUp still answers, because a non-modal menu pushes no layer over it.
  KeyTable[0x1B] = 0x81;
  EXPECT_EQ(dispatch_regions(), 1);
  CloseMenu(M_NONMODAL);
  EXPECT_EQ(iRegionLayer, 0) << "no layer popped";
  EXPECT_EQ(cntModalMenus, 0);
}

// The two halves of the rule are checked apart: drawing stops at the first hidden item, while
// regions exist for all of them. Colour 30 is the bare frame, so finding it at an item's centre
// means the item was not drawn.
TEST_F(Menus, HiddenItemEndsTheDrawingButKeepsItsRegion) {
  OpenMenu(M_HIDDEN_ITEM);
  DrawMenus();
  EXPECT_NE(px(100 + 10 + 10, 100 + 10 + 10), 0) << "item 1 drawn";
  EXPECT_EQ(px(100 + 40 + 10, 100 + 10 + 10), 30) << "hidden item 2 not drawn over the frame";
  EXPECT_EQ(px(100 + 70 + 10, 100 + 10 + 10), 30) << "item 3 after it not drawn";
  click(100 + 70 + 10, 100 + 10 + 10);
  EXPECT_EQ(dispatch_regions(), 1);
  EXPECT_EQ(g_calls.back().first, (M_HIDDEN_ITEM << 16) | 3);
}

// No menu is opened here: these accessors read and write the table itself.
TEST_F(Menus, AccessorsFindItemsById) {
  EXPECT_EQ(SetItemText(M_MODAL, 1, 55, 99), 0);
  // 0x7FFFFFFF as the colour means leave it alone, so the text changes to 56 and the colour stays
  // 99.
  EXPECT_EQ(SetItemText(M_MODAL, 1, 56, 0x7FFFFFFF), 0);
  int colour = 0;
  GetItemTextColour(M_MODAL, 1, &colour);
  EXPECT_EQ(colour, 99);
  EXPECT_EQ(SetItemText(M_MODAL, 77, 1, 1), -1);
  EXPECT_EQ(GetItemData(M_MODAL, 77), -1);
  EXPECT_EQ(GetItemHandler(M_MODAL, 77), nullptr);
  EXPECT_EQ(IsItemPressed(M_MODAL, 77), 0);
  // Id -1 addresses every item of the menu at once.
  SetItemData(M_MODAL, -1, 5);
  for (int id : {0, 1, 2}) EXPECT_EQ(GetItemData(M_MODAL, id), 5);
  int x = 0, y = 0;
  // Positions come back in screen coordinates: 100 of the frame plus 40 of the item. The frame,
  // item 0, is reported as it stands.
  GetItemPos(M_MODAL, 2, &x, &y);
  EXPECT_EQ(x, 140);
  EXPECT_EQ(y, 110);
  GetItemPos(M_MODAL, 0, &x, &y);
  EXPECT_EQ(x, 100);
  // The frame is 200 x 100 on a 640 x 480 screen, so the furthest it can go is 640 - 200 = 440 and
  // 480 - 100 = 380.
  EXPECT_EQ(SetItemPos(M_MODAL, 0, 630, 470), 0);
  GetItemPos(M_MODAL, 0, &x, &y);
  EXPECT_EQ(x, 440) << "pulled back onto the screen";
  EXPECT_EQ(y, 380);
  SetItemSize(M_MODAL, 0, 700, 10);
  EXPECT_EQ(SetItemPos(M_MODAL, 0, 0, 0), -1) << "cannot fit";
  SetItemPressed(M_MODAL, 1, 1);
  // The answer for a pressed item is 2, not 1, so it must be tested against zero.
  EXPECT_EQ(IsItemPressed(M_MODAL, 1), 2);
  // Flags are added to those already set, so the pressed flag from the call above survives.
  EXPECT_EQ(SetItemFlags(M_MODAL, 1, MF_FONT2 | MF_FONT5), MF_PRESSED | MF_FONT2 | MF_FONT5);
  // With two font flags set, font 2 wins over font 5; without any, font 3 is used.
  EXPECT_EQ(item_font(static_cast<uint32_t>(GetItemFlags(M_MODAL, 1))), 2);
  EXPECT_EQ(item_font(0), 3);
  EXPECT_EQ(item_font(MF_FONT7), 7);
  EXPECT_EQ(ClearItemFlags(M_MODAL, 1, MF_PRESSED | MF_FONT2 | MF_FONT5), 0);
}

TEST_F(Menus, LiveSettersReachTheOpenRegion) {
  OpenMenu(M_MODAL);
  SetItemHandler(M_MODAL, 2, record, 777, 0);
  // The region was made when the menu opened, so the new data and key must reach it as well as the
  // table for 'Z' to work now.
  SetItemHandlerLive(M_MODAL, 1, record, 555, 'Z');
  KeyTable['Z'] = 0x81;
  ASSERT_EQ(dispatch_regions(), 1);
  EXPECT_EQ(g_calls.back().second, 555);
  SetItemTooltipLive(M_MODAL, 1, 12);
  int with_tooltip = 0;
  // A region holds an index into Tooltips rather than the text number, so the text is looked up
  // through it. Exactly one live region may carry text 12.
  for (const Region& r : Regions) with_tooltip += r.state && r.tooltip >= 0 && Tooltips[r.tooltip].text == 12;
  EXPECT_EQ(with_tooltip, 1);
}

TEST_F(Menus, FlashCloseShowsThePressAndClosesTheMenu) {
  // Must be set before OpenMenu, so that the region is made with this handler. The item's data
  // names the menu to close.
  g_items[M_MODAL][1].handler = FlashCloseHandler;
  g_items[M_MODAL][1].data = M_MODAL;
  OpenMenu(M_MODAL);
  const int presents = hb().presents();
  const uint32_t t0 = get_ticks();
  click(115, 115);
  // The handler shows the press, waits and closes the menu before it returns, so everything below
  // can be checked without another drawing.
  ASSERT_EQ(dispatch_regions(), 1);
  EXPECT_EQ(IsMenuOpen(M_MODAL), 0);
  EXPECT_GE(get_ticks() - t0, 8u) << "4 ticks pressed, 4 released";
  EXPECT_GE(hb().presents() - presents, 2);
  EXPECT_EQ(IsItemPressed(M_MODAL, 1), 0);
  EXPECT_EQ(g_resumed, 1);
  EXPECT_EQ(cntModalMenus, 0);
}

TEST_F(Menus, ToggleFlipsTheIntItPointsTo) {
  int flag = 0;
  // The handler takes the address of the int as its data and returns the new value. Two calls
  // bring it back to 0, so the 1 at the end can only come from the key.
  EXPECT_EQ(ToggleHandler(0, reinterpret_cast<intptr_t>(&flag)), 1);
  EXPECT_EQ(ToggleHandler(0, reinterpret_cast<intptr_t>(&flag)), 0);
  bind_key('T', ToggleHandler, 0, reinterpret_cast<intptr_t>(&flag));
  KeyTable['T'] = 0x81;
  dispatch_regions();
  EXPECT_EQ(flag, 1);
}

// Pausing menus closed in any order, animated or not, leave the game as it
// stood before the first opened, and paused until the last has gone. (The
// saved notice over the main panel: the notice's animated close ended after
// the panel's own close and gave back the paused state it had found.)
TEST_F(Menus, PausingMenusClosedInAnyOrderGiveBackTheGameAsBeforeTheFirst) {
  // Returns the previous hold while storing the new one, which lets a caller put back what it
  // found. A menu that restores a value saved in the wrong order leaves holds different from 0.
  struct Holds : testkit::ScenesBase {
    int holds = 0;
    int HoldScene(int h) override { return std::exchange(holds, h); }
  } scenes;
  set_scenes(&scenes);
  g_items[M_MODAL2][0].flags |= MF_PAUSE;  // the main panel: pausing, no animation
  struct Case {
    const char* name;
    std::vector<int> opened, closed;
    bool draw_between;  // each close drawn out before the next
  } cases[] = {
      {"notice's animated close ends after the panel's", {M_MODAL2, M_ZOOM_PIC}, {M_ZOOM_PIC, M_MODAL2}, false},
      {"the same, each close drawn out", {M_MODAL2, M_ZOOM_PIC}, {M_ZOOM_PIC, M_MODAL2}, true},
      {"the panel first", {M_MODAL2, M_ZOOM_PIC}, {M_MODAL2, M_ZOOM_PIC}, false},
      {"two animated, first opened first closed", {M_ZOOM_PIC, M_ZOOM_PIC2}, {M_ZOOM_PIC, M_ZOOM_PIC2}, false},
      {"two animated, drawn out", {M_ZOOM_PIC, M_SCROLL}, {M_ZOOM_PIC, M_SCROLL}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fViewLive = 1;
    fGamePaused = 0;
    fWorldFrozen = 0;
    scenes.holds = 0;
    for (int n : c.opened) ASSERT_GE(OpenMenu(n), 0);
    DrawMenus();
    EXPECT_EQ(scenes.holds, 3);
    for (size_t i = 0; i < c.closed.size(); ++i) {
      CloseMenu(c.closed[i]);
      // Without draw_between the next close is asked for before the first has been drawn out. The
      // last close always gets its 40 drawings, so that any animation has ended before the final
      // state is checked.
      if (c.draw_between || i + 1 == c.closed.size())
        for (int f = 0; f < 40; ++f) DrawMenus();
      if (i + 1 < c.closed.size()) {
        EXPECT_EQ(fGamePaused, 1) << "paused while another is open";
        EXPECT_EQ(scenes.holds, 3);
      }
    }
    for (int n : c.opened) ASSERT_EQ(IsMenuOpen(n), 0) << n;
    EXPECT_EQ(fGamePaused, 0);
    EXPECT_EQ(fWorldFrozen, 0);
    EXPECT_EQ(fViewLive, 1);
    EXPECT_EQ(scenes.holds, 0);
  }
  set_scenes(nullptr);
}

// Every way a menu opens and closes leaves the background-save count, the
// screen copy, the pause flags, the modal count and the layers as they were.
TEST_F(Menus, BackgroundSaveCountBalancesOnEveryPath) {
  struct Path {
    const char* name;
    std::vector<int> menus;
    // A value of -1 skips the drawing, for the path that closes a menu before it has ever been
    // drawn.
    int open_count;  // cntSaveBkgnd after opening and drawing
    enum { CLOSE_DRAW, CLOSE_BEFORE_DRAW, DOUBLE_CLOSE, RESET, ULTRA_LOW } how;
  } paths[] = {
      {"zoomed picture", {M_ZOOM_PIC}, 1, Path::CLOSE_DRAW},
      {"two zoomed pictures", {M_ZOOM_PIC, M_ZOOM_PIC2}, 2, Path::CLOSE_DRAW},
      {"closed before its first drawing", {M_ZOOM_PIC}, -1, Path::CLOSE_BEFORE_DRAW},
      {"second close before drawing", {M_ZOOM_PIC}, 1, Path::DOUBLE_CLOSE},
      {"reset while open", {M_ZOOM_PIC, M_SCROLL}, 2, Path::RESET},
      {"missing frame picture", {M_MISSING_PIC}, 0, Path::CLOSE_DRAW},
      {"info box", {M_INFO}, 0, Path::CLOSE_DRAW},
      {"info box over a zoomed picture", {M_ZOOM_PIC, M_INFO}, 1, Path::CLOSE_DRAW},
      {"scroll", {M_SCROLL}, 1, Path::CLOSE_DRAW},
      {"card flip", {M_FLIP}, 1, Path::CLOSE_DRAW},
      {"zoomed box", {M_ZOOM_BOX}, 0, Path::CLOSE_DRAW},
      {"ultra-low memory", {M_ZOOM_PIC}, 0, Path::ULTRA_LOW},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    // Set anew on every pass, so each path states its own memory mode instead of inheriting one.
    fUltraLowMemory = p.how == Path::ULTRA_LOW;
    fViewLive = 1;
    fGamePaused = 0;
    const int layers = iRegionLayer;
    for (int n : p.menus) ASSERT_GE(OpenMenu(n), 0);
    // Pausing takes effect on opening, before anything is drawn, so it is checked even on the path
    // that never draws the open menu.
    EXPECT_EQ(fGamePaused, 1);
    EXPECT_EQ(fWorldFrozen, 1);
    EXPECT_EQ(fViewLive, 0);
    if (p.open_count >= 0) {
      DrawMenus();
      EXPECT_EQ(cntSaveBkgnd, p.open_count);
    }
    switch (p.how) {
      case Path::RESET: ResetMenus(); break;
      case Path::DOUBLE_CLOSE:
        for (int n : p.menus) {
          CloseMenu(n);
          // The second close arrives while the first may still wait for its drawing, and must not
          // release the background save twice.
          CloseMenu(n);
        }
        DrawMenus();
        break;
      default:
        // Closes the newest first, drawing after each one, so a lower menu closes with nothing
        // left above it.
        for (auto it = p.menus.rbegin(); it != p.menus.rend(); ++it) {
          CloseMenu(*it);
          // Ultra-low memory has to close at once, without a drawing. On the other paths either
          // state is accepted here, and the check after DrawMenus decides.
          EXPECT_EQ(IsMenuOpen(*it), p.how == Path::ULTRA_LOW ? 0 : IsMenuOpen(*it));
          DrawMenus();
          EXPECT_EQ(IsMenuOpen(*it), 0);
        }
        break;
    }
    for (int n : p.menus) EXPECT_EQ(IsMenuOpen(n), 0);
    EXPECT_EQ(cntSaveBkgnd, 0);
    EXPECT_EQ(HaveScreenSave(), 0);
    EXPECT_EQ(fGamePaused, 0);
    EXPECT_EQ(fWorldFrozen, 0);
    EXPECT_EQ(fViewLive, 1);
    EXPECT_EQ(cntModalMenus, 0);
    // Only the paths that close menus one by one are held to the starting layer.
    if (p.how != Path::RESET) {
      EXPECT_EQ(iRegionLayer, layers);
    }
    for (int n : p.menus) EXPECT_EQ(MenuClosingMark(n), 0);
    for (int s = 0; s < MAX_OPEN_MENUS; ++s) EXPECT_EQ(MenuSlotHasBackground(s), 0);
    // Clears the leftover regions, the SetUp hot key included, so that the next path starts
    // without any.
    del_all_regions();
  }
}

TEST_F(Menus, ZoomedPictureDimsOnceAndTheLastCloseRestoresTheScreen) {
  pattern();
  std::vector<uint8_t> before(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
  // The zoom starts from the noted mouse position, and the values expected for the slot follow
  // from it.
  iNotedMouseX = 5, iNotedMouseY = 7;
  OpenMenu(M_ZOOM_PIC);
  EXPECT_EQ(MenuSlots[0].start_x, 5);
  DrawMenus();
  // The span reaches from the start point to the frame's far corner at (160, 140): 160 - 5 = 155
  // wide and 140 - 7 = 133 high.
  EXPECT_EQ(MenuSlots[0].span_x, 5);
  EXPECT_EQ(MenuSlots[0].span_w, 155);
  EXPECT_EQ(MenuSlots[0].span_h, 133);
  EXPECT_EQ(g_paints, 1);
  // This pixel lies outside the frame and the zoom span, so only the dimming can have changed it.
  const int dimmed = px(600, 400);
  EXPECT_NE(dimmed, before[400 * SCREEN_W + 600]);
  // Column 45 is in the right half of the 60-wide picture, where its colour is 200.
  EXPECT_EQ(px(100 + 45, 100 + 5), 200) << "the frame picture";
  OpenMenu(M_ZOOM_PIC2);
  DrawMenus();
  EXPECT_EQ(px(600, 400), dimmed) << "not dimmed twice";
  // Raised while two saves are held. One is left after the next close, so RedrawPanels must leave
  // the request standing.
  fRedrawPanels = 1;
  CloseMenu(M_ZOOM_PIC2);
  DrawMenus();
  EXPECT_EQ(cntSaveBkgnd, 1);
  RedrawPanels();
  EXPECT_EQ(fRedrawPanels, 1) << "panels wait while a background save is held";
  CloseMenu(M_ZOOM_PIC);
  DrawMenus();
  EXPECT_EQ(std::memcmp(before.data(), BackBuffer, before.size()), 0) << "the screen is back, black pixels too";
}

// A menu without a close animation closed over another that stays open
// (the new-game menu over the main panel, with the rules menu opened in its
// place): what lay under it comes back, so none of it stays where nothing
// repaints the screen.
TEST_F(Menus, AMenuClosedOverAnotherGivesBackWhatLayUnderIt) {
  MenuItem& f = g_items[M_MODAL2][0];
  f.x = 150, f.y = 50, f.width = 300, f.height = 200;  // past the first one's frame
  pattern();
  OpenMenu(M_MODAL);
  DrawMenus();
  // The reference is taken with the first menu drawn, so closing the second has to bring back that
  // menu as well as the pattern around it.
  const std::vector<uint8_t> first(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H);
  OpenMenu(M_MODAL2);
  DrawMenus();
  // The point (420, 60) is covered by the second frame only: the first ends at x 300 and begins at
  // y 100.
  ASSERT_EQ(px(420, 60), 30) << "the second frame";
  CloseMenu(M_MODAL2);
  DrawMenus();
  EXPECT_EQ(std::memcmp(first.data(), BackBuffer, first.size()), 0);
}

TEST_F(Menus, MissingFramePictureOpensPlainlyAndCloses) {
  OpenMenu(M_MISSING_PIC);
  DrawMenus();
  EXPECT_EQ(IsMenuOpen(M_MISSING_PIC), 1);
  EXPECT_EQ(MenuSlots[0].zoom, 1);  // still armed for a drawing that finds the picture
  EXPECT_EQ(cntSaveBkgnd, 0);
  CloseMenu(M_MISSING_PIC);
  DrawMenus();
  EXPECT_EQ(IsMenuOpen(M_MISSING_PIC), 0);
  EXPECT_GE(OpenMenu(M_MISSING_PIC), 0) << "the slot came back";
}

// A frame picture that is there but damaged is skipped as a missing one is,
// for a menu and for a panel; the loader keeps its name and the reason for
// the log.
TEST_F(Menus, DamagedFramePictureIsSkipped) {
  put_picture("UI\\NOFRAME.PCX", 60, 40, 7);
  std::vector<uint8_t> cut = testkit::read_file(path("UI/NOFRAME.PCX"));
  // 140 bytes are the 128-byte header and 12 bytes of runs. Those can give at most six runs of 63,
  // or 378 of the 2400 pixels, so the header is valid but the data must run out.
  cut.resize(140);
  testkit::write_file(path("UI/NOFRAME.PCX"), cut);
  // The fixture's loader serves bitmaps from memory and would never notice the cut file.
  install_picture_type();  // the game's own loader, which reads the file
  for (const bool panel : {false, true}) {
    fill_back_buffer(3);
    if (panel) {
      OpenPanel(M_MISSING_PIC);
      EXPECT_NO_THROW(DrawPanels());
    } else {
      OpenMenu(M_MISSING_PIC);
      EXPECT_NO_THROW(DrawMenus());
    }
    // The point is inside the frame but below the buttons, which end at y 130, so the fill colour
    // 3 proves that no part of the picture was drawn.
    EXPECT_EQ(px(105, 135), 3) << (panel ? "panel" : "menu") << ": nothing drawn for the frame";
    EXPECT_STREQ(picture_fault("UI\\NOFRAME.PCX"), "the file of 140 bytes ends before its 60 x 40 picture is full");
    if (panel)
      ClosePanel(M_MISSING_PIC);
    else
      CloseMenu(M_MISSING_PIC);
  }
}

TEST_F(Menus, PanelsDifferFromMenusInFourWays) {
  pattern();
  // Column 5 falls in the left half of the frame picture, which is colour 0, the value that menus
  // and panels treat differently.
  const int under = px(100 + 5, 100 + 5);
  OpenMenu(M_PANEL);
  DrawMenus();
  EXPECT_EQ(px(100 + 5, 100 + 5), under) << "a menu frame skips colour 0";
  CloseMenu(M_PANEL);
  DrawMenus();
  pattern();
  OpenPanel(M_PANEL);
  DrawPanels();
  EXPECT_EQ(px(100 + 5, 100 + 5), 0) << "a panel frame is opaque";
  EXPECT_NE(px(100 + 10 + 10, 100 + 10 + 10), (100 + 10 + 10) * 7 % 251) << "hidden panel items are drawn";
  ClosePanel(M_PANEL);

  // A timer that moves the clock on, so that every service counts.
  static int serviced;
  serviced = 0;
  clear_timers();
  add_timer(1, [] {
    ++serviced;
    // Makes the timer due again as soon as it has run, so the count equals the number of times the
    // timers were serviced.
    host::headless()->advance_ms(55);
  });
  host::headless()->advance_ms(55);
  OpenMenu(M_MODAL);
  DrawMenus();
  // M_MODAL has three items, the frame and two buttons.
  EXPECT_EQ(serviced, 3) << "a menu services the timers once per item";
  CloseMenu(M_MODAL);
  serviced = 0;
  OpenPanel(M_MODAL);
  DrawPanels();
  EXPECT_EQ(serviced, 0) << "no timers while panels draw";
  clear_timers();
}

TEST_F(Menus, PanelOpensOnceAndClosesInItsOwnLayer) {
  OpenPanel(M_PANEL);
  // Three regions: the SetUp hot key and the panel's two buttons, one of which is hidden but still
  // has its region.
  const int regions = count_regions();
  EXPECT_EQ(fRedrawPanels, 1);
  OpenPanel(M_PANEL);
  EXPECT_EQ(count_regions(), regions);
  // The panel's buttons are in layer 0, so closing it from layer 1 shows whether it searches its
  // own layer or the current one.
  push_region_layer();
  bind_key('P', record, 0, 0);
  ClosePanel(M_PANEL);
  EXPECT_EQ(count_regions(), regions - 2 + 1) << "its two buttons gone from layer 0, the new layer's key kept";
  EXPECT_EQ(IsPanelOpen(M_PANEL), 0);
  pop_region_layer();
  // Popping the layer takes the 'P' key with it and leaves the hot key from SetUp.
  EXPECT_EQ(count_regions(), 1);
}

TEST_F(Menus, ValuePanelsStackValuesOfOneMenu) {
  // The same menu may be open twice as a value panel. Each opening counts as modal and pushes a
  // layer, and a lookup returns the newest value, or -1 once none is open.
  OpenValuePanel(M_MODAL, 11);
  OpenValuePanel(M_MODAL, 22);
  EXPECT_EQ(cntModalMenus, 2);
  EXPECT_EQ(iRegionLayer, 2);
  EXPECT_EQ(GetValuePanelValue(M_MODAL), 22);
  CloseValuePanel(M_MODAL);
  EXPECT_EQ(GetValuePanelValue(M_MODAL), 11);
  EXPECT_EQ(iRegionLayer, 1);
  CloseValuePanel(M_MODAL);
  EXPECT_EQ(IsValuePanelOpen(M_MODAL), 0);
  EXPECT_EQ(GetValuePanelValue(M_MODAL), -1);
  EXPECT_EQ(cntModalMenus, 0);
  EXPECT_EQ(count_regions(), 1);
}

}  // namespace

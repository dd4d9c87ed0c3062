// Highlight lists, view steps, the frame animations and the three pop-ups
// on the game's menu table (pop-ups drawn with the test font and compared
// with golden images).
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "golden.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "ui/picture.h"
#include "testfont.h"
#include "ui/hmgr.h"
#include "ui/panels.h"
#include "viewer_fixture.h"
#include "platform/services/scenes.h"
#include "testkit/service_bases.h"

namespace {

// Drives highlight lists, view steps, frame animations and menu-table pop-ups through their public
// calls and checks the state they leave behind. The fixture writes fonts and a small string table
// first, so the pop-ups find their texts by number. Pop-up tests then open a menu, send a key or
// click, and let a few frames run before reading globals, back-buffer pixels or a golden image.
// Text, menu and margin state is global, so the order of steps inside a test matters.
constexpr int VK_RETURN = 0x0D;

class Popups : public viewertest::DemoScreens {
 protected:
  void SetUp() override {
    // The base set-up comes first; the fonts and string table are then written into its install
    // directory.
    DemoScreens::SetUp();
    testfont::write_all(dir_);
    std::map<int, std::string> texts{{25, "OK"},
                                     {114, "Done"},
                                     {116, "Previous"},
                                     {117, "Next"},
                                     {118, "Close"},
                                     {3000, "The keep is empty."},
                                     {3001, "A short note from the consul."}};
    std::string long_text;
    // Fourteen copies of a 56-character sentence make 784 characters, enough for ShowTextBox to
    // choose the large box.
    for (int i = 0; i < 14; ++i) long_text += "The treasury is low and the harvest was poor this year. ";
    texts[3002] = long_text;
    std::vector<uint8_t> bytes;
    std::string why;
    // A fatal failure here makes googletest skip the test body, so no test runs without its texts.
    ASSERT_TRUE(dv::build_strdat(texts, "popup texts", bytes, &why)) << why;
    testkit::write_file(path("strdat.dat"), bytes);
    // Both resets follow the write, so that later lookups use the new file and not state left from
    // earlier.
    dv::reset_string_table();
    dv::reset_text_state();
    set_palette(reinterpret_cast<const uint8_t*>(testfont::palette()));
  }
};

// ---- highlight lists ----

TEST_F(Popups, HighlightCountsReleaseOneButtonPerTick) {
  // The list belongs to menu 15. An item may be given bare, as 3, or with the menu in the upper 16
  // bits, as 15 << 16 | 4.
  HighlightList list(15);
  list.Highlight(3, 3);
  list.Highlight(15 << 16 | 4, -1);
  EXPECT_EQ(!!IsItemPressed(15, 3), 1);
  EXPECT_EQ(list.Contains(4), 1);
  EXPECT_EQ(list.Contains(-1), 0);
  for (int i = 0; i < 3; ++i) list.Tick();
  EXPECT_EQ(!!IsItemPressed(15, 3), 1) << "held for three calls";
  list.Tick();
  EXPECT_EQ(!!IsItemPressed(15, 3), 0) << "released on the fourth";
  EXPECT_EQ(list.Contains(3), 0);
  for (int i = 0; i < 10; ++i) list.Tick();
  EXPECT_EQ(!!IsItemPressed(15, 4), 1) << "-1 stays";
  // Two reaching 0 together go on two successive calls.
  list.Highlight(5, 1);
  // Both counts reach 0 on the first tick, the second tick releases one item and the third the
  // other. The sum checks only how many are still down, not which goes first.
  list.Highlight(6, 1);
  list.Tick();
  list.Tick();
  EXPECT_EQ(!!IsItemPressed(15, 5) + !!IsItemPressed(15, 6), 1);
  list.Tick();
  EXPECT_EQ(!!IsItemPressed(15, 5) + !!IsItemPressed(15, 6), 0);
  list.Subdue(4);
  EXPECT_EQ(!!IsItemPressed(15, 4), 0);
  list.Subdue(9);  // not in the list
  // A full list ignores the eleventh.
  for (int id = 10; id < 21; ++id) list.Highlight(id, -1);
  // The list was empty before the loop, so items 10 to 19 take its ten places and 20 is dropped
  // without being pressed. An entry left over from above would push out 19 too.
  EXPECT_EQ(list.Contains(19), 1);
  EXPECT_EQ(list.Contains(20), 0);
  EXPECT_EQ(!!IsItemPressed(15, 20), 0);
  list.Clear();
  for (int id = 10; id < 20; ++id) EXPECT_EQ(!!IsItemPressed(15, id), 0);
  // An item whose upper half names another menu, here 14, is fatal and not ignored, unlike the
  // absent item 9 above.
  EXPECT_THROW(list.Highlight(14 << 16 | 3, 1), dv::FatalError);
  EXPECT_THROW(list.Subdue(14 << 16 | 3), dv::FatalError);
}

// ---- view steps ----

int g_margins[4];
TEST_F(Popups, ViewStepsMoveThreeMarginsAndKeepTheChatBoxClear) {
  g_margins[0] = g_margins[1] = g_margins[2] = g_margins[3] = 10;
  // Static because set_scenes keeps using its address and the test does not put another service
  // back before returning.
  static struct : testkit::ScenesBase {
    void GetViewMargins(int* l, int* r, int* t, int* b) override {
      *l = g_margins[0], *r = g_margins[1], *t = g_margins[2], *b = g_margins[3];
    }
    void SetViewMargins(int l, int r, int t, int b) override {
      g_margins[0] = l, g_margins[1] = r, g_margins[2] = t, g_margins[3] = b;
    }
  } view;
  set_scenes(&view);
  EXPECT_EQ(GrowViewStep(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ShrinkViewStep(), 1);
  EXPECT_EQ(ShrinkViewStep(), 0);
  EXPECT_EQ(GetViewSteps(), 5);
  // Each step is worth 20: 10 + 5 * 20 = 110. The sixth shrink was refused and added nothing.
  EXPECT_EQ(g_margins[0], 110);
  EXPECT_EQ(g_margins[2], 110);
  EXPECT_EQ(g_margins[3], 10) << "the bottom stays";
  EXPECT_EQ(BackBuffer[0], 146) << "the surround is repainted (the demo picture's mortar colour)";
  EXPECT_EQ(GrowViewStep(), 1);
  EXPECT_EQ(g_margins[1], 90);
  // A view reset puts the margins back; the steps are applied again.
  g_margins[0] = g_margins[1] = g_margins[2] = 0;
  // Four steps are still counted, so margins reset to 0 become 4 * 20 = 80. Applying them twice
  // would give 160.
  RestoreViewSteps();
  EXPECT_EQ(GetViewSteps(), 4);
  EXPECT_EQ(g_margins[0], 80);
  // A second call on the same window (a scene's start and the fade-in of the
  // same frame) finds the steps in force and does not apply them twice.
  RestoreViewSteps();
  EXPECT_EQ(GetViewSteps(), 4);
  EXPECT_EQ(g_margins[0], 80);
  // With the chat box up the top is at least 64.
  g_margins[2] = 10;
  fChatShown = 1;
  // Growing would take the top from 10 to -10, but the chat box holds it at 64. The next shrink
  // counts from there: 64 + 20 = 84.
  GrowViewStep();
  EXPECT_EQ(g_margins[2], 64);
  ShrinkViewStep();
  EXPECT_EQ(g_margins[2], 84);
}

// ---- frame animations ----

TEST_F(Popups, CardFlipsAndScrollDrawThePictureAndPutTheBackgroundBack) {
  dv::Bitmap pic(40, 20);
  std::memset(pic.pixels(), 77, 40 * 20);
  // Black pixels of the background come back too.
  for (const int ground : {0, 5}) {
    fill_back_buffer(ground);
    const MemHandle saved = GrabScreenRect(100, 100, 40, 20);
    ASSERT_GE(saved, 0);
    // Locked before the pointer is taken, since bg must stay valid through both flips until
    // MemFree.
    MemSetAttr(saved, MEM_LOCKED, MEM_LOCKED);
    const BitmapHeader* bg = dv::bitmap_of(saved);
    ASSERT_NE(bg, nullptr);
    const int presents = hb().presents();
    CardFlipIn(100, 100, pic.header(), 0, 0, 40, 20, bg, 0, 0, 100, 100, 40, 20);
    // The flip presents its own frames, 11 in all, before it returns.
    EXPECT_EQ(hb().presents() - presents, 11);
    EXPECT_EQ(BackBuffer[100 * SCREEN_W + 100], 77) << "the last step is the whole picture";
    CardFlipOut(100, 100, pic.header(), 0, 0, 40, 20, bg, 0, 0, 100, 100, 40, 20);
    for (int y = 100; y < 120; ++y)
      for (int x = 100; x < 140; ++x) ASSERT_EQ(BackBuffer[y * SCREEN_W + x], ground) << ground;
    MemFree(saved);
  }
  // The back buffer still holds colour 5 from the last pass. The picture covers rows 100 to 119,
  // so row 101 lies in the upper half and row 110 is the first of the lower.
  UnrollScroll(100, 100, pic.header(), 0, 0, 40, 20, nullptr, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(BackBuffer[101 * SCREEN_W + 100], 77);
  EXPECT_EQ(BackBuffer[110 * SCREEN_W + 100], 5) << "only the upper half unrolls";
}

// ---- description pop-up ----

TEST_F(Popups, DescriptionTitlesTakeTheLargestFontThatFits) {
  SetPopupTitle("Keep");
  EXPECT_EQ(std::string(dv::popup_title()), "^F08Keep");
  std::string wide(200, 'W');
  SetPopupTitle(wide.c_str());
  EXPECT_EQ(std::string(dv::popup_title(), 4), "^F05") << "font 5 when none fits";
  // The four characters of the font prefix count towards the limit, so a long title loses that
  // much more of its text.
  EXPECT_EQ(std::strlen(dv::popup_title()), POPUP_TITLE_SIZE - 1u) << "cut to its buffer";
  std::string body(3000, 'b');
  SetPopupBody(body.c_str());
  EXPECT_EQ(std::string(dv::popup_body(), 9), "^W332^F03");
  EXPECT_EQ(std::strlen(dv::popup_body()), POPUP_BODY_SIZE - 1u);
}

TEST_F(Popups, DescriptionPopupGoldenAndItsKeys) {
  ShowDescriptionPopup("The Old Keep", "A ruined tower over the river. Its gate is broken and crows nest in the hall.");
  ASSERT_EQ(IsMenuOpen(MENU_POPUP), 1);
  EXPECT_EQ(fPopupOpen, 1);
  ShowDescriptionPopup("Other", "Other");
  EXPECT_NE(std::string(dv::popup_title()).find("The Old Keep"), std::string::npos) << "the first texts stay";
  frames(3);
  // The numbers are left, top, width and height of the compared area.
  EXPECT_GOLDEN("popup_description", 105, 100, 356, 112);
  key(VK_RETURN);
  // The key is only queued by the call above; the menu closes while the frames run.
  frames(3);
  EXPECT_EQ(IsMenuOpen(MENU_POPUP), 0);
  EXPECT_EQ(fPopupOpen, 0);
  // Takes no texts: it opens the pop-up again after it was closed.
  ReopenDescriptionPopup();
  EXPECT_EQ(IsMenuOpen(MENU_POPUP), 1);
  key('O');
  frames(3);
  EXPECT_EQ(fPopupOpen, 0);
  // The body is printed as its own format, safely: "%%" gives "%", a
  // conversion without a value stays as it stands.
  SetPopupBody("5%d%%");
  PaintDescriptionPopup(static_cast<intptr_t>(MENU_POPUP) << 16, 0);
  // The body is printed in font 3, so the expected width must be measured in it. 105 is the
  // pop-up's left edge, as in the golden area above.
  SetFont(3);
  EXPECT_EQ(dv::text_end_x(), 105 + 4 + 8 + TextWidth("5%d%"));
}

// ---- text box ----

TEST_F(Popups, TextBoxSizeFollowsTheTextGolden) {
  ShowTextBox(3001, 0);
  EXPECT_EQ(IsMenuOpen(MENU_TEXTBOX_SMALL), 1);
  frames(3);
  EXPECT_GOLDEN("popup_textbox", 76, 0, 223, 211);
  key('D');
  frames(3);
  EXPECT_EQ(IsMenuOpen(MENU_TEXTBOX_SMALL), 0);
  ShowTextBox(3002, 0);
  EXPECT_EQ(IsMenuOpen(MENU_TEXTBOX_LARGE), 1);
  frames(3);
  // The long text is printed in a smaller font inside the box.
  int ink_below = 0;
  // Scans rows 267 to 278, a strip under the text area, for pixels of colour 128. A single one
  // would mean that the text ran out of its space.
  for (int y = 50 + 46 + 171; y < 50 + 263 - 34; ++y)
    for (int x = 110; x < 412; ++x) ink_below += BackBuffer[y * SCREEN_W + x] == 128;
  EXPECT_EQ(ink_below, 0);
  key('D');
  frames(3);
  EXPECT_EQ(IsMenuOpen(MENU_TEXTBOX_LARGE), 0);
}

// ---- info box ----

TEST_F(Popups, InfoBoxGoldenClosesOnAnyClickOrKey) {
  ShowInfoBox(3000);
  EXPECT_EQ(iInfoBoxText, 3000);
  EXPECT_EQ(fInfoBoxRegion, 1);
  frames(3);
  EXPECT_GOLDEN("popup_infobox", 160, 100, 319, 41);
  // Far outside the box, which spans 160 to 478 across and 100 to 140 down, so the click need not
  // hit it.
  click(5, 470);
  frames(2);
  EXPECT_EQ(IsMenuOpen(MENU_INFOBOX), 0);
  // Closing sets the text number back to 21 and clears the region flag, so the box can be opened
  // again below.
  EXPECT_EQ(iInfoBoxText, 21);
  EXPECT_EQ(fInfoBoxRegion, 0);
  ShowInfoBox(3000);
  frames(2);
  key('Z');
  frames(2);
  EXPECT_EQ(IsMenuOpen(MENU_INFOBOX), 0);
  EXPECT_EQ(fInfoBoxRegion, 0);
}

}  // namespace

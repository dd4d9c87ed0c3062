// The text viewer on the demo help texts: paging with the keys, anchors,
// the handing on of fonts between pages and the captions of the last page.
#include <cstring>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

constexpr int VK_BACK = 0x08, VK_ESC = 0x1B, VK_SPACE = 0x20;

class TextViewer : public viewertest::DemoScreens {
 protected:
  std::string file(const char* name) { return testkit::read_text(path(name)); }
  // The file's text of the current page as the buffer holds it.
  static std::string page_text() { return dv::text_viewer_buffer() + dv::text_viewer_header_length(); }
  static std::string header() { return std::string(dv::text_viewer_buffer(), dv::text_viewer_header_length()); }
  static bool has_next() { return dv::text_viewer_page_start(dv::text_viewer_page() + 1) != PAGE_NONE; }
};

TEST_F(TextViewer, SpacePagesThroughTheRulesAndBackspaceGoesBack) {
  const std::string rules = file("rules.txt");
  ShowTextFile(1, 0);
  frames(2);
  ASSERT_EQ(IsMenuOpen(MENU_TEXT_VIEWER), 1);
  ASSERT_EQ(dv::text_viewer_page(), 0);
  EXPECT_EQ(header(), "^W392^H352^F02");
  std::vector<int32_t> starts{0};
  std::vector<std::string> texts{page_text()};
  while (has_next()) {
    key(VK_SPACE);
    ASSERT_EQ(dv::text_viewer_page(), static_cast<int>(starts.size()));
    starts.push_back(dv::text_viewer_page_start(dv::text_viewer_page()));
    texts.push_back(page_text());
    ASSERT_LT(starts.size(), 50u);
  }
  ASSERT_GE(starts.size(), 3u) << "the rules fill at least three pages";
  for (size_t p = 0; p < starts.size(); ++p) {
    SCOPED_TRACE(p);
    if (p > 0) {
      EXPECT_GT(starts[p], starts[p - 1]) << "every page begins where the one before stopped";
    }
    EXPECT_EQ(texts[p], rules.substr(starts[p], TEXT_PAGE_BYTES));
    // Each page but the last is cut at a line end of its box.
    if (p + 1 < starts.size()) {
      EXPECT_TRUE(rules[starts[p + 1] - 1] == '\n' || rules[starts[p + 1] - 1] == ' ');
    }
  }
  // The last page: space does nothing, the next caption is dimmed.
  const int last = dv::text_viewer_page();
  DrawMenus();
  EXPECT_GT(count_in_item(MENU_TEXT_VIEWER, 4, 16), 0);
  EXPECT_EQ(count_in_item(MENU_TEXT_VIEWER, 4, 173), 0);
  EXPECT_GT(count_in_item(MENU_TEXT_VIEWER, 3, 173), 0);
  key(VK_SPACE);
  EXPECT_EQ(dv::text_viewer_page(), last);
  EXPECT_NE(rules.find("End of the rules."), std::string::npos);
  EXPECT_NE(texts.back().find("End of the rules."), std::string::npos);
  // Back to the first page, whose previous caption is dimmed.
  for (int p = last - 1; p >= 0; --p) {
    key(VK_BACK);
    ASSERT_EQ(dv::text_viewer_page(), p);
    EXPECT_EQ(page_text(), texts[p]);
  }
  key(VK_BACK);
  EXPECT_EQ(dv::text_viewer_page(), 0);
  DrawMenus();
  EXPECT_GT(count_in_item(MENU_TEXT_VIEWER, 3, 16), 0);
  EXPECT_GT(count_in_item(MENU_TEXT_VIEWER, 4, 173), 0);
  key(VK_ESC);
  frames(2);
  EXPECT_EQ(IsMenuOpen(MENU_TEXT_VIEWER), 0);
}

TEST_F(TextViewer, PagesHandTheirLastFontToTheNextHeader) {
  const std::string rules = file("rules.txt");
  ShowTextFile(1, 0);
  while (has_next()) {
    const int p = dv::text_viewer_page();
    const int ended = dv::text_viewer_page_font(p);
    TextViewerHandler(MENU_TEXT_VIEWER << 16 | 4, 1);
    char want[8];
    std::snprintf(want, sizeof want, "^F%02d", ended);
    EXPECT_EQ(header().substr(10), want) << "page " << p + 1;
    // The font in force at the cut is the last ^F before it.
    const int32_t start = dv::text_viewer_page_start(p + 1);
    const size_t f = rules.rfind("^F", start);
    ASSERT_NE(f, std::string::npos);
    EXPECT_EQ(ended, std::stoi(rules.substr(f + 2, 2)));
  }
}

TEST_F(TextViewer, AnchorsOpenThePageThatHoldsThem) {
  const std::string rules = file("rules.txt");
  for (int anchor : {1, 6, 12}) {
    SCOPED_TRACE(anchor);
    ShowTextFile(1, anchor);
    char code[8];
    std::snprintf(code, sizeof code, "^#%03d", anchor);
    const int32_t at = static_cast<int32_t>(rules.find(code));
    const int p = dv::text_viewer_page();
    EXPECT_LE(dv::text_viewer_page_start(p), at);
    const int32_t next = dv::text_viewer_page_start(p + 1);
    if (next != PAGE_NONE) {
      EXPECT_LT(at, next);
    }
    if (anchor == 12) {
      EXPECT_GE(p, 2);
    }
    TextViewerHandler(MENU_TEXT_VIEWER << 16 | 2, 0);
  }
  // An anchor that does not occur shows the first page.
  ShowTextFile(3, 99);
  EXPECT_EQ(dv::text_viewer_page(), 0);
  EXPECT_EQ(IsMenuOpen(MENU_TEXT_VIEWER), 1);
  TextViewerHandler(MENU_TEXT_VIEWER << 16 | 2, 0);
  ShowTextFile(3, 2);
  EXPECT_NE(page_text().find("^#002"), std::string::npos);
}

TEST_F(TextViewer, AShortTextIsOnePageWhateverCutAnEarlierLayoutLeft) {
  const std::string keys = file("qkeyshlp.txt");
  for (int stale : {0, 30, 5000}) {
    SCOPED_TRACE(stale);
    iTextCut = stale;
    ShowTextFile(2, 0);
    EXPECT_EQ(dv::text_viewer_page(), 0);
    EXPECT_EQ(page_text(), keys);
    EXPECT_EQ(dv::text_viewer_page_start(1), PAGE_NONE) << "no second page repeating the text";
    key(VK_SPACE);
    EXPECT_EQ(dv::text_viewer_page(), 0);
    key(VK_ESC);
    frames(2);
  }
}

TEST_F(TextViewer, AMissingFileOpensNothing) {
  ASSERT_EQ(std::remove(path("doshelp.txt").c_str()), 0);
  ShowTextFile(3, 0);
  EXPECT_EQ(IsMenuOpen(MENU_TEXT_VIEWER), 0);
}

}  // namespace

// The text viewer: one of the help files of the language folder shown in
// menu 11 page by page. Each page is laid out with the text mark-up in the
// size of the text area, so a page ends exactly where its box is full; the
// viewer can open at the page that holds a "^#" anchor.
#pragma once
#include <cstdint>

constexpr int MENU_TEXT_VIEWER = 11;
constexpr int TEXT_VIEWER_PAGES = 1024;
constexpr int TEXT_PAGE_BYTES = 2000;
// Page start values besides file offsets.
constexpr int32_t PAGE_UNKNOWN = -1;
constexpr int32_t PAGE_NONE = -2;

// Opens the viewer on "rules.txt" (choice 1), "qkeyshlp.txt" (2) or
// "doshelp.txt" (any other low byte) at the page holding the anchor (0 for
// the first page). Nothing when the file cannot be opened.
void ShowTextFile(int choice, int anchor);
// Lays out the current page and fills the page buffer.
void LoadTextPage();
// Paint hook of menu 11.
intptr_t PaintTextViewer(intptr_t data1, intptr_t data2);
// The three buttons: data2 -1 previous page, 1 next page, 0 close.
intptr_t TextViewerHandler(intptr_t data1, intptr_t data2);

namespace dv {
// The viewer's state, for tests and the help screens.
int text_viewer_page();
// The page buffer: the page header followed by the file's text from the
// page start.
const char* text_viewer_buffer();
int text_viewer_header_length();
int32_t text_viewer_page_start(int page);
int text_viewer_page_font(int page);
// Forgets the viewer's file and tables.
void reset_text_viewer();
}  // namespace dv

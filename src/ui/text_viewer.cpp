/*
 * Shows a help file one page at a time, reading a block of bytes from a known offset and letting
 * LayoutText decide where the box is full. ShowTextFile resets the page tables, loads pages in
 * order until the anchor is met, then opens the menu; the paint hook prints g_buffer, and the
 * button handler moves g_page and reloads. Starts and fonts are kept in tables because a page can
 * be located only after the one before it has been laid out. The file is closed once a page has
 * been read and reopened for the next.
 */
#include "ui/text_viewer.h"

#include <cstdio>
#include <cstring>

#include "platform/app.h"
#include "platform/filecache.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/menu.h"
#include "ui/text.h"

namespace {

char g_path[64];
FILE* g_file = nullptr;
int16_t g_page = 0;
int32_t g_starts[TEXT_VIEWER_PAGES];
// The font LayoutText reported at each page's cut, which goes into the header of the page after
// it; 255 means not laid out yet.
uint8_t g_page_fonts[TEXT_VIEWER_PAGES];
char g_header[32];
int g_header_len = 0;
// The header, up to TEXT_PAGE_BYTES of the file and the closing zero.
char g_buffer[sizeof g_header + TEXT_PAGE_BYTES + 1];
// The laid-out copy (the layout wraps by putting line breaks into the text).
char g_layout[sizeof g_buffer];

// Keeps a handle that is already open, so a change of g_path takes effect only after close_file.
bool open_file() {
  if (!g_file) g_file = CachedFopen(g_path, "rb");
  return g_file != nullptr;
}
void close_file() {
  if (g_file) CachedFclose(g_file);
  g_file = nullptr;
}

// Limits a size to three digits so that the header's W and H fields keep their width: 1200 becomes
// 999, -5 becomes 0.
int clamp3(int v) { return v < 0 ? 0 : v > 999 ? 999 : v; }

}  // namespace

void LoadTextPage() {
  if (g_page < 0) g_page = 0;
  if (g_page >= TEXT_VIEWER_PAGES) g_page = TEXT_VIEWER_PAGES - 1;
  const int page = g_page;
  int w = 0, h = 0;
  GetItemSize(MENU_TEXT_VIEWER, 1, &w, &h);
  int font = page == 0 ? 2 : g_page_fonts[page - 1];
  if (font == 255 || font >= FONT_COUNT) font = 2;
  g_header_len = std::snprintf(g_header, sizeof g_header, "^W%03d^H%03d^F%02d", clamp3(w), clamp3(h), font);
  std::memcpy(g_buffer, g_header, static_cast<size_t>(g_header_len) + 1);

  if (g_starts[page] == PAGE_UNKNOWN && page == 0) g_starts[page] = 0;
  // A page's start is learnt when the page before it is laid out.
  if (g_starts[page] < 0) {
    // g_buffer now holds the header alone, which the search in ShowTextFile takes as the end of
    // the text.
    g_starts[page] = PAGE_NONE;
    return;
  }
  const int32_t start = g_starts[page];
  if (!open_file() || std::fseek(g_file, start, SEEK_SET) != 0) {
    close_file();
    g_starts[page] = PAGE_NONE;
    return;
  }
  const size_t n = std::fread(g_buffer + g_header_len, 1, TEXT_PAGE_BYTES, g_file);
  if (n == 0) {
    g_buffer[g_header_len] = 0;
    g_starts[page] = PAGE_NONE;
    close_file();
    return;
  }
  g_buffer[g_header_len + n] = 0;
  // The layout works on a copy, so g_buffer keeps the file's own bytes for PaintTextViewer.
  std::memcpy(g_layout, g_buffer, static_cast<size_t>(g_header_len) + n + 1);
  // Every layout starts without a cut left over from an earlier text, so a
  // page that is not cut ends where its text ends.
  iTextCut = 0;
  LayoutText(g_layout);
  g_page_fonts[page] = static_cast<uint8_t>(iTextCutFont);
  // iTextCut counts from the start of g_layout, header included. With a 14-character header a cut
  // at 814 uses 800 bytes, so a page starting at 1600 is followed by one at 2400.
  int32_t used = iTextCut > g_header_len ? iTextCut - g_header_len : 0;
  // A page that took nothing (a box too small for one line) or was not cut
  // ends where its bytes end.
  if (used <= 0 || used > static_cast<int32_t>(n)) used = static_cast<int32_t>(n);
  int32_t next = start + used;
  if (page + 1 >= TEXT_VIEWER_PAGES) {
    next = PAGE_NONE;
  } else {
    // Seeking to the very end of a file succeeds, so only reading a byte proves that more text
    // follows.
    char probe;
    if (std::fseek(g_file, next, SEEK_SET) != 0 || std::fread(&probe, 1, 1, g_file) != 1) next = PAGE_NONE;
  }
  // Recorded once: going back to an earlier page leaves the known starts as they are.
  if (page + 1 < TEXT_VIEWER_PAGES && g_starts[page + 1] == PAGE_UNKNOWN) g_starts[page + 1] = next;
  close_file();
}

void ShowTextFile(int choice, int anchor) {
  close_file();
  const char* name = (choice & 0xFF) == 1 ? "rules.txt" : (choice & 0xFF) == 2 ? "qkeyshlp.txt" : "doshelp.txt";
  std::snprintf(g_path, sizeof g_path, "%s%s", szDataPrefix, name);
  if (!open_file()) return;
  for (auto& s : g_starts) s = PAGE_UNKNOWN;
  for (auto& f : g_page_fonts) f = 255;
  iTextAnchor = anchor;
  // The loop increments before it loads, so the search begins at page 0.
  g_page = -1;
  bool found = false;
  for (;;) {
    ++g_page;
    LoadTextPage();
    service_timers();
    if (iTextAnchor == 0) {
      found = true;
      break;
    }
    if (static_cast<int>(std::strlen(g_buffer)) <= g_header_len || g_page >= TEXT_VIEWER_PAGES - 1) break;
  }
  if (!found) {
    g_page = 0;
    LoadTextPage();
  }
  OpenMenu(MENU_TEXT_VIEWER);
}

intptr_t PaintTextViewer(intptr_t data1, intptr_t) {
  const int menu = static_cast<int>(data1 >> 16);
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(menu, 1, &x, &y) != 0) return 0;
  SetFont(2);
  static char copy[sizeof g_buffer];
  std::memcpy(copy, g_buffer, sizeof copy);
  PrintText(x, y, copy, 1);
  SetFont(3);
  static const int texts[3] = {118, 116, 117};
  for (int i = 0; i < 3; ++i) {
    const int id = 2 + i;
    if (GetItemPos(menu, id, &x, &y) != 0 || GetItemSize(menu, id, &w, &h) != 0) continue;
    // Items 3 and 4 are dimmed where TextViewerHandler refuses to turn the page: back from page 0,
    // and forward when no later page exists.
    const bool dim = (id == 3 && g_page == 0) ||
                     (id == 4 && g_page + 1 < TEXT_VIEWER_PAGES && g_starts[g_page + 1] == PAGE_NONE) ||
                     (id == 4 && g_page + 1 >= TEXT_VIEWER_PAGES);
    const char* caption = GetString(texts[i]);
    if (!caption) caption = "";
    const int cx = x + w / 2, cy = y + h / 2 + 3;
    if (dim)
      PrintTextCentred(cx, cy, caption, 16);
    else if (IsItemPressed(menu, id))
      PrintTextCentred(cx - 1, cy - 1, caption, 31);
    else
      PrintTextCentred(cx, cy, caption, 173);
  }
  return 0;
}

// Turning a page only refills g_buffer, and a refused turn or any other data2 changes nothing.
intptr_t TextViewerHandler(intptr_t data1, intptr_t data2) {
  if (data2 == -1) {
    if (g_page > 0) {
      --g_page;
      LoadTextPage();
    }
  } else if (data2 == 1) {
    if (g_page + 1 < TEXT_VIEWER_PAGES && g_starts[g_page + 1] != PAGE_NONE) {
      ++g_page;
      LoadTextPage();
    }
  } else if (data2 == 0) {
    close_file();
    CloseMenu(static_cast<int>(data1 >> 16));
    DrawMenus();
  }
  return 0;
}

namespace dv {
int text_viewer_page() { return g_page; }
const char* text_viewer_buffer() { return g_buffer; }
int text_viewer_header_length() { return g_header_len; }
int32_t text_viewer_page_start(int page) { return page >= 0 && page < TEXT_VIEWER_PAGES ? g_starts[page] : PAGE_NONE; }
int text_viewer_page_font(int page) { return page >= 0 && page < TEXT_VIEWER_PAGES ? g_page_fonts[page] : 255; }
void reset_text_viewer() {
  close_file();
  g_page = 0;
  for (auto& s : g_starts) s = PAGE_UNKNOWN;
  for (auto& f : g_page_fonts) f = 255;
  g_header_len = 0;
  g_header[0] = g_buffer[0] = 0;
  g_path[0] = 0;
}
}  // namespace dv

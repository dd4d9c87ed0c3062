/*
 * Fills the shared dialog with the version text and a closing button, then opens it. Texts and
 * handlers are set at each opening because other panels use the same dialog, and the paint handler
 * formats the text anew on every draw.
 */
#include "frontend/version_panel.h"

#include <cstdio>

#include "frontend/frontend_helpers.h"
#include "frontend/menu_table.h"
#include "ui/menu.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/text.h"

const float fProgramVersion = 1.10f;
const float fRealmAIVersion = 1.25f;
// Recorded when this file is compiled, which every build of the program does.
const char szBuildTime[] = __TIME__;
const char szBuildDate[] = __DATE__;

namespace {
}

// The text is cut to fit size and, for a nonzero size, always ends in a zero. Its first line reads
// "Beta Ver. 1.10".
void FormatVersionText(char* out, size_t size) {
  std::snprintf(out, size, "Beta Ver. %3.2f\nRealm AI Ver. %3.2f\nFrom: %s %s", static_cast<double>(fProgramVersion),
                static_cast<double>(fRealmAIVersion), szBuildTime, szBuildDate);
}

intptr_t OpenVersionPanel(intptr_t, intptr_t) {
  SetItemHandler(MENU_DIALOG1, 0, PaintVersionPanel, 0, 0);
  SetItemText(MENU_DIALOG1, 1, 21, 1);
  SetItemText(MENU_DIALOG1, 2, 245, 31);
  SetItemHandler(MENU_DIALOG1, 2, FlashCloseHandler, MENU_DIALOG1, VK_ESCAPE);
  SetItemPressed(MENU_DIALOG1, 2, 1);
  OpenMenu(MENU_DIALOG1);
  return 0;
}

intptr_t PaintVersionPanel(intptr_t, intptr_t) {
  // Item 1's position is on the screen already.
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(MENU_DIALOG1, 1, &x, &y) != 0) return -1;
  GetItemSize(MENU_DIALOG1, 1, &w, &h);
  char text[160];
  FormatVersionText(text, sizeof text);
  SetFont(3);
  PrintTextCentred(x + w / 2, y + h / 3, text, 1);
  return 0;
}

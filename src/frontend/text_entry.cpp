/*
 * Handles the program's typed text: the one-line editor, the debug commands entered through it,
 * the chat box, the chat options panel and the chat entry line. The two typing lines call
 * TextEntryLine from their item 0 handler, so one waiting character is handled per call, and its
 * result tells them to go on editing, send the line or clear it after a command. The buffers keep
 * the cursor as a last character after the text, which has to come off before a line is sent.
 * Received lines live in a ring that the small and large chat boxes share, and the size flag
 * decides which of the two menus is in use.
 */
#include "frontend/text_entry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine3d/automap.h"
#include "engine3d/scene.h"
#include "engine3d/thing_viewer.h"
#include "engine3d/viewer.h"
#include "frontend/frontend_helpers.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/message_panel.h"
#include "frontend/version_panel.h"
#include "gamestate/charstore.h"
#include "domain/new_game.h"
#include "domain/realm_map.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/popups.h"
#include "ui/text.h"

namespace {

// Counted in calls of TextEntryLine, not in time: of each ten calls the cursor shows on 1 to 4 and
// is blank on 5 to 10.
constexpr int BLINK_PERIOD = 10, BLINK_SHOWN = 4;
constexpr int TEXT_COLOUR = 31;
constexpr int CHAT_SMALL_HEIGHT = 64, CHAT_LARGE_HEIGHT = 128;
// The character record's override slots and adjustment slots, and the
// hit points.
constexpr int OFF_OVERRIDE = charrec::OVERRIDE, OFF_ADJUST = charrec::ADJUST, OFF_HIT_POINTS = charrec::HIT_POINTS,
              OFF_FULL_HIT_POINTS = charrec::FULL_HIT_POINTS;
constexpr int RECORD_BYTES = CHARACTER_RECORD_SIZE;
constexpr int SCENE_NAME_MAX = 23;

// Shared by the text lines here, so two lines edited at once would advance each other's blink.
int g_blink = 0;

// `write` is the slot the next line goes into. Once the ring is full it also holds the oldest
// line, so reading from `write` onward gives the lines oldest first. `size` is 0 for the small box
// and 1 for the large one.
struct ChatRing {
  char lines[CHAT_LINES][CHAT_LINE_BYTES];
  uint16_t colours[CHAT_LINES];
  int write;
  int size;
};
ChatRing g_chat{};
char g_chat_entry[CHAT_ENTRY_BYTES] = {};
char g_chat_options[CHAT_OPTIONS_BYTES] = {};

// The answer changes with the size flag, so code that flips the size has to close or look up the
// old menu first.
int chat_menu() { return g_chat.size ? MENU_CHAT_BOX_LARGE : MENU_CHAT_BOX_SMALL; }

// The chat options panel has no animation and so no saved background: it
// keeps the screen it opens over (-1 none) and gives it back when it
// closes, so that whatever opens next opens over the screen of before.
MemHandle g_under_chat_options = -1;

// Setting the handle back to -1 makes a second call harmless.
void drop_under_chat_options() {
  if (g_under_chat_options >= 0) MemFree(g_under_chat_options);
  g_under_chat_options = -1;
}

// The menu closes first, then the kept screen goes back over it with the cursor hidden, so the
// copy does not run over the drawn cursor. With no kept screen that step is skipped and only the
// redraw is asked for.
void close_chat_options_panel() {
  CloseMenu(MENU_CHAT_OPTIONS);
  if (g_under_chat_options >= 0) {
    hide_cursor();
    BlitOpaque(0, 0, g_under_chat_options, 0, 0, 640, 480);
    drop_under_chat_options();
    show_cursor();
    present_frame();
  }
  domain_screen().SetDomainRedraw();
  fRedrawPanels = 1;
  DrawMenus();
}

void play(int id, int volume = -1) { sound().play(id, 0, volume); }

// ---- the debug commands ----

// The numbers after the command word: "_" counts as a blank and negates
// the second number (SET and MOD only).
void read_two(const char* args, bool underscore_negates, long* a, long* b) {
  std::string s(args);
  bool negate = false;
  if (underscore_negates)
    for (char& c : s)
      if (c == '_') c = ' ', negate = true;
  *a = 0;
  *b = 0;
  // Numbers that are missing stay 0. With "12_4" the text becomes "12 4" and the result is a = 12,
  // b = -4.
  std::sscanf(s.c_str(), "%ld %ld", a, b);
  if (negate) *b = -*b;
}

// The fallback stands when the arguments do not begin with a number.
long read_one(const char* args, long fallback) {
  long v = fallback;
  std::sscanf(args, "%ld", &v);
  return v;
}

bool realm_map_up() { return domain_screen().DomainMapUp(); }

// Gives the record itself, not a copy, so the commands' writes take effect at once. Null when
// there is no inventory owner; *owner is set either way.
uint8_t* owner_record(int* owner) {
  *owner = items().InventoryOwner();
  if (*owner < 0) return nullptr;
  return adventures().CharacterRecordBytes(*owner);
}

void refuse() { play(8015); }

void scene_refused(const char* name, const char* why) {
  char body[160];
  std::snprintf(body, sizeof body, "No scene can be entered by the name \"%.40s\": %s", name, why);
  ShowMessagePanelText("Scene", body, -1, nullptr, 0);
}

void command_scn(const char* args) {
  if (!realm_map_up()) return;
  while (*args == ' ') ++args;
  char name[64] = {};
  // Takes the first word only, at most 63 characters, so name keeps its closing zero. With nothing
  // typed, name stays empty and is refused below.
  std::sscanf(args, "%63s", name);
  if (!name[0]) {
    scene_refused(name, "the name is missing.");
    return;
  }
  if (std::strlen(name) > SCENE_NAME_MAX) {
    scene_refused(name, "the name is too long.");
    return;
  }
  // The scene loader opens the file of the name's first eight characters.
  char path[40];
  std::snprintf(path, sizeof path, "scenes\\%.8s.scn", name);
  if (!dv::game_file_exists(path)) {
    scene_refused(name, "there is no such scene file.");
    return;
  }
  // A stack that is already set is kept; only -1 is filled in.
  if (SceneRequest.firstStack == -1) SceneRequest.firstStack = 245;
  SceneRequest.kind = SCENE_EXPLORE;
  scenes().QueueSceneLoad(name, -1, 1);
  // The sounds stop before the command's own sound starts further down; the other way round it
  // would be cut off.
  sound().stop_all();
  domain_screen().InitDomainTurn(0);
  play(20350);
}

// 5000 tenths of a gold bar into the home treasury and the realm map's
// running total, while the treasury is below 50000; at 50000 or more
// nothing changes.
void command_cash() {
  // The realm index is checked before it is used. Below 50000 the new treasury is at most 49999 +
  // 5000 = 54999, which still fits the 16-bit field.
  if (HomeRealm < 0 || HomeRealm >= REALM_COUNT || realm[HomeRealm].treasury >= 50000) {
    refuse();
    return;
  }
  play(9120);
  realm[HomeRealm].treasury = static_cast<uint16_t>(std::clamp(realm[HomeRealm].treasury + 5000, 0, 65535));
  RealmMapRunningTotal += 5000;
  domain_screen().SetDomainRedraw();
}

// Matches only the start of the word and minds the case: "HEAL1" and "HEAL 1" are both HEAL,
// "heal" is not. No command word may begin with another one, or the order of the tests would
// decide between them.
bool word_is(const char* word, const char* name) { return std::strncmp(word, name, std::strlen(name)) == 0; }

}  // namespace

// Tells whether a typed code may enter the line and gives the character to store, which can differ
// from the one typed. *stored is written only on acceptance and may be null. Without `spaces` a
// blank is refused in every class; `lowest` and `highest` count for ENTRY_RANGE alone.
bool TextEntryAccepts(int char_class, bool spaces, int c, int lowest, int highest, char* stored) {
  if (c == ' ' && !spaces) return false;
  char out = static_cast<char>(c);
  bool ok = false;
  switch (char_class) {
    case ENTRY_CAPITALS:
      if ((c >= 'A' && c <= 'Z') || c == ' ') ok = true;
      if (c == 189) ok = true, out = '_';
      if (c == 220) ok = true, out = '\\';
      break;
    case ENTRY_CHAT: {
      static const int singles[] = {95,  135, 136, 138, 141, 142, 144, 148, 149, 150,
                                    151, 153, 154, 160, 161, 162, 163, 225};
      // The gap from 91 to 96 lets only the underscore (95) through. That keeps out '^' (94),
      // which opens the mark-up in strings such as "^N%s".
      ok = (c >= 32 && c <= 90) || (c >= 97 && c <= 122) || (c >= 128 && c <= 133) ||
           std::find(std::begin(singles), std::end(singles), c) != std::end(singles);
      break;
    }
    case ENTRY_RANGE: ok = c >= lowest && c <= highest; break;
    case ENTRY_NAME:
      // Small letters are stored as capitals, 'q' (113) as 113 - 97 + 65 = 81, 'Q'. A blank is
      // refused here even when `spaces` is set.
      if (c >= 'a' && c <= 'z') ok = true, out = static_cast<char>(c - 'a' + 'A');
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ok = true;
      break;
    default: break;
  }
  if (ok && stored) *stored = out;
  return ok;
}

// False means the line is no command and nothing was done; a known word returns true even if the
// command was refused or had nothing to act on. Each word must stand both in kWords and in the
// chain below: one missing from the list is never reached, one missing from the chain closes the
// chat panel and then returns false.
bool RunDebugCommand(const char* line) {
  if (std::strncmp(line, DEBUG_PREFIX, 3) != 0) return false;
  const char* word = line + 3;
  static const char* const kWords[] = {"HEAL", "KILL", "AUTO", "CASH", "INV", "MEM", "SCN", "WTW", "FLY", "SET", "MOD",
                                       "BTL",  "MAP",  "SND",  "VER",  "SIN", "ADV", "ANI", "GQI", "USE", "TCS"};
  bool known = false;
  for (const char* k : kWords) known = known || word_is(word, k);
  if (!known) return false;
  // The chat panel goes before the command opens anything over it (ANI's
  // viewer opens over it).
  const bool keep_chat_panel = word_is(word, "ANI");
  if (!keep_chat_panel && IsMenuOpen(MENU_CHAT_OPTIONS)) close_chat_options_panel();
  int owner = -1;
  long a = 0, b = 0;
  if (word_is(word, "HEAL")) {
    a = read_one(word + 4, 0);
    if (uint8_t* r = owner_record(&owner)) {
      // Any number but 0 copies the two bytes of the full hit points over the current ones; 0 or
      // no number sets the current ones to 0.
      if (a != 0) {
        std::memcpy(r + OFF_HIT_POINTS, r + OFF_FULL_HIT_POINTS, 2);
        play(8200);
      } else {
        r[OFF_HIT_POINTS] = r[OFF_HIT_POINTS + 1] = 0;
        play(9080);
      }
    }
  } else if (word_is(word, "KILL")) {
    play(2260);
    owner = items().InventoryOwner();
    if (owner >= 0) {
      const int avatar = adventures().CharacterAvatar(owner);
      if (avatar >= 0) actors().KillAvatar(avatar, avatar);
    }
  } else if (word_is(word, "AUTO")) {
    // Accepted; it changes nothing.
  } else if (word_is(word, "CASH")) {
    command_cash();
  } else if (word_is(word, "INV")) {
    owner = items().InventoryOwner();
    long row = 0, count = 1;
    // sscanf returns -1 for an empty rest and 0 for one that is no number, so got < 1 covers both.
    // "INV 12" adds one of row 12, "INV 12 3" three.
    const int got = std::sscanf(word + 3, "%ld %ld", &row, &count);
    if (got < 2) count = 1;
    if (owner >= 0) {
      if (got < 1 || !items().CatalogueRowExists(static_cast<int>(row)))
        refuse();
      else if (items().AddCatalogueItem(owner, static_cast<int>(row), static_cast<int>(count)) & 1)
        play(9120);
      else
        refuse();
    }
  } else if (word_is(word, "MEM")) {
    read_two(word + 3, false, &a, &b);
    int* flags[8] = {&fLowResTextures, &fVeryLowResTextures, &fSmallMainMap,     &fHalfSizeBitmaps,
                     &fLowResAnims,    &fQuarterSizeBitmaps, &fVeryLowResAnims, &fUltraLowMemory};
    // The first number picks the flag by its place in the table and the second is its new value:
    // "MEM 5 1" sets fQuarterSizeBitmaps. Other places are ignored without a sound.
    if (a >= 0 && a < 8) *flags[a] = static_cast<int>(b);
  } else if (word_is(word, "SCN")) {
    command_scn(word + 3);
  } else if (word_is(word, "WTW")) {
    fDebugWalkThrough = read_one(word + 3, 0) != 0 ? 1 : 0;
    play(fDebugWalkThrough ? 8230 : 8220);
  } else if (word_is(word, "FLY")) {
    fDebugFly = read_one(word + 3, 0) != 0 ? 1 : 0;
    // The viewer's body has its own flying flag, which has to change together with the debug flag.
    viewer.body.flying = fDebugFly;
    play(fDebugFly ? 20320 : 20300);
  } else if (word_is(word, "SET") || word_is(word, "MOD")) {
    const bool set = word_is(word, "SET");
    read_two(word + 3, true, &a, &b);
    if (uint8_t* r = owner_record(&owner)) {
      // The first number is an offset from the start of the slots. A negative one is allowed as
      // long as the byte still lies inside the record, which the next test ensures.
      const long at = (set ? OFF_OVERRIDE : OFF_ADJUST) + a;
      if (at < 0 || at >= RECORD_BYTES) {
        refuse();
      } else {
        // Only the low byte is kept, so results wrap: MOD of 10 on a byte of 250 gives 260 and
        // stores 4, and SET to -1 stores 255.
        r[at] = static_cast<uint8_t>(set ? b : r[at] + b);
        play(set ? 20360 : 20400);
      }
    }
  } else if (word_is(word, "BTL")) {
    if (realm_map_up()) {
      const bool on = read_one(word + 3, 0) != 0;
      play(on ? 10159 : 8080, -2);
      battles().StartTestBattle(235, 236);
      domain_screen().InitDomainTurn(0);
    }
  } else if (word_is(word, "MAP")) {
    // Three characters of prefix and three of MAP put the separator at index 6 and the 'F' at
    // index 7, so the line needs at least eight characters.
    if (std::strlen(line) > 7 && line[7] == 'F' && !realm_map_up() && !battles().BattleActive())
      toggle_map_all_lines(-2);
  } else if (word_is(word, "SND")) {
    play(static_cast<int>(read_one(word + 3, 0)));
  } else if (word_is(word, "VER")) {
    OpenVersionPanel(0, 0);
  } else if (word_is(word, "SIN")) {
    front_end().ShowCreditsPanel();
  } else if (word_is(word, "ADV")) {
    MarkAllSitesAvailable();
  } else if (word_is(word, "ANI")) {
    if (realm_map_up()) {
      InitThingAnimViewer();
      OpenMenu(MENU_THING_VIEWER);
    }
  } else if (word_is(word, "GQI")) {
    items().ShowQuestVictoryPanel();
  } else if (word_is(word, "USE")) {
    owner = items().InventoryOwner();
    // A missing number becomes -1, so it is not taken for row 0.
    const long row = read_one(word + 3, -1);
    if (owner >= 0) {
      if (items().CatalogueRowExists(static_cast<int>(row)))
        items().UseCatalogueRow(static_cast<int>(row), owner);
      else
        refuse();
    }
  } else if (word_is(word, "TCS")) {
    front_end().PlayCutScene(static_cast<int>(read_one(word + 3, 0)));
  } else {
    return false;
  }
  DrawMenus();
  return true;
}

// Runs one step of the editor on a buffer whose last character is the cursor, so text put in
// beforehand needs one extra character at its end or loses its last letter. ENTRY_DONE leaves the
// text without a cursor, ENTRY_COMMAND means a command has already run and the caller should empty
// the line. A font below 0 edits without drawing.
int TextEntryLine(int menu, char* buffer, int size, int font, bool spaces, int char_class, int lowest, int highest) {
  if (!buffer || size < 2) return ENTRY_EDITING;
  int x = 0, y = 0;
  GetItemPos(menu, 0, &x, &y);
  x += 10;
  y += 10;
  // The text without its cursor cell; a text too long for the buffer is cut
  // so that the cursor cell and the zero still fit.
  const int len = static_cast<int>(strnlen(buffer, static_cast<size_t>(size)));
  // L is the length of the text and the cursor's index: "HI_" gives 2. In a buffer of 10 it stops
  // at 8, with the cursor in cell 8 and the zero in cell 9.
  int L = std::min(len > 0 ? len - 1 : 0, size - 2);
  if (++g_blink > BLINK_PERIOD) g_blink = 1;
  const char cursor = g_blink <= BLINK_SHOWN ? '_' : ' ';
  if (g_blink >= BLINK_PERIOD) g_blink = 0;
  buffer[L] = cursor;
  buffer[L + 1] = 0;
  const int c = iLastChar;
  // A character the line takes is not also a hot key; one it refuses (Esc,
  // Tab) is left to the menus' keys. The characters typed after it stay
  // queued for the next frames.
  auto taken = [] {
    fMouseClick = 0;
    clear_key_presses();
  };
  if (c != 0) {
    if (c == 8) {
      taken();
      if (L > 0) {
        --L;
        buffer[L] = cursor;
        buffer[L + 1] = 0;
      }
    } else if (c == 13) {
      taken();
      buffer[L] = 0;
      // In a multiplayer game a line with the prefix is not tried as a command and is returned as
      // ordinary text.
      if (std::strncmp(buffer, DEBUG_PREFIX, 3) == 0 && !net_session().IsMultiPlayerGame()) {
        // Cleared before the command runs, so nothing it opens or draws can read this Enter as its
        // own.
        iLastChar = 0;
        if (RunDebugCommand(buffer)) return ENTRY_COMMAND;
        // Not a command: the line stays as it was typed, cursor and all.
        buffer[L] = cursor;
        buffer[L + 1] = 0;
        return ENTRY_EDITING;
      }
      iLastChar = 0;
      g_blink = 0;
      return ENTRY_DONE;
    } else {
      char stored = 0;
      // The letter, the cursor and the zero take cells L to L + 2, so L + 2 may be at most size -
      // 1.
      if (L < size - 2 && TextEntryAccepts(char_class, spaces, c, lowest, highest, &stored)) {
        taken();
        buffer[L] = stored;
        // Restarts the blink, so the cursor stays visible for the next four calls while someone
        // types.
        g_blink = 0;
        buffer[L + 1] = '_';
        buffer[L + 2] = 0;
      }
    }
    iLastChar = 0;
  }
  if (font >= 0) {
    SetFont(font);
    PrintText(x, y, buffer, TEXT_COLOUR);
  }
  return ENTRY_EDITING;
}

// ---- the chat box ----

void ShowChatBox() {
  fChatShown = 1;
  const int menu = chat_menu();
  SetItemHandler(menu, 0, PaintChatBox, 0, 0);
  SetItemSize(menu, 0, 640, g_chat.size ? CHAT_LARGE_HEIGHT : CHAT_SMALL_HEIGHT);
  // A panel, not a menu: the map under it keeps its clicks and keys.
  if (!IsPanelOpen(menu)) OpenPanel(menu);
  fRedrawPanels = 1;
}

// Closes both sizes, whichever of them is open; the lines and the chosen size stay for the next
// showing.
void HideChatBox() {
  fChatShown = 0;
  if (IsPanelOpen(MENU_CHAT_BOX_SMALL)) ClosePanel(MENU_CHAT_BOX_SMALL);
  if (IsPanelOpen(MENU_CHAT_BOX_LARGE)) ClosePanel(MENU_CHAT_BOX_LARGE);
}

void SetChatBoxX(int x) { SetItemPos(chat_menu(), 0, x, 0); }
void SetChatBoxPosition(int x, int y) { SetItemPos(chat_menu(), 0, x, y); }

void ClearChatBox() {
  g_chat.write = 0;
  std::memset(g_chat.lines, 0, sizeof g_chat.lines);
}

void AddChatLine(const char* text, int colour) {
  char* line = g_chat.lines[g_chat.write];
  std::memset(line, 0, CHAT_LINE_BYTES);
  // Copies at most CHAT_LINE_BYTES - 1 characters into the zeroed slot, so a long line is cut and
  // still ends in a zero. A null text uses up a slot as an empty line.
  if (text) std::memcpy(line, text, strnlen(text, CHAT_LINE_BYTES - 1));
  g_chat.colours[g_chat.write] = static_cast<uint16_t>(colour);
  g_chat.write = (g_chat.write + 1) % CHAT_LINES;
  fRedrawPanels = 1;
}

int ChatBoxSize() { return g_chat.size; }
int ChatBoxHeight() { return g_chat.size ? CHAT_LARGE_HEIGHT : CHAT_SMALL_HEIGHT; }

const char* ChatBoxShownLine(int i, int* colour) {
  const int shown = g_chat.size ? CHAT_LINES : CHAT_LINES / 2;
  if (i < 0 || i >= shown) return "";
  // The small box skips the older half; the fixed 4 suits a ring of eight. There, with write at 3,
  // its rows are slots 7, 0, 1 and 2, the last being the newest line.
  const int index = (g_chat.write + (g_chat.size ? 0 : 4) + i) % CHAT_LINES;
  if (colour) *colour = g_chat.colours[index];
  return g_chat.lines[index];
}

namespace {
void place_chat_box() {
  // Over the realm map the box starts at the map's left edge, so the side
  // panel (the realm's name and treasury) stays in view.
  SetChatBoxPosition(domain_screen().DomainMapUp() ? domain_screen().MapLeftEdge() : 0, 0);
}
}  // namespace

intptr_t PaintChatBox(intptr_t id_word, intptr_t) {
  // The menu number is in the upper 16 bits of the id word; if it is neither chat box, the menu of
  // the current size is used.
  const int menu = static_cast<int>(id_word >> 16);
  int x = 0, y = 0;
  GetItemPos(menu == MENU_CHAT_BOX_LARGE || menu == MENU_CHAT_BOX_SMALL ? menu : chat_menu(), 0, &x, &y);
  const int shown = g_chat.size ? CHAT_LINES : CHAT_LINES / 2;
  // A long line ends at the box's right edge, or short of the game icon when
  // that stands over the box: its letters past there are not drawn.
  int right = std::min(x + 640 - 5, screen_width());
  int ix = 0, iy = 0;
  if (IsMenuOpen(MENU_GAME_ICON) && !(GetItemFlags(MENU_GAME_ICON, 0) & MF_HIDDEN) &&
      GetItemPos(MENU_GAME_ICON, 0, &ix, &iy) == 0 && ix > x && iy < y + ChatBoxHeight())
    right = std::min(right, ix - 4);
  // The clip box is shared by the drawing code, so it is saved here and put back after the lines
  // are drawn.
  const ClipBoxRect clip = ClipBox;
  set_clip_box(std::max(0, x), std::max(0, y), right, y + ChatBoxHeight());
  SetFont(2);
  for (int i = 0; i < shown; ++i) {
    int colour = 0;
    const char* line = ChatBoxShownLine(i, &colour);
    if (line[0]) PrintText(x + 5, y + 5 + 14 * i, line, colour);
  }
  set_clip_box(clip.left, clip.top, clip.right, clip.bottom);
  // Runs after the drawing, so a changed map edge moves the box from the next paint on.
  place_chat_box();
  return 0;
}

intptr_t ToggleChatBoxSize(intptr_t, intptr_t) {
  const int menu = chat_menu();
  if (!IsPanelOpen(menu)) return 0;
  // The old box has to close before the flag flips, because chat_menu() then names the other menu.
  // That menu has its own position, so it is placed anew.
  ClosePanel(menu);
  g_chat.size ^= 1;
  place_chat_box();
  ShowChatBox();
  place_chat_box();
  domain_screen().SetDomainRedraw();
  return 0;
}

// ---- the chat options panel ----

namespace {
void clear_options_line() { std::memset(g_chat_options, 0, sizeof g_chat_options); }

void send_options_line() {
  // The line without its cursor cell.
  size_t n = std::strlen(g_chat_options);
  // Only for a line that still has its cursor; on a line finished with Enter this would cut off
  // the last letter.
  if (n > 0) g_chat_options[n - 1] = 0;
  net_session().SendChatLine(g_chat_options, 0);
  clear_options_line();
}

intptr_t chat_options_cancel(intptr_t, intptr_t) {
  FlashMenuItem(MENU_CHAT_OPTIONS, 10, true);
  clear_options_line();
  if (chat_options_network().closing) chat_options_network().closing();
  close_chat_options_panel();
  return 0;
}

// Any text still in the line is sent before the panel goes. A length above 1 means there is
// something besides the cursor. The `confirmed` hook runs before `closing`, while Cancel calls
// `closing` alone.
intptr_t chat_options_ok(intptr_t, intptr_t) {
  FlashMenuItem(MENU_CHAT_OPTIONS, 11, true);
  if (std::strlen(g_chat_options) > 1) send_options_line();
  clear_options_line();
  if (chat_options_network().confirmed) chat_options_network().confirmed();
  if (chat_options_network().closing) chat_options_network().closing();
  close_chat_options_panel();
  return 0;
}

// Sets the item up from nothing: flags and data are overwritten, not added to, so any special
// setting has to follow this call. An item that does not exist is passed over.
void set_item(int menu, int id, int x, int y, int w, int h, int text, int colour, int key, RegionHandler handler,
              const char* picture = nullptr, const char* pressed = nullptr) {
  MenuItem* it = find_item(menu, id);
  if (!it) return;
  it->kind = picture ? ITEM_PICTURE : ITEM_TEXT;
  it->flags = text < 0 ? MF_NO_TEXT : 0;
  it->text = text;
  it->text_colour = colour;
  it->alt_colour = 31;
  it->picture = picture;
  it->alt_picture = pressed;
  it->x = x;
  it->y = y;
  it->width = w;
  it->height = h;
  it->key = key;
  it->handler = handler;
  it->data = 0;
  it->tooltip = -1;
}

void layout_chat_options() {
  const int m = MENU_CHAT_OPTIONS;
  SetItemHandler(m, 0, ChatOptionsFrame, 0, 0);
  set_item(m, 1, 25, 100, 385, 15, -1, 31, 0, nullptr);
  // The rows of the players come with the network game's panel.
  for (int id = 2; id <= 9; ++id) set_item(m, id, 70, 132 + 16 * (id - 2), 380, 15, -1, 200, 0, nullptr);
  set_item(m, 10, 252, 264, 84, 28, 245, 221, VK_ESCAPE, chat_options_cancel, "UI\\CHTBTNCA.PCX", "UI\\CHTBTNCB.PCX");
  set_item(m, 11, 336, 264, 84, 28, 246, 221, 0, chat_options_ok, "UI\\CHTBTNXA.PCX", "UI\\CHTBTNXB.PCX");
  SetItemPressed(m, 11, 0);
}
}  // namespace

// Works as a toggle: with the panel open it closes it instead. The screen is grabbed before the
// menu opens and with the cursor hidden, so neither ends up in the picture that is put back later.
intptr_t OpenChatOptionsPanel(intptr_t, intptr_t) {
  if (IsMenuOpen(MENU_CHAT_OPTIONS)) {
    if (chat_options_network().closing) chat_options_network().closing();
    close_chat_options_panel();
    return 0;
  }
  layout_chat_options();
  drop_under_chat_options();
  hide_cursor();
  g_under_chat_options = GrabScreenRect(0, 0, 640, 480);
  show_cursor();
  OpenMenu(MENU_CHAT_OPTIONS);
  if (chat_options_network().opened) chat_options_network().opened();
  return 0;
}

intptr_t ChatOptionsKey(intptr_t, intptr_t) {
  // Drops the key press that led here, so it is not typed into the panel's line as its first
  // character.
  clear_keys();
  iLastChar = 0;
  OpenChatOptionsPanel(0, 0);
  if (fChatShown) place_chat_box();
  return 0;
}

void TakeChatOptionsKey() {
  const int r = TextEntryLine(MENU_CHAT_OPTIONS, g_chat_options, CHAT_OPTIONS_LINE, -1, true, ENTRY_CHAT, 32, 122);
  if (r == ENTRY_DONE) {
    // Enter has already taken the cursor off, so the line is sent as it is and not through
    // send_options_line().
    net_session().SendChatLine(g_chat_options, 0);
    clear_options_line();
  } else if (r == ENTRY_COMMAND) {
    clear_options_line();
    ++DebugCommandCount;
  } else {
    // A line that fills the panel goes at once.
    const size_t n = std::strlen(g_chat_options);
    if (n > 1) {
      std::string typed(g_chat_options, n - 1);
      // Measures in the font PaintChatOptions prints the line with, leaving out the cursor; a
      // different font would make the width limit wrong.
      SetFont(3);
      if (typed.size() > CHAT_OPTIONS_MAX_CHARS || TextWidth(typed.c_str()) > CHAT_OPTIONS_MAX_WIDTH)
        send_options_line();
    }
  }
}

intptr_t PaintChatOptions(intptr_t, intptr_t) {
  const int m = MENU_CHAT_OPTIONS;
  int x = 0, y = 0;
  GetItemPos(m, 0, &x, &y);
  SetFont(13);
  PrintTextF(x + 73, y + 23, 0, "^N%s", GetString(40));
  // A debug command taken earlier in the same frame may have closed the panel, so the line and
  // rows are drawn only if it is still open.
  if (IsMenuOpen(m)) {
    int lx = 0, ly = 0;
    GetItemPos(m, 1, &lx, &ly);
    SetFont(3);
    PrintText(lx, ly, g_chat_options, 31);
    if (chat_options_network().paint_rows) chat_options_network().paint_rows(m);
  }
  return 0;
}

intptr_t ChatOptionsFrame(intptr_t id_word, intptr_t data) {
  // The key is taken before painting, so a typed letter shows in the same frame.
  TakeChatOptionsKey();
  return PaintChatOptions(id_word, data);
}

const char* ChatOptionsLine() { return g_chat_options; }

// One shared set of hooks, created on first use. Each hook may be empty, so the callers test it
// before calling.
ChatOptionsNetworkHooks& chat_options_network() {
  static ChatOptionsNetworkHooks h;
  return h;
}

// ---- the chat entry line ----

void OpenChatEntryLine() {
  const int m = MENU_CHAT_ENTRY;
  if (MenuItem* f = find_item(m, 0)) {
    f->kind = ITEM_SHADED_BOX;
    f->colour = 33;
    f->x = 100;
    f->y = 200;
    f->width = 500;
    f->height = 50;
    f->handler = ChatEntryLine;
  }
  set_item(m, 1, 0, 0, 0, 0, -1, 31, VK_ESCAPE, CloseMenuHandler);
  // set_item() sets data to 0, so the menu's number has to be put in after it.
  if (MenuItem* esc = find_item(m, 1)) esc->data = m;
  if (!IsMenuOpen(m)) OpenMenu(m);
}

intptr_t ChatEntryLine(intptr_t, intptr_t) {
  const int r = TextEntryLine(MENU_CHAT_ENTRY, g_chat_entry, CHAT_ENTRY_BYTES, 4, true, ENTRY_CHAT, 32, 122);
  if (r == ENTRY_DONE) net_session().SendChatLine(g_chat_entry, 0);
  // Both a sent line and a command empty the buffer, but the menu stays open for the next line
  // until Esc closes it.
  if (r != ENTRY_EDITING) std::memset(g_chat_entry, 0, sizeof g_chat_entry);
  if (r == ENTRY_COMMAND) ++DebugCommandCount;
  return 0;
}

const char* ChatEntryBuffer() { return g_chat_entry; }

namespace dv {
void reset_text_entry_state() {
  g_blink = 0;
  g_chat = ChatRing{};
  std::memset(g_chat_entry, 0, sizeof g_chat_entry);
  clear_options_line();
  fDebugFly = 0;
  fDebugWalkThrough = 0;
  g_under_chat_options = -1;  // the pool it lay in is gone
}
}  // namespace dv

// The one-line text editor of every name and chat field, the debug commands
// typed into it, the chat entry line (menu 12), the chat options panel
// (menu 13, as it is offline) and the chat box across the top of the screen
// (menu 38 small, menu 39 large).
//
// F3 opens the chat options panel. What the typed lines touch they reach
// through the service interfaces: the open inventory's owner and its items
// through ItemService, a character's record through
// AdventureService::CharacterRecordBytes, an avatar's death through
// ActorService::KillAvatar, chat through NetSession::SendChatLine; the battles
// read the chat box and the battle lesson's flag through FrontEndScreens.
#pragma once
#include <cstdint>

constexpr int MENU_CHAT_ENTRY = 12;
constexpr int MENU_CHAT_OPTIONS = 13;
constexpr int MENU_CHAT_BOX_SMALL = 38;
constexpr int MENU_CHAT_BOX_LARGE = 39;
constexpr int CHAT_LINES = 8;
constexpr int CHAT_LINE_BYTES = 75;
constexpr int CHAT_ENTRY_BYTES = 40;
constexpr int CHAT_OPTIONS_BYTES = 100;
// The chat options panel's line: its size as the editor sees it, and the
// length and width at which it is sent at once.
constexpr int CHAT_OPTIONS_LINE = 62;
constexpr int CHAT_OPTIONS_MAX_CHARS = 59;
constexpr int CHAT_OPTIONS_MAX_WIDTH = 379;
// The three letters that make a typed line a debug command.
constexpr char DEBUG_PREFIX[] = "DVX";

enum TextEntryResult { ENTRY_EDITING = 0, ENTRY_DONE = 1, ENTRY_COMMAND = 2 };
enum TextEntryClass { ENTRY_CAPITALS = 0, ENTRY_CHAT = 1, ENTRY_RANGE = 2, ENTRY_NAME = 3 };

// Once per frame from a menu's paint hook: takes the pending character into
// `buffer` (its text, one cursor cell and a zero; the text holds at most
// size - 2 characters) and draws it at item 0 + (10, 10) in `font` (-1: not
// drawn). Returns ENTRY_DONE when Enter ended the line (the cursor cell is
// cut off), ENTRY_COMMAND when the line was a debug command that ran.
int TextEntryLine(int menu, char* buffer, int size, int font, bool spaces, int char_class, int lowest = 32,
                  int highest = 122);
// Whether a character class takes character c, and the character stored.
bool TextEntryAccepts(int char_class, bool spaces, int c, int lowest, int highest, char* stored);
// Runs a line (without its cursor cell) as a debug command; false when the
// word after the prefix is none of the commands.
bool RunDebugCommand(const char* line);

// ---- the chat box ----
void ShowChatBox();
void HideChatBox();
void SetChatBoxX(int x);
void SetChatBoxPosition(int x, int y);
void ClearChatBox();
void AddChatLine(const char* text, int colour);
// 0 small (4 lines), 1 large (8 lines).
int ChatBoxSize();
int ChatBoxHeight();
// The i-th line the box shows, oldest first (i below 4 or 8 by its size),
// and its colour.
const char* ChatBoxShownLine(int i, int* colour = nullptr);
intptr_t PaintChatBox(intptr_t id_word, intptr_t);
// F4: flips the open box's size and places it again.
intptr_t ToggleChatBoxSize(intptr_t = 0, intptr_t = 0);

// ---- the typed lines ----
// F3: the chat options panel (closes it when it is open).
intptr_t ChatOptionsKey(intptr_t = 0, intptr_t = 0);
intptr_t OpenChatOptionsPanel(intptr_t = 0, intptr_t = 0);
// The panel's frame, as the menu calls it each time it is drawn: the typed
// key taken, then the paint.
intptr_t ChatOptionsFrame(intptr_t id_word, intptr_t);
// The pending key into the panel's line: Enter sends it, a line that fills
// the panel goes at once, and a debug command that ran is counted.
void TakeChatOptionsKey();
// The panel's title, line and the network game's rows; it sends nothing.
intptr_t PaintChatOptions(intptr_t id_word, intptr_t);
const char* ChatOptionsLine();
// Menu 12: the chat entry line (no screen opens it today).
void OpenChatEntryLine();
intptr_t ChatEntryLine(intptr_t id_word, intptr_t);
const char* ChatEntryBuffer();

// The network game's part of the chat options panel (the players' rows
// with their check boxes); the network screens set it.
struct ChatOptionsNetworkHooks {
  void (*opened)() = nullptr;     // after the panel opened
  void (*closing)() = nullptr;    // before it closes (OK, Cancel, F3)
  void (*confirmed)() = nullptr;  // OK
  void (*paint_rows)(int menu) = nullptr;
};
ChatOptionsNetworkHooks& chat_options_network();

namespace dv {
// Forgets the blink, the lines and the chat box (tests).
void reset_text_entry_state();
}  // namespace dv

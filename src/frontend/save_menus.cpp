#include "frontend/save_menus.h"

#include <cstdio>
#include <cstring>

#include "frontend/frontend_helpers.h"
#include "frontend/gameopt.h"
#include "frontend/hint_panel.h"
#include "frontend/main_menu.h"
#include "frontend/menu_table.h"
#include "frontend/message_panel.h"
#include "frontend/text_entry.h"
#include "frontend/shows.h"
#include "frontend/tutorial_menu.h"
#include "ui/popups.h"
#include <string>
#include "platform/display.h"
#include "platform/input.h"
#include "platform/safe_format.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/regions.h"
#include "ui/text.h"
#include "platform/services/front_end.h"
#include "ui/ui_hooks.h"
#include "platform/services/domain_screen.h"

namespace {

constexpr int COLOUR_ENABLED = 221, COLOUR_DIMMED = 16, COLOUR_NAME = 173;
// The chosen saved game: light lettering on a dark red bar across its row.
constexpr int COLOUR_SELECTED = 152, COLOUR_SELECTED_BAR = 46;

// Layout inside the frame.
constexpr int TITLE_Y = 22, LABEL_X = 40, LABEL_Y = 58, FIELD_Y = 78;
constexpr int ROW_X = 60, ROW_Y = 110, ROW_W = 168, ROW_H = 20;
constexpr int SCROLL_X = 262, SCROLL_W = 24, SCROLL_H = 60;

void (*g_answer)(bool) = nullptr;
char g_message[256];

int open_screen_menu() {
  if (SaveListMode == 1) return MENU_SAVE_SCREEN;
  if (SaveListMode == 2) return MENU_LOAD_SCREEN;
  return -1;
}

// The one-button panel: its frame paint draws the formatted text.
intptr_t paint_message(intptr_t id_word, intptr_t) {
  const int menu = static_cast<int>(id_word >> 16);
  int x = 0, y = 0;
  if (GetItemPos(menu, 1, &x, &y) != 0) return -1;
  PrintText(x, y, g_message, 1);
  return 0;
}

intptr_t message_ok(intptr_t id_word, intptr_t hide_main) {
  const int menu = static_cast<int>(id_word >> 16);
  FlashMenuButton(menu, static_cast<int>(id_word & 0xFFFF));
  if (MenuItem* f = find_item(MENU_DIALOG1, 0)) f->handler = nullptr;
  CloseMenu(MENU_DIALOG1);
  SavePanelUp = 0;
  if (hide_main) ShowMainPanel(0, 0);
  RefreshMenus();
  return 0;
}

void show_message(int text, int number) {
  if (IsMenuOpen(MENU_DIALOG1)) CloseMenu(MENU_DIALOG1);
  const char* s = GetString(text);
  // The text comes from the string table: it is filled, never used as a
  // format.
  char body[200];
  if (number >= 0)
    dv::SafeFormat(body, sizeof body, s ? s : "", {number});
  else
    std::snprintf(body, sizeof body, "%s", s ? s : "");
  std::snprintf(g_message, sizeof g_message, "^F03^C001^W320%s", body);
  // The saved-game notice closes the main panel with it; the others return
  // to the screen they came from.
  const bool saved = text == 2612;
  const int button = saved ? 25 : text == 2611 ? 28 : 29;
  if (!saved) SavePanelUp = 1;
  SetItemText(MENU_DIALOG1, 1, -1, 1);
  if (MenuItem* f = find_item(MENU_DIALOG1, 0)) f->handler = paint_message;
  SetItemText(MENU_DIALOG1, 2, button, COLOUR_ENABLED);
  SetItemHandler(MENU_DIALOG1, 2, message_ok, saved ? 1 : 0, VK_RETURN);
  OpenMenu(MENU_DIALOG1);
}

intptr_t question_button(intptr_t id_word, intptr_t yes) {
  FlashMenuButton(MENU_DIALOG2, static_cast<int>(id_word & 0xFFFF));
  CloseMenu(MENU_DIALOG2);
  void (*answer)(bool) = g_answer;
  g_answer = nullptr;
  if (answer) answer(yes != 0);
  RefreshMenus();
  return 0;
}

void ask_question(int text, void (*answer)(bool)) {
  if (IsMenuOpen(MENU_DIALOG2)) CloseMenu(MENU_DIALOG2);
  g_answer = answer;
  SetItemText(MENU_DIALOG2, 1, text, 1);
  SetItemText(MENU_DIALOG2, 2, 23, COLOUR_ENABLED);
  SetItemHandler(MENU_DIALOG2, 2, question_button, 1, 'Y');
  SetItemText(MENU_DIALOG2, 3, 27, COLOUR_ENABLED);
  SetItemHandler(MENU_DIALOG2, 3, question_button, 0, 'N');
  OpenMenu(MENU_DIALOG2);
}

void close_screen() {
  CloseMenu(MENU_LOAD_SCREEN);
  CloseMenu(MENU_SAVE_SCREEN);
  RefreshMenus();
}

void show_load_error(const char* line) {
  close_screen();
  ShowMainPanel(0, 0);
  SetFont(2);
  PrintText(10, 10, line, 31);
  present_frame();
  // The line stays until the player answers it with a key or a click (the
  // click on Load is spent), else the realm map would paint over it at once.
  iMouseButton = 0;
  fMouseClick = 0;
  clear_keys();
  WaitForShowInput(-1);
}

// After a load the main panel goes and the loaded game starts from a clean
// screen: every region goes, the hot keys are bound again, then the domain
// screen takes over.
void after_load() {
  ShowMainPanel(0, 0);
  del_all_regions();
  if (ui_hooks().register_hot_keys) ui_hooks().register_hot_keys();
}

// The front end: the save and load screens' panels, the shows and the
// screens the other subsystems open through it.
class SaveMenusFrontEnd : public FrontEndScreens {
 public:
  // The computer realms play at the game options' difficulty.
  int GameDifficulty() override { return GameOptions.cDifficulty; }
  void PlayIntro() override { ::PlayIntro(); }
  void ShowCredits() override { ::ShowCredits(); }
  void PlayCutScene(int n) override { ::PlayCutScene(n); }
  void ShowKeepPlaying() override { ::ShowKeepPlaying(0); }
  void PlayBattleIntro() override { ::PlayBattleIntro(); }
  void PlayAdventureIntro() override { ::PlayAdventureIntro(); }
  void ShowCreditsPanel() override { ::ShowCreditsPanel(0, 0); }
  void PlayNextIdleShow() override { ::PlayNextIdleShow(); }
  void ShowSaveMessage(int text, int number) override { show_message(text, number); }
  void AskSaveQuestion(int text, void (*answer)(bool)) override { ask_question(text, answer); }
  void ShowLoadError(const char* line) override { show_load_error(line); }
  void CloseSaveScreen() override { close_screen(); }
  void SaveScreenLoaded() override { after_load(); }
  // The new game's tutorial menu, the main panel's help and the adventure
  // sites' counters kept with the options.
  bool ShowTutorialMenu(int start) override {
    ::ShowTutorialMenu(0, start);
    return true;
  }
  void ShowHelpPanel(int title, int body, int topic) override { ShowMessagePanel(title, body, topic, nullptr, 0); }
  void HideMainPanel() override { ShowMainPanel(0, 0); }
  int AdventureFrequency() override { return GameOptions.cAdventureFrequency; }
  int SiteUses(int site) override { return site >= 0 && site < SITE_USE_COUNT ? usSiteUses[site] : 0; }
  void CountSiteUse(int site) override {
    if (site < 0 || site >= SITE_USE_COUNT) return;
    if (usSiteUses[site] < 0xFFFF) ++usSiteUses[site];
    SaveGameOptions();
  }
  // The loading panel's sword, the chat box and the battle lesson.
  void SetLoadingProgress(int percent) override { ::SetLoadingProgress(percent); }
  void ShowChatBox() override { ::ShowChatBox(); }
  void HideChatBox() override { ::HideChatBox(); }
  void SetChatBoxPosition(int x, int y) override { ::SetChatBoxPosition(x, y); }
  void ClearChatBox() override { ::ClearChatBox(); }
  int ChatBoxShown() override { return fChatShown; }
  int ChatBoxHeight() override { return ::ChatBoxHeight(); }
  int BattleTutorialFlag() override { return fBattleTutorial; }
  // Field battles: the lesson's hints and the battle options.
  void ShowBattleTutorialHint(int text) override {
    switch (text) {
      case 3536: ShowBattleTutorialHint1(); break;
      case 3537: ShowBattleTutorialHint2(); break;
      case 3538: ShowBattleTutorialHint3(); break;
      case 3539: ShowBattleTutorialHint4(); break;
      case 3540: ShowBattleTutorialHint5(); break;
      default: break;
    }
  }
  int BattleSpeedOption() override { return GameOptions.cBattleSpeed; }
  int BattleDifficultyOption() override { return GameOptions.cBattleDifficulty; }
  bool ShowVictoryPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t)) override {
    ::ShowVictoryPanel(paint, finish);
    return true;
  }
  bool ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t)) override {
    ::ShowDefeatPanel(paint, finish);
    return true;
  }
  // The network game's screens, once the shell set them.
  intptr_t OpenMultiPlayerMenu() override {
    return network_screen_hooks().open_multiplayer_menu ? network_screen_hooks().open_multiplayer_menu() : 0;
  }
  void OpenLeaveGamePanel(bool then_load) override {
    if (network_screen_hooks().open_leave_game_panel) network_screen_hooks().open_leave_game_panel(then_load);
  }
} g_front_end;

void update_buttons(int menu) {
  const bool action_off = (SaveListMode == 2 && SaveSelection < 0) || std::strlen(SaveNameField) <= 1;
  SetItemTextColour(menu, 2, action_off ? COLOUR_DIMMED : COLOUR_ENABLED);
  SetItemTextColour(menu, 3, SaveSelection < 0 ? COLOUR_DIMMED : COLOUR_ENABLED);
}

bool open_menu_for_mode() {
  const int menu = open_screen_menu();
  if (menu < 0) return false;
  update_buttons(menu);
  return OpenMenu(menu) >= 0;
}

}  // namespace

intptr_t PaintSaveScreen(intptr_t id_word, intptr_t) {
  const int menu = static_cast<int>(id_word >> 16);
  int fx = 0, fy = 0, fw = 0, fh = 0;
  GetItemPos(menu, 0, &fx, &fy);
  GetItemSize(menu, 0, &fw, &fh);
  const bool saving = SaveListMode == 1;

  // Typing into the name field: letters and digits, upper-cased.
  if (saving && !SavePanelUp) {
    const std::string before = TrimmedSaveName();
    const int r = TextEntryLine(menu, SaveNameField, SAVE_NAME_FIELD, -1, false, ENTRY_NAME);
    // Enter leaves the name without its cursor cell: it gets it back.
    if (r != ENTRY_EDITING || TrimmedSaveName() != before) SaveNameEdited();
  }
  update_buttons(menu);

  SetFont(13);
  char line[96];
  std::snprintf(line, sizeof line, "^N%s", GetString(saving ? 2601 : 2600));
  PrintTextCentred(fx + fw / 2, fy + TITLE_Y, line, 0);
  SetFont(2);
  PrintText(fx + LABEL_X, fy + LABEL_Y, GetString(saving ? 2607 : 2606), 31);
  if (saving) PrintText(fx + LABEL_X, fy + FIELD_Y, SaveNameField, 31);

  del_regions(SaveRowHandler, 0);
  del_regions(SaveScrollHandler, 0);
  for (int row = 0; row < SAVE_ROWS_SHOWN; ++row) {
    const int index = SaveListTop + row;
    if (index < 0 || index >= SaveNameCount) break;
    const int x = fx + ROW_X, y = fy + ROW_Y + row * ROW_H;
    const bool chosen = index == SaveSelection;
    if (chosen) fill_rect(x - 6, y - 2, ROW_W, ROW_H - 4, COLOUR_SELECTED_BAR);
    PrintText(x, y + 2, SaveNames[index], chosen ? COLOUR_SELECTED : COLOUR_NAME);
    if (!SavePanelUp) add_region(x, y, ROW_W, ROW_H, 0, SaveRowHandler, index, 0, -1, -1);
  }
  if (!SavePanelUp) {
    add_region(fx + SCROLL_X, fy + ROW_Y, SCROLL_W, SCROLL_H, 0, SaveScrollHandler, -1, 0, -1, -1);
    add_region(fx + SCROLL_X, fy + ROW_Y + SCROLL_H, SCROLL_W, SCROLL_H, 0, SaveScrollHandler, 1, 0, -1, -1);
  }
  return 0;
}

intptr_t SaveRowHandler(intptr_t index, intptr_t) {
  if (SavePanelUp) return 0;
  SelectSave(static_cast<int>(index));
  return 0;
}

intptr_t SaveScrollHandler(intptr_t delta, intptr_t) {
  if (SavePanelUp) return 0;
  ScrollSaveList(static_cast<int>(delta));
  return 0;
}

intptr_t SaveScreenButton(intptr_t id_word, intptr_t button) {
  const int menu = static_cast<int>(id_word >> 16);
  const int id = static_cast<int>(id_word & 0xFFFF);
  if (SavePanelUp) return 0;
  switch (button) {
    case 1:
      FlashMenuButton(menu, id);
      CancelSaveScreen();
      break;
    case 2:
      if (SaveListMode == 2) {
        if (SaveSelection < 0) return 0;
        FlashMenuButton(menu, id);
        return LoadSelectedGame() ? 1 : 0;
      }
      FlashMenuButton(menu, id);
      return SaveGameAs(false) == SaveResult::Saved ? 1 : 0;
    case 3:
      if (SaveSelection < 0) return 0;
      FlashMenuButton(menu, id);
      DeleteSelected();
      break;
    default: break;
  }
  return 0;
}

intptr_t SaveGameEntry(intptr_t, intptr_t) {
  if (iMouseButton == 2) {
    ShowMessagePanel(135, 136, 28, nullptr, 0);
    return 0;
  }
  if (!OpenSaveDialog()) return 0;
  clear_keys();
  return open_menu_for_mode() ? 1 : 0;
}

intptr_t LoadGameEntry(intptr_t, intptr_t) {
  if (iMouseButton == 2) {
    ShowMessagePanel(133, 134, 30, nullptr, 0);
    return 0;
  }
  if (!OpenLoadDialog()) return 0;
  return open_menu_for_mode() ? 1 : 0;
}

intptr_t MultiplayerLoadEntry(intptr_t, intptr_t) {
  if (!OpenMultiplayerLoadDialog()) return 0;
  return open_menu_for_mode() ? 1 : 0;
}

FrontEndScreens& SaveMenuPanels() { return g_front_end; }

NetworkScreenHooks& network_screen_hooks() {
  static NetworkScreenHooks h;
  return h;
}

bool LoadScreenAvailable() { return LoadDialogAvailable(); }
bool SaveScreenAvailable() { return SaveDialogAvailable(); }

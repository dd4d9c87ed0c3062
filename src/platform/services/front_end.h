// The front-end screens as the shell, the main menu and the game state call
// them. NullFrontEnd is the game without them: no intro, no credits, the
// multiplayer button does nothing beyond its flash, the game is played at
// normal difficulty, and the save and load screens show no panels.
#pragma once
#include <cstdint>

class FrontEndScreens {
 public:
  virtual ~FrontEndScreens() = default;
  // The intro movies at start (unless skipped).
  virtual void PlayIntro() = 0;
  // Credits shown by the quit dialog's third button before the program ends.
  virtual void ShowCredits() = 0;
  // The main menu's multiplayer button (a region handler's result).
  virtual intptr_t OpenMultiPlayerMenu() = 0;
  // The difficulty option (0..2) the computer realms play at.
  virtual int GameDifficulty() = 0;
  // The save and load screens' panels: a message with a text and (when not
  // -1) the number it shows; the yes/no question whose answer comes back
  // through `answer`; the line drawn where the load screen stood after a
  // failed load; closing the open screen; and, after a load, the menus
  // that close over the loaded game.
  virtual void ShowSaveMessage(int text, int number) = 0;
  virtual void AskSaveQuestion(int text, void (*answer)(bool yes)) = 0;
  virtual void ShowLoadError(const char* line) = 0;
  virtual void CloseSaveScreen() = 0;
  virtual void SaveScreenLoaded() = 0;
  // The villain's cut scene n (1..3): palette, animation with its sound cues
  // and story text; returns when it ends.
  virtual void PlayCutScene(int n) = 0;
  // The keep-playing screen once the home realm's score passed the victory
  // score; the game goes on afterwards.
  virtual void ShowKeepPlaying() = 0;
  // The other shows: the battle and adventure intros, the credits panel and
  // the realm map's idle cycle (the next of the intros).
  virtual void PlayBattleIntro() = 0;
  virtual void PlayAdventureIntro() = 0;
  virtual void ShowCreditsPanel() = 0;
  virtual void PlayNextIdleShow() = 0;
  // ---- the new game ----
  // The tutorial menu that offers the kinds of new game; false when there
  // is none (the new game then goes to the realm choice at once).
  virtual bool ShowTutorialMenu(int start) = 0;
  // The main panel's right-click help (title, body and help topic).
  virtual void ShowHelpPanel(int title, int body, int topic) = 0;
  virtual void HideMainPanel() = 0;
  // The leave-game panel of a network game; then_load: once left, the load
  // screen opens.
  virtual void OpenLeaveGamePanel(bool then_load) = 0;
  // The adventure-frequency option (0..2) and the adventure-site use
  // counters kept with the options across games.
  virtual int AdventureFrequency() = 0;
  virtual int SiteUses(int site) = 0;
  virtual void CountSiteUse(int site) = 0;
  // The percentage the loading panel shows at its next draw.
  virtual void SetLoadingProgress(int percent) = 0;
  // ---- the chat box across the top of the screen ----
  virtual void ShowChatBox() = 0;
  virtual void HideChatBox() = 0;
  virtual void SetChatBoxPosition(int x, int y) = 0;
  virtual void ClearChatBox() = 0;
  // Whether it is shown, and its height (64 small, 128 large; 0 without one).
  virtual int ChatBoxShown() = 0;
  virtual int ChatBoxHeight() = 0;
  // Set while the beginner tutorial game runs its battle lesson.
  virtual int BattleTutorialFlag() = 0;
  // ---- field battles ----
  // A battle lesson's hint text (3538 first arrival, 3540 first contact).
  virtual void ShowBattleTutorialHint(int text) = 0;
  // The battle speed and battle difficulty options (0..2).
  virtual int BattleSpeedOption() = 0;
  virtual int BattleDifficultyOption() = 0;
  // ---- victory and defeat panels (field battles) ----
  // Menu 34 (victory) or 35 (defeat) opened with the caller's report as its
  // frame's painter and finish as its button's handler (data 1, key "D"),
  // and the panel's music; false when no front end shows them.
  virtual bool ShowVictoryPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t)) = 0;
  virtual bool ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t), intptr_t (*finish)(intptr_t, intptr_t)) = 0;
};

class NullFrontEnd final : public FrontEndScreens {
 public:
  void PlayIntro() override {}
  void ShowCredits() override {}
  intptr_t OpenMultiPlayerMenu() override { return 0; }
  int GameDifficulty() override { return 1; }
  void ShowSaveMessage(int, int) override {}
  void AskSaveQuestion(int, void (*)(bool)) override {}
  void ShowLoadError(const char*) override {}
  void CloseSaveScreen() override {}
  void SaveScreenLoaded() override {}
  void PlayCutScene(int) override {}
  void ShowKeepPlaying() override {}
  bool ShowTutorialMenu(int) override { return false; }
  void ShowHelpPanel(int, int, int) override {}
  void HideMainPanel() override {}
  void OpenLeaveGamePanel(bool) override {}
  int AdventureFrequency() override { return 0; }
  int SiteUses(int) override { return 0; }
  void CountSiteUse(int) override {}
  bool ShowVictoryPanel(intptr_t (*)(intptr_t, intptr_t), intptr_t (*)(intptr_t, intptr_t)) override { return false; }
  bool ShowDefeatPanel(intptr_t (*)(intptr_t, intptr_t), intptr_t (*)(intptr_t, intptr_t)) override { return false; }
  void PlayBattleIntro() override {}
  void PlayAdventureIntro() override {}
  void ShowCreditsPanel() override {}
  void PlayNextIdleShow() override {}
  void SetLoadingProgress(int percent) override {}
  void ShowChatBox() override {}
  void HideChatBox() override {}
  void SetChatBoxPosition(int x, int y) override {}
  void ClearChatBox() override {}
  int ChatBoxShown() override { return 0; }
  int ChatBoxHeight() override { return 0; }
  int BattleTutorialFlag() override { return 0; }
  void ShowBattleTutorialHint(int text) override {}
  int BattleSpeedOption() override { return 1; }
  int BattleDifficultyOption() override { return 0; }
};

FrontEndScreens& front_end();
// Installs the front-end screens (nullptr: NullFrontEnd); returns the one before.
FrontEndScreens* set_front_end(FrontEndScreens* impl);
// Whether front-end screens are installed.
bool front_end_installed();

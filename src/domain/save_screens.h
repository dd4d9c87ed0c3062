// The save and load screens: the list of saved games in "SaveGame", the
// typed or picked name, saving (a copy of the autosave, which holds the game
// as it stood at the start of the turn), loading and deleting. The logic
// lives here behind plain functions; the menus that show it call them, and
// it shows its panels through FrontEndScreens and asks the domain screen
// whether its map is up and a game is under way (platform/services).
#pragma once
#include <cstdint>
#include <string>

constexpr int SAVE_LIST_MAX = 51;       // load screen
constexpr int SAVE_LIST_SAVE_MAX = 50;  // save screen (without "current")
constexpr int SAVE_NAME_MAX = 8;
constexpr int SAVE_NAME_FIELD = 10;
constexpr int SAVE_ROWS_SHOWN = 6;
constexpr const char* AUTOSAVE_NAME = "savegame\\current.sav";
constexpr const char* INITIAL_CONDITIONS_NAME = "rlmstart.dat";
constexpr const char* NETWORK_GAME_COPY = ".\\SAVEGAME\\MPTRANS~.TMP";

// Screen state (one set for both screens).
extern int32_t SaveListMode;  // 1 save screen, 2 load screen
extern char SaveNames[SAVE_LIST_MAX][SAVE_NAME_MAX + 1];
extern int32_t SaveNameCount;
extern int32_t SaveSelection;
extern char SaveNameField[SAVE_NAME_FIELD];
extern int32_t SaveListTop;
extern int32_t SavePanelUp;
extern int32_t NothingSaved;

// True for a name of 1..8 letters, digits, "-" and "_" that is not
// "current".
bool IsValidSaveName(const std::string& name);
// The name field without its trailing spaces and underscores.
std::string TrimmedSaveName();

int BuildSaveList(char names[SAVE_LIST_MAX][SAVE_NAME_MAX + 1]);
void ScrollSaveList(int delta);
void SelectSave(int index);
// One typed key in the name field (a character, or 8 for backspace):
// characters outside the name rules are ignored, and typing stops before the
// field would overflow. Keeps the trailing space and drops a selection that
// no longer matches.
void TypeSaveNameKey(int ch);
void SaveNameEdited();

// Opening the screens; false (with the message shown) when the screen does
// not open.
bool OpenSaveDialog();
bool OpenLoadDialog();
// Whether the screens' own conditions let them open now (the domain map up;
// for saving also a game running outside the battle-scenario mode).
bool LoadDialogAvailable();
bool SaveDialogAvailable();
bool OpenMultiplayerLoadDialog();

enum class [[nodiscard]] SaveResult{Nothing, Saved, TooMany, AskedOverwrite, Failed, BadName};
SaveResult SaveGameAs(bool again);
void OverwriteAnswer(bool yes);
// Asks whether to delete the selected game.
bool DeleteSelected();
void DeleteAnswer(bool yes);
// Loads the selected game; true when it was loaded (or handed to the
// network game).
[[nodiscard]] bool LoadSelectedGame();
void CancelSaveScreen();
// Every machine of a network game, once the master's game has arrived as
// NETWORK_GAME_COPY: loads it and goes to the realm choice. False (with
// StopNetworkGame and the message) when it cannot be loaded.
[[nodiscard]] bool LoadSaveDoMulti();

// The autosave at the start of a turn and the initial conditions of a new
// game, both written through a temporary file.
[[nodiscard]] bool WriteAutosave();
[[nodiscard]] bool WriteInitialConditions();

/*
 * Keeps the list of saved games and the name field, and carries out saving, loading and deleting
 * for the menus that show them. A save never writes the running game: it copies the autosave to
 * the named file, so WriteAutosave must have run first. Opening a screen sets the mode, then
 * rebuilds the list and clears the field; picking or typing changes the field, and the actions
 * take their name from there. Yes/no questions return through OverwriteAnswer and DeleteAnswer.
 * NetworkLoadFlag decides whether a chosen game is loaded here or copied for LoadSaveDoMulti.
 */
#include "domain/save_screens.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "domain/realm_map.h"
#include "gamestate/rules_level.h"
#include "gamestate/domain_dice.h"
#include "gamestate/domain_turn.h"
#include "gamestate/domain_view.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/timers.h"
#include "platform/services/front_end.h"
#include "platform/services/net_session.h"
#include "ui/panels.h"

int32_t SaveListMode = 0;
char SaveNames[SAVE_LIST_MAX][SAVE_NAME_MAX + 1];
int32_t SaveNameCount = 0;
// Index into SaveNames, or -1 when nothing is picked; deleting and loading refuse to start at -1.
int32_t SaveSelection = -1;
// Ten bytes hold the longest name of 8 characters, the trailing space and the terminator.
char SaveNameField[SAVE_NAME_FIELD] = " ";
int32_t SaveListTop = 0;
// 1 while an overwrite or delete question is open; either answer clears it, and so does opening a
// screen.
int32_t SavePanelUp = 0;
int32_t NothingSaved = 0;

namespace {

// Compares without regard to case. The length test comes first, so a name that merely begins like
// the other does not match. The casts matter because tolower is undefined for negative char
// values.
bool same_name(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Expects a value in the unsigned char range, as isalnum is undefined for other negatives; callers
// cast or test the range first.
bool name_char(int ch) { return std::isalnum(ch) || ch == '-' || ch == '_'; }

std::string save_path(const std::string& name) { return "SaveGame\\" + name + ".SAV"; }

// After a load: the menus over the loaded game close, the domain screen
// rebuilds itself and re-enters the turn.
void loaded() {
  front_end().SaveScreenLoaded();
  EnterLoadedGame();
}

void message(int text, int number = -1) { front_end().ShowSaveMessage(text, number); }
void close_screen() { front_end().CloseSaveScreen(); }

// Cuts the text to 9 characters and always terminates it. Adds no trailing space itself: callers
// pass one or call SaveNameEdited afterwards.
void set_field(const std::string& s) {
  const size_t n = std::min(s.size(), sizeof SaveNameField - 1);
  std::memcpy(SaveNameField, s.data(), n);
  SaveNameField[n] = 0;
}

// Keeps the trailing space while the field is shown.
void end_with_space() {
  const size_t n = std::strlen(SaveNameField);
  // An underscore at the end counts as the space does. With "ABCDEFGH" n is 8, so the space goes
  // to index 8 and the terminator to index 9, the last byte.
  if (n == 0 || (SaveNameField[n - 1] != ' ' && SaveNameField[n - 1] != '_')) {
    if (n + 1 < sizeof SaveNameField) {
      SaveNameField[n] = ' ';
      SaveNameField[n + 1] = 0;
    }
  }
}

void rebuild_list() {
  // The selection is an index into the old list, so it is dropped before the names change. The
  // scroll by 0 moves nothing but clamps the top row to the new count.
  SaveSelection = -1;
  SaveNameCount = BuildSaveList(SaveNames);
  ScrollSaveList(0);
}

void open_screen(int mode) {
  SavePanelUp = 0;
  // Must be set before the rebuild, since BuildSaveList reads the mode for its limit and for
  // leaving out "current".
  SaveListMode = mode;
  rebuild_list();
  set_field(" ");
}

// Copies a game file to another through a temporary file.
bool copy_game_file(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  if (!dv::read_game_file(from, bytes)) return false;
  service_timers();
  return dv::write_game_file_atomic(to, bytes.data(), bytes.size());
}

}  // namespace

bool IsValidSaveName(const std::string& name) {
  if (name.empty() || name.size() > SAVE_NAME_MAX) return false;
  for (char c : name)
    if (!name_char(static_cast<unsigned char>(c))) return false;
  // "current" is refused in any case because that file is the autosave, the source of the copy.
  return !same_name(name, "current");
}

std::string TrimmedSaveName() {
  std::string s(SaveNameField, strnlen(SaveNameField, sizeof SaveNameField));
  while (!s.empty() && (s.back() == ' ' || s.back() == '_')) s.pop_back();
  return s;
}

int BuildSaveList(char names[SAVE_LIST_MAX][SAVE_NAME_MAX + 1]) {
  // The stems are copied below without a terminator; this clearing supplies it, even for a full 8
  // characters in a 9-byte row.
  for (int i = 0; i < SAVE_LIST_MAX; ++i) std::memset(names[i], 0, SAVE_NAME_MAX + 1);
  const std::string dir = dv::game_path("SaveGame");
  std::vector<std::string> files;
  // A folder that cannot be opened gives an empty list, not an error.
  if (DIR* d = dir.empty() ? nullptr : opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      // Only names the loader can open again: 1..8 name characters, then
      // ".SAV" (any case) and nothing else.
      const std::string n = e->d_name;
      // The first dot splits the name, so "A.B.SAV" leaves ".B.SAV" and is passed over.
      const size_t dot = n.find('.');
      if (dot == std::string::npos || dot == 0 || dot > SAVE_NAME_MAX) continue;
      if (!same_name(n.substr(dot), ".SAV")) continue;
      if (!std::all_of(n.begin(), n.begin() + dot, [](char c) { return name_char(static_cast<unsigned char>(c)); }))
        continue;
      files.push_back(n);
    }
    closedir(d);
  }
  // The folder's order differs between file systems; the list is sorted.
  std::sort(files.begin(), files.end());
  const int limit = SaveListMode == 1 ? SAVE_LIST_SAVE_MAX : SAVE_LIST_MAX;
  int count = 0;
  for (const std::string& f : files) {
    if (count >= limit) break;
    const std::string stem = f.substr(0, f.find('.'));
    if (SaveListMode == 1 && same_name(stem, "current")) continue;
    std::memcpy(names[count], stem.data(), stem.size());
    ++count;
  }
  return count;
}

void ScrollSaveList(int delta) {
  SaveListTop += delta;
  // The lower clamp must come last: 10 saves allow a top of at most 4, while 3 saves give -3 here,
  // which the next line brings to 0.
  if (SaveListTop > SaveNameCount - SAVE_ROWS_SHOWN) SaveListTop = SaveNameCount - SAVE_ROWS_SHOWN;
  if (SaveListTop < 0) SaveListTop = 0;
}

void SelectSave(int index) {
  if (index < 0 || index >= SaveNameCount) return;
  SaveSelection = index;
  set_field(std::string(SaveNames[index]) + " ");
}

void SaveNameEdited() {
  end_with_space();
  // Loading and deleting use the field's text but require a selection, so a selection that differs
  // from the text must not survive. A difference in case alone keeps it.
  if (SaveSelection >= 0 && SaveSelection < SaveNameCount && !same_name(TrimmedSaveName(), SaveNames[SaveSelection]))
    SaveSelection = -1;
}

void TypeSaveNameKey(int ch) {
  // Trimming first puts the new character straight after the name: "AB " and C give "ABC", and
  // SaveNameEdited restores the space.
  std::string s = TrimmedSaveName();
  if (ch == 8) {
    if (!s.empty()) s.pop_back();
  } else if (ch > 0 && ch < 128 && name_char(ch) && s.size() < SAVE_NAME_MAX) {
    s += static_cast<char>(ch);
  }
  set_field(s);
  SaveNameEdited();
}

bool LoadDialogAvailable() { return fDomainScreen != 0; }

bool SaveDialogAvailable() {
  if (!fDomainScreen) return false;
  if (!fGameInProgress) return false;
  return iGameType != GAME_TYPE_NO_SAVE;
}

bool OpenSaveDialog() {
  if (!SaveDialogAvailable()) return false;
  // Without an autosave there is nothing to copy, so the screen does not open.
  if (!dv::game_file_exists(AUTOSAVE_NAME)) {
    message(2611);
    return false;
  }
  NothingSaved = 1;
  open_screen(1);
  return true;
}

bool OpenLoadDialog() {
  if (!LoadDialogAvailable()) return false;
  // A network game is left first; the load screen follows once it is.
  if (net_session().IsMultiPlayerGame()) {
    front_end().OpenLeaveGamePanel(true);
    return false;
  }
  NothingSaved = 1;
  NetworkLoadFlag = 0;
  open_screen(2);
  return true;
}

bool OpenMultiplayerLoadDialog() {
  NothingSaved = 0;
  NetworkLoadFlag = 1;
  open_screen(2);
  return true;
}

namespace {
// Copies the autosave to the named save and closes the screen.
SaveResult copy_autosave_to(const std::string& path) {
  const bool saved = copy_game_file(AUTOSAVE_NAME, path);
  if (saved) NothingSaved = 0;
  close_screen();
  if (saved) {
    // The turn shown is one above iTurn, so iTurn 0 reads as 1.
    message(2612, iTurn + 1);
    return SaveResult::Saved;
  }
  message(4529);
  return SaveResult::Failed;
}
}  // namespace

// With again false, an existing name leads to the overwrite question and nothing is written yet;
// with again true it reports failure instead of asking.
SaveResult SaveGameAs(bool again) {
  if (!dv::make_game_dirs("SaveGame\\x")) {
    message(4529);
    return SaveResult::Failed;
  }
  const std::string name = TrimmedSaveName();
  if (!IsValidSaveName(name))
    return name.empty() || same_name(name, "current") ? SaveResult::Nothing : SaveResult::BadName;
  const std::string path = save_path(name);
  if (!dv::game_file_exists(path)) {
    // The limit applies to new names alone; with 50 saves listed, an existing one can still be
    // overwritten.
    if (SaveNameCount >= SAVE_LIST_SAVE_MAX) {
      message(2610);
      return SaveResult::TooMany;
    }
    return copy_autosave_to(path);
  }
  if (again) {
    message(4529);
    return SaveResult::Failed;
  }
  SavePanelUp = 1;
  front_end().AskSaveQuestion(2608, OverwriteAnswer);
  return SaveResult::AskedOverwrite;
}

void OverwriteAnswer(bool yes) {
  end_with_space();
  SavePanelUp = 0;
  if (!yes) return;
  // The name is read again from the field, not carried through the question, so the field must
  // stay unchanged while the question is open.
  const std::string name = TrimmedSaveName();
  if (!IsValidSaveName(name)) return;
  // The copy replaces the old save through a temporary file, so the old one
  // stays whole until the new one is complete.
  // The copy says itself whether it was saved.
  (void)copy_autosave_to(save_path(name));
  rebuild_list();
}

bool DeleteSelected() {
  if (SaveSelection < 0) return false;
  SavePanelUp = 1;
  front_end().AskSaveQuestion(2609, DeleteAnswer);
  return true;
}

void DeleteAnswer(bool yes) {
  SavePanelUp = 0;
  if (!yes) return;
  const std::string name = TrimmedSaveName();
  // IsValidSaveName refuses "current", yet the load screen lists it, so deletion admits it
  // explicitly.
  if (IsValidSaveName(name) || same_name(name, "current")) {
    const std::string p = dv::game_path(save_path(name));
    if (!p.empty()) std::remove(p.c_str());
  }
  rebuild_list();
}

namespace {
// The player sees the path and the status, cut to the buffer's size; the detailed reason goes to
// the log, and only when fVerbose is set.
void show_load_failure(const std::string& path, SaveStatus status, const std::string& why) {
  char line[160];
  if (status == SaveStatus::NotFound)
    std::snprintf(line, sizeof line, "Couldn't open load file %s (len %d).\n", path.c_str(),
                  static_cast<int>(path.size()));
  else
    std::snprintf(line, sizeof line, "Couldn't load %s: %s.\n", path.c_str(), SaveStatusName(status));
  if (fVerbose) LogLineF("load %s: %s", path.c_str(), why.c_str());
  front_end().ShowLoadError(line);
}
}  // namespace

bool LoadSaveDoMulti() {
  NetworkLoadFlag = 1;
  MarkItemsPlaced();
  ResetReportShown();
  std::string why;
  const SaveStatus status = LoadGameFromFile(NETWORK_GAME_COPY, &why);
  if (status != SaveStatus::Ok) {
    net_session().StopNetworkGame();
    show_load_failure(NETWORK_GAME_COPY, status, why);
    return false;
  }
  RegroupStacks();
  for (int r = 0; r < MATRIX_COLUMNS; ++r) {
    // The regent number is checked against the table before it is used as an index. A realm whose
    // regent leads no unit cannot be picked in the realm choice that follows.
    const int g = static_cast<int>(realm[r].regent());
    if (g >= 0 && g < REGENT_ROWS && regents[g].led_unit == -1) realm[r].set_selectable(0);
  }
  CloseValuePanel(44);
  CloseValuePanel(45);
  ActionTurn = 1;
  AIRoundCounter = 1;
  ActingRealm = 99;
  iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  if (fVerbose) LogLine("LoadSaveDoMulti: Entering domain turn");
  loaded();
  // The game runs again once this machine's realm is chosen.
  fGameInProgress = 0;
  return true;
}

bool LoadSelectedGame() {
  if (SaveSelection < 0) return false;
  const std::string name = TrimmedSaveName();
  // The text becomes part of a path, so it is checked first. IsValidSaveName would not do here, as
  // it refuses "current", which may be loaded.
  if (!dv::is_safe_component(name)) return false;
  const std::string path = save_path(name);
  if (NetworkLoadFlag) {
    NothingSaved = 0;
    close_screen();
    // Removing the earlier copy first means a failed read cannot leave a previous game under this
    // name.
    std::remove(dv::game_path(NETWORK_GAME_COPY).c_str());
    // The other players wait on this machine meanwhile: the copy is not
    // synced (it lives for this game's start only).
    std::vector<uint8_t> bytes;
    const bool ok =
        dv::read_game_file(path, bytes) && dv::write_game_file_unsynced(NETWORK_GAME_COPY, bytes.data(), bytes.size());
    net_session().StartNetworkGame();
    return ok;
  }
  std::string why;
  const SaveStatus status = LoadGameForPlay(path, &why);
  // On failure the function returns before the turn counters are reset and the screen closed, so
  // another game can be picked.
  if (status != SaveStatus::Ok) {
    show_load_failure(path, status, why);
    return false;
  }
  // The value panels of the game left behind close with it.
  CloseValuePanel(44);
  CloseValuePanel(45);
  RegroupStacks();
  ActionTurn = 1;
  AIRoundCounter = 1;
  ActingRealm = 99;
  MarkRulesLayoutChanged();
  NothingSaved = 0;
  close_screen();
  iGameType = GAME_TYPE_NORMAL;
  loaded();
  return true;
}

void CancelSaveScreen() {
  close_screen();
  // Cancelling a network load still starts the network game, just without a chosen save copied for
  // it.
  if (SaveListMode == 2 && NetworkLoadFlag) {
    NetworkLoadFlag = 0;
    net_session().StartNetworkGame();
  }
}

bool WriteAutosave() { return SaveGameToFile(AUTOSAVE_NAME); }
bool WriteInitialConditions() { return SaveGameToFile(INITIAL_CONDITIONS_NAME); }

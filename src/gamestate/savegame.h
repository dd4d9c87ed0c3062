// The saved-game file: an 89-byte header of turn-state words, eleven blocks
// of game-state records {i32 element size, i32 count, records} and the
// character part. Every saved game of the program uses it (the autosave, the
// named saves, the initial conditions of a game, the network copy).
//
// The reader never trusts the file: every block header, every count and every
// index the records carry is checked, the taken fields are put together in a
// staging copy and checked with ValidateGameState, and the game state changes
// only when the whole file is sound.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gamestate/records.h"

constexpr int32_t SAVE_VERSION = 0x20051;
constexpr int32_t SAVE_VERSION_OLD = 0x20050;
constexpr size_t SAVE_HEADER_SIZE = 89;
// The blocks of a saved game, in file order (the file numbers them from 1).
enum SaveBlock : int {
  SAVE_REALMS = 0,
  SAVE_REGENTS = 1,
  SAVE_REGARD = 2,     // RealmReaction
  SAVE_RELATIONS = 3,  // RealmStatus
  SAVE_PROVINCES = 4,
  SAVE_HOLDINGS = 5,
  SAVE_UNITS = 6,
  SAVE_REALM_AI = 7,
  SAVE_REALM_ORDER = 8,
  SAVE_PAIRS = 9,  // RealmPairMatrix; older files leave it out
  SAVE_SITES = 10,
  SAVE_BLOCK_COUNT = 11,
};
constexpr int REALM_AI_RECORD_SIZE = 56;

// ---- turn-state words that travel in the header ----
// The values of iGameType, as the header stores them (a reader refuses any other).
enum GameType : int32_t {
  GAME_TYPE_NORMAL = 0,
  GAME_TYPE_NO_SAVE = 1,  // a tutorial game: the save screen does not open
  GAME_TYPE_ADVENTURE_SCENARIOS = 2,
  GAME_TYPE_BATTLE_SCENARIOS = 3,
};
// True in either scenario mode, where the realm map stands behind the
// scenario screen.
constexpr bool IsScenarioGame(int32_t game_type) {
  return game_type == GAME_TYPE_ADVENTURE_SCENARIOS || game_type == GAME_TYPE_BATTLE_SCENARIOS;
}
extern int32_t iGameType;             // a GameType
extern int32_t RandomEventStage;      // random-event stage counter
extern int32_t RandomEventValue;      // random-event stage value
extern uint8_t RecruitCandidates[8];  // regent indexes, 0 = empty
extern int32_t OnceMask;
extern int32_t DebugCommandCount;
extern int16_t ActionAllowances[5];
extern uint16_t UnitMarkSummary;     // the realms' unit marks, summed up
extern uint16_t HoldingMarkSummary;  // the realms' holding marks, summed up
extern int32_t NewestAdventureSite;
// Set while a load picks the game of a network game.
extern int32_t NetworkLoadFlag;
// The realm AI's records (56 bytes for each realm 0..34), kept whole.
extern uint8_t RealmAIRecord[MATRIX_COLUMNS][REALM_AI_RECORD_SIZE];

// The outcome of a read.
enum class [[nodiscard]] SaveStatus{
    Ok,
    NotFound,       // the file does not open
    BadVersion,     // not a saved game of this program
    Truncated,      // the file ends inside the header, a block or the character part
    BadBlock,       // a block header with another element size or count
    BadIndex,       // an index or value out of range
    BadCharacters,  // the character part is damaged
    WriteFailed,
};
const char* SaveStatusName(SaveStatus s);

// Writes the whole saved game into a buffer.
void WriteSavedGame(std::vector<uint8_t>& out);
// Writes the saved game to an open file; false when the write failed.
[[nodiscard]] bool WriteSavedGame(FILE* file);
// Writes the saved game to a game file through a temporary file, so a
// failed write leaves the previous file whole.
[[nodiscard]] bool SaveGameToFile(std::string_view name);
// Removes from "SaveGame" the temporary files of saves that a killed run never
// finished (the saved games themselves are whole: each is replaced only by a
// finished write). Called once at start-up; answers how many were removed.
int ClearHalfWrittenSaves();

// Reads a saved game. On anything but Ok nothing at all has changed (game
// state, turn words, characters); why (when given) says what was wrong.
// Reading from memory touches no file; reading from a file (and
// LoadGameFromFile) removes the turn's autosave "savegame\current.sav",
// which belongs to the game read over, until the next turn writes it anew.
[[nodiscard]] SaveStatus ReadSavedGame(const uint8_t* data, size_t size, std::string* why = nullptr);
[[nodiscard]] SaveStatus ReadSavedGame(FILE* file, std::string* why = nullptr);
// What ReadSavedGame would answer, the game state left as it is.
[[nodiscard]] SaveStatus CheckSavedGame(const uint8_t* data, size_t size, std::string* why = nullptr);
[[nodiscard]] SaveStatus LoadGameFromFile(std::string_view name, std::string* why = nullptr);
// The load screen's load: a named game read removes the turn's autosave (the
// game to save is gone until the next turn writes it); loading the autosave
// itself keeps it, as it is the game.
[[nodiscard]] SaveStatus LoadGameForPlay(std::string_view name, std::string* why = nullptr);

// Puts the header turn-state words back to a new game's values.
void ResetSavedTurnWords();

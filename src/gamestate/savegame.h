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
// Game types: 0 a normal game, 1 one that cannot be saved, 2 the
// adventure-scenario mode, 3 the battle-scenario mode.
extern int32_t iGameType;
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
enum class SaveStatus {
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
bool WriteSavedGame(FILE* file);
// Writes the saved game to a game file through a temporary file, so a
// failed write leaves the previous file whole.
bool SaveGameToFile(std::string_view name);
// Removes from "SaveGame" the temporary files of saves that a killed run never
// finished (the saved games themselves are whole: each is replaced only by a
// finished write). Called once at start-up; answers how many were removed.
int ClearHalfWrittenSaves();

// Reads a saved game. On anything but Ok nothing at all has changed (game
// state, turn words, characters); why (when given) says what was wrong.
SaveStatus ReadSavedGame(const uint8_t* data, size_t size, std::string* why = nullptr);
SaveStatus ReadSavedGame(FILE* file, std::string* why = nullptr);
// What ReadSavedGame would answer, the game state left as it is.
SaveStatus CheckSavedGame(const uint8_t* data, size_t size, std::string* why = nullptr);
SaveStatus LoadGameFromFile(std::string_view name, std::string* why = nullptr);

// Puts the header turn-state words back to a new game's values.
void ResetSavedTurnWords();

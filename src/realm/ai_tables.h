// The computer realms' personality: one record per realm (its current mode,
// the chance of a change, ten weighted candidate modes and eight triggers),
// the action list of each of the 49 modes, the actions allowed at each rules
// level, and the records a new game starts from. The records themselves are
// the saved game's block (RealmAIRecord in gamestate/savegame.h); this file
// reads and writes them field by field.
#pragma once
#include <cstdint>

#include "gamestate/records.h"

constexpr int AI_MODE_COUNT = 49;  // modes 0..48
constexpr int AI_ACTION_COUNT = 82;  // actions 0..81
constexpr int AI_PASS = 81;
constexpr int AI_CANDIDATE_COUNT = 10;
constexpr int AI_TRIGGER_COUNT = 8;

// Modes named by the code.
enum AIModeId : int {
  AI_ENTRENCH = 0,
  AI_DEFEND = 13,
  AI_INVEST = 48,
};

// Condition bits of a trigger.
enum AITriggerBit : uint16_t {
  TRIG_INV = 0x0001,
  TRIG_SCR = 0x0002,
  TRIG_BLD = 0x0004,
  TRIG_ADJ = 0x0008,
  TRIG_HAT = 0x0010,
  TRIG_ALY = 0x0020,
  TRIG_NUN = 0x0040,
  TRIG_WAR = 0x0080,
  TRIG_ALY_AT_WAR = 0x0100,
  TRIG_NUN_EMPTY = 0x0200,
  TRIG_BIG = 0x0400,
  TRIG_SML = 0x0800,
  TRIG_POOR = 0x1000,
  TRIG_BRK = 0x2000,
  TRIG_DISLOYAL = 0x4000,
  TRIG_OCC = 0x8000,
};

struct AITrigger {
  uint16_t condition;
  uint8_t newMode;
  uint8_t chance;  // kept and saved; nothing depends on it
};

// One realm's record, unpacked from its 56 bytes.
struct AIRecord {
  uint8_t mode;
  uint8_t lastAction;
  uint8_t modeChangeChance;
  uint8_t warTarget;
  uint8_t candidateModes[AI_CANDIDATE_COUNT];
  uint8_t candidateWeights[AI_CANDIDATE_COUNT];
  AITrigger triggers[AI_TRIGGER_COUNT];
};

AIRecord LoadAIRecord(int realm);
void StoreAIRecord(int realm, const AIRecord& rec);
// Single fields (realm outside 0..34: 0, and writes are dropped).
int AIMode(int realm);
void SetAIMode(int realm, int mode);
void SetAILastAction(int realm, int action);
// The realm's stored war target, or 0 when it names no realm (1..51): a
// target left at 254 counts as unset.
int AIWarTarget(int realm);
void SetAIWarTarget(int realm, int target);

struct AIListPair {
  uint8_t threshold;
  uint8_t action;
};
struct AIActionList {
  const AIListPair* pairs;
  int count;
};
// The mode's list; a mode without one (49 and up) gets the list that only
// passes.
const AIActionList& ModeActionList(int mode);
// The action a roll 0..99 draws from the mode's list: the first pair whose
// threshold is at least the roll.
int ActionFromList(int mode, int roll);
// The mode's name ("ENTRENCH" ...), "UNKNOWN" outside 0..48.
const char* AIModeName(int mode);
// Whether the rules level (0..2; outside: 2) allows the action.
bool NPCActionAllowed(int rules_level, int action);
// The string-table text of an action for the log, 0 outside 0..81.
int NPCActionTextId(int action);

// Writes the records a new game starts from into every realm's slot.
void InitRealmAIRecords();

// Every realm's record set to keep still: a mode without actions that
// neither a change nor a trigger leaves (for games that tests and tools play
// on fixed ticks, where no offer, contest or news may open a dialog).
void KeepComputerRealmsStill();

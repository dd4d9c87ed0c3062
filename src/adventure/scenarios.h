// The adventure-scenario screen (menu 45) and its files: the eight
// scenarios with their states, the party of eight with its dead and chosen
// marks, "advscn.dat" (35 bytes of progress) and "advinv.dat" (the saved
// game that carries the party's characters between adventures).
#pragma once
#include <cstdint>

namespace adventure {

constexpr int MENU_SCENARIOS = 45;
constexpr int SCENARIOS = 8;
constexpr int SCENARIO_FILE_SIZE = 35;
constexpr const char* SCENARIO_FILE = "advscn.dat";
constexpr const char* PARTY_FILE = "advinv.dat";
// The unit rows of the scenario block.
constexpr int SCENARIO_UNIT_BLOCK = 970;

struct ScenarioRecord {
  uint8_t site;    // AdventureSiteTable row
  uint32_t title;  // text
  uint8_t state;   // 0 not played, 1 played, 2 won
};
struct ScenarioPartyMember {
  uint8_t row = 0;  // regents[] row
  uint8_t dead = 0;
  uint8_t chosen = 0;
  int16_t handle = -1;  // the character, -1 none
};

extern ScenarioRecord AdventureScenarioTable[SCENARIOS];
extern ScenarioPartyMember ScenarioParty[SCENARIOS];
extern int16_t ScenariosAllWon;
extern uint8_t CurrentScenario;
// Set by the start; the next opening writes the party file.
extern int32_t PartyFilePending;
// Set when an adventure of this mode is won.
extern int16_t ScenarioWon;

// Opens the screen (nothing while it is open).
void OpenAdventureScenarios();
bool ScenarioScreenOpen();
intptr_t PaintAdventureScenarios(intptr_t word, intptr_t data);
intptr_t ScenarioRowClicked(intptr_t word, intptr_t data);
intptr_t ToggleScenarioMember(intptr_t row, intptr_t data);
intptr_t LaunchAdventureScenario(intptr_t word, intptr_t data);
intptr_t AskRestartScenarios(intptr_t word, intptr_t data);
intptr_t RestartScenarios(intptr_t word, intptr_t data);
// The progress file: false when it does not open (nothing read) or cannot
// be written. Read and written as its 35 bytes, without line-end changes.
[[nodiscard]] bool ReadAdventureScenarios();
[[nodiscard]] bool WriteAdventureScenarios();
void RandomScenarioParty();
// A unit for a scenario's party member in the first free row of the block
// from `block`, led by the character's regent; -1 when none is free.
int CreateScenarioUnit(int block, int province, int type, int character_id, int party_realm);
// The extras menu entering the mode.
void ClearScenarioSelection();

}  // namespace adventure

// The battle-scenario mode's data: the 41 unit kinds an army is made of,
// the progress ("btlsts.dat": the count, the current scenario, the finale
// and won marks) and the scenarios ("btlscn.dat": a title, two armies of up
// to 15 kinds, terrain, battlefield variant, speed and difficulty). Both
// files are text; every number read is brought into its range.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int SCENARIO_ARMY_KINDS = 41;
constexpr int MAX_BATTLE_SCENARIOS = 30;
constexpr int SCENARIO_TITLE_CHARS = 39;
constexpr const char* BATTLE_STATUS_FILE = "btlsts.dat";
constexpr const char* BATTLE_SCENARIO_FILE = "btlscn.dat";

struct ScenarioArmyEntry {
  int16_t type;       // battle unit-type table row
  int16_t character;  // leading character, 0 none
};
extern const ScenarioArmyEntry ScenarioArmyTable[SCENARIO_ARMY_KINDS];

struct BattleScenarioStatusRecord {
  int16_t ScenarioCount = MAX_BATTLE_SCENARIOS;
  int16_t CurrentScenario = 1;
  uint8_t FinaleShown = 0;
  uint8_t ScenarioWon[49] = {};  // [i - 1]: scenario i won
};
extern BattleScenarioStatusRecord BattleScenarioStatus;

// One scenario of "btlscn.dat" as read (indexes already checked).
struct BattleScenarioRecord {
  char title[SCENARIO_TITLE_CHARS + 1] = {};
  int16_t army[2][15] = {};
  int count[2] = {};
  int16_t terrain = 0, variant = 0, speed = 2, difficulty = 2;
};

// The screen's terrain (0..3: plains, mountains, woods, swamp) and the speed
// and difficulty of the scenario last read.
extern int16_t ScenarioTerrain;
extern int16_t ScenarioSpeed, ScenarioDifficulty;

// The status to its start: 30 scenarios, the first current, none won.
void ResetBattleScenarioStatus();
// Reads "btlsts.dat" over the status in memory; false (nothing changed)
// when it is missing. A missing line keeps its value.
[[nodiscard]] bool ReadBattleScenarioStatus();
[[nodiscard]] bool ReadBattleScenarioStatus(FILE* stream);
// Writes "btlsts.dat" through a temporary file renamed over the old one:
// false (the old file kept) when it cannot be written.
[[nodiscard]] bool WriteBattleScenarioStatus();
// The status file's text.
int FormatBattleScenarioStatus(char* out, int size);
// Brings the count into 0..30 and the current scenario into 1..count.
void ClampBattleScenarioStatus();

// The first line of "btlscn.dat": the scenario count (0..30), -1 at a
// missing line.
int ReadScenarioCount(FILE* stream);
// The next scenario's four lines; false when one is missing (the record
// then holds what was read).
[[nodiscard]] bool ReadScenarioRecord(FILE* stream, BattleScenarioRecord* out);
// Reads the next scenario; with create builds both armies in the reserved
// rows (which the caller cleared) and takes its terrain, variant, speed and
// difficulty. Every regent's led unit is cleared first.
[[nodiscard]] bool ReadBattleScenario(FILE* stream, bool create);
// Opens "btlscn.dat" (null: missing) and closes it.
FILE* OpenBattleScenarios();
void CloseBattleScenarios(FILE* stream);

/*
 * Turns the battle-scenario mode's text files into game state and writes its progress back. The
 * status is clamped on reading and before formatting, which keeps the count within the array of
 * win marks. A scenario is first read into a BattleScenarioRecord, from which ReadBattleScenario
 * creates the units and sets the terrain, speed and difficulty. Reading goes forward from the
 * stream's position, so the caller decides which scenario comes next.
 */
#include "battle/battle_scenario_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "battle/battle_state.h"
#include "gamestate/records.h"
#include "gamestate/scenario_units.h"
#include "platform/dice.h"
#include "platform/filecache.h"
#include "platform/paths.h"
#include "platform/seams.h"

// Scenario lines name a kind by its position here, so reordering or inserting entries changes the
// armies of existing scenarios. The position isn't the type: number 26 gives type 33 with
// character 1005.
const ScenarioArmyEntry ScenarioArmyTable[SCENARIO_ARMY_KINDS] = {
    {1, 0},     {2, 0},     {3, 0},     {4, 0},     {5, 0},     {6, 0},     {7, 0},     {8, 0},     {9, 0},
    {10, 0},    {11, 0},    {12, 0},    {13, 0},    {14, 0},    {15, 0},    {16, 0},    {17, 0},    {18, 0},
    {19, 0},    {20, 0},    {21, 0},    {22, 0},    {23, 0},    {24, 0},    {26, 0},    {27, 0},    {33, 1005},
    {55, 1017}, {30, 1023}, {54, 1025}, {70, 1020}, {45, 1009}, {60, 1049}, {61, 1056}, {62, 1054}, {70, 1058},
    {76, 1068}, {81, 1081}, {76, 1077}, {85, 1055}, {70, 1063},
};

BattleScenarioStatusRecord BattleScenarioStatus;
int16_t ScenarioTerrain = 0;
int16_t ScenarioSpeed = 2, ScenarioDifficulty = 2;

namespace {

constexpr int LINE = 256;

// A line of numbers: up to max values that convert, as "%hd" reads them.
int parse_numbers(const char* s, long* out, int max) {
  int n = 0;
  while (n < max) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // strtol leaves end at s when nothing converts, so reading stops at the first word: "3 5 x 7"
    // gives two numbers.
    if (end == s) break;
    out[n++] = v;
    s = end;
  }
  return n;
}

int16_t clamp16(long v, int lo, int hi) { return static_cast<int16_t>(std::clamp<long>(v, lo, hi)); }

}  // namespace

void ResetBattleScenarioStatus() { BattleScenarioStatus = BattleScenarioStatusRecord{}; }

void ClampBattleScenarioStatus() {
  BattleScenarioStatusRecord& s = BattleScenarioStatus;
  s.ScenarioCount = clamp16(s.ScenarioCount, 0, MAX_BATTLE_SCENARIOS);
  // The upper limit is at least 1, since std::clamp needs lo <= hi; a count of 0 gives current
  // scenario 1.
  s.CurrentScenario = clamp16(s.CurrentScenario, 1, std::max<int>(1, s.ScenarioCount));
}

bool ReadBattleScenarioStatus(FILE* f) {
  if (!f) return false;
  BattleScenarioStatusRecord& s = BattleScenarioStatus;
  char line[LINE] = {};
  long v[1];
  if (ReadNonBlankLine(f, line, sizeof line) >= 0 && parse_numbers(line, v, 1) == 1)
    s.ScenarioCount = clamp16(v[0], 0, MAX_BATTLE_SCENARIOS);
  if (ReadNonBlankLine(f, line, sizeof line) >= 0 && parse_numbers(line, v, 1) == 1)
    s.CurrentScenario = clamp16(v[0], 1, std::max<int>(1, s.ScenarioCount));
  const int n = ReadNonBlankLine(f, line, sizeof line);
  // Character 0 marks the finale and character i scenario i: with a count of 3, "1010" means the
  // finale was shown and scenario 2 won.
  if (n >= 0) {
    // A short line reads as "0" where it ends.
    auto mark = [&](int i) { return i < n && line[i] != '0' ? 1 : 0; };
    s.FinaleShown = static_cast<uint8_t>(mark(0));
    for (int i = 1; i <= s.ScenarioCount; ++i) s.ScenarioWon[i - 1] = static_cast<uint8_t>(mark(i));
  }
  // Needed when the second line has no number: a new count of 5 then brings an old current
  // scenario of 9 down to 5.
  ClampBattleScenarioStatus();
  return true;
}

bool ReadBattleScenarioStatus() {
  FILE* f = dv::game_fopen(BATTLE_STATUS_FILE, "r");
  if (!f) return false;
  // Answers false only without a stream: the lines missing keep their values.
  (void)ReadBattleScenarioStatus(f);
  std::fclose(f);
  return true;
}

int FormatBattleScenarioStatus(char* out, int size) {
  ClampBattleScenarioStatus();
  const BattleScenarioStatusRecord& s = BattleScenarioStatus;
  int n = std::snprintf(out, static_cast<size_t>(size), "%d\n%d\n%c", s.ScenarioCount, s.CurrentScenario,
                        s.FinaleShown ? '1' : '0');
  for (int i = 1; i <= s.ScenarioCount && n + 2 < size; ++i) out[n++] = s.ScenarioWon[i - 1] ? '1' : '0';
  if (n + 1 < size) out[n++] = '\n';
  out[n] = 0;
  return n;
}

bool WriteBattleScenarioStatus() {
  char text[128];
  const int n = FormatBattleScenarioStatus(text, sizeof text);
  return dv::write_game_file_atomic(BATTLE_STATUS_FILE, text, static_cast<size_t>(n));
}

int ReadScenarioCount(FILE* f) {
  char line[LINE] = {};
  long v[1];
  if (!f || ReadNonBlankLine(f, line, sizeof line) < 0 || parse_numbers(line, v, 1) != 1) return -1;
  return std::clamp<long>(v[0], 0, MAX_BATTLE_SCENARIOS);
}

bool ReadScenarioRecord(FILE* f, BattleScenarioRecord* r) {
  *r = BattleScenarioRecord{};
  if (!f) return false;
  char line[LINE] = {};
  if (ReadNonBlankLine(f, line, sizeof line) < 0) return false;
  std::memcpy(r->title, line, SCENARIO_TITLE_CHARS);
  r->title[SCENARIO_TITLE_CHARS] = 0;
  for (int side = 0; side < 2; ++side) {
    if (ReadNonBlankLine(f, line, sizeof line) < 0) return false;
    long v[15];
    // At most 15 numbers count for a side. Those outside the table are dropped and the rest close
    // up: "0 -1 2" gives two units.
    const int n = parse_numbers(line, v, 15);
    for (int i = 0; i < n; ++i)
      if (v[i] >= 0 && v[i] < SCENARIO_ARMY_KINDS) r->army[side][r->count[side]++] = static_cast<int16_t>(v[i]);
  }
  if (ReadNonBlankLine(f, line, sizeof line) < 0) return false;
  // Defaults for values the line leaves out: "1" alone means terrain 1, variant 0, speed 2 and
  // difficulty 2.
  long v[4] = {0, 0, 2, 2};
  parse_numbers(line, v, 4);
  r->terrain = clamp16(v[0], 0, 3);
  r->variant = v[1] == 255 ? 255 : clamp16(v[1], 0, 3);
  r->speed = clamp16(v[2], 1, 3);
  r->difficulty = clamp16(v[3], 1, 3);
  return true;
}

bool ReadBattleScenario(FILE* f, bool create) {
  // No regent leads a unit until the scenario says so.
  for (RegentRecord& g : regents) g.led_unit = 0;
  // The record, then its units when asked to create them.
  BattleScenarioRecord r;
  // A false result is held back until the units are created: when the second army's line is
  // missing, the first side's units still appear, while terrain, speed and difficulty keep their
  // old values.
  const bool whole = ReadScenarioRecord(f, &r);
  if (create) {
    static const int kFirst[2] = {SCENARIO_SIDE_A, SCENARIO_SIDE_B};
    static const int kProvince[2] = {SCENARIO_SIDE_A_PROVINCE, SCENARIO_SIDE_B_PROVINCE};
    static const int kRealm[2] = {SCENARIO_SIDE_A_REALM, SCENARIO_SIDE_B_REALM};
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < r.count[side]; ++i) {
        const ScenarioArmyEntry& e = ScenarioArmyTable[r.army[side][i]];
        CreateScenarioUnit(kFirst[side], kProvince[side], e.type, e.character, kRealm[side]);
      }
  }
  if (!whole) return false;
  ScenarioTerrain = r.terrain;
  BattleSceneVariant = static_cast<int8_t>(r.variant == 255 ? -1 : r.variant);
  BattleSpeedFactor = ScenarioSpeed = r.speed;
  BattleSkillFactor = ScenarioDifficulty = r.difficulty;
  return true;
}

// Close the stream with CloseBattleScenarios, not std::fclose, as CachedFopen is paired with
// CachedFclose.
FILE* OpenBattleScenarios() { return CachedFopen(BATTLE_SCENARIO_FILE, "r"); }
void CloseBattleScenarios(FILE* f) {
  if (f) CachedFclose(f);
}

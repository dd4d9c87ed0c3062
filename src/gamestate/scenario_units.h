// The units of the scenario modes: 30 reserved rows at the end of units[]
// (side A 970..984, side B 985..999), each side one stack built and cut
// apart here, outside the realm map's stack rules (no messages are sent;
// the rows never stand on the map).
#pragma once
#include <cstdint>

constexpr int SCENARIO_SIDE_A = 970;
constexpr int SCENARIO_SIDE_B = 985;
constexpr int SCENARIO_SIDE_SIZE = 15;
constexpr int SCENARIO_SIDE_A_PROVINCE = 7, SCENARIO_SIDE_A_REALM = 27;
constexpr int SCENARIO_SIDE_B_PROVINCE = 65, SCENARIO_SIDE_B_REALM = 16;

// Frees all 30 rows: realm 0, no follower mark, next link -1.
void ClearScenarioSlots();
// The side's stack head: its first used row that is not a follower; -1 none.
// `first` is 970 or 985 (any other value: -1).
int ScenarioSideHead(int first);
// How many units the side's stack holds (at most 15).
int ScenarioSideCount(int first);
// The n-th unit (0 = head) of the side's stack; -1 past its end.
int ScenarioSideUnit(int first, int n);
// Adds a unit of the type (led by the character when it is positive; its
// regent leads the new row) to the side's stack; the new row, or -1 when the
// side holds 15 units or `first` is no side's first row.
int CreateScenarioUnit(int first, int province, int type, int character, int realm);
// Takes the n-th unit of the side's stack out (its row freed, the stack
// closed up, a removed head's successor the new head); the row, or -1 when
// the stack is shorter than n + 1.
int RemoveScenarioUnit(int first, int n);

// Paths of moving stacks, roads and trade routes: the mover that plans a
// stack's legs toward TargetProvince (for the computer realms and for the
// player's move orders), road building and the road network's reach.
#pragma once
#include <cstdint>

#include "gamestate/records.h"

// Provinces visited by the current path search.
extern uint8_t NPCProvinceMarks[PROVINCE_COUNT];
// Weighted distance of the last leg of the path being planned.
extern int32_t MoveStepBound;

// Plans TargetUnit's path from the province (0: where its stack is headed)
// toward TargetProvince for ActingRealm; 1 when it reaches TargetProvince
// (for the home realm: when the stack got a destination).
int npc_move(int province);
int npc_move_step(int province);
void ClearNPCProvinceMarks();
// Builds a road from the province toward TargetProvince; 1 when it reaches it.
int BuildRoad(int province);
// Gives the guild's first free trade route to TargetProvince.
int npc_traderoute(int holding);
// 1 when the province has a road and its road network, through provinces the
// realm may use, joins two provinces of different terrain.
int RoadNetworkReach(int province, int realm);
int VisitRoads(int province, int realm);
// Whether the last RoadNetworkReach reached the province.
bool RoadVisited(int province);

// The initial world's geography as the game carries it: the map's size, the
// terrain and crossing kinds, and the fixed province table (province_plan.cpp)
// the initial world is built from. The table is written by the demo
// generator (`dvdemo --province-plan FILE`) from the same geography it paints
// the realm map pictures ("MAP\LGMAP.PCX", "MAP\SMMAP.PCX" and the province
// index picture "MAP\PROVMAP.PCX") from.
#pragma once

#include "gamestate/records.h"

// Map units: the large map is 1920 x 2234; the small map has half the
// resolution; the province index picture has one pixel per 4 map units.
constexpr int LGMAP_W = 1920;
constexpr int LGMAP_H = 2234;
constexpr int SMMAP_W = LGMAP_W / 2;
constexpr int SMMAP_H = (LGMAP_H + 1) / 2;
constexpr int PROVMAP_W = LGMAP_W / 4;
constexpr int PROVMAP_H = (LGMAP_H + 3) / 4;

// Terrain kinds of the provinces.
enum Terrain : int {
  TERRAIN_FOREST = 1,
  TERRAIN_PLAINS = 2,
  TERRAIN_HILLS = 3,
  TERRAIN_MOUNTAINS = 4,
  TERRAIN_SWAMP = 5,
  TERRAIN_FARMLAND = 6,
};

// Link kinds beyond the terrain kinds.
enum LinkKind : int {
  LINK_CLOSED = 4,  // crossing cost 255: the border cannot be crossed
  LINK_RIVER = 7,
  LINK_SEA_LANE = 8,
  LINK_ROAD = 9,
};

// What the initial world takes from the map: each province's point, owner,
// terrain, coast and links, and each realm's seat.
struct ProvincePlan {
  // Per province 1..206 (entry 0 unused).
  int x[PROVINCE_COUNT] = {};  // the province point in map units
  int y[PROVINCE_COUNT] = {};
  int owner[PROVINCE_COUNT] = {};
  int terrain[PROVINCE_COUNT] = {};
  bool coastal[PROVINCE_COUNT] = {};
  ProvinceLink links[PROVINCE_COUNT][PROVINCE_LINKS] = {};
  // The seat (castle province) of each realm 1..34, 0 for realms without
  // provinces.
  int seat[MATRIX_COLUMNS] = {};
};

// The fixed province table the initial world is built from (no work at run
// time).
const ProvincePlan& InitialProvincePlan();

// The geography of the initial world, made deterministically by code: the
// land, the 206 provinces with their points, neighbour links and terrain,
// the realms' territories, and the pictures of the realm map drawn from the
// same data ("MAP\LGMAP.PCX", "MAP\SMMAP.PCX" and the province index picture
// "MAP\PROVMAP.PCX").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "host/host.h"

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
// terrain, coast and links, and each realm's seat. The game carries it as a
// fixed table (InitialProvincePlan), drawn from the same geography that the
// demo installation's map pictures are painted from.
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

struct WorldGeography : ProvincePlan {
  // Province index picture, PROVMAP_W x PROVMAP_H, 0 = sea.
  std::vector<uint8_t> index;
  int area[PROVINCE_COUNT] = {};  // index pixels
};

// Built once, on first use (some tens of milliseconds: the map pictures'
// makers and the tests use it, the game does not).
const WorldGeography& Geography();

// The fixed province table the initial world is built from (no work at run
// time), and the C++ source that holds it, written from a geography.
const ProvincePlan& InitialProvincePlan();
std::string ProvincePlanSource(const ProvincePlan& plan);
bool SamePlan(const ProvincePlan& a, const ProvincePlan& b);

// The palette of the realm map pictures and the grey ramp of the index
// picture (entry i is grey i, so that each pixel's grey level is its
// province number).
const host::Rgb* RealmMapPalette();
const host::Rgb* ProvinceIndexPalette();

// Draws the large (LGMAP_W x LGMAP_H) and small (SMMAP_W x SMMAP_H) map
// pictures.
std::vector<uint8_t> RenderLargeMap();
std::vector<uint8_t> RenderSmallMap(const std::vector<uint8_t>& large);

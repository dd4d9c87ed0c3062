// The geography of the initial world, made deterministically by code: the
// land, the 206 provinces with their points, neighbour links and terrain,
// the realms' territories, and the pictures of the realm map drawn from the
// same data ("MAP\LGMAP.PCX", "MAP\SMMAP.PCX" and the province index picture
// "MAP\PROVMAP.PCX"). The game itself carries only the province table
// written from it (gamestate/province_plan.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gamestate/province_plan.h"
#include "host/host.h"

struct WorldGeography : ProvincePlan {
  // Province index picture, PROVMAP_W x PROVMAP_H, 0 = sea.
  std::vector<uint8_t> index;
  int area[PROVINCE_COUNT] = {};  // index pixels
};

// Built once, on first use (some tens of milliseconds: the map pictures'
// makers and the tests use it, the game does not).
const WorldGeography& Geography();

// The C++ source of the game's fixed province table (province_plan.cpp),
// written from a geography, and whether two tables agree.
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

// The demo generator's world map against the game's fixed province table.
#include <gtest/gtest.h>

#include "dvdemo/world_map.h"
#include "gamestate/province_plan.h"

// The game builds its world from the fixed province table; the demo's map
// pictures come from the geography. The two must never drift apart.
TEST(World, TheFixedProvinceTableMatchesTheMapsGeography) {
  EXPECT_TRUE(SamePlan(InitialProvincePlan(), Geography()))
      << "regenerate it: build/bin/dvdemo --province-plan src/gamestate/province_plan.cpp";
}

// The thing table: WAD things placed with their heights and facings, the
// player starts, the placeholder and dropped kinds, alias steps, the
// subsector lists and the table's limit, the index by place.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine3d/thing_index.h"

#include "things_fixture.h"

namespace {

// Three rooms in a row: plain, special 61 and special 60, ceilings at 128.
levelmaker::RawLevel three_rooms(const std::vector<levelmaker::Thing>& things) {
  levelmaker::Maker m;
  levelmaker::SectorDef plain, deep, shallow;
  deep.sector.special = 61;
  shallow.sector.special = 60;
  const int a = m.add_sector(plain), b = m.add_sector(deep), c = m.add_sector(shallow);
  m.rect(a, 0, 0, 256, 256);
  m.rect(b, 256, 0, 512, 256);
  m.rect(c, 512, 0, 768, 256);
  for (const auto& t : things) m.thing(t.x, t.y, t.angle, t.kind, t.flags);
  return m.build();
}

class Things : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    put_picture("BARREL", 32, 64);
    put_picture("CHANDL", 20, 40);
    put_picture("GENTHG", 16, 16);
  }
};

TEST_F(Things, StartsPlaceTheViewerOnTheFirstMatchAndNeverBecomeThings) {
  enter_things(three_rooms({{64, 64, 90, 1, 7}, {128, 128, 0, 1, 7}, {200, 200, 0, 2, 7}, {30, 30, 0, 11, 7}}), -1);
  EXPECT_EQ(thingPeak, 0);
  EXPECT_EQ(viewer.body.x, 64 << 8);
  EXPECT_EQ(viewer.body.y, 64 << 8);
  EXPECT_EQ(viewer.body.facing, 255);
  EXPECT_EQ(viewer.body.height, 68);
  // Selector -2 takes the player-2 start.
  dv::reset_viewer();
  init_things(-2);
  EXPECT_EQ(viewer.body.x, 200 << 8);
  EXPECT_EQ(viewer.body.facing, 62);
}

TEST_F(Things, FacingsFollowTheWadAngle) {
  const struct { int angle, facing; } cases[] = {{0, 64}, {90, 0}, {180, 192}, {270, 128}, {45, 32}};
  std::vector<levelmaker::Thing> things;
  for (size_t i = 0; i < std::size(cases); ++i)
    things.push_back({static_cast<int16_t>(40 + 30 * i), 100, static_cast<int16_t>(cases[i].angle), 150, 0x1F});
  enter_things(three_rooms(things), 0);
  ASSERT_EQ(thingPeak, static_cast<int32_t>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].angle);
    EXPECT_EQ(+mythings[i].facing, cases[i].facing);
    EXPECT_EQ(+mythings[i].options(), 0x1F);
  }
}

TEST_F(Things, HeightsBySpecialAndHangingThings) {
  enter_things(
      three_rooms({{100, 100, 0, 150, 7}, {300, 100, 0, 150, 7}, {600, 100, 0, 150, 7}, {200, 200, 0, 182, 7}}), 0);
  ASSERT_EQ(thingPeak, 4);
  EXPECT_EQ(+mythings[0].height, 64);
  EXPECT_EQ(+mythings[0].width, 32);
  EXPECT_EQ(+mythings[0].z, 0);
  EXPECT_EQ(+mythings[1].z, -48);  // special 61: three quarters of 64
  EXPECT_EQ(+mythings[2].z, -16);  // special 60: a quarter
  EXPECT_EQ(+mythings[3].height, 40);
  EXPECT_EQ(+mythings[3].z, 88);  // hangs from the ceiling at 128
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(+mythings[i].scale, 100);
    EXPECT_EQ(+mythings[i].distance, 0x7FFFFFFF);
    EXPECT_EQ(+mythings[i].sector, sector_at(+mythings[i].x, +mythings[i].y));
  }
}

TEST_F(Things, PlaceholderKindsBecomeTheGenericThingAndUnknownKindsAreDropped) {
  set_placeholder_thing_types(nullptr, 0, 1000, 1001);
  enter_things(three_rooms({{40, 40, 0, 1000, 7},
                            {60, 40, 0, 1001, 7},
                            {80, 40, 0, 424, 7},
                            {100, 40, 0, 343, 7},
                            {120, 40, 0, 1002, 7},
                            {140, 40, 0, -5, 7},
                            {160, 40, 0, 690, 7},
                            {180, 40, 0, 150, 7}}),
               0);
  ASSERT_EQ(thingPeak, 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(+mythings[i].kind, GENTHING);
    EXPECT_EQ(+mythings[i].requested_kind(), GENTHING);
    EXPECT_EQ(+mythings[i].height, 16);
  }
  EXPECT_EQ(levelThings[0].kind, GENTHING);  // changed in place
  EXPECT_EQ(+mythings[3].kind, 150);
  EXPECT_EQ(+mythings[3].x, 180);
}

TEST_F(Things, AMissingPictureFallsBackToTheGenericThing) {
  enter_things(three_rooms({{40, 40, 0, 151, 7}}), 0);  // no "CRATE" picture
  ASSERT_EQ(thingPeak, 1);
  EXPECT_EQ(+mythings[0].kind, 151);
  EXPECT_NE(+mythings[0].picture, -1);
  EXPECT_EQ(+mythings[0].height, 16);
}

// A table of our own: kinds 20 -> 21 -> 22 -> 23 by alias.
TEST_F(Things, AddThingFollowsTwoAliasStepsOnly) {
  std::vector<ThingKindRecord> table(TTypes, TTypes + TTYPE_ROWS);
  auto alias = [&](int from, int to) {
    table[from].alias[0] = static_cast<uint8_t>(to & 0xFF);
    table[from].alias[1] = static_cast<uint8_t>(to >> 8);
  };
  alias(20, 21);
  alias(21, 22);
  alias(22, 23);
  register_ttypes(table.data(), TTYPE_ROW_SIZE, TTYPE_ROWS);
  enter_things(three_rooms({{10, 10, 0, 3, 7}}), 0);
  const int32_t a = add_thing(20, 10, 10, 0);
  const int32_t b = add_thing(21, 10, 10, 0);
  const int32_t c = add_thing(22, 10, 10, 0);
  EXPECT_EQ(+mythings[a].kind, 22);
  EXPECT_EQ(+mythings[b].kind, 23);
  EXPECT_EQ(+mythings[c].kind, 23);
  EXPECT_EQ(+mythings[a].requested_kind(), 22);
}

TEST_F(Things, SubsectorListsKeepLinkOrderAndSurviveUnlinks) {
  enter_things(three_rooms({{10, 10, 0, 3, 7}}), 0);
  const int32_t sub = ssector_at(100, 100);
  int32_t s[4];
  for (int i = 0; i < 4; ++i) {
    s[i] = add_thing(150, 100, 100, 0);
    link_thing(s[i], sub);
  }
  EXPECT_EQ(list_of(sub), (std::vector<int32_t>{s[0], s[1], s[2], s[3]}));
  unlink_thing(s[2]);  // middle
  EXPECT_EQ(list_of(sub), (std::vector<int32_t>{s[0], s[1], s[3]}));
  unlink_thing(s[0]);  // head
  EXPECT_EQ(list_of(sub), (std::vector<int32_t>{s[1], s[3]}));
  EXPECT_EQ(mythings[s[0]].subsector, -1);
  EXPECT_FALSE(mythings[s[0]].linked());
  // The free-slot search looks at the linked bit only: the unlinked slots
  // are handed out again, first the lowest.
  EXPECT_EQ(add_thing(150, 1, 1, 0), s[0]);
  // A broken list: unlinking a thing the walk cannot reach changes nothing.
  mythings[s[1]].next = -1;
  unlink_thing(s[3]);
  EXPECT_EQ(list_of(sub), (std::vector<int32_t>{s[1]}));
  EXPECT_FALSE(mythings[s[3]].linked());
}

TEST_F(Things, TheEightHundredAndFirstThingIsNotAdded) {
  std::vector<levelmaker::Thing> things;
  for (int i = 0; i < 801; ++i)
    things.push_back({static_cast<int16_t>(8 + (i % 30) * 8), static_cast<int16_t>(8 + (i / 30) * 8), 0, 150, 7});
  things.back().x = 700;  // the last one in the third room
  things.back().y = 200;
  enter_things(three_rooms(things), 0);
  EXPECT_EQ(thingPeak, MAX_THINGS);
  for (int32_t i = 0; i < MAX_THINGS; ++i) ASSERT_NE(+mythings[i].x, 700);
  EXPECT_EQ(add_thing(150, 10, 10, 0), -1);
  free_thing(5);
  EXPECT_EQ(add_thing(150, 10, 10, 0), 5);
}

TEST_F(Things, MovesRelinkAndFollowTheGround) {
  enter_things(three_rooms({{100, 100, 0, 150, 7}, {120, 120, 0, 182, 7}}), 0);
  const int32_t barrel = 0, lamp = 1;
  // Same subsector outside a liquid: z stays even where the floor differs.
  mythings[barrel].z = 5;
  move_thing_to(barrel, 110, 110);
  EXPECT_EQ(+mythings[barrel].z, 5);
  // Into the deep room: relinked, sunk by three quarters.
  move_thing_to(barrel, 300, 100);
  EXPECT_EQ(+mythings[barrel].subsector, ssector_at(300, 100));
  EXPECT_EQ(+mythings[barrel].z, -48);
  EXPECT_EQ(list_of(ssector_at(300, 100)), std::vector<int32_t>{barrel});
  // Inside a liquid even a move within the subsector follows the ground.
  mythings[barrel].z = 0;
  move_thing_to(barrel, 301, 100);
  EXPECT_EQ(+mythings[barrel].z, -48);
  // A hanging thing keeps to the ceiling.
  move_thing_to(lamp, 600, 100);
  EXPECT_EQ(+mythings[lamp].z, 88);
  // reposition keeps z inside the new place.
  place_thing(barrel, 50, 50, 500, 10);
  EXPECT_EQ(+mythings[barrel].z, 128 - 64);
  EXPECT_EQ(+mythings[barrel].facing, 10);
  set_thing_scale(barrel, 50);
  EXPECT_EQ(+mythings[barrel].height, 32);
  EXPECT_EQ(+mythings[barrel].scale, 50);
}

// The index by place follows the table: things added, moved (within the
// level and far outside it), freed and added again are found around their
// places and nowhere else; the reach covers the widest thing as widths are
// set, and settles back when the widest shrinks.
TEST_F(Things, TheIndexByPlaceFollowsTheTable) {
  enter_things(three_rooms({{100, 100, 0, 150, 7}, {700, 200, 0, 150, 7}}), 0);
  auto near = [](int32_t x, int32_t y, int32_t r) {
    int16_t out[MAX_THINGS];
    const int32_t n = dv::things_near(x, y, r, out, MAX_THINGS);
    std::vector<int32_t> v(out, out + n);
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(near(100, 100, 10), std::vector<int32_t>{0});
  EXPECT_EQ(near(700, 200, 10), std::vector<int32_t>{1});
  EXPECT_EQ(near(400, 100, 10), std::vector<int32_t>{});
  move_thing_to(0, 400, 100);
  EXPECT_EQ(near(100, 100, 10), std::vector<int32_t>{});
  EXPECT_EQ(near(400, 100, 10), std::vector<int32_t>{0});
  // Far outside the level a thing counts in the edge cell: a square that
  // reaches past the edge finds it.
  place_thing(1, 5000, 200, 0, 0);
  EXPECT_EQ(near(760, 200, 40), std::vector<int32_t>{1});
  EXPECT_EQ(near(600, 200, 40), std::vector<int32_t>{});
  free_thing(1);
  EXPECT_EQ(near(760, 200, 40), std::vector<int32_t>{});
  const int32_t again = add_thing(150, 650, 50, 0);
  EXPECT_EQ(near(650, 50, 5), std::vector<int32_t>{again});
  // The barrels are 32 wide.
  EXPECT_EQ(dv::thing_reach(), 16);
  mythings[0].width = 300;
  dv::note_thing_width(0);
  EXPECT_EQ(dv::thing_reach(), 150);
  mythings[0].width = 32;
  dv::settle_thing_reach();
  EXPECT_EQ(dv::thing_reach(), 16);
}

TEST_F(Things, KindQueriesReadTheRowFlags) {
  enter_things(three_rooms({{100, 100, 0, 150, 7}, {120, 120, 0, 182, 7}, {140, 140, 0, 167, 7}}), 0);
  EXPECT_TRUE(thing_is_solid(0));
  EXPECT_TRUE(thing_can_be_climbed(0));
  EXPECT_TRUE(thing_hangs_from_ceiling(1));
  EXPECT_FALSE(thing_is_solid(2));  // a torch
  EXPECT_TRUE(type_is_undead(22));
  EXPECT_TRUE(type_is_person_or_beast(15));
  EXPECT_FALSE(type_is_person_or_beast(150));
  EXPECT_STREQ(thing_type_name(286), "GENTHG");
  EXPECT_STREQ(thing_type_name(0), "------");
  EXPECT_STREQ(thing_type_name(5000), "");
}

}  // namespace

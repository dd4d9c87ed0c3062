// Sector movers and line specials: vertical doors with their heights and
// sounds, the locked rattle and its message, the lock table, swinging doors
// and their hinge, lifts, floors, ceilings, the carrying rules, tags and the
// full pools; the use key on the demo level's door.
#include <algorithm>
#include <set>
#include <string>

#include "engine3d/fixed_math.h"
#include "engine3d/movers.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "engine3d/textures.h"
#include "engine3d/view_service.h"
#include "engine3d/viewer.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "things_fixture.h"
#include "testkit/service_bases.h"

namespace {

struct SoundCall {
  char what;  // 'P' play, 'A' positional added, 'R' positional removed
  int32_t id, range, code;
  bool operator==(const SoundCall&) const = default;
};

class RecSound : public testkit::SoundBase {
 public:
  std::vector<SoundCall> calls;
  int32_t next_slot = 0;
  int32_t play(int32_t id, int32_t range, int32_t code) override {
    calls.push_back({'P', id, range, code});
    return 0;
  }
  int32_t add_positional(int32_t id, int32_t code) override {
    calls.push_back({'A', id, 0, code});
    return next_slot++;
  }
  void remove_positional(int32_t slot) override { calls.push_back({'R', slot, 0, 0}); }
  int count(char what, int32_t id) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const SoundCall& c) { return c.what == what && c.id == id; }));
  }
};

class Party : public testkit::ItemsBase {
 public:
  std::set<int> carried;
  bool PartyHasKey(int kind) override { return carried.count(kind) != 0; }
};

std::string g_title, g_body;
int g_popups = 0;
void record_popup(const char* title, const char* body) {
  g_title = title;
  g_body = body;
  ++g_popups;
}

// The hall (sector 0, ceiling 128) with a door sector east of it (sector 1,
// closed, the line's back side), a lift sector south (sector 2, floor 96,
// tag 6) and a room beyond the door (sector 3).
struct DoorLevel {
  int16_t door_special = 1;
  int16_t door_ceiling = 0;
  int16_t lift_floor = 96;
  int16_t lift_special = 0;  // of the hall's floor sector: liquids
  levelmaker::RawLevel build() const {
    levelmaker::Maker m;
    levelmaker::SectorDef hall;
    const int h = m.add_sector(hall);
    levelmaker::SectorDef door;
    door.sector.ceiling = door_ceiling;
    door.back_rank = 1;
    door.wall = "DUNGC101";
    const int d = m.add_sector(door);
    levelmaker::SectorDef lift;
    lift.sector.floor = lift_floor;
    lift.sector.ceiling = 256;
    lift.sector.tag = 6;
    lift.sector.special = lift_special;
    lift.back_rank = 1;
    const int l = m.add_sector(lift);
    levelmaker::SectorDef room;
    room.sector.ceiling = 160;
    const int r = m.add_sector(room);
    m.rect(h, 0, 0, 256, 256);
    m.rect(d, 256, 64, 272, 192);
    m.rect(r, 272, 0, 512, 256);
    m.rect(l, 64, -128, 192, 0);
    m.line(256, 64, 256, 192, {door_special, 0, 0, "", "", ""});
    m.line(272, 64, 272, 192, {door_special, 0, 0, "", "", ""});
    m.line(64, 0, 192, 0, {13, 6, 0, "", "", ""});
    m.thing(128, 128, 90, 1);
    return m.build();
  }
};

class Movers : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    copy_from_demo({"strdat.dat"});
    dv::reset_string_table();
    set_sound(&sound_);
    set_items(&party_);
    mover_hooks().popup = record_popup;
    g_title.clear();
    g_body.clear();
    g_popups = 0;
  }
  void TearDown() override {
    stop_mover_sounds();
    mover_hooks().popup = nullptr;
    set_sound(nullptr);
    set_items(nullptr);
    ThingsFixture::TearDown();
  }
  void load(const DoorLevel& l) { enter_things(l.build(), -1); }
  // The seg of the first line with the special, on its right (front) side.
  static int32_t seg_of(int16_t special, int32_t skip = 0) {
    for (int32_t i = 0; i < numSegs; ++i)
      if (levelLinedefs[levelSegs[i].linedef].special == special && levelSegs[i].side == 0 && skip-- == 0) return i;
    return -1;
  }
  // The door sector's ceiling after each of n frames.
  static std::vector<int32_t> ceilings(int32_t sector, int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) {
      run_doors(0);
      out.push_back(levelSectors[sector].ceiling);
    }
    return out;
  }
  static int active_doors() {
    return static_cast<int>(std::count_if(std::begin(DoorMovers), std::end(DoorMovers), [](const DoorRecord& d) {
      return d.active != 0;
    }));
  }
  RecSound sound_;
  Party party_;
};

TEST_F(Movers, VerticalDoorRisesToTheFrontCeilingLessTenAndCloses) {
  load({});
  const int32_t seg = seg_of(1);
  ASSERT_GE(seg, 0);
  use_door_line(seg, 1);
  ASSERT_EQ(active_doors(), 1);
  EXPECT_EQ(sound_.count('A', SND_DOOR_LOOP), 1);
  // 6 a frame to 120, then set to 118 and ended with the stop sound.
  std::vector<int32_t> got = ceilings(1, 21);
  std::vector<int32_t> want;
  for (int c = 6; c <= 120; c += 6) want.push_back(c);
  want.push_back(118);
  EXPECT_EQ(got, want);
  EXPECT_EQ(active_doors(), 0);
  EXPECT_EQ(sound_.count('P', SND_MOVER_STOP), 1);
  EXPECT_EQ(sound_.count('R', 0), 1);
  // Used again it closes to the floor at the same speed; a use while it
  // moves does nothing.
  use_door_line(seg, 1);
  run_doors(0);
  EXPECT_EQ(levelSectors[1].ceiling, 112);
  use_door_line(seg, 1);
  EXPECT_EQ(active_doors(), 1);
  for (int i = 0; i < 30; ++i) run_doors(0);
  EXPECT_EQ(levelSectors[1].ceiling, 0);
  EXPECT_EQ(active_doors(), 0);
  // The marker things are freed again.
  for (int32_t i = 0; i < thingPeak; ++i) EXPECT_FALSE(mythings[i].linked() && mythings[i].kind == 0) << i;
}

TEST_F(Movers, LockedDoorRattlesAndNamesItsKey) {
  DoorLevel l;
  l.door_special = 61;
  load(l);
  const int32_t seg = seg_of(61);
  use_door_line(seg, 61);
  EXPECT_EQ(sound_.count('P', SND_LOCK_REFUSES), 1);
  EXPECT_EQ(sound_.count('A', SND_DOOR_LOOP), 0);
  EXPECT_EQ(ceilings(1, 4), (std::vector<int32_t>{6, 2, -4, 0}));
  EXPECT_EQ(active_doors(), 0);
  ASSERT_EQ(g_popups, 1);
  EXPECT_EQ(g_title, GetString(TXT_MOVER_POPUP_TITLE));
  const std::string key = GetString(TXT_KEY_NAMES + 1);
  EXPECT_NE(g_body.find(key), std::string::npos) << g_body;
  EXPECT_EQ(g_body.find('%'), std::string::npos) << g_body;
  // With key kind 200 it opens, with the key sound.
  party_.carried = {200};
  use_door_line(seg, 61);
  EXPECT_EQ(sound_.count('P', SND_LOCK_KEY), 1);
  EXPECT_EQ(ceilings(1, 1), (std::vector<int32_t>{6}));
}

TEST_F(Movers, LockTable) {
  const struct {
    int32_t special;
    std::set<int> carried;
    int opens;
    int32_t sound;  // 0 none
  } cases[] = {
      {60, {}, 0, 0},           {60, {199}, 1, SND_LOCK_KEY},  {60, {205}, 1, SND_LOCK_KEY},
      {66, {205}, 1, SND_LOCK_KEY}, {66, {204}, 0, 0},         {77, {318}, 1, SND_LOCK_KEY},
      {89, {320}, 1, SND_LOCK_KEY}, {120, {300}, 1, SND_LOCK_GEM}, {120, {205}, 1, 0},
      {131, {205}, 1, 0},       {141, {301}, 1, SND_LOCK_GEM}, {122, {205}, 0, 0},
      {132, {302}, 1, SND_LOCK_GEM}, {142, {205}, 0, 0},       {142, {291}, 1, SND_LOCK_CHIME},
      {65, {291}, 1, SND_LOCK_CHIME}, {1, {}, 1, 0},           {26, {}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.special);
    party_.carried = c.carried;
    sound_.calls.clear();
    EXPECT_EQ(has_key_for_special(c.special), c.opens);
    if (c.sound)
      EXPECT_EQ(sound_.calls, (std::vector<SoundCall>{{'P', c.sound, 0, -1}}));
    else
      EXPECT_TRUE(sound_.calls.empty());
  }
  // The unlocking effect opens every lock silently.
  party_.carried.clear();
  sound_.calls.clear();
  fLocksOpen = 1;
  EXPECT_EQ(has_key_for_special(142), 1);
  EXPECT_TRUE(sound_.calls.empty());
}

TEST_F(Movers, SwingingDoorTurnsSixtyEightAndStaysOpen) {
  DoorLevel l;
  l.door_special = 26;
  l.door_ceiling = 128;
  load(l);
  const int32_t seg = seg_of(26);
  ASSERT_GE(seg, 0);
  const int32_t line = levelSegs[seg].linedef;
  const LevelLinedef ld = levelLinedefs[line];
  const LevelVertex pivot = levelVertexes[ld.v1], free_end = levelVertexes[ld.v2];
  use_door_line(seg, 26);
  EXPECT_EQ(sound_.calls, (std::vector<SoundCall>{{'P', SND_SWING_OPENS, 4, -1}}));
  for (int i = 0; i < 18; ++i) run_doors(0);
  EXPECT_EQ(active_doors(), 1);
  run_doors(0);
  EXPECT_EQ(active_doors(), 0);
  EXPECT_EQ(levelLinedefs[line].special, 0);
  // The free end stands where a turn of 68 about the pivot puts it.
  int32_t x = free_end.x, y = free_end.y;
  rotate_about(x, y, pivot.x, pivot.y, 68);
  EXPECT_EQ(levelVertexes[ld.v2].x, x);
  EXPECT_EQ(levelVertexes[ld.v2].y, y);
  EXPECT_EQ(levelVertexes[ld.v1].x, pivot.x);
  EXPECT_EQ(sound_.count('P', SND_MOVER_STOP), 0);
}

TEST_F(Movers, LockedSwingingDoorRattlesBackToItsPlace) {
  DoorLevel l;
  l.door_special = 71;
  l.door_ceiling = 128;
  load(l);
  const int32_t seg = seg_of(71);
  const int32_t line = levelSegs[seg].linedef;
  const int32_t v2 = levelLinedefs[line].v2;
  const LevelVertex start = levelVertexes[v2];
  const LevelVertex pivot = levelVertexes[levelLinedefs[line].v1];
  use_door_line(seg, 71);
  std::vector<int32_t> angles;
  for (int i = 0; i < 6; ++i) {
    run_doors(0);
    angles.push_back(DoorMovers[0].angle);
  }
  EXPECT_EQ(angles, (std::vector<int32_t>{4, 8, 8, 4, 0, 0}));
  EXPECT_EQ(active_doors(), 0);
  EXPECT_EQ(levelVertexes[v2].x, start.x);
  EXPECT_EQ(levelVertexes[v2].y, start.y);
  EXPECT_EQ(levelVertexes[levelLinedefs[line].v1].x, pivot.x);
  EXPECT_EQ(levelLinedefs[line].special, 71);
  EXPECT_EQ(g_popups, 1);
  EXPECT_NE(g_body.find(GetString(TXT_KEY_NAMES + 1)), std::string::npos);
}

TEST_F(Movers, HingeVertexesNotFoundNeverMove) {
  DoorLevel l;
  l.door_special = 26;
  l.door_ceiling = 128;
  load(l);
  const int32_t seg = seg_of(26);
  const int32_t line = levelSegs[seg].linedef;
  const int32_t pivot = levelLinedefs[line].v1;
  // Every other line at the hinge is moved off it: the hinge has no
  // neighbour to turn.
  for (int32_t i = 0; i < numLinedefs; ++i) {
    if (i == line) continue;
    if (levelLinedefs[i].v1 == pivot) levelLinedefs[i].v1 = levelLinedefs[line].v2;
    if (levelLinedefs[i].v2 == pivot) levelLinedefs[i].v2 = levelLinedefs[line].v2;
  }
  std::vector<LevelVertex> before(levelVertexes, levelVertexes + numVertexes);
  for (auto& d : DoorMovers) d.moving[1] = d.moving[2] = 0;  // stale numbers of an earlier door
  use_door_line(seg, 26);
  EXPECT_EQ(DoorMovers[0].moving[1], -1);
  for (int i = 0; i < 20; ++i) run_doors(0);
  for (int32_t v = 0; v < numVertexes; ++v) {
    if (v == levelLinedefs[line].v2) continue;
    EXPECT_EQ(levelVertexes[v].x, before[v].x) << v;
    EXPECT_EQ(levelVertexes[v].y, before[v].y) << v;
  }
  EXPECT_NE(levelVertexes[levelLinedefs[line].v2].x, before[levelLinedefs[line].v2].x);
}

TEST_F(Movers, LiftGoesDownWaitsComesBackAndCarriesTheViewer) {
  load({});
  const int32_t line = levelSegs[seg_of(13)].linedef;
  viewer.body.x = 128 << 8;
  viewer.body.y = -64 << 8;
  viewer.body.sector = 2;
  viewer.body.z = 96;
  viewer.body.height = 56;
  operate_tagged_lifts(line, 6, 13);
  ASSERT_EQ(sector_has_lift(2), 1);
  EXPECT_EQ(sound_.count('A', SND_LIFT_LOOP), 1);
  // 2 a frame down to the hall's floor: 48 frames, then the stop.
  for (int i = 0; i < 48; ++i) run_lifts(0);
  EXPECT_EQ(levelSectors[2].floor, 0);
  EXPECT_EQ(viewer.body.z, 0);
  EXPECT_EQ(sound_.count('P', SND_MOVER_STOP), 0);
  run_lifts(0);
  EXPECT_EQ(sound_.count('P', SND_MOVER_STOP), 1);
  // 90 frames at the bottom, then back up with the loop sound again.
  for (int i = 0; i < 90; ++i) run_lifts(0);
  EXPECT_EQ(sound_.count('A', SND_LIFT_LOOP), 2);
  for (int i = 0; i < 48; ++i) run_lifts(0);
  EXPECT_EQ(levelSectors[2].floor, 96);
  EXPECT_EQ(viewer.body.z, 96);
  run_lifts(0);
  EXPECT_EQ(sector_has_lift(2), 0);
  EXPECT_EQ(sound_.count('P', SND_MOVER_STOP), 2);
}

TEST_F(Movers, LiftWithoutALowerFloorStaysAndAPerpetualLiftKeepsGoing) {
  DoorLevel l;
  l.lift_floor = -32;  // below every neighbour
  load(l);
  const int32_t line = levelSegs[seg_of(13)].linedef;
  operate_tagged_lifts(line, 6, 10);
  EXPECT_EQ(sector_has_lift(2), 0);
  // A perpetual up-first lift from there keeps going, pausing at both ends.
  operate_tagged_lifts(line, 6, 16);
  ASSERT_EQ(sector_has_lift(2), 1);
  std::vector<int32_t> floors;
  for (int i = 0; i < 2 * (16 + 1 + 90) + 1; ++i) {
    run_lifts(0);
    floors.push_back(levelSectors[2].floor);
  }
  EXPECT_EQ(floors[15], 0);          // up 2 a frame from -32 to 0
  EXPECT_EQ(floors[16 + 90], 0);     // waited at the top
  EXPECT_EQ(floors[16 + 90 + 16], -32);
  EXPECT_EQ(sector_has_lift(2), 1);  // and goes on
}

TEST_F(Movers, CarryRules) {
  DoorLevel l;
  l.lift_special = 61;
  load(l);
  // A thing of height 64 in the sector of special 61, a hanging thing and a
  // flying thing (kind flags of the registered table).
  const int32_t t = add_thing(0, 100, -64, 96);
  const int32_t hang = add_thing(0, 120, -64, 200);
  ASSERT_GE(t, 0);
  ASSERT_GE(hang, 0);
  mythings[t].kind = KIND_DEMO_BARREL;
  mythings[hang].kind = KIND_DEMO_CHANDELIER;
  mythings[t].sector = 2;
  mythings[t].height = 64;
  mythings[hang].sector = 2;
  levelSectors[2].floor = 100;
  carry_things_with_floor(2);
  EXPECT_EQ(mythings[t].z, 100 - 48);
  EXPECT_EQ(mythings[hang].z, 200);
  // The viewer in mid-jump more than half its height above is left alone;
  // closer, it is carried (its own sink included).
  viewer.body.sector = 2;
  viewer.body.height = 56;
  viewer.body.flying = 0;
  viewer.body.z = 100 - 42 + 28;
  carry_things_with_floor(2);
  EXPECT_EQ(viewer.body.z, 86);
  viewer.body.z = 100 - 42 + 27;
  carry_things_with_floor(2);
  EXPECT_EQ(viewer.body.z, 100 - 42);
  viewer.body.flying = 1;
  viewer.body.z = 0;
  carry_things_with_floor(2);
  EXPECT_EQ(viewer.body.z, 0);
}

TEST_F(Movers, FloorsAndCeilings) {
  load({});
  // 41 where ceiling - 30 is below the floor: set at the first frame.
  levelSectors[2].ceiling = 100;
  operate_tagged_floors(0, 6, 41);
  ASSERT_EQ(sector_has_floor_mover(2), 1);
  run_floors(0);
  EXPECT_EQ(levelSectors[2].floor, 70);
  EXPECT_EQ(sector_has_floor_mover(2), 0);
  // 57: up to ceiling - 30 at 4, 50 frames, back down.
  levelSectors[2].ceiling = 256;
  levelSectors[2].floor = 96;
  operate_tagged_floors(0, 6, 57);
  int frames = 0;
  while (sector_has_floor_mover(2) && frames < 1000) {
    run_floors(0);
    ++frames;
  }
  EXPECT_EQ(levelSectors[2].floor, 96);
  EXPECT_EQ(frames, 33 + 1 + 50 + 33 + 1);
  // 7: the ceiling down to floor + 30, a wait, back up.
  operate_tagged_ceilings(0, 6, 7);
  for (int i = 0; i < 33; ++i) run_ceilings(0);
  EXPECT_EQ(levelSectors[2].ceiling, 124);
  run_ceilings(0);
  EXPECT_EQ(levelSectors[2].ceiling, 126);
  EXPECT_EQ(sector_has_ceiling_mover(2), 1);
  // Held while the scene stands still or combat runs.
  fCombatMode = 1;
  for (int i = 0; i < 200; ++i) run_ceilings(0);
  EXPECT_EQ(sector_has_ceiling_mover(2), 1);
  fCombatMode = 0;
  for (int i = 0; i < 200; ++i) run_ceilings(0);
  EXPECT_EQ(levelSectors[2].ceiling, 256);
  EXPECT_EQ(sector_has_ceiling_mover(2), 0);
}

TEST_F(Movers, TagsReachEverySectorUntilThePoolIsFull) {
  // Twelve small closed door sectors of tag 4 along the hall's north side.
  levelmaker::Maker m;
  levelmaker::SectorDef hall;
  hall.sector.tag = 4;  // sector 0 carries the tag too
  const int h = m.add_sector(hall);
  m.rect(h, 0, 0, 768, 256);
  for (int i = 0; i < 12; ++i) {
    levelmaker::SectorDef d;
    d.sector.ceiling = 0;
    d.sector.tag = 4;
    d.back_rank = 1;
    m.rect(m.add_sector(d), i * 64, 256, i * 64 + 32, 272);
  }
  m.thing(32, 32, 0, 1);
  enter_things(m.build(), -1);
  operate_tagged_doors(0, 4, 29);
  // The hall (open: closing) and nine doors take the ten records.
  EXPECT_EQ(active_doors(), 10);
  EXPECT_EQ(DoorMovers[0].sector, 0);
  EXPECT_EQ(DoorMovers[0].state, DOOR_CLOSING);
  EXPECT_EQ(DoorMovers[1].state, DOOR_OPENING);
  EXPECT_EQ(DoorMovers[1].target, 128 - 10);
  EXPECT_EQ(DoorMovers[9].sector, 9);
  // No door starts during combat; stop_mover_sounds ends them all.
  stop_mover_sounds();
  EXPECT_EQ(active_doors(), 0);
  fCombatMode = 1;
  operate_tagged_doors(0, 4, 29);
  EXPECT_EQ(active_doors(), 0);
}

TEST_F(Movers, SwitchTextureAndMessageLines) {
  ASSERT_EQ(enter(put_wad("demo1.wad", levelmaker::demo_level().pwad())), "");
  init_things(-1);
  int32_t sw = -1;
  for (int32_t i = 0; i < numLinedefs; ++i)
    if (levelLinedefs[i].special == 29) sw = i;
  ASSERT_GE(sw, 0);
  int32_t& middle = levelSidedefs[levelLinedefs[sw].right].middle;
  ASSERT_EQ(middle, SwitchTextures[0][0]);
  operate_tagged_doors(sw, 8, 29);
  EXPECT_EQ(middle, SwitchTextures[0][1]);
  toggle_switch_texture(sw);
  EXPECT_EQ(middle, SwitchTextures[0][0]);
  // The lifts worked from a switch exchange its texture; those crossed do not.
  for (const int32_t special : {10, 12, 13, 14, 15, 16, 17, 18}) {
    SCOPED_TRACE(special);
    middle = SwitchTextures[0][0];
    operate_tagged_lifts(sw, 8, special);
    const bool from_switch = special == 13 || special == 14 || special == 17 || special == 18;
    EXPECT_EQ(middle, SwitchTextures[0][from_switch ? 1 : 0]);
    stop_mover_sounds();
  }
  show_line_message(151);
  EXPECT_EQ(g_body, GetString(TXT_LINE_MESSAGE_151));
  use_door_line(0, 150);
  EXPECT_EQ(g_body, GetString(TXT_LINE_MESSAGE_150));
  EXPECT_EQ(g_popups, 2);
}

// The use key on the demo level's east door (special 1): the door rises to
// its height over the frames, drawn open.
TEST_F(Movers, UseKeyOpensTheDemoDoor) {
  ASSERT_EQ(enter(put_wad("demo1.wad", levelmaker::demo_level().pwad())), "");
  init_things(-1);
  place_viewer(470, 256, 64);
  dv::render_shot(470, 256, 64);
  ASSERT_GE(line_in_view, 0);
  const int32_t door = seg_side_sector(line_in_view, 1);
  ASSERT_GE(door, 0);
  EXPECT_EQ(levelSectors[door].ceiling, 0);
  use_line_in_view(10000);
  std::vector<int32_t> got;
  for (int i = 0; i < 27; ++i) {
    run_movers();
    got.push_back(levelSectors[door].ceiling);
  }
  EXPECT_EQ(got[0], 6);
  EXPECT_EQ(got[24], 150);
  EXPECT_EQ(got[25], 150);
  EXPECT_EQ(got.back(), 150);
  EXPECT_EQ(active_doors(), 0);
}

// The use key on the demo level's lift switch (from the room south of it)
// and on the carved words in the hall's south wall.
TEST_F(Movers, UseKeyRunsTheDemoLiftAndReadsTheWall) {
  ASSERT_EQ(enter(put_wad("demo1.wad", levelmaker::demo_level().pwad())), "");
  init_things(-1);
  place_viewer(650, 340, 0);
  dv::render_shot(650, 340, 0);
  ASSERT_GE(line_in_view, 0);
  use_line_in_view(10000);
  const int32_t lift = sector_at(650, 450);
  ASSERT_EQ(sector_has_lift(lift), 1);
  for (int i = 0; i < 48; ++i) run_movers();
  EXPECT_EQ(levelSectors[lift].floor, 0);
  place_viewer(256, 60, 128);
  dv::render_shot(256, 60, 128);
  use_line_in_view(10000);
  EXPECT_EQ(g_body, GetString(TXT_LINE_MESSAGE_151));
}

// The demo's swinging door out of the closet stands closed: the viewer walking
// north is held by it; used, the slab alone turns about its hinge (the
// closet's wall stays) and the way north is free.
TEST_F(Movers, TheDemoSwingingDoorHoldsUntilUsedAndTurnsAlone) {
  ASSERT_EQ(enter(put_wad("demo1.wad", levelmaker::demo_level().pwad())), "");
  init_things(-1);
  int32_t door = -1;
  for (int32_t i = 0; i < numLinedefs; ++i)
    if (levelLinedefs[i].special == 26) door = i;
  ASSERT_GE(door, 0);
  const LevelLinedef& l = levelLinedefs[door];
  EXPECT_TRUE(l.flags & 1);
  ASSERT_GE(+l.left, 0);
  for (int32_t side : {int32_t(l.right), int32_t(l.left)}) {
    const int32_t t = levelSidedefs[side].middle;
    ASSERT_GE(t, 0);
    EXPECT_STREQ(TextureCache[t].name, "DUNGC101");
  }
  std::vector<std::pair<int32_t, int32_t>> before;
  for (int32_t v = 0; v < numVertexes; ++v) before.push_back({levelVertexes[v].x, levelVertexes[v].y});
  place_viewer(332, 740, 0);
  for (int i = 0; i < 40; ++i) move_viewer(MV_FORWARD);
  EXPECT_LT(viewer.body.y >> 8, 770);
  dv::render_shot(viewer.body.x >> 8, viewer.body.y >> 8, 0);
  ASSERT_GE(line_in_view, 0);
  EXPECT_EQ(levelSegs[line_in_view].linedef, door);
  use_line_in_view(10000);
  for (int i = 0; i < 25; ++i) run_doors(0);
  int moved = 0;
  for (int32_t v = 0; v < numVertexes; ++v) {
    const bool slab =
        before[v].first >= 302 && before[v].first <= 362 && before[v].second >= 770 && before[v].second <= 774;
    const bool same = levelVertexes[v].x == before[v].first && levelVertexes[v].y == before[v].second;
    if (!slab) {
      EXPECT_TRUE(same) << before[v].first << "," << before[v].second;
    }
    moved += !same;
  }
  EXPECT_EQ(moved, 3);
  for (int i = 0; i < 60; ++i) move_viewer(MV_FORWARD);
  EXPECT_GT(viewer.body.y >> 8, 790);
}

// Drawing moves nothing: two drawings in one frame leave the door where its
// frame task put it, and a level without the tasks (a battle) stays still.
TEST_F(Movers, DrawingTheViewStepsNoMover) {
  ASSERT_EQ(enter(put_wad("demo1.wad", levelmaker::demo_level().pwad())), "");
  init_things(-1);
  place_viewer(470, 256, 64);
  dv::render_shot(470, 256, 64);
  const int32_t door = seg_side_sector(line_in_view, 1);
  use_line_in_view(10000);
  engine_view_scenes().RenderView(1);
  engine_view_scenes().RenderView(1);
  EXPECT_EQ(levelSectors[door].ceiling, 0);
  run_doors(0);
  EXPECT_EQ(levelSectors[door].ceiling, 6);
  engine_view_scenes().RenderView(1);
  engine_view_scenes().RenderView(1);
  EXPECT_EQ(levelSectors[door].ceiling, 6);
}

}  // namespace

// A level fixture with the thing-kind table registered, the "IDA" type, the
// thing table and the viewer reset, and helpers to write thing pictures and
// small levels.
#pragma once
#include <string>
#include <vector>

#include "engine3d/collision.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "host/host.h"
#include "level_fixture.h"

class ThingsFixture : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    dv::reset_things();
    dv::reset_viewer();
    dv::reset_movers();
    fBattleActive = 0;
    install_ida_resource_type();
    register_ttypes(TTypes, TTYPE_ROW_SIZE, TTYPE_ROWS);
    ASSERT_EQ(testkit::run("mkdir -p '" + dir_ + "/things/PCX'"), 0);
  }
  void TearDown() override {
    free_all_things();
    dv::reset_things();
    LevelFixture::TearDown();
  }
  // "things/PCX/<stem>.pcx": a picture `high` rows by `wide` columns of
  // colour 7, with a marker-free first row.
  void put_picture(const std::string& stem, int wide, int high, uint8_t colour = 7) {
    std::vector<uint8_t> px(static_cast<size_t>(wide) * high, colour);
    std::vector<host::Rgb> pal(256);
    ASSERT_TRUE(host::write_pcx8(path("things/PCX/" + stem + ".pcx"), px.data(), wide, high, wide, pal.data()));
  }
  // Writes and enters a level, then builds its things.
  void enter_things(const levelmaker::RawLevel& level, int32_t selector = -1) {
    ASSERT_EQ(enter(put_wad("t.wad", level.pwad())), "");
    init_things(selector);
  }
  // The linked things' slots in a subsector's list order.
  static std::vector<int32_t> list_of(int32_t subsector) {
    std::vector<int32_t> out;
    for (int32_t i = thingSsectorHeads[subsector]; i != -1 && out.size() <= 800; i = mythings[i].next) out.push_back(i);
    return out;
  }
};

// A body standing at (x, y) in map units.
inline MovingBody body_at(int32_t x, int32_t y, int32_t z = 0, int32_t facing = 0, int32_t width = 12,
                          int32_t height = 56) {
  MovingBody b{};
  b.x = x << 8;
  b.y = y << 8;
  b.z = z;
  b.facing = facing;
  b.width = width;
  b.height = height;
  b.thing = -1;
  b.hitThing = -1;
  b.sector = sector_at(x, y);
  b.floor = floor_height_at(x, y);
  b.ceiling = 1000;
  return b;
}

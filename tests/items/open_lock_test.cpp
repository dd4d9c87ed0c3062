// The opening spell on a small level: a door locked with a key the party
// does not carry opens as if the key were carried, through the game's own
// world and the line in front of the viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../engine3d/things_fixture.h"
#include "engine3d/movers.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "items/effect_world.h"
#include "items/effects.h"
#include "items/inventory.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "testkit/service_bases.h"

namespace {

int g_lock_messages = 0;

class Sounds : public testkit::SoundBase {
 public:
  std::vector<int32_t> played;
  int32_t play(int32_t id, int32_t, int32_t) override {
    played.push_back(id);
    return 0;
  }
};

// A hall (sector 0) with a door sector east of it (sector 1, closed, locked
// with special 61) and a room beyond.
levelmaker::RawLevel LockedDoorLevel() {
  levelmaker::Maker m;
  levelmaker::SectorDef hall;
  const int h = m.add_sector(hall);
  levelmaker::SectorDef door;
  door.sector.ceiling = 0;
  door.back_rank = 1;
  door.wall = "DUNGC101";
  const int d = m.add_sector(door);
  levelmaker::SectorDef room;
  room.sector.ceiling = 160;
  const int r = m.add_sector(room);
  m.rect(h, 0, 0, 256, 256);
  m.rect(d, 256, 64, 272, 192);
  m.rect(r, 272, 0, 512, 256);
  m.line(256, 64, 256, 192, {61, 0, 0, "", "", ""});
  m.line(272, 64, 272, 192, {61, 0, 0, "", "", ""});
  m.thing(128, 128, 90, 1);
  return m.build();
}

class OpenLock : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    copy_from_demo({"strdat.dat"});
    dv::reset_string_table();
    mover_hooks().popup = [](const char*, const char*) { ++g_lock_messages; };
    g_lock_messages = 0;
    set_sound(&sounds_);
    set_effect_world(nullptr);
    ClearItemHandlers();
    ResetItemEffects();
    InstallItemEffects();
    StifleMessages = 1;
  }
  void TearDown() override {
    ClearItemHandlers();
    ResetItemEffects();
    StifleMessages = 0;
    mover_hooks().popup = nullptr;
    set_sound(nullptr);
    ThingsFixture::TearDown();
  }
  // The door sector's ceiling after n frames of the movers.
  static int32_t CeilingAfter(int n) {
    for (int i = 0; i < n; ++i) run_movers();
    return levelSectors[1].ceiling;
  }
  int Rattles() const { return static_cast<int>(std::count(sounds_.played.begin(), sounds_.played.end(), SND_LOCK_REFUSES)); }
  Sounds sounds_;
};

TEST_F(OpenLock, TheSpellOpensAKeyDoorWithoutItsKey) {
  ASSERT_NO_FATAL_FAILURE(enter_things(LockedDoorLevel()));
  place_viewer(200, 128, 64);
  dv::render_shot(200, 128, 64);
  ASSERT_GE(line_in_view, 0);
  // The use key alone: the lock holds.
  use_line_in_view(10000);
  EXPECT_EQ(Rattles(), 1);
  EXPECT_EQ(CeilingAfter(4), 0);
  EXPECT_EQ(fLocksOpen, 0);
  // The spell (row 142) opens it and leaves every other lock as it was.
  const ItemHandler spell = RowHandler(142);
  ASSERT_NE(spell, nullptr);
  EXPECT_EQ(spell(OwnerWord(101, 142), ItemCatalogue[142].argument, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(fLocksOpen, 0);
  EXPECT_EQ(Rattles(), 1);
  EXPECT_GT(CeilingAfter(4), 0);
}

TEST_F(OpenLock, NothingInReachUsesTheSpellUpWithoutEffect) {
  ASSERT_NO_FATAL_FAILURE(enter_things(LockedDoorLevel()));
  place_viewer(20, 128, 192);
  dv::render_shot(20, 128, 192);
  const ItemHandler spell = RowHandler(142);
  ASSERT_NE(spell, nullptr);
  EXPECT_EQ(spell(OwnerWord(101, 142), ItemCatalogue[142].argument, ITEM_USE), ITEM_DONE);
  EXPECT_EQ(CeilingAfter(4), 0);
  EXPECT_EQ(fLocksOpen, 0);
}

}  // namespace

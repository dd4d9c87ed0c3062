// Taking items in an exploring scene and the debug line's reach into the
// items: theft from a guarded castle, a fallen member's body, the names on
// a right click, and INV/USE through ItemsCore.
#include <gtest/gtest.h>

#include "../engine3d/things_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/scene.h"
#include "gamestate/records.h"
#include "gamestate/world.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/inventory_screen.h"
#include "items/item_service.h"
#include "items/pick_up.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/services.h"
#include "platform/timers.h"
#include "testkit/testkit.h"
#include "testkit/service_bases.h"

namespace {

// ---- theft ----

TEST(PickUp, TheftLowersBothRelationsToTwoOnlyWhenTheRulesAllow) {
  struct Case {
    const char* what;
    int site, home;
    int before_sh, before_hs;
    int after_sh, after_hs;
  } cases[] = {
      {"friends become wary both ways", 7, 3, 5, 4, 2, 2},
      {"already at 2 or below: unchanged", 7, 3, 2, 1, 2, 1},
      {"the same realm: nothing", 3, 3, 5, 5, 5, 5},
      {"no site realm (-2): nothing", -2, 3, 5, 5, 5, 5},
      {"realm 15 is never wronged", 15, 3, 5, 5, 5, 5},
      {"a site realm past the columns: one way only", 40, 3, 5, 5, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int s = c.site < 0 ? 7 : c.site, h = c.home;
    const uint8_t keep_sh = RealmStatus[s][h], keep_hs = s < MATRIX_COLUMNS ? RealmStatus[h][s] : 0;
    // A hostile-act mark in the high bits: a lowered relation becomes the
    // whole byte 2, one left alone keeps its mark.
    RealmStatus[s][h] = static_cast<uint8_t>(0x80 | c.before_sh);
    if (s < MATRIX_COLUMNS) RealmStatus[h][s] = static_cast<uint8_t>(0x80 | c.before_hs);
    MarkCastleTheft(c.site, c.home);
    auto expected = [](int before, int after) { return before == after ? 0x80 | after : after; };
    EXPECT_EQ(RealmStatus[s][h], expected(c.before_sh, c.after_sh));
    if (s < MATRIX_COLUMNS) {
      EXPECT_EQ(RealmStatus[h][s], expected(c.before_hs, c.after_hs));
    }
    RealmStatus[s][h] = keep_sh;
    if (s < MATRIX_COLUMNS) RealmStatus[h][s] = keep_hs;
  }
}

// The quest panel's button shows itself pressed and released, each shown
// on the screen for 4 ticks, before the panel closes.
class QuestPanel : public testkit::TempInstall {};
TEST_F(QuestPanel, TheButtonIsShownPressedAndReleasedForFourTicksEach) {
  const int presents = hb().presents();
  const uint32_t start = get_ticks();
  QuestItemPanelButton(static_cast<intptr_t>(34) << 16 | 1, 0);
  EXPECT_EQ(hb().presents() - presents, 2);
  EXPECT_GE(get_ticks() - start, 8u);
}

TEST(PickUp, GuardedCastlesAreKnownByTheirWholeStem) {
  EXPECT_TRUE(IsGuardedCastleScene(GuardedCastleScenes[0]));
  EXPECT_TRUE(IsGuardedCastleScene("SUNKKEEP"));
  EXPECT_FALSE(IsGuardedCastleScene("sunkkee"));
  EXPECT_FALSE(IsGuardedCastleScene("sunkkeep2"));
  EXPECT_FALSE(IsGuardedCastleScene("mossgate"));
  EXPECT_FALSE(IsGuardedCastleScene("demo1"));
  EXPECT_FALSE(IsGuardedCastleScene(nullptr));
  for (const char* s : GuardedCastleScenes) EXPECT_EQ(std::strlen(s), 8u);
}

// Every guarded castle is an adventure site of the world, whose scene the
// demo installation holds: a stem no site has would never be entered.
TEST(PickUp, EachGuardedCastleIsASiteWithASceneFile) {
  EnsureInitialGame();
  const std::string demo = testkit::demo_dir();
  for (const char* castle : GuardedCastleScenes) {
    SCOPED_TRACE(castle);
    int site = -1;
    for (int s = 0; s < SITE_COUNT; ++s)
      if (const char* stem = GameNameText(NAME_STEM_BASE + s); stem && std::strcmp(stem, castle) == 0) site = s;
    EXPECT_GE(site, 0);
    EXPECT_TRUE(std::filesystem::exists(demo + "/scenes/" + castle + ".scn"));
  }
}

// ---- clicks on things ----

std::vector<int> g_opened;
uint8_t g_record[173];
int g_hit_points = 0;

class RecordingItems : public ItemsCore {
 public:
  void ShowInventory(int character) override { g_opened.push_back(character); }
};
class Party : public testkit::AdventuresBase {
 public:
  int PartyMemberHandle(int slot) override { return slot == 1 ? 40 : -1; }
  uint8_t* CharacterRecordBytes(int handle) override { return handle == 0x7F05 ? g_record : nullptr; }
  int CurrentHitPoints(int) override { return g_hit_points; }
};
class Bodies : public testkit::ActorsBase {
 public:
  int AvatarBodyThing(int avatar) override { return avatar == 40 ? 5 : -1; }
  int AvatarCharacter(int avatar) override { return avatar == 40 ? 0x7F05 : -1; }
};

TEST(PickUp, AFallenMembersBodyOpensItsInventoryAndALivingOneNothing) {
  RecordingItems rec;
  Party party;
  Bodies bodies;
  set_items(&rec);
  set_adventures(&party);
  set_actors(&bodies);
  std::vector<ThingRecord> table(MAX_THINGS);
  std::memset(table.data(), 0, sizeof(ThingRecord) * table.size());
  ThingRecord* was = mythings;
  mythings = table.data();
  table[5].kind = 7;  // a figure, no item kind
  ASSERT_EQ(ItemRowOfThing(7), NO_ITEM_ROW);
  g_opened.clear();
  g_hit_points = 3;
  PickUpThing(1, 5);
  EXPECT_TRUE(g_opened.empty());
  g_hit_points = 0;
  PickUpThing(1, 5);
  EXPECT_EQ(g_opened, std::vector<int>{0x7F05});
  PickUpThing(1, 6);  // nobody's body
  PickUpThing(1, -1);
  PickUpThing(1, MAX_THINGS);
  EXPECT_EQ(g_opened.size(), 1u);
  mythings = was;
  reset_services();
}

// A bowl taken in a guarded castle's scene is theft from the realm of the
// site: both relations drop to 2. The same bowl taken in another site's
// scene leaves them alone.
uint8_t g_thief[173];
uint8_t* thief_record(int handle) { return handle == 0x7F0B ? g_thief : nullptr; }
// The leader is the second member (the one the player made current), not
// the first, whose figure has no character: the bowls go to the leader.
class Leader : public testkit::AdventuresBase {
 public:
  int PartyMemberHandle(int slot) override { return slot == 0 ? 40 : slot == 1 ? 41 : -1; }
  int PartyLeaderHandle() override { return 41; }
  int AdventureSiteRealm() override { return 7; }
};
class LeaderAvatar : public testkit::ActorsBase {
 public:
  int AvatarCharacter(int avatar) override { return avatar == 41 ? 0x7F0B : -1; }
};
class CastleTheft : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    hScene = MemAllocHigh(sizeof(SCENE));
    ASSERT_GE(hScene, 0);
    std::memset(static_cast<void*>(current_scene()), 0, sizeof(SCENE));
    current_scene()->kind = SCENE_EXPLORE;
    set_adventures(&leader_);
    set_actors(&avatar_);
    ResetItemPool();
    ClearItemHandlers();
    CharacterAccess a;
    a.record = thief_record;
    SetCharacterAccess(a);
    InitInventory(CharacterInventoryOf(0x7F0B), 0x7F0B, 1011);
    was_ = mythings;
    table_.resize(MAX_THINGS);
    std::memset(static_cast<void*>(table_.data()), 0, sizeof(ThingRecord) * table_.size());
    mythings = table_.data();
    home_ = HomeRealm;
    HomeRealm = 3;
  }
  void TearDown() override {
    HomeRealm = home_;
    mythings = was_;
    SetCharacterAccess({});
    reset_services();
    MemFree(hScene);
    hScene = -1;
    MemShutdown();
    TempInstall::TearDown();
  }
  // Takes a bowl lying within reach in the scene of that name; the two
  // relations of realms 7 and 3 afterwards.
  std::pair<int, int> take_bowl_in(const char* scene) {
    std::snprintf(current_scene()->sceneName, sizeof current_scene()->sceneName, "%s", scene);
    RealmStatus[7][3] = RealmStatus[3][7] = 5;
    table_[5].kind = static_cast<int16_t>(ItemCatalogue[1].thingKind);
    table_[5].distance = 40 << 8;  // 40 map units from the view
    PickUpThing(1, 5);
    return {RealmStatus[7][3], RealmStatus[3][7]};
  }
  Leader leader_;
  LeaderAvatar avatar_;
  std::vector<ThingRecord> table_;
  ThingRecord* was_ = nullptr;
  int home_ = 0;
};

TEST_F(CastleTheft, TakingAnItemInAGuardedCastleIsTheftAndElsewhereNot) {
  ASSERT_EQ(ItemRowOfThing(ItemCatalogue[1].thingKind), 1);
  const uint8_t keep_sh = RealmStatus[7][3], keep_hs = RealmStatus[3][7];
  EXPECT_EQ(take_bowl_in("mossgate"), std::make_pair(5, 5));
  EXPECT_EQ(take_bowl_in("glimhold"), std::make_pair(2, 2));
  // The bowls were taken both times.
  InventoryCursor c = StartCursor(CharacterInventoryOf(0x7F0B));
  ASSERT_TRUE(SeekItem(c, 1));
  EXPECT_EQ(ItemInstanceOf(c.current)->count, 2);
  RealmStatus[7][3] = keep_sh;
  RealmStatus[3][7] = keep_hs;
}

// ---- items lying on a level ----

class Sounds : public testkit::SoundBase {
 public:
  std::vector<int32_t> played;
  int32_t play(int32_t id, int32_t, int32_t) override {
    played.push_back(id);
    return 0;
  }
};

// One room of a level with the leader's inventory to take from and drop
// into.
class LyingItems : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    levelmaker::Maker m;
    m.rect(m.add_sector(levelmaker::SectorDef{}), 0, 0, 1024, 1024);
    m.thing(512, 512, 0, 1);
    enter_things(m.build());
    set_adventures(&leader_);
    set_actors(&avatar_);
    set_sound(&sounds_);
    ResetItemPool();
    ClearItemHandlers();
    CharacterAccess a;
    a.record = thief_record;
    SetCharacterAccess(a);
    inv_ = CharacterInventoryOf(0x7F0B);
    InitInventory(inv_, 0x7F0B, 1011);
  }
  void TearDown() override {
    SetCharacterAccess({});
    reset_services();
    ThingsFixture::TearDown();
  }
  // Lays the inventory's one unit of the row at (x, y): the new thing.
  int drop(int row, int x, int y) {
    AddItem(inv_, row, 1, 0);
    InventoryCursor c = StartCursor(inv_);
    if (!SeekItem(c, row)) return -1;
    if (!DropItemInWorld(c, x, y)) return -1;
    for (int t = thingPeak - 1; t >= 0; --t)
      if (mythings[t].linked() && mythings[t].x == x && mythings[t].y == y) return t;
    return -1;
  }
  // The pack's rows with their counts.
  std::vector<std::pair<int, int>> pack() {
    std::vector<std::pair<int, int>> out;
    InventoryCursor c = StartCursor(inv_);
    for (int i = 0; i < 20 && ItemInstanceOf(c.current); ++i, ItemCursorAdvance(c))
      out.emplace_back(ItemInstanceOf(c.current)->row, ItemInstanceOf(c.current)->count);
    return out;
  }
  Leader leader_;
  LeaderAvatar avatar_;
  Sounds sounds_;
  Inventory* inv_ = nullptr;
};

// The reach is 300 map units from the view; the distance is kept in 1/256
// units. Out of reach a sound plays and the thing stays.
TEST_F(LyingItems, AnItemIsTakenWithinThreeHundredUnits) {
  struct Case {
    int32_t distance;
    bool taken;
  } cases[] = {{0, true},         {300 << 8, true},  {(300 << 8) + 255, true},
               {301 << 8, false}, {400 << 8, false}, {70000 << 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ResetItemPool();
    InitInventory(inv_, 0x7F0B, 1011);
    const int t = drop(1, 300, 300);
    ASSERT_GE(t, 0);
    sounds_.played.clear();
    ASSERT_TRUE(pack().empty());
    mythings[t].distance = c.distance;
    PickUpThing(1, t);
    EXPECT_EQ(mythings[t].linked(), !c.taken);
    using Pack = std::vector<std::pair<int, int>>;
    EXPECT_EQ(pack(), (c.taken ? Pack{{1, 1}} : Pack{}));
    EXPECT_EQ(sounds_.played, std::vector<int32_t>{c.taken ? 9120 : 32361});
    if (!c.taken) {
      unlink_thing(t);
      free_thing(t);
    }
  }
}

// A wand dropped and taken again is the wand it was: the last charge of
// the wand of secret lines, whose own kind has no figure and is shown as
// the full wand, comes back with one charge, not three.
TEST_F(LyingItems, ADroppedWandComesBackWithItsCharges) {
  ASSERT_GE(ItemCatalogue[261].thingKind, TTYPE_ROWS);
  for (int row : {97, 260, 261, 1}) {
    SCOPED_TRACE(row);
    ResetItemPool();
    InitInventory(inv_, 0x7F0B, 1011);
    const int t = drop(row, 200 + row, 400);
    ASSERT_GE(t, 0);
    ASSERT_TRUE(pack().empty());
    mythings[t].distance = 0;
    PickUpThing(1, t);
    EXPECT_EQ(pack(), (std::vector<std::pair<int, int>>{{row, 1}}));
  }
  // The full wand lying where the last charge was taken is a full wand.
  ResetItemPool();
  InitInventory(inv_, 0x7F0B, 1011);
  const int last = drop(261, 600, 600);
  ASSERT_GE(last, 0);
  mythings[last].distance = 0;
  PickUpThing(1, last);
  const int full = add_thing(ItemDisplayKind(97), 600, 700, 0);
  ASSERT_GE(full, 0);
  mythings[full].distance = 0;
  PickUpThing(1, full);
  EXPECT_EQ(pack(), (std::vector<std::pair<int, int>>{{261, 1}, {97, 1}}));
}

// Drop lays the chosen object at the body the view follows: the combat
// camera's subject, else the leader's body the viewer walks in; a field
// battle has neither and keeps the item.
TEST_F(LyingItems, DropLaysTheItemAtTheBodyTheViewFollows) {
  const int leader = add_thing(0, 700, 300, 0);
  const int subject = add_thing(0, 300, 700, 0);
  ASSERT_GE(leader, 0);
  ASSERT_GE(subject, 0);
  struct Case {
    const char* what;
    int focus;  // -1 none
    bool battle;
    int x, y;  // where the potion lies; 0 kept
  } cases[] = {{"exploring", -1, false, 700, 300}, {"combat", subject, false, 300, 700}, {"battle", -1, true, 0, 0}};
  auto* const battle_was = ItemsFieldBattleRunning;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetItemPool();
    InitInventory(inv_, 0x7F0B, 1011);
    AddItem(inv_, 60, 1, 0);
    InventoryPanel.character = 0x7F0B;
    InventoryPanel.tab = ITEM_MAGIC;  // the potion
    InventoryPanel.selectedRow = 0;
    InventoryGiveMode = 0;
    iMouseButton = 1;
    viewer.body.thing = leader;
    if (c.focus >= 0)
      set_view_focus_thing(c.focus);
    else
      clear_view_focus_thing();
    ItemsFieldBattleRunning = c.battle ? +[] { return 1; } : +[] { return 0; };
    InventoryDropButton(MENU_INVENTORY << 16 | 12, 0);
    int lying = -1;
    for (int t = 0; t < thingPeak; ++t)
      if (t != leader && t != subject && mythings[t].linked()) lying = t;
    if (c.x) {
      ASSERT_GE(lying, 0);
      EXPECT_EQ(mythings[lying].x, c.x);
      EXPECT_EQ(mythings[lying].y, c.y);
      EXPECT_TRUE(pack().empty());
      unlink_thing(lying);
      free_thing(lying);
    } else {
      EXPECT_EQ(lying, -1);
      EXPECT_EQ(pack(), (std::vector<std::pair<int, int>>{{60, 1}}));
    }
  }
  ItemsFieldBattleRunning = battle_was;
  clear_view_focus_thing();
}

// ---- the debug line ----

std::vector<std::string> g_uses;
uint32_t Recording(uint32_t key, int32_t argument, int32_t message) {
  g_uses.push_back(std::to_string(key & 0xFFFF) + " " + std::to_string(key >> 16) + " " + std::to_string(argument) +
                   " " + std::to_string(message) + " " + std::to_string(StifleMessages));
  return ITEM_DONE;
}

uint8_t g_owner_record[173];
uint8_t* access_record(int handle) { return handle == 0x7F09 ? g_owner_record : nullptr; }

TEST(DebugLine, InvAndUseReachTheOwnersInventoryAndTheRowsHandler) {
  ResetItemPool();
  ClearItemHandlers();
  CharacterAccess a;
  a.record = access_record;
  SetCharacterAccess(a);
  ItemsCore& core = items_core();
  Inventory* inv = CharacterInventoryOf(0x7F09);
  ASSERT_NE(inv, nullptr);
  InitInventory(inv, 0x7F09, 1009);
  core.SetInventoryOwner(-1);  // no inventory screen open
  EXPECT_EQ(core.InventoryOwner(), -1);
  for (int row : {0, 1, 263}) EXPECT_TRUE(core.CatalogueRowExists(row)) << row;
  for (int row : {-1, 264, 70000}) EXPECT_FALSE(core.CatalogueRowExists(row)) << row;
  // INV: added with the messages stifled; a count out of range is clamped.
  SetItemHandler(ItemCatalogue[64].handlerName, Recording);
  g_uses.clear();
  EXPECT_EQ(core.AddCatalogueItem(0x7F09, 64, 2) & ADD_TAKEN, ADD_TAKEN);
  ASSERT_EQ(g_uses.size(), 1u);
  EXPECT_EQ(g_uses[0], "32521 64 " + std::to_string(ItemCatalogue[64].argument) + " 3 1");
  EXPECT_EQ(StifleMessages, 0);
  EXPECT_EQ(core.AddCatalogueItem(0x7F09, 64, -5) & ADD_STACKED, ADD_STACKED);
  InventoryCursor c = StartCursor(inv);
  ASSERT_TRUE(SeekItem(c, 64));
  EXPECT_EQ(ItemInstanceOf(c.current)->count, 2);  // -5 added nothing, and was never stored
  EXPECT_EQ(core.AddCatalogueItem(0x7F0A, 64, 1), 0);  // no such character
  // USE: the row's handler with the owner and the row's argument.
  g_uses.clear();
  core.UseCatalogueRow(64, 0x7F09);
  core.UseCatalogueRow(264, 0x7F09);
  core.UseCatalogueRow(1, 0x7F09);  // no handler: nothing
  ASSERT_EQ(g_uses.size(), 1u);
  EXPECT_EQ(g_uses[0], "32521 64 " + std::to_string(ItemCatalogue[64].argument) + " 1 0");
  core.SetInventoryOwner(0x7F09);
  EXPECT_EQ(core.InventoryOwner(), 0x7F09);
  core.CloseInventory(0x7F09);
  EXPECT_EQ(core.InventoryOwner(), -1);
  ClearItemHandlers();
  SetCharacterAccess({});
}

}  // namespace

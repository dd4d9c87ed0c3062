// The adventure's flow over the initial game: the site choice's lists,
// ticks, scrolls and start, the launch's scene request and the party's
// chain, the end with its treasure, experience, treasury and reports, the
// site keys' rewards in regard, and the party's units brought back in line.
// Characters, sounds and avatars are stood in for.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "actors/avatars.h"
#include "adventure/adventure_flow.h"
#include "adventure/party.h"
#include "adventure/scenarios.h"
#include "domain/domain_phases.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "frontend/menu_table.h"
#include "domain/site_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "items/inventory.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "platform/services/domain_screen.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/realm.h"
#include "platform/services/services.h"
#include "platform/services/sound.h"
#include "testkit/testkit.h"
#include "ui/regions.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/text.h"
#include "testkit/service_bases.h"

namespace {

using adventure::SiteChoice;

class RecordingSound : public testkit::SoundBase {
 public:
  std::vector<int> played;
  int waited = 0;
  int32_t play(int32_t id, int32_t, int32_t) override {
    played.push_back(id);
    return 1;
  }
  void wait_ticks(int ticks) override {
    waited += ticks;
    SoundBase::wait_ticks(ticks);
  }
};

// Characters as plain records by handle; experience gains recorded.
class FakeCharacters : public testkit::AdventuresBase {
 public:
  std::map<int, std::array<uint8_t, 173>> records;
  std::map<int, int32_t> gained;
  int add(int handle, int hp, int cls, int32_t gold) {
    std::array<uint8_t, 173> r{};
    r[72] = static_cast<uint8_t>(hp);
    r[79] = 20;
    r[95] = static_cast<uint8_t>(cls);
    r[101] = 255;
    for (int i = 0; i < 4; ++i) r[110 + i] = static_cast<uint8_t>((gold >> (8 * i)) & 0xFF);
    records[handle] = r;
    InitInventory(RecordInventory(records[handle].data()), handle, 1000 + handle);
    return handle;
  }
  uint8_t* CharacterRecordBytes(int h) override {
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second.data();
  }
  void GainExperience(int c, int32_t points, bool) override { gained[c] += points; }
  // Whether the party carries the quest item: the party's own answer.
  int PartyCarriesThing(int kind) override { return ::PartyCarriesThing(kind) || kind == carried_kind; }
  int carried_kind = -1;
  int32_t gold(int h) {
    const uint8_t* r = records[h].data();
    return r[110] | r[111] << 8 | r[112] << 16 | r[113] << 24;
  }
};

std::map<int, std::unique_ptr<AvatarRecord>> g_avatars;
AvatarRecord* fake_avatar(int h) {
  auto it = g_avatars.find(h);
  return it == g_avatars.end() ? nullptr : it->second.get();
}

class AdventureFlowTest : public testkit::TempInstall {
 protected:
  RecordingSound snd;
  FakeCharacters chars;
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"graphics/default.col", "graphics/DAGGER.pcx", "strdat.dat"});
    reset_services();
    set_sound(&snd);
    dv::reset_domain_turn_state();
    LoadInitialGame();
    ResetSavedTurnWords();
    cntModalMenus = 0;
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
    ResetMenus();
    ResetPanels();
    del_all_regions();
    ResetItemPool();
    g_avatars.clear();
    trail_world().avatar = fake_avatar;
    FreePartyTrail();
    SceneRequest.loadPending = 0;
  }
  void TearDown() override {
    FreePartyTrail();
    reset_trail_world();
    reset_services();
    g_avatars.clear();
    dv::reset_domain_turn_state();
    cntModalMenus = 0;
    TempInstall::TearDown();
  }
  // A member of the party: avatar h with character h in the given state.
  void member(int slot, int h, uint8_t state = AS_MOVING) {
    auto a = std::make_unique<AvatarRecord>();
    a->handle = static_cast<int16_t>(h);
    a->character = static_cast<int16_t>(h);
    a->state = state;
    a->thing = -1;
    g_avatars[h] = std::move(a);
    g_party.members[slot] = static_cast<int16_t>(h);
  }
  // The home realm with its ruler leading a unit, and n other leaders of
  // the realm, each leading a unit of its own.
  int home() {
    for (int r = 1; r < REALM_COUNT; ++r) {
      const int g = static_cast<int>(realm[r].regent());
      if (realm[r].in_play() && g > 0 && LiveUnit(regents[g].led_unit)) {
        HomeRealm = static_cast<int8_t>(r);
        ActingRegent = g;
        return r;
      }
    }
    return 0;
  }
};

// ---- the candidates ----

TEST_F(AdventureFlowTest, CandidatesAreTheActingLeaderThenTheRealmsOtherLeadersNeverRowZero) {
  const int r = home();
  ASSERT_GT(r, 0);
  const int ruler = static_cast<int>(realm[r].regent());
  SiteChoice.partyRegent = static_cast<int16_t>(ruler);
  adventure::ListPartyCandidates();
  ASSERT_GE(SiteChoice.candidateCount, 1);
  EXPECT_EQ(SiteChoice.candidates[0], ruler);
  for (int i = 0; i < SiteChoice.candidateCount; ++i) {
    const int g = SiteChoice.candidates[i];
    EXPECT_GT(g, 0) << "row 0 is no regent";
    const int u = regents[g].led_unit;
    ASSERT_TRUE(LiveUnit(u));
    EXPECT_EQ(static_cast<int>(units[u].Realm()), r) << "only the home realm's leaders";
  }
  // A regent who leads no unit brings nobody of his own (no regent without
  // a unit is listed for him).
  int idle = 0;
  for (int g = 1; g <= LAST_REGENT && !idle; ++g)
    if (regents[g].led_unit <= 0) idle = g;
  ASSERT_GT(idle, 0);
  SiteChoice.partyRegent = static_cast<int16_t>(idle);
  adventure::ListPartyCandidates();
  for (int i = 0; i < SiteChoice.candidateCount; ++i) EXPECT_GT(+regents[SiteChoice.candidates[i]].led_unit, 0);
}

// ---- the screen ----

TEST_F(AdventureFlowTest, TheScreenListsOfferedSitesKeepsTheFirstCandidateAndRefusesAFifthTick) {
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s < 9 ? 1 : 0;
  adventure::OpenAdventureSiteSelect();
  EXPECT_TRUE(IsPanelOpen(adventure::MENU_SITE_CHOICE));
  EXPECT_EQ(SiteChoice.siteCount, 9);
  EXPECT_EQ(SiteChoice.ticked[0], 1) << "the first candidate starts ticked";
  // Nine sites: the down arrow scrolls once, the highlight follows. The
  // arrow is shown pressed for one wait and scrolls as soon as it is up.
  iMouseButton = 1;
  snd.waited = 0;
  adventure::AdventureSiteScroll((58 << 16) | 2002, 2);
  EXPECT_EQ(snd.waited, 4);
  EXPECT_FALSE(IsItemPressed(adventure::MENU_SITE_CHOICE, 2002));
  EXPECT_EQ(SiteChoice.siteScroll, 1);
  EXPECT_EQ(SiteChoice.highlightedSite, 1);
  adventure::AdventureSiteScroll((58 << 16) | 2002, 2);
  EXPECT_EQ(SiteChoice.siteScroll, 1) << "no further than the last row";
  // The first candidate cannot be unticked.
  snd.played.clear();
  adventure::ToggleCandidate(0, 0);
  EXPECT_EQ(SiteChoice.ticked[0], 1);
  EXPECT_EQ(snd.played, std::vector<int>{adventure::SOUND_REFUSED});
  // Stand in eight living candidates: ticks stop at four.
  FakeCharacters living;
  set_adventures(&living);
  for (int i = 1; i < 8; ++i) SiteChoice.candidates[i] = static_cast<int16_t>(i + 1);
  SiteChoice.candidateCount = 8;
  // The characters load by id; a handle above 0 with living hit points.
  struct Loader : FakeCharacters {
    int LoadStats(int32_t id, int) override { return add(id, 5, 0, 0); }
  } loader;
  set_adventures(&loader);
  snd.played.clear();
  for (int k = 1; k < 8; ++k) adventure::ToggleCandidate(k, 0);
  int ticked = 0;
  for (int i = 0; i < adventure::CANDIDATE_ROWS; ++i) ticked += SiteChoice.ticked[i] != 0;
  EXPECT_EQ(ticked, 4);
  EXPECT_EQ(snd.played.size(), 4u) << "each tick beyond four refused";
  // A candidate with no hit points left is ticked like any other (its box
  // is not drawn, the region is there).
  adventure::ToggleCandidate(1, 0);  // untick one
  struct DeadLoader : FakeCharacters {
    int LoadStats(int32_t id, int) override { return add(id, 0, 0, 0); }
  } dead;
  set_adventures(&dead);
  snd.played.clear();
  adventure::ToggleCandidate(1, 0);
  EXPECT_EQ(SiteChoice.ticked[1], 1);
  EXPECT_TRUE(snd.played.empty());
  set_adventures(nullptr);
  iMouseButton = 0;
  ClosePanel(adventure::MENU_SITE_CHOICE);
}

// What the choosing screens open: the inventory screen, prepared for the
// adventure, and the statistics card.
struct OpenedInventories : testkit::ItemsBase {
  std::vector<int> shown;
  int prep = 0;
  void ShowInventory(int character) override { shown.push_back(character * 10 + prep); }
  void SetInventoryPrepMode(int on) override { prep = on; }
};
struct Cards : testkit::DomainScreenBase {
  std::vector<int> cards;
  void ShowStatCard(int character, int) override { cards.push_back(character); }
  void ShowStatCardOfHandle(int character, int, int) override { cards.push_back(character); }
};

TEST_F(AdventureFlowTest, ACandidateOpensItsPreparedInventoryOnALeftClickItsCardOnARight) {
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s < 2 ? 1 : 0;
  struct Loader : FakeCharacters {
    int LoadStats(int32_t id, int) override { return add(id % 100, 5, 0, 0); }
  } loader;
  set_adventures(&loader);
  OpenedInventories items;
  set_items(&items);
  Cards cards;
  set_domain_screen(&cards);
  adventure::OpenAdventureSiteSelect();
  ASSERT_GE(SiteChoice.candidateCount, 1);
  const int id = regents[SiteChoice.candidates[0]].character_id;
  iMouseButton = 1;
  adventure::AdventureSiteRowClicked((58 << 16) | 509, 0);
  EXPECT_EQ(items.shown, std::vector<int>{(id % 100) * 10 + 1});
  EXPECT_TRUE(cards.cards.empty());
  iMouseButton = 2;
  adventure::AdventureSiteRowClicked((58 << 16) | 509, 0);
  EXPECT_EQ(cards.cards, std::vector<int>{id});
  EXPECT_EQ(items.shown.size(), 1u);
  iMouseButton = 0;
  ClosePanel(adventure::MENU_SITE_CHOICE);
  set_domain_screen(nullptr);
  set_items(nullptr);
  set_adventures(nullptr);
}

TEST_F(AdventureFlowTest, AScenarioMemberOpensItsPreparedInventoryOnALeftClickItsCardOnARight) {
  OpenedInventories items;
  set_items(&items);
  Cards cards;
  set_domain_screen(&cards);
  adventure::ScenarioParty[2].row = 10;
  adventure::ScenarioParty[2].handle = 77;
  iMouseButton = 1;
  adventure::ScenarioRowClicked((45 << 16) | 511, 0);
  EXPECT_EQ(items.shown, std::vector<int>{771});
  EXPECT_TRUE(cards.cards.empty());
  iMouseButton = 2;
  adventure::ScenarioRowClicked((45 << 16) | 511, 0);
  EXPECT_EQ(cards.cards, std::vector<int>{static_cast<int>(regents[10].character_id)});
  EXPECT_EQ(items.shown.size(), 1u);
  iMouseButton = 0;
  adventure::ScenarioParty[2] = {};
  set_domain_screen(nullptr);
  set_items(nullptr);
}

// Closing the report of an adventure taken as the player's action in a
// network game ends that action: the action turn moves on, the adventure
// action is recorded as the home regent's, and the request is cleared.
TEST_F(AdventureFlowTest, InANetworkGameClosingTheReportEndsThePlayersAction) {
  home();
  struct Net : testkit::NetSessionBase {
    bool IsMultiPlayerGame() override { return true; }
    bool OwnRequestPending() override { return pending; }
    void ClearRequest() override {
      ++cleared;
      pending = false;
    }
    void SendAdventureEnd() override { ++ends; }
    bool pending = true;
    int cleared = 0, ends = 0;
  } net;
  struct Actions : testkit::RealmBase {
    int advanced = 0;
    void AdvanceActionTurn() override { ++advanced; }
  } actions;
  set_net_session(&net);
  set_realm_actions(&actions);
  set_adventures(&chars);
  chars.add(1, 10, 0, 0);
  member(0, 1);
  ActingCharacterState = 1;
  ActingRegent = 0;
  adventure::EndAdventure(0);
  EXPECT_EQ(net.ends, 1);
  ASSERT_TRUE(IsMenuOpen(adventure::MENU_DEFEAT));  // no quest item: a defeat
  adventure::CloseDefeatReport((static_cast<intptr_t>(adventure::MENU_DEFEAT) << 16) | 1, 0);
  EXPECT_EQ(actions.advanced, 1);
  EXPECT_EQ(ActingCharacterState, 2);
  EXPECT_EQ(ActingRegent, static_cast<int32_t>(realm[HomeRealm].regent()));
  EXPECT_EQ(net.cleared, 1);
  // Without a pending request of this player nothing of it happens.
  ActingCharacterState = 1;
  adventure::EndAdventure(0);
  EXPECT_EQ(net.ends, 1);
  adventure::CloseDefeatReport((static_cast<intptr_t>(adventure::MENU_DEFEAT) << 16) | 1, 0);
  EXPECT_EQ(actions.advanced, 1);
  EXPECT_EQ(ActingCharacterState, 1);
  ActingCharacterState = 0;
  set_realm_actions(nullptr);
  set_net_session(nullptr);
  set_adventures(nullptr);
}

TEST_F(AdventureFlowTest, WithoutOfferedSitesTheStartButtonIsGreyAndStartMovesNobody) {
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = 0;
  adventure::OpenAdventureSiteSelect();
  EXPECT_EQ(SiteChoice.siteCount, 0);
  int colour = 0;
  GetItemTextColour(adventure::MENU_SITE_CHOICE, 529, &colour);
  EXPECT_EQ(colour, 16);
  const int turn = ActionTurn;
  const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(units), reinterpret_cast<uint8_t*>(units) + sizeof units);
  adventure::LaunchAdventure((58 << 16) | 529, 0);
  EXPECT_EQ(ActionTurn, turn);
  EXPECT_EQ(std::memcmp(before.data(), units, sizeof units), 0);
  ClosePanel(adventure::MENU_SITE_CHOICE);
}

TEST_F(AdventureFlowTest, ASiteWithoutItsSceneFileIsRefusedBeforeAnyUnitMoves) {
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s == 4 ? 1 : 0;
  adventure::OpenAdventureSiteSelect();
  ASSERT_EQ(SiteChoice.siteCount, 1);
  const int turn = ActionTurn;
  const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(units), reinterpret_cast<uint8_t*>(units) + sizeof units);
  iMouseButton = 1;
  adventure::LaunchAdventure((58 << 16) | 529, 0);
  iMouseButton = 0;
  EXPECT_EQ(ActionTurn, turn);
  EXPECT_EQ(std::memcmp(before.data(), units, sizeof units), 0);
  EXPECT_EQ(SceneRequest.loadPending, 0);
  ClosePanel(adventure::MENU_SITE_CHOICE);
}

TEST_F(AdventureFlowTest, StartChainsTheTickedLeadersAndRequestsTheSitesExploringScene) {
  const int r = home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s == 4 ? 1 : 0;
  std::filesystem::create_directories(path("scenes"));
  testkit::write_file(path("scenes/saltcave.scn"), "[Version]\n1.2\n");
  adventure::OpenAdventureSiteSelect();
  ASSERT_GE(SiteChoice.candidateCount, 2) << "the demo's home realm has two leaders";
  SiteChoice.ticked[1] = 1;
  const int u0 = regents[SiteChoice.candidates[0]].led_unit, u1 = regents[SiteChoice.candidates[1]].led_unit;
  const int p0 = static_cast<int>(units[StackHead(u0)].province());
  const int turn = ActionTurn;
  iMouseButton = 1;
  adventure::LaunchAdventure((58 << 16) | 529, 0);
  iMouseButton = 0;
  EXPECT_EQ(ActionTurn, turn + 1);
  EXPECT_FALSE(IsPanelOpen(adventure::MENU_SITE_CHOICE));
  EXPECT_EQ(SceneRequest.loadPending, 1);
  EXPECT_STREQ(SceneRequest.name, "saltcave");
  EXPECT_EQ(SceneRequest.kind, SCENE_EXPLORE);
  EXPECT_EQ(SceneRequest.firstStack, u0);
  EXPECT_EQ(AdventureLaunch.homeArmy, u0);
  EXPECT_EQ(AdventureLaunch.bPartyRealm, r);
  EXPECT_EQ(AdventureLaunch.chosenSite, 4);
  EXPECT_EQ(+units[u0].NextUnit, u1);
  EXPECT_EQ(units[u0].not_head(), 0u);
  EXPECT_EQ(units[u1].not_head(), 1u);
  EXPECT_EQ(+units[u1].NextUnit, -1);
  EXPECT_EQ(static_cast<int>(units[u0].province()), p0);
  SceneRequest.loadPending = 0;
}

// The game icon is opened again over the screen, so that it stays on the
// realm map after the return.
// The list is a panel over a region layer of its own, the map under it
// held by one modal menu; the return closes both and lets the map go.
TEST_F(AdventureFlowTest, TheGameIconOutlivesTheSiteChoice) {
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s == 4 ? 1 : 0;
  OpenMenu(7);
  const int32_t layer = iRegionLayer;
  adventure::OpenAdventureSiteSelect();
  EXPECT_TRUE(IsMenuOpen(7));
  EXPECT_TRUE(IsPanelOpen(adventure::MENU_SITE_CHOICE));
  EXPECT_FALSE(IsMenuOpen(adventure::MENU_SITE_CHOICE));
  EXPECT_EQ(iRegionLayer, layer + 1);
  EXPECT_EQ(cntModalMenus, 1);
  iMouseButton = 1;
  adventure::LeaveAdventureSiteSelect((58 << 16) | 528, 0);
  iMouseButton = 0;
  EXPECT_FALSE(IsPanelOpen(adventure::MENU_SITE_CHOICE));
  EXPECT_EQ(iRegionLayer, layer);
  EXPECT_EQ(cntModalMenus, 0);
  EXPECT_TRUE(IsMenuOpen(7));
}

// The realm map's left column is switched off while the list is open; the
// return gives each button the state it had, not all of them on.
TEST_F(AdventureFlowTest, TheReturnGivesTheMapsLeftColumnItsStatesBack) {
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s == 4 ? 1 : 0;
  auto nothing = [](intptr_t, intptr_t) -> intptr_t { return 0; };
  for (int id = 1001; id <= 1007; ++id) add_region(0, 20 * (id - 1000), 40, 16, 0, nothing, 0, 0, id, -1);
  enable_regions(1002, 0);
  enable_regions(1006, 0);
  EnterAdventureSiteList();
  adventure::OpenAdventureSiteSelect();
  iMouseButton = 1;
  adventure::LeaveAdventureSiteSelect((58 << 16) | 528, 0);
  iMouseButton = 0;
  for (int id = 1001; id <= 1007; ++id) EXPECT_EQ(regions_enabled(id), id == 1002 || id == 1006 ? 0 : 1) << id;
  del_regions(nothing, -1);
}

// The items' pick-up asks the flow for the site's realm (castle theft, the
// quest panel's seat) and tells it the quest item was taken: the site
// chosen at the launch goes out of play, or in the scenario mode the
// scenario is won and the sites stay as they are.
TEST_F(AdventureFlowTest, TheQuestItemTakenEndsTheLaunchedSitesOfferOrWinsTheScenario) {
  AdventureFlow& flow = adventure_flow();
  const int32_t game_type = iGameType;
  AdventureLaunch = AdventureLaunchRecord{};
  EXPECT_EQ(flow.AdventureSiteRealm(), -2) << "no site launched";
  flow.QuestItemTaken();  // nothing launched: no site changes
  for (int s = 0; s < SITE_COUNT; ++s) EXPECT_NE(+AdventureSiteTable[s].state, -1) << s;

  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = 1;
  ASSERT_TRUE(adventure::RequestSiteScene(0, 3, 12, 2, 7));
  SceneRequest.loadPending = 0;
  EXPECT_EQ(flow.AdventureSiteRealm(), 12);
  iGameType = 2;
  adventure::ScenarioWon = 0;
  flow.QuestItemTaken();
  EXPECT_EQ(adventure::ScenarioWon, 1);
  EXPECT_EQ(+AdventureSiteTable[3].state, 1) << "a scenario leaves the sites alone";
  adventure::ScenarioWon = 0;
  iGameType = 0;
  flow.QuestItemTaken();
  for (int s = 0; s < SITE_COUNT; ++s) EXPECT_EQ(+AdventureSiteTable[s].state, s == 3 ? -1 : 1) << s;
  EXPECT_EQ(adventure::ScenarioWon, 0);
  iGameType = game_type;
  AdventureLaunch = AdventureLaunchRecord{};
}

// ---- the end ----

TEST_F(AdventureFlowTest, TreasureIsSharedRoguesTwiceAndTheRealmPaidInTenths) {
  home();
  set_adventures(&chars);
  set_quest_thing_type(387);
  chars.add(1, 10, 6, 300);  // a rogue carrying the gold
  chars.add(2, 10, 0, 0);
  AddItemSilently(RecordInventory(chars.records[2].data()), 10, 10);  // items worth 100
  member(0, 1);
  member(1, 2);
  realm[HomeRealm].treasury = 50;
  AdventureLaunch.lSiteTier = 3;
  adventure::EndAdventure(0);
  EXPECT_EQ(lAdventureTreasure, 400);
  EXPECT_EQ(lTreasureItems, 100);
  EXPECT_EQ(chars.gained[1], 400);
  EXPECT_EQ(chars.gained[2], 200);
  EXPECT_EQ(chars.gold(1), 0);
  EXPECT_EQ(realm[HomeRealm].treasury, 52);
  EXPECT_TRUE(IsMenuOpen(adventure::MENU_DEFEAT)) << "without the quest item";
  CloseMenu(adventure::MENU_DEFEAT);
}

TEST_F(AdventureFlowTest, AVictoryAtATierThreeSiteGivesEachOfThreeSurvivorsTenThousandMore) {
  home();
  set_adventures(&chars);
  set_quest_thing_type(387);
  chars.carried_kind = 387;
  for (int h = 1; h <= 3; ++h) chars.add(h, 10, 0, 0);
  for (int h = 1; h <= 3; ++h) member(h - 1, h);
  AdventureLaunch.lSiteTier = 3;
  adventure::EndAdventure(0);
  for (int h = 1; h <= 3; ++h) EXPECT_EQ(chars.gained[h], 10000);
  EXPECT_TRUE(IsMenuOpen(adventure::MENU_VICTORY));
  CloseMenu(adventure::MENU_VICTORY);
}

TEST_F(AdventureFlowTest, TheQuestItemCountsOnlyWithAMemberStillInAction) {
  set_adventures(&chars);
  const int row = 16;  // the plain key
  const int kind = ItemCatalogue[row].thingKind;
  if (ItemRowOfThing(kind) != row) GTEST_SKIP() << "the key's thing kind is no item of the catalogue yet";
  chars.add(1, 10, 0, 0);
  chars.add(2, 10, 0, 0);
  AddItemSilently(RecordInventory(chars.records[2].data()), row, 1);
  member(0, 1);
  member(1, 2, AS_DEAD);
  EXPECT_EQ(PartyCarriesThing(kind), 0) << "the fallen carry nothing";
  g_avatars[2]->state = AS_MOVING;
  EXPECT_EQ(PartyCarriesThing(kind), 1);
}

TEST_F(AdventureFlowTest, APartyAllFallenIsADefeatWithoutTreasureOrExperience) {
  home();
  set_adventures(&chars);
  chars.add(1, 0, 0, 500);
  chars.add(2, 0, 6, 0);
  member(0, 1, AS_DEAD);
  member(2, 2, AS_PAUSED);
  g_avatars[2]->savedState = AS_DISABLED;
  realm[HomeRealm].treasury = 50;
  adventure::EndAdventure(0);
  EXPECT_EQ(lAdventureTreasure, 0);
  EXPECT_EQ(lTreasureItems, 0);
  EXPECT_TRUE(chars.gained.empty());
  EXPECT_EQ(realm[HomeRealm].treasury, 50);
  EXPECT_EQ(chars.gold(1), 500) << "the fallen keep their gold when nobody carries it home";
  EXPECT_TRUE(IsMenuOpen(adventure::MENU_DEFEAT));
  CloseMenu(adventure::MENU_DEFEAT);
}

TEST_F(AdventureFlowTest, TheRegentFallingMakesItADefeatEvenWithTheQuestItem) {
  home();
  set_adventures(&chars);
  set_quest_thing_type(387);
  const int g = static_cast<int>(realm[HomeRealm].regent());
  ASSERT_LT(g, 93);
  const int regent_handle = 0x7F00 + g;
  chars.add(regent_handle, 0, 0, 0);
  chars.add(2, 10, 0, 0);
  chars.carried_kind = 387;
  member(0, regent_handle, AS_DEAD);
  member(1, 2);
  adventure::EndAdventure(0);
  EXPECT_TRUE(IsMenuOpen(adventure::MENU_DEFEAT));
  EXPECT_FALSE(IsMenuOpen(adventure::MENU_VICTORY));
  EXPECT_EQ(chars.gained[2], 0) << "treasure 0, and no victory bonus";
  CloseMenu(adventure::MENU_DEFEAT);
  // In a network game the player then leaves the game without the notice
  // of a game that ended under him.
  struct Net : testkit::NetSessionBase {
    bool IsMultiPlayerGame() override { return true; }
    void Finalize() override { ++finalized; }
    void StopNetworkGame() override { ++stopped; }
    int finalized = 0, stopped = 0;
  } net;
  set_net_session(&net);
  adventure::EndAdventure(0);
  set_net_session(nullptr);
  EXPECT_EQ(net.stopped, 1);
  EXPECT_EQ(net.finalized, 0);
  CloseMenu(adventure::MENU_DEFEAT);
}

// The report's closing lines follow whenever a member came back, one
// without a character of its own too: its line is not listed, but the party
// did not all fall.
TEST_F(AdventureFlowTest, TheReportClosesWithItsLinesWhenAMemberWithoutACharacterLives) {
  testkit::run("cp -r '" + testkit::demo_dir() + "/fonts' '" + path("") + "'");
  dv::set_picture_loader(nullptr);
  install_picture_type();
  dv::reset_text_state();
  std::vector<uint8_t> texts;
  ASSERT_TRUE(dv::build_strdat({{2282, "%s has fallen."},
                                {2283, "May they rest."},
                                {2284, "The others return home."},
                                {2285, "Their deeds are remembered."}},
                               "report", texts));
  testkit::write_file(path("strdat.dat"), texts);
  CloseCachedFiles();
  InitFileCache();
  dv::reset_string_table();
  MemInit(4098, 3072, 14000, 0);
  set_adventures(&chars);
  chars.add(2, 0, 0, 0);
  member(0, 7);  // alive, no character record
  member(1, 2, AS_DEAD);
  home();
  adventure::EndAdventure(0);
  ASSERT_TRUE(IsMenuOpen(adventure::MENU_DEFEAT));
  EXPECT_EQ(lAdventureTreasure, 0);
  int x = 0, y = 0;
  ASSERT_EQ(GetItemPos(adventure::MENU_DEFEAT, 0, &x, &y), 0);
  auto inked = [](int left, int top, int right, int bottom) {
    int n = 0;
    for (int row = top; row < bottom; ++row)
      for (int col = left; col < right; ++col) n += BackBuffer[row * SCREEN_W + col] != 0;
    return n;
  };
  std::fill(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H, uint8_t{0});
  adventure::DefeatReportPaint(adventure::MENU_DEFEAT << 16, 0);
  EXPECT_GT(inked(x + 27, y + 150, x + 330, y + 180), 20) << "the fallen member's lines";
  EXPECT_GT(inked(x + 27, y + 180, x + 330, y + 210), 20) << "the closing lines";
  // With nobody alive the report ends after the fallen.
  g_avatars[7]->state = AS_DEAD;
  std::fill(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H, uint8_t{0});
  adventure::DefeatReportPaint(adventure::MENU_DEFEAT << 16, 0);
  EXPECT_EQ(inked(x + 27, y + 180, x + 330, y + 210), 0);
  CloseMenu(adventure::MENU_DEFEAT);
  dv::reset_string_table();
  dv::reset_text_state();
  MemShutdown();
}

TEST_F(AdventureFlowTest, TheTreasuryIsKeptWithinItsWordAndOnlyForARealmOfTheMap) {
  home();
  set_adventures(&chars);
  chars.add(1, 10, 0, 2000000);
  member(0, 1);
  realm[HomeRealm].treasury = 65000;
  adventure::EndAdventure(0);
  EXPECT_EQ(realm[HomeRealm].treasury, 65535);
  CloseMenu(adventure::MENU_DEFEAT);
  // No home realm (the scenario mode): nobody is paid, nothing breaks.
  HomeRealm = 0;
  chars.add(1, 10, 0, 1000);
  adventure::EndAdventure(0);
  EXPECT_EQ(lAdventureTreasure, 1000);
  CloseMenu(adventure::MENU_DEFEAT);
}

TEST_F(AdventureFlowTest, SiteKeysChangeRegardWithinZeroTo150) {
  struct Case {
    int key, realm, before, after;
    int status_to, status_from;  // relation levels between realm and the party's realm
  };
  const int party = 3;
  const Case cases[] = {
      {16, 34, 140, 150, 1, 1},  // +25, held at 150
      {5, 20, 10, 25, 1, 1},     // +15
      {12, 4, 30, 0, 1, 1},      // -35, held at 0
      {12, 30, 80, 80, 5, 5},    // allied both ways: no loss
      {12, 30, 80, 80, 5, 1},    // allied one way: no loss (not allied is below 5 both ways)
      {12, 30, 80, 45, 4, 4},    // below 5 both ways: the loss
      {56, 15, 20, 30, 1, 1},    // the demo's key 56: +10
      {99, 20, 10, 10, 1, 1},    // no reward for another key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " realm " << c.realm);
    RealmReaction[c.realm][party] = static_cast<uint8_t>(c.before);
    RealmReaction[party][c.realm] = static_cast<uint8_t>(c.before);
    RealmStatus[c.realm][party] = static_cast<uint8_t>(c.status_to);
    RealmStatus[party][c.realm] = static_cast<uint8_t>(c.status_from);
    adventure::ApplySiteKeyRewards(c.key, party);
    EXPECT_EQ(RealmReaction[c.realm][party], c.after);
    EXPECT_EQ(RealmReaction[party][c.realm], c.after) << "published both ways";
  }
  // Key 56 raises realm 36's regard one way (the matrix has 35 columns).
  RealmReaction[36][party] = 100;
  adventure::ApplySiteKeyRewards(56, party);
  EXPECT_EQ(RealmReaction[36][party], 125);
}

// ---- the units ----

// The realm map's avatar table of the figures, stood in for.
class FakeMap : public testkit::DomainScreenBase {
 public:
  std::map<int, int> avatars;
  int UnitAvatar(int unit) override { return avatars.count(unit) ? avatars[unit] : -1; }
  void SetUnitAvatar(int unit, int avatar) override {
    if (avatar < 0)
      avatars.erase(unit);
    else
      avatars[unit] = avatar;
  }
};

TEST_F(AdventureFlowTest, SettlingDropsTheFallenAndRejoinsTheLivingOrKeepsTheChainForTheNextScene) {
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "another scene queued" : "back to the map");
    LoadInitialGame();
    const int r = home();
    const int p = static_cast<int>(units[regents[ActingRegent].led_unit].province());
    int u[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = CreateUnit(p, 1, 1500 + k, r, 0);
      ASSERT_GT(u[k], 0);
      MakeStack(u[k], 0);
    }
    // The chain that set off: u0 heads, u1 and u2 follow; u1 fell.
    for (int k = 0; k < 3; ++k) {
      units[u[k]].NextUnit = static_cast<int16_t>(k < 2 ? u[k + 1] : -1);
      units[u[k]].set_not_head(k > 0 ? 1 : 0);
      units[u[k]].set_province(k == 0 ? static_cast<uint32_t>(p) : 0u);
      units[u[k]].set_DestProvince(static_cast<uint32_t>(p));
    }
    FakeMap map;
    set_domain_screen(&map);
    for (int k = 0; k < 3; ++k) {
      member(k, 10 + k, k == 1 ? AS_DEAD : AS_MOVING);
      map.avatars[u[k]] = 10 + k;
    }
    SceneRequest.loadPending = queued ? 1 : 0;
    adventure::SettlePartyUnits(u[0]);
    SceneRequest.loadPending = 0;
    EXPECT_FALSE(LiveUnit(u[1])) << "the fallen's unit is gone";
    EXPECT_TRUE(LiveUnit(u[0]));
    EXPECT_TRUE(LiveUnit(u[2]));
    if (queued) {
      EXPECT_EQ(+units[u[0]].NextUnit, u[2]) << "the chain goes on to the next scene";
    } else {
      EXPECT_EQ(static_cast<int>(units[StackHead(u[0])].province()), p);
      EXPECT_EQ(static_cast<int>(units[StackHead(u[2])].province()), p);
      EXPECT_EQ(StackHead(u[0]), StackHead(u[2])) << "the survivors rejoin a stack of their realm";
      EXPECT_TRUE(map.avatars.empty()) << "the figures are forgotten";
    }
    set_domain_screen(nullptr);
    FreePartyTrail();
  }
}

// Each leader of the party keeps the province he left, and the survivors
// go back there, not to the first leader's province.
TEST_F(AdventureFlowTest, TheSurvivorsGoBackToTheProvincesTheyLeft) {
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s == 4 ? 1 : 0;
  std::filesystem::create_directories(path("scenes"));
  testkit::write_file(path("scenes/saltcave.scn"), "[Version]\n1.2\n");
  adventure::OpenAdventureSiteSelect();
  ASSERT_GE(SiteChoice.candidateCount, 2);
  SiteChoice.ticked[1] = 1;
  const int u0 = regents[SiteChoice.candidates[0]].led_unit, u1 = regents[SiteChoice.candidates[1]].led_unit;
  const int p0 = static_cast<int>(units[StackHead(u0)].province());
  // The second leader stands alone in another province.
  int q = 1;
  while (q == p0) ++q;
  MakeStack(u1, 0);
  units[u1].set_province(static_cast<uint32_t>(q));
  iMouseButton = 1;
  adventure::LaunchAdventure((58 << 16) | 529, 0);
  iMouseButton = 0;
  SceneRequest.loadPending = 0;
  EXPECT_EQ(static_cast<int>(units[u0].province()), p0);
  EXPECT_EQ(static_cast<int>(units[u1].province()), q);
  FakeMap map;
  set_domain_screen(&map);
  member(0, 10);
  member(1, 11);
  map.avatars[u0] = 10;
  map.avatars[u1] = 11;
  adventure::SettlePartyUnits(u0);
  set_domain_screen(nullptr);
  EXPECT_EQ(static_cast<int>(units[StackHead(u0)].province()), p0);
  EXPECT_EQ(static_cast<int>(units[StackHead(u1)].province()), q);
  EXPECT_NE(StackHead(u0), StackHead(u1));
  FreePartyTrail();
}

TEST_F(AdventureFlowTest, TheHintSeriesStartsWithTheScreenAndEndsWithIt) {
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s == 4 ? 1 : 0;
  fTutorialGame = 1;
  adventure::OpenAdventureSiteSelect();
  EXPECT_EQ(SiteChoice.hint, 3541);
  EXPECT_EQ(SiteChoice.lastHint, 3546);
  EXPECT_EQ(SiteChoice.hintFlag, 1);
  // Painted without texts at hand, nothing is boxed and nothing breaks.
  iLastPictureCode = -1;
  adventure::PaintAdventureSiteSelect(adventure::MENU_SITE_CHOICE << 16, 0);
  EXPECT_EQ(iLastPictureCode, -1);
  iMouseButton = 1;
  adventure::LeaveAdventureSiteSelect((adventure::MENU_SITE_CHOICE << 16) | 528, 0);
  iMouseButton = 0;
  EXPECT_FALSE(IsPanelOpen(adventure::MENU_SITE_CHOICE));
  EXPECT_EQ(SiteChoice.hintFlag, 0);
  fTutorialGame = 0;
}

// The screen covers the realm map whole, its last column and row included
// (a blit that reaches the screen's edge stops one short of it): no pixel of
// the map is left beside the frame.
TEST_F(AdventureFlowTest, TheSiteChoiceCoversTheWholeScreen) {
  copy_from_demo({"UI/ADVPREP.PCX"});
  dv::set_picture_loader(nullptr);
  install_picture_type();
  CloseCachedFiles();
  InitFileCache();
  MemInit(4098, 3072, 14000, 0);
  home();
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].state = s == 4 ? 1 : 0;
  constexpr uint8_t kMap = 77;
  std::memset(BackBuffer, kMap, sizeof BackBuffer);
  adventure::OpenAdventureSiteSelect();
  DrawMenus();
  const dv::Bitmap frame = dv::load_picture("UI\\ADVPREP.PCX", true, false);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame.width(), SCREEN_W);
  ASSERT_EQ(frame.height(), SCREEN_H);
  int left = 0;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (BackBuffer[y * SCREEN_W + x] == kMap && frame.pixels()[static_cast<size_t>(y) * SCREEN_W + x] != kMap) ++left;
  EXPECT_EQ(left, 0) << "pixels of the map left beside the site choice";
  iMouseButton = 1;
  adventure::LeaveAdventureSiteSelect((adventure::MENU_SITE_CHOICE << 16) | 528, 0);
  iMouseButton = 0;
}

TEST_F(AdventureFlowTest, TheNotePanelShowsItsTextUntilAClickOrEnter) {
  adventure::ShowNotePanel(3230);
  ASSERT_TRUE(IsMenuOpen(adventure::MENU_NOTE));
  const MenuItem* close = find_item(adventure::MENU_NOTE, 2);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->key, 13) << "Enter closes it";
  EXPECT_EQ(close->width, 352) << "a click anywhere on the panel closes it";
  EXPECT_EQ(GetItemData(adventure::MENU_NOTE, 0), 3230);
  ASSERT_NE(close->handler, nullptr);
  close->handler((adventure::MENU_NOTE << 16) | 2, 0);
  EXPECT_FALSE(IsMenuOpen(adventure::MENU_NOTE));
}

// The note is written at the panel's text box (38, 118 in the frame at
// 154, 60: 216 x 116) as the text stands: a note carrying its wrap width
// stays in the box; one without it runs on along its one line, for the
// wrapping is the text's, not the panel's.
TEST_F(AdventureFlowTest, TheNoteIsPrintedAtTheTextBoxAsItStands) {
  testkit::run("cp -r '" + testkit::demo_dir() + "/fonts' '" + path("") + "'");
  dv::set_picture_loader(nullptr);
  install_picture_type();
  dv::reset_text_state();
  const std::string words = "Whoever reads this: the vault opens to the plain key. Its keeper does not sleep.";
  std::vector<uint8_t> texts;
  // As the demo writes its notes: the wrap width first, then the ink.
  ASSERT_TRUE(dv::build_strdat({{4731, "^W216^C031" + words}, {4732, words}}, "note", texts));
  testkit::write_file(path("strdat.dat"), texts);
  CloseCachedFiles();
  InitFileCache();
  dv::reset_string_table();
  MemInit(4098, 3072, 14000, 0);
  auto inked = [](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += BackBuffer[y * SCREEN_W + x] != 0;
    return n;
  };
  auto paint = [](int text) {
    adventure::ShowNotePanel(text);
    const MenuItem* frame = find_item(adventure::MENU_NOTE, 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->handler, nullptr);
    std::fill(BackBuffer, BackBuffer + SCREEN_W * SCREEN_H, uint8_t{0});
    frame->handler(adventure::MENU_NOTE << 16, frame->data);
    CloseMenu(adventure::MENU_NOTE);
  };
  paint(4731);
  EXPECT_GT(inked(192, 178, 408, 294), 20) << "the wrapped text in its box";
  EXPECT_EQ(inked(408, 0, SCREEN_W, SCREEN_H), 0) << "nothing right of the box";
  EXPECT_EQ(inked(0, 294, 408, SCREEN_H), 0) << "nothing below it";
  paint(4732);
  EXPECT_GT(inked(408, 178, SCREEN_W, 200), 20) << "an unwrapped note runs on past the box";
  EXPECT_EQ(inked(0, 200, SCREEN_W, SCREEN_H), 0) << "on one line";
  dv::reset_string_table();
  dv::reset_text_state();
  MemShutdown();
}

}  // namespace

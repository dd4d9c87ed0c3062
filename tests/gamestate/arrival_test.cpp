// Units arriving in a province: join offers, battles between realms by
// their relation, the automatic battle's rules (retreat, bouts, units that
// never fall, the tie), the loser's withdrawal, the battle choice of the
// home realm, and the realm score.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "gamestate/arrival.h"
#include "gamestate/charstore.h"
#include "gamestate/domain_turn.h"
#include "gamestate/domain_view.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "platform/app.h"
#include "platform/seams.h"
#include "platform/services/adventures.h"
#include "platform/services/battles.h"
#include "platform/services/items.h"
#include "platform/services/scenes.h"
#include "platform/services/services.h"
#include "battle/battle_scene.h"
#include "battle/unit_types.h"
#include "testkit/testkit.h"
#include "testkit/service_bases.h"

namespace {

// A unit is worth its icon number in the automatic battle (its melee value),
// unless the test sets another value.
struct ValueBattles : testkit::BattlesBase {
  int value_of[93];
  bool field = false;
  ValueBattles() {
    for (int i = 0; i < 93; ++i) value_of[i] = i;
  }
  bool FieldBattlesAvailable() override { return field; }
  int UnitTypeColumn(int type, int column) override {
    return column == 3 && type >= 0 && type < 93 ? value_of[type] : 0;
  }
};

// The player's answers to the battle-choice and battle-result panels, as
// the panels give them while the turn waits.
struct Player : testkit::DomainScreenBase {
  int answer = 0;  // BattleChoice: 1 fight, 2 retreat, 0 automatic
  int choices = 0, results = 0;
  std::vector<std::string> notices;
  void IdleTick() override {
    if (fBattleChoiceWait) {
      ++choices;
      BattleChoice = static_cast<int16_t>(answer);
      fBattleChoiceWait = 0;
    } else if (fBattleResultWait) {
      ++results;
      fBattleResultWait = 0;
    }
  }
  void ShowNotice(const char* text) override { notices.push_back(text); }
};

struct SceneLog : testkit::ScenesBase {
  std::vector<std::string> queued;
  int QueueSceneLoad(const char* scene, int, int) override {
    queued.push_back(scene);
    return 0;
  }
};

class Arrival : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"strdat.dat"});
    reset_services();
    testkit::reset_turn_state();
    LoadInitialGame();
    set_battles(&battles_);
    set_domain_screen(&player_);
    random_event_seams().Rand = [] { return 0; };
    iStackLimit = 15;
    HomeRealm = 1;
    for (UnitRecord& u : units) {
      u = UnitRecord{};
      u.NextUnit = -1;
      u.picture = -1;
    }
    for (RegentRecord& g : regents) g.led_unit = 0;
    for (int r = 1; r < MATRIX_COLUMNS; ++r) {
      realm[r].set_in_play(1);
      realm[r].set_player_held(r == HomeRealm);
    }
    // Realms 5 to 9 stand at war with each other unless a test says more.
    for (int a = 0; a < REALM_COUNT; ++a)
      for (int b = 0; b < MATRIX_COLUMNS; ++b) RealmStatus[a][b] = a == b ? 5 : 1;
    for (int p : {kP, kN1, kN2, kN3}) Isolate(p);
  }
  void TearDown() override {
    random_event_seams().Rand = nullptr;
    reset_services();
    testkit::reset_turn_state();
    TempInstall::TearDown();
  }

  static constexpr int kP = 50, kN1 = 51, kN2 = 52, kN3 = 53;

  static void Isolate(int p) {
    for (ProvinceLink& l : province[p].links) l = {0, 0};
    province[p].set_owner(0);
  }
  static void Link(int p, int q) {
    for (ProvinceLink& l : province[p].links)
      if (l.province == 0) {
        l = {static_cast<uint8_t>(q), 0};
        return;
      }
  }
  static void Level(int a, int b, int level) { RealmStatus[a][b] = static_cast<uint8_t>(level); }
  // A stack of the realm in the province, its head first.
  static int Stack(int p, int r, std::initializer_list<int> icons) {
    int head = 0, prev = 0;
    for (int icon : icons) {
      const int u = FirstFreeUnit();
      UnitRecord& x = units[u];
      x = UnitRecord{};
      x.set_Realm(static_cast<uint32_t>(r));
      x.set_Icon(static_cast<uint32_t>(icon));
      x.NextUnit = -1;
      x.picture = -1;
      if (!head) {
        head = u;
        x.set_province(static_cast<uint32_t>(p));
      } else {
        x.set_not_head(1);
        units[prev].NextUnit = static_cast<int16_t>(u);
      }
      prev = u;
    }
    return head;
  }
  static void Armies(int home, int enemy) {
    BattleArmies.home = static_cast<int16_t>(home);
    BattleArmies.enemy = static_cast<int16_t>(enemy);
  }

  ValueBattles battles_;
  Player player_;
};

TEST_F(Arrival, AFullStackIsOfferedNoJoinAShorterOneIsAndAComputerRealmJoinsAtOnce) {
  const int full = Stack(kP, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  const int u = Stack(kP, 1, {2});
  EXPECT_EQ(CheckUnitArrival(u, 1), 0);
  EXPECT_EQ(JoinPromptUnits[0], 0);
  EXPECT_EQ(JoinPromptUnits[1], 0);

  DeleteUnit(units[full].NextUnit, 0, 0);  // 14 left
  ASSERT_EQ(StackLength(full), 14);
  EXPECT_EQ(CheckUnitArrival(u, 1), 0);
  EXPECT_EQ(JoinPromptUnits[0], u);
  EXPECT_EQ(JoinPromptUnits[1], full);

  // A computer realm's stacks join without asking.
  JoinPromptUnits[0] = JoinPromptUnits[1] = 0;
  const int a = Stack(kN1, 5, {3, 3});
  const int b = Stack(kN1, 5, {4});
  EXPECT_EQ(CheckUnitArrival(b, 1), 0);
  EXPECT_EQ(StackLength(StackHead(b)), 3);
  EXPECT_EQ(StackHead(a), StackHead(b));
}

TEST_F(Arrival, ComputerRealmsFightBelowPeaceAndPassAtPeace) {
  struct Case {
    int level;
    int result;
    bool enemy_survives;
  };
  for (const Case c : {Case{1, 6, false}, Case{2, 6, false}, Case{3, 0, true}, Case{4, 0, true}}) {
    SCOPED_TRACE(c.level);
    const int u = Stack(kP, 5, {9});
    const int j = Stack(kP, 6, {3});
    Level(5, 6, c.level);
    EXPECT_EQ(CheckUnitArrival(u, 0), c.result);
    EXPECT_TRUE(LiveUnit(u));
    EXPECT_EQ(LiveUnit(j), c.enemy_survives);
    EXPECT_EQ(BattleResultPending, 0);  // withdrawal done at once
    if (LiveUnit(j)) DeleteUnit(j, 0, 0);
    DeleteUnit(u, 0, 0);
  }
  // Joining is not looked at when battles are.
  const int a = Stack(kP, 5, {3});
  const int b = Stack(kP, 5, {4});
  EXPECT_EQ(CheckUnitArrival(b, 0), 0);
  EXPECT_NE(StackHead(a), StackHead(b));
}

TEST_F(Arrival, AStackThreeTimesWeakerWithSomewhereToGoWithdrawsWithoutLosses) {
  province[kN1].set_owner(5);
  Link(kP, kN1);
  const int home = Stack(kP, 5, {10});
  const int enemy = Stack(kP, 6, {10, 10, 10, 10});
  Armies(home, enemy);
  NPCBattleResults(0);
  EXPECT_EQ(BattleResult.winner, enemy);
  EXPECT_EQ(BattleResult.loser, home);
  EXPECT_EQ(BattleResult.winner_realm, 6);
  EXPECT_EQ(BattleResult.loser_realm, 5);
  EXPECT_EQ(BattleResult.winner_losses, 0);
  EXPECT_EQ(BattleResult.loser_losses, 0);
  EXPECT_TRUE(LiveUnit(home));
  EXPECT_EQ(StackLength(enemy), 4);

  // With nowhere to go the bouts are fought: the single unit falls.
  Isolate(kP);
  NPCBattleResults(0);
  EXPECT_EQ(BattleResult.winner, enemy);
  EXPECT_EQ(BattleResult.loser, 0);
  EXPECT_EQ(BattleResult.loser_losses, 1);
  EXPECT_FALSE(LiveUnit(home));
}

TEST_F(Arrival, BoutsTakeTheTailFirstAndTheWinnersRollWearsDown) {
  // 12 + 2 against 9: the follower of value 2 fights first.
  const int home = Stack(kP, 5, {12, 2});
  const int enemy = Stack(kP, 6, {9});
  Armies(home, enemy);
  NPCBattleResults(0);
  // 2 < 9: the home follower falls, the head (12) beats 9 - 1 = 8.
  EXPECT_EQ(BattleResult.winner, home);
  EXPECT_EQ(BattleResult.loser, 0);
  EXPECT_EQ(BattleResult.winner_losses, 1);
  EXPECT_EQ(BattleResult.loser_losses, 1);
  EXPECT_EQ(StackLength(home), 1);
}

TEST_F(Arrival, TheVillainsLeaderAndTheSteadfastUnitEndTheBattleAndSurvive) {
  battles_.value_of[STEADFAST_ICON] = 1;
  battles_.value_of[VILLAIN_LEADER_ICON] = 1;
  for (int icon : {STEADFAST_ICON, VILLAIN_LEADER_ICON}) {
    SCOPED_TRACE(icon);
    const int home = Stack(kP, 5, {9});
    const int enemy = Stack(kP, 17, {icon});
    Armies(home, enemy);
    NPCBattleResults(0);
    EXPECT_EQ(BattleResult.winner, home);
    EXPECT_EQ(BattleResult.loser, enemy);
    EXPECT_EQ(BattleResult.loser_losses, 0);
    EXPECT_TRUE(LiveUnit(enemy));
    DeleteUnit(home, 0, 0);
    DeleteUnit(enemy, 0, 0);
  }
}

TEST_F(Arrival, ATieWithATotalOfZeroNeverDividesByZero) {
  battles_.value_of[20] = 0;
  // Both totals 0: the tie goes to the home side's bout.
  int home = Stack(kP, 5, {20});
  int enemy = Stack(kP, 6, {20});
  Armies(home, enemy);
  NPCBattleResults(0);
  EXPECT_EQ(BattleResult.winner, home);
  EXPECT_EQ(BattleResult.loser, 0);
  EXPECT_EQ(BattleResult.loser_losses, 1);
  DeleteUnit(home, 0, 0);

  // Home total 0 against 10: the home roll is cut by the whole enemy total,
  // the enemy's stays; the tie still ends in a bout for the home side, then
  // the enemy head (10) beats what is left (1).
  home = Stack(kP, 5, {20});
  enemy = Stack(kP, 6, {10, 20});
  Armies(home, enemy);
  NPCBattleResults(0);
  EXPECT_EQ(BattleResult.winner, enemy);
  EXPECT_EQ(BattleResult.loser, 0);
  EXPECT_EQ(BattleResult.winner_losses, 1);
  EXPECT_EQ(BattleResult.loser_losses, 1);
}

TEST_F(Arrival, TheLoserWithdrawsToTheFirstSafeNeighbourInPassOrder) {
  struct Case {
    const char* name;
    int own_level;       // owner of N1: 5 (own) or a realm 7 at this level toward 5
    bool enemy_heading;  // a hostile stack marches into N1
    int expect;          // province marched to, 0: destroyed
  };
  const Case cases[] = {
      {"own neighbour", 0, false, kN1},
      {"own neighbour with an enemy marching in: the friend's", 0, true, kN2},
      {"only a realm at war", -1, false, kN3},
      {"only an unfriendly realm", -2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int p : {kP, kN1, kN2, kN3}) Isolate(p);
    Level(5, 7, 4);  // friend
    Level(5, 8, 1);  // at war
    Level(5, 9, 2);  // unfriendly
    if (c.own_level == 0) {
      province[kN1].set_owner(5);
      province[kN2].set_owner(7);
      Link(kP, kN1);
      Link(kP, kN2);
    } else if (c.own_level == -1) {
      province[kN3].set_owner(8);
      Link(kP, kN3);
    } else {
      province[kN3].set_owner(9);
      Link(kP, kN3);
    }
    int marcher = 0;
    if (c.enemy_heading) {
      marcher = Stack(kN3, 6, {3});
      units[marcher].set_DestProvince(kN1);
    }
    const int winner = Stack(kP, 6, {9});
    const int loser = Stack(kP, 5, {3, 3, 3});
    const std::vector<int> members = {loser, units[loser].NextUnit, units[units[loser].NextUnit].NextUnit};
    BattleResult.winner = static_cast<int16_t>(winner);
    BattleResult.loser = static_cast<int16_t>(loser);
    BattleResult.winner_realm = 6;
    BattleResult.loser_realm = 5;
    BattleResultPending = 1;
    WithdrawLosingUnit(0);
    EXPECT_EQ(BattleResultPending, 0);
    if (c.expect) {
      EXPECT_EQ(static_cast<int>(units[loser].DestProvince()), c.expect);
      EXPECT_EQ(units[loser].move_count(), 1u);
      EXPECT_EQ(StackLength(loser), 3);
    } else {
      for (int m : members) EXPECT_FALSE(LiveUnit(m)) << m;
    }
    for (UnitRecord& u : units) u = UnitRecord{.NextUnit = -1, .picture = -1};
  }
  // Nothing happens without a pending result.
  const int l = Stack(kP, 5, {3});
  BattleResult.loser = static_cast<int16_t>(l);
  BattleResult.winner = 1;
  WithdrawLosingUnit(0);
  EXPECT_TRUE(LiveUnit(l));
}

TEST_F(Arrival, TheVillainsLeaderFleesToItsRealmAndTheWildRealmNeverFalls) {
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    if (province[p].owner() == VILLAIN_REALM) province[p].set_owner(0);
  province[70].set_owner(VILLAIN_REALM);
  province[80].set_owner(VILLAIN_REALM);
  const int hunter = Stack(kN1, 6, {3});
  units[hunter].set_DestProvince(70);  // marches into the first one
  const int leader = Stack(kP, VILLAIN_REALM, {VILLAIN_LEADER_ICON});
  BattleResult = {6, static_cast<int16_t>(hunter), static_cast<int16_t>(leader), 6, VILLAIN_REALM, 0, 0};
  BattleResultPending = 1;
  WithdrawLosingUnit(0);
  ASSERT_TRUE(LiveUnit(leader));
  EXPECT_EQ(static_cast<int>(units[leader].province()), 80);
  // It stands there and marches in, so its arrival is checked at the end
  // of the march.
  EXPECT_EQ(static_cast<int>(units[leader].DestProvince()), 80);
  EXPECT_EQ(static_cast<int>(units[leader].move_count()), 1);

  // A monster stack beaten with nowhere to go is destroyed; its realm stays
  // in play (the realm map's sweep of fallen realms passes it over too).
  const int monsters = Stack(kP, WILD_REALM, {3, 3});
  BattleResult = {6, static_cast<int16_t>(hunter), static_cast<int16_t>(monsters), 6, WILD_REALM, 0, 0};
  BattleResultPending = 1;
  WithdrawLosingUnit(0);
  EXPECT_FALSE(LiveUnit(monsters));
  EXPECT_TRUE(realm[WILD_REALM].in_play());
}

TEST_F(Arrival, TheHomeRealmChoosesRetreatOrAnAutomaticBattle) {
  HomeRealm = 5;
  realm[5].set_player_held(1);
  province[kN1].set_owner(5);
  Link(kP, kN1);
  province[kP].set_terrain(3);

  // Retreat: no losses, the home stack marches off.
  player_.answer = 2;
  int u = Stack(kP, 5, {9});
  int j = Stack(kP, 6, {3});
  EXPECT_EQ(CheckUnitArrival(u, 0), 2);
  EXPECT_EQ(player_.choices, 1);
  EXPECT_EQ(player_.results, 1);
  EXPECT_EQ(BattleResult.winner, j);
  EXPECT_EQ(BattleResult.loser, u);
  EXPECT_EQ(static_cast<int>(units[u].DestProvince()), kN1);
  DeleteUnit(u, 0, 0);
  DeleteUnit(j, 0, 0);

  // Fight without field battles: resolved automatically.
  player_.answer = 1;
  u = Stack(kP, 5, {9});
  j = Stack(kP, 6, {3});
  EXPECT_EQ(CheckUnitArrival(u, 0), 2);
  EXPECT_EQ(BattleResult.winner, u);
  EXPECT_FALSE(LiveUnit(j));
  DeleteUnit(u, 0, 0);

  // Fight with field battles: the battle scene of the terrain is queued and
  // the result waits for the scene's end. The home army is the home realm's
  // stack even when the other one arrived.
  SceneLog scenes;
  set_scenes(&scenes);
  battles_.field = true;
  u = Stack(kP, 5, {9});
  j = Stack(kP, 6, {3});
  EXPECT_EQ(CheckUnitArrival(j, 0), 1);
  EXPECT_EQ(scenes.queued, (std::vector<std::string>{"batlm"}));
  EXPECT_EQ(BattleArmies.home, u);
  EXPECT_EQ(BattleArmies.enemy, j);
  EXPECT_EQ(BattleResultPending, 1);
  EXPECT_EQ(fFieldBattleStarted, 1);  // the screen's return meets the others
  EXPECT_TRUE(LiveUnit(u) && LiveUnit(j));
}

TEST_F(Arrival, TheTerrainLetterOfTheBattleScene) {
  const char expected[] = {'p', 'w', 'p', 'm', 'm', 's', 'p', 'p'};
  for (int t = 0; t < 8; ++t) EXPECT_EQ(BattleTerrainLetter(t), expected[t]) << t;
}

struct Catalogue : testkit::ItemsBase {
  int CatalogueThingKind(int row) override { return row == 1 || row == 2 ? 399 : row == 5 ? 442 : 500; }
  int CatalogueRowClass(int row) override { return row == 3 ? 1 : row == 6 ? 7 : 3; }
  bool ThingKindScores(int kind) override { return kind == 500; }
};

TEST_F(Arrival, TheRealmScoreAddsProvincesByRelationSpecialProvincesAndArtifacts) {
  for (int p = 1; p <= LAST_PROVINCE; ++p) province[p].set_owner(0);
  for (int a = 0; a < REALM_COUNT; ++a) RealmStatus[a][5] = 2;
  province[10].set_owner(5);
  province[25].set_owner(5);   // special: 7
  province[160].set_owner(5);  // special: 5
  province[11].set_owner(6);
  Level(6, 5, 5);
  province[12].set_owner(7);
  province[13].set_owner(7);
  Level(7, 5, 4);
  province[14].set_owner(8);
  Level(8, 5, 3);
  province[15].set_owner(9);
  ProvinceScoreParts parts{};
  EXPECT_EQ(ProvinceScore(5, &parts), 29);
  EXPECT_EQ(parts.own, 9);
  EXPECT_EQ(parts.bound, 3);
  EXPECT_EQ(parts.allied, 4);
  EXPECT_EQ(parts.peace, 1);
  EXPECT_EQ(parts.special, 12);
  // The villain's realm gets nothing for the special provinces.
  province[25].set_owner(VILLAIN_REALM);
  province[160].set_owner(VILLAIN_REALM);
  EXPECT_EQ(ProvinceScore(VILLAIN_REALM, &parts), 6);
  EXPECT_EQ(parts.special, 0);
  realm[9].set_in_play(0);
  EXPECT_EQ(RealmScore(9), 0);

  // Artifacts of the realm's regents who lead a unit: each kind once, and
  // 10 for each magic item whose kind scores.
  Catalogue catalogue;
  set_items(&catalogue);
  InitCharacterStore();
  const int g = 3;
  regents[g].led_unit = static_cast<int16_t>(Stack(10, 6, {30}));
  for (int row : {1, 2, 3, 4, 5, 6}) StoredCharacter(g)->inventory.push_back({static_cast<int16_t>(row), 1});
  EXPECT_EQ(ArtifactScore(6), 50 + 10 + 100 + 10);
  EXPECT_EQ(RealmScore(6), ProvinceScore(6) + 170);
  regents[g].led_unit = 0;
  EXPECT_EQ(ArtifactScore(6), 0);
}

}  // namespace

namespace {

// Characters by id: 1004 a regent's, 2100 one read from its files; every
// handle handed out is counted until it is given back.
struct Characters : testkit::AdventuresBase {
  std::array<uint8_t, 173> regent{}, hired{};
  int out = 0;
  int LoadStats(int32_t id, int) override {
    if (id != 1004 && id != 2100) return -1;
    ++out;
    return id;
  }
  uint8_t* CharacterRecordBytes(int h) override {
    return h == 1004 ? regent.data() : h == 2100 ? hired.data() : nullptr;
  }
  void ReleaseCharacter(int) override { --out; }
};

TEST_F(Arrival, ALeadersWorthAddsTheFirstQualifyingClassOfItsCharacter) {
  battles_.value_of[30] = 0;
  Characters chars;
  set_adventures(&chars);
  struct Case {
    int code1, level1, code2, level2, magic;
  };
  const Case cases[] = {
      {3, 4, 255, 0, 4},  // code 3: the level
      {4, 5, 3, 9, 7},    // code 4: one and a half times the level
      {7, 1, 3, 2, 2},    // code 7 counts only above level 1
      {7, 2, 3, 9, 2},    //
      {255, 9, 4, 2, 3},  // an empty entry has level 0 and does not count
      {1, 5, 2, 5, 0},    // nothing qualifies
  };
  const int u = Stack(kP, 5, {30});
  // A regent's character and one that leads troops without being a regent
  // count alike.
  for (int id : {1004, 2100}) {
    units[u].figure = id;
    std::array<uint8_t, 173>& r = id == 1004 ? chars.regent : chars.hired;
    for (const Case& c : cases) {
      r[95] = static_cast<uint8_t>(c.code1);
      r[96] = static_cast<uint8_t>(c.level1);
      r[101] = static_cast<uint8_t>(c.code2);
      r[102] = static_cast<uint8_t>(c.level2);
      EXPECT_EQ(AutoBattleUnitValue(u), 6 + c.magic)
          << id << ": " << c.code1 << "/" << c.level1 << " " << c.code2 << "/" << c.level2;
    }
  }
  EXPECT_EQ(chars.out, 0) << "every character read is given back";
  // A leader whose character cannot be found is worth the leader's 6.
  units[u].figure = 1500;
  EXPECT_EQ(AutoBattleUnitValue(u), 6);
  set_adventures(nullptr);
  // The type's columns: 2 x missile + charge + melee + 1.5 x defence.
  set_battles(&field_battles());
  const int cavalry = Stack(kP, 5, {8});  // defence 4, melee 4, charge 6, missile 0
  EXPECT_EQ(AutoBattleUnitValue(cavalry), 0 + 6 + 4 + 6);
  const int archers = Stack(kP, 5, {3});  // defence 2, melee 2, missile 4
  EXPECT_EQ(AutoBattleUnitValue(archers), 8 + 0 + 2 + 3);
}

}  // namespace

namespace {

// A network game in which realm 6 is another player's.
struct TwoPlayers : testkit::NetSessionBase {
  std::vector<std::vector<int>> requests;
  std::vector<int> waits;  // the points of the waits begun, -1 for each end
  std::vector<int> syncs;  // the sync points met
  int their_choice = 0;
  void StartSync(int point) override { syncs.push_back(point); }
  void StartWait(int point) override { waits.push_back(point); }
  void EndWait() override { waits.push_back(-1); }
  bool IsMultiPlayerGame() override { return true; }
  bool IsNetworkRealm(int r) override { return r >= 0 && r < REALM_COUNT && realm[r].player_held(); }
  void LookForMessages() override { RealmSceneFlags[6] = static_cast<uint8_t>(their_choice); }
  void SendRequest(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d, int32_t r) override {
    requests.push_back({kind, a, b, c, d, r});
  }
};

TEST_F(Arrival, InANetworkGameTheMachinesMeetAtSyncPointsAndTheMoverSendsTheResult) {
  TwoPlayers net;
  set_net_session(&net);
  Player sync;
  set_domain_screen(&sync);
  realm[6].set_player_held(1);

  // A battle between two other realms, one of them a player's: this machine
  // only waits at the sync points, 9 and then 10.
  for (int point : {9, 10}) {
    net.syncs.clear();
    const int u = Stack(kP, 5, {9});
    const int j = Stack(kP, 6, {3});
    EXPECT_EQ(CheckUnitArrival(u, 0), 2);
    EXPECT_EQ(net.syncs, (std::vector<int>{6, point}));
    EXPECT_TRUE(LiveUnit(u) && LiveUnit(j));
    DeleteUnit(u, 0, 0);
    DeleteUnit(j, 0, 0);
  }

  // This machine's realm moves against the other player's, both let it be
  // resolved: the moving machine fights it and sends loser, winner and the
  // losses in that order.
  HomeRealm = 5;
  realm[5].set_player_held(1);
  net.syncs.clear();
  const int u = Stack(kP, 5, {9});
  const int j = Stack(kP, 6, {3});
  EXPECT_EQ(CheckUnitArrival(u, 0), 2);
  // The wait for the other player's choice is the user wait, ended.
  EXPECT_EQ(net.waits, (std::vector<int>{99, -1}));
  ASSERT_EQ(net.requests.size(), 1u);
  EXPECT_EQ(net.requests[0], (std::vector<int>{199, 0, u, 1, 0, 6}));
  EXPECT_FALSE(LiveUnit(j));
  EXPECT_EQ(net.syncs, (std::vector<int>{6, 11}));
  EXPECT_EQ(ArrivalSyncIndex, 3);
  EXPECT_EQ(RealmSceneFlags[5], SCENE_FLAG_UNCHOSEN);
  EXPECT_EQ(RealmSceneFlags[6], SCENE_FLAG_UNCHOSEN);
  set_net_session(nullptr);
}


// A network game of two players: the field battle is offered against the
// other player's realm (both choose to fight: the scene is queued), not
// against a computer realm, nor with a third player in the game.
struct OnePeer : TwoPlayers {
  int players = 1;
  int CountPlayers() override { return players; }
};

TEST_F(Arrival, ANetworkGameOffersTheFieldBattleAgainstTheOneOtherPlayer) {
  OnePeer net;
  set_net_session(&net);
  Player sync;
  sync.answer = 1;  // fight
  set_domain_screen(&sync);
  SceneLog scenes;
  set_scenes(&scenes);
  battles_.field = true;
  HomeRealm = 5;
  realm[5].set_player_held(1);
  realm[6].set_player_held(1);
  net.their_choice = 1;
  int u = Stack(kP, 5, {9});
  int j = Stack(kP, 6, {3});
  EXPECT_EQ(CheckUnitArrival(u, 0), 1);
  EXPECT_EQ(scenes.queued.size(), 1u);
  EXPECT_EQ(BattleArmies.home, u);
  EXPECT_EQ(BattleArmies.enemy, j);
  DeleteUnit(u, 0, 0);
  DeleteUnit(j, 0, 0);
  // A third player in the game: the choice falls back to the automatic
  // battle.
  net.players = 2;
  scenes.queued.clear();
  u = Stack(kP, 5, {9});
  j = Stack(kP, 6, {3});
  EXPECT_EQ(CheckUnitArrival(u, 0), 2);
  EXPECT_TRUE(scenes.queued.empty());
  set_net_session(nullptr);
}
}  // namespace

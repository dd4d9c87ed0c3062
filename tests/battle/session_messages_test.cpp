// Battle messages through the network session, against a scripted opponent
// session: the opponent found at the start, hostile messages dropped, losses
// capped at full strength, the Win exchange made once, nothing sent after
// the opponent leaves, and a short battle whose moves, losses, rout and win
// arrive from the other machine.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_messages.h"
#include "battle/battle_scene.h"
#include "battle_fixture.h"
#include "host/headless/headless.h"
#include "platform/app.h"
#include "platform/services/net_session.h"
#include "platform/services/services.h"
#include "platform/strtable.h"
#include "actors/avatars.h"
#include "battle/units.h"
#include "gamestate/domain_turn.h"
#include "gamestate/arrival.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "testkit/service_bases.h"

namespace battletest {
namespace {

constexpr int32_t kOpponent = 42, kStranger = 13;

// The other machine as the session shows it: its messages queued with their
// sender, what this machine sent recorded.
class ScriptedOpponent : public testkit::NetSessionBase {
 public:
  struct Entry {
    std::array<int32_t, 6> w;
    int32_t from;
  };
  std::deque<Entry> queue;
  std::vector<std::array<int32_t, 6>> sent;
  bool present = true;
  int32_t last = -1;

  bool IsMultiPlayerGame() override { return true; }
  bool IsNetworkRealm(int r) override { return r == ENEMY_REALM; }
  int RealmPlayerId(int r) override { return r == ENEMY_REALM ? kOpponent : -1; }
  bool HasPlayer(int32_t p) override { return present && p == kOpponent; }
  void SendBattleMessage(int32_t sub, int32_t unit, int32_t a1, int32_t a2, int32_t a3, int32_t to) override {
    EXPECT_EQ(to, kOpponent);
    sent.push_back({7, sub, unit, a1, a2, a3});
  }
  int take(int32_t sub, bool by_unit, int32_t unit, int32_t out[6]) {
    for (auto it = queue.begin(); it != queue.end(); ++it)
      if (it->w[1] == sub && (!by_unit || it->w[2] == unit)) {
        for (int k = 0; k < 6; ++k) out[k] = it->w[k];
        last = it->from;
        queue.erase(it);
        return 1;
      }
    return 0;
  }
  int TakeBattleMessage(int32_t sub, int32_t out[6]) override { return take(sub, false, 0, out); }
  int TakeUnitBattleMessage(int32_t sub, int32_t unit, int32_t out[6]) override { return take(sub, true, unit, out); }
  void ClearBattleMessageQueue() override { queue.clear(); }
  int32_t LastBattleMessageSender() override { return last; }
  // The realm request record and what was sent.
  int32_t req_kind = 0, req_values[4] = {}, req_from = 0;
  std::vector<std::array<int32_t, 6>> requests;
  int finalized = 0, polls = 0;
  void SendRequest(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) override {
    requests.push_back({kind, v1, v2, v3, v4, realm});
  }
  int32_t GetRequestKind() override { return req_kind; }
  int32_t GetRequestValue(int n) override { return n >= 1 && n <= 4 ? req_values[n - 1] : 0; }
  int32_t GetRequestSender() override { return req_from; }
  void ClearRequest() override { req_kind = 0; }
  void Finalize() override {
    ++finalized;
    events.push_back("finalize");
  }
  // Each poll may bring what the other machine did (told its count).
  std::function<void(int)> on_poll;
  std::vector<std::string> events;
  void LookForMessages() override {
    ++polls;
    events.push_back("poll");
    if (on_poll) on_poll(polls);
  }

  void push(int sub, int unit, int a = 0, int b = 0, int c = 0, int32_t from = kOpponent) {
    queue.push_back({{7, sub, unit, a, b, c}, from});
  }
  int count(int sub) const {
    int n = 0;
    for (const auto& m : sent) n += m[1] == sub;
    return n;
  }
};

class SessionMessages : public BattleField {
 protected:
  ScriptedOpponent opp;
  BattleLink saved_;
  void SetUp() override {
    BattleField::SetUp();
    // The battle's ends name their texts: this installation's own table.
    copy_from_demo({"strdat.dat"});
    dv::reset_string_table();
    saved_ = battle_link;
    battle_link = BattleLink{};
    set_net_session(&opp);
    BattleEnemyRealm = ENEMY_REALM;
    VictoryAnnounced = DefeatAnnounced = 0;
    opp.push(BM_MOVE, 200, 0, 0);  // left from an earlier battle
    BeginBattleMessages();
  }
  void TearDown() override {
    set_net_session(nullptr);
    battle_link = saved_;
    OpponentId = NO_OPPONENT;
    BattleEnemyRealm = 0;
    VictoryAnnounced = DefeatAnnounced = 0;
    BattleField::TearDown();
  }
};

TEST_F(SessionMessages, TheStartFindsTheOpponentAndEmptiesTheQueue) {
  EXPECT_EQ(OpponentId, kOpponent);
  EXPECT_TRUE(opp.queue.empty());
  EXPECT_TRUE(OpponentPresent());
  // Without a network game (the null session) there is no opponent, no
  // player and nothing queued.
  set_net_session(nullptr);
  BeginBattleMessages();
  EXPECT_EQ(OpponentId, NO_OPPONENT);
  int32_t w[6];
  EXPECT_FALSE(net_session().HasPlayer(kOpponent));
  EXPECT_EQ(net_session().TakeBattleMessage(BM_WIN, w), 0);
  EXPECT_EQ(net_session().TakeUnitBattleMessage(BM_MOVE, 200, w), 0);
}

TEST_F(SessionMessages, HostileMessagesAreDroppedWithoutEffect) {
  AvatarRecord* e = one(200, 1, ENEMY_REALM);
  place(e, 1, 2);
  const int full = e->area.battle.strength;
  struct Case {
    int sub, unit, a, b, c;
    int32_t from;
  };
  const Case hostile[] = {
      {BM_MOVE, 200, 7, 1, 0, kOpponent},       // row 7
      {BM_MOVE, 200, 1, -1, 0, kOpponent},      // column -1
      {BM_RESULTS, 200, -5, 0, 0, kOpponent},   // points below 0
      {BM_RESULTS, 200, 3, 17, 0, kOpponent},   // shot 17
      {BM_MAGIC, 200, 100, 99, 5, kOpponent},   // spell type 99
      {BM_FALLBACK, 200, 5, 0, 0, kOpponent},   // a step of 5 rows
      {BM_MOVE, 200, 0, 0, 0, kStranger},       // from another player
      {BM_ROUT, 200, 0, 0, 0, kStranger},
      {BM_RESULTS, 555, 4, 0, 0, kOpponent},    // a unit not in this battle
      {BM_WIN, 5, 0, 0, 0, kOpponent},          // side 5
  };
  for (const Case& c : hostile) opp.push(c.sub, c.unit, c.a, c.b, c.c, c.from);
  CheckMove(e);
  BattleMessageStep(e);
  EXPECT_EQ(e->area.battle.row, 1);
  EXPECT_EQ(e->area.battle.col, 2);
  EXPECT_EQ(GetBattleCell(1, 2, 0), e->handle);
  EXPECT_EQ(e->area.battle.strength, full);
  EXPECT_EQ(e->area.battle.pendingLosses, 0);
  EXPECT_FALSE(UnitFallen(e->handle));
  EXPECT_EQ(VictoryAnnounced + DefeatAnnounced, 0);
  // Only the unknown unit's message is left: no unit here takes it.
  ASSERT_EQ(opp.queue.size(), 1u);
  EXPECT_EQ(opp.queue.front().w[2], 555);
  EXPECT_EQ(OpponentId, kOpponent) << "hostile messages do not end the link";
}

TEST_F(SessionMessages, LossesAboveFullStrengthCountAsFullStrength) {
  AvatarRecord* e = one(200, 1, ENEMY_REALM);
  place(e, 1, 2);
  const int full = e->area.battle.fullStrength;
  opp.push(BM_RESULTS, 200, 9999, 0);
  opp.push(BM_RESULTS, 200, 9999, 408);
  BattleMessageStep(e);
  EXPECT_EQ(e->area.battle.pendingLosses, 2 * full);
  for (int i = 0; i < 40 && !UnitFallen(e->handle); ++i) RunAvatarThink(e, e->state);
  EXPECT_EQ(e->area.battle.strength, 0);
  EXPECT_TRUE(UnitFallen(e->handle));
}

TEST_F(SessionMessages, TheWinExchangeHappensOnce) {
  AvatarRecord* h = one(100, 1, HOME_REALM);
  place(h, 0, 2);
  // The opponent won: defeat here, announced back once.
  opp.push(BM_WIN, 1);
  BattleMessageStep(h);
  EXPECT_EQ(DefeatAnnounced, 1);
  ASSERT_EQ(opp.count(BM_WIN), 1);
  EXPECT_EQ(opp.sent.back()[2], 0) << "the side rides where the unit does: 0, lost";
  opp.push(BM_WIN, 1);
  BattleMessageStep(h);
  EXPECT_EQ(opp.count(BM_WIN), 1);
  // The winner's side: its own victory announced once; the loser's answer
  // sends nothing further.
  VictoryAnnounced = DefeatAnnounced = 0;
  opp.sent.clear();
  VictoryEnd();
  ASSERT_EQ(opp.count(BM_WIN), 1);
  EXPECT_EQ(opp.sent.back()[2], 1);
  opp.push(BM_WIN, 0);
  BattleMessageStep(h);
  EXPECT_EQ(opp.count(BM_WIN), 1);
}

TEST_F(SessionMessages, NothingIsSentAfterTheOpponentLeaves) {
  AvatarRecord* h = one(100, 3, HOME_REALM);  // archers
  AvatarRecord* e = one(200, 1, ENEMY_REALM);
  place(h, 1, 2);
  place(e, 1, 2);
  SendMove(h);
  EXPECT_EQ(opp.count(BM_MOVE), 1);
  opp.present = false;
  opp.sent.clear();
  const int before = e->area.battle.strength + e->area.battle.pendingLosses;
  for (int i = 0; i < 30; ++i) ResolveCombat(h->handle, e->handle, i % 2 ? ATTACK_MISSILE : ATTACK_MELEE);
  SendMove(h);
  VictoryEnd();
  EXPECT_TRUE(opp.sent.empty());
  EXPECT_EQ(OpponentId, NO_OPPONENT);
  EXPECT_NE(e->area.battle.strength + e->area.battle.pendingLosses, before) << "the fight resolved here";
}

TEST_F(SessionMessages, AShortBattleFromTheOtherMachine) {
  AvatarRecord* e = one(200, 1, ENEMY_REALM);
  AvatarRecord* h = one(100, 1, HOME_REALM);
  place(h, 0, 0);
  const int full = e->area.battle.fullStrength;
  // Its unit marches in: Move (0, 0) there is cell (2, 4) here.
  opp.push(BM_MOVE, 200, 0, 0);
  RunAvatarThink(e, e->state);
  EXPECT_EQ(e->area.battle.row, 2);
  EXPECT_EQ(e->area.battle.col, 4);
  EXPECT_EQ(GetBattleCell(2, 4, 0), e->handle);
  // Its next step, to (1, 1) there: (1, 3) here, the old cell freed.
  opp.push(BM_MOVE, 200, 1, 1);
  CheckMove(e);
  EXPECT_EQ(GetBattleCell(1, 3, 0), e->handle);
  EXPECT_EQ(GetBattleCell(2, 4, 0), -1);
  // Standing in its cell, it loses 3 points there: the same losses here.
  place(e, 1, 3);
  e->state = 8;
  opp.push(BM_RESULTS, 200, 3, 0);
  BattleMessageStep(e);
  EXPECT_EQ(e->area.battle.pendingLosses, 3);
  EXPECT_EQ(e->area.battle.strength, full);
  // It routs: it leaves its cell (or, with no way back, is destroyed).
  opp.push(BM_ROUT, 200);
  BattleMessageStep(e);
  EXPECT_TRUE(GetBattleCell(1, 3, 0) != e->handle || UnitFallen(e->handle));
  EXPECT_TRUE(opp.queue.empty());
  // It wins: defeat here, answered once.
  opp.push(BM_WIN, 1);
  BattleMessageStep(h);
  EXPECT_EQ(DefeatAnnounced, 1);
  EXPECT_EQ(opp.count(BM_WIN), 1);
  EXPECT_EQ(opp.count(BM_RESULTS), 0) << "losses taken from the other machine are not announced back";
}

// A spell's bolt, cut short: it strikes its target at once (a battle unit
// keeps the kind and power that struck it) and is gone; the bolts that flew
// are counted.
int g_bolts = 0;
void bolt_strikes_at_once(AvatarRecord* m, int) {
  if (AvatarRecord* t = battle_unit(m->target))
    if (t->state != AS_DEAD) {
      if (m->kind == 409 || m->kind == 411 || m->kind == 417 || m->kind == 419 || m->kind == 501) ++g_bolts;
      t->hitKind = m->kind;
      t->hitAmount = m->hitAmount;
    }
  DestroyAvatar(m->handle);
}

class SessionSpells : public SessionMessages {
 protected:
  void SetUp() override {
    SessionMessages::SetUp();
    g_bolts = 0;
    set_avatar_machine(10, bolt_strikes_at_once);
  }
  void TearDown() override {
    set_avatar_machine(10, nullptr);
    SessionMessages::TearDown();
  }
  // Ticks every avatar (the bolts too) a few times.
  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) tick_all();
  }
  // Two units engaged in a cell's fight.
  static void engage(AvatarRecord* x, AvatarRecord* y) {
    x->state = y->state = AS_COMBAT;
    x->target = y->handle;
    y->target = x->handle;
  }
  std::vector<std::array<int32_t, 6>> sent_of(int sub) const {
    std::vector<std::array<int32_t, 6>> out;
    for (const auto& m : opp.sent)
      if (m[1] == sub) out.push_back(m);
    return out;
  }
};

// The caster's machine: its bolt's hit is resolved here once, and every
// loss, fall-back and rout it causes (the struck unit's and the shared hit
// of the caster's own unit it fights) goes to the other machine.
TEST_F(SessionSpells, TheCastersMachineResolvesItsSpellOnceAndSendsTheOutcome) {
  // A struck unit that falls back or routs has left the fight: only a hit it
  // stands is shared.
  struct Case {
    int power, loss, shared;
    int fallbacks, routs;
  };
  const Case cases[] = {{1, 4, 0, 1, 0}, {3, 6, 0, 0, 1}, {4, 10, 10, 0, 0}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    opp.sent.clear();
    const int n = index++;
    AvatarRecord* caster = one(100 + n, 1, HOME_REALM);
    AvatarRecord* fighter = one(110 + n, 1, HOME_REALM);
    AvatarRecord* struck = one(200 + n, 6, ENEMY_REALM);  // morale 1: a rout is never stood
    place(caster, 0, n);
    place(fighter, 2, n);
    place(struck, 2, n);
    engage(fighter, struck);
    const int struck_full = struck->area.battle.strength, fighter_full = fighter->area.battle.strength;
    // The order: the spell at the enemy unit, announced.
    caster->target = struck->handle;
    fBtlMagicType = 7;
    fBtlMagicResult = c.power;
    SetPendingAction(caster, 7);
    SendMagic(caster);
    caster->state = 8;
    RunAvatarThink(caster, caster->state);
    EXPECT_EQ(caster->area.battle.pendingAction, 0);
    run(4);
    EXPECT_EQ(g_bolts, n + 1);
    const auto magic = sent_of(BM_MAGIC);
    ASSERT_EQ(magic.size(), 1u);
    EXPECT_EQ(magic[0], (std::array<int32_t, 6>{7, BM_MAGIC, 100 + n, 200 + n, 7, c.power}));
    // Each loss once here, and once as Results (shot 0) to the other machine.
    const auto results = sent_of(BM_RESULTS);
    int to_struck = 0, to_fighter = 0;
    for (const auto& r : results) {
      EXPECT_EQ(r[4], 0) << "a spell's losses go out with shot 0";
      if (r[2] == 200 + n) to_struck += r[3];
      if (r[2] == 110 + n) to_fighter += r[3];
    }
    EXPECT_EQ(to_struck, c.loss);
    EXPECT_EQ(to_fighter, c.shared) << "the shared hit of the unit in the fight";
    EXPECT_EQ(struck_full - std::max(0, static_cast<int>(struck->area.battle.strength)),
              std::min(c.loss, struck_full));
    EXPECT_EQ(fighter_full - std::max(0, static_cast<int>(fighter->area.battle.strength)),
              std::min(c.shared, fighter_full));
    EXPECT_EQ(static_cast<int>(sent_of(BM_FALLBACK).size()), c.fallbacks);
    EXPECT_EQ(static_cast<int>(sent_of(BM_ROUT).size()), c.routs);
    for (AvatarRecord* u : {caster, fighter, struck}) {
      SetBattleCell(u->area.battle.row, u->area.battle.col, UnitSide(u), -1);
      RemoveFromReserves(UnitSide(u), u->handle);
    }
  }
}

// The other machine's side of the same spell: the Magic message shows the
// order (the bolt flies, a volley's troopers shoot) but decides nothing
// here; the caster's Results alone take the losses, once.
TEST_F(SessionSpells, TheReceivingMachineShowsTheBoltAndTakesOnlyTheResults) {
  AvatarRecord* caster = one(200, 1, ENEMY_REALM);
  AvatarRecord* fighter = one(201, 1, ENEMY_REALM);
  AvatarRecord* target = one(100, 1, HOME_REALM);
  place(caster, 2, 2);
  place(fighter, 1, 1);
  place(target, 1, 1);
  engage(fighter, target);
  const int full = target->area.battle.strength, fighter_full = fighter->area.battle.strength;
  for (int type : {7, 8, 9, 10}) {
    SCOPED_TRACE(type);
    opp.push(BM_MAGIC, 200, 100, type, 4);  // the strongest hit
    RunAvatarThink(caster, caster->state);
    run(4);
    RunAvatarThink(target, target->state);
    RunAvatarThink(fighter, fighter->state);
    EXPECT_EQ(target->area.battle.strength, full);
    EXPECT_EQ(target->area.battle.pendingLosses, 0);
    EXPECT_EQ(target->hitKind, 0);
    EXPECT_EQ(fighter->area.battle.strength, fighter_full) << "no hit is passed on from a shown bolt";
    EXPECT_EQ(fighter->hitKind, 0);
    EXPECT_EQ(GetBattleCell(1, 1, 1), target->handle) << "no fall-back or rout decided here";
  }
  EXPECT_EQ(g_bolts, 4) << "every bolt is shown";
  // A volley ordered by magic: the troopers shoot, nothing is resolved.
  opp.push(BM_MAGIC, 200, 100, 6, 0);
  RunAvatarThink(caster, caster->state);
  int shooting = 0;
  for (int i = 0; i < caster->area.battle.troopCount; ++i)
    if (AvatarRecord* t = avatar_record(TrooperInSlot(caster, i))) shooting += t->area.trooper.troopAction == 3;
  EXPECT_GT(shooting, 0);
  RunAvatarThink(target, target->state);
  EXPECT_EQ(target->area.battle.strength, full);
  EXPECT_TRUE(opp.sent.empty()) << "the receiving machine announces nothing of the other's spell";
  // The caster's outcome arrives: taken once.
  opp.push(BM_RESULTS, 100, 4, 0);
  RunAvatarThink(target, target->state);
  run(2);
  RunAvatarThink(target, target->state);
  EXPECT_EQ(target->area.battle.strength, full - std::min(4, full));
  EXPECT_TRUE(opp.queue.empty());
  EXPECT_TRUE(opp.sent.empty());
  // Without the opponent the same hit is this machine's own again.
  opp.present = false;
  const int before = target->area.battle.strength;
  target->hitKind = 409;
  target->hitAmount = 4;
  RunAvatarThink(target, target->state);
  EXPECT_LT(target->area.battle.strength, before);
}

// The loser's wait: it polls the network, and nothing else runs (no idle
// tick: no tasks, timers or click regions), until the winner's request
// arrives with the third poll.
struct Waiting {
  ScriptedOpponent* opp = nullptr;
  int deliver_at = 3;
  int32_t kind = 199, from = ENEMY_REALM, loser = 0, winner = 0;
  void Poll(int n) {
    if (n == deliver_at) {
      opp->req_kind = kind;
      opp->req_from = from;
      opp->req_values[0] = loser;
      opp->req_values[1] = winner;
    }
  }
};

TEST_F(SessionMessages, TheWinnersResultIsTakenOnlyFromTheEnemysPlayerWithItsOwnStacks) {
  const int home = raise_stack(100, 2, 1, HOME_REALM), enemy = raise_stack(200, 2, 1, ENEMY_REALM);
  BattleArmies.home = static_cast<int16_t>(home);
  BattleArmies.enemy = static_cast<int16_t>(enemy);
  BattleHomeRealm = HOME_REALM;
  realm[ENEMY_REALM].set_player_held(1);
  struct Case {
    int32_t kind, from, loser, winner;
    int want_loser, want_winner;
  };
  const Case cases[] = {
      {199, ENEMY_REALM, 101, 200, 101, 200},  // the winner's word
      {199, ENEMY_REALM, 0, 201, 0, 201},      // the home army all fallen
      {199, 9, 101, 200, -1, -1},              // from a third realm: the local result
      {199, ENEMY_REALM, 200, 101, -1, -1},    // the stacks the wrong way round
      {199, ENEMY_REALM, 101, 998, -1, -1},    // a unit not in use
      {199, ENEMY_REALM, 101, -4, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from * 10000 + c.loser);
    Waiting w;
    w.opp = &opp;
    w.kind = c.kind, w.from = c.from, w.loser = c.loser, w.winner = c.winner;
    opp.polls = 0;
    opp.on_poll = [&w](int n) { w.Poll(n); };
    int idles = 0;
    map_.idle = [&idles] { ++idles; };
    int loser = 7, winner = 8;  // the local result
    EXPECT_TRUE(AwaitBattleResult(&loser, &winner));
    EXPECT_EQ(loser, c.want_loser < 0 ? 7 : c.want_loser);
    EXPECT_EQ(winner, c.want_winner < 0 ? 8 : c.want_winner);
    EXPECT_EQ(opp.polls, 3);
    EXPECT_EQ(idles, 0) << "nothing but the network and the window runs";
    EXPECT_EQ(opp.finalized, 0);
    EXPECT_EQ(opp.req_kind, 0) << "the request record is cleared";
    map_.idle = nullptr;
    opp.on_poll = nullptr;
  }
  // The enemy's player gone: one look at the request, one poll, then the
  // network game ends and the home army lost.
  realm[ENEMY_REALM].set_player_held(0);
  opp.events.clear();
  int loser = 7, winner = 8;
  EXPECT_TRUE(AwaitBattleResult(&loser, &winner));
  EXPECT_EQ(opp.events, (std::vector<std::string>{"poll", "finalize"}));
  EXPECT_EQ(loser, home);
  EXPECT_EQ(winner, enemy);
  // The victory's side sends the result to the enemy's player.
  SendBattleResultRequest(201, 100);
  ASSERT_EQ(opp.requests.size(), 1u);
  EXPECT_EQ(opp.requests[0], (std::array<int32_t, 6>{199, 201, 100, 0, 0, ENEMY_REALM}));
  // Outside a network game neither happens.
  set_net_session(nullptr);
  EXPECT_FALSE(AwaitBattleResult(&loser, &winner));
  SendBattleResultRequest(1, 2);
  EXPECT_EQ(opp.requests.size(), 1u);
}

// The loser's wait ends on F10 (a key press still among the window's
// messages) or the enemy's player gone, each after a last poll: what that
// poll brought (the departure itself) is taken in before the network game
// ends.
TEST_F(SessionMessages, TheLosersWaitTakesInItsLastPollBeforeItEnds) {
  const int home = raise_stack(100, 2, 1, HOME_REALM), enemy = raise_stack(200, 2, 1, ENEMY_REALM);
  BattleArmies.home = static_cast<int16_t>(home);
  BattleArmies.enemy = static_cast<int16_t>(enemy);
  BattleHomeRealm = HOME_REALM;
  struct Case {
    const char* what;
    bool f10;  // else the player leaves
  };
  for (const Case& c : {Case{"F10 pressed", true}, Case{"the enemy's player gone", false}}) {
    SCOPED_TRACE(c.what);
    realm[ENEMY_REALM].set_player_held(1);
    opp.events.clear();
    opp.on_poll = [&](int n) {
      if (n == 2) {
        if (c.f10) {
          host::headless()->push_event({host::EventType::KeyDown, 0x79, 0});
        } else {
          realm[ENEMY_REALM].set_player_held(0);
        }
      }
      if (n == 50) realm[ENEMY_REALM].set_player_held(0);  // never waits for ever here
    };
    int idles = 0;
    map_.idle = [&idles] { ++idles; };
    opp.polls = 0;
    int loser = 7, winner = 8;
    EXPECT_EQ(AwaitBattleResult(&loser, &winner), BATTLE_RESULT_ENDED);
    EXPECT_EQ(opp.events, (std::vector<std::string>{"poll", "poll", "finalize"}));
    EXPECT_EQ(idles, 0);
    EXPECT_EQ(loser, home);
    EXPECT_EQ(winner, enemy);
    map_.idle = nullptr;
    opp.on_poll = nullptr;
    host::headless()->push_event({host::EventType::KeyUp, 0x79, 0});  // let go
    pump_window_messages();
  }
}

// The last moments of a network battle, at the two machines' ends: the
// other machine's word arrives while this one waits (the idle tick), and the
// units kept are those the victor's machine settled.
struct Delivering {
  std::function<void(int)> at;
  int ticks = 0;
  void IdleTick() { at(++ticks); }
};

class SessionBattleEnd : public SessionMessages {
 protected:
  void SetUp() override {
    SessionMessages::SetUp();
    saved_enemy_realm_ = realm[ENEMY_REALM];
    realm[ENEMY_REALM].set_player_held(1);
    BattleHomeRealm = HOME_REALM;
    AdventureRealm = 0;
    home_ = army(100, 2, 4, HOME_REALM);
    enemy_ = army(200, 2, 4, ENEMY_REALM);
    BattleArmies.home = 100;
    BattleArmies.enemy = 200;
  }
  // Losses that leave the unit one man: below a quarter of its full strength.
  int all_but_one() const { return home_[0]->area.battle.strength - 1; }
  void TearDown() override {
    map_.idle = nullptr;
    realm[ENEMY_REALM] = saved_enemy_realm_;
    SessionMessages::TearDown();
  }
  std::vector<AvatarRecord*> home_, enemy_;
  RealmRecord saved_enemy_realm_{};
};

// The loser's machine: the victor's last losses are still queued when its
// Win arrives. They are counted before the armies are consolidated (the
// unit left one man is broken, not kept whole), and the units kept are
// the victor's: it deletes what it saw fall and tells this machine before
// its result, which then deletes nothing of its own view.
TEST_F(SessionBattleEnd, TheLosersMachineCountsTheLastLossesAndKeepsTheVictorsUnits) {
  ASSERT_EQ(home_.size(), 2u);
  ASSERT_EQ(enemy_.size(), 2u);
  ASSERT_GE(home_[0]->area.battle.fullStrength, 8);
  place(home_[0], 0, 2);  // in the fight, its formation made
  opp.push(BM_RESULTS, 100, all_but_one(), 0);
  opp.push(BM_MOVE, 101, 0, 0);  // a move of this machine's own unit: not the other's to make
  opp.push(BM_WIN, 1);
  const int16_t row = home_[1]->area.battle.row;
  BattleMessageStep(home_[1]);
  EXPECT_EQ(DefeatAnnounced, 1);
  EXPECT_EQ(home_[0]->area.battle.strength, 1) << "the queued losses counted at the defeat";
  EXPECT_TRUE(UnitFallen(home_[0]->handle)) << "one man of a full unit is broken";
  EXPECT_EQ(home_[1]->area.battle.row, row);
  EXPECT_EQ(GetBattleCell(2, 4, 0), -1);
  ASSERT_EQ(opp.queue.size(), 1u);
  EXPECT_EQ(opp.queue.front().w[1], BM_MOVE);
  // This machine's view has the enemy's second unit fallen; the victor's
  // machine kept it, and deleted the broken unit 100.
  enemy_[1]->state = 20;
  // The other machine's words come with this machine's polls.
  opp.polls = 0;
  opp.on_poll = [&](int n) {
    if (n == 1) DeleteUnit(100, 0, 1);  // the victor's unit message
    if (n == 3) {
      opp.req_kind = BATTLE_RESULT_REQUEST;
      opp.req_from = ENEMY_REALM;
      opp.req_values[0] = 101;
      opp.req_values[1] = 200;
    }
  };
  FinishDefeat(0, 0);
  opp.on_poll = nullptr;
  EXPECT_EQ(opp.polls, 3);
  EXPECT_EQ(BattleResult.loser, 101);
  EXPECT_EQ(BattleResult.winner, 200);
  EXPECT_FALSE(LiveUnit(100));
  EXPECT_TRUE(LiveUnit(101));
  EXPECT_TRUE(LiveUnit(200));
  EXPECT_TRUE(LiveUnit(201)) << "the victor kept it: so does the loser";
  EXPECT_EQ(opp.finalized, 0);
}

// The victor's machine: the loser's Win comes after its last losses; the
// field is settled only once the Win is here, so the losses it decided for
// the victor's units count in what the victor deletes and reports.
TEST_F(SessionBattleEnd, TheVictorsMachineSettlesOnlyAfterTheLosersLastWord) {
  ASSERT_EQ(home_.size(), 2u);
  ASSERT_EQ(enemy_.size(), 2u);
  ASSERT_GE(home_[0]->area.battle.fullStrength, 8);
  place(home_[0], 0, 2);
  place(enemy_[0], 1, 1);  // on the field: lost with it
  VictoryEnd();
  ASSERT_EQ(opp.count(BM_WIN), 1);
  Delivering d;
  d.at = [&](int tick) {
    if (tick == 3) {
      opp.push(BM_RESULTS, 100, all_but_one(), 0);
      opp.push(BM_WIN, 0);
    }
  };
  map_.idle = [&d] { d.IdleTick(); };
  FinishVictory(0, 0);
  EXPECT_EQ(d.ticks, 3) << "the victor waited for the loser's Win";
  EXPECT_FALSE(LiveUnit(100)) << "broken by the loser's last losses";
  EXPECT_TRUE(LiveUnit(101));
  EXPECT_FALSE(LiveUnit(200));
  EXPECT_TRUE(LiveUnit(201));
  ASSERT_EQ(opp.requests.size(), 1u);
  EXPECT_EQ(opp.requests[0], (std::array<int32_t, 6>{BATTLE_RESULT_REQUEST, 201, 101, 0, 0, ENEMY_REALM}));
  EXPECT_TRUE(opp.queue.empty());
}

// The victor's wait never outlasts the other machine: a rival claim of the
// victory (both machines won), the opponent gone or the enemy realm no
// longer a player's end it.
TEST_F(SessionBattleEnd, TheVictorsWaitEndsWithoutTheLosersWord) {
  struct Case {
    const char* what;
    std::function<void()> happen;
    bool conceded;
  };
  const Case cases[] = {
      {"the loser's Win", [&] { opp.push(BM_WIN, 0); }, true},
      {"a rival claim", [&] { opp.push(BM_WIN, 1); }, false},
      {"the opponent gone", [&] { opp.present = false; }, false},
      {"the realm no player's", [&] { realm[ENEMY_REALM].set_player_held(0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opp.present = true;
    OpponentId = kOpponent;
    OpponentWinsSeen = 0;
    realm[ENEMY_REALM].set_player_held(1);
    Delivering d;
    d.at = [&](int tick) {
      if (tick == 2) c.happen();
    };
    map_.idle = [&d] { d.IdleTick(); };
    EXPECT_EQ(AwaitOpponentConcession(), c.conceded);
    EXPECT_EQ(d.ticks, 2);
    map_.idle = nullptr;
  }
}

TEST(BattleMessageRanges, TheValuesThatMayAct) {
  struct Case {
    int sub, a, b;
    bool ok;
  };
  const Case cases[] = {
      {BM_MOVE, 0, 0, true},       {BM_MOVE, 2, 4, true},          {BM_MOVE, 3, 0, false},
      {BM_ARRIVE, 0, 5, false},    {BM_RESULTS, 0, 408, true},     {BM_RESULTS, 9999, 0, true},
      {BM_RESULTS, -1, 0, false},  {BM_RESULTS, 1, 407, false},    {BM_FALLBACK, -1, 1, true},
      {BM_FALLBACK, 2, 0, false},  {BM_MAGIC, 5, 6, true},         {BM_MAGIC, 5, 10, true},
      {BM_MAGIC, 5, 11, false},    {BM_MAGIC, 5, 5, false},        {BM_WIN, 1, 0, true},
      {BM_WIN, 2, 0, false},       {BM_ROUT, 0, 0, true},          {BM_TO_RESERVES, 0, 0, true},
      {0, 0, 0, false},            {9, 0, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BattleMessageValid(c.sub, c.a, c.b, 0), c.ok) << c.sub << " " << c.a << " " << c.b;
}

}  // namespace
}  // namespace battletest

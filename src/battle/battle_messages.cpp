/*
 * Carries a field battle between two machines of a network game. BeginBattleMessages must run
 * first: it empties the queue and sets OpponentId, against which sending and taking are both
 * tested. The battle reaches the session through the function pointers of battle_link, whose
 * versions here skip messages from anyone else or with values out of range. Win messages collect
 * as bits in OpponentWinsSeen; the victor's wait reads them before the field is settled, while the
 * loser's machine waits for the result request.
 */
#include "battle/battle_messages.h"

#include <sched.h>

#include "battle/battle_scene.h"
#include "battle/battle_state.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/seams.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"

namespace {

const char* kind_name(int sub) {
  static const char* const names[9] = {"?", "Move", "Arrive", "Results", "Rout", "FallBack", "Magic", "Win", "ToReserves"};
  return sub >= 1 && sub <= 8 ? names[sub] : names[0];
}

bool has_player(int32_t player) { return net_session().HasPlayer(player); }

// A Win carries its side where the other kinds carry the unit. Nothing goes
// out without an opponent (the battle's ends call the link directly).
void send(int sub, int unit, int a, int b, int c, int32_t player) {
  if (player == NO_OPPONENT || player != OpponentId || !OpponentPresent()) return;
  // The side takes the unit's place and the caller's unit is dropped: send(BM_WIN, unit, 1, ...)
  // passes 1 first, and acceptable and take_win read it back from w[2].
  if (sub == BM_WIN) {
    DebugTrace("SendWin: %d Won\n", a);
    net_session().SendBattleMessage(sub, a, 0, 0, 0, player);
    return;
  }
  net_session().SendBattleMessage(sub, unit, a, b, c, player);
}

// The taken message's sender and values: false (with a trace) when it must
// not act.
bool acceptable(int sub, const int32_t w[6]) {
  const int32_t from = net_session().LastBattleMessageSender();
  if (OpponentId == NO_OPPONENT || from != OpponentId) {
    DebugTrace("Battle message %s for unit %d dropped: from player %d, not the opponent\n", kind_name(sub), w[2],
               from);
    return false;
  }
  const bool ok = sub == BM_WIN ? (w[2] == 0 || w[2] == 1) : BattleMessageValid(sub, w[3], w[4], w[5]);
  if (!ok)
    DebugTrace("Battle message %s for unit %d dropped: values %d %d %d out of range\n", kind_name(sub), w[2], w[3],
               w[4], w[5]);
  return ok;
}

bool take_unit(int sub, int unit, int32_t out[3]) {
  int32_t w[6];
  // Refused messages are passed over, so a bad one in front doesn't hide a good one behind it. The
  // guard limits one call to 1000 tries, and out is written only on success.
  for (int guard = 0; guard < 1000 && net_session().TakeUnitBattleMessage(sub, unit, w); ++guard) {
    if (!acceptable(sub, w)) continue;
    out[0] = w[3], out[1] = w[4], out[2] = w[5];
    return true;
  }
  return false;
}

bool take_win(int32_t* side) {
  int32_t w[6];
  for (int guard = 0; guard < 1000 && net_session().TakeBattleMessage(BM_WIN, w); ++guard) {
    if (!acceptable(BM_WIN, w)) continue;
    *side = w[2];
    return true;
  }
  return false;
}

}  // namespace

void InstallSessionBattleLink() {
  battle_link.has_player = has_player;
  battle_link.send = send;
  battle_link.take_unit = take_unit;
  battle_link.take_win = take_win;
}

void BeginBattleMessages() {
  if (!battle_link.send) InstallSessionBattleLink();
  NetSession& net = net_session();
  net.ClearBattleMessageQueue();
  // Reset at each start, so that an opponent or a Win bit from an earlier battle can't carry over
  // into a local one.
  OpponentId = NO_OPPONENT;
  OpponentWinsSeen = 0;
  if (net.IsMultiPlayerGame() && net.IsNetworkRealm(BattleEnemyRealm)) {
    const int id = net.RealmPlayerId(BattleEnemyRealm);
    if (id != -1) OpponentId = id;
  }
}

bool BattleMessageValid(int sub, int32_t a, int32_t b, [[maybe_unused]] int32_t c) {
  switch (sub) {
    case BM_MOVE:
    case BM_ARRIVE:
      return a >= 0 && a <= 2 && b >= 0 && b <= 4;
    case BM_RESULTS:
      return a >= 0 && (b == 0 || b == 408);
    case BM_FALLBACK:
      return a >= -1 && a <= 1 && b >= -1 && b <= 1;
    case BM_MAGIC:
      return b >= 6 && b <= 10;
    case BM_WIN:
      return a == 0 || a == 1;
    case BM_ROUT:
    case BM_TO_RESERVES:
      return true;
    default:
      return false;
  }
}

int32_t OpponentWinsSeen = 0;

namespace {
constexpr int KEY_F10 = 0x79;

// Takes the queued Win messages into OpponentWinsSeen; with end_battle each
// also ends the battle here (side 1, the opponent won: in defeat).
void take_wins(bool end_battle) {
  int32_t side = 0;
  for (int guard = 0; guard < 1000 && battle_link.take_win(&side); ++guard) {
    DebugTrace("CheckWin: %d Wins\n", side);
    // The bits add up: side 1 sets 2, side 0 sets 1, both give 3. They are set even without
    // end_battle, so the victor's wait can learn of a Win without ending the battle again.
    OpponentWinsSeen |= side == 1 ? OPPONENT_CLAIMED_VICTORY : OPPONENT_CONCEDED;
    if (!end_battle) continue;
    if (side == 1)
      DefeatEnd();
    else
      VictoryEnd();
    BattleRedraw = 1;
  }
}

bool enemy_realm_player_held() {
  return BattleEnemyRealm > 0 && BattleEnemyRealm < REALM_COUNT && realm[BattleEnemyRealm].player_held();
}

// A stack named by the other machine: none (0), or a unit in use of the realm.
bool stack_of(int unit, int realm_index) {
  if (unit == 0) return true;
  // The order matters: the range and LiveUnit are tested before units[unit] is read, as the number
  // comes from the other machine.
  return unit > 0 && unit < MAX_UNITS && LiveUnit(unit) && static_cast<int>(units[unit].Realm()) == realm_index;
}
}  // namespace

void TakeBattleWins() {
  if (!OpponentPresent() || !battle_link.take_win) return;
  take_wins(true);
}

void SendBattleResultRequest(int loser, int winner) {
  NetSession& net = net_session();
  if (!net.IsMultiPlayerGame()) return;
  net.SendRequest(BATTLE_RESULT_REQUEST, loser, winner, 0, 0, BattleEnemyRealm);
  net.ClearRequest();
}

bool AwaitOpponentConcession() {
  NetSession& net = net_session();
  for (;;) {
    if (!net.IsMultiPlayerGame() || !OpponentPresent() || !battle_link.take_win) return false;
    take_wins(false);
    // The concession is tested first, so with both bits set the answer is true. A bit left by an
    // earlier TakeBattleWins counts too, and then nothing is polled.
    if (OpponentWinsSeen & OPPONENT_CONCEDED) return true;
    if (OpponentWinsSeen & OPPONENT_CLAIMED_VICTORY) {
      DebugTrace("Both machines claim the victory: each settles its own field\n");
      return false;
    }
    // These exits come after the Wins are taken, so a concession brought in by the last poll still
    // counts with F10 held.
    if (is_key_down(KEY_F10) != 0 || !enemy_realm_player_held() || fQuitting) return false;
    net.LookForMessages();
    domain_screen().IdleTick();
  }
}

int AwaitBattleResult(int* loser, int* winner) {
  NetSession& net = net_session();
  if (!net.IsMultiPlayerGame()) return BATTLE_RESULT_NONE;
  for (;;) {
    if (net.GetRequestKind() == BATTLE_RESULT_REQUEST) {
      const int from = net.GetRequestSender();
      // Copied out before ClearRequest, because the tests and the trace below still need the
      // values.
      const int l = net.GetRequestValue(1), w = net.GetRequestValue(2);
      net.ClearRequest();
      // Seen from this machine, the loser must be a home stack and the winner an enemy one. With
      // home realm 2 and enemy realm 5, a loser belonging to realm 5 is refused, and the caller's
      // values stay.
      if (from == BattleEnemyRealm && stack_of(l, BattleHomeRealm) && stack_of(w, BattleEnemyRealm)) {
        *loser = l;
        *winner = w;
        CheckRegentLost();
        return BATTLE_RESULT_TAKEN;
      }
      DebugTrace("Battle result from realm %d (loser %d, winner %d) refused: the local result stands\n", from, l, w);
      CheckRegentLost();
      return BATTLE_RESULT_REFUSED;
    }
    // The loser's machine waits and does nothing else: the battle panel
    // answers no click meanwhile. The poll comes before the test, so that
    // what already arrived is taken in before the game may end.
    net.LookForMessages();
    pump_window_messages();
    sched_yield();
    // Both are read once after the poll, so the decision and the log line speak of the same state.
    const bool enemy_player = enemy_realm_player_held();
    const bool f10 = is_key_down(KEY_F10) != 0;
    if (f10 || !enemy_player || fQuitting) {
      if (fVerbose)
        LogLineF("Finalizing NPCBattle - VK_F10=%ld and PlayerCtrl[%ld]=%ld", f10 ? 32768L : 0L,
                 static_cast<long>(BattleEnemyRealm), enemy_player ? 0L : 1L);
      net.Finalize();
      *loser = BattleArmies.home;
      *winner = BattleArmies.enemy;
      CheckRegentLost();
      return BATTLE_RESULT_ENDED;
    }
  }
}

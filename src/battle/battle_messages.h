// The field battle's messages over the network session: the link that
// carries them (sends to the opponent; takes only the opponent's messages
// whose values make sense here, dropping the rest with a trace line), the
// opponent found and the queue emptied at the battle's start, and the Win
// messages that end the battle.
//
// The link goes on NetSession at the battle's start and carries request 199,
// the winner's result. Each machine resolves what strikes its own units in
// melee and what its own units shoot or cast; the other machine's volley or
// spell is only shown (ShowPendingAction, SpellHitShownOnly) until its Results
// come. At the end the victor's machine alone settles the field: it waits for
// the loser's Win, counts every queued message (SettleUnitMessages), deletes
// the fallen of both armies (the unit messages reach the loser's machine ahead
// of request 199), and the loser's machine keeps what it is told.
#pragma once
#include <cstdint>

// battle_link through net_session().
void InstallSessionBattleLink();
// At the battle's start (after BattleEnemyRealm is known): the session's
// link installed unless one is, the queue emptied, OpponentId = the player
// who holds the enemy realm in a network game, else NO_OPPONENT.
void BeginBattleMessages();
// Whether a received message of the sub-type with arguments a, b, c may act:
// a Move or Arrive names a cell (row 0..2, column 0..4), Results has points
// of 0 or more and a shot of 0 or 408, a FallBack steps by -1..1, Magic has a
// spell type 6..10, Win a side of 0 or 1.
bool BattleMessageValid(int sub, int32_t a, int32_t b, int32_t c);
// The queued Win messages: side 1 (the opponent won) ends the battle in
// defeat here, side 0 in victory. Called by the message step.
void TakeBattleWins();
// The Win messages taken from the opponent in this battle (emptied at the
// start): the opponent conceded (side 0), or it claimed the victory (side 1).
constexpr int32_t OPPONENT_CONCEDED = 1, OPPONENT_CLAIMED_VICTORY = 2;
extern int32_t OpponentWinsSeen;

// ---- the result of a network battle ----
constexpr int32_t BATTLE_RESULT_REQUEST = 199;
// The winner's machine (victory): in a network game, the realm request 199
// with (loser, winner, 0, 0) to the player holding BattleEnemyRealm.
void SendBattleResultRequest(int loser, int winner);
// The loser's machine (defeat): in a network game, waits for the winner's
// request 199, polling the network, pumping the window's messages and giving
// up the time slice, nothing else: no frame runs meanwhile (no tasks, timers
// or click regions). Taken only from the
// player holding BattleEnemyRealm and only with stacks that are 0 or units
// in use of the home (loser) and enemy (winner) realms; any other request
// leaves the local result in loser and winner. When F10 is held or the enemy
// realm's player is gone after a poll the network game ends and the home army
// lost to the enemy army. TAKEN (the winner's stacks in loser and winner), REFUSED (a
// request not taken), ENDED, or NONE outside a network game (nothing
// changed).
enum BattleResultWait { BATTLE_RESULT_NONE = 0, BATTLE_RESULT_TAKEN, BATTLE_RESULT_REFUSED, BATTLE_RESULT_ENDED };
int AwaitBattleResult(int* loser, int* winner);
// The winner's machine, before it settles the field: waits (polling the
// network, the idle tick) until the opponent's Win with side 0 has been
// taken, so that every message the loser sent before it is queued here.
// False, at once or later, outside a network game, without an opponent,
// when both machines claim the victory, when F10 is held, the enemy realm's
// player is gone or the program quits.
bool AwaitOpponentConcession();

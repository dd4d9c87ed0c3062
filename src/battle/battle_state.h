// The battle-wide values of a field battle (clock, pace and skill factors,
// the opponent of a network battle, the pause, the spell of the order under
// way, the panel's inspected unit...), their one reset at the battle's
// start, the leader bytes the rules read from a unit's character, the
// battle's sounds and hints, and the sends and receipts of battle messages
// (which need an opponent: without one they do nothing).
#pragma once
#include <cstdint>

struct AvatarRecord;

constexpr int32_t BattleTimeUnit = 91;  // ticks
constexpr int32_t NO_OPPONENT = 777777777;

extern int32_t BattleClock;         // stands still while paused
extern int32_t BattleClockReading;  // gameClock at the last step of the clock
extern int32_t BattleSpeedFactor;   // 3 - battle speed option: 1..3
extern int32_t BattleSkillFactor;   // 3 - battle difficulty option: 1..3
extern int32_t BattleRedraw;
extern int32_t OpponentId;
extern int32_t fBattlePaused;
// The spell of the magic order being handed from item to order (-1 none).
extern int32_t fBtlMagicType;
extern int32_t fBtlMagicResult;
extern int32_t CombatSeen;
extern int32_t EnemyUnitsAtStart;
extern int32_t UnitPlaced;
extern int16_t InspectedUnit;
extern int16_t SelectedUnit;
extern int32_t BattlePanelMode;
extern int32_t BattleViewMode;
extern int32_t MagicOption;
// The battle lesson's hints still to show once: 3536 the opening (five
// frames in), 3537 the orders (ten frames after it), 3538 a home unit's
// first arrival in its cell, 3540 the first contact.
extern int32_t HintOpeningPending, HintOrdersPending, HintArrivalPending, HintContactPending;

// Every value above to its start (BattleSceneStart): the clock at gameClock,
// the factors from the battle speed (0..2) and difficulty (0..2) options.
void ResetBattleValues(int battle_speed_option, int battle_difficulty_option);
// The same with the game options as the front end holds them.
void ResetBattleValues();
// Steps the clock by the game clock unless paused.
void StepBattleClock();
int32_t MeleeInterval();

// ---- the unit's leader (its character record) ----
int LeaderBattleBonus(const AvatarRecord* unit);
bool LeaderLossImmune(const AvatarRecord* unit);
bool LeaderCreatureBane(const AvatarRecord* unit);
int LeaderMagicResistance(const AvatarRecord* unit);
int LeaderImmunity(const AvatarRecord* unit, int which);  // 0..2
// The class of entry 0 or 1 (-1 none).
int LeaderClass(const AvatarRecord* unit, int entry);

// ---- sounds and hints ----
void BattleSound(int id, int range, int code);
void BattleHint(int text);
// While a tutorial game runs; while its battle lesson runs.
bool TutorialGame();
bool BattleLesson();

// ---- battle messages ----
enum BattleMessageKind {
  BM_MOVE = 1,
  BM_ARRIVE = 2,
  BM_RESULTS = 3,
  BM_ROUT = 4,
  BM_FALLBACK = 5,
  BM_MAGIC = 6,
  BM_WIN = 7,
  BM_TO_RESERVES = 8,
};
// The network layer's side of battle messages, installed by the shell at
// start (InstallSessionBattleLink); while empty no opponent is ever present.
struct BattleLink {
  bool (*has_player)(int32_t player) = nullptr;
  void (*send)(int sub, int unit, int a, int b, int c, int32_t player) = nullptr;
  // The oldest queued message of that sub-type for the unit: true and its
  // arguments a, b, c.
  bool (*take_unit)(int sub, int unit, int32_t out[3]) = nullptr;
  bool (*take_win)(int32_t* side) = nullptr;
};
extern BattleLink battle_link;

// The opponent-present test: false (and no opponent for the rest of the
// battle) once the opponent's player is gone.
bool OpponentPresent();
void SendMove(AvatarRecord* unit);
void SendArrive(AvatarRecord* unit);
void SendResults(AvatarRecord* unit, int points, int shot);
void SendRout(AvatarRecord* unit);
void SendFallBack(AvatarRecord* unit, int step_row, int step_col);
void SendMagic(AvatarRecord* unit);
void SendToReserves(AvatarRecord* unit);
// A queued Move for an enemy unit of a network player, carried out.
void CheckMove(AvatarRecord* unit);
// An enemy unit marching: an Arrive for it was queued.
bool TakeArrive(AvatarRecord* unit);
// The unit's queued messages in their order (Magic, Rout, FallBack,
// ToReserves, every Results, every Win).
void BattleMessageStep(AvatarRecord* unit);
// At the battle's end: every message queued for the unit (its moves, its
// return to the reserves, rout, fall-back and every Results) is taken at
// once and its losses counted into its strength; a unit left with none is
// destroyed. Shown orders (Magic) are dropped; Wins stay queued.
void SettleUnitMessages(AvatarRecord* unit);

// Units arriving in a province and what follows: a stack of the same realm
// may join the one standing there, a hostile stack fights. Battles of the
// home realm go through the battle-choice panel (a field battle, a
// withdrawal, or an automatic result); battles between other realms are
// resolved automatically. After a battle the losing stack withdraws to a
// safe neighbour or is destroyed. Also the realm score (provinces and
// artifacts) used by the victory test, the turn report and the villain's
// choice of an ally.
#pragma once
#include <cstdint>

// The outcome of the last battle (written by the automatic battle, by a
// withdrawal and by the field battle when it ends).
struct BattleResultRecord {
  int8_t moving_realm;  // realm of the arriving stack
  int16_t winner;       // head unit of the winning stack; 0 when it was destroyed too
  int16_t loser;        // head unit of the losing stack; 0 when it was destroyed
  int16_t winner_realm;
  int16_t loser_realm;
  int16_t winner_losses;  // units the winner lost
  int16_t loser_losses;   // units the loser lost
};
extern BattleResultRecord BattleResult;
// Set when a battle was resolved or a field battle queued; the loser's
// withdrawal acts only while it is set and clears it.
extern int32_t BattleResultPending;
// The battle-choice panel's answer (1 field battle, 2 withdraw, 0 automatic)
// and its wait flag; the battle-result panel's wait flag. The panels are the
// realm map's (domain/battle_panels.h), opened through the DomainScreen.
extern int16_t BattleChoice;
extern int32_t fBattleChoiceWait;
extern int32_t fBattleResultWait;
// Sync points after battles in a network game are 9 + this (0..3); the
// machine back from a field battle meets the others at the same number.
extern int32_t ArrivalSyncIndex;
// A field battle scene was queued; the domain screen's return from it
// clears it.
extern int32_t fFieldBattleStarted;
// Set by the tutorial's battle set-up; the withdrawal clears it.
extern int32_t fTutorialBattle;

// What a battle's panels and messages print: a province's name ("" for
// none), a unit's realm (-1 for none) and its province (0 for none).
const char* ArrivalProvinceName(int p);
int ArrivalUnitRealm(int u);
int ArrivalUnitProvince(int u);

constexpr int SCENE_FLAG_UNCHOSEN = 99;
// Icons of the villain's leader and of the other unit that never falls in
// an automatic battle.
constexpr int VILLAIN_LEADER_ICON = 60;
constexpr int STEADFAST_ICON = 62;

// ---- arrival ----
// What follows when the unit reaches its province: 0 nothing, 1 a field
// battle scene was queued, 2 a battle of the home realm was resolved (or one
// elsewhere waited for), 6 a battle between two other realms was resolved.
// With join_only set only joining is looked at, otherwise only battles.
int CheckUnitArrival(int unit, int join_only);
// Resolves the battle between the two BattleArmies into BattleResult; send
// publishes the deletions.
void NPCBattleResults(int send);
// Moves the loser of the pending battle to a safe neighbour, or destroys its
// stack when there is none.
void WithdrawLosingUnit(int send);
// Whether the unit's stack could withdraw to a neighbouring province.
bool CanRetreat(int unit);
// Readies the spells of the leaders of the home army before a field battle.
void PrepareBattleLeaders();
// The battle scene's terrain letter of a province terrain kind.
char BattleTerrainLetter(int terrain);
// A unit's worth in the automatic battle (no random part).
int AutoBattleUnitValue(int unit);

// ---- scores ----
// The five parts of a province score: own provinces, provinces of realms
// bound (level 5), allied (4) and at peace (3) with the realm, and the
// special provinces.
struct ProvinceScoreParts {
  int own, bound, allied, peace, special;
};
// 0 for a realm not in play; parts (when given) receives the five sums.
int ProvinceScore(int realm, ProvinceScoreParts* parts = nullptr);
int ArtifactScore(int realm);
// ProvinceScore + ArtifactScore (16-bit).
int RealmScore(int realm);

namespace dv {
void reset_arrival_state();
}

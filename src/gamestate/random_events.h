// What strikes the realm map between turns: random events on provinces, the
// villain realm's storyline, monster hordes, the warded province, the home
// regent's treasury modifier; the decay of castles at the end of a turn; and
// the counts of unit and holding records in use.
#pragma once
#include <cstdint>

// The villain's storyline (kept in the saved game's header): 0 not begun,
// 1 first cut scene shown, 2 an ally chosen, 3 the ally absorbed.
extern int32_t& VillainStage;
// The realm chosen as the villain's ally at stage 2 (0 before).
extern int32_t& VillainAlly;

constexpr int VILLAIN_STAGE_ALLY = 2;
constexpr int HORDE_REGENT = 33;
constexpr int WARDED_PROVINCE = 134;

void RandomEventTurn();
void ApplyRandomEvent(int kind, int province);
void DegradeCastles();
bool CastleBesieged(int province, int holding);
bool ForeignCastleInProvince(int province, int realm);
int CountUnitsInUse();
int UnitsInUseCap();
void CountUnitsAndPlaces();

// ---- calls into parts of the game built elsewhere ----
// Each is a stand-in until its owner provides it; tests replace them.
struct RandomEventSeams {
  // The villain's cut scene 1..3 (front end); returns when it ends.
  void (*PlayCutScene)(int n) = nullptr;
  // A realm's score of the last turn report (unit arrival and scores).
  int (*RealmScore)(int realm) = nullptr;
  // The network re-seed point; nothing outside a network game.
  void (*NextRandSeed)(const char* source, int line) = nullptr;
  // The run-time random generator (tests script it).
  int (*Rand)() = nullptr;
};
RandomEventSeams& random_event_seams();
void NextRandSeed(const char* source, int line);
// A draw 0..32767 of the generator the turn's rules use.
int TurnRand();
// The realm's score (its province and artifact totals); 0 until the scores
// exist.
int RealmScoreTotal(int realm);

namespace dv {
void reset_random_event_state();
}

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
// Tests replace the generator. The cut scenes go through the front end's
// interface and the seed points through the network session's.
struct RandomEventSeams {
  // The run-time random generator (tests script it).
  int (*Rand)() = nullptr;
};
RandomEventSeams& random_event_seams();
// The network session's seed point.
void NextRandSeed(const char* source, int line);
// A draw 0..32767 of the generator the turn's rules use.
int TurnRand();

namespace dv {
void reset_random_event_state();
}

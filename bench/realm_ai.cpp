// The computer realms' administration of a whole turn (every realm of the
// map in play and run by the computer, about 800 units), and the mover's
// path across the map.
#include <benchmark/benchmark.h>

#include "bench_world.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "domain/domain_screen.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "gamestate/domain_turn.h"
#include "realm/actions.h"
#include "realm/administration.h"
#include "realm/finders.h"
#include "realm/ai_tables.h"
#include "realm/moves.h"

namespace {

GameStateImage g_world;

void setup() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  LoadInitialGame();
  ResetSavedTurnWords();
  InitRealmAIRecords();
  HomeRealm = 0;
  iTurn = 12;
  benchkit::grow_units(800);
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    realm[r].set_in_play(1);
    realm[r].set_player_held(0);
  }
  CaptureGameState(g_world);
}

void BM_AdministrationOfEveryRealm(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    state.PauseTiming();
    RestoreGameState(g_world);
    state.ResumeTiming();
    DoNPCAdmin();
  }
}
BENCHMARK(BM_AdministrationOfEveryRealm)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", [](const std::vector<double>& v) {
      std::vector<double> s(v);
      std::sort(s.begin(), s.end());
      return s[static_cast<size_t>(0.99 * static_cast<double>(s.size() - 1))];
    });

void BM_MoverAcrossTheMap(benchmark::State& state) {
  setup();
  RestoreGameState(g_world);
  // The stack and goal with the longest path the greedy mover completes.
  int head = 0, from = 0, to = 0, steps = -1;
  for (int u = 1; u < MAX_UNITS; ++u) {
    if (units[u].Realm() == 0 || units[u].not_head() || units[u].province() == 0) continue;
    const UnitRecord keep = units[u];
    const int r = static_cast<int>(units[u].Realm()), a = static_cast<int>(units[u].province());
    ActingRealm = static_cast<int8_t>(r);
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      TargetUnit = u;
      TargetProvince = p;
      realm[r].treasury = 60000;
      const int d = ProvinceDistance(a, p, 0, false);
      if (p != a && d > steps && npc_move(a) == 1) {
        steps = d;
        head = u;
        from = a;
        to = p;
      }
      units[u] = keep;
    }
  }
  if (!head) {
    state.SkipWithError("no path");
    return;
  }
  const int r = static_cast<int>(units[head].Realm());
  ActingRealm = static_cast<int8_t>(r);
  int reached = 0;
  for (auto _ : state) {
    TargetUnit = head;
    TargetProvince = to;
    realm[r].treasury = 60000;
    reached = npc_move(from);
  }
  state.counters["reached"] = reached;
  state.counters["distance"] = ProvinceDistance(from, to, 0, false);
}
BENCHMARK(BM_MoverAcrossTheMap)->Unit(benchmark::kMicrosecond);

// The action phase from its start: the administration has drawn the order.
void start_actions() {
  RestoreGameState(g_world);
  DoNPCAdmin();
  RealmOrderCursor = 0;
  AIRound = AIRoundCounter = 1;
  ActionTurn = 1;
  ActionsDoneFlag = 0;
  MovementPhaseFlag = 0;
  ActingRealm = NO_ACTING_REALM;
}

// Stacks on the march arrive at once, as the map view would bring them in
// after their frames on the way.
void arrive() {
  for (int u = 1; u < MAX_UNITS; ++u) {
    UnitRecord& x = units[u];
    if (x.Realm() == 0 || x.DestProvince() == 0) continue;
    x.set_province(x.DestProvince());
    x.set_DestProvince(0);
    x.set_move_count(0);
  }
}

// One call of the action round (one realm's turn, or a step of a movement
// phase) in observer mode; the counters give the median and the 99th
// percentile of single calls.
void BM_DoNPCActionPerCall(benchmark::State& state) {
  setup();
  start_actions();
  std::vector<double> times;
  times.reserve(1 << 16);
  for (auto _ : state) {
    if (ActionsDoneFlag) {
      state.PauseTiming();
      start_actions();
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    RealmActionWalk();
    const auto t1 = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    state.PauseTiming();
    arrive();
    state.ResumeTiming();
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[static_cast<size_t>(0.99 * static_cast<double>(times.size() - 1))];
    state.counters["max_us"] = times.back();
  }
}
BENCHMARK(BM_DoNPCActionPerCall)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// A whole action phase of every computer realm: three walks with their
// movement phases.
void BM_WholeAIDomainTurn(benchmark::State& state) {
  setup();
  long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    start_actions();
    state.ResumeTiming();
    while (!ActionsDoneFlag) {
      RealmActionWalk();
      arrive();
      ++calls;
    }
  }
  state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeAIDomainTurn)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p99", [](const std::vector<double>& v) {
      std::vector<double> s(v);
      std::sort(s.begin(), s.end());
      return s[static_cast<size_t>(0.99 * static_cast<double>(s.size() - 1))];
    });

}  // namespace

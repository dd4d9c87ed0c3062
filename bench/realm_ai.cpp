// The computer realms' administration of a whole turn (every realm of the
// map in play and run by the computer, about 800 units), and the mover's
// path across the map.
#include <benchmark/benchmark.h>

#include "bench_world.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gamestate/domain_screen.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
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

}  // namespace

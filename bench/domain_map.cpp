// The realm map's repaint at the closest and the widest zoom with about 800
// units and 1000 holdings, and the start-of-turn work with its autosave.
#include <benchmark/benchmark.h>

#include "bench_world.h"

#include "bench_kit.h"
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "domain/domain_screen.h"
#include "domain/domain_phases.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "host/host.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"

namespace {

bool g_ready = false;

// The demo installation, the initial game grown to about 800 units and 1000
// holdings, and the domain screen brought up.
void setup() {
  if (g_ready) return;
  g_ready = true;
  const std::string dir = benchkit::demo_install();
  if (dir.empty()) std::abort();
  host::select_backend(true);
  dv::set_install_dir(dir);
  MemInit(4098, 3072, 14000, 0);
  install_picture_type();
  LoadInitialGame();
  ResetSavedTurnWords();
  HomeRealm = 1;
  ActingRegent = static_cast<int32_t>(realm[1].regent());
  // More units: copies of the existing heads, each a stack of its own.
  benchkit::grow_units(800);
  // More holdings: villages placed beside existing ones, outside any chain.
  for (int h = 1, src = 1; h < HOLDING_COUNT; ++h) {
    if (places[h].owner() != 0) continue;
    while (places[src].owner() == 0) src = src % 999 + 1;
    places[h] = places[src];
    places[h].x = static_cast<int16_t>(places[src].x + 7);
    places[h].next = 0;
    src = src % 999 + 1;
  }
  fRealmChosen = 1;
  iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  InitDomainTurn();
  iStartCountdown = 0;
  for (int k = 93; k < 122; ++k) ShowHoldingKind[k] = 1;
}

void BM_MapRepaint(benchmark::State& state) {
  setup();
  iMapZoom = static_cast<int32_t>(state.range(0));
  iMapZoomMax = 1097;
  iViewCentreX = 1000;
  iViewCentreY = 1100;
  DomainViewStep();
  for (auto _ : state) {
    for (int u = 1; u < MAX_UNITS; ++u) units[u].set_DestProvince(0);
    DomainMapRepaint();
  }
}
BENCHMARK(BM_MapRepaint)->Arg(128)->Arg(256)->Arg(1097)->Unit(benchmark::kMillisecond);

void BM_StartOfTurn(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    ClearEventQueue();
    StartOfDomainTurn();
  }
}
BENCHMARK(BM_StartOfTurn)->Unit(benchmark::kMillisecond);

}  // namespace

// Things and the viewer in the demo level: collision with 800 linked things
// (check_thing_blocking and one frame of move_viewer), and one frame of the
// goblin's walk decoded and fetched (NextAnimFrame).
#include <benchmark/benchmark.h>

#include "bench_level.h"
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine3d/collision.h"
#include "engine3d/level.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "host/host.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"

namespace {

// A temporary installation made by dvdemo (beside this program) with the
// demo level entered and its thing table filled to 800 with barrels spread
// over the hall.
struct Install {
  std::string dir;
  bool ok = false;
  Install() {
    dir = benchkit::enter_demo_hall();
    if (dir.empty()) return;
    for (int i = 0; thingPeak < MAX_THINGS && i < 2000; ++i) {
      const int32_t x = 16 + (i * 37) % 480, y = 16 + (i * 53) % 480;
      const int32_t s = add_thing(150, x, y, 0);
      if (s < 0) break;
      link_thing(s, ssector_at(x, y));
    }
    ok = thingPeak == MAX_THINGS;
  }
};
Install& install() {
  static Install i;
  return i;
}

void BM_CheckThingBlocking800(benchmark::State& state) {
  if (!install().ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  MovingBody b{};
  b.x = 256 << 8;
  b.y = 256 << 8;
  b.width = 12;
  b.height = 68;
  b.thing = -1;
  b.sector = sector_at(256, 256);
  for (auto _ : state) {
    MoveDelta d{7936, 0, 0};
    benchmark::DoNotOptimize(check_thing_blocking(b, d, 31));
  }
}
BENCHMARK(BM_CheckThingBlocking800);

void BM_MoveViewer800(benchmark::State& state) {
  if (!install().ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  place_viewer(256, 256, 0);
  int i = 0;
  for (auto _ : state) {
    // Walk forward, turning now and then; back to the middle every so often.
    move_viewer(MV_FORWARD | ((i / 20) % 3 == 0 ? uint32_t(MV_TURN_LEFT) : 0u));
    if (++i % 200 == 0) place_viewer(256, 256, i & 255);
  }
}
BENCHMARK(BM_MoveViewer800);

void BM_NextAnimFrameWalk(benchmark::State& state) {
  if (!install().ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  const MemHandle o = new_anim_object(ANIM_FLC, KIND_DEMO_CREATURE);
  load_flc_sequence(o, KIND_DEMO_CREATURE, 1, 0);
  begin_anim_sequence(o, 5);
  uint8_t mode = PLAY_LOOPED;
  for (auto _ : state) benchmark::DoNotOptimize(NextAnimFrame(o, 1, 0, &mode, -1));
  free_anim_object(o);
}
BENCHMARK(BM_NextAnimFrameWalk);

}  // namespace

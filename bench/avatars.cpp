// Avatars in the demo level: the thing table filled with avatars (as many
// as the level's own things leave room for, close to 800) spread over the
// hall, half of them of a realm hostile to the other half.
// FindNearestHostile over all of them, and one tick of all of them inert.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "actors/avatars.h"
#include "bench_level.h"
#include "engine3d/fixed_math.h"
#include "engine3d/level.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/records.h"
#include "host/host.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"

namespace {

struct Install {
  std::array<int16_t, AVATAR_SLOTS> slots{};
  int count = 0;
  bool ok = false;
  Install() {
    if (benchkit::enter_demo_hall().empty()) return;
    slots.fill(-1);
    set_avatar_slots_override(slots.data());
    RealmStatus[1][2] = RealmStatus[2][1] = 0;
    for (int i = 0; i < 2000 && count < AVATAR_SLOTS; ++i) {
      const int32_t x = 16 + (i * 37) % 480, y = 16 + (i * 53) % 480;
      if (CreateAvatar(0, 15, x, y, 0, 0, slots.data(), 1 + (i & 1)) < 0) break;
      ++count;
    }
    ok = count > 700;
  }
};
Install& install() {
  static Install i;
  return i;
}

void BM_FindNearestHostile(benchmark::State& state) {
  Install& in = install();
  if (!in.ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    AvatarRecord* a = avatar_record(in.slots[i]);
    benchmark::DoNotOptimize(FindNearestHostile(a));
    if (++i == in.count) i = 0;
  }
  state.counters["avatars"] = in.count;
}
BENCHMARK(BM_FindNearestHostile);

void BM_MoveAvatarToward(benchmark::State& state) {
  Install& in = install();
  if (!in.ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    AvatarRecord* a = avatar_record(in.slots[i]);
    const ThingRecord& t = mythings[a->thing];
    // Toward the middle of the hall and back.
    const int32_t gx = (i & 1) ? 256 : 128, gy = 256;
    benchmark::DoNotOptimize(
        MoveAvatarToward(a, approx_distance(t.x, t.y, gx, gy), gx, gy, 0, 4, 2, nullptr, nullptr));
    if (++i == in.count) i = 0;
  }
  state.counters["things"] = thingPeak;
}
BENCHMARK(BM_MoveAvatarToward);

void BM_TickInertAvatars(benchmark::State& state) {
  Install& in = install();
  if (!in.ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  for (auto _ : state) TickSceneAvatars(in.slots.data());
  state.counters["avatars"] = in.count;
}
BENCHMARK(BM_TickInertAvatars);

}  // namespace

// Avatars in the demo level: the thing table filled with avatars (as many
// as the level's own things leave room for, close to 800) spread over the
// hall, half of them of a realm hostile to the other half.
// FindNearestHostile over all of them, and one tick of all of them inert.
//
// The crowd: the level maker's hall 4096 units square with pillars, holding
// as many monsters of every machine as the thing table takes (800 at most)
// on two hostile sides, all of them looking for the other side, the viewer
// in the hall, a combat round started every tenth frame.
// TickSceneAvatars per frame over 10,000 frames, the renderer
// run between frames untimed (it marks what it drew and each thing's
// distance), and between frames, untimed too, every fallen avatar replaced
// by a new one of its side somewhere in the hall, so that the crowd stays
// about 800 strong for the whole run. Counters: the avatars alive at the
// end, the fallen replaced, the frames timed, the median and the 95th
// percentile in milliseconds; a median above 1.5 ms or a p95 above 3 ms is
// reported as an error. It runs last: it leaves the demo hall for the
// crowd's.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include <algorithm>
#include <chrono>
#include <vector>

#include "actors/avatars.h"
#include "actors/monsters.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "levelmaker/levelmaker.h"
#include "platform/display.h"
#include "platform/random.h"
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


struct CrowdMember {
  int kind, type;
};
constexpr CrowdMember kCrowd[] = {{15, 12}, {29, 9},  {123, 9}, {32, 7}, {59, 7}, {33, 8},
                                  {35, 6},  {141, 6}, {36, 11}, {37, 11}, {21, 2}, {20, 2}};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// demo1's avatars in the demo hall (the ghost wandering, the goblin chief
// and the watch standing to fight, the hellhound, the guard dog on its
// round, the cave spider over the watch, the gargoyle on the ledge, the
// spectre, the wyvern and the harpy), 1000
// frames after the start; an error at 0.2 ms a frame (median).
void BM_DemoSceneMonsters(benchmark::State& state) {
  Install& in = install();
  if (!in.ok) return state.SkipWithError("no demo installation");
  InstallMonsterMachines();
  struct Line {
    int kind, x, y, facing, type, realm;
  } const lines[] = {{45, 256, 300, 64, 13, 0},  {21, 300, 300, 0, 2, 5},    {45, 200, 340, 192, 2, 40},
                     {45, 230, 360, 192, 2, 40},  {45, 260, 340, 192, 2, 40},  {32, 120, 440, 64, 7, 23},
                     {129, 64, 64, 64, 1, 23},    {141, 230, 300, 0, 6, 23},   {15, 650, 590, 192, 12, 23},
                     {36, 256, 650, 192, 11, 23}, {139, 1300, 200, 192, 9, 23}, {33, 1000, 650, 128, 8, 23}};
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    for (int16_t& h : in.slots)
      if (h != -1) {
        DestroyAvatar(h);
        h = -1;
      }
    game_srand(1);
    for (const Line& l : lines) {
      const int slot = CreateAvatar(0, l.kind, l.x, l.y, l.facing, l.type == 13 ? 2 : l.type, in.slots.data(), l.realm);
      if (slot < 0) continue;
      AvatarRecord* a = avatar_record(in.slots[slot]);
      if (l.type == 13) PacifyAvatar(a);
      if (l.type == 1) {
        char text[] = "4\n64 64 0 128\n448 64 0 64\n448 448 0 0\n64 448 0 192\n";
        std::FILE* f = fmemopen(text, sizeof text - 1, "r");
        ReadPatrolPath(a, f);
        std::fclose(f);
      }
    }
    state.ResumeTiming();
    for (int frame = 0; frame < 1000; ++frame) {
      ++frameCounter;
      ++gameClock;
      const auto t0 = std::chrono::steady_clock::now();
      TickSceneAvatars(in.slots.data());
      const auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  const double median = percentile(ms, 0.5), p95 = percentile(ms, 0.95);
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  std::fprintf(stderr, "demo1's monsters: median %.4f ms, p95 %.4f ms a frame\n", median, p95);
  if (median > 0.2) state.SkipWithError("demo1's monsters take more than 0.2 ms a frame");
}
BENCHMARK(BM_DemoSceneMonsters)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CrowdTick(benchmark::State& state) {
  Install& in = install();  // the installation, the pool and the kinds
  if (!in.ok) return state.SkipWithError("no demo installation");
  for (int16_t& h : in.slots)
    if (h != -1) {
      DestroyAvatar(h);
      h = -1;
    }
  const std::string dir = dv::install_dir();
  {
    const std::vector<uint8_t> bytes = levelmaker::crowd_hall().pwad();
    std::FILE* f = std::fopen((dir + "/wads/crowd.wad").c_str(), "wb");
    const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) std::fclose(f);
    if (!written) return state.SkipWithError("cannot write the crowd's level");
  }
  try {
    enter_level("wads\\crowd.wad", -1);
  } catch (const dv::FatalError& e) {
    return state.SkipWithError(e.what());
  }
  init_things(-1);
  load_palette("level");
  init_shade_table("level");
  InstallMonsterMachines();
  constexpr int kFrames = 10000;
  constexpr int kMembers = sizeof kCrowd / sizeof kCrowd[0];
  // A place on the hall's grid of 29 x 29 points 140 apart, off the pillars.
  auto place = [](int i, int* x, int* y) {
    auto off = [](int v) { return (v % 512 >= 208 && v % 512 <= 304) ? v + 110 : v; };
    *x = off(40 + (i % 29) * 140), *y = off(40 + (i / 29) * 140);
  };
  auto alive = [&in] {
    int n = 0;
    for (int16_t h : in.slots)
      if (const AvatarRecord* a = avatar_record(h)) n += !IsAvatarOutOfAction(a) && a->behaviourType != 10;
    return n;
  };
  std::vector<double> ms;
  ms.reserve(kFrames);
  int count = 0, alive_end = 0, fallen = 0;
  uint32_t draw = 12345;  // the bench's own draws: the game's stay the game's
  for (auto _ : state) {
    state.PauseTiming();
    for (int16_t& h : in.slots)
      if (h != -1) {
        DestroyAvatar(h);
        h = -1;
      }
    game_srand(1);
    count = 0;
    for (int i = 0; i < 29 * 29 && count < AVATAR_SLOTS; ++i) {
      const CrowdMember& m = kCrowd[i % kMembers];
      int x, y;
      place(i, &x, &y);
      if (CreateAvatar(0, m.kind, x, y, (i * 37) & 255, m.type, in.slots.data(), 40 + (i & 1)) < 0) break;
      ++count;
    }
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      state.PauseTiming();
      // The fallen (and anything that has become a missile) make room for
      // new fighters of their side, somewhere on the grid, of any kind.
      for (int16_t& h : in.slots) {
        const AvatarRecord* a = avatar_record(h);
        if (!a || (!IsAvatarOutOfAction(a) && a->behaviourType != 10)) continue;
        const int realm = a->realm == 41 ? 41 : 40;
        DestroyAvatar(h);
        h = -1;
        ++fallen;
        draw = draw * 1103515245u + 12345u;
        const int pick = static_cast<int>((draw >> 8) % (29 * 29));
        int x, y;
        place(pick, &x, &y);
        const CrowdMember& m = kCrowd[(draw >> 20) % kMembers];
        CreateAvatar(0, m.kind, x, y, (draw >> 4) & 255, m.type, in.slots.data(), realm);
      }
      // A combat round starts every tenth frame, as the adventure's combat
      // mode starts its rounds.
      if (frame % 10 == 0)
        for (int16_t h : in.slots)
          if (AvatarRecord* a = avatar_record(h)) ResetRoundAttacks(a);
      dv::render_shot(2048, 2048, frame & 255);
      ++frameCounter;
      ++gameClock;
      state.ResumeTiming();
      const auto t0 = std::chrono::steady_clock::now();
      TickSceneAvatars(in.slots.data());
      const auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    alive_end = alive();
  }
  const double median = percentile(ms, 0.5), p95 = percentile(ms, 0.95);
  state.counters["avatars"] = count;
  state.counters["alive_at_end"] = alive_end;
  state.counters["fallen_replaced"] = fallen;
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  std::fprintf(stderr, "crowd of %d, %d alive at the end, %d fallen replaced: %zu frames, median %.3f ms, p95 %.3f ms\n",
               count, alive_end, fallen, ms.size(), median, p95);
  if (median > 1.5 || p95 > 3.0) state.SkipWithError("the crowd's frame misses its goal (median 1.5 ms, p95 3 ms)");
}
BENCHMARK(BM_CrowdTick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
